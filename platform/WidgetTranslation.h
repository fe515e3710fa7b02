#pragma once

// Run-time retranslation of a window's texts: each translatable text is kept in its Spanish source form beside
// the widget, so that a language switch can put every text of the open windows into the new language.

#include <QStringList>

class QObject;
class QComboBox;
class QTabWidget;
class QTreeWidget;

namespace timing {

// The object's text (label, button, action, group box, menu title or window title) becomes the translation of
// the source text, which is kept for later switches.
void Traducible(QObject *objeto, const char *texto);
void Traducible(QObject *objeto, const QString &texto);
// The tab widget's tab titles, in tab order.
void PestanasTraducibles(QTabWidget *pestanas, const QStringList &titulos);
// The list's column titles.
void CabecerasTraducibles(QTreeWidget *lista, const QStringList &titulos);
// The same for the object's tool tip.
void AyudaTraducible(QObject *objeto, const char *texto);
// The combo box's entries, keeping the selected index.
void EntradasTraducibles(QComboBox *combo, const QStringList &entradas);

// Every text kept under the object and its children, in the current language.
void Retraducir(QObject *raiz);

}  // namespace timing
