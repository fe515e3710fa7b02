/*
 * Drives the window that sends race results to the web service, against a local HTTPS stub.
 * WebUser fills the account, triggers buttons and then looks at the requests received, the boxes
 * shown, the labels and the ini files. WebUserEnvio adds an event, a championship, two races and
 * their runs, and checks what is sent and in which order. Ventana() creates the window at its
 * first call, so the settings it loads must be in place by then; dropping the window and calling
 * again imitates a restart. Logon comes before the other requests, since it supplies the token.
 */
#include "uFrmWebUser.h"

#include "GuidText.h"
#include "IniFile.h"
#include "LiveApiStub.h"
#include "ModalAnswer.h"
#include "ModeloCarreraTestSupport.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uEvento.h"
#include "uLiveApi.h"
#include "uLiveConfig.h"
#include "uPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QApplication>
#include <QTextEdit>
#include <QThread>

#include <gtest/gtest.h>

using namespace manager;

namespace {

using testsupport::StubThread;

// Every box the window shows, answered with Yes or OK.
struct Boxes {
    Boxes()
    {
        // Installs the handler and keeps the former one, which the destructor puts back. The
        // handler holds this object's address, so the object must stay where it is until then;
        // nested ones are undone in reverse order.
        previous = platform::SetPromptHandler([this](const platform::PromptRequest &r) {
            shown << r;
            return r.buttons.contains(platform::Button::Yes) ? platform::Button::Yes : platform::Button::Ok;
        });
    }
    ~Boxes() { platform::SetPromptHandler(previous); }
    QStringList Texts() const
    {
        QStringList t;
        for (const auto &r : shown)
            t << r.text;
        return t;
    }
    QList<platform::PromptRequest> shown;
    platform::PromptHandler previous;
};

// The service's signature form: 32 hexadecimal digits in capitals. Tests build the expected value
// with it from user and key, as in pepek3y.
QByteArray Md5Upper(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper();
}

// Fixture with one account, club, whose address points at the stub. Tests may change cuentas,
// perfil or the account's ini section before the first Ventana() call; afterwards the window must
// be dropped for a change to be loaded.
class WebUser : public testsupport::ModeloCarrera {
protected:
    void SetUp() override
    {
        ModeloCarrera::SetUp();
        cuentas = folder.IniPath();
        // Accounts and profile share one file unless a test sets perfil to another.
        perfil = cuentas;
        platform::IniFile(cuentas).writeString(QStringLiteral("LIVE_RESULT_club"), QStringLiteral("server"),
                                               QString::fromLatin1(server.Api()));
        api.ConnectTimeout = 3000;
    }
    void TearDown() override
    {
        // The window holds a pointer to datos, so it has to go before the base class takes its
        // data down.
        ventana.reset();
        ModeloCarrera::TearDown();
    }

    // Returns the one window, building it with the account club loaded if there is none. After
    // ventana.reset() the next call reads everything from the ini files again.
    TFrmWebUser &Ventana()
    {
        if (!ventana) {
            TFrmWebUser::Opciones o;
            o.ficheroCuentas = cuentas;
            o.ficheroPerfil = perfil;
            o.datos = datos.get();
            // An empty optional stands for a cancelled question; an empty string is an answer.
            o.PedirServidor = [this](const QString &) { return respuestaServidor; };
            o.GenerarJsonPrueba = [this](int pruebaId, const QString &fichero) {
                // A race id missing from jsonPruebas plays the race whose data is not available.
                // Empty data counts as failure too, because write then returns 0.
                if (!jsonPruebas.contains(pruebaId))
                    return false;
                QFile f(fichero);
                return f.open(QIODevice::WriteOnly) && f.write(jsonPruebas.value(pruebaId)) > 0;
            };
            ventana = std::make_unique<TFrmWebUser>(nullptr, api, std::move(o));
            ventana->CargarCuenta(QStringLiteral("club"));
        }
        return *ventana;
    }
    void Cuenta(const QString &user, const QString &pwd, const QString &key, bool guardar = true)
    {
        Ventana().EUser->setText(user);
        Ventana().EPwd->setText(pwd);
        Ventana().EKey->setText(key);
        Ventana().ChkSavePwd->setChecked(guardar);
    }
    // Logs on with id 7 and token T. The password has a blank and an ampersand, so the form
    // encoding gets tested too.
    void LogOn()
    {
        server.Serve(QStringLiteral("userLogon"), 200, R"({"id": 7, "token": "T"})");
        Cuenta(QStringLiteral("pepe"), QStringLiteral("p w&d"), QStringLiteral("k3y"));
        // Calling the handler directly lets a failed request reach the test as an exception, while
        // click() on the button ends in a box.
        Ventana().BtnTestClick();
    }
    QString Ini(const QString &file, const QString &key) const
    {
        return platform::IniFile(file).readString(QStringLiteral("LIVE_RESULT_club"), key);
    }
    // Writes a real picture and pads it with zero bytes to the size asked for. The size must not
    // be below that of the saved 4 x 4 picture, since padding can only lengthen the file.
    QString Logo(qint64 bytes)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QString path = folder.dir.file(QStringLiteral("logo%1.png").arg(bytes));
        EXPECT_TRUE(image.save(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::Append));
        // Bytes after the picture's end are ignored by readers and make the file the size wanted.
        f.write(QByteArray(bytes - f.size(), '\0'));
        return path;
    }

