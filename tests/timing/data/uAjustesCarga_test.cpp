// Loading the settings: defaults, fallbacks of values that do not convert, and the apply step.

#include "AjustesFixture.h"

using namespace timing;
using testsupport::AjustesTest;

// Defaults differ by alarm: with no alarm section, one alarm is on and has a sound, while the
// others are off with an empty one.
TEST_F(AjustesTest, MissingAlarmsSwitchOnOnlyTheUnregisteredCarAlarm)
{
    cargar("[CONFIGURACION]\r\nDebugMode=0\r\n");
    EXPECT_EQ(valores->Alarmas.volumen.valor, 10000);
    for (int i = 0; i < NumeroAlarmas; ++i) {
        const bool noRegistrado = i == taCocheNoRegistrado;
        EXPECT_EQ(valores->Alarmas.alarmas[i].Enabled.valor, noRegistrado) << i;
        EXPECT_EQ(valores->Alarmas.alarmas[i].Sound.valor,
                  noRegistrado ? QStringLiteral("resources/alarma.wav") : QString()) << i;
    }
    // Each key falls back on its own, so switching the alarm off in the file leaves its default
    // sound in place.
    cargar("[ALARMAS]\r\nCocheNoRegistradoEnabled=0\r\n");
    EXPECT_FALSE(valores->Alarmas[taCocheNoRegistrado].Enabled.valor);
    EXPECT_EQ(valores->Alarmas[taCocheNoRegistrado].Sound.valor, QStringLiteral("resources/alarma.wav"));
}

