// Run results: the record, its row, the lists and the orderings.

#include "uResultadoCarrera.h"

#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uLogGestor.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace manager {

namespace {

// Times are fractions of a day, so their difference cannot be returned as an int like those of the
// other keys: it would be cut to 0.
int SignoTiempo(double a, double b)
{
    if (a < b)
        return -1;
    return a > b ? 1 : 0;
}

int CompararDescalificado(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    // False counts as 0 and true as 1, which puts disqualified results after the rest.
    return int(a.descalificado) - int(b.descalificado);
}

// Best laps: both 0 equal, a 0 after a positive one, faster first.
int CompararMejorVuelta(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    if (a.tiempo_mejor <= 0 && b.tiempo_mejor <= 0)
        return 0;
    if (a.tiempo_mejor <= 0)
        return 1;
    if (b.tiempo_mejor <= 0)
        return -1;
    return SignoTiempo(a.tiempo_mejor, b.tiempo_mejor);
}

// The integer division pairs the finals: group 1 gives level 1, groups 2 and 3 give 2, groups 4
// and 5 give 3.
int NivelEscalera(int final) { return (final + 2) / 2; }

}  // namespace

std::int64_t DiasAMs(double dias)
{
    // Negative times mirror the positive ones, so a half rounds away from zero on both sides: 1.5
    // ms gives 2 and -1.5 ms gives -2.
    if (dias < 0)
        return -DiasAMs(-dias);
    // 61.2345 s held in days comes back as 61234.4999...: round away the division's noise before the half-up.
    const double ms = std::round(dias * 86400000.0 * 1e6) / 1e6;
    // The cast truncates, so adding 0.5 rounds to the nearest: the cleaned 61234.5 becomes 61235,
    // while the raw 61234.4999... would have ended as 61234.
    return static_cast<std::int64_t>(ms + 0.5);
}

// The label depends on tipo_carrera, which must therefore be set first; changing the type
// afterwards leaves the old label until this is called again.
void TResultadoCarrera::SetGrupo(int g)
{
    grupo = g;
    if (tipo_carrera == 0 || tipo_carrera == 2)
        NombreManga = platform::Translate("Manga %1").arg(LetraManga(g));
    else if (tipo_carrera == 4)
        NombreManga = LetraManga(g);
    else
        NombreManga = platform::Translate("Final %1").arg(LetraManga(g));
}

void TResultadoCarrera::LeerRegistro(const platform::SqlQuery &q)
{
    inscripcion_id = q.Value(QStringLiteral("inscripcion_id")).toInt();
    nombre = q.Value(QStringLiteral("nombre")).toString().trimmed();
    nick = q.Value(QStringLiteral("nick")).toString().trimmed();
    Titulo = NombreConApodo(nombre, nick);
    tipo_carrera = q.Value(QStringLiteral("tipo_carrera")).toInt();
    numero_carrera = q.Value(QStringLiteral("numero_carrera")).toInt();
    // Has to follow the reading of tipo_carrera, from which the label is built.
    SetGrupo(q.Value(QStringLiteral("grupo")).toInt());
    posicion = q.Value(QStringLiteral("posicion")).toInt();
    numero_corredor = q.Value(QStringLiteral("numero_corredor")).toInt();
    numero_vueltas = q.Value(QStringLiteral("numero_vueltas")).toInt();
    // The row holds whole milliseconds and the record holds days; Grabar converts back with
    // DiasAMs.
    tiempo_total = MsADias(q.Value(QStringLiteral("tiempo_total")).toLongLong());
    tiempo_medio = MsADias(q.Value(QStringLiteral("tiempo_medio")).toLongLong());
    tiempo_mejor = MsADias(q.Value(QStringLiteral("tiempo_mejor")).toLongLong());
    desviacionstd = MsADias(q.Value(QStringLiteral("desviacionstd")).toLongLong());
    vuelta_mejor = q.Value(QStringLiteral("vuelta_mejor")).toInt();
    posicion_salida = q.Value(QStringLiteral("posicion_salida")).toInt();
    tramo = q.Value(QStringLiteral("tramo")).toInt();
    descalificado = q.Value(QStringLiteral("descalificado")).toInt() != 0;
    // A result without laps gets no points, whatever the row says.
    puntos = numero_vueltas > 0 ? q.Value(QStringLiteral("puntos")).toInt() : 0;
}

