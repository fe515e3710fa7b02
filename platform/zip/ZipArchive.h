#pragma once

// Writing ZIP archives: entries from files or from memory, names in UTF-8, fastest deflate. The archive is
// written to a temporary file beside it on Close and renamed over the target, so an existing archive is replaced
// or updated whole or not at all. Errors throw platform::FileError.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

struct zip;

namespace platform {

class ZipArchive {
public:
    enum class Modo {
        Reemplazar,  // a new archive; on Close it takes the place of an existing one
        Actualizar,  // an existing archive keeps the entries not added or removed again; a missing one is created
    };
    explicit ZipArchive(const QString &ruta, Modo modo = Modo::Reemplazar);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // The file is read when the archive is closed: it must exist until then.
    void AgregarFichero(const QString &nombre, const QString &fichero);
    void AgregarDatos(const QString &nombre, const QByteArray &datos, const QDateTime &fecha);
    // The names the archive holds now, as stored, and the removal of one of them (from the file on Close).
    QStringList Nombres() const;
    void Eliminar(const QString &nombre);
    // Compresses and writes the archive; `progreso` gets the share done, 0 to 1, while it works.
    void Cerrar(const std::function<void(double)> &progreso = {});

    // Entry names of an existing archive, in order.
    static QStringList Entradas(const QString &ruta);
    // One entry's contents, at most `maximo` bytes; throws when it is missing, declares or gives more, or does not
    // read. Only what the entry really gives is held, whatever it declares.
    static constexpr qint64 MaxLeer = qint64(256) << 20;
    static QByteArray Leer(const QString &ruta, const QString &nombre, qint64 maximo = MaxLeer);

    struct Entrada {
        QString nombre;         // as stored
        bool carpeta = false;   // a name ending in "/"
        bool enlace = false;    // a symbolic link made on a Unix system
        qint64 tamano = 0;      // as the archive declares it
        qint64 comprimido = 0;  // the stored bytes
    };
    static QList<Entrada> Contenido(const QString &ruta);
    // Writes every entry to the file that `destino` names for it (an empty name skips it). Each file is written
    // beside its target and renamed over it when complete. Folders are left to the caller. An entry that gives
    // more bytes than it declares, or entries that give more than `maximo` bytes in all (negative: no limit),
    // stop it with the file being written removed.
    static void Extraer(const QString &ruta, const std::function<QString(const Entrada &)> &destino,
                        qint64 maximo = -1);

private:
    void Comprimir(long long indice, const QString &nombre);

    QString ruta_;
    zip *zip_ = nullptr;
};

}  // namespace platform
