/*
 * Shows a team's members in a list and passes each button's action to functions that the owner
 * sets, so the window itself stores nothing. `Filas` supplies the rows and is asked again on every
 * refresh; the other functions receive the selected row's position, which must match the order
 * `Filas` returned. The owner sets them after construction and before showing the window, because
 * showing it decides which buttons appear.
 */
#include "uFrmEditaEquipo.h"

#include "Translate.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

using platform::Tr;

TFrmEditaEquipo::TFrmEditaEquipo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEditaEquipo"));
    setWindowTitle(Tr("Equipo"));
    auto *v = new QVBoxLayout(this);
    LVMiembros = new QTreeWidget(this);
    LVMiembros->setObjectName(QStringLiteral("LVMiembros"));
    LVMiembros->setRootIsDecorated(false);
    LVMiembros->setHeaderLabels({Tr("Piloto"), Tr("Transponder")});
    LVMiembros->header()->resizeSection(0, 220);
    v->addWidget(LVMiembros, 1);
    auto *botones = new QHBoxLayout;
    // A null action leaves the button unconnected; the close button uses that and is wired to
    // accept() by hand.
    auto boton = [&](const char *nombre, const char *texto, void (TFrmEditaEquipo::*accion)()) {
        auto *b = new QPushButton(Tr(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        botones->addWidget(b);
        if (accion)
            connect(b, &QPushButton::clicked, this, accion);
        return b;
    };
    BtnAgregar = boton("BtnAgregar", "&Añadir", &TFrmEditaEquipo::AgregarClick);
    BtnEditar = boton("BtnEditar", "&Editar", &TFrmEditaEquipo::EditarClick);
    BtnEliminar = boton("BtnEliminar", "E&liminar", &TFrmEditaEquipo::EliminarClick);
    BtnActivar = boton("BtnActivar", "A&ctivar", &TFrmEditaEquipo::ActivarClick);
    botones->addStretch();
    BtnCerrar = boton("BtnCerrar", "&Cerrar", nullptr);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::accept);
    v->addLayout(botones);
    // A double click takes the same path as the edit button, including its checks for a selection
    // and a given function.
    connect(LVMiembros, &QTreeWidget::itemDoubleClicked, this, &TFrmEditaEquipo::EditarClick);
    resize(460, 300);
}

void TFrmEditaEquipo::showEvent(QShowEvent *event)
{
    // An empty function converts to false, which hides its button. This is done here because the
    // functions are not yet set in the constructor.
    BtnAgregar->setVisible(bool(Agregar));
    BtnEditar->setVisible(bool(Editar));
    BtnEliminar->setVisible(bool(Eliminar));
    BtnActivar->setVisible(bool(Activar));
    Refrescar();
    QDialog::showEvent(event);
}

void TFrmEditaEquipo::Refrescar()
{
    // Taken before clear(), which loses the current item.
    const int actual = Seleccionado();
    LVMiembros->clear();
    if (!Filas)
        return;
    for (const FilaMiembroEquipo &f : Filas()) {
        auto *item = new QTreeWidgetItem(LVMiembros, {f.nombre, f.transponder});
        QFont fuente = item->font(0);
        fuente.setBold(f.activo);
        item->setFont(0, fuente);
        item->setFont(1, fuente);
    }
    // The selection returns by position: with three rows, deleting row 1 selects the one that
    // moved up into its place, while deleting row 2 leaves nothing selected.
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
    // The conditions run left to right, so nothing is called without a selected row or a given
    // function. The list is rebuilt only when the owner answers true.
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
    // `Activar` returns nothing, so the list is refreshed after every call to move the bold face.
    if (const int i = Seleccionado(); i >= 0 && Activar) {
        Activar(i);
        Refrescar();
    }
}

}  // namespace manager
