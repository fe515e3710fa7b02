/*
 * Gives the lap list's widgets and menu items their translated texts, tints control strips and
 * moves windows between a host's layout and the desktop. The source text stays on the object as a
 * property, so it can be translated again later. Restoring a stored window docks or floats it
 * through the caller's function first, then reads its position.
 */
#include "LapViewText.h"

#include "IniFile.h"
#include "Translate.h"
#include "uGlobal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QWidget>
#include <QWindow>

namespace timing {

void TextoVista(QObject *objeto, const char *texto)
{
    objeto->setProperty("kolvarTexto", QString::fromUtf8(texto));
    const QString t = platform::Translate(texto);
    // The order matters: labels and buttons are widgets too, so testing QWidget first would set
    // their window title and leave the visible text empty.
    if (auto *l = qobject_cast<QLabel *>(objeto))
        l->setText(t);
    else if (auto *b = qobject_cast<QAbstractButton *>(objeto))
        b->setText(t);
    else if (auto *a = qobject_cast<QAction *>(objeto))
        a->setText(t);
    else if (auto *w = qobject_cast<QWidget *>(objeto))
        w->setWindowTitle(t);
}

QAction *AccionVista(QMenu *menu, const char *nombre, const char *texto)
{
    QAction *a = menu->addAction(QString());
    a->setObjectName(QString::fromLatin1(nombre));
    TextoVista(a, texto);
    return a;
}

void ColoresDeBoton(QWidget *franja)
{
    const QPalette escritorio = QApplication::palette();
    QPalette p = franja->palette();
    p.setColor(QPalette::Window, escritorio.color(QPalette::Button));
    p.setColor(QPalette::WindowText, escritorio.color(QPalette::ButtonText));
    franja->setPalette(p);
    // A plain child widget does not paint its Window colour by itself; without this the new
    // palette would not show behind the controls.
    franja->setAutoFillBackground(true);
}

void AcoplarVentana(QWidget *ventana, QWidget *anfitrion, bool acoplada, bool encima)
{
    if (acoplada) {
        ventana->setWindowFlags(Qt::Widget);
        ventana->setParent(anfitrion);
        if (anfitrion && anfitrion->layout())
            anfitrion->layout()->addWidget(ventana);
        // Changing the parent or the window flags hides a widget, so both branches must show it
        // again.
        ventana->show();
    } else {
        ventana->setParent(nullptr);
        ventana->setWindowFlags(encima ? Qt::Window | Qt::WindowStaysOnTopHint : Qt::Window);
        ventana->show();
        ventana->raise();
    }
}

void LeerVentanaAcoplable(const QString &ini, const QString &seccion, QWidget *ventana,
                          const std::function<void(bool)> &acoplar, bool &acoplada, int &fuente, bool &visible)
{
    {
        const platform::IniFile f(ini);
        acoplada = f.readBool(seccion, QStringLiteral("Acoplada"), acoplada);
        visible = f.readBool(seccion, QStringLiteral("Visible"), visible);
    }
    // A place is a window's: the window floats before it takes one.
    acoplar(acoplada);
    // The call needs this variable, but its value is not passed on.
    bool autoScroll = false;
    LeerPosicionVentana(ini, seccion, acoplada, ventana, autoScroll, fuente, visible);
    ventana->show();
    // The place stored is the frame's. A window just shown may not know its frame yet, and would put its contents
    // there: the window system is asked to put the frame there.
    if (QWindow *w = acoplada ? nullptr : ventana->windowHandle())
        w->setFramePosition(ventana->pos());
}

}  // namespace timing
