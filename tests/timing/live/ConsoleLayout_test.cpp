/*
 * Checks pure calculations against worked numbers: panel widths and heights of the console,
 * colours derived from a background or the options, gamma tables, and text contrast. Most tests
 * pass plain values and compare the result, so they need no window and share no state. The gamma
 * tests build a linear table first and then dim or resample it. One test goes through the display
 * classes instead and expects them to report that no ramp is there.
 */
#include "ColourScheme.h"
#include "ConsoleLayout.h"
#include "DisplayGamma.h"
#include "KolvarTest.h"
#include "uAjustesPresentacion.h"

using namespace timing;

TEST(ConsoleLayout, ResetViewSplitsTheMonitor)
{
    // The console gets 60% of the monitor and the log 60% of the console, fractions dropped: 1366
    // gives 819.6, kept as 819, and then 491.
    const TAnchosConsola a = AnchosVistaConsola(1920);
    EXPECT_EQ(a.consola, 1152);
    EXPECT_EQ(a.log, 691);
    const TAnchosConsola b = AnchosVistaConsola(1366);
    EXPECT_EQ(b.consola, 819);
    EXPECT_EQ(b.log, 491);
    // The lap log takes what the log leaves of the console.
    EXPECT_EQ(AnchoLapLogVistaConsola(1152, 4), 1152 - 691 - 4);
    // A console narrower than the 4 pixels taken off gives 0, never a negative width.
    EXPECT_EQ(AnchoLapLogVistaConsola(3, 4), 0);
}

TEST(ConsoleLayout, DockedLapLogTakesAtMost354Pixels)
{
    EXPECT_EQ(AnchoLogAcoplado(1000, 500, 4), 1000 - 354 - 4);
    EXPECT_EQ(AnchoLogAcoplado(1000, 200, 4), 796);
}

TEST(ConsoleLayout, LogPanelsGiveWayOrTheEventsPanelGrows)
{
    // The three panels need 800 + 400 + 4 = 1204 pixels: an events width of 1300 covers that,
    // while the 1000 set below does not and is raised to 1204.
    TPanelesLog p{800, 400, 1300, 4, 500, 296};
    const TPanelesLog cabe = AjustarPanelesLog(p, 300);
    EXPECT_EQ(cabe.log, 800 - 300 - 4);
    EXPECT_EQ(cabe.lapLog, 300);
    EXPECT_EQ(cabe.eventos, 1300);
    p.eventos = 1000;
    const TPanelesLog crece = AjustarPanelesLog(p, 300);
    EXPECT_EQ(crece.lapLog, 296) << "keeps its width";
    EXPECT_EQ(crece.log, 800 - 296);
    EXPECT_EQ(crece.eventos, 800 + 400 + 4);
    EXPECT_EQ(AjustarPanelesLog(p, 0).log, 500);
}

TEST(ConsoleLayout, CarListHeight)
{
    // An empty list still gets a height of 200, more than the 184 that ten cars take.
    EXPECT_EQ(AlturaListaCoches(0, 0, 15, 800), 200);
    EXPECT_EQ(AlturaListaCoches(10, 0, 15, 800), int(16 * 11.5));
    // The 8 replaces the 30 cars in the sum: 16 * (8 + 1.5) = 152.
    EXPECT_EQ(AlturaListaCoches(30, 8, 15, 800), int(16 * 9.5));
}

TEST(ColourScheme, LeaderBoxFromTheBackground)
{
    EXPECT_EQ(ColorCajaLider(platform::clBlack), platform::MakeColor(21, 21, 21));
    EXPECT_EQ(ColorCajaLider(platform::clWhite), platform::MakeColor(234, 234, 234));
    EXPECT_EQ(ColorCajaLider(platform::MakeColor(200, 10, 0)), platform::MakeColor(179, 10, 0))
        << "channels that would not stay above 0 are kept";
}

