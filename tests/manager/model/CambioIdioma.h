#pragma once

#include "Translate.h"
#include "WidgetTranslation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace testsupport {

// Switches the program's language and tells the window and its widgets, as the manager's language menu does.
// Spanish comes back when it goes, so that a failed check leaves no other test in English.
class CambioIdioma {
public:
    // Every open window takes the language, the given one among them.
    explicit CambioIdioma(QWidget *) {}
    ~CambioIdioma()
    {
        if (platform::CurrentLanguage() != QStringLiteral("es"))
            Cambiar(QStringLiteral("es"));
    }
    CambioIdioma(const CambioIdioma &) = delete;
    CambioIdioma &operator=(const CambioIdioma &) = delete;

    // False when the language has no catalogue.
    bool Cambiar(const QString &codigo)
    {
        return platform::CambiarIdiomaVentanas(codigo);
    }
};

}  // namespace testsupport
