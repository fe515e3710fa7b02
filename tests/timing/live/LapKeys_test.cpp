// With the keyboard as lap counter a lap key counts whatever window has the focus: no dialog or box the race
// shows swallows one.

#include "ManagerWindowFixture.h"
#include "ModalAnswer.h"
#include "uFrmTxDebug.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

using namespace timing;
using livetest::Settle;
using livetest::WaitUntil;
using testsupport::ModalAnswer;
using testsupport::ScriptedPrompt;

namespace {

class LapKeys : public livetest::ManagerWindow {
protected:
    // Ana, counted with F1, in a race that runs.
    bool RaceOfAna()
    {
        const QString file = RaceFile(QStringLiteral("keys.rcf"), "manager: KOLVAR\r\ndescription: Keys\r\nmin_lap_time: 0\r\n"
                                                                  "duration: 600\r\ncar: 1 -1 11 0 Ana\r\n");
        if (!Start(livetest::Settings(), {file}))
            return false;
        return StartRace();
    }
    static TCoche &Ana() { return *FrmMain->ListaCoches()[0]; }

    // F1 pressed twice in the window, as the keyboard delivers it to its focused widget.
    static void TwoLapKeys(QWidget &window)
    {
        for (int i = 0; i < 2; ++i) {
            Settle(30);
            QWidget *target = window.focusWidget() ? window.focusWidget() : &window;
            QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &override);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &press);
        }
    }
};

}  // namespace

TEST_F(LapKeys, CountWhileADialogOrABoxOfTheRaceHasTheFocus)
{
    ASSERT_TRUE(RaceOfAna());
    Settle(30);
    TwoLapKeys(*FrmMain->LVCoches);
    const int inTheWindow = Ana().NumVueltas() + 1;  // the first key starts the car, the second counts a lap
    EXPECT_EQ(inTheWindow, 2);

    // The stop-and-go dialog, with the focus on its reason.
    FrmMain->SeleccionarCocheBuscado(0);
    {
        ModalAnswer dialogs;
        dialogs.Then([](QDialog &d) {
            if (auto *reason = d.findChild<QLineEdit *>())
                reason->setFocus();
            TwoLapKeys(d);
            d.reject();
        });
        FrmMain->StopGo1Click();
        EXPECT_EQ(dialogs.shown.size(), 1);
    }
    EXPECT_EQ(Ana().NumVueltas(), 3);

    // The box that refuses to close the program during a race, shown for real.
    {
        const platform::PromptHandler test = platform::SetPromptHandler({});
        ModalAnswer dialogs;
        dialogs.Then([](QDialog &box) {
            TwoLapKeys(box);
            box.reject();
        });
        FrmMain->close();
        platform::SetPromptHandler(test);
        EXPECT_EQ(dialogs.shown.size(), 1);
    }
    EXPECT_EQ(Ana().NumVueltas(), 5);

    // The transponder debug window.
    ASSERT_NE(FrmTxDebug, nullptr);
    FrmTxDebug->show();
    TwoLapKeys(*FrmTxDebug);
    FrmTxDebug->hide();
    EXPECT_EQ(Ana().NumVueltas(), 7);

    FrmMain->FinalizarCarrera(true);
    TwoLapKeys(*FrmMain->LVCoches);
    EXPECT_EQ(Ana().NumVueltas(), 7) << "no race, no lap";
}
