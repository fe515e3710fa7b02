// The race meeting window's results page.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

// The ResultadosPrueba constructor loads the meeting in the initialiser list, so its name is
// available for the title once the body runs.
TFrmPrueba::TFrmPrueba(TDatos &datos, int pruebaId, QWidget *parent)
    : QWidget(parent), resultados_(std::make_unique<ResultadosPrueba>(datos, pruebaId))
{
    CrearControles();
    setWindowTitle(resultados_->Prueba().nombre);
}

// Defined where ResultadosPrueba is a complete type, which the unique_ptr needs to delete it.
TFrmPrueba::~TFrmPrueba() = default;

int TFrmPrueba::PruebaId() const { return resultados_->Prueba().prueba_id; }

void TFrmPrueba::CrearControles()
{
    // The controls get a Qt parent that deletes them, so nothing here is freed by hand. Creating
    // the tree and then derecha as children of the splitter also makes them its panes 0 and 1, in
    // that order.
    auto *splitter = new QSplitter(this);
    TVCarreras = new QTreeWidget(splitter);
    TVCarreras->setObjectName(QStringLiteral("TVCarreras"));
    TVCarreras->setHeaderHidden(true);
    auto *derecha = new QWidget(splitter);
    auto *columna = new QVBoxLayout(derecha);
    columna->setContentsMargins(0, 0, 0, 0);
    PanelTituloManga = new QLabel(derecha);
    PanelTituloManga->setObjectName(QStringLiteral("PanelTituloManga"));
    auto *filaVuelta = new QHBoxLayout;
    lVueltaRapida = new QLabel(derecha);
    lVueltaRapida->setObjectName(QStringLiteral("lVueltaRapida"));
    lPilotoVueltaRapida = new QLabel(derecha);
    lPilotoVueltaRapida->setObjectName(QStringLiteral("lPilotoVueltaRapida"));
    filaVuelta->addWidget(lVueltaRapida);
    filaVuelta->addWidget(lPilotoVueltaRapida, 1);
    LVDetalle = new QTreeWidget(derecha);
    LVDetalle->setObjectName(QStringLiteral("LVDetalle"));
    LVDetalle->setRootIsDecorated(false);
    // Requires rows of one height, which spares the view from measuring them one by one.
    LVDetalle->setUniformRowHeights(true);
    columna->addWidget(PanelTituloManga);
    columna->addLayout(filaVuelta);
    columna->addWidget(LVDetalle, 1);
    // Pane 1 is the right side, which takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    connect(TVCarreras, &QTreeWidget::currentItemChanged, this, &TFrmPrueba::TVCarrerasChange);
    connect(LVDetalle, &QTreeWidget::itemDoubleClicked, this, &TFrmPrueba::LVDetalleDblClick);
}

void TFrmPrueba::ActualizarSerie(int /*serieId*/) {}

void TFrmPrueba::TVCarrerasChange() {}

void TFrmPrueba::LVDetalleDblClick() {}

void TFrmPrueba::RellenarArbol() {}

void TFrmPrueba::MostrarDetalle() {}

}  // namespace manager
