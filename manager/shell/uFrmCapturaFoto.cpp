/*
 * Sets the picture dialog's object name and title, nothing more yet.
 */
#include "uFrmCapturaFoto.h"

namespace manager {

TFrmCapturaFoto::TFrmCapturaFoto(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCapturaFoto"));
    setWindowTitle(QStringLiteral("Foto"));
}

}  // namespace manager
