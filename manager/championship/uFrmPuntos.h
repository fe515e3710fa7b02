#pragma once

// The scoring tables: a list of the tables, the points of the selected one in a grid written at once, and
// creating, deleting, importing and exporting tables as CSV files.

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlTableModel;
class QTableView;

namespace manager {

class TDatos;

// Name and number of places of a new table.
class TFrmCreaPuntos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCreaPuntos(QWidget *parent = nullptr);

    QString Nombre() const;
    int Posiciones() const;
    // "&Aceptar": a name and a number of places are needed.
    void BtnAceptarClick();

    QLineEdit *ENombre = nullptr;
    QLineEdit *EPosiciones = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;
};

class TFrmPuntos : public QDialog {
    Q_OBJECT
public:
    TFrmPuntos(TDatos &datos, QWidget *parent = nullptr);
    ~TFrmPuntos() override;

    // Shows the table with that id.
    void SeleccionarPuntuacion(int idPuntuacion);
    // The id of the table shown; 0 when there is none.
    int PuntuacionSeleccionada() const;

    void CBPuntosChange();
    void BtnCrearClick();
    void BtnEliminarClick();
    void BtnImportarClick();
    void BtnExportarClick();

    // The dialogs the handlers ask through; tests give their own. Empty texts or no value: cancelled.
    std::function<QString()> PedirFicheroImportar;
    std::function<QString(const QString &propuesto)> PedirFicheroExportar;
    std::function<std::optional<QString>(const QString &propuesto)> PedirNombre;
    // The create dialog, shown modally; true on OK.
    std::function<bool(TFrmCreaPuntos &)> MostrarCrear;

    QLabel *Label1 = nullptr;
    QComboBox *CBPuntos = nullptr;
    QTableView *Rejilla = nullptr;
    QPushButton *BtnCrear = nullptr, *BtnEliminar = nullptr, *BtnImportar = nullptr, *BtnExportar = nullptr,
                *Button1 = nullptr;
    QSqlTableModel *TablaPuntos = nullptr;

protected:
    void done(int resultado) override;

private:
    void LlenarLista(int seleccionar);
    void AbrirTabla();

    TDatos &datos_;
};

}  // namespace manager
