/*
 * Prints a list, held as columns of text with screen widths and red marks, as a report with an
 * optional TOP 10 block after it. Imprimir drives the work: GruposColumnas splits the columns into
 * page widths, Cabecera opens the report, and for each group DefinirColumnas sets the engine's
 * columns before heads and rows are written through them. motor_ carries font, colours, columns
 * and line position from step to step, and impresas_ and tamano_ describe the current group, so
 * the order of calls matters.
 */
#include "uPrintLV.h"

#include "InformeLista.h"
#include "Translate.h"
#include "uInscripcion.h"
#include "uResultadoCarrera.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QTreeWidget>

#include <algorithm>

namespace manager {

using platform::TMWPrintObject;
using platform::Translate;

namespace {

double Px(double pixeles) { return TMWPrintObject::PixelesAMm(pixeles); }

// Reduces an alignment that may also hold vertical flags to one horizontal flag. A value with
// neither right nor centre, such as 0, becomes left.
Qt::Alignment Horizontal(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return Qt::AlignRight;
    if (a & Qt::AlignHCenter)
        return Qt::AlignHCenter;
    return Qt::AlignLeft;
}

}  // namespace

// Hidden columns stay in with width 0, so one index finds a column's caption, text and red mark;
// GruposColumnas leaves them out later. Only top-level items are read, not their children.
TVistaLista VistaDeLista(const QTreeWidget &lista)
{
    TVistaLista v;
    const QTreeWidgetItem *cabecera = lista.headerItem();
    for (int c = 0; c < lista.columnCount(); ++c)
        v.Columnas.push_back({cabecera->text(c), lista.isColumnHidden(c) ? 0 : lista.columnWidth(c),
                              Horizontal(Qt::Alignment(cabecera->textAlignment(c)))});
    for (int i = 0; i < lista.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lista.topLevelItem(i);
        QStringList fila;
        std::vector<bool> rojas;
        for (int c = 0; c < lista.columnCount(); ++c) {
            fila << item->text(c);
            rojas.push_back(item->foreground(c).color() == Qt::red);
        }
        v.Filas.push_back(fila);
        v.Rojas.push_back(std::move(rojas));
    }
    return v;
}

TPrintLV::TPrintLV()
{
    motor_.SetPreview(true);
    // A cell never runs over the next one.
    motor_.SetElideCells(true);
}

TPrintLV::~TPrintLV() = default;

QImage TPrintLV::CargarLogo(const QString &fichero)
{
    return platform::CargarLogoInforme(fichero);
}

// Opens the report and draws its head; xLogo, the limit set by the logo, bounds the box and its
// texts on the right. On false nothing has been drawn here and Imprimir stops.
bool TPrintLV::Cabecera()
{
    TMWPrintObject &m = motor_;
    Separacion = 3.0;
    // The page number reads as on every other report of the manager ("Page 1 of 2" in the language shown).
    const TPaginaInforme pagina{true, MargenSuperior, MargenInferior, MargenIzquierdo, MargenDerecho, 17, 273,
                                Cabecera1, Cabecera2, {}, 195};
    if (!IniciarInforme(m, pagina))
        return false;
    m.SetDetailTop(20);
    m.SetDetailBottom(180);

    m.SetYPosition(m.DetailTop());
    const double y = m.GetYPosition();
    const double xLogo = platform::LogoArribaDerecha(m, FicheroLogo, MargenDerecho, y);

    m.SetFont(QStringLiteral("Arial"), 14, true);
    m.SetLineWidth(1);
    m.SetFontColor(Qt::black);
    platform::CajaTitulo(m, MargenIzquierdo - 5, y, xLogo - 5, y + 4 + 3.5 * m.LineHeight(), Qt::black);
    m.SetYPosition(y + 3);
    // A long title gives way to the text on its right: smaller, then cut, never printed over it.
    const double hueco = TextoDerecha.isEmpty() ? 0 : m.TextWidth(TextoDerecha) + 5;
    m.WriteLine(MargenIzquierdo, TMWPrintObject::LineaActual, platform::TextoAlSitio(m, Titulo, xLogo - 10 - hueco - MargenIzquierdo, 14, 10));
    // Set again so that the right-hand text prints at the 14 points its width was measured in,
    // whatever size the title needed.
    m.SetFontSize(14);
    m.WriteLineRight(xLogo - 10, TMWPrintObject::LineaActual, TextoDerecha);

    m.AdvanceLines(1);
    // The widths below must be measured at 9 points, the size the labels and values are written
    // in.
    m.SetFontSize(9);
    const QString etiquetaPrimera = Translate("PRIMERA POSICIÓN: ");
    const QString etiquetaRapida = Translate("VUELTA RÁPIDA: ");
    const double anchoValores = std::max(m.TextWidth(PrimeraPosicion), m.TextWidth(VueltaRapida));
    const double anchoEtiquetas = std::max(m.TextWidth(etiquetaPrimera), m.TextWidth(etiquetaRapida));
    // Both rows share a label column and a value column, placed from the right. With xLogo at 250,
    // values 30 wide and labels 35, values start at 214 and labels at 178; a subtitle beside them
    // gets 176 - 20 = 156 mm, against 223 when its row has no value.
    const double xValor = xLogo - 6 - anchoValores;
    const double xEtiqueta = xValor - anchoEtiquetas - 1;
    // The subtitles stay inside the box and clear of the first place and fast lap beside them.
    const auto finSubtitulo = [&](const QString &lado) { return (lado.isEmpty() ? xLogo - 7 : xEtiqueta - 2) - MargenIzquierdo; };
    m.SetFontSize(12);
    const double y1 = m.GetYPosition() + 1;
    m.WriteLine(MargenIzquierdo, y1, platform::TextoAlSitio(m, Subtitulo1, finSubtitulo(PrimeraPosicion), 12, 7));
    m.SetFontSize(9);
    if (!PrimeraPosicion.isEmpty()) {
        m.WriteLine(xEtiqueta, y1, etiquetaPrimera);
        m.WriteLine(xValor, y1, PrimeraPosicion);
    }
    m.SetFontSize(12);
    m.AdvanceLines(1);
    const double y2 = m.GetYPosition() + 1;
    m.WriteLine(MargenIzquierdo, y2, platform::TextoAlSitio(m, Subtitulo2, finSubtitulo(VueltaRapida), 12, 7));
    m.SetFontSize(9);
    if (!VueltaRapida.isEmpty()) {
        m.WriteLine(xEtiqueta, y2, etiquetaRapida);
        m.WriteLine(xValor, y2, VueltaRapida);
    }
    m.SetFont(QStringLiteral("Arial"), 10);
    m.AdvanceLines(1);
    return true;
}

// With 30 visible columns and 20 to a page width, the first group holds columns 0 to 19 and the
// second 0, 1, 2 and 20 to 29. Without a list or a visible column there are no groups, and
// Imprimir prints the head without rows.
std::vector<std::vector<int>> TPrintLV::GruposColumnas() const
{
    std::vector<int> todas;
    if (ListaVista) {
        const int total = int(ListaVista->Columnas.size());
        const int n = NumColumnas <= 0 || NumColumnas > total ? total : NumColumnas;
        // A column hidden on the screen (no width) is not printed.
        for (int c = 0; c < n; ++c)
            if (ListaVista->Columnas[std::size_t(c)].Ancho > 0)
                todas.push_back(c);
    }
    std::vector<std::vector<int>> grupos;
    if (todas.empty())
        return grupos;
    const int fijas = std::min<int>(ColumnasRepetidas, int(todas.size()));
    std::size_t siguiente = 0;
    while (siguiente < todas.size()) {
        std::vector<int> grupo;
        if (!grupos.empty())
            grupo.assign(todas.begin(), todas.begin() + fijas);
        // Relies on MaxColumnas being greater than ColumnasRepetidas; otherwise a later group
        // would be full before taking a new column and the outer loop would not end.
        while (siguiente < todas.size() && int(grupo.size()) < MaxColumnas)
            grupo.push_back(todas[siguiente++]);
        grupos.push_back(grupo);
    }
    return grupos;
}

// Measures in the engine's current font, which the caller must have set to tamano_. Long texts are
// measured at 8 points because Imprimir writes them so, and the size is put back after each. A row
// with too few texts counts as empty here.
double TPrintLV::AnchoNecesario(int columna)
{
    TMWPrintObject &m = motor_;
    double ancho = m.TextWidth(ListaVista->Columnas[std::size_t(columna)].Titulo);
    for (const QStringList &fila : ListaVista->Filas) {
        const QString texto = fila.value(columna);
        if (TextoPequeno(columna, texto)) {
            m.SetFontSize(8);
            ancho = std::max(ancho, m.TextWidth(texto));
            m.SetFontSize(tamano_);
        } else
            ancho = std::max(ancho, m.TextWidth(texto));
    }
    return ancho + 0.5;
}

namespace {

// Widths that add up to `util`: each column at least what its texts need when all needs fit (the rest shared by the
// screen widths), else the narrow columns whole and the wide ones sharing what is left equally.
std::vector<double> RepartirAnchos(const std::vector<double> &pantalla, const std::vector<double> &necesario,
                                   double util)
{
    const std::size_t n = pantalla.size();
    std::vector<double> anchos(n, 0);
    double totalNecesario = 0;
    for (double a : necesario)
        totalNecesario += a;
    // Narrowest need first, each column takes its need or an equal share of what is left,
    // whichever is smaller, so width that narrow columns do not use passes to the wide ones. Needs
    // of 10, 50 and 80 in 100 give 10, then min(50, 90 / 2) = 45, then 45.
    if (totalNecesario > util) {
        std::vector<std::size_t> orden(n);
        for (std::size_t k = 0; k < n; ++k)
            orden[k] = k;
        std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) { return necesario[a] < necesario[b]; });
        double resto = util;
        for (std::size_t k = 0; k < n; ++k) {
            const double justo = resto / double(n - k);
            anchos[orden[k]] = std::min(necesario[orden[k]], justo);
            resto -= anchos[orden[k]];
        }
        return anchos;
    }
    // Columns the screen widths leave too narrow take their need; the others share the rest by their screen widths,
    // until none is too narrow.
    std::vector<bool> fija(n, false);
    // Fixing a column takes width from the others and may leave another too narrow, so the sharing
    // starts again. With screen widths 10 and 90, needs 30 and 40 and 100 to fill, the first pass
    // gives 10 and 90 and fixes the first column; the second gives 30 and 70. Each repeat follows
    // at least one newly fixed column, so the loop ends.
    for (bool cambio = true; cambio;) {
        cambio = false;
        double resto = util, pesos = 0;
        for (std::size_t k = 0; k < n; ++k)
            fija[k] ? resto -= necesario[k] : pesos += pantalla[k];
        for (std::size_t k = 0; k < n; ++k) {
            if (fija[k]) {
                anchos[k] = necesario[k];
                continue;
            }
            anchos[k] = pesos > 0 ? resto * pantalla[k] / pesos : 0;
            if (anchos[k] < necesario[k]) {
                fija[k] = true;
                cambio = true;
            }
        }
    }
    return anchos;
}

}  // namespace