void TResultadoCarrera::Grabar(const QSqlDatabase &db) const
{
    // These four values identify the row; the lookup, the delete and the insert all use them, so
    // at most one row per key is left by a save.
    const platform::SqlBindings clave{{QStringLiteral(":i"), inscripcion_id},
                                      {QStringLiteral(":t"), tipo_carrera},
                                      {QStringLiteral(":g"), grupo},
                                      {QStringLiteral(":n"), numero_carrera}};
    // Delete and insert belong to one transaction, committed only at the end, so that the old row
    // is not given up without its replacement.
    platform::SqlTransaction t(db);
    // The row replaced keeps its run and circuit: readers find a run's results by the run's id.
    QVariant carrera, circuito;
    {
        // The ids must be fetched before the delete removes them. With no earlier row both
        // variants stay null and go into the insert that way. The inner block ends the query
        // before the table is changed.
        platform::SqlQuery q(db, QStringLiteral("SELECT carrera_id, circuito_id FROM RESULTADO_CARRERA WHERE inscripcion_id=:i "
                                                "AND tipo_carrera=:t AND grupo=:g AND numero_carrera=:n"));
        q.Bind(clave).Exec();
        if (q.Next()) {
            carrera = q.Value(0);
            circuito = q.Value(1);
        }
    }
    platform::SqlExec(db,
                      QStringLiteral("DELETE FROM RESULTADO_CARRERA WHERE inscripcion_id=:i AND tipo_carrera=:t AND "
                                     "grupo=:g AND numero_carrera=:n"),
                      clave);
    // Starting from the key supplies :i, :t, :g and :n to the insert as well. The points are not
    // among the columns written.
    platform::SqlBindings valores = clave;
    valores << qMakePair(QStringLiteral(":c"), QVariant(numero_corredor))
            << qMakePair(QStringLiteral(":p"), QVariant(posicion))
            << qMakePair(QStringLiteral(":v"), QVariant(numero_vueltas))
            << qMakePair(QStringLiteral(":tt"), QVariant(qint64(DiasAMs(tiempo_total))))
            << qMakePair(QStringLiteral(":tm"), QVariant(qint64(DiasAMs(tiempo_medio))))
            << qMakePair(QStringLiteral(":tb"), QVariant(qint64(DiasAMs(tiempo_mejor))))
            << qMakePair(QStringLiteral(":vm"), QVariant(vuelta_mejor))
            << qMakePair(QStringLiteral(":ps"), QVariant(posicion_salida))
            << qMakePair(QStringLiteral(":tr"), QVariant(tramo))
            << qMakePair(QStringLiteral(":d"), QVariant(qint64(DiasAMs(desviacionstd))))
            << qMakePair(QStringLiteral(":q"), QVariant(descalificado ? 1 : 0))
            << qMakePair(QStringLiteral(":ca"), carrera) << qMakePair(QStringLiteral(":ci"), circuito);
    platform::SqlExec(db,
                      QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, "
                                     "numero_carrera, numero_corredor, posicion, numero_vueltas, tiempo_total, "
                                     "tiempo_medio, tiempo_mejor, vuelta_mejor, posicion_salida, tramo, desviacionstd, "
                                     "descalificado, carrera_id, circuito_id) VALUES (:i, :t, :g, :n, :c, :p, :v, :tt, :tm, "
                                     ":tb, :vm, :ps, :tr, :d, :q, :ca, :ci)"),
                      valores);
    t.Commit();
}

// Copies field by field, so a field added to the record must be added here too or the target keeps
// its old value. The points per series, PuntosSeries and PuntosOrdenados, are not copied.
void TResultadoCarrera::Assign(const TResultadoCarrera &o)
{
    inscripcion_id = o.inscripcion_id;
    tipo_carrera = o.tipo_carrera;
    posicion_salida = o.posicion_salida;
    Titulo = o.Titulo;
    nombre = o.nombre;
    nick = o.nick;
    NombreManga = o.NombreManga;
    piloto_id = o.piloto_id;
    grupo = o.grupo;
    numero_corredor = o.numero_corredor;
    numero_carrera = o.numero_carrera;
    posicion = o.posicion;
    numero_vueltas = o.numero_vueltas;
    tiempo_total = o.tiempo_total;
    tiempo_medio = o.tiempo_medio;
    tiempo_mejor = o.tiempo_mejor;
    vuelta_mejor = o.vuelta_mejor;
    puntos = o.puntos;
    tramo = o.tramo;
    descalificado = o.descalificado;
    desviacionstd = o.desviacionstd;
}

