#pragma once

// The network pages of the options window: the results-service account and live stream ("Live"), the service for
// remote viewers ("Remoto") and the results file written for a web folder ("Web output"). What they drive in the
// race window goes through IServicioRed.

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace manager {
class TLiveApi;
class TLiveConfig;
enum class LiveApiFallo;
}  // namespace manager

namespace timing {

class TPaginaAjustes;
struct TAjustes;

// The race window's network services as the pages drive them; without one the pages only edit settings.
class IServicioRed {
public:
    virtual ~IServicioRed() = default;
    virtual void EscribirLog(const QString & /*texto*/, int /*nivel*/) {}
    // The live stream and its toolbar button.
    virtual void ActivarLive(bool /*activar*/) {}
    virtual void MostrarBotonLive(bool /*visible*/) {}
    // The account's user, password, key and retries go to the stream, which loads its settings from the file.
    virtual void CargarCuentaLive(const manager::TLiveConfig & /*cuentas*/, const QString & /*seccion*/) {}
    virtual void GuardarConfiguracionLive(const QString & /*fichero*/, const QString & /*seccion*/) {}
    virtual QString ServidorLive() const { return {}; }
    virtual int PuertoLive() const { return 7081; }
    virtual void AsignarServidorLive(const QString & /*host*/, int /*puerto*/) {}
    virtual void AsignarMaxReintentos(int /*n*/) {}
    // The results client the account logs on with.
    virtual manager::TLiveApi *Api() { return nullptr; }
    // The viewer service (switched on and off by "Aceptar", with the settings): whether the window has one, and
    // closing the connection of a row of the active-connections list.
    virtual bool ServicioVisores() const { return false; }
    virtual void DesconectarVisor(int /*fila*/) {}
    // The connected viewers: "address:port" and when each was admitted.
    virtual QList<QPair<QString, QDateTime>> ClientesVisores() const { return {}; }
};

class TPaginasRed : public QObject {
    Q_OBJECT
public:
    // The logon label's text for a failure of that kind.
    static QString TextoFalloLogon(manager::LiveApiFallo tipo);
    TPaginasRed(TAjustes &edicion, TPaginaAjustes *live, TPaginaAjustes *remoto, TPaginaAjustes *web,
                QObject *parent = nullptr);
    ~TPaginasRed() override;

    void AsignarServicio(IServicioRed *servicio) { servicio_ = servicio; }
    IServicioRed *Servicio() const { return servicio_; }
    manager::TLiveConfig *Cuentas() const { return cuentas_.get(); }

    // The account store over a settings file: its accounts listed and the current one loaded.
    void CargarCuentas(const QString &fichero);
    void AplicarCuentaLive(const QString &fichero);
    void CargarCuentaLive();
    void SeleccionarCuentaLive(const QString &fichero);
    void IniciarSesionLive();

    // Handlers.
    void ChkLiveResultsClick();
    void AgregarCuenta(const QString &nombre);
    void BorrarCuenta();
    void BtnViewPasswordClick();
    void IniciarSesionClick();
    void CambiarServidor(const QString &respuesta);
    void CambiarServidorLive(const QString &respuesta);
    // The active-connections list's menu entry.
    void DesconectarClick();
    // The active-connections list from the service (kept while the page shows).
    void MostrarClientesVisores();

    // Web output: the chosen format (-1 when none), a format's file extension (empty for a negative index) and
    // choosing a format, which shows the HTML options only for HTML. An index past the last format raises.
    int FormatoWeb() const;
    static QString ExtensionFormatoWeb(int indice);
    void EstablecerFormatoWeb(int indice);
    void BtnExploreRTWebClick();

    QCheckBox *ChkLiveResults = nullptr;
    QComboBox *CBCuenta = nullptr;
    QPushButton *BtnAddCuenta = nullptr;
    QPushButton *BtnBorrarCuenta = nullptr;
    QLineEdit *EUser = nullptr;
    QLineEdit *EPwd = nullptr;
    QToolButton *BtnViewPassword = nullptr;
    QLineEdit *EKey = nullptr;
    QCheckBox *ChkSavePwd = nullptr;
    QPushButton *BtnIniciarSesion = nullptr;
    QLabel *lLogon = nullptr;
    QLabel *lServer = nullptr;
    QLabel *lLiveServer = nullptr;
    QLineEdit *ELiveMaxRetry = nullptr;
    QCheckBox *ChkSubirEntrenamientos = nullptr;
    QCheckBox *ChkActivaRemoto = nullptr;
    QLineEdit *EPuertoRemoto = nullptr;
    QLineEdit *EMaxRemotos = nullptr;
    QTreeWidget *LVRemotos = nullptr;
    QCheckBox *ChkWebLive = nullptr;
    QLineEdit *ERTWeb = nullptr;
    QPushButton *BtnExploreRTWeb = nullptr;
    QGroupBox *rgWebFileFormat = nullptr;
    QWidget *pnlHtmlOptions = nullptr;
    QLineEdit *EWebLiveRefresh = nullptr;

    // Asks a text (title, prompt, current value); tests answer it. Empty optional: cancelled.
    std::function<std::optional<QString>(const QString &, const QString &, const QString &)> PedirTexto;
    // Asks the web output file (current name, filter); tests answer it. Empty: cancelled.
    std::function<QString(const QString &, const QString &)> PedirFicheroWeb;

private:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void CrearLive(TPaginaAjustes *p);
    void CrearRemoto(TPaginaAjustes *p);
    void CrearSalidaWeb(TPaginaAjustes *p);
    void MostrarOpcionesHtml(bool visible);
    void Log(const QString &texto, int nivel);

    TAjustes &a_;
    IServicioRed *servicio_ = nullptr;
    std::unique_ptr<manager::TLiveConfig> cuentas_;
    QButtonGroup *formatos_ = nullptr;
};

}  // namespace timing
