#pragma once

#include "CocheGrafico.h"
#include "Exception.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Reading the lap files that the timing program writes for every session: the race lap file (an optional
// "RACE PARAMETERS:" line, the lap lines, "-1" and the summary) and the practice file (sessions of a header, a
// column line, the lap lines, a blank line and three summary lines).
namespace manager {

// A number written with either decimal separator; throws platform::EConvertError.
double LeerFloat(const QString &texto);

// The longest time that a lap or race file holds: no race lasts 24 days, and a lap keeps its times as 32-bit
// milliseconds.
inline constexpr qint64 MaxTiempoMs = 24LL * 86400000;
// The highest lap number of a car: a lap every second for more than a day. The lap windows keep a row, and a cell
// for each car, for every lap number up to the highest.
inline constexpr int MaxNumeroVuelta = 100000;
// The largest lap file read: about eight million laps, over four times a 24-hour race of 40 cars lapping every two
// seconds (1.7 million laps, 218 MB).
inline constexpr qint64 MaxBytesFicheroVueltas = qint64(1) << 30;

// The milliseconds of a time whose parts were cut from its text by position: hours of any number of digits,
// minutes and seconds of two, and the digits of the fraction of a second ("2" is 200 ms). Empty hours, minutes or
// fraction count as 0. Nothing when a part is not all digits, the minutes or seconds are above 59 or the time is
// longer than MaxTiempoMs.
std::optional<qint64> MsDeTiempo(QStringView horas, QStringView minutos, QStringView segundos, QStringView fraccion);

// A session time in days: "hh:nn:ss.zzz" (more hour digits for long races), "hh:nn:ss.zz" or "nn:ss.zzz". Throws
// platform::EConvertError for a text that is not such a time or is longer than MaxTiempoMs.
double HoraSesion(QStringView texto);

// A lap of a new car when the list already holds as many cars as a race can.
class ECocheDeMas : public platform::Exception {
public:
    explicit ECocheDeMas(int numero);
    int Numero() const { return numero_; }

private:
    int numero_;
};

// A time in days kept as whole milliseconds, which is all a lap line holds: half the room of a double in a lap, and
// read back as the very double that the line's milliseconds give.
class TiempoMs {
public:
    TiempoMs() = default;
    TiempoMs(double dias);  // rounded to the millisecond, held within about 24 days either way
    operator double() const { return ms_ / 86400000.0; }
    qint32 Ms() const { return ms_; }

private:
    qint32 ms_ = 0;
};

// One lap line of a car. A day's race holds millions of laps: the lap is kept small (times in milliseconds, the
// text shared by every lap that has the same).
class TVueltaCorredor {
public:
    TCoche *Coche = nullptr;  // not owned
    int NumeroVuelta = 0;
    TiempoMs TiempoTotal;
    TiempoMs TiempoVuelta;
    TiempoMs MejorVuelta;     // the car's best lap after this lap
    int Rango = 0;
    bool EsMejor = false;     // the lap time equals the car's best lap after it
    QString Detalle;          // the lap's text field as written

    // Reads a lap line; in session mode the car is the session ("Sesion n"). A car not in the list is created, or
    // ECocheDeMas thrown when the list is full. Throws when a field does not convert, before anything changes.
    void Leer(const QString &linea, TListaCoches &coches, int sesion, bool modoSesion, bool descartarPrimera);
    // The lap line as the timing program writes it.
    QString Texto() const;

private:
    friend class TListaVueltas;
    // The fields of a line, checked before anything changes; `detalles` holds the texts already seen, shared.
    void Leer(QStringView linea, TListaCoches &coches, int sesion, bool modoSesion, bool descartarPrimera,
              QList<QString> *detalles);
};

// Bytes of a file read so far and its size; false asks the reader to stop.
using ProgresoLectura = std::function<bool(qint64 leidos, qint64 total)>;

class TListaVueltas {
public:
    bool DescartarPrimera = false;

    TListaVueltas() = default;
    TListaVueltas(TListaVueltas &&) = default;
    TListaVueltas &operator=(TListaVueltas &&) = default;

    // Reads the file when it exists and is not empty, a line at a time (the file is never held whole); a file larger
    // than MaxBytesFicheroVueltas throws platform::FileError. The progress, when given, is told every few thousand
    // lines; when it answers false reading stops and CargarFichero returns false, the laps read so far kept.
    bool CargarFichero(const QString &fichero, TListaCoches &coches, const ProgresoLectura &progreso = {});
    // A bad line throws "Error en linea (n). reason"; the laps before it stay.
    void Leer(TListaCoches &coches, const QStringList &lineas);
    void Clear();
    // Appends one lap read or made elsewhere.
    TVueltaCorredor *Agregar(std::unique_ptr<TVueltaCorredor> vuelta);

    int Count() const { return static_cast<int>(items_.size()); }
    TVueltaCorredor *Items(int i) const { return items_.at(static_cast<size_t>(i)); }

private:
    class Lineas;
    bool LeerLineas(Lineas &lineas, TListaCoches &coches, const ProgresoLectura &progreso);
    bool LeerSesiones(Lineas &lineas, TListaCoches &coches, const ProgresoLectura &progreso);
    void LeerLinea(QStringView linea, qint64 numero, TListaCoches &coches, int sesion, bool modoSesion);

    std::vector<TVueltaCorredor *> items_;                 // in the order read or added
    std::deque<TVueltaCorredor> leidas_;                   // the laps read: no allocation of their own each
    std::vector<std::unique_ptr<TVueltaCorredor>> agregadas_;
    QList<QString> detalles_;                              // the lap texts met, shared by the laps
};

// Laps by total time, then by the car's best lap; and the other way round.
int CompararVueltasTiempoTotal(const TVueltaCorredor &a, const TVueltaCorredor &b);
int CompararVueltasMejor(const TVueltaCorredor &a, const TVueltaCorredor &b);

}  // namespace manager
