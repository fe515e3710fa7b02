// The options window's lap-counter device pages acting on real lap-counter objects: a pseudo-terminal stands for
// the serial units, a recording port for the parallel port.

#include "InterfacesContador.h"
#include "IniFile.h"
#include "KolvarTest.h"
#include "LocaleGuard.h"
#include "PotenciaSlot.h"
#include "PtyPair.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "VentanaOpcionesTest.h"

#include "../counters/LapCounterTestSupport.h"
#include "../counters/NetworkTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>

#include <mutex>
#include <thread>

using namespace timing;
using namespace lapcountertest;
using testsupport::ScriptedPrompt;
using F = TFamiliaContador;
using platform::Button;

namespace {

// Parallel-port registers: every write is noted; reads give the last value written.
class PuertoGrabado : public IPuertoParalelo {
public:
    std::uint8_t Inp(unsigned address) override
    {
        const std::lock_guard lock(mutex);
        // An address that was never written reads as 0, because operator[] creates the missing
        // entry.
        return registros[address];
    }
    void Out(unsigned address, std::uint8_t value) override
    {
        const std::lock_guard lock(mutex);
        registros[address] = value;
        // The address is unpadded hex and the value has two hex digits, so writing 1 to 0x278 is
        // noted as "278=01".
        escrituras << QStringLiteral("%1=%2").arg(address, 0, 16).arg(value, 2, 16, QLatin1Char('0'));
    }
    std::mutex mutex;
    std::map<unsigned, std::uint8_t> registros;
    QStringList escrituras;
};

// The race window's display of the lap counters as far as the options window takes part in it.
class VistaOpciones : public VistaRegistro {
public:
    void MostrarInfoMRC(const QString &hardware, const QString &firmware, const QString &mac) override
    {
        // The window takes the three texts in the reverse order of this call. The pointer is
        // tested because the fixture clears it whenever no window is there to receive them.
        if (FrmOpciones)
            FrmOpciones->MostrarInfoMRC(mac, firmware, hardware);
    }
    void MostrarClienteCronoNet(const QString &direccion, const QString &puerto) override
    {
        // The base class still gets the call, so its own handling is kept while the window's
        // labels are filled too.
        VistaRegistro::MostrarClienteCronoNet(direccion, puerto);
        if (FrmOpciones)
            FrmOpciones->MostrarClienteCronoNet(direccion, puerto);
    }
};

// Joins a real options window to real lap-counter objects, so a click in the window ends as bytes
// on the pseudo-terminal or as writes in the recording port. Results come back to the window
// through VistaOpciones and the global FrmOpciones, which must therefore point to the fixture's
// window while a test runs.
class OpcionesDispositivosTest : public opcionestest::VentanaOpcionesTest {
protected:
    OpcionesDispositivosTest()
    {
        FrmOpciones = ventana.get();
        Cargar();
        c.ConectarEventos();
        ventana->UsarContadores(&c);
        ventana->ReiniciarCronoVetra = [this] { ++reinicios; };
    }
    ~OpcionesDispositivosTest() override
    {
        // The counters are a member of this class and are destroyed before the window, which
        // belongs to the base. The window has to let go of them here, while they still exist.
        ventana->UsarContadores(nullptr);
        FrmOpciones = nullptr;
    }

