/*
 * Lists drivers heat by heat, either on paper through a print engine or as an XHTML page built
 * line by line in memory. A derived class stores its arguments with Preparar and then calls
 * ListarFilas, which runs the query, reorders the rows by grid and turns each one into plain texts
 * with LeerFila. On paper the texts go to the virtual Banda and Fila, and the job is finished by a
 * separate call to Terminar; the XHTML page is finished, saved and opened inside ListarFilas
 * itself. NumeroCarrera and UltimaManga carry the running heat from row to row. A TSalidaListados
 * object decides where finished jobs and pages go, so a program can replace that part alone.
 */
#include "ListadoPilotos.h"

#include "InformeLista.h"

#include "Exception.h"
#include "FileDialogs.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uInscripcion.h"
#include "uManga.h"
#include "uResultadoCarrera.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QLocale>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <vector>

namespace manager {

using platform::TMWPrintObject;
using platform::Translate;

namespace {

// Fills the box behind the race number in ImprimirBanda, which sets the brush back to white right
// after it.
const QColor Plata(0xC0, 0xC0, 0xC0);

// Titles, labels, cells and footer texts pass through here, so that a name holding "<" or "&"
// shows as typed instead of breaking the markup.
QString Esc(const QString &texto) { return texto.toHtmlEscaped(); }

}  // namespace

QFont FuenteInforme(const QString &familia, double puntos, bool negrita)
{
    QFont f(familia);
    // The size is in points and may be fractional; Qt accepts only values above zero here.
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    return f;
}

bool IniciarInforme(TMWPrintObject &m, const TPaginaInforme &pagina)
{
    // Orientation is set before the job begins. When BeginDoc fails, the margins, header and page
    // numbers below are left as they were, and callers stop at once.
    m.SetLandscape(pagina.apaisado);
    if (!m.BeginDoc())
        return false;
    m.SetMargins(pagina.arriba, pagina.abajo, pagina.izquierda, pagina.derecha);
    m.SetTitle(Translate("Kolvar Manager Report"));
    // One step stands for one row: ListarFilas sets the maximum to the number of rows and steps
    // once after each printed row.
    m.SetProgressInc(1);
    m.SetHeaderBand(pagina.bandaX1, 9, pagina.bandaX2, 15, false, 0, Qt::white);
    const QFont pequena = FuenteInforme(QStringLiteral("Arial"), 8);
    m.SetHeaderLine(1, pagina.cabecera1, pequena, Qt::black, Qt::AlignLeft, 10);
    m.SetHeaderLine(2, pagina.cabecera2, FuenteInforme(QStringLiteral("Arial"), 10, true), Qt::blue, Qt::AlignHCenter, 10);
    // The clock is read once for both texts. Two readings around midnight could join the date of
    // one day to the time of the next.
    const QDateTime ahora = QDateTime::currentDateTime();
    m.SetHeaderLine(3, TextoFecha(ahora.date()) + QLatin1Char(' ') +
                           ahora.time().toString(QStringLiteral("HH:mm:ss")),
                    pequena, Qt::black, Qt::AlignRight, 10);
    m.SetPageNumbers(pagina.formatoPagina.isEmpty() ? Translate("Page %d") : pagina.formatoPagina, pagina.yPagina,
                     FuenteInforme(QStringLiteral("Times New Roman"), 8), true, Qt::AlignRight, Translate(" of "));
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Where jobs go

bool TSalidaListados::Terminar(TMWPrintObject &motor, QWidget *padre) { return motor.EndDoc(padre); }

// Tries the desktop's program first, then offers a copy, then asks for its place. A "no" or a
// cancelled dialog ends it quietly; only a failed copy shows an error.
void TSalidaListados::AbrirPagina(const QString &fichero)
{
    if (AbrirConPrograma(fichero))
        return;
    if (!platform::AskYesNo(Translate("No hay ningún programa para abrir la página. ¿Desea guardar una copia?")))
        return;
    const QString destino = DestinoPagina(fichero);
    if (destino.isEmpty())
        return;
    // Replaced whole or not at all.
    QFile origen(fichero);
    QSaveFile copia(destino);
    // The chain stops at the first failure, so commit is reached only when as many bytes were
    // written as the source holds. Without commit, QSaveFile drops what it wrote and a file
    // already at that place keeps its old content.
    const bool copiada = origen.open(QIODevice::ReadOnly) && copia.open(QIODevice::WriteOnly) &&
                         copia.write(origen.readAll()) == origen.size() && copia.commit();
    if (!copiada)
        platform::ShowError(Translate("No se ha podido guardar la página en: ") + QDir::toNativeSeparators(destino));
}

bool TSalidaListados::AbrirConPrograma(const QString &fichero)
{
    // True means that the desktop accepted the request, not that the page is on screen.
    // fromLocalFile keeps characters such as "#" in a path from being read as parts of a URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fichero));
}

QString TSalidaListados::DestinoPagina(const QString &fichero)
{
    // The system can name a documents folder that does not exist, or none at all. In both cases
    // isDir is false and the dialog starts in the home folder instead.
    QString carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!QFileInfo(carpeta).isDir())
        carpeta = QDir::homePath();
    return platform::SaveFileName(nullptr, Translate("Guardar"), QDir(carpeta).filePath(QFileInfo(fichero).fileName()),
                                  Translate("Archivos HTML (*.html);;Archivos de texto (*.txt);;Todos los archivos(*.*)"));
}

TSalidaListados &TSalidaListados::PorDefecto()
{
    // Built at the first call and kept until the program ends, so the reference stays valid.
    // Terminar and GrabarHtml use it when Salidas is null; its RegistrarTemporal does nothing, so
    // deleting pages takes a derived class.
    static TSalidaListados salida;
    return salida;
}

// ---------------------------------------------------------------------------------------------------------------

TListadoPilotos::TListadoPilotos(TDatos &datos) : datos_(datos), consulta_(datos.DB())
{
    motor_.SetPreview(true);
}

TListadoPilotos::~TListadoPilotos() = default;

QString TListadoPilotos::TextoTiempo(double dias) { return TiempoATexto(dias); }

// The number and the mark are independent. In an English locale 40665 gives "40,665", or
// "40,665(*)" when marked; 0 gives "-"; with `imprimir` false a marked entry still gives "(*)"
// alone, and an unmarked one gives an empty text.
QString TListadoPilotos::TextoFrecuencia(int frecuencia, bool imprimir, bool marcada)
{
    QString texto;
    if (imprimir)
        texto = frecuencia < 1 ? QStringLiteral("-") : QLocale().toString(qint64(frecuencia));
    if (marcada)
        texto += QStringLiteral("(*)");
    return texto;
}

QString TListadoPilotos::TextoPie1()
{
    return Translate("Los pilotos con frecuencias/transponders marcados con (*) deberán cambiarlos por otros debido a "
                     "conflicto con pilotos de mayor puntuación");
}

QString TListadoPilotos::TextoPie2() { return Translate("Consultar con la organización de carrera."); }

void TListadoPilotos::Preparar(const QString &formatoManga, int primerNumero, int tipoClasificacion,
                               const TListaClasificacion *clasificacion, int formatoCarrera, bool nombresEscalera,
                               bool imprimirFrecuencias)
{
    // Loaded again for each print, so the column heads follow the language in use at that moment.
    CargarEtiquetas();
    FormatoManga = formatoManga;
    // ListarFilas adds one before it prints each new band. With a first number of 5 this holds 4,
    // and the first band reads 5.
    NumeroCarrera = primerNumero - 1;
    TipoClasificacion = tipoClasificacion;
    // Only the pointer is kept: the classification must stay alive until the rows have been
    // listed. Null means that no results are printed.
    Clasificacion = clasificacion;
    FormatoCarrera = formatoCarrera;
    NombresEscalera = nombresEscalera;
    ImprimirFrecuencias = imprimirFrecuencias;
}

void TListadoPilotos::CargarEtiquetas()
{
    Etiquetas = {Translate("Pos"),     Translate("Piloto"),  Translate("Vueltas"),
                 Translate("T.Total"), Translate("V.Mejor"), Translate("T.Mejor")};
}

QString TListadoPilotos::EtiquetaManga(int manga) const
{
    // Ladder names need both the format 2 and the flag; any other combination falls through to the
    // lettered label.
    if (FormatoCarrera == 2 && NombresEscalera)
        return NombreFinalEscalera(manga);
    const QString letra = LetraManga(manga);
    // replace works in place, hence the copy of FormatoManga, which must keep its marker for the
    // next heat. With the letter code "A", "Manga %s" becomes "Manga A". A format without a marker
    // comes back unchanged, where arg() would complain.
    return QString(FormatoManga).replace(QStringLiteral("%s"), letra).replace(QStringLiteral("%1"), letra);
}

void TListadoPilotos::AbrirConsulta(const platform::SqlStatement &sql)
{
    // Qt wants this mode chosen before the query is prepared. Moving both ways lets a derived
    // class go over the result again through Consulta().
    consulta_.setForwardOnly(false);
    // A failed prepare is not reported here but in the test below, which then skips exec;
    // lastError still describes the prepare. Either failure throws with the database's message and
    // the statement in brackets.
    bool bien = consulta_.prepare(sql.sql);
    for (const auto &[nombre, valor] : sql.values)
        consulta_.bindValue(nombre, valor);
    if (!bien || !consulta_.exec())
        throw platform::Exception(consulta_.lastError().text() + QStringLiteral(" [") + sql.sql + QLatin1Char(']'));
}

bool TListadoPilotos::ListarFilas(const platform::SqlStatement &sql)
{
    // Cleared so that the first row opens a band even when its heat was the last one of the print
    // before.
    UltimaManga.clear();
    AbrirConsulta(sql);
    // Rows are copied out of the query because sorting needs them all at hand, and because their
    // number is the maximum of the progress bar.
    std::vector<QSqlRecord> filas;
    while (consulta_.next())
        filas.push_back(consulta_.record());
    OrdenarPorParrilla(filas);
    // Any other value of Salida, SalidaEtiquetas included, takes the paper path.
    const bool html = Salida == SalidaHtml;
    if (html)
        InicioHtml();
    else if (!PrepararPagina())
        return false;
    motor_.SetProgressMax(int(filas.size()));
    try {
        int indice = 0;
        for (const QSqlRecord &fila : filas) {
            const TRegistroListado r = LeerFila(fila);
            // Labels are compared, not heat numbers, so neighbouring heats that share one label
            // also share one band. The number goes up only here, and the row index restarts for
            // the shading of the XHTML rows.
            if (r.manga != UltimaManga) {
                UltimaManga = r.manga;
                ++NumeroCarrera;
                indice = 0;
                if (html)
                    TablaHtml(EtiquetaBanda(r.manga));
                else {
                    // A band with its heads takes several lines, so it needs more room than a row.
                    // At 250 mm a new heat moves to the next page, while one more row of the
                    // current heat still fits, as its limit is 260.
                    if (motor_.GetYPosition() > 240)
                        motor_.NewPage();
                    Banda(r.manga);
                }
            } else if (!html && motor_.GetYPosition() > 260) {
                // The heat goes on: its band is repeated with the same number, since NumeroCarrera
                // is not touched, and the index keeps counting.
                motor_.NewPage();
                Banda(UltimaManga);
            }
            if (html)
                FilaHtml(r, indice);
            else {
                Fila(r, indice);
                motor_.ProgressStep();
            }
            ++indice;
        }
    } catch (...) {
        // The rows laid out before the failure are still closed into a complete page, saved and
        // opened; then the error goes on to the caller. A paper job is left unfinished, and the
        // caller must not pass it to Terminar as if it were whole.
        if (html)
            GrabarHtml();
        throw;
    }
    if (html)
        GrabarHtml();
    // A query without rows also ends here: paper holds the page with its title alone, and the
    // XHTML page has no table.
    return true;
}

void TListadoPilotos::OrdenarPorParrilla(std::vector<QSqlRecord> &filas) const
{
    if (Parrilla.isEmpty())
        return;
    const QString manga = QStringLiteral("manga"), id = QStringLiteral("inscripcion_id");
    // Entries missing from the grid get the largest int and sink to the end of their heat. With
    // places {7: 2, 9: 1}, the ids 7, 5, 9 come out as 9, 7, 5.
    const auto puesto = [&](const QSqlRecord &f) { return Parrilla.value(f.value(id).toInt(), INT_MAX); };
    // The query keeps the rows of a heat together.
    for (auto inicio = filas.begin(); inicio != filas.end();) {
        const QVariant esta = inicio->value(manga);
        // `fin` is one past the heat's last row. The first row matches itself, so each pass moves
        // forward by at least one row. Rows of one heat split apart by the query would be sorted
        // as separate groups.
        const auto fin = std::find_if(inicio, filas.end(), [&](const QSqlRecord &f) { return f.value(manga) != esta; });
        // The stable sort keeps the query's order among rows with equal places, which includes
        // those missing from the grid.
        std::stable_sort(inicio, fin, [&](const QSqlRecord &a, const QSqlRecord &b) { return puesto(a) < puesto(b); });
        inicio = fin;
    }
}

TRegistroListado TListadoPilotos::LeerFila(const QSqlRecord &fila) const
{
    // Blanks around a value are cut, so padded fields neither shift the columns nor make two
    // labels differ.
    auto texto = [&](const QString &campo) { return CampoToStr(fila.value(campo)).trimmed(); };
    TRegistroListado r;
    r.numero = texto(CampoNumero);
    r.nombre = texto(QStringLiteral("nombre"));
    r.club = texto(QStringLiteral("club"));
    const int id = fila.value(QStringLiteral("inscripcion_id")).toInt();
    // Without a list of entries, or for an id that it does not hold, the row is printed without
    // conflict marks.
    const TInscripcion *e = Inscripciones ? Inscripciones->Buscar(id) : nullptr;
    // The general conflict flag is not enough: the colour of the frequency or of the transponder
    // tells which of the two clashes, and each is marked on its own.
    const bool marcaFrecuencia = e && e->Conflicto && e->ColorConflictoFrecuencia != 0;
    const bool marcaTransponder = e && e->Conflicto && e->ColorConflictoTransponder != 0;
    r.frecuencia = TextoFrecuencia(fila.value(QStringLiteral("frecuencia")).toInt(), ImprimirFrecuencias, marcaFrecuencia);
    r.transponder = texto(QStringLiteral("transponder"));
    if (marcaTransponder)
        r.transponder += QStringLiteral("(*)");
    r.manga = EtiquetaManga(fila.value(QStringLiteral("manga")).toInt());
    // Three outcomes: no classification leaves both cells empty, a classified driver gets his
    // figures, and one without a result gets "---". Type 1 takes the best lap and its time; other
    // types take the laps done and the total time. ImprimirBanda chooses its heads by the same
    // test.
    if (Clasificacion) {
        if (const TResultadoCarrera *res = BuscarResultado(*Clasificacion, id)) {
            r.vueltas = QString::number(TipoClasificacion == 1 ? res->vuelta_mejor : res->numero_vueltas);
            r.tiempo = TextoTiempo(TipoClasificacion == 1 ? res->tiempo_mejor : res->tiempo_total);
        } else {
            r.vueltas = r.tiempo = QStringLiteral("---");
        }
    }
    return r;
}

// ---------------------------------------------------------------------------------------------------------------
// Paper

bool TListadoPilotos::PrepararPagina()
{
    TMWPrintObject &m = motor_;
    // Fields not set below keep the defaults of the struct: upright page, header band from 12 to
    // 198 mm and page number at 287 mm.
    TPaginaInforme pagina;
    pagina.arriba = MargenSuperior;
    pagina.abajo = MargenInferior;
    pagina.izquierda = MargenIzquierdo;
    pagina.derecha = MargenDerecho;
    pagina.cabecera1 = Cabecera1;
    pagina.cabecera2 = Cabecera2;
    if (!IniciarInforme(m, pagina))
        return false;
    // Details start where the header band ends, at 15 mm, and end above the footer band, which
    // starts at 273.
    m.SetDetailTop(15);
    m.SetDetailBottom(255);
    const QFont times = FuenteInforme(QStringLiteral("Times New Roman"), 8);
    m.SetFooterBand(15, 273, 195, 285, true, 0, Qt::white);
    // Both footer lines lie inside the band from 273 to 285 mm, above the page number at 287.
    m.SetFooterLine(1, TextoPie1(), times, Qt::black, Qt::AlignHCenter, 274);
    m.SetFooterLine(2, TextoPie2(), times, Qt::black, Qt::AlignHCenter, 279);

    // The title is written on the line after the current position, so the position has to be set
    // first.
    m.SetYPosition(m.DetailTop());
    m.SetFontColor(Qt::black);
    m.SetFont(QStringLiteral("Arial"), 14, true);
    // A long title (a championship's full name) prints smaller, then cut, never past the page's edges.
    m.WriteLineCenter(TMWPrintObject::LineaSiguiente, platform::TextoAlSitio(m, Titulo, MargenDerecho - MargenIzquierdo, 14, 9));
    // Rows are printed in this font: ImprimirBanda saves the font on entry and restores it on
    // leaving.
    m.SetFont(QStringLiteral("Arial"), 10);
    m.AdvanceLines(1);
    return true;
}

bool TListadoPilotos::Terminar()
{
    // Used for paper only, once ListarFilas has returned true; the XHTML page has already been
    // handed over by GrabarHtml.
    TSalidaListados &s = Salidas ? *Salidas : TSalidaListados::PorDefecto();
    return s.Terminar(motor_, Padre);
}

void TListadoPilotos::ImprimirBanda(const QString &etiqueta, bool conResultados, bool columnasFijas)
{
    TMWPrintObject &m = motor_;
    // Paired with the PopFont at the end. A return added in between would leave the rows in the
    // band's font.
    m.PushFont();
    m.SetFont(QStringLiteral("Arial"), 14, true);
    m.SetBrushColor(Plata);
    m.AdvanceLines(1);
    // Common origin of the box, the race number and the label; the label comes back to it after
    // the number has moved the position down.
    const double y0 = m.GetYPosition() + 1.65;
    const double x0 = Px(56);
    const QString titulo = Translate("RACE #") + QString::number(NumeroCarrera);
    // Measured while the 14-point bold font is set, as the box depends on it. A title 30 mm wide
    // gives a box of 32, with 1 mm free on each side, and the label starts at 34.
    const double ancho = m.TextWidth(titulo);
    m.SetPenColor(Qt::black);
    m.SetLineWidth(1);
    // Drawn before the number, because the filled box would otherwise cover the text.
    m.DrawBox(x0, y0 + 3, x0 + ancho + 2, y0 + 10);
    m.WriteLine(x0 + 1, TMWPrintObject::LineaSiguiente, titulo);
    m.SetFontSize(12);
    m.SetBrushColor(Qt::white);
    m.SetFontColor(Qt::black);
    // Writing the number moved down a line. Going back to y0 puts the label beside it, not below.
    m.SetYPosition(y0);
    m.WriteLine(x0 + ancho + 4, TMWPrintObject::LineaSiguiente, QStringLiteral(" - ") + etiqueta);
    m.SetFont(QStringLiteral("Arial"), 10);
    m.AdvanceLines(1);
    // Heads for results need a classification unless the columns are fixed, in which case they are
    // printed over empty cells as well.
    const bool resultados = columnasFijas || (conResultados && Clasificacion);
    if (resultados)
        m.WriteLine(Px(408), TMWPrintObject::LineaSiguiente, Translate("Mejor Clasificación"));
    // Only the first head moves to a new line; the others use the current one, so this call has to
    // stay first.
    m.WriteLine(Px(56), TMWPrintObject::LineaSiguiente, Translate("Num"));
    m.WriteLine(Px(128), TMWPrintObject::LineaActual, Translate("Piloto"));
    if (resultados) {
        const bool mejor = TipoClasificacion == 1;
        m.WriteLine(Px(408), TMWPrintObject::LineaActual, mejor ? Translate("V.Mejor") : Translate("Vueltas"));
        m.WriteLine(Px(483), TMWPrintObject::LineaActual, mejor ? Translate("T.Mejor") : Translate("T.Total"));
    }
    if (columnasFijas || ImprimirFrecuencias)
        m.WriteLine(Px(576), TMWPrintObject::LineaActual, Translate("Frecuencia"));
    m.WriteLine(Px(664), TMWPrintObject::LineaActual, TituloColumnaTransponder);
    const double y = m.GetYPosition() + 5;
    m.DrawLine(Px(56), y, MargenDerecho, y);
    m.AdvanceLines(1);
    m.PopFont();
}

void TListadoPilotos::EscribirTransponder(const QString &texto)
{
    // Right-aligned on the end of the word "Transponder" at its heading's place, whatever the heading says.
    motor_.WriteLineRight(Px(664) + motor_.TextWidth(Translate("Transponder")), TMWPrintObject::LineaActual, texto);
}

void TListadoPilotos::EscribirFila(const TRegistroListado &r, bool conResultados, bool columnasFijas)
{
    TMWPrintObject &m = motor_;
    // The number opens the new line and the cells after it stay on it. Writing another cell first
    // would put it on the previous driver's line.
    m.WriteLine(Px(56), TMWPrintObject::LineaSiguiente, r.numero);
    m.WriteLine(Px(128), TMWPrintObject::LineaActual, r.nombre);
    // No check of Clasificacion is needed here: without one, LeerFila leaves both texts empty and
    // nothing shows.
    if (conResultados || columnasFijas) {
        m.WriteLine(Px(408), TMWPrintObject::LineaActual, r.vueltas);
        m.WriteLine(Px(472), TMWPrintObject::LineaActual, r.tiempo);
    }
    if (ImprimirFrecuencias || columnasFijas)
        m.WriteLine(Px(576), TMWPrintObject::LineaActual, r.frecuencia);
    EscribirTransponder(r.transponder);
}

// ---------------------------------------------------------------------------------------------------------------
// XHTML page

void TListadoPilotos::InicioHtml()
{
    // Both resets let one object print several pages. A flag left true would make the first
    // TablaHtml close a table that this page never opened.
    tablaAbierta_ = false;
    LineasHtml.clear();
    // Escaped once for its three places: the description, the title and the heading. Quotes are
    // escaped too, which the description needs, being an attribute.
    const QString titulo = Esc(Titulo);
    LineasHtml
        << QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">")
        << QStringLiteral("<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"%1\" xml:lang=\"%1\">").arg(IdiomaHtml())
        << QStringLiteral("<head>")
        << QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />")
        << QStringLiteral("<meta name=\"description\" content=\"Kolvar Manager Heat/Main Sheet - %1\" />").arg(titulo)
        << QStringLiteral("<meta name=\"generator\" content=\"Kolvar Suite\" />")
        << QStringLiteral("<title>%1</title>").arg(titulo) << QStringLiteral("<style type=\"text/css\">")
        << QStringLiteral("h1 {font-family: Arial, Helvetica, sans-serif; font-size: 24px;}")
        << QStringLiteral(".manga {font-family: sans-serif; font-size: 14pt; font-weight: bold; color: yellow; "
                          "background-color: navy;}")
        << QStringLiteral(".Cabecera {font-family: sans-serif; font-size: 10pt; color: yellow; background-color: navy;}")
        << QStringLiteral(".FilaOn {font-family: sans-serif; font-size: 10pt; color: black; background-color: #F7F7FF;}")
        << QStringLiteral(".FilaOff {font-family: sans-serif; font-size: 10pt; color: black; background-color: #E7E7FF;}")
        << QStringLiteral(".pie {font-family: Arial, Helvetica, sans-serif; font-style: italic; color: #3030FF; "
                          "font-size: small;}")
        << QStringLiteral("</style>") << QStringLiteral("</head>") << QStringLiteral("<body>")
        << QStringLiteral("<h1 align=\"center\">%1</h1><br/>").arg(titulo);
}

