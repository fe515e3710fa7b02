// The classification panel on its own: paging with a separator, the passing fade, the leader blink, the palette.

#include "uPanelInformacion.h"

#include "ColorContrast.h"
#include "EventLoopWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <vector>

using namespace timing;

namespace {

struct Contexto : ContextoPanel {
    TCoche *ultimo = nullptr;
    int rapida = 0;
    TCoche *UltimoCoche() const override { return ultimo; }
    void OlvidarUltimoCoche() override { ultimo = nullptr; }
    int NumeroVueltaRapida() const override { return rapida; }
    platform::TColor ColorVueltaRapida() const override { return colorRapida; }
    platform::TColor colorRapida = platform::clBlue;
};

class Panel : public ::testing::Test {
protected:
    // `n` cars in positions 1..n, with the positions of the cars from the eleventh on shifted by `hueco`.
    void Coches(int n, double total = 0)
    {
        for (int i = 1; i <= n; ++i) {
            auto c = std::make_unique<TCoche>();
            c->Dorsal = i;
            c->Numero = i;
            c->Posicion = i;
            c->SetNombre(QStringLiteral("Car %1").arg(i));
            c->TotalTiempo = total;
            lista.append(c.get());
            coches.push_back(std::move(c));
        }
    }
    // A panel of exactly `filas` fitting rows.
    void Filas(int filas)
    {
        panel.SetTamanoFuente(10);
        panel.SetMaxFilas(filas);
        panel.Actualizar(&lista);
    }
    static void ColumnaVueltas(TPanelInformacion &p)
    {
        p.SetColumna(8, true, TPanelInformacion::Derecha, QStringLiteral("Laps"), QStringLiteral("0000"));
    }
    std::vector<std::unique_ptr<TCoche>> coches;
    TListaCoches lista;
    Contexto contexto;
    TPanelInformacion panel{QSize(1280, 900), QImage(), &contexto};
};

QList<int> Dorsales(const QList<TCoche *> &l)
{
    QList<int> d;
    for (const TCoche *c : l)
        d << c->Dorsal;
    return d;
}

}  // namespace

TEST(PanelInformacion, NeedsAnImage)
{
    try {
        TPanelInformacion p(QSize(0, 0));
        FAIL();
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "TPanelInformation needs an Image");
    }
}

struct CasoPagina {
    int desplazamiento;
    int posicionDecimoTercero;  // position of the car at index 12
    bool separador;
    int primeroTrasDiez;        // dorsal in row 11, 0 for no paging
};

class Paginacion : public Panel, public ::testing::WithParamInterface<CasoPagina> {};

TEST_P(Paginacion, FirstTenThenTheCarsFromTheOffset)
{
    const CasoPagina caso = GetParam();
    Coches(30);
    lista[caso.desplazamiento < 10 ? 12 : caso.desplazamiento]->Posicion = caso.posicionDecimoTercero;
    Filas(20);
    panel.AsignarDesplazamiento(caso.desplazamiento);
    const QList<int> d = Dorsales(panel.CochesPintados());
    ASSERT_EQ(d.size(), 21);  // one row more than fits
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(d[i], i + 1);
    EXPECT_EQ(panel.SeparadorPintado(), caso.separador);
    if (caso.primeroTrasDiez == 0) {
        EXPECT_EQ(panel.Desplazamiento(), 0);
        EXPECT_EQ(d[10], 11);
    } else {
        EXPECT_EQ(d[10], caso.primeroTrasDiez);
        EXPECT_EQ(d.last(), caso.primeroTrasDiez + 10);
    }
}

INSTANTIATE_TEST_SUITE_P(Casos, Paginacion,
                         ::testing::Values(CasoPagina{12, 13, true, 13},   // cars 11 and 12 skipped
                                           CasoPagina{12, 11, false, 13},  // the car follows the tenth's position
                                           CasoPagina{9, 13, false, 0}));  // under 10: no paging

TEST_F(Panel, AShortListIsNotPaged)
{
    Coches(15);
    Filas(20);
    panel.AsignarDesplazamiento(12);
    EXPECT_EQ(panel.Desplazamiento(), 0);
    EXPECT_EQ(Dorsales(panel.CochesPintados()).size(), 15);
}

