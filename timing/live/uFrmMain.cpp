#include "uFrmMain.h"

#include "SqlWriteQueue.h"

#include "uFrmListaVueltas.h"
#include "LapLog.h"

#include "DisplayGamma.h"
#include "ManagerServices.h"
#include "RaceDialogsWindow.h"
#include "SoundServices.h"
#include "VisoresVentana.h"

#include "Exception.h"
#include "IniFile.h"
#include "LocalClock.h"
#include "PerformanceCounter.h"
#include "Prompt.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uClases.h"
#include "DriverRecords.h"
#include "uDBPiloto.h"
#include "uDataModel.h"
#include "uFrmInfo.h"
#include "uFrmLogDetails.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uLVLog.h"
#include "uFrmTxDebug.h"
#include "uOpciones.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QTreeView>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScreen>
#include <QSessionManager>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

namespace timing {

namespace {
using platform::Tr;

// The run the previous copy was timing when it died, brought back when the director says so: loaded with its laps
// as the manager's race order loads a run, then started as the start button starts it, "Continuar" being the
// answer to the relaunch question. Whatever fails is told, and the stored laps stay as they are.
void RecuperarCarreraInterrumpida(TFrmMain &v, const CarreraInterrumpida &c)
{
    const QString nombre = c.descripcion;
    if (!QFileInfo(c.fichero).isFile()) {
        const QString texto =
            platform::TrPlural("Kolvar se cerró durante la carrera «%1» (%2 vuelta guardada), pero su fichero de "
                               "carrera ya no existe: %3. Sus vueltas siguen en la base de datos: vuelva a lanzar la "
                               "carrera desde el gestor para continuarla.",
                               "Kolvar se cerró durante la carrera «%1» (%2 vueltas guardadas), pero su fichero de "
                               "carrera ya no existe: %3. Sus vueltas siguen en la base de datos: vuelva a lanzar la "
                               "carrera desde el gestor para continuarla.",
                               c.vueltas)
                .arg(nombre, QString::number(c.vueltas), QDir::toNativeSeparators(c.fichero));
        v.EscribirLog(texto, 4);
        platform::ShowWarning(texto);
        return;
    }
    const QString pregunta =
        platform::TrPlural("Kolvar se cerró durante la carrera «%1» (%2 vuelta guardada). ¿Desea recuperarla y "
                           "continuarla?",
                           "Kolvar se cerró durante la carrera «%1» (%2 vueltas guardadas). ¿Desea recuperarla y "
                           "continuarla?",
                           c.vueltas)
            .arg(nombre, QString::number(c.vueltas));
    if (!platform::AskYesNo(pregunta, &v)) {
        v.EscribirLog(Tr("La carrera «%1» no se recupera").arg(nombre), 5);
        return;
    }
    v.EscribirLog(Tr("Recuperando la carrera «%1»").arg(nombre), 1);
    ManagerServices &g = v.ServiciosGestor();
    g.RestaurarInstancia();
    g.LimpiarSimulacion();
    g.ConfirmarCarrera(c.fichero, false);
    g.CargarLog(g.NombreBase() + QStringLiteral(".log"));
    QString error = g.CargarCarrera(c.fichero, false);
    // Started without laps, the run would be raced anew, and its stored laps deleted.
    if (error.isEmpty() && v.VueltasSesion().Count() == 0)
        error = Tr("Sus vueltas no se han podido cargar.");
    if (!error.isEmpty()) {
        g.AsignarFicheroCarrera(QString());
        const QString texto = Tr("No se ha podido recuperar la carrera «%1»; sus vueltas siguen en la base de datos.")
                                  .arg(nombre) +
                              QLatin1Char('\n') + error;
        v.EscribirLog(texto, 4);
        platform::ShowError(texto);
        return;
    }
    g.MostrarCarreraCargada();
    g.LimpiarDatosSinGuardar();
    // A car with laps of this run has passed the loop: the start does not ask about its transponder again.
    for (TCoche *coche : v.Configuracion().Coches)
        if (coche->Estado == 0 && coche->NumVueltas() > 0)
            coche->Estado = 1;
    auto *dialogos = dynamic_cast<DialogosVentana *>(&v.Dialogos());
    if (dialogos)
        dialogos->ResponderRelanzar(RelanzarContinuar);
    v.BtnInicioClick();
    if (dialogos)
        dialogos->ResponderRelanzar(std::nullopt);
}

}  // namespace

TFrmMain::TFrmMain(QWidget *parent, const TDispositivosContador *dispositivos)
    : QMainWindow(parent),
      verificacion_([this](const TCoche &c, const QString &t) { EscribirLog(c.Dorsal, t, 4); },
                    [this](TCoche *c, bool aviso) { MarcarFilaCoche(c, aviso); }),
      dispositivos_(dispositivos)
{
    FrmMain = this;
    EnArranque = true;
    arrancando_ = true;
    setObjectName(QStringLiteral("FrmMain"));
    // Widgets, translated; the humidity and temperature captions start empty.
    CrearPantalla();
    // Race objects: car list, classes, configuration, record lists.
    CrearObjetosCarrera();

    if (!CrearLog())
        return;
    EscribirLog(platform::Translate("Configuration file: ") + FicheroIni, 5);

    if (!AbrirBaseDatos())
        return;
    CargarClases();

    FrecuenciaContador = platform::QueryPerformanceFrequency();
    MostrarTitulo();
    orden_.Establecer(int(ColumnaCoche::Num), true);
    MostrarDuracion(0);

    MostrarInfo(Tr("Cargando los ajustes de opciones"));
    EscribirLog(platform::Translate("Creando ventana opciones"), 6);
    FrmOpciones = new TFrmOpciones(this, [](const QString &t) { MostrarInfo(t); });
    AnotarPaso(QStringLiteral("TFrmOpciones"));
    EscribirLog(platform::Translate("Ventana de opciones creada"), 6);

    MostrarInfo(Tr("Un poquito de chapa y pintura"));
    CrearVistaVueltas();
    AnotarPaso(QStringLiteral("TListaVueltas"));
    MostrarInfo(Tr("Vamos a asegurarnos que los relojes están en hora"));
    if (DepuracionSerie) {
        const QString stars(66, QLatin1Char('*'));
        EscribirLog(stars, 4);
        EscribirLog(platform::Translate("SERIAL INTERFACE IN DEBUG MODE"), 4);
        EscribirLog(stars, 4);
    }
    // The lap counters: decoders, detectors and their events; the settings' activation boxes open and close them.
    CrearContadores();
    AnotarPaso(QStringLiteral("IInterfacesContador"));
    CrearVisores();  // the viewer server; race control's pushes reach the viewers
    CrearGestor();  // the manager's pipe, race files handed over and results saving become the window's services
    CrearLive();
    CrearCircuito();
    CrearPantallasExternas();
    RegistrarColumnasLista();
    CrearSonidos();

    EscribirLog(platform::Translate("Cargando Configuración"), 6);
    MostrarInfo(Tr("Vamos a por la configuración"));
    SettingsFile &settings = FrmOpciones->Configuracion();
    settings.setLog([this](const QString &t, int level) { EscribirLog(t, level); });
    settings.setProgress([](const QString &t) { MostrarInfo(t); });
    ServiciosAjustes servicios;
    servicios.ventana = ventanaAjustes_.get();
    servicios.dispositivos = dispositivosAjustes_.get();
    servicios.red = visoresVentana_.get();
    servicios.monitor = ajustesMonitor_.get();
    servicios.voz = sonidos_.get();
    FrmOpciones->Modelo().setServicios(servicios);
    FrmOpciones->CargarConfiguracion(FicheroIni);
    AnotarPaso(QStringLiteral("TFrmOpciones.CargarConfiguracion"));
    frmMonitor_->CargarConfiguracion(FicheroIni);
    if (auto *registros = dynamic_cast<DriverRecords *>(directorioPilotos_.get()))
        registros->Capas = &frmMonitor_->Capas();  // flags and photos become monitor layers
    CargarConfiguracionVistaVueltas(FicheroIni);
    Carrera->CargarParametros();  // race control takes the race parameters of the settings
    ControlesDesdeAjustes();
    ConfiguracionDesdeVentana();
    if (MostrarMonitor())
        MostrarMonitorVentana(true);
    EscribirLog(platform::Translate("Configuración cargada"), 6);

    MostrarInfo(Tr("Recopilando datos de tiempos y vueltas"));
    CargarCarreraInicial();

    if (InicioEntrenamiento)
        gestor_->DesactivarTuberia(QStringLiteral("KOLVAR_PRACTICE"));
    else if (gestor_->ActivarTuberia())
        EscribirLog(platform::Translate("Kolvar pipe created"), 5);
    MostrarCochesEnPista(0);

    EscribirLog(platform::Translate("Asignando parámetros de carrera"), 6);
    MostrarInfo(Tr("Preparando ajustes de carrera"));
    AplicarParametrosIniciales();
    EscribirLog(platform::Translate("Parámetros de carrera activados"), 6);
    CBClasificacion->setCurrentIndex(0);
    CBMetodoVueltaRapida->setCurrentIndex(0);
    EscribirLog(platform::Translate("Asignando parámetros de carrera en interfaz de usuario"), 6);
    MostrarParametrosCarrera();
    EscribirLog(platform::Translate("Parámetros cargados en interfaz de usuario "), 6);

    AbrirInterfacesActivadas();

    MostrarInfo(Tr("Ya queda poco, vamos a cargar las vueltas rápidas"));
    MostrarRecordCircuito();
    if (!FicheroCarreraInicial.isEmpty() && !InicioEntrenamiento && !terminar_) {
        EscribirLog(platform::Translate("Setting up TOPQ"), 6);
        gestor_->CargarCarrera();
        if (FrmLOG && !Sesion().FicheroCarrera.isEmpty())
            FrmLOG->CargarFichero(Sesion().FicheroCarrera + QStringLiteral(".log"));
    }
    AplicarColores();

    // Runs once the message loop runs, a second after creation, so that the window exists before its geometry is
    // set and before a practice session starts.
    TimerStartup.setSingleShot(true);
    TimerStartup.setInterval(1000);
    connect(&TimerStartup, &QTimer::timeout, this, &TFrmMain::TimerStartupTimer);
    TimerStartup.start();
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TFrmMain::ConsultaFinSesion);
    AnotarPaso(QStringLiteral("TimerStartup"));
    creado_ = true;
}

