/*
 * Tests of the lap-counter side of the race window, run against the whole program rather than its
 * parts. The fixture gives a test its own folder, settings file and pseudo-terminal, and Arrancar
 * starts the program from them. A test can then play the decoder, through the terminal, a local
 * TCP server or a message posted to the counters' receiver, and look at the window, the log and
 * the settings. Counter settings and state are globals, so they are put back before and after each
 * test. Work that the program leaves to its event loop is awaited with EsperarHasta, which pumps
 * that loop.
 */
#include "InterfacesContador.h"
#include "ProgramTestSupport.h"
#include "KolvarTest.h"
#include "LapCounterMessages.h"
#include "ProgramaKolvar.h"
#include "PtyPair.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"
#include "uLVLog.h"
#include "uOpciones.h"
#include "ExternalDisplays.h"
#include "Translate.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <thread>

using namespace timing;
using F = TFamiliaContador;

namespace {

// The condition is tested before the clock, so one that already holds succeeds without a single
// event being processed. Between two looks the events of this thread run for up to 10 ms; a plain
// sleep would hold up the very messages and socket events awaited. Gives false once more than ms
// milliseconds have passed.
bool EsperarHasta(const std::function<bool()> &hecho, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!hecho()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// The timing program started in a folder of its own, with lap-counter settings of the test's choice.
class VentanaContadores : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        // The environment belongs to the whole process, so the old value is kept for TearDown to
        // put back. The change comes before any test starts a program.
        runtimeAnterior_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        const QDir semillas(QStringLiteral(KOLVAR_SOURCE_DIR "/resources/sql"));
        // The folder has to be there first, as QFile::copy creates none.
        QDir().mkpath(dir.file(QStringLiteral("resources/sql")));
        for (const QString &f : semillas.entryList(QDir::Files))
            QFile::copy(semillas.filePath(f), dir.file(QStringLiteral("resources/sql/") + f));
        MultiInstancia = false;
        Ajustes.Contadores = TAjustesContadores{};
        EstadoContadores = TEstadoContadores{};
    }
    void TearDown() override
    {
        // The window goes before the globals are reset, so nothing it does while closing can leave
        // its mark on the next test's settings. programa_ still exists at this point.
        delete FrmMain;
        if (FrmInfo)
            delete FrmInfo;
        qputenv("XDG_RUNTIME_DIR", runtimeAnterior_);
        // The lap-counter settings are the program's globals: the next test starts from the defaults.
        Ajustes.Contadores = TAjustesContadores{};
        EstadoContadores = TEstadoContadores{};
    }

    // The argument is raw settings text added after the fixed sections, so it must bring its own
    // section headers; empty text starts the program without any counter section. Success also
    // requires FrmMain, which the tests then use without checking it again.
    bool Arrancar(const QByteArray &contadores)
    {
        const QString ini = dir.write(QStringLiteral("resources/kolvar.ini"),
                                      "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n" +
                                          contadores);
        programa_ = std::make_unique<ProgramaKolvar>(QStringList{}, livetest::OpcionesRapidas(dir.path(), ini));
        return programa_->Arrancar() && FrmMain;
    }
    // Starts the program with a RiCino counter switched on at the pseudo-terminal, which answers its connect.
    bool ArrancarConRiCino()
    {
        // The unit has to answer while Arrancar is still busy in this thread, hence a second
        // thread for its end of the line. It replies only if %C& is among the bytes read. The join
        // keeps it from reading the terminal while the test itself does so.
        std::thread unidad([this] {
            if (pty.read(5000).contains("%C&"))
                pty.write("%A&");
        });
        const bool arrancado = Arrancar("[RICINO]\r\nPuerto=" + pty.devicePath().toUtf8() + "\r\nActivar=1\r\n");
        unidad.join();
        return arrancado;
    }
    static QStringList Log() { return livetest::TextosRegistro(); }

    testsupport::PtyPair pty;
    testsupport::TempDir dir;
    QTemporaryDir runtime_;
    QByteArray runtimeAnterior_;
    // Declared last and therefore destroyed first, while the folders and the pseudo-terminal it
    // was started with still exist.
    std::unique_ptr<ProgramaKolvar> programa_;
};

TEST_F(VentanaContadores, StartUpOpensTheCounterSwitchedOnInTheSettings)
{
    ASSERT_TRUE(ArrancarConRiCino());
    const QStringList log = Log();
    EXPECT_TRUE(log.contains("RiCino conectando ..."));
    EXPECT_TRUE(log.contains("RiCino conectado"));
    EXPECT_TRUE(log.contains("RiCino Activo"));
    EXPECT_TRUE(FrmMain->Contadores().Abierto(F::Ricino));
    EXPECT_TRUE(FrmMain->ContadorConectado());
    EXPECT_EQ(FrmMain->TextoEstadoContador(), "RiCino");
    FrmMain->close();
    EXPECT_FALSE(FrmMain->Contadores().ComPort1.IsOpen()) << "closing the window closes the port";
}

