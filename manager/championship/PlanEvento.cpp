/*
 * Builds and keeps the timetable of an event's runs. carreras_ owns the runs, while filas_ holds
 * the visible rows, which point to them or carry only a heading text. Regenerar loads the runs
 * from the database, and edits and moves change the rows; both end in Renumerar, which rebuilds
 * the headings, stores the numbers and chains the times. finAnterior_ carries the end of one run
 * to the start of the next, across calls too. horasFijadas_ keeps times set by hand through a
 * reload, until the run finishes or the plan is reset.
 */
#include "PlanEvento.h"

#include "ManagerGlobal.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uManga.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace manager {

using platform::Translate;

namespace {

// Heats and Qn rounds make one stage.
int EtapaPlan(int tipoCarrera) { return tipoCarrera == 2 ? 0 : tipoCarrera; }

// The whole part of a day count is its day: 45000.75 gives 45000.
double DiaPlan(double fecha) { return std::floor(fecha); }

QString TextoDiaPlan(double dia) { return TextoFecha(platform::FromDayCount(dia).date()); }

double NumeroOCero(const QVariant &v) { return v.isNull() ? 0 : v.toDouble(); }

}  // namespace

// Null for a heading row as well as for a row out of range, so callers need one check for both.
TCarreraEvento *TPlanEvento::CarreraFila(int fila) const
{
    if (fila < 0 || fila >= int(filas_.size()))
        return nullptr;
    return filas_[size_t(fila)].carrera;
}

// Rows shift whenever headings are rebuilt, so a run has to be found again by its id after
// Renumerar.
int TPlanEvento::FilaDeCarrera(int carreraId) const
{
    for (size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].carrera && filas_[i].carrera->CarreraId == carreraId)
            return int(i);
    return -1;
}

// Each run is allocated on its own, so the pointers in filas_ stay good when carreras_ grows.
TCarreraEvento *TPlanEvento::Nueva()
{
    carreras_.push_back(std::make_unique<TCarreraEvento>());
    return carreras_.back().get();
}

void TPlanEvento::CargarCarreras(const QList<int> &pruebas, bool numerosGuardados)
{
    if (pruebas.isEmpty())
        return;
    platform::SqlQuery q = datos_.AbrirCarrerasPruebas(pruebas, numerosGuardados, Mezclar, PorGrupo, Pruebas);
    int numero = 0;
    while (q.Next()) {
        const bool primera = carreras_.empty();
        TCarreraEvento &c = *Nueva();
        c.Clase = NombreClaseDe(q.Value(QStringLiteral("clase_id")).toInt());
        c.CarreraId = q.Value(QStringLiteral("carrera_id")).toInt();
        c.PruebaId = q.Value(QStringLiteral("prueba_id")).toInt();
        c.Grupo = q.Value(QStringLiteral("grupo")).toInt();
        c.NumeroCarrera = q.Value(QStringLiteral("numero_carrera")).toInt();
        c.TipoCarrera = q.Value(QStringLiteral("tipo_carrera")).toInt();
        c.Serie = NombreSerieMostrado(q.Value(QStringLiteral("descripcion")).toString());
        c.Prueba = q.Value(QStringLiteral("nombre")).toString().trimmed();
        c.TipoDuracion = q.Value(QStringLiteral("tipo_duracion")).toInt();
        // Practice is stored in minutes and the race in seconds; both become days. 5 minutes and
        // 600 seconds give 900 / 86400, a quarter of an hour.
        c.DuracionEntreno = q.Value(QStringLiteral("duracion_entreno")).toDouble() / 1440;
        c.Duracion = c.TipoDuracion == 0 ? q.Value(QStringLiteral("duracion")).toDouble() / 86400 + c.DuracionEntreno : 0;
        c.Inicio = NumeroOCero(q.Value(QStringLiteral("fecha")));
        c.Fin = NumeroOCero(q.Value(QStringLiteral("fecha_fin")));
        // Taken from the stored end, before an end is worked out below; otherwise each run would
        // count as finished.
        c.Terminada = c.Fin > 0;
        // The database has a start set in the run dialog only once the window closes.
        if (const auto h = horasFijadas_.find(c.CarreraId); !c.Terminada && h != horasFijadas_.end()) {
            c.Inicio = h->second.inicio;
            c.Fin = h->second.fin + Pausa;
        }
        ++numero;
        c.Numeracion = numerosGuardados ? q.Value(QStringLiteral("numeracion")).toInt() : numero;
        // A run never planned starts with the event, or where the previous one ends; with stored numbers too, so
        // that it is never shown on the day count's origin.
        if (!c.Terminada && c.Inicio <= 0)
            c.Inicio = primera ? InicioEvento : finAnterior_;
        if (c.Fin <= 0)
            c.Fin = c.Inicio + c.Duracion + Pausa;
        finAnterior_ = c.Fin;
        filas_.push_back({TFilaPlan::Carrera, {}, &c});
    }
}

