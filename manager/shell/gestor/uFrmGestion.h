#pragma once

#include "uArranqueGestor.h"
#include "uConexionKolvar.h"
#include "uDatos.h"
#include "uRecientes.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMdiArea;
class QMenu;
class QTranslator;

namespace timing {
class TClases;
class TListaIdiomas;
}  // namespace timing

namespace manager {

class TEnvioWebCampeonato;
class TFrmBuscaCampeonato;
class TFrmBuscaCarreras;
class TFrmBuscaEventos;
class TFrmCampeonato;
class TFrmEvento;
class TFrmPrueba;
class TLogFile;
class TServiciosCampeonato;
class TServiciosEvento;
class TServiciosPrueba;

// What the windows do with the pipe's notifications; the defaults act on the race window, except the event
// schedule's notice, which is left to the event window.
class TAccionesVentanas {
public:
    virtual ~TAccionesVentanas() = default;
    // A transponder read in a registration session: stored on the window's entry, or the entry is registered.
    virtual void InscripcionDetectada(TFrmPrueba &, int inscripcionId, const QString &codigo, const QString &alias);
    virtual void EstadoDeteccion(TFrmPrueba &, bool fin);
    virtual void BloquearDeteccion(TFrmPrueba &, bool bloquear);
    virtual void FinDeteccion(TFrmPrueba &);
    // Starts the run that follows the one given.
    virtual void IniciarSiguienteSerie(TFrmPrueba &, int tipoCarrera, int grupo, int numeroCarrera);
};

// Where the main window finds its program, settings and peer; tests give their own.
struct TOpcionesGestion {
    QString carpetaEjecutable;  // empty: the program's folder
    QString iniPorDefecto;      // empty: resources/kolvar.ini beside the program
    QString nombrePipe = QStringLiteral("KOLVAR");
    QString nombreMutex = QStringLiteral("kolvar");
    bool mostrar = true;
};

// The manager's main window: the MDI parent of every race window, the menus, the languages, the recent races, the
// caption, the log and the pipe to the timing program.
class TFrmGestion : public QMainWindow, public TDatosVentana, public TConexionKolvarHost {
    Q_OBJECT
public:
    using Opciones = TOpcionesGestion;

    explicit TFrmGestion(const QStringList &arguments, Opciones opciones = TOpcionesGestion());
    ~TFrmGestion() override;

    // The program's folder, where the timing program is started from.
    QString CarpetaEjecutable() const;
    // What the race meeting windows reach of the manager; later windows give their own.
    TServiciosPrueba &ServiciosPrueba() { return *serviciosPrueba_; }
    // The lap window on a run's lap file ("Ver resumen"); none: the race windows' button stays disabled.
    std::function<bool(int carreraId, const QString &fichero, const QString &titulo)> VerVueltas;
    void AsignarServiciosPrueba(std::unique_ptr<TServiciosPrueba> servicios);

    // Given once the data module exists (it calls back into the window while it is created).
    // The data module's CSV import opens the import wizard.
    void AsignarDatos(TDatos *datos);
    TDatos *Datos() const { return datos_; }
    // The program's class list (NombreClaseDe, the register and the race windows read it).
    timing::TClases &Clases();
    void AsignarAcciones(std::unique_ptr<TAccionesVentanas> acciones);

    // TDatosVentana
    void ActualizarTitulo(const QString &carpeta) override;
    void CargarRecientes(platform::IniFile &ini) override;
    void CargarIdiomas(platform::IniFile &ini) override;
    void MarcarModoSlot(bool marcado) override;
    bool ModoSlotMarcado() const override;
    void MarcarValidacionAutomatica(bool marcado) override;

    // Opening a race: the window showing it, or nullptr when the race does not exist.
    TFrmPrueba *AbrirPrueba(int pruebaId, bool traerAlFrente, bool *creada = nullptr);
    TFrmPrueba *AbrirVentanaPrueba(const TPrueba &prueba, bool traerAlFrente, bool ocultarPaginas,
                                   bool *creada = nullptr);
    void AgregarReciente(const TPrueba &prueba);
    void GrabarRecientes(platform::IniFile &ini) const;
    const TListaRecientes &Recientes() const { return recientes_; }
    QList<TFrmPrueba *> VentanasPrueba() const;
    TFrmPrueba *VentanaPruebaActiva() const;
    void BloquearDeteccion(bool bloquear);

    // Championship windows: the open one of a championship brought to the front, or a new window (0: a new
    // championship); null when the championship could not be loaded.
    TFrmCampeonato *AbrirCampeonato(int campeonatoId);
    QList<TFrmCampeonato *> VentanasCampeonato() const;
    TFrmCampeonato *VentanaCampeonatoActiva() const;
    TServiciosCampeonato &ServiciosCampeonato() { return *serviciosCampeonato_; }
    // "&Abrir Campeonato": the championship finder, one for the window (the open one comes to the front).
    TFrmBuscaCampeonato *AbrirBuscadorCampeonatos();
    TFrmBuscaCampeonato *BuscadorCampeonatos() const;
    // The race finder: one at most, brought forward and searched again when open.
    TFrmBuscaCarreras *AbrirBuscadorCarreras();
    // "&Eventos ...": the event finder, one for the window (the open one comes to the front and searches again).
    TFrmBuscaEventos *AbrirBuscadorEventos();
    TFrmBuscaEventos *BuscadorEventos() const;
    // Event windows: the open one of an event brought to the front, or a new window on it; an empty id opens a new
    // event "Nuevo evento" of today. Null when the event does not exist.
    TFrmEvento *AbrirEvento(const QString &eventoId);
    TFrmEvento *BuscarVentanaEvento(const QString &eventoId) const;
    QList<TFrmEvento *> VentanasEvento() const;
    // The first open event window holding the race marks the run as run.
    void NotificarSerieEvento(int pruebaId, int carreraId, const QDateTime &inicio, const QDateTime &fin);
    // The results-service account window that "Web ..." of a championship opens; none: nothing is sent.
    void AsignarEnvioWeb(std::unique_ptr<TEnvioWebCampeonato> envio);
    TEnvioWebCampeonato &EnvioWeb() { return *envioWeb_; }
    // "P&untuaciones ...": the scoring tables, modal.
    void MostrarPuntuaciones();
    // "Abrir &carpeta ...": the active championship's or race's folder in the desktop's file manager.
    void AbrirCarpetaActiva();
    // Opens a folder in the desktop's file manager; tests give their own.
    std::function<void(const QString &carpeta)> AbrirEnSistema;
    // The driver register as a child window, the organisation's transponders and the class editor.
    void MostrarRegistroPilotos();
    void MostrarTranspondersDisponibles();
    void MostrarClases();

