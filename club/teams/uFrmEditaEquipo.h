#pragma once

#include <QDialog>

#include <functional>

class QMenu;
class QPushButton;
class QTreeWidget;

namespace manager {

// A member row of the racing-team editor.
struct FilaMiembroEquipo {
    QString nombre;
    QString transponder;
    bool activo = false;  // now driving
    int id = 0;           // the member's driver id
};

// The racing-team editor: the team's members, added, edited, deleted, given the team's transponder and made the
// driver on track through the operations its owner gives it (each program has its own drivers and car dialog).
// A button or menu item whose operation is not given stays hidden.
class TFrmEditaEquipo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEditaEquipo(QWidget *parent = nullptr);

    std::function<QList<FilaMiembroEquipo>()> Filas;
    std::function<void()> Agregar;             // hidden when not given
    std::function<bool(int indice)> Editar;    // true when the member changed
    std::function<bool(int indice)> Eliminar;  // true when the member left
    std::function<void(int indice)> Activar;
    std::function<void()> UsarMismoTransponder;  // every member takes the team's transponder

    void Refrescar();
    int Seleccionado() const;
    void AgregarClick();
    void EditarClick();
    void EliminarClick();
    void ActivarClick();
    void UsarMismoTransponderClick();

    QTreeWidget *LVMiembros = nullptr;
    QPushButton *BtnAgregar = nullptr, *BtnEditar = nullptr, *BtnEliminar = nullptr, *BtnActivar = nullptr,
                *BtnUseTeamTransponder = nullptr, *BtnCerrar = nullptr;
    QMenu *PopupMiembros = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

}  // namespace manager
