// Race files handed over by the manager that the window refuses, and the largest it takes.

#include "ManagerWindowFixture.h"
#include "Translate.h"

#include <QElapsedTimer>

#include <iostream>

using namespace timing;
using livetest::WaitUntil;

namespace {

// Sends race orders through the client of the base fixture and compares the answer, the box and
// the log with each other.
class RaceFileOrders : public livetest::ManagerWindow {
protected:
    // A run of the manager's meeting 3 with `cars` cars, each its own transponder and driver.
    QString Heat(int cars, int declared)
    {
        // The declared count is separate from the car lines written, so a test can make the two
        // disagree.
        QByteArray text = "description: Big field\r\nmanager: KOLGEST\r\nrun: 57\r\nrace: 3\r\nheat: 1\r\nfinal: 0\r\n"
                          "leg: 1\r\nduration: 5\r\ncars: " +
                          QByteArray::number(declared) + "\r\n";
        // Car 1 becomes "car: 1 0 100001 0 Driver1"; adding n keeps transponders and names unique.
        for (int n = 1; n <= cars; ++n)
            text += "car: " + QByteArray::number(n) + " 0 " + QByteArray::number(100000 + n) + " 0 Driver" +
                    QByteArray::number(n) + "\r\n";
        return RaceFile(QStringLiteral("big.rcf"), text);
    }
};

}  // namespace

TEST_F(RaceFileOrders, ARefusedRaceFileIsAnsweredOnThePipeBeforeItsBox)
{
    ASSERT_TRUE(Start());
    testsupport::ScriptedPrompt prompt;
    client.Send(QStringLiteral("race:") + Heat(100000, 100000));
    ASSERT_TRUE(client.WaitFor(1, 30000)) << "the manager waits for an answer";
    const QString reply = client.Received().first();
    // The count in the message comes from the file, which is far over MaxCoches.
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Error:No se ha podido procesar el fichero de configuración. El fichero "
                                                "de carrera tiene 100000 coches")))
        << reply;
    ASSERT_EQ(prompt.shown.size(), 1);
    // The reply is "Error:" plus the text of the box, so manager and operator read the same
    // reason.
    EXPECT_TRUE(reply.contains(prompt.shown.first().text)) << prompt.shown.first().text;
    EXPECT_TRUE(Log().contains(platform::Translate("Manager order refused: ") + prompt.shown.first().text));
}

TEST_F(RaceFileOrders, TheLargestFieldLoads)
{
    ASSERT_TRUE(Start());
    testsupport::ScriptedPrompt prompt;
    QElapsedTimer t;
    t.start();
    // Exactly MaxCoches cars must still load; the limit itself is allowed.
    Order(QStringLiteral("race:") + Heat(TConfiguracion::MaxCoches, TConfiguracion::MaxCoches));
    // The time is printed and not checked, so a slow machine does not fail the test.
    std::cout << "a race file of " << TConfiguracion::MaxCoches << " cars loaded in " << t.elapsed() << " ms" << std::endl;
    EXPECT_EQ(FrmMain->Configuracion().Coches.size(), TConfiguracion::MaxCoches);
    // A race that loads is answered with silence.
    EXPECT_TRUE(client.Received().isEmpty()) << client.Received().join(QLatin1Char('|'));
}
