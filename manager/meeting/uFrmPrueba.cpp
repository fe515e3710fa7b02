// The race meeting window's results page.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include "Prompt.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidgetItemIterator>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

TFrmPrueba::TFrmPrueba(TDatos &datos, int pruebaId, QWidget *parent)
    : QWidget(parent), resultados_(std::make_unique<ResultadosPrueba>(datos, pruebaId))
{
    CrearControles();
    setWindowTitle(resultados_->Prueba().nombre);
    Cargar();
}

TFrmPrueba::~TFrmPrueba() = default;

int TFrmPrueba::PruebaId() const { return resultados_->Prueba().prueba_id; }

void TFrmPrueba::CrearControles()
{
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
    LVDetalle->setUniformRowHeights(true);
    columna->addWidget(PanelTituloManga);
    columna->addLayout(filaVuelta);
    columna->addWidget(LVDetalle, 1);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    connect(TVCarreras, &QTreeWidget::currentItemChanged, this, &TFrmPrueba::TVCarrerasChange);
    connect(LVDetalle, &QTreeWidget::itemDoubleClicked, this, &TFrmPrueba::LVDetalleDblClick);
}

namespace {

NodoCarrera *NodoDe(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<NodoCarrera *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QIcon IconoNodo(int imagen)
{
    if (imagen == 1)
        return QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton);
    if (imagen == 0)
        return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
    return {};
}

void AnadirItems(QTreeWidgetItem *padre, QTreeWidget *arbol, const std::vector<std::unique_ptr<NodoCarrera>> &nodos)
{
    for (const auto &n : nodos) {
        auto *item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(arbol);
        item->setText(0, n->Texto);
        item->setIcon(0, IconoNodo(n->Imagen));
        item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(n.get())));
        AnadirItems(item, arbol, n->Hijos);
    }
}

// The path of child indexes from the top of the tree.
QList<int> RutaItem(const QTreeWidgetItem *item)
{
    QList<int> ruta;
    for (; item; item = item->parent())
        ruta.prepend(item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item))
                                    : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)));
    return ruta;
}

QTreeWidgetItem *ItemDeRuta(QTreeWidget *arbol, const QList<int> &ruta)
{
    QTreeWidgetItem *item = nullptr;
    for (int i : ruta) {
        QTreeWidgetItem *siguiente = item ? item->child(i) : arbol->topLevelItem(i);
        if (!siguiente)
            break;
        item = siguiente;
    }
    return item;
}

}  // namespace

void TFrmPrueba::Cargar()
{
    try {
        resultados_->Recargar();
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    RellenarArbol();
}

void TFrmPrueba::ActualizarSerie(int serieId)
{
    const QList<int> ruta = RutaItem(TVCarreras->currentItem());
    Cargar();
    QTreeWidgetItem *item = nullptr;
    if (serieId > 0) {
        QTreeWidgetItemIterator it(TVCarreras);
        for (; *it && !item; ++it) {
            const NodoCarrera *n = NodoDe(*it);
            if (n && n->SerieNodo && n->SerieNodo->carrera_id == serieId)
                item = *it;
        }
    }
    if (!item && !ruta.isEmpty())
        item = ItemDeRuta(TVCarreras, ruta);
    if (!item)
        return;
    if (item == TVCarreras->currentItem())
        TVCarrerasChange();
    else
        TVCarreras->setCurrentItem(item);
}

void TFrmPrueba::RellenarArbol()
{
    QSignalBlocker bloqueo(TVCarreras);
    TVCarreras->clear();
    AnadirItems(nullptr, TVCarreras, resultados_->Arbol());
    TVCarreras->expandAll();
    LVDetalle->clear();
}

void TFrmPrueba::RefrescarItems()
{
    QSignalBlocker bloqueo(TVCarreras);
    QTreeWidgetItem *actual = nullptr;
    for (QTreeWidgetItemIterator it(TVCarreras); *it; ++it) {
        const NodoCarrera *n = NodoDe(*it);
        if (!n)
            continue;
        (*it)->setText(0, n->Texto);
        (*it)->setIcon(0, IconoNodo(n->Imagen));
        if (n == resultados_->Seleccionado())
            actual = *it;
    }
    if (actual && actual != TVCarreras->currentItem())
        TVCarreras->setCurrentItem(actual);
}

void TFrmPrueba::TVCarrerasChange()
{
    NodoCarrera *nodo = NodoDe(TVCarreras->currentItem());
    if (!nodo)
        return;
    try {
        resultados_->Seleccionar(nodo);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    RefrescarItems();
    MostrarDetalle();
}

void TFrmPrueba::LVDetalleDblClick()
{
    QTreeWidgetItem *item = LVDetalle->currentItem();
    if (!item)
        return;
    try {
        resultados_->DobleClicDetalle(LVDetalle->indexOfTopLevelItem(item));
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmPrueba::MostrarDetalle()
{
    const TablaDetalle &tabla = resultados_->Detalle;
    PanelTituloManga->setText(resultados_->TituloDetalle);
    lVueltaRapida->setText(resultados_->VueltaRapida);
    lPilotoVueltaRapida->setText(resultados_->VueltaRapida.isEmpty() ? QString() : resultados_->PilotoVueltaRapida);
    LVDetalle->setUpdatesEnabled(false);
    LVDetalle->clear();
    QStringList titulos;
    for (const ColumnaDetalle &c : tabla.Columnas)
        titulos << c.Titulo;
    LVDetalle->setColumnCount(int(titulos.size()));
    LVDetalle->setHeaderLabels(titulos);
    for (int i = 0; i < int(tabla.Columnas.size()); ++i) {
        const ColumnaDetalle &c = tabla.Columnas[size_t(i)];
        LVDetalle->setColumnWidth(i, c.Ancho);
        LVDetalle->setColumnHidden(i, c.Ancho == 0);
        LVDetalle->headerItem()->setTextAlignment(i, c.Alineacion | Qt::AlignVCenter);
    }
    QList<QTreeWidgetItem *> items;
    for (const FilaDetalle &f : tabla.Filas) {
        auto *item = new QTreeWidgetItem(f.Celdas);
        for (int i = 0; i < int(tabla.Columnas.size()); ++i)
            item->setTextAlignment(i, tabla.Columnas[size_t(i)].Alineacion | Qt::AlignVCenter);
        if (f.Imagen >= 0)
            item->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
        items << item;
    }
    LVDetalle->addTopLevelItems(items);
    LVDetalle->setUpdatesEnabled(true);
}

}  // namespace manager
