/*
 * Checks that numbered window messages reach a Qt object by posting and by sending. A posted
 * message waits until the receiver's thread processes its events, while a sent one is handled
 * before the call returns and brings back the handler's answer. The receiver logs what arrives,
 * and the tests read that log.
 */
#include "WindowMessages.h"

#include <QCoreApplication>
#include <QThread>
#include "KolvarTest.h"

#include <vector>

using namespace platform;

namespace {

struct Received {
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    QThread *thread;
};

class Receiver : public QObject, public WindowMessageHandler {
public:
    LRESULT windowMessage(unsigned message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, wParam, lParam, QThread::currentThread()});
        // Adding 1 lets a sender tell the handler's answer from the number it passed in: 41 comes
        // back as 42.
        return LRESULT(wParam + 1);
    }
    bool event(QEvent *e) override { return HandleWindowMessage(this, e) || QObject::event(e); }
    std::vector<Received> received;
};

}  // namespace

TEST(WindowMessages, PostFromWorkerThreadArrivesOnReceiverThreadInOrder)
{
    Receiver receiver;
    QThread *worker = QThread::create([&] {
        for (unsigned i = 0; i < 100; ++i)
            PostMessage(&receiver, 0x403, i, -LPARAM(i) << 16);
    });
    worker->start();
    // Once the worker has ended, all 100 posts are queued, yet none is delivered before
    // processEvents.
    worker->wait();
    delete worker;
    EXPECT_TRUE(receiver.received.empty()) << "posted messages wait for the event loop";
    QCoreApplication::processEvents();
    ASSERT_EQ(receiver.received.size(), 100u);
    for (unsigned i = 0; i < 100; ++i) {
        EXPECT_EQ(receiver.received[i].message, 0x403u);
        EXPECT_EQ(receiver.received[i].wParam, i);
        EXPECT_EQ(receiver.received[i].lParam, -LPARAM(i) << 16);
        EXPECT_EQ(receiver.received[i].thread, QThread::currentThread());
    }
}

TEST(WindowMessages, SendRunsHandlerBeforeReturning)
{
    Receiver receiver;
    EXPECT_EQ(SendMessage(&receiver, 0x2400, 41, 0), 42);
    ASSERT_EQ(receiver.received.size(), 1u);
    EXPECT_EQ(receiver.received[0].message, 0x2400u);
}

TEST(WindowMessages, NoReceiver)
{
    // A plain QObject does not implement WindowMessageHandler, so sending to it gives 0.
    QObject plain;
    EXPECT_FALSE(PostMessage(nullptr, 0x401, 0, 0));
    EXPECT_EQ(SendMessage(&plain, 0x401, 0, 0), 0);
}

TEST(WindowMessages, RegisteredNumbersAreStablePerName)
{
    const unsigned a = RegisterWindowMessage(QStringLiteral("KOLVAR"));
    EXPECT_GE(a, 0xC000u);
    // Names that differ only in case share one number.
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("kolvar")), a);
    EXPECT_NE(RegisterWindowMessage(QStringLiteral("OTHER")), a);
}
