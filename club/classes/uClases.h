#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;

namespace timing {

// One racing class: a row of table CLASE, with the best times the race window keeps for it.
class TClase {
public:
    int clase_id = 0;
    int orden = 0;
    QString nombre;
    QString voz;  // what speech says for the class; empty: the name
    double MejorTiempo = 0;         // best lap ever stored in this class, days (0 = none)
    QString NombreMejorTiempo;      // who holds it
    double VueltaRapidaSesion = 0;  // fastest lap of the session, days (0 = none)
    int PilotoVueltaRapidaSesion = 0;

    QString TextoVoz() const { return voz.isEmpty() ? nombre : voz; }
};

// Translatable texts of the unit.
QString TextoNoRegistrada();     // class name of a car or result without a class
QString TextoClase();            // column title of the class in result pages
QString MarcadorClase();         // placeholder of spoken best-lap texts: "{{class}}"

// Event-log sink: text and level.
using ClasesLog = std::function<void(const QString &text, int level)>;

// The racing classes, loaded from CLASE. Item 0 is always the "no class" entry (id 0, empty name, order
// 2147483647); the rows follow in the order the database gives them.
class TClases {
public:
    TClases();

    double MejorTiempo = 0;  // best class time of classes that cars with a class set (0 = none)
    QString NombreMejorTiempo;
    ClasesLog Log;                                  // the event log; none: lines are dropped
    std::function<QString(double)> FormatoTiempo;   // the shared time display format; none: "nn:ss.zzz"

    // Reloads the list; never throws: a failure is logged and the classes read so far stay. Holders of a TClase
    // must look it up again afterwards.
    void Cargar(const QSqlDatabase &db);

    int Count() const { return static_cast<int>(items_.size()); }
    TClase *Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }
    TClase *BuscarClase(int claseId) const;
    QString NombreClase(int claseId) const;

    void LlenarCombo(QComboBox *combo) const;
    void SeleccionarClase(QComboBox *combo, int claseId) const;
    int ClaseSeleccionada(const QComboBox *combo) const;
    // A stored class shown in a combo: no class, stored as 0 or as -1, is the empty entry.
    void SeleccionarClaseGuardada(QComboBox *combo, int claseId) const;
    // The class a record that holds `guardada` takes from the combo: a class chosen, or the empty entry chosen over
    // a class; otherwise what it holds, so a stored "no class" (0 or -1) and a class the list lacks stay as stored.
    int ClaseLeida(const QComboBox *combo, int guardada) const;

    void ReiniciarMejoresTiempos();
    // Offers a car record's best time (days) to its class. The car is given by its class id and display name,
    // so that this list needs nothing of the car type.
    void ActualizarMejorTiempo(TClase *clase, double tiempoCoche, int claseIdCoche, const QString &nombreCoche);
    void ReiniciarVueltasRapidasSesion();
    // Clears the class's session fastest lap when that car's driver holds it.
    void QuitarVueltaRapidaCoche(int claseIdCoche, int idPiloto);
    // The report of best times, to the event log at the debug level.
    void InformeVueltasRapidas(const QString &titulo) const;

private:
    void Limpiar();
    QString TextoTiempo(double days) const;
    void Escribir(const QString &text, int level) const;

    std::vector<std::unique_ptr<TClase>> items_;
};

// The program's class list, loaded by the race window (timing) or the data module (manager).
extern TClases Clases;

}  // namespace timing