    // A unit that answers `respuesta` to `peticion`, on a thread of its own while the exchange waits.
    std::thread Unidad(const QByteArray &peticion, const QByteArray &respuesta)
    {
        // The request and answer are captured by value, so the thread does not depend on the
        // caller's temporaries. Reads are added up because a request may arrive in pieces. After
        // 20 reads without it the thread ends without answering, so join() still returns.
        return std::thread([this, peticion, respuesta] {
            QByteArray leido;
            for (int i = 0; i < 20 && !leido.contains(peticion); ++i)
                leido += pty.read(200);
            if (leido.contains(peticion))
                pty.write(respuesta);
        });
    }
    // Leaves the Vetra interface open and the window shown. The device path, active type and
    // protocol are set first, then the unit answers the opening request "#G$" with "#J$". The
    // thread is joined before returning, so it cannot take bytes meant for a later read of the
    // pseudo-terminal.
    void EncenderVetra()
    {
        Ajustes.Contadores.Vetra.Comm = pty.devicePath();
        Ajustes.Contadores.Vetra.Activar = true;
        EstadoContadores.TipoContadorActivo = DatosFamilia(F::Vetra).tipo;
        EstadoContadores.ProtocoloSerieActivo = std::uint8_t(DatosFamilia(F::Vetra).protocolo);
        std::thread unidad = Unidad("#G$", "#J$");
        ASSERT_TRUE(c.AbrirVetra());
        unidad.join();
        ventana->show();
    }
    // Enters an id, presses the write button and returns the bytes that reached the unit. Nothing
    // answers the exchange here, so it suits ids that must be refused before anything is sent; an
    // empty result means just that.
    QString Escribir(const QString &id)
    {
        control<QLineEdit>("EEscrituraVetra")->setText(id);
        control<QPushButton>("BEscrituraVetra")->click();
        return QString::fromLatin1(pty.read(300));
    }

    testsupport::PtyPair pty;
    VistaOpciones vista;
    CarreraManual carrera;
    TReceptorVueltasRegistro vueltas;
    platform::ManualPerformanceClock reloj;
    QObject receptor;
    PuertoGrabado paralelo;
    // Built from the members above, so it has to stay declared after them: members are constructed
    // in order of declaration and destroyed in reverse.
    TInterfacesContador c{vista, carrera, vueltas, &receptor, Ajustes.Contadores, EstadoContadores, reloj,
                          {nullptr, &paralelo}};
    int reinicios = 0;
};

}  // namespace

TEST_F(OpcionesDispositivosTest, VetraReadsAndProgramsTransponders)
{
    ASSERT_TRUE(pty.isOpen());
    EncenderVetra();
    ScriptedPrompt prompt;
    // The answer carries the id as two hex digits: 2A is shown as 42. The unit needs its own
    // thread because the click waits for the reply on this one.
    std::thread unidad = Unidad("#G$", "#H2A$");
    control<QPushButton>("BLecturaVetra")->click();
    unidad.join();
    EXPECT_EQ(control<QLineEdit>("ELecturaVetra")->text(), QStringLiteral("42"));
    EXPECT_TRUE(prompt.shown.isEmpty());

    // An id of 00 counts as a failed reading: the field shows 0 and a warning appears. The thread
    // variable can be reused only because it was joined above; assigning to a joinable std::thread
    // ends the program.
    unidad = Unidad("#G$", "#H00$");
    control<QPushButton>("BLecturaVetra")->click();
    unidad.join();
    EXPECT_EQ(control<QLineEdit>("ELecturaVetra")->text(), QStringLiteral("0"));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Warning);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No se ha podido realizar la lectura"));

    // Programming: the unit answers what it wrote.
    QStringList escritos;
    // Both ends of the accepted range are written, as two hex digits: 1 goes out as "#I01$" and
    // 255 as "#IFF$". The matching "#O" answer is what keeps the prompt away.
    for (const auto &[id, trama, respuesta] : {std::tuple{"1", "#I01$", "#O01$"}, std::tuple{"255", "#IFF$", "#OFF$"}}) {
        prompt.shown.clear();
        // The frame and the answer are copied into byte arrays for the thread. The list of written
        // frames is shared by reference, and is read by the test only after join().
        std::thread u([&, trama = QByteArray(trama), respuesta = QByteArray(respuesta)] {
            const QByteArray leido = pty.read(3000);
            escritos << QString::fromLatin1(leido);
            if (leido.contains(trama))
                pty.write(respuesta);
        });
        control<QLineEdit>("EEscrituraVetra")->setText(QString::fromLatin1(id));
        control<QPushButton>("BEscrituraVetra")->click();
        u.join();
        EXPECT_TRUE(prompt.shown.isEmpty()) << id;
    }
    EXPECT_EQ(escritos, (QStringList{"#I01$", "#IFF$"}));

    // 0 and 256 lie just outside the range 1 to 255, and "x" is no number. Each gives one prompt
    // that quotes the text as typed.
    for (const char *id : {"0", "256", "x"}) {
        prompt.shown.clear();
        EXPECT_EQ(Escribir(QString::fromLatin1(id)), QString()) << "no byte reaches the unit for " << id;
        ASSERT_EQ(prompt.shown.size(), 1) << id;
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Valor no válido (%1)").arg(QString::fromLatin1(id)));
    }
}

