#include "uFrmMain.h"

#include "Exception.h"
#include "PerformanceCounter.h"
#include "Prompt.h"
#include "Translate.h"
#include "IniFile.h"
#include "uClases.h"
#include "uDBPiloto.h"
#include "uDataModel.h"
#include "uFrmInfo.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uFrmLogDetails.h"
#include "uLVLog.h"
#include "uOpciones.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace timing {

namespace {
QString Tr(const char *text) { return platform::Translate(text); }
}  // namespace

TFrmMain::TFrmMain(QWidget *parent) : QMainWindow(parent)
{
    FrmMain = this;
    EnArranque = true;
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(TextoVersion());
    resize(1024, 700);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    PanelVentanasConsola = new QWidget(central);
    auto *consola = new QVBoxLayout(PanelVentanasConsola);
    consola->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Horizontal, PanelVentanasConsola);
    PanelLog = new QWidget(Splitter2);
    PanelLapLog = new QWidget(Splitter2);
    PanelLapLog->hide();
    consola->addWidget(Splitter2);
    layout->addWidget(PanelVentanasConsola, 1);
    setCentralWidget(central);

    if (!CrearLog())
        return;
    EscribirLog(QStringLiteral("Configuration file: ") + FicheroIni, 5);

    if (!AbrirBaseDatos())
        return;
    CargarClases();

    FrecuenciaContador = platform::QueryPerformanceFrequency();

    MostrarInfo(Tr("Cargando los ajustes de opciones"));
    EscribirLog(QStringLiteral("Creando ventana opciones"), 6);
    FrmOpciones = new TFrmOpciones(this);
    EscribirLog(QStringLiteral("Ventana de opciones creada"), 6);
    SettingsFile &settings = FrmOpciones->Configuracion();
    settings.setLog([this](const QString &t, int level) { EscribirLog(t, level); });
    settings.setProgress([](const QString &t) { MostrarInfo(t); });
    FrmOpciones->CargarConfiguracion(FicheroIni);

    if (DepuracionSerie) {
        const QString stars(66, QLatin1Char('*'));
        EscribirLog(stars, 4);
        EscribirLog(QStringLiteral("SERIAL INTERFACE IN DEBUG MODE"), 4);
        EscribirLog(stars, 4);
    }

    CrearCarrera();  // race control: clock, lap processor, classification, end of race
    CrearContadores();  // lap counters: decoders, detectors, their events, the ones switched on opened

    CargarCarreraInicial();

    TimerStartup.setSingleShot(true);
    TimerStartup.setInterval(100);
    connect(&TimerStartup, &QTimer::timeout, this, &TFrmMain::TimerStartupTimer);
    TimerStartup.start();
    creado_ = true;
}

TFrmMain::~TFrmMain()
{
    if (FrmMain == this)
        FrmMain = nullptr;
    if (FrmOpciones && FrmOpciones->parent() == this)
        FrmOpciones = nullptr;
    if (FrmLOG && FrmLOG->window() == this)
        FrmLOG = nullptr;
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
        return true;
    } catch (const std::exception &e) {
        TrazaDepuracion(QStringLiteral("Excepcion al crear log: ") + QString::fromLocal8Bit(e.what()));
        return false;
    }
}

bool TFrmMain::AbrirBaseDatos()
{
    try {
        EscribirLog(QStringLiteral("Creando ventana de pilotos"), 6);
        TimingDatabaseSetup setup;
        setup.carpetaDatos = CarpetaDatos;
        setup.carpetaRecursos = CarpetaEjecutable + QStringLiteral("resources");
        setup.carpetaDatosPorDefecto =
            QDir(CarpetaDatos).absolutePath() == QDir(CarpetaAplicacion + QStringLiteral("Datos")).absolutePath();
        setup.log = [this](const QString &t, int level) { EscribirLog(t, level); };
        auto *pilotos = new TFrmPilotos(std::move(setup), FicheroIni, this);
        if (!pilotos->AbrirBaseDatos())
            return false;
        EscribirLog(QStringLiteral("Ventana de pilotos creada"), 6);
        EscribirLog(QStringLiteral("Revisando Modelo de datos"), 6);
        MostrarInfo(Tr("Vamos a revisar que estamos actualizados"));
        std::unique_ptr<platform::IniFile> ini;
        if (!FicheroIni.isEmpty())
            ini = std::make_unique<platform::IniFile>(FicheroIni);
        manager::TDataModel modelo(pilotos->DB(), CarpetaEjecutable + QStringLiteral("resources"),
                                   [this](const QString &t, int level) { EscribirLog(t, level); });
        modelo.ComprobarVersion(ini.get());
        EscribirLog(QStringLiteral("Revisando Modelo de datos ok"), 6);
        return true;
    } catch (const std::exception &e) {
        platform::ShowWarning(Tr("Error fatal al abrir la base de datos de pilotos") + QLatin1Char(' ') +
                              platform::ExceptionText(e));
        return false;
    }
}

void TFrmMain::CargarClases()
{
    EscribirLog(QStringLiteral("Cargando clases"), 6);
    Clases.Log = [this](const QString &t, int level) { EscribirLog(t, level); };
    Clases.FormatoTiempo = [](double t) { return FormatearTiempo(FormatoTiempo(t), t); };
    try {
        Clases.Cargar(FrmPilotos->DB());
    } catch (const std::exception &e) {
        EscribirLog(QStringLiteral("Error cargando clases: ") + platform::ExceptionText(e), 4);
    }
}

void TFrmMain::CargarCarreraInicial()
{
    if (FicheroCarreraInicial.isEmpty())
        return;
    // The race definition loads it once race files are read; until then the file is only named.
    EscribirLog(QStringLiteral("Fichero de carrera: ") + FicheroCarreraInicial, 5);
}

void TFrmMain::EscribirLog(std::optional<int> dorsal, const QString &texto, int nivel)
{
    if (nivel == 6 && OcultarDepuracion)
        return;
    if (!FrmLOG)
        return;
    if (dorsal && CarreraIniciada())
        FrmLOG->AgregarEnHora(dorsal, texto, nivel, LeerTiempoCarrera());
    else
        FrmLOG->AgregarEnHora(dorsal, texto, nivel, QDateTime::currentDateTime());
}

double TFrmMain::LeerTiempoCarrera() const
{
    if (!CarreraIniciada() || FrecuenciaContador <= 0)
        return 0;
    const std::int64_t ticks = platform::QueryPerformanceCounter() - ContadorInicio;
    return double(ticks) / double(FrecuenciaContador) / 86400.0;
}

void TFrmMain::TimerStartupTimer()
{
    EnArranque = false;
    AbrirAMBLanArranque();  // the AMB LAN lap counter switched on in the settings
    if (ArrancarMinimizado) {
        showMinimized();
    } else if (!ModoConsola && !RestablecerVista) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            setGeometry(screen->availableGeometry());
    }
    if (!ArrancarMinimizado)
        show();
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

platform::LRESULT TFrmMain::windowMessage(unsigned, platform::WPARAM, platform::LPARAM) { return 0; }

bool TFrmMain::event(QEvent *e)
{
    if (platform::HandleWindowMessage(this, e))
        return true;
    return QMainWindow::event(e);
}

void TFrmMain::closeEvent(QCloseEvent *e)
{
    CerrarContadores();  // the lap counters' serial port and AMB LAN socket
    if (GuardarAlCerrar && FrmOpciones) {
        try {
            FrmOpciones->GuardarConfiguracion(FicheroIni);
        } catch (const std::exception &ex) {
            platform::ShowError(platform::ExceptionText(ex));
        }
    }
    e->accept();
}

}  // namespace timing
