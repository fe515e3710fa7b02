#pragma once

// The race window's lap-counter interfaces: one decoder object per device protocol, the detector bindings, the
// slot-lane sampler, the shared serial port and the network lap counters. Opening, starting and closing each
// interface, routing the serial bytes to the decoder of the active protocol, and wiring every event to its handler.
// The options window reaches the links through IInterfacesContador.

#include "ComPort.h"
#include "LapCounterEvents.h"
#include "LapCounterMessages.h"
#include "NetworkLapCounters.h"
#include "uAMBDecoder.h"
#include "uCronoNetDecoder.h"
#include "uDCDDecoder.h"
#include "uKolvarLanDecoder.h"
#include "uKyoshoIC.h"
#include "uMRCDecoder.h"
#include "uOrvidDecoder.h"
#include "uParsiDecoder.h"
#include "uQelmDecoder.h"
#include "uQuinxUSB.h"
#include "uRicinoDecoder.h"
#include "uRobitronicDecoder.h"
#include "uSlotThread.h"
#include "uSpeedTxDecoder.h"
#include "uUlvoDecoder.h"
#include "uVetraDecoder.h"

#include <QTimer>

#include <memory>

namespace timing {

class TSeleccionContador;

// The devices behind the interfaces; tests replace them.
struct TDispositivosContador {
    TQuinxLibrary *libreriaQuinx = nullptr;   // default: the library beside the program
    IPuertoParalelo *puertoParalelo = nullptr;  // default: the machine's parallel ports
    platform::HidBackend *hid = nullptr;        // default: the machine's USB bridges
};

class TInterfacesContador : public IInterfacesContador {
public:
    // `ventana` receives the detector messages that are not the lap counters' own (clock start, clock, stop).
    TInterfacesContador(ILapCounterView &vista, IRaceControl &carrera, IReceptorVueltas &vueltas, QObject *ventana,
                        TAjustesContadores &ajustes, TEstadoContadores &estado,
                        const platform::PerformanceClock &reloj, TDispositivosContador dispositivos = {});
    ~TInterfacesContador() override;
    TInterfacesContador(const TInterfacesContador &) = delete;
    TInterfacesContador &operator=(const TInterfacesContador &) = delete;

    // The window handle of the detectors and of the Kyosho reader.
    TReceptorMensajes Receptor;
    // Kyosho passings on their way from the serial reader thread to the UI thread.
    TBuzonVueltas BuzonKyosho;
    TContextoContador Contexto;
    TEventosContador Eventos;

    TAMBDecoder DecoderAMB;
    TUlvoDecoder DecoderUlvo;
    TDCDDecoder DecoderDCD;
    TParsiDecoder DecoderParsi;
    TOrvidDecoder DecoderOrvid;
    TVetraDecoder DecoderVetra;
    TMRCDecoder DecoderMRC;
    TRicinoDecoder DecoderRicino;
    TRicinoDecoder DecoderKolvarSerie;
    TKolvarLanDecoder DecoderKolvarLan;
    TCrononetDecoder DecoderCronoNet;
    TRobitronicDecoder DecoderRobitronic;
    TQelmDecoder DecoderQelm;
    TSpeedTxDecoder DecoderSpeedTx;
    // A TKyoshoDecoder, or any decoder that reports through OnDetection and OnClockReset (its events run on the
    // serial reader thread).
    std::unique_ptr<TDecoder> DecoderKyosho;
    // A TP3Link, or a device of the tests.
    std::unique_ptr<TP3Protocol> DecoderP3;

    TQuinx DetectorQuinx;
    TQuinxUSB DetectorQuinxUSB;
    TSlotThreadDetector DetectorSlot;

    TComPort ComPort1;
    TContadoresRed Red;
    QTimer AMBTimer;
    // "Robitronic" or "EasyLap": the name the shared Robitronic decoder serves.
    QString NombreContador = QStringLiteral("Robitronic");

    // Takes the links of the settings model (its lap-counter choice), or gives them back (nullptr).
    void UsarSeleccion(TSeleccionContador *seleccion) { seleccion_ = seleccion; }

    // ---- Wiring (once, at creation) ----
    void ConectarEventos();
    void ConectarEventosKyosho();
    void ConectarEventosMRC();
    void ConectarEventosRicino();
    void ConectarEventosVetra();
    void ConectarEventosQelm();
    void ConectarEventosSpeedTransponder();
    void ConectarEventosCronoNet();
    void ConectarEventosKolvarLan();
    void ConectarEventosKolvarSerie();
    void ConectarEventosRobitronic();
    void ConectarEventosOrvid();
    void ConectarEventosUSec();
    void ConectarEventosParsi();
    void ConectarEventosDCD();
    void ConectarEventosAMB();
    void ConectarEventosAMBP3();

