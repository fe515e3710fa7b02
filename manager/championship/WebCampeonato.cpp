/*
 * Makes the contents of a championship's web folder and writes them, except for the standings
 * page, of which just the text is made here. GenerarWeb copies the shipped pages down through the
 * data folder, fills in the title page and writes the script of the results tree. The standings
 * page and the JSON file take two steps: PaginaClasificacion and DatosJSON gather what they need
 * into a plain value, and static functions turn that value into text without touching the
 * database. Cells lie in one flat list, so both steps walk rows and cells in the same order.
 */
#include "WebCampeonato.h"

#include "ClasificacionCampeonato.h"
#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "TextEscape.h"
#include "TextFile.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uPrueba.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace manager {

namespace {

const QString kFinLinea = QStringLiteral("\r\n");
const QString kPlaceholder = QStringLiteral("<CHAMPIONSHIP_NAME>");

// Most texts of these pages are numbers and plain names: they go as they are, without a copy.
QString Html(const QString &texto)
{
    // One character with a meaning in HTML text or in a quoted attribute is enough to send the
    // whole text to the escaper. An empty text falls through the loop and comes back as it is.
    for (const QChar c : texto)
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('"') || c == QLatin1Char('\''))
            return timing::EscaparHTML(texto);
    return texto;
}
QString Json(const QString &texto) { return timing::EscaparJSON(texto); }

// Every line followed by CR LF, as UTF-8 without byte order mark.
void GrabarLineas(const QString &fichero, const QStringList &lineas)
{
    // The join puts line ends between the lines and the extra one closes the last: "a" and "b"
    // give a, CR LF, b, CR LF. An empty list still gives one CR LF.
    GrabarTextoFichero(fichero, lineas.join(kFinLinea) + kFinLinea, true);
}

// Copies a shipped file into a folder unless a file of that name is already there.
void CopiarSiFalta(const QString &origen, const QString &destino)
{
    // A missing origin, or a folder of that name, is passed over in silence. The test comes before
    // the path is made, so that no empty folder is left behind for a file that cannot be copied.
    if (QFileInfo::exists(destino) || !QFileInfo(origen).isFile())
        return;
    // QFile::copy does not create folders, so the destination's folder has to exist first.
    QDir().mkpath(QFileInfo(destino).absolutePath());
    QFile::copy(origen, destino);
}

}  // namespace

const QStringList &FicherosWebDatos()
{
    // Of these, index.html and carreras.html are copied on into the championship's folder and
    // Titulo.dat is the template of titulo.html. The standings page links the style sheet as
    // ../../kolvar.css, two levels up from data folder / class / championship.
    static const QStringList ficheros{QStringLiteral("index.html"), QStringLiteral("carreras.html"),
                                      QStringLiteral("Titulo.dat"), QStringLiteral("kolvar.css"),
                                      QStringLiteral("arbol.js")};
    return ficheros;
}

QString TWebCampeonato::CarpetaCampeonato() const { return campeonato_.CarpetaEn(datos_.Carpeta()); }

bool TWebCampeonato::HayCarpetaClase() const
{
    const QString clase = CarpetaDeNombre(datos_.Carpeta(), NombreClaseDe(campeonato_.clase_id));
    // The last condition lets callers use CarpetaCampeonato() after a true answer without testing
    // it for empty again.
    return !clase.isEmpty() && QFileInfo(clase).isDir() && !CarpetaCampeonato().isEmpty();
}

void TWebCampeonato::CopiarFicheroWeb(const QString &nombre) const
{
    // Second leg of the copy, from the data folder to the championship's. GenerarWeb has to fill
    // the data folder first, or a shipped page not yet there would be skipped.
    CopiarSiFalta(QDir(datos_.Carpeta()).filePath(nombre), QDir(CarpetaCampeonato()).filePath(nombre));
}

QStringList TWebCampeonato::LineasTitulo(const QStringList &plantilla) const
{
    QStringList lineas;
    for (QString linea : plantilla) {
        // The template's bare <html> gets the language of the page's words.
        if (linea.trimmed().compare(QStringLiteral("<html>"), Qt::CaseInsensitive) == 0) {
            // The whole line is replaced, so any indentation goes. An <html> tag that already has
            // attributes does not match and stays as the template has it.
            lineas << QStringLiteral("<html lang=\"%1\">").arg(IdiomaHtml());
            continue;
        }
        // The first placeholder of a line is replaced and a second one on the same line would
        // stay. The name is escaped because it lands inside HTML.
        const qsizetype i = linea.indexOf(kPlaceholder);
        if (i >= 0)
            linea.replace(i, kPlaceholder.size(), Html(campeonato_.NombreCompleto()));
        lineas << linea;
    }
    return lineas;
}

