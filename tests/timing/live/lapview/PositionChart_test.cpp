#include "EventLoopWait.h"
#include "LapViewTestSupport.h"

#include "uFrmListaVueltas.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

using namespace timing;
using namespace lapviewtest;

namespace {

TEST(EtiquetasGraficaTest, LasEtiquetasAcabanEnLaUltimaVuelta)
{
    // 45 laps with room for 10 labels: a label every 5 laps, never past lap 45.
    EXPECT_EQ(VueltasEtiquetadas(45, 100, 10), (QList<int>{5, 10, 15, 20, 25, 30, 35, 40, 45}));
    EXPECT_EQ(VueltasEtiquetadas(44, 100, 10), (QList<int>{5, 10, 15, 20, 25, 30, 35, 40}));
    // Room for every lap: each one is numbered.
    EXPECT_EQ(VueltasEtiquetadas(4, 100, 10), (QList<int>{1, 2, 3, 4}));
    EXPECT_TRUE(VueltasEtiquetadas(0, 100, 10).isEmpty());
}

TEST(EtiquetasGraficaTest, TamanoDeFuente)
{
    EXPECT_EQ(TamanoFuenteGrafica(5, 1.0, false), 8);   // never under 8
    EXPECT_EQ(TamanoFuenteGrafica(40, 1.0, false), 40);
    EXPECT_EQ(TamanoFuenteGrafica(40, 1.0, true), 12);  // an export never over 12
    EXPECT_EQ(TamanoFuenteGrafica(2, 1.0, true), 8);
}

TEST(EtiquetasGraficaTest, ColoresPorNumero)
{
    EXPECT_EQ(ColorGrafica(0, 11), QColor(0, 255, 0));
    EXPECT_EQ(ColorGrafica(1, 20), QColor(0, 0, 0));
    EXPECT_EQ(ColorGrafica(1, 9), QColor(255, 0, 241));
}

class RelojHost : public LapViewHost {
public:
    qint64 ahora = 1000;
    bool bloqueada = false;
    bool iniciada = false;
    QString descripcion = QStringLiteral("Final A Touring 1/10");
    qint64 AhoraMs() const override { return ahora; }
    QString Descripcion() const override { return descripcion; }
    bool GraficaBloqueada() const override { return bloqueada; }
    bool CarreraIniciada() const override { return iniciada; }
    int CochesCarrera() const override { return 3; }
};

class GraficaTest : public ::testing::Test {
protected:
    GraficaTest() : carrera_(3), ventana_(host_, carrera_.vueltas)
    {
        ventana_.resize(900, 600);
        ventana_.Rejilla().CargarCoches(carrera_.lista);
        for (int v = 0; v < 5; ++v)
            for (int c = 1; c <= 3; ++c)
                carrera_.Vuelta(c, 30 + c * 0.5 - v * 0.3 * c, &ventana_.Rejilla());
        grafica_ = ventana_.Grafica();
        grafica_->AsignarTamano(700, 400);
    }
    RelojHost host_;
    Carrera carrera_;
    TFrmListaVueltas ventana_;
    TFrmPositionChart *grafica_ = nullptr;
};

TEST_F(GraficaTest, DosPeticionesEnMenosDe100msDibujanUnaVez)
{
    const int antes = grafica_->Dibujos();
    grafica_->Dibujar(false);
    host_.ahora += 50;
    grafica_->Dibujar(false);
    EXPECT_EQ(grafica_->Dibujos(), antes + 1);
    grafica_->Dibujar(true);  // a forced one always draws
    EXPECT_EQ(grafica_->Dibujos(), antes + 2);
    host_.ahora += 150;
    grafica_->Dibujar(false);
    EXPECT_EQ(grafica_->Dibujos(), antes + 3);
}

// A request refused by the limit leaves the chart as it was (never a blank picture) and is drawn when the
// interval has passed.
TEST_F(GraficaTest, UnaPeticionRechazadaConservaLaGraficaYSeDibujaDespues)
{
    grafica_->Dibujar(true);
    const QImage dibujada = grafica_->Imagen();
    const int antes = grafica_->Dibujos();
    host_.ahora += 50;
    grafica_->Dibujar(false);
    EXPECT_EQ(grafica_->Dibujos(), antes);
    EXPECT_EQ(grafica_->Imagen(), dibujada);
    host_.ahora += 100;
    EXPECT_TRUE(testsupport::WaitUntil([&] { return grafica_->Dibujos() == antes + 1; }));
    EXPECT_EQ(grafica_->Imagen(), dibujada) << "nothing changed in between";
}

TEST_F(GraficaTest, GraficaDemasiadoPequenaNoSeDibuja)
{
    const int antes = grafica_->Dibujos();
    grafica_->AsignarTamano(99, 400);
    grafica_->Dibujar(true);
    grafica_->AsignarTamano(400, 99);
    grafica_->Dibujar(true);
    EXPECT_EQ(grafica_->Dibujos(), antes);
}

TEST_F(GraficaTest, BloqueadaEnCarreraNoCambiaHastaActualizar)
{
    grafica_->Dibujar(true);
    const QImage antes = grafica_->Imagen();
    host_.bloqueada = host_.iniciada = true;
    carrera_.Vuelta(3, 20, &ventana_.Rejilla());
    host_.ahora += 500;
    grafica_->Dibujar(false);
    EXPECT_EQ(grafica_->Imagen(), antes);
    grafica_->Dibujar(true);
    EXPECT_NE(grafica_->Imagen(), antes);
}

// Few cars in a tall chart take a large type; it still leaves every row inside the chart and every name whole
// in its label, or the name ends in an ellipsis at the smallest size.
TEST_F(GraficaTest, LasFilasYLosNombresCabenEnLaGrafica)
{
    carrera_.lista[0]->SetNombre(QStringLiteral("Félix Ortega Sánchez de la Vega"));
    struct Caso {
        int ancho, alto;
    };
    for (const Caso &k : {Caso{700, 400}, Caso{900, 1000}, Caso{1600, 1000}, Caso{400, 1000}, Caso{700, 130}}) {
        grafica_->AsignarTamano(k.ancho, k.alto);
        grafica_->Dibujar(true);
        const std::string caso = std::to_string(k.ancho) + "x" + std::to_string(k.alto);
        EXPECT_LE(grafica_->FondoGrafica(), k.alto) << caso;
        const QFontMetrics m(grafica_->FuenteGrafica(), &grafica_->Imagen());
        const int nombre = m.horizontalAdvance(QStringLiteral("1-Félix Ortega Sánchez de la Vega"));
        EXPECT_TRUE(nombre <= grafica_->AnchoEtiqueta() || grafica_->FuenteGrafica().pointSize() <= 8) << caso;
    }
}

// Each car's column of the lap grid holds its heading whole, a long driver's name too.
TEST_F(GraficaTest, LaRejillaMuestraEnteroElNombreDeCadaColumna)
{
    carrera_.lista[1]->SetNombre(QStringLiteral("Bartolomé Izquierdo Valderrama"));
    ventana_.Rejilla().CargarCoches(carrera_.lista);
    QTableView *rejilla = ventana_.findChild<QTableView *>(QStringLiteral("GridVueltas"));
    ASSERT_NE(rejilla, nullptr);
    const QHeaderView *cabecera = rejilla->horizontalHeader();
    const QFontMetrics fm(cabecera->font());
    int vistas = 0;
    for (int s = 0; s < ventana_.Rejilla().columnCount(); ++s) {
        if (rejilla->isColumnHidden(s))
            continue;
        ++vistas;
        const QString texto = ventana_.Rejilla().headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_GT(cabecera->sectionSize(s), fm.horizontalAdvance(texto)) << texto.toStdString();
    }
    EXPECT_GE(vistas, 3);
}

TEST_F(GraficaTest, UnaGraficaBloqueadaEnCarreraLoDice)
{
    struct Caso {
        bool bloqueada, iniciada, nota;
    };
    for (const Caso &k : {Caso{true, true, true}, Caso{true, false, false}, Caso{false, true, false}}) {
        host_.bloqueada = k.bloqueada;
        host_.iniciada = k.iniciada;
        EXPECT_EQ(!grafica_->NotaBloqueo().isEmpty(), k.nota) << k.bloqueada << k.iniciada;
    }
    // The note is drawn over the chart.
    grafica_->resize(700, 400);
    grafica_->Dibujar(true);
    host_.bloqueada = false;
    const QImage libre = grafica_->grab().toImage();
    host_.bloqueada = host_.iniciada = true;
    EXPECT_NE(grafica_->grab().toImage(), libre);
}

TEST_F(GraficaTest, LaImagenDeResultadosEsUnJPEGDe800)
{
    QTemporaryDir dir;
    grafica_->Dibujar(true);
    const QString fichero = dir.filePath(QStringLiteral("grafica.jpg"));
    ASSERT_TRUE(ventana_.GuardarGraficaJPEG(fichero));
    QImage imagen(fichero);
    ASSERT_FALSE(imagen.isNull());
    EXPECT_EQ(imagen.width(), 800);
    // A white background, cropped below the last row.
    EXPECT_GT(QColor(imagen.pixel(2, 2)).lightness(), 200);
    EXPECT_LT(imagen.height(), 800);
    // The screen picture is back.
    EXPECT_EQ(grafica_->Imagen().width(), 700);
}

// The race's description sits over the chart, with "a-" and "A+" at its right end; the description follows the race
// the window shows.
TEST_F(GraficaTest, ElPanelSuperiorMuestraLaDescripcion)
{
    const QWidget *panel = grafica_->findChild<QWidget *>(QStringLiteral("PDescripcionCarrera"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->height(), 25);
    const QLabel *texto = panel->findChild<QLabel *>();
    ASSERT_TRUE(texto);
    EXPECT_EQ(texto->text(), QStringLiteral("Final A Touring 1/10"));
    const auto *menos = panel->findChild<QToolButton *>(QStringLiteral("DisminuirFontVueltas"));
    const auto *mas = panel->findChild<QToolButton *>(QStringLiteral("AumentarFontVueltas"));
    ASSERT_TRUE(menos && mas);
    EXPECT_EQ(menos->text(), QStringLiteral("a-"));
    EXPECT_EQ(mas->text(), QStringLiteral("A+"));
    // Their letters show on the panel's background.
    EXPECT_NE(mas->palette().color(QPalette::ButtonText), panel->palette().color(QPalette::Window));
    ventana_.PageControl1->setCurrentIndex(TFrmListaVueltas::PagGrafica);
    ventana_.show();
    QApplication::processEvents();
    EXPECT_GT(mas->x(), texto->x());
    EXPECT_GT(mas->x(), menos->x());
    EXPECT_GE(mas->geometry().right(), panel->width() - 2) << "at the panel's right end";
    EXPECT_EQ(panel->width(), grafica_->width());
    // The chart takes the rest, below the panel.
    const QWidget *lienzo = grafica_->findChild<QWidget *>(QStringLiteral("G"));
    ASSERT_TRUE(lienzo);
    EXPECT_EQ(lienzo->y(), 25);
    EXPECT_EQ(lienzo->height(), grafica_->height() - 25);
    EXPECT_EQ(grafica_->Imagen().size(), lienzo->size());

    host_.descripcion = QStringLiteral("Manga 3 Buggy");
    grafica_->Dibujar(true);
    EXPECT_EQ(texto->text(), QStringLiteral("Manga 3 Buggy"));
}

// "a-" and "A+" take the chart's type a point down or up and draw it so; from the automatic size they start at the
// size drawn. What the user chose is in the settings the window leaves, and a window opened on them draws with it.
TEST_F(GraficaTest, LosBotonesCambianLaLetraYSeGuarda)
{
    auto *menos = grafica_->findChild<QToolButton *>(QStringLiteral("DisminuirFontVueltas"));
    auto *mas = grafica_->findChild<QToolButton *>(QStringLiteral("AumentarFontVueltas"));
    ASSERT_TRUE(menos && mas);
    grafica_->Dibujar(true);
    const int automatica = grafica_->FuenteGrafica().pointSize();
    ASSERT_EQ(grafica_->TamanoFuente(), 0);
    mas->click();
    EXPECT_EQ(grafica_->TamanoFuente(), automatica + 1);
    EXPECT_EQ(grafica_->FuenteGrafica().pointSize(), automatica + 1);

    grafica_->AsignarTamanoFuente(12);
    struct Paso {
        QToolButton *boton;
        int tamano;
    };
    for (const Paso &p : {Paso{mas, 13}, Paso{mas, 14}, Paso{menos, 13}, Paso{menos, 12}, Paso{menos, 11}}) {
        p.boton->click();
        EXPECT_EQ(grafica_->TamanoFuente(), p.tamano) << p.boton->text().toStdString();
        EXPECT_EQ(grafica_->FuenteGrafica().pointSize(), p.tamano) << "drawn at the size chosen";
    }
    // Never under 8 points.
    grafica_->AsignarTamanoFuente(8);
    menos->click();
    EXPECT_EQ(grafica_->TamanoFuente(), 8);

    grafica_->AsignarTamanoFuente(15);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("kolvar.ini"));
    ventana_.GuardarConfiguracion(ini);
    TFrmListaVueltas otra(host_, carrera_.vueltas);
    otra.CargarConfiguracion(ini);
    EXPECT_EQ(otra.Grafica()->TamanoFuente(), 15);
}

// Every key of the type, and none of the keys around them. The window's keys reach the chart from its children.
TEST_F(GraficaTest, LasTeclasDeLaLetra)
{
    struct Caso {
        const char *tecla;
        int codigo;
        Qt::KeyboardModifiers modificadores;
        int paso;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, mayus = Qt::ShiftModifier, teclado = Qt::KeypadModifier;
    const Caso casos[] = {
        {"Ctrl+\"+\"", Qt::Key_Plus, ctrl, 1},
        {"Ctrl+\"-\"", Qt::Key_Minus, ctrl, -1},
        {"Ctrl+\"=\"", Qt::Key_Equal, ctrl, 1},
        {"Ctrl+Shift+\"+\"", Qt::Key_Plus, ctrl | mayus, 1},
        {"Ctrl+Shift+\"-\"", Qt::Key_Minus, ctrl | mayus, -1},
        {"Ctrl+Shift+\"_\"", Qt::Key_Underscore, ctrl | mayus, -1},
        {"Ctrl+keypad \"+\"", Qt::Key_Plus, ctrl | teclado, 1},
        {"Ctrl+keypad \"-\"", Qt::Key_Minus, ctrl | teclado, -1},
        {"\"+\" alone", Qt::Key_Plus, Qt::NoModifier, 0},
        {"keypad \"+\" alone", Qt::Key_Plus, teclado, 0},
        {"Shift+\"+\"", Qt::Key_Plus, mayus, 0},
        {"Ctrl+Alt+\"+\"", Qt::Key_Plus, ctrl | Qt::AltModifier, 0},
        {"Ctrl+Shift+\"=\"", Qt::Key_Equal, ctrl | mayus, 0},
        {"Ctrl+\"0\"", Qt::Key_0, ctrl, 0},
    };
    QWidget *hijo = grafica_->findChild<QWidget *>(QStringLiteral("G"));
    for (QWidget *destino : {static_cast<QWidget *>(grafica_), hijo}) {
        if (!destino) {
            ADD_FAILURE() << "no picture under the panel";
            continue;
        }
        for (const Caso &k : casos) {
            grafica_->AsignarTamanoFuente(12);
            QKeyEvent pulsada(QEvent::KeyPress, k.codigo, k.modificadores);
            QApplication::sendEvent(destino, &pulsada);
            EXPECT_EQ(grafica_->TamanoFuente(), 12 + k.paso) << k.tecla << " to " << destino->objectName().toStdString();
            EXPECT_EQ(pulsada.isAccepted(), k.paso != 0) << k.tecla;
        }
    }
}

}  // namespace

// Without cars (a new race definition not read yet, a session reset) the chart shows no picture rather than the
// last race's.
TEST_F(GraficaTest, SinCochesNoQuedaLaGraficaDeOtraCarrera)
{
    grafica_->Dibujar(true);
    ASSERT_FALSE(grafica_->Imagen().isNull());
    ventana_.Rejilla().SincronizarCoches(TListaCoches());
    grafica_->Dibujar(false);
    EXPECT_TRUE(grafica_->Imagen().isNull());
}

// The type is sized by the widest name in pixels, not by the one with the most letters: every label stays whole.
TEST_F(GraficaTest, ElNombreMasAnchoCabeAunqueTengaMenosLetras)
{
    carrera_.lista[0]->SetNombre(QStringLiteral("Illiilliilllii"));
    carrera_.lista[1]->SetNombre(QStringLiteral("WMWMWMWMW"));
    struct Caso {
        int ancho, alto;
    };
    for (const Caso &k : {Caso{700, 400}, Caso{780, 500}, Caso{1600, 1000}}) {
        grafica_->AsignarTamano(k.ancho, k.alto);
        grafica_->Dibujar(true);
        const QFontMetrics m(grafica_->FuenteGrafica(), &grafica_->Imagen());
        if (grafica_->FuenteGrafica().pointSize() <= 8)
            continue;
        for (const TCoche *c : carrera_.lista) {
            const QString etiqueta = QStringLiteral("%1-%2").arg(c->Numero).arg(c->Nombre);
            EXPECT_LE(m.horizontalAdvance(etiqueta), grafica_->AnchoEtiqueta())
                << k.ancho << "x" << k.alto << " " << etiqueta.toStdString();
        }
    }
}
