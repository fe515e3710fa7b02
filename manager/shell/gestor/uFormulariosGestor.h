#pragma once

// The forms that the manager's start-up creates and that later work fills: each is a dialog of its name,
// created in its place and never shown until it has its contents.

#include "uFrmArchivos.h"
#include "uFrmEventRound.h"
#include "uFrmTrackOptions.h"

#include <QDialog>

namespace manager {

class TFormularioPendiente : public QDialog {
    Q_OBJECT
public:
    TFormularioPendiente(const QString &nombre, const QString &titulo, QWidget *parent);
};

// The archives' progress window is TFrmProgreso of uFrmArchivos.h, the run dialog of the event schedule
// TFrmEventRound; the results web account window comes from the program, see ProgramaGestor::Opciones.

// The track replay's options: the viewer's dialog.
using viewer::TFrmTrackOptions;

}  // namespace manager
