#include "ArchivoDatos.h"

#include "SingleInstance.h"
#include "SqlBackup.h"
#include "SqlDatabase.h"
#include "SqlIntegrity.h"
#include "Translate.h"
#include "ZipArchive.h"
#include "ManagerGlobal.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uEvento.h"
#include "uPrueba.h"

#include <QDir>
#include <QFile>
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

void ComprobarImportacion(const QString &fichero)
{
    if (platform::SingleInstance::IsRunning(QStringLiteral("kolvar")))
        throw ArchivoRechazado(platform::Translate("No se puede importar una base de datos mientras el programa de "
                                                   "cronometraje está en marcha. Ciérrelo y vuelva a intentarlo."));
    ComprobarArchivo(fichero);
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

}  // namespace

void ImportarArchivo(const QSqlDatabase &db, const QString &carpetaDatos, const QString &fichero,
                     const ProgresoArchivo &progreso)
{
    ComprobarImportacion(fichero);
    Avisar(progreso, 0, {});

    // Everything is extracted and checked beside the data first: a damaged archive changes nothing.
    QTemporaryDir temporal = CarpetaTemporal(carpetaDatos);
    const QDir preparada(QDir(temporal.path()).filePath(QStringLiteral("archivo")));
    const QList<platform::ZipArchive::Entrada> entradas = platform::ZipArchive::Contenido(fichero);
    int hechas = 0;
    const auto parte = [&](int desde, int hasta) {
        return desde + int(double(hasta - desde) * ++hechas / double(std::max<qsizetype>(1, entradas.size())));
    };
    platform::ZipArchive::Extraer(fichero, [&](const platform::ZipArchive::Entrada &e) {
        const QString nombre = NombreNormalizado(e.nombre);
        Avisar(progreso, parte(0, 60), nombre);
        return preparada.filePath(nombre);
    });
    const QString copia = preparada.filePath(EntradaBaseDatos);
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

    // The rows of now, to put back when a later step fails.
    const QString anterior = QDir(temporal.path()).filePath(QStringLiteral("anterior.db"));
    platform::BackupDatabase(db, anterior);
    platform::RestoreDatabase(db, copia);
    Avisar(progreso, 70, {});

    const QDir destino(carpetaDatos);
    Sustitucion sustitucion(carpetaDatos, QDir(temporal.path()).filePath(QStringLiteral("anteriores")));
    try {
        hechas = 0;
        for (const platform::ZipArchive::Entrada &e : entradas) {
            const QString nombre = NombreNormalizado(e.nombre);
            Avisar(progreso, parte(70, 100), nombre);
            if (e.carpeta)
                sustitucion.CrearCarpeta(destino.filePath(nombre));
            else if (nombre != EntradaBaseDatos && QFileInfo::exists(preparada.filePath(nombre)))
                sustitucion.Colocar(preparada.filePath(nombre), nombre);
        }
    } catch (const std::exception &e) {
        const bool ficheros = sustitucion.Deshacer();
        try {
            platform::RestoreDatabase(db, anterior);
        } catch (const std::exception &) {
            // The copy stays where the user can find it.
            const QString guardada = platform::FreeBackupPath(QDir(carpetaDatos).filePath(EntradaBaseDatos));
            QFile::rename(anterior, guardada);
            throw ImportacionIncompleta(platform::Translate("La importación ha fallado y la base de datos anterior no se "
                                                          "ha podido recuperar; su copia está en %1. %2")
                                          .arg(guardada, platform::ExceptionText(e)));
        }
        if (!ficheros) {
            // What could not be put back stays in the temporary folder.
            temporal.setAutoRemove(false);
            throw ImportacionIncompleta(platform::Translate("La importación ha fallado y algunos ficheros de la carpeta "
                                                          "de datos no se han podido recuperar; los anteriores están "
                                                          "en %1. %2")
                                          .arg(QDir(temporal.path()).filePath(QStringLiteral("anteriores")),
                                               platform::ExceptionText(e)));
        }
        throw;
    }
    Avisar(progreso, 100, {});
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
