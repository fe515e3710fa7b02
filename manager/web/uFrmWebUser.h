#pragma once

// The manager's window for the results web service: stored accounts and logon, the public profile with its logo,
// and the sending of an event or a championship with its races and runs.

#include "uEnvioWeb.h"

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class QListWidget;
class QWidget;

namespace manager {

class TDatos;
class TLiveApi;
class TLiveConfig;

class TFrmWebUser : public QDialog, public TEnvioWeb {
    Q_OBJECT
public:
    struct Opciones {
        QString ficheroCuentas;  // kolvar.ini of the program folder: the account keys
        QString ficheroPerfil;   // the settings file in use (-ini or the same): profile keys and "auto"
        TDatos *datos = nullptr;
        // Asks for a new account's name; nullopt: cancelled. None: an input box.
        std::function<std::optional<QString>()> PedirNombreCuenta;
        // Picks the logo file; empty: cancelled. None: a file dialog.
        std::function<QString(const QString &actual)> ElegirLogo;
        // Asks the service's address (the current one shown); nullopt: cancelled. None: an input box.
        std::function<std::optional<QString>(const QString &actual)> PedirServidor;
        // Has the race window write race.<id>.json into the file; false when no window can be had.
        std::function<bool(int pruebaId, const QString &fichero)> GenerarJsonPrueba;
    };

    static constexpr qint64 MaxLogo = 51200;

    TFrmWebUser(QWidget *parent, TLiveApi &api, Opciones opciones);
    ~TFrmWebUser() override;

    void SetTipoEnvio(const QString &caption);
    void SetCampeonato(const TCampeonato *campeonato);
    void SetEvento(const TEvento *evento);
    void CargarCuenta(const QString &cuenta);
    void GuardarCuenta(const QString &cuenta);
    void IniciarSesion();
    void MostrarLogo();
    // Fills the sending page's list.
    void SetPruebas(const QList<TPruebaEnvio> &pruebas);
    // Shows the window modally with or without its sending page.
    int Mostrar(bool envio);

    void EnviarEvento();
    void EnviarCampeonato();
    // False when no race window could write the race's file (logged, nothing sent).
    bool EnviarPrueba(const QString &nombre, int pruebaId, bool conSeries) override;
    void EnviarSeries(const QString &carpeta, int pruebaId, const QUuid &guidPrueba);

    // TEnvioWeb
    void MostrarCuenta() override;
    void MostrarEnvioCampeonato(const TCampeonato &campeonato, const QString &carpetaCampeonato,
                                const QList<TPruebaEnvio> &pruebas) override;
    void MostrarEnvioEvento(const TEvento &evento, const QList<TPruebaEnvio> &pruebas) override;
    void PublicarCampeonatoSiNuevo(const TCampeonato &campeonato, const QString &carpetaCampeonato) override;
    void PublicarEventoSiNuevo(const TEvento &evento) override;
    bool SubirAutomaticamente() const override;
    void EnviarSerie(const QString &fichero, const QString &nombre, const QDate &fecha, const QUuid &guidPrueba,
                     int carreraId) override;

    QString CarpetaCampeonato;
    int IdCampeonatoWeb = 0;
    int IdEventoWeb = 0;
    qint64 TamanoLogo = 0;

    QComboBox *CBCuenta;
    QPushButton *BtnAddCuenta;
    QPushButton *BtnBorrarCuenta;
    QLineEdit *EUser;
    QLineEdit *EPwd;
    QLineEdit *EKey;
    QToolButton *BtnViewPassword;
    QCheckBox *ChkSavePwd;
    QCheckBox *ChkAuto;
    QPushButton *BtnTest;
    QLabel *lLogon;
    QTabWidget *PageEnvio;
    QWidget *TabPerfil;
    QWidget *tabEnviar;
    QLineEdit *EDisplayName;
    QLineEdit *ESlogan;
    QLineEdit *EWWW;
    QLineEdit *ELogo;
    QPushButton *BtnExploreImg;
    QLabel *ImgLogo;
    QLabel *lLogoSize;
    QPushButton *BtnActualizar;
    QLabel *lServer;
    QPushButton *BtnServidor;
    QLabel *lLiveServer;
    QLabel *LabelTipoEnvio;
    QLabel *lCampeonato;
    QListWidget *LBPruebas;
    QTextEdit *MLog;
    QPushButton *BtnEnviar;

    // The buttons' work, callable without a click.
    void BtnTestClick();
    void BtnAddCuentaClick();
    void BtnBorrarCuentaClick();
    void BtnActualizarClick();
    void BtnEnviarClick();
    void BtnServidorClick();
    // The account's service address: an https URL, or empty for none. A refused address shows why and changes
    // nothing; a new one is saved with the account and ends the session of the old one.
    bool CambiarServidor(const QString &direccion);

    // Closing saves the account and the profile.
    void done(int resultado) override;

private:
    struct Campeonato {
        QString nombre;
        QUuid guid;
        int claseId = 0;
    };
    struct Evento {
        QString nombre;
        QUuid guid;
        QString carpeta;
    };
    enum class Color { Normal, Exito, Error };

    void CrearControles();
    // Runs a button's work; a failure is shown as one message in the user's language.
    void MostrandoFallos(const std::function<void()> &accion);
    void CargarPerfil(const QString &seccion);
    void AnotarLog(const QString &texto, Color color = Color::Normal);
    void IniciarCronometro();
    QString Transcurrido() const;
    void AsegurarSesion();
    // "ev_id", "ch_id", "rc_id" or "run_id" of a reply; throws when the reply is not JSON or lacks a usable id.
    static int IdRespuesta(const QString &respuesta, const char *clave);
    QString SeccionCuenta() const;
    // A request of the service off the UI thread with its progress box; once the user cancels one, the later
    // requests of the same action end at once.
    template <class F>
    auto Peticion(F &&peticion) -> decltype(peticion());

    TLiveApi &api_;
    Opciones opciones_;
    std::unique_ptr<TLiveConfig> config_;
    std::optional<Campeonato> campeonato_;
    std::optional<Evento> evento_;
    QElapsedTimer cronometro_;
    bool cargando_ = false;
    bool cancelado_ = false;
};

// A profile text as sent: without "<" and ">".
QString TextoPerfil(const QString &texto);

}  // namespace manager
