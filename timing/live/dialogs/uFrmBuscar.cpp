/*
 * Searches the cars by name or transponder while the user types. Each change of either field runs
 * Buscar, which rebuilds the result list from Coches; selecting a row reports that car's index
 * through OnSeleccion, and -1 reports that nothing is selected. Both Coches and OnSeleccion may be
 * unset.
 */
#include "uFrmBuscar.h"

#include "Translate.h"
#include "uCoche.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace timing {

namespace {

using platform::Tr;

// Trims spaces and control characters (codes up to 32) from both ends and keeps those inside, so a
// field with only blanks becomes an empty filter.
QString FiltroBusqueda(const QString &texto)
{
    qsizetype i = 0, f = texto.size();
    while (i < f && texto[i].unicode() <= 32)
        ++i;
    while (f > i && texto[f - 1].unicode() <= 32)
        --f;
    return texto.mid(i, f - i);
}

// Only a to z change; accented letters keep their case, so "á" does not find "Á".
QString MayusculasAZ(QString texto)
{
    for (QChar &c : texto)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return texto;
}

bool ContieneBusqueda(const QString &texto, const QString &filtro)
{
    // Every text contains the empty string: without the first test an empty field would match all
    // cars.
    return !filtro.isEmpty() && MayusculasAZ(texto).contains(MayusculasAZ(filtro));
}

}  // namespace

// One matching field is enough; filling in both widens the search rather than narrowing it.
bool CocheCoincideBusqueda(const QString &nombre, const QString &transponder, const TCoche &coche)
{
    return ContieneBusqueda(coche.Nombre, FiltroBusqueda(nombre)) ||
           ContieneBusqueda(coche.Transponder, FiltroBusqueda(transponder));
}

TFrmBuscar::TFrmBuscar(QWidget *parent) : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmBuscar"));
    setWindowTitle(Tr("Buscar"));
    setStyleSheet(QStringLiteral("QDialog{background:#000070} QLabel{color:yellow} "
                                 "QLineEdit{background:#F7F7FF;color:black;font-family:Tahoma;font-size:13px}"));
    ENombre = new QLineEdit(this);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    ENombre->setFixedWidth(248);
    ETransponder = new QLineEdit(this);
    ETransponder->setObjectName(QStringLiteral("ETransponder"));
    ETransponder->setFixedWidth(128);
    LVEncontrados = new QTreeWidget(this);
    LVEncontrados->setObjectName(QStringLiteral("LVEncontrados"));
    LVEncontrados->setRootIsDecorated(false);
    LVEncontrados->setHeaderLabels({QStringLiteral("#"), Tr("Piloto"), Tr("Transponder")});
    LVEncontrados->setColumnWidth(1, 200);
    LVEncontrados->setColumnWidth(2, 100);
    LVEncontrados->setSelectionBehavior(QAbstractItemView::SelectRows);
    auto *nombre = new QLabel(Tr("&Nombre"), this);
    nombre->setBuddy(ENombre);
    auto *tx = new QLabel(Tr("&Transponder"), this);
    tx->setBuddy(ETransponder);
    auto *g = new QGridLayout(this);
    g->addWidget(nombre, 0, 0);
    g->addWidget(tx, 0, 1);
    g->addWidget(ENombre, 1, 0);
    g->addWidget(ETransponder, 1, 1);
    g->addWidget(LVEncontrados, 2, 0, 1, 2);
    connect(ENombre, &QLineEdit::textChanged, this, &TFrmBuscar::Buscar);
    connect(ETransponder, &QLineEdit::textChanged, this, &TFrmBuscar::Buscar);
    // The callback is looked up at each change, so it can be assigned after the dialog is built.
    connect(LVEncontrados, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *actual) {
        if (OnSeleccion)
            OnSeleccion(actual ? actual->data(0, Qt::UserRole).toInt() : -1);
    });
}

void TFrmBuscar::Buscar()
{
    LVEncontrados->setUpdatesEnabled(false);
    {
        // Clearing the list can change the current row and would report -1 at each keystroke, so
        // signals are blocked just for that.
        const QSignalBlocker bloqueo(LVEncontrados);
        LVEncontrados->clear();
    }
    if (Coches)
        for (int i = 0; i < Coches->size(); ++i)
            if (CocheCoincideBusqueda(ENombre->text(), ETransponder->text(), *(*Coches)[i]))
                AgregarFila(*(*Coches)[i], i);
    LVEncontrados->setUpdatesEnabled(true);
    // The blocked signals hid the loss of the selection, so an empty result is reported here.
    if (LVEncontrados->topLevelItemCount() == 0 && OnSeleccion)
        OnSeleccion(-1);
}

void TFrmBuscar::AgregarFila(const TCoche &coche, int indice)
{
    auto *fila = new QTreeWidgetItem(LVEncontrados, {QString::number(coche.Numero), coche.Nombre, coche.Transponder});
    // Holds the position in Coches, not the race number; it fits only while that list keeps its
    // order, until the next search.
    fila->setData(0, Qt::UserRole, indice);
}

}  // namespace timing
