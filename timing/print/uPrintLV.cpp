/*
 * Lays out a race report page by page in the print engine and sends the result to a printer, a PDF
 * file or a preview. ImprimirLista builds the report object, has it compose the title block, the
 * classification table, the lap blocks and the Top 10 in that order, and then outputs the engine's
 * pages. The parts share the left edge and gap that the table settles, and a list of the columns
 * now being printed. Each part fills that list and prints its heads before its rows, because row
 * banding and repeated heads after a page break are taken from it.
 */
#include "uPrintLV.h"

#include "CodigoQR.h"
#include "InformeLista.h"
#include "Exception.h"
#include "Paths.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uKolvar.h"
#include "uListaVueltas.h"

#include <QDateTime>
#include <QLocale>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <functional>

namespace timing {

namespace {

using platform::TMWPrintObject;

const QColor NegroInforme(Qt::black);
const QColor BlancoInforme(Qt::white);
// $FF0000 in the class library's notation: blue.
const QColor AzulTitulo(0, 0, 0xFF);

// Pixel size of the QR picture: 105 enlarged by 1.1, truncated.
constexpr int LadoQR = int(105 * 1.1);

double TamanoLetraInforme(const QString &texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    return ok && v > 0 ? v : 10;
}

// `dias` is a time in days. It is rounded to whole milliseconds before being split, so the seconds
// can't round up to 60. Minutes are not carried into hours: 0.001 gives 01:26.400 and 0.05 gives
// 72:00.000.
QString TiempoTop10(double dias)
{
    const long long ms = std::llround(dias * 86400000.0);
    return QString::asprintf("%02lld:%02lld.%03lld", ms / 60000, (ms / 1000) % 60, ms % 1000);
}

// A grid header cut at its end with a full stop until it fits `cabe`.
QString CortarAlFinal(QString titulo, const std::function<bool(const QString &)> &cabe)
{
    if (cabe(titulo))
        return titulo;
    // Stopping at the empty string ends the loop even if `cabe` accepts nothing; the header is
    // then a lone full stop.
    while (!titulo.isEmpty() && !cabe(titulo))
        titulo.chop(1);
    return titulo + QLatin1Char('.');
}

// A grid header that keeps its last word, where names that start alike differ ("NO REGISTRADO 7001"): as much of
// the beginning as fits, a full stop, the last word; in a column too narrow for that, the end of the last word.
QString CortarConservandoFinal(const QString &titulo, const std::function<bool(const QString &)> &cabe)
{
    // Empty sections are skipped, so spaces after the last word don't make it empty.
    const QString ultima = titulo.section(QLatin1Char(' '), -1, -1, QString::SectionSkipEmpty);
    // Starts just before the space in front of the last word and shortens from there. "NO
    // REGISTRADO 7001" has 18 characters and a last word of 4, so the first try is 13 characters
    // on the left: "NO REGISTRADO.7001". A title of one word starts at -1 and skips the loop.
    for (qsizetype izquierda = titulo.size() - ultima.size() - 1; izquierda > 0; --izquierda) {
        const QString t = titulo.left(izquierda).trimmed() + QLatin1Char('.') + ultima;
        if (cabe(t))
            return t;
    }
    // Tries "7001", "001", "01" and "1", since names that start alike differ at the end.
    for (qsizetype k = ultima.size(); k > 0; --k)
        if (cabe(ultima.right(k)))
            return ultima.right(k);
    // Not even one character fits: the first one is returned all the same, so that the head is not
    // blank.
    return ultima.left(1);
}

// `texto` whole when it fits in `ancho`, else as much of it as fits followed by "…".
QString Elidir(const QString &texto, double ancho, const std::function<double(const QString &)> &medir)
{
    if (medir(texto) <= ancho)
        return texto;
    const QString puntos(QChar(0x2026));
    // The ellipsis is measured together with the text, so the result fits with it. If nothing else
    // fits, the ellipsis alone is returned. The final trim avoids a gap before it when the cut
    // falls after a space.
    QString corto = texto;
    while (!corto.isEmpty() && medir(corto + puntos) > ancho)
        corto.chop(1);
    return corto.trimmed() + puntos;
}

}  // namespace

// Links a list column id to its print setting. The settings are read at each call, so a change
// counts from the next call. Ids without a case, such as 1, 2 and 13, are not printed.
bool ColumnaImpresion(int columna)
{
    const TAjustesImpresion &i = Ajustes.Impresion;
    switch (columna) {
    case 0: return i.ColNum;
    case 3: return i.ColPiloto;
    case 4: return i.ColPos;
    case 5: return i.ColLaps;
    case 6: return i.ColTime;
    case 7: return i.ColDIFF;
    case 8: return i.ColGap;
    case 9: return i.ColLast;
    case 10: return i.ColBest;
    case 11: return i.ColMean;
    case 12: return i.ColEst;
    case 14: return i.ColDevStd;
    case 15: return i.ColConsistencia;
    case 16: return i.ColMediaUltimas;
    default: return false;
    }
}

// The sizes, the Top 10 switch and the logo are copied here, but the column filter is a function
// that goes on reading the live settings. A blank logo setting leaves `logo` empty, which means no
// logo.
TOpcionesInforme OpcionesInformeActuales()
{
    TOpcionesInforme o;
    o.columnaImpresion = ColumnaImpresion;
    o.tamanoLetra = Ajustes.Impresion.FontSize;
    o.tamanoLetraVueltas = Ajustes.Impresion.FontSizeLaps;
    o.top10 = Ajustes.Impresion.PrintTop10;
    const QString logo = Ajustes.General.LogoPrint;
    if (!logo.trimmed().isEmpty())
        o.logo = platform::ResolveStoredPath(logo, CarpetaEjecutable);
    return o;
}

// `datos` is copied, but its lists, grid and cars are held by pointer, so the caller must keep
// them alive until Imprimir has finished.
TPrintLV::TPrintLV(const TDatosInforme &datos, TOpcionesInforme opciones) : d_(datos), o_(std::move(opciones))
{
    if (!d_.prefijo.isEmpty())
        d_.titulo = d_.prefijo + QStringLiteral(" - ") + d_.titulo;
    // An empty std::function would throw when called. The stand-by filter refuses every column
    // instead, and ImprimirTabla then reports that none is selected.
    if (!o_.columnaImpresion)
        o_.columnaImpresion = [](int) { return false; };
}

// The 6-pixel minimum drops hidden columns (width 0) and also those the user has dragged almost
// shut.
bool TPrintLV::ColumnaImprimible(const TColumnaLV &columna) const
{
    return o_.columnaImpresion(columna.id) && columna.ancho >= 6;
}

// Draws the code in millimetres but returns its side in pixels (115), so callers must convert it
// before using it for layout, as PrepararPagina does.
int TPrintLV::ImprimirQR(const QString &texto, double x, double y)
{
    const QImage modulos = platform::CodigoQR(texto);
    const double lado = TMWPrintObject::PixelesAMm(LadoQR);
    motor_.DrawImage(x, y, lado, lado, modulos, true);
    return LadoQR;
}

void TPrintLV::Recuadro(double x, double ancho, const QString &texto, Qt::Alignment alineacion)
{
    platform::CabeceraColumna(motor_, x, ancho, alineacion, texto);
}

// Call it after `impresas_` is filled and the heads are printed: it takes the band's edges from
// the first and last columns, which must exist, and remembers the current page as the one that has
// the heads. Rows count from 0, so an odd number is the second, fourth and so on. ImprimirVueltas
// replaces the banding and the page-break step.
platform::FilasInforme TPrintLV::Filas()
{
    // Under the column heads just printed: every other row banded from the second, the band without outline
    // across the printed columns; a row that does not fit goes on a new page under the heads again.
    paginaCabecera_ = motor_.PageCount();
    platform::FilasInforme f;
    f.antesDeFila = [this] {
        if (SaltoPagina(1))
            ImprimirCabeceraColumnas();
    };
    f.x1 = impresas_.first().x;
    f.x2 = impresas_.last().x + impresas_.last().ancho;
    f.restaurarFranja = true;
    f.franja = [](int fila) { return fila % 2 == 1; };
    return f;
}

// Has to run before the other parts, as it starts the document and leaves the position below the
// title block.
void TPrintLV::PrepararPagina()
{
    TMWPrintObject &m = motor_;
    // The document names the program that printed it and the race.
    m.SetTitle(d_.titulo.isEmpty() ? QStringLiteral("Kolvar") : QStringLiteral("Kolvar - ") + d_.titulo);
    m.SetMargins(10, Abajo, 15, Derecha);
    // Rows are kept to 15-265 mm, between the header text at 10 and the page number at 280.
    m.SetDetailTop(15);
    m.SetDetailBottom(265);
    // The page number in the header's font, not in a serif one of its own.
    QFont numero(QStringLiteral("Arial"));
    numero.setPointSizeF(8);
    m.SetPageNumbers(platform::Translate("Pagina:") + QStringLiteral(" %d"), Abajo, numero, true);
    m.Start();

    m.BeginHeader();
    m.SetFont(QStringLiteral("Arial"), 8);
    m.SetFontColor(NegroInforme);
    m.WriteLine(m.MarginLeft(), 10, d_.version);
    // Blank parts are left out so that the joined header has no stray " - ".
    QStringList cabecera;
    for (const QString &parte : {d_.titulo, d_.subtitulo1, d_.subtitulo2})
        if (!parte.trimmed().isEmpty())
            cabecera << parte.trimmed();
    m.WriteLineCenter(10, cabecera.join(QStringLiteral(" - ")));
    m.WriteLineRight(Derecha, 10, platform::LanguageLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
    m.EndHeader();

    m.SetYPosition(m.DetailTop());
    const double y = m.GetYPosition();
    const double logoIzquierda = platform::LogoArribaDerecha(m, o_.logo, Derecha, y);
    const double q = TMWPrintObject::PixelesAMm(ImprimirQR(d_.textoQR, m.MarginLeft() - 5, y - 1));

    // The grey title box only when it has something to show.
    bool hayTitulo = !d_.lider.Vacio() || !d_.vueltaRapida.Vacio();
    for (const QString &parte : {d_.titulo, d_.subtitulo1, d_.subtitulo2})
        hayTitulo = hayTitulo || !parte.trimmed().isEmpty();
    // The title band stops 5 mm short of the logo. The table of leader and fast lap ends 1 mm
    // further in, so its values stay inside the band.
    const double bandaDerecha = logoIzquierda - 5;
    if (hayTitulo)
        platform::CajaTitulo(m, 10 + q, y + 1, bandaDerecha, y + q - 3, QColor());
    const double x = m.MarginLeft() + q;
    // Measures in the engine's current font, so the font a text will be written in must be set
    // before Elidir is called with this.
    const auto medir = [&m](const QString &t) { return m.TextWidth(t); };
    m.SetFont(QStringLiteral("Arial"), 12, true);
    m.SetFontColor(NegroInforme);
    m.SetYPosition(y + 3);
    m.WriteLine(x, m.GetYPosition(), Elidir(d_.titulo, bandaDerecha - 1 - x, medir));
    m.SetFontSize(7);
    m.NextLines(2);
    m.SetFontSize(10);
    m.WriteLine(x, m.GetYPosition(), Elidir(d_.subtitulo1 + QLatin1Char(' ') + d_.subtitulo2, bandaDerecha - 1 - x, medir));
    m.NextLines(2);

    // Leader and fast lap as a small table ending before the logo: labels, names and values each start at one
    // position. A name is cut only when the band has no room for it whole.
    struct Fila {
        QString etiqueta;
        const TDatoTitulo &dato;
    };
    const Fila filas[] = {
        {platform::Translate("PRIMERA POSICIÓN: "), d_.lider},
        {platform::Translate("VUELTA RÁPIDA: {{class}}").remove(QStringLiteral("{{class}}")), d_.vueltaRapida}};
    constexpr double EntreEtiquetaYNombre = 1, EntreNombreYValor = 2.5;
    // Labels are measured in bold and names and values in regular, just as they are written below;
    // measuring in the other weight would misplace the columns.
    m.SetFont(QStringLiteral("Arial"), 8, true);
    double anchoEtiqueta = 0;
    for (const Fila &f : filas)
        anchoEtiqueta = std::max(anchoEtiqueta, m.TextWidth(f.etiqueta.trimmed()));
    m.SetFontBold(false);
    double anchoNombre = 0, anchoValor = 0;
    for (const Fila &f : filas)
        if (!f.dato.Vacio()) {
            anchoNombre = std::max(anchoNombre, m.TextWidth(f.dato.nombre.trimmed()));
            anchoValor = std::max(anchoValor, m.TextWidth(f.dato.valor.trimmed()));
        }
    // Positions are worked out from the right. With the logo at 160, values end at 154; a value
    // width of 25, a name width of 40 and a label width of 30 put the values at 129, the names at
    // 86.5 and the labels at 55.5. Only the name column gives way when room is short, down to 0
    // and never negative.
    const double derechaDatos = logoIzquierda - 6;
    anchoNombre = std::max(0.0, std::min(anchoNombre, derechaDatos - x - anchoEtiqueta - EntreEtiquetaYNombre -
                                                          EntreNombreYValor - anchoValor));
    const double xValor = derechaDatos - anchoValor;
    const double xNombre = xValor - EntreNombreYValor - anchoNombre;
    const double xEtiqueta = xNombre - EntreEtiquetaYNombre - anchoEtiqueta;
    for (const Fila &f : filas) {
        // The line advances before the check for empty data, so the fast lap stays on the second
        // line even when there is no leader.
        if (&f != &filas[0])
            m.NextLine();
        if (f.dato.Vacio())
            continue;
        const double linea = m.GetYPosition();
        m.SetFontBold(true);
        m.WriteLine(xEtiqueta, linea, f.etiqueta.trimmed());
        m.SetFontBold(false);
        m.WriteLine(xNombre, linea, Elidir(f.dato.nombre.trimmed(), anchoNombre, medir));
        m.WriteLine(xValor, linea, f.dato.valor.trimmed());
    }
    m.SetFont(QStringLiteral("Arial"), 10);
    m.SetBrushColor(BlancoInforme);
}

bool TPrintLV::SaltoPagina(int lineas)
{
    // A new page has no column heads yet, so the caller must print them.
    if (motor_.LinesLeft() < lineas) {
        motor_.NewPage();
        return true;
    }
    // Also true when the page has changed by other means since the heads were printed: heads on
    // page 1 and a page count of 2 mean the row would stand without them.
    return motor_.PageCount() != paginaCabecera_;
}

void TPrintLV::ImprimirCabeceraColumnas()
{
    // The colours are saved because this runs between rows: whatever drawing the heads changes
    // must not carry over into the next row. Lap heads are always aligned left, as in their first
    // printing; the other modes use each column's own alignment.
    const QColor relleno = motor_.BrushColor(), marco = motor_.PenColor(), texto = motor_.FontColor();
    motor_.NextLines(2);
    for (const ColumnaImpresa &c : impresas_)
        Recuadro(c.x, c.ancho, c.titulo, modo_ == 1 ? Qt::AlignLeft : c.alineacion);
    motor_.NextLines(2);
    // Without this, SaltoPagina would see a changed page for each later row and repeat the heads
    // every time.
    paginaCabecera_ = motor_.PageCount();
    motor_.SetBrushColor(relleno);
    motor_.SetPenColor(marco);
    motor_.SetFontColor(texto);
}

// Throws when there is no list or no printable column. Imprimir catches that, so the laps and the
// Top 10 are then not printed either.
void TPrintLV::ImprimirTabla()
{
    modo_ = 0;
    impresas_.clear();
    if (!d_.lista)
        throw platform::Exception(QStringLiteral("No columns selected"));
    const TListaImpresion &lista = *d_.lista;
    auto anchoMm = [](const TColumnaLV &c) {
        return TMWPrintObject::PixelesAMm(c.ancho) * (c.id == 1 ? 2 : 1);
    };
    // Adds up the wanted widths with one gap per column. It uses the unscaled gap, so it must come
    // before `espacio_` is rescaled below.
    double total = 0;
    for (const TColumnaLV &c : lista.columnas)
        if (ColumnaImprimible(c))
            total += anchoMm(c) + espacio_;
    if (total <= 0)
        throw platform::Exception(QStringLiteral("No columns selected"));
    // Ratio of the 180 mm available to the width wanted. A total of 240 gives 0.75: gaps of 2.25
    // mm and a table starting at 20. A total of 300 gives 0.6: gaps of 1.8 mm and a start at 10,
    // which gains width for crowded tables. The lap blocks and the Top 10 use the same start.
    const double escala = (Derecha - 15) / total;
    espacio_ = 3 * escala;
    inicioTabla_ = escala >= 0.7 ? 20 : 10;
    QList<TColumnaLV> imprimibles;
    for (const TColumnaLV &c : lista.columnas)
        if (ColumnaImprimible(c))
            imprimibles << c;
    const QList<double> anchos = AnchosTabla(imprimibles, lista, total);
    motor_.SetFontColor(BlancoInforme);

    motor_.NextLines(3);
    double x = inicioTabla_;
    for (qsizetype k = 0; k < imprimibles.size(); ++k) {
        const TColumnaLV &c = imprimibles[k];
        // The column id is kept as `indice` because the row texts are indexed by id, not by the
        // order shown.
        impresas_.append({x, anchos[k], c.titulo, c.alineacion, c.id});
        Recuadro(x, anchos[k], c.titulo, c.alineacion);
        x += anchos[k] + espacio_;
    }
    motor_.NextLines(2);
    motor_.SetPenColor(BlancoInforme);
    motor_.SetFontColor(NegroInforme);
    platform::FilasInforme filas = Filas();
    filas.fila = [&](int fila) {
        const QStringList &textos = lista.textos[fila];
        // `value` gives an empty text when a row has no entry for the column, so short rows print
        // blank cells.
        for (const ColumnaImpresa &c : impresas_)
            motor_.WriteCell(c.x, motor_.GetYPosition(), c.ancho, c.alineacion, textos.value(c.indice));
    };
    platform::ImprimirFilas(motor_, int(lista.textos.size()), filas);
}

QList<double> TPrintLV::AnchosTabla(const QList<TColumnaLV> &columnas, const TListaImpresion &lista, double total)
{
    // Each column gets its share of the page as on screen, but never less than its caption and its widest value
    // need in the table's font: the screen's font is not the page's, and a cut or overlapping figure is worse
    // than a column narrower than on screen. When even that does not fit, the font gets smaller (down to 6 points).
    const double util = Derecha - inicioTabla_ - espacio_ * std::max<qsizetype>(0, columnas.size() - 1);
    // `total` includes the gaps, so the shares leave room for them. With a total of 240 and a
    // start at 20, a column wanting 48 mm gets 175 * 48 / 240 = 35 mm.
    const auto proporcional = [&](const TColumnaLV &c) {
        return (Derecha - inicioTabla_) * TMWPrintObject::PixelesAMm(c.ancho) * (c.id == 1 ? 2 : 1) / total;
    };
    QList<double> necesarios;
    // Goes down from the configured size in steps of 0.5, measuring all rows each time, until the
    // columns fit or 6 points is reached. A configured size of 6 or less is tried once and kept.
    // The last font tried stays set and is the one the table is printed in.
    for (double tamano = tamanoTabla_;; tamano -= 0.5) {
        motor_.SetFont(QStringLiteral("Arial"), tamano);
        necesarios.clear();
        double suma = 0;
        for (const TColumnaLV &c : columnas) {
            double w = motor_.TextWidth(c.titulo);
            for (const QStringList &fila : lista.textos)
                w = std::max(w, motor_.TextWidth(fila.value(c.id)));
            // The extra 1.5 mm keeps a text from filling its column edge to edge.
            necesarios << w + 1.5;
            suma += w + 1.5;
        }
        if (suma <= util || tamano <= 6)
            break;
    }
    QList<double> anchos;
    // Example: shares of 20, 40 and 30 against needs of 26, 30 and 28. The first column lacks 6
    // and the others have 12 to spare, so each gives up half of its spare: 26, 35 and 29, still 90
    // in all.
    double faltan = 0, sobranProporcionales = 0;
    for (qsizetype k = 0; k < columnas.size(); ++k) {
        const double p = proporcional(columnas[k]);
        anchos << std::max(p, necesarios[k]);
        if (p < necesarios[k])
            faltan += necesarios[k] - p;
        else
            sobranProporcionales += p - necesarios[k];
    }
    // What the widened columns took comes from the room the others had beyond their need.
    if (faltan > 0 && sobranProporcionales > 0) {
        // Capped at 1 so that no column falls below its need; if the spare room is not enough, the
        // table comes out wider than the shares.
        const double parte = std::min(1.0, faltan / sobranProporcionales);
        for (qsizetype k = 0; k < columnas.size(); ++k)
            if (anchos[k] > necesarios[k])
                anchos[k] -= (anchos[k] - necesarios[k]) * parte;
    }
    return anchos;
}

// Ends by setting the lap font again, since what follows is measured and written in the current
// font.
void TPrintLV::CabeceraVueltas()
{
    motor_.SetFont(QStringLiteral("Arial"), 14, true);
    motor_.SetFontColor(AzulTitulo);
    motor_.WriteLineCenter(motor_.GetYPosition(), platform::Translate("Vueltas por piloto"));
    motor_.NextLines(2);
    motor_.SetFont(QStringLiteral("Arial"), tamanoVueltas_);
}

// Prints the grid in blocks of up to 14 drivers, in the order of the classification, with the lap
// numbers repeated at the left of each block. Without a list, a grid or grid headers it prints
// nothing and raises no error.
void TPrintLV::ImprimirVueltas()
{
    if (!d_.rejillaVueltas || !d_.lista || d_.rejillaVueltas->cabeceras.isEmpty())
        return;
    const TRejillaImpresion &rejilla = *d_.rejillaVueltas;
    const QList<const TCoche *> &coches = d_.lista->coches;
    modo_ = 1;
    espacio_ = 3;
    constexpr int MaxColumnas = 15;
    constexpr int PilotosPorBloque = MaxColumnas - 1;
    for (int inicio = 0; inicio < coches.size(); inicio += PilotosPorBloque) {
        QList<int> columnas{0};
        for (int i = inicio; i < coches.size() && columnas.size() < MaxColumnas; ++i) {
            // A null car is not looked up, because grid columns without a car hold null too. Only
            // results above 0 count: -1 is a car that is not in the grid and 0 is the lap number
            // column.
            const qsizetype c = coches[i] ? rejilla.coches.indexOf(coches[i]) : -1;
            if (c > 0)
                columnas.append(int(c));
        }
        if (columnas.size() < 2)
            break;
        // A block starts on a new page unless its heading, header row and first lap fit.
        motor_.SetFont(QStringLiteral("Arial"), tamanoVueltas_);
        if (motor_.LinesLeft() < 6) {
            motor_.NewPage();
            CabeceraVueltas();
        } else if (inicio == 0)
            CabeceraVueltas();
        else
            motor_.NextLines(2);
        motor_.SetFont(QStringLiteral("Arial"), tamanoVueltas_);

        const int n = int(columnas.size());
        const double util = Derecha - inicioTabla_;
        // Equal width per column after the gaps. With 15 columns and a start at 10: (185 - 45) /
        // 15 = 9.33 mm. The lap numbers take half, 4.67, and each of the 14 drivers 9.67, which
        // adds up to the same 140.
        const double w = (util - n * espacio_) / n;
        impresas_.clear();
        double x = inicioTabla_;
        for (int k = 0; k < n; ++k) {
            // The half width the lap numbers leave goes to the drivers' columns, so the block fills the table
            // width and no more.
            const double fraccion = k == 0 ? 0.5 * w / util : (0.5 / (n - 1) + 1) * w / util;
            const double ancho = util * fraccion;
            const auto cabe = [this, ancho](const QString &t) { return motor_.TextWidth(t) <= ancho; };
            impresas_.append({x, ancho, CortarAlFinal(rejilla.cabeceras.value(columnas[k]), cabe), Qt::AlignLeft,
                              columnas[k]});
            x += ancho + espacio_;
        }
        // Drivers whose cut headers would read the same keep the end of their names instead.
        QList<qsizetype> repetidos;
        // Clashes are collected first and changed afterwards: changing one header during the
        // search would hide the clash from its partner. Uncut headers are left alone, and so are
        // drivers with the same full name, whose endings would not tell them apart.
        for (qsizetype k = 1; k < impresas_.size(); ++k) {
            const ColumnaImpresa &c = impresas_[k];
            const QString completo = rejilla.cabeceras.value(c.indice);
            if (c.titulo != completo &&
                std::any_of(impresas_.begin() + 1, impresas_.end(), [&](const ColumnaImpresa &o) {
                    return o.titulo == c.titulo && rejilla.cabeceras.value(o.indice) != completo;
                }))
                repetidos.append(k);
        }
        for (qsizetype k : repetidos) {
            ColumnaImpresa &c = impresas_[k];
            c.titulo = CortarConservandoFinal(rejilla.cabeceras.value(c.indice),
                                              [this, &c](const QString &t) { return motor_.TextWidth(t) <= c.ancho; });
        }
        for (const ColumnaImpresa &c : impresas_)
            Recuadro(c.x, c.ancho, c.titulo, Qt::AlignLeft);
        motor_.NextLines(2);
        motor_.SetPenColor(BlancoInforme);
        // A lap number that none of the block's drivers has reached is not a row of the report.
        QList<int> vueltas;
        // `vueltas` links each printed row to its grid row. The lap number is read from the grid
        // row, so it stays right when rows are left out.
        for (int fila = 0; fila < rejilla.filas.size(); ++fila) {
            const QList<TCeldaRejilla> &delBloque = rejilla.filas[fila];
            if (std::any_of(impresas_.begin() + 1, impresas_.end(),
                            [&delBloque](const ColumnaImpresa &c) { return !delBloque.value(c.indice).texto.trimmed().isEmpty(); }))
                vueltas << fila;
        }
        platform::FilasInforme filas = Filas();
        // Here the band starts with the first row, unlike in the other tables.
        filas.franja = [](int impresa) { return impresa % 2 == 0; };
        // Replaces the step set by Filas: it asks for two free lines and puts the section title
        // above the repeated heads.
        filas.antesDeFila = [this] {
            if (SaltoPagina(2)) {
                CabeceraVueltas();
                ImprimirCabeceraColumnas();
            }
        };
        filas.fila = [&](int impresa) {
            const QList<TCeldaRejilla> &celdas = rejilla.filas[vueltas[impresa]];
            const double y = motor_.GetYPosition();
            for (const ColumnaImpresa &c : impresas_) {
                const TCeldaRejilla celda = celdas.value(c.indice);
                // Set for each cell, because a highlighted lap leaves the font white.
                motor_.SetFontColor(NegroInforme);
                if (celda.vuelta) {
                    // For Le Mans the position in the lap is added with at least two digits:
                    // "1:02.5" in position 3 reads "1:02.5 - 03".
                    const QString texto = d_.leMans
                        ? QString::asprintf("%s - %.2d", qUtf8Printable(celda.texto), celda.vuelta->PosicionEnVuelta)
                        : celda.texto;
                    // A lap with Clasificacion 1 is shown white on black. Brush and pen are put
                    // back at once so that later cells and row bands don't turn black.
                    if (celda.vuelta->Clasificacion == 1) {
                        const QColor relleno = motor_.BrushColor(), marco = motor_.PenColor();
                        motor_.SetBrushColor(NegroInforme);
                        motor_.SetPenColor(NegroInforme);
                        motor_.DrawBox(c.x, y, c.x + c.ancho, y + motor_.LineHeight());
                        motor_.SetBrushColor(relleno);
                        motor_.SetPenColor(marco);
                        motor_.SetFontColor(BlancoInforme);
                    }
                    motor_.WriteCell(c.x, y, c.ancho, Qt::AlignHCenter, texto);
                } else
                    motor_.WriteCell(c.x, y, c.ancho, Qt::AlignRight, celda.texto);
            }
        };
        platform::ImprimirFilas(motor_, int(vueltas.size()), filas);
    }
}

void TPrintLV::ImprimirTop10()
{
    // A car without a lap has neither a place nor a time to show.
    QList<const TCoche *> top;
    // Takes the first ten cars that qualify in the order given. Places are numbered after this
    // selection, so a skipped car leaves no gap.
    for (const TCoche *coche : d_.top)
        if (coche && coche->NumVueltas() > 0 && top.size() < 10)
            top << coche;
    if (!o_.top10 || top.isEmpty())
        return;
    // Any mode but 1 makes repeated heads keep each column's own alignment.
    modo_ = 2;
    if (motor_.LinesLeft() < 2)
        motor_.NewPage();
    motor_.SetFont(QStringLiteral("Arial"), 12, true);
    motor_.SetFontColor(AzulTitulo);
    motor_.WriteLineCenter(motor_.GetYPosition(), platform::Translate("Top 10"));
    motor_.NextLines(2);
    motor_.SetFont(QStringLiteral("Arial"), 9);
    const double util = Derecha - inicioTabla_;
    // 370 is the sum of the column widths below (40 + 200 + 50 + 80) and centres the table; change
    // it together with them.
    double x = inicioTabla_ + (util - TMWPrintObject::PixelesAMm(370)) / 2;
    using platform::N_;
    const std::pair<int, const char *> columnas[] = {
        {40, N_("Pos")}, {200, N_("Piloto")}, {50, N_("Vueltas")}, {80, N_("Tiempo")}};
    // Matched by position with `columnas` and with the `textos` of each row, so all three must
    // keep the same order.
    const Qt::Alignment alineaciones[] = {Qt::AlignRight, Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
    impresas_.clear();
    for (int k = 0; k < 4; ++k) {
        const double ancho = TMWPrintObject::PixelesAMm(columnas[k].first);
        impresas_.append({x, ancho, platform::Translate(columnas[k].second), alineaciones[k], k});
        x += ancho + espacio_;
    }
    for (const ColumnaImpresa &c : impresas_)
        Recuadro(c.x, c.ancho, c.titulo, c.alineacion);
    motor_.NextLines(2);
    motor_.SetPenColor(BlancoInforme);
    motor_.SetFontColor(NegroInforme);
    platform::FilasInforme filas = Filas();
    filas.fila = [&](int i) {
        const TCoche *coche = top[i];
        // A total time of 0 prints as blank rather than 00:00.000.
        const QString textos[] = {QString::number(i + 1), coche->Nombre, QString::number(coche->NumVueltas()),
                                  coche->TotalTiempo > 0 ? TiempoTop10(coche->TotalTiempo) : QString()};
        const double y = motor_.GetYPosition();
        for (int k = 0; k < 4; ++k)
            motor_.WriteCell(impresas_[k].x, y, impresas_[k].ancho, impresas_[k].alineacion, textos[k]);
    };
    platform::ImprimirFilas(motor_, int(top.size()), filas);
}

// The font sizes are read first because the parts below depend on them. Only platform::Exception
// is caught, and only from the three parts: its message is written on the page after whatever was
// already laid out. Other exceptions reach the caller.
bool TPrintLV::Imprimir()
{
    tamanoTabla_ = TamanoLetraInforme(o_.tamanoLetra);
    tamanoVueltas_ = TamanoLetraInforme(o_.tamanoLetraVueltas);
    PrepararPagina();
    try {
        ImprimirTabla();
        ImprimirVueltas();
        ImprimirTop10();
    } catch (const platform::Exception &e) {
        error_ = e.message();
        motor_.SetFont(QStringLiteral("Arial"), 10);
        motor_.SetFontColor(NegroInforme);
        motor_.NextLines(3);
        motor_.WriteLine(motor_.MarginLeft(), motor_.GetYPosition(), error_);
        return false;
    }
    return true;
}

// Names are compared without regard to case, and the installed spelling is returned. A PDF result
// has no file name yet; the caller has to fill in `fichero` before passing it to ImprimirLista. An
// unknown printer gives nothing instead of another printer, so the caller can tell the user.
std::optional<TDestinoImpresion> ElegirImpresora(const QString &configurada, const QStringList &instaladas,
                                                 const QString &porDefecto)
{
    const QString nombre = configurada.trimmed();
    if (nombre.compare(platform::TMWPrintObject::EntradaPdf(), Qt::CaseInsensitive) == 0)
        return TDestinoImpresion{TDestinoImpresion::Pdf, {}, {}};
    if (nombre.isEmpty()) {
        // Nothing chosen and no default printer of the system: the PDF file, which every machine has.
        if (porDefecto.isEmpty())
            return TDestinoImpresion{TDestinoImpresion::Pdf, {}, {}};
        return TDestinoImpresion{TDestinoImpresion::Impresora, porDefecto, {}};
    }
    for (const QString &i : instaladas)
        if (i.compare(nombre, Qt::CaseInsensitive) == 0)
            return TDestinoImpresion{TDestinoImpresion::Impresora, i, {}};
    return std::nullopt;
}

bool ImprimirLista(const TDatosInforme &datos, const TOpcionesInforme &opciones, const TDestinoImpresion &destino,
                   bool vistaPrevia, QWidget *padre, QString *error)
{
    // Replaces and destroys the previous report, so references to its engine or error text stop
    // being valid here.
    PrintLV = std::make_unique<TPrintLV>(datos, opciones);
    // A layout error doesn't stop the output: the pages made so far are still sent. The function
    // can therefore return true with `error` filled in.
    if (!PrintLV->Imprimir() && error)
        *error = PrintLV->Error();
    platform::TMWPrintObject &motor = PrintLV->Motor();
    QPrinter impresora(QPrinter::HighResolution);
    if (destino.tipo == TDestinoImpresion::Pdf) {
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(destino.fichero);
    } else
        impresora.setPrinterName(destino.impresora);
    // The preview counts as success whatever the user does in it.
    if (vistaPrevia) {
        motor.Preview(impresora, padre);
        return true;
    }
    if (!motor.Print(impresora)) {
        if (error)
            *error = platform::Translate("No se pudo imprimir en ") +
                     (destino.tipo == TDestinoImpresion::Pdf ? destino.fichero : destino.impresora);
        return false;
    }
    return true;
}

}  // namespace timing
