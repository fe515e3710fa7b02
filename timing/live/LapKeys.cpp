#include "LapKeys.h"

#include <QKeyEvent>

namespace timing {

LapKeyFilter::LapKeyFilter(Acciones acciones, QObject *parent) : QObject(parent), acciones_(std::move(acciones)) {}

bool LapKeyFilter::eventFilter(QObject *objeto, QEvent *evento)
{
    const QEvent::Type tipo = evento->type();
    if ((tipo != QEvent::KeyPress && tipo != QEvent::ShortcutOverride) || !objeto->isWidgetType())
        return false;
    auto *e = static_cast<QKeyEvent *>(evento);
    if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || !acciones_.esTecla || !acciones_.esTecla(e->key()))
        return false;
    if (tipo == QEvent::ShortcutOverride) {
        // No shortcut of the focused window takes the key: it comes as a key press, counted below.
        e->accept();
        return true;
    }
    acciones_.contar(e->key());
    return true;
}

}  // namespace timing
