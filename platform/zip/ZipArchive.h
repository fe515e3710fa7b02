#pragma once

// Writing ZIP archives: entries from files or from memory, names in UTF-8, fastest deflate. The archive is
// written to a temporary file on Close and renamed over the target, so an existing archive is replaced whole or
// not at all. Errors throw platform::FileError.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

struct zip;

namespace platform {

class ZipArchive {
public:
    // Creates (or, on Close, replaces) the archive at `ruta`.
    explicit ZipArchive(const QString &ruta);
    ~ZipArchive();
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;

    // The file is read when the archive is closed: it must exist until then.
    void AgregarFichero(const QString &nombre, const QString &fichero);
    void AgregarDatos(const QString &nombre, const QByteArray &datos, const QDateTime &fecha);
    void Cerrar();

    // Entry names of an existing archive, in order.
    static QStringList Entradas(const QString &ruta);
    // One entry's contents; throws when it is missing.
    static QByteArray Leer(const QString &ruta, const QString &nombre);

private:
    void Comprimir(long long indice, const QString &nombre);

    QString ruta_;
    zip *zip_ = nullptr;
};

}  // namespace platform
