#pragma once

#include "BenchApplication.h"
#include "uDataModel.h"
#include "uDatos.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace bench {

// A manager data module on a new database in a folder of its own, removed with it.
struct DatosGestor {
    DatosGestor()
    {
        EnsureApplication();
        const QString datosDir = QDir(dir.path()).filePath(QStringLiteral("Datos"));
        manager::TDataModel::CrearBaseDatos(QDir(datosDir).filePath(QStringLiteral("kolvar.db")), QStringLiteral(KOLVAR_BENCH_RESOURCES));
        setup.ficheroIni = QDir(dir.path()).filePath(QStringLiteral("kolvar.ini"));
        setup.carpetaPrograma = dir.path() + QLatin1Char('/');
        setup.carpetaRecursos = QStringLiteral(KOLVAR_BENCH_RESOURCES);
        datos = std::make_unique<manager::TDatos>(setup);
    }
    QTemporaryDir dir;
    manager::TDatosSetup setup;
    std::unique_ptr<manager::TDatos> datos;
};

}  // namespace bench