TEST_F(Panel, APassingFadesOverTwentyTicksEachCarByItsOwnCounter)
{
    Coches(3);
    Filas(20);
    contexto.ultimo = lista[1];
    panel.Repintar();
    EXPECT_EQ(contexto.ultimo, nullptr);
    EXPECT_EQ(lista[1]->Destello, 19);  // set to 20, one step drawn
    EXPECT_TRUE(panel.AnimacionActiva());
    for (int i = 0; i < 10; ++i)
        panel.TimerAnimacion();
    contexto.ultimo = lista[2];  // a second passing half-way
    panel.Repintar();
    EXPECT_EQ(lista[1]->Destello, 8);
    EXPECT_EQ(lista[2]->Destello, 19);
    int ticks = 0;
    while (panel.AnimacionActiva() && ticks < 100) {
        panel.TimerAnimacion();
        ++ticks;
    }
    EXPECT_EQ(ticks, 20);
    EXPECT_EQ(lista[1]->Destello, 0);
    EXPECT_EQ(lista[2]->Destello, 0);
}

// Repaints asked for faster than the screen shows them (passings, animation ticks) paint the rows once, at the
// next frame, with the figures of the last one: the row that changed and no other, as a panel painted whole shows it.
TEST_F(Panel, RepaintsAskedWithinAFramePaintOnceWithTheLastFigures)
{
    Coches(4);
    ColumnaVueltas(panel);
    Filas(20);
    // A long frame, so that every request below surely falls within it however slow the machine.
    panel.SetIntervaloFrame(1000);
    int pintadas = 0;
    panel.Cambiado = [&] { ++pintadas; };
    for (int vueltas = 1; vueltas <= 5; ++vueltas) {
        lista[2]->Vueltas = vueltas;
        panel.RepintarAlVolver();
        QCoreApplication::processEvents();  // what the window does between two passings
    }
    EXPECT_EQ(pintadas, 0) << "nothing is painted before the frame";
    EXPECT_TRUE(panel.RepintadoPendiente());
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !panel.RepintadoPendiente(); }, 5000));
    EXPECT_EQ(pintadas, 1);
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(panel.ZonaCambiada().intersects(QRect(0, panel.TopFila(r), panel.Filas().width(), panel.AltoFila())),
                  r == 3)
            << "row " << r;
    TPanelInformacion entero{panel.Filas().size(), QImage(), &contexto};
    ColumnaVueltas(entero);
    entero.SetTamanoFuente(10);
    entero.SetMaxFilas(20);
    entero.Actualizar(&lista);
    EXPECT_TRUE(panel.Filas() == entero.Filas());

    // A repaint asked for directly takes the frame's place.
    lista[0]->Vueltas = 9;
    panel.RepintarAlVolver();
    panel.Repintar();
    EXPECT_EQ(pintadas, 2);
    EXPECT_FALSE(panel.RepintadoPendiente());
}

// A new background is shown whole once; the repaints after it change only their rows.
TEST_F(Panel, AfterANewBackgroundOnlyChangedRowsAreRepainted)
{
    Coches(4);
    ColumnaVueltas(panel);
    Filas(20);
    EXPECT_EQ(panel.ZonaCambiada(), QRegion(panel.Filas().rect()));
    panel.ColorFondo = platform::clBlack;
    panel.Actualizar(&lista);
    EXPECT_EQ(panel.ZonaCambiada(), QRegion(panel.Filas().rect())) << "the new background";
    panel.Actualizar(&lista);
    EXPECT_TRUE(panel.ZonaCambiada().isEmpty()) << "the same background and rows again";
    lista[1]->Vueltas = 3;
    panel.Repintar();
    EXPECT_EQ(panel.ZonaCambiada().boundingRect().top(), panel.TopFila(2) - 3);
    EXPECT_EQ(panel.ZonaCambiada().boundingRect().bottom(), panel.TopFila(2) + panel.AltoFila() + 2);
}

