#include "Translate.h"
#include "gginitializer.h"
#include "main.h"
#include "SplashGuard.h"
#include "TerminationSignals.h"
#include "uSAPI5.h"
#include "uSplashScreen.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("miradex"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    // SIGTERM and SIGINT close the window as "&Salir" does, so that each followed race's recording is written;
    // from the start, so that one sent during start-up is not the default end.
    platform::TerminationSignals senales;
    viewer::IniciarVisor();

    auto *splash = new viewer::TSplash(viewer::VarianteSplash::Visor);
    platform::HideSplashBeforeBoxes(splash);
    splash->show();
    QApplication::processEvents();

    viewer::OpcionesVisor opciones;
    opciones.carpetaAjustes = viewer::CarpetaAplicacion;
    opciones.carpetaRecursos = QApplication::applicationDirPath() + QStringLiteral("/resources");
    viewer::TFrmMain principal(opciones);
    senales.CloseOnRequest(&principal);
    manager::TOpcionesSAPI5 voz;
    voz.carpetaAjustes = viewer::CarpetaAplicacion;
    manager::FrmSAPI5 = new manager::TFrmSAPI5(&principal, std::move(voz));

    principal.show();
    QStringList parametros = QApplication::arguments();
    parametros.removeFirst();
    principal.ProcesarLineaComandos(parametros);
    principal.repaint();
    QTimer::singleShot(2000, splash, &QObject::deleteLater);
    const int resultado = QApplication::exec();
    manager::FrmSAPI5 = nullptr;
    return resultado;
}
