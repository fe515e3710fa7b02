// A second timing program on the data folder of one that runs in another login session: the single-instance guard
// of the user's runtime folder does not see it, the mark in the data folder does, and the operator is told.

#include "DataFolderLock.h"
#include "LiveTestSupport.h"
#include "ProgramFolder.h"
#include "ProgramTestSupport.h"
#include "ProgramaKolvar.h"
#include "ScriptedPrompt.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"

#include <QFileInfo>
#include <QProcess>

using livetest::WaitUntil;

namespace {

TEST(OtherTimingProgram, ARunningCopyOfAnotherSessionIsReportedAndThisOneGoesOn)
{
    livetest::ProgramFolder folder;
    QProcess otro;
    livetest::RuntimeFolder otraSesion;
    const QString binario = folder.Install(KOLVAR_PATH, otro, otraSesion.path());
    ASSERT_FALSE(binario.isEmpty());
    folder.dir.write(QStringLiteral("kolvar.ini"), livetest::ProgramFolder::SettingsText(""));
    otro.start(binario, {});
    ASSERT_TRUE(otro.waitForStarted(5000));
    const QString marca = folder.dir.file(QStringLiteral("Datos/") + timing::DataFolderLock::NombreFichero);
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(marca).size() > 0; }, 30000));

    // This copy's own login session: a runtime folder of its own, where no copy runs.
    livetest::RuntimeFolder estaSesion;
    timing::MultiInstancia = false;
    testsupport::ScriptedPrompt prompt{platform::Button::Ok};
    {
        timing::ProgramaKolvar programa({}, livetest::OpcionesRapidas(folder.dir.path(), folder.shipped));
        EXPECT_TRUE(programa.Arrancar()) << "two copies may run";
        ASSERT_EQ(prompt.shown.size(), 1);
        const QString aviso = prompt.shown[0].text;
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Warning);
        EXPECT_TRUE(aviso.contains(QStringLiteral("Otro programa de cronometraje usa esta base de datos"))) << aviso.toStdString();
        EXPECT_TRUE(aviso.contains(QStringLiteral("proceso %1 ").arg(otro.processId()))) << aviso.toStdString();
        EXPECT_TRUE(livetest::TextosRegistro().contains(aviso)) << "the race window's log keeps it";
        delete timing::FrmMain;
        if (timing::FrmInfo)
            delete timing::FrmInfo;
    }
    otro.kill();
    otro.waitForFinished(5000);
}

}  // namespace
