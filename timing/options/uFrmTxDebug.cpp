/*
 * Constructs a dialog that carries an object name and a title, without controls.
 */
#include "uFrmTxDebug.h"

namespace timing {

TFrmTxDebug::TFrmTxDebug(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmTxDebug"));
    setWindowTitle(QStringLiteral("Transponder debug"));
}

}  // namespace timing
