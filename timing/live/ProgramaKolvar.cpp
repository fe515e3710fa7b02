#include "ProgramaKolvar.h"

#include "DataFolderLock.h"
#include "Exception.h"
#include "LiveServices.h"
#include "ManagerServices.h"
#include "RaceControl.h"
#include "RaceHandOver.h"
#include "RoutineLine.h"
#include "Prompt.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "uFrmCapturaFoto.h"
#include "uDBPiloto.h"
#include "uDataModel.h"
#include "uFrmCoche.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"
#include "uFrmRelanzar.h"
#include "uFrmStopNGo.h"
#include "InterfacesContador.h"
#include "uFrmTxDebug.h"
#include "uLVLog.h"
#include "uSplash.h"
#include "SoundServices.h"
#include "uOpciones.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QTimer>

namespace timing {

namespace {

// The post-installation step's services of the running program.
class ServiciosKolvar : public ServiciosInstalacion {
public:
    void ReiniciarServidoresLive() override
    {
        if (FrmMain && FrmMain->serviciosLive_)
            FrmMain->ServiciosLive().ReiniciarServidoresLive();
    }

    bool ConvertirTranspondersHex(const std::function<void()> &antesDeConfirmar) override
    {
        if (!FrmPilotos)
            return false;
        manager::TDataModel modelo(FrmPilotos->DB(), CarpetaEjecutable + QStringLiteral("resources"));
        modelo.ConvertirTranspondersHex(antesDeConfirmar);
        return true;
    }

