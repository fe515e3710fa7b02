/*
 * Moves results-service accounts between the sections of a settings file and a set of bound
 * controls, which hold an account's values while it is shown. LoadAccountList fills the list, then
 * LoadAccount reads one section into the controls and passes address and timeout to the bound
 * TLiveApi; SaveAccount writes the controls back. Load, save and delete find their section through
 * GetAccountSection. The send-practice switch is a shared flag, so accounts already handed out by
 * Account keep following it.
 */
#include "uLiveConfig.h"

#include "IniFile.h"
#include "ManagerGlobal.h"
#include "TextFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace manager {

namespace {

const QString LiveSection = QStringLiteral("LIVE_RESULT");
const QString Configuracion = QStringLiteral("CONFIGURACION");

QString Text(const QLineEdit *edit) { return edit ? edit->text() : QString(); }

void SetText(QLineEdit *edit, const QString &value)
{
    if (edit)
        edit->setText(value);
}

}  // namespace

TLiveConfig::TLiveConfig(QString settingsFile, TLiveConfigControls controls, TLiveApi *api)
    : settingsFile_(std::move(settingsFile)), c_(controls), api_(api)
{
    if (c_.enviarEntrenamientos) {
        // The slot holds the shared flag and not this object, and the box is its context: it stays
        // valid if this object goes first and is dropped with the box. The toggled signal comes
        // only on a change, so the present state is copied once by hand.
        auto flag = sendPractice_;
        QObject::connect(c_.enviarEntrenamientos, &QCheckBox::toggled, c_.enviarEntrenamientos,
                         [flag](bool on) { *flag = on; });
        *sendPractice_ = c_.enviarEntrenamientos->isChecked();
    }
}

QString TLiveConfig::Scramble(const QString &secret)
{
    if (secret.isEmpty())
        return {};
    return SecretMark + CifrarTexto(secret.toUtf8(), ClaveCifradoGestor);
}

// Marked text is deciphered without its five-character mark. What unmarked text means depends on
// the field: LoadAccount passes true for the password, whose unmarked form is still ciphered hex,
// and false for the key, whose unmarked form is returned as it stands.
QString TLiveConfig::Unscramble(const QString &stored, bool olderFormScrambled)
{
    QString hex;
    if (stored.startsWith(SecretMark))
        hex = stored.mid(SecretMark.size());
    else if (olderFormScrambled)
        hex = stored;
    else
        return stored;
    // Older files wrote the bytes of the code page; ours are UTF-8.
    return platform::DecodeText(DescifrarTexto(hex, ClaveCifradoGestor));
}

// The resolved name goes back through the argument, and callers use it from there on. A name in
// CONFIGURACION wins over one in CONFIGURATION. For example "Club" gives LIVE_RESULT_Club, while a
// name still empty after both reads gives plain LIVE_RESULT.
QString TLiveConfig::GetAccountSection(QString &name) const
{
    if (name.isEmpty()) {
        platform::IniFile ini(settingsFile_);
        name = ini.readString(QStringLiteral("CONFIGURATION"), QStringLiteral("LiveResult"));
        const QString actual = ini.readString(Configuracion, QStringLiteral("LiveResult"));
        if (!actual.isEmpty())
            name = actual;
    }
    return name.isEmpty() ? LiveSection : LiveSection + QLatin1Char('_') + name;
}

void TLiveConfig::SelectInList(const QString &name)
{
    if (!c_.cuentas)
        return;
    int i = c_.cuentas->findText(name, Qt::MatchFixedString);
    if (i < 0) {
        // The list is sorted without regard to case.
        i = 0;
        // Stops at the first entry not below the name: with Alfa and Delta in the list, Beta
        // passes Alfa, stops at Delta and goes in at index 1.
        while (i < c_.cuentas->count() && c_.cuentas->itemText(i).compare(name, Qt::CaseInsensitive) < 0)
            ++i;
        c_.cuentas->insertItem(i, name);
    }
    // With signals blocked, this selection cannot set off a handler that loads an account again.
    const QSignalBlocker block(c_.cuentas);
    c_.cuentas->setCurrentIndex(i);
}

void TLiveConfig::LoadAccountList()
{
    if (c_.cuentas) {
        QStringList names;
        // Dropping 12 characters removes LIVE_RESULT and its underscore: LIVE_RESULT_Club gives
        // Club, and a bare LIVE_RESULT gives an empty name.
        for (const QString &section : platform::IniFile(settingsFile_).readSections())
            if (section.contains(LiveSection, Qt::CaseInsensitive))
                names << section.mid(12);
        names.sort(Qt::CaseInsensitive);
        const QSignalBlocker block(c_.cuentas);
        c_.cuentas->clear();
        c_.cuentas->addItems(names);
    }
    LoadAccount();
}

