#pragma once

// Run-time retranslation of open windows, the one way every program switches the texts it shows.
// A text can be marked with its Spanish source beside the widget (the marks below); that text is always shown as the
// source's translation. Every other fixed text (labels, buttons, group boxes, tabs, list and table headings, actions
// and menus, tips, hints, window titles, combo boxes whose entries are all catalogue texts) is recognised through the
// catalogues when it shows a source or a translation of one, and its source is then kept beside it for the switches
// that follow, so that two sources with one translation still go back to their own.

#include <QStringList>

class QObject;
class QComboBox;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace platform {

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

// A window whose texts stay as they are whatever the language (the English-only designer and tester, also where
// another program hosts them); its children too.
void SinTraducir(QWidget *ventana);

// Every text shown under the object and its children, in the current language. Call it after SetLanguage.
void RetraducirVentana(QObject *raiz);

// Switches the language and retranslates every open window; then each window gets a LanguageChange event for the
// texts it makes itself (values, counts, captions with data). False when the language has no catalogue.
bool CambiarIdiomaVentanas(const QString &codigo);

}  // namespace platform
