// importador PROGRAMFOLDER CSVFILE RACE [STOPROW]: imports the drivers of the CSV file into the race (0: drivers
// only) of the database in PROGRAMFOLDER/Datos, as the import wizard's "Procesar" does with every row new or as the
// file assigns it. Prints "fila N" as row N starts; with STOPROW it prints "parada" at that row and waits there
// for ever, for the test to kill it half-way. Prints "hecho" with the summary when the import has been stored.

#include "Exception.h"
#include "ImportacionPilotos.h"
#include "Prompt.h"
#include "uDatos.h"
#include "uPrueba.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: importador PROGRAMFOLDER CSVFILE RACE [STOPROW]\n");
        return 2;
    }
    platform::SetPromptHandler([](const platform::PromptRequest &r) {
        std::fprintf(stderr, "prompt: %s\n", qPrintable(r.text));
        return r.buttons.isEmpty() ? platform::Button::None : r.buttons.first();
    });
    const int parada = args.size() > 4 ? args[4].toInt() : -1;
    try {
        manager::TDatosSetup setup;
        setup.carpetaPrograma = args[1] + QLatin1Char('/');
        setup.ficheroIni = QDir(args[1]).filePath(QStringLiteral("kolvar.ini"));
        setup.carpetaRecursos = QStringLiteral(KOLVAR_RESOURCES);
        manager::TDatos datos(setup);
        if (!datos.Abierta())
            throw platform::Exception(QStringLiteral("the database did not open"));
        std::unique_ptr<manager::TPrueba> prueba;
        if (const int id = args[3].toInt(); id > 0) {
            prueba = std::make_unique<manager::TPrueba>(datos);
            prueba->prueba_id = id;
            prueba->Cargar();
        }
        manager::TLecturaCSV lectura = manager::LeerFicheroCSVPilotos(args[2],
                                                               [&datos](int id) { return datos.ExistePiloto(id); });
        const auto r = manager::ProcesarImportacion(datos, lectura.Filas, prueba.get(), [parada](int fila) {
            std::printf("fila %d\n", fila);
            if (fila == parada) {
                std::printf("parada\n");
                std::fflush(stdout);
                for (;;)
                    QThread::sleep(60);
            }
        });
        std::printf("hecho %s\n", qPrintable(r.informe.last()));
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(platform::ExceptionText(e)));
        return 1;
    }
}
