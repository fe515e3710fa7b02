// Laps of a session: the lap line, lap edits, the session list and the race lap file.

#include "uListaVueltas.h"

#include "Exception.h"
#include "RaceSettings.h"
#include "TextFile.h"
#include "VueltasSesion.h"
#include "uAjustes.h"
#include "Translate.h"
#include "uConfig.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uLVLog.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMutex>
#include <QSet>

#include <algorithm>
#include <limits>
#include <vector>

namespace timing {

namespace {

// Writes and reads laps as TAB-separated lines, edits single laps, and keeps the session's laps in
// step with the cars that refer to them. TListaVueltas owns the laps; each lap also enters its
// car's list, so adding and removing go through both. LineasListado writes lap lines, the "-1" end
// mark, car summaries and closing figures. CargarListado reverses this: it reads the file, empties
// the session, has Leer count each lap into its car, appends it, and computes the per-car figures
// last. The end clock and final figures are read by separate static methods, which CargarListado
// does not call. Practice sessions go to one text file per driver and transponder, which grows by
// a block per session.
constexpr double UnaHora = 1.0 / 24.0;
const QLatin1Char Tab('\t');
const QString MarcaParametros = QStringLiteral("RACE PARAMETERS:");
const QString MarcaDescartarPrimera = QStringLiteral("DISCARD FIRST TIME = 1");
// Compared as a whole line. A lap line has TABs after its race number, so it can't be mistaken for
// this mark.
const QString FinVueltas = QStringLiteral("-1");
const QString MarcaReloj = QStringLiteral("RACE TIME:");
const QString MarcaCifrasFinales = QStringLiteral("FINAL FIGURES:");

// Four decimals when they read back as the same value, else the shortest text that does: a reloaded race shows
// the consistency it ended with (a value rounded to four decimals and then to the two shown can show another).
QString TextoConsistencia(double v)
{
    // 0.5 gives "0.5000", which reads back equal and is kept. One third gives "0.3333", which does
    // not, so the shortest exact text with all its digits is written instead.
    const QString cuatro = QString::number(v, 'f', 4);
    return cuatro.toDouble() == v ? cuatro : QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// An index past the last column gives an empty view, so a short line causes no out-of-range
// access; the conversion of the field then decides what an empty text means.
QStringView Campo(const QList<QStringView> &campos, int i) { return i < campos.size() ? campos[i] : QStringView(); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// TVueltaCorredor

QString TVueltaCorredor::Texto() const
{
    // A lap without a car still gives a full line, with race number 0 and a blank name, so the
    // columns keep their places.
    const int dorsal = Coche ? Coche->Dorsal : 0;
    const QString nombre = Coche ? Coche->Nombre : QString();
    // A lap of an hour or more keeps its hours: a reader takes a 12-character time as "hh:nn:ss.zzz".
    const QString vuelta = FormatearTiempo(TiempoVuelta < UnaHora ? QStringLiteral("nn:ss.zzz")
                                                                 : QStringLiteral("hh:nn:ss.zzz"),
                                           TiempoVuelta);
    QString linea;
    linea.reserve(80);
    // The column order is a contract with Leer, which reads by position: 0 race number, 1 name, 2
    // lap number, 3 total, 4 lap time, 5 origin, 6 rank, 7 excluded, 8 member id. The name is cut
    // or padded to 20 characters and is not read back.
    linea += QString::number(dorsal) + Tab + nombre.left(20).leftJustified(20, QLatin1Char(' ')) + Tab +
             QString::number(NumeroVuelta) + Tab + FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), TiempoTotal) +
             Tab + vuelta + Tab + Origen.Texto() + Tab + QStringLiteral("Rnk ") + QString::number(PosicionEnVuelta) + Tab +
             (Excluida() ? QLatin1Char('S') : QLatin1Char('N')) + Tab +
             QString::number(Miembro ? Miembro->IdPiloto : 0);
    return linea;
}

void TVueltaCorredor::Leer(const QString &linea, const TListaCoches &coches, bool descartarPrimera)
{
    // Views of the line: a reload reads tens of thousands of lines.
    const QList<QStringView> campos = QStringView(linea).split(Tab);
    // The index is 1-based and 0 means no such car, hence the "- 1" where the car is fetched.
    const int indice = coches.IndicePorDorsal(TextoAEntero(Campo(campos, 0)));
    if (indice == 0)
        throw platform::Exception(platform::Translate("Error procesando fichero de datos: Piloto no existe"));
    // Every field is converted before the lap is counted, so that a bad line leaves its car untouched.
    const int numero = TextoAEntero(Campo(campos, 2));
    const double total = TextoATiempo(Campo(campos, 3).toString());
    const double tiempo = TextoATiempo(Campo(campos, 4).toString());
    // Skips the four characters of "Rnk ", so "Rnk 12" gives 12.
    const int posicion = TextoAEntero(Campo(campos, 6).mid(4));
    // The member column may be absent or blank; it then counts as 0, no member, instead of failing
    // the line.
    const QStringView miembro = Campo(campos, 8).trimmed();
    Coche = coches[indice - 1];
    NumeroVuelta = numero;
    TiempoTotal = total;
    TiempoVuelta = tiempo;
    Origen = Campo(campos, 5);
    PosicionEnVuelta = posicion;
    // Must be set before Contar, which passes Excluida() on to the car. Any text other than "S"
    // makes a counted lap.
    Clasificacion = Campo(campos, 7) == u"S" ? ClasificacionExcluida : 0;
    Contar(descartarPrimera, miembro.isEmpty() ? 0 : TextoAEnteroDef(miembro, 0));
}

namespace {

// Both directions of the origin table: textos gives the text of an index, indices the index of a
// text. Positions 0, 1 and 2 must stay none, "A" and "M", because OrigenVuelta uses those numbers
// without looking here.
struct TextosOrigen {
    QMutex cerrojo;
    std::vector<QString> textos{QString(), QStringLiteral("A"), QStringLiteral("M")};
    QHash<QString, std::uint16_t> indices{{QStringLiteral("A"), 1}, {QStringLiteral("M"), 2}};
};

// A local static is built on first use, and the language makes that initialisation thread-safe, so
// an origin can be created at any moment, even during program start.
TextosOrigen &Origenes()
{
    static TextosOrigen t;
    return t;
}

}  // namespace

OrigenVuelta::OrigenVuelta(QStringView texto)
{
    if (texto.isEmpty())
        return;
    // The two usual origins are settled without the lock or a hash lookup, which matters when many
    // laps are read.
    if (texto == u"A") {
        indice_ = 1;
        return;
    }
    if (texto == u"M") {
        indice_ = 2;
        return;
    }
    TextosOrigen &t = Origenes();
    const QMutexLocker bloqueo(&t.cerrojo);
    const QString clave = texto.toString();
    if (const auto it = t.indices.constFind(clave); it != t.indices.cend()) {
        indice_ = *it;
    } else if (t.textos.size() <= std::numeric_limits<std::uint16_t>::max()) {
        // The next index is the current size: the first text beyond the fixed three gets 3. The
        // last one handed out is 65535; after that indice_ stays 0.
        indice_ = std::uint16_t(t.textos.size());
        t.textos.push_back(clave);
        t.indices.insert(clave, indice_);
    }
}

QString OrigenVuelta::Texto() const
{
    if (indice_ <= 2)
        return indice_ == 0 ? QString() : indice_ == 1 ? QStringLiteral("A") : QStringLiteral("M");
    TextosOrigen &t = Origenes();
    const QMutexLocker bloqueo(&t.cerrojo);
    // The copy is made while the lock is held, since another thread adding a text can make the
    // vector move its storage.
    return t.textos[indice_];
}

// Adds the lap to its car's figures and then to the member's, if one is given. Coche must be set
// already. An id that the car's members do not include leaves Miembro null and the lap counts for
// the car alone.
void TVueltaCorredor::Contar(bool descartarPrimera, int idMiembro)
{
    Coche->AnadirVuelta(descartarPrimera, Excluida(), TiempoVuelta, TiempoTotal);
    // Compared after AnadirVuelta, so against the best the car holds once this lap is in. The flag
    // is not revised here when a later lap is faster.
    EsMejor = TiempoVuelta == Coche->TiempoMejor;
    if (idMiembro == 0)
        return;
    Miembro = Coche->Miembros.BuscarPorPiloto(idMiembro);
    if (Miembro)
        Miembro->SumarVuelta(*this);
}

QByteArray TVueltaCorredor::JSON() const
{
    // Worked out afresh from the car's current best rather than from EsMejor, and in whole
    // milliseconds, so laps that differ by less than the output can show are both marked.
    const bool mejor = Coche && TiempoAMs(TiempoVuelta) == TiempoAMs(Coche->TiempoMejor);
    return manager::FormatW(QStringLiteral("{\"l\": %d, \"tt\": %d, \"lt\": %d, \"b\": %d}"),
                            {NumeroVuelta, TiempoAMs(TiempoTotal), TiempoAMs(TiempoVuelta), int(mejor)})
        .toUtf8();
}

// Turns this lap into the second half of o, which stays as the first. Lap 5 with total 100 s and
// time 20 s becomes lap 5 at 90 s and lap 6 at 100 s, 10 s each. Later laps are not renumbered,
// and this lap enters no list here; only the neighbour links are set.
void TVueltaCorredor::Dividir(TVueltaCorredor &o)
{
    Coche = o.Coche;
    NumeroVuelta = o.NumeroVuelta + 1;
    // Copied before o's total is reduced: the second half ends where the whole lap ended.
    TiempoTotal = o.TiempoTotal;
    const double mitad = o.TiempoVuelta / 2;
    o.TiempoTotal -= mitad;
    o.TiempoVuelta = mitad;
    TiempoVuelta = mitad;
    if (mitad < o.MejorHastaAhora)
        o.MejorHastaAhora = mitad;
    if (Coche && Coche->TiempoMejor > mitad) {
        Coche->TiempoMejor = mitad;
        // Both halves tie for the best, so the first one gets the credit.
        Coche->VueltaMejor = o.NumeroVuelta;
    }
    MejorHastaAhora = o.MejorHastaAhora;
    Origen = o.Origen;
    Anterior = &o;
    // o.Siguiente has to be read before it is overwritten below, or the rest of the chain would be
    // lost.
    Siguiente = o.Siguiente;
    if (Siguiente)
        Siguiente->Anterior = this;
    o.Siguiente = this;
}

// The reverse of Dividir: 90 s and 10 s joined with a following 10 s lap give a total of 100 s and
// a lap of 20 s. Without a next lap nothing changes. The absorbed lap leaves the chain but is
// neither freed nor taken out of the session list here.
void TVueltaCorredor::UnirSiguiente()
{
    TVueltaCorredor *s = Siguiente;
    if (!s)
        return;
    TiempoTotal += s->TiempoVuelta;
    TiempoVuelta += s->TiempoVuelta;
    Siguiente = s->Siguiente;
    if (Siguiente)
        Siguiente->Anterior = this;
}

void TVueltaCorredor::Desvincular()
{
    if (Coche)
        Coche->QuitarVuelta(this);
}

void TVueltaCorredor::SetExcluida(bool excluida)
{
    // Set before the best lap is recalculated, so that the search works on the new state.
    Clasificacion = excluida ? ClasificacionExcluida : 0;
    if (!Coche)
        return;
    // Counting a lap again that beats the car's best must make it the best, as excluding the best lap finds the
    // next one.
    const bool eraLaMejor = Coche->VueltaMejor == NumeroVuelta;
    // A best time of 0 means that the car has none yet, so any lap counted again triggers the
    // search. With a best of 10.2 s, restoring a 10.0 s lap does so too, while one of 10.5 s does
    // not.
    const bool mejora = !excluida && (Coche->TiempoMejor == 0 || TiempoVuelta < Coche->TiempoMejor);
    if (eraLaMejor || mejora)
        Coche->RecalcularMejorVuelta();
}

// Excluded laps are equal to one another whatever their times, which keeps the order consistent
// for sorting. Of two counted laps with the same time, the one with the smaller total, driven
// earlier, comes first.
int CompararVueltasTiempo(const TVueltaCorredor *a, const TVueltaCorredor *b)
{
    if (a->Excluida() != b->Excluida())
        return a->Excluida() ? 1 : -1;
    if (a->Excluida())
        return 0;
    if (a->TiempoVuelta != b->TiempoVuelta)
        return a->TiempoVuelta < b->TiempoVuelta ? -1 : 1;
    if (a->TiempoTotal != b->TiempoTotal)
        return a->TiempoTotal < b->TiempoTotal ? -1 : 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------------------------
// TListaVueltas

TListaVueltas::~TListaVueltas()
{
    // Clear calls into the cars of the laps, so the cars must still exist when the list is
    // destroyed.
    Clear();
}

// Takes ownership of the lap and enters it in its car's list under the current Reglas, which must
// therefore be set beforehand. A lap without a car is held by the session only.
void TListaVueltas::AgregarVuelta(TVueltaCorredor *vuelta)
{
    items_.append(vuelta);
    if (vuelta->Coche)
        vuelta->Coche->AgregarVueltaLista(vuelta, Reglas);
}

void TListaVueltas::InsertarVueltaEn(qsizetype indice, TVueltaCorredor *vuelta)
{
    // Out-of-range positions are pulled to the nearest end: -1 inserts first, 99 in a list of
    // three appends.
    items_.insert(std::clamp<qsizetype>(indice, 0, items_.size()), vuelta);
    if (vuelta->Coche)
        vuelta->Coche->AgregarVueltaLista(vuelta, Reglas);
}

// Keeps each car's laps in number order within a list that mixes cars. The lap goes before the
// first one of the same car with an equal or higher number: after a split of lap 5, the new lap 6
// lands ahead of the old lap 6. When there is none, it is appended.
void TListaVueltas::InsertarVuelta(TVueltaCorredor *vuelta)
{
    const int dorsal = vuelta->Coche ? vuelta->Coche->Dorsal : 0;
    for (qsizetype i = 0; i < items_.size(); ++i) {
        const TVueltaCorredor *v = items_[i];
        if (v->NumeroVuelta >= vuelta->NumeroVuelta && v->Coche && v->Coche->Dorsal == dorsal) {
            InsertarVueltaEn(i, vuelta);
            return;
        }
    }
    AgregarVuelta(vuelta);
}

// Removes the lap from the session and from its car without freeing it here, so the caller still
// has the object to deal with. The generation goes up even when the lap was not listed, which at
// worst costs a view one rebuild.
void TListaVueltas::QuitarVuelta(TVueltaCorredor *vuelta)
{
    ++generacion_;
    const qsizetype i = items_.indexOf(vuelta);
    if (i < 0)
        return;
    items_.removeAt(i);
    vuelta->Desvincular();
}

void TListaVueltas::Clear()
{
    ++generacion_;
    SinRecuperar.clear();
    // One pass per car instead of one search per lap: a session may hold tens of thousands of laps.
    QHash<TCoche *, QSet<const TVueltaCorredor *>> porCoche;
    for (TVueltaCorredor *v : items_)
        if (v->Coche)
            porCoche[v->Coche].insert(v);
    // Every car must let go of its laps before they are freed below; otherwise it would be left
    // with dangling pointers.
    for (auto it = porCoche.begin(); it != porCoche.end(); ++it)
        it.key()->QuitarVueltas(it.value());
    VaciarListaObjetos(items_);
}

void TListaVueltas::LineasListado(const TConfiguracion &config, const VueltaRapidaSesion &rapida,
                                  const std::function<void(const QString &)> &linea) const
{
    // Said only of a race whose first detection was counted: with the clock started by that detection it is none.
    if (config.lemans && ContarPrimeraDeteccion)
        linea(MarcaParametros + MarcaDescartarPrimera);
    for (const TVueltaCorredor *v : items_)
        if (v->NumeroVuelta != 0)
            linea(v->Texto());
    // Written even when no lap line came before it, as the readers of the closing lines look for
    // this mark and find nothing without it.
    linea(FinVueltas);
    // A summary has six columns, and a seventh only when there are laps added or taken by hand;
    // LeerAjustesListado tells the two kinds apart by that count.
    for (qsizetype i = 0; i < config.Coches.size(); ++i) {
        const TCoche *c = config.Coches[i];
        QString resumen = QString::number(i + 1) + Tab + QString::number(c->Dorsal) + Tab +
                        RellenarDerecha(c->Nombre, 20) + Tab + QString::number(c->NumVueltas()) + Tab +
                        RellenarDerecha(FormatearTiempo(QStringLiteral("hh.nn.ss.zzz"), c->TotalTiempo), 11) + Tab +
                        RellenarDerecha(FormatearTiempo(QStringLiteral("nn.ss.zzz"), c->TiempoMejor), 8);
        // Laps added or taken by hand have no lap line: the car's summary carries them, for the reload.
        if (c->VueltasAjuste != 0)
            resumen += Tab + QString::number(c->VueltasAjuste);
        linea(resumen);
    }
    if (rapida.dorsal > 0) {
        const int indice = config.Coches.IndicePorDorsal(rapida.dorsal);
        const QString nombre = indice > 0 ? config.Coches[indice - 1]->Nombre : QString();
        linea(QString());
        linea(QStringLiteral("BEST LAP TIME:") + Tab +
              RellenarDerecha(FormatearTiempo(QStringLiteral("nn.ss.zzz"), rapida.tiempo), 8) + Tab +
              RellenarDerecha(nombre, 20));
    }
    if (rapida.reloj > 0)
        linea(MarcaReloj + Tab + FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), rapida.reloj));
    // What the passings gave as they were counted (the estimate, the mean, its spread): the laps alone do not give
    // it back.
    const auto tiempo = [](double t) { return FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), t); };
    // Seven columns: mark, race number, estimated laps, estimated time, mean, deviation and
    // consistency. Cars with neither laps nor an estimate get no line and so keep their own
    // figures on a reload.
    for (const TCoche *c : config.Coches)
        if (c->NumVueltas() != 0 || c->VueltasEstimadas != 0)
            linea(QStringList{MarcaCifrasFinales, QString::number(c->Dorsal), QString::number(c->VueltasEstimadas),
                              tiempo(c->TiempoEstimado), tiempo(c->TiempoMedio), tiempo(c->Desviacion),
                              TextoConsistencia(c->Consistencia)}
                      .join(Tab));
}

