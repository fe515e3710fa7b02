#pragma once

// What the championship window asks of the rest of the manager: the race windows, the finder, the results web
// account and the shell's folder opener. This one reaches nothing; the main window gives the real ones.

#include "ListadoPilotos.h"

#include <QList>
#include <QString>

class QWidget;

namespace manager {

class TCampeonato;
class TPrueba;

// What "Web ..." hands to the results-service account window.
struct TEnvioCampeonato {
    struct Prueba {
        QString nombre;
        int pruebaId = 0;
        bool marcada = false;  // its row was selected in the race list
        bool operator==(const Prueba &) const = default;
    };
    QString tipoEnvio;     // the translated "Campeonato"
    QString carpeta;       // the championship's web folder
    const TCampeonato *campeonato = nullptr;
    QList<Prueba> pruebas;
};

// The results-service account window, as far as championships need it (the program hands over one that opens
// it). Without one nothing is sent.
class TEnvioWebCampeonato {
public:
    virtual ~TEnvioWebCampeonato() = default;
    // Shows the account window modally on its sending page with the championship and its races.
    virtual void EnviarCampeonato(QWidget * /*padre*/, const TEnvioCampeonato & /*envio*/) {}
};

class TServiciosCampeonato {
public:
    virtual ~TServiciosCampeonato() = default;
    // The main window brings forward the race's open window or opens one; `ocultarPaginas` hides its entries and
    // runs pages (a new race).
    virtual void AbrirVentanaPrueba(const TPrueba & /*prueba*/, bool /*ocultarPaginas*/) {}
    // An open window of a race that is being deleted closes.
    virtual void CerrarVentanaPrueba(int /*pruebaId*/) {}
    // The championship finder searches again, when one is open.
    virtual void RefrescarBuscador() {}
    // The finder as a picker of another championship; 0 when none was picked. Only while PuedeElegir().
    virtual bool PuedeElegirCampeonato() const { return false; }
    virtual int ElegirCampeonato(QWidget * /*padre*/) { return 0; }
    virtual TEnvioWebCampeonato &EnvioWeb() { return ninguno_; }
    // Opens a folder in the desktop's file manager.
    virtual void AbrirCarpeta(const QString & /*carpeta*/) {}
    // What the printed lists need: the program's title, the logo, where jobs go.
    virtual TEntornoListados EntornoListados(QWidget *padre)
    {
        TEntornoListados e;
        e.Padre = padre;
        return e;
    }

private:
    TEnvioWebCampeonato ninguno_;
};

}  // namespace manager
