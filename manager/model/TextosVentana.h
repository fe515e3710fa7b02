#pragma once

#include <QHash>
#include <QString>

class QWidget;

namespace manager {

// The fixed texts of a window: each is shown translated and its Spanish source kept, so that a change of language
// can show every one of them in the new language. A window takes it as a base or a member.
class TTextosVentana {
public:
    // The text in the current language; its source is kept.
    QString TextoTraducible(const char *texto) const;
    QString TextoTraducible(const QString &texto) const;
    // Every kept text shown under the window (labels, buttons, group boxes, combo entries, tabs, list headings,
    // actions, menus, tips, hints and window titles) in the current language.
    void Retraducir(QWidget *ventana);

private:
    QString Nuevo(const QString &texto) const;

    mutable QHash<QString, QString> fuentes_;  // the source of each text shown, by its translation
};

}  // namespace manager