// Finished runs keep their times but still move the chain on. With a previous end of 10:20, a run
// of 10 minutes due at 10:15 moves to 10:20 and, with a pause of 5, ends at 10:35; one due at
// 10:30 keeps its gap unless `forzar` is set. For `desde` above 0 the caller must have left the
// end of the preceding run in finAnterior_.
void TPlanEvento::RecalcularHoras(bool forzar, int desde)
{
    if (desde <= 0) {
        desde = 0;
        finAnterior_ = 0;
    }
    for (size_t i = size_t(desde); i < filas_.size(); ++i) {
        TCarreraEvento *c = filas_[i].carrera;
        if (!c)
            continue;
        if (!c->Terminada && (forzar || c->Inicio < finAnterior_)) {
            c->Inicio = finAnterior_;
            c->Fin = c->Inicio + c->Duracion + Pausa;
        }
        finAnterior_ = c->Fin;
    }
}

// Rows and runs go together, since the rows point into the runs. horasFijadas_ is left alone
// because Regenerar needs it for the reload.
void TPlanEvento::Vaciar()
{
    filas_.clear();
    carreras_.clear();
    finAnterior_ = 0;
}

void TPlanEvento::Limpiar()
{
    Vaciar();
    horasFijadas_.clear();
}

void TPlanEvento::Regenerar(bool numerosGuardados)
{
    // A run timed in the dialog keeps the start it shows now (later runs may have pushed it) and its own length.
    for (auto &[id, horas] : horasFijadas_)
        if (const int fila = FilaDeCarrera(id); fila >= 0) {
            const double inicio = filas_[size_t(fila)].carrera->Inicio;
            // Moves the end by as much as the start: 10:00 to 10:12, now shown at 10:05, becomes
            // 10:05 to 10:17. This must come before Vaciar, which discards the rows it reads.
            horas.fin += inicio - horas.inicio;
            horas.inicio = inicio;
        }
    Vaciar();
    if (!Pruebas.isEmpty())
        CargarCarreras(Pruebas, numerosGuardados);
    if (!numerosGuardados) {
        RecalcularHoras(false, 0);
        OrdenarCarreras();
    }
    Renumerar();
}

// Drops the heading rows, whose null run the comparison could not take, so Renumerar has to follow
// to put them back.
void TPlanEvento::OrdenarCarreras()
{
    std::vector<TFilaPlan> carreras;
    for (const TFilaPlan &f : filas_)
        if (f.carrera)
            carreras.push_back(f);
    std::stable_sort(carreras.begin(), carreras.end(), [](const TFilaPlan &a, const TFilaPlan &b) {
        const TCarreraEvento &x = *a.carrera, &y = *b.carrera;
        if (x.Terminada != y.Terminada)
            return x.Terminada;
        if (x.Inicio != y.Inicio)
            return x.Inicio < y.Inicio;
        return x.CarreraId < y.CarreraId;
    });
    filas_ = std::move(carreras);
}

void TPlanEvento::Insertar(int indice, TFilaPlan::Tipo tipo, const QString &texto)
{
    filas_.insert(filas_.begin() + indice, TFilaPlan{tipo, texto, nullptr});
}

