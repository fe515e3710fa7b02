/*
 * Shows fixed texts in the current language and can switch a whole window to another one later.
 * TextoTraducible translates a source text and files the source in fuentes_ under its translation.
 * Retraducir walks a window's widgets and actions, and Nuevo uses that table to get from a shown
 * text back to its source and on to the new translation. The new language has to be in force
 * before Retraducir runs.
 */
#include "TextosVentana.h"

#include "Translate.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

namespace manager {

QString TTextosVentana::TextoTraducible(const char *texto) const { return TextoTraducible(QString::fromUtf8(texto)); }

QString TTextosVentana::TextoTraducible(const QString &texto) const
{
    const QString traducido = platform::Translate(texto);
    fuentes_.insert(traducido, texto);
    return traducido;
}

QString TTextosVentana::Nuevo(const QString &texto) const
{
    // A text missing from the table, such as data loaded into a combo box, comes back unchanged.
    const auto f = fuentes_.constFind(texto);
    return f == fuentes_.cend() ? texto : platform::Translate(*f);
}

void TTextosVentana::Retraducir(QWidget *ventana)
{
    // findChildren leaves out the window itself, whose title and tip change too.
    QList<QWidget *> widgets = ventana->findChildren<QWidget *>();
    widgets.prepend(ventana);
    for (QWidget *w : std::as_const(widgets)) {
        w->setToolTip(Nuevo(w->toolTip()));
        w->setWindowTitle(Nuevo(w->windowTitle()));
        if (auto *l = qobject_cast<QLabel *>(w))
            l->setText(Nuevo(l->text()));
        else if (auto *b = qobject_cast<QAbstractButton *>(w))
            b->setText(Nuevo(b->text()));
        else if (auto *g = qobject_cast<QGroupBox *>(w))
            g->setTitle(Nuevo(g->title()));
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setPlaceholderText(Nuevo(e->placeholderText()));
        else if (auto *c = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < c->count(); ++i)
                c->setItemText(i, Nuevo(c->itemText(i)));
        else if (auto *t = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                t->setTabText(i, Nuevo(t->tabText(i)));
        else if (auto *a = qobject_cast<QTreeWidget *>(w))
            for (int i = 0; i < a->columnCount(); ++i)
                a->headerItem()->setText(i, Nuevo(a->headerItem()->text(i)));
        else if (auto *tabla = qobject_cast<QTableWidget *>(w))
            for (int i = 0; i < tabla->columnCount(); ++i)
                if (QTableWidgetItem *cabecera = tabla->horizontalHeaderItem(i))
                    cabecera->setText(Nuevo(cabecera->text()));
    }
    // Menus' titles are their own actions' texts.
    for (QAction *a : ventana->findChildren<QAction *>()) {
        a->setText(Nuevo(a->text()));
        a->setToolTip(Nuevo(a->toolTip()));
    }
    // Rekeyed after the loops, because Nuevo needs the old translations as keys until then; the
    // next change looks up the texts now shown.
    QHash<QString, QString> fuentes;
    for (const QString &fuente : std::as_const(fuentes_))
        fuentes.insert(platform::Translate(fuente), fuente);
    fuentes_ = std::move(fuentes);
}

}  // namespace manager
