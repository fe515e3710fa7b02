#pragma once

#include "IniFile.h"
#include "TimingDatabase.h"

#include <QWidget>
#include <memory>

namespace timing {

// The drivers window. It owns the program's database connection, opened when the window is created and kept
// open while the program runs.
class TFrmPilotos : public QWidget {
    Q_OBJECT
public:
    // `ficheroIni`: the settings file that holds the stored connection string (none: the default connection).
    TFrmPilotos(TimingDatabaseSetup setup, const QString &ficheroIni, QWidget *parent = nullptr);
    ~TFrmPilotos() override;

    // Opens the connection; false: it did not open and the user chose not to go on, so the program must end.
    [[nodiscard]] bool AbrirBaseDatos();

    TimingDatabase &BaseDatos() { return *db_; }
    QSqlDatabase DB() const { return db_->DB(); }

private:
    std::unique_ptr<platform::IniFile> ini_;
    std::unique_ptr<TimingDatabase> db_;
};

inline TFrmPilotos *FrmPilotos = nullptr;

}  // namespace timing