void TPlanEvento::Renumerar()
{
    // With the separators gone, a row's index plus one is its run's number.
    filas_.erase(std::remove_if(filas_.begin(), filas_.end(), [](const TFilaPlan &f) { return EsSeparador(f); }),
                 filas_.end());
    const QString serie = Translate("Serie");
    auto cabeceraSerie = [&](int n) { return QStringLiteral("%1 # %2").arg(serie).arg(n); };
    auto cabeceraGrupo = [](int etapa, int grupo) {
        return QStringLiteral("%1 # %2").arg(NombreTipoCarrera(etapa), LetraManga(grupo));
    };
    bool hayEtapa = false;
    int q = 0, p = 0, n = 0;
    double D = 0;
    platform::SqlTransaction t(datos_.DB());
    platform::SqlQuery numerar(datos_.DB(), QStringLiteral("UPDATE CARRERA SET numeracion=:n WHERE carrera_id=:c"));
    // Goes from the last run up, so that inserting at i + 1 does not shift the rows still to
    // visit. q, p, n and D describe the block below run i, and its headings go in when run i turns
    // out to belong to another. Of several rows inserted at the same index the last ends on top:
    // series or group, then stage, then day. For stages X, X, Y, the headings of Y go in at index
    // 2, when the second run is reached.
    for (int i = int(filas_.size()) - 1; i >= 0; --i) {
        TCarreraEvento &R = *filas_[size_t(i)].carrera;
        R.Numeracion = i + 1;
        numerar.Bind(QStringLiteral(":n"), R.Numeracion).Bind(QStringLiteral(":c"), R.CarreraId).Exec();
        bool cabecerasEtapa = false;
        if (!hayEtapa || EtapaPlan(R.TipoCarrera) != q) {
            if (hayEtapa) {
                Insertar(i + 1, TFilaPlan::Cabecera, !PorGrupo && p > 0 ? cabeceraSerie(n) : cabeceraGrupo(q, p));
                Insertar(i + 1, TFilaPlan::Cabecera, NombreTipoCarrera(q));
                cabecerasEtapa = true;
                // Keeps the series check below from adding a second heading at this place;
                // cabecerasEtapa does the same for the group.
                n = R.NumeroCarrera;
            }
            hayEtapa = true;
            q = EtapaPlan(R.TipoCarrera);
        }
        if (R.NumeroCarrera != n) {
            if (!PorGrupo && p > 0)
                Insertar(i + 1, TFilaPlan::Cabecera, cabeceraSerie(n));
            n = R.NumeroCarrera;
        }
        if (R.Grupo != p) {
            if (PorGrupo && p > 0 && !cabecerasEtapa)
                Insertar(i + 1, TFilaPlan::Cabecera, cabeceraGrupo(q, p));
            p = R.Grupo;
        }
        const double dia = DiaPlan(R.Inicio);
        if (dia != D) {
            if (D != 0)
                Insertar(i + 1, TFilaPlan::Dia, TextoDiaPlan(D));
            D = dia;
        }
    }
    t.Commit();
    // The topmost block has no run above it to trigger its headings, so they are added here, again
    // from the lowest to the highest.
    if (hayEtapa) {
        Insertar(0, TFilaPlan::Cabecera, !PorGrupo ? cabeceraSerie(n) : cabeceraGrupo(q, p));
        Insertar(0, TFilaPlan::Cabecera, NombreTipoCarrera(q));
        if (D != 0)
            Insertar(0, TFilaPlan::Dia, TextoDiaPlan(D));
    } else if (InicioEvento > 0) {
        // An event without runs yet shows its day.
        Insertar(0, TFilaPlan::Dia, TextoDiaPlan(DiaPlan(InicioEvento)));
    }
    RecalcularHoras(false, 0);
}

void TPlanEvento::EditarCarrera(int fila, double inicio, double fin)
{
    TCarreraEvento *c = CarreraFila(fila);
    if (!c)
        return;
    c->Inicio = inicio;
    c->Fin = fin + (c->Terminada ? 0 : Pausa);
    // Starting point for the forced chain from the next row. With a pause of 5 minutes, a run set
    // to 10:00 until 10:12 ends at 10:17 here and the next unfinished one starts then, even if it
    // was due earlier or later.
    finAnterior_ = c->Fin;
    if (!c->Terminada)
        horasFijadas_[c->CarreraId] = {inicio, fin};
    RecalcularHoras(true, fila + 1);
    OrdenarCarreras();
    Renumerar();
}

int TPlanEvento::SubirCarrera(int fila) { return CambiarCarrera(fila, -1); }

int TPlanEvento::BajarCarrera(int fila) { return CambiarCarrera(fila, 1); }

int TPlanEvento::CambiarCarrera(int fila, int paso)
{
    if (!CarreraFila(fila))
        return -1;
    // Steps over day and heading rows, so a run can pass into another block; Renumerar then
    // redraws the headings around it.
    for (int i = fila + paso; i >= 0 && i < int(filas_.size()); i += paso)
        if (filas_[size_t(i)].carrera) {
            std::swap(filas_[size_t(i)], filas_[size_t(fila)]);
            const int id = filas_[size_t(i)].carrera->CarreraId;
            Renumerar();
            return FilaDeCarrera(id);
        }
    return -1;
}

void TPlanEvento::MoverFilas(const QList<int> &filas, int destino)
{
    auto movida = [&](int i) { return filas.contains(i) && filas_[size_t(i)].carrera; };
    std::vector<TFilaPlan> movidas, resto;
    int posicion = -1;
    for (int i = 0; i < int(filas_.size()); ++i) {
        // The target is counted among the rows that stay. Moving rows 1 and 3 of five runs before
        // row 4 finds two rows kept so far, 0 and 2, and gives 0, 2, 1, 3, 4. Selected headings
        // stay behind and are rebuilt.
        if (i == destino)
            posicion = int(resto.size());
        (movida(i) ? movidas : resto).push_back(filas_[size_t(i)]);
    }
    if (movidas.empty())
        return;
    if (posicion < 0)
        posicion = int(resto.size());
    resto.insert(resto.begin() + posicion, movidas.begin(), movidas.end());
    filas_ = std::move(resto);
    Renumerar();
}

