#pragma once

#include "CarListColumns.h"
#include "CarListMenu.h"
#include "CarListModel.h"
#include "ColourScheme.h"
#include "EntryCheck.h"
#include "LapCounterStatus.h"
#include "MonitorCarrera.h"
#include "PerformanceCounter.h"
#include "RaceParameters.h"
#include "RaceControl.h"
#include "RaceWindowServices.h"
#include "WindowMessages.h"
#include "uAjustesContadores.h"
#include "uAjustesServicios.h"
#include "uConfig.h"
#include "uListaRecords.h"
#include "uListaVueltas.h"

#include <QDateTime>
#include <QMainWindow>
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QKeyEvent;
class QRadioButton;
class QSessionManager;
class QSplitter;
class QImage;
class QToolBar;

namespace platform {
class IniFile;
}
class QTreeView;

namespace timing {

class TFrmOpciones;
struct TListaImpresion;
struct TFuentesHelpdesk;
struct TDispositivosContador;

// The race window: the program's main window. Its creation builds the running program; the race logic lives in
// classes it owns.
class TFrmMain : public QMainWindow, public platform::WindowMessageHandler {
    Q_OBJECT
public:
    // `dispositivos`: the devices behind the lap counters (tests replace them); null for the machine's own.
    explicit TFrmMain(QWidget *parent = nullptr, const TDispositivosContador *dispositivos = nullptr);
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
    // lap counters. AbrirInterfacesActivadas opens the ones switched on, once the settings are loaded.
    void CrearContadores();
    // Start-up timer step: the AMB LAN lap counter when it is switched on and idle.
    void AbrirAMBLanArranque();
    // Closing step: the lap counters' serial port and the AMB LAN socket.
    void CerrarContadores();
    // The lap-counter interfaces (after CrearContadores).
    class TInterfacesContador &Contadores() const;
    // The displays the lap counters report to; while not set, the log and the options window's connection
    // displays, with the status going to the window.
    class ILapCounterView *VistaContadores = nullptr;
    // The lap-counter status as last shown: connected, and the text ("Sin conexión" when not connected).
    bool ContadorConectado() const { return contadorConectado_; }
    QString TextoEstadoContador() const { return estadoContador_; }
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
    // Car list: retire a car ("&Detener crono"), a stop-and-go penalty, read the classification.
    void FinalizarPiloto1Click();
    void StopGo1Click();
    void Leerclasificacin1Click();
    // Race control's dialogs as the window shows them.
    RaceDialogs &Dialogos();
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

    // Creation (uFrmMain.cpp): what the creation built, in order; and whether the program must end once created.
    const QStringList &PasosCreacion() const { return pasosCreacion_; }
    bool TerminacionSolicitada() const { return terminar_; }
    // The parts other pieces build; the window keeps do-nothing defaults until they are set.
    void AsignarServicios(IGestorCarreras *gestor, IServicioVisores *visores);
    IInterfacesContador &InterfacesContador();
    IGestorCarreras &Gestor() { return *gestor_; }

    // The race's objects: race control's session (definition, laps, records, race parameters) and the window's
    // car list in its shown order.
    TSesionCarrera &Sesion();
    TConfiguracion &Configuracion();
    TListaVueltas &VueltasSesion();
    const TListaCoches &ListaCoches() const { return modeloCoches_->Coches(); }
    CarListModel &ModeloCoches() { return *modeloCoches_; }
    bool Arrancando() const { return arrancando_; }
    // The desktop session may end only while no race runs.
    bool PuedeTerminarSesion() const { return !CarreraIniciada(); }
    // SIGTERM or SIGINT: closes the window as its close button does, unless a race runs (as at the end of the
    // desktop session).
    void TerminacionPorSenal(int senal);