    // ---- Opening: a port that cannot be opened raises platform::Exception with the system's reason ----
    void AbrirAMB();
    void AbrirAMB9200();
    void AbrirKyosho();
    void AbrirRobitronic();
    void AbrirEasyLap();
    void AbrirQelm();
    void AbrirUSec();
    void AbrirDCD();
    void AbrirParsi();
    void AbrirOrvid();
    void AbrirSpeedTransponder();
    bool AbrirVetra();
    bool AbrirRicino();
    bool AbrirKolvarSerie();
    bool AbrirMRC();
    bool AbrirSlot();
    bool AbrirQuinx();
    bool AbrirQuinxUSB();
    bool ConectarQuinxUSB(const QString &puerto);
    bool AbrirAMBLan(const QString &host, bool buscar) { return Red.AbrirAMBLan(host, buscar); }
    bool AbrirKolvarLan() { return Red.AbrirKolvarLan(); }
    bool AbrirCronoNet() { return Red.AbrirCronoNet(); }

    // ---- Closing ----
    void CerrarAMB();
    void CerrarAMB9200();
    void CerrarAMBLan();
    void CerrarKyosho();
    void CerrarRobitronic();
    void CerrarEasyLap();
    void CerrarQelm();
    void CerrarUSec();
    void CerrarOrvid();
    void CerrarSpeedTransponder();
    void CerrarParsi();
    void CerrarDCD();
    void CerrarVetra();
    void CerrarRicino();
    void CerrarKolvarSerie();
    void CerrarMRC();
    void CerrarSlot();
    void CerrarQuinx();
    void CerrarQuinxUSB();
    void CerrarKolvarLan();
    void CerrarCronoNet();
    void CerrarOtrosContadores();
    void CerrarContadorActivo();

    // ---- Starting ----
    void ArrancarKyosho();
    void ArrancarUSec();
    void ArrancarOrvid();
    void ArrancarDCD();
    void ArrancarQelm();
    void ArrancarRobitronic();
    void ArrancarEasyLap();
    void ArrancarParsi();
    void ArrancarSpeedTransponder();
    bool ArrancarMRC();
    void ArrancarAMBLan() { Red.ArrancarAMBLan(); }
    void ArrancarKolvarLan() { Red.ArrancarKolvarLan(); }
    void ArrancarCronoNet() { Red.ArrancarCronoNet(); }
    void ArrancarSlot();
    void ArrancarQuinx();
    // Raises "Quinx USB no pudo iniciar la carrera" when the detector does not start.
    void ArrancarQuinxUSB();

    // ---- The shared serial port ----
    void ComPort1AfterOpen();
    void ComPort1Error(const QString &error, bool fatal);
    void ComPort1AfterClose();
    // Logs the chunk and hands it to the decoder of the active serial protocol.
    void ProcesarDatosSerie(const QByteArray &datos);
    void AMBDecodificadorIniciado(qint32 valor);
    void AMBTimerTimer();

    // ---- Start-up: the interfaces switched on in the settings, each in its own protected block ----
    void AbrirContadoresArranque();
    // The start-up timer's step: the AMB LAN interface when it is switched on and idle.
    void AbrirAMBLanArranque();
    // Closes the serial port and the AMB LAN socket when the race window closes.
    void CerrarAlSalir();

    // ---- IInterfacesContador (the options window) ----
    bool Abrir(TFamiliaContador familia) override;
    void Cerrar(TFamiliaContador familia) override;
    bool Abierto(TFamiliaContador familia) const override;
    void ConexionDecoderRobitronic(int tipo) override;
    void DesarmarDecoderRobitronic() override;
    void ControlReenvioAMBP3(bool activo) override;
    void ConfigurarOrvid(bool activo, const QString &puerto) override;
    void AplicarControlCarriles() override;

private:
    // Opens ComPort1 for a decoder: closes the other interfaces, shows this one not connected, lets `preparar` set
    // the port (SetupPort) and opens it; an open port only repeats the port-opened handling.
    void AbrirSerie(const QString &nombre, TComPort::Entrega entrega, const std::function<void()> &preparar);
    // Shows the interface of the active serial protocol as not connected, through its close operation (the port
    // itself is closed already: its device went away).
    void MostrarSerieDesconectada();
    // Closes ComPort1 when `protocolo` owns it, logging `texto` and the port name first.
    void CerrarSerie(std::uint8_t protocolo, const QString &texto, int nivel, const std::function<void()> &antes = {});
    // Start of a line decoder: with the port open the decoder is cleared and started, else `desconectado` is
    // logged.
    void ArrancarDecoder(TDecoder &decoder, const QString &desconectado);
    void SoltarSiNoConectado(bool conectado);
    TDecoder *DecoderDeProtocolo(std::uint8_t protocolo);
    bool KyoshoDisponible();
    void AbrirRobitronicComo(const QString &nombre, TFamiliaContador familia, const QString &puerto);
    void CerrarRobitronicComo(const QString &nombre, TFamiliaContador familia, const TAjustesPuertoConexion &ajustes,
                              const QString &texto);
    void ArrancarRobitronicComo(const QString &desconectado);
    void EscribirComando(const QByteArray &bytes);
    // Logs from any thread: on the UI thread at once, from the reader thread queued.
    void LogSeguro(const QString &texto, int nivel);
    void ConectarMensajes(TDecoder &decoder);
    bool MensajeVentana(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam);
    void ArrancarConexion(TFamiliaContador familia);

    TDispositivosContador dispositivos_;
    TSeleccionContador *seleccion_ = nullptr;
    bool slotConectado_ = false;
};

}  // namespace timing
