/*
 * Turns the state of each car into the texts of its race list row and rewrites only the cells that
 * need it. A row keeps the values its texts were made from, a bit per column for the texts still
 * valid, and the generation of the format and language settings. On a refresh, Cambios compares
 * the car with the kept values, Guardar stores the new ones and TextoColumna formats the marked
 * cells. TFilasCarrera owns the rows, while cars and the configuration hold plain pointers to them
 * that must be released before a row is destroyed.
 */
#include "RaceListRows.h"

#include "RaceControl.h"
#include "RaceSettings.h"
#include "Translate.h"
#include "uAjustesPresentacion.h"
#include "uFormatW.h"
#include "uGlobal.h"

namespace timing {

namespace {

// Zero and negative times mean that there is no lap yet and give the placeholder.
QString Lap(double t) { return t > 0 ? TiempoATexto(3, t) : SinTiempoVuelta(); }

// Positions and lap counts repeat over the rows and the passings: their texts are made once (per thread) and
// shared.
QString Numero(int n)
{
    constexpr int Guardados = 1024;
    if (n < 0 || n >= Guardados)
        return QString::number(n);
    thread_local std::vector<QString> textos;
    if (textos.empty())
        textos.resize(Guardados);
    QString &texto = textos[std::size_t(n)];
    // A null string marks a slot not yet filled; a number's text is never null, so each slot is
    // filled once.
    if (texto.isNull())
        texto = QString::number(n);
    return texto;
}

// Pads to two digits: 7 gives "07", 12 gives "12" and 123 stays "123". Negative numbers are left
// without padding.
QString DosCifras(int n)
{
    return n < 0 ? QString::number(n) : QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A dash stands until the car has a lap or a start reference. An adjustment is shown with its sign
// after the number: 12 laps with +2 give "12(2+)", with -1 they give "12(1-)".
QString TextoVueltasFila(const TCoche &c)
{
    if (c.NumVueltas() == 0 && c.ReferenciaSalida == 0)
        return QStringLiteral("-");
    const int a = c.VueltasAjuste;
    if (a > 0)
        return QStringLiteral("%1(%2+)").arg(c.NumVueltas()).arg(a);
    if (a < 0)
        return QStringLiteral("%1(%2-)").arg(c.NumVueltas()).arg(-a);
    return Numero(c.Vueltas);
}

QString FormatoActual() { return FormatoTiempoActual.isEmpty() ? FormatoVuelta() : FormatoTiempoActual; }

}  // namespace

// The single source of a cell's text. Each car field read here must also be compared in Cambios
// and kept in Guardar; otherwise the cell would go on showing an old text after that field
// changes.
QString TextoColumna(const TCoche &c, ColumnaCoche columna)
{
    switch (columna) {
    case ColumnaCoche::Num: return c.NumeroVisible();
    // Has no text of its own; Actualizar leaves this column out as well.
    case ColumnaCoche::C: return QString();
    case ColumnaCoche::Abr: return c.Abreviatura;
    case ColumnaCoche::Piloto: return c.Nombre;
    case ColumnaCoche::Pos: return c.Posicion == 0 ? QStringLiteral("-") : Numero(c.Posicion);
    case ColumnaCoche::Vueltas: return TextoVueltasFila(c);
    case ColumnaCoche::Total:
        // The placeholder needs both values at zero or below: a car that has started but has no
        // total yet shows a formatted time.
        return c.TotalTiempo <= 0 && c.ReferenciaSalida <= 0 ? SinTiempoVuelta()
                                                            : FormatearTiempo(FormatoActual(), c.TotalTiempo);
    // The leader and cars without a position have no gap to show, so their cell is empty whatever
    // the car holds.
    case ColumnaCoche::Intervalo: return c.Posicion >= 2 ? c.DiferenciaAnterior : QString();
    case ColumnaCoche::Gap: return c.Posicion >= 2 ? c.DiferenciaLider : QString();
    case ColumnaCoche::Ultima: return Lap(c.UltimaVuelta);
    case ColumnaCoche::Mejor:
        // The lap number follows the time in two digits, so a best lap set on lap 7 ends in
        // "(07)".
        return c.TiempoMejor > 0 ? TiempoATexto(3, c.TiempoMejor) + QStringLiteral(" (") + DosCifras(c.VueltaMejor) +
                                       QLatin1Char(')')
                                 : SinTiempoVuelta();
    case ColumnaCoche::Media: return Lap(c.TiempoMedio);
    case ColumnaCoche::Est:
        return QStringLiteral("%1 %2 - %3")
            .arg(c.VueltasEstimadas)
            .arg(platform::Translate("V"), TiempoPantalla(c.TiempoEstimado));
    case ColumnaCoche::Transponder: return c.TextoTransponder();
    case ColumnaCoche::StdDev: return TiempoATexto(3, c.Desviacion);
    case ColumnaCoche::Cons: return manager::FormatW(QStringLiteral("%.2n%%"), {c.Consistencia});
    case ColumnaCoche::MediaUltimas: return Lap(c.MediaUltimas);
    case ColumnaCoche::Clase: return c.NombreClase;
    }
    return QString();
}

TextosFila TextosCoche(const TCoche &c)
{
    TextosFila t;
    for (int i = 0; i < NumeroColumnasCoche; ++i)
        t[std::size_t(i)] = TextoColumna(c, ColumnaCoche(i));
    return t;
}

// The texts of a row before its car has any result. The lap columns use the placeholder passed in,
// which may be the shortened one, while the total follows its own current format. Column C is not
// set and stays empty.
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

// Takes a copy of the settings that shape the texts but belong to no car. A change in one of them
// makes texts out of date that Cambios, which looks only at the car, would take for current.
ContextoTextos ContextoTextos::Actual(const QString &formatoVuelta)
{
    ContextoTextos c;
    c.idioma = platform::CurrentLanguage();
    // The language is copied by value, so that a later change behind the same pointer is noticed.
    if (IdiomaLocucion)
        c.idiomaLocucion = *IdiomaLocucion;
    c.decimalesLectura = DecimalesLectura;
    c.mostrarNumeracion = MostrarNumeracion;
    c.formatoTiempoActual = FormatoTiempoActual;
    c.formatoVuelta = formatoVuelta;
    return c;
}

// True while the texts made under this copy would come out the same today; GeneracionActual starts
// a new generation when it is false.
bool ContextoTextos::Vigente(const QString &formatoVueltaActual) const
{
    if (decimalesLectura != DecimalesLectura || mostrarNumeracion != MostrarNumeracion || locale != QLocale() ||
        !MismoTexto(formatoTiempoActual, FormatoTiempoActual) || !MismoTexto(formatoVuelta, formatoVueltaActual) ||
        idiomaLocucion.has_value() != (IdiomaLocucion != nullptr) || idioma != platform::CurrentLanguage())
        return false;
    // The copy can be read here because the test above has already returned when only one of the
    // two languages was present.
    return !IdiomaLocucion || *idiomaLocucion == *IdiomaLocucion;
}

// Clears the column's valid bit, since the text no longer comes from the car: the next refresh
// that covers the column formats it again, even if the car has not changed.
void TFilaListaCarrera::SetTexto(ColumnaCoche columna, const QString &texto)
{
    textos_[std::size_t(columna)] = texto;
    validos_ &= ~(Columnas(1) << int(columna));
}

// No bit stays valid, so the next refresh replaces the given texts whether or not the car has
// changed.
void TFilaListaCarrera::AsignarTextos(TextosFila textos)
{
    textos_ = std::move(textos);
    validos_ = 0;
}

// Returns one bit per column whose source values differ from those kept by Guardar. It changes
// nothing itself; a value shown in several columns marks all of them.
TFilaListaCarrera::Columnas TFilaListaCarrera::Cambios(const TCoche &c) const
{
    const Entradas &e = entradas_;
    // The start reference decides between dash or placeholder and a real text in both the laps and
    // the total, so it counts for both columns.
    const bool referencia = !MismoValor(e.referencia, c.ReferenciaSalida);
    Columnas cambios = 0;
    const auto marcar = [&cambios](ColumnaCoche col, bool cambio) {
        if (cambio)
            cambios |= Columnas(1) << int(col);
    };
    marcar(ColumnaCoche::Num, e.dorsal != c.Dorsal || e.numero != c.Numero || !MismoTexto(e.licencia, c.Licencia));
    marcar(ColumnaCoche::Abr, !MismoTexto(e.abreviatura, c.Abreviatura));
    marcar(ColumnaCoche::Piloto, !MismoTexto(e.nombre, c.Nombre));
    marcar(ColumnaCoche::Pos, e.posicion != c.Posicion);
    marcar(ColumnaCoche::Vueltas, e.vueltas != c.Vueltas || e.vueltasAjuste != c.VueltasAjuste || referencia);
    marcar(ColumnaCoche::Total, !MismoValor(e.total, c.TotalTiempo) || referencia);
    // The gaps show from the second place on: a car that moves between two places behind the leader keeps them.
    const bool conGaps = (e.posicion >= 2) != (c.Posicion >= 2);
    marcar(ColumnaCoche::Intervalo, conGaps || !MismoTexto(e.diferenciaAnterior, c.DiferenciaAnterior));
    marcar(ColumnaCoche::Gap, conGaps || !MismoTexto(e.diferenciaLider, c.DiferenciaLider));
    marcar(ColumnaCoche::Ultima, !MismoValor(e.ultima, c.UltimaVuelta));
    marcar(ColumnaCoche::Mejor, !MismoValor(e.mejor, c.TiempoMejor) || e.vueltaMejor != c.VueltaMejor);
    marcar(ColumnaCoche::Media, !MismoValor(e.medio, c.TiempoMedio));
    marcar(ColumnaCoche::Est, e.vueltasEstimadas != c.VueltasEstimadas || !MismoValor(e.estimado, c.TiempoEstimado));
    marcar(ColumnaCoche::Transponder,
           !MismoTexto(e.alias, c.TransponderAlias) || !MismoTexto(e.transponder, c.Transponder));
    marcar(ColumnaCoche::StdDev, !MismoValor(e.desviacion, c.Desviacion));
    marcar(ColumnaCoche::Cons, !MismoValor(e.consistencia, c.Consistencia));
    marcar(ColumnaCoche::MediaUltimas, !MismoValor(e.mediaUltimas, c.MediaUltimas));
    marcar(ColumnaCoche::Clase, !MismoTexto(e.clase, c.NombreClase));
    return cambios;
}

// Keeps the values of the given columns only. A change in a column left out is therefore still
// seen as a change by the next Cambios.
void TFilaListaCarrera::Guardar(const TCoche &c, Columnas columnas)
{
    Entradas &e = entradas_;
    // Texts are copied only when they changed: a copy costs more than the comparison.
    const auto texto = [](QString &guardado, const QString &actual) {
        if (!MismoTexto(guardado, actual))
            guardado = actual;
    };
    // A value that changed marks every column it shows in: the values of the columns left alone are those kept.
    const auto en = [columnas](ColumnaCoche col) { return (columnas & (Columnas(1) << int(col))) != 0; };
    if (en(ColumnaCoche::Num)) {
        e.dorsal = c.Dorsal;
        e.numero = c.Numero;
        texto(e.licencia, c.Licencia);
    }
    if (en(ColumnaCoche::Piloto))
        texto(e.nombre, c.Nombre);
    if (en(ColumnaCoche::Abr))
        texto(e.abreviatura, c.Abreviatura);
    // The three columns share the position, so they are kept together; a gap text that changed has
    // marked its own column already.
    if (en(ColumnaCoche::Pos) || en(ColumnaCoche::Intervalo) || en(ColumnaCoche::Gap)) {
        e.posicion = c.Posicion;
        texto(e.diferenciaAnterior, c.DiferenciaAnterior);
        texto(e.diferenciaLider, c.DiferenciaLider);
    }
    if (en(ColumnaCoche::Vueltas) || en(ColumnaCoche::Total)) {
        e.vueltas = c.Vueltas;
        e.vueltasAjuste = c.VueltasAjuste;
        e.referencia = c.ReferenciaSalida;
        e.total = c.TotalTiempo;
    }
    if (en(ColumnaCoche::Ultima))
        e.ultima = c.UltimaVuelta;
    if (en(ColumnaCoche::Mejor)) {
        e.mejor = c.TiempoMejor;
        e.vueltaMejor = c.VueltaMejor;
    }
    if (en(ColumnaCoche::Media))
        e.medio = c.TiempoMedio;
    if (en(ColumnaCoche::Est)) {
        e.vueltasEstimadas = c.VueltasEstimadas;
        e.estimado = c.TiempoEstimado;
    }
    if (en(ColumnaCoche::Transponder)) {
        texto(e.alias, c.TransponderAlias);
        texto(e.transponder, c.Transponder);
    }
    if (en(ColumnaCoche::StdDev))
        e.desviacion = c.Desviacion;
    if (en(ColumnaCoche::Cons))
        e.consistencia = c.Consistencia;
    if (en(ColumnaCoche::MediaUltimas))
        e.mediaUltimas = c.MediaUltimas;
    if (en(ColumnaCoche::Clase))
        texto(e.clase, c.NombreClase);
}

// Rewrites the cells whose values changed or whose text is no longer valid. A new generation
// declares all of them invalid at once, without touching the kept values.
void TFilaListaCarrera::Actualizar(const TCoche &coche, bool completo, int generacion)
{
    if (generacion != generacion_) {
        validos_ = 0;
        generacion_ = generacion;
    }
    // One bit for each column, all set: with 3 columns, 8 - 1 = 7, binary 111.
    constexpr Columnas Todas = (Columnas(1) << NumeroColumnasCoche) - 1;
    constexpr auto bit = [](ColumnaCoche col) { return Columnas(1) << int(col); };
    Columnas escritas = Todas & ~bit(ColumnaCoche::C);
    // A partial refresh leaves number and driver as they are. As Guardar does not keep their new
    // values either, a change in them waits for the next complete refresh.
    if (!completo)
        escritas &= ~(bit(ColumnaCoche::Num) | bit(ColumnaCoche::Piloto));
    // Most rows of a refresh are those of cars that did not pass: nothing to format, nothing to keep.
    Columnas rehacer = (Cambios(coche) | ~validos_) & escritas;
    if (rehacer == 0)
        return;
    validos_ |= rehacer;
    Guardar(coche, rehacer);
    // Visits the set bits from the lowest up, clearing one each time. For 20, binary 10100, it
    // takes column 2, then 20 & 19 = 16 gives column 4, and 16 & 15 = 0 ends the loop.
    for (; rehacer != 0; rehacer &= rehacer - 1) {
        const int i = std::countr_zero(rehacer);
        textos_[std::size_t(i)] = TextoColumna(coche, ColumnaCoche(i));
    }
}

// Turns one notice about the field into a FilaCambiada for each car with a race list row, passing
// over null entries.
void RaceDisplays::FilasCambiadas(const TListaCoches &coches)
{
    // Every passing tells of the whole field: its array is read directly, and only a car with a row is looked at.
    // A row that told its car its icon is a race list row: the car says so, and the row is not reached.
    TCoche *const *c = coches.constData();
    for (TCoche *const *fin = c + coches.size(); c != fin; ++c)
        if (*c && (*c)->ItemLista && ((*c)->FilaIcono == (*c)->ItemLista || TFilasCarrera::FilaDe(**c)))
            FilaCambiada(**c);
}

// The body runs while the rows still exist, so the configuration and the cars can let go of them
// before filas_ frees them.
TFilasCarrera::~TFilasCarrera()
{
    c_.S.Config.SoltarFilasTQ();
    for (const auto &f : filas_)
        SoltarCoche(*f);
}

// Clears a pointer only if it leads to this very row: a car that has since been given a newer row
// keeps that one.
void TFilasCarrera::SoltarCoche(const TFilaListaCarrera &fila)
{
    if (!fila.Coche)
        return;
    if (fila.Coche->ItemLista == &fila)
        fila.Coche->ItemLista = nullptr;
    if (fila.Coche->FilaIcono == &fila)
        fila.Coche->FilaIcono = nullptr;
}

// Sets the lap format and its placeholder from the shortest lap allowed. The rows need no call
// from here: the next GeneracionActual sees the new format and has their texts made again.
void TFilasCarrera::AjustarFormatoTiempos()
{
    FormatoVuelta = timing::FormatoVuelta();
    SinTiempo = SinTiempoVuelta();
    // The minimum is kept in days, and 86400 seconds make a day: 40 seconds are about 0.000463,
    // which comes back as 40 and is below 50. Format and placeholder lose the same four leading
    // characters so that they still match.
    if (c_.S.Config.min_lap_time * 86400 < 50) {
        FormatoVuelta.remove(0, 4);
        SinTiempo.remove(0, 4);
    }
    c_.S.Pantallas->AjustarFormatoTiempos();
}

// Creates the row, points the car at it and hands it to filas_, which owns it. The returned
// pointer stays good when the vector grows, because only the owning pointers move. While SinTiempo
// is empty the general placeholder is used.
TFilaListaCarrera *TFilasCarrera::NuevaFila(TCoche &coche)
{
    auto fila = std::make_unique<TFilaListaCarrera>(&coche);
    fila->AsignarTextos(TextosFilaNueva(coche, SinTiempo.isEmpty() ? SinTiempoVuelta() : SinTiempo));
    coche.ItemLista = fila.get();
    filas_.push_back(std::move(fila));
    return filas_.back().get();
}

void TFilasCarrera::AgregarCoche(TCoche *coche)
{
    if (!coche)
        return;
    NuevaFila(*coche);
    c_.S.Pantallas->FilaCambiada(*coche);
    c_.S.Pantallas->AjustarAlturaListaCoches();
}

// Null entries get no row. The displays are told once, after the last row has been added.
void TFilasCarrera::AgregarCoches()
{
    // The displays hear of the rows together: a race file may hold thousands.
    filas_.reserve(filas_.size() + std::size_t(c_.S.Config.Coches.size()));
    for (TCoche *coche : c_.S.Config.Coches)
        if (coche)
            NuevaFila(*coche);
    c_.S.Pantallas->RepintarMonitor();
    c_.S.Pantallas->AjustarAlturaListaCoches();
}

// Gives the number that rows compare with their own to tell whether their texts are out of date.
// From -1 the first call gives 0; a later change of language or format gives 1, and every row then
// formats its texts again at its next refresh.
int TFilasCarrera::GeneracionActual()
{
    if (generacion_ < 0 || !contexto_.Vigente(FormatoVuelta)) {
        contexto_ = ContextoTextos::Actual(FormatoVuelta);
        ++generacion_;
    }
    return generacion_;
}

// Does nothing for a car without a row in a list; otherwise it refreshes that row under the
// current generation.
void TFilasCarrera::ActualizaCoche(TCoche *coche, bool completo)
{
    if (!coche || !coche->ItemLista)
        return;
    ActualizaFila(*coche, FilaDe(*coche), completo, GeneracionActual());
}

// The row is optional and so is the notice to the displays, but the scoreboard hears of any car
// that has an ItemLista, with the last clock reading.
void TFilasCarrera::ActualizaFila(TCoche &coche, TFilaListaCarrera *fila, bool completo, int generacion,
                                 bool avisar)
{
    if (!coche.ItemLista)
        return;
    if (fila) {
        fila->Actualizar(coche, completo, generacion);
        if (avisar)
            c_.S.Pantallas->FilaCambiada(coche);
    }
    c_.S.Pantallas->ScoreboardPaso(coche, c_.S.Reloj.UltimaLectura());
}

// The car and the configuration release the row before erase destroys it. The loop must end there,
// since erase makes the iterator invalid. The monitor is repainted even when no row was found.
void TFilasCarrera::EliminarCocheLista(TCoche *coche)
{
    for (auto it = filas_.begin(); it != filas_.end(); ++it) {
        if ((*it)->Coche == coche) {
            SoltarCoche(**it);
            c_.S.Config.SoltarFilaTQ(it->get());
            filas_.erase(it);
            ++bajas_;
            break;
        }
    }
    c_.S.Pantallas->RepintarMonitor();
}

// Sets image 1 to mark the row and -1 to take the mark away; a car without a row is ignored.
void TFilasCarrera::MarcarFilaCoche(TCoche *coche, bool marca)
{
    if (coche && coche->ItemLista)
        coche->ItemLista->SetImageIndex(marca ? 1 : -1);
}

// As in the destructor, all pointers are released before the rows go. bajas_ rises by one for the
// whole emptying, so it counts removals and not rows.
void TFilasCarrera::VaciarListaCoches()
{
    c_.S.Config.SoltarFilasTQ();
    for (const auto &f : filas_)
        SoltarCoche(*f);
    filas_.clear();
    ++bajas_;
    c_.S.Pantallas->RepintarMonitor();
}

}  // namespace timing
