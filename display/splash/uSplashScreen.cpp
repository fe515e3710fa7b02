/*
 * Shows a frameless picture with the program's version, either as a start-up splash or as an about
 * box. The variant chooses size, picture and text positions from one layout, which the constructor
 * applies to its labels. The click hint decides between the two uses: it starts hidden, and clicks
 * then don't close the window. MostrarAcercaDe shows it and runs the dialog modally, after which a
 * left click reaches Image1Click through the event filter and ends it.
 */
#include "uSplashScreen.h"

#include "ProgramEnvironment.h"
#include "Translate.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

namespace viewer {

namespace {

// Positions are in pixels within a window of size tamano, so they change together with the
// picture.
struct Disposicion {
    QSize tamano;
    const char *imagen;
    int yVersion;
    QPoint aviso;
};

Disposicion Para(VarianteSplash v)
{
    switch (v) {
    case VarianteSplash::Gestor: return {{515, 290}, ":/splash/splash-manager.jpg", 88, {152, 264}};
    case VarianteSplash::Disenador: return {{534, 292}, ":/splash/splash-designer.jpg", 85, {152, 256}};
    // Leaves the switch for the return below, which also serves as the layout for a value outside
    // the enumeration.
    case VarianteSplash::Visor: break;
    }
    return {{534, 292}, ":/splash/splash-viewer.jpg", 88, {152, 256}};
}

QLabel *Etiqueta(QWidget *padre, const char *nombre, int pixeles)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    QFont f(QStringLiteral("Calibri"));
    f.setPixelSize(pixeles);
    l->setFont(f);
    l->setAttribute(Qt::WA_TranslucentBackground);
    // A click on a text is a click on the picture.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return l;
}

}  // namespace

QString TituloAplicacion(VarianteSplash variante)
{
    switch (variante) {
    case VarianteSplash::Visor: return platform::Translate("Kolvar Viewer") + QLatin1Char(' ') + platform::VersionPrograma();
    case VarianteSplash::Gestor: return platform::Translate("Kolvar Manager") + QLatin1Char(' ') + platform::VersionPrograma();
    case VarianteSplash::Disenador: break;
    }
    return {};
}

TSplash::TSplash(VarianteSplash variante, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog), variante_(variante)
{
    const Disposicion d = Para(variante);
    setObjectName(QStringLiteral("Splash"));
    setFixedSize(d.tamano);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    const QPixmap imagen(QString::fromLatin1(d.imagen));
    // If the picture can't be loaded, a plain dark background keeps the white texts readable.
    if (imagen.isNull())
        Image1->setStyleSheet(QStringLiteral("background: #1c3b6e;"));
    else
        Image1->setPixmap(imagen);
    Image1->installEventFilter(this);

    lVersion = Etiqueta(this, "lVersion", 13);
    lVersion->setGeometry(40, d.yVersion, 300, 18);
    const QString version =
        variante == VarianteSplash::Disenador ? QStringLiteral("1.2 Build 1") : platform::VersionPrograma();
    lVersion->setText(platform::Translate("Version ") + version);

    lAviso = Etiqueta(this, "lAviso", 13);
    // The hint runs to 8 pixels from the right edge: for the manager, 515 - 152 - 8 = 355 wide.
    lAviso->setGeometry(QRect(d.aviso, QSize(d.tamano.width() - d.aviso.x() - 8, 18)));
    lAviso->setText(platform::Translate("Haga click en la pantalla para continuar"));
    lAviso->hide();

    if (variante == VarianteSplash::Gestor) {
        lCredito = Etiqueta(this, "lCredito", 9);
        lCredito->setGeometry(40, 140, 300, 12);
        lCredito->setText(platform::Translate("Las conexiones seguras usan OpenSSL (www.openssl.org) a través de libcurl."));
    }

    // Centres on the parent's screen, or on the primary one without a parent. With no screen, the
    // position is left to Qt.
    if (QScreen *pantalla = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(pantalla->availableGeometry().center() - rect().center());
}

int TSplash::MostrarAcercaDe()
{
    lAviso->show();
    return exec();
}

void TSplash::Image1Click()
{
    // isHidden tells whether the hint itself was hidden, regardless of whether the window is on
    // screen.
    if (!lAviso->isHidden())
        done(QDialog::Accepted);
}

bool TSplash::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == Image1 && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(evento)->button() == Qt::LeftButton) {
        Image1Click();
        // The release is consumed, since done() may already have closed the dialog.
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

}  // namespace viewer
