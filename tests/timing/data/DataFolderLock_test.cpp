#include "DataFolderLock.h"

#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>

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
