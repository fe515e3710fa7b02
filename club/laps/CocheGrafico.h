#pragma once

#include "LimitesCarrera.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

#include <climits>
#include <memory>
#include <vector>

// The chart car of the manager's and the viewer's lap window: one car (or practice session) of a lap file, with its
// counters and the points of its lap-time line. Not the timing program's race car.
namespace manager {

class TVueltaCorredor;

class TCoche {
public:
    explicit TCoche(int numero = 0, const QString &nombre = {});

    std::uint8_t Reiniciado = 0;
    QString Nick;
    QString NombreVisible;
    int Numero = 0;
    QString Nombre;
    QString Club;
    QString Transponder;
    int Frecuencia = 0;
    int Posicion = 0;
    double ValorReinicio = 0;  // given to Reiniciar
    double OffsetSalida = 0;   // total minus lap of the first lap that leaves a non-zero offset
    double TiempoTotal = 0;
    double UltimaVuelta = 0;
    double VueltaMedia = 0;
    double MejorVuelta = 0;    // 0: none yet
    int NumMejorVuelta = 0;
    int Vueltas = 0;
    int VueltasExtra = 0;      // laps carried over
    int VueltasEstimadas = 0;  // kept by the lap window
    double TiempoEstimado = 0;
    int Contador = 0;
    int EnteroMaximo = INT_MAX;
    QList<TVueltaCorredor *> ListaVueltas;  // not owned
    QList<QPointF> Puntos;                   // (lap number, lap time in days) of the chart line
    QColor Color;
    int Orden = 0;                           // count of cars when it was inserted
    QImage Foto;
    QImage Bandera;
    // Kept by the viewer's lap window: every lap read aloud, the local time of the last passing, the gap texts to
    // the car ahead and to the leader, the leader the gap is timed to, the car's lap-grid column.
    bool LeerVueltas = false;
    QDateTime UltimoPaso;
    QString Diferencia;
    QString DiferenciaPrimero;
    TCoche *Lider = nullptr;
    int Columna = 0;

    int NumVueltas() const { return Vueltas + VueltasExtra; }
    void Reiniciar(double valor);
    void AnadirVuelta(bool descartarPrimera, double vuelta, double total);
    // Number, name, laps, extra laps, position, last lap, total, best lap, mean lap and counter, TAB-separated.
    QString Texto() const;
    // The trimmed nick; a non-empty one also becomes the name, and the display name when none is set.
    void SetNick(const QString &texto);
    // The display name, or the name when the text is empty.
    void SetNombreVisible(const QString &texto);

    // The chart colour of a car number: 14 colours in turn.
    static QColor ColorDeNumero(int numero);
};

// The cars of a lap file in number order; owns them.
class TListaCoches {
public:
    // As many cars as a race holds: a feed that names more gets no more.
    static constexpr int MaxCoches = timing::MaxCochesCarrera;
    // The cars this list takes: a window that shows each car as it comes may set fewer (never more than MaxCoches).
    int Tope = MaxCoches;
    bool Lleno() const { return Count() >= Tope; }
    int Count() const { return static_cast<int>(items_.size()); }
    TCoche *Items(int i) const { return items_.at(static_cast<size_t>(i)).get(); }
    TCoche *BuscarCoche(int numero) const;
    // Inserts before the first car with a higher number, else at the end.
    TCoche *InsertarCoche(std::unique_ptr<TCoche> coche);
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TCoche>> items_;
};

// Car orderings of the lap window: negative when the first goes first. Those with `ascendente` are reversed when it
// is false.
int CompararCochesNumero(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesNombre(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesPosicion(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesVueltas(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesTiempoTotal(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesUltimaVuelta(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesMejorVuelta(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesMedia(const TCoche &a, const TCoche &b, bool ascendente = true);
int CompararCochesEstimadas(const TCoche &a, const TCoche &b, bool ascendente = true);
// More laps first, then the shorter total, then the lower number.
int CompararCochesClasificacion(const TCoche &a, const TCoche &b);
// Best lap (a car without one after one with); on equal best laps by reset value when either is 0 (0 after), else
// the shorter total.
int CompararCochesMejorVueltaClasificacion(const TCoche &a, const TCoche &b);

}  // namespace manager