void TResultadoCarrera::OrdenarSeries()
{
    // Replaces any points read from the row with the sum over the series. Slots count from 1 up to
    // MaxSeriesPuntuan; slot 0 takes no part.
    puntos = 0;
    for (int n = 1; n <= MaxSeriesPuntuan; ++n)
        puntos += PuntosSeries[n].puntos;
    // The sort works on a copy, so PuntosSeries stays indexed by series.
    PuntosOrdenados = PuntosSeries;
    // Positive positions ascending, the others after them; the earliest on equal keys.
    auto antes = [](const TPuntosSerie &a, const TPuntosSerie &b) {
        if (a.posicion > 0 && b.posicion > 0)
            return a.posicion < b.posicion;
        return a.posicion > 0 && b.posicion <= 0;
    };
    // Selection sort: each round swaps the best remaining entry into place. Positions 3, 0, 1
    // become 1, 0, 3 and then 1, 3, 0, with the series lacking a position last.
    for (int lugar = 1; lugar <= MaxSeriesPuntuan; ++lugar) {
        int mejor = lugar;
        for (int j = lugar + 1; j <= MaxSeriesPuntuan; ++j)
            if (antes(PuntosOrdenados[j], PuntosOrdenados[mejor]))
                mejor = j;
        std::swap(PuntosOrdenados[lugar], PuntosOrdenados[mejor]);
    }
}

QString MarcaDescalificado() { return platform::Translate("DSQ"); }

QString TextoPuesto(const QString &puesto, bool descalificado)
{
    if (!descalificado)
        return puesto;
    // Place "3" gives the place, a space and the mark; an empty place gives the mark alone,
    // without a leading space.
    return puesto.isEmpty() ? MarcaDescalificado() : puesto + QLatin1Char(' ') + MarcaDescalificado();
}

// A percentage: a mean lap of 20 s with a deviation of 1 s gives 95, and equal laps give 100. It
// turns negative once the deviation exceeds the mean. The mean must not be 0.
double Consistencia(const TResultadoCarrera &r) { return (1 - r.desviacionstd / r.tiempo_medio) * 100; }

void DesviacionCombinada(TResultadoCarrera &fusion, const TResultadoCarrera &otro)
{
    // A single lap has no spread of its own, so fusion keeps its deviation. From two laps on, the
    // divisors below are also positive.
    if (otro.numero_vueltas < 2)
        return;
    const double a = fusion.numero_vueltas, x = fusion.tiempo_medio, s = fusion.desviacionstd;
    const double b = otro.numero_vueltas, y = otro.tiempo_medio, t = otro.desviacionstd;
    // The first term pools the spread inside each run, the second adds the distance between their
    // means. Laps 10, 10 and 12, 12 have no inner spread: 0 + 4 * 4 / (4 * 3) = 1.33, a deviation
    // of about 1.15, the same as for the four laps taken together. A fusion with no laps and no
    // deviation simply takes over t.
    const double varianza =
        (s * s * (a - 1) + t * t * (b - 1)) / (a + b - 1) + (x - y) * (x - y) * a * b / ((a + b) * (a + b - 1));
    // The square root of a negative variance would be NaN. One can arise when fusion has a
    // deviation but 0 laps, because a - 1 is then negative.
    fusion.desviacionstd = std::sqrt(std::max(0.0, varianza));
}

void AcumularResultado(TResultadoCarrera &fusion, const TResultadoCarrera &otro)
{
    // Must come before the additions, as it weighs fusion by the laps it had so far. The mean is
    // not updated here, so it has to be recomputed before another result is merged in.
    DesviacionCombinada(fusion, otro);
    fusion.numero_vueltas += otro.numero_vueltas;
    fusion.tiempo_total += otro.tiempo_total;
    // Best laps are added, not compared: 20 s and 21 s give 41 s.
    fusion.tiempo_mejor += otro.tiempo_mejor;
}

// With repeated entries the first one in list order is found; -1 means none.
int TListaClasificacion::IndiceInscripcion(int inscripcionId) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items[size_t(i)]->inscripcion_id == inscripcionId)
            return i;
    return -1;
}

