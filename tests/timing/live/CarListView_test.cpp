#include "CarListColumns.h"
#include "CarListModel.h"
#include "CarListView.h"
#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "RaceListRows.h"

#include <QCoreApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>

#include <functional>
#include <memory>
#include <vector>

using namespace timing;

namespace {

// A shown car list of six cars whose rows show their first texts, and the region its rows were last painted in.
class VistaLista : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int dorsal = 1; dorsal <= 6; ++dorsal) {
            coches_.push_back(std::make_unique<TCoche>());
            TCoche *c = coches_.back().get();
            c->Dorsal = c->Numero = c->PosicionSalida = dorsal;
            c->Nombre = QStringLiteral("Coche %1").arg(dorsal);
            filas_.push_back(std::make_unique<TFilaListaCarrera>(c));
            filas_.back()->AsignarTextos(TextosFilaNueva(*c, QStringLiteral("--")));
            c->ItemLista = filas_.back().get();
            modelo.Agregar(c);
            coches.push_back(c);
        }
        vista.setModel(&modelo);
        vista.setRootIsDecorated(false);
        vista.setUniformRowHeights(true);
        vista.resize(900, 250);
        filtro_.pintado = &pintado;
        vista.viewport()->installEventFilter(&filtro_);
        vista.show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !pintado.isEmpty(); }));
        modelo.RefrescarTodoAlVolver();  // the rows' first look
        Frame();
    }
    void TearDown() override
    {
        for (TCoche *c : coches)
            c->ItemLista = nullptr;
    }
    // The model's next frame has told the view, and the view has painted what it was told.
    void Frame()
    {
        ASSERT_TRUE(testsupport::WaitUntil([this] { return !modelo.RefrescoPendiente() && !vista.RepintadoPendiente(); }));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void Texto(int fila, ColumnaCoche columna, const QString &texto)
    {
        TFilasCarrera::FilaDe(*modelo.Coche(fila))->SetTexto(columna, texto);
    }
    QRect Celda(int fila, ColumnaCoche columna) const { return vista.visualRect(modelo.index(fila, int(columna))); }
    QImage Pantalla() { return vista.screen()->grabWindow(vista.winId()).toImage(); }

    CarListModel modelo;
    CarListView vista;
    std::vector<TCoche *> coches;
    QRegion pintado;

private:
    struct Filtro : QObject {
        QRegion *pintado = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                *pintado += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } filtro_;
    std::vector<std::unique_ptr<TFilaListaCarrera>> filas_;
    std::vector<std::unique_ptr<TCoche>> coches_;
};

}  // namespace

// A classification tells every row whose look changed; of each, only the cells whose data changed are repainted,
// and the screen then shows what a repaint of the whole list shows.
TEST_F(VistaLista, ARefreshRepaintsOnlyTheCellsWhoseDataChanged)
{
    const auto fila = [&](int f) {
        QRegion r;
        for (int c = 0; c < NumeroColumnasLista; ++c)
            r += Celda(f, ColumnaCoche(c));
        return r & vista.viewport()->rect();
    };
    struct Caso {
        const char *nombre;
        std::function<void()> cambio;
        std::function<QRegion()> esperado;
    };
    const std::vector<Caso> casos{
        {"a lap of the third car", [&] { Texto(2, ColumnaCoche::Vueltas, QStringLiteral("7")); },
         [&] { return QRegion(Celda(2, ColumnaCoche::Vueltas)); }},
        {"laps and total of the last car",
         [&] {
             Texto(5, ColumnaCoche::Vueltas, QStringLiteral("3"));
             Texto(5, ColumnaCoche::Total, QStringLiteral("1:02.345"));
         },
         [&] { return QRegion(Celda(5, ColumnaCoche::Vueltas)) + Celda(5, ColumnaCoche::Total); }},
        {"the fourth car stops: its icon", [&] { coches[3]->ItemLista->SetImageIndex(TFilaCoche::IconoParado); },
         [&] { return QRegion(Celda(3, ColumnaCoche::Num)); }},
        {"the second car leads: every cell in bold", [&] { coches[1]->Posicion = 1; },
         [&] { return fila(1); }},
        {"a lap told twice: the same again", [&] { Texto(2, ColumnaCoche::Vueltas, QStringLiteral("7")); },
         [] { return QRegion(); }},
    };
    for (const Caso &caso : casos) {
        pintado = QRegion();
        caso.cambio();
        modelo.RefrescarTodoAlVolver();
        Frame();
        const QRegion esperado = caso.esperado();
        if (!esperado.isEmpty()) {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return !pintado.isEmpty(); })) << caso.nombre;
        }
        EXPECT_TRUE(pintado == esperado) << caso.nombre << ": painted " << pintado.boundingRect().x() << ","
                                         << pintado.boundingRect().y() << " " << pintado.boundingRect().width()
                                         << "x" << pintado.boundingRect().height() << " in " << pintado.rectCount()
                                         << " rectangles";
        const QImage parcial = Pantalla();
        vista.viewport()->repaint();
        EXPECT_TRUE(parcial == Pantalla()) << caso.nombre;
    }

    // Every row told again without a change (a new context of the same rows) repaints nothing.
    pintado = QRegion();
    modelo.RefrescarTodo();
    Frame();
    EXPECT_TRUE(pintado.isEmpty());
}

// A car passing others repaints the rows between its places whole; a lap of one of those cars afterwards
// repaints its laps alone.
TEST_F(VistaLista, AMovedRowIsRepaintedWholeAndItsCellsAfterwards)
{
    pintado = QRegion();
    // The fifth car passes two others: rows 2 to 4 change cars.
    for (std::size_t i = 0; i < coches.size(); ++i)
        coches[i]->PosicionSalida = int(i) * 10;
    coches[4]->PosicionSalida = 15;
    modelo.OrdenarPorSalida();
    ASSERT_EQ(modelo.Coche(2), coches[4]);
    Frame();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !pintado.isEmpty(); }));
    const QRect banda = pintado.boundingRect();
    EXPECT_EQ(banda.top(), Celda(2, ColumnaCoche::Num).top());
    EXPECT_EQ(banda.bottom(), Celda(4, ColumnaCoche::Num).bottom());
    QImage parcial = Pantalla();
    vista.viewport()->repaint();
    EXPECT_TRUE(parcial == Pantalla());

    pintado = QRegion();
    Texto(3, ColumnaCoche::Vueltas, QStringLiteral("9"));
    modelo.RefrescarTodoAlVolver();
    Frame();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !pintado.isEmpty(); }));
    EXPECT_TRUE(pintado == QRegion(Celda(3, ColumnaCoche::Vueltas)))
        << pintado.boundingRect().x() << "," << pintado.boundingRect().y() << " " << pintado.boundingRect().width()
        << "x" << pintado.boundingRect().height();
    parcial = Pantalla();
    vista.viewport()->repaint();
    EXPECT_TRUE(parcial == Pantalla());
}
