#pragma once

#include "uFrmGestion.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

namespace manager {

class TDatos;

// The manager's program block: the forms that live for the whole run, created in their fixed order, the
// post-install step and the message loop.
class ProgramaGestor {
public:
    struct Opciones {
        TFrmGestion::Opciones ventana;
        QString carpetaRecursos;  // empty: resources/ beside the program
        // The one-shot step after an installation; none: skipped.
        std::function<void(TDatos &)> trasInstalacion;
        // How long the splash stays once the windows exist (shown only with the windows).
        int esperaSplashMs = 2000;
        // The results web account window, made in its place among the forms; none: an empty form stands in.
        std::function<QDialog *(QWidget *principal, TDatos &datos)> crearCuentaWeb;
        // The results-service account window that a championship's "Web ..." opens; none: nothing is sent.
        std::function<std::unique_ptr<TEnvioWebCampeonato>()> envioWeb;
        // "Dipl&omas ...": the diploma layout editor, shown modally; none: the entry stays disabled.
        std::function<void(QWidget *principal, TDatos &datos)> editorDiplomas;
        // "&Diplomas..." of the race lists: the diploma run of the active race window, shown modally; none: the
        // entry stays disabled.
        std::function<void(QWidget *principal, TDatos &datos, TFrmPrueba &prueba)> listaDiplomas;
        // "Ver resumen" of the race windows: the lap window on a run's lap file; false when it could not be read.
        // None: the button stays disabled.
        std::function<bool(QWidget *principal, TDatos &datos, int carreraId, const QString &fichero,
                           const QString &titulo)>
            verVueltas;
    };

    ProgramaGestor(QStringList arguments, Opciones opciones);
    ~ProgramaGestor();
    ProgramaGestor(const ProgramaGestor &) = delete;
    ProgramaGestor &operator=(const ProgramaGestor &) = delete;

    // Everything up to the message loop.
    void Arrancar();
    // Arrancar, then the message loop until the main window closes or a termination signal comes.
    int Ejecutar();
    // A termination request: the main window closes the usual way, saving its settings, and so does every other
    // window, whatever is shown, so that the message loop ends.
    void Terminar();

    TFrmGestion *Principal() const { return principal_.get(); }
    TDatos *Datos() const { return datos_.get(); }
    // Object names of the forms in creation order.
    const QStringList &FormulariosCreados() const { return creados_; }

private:
    QStringList arguments_;
    Opciones opciones_;
    std::unique_ptr<TFrmGestion> principal_;
    std::unique_ptr<TDatos> datos_;
    QStringList creados_;
    QPointer<QWidget> splash_;
};

}  // namespace manager
