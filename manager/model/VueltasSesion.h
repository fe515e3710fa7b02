#pragma once

#include "CocheGrafico.h"
#include "Exception.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

// Reading the lap files that the timing program writes for every session: the race lap file (an optional
// "RACE PARAMETERS:" line, the lap lines, "-1" and the summary) and the practice file (sessions of a header, a
// column line, the lap lines, a blank line and three summary lines).
namespace manager {

// A number written with either decimal separator; throws platform::EConvertError.
double LeerFloat(const QString &texto);

// A session time in days: "hh:nn:ss.zzz" (more hour digits for long races), "hh:nn:ss.zz" or "nn:ss.zzz". Throws
// platform::EConvertError for a text that is not such a time.
double HoraSesion(QStringView texto);

// A lap of a new car when the list already holds as many cars as a race can.
class ECocheDeMas : public platform::Exception {
public:
    explicit ECocheDeMas(int numero);
    int Numero() const { return numero_; }

private:
    int numero_;
};

// One lap line of a car.
class TVueltaCorredor {
public:
    TCoche *Coche = nullptr;  // not owned
    int NumeroVuelta = 0;
    double TiempoTotal = 0;
    double TiempoVuelta = 0;
    double MejorVuelta = 0;   // the car's best lap after this lap
    QString Detalle;          // the lap's text field as written
    int Rango = 0;
    bool EsMejor = false;     // the lap time equals the car's best lap after it

    // Reads a lap line; in session mode the car is the session ("Sesion n"). A car not in the list is created, or
    // ECocheDeMas thrown when the list is full. Throws when a field does not convert, before anything changes.
    void Leer(const QString &linea, TListaCoches &coches, int sesion, bool modoSesion, bool descartarPrimera);
    // The lap line as the timing program writes it.
    QString Texto() const;
};

class TListaVueltas {
public:
    bool DescartarPrimera = false;

    // Reads the file when it exists and is not empty.
    void CargarFichero(const QString &fichero, TListaCoches &coches);
    // A bad line throws "Error en linea (n). reason"; the laps before it stay.
    void Leer(TListaCoches &coches, const QStringList &lineas);
    void Clear() { items_.clear(); }
    // Appends one lap read or made elsewhere.
    TVueltaCorredor *Agregar(std::unique_ptr<TVueltaCorredor> vuelta)
    {
        items_.push_back(std::move(vuelta));
        return items_.back().get();
    }

    int Count() const { return static_cast<int>(items_.size()); }
    TVueltaCorredor *Items(int i) const { return items_.at(static_cast<size_t>(i)).get(); }

private:
    void LeerSesiones(const QStringList &lineas, TListaCoches &coches);
    void LeerLinea(const QStringList &lineas, qsizetype i, TListaCoches &coches, int sesion, bool modoSesion);

    std::vector<std::unique_ptr<TVueltaCorredor>> items_;
};

// Laps by total time, then by the car's best lap; and the other way round.
int CompararVueltasTiempoTotal(const TVueltaCorredor &a, const TVueltaCorredor &b);
int CompararVueltasMejor(const TVueltaCorredor &a, const TVueltaCorredor &b);

}  // namespace manager
