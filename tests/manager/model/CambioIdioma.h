#pragma once

#include "Translate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace testsupport {

// Switches the program's language and tells the window and its widgets, as the manager's language menu does.
// Spanish comes back when it goes, so that a failed check leaves no other test in English.
class CambioIdioma {
public:
    explicit CambioIdioma(QWidget *ventana) : ventana_(ventana) {}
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
        const bool hay = platform::SetLanguage(codigo);
        QList<QWidget *> widgets = ventana_->findChildren<QWidget *>();
        widgets.prepend(ventana_);
        for (QWidget *w : widgets) {
            QEvent cambio(QEvent::LanguageChange);
            QCoreApplication::sendEvent(w, &cambio);
        }
        return hay;
    }

private:
    QWidget *ventana_;
};

}  // namespace testsupport
