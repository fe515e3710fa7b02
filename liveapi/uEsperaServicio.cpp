#include "uEsperaServicio.h"

#include "Translate.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <exception>
#include <thread>

namespace manager {

namespace {

// Drops the user's input to every window but the progress box while a request runs, also before the box shows:
// nothing may start another request on the same client meanwhile.
class SoloProgreso : public QObject {
public:
    explicit SoloProgreso(QWidget &progreso) : progreso_(progreso) { qApp->installEventFilter(this); }
    ~SoloProgreso() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        switch (evento->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::Close: {
            auto *widget = qobject_cast<QWidget *>(objeto);
            if (widget && (widget == &progreso_ || progreso_.isAncestorOf(widget)))
                return false;
            // A window asked to close stays open.
            evento->ignore();
            return true;
        }
        default: return false;
        }
    }

private:
    QWidget &progreso_;
};

}  // namespace

void EsperarServicio(QWidget *ventana, TLiveApi &api, const std::function<void()> &peticion)
{
    api.ResetCancel();
    QEventLoop bucle;
    QProgressDialog progreso(platform::Translate("Esperando al servicio de resultados..."),
                             platform::Translate("&Cancelar"), 0, 0, ventana);
    progreso.setObjectName(QStringLiteral("EsperaServicio"));
    progreso.setWindowTitle(ventana ? ventana->windowTitle() : QString());
    // Nothing else may start a request meanwhile: a hidden window (work asked of it by another) blocks them all.
    progreso.setWindowModality(ventana && ventana->isVisible() ? Qt::WindowModal : Qt::ApplicationModal);
    progreso.setAutoClose(false);
    progreso.setAutoReset(false);
    QObject::connect(&progreso, &QProgressDialog::canceled, &progreso, [&api] { api.Cancel(); });
    // A quick answer shows no box.
    QTimer aviso;
    aviso.setSingleShot(true);
    QObject::connect(&aviso, &QTimer::timeout, &progreso, [&progreso] { progreso.show(); });
    aviso.start(EsperaServicioAvisoMs);

    const SoloProgreso filtro(progreso);
    std::exception_ptr fallo;
    std::thread hilo([&] {
        try {
            peticion();
        } catch (...) {
            fallo = std::current_exception();
        }
        QMetaObject::invokeMethod(&bucle, &QEventLoop::quit, Qt::QueuedConnection);
    });
    bucle.exec();
    hilo.join();
    aviso.stop();
    progreso.hide();
    if (fallo)
        std::rethrow_exception(fallo);
}

}  // namespace manager
