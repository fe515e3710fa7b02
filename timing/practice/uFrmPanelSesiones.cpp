#include "uFrmPanelSesiones.h"

#include "SessionPanels.h"
#include "Translate.h"
#include "uFrmEquipo.h"
#include "uFrmSesiones.h"
#include "uGlobal.h"

#include <QChildEvent>
#include <QKeyEvent>

namespace timing {

namespace {

constexpr const char *PropiedadAcopladaPanel = "kolvarAcoplada";
const QString SeccionPanelSesiones = QStringLiteral("FORM_PANEL_SESIONES");

}  // namespace

TFrmPanelSesiones::TFrmPanelSesiones(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmPanelSesiones"));
    // A window of its own, yet the program ends with the race window even while the panel is shown.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(platform::Tr("Panel de sesiones"));
    resize(962, 513);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x55, 0x55, 0x55));
    setPalette(p);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);
}

void TFrmPanelSesiones::Acoplar(QWidget *ventana)
{
    const bool nueva = ventana->parent() != this;
    ventana->setParent(this, Qt::Widget);
    ventana->setProperty(PropiedadAcopladaPanel, true);
    ventana->show();
    ventana->raise();
    // One more window at the end of the rows: with thousands of cars in a practice, placing it alone keeps the
    // cost of a new car the same however many windows the panel has.
    if (nueva && filasAlDia_ && filas_.AnchoCliente() == width())
        ventana->move(filas_.Colocar(ventana->size()));
    else
        Organizar();
}

QList<QWidget *> TFrmPanelSesiones::VentanasAcopladas() const
{
    QList<QWidget *> lista;
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && !w->isWindow() && w->property(PropiedadAcopladaPanel).toBool())
            lista << w;
    return lista;
}

void TFrmPanelSesiones::Organizar()
{
    filas_ = FilasVentanas(width());
    for (QWidget *w : VentanasAcopladas())
        w->move(filas_.Colocar(w->size()));
    filasAlDia_ = true;
}

void TFrmPanelSesiones::Escalar(int paso)
{
    for (QWidget *w : VentanasAcopladas())
        if (auto *equipo = qobject_cast<TFrmEquipo *>(w))
            equipo->Escalar(paso);
    Organizar();
}

void TFrmPanelSesiones::Retraducir()
{
    setWindowTitle(platform::Tr("Panel de sesiones"));
    for (QObject *o : children()) {
        if (auto *s = qobject_cast<TFrmSesiones *>(o))
            s->Retraducir();
        else if (auto *e = qobject_cast<TFrmEquipo *>(o))
            e->Retraducir();
    }
}

void TFrmPanelSesiones::GuardarPosicion(const QString &ficheroIni) const
{
    GrabarPosicionVentana(ficheroIni, SeccionPanelSesiones, false, this, false, font().pixelSize());
}

void TFrmPanelSesiones::CargarPosicion(const QString &ficheroIni)
{
    bool acoplada = false, autoScroll = false;
    int tamanoFuente = 0;
    LeerPosicionVentana(ficheroIni, SeccionPanelSesiones, acoplada, this, autoScroll, tamanoFuente, false);
}

void TFrmPanelSesiones::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (BotonPulsado)
        BotonPulsado(true);
    if (AlMostrarse)
        AlMostrarse();
    Organizar();
}

void TFrmPanelSesiones::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (BotonPulsado && !event->spontaneous())
        BotonPulsado(false);
}

void TFrmPanelSesiones::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Organizar();
}

void TFrmPanelSesiones::childEvent(QChildEvent *event)
{
    QWidget::childEvent(event);
    // A window that left (undocked, closed or deleted) leaves a gap the rows must close.
    if (event->type() == QEvent::ChildRemoved)
        filasAlDia_ = false;
}

void TFrmPanelSesiones::keyPressEvent(QKeyEvent *event)
{
    // The plus key of the main keyboard ("=" unshifted) and the minus key, with Ctrl alone.
    if (event->modifiers() == Qt::ControlModifier) {
        if (event->key() == Qt::Key_Equal || event->key() == Qt::Key_Plus) {
            Escalar(5);
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            Escalar(-5);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

}  // namespace timing
