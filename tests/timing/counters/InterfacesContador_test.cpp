#include "InterfacesContador.h"

#include "LapCounterTestSupport.h"
#include "PtyPair.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "uKolvar.h"

#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

using namespace timing;
using namespace lapcountertest;
using F = TFamiliaContador;

namespace {

// The race window as the receiver of the messages that are not the lap counters' own.
class Ventana : public QObject, public platform::WindowMessageHandler {
public:
    // Writes the message number in hexadecimal and both parameters in decimal, so message 0x401
    // with zero parameters reads "401 0 0".
    platform::LRESULT windowMessage(unsigned message, platform::WPARAM w, platform::LPARAM l) override
    {
        mensajes << QStringLiteral("%1 %2 %3").arg(message, 0, 16).arg(w).arg(l);
        return 0;
    }
    // Window messages travel as Qt events; whatever HandleWindowMessage does not take goes on to
    // QObject as usual.
    bool event(QEvent *e) override { return platform::HandleWindowMessage(this, e) || QObject::event(e); }
    QStringList mensajes;
};

// Stands for a binary decoder whose port delivers on the reader thread: "T<tx> <ms>" lines are passings, "R" the
// clock reset; StartCommand gives "S". It notes the threads it ran on.
class DecoderLector : public TDecoder {
public:
    QByteArray StartCommand() override
    {
        arranqueEnLector = QThread::currentThread() != qApp->thread();
        return "S";
    }
    // Starts true and stays so only while each complete line is parsed off the main thread. Both
    // flags are atomic because the reader thread writes them and the test reads them.
    std::atomic<bool> eventosEnLector{true};
    std::atomic<bool> arranqueEnLector{false};

protected:
    // Bytes wait in Buffer until a newline, so a line split over several chunks is still read
    // whole. "T3F2A 2500" gives transponder 3F2A at 2500 ms, with the hits fixed at 3.
    void ParseChunk(const QByteArray &chunk) override
    {
        for (char b : chunk) {
            if (b != '\n') {
                Buffer.append(b);
                continue;
            }
            // The line is copied and Buffer emptied before any handler is called, so the next line
            // starts from an empty buffer whatever the handler does.
            const QByteArray linea = Buffer;
            Buffer.clear();
            eventosEnLector = eventosEnLector && QThread::currentThread() != qApp->thread();
            if (linea == "R" && OnClockReset) {
                OnClockReset(*this, 0);
            } else if (linea.startsWith('T') && OnDetection) {
                const QList<QByteArray> partes = linea.mid(1).split(' ');
                TDetection p;
                // value() gives an empty array for a missing field, so a line without a time
                // yields 0 ms instead of an index out of range.
                p.Transponder = QString::fromLatin1(partes.value(0));
                p.TimeMs = partes.value(1).toInt();
                p.Hits = 3;
                OnDetection(*this, p);
            }
        }
    }
};

// A port of recorded ECP samples: lane bits low mean a car.
class PuertoEcp : public IPuertoParalelo {
public:
    // Only address 0x778 carries samples; other addresses read 0. Each read takes one sample, and
    // once the queue is empty the last one repeats, so the lanes hold their state however often
    // the port is polled. Before the first sample it reads 0xFF, no car on a lane.
    std::uint8_t Inp(unsigned address) override
    {
        const std::lock_guard lock(mutex);
        if (address != 0x778)
            return 0;
        if (!muestras.empty()) {
            ultima = muestras.front();
            muestras.pop_front();
        }
        return ultima;
    }
    void Out(unsigned, std::uint8_t) override {}
    std::mutex mutex;
    std::deque<std::uint8_t> muestras;
    std::uint8_t ultima = 0xFF;
};

class InterfacesContadorTest : public ::testing::Test, protected RaceWindowStandIns {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(pty.isOpen());
        carrera.pausa = Dias(500);
        // The flag is global, so its value is kept here and put back in TearDown for the tests
        // that follow.
        ocultar_ = OcultarDepuracion;
        OcultarDepuracion = false;
        c.ConectarEventos();
    }
    void TearDown() override { OcultarDepuracion = ocultar_; }

