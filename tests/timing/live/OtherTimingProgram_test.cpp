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

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <optional>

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

namespace {

// Something under the mark's name that cannot be the mark's file (here a folder): the operator is told that the
// mark is not whole, and the program goes on holding the data folder itself.
TEST(OtherTimingProgram, AMarkThatCannotBeMadeWholeIsToldAndThisOneGoesOn)
{
    livetest::ProgramFolder folder;
    folder.dir.write(QStringLiteral("kolvar.ini"), livetest::ProgramFolder::SettingsText(""));
    const QString marca = folder.dir.file(QStringLiteral("Datos/") + timing::DataFolderLock::NombreFichero);
    ASSERT_TRUE(QDir().mkpath(marca + QStringLiteral("/dentro")));
    livetest::RuntimeFolder sesion;
    timing::MultiInstancia = false;
    testsupport::ScriptedPrompt prompt{platform::Button::Ok};
    {
        timing::ProgramaKolvar programa({}, livetest::OpcionesRapidas(folder.dir.path(), folder.shipped));
        EXPECT_TRUE(programa.Arrancar());
        ASSERT_EQ(prompt.shown.size(), 1);
        const QString aviso = prompt.shown[0].text;
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Warning);
        EXPECT_TRUE(aviso.contains(QDir::toNativeSeparators(marca))) << aviso.toStdString();
        EXPECT_TRUE(livetest::TextosRegistro().contains(aviso)) << "the race window's log keeps it";
        const std::optional<timing::DataFolderLock::Titular> ocupante =
            timing::DataFolderLock::Ocupante(folder.dir.file(QStringLiteral("Datos")));
        EXPECT_TRUE(ocupante.has_value()) << "the folder is held all the same";
        delete timing::FrmMain;
        if (timing::FrmInfo)
            delete timing::FrmInfo;
    }
    EXPECT_FALSE(timing::DataFolderLock::Ocupante(folder.dir.file(QStringLiteral("Datos"))).has_value());
    EXPECT_TRUE(QFileInfo(marca).isDir());
}

}  // namespace