    StubThread server;
    // The window works on this same object, so tests can set its timeouts beforehand and read from
    // BaseUrl which address the window chose.
    TLiveApi api;
    QString cuentas;
    QString perfil;
    QMap<int, QByteArray> jsonPruebas;
    std::optional<QString> respuestaServidor;
    std::unique_ptr<TFrmWebUser> ventana;
};

TEST_F(WebUser, LogonShowsTheUserIdSavesTheAccountAndSignsTheForm)
{
    LogOn();
    EXPECT_EQ(Ventana().lLogon->text(), QStringLiteral("Logged on. UID=7"));
    EXPECT_TRUE(Ventana().lLogon->styleSheet().contains(QStringLiteral("#008000")));
    ASSERT_EQ(server.Names(), QStringList{QStringLiteral("userLogon")});
    const QByteArray request = server.Requests().first();
    EXPECT_TRUE(request.contains("Accept-Encoding: identity\r\n"));
    const QByteArray body = request.mid(request.indexOf("\r\n\r\n") + 4);
    // The signature is the MD5 of user and key joined without a separator. The key itself is not
    // sent, and the password goes percent-encoded: the blank as %20, the ampersand as %26.
    EXPECT_EQ(body, "user=pepe&signature=" + Md5Upper("pepek3y") + "&pwd=p%20w%26d");

    EXPECT_EQ(Ini(cuentas, QStringLiteral("usr")), QStringLiteral("pepe"));
    EXPECT_TRUE(Ini(cuentas, QStringLiteral("key")).startsWith(TLiveConfig::SecretMark));
    EXPECT_TRUE(Ini(cuentas, QStringLiteral("pwd")).startsWith(TLiveConfig::SecretMark));
    QFile file(cuentas);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("k3y")) << "the key is stored scrambled";
    EXPECT_FALSE(text.contains("p w&d")) << "the password is stored scrambled";
}

TEST_F(WebUser, TheServiceAddressIsShownSetCheckedAndComesBackAfterReopening)
{
    Boxes boxes;
    const QString inicial = QString::fromLatin1(server.Api());
    EXPECT_EQ(Ventana().lServer->text(), inicial);
    EXPECT_FALSE(Ventana().PageEnvio->isAncestorOf(Ventana().lServer)) << "shown beside the account, on no page";

    // Refused: the box says why; the account keeps its address.
    for (const char *mala : {"http://inseguro.example/api", "resultados.example/api", "https://"}) {
        boxes.shown.clear();
        respuestaServidor = QString::fromLatin1(mala);
        Ventana().BtnServidor->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("La dirección del servicio de resultados debe empezar por "
                                                            "https:// seguido del nombre del servidor")})
            << mala;
        EXPECT_EQ(Ventana().lServer->text(), inicial);
        EXPECT_EQ(Ini(cuentas, QStringLiteral("server")), inicial);
    }
    // Cancelled: nothing changes.
    respuestaServidor.reset();
    Ventana().BtnServidor->click();
    EXPECT_EQ(Ini(cuentas, QStringLiteral("server")), inicial);

    struct Caso {
        const char *respuesta, *guardada;
    };
    // Blanks around an address are trimmed before it is kept. An empty answer is accepted without
    // a box and clears the address.
    for (const Caso &c : {Caso{"  https://nuevo.example/api  ", "https://nuevo.example/api"}, Caso{"", ""}}) {
        SCOPED_TRACE(c.respuesta);
        boxes.shown.clear();
        respuestaServidor = QString::fromLatin1(c.respuesta);
        Ventana().BtnServidor->click();
        EXPECT_TRUE(boxes.shown.isEmpty());
        EXPECT_EQ(Ventana().lServer->text(), QLatin1String(c.guardada));
        EXPECT_EQ(api.BaseUrl, QByteArray(c.guardada));
        EXPECT_EQ(Ini(cuentas, QStringLiteral("server")), QLatin1String(c.guardada));
        // Saved, closed and opened again: the same address, for the window and the client.
        Ventana().done(QDialog::Accepted);
        ventana.reset();
        // A wrong value is planted first, so the check below passes only if the reopened window
        // sets the client's address itself.
        api.BaseUrl = "https://other.example/api";
        EXPECT_EQ(Ventana().lServer->text(), QLatin1String(c.guardada));
        EXPECT_EQ(api.BaseUrl, QByteArray(c.guardada));
    }
}