    // Car list (uFrmMainLista.cpp).
    void AgregarCoche(TCoche *coche);
    void LVCochesColumnClick(int columna);
    void AplicarOrden();
    void OrdenarListaCoches() { AplicarOrden(); }
    const CarSortOrder &Orden() const { return orden_; }
    void EstablecerOrden(int columna, bool ascendente) { orden_.Establecer(columna, ascendente); }
    void MostrarColumnasClick(int id);
    // Column widths: the configured width, never less than the title; the number column also fits its rows' icons.
    int AnchoColumna(int id) const;
    // The least a shown column takes: its title and its widest usual value; the class column also its widest
    // class among the race's cars.
    int AnchoMinimoColumna(int id) const;
    // A cell's width for the text in a bold row.
    int AnchoTextoLista(const QString &texto) const;
    // The widest name and the widest class of the race's cars in a bold row.
    struct AnchosCoches {
        int nombre = 0, clase = 0;
        bool operator==(const AnchosCoches &) const = default;
    };
    AnchosCoches AnchoTextosCoches() const;
    // The list fits its columns again when the widest name or class of its cars changed.
    void SeguirTextosCoches();
    void AjustarAnchosColumnas();
    // On a list narrower than its columns, the shown columns give up their room beyond the least they take, in
    // proportion, so that all of them show without scrolling as far as no name of the race is cut; widths from the
    // settings file or dragged by the operator are kept.
    void EncajarColumnas();
    void AjustarAnchoNumero(int desde, int hasta);
    const CarListColumns &Columnas() const { return columnas_; }
    // The list's column order and widths in the settings file (LISTA_CLASIFICACION). A file without an order
    // leaves the columns as they are; a width below 1 unticks the column in "Mostrar Columnas".
    void CargarColumnasLista(const platform::IniFile &ini);
    void GuardarColumnasLista(platform::IniFile &ini) const;
    void Copiaralportapapeleses1Click();
    void SeleccionarCocheBuscado(int indice);
    TReglasMenuCoches PopupMenu1Popup();
    QList<TCoche *> CochesSeleccionados() const;
    TCoche *CocheSeleccionado() const;
    void SeleccionarCoche(TCoche *coche);
    void MarcarFilaCoche(TCoche *coche, bool aviso);
    void RefrescarFilas();
    // The list follows race control's rows: new rows are appended, dropped rows go.
    void SincronizarFilas();

    // Entries (uFrmMainInscripciones.cpp).
    void Eliminar1Click();
    void EliminarCoche(TCoche *coche);
    void ReiniciarCoche(TCoche *coche);
    void PegarInscripciones1Click();
    void PegarInscripciones(const QString &texto);
    void AgregarCocheCarrera(TCoche *coche);
    void Detectartransponder1Click();
    void IniciarCrono1Click();
    void ReinicarMejorVuelta1Click();
    // "Asignar Piloto": the selected car's race goes to `destino`, a car with a driver; the selected car goes.
    void AsignarDatosCoche(TCoche *destino);
    void ActualizarMejoresPiloto(TCoche *coche, double tiempoVuelta);
    int PrimerNumeroLibre() const;
    void AsignarPistaLibre(TCoche *coche);
    bool TeclaRapidaEnUso(const TCoche *coche, int tecla) const;
    void Aadirvuelta1Click();
    void Restarvuelta1Click();
    // Laps added (+1) or taken (-1) by hand for the selected car, logged with the text and stored.
    void AjustarVueltas(int cambio, const char *texto);
    void LeertodasClick();
    void Volcarclasificacin1Click();

    // Drivers and search windows (uFrmMainPilotos.cpp).
    void BtnPilotosClick();
    void Nuevocoches1Click();
    void MostrarBuscar();
    // Car properties: the car dialog, or for a lane without a driver the choice of one. True when changed.
    bool EditarCoche(TCoche *coche, bool teclas);
    void LVCochesDblClick();
    void PrepararDialogoCoche(class TFrmCoche &dialogo);
    // A drivers window of its own on its own connection, for the team editor to pick the team's members (the
    // program's one may be open below it); none when the database does not open.
    std::unique_ptr<class TFrmPilotos> CrearVentanaPilotosEquipo(TCoche &equipo);

