/*
 * Prints the sheets of the finals on top of the general drivers' listing: Imprimir stores the
 * settings and lists the query, while the Banda and Fila overrides lead to the band and row
 * methods here.
 */
#include "uImprimeFinal.h"

#include "Translate.h"

namespace manager {

QString TListadoFinales::EtiquetaFinal(const QString &etiqueta) const
{
    if (!FinalesReagrupadas)
        return etiqueta;
    return etiqueta + QStringLiteral(" - ") + platform::Translate("Serie") + QLatin1Char(' ') +
           QString::number(SerieImpresion);
}

bool TListadoFinales::Imprimir(const QString &formatoManga, const platform::SqlStatement &sql, bool finalesReagrupadas, int serie,
                               int primerNumero, int tipoClasificacion, const TListaClasificacion *clasificacion,
                               int formatoCarrera, bool nombresEscalera, bool imprimirFrecuencias)
{
    Preparar(formatoManga, primerNumero, tipoClasificacion, clasificacion, formatoCarrera, nombresEscalera,
             imprimirFrecuencias);
    FinalesReagrupadas = finalesReagrupadas;
    // Set before the rows are listed, because EtiquetaFinal writes it in the bands: serie 0 gives
    // "Serie 1".
    SerieImpresion = serie + 1;
    if (!ListarFilas(sql))
        return false;
    // HTML output is complete at this point and does not go through Terminar.
    if (Salida == SalidaHtml)
        return true;
    return Terminar();
}

void TListadoFinales::ImprimirCabeceraFinal(const QString &etiqueta)
{
    // Every column head, whatever the classification and frequency settings.
    ImprimirBanda(EtiquetaFinal(etiqueta), true, true);
}

void TListadoFinales::ImprimirFila(const TRegistroListado &r, int /*indice*/) { EscribirFila(r, true, true); }

}  // namespace manager