// Chooses font size and left edge, then sets the engine's columns and records the group in
// impresas_. It must run before the heads and rows of each group. Both callers pass a non-empty
// group of visible columns, which keeps total above 0 for the divisions.
void TPrintLV::DefinirColumnas(const std::vector<int> &columnas)
{
    TMWPrintObject &m = motor_;
    double total = 0;
    std::vector<double> pantalla;
    for (int c : columnas) {
        pantalla.push_back(Px(ListaVista->Columnas[std::size_t(c)].Ancho));
        total += pantalla.back() + Separacion;
    }
    // Wide lists and lists whose texts do not fit in 10 points print from 10 mm in 8 points.
    double izquierda = MargenIzquierdo;
    tamano_ = 10;
    m.SetFont(QStringLiteral("Arial"), tamano_);
    auto necesidades = [&] {
        std::vector<double> necesario;
        for (int c : columnas)
            necesario.push_back(AnchoNecesario(c));
        return necesario;
    };
    // Gaps scale by the same ratio as the whole row, and the texts get the rest. From 20 to 270
    // with total 500, a gap is 3 * 250 / 500 = 1.5 mm, so 11 columns share 250 - 15 = 235 mm.
    auto util = [&](double izq) {
        const double separacion = Separacion * (MargenDerecho - izq) / total;
        return MargenDerecho - izq - separacion * double(columnas.size() - 1);
    };
    std::vector<double> necesario = necesidades();
    double suma = 0;
    for (double a : necesario)
        suma += a;
    // With the default margins the first test is met once total passes about 357 mm (250 / 0.7).
    // The needs are measured again because they depend on the font size.
    if ((MargenDerecho - izquierda) / total < 0.7 || suma > util(izquierda)) {
        izquierda = 10;
        tamano_ = 8;
        m.SetFontSize(tamano_);
        necesario = necesidades();
    }
    m.SetFontColor(Qt::white);
    const double separacion = Separacion * (MargenDerecho - izquierda) / total;
    const std::vector<double> anchos = RepartirAnchos(pantalla, necesario, util(izquierda));
    impresas_ = columnas;
    double x = izquierda;
    // Engine columns count from 1. Those beyond this group get width 0, so none remain from a
    // wider one: after 20 columns, a group of 13 clears 14 to 20.
    for (int n = 1; n <= MaxColumnas; ++n) {
        if (n > int(columnas.size())) {
            m.SetColumn(n, 0, 0);
            continue;
        }
        const double ancho = anchos[std::size_t(n - 1)];
        PesosColumnas[std::size_t(n - 1)] = float(ancho / (MargenDerecho - izquierda));
        m.SetColumn(n, x, ancho);
        x += ancho + separacion;
    }
}

