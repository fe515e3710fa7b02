#pragma once

#include <QPushButton>

namespace manager {

// A push button with the object name that tests and translations find it by. Buttons of windows whose Enter key
// belongs to a list or a grid take no part in the default-button rule.
inline QPushButton *BotonNombrado(QWidget *padre, const char *nombre, const QString &texto, bool autoDefault = true)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setAutoDefault(autoDefault);
    return b;
}

}  // namespace manager