    // What the interfaces do when the options switch a serial family on.
    void Activar(F f)
    {
        // The three settings belong together: with the protocol left unset the port opens and logs
        // its input, but no decoder gets the bytes. It writes them directly, without the checks
        // and closings that TSeleccionContador::Click brings.
        ajustes.Activar(f) = true;
        estado.TipoContadorActivo = DatosFamilia(f).tipo;
        estado.ProtocoloSerieActivo = std::uint8_t(DatosFamilia(f).protocolo);
    }
    QStringList Vueltas() const
    {
        QStringList out;
        for (const TVueltaRecibida &v : vueltas.Vueltas)
            out << QStringLiteral("%1 %2 %3").arg(v.origen, v.transponder).arg(v.ms);
        return out;
    }
    // A device that answers `respuesta` to every `peticion`, from a thread of its own while the exchange waits.
    std::thread Dispositivo(const QByteArray &peticion, const QByteArray &respuesta)
    {
        // Request and answer are captured by value because the thread outlives this call. The
        // caller has to join it: destroying a std::thread that is still joinable ends the program,
        // and the thread uses pty.
        return std::thread([this, peticion, respuesta] {
            if (pty.read(3000).contains(peticion))
                pty.write(respuesta);
        });
    }

    testsupport::PtyPair pty;
    Ventana ventana;
    TQuinxLibrary libreria{QStringLiteral(FAKE_QXEVENTU_PATH)};
    PuertoEcp paralelo;
    // Declared after the window, the library and the parallel port it is given, so it is built
    // after them and destroyed before them.
    TInterfacesContador c{vista, carrera, vueltas, &ventana, ajustes, estado, reloj, {&libreria, &paralelo}};
    bool ocultar_ = true;
};

TEST_F(InterfacesContadorTest, ADcdCounterOnASerialPortDeliversRaceTimes)
{
    ajustes.DCD.Puerto = pty.devicePath();
    Activar(F::DCD);
    c.AbrirDCD();
    EXPECT_TRUE(vista.Tiene("3 Comm Port Open: " + pty.devicePath()));
    EXPECT_EQ(vista.estados.last(), "on DirtChamp Design");
    EXPECT_TRUE(vista.conexiones.contains("DCD TimeR 1"));
    EXPECT_EQ(c.ComPort1.Line().BaudRate, 115200);

    c.ArrancarDCD();
    EXPECT_EQ(pty.read(), "1\r") << "the start request";
    pty.write("SYNC: 50000\r\n");
    ASSERT_TRUE(EsperarHasta([&] { return carrera.relojArrancado == 1; }));
    EXPECT_TRUE(vista.Tiene("3 Starting DCD message processing"));
    EXPECT_TRUE(vista.Tiene("3 SYNC received. Time=50000"));

    TCoche *coche = carrera.AgregarCoche(QStringLiteral("0042"), 42);
    // The second record is cut in two writes and must come out as one passing. Times count from
    // the SYNC at 50000 and lose the 500 ms pause: 51234 gives 734 and 62000 gives 11500.
    pty.write("ID: 0042 51234\r\nID: 0042 ");
    pty.write("62000\r\n");
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 2; }));
    EXPECT_EQ(Vueltas(), (QStringList{"A 0042 734", "A 0042 11500"}));
    EXPECT_EQ(vueltas.Vueltas[0].coche, coche);
    EXPECT_EQ(vueltas.Vueltas[0].hilo, std::this_thread::get_id()) << "passings reach the lap processor on the UI thread";
    EXPECT_TRUE(vista.Tiene("3 DCD detection. tx=0042; ms=734"));
    EXPECT_FALSE(vista.Con("6 INPUT :").isEmpty());
}

TEST_F(InterfacesContadorTest, BytesWithoutASerialProtocolAreOnlyLogged)
{
    ajustes.DCD.Puerto = pty.devicePath();
    // Activar is not called here, so the port is opened by hand while no serial protocol is
    // active.
    c.AbrirDCD();
    c.ArrancarDCD();
    pty.write("SYNC: 1\r\nID: 0042 51234\r\n");
    ASSERT_TRUE(EsperarHasta([&] { return !vista.Con("6 INPUT :").isEmpty(); }));
    // Seeing the input logged does not prove that nothing follows, so the event loop runs a little
    // longer before the absence of laps is checked.
    Procesar(100);
    EXPECT_TRUE(vueltas.Vueltas.isEmpty());
    EXPECT_EQ(carrera.relojArrancado, 0);
}

