/*
 * Shows the best-lap records held in datos_ as a table of seven columns. Changes go into datos_
 * first; Mostrar then hands its rows and a colour per row to the base window's model, so table row
 * i is record i. Lookups and the selection depend on that match, so whoever alters the records
 * through Datos() has to call Ordenar or Mostrar afterwards.
 */
#include "ufrmBestLaps.h"

#include "LapViewText.h"
#include "uClases.h"

#include <QTreeView>

namespace timing {

namespace {
const QColor ColorRecordCarrera(0, 255, 0);
}  // namespace

TFrmBestLaps::TFrmBestLaps(QWidget *anfitrion)
    : TFrmListaMejores({QStringLiteral("Clase"), QStringLiteral("Pos"), QStringLiteral("Nombre"),
                        QStringLiteral("Tiempo"), QStringLiteral("Intervalo"), QStringLiteral("Gap"),
                        QStringLiteral("Fecha")},
                       {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                        Qt::AlignHCenter},
                       {QStringLiteral("MiniZ Stock"), QStringLiteral("0000"), QStringLiteral("XXXXXXXXXXXXXXXX"),
                        QStringLiteral("00:00.000"), QStringLiteral("+000,000 "), QStringLiteral("+000,000 "),
                        QStringLiteral("AAAA-MM-DD HH:MM:SS")},
                       QStringLiteral("FORM_BEST_LAPS"), anfitrion)
{
    setObjectName(QStringLiteral("FrmBestLaps"));
    TextoVista(this, "Best laps");
    Lista->setObjectName(QStringLiteral("LVVueltasRapidas"));
    connect(Lista, &QAbstractItemView::doubleClicked, this,
            [] { Clases.InformeVueltasRapidas(QStringLiteral("RECORD CLASES")); });
}

void TFrmBestLaps::Ordenar()
{
    datos_.Ordenar();
    Mostrar();
}

void TFrmBestLaps::Mostrar()
{
    QList<QColor> colores;
    colores.reserve(datos_.Registros.size());
    // One colour per record in record order, so colours and rows pair up by index. A practice lap
    // gets an invalid QColor, which names no colour; a race lap gets green.
    for (const RecordVueltaRapida &r : datos_.Registros)
        colores << (r.practica ? QColor() : ColorRecordCarrera);
    Modelo().Asignar(datos_.Filas, std::move(colores));
}

const RecordVueltaRapida *TFrmBestLaps::SeleccionarCoche(int idPiloto, int clase)
{
    const int i = datos_.Buscar(idPiloto, clase);
    // A negative index, for a driver without a record in the class, is passed on as well. The
    // pointer returned below points into Registros and goes stale once that list changes.
    SeleccionarFila(i);
    return i >= 0 ? &datos_.Registros[i] : nullptr;
}

void TFrmBestLaps::ActualizarMejorVuelta(const TCoche &coche, bool practica)
{
    if (datos_.ActualizarMejorVuelta(coche, practica, Clases))
        Mostrar();
}

void TFrmBestLaps::ActualizarCoches(QList<const TCoche *> &coches)
{
    if (datos_.ActualizarCoches(coches, QDateTime::currentDateTime(), Clases))
        Mostrar();
}

const RecordVueltaRapida *TFrmBestLaps::Seleccionado() const
{
    const int f = FilaSeleccionada();
    return f >= 0 && f < datos_.Registros.size() ? &datos_.Registros[f] : nullptr;
}

}  // namespace timing