void TListaVueltas::GuardarListado(const QString &fichero, const TConfiguracion &config,
                                   const VueltaRapidaSesion &rapida) const
{
    // Returns before the writer is created, so an existing file of that name is left as it was.
    if (items_.isEmpty())
        return;
    // A line at a time: the lines of a race of a million laps are never all in memory.
    platform::UnicodeLineWriter escritor(fichero);
    LineasListado(config, rapida, [&escritor](const QString &linea) { escritor.Write(linea); });
    // Reached only once all lines have been written; an exception on the way skips it.
    escritor.Commit();
}

void TListaVueltas::Sustituir(TConfiguracion &config)
{
    // A reload replaces the session: its laps go and the cars count again from nothing, so that reading a run
    // twice never counts its laps twice. The penalties come with the race file, not with the laps: they stay.
    Clear();
    // Taken after the old laps are gone and before new ones arrive, since each reloaded lap is
    // ranked by these rules.
    Reglas = config.Reglas();
    for (TCoche *c : config.Coches) {
        // Saved around Reiniciar and put back, so the stop-and-go count survives the restart of
        // the car.
        const int stopGo = c->ContadorStopGo;
        c->Reiniciar(0);
        c->ContadorStopGo = stopGo;
        c->VaciarVueltas();
    }
}

