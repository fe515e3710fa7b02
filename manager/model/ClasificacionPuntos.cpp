/*
 * Holds a points table in memory and answers how many points a position earns. Loading passes each
 * row through Fijar, and the ascending flag and default points are derived again after each
 * change, so lookups find them ready.
 */
#include "ClasificacionPuntos.h"

#include "SqlQuery.h"

#include <QDebug>

namespace manager {

void TClasificacionPuntos::Cargar(const QSqlDatabase &db, int idPuntuacion)
{
    Clear();
    try {
        platform::SqlQuery q(db, QStringLiteral("SELECT posicion, puntos FROM PUNTOS WHERE id_puntuacion=:id "
                                                "ORDER BY posicion"));
        q.Bind(QStringLiteral(":id"), idPuntuacion).Exec();
        while (q.Next())
            Fijar(q.Value(0).toInt(), q.Value(1).toInt());
    } catch (const std::exception &e) {
        qWarning().noquote() << "TClasificacionPuntos.Cargar:" << platform::ExceptionText(e);
    }
    ActualizarExtremos();
}

void TClasificacionPuntos::Fijar(int posicion, int puntos)
{
    for (auto &f : filas_)
        if (f.posicion == posicion) {
            f.puntos = puntos;
            ActualizarExtremos();
            return;
        }
    filas_.push_back({posicion, puntos});
    ActualizarExtremos();
}

// Compares only the first and last rows: points 10, 8, 6 test 10 < 6, so the table is not
// ascending, and the default becomes 6. A single row or equal ends also count as not ascending.
void TClasificacionPuntos::ActualizarExtremos()
{
    ascendente_ = filas_.size() >= 2 && filas_.front().puntos < filas_.back().puntos;
    puntosDefecto_ = filas_.empty() ? 0 : filas_.back().puntos;
}

// The pointer leads into the vector, so it holds only until a row is added or the table is
// cleared.
const TPuntos *TClasificacionPuntos::Buscar(int posicion) const
{
    for (const auto &f : filas_)
        if (f.posicion == posicion)
            return &f;
    return nullptr;
}

int TClasificacionPuntos::PuntosDe(int posicion) const
{
    if (filas_.empty())
        return 0;
    const TPuntos *fila = Buscar(posicion);
    return fila ? fila->puntos : puntosDefecto_;
}

void TClasificacionPuntos::Clear()
{
    filas_.clear();
    ascendente_ = false;
    puntosDefecto_ = 0;
}

}  // namespace manager
