/*
 * Drives the network pages of the options window through their widgets and handlers, against a
 * fake race window that records what the pages ask of it. The fixture writes a small kolvar.ini,
 * builds the window, gives its network pages the fake and only then loads the file, so loading
 * already reaches the fake. A test then works a widget or handler and checks the widgets, the
 * recorded calls, the edited settings or the ini file. Settings, ini path, language and prompt
 * handler outlive a test: the fixture resets the first two, and tests that change the others put
 * them back.
 */
#include "Exception.h"
#include "IniFile.h"
#include "PaginasRed.h"
#include "Prompt.h"
#include "Translate.h"
#include "TempDir.h"
#include "WindowTexts.h"
#include "uKolvar.h"
#include "LiveApiStub.h"
#include "uLiveConfig.h"
#include "uOpciones.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>

#include <functional>
#include <QComboBox>
#include <QDateTime>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace timing;

namespace {

// The race window's network services as the pages see them.
struct RedFalsa : IServicioRed {
    // The level goes before the text, so one string comparison checks both, as with "4 LIVE Logon
    // error: ...".
    void EscribirLog(const QString &texto, int nivel) override { log << QStringLiteral("%1 %2").arg(nivel).arg(texto); }
    // The flag is recorded as 1 or 0, which is why the tests look for "live 1" and "boton 0".
    void ActivarLive(bool on) override { llamadas << QStringLiteral("live %1").arg(on); }
    void MostrarBotonLive(bool on) override { llamadas << QStringLiteral("boton %1").arg(on); }
    // User, section and retry count go into one entry: the fixture's ini gives "cuenta ana
    // LIVE_RESULT_club 2".
    void CargarCuentaLive(const manager::TLiveConfig &c, const QString &seccion) override
    {
        llamadas << QStringLiteral("cuenta %1 %2 %3").arg(c.GetUser(), seccion).arg(c.GetMaxRetry());
    }
    QString ServidorLive() const override { return host; }
    int PuertoLive() const override { return puerto; }
    // What is assigned here comes back from ServidorLive and PuertoLive, so a host and port set by
    // one call are still there at the next.
    void AsignarServidorLive(const QString &h, int p) override
    {
        host = h;
        puerto = p;
    }
    // Points into the fake itself, so a test can set the stream's limits before a logon and read
    // BaseUrl or UserId after it.
    manager::TLiveApi *Api() override { return &api; }
    bool ServicioVisores() const override { return true; }
    QList<QPair<QString, QDateTime>> ClientesVisores() const override { return visores; }

    QStringList log, llamadas;
    QList<QPair<QString, QDateTime>> visores;
    QString host = QStringLiteral("live.example");
    int puerto = 7081;
    manager::TLiveApi api;
};

// Member order matters: the window is declared last and so destroyed first, while the fake it
// points to and the temporary folder with its ini still exist.
class RedTest : public ::testing::Test {
protected:
    RedTest()
    {
        // These globals keep whatever an earlier test left, so they are overwritten before the
        // window is built.
        EnArranque = false;
        Ajustes = TAjustes{};
        // LiveResult names the current account, and its values sit in the section made of
        // LIVE_RESULT_ and that name: "club" leads to LIVE_RESULT_club.
        ini = dir.write(QStringLiteral("kolvar.ini"),
                        "[CONFIGURACION]\r\nLiveResult=club\r\n[LIVE_RESULT_club]\r\nusr=ana\r\nLiveMaxRetry=2\r\n"
                        "server=https://r.example/api\r\n");
        FicheroIni = ini;
        ventana = std::make_unique<TFrmOpciones>();
        // The model's log goes to a callback that drops it. It is separate from the fake's log,
        // which one test below expects to stay empty.
        ventana->Modelo().setRegistro([](const QString &, int) {});
        // The service has to be in place before the load, which shows the live server taken from
        // it and hands it the current account.
        ventana->Red().AsignarServicio(&red);
        ventana->CargarConfiguracion(ini);
    }
    TPaginasRed &r() { return ventana->Red(); }