    // The three templates that speak the racing class get it after an installation, unless they have it.
    void TextosPlantillaPorDefecto() override
    {
        if (!FrmOpciones)
            return;
        TTextosLocucion &t = FrmOpciones->Modelo().Valores().Voz.Textos;
        QString mejor = t.MejorVuelta, personal = t.RecordPersonal, pista = t.RecordPista;
        if (!timing::TextosPlantillaPorDefecto(mejor, personal, pista))
            return;
        t.MejorVuelta = mejor;
        t.RecordPersonal = personal;
        t.RecordPista = pista;
    }
};

void Esperar(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

ProgramaKolvar::ProgramaKolvar(QStringList arguments, Opciones opciones)
    : arguments_(std::move(arguments)), opciones_(std::move(opciones))
{
}

ProgramaKolvar::~ProgramaKolvar() = default;

bool ProgramaKolvar::Arrancar()
{
    MarcarTiempo();
    QApplication::setWindowIcon(platform::IconoPrograma());
    senales_ = std::make_unique<platform::TerminationSignals>();
    QObject::connect(senales_.get(), &platform::TerminationSignals::requested, senales_.get(), [this](int senal) {
        senalPendiente_ = senal;
        AtenderSenal();
    });
    if (opciones_.carpetaPrograma.isEmpty())
        CarpetaDatosPrograma();
    else
        CarpetaDatosPrograma(opciones_.carpetaPrograma);

    const LineaComandos linea = LeerLineaComandos(arguments_);
    finSolicitado_ = linea.finSolicitado;
    if (linea.esperar)
        QThread::msleep(opciones_.esperaReinicioMs);

    const QString iniPorDefecto = opciones_.iniPorDefecto.isEmpty()
                                      ? CarpetaEjecutable + QStringLiteral("resources/kolvar.ini")
                                      : opciones_.iniPorDefecto;
    if (!PrepararConfiguracion(iniPorDefecto)) {
        exitCode_ = 1;
        return false;
    }

    if (!ModoPracticaEnLinea(arguments_)) {
        instancia_ = std::make_unique<platform::SingleInstance>(QStringLiteral("kolvar"));
        if (!ComprobarInstanciaUnica(*instancia_)) {
            exitCode_ = 0;
            return false;
        }
    }

    // Another timing program on the same database, maybe of another login session where the guard above does not
    // look: the operator is told and goes on (two copies may run, as MultiInstancia lets them).
    usoDatos_ = std::make_unique<DataFolderLock>(CarpetaDatos);
    QString avisoDatos;
    if (!(ForzarInstancia ? usoDatos_->TomarEsperando(opciones_.esperaReinicioMs + 3000) : usoDatos_->Tomar()) &&
        usoDatos_->HayOtro())
        avisoDatos = DataFolderLock::Aviso(usoDatos_->Otro(), CarpetaDatos);
    else
        avisoDatos = usoDatos_->Problema();  // a mark that could not be made whole: the next copy may not be warned
    if (!avisoDatos.isEmpty())
        platform::Prompt(platform::PromptKind::Warning, avisoDatos);

    auto *splash = new TSplash;
    splash->PrepararArranque();
    splash->show();
    splash->repaint();
    // The splash and the progress window stay on top: a question of the start-up (a race file already run, a
    // damaged database) would open behind them, out of sight.
    QPointer<TSplash> vigilado(splash);
    platform::PromptHandler previo;
    previo = platform::SetPromptHandler([vigilado, &previo](const platform::PromptRequest &r) {
        if (vigilado)
            vigilado->hide();
        if (FrmInfo)
            FrmInfo->hide();
        return previo ? previo(r) : platform::ShowMessageBox(r);
    });
    struct Restaurar {
        platform::PromptHandler &previo;
        ~Restaurar() { platform::SetPromptHandler(std::move(previo)); }
    } restaurar{previo};
    QApplication::setApplicationDisplayName(QStringLiteral("Kolvar"));
    new TFrmInfo;

    CrearFormularios();
    if (!FrmMain || !FrmMain->Creado()) {
        delete splash;
        if (FrmInfo)
            FrmInfo->close();
        usoDatos_.reset();
        exitCode_ = 1;
        return false;
    }
    if (!avisoDatos.isEmpty())
        Log(avisoDatos, 4);
    BuscarCarreraInterrumpida();
    AnotarCarrera();
    // Often enough that a race loaded or started is named well before its first lap.
    anotarCarrera_.setInterval(1000);
    QObject::connect(&anotarCarrera_, &QTimer::timeout, &anotarCarrera_, [this] { AnotarCarrera(); });
    anotarCarrera_.start();
    FrmMain->IntervaloArranque(opciones_.esperaArranqueMs);
    if (instancia_)
        QObject::connect(instancia_.get(), &platform::SingleInstance::activationRequested, FrmMain,
                         &TFrmMain::RestaurarInstancia);

    LogTiempo(platform::Translate("Startup time"), true, 5);
    FrmMain->repaint();
    Esperar(opciones_.esperaSplashMs);
    splash->hide();
    delete splash;
    if (FrmInfo)
        FrmInfo->close();

    if (opciones_.servicios) {
        TrasInstalacion(*opciones_.servicios, FicheroIni);
    } else {
        ServiciosKolvar servicios;
        TrasInstalacion(servicios, FicheroIni);
    }
    // A race file given on the command line that was refused ends the program once start-up has run.
    return !finSolicitado_ && !FrmMain->TerminacionSolicitada();
}

void ProgramaKolvar::CrearFormularios()
{
    auto creado = [this](QObject *o) { creados_ << o->objectName(); };
    auto *main = new TFrmMain(nullptr, opciones_.dispositivos);
    creado(main);
    if (!main->Creado())
        return;
    if (FrmInfo)
        FrmInfo->MostrarTexto(platform::Translate("Ya queda poco"));
    creado(FrmCoche = new TFrmCoche(main));
    creado(FrmStopNGo = new TFrmStopNGo(main));
    creado(FrmRelanzar = new TFrmRelanzar(main));
    creado(manager::FrmCapturaFoto = new manager::TFrmCapturaFoto(main));
    creado(FrmTxDebug = new TFrmTxDebug(main));
    // "&Enviar" simulates a passing in race control; the frames go to the active serial decoder.
    FrmTxDebug->SimularDeteccion = [main](const QString &transponder) { main->SimularDeteccion(transponder); };
    FrmTxDebug->ProcesarDatosSerie = [main](const QByteArray &datos) { main->Contadores().ProcesarDatosSerie(datos); };
}

void ProgramaKolvar::BuscarCarreraInterrumpida()
{
    // A copy refused by the lock, one given its own race or one started for practice offers nothing.
    if (!usoDatos_->Tomado() || !FicheroCarreraInicial.isEmpty() || InicioEntrenamiento || !FrmPilotos)
        return;
    try {
        if (const auto carrera = RaceHandOver::BuscarCarreraInterrumpida(usoDatos_->Anterior(), FrmPilotos->DB()))
            FrmMain->ServiciosGestor().CargaCarrera().OfrecerRecuperacion(*carrera);
    } catch (const std::exception &e) {
        Log(platform::RoutineLine("BuscarCarreraInterrumpida", platform::ExceptionText(e)), 4);
    }
}

void ProgramaKolvar::AnotarCarrera()
{
    if (!FrmMain || !FrmMain->Carrera || !usoDatos_ || !usoDatos_->Tomado())
        return;
    const TSesionCarrera &s = FrmMain->Sesion();
    // A run of a race file; a practice per driver or a registration session leaves nothing to continue.
    const bool carrera =
        !InicioEntrenamiento && !s.FicheroCarrera.isEmpty() && !s.EntrenamientoPorPiloto && !s.Config.registration;
    const QString fichero = carrera ? s.FicheroCarrera + QStringLiteral(".rcf") : QString();
    const int run = carrera ? s.Config.run : 0;
    const QString descripcion = carrera ? s.Config.description : QString();
    if (fichero == carreraAnotada_ && run == runAnotado_ && descripcion == descripcionAnotada_)
        return;
    carreraAnotada_ = fichero;
    runAnotado_ = run;
    descripcionAnotada_ = descripcion;
    usoDatos_->AnotarCarrera(fichero, run, descripcion);
}

void ProgramaKolvar::AtenderSenal()
{
    if (senalPendiente_ == 0)
        return;
    // The window closes once it has started (its start-up step has run) and the main loop runs, so that closing
    // saves what it saves and ends the program.
    if (!FrmMain || EnArranque || !enBucle_) {
        QTimer::singleShot(50, senales_.get(), [this] { AtenderSenal(); });
        return;
    }
    FrmMain->TerminacionPorSenal(std::exchange(senalPendiente_, 0));
}

int ProgramaKolvar::Ejecutar()
{
    if (!Arrancar())
        return exitCode_;
    QApplication::setQuitOnLastWindowClosed(true);
    QTimer::singleShot(0, senales_.get(), [this] {
        enBucle_ = true;
        AtenderSenal();
    });
    const int codigo = QApplication::exec();
    // The window's objects close the pipe's socket and its lock.
    delete FrmMain;
    return codigo;
}

}  // namespace timing
