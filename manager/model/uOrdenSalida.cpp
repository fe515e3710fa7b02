#include "uOrdenSalida.h"

#include "ManagerGlobal.h"
#include "SqlQuery.h"
#include "uDatos.h"
#include "uInscripcion.h"
#include "uManga.h"
#include "uPrueba.h"

#include <QSet>

#include <algorithm>
#include <cstdint>

namespace manager {

namespace {

// The draw of one run: from the meeting's own random identity and the run's place in it.
std::mt19937 AzarDeSerie(const TPrueba &prueba, const TSerie &serie, int etapa)
{
    const QByteArray guid = prueba.guid_code.toRfc4122();
    std::vector<std::uint32_t> semilla;
    for (qsizetype i = 0; i + 4 <= guid.size(); i += 4)
        semilla.push_back(std::uint32_t(quint8(guid[i])) << 24 | std::uint32_t(quint8(guid[i + 1])) << 16 |
                          std::uint32_t(quint8(guid[i + 2])) << 8 | std::uint32_t(quint8(guid[i + 3])));
    for (int n : {prueba.prueba_id, serie.Manga.tipo_carrera, serie.Manga.numero, etapa, serie.numero_carrera})
        semilla.push_back(std::uint32_t(n));
    std::seed_seq secuencia(semilla.begin(), semilla.end());
    return std::mt19937(secuencia);
}

}  // namespace

TOrdenSalida::TOrdenSalida(TPrueba &prueba, bool modoSlot, std::function<void(TInscripcion &)> mostrar)
    : prueba_(prueba), modoSlot_(modoSlot), mostrar_(std::move(mostrar))
{
}

int TOrdenSalida::PasoRotacion(int s, int r)
{
    if (s % 2 != 0) {
        if (s == r)
            return r - 1;
        return s + 2 >= r ? r : s + 2;
    }
    return s - 2 < 1 ? 1 : s - 2;
}

std::vector<int> TOrdenSalida::PermutacionAleatoria(int n, std::mt19937 &azar)
{
    std::vector<int> p(size_t(std::max(n, 0)) + 1, 0);
    for (int i = 1; i <= n; ++i)
        p[size_t(i)] = i;
    for (int j = 1; j <= n; ++j) {
        std::uniform_int_distribution<int> r(0, n - j);
        std::swap(p[size_t(j)], p[size_t(j + r(azar))]);
    }
    return p;
}

// A heat's own places: the qualifying heat's slot, the Qn round's or pre-qualifying heat's slot of its stage, a
// final's grid place; -1 for a heat of another kind.
int TOrdenSalida::SlotPropio(const TManga &manga, const TInscripcion &e, int etapa) const
{
    switch (manga.tipo_carrera) {
    case 0: return e.GetSlot(1);
    case 2:
    case 4: return e.GetSlot(etapa);
    case 1: return e.dorsal_final;
    default: return -1;
    }
}

void TOrdenSalida::Guardar(TInscripcion &e)
{
    if (modoSlot_)
        e.transponder = QString::number(e.posicion_salida);
    e.Actualizar(prueba_.Datos().DB());
    if (mostrar_)
        mostrar_(e);
}

void TOrdenSalida::OrdenInicialManga(TManga &manga, int etapa)
{
    for (TInscripcion *e : manga.Inscripciones)
        e->posicion_salida = e->GetSlot(etapa);
}

void TOrdenSalida::OrdenRanking(TManga &manga, int etapa)
{
    for (TInscripcion *e : manga.Inscripciones) {
        const int slot = SlotPropio(manga, *e, etapa);
        if (slot >= 0)
            e->posicion_salida = slot;
        Guardar(*e);
    }
}

void TOrdenSalida::OrdenAleatorio(TSerie &serie, int etapa)
{
    TManga &manga = serie.Manga;
    // The heat's list is sorted by the last grid written: the draw goes by the entries' own slots instead.
    QList<TInscripcion *> entradas(manga.Inscripciones.begin(), manga.Inscripciones.end());
    std::stable_sort(entradas.begin(), entradas.end(), [&](const TInscripcion *a, const TInscripcion *b) {
        const int sa = SlotPropio(manga, *a, etapa), sb = SlotPropio(manga, *b, etapa);
        return sa != sb ? sa < sb : a->inscripcion_id < b->inscripcion_id;
    });
    std::mt19937 azar = AzarDeSerie(prueba_, serie, etapa);
    const std::vector<int> p = PermutacionAleatoria(int(entradas.size()), azar);
    for (qsizetype i = 0; i < entradas.size(); ++i) {
        entradas[i]->posicion_salida = p[size_t(i) + 1];
        Guardar(*entradas[i]);
    }
}

void TOrdenSalida::OrdenResultado(TSerie &serie, int etapa)
{
    TManga &manga = serie.Manga;
    if (manga.tipo_carrera == 1 || prueba_.formato_mangas == 2) {
        OrdenRanking(manga, etapa);
        return;
    }
    // The stage whose heat rows the query joins: the heat's own (stage 1 for qualifying heats).
    const int a = manga.tipo_carrera == 0 ? 1 : etapa;
    QSet<const TInscripcion *> colocadas;
    int k = 0;
    {
        platform::SqlQuery q = prueba_.Datos().OrdenResultadoAnterior(a, serie);
        while (q.Next()) {
            TInscripcion *e = manga.Inscripciones.Buscar(q.Value(1).toInt());
            if (!e || colocadas.contains(e))
                continue;
            colocadas.insert(e);
            e->posicion_salida = ++k;
        }
    }
    // An entry the query did not name (no heat row of the stage) starts after the others.
    for (TInscripcion *e : manga.Inscripciones)
        if (!colocadas.contains(e))
            e->posicion_salida = ++k;
    for (TInscripcion *e : manga.Inscripciones)
        Guardar(*e);
}

void TOrdenSalida::OrdenRotacion(int pasos, TManga &manga, int etapa)
{
    if (manga.tipo_carrera != 1)
        for (TInscripcion *e : manga.Inscripciones) {
            const int slot = SlotPropio(manga, *e, etapa);
            if (slot >= 0)
                e->posicion_salida = slot;
            if (modoSlot_)
                Guardar(*e);
        }
    if (prueba_.formato_mangas == 2)
        return;
    // As many lanes as runs, but never fewer than entries: two entries never share a place.
    const int r = std::max(int(manga.Series.size()), int(manga.Inscripciones.size()));
    for (int paso = 0; paso < pasos; ++paso)
        for (TInscripcion *e : manga.Inscripciones) {
            e->posicion_salida = PasoRotacion(e->posicion_salida, r);
            if (modoSlot_)
                Guardar(*e);
        }
}

void TOrdenSalida::OrdenInvertido(TSerie &serie, int etapa)
{
    TManga &manga = serie.Manga;
    const int k = prueba_.formato_mangas == 2 ? 1 : serie.numero_carrera;
    if (k % 2 != 0) {
        OrdenRanking(manga, etapa);
        return;
    }
    // The leg before an even leg started in the entries' own places (the first leg's order, or Ranking on odd
    // legs), so the grid turns those round.
    const int n = int(manga.Inscripciones.size());
    for (TInscripcion *e : manga.Inscripciones) {
        const int slot = SlotPropio(manga, *e, etapa);
        if (slot >= 0)
            e->posicion_salida = n - slot + 1;
        Guardar(*e);
    }
}

void TOrdenSalida::Aplicar(TSerie &serie, int etapa)
{
    TManga &manga = serie.Manga;
    const int pierna = serie.numero_carrera;
    if (manga.tipo_carrera == 0 || manga.tipo_carrera == 2 || manga.tipo_carrera == 4) {
        if (pierna == 1)
            OrdenInicialManga(manga, etapa);
        if (EsFormatoQ(prueba_.formato_carrera) && pierna > 2) {
            OrdenRanking(manga, etapa);
            return;
        }
        switch (prueba_.orden_salida_mangas) {
        case SalidaResultado: OrdenResultado(serie, etapa); break;
        case SalidaAleatoria: OrdenAleatorio(serie, etapa); break;
        case SalidaRanking: OrdenRanking(manga, etapa); break;
        case SalidaRotacion: OrdenRotacion(pierna - 1, manga, etapa); break;
        case SalidaInvertir: OrdenInvertido(serie, etapa); break;
        default: break;
        }
        return;
    }
    if (modoSlot_)
        OrdenRotacion(pierna - 1, manga, etapa);
}

}  // namespace manager
