#include "DataFolderLock.h"

#include "Translate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSysInfo>
#include <QThread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace timing {

namespace {

QString UsuarioActual()
{
    if (const passwd *p = ::getpwuid(::geteuid()); p && p->pw_name)
        return QString::fromLocal8Bit(p->pw_name);
    return QString::number(::geteuid());
}

// The file named still is the one open: a holder that let go (and deleted it) after we opened it leaves us a lock
// on a file nobody else will find.
bool MismoFichero(int fd, const QByteArray &ruta)
{
    struct stat abierto {}, nombrado {};
    return ::fstat(fd, &abierto) == 0 && ::stat(ruta.constData(), &nombrado) == 0 &&
           abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

}  // namespace

DataFolderLock::DataFolderLock(QString carpeta) : carpeta_(std::move(carpeta)) {}

DataFolderLock::~DataFolderLock() { Soltar(); }

QString DataFolderLock::Ruta() const { return QDir(carpeta_).filePath(NombreFichero); }

DataFolderLock::Titular DataFolderLock::Leer(int fd)
{
    Titular t;
    QByteArray texto(4096, '\0');
    const ssize_t n = ::pread(fd, texto.data(), size_t(texto.size()), 0);
    if (n <= 0)
        return t;
    texto.truncate(n);
    for (const QByteArray &linea : texto.split('\n')) {
        const qsizetype igual = linea.indexOf('=');
        if (igual < 0)
            continue;
        const QByteArray clave = linea.left(igual);
        const QString valor = QString::fromUtf8(linea.mid(igual + 1)).trimmed();
        if (clave == "pid")
            t.pid = valor.toLongLong();
        else if (clave == "host")
            t.host = valor;
        else if (clave == "user")
            t.user = valor;
        else if (clave == "since")
            t.desde = QDateTime::fromString(valor, Qt::ISODate);
    }
    return t;
}

bool DataFolderLock::Tomar()
{
    if (fd_ >= 0)
        return true;
    otro_ = {};
    const QByteArray ruta = QFile::encodeName(Ruta());
    for (int intento = 0; intento < 5; ++intento) {
        // Readable by the others who share the folder, so that they can say who holds it.
        int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        const bool escribible = fd >= 0;
        if (fd < 0)
            fd = ::open(ruta.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            otro_ = errno == EWOULDBLOCK ? Leer(fd) : Titular{};
            if (errno == EWOULDBLOCK && !HayOtro())
                otro_.host = QStringLiteral("?");  // held, by a copy that has not written its name yet
            ::close(fd);
            return false;
        }
        if (!MismoFichero(fd, ruta)) {
            ::close(fd);
            continue;
        }
        if (!escribible) {
            // Left by a holder of another user that ended without letting go: its name would be read as ours.
            const bool borrado = ::unlink(ruta.constData()) == 0;
            ::close(fd);
            if (borrado)
                continue;
            return false;
        }
        {
            const QByteArray texto = "pid=" + QByteArray::number(qint64(::getpid())) + "\nhost=" +
                                     QSysInfo::machineHostName().toUtf8() + "\nuser=" + UsuarioActual().toUtf8() +
                                     "\nsince=" + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + "\n";
            if (::ftruncate(fd, 0) == 0)
                (void)!::pwrite(fd, texto.constData(), size_t(texto.size()), 0);
        }
        fd_ = fd;
        return true;
    }
    return false;
}

bool DataFolderLock::TomarEsperando(int ms)
{
    QElapsedTimer reloj;
    reloj.start();
    while (!Tomar()) {
        if (!HayOtro() || reloj.elapsed() >= ms)
            return false;
        QThread::msleep(100);
    }
    return true;
}

QString DataFolderLock::Aviso(const Titular &otro, const QString &carpeta)
{
    const QString desconocido = QStringLiteral("?");
    return platform::Translate("Otro programa de cronometraje usa esta base de datos (%1): proceso %2 del usuario %3 "
                               "en %4, desde %5. Lo que uno de los dos cambie puede cambiar lo que el otro muestra.")
        .arg(QDir::toNativeSeparators(carpeta), otro.pid > 0 ? QString::number(otro.pid) : desconocido,
             otro.user.isEmpty() ? desconocido : otro.user, otro.host.isEmpty() ? desconocido : otro.host,
             otro.desde.isValid() ? platform::LanguageLocale().toString(otro.desde, QLocale::ShortFormat) : desconocido);
}

void DataFolderLock::Soltar()
{
    if (fd_ < 0)
        return;
    // Deleted while still held: whoever opens the name afterwards makes a new file, and one that opened the old
    // file meanwhile sees that it is gone (MismoFichero).
    ::unlink(QFile::encodeName(Ruta()).constData());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace timing
