#include "DataFolderLock.h"

#include "EndedProcess.h"
#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSysInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <optional>

using timing::DataFolderLock;

namespace {

// Two holders of one folder: the second learns who the first is; once the first lets go, the file is gone and the
// second takes it.
TEST(DataFolderLock, ASecondHolderIsToldWhoHoldsTheFolder)
{
    testsupport::TempDir dir;
    DataFolderLock primero(dir.folder());
    ASSERT_TRUE(primero.Tomar());
    EXPECT_FALSE(primero.HayOtro());
    DataFolderLock segundo(dir.folder());
    EXPECT_FALSE(segundo.Tomar());
    ASSERT_TRUE(segundo.HayOtro());
    EXPECT_EQ(segundo.Otro().pid, QCoreApplication::applicationPid());
    EXPECT_EQ(segundo.Otro().host, QSysInfo::machineHostName());
    EXPECT_FALSE(segundo.Otro().user.isEmpty());
    EXPECT_TRUE(segundo.Otro().desde.isValid());
    const QString aviso = DataFolderLock::Aviso(segundo.Otro(), dir.folder());
    EXPECT_TRUE(aviso.contains(QString::number(QCoreApplication::applicationPid()))) << aviso.toStdString();
    EXPECT_TRUE(aviso.contains(segundo.Otro().user));

    primero.Soltar();
    EXPECT_FALSE(QFileInfo::exists(primero.Ruta()));
    ASSERT_TRUE(segundo.Tomar());
    EXPECT_FALSE(segundo.HayOtro());
    DataFolderLock tercero(dir.folder());
    EXPECT_FALSE(tercero.Tomar());
    EXPECT_EQ(tercero.Otro().pid, QCoreApplication::applicationPid());
}

// A holder in another process that has written nothing is still a holder; once it ends, however it ends, the kernel
// lets the folder go and its file is taken over.
TEST(DataFolderLock, AHolderInAnotherProcessUntilItEnds)
{
    testsupport::TempDir dir;
    DataFolderLock lock(dir.folder());
    QProcess otro;
    // One process that takes the lock and then waits: killed, it leaves nothing that holds the file.
    otro.start(QStringLiteral("python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import fcntl, sys, time\nf = open(sys.argv[1], 'a')\nfcntl.flock(f, fcntl.LOCK_EX)\n"
                               "print('held', flush=True)\ntime.sleep(60)"),
                lock.Ruta()});
    ASSERT_TRUE(otro.waitForStarted());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return otro.canReadLine(); }, 10000));
    EXPECT_FALSE(lock.Tomar());
    EXPECT_TRUE(lock.HayOtro());
    EXPECT_FALSE(lock.Tomado());
    otro.kill();
    otro.waitForFinished();
    ASSERT_TRUE(lock.Tomar());
    DataFolderLock segundo(dir.folder());
    EXPECT_FALSE(segundo.Tomar());
    EXPECT_EQ(segundo.Otro().pid, QCoreApplication::applicationPid()) << "the dead holder's file now names us";
}

}  // namespace