void TListaVueltas::AgregarCargada(TVueltaCorredor *vuelta)
{
    items_.append(vuelta);
    // No null check is needed for laps from Leer: it has either set the car or thrown. The final
    // false postpones the consistency, which would otherwise be worked out again for each lap.
    vuelta->Coche->AgregarVueltaLista(vuelta, Reglas, false);
}

void TListaVueltas::TerminarCarga(TConfiguracion &config)
{
    const bool consistencia = !(Reglas.modo == 1 && Reglas.vueltas > 1);
    const int ultimas = int(Ajustes.Carrera.NumVueltasUltimaMedia);
    for (TCoche *c : config.Coches) {
        const qsizetype n = c->ListaVueltas.size();
        // Cars without laps are left alone, which also keeps the divisor of the mean below at 1 or
        // more.
        if (n == 0)
            continue;
        // Computed once per car after the reload gives what computing it after every lap would have left.
        if (consistencia)
            c->CalcularConsistencia();
        // A reloaded race stands where it ended: the estimate is what the car did, the recent mean its last laps'.
        c->VueltasEstimadas = c->NumVueltas();
        c->TiempoEstimado = c->TotalTiempo;
        if (ultimas > 0) {
            double suma = 0;
            // With laps of 10, 11 and 12 s and a window of 2, desde is 1 and the mean 11.5 s. A
            // window of 5 starts at 0 and gives the mean of all three, 11 s.
            const qsizetype desde = std::max<qsizetype>(0, n - ultimas);
            for (qsizetype i = desde; i < n; ++i)
                suma += c->ListaVueltas[i]->TiempoVuelta;
            c->MediaUltimas = suma / double(n - desde);
        }
    }
}

