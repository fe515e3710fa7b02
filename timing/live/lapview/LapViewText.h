#pragma once

// Translatable texts of the lap list window's widgets: the race window's language change retranslates every
// object that carries its source text in the property "kolvarTexto".

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace timing {

// Shows the translated text and keeps the source for a later language change.
void TextoVista(QObject *objeto, const char *texto);

// A new item of a menu, named and with its translatable text.
QAction *AccionVista(QMenu *menu, const char *nombre, const char *texto);

// A strip of controls drawn in the desktop's button colours: the race window's text colour (yellow by day) cannot
// be read on a light strip.
void ColoresDeBoton(QWidget *franja);

// Docks a window into its host (filling the host's layout) or lets it float as a window of its own.
void AcoplarVentana(QWidget *ventana, QWidget *anfitrion, bool acoplada, bool encima = false);

// A dockable window's layout from its section of the settings file: docked or floating first (`acoplar`), then the
// place and size of a floating window. `acoplada`, `fuente` and `visible` go in as defaults and come back as read.
// The window is shown either way: docked, it lives in its host; floating, closing it docks it.
void LeerVentanaAcoplable(const QString &ini, const QString &seccion, QWidget *ventana,
                          const std::function<void(bool)> &acoplar, bool &acoplada, int &fuente, bool &visible);

}  // namespace timing
