/*
 * Saves accounts from a set of Qt widgets to a real ini file in a temporary folder and loads them
 * back. The fixture gives TLiveConfig pointers to the widgets, so a test acts as the user by
 * filling them, then calls SaveAccount, LoadAccountList or LoadAccount. Outcomes are read from the
 * file, from the getters and widgets, and from the TLiveApi that some tests pass to the
 * constructor. Each named account has its own LIVE_RESULT_<name> section, while LiveResult in the
 * general section names the current one.
 */
#include "uLiveConfig.h"

#include "AnotherProgram.h"
#include "IniFile.h"
#include "ManagerGlobal.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>

using manager::TLiveApi;
using manager::TLiveConfig;

namespace {

class LiveConfig : public ::testing::Test {
protected:
    LiveConfig()
    {
        controls.cuentas = &cuentas;
        controls.guardarPassword = &guardar;
        controls.servidor = &servidor;
        controls.servidorLive = &servidorLive;
        controls.usuario = &usuario;
        controls.password = &password;
        controls.clave = &clave;
        controls.maxReintentos = &reintentos;
        controls.enviarEntrenamientos = &entrenos;
    }

    // Opens the file anew on each call, so a test can compare its bytes before and after an
    // operation with no IniFile in between.
    QByteArray FileText() const
    {
        QFile f(ini);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

    // Sets four controls only; the server, retries and practice switch keep what they held, so
    // tests that depend on those set them separately.
    void Fill(const QString &user, const QString &pwd, const QString &key, bool save)
    {
        usuario.setText(user);
        password.setText(pwd);
        clave.setText(key);
        guardar.setChecked(save);
    }

    testsupport::TempDir dir;
    // Members are built in declaration order, and this initialiser calls dir.write, so dir has to
    // stay above it. The starting file names no account.
    QString ini = dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nIdioma=es\r\n");
    QComboBox cuentas;
    QCheckBox guardar, entrenos;
    QLabel servidor, servidorLive;
    QLineEdit usuario, password, clave, reintentos;
    manager::TLiveConfigControls controls;
    TLiveApi api;
};

TEST_F(LiveConfig, SavedAccountLoadsBackWithSecretsScrambled)
{
    TLiveConfig config(ini, controls, &api);
    Fill(QStringLiteral("ana"), QStringLiteral("clave secreta"), QStringLiteral("AUTHKEY1"), true);
    servidor.setText(QStringLiteral("https://results.example/api"));
    reintentos.setText(QStringLiteral("3"));
    entrenos.setChecked(true);
    // Saving also makes the account the current one, which is why LiveResult is expected to read
    // Club below.
    config.SaveAccount(QStringLiteral("Club"));

    const QByteArray text = FileText();
    // The whole file is searched, so a clear secret left under any other key or section would fail
    // too.
    EXPECT_FALSE(text.contains("clave secreta"));
    EXPECT_FALSE(text.contains("AUTHKEY1"));
    platform::IniFile file(ini);
    EXPECT_EQ(file.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("LiveResult")), QLatin1String("Club"));
    EXPECT_TRUE(file.readString(QStringLiteral("LIVE_RESULT_Club"), QStringLiteral("pwd")).startsWith(QLatin1String("{kvs}")));
    EXPECT_TRUE(file.readString(QStringLiteral("LIVE_RESULT_Club"), QStringLiteral("key")).startsWith(QLatin1String("{kvs}")));
    // The key must be spelled exactly as SaveAccount writes it, or the stored 1 would not be
    // found.
    EXPECT_EQ(file.readString(QStringLiteral("LIVE_RESULT_Club"), QStringLiteral("SendPracticeResutls")), QLatin1String("1"));