    // Start order, lanes and entry checks (uFrmMainSalida.cpp).
    void Subir1Click();
    void Bajar1Click();
    void Organizaporpuestodesalida1Click();
    void Rotarpistas1Click();
    void ReiniciarVerificacion() { verificacion_.ReiniciarVerificacion(); }
    void VerificarTransponders(int &sinTransponder, int &repetidos);
    void VerificarFrecuencias(int &repetidas);
    void Verificar1Click();

    // Race parameters (uFrmMainParametros.cpp).
    void NuevaConfiguracion();
    void ReiniciarConfiguracion();
    void ConfiguracionDesdeVentana();
    void MostrarParametrosCarrera();
    void MostrarConfigVueltasRapidas();
    void MostrarDescripcion();
    void AsignarDuracion(double duracion);
    void MostrarDuracion(double duracion);
    // What the race controls show, as the settings keys of a save.
    void LeerControlesCarrera(TAjustes &ajustes) const;
    double DuracionEditada() const;
    void AsignarVueltasCarrera(int vueltas);
    void MostrarTipoDuracion(bool porTiempo);
    void MostrarVueltasLider(int vueltas);
    void MostrarCochesEnPista(int coches);
    bool EsSalidaLemans();
    double TiempoMinimoVuelta() const;
    int TiempoMinimoVueltaMs() const;
    double TiempoMinimoVueltaEditor() const;
    void AsignarFicheroCarrera(const QString &ruta);
    void AjustarFormatoTiempos();
    void ReiniciarVueltaRapidaSesion();
    bool ReiniciarSesion();
    void MostrarRecordCircuito();
    void GuardarRecordCircuito();
    bool EsVueltaClasificatoria(const TVueltaCorredor *vuelta) const;
    void AplicarParametrosIniciales();
    QString TextoDuracion() const;
    void CBClasificacionChange();
    void CBSalidaChange();
    void EVueltasChange();
    void EHDuracionChange();
    void ETiempoTerminarChange();
    void ETiempoMinimoChange();
    void ETiempoSalidasChange();
    // The start interval of the race definition in its box, and the box's in a definition without one.
    void MostrarIntervaloSalidas();
    void rgDuracionTiempoClick();
    void rgDuracionVueltasClick();
    void EVueltasRapidasCountChange();
    void ChkVueltasRapidasConsecutivasClick();
    void CBMetodoVueltaRapidaChange();
    void ChkCronoLemansClick();
    void BtnResetVueltaRapidaSesionClick();
    // The "+"/"-" buttons of the duration and laps: they change the boxes' texts, whose handlers apply them.
    void mashoraClick();
    void menoshoraClick();
    void masminClick();
    void menosminClick();
    void massecClick();
    void menossecClick();
    void maslapClick();
    void menoslapClick();

    // Lap-counter status and device events (uFrmMainEstado.cpp).
    void MostrarEstadoContador(bool conectado, const QString &texto);
    // The database's queue of writes: how many wait, and whether another program holds the lock.
    void MostrarEstadoBaseDatos(int pendientes, bool ocupada);
    void DetectorIniciado();
    void DetectorDetenido(std::int64_t ms);
    void LapcounterWarnTimerTimer();
    void AbrirInterfacesActivadas();
    // The options window, on the active lap counter's page when asked; then the time format and the monitors.
    void AbrirOpciones(bool seleccionarContador);
    void PanelContadorClick();

