/*
 * Checks that queued requests run one after another on the dispatcher's own thread, and that
 * practice uploads sent through the same kind of queue report their outcome. Step requests write
 * to a Journal when they run and when they are destroyed, so one list shows both order and
 * lifetime. The PracticeQueue fixture points TLiveApi at a local stub service and collects
 * completions in another Journal. Tests wait on a journal first and look at the stub's requests
 * afterwards.
 */
#include "uRequestQueue.h"

#include "Exception.h"
#include "LiveApiStub.h"
#include "uLiveApi.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <mutex>

using manager::TLiveAccount;
using manager::TLiveApi;
using manager::TRequest;
using manager::TRequestDispatcher;
using manager::TRequestQueue;

namespace {

// Steps add lines from the dispatcher's thread while the test thread reads, so both sides take the
// mutex and Lines() hands out a copy.
struct Journal {
    std::mutex mutex;
    QStringList lines;
    void Add(const QString &line)
    {
        std::lock_guard lock(mutex);
        lines << line;
    }
    QStringList Lines()
    {
        std::lock_guard lock(mutex);
        return lines;
    }
    // Waits (pumping events) until `n` lines are there or ten seconds have passed.
    QStringList WaitFor(qsizetype n)
    {
        // Pumping events lets anything delivered through this thread's event loop arrive. On a
        // timeout the lines so far are returned, so the caller's comparison fails instead of
        // hanging.
        QElapsedTimer t;
        t.start();
        while (Lines().size() < n && t.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return Lines();
    }
};

class Step : public TRequest {
public:
    Step(Journal &j, QString name, std::function<void()> work = {}) : j_(j), name_(std::move(name)), work_(std::move(work)) {}
    ~Step() override { j_.Add(QStringLiteral("freed ") + name_); }
    void Execute() override
    {
        // Logged before the work starts, so a step that throws still leaves its run line.
        j_.Add(QStringLiteral("run ") + name_);
        if (work_)
            work_();
    }

private:
    // Held by reference: the journal has to outlive every step, including those freed unrun, so
    // tests declare it before the queue.
    Journal &j_;
    QString name_;
    std::function<void()> work_;
};

TEST(RequestQueue, PopTakesTheHeadOrNothing)
{
    Journal j;
    TRequestQueue q;
    EXPECT_EQ(q.Pop(), nullptr);
    q.Push(std::make_unique<Step>(j, QStringLiteral("a")));
    q.Push(std::make_unique<Step>(j, QStringLiteral("b")));
    // The popped request is a temporary that dies at the end of the statement, hence "freed a"
    // comes before "run b".
    q.Pop()->Execute();
    q.Pop()->Execute();
    EXPECT_EQ(q.Pop(), nullptr);
    EXPECT_EQ(j.Lines(), QStringList({"run a", "freed a", "run b", "freed b"}));
}

TEST(RequestDispatcher, RunsInOrderEachFreedBeforeTheNextAndSurvivesFailures)
{
    Journal j;
    TRequestQueue q;
    // Declared after the queue it refers to, so it is destroyed first.
    TRequestDispatcher d(q);
    q.Push(std::make_unique<Step>(j, QStringLiteral("1")));
    // The exception must stay inside the dispatcher: request 2 is still freed and request 3 still
    // runs. Three requests with two lines each give the six awaited.
    q.Push(std::make_unique<Step>(j, QStringLiteral("2"), [] { throw platform::Exception(QStringLiteral("boom")); }));
    q.Push(std::make_unique<Step>(j, QStringLiteral("3")));
    EXPECT_EQ(j.WaitFor(6), QStringList({"run 1", "freed 1", "run 2", "freed 2", "run 3", "freed 3"}));
}

TEST(RequestDispatcher, EndingLetsTheRunningRequestFinishAndFreesTheRestUnrun)
{
    Journal j;
    std::atomic<bool> started{false}, release{false};
    {
        TRequestQueue q;
        TRequestDispatcher d(q);
        q.Push(std::make_unique<Step>(j, QStringLiteral("slow"), [&] {
            started = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
        q.Push(std::make_unique<Step>(j, QStringLiteral("queued")));
        // Terminating before the slow request has begun could free it unrun, so the test waits
        // until it is really running.
        while (!started)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Called while the request is still blocked, so it must return without waiting for it.
        // Only then is the request released, and the worker already knows it has to stop.
        d.Terminate();
        release = true;
    }
    // Read after the block has destroyed dispatcher and queue, so the journal is complete; "freed
    // queued" has no run line before it.
    EXPECT_EQ(j.Lines(), QStringList({"run slow", "freed slow", "freed queued"}));
}

// Practice uploads through the client's queue against the service stub.
class PracticeQueue : public ::testing::Test {
protected:
    PracticeQueue()
    {
        account.user = QStringLiteral("u");
        account.password = QStringLiteral("p");
        account.privateKey = QStringLiteral("k");
        account.server = server.Api();
        account.connectTimeout = 3000;
        // The flag is shared with the test, which can turn it off after the account has been set
        // up.
        account.sendPractice = send;
        api.PracticeUpload = true;
    }

    // Turns an outcome into one line: id 11, not failed, reply "ok" becomes "11 sent ok". It
    // captures the fixture, which must outlive the uploads.
    TLiveApi::PracticeCompletion Completion()
    {
        return [this](int id, bool failed, const QString &reply) {
            done.Add(QStringLiteral("%1 %2 %3").arg(id).arg(failed ? "failed" : "sent", reply));
        };
    }

    testsupport::LiveApiStub server;
    std::shared_ptr<std::atomic<bool>> send = std::make_shared<std::atomic<bool>>(true);
    TLiveAccount account;
    Journal done;
    // Declared last and so destroyed first, while the journal and the stub still exist.
    TLiveApi api;
};

TEST_F(PracticeQueue, UploadsInOrderEachWithItsOwnLogon)
{
    server.Serve(QStringLiteral("userLogon"), 200, R"({"id": 4, "token": "t", "features": ["practice-upload"]})");
    server.Serve(QStringLiteral("practice"), 200, "ok");
    api.QueuePractice(account, 11, "aa", "{\"n\":1}", Completion());
    api.QueuePractice(account, 12, "bb", "{\"n\":2}", Completion());
    EXPECT_EQ(done.WaitFor(2), QStringList({"11 sent ok", "12 sent ok"}));
    const QList<QByteArray> &r = server.stub.Requests();
    // Two uploads, each a logon followed by its practice request: the second does not reuse the
    // first one's token.
    ASSERT_EQ(r.size(), 4);
    EXPECT_TRUE(r[0].contains("rquest=userLogon"));
    EXPECT_TRUE(r[1].contains("name=\"id\"\r\n\r\naa"));
    EXPECT_TRUE(r[2].contains("rquest=userLogon"));
    EXPECT_TRUE(r[3].contains("name=\"id\"\r\n\r\nbb"));
}

TEST_F(PracticeQueue, FailuresReachTheCompletion)
{
    account.privateKey.clear();
    api.QueuePractice(account, 1, "aa", "{}", Completion());
    EXPECT_EQ(done.WaitFor(1), QStringList({"1 failed Cannot logon. Private key missing"}));
    account.privateKey = QStringLiteral("k");
    // Only the logon is served, so the upload itself meets the stub's 404. value(1) below gives an
    // empty string if the second line never came.
    server.Serve(QStringLiteral("userLogon"), 200, R"({"id": 4, "token": "t", "features": ["practice-upload"]})");
    api.QueuePractice(account, 2, "aa", "{}", Completion());
    EXPECT_EQ(done.WaitFor(2).value(1),
              QLatin1String("2 failed practice failed. Code=404; Msg=HTTP/1.1 404 Stub; Response: no such page"));
}

TEST_F(PracticeQueue, NothingWithoutTheFeatureOrWithTheSwitchTurnedOff)
{
    // With the feature off nothing is even queued, which can be checked at once. With only the
    // account's switch off, the request is queued but ends without a logon or a completion.
    api.PracticeUpload = false;
    api.QueuePractice(account, 1, "aa", "{}", Completion());
    EXPECT_TRUE(api.Queue().Empty());
    api.PracticeUpload = true;
    *send = false;
    api.QueuePractice(account, 2, "aa", "{}", Completion());
    // A marker queued behind it shows the upload has run: silently.
    Journal marker;
    api.Push(std::make_unique<Step>(marker, QStringLiteral("m")));
    // Two lines, run and freed; requests run in order, so the upload ahead is finished by then.
    marker.WaitFor(2);
    EXPECT_TRUE(done.Lines().isEmpty());
    EXPECT_TRUE(server.stub.Requests().isEmpty());
}

}  // namespace
