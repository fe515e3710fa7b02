#pragma once

// The forms that the manager's start-up creates and that later work fills: each is a dialog of its name,
// created in its place and never shown until it has its contents.

#include "uFrmArchivos.h"
#include "uFrmTrackOptions.h"

#include <QDialog>

namespace manager {

class TFormularioPendiente : public QDialog {
    Q_OBJECT
public:
    TFormularioPendiente(const QString &nombre, const QString &titulo, QWidget *parent);
};

#define KOLGEST_FORMULARIO_PENDIENTE(Clase, Titulo)                                                                  \
    class Clase : public TFormularioPendiente {                                                                      \
    public:                                                                                                          \
        explicit Clase(QWidget *parent = nullptr) : TFormularioPendiente(QStringLiteral(#Clase).mid(1), Titulo, parent) {} \
    };

// Properties of a run of an event. (The archives' progress window is TFrmProgreso of uFrmArchivos.h; the results
// web account window comes from the program, see ProgramaGestor::Opciones; the speech settings are TFrmSAPI5 of uSAPI5.h; the driver dialog and the transponder
// pool are in manager/register; the track options are the viewer's dialog.)
KOLGEST_FORMULARIO_PENDIENTE(TFrmEventRound, QStringLiteral("Carrera"))

#undef KOLGEST_FORMULARIO_PENDIENTE

// The track replay's options: the viewer's dialog.
using viewer::TFrmTrackOptions;

}  // namespace manager
