#include "EventLoopWait.h"
#include "LapViewTestSupport.h"

#include "uFrmListaVueltas.h"
#include "uGlobal.h"

#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QWindow>

#include <tuple>
#include <variant>
#include <vector>

using namespace timing;
using namespace lapviewtest;

namespace {

// A step of the race: a lap of car k (1-based), the cars in a new order (their numbers), or a cell selected.
struct Vuelta {
    int coche;
};
struct Orden {
    std::vector<int> coches;
};
struct Seleccion {
    int columna, fila;
};
using Paso = std::variant<Vuelta, Orden, Seleccion>;

struct Caso {
    const char *nombre;
    std::vector<Paso> pasos;
};

// How the grid is out of sight: behind the chart's tab, or in a pane a splitter collapsed (the race window's lap
// views under a car list that takes the whole height).
enum class Oculta { Pestana, Panel };

// Two lap list windows over one race, each under a pane in a splitter: the grid of one is shown all along, the
// other is out of sight until the end.
class RejillaOculta : public ::testing::TestWithParam<std::tuple<Caso, Oculta>> {
protected:
    RejillaOculta()
        : carrera_(4), vista_(*new TFrmListaVueltas(host_, carrera_.vueltas, &marcoVista_)),
          oculta_(*new TFrmListaVueltas(host_, carrera_.vueltas, &marcoOculta_))
    {
        for (QSplitter *m : {&marcoVista_, &marcoOculta_}) {
            m->setOrientation(Qt::Vertical);
            auto *arriba = new QWidget(m);
            arriba->setMinimumHeight(100);
            m->addWidget(arriba);
            m->addWidget(m == &marcoVista_ ? &vista_ : &oculta_);
            m->resize(900, 900);
        }
        for (TFrmListaVueltas *v : {&vista_, &oculta_}) {
            v->Rejilla().CargarCoches(carrera_.lista);
            v->PageControl1->setCurrentIndex(TFrmListaVueltas::PagTiempos);
        }
        if (std::get<Oculta>(GetParam()) == Oculta::Pestana)
            oculta_.PageControl1->setCurrentIndex(TFrmListaVueltas::PagGrafica);
        marcoVista_.show();
        marcoOculta_.show();
        marcoVista_.setSizes({300, 600});
        marcoOculta_.setSizes(std::get<Oculta>(GetParam()) == Oculta::Panel ? QList<int>{900, 0}
                                                                           : QList<int>{300, 600});
        expuestas_ = testsupport::WaitUntil([this] {
            return marcoVista_.windowHandle()->isExposed() && marcoOculta_.windowHandle()->isExposed();
        });
    }

    void Mostrar()
    {
        oculta_.PageControl1->setCurrentIndex(TFrmListaVueltas::PagTiempos);
        marcoOculta_.setSizes({300, 600});
    }

    void Ejecutar(const Paso &paso)
    {
        if (const auto *v = std::get_if<Vuelta>(&paso)) {
            TVueltaCorredor *vuelta = carrera_.Vuelta(v->coche, 30 - v->coche * 0.1);
            for (TFrmListaVueltas *w : {&vista_, &oculta_})
                w->AgregarVuelta(vuelta);
        } else if (const auto *o = std::get_if<Orden>(&paso)) {
            TListaCoches orden;
            for (int k : o->coches)
                orden << carrera_.lista[k - 1];
            for (TFrmListaVueltas *w : {&vista_, &oculta_})
                w->Rejilla().SincronizarCoches(orden);
        } else {
            const auto &s = std::get<Seleccion>(paso);
            for (TFrmListaVueltas *w : {&vista_, &oculta_})
                w->SeleccionarCelda(s.columna, s.fila);
        }
    }

