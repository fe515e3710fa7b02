/*
 * Builds the lines for the two sessions that have no run behind them: registration by detection
 * and free practice. Registration needs just the race's own values and its class name. Practice
 * first decides which classification serves as its top list, reloads it and adds its rows. Both
 * return the lines and leave saving them to the caller.
 */
#include "FicheroSesion.h"

#include "FicheroSerie.h"
#include "ManagerGlobal.h"
#include "ResultadosPrueba.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"

#include <algorithm>

namespace manager {

namespace {

QString LineaClave(const char *clave, const QString &valor) { return QString::fromLatin1(clave) + QStringLiteral(": ") + valor; }
QString LineaClave(const char *clave, int valor) { return LineaClave(clave, QString::number(valor)); }
QString TiempoMinimo(const TPrueba &p) { return LineaClave("min_lap_time", QString::number(p.tiempo_minimo_vuelta, 'f', 3)); }

}  // namespace

QStringList LineasInscripcionDeteccion(const TPrueba &p, const QString &nombreClase)
{
    return {LineaClave("description", p.nombre + QStringLiteral(" - ") + platform::Translate("INSCRIPCIONES")),
            QStringLiteral("manager: KOLGEST"),
            LineaClave("race", p.prueba_id),
            QStringLiteral("registration: 1"),
            LineaClave("StartInterval", 0),
            LineaClave("TimeToFinish", p.tiempo_max_ultima_vuelta),
            TiempoMinimo(p),
            QStringLiteral("championshipGuid:") + GuidAHex(p.GuidCampeonato),
            QStringLiteral("ClassName: ") + nombreClase,
            QStringLiteral("ClassId: %1").arg(p.clase_id)};
}

// Decides from the stage lists and the heat tree as they stand, so the answer changes once heats
// are made.
TFuenteEntreno FuenteEntreno(const ResultadosPrueba &r)
{
    if (r.ListasEtapa.empty())
        return TFuenteEntreno::Ninguna;
    const NodoCarrera *mangas = r.NodoDeLista(&r.ClasificacionMangas);
    // In Q formats the heats hang one level deeper, below a round, so a first round without
    // children still counts as no heats. In other formats one child of the node is enough.
    if (!mangas || mangas->Hijos.empty() || (r.EsFormatoQ() && mangas->Hijos.front()->Hijos.empty()))
        return TFuenteEntreno::PrimeraEtapa;
    return TFuenteEntreno::Mangas;
}

QStringList LineasEntreno(ResultadosPrueba &r)
{
    const TPrueba &p = r.Prueba();
    TListaClasificacion *tq = nullptr;
    // Stays 1 unless the qualifying heats are the source, when the race's own classification type
    // applies.
    int clasificacion = 1;
    switch (FuenteEntreno(r)) {
    case TFuenteEntreno::Ninguna: break;
    case TFuenteEntreno::PrimeraEtapa:
        // Before the qualifying heats: the first Qn round, or the pre-qualifying round outside Qn formats.
        tq = r.ListasEtapa[0].get();
        // The first list exists here, because FuenteEntreno answers PrimeraEtapa only when
        // ListasEtapa is not empty.
        r.CargarClasificacion(tq, r.EsFormatoQ() ? EtapaQn : EtapaPremangas);
        break;
    case TFuenteEntreno::Mangas:
        tq = &r.ClasificacionMangas;
        r.CargarClasificacion(tq, EtapaMangas);
        clasificacion = p.tipo_clasificacion_mangas;
        break;
    }
    QStringList l = {LineaClave("description", p.nombre),
                     LineaClave("lemans", 0),
                     QStringLiteral("manager: KOLGEST"),
                     LineaClave("TimeToFinish", p.tiempo_max_ultima_vuelta),
                     LineaClave("classification", clasificacion),
                     QStringLiteral("duration: 0"),
                     TiempoMinimo(p),
                     QStringLiteral("auto_start: 0")};
    // Without a source there is not even a TQCount line; a source without rows gives "TQCount: 0".
    if (!tq)
        return l;
    const int filas = std::min(tq->Count(), std::max(MaxTQ, 0));
    l << LineaClave("TQCount", filas);
    for (int i = 0; i < filas; ++i) {
        const TResultadoCarrera &res = *(*tq)[i];
        // Nine fields, with 0 as the seventh; a run's line has a tenth, which practice leaves out.
        l << QStringLiteral("TQ: ") + CamposTQ(res, r.Inscripciones.Buscar(res.inscripcion_id), 0).join(QLatin1Char('\t'));
    }
    return l;
}

}  // namespace manager