// Without an address, or with one nobody answers at, the user reads one message in the program's language.
TEST_F(WebUser, NoAddressOrNoServerGiveOnePlainMessageInTheProgramsLanguage)
{
    struct Caso {
        const char *idioma, *servidor, *mensaje;
    };
    // Port 1 of the loopback address stands for a server that does not answer.
    const Caso casos[] = {
        {"es", "", "No se ha indicado la dirección del servicio de resultados. Escríbala en la cuenta"},
        {"en_US", "", "No address of the results service has been given. Enter it in the account"},
        {"es", "https://127.0.0.1:1/api", "El servicio de resultados no responde. Revise la conexión a internet"},
        {"en_US", "https://127.0.0.1:1/api", "The results service does not answer. Check the internet connection"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.idioma) + " " + c.servidor);
        // For Spanish a false result is accepted; for another language it ends the test, since the
        // messages could not match.
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.idioma)) || QLatin1String(c.idioma) == QLatin1String("es"));
        platform::IniFile(cuentas).writeString(QStringLiteral("LIVE_RESULT_club"), QStringLiteral("server"),
                                               QString::fromLatin1(c.servidor));
        // The window goes after the ini is changed, so that Cuenta builds a new one that loads
        // this row's address.
        ventana.reset();
        Cuenta(QStringLiteral("pepe"), QStringLiteral("p"), QStringLiteral("k"));
        Boxes boxes;
        Ventana().BtnTest->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_EQ(Ventana().lLogon->text(), QStringLiteral("Logon failed"));
    }
    // The language holds for the whole process, and other tests compare Spanish texts.
    platform::SetLanguage(QStringLiteral("es"));
    EXPECT_TRUE(server.Requests().isEmpty());
}

// A server that stays silent: the logon ends at the silence bound, told as the line going quiet, and the window
// keeps answering meanwhile, with its progress box. The stub drops the connection much later. (One that trickles
// keeps the request going until the box's cancel, below.)
TEST_F(WebUser, ASilentServerEndsTheLogonAtTheSilenceBoundAndTheWindowKeepsAnswering)
{
    api.SilenceTimeout = 2000;
    struct Caso {
        const char *nombre;
        testsupport::HttpStub::Response respuesta;
    };
    for (const Caso &c : {Caso{"silent", {200, {}, true, {}, 0, 12000}}}) {
        SCOPED_TRACE(c.nombre);
        server.Serve(QStringLiteral("userLogon"), c.respuesta);
        Cuenta(QStringLiteral("pepe"), QStringLiteral("p"), QStringLiteral("k"));
        Boxes boxes;
        testsupport::Latido latido(Ventana());
        QElapsedTimer reloj;
        reloj.start();
        Ventana().BtnTest->click();
        const qint64 ms = reloj.elapsed();
        // The lower limit leaves 100 ms of timer slack under the 2000 set above. The upper one
        // stays far from the stub's 12000, so the end must come from the client.
        EXPECT_GE(ms, 1900);
        EXPECT_LT(ms, 4500);
        // click() returns when the logon is over, so what latido saw was handled during the wait.
        EXPECT_LE(latido.MayorHueco(), 200);
        EXPECT_TRUE(latido.visto);
        EXPECT_EQ(boxes.Texts(), QStringList{TextoFalloLiveApi(LiveApiFallo::Silencio)});
        EXPECT_EQ(Ventana().lLogon->text(), QStringLiteral("Logon failed"));
    }
}

TEST_F(WebUser, TheProgressBoxCancelsTheLogonAndTheSendThatNeedsIt)
{
    server.Serve(QStringLiteral("userLogon"), {200, {}, false, {}, 500, 12000});
    Cuenta(QStringLiteral("pepe"), QStringLiteral("p"), QStringLiteral("k"));
    Boxes boxes;
    const auto cancelar = [this](QProgressDialog &progreso) {
        // Meanwhile the user's clicks on the window start nothing.
        const QPoint centro = Ventana().BtnTest->rect().center();
        // A button reacts to a press followed by a release, so both are sent. A click that got
        // through would start one more logon and show up in the list of names at the end.
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent evento(tipo, centro, Ventana().BtnTest->mapToGlobal(centro), Qt::LeftButton,
                               tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(Ventana().BtnTest, &evento);
        }
        for (QPushButton *boton : progreso.findChildren<QPushButton *>())
            boton->click();
    };
    {
        testsupport::Latido latido(Ventana(), cancelar);
        QElapsedTimer reloj;
        reloj.start();
        Ventana().BtnTest->click();
        EXPECT_TRUE(latido.visto);
        // Well under the stub's 12000, so the cancel ended the wait and not the server.
        EXPECT_LT(reloj.elapsed(), 2500);
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Operación cancelada")});
        EXPECT_EQ(Ventana().lLogon->text(), QStringLiteral("Logon failed"));
    }
    // Sending logs on first: cancelled there, nothing else goes.
    boxes.shown.clear();
    {
        testsupport::Latido latido(Ventana(), cancelar);
        // The failed logon left no token, so the send begins with a logon of its own and
        // cancelling that one stops it: two userLogon requests and no event.
        Ventana().BtnEnviar->click();
        EXPECT_TRUE(latido.visto);
    }
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Operación cancelada")});
    EXPECT_EQ(server.Names(), (QStringList{QStringLiteral("userLogon"), QStringLiteral("userLogon")}));
}

