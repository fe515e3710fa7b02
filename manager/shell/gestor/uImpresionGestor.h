#pragma once

// The manager's side of printing: written pages are deleted when the main window goes, reports carry the program's
// title and the print logo, and the event sheets open race meeting windows through the main window.

#include "uImprimeManga.h"

class QWidget;

namespace manager {

class ResultadosPrueba;
class TFrmGestion;
class TFrmPrueba;

class TSalidaGestor : public TSalidaListados {
public:
    explicit TSalidaGestor(TFrmGestion &gestion) : gestion_(gestion) {}
    void RegistrarTemporal(const QString &fichero) override;

private:
    TFrmGestion &gestion_;
};

// Race windows found among the open ones or opened; a window opened here stays open.
class TVentanasPruebaGestor : public TVentanasPrueba {
public:
    explicit TVentanasPruebaGestor(TFrmGestion &gestion) : gestion_(gestion) {}
    ResultadosPrueba *AbrirPrueba(int pruebaId) override;

private:
    TFrmGestion &gestion_;
};

// The title, logo and output of every report the manager prints.
TEntornoListados EntornoListados(TFrmGestion &gestion, TSalidaListados &salida, QWidget *padre);
// The print logo of written pages: the setting inside the data folder, else as it stands; empty when neither exists.
QString LogoPaginas(TFrmGestion &gestion);
// What an item of the main menu's race lists prints for the race window, by the item's name.
void ImprimirListado(TFrmGestion &gestion, TFrmPrueba &ventana, const QString &accion);

}  // namespace manager
