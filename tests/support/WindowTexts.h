#pragma once

#include "Translate.h"
#include "WidgetTranslation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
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

// The catalogue's texts as a check of what windows show: in the catalogue's language, a shown text that is a source
// with another translation there (or a source made with its values, "Manga 1" of "Manga %1") is left over; in
// Spanish, a shown text that is such a translation and no source.
class LeftOvers {
public:
    explicit LeftOvers(const QString &language = QStringLiteral("en_US")) : language_(language)
    {
        platform::ReadCatalogue(language, english_);
        // What Spanish shows of the English sources.
        QHash<QString, QString> spanish;
        platform::ReadCatalogue(QStringLiteral("es"), spanish);
        for (const QString &shown : std::as_const(spanish))
            spanishShown_.insert(shown);
        for (auto it = english_.cbegin(); it != english_.cend(); ++it)
            if (it.key() != it.value())
                translations_.insert(it.value());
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
        const bool translated = language != QLatin1String("es");
        QStringList found;
        for (const auto &[text, where] : ShownTexts(window)) {
            bool left = false;
            if (translated) {
                // A text that is also the translation of another source may stand.
                const auto it = english_.constFind(text);
                left = it != english_.cend() && *it != text && !translations_.contains(text);
                for (int i = 0; !left && i < spanishPatterns_.size(); ++i)
                    left = spanishPatterns_[i].match(text).hasMatch() && !translations_.contains(text);
            } else {
                left = englishTexts_.contains(text) && !english_.contains(text) && !sourceTips_.contains(text) &&
                       !spanishShown_.contains(text);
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
    const QString &Language() const { return language_; }

private:
    QString language_;
    QHash<QString, QString> english_;  // the catalogue: source to translation
    QSet<QString> translations_;
    QSet<QString> spanishShown_;
    QSet<QString> englishTexts_;
    QSet<QString> sourceTips_;
    QList<QRegularExpression> spanishPatterns_;
};

// The languages the programs offer besides Spanish, the source.
inline QStringList BuiltInLanguages()
{
    return {QStringLiteral("en_US"), QStringLiteral("ja_JP"), QStringLiteral("zh_CN"), QStringLiteral("cs_CZ"),
            QStringLiteral("de_DE"), QStringLiteral("fr_FR"), QStringLiteral("id_ID"), QStringLiteral("it_IT"),
            QStringLiteral("nl_NL"), QStringLiteral("pt_PT"), QStringLiteral("sv_SE")};
}

// The texts a shown window cuts: a label, button, check box or group title narrower than its text. Rich and
// wrapped labels flow, and hidden widgets show nothing: both are left out. "text  <- where (needs/has)".
inline QStringList CutTexts(QWidget &window)
{
    QStringList found;
    if (!window.isVisible())
        return found;
    auto plain = [](QString t) { return t.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&')); };
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (!w->isVisibleTo(&window) || w->width() <= 0)
            continue;
        QString text;
        int needs = 0, has = w->width();
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->wordWrap() || l->textFormat() == Qt::RichText ||
                (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())) || l->text().contains(QLatin1Char('\n')))
                continue;
            text = l->text();
            const QString shown = l->buddy() ? plain(text) : text;
            needs = l->fontMetrics().horizontalAdvance(shown) + 2 * l->margin() + qMax(l->indent(), 0);
            has = l->contentsRect().width();
        } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
            text = c->text();
            needs = c->sizeHint().width();
        } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
            text = r->text();
            needs = r->sizeHint().width();
        } else if (auto *b = qobject_cast<QPushButton *>(w)) {
            text = b->text();
            needs = b->fontMetrics().horizontalAdvance(plain(text)) + (b->icon().isNull() ? 4 : b->iconSize().width() + 8);
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            text = g->title();
            needs = g->fontMetrics().horizontalAdvance(plain(text)) + 8;
        }
        if (!text.trimmed().isEmpty() && needs > has + 1)
            found << QStringLiteral("%1  <- %2 (%3) in %4 (needs %5, has %6)")
                         .arg(text, w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                              w->parentWidget() ? w->parentWidget()->objectName() : QString())
                         .arg(needs)
                         .arg(has);
    }
    return found;
}

// The same over every shown window of the program.
inline QStringList CutTextsInEveryWindow()
{
    QCoreApplication::sendPostedEvents();
    QStringList found;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (!qobject_cast<QMenu *>(w) && w->parentWidget() == nullptr)
            found << CutTexts(*w);
    found.removeDuplicates();
    return found;
}

// The texts of the labels inside one widget (the unit letters of a duration's boxes), in creation order.
inline QStringList LabelTexts(const QWidget &widget)
{
    QStringList texts;
    for (const QLabel *l : widget.findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

}  // namespace testsupport
