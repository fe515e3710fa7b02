/*
 * Reads and writes ZIP archives through libzip, turning its failures into FileError. An object
 * keeps one handle open from construction to Cerrar: additions and removals are only noted on it,
 * and zip_close does the reading, compressing and writing in one go. Destroying the object without
 * Cerrar drops those changes. The static functions instead open a read-only handle of their own
 * and discard it before they return or throw; Leer, Contenido and Extraer describe entries through
 * LeerEntrada, so they judge sizes alike.
 */
#include "ZipArchive.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <zip.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <cstring>

namespace platform {

namespace {

// The text belongs to the archive handle, so it must be copied here before the handle is
// discarded.
QString ErrorZip(zip_t *z)
{
    return QString::fromUtf8(zip_strerror(z));
}

// Never returns null: a failed open throws, so callers use the handle unchecked and must close or
// discard it.
zip_t *Abrir(const QString &ruta, int modo)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(ruta).constData(), modo, &error);
    if (!z) {
        zip_error_t e;
        // A failed open leaves no archive to ask, so the text is built from the bare code. It
        // lives inside `e` and is copied before zip_error_fini releases it.
        zip_error_init_with_code(&e, error);
        const QString texto = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw FileError(QStringLiteral("%1: %2").arg(ruta, texto));
    }
    return z;
}

zip_t *AbrirLectura(const QString &ruta)
{
    return Abrir(ruta, ZIP_RDONLY);
}

// Fields that libzip cannot supply keep their defaults. An entry of unknown size therefore counts
// as declaring 0 bytes, and Leer and Extraer refuse it as soon as it gives one.
ZipArchive::Entrada LeerEntrada(zip_t *z, zip_uint64_t i)
{
    ZipArchive::Entrada e;
    e.nombre = QString::fromUtf8(zip_get_name(z, i, ZIP_FL_ENC_GUESS));
    e.carpeta = e.nombre.endsWith(QLatin1Char('/'));
    zip_uint8_t sistema = 0;
    zip_uint32_t atributos = 0;
    // Unix systems keep the file mode in the upper 16 bits: attributes 0xA1FF0000 give mode
    // 0xA1FF, a symbolic link with permissions 0777. Other systems use those bits differently,
    // hence the test of the system first.
    if (zip_file_get_external_attributes(z, i, 0, &sistema, &atributos) == 0 && sistema == ZIP_OPSYS_UNIX)
        e.enlace = S_ISLNK(atributos >> 16);
    zip_stat_t st;
    if (zip_stat_index(z, i, 0, &st) == 0) {
        // The unsigned size is capped at the largest qint64. Converted directly, 2^64-1 would
        // become -1 and slip under the limit in Leer.
        if (st.valid & ZIP_STAT_SIZE)
            e.tamano = qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
        if (st.valid & ZIP_STAT_COMP_SIZE)
            e.comprimido =
                qint64(std::min<zip_uint64_t>(st.comp_size, zip_uint64_t(std::numeric_limits<qint64>::max())));
    }
    return e;
}

}  // namespace

ZipArchive::ZipArchive(const QString &ruta, Modo modo) : ruta_(ruta)
{
    zip_ = Abrir(ruta, modo == Modo::Actualizar ? ZIP_CREATE : ZIP_CREATE | ZIP_TRUNCATE);
}

ZipArchive::~ZipArchive()
{
    // Never closed: nothing is written.
    if (zip_)
        zip_discard(zip_);
}

// Takes the result of zip_file_add unchecked: a negative index means the addition failed and
// throws here. The text comes from the archive's last error, so no other call that sets it may
// come in between. Level 1 is the fastest deflate.
void ZipArchive::Comprimir(long long indice, const QString &nombre)
{
    if (indice < 0)
        throw FileError(QStringLiteral("%1: %2: %3").arg(ruta_, nombre, ErrorZip(zip_)));
    zip_set_file_compression(zip_, zip_uint64_t(indice), ZIP_CM_DEFLATE, 1);
}

