#pragma once

// What the race office's windows ask of the results-service account window, without linking it.

#include <QDate>
#include <QList>
#include <QString>
#include <QUuid>

namespace manager {

class TCampeonato;
class TEvento;

// A race offered for sending: its name, prueba_id and whether it is ticked.
struct TPruebaEnvio {
    QString nombre;
    int pruebaId = 0;
    bool marcada = true;
};

class TEnvioWeb {
public:
    virtual ~TEnvioWeb() = default;

    // The accounts and the profile, modal, without the sending page.
    virtual void MostrarCuenta() = 0;
    // The sending page for a championship (with the folder of its web files) or an event, with its races, modal.
    virtual void MostrarEnvioCampeonato(const TCampeonato &campeonato, const QString &carpetaCampeonato,
                                        const QList<TPruebaEnvio> &pruebas) = 0;
    virtual void MostrarEnvioEvento(const TEvento &evento, const QList<TPruebaEnvio> &pruebas) = 0;
    // Uploads after a change, each only when the service does not know it yet.
    virtual void PublicarCampeonatoSiNuevo(const TCampeonato &campeonato, const QString &carpetaCampeonato) = 0;
    virtual void PublicarEventoSiNuevo(const TEvento &evento) = 0;
    // "Subir automáticamente los resultados" as last saved.
    virtual bool SubirAutomaticamente() const = 0;
    // The race's file ("race.<id>.json", written first), with its runs' files when asked; false when it was not
    // sent (the reason is in the window's log); throws on failure.
    virtual bool EnviarPrueba(const QString &nombre, int pruebaId, bool conSeries) = 0;
    // One run's JSON file; throws on failure.
    virtual void EnviarSerie(const QString &fichero, const QString &nombre, const QDate &fecha, const QUuid &guidPrueba,
                             int carreraId) = 0;
};

// The manager's one account window, set at start-up; none in programs and tests without it.
inline TEnvioWeb *EnvioWeb = nullptr;

}  // namespace manager
