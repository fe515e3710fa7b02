#pragma once

// What the race meeting window prints from its results page: the drivers' sheets of heats and finals after the
// print options dialog, a run's result and the classifications as list reports.

#include "ListadoPilotos.h"

#include <functional>

namespace manager {

class ResultadosPrueba;
class TFrmConfirmaImpresionMangas;
class TManga;
struct TAjustesImpresion;
struct TVistaLista;

class TImpresionPrueba {
public:
    TImpresionPrueba(ResultadosPrueba &resultados, TEntornoListados entorno);

    // Shows the print options dialog; true on OK. By default modal, on the report's parent window.
    std::function<bool(TFrmConfirmaImpresionMangas &)> MostrarDialogo;
    // The labels of Salida 1; none: the dialog's labels button is disabled.
    std::function<void(const TAjustesImpresion &, const QString &sql)> ImprimirEtiquetas;

    // What "Imprimir" prints for the view shown: heat sheets, final sheets, the run's result or a classification.
    // False when nothing was printed.
    bool Imprimir();
    // Heat or final sheets; without options the dialog asks for them first.
    bool ImprimirMangas(TManga *manga, const TAjustesImpresion *opciones);
    bool ImprimirFinales(TManga *final, const TAjustesImpresion *opciones);
    bool ImprimirResultadoSerie();
    bool ImprimirClasificacion();

    // The list view of the detail list as shown.
    static TVistaLista VistaDetalle(const ResultadosPrueba &resultados);

private:
    bool PedirAjustes(TFrmConfirmaImpresionMangas &dialogo);
    QString TituloCampeonato() const;
    // The championship's caption, ": " and the race's name; the name alone for a race without championship.
    QString TituloPrueba() const;
    // Labels go to ImprimirEtiquetas with their order, and like any other output that is not a sheet give false;
    // sheets get their order by heat or final (`grupo` of table `tabla`) and place.
    bool Ordenar(QString &sql, const TAjustesImpresion &ajustes, const QString &tabla, const QString &grupo) const;
    // What every sheet of the race shares: its entries, the transponder heading, numbering and output.
    void Configurar(TListadoPilotos &listado, const TAjustesImpresion &ajustes) const;

    ResultadosPrueba &r_;
    TEntornoListados entorno_;
};

}  // namespace manager
