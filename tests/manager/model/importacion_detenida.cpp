// An import run in a process of its own that stops for good at a given step, telling so on its standard output,
// so that a test can kill it there as a crash or a power cut would.
//   importacion_detenida DATABASE DATA_FOLDER ARCHIVE STEP
// STEP: "extrayendo:NAME" (extracting that entry), "base" (the archive's database about to go in) or
// "colocando:NAME" (that file about to take its place).

#include "ArchivoDatos.h"
#include "SqlDatabase.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() != 5)
        return 2;
    platform::SqlConnectionSettings ajustes;
    ajustes.databaseName = a[1];
    ajustes.mustExist = true;
    platform::SqlConnection conexion(ajustes, QStringLiteral("import"));
    conexion.Open();
    const QString paso = a[4];
    manager::ImportarArchivo(conexion.Database(), a[2], a[3], [&](int porcentaje, const QString &fichero) {
        const bool aqui = paso == QStringLiteral("base") ? porcentaje == 62
                          : paso.startsWith(QStringLiteral("extrayendo:"))
                              ? porcentaje <= 60 && fichero == paso.section(QLatin1Char(':'), 1)
                              : porcentaje >= 70 && fichero == paso.section(QLatin1Char(':'), 1);
        if (!aqui)
            return;
        std::printf("detenida\n");
        std::fflush(stdout);
        for (;;)
            pause();
    });
    return 1;
}
