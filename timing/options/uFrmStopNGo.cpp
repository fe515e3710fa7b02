/*
 * Constructs a blank dialog, setting its object name and window title.
 */
#include "uFrmStopNGo.h"

namespace timing {

TFrmStopNGo::TFrmStopNGo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmStopNGo"));
    setWindowTitle(QStringLiteral("Stop & Go"));
}

}  // namespace timing