TEST_F(Panel, TheFadeFramesTheRowInThePaletteColour)
{
    Coches(2);
    Filas(20);
    panel.EfectoPaso = 1;
    contexto.ultimo = lista[0];
    panel.Repintar();
    // The frame's left edge, half-way down the row, in palette entry 20 (yellow).
    const QColor c = panel.Filas().pixelColor(panel.MargenIzquierdo - 2, panel.TopFila(1) + panel.AltoFila() / 2);
    EXPECT_GT(c.red(), 200);
    EXPECT_GT(c.green(), 200);
    EXPECT_LT(c.blue(), 60);
}

// Each step of a fade draws the row again where its frame lies and nowhere else, and shows what a panel painted whole
// shows, to the end of the fade; a row whose texts change meanwhile is drawn whole.
TEST_F(Panel, EachStepOfAFadeDrawsItsFrameAgainAsAWholePaintShowsIt)
{
    Coches(3);
    ColumnaVueltas(panel);
    Filas(20);
    panel.EfectoPaso = 1;
    contexto.ultimo = lista[1];
    panel.Repintar();
    TPanelInformacion entero{panel.Filas().size(), QImage(), &contexto};
    ColumnaVueltas(entero);
    entero.EfectoPaso = 1;
    entero.SetTamanoFuente(10);
    entero.SetMaxFilas(20);
    const QRect banda(0, panel.TopFila(2) - 3, panel.Filas().width(), panel.AltoFila() + 6);
    for (int paso = 0; paso < 20; ++paso) {
        SCOPED_TRACE(paso);
        if (paso == 7)
            lista[1]->Vueltas = 5;  // a passing's figures half-way through the fade
        std::vector<int> destellos;
        for (const TCoche *c : lista)
            destellos.push_back(c->Destello);
        panel.RepintarAlVolver();
        panel.Repintar();
        const QRegion zona = panel.ZonaCambiada();
        EXPECT_TRUE(banda.contains(zona.boundingRect()));
        if (paso != 7 && destellos[1] > 0) {
            qint64 pixeles = 0;
            for (const QRect &r : zona)
                pixeles += qint64(r.width()) * r.height();
            EXPECT_LT(pixeles, qint64(banda.width()) * banda.height() / 2);
        }
        // The whole panel paints the same step: each car's fade as it was before the step.
        std::vector<int> despues;
        for (std::size_t i = 0; i < destellos.size(); ++i) {
            despues.push_back(lista[qsizetype(i)]->Destello);
            lista[qsizetype(i)]->Destello = destellos[i];
        }
        entero.Actualizar(&lista);
        for (std::size_t i = 0; i < despues.size(); ++i)
            lista[qsizetype(i)]->Destello = despues[i];
        ASSERT_TRUE(panel.Filas() == entero.Filas());
    }
    EXPECT_EQ(lista[1]->Destello, 0);
}

// The fast-lap colour is the race window's; on the monitor it is kept where it reads and made readable elsewhere.
TEST_F(Panel, TheFastLapRowReadsOnTheBackground)
{
    struct Caso {
        const char *nombre;
        QColor picture;  // invalid: no picture, the plain background colour
        platform::TColor fondo;
        bool kept;
    };
    const Caso casos[] = {
        {"blue on a navy picture", QColor(0, 0, 0x50), platform::clWhite, false},
        {"blue on a black background", QColor(), platform::clBlack, false},
        {"blue on a white background", QColor(), platform::clWhite, true},
    };
    Coches(2);
    contexto.rapida = 2;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        QImage picture;
        if (c.picture.isValid()) {
            picture = QImage(64, 64, QImage::Format_RGB32);
            picture.fill(c.picture);
        }
        panel.SetFondo(picture);
        panel.ColorFondo = c.fondo;
        Filas(20);
        const platform::TColor texto = panel.ColorTextoFila(lista[1]);
        const platform::TColor fondo = c.picture.isValid() ? platform::FromQColor(c.picture) : c.fondo;
        EXPECT_GE(platform::Contraste(texto, fondo), 4.5);
        EXPECT_EQ(texto == platform::clBlue, c.kept);
    }
}

