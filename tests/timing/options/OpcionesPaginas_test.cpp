// The options window's colour, monitor, presentation, lap-control, race-control and relay pages over the settings
// model: what each control stores, what it asks of the race and monitor windows, and the round trip through
// kolvar.ini.

#include "IniFile.h"
#include "VentanaOpcionesTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <functional>

using namespace timing;

namespace {

// What the pages asked of the race window and the monitor window.
class VentanasGrabadas : public IVentanaCarreraAjustes, public IMonitorAjustes {
public:
    // The hooks count their calls so that a test can take the number before an action and compare
    // it after, because the constructor's load may already have made some calls.
    void CalcularVentanaRelevo() override { ++relevos; }
    void ActualizarTopQ() override { ++topQ; }
    void AplicarColumnas(const TAjustesMonitor &m) override
    {
        // The count shows that columns were applied, and the copied photo flag shows which state
        // was applied, so a call with stale settings is caught too.
        ++columnas;
        foto = m.Foto.valor;
    }
    void AsignarDecimales(int d) override { decimales = d; }
    void AplicarColores(const TColoresMonitor &c) override { cabecera = c.CabeceraFondo.valor; }
    void AplicarSondrevo() override
    {
        ++sondrevo;
        // Read from the global settings during the call, not handed over as an argument. It
        // therefore proves that the accepted value was already in force when the replay was told
        // about it.
        fpsSondrevo = Ajustes.Sondrevo.FPS;
    }
    // The -1 values mark a hook that was not called, which 0 could not do for a value such as the
    // number of decimals.
    int relevos = 0, topQ = 0, columnas = 0, decimales = -1, sondrevo = 0, fpsSondrevo = -1;
    bool foto = false;
    platform::TColor cabecera = -1;
};

// Joins the window under test to the recorder. The services go in before the settings are loaded,
// so whatever the load asks of the race or the monitor already lands in the recorder.
class OpcionesPaginasTest : public opcionestest::VentanaOpcionesTest {
protected:
    OpcionesPaginasTest()
    {
        ServiciosAjustes s;
        // One recorder serves both interfaces, so a test finds what was asked of either window in
        // the same object.
        s.ventana = &ventanas;
        s.monitor = &ventanas;
        ventana->Modelo().setServicios(s);
        Cargar();
        ventana->show();
    }

    QString Leido(const char *seccion, const char *clave) const
    {
        // Opens the file anew on each call, so the answer is what is stored on disk and not what
        // the window still holds in its edited settings.
        return platform::IniFile(ini).readString(QString::fromLatin1(seccion), QString::fromLatin1(clave));
    }

    VentanasGrabadas ventanas;
};

}  // namespace

