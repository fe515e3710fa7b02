#pragma once

// The lap window: one race followed from the timing program, from a DS Router or read from a session file, with
// its car list and position chart, the lap grid, the lap chart, the monitor panel, the session's event log and the
// track replay. The window forwards its feeds to a LapSession and shows what the session tells it.

#include "LapSession.h"
#include "LapWindowSettings.h"
#include "uMonitor2.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTcpSocket;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager {
class TClienteKolvar;
class TConexion;
class TDSRouter;
class TFrmSAPI5;
}

namespace timing {
class IDispositivoAudio;
class TDSPlay;
class TFrmVideoBanner;
}

namespace viewer {

class DescargaPista;
class LapChart;
class LapGridModel;
class PanelRelojMonitor;
class PanelTrackImage;
class PositionChart;
class TTrackSimulator;
class CocheVista;

// Stored results laid over the cars of a session file (the manager's "Ver resumen"): by a run's id.
class IResultadosCoches {
public:
    virtual ~IResultadosCoches() = default;
    virtual void CargarResultadosCoches(int carrera, TListaCoches &coches) = 0;
};

struct OpcionesVistaVueltas {
    QString ficheroAjustes;      // "miradex.ini"
    QString carpetaGrabaciones;  // recordings ("Datos"); empty: none
    QString carpetaLogRouter;    // the DS router's log
    QString carpetaSonidos;      // the DS-router sounds (SonidoInicio.wav, SonidoVuelta.wav)
    manager::TFrmSAPI5 *voz = nullptr;             // none: the program's speech window, when there is one
    timing::IDispositivoAudio *audio = nullptr;    // none: the default audio output
    IResultadosCoches *resultados = nullptr;       // the manager's file view
    bool gestor = false;                           // the manager's build: "Vueltas de carrera", file view only
};

class TFrmListaVueltas : public QWidget, private LapSessionView, private ContextoMonitor {
    Q_OBJECT
public:
    explicit TFrmListaVueltas(OpcionesVistaVueltas opciones, QWidget *parent = nullptr);
    ~TFrmListaVueltas() override;

    // --- what the main window calls
    void ConectarServidor(const QString &host, quint16 puerto, const QString &usuario, const QString &password);
    void ConectarDSRouter(const QString &host, quint16 puerto);
    void AbrirFichero(const QString &fichero);
    // The manager's file view: the run's stored results laid over the cars.
    void AbrirFichero(int carrera, const QString &fichero);
    void CargarLogo(const QString &fichero);
    // The replay's track from a web address (fetched meanwhile) or from a file on this computer (a path or a
    // "file:" address, read at once). A track that cannot be had is told in a box and in the log; the race stays
    // followed.
    void CargarPistaURL(const QString &url);
    DescargaPista &Descarga() { return *descarga_; }
    void MostrarPista(bool visible);
    void AjustarColumnasGrandes();
    bool AutoReconexion = false;
    void MostrarPanelCarrera(bool visible);
    // Empties the replay's path and picture before a track is given.
    void VaciarPista();
    bool PistaCargada() const;
    timing::TFrmVideoBanner *Banner() const { return banner_; }
    TTrackSimulator &Simulador() { return *simulador_; }
    LapSession &Sesion() { return sesion_; }
    manager::TClienteKolvar &Kolvar() { return *kolvar_; }
    bool Conectado() const;
    // The connection attempts made, for the log and for tests.
    const QList<QDateTime> &Intentos() const { return intentos_; }
    QString Host() const { return host_; }
    quint16 Puerto() const { return puerto_; }
    // Why the timing program refused the logon, while it stands; empty otherwise.
    QString Rechazo() const { return rechazado_ ? rechazo_ : QString(); }

    // --- displays and their commands
    void ActualizarFilaCoche(TCoche &coche);
    void OrdenarLista(int columna);
    int ColumnaOrden() const { return columnaOrden_; }
    bool OrdenAscendente() const { return ascendente_; }
    // The cars as the list shows them, top to bottom.
    QList<TCoche *> CochesLista() const;
    void CargarLog(const QString &fichero);
    static QString CocheDeLineaLog(const QString &linea);
    // The data role of a log line's kind, the letter "A" to "F" it was written with (none: a plain white line).
    static constexpr int RolTipoLog = Qt::UserRole + 1;
    void CopiarLog();
    void CopiarLogCoche();
    void CopiarLista();
    void CopiarRejilla();
    void AplicarColumnasMonitor();
    void CambioCalidad();
    void Desconectar();
    // Track replay commands of the popup.
    void OpcionesPista();
    void PlayPista();
    void PausaPista();
    void StopPista();