TEST_F(OpcionesDispositivosTest, VetraClockResetAsksFirst)
{
    EncenderVetra();
    control<QCheckBox>("ChkCronoVetra")->click();  // the bridge alert and its reset apply to the program's clock
    QPushButton *reiniciar = control<QPushButton>("BtnReiniciarCronoVetra");
    ASSERT_TRUE(reiniciar->isEnabled());
    {
        // The answer No must leave the counter of resets at 0. The block ends this prompt before
        // the next one, which answers Yes, takes its place.
        ScriptedPrompt prompt{Button::No};
        reiniciar->click();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Se reiniciará el sistema de detección. El contador de tiempos "
                                                       "Vetra vuelve a 0. ¿Está seguro?"));
        EXPECT_EQ(reinicios, 0);
    }
    ScriptedPrompt prompt{Button::Yes};
    reiniciar->click();
    EXPECT_EQ(reinicios, 1);
}

TEST_F(OpcionesDispositivosTest, ToolsOfAnInterfaceThatIsOffAreDisabled)
{
    ventana->show();
    for (const char *boton : {"BLecturaVetra", "BEscrituraVetra", "BtnReiniciarCronoVetra", "BtnMRCTestLights",
                              "BtnSlotActivarPistas", "BtnSlotDesactivarpistas"})
        EXPECT_FALSE(control(boton)->isEnabled()) << boton;
    ScriptedPrompt prompt;
    // A disabled button ignores click(), so the handlers are called directly. This shows that they
    // check the interface themselves, with no prompt and no byte sent.
    ventana->BEscrituraVetraClick();
    ventana->BLecturaVetraClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(pty.read(200), QByteArray());
}

TEST_F(OpcionesDispositivosTest, UsecBatteryInTheLocale)
{
    ventana->show();
    EXPECT_EQ(control<QLabel>("lVoltiosUlvo")->text(), QStringLiteral("--.- V."));
    {
        // The guard hides the fixture's member c inside this block. The same raw value is then
        // shown with a point here and with a comma under the Spanish locale, so the label follows
        // the current locale.
        testsupport::LocaleGuard c(QLocale::c());
        ventana->MostrarBateriaUlvo(QStringLiteral("1023"));
        EXPECT_EQ(control<QLabel>("lVoltiosUlvo")->text(), QStringLiteral("10.0 V."));
    }
    testsupport::LocaleGuard es(QLocale(QLocale::Spanish, QLocale::Spain));
    ventana->MostrarBateriaUlvo(QStringLiteral("1023"));
    EXPECT_EQ(control<QLabel>("lVoltiosUlvo")->text(), QStringLiteral("10,0 V."));
    // The bar holds the raw reading, not the volts shown in the label.
    EXPECT_EQ(control<QProgressBar>("NivelBateriaUlvo")->value(), 1023);
    ventana->MostrarNivelSensorUlvo(QStringLiteral("300"));
    EXPECT_EQ(control<QProgressBar>("NivelSensorUlvo")->value(), 300);
}