// Follows three fields that each treat unusable input differently: an emptied noise time falls
// back to a fixed value, a bad turn length keeps the last good one, and a pause is zeroed by its
// switch. The file is checked last to show that these results are stored, not the raw texts.
TEST_F(OpcionesPaginasTest, LapControlFallbacks)
{
    auto *ruido = control<QLineEdit>("EMsRuidoVueltas");
    // In Qt setText sends textChanged but not textEdited, and here that is enough for the value to
    // reach the edited settings. Other fields below need textEdited as well.
    ruido->setText(QStringLiteral("250"));
    EXPECT_EQ(ventana->Edicion().Carrera.ControlRuidoVueltaMs.valor, 250);
    // The empty field gives 1000; it neither keeps the 250 typed just before nor becomes 0.
    ruido->clear();
    EXPECT_EQ(ventana->Edicion().Carrera.ControlRuidoVueltaMs.valor, 1000);

    // A pasted letter leaves the turn length as it was.
    auto *turno = control<QLineEdit>("ETurnoMinutos");
    turno->setText(QStringLiteral("45"));
    turno->setText(QStringLiteral("45x"));
    EXPECT_EQ(ventana->Edicion().Carrera.MaxTurnoEquipos.valor, 45);

    // Unticking the automatic next race clears its pause whatever the field held.
    auto *siguiente = control<QCheckBox>("ChkTiempoSiguienteCarrera");
    auto *pausa = control<QLineEdit>("ETiempoSiguienteCarrera");
    // isHidden reads the widget's own flag, so the check holds even if the page containing it is
    // not the one on display. The parent is tested because the row is hidden as a whole.
    EXPECT_TRUE(pausa->parentWidget()->isHidden());
    siguiente->click();
    EXPECT_FALSE(pausa->parentWidget()->isHidden());
    pausa->setText(QStringLiteral("30"));
    EXPECT_EQ(ventana->Edicion().Carrera.TiempoSiguienteCarrera.valor, 30);
    siguiente->click();
    EXPECT_EQ(pausa->text(), QStringLiteral("0"));
    EXPECT_EQ(ventana->Edicion().Carrera.TiempoSiguienteCarrera.valor, 0);
    EXPECT_TRUE(pausa->parentWidget()->isHidden());

    ASSERT_TRUE(ventana->Aceptar());
    EXPECT_EQ(Leido("CONFIGURACION", "ControlRuidoVueltaMs"), QStringLiteral("1000"));
    EXPECT_EQ(Leido("CONFIGURACION", "MaxTurnoEquipos"), QStringLiteral("45"));
    EXPECT_EQ(Leido("CONFIGURACION", "TiempoSiguienteCarrera"), QStringLiteral("0"));
}

// The turn length and the change time are typed in minutes and in hh:mm:ss, but the race uses them
// as fractions of a day. The test follows both from the field to the globals and the file.
TEST_F(OpcionesPaginasTest, ATurnChangeRecomputesTheRelayWindow)
{
    const int antes = ventanas.relevos;
    control<QLineEdit>("ETurnoMinutos")->setText(QStringLiteral("20"));
    auto *cambio = control<QLineEdit>("ETurnoCambio");
    // The change time still reads one minute after the turn length alone was edited, so the two
    // minutes set next are a real change.
    EXPECT_EQ(cambio->text(), QStringLiteral("00:01:00"));
    cambio->setText(QStringLiteral("00:02:00"));
    // A text set by code does not send textEdited, so the test sends it in place of the keyboard.
    emit cambio->textEdited(cambio->text());
    ASSERT_TRUE(ventana->Aceptar());
    // Asks for at least one more call, not exactly one, so recomputing on each edit and again on
    // OK would both pass.
    EXPECT_GT(ventanas.relevos, antes);
    // A day has 1440 minutes and 86400 seconds: 20 minutes give 20 / 1440, about 0.01389, and the
    // two minute change time gives 120 / 86400, about 0.00139.
    EXPECT_DOUBLE_EQ(DuracionTurno, 20.0 / 1440);
    EXPECT_DOUBLE_EQ(MargenTurno, 120.0 / 86400);
    EXPECT_EQ(Leido("CONFIGURACION", "MargenTurnoEquipos"), QStringLiteral("00:02:00"));
}

// The background choice is held in the file name setting: empty for a plain colour, the word
// default for the built-in picture. The black and white preset must change colours without
// touching that setting, while the second button brings the default back.
TEST_F(OpcionesPaginasTest, PresetsKeepTheBackgroundChoice)
{
    auto *fichero = control<QRadioButton>("ChkMonitor2FicheroFondo");
    auto *porDefecto = control<QRadioButton>("chkMonitor2FondoDefault");
    EXPECT_TRUE(porDefecto->isChecked());
    control<QRadioButton>("chkMonitor2ColorFondo")->click();
    // Qt compares a null string and an empty one as equal, so this accepts either form of no file.
    EXPECT_EQ(ventana->Edicion().Monitor.Colores.FicheroFondo.valor, QString());
    control<QPushButton>("BMonitor2BlancoNegro")->click();
    EXPECT_TRUE(control<QRadioButton>("chkMonitor2ColorFondo")->isChecked());
    EXPECT_FALSE(fichero->isChecked());
    EXPECT_EQ(ventana->Edicion().Monitor.Colores.CabeceraFondo.valor, platform::clBlack);
    EXPECT_EQ(ventanas.cabecera, platform::clBlack) << "the monitor repaints at once";
    EXPECT_EQ(control<QPushButton>("EMonitor2CabeceraFondo")->text(), QStringLiteral("#000000"));

    // Unlike the preset above, this button resets the background as well, so the radio button
    // moves from plain colour back to default.
    control<QPushButton>("TntSpeedButton11")->click();
    EXPECT_TRUE(porDefecto->isChecked());
    ASSERT_TRUE(ventana->Aceptar());
    // Two spellings of a colour are covered: one that has a name is written by name, and the other
    // as a hexadecimal number after a dollar sign.
    EXPECT_EQ(Leido("MONITOR", "ColorCabeceraMonitor"), QStringLiteral("clNavy"));
    EXPECT_EQ(Leido("MONITOR", "ColorCocheFinalizadoMonitor"), QStringLiteral("$00824A49"));
    EXPECT_EQ(Leido("MONITOR", "FicheroFondoMonitor"), QStringLiteral("default"));
}