TEST_F(VentanaContadores, ACounterThatCannotOpenAtStartUpIsSwitchedOffAndTheProgramRuns)
{
    ASSERT_TRUE(Arrancar("[RICINO]\r\nPuerto=/dev/ttyNOTHERE5\r\nActivar=1\r\n"));
    const QStringList log = Log();
    // The reason after the port is left open in the pattern; the anchors and the count of 1 ask
    // for exactly one such line.
    EXPECT_EQ(log.filter(QRegularExpression(
                  QStringLiteral("^Sistema RiCino desactivado \\(/dev/ttyNOTHERE5: .*\\) Para configurarlo utilice la "
                                 "ventana de opciones$")))
                  .size(),
              1);
    // The failure reaches the settings in memory: Activar was 1 in the file and is false now, and
    // no counter type is left active.
    EXPECT_FALSE(Ajustes.Contadores.Ricino.Activar.valor);
    EXPECT_EQ(EstadoContadores.TipoContadorActivo, 0);
}

TEST_F(VentanaContadores, ThePassingsOfTheWindowsMessagesReachTheLapProcessor)
{
    ASSERT_TRUE(Arrancar({}));
    QObject *receptor = &FrmMain->Contadores().Receptor;
    // The last argument packs two 16-bit halves, both 1 here. The log lines below show them as
    // tx=2 and pin state 1, so lanes count from 0 and their transponders from 1, while 1500 comes
    // through unchanged as the milliseconds.
    platform::PostMessage(receptor, WM_SLOT_LANE, 1500, (1 << 16) | 1);
    // No race runs: the lap processor says so.
    ASSERT_TRUE(EsperarHasta([this] {
        return Log().contains(platform::Translate("Lap detection ignored. Clock is stopped. tx: %1; ms: %2").arg(2).arg(1500));
    }));
    EXPECT_TRUE(Log().contains("Detector : DETECTADO (tx=2; estado pin=1)"));
}

TEST_F(VentanaContadores, TheDetectorStartsTheRaceClock)
{
    ASSERT_TRUE(Arrancar({}));
    // Posted, not called: the message is handled when the event loop delivers it, so the clock has
    // to be waited for.
    platform::PostMessage(&FrmMain->Contadores().Receptor, WM_QX_STARTED, 0, 0);
    ASSERT_TRUE(EsperarHasta([] { return FrmMain->CarreraIniciada(); }));
    EXPECT_TRUE(Log().contains("Detector Iniciado"));
    FrmMain->Contadores().Red.CerrarAMBLan();
}

TEST_F(VentanaContadores, ADetectorThatStartsAfterTheStopStartsNoClock)
{
    ASSERT_TRUE(Arrancar({}));
    FrmMain->FinalizarCarrera(true);  // the operator stopped the session before the detector answered
    platform::PostMessage(&FrmMain->Contadores().Receptor, WM_QX_STARTED, 0, 0);
    ASSERT_TRUE(EsperarHasta([this] { return Log().contains("Detector Iniciado"); }));
    EXPECT_FALSE(FrmMain->CarreraIniciada());
    EXPECT_TRUE(Log().contains("Reloj no iniciado: la sesión está detenida"));
    FrmMain->Contadores().Red.CerrarAMBLan();
}

TEST_F(VentanaContadores, RaceControlStartsTheCounterSwitchedOn)
{
    ASSERT_TRUE(ArrancarConRiCino());
    FrmMain->ArrancarDecodificadores();
    EXPECT_EQ(pty.read(), "%I&") << "the unit's clock starts";
    EXPECT_TRUE(FrmMain->CarreraIniciada());
    // The transponder travels in hexadecimal: 1A is 1 × 16 + 10 = 26, the car in the log line
    // awaited.
    pty.write("%L1A,000005DC&");
    // The passing's log line, in the settings' language, Spanish.
    ASSERT_TRUE(EsperarHasta([this] { return !Log().filter("Ricino registra coche: 26;").isEmpty(); }));
    FrmMain->FinalizarCarrera(true);
    EXPECT_EQ(pty.read(), "%F&") << "the end of the race stops it";
}

TEST_F(VentanaContadores, TheOptionsWindowOpensTheRealLinks)
{
    ASSERT_TRUE(Arrancar("[DCD]\r\nPuerto=" + pty.devicePath().toUtf8() + "\r\nActivar=1\r\n"));
    EXPECT_EQ(EstadoContadores.TipoContadorActivo, DatosFamilia(F::DCD).tipo);
    // ConectarClick is a toggle: the first click opens the link and the second closes it. Both the
    // counters and the options page are asked each time, as the two must agree.
    FrmOpciones->ConectarClick(F::DCD);
    EXPECT_TRUE(FrmMain->Contadores().Abierto(F::DCD));
    EXPECT_TRUE(FrmOpciones->Conectado(F::DCD));
    EXPECT_EQ(FrmMain->TextoEstadoContador(), "DirtChamp Design");
    FrmOpciones->ConectarClick(F::DCD);
    EXPECT_FALSE(FrmMain->Contadores().Abierto(F::DCD));
    EXPECT_FALSE(FrmOpciones->Conectado(F::DCD));
    EXPECT_FALSE(FrmMain->ContadorConectado());
}