QStringList TListaVueltas::LeerLineasListado(const QString &fichero)
{
    return platform::LoadTextLines(fichero, nullptr, manager::MaxBytesFicheroVueltas);
}

void TListaVueltas::CargarListado(const QString &fichero, TConfiguracion &config)
{
    const QStringList lineas = LeerLineasListado(fichero);
    // An empty file leaves the current session in place; its laps are dropped only in Sustituir,
    // further down.
    if (lineas.isEmpty())
        return;
    qsizetype inicio = 0;
    if (lineas.first().contains(MarcaParametros)) {
        // A parameter line without the discard mark turns the setting off. A file with no such
        // line leaves both flags as they are.
        CountFirstLapLeMans = ContarPrimeraDeteccion = lineas.first().contains(MarcaDescartarPrimera);
        if (config.Servicios.ventana)
            config.Servicios.ventana->MostrarPrimeraVuelta(CountFirstLapLeMans);
        inicio = 1;
    }
    // The window's setting takes precedence over the configuration when there is a window.
    const bool leMans = config.Servicios.ventana ? config.Servicios.ventana->LeMans() : config.lemans;
    const bool descartar = leMans && CountFirstLapLeMans;
    Sustituir(config);
    // Reading stops at the end mark, so summaries are not tried as laps; without a mark, every
    // line to the end is.
    for (qsizetype i = inicio; i < lineas.size() && lineas[i] != FinVueltas; ++i) {
        auto *vuelta = new TVueltaCorredor;
        try {
            vuelta->Leer(lineas[i], config.Coches, descartar);
        } catch (const std::exception &e) {
            // A line that fails to convert has not yet touched its car, so the lap can be deleted
            // without unlinking it.
            delete vuelta;
            Log(platform::ExceptionText(e) + QStringLiteral(". ") + lineas[i], 4);
            continue;
        }
        AgregarCargada(vuelta);
    }
    // The hand-made lap counts are set before TerminarCarga takes each car's estimate from
    // NumVueltas().
    LeerAjustesListado(lineas, config.Coches);
    TerminarCarga(config);
}

