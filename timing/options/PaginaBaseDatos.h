#pragma once

// The database tab of the options window: the Qt Sql driver and connection string of the drivers window's
// connection, the data folder, and the schema repair.

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace timing {

class TPaginaAjustes;
class TimingDatabase;

class TPaginaBaseDatos : public QObject {
    Q_OBJECT
public:
    explicit TPaginaBaseDatos(TPaginaAjustes *p, QObject *parent = nullptr);

    // The drivers window's connection (default) and whether a race runs (default: none).
    std::function<TimingDatabase *()> BaseDatos;
    std::function<bool()> CarreraEnCurso;
    // The folder dialog (empty: cancelled) and the restart of the program (default: ReiniciarAplicacion); the
    // settings file that takes the data folder (default: the program's).
    std::function<QString(const QString &actual)> ElegirCarpeta;
    std::function<void()> Reiniciar;
    std::function<QString()> FicheroAjustes;

    // Fills the drivers and shows the connection's string.
    void Mostrar();
    void BtnDBApplyClick();
    void BtnBDDefaultClick();
    void BtnSetDatabaseFolderClick();
    void BtnBDRepairClick();

    QComboBox *cbOleDbProviders = nullptr;
    QPlainTextEdit *MDBConnectionString = nullptr;
    QLineEdit *EDatabaseFolder = nullptr;
    QPushButton *BtnSetDatabaseFolder = nullptr;
    QPushButton *BtnDBApply = nullptr;
    QPushButton *BtnBDDefault = nullptr;
    QPushButton *BtnBDRepair = nullptr;
    QLabel *lBDAvisoCambio = nullptr;

private:
    bool Bloqueada() const;
};

}  // namespace timing
