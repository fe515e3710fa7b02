// The timing program keeps its locks on the database through everything an operator does: another program's read
// then never takes itself for the last user, never deletes the write-ahead log under the running program, and sees
// every row written so far.

#include "DatabaseLocks.h"
#include "LapCounterUnit.h"
#include "ManagerWindowFixture.h"
#include "ModalAnswer.h"
#include "uListaVueltas.h"
#include "uOpciones.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace timing;
using livetest::WaitUntil;
using testsupport::ForeignRead;
using testsupport::HeldLocks;
using testsupport::WalPresent;

namespace {

// Run 57 of meeting 3: a race of 2 seconds by time, its file in the data folder.
const QByteArray LockHeat = "description: Round 2 - Heat 1\r\nmanager: KOLGEST\r\nrun: 57\r\nrace: 3\r\nheat: 1\r\n"
                        "final: 0\r\nleg: 1\r\nduration: 2\r\nmin_lap_time: 0.1\r\ncars: 2\r\ncar: 1 201 26 0 Ana\r\n"
                        "car: 2 202 27 0 Bob\r\n";

class DatabaseLocks : public livetest::ManagerWindow {
protected:
    QString Database() const { return dir.file(QStringLiteral("Datos/kolvar.db")); }

    // What another program sees now: the write-ahead log stays and every stored row is there.
    void Check(const char *step)
    {
        SCOPED_TRACE(step);
        EXPECT_GT(HeldLocks(Database()), 0);
        EXPECT_GT(HeldLocks(Database() + QStringLiteral("-shm")), 0);
        EXPECT_EQ(ForeignRead(Database(), QStringLiteral("SELECT count(*) FROM PILOTO")), QStringLiteral("2"));
        EXPECT_EQ(ForeignRead(Database(), QStringLiteral("SELECT count(*) FROM VUELTA WHERE carrera_id=57")),
                  QString::number(FrmMain->VueltasSesion().Count()));
        EXPECT_TRUE(WalPresent(Database()));
    }

    testsupport::LapCounterUnit unit;
};

}  // namespace

TEST_F(DatabaseLocks, AnotherProgramsReadLeavesTheLogAndSeesEveryRowThroughARaceDay)
{
    ASSERT_TRUE(Start(livetest::Settings({}, "[KOLVAR_LAN]\r\nActivar=1\r\nServidor=127.0.0.1\r\nPuerto=" +
                                                 QByteArray::number(unit.Port()) + "\r\n")));
    RegisterDrivers({QStringLiteral("Ana"), QStringLiteral("Bob")});
    const QString heat = dir.write(QStringLiteral("Datos/heat.rcf"), LockHeat);
    testsupport::ScriptedPrompt prompt;
    testsupport::ModalAnswer dialogs;
    Check("start-up");

    // The race file, chosen in the open dialog once it lists the data folder with the database in it.
    dialogs.Then([&](QDialog &d) {
        auto &dialog = static_cast<QFileDialog &>(d);
        auto *model = dialog.findChild<QFileSystemModel *>();
        dialog.setDirectory(dir.file(QStringLiteral("Datos")));
        const QModelIndex folder = model->index(dir.file(QStringLiteral("Datos")));
        // The filter shows the race file alone; the dialog still looks at every file of the folder.
        EXPECT_TRUE(WaitUntil([&] { return model->rowCount(folder) >= 1; }, 10000));
        for (int row = 0; row < model->rowCount(folder); ++row)
            for (int column = 0; column < model->columnCount(folder); ++column)
                model->data(model->index(row, column, folder), Qt::DecorationRole);
        livetest::Settle(300);
        Check("open dialog on the data folder");
        dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("heat.rcf"));
        d.accept();
    });
    FrmMain->BtnAbrirCarrera->trigger();
    ASSERT_EQ(FrmMain->Sesion().FicheroCarrera, dir.file(QStringLiteral("Datos/heat")));
    Check("race file open");

    // The race, its laps counted by the network lap counter, then its end and save.
    FrmMain->BtnInicio->trigger();
    ASSERT_TRUE(WaitUntil([&] { return FrmMain->VueltasSesion().Count() >= 6; }, 20000))
        << prompt.shown.value(0).text << dialogs.shown.join(QLatin1Char(',')) << Log().join(QLatin1Char('\n'));
    ASSERT_TRUE(WaitUntil([&] { return !FrmMain->Sesion().CarreraIniciada() && !unit.Running(); }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return !FrmMain->Sesion().ModificacionesPendientes; }, 10000));
    Check("race ended and saved");

    // The options window, every page of it, closed with its accept button.
    dialogs.Then([&](QDialog &d) {
        auto &opciones = static_cast<TFrmOpciones &>(d);
        QTreeWidgetItemIterator it(opciones.TVConfiguracion);
        for (; *it; ++it) {
            opciones.TVConfiguracion->setCurrentItem(*it);
            QCoreApplication::processEvents();
        }
        livetest::Settle(200);
        Check("options window");
        opciones.BtnAceptar->click();
    });
    FrmMain->findChild<QAction *>(QStringLiteral("BtnOpciones"))->trigger();
    Check("options window closed");

    // The help-desk report, saved from its dialog in the data folder: it copies the whole database.
    const QString report = dir.file(QStringLiteral("Datos/helpdesk.zip"));
    // The report's button opens dialogs of its own: it is clicked once this answer has returned.
    dialogs.Then([](QDialog &about) {
        QTimer::singleShot(0, about.findChild<QAbstractButton *>(QStringLiteral("TntSpeedButton1")),
                           &QAbstractButton::click);
    });
    dialogs.Then([&](QDialog &d) {
        livetest::Settle(300);
        Check("report dialog on the data folder");
        d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("helpdesk.zip"));
        d.accept();
    });
    FrmMain->findChild<QAction *>(QStringLiteral("BtnInfo"))->trigger();
    ASSERT_TRUE(QFileInfo::exists(report)) << dialogs.shown.join(QLatin1Char(',')).toStdString();
    Check("help-desk report");
}
