/*
 * Builds the HTML pages of a race as lists of lines and writes the classification ones to the
 * race's folder. The entries page is only returned to the caller, sorted by name, whereas both
 * export methods build the classification page from a table, derive a flat file name and save it.
 * Variable text is escaped as it enters the markup. The classification page carries a mark in its
 * head, which the series export later looks for to decide whether an existing file may be
 * replaced. An empty path from an export means that nothing was written.
 */
#include "PaginasHtml.h"

#include "ManagerGlobal.h"
#include "ResultadosPrueba.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uInscripcion.h"
#include "uPrueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace manager {

using platform::Translate;

namespace {

// Escapes double quotes as well as angle brackets and ampersands, so the result also fits inside a
// double-quoted attribute.
QString H(const QString &texto) { return texto.toHtmlEscaped(); }

// What the classification pages of this program carry in their head.
const QString kMarcaPaginaGestor = QStringLiteral("<meta name=ProgId content=\"Kolvar.Championship.Manager\"/>");

// A page this program wrote: its mark in the first lines.
bool PaginaDelGestor(const QString &fichero)
{
    QFile f(fichero);
    // The classification page writes the mark straight after its head tag, ahead of titles of any
    // length, so the first 4096 bytes are enough. A file that cannot be opened counts as foreign.
    // Changing the mark would make pages already on disk foreign too.
    return f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.read(4096)).contains(kMarcaPaginaGestor);
}

// Tests single bits because the value may also hold vertical flags; anything neither right nor
// centred becomes left.
QString Alineacion(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

}  // namespace

QStringList PaginaInscripciones(const QString &tituloCampeonato, const QString &nombrePrueba,
                                const TListaInscripciones &inscripciones, const QString &logo)
{
    // Sorts a copy, leaving the caller's order alone; the stable sort keeps entries that compare
    // equal in their given order.
    TListaInscripciones orden = inscripciones;
    std::stable_sort(orden.begin(), orden.end(),
                     [](const TInscripcion *a, const TInscripcion *b) { return CompararNombreInscripcion(a, b) < 0; });
    // Already escaped here as a whole, and used in both the title and the heading, so it must not
    // be escaped again.
    const QString titulo = H(Translate("Inscripciones") + QLatin1Char(' ') + tituloCampeonato + QStringLiteral(" - ") +
                             nombrePrueba);
    QStringList l;
    // The row classes defined in this style block are put together by name in the loop below;
    // renaming one here means changing it there. The linked stylesheet is looked for two folders
    // above the page, against three for the classification page.
    l << QStringLiteral("<html lang=\"%1\">").arg(IdiomaHtml())
      << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />")
      << QStringLiteral("<meta name=ProgId content=\"Kolvar.Manager.Race\"/>")
      << QStringLiteral("<meta name=Generator content=\"Kolvar Race Manager\"/>")
      << QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"../../kolvar.css\" media=\"screen\"/>")
      << QStringLiteral("<head><title>") + titulo + QStringLiteral("</title></head>") << QStringLiteral("<style>")
      << QStringLiteral(".Nota{font-family:arial;font-size:9pt;color:navy;}")
      << QStringLiteral(".FilaOn{font-family:sans-serif;font-size:10pt;color:black;background-color:#F7F7FF;}")
      << QStringLiteral(".FilaOff{font-family:sans-serif;font-size:10pt;color:black;background-color:#E7E7FF;}")
      << QStringLiteral(".FilaOnRojo{font-family:sans-serif;font-size:10pt;color:red;background-color:#F7F7FF;}")
      << QStringLiteral(".FilaOffRojo{font-family:sans-serif;font-size:10pt;color:red;background-color:#E7E7FF;}")
      << QStringLiteral(".CabeceraInscripcion{font-family:sans-serif;font-size:10pt;color:yellow;background-color:navy;}")
      << QStringLiteral("</style>") << QStringLiteral("<body text = \u201C000066\u201D>")
      << QStringLiteral("<h2 align=center>") + titulo + QStringLiteral("</h2>") << QStringLiteral("<DIV ALIGN=\"center\">");
    if (!logo.isEmpty())
        l << QStringLiteral("<img src=\"") + H(logo) + QStringLiteral("\"><br/><br/>");
    l << QStringLiteral("<I class=\"Nota\">") +
             H(Translate("NOTA: Los marcados en rojo deberán revisar número de transponder y/o frecuencias")) +
             QStringLiteral("</I>")
      << QStringLiteral("</DIV>") << QStringLiteral("<table align=center border=0 cellpadding=2 cellspacing=2>")
      << QStringLiteral("<tr bgcolor=\"navy\" textcolor=\"white\" class=\"CabeceraInscripcion\">")
      << QStringLiteral("<td align=left>") + H(Translate("Piloto")) + QStringLiteral("</td>")
      << QStringLiteral("<td align=center>") + H(Translate("Club")) + QStringLiteral("</td>")
      << QStringLiteral("<td align=center>") + H(Translate("Transponder")) + QStringLiteral("</td>")
      << QStringLiteral("</tr>");
    for (qsizetype i = 0; i < orden.size(); ++i) {
        const TInscripcion &e = *orden[i];
        // Rows alternate two backgrounds from the even index 0, and a conflict adds the suffix for
        // red text: the third entry, index 2, becomes "FilaOn", or "FilaOnRojo" in conflict.
        QString clase = i % 2 == 0 ? QStringLiteral("FilaOn") : QStringLiteral("FilaOff");
        if (e.Conflicto)
            clase += QStringLiteral("Rojo");
        // Class and name go through one arg call, which replaces both in a single pass; chained
        // calls would take a "%2" inside a name for a placeholder. A blank club is written as a
        // non-breaking space so that its cell is not empty.
        l << QStringLiteral("<tr class=\"%1\" align=left>\n<td>%2</td>\n").arg(clase, H(e.NombreConApodo())) +
                 (e.club.trimmed().isEmpty() ? QStringLiteral("<td>&nbsp;</td>\n")
                                             : QStringLiteral("<td>%1</td>\n").arg(H(e.club))) +
                 QStringLiteral("<td align=right>%1</td>\n").arg(H(e.TransponderVisible()))
          << QStringLiteral("</tr>");
    }
    l << QStringLiteral("</table>") << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return l;
}