    // Layout, colours and language (uFrmMainLayout.cpp).
    void ConfigurarGeometria();
    void RestablecerVistaConsola();
    // The lap log's own layout, then the panel widths (a docked lap log the user dragged shut stays shut).
    void CargarVentanasAcopladas(const QString &ficheroIni);
    void GuardarVentanasAcopladas(const QString &ficheroIni);
    void CargarAnchoPaneles(const QString &ficheroIni, bool lapLogAbierto = true);
    void GuardarAnchoPaneles(const QString &ficheroIni);
    void AlternarPanelConsola();
    void DesacoplarLapLog();
    void AcoplarLapLog(int ancho);
    void AjustarPanelesLog(int anchoLapLog);
    // Docked and not dragged shut.
    bool LapLogAbierto() const;
    void AplicarColores();
    const TEsquemaColores &Esquema() const { return esquema_; }
    void AlternarModoNocturno(bool nocturno);
    // The display whose gamma night mode dims (the ramp found is read now and written back at the end).
    void UsarPantallaGamma(std::unique_ptr<IPantallaGamma> pantalla);
    bool ModoNocturno() const { return modoNocturno_; }
    void CambiarIdioma(const QString &codigo);
    void MostrarTitulo();
    void MostrarPanelEventos(bool mostrar);
    void MostrarPanelParametros(bool mostrar);
    void AjustarAlturaListaCoches();
    // The same once the event loop next runs, for every request made meanwhile: measuring a row and the header
    // lays out their texts, and race control asks for each car it adds.
    void PedirAjusteAlturaListaCoches();
    void lCronoClick();
    // The clock's colour and the start, practice and pause buttons follow the session: stopped, running, paused.
    void MostrarEstadoSesion();
    bool CuentaAtras = false;
    void BtnActivarVozClick();
    bool Silenciado = false;
    // Speech buttons: the whole classification, the first three, the time left.
    void BtnLeeTop3Click();
    void BtnLeeTiempoClick();
    QAction *BtnLeerClasificacion = nullptr;
    QAction *BtnLeeTop3 = nullptr;
    QAction *BtnLeeTiempo = nullptr;
    // The monitor button's menu: the monitor back at the top left corner and shown.
    void PosicionInicial1Click();
    QAction *PosicionInicial1 = nullptr;
    // In serial debug mode, a passing of "XXXXXX" simulated 10 s after start-up.
    void TimerDebugTimer();
    // The start-up timer's interval (restarts it while it waits).
    void IntervaloArranque(int ms);
    QTimer TimerDebug;
    // The current circuit's picture in the description panel; hidden without one.
    void MostrarPista(const QImage &imagen);
    QLabel *imgTrack = nullptr;
    void imgTrackDblClick();
    void Propiedades2Click();

    // Widgets the tests and the other pieces reach.
    QToolBar *ToolBar1 = nullptr;
    QAction *BtnAbrirCarrera = nullptr;
    QAction *BtnGuardar = nullptr;
    QAction *BtnImprimir = nullptr;
    QAction *BtnInicio = nullptr;
    QAction *BtnEntrenar = nullptr;
    QAction *BtnPausa = nullptr;
    QAction *BtnPilotos = nullptr;
    QAction *BtnReiniciarSesion = nullptr;
    QLabel *LabelContador = nullptr;
    QLabel *LuzVerde = nullptr;
    QLabel *LuzRoja = nullptr;
    QLabel *imgLapcounterWarning = nullptr;
    // Shown while writes of the race wait for another program's lock on the database.
    QLabel *LabelBaseDatos = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *lDescripcion = nullptr;
    QLabel *lVueltas = nullptr;
    QLabel *PEnPista = nullptr;
    QLabel *PVueltaRapida = nullptr;
    QLabel *lRecordCircuito = nullptr;
    QLabel *lCrono = nullptr;
    QLabel *lHumedad = nullptr;
    QLabel *lTemperatura = nullptr;
    QLabel *PPrimero = nullptr;
    QWidget *PanelLista = nullptr;
    QTreeView *LVCoches = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QMenu *MenuMostrarColumnas = nullptr;
    QMenu *MenuAsignarPiloto = nullptr;
    QWidget *Panel3 = nullptr;
    QComboBox *CBSalida = nullptr;
    QComboBox *CBClasificacion = nullptr;
    QLineEdit *ETiempoMinimo = nullptr;
    QLineEdit *EHDuracion = nullptr;
    QLineEdit *EMDuracion = nullptr;
    QLineEdit *ESDuracion = nullptr;
    QLineEdit *EVueltas = nullptr;
    QRadioButton *rgDuracionTiempo = nullptr;
    QRadioButton *rgDuracionVueltas = nullptr;
    QLineEdit *ETiempoSalidas = nullptr;
    QLineEdit *ETiempoTerminar = nullptr;
    QCheckBox *ChkPrimeraVuelta = nullptr;
    QCheckBox *ChkCompletarTodasVueltas = nullptr;
    QCheckBox *ChkCronoLemans = nullptr;
    // Start countdown (seconds), start warning (seconds) with its random variant, and the spoken countdown.
    QLineEdit *ECuentaAtras = nullptr;
    QLineEdit *EAvisoSalida = nullptr;
    QCheckBox *ChkAvisoAleatorio = nullptr;
    QCheckBox *chkCuentaVoz = nullptr;
    QWidget *PanelVueltasRapidas = nullptr;
    QLineEdit *EVueltasRapidasCount = nullptr;
    QComboBox *CBMetodoVueltaRapida = nullptr;
    QCheckBox *ChkVueltasRapidasConsecutivas = nullptr;
    QWidget *PanelEventos = nullptr;
    QWidget *PanelVueltas = nullptr;
    QSplitter *TntSplitter1 = nullptr;
    QSplitter *SplitterLista = nullptr;
    QTimer LapcounterWarnTimer;