    LapViewHost host_;
    Carrera carrera_;
    QSplitter marcoVista_, marcoOculta_;
    bool expuestas_ = false;
    TFrmListaVueltas &vista_;
    TFrmListaVueltas &oculta_;
};

// Out of sight the grid is not reset while cars only change places; once in sight, it shows the same columns,
// widths, cells and selected cell as a grid that was shown all along. What reads it meanwhile (a print, the chart)
// reads the cars' new order.
TEST_P(RejillaOculta, MuestraLoMismoAlVolverAVerse)
{
    const Caso &caso = std::get<Caso>(GetParam());
    ASSERT_TRUE(expuestas_);
    ASSERT_TRUE(oculta_.GridVueltas->visibleRegion().isEmpty());
    ASSERT_FALSE(vista_.GridVueltas->visibleRegion().isEmpty());
    int reinicios = 0;
    QObject::connect(&oculta_.Rejilla(), &QAbstractItemModel::modelReset, [&reinicios] { ++reinicios; });
    for (const Paso &paso : caso.pasos)
        Ejecutar(paso);
    LapGridModel &oculta = oculta_.Rejilla();
    LapGridModel &vista = vista_.Rejilla();
    ASSERT_EQ(oculta.Columnas(), vista.Columnas());
    for (int c = 0; c < vista.Columnas(); ++c) {
        EXPECT_EQ(oculta.CocheColumna(c), vista.CocheColumna(c)) << c;
        for (int f = 0; f < vista.Filas(); ++f)
            EXPECT_EQ(oculta.TextoCelda(c, f), vista.TextoCelda(c, f)) << c << "," << f;
    }
    const auto reiniciosPorOrden = [&caso] {
        int n = 0;
        for (const Paso &p : caso.pasos)
            n += std::holds_alternative<Orden>(p);
        return n;
    };
    EXPECT_LT(reinicios, reiniciosPorOrden());

    Mostrar();
    ASSERT_TRUE(oculta_.GridVueltas->isVisible());
    // The grid is brought up to date before it is drawn.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !oculta_.GridVueltas->visibleRegion().isEmpty(); }));
    oculta_.GridVueltas->repaint();
    QTableView *a = vista_.GridVueltas;
    QTableView *b = oculta_.GridVueltas;
    ASSERT_EQ(b->model()->columnCount(), a->model()->columnCount());
    ASSERT_EQ(b->model()->rowCount(), a->model()->rowCount());
    for (int s = 0; s < a->model()->columnCount(); ++s) {
        EXPECT_EQ(b->model()->headerData(s, Qt::Horizontal), a->model()->headerData(s, Qt::Horizontal)) << s;
        EXPECT_EQ(b->horizontalHeader()->sectionSize(s), a->horizontalHeader()->sectionSize(s)) << s;
        EXPECT_EQ(b->isColumnHidden(s), a->isColumnHidden(s)) << s;
        for (int r = 0; r < a->model()->rowCount(); ++r)
            EXPECT_EQ(b->model()->index(r, s).data(), a->model()->index(r, s).data()) << r << "," << s;
    }
    EXPECT_EQ(b->currentIndex().row(), a->currentIndex().row());
    EXPECT_EQ(b->currentIndex().column(), a->currentIndex().column());
    EXPECT_EQ(b->selectionModel()->selectedIndexes().size(), a->selectionModel()->selectedIndexes().size());
    EXPECT_EQ(b->verticalScrollBar()->value(), a->verticalScrollBar()->value());
    // Once the page or pane is laid out as the other's (a collapsed grid had a scroll bar), the pictures are the same.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return b->grab().toImage() == a->grab().toImage(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Pasos, RejillaOculta,
    ::testing::Combine(::testing::Values(
        // Cars pass each other after the last new row: the row's cell selected then is no longer selected.
        Caso{"AdelantamientosTrasLaUltimaFila",
             {Vuelta{1}, Vuelta{2}, Vuelta{3}, Vuelta{4}, Orden{{4, 3, 2, 1}}, Vuelta{4}, Orden{{3, 4, 2, 1}},
              Vuelta{3}, Orden{{3, 2, 4, 1}}, Orden{{2, 3, 4, 1}}}},
        // A new row comes after the last move: its selected cell stays.
        Caso{"FilaNuevaTrasElUltimoAdelantamiento",
             {Vuelta{1}, Vuelta{2}, Orden{{2, 1, 3, 4}}, Vuelta{3}, Orden{{3, 2, 1, 4}}, Orden{{2, 3, 1, 4}},
              Vuelta{2}}},
        // A cell chosen between moves (the search) is selected as in the shown grid, then dropped by the next move.
        Caso{"CeldaElegidaEntreAdelantamientos",
             {Vuelta{1}, Vuelta{2}, Vuelta{3}, Orden{{3, 1, 2, 4}}, Orden{{1, 3, 2, 4}}, Seleccion{2, 1},
              Orden{{3, 1, 2, 4}}, Orden{{3, 2, 1, 4}}}},
        Caso{"CeldaElegidaTrasElUltimoAdelantamiento",
             {Vuelta{1}, Vuelta{2}, Orden{{2, 1, 3, 4}}, Orden{{1, 2, 3, 4}}, Seleccion{1, 1}}},
        // A car leaving among moves rebuilds the grid.
        Caso{"CocheQueSaleEntreAdelantamientos",
             {Vuelta{1}, Vuelta{2}, Vuelta{4}, Orden{{4, 2, 1, 3}}, Orden{{2, 4, 1, 3}}, Orden{{2, 4, 1}},
              Orden{{4, 2, 1}}, Orden{{4, 1, 2}}}}),
                       ::testing::Values(Oculta::Pestana, Oculta::Panel)),
    [](const ::testing::TestParamInfo<std::tuple<Caso, Oculta>> &i) {
        return std::string(std::get<Caso>(i.param).nombre) +
               (std::get<Oculta>(i.param) == Oculta::Pestana ? "_Pestana" : "_Panel");
    });

// One lap list window over a race of a few cars, its grid's tab the current one, not shown yet.
struct VentanaSola {
    explicit VentanaSola(int coches) : carrera(coches), ventana(host, carrera.vueltas)
    {
        ventana.resize(900, 600);
        ventana.Rejilla().CargarCoches(carrera.lista);
        ventana.PageControl1->setCurrentIndex(TFrmListaVueltas::PagTiempos);
    }
    LapViewHost host;
    Carrera carrera;
    TFrmListaVueltas ventana;
};

// A grid hidden from the start (the lap views' pane closed at start) shows the cars' order of its first showing.
TEST(RejillaOcultaAlArrancar, SeMuestraConElOrdenDeLosCoches)
{
    VentanaSola v(3);
    Carrera &carrera = v.carrera;
    TFrmListaVueltas &ventana = v.ventana;
    for (int k = 1; k <= 3; ++k)
        ventana.AgregarVuelta(carrera.Vuelta(k, 30));
    TListaCoches orden;
    orden << carrera.lista[2] << carrera.lista[0] << carrera.lista[1];
    int reinicios = 0;
    QObject::connect(&ventana.Rejilla(), &QAbstractItemModel::modelReset, [&reinicios] { ++reinicios; });
    ventana.Rejilla().SincronizarCoches(orden);
    EXPECT_EQ(reinicios, 0);
    ventana.show();
    ASSERT_TRUE(ventana.GridVueltas->isVisible());
    EXPECT_EQ(reinicios, 1);
    QAbstractItemModel *m = ventana.GridVueltas->model();
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(m->headerData(s, Qt::Horizontal).toString(), orden[s]->Nombre) << s;
        EXPECT_EQ(m->index(0, s).data().toString(), TiempoATexto(3, orden[s]->UltimaVuelta)) << s;
        EXPECT_FALSE(ventana.GridVueltas->isColumnHidden(s)) << s;
    }
}

