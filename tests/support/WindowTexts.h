#pragma once

#include "Translate.h"
#include "WidgetTranslation.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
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

// Switches the language as the programs do: every open window is translated again, then told.
inline void SwitchLanguage(const QString &code) { platform::CambiarIdiomaVentanas(code); }

// Every text shown under a window, hidden ones too, with where it is: titles, labels, buttons, group titles, tips,
// hints, actions and menus, tabs, combo entries, and the headings and cells of its lists and tables.
inline QList<QPair<QString, QString>> ShownTexts(QWidget &window)
{
    QList<QPair<QString, QString>> t;
    auto add = [&t](QObject *o, const QString &text) {
        if (!text.trimmed().isEmpty())
            t.append({text, QStringLiteral("%1 (%2) in %3")
                                .arg(o->objectName(), QString::fromLatin1(o->metaObject()->className()),
                                     o->parent() ? o->parent()->objectName() : QString())});
    };
    QList<QObject *> objects = window.findChildren<QObject *>();
    objects.prepend(&window);
    // Qt's own dialogs take their texts from Qt's catalogues.
    auto ofQt = [](QObject *o) {
        for (; o; o = o->parent())
            if (o->inherits("QFileDialog") || o->inherits("QColorDialog") || o->inherits("QFontDialog"))
                return true;
        return false;
    };
    for (QObject *o : objects) {
        if (ofQt(o))
            continue;
        if (auto *a = qobject_cast<QAction *>(o)) {
            if (!a->isSeparator()) {
                add(o, a->text());
                add(o, a->toolTip());
            }
            continue;
        }
        auto *w = qobject_cast<QWidget *>(o);
        if (!w)
            continue;
        add(o, w->windowTitle());
        add(o, w->toolTip());
        if (auto *l = qobject_cast<QLabel *>(w))
            add(o, l->text());
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            add(o, g->title());
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            add(o, b->text());
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            add(o, e->placeholderText());
        if (auto *c = qobject_cast<QComboBox *>(w); c && !c->isEditable())
            for (int i = 0; i < c->count(); ++i)
                add(o, c->itemText(i));
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(o, tabs->tabText(i));
        if (auto *v = qobject_cast<QAbstractItemView *>(w); v && v->model() && !qobject_cast<QHeaderView *>(w) &&
                                                           !qobject_cast<QComboBox *>(w->parentWidget())) {
            const QAbstractItemModel *m = v->model();
            for (int c = 0; c < m->columnCount(); ++c)
                add(o, m->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < m->rowCount() && r < 200; ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    add(o, m->index(r, c).data().toString());
        }
    }
    return t;
}

// The catalogue's texts as a check of what windows show: in English, a shown text that is a source with another
// English translation (or a source made with its values, "Manga 1" of "Manga %1") is left over; in Spanish, a shown
// text that is such an English translation and no source.
class LeftOvers {
public:
    LeftOvers()
    {
        platform::ReadCatalogue(QStringLiteral("en_US"), english_);
        for (auto it = english_.cbegin(); it != english_.cend(); ++it) {
            if (it.key() == it.value())
                continue;
            if (it.key().contains(QLatin1Char('%'))) {
                // The literal parts between the values, each escaped, joined by "any value".
                static const QRegularExpression value(QStringLiteral(R"(%(\d|\.?\d*[sdfgu]))"));
                const QStringList parts = it.key().split(value);
                QStringList escaped;
                for (const QString &part : parts)
                    escaped << QRegularExpression::escape(part);
                // Only texts with words of their own: "%s" or "%d. %s" would match anything.
                if (parts.join(QString()).count(QRegularExpression(QStringLiteral("\\p{L}"))) >= 4)
                    spanishPatterns_.append(
                        QRegularExpression(QLatin1Char('^') + escaped.join(QStringLiteral(".+")) + QLatin1Char('$')));
                continue;
            }
            englishTexts_.insert(it.value());
        }
        // A source as a tip shows it: "Pa&use" is "Pause".
        for (auto it = english_.cbegin(); it != english_.cend(); ++it)
            sourceTips_.insert(QString(it.key()).remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed());
    }
    // What the window shows in the other language: "text  <- where".
    QStringList In(QWidget &window, const QString &language) const
    {
        const bool english = language.startsWith(QLatin1String("en"));
        QStringList found;
        for (const auto &[text, where] : ShownTexts(window)) {
            bool left = false;
            if (english) {
                const auto it = english_.constFind(text);
                left = it != english_.cend() && *it != text;
                for (int i = 0; !left && i < spanishPatterns_.size(); ++i)
                    left = spanishPatterns_[i].match(text).hasMatch();
            } else {
                left = englishTexts_.contains(text) && !english_.contains(text) && !sourceTips_.contains(text);
            }
            if (left)
                found << text + QStringLiteral("  <- ") + where;
        }
        found.removeDuplicates();
        return found;
    }
    // The same over every window of the program, hidden ones too.
    QStringList InEveryWindow(const QString &language) const
    {
        // What the switch posted (the toolkit's own retranslation, menus that windows made again and let go) is done.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!qobject_cast<QMenu *>(w) && w->parentWidget() == nullptr)
                found << In(*w, language);
        found.removeDuplicates();
        return found;
    }

private:
    QHash<QString, QString> english_;
    QSet<QString> englishTexts_;
    QSet<QString> sourceTips_;
    QList<QRegularExpression> spanishPatterns_;
};

}  // namespace testsupport