    // ---- Lap list window and lap log (uFrmMainVueltas.cpp) ----
    // Creation step: the lap list window in the lap-view panel, the lap log in its panel.
    void CrearVistaVueltas();
    class TFrmListaVueltas *FrmListaVueltas = nullptr;
    class TFrmLapLog *FrmLapLog = nullptr;
    // Race control's lap-view calls.
    void AgregarVueltaRejilla(TVueltaCorredor &vuelta);
    void RepintarRejilla();
    void QuitarVueltasCocheRejilla(TCoche &coche);
    void AsignarTiempoMinimoRejilla(double t);
    void AgregarVueltaLapLog(TCoche &coche, int alarma);
    void LimpiarLapLog();
    // Each car's historical best result, loaded off the UI thread (a new start stops the running load).
    void CargarMejoresHistoricos();
    class HistoricalBestsLoader *CargadorMejores = nullptr;
    // While the race runs, running cars with a lap improve their drivers' best-laps rows; then every car takes
    // its driver's stored best from the list.
    void RefrescarMejoresCoches();
    // Race control's reload of the best laps (a failure is logged).
    void CargarVueltasRapidasLista();
    // The lap list window's settings, read once the options are loaded (this loads the best lists).
    void CargarConfiguracionVistaVueltas(const QString &ini);
    // The results page's lap table and chart picture.
    QString TablaVueltasHTML();
    bool GuardarGraficaJPEG(const QString &fichero);
    std::unique_ptr<class VistaVueltasVentana, void (*)(class VistaVueltasVentana *)> vistaVueltas_{nullptr, nullptr};

    // ---- Practice session windows, team windows and their panel (uFrmMainSesiones.cpp) ----
    void CrearPanelSesiones();
    void BtnPanelSesionesClick();
    // The public monitor: the toolbar button shows or hides it.
    void BtnVistaMonitorClick();
    void MostrarMonitorVentana(bool devolverFoco);
    bool MonitorEnMiPantalla() const;
    void MonitorAlFrente();
    TFrmMonitor *FrmMonitor() const { return frmMonitor_.get(); }
    PantallasMonitor *MonitorCarrera() const { return pantallasMonitor_.get(); }
    QAction *BtnVistaMonitor = nullptr;
    void Mostrarsesiones1Click();
    void SesionesEntrenamiento1Click();
    class TFrmPanelSesiones *PanelSesiones() const;
    class TListaSesiones &ListaSesiones();
    class TListaEquipos &ListaEquipos();
    // Team windows for the race's team cars; the windows of cars that left go.
    void SincronizarEquipos();
    // Before a car leaves the race: its session and team windows go.
    void QuitarVentanasCoche(const TCoche &coche);
    QAction *BtnPanelSesiones = nullptr;
    // The car dialog waiting for a detected transponder.
    class TFrmCoche *FrmCocheDetectando = nullptr;
    std::unique_ptr<struct VentanasSesion, void (*)(struct VentanasSesion *)> ventanasSesion_{nullptr, nullptr};

