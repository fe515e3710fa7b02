#pragma once

// Checks of the entries before a race: cars without a transponder, cars (and team members) sharing a transponder,
// and cars sharing a radio frequency. Each car is reported once; its row is flagged and a line is logged.

#include "uCoche.h"

#include <QSet>
#include <functional>

namespace timing {

class EntryCheck {
public:
    // The log line about a car (level 4), and the warning icon of a car's row.
    using Registro = std::function<void(const TCoche &coche, const QString &texto)>;
    using Marca = std::function<void(TCoche *coche, bool aviso)>;

    EntryCheck(Registro registro, Marca marca) : registro_(std::move(registro)), marca_(std::move(marca)) {}

    // Forgets which cars and team members were already reported.
    void ReiniciarVerificacion() { marcados_.clear(); }
    void VerificarTransponders(const TListaCoches &coches, int &sinTransponder, int &repetidos);
    void VerificarFrecuencias(const TListaCoches &coches, int &repetidas);
    bool Marcado(const TCoche *coche) const { return marcados_.contains(coche); }

    // The summary of the counts; empty when there is no conflict.
    static QString Resumen(int sinTransponder, int repetidos, int frecuencias);

private:
    void Marcar(TCoche *coche);
    void SinTransponder(TCoche *coche, const TCoche &registrado, const QString &nombre);
    void Conflicto(TCoche *a, const TCoche &b, int &repetidos);
    void VerificarMiembrosEquipo(TCoche *equipo, int &sinTransponder, int &repetidos);
    void VerificarEquiposCruzados(TCoche *a, TCoche *b, int &repetidos);

    Registro registro_;
    Marca marca_;
    QSet<const TCoche *> marcados_;
};

}  // namespace timing