double TListaVueltas::RelojFinalListado(const QString &fichero)
{
    return RelojFinalListado(LeerLineasListado(fichero));
}

double TListaVueltas::RelojFinalListado(const QStringList &lineas)
{
    const qsizetype fin = lineas.indexOf(FinVueltas);
    // Only the part after the end mark is searched. Without a mark the loop starts at the end and
    // the result is 0, unknown. The first clock line decides, even if its time can't be read.
    for (qsizetype i = fin < 0 ? lineas.size() : fin + 1; i < lineas.size(); ++i)
        if (lineas[i].startsWith(MarcaReloj)) {
            try {
                return TextoATiempo(lineas[i].mid(MarcaReloj.size()).trimmed());
            } catch (const std::exception &) {
                return 0;
            }
        }
    return 0;
}

// To be called after CargarListado, not before: TerminarCarga overwrites the estimate with what
// the laps give.
void TListaVueltas::CifrasFinalesListado(const QStringList &lineas, TListaCoches &coches)
{
    const qsizetype fin = lineas.indexOf(FinVueltas);
    for (qsizetype i = fin < 0 ? lineas.size() : fin + 1; i < lineas.size(); ++i) {
        if (!lineas[i].startsWith(MarcaCifrasFinales))
            continue;
        const QStringList campos = lineas[i].split(Tab);
        if (campos.size() < 7)
            continue;
        bool dorsalOk = false, vueltasOk = false, consistenciaOk = false;
        const int dorsal = campos[1].trimmed().toInt(&dorsalOk);
        const int vueltas = campos[2].trimmed().toInt(&vueltasOk);
        const double consistencia = campos[6].trimmed().toDouble(&consistenciaOk);
        const int indice = dorsalOk ? coches.IndicePorDorsal(dorsal) : 0;
        if (!vueltasOk || !consistenciaOk || indice <= 0)
            continue;
        try {
            // All three times are converted into locals before the car is changed, so a bad one
            // leaves its five figures untouched instead of half replaced.
            const double estimado = TextoATiempo(campos[3].trimmed());
            const double medio = TextoATiempo(campos[4].trimmed());
            const double desviacion = TextoATiempo(campos[5].trimmed());
            TCoche &c = *coches[indice - 1];
            c.VueltasEstimadas = vueltas;
            c.TiempoEstimado = estimado;
            c.TiempoMedio = medio;
            c.Desviacion = desviacion;
            c.Consistencia = consistencia;
        } catch (const std::exception &) {
            // A time that is none: the car keeps what its laps give.
        }
    }
}

