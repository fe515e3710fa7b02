#pragma once

#include <QDialog>

namespace manager {

// A driver's picture from a file or a camera.
class TFrmCapturaFoto : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCapturaFoto(QWidget *parent = nullptr);
};

inline TFrmCapturaFoto *FrmCapturaFoto = nullptr;

}  // namespace manager