void TPlanEvento::Reiniciar()
{
    // Must be emptied before the reload, or CargarCarreras would apply the old times again. The
    // stored values are cleared first for the same reason.
    horasFijadas_.clear();
    for (const auto &c : carreras_) {
        if (c->Terminada)
            continue;
        c->Inicio = c->Fin = 0;
        datos_.NumerarCarrera(c->CarreraId, 0, QDateTime());
    }
    Regenerar(false);
}

// Changes the run in place without sorting or chaining; `fin` is taken as it is, with no pause
// added, and 0 means not finished.
bool TPlanEvento::ActualizarCarrera(int carreraId, double inicio, double fin)
{
    const int fila = FilaDeCarrera(carreraId);
    if (fila < 0)
        return false;
    TCarreraEvento &c = *filas_[size_t(fila)].carrera;
    c.Inicio = inicio;
    c.Fin = fin;
    c.Terminada = fin > 0;
    if (c.Terminada)
        horasFijadas_.erase(carreraId);
    return true;
}

void TPlanEvento::ActualizarPrueba(int pruebaId, const QString &clase, const QString &nombre)
{
    for (const auto &c : carreras_)
        if (c->PruebaId == pruebaId) {
            c->Clase = clase;
            c->Prueba = nombre;
        }
}

// Renumerar stores only the numbers; the starts reach the database here. A run without a start
// passes a null date.
void TPlanEvento::GrabarNumeracion()
{
    for (const TFilaPlan &f : filas_)
        if (f.carrera)
            datos_.NumerarCarrera(f.carrera->CarreraId, f.carrera->Numeracion,
                                  f.carrera->Inicio > 0 ? platform::FromDayCount(f.carrera->Inicio) : QDateTime());
}

QList<int> TPlanEvento::CarrerasSeleccionadas(const QList<int> &filas) const
{
    QList<int> ordenadas = filas;
    std::sort(ordenadas.begin(), ordenadas.end());
    QList<int> ids;
    for (int f : ordenadas)
        if (const TCarreraEvento *c = CarreraFila(f))
            ids << c->CarreraId;
    return ids;
}

QString TPlanEvento::TextoDuracion(double dias)
{
    // Rounded to whole seconds first, so that fractions of a day do not lose one: 754 seconds give
    // "12:34", 5400 give "01:30:00".
    const qint64 s = qint64(std::llround(dias * 86400));
    const qint64 h = s / 3600, m = s / 60 % 60, seg = s % 60;
    auto dos = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h > 0)
        return dos(h) + QLatin1Char(':') + dos(m) + QLatin1Char(':') + dos(seg);
    return dos(m) + QLatin1Char(':') + dos(seg);
}

QString TPlanEvento::TextoHora(double dia) { return platform::FromDayCount(dia).time().toString(QStringLiteral("hh:mm:ss")); }

QStringList TPlanEvento::Textos(int fila) const
{
    if (fila < 0 || fila >= int(filas_.size()))
        return {};
    const TFilaPlan &f = filas_[size_t(fila)];
    if (!f.carrera)
        return {f.texto};
    const TCarreraEvento &c = *f.carrera;
    // The order must match the Columna enum. The end shown for an unfinished run includes its
    // pause.
    return {QString::number(c.Numeracion), c.Clase,           c.Prueba,        c.Serie,
            TextoDuracion(c.Duracion),     TextoHora(c.Inicio), TextoHora(c.Fin)};
}

QString TPlanEvento::Horarios(const QStringList &titulos) const
{
    auto celdas = [](const QStringList &t) {
        QString s;
        // Seven cells whatever the length of the list; missing texts become empty cells.
        for (int i = 0; i < 7; ++i)
            s += QStringLiteral("<td>%1</td>").arg(t.value(i).toHtmlEscaped());
        return s;
    };
    QStringList l;
    l << QStringLiteral("<table>");
    l << QStringLiteral("<tr style=\"text-align: center; color: white; background-color: black\">") + celdas(titulos) +
             QStringLiteral("</tr>");
    for (int i = 0; i < int(filas_.size()); ++i) {
        const TFilaPlan &f = filas_[size_t(i)];
        if (f.tipo == TFilaPlan::Dia)
            l << QStringLiteral("<tr><td colspan=7 style=\"text-align: left; color: white; background-color: blue;\">%1</td></tr>")
                     .arg(f.texto.toHtmlEscaped());
        else if (f.tipo == TFilaPlan::Cabecera)
            l << QStringLiteral("<tr><td colspan=7 style=\"color: black; background-color: #B0B0FF;\">%1</td></tr>")
                     .arg(f.texto.toHtmlEscaped());
        else
            l << QStringLiteral("<tr>") + celdas(Textos(i)) + QStringLiteral("</tr>");
    }
    l << QStringLiteral("</table>");
    return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

}  // namespace manager
