#include "ArchivoDatos.h"

#include "SingleInstance.h"
#include "SqlBackup.h"
#include "SqlDatabase.h"
#include "SqlIntegrity.h"
#include "Translate.h"
#include "ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace manager {

namespace {

void Avisar(const ProgresoArchivo &progreso, int porcentaje, const QString &fichero)
{
    if (progreso)
        progreso(porcentaje, fichero);
}

// The entry's name with "/" between its components, as it is extracted.
QString NombreNormalizado(const QString &nombre)
{
    QString n = nombre;
    return n.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool FueraDeLaCarpeta(const QString &nombre)
{
    static const QRegularExpression unidad(QStringLiteral("^[A-Za-z]:"));
    if (nombre.isEmpty() || nombre.startsWith(QLatin1Char('/')) || unidad.match(nombre).hasMatch())
        return true;
    return nombre.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

QTemporaryDir CarpetaTemporal(const QString &junto)
{
    // Beside the data: the system's temporary folder may be too small for the database.
    QTemporaryDir dir(QDir(junto).filePath(QStringLiteral(".kolvar-archivo-XXXXXX")));
    if (!dir.isValid())
        throw platform::FileError(platform::Translate("No se puede crear una carpeta temporal en %1").arg(junto));
    return dir;
}

}  // namespace

QString RutaRelativa(const QString &carpeta, int niveles)
{
    QString ruta = NombreNormalizado(carpeta);
    if (niveles <= 0)
        return ruta;
    QStringList partes;
    for (int i = 0; i <= niveles; ++i) {
        while (ruta.endsWith(QLatin1Char('/')))
            ruta.chop(1);
        const int barra = ruta.lastIndexOf(QLatin1Char('/'));
        partes.prepend(ruta.mid(barra + 1));
        if (barra < 0)
            break;
        ruta.truncate(barra);
    }
    partes.removeAll(QString());
    return partes.join(QLatin1Char('/'));
}

void ExportarArchivo(const QSqlDatabase &db, const QString &carpeta, int niveles, const QString &fichero,
                     const ProgresoArchivo &progreso)
{
    Avisar(progreso, 0, {});
    const QDir base(carpeta);
    const QString relativa = RutaRelativa(base.absolutePath(), niveles);
    QStringList ficheros;
    QDirIterator it(base.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        ficheros << base.relativeFilePath(it.next());
    ficheros.sort();

    // The temporary copy of the database sits beside the archive, which it will be part of.
    QTemporaryDir temporal = CarpetaTemporal(QFileInfo(fichero).absolutePath());
    const QString copia = QDir(temporal.path()).filePath(EntradaBaseDatos);
    platform::BackupDatabase(db, copia);

    platform::ZipArchive zip(fichero);
    for (const QString &f : std::as_const(ficheros)) {
        const QString nombre = relativa + QLatin1Char('/') + f;
        Avisar(progreso, 0, nombre);
        zip.AgregarFichero(nombre, base.filePath(f));
    }
    zip.AgregarFichero(EntradaBaseDatos, copia);
    zip.Cerrar([&](double parte) { Avisar(progreso, int(parte * 100), {}); });
    Avisar(progreso, 100, {});
}

void ComprobarArchivo(const QString &fichero)
{
    bool conBaseDatos = false;
    for (const platform::ZipArchive::Entrada &e : platform::ZipArchive::Contenido(fichero)) {
        const QString nombre = NombreNormalizado(e.nombre);
        if (FueraDeLaCarpeta(nombre))
            throw ArchivoRechazado(platform::Translate("El archivo %1 no se puede importar: la entrada \"%2\" "
                                                       "quedaría fuera de la carpeta de datos.")
                                       .arg(fichero, e.nombre));
        if (e.enlace)
            throw ArchivoRechazado(
                platform::Translate("El archivo %1 no se puede importar: la entrada \"%2\" es un enlace.").arg(fichero, e.nombre));
        conBaseDatos = conBaseDatos || (!e.carpeta && nombre == EntradaBaseDatos);
    }
    if (!conBaseDatos)
        throw ArchivoRechazado(platform::Translate("El archivo %1 no se puede importar: no contiene la base de datos "
                                                   "%2 en su raíz.")
                                   .arg(fichero, EntradaBaseDatos));
}

void ImportarArchivo(const QSqlDatabase &db, const QString &carpetaDatos, const QString &fichero,
                     const ProgresoArchivo &progreso)
{
    if (platform::SingleInstance::IsRunning(QStringLiteral("kolvar")))
        throw ArchivoRechazado(platform::Translate("No se puede importar una base de datos mientras el programa de "
                                                   "cronometraje está en marcha. Ciérrelo y vuelva a intentarlo."));
    ComprobarArchivo(fichero);
    Avisar(progreso, 0, EntradaBaseDatos);

    // The database first: a damaged one is refused before any file of the archive is written.
    QTemporaryDir temporal = CarpetaTemporal(carpetaDatos);
    const QString copia = QDir(temporal.path()).filePath(EntradaBaseDatos);
    platform::ZipArchive::Extraer(fichero, [&](const platform::ZipArchive::Entrada &e) {
        return NombreNormalizado(e.nombre) == EntradaBaseDatos ? copia : QString();
    });
    {
        platform::SqlConnectionSettings ajustes;
        ajustes.databaseName = copia;
        platform::SqlConnection comprobacion(ajustes, QStringLiteral("import-check"));
        comprobacion.Open();
        const QStringList fallos = platform::IntegrityFaults(comprobacion.Database());
        if (!fallos.isEmpty())
            throw ArchivoRechazado(platform::Translate("La base de datos del archivo %1 está dañada: %2")
                                       .arg(fichero, platform::IntegritySummary(fallos)));
    }
    platform::RestoreDatabase(db, copia);
    Avisar(progreso, 50, {});

    const QDir destino(carpetaDatos);
    const auto entradas = platform::ZipArchive::Contenido(fichero);
    int hechas = 0;
    platform::ZipArchive::Extraer(fichero, [&](const platform::ZipArchive::Entrada &e) {
        const QString nombre = NombreNormalizado(e.nombre);
        Avisar(progreso, 50 + int(50.0 * ++hechas / std::max<qsizetype>(1, entradas.size())), nombre);
        return nombre == EntradaBaseDatos ? QString() : destino.filePath(nombre);
    });
    for (const platform::ZipArchive::Entrada &e : entradas)
        if (e.carpeta)
            destino.mkpath(NombreNormalizado(e.nombre));
    Avisar(progreso, 100, {});
}

}  // namespace manager
