// The views of the results page: stage classification, run detail with promotion, heat, fastest lap, and the
// entry validation report.

#include "ResultadosPrueba.h"

#include "ClasificacionPuntos.h"
#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uClasificacion.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "FicheroSerie.h"
#include "PaginasHtml.h"
#include "uLogGestor.h"

#include <QLocale>

#include <cmath>

using platform::SqlQuery;
using platform::Translate;

namespace manager {

// Compares the exact title and returns the first match, or -1 when there is none; callers must
// test for that before indexing.
int TablaDetalle::Columna(const QString &titulo) const
{
    for (size_t i = 0; i < Columnas.size(); ++i)
        if (Columnas[i].Titulo == titulo)
            return int(i);
    return -1;
}

// Columns are only appended. Cells are matched to them by position, so the order of these calls
// must equal the order in which a row's cells are filled.
void AnadirColumna(TablaDetalle &tabla, const QString &titulo, Qt::Alignment alineacion, int ancho)
{
    tabla.Columnas.push_back({titulo, ancho, alineacion});
}

// Mode 1 compares best laps; the other modes compare laps first and total time when the result is
// not behind in laps. Against a reference with 20 laps, 18 laps give "+2 Vueltas", and 20 laps
// give "+" and the time difference. The test for the same object compares addresses, so a row
// passed as its own reference comes out blank.
QString TextoDiferencia(int modo, const TResultadoCarrera &r, const TResultadoCarrera &ref)
{
    // A disqualified result is out of the classification: it trails nobody.
    if (&r == &ref || r.descalificado)
        return {};
    if (modo == 1)
        return QStringLiteral("+") + TiempoATexto(std::fabs(r.tiempo_mejor - ref.tiempo_mejor));
    if (const int vueltas = ref.numero_vueltas - r.numero_vueltas; vueltas > 0)
        return FormatW(platform::TranslatePlural("+%d Vuelta", "+%d Vueltas", vueltas), {vueltas});
    return QStringLiteral("+") + TiempoATexto(std::fabs(r.tiempo_total - ref.tiempo_total));
}

// Joins the runs' points and positions, padded with zeros so that the rows line up. With widths 3
// and 2, a first run of 5 points in position 1, a second with position -4 and a total of 5 give
// "005 (01) + *** (04) = 5". A position of zero or less puts asterisks for the points and is shown
// without its sign. PuntosSeries is read from index 1 and no further than MaxSeriesPuntuan.
QString TextoPuntos(const TResultadoCarrera &r, int series, int anchoPuntos, int anchoPosicion)
{
    auto conCeros = [](int valor, int ancho) { return QString::number(std::abs(valor)).rightJustified(ancho, QLatin1Char('0')).prepend(valor < 0 ? QStringLiteral("-") : QString()); };
    QStringList pares;
    for (int i = 1; i <= std::min(series, MaxSeriesPuntuan); ++i) {
        const TPuntosSerie &s = r.PuntosSeries[size_t(i)];
        const QString puntos = s.posicion <= 0 ? QString(anchoPuntos, QLatin1Char('*'))
                               : s.descalificado ? MarcaDescalificado()
                                                 : conCeros(s.puntos, anchoPuntos);
        const QString posicion = QLatin1Char('(') + conCeros(s.posicion > 0 ? s.posicion : -s.posicion, anchoPosicion) + QLatin1Char(')');
        pares << puntos + QLatin1Char(' ') + posicion;
    }
    return pares.join(QStringLiteral(" + ")) + QStringLiteral(" = ") + QString::number(r.puntos);
}

namespace {

// Gives the padding width for positions: 24 gives 2. A negative number counts as 0 and gives 1, so
// the width is at least one digit.
int Digitos(int n) { return int(QString::number(std::max(n, 0)).size()); }

QString TextoDesviacion(const TResultadoCarrera &r) { return r.desviacionstd > 0 ? TiempoATexto(r.desviacionstd) : QStringLiteral("-"); }

// Both the deviation and the mean time must be positive before the percentage is worked out;
// otherwise a dash is shown, as for a missing deviation.
QString TextoConsistencia(const TResultadoCarrera &r)
{
    if (r.desviacionstd > 0 && r.tiempo_medio > 0)
        return QLocale().toString(Consistencia(r), 'f', 2) + QLatin1Char('%');
    return QStringLiteral("-");
}

// A level of the ladder of finals: 1 the final, 2 the semifinals, 3 the quarter finals...
int NivelEscaleraVista(int final) { return (final + 2) / 2; }

}  // namespace

// Works in one pass: the list gives the title and page name, the stage gives the rule for the
// gaps, and then the list is loaded, turned into rows and, for an open race, stored. Storing
// happens while the rows are built, because a row's position and points are known there. It ends
// by stamping the table and writing its page.
void ResultadosPrueba::MostrarClasificacion(int etapa, TListaClasificacion *lista)
{
    const TPrueba &p = *prueba_;
    QString pagina;
    int modoDiferencia = 0;
    // Each index tells what kind of list this is: a group index of 0 or more is a group of finals,
    // and a stage index above 0 is a Q list.
    const int etapaLista = IndiceListaEtapa(lista);
    const int grupoLista = IndiceGrupoFinal(lista);
    if (lista == &ClasificacionMangas) {
        TituloDetalle = Translate("Resultados en mangas de clasificación");
        pagina = QStringLiteral("ClasificacionMangas");
    } else if (lista == &ClasificacionFinales) {
        TituloDetalle = Translate("Resultados en las finales");
        pagina = QStringLiteral("ClasificacionFinales");
    } else if (grupoLista >= 0) {
        TituloDetalle = Translate("Resultados en las finales") + QStringLiteral(". Final %1").arg(grupoLista + 1);
        pagina = QStringLiteral("ClasificacionFinales. Final %1").arg(grupoLista + 1);
    } else if (etapaLista == 0 && etapa == EtapaPremangas) {
        TituloDetalle = Translate("Resultados en Preclasificatorias");
        pagina = QStringLiteral("ClasificacionEntreno");
    } else if (etapaLista > 0) {
        TituloDetalle = QStringLiteral("Q%1").arg(etapaLista);
        pagina = TituloDetalle;
    }
    // Pre-qualifying is fixed to mode 1, gaps by best lap, while the other stages follow the
    // race's settings. An unknown stage leaves here, before the table is cleared or anything is
    // stored.
    if (etapa == EtapaMangas || etapa == EtapaQn)
        modoDiferencia = p.tipo_clasificacion_mangas;
    else if (etapa == EtapaFinales)
        modoDiferencia = p.tipo_clasificacion_final;
    else if (etapa == EtapaPremangas)
        modoDiferencia = 1;
    else
        return;
    CursorEspera espera;
    const bool finales = etapa == EtapaFinales;
    const bool slot = ModoSlot();
    const int tipoSeries = finales ? p.tipo_clasificacion_series_finales : p.tipo_clasificacion_series_mangas;
    // Points are padded to the digits of the largest score in the points table when the runs are
    // classified by points, and to 3 otherwise.
    const int anchoPuntos = tipoSeries == 2 ? datos_.MaxPuntosDigitos(finales ? p.puntuacion_series_finales : p.puntuacion_series_mangas) : 3;
    CargarClasificacion(lista, etapa);
    // Must follow the load, because the width comes from the number of rows: 24 rows write
    // position 4 as "(04)".
    const int anchoPosicion = Digitos(lista->Count());
    TClasificacionPuntos tabla;
    if (finales)
        tabla.Cargar(datos_.DB(), p.id_puntuacion);
    const bool grupos = datos_.CampeonatoAgrupaPilotos(p.campeonato_id);

    // The conditions that add columns from here on (finals, slot, points of the runs, championship
    // groups) are repeated in the row loop. A column added or moved here needs the same change
    // there, or the cells shift under the wrong titles.
    Detalle.Clear();
    const auto centro = Qt::AlignHCenter;
    AnadirColumna(Detalle, QStringLiteral("Pos"), centro, 35);
    AnadirColumna(Detalle, QStringLiteral("Piloto"), Qt::AlignLeft, 145);
    // Decides a cell in each row as well as the column. In the finals it also brings the Serie
    // column with it; in the heats Serie is there with or without it.
    bool columnaClasificacion = false;
    if (finales) {
        AnadirColumna(Detalle, QStringLiteral("Final"), centro, 55);
        // The run points decide nothing beside the race's points when the finals have a single run.
        columnaClasificacion = !slot && (EsFormatoQConTripleA() || (p.tipo_clasificacion_series_finales == 2 && p.series_final > 1));
        if (columnaClasificacion) {
            AnadirColumna(Detalle, QStringLiteral("Clasificacion"), centro, 180);
            AnadirColumna(Detalle, QStringLiteral("Serie"), centro, 35);
        }
    } else {
        AnadirColumna(Detalle, QStringLiteral("Manga"), centro, 55);
        columnaClasificacion = etapa != EtapaPremangas && p.tipo_clasificacion_series_mangas == 2;
        if (columnaClasificacion)
            AnadirColumna(Detalle, QStringLiteral("Clasificacion"), centro, 180);
        AnadirColumna(Detalle, QStringLiteral("Serie"), centro, 35);
    }
    AnadirColumna(Detalle, QStringLiteral("Vueltas"), centro, 50);
    if (slot)
        AnadirColumna(Detalle, QStringLiteral("Tramo"), centro, 70);
    for (const char *c : {"T.Total", "Intervalo", "Gap", "T.Medio", "T.Mejor"})
        AnadirColumna(Detalle, QString::fromLatin1(c), centro, 70);
    AnadirColumna(Detalle, QStringLiteral("V.Mejor"), centro, 50);
    AnadirColumna(Detalle, QStringLiteral("Desv Std."), centro, 70);
    AnadirColumna(Detalle, QStringLiteral("Consist."), centro, 70);
    if (finales)
        AnadirColumna(Detalle, QStringLiteral("Puntos"), centro, 40);
    if (grupos) {
        AnadirColumna(Detalle, QStringLiteral("Grupo"), centro, 100);
        AnadirColumna(Detalle, QStringLiteral("Pos Gr."), centro, 70);
    }
    AnadirColumna(Detalle, QStringLiteral("Motor"), centro, 60);
    AnadirColumna(Detalle, QStringLiteral("Chasis"), centro, 60);

    // Cleared on all entries first so that a former holder loses the mark. It must be settled
    // before the row loop, which gives bonus points for it.
    for (TInscripcion *e : Inscripciones)
        e->VueltaRapida = false;
    int idVuelta = 0;
    double tiempoVuelta = 0;
    datos_.VueltaRapidaPrueba(p.prueba_id, p.puntos_vuelta_solo_final, idVuelta, tiempoVuelta);
    if (TInscripcion *e = Inscripciones.Buscar(idVuelta))
        e->VueltaRapida = true;

    // Positions and points of the view's own stage; a closed race stores nothing, and the pre-qualifying stage has
    // no position of its own to store.
    const bool grabar = !p.cerrada && etapa != EtapaPremangas;
    // The writer is declared after the transaction, so if an exception leaves the method the
    // writer is destroyed first. Both stay null when nothing is to be stored.
    std::unique_ptr<platform::SqlTransaction> transaccion;
    std::unique_ptr<TEscrituraInscripciones> escritura;
    if (grabar) {
        transaccion = std::make_unique<platform::SqlTransaction>(datos_.DB());
        escritura = std::make_unique<TEscrituraInscripciones>(datos_.DB());
    }
    // Filled by ResultadoDeFinal the first time a row needs it and kept for the remaining rows, so
    // the finished runs are queried at most once per view.
    TCarrerasTerminadas terminadas;
    // Each final then has a leader of its own, and gaps do not run across finals. In slot mode, or
    // when classifying by result, the first row leads the whole list.
    const bool lideresPorFinal = finales && !slot && !p.clasificar_por_resultado;
    TResultadoCarrera *lider = nullptr;
    for (int i = 0; i < lista->Count(); ++i) {
        TResultadoCarrera &r = *(*lista)[i];
        TResultadoCarrera *anterior = i > 0 ? (*lista)[i - 1] : nullptr;
        bool nuevoLider = !lider;
        if (lideresPorFinal && anterior) {
            // Finals on the same level of the ladder share a leader: finals 2 and 3 both give
            // level 2, finals 4 and 5 level 3. Moving from final 3 to final 4 therefore starts a
            // new leader, while moving from 2 to 3 does not.
            if (EsFormatoSemifinales())
                nuevoLider = NivelEscaleraVista(r.grupo) != NivelEscaleraVista(anterior->grupo);
            else
                nuevoLider = r.grupo != anterior->grupo;
        }
        // The first row always comes through here, which gives both pointers a value before they
        // are dereferenced for the gaps. A leader is its own reference, so its two gap cells stay
        // blank.
        if (nuevoLider) {
            lider = &r;
            anterior = &r;
        }
        // Null when the result's entry is not in the list. The row is still shown, but without
        // motor, chassis or group, and nothing is stored for it.
        TInscripcion *e = Inscripciones.Buscar(r.inscripcion_id);
        FilaDetalle fila;
        fila.InscripcionId = r.inscripcion_id;
        fila.ConResultado = true;
        fila.TipoCarrera = r.tipo_carrera;
        fila.Grupo = r.grupo;
        fila.NumeroCarrera = r.numero_carrera;
        fila.Descalificada = r.descalificado;
        QStringList &c = fila.Celdas;
        // The position is the row's place in the sorted list, not a field of the result.
        const int pos = i + 1;
        // An entry without a result in the finals has no place there yet (a closed race shows what it stored).
        const bool sinPuesto = finales && (p.cerrada ? e && e->posicion_final <= 0 : !ResultadoDeFinal(r, terminadas));
        c << TextoPuesto(sinPuesto ? QString() : QString::number(pos), r.descalificado) << r.nombre;
        c << (finales && EsFormatoSemifinales() ? NombreFinalEscalera(r.grupo) : LetraManga(r.grupo));
        int bonus = 0;
        if (finales) {
            if (e) {
                // The two bonuses add up: an entry that has the fastest lap and also started from
                // pole takes both amounts. The sum is handed to GrabarPosicion below.
                bonus = (e->VueltaRapida ? p.puntos_vuelta_rapida : 0) + (e->posicion_para_final == 1 ? p.puntos_pole_position : 0);
            }
            if (columnaClasificacion) {
                // In this format only final 1 shows the sum of its three runs. The other finals
                // add two empty cells to fill the Clasificacion and Serie columns.
                if (EsFormatoQConTripleA()) {
                    if (r.grupo == 1) {
                        const auto &s = r.PuntosSeries;
                        c << QStringLiteral("%1 + %2 + %3 = %4").arg(s[1].puntos).arg(s[2].puntos).arg(s[3].puntos).arg(s[1].puntos + s[2].puntos + s[3].puntos)
                          << QString::number(r.numero_carrera);
                    } else {
                        c << QString() << QString();
                    }
                } else {
                    c << TextoPuntos(r, p.series_final, anchoPuntos, anchoPosicion) << QString::number(r.numero_carrera);
                }
            }
        } else {
            if (columnaClasificacion)
                c << TextoPuntos(r, SeriesPorManga(), anchoPuntos, anchoPosicion);
            c << QString::number(r.numero_carrera);
        }
        c << QString::number(r.numero_vueltas);
        if (slot)
            c << QString::number(r.tramo);
        c << TiempoATexto(r.tiempo_total) << TextoDiferencia(modoDiferencia, r, *anterior)
          << TextoDiferencia(modoDiferencia, r, *lider) << TiempoATexto(r.tiempo_medio) << TiempoATexto(r.tiempo_mejor)
          << QString::number(r.vuelta_mejor) << TextoDesviacion(r) << TextoConsistencia(r);
        int posicionGrupo = 0;
        // Counts the rows above that belong to the same championship group. With groups A, B, A, A
        // the fourth row gets 3. Without an entry the position stays at 0.
        if (grupos && e) {
            posicionGrupo = 1;
            for (int k = 0; k < i; ++k)
                if (const TInscripcion *o = Inscripciones.Buscar((*lista)[k]->inscripcion_id))
                    if (o->grupo_campeonato_id == e->grupo_campeonato_id)
                        ++posicionGrupo;
        }
        // Has to come before the points cell is written, because for a closed race this step puts
        // the stored points into the result. For an open race the position goes to storage, with 0
        // for an entry that has no place in the finals yet. Pre-qualifying does neither.
        if (e) {
            if (p.cerrada)
                r.puntos = e->puntos;
            else if (grabar)
                datos_.GrabarPosicion(r, finales ? &tabla : nullptr, posicionGrupo, etapa, bonus, *e,
                                      sinPuesto ? 0 : pos, p.id_puntuacion, escritura.get());
        }
        if (finales)
            c << QLocale().toString(qint64(r.puntos));
        if (grupos)
            c << (e ? e->descripcion_grupo : QString()) << QString::number(posicionGrupo);
        c << (e ? e->motor : QString()) << (e ? e->chasis : QString());
        Detalle.Filas.push_back(std::move(fila));
    }
    // The writer is released while the transaction is still open, and only then is the work
    // committed.
    escritura.reset();
    if (transaccion)
        transaccion->Commit();
    // The stamp records the list and the versions of the list and of the entries that these rows
    // were built from. It is taken after loading and storing, so it describes the data as shown.
    Detalle.Sello.Lista = CodigoLista(lista);
    Detalle.Sello.VersionLista = VersionLista(Detalle.Sello.Lista);
    Detalle.Sello.VersionInscripciones = versionInscripciones_;
    MarcarNodosCompletados(nodoMangas_);
    EscribirPagina(pagina, TituloDetalle, Detalle);
}

// Laps or time settle the matter without a query. For an empty row the finished runs are loaded
// into the caller's variable, so the same variable should be passed for all the rows of a view.
bool ResultadosPrueba::ResultadoDeFinal(const TResultadoCarrera &r, TCarrerasTerminadas &terminadas) const
{
    // A driver who did not start has a row without laps, which counts once the run has ended.
    if (r.numero_vueltas > 0 || r.tiempo_total > 0)
        return true;
    if (!terminadas)
        terminadas = datos_.CarrerasTerminadas(prueba_->prueba_id);
    // The key is race type 1, the final and the run. A run that is not in the map counts as not
    // finished.
    const auto it = terminadas->find(std::make_tuple(1, r.grupo, r.numero_carrera));
    return it != terminadas->end() && it->second;
}

// A page that cannot be written is logged and the exception stops here, so the view on screen is
// completed anyway.
void ResultadosPrueba::EscribirPagina(const QString &pagina, const QString &titulo, const TablaDetalle &tabla)
{
    try {
        ExportarClasificacionHTML(Prueba(), pagina, titulo, tabla);
    } catch (const std::exception &e) {
        LogGestor(QStringLiteral("Classification page not written: ") + QString::fromUtf8(e.what()));
    }
}

// Reads each entry's number in this final again. Heats that are not finals are left alone, and -1
// stands for finals without groups.
void ResultadosPrueba::CargarDorsalesFinal(TManga &manga)
{
    if (manga.tipo_carrera != 1)
        return;
    // Regrouped finals keep a grid of their own in each group.
    const int grupo = prueba_->finales_reagrupadas ? GrupoFinalDeManga(manga) : -1;
    for (TInscripcion *e : manga.Inscripciones)
        e->LeerDorsalFinal(datos_.DB(), manga.numero, grupo);
}

// Fills the caller's table and rows instead of the shown ones, so a run's pages can be made
// without changing the view. The rows are handed back because showing a run also needs them for
// the promotion and the JSON.
void ResultadosPrueba::TablaSerie(const TSerie &serie, TablaDetalle &tabla, TListaClasificacion &filas) const
{
    const TManga &manga = serie.Manga;
    // Pre-qualifying (type 4) shows gaps by best lap, finals follow the finals' setting, and other
    // types follow the heats' setting.
    const int modo = manga.tipo_carrera == 4 ? 1 : manga.tipo_carrera == 1 ? prueba_->tipo_clasificacion_final : prueba_->tipo_clasificacion_mangas;
    const bool slot = ModoSlot();
    tabla.Clear();
    const auto centro = Qt::AlignHCenter;
    AnadirColumna(tabla, QStringLiteral("Pos"), Qt::AlignRight, 35);
    AnadirColumna(tabla, QStringLiteral("Piloto"), Qt::AlignLeft, 150);
    AnadirColumna(tabla, QStringLiteral("Vueltas"), centro, 50);
    if (slot)
        AnadirColumna(tabla, QStringLiteral("Tramo"), centro, 70);
    AnadirColumna(tabla, QStringLiteral("T.Total"), centro, 90);
    AnadirColumna(tabla, QStringLiteral("Intervalo"), centro, 70);
    AnadirColumna(tabla, QStringLiteral("Gap"), centro, 70);
    AnadirColumna(tabla, QStringLiteral("T.Medio"), centro, 90);
    AnadirColumna(tabla, QStringLiteral("T.Mejor"), centro, 90);
    AnadirColumna(tabla, QStringLiteral("V.Mejor"), centro, 50);
    AnadirColumna(tabla, QStringLiteral("Desv Std."), centro, 70);
    AnadirColumna(tabla, QStringLiteral("Consist."), centro, 70);
    AnadirColumna(tabla, QStringLiteral("X"), centro, 0);

    // Cleared first because LeerResultadosSerie only appends.
    filas.Clear();
    LeerResultadosSerie(serie, filas);
    for (int i = 0; i < filas.Count(); ++i) {
        const TResultadoCarrera &r = *filas[i];
        const TResultadoCarrera &lider = *filas[0];
        // The index is held at 0 for the first row, which would otherwise read before the start.
        // That row's gap cells are left blank below.
        const TResultadoCarrera &anterior = *filas[std::max(i - 1, 0)];
        FilaDetalle fila;
        fila.InscripcionId = r.inscripcion_id;
        fila.TipoCarrera = r.tipo_carrera;
        fila.Grupo = r.grupo;
        fila.NumeroCarrera = r.numero_carrera;
        fila.Descalificada = r.descalificado;
        QStringList &c = fila.Celdas;
        // The position is the one read with the result, unlike the stage classification, which
        // numbers its rows itself.
        c << TextoPuesto(QString::number(r.posicion), r.descalificado) << r.nombre << QString::number(r.numero_vueltas);
        if (slot)
            c << QString::number(r.tramo);
        c << TiempoATexto(r.tiempo_total) << (i == 0 ? QString() : TextoDiferencia(modo, r, anterior))
          << (i == 0 ? QString() : TextoDiferencia(modo, r, lider)) << TiempoATexto(r.tiempo_medio)
          << TiempoATexto(r.tiempo_mejor) << QString::number(r.vuelta_mejor) << TextoDesviacion(r) << TextoConsistencia(r)
          << (r.descalificado ? QStringLiteral("X") : QString());
        tabla.Filas.push_back(std::move(fila));
    }
}

void ResultadosPrueba::EscribirPaginasSerie(const TSerie &serie, const TablaDetalle &tabla)
{
    // The run's page, named by its title, beside the classifications' pages; and under its race file's name, which
    // the championship's results tree links, unless the timing program wrote that one.
    const TPrueba &p = *prueba_;
    const QString titulo = serie.Nombre();
    EscribirPagina(titulo, titulo, tabla);
    try {
        // The run leaves the corrected set only when the export returns something that is not
        // empty. After an empty answer or an exception it stays marked, and EscribirPaginas takes
        // it up again.
        if (!ExportarPaginaSerie(p, NombreFicheroSerie(*this, p.Carpeta(), serie), titulo, titulo, tabla,
                                 SeriesCorregidas.contains(serie.carrera_id))
                 .isEmpty())
            SeriesCorregidas.remove(serie.carrera_id);
    } catch (const std::exception &e) {
        LogGestor(QStringLiteral("Run page not written: ") + QString::fromUtf8(e.what()));
    }
}

// The grid numbers are read before the table is built. Promotion is offered only for a final that
// has results, in an open race, once PrimeraCarga is set. The JSON comes last and reuses the rows
// already read.
void ResultadosPrueba::MostrarResultadoSerie(TSerie &serie, bool forzar)
{
    const TPrueba &p = *prueba_;
    TManga &manga = serie.Manga;
    TituloDetalle = serie.Nombre();
    CargarDorsalesFinal(manga);
    TListaClasificacion filas;
    TablaSerie(serie, Detalle, filas);
    EscribirPaginasSerie(serie, Detalle);
    if (manga.tipo_carrera == 1 && filas.Count() > 0 && !p.cerrada && PrimeraCarga)
        Promocionar(serie, forzar);
    GenerarJsonSerie(serie, filas);
}

void ResultadosPrueba::EscribirPaginas()
{
    if (prueba_->cerrada)
        return;
    // The selection is remembered as a key and looked up again at the end, so it does not depend
    // on the same node object still being there.
    const ClaveNodo anterior = ClaveDe(seleccionado_);
    // A corrected run's pages from its rows, without showing it: showing a final's run offers its promotions.
    for (int carreraId : QSet<int>(SeriesCorregidas))
        if (const NodoCarrera *n = NodoDeSerie(carreraId)) {
            // The loop runs over a copy of the set because EscribirPaginasSerie removes ids from
            // SeriesCorregidas as it goes. The table and rows are local, so the shown detail is
            // not touched.
            TablaDetalle tabla;
            TListaClasificacion filas;
            TablaSerie(*n->SerieNodo, tabla, filas);
            EscribirPaginasSerie(*n->SerieNodo, tabla);
        }
    // Each stage before the stages it feeds: the qualifying places give the finals' pole.
    std::vector<const TListaClasificacion *> listas;
    for (const auto &l : ListasEtapa)
        listas.push_back(l.get());
    listas.push_back(&ClasificacionMangas);
    for (const TListaClasificacion &l : GruposFinales)
        listas.push_back(&l);
    listas.push_back(&ClasificacionFinales);
    // A list without a node in the tree is skipped.
    for (const TListaClasificacion *l : listas)
        if (NodoCarrera *n = NodoDeLista(l))
            Seleccionar(n);
    // A negative list in the key means nothing was selected before, and nothing is selected again.
    Seleccionar(anterior.lista < 0 ? nullptr : NodoDeClave(anterior));
}

// Appends the rows in the order of the query, and it is this order that decides the leader in
// TablaSerie.
void ResultadosPrueba::LeerResultadosSerie(const TSerie &serie, TListaClasificacion &filas) const
{
    SqlQuery q = datos_.SQLResultadosSerie(serie.Manga.tipo_carrera, prueba_->prueba_id, serie.numero_carrera, serie.Manga.numero);
    while (q.Next()) {
        auto r = std::make_unique<TResultadoCarrera>();
        r->LeerRegistro(q);
        filas.Add(std::move(r));
    }
}

// Reads the run's rows afresh and leaves the shown detail alone. An id that is not positive or has
// no node in the tree gives false.
bool ResultadosPrueba::GenerarJsonSerie(int carreraId)
{
    NodoCarrera *nodo = carreraId > 0 ? NodoDeSerie(carreraId) : nullptr;
    if (!nodo)
        return false;
    TListaClasificacion filas;
    LeerResultadosSerie(*nodo->SerieNodo, filas);
    GenerarJsonSerie(*nodo->SerieNodo, filas);
    return true;
}

// Offers to move the best of a finished final up to the final it feeds. Final 1 is the top and
// feeds none. The steps are: find the target, collect who goes up, ask only if someone is still
// missing there, then add and save them and report. Showing the same run again does not add anyone
// twice.
void ResultadosPrueba::Promocionar(TSerie &serie, bool forzar)
{
    const TPrueba &p = *prueba_;
    TManga &manga = serie.Manga;
    const int n = manga.numero;
    const int formato = p.formato_carrera;
    if (n == 1) {
        // After the second of the three runs, a driver who has won both has already won the final.
        // The message names him and the search stops there.
        if (EsFormatoQConTripleA() && serie.numero_carrera == 2)
            for (TInscripcion *e : manga.Inscripciones)
                if (manga.GanoDosSeries(*e)) {
                    platform::ShowMessage(FormatW(Translate("El piloto %s ha ganado la final, no disputará la última serie"), {e->NombreConApodo()}));
                    break;
                }
        return;
    }
    // In these formats promotion waits for the last run of the final, unless it is forced.
    if (!forzar && serie.numero_carrera < p.series_final && (formato == 0 || formato == 1 || formato == 3))
        return;
    // Final 3 makes no offer of its own here, because showing final 2 collects the promoted
    // drivers of both semifinals together.
    if (formato == 2 && n == 3 && !forzar)
        return;
    // In format 2 finals 2 and 3 both feed final 1, and from 4 on each feeds the one two below: 4
    // goes to 2, 5 to 3. In other formats each feeds the one just below, so 4 goes to 3.
    const int destinoNum = formato == 2 ? (n <= 3 ? 1 : n - 2) : n - 1;
    // The target sits in the same list of finals as the final raced.
    std::vector<std::unique_ptr<TManga>> &finales =
        p.finales_reagrupadas ? FinalesGrupo[size_t(GrupoFinalDeManga(manga))] : Finales;
    TManga *destino = nullptr;
    for (auto &m : finales)
        if (m->numero == destinoNum)
            destino = m.get();
    if (!destino)
        return;

    TListaClasificacion promocionados, resto;
    // Takes the first c of each semifinal, then fills the places left in the final with the best
    // of the rest from both.
    if (formato == 2 && n == 2) {
        const int c = p.Pilotos_promocion_final_final;
        CargarResultadosFinal(promocionados, resto, c, 2);
        CargarResultadosFinal(promocionados, resto, c, 3);
        const TComparacion escalera = p.tipo_clasificacion_final == 0 ? CompararEscalera : CompararEscaleraTiempo;
        Ordenar(resto.Items, escalera);
        // The places still free after the direct qualifiers and both semifinals' promotions. With
        // a minimum of 10, 4 direct and c at 2, two more go up. A result of zero or less adds
        // nobody.
        const int extra = p.pilotos_min_final - p.Pilotos_clasificados_en_final - 2 * c;
        for (int i = 0; i < extra && i < resto.Count(); ++i)
            promocionados.Add(std::move(resto.Items[size_t(i)]));
        // This order becomes the starting order, since places in the target are given out in
        // sequence below.
        Ordenar(promocionados.Items, escalera);
    } else {
        const int c = p.Pilotos_promocion_final;
        // A final with one run promotes by that run's result; with several runs it promotes by the
        // classification over all of them.
        if (manga.Series.size() < 2)
            CargarResultadosFinal(promocionados, resto, c, n);
        else
            CargarClasificacionFinal(promocionados, resto, c, n);
    }
    // True when at least one promoted driver with a known entry is not in the target yet;
    // otherwise the question is not asked.
    bool pendientes = false;
    for (const auto &r : promocionados.Items) {
        const TInscripcion *e = Inscripciones.Buscar(r->inscripcion_id);
        pendientes = pendientes || (e && !destino->Contiene(e));
    }
    if (!pendientes)
        return;
    if (!platform::AskYesNo(Translate("Hay pilotos pendientes de promocionar. ¿Desea hacerlo ahora?")))
        return;
    std::vector<LineaInforme> lineas;
    lineas.push_back({0, QStringLiteral("POS %1 LAPS TIME").arg(QStringLiteral("DRIVER").leftJustified(20, QLatin1Char(' '), true))});
    bool anadidos = false;
    {
        // The inner block ends the transaction before the report is shown, so it is not held open
        // while the user reads.
        platform::SqlTransaction t(datos_.DB());
        for (const auto &r : promocionados.Items) {
            TInscripcion *e = Inscripciones.Buscar(r->inscripcion_id);
            if (!e || destino->Contiene(e))
                continue;
            destino->AnadirInscripcion(e);
            // Counted after adding, so it is the new driver's own place. With eight already in the
            // final, the first promoted gets 9 as number and starting position, and in slot mode
            // as transponder too.
            const int cuenta = int(destino->Inscripciones.size());
            e->final = destino->numero;
            e->dorsal_final = cuenta;
            e->posicion_salida = cuenta;
            if (ModoSlot())
                e->transponder = QString::number(cuenta);
            e->Grabar(datos_.DB());
            anadidos = true;
            lineas.push_back({0, FormatW(QStringLiteral("%.02d: %-20.20s %.04d %s"),
                                         {cuenta, r->nombre, r->numero_vueltas,
                                          QTime(0, 0).addMSecs(int(DiasAMs(r->tiempo_total))).toString(QStringLiteral("mm:ss.zzz"))})});
        }
        t.Commit();
    }
    // Slot races stop here with the drivers already saved; the report, the new node text and the
    // conflict check are for the other mode.
    if (!anadidos || ModoSlot())
        return;
    Servicios().MostrarInforme(FormatW(Translate("Pilotos promocionados a %s"), {destino->Nombre()}), lineas);
    // The node's text carries the number of entries, which has just grown.
    if (NodoCarrera *nodo = NodoDeManga(destino))
        nodo->Texto = FormatW(QStringLiteral("%s (%d)"), {destino->Nombre(), int(destino->Inscripciones.size())});
    // The target has new drivers who may share a frequency or transponder with those already
    // there, so this one heat is checked.
    ValidarInscripciones(true, destino, false, false);
}

// Lists a heat's entries and flags those in conflict. Both modes fill the same four cells: what is
// titled Transponder in one is titled Pista in the other, and in slot mode the frequency column
// has width 0.
void ResultadosPrueba::MostrarManga(TManga &manga)
{
    TituloDetalle = manga.Nombre();
    Detalle.Clear();
    const bool slot = ModoSlot();
    AnadirColumna(Detalle, QStringLiteral("Num"), Qt::AlignRight, 35);
    AnadirColumna(Detalle, QStringLiteral("Piloto"), Qt::AlignLeft, 150);
    if (slot) {
        AnadirColumna(Detalle, QStringLiteral("Pista"), Qt::AlignRight, 60);
        AnadirColumna(Detalle, QStringLiteral("Frecuencia"), Qt::AlignHCenter, 0);
    } else {
        AnadirColumna(Detalle, QStringLiteral("Transponder"), Qt::AlignHCenter, 60);
        AnadirColumna(Detalle, QStringLiteral("Frecuencia"), Qt::AlignHCenter, 60);
    }
    TLineasConflicto frecuencia, transponder;
    manga.MarcarConflictos(!slot, frecuencia, transponder);
    auto enLista = [](const TLineasConflicto &l, const TInscripcion *e) {
        for (const auto &x : l)
            if (x.second == e)
                return true;
        return false;
    };
    for (TInscripcion *e : manga.Inscripciones) {
        FilaDetalle fila;
        fila.InscripcionId = e->inscripcion_id;
        fila.Celdas << QString::number(e->dorsal) << e->NombreConApodo() << e->TransponderVisible()
                    << QLocale().toString(qint64(e->frecuencia));
        // One conflict of either kind is enough for image 1; -1 marks a row without any.
        fila.Imagen = enLista(frecuencia, e) || enLista(transponder, e) ? 1 : -1;
        Detalle.Filas.push_back(std::move(fila));
    }
    // Stamped with the tree's version, not a list's, because these rows come from the heat itself.
    Detalle.Sello.VersionArbol = versionArbol_;
    Detalle.Sello.VersionInscripciones = versionInscripciones_;
}

// When the fastest lap belongs to no entry in the list, VueltaRapida is emptied and nothing else
// is set.
void ResultadosPrueba::MostrarVueltaRapida()
{
    const TVueltaRapida v = datos_.VueltaRapidaDetalle(prueba_->prueba_id, prueba_->puntos_vuelta_solo_final);
    const TInscripcion *e = Inscripciones.Buscar(v.inscripcion_id);
    if (!e) {
        VueltaRapida.clear();
        return;
    }
    // The lap comes in seconds and TiempoATexto takes a fraction of a day: 21.6 seconds become
    // 0.00025.
    VueltaRapida = TiempoATexto(v.tiempo / 86400.0);
    PilotoVueltaRapida = FormatW(QStringLiteral("%s / %s"), {e->nombre, NombreSerie(*prueba_, v.tipo_carrera, v.manga, v.serie)});
}

// Builds the conflict report in informe_, for one heat or for its whole stage, and shows it if
// called for. The result tells whether the report was shown, not whether there are conflicts: with
// nuncaMostrar it is false even when some were found. A null heat, or one whose stage has no
// heats, gives false and an empty report.
bool ResultadosPrueba::ValidarInscripciones(bool mostrarVacio, TManga *manga, bool todas, bool nuncaMostrar)
{
    informe_.clear();
    if (!manga)
        return false;
    std::vector<TManga *> mangas = MangasDeEtapa(*manga);
    if (mangas.empty())
        return false;
    // Keeps the whole stage although mangas may shrink to one heat below, because free frequencies
    // are looked for across the stage.
    const std::vector<TManga *> etapa = mangas;
    // A single heat has its transponders assigned before the check, so the conflicts are those of
    // the values just given. It is also selected.
    if (!todas) {
        mangas = {manga};
        manga->AsignarTransponders();
        SeleccionarManga(manga->tipo_carrera, manga->numero);
    }
    const bool slot = ModoSlot();
    TituloInforme = platform::Translate("CONFLICTOS DE LA PRUEBA") + QLatin1Char(' ') + prueba_->nombre;
    auto linea = [this](int nivel, const QString &texto) { informe_.push_back({nivel, texto}); };
    const QString guiones(15, QLatin1Char('-'));
    linea(9, UnirTitulo({prueba_->NombreCampeonato, prueba_->nombre}, QStringLiteral(" / ")));
    linea(1, QString());
    linea(1, guiones + platform::Translate("CONFLICTOS DE LA PRUEBA") + guiones);
    linea(1, QString());
    auto ordenadas = [](const TLineasConflicto &l) {
        QStringList t;
        for (const auto &x : l)
            t << x.first;
        std::sort(t.begin(), t.end(), [](const QString &a, const QString &b) { return platform::CompareNames(a, b) < 0; });
        return t;
    };
    bool conflictos = false;
    for (TManga *m : mangas) {
        linea(1, m->Nombre());
        linea(1, QString());
        TLineasConflicto frecuencia, transponder;
        m->MarcarConflictos(!slot, frecuencia, transponder);
        // The frequency section is left out for slot races; the transponder section below applies
        // to both modes.
        if (!slot) {
            if (!frecuencia.isEmpty()) {
                linea(2, platform::Translate("CONFLICTOS DE FRECUENCIA"));
                for (const QString &t : ordenadas(frecuencia))
                    linea(2, t);
                QStringList libres;
                TManga::FrecuenciasLibres(etapa, libres);
                if (!libres.isEmpty()) {
                    for (int i = 0; i < 3; ++i)
                        linea(0, QString());
                    linea(4, platform::Translate("FRECUENCIAS DISPONIBLES"));
                    linea(0, QString());
                    linea(0, platform::Translate("Club").toUpper().leftJustified(16) + platform::Translate("Piloto").toUpper());
                    linea(0, guiones + QLatin1Char(' ') + QString(35, QLatin1Char('-')));
                    for (const QString &t : libres)
                        linea(3, t);
                } else {
                    linea(3, platform::Translate("NO HAY FRECUENCIAS DISPONIBLES DE OTROS PILOTOS"));
                }
            }
        }
        if (!transponder.isEmpty()) {
            linea(0, QString());
            linea(0, QString());
            linea(2, platform::Translate("CONFLICTO DE TRANSPONDER"));
            linea(0, QString());
            for (const QString &t : ordenadas(transponder))
                linea(2, t);
        }
        // One heat with a conflict of either kind marks the whole report, and later heats without
        // conflicts do not undo it.
        if (frecuencia.isEmpty() && transponder.isEmpty())
            linea(3, platform::Translate("No hay conflictos"));
        else
            conflictos = true;
        linea(0, QString());
        linea(0, QString());
    }
    // Placed after the loop, so the lines are complete in informe_ even when nothing is shown.
    if (nuncaMostrar)
        return false;
    // A report without conflicts appears only if the caller asks for it and
    // MostrarConflictosVacios is on as well.
    const bool mostrar = conflictos || (mostrarVacio && MostrarConflictosVacios);
    if (mostrar)
        Servicios().MostrarInforme(TituloInforme, informe_);
    return mostrar;
}

}  // namespace manager