TEST_F(WebUser, UntickingSavePasswordRemovesTheStoredPasswordOnClose)
{
    LogOn();
    ASSERT_FALSE(Ini(cuentas, QStringLiteral("pwd")).isEmpty());
    Ventana().ChkSavePwd->setChecked(false);
    // Closing is what saves the account. Only the password depends on the tick; the key stays in
    // the file.
    Ventana().done(QDialog::Accepted);
    EXPECT_TRUE(Ini(cuentas, QStringLiteral("pwd")).isEmpty());
    EXPECT_FALSE(Ini(cuentas, QStringLiteral("key")).isEmpty());
}

TEST_F(WebUser, RefusedLogonsAndAMissingUser)
{
    Boxes boxes;
    Cuenta(QString(), QStringLiteral("p"), QStringLiteral("k"));
    Ventana().BtnTestClick();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("Debe indicar un nombre de usuario")});
    EXPECT_TRUE(server.Requests().isEmpty());

    struct Case {
        int status;
        QByteArray body;
    };
    // An HTTP error and a good reply with user id 0 both count as a refused logon.
    for (const Case &c : {Case{500, "down"}, Case{200, R"({"id": 0, "token": "t"})"}}) {
        SCOPED_TRACE(c.body.constData());
        server.Serve(QStringLiteral("userLogon"), c.status, c.body);
        Cuenta(QStringLiteral("pepe"), QStringLiteral("p"), QStringLiteral("k"));
        // Whether the call throws is left open here; the label has to show the failure in both
        // cases.
        try {
            Ventana().BtnTestClick();
        } catch (const std::exception &) {
        }
        EXPECT_EQ(Ventana().lLogon->text(), QStringLiteral("Logon failed"));
        EXPECT_TRUE(Ventana().lLogon->styleSheet().contains(QStringLiteral("#ff0000")));
    }
}

