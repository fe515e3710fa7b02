/*
 * Names and titles a dialog that has no controls of its own.
 */
#include "uFrmRelanzar.h"

namespace timing {

TFrmRelanzar::TFrmRelanzar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmRelanzar"));
    setWindowTitle(QStringLiteral("Relanzar"));
}

}  // namespace timing
