#pragma once

// The rows of the race window's car list, without a window: one per car of the session, holding the texts of
// the columns. The race window draws them; the monitor and the live results read their texts.

#include "uCoche.h"

#include <array>
#include <memory>
#include <vector>

namespace timing {

class TCarrera;

inline constexpr int NumeroColumnasCoche = int(ColumnaCoche::Clase) + 1;
using TextosFila = std::array<QString, NumeroColumnasCoche>;

class TFilaListaCarrera : public TFilaCoche {
public:
    explicit TFilaListaCarrera(TCoche *coche) : Coche(coche) {}

    TCoche *Coche;
    TextosFila Textos;
    int Icono = -1;

    int ImageIndex() const override { return Icono; }
    void SetImageIndex(int index) override { Icono = index; }
    QString Texto(ColumnaCoche columna) const override { return Textos[std::size_t(columna)]; }
    void SetTexto(ColumnaCoche columna, const QString &texto) { Textos[std::size_t(columna)] = texto; }
};

// The texts of a car's row from its state.
TextosFila TextosCoche(const TCoche &coche);
// The texts of a new row, before its first rebuild; `sinTiempo` is the race window's blank lap text.
TextosFila TextosFilaNueva(const TCoche &coche, const QString &sinTiempo);

class TFilasCarrera {
public:
    explicit TFilasCarrera(TCarrera &carrera) : c_(carrera) {}
    ~TFilasCarrera();

    // The race window's blank lap text and lap-time format (shortened for short laps).
    QString SinTiempo;
    QString FormatoVuelta;

    const std::vector<std::unique_ptr<TFilaListaCarrera>> &Filas() const { return filas_; }
    int Count() const { return int(filas_.size()); }

    void AgregarCoche(TCoche *coche);
    void AgregarCoches();
    // Rewrites the row's texts ("Num" and "Piloto" too when `completo`) and sends the car's line to the
    // scoreboard; a car without a row is left alone.
    void ActualizaCoche(TCoche *coche, bool completo);
    void EliminarCocheLista(TCoche *coche);
    void MarcarFilaCoche(TCoche *coche, bool marca);
    void VaciarListaCoches();
    // The race window's time formats: the lap format and blank lap text, shortened when the minimum lap is short.
    void AjustarFormatoTiempos();

private:
    TCarrera &c_;
    std::vector<std::unique_ptr<TFilaListaCarrera>> filas_;
};

}  // namespace timing
