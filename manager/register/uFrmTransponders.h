#pragma once

// The organisation's transponders: which of the own detector's numbers 1 to 29 it has, and the club transponders
// of other makes (table TRANSPONDER_CLUB), edited here and picked for an entry without one.

#include "uReservaTransponders.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;
class QSqlTableModel;
class QTableView;
class QTabWidget;

namespace manager {

class TDatos;

class TFrmTransponders : public QDialog {
    Q_OBJECT
public:
    // Reads the detector numbers of the settings file and gives the program its detector pool; the numbers are
    // written back when the window is destroyed.
    TFrmTransponders(TDatos &datos, QString ficheroIni, QWidget *parent = nullptr);
    ~TFrmTransponders() override;

    TReservaTranspondersQuinx &Reserva() { return reserva_; }
    void LeerTransponders();
    void GrabarTransponders();
    // Opens the club table when it is closed.
    void AbrirTabla();

    // A pick: the grid row double-clicked closes the window with 1.
    QString TransponderElegido;
    QString DescripcionElegida;
    // Opened to pick a transponder: a double click takes its row and closes. Opened from the menu the grid is an
    // editor, and a double click edits the cell.
    int Elegir();
    void DBGrid1DblClick(int fila);

    // The club table's navigator.
    void Insertar();
    void Eliminar();
    bool Grabar();
    void Cancelar();

    QTabWidget *PageControl1 = nullptr;
    std::array<QCheckBox *, TReservaTranspondersQuinx::Maximo> CheckBoxes{};
    QTableView *DBGrid1 = nullptr;
    QSqlTableModel *Tabla = nullptr;
    QPushButton *BtnInsertar = nullptr, *BtnEliminar = nullptr, *BtnGrabar = nullptr, *BtnCancelar = nullptr,
                *BtnRefrescar = nullptr, *Button1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int resultado) override;

private:
    TDatos &datos_;
    QString ficheroIni_;
    TReservaTranspondersQuinx reserva_;
    bool eligiendo_ = false;
};

// The window the manager creates at start-up; null until then.
inline TFrmTransponders *FrmTransponders = nullptr;

}  // namespace manager
