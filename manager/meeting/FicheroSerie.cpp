/*
 * Turns a run into the text the timing program reads: a file name chosen by heat type and race
 * format, and a list of "key: value" lines. The settings of the run's stage are picked once and
 * then written out with the grid and, for heats that are not finals, the classification so far.
 * Building the lines also changes state: the run gets its duration and date and is saved, and the
 * heat's entries are put in start order. The save has to come before the line with the run's id,
 * and the start order before the car lines, so these steps cannot be swapped.
 */
#include "FicheroSerie.h"

#include "ManagerGlobal.h"
#include "ResultadosPrueba.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "TextFile.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uOrdenSalida.h"

#include <cmath>

namespace manager {

namespace {

// Rounded to the nearest whole number, halves to even.
int Redondear(double valor) { return int(std::nearbyint(valor)); }

// Outside slot mode these types take their car numbers from the entry's slot; the other types are
// numbered by grid order.
bool EsManga(int tipo) { return tipo == 0 || tipo == 2 || tipo == 4; }

// The stage's settings of a run: a final, a pre-qualifying heat, or another heat.
struct Parametros {
    int salida = 0;
    int intervalo = 0;
    int clasificacion = 0;
    // Laps when tipoDuracion is 1, else minutes, which the file gives as seconds.
    double duracion = 0;
    int tipoDuracion = 0;
    int autoInicio = 0;
    int maxLanzada = 0;
    int vueltasRapidas = 0, metodo = 0, consecutivas = 0;
};

// Chooses the race's settings by heat type: 1 takes those of the finals, 4 the pre-qualifying
// ones, and any other type those of the qualifying heats.
Parametros ParametrosDe(const TPrueba &p, const TManga &m)
{
    Parametros r;
    if (m.tipo_carrera == 1) {
        r.salida = p.tipo_salida_final;
        r.intervalo = p.tiempo_entre_pilotos_finales;
        r.clasificacion = p.tipo_clasificacion_final;
        // Under race format 4 the final with number 1 lasts 6, whatever duration the race sets for
        // its finals; when timed, the file then says 360.
        r.duracion = p.formato_carrera == 4 && m.numero == 1 ? 6.0 : p.duracion_finales;
        r.tipoDuracion = p.tipo_duracion_finales;
        r.autoInicio = p.inicio_automatico_finales;
        r.maxLanzada = p.tiempo_max_lanzada_finales;
        r.vueltasRapidas = p.Vueltas_rapidas_clasificacion_final;
        r.metodo = p.Vueltas_rapidas_metodo_final;
        r.consecutivas = p.Vueltas_rapidas_consecutivas_final;
    } else if (m.tipo_carrera == 4) {
        // Start type 0, classification 1, a timed duration and method 0 are fixed for this stage.
        // Its start interval, automatic start and staggered limit are shared with the qualifying
        // heats.
        r.salida = 0;
        r.intervalo = p.tiempo_entre_pilotos_mangas;
        r.clasificacion = 1;
        r.duracion = p.duracion_premangas;
        r.tipoDuracion = 0;
        r.autoInicio = p.inicio_automatico_mangas;
        r.maxLanzada = p.tiempo_max_lanzada_mangas;
        r.vueltasRapidas = p.vueltas_clasificacion_entreno;
        r.metodo = 0;
        r.consecutivas = p.vueltas_clasificacion_entreno_consecutivas;
    } else {
        r.salida = p.tipo_salida_mangas;
        r.intervalo = p.tiempo_entre_pilotos_mangas;
        r.clasificacion = p.tipo_clasificacion_mangas;
        r.duracion = p.duracion_mangas;
        r.tipoDuracion = p.tipo_duracion_mangas;
        r.autoInicio = p.inicio_automatico_mangas;
        r.maxLanzada = p.tiempo_max_lanzada_mangas;
        r.vueltasRapidas = p.Vueltas_rapidas_clasificacion_manga;
        r.metodo = p.Vueltas_rapidas_metodo_manga;
        r.consecutivas = p.Vueltas_rapidas_consecutivas_manga;
    }
    return r;
}

QString LineaClave(const char *clave, const QString &valor) { return QString::fromLatin1(clave) + QStringLiteral(": ") + valor; }
QString LineaClave(const char *clave, int valor) { return LineaClave(clave, QString::number(valor)); }

}  // namespace

// Picks a suffix by heat type and puts it after the heat's own file name. Leg 2 of "Final_B" in a
// race with three legs per final gives "Final_B.Serie.2.rcf"; with a single leg it is
// "Final_B.rcf".
QString NombreFicheroSerie(const ResultadosPrueba &r, const QString &carpeta, const TSerie &serie)
{
    const TPrueba &p = r.Prueba();
    const TManga &m = serie.Manga;
    const QString pierna = QString::number(serie.numero_carrera);
    QString sufijo;
    switch (m.tipo_carrera) {
    case 0:
    case 4: sufijo = QStringLiteral(".Serie.") + pierna + QStringLiteral(".rcf"); break;
    // With format 1 the two rounds need different names, or one would overwrite the other's file.
    // Stage 2 takes the fixed ".Serie.1", whatever its leg number, and the earlier round carries
    // its leg behind a prefix of its own.
    case 2:
        if (p.formato_mangas != 1)
            sufijo = QStringLiteral(".Serie.") + pierna + QStringLiteral(".rcf");
        else if (r.EtapaDeManga(m) == 2)
            sufijo = QStringLiteral(".Serie.1.rcf");
        else
            sufijo = QStringLiteral(".Preclasificacion.Serie.") + pierna + QStringLiteral(".rcf");
        break;
    default:
        // With Formato_final set, the final with number 1 carries its leg number even when
        // series_final is 1.
        if ((p.Formato_final && m.numero == 1) || p.series_final > 1)
            sufijo = QStringLiteral(".Serie.") + pierna + QStringLiteral(".rcf");
        else
            sufijo = QStringLiteral(".rcf");
        break;
    }
    return QDir(carpeta).filePath(EspaciosAGuiones(m.NombreFichero()) + sufijo);
}

// Laps and times are the result's in either case. Without an entry the race number is 0 and the
// licence empty. The position of a field is its only label in the file, so the order must stay as
// it is.
QStringList CamposTQ(const TResultadoCarrera &res, const TInscripcion *e, int septimo)
{
    return {e ? e->nombre : res.nombre,
            QString::number(res.numero_vueltas),
            TiempoATexto(res.tiempo_total),
            TiempoATexto(res.tiempo_mejor),
            QString::number(e ? e->piloto_id : res.piloto_id),
            e ? e->nick : res.nick,
            QString::number(septimo),
            QString::number(e ? e->dorsal : 0),
            e ? e->licencia : QString()};
}

bool TFicheroSerie::InicioAutomatico(const TSerie &serie) const
{
    // Pre-qualifying heats pass this test too, since only type 1 is left out.
    return serie.Manga.tipo_carrera != 1 && TiempoSiguienteCarrera > 0 && r_.Prueba().inicio_automatico_mangas != 0;
}

// Does the database steps first and then collects the lines. Calling it just to see the text still
// saves the run and applies the start order.
QStringList TFicheroSerie::Lineas(TSerie &serie, const std::function<void(TInscripcion &)> &mostrar)
{
    TPrueba &p = r_.Prueba();
    TManga &m = serie.Manga;
    const int etapa = r_.EtapaDeManga(m);

    // The classification the file lists to the timing program.
    TListaClasificacion *tq = nullptr;
    // Qualifying heats and Qn rounds list the qualifying classification, pre-qualifying heats that
    // of the first stage. For finals, or a pre-qualifying heat when the race has no stage lists,
    // tq stays null and no TQ lines are written.
    if (m.tipo_carrera == 0 || m.tipo_carrera == 2) {
        tq = &r_.ClasificacionMangas;
        r_.CargarClasificacion(tq, EtapaMangas);
    } else if (m.tipo_carrera == 4 && !r_.ListasEtapa.empty()) {
        tq = r_.ListasEtapa[0].get();
        r_.CargarClasificacion(tq, EtapaPremangas);
    }

    const Parametros par = ParametrosDe(p, m);
    serie.duracion = par.duracion;
    serie.tipo_duracion = par.tipoDuracion;
    // A run already raced, handed over again to be reviewed, keeps the start it was raced at: its results page and
    // the schedule read it, and a new race sets it again at its start.
    QDateTime inicio = QDateTime::currentDateTime();
    // A run without an id has no stored row to look up, so the current time stands.
    if (serie.carrera_id > 0) {
        platform::SqlQuery q(r_.Datos().DB(), QStringLiteral("SELECT fecha, fecha_fin FROM CARRERA WHERE carrera_id=:c"));
        q.Bind({{QStringLiteral(":c"), serie.carrera_id}}).Exec();
        // Both dates must be set: a run with a start but no end does not count as raced and is
        // stamped with the current time.
        if (q.Next() && !q.Value(1).isNull() && !q.Value(0).isNull())
            inicio = platform::SqlDateFromValue(q.Value(0));
    }
    serie.fecha = inicio;
    // Must come before the "run" line below, which writes the id a new run gets here.
    serie.Grabar();

    // In races whose Qn rounds are reordered, the round's node names the heat.
    QString prefijo;
    // A heat without a node, or whose node has no parent, keeps an empty prefix and is shown by
    // its own name.
    if (p.formato_mangas == 2 && m.tipo_carrera != 4)
        if (const NodoCarrera *n = r_.NodoDeManga(&m); n && n->Padre)
            prefijo = n->Padre->Texto + QLatin1Char('.');

    QStringList l;
    l << LineaClave("raceName", p.nombre);
    l << QStringLiteral("description: %1 - %2").arg(p.nombre, prefijo + serie.Nombre());
    l << LineaClave("championshipName", p.NombreCampeonato);
    l << LineaClave("eventName", p.NombreEvento());
    l << LineaClave("lemans", par.salida);
    l << QStringLiteral("manager: KOLGEST");
    l << LineaClave("run", serie.carrera_id);
    l << LineaClave("race", p.prueba_id);
    l << LineaClave("heat", m.numero);
    l << LineaClave("heatName", prefijo + m.Nombre());
    l << LineaClave("leg", serie.numero_carrera);
    l << LineaClave("final", m.tipo_carrera);
    l << LineaClave("StartInterval", par.intervalo);
    l << LineaClave("TimeToFinish", p.tiempo_max_ultima_vuelta);
    l << LineaClave("classification", par.clasificacion);
    // Laps are written with their unit and times as bare seconds: 12 laps gives "duration: 12
    // laps", 7.5 minutes gives "duration: 450".
    if (par.tipoDuracion == 1)
        l << QStringLiteral("duration: %1 laps").arg(Redondear(par.duracion));
    else
        l << LineaClave("duration", Redondear(par.duracion * 60));
    l << LineaClave("min_lap_time", QString::number(p.tiempo_minimo_vuelta, 'f', 3));
    l << LineaClave("training_mode", p.tipo_salida_entreno);
    l << LineaClave("training_duration", Redondear(p.duracion_entreno * 60));
    l << LineaClave("auto_start", par.autoInicio != 0 ? 1 : 0);
    l << LineaClave("StaggeredMaxTimeStart", par.maxLanzada);
    l << LineaClave("BestLapCount", par.vueltasRapidas);
    l << LineaClave("BestLapMethod", par.metodo);
    l << LineaClave("BestLapConsecutive", par.consecutivas);
    l << LineaClave("ClassName", NombreClaseDe(p.clase_id));
    l << LineaClave("ClassId", p.clase_id);
    l << QStringLiteral("cars: ") + QString::number(m.Inscripciones.size());

    // The grid.
    const bool slot = r_.ModoSlot();
    if (m.tipo_carrera == 1)
        r_.CargarDorsalesFinal(m);
    // Sets the start positions that the sort below and the slot-mode car numbers read, so it has
    // to run before both.
    TOrdenSalida(p, slot, mostrar).Aplicar(serie, etapa);
    // Stable, so that entries with equal start positions keep the order they had.
    std::stable_sort(m.Inscripciones.begin(), m.Inscripciones.end(),
                     [](const TInscripcion *a, const TInscripcion *b) { return a->posicion_salida < b->posicion_salida; });
    // In the third leg of such a final, a driver who has already won two legs gets no car line.
    // The others keep their grid numbers: outside slot mode, leaving out the second car gives 1,
    // 3, 4.
    const bool sinGanador = r_.EsFormatoQConTripleA() && m.tipo_carrera == 1 && serie.numero_carrera == 3;
    int anterior = 0;
    for (qsizetype i = 0; i < m.Inscripciones.size(); ++i) {
        const TInscripcion &e = *m.Inscripciones[i];
        // The number is the start position in slot mode, the entry's slot in heats (slot 1 for
        // type 0, that of the round for type 2, slot 0 for type 4), and the place in the grid,
        // from 1, in finals.
        int numero = 0;
        if (slot)
            numero = e.posicion_salida;
        else if (EsManga(m.tipo_carrera))
            numero = e.GetSlot(m.tipo_carrera == 0 ? 1 : m.tipo_carrera == 2 ? etapa : 0);
        else
            numero = int(i) + 1;
        // A heat entry without a slot takes the number after the previous car: slots 3, 0, 0 are
        // written as 3, 4, 5.
        if (EsManga(m.tipo_carrera) && !slot && numero == 0)
            numero = anterior + 1;
        anterior = numero;
        if (sinGanador && m.GanoDosSeries(e))
            continue;
        // A blank transponder is written as 0, so that the field is not missing between its
        // neighbours.
        const QString transponder = e.transponder.trimmed().isEmpty() ? QStringLiteral("0") : e.transponder.trimmed();
        l << QStringLiteral("car: %1 %2 %3 %4 %5")
                 .arg(numero)
                 .arg(e.inscripcion_id)
                 .arg(transponder)
                 .arg(e.frecuencia)
                 .arg(e.nick.isEmpty() ? e.nombre : e.nick);
    }

    l << QStringLiteral("championshipGuid:") + GuidAHex(p.GuidCampeonato);
    l << QStringLiteral("raceGuid:") + GuidAHex(p.guid_code);
    // A race without an event, or whose event has a null id, gets neither of these two lines.
    if (p.Evento && !GuidNulo(p.Evento->evento_id)) {
        l << QStringLiteral("eventoGuid:") + GuidAHex(p.Evento->evento_id);
        l << QStringLiteral("raceNum:%1/%2").arg(serie.numeracion).arg(p.Evento->MaxNumeracion());
    }
    if (tq) {
        // A negative MaxTQ counts as 0. With 8 classified rows and MaxTQ at 5, five lines follow;
        // with 3 rows, three.
        const int filas = std::min(tq->Count(), std::max(MaxTQ, 0));
        l << QStringLiteral("TQCount: ") + QString::number(filas);
        for (int i = 0; i < filas; ++i) {
            const TResultadoCarrera &res = *(*tq)[i];
            // A run's line has ten fields: numero_corredor goes in as the seventh, and
            // numero_carrera is added here as the tenth.
            l << QStringLiteral("TQ: ") + (CamposTQ(res, r_.Inscripciones.Buscar(res.inscripcion_id), res.numero_corredor)
                                           << QString::number(res.numero_carrera))
                                              .join(QLatin1Char('\t'));
        }
    }
    return l;
}

void TFicheroSerie::Escribir(TSerie &serie, const QString &ruta, const std::function<void(TInscripcion &)> &mostrar)
{
    // The lines are complete before the file is touched, so when saving fails the database steps
    // have already been done.
    platform::SaveUnicodeLines(ruta, Lineas(serie, mostrar));
}

}  // namespace manager