// Paths and serial ports take their Linux forms: the defaults, and the Windows forms that older files hold.
TEST_F(AjustesTest, WindowsPathsAndPortsOfOlderFilesAreReadInTheirLinuxForms)
{
    cargar("[CONFIGURACION]\r\nDebugMode=0\r\n");
    EXPECT_EQ(valores->Contadores.KolvarLCSerie.Puerto.valor, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(valores->Contadores.Ricino.Puerto.valor, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(valores->Contadores.MRC.Puerto.valor, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(valores->General.LogoPrint.valor, QStringLiteral("resources/logoprint.jpg"));

    cargar("[KOLVAR_SERIAL]\r\nPuerto=COM3\r\n[RICINO]\r\nPuerto=com1\r\n[MRC]\r\nPuerto=/dev/ttyACM1\r\n"
           "[AMB]\r\nPuerto=COM12\r\n[ALARMAS]\r\nPasoPorMetaSound=resources\\count.wav\r\n"
           "CocheNoRegistradoSound=C:\\sonidos\\bocina.wav\r\n[CONFIGURACION]\r\nLogoPrint=resources\\club.jpg\r\n");
    // COM ports count from 1 and ttyS devices from 0, so COM3 becomes ttyS2 and COM12 becomes
    // ttyS11. The lower-case com1 is recognised too, and a Linux device name passes through
    // unchanged.
    EXPECT_EQ(valores->Contadores.KolvarLCSerie.Puerto.valor, QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(valores->Contadores.Ricino.Puerto.valor, QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(valores->Contadores.MRC.Puerto.valor, QStringLiteral("/dev/ttyACM1"));
    EXPECT_EQ(valores->Contadores.AMB.Puerto.valor, QStringLiteral("/dev/ttyS11"));
    EXPECT_EQ(valores->Alarmas[taPasoPorMeta].Sound.valor, QStringLiteral("resources/count.wav"));
    // Only the separators change; the drive letter stays as part of the path.
    EXPECT_EQ(valores->Alarmas[taCocheNoRegistrado].Sound.valor, QStringLiteral("C:/sonidos/bocina.wav"));
    EXPECT_EQ(valores->General.LogoPrint.valor, QStringLiteral("resources/club.jpg"));
}

// Values that do not convert take the key's default or the edit handler's fallback, with a level-4 line; the
// load goes on through every later topic.
TEST_F(AjustesTest, ValuesThatDoNotConvertFallBackAndAreLogged)
{
    // Each case pairs one faulty line with a check of the value that replaces it. Some checks look
    // at the settings object and others at the program-wide variables set by the load, so both
    // reading and applying are covered. Times in those variables are fractions of a day: 30 s is
    // 30.0 / 86400 and 270 minutes is 270.0 / 1440.
    const struct {
        const char *linea;
        std::function<bool(const TAjustes &)> comprueba;
    } casos[] = {
        {"[CARRERA]\r\nDuracion=abc", [](const TAjustes &a) { return a.Carrera.Duracion.valor == 300; }},
        {"[CONFIGURACION]\r\nMargenTurnoEquipos=99:99", [](const TAjustes &) { return MargenTurno == 60.0 / 86400; }},
        {"[CONFIGURACION]\r\nAvisoTurnoEquipos=mañana", [](const TAjustes &) { return AvisoTurno == 30.0 / 86400; }},
        {"[CONFIGURACION]\r\nWebLiveFileFormat=4",
         [](const TAjustes &a) { return a.General.WebLiveFileFormat.valor == 0; }},
        {"[CONFIGURACION]\r\nFrecuenciaAlarmaFin=pronto", [](const TAjustes &) { return FrecuenciaAlarmaFin == 30; }},
        {"[CONFIGURACION]\r\nSegundosAlarmaFin=x", [](const TAjustes &) { return SegundosAlarmaFin == 60; }},
        {"[CONFIGURACION]\r\nTiempoGrupoGap=x", [](const TAjustes &) { return TiempoGrupoGap == 0; }},
        {"[CONFIGURACION]\r\nTiempoBorradoEntrenamiento=x", [](const TAjustes &) { return TiempoBorradoEntrenamientoMs == 0; }},
        {"[CONFIGURACION]\r\nTTSNumeroPuestosCambioLider=x", [](const TAjustes &) { return NumeroPuestosCambioLider == 1; }},
        {"[CONFIGURACION]\r\nTTSVueltaInicio=x", [](const TAjustes &) { return VueltaInicioLectura == 8; }},
        {"[CONFIGURACION]\r\nTTSTiempoMaximoLectura=x",
         [](const TAjustes &a) {
             // The fallback must reach both places: the variable as a day fraction and the edit's
             // text, which no longer shows the faulty "x".
             return TiempoMaximoLectura == 999.0 / 86400 && a.Voz.Textos.TTSTiempoMaximoLectura.valor == "999";
         }},
        {"[TEXTOS]\r\nEstimacionParaVueltas=x", [](const TAjustes &) { return EstimacionParaVueltas == 0; }},
        {"[VETRA]\r\nAlertaPuente=x", [](const TAjustes &) { return AlertaPuenteVetra == 270.0 / 1440; }},
        {"[REMOTO]\r\nPuerto=x", [](const TAjustes &a) { return a.Remoto.Puerto.valor == "5000"; }},
        {"[COLORES]\r\nTexto=clNoSuchColour",
         [](const TAjustes &a) { return a.Colores.Texto.valor == platform::clYellow; }},
        {"[VUELTAS]\r\nBuena=uno", [](const TAjustes &) { return UmbralBuena == 1.0 / 86400; }},
        {"[SAPI51]\r\nActivar=si", [](const TAjustes &a) { return !a.Voz.Activar.valor; }},
        {"[MONITOR]\r\nTopQualify=no", [](const TAjustes &a) { return a.Monitor.TopQualify.valor; }},
    };
    for (const auto &c : casos) {
        // Clearing the log for each case lets the count below refer to that case alone.
        log.clear();
        // The appended FPS key is a marker: reading 12 from it shows that the load went on past
        // the faulty line. A new case should not use that section.
        ASSERT_TRUE(cargar(QByteArray(c.linea) + "\r\n[SONDREVO]\r\nFPS=12\r\n")) << c.linea;
        EXPECT_TRUE(c.comprueba(*valores)) << c.linea;
        // Exactly one line: a fallback that goes unreported fails the case, and so does one
        // reported twice.
        EXPECT_EQ(lineasLog(4).size(), 1) << c.linea << "\n" << log.join(QLatin1Char('\n'));
        EXPECT_EQ(valores->Sondrevo.FPS.valor, 12) << c.linea;
    }
}

// These values are adjusted rather than rejected, so none of them may produce a level-4 line.
TEST_F(AjustesTest, EditNumbersFollowTheirHandlers)
{
    cargar("[CONFIGURACION]\r\nTTSVueltaInicio=0\r\nTTSTiempoMaximoLectura=\r\nTTSDecimalesLectura=5\r\n"
           "TiempoBorradoEntrenamiento=2\r\nTiempoGrupoGap=1,5\r\n[VETRA]\r\nAlertaPuente=90\r\n");
    // Zero is raised to 1, in the edit's text as well as in the variable.
    EXPECT_EQ(valores->Voz.Textos.TTSVueltaInicio.valor, QStringLiteral("1"));
    EXPECT_EQ(VueltaInicioLectura, 1);
    // An empty text means 0 here, unlike text that is no number, which falls back to 999.
    EXPECT_EQ(valores->Voz.Textos.TTSTiempoMaximoLectura.valor, QStringLiteral("0"));
    EXPECT_EQ(TiempoMaximoLectura, 0);
    EXPECT_EQ(valores->Voz.Textos.TTSDecimalesLectura.valor, QString());  // no entry of the list selected
    // With no entry selected the variable still gets a usable number, 3.
    EXPECT_EQ(DecimalesLectura, 3);
    // The key is in minutes and the variable in milliseconds: 2 * 60000 = 120000.
    EXPECT_EQ(TiempoBorradoEntrenamientoMs, 120000);
    // A decimal comma is accepted: "1,5" is one and a half seconds, held as a fraction of a day.
    EXPECT_DOUBLE_EQ(TiempoGrupoGap, 1.5 / 86400);
    // 90 minutes of the 1440 in a day give 0.0625.
    EXPECT_DOUBLE_EQ(AlertaPuenteVetra, 0.0625);
    EXPECT_TRUE(lineasLog(4).isEmpty()) << log.join(QLatin1Char('\n'));
}

// The end alarm's repeat: a missing key takes the key's default, an empty or other text that is no number
// the edit's fallback.
TEST_F(AjustesTest, EndAlarmRepeatIsTwentySecondsWhenMissingAndThirtyWhenNotANumber)
{
    // The first case sets another key of the same section, so the frequency key itself is missing
    // and gives 20. An empty value counts as present and gives 30, the same as a word.
    const struct {
        const char *linea;
        int frecuencia;
    } casos[] = {
        {"[CONFIGURACION]\r\nSegundosAlarmaFin=90\r\n", 20},
        {"[CONFIGURACION]\r\nFrecuenciaAlarmaFin=\r\n", 30},
        {"[CONFIGURACION]\r\nFrecuenciaAlarmaFin=diez\r\n", 30},
        {"[CONFIGURACION]\r\nFrecuenciaAlarmaFin=10\r\n", 10},
    };
    for (const auto &c : casos) {
        // The variable outlives a load. Starting from -1, which no case expects, makes a load that
        // never sets it fail instead of passing on the previous case's value.
        FrecuenciaAlarmaFin = -1;
        ASSERT_TRUE(cargar(c.linea)) << c.linea;
        EXPECT_EQ(FrecuenciaAlarmaFin, c.frecuencia) << c.linea;
    }
}

TEST_F(AjustesTest, AnAmbLevelThatIsNotANumberKeepsThePreviousLevel)
{
    cargar("[AMB]\r\nMinHit=40\r\n");
    EXPECT_EQ(MinimoHitAMB, 40);
    // The text and the level in use part ways here: the settings keep "fuerte" as it was read,
    // while the variable stays at the 40 of the earlier load. The order of the two loads matters.
    cargar("[AMB]\r\nMinHit=fuerte\r\n");
    EXPECT_EQ(MinimoHitAMB, 40);
    EXPECT_EQ(valores->Contadores.AMB.MinHit.valor, QStringLiteral("fuerte"));
    EXPECT_EQ(lineasLog(4).size(), 1);
}

// The box has no fixed default: without its own key it follows the pause, off when none is set and
// on for 15. An explicit key wins over that, as the last load shows with 0.
TEST_F(AjustesTest, NextRaceBoxDefaultsToWhetherAPauseIsSet)
{
    cargar("");
    EXPECT_FALSE(valores->Carrera.ChkTiempoSiguienteCarrera.valor);
    cargar("[CONFIGURACION]\r\nTiempoSiguienteCarrera=15\r\n");
    EXPECT_TRUE(valores->Carrera.ChkTiempoSiguienteCarrera.valor);
    EXPECT_EQ(valores->Carrera.TiempoSiguienteCarrera.valor, 15);
    cargar("[CONFIGURACION]\r\nTiempoSiguienteCarrera=15\r\nChkTiempoSiguienteCarrera=0\r\n");
    EXPECT_FALSE(valores->Carrera.ChkTiempoSiguienteCarrera.valor);
}

// servicios records what the load hands over to the race window, so these checks cover the passing
// on and not just the reading.
TEST_F(AjustesTest, RaceKeysReachTheRaceWindow)
{
    cargar("[CARRERA]\r\nDuracion=5400\r\nModoSalida=2\r\nTerminarCarrera=90\r\nMinimoVuelta=2.5\r\n"
           "LemansCronoPrimerCoche=1\r\n[CONFIGURACION]\r\nCountFirstLapLeMans=1\r\nCountAllLaps=1\r\nCircuitoId=7\r\n");
    // The key is in seconds and is handed over as a fraction of a day: 5400 s is an hour and a
    // half, 0.0625.
    EXPECT_DOUBLE_EQ(servicios.duracion, 5400.0 / 86400);
    EXPECT_FALSE(valores->Carrera.LeMans());
    EXPECT_FALSE(servicios.contarPrimera);  // the clock starts with the first car: its passing is no lap
    EXPECT_TRUE(servicios.completarTodas);
    // These two are handed over as the texts of the file, without conversion.
    EXPECT_EQ(servicios.tiempos, (QStringList{"90", "2.5"}));
    EXPECT_EQ(servicios.circuito, 7);
    // The first-lap key is 1 in both files. It takes effect only now, because the clock no longer
    // starts with the first car.
    cargar("[CARRERA]\r\nModoSalida=1\r\nLemansCronoPrimerCoche=0\r\n[CONFIGURACION]\r\nCountFirstLapLeMans=1\r\n");
    EXPECT_TRUE(valores->Carrera.LeMans());
    EXPECT_TRUE(servicios.contarPrimera);
}

TEST_F(AjustesTest, RelayTimesAreDayFractions)
{
    cargar("[CONFIGURACION]\r\nMaxTurnoEquipos=0\r\n");
    EXPECT_EQ(DuracionTurno, 0);
    // The units differ by key: the maximum turn is in minutes, 30 / 1440, while the margin and the
    // warning are hour texts, so 00:02:00 is 120 s.
    cargar("[CONFIGURACION]\r\nMaxTurnoEquipos=30\r\nMargenTurnoEquipos=00:02:00\r\nAvisoTurnoEquipos=25:00:00\r\n");
    EXPECT_DOUBLE_EQ(DuracionTurno, 30.0 / 1440);
    EXPECT_DOUBLE_EQ(MargenTurno, 120.0 / 86400);
    EXPECT_DOUBLE_EQ(AvisoTurno, 25.0 / 24);  // a day or more does not wrap
}

TEST_F(AjustesTest, AnnouncementsWithoutTheirPlaceholderTakeTheDefault)
{
    // "Salida ya" has no %s for the announcement to fill, so the default text replaces it, and so
    // does the empty Diferencia, whose default has two. "Termina %s" is complete and is kept.
    cargar("[TEXTOS]\r\nLanzada=Salida ya\r\nFinCoche=Termina %s\r\nPrimero=Primero\r\nDiferencia=\r\n");
    EXPECT_EQ(valores->Voz.Textos.Lanzada.valor, QStringLiteral("Salida %s"));
    EXPECT_EQ(valores->Voz.Textos.FinCoche.valor, QStringLiteral("Termina %s"));
    EXPECT_EQ(valores->Voz.Textos.Primero.valor, QStringLiteral("Primero"));  // needs no placeholder
    EXPECT_EQ(valores->Voz.Textos.Diferencia.valor, QStringLiteral("%s a %s"));
}

TEST_F(AjustesTest, GeneralKeysAndTheirConsumers)
{
    // The path is encoded twice on purpose. Its UTF-8 bytes are taken as Latin-1 characters and
    // encoded again, so ñ arrives as two characters, which the load has to join back into one.
    cargar("[CONFIGURACION]\r\nWebLiveFile=" + QString::fromLatin1(QStringLiteral("/tmp/niño.html").toUtf8()).toUtf8() +
           "\r\nMaxLogSize=0x20\r\n[SAPI51]\r\nLocutor=Voz\r\nVolumen=40\r\nVelocidad=2\r\n");
    EXPECT_EQ(valores->General.WebLiveFile.valor, QStringLiteral("/tmp/niño.html"));
    EXPECT_EQ(valores->General.Idioma.valor, QStringLiteral("es"));
    // The size may be written in hexadecimal: 0x20 is 32.
    EXPECT_EQ(MaxLogSize, 32);
    EXPECT_EQ(servicios.voz, QStringLiteral("Voz/40/2"));
    EXPECT_TRUE(log.contains(QStringLiteral("6|Opciones: Configuración de Voz - Voz; vol: 40; speed: 2")));
    modelo.Guardar(ini);
    // Each UTF-8 byte is one character of the stored text.
    EXPECT_EQ(leer(QStringLiteral("CONFIGURACION"), QStringLiteral("WebLiveFile")).size(),
              QStringLiteral("/tmp/niño.html").size() + 1);
    // A path stored as plain text (not byte characters) is kept as it is.
    cargar("[CONFIGURACION]\r\nWebLiveFile=/tmp/€.html\r\n");
    // The euro sign lies outside Latin-1, so this text cannot be a row of byte characters, and
    // decoding it as such would damage it.
    EXPECT_EQ(valores->General.WebLiveFile.valor, QStringLiteral("/tmp/€.html"));
}

TEST_F(AjustesTest, LiveResultsServerComesFromTheNamedAccountSection)
{
    cargar("[LIVE_RESULT]\r\nServer=https://a.example/\r\n");
    EXPECT_EQ(valores->General.ServidorResultadosLive, QStringLiteral("https://a.example/"));
    EXPECT_TRUE(log.contains(QStringLiteral("5|Live results at https://a.example/ ")));
    // The LiveResult key names the section to read the server from. Without that key, as in the
    // load above, the section is LIVE_RESULT. The key sits in CONFIGURATION, not in the
    // CONFIGURACION section used by most tests here.
    cargar("[CONFIGURATION]\r\nLiveResult=LIVE_RESULT_club\r\n[LIVE_RESULT_club]\r\nServer=https://b.example/\r\n");
    EXPECT_EQ(valores->General.ServidorResultadosLive, QStringLiteral("https://b.example/"));
}

// Without a results server the log says so plainly, instead of naming an empty server.
TEST_F(AjustesTest, NoLiveResultsServerIsSaidPlainly)
{
    // A missing section, an empty value and one made only of spaces all count as no server.
    for (const char *fichero : {"[CONFIGURACION]\r\nDebugMode=0\r\n", "[LIVE_RESULT]\r\nServer=\r\n",
                                "[LIVE_RESULT]\r\nServer=   \r\n"}) {
        log.clear();
        cargar(fichero);
        EXPECT_TRUE(valores->General.ServidorResultadosLive.isEmpty()) << fichero;
        EXPECT_TRUE(log.filter(QStringLiteral("Live results at")).isEmpty()) << log.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("5|Resultados en directo: no hay servidor configurado"))) << fichero;
    }
}

TEST_F(AjustesTest, DisplayKeys)
{
    cargar("[COLORES]\r\nTexto=$0000FFFF\r\n[MONITOR]\r\nScreen2=3\r\n[SONDREVO]\r\nPathColor=clRed\r\n");
    EXPECT_EQ(valores->Colores.ListaPilotos.valor, platform::TColor(0x00FFF7F7));
    // The number holds blue, green and red from high to low byte, so $0000FFFF has full green and
    // red, which is yellow.
    EXPECT_EQ(valores->Colores.Texto.valor, platform::clYellow);
    EXPECT_EQ(valores->Monitor.Screen2.valor, QString());  // no such screen: nothing selected
    EXPECT_EQ(ColorTrazada, platform::clRed);
    EXPECT_TRUE(valores->Impresion.ColNum.valor && !valores->Impresion.ColEst.valor && !valores->Impresion.ColLast.valor);

    // Saving writes the monitor in use and not the 3 that was read. Number 1 is stored as "2", so
    // the file counts one higher than the program.
    servicios.monitorVisible = 1;
    modelo.Guardar(ini);
    EXPECT_EQ(leer(QStringLiteral("MONITOR"), QStringLiteral("Screen2")), QStringLiteral("2"));
}

TEST(TiempoDeAjustes, HourTexts)
{
    // Two parts are read as hours and minutes, so "01:30" is 5400 s. Hours may go past 24, but 60
    // minutes is refused, as are a fourth part, letters, a negative hour and an empty text.
    const struct { const char *texto; std::optional<double> segundos; } casos[] = {
        {"00:01:00", 60}, {"0:00:30", 30}, {"01:30", 5400}, {"26:00:00", 93600},
        {"00:60:00", std::nullopt}, {"1:2:3:4", std::nullopt}, {"", std::nullopt}, {"a:00:00", std::nullopt},
        {"-1:00:00", std::nullopt},
    };
    for (const auto &c : casos) {
        const std::optional<double> dias = HoraDeTexto(QString::fromUtf8(c.texto));
        // This stops the test on a mismatch, so the expected seconds below are read only when they
        // exist.
        ASSERT_EQ(dias.has_value(), c.segundos.has_value()) << c.texto;
        if (dias) {
            // Dividing by 86400 and multiplying back is not exact in floating point, hence the
            // tolerance.
            EXPECT_NEAR(*dias * 86400, *c.segundos, 1e-6) << c.texto;
        }
    }
    EXPECT_EQ(TextoDeHora(93600.0 / 86400), QStringLiteral("26:00:00"));
    // The text has whole seconds only, so the 0.4 s is lost.
    EXPECT_EQ(TextoDeHora(30.4 / 86400), QStringLiteral("00:00:30"));
}