// A box on the page changes what the monitor shows but stays provisional until OK, so Cancel must
// undo it. The same column switched from the menu goes straight into the settings in force, with
// no OK, and the box has to follow.
TEST_F(OpcionesPaginasTest, MonitorColumnsApplyAtOnceAndFromTheMonitorsMenu)
{
    auto *foto = control<QCheckBox>("ChkMonitorFoto");
    EXPECT_FALSE(foto->isChecked());
    foto->click();
    EXPECT_TRUE(ventanas.foto) << "the monitor shows the edited columns";
    ventana->BtnCancelarClick();
    EXPECT_FALSE(ventanas.foto) << "cancel puts back the columns in force";

    ventana->show();
    ventana->AlternarDatoMonitor(7);
    EXPECT_TRUE(foto->isChecked());
    EXPECT_TRUE(Ajustes.Monitor.Foto.valor);
    EXPECT_TRUE(ventanas.foto);
    // The count is taken after the valid toggle, so an equal count afterwards proves that the
    // unknown number applied nothing.
    const int aplicadas = ventanas.columnas;
    ventana->AlternarDatoMonitor(17);  // no box has that number
    EXPECT_EQ(ventanas.columnas, aplicadas);

    control<QLineEdit>("EMonitorNumDecimales")->setText(QStringLiteral("2"));
    // The signal carries a text that is not a number while the field itself still holds 2. The
    // monitor must end with three decimals, not two.
    emit control<QLineEdit>("EMonitorNumDecimales")->textEdited(QStringLiteral("x"));
    EXPECT_EQ(ventanas.decimales, 3);
}

