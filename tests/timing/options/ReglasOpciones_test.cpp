/*
 * Checks the plain functions behind the options window that turn field text into values and back
 * and derive colours from other colours, without building a window. Most tests walk a table of
 * cases and print the failing input with the result. What bad text yields depends on the function:
 * -1, no value, the previous value or a fixed fallback. The two colour tests pin exact channel
 * values, so a change in rounding or in a threshold shows up there.
 */
#include "ReglasOpciones.h"

#include "KolvarTest.h"
#include "LocaleGuard.h"
#include "uAjustesContadores.h"
#include "uAjustesPresentacion.h"
#include "uGlobal.h"

using namespace timing;
using platform::TColor;

// The address is worked out from the port name kept in the slot settings and written as lower-case
// hexadecimal digits followed by "h".
TEST(ReglasOpciones, ParallelPortsShowTheirBaseAddress)
{
    const std::pair<const char *, const char *> casos[] = {{"LPT1", "378h"}, {"LPT2", "278h"}, {"LPT3", "3bch"}};
    for (const auto &[puerto, texto] : casos) {
        TAjustesContadores c;
        c.Slot.Puerto = QString::fromLatin1(puerto);
        EXPECT_EQ(TextoDireccionPuerto(c.DireccionPuertoSlot()), QString::fromLatin1(texto)) << puerto;
    }
}

// Pins are numbered from 1 in the field and lanes from 0 in the code, so "8" is lane 7. Text
// outside 1 to 8 gives -1, and -1 turns back into an empty field.
TEST(ReglasOpciones, PinFieldsGiveTheLaneIndex)
{
    const std::pair<const char *, int> casos[] = {{"1", 0}, {"8", 7}, {"0", -1}, {"", -1}, {"9", -1}, {"x", -1}};
    for (const auto &[texto, carril] : casos)
        EXPECT_EQ(CarrilDeTextoPin(QString::fromLatin1(texto)), carril) << texto;
    EXPECT_EQ(TextoPinDeCarril(0), QStringLiteral("1"));
    EXPECT_EQ(TextoPinDeCarril(-1), QString());
}

// A reading of 0 to 1023 stands for 0 to 10 volts: 512 x 10 / 1023 = 5.005, shown as 5.0. The
// locale changes only the decimal sign.
TEST(ReglasOpciones, UsecBatteryVoltsFollowTheLocale)
{
    EXPECT_EQ(TextoVoltiosUlvo(1023, QLocale::c()), QStringLiteral("10.0 V."));
    EXPECT_EQ(TextoVoltiosUlvo(1023, QLocale(QLocale::Spanish, QLocale::Spain)), QStringLiteral("10,0 V."));
    EXPECT_EQ(TextoVoltiosUlvo(0, QLocale::c()), QStringLiteral("0.0 V."));
    EXPECT_EQ(TextoVoltiosUlvo(512, QLocale::c()), QStringLiteral("5.0 V."));
    // Too large a reading is held at 1023, while text that is no number gives no reading at all.
    EXPECT_EQ(LecturaUlvo(QStringLiteral("2000")), 1023);
    EXPECT_EQ(LecturaUlvo(QStringLiteral("x")), std::nullopt);
}

// Blanks around the number are accepted, but it must be written as a plain integer: "1e2" is
// refused although 100 would be in range.
TEST(ReglasOpciones, VetraIdentitiesOutsideOneTo255AreRefused)
{
    const std::pair<const char *, std::optional<int>> casos[] = {
        {"1", 1}, {"255", 255}, {" 7 ", 7}, {"0", std::nullopt}, {"256", std::nullopt}, {"x", std::nullopt},
        {"", std::nullopt}, {"-1", std::nullopt}, {"1e2", std::nullopt}};
    for (const auto &[texto, id] : casos)
        EXPECT_EQ(IdVetraValido(QString::fromLatin1(texto)), id) << texto;
    EXPECT_EQ(MensajeIdVetraNoValido(QStringLiteral("256")), QStringLiteral("Valor no válido (256)"));
}