TEST(ColourScheme, NightAndDaySchemes)
{
    TAjustesColores opciones;
    opciones.ListaPilotos = platform::TColor(0x00FFF7F7);
    opciones.Fondo = platform::clNavy;
    const TEsquemaColores noche = CalcularEsquema(true, opciones);
    EXPECT_EQ(noche.Lista, platform::clBlack);
    EXPECT_EQ(noche.Alterno, 0x151515);
    EXPECT_EQ(noche.Texto, 0x0000D0);
    EXPECT_EQ(noche.VueltaRapida, 0x800080);
    EXPECT_EQ(noche.TextoLista, 0x0000FF);
    EXPECT_EQ(noche.CronoActivo, platform::TColor(opciones.CronoActivo)) << "clock colours stay the options'";
    const TEsquemaColores dia = CalcularEsquema(false, opciones);
    EXPECT_EQ(dia.Lista, 0x00FFF7F7);
    // One subtraction on the whole number darkens all three channels by 0x15; none of them is
    // below 0x15 here, so no borrow reaches its neighbour.
    EXPECT_EQ(dia.Alterno, 0x00FFF7F7 - 0x151515);
    EXPECT_EQ(dia.Fondo, platform::clNavy);
    EXPECT_EQ(dia.TextoMarcadores, platform::clWhite);
}

TEST(ColourScheme, NightRampDimsAndDayRestoresIt)
{
    TRampaGamma r{};
    // 255 * 257 is 65535, so the table runs linearly over the full 16-bit range.
    for (std::size_t i = 0; i < 256; ++i)
        r[0][i] = r[1][i] = r[2][i] = std::uint16_t(i * 257);
    const TRampaGamma n = GammaNocturna(r);
    // The first channel keeps 80% and the other two half, fractions dropped: 257 / 2 gives 128.
    EXPECT_EQ(n[0][255], std::uint16_t(65535 * 0.8));
    EXPECT_EQ(n[1][255], 32767);
    EXPECT_EQ(n[2][1], 128);
}

TEST(ColourScheme, TitleShades)
{
    const TSombras s = SombrasTitulo(platform::MakeColor(100, 200, 10));
    // Lighter is 1.3 times each channel, capped at 255 (200 would give 260); darker is 0.7 times.
    EXPECT_EQ(s.clara, platform::MakeColor(130, 255, 13));
    EXPECT_EQ(s.oscura, platform::MakeColor(70, 140, 7));
}

// Displays whose ramps are not 256 entries long take the table in proportion; a 256-entry ramp is the table.
TEST(ColourScheme, GammaRampsOfOtherSizes)
{
    std::array<std::uint16_t, 256> tabla{};
    for (std::size_t i = 0; i < 256; ++i)
        tabla[i] = std::uint16_t(i * 257);
    const std::vector<std::uint16_t> grande = RemuestrearRampa(tabla, 1024);
    ASSERT_EQ(grande.size(), 1024u);
    EXPECT_EQ(grande.front(), 0);
    EXPECT_EQ(grande.back(), 65535);
    // Going up to 1024 entries and back must lose nothing, or a ramp read back would differ from
    // the one written.
    EXPECT_EQ(RampaDeTabla(grande), tabla);
    EXPECT_EQ(RemuestrearRampa(tabla, 256), std::vector<std::uint16_t>(tabla.begin(), tabla.end()));
    EXPECT_EQ(RampaDeTabla(RemuestrearRampa(tabla, 256)), tabla);
}

// Without an X display (tests run off-screen) there is no ramp: nothing is read or written, nothing fails.
TEST(ColourScheme, NoDisplayGammaOffScreen)
{
    PantallaGammaXRandR xrandr;
    TRampaGamma r{};
    EXPECT_FALSE(xrandr.Disponible());
    EXPECT_FALSE(xrandr.Leer(r));
    EXPECT_FALSE(xrandr.Escribir(r));
    // The factory has to return an object even without a display, as its result is used with no
    // null check.
    EXPECT_FALSE(CrearPantallaGamma()->Leer(r));
}

// The clock's text stays readable on every clock colour: night mode's red on the stopped red turns black or white.
TEST(ColourScheme, ClockTextStaysReadable)
{
    const platform::TColor rojoNoche = 0x0000D0;
    const platform::TColor sobreRojo = TextoLegible(rojoNoche, platform::clRed);
    EXPECT_TRUE(sobreRojo == platform::clBlack || sobreRojo == platform::clWhite);
    EXPECT_GE(Contraste(sobreRojo, platform::clRed), 3.0);
    EXPECT_EQ(TextoLegible(rojoNoche, platform::clBlack), rojoNoche) << "readable colours are kept";
    EXPECT_EQ(TextoLegible(platform::clWhite, platform::clNavy), platform::clWhite);
    EXPECT_EQ(TextoLegible(platform::clWhite, platform::clYellow), platform::clBlack);
    EXPECT_NEAR(Contraste(platform::clBlack, platform::clWhite), 21.0, 1e-9);
}
