// The information panel as the lap window's "Monitor" tab shows it: the animations stepped by hand (one step is one
// tick of the panel's timer), the band of the cars that have not started, and the automatic font size.
#include "DibujoPanel.h"
#include "EventLoopWait.h"
#include "LapWindowWidgets.h"
#include "LineasVuelta.h"
#include "uVistaVueltas.h"

#include <QAction>
#include <QPainter>
#include <QTabWidget>

#include <functional>

#include <gtest/gtest.h>

namespace viewer {
namespace {

class PanelDelVisor : public ::testing::Test {
protected:
    // Three cars; the race has started and cars 1 and 2 have done their first lap, car 3 has not passed yet.
    void SetUp() override
    {
        w = std::make_unique<TFrmListaVueltas>(OpcionesVistaVueltas{});
        w->KolvarEstado(QStringLiteral("Final A"),
                        {QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea"), QStringLiteral("3\t3\tCarla")}, {});
        w->KolvarInicio(QStringLiteral("Final A"), 0);
        Vuelta(1, 1, 20000, 20000);
        Vuelta(2, 1, 20500, 20500);
        Calma();
    }
    void Vuelta(int coche, int vuelta, qint64 total, qint64 tiempo)
    {
        const QString nombres[] = {QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Carla")};
        w->KolvarVuelta(LineaVuelta(coche, nombres[coche - 1], vuelta, Hora(total), Hora(tiempo).mid(3)));
        w->PantallaAlDia();
    }
    // Every animation run to its end.
    void Calma()
    {
        for (int i = 0; i < 20 && P().AnimacionActiva(); ++i)
            P().TimerAnimacion();
        ASSERT_FALSE(P().AnimacionActiva());
    }
    TPanelInformacion &P() { return w->Panel(); }
    const TCoche *Coche(int numero) const
    {
        for (const TCoche *c : w->Sesion().Clasificacion())
            if (c->Numero == numero)
                return c;
        return nullptr;
    }
    // The top of the car's row on the panel.
    int Top(int numero) const
    {
        int a = 1;
        for (const TCoche *c : w->Sesion().Clasificacion()) {
            if (c->Numero == numero)
                return w->Panel().TopFila(a);
            ++a;
        }
        return -1;
    }
    // The colour left of the car's row, on the line of its frame.
    QColor Marco(int numero) { return P().Filas().pixelColor(P().MargenIzquierdo() - 2, Top(numero) + P().AltoFila() / 2); }
    // Whether a pixel of the car's row has exactly this colour.
    bool ColorEnFila(int numero, const QColor &color)
    {
        const QImage &filas = P().Filas();
        const int y0 = Top(numero), x1 = std::min(filas.width(), P().MargenIzquierdo() + P().TotalAncho());
        for (int y = y0; y < y0 + P().AltoFila(); ++y)
            for (int x = P().MargenIzquierdo(); x < x1; ++x)
                if (filas.pixelColor(x, y) == color)
                    return true;
        return false;
    }

    std::unique_ptr<TFrmListaVueltas> w;
};

// A new best lap of the session: the row disappears and comes back three times in six steps of 200 ms, then stays.
TEST_F(PanelDelVisor, ANewBestLapBlinksThreeTimesInOnePointTwoSeconds)
{
    Vuelta(2, 2, 39500, 19000);
    const TCoche *bea = Coche(2);
    ASSERT_EQ(w->Sesion().CocheMejorVuelta(), bea);
    std::vector<bool> visible{P().FilaDibujada(bea)};
    for (int paso = 0; paso < 8; ++paso) {
        P().TimerAnimacion();
        visible.push_back(P().FilaDibujada(bea));
    }
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true, false, true, false, true, true, true}));
    EXPECT_EQ(6 * TPanelInformacion::IntervaloMs, 1200);
    EXPECT_EQ(P().ColorTexto(bea), P().ColorMejorVuelta);
    // Another lap of the same holder is no new best-lap car: no blinking.
    Calma();
    Vuelta(1, 2, 40100, 20100);
    P().TimerAnimacion();
    EXPECT_TRUE(P().FilaDibujada(bea));
}

// After a passing the frame fades from yellow to dark yellow in eight steps, then goes, and the lap window forgets
// the passing.
TEST_F(PanelDelVisor, AfterAPassingTheFrameFadesInEightStepsThenGoes)
{
    Vuelta(3, 1, 21000, 21000);
    ASSERT_EQ(w->Sesion().UltimoCoche(), Coche(3));
    const QRgb colores[] = {0xFFFF00, 0xF0F000, 0xE7E700, 0xE0E000, 0xD0D000, 0xC0C000, 0xB0B000, 0xA0A000};
    for (int paso = 0; paso < 8; ++paso) {
        EXPECT_EQ(Marco(3), QColor::fromRgb(colores[paso])) << "step " << paso;
        EXPECT_EQ(Marco(1).alpha(), 0) << "only the car that passed has a frame";
        P().TimerAnimacion();
    }
    EXPECT_EQ(Marco(3).alpha(), 0);
    EXPECT_EQ(w->Sesion().UltimoCoche(), nullptr);
    EXPECT_FALSE(P().AnimacionActiva());
}

// While the clock runs a car that has not passed the line is grey on the dark blue band, without shadow; once the
// clock stops it is shown as the others.
TEST_F(PanelDelVisor, WhileTheClockRunsACarThatHasNotStartedIsGreyOnTheBand)
{
    const QColor banda(0x49, 0x4A, 0x82), gris(0xA0, 0xA0, 0xA0);
    auto enBanda = [&](int numero) {
        return P().Filas().pixelColor(P().MargenIzquierdo() + P().TotalAncho() / 2, Top(numero) - 1) == banda;
    };
    ASSERT_TRUE(w->Sesion().RelojEnMarcha());
    EXPECT_TRUE(enBanda(3));
    EXPECT_EQ(P().ColorTexto(Coche(3)), gris);
    EXPECT_TRUE(ColorEnFila(3, gris));
    EXPECT_FALSE(ColorEnFila(3, P().ColorSombra));
    // A car that runs: no band, its text with its shadow.
    EXPECT_FALSE(enBanda(1));
    EXPECT_TRUE(ColorEnFila(1, P().ColorSombra));

    // Paused, running again, ended: the band follows the clock.
    const struct {
        std::function<void()> orden;
        bool banda;
    } pasos[] = {{[&] { w->KolvarPausa(true); }, false}, {[&] { w->KolvarPausa(false); }, true}, {[&] { w->KolvarFin(); }, false}};
    for (const auto &paso : pasos) {
        paso.orden();
        EXPECT_EQ(w->Sesion().RelojEnMarcha(), paso.banda);
        EXPECT_EQ(enBanda(3), paso.banda);
        EXPECT_EQ(P().ColorTexto(Coche(3)) == gris, paso.banda);
    }
}

// A refresh paints again only the rows whose look changed, and tells the widget where: through passings, places
// changing hands, a fading frame, a blinking best lap, a pause and a car that leaves, the rows are those of a twin
// window that repaints every row at every refresh, and every changed pixel lies in the zone told.
TEST_F(PanelDelVisor, RowsRepaintedOneByOneAreThoseAFullRepaintPaints)
{
    TFrmListaVueltas gemela(OpcionesVistaVueltas{});
    gemela.KolvarEstado(QStringLiteral("Final A"),
                        {QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea"), QStringLiteral("3\t3\tCarla")}, {});
    gemela.KolvarInicio(QStringLiteral("Final A"), 0);
    auto vuelta = [](TFrmListaVueltas &v, int coche, int n, qint64 total, qint64 tiempo) {
        const QString nombres[] = {QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Carla")};
        v.KolvarVuelta(LineaVuelta(coche, nombres[coche - 1], n, Hora(total), Hora(tiempo).mid(3)));
    };
    vuelta(gemela, 1, 1, 20000, 20000);
    gemela.PantallaAlDia();
    vuelta(gemela, 2, 1, 20500, 20500);
    gemela.PantallaAlDia();
    while (gemela.Panel().AnimacionActiva())
        gemela.Panel().TimerAnimacion();

    QImage antes = P().Filas();
    int fuera = 0;
    P().Cambiado = [&] {
        const QImage &ahora = P().Filas();
        for (int y = 0; y < ahora.height(); ++y)
            for (int x = 0; x < ahora.width(); ++x)
                if (ahora.pixel(x, y) != antes.pixel(x, y) && !P().ZonaCambiada().contains(QPoint(x, y)))
                    ++fuera;
        antes = ahora;
    };
    const std::function<void(TFrmListaVueltas &)> pasos[] = {
        [&](TFrmListaVueltas &v) { vuelta(v, 3, 1, 21000, 21000); },
        [&](TFrmListaVueltas &v) { v.Panel().TimerAnimacion(); },
        [&](TFrmListaVueltas &v) { vuelta(v, 2, 2, 39000, 18500); },  // Bea leads, with the best lap
        [&](TFrmListaVueltas &v) { v.Panel().TimerAnimacion(); },
        [&](TFrmListaVueltas &v) { v.Panel().TimerAnimacion(); },
        [&](TFrmListaVueltas &v) { vuelta(v, 1, 2, 40500, 20500); },
        [&](TFrmListaVueltas &v) { vuelta(v, 3, 2, 40400, 19400); },  // Carla ahead of Ana
        [&](TFrmListaVueltas &v) {
            for (int i = 0; i < 10; ++i)
                v.Panel().TimerAnimacion();
        },
        [&](TFrmListaVueltas &v) { v.KolvarPausa(true); },
        [&](TFrmListaVueltas &v) {
            v.KolvarEstado(QStringLiteral("Final A"), {QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea")}, {});
        },
    };
    for (std::size_t i = 0; i < std::size(pasos); ++i) {
        pasos[i](*w);
        w->PantallaAlDia();
        // The twin forgets its rows before each refresh: it paints all of them.
        gemela.Panel().CalcularColumnas();
        pasos[i](gemela);
        gemela.PantallaAlDia();
        EXPECT_EQ(P().Filas(), gemela.Panel().Filas()) << "step " << i;
        EXPECT_EQ(fuera, 0) << "step " << i;
    }
}

// With every column hidden but the name, the font grows to the largest size at which the name's template fits the
// panel shown on the "Monitor" tab.
TEST_F(PanelDelVisor, OnlyTheNameShownMakesTheFontAsLargeAsTheNameAllows)
{
    w->resize(1000, 700);
    w->show();
    w->PageControl1->setCurrentIndex(3);
    const int todas = P().TamanoFuente();
    for (int i = 0; i < w->ColumnasMonitor.size(); ++i)
        w->ColumnasMonitor[i]->setChecked(i == 2);
    w->AplicarColumnasMonitor();
    const int solo = P().TamanoFuente();
    EXPECT_GT(solo, todas);
    const int ancho = P().Fondo().width() - 2 * P().MargenIzquierdo() - 6;
    auto cabe = [&] { return P().ColumnaN(3).ancho + P().Separacion() <= ancho; };
    EXPECT_TRUE(cabe()) << "size " << solo;
    P().SetTamanoFuente(solo + 1);
    EXPECT_FALSE(cabe()) << "size " << solo + 1;
    for (int c = 1; c <= TPanelInformacion::NumColumnas; ++c)
        EXPECT_EQ(P().ColumnaN(c).visible, c == 3) << "column " << c;
}

// On a kiosk's screen every name of the race shows whole on the monitor: the name column is as wide as the widest,
// the font fitting the columns to the width. A larger screen gets a larger font; a race of short names keeps the
// column as designed.
TEST(PanelDelVisorKiosco, EveryNameShowsWholeAtTheScreensSize)
{
    const QStringList largos{QStringLiteral("Søren Østergård"), QStringLiteral("Joaquín Peñalver"), QStringLiteral("Bea"),
                             QStringLiteral("Maximiliano Fernández Ortega")};
    const QStringList cortos{QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea")};
    int fuenteMenor = 0;
    for (const QSize tamano : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(tamano.width());
        TFrmListaVueltas w(OpcionesVistaVueltas{});
        w.resize(tamano);
        w.PageControl1->setCurrentIndex(3);
        w.show();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return w.Panel().Fondo().width() > tamano.width() * 9 / 10; }));
        TPanelInformacion &p = w.Panel();
        w.KolvarEstado(QStringLiteral("Final"), cortos, {});
        w.PantallaAlDia();
        const int disenada = p.ColumnaN(3).ancho, fuenteDisenada = p.TamanoFuente();

        QStringList coches;
        for (int i = 0; i < largos.size(); ++i)
            coches << QStringLiteral("%1\t%1\t%2").arg(i + 1).arg(largos[i]);
        w.KolvarEstado(QStringLiteral("Final"), coches, {});
        w.PantallaAlDia();
        const QFontMetrics letras(p.FuenteFilas());
        for (const QString &nombre : largos)
            EXPECT_LE(letras.horizontalAdvance(nombre), p.ColumnaN(3).ancho) << nombre.toStdString();
        EXPECT_LE(p.MargenIzquierdo() + p.TotalAncho(), p.Fondo().width());
        EXPECT_GT(p.TamanoFuente(), fuenteMenor) << "a larger screen, a larger font";
        fuenteMenor = p.TamanoFuente();

        w.KolvarEstado(QStringLiteral("Final"), cortos, {});
        w.PantallaAlDia();
        EXPECT_EQ(p.ColumnaN(3).ancho, disenada);
        EXPECT_EQ(p.TamanoFuente(), fuenteDisenada);
    }
}

// A name in a script the row font lacks is drawn by a fallback font whose line stands taller: it still sits on the
// row's baseline, whole inside its row, where it sank and lost its lower part to the row's edge.
TEST(DibujoPanel, ANameInAnotherScriptSitsWholeInItsRow)
{
    timing::DibujoPanel d(3, timing::DibujoPanel::Estilo{false, 0, true});
    d.SetColumna(1, true, timing::DibujoPanel::Izquierda, QStringLiteral("NAME"), QStringLiteral("Přemysl Kořínek "));
    d.SetTamanoFuente(30, 1000);
    // The lowest row of ink of a cell drawn at the top of an image, or -1.
    const auto fondo = [&](const QString &texto) {
        QImage imagen(1000, 3 * d.AltoFila(), QImage::Format_ARGB32_Premultiplied);
        imagen.fill(Qt::transparent);
        QPainter p(&imagen);
        p.setFont(d.FuenteFilas());
        d.PintarCelda(p, texto, 1, 0, 0, Qt::white);
        p.end();
        for (int y = imagen.height() - 1; y >= 0; --y)
            for (int x = 0; x < imagen.width(); ++x)
                if (qAlpha(imagen.pixel(x, y)) > 0)
                    return y;
        return -1;
    };
    const int latino = fondo(QStringLiteral("Přemysl Kořínek"));
    ASSERT_GT(latino, 0);
    const int japones = fondo(QStringLiteral("佐藤 健太郎"));
    ASSERT_GT(japones, 0) << "no font draws the names";
    // The row's edge clips at AltoFila() - 1: ink that reaches it was cut there.
    EXPECT_LT(japones, d.AltoFila() - 2) << "the name was cut";
    EXPECT_LE(japones, latino + 2) << "the name stands on the row's baseline";
}

// The panel's background and header are painted again only when what they show changes; whatever the order of the
// changes, the picture is the one a new panel paints with the same settings.
TEST(PanelInformacion, TheHeaderFollowsItsColoursColumnsAndFont)
{
    const QSize tamano(900, 400);
    QImage fondo(40, 30, QImage::Format_RGB32);
    fondo.fill(QColor(20, 90, 40));
    const std::function<void(TPanelInformacion &)> cambios[] = {
        [](TPanelInformacion &p) { p.ColorCabecera = QColor(120, 0, 0); },
        [](TPanelInformacion &p) { p.ColorTextoCabecera = Qt::yellow; },
        [](TPanelInformacion &p) { p.SetColumna(3, true, 0, QStringLiteral("Conductor"), QStringLiteral("XXXXXXXXXXXX")); },
        [](TPanelInformacion &p) { p.MostrarColumna(5, false); p.CalcularColumnas(); },
        [](TPanelInformacion &p) { p.SetTamanoFuente(18); },
    };
    auto nuevo = [&](std::size_t hasta) {
        auto p = std::make_unique<TPanelInformacion>(tamano, fondo);
        for (int c = 1; c <= TPanelInformacion::NumColumnas; ++c)
            p->SetColumna(c, true, 0, QStringLiteral("Col %1").arg(c), QStringLiteral("XXXXX"));
        p->CalcularColumnas();
        p->SetTamanoFuente(0);
        for (std::size_t i = 0; i < hasta; ++i)
            cambios[i](*p);
        return p;
    };
    const std::vector<manager::TCoche *> ninguno;
    auto viejo = nuevo(0);
    viejo->Actualizar(&ninguno);
    for (std::size_t i = 0; i < std::size(cambios); ++i) {
        const QImage antes = viejo->Fondo();
        cambios[i](*viejo);
        viejo->Actualizar(nullptr);
        auto referencia = nuevo(i + 1);
        referencia->Actualizar(&ninguno);
        EXPECT_NE(viejo->Fondo(), antes) << "change " << i;
        EXPECT_EQ(viejo->Fondo(), referencia->Fondo()) << "change " << i;
    }
}

// The race clock repaints only its piece of the strip: a new clock text changes no pixel outside it, and the strip
// drawn from its kept background and logo is the one a new strip draws.
TEST(PanelRelojMonitor, ANewClockTextChangesOnlyTheClocksPiece)
{
    QImage fondo(64, 16, QImage::Format_RGB32), logo(50, 40, QImage::Format_RGB32);
    for (int x = 0; x < fondo.width(); ++x)
        for (int y = 0; y < fondo.height(); ++y)
            fondo.setPixelColor(x, y, QColor(x * 4, y * 16, 90));
    logo.fill(QColor(200, 30, 30));
    auto tira = [&](const QString &crono, QSize tamano) {
        auto w = std::make_unique<PanelRelojMonitor>(nullptr);
        w->resize(tamano.width(), w->height());
        w->Image4 = fondo;
        w->ImageLogo = logo;
        w->lDescripcion = QStringLiteral("Final A");
        w->lCrono = crono;
        return w;
    };
    auto dibujo = [](PanelRelojMonitor &w) { return w.grab().toImage(); };

    auto w = tira(QStringLiteral("0:00:00.0"), QSize(1000, 0));
    const QImage cero = dibujo(*w);
    for (const QString &texto : {QStringLiteral("0:42:17.3"), QStringLiteral("9:59:59.9"), QStringLiteral("10:00:00.0")}) {
        w->lCrono = texto;
        const QImage ahora = dibujo(*w);
        EXPECT_EQ(ahora, dibujo(*tira(texto, QSize(1000, 0)))) << texto.toStdString();
        int fuera = 0, dentro = 0;
        for (int y = 0; y < ahora.height(); ++y)
            for (int x = 0; x < ahora.width(); ++x)
                if (ahora.pixel(x, y) != cero.pixel(x, y))
                    ++(w->ZonaCrono().contains(x, y) ? dentro : fuera);
        EXPECT_GT(dentro, 0) << texto.toStdString();
        EXPECT_EQ(fuera, 0) << texto.toStdString();
    }
    // The clock's piece painted alone is the piece of the whole strip, also under a description whose one long
    // word runs past its box.
    for (const QString &descripcion : {QString(60, QLatin1Char('W')), QStringLiteral("Final A")}) {
        w->lDescripcion = descripcion;
        const QImage entera = dibujo(*w);
        QImage pieza(entera.size(), entera.format());
        pieza.fill(Qt::magenta);
        w->render(&pieza, w->ZonaCrono().topLeft(), QRegion(w->ZonaCrono()));
        EXPECT_EQ(pieza.copy(w->ZonaCrono()), entera.copy(w->ZonaCrono())) << descripcion.size();
    }
    // Another width and another background: drawn anew.
    w->resize(1200, w->height());
    EXPECT_EQ(dibujo(*w), dibujo(*tira(w->lCrono, QSize(1200, 0))));
    fondo.fill(Qt::darkCyan);
    w->Image4 = fondo;
    EXPECT_EQ(dibujo(*w), dibujo(*tira(w->lCrono, QSize(1200, 0))));
}

}  // namespace
}  // namespace viewer
