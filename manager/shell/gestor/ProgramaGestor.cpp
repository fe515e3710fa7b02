#include "ProgramaGestor.h"
#include "SplashGuard.h"

#include "ServiciosCampeonato.h"

#include "Paths.h"
#include "TerminationSignals.h"
#include "WidgetHelpers.h"
#include "uDatos.h"
#include "uEnvioWeb.h"
#include "uFormulariosGestor.h"
#include "uEquipoGestor.h"
#include "uFrmCapturaFoto.h"
#include "DialogoPiloto.h"
#include "uFrmTransponders.h"
#include "uSAPI5.h"
#include "uSplashScreen.h"

#include <QAction>
#include <QApplication>
#include <QTimer>

namespace manager {

ProgramaGestor::ProgramaGestor(QStringList arguments, Opciones opciones)
    : arguments_(std::move(arguments)), opciones_(std::move(opciones))
{
}

ProgramaGestor::~ProgramaGestor()
{
    delete splash_;
    CrearFrmSAPI5 = nullptr;
    // The windows go before the data module they use.
    FrmCapturaFoto = nullptr;
    FrmCoche = nullptr;
    FrmTransponders = nullptr;
    principal_.reset();
    datos_.reset();
}

void ProgramaGestor::Arrancar()
{
    QApplication::setWindowIcon(platform::IconoPrograma());
    if (opciones_.ventana.mostrar) {
        splash_ = new viewer::TSplash(viewer::VarianteSplash::Gestor);
        platform::HideSplashBeforeBoxes(splash_);
        splash_->show();
        splash_->repaint();
    }
    principal_ = std::make_unique<TFrmGestion>(arguments_, opciones_.ventana);
    creados_ << principal_->objectName();
    if (opciones_.envioWeb)
        principal_->AsignarEnvioWeb(opciones_.envioWeb());
    QWidget *main = principal_.get();

    const QString ejecutable = opciones_.ventana.carpetaEjecutable.isEmpty()
                                   ? platform::ProgramFolder()
                                   : platform::WithTrailingSeparator(opciones_.ventana.carpetaEjecutable);
    TDatosSetup setup;
    setup.ficheroIni = FicheroIni;
    setup.carpetaPrograma = CarpetaPrograma;
    setup.carpetaRecursos =
        opciones_.carpetaRecursos.isEmpty() ? ejecutable + QStringLiteral("resources") : opciones_.carpetaRecursos;
    setup.ventana = principal_.get();
    setup.clases = &principal_->Clases();
    datos_ = std::make_unique<TDatos>(setup);
    principal_->AsignarDatos(datos_.get());
    creados_ << QStringLiteral("Datos");

    auto creado = [this](QObject *o) { creados_ << o->objectName(); };
    creado(FrmCoche = new TFrmCoche(*datos_, main));
    // The speech window lists the synthesizer's voices: it is made when first opened or spoken through.
    CrearFrmSAPI5 = [this, main, creado] {
        TOpcionesSAPI5 voz;
        voz.carpetaAjustes = CarpetaPrograma;
        voz.ficheroTiming = FicheroIni;
        voz.gestor = true;
        auto *ventana = new TFrmSAPI5(main, std::move(voz));
        creado(ventana);
        return ventana;
    };
    // Once speech can be had: the driver dialog's listen button speaks through it, as every driver dialog's does.
    ConectarDialogoCoche(*FrmCoche, *datos_);
    creado(FrmTransponders = new TFrmTransponders(*datos_, FicheroIni, main));
    creado(FrmCapturaFoto = new TFrmCapturaFoto(main));
    creado(viewer::FrmTrackOptions = new TFrmTrackOptions(main));
    QObject::connect(viewer::FrmTrackOptions, &QObject::destroyed, [] { viewer::FrmTrackOptions = nullptr; });
    creado(new TFrmProgreso(main));
    creado(new TFrmEventRound(main));
    creado(opciones_.crearCuentaWeb
               ? opciones_.crearCuentaWeb(main, *datos_)
               : new TFormularioPendiente(QStringLiteral("FrmWebUser"), QStringLiteral("Cuenta Kolvar"), main));
    if (QAction *cuenta = principal_->Accion(QStringLiteral("Kolvaraccount1")))
        cuenta->setEnabled(EnvioWeb != nullptr);
    if (QAction *diplomas = principal_->Accion(QStringLiteral("d1")); diplomas && opciones_.editorDiplomas) {
        diplomas->setEnabled(true);
        QObject::connect(diplomas, &QAction::triggered, main, [this, main] {
            if (datos_)
                opciones_.editorDiplomas(main, *datos_);
        });
    }
    if (opciones_.verVueltas)
        principal_->VerVueltas = [this, main](int carreraId, const QString &fichero, const QString &titulo) {
            return datos_ && opciones_.verVueltas(main, *datos_, carreraId, fichero, titulo);
        };
    if (QAction *lista = principal_->Accion(QStringLiteral("Diplomas1")); lista && opciones_.listaDiplomas) {
        lista->setEnabled(true);
        QObject::connect(lista, &QAction::triggered, main, [this, main] {
            if (TFrmPrueba *prueba = principal_->VentanaPruebaActiva(); prueba && datos_)
                opciones_.listaDiplomas(main, *datos_, *prueba);
        });
    }
    principal_->repaint();
    // The splash stays on top a while after the windows exist, then goes by itself.
    if (splash_)
        QTimer::singleShot(opciones_.esperaSplashMs, splash_, &QObject::deleteLater);

    if (opciones_.trasInstalacion)
        opciones_.trasInstalacion(*datos_);
}

int ProgramaGestor::Ejecutar()
{
    Arrancar();
    // A termination request closes the window the usual way, so that its settings are saved.
    platform::TerminationSignals senales;
    QObject::connect(&senales, &platform::TerminationSignals::requested, principal_.get(), [this] { Terminar(); });
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

void ProgramaGestor::Terminar()
{
    // A box waiting for an answer is answered as Escape would. The splash, still up in the first seconds, or any
    // other window left open would keep the program running once the main window closed.
    platform::TerminationSignals::DismissModalWindows();
    if (splash_)
        splash_->close();
    if (!principal_ || !principal_->close())
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
}

}  // namespace manager
