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
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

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
    return ::fstat(fd, &abierto) == 0 && ::lstat(ruta.constData(), &nombrado) == 0 &&
           abierto.st_dev == nombrado.st_dev && abierto.st_ino == nombrado.st_ino;
}

// When the process started, from its kernel statistics; nothing when they cannot be read.
std::optional<QDateTime> InicioProceso(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile sistema(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !sistema.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The command name between parentheses may hold blanks: the fields are counted from its end. The start time,
    // in clock ticks since the boot, is the 22nd field, the 20th after the name.
    const QByteArray linea = stat.readAll();
    const QList<QByteArray> campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
    const long hz = ::sysconf(_SC_CLK_TCK);
    if (campos.size() < 20 || hz <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = campos[19].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    for (const QByteArray &l : sistema.readAll().split('\n'))
        if (l.startsWith("btime "))
            return QDateTime::fromSecsSinceEpoch(l.mid(6).trimmed().toLongLong() + ticks / hz);
    return std::nullopt;
}

QString TextoError(int error) { return QString::fromLocal8Bit(::strerror(error)); }

// A holder that left no name.
DataFolderLock::Titular Desconocido()
{
    DataFolderLock::Titular t;
    t.host = QStringLiteral("?");
    return t;
}

// Another holds the folder itself; a look that takes the lock shared for an instant.
bool CarpetaOcupada(const QString &carpeta)
{
    const int fd = ::open(QFile::encodeName(carpeta).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ocupada = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return ocupada;
}

// One line of the file: a value never spans lines.
QByteArray LineaClave(const char *clave, const QString &valor)
{
    QString v = valor;
    v.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return QByteArray(clave) + '=' + v.toUtf8() + '\n';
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
        else if (clave == "race")
            t.carrera = valor;
        else if (clave == "run")
            t.run = valor.toInt();
        else if (clave == "description")
            t.descripcion = valor;
    }
    return t;
}

bool DataFolderLock::Tomar()
{
    if (fd_ >= 0)
        return true;
    otro_ = {};
    anterior_ = {};
    problema_.clear();
    const QByteArray ruta = QFile::encodeName(Ruta());
    // Never through a link, and never blocking on a pipe planted under the name.
    constexpr int Abrir = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    QElapsedTimer espera;
    espera.start();
    QString motivo;
    // A file that changes under this (replaced, planted, let go) is looked at again, a bounded number of times.
    for (int cambios = 0; cambios < 20;) {
        // Readable by the others who share the folder, so that they can say who holds it.
        int fd = ::open(ruta.constData(), O_RDWR | O_CREAT | Abrir, 0644);
        const bool escribible = fd >= 0;
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
            fd = ::open(ruta.constData(), O_RDONLY | Abrir);
        if (fd < 0) {
            const int error = errno;
            // A link under the lock's name is none of ours: it goes (its target stays untouched) and a file is made.
            if (error == ELOOP && ::unlink(ruta.constData()) == 0) {
                ++cambios;
                continue;
            }
            motivo = TextoError(error);
            break;
        }
        // Only a plain file with no other name is written: not a directory, a device, a pipe or a hard link to a
        // file of the user's.
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) {
            ::close(fd);
            if (!S_ISDIR(st.st_mode) && ::unlink(ruta.constData()) == 0) {
                ++cambios;
                continue;
            }
            motivo = S_ISDIR(st.st_mode) ? platform::Translate("es una carpeta")
                                         : platform::Translate("no es un fichero normal");
            break;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            otro_ = error == EWOULDBLOCK ? Leer(fd) : Titular{};
            ::close(fd);
            if (error != EWOULDBLOCK) {
                motivo = TextoError(error);
                break;
            }
            // One that only looks (the manager) holds it for an instant over whatever name was left, and a copy that
            // has just taken it may not have written its name yet: looked at again a moment before the other is named.
            if (espera.elapsed() < 300) {
                QThread::msleep(20);
                continue;
            }
            if (!HayOtro() || Desaparecido(otro_))
                otro_ = Desconocido();
            return false;
        }
        if (!MismoFichero(fd, ruta)) {
            ::close(fd);
            ++cambios;
            continue;
        }
        if (!escribible) {
            // Left by a holder of another user that ended without letting go: its name would be read as ours.
            const bool borrado = ::unlink(ruta.constData()) == 0;
            ::close(fd);
            if (borrado) {
                ++cambios;
                continue;
            }
            motivo = platform::Translate("no se puede escribir ni borrar");
            break;
        }
        // One who holds the folder itself (the file could not serve it) is a holder too.
        if (CarpetaOcupada(carpeta_)) {
            ::close(fd);
            otro_ = Desconocido();
            return false;
        }
        // A name in a file nobody holds was left by a holder that ended without letting go.
        if (Titular dejado = Leer(fd); dejado.pid != 0 || !dejado.host.isEmpty())
            anterior_ = std::move(dejado);
        propio_ = {qint64(::getpid()), QSysInfo::machineHostName(), UsuarioActual(), QDateTime::currentDateTime()};
        fd_ = fd;
        enCarpeta_ = false;
        Escribir();
        return true;
    }
    if (motivo.isEmpty())
        motivo = platform::Translate("cambia sin cesar");
    return TomarCarpeta(motivo);
}

bool DataFolderLock::TomarCarpeta(const QString &motivo)
{
    const QString fichero = QDir::toNativeSeparators(Ruta());
    const int fd = ::open(QFile::encodeName(carpeta_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QElapsedTimer espera;
    espera.start();
    int error = fd < 0 ? errno : 0;
    while (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = errno;
        // A holder of the file looks at the folder for an instant; one in the same plight as this holds it.
        if (error == EWOULDBLOCK && espera.elapsed() < 500) {
            QThread::msleep(20);
            continue;
        }
        ::close(fd);
        if (error == EWOULDBLOCK) {
            otro_ = Desconocido();
            return false;
        }
        break;
    }
    if (fd < 0 || error != 0) {
        problema_ = platform::Translate("No se puede marcar la carpeta de datos %1 como en uso: el fichero %2 no sirve "
                                        "(%3) y la carpeta no se puede bloquear (%4). Otro programa de cronometraje "
                                        "que abra esta base de datos no será avisado.")
                        .arg(QDir::toNativeSeparators(carpeta_), fichero, motivo, TextoError(error));
        return false;
    }
    problema_ = platform::Translate("El fichero %1, que marca la carpeta de datos como en uso, no sirve (%2). Otro "
                                    "programa de cronometraje que abra esta base de datos será avisado, pero no "
                                    "sabrá quién la usa, y tras un cierre inesperado no se ofrecerá continuar la "
                                    "carrera en curso. Borre o corrija ese fichero.")
                    .arg(fichero, motivo);
    // What the file says cannot be cleared once handled: it is not offered as a run left behind.
    anterior_ = {};
    fd_ = fd;
    enCarpeta_ = true;
    return true;
}

void DataFolderLock::Escribir()
{
    if (enCarpeta_)
        return;
    // The fields older readers know come first, as they always did; they skip the others.
    QByteArray texto = LineaClave("pid", QString::number(propio_.pid)) + LineaClave("host", propio_.host) +
                       LineaClave("user", propio_.user) + LineaClave("since", propio_.desde.toString(Qt::ISODate));
    if (!propio_.carrera.isEmpty())
        texto += LineaClave("race", propio_.carrera) + LineaClave("run", QString::number(propio_.run)) +
                 LineaClave("description", propio_.descripcion);
    // Written over the old text, then cut to length: one who reads the file meanwhile never finds it empty.
    if (::pwrite(fd_, texto.constData(), size_t(texto.size()), 0) == texto.size())
        (void)!::ftruncate(fd_, texto.size());
}

void DataFolderLock::AnotarCarrera(const QString &fichero, int run, const QString &descripcion)
{
    if (fd_ < 0)
        return;
    propio_.carrera = fichero;
    propio_.run = fichero.isEmpty() ? 0 : run;
    propio_.descripcion = fichero.isEmpty() ? QString() : descripcion;
    Escribir();
}

bool DataFolderLock::Desaparecido(const Titular &titular)
{
    if (titular.pid <= 0 || titular.host != QSysInfo::machineHostName())
        return false;
    if (::kill(pid_t(titular.pid), 0) != 0 && errno == ESRCH)
        return true;
    // A process of that number runs: it is the holder only when it had started by the time the holder wrote its
    // name (which has whole seconds).
    const std::optional<QDateTime> inicio = InicioProceso(titular.pid);
    return inicio && titular.desde.isValid() && *inicio > titular.desde.addSecs(2);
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

std::optional<DataFolderLock::Titular> DataFolderLock::Ocupante(const QString &carpeta)
{
    const QByteArray ruta = QFile::encodeName(QDir(carpeta).filePath(NombreFichero));
    if (const int fd = ::open(ruta.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); fd >= 0) {
        struct stat st {};
        std::optional<Titular> titular;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) != 0 &&
            errno == EWOULDBLOCK) {
            titular = Leer(fd);
            if (titular->pid == 0 && titular->host.isEmpty())
                titular = Desconocido();
        }
        ::close(fd);
        if (titular)
            return titular;
    }
    if (CarpetaOcupada(carpeta))
        return Desconocido();
    return std::nullopt;
}

QString DataFolderLock::Quien(const Titular &titular)
{
    const QString desconocido = QStringLiteral("?");
    return platform::Translate("proceso %1 del usuario %2 en %3, desde %4")
        .arg(titular.pid > 0 ? QString::number(titular.pid) : desconocido,
             titular.user.isEmpty() ? desconocido : titular.user,
             titular.host.isEmpty() ? desconocido : titular.host,
             titular.desde.isValid() ? platform::LanguageLocale().toString(titular.desde, QLocale::ShortFormat)
                                     : desconocido);
}

void DataFolderLock::Soltar()
{
    if (fd_ < 0)
        return;
    // Deleted while still held: whoever opens the name afterwards makes a new file, and one that opened the old
    // file meanwhile sees that it is gone (MismoFichero).
    if (!enCarpeta_)
        ::unlink(QFile::encodeName(Ruta()).constData());
    ::close(fd_);
    fd_ = -1;
    enCarpeta_ = false;
}

}  // namespace timing