TEST_F(InterfacesContadorTest, SwitchingSerialCountersReconfiguresThePort)
{
    TSeleccionContador seleccion(ajustes, estado, c);
    // Ties the selection to the interfaces, so that opening and closing a counter and its tick in
    // the options stay in step.
    c.UsarSeleccion(&seleccion);
    ajustes.Ulvo.Puerto = pty.devicePath();
    ajustes.Ricino.Puerto = pty.devicePath();
    seleccion.Click(F::Ulvo, true);
    ASSERT_TRUE(c.Abrir(F::Ulvo));
    EXPECT_EQ(c.ComPort1.Line().BaudRate, 115200);
    EXPECT_TRUE(c.Abierto(F::Ulvo));

    // Both families share ComPort1, so choosing the second one has to close the first and, on
    // opening, change the speed from 115200 to 19200.
    seleccion.Click(F::Ricino, true);
    // The device must be listening on its own thread before Conectar, which blocks this one while
    // it waits for the answer.
    std::thread dispositivo = Dispositivo("%C&", "%A&");
    seleccion.Conectar(F::Ricino);  // its connect button: opens and checks the unit
    dispositivo.join();
    EXPECT_TRUE(vista.Tiene("6 Closing port ULVO " + pty.devicePath()));
    EXPECT_FALSE(c.Abierto(F::Ulvo));
    EXPECT_TRUE(c.Abierto(F::Ricino));
    EXPECT_EQ(c.ComPort1.Line().BaudRate, 19200);
    EXPECT_TRUE(vista.Tiene("3 RiCino conectado"));
    EXPECT_EQ(estado.ProtocoloSerieActivo, 9);
    EXPECT_TRUE(ajustes.Ricino.Activar.valor);

    // Both fields are hexadecimal: 1A is transponder 26, and 5DC is 1500 ms, which less the pause
    // of 500 leaves 1000.
    pty.write("%L1A,000005DC&");
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 1; }));
    EXPECT_EQ(Vueltas(), QStringList{"A 26 1000"});

    seleccion.Click(F::Ricino, false);
    EXPECT_EQ(pty.read(), "%F&") << "the stop frame before closing";
    EXPECT_FALSE(c.ComPort1.IsOpen());
}

TEST_F(InterfacesContadorTest, AUnitThatDoesNotAnswerIsNotConnected)
{
    TSeleccionContador seleccion(ajustes, estado, c);
    c.UsarSeleccion(&seleccion);
    ajustes.KolvarLCSerie.Puerto = pty.devicePath();
    // No device thread is started, so the check made by this click gets no answer and the click
    // undoes itself: option unticked, port closed.
    seleccion.Click(F::KolvarLCSerie, true);
    EXPECT_TRUE(vista.Tiene("4 Kolvar no conectado"));
    EXPECT_FALSE(ajustes.KolvarLCSerie.Activar.valor) << "the options untick a counter that does not answer";
    EXPECT_FALSE(c.ComPort1.IsOpen());
}

TEST_F(InterfacesContadorTest, APortThatCannotBeOpenedLeavesTheCounterOff)
{
    ajustes.DCD.Puerto = QStringLiteral("/dev/ttyNOTHERE7");
    Activar(F::DCD);
    // The same failure shows in two ways: AbrirDCD lets the exception through to its caller, while
    // Abrir turns it into false. Between the two calls the deactivation line is logged just once.
    EXPECT_THROW(c.AbrirDCD(), platform::Exception) << "the race preparation sees the failure";
    EXPECT_FALSE(c.Abrir(F::DCD));
    const QStringList lineas = vista.Con("4 Sistema DCD TimeR desactivado (/dev/ttyNOTHERE7: ");
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_TRUE(lineas[0].endsWith(") Para configurarlo utilice la ventana de opciones"));
    EXPECT_FALSE(c.Abierto(F::DCD));
}

