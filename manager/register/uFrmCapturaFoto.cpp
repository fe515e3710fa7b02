/*
 * Builds a dialog that tells the user no image source is available and offers a single cancel
 * button. The button closes it with 2, the result that means no picture was taken, and `Imagen`
 * stays a null image.
 */
#include "uFrmCapturaFoto.h"

#include "Translate.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace manager {

TFrmCapturaFoto::TFrmCapturaFoto(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCapturaFoto"));
    setWindowTitle(QStringLiteral("Foto"));
    // No source yet: the window can only close without a picture.
    auto *cerrar = new QPushButton(platform::Tr("&Cancelar"), this);
    cerrar->setObjectName(QStringLiteral("BtnCancelar"));
    connect(cerrar, &QPushButton::clicked, this, [this] { done(2); });
    auto *l = new QVBoxLayout(this);
    l->addWidget(new QLabel(platform::Tr("No hay ninguna fuente de imagen disponible"), this));
    l->addWidget(cerrar);
}

}  // namespace manager