    // ---- Viewers (uFrmMainVisores.cpp) ----
    // Creation step (before the manager's services): the viewer server and its discovery socket, which follow the
    // REMOTO settings; race control's pushes reach the viewers through it.
    void CrearVisores();
    class TServicioVisores &ServicioVisores() const;
    std::shared_ptr<class VisoresVentana> visoresVentana_;

    // ---- Pipe to the manager, races handed over, results and exports (uFrmMainGestor.cpp) ----
    // Creation step (after race control, before the command-line race is read): the manager's pipe, the loading of
    // race files and the saving of results become the window's services; race control saves a finished race and
    // talks to the manager through them.
    void CrearGestor();
    class ManagerServices &ServiciosGestor() const;
    // The print button: the classification on the printer of the options (uFrmMainImprimir.cpp); the car list
    // as printed, and the results page's address that its QR code holds.
    void BtnImprimirClick();
    TListaImpresion ListaImpresion() const;
    QString UrlResultados() const;
    // The information button: the about window (uFrmMainInfo.cpp), and what its help-desk report archives.
    void BtnInfoClick();
    TFuentesHelpdesk FuentesHelpdesk();
    // The open and save buttons.
    void BtnAbrirCarreraClick();
    void BtnGrabarClick();
    // Saves the session: race file, lap listing, database rows, result pages; "Update:" once stored. True when
    // everything was stored.
    bool GuardarResultados();
    void EnviarMensajeGestor(const QString &texto);
    void EnviarActualizacion();
    std::shared_ptr<class ManagerServices> serviciosGestor_;
    // Race control's stores: every lap of a race into the database as it is counted, dates, best times, practices.
    std::shared_ptr<class RaceStoreWindow> almacen_;

    // ---- Live-results stream, practice uploads and the results link (uFrmMainLive.cpp) ----
    // Creation step (after the manager's services, before the settings load): the stream, its toolbar button and
    // the results client; the options window's network pages drive them.
    void CrearLive();
    // The options window's track page drives the window's circuit data through this.
    void CrearCircuito();
    std::shared_ptr<class IServicioCircuito> servicioCircuito_;
    std::shared_ptr<class CircuitLayouts> circuitosReplay_;
    class LiveServices &ServiciosLive() const { return *serviciosLive_; }
    std::shared_ptr<class LiveServices> serviciosLive_;

    // ---- Video banner, start-light box and scoreboard (uFrmMainExternas.cpp) ----
    // Creation step (before the settings load): the banner window and its button, the two serial devices; they
    // read their settings sections in the load.
    void CrearPantallasExternas();
    void RegistrarColumnasLista();
    class PantallasExternas &Externas() const { return *pantallasExternas_; }
    void MostrarVideoBanner(bool mostrar);
    // The weather texts of the start-light box and of the lap counters that report it.
    void MostrarTemperatura(const QString &valor);
    void MostrarHumedad(const QString &valor);
    std::shared_ptr<class PantallasExternas> pantallasExternas_;
    // ---- Alarm sounds and speech (uFrmMainSonido.cpp) ----
    // Creation step (before the settings load, which loads the sounds and applies the voice): the sound device,
    // the speech engine, race control's sounds and speech, the options window's sound and speech pages.
    void CrearSonidos();
    void CargarSonidosAlarma();
    class SoundServices &Sonidos() const { return *sonidos_; }
    std::shared_ptr<class SoundServices> sonidos_;

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The window sees its keys first (the car list passes them on): true when a key was used.
    bool TeclaVentana(QKeyEvent *event);

private:
    bool CrearLog();
    bool AbrirBaseDatos();
    struct TimingDatabaseSetup AjustesBaseDatos();
    void ConectarVentanaPilotos(class TFrmPilotos &pilotos);
    void CargarClases();
    void CargarCarreraInicial();
    void CrearObjetosCarrera();
    void CrearPantallasCarrera();
    void CrearPantalla();
    void CrearBarraHerramientas();
    void CrearPanelDescripcion();
    void CrearListaCoches();
    void CrearMenuCoches();
    void CrearPanelParametros();
    void CrearPanelEventos();
    void ConectarParametros();
    void ControlesDesdeAjustes();
    void Retraducir();
    void ConsultaFinSesion(QSessionManager &sesion);
    void AnotarPaso(const QString &nombre) { pasosCreacion_ << nombre; }
    void AccionMenu(EntradaMenuCoches entrada, const QString &texto, void (TFrmMain::*handler)());
    void MenuAsignarPilotoPopup();
    void MoverSalida(bool adelante);
    TContextoFilas ContextoFilas() const;

