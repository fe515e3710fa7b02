/*
 * Carries out the user's manual corrections on a lap: split, join, delete and toggle exclusion. A
 * correction changes the lap objects, the session's list, the stored rows and the grid's cells,
 * then has the cars' figures worked out again and the classification refreshed. Rows are stored
 * before the grid closes or opens a gap, because that step renumbers the later laps in memory.
 * Once the cells agree with the session again, the grid's Confirmar accepts the session's current
 * generation, so the change is not taken for a stale grid.
 */
#include "LapCorrections.h"

#include "SqlWriteQueue.h"
#include "Translate.h"
#include "uFormatW.h"

namespace timing {

namespace {

QString TextoCorreccion(const char *texto, std::initializer_list<manager::FormatArg> args)
{
    return manager::FormatW(platform::Translate(texto), args);
}

}  // namespace

void SqlLapRowStore::Vaciar()
{
    // While the lock is still held the correction's own statements meet it too and fail as they would.
    if (escrituras_)
        escrituras_->Flush();
}

// Null means that nothing is stored for this car, so callers test the result before each write.
LapRowStore *LapCorrections::Almacen(const TCoche &coche)
{
    // Only a race stores laps, and only those of cars with a registered driver.
    return host_.Practica() || coche.IdPiloto <= 0 ? nullptr : host_.Almacen();
}

MenuCorrecciones LapCorrections::Menu(const TVueltaCorredor *v) const
{
    MenuCorrecciones m;
    if (!v || !v->Coche)
        return m;
    const bool parte = v->Siguiente || v->Anterior;
    m.doblar = !parte;
    m.desdoblar = parte;
    // A deleted lap's time passes to the next one, so the car's last lap is not offered: with 10
    // laps, lap 9 can be deleted and lap 10 cannot.
    m.eliminar = !parte && v->NumeroVuelta < v->Coche->Vueltas;
    m.descalificar = true;
    m.descalificada = v->Excluida();
    return m;
}

void LapCorrections::Doblar(TVueltaCorredor *sel)
{
    if (!sel || !sel->Coche)
        return;
    TCoche &coche = *sel->Coche;
    const int columna = rejilla_.ColumnaDe(&coche);
    if (columna <= 0)
        return;
    // Counted before anything changes, because RecalcularTrasCorreccion takes the earlier count.
    const int antes = coche.NumVueltas();
    host_.Log(&coche, TextoCorreccion("Vuelta %d doblada", {sel->NumeroVuelta}), 2);
    auto *nueva = new TVueltaCorredor;
    nueva->Dividir(*sel);
    if (LapRowStore *almacen = Almacen(coche)) {
        almacen->Actualizar(*sel, host_.IdCarrera());
        almacen->Insertar(*nueva, host_.IdCarrera());
    }
    vueltas_.InsertarVuelta(nueva);
    host_.ResultadosCambiados();
    rejilla_.MostrarVuelta(sel);
    // With 11 rows (laps 1 to 10) a new lap 11 is simply put at the end; a new lap 5 first pushes
    // the column's laps from 5 on down by one.
    if (nueva->NumeroVuelta >= rejilla_.Filas())
        rejilla_.PonerCelda(columna, nueva->NumeroVuelta, nueva);
    else
        rejilla_.InsertarCelda(columna, nueva->NumeroVuelta, nueva);
    rejilla_.ReconstruirFilas();
    rejilla_.Confirmar();
    coche.RecalcularTrasCorreccion(antes);
    host_.CalcularVueltasRapidas(coche);
    host_.ActualizarClasificacion();
    host_.RefrescarGrafica();
}

// Scans the column's cells rather than the car's list. Equal times keep the earlier lap, and a
// column with no valid lap leaves both fields at 0.
void LapCorrections::RecalcularMejorDeColumna(TCoche &coche)
{
    // Excluded laps never become the best lap, as in a delete.
    const int columna = rejilla_.ColumnaDe(&coche);
    coche.TiempoMejor = 0;
    coche.VueltaMejor = 0;
    for (int r = 1; r < rejilla_.Filas(); ++r) {
        const TVueltaCorredor *v = rejilla_.Celda(columna, r);
        if (v && !v->Excluida() && (coche.TiempoMejor == 0 || v->TiempoVuelta < coche.TiempoMejor)) {
            coche.TiempoMejor = v->TiempoVuelta;
            coche.VueltaMejor = v->NumeroVuelta;
        }
    }
}

// Merges the following part into `inicio` and frees that part, so pointers to it are invalid
// afterwards. The caller trims and rebuilds the rows.
void LapCorrections::Unir(TVueltaCorredor *inicio)
{
    TVueltaCorredor *siguiente = inicio->Siguiente;
    if (!siguiente)
        return;
    // A longer first part lets the two parts after it join first; `siguiente` survives that call
    // because it is the one that absorbs.
    if (inicio->TiempoVuelta > siguiente->TiempoVuelta && siguiente->Siguiente)
        Unir(siguiente);
    TCoche &coche = *inicio->Coche;
    host_.Log(&coche, TextoCorreccion("Vueltas %d y %d unidas", {siguiente->NumeroVuelta, inicio->NumeroVuelta}), 2);
    inicio->UnirSiguiente();
    siguiente->Anterior = siguiente->Siguiente = nullptr;
    if (LapRowStore *almacen = Almacen(coche)) {
        // The time is not passed to the next row: the update of `inicio` stores the joined lap.
        almacen->Borrar(*siguiente, host_.IdCarrera(), false);
        almacen->Actualizar(*inicio, host_.IdCarrera());
    }
    const int columna = rejilla_.ColumnaDe(&coche);
    rejilla_.RetirarCelda(columna, siguiente->NumeroVuelta);
    rejilla_.MostrarVuelta(inicio);
    RecalcularMejorDeColumna(coche);
    vueltas_.QuitarVuelta(siguiente);
    delete siguiente;
    host_.ResultadosCambiados();
    coche.Vueltas -= 1;
}

void LapCorrections::Desdoblar(TVueltaCorredor *sel)
{
    if (!sel || !sel->Coche || (!sel->Siguiente && !sel->Anterior))
        return;
    TCoche &coche = *sel->Coche;
    const int antes = coche.NumVueltas();
    TVueltaCorredor *inicio = sel->Siguiente ? sel : sel->Anterior;
    // With parts of 20, 30 and 40 s and the middle one selected, the start steps back to the
    // first, so 20 and 30 are joined and 40 stays apart.
    if (inicio->Siguiente && inicio->Siguiente->TiempoVuelta > inicio->TiempoVuelta && inicio->Anterior)
        inicio = inicio->Anterior;
    Unir(inicio);
    rejilla_.RecortarFilas();
    rejilla_.ReconstruirFilas();
    RecalcularMejorDeColumna(coche);
    rejilla_.Confirmar();
    coche.RecalcularTrasCorreccion(antes);
    host_.ActualizarClasificacion();
    host_.RefrescarGrafica();
}

void LapCorrections::Eliminar(TVueltaCorredor *sel)
{
    if (!sel || !sel->Coche)
        return;
    const int n = sel->NumeroVuelta;
    // The grid's last row has no row after it to take the time: with 11 rows, lap 10 is refused.
    if (n + 1 >= rejilla_.Filas())
        return;
    if (!host_.Confirmar(TextoCorreccion("¿Desea eliminar la vuelta %d?. \n   - Esta operación no se puede deshacer.\n"
                                         "   - El tiempo se acumulará en la siguente vuelta",
                                         {n})))
        return;
    TCoche &coche = *sel->Coche;
    const int antes = coche.NumVueltas();
    host_.Log(&coche, TextoCorreccion("Vuelta %d eliminada", {n}), 2);
    if (LapRowStore *almacen = Almacen(coche))
        almacen->Borrar(*sel, host_.IdCarrera(), true);
    const int columna = rejilla_.ColumnaDe(&coche);
    // The next pass keeps its race time: only its lap time takes the deleted lap's.
    if (TVueltaCorredor *siguiente = rejilla_.Celda(columna, n + 1))
        siguiente->TiempoVuelta += sel->TiempoVuelta;
    rejilla_.RetirarCelda(columna, n);
    // The session lets go of the lap before it is freed; the caller's pointer is invalid from here
    // on.
    vueltas_.QuitarVuelta(sel);
    delete sel;
    host_.ResultadosCambiados();
    coche.Vueltas -= 1;
    rejilla_.RecortarFilas();
    rejilla_.ReconstruirFilas();
    coche.RecalcularTrasCorreccion(antes);
    rejilla_.Confirmar();
    host_.CalcularVueltasRapidas(coche);
    host_.ActualizarClasificacion();
    host_.RefrescarGrafica();
}

void LapCorrections::Descalificar(TVueltaCorredor *sel)
{
    if (!sel || !sel->Coche)
        return;
    TCoche &coche = *sel->Coche;
    sel->SetExcluida(!sel->Excluida());
    host_.Log(&coche,
              TextoCorreccion("Vuelta %d descalificada", {sel->NumeroVuelta}) +
                  (sel->Excluida() ? QStringLiteral(" ON") : QStringLiteral(" OFF")),
              2);
    host_.ResultadosCambiados();
    // Done before the cell is shown, as its colour depends on which lap is the best; repeated
    // below once the car's lists are rebuilt.
    coche.RecalcularMejorVuelta();
    rejilla_.MostrarVuelta(sel);
    if (LapRowStore *almacen = Almacen(coche))
        almacen->Actualizar(*sel, host_.IdCarrera());
    rejilla_.ReconstruirFilas();
    coche.RecalcularMejorVuelta();
    rejilla_.Confirmar();
    host_.CalcularVueltasRapidas(coche);
    host_.ActualizarClasificacion();
}

}  // namespace timing