void ZipArchive::AgregarFichero(const QString &nombre, const QString &fichero)
{
    // Start 0 and length -1 take the whole file.
    zip_source_t *fuente = zip_source_file(zip_, QFile::encodeName(fichero).constData(), 0, -1);
    if (!fuente)
        throw FileError(QStringLiteral("%1: %2").arg(fichero, ErrorZip(zip_)));
    // On success the archive owns the source; on failure it is still ours and must be freed before
    // Comprimir throws. An entry that already has the name is replaced.
    const zip_int64_t i = zip_file_add(zip_, nombre.toUtf8().constData(), fuente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (i < 0)
        zip_source_free(fuente);
    Comprimir(i, nombre);
}

void ZipArchive::AgregarDatos(const QString &nombre, const QByteArray &datos, const QDateTime &fecha)
{
    // The archive keeps its own copy: the source frees it.
    void *copia = malloc(std::size_t(std::max<qsizetype>(datos.size(), 1)));
    // At least one byte is requested because malloc(0) may return null, which would make empty
    // data look like a lack of memory.
    if (!copia)
        throw FileError(QStringLiteral("%1: out of memory").arg(nombre));
    memcpy(copia, datos.constData(), std::size_t(datos.size()));
    // The final 1 hands the buffer to the source, which frees it. If no source was made, the
    // buffer is still ours, hence the free below.
    zip_source_t *fuente = zip_source_buffer(zip_, copia, zip_uint64_t(datos.size()), 1);
    if (!fuente) {
        free(copia);
        throw FileError(QStringLiteral("%1: %2").arg(nombre, ErrorZip(zip_)));
    }
    const zip_int64_t i = zip_file_add(zip_, nombre.toUtf8().constData(), fuente, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (i < 0)
        zip_source_free(fuente);
    Comprimir(i, nombre);
    // Only reached with a valid index, since Comprimir has thrown on a negative one.
    zip_file_set_mtime(zip_, zip_uint64_t(i), time_t(fecha.toSecsSinceEpoch()), 0);
}

QStringList ZipArchive::Nombres() const
{
    QStringList nombres;
    // The count includes entries already marked as deleted. For those zip_get_name returns null,
    // so they are skipped while the other indexes stay put.
    const zip_int64_t n = zip_get_num_entries(zip_, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char *nombre = zip_get_name(zip_, zip_uint64_t(i), ZIP_FL_ENC_GUESS))
            nombres << QString::fromUtf8(nombre);
    return nombres;
}

// An unknown name throws, as does a refused deletion. The entry is only marked here.
void ZipArchive::Eliminar(const QString &nombre)
{
    const zip_int64_t i = zip_name_locate(zip_, nombre.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (i < 0 || zip_delete(zip_, zip_uint64_t(i)) != 0)
        throw FileError(QStringLiteral("%1: %2: %3").arg(ruta_, nombre, ErrorZip(zip_)));
}

// Afterwards `zip_` is null whether it worked or threw, so a second call does nothing and the
// destructor has nothing to discard.
void ZipArchive::Cerrar(const std::function<void(double)> &progreso)
{
    if (!zip_)
        return;
    // libzip keeps only a pointer to the caller's function. That is enough because it is used
    // during zip_close, inside this call. The 0.01 spaces the reports at least one hundredth
    // apart.
    if (progreso)
        zip_register_progress_callback_with_state(
            zip_, 0.01,
            [](zip_t *, double parte, void *funcion) { (*static_cast<const std::function<void(double)> *>(funcion))(parte); },
            nullptr, const_cast<std::function<void(double)> *>(&progreso));
    // A failed zip_close leaves the handle open: its text is taken first, then it is discarded.
    if (zip_close(zip_) != 0) {
        const QString texto = ErrorZip(zip_);
        zip_discard(zip_);
        zip_ = nullptr;
        throw FileError(QStringLiteral("%1: %2").arg(ruta_, texto));
    }
    zip_ = nullptr;
}

QStringList ZipArchive::Entradas(const QString &ruta)
{
    zip_t *z = AbrirLectura(ruta);
    QStringList nombres;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        nombres << QString::fromUtf8(zip_get_name(z, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
    zip_discard(z);
    return nombres;
}

// Failures are gathered in `error` instead of thrown on the spot, so that the entry and the
// archive are closed on one path before the throw.
QByteArray ZipArchive::Leer(const QString &ruta, const QString &nombre, qint64 maximo)
{
    zip_t *z = AbrirLectura(ruta);
    QString error;
    QByteArray datos;
    zip_stat_t st;
    if (zip_stat(z, nombre.toUtf8().constData(), 0, &st) != 0) {
        error = QStringLiteral("not found");
    } else if (zip_file_t *f = zip_fopen_index(z, st.index, 0)) {
        const Entrada e = LeerEntrada(z, st.index);
        if (e.tamano > maximo)
            error = QStringLiteral("the entry declares %1 bytes, more than %2").arg(e.tamano).arg(maximo);
        // Declared sizes can lie: the bytes are held as they come, never allocated ahead.
        QByteArray bloque(1 << 16, Qt::Uninitialized);
        zip_int64_t leidos = 0;
        // An error set by the size check keeps the loop from running at all. Inside it the data
        // held never exceeds the declared size, which is already known to be within `maximo`.
        while (error.isEmpty() && (leidos = zip_fread(f, bloque.data(), zip_uint64_t(bloque.size()))) > 0) {
            if (datos.size() + leidos > e.tamano)
                error = QStringLiteral("the entry holds more than the %1 bytes it declares").arg(e.tamano);
            else
                datos.append(bloque.constData(), qsizetype(leidos));
        }
        // zip_fread gives 0 at the end and a negative number on failure, so data cut short by a
        // read error is not returned.
        if (error.isEmpty() && leidos < 0)
            error = QString::fromUtf8(zip_file_strerror(f));
        zip_fclose(f);
    } else {
        error = ErrorZip(z);
    }
    zip_discard(z);
    if (!error.isEmpty())
        throw FileError(QStringLiteral("%1: %2: %3").arg(ruta, nombre, error));
    return datos;
}

QList<ZipArchive::Entrada> ZipArchive::Contenido(const QString &ruta)
{
    zip_t *z = AbrirLectura(ruta);
    QList<Entrada> entradas;
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        entradas << LeerEntrada(z, zip_uint64_t(i));
    zip_discard(z);
    return entradas;
}

// Goes through the entries in archive order and stops at the first failure; files finished before
// it stay in place. Exceptions from `destino` also pass through the catch, which releases the
// archive.
void ZipArchive::Extraer(const QString &ruta, const std::function<QString(const Entrada &)> &destino, qint64 maximo)
{
    zip_t *z = AbrirLectura(ruta);
    try {
        const zip_int64_t n = zip_get_num_entries(z, 0);
        QByteArray bloque(1 << 16, Qt::Uninitialized);
        qint64 total = 0;
        for (zip_int64_t i = 0; i < n; ++i) {
            const Entrada e = LeerEntrada(z, zip_uint64_t(i));
            const QString fichero = e.carpeta ? QString() : destino(e);
            if (fichero.isEmpty())
                continue;
            QDir().mkpath(QFileInfo(fichero).absolutePath());
            QSaveFile salida(fichero);
            if (!salida.open(QIODevice::WriteOnly))
                throw FileError(QStringLiteral("%1: %2").arg(fichero, salida.errorString()));
            zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
            if (!f)
                throw FileError(QStringLiteral("%1: %2: %3").arg(ruta, e.nombre, ErrorZip(z)));
            zip_int64_t leidos = 0;
            qint64 escritos = 0;
            QString error;
            while ((leidos = zip_fread(f, bloque.data(), zip_uint64_t(bloque.size()))) > 0) {
                // Declared sizes can lie: what the entry really gives is counted as it comes.
                escritos += leidos;
                total += leidos;
                // Both limits are tested before the block is written. With `maximo` 100000 and two
                // entries of 60000 bytes, the first is saved, and the read that takes the total
                // past 100000 stops the second.
                if (escritos > e.tamano) {
                    error = QStringLiteral("the entry holds more than the %1 bytes it declares").arg(e.tamano);
                    break;
                }
                if (maximo >= 0 && total > maximo) {
                    error = QStringLiteral("the entries hold more than %1 bytes").arg(maximo);
                    break;
                }
                // A failed write leaves `error` empty. QSaveFile remembers it, so commit below
                // returns false and the throw happens there.
                if (salida.write(bloque.constData(), leidos) != leidos)
                    break;
            }
            if (leidos < 0)
                error = QString::fromUtf8(zip_file_strerror(f));
            zip_fclose(f);
            if (!error.isEmpty()) {
                salida.cancelWriting();
                throw FileError(QStringLiteral("%1: %2: %3").arg(ruta, e.nombre, error));
            }
            if (!salida.commit())
                throw FileError(QStringLiteral("%1: %2").arg(fichero, salida.errorString()));
        }
    } catch (...) {
        zip_discard(z);
        throw;
    }
    zip_discard(z);
}

}  // namespace platform