TEST_F(Panel, ANewLeaderBlinksThreeTimes)
{
    Coches(3, 60.0 / 86400);
    Filas(20);
    QList<bool> visto{panel.FilaDibujada(lista[0])};
    for (int i = 0; i < 6; ++i) {
        panel.TimerAnimacion();
        visto << panel.FilaDibujada(lista[0]);
    }
    EXPECT_EQ(visto, (QList<bool>{true, false, true, false, true, false, true}));
    EXPECT_FALSE(panel.AnimacionActiva());
    EXPECT_TRUE(panel.FilaDibujada(lista[1]));
}

TEST_F(Panel, ALeaderWithoutTimeDoesNotBlink)
{
    Coches(3, 0);
    Filas(20);
    EXPECT_FALSE(panel.AnimacionActiva());
}

// Between two paints most rows look as they did: a repaint draws again only the rows whose look changed, tells the
// view of those rows only, and leaves the rows layer as a whole paint of the same cars draws it.
struct CasoRepintado {
    const char *nombre;
    std::function<void(TListaCoches &, Contexto &)> cambio;
    QList<int> filas;  // the rows (1-based) the repaint changed
};

// A race list row that only keeps its icon (a stopped car's mark).
struct FilaIcono : TFilaCoche {
    int icono = -1;
    int ImageIndex() const override { return icono; }
    void SetImageIndex(int i) override { icono = i; }
    QString Texto(ColumnaCoche) const override { return {}; }
};
FilaIcono filaParada;

class RepintadoParcial : public Panel, public ::testing::WithParamInterface<CasoRepintado> {
protected:
    ~RepintadoParcial() override
    {
        for (TCoche *c : lista)
            c->ItemLista = nullptr;
    }

    // The columns a monitor usually shows: position, number, colour swatch, driver, laps and total.
    static void Columnas(TPanelInformacion &p)
    {
        for (int col = 1; col <= TPanelInformacion::NumColumnas; ++col)
            p.SetColumna(col, false, TPanelInformacion::Izquierda, QString(), QStringLiteral("00"));
        p.SetColumna(1, true, TPanelInformacion::Derecha, QStringLiteral("Pos"), QStringLiteral("000"));
        p.SetColumna(2, true, TPanelInformacion::Centro, QStringLiteral("Num"), QStringLiteral("000"));
        p.SetColumna(3, true, TPanelInformacion::Izquierda, QString(), QStringLiteral("00"));
        p.SetColumna(6, true, TPanelInformacion::Izquierda, QStringLiteral("Driver"), QStringLiteral("XXXXXXXXXX"));
        p.SetColumna(8, true, TPanelInformacion::Derecha, QStringLiteral("Laps"), QStringLiteral("0000"));
        p.SetColumna(9, true, TPanelInformacion::Derecha, QStringLiteral("Total"), QStringLiteral("00:00.000"));
        p.SetTamanoFuente(12);
        p.SetMaxFilas(8);
    }
};

TEST_P(RepintadoParcial, OnlyTheRowsThatChangedAreDrawnAgain)
{
    Coches(6);
    for (TCoche *c : lista) {
        c->Vueltas = 10 - c->Dorsal;
        c->Color = platform::TColor(0x203040 * c->Dorsal);
    }
    Columnas(panel);
    panel.Actualizar(&lista);
    GetParam().cambio(lista, contexto);
    panel.Repintar();
    for (int r = 1; r <= 7; ++r)
        EXPECT_EQ(panel.ZonaCambiada().intersects(QRect(0, panel.TopFila(r), panel.Filas().width(), panel.AltoFila())),
                  GetParam().filas.contains(r))
            << "row " << r;

    // The same cars painted whole, each fade one step back to where the repaint found it.
    for (TCoche *c : lista)
        if (c->Destello > 0)
            ++c->Destello;
    TPanelInformacion entero{panel.Filas().size(), QImage(), &contexto};
    Columnas(entero);
    entero.Actualizar(&lista);
    EXPECT_EQ(entero.ZonaCambiada(), QRegion(entero.Filas().rect()));
    EXPECT_TRUE(panel.Filas() == entero.Filas());
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RepintadoParcial,
    ::testing::Values(CasoRepintado{"nothing changed", [](TListaCoches &, Contexto &) {}, {}},
                      CasoRepintado{"a lap", [](TListaCoches &l, Contexto &) { l[1]->Vueltas = 42; }, {2}},
                      CasoRepintado{"a passing's fade", [](TListaCoches &l, Contexto &c) { c.ultimo = l[3]; }, {4}},
                      CasoRepintado{"a stopped car", [](TListaCoches &l, Contexto &) {
                                        l[2]->ItemLista = &filaParada;
                                        l[2]->MarcarParado(true);
                                    },
                                    {3}},
                      CasoRepintado{"two cars change places",
                                    [](TListaCoches &l, Contexto &) {
                                        l.swapItemsAt(0, 1);
                                        l[0]->Posicion = 1;
                                        l[1]->Posicion = 2;
                                    },
                                    {1, 2}},
                      CasoRepintado{"a car leaves", [](TListaCoches &l, Contexto &) { l.removeLast(); }, {6}}),
    [](const ::testing::TestParamInfo<CasoRepintado> &i) { return "caso" + std::to_string(i.index); });

