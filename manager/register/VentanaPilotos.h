#pragma once

// The driver register: a searchable list of the drivers with a history panel, from which drivers are added,
// edited and deleted, entered into a race (entry mode) or chosen (pick mode).

#include "RegistroPilotos.h"
#include "WidgetTranslation.h"
#include "uDatos.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTableView;
class QTextEdit;
class QWidget;

namespace manager {

class TDatos;
class TFrmCoche;
class TPrueba;

// The rows of the register's list for its grid.
class TModeloRegistro : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Asignar(std::vector<FilaRegistro> filas);
    const FilaRegistro *Fila(int fila) const;
    int FilaDeId(int id) const;
    void FijarColumnaOrden(int columna);
    // The headings again, in the current language.
    void TitulosCambiados();

    int rowCount(const QModelIndex &padre = {}) const override;
    int columnCount(const QModelIndex &padre = {}) const override;
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;

private:
    std::vector<FilaRegistro> filas_;
    int columnaOrden_ = -1;
};

class TFrmPilotos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmPilotos(TDatos &datos, QWidget *parent = nullptr);
    ~TFrmPilotos() override;

    // Entry mode for a race: lists the drivers not entered yet; returns 1 when drivers were chosen.
    int SeleccionarPiloto(int pruebaId, int campeonatoId);
    // Entry mode that enters as it goes: each "&Inscribir" enters the selected drivers into the race, runs
    // `inscritos` and leaves the window open on the drivers still to enter, the search emptied, until it is closed.
    void InscribirEnPrueba(const TPrueba &prueba, const std::function<void()> &inscritos);
    // Pick mode: the id of the driver chosen, 0 when cancelled. With `eleccionDirecta` above 0 (the team being
    // edited) a double click chooses the row.
    int ElegirPiloto(int eleccionDirecta = 0);
    // Enters the selected drivers, in selection order, into the race.
    void InscribirSeleccionados(const TPrueba &prueba);

    // The list's query from the search fields and the modes, and the history of the current row.
    void Buscar();
    void MostrarHistorial();
    // The list sorted by a column after its title was clicked.
    void DBGrid1TitleClick(int columna);
    void BtnAnadirClick();
    void Propiedades1Click();
    void Eliminar1Click();
    // Double click or Enter: edits, or chooses the row in the entry and pick modes.
    void DBGrid1DblClick();
    void Seleccionar1Click();

    int IdActual() const;
    QList<int> IdsSeleccionados() const;
    bool SeleccionarId(int id);
    TModeloRegistro &Modelo() { return *modelo_; }
    QString Orden() const { return orden_; }

    int PruebaInscripcion = 0;
    int CampeonatoInscripcion = 0;
    int PilotoElegido = 0;
    int EleccionDirecta = 0;
    QString PilotoInicial;

    // The driver dialog the register uses (the program's, else one of its own).
    TFrmCoche *DialogoCoche();
    // The "Solo pilotos activos" tick went to this value (the program keeps it as its setting).
    std::function<void(bool)> SoloActivosCambiado;

    QLineEdit *EBuscar = nullptr, *ETransponder = nullptr;
    QPushButton *SpeedButton1 = nullptr, *BtnAnadir = nullptr, *BtnInscribir = nullptr, *TntSpeedButton1 = nullptr,
                *TntSpeedButton2 = nullptr, *BtnCerrar = nullptr;
    QCheckBox *ChkSoloActivos = nullptr, *ChkVerHistorial = nullptr;
    QTableView *DBGrid1 = nullptr;
    QWidget *PanelHistorial = nullptr, *PanelFotos = nullptr;
    QLabel *FotoHistorial = nullptr, *BanderaHistorial = nullptr;
    QTextEdit *Informe = nullptr;
    QMenu *PopupPilotos = nullptr;
    QAction *Propiedades1 = nullptr, *Eliminar1 = nullptr, *Seleccionar1 = nullptr;

    void reject() override;

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CrearControles();
    void ModoEleccion(bool eleccion);
    void EditarPiloto(int id);
    // The driver dialog for the record; confirmed, the driver is written and shown in the list.
    void EditarYGrabar(uFrmCoche::TCoche &coche, const TListaCodigos &grupos, int grupoId);
    void Elegir();

    TDatos &datos_;
    TRegistroPilotos registro_;
    TModeloRegistro *modelo_ = nullptr;
    QSplitter *divisor_ = nullptr;
    std::unique_ptr<TFrmCoche> dialogoPropio_;
    // The race entered into while InscribirEnPrueba shows the window.
    const TPrueba *pruebaEnCurso_ = nullptr;
    std::function<void()> inscritos_;
    QString orden_ = QStringLiteral("nombre");
    bool buscando_ = false;
};

// Enters drivers into the race through the program's entry window (created once, reused for every race): the
// register in entry mode is shown until the user closes it; after each entry `recargar` runs (the race window
// reloads its entries).
void InscribirPilotos(QWidget *owner, TDatos &datos, const TPrueba &prueba, const std::function<void()> &recargar = {});
// The same register window picks one driver for the race; his id, 0 when none was chosen.
int ElegirPilotoPrueba(QWidget *owner, TDatos &datos, const TPrueba &prueba);

}  // namespace manager