    bool creado_ = false;
    bool arrancando_ = false;
    bool terminar_ = false;
    bool modoNocturno_ = false;
    bool alturaPedida_ = false;
    qint64 bajasSincronizadas_ = -1;  // race control's row removals when the list last followed its rows
    QStringList pasosCreacion_;
    CarListModel *modeloCoches_ = nullptr;
    CarSortOrder orden_;
    CarListColumns columnas_;
    bool anchosPropios_ = false;  // the settings file or the operator set the list's widths
    bool encajando_ = false;
    AnchosCoches anchosCoches_;  // the widest name and class the columns were fitted for
    mutable QHash<QString, int> anchosTexto_;  // each name's and class's width, measured once
    EntryCheck verificacion_;
    QString estadoContador_;
    QString nombreContador_;
    bool contadorConectado_ = false;
    TEsquemaColores esquema_;
    std::unique_ptr<IPantallaGamma> gamma_;
    TRampaGamma rampaInicial_{};
    bool rampaGuardada_ = false;
    bool gammaNocturna_ = false;  // the display holds the night ramp
    std::unique_ptr<IVentanaCarreraAjustes> ventanaAjustes_;
    const TDispositivosContador *dispositivos_ = nullptr;
    std::unique_ptr<IDispositivosAjustes> dispositivosAjustes_;
    std::unique_ptr<DriverDirectory> directorioPilotos_;
    class TFrmBuscar *frmBuscar_ = nullptr;
    std::unique_ptr<RaceWindowLink> enlaceVentana_;
    std::unique_ptr<RaceDisplays> pantallasVentana_;
    std::unique_ptr<TrackSimulatorLink> simuladorVentana_;
    // The public monitor and what race control and the options window call of it.
    std::unique_ptr<ContextoSesion> contextoMonitor_;
    std::unique_ptr<TFrmMonitor> frmMonitor_;
    std::unique_ptr<PantallasMonitor> pantallasMonitor_;
    std::unique_ptr<AjustesMonitorVentana> ajustesMonitor_;
    void CrearMonitor();
    // The clock-state colour on the time, lap-count and cars-on-track panels.
    void PintarPanelesReloj(platform::TColor color);
    QList<PantallasMonitor::MejorEntreno> MejoresEntrenosMonitor() const;
    std::unique_ptr<RaceDialogs> dialogosVentana_;
    IGestorCarreras gestorNulo_;
    IServicioVisores visoresNulo_;
    IGestorCarreras *gestor_ = &gestorNulo_;
    IServicioVisores *visores_ = &visoresNulo_;
    std::map<EntradaMenuCoches, QAction *> accionesMenu_;
    QAction *BtnActivarVoz = nullptr;
    QAction *BtnMostrarEventos = nullptr;
    QAction *BtnMostrarParametros = nullptr;
    QWidget *PanelVentanasConsola = nullptr;
    QWidget *PanelLog = nullptr;
    QWidget *PanelLapLog = nullptr;
    QSplitter *Splitter2 = nullptr;
    QTimer TimerStartup;
    int clicPista_ = 0;
    std::function<void()> pistaListaVacia_;  // words and places the empty list's hint
    void PistaListaVacia(QLabel *pista);
    bool trasDobleClicPista_ = false;
};

inline TFrmMain *FrmMain = nullptr;

}  // namespace timing