// Draws the heads at the current line and leaves the pen black and the font white; callers must
// change both before writing rows, or the texts would come out white.
void TPrintLV::CabecerasColumnas()
{
    TMWPrintObject &m = motor_;
    m.SetBrushColor(Qt::black);
    m.SetPenColor(Qt::black);
    m.SetLineWidth(1);
    m.SetFontColor(Qt::white);
    for (std::size_t n = 1; n <= impresas_.size(); ++n) {
        const int columna = int(n);
        if (m.ColumnWidth(columna) <= 0)
            continue;
        platform::CabeceraColumna(m, m.ColumnLeft(columna), m.ColumnWidth(columna), Qt::AlignHCenter,
                                  ListaVista->Columnas[std::size_t(impresas_[n - 1])].Titulo, 1);
    }
}

// Row set-up shared by the list and the TOP 10 block; the caller adds antesDeFila and fila. Rows
// count from 0, so true bands rows 0, 2, 4 and false rows 1, 3, 5. The result refers to this
// report and must not outlive it.
platform::FilasInforme TPrintLV::Filas(double x1, double x2, bool franjaEnPares)
{
    // The band outlined in white on every other row; the others on white with black lines.
    platform::FilasInforme f;
    f.x1 = x1;
    f.x2 = x2;
    f.marcoFranja = Qt::white;
    f.franja = [franjaEnPares](int fila) { return fila % 2 == (franjaEnPares ? 0 : 1); };
    f.sinFranja = [this] {
        motor_.SetBrushColor(Qt::white);
        motor_.SetPenColor(Qt::black);
    };
    return f;
}

