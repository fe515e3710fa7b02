#include "ArchivoDatos.h"

#include "DataFolderLock.h"
#include "SingleInstance.h"
#include "SqlBackup.h"
#include "SqlDatabase.h"
#include "SqlIntegrity.h"
#include "Translate.h"
#include "ZipArchive.h"
#include "ManagerGlobal.h"
#include "uCampeonato.h"
#include "uDataModel.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uEvento.h"
#include "uLogGestor.h"
#include "uPrueba.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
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

// A file SQLite keeps beside the database ("kolvar.db-wal", "-shm", "-journal"), or a path below such a name.
// An archive made by zipping a data folder in use carries them; over the live database they would make it read
// as the archive's.
bool CompaneraBaseDatos(const QString &nombre)
{
    return nombre.section(QLatin1Char('/'), 0, 0).startsWith(EntradaBaseDatos + QLatin1Char('-'));
}

// The companions that complete the archive's own database: the rows still in its log, or the rollback of a
// transaction it was caught in.
bool CompletaBaseDatos(const QString &nombre)
{
    return nombre == EntradaBaseDatos + QStringLiteral("-wal") || nombre == EntradaBaseDatos + QStringLiteral("-journal");
}

bool FueraDeLaCarpeta(const QString &nombre)
{
    static const QRegularExpression unidad(QStringLiteral("^[A-Za-z]:"));
    if (nombre.isEmpty() || nombre.startsWith(QLatin1Char('/')) || unidad.match(nombre).hasMatch())
        return true;
    return nombre.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

const QString kPrefijoTemporal = QStringLiteral(".kolvar-archivo-");
const QString kBloqueo = QStringLiteral("bloqueo");
const QString kMarca = QStringLiteral("cambio");

// A folder of work beside the data, locked while this process uses it: a later start of the program knows a
// leftover of one that was killed from the folder of another that is running.
struct CarpetaTemporal {
    explicit CarpetaTemporal(const QString &junto) : dir(QDir(junto).filePath(kPrefijoTemporal + QStringLiteral("XXXXXX")))
    {
        // Beside the data: the system's temporary folder may be too small for the database.
        if (!dir.isValid())
            throw platform::FileError(platform::Translate("No se puede crear una carpeta temporal en %1").arg(junto));
        bloqueo = std::make_unique<QLockFile>(Ruta(kBloqueo));
        if (!bloqueo->tryLock(0))
            throw platform::FileError(platform::Translate("No se puede crear una carpeta temporal en %1").arg(junto));
    }
    QString Ruta(const QString &nombre) const { return QDir(dir.path()).filePath(nombre); }

    QTemporaryDir dir;
    std::unique_ptr<QLockFile> bloqueo;  // released before the folder goes
};

// How far an import's switch got, kept in its folder of work so that a start after a crash finishes it.
// "preparando": nothing of the data has changed yet; "base": the archive's database may be going in; "ficheros":
// it is in and the files are taking their places; "conservar": a failed import left there what it could not put
// back. An export's folder has no mark.
void Marcar(const QString &carpeta, const QByteArray &estado)
{
    QSaveFile f(QDir(carpeta).filePath(kMarca));
    if (!f.open(QIODevice::WriteOnly) || f.write(estado) != estado.size() || !f.commit())
        throw platform::FileError(QStringLiteral("%1: %2").arg(f.fileName(), f.errorString()));
}

// After a failed import: the next start leaves the folder alone. Without the mark it does so too, for the copies
// of before that the folder holds.
void Conservar(const QString &carpeta) noexcept
{
    try {
        Marcar(carpeta, "conservar");
    } catch (const std::exception &) {
        QFile::remove(QDir(carpeta).filePath(kMarca));
    }
}

QByteArray LeerMarca(const QString &carpeta)
{
    QFile f(QDir(carpeta).filePath(kMarca));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray();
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
    const CarpetaTemporal temporal(QFileInfo(fichero).absolutePath());
    const QString copia = temporal.Ruta(EntradaBaseDatos);
    platform::BackupDatabase(db, copia);

    // An existing archive keeps its other entries; the folder's own entries follow the folder as it is now, so a
    // file deleted since the last export does not come back with the next import.
    platform::ZipArchive zip(fichero, platform::ZipArchive::Modo::Actualizar);
    const QString prefijo = relativa + QLatin1Char('/');
    for (const QString &nombre : zip.Nombres()) {
        const QString normal = NombreNormalizado(nombre);
        if (normal.startsWith(prefijo) && (normal != nombre || !ficheros.contains(normal.mid(prefijo.size()))))
            zip.Eliminar(nombre);
    }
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

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// More than a data folder of races holds; beyond it an archive is refused whatever it holds.
constexpr qint64 kMaximoArchivo = 4096 * kMiB;
// Databases, texts and pictures pack at a few to one; deflate reaches a thousand to one only on runs of one byte.
constexpr qint64 kMaximaProporcion = 200;
// Below this an entry may pack as tightly as it likes.
constexpr qint64 kMinimoProporcion = 16 * kMiB;
// Room left free beside what the import writes.
constexpr qint64 kMargenEspacio = 32 * kMiB;

QString Megas(qint64 bytes)
{
    return QString::number((bytes + kMiB - 1) / kMiB);
}

qint64 TamanoBaseDatos(const QString &carpetaDatos)
{
    const QString ruta = QDir(carpetaDatos).filePath(EntradaBaseDatos);
    return QFileInfo(ruta).size() + QFileInfo(ruta + QStringLiteral("-wal")).size();
}

bool DemasiadoDenso(qint64 tamano, qint64 comprimido)
{
    return tamano > kMinimoProporcion && tamano / kMaximaProporcion > comprimido;
}

}  // namespace

void ComprobarTamano(const QString &fichero, const QString &carpetaDatos, qint64 libre)
{
    qint64 total = 0, base = 0;
    for (const platform::ZipArchive::Entrada &e : platform::ZipArchive::Contenido(fichero)) {
        if (DemasiadoDenso(e.tamano, e.comprimido))
            throw ArchivoRechazado(platform::Translate("El archivo %1 no se puede importar: la entrada \"%2\" "
                                                       "ocuparía %3 MB a partir de %4 MB comprimidos, lo que no "
                                                       "corresponde a datos de carreras.")
                                       .arg(fichero, e.nombre, Megas(e.tamano), Megas(e.comprimido)));
        total += std::min(e.tamano, kMaximoArchivo + 1);
        if (NombreNormalizado(e.nombre) == EntradaBaseDatos)
            base = e.tamano;
    }
    if (total > kMaximoArchivo || DemasiadoDenso(total, QFileInfo(fichero).size()))
        throw ArchivoRechazado(platform::Translate("El archivo %1 no se puede importar: sus entradas ocuparían %2 MB "
                                                   "a partir de %3 MB, lo que no corresponde a datos de carreras.")
                                   .arg(fichero, Megas(total), Megas(QFileInfo(fichero).size())));
    // The entries extracted aside, the copy of the database of now and the archive's rows written into it.
    const qint64 necesario = total + TamanoBaseDatos(carpetaDatos) + base + kMargenEspacio;
    if (libre < 0)
        libre = QStorageInfo(carpetaDatos).bytesAvailable();
    if (libre >= 0 && libre < necesario)
        throw ArchivoRechazado(platform::Translate("El archivo %1 no se puede importar: necesita %2 MB libres en %3 y "
                                                   "solo hay %4 MB.")
                                   .arg(fichero, Megas(necesario), QDir::toNativeSeparators(carpetaDatos), Megas(libre)));
}

void ComprobarImportacion(const QString &fichero, const QString &carpetaDatos)
{
    // The timing program of any login session that works on this folder: the import would replace the database
    // under it, and what it stores meanwhile would go to the copy put aside.
    if (const auto ocupante = timing::DataFolderLock::Ocupante(carpetaDatos))
        throw ArchivoRechazado(platform::Translate("No se puede importar una base de datos mientras el programa de "
                                                   "cronometraje usa la carpeta de datos %1 (%2). Ciérrelo y vuelva a "
                                                   "intentarlo.")
                                   .arg(QDir::toNativeSeparators(carpetaDatos), timing::DataFolderLock::Quien(*ocupante)));
    if (platform::SingleInstance::IsRunning(QStringLiteral("kolvar")))
        throw ArchivoRechazado(platform::Translate("No se puede importar una base de datos mientras el programa de "
                                                   "cronometraje está en marcha. Ciérrelo y vuelva a intentarlo."));
    ComprobarArchivo(fichero);
    ComprobarTamano(fichero, carpetaDatos);
}

namespace {

// The files an import puts in place and those it moves aside, so that a failure can put everything back.
class Sustitucion {
public:
    Sustitucion(const QString &destino, const QString &apartados) : destino_(destino), apartados_(apartados) {}

    // Moves the file `nuevo` to `relativo` below the destination; what is there goes aside first.
    void Colocar(const QString &nuevo, const QString &relativo)
    {
        const QString destino = destino_.filePath(relativo);
        CrearCarpeta(QFileInfo(destino).absolutePath());
        Paso paso{destino, {}};
        const QFileInfo actual(destino);
        if (actual.exists() || actual.isSymLink()) {
            paso.apartado = apartados_.filePath(relativo);
            QDir().mkpath(QFileInfo(paso.apartado).absolutePath());
            if (!QDir().rename(destino, paso.apartado))
                throw platform::FileError(platform::Translate("No se puede sustituir %1").arg(destino));
        }
        pasos_ << paso;
        if (!QDir().rename(nuevo, destino))
            throw platform::FileError(platform::Translate("No se puede sustituir %1").arg(destino));
    }

    // A folder and its missing parents; those made here go again on Deshacer.
    void CrearCarpeta(const QString &carpeta)
    {
        QStringList faltan;
        for (QString c = QDir::cleanPath(carpeta); !QFileInfo::exists(c) && !c.isEmpty(); c = QFileInfo(c).path()) {
            faltan.prepend(c);
            if (QFileInfo(c).path() == c)
                break;
        }
        for (const QString &c : std::as_const(faltan)) {
            if (!QDir().mkdir(c))
                throw platform::FileError(platform::Translate("No se puede crear la carpeta %1").arg(c));
            creadas_ << c;
        }
    }

    // Puts back what was there; false when something could not be put back.
    bool Deshacer() noexcept
    {
        bool bien = true;
        for (auto it = pasos_.crbegin(); it != pasos_.crend(); ++it) {
            if (QFileInfo::exists(it->destino) && !QFile::remove(it->destino))
                bien = false;
            if (!it->apartado.isEmpty() && !QDir().rename(it->apartado, it->destino))
                bien = false;
        }
        for (auto it = creadas_.crbegin(); it != creadas_.crend(); ++it)
            QDir().rmdir(*it);
        pasos_.clear();
        creadas_.clear();
        return bien;
    }

private:
    struct Paso {
        QString destino;
        QString apartado;  // empty: nothing was there
    };
    QDir destino_, apartados_;
    QList<Paso> pasos_;
    QStringList creadas_;
};

// Throws ArchivoRechazado unless the archive's database is one of ours, of this version or an older one; an older
// one is brought to this version as a start of the program does.
void PrepararBaseDatos(const QSqlDatabase &copia, const QString &fichero, const QString &carpetaRecursos)
{
    TDataModel modelo(copia, carpetaRecursos);
    const QString version = modelo.LeerVersionBD();
    if (version > TDataModel::VersionActual)
        throw ArchivoRechazado(platform::Translate("El archivo %1 no se puede importar: su base de datos es de la "
                                                   "versión %2, más nueva que la de este programa (%3).")
                                   .arg(fichero, version, TDataModel::VersionActual));
    // What gives it away (a missing table, no version) is for the log: the user learns only that it is not ours.
    const auto ajena = [&](const QString &motivo) {
        LogGestor(QStringLiteral("Importación de %1 rechazada, base de datos ajena: %2").arg(fichero, motivo));
        return ArchivoRechazado(
            platform::Translate("El archivo %1 no se puede importar: su base de datos no es de este programa.").arg(fichero));
    };
    try {
        modelo.ComprobarEsquema();
    } catch (const platform::Exception &e) {
        throw ajena(platform::ExceptionText(e));
    }
    if (version.isEmpty())
        throw ajena(QStringLiteral("no version"));
    if (version == TDataModel::VersionActual)
        return;
    try {
        modelo.ComprobarVersion(nullptr);
    } catch (const std::exception &e) {
        throw ArchivoRechazado(platform::Translate("El archivo %1 no se puede importar: su base de datos es de la "
                                                   "versión %2 y no se ha podido actualizar. %3")
                                   .arg(fichero, version, platform::ExceptionText(e)));
    }
    LogGestor(QStringLiteral("Importación de %1: base de datos actualizada de la versión %2 a la %3")
                  .arg(fichero, version, TDataModel::VersionActual));
}

// The copies of the database that imports replaced: "kolvar-<yyyyMMdd-HHmmss>[-n].db" in the data folder.
bool CopiaAnterior(const QString &nombre)
{
    const QFileInfo base(EntradaBaseDatos);
    static const QRegularExpression patron(QStringLiteral("^%1-\\d{8}-\\d{6}(-\\d+)?\\.%2$")
                                               .arg(QRegularExpression::escape(base.completeBaseName()),
                                                    QRegularExpression::escape(base.suffix())));
    return patron.match(nombre).hasMatch();
}

// The database an import replaced, kept from its folder of work as the last such copy in the data folder, so that
// a wrong archive can be undone. Throws before the copy moves; earlier copies go only once it is in place. Gives
// the copy, empty when there was nothing to keep.
QString GuardarAnterior(const QString &carpeta, const QString &carpetaDatos)
{
    const QString anterior = QDir(carpeta).filePath(QStringLiteral("anterior.db"));
    if (!QFileInfo::exists(anterior))
        return {};
    const QDir datos(carpetaDatos);
    const QFileInfo base(EntradaBaseDatos);
    const QString raiz = base.completeBaseName() + QLatin1Char('-') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nombre = raiz + QLatin1Char('.') + base.suffix();
    for (int n = 2; QFileInfo::exists(datos.filePath(nombre)); ++n)
        nombre = raiz + QStringLiteral("-%1.").arg(n) + base.suffix();
    if (!QFile::rename(anterior, datos.filePath(nombre)))
        throw platform::FileError(platform::Translate("No se puede guardar la base de datos anterior en %1")
                                      .arg(datos.filePath(nombre)));
    LogGestor(QStringLiteral("Base de datos anterior a la importación guardada en %1").arg(datos.filePath(nombre)));
    for (const QString &vieja : datos.entryList(QDir::Files | QDir::Hidden))
        if (vieja != nombre && CopiaAnterior(vieja) && !QFile::remove(datos.filePath(vieja)))
            LogGestor(QStringLiteral("No se puede borrar la copia anterior %1").arg(datos.filePath(vieja)));
    return datos.filePath(nombre);
}

}  // namespace

QString ImportarArchivo(const QSqlDatabase &db, const QString &carpetaDatos, const QString &fichero,
                        const ProgresoArchivo &progreso, const QString &carpetaRecursos)
{
    ComprobarImportacion(fichero, carpetaDatos);
    Avisar(progreso, 0, {});

    // Everything is extracted and checked beside the data first: a damaged archive changes nothing.
    CarpetaTemporal temporal(carpetaDatos);
    Marcar(temporal.dir.path(), "preparando");
    const QDir preparada(temporal.Ruta(QStringLiteral("archivo")));
    const QList<platform::ZipArchive::Entrada> entradas = platform::ZipArchive::Contenido(fichero);
    qint64 declarado = 0;
    for (const platform::ZipArchive::Entrada &e : entradas)
        declarado += e.tamano;
    int hechas = 0;
    const auto parte = [&](int desde, int hasta) {
        return desde + int(double(hasta - desde) * ++hechas / double(std::max<qsizetype>(1, entradas.size())));
    };
    platform::ZipArchive::Extraer(fichero, [&](const platform::ZipArchive::Entrada &e) {
        const QString nombre = NombreNormalizado(e.nombre);
        Avisar(progreso, parte(0, 60), nombre);
        if (CompaneraBaseDatos(nombre)) {
            // Beside the archive's database, which reads through them; never over the live one's.
            if (!e.carpeta && CompletaBaseDatos(nombre))
                return preparada.filePath(nombre);
            LogGestor(QStringLiteral("Importación de %1: la entrada \"%2\" no se extrae").arg(fichero, e.nombre));
            return QString();
        }
        return preparada.filePath(nombre);
    }, declarado);
    // Empty folders too, so that a start after a crash finds everything the archive brings.
    for (const platform::ZipArchive::Entrada &e : entradas)
        if (e.carpeta && !CompaneraBaseDatos(NombreNormalizado(e.nombre)))
            preparada.mkpath(NombreNormalizado(e.nombre));
    const QString copia = preparada.filePath(EntradaBaseDatos);
    const QStringList traidos = preparada.entryList(QDir::Files | QDir::Hidden | QDir::System);
    {
        platform::SqlConnectionSettings ajustes;
        ajustes.databaseName = copia;
        platform::SqlConnection comprobacion(ajustes, QStringLiteral("import-check"));
        comprobacion.Open();
        const QStringList fallos = platform::IntegrityFaults(comprobacion.Database());
        if (!fallos.isEmpty())
            throw ArchivoRechazado(platform::Translate("La base de datos del archivo %1 está dañada: %2")
                                       .arg(fichero, platform::IntegritySummary(fallos)));
        // Read as its log and journal left it, which may have made it another database.
        PrepararBaseDatos(comprobacion.Database(), fichero, carpetaRecursos);
    }
    // The upgrade's copy of the archive's old database: the archive itself is that copy, and nothing of the folder
    // of work but the archive's entries may reach the data.
    for (const QString &f : preparada.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!traidos.contains(f) && !CompaneraBaseDatos(f))
            QFile::remove(preparada.filePath(f));

    // The rows of now, to put back when a later step fails; they stay until the new ones and every file are in.
    const QString anterior = temporal.Ruta(QStringLiteral("anterior.db"));
    platform::BackupDatabase(db, anterior);

    const QDir destino(carpetaDatos);
    Sustitucion sustitucion(carpetaDatos, temporal.Ruta(QStringLiteral("anteriores")));
    QString copiaAnterior;
    try {
        // From here a crash is finished by the next start (TerminarImportaciones).
        Marcar(temporal.dir.path(), "base");
        Avisar(progreso, 62, {});
        platform::RestoreDatabase(db, copia);
        Marcar(temporal.dir.path(), "ficheros");
        Avisar(progreso, 70, {});
        hechas = 0;
        for (const platform::ZipArchive::Entrada &e : entradas) {
            const QString nombre = NombreNormalizado(e.nombre);
            Avisar(progreso, parte(70, 100), nombre);
            if (CompaneraBaseDatos(nombre))
                continue;
            if (e.carpeta)
                sustitucion.CrearCarpeta(destino.filePath(nombre));
            else if (nombre != EntradaBaseDatos && QFileInfo::exists(preparada.filePath(nombre)))
                sustitucion.Colocar(preparada.filePath(nombre), nombre);
        }
        copiaAnterior = GuardarAnterior(temporal.dir.path(), carpetaDatos);
        QFile::remove(temporal.Ruta(kMarca));
    } catch (const std::exception &e) {
        const bool ficheros = sustitucion.Deshacer();
        try {
            platform::RestoreDatabase(db, anterior);
        } catch (const std::exception &) {
            // The copy stays where the user can find it.
            const QString guardada = platform::FreeBackupPath(QDir(carpetaDatos).filePath(EntradaBaseDatos));
            QFile::rename(anterior, guardada);
            if (ficheros)
                QFile::remove(temporal.Ruta(kMarca));
            else
                Conservar(temporal.dir.path());
            temporal.dir.setAutoRemove(ficheros);
            throw ImportacionIncompleta(platform::Translate("La importación ha fallado y la base de datos anterior no se "
                                                          "ha podido recuperar; su copia está en %1. %2")
                                          .arg(guardada, platform::ExceptionText(e)));
        }
        if (!ficheros) {
            // What could not be put back stays in the temporary folder, which a later start leaves alone.
            temporal.dir.setAutoRemove(false);
            Conservar(temporal.dir.path());
            throw ImportacionIncompleta(platform::Translate("La importación ha fallado y algunos ficheros de la carpeta "
                                                          "de datos no se han podido recuperar; los anteriores están "
                                                          "en %1. %2")
                                          .arg(temporal.Ruta(QStringLiteral("anteriores")), platform::ExceptionText(e)));
        }
        QFile::remove(temporal.Ruta(kMarca));
        throw;
    }
    Avisar(progreso, 100, {});
    return copiaAnterior;
}

namespace {

// The files of an import's folder of work that are not in their places yet go there; what they replace goes
// aside first. Each step can be done again after a crash.
void ColocarRestantes(const QString &carpeta, const QString &carpetaDatos)
{
    const QDir archivo(QDir(carpeta).filePath(QStringLiteral("archivo")));
    const QDir apartados(QDir(carpeta).filePath(QStringLiteral("anteriores")));
    const QDir destino(carpetaDatos);
    QFileInfoList restantes;
    QDirIterator it(archivo.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        restantes << it.nextFileInfo();
    for (const QFileInfo &f : std::as_const(restantes)) {
        const QString relativo = archivo.relativeFilePath(f.filePath());
        if (relativo == EntradaBaseDatos || CompaneraBaseDatos(relativo))
            continue;
        const QString nuevo = destino.filePath(relativo);
        if (f.isDir() && !f.isSymLink()) {
            if (!QDir().mkpath(nuevo))
                throw platform::FileError(platform::Translate("No se puede crear la carpeta %1").arg(nuevo));
            continue;
        }
        const QFileInfo actual(nuevo);
        if (actual.exists() || actual.isSymLink()) {
            const QString apartado = apartados.filePath(relativo);
            if (QFileInfo::exists(apartado) || QFileInfo(apartado).isSymLink() ||
                !QDir().mkpath(QFileInfo(apartado).absolutePath()) || !QDir().rename(nuevo, apartado))
                throw platform::FileError(platform::Translate("No se puede sustituir %1").arg(nuevo));
        }
        if (!QDir().mkpath(QFileInfo(nuevo).absolutePath()) || !QDir().rename(f.filePath(), nuevo))
            throw platform::FileError(platform::Translate("No se puede sustituir %1").arg(nuevo));
    }
}

}  // namespace

QStringList TerminarImportaciones(const QSqlDatabase &db, const QString &carpetaDatos)
{
    QStringList fallos;
    const QFileInfoList restos = QDir(carpetaDatos).entryInfoList({kPrefijoTemporal + QLatin1Char('*')},
                                                                  QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &resto : restos) {
        if (resto.isSymLink())
            continue;
        const QString carpeta = resto.absoluteFilePath();
        QLockFile bloqueo(QDir(carpeta).filePath(kBloqueo));
        // Another program's, at work now.
        if (!bloqueo.tryLock(0))
            continue;
        const QByteArray estado = LeerMarca(carpeta);
        if (estado == "conservar")
            continue;
        if (estado.isEmpty() && (QFileInfo::exists(QDir(carpeta).filePath(QStringLiteral("anterior.db"))) ||
                                 QFileInfo::exists(QDir(carpeta).filePath(QStringLiteral("anteriores"))))) {
            // Of an import that kept no account of its steps: the only copies of what it replaced may be there.
            LogGestor(QStringLiteral("Se deja la carpeta de una importación anterior: %1").arg(carpeta));
            continue;
        }
        try {
            if (estado == "base") {
                platform::RestoreDatabase(db, QDir(carpeta).filePath(QStringLiteral("archivo/") + EntradaBaseDatos));
                Marcar(carpeta, "ficheros");
            }
            if (estado == "base" || estado == "ficheros") {
                ColocarRestantes(carpeta, carpetaDatos);
                GuardarAnterior(carpeta, carpetaDatos);
                LogGestor(QStringLiteral("Importación interrumpida terminada: %1").arg(carpeta));
            }
            // Done, or stopped before anything of the data changed: what is left there is of no use.
            QFile::remove(QDir(carpeta).filePath(kMarca));
            bloqueo.unlock();
            QDir(carpeta).removeRecursively();
        } catch (const std::exception &e) {
            fallos << platform::Translate("No se ha podido terminar la importación interrumpida que está en %1: %2")
                          .arg(carpeta, platform::ExceptionText(e));
        }
    }
    return fallos;
}

namespace {

QString Clave(const QUuid &guid, int id)
{
    return guid.isNull() ? QStringLiteral("#%1").arg(id) : GuidATexto(guid).toUpper();
}

QList<int> Ids(TDatos &datos, const QString &sql)
{
    QList<int> ids;
    platform::SqlQuery q(datos.DB(), sql);
    q.Exec();
    while (q.Next())
        ids << q.Value(0).toInt();
    return ids;
}

bool TieneFicheros(const QString &carpeta)
{
    return QDirIterator(carpeta, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories).hasNext();
}

// Moves what `viejo` holds into `nuevo`, entry by entry; an entry that `nuevo` already has stays behind.
void Fusionar(const QString &viejo, const QString &nuevo)
{
    const QFileInfoList entradas =
        QDir(viejo).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entradas) {
        const QString destino = QDir(nuevo).filePath(e.fileName());
        const QFileInfo d(destino);
        if (!d.exists() && !d.isSymLink())
            QDir().rename(e.filePath(), destino);
        else if (e.isDir() && !e.isSymLink() && d.isDir() && !d.isSymLink())
            Fusionar(e.filePath(), destino);
    }
}

}  // namespace

CarpetasDatos LeerCarpetasDatos(TDatos &datos)
{
    CarpetasDatos c;
    for (int id : Ids(datos, QStringLiteral("SELECT prueba_id FROM PRUEBA ORDER BY prueba_id"))) {
        TPrueba p(datos);
        p.prueba_id = id;
        if (p.Cargar() && !p.nombre.isEmpty())
            if (const QString carpeta = p.Carpeta(); !carpeta.isEmpty())
                c.pruebas.insert(Clave(p.guid_code, id), QDir::cleanPath(carpeta));
    }
    for (int id : Ids(datos, QStringLiteral("SELECT campeonato_id FROM CAMPEONATO ORDER BY campeonato_id"))) {
        TCampeonato campeonato;
        if (campeonato.Cargar(datos.DB(), id))
            if (const QString carpeta = campeonato.CarpetaEn(datos.Carpeta()); !carpeta.isEmpty())
                c.campeonatos.insert(Clave(campeonato.guid_code, id), QDir::cleanPath(carpeta));
    }
    platform::SqlQuery q(datos.DB(), QStringLiteral("SELECT evento_id FROM EVENTO"));
    q.Exec();
    while (q.Next()) {
        TEvento evento(datos);
        evento.evento_id = QUuid(q.Value(0).toString().trimmed());
        if (!evento.evento_id.isNull())
            c.eventos.insert(Clave(evento.evento_id, 0), QDir::cleanPath(evento.Carpeta()));
    }
    return c;
}

QStringList OrdenarCarpetas(const CarpetasDatos &antes, const CarpetasDatos &despues, const QString &carpetaDatos)
{
    QStringList usadas;
    for (const QMap<QString, QString> *m : {&despues.pruebas, &despues.campeonatos, &despues.eventos})
        usadas << m->values();
    const auto enUso = [&](const QString &carpeta) {
        return std::any_of(usadas.cbegin(), usadas.cend(), [&](const QString &u) {
            return u == carpeta || u.startsWith(carpeta + QLatin1Char('/'));
        });
    };
    QStringList fallos;
    // Races first: their folders lie inside those of their championships and events.
    const QPair<const QMap<QString, QString> *, const QMap<QString, QString> *> tipos[] = {
        {&antes.pruebas, &despues.pruebas}, {&antes.campeonatos, &despues.campeonatos}, {&antes.eventos, &despues.eventos}};
    for (const auto &[viejas, nuevas] : tipos) {
        for (auto it = viejas->cbegin(); it != viejas->cend(); ++it) {
            const QString &viejo = it.value();
            const QFileInfo info(viejo);
            if (!info.isDir() || info.isSymLink() || enUso(viejo) || !RutaBajoCarpeta(viejo, carpetaDatos))
                continue;
            const QString nuevo = nuevas->value(it.key());
            if (!nuevo.isEmpty() && RutaBajoCarpeta(nuevo, carpetaDatos)) {
                if (!QFileInfo::exists(nuevo)) {
                    QDir().mkpath(QFileInfo(nuevo).absolutePath());
                    if (QDir().rename(viejo, nuevo))
                        continue;
                } else if (QFileInfo(nuevo).isDir()) {
                    Fusionar(viejo, nuevo);
                }
            }
            // What is left of the old folder: its files go to the trash, empty folders simply go.
            if (!TieneFicheros(viejo) ? !QDir(viejo).removeRecursively() : !EliminarCarpeta(viejo, carpetaDatos))
                fallos << viejo;
        }
    }
    return fallos;
}

}  // namespace manager
