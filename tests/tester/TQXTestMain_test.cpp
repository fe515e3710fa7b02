/*
 * Tests the window from the outside: clicks, keys and posted detector messages go in, and
 * captions, colours, list lines, plot points and recorded sounds are read back. Open builds a
 * window on the fixture's fake detector, hand-moved clock and recording audio device, and waits
 * until it has connected. The answer to a start or stop click is a posted message, so the tests
 * deliver it with sendPostedEvents before they look at the result. The last test runs the tester
 * as a process of its own and ends it by signal.
 */
#include "main.h"

#include "EventLoopWait.h"
#include "ProgramSignals.h"
#include "SoundFakes.h"
#include "TempDir.h"
#include "TesterFixture.h"
#include "WindowTexts.h"
#include "TransponderPanel.h"

#include <QAction>
#include <QApplication>
#include <QCategoryAxis>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

using namespace tester;
using namespace testertest;

namespace {

class TesterWindow : public ::testing::Test {
protected:
    // The window borrows the fixture's members, so a test must let go of it before the fixture
    // ends; holding it in a local variable does that.
    std::unique_ptr<TQXTestMain> Open(bool debug)
    {
        TesterOptions options;
        options.debug = debug;
        TQXTestMain::Services services;
        services.detector = &detector;
        services.clock = clock.Function();
        services.audio = &audio;
        services.soundFile = QStringLiteral(KOLVAR_SOURCE_DIR "/resources/count.wav");
        // Reads chosenFile when the dialog would open, so a test can set it after Open. An empty
        // name stands for a cancelled dialog.
        services.chooseLogFile = [this] { return chosenFile; };
        auto window = std::make_unique<TQXTestMain>(options, services);
        window->Logic().ClosePauseMs = 0;
        window->show();
        // The window connects by itself once the event loop runs.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return window->Logic().Connected(); }));
        return window;
    }
    static QStringList ListTexts(const TQXTestMain &w)
    {
        QStringList out;
        for (int i = 0; i < w.LBLog->count(); ++i)
            out << w.LBLog->item(i)->text();
        return out;
    }
    // Counts the recorded audio events that contain "play".
    int Plays() const { return static_cast<int>(registro.eventos.filter(QStringLiteral("play")).size()); }
    // Sends the key straight to the widget and returns when it has been handled, so the target
    // needs no keyboard focus.
    static void Press(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &press);
    }

    FakeDetector detector;
    ManualClock clock;
    soundtest::RegistroAudio registro;
    soundtest::DispositivoFalso audio{registro};
    QString chosenFile;
};

// The tester speaks English whatever language the catalogue is in: no Spanish text shows before or after a switch.
TEST_F(TesterWindow, ShowsNoSpanishTextInEitherLanguage)
{
    auto w = Open(false);
    const testsupport::LeftOvers catalogo;
    // Switches while the window is open, so texts already on screen are checked as well as the
    // language change itself.
    for (const char *idioma : {"en_US", "es"}) {
        testsupport::SwitchLanguage(QString::fromLatin1(idioma));
        const QStringList espanol = catalogo.In(*w, QStringLiteral("en_US"));
        EXPECT_TRUE(espanol.isEmpty()) << idioma << ":\n" << espanol.join(QLatin1Char('\n')).toStdString();
    }
    platform::SetLanguage(QStringLiteral("es"));
}