TFrmMain::~TFrmMain()
{
    if (rampaGuardada_ && gamma_)
        gamma_->Escribir(rampaInicial_);
    // The list shows cars that race control's session owns: it lets them go first.
    if (modeloCoches_)
        modeloCoches_->Vaciar();
    // The lap list reads the session's cars and laps through hosts this window owns: it goes while they live, not
    // with the child widgets after them.
    delete std::exchange(FrmListaVueltas, nullptr);
    ventanasSesion_.reset();
    visoresVentana_.reset();  // it stands in race control's outputs
    pantallasExternas_.reset();  // it stands in race control's displays
    pantallasMonitor_.reset();
    ajustesMonitor_.reset();
    frmMonitor_.reset();  // its panels show the session's cars
    // A floating lap log is no child of this window: it lets the session's laps go before they do.
    if (FrmLapLog)
        FrmLapLog->VerVueltas(nullptr);
    Carrera.reset();
    if (FrmMain == this)
        FrmMain = nullptr;
    if (FrmOpciones && FrmOpciones->parent() == this) {
        FrmOpciones->Modelo().setInterfacesContador(nullptr);
        FrmOpciones->Modelo().setServicios({});
        FrmOpciones = nullptr;
    }
    if (FrmLOG && FrmLOG->window() == this)
        FrmLOG = nullptr;
}