QStringList PaginaClasificacion(const TPrueba &prueba, const QString &titulo, const QString &tituloPanel,
                                const TablaDetalle &tabla)
{
    QStringList l;
    // The mark has to stay near the top, because PaginaDelGestor reads only the start of a file.
    l << QStringLiteral("<html lang=\"%1\">").arg(IdiomaHtml()) << QStringLiteral("<head>")
      << kMarcaPaginaGestor
      << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />")
      << QStringLiteral("<meta name=Generator content=\"Kolvar Dorvane\"/>")
      << QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" href=\"../../../kolvar.css\" media=\"screen\"/>")
      << QStringLiteral("<title>Kolvar Manager - ") + H(prueba.nombre) + QStringLiteral(" - ") +
             H(tituloPanel.isEmpty() ? titulo : tituloPanel) +
             QStringLiteral(" </title>")
      << QStringLiteral("</head>") << QStringLiteral("<body>")
      << QStringLiteral("<h2><div align=\"center\"><font face=\"arial, helvetica\">") + H(prueba.nombre) +
             QStringLiteral("</font></div></h2>")
      << QStringLiteral("<h2><div align=\"center\">") + H(tituloPanel) + QStringLiteral("</div></h2>")
      << QStringLiteral("<div align=\"center\"><font face=garamond>") +
             TextoFecha(prueba.fecha.date()) + QStringLiteral("</font></div>")
      << QStringLiteral("<table align=center border=0 cellpadding=2 cellspacing=2>")
      << QStringLiteral("<tr bgcolor=\"navy\" textcolor=\"white\" class=\"CabeceraClasificacion\">");
    // A column hidden on the screen (no width) is left out, as in print.
    const auto oculta = [&tabla](qsizetype c) {
        // A cell index beyond the defined columns does not count as hidden, so surplus cells are
        // still written.
        return c < qsizetype(tabla.Columnas.size()) && tabla.Columnas[std::size_t(c)].Ancho <= 0;
    };
    // Column titles are translated here, while the cell texts below are written as the table holds
    // them, only escaped.
    for (qsizetype c = 0; c < qsizetype(tabla.Columnas.size()); ++c)
        if (!oculta(c))
            l << QStringLiteral("<td align=center>") + H(Translate(tabla.Columnas[std::size_t(c)].Titulo)) +
                     QStringLiteral("</td>");
    l << QStringLiteral("</tr>");
    for (std::size_t i = 0; i < tabla.Filas.size(); ++i) {
        const QStringList &celdas = tabla.Filas[i].Celdas;
        // For a disqualified row the inline style wins over the colours of the row class, so it
        // shows white on red whichever stripe it falls on.
        l << QStringLiteral("<tr class=\"%1\" align=left%2>\n")
                 .arg(i % 2 == 0 ? QStringLiteral("FilaOn") : QStringLiteral("FilaOff"),
                      tabla.Filas[i].Descalificada ? QStringLiteral(" style=\"background-color:red;color:white\"")
                                                   : QString());
        // The first cell is right-aligned whatever its column says. Reading it with value() yields
        // an empty text for a row without cells, where plain indexing would be out of range.
        l << QStringLiteral("<td align=\"right\">") + H(celdas.value(0)) + QStringLiteral("</td>");
        for (qsizetype c = 1; c < celdas.size(); ++c) {
            if (oculta(c))
                continue;
            // Cells past the last column have no alignment of their own and go to the left.
            const Qt::Alignment a =
                c < qsizetype(tabla.Columnas.size()) ? tabla.Columnas[std::size_t(c)].Alineacion : Qt::AlignLeft;
            l << QStringLiteral("<td align=\"%1\">").arg(Alineacion(a)) + H(celdas[c]) + QStringLiteral("</td>");
        }
        l << QStringLiteral("</tr>");
    }
    l << QStringLiteral("</table>") << QStringLiteral("</body>") << QStringLiteral("</html>");
    return l;
}