void TListaVueltas::LeerAjustesListado(const QStringList &lineas, TListaCoches &coches)
{
    // The summary lines after the laps: index, race number, name, laps, total, best and, for a car with laps
    // added or taken by hand, their count.
    const qsizetype fin = lineas.indexOf(FinVueltas);
    if (fin < 0)
        return;
    for (qsizetype i = fin + 1; i < lineas.size(); ++i) {
        const QList<QStringView> campos = QStringView(lineas[i]).split(Tab);
        // Final-figures lines have seven columns too, with a race number in the same place, so
        // they are told apart by their mark. A six-column summary is skipped and leaves
        // VueltasAjuste as it is.
        if (campos.size() < 7 || lineas[i].startsWith(MarcaCifrasFinales))
            continue;
        bool dorsalOk = false, ajusteOk = false;
        const int dorsal = campos[1].trimmed().toInt(&dorsalOk);
        const int ajuste = campos[6].trimmed().toInt(&ajusteOk);
        const int indice = dorsalOk ? coches.IndicePorDorsal(dorsal) : 0;
        if (ajusteOk && indice > 0)
            coches[indice - 1]->VueltasAjuste = ajuste;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Practice file

QString NombreFicheroValido(const QString &nombre)
{
    // Control characters and double quotes are dropped, reserved characters become "-": A/B "x"
    // gives A-B x.
    QString r;
    r.reserve(nombre.size());
    for (QChar c : nombre) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('"'))
            continue;
        r += QStringLiteral("<>/\\:*?|").contains(c) ? QLatin1Char('-') : c;
    }
    // Repeated until no pair of dots is left: "a...b" becomes "a-.b".
    while (r.contains(QLatin1String("..")))
        r.replace(QLatin1String(".."), QLatin1String("-"));
    return r;
}

