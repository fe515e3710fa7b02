#pragma once

// A new shared database (the schema unit's, with its seeds) in a temporary folder, open on a connection of its own,
// for the tests of the race data and of the drivers window's records.

#include "KolvarTest.h"
#include "RaceDataTestSupport.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "TempDir.h"
#include "TemplateDatabase.h"
#include "uDataModel.h"

#include <QDir>
#include <QSqlRecord>

#include <memory>

namespace racedatatest {

class SchemaDatabase {
public:
    SchemaDatabase()
    {
        const QString ruta = dir_.file(QStringLiteral("kolvar.db"));
        testsupport::CopyNewDatabase(ruta, QDir(CarpetaFuentes()).filePath(QStringLiteral("resources")));
        platform::SqlConnectionSettings ajustes;
        ajustes.databaseName = ruta;
        conexion_ = std::make_unique<platform::SqlConnection>(ajustes, QStringLiteral("race-data-test"));
        conexion_->Open();
    }

    QSqlDatabase db() const { return conexion_->Database(); }
    QString connectionName() const { return conexion_->Name(); }
    testsupport::TempDir &dir() { return dir_; }

    void Exec(const QString &sql) const { platform::SqlExec(db(), sql); }
    qint64 Entero(const QString &sql) const { return platform::SqlInteger(db(), sql); }

    // The rows of a query, each as its columns joined by "|".
    QStringList Filas(const QString &sql) const
    {
        platform::SqlQuery q(db(), sql);
        q.Exec();
        QStringList filas;
        while (q.Next()) {
            QStringList campos;
            for (int i = 0; i < q.Raw().record().count(); ++i)
                campos << (q.Value(i).isNull() ? QStringLiteral("NULL") : q.Value(i).toString());
            filas << campos.join(QLatin1Char('|'));
        }
        return filas;
    }

private:
    testsupport::TempDir dir_;
    std::unique_ptr<platform::SqlConnection> conexion_;
};

}  // namespace racedatatest