void TLiveConfig::LoadAccount(const QString &accountName)
{
    QString name = accountName;
    const QString section = GetAccountSection(name);
    // The resolved name, not the argument: an empty argument stands for the account the file names
    // as current.
    current_ = name;
    SelectInList(name);
    platform::IniFile ini(settingsFile_);
    QString server = ini.readString(section, QStringLiteral("server"), DefaultServer);
    // A stored address that is just the word Server counts as none.
    if (server == QLatin1String("Server"))
        server = DefaultServer;
    connectTimeout_ = ini.readInteger(section, QStringLiteral("maxConnectionTimeout"), 2000);
    // Only address and timeout reach the client here; user, password and key stay in the controls
    // until a logon is given them.
    if (api_) {
        api_->BaseUrl = server.toLatin1();
        api_->ConnectTimeout = connectTimeout_;
    }
    if (c_.servidor)
        c_.servidor->setText(server);
    const bool savePwd = ini.readBool(section, QStringLiteral("SavePwd"), false);
    if (c_.guardarPassword)
        c_.guardarPassword->setChecked(savePwd);
    // An account without a stored password never keeps the one of the account shown before. The stored one is read
    // all the same, so that saving without it deletes a password only when the file had one as this program saw it.
    const QString pwd = ini.readString(section, QStringLiteral("pwd"));
    SetText(c_.password, savePwd ? Unscramble(pwd, true) : QString());
    SetText(c_.usuario, ini.readString(section, QStringLiteral("usr")));
    SetText(c_.clave, Unscramble(ini.readString(section, QStringLiteral("key")), false));
    SetText(c_.maxReintentos, QString::number(ini.readInteger(section, QStringLiteral("liveMaxRetry"), 0)));
    SetSendPracticeResults(ini.readBool(section, QStringLiteral("SendPracticeResutls"), false));
    if (c_.autoSubir)
        c_.autoSubir->setChecked(ini.readBool(section, QStringLiteral("auto"), false));
}

void TLiveConfig::SaveAccount(const QString &accountName)
{
    if (Starting())
        return;
    QString name = accountName;
    const QString section = GetAccountSection(name);
    platform::IniFile ini(settingsFile_);
    platform::IniFile::Batch batch(ini);
    // Saving an account also makes it the file's current one, which an empty name resolves to from
    // then on.
    ini.writeString(Configuracion, QStringLiteral("LiveResult"), name);
    const QString key = Text(c_.clave);
    if (key.isEmpty())
        ini.deleteKey(section, QStringLiteral("key"));
    else
        ini.writeString(section, QStringLiteral("key"), Scramble(key));
    ini.writeString(section, QStringLiteral("usr"), Text(c_.usuario));
    if (c_.maxReintentos)
        ini.writeInteger(section, QStringLiteral("LiveMaxRetry"), GetMaxRetry());
    const bool savePwd = c_.guardarPassword && c_.guardarPassword->isChecked();
    ini.writeBool(section, QStringLiteral("SavePwd"), savePwd);
    ini.writeBool(section, QStringLiteral("SendPracticeResutls"), GetSendPracticeResults());
    if (c_.autoSubir)
        ini.writeBool(section, QStringLiteral("auto"), c_.autoSubir->isChecked());
    if (c_.servidor) {
        if (c_.servidor->text().isEmpty())
            c_.servidor->setText(DefaultServer);
        // The default address is not stored, its key is removed instead: LoadAccount takes
        // DefaultServer for a missing key, so such an account follows the build's default.
        if (c_.servidor->text() != DefaultServer)
            ini.writeString(section, QStringLiteral("server"), c_.servidor->text());
        else
            ini.deleteKey(section, QStringLiteral("server"));
    }
    const QString pwd = Text(c_.password);
    if (savePwd && !pwd.isEmpty())
        ini.writeString(section, QStringLiteral("pwd"), Scramble(pwd));
    else
        ini.deleteKey(section, QStringLiteral("pwd"));
    current_ = name;
}

