/*
 * Checks the server dialog and the splitting of a typed server text into host and port. The dialog
 * tests work on a miradex.ini in a temporary folder: Historia writes a list of recent servers
 * there, CargarRecientes hands the folder to a dialog, and the results are read from the dialog or
 * from the file. Where a test looks at what a dialog left behind, that dialog lives in an inner
 * block, so it is gone before the file is read again.
 */
#include "IniFile.h"
#include "uFrmInputServer.h"
#include "ModalAnswer.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace viewer {
namespace {

TEST(SepararServidor, HostAndPortAsTyped)
{
    struct Caso {
        const char *texto;
        const char *host;
        quint16 puerto;
    };
    // What stands before the first colon is the host, and an empty host becomes localhost. The
    // rest has to be a whole number that fits 16 bits, otherwise the default 5000 is used: 70000
    // is above 65535, and "7000:1" is not a number.
    const Caso casos[] = {
        {"pista", "pista", 5000},         {"pista:6000", "pista", 6000},      {":6000", "localhost", 6000},
        {"", "localhost", 5000},          {"pista:abc", "pista", 5000},       {"pista:", "pista", 5000},
        {"pista:70000", "pista", 5000},   {"10.0.0.2:7000:1", "10.0.0.2", 5000},
    };
    for (const Caso &c : casos) {
        const ServidorPuerto sp = SepararServidor(QString::fromUtf8(c.texto), 5000);
        EXPECT_EQ(sp.host, QString::fromUtf8(c.host)) << c.texto;
        EXPECT_EQ(sp.puerto, c.puerto) << c.texto;
    }
}

class ServerDialog : public ::testing::Test {
protected:
    QString Ini() const { return dir.filePath(QStringLiteral("miradex.ini")); }
    // Entries are numbered from 1 and Total holds their count, so three entries give Servidor1 to
    // Servidor3.
    void Historia(const QStringList &entradas)
    {
        platform::IniFile ini(Ini());
        ini.writeInteger(QStringLiteral("Recientes"), QStringLiteral("Total"), int(entradas.size()));
        for (int i = 0; i < entradas.size(); ++i)
            ini.writeString(QStringLiteral("Recientes"), QStringLiteral("Servidor%1").arg(i + 1), entradas[i]);
    }
    QTemporaryDir dir;
};

TEST_F(ServerDialog, RepeatedEntriesCollapseOntoTheirTopmostPlace)
{
    // "a" equals "A" when case is ignored, so the third entry goes and the first keeps its place
    // and spelling.
    Historia({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("a")});
    TfrmInputServer d;
    d.CargarRecientes(dir.path());
    EXPECT_EQ(d.Recientes(), (QStringList{"A", "B"}));
    EXPECT_EQ(d.CBServidor->currentText(), QStringLiteral("A"));
}

TEST_F(ServerDialog, ConfirmingMovesTheServerToTheTopAndCancellingStillSavesTheHistory)
{
    Historia({QStringLiteral("A"), QStringLiteral("B:6000")});
    {
        TfrmInputServer d;
        d.CargarRecientes(dir.path());
        d.CBServidor->setEditText(QStringLiteral("b:6000"));
        d.BtnConectarClick();
        EXPECT_EQ(d.Servidor(), QStringLiteral("b"));
        EXPECT_EQ(d.Puerto(), 6000);
    }
    {
        TfrmInputServer d;
        d.CargarRecientes(dir.path());
        // "b:6000" matched the stored "B:6000" ignoring case: it took its place with the new
        // spelling, and the list still has two entries.
        EXPECT_EQ(d.Recientes(), (QStringList{"b:6000", "A"}));
        d.reject();
    }
    const platform::IniFile ini(Ini());
    EXPECT_EQ(ini.readInteger(QStringLiteral("Recientes"), QStringLiteral("Total"), 0), 2);
    EXPECT_FALSE(ini.valueExists(QStringLiteral("Recientes"), QStringLiteral("Servidor3")));
}

TEST_F(ServerDialog, AnEmptyTextGivesLocalhostAndTheDefaultPort)
{
    TfrmInputServer d;
    d.CBServidor->setEditText(QString());
    EXPECT_EQ(d.Servidor(), QStringLiteral("localhost"));
    EXPECT_EQ(d.Puerto(), TfrmInputServer::PuertoKolvar);
    // The default port is applied when Puerto is called, so changing it after the text was set
    // still counts.
    d.PuertoDefecto = TfrmInputServer::PuertoDSRouter;
    EXPECT_EQ(d.Puerto(), 7000);
}

TEST_F(ServerDialog, WithoutASettingsFolderNothingIsWritten)
{
    {
        // CargarRecientes is not called here, so the dialog has no folder to save the added server
        // in.
        TfrmInputServer d;
        d.AgregarReciente(QStringLiteral("router"));
    }
    EXPECT_FALSE(QFile::exists(Ini()));
}

// "..." beside the track's address puts a track file of this computer in its place.
TEST_F(ServerDialog, TheTrackCanBeAFileOfThisComputer)
{
    TfrmInputServer dialogo;
    dialogo.CargarRecientes(dir.path());
    const QString fichero = dir.filePath(QStringLiteral("oval.kts"));
    // Creates the file empty; the temporary QFile closes it at the end of the statement.
    QFile(fichero).open(QIODevice::WriteOnly);
    testsupport::ModalAnswer dialogos;
    dialogos.Then([fichero](QDialog &d) {
        // fileNameEdit is the name Qt gives the file name field in its own, non-native file
        // dialog.
        if (auto *nombre = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            nombre->setText(fichero);
        d.accept();
    });
    dialogo.BtnExplorarPista->click();
    EXPECT_EQ(dialogo.EURLTrack->text(), fichero);

    dialogos.Then([](QDialog &d) { d.reject(); });
    dialogo.BtnExplorarPista->click();
    EXPECT_EQ(dialogo.EURLTrack->text(), fichero) << "cancelled: the text stays";
}

}  // namespace
}  // namespace viewer