// Draws a random start order. Passing the generator in lets a caller repeat a draw by using the
// same seed.
void TListaClasificacion::Barajar(std::mt19937 &aleatorio)
{
    const int n = Count();
    std::vector<int> posiciones(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        posiciones[size_t(i)] = i + 1;
    // Fisher-Yates shuffle of the numbers 1 to n: place j swaps with a random place from j to the
    // end. With n = 4 and j = 1 the draw is 0 to 2, so places 1 to 3 can be chosen. Leaving out
    // the places already settled is what makes all orders equally likely.
    for (int j = 0; j < n; ++j) {
        std::uniform_int_distribution<int> d(0, n - j - 1);
        std::swap(posiciones[size_t(j)], posiciones[size_t(j + d(aleatorio))]);
    }
    for (int i = 0; i < n; ++i) {
        Items[size_t(i)]->posicion_salida = posiciones[size_t(i)];
        Items[size_t(i)]->posicion = posiciones[size_t(i)];
    }
    // The results still stand in their old order here; sorting makes the list follow the numbers
    // just drawn.
    Ordenar(Items, CompararPosicionSalidaResultado);
}

void TListaClasificacion::Barajar()
{
    // Seeded once per run and then continued from call to call. The generator is shared without a
    // lock, so calls must not overlap between threads.
    static std::mt19937 aleatorio{std::random_device{}()};
    Barajar(aleatorio);
}

// The pointer is lent by the list and must not be used after the result is removed from it; null
// when the entry is not there.
TResultadoCarrera *BuscarResultado(const TListaClasificacion &lista, int inscripcionId)
{
    const int i = lista.IndiceInscripcion(inscripcionId);
    return i < 0 ? nullptr : lista[i];
}

// The first result of each entry stays and the order is kept: entries 5, 7, 5 become 5, 7. To keep
// a particular result, sort the list beforehand. Pointers to dropped results must not be used
// afterwards.
void QuitarRepetidos(TListaClasificacion &lista)
{
    std::vector<PResultado> quedan;
    std::unordered_map<int, bool> vistos;
    for (auto &r : lista.Items)
        if (vistos.emplace(r->inscripcion_id, true).second)
            quedan.push_back(std::move(r));
    quedan.shrink_to_fit();
    lista.Items = std::move(quedan);
}

void LogClasificacion(const TListaClasificacion &lista)
{
    // Leaves before any text is built or translated when the log is off.
    if (!LogGestorActivo())
        return;
    LogGestor(platform::Translate("Clasificacion: %1").arg(lista.Titulo));
    for (int i = 0; i < lista.Count(); ++i)
        LogGestor(platform::Translate("ix:%1; ins:%2: %3; salida: %4")
                      .arg(i)
                      .arg(lista[i]->inscripcion_id)
                      .arg(lista[i]->nombre)
                      .arg(lista[i]->posicion_salida));
}

// Only the first result of a group is looked at, so a group must hold results of a single entry.
// The pointer refers into Items and becomes invalid when groups are added or removed.
std::vector<TResultadoCarrera *> *TListaPilotos::BuscarPorInscripcion(int inscripcionId)
{
    for (auto &g : Items)
        if (!g.empty() && g.front()->inscripcion_id == inscripcionId)
            return &g;
    return nullptr;
}

// Same search for lists grouped by numero_carrera; the caller has to know which of the two keys
// the groups were built on.
std::vector<TResultadoCarrera *> *TListaPilotos::BuscarPorClave(int numeroCarrera)
{
    for (auto &g : Items)
        if (!g.empty() && g.front()->numero_carrera == numeroCarrera)
            return &g;
    return nullptr;
}

// A NULL column reads as 0 or as an empty text through the QVariant conversions.
void TResultadoSerieFinal::LeerRegistro(const platform::SqlQuery &q)
{
    prueba_id = q.Value(QStringLiteral("prueba_id")).toInt();
    club = q.Value(QStringLiteral("club")).toString().trimmed();
    piloto_id = q.Value(QStringLiteral("piloto_id")).toInt();
    nombre = q.Value(QStringLiteral("nombre")).toString().trimmed();
    nick = q.Value(QStringLiteral("nick")).toString().trimmed();
    final = q.Value(QStringLiteral("final")).toInt();
    posicion = q.Value(QStringLiteral("posicion")).toInt();
    descalificado = q.Value(QStringLiteral("descalificado")).toInt();
    posicion_grupo = q.Value(QStringLiteral("posicion_grupo")).toInt();
    puntos_grupo = q.Value(QStringLiteral("puntos_grupo")).toInt();
    posicion_para_final = q.Value(QStringLiteral("posicion_para_final")).toInt();
    inscripcion_id = q.Value(QStringLiteral("inscripcion_id")).toInt();
    tramo = q.Value(QStringLiteral("tramo")).toInt();
}

// As in all these comparisons, a negative value puts a first and 0 means a tie. Ten laps in 305 s
// come before ten in 306 s, and both before nine laps in 290 s.
int CompararVueltas(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    // Each key returns only when it differs; a 0 falls through to the next one.
    if (int c = CompararDescalificado(a, b))
        return c;
    // Here and for tramo the operands are swapped, so that the larger number comes first.
    if (int c = b.numero_vueltas - a.numero_vueltas)
        return c;
    if (int c = b.tramo - a.tramo)
        return c;
    if (int c = SignoTiempo(a.tiempo_total, b.tiempo_total))
        return c;
    return SignoTiempo(a.tiempo_mejor, b.tiempo_mejor);
}

int CompararMejorTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    if (int c = CompararDescalificado(a, b))
        return c;
    // Two results without a best lap tie at once, so their laps and tramo are not compared and the
    // sort leaves them in their previous order.
    if (a.tiempo_mejor <= 0 && b.tiempo_mejor <= 0)
        return 0;
    if (int c = CompararMejorVuelta(a, b))
        return c;
    // On equal best laps the result with fewer laps goes first, the reverse of CompararVueltas:
    // 20.1 s in 8 laps comes before 20.1 s in 10.
    if (int c = a.numero_vueltas - b.numero_vueltas)
        return c;
    return a.tramo - b.tramo;
}

