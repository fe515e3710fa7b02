#pragma once

#include "PerformanceCounter.h"
#include "WindowMessages.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

class QSplitter;

namespace timing {

class TFrmOpciones;

// The race window: the program's main window. Its creation builds the running program; the race logic lives in
// classes it owns.
class TFrmMain : public QMainWindow, public platform::WindowMessageHandler {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    // False when creation stopped at a fatal step: the program must end.
    bool Creado() const { return creado_; }

    // The one logging call of the timing program. `dorsal` is the race number of the car the line is about.
    void EscribirLog(std::optional<int> dorsal, const QString &texto, int nivel);
    void EscribirLog(const QString &texto, int nivel) { EscribirLog(std::nullopt, texto, nivel); }

    // True while the race clock runs.
    bool CarreraIniciada() const { return ContadorInicio > 0; }
    // Race time in days since the clock started; 0 before the start.
    double LeerTiempoCarrera() const;

    // The one-shot start-up step once the message loop runs.
    void TimerStartupTimer();

    // Brings the window back from the task bar to the front (a second copy of the program was started).
    void RestaurarInstancia();

    platform::LRESULT windowMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // Performance-counter value at the clock start; 0 while no race runs.
    std::int64_t ContadorInicio = 0;
    std::int64_t FrecuenciaContador = 0;

    // Where the closing step saves the settings; tests point it elsewhere.
    bool GuardarAlCerrar = true;

    // ---- Lap-counter interfaces, device events and race time (uFrmMainContadores.cpp) ----
    // Creation step (after race control): every decoder and detector, their events wired, race control given the
    // lap counters, the lap counters switched on opened.
    void CrearContadores();
    // Start-up timer step: the AMB LAN lap counter when it is switched on and idle.
    void AbrirAMBLanArranque();
    // Closing step: the lap counters' serial port and the AMB LAN socket.
    void CerrarContadores();
    // The lap-counter interfaces (after CrearContadores).
    class TInterfacesContador &Contadores() const;
    // The displays the lap counters report to; while not set, the log and the options window's connection
    // displays, with the status going to race control's displays.
    class ILapCounterView *VistaContadores = nullptr;
    // The lap-counter status as last shown: connected, and the text ("Sin conexión" when not connected).
    bool ContadorConectado() const;
    QString TextoEstadoContador() const;
    std::shared_ptr<class TContadoresVentana> contadores_;

    // ---- Race clock, session start, lap processor, classification, end of race (uFrmMainCarrera.cpp) ----
    // Race control, owned here; its handlers below are the race window's entry points.
    std::unique_ptr<class TCarrera, void (*)(class TCarrera *)> Carrera{nullptr, nullptr};
    void CrearCarrera();
    // Where every lap source delivers its passings.
    class IReceptorVueltas &ReceptorVueltas();
    void Vuelta(const QString &origen, class TCoche *coche, const QString &transponder, std::int64_t ms,
                class TCoche *piloto, int impactos, int intensidad);
    void ArrancarReloj();
    void ArrancarDecodificadores();
    void TimerCronoTimer();
    void TimerLanzadaTimer();
    void BtnPausaClick();
    void BtnInicioClick();
    void BtnEntrenarClick();
    void PrepararCarrera(bool practica, bool preguntar, bool porPiloto);
    void IniciarDetenerCarrera(bool preguntar);
    void ActualizarClasificacion();
    bool VerificarFinCarrera(class TCoche *coche, double t);
    void FinalizarCarrera(bool sinReinicio);
    void CalcularVentanaRelevo();
    void SimularDeteccion(const QString &transponder);
    // The detector's clock notice: the race clock follows it.
    void RelojDetector(std::int64_t ms);
    bool FormCloseQuery();
    QTimer TimerCrono;
    QTimer TimerLanzada;
    std::unique_ptr<struct PiezasCarrera, void (*)(struct PiezasCarrera *)> piezasCarrera_{nullptr, nullptr};
    platform::SystemPerformanceClock relojCarrera_;


    // ---- Car list, entries, start order, parameters, status, layout, commands (uFrmMainLista.cpp and others) ----

    // ---- Pipe to the manager, races handed over, results and exports (uFrmMainGestor.cpp) ----

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool CrearLog();
    bool AbrirBaseDatos();
    void CargarClases();
    void CargarCarreraInicial();

    bool creado_ = false;
    QWidget *PanelVentanasConsola = nullptr;
    QWidget *PanelLog = nullptr;
    QWidget *PanelLapLog = nullptr;
    QSplitter *Splitter2 = nullptr;
    QTimer TimerStartup;
};

inline TFrmMain *FrmMain = nullptr;

}  // namespace timing