TEST_F(InterfacesContadorTest, AtStartUpACounterThatCannotOpenIsSwitchedOff)
{
    TSeleccionContador seleccion(ajustes, estado, c);
    c.UsarSeleccion(&seleccion);
    ajustes.Vetra.Comm = QStringLiteral("/dev/ttyNOTHERE8");
    Activar(F::Vetra);
    // Start-up must go on without the missing device, so the failure raises nothing here: it is
    // logged, the option is unticked and the active counter type goes back to 0.
    c.AbrirContadoresArranque();
    EXPECT_TRUE(vista.Tiene("1 Conectando con sistema VETRA ..... "));
    EXPECT_TRUE(vista.Tiene("4 Sistema VETRA desactivado (No se puede conectar con sistema Vetra) Para configurarlo "
                            "utilice la ventana de opciones"));
    EXPECT_FALSE(ajustes.Vetra.Activar.valor);
    EXPECT_EQ(estado.TipoContadorActivo, 0);
}

TEST_F(InterfacesContadorTest, ASerialPortLostDuringARaceEndsIt)
{
    // The reader meets the hang-up as EIO while the kernel is still at it, or as a read of 0 bytes once it is done,
    // with whatever errno the thread was left with.
    const struct {
        const char *caso;
        bool antesDeLeer;
    } casos[] = {
        {"closed while the reader waits", false},
        {"hung up before the reader looks", true},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        testsupport::PtyPair otro;
        ASSERT_TRUE(otro.isOpen());
        // Both cases run on one fixture, so what the first left in the log, the race and the
        // alarms is cleared. The status lists are left alone because only their last entry is
        // compared.
        vista.log.clear();
        carrera.finalizada = 0;
        carrera.alarmas.clear();
        // Through a link of its own: the port's lock is named after it, not after a terminal number that other
        // programs running tests may be given as soon as this one lets it go.
        const testsupport::TempDir carpeta;
        const QString puerto = carpeta.file(QStringLiteral("ttyDCD"));
        ASSERT_TRUE(QFile::link(otro.devicePath(), puerto));
        ajustes.DCD.Puerto = puerto;
        Activar(F::DCD);
        c.AbrirDCD();
        // With a race running, the lost port ends the race and sounds an alarm; a port closed
        // outside a race only logs.
        carrera.iniciada = true;
        if (caso.antesDeLeer) {
            // Hanging up on the reader's own thread keeps the reader from looking at the port
            // until the hang-up is done. errno belongs to a thread, so it has to be set on that
            // thread as well.
            c.ComPort1.EnLector([&] {
                otro.close();
                errno = ENOTTY;  // as QSerialPort's own ioctls on a terminal leave it
            });
        } else {
            otro.close();
        }
        ASSERT_TRUE(EsperarHasta([&] { return carrera.finalizada == 1; }));
        const QString nombre = ajustes.DCD.Puerto.valor;
        // A dead terminal keeps waking whoever waits on it, so the first error has to stop the
        // reader.
        EXPECT_EQ(vista.Con("Comm port Error: ").size(), 1) << "one error, not one per wake-up of the reader";
        EXPECT_TRUE(vista.Tiene("3 Comm port Error: " + nombre));
        EXPECT_TRUE(vista.Tiene("4 " + nombre + " Error fatal en puerto serie"));
        EXPECT_EQ(vista.Con("4 Puertos detectados: ").size(), 1);
        EXPECT_TRUE(vista.Tiene("3 Puerto " + nombre + " cerrado"));
        EXPECT_TRUE(vista.Tiene("1 El sistema de detección se ha desconectado"));
        EXPECT_EQ(carrera.alarmas, QList<int>{6});
        EXPECT_FALSE(c.ComPort1.IsOpen());
        EXPECT_EQ(vista.estados.last(), "off DirtChamp Design") << "the toolbar no longer shows it connected";
        EXPECT_EQ(vista.conexiones.last(), "DCD TimeR 0");
    }
}

TEST_F(InterfacesContadorTest, ClosingOutsideARaceOnlyLogs)
{
    ajustes.DCD.Puerto = pty.devicePath();
    Activar(F::DCD);
    c.AbrirDCD();
    c.CerrarDCD();
    EXPECT_TRUE(vista.Tiene("6 Cerrando puerto DCD TimeR " + pty.devicePath()));
    EXPECT_TRUE(vista.Tiene("3 Puerto " + pty.devicePath() + " cerrado"));
    EXPECT_EQ(carrera.finalizada, 0);
    EXPECT_TRUE(carrera.alarmas.isEmpty());
}