    testsupport::TempDir dir;
    QString ini;
    RedFalsa red;
    std::unique_ptr<TFrmOpciones> ventana;
};

// Nothing is clicked here: the load in the fixture must have done it all. Comparing the whole call
// list also catches an account handed over twice.
TEST_F(RedTest, LoadingShowsTheCurrentAccountAndGivesItToTheStream)
{
    EXPECT_EQ(r().CBCuenta->currentText(), QLatin1String("club"));
    EXPECT_EQ(r().EUser->text(), QLatin1String("ana"));
    EXPECT_EQ(r().lServer->text(), QLatin1String("https://r.example/api"));
    EXPECT_EQ(red.api.BaseUrl, "https://r.example/api");
    EXPECT_EQ(r().lLiveServer->text(), QLatin1String("live.example:7081"));
    EXPECT_EQ(red.llamadas, QStringList({"cuenta ana LIVE_RESULT_club 2"}));
    // The window is never shown, so isVisible would be false for any widget; isVisibleTo tells
    // whether the box would appear if the window did.
    EXPECT_FALSE(r().ChkSubirEntrenamientos->isVisibleTo(ventana.get()));
}

TEST_F(RedTest, LiveServerAnswers)
{
    struct Caso {
        const char *respuesta, *etiqueta;
    };
    // The order of the cases counts. "h:x" follows "h:9000", so its label "h:7081" proves that an
    // unreadable port falls back to 7081 and not to the 9000 just stored. An empty answer clears
    // the host and still gets that port.
    for (const Caso &c : {Caso{"host.example", "host.example:7081"}, Caso{"h:9000", "h:9000"}, Caso{"h:x", "h:7081"},
                          Caso{"", ":7081"}}) {
        r().CambiarServidorLive(QLatin1String(c.respuesta));
        EXPECT_EQ(r().lLiveServer->text(), QLatin1String(c.etiqueta)) << c.respuesta;
    }
}

TEST_F(RedTest, AddingAnAccountWithAnEmptyNameChangesNothing)
{
    const int antes = r().CBCuenta->count();
    r().AgregarCuenta(QString());
    EXPECT_EQ(r().CBCuenta->count(), antes);
    // A real name takes effect at once: the account becomes the current one with an empty user,
    // and its section is already in the ini without the window being accepted.
    r().AgregarCuenta(QStringLiteral("nueva"));
    EXPECT_EQ(r().CBCuenta->currentText(), QLatin1String("nueva"));
    EXPECT_EQ(r().EUser->text(), QString());
    EXPECT_TRUE(platform::IniFile(ini).sectionExists(QStringLiteral("LIVE_RESULT_nueva")));
}

TEST_F(RedTest, LogonWithoutUserAsksForOneAndAFailureShowsRed)
{
    r().EUser->clear();
    int errores = 0;
    // The former handler is kept and put back after the click, because this one refers to a local
    // counter that ends with the test.
    const auto antes = platform::SetPromptHandler([&](const platform::PromptRequest &p) {
        // The comparison adds 1 only for this exact text, so a different prompt would leave the
        // count at 0 and fail the check.
        errores += p.text == QLatin1String("Debe indicar un nombre de usuario");
        return platform::Button::Ok;
    });
    r().IniciarSesionClick();
    platform::SetPromptHandler(antes);
    EXPECT_EQ(errores, 1);
    // Without a user the attempt ends at the prompt, and the status label is not touched.
    EXPECT_EQ(r().lLogon->text(), QString());
    r().EUser->setText(QStringLiteral("ana"));
    r().IniciarSesionClick();  // no key: the logon fails before sending, and says what is missing
    // The label gets the reason in the window's language with a space on each side, while the log
    // gets its own English text at level 4.
    EXPECT_EQ(r().lLogon->text(), QStringLiteral(" Falta la clave privada (Auth Key) de la cuenta "));
    EXPECT_EQ(red.log.last(), QLatin1String("4 LIVE Logon error: Cannot logon. Private key missing"));
}

// The address the manager's account window stores is the one this page reads and writes, with the same check.
// A results service that goes silent: the logon ends at the silence bound, told as the line going quiet, while the
// window keeps answering with its progress box; one that trickles goes on until that box's cancel ends it at once.
TEST_F(RedTest, ASlowResultsServiceNeitherHoldsTheWindowNorOutlivesItsCancel)
{
    testsupport::StubThread servicio;
    servicio.Serve(QStringLiteral("userLogon"), {200, {}, true, {}, 0, 12000});
    r().lServer->setText(QString::fromLatin1(servicio.Api()));
    r().EUser->setText(QStringLiteral("ana"));
    r().EPwd->setText(QStringLiteral("p"));
    r().EKey->setText(QStringLiteral("k"));
    // With the bound at 2000, a logon that ends there stays well under the 4500 ms checked below.
    red.api.SilenceTimeout = 2000;
    {
        // The braces end this watcher before the second one is set on the same window.
        testsupport::Latido latido(*ventana);
        QElapsedTimer reloj;
        reloj.start();
        // The call returns only when the logon has ended, so the clock measures all of it, and
        // what the watcher saw happened while the call was running.
        r().IniciarSesionClick();
        EXPECT_LT(reloj.elapsed(), 4500);
        EXPECT_LE(latido.MayorHueco(), 200);
        EXPECT_TRUE(latido.visto);
    }
    EXPECT_EQ(r().lLogon->text(), QLatin1Char(' ') + manager::TextoFalloLiveApi(manager::LiveApiFallo::Silencio) +
                                      QLatin1Char(' '));

    // Back at its default, the bound is no longer what should end the logon; the label at the end
    // has to name the cancel.
    red.api.SilenceTimeout = manager::TLiveApi::DefaultSilenceTimeout;
    servicio.Serve(QStringLiteral("userLogon"), {200, {}, false, {}, 500, 12000});
    // The progress box's cancel button is a QPushButton among its children, so clicking those
    // found cancels the logon from inside the running call.
    testsupport::Latido latido(*ventana, [](QProgressDialog &progreso) {
        for (QPushButton *boton : progreso.findChildren<QPushButton *>())
            boton->click();
    });
    QElapsedTimer reloj;
    reloj.start();
    r().IniciarSesionClick();
    EXPECT_TRUE(latido.visto);
    EXPECT_LT(reloj.elapsed(), 2500);
    EXPECT_EQ(r().lLogon->text(), QStringLiteral(" Operación cancelada "));
    // A cancelled logon must leave no user identity behind in the stream.
    EXPECT_EQ(red.api.UserId, 0);
}

TEST_F(RedTest, TheServiceAddressMustBeHttpsAndIsKeptInTheAccount)
{
    QStringList errores;
    const auto antes = platform::SetPromptHandler([&](const platform::PromptRequest &p) {
        errores << p.text;
        return platform::Button::Ok;
    });
    const QString seccion = QStringLiteral("LIVE_RESULT_club");
    // One address has the wrong scheme and the other has none. Each must raise exactly one prompt
    // and leave the earlier address both in the label and in the file.
    for (const char *mala : {"http://r.example/api", "r.example/api"}) {
        // The handler appends, so without this the second address would be compared with two
        // messages.
        errores.clear();
        r().CambiarServidor(QLatin1String(mala));
        EXPECT_EQ(errores, QStringList{QStringLiteral("La dirección del servicio de resultados debe empezar por https:// "
                                                      "seguido del nombre del servidor")})
            << mala;
        EXPECT_EQ(r().lServer->text(), QLatin1String("https://r.example/api"));
        EXPECT_EQ(platform::IniFile(ini).readString(seccion, QStringLiteral("server")), QLatin1String("https://r.example/api"));
    }
    errores.clear();
    // The blanks around the address are dropped before it is checked and stored, and the accepted
    // address reaches the stream and the ini in the same call.
    r().CambiarServidor(QStringLiteral(" https://otro.example/api "));
    EXPECT_TRUE(errores.isEmpty());
    EXPECT_EQ(red.api.BaseUrl, "https://otro.example/api");
    EXPECT_EQ(platform::IniFile(ini).readString(seccion, QStringLiteral("server")), QLatin1String("https://otro.example/api"));
    // A second window, set up in the fixture's order, proves that the address comes back from the
    // file and not from a widget that still held it.
    ventana = std::make_unique<TFrmOpciones>();
    ventana->Modelo().setRegistro([](const QString &, int) {});
    ventana->Red().AsignarServicio(&red);
    ventana->CargarConfiguracion(ini);
    EXPECT_EQ(r().lServer->text(), QLatin1String("https://otro.example/api"));

    // No address at all: the logon says so, in words.
    r().CambiarServidor(QString());
    // The user is already "ana" from the ini; with key and password filled too, the address is all
    // that the logon still lacks.
    r().EKey->setText(QStringLiteral("k"));
    r().EPwd->setText(QStringLiteral("p"));
    r().IniciarSesionClick();
    platform::SetPromptHandler(antes);
    EXPECT_EQ(r().lLogon->text(),
              QStringLiteral(" No se ha indicado la dirección del servicio de resultados. Escríbala en la cuenta "));
}

// The viewer service's box and port are settings like the others: ticking, typing and unticking edit them and
// touch no service and write no log line; "Aceptar" applies them.
TEST_F(RedTest, TheViewerServiceBoxEditsTheSettingsOnly)
{
    // The fixture's load has already recorded the account call, which would otherwise break the
    // check for an empty list.
    red.llamadas.clear();
    r().ChkActivaRemoto->click();
    // Selecting all first makes the insert replace the port shown, as typing over it would.
    r().EPuertoRemoto->selectAll();
    r().EPuertoRemoto->insert(QStringLiteral("5050"));
    EXPECT_TRUE(ventana->Edicion().Remoto.Activar);
    EXPECT_EQ(ventana->Edicion().Remoto.Puerto.valor, QStringLiteral("5050"));
    // The window edits its own copy of the settings, so the global ones must still have the
    // service off.
    EXPECT_FALSE(Ajustes.Remoto.Activar);
    r().ChkActivaRemoto->click();
    EXPECT_FALSE(ventana->Edicion().Remoto.Activar);
    EXPECT_TRUE(red.llamadas.isEmpty()) << red.llamadas.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(red.log.isEmpty()) << red.log.join(QLatin1Char(',')).toStdString();
}

// Switching off has a checked order: the button is hidden first and the stream stopped after it,
// so the last two entries are "boton 0" and "live 0". When switching on, "live 1" has to be the
// last entry.
TEST_F(RedTest, LiveSwitchShowsTheButtonAndStartsTheStream)
{
    r().ChkLiveResults->click();
    EXPECT_TRUE(red.llamadas.endsWith(QStringLiteral("live 1")));
    EXPECT_TRUE(red.llamadas.contains(QStringLiteral("boton 1")));
    r().ChkLiveResults->click();
    EXPECT_EQ(red.llamadas.mid(red.llamadas.size() - 2), QStringList({"boton 0", "live 0"}));
}

}  // namespace

