/*
 * Checks that one process name can be held by a single owner at a time, that a refused copy
 * signals the holder, and that destroying the holder frees the name. Each test gets a fresh
 * temporary runtime folder through the fixture, set in the environment before any instance is
 * built. The refusal test needs a running event loop on the main thread while the second copy
 * works elsewhere.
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

    QTemporaryDir runtime_;
    QByteArray old_;
};

// The flag is taken by reference so that each turn sees a change made by a slot run from
// processEvents; a copy would stay false until the timeout.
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
    // The signal may still be queued when the thread ends, hence further event processing here.
    EXPECT_TRUE(WaitFor(activated));
}

TEST_F(SingleInstanceTest, LockIsFreedWithItsOwner)
{
    {
        // The inner scope destroys the owner before the name is queried.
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
