/*
 * Lists a driver's transponders in a tree and edits them one at a time through TFrmTransponder.
 * The rows are the only store: Mostrar fills them, the button handlers change them in place and
 * Lista builds its result from them, so the caller sees changes only by asking for that list. A
 * row shows the class name in column 2 but keeps the class id under Qt::UserRole in column 0, and
 * the two must be set together. Buttons, context menu and double click share the same handlers.
 */
#include "uTransponders.h"

#include "Prompt.h"
#include "Translate.h"
#include "uClases.h"
#include "uFormatW.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace timing {

using platform::Tr;

TFrmTransponders::TFrmTransponders(ServiciosTransponder servicios, QWidget *parent)
    : QDialog(parent), servicios_(std::move(servicios))
{
    setObjectName(QStringLiteral("FrmTransponders"));
    setWindowTitle(Tr("Relación de transponders"));
    setModal(true);
    lPiloto = new QLabel(QStringLiteral("(piloto)"), this);
    lPiloto->setObjectName(QStringLiteral("lPiloto"));
    LVTransponders = new QTreeWidget(this);
    LVTransponders->setObjectName(QStringLiteral("LVTransponders"));
    LVTransponders->setRootIsDecorated(false);
    LVTransponders->setHeaderLabels({Tr("Transponder"), Tr("Descripción"), Tr("Clase")});
    LVTransponders->setColumnWidth(0, 100);
    LVTransponders->setColumnWidth(1, 200);
    LVTransponders->setColumnWidth(2, 140);
    // Without this policy the tree does not emit customContextMenuRequested, and the menu would
    // not open.
    LVTransponders->setContextMenuPolicy(Qt::CustomContextMenu);
    auto boton = [this](const char *nombre, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        return b;
    };
    BtnNuevo = boton("BtnNuevo", Tr("&Nuevo"));
    BtnPropiedades = boton("BtnPropiedades", Tr("&Propiedades"));
    BtnEliminar = boton("BtnEliminar", Tr("&Eliminar"));
    TntSpeedButton4 = boton("TntSpeedButton4", Tr("&Cerrar"));
    BtnSeleccionar = boton("BtnSeleccionar", Tr("&Seleccionar"));
    TntPopupMenu1 = new QMenu(this);
    QAction *nuevo = TntPopupMenu1->addAction(Tr("&Nuevo"));
    QAction *propiedades = TntPopupMenu1->addAction(Tr("&Propiedades"));
    QAction *eliminar = TntPopupMenu1->addAction(Tr("&Eliminar"));
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(new QLabel(Tr("Piloto"), this));
    cabecera->addWidget(lPiloto, 1);
    auto *herramientas = new QHBoxLayout;
    herramientas->addWidget(BtnNuevo);
    herramientas->addWidget(BtnPropiedades);
    herramientas->addWidget(BtnEliminar);
    herramientas->addStretch(1);
    herramientas->addWidget(BtnSeleccionar);
    herramientas->addWidget(TntSpeedButton4);
    auto *l = new QVBoxLayout(this);
    l->addLayout(cabecera);
    l->addWidget(LVTransponders, 1);
    l->addLayout(herramientas);
    connect(BtnNuevo, &QPushButton::clicked, this, &TFrmTransponders::BtnNuevoClick);
    connect(BtnPropiedades, &QPushButton::clicked, this, &TFrmTransponders::BtnPropiedadesClick);
    connect(BtnEliminar, &QPushButton::clicked, this, &TFrmTransponders::BtnEliminarClick);
    connect(nuevo, &QAction::triggered, this, &TFrmTransponders::BtnNuevoClick);
    connect(propiedades, &QAction::triggered, this, &TFrmTransponders::BtnPropiedadesClick);
    connect(eliminar, &QAction::triggered, this, &TFrmTransponders::BtnEliminarClick);
    connect(LVTransponders, &QTreeWidget::itemDoubleClicked, this, &TFrmTransponders::BtnPropiedadesClick);
    // The action pointers are locals of the constructor, so they are captured by value; the menu
    // owns the actions and keeps them alive with the window.
    connect(LVTransponders, &QWidget::customContextMenuRequested, this, [=, this](const QPoint &p) {
        // Properties and delete need a current row; the entry for a new one stays enabled on an
        // empty list.
        const bool fila = LVTransponders->currentItem() != nullptr;
        propiedades->setEnabled(fila);
        eliminar->setEnabled(fila);
        // For a scroll area the signal's point is relative to the viewport; mapping it through the
        // tree itself would shift the menu by the header's height.
        TntPopupMenu1->popup(LVTransponders->viewport()->mapToGlobal(p));
    });
    connect(TntSpeedButton4, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnSeleccionar, &QPushButton::clicked, this, [this] { done(1); });
}