void TPrintLV::ImprimirCabecerasColumnas()
{
    TMWPrintObject &m = motor_;
    m.AdvanceLines(2);
    CabecerasColumnas();
    m.AdvanceLines(2);
    m.SetPenColor(Qt::white);
    m.SetFontColor(Qt::black);
}

void TPrintLV::EscribirCelda(int alineacion, int columna, const QString &texto)
{
    const Qt::Alignment a = alineacion == 1 ? Qt::AlignRight : alineacion == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    motor_.WriteColumn(columna, a, texto);
}

namespace {

// Gives the codes EscribirCelda takes: 1 right, 2 centre, 0 left.
int CodigoAlineacion(Qt::Alignment a) { return a & Qt::AlignRight ? 1 : a & Qt::AlignHCenter ? 2 : 0; }

}  // namespace

// Prints every row for the first page width, then every row again for the next, and the TOP 10
// block last. The result is false when Cabecera fails, otherwise whatever Terminar returns.
bool TPrintLV::Imprimir()
{
    const std::vector<std::vector<int>> grupos = GruposColumnas();
    if (!Cabecera())
        return false;
    TMWPrintObject &m = motor_;
    const std::vector<QStringList> vacias;
    const std::vector<QStringList> &filas = ListaVista ? ListaVista->Filas : vacias;
    m.SetProgressMax(int(filas.size()));
    m.AdvanceLines(3);
    for (std::size_t g = 0; g < grupos.size(); ++g) {
        if (g > 0) {
            m.NewPage();
            m.AdvanceLines(1);
        }
        DefinirColumnas(grupos[g]);
        CabecerasColumnas();
        m.AdvanceLines(2);
        m.SetPenColor(Qt::white);
        m.SetFontColor(Qt::black);
        const int ultima = int(impresas_.size());
        platform::FilasInforme filasInforme = Filas(m.ColumnLeft(1) - 1, m.ColumnRight(ultima) + 1, true);
        filasInforme.antesDeFila = [&] {
            if (m.LinesLeft() < 2) {
                m.NewPage();
                ImprimirCabecerasColumnas();
            }
        };
        filasInforme.fila = [&](int fila) {
            const auto i = std::size_t(fila);
            for (int n = 1; n <= ultima; ++n) {
                const int c = impresas_[std::size_t(n - 1)];
                const QString texto = filas[i].value(c);
                m.SetFontColor(ListaVista->Roja(i, c) ? QColor(Qt::red) : QColor(Qt::black));
                // The list's first column is right-aligned whatever its own setting, also where a
                // later page width repeats it.
                if (c == 0) {
                    EscribirCelda(1, n, texto);
                    continue;
                }
                const bool pequena = TextoPequeno(c, texto);
                if (pequena)
                    m.SetFontSize(8);
                EscribirCelda(CodigoAlineacion(ListaVista->Columnas[std::size_t(c)].Alineacion), n, texto);
                if (pequena)
                    m.SetFontSize(tamano_);
            }
            // The progress maximum is the row count, so rows repeated on later page widths are not
            // counted again.
            if (g == 0)
                m.ProgressStep();
        };
        platform::ImprimirFilas(m, int(filas.size()), filasInforme);
    }
    if (ImprimeTop10)
        ImprimirTop10();
    m.SetPenColor(Qt::black);
    m.SetBrushColor(Qt::white);
    return (Salidas ? *Salidas : TSalidaListados::PorDefecto()).Terminar(m, Padre);
}

