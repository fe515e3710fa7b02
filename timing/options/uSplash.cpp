/*
 * Builds a frameless, fixed-size window that stays on top, with a picture above a version line, a
 * click hint that starts hidden and a debug box.
 */
#include "uSplash.h"

#include "Translate.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QPixmap>
#include <QVBoxLayout>

namespace timing {

TSplash::TSplash(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen),
      Image1(new QLabel(this)), lVersion(new QLabel(this)), lAviso(new QLabel(this)),
      ChkExtraDebug(new QCheckBox(QStringLiteral("Extra debug"), this))
{
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(533, 290);
    auto *layout = new QVBoxLayout(this);
    // The folder and the relative path are simply joined, so CarpetaEjecutable must end with a
    // separator. A missing or unreadable file gives a null pixmap, and the title text appears
    // instead.
    QPixmap picture(CarpetaEjecutable + QStringLiteral("resources/splash.jpg"));
    if (!picture.isNull())
        Image1->setPixmap(picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        Image1->setText(QStringLiteral("<h1>Kolvar</h1>"));
    Image1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Image1, 1);
    lVersion->setText(platform::Translate("Version ") + TextoVersion());
    layout->addWidget(lVersion);
    lAviso->setText(platform::Translate("Haga click en la pantalla para continuar"));
    lAviso->hide();
    layout->addWidget(lAviso);
    // The box only reports the setting; it is disabled, so users cannot change it here.
    ChkExtraDebug->setChecked(!OcultarDepuracion);
    ChkExtraDebug->setEnabled(false);
    layout->addWidget(ChkExtraDebug);
}

}  // namespace timing