namespace {

// A viewer's logon time in the list of connections shows the date as the screens of the language show dates.
TEST_F(RedTest, AViewersLogonTimeShowsTheLanguagesDate)
{
    red.visores = {{QStringLiteral("127.0.0.1:34976"), QDateTime(QDate(2026, 12, 18), QTime(10, 27, 26))}};
    // The guard restores the language even when one of the ASSERT lines below leaves the test
    // early.
    const auto fuente = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const std::pair<const char *, const char *> casos[] = {
        {"nl_NL", "18-12-2026 10:27:26"}, {"ja_JP", "2026/12/18 10:27:26"}, {"cs_CZ", "18.12.26 10:27:26"}};
    for (const auto &[idioma, fecha] : casos) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(idioma)));
        r().MostrarClientesVisores();
        // The list is shown once per language with the same single viewer, so a count of 1 each
        // time also proves that it is refilled and not appended to.
        ASSERT_EQ(r().LVRemotos->topLevelItemCount(), 1);
        EXPECT_EQ(r().LVRemotos->topLevelItem(0)->text(1), QString::fromUtf8(fecha)) << idioma;
    }
}

// The account's key is titled in the language shown, as the user and the password beside it are.
TEST_F(RedTest, TheAccountsKeyIsTitledInTheLanguageShown)
{
    const auto fuente = qScopeGuard([] { testsupport::SwitchLanguage(QStringLiteral("es")); });
    // The title is found through the label's buddy, the key field itself, so the search does not
    // depend on the text under test. If no label has that buddy, the empty string fails the
    // comparison.
    const auto titulo = [this] {
        for (QLabel *l : ventana->findChildren<QLabel *>())
            if (l->buddy() == r().EKey)
                return l->text();
        return QString();
    };
    const std::pair<const char *, const char *> casos[] = {
        {"en_US", "Auth Key"}, {"cs_CZ", "Autorizační klíč"}, {"ja_JP", "認証キー"}, {"nl_NL", "Authenticatiesleutel"}};
    for (const auto &[idioma, texto] : casos) {
        // The window was built before the switch, so its existing label has to be retitled in
        // place.
        testsupport::SwitchLanguage(QString::fromLatin1(idioma));
        EXPECT_EQ(titulo(), QString::fromUtf8(texto)) << idioma;
    }
}

