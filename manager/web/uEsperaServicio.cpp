/*
 * Runs a blocking request on a second thread while a local event loop keeps the interface alive,
 * with a cancel box for slow answers. An exception of the request is carried back and rethrown to
 * the caller.
 */
#include "uEsperaServicio.h"

#include "Translate.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>

namespace manager {

void EsperarServicio(QWidget *ventana, TLiveApi &api, const std::function<void()> &peticion)
{
    api.ResetCancel();
    QEventLoop bucle;
    QProgressDialog progreso(platform::Translate("Esperando al servicio de resultados..."),
                             platform::Translate("&Cancelar"), 0, 0, ventana);
    progreso.setObjectName(QStringLiteral("EsperaServicio"));
    progreso.setWindowTitle(ventana ? ventana->windowTitle() : QString());
    progreso.setWindowModality(Qt::WindowModal);
    progreso.setAutoClose(false);
    progreso.setAutoReset(false);
    QObject::connect(&progreso, &QProgressDialog::canceled, &progreso, [&api] { api.Cancel(); });
    // A quick answer shows no box.
    QTimer aviso;
    aviso.setSingleShot(true);
    QObject::connect(&aviso, &QTimer::timeout, &progreso, [&progreso] { progreso.show(); });
    aviso.start(EsperaServicioAvisoMs);

    std::exception_ptr fallo;
    std::thread hilo([&] {
        try {
            peticion();
        } catch (...) {
            fallo = std::current_exception();
        }
        // Queued, so a request that ends before exec() starts still stops the loop; a direct quit
        // would be lost.
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bucle.exec();
    // Joining first makes fallo complete before it is read.
    hilo.join();
    aviso.stop();
    progreso.hide();
    if (fallo)
        std::rethrow_exception(fallo);
}

}  // namespace manager