TEST(ReglasOpciones, EveryNumericFieldHasItsFallback)
{
    struct Caso {
        const char *seccion, *clave, *texto;
        int previo, esperado;
    };
    // Two kinds of fallback are mixed here. The AMB fields and MaxTurnoEquipos keep the previous
    // value, so "-5" leaves 45; the others take a fixed one, so an empty AlertaPuente gives 270
    // and not the previous 100. In those rows the previous value differs from the fallback, so the
    // two cannot be confused. A number with a tail, such as "1a", counts as unreadable.
    const Caso casos[] = {
        {"AMB", "MinHit", "5", 2, 5},
        {"AMB", "MinHit", "x", 2, 2},
        {"AMB", "AvisoHit", "", 4, 4},
        {"AMB", "AvisoNoise", "1a", 9, 9},
        {"AMB", "AvisoStrength", "", 3, 3},
        {"VETRA", "AlertaPuente", "", 100, 270},
        {"VETRA", "AlertaPuente", "90", 100, 90},
        {"SLOT", "PausaMuestras", "x", 3, 1},
        {"CONFIGURACION", "TiempoGrupoGap", "x", 5, 0},
        {"CONFIGURACION", "TiempoBorradoEntrenamiento", "", 5, 0},
        {"CONFIGURACION", "ConsolaMaxPilotos", "", 20, 0},
        {"MONITOR", "MaxDecimales", "", 2, 3},
        {"CONFIGURACION", "ControlRuidoVueltaMs", "", 500, 1000},
        {"CONFIGURACION", "ControlRuidoVueltaMs", "250", 500, 250},
        {"CONFIGURACION", "NumVueltasUltimaMedia", "", 7, 3},
        {"CONFIGURACION", "NumPosicionIgnorarPrimreaDeteccion", "x", 4, 0},
        {"CONFIGURACION", "TiempoSiguienteCarrera", "", 30, 0},
        {"CONFIGURACION", "MaxTurnoEquipos", "2a", 45, 45},
        {"CONFIGURACION", "MaxTurnoEquipos", "60", 45, 60},
        {"CONFIGURACION", "MaxTurnoEquipos", "-5", 45, 45},
        {"ScoreBoard", "MaxPosiciones", "", 5, 10},
        {"ScoreBoard", "MaxPosiciones", "x", 5, 10},
        {"ScoreBoard", "MaxPosiciones", "12", 5, 12},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ValorCampo(QString::fromLatin1(c.seccion), QString::fromLatin1(c.clave),
                             QString::fromLatin1(c.texto), c.previo),
                  c.esperado)
            << c.clave << " \"" << c.texto << "\"";
    // Section and key are matched without regard to case. An unknown key gives a null pointer, so
    // a caller has to test the result before using it.
    EXPECT_EQ(RespaldoCampo(QStringLiteral("monitor"), QStringLiteral("maxdecimales"))->respaldo, 3);
    EXPECT_EQ(RespaldoCampo(QStringLiteral("CONFIGURACION"), QStringLiteral("Otro")), nullptr);
}

TEST(ReglasOpciones, DerivedColoursSwitchAtLightness121)
{
    const TColor texto = platform::clYellow;
    // Two neighbouring greys straddle the switch: 128 x 240 / 255 = 120.5 gives 120, and 129 x 240
    // / 255 = 121.4 gives 121.
    const TColor fondo120 = TColor(0x808080), fondo121 = TColor(0x818181);
    // The colour checks below mean something only if these greys have the expected lightness, so a
    // mismatch stops the test here.
    ASSERT_EQ(Luminosidad240(fondo120), 120);
    ASSERT_EQ(Luminosidad240(fondo121), 121);
    ASSERT_EQ(Luminosidad240(platform::clBlack), 0);
    ASSERT_EQ(Luminosidad240(platform::clWhite), 240);

    const TColoresDerivados oscuro = ColoresDerivados(fondo120, texto);
    EXPECT_TRUE(oscuro.fondoOscuro);
    // Blue is the high byte of a TColor, so 0x00FFFF is the yellow passed as the text colour.
    EXPECT_EQ(oscuro.autorFecha, TColor(AjustarColor(0x00FFFF, 0.85, 150)));
    EXPECT_EQ(oscuro.rotulos, TColor(0xE6E6E6));  // 128 x 1.8 = 230.4
    EXPECT_EQ(oscuro.valores, TColor(0xF3F3F3));  // 128 x 1.9 = 243.2
    EXPECT_EQ(oscuro.explicacion, platform::clBlack);
    // This colour does not follow fondoOscuro: at lightness 120 the background counts as dark and
    // the text is still black. It is white for the much darker 0x202020, whose lightness is 30.
    EXPECT_EQ(ColoresDerivados(TColor(0x202020), texto).explicacion, platform::clWhite);

    const TColoresDerivados claro = ColoresDerivados(fondo121, texto);
    EXPECT_FALSE(claro.fondoOscuro);
    EXPECT_EQ(claro.autorFecha, TColor(0x14FFFF));  // blue channel 0 lifted to the bound 20
    // Channels are rounded to the nearest whole number: 25.8 becomes 26, which is 0x1A.
    EXPECT_EQ(claro.rotulos, TColor(0x1A1A1A));     // 129 x 0.2 = 25.8
    EXPECT_EQ(claro.valores, TColor(0x202020));     // 129 x 0.25 = 32.25
    EXPECT_EQ(claro.explicacion, platform::clBlack);
    EXPECT_EQ(claro.titulo, TColor(0x9B9B9B));      // 129 x 1.2 = 154.8
}

