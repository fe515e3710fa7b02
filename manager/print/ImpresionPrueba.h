#pragma once

// What the race meeting window prints from its results page: the drivers' sheets of heats and finals after the
// print options dialog, a run's result and the classifications as list reports.

#include "ListadoPilotos.h"

#include <QHash>

#include <functional>
#include <optional>

namespace manager {

class ResultadosPrueba;
class TFrmConfirmaImpresionMangas;
class TListaClasificacion;
class TManga;
struct TAjustesImpresion;
struct TVistaLista;

class TImpresionPrueba {
public:
    TImpresionPrueba(ResultadosPrueba &resultados, TEntornoListados entorno);

    // Shows the print options dialog; true on OK. By default modal, on the report's parent window.
    std::function<bool(TFrmConfirmaImpresionMangas &)> MostrarDialogo;
    // The labels of Salida 1 for a stage type (1: finals) and their query; none: the dialog's labels button is
    // disabled.
    std::function<void(int tipoEtapa, const TAjustesImpresion &, const platform::SqlStatement &sql)> ImprimirEtiquetas;
    // Labels printed on sheets of the report's output, with the race's circuit on them.
    void UsarEtiquetas();

    // What "Imprimir" prints for the view shown: heat sheets, final sheets, the run's result or a classification.
    // False when nothing was printed.
    bool Imprimir();
    // Heat or final sheets; without options the dialog asks for them first.
    bool ImprimirMangas(TManga *manga, const TAjustesImpresion *opciones);
    bool ImprimirFinales(TManga *final, const TAjustesImpresion *opciones);
    bool ImprimirResultadoSerie();
    bool ImprimirClasificacion();
    // The pre-qualifying, qualifying or finals classification, selected first.
    bool ImprimirClasificacionPrevia();
    bool ImprimirClasificacionMangas();
    bool ImprimirClasificacionFinales();
    // What the main menu's race lists print: the sheets from the first heat of a stage (0 pre-qualifying, 1
    // qualifying, 2 the third leg of Qn formats; Qn formats print stage 1 from the leg the dialog chooses) or
    // from the first final of the first group. False when there is no such heat; a race without finals says so.
    bool ImprimirMangasEtapa(int etapa);
    bool ImprimirPrimeraFinal();

    // The list view of the detail list as shown.
    static TVistaLista VistaDetalle(const ResultadosPrueba &resultados);

private:
    bool PedirAjustes(TFrmConfirmaImpresionMangas &dialogo);
    bool ImprimirLista(const TListaClasificacion *lista);
    QString TituloCampeonato() const;
    // The championship's caption, ": " and the race's name; the name alone for a race without championship.
    QString TituloPrueba() const;
    // Labels go to ImprimirEtiquetas with their order, and like any other output that is not a sheet give false;
    // sheets get their order by heat or final (`grupo` of table `tabla`) and place.
    // `porNumeracion` orders the sheets within a heat by the numbering instead of the place (the grid could not be
    // made).
    bool Ordenar(platform::SqlStatement &sql, const TAjustesImpresion &ajustes, int tipoEtapa, const QString &tabla,
                 const QString &grupo, bool porNumeracion = false) const;
    // The start order of leg `pierna` applied to the run of that leg of the heats printed, as its race file gets
    // it: each entry's start place by its id. Nullopt on error (shown).
    std::optional<QHash<int, int>> OrdenarSerie(TManga &manga, int pierna, bool todas);
    // What every sheet of the race shares: its entries, the transponder heading, numbering and output.
    void Configurar(TListadoPilotos &listado, const TAjustesImpresion &ajustes) const;

    ResultadosPrueba &r_;
    TEntornoListados entorno_;
};

}  // namespace manager