TEST(PanelInformacion, PaletteRunsFromDarkRedToYellow)
{
    struct Caso {
        int i;
        platform::TColor color;
    };
    for (const Caso &c : {Caso{0, 0}, Caso{1, 0x0000AA}, Caso{20, 0x00FFFF}, Caso{10, platform::TColor(210 | (120 << 8))},
                          Caso{21, 0}})
        EXPECT_EQ(TPanelInformacion::ColorEfecto(c.i), c.color) << c.i;
}

TEST(PanelInformacion, PassEffectNames)
{
    EXPECT_EQ(TPanelInformacion::TipoEfectoPaso(QStringLiteral("No")), 0);
    EXPECT_EQ(TPanelInformacion::TipoEfectoPaso(QStringLiteral("Oscuro")), 2);
    EXPECT_EQ(TPanelInformacion::TipoEfectoPaso(QStringLiteral("Claro")), 1);
    EXPECT_EQ(TPanelInformacion::TipoEfectoPaso(QStringLiteral("x")), 1);
}

TEST(PanelInformacion, AutomaticSizeWithOnlyTheDriverColumnFollowsItsTemplate)
{
    TPanelInformacion corto(QSize(400, 300));
    TPanelInformacion largo(QSize(400, 300));
    for (int col = 1; col <= TPanelInformacion::NumColumnas; ++col) {
        corto.SetColumna(col, col == 6, 0, QStringLiteral("t"), col == 6 ? QStringLiteral("Ana ") : QStringLiteral("0000000000"));
        largo.SetColumna(col, col == 6, 0, QStringLiteral("t"),
                         col == 6 ? QStringLiteral("Anastasia Villanueva ") : QStringLiteral("0"));
    }
    corto.SetTamanoFuente(0);
    largo.SetTamanoFuente(0);
    EXPECT_GT(corto.TamanoFuente(), largo.TamanoFuente());
    EXPECT_GE(largo.TamanoFuente(), 5);
}

// The side list asks for the automatic size on every passing; the size still follows each change of the columns
// shown, their templates and the panel's width.
TEST(PanelInformacion, AutomaticSizeFollowsTheColumnsAndTheWidthWhenAskedAgain)
{
    TPanelInformacion p(QSize(400, 300));
    for (int col = 1; col <= TPanelInformacion::NumColumnas; ++col)
        p.SetColumna(col, col == 6, 0, QStringLiteral("t"), col == 6 ? QStringLiteral("Ana ") : QStringLiteral("0000"));
    p.SetTamanoFuente(0);
    const int corto = p.TamanoFuente();
    p.SetColumna(6, true, 0, QStringLiteral("t"), QStringLiteral("Anastasia Villanueva "));
    p.SetTamanoFuente(0);
    const int largo = p.TamanoFuente();
    EXPECT_LT(largo, corto);
    p.MostrarColumna(8, true);
    p.SetTamanoFuente(0);
    EXPECT_LT(p.TamanoFuente(), largo) << "a column more";
    p.MostrarColumna(8, false);
    p.Redimensionar(QSize(800, 300));
    p.SetTamanoFuente(0);
    EXPECT_GT(p.TamanoFuente(), largo) << "a wider panel";
    p.Redimensionar(QSize(400, 300));
    p.SetTamanoFuente(0);
    EXPECT_EQ(p.TamanoFuente(), largo);
}
