#pragma once

#include "Translate.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QWidget>

namespace testsupport {

// Every text a user reads in a window, in creation order: its title, labels, group titles, buttons, actions of
// its menus, and the column titles of its lists and tables. Empty texts are left out.
inline QStringList WindowTexts(QWidget &window)
{
    QStringList t{window.windowTitle()};
    for (QObject *o : window.findChildren<QObject *>()) {
        QString text;
        if (auto *l = qobject_cast<QLabel *>(o))
            text = l->text();
        else if (auto *g = qobject_cast<QGroupBox *>(o))
            text = g->title();
        else if (auto *b = qobject_cast<QAbstractButton *>(o))
            text = b->text();
        else if (auto *a = qobject_cast<QAction *>(o))
            text = a->isSeparator() ? QString() : a->text();
        if (!text.isEmpty())
            t << text;
        if (auto *tree = qobject_cast<QTreeWidget *>(o)) {
            for (int i = 0; i < tree->columnCount(); ++i)
                t << tree->headerItem()->text(i);
        } else if (auto *v = qobject_cast<QAbstractItemView *>(o); v && v->model() && !qobject_cast<QHeaderView *>(o)) {
            for (int i = 0; i < v->model()->columnCount(); ++i)
                t << v->model()->headerData(i, Qt::Horizontal).toString();
        }
    }
    return t;
}

// Switches the language as the programs do: the catalogue, then the event every open window receives.
inline void SwitchLanguage(const QString &code)
{
    platform::SetLanguage(code);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(w, &change);
    }
}

}  // namespace testsupport