    // The archive and database commands of "&Archivo". CambiarBaseDatos(carpeta) is the change after the folder
    // dialog: the open windows close first; false when the folder was refused or a window stayed open (nothing
    // changes then, and the windows closed open again).
    void ExportarCarrera();
    void ExportarCampeonato();
    void ImportarBaseDatos();
    void CambiarBaseDatos();
    bool CambiarBaseDatos(const QString &carpeta);
    void CompactarBaseDatos();
    void RepararEstructura();
    // Closes every child window (each stores what it holds first) and adds how to open it again on the data then
    // there, the active one last; false when one refused to close.
    bool CerrarVentanasDatos(QList<std::function<void(TFrmGestion &)>> &reaperturas);
    // The recent races as the database now has them (after an import).
    void RenovarRecientes();
    // The restart after a change of database; tests give their own.
    std::function<void()> Reiniciar;

    // Languages.
    void CambiarIdioma(const QString &codigo);

    // Pipe.
    bool CheckPipe() { return conexion_->CheckPipe(); }
    TConexionKolvar &Conexion() { return *conexion_; }
    bool SinReintentoPipe() const { return linea_.sinReintentoPipe; }

    // TConexionKolvarHost
    void MostrarAviso(const QString &texto) override;
    void FinDeteccion() override;
    void ActualizarCarrera(int pruebaId, int carreraId, bool actualizar) override;
    void ActualizarInscripcion(const QString &argumento) override;
    void FinInscripcion(const QString &argumento) override;
    void SiguienteCarrera(int carreraId) override;

    // The settings written on close and when the desktop session ends.
    void GrabarConfiguracion();
    // Files to delete when the window is destroyed.
    QStringList FicherosTemporales;

    // Menu state: recomputed when the active child changes and whenever the application becomes idle.
    void ActualizarMenus();
    // An item or menu of the main window's own menus by its name; the child windows' commands are not among them.
    QAction *Accion(const QString &nombre) const;
    QMenu *MenuRecientes() const { return recientes1_; }
    QMenu *MenuIdioma() const { return idioma1_; }
    QMdiArea *Mdi() const { return mdi_; }

    bool EsGestor = false;
    QString LogoImpresion;
    bool SoloPilotosActivos = true;

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // A maximised child's caption joins the title as "title - caption", so that a caption with brackets of its
    // own ("[Tourisme] Coupe d'hiver") gets no second pair: the join is asked of the translators, ours first.
    void UnionTitulosPrimero();
    void CrearLogGestor();
    void LeerConfiguracion();
    void CrearMenus();
    QAction *NuevaAccion(QMenu *menu, const QString &nombre, const char *caption);
    QMenu *NuevoMenu(QMenu *padre, const QString &nombre, const char *caption);
    void MenuRecientesReconstruir();
    void MenuIdiomas();
    QString CarpetaDatosActual() const;
    // The event schedule is told of a run the timing program ran, with the run's date and now.
    void NotificarCarreraEvento(int pruebaId, int carreraId);

    Opciones opciones_;
    TLineaComandosGestor linea_;
    std::unique_ptr<TLogFile> log_;
    std::unique_ptr<timing::TListaIdiomas> idiomas_;
    std::unique_ptr<TAccionesVentanas> acciones_;
    std::unique_ptr<TConexionKolvar> conexion_;
    std::unique_ptr<TServiciosPrueba> serviciosPrueba_;
    std::unique_ptr<TImportadorPilotos> importador_;
    std::unique_ptr<TEnvioWebCampeonato> envioWeb_;
    std::unique_ptr<QTranslator> unionTitulos_;
    std::unique_ptr<TServiciosCampeonato> serviciosCampeonato_;
    std::unique_ptr<TServiciosEvento> serviciosEvento_;
    TDatos *datos_ = nullptr;
    // The data folder the program started on or last wrote to the settings file: closing writes it only when the
    // one in use differs (a configured folder missing at start-up stays configured).
    QString carpetaGrabada_;
    TListaRecientes recientes_;
    QMdiArea *mdi_ = nullptr;
    QMenu *recientes1_ = nullptr;
    QMenu *idioma1_ = nullptr;
    QMenu *listados1_ = nullptr;
    QHash<QString, QAction *> menuAcciones_;
    QString carpetaTitulo_;
    bool configuracionGrabada_ = false;
};

inline TFrmGestion *FrmGestion = nullptr;

}  // namespace manager
