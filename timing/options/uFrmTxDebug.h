/*
 * Declares a bare dialog together with a global pointer, initially null.
 */
#pragma once

#include <QDialog>

namespace timing {

class TFrmTxDebug : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTxDebug(QWidget *parent = nullptr);
};

inline TFrmTxDebug *FrmTxDebug = nullptr;

}  // namespace timing