int CompararFinalVueltas(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    // The group is compared before disqualification, so a disqualified result ends up last within
    // its own final and not after all the finals.
    if (int c = a.grupo - b.grupo)
        return c;
    return CompararVueltas(a, b);
}

int CompararFinalMejorTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    if (int c = a.grupo - b.grupo)
        return c;
    return CompararMejorTiempo(a, b);
}

int CompararInscripcionPosicion(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    // Brings the results of one entry together, lowest position first, so QuitarRepetidos run
    // after this order keeps that one. A position of 0 goes ahead of 1.
    if (int c = a.inscripcion_id - b.inscripcion_id)
        return c;
    if (int c = a.posicion - b.posicion)
        return c;
    return CompararVueltas(a, b);
}

// Differs from CompararInscripcionPosicion only in the tie of entry and position, which best laps
// decide here.
int CompararInscripcionPosicionTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    if (int c = a.inscripcion_id - b.inscripcion_id)
        return c;
    if (int c = a.posicion - b.posicion)
        return c;
    return CompararMejorTiempo(a, b);
}

int CompararEscalera(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    // Disqualification is tested before the level, so these results go to the end of the whole
    // list, whatever final they ran.
    if (int c = CompararDescalificado(a, b))
        return c;
    // Finals of one level are merged: a result of group 3 with 12 laps goes ahead of one of group
    // 2 with 11, but behind every result of group 1 that is not disqualified.
    if (int c = NivelEscalera(a.grupo) - NivelEscalera(b.grupo))
        return c;
    if (int c = b.numero_vueltas - a.numero_vueltas)
        return c;
    return SignoTiempo(a.tiempo_total, b.tiempo_total);
}

int CompararEscaleraTiempo(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    if (int c = CompararDescalificado(a, b))
        return c;
    if (int c = NivelEscalera(a.grupo) - NivelEscalera(b.grupo))
        return c;
    // Within a level, two results without a best lap tie here, before their laps are looked at.
    if (a.tiempo_mejor <= 0 && b.tiempo_mejor <= 0)
        return 0;
    if (int c = CompararMejorVuelta(a, b))
        return c;
    return a.numero_vueltas - b.numero_vueltas;
}

// Lists race by race, then final by final, in the positions already assigned; laps and times play
// no part.
int CompararSerieFinalPosicion(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    if (int c = a.numero_carrera - b.numero_carrera)
        return c;
    if (int c = a.grupo - b.grupo)
        return c;
    return a.posicion - b.posicion;
}

int CompararPosicionSalidaResultado(const TResultadoCarrera &a, const TResultadoCarrera &b)
{
    return a.posicion_salida - b.posicion_salida;
}

// The sort is stable, so ties keep the order the list had before; the comparisons that return 0
// for two results without a time rely on this. Items must hold no null, as each one is
// dereferenced.
void Ordenar(std::vector<PResultado> &items, TComparacion comparar)
{
    std::stable_sort(items.begin(), items.end(),
                     [comparar](const PResultado &a, const PResultado &b) { return comparar(*a, *b) < 0; });
}

}  // namespace manager