// Prints up to ten results, starting from the column widths of the first group. The block is left
// out when that group has fewer than four columns. It replaces impresas_, tamano_ and the engine's
// columns, so it has to follow the list's rows.
void TPrintLV::ImprimirTop10()
{
    if (!Clasificacion || !ListaVista)
        return;
    TMWPrintObject &m = motor_;
    // The report's first four columns, from its first page width.
    const std::vector<std::vector<int>> grupos = GruposColumnas();
    if (grupos.empty() || grupos.front().size() < 4)
        return;
    DefinirColumnas(grupos.front());
    const bool mejor = TipoClasificacion == 1;
    const auto &columnas = ListaVista->Columnas;
    const int ultimaColumna = int(columnas.size()) - 1;
    // These list columns lend their captions to the block: 0, 1, 2, 3, or 0, 1, 8, 7 by best lap.
    // In a list of 6 columns, 8 and 7 both become 5.
    impresas_ = {0, 1, mejor ? 8 : 2, mejor ? 7 : 3};
    for (int &c : impresas_)
        c = std::min(c, ultimaColumna);
    std::vector<std::array<QString, 4>> textos;
    for (int i = 0; i < std::min(10, Clasificacion->Count()); ++i) {
        const TResultadoCarrera &res = *(*Clasificacion)[i];
        // The entry's name comes first; the name in the result serves when there is no entry list
        // or no match.
        const TInscripcion *e = Inscripciones ? Inscripciones->Buscar(res.inscripcion_id) : nullptr;
        textos.push_back({QString::number(i + 1), e ? e->nombre : res.nombre,
                          QString::number(mejor ? res.vuelta_mejor : res.numero_vueltas),
                          TListadoPilotos::TextoTiempo(mejor ? res.tiempo_mejor : res.tiempo_total)});
    }
    // The block's texts are not the list's: a column narrower than they need widens and moves the next ones right.
    m.SetFont(QStringLiteral("Arial"), 10);
    // Read before SetColumn moves the edges it comes from. A column 20 wide whose texts need 25
    // becomes 25.5, and the next starts 5.5 further right.
    const double hueco = m.ColumnLeft(2) - m.ColumnRight(1);
    double x = m.ColumnLeft(1);
    for (int n = 1; n <= 4; ++n) {
        double necesario = m.TextWidth(columnas[std::size_t(impresas_[std::size_t(n - 1)])].Titulo);
        for (const auto &fila : textos)
            necesario = std::max(necesario, m.TextWidth(fila[std::size_t(n - 1)]));
        const double ancho = std::max(m.ColumnWidth(n), necesario + 0.5);
        m.SetColumn(n, x, ancho);
        x += ancho + hueco;
    }
    m.SetFont(QStringLiteral("Arial"), 14, true);
    m.AdvanceLines(2);
    m.SetLineWidth(1);
    m.SetFontColor(Qt::black);
    const double y = m.GetYPosition();
    const double izquierda = m.ColumnLeft(1), derecha = m.ColumnRight(4);
    platform::CajaTitulo(m, izquierda - 1, y, derecha + 1, y + 4 + 1.5 * m.LineHeight(), Qt::black);
    const QString titulo = TipoClasificacion == 1
                               ? QStringLiteral("TOP 10 (") + Translate("VUELTA RÁPIDA: ") + QStringLiteral(")")
                               : QStringLiteral("TOP 10 ");
    m.WriteCell(izquierda, y + 3, derecha - izquierda, Qt::AlignHCenter, titulo);
    m.AdvanceLines(2);

    m.SetFont(QStringLiteral("Arial"), 10);
    // DefinirColumnas may have settled on 8 points; the block prints in the 10 points its widths
    // were measured in.
    tamano_ = 10;
    for (int n = 5; n <= MaxColumnas; ++n)
        m.SetColumn(n, 0, 0);
    CabecerasColumnas();
    auto cabecerasTop = [&] {
        m.AdvanceLines(2);
        m.SetPenColor(Qt::white);
        m.SetFontColor(Qt::black);
    };
    cabecerasTop();
    platform::FilasInforme filas = Filas(m.ColumnLeft(1), m.ColumnRight(4), false);
    filas.antesDeFila = [&] {
        if (m.LinesLeft() < 2) {
            m.NewPage();
            m.AdvanceLines(2);
            CabecerasColumnas();
            cabecerasTop();
        }
    };
    filas.fila = [&](int i) {
        for (int n = 1; n <= 4; ++n)
            EscribirCelda(CodigoAlineacion(columnas[std::size_t(std::min(n - 1, ultimaColumna))].Alineacion), n,
                          textos[std::size_t(i)][std::size_t(n - 1)]);
        m.ProgressStep();
    };
    platform::ImprimirFilas(m, int(textos.size()), filas);
}