void TWebCampeonato::GenerarTitulo() const
{
    // A missing template or a failed write leaves no title page; nothing is reported.
    try {
        // Catching the failure here lets GenerarWeb go on to carreras.js, whose own write errors
        // do reach the caller.
        const QStringList plantilla = platform::LoadTextLines(QDir(datos_.Carpeta()).filePath(QStringLiteral("Titulo.dat")));
        GrabarLineas(QDir(CarpetaCampeonato()).filePath(QStringLiteral("titulo.html")), LineasTitulo(plantilla));
    } catch (const std::exception &) {
    }
}

QStringList TWebCampeonato::LineasCarreras(const QList<TPruebaLista> &pruebas) const
{
    // The settings and the root of the tree go first and the races append their lines after them.
    // ICONPATH climbs two levels because the script is written two folders below the data folder,
    // where the icons are looked for.
    QStringList l{QStringLiteral("USETEXTLINKS = 10"), QStringLiteral("STARTALLOPEN = 0"), QStringLiteral("ICONPATH = '../../'"),
                  QStringLiteral("foldersTree = gFld(\"<i><b>") + platform::Translate("Clasificación") +
                      QStringLiteral("</b></i>\", \"clasificacion.html\")"),
                  QStringLiteral("foldersTree.treeID = \"Frameset\"")};
    for (const TPruebaLista &p : pruebas) {
        TPrueba prueba(datos_, &campeonato_);
        prueba.prueba_id = p.pruebaId;
        // A race that can no longer be loaded is left out of the tree and the others still follow.
        // The new TPrueba of each turn keeps data of one race from reaching the next.
        if (prueba.Cargar())
            prueba.ArbolResultados(l);
    }
    return l;
}

bool TWebCampeonato::GenerarWeb(const QList<TPruebaLista> &pruebas)
{
    if (!HayCarpetaClase())
        return false;
    CursorEspera cursor;
    const QString carpeta = CarpetaCampeonato();
    QDir().mkpath(carpeta);
    // This has to come before the steps below, which read the data folder and not the resources.
    // On a first run index.html goes from the resources to the data folder and from there to the
    // championship's folder, all in one call.
    for (const QString &f : FicherosWebDatos())
        CopiarSiFalta(QDir(datos_.CarpetaRecursos()).filePath(f), QDir(datos_.Carpeta()).filePath(f));
    CopiarFicheroWeb(QStringLiteral("index.html"));
    CopiarFicheroWeb(QStringLiteral("carreras.html"));
    GenerarTitulo();
    // Written again at each call, unlike the two copied pages, so that the tree follows the races
    // in the list.
    GrabarLineas(QDir(carpeta).filePath(QStringLiteral("carreras.js")), LineasCarreras(pruebas));
    return true;
}

QString NotaDescartes(int descartes)
{
    // The number is used twice: to choose the wording and to fill its %d. With 1 the singular text
    // is chosen, with 3 the plural one.
    return FormatW(platform::TranslatePlural("NOTA: Se descuenta %d resultado, el peor", "NOTA: Se descuentan los %d peores resultados",
                                             descartes),
                   {descartes});
}

// The translated words and the championship's name are taken here, so the page keeps the language
// of this moment even if its text is made later.
TPaginaClasificacion TWebCampeonato::PaginaClasificacion(const TClasificacionCampeonato &c, const QString &titulo) const
{
    TPaginaClasificacion p;
    p.idioma = IdiomaHtml();
    p.titulo = titulo;
    p.campeonato = campeonato_.NombreCompleto();
    p.nota = NotaDescartes(c.Descartes());
    p.grupo = platform::Translate("Grupo");
    p.pos = platform::Translate("Pos");
    p.piloto = platform::Translate("Piloto");
    p.desempate = TClasificacionCampeonato::ReglaDesempate();
    p.grupos = c.Grupos();
    p.descartes = c.Descartes();
    p.primeraCelda = c.PrimeraCelda();
    p.numCeldas = c.NumCeldas();
    for (const TColumnaLista &columna : c.Columnas())
        p.columnas << columna.Titulo;
    p.filas.reserve(c.Filas().size());
    p.descartadas.reserve(c.Filas().size() * size_t(p.numCeldas));
    for (const auto &fila : c.Filas()) {
        p.filas.push_back({fila->Titulo, fila->Club, fila->Textos});
        // A row with fewer points than there are race cells is padded with false. With 3 cells and
        // 2 points it adds two flags and one false, which keeps the index fila * numCeldas + celda
        // right for the rows after it.
        for (int k = 0; k < p.numCeldas; ++k)
            p.descartadas.push_back(k < int(fila->PuntosPorPrueba.size()) && fila->PuntosPorPrueba[size_t(k)].Descartada);
    }
    return p;
}