namespace {

// A holder killed while it timed a race leaves its file: the next holder reads who it was and what it timed, and
// its own file names the race it times once told, in lines that come after the four an older reader knows.
TEST(DataFolderLock, AFileLeftBehindTellsTheNextHolderWhoLeftItAndWhatItTimed)
{
    testsupport::TempDir dir;
    dir.write(DataFolderLock::NombreFichero, "pid=4242\nhost=pista-1\nuser=ana\nsince=2024-05-18T10:30:00\n"
                                              "race=/datos/Touring/heat.rcf\nrun=57\ndescription=Round 2 - Heat 1\n");
    DataFolderLock lock(dir.folder());
    ASSERT_TRUE(lock.Tomar());
    const DataFolderLock::Titular &dejado = lock.Anterior();
    EXPECT_EQ(dejado.pid, 4242);
    EXPECT_EQ(dejado.host, QStringLiteral("pista-1"));
    EXPECT_EQ(dejado.user, QStringLiteral("ana"));
    EXPECT_EQ(dejado.desde, QDateTime(QDate(2024, 5, 18), QTime(10, 30)));
    EXPECT_EQ(dejado.carrera, QStringLiteral("/datos/Touring/heat.rcf"));
    EXPECT_EQ(dejado.run, 57);
    EXPECT_EQ(dejado.descripcion, QStringLiteral("Round 2 - Heat 1"));

    const QByteArray propio = dir.read(DataFolderLock::NombreFichero);
    EXPECT_FALSE(propio.contains("race=")) << "this holder times nothing yet";
    lock.AnotarCarrera(QStringLiteral("/datos/Touring/final.rcf"), 58, QStringLiteral("Final\nA"));
    const QList<QByteArray> lineas = dir.read(DataFolderLock::NombreFichero).split('\n');
    ASSERT_GE(lineas.size(), 7);
    EXPECT_TRUE(lineas[0].startsWith("pid=") && lineas[1].startsWith("host=") && lineas[2].startsWith("user=") &&
                lineas[3].startsWith("since="));
    DataFolderLock segundo(dir.folder());
    EXPECT_FALSE(segundo.Tomar());
    EXPECT_EQ(segundo.Otro().carrera, QStringLiteral("/datos/Touring/final.rcf"));
    EXPECT_EQ(segundo.Otro().run, 58);
    EXPECT_EQ(segundo.Otro().descripcion, QStringLiteral("Final A")) << "a value keeps to its line";
    EXPECT_EQ(segundo.Anterior().pid, 0) << "refused, it found nothing left behind";

    lock.AnotarCarrera(QString(), 58, QStringLiteral("Final A"));
    EXPECT_EQ(dir.read(DataFolderLock::NombreFichero), propio) << "the race goes, the holder's name stays";
    lock.Soltar();
    ASSERT_TRUE(lock.Tomar());
    EXPECT_EQ(lock.Anterior().pid, 0) << "a holder that let go leaves nothing behind";
}

// Whether the holder a left file names is gone: only one of this machine whose process no longer runs (or whose
// number now belongs to a process started after it wrote its name).
TEST(DataFolderLock, AHolderIsGoneOnlyWhenItsProcessOnThisMachineIsGone)
{
    const QString aqui = QSysInfo::machineHostName();
    const QDateTime ahora = QDateTime::currentDateTime();
    const qint64 vivo = QCoreApplication::applicationPid();
    const qint64 terminado = racedatatest::PidDeProcesoTerminado();
    const struct {
        const char *caso;
        DataFolderLock::Titular titular;
        bool desaparecido;
    } casos[] = {
        {"a process that ended", {terminado, aqui, {}, ahora}, true},
        {"a process that runs", {vivo, aqui, {}, ahora}, false},
        {"its number taken by a later process", {vivo, aqui, {}, QDateTime(QDate(2001, 1, 1), QTime(0, 0))}, true},
        {"another machine", {terminado, QStringLiteral("otra-maquina"), {}, ahora}, false},
        {"no process named", {0, aqui, {}, ahora}, false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DataFolderLock::Desaparecido(c.titular), c.desaparecido) << c.caso;
}

}  // namespace

namespace {

// Sets or clears the immutable flag of a file; false where the file system or the user's rights do not allow it.
bool Inmutable(const QString &ruta, bool activo)
{
    const int fd = ::open(QFile::encodeName(ruta).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool hecho = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = activo ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    hecho = hecho && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return hecho;
}

// A shared data folder with something planted under the lock's name that points at a file of the user's: the lock
// takes a file of its own and never opens, truncates or writes the user's file; a second copy is warned as ever.
TEST(DataFolderLock, APlantedLinkOrSecondNameIsNeverWrittenThrough)
{
    const QByteArray precioso = "the user's own words, long enough to be cut by a truncation of the lock\n";
    const struct {
        const char *caso;
        std::function<bool(const QString &lock, const QString &victima)> plantar;
        bool victimaExiste;  // a link to a name where nothing is must not make a file there
    } casos[] = {
        {"a link to a file of the user's",
         [](const QString &lock, const QString &victima) { return QFile::link(victima, lock); }, true},
        {"a link to a name where nothing is",
         [](const QString &lock, const QString &victima) {
             return QFile::remove(victima) && QFile::link(victima, lock);
         },
         false},
        {"a second name of a file of the user's",
         [](const QString &lock, const QString &victima) {
             return ::link(QFile::encodeName(victima).constData(), QFile::encodeName(lock).constData()) == 0;
         },
         true},
        {"a pipe", [](const QString &lock, const QString &) { return ::mkfifo(QFile::encodeName(lock).constData(), 0644) == 0; },
         true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        testsupport::TempDir datos, casa;
        const QString victima = casa.write(QStringLiteral("notes.txt"), precioso);
        DataFolderLock lock(datos.folder());
        ASSERT_TRUE(c.plantar(lock.Ruta(), victima));
        ASSERT_TRUE(lock.Tomar());
        lock.AnotarCarrera(QStringLiteral("/datos/final.rcf"), 3, QStringLiteral("Final"));
        EXPECT_FALSE(lock.SinNombre());
        EXPECT_TRUE(lock.Problema().isEmpty()) << lock.Problema().toStdString();
        const QFileInfo fichero(lock.Ruta());
        EXPECT_TRUE(fichero.isFile() && !fichero.isSymLink());
        EXPECT_EQ(QFileInfo::exists(victima), c.victimaExiste);
        if (c.victimaExiste) {
            EXPECT_EQ(casa.read(QStringLiteral("notes.txt")), precioso);
        }

        DataFolderLock segundo(datos.folder());
        EXPECT_FALSE(segundo.Tomar());
        EXPECT_EQ(segundo.Otro().pid, QCoreApplication::applicationPid());
        EXPECT_EQ(segundo.Otro().run, 3);
        lock.Soltar();
        EXPECT_EQ(QFileInfo::exists(victima), c.victimaExiste);
        if (c.victimaExiste) {
            EXPECT_EQ(casa.read(QStringLiteral("notes.txt")), precioso);
        }
    }
}

// Under the lock's name, something that cannot be the lock's file: the folder itself is locked instead, the holder
// is told why the mark is not whole, a second copy is still refused and warned (with no name to give), and the
// thing planted stays as it was.
TEST(DataFolderLock, AnUnusableLockFileIsToldAndASecondCopyIsStillWarned)
{
    const QByteArray dejado = "pid=4242\nhost=pista-1\nuser=ana\nsince=2024-05-18T10:30:00\nrace=/datos/heat.rcf\nrun=57\n";
    struct Caso {
        const char *caso;
        // Plants it; false where this machine cannot (an immutable file needs the right and the file system).
        std::function<bool(testsupport::TempDir &, const QString &lock)> plantar;
        std::function<void(const QString &lock)> quitar;
    };
    const Caso casos[] = {
        {"a folder of that name",
         [](testsupport::TempDir &, const QString &lock) { return QDir().mkpath(lock + QStringLiteral("/dentro")); },
         [](const QString &) {}},
        {"a file left behind that can be neither written nor removed",
         [&dejado](testsupport::TempDir &dir, const QString &lock) {
             dir.write(DataFolderLock::NombreFichero, dejado);
             if (Inmutable(lock, true))
                 return true;
             // Without the right to make it immutable, a user other than root cannot write or remove a read-only
             // file in a read-only folder.
             return ::geteuid() != 0 && QFile::setPermissions(lock, QFileDevice::ReadOwner) &&
                    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
         },
         [](const QString &lock) {
             Inmutable(lock, false);
             QFile::setPermissions(QFileInfo(lock).absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                       QFileDevice::ExeOwner);
         }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        testsupport::TempDir dir;
        DataFolderLock lock(dir.folder());
        if (!c.plantar(dir, lock.Ruta())) {
            c.quitar(lock.Ruta());
            std::cout << "[  SKIPPED ] " << c.caso << ": this machine cannot make it\n";
            continue;
        }
        const auto quitar = qScopeGuard([&] { c.quitar(lock.Ruta()); });
        const QByteArray antes = dir.read(DataFolderLock::NombreFichero);
        ASSERT_TRUE(lock.Tomar());
        EXPECT_TRUE(lock.SinNombre());
        EXPECT_TRUE(lock.Problema().contains(QDir::toNativeSeparators(lock.Ruta()))) << lock.Problema().toStdString();
        EXPECT_EQ(lock.Anterior().pid, 0) << "a name that cannot be cleared is not offered as a run left behind";
        lock.AnotarCarrera(QStringLiteral("/datos/final.rcf"), 3, QStringLiteral("Final"));

        DataFolderLock segundo(dir.folder());
        EXPECT_FALSE(segundo.Tomar());
        ASSERT_TRUE(segundo.HayOtro());
        EXPECT_EQ(segundo.Otro().pid, 0) << "no name to give";
        EXPECT_TRUE(segundo.Problema().isEmpty());
        const std::optional<DataFolderLock::Titular> ocupante = DataFolderLock::Ocupante(dir.folder());
        ASSERT_TRUE(ocupante.has_value());
        EXPECT_EQ(ocupante->host, QStringLiteral("?"));

        lock.Soltar();
        EXPECT_FALSE(DataFolderLock::Ocupante(dir.folder()).has_value());
        EXPECT_TRUE(segundo.Tomar());
        segundo.Soltar();
        EXPECT_TRUE(QFileInfo::exists(lock.Ruta()));
        EXPECT_EQ(dir.read(DataFolderLock::NombreFichero), antes);
    }
}

// What the manager sees before it replaces or rewrites a database: the live holder and its name, or nothing for a
// free folder and for a file a dead holder left; its look never keeps a copy out, whatever name the file holds.
TEST(DataFolderLock, AnotherProgramSeesTheLiveHolderWithoutKeepingItOut)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(DataFolderLock::Ocupante(dir.folder()).has_value()) << "no file";
    dir.write(DataFolderLock::NombreFichero, "pid=4242\nhost=pista-1\nuser=ana\nsince=2024-05-18T10:30:00\n");
    EXPECT_FALSE(DataFolderLock::Ocupante(dir.folder()).has_value()) << "a file left behind";

    // Another program looks at the left file (held shared for a moment) just as this copy starts.
    QProcess mirando;
    mirando.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import fcntl, sys, time\nf = open(sys.argv[1])\nfcntl.flock(f, fcntl.LOCK_SH)\n"
                                  "print('looking', flush=True)\ntime.sleep(0.15)"),
                   dir.file(DataFolderLock::NombreFichero)});
    ASSERT_TRUE(mirando.waitForStarted());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return mirando.canReadLine(); }, 10000));
    DataFolderLock lock(dir.folder());
    ASSERT_TRUE(lock.Tomar());
    EXPECT_EQ(lock.Anterior().host, QStringLiteral("pista-1"));
    mirando.waitForFinished();

    const std::optional<DataFolderLock::Titular> ocupante = DataFolderLock::Ocupante(dir.folder());
    ASSERT_TRUE(ocupante.has_value());
    EXPECT_EQ(ocupante->pid, QCoreApplication::applicationPid());
    const QString quien = DataFolderLock::Quien(*ocupante);
    EXPECT_TRUE(quien.contains(QString::number(QCoreApplication::applicationPid()))) << quien.toStdString();
    EXPECT_TRUE(quien.contains(ocupante->user) && quien.contains(ocupante->host)) << quien.toStdString();
    lock.Soltar();
    EXPECT_FALSE(DataFolderLock::Ocupante(dir.folder()).has_value());
}

}  // namespace
