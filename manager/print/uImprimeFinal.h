#pragma once

// The drivers' sheets of a race's finals: for every final a band "RACE #" + race number + " - " + its label (with
// the run of regrouped finals) and its drivers in grid order with their best qualifying result; on A4 paper or as
// one XHTML page.

#include "ListadoPilotos.h"

namespace manager {

class TListadoFinales : public TListadoPilotos {
public:
    using TListadoPilotos::TListadoPilotos;

    bool FinalesReagrupadas = false;
    int SerieImpresion = 1;  // the run printed, from 1

    // From a query of the finals' entries (columns nombre, club, frecuencia, transponder, manga, inscripcion_id and
    // CampoNumero, the rows of a final together). `serie` counts from 0. False when nothing was printed.
    bool Imprimir(const QString &formatoManga, const platform::SqlStatement &sql, bool finalesReagrupadas, int serie,
                  int primerNumero, int tipoClasificacion, const TListaClasificacion *clasificacion,
                  int formatoCarrera, bool nombresEscalera, bool imprimirFrecuencias);

    // The band's label: the final's, with " - Serie n" for regrouped finals.
    QString EtiquetaFinal(const QString &etiqueta) const;
    void ImprimirCabeceraFinal(const QString &etiqueta);
    void ImprimirFila(const TRegistroListado &r, int indice);

protected:
    QString EtiquetaBanda(const QString &etiqueta) const override { return EtiquetaFinal(etiqueta); }
    void Banda(const QString &etiqueta) override { ImprimirCabeceraFinal(etiqueta); }
    void Fila(const TRegistroListado &r, int indice) override { ImprimirFila(r, indice); }
};

}  // namespace manager