    // Emptied so that the user, secrets, server and practice switch seen below can only have come
    // from the file.
    Fill({}, {}, {}, false);
    servidor.clear();
    entrenos.setChecked(false);
    TLiveConfig again(ini, controls, &api);
    // There is no LoadAccount call here: filling the list selects the account named by LiveResult
    // and loads it into the widgets and api.
    again.LoadAccountList();
    EXPECT_EQ(cuentas.currentText(), QLatin1String("Club"));
    EXPECT_EQ(again.GetUser(), QLatin1String("ana"));
    EXPECT_EQ(again.GetPassword(), QLatin1String("clave secreta"));
    EXPECT_EQ(again.GetPrivateKey(), QLatin1String("AUTHKEY1"));
    EXPECT_EQ(again.GetMaxRetry(), 3);
    EXPECT_TRUE(again.GetSendPracticeResults());
    EXPECT_EQ(api.BaseUrl, "https://results.example/api");
    EXPECT_EQ(api.ConnectTimeout, 2000);
    // sendPractice is a flag shared with the config, not a value frozen when Account() is called.
    // The same account object reads true while the box is ticked and false once it is unticked.
    const manager::TLiveAccount account = again.Account();
    EXPECT_EQ(account.server, "https://results.example/api");
    EXPECT_TRUE(account.sendPractice->load());
    entrenos.setChecked(false);
    EXPECT_FALSE(account.sendPractice->load()) << "a queued upload sees the switch as it is";
}

TEST_F(LiveConfig, UntickedSavePasswordRemovesItAndAnAccountWithoutOneClearsTheField)
{
    TLiveConfig config(ini, controls);
    Fill(QStringLiteral("ana"), QStringLiteral("pw1"), QStringLiteral("k"), true);
    config.SaveAccount(QStringLiteral("A"));
    // The first save stored pw1, so the second has to delete the pwd key; merely not writing it
    // would leave the old password in the file.
    guardar.setChecked(false);
    config.SaveAccount(QStringLiteral("A"));
    EXPECT_FALSE(platform::IniFile(ini).valueExists(QStringLiteral("LIVE_RESULT_A"), QStringLiteral("pwd")));

    // Saving B leaves pw2 in the password field. A's section has no pwd by now, so loading A must
    // empty the field, not skip it.
    Fill(QStringLiteral("bea"), QStringLiteral("pw2"), QStringLiteral("k2"), true);
    config.SaveAccount(QStringLiteral("B"));
    config.LoadAccount(QStringLiteral("A"));
    EXPECT_EQ(config.GetUser(), QLatin1String("ana"));
    EXPECT_EQ(config.GetPassword(), QString()) << "B's password must not go to A's server";
}

// The timing program shows an account without a stored password; the manager stores one meanwhile. The timing
// program's save of that account, which changes nothing, keeps it.
TEST_F(LiveConfig, ASaveWithoutChangesKeepsAPasswordTheOtherProgramStoredMeanwhile)
{
    dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nLiveResult=Club\r\n[LIVE_RESULT_Club]\r\nusr=ana\r\n");
    TLiveConfig config(ini, controls);
    config.LoadAccountList();
    // The rest depends on this starting state: the form shows no saved password, and the user
    // never touches the box.
    ASSERT_FALSE(guardar.isChecked());
    const QString almacenada = TLiveConfig::Scramble(QStringLiteral("pw"));
    ASSERT_TRUE(testsupport::AnotherProgramWrites(ini, QStringLiteral("LIVE_RESULT_Club"), QStringLiteral("SavePwd"),
                                                  QStringLiteral("1")));
    ASSERT_TRUE(testsupport::AnotherProgramWrites(ini, QStringLiteral("LIVE_RESULT_Club"), QStringLiteral("pwd"),
                                                  almacenada));
    // The widgets still hold an unticked box and an empty password. Writing them all out would
    // undo both values just stored; only what differs from the loaded state may be written. In the
    // test above the unticking was a real change, so there the password goes.
    config.SaveAccount(QStringLiteral("Club"));
    const platform::IniFile file(ini);
    EXPECT_EQ(file.readString(QStringLiteral("LIVE_RESULT_Club"), QStringLiteral("SavePwd")), QLatin1String("1"));
    EXPECT_EQ(file.readString(QStringLiteral("LIVE_RESULT_Club"), QStringLiteral("pwd")), almacenada);
}

TEST_F(LiveConfig, OlderFormsAreRead)
{
    // A scrambled password without the marker, in lower case, and a key in clear: what older files hold.
    const QString oldPwd = manager::CifrarTexto("secret", manager::ClaveCifradoGestor).toLower();
    // The general section is also accepted under the name CONFIGURATION. The literal server=Server
    // counts as no address and gives DefaultServer, and a retry count that is not a number, here
    // x, gives 0.
    dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURATION]\r\nLiveResult=Viejo\r\n[LIVE_RESULT_Viejo]\r\nusr=u\r\nSavePwd=1\r\npwd=" +
                                                oldPwd.toLatin1() + "\r\nkey=PLAIN\r\nserver=Server\r\nliveMaxRetry=x\r\n");
    TLiveConfig config(ini, controls, &api);
    QString name;
    // The section is the return value; the account name comes back through the reference argument.
    EXPECT_EQ(config.GetAccountSection(name), QLatin1String("LIVE_RESULT_Viejo"));
    EXPECT_EQ(name, QLatin1String("Viejo"));
    config.LoadAccount();
    EXPECT_EQ(config.GetPassword(), QLatin1String("secret"));
    EXPECT_EQ(config.GetPrivateKey(), QLatin1String("PLAIN"));
    EXPECT_EQ(config.GetServer(), TLiveConfig::DefaultServer);
    EXPECT_EQ(config.GetMaxRetry(), 0);
}