QString TWebCampeonato::TextoClasificacionHTML(const TPaginaClasificacion &c)
{
    const bool g = c.grupos;
    const int d = c.descartes;
    // Position of the first race cell among the columns and the row texts. With inicio 4 and 3
    // cells, the club is column 3, the races 4 to 6, TOTAL 7 and Media 8.
    const int inicio = c.primeraCelda;
    const int celdas = c.numCeldas;
    QString t;
    // About 40 characters a cell.
    t.reserve(4096 + qsizetype(c.filas.size()) * (celdas + 8) * 40);
    // Each line of the page ends with CR LF.
    const auto linea = [&t](const auto &...partes) {
        ((t += partes), ...);
        t += kFinLinea;
    };
    linea(u"<html lang=\"", c.idioma, u"\">");
    linea(u"<head>");
    linea(u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />");
    linea(u"<meta name=ProgId content=\"Kolvar.Manager.Clasification\"/>");
    linea(u"<meta name=Generator content=\"Kolvar Championship Clasification\"/>");
    linea(u"<title>", Html(c.titulo), u"</title>");
    linea(u"<link rel=\"stylesheet\" type=\"text/css\" href=\"../../kolvar.css\" media=\"screen\"/>");
    linea(u"</head>");
    linea(u"<body text = \u201C000066\u201D>");
    linea(u"<table width=100% align=center border=0 cellpadding=0 cellspacing=0>");
    linea(u"<td width=80% align=left><FONT FACE=\"Arial\" SIZE=\"-2\" COLOR=\"#808080\"><I><A HREF=\"", Html(DireccionWeb),
          u"\" ONMOUSEOVER=\"window.status='Info Kolvar'; return true\" ONMOUSEOUT=\"window.status=''; return true\">");
    linea(Html(c.titulo), u"</A>");
    linea(u"</I></FONT></td>");
    linea(u"</table>");
    linea(u"<h2 align=center>", Html(c.campeonato), u"</h2>");
    if (d > 0)
        linea(u"<DIV ALIGN=\"center\"><I class=\"Nota\">", Html(c.nota), u"</I></DIV>");
    linea(u"<table align=center border=0 cellpadding=2 cellspacing=2>");
    linea(u"<tr bgcolor=\"navy\" textcolor=\"white\" class=\"CabeceraClasificacion\">");
    if (g)
        linea(u"<td align=center width=100>", Html(c.grupo), u"</td>");
    linea(u"<td align=right width=30>", Html(c.pos), u"</td>");
    linea(u"<td align=center width=250>", Html(c.piloto), u"</td>");
    // Club, the race cells, TOTAL and Media.
    for (int j = inicio - 1; j < int(c.columnas.size()); ++j)
        linea(u"<td align=center width=100>", Html(c.columnas[j]), u"</td>");
    linea(u"</tr>");
    const QString sinTexto;
    // An index outside the row's texts gives a reference to the empty text above, so a short row
    // shows empty cells instead of reading past its end.
    const auto texto = [&sinTexto](const QStringList &textos, int k) -> const QString & {
        return k >= 0 && k < textos.size() ? textos[k] : sinTexto;
    };
    for (size_t i = 0; i < c.filas.size(); ++i) {
        const TPaginaClasificacion::Fila &fila = c.filas[i];
        const QStringView s = i % 2 == 0 ? u"FilaOn" : u"FilaOff";
        // In grouped standings a row with a group text gets the "Primero" styles. The first row is
        // then FilaOnPrimero, and a second one without a group text is FilaOff.
        const bool primero = g && !texto(fila.textos, 0).isEmpty();
        const QStringView sufijo = primero ? u"Primero" : u"";
        linea(u"<tr class=\"", s, sufijo, u"\" align=left>\n");
        if (g) {
            linea(u"<td><b>", Html(texto(fila.textos, 0)), u"</b></td><td align=right>", Html(texto(fila.textos, 1)), u"</td>\n");
            linea(u"<td>", Html(fila.titulo), u"</td>\n");
        } else {
            linea(u"<td align=right>", Html(texto(fila.textos, 0)), u"</td><td>", Html(fila.titulo), u"</td>\n");
        }
        linea(u"<td class=\"", s, sufijo, u"\" align=left>", fila.club.isEmpty() ? QStringLiteral("&nbsp;") : Html(fila.club), u"</td>");
        for (int k = 0; k <= celdas; ++k) {
            // The loop runs one turn beyond the races to write TOTAL. The test of k has to come
            // first: with k equal to celdas, Descartada would read the first flag of the next row.
            if (k < celdas && c.Descartada(i, k))
                linea(u"<td class=\"", i % 2 == 0 ? u"FilaOnRojo" : u"FilaOffRojo", u"\" align=right>",
                      Html(texto(fila.textos, inicio + k)), u"</td>");
            else
                linea(u"<td class=\"", s, sufijo, u"\" align=right>", Html(texto(fila.textos, inicio + k)), u"</td>");
        }
        linea(u"<td class=\"", s, sufijo, u"\" align=right>", Html(texto(fila.textos, inicio + celdas + 1)), u"</td>");
        linea(u"</tr>");
    }
    linea(u"</table>");
    linea(u"<DIV ALIGN=\"center\"><I class=\"Desempate\">", Html(c.desempate), u"</I></DIV>");
    linea(u"</body></html>");
    return t;
}

size_t TWebCampeonato::HuellaClasificacionHTML(const TPaginaClasificacion &c)
{
    // Each result is the seed of the next call, so the same rows in another order give another
    // hash. A field added to the page has to be added here too, or a change in it would go
    // unnoticed.
    size_t h = qHashMulti(0, c.idioma, c.titulo, DireccionWeb, c.campeonato, c.grupos, c.descartes, c.primeraCelda, c.numCeldas);
    h = qHashMulti(h, c.nota, c.grupo, c.pos, c.piloto, c.desempate);
    h = qHashRange(c.columnas.cbegin(), c.columnas.cend(), h);
    for (const TPaginaClasificacion::Fila &fila : c.filas) {
        h = qHashMulti(h, fila.titulo, fila.club);
        h = qHashRange(fila.textos.cbegin(), fila.textos.cend(), h);
    }
    return qHashRange(c.descartadas.cbegin(), c.descartadas.cend(), h);
}

QStringList TWebCampeonato::LineasClasificacionHTML(const TClasificacionCampeonato &c, const QString &titulo) const
{
    // The table rows hold some single LF characters just before their line end. They stay inside
    // the line, since the split looks for CR LF together.
    QStringList lineas = TextoClasificacionHTML(PaginaClasificacion(c, titulo)).split(kFinLinea);
    lineas.removeLast();  // after the last line end
    return lineas;
}

QString TWebCampeonato::FicheroClasificacionHTML() const
{
    const QString carpeta = CarpetaCampeonato();
    // Without this test an empty folder would give a path relative to the program's working
    // directory.
    return carpeta.isEmpty() ? QString() : QDir(carpeta).filePath(QStringLiteral("clasificacion.html"));
}

QString TWebCampeonato::FicheroJSON() const
{
    const QString carpeta = CarpetaCampeonato();
    return carpeta.isEmpty() ? QString() : QDir(carpeta).filePath(QStringLiteral("championship.json"));
}

TDatosJSON TWebCampeonato::DatosJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                                     const TClasificacionCampeonato *c) const
{
    TDatosJSON d;
    d.campeonatoId = campeonato_.campeonato_id;
    d.nombre = campeonato_.nombre;
    d.clase = clase;
    d.totalRaces = campeonato_.num_pruebas;
    // The race identifiers are read from the database, so this step belongs to the thread that
    // owns the connection.
    for (const TPruebaLista &p : pruebas)
        d.carreras.push_back({GuidAHex(datos_.LeerGuidPrueba(p.pruebaId)), p.nombre});
    // The championship and its races are already filled in, so a file made before the standings
    // are computed still lists them.
    if (!c || !c->Calculada())
        return d;
    d.pilotos.reserve(c->Filas().size());
    // A negative count turned into size_t would become a huge number and the reservation would
    // fail.
    d.celdas.reserve(c->Filas().size() * size_t(std::max(0, c->NumCeldas())));
    for (const auto &f : c->Filas()) {
        // The number of cells goes with the driver, because the flat list has no other mark of
        // where one driver's cells end.
        d.pilotos.push_back({f->piloto_id, f->Nombre, f->Nick, f->Club, f->Total, f->Contadas, f->PuntosPorPrueba.size()});
        for (const auto &p : f->PuntosPorPrueba)
            d.celdas.push_back({p.Posicion, p.Puntos, !p.Descartada});
    }
    return d;
}