TEST_F(OpcionesDispositivosTest, MiniRaceChallengeIdentityAndLightTest)
{
    Ajustes.Contadores.MRC.Puerto = pty.devicePath();
    Ajustes.Contadores.MRC.Activar = true;
    EstadoContadores.TipoContadorActivo = DatosFamilia(F::MRC).tipo;
    EstadoContadores.ProtocoloSerieActivo = std::uint8_t(DatosFamilia(F::MRC).protocolo);
    // The first line carries six numbers, then hardware, firmware and MAC, separated by commas.
    // The colons inside the MAC must survive the parsing.
    std::thread unidad = Unidad("CMD_INIT", "MSG_INIT_START:1,2,3,4,5,6,HW 2.1,FW 1.7,A4:CF:12:00:01\n"
                                            "MSG_INIT_OK\nMSG_INIT_COMPLETE\n");
    ASSERT_TRUE(c.AbrirMRC());
    unidad.join();
    // The fields may be filled after the opening call returns, so the test waits for the MAC
    // before it compares all three.
    EsperarHasta([&] { return !control<QLineEdit>("EMRCMacId")->text().isEmpty(); }, 2000);
    EXPECT_EQ(control<QLineEdit>("EMRCMacId")->text(), QStringLiteral("A4:CF:12:00:01"));
    EXPECT_EQ(control<QLineEdit>("EMRCFWVersion")->text(), QStringLiteral("FW 1.7"));
    EXPECT_EQ(control<QLineEdit>("EMRCHWVersion")->text(), QStringLiteral("HW 2.1"));

    ventana->show();
    QPushButton *test = control<QPushButton>("BtnMRCTestLights");
    ASSERT_TRUE(test->isEnabled());
    test->click();
    // The click sends two commands that may arrive apart: the first read waits for the start, the
    // shorter second one collects the rest.
    QByteArray escrito = pty.read(1000);
    escrito += pty.read(200);
    EXPECT_TRUE(escrito.contains("CMD_COUNTDOWN_ABORT\n")) << escrito.constData();
    EXPECT_TRUE(escrito.contains("CMD_COUNTDOWN_START:6,")) << escrito.constData();
}

TEST_F(OpcionesDispositivosTest, SlotPowerDrivesTheChosenPort)
{
    ventana->show();
    // Off: the buttons are disabled and write nothing.
    control<QPushButton>("BtnSlotActivarPistas")->click();
    // The direct call gets past the disabled button and reaches the handler, which must write
    // nothing on its own account.
    ventana->BtnSlotActivarPistasClick();
    EXPECT_TRUE(paralelo.escrituras.isEmpty());

    Ajustes.Contadores.Slot.Activar = true;
    // The buttons take their state from the settings when the window is shown, so a change made
    // behind its back needs a hide and a show.
    ventana->hide();
    ventana->show();
    auto *puerto = control<QComboBox>("CBPuertoSlot");
    puerto->setCurrentText(QStringLiteral("LPT2"));
    EXPECT_EQ(control<QLabel>("labelPuertoSlot")->text(), QStringLiteral("278h"));
    QPushButton *on = control<QPushButton>("BtnSlotActivarPistas");
    QPushButton *off = control<QPushButton>("BtnSlotDesactivarpistas");
    ASSERT_TRUE(on->isEnabled() && off->isEnabled());
    on->click();
    // Comparing the whole list also proves that the click wrote just once, and to no other
    // address.
    EXPECT_EQ(paralelo.escrituras, QStringList{"278=01"}) << "data bit 0 of the second port";
    off->click();
    EXPECT_EQ(paralelo.escrituras.last(), QStringLiteral("278=00"));

    // Unticking S&G switches the power on and disables the buttons; ticking it again switches it off.
    paralelo.escrituras.clear();
    control<QCheckBox>("chkSlotSG")->click();
    EXPECT_EQ(paralelo.escrituras, QStringList{"278=01"});
    EXPECT_FALSE(on->isEnabled());
    control<QCheckBox>("chkSlotSG")->click();
    EXPECT_EQ(paralelo.escrituras.last(), QStringLiteral("278=00"));
    EXPECT_TRUE(on->isEnabled());
}

// The fields count lanes from 1 and the detector from 0: the 4 shown for pin 13 is stored as 3,
// and a 2 typed for pin 16 becomes 1. A 0 in the field is stored as -1, which means no lane.
TEST_F(OpcionesDispositivosTest, PinFieldsMapLanesAndZeroRemovesOne)
{
    ventana->show();
    auto *pin13 = control<QLineEdit>("slot13");
    EXPECT_EQ(pin13->text(), QStringLiteral("4"));
    EXPECT_EQ(control<QLineEdit>("Slot1")->text(), QStringLiteral("6"));
    pin13->setText(QStringLiteral("0"));
    control<QLineEdit>("Slot16")->setText(QStringLiteral("2"));
    // Typing alone leaves the detector as it was; the new map arrives with Aceptar().
    EXPECT_EQ(*c.DetectorSlot.Pin(13), 3) << "the detector changes with OK";
    ASSERT_TRUE(ventana->Aceptar());
    EXPECT_EQ(*c.DetectorSlot.Pin(13), -1);
    EXPECT_EQ(*c.DetectorSlot.Pin(16), 1);
}