// The report keeps only pointers to the list, entries and classification, and is gone when this
// returns, so they need to live just for the call.
bool ImprimirListView(const QString &titulo, int tipoClasificacion, bool imprimirTop10,
                      const TListaInscripciones *inscripciones, const TListaClasificacion *clasificacion,
                      int numColumnas, const TVistaLista &listaVista, const QString &vueltaRapida,
                      const QString &primeraPosicion, const QString &subtitulo2, const QString &textoDerecha,
                      const QString &cabecera2, const QString &subtitulo1, const TEntornoListados &entorno)
{
    TPrintLV informe;
    informe.Titulo = titulo;
    informe.TipoClasificacion = tipoClasificacion;
    informe.ImprimeTop10 = imprimirTop10;
    informe.Inscripciones = inscripciones;
    informe.Clasificacion = clasificacion;
    informe.NumColumnas = numColumnas;
    informe.ListaVista = &listaVista;
    informe.VueltaRapida = vueltaRapida;
    informe.PrimeraPosicion = primeraPosicion;
    informe.Subtitulo2 = subtitulo2;
    informe.TextoDerecha = textoDerecha;
    informe.Cabecera2 = cabecera2;
    informe.Subtitulo1 = subtitulo1;
    informe.Cabecera1 = entorno.Cabecera1;
    informe.FicheroLogo = entorno.FicheroLogo;
    informe.Salidas = entorno.Salidas;
    informe.Padre = entorno.Padre;
    return informe.Imprimir();
}

}  // namespace manager