// Makes a title usable as a single file name, with no way to step into another folder: "Final A/B"
// becomes "Final A_B", "..\x" becomes "_x", and a title that is empty or only dots becomes "_".
// Different titles can end up with the same name, such as "A/B" and "A:B".
QString NombreFicheroPlano(const QString &titulo)
{
    QString n;
    for (const QChar c : titulo) {
        // Path separators, the drive colon, wildcards, quotes, redirection signs and control
        // characters each become one underscore.
        static const QString prohibidos = QStringLiteral("/\\:*?\"<>|");
        n += c.unicode() < 32 || prohibidos.contains(c) ? QLatin1Char('_') : c;
    }
    n = n.trimmed();
    // No name of only dots, which would name the folder or its parent.
    while (n.startsWith(QLatin1Char('.')))
        n.remove(0, 1);
    return n.isEmpty() ? QStringLiteral("_") : n;
}

QString ExportarClasificacionHTML(const TPrueba &prueba, const QString &titulo, const QString &tituloPanel,
                                  const TablaDetalle &tabla)
{
    // A closed race is turned away before its folder is asked for. Past these checks a file of the
    // same name is written over without looking at its content, unlike in ExportarPaginaSerie.
    if (prueba.cerrada)
        return {};
    const QString carpeta = prueba.Carpeta({}, true);
    if (carpeta.isEmpty())
        return {};
    const QString fichero = QDir(carpeta).filePath(NombreFicheroPlano(titulo) + QStringLiteral(".html"));
    GrabarFicheroLista(fichero, PaginaClasificacion(prueba, titulo, tituloPanel, tabla));
    return fichero;
}

QString ExportarPaginaSerie(const TPrueba &prueba, const QString &ficheroSerie, const QString &titulo,
                            const QString &tituloPanel, const TablaDetalle &tabla, bool corregida)
{
    // Only the file's own name counts, without its folder and with the extension removed in any
    // case: "Final A.RCF" leads to "Final A.html". A file called just ".rcf" leaves an empty name
    // and nothing is exported.
    QString nombre = QFileInfo(ficheroSerie).fileName();
    if (nombre.endsWith(QLatin1String(".rcf"), Qt::CaseInsensitive))
        nombre.chop(4);
    if (prueba.cerrada || nombre.isEmpty())
        return {};
    const QString carpeta = prueba.Carpeta({}, true);
    if (carpeta.isEmpty())
        return {};
    const QString fichero = QDir(carpeta).filePath(NombreFicheroPlano(nombre) + QStringLiteral(".html"));
    // A page already there without this program's mark is kept, unless the caller says the series
    // was corrected; then it is replaced whoever wrote it. A missing file or one with the mark is
    // written in both cases.
    if (!corregida && QFileInfo::exists(fichero) && !PaginaDelGestor(fichero))
        return {};
    GrabarFicheroLista(fichero, PaginaClasificacion(prueba, titulo, tituloPanel, tabla));
    return fichero;
}

}  // namespace manager