    // Widgets and menus, by their names.
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabCorredores = nullptr, *TabTiempos = nullptr, *TabGrafica = nullptr, *TabMonitor = nullptr,
            *TabLog = nullptr;
    QFrame *PanelCarrera = nullptr;
    QLabel *Image1 = nullptr, *Image2 = nullptr;
    QLabel *lCarrera = nullptr;
    QLabel *PanelCrono = nullptr;
    QTreeWidget *LVCoches = nullptr;
    QSplitter *Splitter = nullptr;
    QWidget *PanelTrack = nullptr;
    PanelTrackImage *ImgTrack = nullptr;
    PositionChart *G = nullptr;
    QTableView *GridVueltas = nullptr;
    LapGridModel *Rejilla = nullptr;
    QLineEdit *EMuyBuena = nullptr, *EBuena = nullptr, *EMala = nullptr, *EMuyMala = nullptr;
    LapChart *XYPlot = nullptr;
    QWidget *imageClasificacion = nullptr;
    PanelRelojMonitor *PanelCronoMonitor = nullptr;
    QListWidget *LBLog = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QList<QLabel *> PanelesEstado;
    QMenu *PopupMenu1 = nullptr;
    QAction *CopiarPortapapeles1 = nullptr, *CopiarLogCoche1 = nullptr, *LeerVueltas1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *CopiarPortapapeles2 = nullptr, *Desconectar1 = nullptr;
    QMenu *PopupMonitor = nullptr;
    QList<QAction *> ColumnasMonitor;
    QMenu *PopupTrack = nullptr;
    QAction *Opciones1 = nullptr, *Play1 = nullptr, *Pause1 = nullptr, *Stop1 = nullptr;
    QTimer *Reloj = nullptr;
    QTimer *TimerConexion = nullptr;
    // Started with the logon: a server that has not answered when it fires is left ("Desconectado" with the reason).
    QTimer *TimerLogon = nullptr;
    // Started with a connection to a DS router: a router that has not taken it when it fires is left and tried again.
    QTimer *TimerConexionDS = nullptr;
    // The displays follow the session at the screen's pace: what laps change is marked and shown by this timer.
    QTimer *TimerPantalla = nullptr;
    // Shows now what the session changed since the last refresh.
    void PantallaAlDia();
    bool PantallaPendiente() const { return pantallaPendiente_ || graficosPendientes_ || rejillaPendiente_; }
    TPanelInformacion &Panel() { return *panel_; }
    const AjustesVistaVueltas &Ajustes() const { return ajustes_; }

    // --- feed handlers
    void KolvarConnect();
    void KolvarDisconnect();
    void KolvarSocketError(int codigo, const QString &texto);
    void KolvarLogon(int resultado, const QString &mensaje);
    void KolvarInicio(const QString &carrera, int clasificacion);
    void KolvarEstado(const QString &carrera, const QStringList &c, const QStringList &l);
    void KolvarVuelta(const QString &v);
    void KolvarFin();
    void KolvarCrono(const QString &crono);
    void KolvarTTS(const QString &texto, bool purga);
    void KolvarPausa(bool OnOff);
    void KolvarLimiteConexion();
    void KolvarFinCoche(int coche);
    void KolvarDuracion(int tipo, double duracion);
    void KolvarDescartarPrimeraVuelta(bool descartar);
    void KolvarRegistroVuelta(int coche, const QString &nombre);
    void TimerConexionTimer();
    void TimerLogonTimer();
    void ClienteDSConnect();
    void ClienteDSDisconnect();
    void ClienteDSError(int codigo);
    void TimerConexionDSTimer();
    void ClienteDSRead();
    void RelojTimer();

    // A line in the "Log" tab, in a colour of its first letter's (A system, B blue, C lime, D red, E yellow,
    // F purple).
    void Registrar(const QString &texto, QChar color = QLatin1Char('A'));
    void AgregarLineaLog(const QString &texto, QChar tipo);

signals:
    // The timing program refused the user or the password; the window tries no more until it is given another pair.
    void LogonRechazado();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    // LapSessionView
    void CochesBorrados() override;
    void CocheAgregado(TCoche &coche) override;
    void RejillaIniciada() override;
    void VueltaMostrada(TVueltaCorredor &vuelta, bool repintar) override;
    void VueltasMostradas(std::vector<std::vector<TVueltaCorredor *>> &celdas) override;
    void GraficosCambiados() override;
    void ClasificacionActualizada() override;
    void PasoCoche(TCoche &coche) override;
    void Descripcion(const QString &texto) override;
    void EstadoReloj(int estado) override;
    void MediasVisibles() override;
    void Hablar(const QString &texto, bool purga, bool forzar) override;
    void Sonido(const QString &nombre) override;
    void Aviso(const QString &texto) override { Registrar(texto, QLatin1Char('D')); }
    bool LeerPista(int pista) const override;
    bool LeerTodasUnPiloto() const override;
    void RepeticionIrAVuelta(TCoche &coche, int vuelta) override;
    void RepeticionVuelta(TVueltaCorredor &vuelta) override;
    void RepeticionVueltas(const TListaVueltas &vueltas) override;
    // The laps of a file go to the replay a slice at a time, so that a day's race keeps the window answering.
    void AlimentarRepeticion(int generacion);
    void RepeticionPrevista(TCoche &coche, int vueltas) override;
    void RepeticionTerminada() override;
    // ContextoMonitor
    const TCoche *CocheMejorVuelta() const override { return sesion_.CocheMejorVuelta(); }
    const TCoche *UltimoCoche() const override { return sesion_.UltimoCoche(); }
    void OlvidarUltimoCoche() override;
    bool RelojEnMarcha() const override { return sesion_.RelojEnMarcha(); }