void TFrmMain::AsignarServicios(IGestorCarreras *gestor, IServicioVisores *visores)
{
    gestor_ = gestor ? gestor : &gestorNulo_;
    visores_ = visores ? visores : &visoresNulo_;
}

TSesionCarrera &TFrmMain::Sesion() { return Carrera->S; }

TConfiguracion &TFrmMain::Configuracion() { return Carrera->S.Config; }

TListaVueltas &TFrmMain::VueltasSesion() { return Carrera->S.Vueltas; }

void TFrmMain::CrearObjetosCarrera()
{
    AnotarPaso(QStringLiteral("TListaCoches"));
    AnotarPaso(QStringLiteral("TClases"));
    CrearCarrera();  // race control: clock, lap processor, classification, end of race
    CrearPantallasCarrera();
    NuevaConfiguracion();
    AnotarPaso(QStringLiteral("TConfiguracion"));
    // The screen's gamma ramp as found, for night mode and the restore at the end.
    UsarPantallaGamma(CrearPantallaGamma());
    AnotarPaso(QStringLiteral("TListaRecords"));
}

bool TFrmMain::CrearLog()
{
    try {
        auto *log = new TFrmLOG(PanelLog);
        auto *box = new QVBoxLayout(PanelLog);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(log);
        FrmLOG = log;
        log->show();
        FrmLogDetails = new TFrmLogDetails(log);
        AnotarPaso(QStringLiteral("TFrmLOG"));
        return true;
    } catch (const std::exception &e) {
        TrazaDepuracion(QStringLiteral("Excepcion al crear log: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

TimingDatabaseSetup TFrmMain::AjustesBaseDatos()
{
    TimingDatabaseSetup setup;
    setup.carpetaDatos = CarpetaDatos;
    setup.carpetaRecursos = CarpetaEjecutable + QStringLiteral("resources");
    setup.carpetaDatosPorDefecto =
        QDir(CarpetaDatos).absolutePath() == QDir(CarpetaAplicacion + QStringLiteral("Datos")).absolutePath();
    setup.log = [this](const QString &t, int level) { EscribirLog(t, level); };
    return setup;
}

std::unique_ptr<TFrmPilotos> TFrmMain::CrearVentanaPilotosEquipo(TCoche &equipo)
{
    auto pilotos = std::make_unique<TFrmPilotos>(AjustesBaseDatos(), FicheroIni, this);
    if (!pilotos->AbrirBaseDatos())
        return nullptr;
    ConectarVentanaPilotos(*pilotos);
    pilotos->AsignarCocheEquipo(&equipo);
    return pilotos;
}

bool TFrmMain::AbrirBaseDatos()
{
    try {
        EscribirLog(platform::Translate("Creando ventana de pilotos"), 6);
        auto *pilotos = new TFrmPilotos(AjustesBaseDatos(), FicheroIni, this);
        connect(&pilotos->BaseDatos().Escrituras(), &platform::SqlWriteQueue::stateChanged, this,
                &TFrmMain::MostrarEstadoBaseDatos);
        if (!pilotos->AbrirBaseDatos())
            return false;
        directorioPilotos_ = std::make_unique<DriverRecords>(pilotos->DB().connectionName());
        ConectarVentanaPilotos(*pilotos);
        AnotarPaso(QStringLiteral("TFrmPilotos"));
        EscribirLog(platform::Translate("Ventana de pilotos creada"), 6);
        EscribirLog(platform::Translate("Revisando Modelo de datos"), 6);
        MostrarInfo(Tr("Vamos a revisar que estamos actualizados"));
        std::unique_ptr<platform::IniFile> ini;
        if (!FicheroIni.isEmpty())
            ini = std::make_unique<platform::IniFile>(FicheroIni);
        manager::TDataModel modelo(pilotos->DB(), CarpetaEjecutable + QStringLiteral("resources"),
                                   [this](const QString &t, int level) { EscribirLog(t, level); });
        modelo.ComprobarVersion(ini.get());
        EscribirLog(platform::Translate("Revisando Modelo de datos ok"), 6);
        return true;
    } catch (const std::exception &e) {
        platform::ShowWarning(Tr("Error fatal al abrir la base de datos de pilotos") + QLatin1Char(' ') +
                              platform::ExceptionText(e));
        return false;
    }
}

void TFrmMain::CargarClases()
{
    EscribirLog(platform::Translate("Cargando clases"), 6);
    Clases.Log = [this](const QString &t, int level) { EscribirLog(t, level); };
    Clases.FormatoTiempo = &TiempoPantalla;
    try {
        Clases.Cargar(FrmPilotos->DB());
        ReiniciarVueltaRapidaSesion();
    } catch (const std::exception &e) {
        EscribirLog(platform::Translate("Error cargando clases: ") + platform::ExceptionText(e), 4);
    }
}

void TFrmMain::CargarCarreraInicial()
{
    if (FicheroCarreraInicial.isEmpty())
        return;
    try {
        Configuracion().LeerFicheroCarrera(FicheroCarreraInicial, false);
        AnotarPaso(QStringLiteral("TConfiguracion.LeerFicheroCarrera"));
        Sesion().EntrenamientoPorPiloto = false;
        Carrera->AplicarDefinicion();
        MostrarConfigVueltasRapidas();
        AsignarFicheroCarrera(FicheroCarreraInicial);
        // The manager starts the program with its run's file once it has asked about a run raced before.
        if (!gestor_->ConfirmarCarrera(FicheroCarreraInicial, !Configuracion().EsGestor()))
            terminar_ = true;
    } catch (const std::exception &e) {
        // A race file that cannot be read ends the program once the window is created.
        EscribirLog(platform::ExceptionText(e), 4);
        platform::ShowError(platform::ExceptionText(e));
        terminar_ = true;
    }
}

void TFrmMain::EscribirLog(std::optional<int> dorsal, const QString &texto, int nivel)
{
    if (nivel == 6 && OcultarDepuracion)
        return;
    if (!FrmLOG)
        return;
    // A line that the catalogue knows whole shows in the chosen language.
    const QString linea = platform::Translate(texto);
    if (dorsal && CarreraIniciada())
        FrmLOG->AgregarEnHora(dorsal, linea, nivel, LeerTiempoCarrera());
    else
        FrmLOG->AgregarEnHora(dorsal, linea, nivel, platform::AhoraLocal());
}

double TFrmMain::LeerTiempoCarrera() const
{
    if (!CarreraIniciada())
        return 0;
    if (Carrera)
        return Carrera->S.Reloj.Leer();
    const std::int64_t ticks = platform::QueryPerformanceCounter() - ContadorInicio;
    return FrecuenciaContador > 0 ? double(ticks) / double(FrecuenciaContador) / 86400.0 : 0;
}

void TFrmMain::TimerStartupTimer()
{
    TimerStartup.stop();
    if (ArrancarMinimizado)
        showMinimized();
    else
        ConfigurarGeometria();
    if (FrmOpciones) {
        CargarVentanasAcopladas(FicheroIni);
        if (!ArrancarMinimizado)
            show();
        raise();
        if (FrmListaVueltas && !ArrancarMinimizado)
            FrmListaVueltas->FlotantesAlFrente();
        if (!ArrancarMinimizado && MonitorEnMiPantalla())
            MonitorAlFrente();
    }
    arrancando_ = false;
    EnArranque = false;
    MostrarPanelEventos(Ajustes.Pantalla.MostrarEventos);
    AbrirAMBLanArranque();  // the AMB LAN lap counter switched on in the settings
    if (DepuracionSerie) {
        // A set-up without lap counter sees one passing of an unknown transponder go through race control.
        TimerDebug.setSingleShot(true);
        TimerDebug.setInterval(10000);
        connect(&TimerDebug, &QTimer::timeout, this, &TFrmMain::TimerDebugTimer, Qt::UniqueConnection);
        TimerDebug.start();
    }
    if (InicioEntrenamiento || Configuracion().registration)
        PrepararCarrera(true, true, false);
    else if (const auto interrumpida = serviciosGestor_ ? serviciosGestor_->CargaCarrera().TomarRecuperacion()
                                                        : std::nullopt)
        RecuperarCarreraInterrumpida(*this, *interrumpida);
}

void TFrmMain::RestaurarInstancia()
{
    if (isMinimized()) {
        showNormal();
        showMaximized();
    }
    raise();
    activateWindow();
}

platform::LRESULT TFrmMain::windowMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM)
{
    // The detector's notices (its library posts them from its worker thread).
    constexpr unsigned WM_QX_STARTED = 0x401, WM_QX_CLOCK = 0x402, WM_QX_STOPPED = 0x404;
    switch (message) {
    case WM_QX_STARTED: DetectorIniciado(); break;
    case WM_QX_CLOCK: RelojDetector(std::int64_t(wParam)); break;
    case WM_QX_STOPPED: DetectorDetenido(std::int64_t(wParam)); break;
    default: break;
    }
    return 0;
}

bool TFrmMain::event(QEvent *e)
{
    if (platform::HandleWindowMessage(this, e))
        return true;
    return QMainWindow::event(e);
}

void TFrmMain::closeEvent(QCloseEvent *e)
{
    // Whether the window may close at all is race control's question.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    EscribirLog(platform::Translate("FINAL DE EVENTOS DE CARRERA"), 1);
    visores_->CerrarConexiones();
    CerrarContadores();  // the lap counters' serial port and AMB LAN socket
    if (GuardarAlCerrar && FrmOpciones) {
        try {
            FrmOpciones->GuardarConfiguracion(FicheroIni);
            GuardarVentanasAcopladas(FicheroIni);
            if (FrmListaVueltas)
                FrmListaVueltas->GuardarConfiguracion(FicheroIni);
        } catch (const std::exception &ex) {
            platform::ShowError(platform::ExceptionText(ex));
        }
    }
    e->accept();
    // The monitor, the banner and every other window go with the race window: the program ends with it. Hidden,
    // not closed, so that their close handlers leave the saved settings alone.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible())
            w->hide();
}

bool TFrmMain::TeclaVentana(QKeyEvent *e)
{
    Modificadores mods = Modificadores::Otros;
    const Qt::KeyboardModifiers m = e->modifiers() & ~Qt::KeypadModifier;
    if (m == Qt::NoModifier)
        mods = Modificadores::Ninguno;
    else if (m == Qt::ControlModifier)
        mods = Modificadores::Ctrl;
    else if (m == (Qt::ControlModifier | Qt::AltModifier))
        mods = Modificadores::CtrlAlt;
    switch (Carrera->Comandos.FormKeyDown(e->key(), mods, LVCoches->hasFocus())) {
    case AccionTecla::RestablecerVista: RestablecerVistaConsola(); return true;
    case AccionTecla::EliminarCoches: Eliminar1Click(); return true;
    case AccionTecla::ElegirPiloto: Nuevocoches1Click(); return true;
    case AccionTecla::Buscar: MostrarBuscar(); return true;
    case AccionTecla::DepuracionTransponder:
        if (FrmTxDebug)
            FrmTxDebug->show();
        return true;
    case AccionTecla::Consumida: return true;
    default: return false;
    }
}

void TFrmMain::keyPressEvent(QKeyEvent *e)
{
    if (!TeclaVentana(e))
        QMainWindow::keyPressEvent(e);
}

void TFrmMain::TerminacionPorSenal(int senal)
{
    if (!PuedeTerminarSesion()) {
        EscribirLog(platform::Translate("Signal %1 ignored: a race is running").arg(senal), 4);
        return;
    }
    EscribirLog(platform::Translate("Signal %1: closing").arg(senal), 5);
    close();
}

void TFrmMain::ConsultaFinSesion(QSessionManager &sesion)
{
    // A running race keeps the desktop session from ending.
    if (!PuedeTerminarSesion())
        sesion.cancel();
}

}  // namespace timing