TEST_F(WebUser, SendingWithoutAccountDataShowsTheLogonErrorAndSendsNothing)
{
    Boxes boxes;
    Cuenta(QString(), QString(), QString());
    // With nothing to log on with, the send ends at its logon step and the exception leaves the
    // handler.
    EXPECT_THROW(Ventana().BtnEnviarClick(), std::exception);
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(WebUser, LogoLimitIsFiftyKilobytes)
{
    LogOn();
    struct Case {
        qint64 bytes;
        bool sent;
        QString box;
    };
    // The limit is 50 x 1024 = 51200 bytes, itself allowed. One byte more is 50.001 KB, which
    // rounds to 50.0, so the refusal names the same figure twice.
    for (const Case &c : {Case{51200, true, QStringLiteral("Información actualizada con éxito")},
                          Case{51201, false,
                               QStringLiteral("El tamaño del logo (50.0 KB) es superior al máximo permitido (50.0 KB)")}}) {
        SCOPED_TRACE(c.bytes);
        Boxes boxes;
        server.Serve(QStringLiteral("userSettings"), 200, "{}");
        const qsizetype before = server.Requests().size();
        Ventana().ELogo->setText(Logo(c.bytes));
        EXPECT_EQ(Ventana().TamanoLogo, c.bytes);
        // isHidden looks at the label's own state. isVisible would be false anyway, because this
        // test never shows the window.
        EXPECT_FALSE(Ventana().lLogoSize->isHidden());
        EXPECT_EQ(Ventana().lLogoSize->text(), QStringLiteral("50.0 KB / max 50KB"));
        Ventana().BtnActualizarClick();
        EXPECT_EQ(boxes.Texts(), QStringList{c.box});
        EXPECT_EQ(server.Requests().size(), before + (c.sent ? 1 : 0));
    }
}

TEST_F(WebUser, ProfileTextsLoseAngleBracketsWhenTypedAndWhenSent)
{
    LogOn();
    // Sent one key at a time, because the brackets are dropped as they are typed: the 11
    // characters leave the 7 of bClub/b.
    for (const QChar c : QStringLiteral("<b>Club</b>")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(Ventana().EDisplayName, &press);
    }
    EXPECT_EQ(Ventana().EDisplayName->text(), QStringLiteral("bClub/b"));
    // setText sends no key events, so this text gets into the field without having been typed; the
    // request must be free of brackets all the same.
    Ventana().ESlogan->setText(QStringLiteral("a<script>b"));
    server.Serve(QStringLiteral("userSettings"), 200, "{}");
    Boxes boxes;
    Ventana().BtnActualizarClick();
    const QByteArray request = server.Requests().last();
    EXPECT_TRUE(request.contains("ascriptb"));
    EXPECT_FALSE(request.contains("<script>"));
    EXPECT_FALSE(request.contains("name=\"logo\"")) << "no logo named: no logo part";
}

TEST_F(WebUser, ProfileAndAutoLiveInTheSettingsFileInUseAndComeBack)
{
    // Set before the first Ventana() call, which copies the path into the window's options. From
    // here on, user and key belong in cuentas, profile and auto in perfil.
    perfil = folder.dir.file(QStringLiteral("otro.ini"));
    Cuenta(QStringLiteral("pepe"), QString(), QStringLiteral("k"));
    Ventana().EDisplayName->setText(QStringLiteral("Club Slot"));
    Ventana().EWWW->setText(QStringLiteral("https://club.example"));
    Ventana().ChkAuto->setChecked(true);
    Ventana().done(QDialog::Accepted);

    EXPECT_EQ(Ini(perfil, QStringLiteral("displayName")), QStringLiteral("Club Slot"));
    EXPECT_EQ(Ini(perfil, QStringLiteral("auto")), QStringLiteral("1"));
    EXPECT_TRUE(Ini(cuentas, QStringLiteral("displayName")).isEmpty());
    EXPECT_EQ(Ini(cuentas, QStringLiteral("usr")), QStringLiteral("pepe"));
    EXPECT_TRUE(Ini(perfil, QStringLiteral("usr")).isEmpty());

    ventana.reset();
    EXPECT_EQ(Ventana().EDisplayName->text(), QStringLiteral("Club Slot"));
    EXPECT_EQ(Ventana().EWWW->text(), QStringLiteral("https://club.example"));
    EXPECT_TRUE(Ventana().SubirAutomaticamente());
    EXPECT_EQ(Ventana().EUser->text(), QStringLiteral("pepe"));
}

TEST_F(WebUser, AccountsAreAddedAndDeletedAfterTheQuestion)
{
    Cuenta(QStringLiteral("pepe"), QString(), QStringLiteral("k"));
    Ventana().EDisplayName->setText(QStringLiteral("Viejo"));
    // Closing saves club, so the second window finds it in the accounts file.
    Ventana().done(QDialog::Accepted);
    ventana.reset();
    // A new account starts empty and is listed in order.
    TFrmWebUser::Opciones o;
    o.ficheroCuentas = cuentas;
    o.ficheroPerfil = perfil;
    o.PedirNombreCuenta = [] { return std::optional<QString>(QStringLiteral("alfa")); };
    // Built without datos or a server question, which adding and deleting accounts do not need
    // here.
    TFrmWebUser w(nullptr, api, o);
    w.BtnAddCuentaClick();
    EXPECT_EQ(w.CBCuenta->currentText(), QStringLiteral("alfa"));
    EXPECT_TRUE(w.EUser->text().isEmpty());
    EXPECT_TRUE(w.EDisplayName->text().isEmpty());
    EXPECT_GE(w.CBCuenta->findText(QStringLiteral("club")), 0);
    EXPECT_LT(w.CBCuenta->findText(QStringLiteral("alfa")), w.CBCuenta->findText(QStringLiteral("club")));

    w.CBCuenta->setCurrentIndex(w.CBCuenta->findText(QStringLiteral("club")));
    EXPECT_EQ(w.EUser->text(), QStringLiteral("pepe"));
    Boxes boxes;
    // Boxes answers the question with Yes, so the section is deleted from the ini.
    w.BtnBorrarCuentaClick();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral(
                                 "Se borrará solo la configuración de la cuenta. La información seguirá disponible en la web")});
    EXPECT_FALSE(platform::IniFile(cuentas).sectionExists(QStringLiteral("LIVE_RESULT_club")));
    EXPECT_LT(w.CBCuenta->findText(QStringLiteral("club")), 0);
}

