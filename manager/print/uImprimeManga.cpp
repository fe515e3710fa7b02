/*
 * Prints heat sheets from two kinds of query. ImprimirMangas lists the rows of an entries query
 * through the base class and can add a table of the ten best, while Imprimir walks a query of
 * scheduled runs and takes each run's drivers from the window of its race. In that second path
 * CargarPrueba has to come before ImprimirCarrera, since it sets the VentanaPrueba that the latter
 * reads, and the window is reused while consecutive runs belong to the same race.
 */
#include "uImprimeManga.h"

#include "CursorEspera.h"
#include "Exception.h"
#include "ResultadosPrueba.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uInscripcion.h"
#include "uManga.h"
#include "uOrdenSalida.h"
#include "uResultadoCarrera.h"

#include <QSqlRecord>

#include <algorithm>

namespace manager {

using platform::TMWPrintObject;
using platform::Translate;

bool TListadoMangas::ImprimirMangas(const QString &formatoManga, const platform::SqlStatement &sql, bool imprimirTop10,
                                    int primerNumero, int tipoClasificacion, const TListaClasificacion *clasificacion,
                                    int formatoCarrera, bool nombresEscalera, bool imprimirFrecuencias)
{
    Preparar(formatoManga, primerNumero, tipoClasificacion, clasificacion, formatoCarrera, nombresEscalera,
             imprimirFrecuencias);
    ImprimeTop10 = imprimirTop10;
    Separacion = 1.0;

    if (!ListarFilas(sql))
        return false;
    // HTML output ends here, without the top ten table and without Terminar.
    if (Salida == SalidaHtml)
        return true;
    if (Clasificacion && Clasificacion->Count() > 0 && ImprimeTop10)
        ImprimirTop10();
    return Terminar();
}

void TListadoMangas::ImprimirCabeceraManga(const QString &etiqueta, bool conResultados)
{
    ImprimirBanda(etiqueta, conResultados, false);
}

void TListadoMangas::ImprimirFila(const TRegistroListado &r, int /*indice*/, bool conResultados)
{
    // Past this height the row moves to a new page, where the band is repeated so that the columns
    // keep their heads.
    if (motor_.GetYPosition() > 260) {
        motor_.NewPage();
        ImprimirCabeceraManga(r.manga, conResultados);
    }
    EscribirFila(r, conResultados && Clasificacion, false);
}

// ---------------------------------------------------------------------------------------------------------------
// TOP 10

void TListadoMangas::ImprimirCabeceraTop10()
{
    TMWPrintObject &m = motor_;
    // The heads are drawn in white on black, so the colours in use are kept here and put back at
    // the end.
    const QColor relleno = m.BrushColor(), texto = m.FontColor();
    const double anchos[] = {Px(30), Px(140), Px(50), Px(90)};
    double total = 0;
    for (double a : anchos)
        total += a + Separacion;
    // Centres the table between the margins: with margins at 10 and 200 and a total of 100 it
    // starts at 55. The total includes a gap after the last column too.
    double x = MargenIzquierdo + (MargenDerecho - MargenIzquierdo - total) / 2;
    for (int n = 1; n <= 4; ++n) {
        m.SetColumn(n, x, anchos[n - 1]);
        x += anchos[n - 1] + Separacion;
    }
    const double izquierda = m.ColumnLeft(1), derecha = m.ColumnRight(4);

    m.SetFont(QStringLiteral("Arial"), 14, true);
    m.SetBrushColor(GrisTituloInforme);
    m.AdvanceLines(2);
    m.SetPenColor(Qt::black);
    m.SetLineWidth(1);
    const double y = m.GetYPosition();
    m.DrawBox(izquierda - 1, y + 1, derecha + 1, y + 0.5 + 1.5 * m.LineHeight());
    const QString titulo = TipoClasificacion == 1
                               ? QStringLiteral("TOP 10 (") + Translate("VUELTA RÁPIDA: ") + QStringLiteral(")")
                               : QStringLiteral("TOP 10 ");
    m.WriteCell(izquierda, y + 2, derecha - izquierda, Qt::AlignHCenter, titulo);

    m.SetFont(QStringLiteral("Arial"), 10);
    m.AdvanceLines(2);
    m.SetBrushColor(Qt::black);
    m.SetFontColor(Qt::white);
    const bool mejor = TipoClasificacion == 1;
    // Classification type 1 takes labels 4 and 5 in place of 2 and 3, matching the best lap values
    // that ImprimirTop10 writes in columns 3 and 4.
    const QString cabezas[] = {Etiquetas.value(0), Etiquetas.value(1), Etiquetas.value(mejor ? 4 : 2),
                               Etiquetas.value(mejor ? 5 : 3)};
    const double yc = m.GetYPosition();
    for (int n = 1; n <= 4; ++n) {
        m.DrawBox(m.ColumnLeft(n), yc, m.ColumnRight(n), yc + m.LineHeight());
        m.WriteColumn(n, Qt::AlignHCenter, cabezas[n - 1]);
    }
    m.AdvanceLines(2);
    m.SetBrushColor(relleno);
    m.SetFontColor(texto);
}

void TListadoMangas::EscribirColumna(Qt::Alignment alineacion, int columna, const QString &texto)
{
    motor_.WriteColumn(columna, alineacion, texto);
}

// Relies on the columns set by ImprimirCabeceraTop10, so the heads always come before the rows,
// and again after a page break.
void TListadoMangas::ImprimirTop10()
{
    if (!Clasificacion)
        return;
    TMWPrintObject &m = motor_;
    m.AdvanceLines(2);
    ImprimirCabeceraTop10();
    m.SetPenColor(Qt::white);
    m.SetFontColor(Qt::black);
    const int filas = std::min(10, Clasificacion->Count());
    for (int i = 0; i < filas; ++i) {
        const TResultadoCarrera &res = *(*Clasificacion)[i];
        const TInscripcion *e = Inscripciones ? Inscripciones->Buscar(res.inscripcion_id) : nullptr;
        // The last line of a full page carries the continuation note. The pen and font colours are
        // set again after the heads, which change them.
        if (m.LinesLeft() == 0) {
            EscribirColumna(Qt::AlignLeft, 2, QStringLiteral("... (Continua) ..."));
            m.NewPage();
            m.AdvanceLines(2);
            ImprimirCabeceraTop10();
            m.SetPenColor(Qt::white);
            m.SetFontColor(Qt::black);
        }
        const double y = m.GetYPosition();
        if (i % 2 == 1) {
            m.SetBrushColor(GrisFilaInforme);
            m.SetPenColor(Qt::white);
            m.DrawBox(m.ColumnLeft(1), y, m.ColumnRight(4), y + m.LineHeight());
        } else {
            m.SetBrushColor(Qt::white);
            m.SetPenColor(Qt::black);
        }
        const bool mejor = TipoClasificacion == 1;
        EscribirColumna(Qt::AlignRight, 1, QString::number(i + 1));
        // The entry's name is preferred; the one stored in the result serves when there is no
        // entry.
        EscribirColumna(Qt::AlignLeft, 2, e ? e->nombre : res.nombre);
        EscribirColumna(Qt::AlignRight, 3, QString::number(mejor ? res.vuelta_mejor : res.numero_vueltas));
        EscribirColumna(Qt::AlignHCenter, 4, TextoTiempo(mejor ? res.tiempo_mejor : res.tiempo_total));
        m.AdvanceLines(1);
        m.ProgressStep();
    }
    m.SetBrushColor(Qt::white);
}

// ---------------------------------------------------------------------------------------------------------------
// Event run sheets

TRegistroCarrera TListadoMangas::LeerCarrera() const
{
    // The cast is needed because the query accessor is not const; only the current row is read.
    // The query must stand on a row, and null columns come out as 0 or empty text.
    const QSqlRecord fila = const_cast<TListadoMangas *>(this)->Consulta().record();
    TRegistroCarrera c;
    c.numero_carrera = fila.value(QStringLiteral("numero_carrera")).toInt();
    c.numeracion = fila.value(QStringLiteral("numeracion")).toInt();
    c.tipo_carrera = fila.value(QStringLiteral("tipo_carrera")).toInt();
    c.grupo = fila.value(QStringLiteral("grupo")).toInt();
    c.prueba_id = fila.value(QStringLiteral("prueba_id")).toInt();
    c.descripcion = fila.value(QStringLiteral("descripcion")).toString().trimmed();
    return c;
}

bool TListadoMangas::Imprimir(const platform::SqlStatement &sql, bool imprimirFrecuencias, bool imprimirTop10)
{
    CargarEtiquetas();
    ImprimirFrecuencias = imprimirFrecuencias;
    ImprimeTop10 = imprimirTop10;
    // Drops a classification left by an earlier listing, as run sheets carry no results.
    Clasificacion = nullptr;
    if (!PrepararPagina())
        return false;
    {
        CursorEspera espera;
        AbrirConsulta(sql);
        QSqlQuery &q = Consulta();
        int filas = 0;
        // The first walk only counts rows for the progress maximum. The query then goes back
        // before the first row so the second walk sees them all, which a forward-only query would
        // not allow.
        while (q.next())
            ++filas;
        q.seek(QSql::BeforeFirstRow);
        motor_.SetProgressMax(filas);
        while (q.next()) {
            const TRegistroCarrera c = LeerCarrera();
            CargarPrueba(c);
            ImprimirCarrera(c);
            motor_.ProgressStep();
        }
    }
    return Terminar();
}

// Does nothing to the window when it already shows this race. Otherwise it asks for one up to
// MaxCargasPrueba times, and throws when the race never appears or nothing can open windows.
void TListadoMangas::CargarPrueba(const TRegistroCarrera &carrera)
{
    // A window that never shows the race would otherwise be asked for without end.
    for (int intento = 0; !VentanaPrueba || VentanaPrueba->Prueba().prueba_id != carrera.prueba_id; ++intento) {
        if (intento == MaxCargasPrueba || !Ventanas)
            throw platform::Exception(
                Translate("No se pudo abrir la ventana de la prueba %1").arg(carrera.prueba_id));
        VentanaPrueba = Ventanas->AbrirPrueba(carrera.prueba_id);
    }
    // Points into the window's own data, so it has to be renewed whenever the window changes.
    Inscripciones = &VentanaPrueba->Inscripciones;
}

// Finds the run's list of heats from its type, picks the heat by group, settles the starting order
// and prints a band with its drivers. A run that matches no heat prints nothing and raises no
// error.
void TListadoMangas::ImprimirCarrera(const TRegistroCarrera &carrera)
{
    if (!VentanaPrueba)
        return;
    ResultadosPrueba &r = *VentanaPrueba;
    TPrueba &p = r.Prueba();
    TMWPrintObject &m = motor_;
    // Lower than the limit for rows, so a band is not left at the foot of a page without drivers
    // under it.
    if (m.GetYPosition() > 240)
        m.NewPage();
    m.SetFont(QStringLiteral("Arial"), 10);
    m.AdvanceLines(1);
    NumeroCarrera = carrera.numeracion;

    const std::vector<std::unique_ptr<TManga>> *lista = nullptr;
    int etapa = 0;
    switch (carrera.tipo_carrera) {
    case 0:
    case 2:
        if (r.EsFormatoQ() && p.formato_mangas != 1) {
            // Stages run 1 to 5: a run numbered beyond them has no heat to print.
            if (carrera.numero_carrera > 5)
                return;
            // Each run has its own stage here: run 3 uses stage 3, and run 0 counts as 1.
            etapa = std::max(carrera.numero_carrera, 1);
        }
        else if (r.EsFormatoQ())
            etapa = carrera.numero_carrera > 2 ? 2 : 1;
        else
            etapa = 1;
        break;
    case 1: {
        // Regrouped finals keep a list per run, so run 2 reads list 1; otherwise every run reads
        // list 0.
        const int grupo = p.finales_reagrupadas ? carrera.numero_carrera - 1 : 0;
        if (grupo >= 0 && grupo < NumGruposFinales)
            lista = &r.FinalesGrupo[std::size_t(grupo)];
        break;
    }
    case 4: etapa = 0; break;
    default: return;
    }
    if (carrera.tipo_carrera != 1 && etapa < int(r.MangasEtapa.size()))
        lista = &r.MangasEtapa[std::size_t(etapa)];
    // Groups count from 1, so 0 or a number beyond the list has no heat.
    if (!lista || carrera.grupo < 1 || carrera.grupo > int(lista->size()))
        return;
    TManga &manga = *(*lista)[std::size_t(carrera.grupo - 1)];

    // The run's grid as its race file gives it (the first leg's too: the race's start order may change it).
    TListaInscripciones orden = manga.Inscripciones;
    if (carrera.tipo_carrera != 1 && p.formato_mangas != 2) {
        TSerie *serie = nullptr;
        for (const auto &s : manga.Series)
            if (s->numero_carrera == carrera.numero_carrera)
                serie = s.get();
        // The order is applied before the list is copied and sorted, and the stable sort keeps
        // drivers with equal positions as they were. When no serie has this number, run 1 prints
        // the heat's own order and later runs print nothing.
        if (serie) {
            TOrdenSalida(p, r.ModoSlot()).Aplicar(*serie, etapa);
            orden = manga.Inscripciones;
            std::stable_sort(orden.begin(), orden.end(), [](const TInscripcion *a, const TInscripcion *b) {
                return a->posicion_salida < b->posicion_salida;
            });
        } else if (carrera.numero_carrera > 1)
            return;
    }

    const QString etiqueta = QStringLiteral("[") + NombreClaseDe(p.clase_id) + QStringLiteral("]: ") + p.nombre +
                             QStringLiteral(" - ") + carrera.descripcion;
    ImprimirBanda(etiqueta, false, false);
    int posicion = 0;
    for (const TInscripcion *e : orden) {
        ++posicion;
        TRegistroListado fila;
        // The third driver of the grid with dorsal 27 gets 3 in numbering mode 1 and 27 in the
        // others.
        fila.numero = QString::number(ModoNumeracion == 1 ? posicion : e->dorsal);
        fila.nombre = e->nombre;
        fila.club = e->club;
        // A conflict is marked only when it also has a colour; the transponder below follows the
        // same rule with its own colour.
        const bool marcada = e->Conflicto && e->ColorConflictoFrecuencia != 0;
        fila.frecuencia = ImprimirFrecuencias ? TextoFrecuencia(e->frecuencia, true, marcada) : QString();
        fila.transponder = e->TransponderVisible();
        if (e->Conflicto && e->ColorConflictoTransponder != 0)
            fila.transponder += QStringLiteral("(*)");
        if (m.GetYPosition() > 260) {
            m.NewPage();
            ImprimirBanda(etiqueta, false, false);
        }
        EscribirFila(fila, false, false);
    }
}

}  // namespace manager