// Each page's controls set, OK, and a new window reading the file shows the same values; Cancel leaves the file.
TEST_F(OpcionesPaginasTest, PagesRoundTripThroughTheSettingsFile)
{
    // Typed: the text changes and the field reports the edit.
    auto texto = [&](const char *nombre, const char *valor) {
        QLineEdit *e = control<QLineEdit>(nombre);
        e->setText(QString::fromLatin1(valor));
        emit e->textEdited(e->text());
    };
    // A click flips a check box from its loaded state, so the boxes expected false after the
    // reload are those that start ticked, and those expected true start empty. Changing a default
    // therefore reverses its expectation, and a second click on the same box would undo the edit.
    auto clic = [&](const char *nombre) { control<QAbstractButton>(nombre)->click(); };
    texto("EMinAMBHit", "4");
    texto("EAvisoAMBHit", "2");
    texto("EAvisoAMBNoise", "30");
    texto("EAvisoAMBStrength", "50");
    clic("ChkAutoIPAMB");
    texto("EHostAMB", "10.0.0.9");
    clic("chkAmbP3Resend");
    clic("ChkCronoVetra");
    texto("EAlertaPuente", "120");
    clic("ChkVetraAutoReset");
    clic("ChkQuinxVerAlarmas");
    control<QComboBox>("CBPuertoSlot")->setCurrentText(QStringLiteral("LPT3"));
    control<QComboBox>("CBPausaSlot")->setCurrentText(QStringLiteral("4"));
    clic("rSlotECP");
    clic("chkSlotSG");
    clic("MRCSemaforo");
    clic("ChkModoNocturno");
    clic("ChkMonitorGAP");
    texto("EMonitorNumDecimales", "2");
    clic("ChkLogoMonitor");
    texto("EMonitorTamanoLetra", "14");
    clic("ChkSemaforoSalida");
    clic("ChkMostrarTopQualify");
    clic("ChkEventos");
    clic("ChkVerDiferencias");
    texto("EGrupoGap", "5");
    clic("rbLicencia");
    clic("ChkCuentaAtras");
    texto("ETiempoPausaEntreno", "3");
    texto("EConsolaMaxRacers", "12");
    clic("ChkStartMinLapLastDetect");
    clic("ChkCOntrolRuidoVUelta");
    texto("EMsRuidoVueltas", "700");
    clic("ChkIgnorarNoRegistrados");
    clic("ChkIgnorarConflictos");
    clic("ChkEnviaClasiKOLGEST");
    texto("ENumVueltasUltimaMedia", "5");
    texto("ENumPosicionIgnorarPrimeraDeteccion", "6");
    clic("ChkRegistrarCambioTranspondersCarreras");
    clic("ChkPracticaLemansContinua");
    clic("chkGuardaVueltasEntreno");
    // Ticked before its pause is typed, as a user must do, because the row stays hidden while the
    // box is off and unticking it resets the pause to 0.
    clic("ChkTiempoSiguienteCarrera");
    texto("ETiempoSiguienteCarrera", "40");
    texto("ETurnoMinutos", "25");
    texto("ETurnoCambio", "00:01:30");
    texto("ETurnoAviso", "00:00:20");
    // Leaves the background file name empty. The reload must bring back that empty text and not
    // replace it with the default background.
    clic("chkMonitor2ColorFondo");
    // A copy, not a reference, so it keeps the values as they stood before OK even if accepting
    // changes the edited settings.
    const TAjustes editados = ventana->Edicion();
    ASSERT_TRUE(ventana->Aceptar());

    // The raw bytes are taken before the second window loads, so the comparison at the end covers
    // its load as well as its Cancel.
    const QByteArray guardado = dir.read(QStringLiteral("kolvar.ini"));
    // A second window has its own controls and edited settings, so it can't show what was merely
    // left in those of the first. Its log messages are dropped.
    TFrmOpciones otra;
    otra.Modelo().setRegistro([](const QString &, int) {});
    otra.CargarConfiguracion(ini);
    const TAjustes &leidos = otra.Edicion();
    const TAjustesContadores &a = editados.Contadores, &b = leidos.Contadores;
    EXPECT_EQ(b.AMB.MinHit.valor, QStringLiteral("4"));
    EXPECT_EQ(b.AMB.AvisoHit.valor, a.AMB.AvisoHit.valor);
    EXPECT_EQ(b.AMB.AvisoNoise.valor, QStringLiteral("30"));
    EXPECT_EQ(b.AMB.AvisoStrength.valor, QStringLiteral("50"));
    EXPECT_FALSE(b.AMBP3.DecoderDetection.valor);
    EXPECT_EQ(b.AMBP3.Host.valor, QStringLiteral("10.0.0.9"));
    EXPECT_FALSE(b.AMBP3.ResendControl.valor);
    EXPECT_FALSE(b.Vetra.UsarCrono.valor);
    EXPECT_EQ(b.Vetra.AlertaPuente.valor, QStringLiteral("120"));
    EXPECT_TRUE(b.Vetra.AutoReset.valor);
    EXPECT_FALSE(b.Quinx.MostrarAlarmas.valor);
    EXPECT_EQ(b.Slot.Puerto.valor, QStringLiteral("LPT3"));
    EXPECT_EQ(b.Slot.PausaMuestras.valor, QStringLiteral("4"));
    // The port mode is stored as two flags, so both are checked: choosing one radio button must
    // also have cleared the other.
    EXPECT_TRUE(b.Slot.ModoECP.valor);
    EXPECT_FALSE(b.Slot.ModoSPP.valor);
    // The reloaded slot page pictures the stored mode's connector.
    ASSERT_NE(otra.findChild<QLabel *>(QStringLiteral("ImageLPTECP")), nullptr);
    // This window has not been shown yet, so isVisible would be false for both pictures. isHidden
    // still tells them apart.
    EXPECT_FALSE(otra.findChild<QLabel *>(QStringLiteral("ImageLPTECP"))->isHidden());
    EXPECT_TRUE(otra.findChild<QLabel *>(QStringLiteral("ImageLPTSPP"))->isHidden());
    EXPECT_FALSE(b.Slot.ActivarSG.valor);
    EXPECT_TRUE(b.MRC.Semaforo.valor);
    EXPECT_FALSE(leidos.Monitor.Gap.valor);
    EXPECT_EQ(leidos.Monitor.MaxDecimales.valor, QStringLiteral("2"));
    // Compared with the edited copy instead of a fixed value, so the check does not depend on
    // whether the logo starts on or off.
    EXPECT_EQ(leidos.Monitor.MostrarLogo.valor, editados.Monitor.MostrarLogo.valor);
    EXPECT_EQ(leidos.Monitor.TamanoLetra.valor, QStringLiteral("14"));
    EXPECT_FALSE(leidos.Pantalla.SemaforoSalida.valor);
    EXPECT_FALSE(leidos.Monitor.TopQualify.valor);
    EXPECT_EQ(leidos.Monitor.Colores.FicheroFondo.valor, QString());
    const TAjustesPantalla &p = leidos.Pantalla;
    EXPECT_FALSE(p.MostrarEventos.valor);
    EXPECT_FALSE(p.MostrarDiferenciaTiempos.valor);
    EXPECT_EQ(p.TiempoGrupoGap.valor, QStringLiteral("5"));
    // The group of radio buttons is stored as one number, and the licence button gives 2. Further
    // down the reloaded window must turn that number back into the same button.
    EXPECT_EQ(p.MostrarNumeracion.valor, 2);
    EXPECT_TRUE(p.CuentasAtras.valor);
    EXPECT_EQ(p.ConsolaMaxPilotos.valor, 12);
    const TAjustesCarrera &c = leidos.Carrera;
    EXPECT_EQ(c.TiempoBorradoEntrenamiento.valor, QStringLiteral("3"));
    EXPECT_FALSE(c.StartMinLapLastDetect.valor);
    EXPECT_TRUE(c.ControlRuidoVuelta.valor);
    EXPECT_EQ(c.ControlRuidoVueltaMs.valor, 700);
    EXPECT_TRUE(c.IgnorarCochesNoRegistrados.valor);
    EXPECT_TRUE(c.IgnorarConflicoFreq.valor);
    EXPECT_FALSE(leidos.General.EnviaClasiKOLGEST.valor);
    EXPECT_EQ(c.NumVueltasUltimaMedia.valor, 5);
    EXPECT_EQ(c.NumPosicionIgnorarPrimreaDeteccion.valor, 6);
    EXPECT_FALSE(c.RegistrarCambioTranspondersCarreras.valor);
    EXPECT_TRUE(c.PracticaLemansContinua.valor);
    EXPECT_TRUE(leidos.Vueltas.GrabarVueltasEntrenamiento.valor);
    EXPECT_TRUE(c.ChkTiempoSiguienteCarrera.valor);
    EXPECT_EQ(c.TiempoSiguienteCarrera.valor, 40);
    EXPECT_EQ(c.MaxTurnoEquipos.valor, 25);
    // The model holds these times as numbers, so they are turned back into text to compare them
    // with what was typed.
    EXPECT_EQ(TextoDeHora(c.MargenTurnoEquipos.valor), QStringLiteral("00:01:30"));
    EXPECT_EQ(TextoDeHora(c.AvisoTurnoEquipos.valor), QStringLiteral("00:00:20"));

    // The second window shows what it read; its Cancel leaves the file as it was.
    otra.show();
    EXPECT_EQ(otra.findChild<QLineEdit *>(QStringLiteral("EMsRuidoVueltas"))->text(), QStringLiteral("700"));
    EXPECT_TRUE(otra.findChild<QRadioButton *>(QStringLiteral("rbLicencia"))->isChecked());
    EXPECT_EQ(otra.findChild<QComboBox *>(QStringLiteral("CBPuertoSlot"))->currentText(), QStringLiteral("LPT3"));
    // Makes an unsaved change first. Without it, the unchanged file would not show that Cancel
    // drops an edit.
    otra.findChild<QCheckBox *>(QStringLiteral("ChkEventos"))->click();
    otra.BtnCancelarClick();
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini")), guardado);
}