TEST_F(RedTest, WebFormatExtensionsAndBounds)
{
    // Index -1 stands for no format selected and gives an empty extension; 0 to 3 are the valid
    // formats.
    const struct {
        int indice;
        const char *extension;
    } casos[] = {{-1, ""}, {0, "html"}, {1, "json"}, {2, "xml"}, {3, "csv"}};
    for (const auto &caso : casos)
        EXPECT_EQ(TFrmOpciones::ExtensionFormatoWeb(caso.indice), QLatin1String(caso.extension)) << caso.indice;
    // Both entry points must refuse 4 with the same message. Wrapping them in std::function gives
    // the two lambdas one type, which the list needs.
    for (auto llamada : {std::function<void()>([] { TFrmOpciones::ExtensionFormatoWeb(4); }),
                         std::function<void()>([this] { ventana->EstablecerFormatoWeb(4); })}) {
        try {
            llamada();
            // Reached only when the call did not throw.
            ADD_FAILURE() << "no error";
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QLatin1String("Web file format 4 index out of bounds (max: 3)"));
        }
    }
}

// The loaded format is selected, with the HTML options only for HTML; no format selected leaves none.
TEST_F(RedTest, LoadedWebFormatIsSelectedWithItsOptions)
{
    const struct {
        QByteArray clave;
        int formato;
        bool html;
    } casos[] = {{"WebLiveFileFormat=3", 3, false}, {"WebLiveFileFormat=0", 0, true}, {"WebLiveFileFormat=2", 2, false}};
    // One window loads all three files, so each load has to replace the last selection: 3, 0, 2
    // makes the HTML options appear and then go away again.
    for (const auto &caso : casos) {
        ventana->CargarConfiguracion(dir.write(QStringLiteral("web.ini"), "[CONFIGURACION]\r\n" + caso.clave + "\r\n"));
        EXPECT_EQ(ventana->FormatoWeb(), caso.formato);
        // Visibility is asked relative to the radio group's parent, so whether the page around it
        // is in front does not matter.
        EXPECT_EQ(r().pnlHtmlOptions->isVisibleTo(r().rgWebFileFormat->parentWidget()), caso.html) << caso.formato;
    }
    ventana->EstablecerFormatoWeb(-1);
    EXPECT_EQ(ventana->FormatoWeb(), -1);
    EXPECT_EQ(TFrmOpciones::ExtensionFormatoWeb(ventana->FormatoWeb()), QString());
}

}  // namespace