// The lap numbers' heading keeps the width its font gives it however many rows come, and its size hint, which the
// grid asks at every new row, is that width instead of a measure of the numbers.
TEST(RejillaNumeros, LaCabeceraDeNumerosGuardaSuAnchoSinMedirLasFilas)
{
    VentanaSola v(2);
    Carrera &carrera = v.carrera;
    TFrmListaVueltas &ventana = v.ventana;
    ventana.show();
    QHeaderView *numeros = ventana.GridVueltas->verticalHeader();
    const int ancho = QFontMetrics(numeros->font()).horizontalAdvance(QStringLiteral("Num.")) + 6;
    for (const int filas : {1, 9, 99, 999, 1200}) {
        while (carrera.lista[0]->Vueltas < filas)
            ventana.AgregarVuelta(carrera.Vuelta(1, 30));
        ASSERT_EQ(ventana.Rejilla().rowCount(), filas);
        EXPECT_EQ(numeros->width(), ancho) << filas;
        EXPECT_EQ(numeros->sizeHint().width(), ancho) << filas;
        EXPECT_EQ(ventana.GridVueltas->viewport()->geometry().left(), numeros->geometry().right() + 1) << filas;
        EXPECT_EQ(numeros->model()->headerData(filas - 1, Qt::Vertical).toString(), QString::number(filas));
    }
}

}  // namespace
