#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMap>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace testsupport {

// The access key of an entry's text, upper case, as the menu matches a typed letter ("Ro&tar" gives "T"); none for
// a text without one ("Stop && Go").
inline QString AccessKey(const QString &text)
{
    const int key = QKeySequence::mnemonic(text)[0].toCombined() & 0xffff;
    return key ? QString(QChar(char16_t(key))).toUpper() : QString();
}

namespace menukeys {

// The entries the user sees among `actions` that share a key: "where: K = &Texto | Te&xt".
inline QStringList Shared(const QString &where, const QList<QAction *> &actions)
{
    QMap<QString, QStringList> byKey;
    for (QAction *a : actions)
        if (a->isVisible() && !a->isSeparator())
            if (const QString key = AccessKey(a->text()); !key.isEmpty())
                byKey[key] << a->text();
    QStringList found;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it->size() > 1)
            found << QStringLiteral("%1: %2 = %3").arg(where, it.key(), it->join(QStringLiteral(" | ")));
    return found;
}

// Qt's own menu of an MDI child (restore, move, close): its texts are the toolkit's.
inline bool OfTheToolkit(const QMenu *menu)
{
    const auto *child = qobject_cast<const QMdiSubWindow *>(menu->parent());
    return child && child->systemMenu() == menu;
}

}  // namespace menukeys

// The entries of the menu, and of every submenu it shows, that share an access key with another entry of the same
// menu, as the menus show once they are told they open (menus that fill or hide entries then do so). Separators and
// hidden entries are not shown, so they are left out. Empty when every key is an entry's own.
inline QStringList SharedKeys(QMenu *menu, const QString &where = {})
{
    if (!menu || menukeys::OfTheToolkit(menu))
        return {};
    Q_EMIT menu->aboutToShow();
    const QString here = where.isEmpty() ? menu->title() : where;
    QStringList found = menukeys::Shared(here, menu->actions());
    for (QAction *a : menu->actions())
        if (a->isVisible() && a->menu())
            found << SharedKeys(a->menu(), here + QStringLiteral(" > ") + a->text());
    return found;
}

// The same for a menu bar: its titles, then each of its menus.
inline QStringList SharedKeys(QMenuBar *bar)
{
    QStringList found = menukeys::Shared(QStringLiteral("menu bar"), bar->actions());
    for (QAction *a : bar->actions())
        if (a->isVisible() && a->menu())
            found << SharedKeys(a->menu(), a->text());
    return found;
}

}  // namespace testsupport
