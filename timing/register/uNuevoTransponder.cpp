/*
 * Asks what to do with an unknown transponder. Each button closes the modal dialog with its own
 * code, and PreguntarTransponderNuevo passes that code on to the caller.
 */
#include "uNuevoTransponder.h"

#include "Translate.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace timing {

TFrmNuevoTranponder::TFrmNuevoTranponder(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNuevoTranponder"));
    setWindowTitle(platform::Tr("Nuevo transponder"));
    setModal(true);
    auto *icono = new QLabel(this);
    icono->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *crear = new QPushButton(platform::Tr("&Crear nuevo piloto"), this);
    crear->setObjectName(QStringLiteral("TntSpeedButton1"));
    auto *asociar = new QPushButton(platform::Tr("&Asociar a piloto existente"), this);
    asociar->setObjectName(QStringLiteral("TntSpeedButton2"));
    // These codes are what PreguntarTransponderNuevo tests; change them in both places.
    connect(crear, &QPushButton::clicked, this, [this] { done(7); });
    connect(asociar, &QPushButton::clicked, this, [this] { done(6); });
    auto *aviso = new QHBoxLayout;
    aviso->addWidget(icono);
    aviso->addWidget(new QLabel(platform::Tr("Se ha detectado un nuevo transponder"), this), 1);
    auto *l = new QVBoxLayout(this);
    l->addLayout(aviso);
    l->addWidget(crear);
    l->addWidget(asociar);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

int PreguntarTransponderNuevo(QWidget *parent)
{
    TFrmNuevoTranponder d(parent);
    const int r = d.exec();
    // Escape or the window's close button ends with QDialog's 0, which is returned as 2.
    return r == 6 || r == 7 ? r : 2;
}

}  // namespace timing