TEST(ReglasOpciones, MonitorPresetsSetTheirColoursOnly)
{
    TColoresMonitor c;
    // Values that neither preset uses, so any write to these fields would show.
    c.DetenidoFondo = TColor(0x123456);
    c.DetenidoTexto = TColor(0x654321);
    c.FicheroFondo = QStringLiteral("fondo.jpg");
    ColoresMonitorBlancoNegro(c);
    EXPECT_EQ(c.CabeceraFondo.valor, platform::clBlack);
    EXPECT_EQ(c.CabeceraTexto.valor, TColor(0xFFFFFF));
    EXPECT_EQ(c.Texto2.valor, platform::clBlack);
    EXPECT_EQ(c.Texto.valor, platform::clBlack);
    EXPECT_EQ(c.Sombra.valor, platform::clWhite);
    EXPECT_EQ(c.FinalizadoTexto.valor, TColor(0xA0A0A0));
    EXPECT_EQ(c.FinalizadoFondo.valor, TColor(0x824A49));
    EXPECT_EQ(c.Fondo.valor, platform::clWhite);
    EXPECT_EQ(c.DetenidoFondo.valor, TColor(0x123456));
    EXPECT_EQ(c.DetenidoTexto.valor, TColor(0x654321));
    EXPECT_EQ(c.FicheroFondo.valor, QStringLiteral("fondo.jpg"));

    // The first preset set the background to white; this value shows that the second one leaves it
    // alone.
    c.Fondo = TColor(0x111111);
    ColoresMonitorRestablecer(c);
    EXPECT_EQ(c.CabeceraFondo.valor, platform::clNavy);
    EXPECT_EQ(platform::ColorToString(c.CabeceraFondo.valor), QStringLiteral("clNavy"));
    EXPECT_EQ(c.CabeceraTexto.valor, platform::clWhite);
    EXPECT_EQ(c.Texto2.valor, TColor(0xFFFFFF));
    EXPECT_EQ(c.Texto.valor, TColor(0x00FFFF));
    EXPECT_EQ(c.Sombra.valor, platform::clBlack);
    EXPECT_EQ(c.FinalizadoTexto.valor, TColor(0xA0A0A0));
    // The same colour as 0x824A49 above, written in decimal.
    EXPECT_EQ(c.FinalizadoFondo.valor, TColor(8538697));
    EXPECT_EQ(c.FicheroFondo.valor, QStringLiteral("default"));
    EXPECT_EQ(c.Fondo.valor, TColor(0x111111));
    EXPECT_EQ(c.DetenidoFondo.valor, TColor(0x123456));

    // The text of the background file picks the kind: "default" is a reserved word, other text
    // names a file, and an empty one means a plain colour.
    EXPECT_EQ(FondoMonitor(QStringLiteral("default")), TFondoMonitor::PorDefecto);
    EXPECT_EQ(FondoMonitor(QStringLiteral("x.jpg")), TFondoMonitor::Fichero);
    EXPECT_EQ(FondoMonitor(QString()), TFondoMonitor::Color);
}
