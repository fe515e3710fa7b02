#pragma once

#include "IniFile.h"
#include "SqlQuery.h"
#include "TempDir.h"
#include "TimingDatabase.h"
#include "uDatos.h"

#include "KolvarTest.h"
#include "SchemaTestSupport.h"

#include <QDir>
#include <QFile>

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

    // The settings file both programs share, as beside each other in one program folder: the timing program's
    // defaults, the data folder and its database (which exists: the timing program asks before creating one outside
    // its default folder). Returns the file.
    QString ShareWithTiming() const
    {
        const QString ini = IniPath();
        QFile::copy(ResourcesFolder() + QStringLiteral("/kolvar.ini"), ini);
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Set(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), DataFolder());
        CreateDatabase();
        return ini;
    }
    // The timing program counts its laps with the suite's network lap counter on loopback at `port`.
    void UseLapCounter(quint16 port) const
    {
        Set(QStringLiteral("KOLVAR_LAN"), QStringLiteral("Activar"), QStringLiteral("1"));
        Set(QStringLiteral("KOLVAR_LAN"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
        Set(QStringLiteral("KOLVAR_LAN"), QStringLiteral("Puerto"), QString::number(port));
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