TEST(OpcionesPantallas, OneScreenDisablesTheMonitorScreenChoice)
{
    EnArranque = false;
    // The settings are global, so they are reset here to keep values of earlier tests out of the
    // window.
    Ajustes = TAjustes{};
    testsupport::TempDir dir;
    FicheroIni = dir.write(QStringLiteral("kolvar.ini"), "[MONITOR]\r\nScreen2=2\r\n");
    TFrmOpciones ventana;
    ventana.Modelo().setRegistro([](const QString &, int) {});
    int pantallas = 2;
    // The count is captured by reference, so changing the variable later alters what the window
    // finds the next time it is shown.
    ventana.NumeroPantallas = [&] { return pantallas; };
    ventana.CargarConfiguracion(FicheroIni);
    ventana.show();
    auto *lista = ventana.findChild<QComboBox *>(QStringLiteral("CBMonitor2"));
    auto *completa = ventana.findChild<QCheckBox *>(QStringLiteral("ChkMonitorFullScreen"));
    ASSERT_TRUE(lista && completa);
    EXPECT_EQ(lista->count(), 2);
    EXPECT_EQ(lista->currentText(), QStringLiteral("1"));  // the file was read with the test's one screen
    // Index 1 is the entry "2", the one that disappears once a single screen is left.
    lista->setCurrentIndex(1);
    EXPECT_TRUE(lista->isEnabled() && completa->isEnabled());
    ASSERT_TRUE(ventana.Aceptar());
    ventana.hide();
    ventana.show();
    EXPECT_EQ(lista->currentText(), QStringLiteral("2")) << "a choice that still exists is kept";
    pantallas = 1;
    // Showing the window again rebuilds the list. The accepted "2" no longer exists, so the choice
    // falls back to "1" and both controls are disabled.
    ventana.hide();
    ventana.show();
    EXPECT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->currentText(), QStringLiteral("1"));
    EXPECT_FALSE(lista->isEnabled());
    EXPECT_FALSE(completa->isEnabled());
}

