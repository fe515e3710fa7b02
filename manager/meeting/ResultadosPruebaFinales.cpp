// Finals generation of the race meeting window: standard finals of a group, the final with its ladders of
// semifinals, and the finals from the qualifying classification.

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "Exception.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatos.h"
#include "uGeneracionFinales.h"
#include "uOrdenSalida.h"

#include <algorithm>

namespace manager {

// Turns a classification into entries, best first. A driver with several rows counts once, at the
// highest one, and rows without a current entry are dropped, so the result can be shorter than the
// list.
std::vector<TInscripcion *> ResultadosPrueba::EntradasClasificadas(const TListaClasificacion &clasificacion) const
{
    std::vector<TInscripcion *> r;
    for (const PResultado &fila : clasificacion.Items) {
        TInscripcion *e = fila ? Inscripciones.Buscar(fila->inscripcion_id) : nullptr;
        if (e && std::find(r.begin(), r.end(), e) == r.end())
            r.push_back(e);
    }
    return r;
}

// Stores the planned finals in the entries themselves. Each plan row is a 0-based index into
// entradas, so the plan must have been made for exactly that many drivers. Rows {3, 4} put the
// fourth and fifth drivers in seats 1 and 2. Callers open the transaction and commit it.
void ResultadosPrueba::ConstruirFinales(const std::vector<TPlanFinal> &plan, const std::vector<TInscripcion *> &entradas,
                                        int grupo, bool asignarTransponders)
{
    const QSqlDatabase db = datos_.DB();
    const bool slot = ModoSlot();
    const bool aleatorio = slot && prueba_->orden_salida_mangas == 1;
    // These finals are temporary and vanish on return; callers load the stored ones afterwards.
    std::vector<std::unique_ptr<TManga>> finales;
    for (const TPlanFinal &f : plan) {
        finales.push_back(std::make_unique<TManga>(*prueba_, 1, f.numero, f.capacidad));
        TManga &m = *finales.back();
        m.grupo_final = grupo;
        // Lanes are drawn anew for each final, and only in slot mode with random starting order.
        const std::vector<int> carriles = aleatorio ? TOrdenSalida::PermutacionAleatoria(f.capacidad, Azar) : std::vector<int>{};
        int asiento = 0;
        for (int fila : f.filas) {
            TInscripcion &e = *entradas[size_t(fila)];
            ++asiento;
            e.final = f.numero;
            // Bib and grid position both start as the seat, so the best classified driver of the
            // final has bib 1 and starts first.
            e.dorsal_final = asiento;
            e.posicion_salida = asiento;
            if (slot)
                e.transponder = QString::number(aleatorio ? carriles[size_t(asiento)] : asiento);
            e.Actualizar(db);
            m.AnadirInscripcion(&e);
        }
        if (asignarTransponders)
            m.AsignarTransponders();
    }
}

// Builds the finals of one group from a classification. A group outside the range is refused
// before anything is touched.
void ResultadosPrueba::GenerarFinales(const TListaClasificacion &clasificacion, int grupo, const TAjustesFinales &ajustes)
{
    if (grupo < 0 || grupo >= NumGruposFinales)
        throw platform::Exception(platform::Translate("No se pueden reagrupar más finales"));
    CursorEspera espera;
    // Entries and plan are worked out before the reset, so that clearing the old finals cannot
    // affect the order they are built from.
    const std::vector<TInscripcion *> entradas = EntradasClasificadas(clasificacion);
    const std::vector<TPlanFinal> plan = PlanFinales(int(entradas.size()), ajustes);
    const bool reagrupadas = prueba_->finales_reagrupadas;
    platform::SqlTransaction t(datos_.DB());
    // Regrouped finals reset just their own group and keep the others; otherwise all finals are
    // cleared, in the database and in memory.
    datos_.ReiniciarFinales(prueba_->prueba_id, reagrupadas ? grupo : -1);
    if (!reagrupadas) {
        VaciarFinales();
    }
    ConstruirFinales(plan, entradas, grupo, false);
    t.Commit();
    // Loading follows the commit, and the frequencies come last because they are assigned to the
    // finals now in the tree.
    CargarFinales();
    AsignarFrecuencias(1, grupo);
}

// Clears the finals data in memory only, and Recargado marks the list as changed. The stored rows
// are reset separately by ReiniciarFinales.
void ResultadosPrueba::VaciarFinales()
{
    ClasificacionFinales.Clear();
    Recargado(CodigoLista(&ClasificacionFinales));
    for (TInscripcion *e : std::as_const(Inscripciones)) {
        e->final = 0;
        e->posicion_final = 0;
        e->puntos = 0;
    }
}

// The ladder takes the place of all finals and is always built as group 0. Unlike GenerarFinales,
// it has each final assign its transponders while it is being built.
void ResultadosPrueba::GenerarSemifinales(const TListaClasificacion &clasificacion, const TAjustesFinales &ajustes)
{
    CursorEspera espera;
    const std::vector<TInscripcion *> entradas = EntradasClasificadas(clasificacion);
    const std::vector<TPlanFinal> plan = PlanSemifinales(int(entradas.size()), ajustes);
    platform::SqlTransaction t(datos_.DB());
    datos_.ReiniciarFinales(prueba_->prueba_id, -1);
    VaciarFinales();
    ConstruirFinales(plan, entradas, 0, true);
    t.Commit();
    CargarFinales();
    AsignarFrecuencias(1, 0);
}

bool ResultadosPrueba::PrepararFinales(const TAjustesFinales &ajustes)
{
    if (prueba_->cerrada)
        throw platform::Exception(platform::Translate("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
    if (EsFormatoSemifinales())
        GenerarSemifinales(ClasificacionMangas, ajustes);
    else
        GenerarFinales(ClasificacionMangas, 0, ajustes);
    // True when the first group now holds at least one final; without classified drivers there may
    // be none.
    return !(prueba_->finales_reagrupadas ? FinalesGrupo[0] : Finales).empty();
}

// Builds group grupo + 1 from the results of group grupo. With three final legs, and at least
// three groups available, 0 and 1 are accepted and 2 is refused.
void ResultadosPrueba::ReagruparFinales(int grupo, const TAjustesFinales &ajustes)
{
    if (prueba_->cerrada)
        throw platform::Exception(platform::Translate("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
    // Only the groups the tree shows can be built.
    if (grupo < 0 || grupo + 1 >= std::min(prueba_->series_final, NumGruposFinales))
        throw platform::Exception(platform::Translate("No se pueden reagrupar más finales"));
    TListaClasificacion &origen = GruposFinales[size_t(grupo)];
    // Read again so that the new finals follow the latest results of the group.
    CargarClasificacion(&origen, EtapaFinales);
    GenerarFinales(origen, grupo + 1, ajustes);
}

// Chooses the list as BuscarFinal does; null when the group is out of range or has no finals.
TManga *ResultadosPrueba::PrimeraFinal(int grupo) const
{
    if (grupo < 0 || grupo >= NumGruposFinales)
        return nullptr;
    const auto &lista = prueba_->finales_reagrupadas || grupo > 0 ? FinalesGrupo[size_t(grupo)] : Finales;
    return lista.empty() ? nullptr : lista.front().get();
}

NodoCarrera *ResultadosPrueba::NodoFinales() const { return nodoFinales_; }

NodoCarrera *ResultadosPrueba::NodoGrupoFinal(int grupo) const
{
    return grupo >= 0 && grupo < NumGruposFinales ? nodosGrupo_[size_t(grupo)] : nullptr;
}

}  // namespace manager
