#pragma once

// An event: races run together on one day with one schedule, and its event.json.

#include "Exception.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace manager {

class TDatos;

// The user cancelled taking a race out of an event ("Eliminación cancelada"); other errors are errors.
class EEliminacionCancelada : public platform::Exception {
public:
    using Exception::Exception;
};

// A race of the event: its name and prueba_id.
using TPruebaEvento = QPair<QString, int>;

class TEvento {
public:
    explicit TEvento(TDatos &datos) : datos_(datos) {}

    QUuid evento_id;  // null: not stored yet
    QString nombre;
    QDateTime fecha;
    bool mezclar_carreras = false;
    int tipo_ordenacion = 0;
    double pausa_carrera = 0;  // days
    QList<TPruebaEvento> Pruebas;

    // The data folder's "events/{GUID}".
    QString Carpeta() const;
    void CopiarEn(TEvento &destino) const;
    // Loads the event of the id text and its races; false when there is no such event.
    bool Cargar(const QString &id);
    void CargarPruebas();
    // Stores the event and the order of its races (1..n) in one transaction; a new event gets its GUID here.
    void Grabar();
    void GrabarOrdenPruebas();
    // Takes a race out of the event after asking whether to delete it too; Cancel raises EEliminacionCancelada. The
    // race stays in the list when the database refuses.
    void QuitarPrueba(int pruebaId);
    // Takes every race out (asking for each), then deletes the event row.
    void Eliminar();
    int MaxNumeracion() const;
    // Appends the event's JSON line to the list (or a list of its own) and writes the whole list to
    // "event.json" in the event folder, UTF-8 without byte order mark.
    void ExportarJSON(QStringList *lista = nullptr) const;
    QString PruebasJSON() const;

private:
    TDatos &datos_;
};

// A text as a JSON string, quotes included.
QString TextoJSON(const QString &texto);

}  // namespace manager
