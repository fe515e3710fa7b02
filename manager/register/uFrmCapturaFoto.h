#pragma once

#include <QDialog>
#include <QImage>

namespace manager {

// A driver's picture from a file or a camera. Closed with 2 when nothing was taken; otherwise `Imagen` holds the
// picture.
class TFrmCapturaFoto : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCapturaFoto(QWidget *parent = nullptr);

    QImage Imagen;
};

inline TFrmCapturaFoto *FrmCapturaFoto = nullptr;

}  // namespace manager