TEST_F(WebUser, ProfileRedirectsOnlyToHttpsAndTheTokenStaysWithItsHost)
{
    LogOn();
    const QByteArray other = server.Api().replace("127.0.0.1", "localhost") + "/api.php?rquest=race";
    struct Case {
        QByteArray location;
        QString box;
        qsizetype requests;  // after the logon
    };
    QByteArray plain = other;
    plain.replace("https://", "http://");
    // Following the HTTPS redirect gives two requests, the profile and its repetition at the new
    // address; the plain HTTP one is refused after the first.
    for (const Case &c : {Case{other, QStringLiteral("Información actualizada con éxito"), 2},
                          Case{plain, QStringLiteral("No se ha podido completar el envío. Redirect refused: the new "
                                                     "address is not HTTPS"),
                               1}}) {
        SCOPED_TRACE(c.location.constData());
        // Status 307 asks the client to repeat the same method and body at the address in
        // Location.
        server.Serve(QStringLiteral("userSettings"), 307, "", "Location: " + c.location + "\r\n");
        server.Serve(QStringLiteral("race"), 200, "{}");
        const qsizetype before = server.Requests().size();
        Boxes boxes;
        Ventana().BtnActualizarClick();
        EXPECT_EQ(boxes.Texts(), QStringList{c.box});
        const QList<QByteArray> requests = server.Requests();
        ASSERT_EQ(requests.size(), before + c.requests);
        EXPECT_TRUE(requests.at(before).contains("Kolvar-Token: T\r\n"));
        if (c.requests == 2) {
            EXPECT_FALSE(requests.last().contains("Kolvar-Token")) << "no token to another host";
        }
    }
}

