/*
 * Browses the folder of a live SQLite database through file dialogs and checks that this process
 * still holds its locks afterwards. On POSIX systems, closing any descriptor of a file drops the
 * record locks the process has on it, so a dialog that merely opened the database to learn its
 * type or icon could take them away. The fixture opens a WAL database and puts other files beside
 * it; the tests then list or describe the folder and ask HeldLocks again.
 */
#include "FileDialogs.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"

#include "DatabaseLocks.h"
#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "ModalAnswer.h"
#include "TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>

using namespace platform;
using testsupport::ForeignRead;
using testsupport::HeldLocks;
using testsupport::WalPresent;

namespace {

// A database in WAL mode held open by this process, beside files the dialog lists with it.
class OpenDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        SqlConnectionSettings s;
        s.databaseName = dir.file(QStringLiteral("kolvar.db"));
        s.mustExist = false;
        connection = std::make_unique<SqlConnection>(s, QStringLiteral("dialogs"));
        connection->Open();
        SqlExec(connection->Database(), QStringLiteral("CREATE TABLE t (x INTEGER)"));
        SqlExec(connection->Database(), QStringLiteral("INSERT INTO t VALUES (1), (2), (3)"));
        // One file with an extension and one without, so that both ways of naming a type can be
        // tested.
        dir.write(QStringLiteral("club.rcf"), "description: Club\r\n");
        dir.write(QStringLiteral("notes"), "no extension");
        // The later lock checks mean something only if the locks exist now. A fatal failure here
        // makes GoogleTest skip the test body.
        ASSERT_GT(HeldLocks(Path()), 0);
        ASSERT_GT(HeldLocks(Path() + QStringLiteral("-shm")), 0);
    }
    QString Path() const { return dir.file(QStringLiteral("kolvar.db")); }

    // Shows the dialog, lets it list the folder and asks for every entry's icon and type as its views do.
    static void List(QFileDialog &dialog, int minimumRows = 4)
    {
        // Relies on Qt's own widget dialog, which has its file system model as a child object.
        auto *model = dialog.findChild<QFileSystemModel *>();
        ASSERT_NE(model, nullptr);
        bool loaded = false;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, [&] { loaded = true; });
        dialog.show();
        const QModelIndex root = model->index(dialog.directory().absolutePath());
        // A dialog answered while it shows may have listed the folder already.
        if (minimumRows > 0) {
            ASSERT_TRUE(testsupport::WaitUntil([&] { return loaded || model->rowCount(root) >= minimumRows; }, 10000));
        }
        // kolvar.db, its -shm file, club.rcf and notes already make the default four. A failed
        // ASSERT returns from this function only, so a caller that must stop has to look for
        // failures itself.
        ASSERT_GE(model->rowCount(root), minimumRows);
        for (int row = 0; row < model->rowCount(root); ++row)
            for (int column = 0; column < model->columnCount(root); ++column) {
                model->data(model->index(row, column, root), Qt::DecorationRole);
                model->data(model->index(row, column, root), Qt::DisplayRole);
            }
        testsupport::Settle(300);
    }

    testsupport::TempDir dir;
    // Declared after dir and so destroyed before it: the database is closed before its folder
    // object goes.
    std::unique_ptr<SqlConnection> connection;
};

}  // namespace

TEST_F(OpenDatabase, DialogsOnTheDatabaseFolderKeepItsLocks)
{
    const struct {
        const char *name;
        QFileDialog::FileMode mode;
        QFileDialog::AcceptMode accept;
    } cases[] = {
        {"open", QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
        {"save", QFileDialog::AnyFile, QFileDialog::AcceptSave},
        {"folder", QFileDialog::Directory, QFileDialog::AcceptOpen},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFileDialog dialog(nullptr, QString(), dir.path(), QStringLiteral("All (*)"));
        PrepareFileDialog(dialog);
        dialog.setFileMode(c.mode);
        dialog.setAcceptMode(c.accept);
        List(dialog);
        // Checked while the dialog is still open, after its model has been asked about every
        // entry.
        EXPECT_GT(HeldLocks(Path()), 0);
        EXPECT_GT(HeldLocks(Path() + QStringLiteral("-shm")), 0);
        // Another program's read sees the rows and leaves the write-ahead log to its owner.
        EXPECT_EQ(ForeignRead(Path(), QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("3"));
        // In SQLite the last connection to close removes the log. A foreign reader that met no
        // locks could take itself for the last one.
        EXPECT_TRUE(WalPresent(Path()));
        dialog.close();
    }
}

TEST_F(OpenDatabase, TypesComeFromTheName)
{
    NameOnlyIconProvider provider;
    // The expected words come through the translation context of QFileDialog, so the test holds in
    // a translated program too. An extension is shown in capitals, as club.rcf gives RCF.
    EXPECT_EQ(provider.type(QFileInfo(dir.path())), QFileDialog::tr("Folder"));
    EXPECT_EQ(provider.type(QFileInfo(dir.file(QStringLiteral("club.rcf")))), QStringLiteral("RCF"));
    EXPECT_EQ(provider.type(QFileInfo(dir.file(QStringLiteral("notes")))), QFileDialog::tr("File"));
    EXPECT_FALSE(provider.icon(QFileInfo(Path())).isNull());
    EXPECT_GT(HeldLocks(Path()), 0);
    EXPECT_GT(HeldLocks(Path() + QStringLiteral("-shm")), 0);
}

TEST_F(OpenDatabase, StaticFunctionsListWithoutReading)
{
    // Each dialog is answered once it has listed the folder.
    testsupport::ModalAnswer dialogs;
    // Queues the reply before the dialog exists, because the static functions block in a modal
    // loop until it is answered. An empty file name means cancel.
    const auto answer = [&](const QString &file, int rows = 4) {
        dialogs.Then([this, file, rows](QDialog &d) {
            auto &dialog = static_cast<QFileDialog &>(d);
            List(dialog, rows);
            EXPECT_GT(HeldLocks(Path() + QStringLiteral("-shm")), 0);
            // A failure inside List must also end the dialog, or the blocked call would never
            // return.
            if (file.isEmpty() || ::testing::Test::HasFailure()) {
                d.reject();
                return;
            }
            // The name typed, as a user does: selectFile leaves alone the name field that has the focus.
            dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(file).fileName());
            d.accept();
        });
    };
    answer(dir.file(QStringLiteral("club.rcf")));
    EXPECT_EQ(OpenFileName(nullptr, QString(), dir.path(), QStringLiteral("All (*)")),
              dir.file(QStringLiteral("club.rcf")));
    answer(QString());
    // A cancelled dialog gives an empty string.
    EXPECT_EQ(SaveFileName(nullptr, QString(), dir.path(), QString()), QString());
    // A folder chooser lists folders only.
    answer(QString(), 0);
    // The folder has no subfolder, so the answer expects zero rows and List does not wait for a
    // listing.
    EXPECT_EQ(ExistingFolder(nullptr, QString(), dir.path()), QString());
    EXPECT_GT(HeldLocks(Path()), 0);
    EXPECT_TRUE(WalPresent(Path()));
}
