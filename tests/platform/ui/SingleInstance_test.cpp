/*
 * Checks that one copy at a time owns the lock of a name, that a refused copy wakes the owner, and
 * that a forced copy gets the lock once it is free. The owner answers, and a forced copy retries,
 * from the event loop, so the tests keep processing events instead of blocking.
 */
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include "KolvarTest.h"

using namespace platform;

namespace {

// Lock and socket live in a runtime folder of the test's own.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        old_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", old_); }

    // Built with the fixture, before SetUp reads its path, and new for each test, so no lock
    // passes from one test to the next.
    QTemporaryDir runtime_;
    QByteArray old_;
};

// Takes the flag by reference to see a change made by a slot during processEvents. On timeout it
// returns the flag as it stands, which is false.
bool WaitFor(const bool &flag, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!flag && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return flag;
}

}  // namespace

TEST_F(SingleInstanceTest, SecondCopyIsRefusedAndWakesTheFirst)
{
    SingleInstance first(QStringLiteral("kolvar"));
    ASSERT_TRUE(first.acquire());
    EXPECT_TRUE(SingleInstance::IsRunning(QStringLiteral("kolvar")));

    bool activated = false;
    QObject::connect(&first, &SingleInstance::activationRequested, [&] { activated = true; });

    // The second copy asks over the socket: the first must answer from its event loop meanwhile.
    bool secondResult = true;
    QThread *other = QThread::create([&] {
        SingleInstance second(QStringLiteral("kolvar"));
        secondResult = second.acquire();
    });
    other->start();
    while (!other->isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    delete other;
    EXPECT_FALSE(secondResult);
    // The signal may still be on its way when the thread has finished, hence the wait.
    EXPECT_TRUE(WaitFor(activated));
}

TEST_F(SingleInstanceTest, LockIsFreedWithItsOwner)
{
    {
        SingleInstance first(QStringLiteral("kolvar"));
        ASSERT_TRUE(first.acquire());
    }
    EXPECT_FALSE(SingleInstance::IsRunning(QStringLiteral("kolvar")));
    SingleInstance again(QStringLiteral("kolvar"));
    EXPECT_TRUE(again.acquire());
}

TEST_F(SingleInstanceTest, NamesAreIndependent)
{
    SingleInstance a(QStringLiteral("kolvar")), b(QStringLiteral("other"));
    EXPECT_TRUE(a.acquire());
    EXPECT_TRUE(b.acquire());
    EXPECT_FALSE(SingleInstance::IsRunning(QStringLiteral("nobody")));
}

// A copy forced to start beside another one (a restart) runs without the lock, asks the holder nothing, and
// becomes the running copy once the holder ends.
TEST_F(SingleInstanceTest, ForcedCopyTakesTheLockOnceTheHolderEnds)
{
    auto first = std::make_unique<SingleInstance>(QStringLiteral("kolvar"));
    ASSERT_TRUE(first->acquire());
    bool activated = false;
    QObject::connect(first.get(), &SingleInstance::activationRequested, [&] { activated = true; });

    SingleInstance forced(QStringLiteral("kolvar"));
    forced.acquireWhenFree(20);
    EXPECT_FALSE(forced.isOwner());
    QElapsedTimer held;
    held.start();
    // Keeps events running for 100 ms, so that a retry which took the lock beside a living holder
    // would show.
    while (held.elapsed() < 100)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(forced.isOwner()) << "retried while the holder lives";
    first.reset();
    QElapsedTimer t;
    t.start();
    // The lock is free now, but the forced copy learns it only while events are processed.
    while (!forced.isOwner() && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(forced.isOwner());
    EXPECT_TRUE(SingleInstance::IsRunning(QStringLiteral("kolvar")));
    EXPECT_FALSE(activated) << "the holder was asked nothing";
}

TEST_F(SingleInstanceTest, ForcedCopyTakesAFreeLockAtOnce)
{
    SingleInstance forced(QStringLiteral("kolvar"));
    forced.acquireWhenFree();
    // No events are processed in between, so the lock must have been taken inside the call itself.
    EXPECT_TRUE(forced.isOwner());
    EXPECT_TRUE(SingleInstance::IsRunning(QStringLiteral("kolvar")));
}