TEST_F(WebUser, AServerOfAnUnknownAuthorityIsRefused)
{
    // The system's store, which does not hold the test authority.
    TLiveApi::SetCaBundle({});
    Cuenta(QStringLiteral("pepe"), QStringLiteral("p"), QStringLiteral("k"));
    try {
        Ventana().BtnTestClick();
        ADD_FAILURE() << "logged on to an unchecked server";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QLatin1String("certificate"), Qt::CaseInsensitive)) << e.what();
    }
    EXPECT_EQ(Ventana().lLogon->text(), QStringLiteral("Logon failed"));
    // The certificate is rejected during the TLS handshake, before the request with user and
    // password is sent.
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST_F(WebUser, ChampionshipIsPublishedOnlyWhenTheServiceDoesNotKnowIt)
{
    LogOn();
    TCampeonato c;
    c.nombre = QStringLiteral("Liga");
    const QString carpeta = folder.dir.file(QStringLiteral("web"));
    QDir().mkpath(carpeta);
    QFile f(QDir(carpeta).filePath(QStringLiteral("championship.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    f.close();
    // The question whether the service knows the championship carries user, GUID and a signature
    // over user, GUID and key in that order. Its name differs from the upload's, so the counts
    // below take in uploads alone.
    const QString existe = QStringLiteral("championshipKolvar&user=pepe&id=") + platform::GuidMemoryHex(c.guid_code) +
                           QStringLiteral("&signature=") +
                           QString::fromLatin1(Md5Upper("pepe" + platform::GuidMemoryHex(c.guid_code).toLatin1() + "k3y"));
    server.Serve(QStringLiteral("championship"), 200, R"({"ch_id": 5})");
    struct Case {
        int status;
        bool sent;
        bool error;
    };
    // 200 means known and nothing is uploaded; 404 means unknown and it is; 500 is an error, so a
    // server in trouble does not cause an upload.
    for (const Case &k : {Case{200, false, false}, Case{404, true, false}, Case{500, false, true}}) {
        SCOPED_TRACE(k.status);
        server.Serve(existe, k.status, k.status == 200 ? "{}" : "no");
        const qsizetype before = server.Names().count(QStringLiteral("championship"));
        bool error = false;
        try {
            Ventana().PublicarCampeonatoSiNuevo(c, carpeta);
        } catch (const std::exception &) {
            error = true;
        }
        EXPECT_EQ(error, k.error);
        EXPECT_EQ(server.Names().count(QStringLiteral("championship")), before + (k.sent ? 1 : 0));
    }
    EXPECT_EQ(Ventana().IdCampeonatoWeb, 5);
}

TEST_F(WebUser, ARunIsNotSentBeforeLogon)
{
    // No logon was made, so there is no token and the call must fail before anything is sent.
    EXPECT_THROW(Ventana().EnviarSerie(folder.IniPath(), QStringLiteral("Final"), QDate(2026, 1, 2), QUuid::createUuid(), 3),
                 std::exception);
    EXPECT_TRUE(server.Requests().isEmpty());
}

// An event with a championship race and a plain race, their runs and files.
class WebUserEnvio : public WebUser {
protected:
    void SetUp() override
    {
        WebUser::SetUp();
        campeonato.nombre = QStringLiteral("Liga");
        campeonato.clase_id = 0;
        campeonato.Grabar(db());
        CarpetaCampeonato = folder.dir.file(QStringLiteral("web"));
        QDir().mkpath(CarpetaCampeonato);
        Escribir(QDir(CarpetaCampeonato).filePath(QStringLiteral("championship.json")), "{\"ch\":1}");

        a = Prueba(QStringLiteral("Ronda A"));
        b = Prueba(QStringLiteral("Ronda B"));
        evento = std::make_unique<TEvento>(*datos);
        evento->nombre = QStringLiteral("Dia de club");
        evento->Pruebas = {{a->nombre, a->prueba_id}, {b->nombre, b->prueba_id}};
        evento->Grabar();
        QDir().mkpath(evento->Carpeta());
        Escribir(QDir(evento->Carpeta()).filePath(QStringLiteral("event.json")), "{\"ev\":1}");
        for (auto *p : {a.get(), b.get()}) {
            p->Cargar();
            jsonPruebas[p->prueba_id] = "{\"race\":" + QByteArray::number(p->prueba_id) + "}";
        }
        // The blanks around the name are there for the trimming check, and Manga 2 gets no file.
        serieA1 = Serie(a->prueba_id, QStringLiteral(" Manga 1 "), true);
        serieA2 = Serie(a->prueba_id, QStringLiteral("Manga 2"), false);
        serieB1 = Serie(b->prueba_id, QStringLiteral("Final"), true);

        // Each kind of reply has its own id, so a value stored in the wrong place would show.
        server.Serve(QStringLiteral("event"), 200, R"({"ev_id": 11})");
        server.Serve(QStringLiteral("championship"), 200, R"({"ch_id": 12})");
        server.Serve(QStringLiteral("race"), 200, R"({"rc_id": 13})");
        server.Serve(QStringLiteral("run"), 200, R"({"run_id": 14})");
        // This also builds the window, and each test of the fixture finds userLogon as its first
        // request.
        LogOn();
    }
    // Returns nothing because ASSERT_TRUE can only be used in a function without a result. The
    // file is closed when f ends.
    static void Escribir(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Adds a run to the race and returns its new id. The run's data file, when wanted, is named by
    // that id in the race's folder: run 5 gives 5.json.
    int Serie(int pruebaId, const QString &nombre, bool conFichero)
    {
        const int id = int(platform::SqlInsert(
            db(), QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera, descripcion) VALUES (:p, 0, :d)"),
            {{QStringLiteral(":p"), pruebaId}, {QStringLiteral(":d"), nombre}}));
        // The race is loaded to learn its folder, which may not exist yet.
        TPrueba p(*datos);
        p.prueba_id = pruebaId;
        p.Cargar();
        QDir().mkpath(p.Carpeta());
        if (conFichero)
            Escribir(QDir(p.Carpeta()).filePath(QStringLiteral("%1.json").arg(id)), "{\"run\":1}");
        return id;
    }
    // Chooses everything to send. The window receives pointers to the fixture's objects, so they
    // have to live until it is dropped in TearDown.
    void Preparar()
    {
        Ventana().SetTipoEnvio(QStringLiteral("Evento"));
        Ventana().SetCampeonato(&campeonato);
        Ventana().CarpetaCampeonato = CarpetaCampeonato;
        // SetEvento after SetCampeonato: both are sent, the event first.
        Ventana().SetEvento(evento.get());
        Ventana().SetPruebas({{a->nombre, a->prueba_id, true}, {b->nombre, b->prueba_id, true}});
    }
    // Uses ventana directly because a const method cannot build it; SetUp has done so by logging
    // on.
    QString Log() const { return ventana->MLog->toPlainText(); }
    bool MLogHtmlHasRed() const { return ventana->MLog->toHtml().contains(QStringLiteral("#ff0000")); }

    TCampeonato campeonato;
    QString CarpetaCampeonato;
    std::unique_ptr<TPrueba> a, b;
    std::unique_ptr<TEvento> evento;
    int serieA1 = 0, serieA2 = 0, serieB1 = 0;
};

TEST_F(WebUserEnvio, SendsEventChampionshipRacesAndRunsInOrder)
{
    Preparar();
    Boxes boxes;
    Ventana().BtnEnviarClick();
    // Each race is followed by its own runs before the next race. Ronda A has one run here, as
    // Manga 2 has no file.
    EXPECT_EQ(server.Names(), (QStringList{QStringLiteral("userLogon"), QStringLiteral("event"),
                                           QStringLiteral("championship"), QStringLiteral("race"),
                                           QStringLiteral("run"), QStringLiteral("race"), QStringLiteral("run")}));
    // A run without its file is logged and the race's other runs still go; that is no failure of the send.
    EXPECT_TRUE(Log().contains(QStringLiteral("Error subiendo la carrera Manga 2. Fichero de datos")));
    EXPECT_TRUE(MLogHtmlHasRed());
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("El envío se ha completado con éxito")});
    EXPECT_EQ(Ventana().IdEventoWeb, 11);
    EXPECT_EQ(Ventana().IdCampeonatoWeb, 12);

    const QList<QByteArray> requests = server.Requests();
    // By the order above: 0 logon, 1 event, 2 championship, 3 race A, 4 its run, 5 race B, 6 its
    // run.
    const QByteArray run = requests.at(4);
    EXPECT_TRUE(run.contains("Manga 1")) << "the run's name is trimmed";
    EXPECT_FALSE(run.contains(" Manga 1 "));
    EXPECT_LT(run.indexOf("name=\"run_name\""), run.indexOf("name=\"signature\""));
    const QByteArray race = requests.at(3);
    EXPECT_TRUE(race.contains(QStringLiteral("race.%1.json").arg(a->prueba_id).toLatin1()));
    EXPECT_TRUE(race.contains("application/octet-stream"));
    EXPECT_FALSE(race.contains("name=\"ch_guid\"")) << "a race outside a championship sends no championship";
    EXPECT_TRUE(race.contains("name=\"ev_guid\""));
}

TEST_F(WebUserEnvio, AFailedChampionshipOrRaceEndsWithTheProblemsBox)
{
    Preparar();
    server.Serve(QStringLiteral("championship"), 500, "boom");
    jsonPruebas.remove(b->prueba_id);  // no race window for B
    Boxes boxes;
    Ventana().BtnEnviarClick();
    // One box when the championship fails and one at the end. The race that was not available goes
    // to the log alone.
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_TRUE(boxes.Texts().first().startsWith(QStringLiteral("Error enviando información del campeonato: ")));
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("Se han encontrado problemas al realizar el envío. Revise el log"));
    EXPECT_TRUE(Log().contains(QStringLiteral("Ronda B NO ENVIADA. Información aún no disponible")));
    EXPECT_EQ(server.Names().count(QStringLiteral("race")), 1) << "race A still goes after the championship failed";
}

