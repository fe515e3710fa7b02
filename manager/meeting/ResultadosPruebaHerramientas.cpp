// Tools of the results page that need no window: the run that follows a finished one, and rewriting every result
// file of the race.

#include "ResultadosPrueba.h"

#include "Exception.h"
#include "ManagerGlobal.h"
#include "SqlTransaction.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uReservaTransponders.h"

#include <functional>

namespace manager {

// Heats run from the highest number down to 1, and then the next leg begins. With three heats,
// heat 3 of leg 1 is followed by heats 2 and 1, and then by heat 3 of leg 2. Null means that
// nothing follows or that the finished run was not found.
TSerie *ResultadosPrueba::SiguienteSerie(int tipoCarrera, int numero, int pierna) const
{
    const TPrueba &p = *prueba_;
    const TSerie *terminada = BuscarSerie(tipoCarrera, numero, pierna);
    if (!terminada)
        return nullptr;
    if (numero > 1)
        return BuscarSerie(tipoCarrera, numero - 1, pierna);
    // The legs: the highest stage with heats in the two-round Qn format, else the runs per heat.
    int piernas = tipoCarrera == 1 ? p.series_final : SeriesPorManga();
    if (tipoCarrera != 1 && EsFormatoQ() && p.formato_mangas == 2) {
        platform::SqlQuery q(datos_.DB(),
                             QStringLiteral("SELECT m.clasificatoria, max(m.manga) AS maxq FROM INSCRIPCION_PRUEBA i "
                                            "INNER JOIN INSCRIPCION_MANGA m ON m.inscripcion_id=i.inscripcion_id "
                                            "WHERE i.prueba_id=:prueba GROUP BY m.clasificatoria "
                                            "ORDER BY m.clasificatoria DESC"));
        q.Bind(QStringLiteral(":prueba"), p.prueba_id).Exec();
        // The rows come highest stage first, so the first one with a heat number above 0 gives the
        // last leg. Stages whose drivers are all still at heat 0 are passed over, and with no
        // heats at all no next leg exists.
        piernas = 0;
        while (q.Next())
            if (q.Value(1).toInt() > 0) {
                piernas = q.Value(0).toInt();
                break;
            }
    }
    if (pierna >= piernas)
        return nullptr;
    // The next leg opens with the highest heat of the finished run's stage.
    int mayor = 0;
    for (const TManga *m : MangasDeEtapa(terminada->Manga))
        if (m->tipo_carrera == tipoCarrera)
            mayor = std::max(mayor, m->numero);
    return mayor > 0 ? BuscarSerie(tipoCarrera, mayor, pierna + 1) : nullptr;
}

// Selects the classification and run nodes one after another with RegenerarJson on, so that the
// selection does the writing, and then returns to the node selected before.
void ResultadosPrueba::RegenerarJsonCarrera()
{
    CarpetaPruebaCreada(*prueba_);
    NodoCarrera *anterior = seleccionado_;
    // The nodes are gathered first and kept as plain pointers, so selecting a node must not
    // rebuild the tree while the loop runs.
    std::vector<NodoCarrera *> nodos;
    std::function<void(NodoCarrera &)> recorrer = [&](NodoCarrera &n) {
        if (n.Lista == &ClasificacionMangas || n.Lista == &ClasificacionFinales ||
            (n.tipo == NodoCarrera::Serie && n.SerieNodo))
            nodos.push_back(&n);
        for (auto &h : n.Hijos)
            recorrer(*h);
    };
    for (auto &n : arbol_)
        recorrer(*n);
    // Switches the flag off on every way out, including an exception; otherwise later selections
    // would go on rewriting files.
    struct Fin {
        bool &regenerar;
        ~Fin() { regenerar = false; }
    } fin{RegenerarJson};
    RegenerarJson = true;
    for (NodoCarrera *n : nodos)
        Seleccionar(n);
    GenerarJsonPrueba();
    Seleccionar(anterior);
}

// Returns exactly n codes, one per seat. With a detector these are its enabled numbers in
// ascending order: if 2 is disabled, three seats get 1, 3 and 4. Seats beyond the last enabled
// number get an empty code, and without a detector an empty club list throws.
QStringList TranspondersPorOrden(int n, const TReservaTranspondersQuinx *detector, const QStringList &club)
{
    QStringList codigos;
    int contador = 1;
    for (int i = 0; i < n; ++i) {
        if (detector) {
            while (contador <= TReservaTranspondersQuinx::Maximo && !detector->Habilitado(contador))
                ++contador;
            codigos << (contador <= TReservaTranspondersQuinx::Maximo ? QString::number(contador++) : QString());
        } else {
            if (club.isEmpty())
                throw platform::Exception(platform::Translate("No hay transponders de club para asignar"));
            if (++contador > club.size())
                contador = 1;
            codigos << club[contador - 1];
        }
    }
    return codigos;
}

// The club reserve is reloaded only when there is no detector, as the codes come from one or the
// other.
void ResultadosPrueba::AsignarTranspondersPorOrden(TManga &manga)
{
    QStringList club;
    if (!ReservaDetector()) {
        RecargarReservaClub();
        club = prueba_->ReservaOtros->Codigos();
    }
    // The codes are worked out before the transaction, so an exception for an empty club list
    // leaves the entries unchanged.
    const QStringList codigos = TranspondersPorOrden(int(manga.Inscripciones.size()), ReservaDetector(), club);
    platform::SqlTransaction t(datos_.DB());
    for (int i = 0; i < manga.Inscripciones.size(); ++i) {
        TInscripcion &e = *manga.Inscripciones[i];
        e.transponder = codigos[i];
        e.Actualizar(datos_.DB());
    }
    t.Commit();
}

// Writes one name per line for the marshal call, preferring the nickname unless it is blank. Lines
// end in a comma and the last one in a full stop: Ana and Luis give "Ana," and "Luis.". No entries
// give an empty text.
QString TextoLlamadaRecogecoches(const QList<const TInscripcion *> &inscripciones)
{
    QStringList lineas;
    for (const TInscripcion *e : inscripciones)
        lineas << (e->nick.trimmed().isEmpty() ? e->nombre : e->nick) + QLatin1Char(',');
    if (lineas.isEmpty())
        return {};
    lineas.last().chop(1);
    lineas.last() += QLatin1Char('.');
    return lineas.join(QLatin1Char('\n'));
}

// Builds one comma-separated line per row of the detail table: name, laps, total time, club,
// chassis, engine and class. Rows without a result are left out, so there can be fewer lines than
// rows.
QStringList ResultadosPrueba::LineasHFAY() const
{
    QStringList lineas;
    const QString clase = NombreClaseDe(prueba_->clase_id);
    // Quotes inside a text are doubled, so that a comma or quote in a name does not break the
    // fields: Team "A" becomes "Team ""A""".
    auto texto = [](const QString &t) -> QString { return QLatin1Char('"') + QString(t).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
    const int piloto = Detalle.Columna(QStringLiteral("Piloto"));
    for (const FilaDetalle &f : Detalle.Filas) {
        const TResultadoCarrera *r = ResultadoDeFila(Detalle.Sello.Lista, f);
        if (!r)
            continue;
        const TInscripcion *e = Inscripciones.Buscar(f.InscripcionId);
        // The name as shown in the table is preferred; the stored one is used when the column is
        // missing or the row is too short.
        const QString nombre = piloto >= 0 && piloto < f.Celdas.size() ? f.Celdas[piloto] : r->nombre;
        lineas << QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                      .arg(texto(nombre))
                      .arg(r->numero_vueltas)
                      .arg(texto(TiempoATexto(r->tiempo_total)), texto(e ? e->club : QString()),
                           texto(e ? e->chasis : QString()), texto(e ? e->motor : QString()), texto(clase));
    }
    return lineas;
}

}  // namespace manager
