/*
 * Keeps one row of column texts per car, rebuilds them from the car's state and reports the
 * changes to Pantallas. filas_ owns the rows while each car holds a plain pointer to its own in
 * ItemLista, so a row must be unlinked from its car before it is freed. AjustarFormatoTiempos sets
 * the blank text that AgregarCoche gives to new rows, so it has to run first for them to show it.
 */
#include "RaceListRows.h"

#include "RaceControl.h"
#include "Translate.h"
#include "uAjustesPresentacion.h"
#include "uFormatW.h"
#include "uGlobal.h"

namespace timing {

namespace {

QString Lap(double t) { return t > 0 ? TiempoATexto(3, t) : SinTiempoVuelta(); }

QString DosCifras(int n)
{
    // 7 gives 07 and 12 stays 12; a negative number is written without padding.
    return n < 0 ? QString::number(n) : QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString TextoVueltasFila(const TCoche &c)
{
    // No laps and no start reference: the car has not begun, which a dash tells apart from a count
    // of 0.
    if (c.NumVueltas() == 0 && c.ReferenciaSalida == 0)
        return QStringLiteral("-");
    // The adjustment is shown as a size followed by its sign: 12 laps with an adjustment of 2 read
    // 12(2+), with -1 they read 12(1-).
    const int a = c.VueltasAjuste;
    if (a > 0)
        return QStringLiteral("%1(%2+)").arg(c.NumVueltas()).arg(a);
    if (a < 0)
        return QStringLiteral("%1(%2-)").arg(c.NumVueltas()).arg(-a);
    return QString::number(c.Vueltas);
}

QString FormatoActual() { return FormatoTiempoActual.isEmpty() ? FormatoVuelta() : FormatoTiempoActual; }

}  // namespace

TextosFila TextosCoche(const TCoche &c)
{
    TextosFila t;
    const auto set = [&t](ColumnaCoche col, QString texto) { t[std::size_t(col)] = std::move(texto); };
    set(ColumnaCoche::Num, c.NumeroVisible());
    set(ColumnaCoche::Abr, c.Abreviatura);
    set(ColumnaCoche::Piloto, c.Nombre);
    set(ColumnaCoche::Pos, c.Posicion == 0 ? QStringLiteral("-") : QString::number(c.Posicion));
    set(ColumnaCoche::Vueltas, TextoVueltasFila(c));
    set(ColumnaCoche::Total, c.TotalTiempo <= 0 && c.ReferenciaSalida <= 0
                                 ? SinTiempoVuelta()
                                 : FormatearTiempo(FormatoActual(), c.TotalTiempo));
    // The leader and a car without a position (0) leave both cells empty. ActualizaCoche copies
    // the empty texts too, which wipes the old differences of a car that has just taken the lead.
    if (c.Posicion >= 2) {
        set(ColumnaCoche::Intervalo, c.DiferenciaAnterior);
        set(ColumnaCoche::Gap, c.DiferenciaLider);
    }
    set(ColumnaCoche::Ultima, Lap(c.UltimaVuelta));
    set(ColumnaCoche::Mejor, c.TiempoMejor > 0
                                 ? TiempoATexto(3, c.TiempoMejor) + QStringLiteral(" (") + DosCifras(c.VueltaMejor) +
                                       QLatin1Char(')')
                                 : SinTiempoVuelta());
    set(ColumnaCoche::Media, Lap(c.TiempoMedio));
    set(ColumnaCoche::Est, QStringLiteral("%1 %2 - %3")
                               .arg(c.VueltasEstimadas)
                               .arg(platform::Translate("V"),
                                    FormatearTiempo(FormatoTiempo(c.TiempoEstimado), c.TiempoEstimado)));
    set(ColumnaCoche::Transponder, c.TextoTransponder());
    set(ColumnaCoche::StdDev, TiempoATexto(3, c.Desviacion));
    set(ColumnaCoche::Cons, manager::FormatW(QStringLiteral("%.2n%%"), {c.Consistencia}));
    set(ColumnaCoche::MediaUltimas, Lap(c.MediaUltimas));
    set(ColumnaCoche::Clase, c.NombreClase);
    return t;
}

// Takes only the identity of the car. The timing cells get placeholders even if the car already
// has laps, until ActualizaCoche rewrites them.
TextosFila TextosFilaNueva(const TCoche &c, const QString &sinTiempo)
{
    TextosFila t;
    const auto set = [&t](ColumnaCoche col, QString texto) { t[std::size_t(col)] = std::move(texto); };
    const QString guion = QStringLiteral("-");
    set(ColumnaCoche::Num, c.NumeroVisible());
    set(ColumnaCoche::Abr, c.Abreviatura);
    set(ColumnaCoche::Piloto, c.Nombre);
    set(ColumnaCoche::Pos, guion);
    set(ColumnaCoche::Vueltas, guion);
    set(ColumnaCoche::Total, SinTiempoActual.isEmpty() ? SinTiempoVuelta() : SinTiempoActual);
    set(ColumnaCoche::Intervalo, guion);
    set(ColumnaCoche::Gap, guion);
    set(ColumnaCoche::Ultima, sinTiempo);
    set(ColumnaCoche::Mejor, sinTiempo);
    set(ColumnaCoche::Media, sinTiempo);
    set(ColumnaCoche::Est, QStringLiteral("0"));
    set(ColumnaCoche::Transponder, c.TextoTransponder());
    set(ColumnaCoche::StdDev, guion);
    set(ColumnaCoche::Cons, guion);
    set(ColumnaCoche::MediaUltimas, sinTiempo);
    set(ColumnaCoche::Clase, c.NombreClase);
    return t;
}

TFilasCarrera::~TFilasCarrera()
{
    // The cars must still exist here, since each one is read through its row. A car that already
    // points to another row keeps that pointer.
    for (const auto &f : filas_)
        if (f->Coche && f->Coche->ItemLista == f.get())
            f->Coche->ItemLista = nullptr;
}

void TFilasCarrera::AjustarFormatoTiempos()
{
    // The qualified name is needed: inside the class the plain one means the member.
    FormatoVuelta = timing::FormatoVuelta();
    SinTiempo = SinTiempoVuelta();
    // The minimum lap is a fraction of a day: 0.0005 times 86400 is 43.2 seconds, below 50, so
    // both texts lose their first four characters.
    if (c_.S.Config.min_lap_time * 86400 < 50) {
        FormatoVuelta.remove(0, 4);
        SinTiempo.remove(0, 4);
    }
    c_.S.Pantallas->AjustarFormatoTiempos();
}

void TFilasCarrera::AgregarCoche(TCoche *coche)
{
    if (!coche)
        return;
    auto fila = std::make_unique<TFilaListaCarrera>(coche);
    fila->Textos = TextosFilaNueva(*coche, SinTiempo.isEmpty() ? SinTiempoVuelta() : SinTiempo);
    // The pointer stays good when filas_ grows, because the vector moves the unique_ptrs and not
    // the rows.
    coche->ItemLista = fila.get();
    filas_.push_back(std::move(fila));
    c_.S.Pantallas->FilaCambiada(*coche);
    c_.S.Pantallas->AjustarAlturaListaCoches();
}

void TFilasCarrera::AgregarCoches()
{
    // Nothing is cleared first: a car already in the list would get a second row.
    for (TCoche *coche : c_.S.Config.Coches)
        AgregarCoche(coche);
    c_.S.Pantallas->RepintarMonitor();
}

void TFilasCarrera::ActualizaCoche(TCoche *coche, bool completo)
{
    if (!coche || !coche->ItemLista)
        return;
    // A row of another type keeps its texts, but the scoreboard is still told below.
    auto *fila = dynamic_cast<TFilaListaCarrera *>(coche->ItemLista);
    if (fila) {
        TextosFila nuevos = TextosCoche(*coche);
        for (int i = 0; i < NumeroColumnasCoche; ++i) {
            const auto col = ColumnaCoche(i);
            // TextosCoche never fills this column, so copying it would erase a text set through
            // SetTexto.
            if (col == ColumnaCoche::C)
                continue;
            if (!completo && (col == ColumnaCoche::Num || col == ColumnaCoche::Piloto))
                continue;
            fila->Textos[std::size_t(i)] = std::move(nuevos[std::size_t(i)]);
        }
        c_.S.Pantallas->FilaCambiada(*coche);
    }
    c_.S.Pantallas->ScoreboardPaso(*coche, c_.S.Reloj.UltimaLectura());
}

void TFilasCarrera::EliminarCocheLista(TCoche *coche)
{
    for (auto it = filas_.begin(); it != filas_.end(); ++it) {
        if ((*it)->Coche == coche) {
            if (coche->ItemLista == it->get())
                coche->ItemLista = nullptr;
            filas_.erase(it);
            // erase has invalidated the iterator, so the loop must end here.
            break;
        }
    }
    c_.S.Pantallas->RepintarMonitor();
}

void TFilasCarrera::MarcarFilaCoche(TCoche *coche, bool marca)
{
    // -1 is also the value a new row starts with.
    if (coche && coche->ItemLista)
        coche->ItemLista->SetImageIndex(marca ? 1 : -1);
}

void TFilasCarrera::VaciarListaCoches()
{
    for (const auto &f : filas_)
        if (f->Coche && f->Coche->ItemLista == f.get())
            f->Coche->ItemLista = nullptr;
    filas_.clear();
    c_.S.Pantallas->RepintarMonitor();
}

}  // namespace timing