QString FicheroEntreno(const QString &carpeta, const TCoche &coche)
{
    // Each part is cleaned on its own, so the separating dots stay: id 12, name A/B and
    // transponder 345 give "12.A-B.345.dat". The same driver with the same transponder returns to
    // the same file.
    const QString nombre = QString::number(coche.IdPiloto) + QLatin1Char('.') + NombreFicheroValido(coche.Nombre) +
                           QLatin1Char('.') + NombreFicheroValido(coche.Transponder) + QStringLiteral(".dat");
    return QDir(carpeta).filePath(nombre);
}

QStringList TListaVueltas::LineasEntrenamiento(const TCoche &coche, const QDateTime &inicioSesion) const
{
    QStringList lineas;
    // ReferenciaSalida is an offset from the session start in days, turned into milliseconds to
    // give the car's own starting time.
    const QDateTime salida = inicioSesion.addMSecs(TiempoAMs(coche.ReferenciaSalida));
    lineas << manager::FormatW(QStringLiteral("[%s] SESION DE ENTRENAMIENTO DE [%s] [tx=%s]"),
                               {salida.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")), coche.Nombre,
                                coche.Transponder});
    lineas << QStringLiteral("N\tPILOTO              \tV\tT.Total     \tT.Vuelta\tD\tRnk");
    // The session list mixes all cars, so laps are picked by car identity; excluded laps are
    // listed too, marked "S".
    for (const TVueltaCorredor *v : items_)
        if (v->Coche == &coche)
            lineas << v->Texto();
    lineas << QString();
    lineas << manager::FormatW(QStringLiteral("Tiempo Total: %s"),
                               {FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), coche.TotalTiempo)});
    lineas << manager::FormatW(QStringLiteral("Tiempo Medio: %s"),
                               {FormatearTiempo(QStringLiteral("ss.zzz"), coche.TiempoMedio)});
    lineas << manager::FormatW(QStringLiteral("Mejor Vuelta: %s [%d]"),
                               {FormatearTiempo(QStringLiteral("ss.zzz"), coche.TiempoMejor), coche.VueltaMejor});
    return lineas;
}

QString TListaVueltas::GuardarFicheroEntrenamiento(const QString &carpeta, const TCoche &coche,
                                                   const QDateTime &inicioSesion) const
{
    // mkpath also succeeds when the folder already exists, so only a real failure throws.
    if (!QDir().mkpath(carpeta))
        throw platform::FileError(QStringLiteral("Cannot create folder: ") + carpeta);
    const QString fichero = FicheroEntreno(carpeta, coche);
    QStringList lineas;
    if (QFileInfo::exists(fichero)) {
        // The file is written whole below, so the earlier sessions must be loaded first to be
        // kept; a blank line separates them from the new block.
        lineas = platform::LoadTextLines(fichero);
        lineas << QString();
    }
    lineas << LineasEntrenamiento(coche, inicioSesion);
    platform::SaveUnicodeLines(fichero, lineas);
    return fichero;
}

}  // namespace timing