// Every race went up but the championship did not: the standings online are stale, so the send is not a success.
TEST_F(WebUserEnvio, AFailedChampionshipAloneStillEndsWithTheProblemsBox)
{
    Preparar();
    server.Serve(QStringLiteral("championship"), 500, "boom");
    Boxes boxes;
    Ventana().BtnEnviarClick();
    EXPECT_EQ(server.Names().count(QStringLiteral("race")), 2) << "both races go";
    ASSERT_EQ(boxes.Texts().size(), 2);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("Se han encontrado problemas al realizar el envío. Revise el log"));
}

TEST_F(WebUserEnvio, ARaceWithoutGuidIsLoggedAndTheOthersStillGo)
{
    // The GUID is cleared in the table behind the loaded object; the window knows the race by name
    // and id, so the send reads it from the database.
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET guid_code=NULL WHERE prueba_id=:p"),
                      {{QStringLiteral(":p"), a->prueba_id}});
    Preparar();
    Boxes boxes;
    Ventana().BtnEnviarClick();
    EXPECT_TRUE(Log().contains(QStringLiteral("No se ha podido enviar la información de la prueba: Ronda A. Error: "
                                              "Información de la prueba no enviada. Vuelva a grabar la prueba para "
                                              "generar un nuevo identificador")));
    EXPECT_EQ(server.Names().count(QStringLiteral("race")), 1);
    EXPECT_EQ(boxes.Texts().last(), QStringLiteral("Se han encontrado problemas al realizar el envío. Revise el log"));
}

TEST_F(WebUserEnvio, AnEventReplyWithoutIdStopsTheSend)
{
    Preparar();
    // Id 0 counts as no id. Without the event's id neither championship nor races are sent.
    server.Serve(QStringLiteral("event"), 200, R"({"ev_id": 0})");
    Boxes boxes;
    Ventana().BtnEnviarClick();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral(
                                 "No se ha podido obtener respuesta al enviar la información del evento. Proceso anulado")});
    EXPECT_EQ(server.Names(), (QStringList{QStringLiteral("userLogon"), QStringLiteral("event")}));
}

TEST_F(WebUserEnvio, AnEventWithoutGuidAndNoChampionshipAreSkipped)
{
    Preparar();
    // Never saved, so it has no GUID and is passed over without an error.
    TEvento sinGuardar(*datos);
    sinGuardar.nombre = QStringLiteral("Nuevo");
    Ventana().SetCampeonato(nullptr);
    Ventana().SetEvento(&sinGuardar);
    // With no races left either, the logon is the only request and the send still ends well.
    Ventana().SetPruebas({});
    Boxes boxes;
    Ventana().BtnEnviarClick();
    EXPECT_EQ(server.Names(), QStringList{QStringLiteral("userLogon")});
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("El envío se ha completado con éxito")});
}

}  // namespace