// "Conectar" on a lap counter's page connects with the address typed there, not the saved one, and leaves the box
// as the operator set it; a link that fails says why in words, on the page and in the log.
TEST_F(VentanaContadores, ConnectTakesTheTypedAddressAndSaysWhyALinkFailed)
{
    QTcpServer decodificador;
    ASSERT_TRUE(decodificador.listen(QHostAddress::LocalHost, 0));
    // This gives a port number that refuses: the system picks a free one, and closing the listener
    // leaves nobody behind it. The first server is still listening meanwhile, so the two numbers
    // differ.
    QTcpServer cerrado;
    ASSERT_TRUE(cerrado.listen(QHostAddress::LocalHost, 0));
    const quint16 libre = cerrado.serverPort();
    cerrado.close();
    ASSERT_TRUE(Arrancar("[KOLVAR_LAN]\r\nServidor=127.0.0.1\r\nPuerto=" + QByteArray::number(libre) +
                         "\r\nActivar=1\r\n"));
    FrmOpciones->show();
    auto *puerto = FrmOpciones->findChild<QLineEdit *>(QStringLiteral("EPuertoKolvarLan"));
    ASSERT_NE(puerto, nullptr);
    QLabel *luz = FrmOpciones->Luz(F::KolvarLCLan);
    // The saved port refuses: the start-up link failed, in words.
    ASSERT_TRUE(EsperarHasta([&] { return luz->text().contains(QStringLiteral("rechazada")); })) << luz->text().toStdString();
    EXPECT_FALSE(Log().filter(QStringLiteral("conexión rechazada")).isEmpty());

    // The insertion replaces the selected text; without the selection the new digits would join
    // the old port.
    puerto->selectAll();
    puerto->insert(QString::number(decodificador.serverPort()));
    FrmOpciones->ConectarClick(F::KolvarLCLan);
    ASSERT_TRUE(EsperarHasta([&] { return FrmOpciones->Conectado(F::KolvarLCLan); })) << luz->text().toStdString();
    // The server accepts nothing by itself in this test, so a pending connection proves that the
    // typed port was dialled.
    EXPECT_TRUE(decodificador.hasPendingConnections());
    // The tick is read from the window's working copy, while Ajustes must still hold the refusing
    // port from the file.
    EXPECT_TRUE(FrmOpciones->Edicion().Contadores.KolvarLCLan.Activar.valor);
    EXPECT_EQ(Ajustes.Contadores.KolvarLCLan.Puerto.valor, QString::number(libre)) << "saved only with Aceptar";

    // Closed, then tried at the refusing port typed again: the box stays ticked and the page says why.
    FrmOpciones->ConectarClick(F::KolvarLCLan);
    // Fatal, because with the link still open the next click would close it instead of dialling
    // the refusing port.
    ASSERT_FALSE(FrmOpciones->Conectado(F::KolvarLCLan));
    puerto->selectAll();
    puerto->insert(QString::number(libre));
    FrmOpciones->ConectarClick(F::KolvarLCLan);
    ASSERT_TRUE(EsperarHasta([&] { return luz->text().contains(QStringLiteral("rechazada")); })) << luz->text().toStdString();
    EXPECT_TRUE(FrmOpciones->Edicion().Contadores.KolvarLCLan.Activar.valor);
    EXPECT_TRUE(FrmOpciones->BotonConectar(F::KolvarLCLan)->isEnabled());
}

TEST_F(VentanaContadores, TheBannerButtonShowsAndHidesTheBannerWindow)
{
    ASSERT_TRUE(Arrancar({}));
    PantallasExternas &e = FrmMain->Externas();
    ASSERT_NE(e.BtnVideoBanner, nullptr);
    e.BtnVideoBanner->trigger();
    EXPECT_TRUE(e.Banner()->isVisible());
    // Integer halving of odd sizes can move each centre by a pixel, hence the small allowance.
    const QPoint centro = e.Banner()->frameGeometry().center();
    EXPECT_LE((centro - FrmMain->frameGeometry().center()).manhattanLength(), 2) << "centred on the race window";
    // Cars that join get their boxes at once, before any lap.
    EXPECT_EQ(e.Banner()->Completo().FilasDibujadas(), 0);
    // Each pasted row is one car, and a later paste adds to the cars already there: 1 row, then 2
    // more, make 3 boxes.
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n"));
    EXPECT_EQ(e.Banner()->Completo().FilasDibujadas(), 1);
    FrmMain->PegarInscripciones(QStringLiteral("0\t2\tBea\n0\t3\tCris\n"));
    EXPECT_EQ(e.Banner()->Completo().FilasDibujadas(), 3);
    e.Banner()->close();
    EXPECT_FALSE(e.BtnVideoBanner->isChecked()) << "closing the banner releases the button";
}

}  // namespace
