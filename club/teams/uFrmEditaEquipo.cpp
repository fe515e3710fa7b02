/*
 * A dialog that lists the members of a team and leaves every change to callbacks supplied by its
 * owner. It keeps no member data: Refrescar rebuilds the list from Filas, and the commands on a
 * member pass just the row number, so a row's position must mean the same member to Filas and to
 * the other callbacks. The owner sets the callbacks before showing the dialog, because showEvent
 * hides the buttons whose callback is unset. Buttons, context menu and double click all end in the
 * same handlers.
 */
#include "uFrmEditaEquipo.h"

#include "Translate.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

using platform::Tr;

TFrmEditaEquipo::TFrmEditaEquipo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEditaEquipo"));
    setWindowTitle(Tr("Edición de equipo"));
    auto *v = new QVBoxLayout(this);
    LVMiembros = new QTreeWidget(this);
    LVMiembros->setObjectName(QStringLiteral("LVMiembros"));
    LVMiembros->setRootIsDecorated(false);
    LVMiembros->setHeaderLabels({Tr("Id"), Tr("Nombre"), Tr("Transponder")});
    LVMiembros->header()->resizeSection(0, 50);
    LVMiembros->header()->resizeSection(1, 220);
    v->addWidget(LVMiembros, 1);
    auto *botones = new QHBoxLayout;
    auto boton = [&](const char *nombre, const char *texto, void (TFrmEditaEquipo::*accion)()) {
        auto *b = new QPushButton(Tr(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        botones->addWidget(b);
        // The close button passes no handler, as it is connected to QDialog::accept instead.
        if (accion)
            connect(b, &QPushButton::clicked, this, accion);
        return b;
    };
    BtnAgregar = boton("BtnAgregar", "&Añadir", &TFrmEditaEquipo::AgregarClick);
    BtnEditar = boton("BtnEditar", "&Editar", &TFrmEditaEquipo::EditarClick);
    BtnEliminar = boton("BtnEliminar", "E&liminar", &TFrmEditaEquipo::EliminarClick);
    BtnActivar = boton("BtnActivar", "A&ctivar", &TFrmEditaEquipo::ActivarClick);
    BtnUseTeamTransponder =
        boton("BtnUseTeamTransponder", "&Usar el mismo transponder", &TFrmEditaEquipo::UsarMismoTransponderClick);
    botones->addStretch();
    BtnCerrar = boton("BtnCerrar", "&Cerrar", nullptr);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::accept);
    v->addLayout(botones);
    connect(LVMiembros, &QTreeWidget::itemDoubleClicked, this, &TFrmEditaEquipo::EditarClick);
    // The commands on a member need one: without a row they are disabled, not silent.
    const auto seleccion = [this] {
        const bool fila = Seleccionado() >= 0;
        for (QPushButton *b : {BtnEditar, BtnEliminar, BtnActivar})
            b->setEnabled(fila);
    };
    connect(LVMiembros, &QTreeWidget::currentItemChanged, this, seleccion);
    // The list is still empty and no signal has fired, so the first state is set by hand.
    seleccion();
    // The same actions on the list's menu; editing and deleting need a selected row.
    PopupMiembros = new QMenu(this);
    PopupMiembros->setObjectName(QStringLiteral("PopupMiembros"));
    QAction *nuevo = PopupMiembros->addAction(Tr("&Nuevo"), this, &TFrmEditaEquipo::AgregarClick);
    QAction *editar = PopupMiembros->addAction(Tr("&Editar"), this, &TFrmEditaEquipo::EditarClick);
    QAction *borrar = PopupMiembros->addAction(Tr("&Borrar"), this, &TFrmEditaEquipo::EliminarClick);
    LVMiembros->setContextMenuPolicy(Qt::CustomContextMenu);
    // The action pointers are captured by copy because the constructor's locals are gone when the
    // menu opens. Callbacks and selection are read afresh at each opening.
    connect(LVMiembros, &QWidget::customContextMenuRequested, this, [=, this](const QPoint &p) {
        const bool fila = Seleccionado() >= 0;
        nuevo->setVisible(bool(Agregar));
        editar->setVisible(bool(Editar));
        editar->setEnabled(fila);
        borrar->setVisible(bool(Eliminar));
        borrar->setEnabled(fila);
        // The list reports the click in coordinates of its viewport, not of the whole widget with
        // its header.
        PopupMiembros->popup(LVMiembros->viewport()->mapToGlobal(p));
    });
    resize(520, 300);
}

void TFrmEditaEquipo::showEvent(QShowEvent *event)
{
    // Done on showing rather than in the constructor, where the owner has had no chance to set the
    // callbacks.
    BtnAgregar->setVisible(bool(Agregar));
    BtnEditar->setVisible(bool(Editar));
    BtnEliminar->setVisible(bool(Eliminar));
    BtnActivar->setVisible(bool(Activar));
    BtnUseTeamTransponder->setVisible(bool(UsarMismoTransponder));
    Refrescar();
    QDialog::showEvent(event);
}

void TFrmEditaEquipo::Refrescar()
{
    // The selection is remembered by position, since clear() deletes the items.
    const int actual = Seleccionado();
    LVMiembros->clear();
    if (!Filas)
        return;
    for (const FilaMiembroEquipo &f : Filas()) {
        // The tree given as parent takes the item and owns it. An id of zero or less is shown as a
        // blank cell.
        auto *item = new QTreeWidgetItem(LVMiembros, {f.id > 0 ? QString::number(f.id) : QString(), f.nombre, f.transponder});
        QFont fuente = item->font(0);
        fuente.setBold(f.activo);
        // Fonts belong to single cells, so the bold of an active member is set column by column.
        for (int c = 0; c < item->columnCount(); ++c)
            item->setFont(c, fuente);
    }
    // After deleting row 1 of three, the former row 2 is selected; after deleting row 2, position
    // 2 no longer exists and no row is restored.
    if (actual >= 0 && actual < LVMiembros->topLevelItemCount())
        LVMiembros->setCurrentItem(LVMiembros->topLevelItem(actual));
}

int TFrmEditaEquipo::Seleccionado() const
{
    return LVMiembros->currentItem() ? LVMiembros->indexOfTopLevelItem(LVMiembros->currentItem()) : -1;
}

void TFrmEditaEquipo::AgregarClick()
{
    if (!Agregar)
        return;
    Agregar();
    Refrescar();
}

void TFrmEditaEquipo::EditarClick()
{
    // The row and the callback are tested before the call, and the list is rebuilt only when
    // Editar reports a change.
    if (const int i = Seleccionado(); i >= 0 && Editar && Editar(i))
        Refrescar();
}

void TFrmEditaEquipo::EliminarClick()
{
    if (const int i = Seleccionado(); i >= 0 && Eliminar && Eliminar(i))
        Refrescar();
}

void TFrmEditaEquipo::ActivarClick()
{
    // Unlike editing, this refreshes without looking at a result, so the bold mark follows the
    // data.
    if (const int i = Seleccionado(); i >= 0 && Activar) {
        Activar(i);
        Refrescar();
    }
}

void TFrmEditaEquipo::UsarMismoTransponderClick()
{
    // Acts on the whole team, so no row is needed.
    if (!UsarMismoTransponder)
        return;
    UsarMismoTransponder();
    Refrescar();
}

}  // namespace manager
