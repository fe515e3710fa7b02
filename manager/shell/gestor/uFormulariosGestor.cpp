/*
 * Builds a modal dialog with no contents yet, its title translated once, at construction.
 */
#include "uFormulariosGestor.h"

#include "Translate.h"

namespace manager {

TFormularioPendiente::TFormularioPendiente(const QString &nombre, const QString &titulo, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(nombre);
    setWindowTitle(platform::Translate(titulo));
    setModal(true);
}

}  // namespace manager
