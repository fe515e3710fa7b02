#pragma once

#include "IniFile.h"
#include "SqlQuery.h"
#include "TempDir.h"
#include "TimingDatabase.h"
#include "uDatos.h"

#include "KolvarTest.h"
#include "SchemaTestSupport.h"

#include <QDir>

#include <memory>

namespace testsupport {

// A program folder with its settings file and the default data folder "Datos", whose database the timing program
// creates as it does on a first start.
class ManagerFolder {
public:
    ManagerFolder() { QDir().mkpath(DataFolder()); }

    QString ProgramFolder() const { return dir.folder(); }
    QString DataFolder() const { return dir.file(QStringLiteral("Datos")); }
    QString IniPath() const { return dir.file(QStringLiteral("kolvar.ini")); }
    QString DatabasePath() const { return QDir(DataFolder()).filePath(QStringLiteral("kolvar.db")); }

    // The database the timing program creates on a first start, in a folder.
    static void CreateWithTiming(const QString &folder)
    {
        CopyNewDatabase(QDir(folder).filePath(QStringLiteral("kolvar.db")), ResourcesFolder());
    }
    void CreateDatabase() const { CreateWithTiming(DataFolder()); }

    void Set(const QString &section, const QString &key, const QString &value) const
    {
        platform::IniFile(IniPath()).writeString(section, key, value);
    }

    manager::TDatosSetup Setup(manager::TDatosVentana *ventana = nullptr) const
    {
        manager::TDatosSetup s;
        s.ficheroIni = IniPath();
        s.carpetaPrograma = ProgramFolder();
        s.carpetaRecursos = ResourcesFolder();
        s.ventana = ventana;
        return s;
    }

    std::unique_ptr<manager::TDatos> Open(manager::TDatosVentana *ventana = nullptr) const
    {
        return std::make_unique<manager::TDatos>(Setup(ventana));
    }

    TempDir dir;
};

// A test on a new manager database, opened through the data module.
class ManagerDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.CreateDatabase();
        datos = folder.Open();
        ASSERT_TRUE(datos->Abierta());
    }
    QSqlDatabase db() const { return datos->DB(); }

    ManagerFolder folder;
    std::unique_ptr<manager::TDatos> datos;
};

}  // namespace testsupport
