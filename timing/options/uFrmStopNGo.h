/*
 * Declares a minimal dialog and the single inline pointer shared by its includers.
 */
#pragma once

#include <QDialog>

namespace timing {

class TFrmStopNGo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmStopNGo(QWidget *parent = nullptr);
};

inline TFrmStopNGo *FrmStopNGo = nullptr;

}  // namespace timing
