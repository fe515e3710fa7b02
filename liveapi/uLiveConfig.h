#pragma once

#include "uLiveApi.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace manager {

// The controls an account is shown in; each may be absent but the account list and the save-password box.
struct TLiveConfigControls {
    QComboBox *cuentas = nullptr;
    QCheckBox *guardarPassword = nullptr;
    QLabel *servidor = nullptr;
    QLabel *servidorLive = nullptr;
    QLineEdit *usuario = nullptr;
    QLineEdit *password = nullptr;
    QLineEdit *clave = nullptr;
    QLineEdit *maxReintentos = nullptr;
    QCheckBox *autoSubir = nullptr;
    QCheckBox *enviarEntrenamientos = nullptr;
};

// The results-service accounts of a settings file, one section each ("LIVE_RESULT_" + name), shown in bound
// controls. Password and private key are stored scrambled behind "{kvs}"; an unticked "save password" removes the
// stored password.
class TLiveConfig {
public:
    // The results service's API root and live-stream host when an account names none: there is no public service
    // to point at, so nothing is sent until the club enters its server's address in the account.
    static inline const QString DefaultServer;
    static inline const QString DefaultLiveServer;
    static constexpr int DefaultLivePort = 7081;
    static inline const QString SecretMark = QStringLiteral("{kvs}");

    TLiveConfig(QString settingsFile, TLiveConfigControls controls, TLiveApi *api = nullptr);

    // While it answers true nothing is written (program start-up).
    std::function<bool()> Arrancando;

    const QString &SettingsFile() const { return settingsFile_; }
    void SetApi(TLiveApi *api) { api_ = api; }

    // Resolves an empty name to the current account; the account's section.
    QString GetAccountSection(QString &name) const;
    void LoadAccountList();
    void LoadAccount(const QString &name = {});
    void SaveAccount(const QString &name);
    void DeleteAccount(const QString &name);
    // Every account back to the build's default addresses; an address without a default to go back to is kept.
    void ResetServers();
    // The account shown (the last loaded or saved).
    const QString &CurrentAccount() const { return current_; }

    QString GetUser() const;
    void SetUser(const QString &value);
    QString GetPassword() const;
    void SetPassword(const QString &value);
    QString GetPrivateKey() const;
    void SetPrivateKey(const QString &value);
    QString GetServer() const;
    void SetServer(const QString &value);
    int GetMaxRetry() const;
    void SetMaxRetry(int value);
    bool GetSendPracticeResults() const;
    void SetSendPracticeResults(bool value);

    // The account for a queued upload; its switch follows the send-practice box.
    TLiveAccount Account() const;

    static QString Scramble(const QString &secret);
    static QString Unscramble(const QString &stored, bool olderFormScrambled);

private:
    bool Starting() const { return Arrancando && Arrancando(); }
    void SelectInList(const QString &name);

    QString settingsFile_;
    TLiveConfigControls c_;
    TLiveApi *api_ = nullptr;
    QString current_;
    int connectTimeout_ = 2000;
    std::shared_ptr<std::atomic<bool>> sendPractice_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace manager