TEST_F(LiveConfig, NoAccountNamedUsesTheBareSection)
{
    // The fixture's file has no LiveResult, so the section gets no suffix and the name stays
    // empty.
    TLiveConfig config(ini, controls);
    QString name;
    EXPECT_EQ(config.GetAccountSection(name), QLatin1String("LIVE_RESULT"));
    EXPECT_EQ(name, QString());
}

TEST_F(LiveConfig, ListIsSortedAndDeletingTheCurrentAccountSelectsTheFirst)
{
    TLiveConfig config(ini, controls, &api);
    // Saved out of order on purpose. The last one saved, medio, is the current account, and each
    // has its own address so that api.BaseUrl shows which one is loaded.
    for (const char *n : {"zeta", "Alfa", "medio"}) {
        Fill(QLatin1String(n), QStringLiteral("p"), QStringLiteral("k"), true);
        servidor.setText(QStringLiteral("https://") + QLatin1String(n));
        config.SaveAccount(QLatin1String(n));
    }
    config.LoadAccountList();
    ASSERT_EQ(cuentas.count(), 3);
    EXPECT_EQ(cuentas.itemText(0), QLatin1String("Alfa"));
    EXPECT_EQ(cuentas.itemText(2), QLatin1String("zeta"));
    EXPECT_EQ(cuentas.currentText(), QLatin1String("medio"));

    // Deleting the current account has to do four things: remove its section, select the first
    // remaining entry, load that entry into the widgets and api, and store its name in LiveResult.
    config.DeleteAccount(QStringLiteral("medio"));
    EXPECT_FALSE(platform::IniFile(ini).sectionExists(QStringLiteral("LIVE_RESULT_medio")));
    EXPECT_EQ(cuentas.count(), 2);
    EXPECT_EQ(cuentas.currentText(), QLatin1String("Alfa"));
    EXPECT_EQ(config.GetUser(), QLatin1String("Alfa"));
    EXPECT_EQ(api.BaseUrl, "https://Alfa");
    EXPECT_EQ(platform::IniFile(ini).readString(QStringLiteral("CONFIGURACION"), QStringLiteral("LiveResult")),
              QLatin1String("Alfa"));
}

TEST_F(LiveConfig, NothingIsWrittenDuringStartUp)
{
    TLiveConfig config(ini, controls);
    // Arrancando is asked by SaveAccount; while it returns true, the filled widgets must not reach
    // the file.
    config.Arrancando = [] { return true; };
    Fill(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("k"), true);
    const QByteArray before = FileText();
    config.SaveAccount(QStringLiteral("X"));
    EXPECT_EQ(FileText(), before);
}

// The build names no default address: resetting keeps what each account holds, since nothing could replace it.
TEST_F(LiveConfig, ResetServersKeepsTheAddressesTheClubEntered)
{
    // The expectations below hold only while there is no default address, so the test stops here
    // if one is set.
    ASSERT_TRUE(TLiveConfig::DefaultServer.isEmpty());
    // Covers a named section and the bare one, with the key as server and as Server; the byte
    // comparison below catches a change to either.
    dir.write(QStringLiteral("kolvar.ini"),
              "[LIVE_RESULT_a]\r\nserver=https://a\r\nliveserver=h\r\nusr=a\r\n[LIVE_RESULT]\r\nServer=https://b\r\n");
    const QByteArray antes = FileText();
    TLiveConfig config(ini, controls, &api);
    api.BaseUrl = "https://a";
    servidor.setText(QStringLiteral("https://a"));
    config.ResetServers();
    EXPECT_EQ(FileText(), antes);
    EXPECT_EQ(api.BaseUrl, "https://a");
    EXPECT_EQ(servidor.text(), QStringLiteral("https://a"));
    config.LoadAccount(QStringLiteral("a"));
    EXPECT_EQ(config.GetServer(), QStringLiteral("https://a"));
}

}  // namespace
