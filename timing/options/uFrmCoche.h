/*
 * Declares a plain dialog and one program-wide pointer, null until something assigns it.
 */
#pragma once

#include <QDialog>

namespace timing {

class TFrmCoche : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCoche(QWidget *parent = nullptr);
};

inline TFrmCoche *FrmCoche = nullptr;

}  // namespace timing