// The end alarm's fields take whole seconds only: letters are refused as they are typed and an emptied field keeps
// its value, so the settings file never gets what the race cannot use. A settings file that already holds such a
// text still gives 60 s and a repeat every 30 s.
TEST_F(OpcionesPaginasTest, EndAlarmFieldsTakeWholeSecondsOnly)
{
    auto *segundos = control<QLineEdit>("ETiempoAlarmaFin");
    auto *frecuencia = control<QLineEdit>("EFrecuenciaAlarmaFin");
    // Sends one key press per character so that the field's own input checks run, whereas setText
    // would bypass a validator. The key code can be 0 because the line edit takes the character
    // from the event's text.
    const auto teclear = [](QLineEdit *campo, const QString &texto) {
        for (QChar c : texto) {
            QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(campo, &tecla);
        }
    };
    struct Caso {
        const char *nombre, *segundos, *frecuencia;  // what is typed into the emptied fields
        const char *guardadoSegundos, *guardadoFrecuencia;
    };
    // The rows share one window and build on each other, so their order matters: the letters row
    // expects the 45 and 15 saved by the first, and the empty row the 30 and 12 saved by the
    // third. In that third row "3a0" loses its letter and becomes 30, and "1x2" becomes 12.
    const Caso casos[] = {
        {"numbers", "45", "15", "45", "15"},
        {"letters", "abc", "x", "45", "15"},
        {"digits among letters", "3a0", "1x2", "30", "12"},
        {"empty", "", "", "30", "12"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        segundos->clear();
        frecuencia->clear();
        teclear(segundos, QString::fromLatin1(c.segundos));
        teclear(frecuencia, QString::fromLatin1(c.frecuencia));
        ASSERT_TRUE(ventana->Aceptar());
        EXPECT_EQ(Leido("CONFIGURACION", "SegundosAlarmaFin"), QString::fromLatin1(c.guardadoSegundos));
        EXPECT_EQ(Leido("CONFIGURACION", "FrecuenciaAlarmaFin"), QString::fromLatin1(c.guardadoFrecuencia));
        // The globals that the race reads must agree with the file after each OK, including when
        // the field was left empty.
        EXPECT_EQ(SegundosAlarmaFin, QString::fromLatin1(c.guardadoSegundos).toInt());
        EXPECT_EQ(FrecuenciaAlarmaFin, QString::fromLatin1(c.guardadoFrecuencia).toInt());
    }

    dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nSegundosAlarmaFin=abc\r\nFrecuenciaAlarmaFin=1x\r\n");
    // The last row left 30 and 12 here. Setting both to -1 ensures that the values checked below
    // come from this load. The text "1x" must give 30, so its leading digit is not taken as a
    // number.
    SegundosAlarmaFin = FrecuenciaAlarmaFin = -1;
    Cargar();
    EXPECT_EQ(SegundosAlarmaFin, 60);
    EXPECT_EQ(FrecuenciaAlarmaFin, 30);
}

// The replay changes its own settings (its frames a second, its path box): the replay tab shows them and a later
// "Aceptar" keeps them. Accepted settings reach the replay.
TEST_F(OpcionesPaginasTest, ReplayTabFollowsTheReplayAndAcceptedSettingsReachIt)
{
    auto *fps = control<QSpinBox>("EFPS");
    auto *trazada = control<QCheckBox>("ChkTrackSImulatorPath");
    EXPECT_EQ(fps->value(), 25);
    Ajustes.Sondrevo.FPS = 12;
    Ajustes.Sondrevo.ShowPath = true;
    // Copies the replay settings in force into the edited settings and the controls. Without this
    // step, OK would write back the 25 frames that the window had loaded.
    ventana->ReleerSondrevo();
    EXPECT_EQ(fps->value(), 12);
    EXPECT_TRUE(trazada->isChecked());
    EXPECT_EQ(ventana->Edicion().Sondrevo.FPS.valor, 12);

    const int antes = ventanas.sondrevo;
    fps->setValue(30);
    ASSERT_TRUE(ventana->Aceptar());
    // More than one call is allowed, since changing the spin box already reaches the replay before
    // OK does.
    EXPECT_GT(ventanas.sondrevo, antes);
    EXPECT_EQ(ventanas.fpsSondrevo, 30);
    EXPECT_EQ(Leido("SONDREVO", "FPS"), QStringLiteral("30"));
    // The path box was not touched on the tab, so this 1 is the replay's own change, carried
    // through the edited settings to the file.
    EXPECT_EQ(Leido("SONDREVO", "ShowPath"), QStringLiteral("1"));
}

// The replay switch, its frames a second and its path box act on the replay at once, before "Aceptar", and are
// kept for it. The replay's own changes, read back, leave a colour being edited alone.
TEST_F(OpcionesPaginasTest, ReplaySwitchFramesAndPathActAtOnce)
{
    auto *activar = control<QCheckBox>("ChkTrackSimulator");
    auto *fps = control<QSpinBox>("EFPS");
    auto *trazada = control<QCheckBox>("ChkTrackSImulatorPath");
    // Each row pairs a change with a way to see that it took effect. The rows run on the same
    // window, so the switch and the path box stay on for the steps after the loop.
    const struct {
        const char *que;
        std::function<void()> cambiar;
        std::function<bool()> enVigor;
    } casos[] = {
        {"replay switch", [&] { activar->click(); }, [] { return Ajustes.Sondrevo.Enabled.valor; }},
        {"frames a second", [&] { fps->setValue(40); }, [this] { return ventanas.fpsSondrevo == 40; }},
        {"path box", [&] { trazada->click(); }, [] { return Ajustes.Sondrevo.ShowPath.valor; }},
    };
    for (const auto &c : casos) {
        const int antes = ventanas.sondrevo;
        c.cambiar();
        // Exactly one call is expected for each change, so a control that updates the replay twice
        // fails here.
        EXPECT_EQ(ventanas.sondrevo, antes + 1) << c.que;
        EXPECT_TRUE(c.enVigor()) << c.que;
    }
    EXPECT_EQ(Ajustes.Sondrevo.FPS.valor, 40);

    // Puts a pending colour straight into the edited settings, then lets the replay switch itself
    // off. Reading back must take over the switch and leave the colour, which the replay did not
    // change.
    ventana->Edicion().Sondrevo.PathColor = platform::clRed;
    Ajustes.Sondrevo.Enabled = false;
    ventana->ReleerSondrevo();
    EXPECT_FALSE(activar->isChecked());
    EXPECT_EQ(ventana->Edicion().Sondrevo.PathColor.valor, platform::clRed);

    ASSERT_TRUE(ventana->Aceptar());
    // The file mixes both sources: 40 frames and the path come from the controls, and the 0 from
    // the replay switching itself off.
    EXPECT_EQ(Leido("SONDREVO", "FPS"), QStringLiteral("40"));
    EXPECT_EQ(Leido("SONDREVO", "ShowPath"), QStringLiteral("1"));
    EXPECT_EQ(Leido("SONDREVO", "Enabled"), QStringLiteral("0"));
}
