/*
 * Shows the best results as coloured rows and leads from a row back to its result.
 * MostrarResultados keeps the list and builds the rows and colours from it in the same order.
 * SeleccionarEntreno searches those rows for a driver id, while Seleccionado uses the selected
 * row's number as an index into the kept list, so rows and list must stay in step.
 */
#include "uFrmBestPractices.h"

#include "LapViewText.h"

#include <QTreeView>

namespace timing {

namespace {
// The titled columns take 0 to 11, so this is the value after them: the driver id, carried in the
// row without a heading.
enum { ColumnaIdPiloto = 12 };
}  // namespace

TFrmBestPractices::TFrmBestPractices(QWidget *anfitrion)
    : TFrmListaMejores({QStringLiteral("Clase"), QStringLiteral("Duración"), QStringLiteral("Pos"),
                        QStringLiteral("Piloto"), QStringLiteral("Vueltas"), QStringLiteral("Total"),
                        QStringLiteral("Intervalo"), QStringLiteral("Gap"), QStringLiteral("Mejor"),
                        QStringLiteral("Media"), QStringLiteral("Fecha"), QStringLiteral("Transponder")},
                       {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
                        Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight, Qt::AlignHCenter,
                        Qt::AlignLeft},
                       {QStringLiteral("XXXXXXXXXXX"), QStringLiteral("00:00:00"), QStringLiteral("000"),
                        QStringLiteral("XXXXXXXXXXXXXXXX"), QStringLiteral("0000"), QStringLiteral("00:00.000"),
                        QStringLiteral("+000,000"), QStringLiteral("+000,000"), QStringLiteral("00,000 (XX)"),
                        QStringLiteral("00,000"), QStringLiteral("AAAA-MM-DD HH:MM:SS"),
                        QStringLiteral("XXXXXXXXXXXXXXXXXXXX")},
                       QStringLiteral("FORM_BEST_PRACTICES"), anfitrion)
{
    setObjectName(QStringLiteral("FrmBestPractices"));
    TextoVista(this, "MEJORES RESULTADOS");
    Lista->setObjectName(QStringLiteral("LVEntrenamientos"));
}

void TFrmBestPractices::MostrarResultados(const QList<TMejorResultado> &lista)
{
    resultados_ = lista;
    // One colour a row: an invalid QColor for a practice, green otherwise.
    QList<QColor> colores;
    colores.reserve(lista.size());
    for (const TMejorResultado &r : lista)
        colores << (r.Practica ? QColor() : QColor(0, 255, 0));
    Modelo().Asignar(FilasMejoresResultados(lista), std::move(colores));
}

void TFrmBestPractices::SeleccionarEntreno(int idPiloto)
{
    const QString id = QString::number(idPiloto);
    const QList<FilaTexto> &filas = Modelo().Filas();
    for (qsizetype i = 0; i < filas.size(); ++i)
        if (filas[i].value(ColumnaIdPiloto).compare(id, Qt::CaseInsensitive) == 0) {
            SeleccionarFila(int(i));
            return;
        }
    SeleccionarFila(-1);
}

const TMejorResultado *TFrmBestPractices::Seleccionado() const
{
    const int f = FilaSeleccionada();
    // Points into resultados_, so the pointer holds only until the next MostrarResultados; with no
    // row selected it is null.
    return f >= 0 && f < resultados_.size() ? &resultados_[f] : nullptr;
}

}  // namespace timing