TEST_F(InterfacesContadorTest, KyoshoEventsRunOnTheReaderAndArriveAsMessages)
{
    auto *kyosho = new DecoderLector;
    // DecoderKyosho takes ownership; the raw pointer is kept only to look at the flags and is
    // valid until the decoder is replaced or c goes.
    c.DecoderKyosho.reset(kyosho);
    // The handlers sit on the decoder object, so a replaced decoder has none until they are
    // connected again.
    c.ConectarEventosKyosho();
    ajustes.Kyosho.Puerto = pty.devicePath();
    Activar(F::Kyosho);
    c.AbrirKyosho();
    EXPECT_EQ(c.ComPort1.Line().BaudRate, 38400);
    c.ArrancarKyosho();
    EXPECT_EQ(pty.read(), "S");
    EXPECT_TRUE(kyosho->arranqueEnLector);
    EXPECT_TRUE(carrera.cronoLemans) << "the clock starts on the first detection";

    pty.write("R\n");
    ASSERT_TRUE(EsperarHasta([&] { return carrera.relojArrancado == 1; }));
    EXPECT_TRUE(vista.Tiene("3 Kyosho IC Tag clock reset done"));
    EXPECT_EQ(vista.estados.last(), "on Kyosho IC Tag");

    pty.write("T3F2A 2500\n");
    // The passing is logged with the pause taken off, 2500 to 2000 ms, though without a race it
    // makes no lap. Waiting for this line before setting iniciada keeps it from being counted as a
    // passing of the race.
    ASSERT_TRUE(EsperarHasta([&] { return vista.Tiene("3 Kyosho IC Tag Detection. tx=3F2A; ms=2000; hits=3"); }));
    EXPECT_TRUE(vueltas.Vueltas.isEmpty()) << "no race yet";
    carrera.iniciada = true;
    pty.write("T3F2A 3000\nT0001 3100\n");
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 2; }));
    EXPECT_EQ(Vueltas(), (QStringList{"A 3F2A 2500", "A 0001 2600"}));
    EXPECT_EQ(vueltas.Vueltas[0].hilo, std::this_thread::get_id());
    EXPECT_TRUE(kyosho->eventosEnLector);
    // Passings cross from the reader to the main thread through this mailbox; one left over would
    // be a passing whose message was not handled.
    EXPECT_EQ(c.BuzonKyosho.Pendientes(), 0u);
}

TEST_F(InterfacesContadorTest, AKyoshoReaderKeepsEveryPassingAfterABadRecord)
{
    // The real decoder on the reader thread: a record with no tag identity, then cars 0.3 s apart or less.
    ajustes.Kyosho.Puerto = pty.devicePath();
    Activar(F::Kyosho);
    c.AbrirKyosho();
    c.ArrancarKyosho();
    EXPECT_EQ(pty.read(), QByteArray::fromHex("31040134"));
    pty.write("_");
    // The clock has to be running and the race marked as started before the records are written,
    // or the passings would be logged without becoming laps.
    ASSERT_TRUE(EsperarHasta([&] { return carrera.relojArrancado == 1; }));
    carrera.iniciada = true;

    const QByteArray uno = QByteArray::fromHex("01021234567805FFFFFFFF");
    const QByteArray dos = QByteArray::fromHex("01028765432105FFFFFFFF");
    pty.write(QByteArray::fromHex("01020000000005FFFFFFFF"));
    // The chunks try the record boundaries: two whole records, then one cut after 4 of its 11
    // bytes, whose other 7 come joined to a further record. Four passings in this order show that
    // neither the bad record before them nor the cut loses or shifts bytes.
    const QByteArray registros[] = {uno, dos, uno.left(4), uno.mid(4) + dos};
    for (const QByteArray &r : registros)
        pty.write(r);
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 4; }));
    QStringList transponders;
    for (const TVueltaRecibida &v : vueltas.Vueltas)
        transponders << v.transponder;
    EXPECT_EQ(transponders, (QStringList{"12345678", "87654321", "12345678", "87654321"}));
    EXPECT_EQ(vista.Con("3 Kyosho record implausible (no tag identity)").size(), 1);
}

TEST_F(InterfacesContadorTest, AKyoshoReaderWithoutItsDecoderReportsIt)
{
    // Without a decoder the start must report the lack and return before it touches the port.
    c.DecoderKyosho.reset();
    c.ArrancarKyosho();
    EXPECT_TRUE(vista.Tiene("4 Kyosho IC Tag decoder not available"));
    EXPECT_FALSE(c.ComPort1.IsOpen());
}

