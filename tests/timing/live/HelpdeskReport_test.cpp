// The help-desk report made from the running program's about window: its settings text holds what the options
// window and the race parameters panel hold.

#include "ManagerWindowFixture.h"
#include "ModalAnswer.h"
#include "ZipArchive.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

using namespace timing;

namespace {

using HelpdeskReport = livetest::ManagerWindow;

// Drives the report through the windows as a user would, then reads the finished zip. The 45 is
// followed from the settings file through the options window into the report's text.
TEST_F(HelpdeskReport, SettingsTextHoldsTheOptionsAndTheRaceParameters)
{
    ASSERT_TRUE(Start(livetest::Settings("SegundosAlarmaFin=45\r\n")));
    const QString zip = dir.file(QStringLiteral("informe.zip"));
    testsupport::ScriptedPrompt prompt{platform::Button::Yes};
    testsupport::ModalAnswer dialogs;
    // The click is posted, not made directly: it opens the file dialog, which needs the second
    // answer, so this first one has to return before.
    dialogs.Then([](QDialog &about) {
        QTimer::singleShot(0, about.findChild<QAbstractButton *>(QStringLiteral("TntSpeedButton1")),
                           &QAbstractButton::click);
    });
    dialogs.Then([&](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(zip);
        d.accept();
    });
    // Returns only once the dialogs are answered, so the prompts can be checked straight away.
    FrmMain->findChild<QAction *>(QStringLiteral("BtnInfo"))->trigger();
    ASSERT_EQ(prompt.shown.size(), 2) << dialogs.shown.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(prompt.shown[1].text, zip + QStringLiteral(" creado con éxito."));

    const QStringList lineas =
        QString::fromLocal8Bit(platform::ZipArchive::Leer(zip, QStringLiteral("Settings.txt"))).split(QStringLiteral("\r\n"));
    EXPECT_TRUE(lineas.contains(QStringLiteral("------------ PanelHostOpciones.PanelOpciones.Race Control -------------------")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("ETiempoAlarmaFin = 45")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("------------ Panel3 -------------------")));
    // Compared with what the panel shows at that moment, so no fixed choice is assumed.
    EXPECT_TRUE(lineas.contains(QStringLiteral("CBSalida = ") + FrmMain->CBSalida->currentText()));
    // Guards against a report that holds little more than the lines checked above.
    EXPECT_GT(lineas.filter(QStringLiteral(" = ")).size(), 100);
}

}  // namespace