QString TWebCampeonato::TextoJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                                  const TClasificacionCampeonato *c) const
{
    return TextoJSON(DatosJSON(clase, pruebas, c));
}

QString TWebCampeonato::TextoJSON(const TDatosJSON &d)
{
    // A national championship has some 400,000 cells, appended one by one rather than through a format each.
    QString pilotos, carreras, clasificacion;
    pilotos.reserve(qsizetype(d.pilotos.size()) * 80);
    clasificacion.reserve(qsizetype(d.pilotos.size()) * 48 + qsizetype(d.celdas.size()) * 28);
    const auto separar = [](QString &lista) {
        if (!lista.isEmpty())
            lista += QLatin1Char(',');
    };
    // Runs on from one driver to the next and is not reset: after a first driver with 3 cells, the
    // second starts at cell 3. The drivers' counts must therefore add up to the size of the cell
    // list.
    size_t celda = 0;
    for (const TDatosJSON::Piloto &f : d.pilotos) {
        separar(pilotos);
        pilotos += QLatin1String("{\"id\":") + QString::number(f.id) + QLatin1String(",\"name\":\"") + Json(f.nombre) +
                   QLatin1String("\",\"alias\":\"") + Json(f.alias) + QLatin1String("\", \"club\":\"") + Json(f.club) +
                   QLatin1String("\"}");
        separar(clasificacion);
        clasificacion += QLatin1String("{\"racerid\":") + QString::number(f.id) + QLatin1String(",\"points\":[");
        for (size_t k = 0; k < f.celdas; ++k, ++celda) {
            const TDatosJSON::Celda &p = d.celdas[celda];
            if (k > 0)
                clasificacion += QLatin1Char(',');
            // Position 2 with 15 points that count gives {"p":2, "s":15, "valid":1}; a discarded
            // result has "valid":0.
            clasificacion += QLatin1String("{\"p\":") + QString::number(p.posicion) + QLatin1String(", \"s\":") +
                             QString::number(p.puntos) + QLatin1String(", \"valid\":") + QLatin1Char(p.valida ? '1' : '0') +
                             QLatin1Char('}');
        }
        clasificacion += QLatin1String("],\"total\":\"") + TClasificacionCampeonato::TotalFichero(f.total) +
                         QLatin1String("\",\"avg\":\"") + TClasificacionCampeonato::MediaFichero(f.total, f.contadas) +
                         QLatin1String("\"}");
    }
    for (const TDatosJSON::Carrera &p : d.carreras) {
        separar(carreras);
        carreras += QLatin1String("{\"raceid\":\"") + p.id + QLatin1String("\",\"name\":\"") + Json(p.nombre) +
                    QLatin1String("\"}");
    }
    return QLatin1String("{ \"id\": ") + QString::number(d.campeonatoId) + QLatin1String(", \"name\": \"") +
           Json(d.nombre) + QLatin1String("\", \"totalRaces\": ") + QString::number(d.totalRaces) +
           QLatin1String(", \"class\": \"") + Json(d.clase) + QLatin1String("\", \"racers\": [") + pilotos +
           QLatin1String("], \"races\": [") + carreras + QLatin1String("], \"classification\": [") + clasificacion +
           QLatin1String("] }");
}

void TWebCampeonato::GrabarJSON(const QString &fichero, const TDatosJSON &datos)
{
    // The whole JSON text goes as a single line, so the file ends with CR LF.
    GrabarLineas(fichero, {TextoJSON(datos)});
}

bool TWebCampeonato::ExportarJSON(const QString &clase, const QList<TPruebaLista> &pruebas, const TClasificacionCampeonato *c)
{
    if (!HayCarpetaClase())
        return false;
    GrabarJSON(FicheroJSON(), DatosJSON(clase, pruebas, c));
    return true;
}

}  // namespace manager