void TLiveConfig::DeleteAccount(const QString &name)
{
    QString resolved = name;
    const QString section = GetAccountSection(resolved);
    platform::IniFile ini(settingsFile_);
    ini.eraseSection(section);
    QString first;
    if (c_.cuentas) {
        const QSignalBlocker block(c_.cuentas);
        const int i = c_.cuentas->findText(resolved, Qt::MatchFixedString);
        if (i >= 0)
            c_.cuentas->removeItem(i);
        if (c_.cuentas->count() > 0)
            c_.cuentas->setCurrentIndex(0);
        first = c_.cuentas->currentText();
    }
    // Must be written before the LoadAccount below, which gets no name and goes by this entry. It
    // is the first account left in the list, or empty when the list has none or is absent.
    ini.writeString(Configuracion, QStringLiteral("LiveResult"), first);
    if (resolved.compare(current_, Qt::CaseInsensitive) == 0) {
        for (QLineEdit *edit : {c_.usuario, c_.password, c_.clave})
            SetText(edit, {});
        SetSendPracticeResults(false);
        SetText(c_.maxReintentos, QStringLiteral("0"));
        if (c_.guardarPassword)
            c_.guardarPassword->setChecked(false);
        if (c_.servidor)
            c_.servidor->clear();
        if (api_)
            api_->BaseUrl.clear();
        if (c_.autoSubir)
            c_.autoSubir->setChecked(false);
    }
    LoadAccount();
}

void TLiveConfig::ResetServers()
{
    // An address goes back to the build's default only when the build names one: otherwise the address the club
    // entered is all there is, and it stays.
    const bool servidor = !DefaultServer.isEmpty();
    const bool servidorLive = !DefaultLiveServer.isEmpty();
    if (servidor) {
        if (api_)
            api_->BaseUrl = DefaultServer.toLatin1();
        if (c_.servidor)
            c_.servidor->setText(DefaultServer);
    }
    if (servidorLive && c_.servidorLive)
        c_.servidorLive->setText(QStringLiteral("%1:%2").arg(DefaultLiveServer).arg(DefaultLivePort));
    if (!servidor && !servidorLive)
        return;
    platform::IniFile ini(settingsFile_);
    platform::IniFile::Batch batch(ini);
    for (const QString &section : ini.readSections())
        if (section.contains(LiveSection, Qt::CaseInsensitive)) {
            if (servidor)
                ini.deleteKey(section, QStringLiteral("Server"));
            if (servidorLive)
                ini.deleteKey(section, QStringLiteral("liveserver"));
        }
}

QString TLiveConfig::GetUser() const { return Text(c_.usuario); }
void TLiveConfig::SetUser(const QString &value) { SetText(c_.usuario, value); }
QString TLiveConfig::GetPassword() const { return Text(c_.password); }
void TLiveConfig::SetPassword(const QString &value) { SetText(c_.password, value); }
QString TLiveConfig::GetPrivateKey() const { return Text(c_.clave); }
void TLiveConfig::SetPrivateKey(const QString &value) { SetText(c_.clave, value); }
QString TLiveConfig::GetServer() const { return c_.servidor ? c_.servidor->text() : QString(); }

// Changes only the address shown: the bound client keeps its BaseUrl, and the file is written by
// SaveAccount.
void TLiveConfig::SetServer(const QString &value)
{
    if (c_.servidor)
        c_.servidor->setText(value);
}

// Text that is no whole number counts as no retries: " 5 " gives 5, while "abc" or an absent
// control gives 0.
int TLiveConfig::GetMaxRetry() const
{
    bool ok = false;
    const int n = Text(c_.maxReintentos).trimmed().toInt(&ok);
    return ok ? n : 0;
}

void TLiveConfig::SetMaxRetry(int value) { SetText(c_.maxReintentos, QString::number(value)); }

bool TLiveConfig::GetSendPracticeResults() const
{
    return c_.enviarEntrenamientos && c_.enviarEntrenamientos->isChecked();
}

void TLiveConfig::SetSendPracticeResults(bool value)
{
    // The box emits toggled only when its state changes, so the flag is also set directly below.
    // Without a box it stays false whatever value is asked for.
    if (c_.enviarEntrenamientos)
        c_.enviarEntrenamientos->setChecked(value);
    *sendPractice_ = c_.enviarEntrenamientos && value;
}

// The texts are copies, but the switch is shared: if the box is unticked after an upload was
// queued, TEntrenamientoRequest::Execute reads false and sends nothing. The timeout is the one
// last loaded from the file, as no control shows it.
TLiveAccount TLiveConfig::Account() const
{
    TLiveAccount a;
    a.user = GetUser();
    a.password = GetPassword();
    a.privateKey = GetPrivateKey();
    a.server = GetServer().toLatin1();
    a.connectTimeout = connectTimeout_;
    a.sendPractice = sendPractice_;
    return a;
}

}  // namespace manager
