#pragma once

// The drivers' sheets of heats: for every heat a band "RACE #" + race number + " - " + its label and a row per
// driver, then optionally the TOP 10 block of the classification; on A4 paper or as one XHTML page. Also the run
// sheets of an event, each row read from its race's heats.

#include "ListadoPilotos.h"

namespace manager {

class ResultadosPrueba;

// A CARRERA row of the event sheets.
struct TRegistroCarrera {
    int numero_carrera = 0;
    int numeracion = 0;
    int tipo_carrera = 0;  // 0 qualifying heat, 1 final, 2 Qn round, 4 pre-qualifying round
    int grupo = 0;         // heat number within its stage
    int prueba_id = 0;
    QString descripcion;
};

// The race meeting windows the event sheets read: the window of a race, found among the open ones or opened.
class TVentanasPrueba {
public:
    virtual ~TVentanasPrueba() = default;
    // The logic of the race's window; null when it cannot be shown.
    virtual ResultadosPrueba *AbrirPrueba(int pruebaId) = 0;
};

class TListadoMangas : public TListadoPilotos {
public:
    using TListadoPilotos::TListadoPilotos;

    // Event sheets: the current race window, how runs are numbered (0 the entry's dorsal, 1 its place in the
    // heat) and where race windows come from.
    ResultadosPrueba *VentanaPrueba = nullptr;
    int ModoNumeracion = 0;
    TVentanasPrueba *Ventanas = nullptr;
    bool ImprimeTop10 = false;
    // How many times a run's race window is asked for before the print stops with an error.
    static constexpr int MaxCargasPrueba = 3;

    // The race window's heat and final sheets from a query of the entries' heat rows (columns nombre, club,
    // frecuencia, transponder, manga, inscripcion_id and CampoNumero, the rows of a heat together). False when
    // nothing was printed (no printer, or the preview closed without printing is still true).
    bool ImprimirMangas(const QString &formatoManga, const platform::SqlStatement &sql, bool imprimirTop10, int primerNumero,
                        int tipoClasificacion, const TListaClasificacion *clasificacion, int formatoCarrera,
                        bool nombresEscalera, bool imprimirFrecuencias);
    // The event's run sheets from a query of CARRERA rows (numero_carrera, numeracion, tipo_carrera, grupo,
    // prueba_id, descripcion), on paper.
    bool Imprimir(const platform::SqlStatement &sql, bool imprimirFrecuencias, bool imprimirTop10);

    TRegistroCarrera LeerCarrera() const;
    void ImprimirCabeceraManga(const QString &etiqueta, bool conResultados);
    void ImprimirFila(const TRegistroListado &r, int indice, bool conResultados);
    // Makes the run's race window current; throws when it never shows that race.
    void CargarPrueba(const TRegistroCarrera &carrera);
    ResultadosPrueba *PruebaActual() const { return VentanaPrueba; }
    void ImprimirCarrera(const TRegistroCarrera &carrera);
    void ImprimirCabeceraTop10();
    void ImprimirTop10();
    // Text in TOP 10 column `columna` on the current line.
    void EscribirColumna(Qt::Alignment alineacion, int columna, const QString &texto);

protected:
    void Banda(const QString &etiqueta) override { ImprimirCabeceraManga(etiqueta, true); }
    void Fila(const TRegistroListado &r, int indice) override { ImprimirFila(r, indice, true); }
};

}  // namespace manager
