#pragma once

// The race's web pages: the entries list for checking transponders and frequencies, and a classification as shown
// in the results page. Every text from the race goes into the page escaped.

#include <QString>
#include <QStringList>

namespace manager {

class TListaInscripciones;
class TPrueba;
struct TablaDetalle;

// The entries page, entries by name; those with a conflict mark in red rows. `logo`: a picture path or empty.
QStringList PaginaInscripciones(const QString &tituloCampeonato, const QString &nombrePrueba,
                                const TListaInscripciones &inscripciones, const QString &logo);

// The classification page of a race: its name, the results page's caption and date over the table.
QStringList PaginaClasificacion(const TPrueba &prueba, const QString &titulo, const QString &tituloPanel,
                                const TablaDetalle &tabla);

// A title made into a plain file name: no folder parts, no characters that file systems refuse; "_" when nothing
// is left.
QString NombreFicheroPlano(const QString &titulo);

// Writes the classification page into the race folder (created when missing) as the title + ".html"; nothing for a
// closed race or one without a folder. The file written, or empty.
QString ExportarClasificacionHTML(const TPrueba &prueba, const QString &titulo, const QString &tituloPanel,
                                  const TablaDetalle &tabla);

// A run's page under the name of its race file (`ficheroSerie`, its ".rcf" taken off) + ".html": the page the
// timing program writes for the run and the championship's results tree links. A page there that this program did
// not write is the timing program's and stays, unless the run's results were corrected here since (`corregida`);
// otherwise as ExportarClasificacionHTML. The file written, or empty.
QString ExportarPaginaSerie(const TPrueba &prueba, const QString &ficheroSerie, const QString &titulo,
                            const QString &tituloPanel, const TablaDetalle &tabla, bool corregida = false);

}  // namespace manager