void TListadoPilotos::TablaHtml(const QString &etiqueta)
{
    // A table is closed only when the next one starts, so the last one is left for GrabarHtml to
    // close.
    if (tablaAbierta_)
        LineasHtml << QStringLiteral("</table><br/><br/>");
    tablaAbierta_ = true;
    auto cabeza = [](const QString &ancho, const char *alineacion, const QString &texto) {
        // The three texts go into a single arg call, which replaces them in one pass; a "%1"
        // inside a heading is not taken for a marker.
        return QStringLiteral("<td width=\"%1\" align=\"%2\"><span class=\"style11\">%3</span></td>")
            .arg(ancho, QLatin1String(alineacion), Esc(texto));
    };
    // The label is inserted last, so a percent sign in it cannot swallow another value. The
    // colspan of 5 matches the five heads below, whose widths add up to 100%; a new column has to
    // change both, and FilaHtml too.
    LineasHtml << QStringLiteral("<table width=\"80%\" align=\"center\" border=\"0\" cellpadding=\"2\" cellspacing=\"2\">")
               << QStringLiteral("<tr class=\"Cabecera\"><td colspan=\"5\"><span class=\"manga\"><font size=\"+2\"><b>%1%2"
                                 "</b></font> - %3</span></td></tr>")
                      .arg(Esc(Translate("RACE #")))
                      .arg(NumeroCarrera)
                      .arg(Esc(etiqueta))
               << QStringLiteral("<tr class=\"Cabecera\">") + cabeza(QStringLiteral("5%"), "center", Translate("Num")) +
                      cabeza(QStringLiteral("40%"), "left", Translate("Piloto")) +
                      cabeza(QStringLiteral("25%"), "left", Translate("Club")) +
                      cabeza(QStringLiteral("15%"), "center", Translate("Frecuencia")) +
                      cabeza(QStringLiteral("15%"), "center", TituloColumnaTransponder) + QStringLiteral("</tr>");
}

