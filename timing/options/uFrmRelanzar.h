/*
 * Declares a dialog with just a constructor, plus a shared pointer that starts null.
 */
#pragma once

#include <QDialog>

namespace timing {

class TFrmRelanzar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRelanzar(QWidget *parent = nullptr);
};

inline TFrmRelanzar *FrmRelanzar = nullptr;

}  // namespace timing
