#pragma once

#include <QDialog>

#include <functional>

class QPushButton;
class QTreeWidget;

namespace manager {

// A member row of the racing-team editor.
struct FilaMiembroEquipo {
    QString nombre;
    QString transponder;
    bool activo = false;  // now driving
};

// The racing-team editor: the team's members, added, edited, deleted and made the driver on track through the
// operations its owner gives it (each program has its own drivers and car dialog).
class TFrmEditaEquipo : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEditaEquipo(QWidget *parent = nullptr);

    std::function<QList<FilaMiembroEquipo>()> Filas;
    std::function<void()> Agregar;             // hidden when not given
    std::function<bool(int indice)> Editar;    // true when the member changed
    std::function<bool(int indice)> Eliminar;  // true when the member left
    std::function<void(int indice)> Activar;

    void Refrescar();
    int Seleccionado() const;
    void AgregarClick();
    void EditarClick();
    void EliminarClick();
    void ActivarClick();

    QTreeWidget *LVMiembros = nullptr;
    QPushButton *BtnAgregar = nullptr, *BtnEditar = nullptr, *BtnEliminar = nullptr, *BtnActivar = nullptr,
                *BtnCerrar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

}  // namespace manager