TEST_F(TesterWindow, ShowsItsPartsAndConnectsAtStart)
{
    auto w = Open(false);
    EXPECT_EQ(w->windowTitle(), "Quinx USB Tester by Kolvar");
    EXPECT_EQ(w->size(), QSize(757, 658));
    EXPECT_EQ(w->PageControl->currentIndex(), 0);
    EXPECT_EQ(w->PageControl->tabText(0), "Transponders");
    EXPECT_EQ(w->PageControl->tabText(1), "Log");
    EXPECT_EQ(ListTexts(*w).first(), "QXTest 1.0");
    EXPECT_TRUE(ListTexts(*w).last().endsWith("Quinx Port: /dev/ttyUSB3"));
    EXPECT_EQ(w->QuinxPort->text(), "/dev/ttyUSB3");
    EXPECT_EQ(w->BtnConnect->text(), "&DISCONNECT");
    EXPECT_TRUE(w->BtnStart->isEnabled());
    EXPECT_TRUE(w->CheckSound->isChecked());
    // Transponder n at column (n - 1) mod 5 and row (n - 1) div 5; the indicators in the 25th place.
    EXPECT_EQ(w->Panels[6]->pos().x() - w->Panels[5]->pos().x(), TransponderPanel::PanelWidth);
    // Panels[5] is transponder 6: column 5 mod 5 = 0 and row 5 div 5 = 1, straight below
    // Panels[0].
    EXPECT_EQ(w->Panels[5]->pos().y() - w->Panels[0]->pos().y(), TransponderPanel::PanelHeight);
    EXPECT_EQ(w->PanelAlarmas->pos(), w->Panels[23]->pos() + QPoint(TransponderPanel::PanelWidth, 0));
    EXPECT_EQ(w->Panels[0]->LapCount()->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
}

TEST_F(TesterWindow, ButtonsSoundAndResetAct)
{
    auto w = Open(false);
    w->BtnStart->click();
    // Until this delivers the detector's answer, the button doesn't yet say STOP.
    QCoreApplication::sendPostedEvents(&w->Logic());
    EXPECT_EQ(w->BtnStart->text(), "&STOP");
    EXPECT_FALSE(w->BtnConnect->isEnabled());
    EXPECT_TRUE(w->GreenLight->isVisibleTo(w.get()));
    EXPECT_FALSE(w->RedLight->isVisibleTo(w.get()));

    Post(&w->Logic(), WM_QX_DETECTION, 1000, Detection(5, 20));
    Post(&w->Logic(), WM_QX_DETECTION, 3500, Detection(5, 20));
    TransponderPanel *five = w->Panels[4];
    EXPECT_EQ(five->LapCount()->text(), "2");
    EXPECT_EQ(five->LapTime()->text(), "2.500");
    // The first lap runs from the start, 1.0 seconds; the second is 3500 - 1000 = 2.5 seconds.
    EXPECT_EQ(five->Series()->points(), (QList<QPointF>{{1, 1.0}, {2, 2.5}}));
    EXPECT_EQ(five->LeftAxis()->categoriesLabels().last(), "2.5");
    EXPECT_EQ(five->Badge()->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(five->LapCount()->palette().color(QPalette::Window), QColor(0, 0x80, 0));
    EXPECT_EQ(w->lDebug->text(), "TX 5  / Lap time: 2.500");
    EXPECT_EQ(Plays(), 2);

    // Unchecking stops the sound but not the counting, so the third passing leaves the plays at 2
    // and raises the laps to 3.
    w->CheckSound->click();
    Post(&w->Logic(), WM_QX_DETECTION, 5000, Detection(5, 20));
    EXPECT_EQ(Plays(), 2) << "sound unchecked";
    EXPECT_EQ(five->LapCount()->text(), "3");

    const int lines = w->LBLog->count();
    w->BtnReset->click();
    for (TransponderPanel *panel : w->Panels) {
        EXPECT_EQ(panel->LapCount()->text(), "0");
        EXPECT_EQ(panel->LapCount()->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
        EXPECT_EQ(panel->Series()->count(), 0);
    }
    // The exact number can be asked for here, since the test posts the messages itself and none
    // comes in between.
    EXPECT_EQ(w->LBLog->count(), lines) << "the log is kept";

    // The reset left the detection running, so this click stops it. It has to come before the next
    // one: the connect button is disabled while detecting, and clicking a disabled button does
    // nothing.
    w->BtnStart->click();
    QCoreApplication::sendPostedEvents(&w->Logic());
    EXPECT_EQ(w->BtnStart->text(), "&START");
    w->BtnConnect->click();
    EXPECT_EQ(w->BtnConnect->text(), "&CONNECT");
    EXPECT_TRUE(w->RedLight->isVisibleTo(w.get()));
    w->BtnConnect->click();
    EXPECT_EQ(w->BtnConnect->text(), "&DISCONNECT");
}

TEST_F(TesterWindow, FunctionKeysCountManualLapsInDebugModeOnly)
{
    auto debug = Open(true);
    clock.Advance(1500);
    // The key goes to a button here and to the log list below: the function keys must work
    // whichever of them receives them. F5 stands for transponder 5, F24 for 24.
    Press(debug->BtnReset, Qt::Key_F5);
    EXPECT_TRUE(ListTexts(*debug).last().endsWith("   5 MANUAL LAP on keyboard"));
    EXPECT_EQ(debug->Panels[4]->LapCount()->text(), "1");
    Press(debug->LBLog, Qt::Key_F5, Qt::ShiftModifier);
    Press(debug->LBLog, Qt::Key_F24);
    EXPECT_EQ(debug->Panels[4]->LapCount()->text(), "1") << "Shift+F5 is not a lap";
    EXPECT_EQ(debug->Panels[23]->LapCount()->text(), "1");
    // Closed before the second window opens, because both use the same fake detector.
    debug->close();

    auto plain = Open(false);
    Press(plain->BtnReset, Qt::Key_F5);
    EXPECT_EQ(plain->Panels[4]->LapCount()->text(), "0");
}

TEST_F(TesterWindow, SaveToFileWritesEveryLineOfTheLog)
{
    auto w = Open(false);
    testsupport::TempDir dir;
    chosenFile = dir.file(QStringLiteral("bench.log"));
    EXPECT_TRUE(w->LBLog->actions().contains(w->Savetofile1));
    EXPECT_EQ(w->Savetofile1->text(), "&Save to file");
    w->Savetofile1->trigger();
    QByteArray expected;
    // The expected bytes are built from the list on screen, so the test also shows that list and
    // file hold the same lines in the same order.
    for (const QString &line : ListTexts(*w))
        expected += line.toLatin1() + "\r\n";
    EXPECT_EQ(dir.read(QStringLiteral("bench.log")), expected);

    chosenFile.clear();  // cancelled
    // With no file name the action must return without an error.
    w->Savetofile1->trigger();
}

TEST_F(TesterWindow, ClosingWhileDetectingStopsAndDisconnects)
{
    auto w = Open(false);
    w->BtnStart->click();
    QCoreApplication::sendPostedEvents(&w->Logic());
    ASSERT_TRUE(w->Logic().Started());
    // Drops the calls made by connecting and starting, so that the comparison below covers the
    // close alone.
    detector.calls.clear();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(detector.calls, (QStringList{"stop", "disconnect"}));
    const QStringList lines = ListTexts(*w);
    // Counted from the end, because earlier lines belong to connecting and starting. close()
    // returns after the disconnect, so no waiting is needed.
    EXPECT_TRUE(lines[lines.size() - 4].endsWith("Stop request"));
    EXPECT_TRUE(lines[lines.size() - 3].endsWith("Quinx Stopped"));
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("Quinx Disconnect Request"));
    EXPECT_TRUE(lines[lines.size() - 1].endsWith("Quinx Disconnected"));
}

// The tester program ends normally on either signal sent by its process id, also while its box says that no
// detector answers.
TEST(TesterProgram, EndsNormallyOnATerminationSignal)
{
    // The path inside this folder is never created, so the program finds no detector there and its
    // error box is open when the signal arrives.
    testsupport::TempDir dir;
    for (const int signal : {SIGTERM, SIGINT}) {
        const testsupport::SignalledEnd end = testsupport::EndBySignal(
            QStringLiteral(QXTEST_PATH), {QStringLiteral("-port"), dir.file(QStringLiteral("no-detector"))}, signal);
        EXPECT_TRUE(end.caught) << signal << " " << end.errors.toStdString();
        EXPECT_TRUE(end.ended) << signal;
        // By default either signal would kill the process. An exit code of 0 shows that it left
        // through its normal end.
        EXPECT_EQ(end.exitCode, 0) << signal;
    }
}

}  // namespace
