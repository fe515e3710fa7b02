#pragma once

#include "DriverList.h"
#include "DriverRecords.h"
#include "IniFile.h"
#include "TimingDatabase.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class QToolButton;

namespace timing {

class TCoche;

// The racing-team editor as the drivers window's add mode uses it: chosen drivers become members of its team.
class IEditorEquipo {
public:
    virtual ~IEditorEquipo() = default;
    virtual TCoche &Equipo() = 0;
    // Adds a member row for the car (none when its driver is listed already).
    virtual void AgregarMiembro(TCoche &miembro) = 0;
};

// The drivers window. It owns the program's database connection, opened when the window is created and kept
// open while the program runs, and the record operations on the drivers table.
class TFrmPilotos : public QDialog {
    Q_OBJECT
public:
    // `ficheroIni`: the settings file that holds the stored connection string (none: the default connection).
    TFrmPilotos(TimingDatabaseSetup setup, const QString &ficheroIni, QWidget *parent = nullptr);
    ~TFrmPilotos() override;

    // Opens the connection; false: it did not open and the user chose not to go on, so the program must end.
    [[nodiscard]] bool AbrirBaseDatos();

    TimingDatabase &BaseDatos() { return *db_; }
    QSqlDatabase DB() const { return db_->DB(); }
    DriverRecords &Registros() { return *registros_; }

    // What the race window lends; each may stay empty (the entries that need it are hidden).
    std::function<QList<int>()> IdsPilotosEnCarrera;
    // The race window's car-properties routine: true when the car was edited and stored.
    std::function<bool(TCoche &coche)> EditarCoche;
    // A new car of the add mode before its driver is loaded: its lane and hot key.
    std::function<void(TCoche &coche)> PrepararCoche;
    // The car joins the race (the race takes it), then the standings go to the live-results stream.
    std::function<void(TCoche *coche)> AgregarCoche;
    // The best lap of the car's driver in the best-laps list; 0 for none.
    std::function<double(const TCoche &coche)> MejorDeListaMejores;

    int PilotoElegido = 0;

    int MostrarPilotos();
    TCoche *ElegirPiloto(IEditorEquipo *ventanaEquipo, bool excluirCarrera);
    int ElegirPilotoTransponder(const QString &transponder);
    bool AsociarTransponder(TCoche &coche);
    void AplicarColores(const QColor &fondo, const QColor &texto);
    void FiltrarPilotos(const QString &transponder);
    // The team a second instance edits: neither it nor its members are listed.
    void AsignarCocheEquipo(TCoche *equipo) { cocheEquipo_ = equipo; }

    void Propiedades1Click();
    void Eliminar1Click();
    void BtnAnadirClick();
    void ElegirSeleccionado();
    TCoche *AgregarPilotoElegido(int id, IEditorEquipo *ventanaEquipo);
    void DBGrid1TitleClick(int columna);
    QString Orden() const { return orden_; }
    // Ids of the rows shown, in order.
    QList<int> IdsListados() const;
    bool SeleccionarPiloto(int id);
    // The grid's column titles in the current language, the sorted one in bold.
    void TitulosColumnas();

    QLineEdit *EBuscar = nullptr;
    QLineEdit *ETransponder = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QCheckBox *ChkSoloActivos = nullptr;
    QPushButton *BtnElegir = nullptr;
    QPushButton *BtnAnadir = nullptr;
    QMenu *PopupMenu1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void ModoElegir(bool visible);
    void MostrarBotones();
    QList<int> IdsSeleccionados() const;
    int IdActual() const;

    std::unique_ptr<platform::IniFile> ini_;
    std::unique_ptr<TimingDatabase> db_;
    std::unique_ptr<DriverRecords> registros_;
    QSqlQueryModel *modelo_ = nullptr;
    QAction *accionPropiedades_ = nullptr;
    QAction *accionEliminar_ = nullptr;
    QAction *accionSeleccionar_ = nullptr;
    bool elegir_ = false;
    bool excluirCarrera_ = false;
    bool explorar_ = false;
    IEditorEquipo *ventanaEquipo_ = nullptr;
    TCoche *cocheEquipo_ = nullptr;
    TCoche *ultimoCoche_ = nullptr;
    int columnaOrden_ = 0;
    QString orden_ = QStringLiteral("nombre");
};

inline TFrmPilotos *FrmPilotos = nullptr;

}  // namespace timing