void TListadoPilotos::FilaHtml(const TRegistroListado &r, int indice)
{
    auto celda = [](const char *alineacion, const QString &texto) {
        return QStringLiteral("<td class=\"style15\" align=\"%1\">%2</td>").arg(QLatin1String(alineacion), Esc(texto));
    };
    // Even rows take FilaOn and odd ones FilaOff. ListarFilas restarts the index at each heat, so
    // every table begins with FilaOn. The cells follow the order of the heads in TablaHtml.
    LineasHtml << QStringLiteral("<tr class=\"%1\">").arg(indice % 2 == 0 ? QStringLiteral("FilaOn") : QStringLiteral("FilaOff")) +
                      celda("center", r.numero) + celda("left", r.nombre) + celda("left", r.club) +
                      celda("center", r.frecuencia) + celda("center", r.transponder) + QStringLiteral("</tr>");
}

void TListadoPilotos::GrabarHtml()
{
    // A page without heats has no open table, and then no closing tag is written.
    LineasHtml << (tablaAbierta_ ? QStringLiteral("</table><br/>") : QString()) + QStringLiteral("<hr/><span class=\"pie\">") +
                      Esc(TextoPie1()) + QStringLiteral("<br/>") + Esc(TextoPie2()) +
                      QStringLiteral("</span></body></html>");
    tablaAbierta_ = false;
    FicheroHtml = FicheroTemporalHtml();
    TSalidaListados &s = Salidas ? *Salidas : TSalidaListados::PorDefecto();
    // The name is reserved by an empty file without the extension: both go when the manager ends.
    s.RegistrarTemporal(FicheroHtml.chopped(5));
    // Registered before the page is written, so that a file left by a failed write is known too.
    // Opening comes last, once the content is on disk.
    s.RegistrarTemporal(FicheroHtml);
    GrabarFicheroLista(FicheroHtml, LineasHtml);
    s.AbrirPagina(FicheroHtml);
}

}  // namespace manager