void TFrmTransponders::Mostrar(const QList<TTransponderExtra> &lista)
{
    // Painting is held off while the rows are rebuilt and must be turned on again afterwards, or
    // the tree would stay frozen.
    LVTransponders->setUpdatesEnabled(false);
    LVTransponders->clear();
    for (const TTransponderExtra &t : lista) {
        // An id below 1 means no class and shows an empty name, but the raw id is still stored, so
        // a row loaded with -1 comes back from Lista as -1.
        auto *fila = new QTreeWidgetItem(LVTransponders,
                                         {t.codigo, t.descripcion, t.clase >= 1 ? Clases.NombreClase(t.clase) : QString()});
        fila->setData(0, Qt::UserRole, t.clase);
    }
    LVTransponders->setUpdatesEnabled(true);
}

QList<TTransponderExtra> TFrmTransponders::Lista() const
{
    QList<TTransponderExtra> lista;
    for (int i = 0; i < LVTransponders->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *f = LVTransponders->topLevelItem(i);
        // The class comes from the stored id, not from the name visible in column 2.
        lista.append({f->text(0), f->text(1), f->data(0, Qt::UserRole).toInt()});
    }
    return lista;
}

void TFrmTransponders::BtnNuevoClick()
{
    TFrmTransponder d(servicios_, this);
    d.Editar(QString(), QString(), 0);
    if (d.exec() != 1)
        return;
    // The dialog lives on the stack, so its fields are copied into the row before it goes; the
    // tree owns the new item.
    auto *fila = new QTreeWidgetItem(LVTransponders, {d.ETransponder->text(), d.EDescripcion->text(),
                                                      d.CBClase->currentText()});
    fila->setData(0, Qt::UserRole, Clases.ClaseLeida(d.CBClase, 0));
}

void TFrmTransponders::BtnPropiedadesClick()
{
    // The button stays enabled with no row selected, unlike the menu entry, so a null row has to
    // be handled here.
    QTreeWidgetItem *fila = LVTransponders->currentItem();
    if (!fila)
        return;
    TFrmTransponder d(servicios_, this);
    d.Editar(fila->text(0), fila->text(1), fila->data(0, Qt::UserRole).toInt());
    if (d.exec() != 1)
        return;
    fila->setText(0, d.ETransponder->text());
    fila->setText(1, d.EDescripcion->text());
    fila->setText(2, d.CBClase->currentText());
    // Unless a class was chosen the row keeps the one it holds: no class as 0 or -1, or one the list lacks.
    fila->setData(0, Qt::UserRole, Clases.ClaseLeida(d.CBClase, fila->data(0, Qt::UserRole).toInt()));
}

void TFrmTransponders::BtnEliminarClick()
{
    QTreeWidgetItem *fila = LVTransponders->currentItem();
    if (!fila)
        return;
    if (platform::Prompt(platform::PromptKind::Question,
                         manager::FormatW(Tr("¿Desea eliminar el transponder \"%s\"?"), {fila->text(0)}),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    delete fila;
}

}  // namespace timing