TEST_F(InterfacesContadorTest, AmbWakesTheDecoderAndGivesUpAfterItsTimeOut)
{
    ajustes.AMB.Puerto = pty.devicePath();
    Activar(F::AMB);
    c.AbrirAMB();
    EXPECT_TRUE(vista.Tiene("3 Searching for AMB decoder"));
    EXPECT_EQ(pty.read(), QByteArray("\x01\r\n"));
    // The timer is checked as armed for 5000 ms, and its handler is called by hand below so that
    // the test need not wait that long.
    EXPECT_TRUE(c.AMBTimer.isActive());
    EXPECT_EQ(c.AMBTimer.interval(), 5000);
    // The repeat sends the wake-up again and logs the port as open a second time, but opens
    // nothing anew.
    c.AbrirAMB();
    EXPECT_EQ(pty.read(), QByteArray("\x01\r\n")) << "an open port repeats the port-opened handling";
    EXPECT_EQ(vista.Con("Comm Port Open").size(), 2);
    c.AMBTimerTimer();
    EXPECT_TRUE(vista.Tiene("4 AMBrc Decoder not found"));
    EXPECT_TRUE(vista.Tiene("3 Closing AMB port " + pty.devicePath()));
    EXPECT_FALSE(c.ComPort1.IsOpen());
    EXPECT_FALSE(c.AMBTimer.isActive());
}

TEST_F(InterfacesContadorTest, SlotLanesBecomePassingsOfTheLaneNumber)
{
    ajustes.Slot.Activar = true;
    ajustes.Slot.ModoECP = true;
    ajustes.Slot.PausaMuestras = QStringLiteral("0");
    {
        // PuertoEcp::Inp takes the same lock for each sample, so the queue is filled as a whole.
        const std::lock_guard lock(paralelo.mutex);
        // 0xFB has bit 2 cleared, counted from 0, which is lane 3. The two equal samples are one
        // car standing on the lane; the return to 0xFF is its leaving. That makes two logged
        // changes but a single passing.
        paralelo.muestras = {0xFF, 0xFB, 0xFB, 0xFF};
    }
    c.ArrancarSlot();
    EXPECT_EQ(vista.estados.last(), "on Slot");
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 1; }));
    EXPECT_EQ(vueltas.Vueltas[0].transponder, "3");
    c.CerrarSlot();
    // CerrarSlot does not wait for the sampling to finish: its closing totals arrive later and
    // have to be polled for.
    ASSERT_TRUE(EsperarHasta([&] { return !vista.Con("3 Total tiempo=").isEmpty(); }));
    EXPECT_EQ(vista.Con("3 Detector : DETECTADO (tx=3; estado pin=").size(), 2);
    // Messages 0x401 and 0x404 are the two expected here, one each for start and stop.
    EXPECT_TRUE(ventana.mensajes.filter(QRegularExpression("^40[14] ")).size() == 2)
        << "start and stop go on to the race window";
}

// The end of a race closes the parallel-port interfaces; those switched off leave the connected counter's status.
TEST_F(InterfacesContadorTest, ClosingInterfacesThatAreOffKeepsTheCounterShownConnected)
{
    struct Caso {
        const char *nombre;
        void (TInterfacesContador::*cerrar)();
    };
    const Caso casos[] = {
        {"slot", &TInterfacesContador::CerrarSlot},
        {"parallel-port detector", &TInterfacesContador::CerrarQuinx},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // The status is set for another counter first, so any status written by closing an
        // interface that is off would replace it and show as the last entry.
        c.Eventos.MostrarEstado(true, QStringLiteral("Kolvar"));
        (c.*caso.cerrar)();
        EXPECT_EQ(vista.estados.last(), "on Kolvar");
    }
}

