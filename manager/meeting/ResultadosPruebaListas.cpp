// The stage result lists of the results page: the results query, loading, classifying and completing a list, and
// the loaders of a final's promoted drivers.

#include "ResultadosPrueba.h"

#include "SqlQuery.h"
#include "uClasificacion.h"
#include "uDatos.h"

#include <map>
#include <tuple>

using platform::SqlQuery;

namespace manager {

// Builds the query text and its values together, so each placeholder added to the text has its
// value appended in the same branch. An unknown stage gives an empty statement and leaves the
// title alone. A manga of 0 means all heats.
platform::SqlStatement ResultadosPrueba::ConsultaResultados(int etapa, int grupo, int manga, QString *titulo) const
{
    platform::SqlBindings valores{{QStringLiteral(":prueba"), prueba_->prueba_id}};
    const TPrueba &p = *prueba_;
    const QString ordenDefecto = QStringLiteral(" ORDER BY r.descalificado, r.posicion, r.numero_carrera");
    QString tipos, filtroSerie, filtroFinal, orden = ordenDefecto, desde, t;
    switch (etapa) {
    case EtapaMangas:
        t = QStringLiteral("Resultados en mangas de clasificación");
        tipos = EsFormatoQ() ? QStringLiteral("2") : QStringLiteral("0");
        break;
    case EtapaQn:
        t = QStringLiteral("Resultados en Preclasificatorias");
        tipos = QStringLiteral("2");
        // In heat format 1 the group selects runs 1 and 2 together or run 3 alone, and any other
        // group reads all runs. In the other formats the group is the run number itself.
        if (p.formato_mangas != 1) {
            filtroSerie = QStringLiteral(" AND r.numero_carrera=:serie");
            valores.append({QStringLiteral(":serie"), grupo});
        } else if (grupo == 1 || grupo == 2) {
            filtroSerie = QStringLiteral(" AND r.numero_carrera<3");
        } else if (grupo == 3) {
            filtroSerie = QStringLiteral(" AND r.numero_carrera=3");
        }
        break;
    case EtapaParaFinales:
        t = QStringLiteral("Clasificacion para finales");
        tipos = QStringLiteral("2,0");
        orden = QStringLiteral(" ORDER BY r.descalificado, r.posicion, r.tipo_carrera DESC, r.numero_carrera");
        break;
    case EtapaPremangas:
        t = QStringLiteral("Resultados en Preclasificatorias");
        tipos = QStringLiteral("4");
        break;
    case EtapaFinales: {
        t = QStringLiteral("Resultados en las finales");
        tipos = QStringLiteral("1");
        // Group 0 takes the final from the entry; a higher group takes it from INSCRIPCION_FINAL,
        // where a driver can have a row for each group.
        const bool conFinal = grupo > 0;
        const QString f = conFinal ? QStringLiteral("f.final") : QStringLiteral("i.final");
        if (conFinal) {
            desde = QStringLiteral(", INSCRIPCION_FINAL f");
            // Each result once: the entry's own final row of the group, in the final the run was raced in.
            filtroFinal = QStringLiteral(" AND f.inscripcion_id=r.inscripcion_id AND f.prueba_id=i.prueba_id AND f.final=r.grupo");
            // Groups count from 1 here but are stored from 0: group 2 reads the rows with serie 1
            // and, further down, the results of run 2.
            if (p.finales_reagrupadas) {
                filtroFinal += QStringLiteral(" AND f.serie=:grupo");
                valores.append({QStringLiteral(":grupo"), grupo - 1});
            }
        }
        // Unless ranking is by result alone, rows come final by final. With several legs or a
        // single final asked for, a driver's rows are kept together for the series classification;
        // otherwise they follow the finishing position.
        if (p.clasificar_por_resultado)
            orden = ordenDefecto;
        else if (EsFormatoQConTripleA() || manga != 0 || p.series_final > 1)
            orden = QStringLiteral(" ORDER BY r.descalificado, ") + f + QStringLiteral(", i.inscripcion_id, r.posicion");
        else
            orden = (conFinal ? QString() : QStringLiteral(" AND i.final=r.grupo ")) +
                    QStringLiteral(" ORDER BY r.descalificado, ") + f + QStringLiteral(", r.posicion");
        if (p.finales_reagrupadas && grupo > 0) {
            filtroSerie = QStringLiteral(" AND r.numero_carrera=:serie");
            valores.append({QStringLiteral(":serie"), grupo});
        }
        break;
    }
    default:
        return {};
    }
    if (titulo)
        *titulo = t;
    // The ordering text is appended last, since one finals variant begins with a further condition
    // and must still follow the rest of the WHERE clause.
    QString sql = QStringLiteral("SELECT p.nombre, p.nick, i.puntos, r.* FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i, PILOTO p") +
                  desde + QStringLiteral(" WHERE r.tipo_carrera IN (") + tipos + QLatin1Char(')') + filtroSerie +
                  QStringLiteral(" AND r.inscripcion_id=i.inscripcion_id AND i.piloto_id=p.piloto_id AND i.prueba_id=:prueba") +
                  filtroFinal;
    if (manga != 0) {
        sql += QStringLiteral(" AND r.grupo=:manga");
        valores.append({QStringLiteral(":manga"), manga});
    }
    return {sql + orden, valores};
}

// Refills a list from the database: it clears the list, reads the rows, drops those of runs not
// yet raced, classifies, and adds the drivers without a result. The order matters, because the
// drivers added at the end must stay below the classified ones.
void ResultadosPrueba::CargarClasificacion(TListaClasificacion *lista, int etapa)
{
    if (!lista)
        return;
    lista->Clear();
    // Another reader's own list is nobody's view.
    if (const int codigo = CodigoLista(lista); codigo >= 0)
        Recargado(codigo);
    // Translates the position of the list into the group number the query expects. In heat format
    // 1, lists 0 and 1 give group 1 and list 2 gives group 3; in format 2, list 2 gives group 2.
    // For finals, group index 0 gives group 1 and the overall list gives 0.
    int grupo = 0;
    const int indice = IndiceListaEtapa(lista);
    if (etapa == EtapaFinales) {
        const int g = IndiceGrupoFinal(lista);
        grupo = g >= 0 ? g + 1 : 0;
    } else if (EsFormatoQ() && etapa != EtapaMangas) {
        if (prueba_->formato_mangas == 1)
            grupo = (indice == 0 || indice == 1) ? 1 : indice == 2 ? 3 : 0;
        else if (prueba_->formato_mangas == 2)
            grupo = indice == 0 ? 1 : std::max(indice, 0);
    } else if (indice == 0) {
        grupo = 1;
    }
    // An unknown stage yields no SQL, and the list then stays empty.
    const platform::SqlStatement consulta = ConsultaResultados(etapa, grupo, 0, &lista->Titulo);
    if (consulta.sql.isEmpty())
        return;
    SqlQuery q(datos_.DB(), consulta.sql);
    q.Bind(consulta.values).Exec();
    std::vector<std::unique_ptr<TResultadoCarrera>> leidos;
    while (q.Next()) {
        auto r = std::make_unique<TResultadoCarrera>();
        r->LeerRegistro(q);
        leidos.push_back(std::move(r));
    }
    q.Finish();
    // The blank row of a run that has not ended (written by a repair, or by the launch before the timing program
    // stores the run) is no result: the run is not raced. The finals' views judge their rows themselves.
    TCarrerasTerminadas terminadas;
    // Only a row with no laps, no time and no disqualification is in doubt. It is dropped when its
    // run is unknown or unfinished, and kept once the race is closed.
    auto sinCorrer = [&](const TResultadoCarrera &r) {
        if (prueba_->cerrada || etapa == EtapaFinales || r.numero_vueltas > 0 || r.tiempo_total > 0 || r.descalificado)
            return false;
        // The finished runs are fetched at the first doubtful row, so a list without any needs no
        // extra query.
        if (!terminadas)
            terminadas = datos_.CarrerasTerminadas(prueba_->prueba_id);
        const auto it = terminadas->find(std::make_tuple(r.tipo_carrera, r.grupo, r.numero_carrera));
        return it == terminadas->end() || !it->second;
    };
    for (auto &r : leidos)
        if (!sinCorrer(*r))
            lista->Add(std::move(r));
    Clasificar(*lista, etapa);
    CompletarSinResultado(*lista, etapa);
}

// The order follows the dependencies: stages and entries first, then pre-qualifying, heats and
// finals, because completing a later list takes its missing drivers from the earlier ones.
void ResultadosPrueba::CargarClasificaciones()
{
    AjustarEtapas(NumRondasQ());
    CargarInscripciones();
    CargarClasificacion(ListasEtapa[0].get(), EtapaPremangas);
    CargarClasificacion(&ClasificacionMangas, EtapaMangas);
    CargarClasificacion(&ClasificacionFinales, EtapaFinales);
}

// Sorts the list with the rule for the stage and format. Slot mode accumulates the runs, while the
// other modes count the best runs or the best single result. Stages without a case here keep the
// order of the query.
void ResultadosPrueba::Clasificar(TListaClasificacion &l, int etapa)
{
    const TPrueba &p = *prueba_;
    const QSqlDatabase db = datos_.DB();
    const bool slot = ModoSlot();
    auto acumulado = [&l](int modo) {
        if (modo == 0)
            ClasificarAcumuladoVueltas(l);
        else
            ClasificarAcumuladoTiempo(l);
    };
    auto seriesFinales = [&](bool comoMangas) {
        ClasificarSeries(l, p.series_final_puntuan, p.tipo_clasificacion_series_finales, p.desempate_resultados_tripleA,
                         comoMangas ? 0 : p.tipo_clasificacion_final, db, p.puntuacion_series_finales, comoMangas);
    };
    switch (etapa) {
    case EtapaMangas:
    case EtapaQn:
        if (slot)
            acumulado(p.tipo_clasificacion_mangas);
        else
            ClasificarSeries(l, p.series_mangas_puntuan, p.tipo_clasificacion_series_mangas, false, p.tipo_clasificacion_mangas,
                             db, p.puntuacion_series_mangas, true);
        break;
    case EtapaFinales:
        if (slot) {
            acumulado(p.tipo_clasificacion_final);
        } else if (p.finales_reagrupadas || p.clasificar_por_resultado) {
            // Position points need positions counted afresh, so the renumbering has to come before
            // the series classification that reads them.
            if (p.finales_reagrupadas && p.tipo_clasificacion_series_finales == 2)
                RenumerarPosicionesFinales(l);
            if (p.tipo_clasificacion_final == 0)
                seriesFinales(true);
            else
                ClasificarMejorResultadoTiempo(l);
        } else if (p.formato_carrera == 2) {
            if (p.tipo_clasificacion_final == 0)
                ClasificarEscalera(l);
            else
                ClasificarEscaleraTiempo(l);
        } else if (EsFormatoQConTripleA() || p.tipo_clasificacion_series_finales == 2 || p.series_final >= 2) {
            if (p.tipo_clasificacion_final == 0)
                seriesFinales(false);
        }
        break;
    case EtapaPremangas:
        if (slot)
            ClasificarAcumuladoTiempo(l);
        else
            ClasificarMejorResultadoTiempo(l);
        break;
    default:
        break;
    }
}

// Only the driver's identity is filled in; laps, time and position keep the defaults of a new
// result.
PResultado ResultadosPrueba::ResultadoVacio(const TInscripcion &e)
{
    auto r = std::make_unique<TResultadoCarrera>();
    r->inscripcion_id = e.inscripcion_id;
    r->nombre = e.nombre;
    r->Titulo = e.nombre;
    r->piloto_id = e.piloto_id;
    return r;
}

// Appends drivers who have no result, in the order of an earlier classification: pre-qualifying
// for the heats, and the heats, or failing those pre-qualifying, for the finals.
void ResultadosPrueba::CompletarSinResultado(TListaClasificacion &lista, int etapa)
{
    const TListaClasificacion *origen = nullptr;
    const TListaClasificacion *premangas = ListasEtapa.empty() ? nullptr : ListasEtapa[0].get();
    if (etapa == EtapaMangas || etapa == EtapaQn || etapa == EtapaParaFinales) {
        if (premangas && premangas->Count() > 0)
            origen = premangas;
    } else if (etapa == EtapaFinales) {
        if (ClasificacionMangas.Count() > 0)
            origen = &ClasificacionMangas;
        else if (premangas && premangas->Count() > 0)
            origen = premangas;
    }
    // A list cannot complete itself, and adding to it while walking its items would invalidate the
    // loop.
    if (origen == &lista)
        return;
    // With no earlier classification to follow, the missing drivers are added in entry order.
    if (!origen) {
        for (const TInscripcion *e : Inscripciones)
            if (!BuscarResultado(lista, e->inscripcion_id))
                lista.Add(ResultadoVacio(*e));
        return;
    }
    for (const auto &r : origen->Items) {
        const TInscripcion *e = Inscripciones.Buscar(r->inscripcion_id);
        if (e && !BuscarResultado(lista, e->inscripcion_id))
            lista.Add(ResultadoVacio(*e));
    }
}

// Heat format 1 always has three runs, matching the runs 1, 2 and 3 that SeriesDeEtapa splits
// between its stages; format 2 has one run per qualifying round.
int ResultadosPrueba::SeriesPorManga() const
{
    const TPrueba &p = *prueba_;
    if (EsFormatoQ()) {
        if (p.formato_mangas == 1)
            return 3;
        if (p.formato_mangas == 2)
            return p.num_qualifies;
    }
    return p.num_series_por_manga;
}

// Splits the first leg of a final into the drivers who move up and the rest. With cuantos at 2,
// the first two rows go up and the third and later ones stay. Both lists are added to, not
// cleared, and final 1 is skipped because no final lies above it.
void ResultadosPrueba::CargarResultadosFinal(TListaClasificacion &promocionados, TListaClasificacion &resto, int cuantos, int final)
{
    if (final == 1)
        return;
    SqlQuery q = datos_.SQLResultadosSerie(1, prueba_->prueba_id, 1, final);
    for (int n = 0; q.Next(); ++n) {
        auto r = std::make_unique<TResultadoCarrera>();
        r->LeerRegistro(q);
        (n < cuantos ? promocionados : resto).Add(std::move(r));
    }
}

// Makes the same split as CargarResultadosFinal, but over all legs of the final, classified
// together.
void ResultadosPrueba::CargarClasificacionFinal(TListaClasificacion &promocionados, TListaClasificacion &resto, int cuantos,
                                                int final)
{
    if (final == 1)
        return;
    const platform::SqlStatement consulta = ConsultaResultados(EtapaFinales, 0, final);
    SqlQuery q(datos_.DB(), consulta.sql);
    q.Bind(consulta.values).Exec();
    TListaClasificacion todos;
    while (q.Next()) {
        auto r = std::make_unique<TResultadoCarrera>();
        r->LeerRegistro(q);
        todos.Add(std::move(r));
    }
    q.Finish();
    // Only finals ranked by laps are classified as a series; with another rule the split follows
    // the order of the query.
    if (prueba_->tipo_clasificacion_final == 0)
        ClasificarSeries(todos, prueba_->series_final_puntuan, prueba_->tipo_clasificacion_series_finales,
                         prueba_->desempate_resultados_tripleA, 0, datos_.DB(), prueba_->puntuacion_series_finales, false);
    int n = 0;
    // The results are moved out of the local list, so each one ends up owned by exactly one of the
    // two targets.
    for (auto &r : todos.Items)
        (n++ < cuantos ? promocionados : resto).Add(std::move(r));
}

}  // namespace manager
