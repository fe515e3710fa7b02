/*
 * Builds an otherwise empty dialog, giving it an object name and title.
 */
#include "uFrmCoche.h"

namespace timing {

TFrmCoche::TFrmCoche(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCoche"));
    setWindowTitle(QStringLiteral("Coche"));
}

}  // namespace timing