// The CronoNet page's allowed senders: what is typed counts once accepted (the server, open all along, takes it for
// the next connection), is saved, and comes back in a window opened again.
TEST_F(OpcionesDispositivosTest, CronoNetAllowedSendersActOnAcceptAndComeBack)
{
    const quint16 puerto = PuertoLibre();
    // The port is set before the server opens, and the server then stays open through both
    // accepts, so the new lists must act on a running server.
    Ajustes.Contadores.CronoNet.Puerto = QString::number(puerto);
    Ajustes.Contadores.CronoNet.ImpinjServer = QStringLiteral("192.0.2.7");
    ASSERT_TRUE(c.AbrirCronoNet());
    ventana->show();
    auto *remitentes = control<QLineEdit>("ECronoNetRemitentes");
    ASSERT_NE(remitentes, nullptr);
    EXPECT_TRUE(remitentes->text().isEmpty());
    auto teclear = [&](const QString &texto) {
        // Inserting over the selection replaces the text as an edit. QLineEdit::setText() emits no
        // textEdited, so a handler on that signal would not run.
        remitentes->selectAll();
        remitentes->insert(texto);
    };
    // The sockets are kept until the test ends, because destroying one would close its connection.
    // They are held by pointer since a QTcpSocket can be neither copied nor moved.
    std::vector<std::unique_ptr<QTcpSocket>> lectores;
    auto conectar = [&] {
        lectores.push_back(std::make_unique<QTcpSocket>());
        lectores.back()->connectToHost(QHostAddress::LocalHost, puerto);
        // This succeeds for a refused sender too: the system completes the TCP connection before
        // the server looks at the address. Admission has to be read from the view instead.
        return lectores.back()->waitForConnected(3000);
    };
    auto admitidos = [&] { return vista.Con("CronoNet decoder client connected from 127.0.0.1:").size(); };

    teclear(QStringLiteral("192.0.2.7"));
    ASSERT_TRUE(conectar());
    ASSERT_TRUE(EsperarHasta([&] { return admitidos() == 1; })) << "typed, not accepted: this machine may still";
    EXPECT_EQ(control<QLabel>("ECronoNetClientIP")->text(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(ventana->Aceptar());
    ASSERT_TRUE(conectar());
    ASSERT_TRUE(EsperarHasta([&] { return vista.etiqueta == "CronoNet. Remitente rechazado: 127.0.0.1"; }));
    EXPECT_EQ(platform::IniFile(ini).readString(QStringLiteral("Crononet"), QStringLiteral("ClientesPermitidos")),
              QStringLiteral("192.0.2.7"));

    // 300 is too large for a part of an IPv4 address, so the field turns red while typing; the
    // valid list typed next clears it.
    teclear(QStringLiteral("192.168.1.300"));
    EXPECT_TRUE(remitentes->styleSheet().contains(QLatin1String("red"))) << "not an address, a network nor a name";
    teclear(QStringLiteral("192.0.2.7, 127.0.0.1"));
    EXPECT_FALSE(remitentes->styleSheet().contains(QLatin1String("red")));
    ASSERT_TRUE(ventana->Aceptar());
    ASSERT_TRUE(conectar());
    ASSERT_TRUE(EsperarHasta([&] { return admitidos() == 2; }));

    // Closed and opened again over the saved file.
    ventana->UsarContadores(nullptr);
    // The counters and the global pointer are released before the window is destroyed, so neither
    // is left pointing to it.
    FrmOpciones = nullptr;
    ventana.reset();
    // With the settings emptied, the list found below can only have come from the saved file.
    Ajustes = TAjustes{};
    ventana = std::make_unique<TFrmOpciones>();
    ventana->Modelo().setRegistro([](const QString &, int) {});
    // The new window takes the old one's place in the global pointer, which the fixture clears at
    // the end.
    FrmOpciones = ventana.get();
    Cargar();
    ventana->show();
    EXPECT_EQ(Ajustes.Contadores.CronoNet.ClientesPermitidos.valor, QStringLiteral("192.0.2.7, 127.0.0.1"));
    EXPECT_EQ(control<QLineEdit>("ECronoNetRemitentes")->text(), QStringLiteral("192.0.2.7, 127.0.0.1"));
}

// "Habilitar S && G" as the settings apply it: track power through the port of the settings, nothing with the slot
// interface off.
TEST(InterruptorSG, SwitchesTrackPowerThroughTheChosenPort)
{
    // One row of the table: interface on, S&G on, ECP mode, port, and the full list of writes
    // expected.
    struct Caso {
        bool activo, sg, ecp;
        const char *puerto;
        QStringList escrituras;
    };
    // With S&G on the power starts off, so LPT1 gets 00 at 378; with it off LPT2 gets 01 at 278.
    // In ECP mode the write goes to the control register, two above the base, with the bit
    // reversed: 378 + 2 gives 37a, and 01 there is power off.
    const Caso casos[] = {
        {false, true, false, "LPT1", {}},
        {true, true, false, "LPT1", {"378=00"}},
        {true, false, false, "LPT2", {"278=01"}},
        {true, false, true, "LPT3", {"3be=00"}},  // ECP: control bit 0 clear is power on
        {true, true, true, "LPT1", {"37a=01"}},
    };
    for (const Caso &caso : casos) {
        // Port and detector are new for each row, so the list holds the writes of that row alone.
        PuertoGrabado puerto;
        platform::ManualPerformanceClock reloj;
        TSlotThreadDetector detector(puerto, reloj);
        TAjustesContadores a;
        a.Slot.Activar = caso.activo;
        a.Slot.ActivarSG = caso.sg;
        a.Slot.ModoECP = caso.ecp;
        a.Slot.Puerto = QString::fromLatin1(caso.puerto);
        AplicarInterruptorSG(detector, a);
        EXPECT_EQ(puerto.escrituras, caso.escrituras) << caso.puerto << caso.sg;
        // Control of the tracks follows the interface being on, whatever S&G and ECP say.
        EXPECT_EQ(detector.ControlPistas, caso.activo);
    }
}