TEST_F(InterfacesContadorTest, TheUsbDetectorConnectsStartsAndDeliversPassings)
{
    testsupport::TempDir dir;
    // Set before the library is used, so that its call log goes into the temporary directory, and
    // removed again at the end of the test.
    qputenv("FAKE_QX_LOG", dir.file(QStringLiteral("calls.log")).toLocal8Bit());
    EXPECT_TRUE(c.AbrirQuinxUSB());
    EXPECT_TRUE(vista.Tiene("3 Detecting Quinx USB Connection port"));
    EXPECT_TRUE(vista.Tiene("3 Quinx USB Connection. Port=/dev/ttyFAKE0, RC=1"));
    EXPECT_TRUE(vista.Tiene("3 Quinx Conectado"));
    EXPECT_TRUE(c.Eventos.QuinxUSBConectado);
    // No port was set in the options: the one the detector reports is stored there.
    EXPECT_EQ(ajustes.QuinxUSB.Puerto.valor, "/dev/ttyFAKE0");
    EXPECT_TRUE(c.AbrirQuinxUSB()) << "connected already";

    c.ArrancarQuinxUSB();
    ASSERT_TRUE(EsperarHasta([&] { return vueltas.Vueltas.size() == 1; }));
    EXPECT_EQ(Vueltas(), QStringList{"A 42 734"});
    EXPECT_TRUE(ventana.mensajes.contains("401 0 0"));

    carrera.iniciada = true;
    {
        // Closing during a race asks first. Each scripted answer lives in its own block, so the
        // "No" is gone before the "Yes" takes its place.
        testsupport::ScriptedPrompt no({platform::Button::No});
        c.CerrarQuinxUSB();
        EXPECT_EQ(no.shown.size(), 1);
        EXPECT_TRUE(c.Eventos.QuinxUSBConectado);
    }
    {
        testsupport::ScriptedPrompt si({platform::Button::Yes});
        c.CerrarQuinxUSB();
        EXPECT_FALSE(c.Eventos.QuinxUSBConectado);
        EXPECT_TRUE(vista.Tiene("3 Quinx desconectado"));
    }
    qunsetenv("FAKE_QX_LOG");
}

TEST(InterfacesContadorQuinx, TheUsbDetectorBindingWritesToTheRaceWindowsLog)
{
    RaceWindowStandIns s;
    // Structured bindings go by position, so the names must follow the order in which
    // RaceWindowStandIns declares its members.
    auto &[vista, carrera, vueltas, ajustes, estado, reloj] = s;
    testsupport::TempDir dir;
    // The path lies in an empty temporary directory, so loading the library is bound to fail; the
    // test builds its own interfaces because the fixture's are given a library that loads.
    TQuinxLibrary ausente(dir.file(QStringLiteral("libqxeventu.so")));
    TInterfacesContador c{vista, carrera, vueltas, nullptr, ajustes, estado, reloj, {&ausente, nullptr}};
    testsupport::ScriptedPrompt prompt;
    EXPECT_FALSE(c.AbrirQuinxUSB());
    EXPECT_TRUE(vista.Tiene("4 Error loading Quinx USB library (qxeventu.dll)"));
    EXPECT_FALSE(vista.Con("6 " + dir.file(QStringLiteral("libqxeventu.so"))).isEmpty());
    EXPECT_TRUE(vista.Tiene("4 Quinx USB Connection failed. Port not detected"));
}

TEST_F(InterfacesContadorTest, AUsbDetectorThatCannotStartRaises)
{
    // AbrirQuinxUSB was not called before, so there is no connected detector to start. The status
    // must read "off" even though the call ends in an exception.
    EXPECT_THROW(c.ArrancarQuinxUSB(), platform::Exception);
    EXPECT_EQ(vista.estados.last(), "off Quinx");
}

TEST_F(InterfacesContadorTest, TheParallelPortDetectorIsNeverConnected)
{
    EXPECT_FALSE(c.AbrirQuinx());
    EXPECT_TRUE(c.AbrirSlot());
}

TEST_F(InterfacesContadorTest, CloseOthersSparesTheActiveCounter)
{
    ajustes.DCD.Puerto = pty.devicePath();
    Activar(F::DCD);
    c.AbrirDCD();
    c.CerrarOtrosContadores();
    EXPECT_TRUE(c.ComPort1.IsOpen());
    // Set directly to a type other than that of the open counter, which makes the open one an
    // "other" and gets its port closed.
    estado.TipoContadorActivo = 4;
    c.CerrarOtrosContadores();
    EXPECT_FALSE(c.ComPort1.IsOpen());
}

}  // namespace
