#include "DataFolderLock.h"

#include "EndedProcess.h"
#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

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