    // The caption, made again in the new language when the language changes.
    void PonerTitulo(std::function<QString()> titulo);
    // A session file read off the UI thread behind a progress dialog that can stop it; null never, incomplete when
    // stopped; read errors propagate.
    std::unique_ptr<LapSession::FicheroLeido> LeerFichero(const QString &fichero);
    void Construir();
    void ConstruirCorredores();
    void ConstruirTiempos();
    void ConstruirMonitor();
    void ConstruirMenus();
    void Traducir();
    void CrearMonitor();
    // The monitor's column titles in the language of the moment.
    void TraducirMonitor();
    QString PlantillaMonitor(int columna) const;
    // The monitor's name column grows to the widest name of the race, never below its design: every name shows
    // whole, the font fitting the width of the screen. Applied with the screen's next refresh.
    void NombreEnMonitor(const QString &nombre);
    void OlvidarNombresMonitor();
    void AjustarColumnaNombre();
    void LeerAjustes();
    void GrabarAjustes();
    void EstadoDesconectado();
    void Reconectar();
    void Conectar();
    void RefrescarPantallas();
    // The car list's rows, icons and order as the standings stand.
    void ListaAlDia();
    // The list by position, ascending: how a session is shown from its start or from the moment it is joined.
    void OrdenarPorPosicion();
    void PedirPantalla();
    void PistaDescargada(const QStringList &lineas, const QByteArray &imagen);
    void PistaFallida(const QString &error);
    // A track was loaded or not: the panel follows, and a race under way is replayed on it.
    void PistaNueva();
    void ActualizarBanner();
    void MostrarEstado();
    void AjustarPanelMonitor();
    manager::TFrmSAPI5 *Voz() const;
    QTreeWidgetItem *Fila(const TCoche &coche) const;
    // The car list's number and name columns widen for a new row, so that neither is ever cut: in bold (the first
    // three), the number with the passing icon beside it.
    void AnchoParaFila(const QTreeWidgetItem &item);
    CocheVista &Vista(TCoche &coche);
    void PopupMenu1Popup(QWidget *origen, const QPoint &pos);

    OpcionesVistaVueltas opciones_;
    AjustesVistaVueltas ajustes_;
    LapSession sesion_;
    std::unique_ptr<manager::TClienteKolvar> kolvar_;
    QTcpSocket *ClienteDS = nullptr;
    std::unique_ptr<manager::TDSRouter> router_;
    std::unique_ptr<TTrackSimulator> simulador_;
    std::unique_ptr<TPanelInformacion> panel_;
    timing::TFrmVideoBanner *banner_ = nullptr;
    std::unique_ptr<timing::IDispositivoAudio> audioPropio_;
    std::map<QString, std::unique_ptr<timing::TDSPlay>> sonidos_;
    std::map<const TCoche *, std::unique_ptr<CocheVista>> vistas_;
    std::map<const TCoche *, QTreeWidgetItem *> filas_;
    QString host_;
    quint16 puerto_ = 0;
    QString usuario_;
    QString password_;
    bool cerrando_ = false;
    QString rechazo_;
    bool rechazado_ = false;
    std::function<QString()> titulo_;
    QList<QDateTime> intentos_;
    int columnaOrden_ = 0;
    bool ascendente_ = true;
    // No full state read since connecting: the first one is a session joined, shown by position as a start is.
    bool sinEstado_ = true;
    bool cargando_ = false;
    bool pantallaPendiente_ = false;   // standings, rows, status bar, panel, banner, position chart
    bool graficosPendientes_ = false;  // the position chart and the panel's rows
    bool rejillaPendiente_ = false;    // the lap grid's last row and the lap chart
    bool rejillaRepintar_ = false;
    bool listaPendiente_ = false;     // the car list, left while its tab was covered
    bool nombresPendientes_ = false;   // the monitor's name column is due its new width
    QString plantillaNombre_;          // the template of the monitor's name column
    int filaRejilla_ = 0;              // the grid row to scroll to, 0: none
    TCoche *ultimoPaso_ = nullptr;     // the car whose row shows the passing icon
    int repeticionDesde_ = -1;         // the next lap of the file for the replay, -1: none
    int repeticionGeneracion_ = 0;     // a new file or session leaves the slices of the old one
    QString pistaURL_;
    DescargaPista *descarga_ = nullptr;
};

}  // namespace viewer
