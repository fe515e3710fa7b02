/*
 * Dialog that keeps the accounts of the results service, edits their public profile and uploads
 * events, championships, races and runs. Requests go through Peticion, which waits for the answer
 * and remembers a cancellation in cancelado_, so the rest of that operation stops until a new one
 * clears the flag. An account lives in two places: config_ handles the login data, and the profile
 * fields go to ficheroPerfil under the same section name. SetEvento and SetCampeonato must come
 * before the matching sends, which do nothing without them. Runs follow their race and are tied to
 * it by its GUID.
 */
#include "uFrmWebUser.h"

#include "Exception.h"
#include "GuidText.h"
#include "IniFile.h"
#include "Prompt.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uEsperaServicio.h"
#include "uEvento.h"
#include "uFormatW.h"
#include "uLiveApi.h"
#include "uLiveConfig.h"
#include "uLogGestor.h"
#include "uPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace manager {

namespace {

using platform::Translate;

const QColor kVerde(0, 128, 0);

QString Tr(const char *texto) { return Translate(texto); }

// One decimal and a point in any locale: 51200 bytes gives "50.0".
QString Kb(qint64 bytes) { return QString::number(double(bytes) / 1024.0, 'f', 1); }

void Colorear(QLabel *label, const QColor &color)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
}

// The work of an operation other windows call: a failure of the service reaches them as its plain message, the
// technical text goes to the log.
template <class F>
auto ConMensajeClaro(F &&accion) -> decltype(accion())
{
    // Only LiveApiError is reworded; other exceptions pass unchanged. What leaves here is a plain
    // platform::Exception, so when these calls nest, as in PublicarEventoSiNuevo around
    // EnviarEvento, the outer one neither logs nor rewords it again.
    try {
        return accion();
    } catch (const LiveApiError &e) {
        LogGestor(QStringLiteral("Results service: ") + e.message());
        throw platform::Exception(MensajeFalloLiveApi(e));
    }
}

}  // namespace

// Drops the angle brackets and keeps what is between them: "a <b>c" becomes "a bc". The validator
// on the fields only restrains typing, while setText bypasses it, so values read from the profile
// file still need this before they are sent.
QString TextoPerfil(const QString &texto)
{
    QString limpio = texto;
    limpio.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    return limpio;
}

// The order matters: the controls must exist before their pointers go to TLiveConfig, and the
// account list must be loaded before SeccionCuenta can tell which profile to read.
TFrmWebUser::TFrmWebUser(QWidget *parent, TLiveApi &api, Opciones opciones)
    : QDialog(parent), api_(api), opciones_(std::move(opciones))
{
    setObjectName(QStringLiteral("FrmWebUser"));
    setWindowTitle(Tr("Kolvar - Acceso a web de resultados"));
    CrearControles();

    TLiveConfigControls c;
    c.cuentas = CBCuenta;
    c.guardarPassword = ChkSavePwd;
    c.servidor = lServer;
    c.servidorLive = lLiveServer;
    c.usuario = EUser;
    c.password = EPwd;
    c.clave = EKey;
    // "auto" is a profile key: it follows the settings file in use, not the account file.
    config_ = std::make_unique<TLiveConfig>(opciones_.ficheroCuentas, c, &api_);
    config_->LoadAccountList();
    CargarPerfil(SeccionCuenta());
    lLogon->clear();
    // The send tab stays hidden until Mostrar is called with envio set.
    PageEnvio->setTabVisible(PageEnvio->indexOf(tabEnviar), false);
    PageEnvio->setCurrentIndex(0);
    setFixedWidth(613);
    setMinimumHeight(500);
    resize(613, 560);
}

TFrmWebUser::~TFrmWebUser()
{
    // Cleared only when it points to this dialog, so destroying another instance leaves the
    // registered one in place.
    if (EnvioWeb == this)
        EnvioWeb = nullptr;
}

void TFrmWebUser::CrearControles()
{
    auto *raiz = new QVBoxLayout(this);

    auto *cuentas = new QHBoxLayout;
    CBCuenta = new QComboBox(this);
    CBCuenta->setObjectName(QStringLiteral("CBCuenta"));
    CBCuenta->setMinimumWidth(220);
    BtnAddCuenta = new QPushButton(QStringLiteral("+"), this);
    BtnAddCuenta->setObjectName(QStringLiteral("BtnAddCuenta"));
    BtnAddCuenta->setFixedWidth(32);
    BtnBorrarCuenta = new QPushButton(Tr("Borrar cuenta"), this);
    BtnBorrarCuenta->setObjectName(QStringLiteral("BtnBorrarCuenta"));
    cuentas->addWidget(new QLabel(Tr("Cuenta"), this));
    cuentas->addWidget(CBCuenta, 1);
    cuentas->addWidget(BtnAddCuenta);
    cuentas->addWidget(BtnBorrarCuenta);
    raiz->addLayout(cuentas);

    auto *acceso = new QGridLayout;
    EUser = new QLineEdit(this);
    EUser->setObjectName(QStringLiteral("EUser"));
    EPwd = new QLineEdit(this);
    EPwd->setObjectName(QStringLiteral("EPwd"));
    EPwd->setEchoMode(QLineEdit::Password);
    BtnViewPassword = new QToolButton(this);
    BtnViewPassword->setObjectName(QStringLiteral("BtnViewPassword"));
    BtnViewPassword->setText(QStringLiteral("abc"));
    BtnViewPassword->setCheckable(true);
    EKey = new QLineEdit(this);
    EKey->setObjectName(QStringLiteral("EKey"));
    ChkSavePwd = new QCheckBox(Tr("&Guardar contraseña"), this);
    ChkSavePwd->setObjectName(QStringLiteral("ChkSavePwd"));
    ChkAuto = new QCheckBox(Tr("Subir automáticamente los resultados"), this);
    ChkAuto->setObjectName(QStringLiteral("ChkAuto"));
    BtnTest = new QPushButton(Tr("Iniciar sesión"), this);
    BtnTest->setObjectName(QStringLiteral("BtnTest"));
    lLogon = new QLabel(this);
    lLogon->setObjectName(QStringLiteral("lLogon"));
    acceso->addWidget(new QLabel(Tr("Usuario"), this), 0, 0);
    acceso->addWidget(EUser, 0, 1);
    acceso->addWidget(new QLabel(Tr("Password"), this), 1, 0);
    acceso->addWidget(EPwd, 1, 1);
    acceso->addWidget(BtnViewPassword, 1, 2);
    acceso->addWidget(new QLabel(Tr("Auth Key"), this), 2, 0);
    acceso->addWidget(EKey, 2, 1);
    acceso->addWidget(ChkSavePwd, 3, 1);
    acceso->addWidget(ChkAuto, 4, 1);
    // The service's address: shown as stored, changed only through the button, which checks it.
    lServer = new QLabel(this);
    lServer->setObjectName(QStringLiteral("lServer"));
    lServer->setFrameShape(QFrame::StyledPanel);
    lServer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BtnServidor = new QPushButton(Tr("Cambiar dirección..."), this);
    BtnServidor->setObjectName(QStringLiteral("BtnServidor"));
    auto *servidor = new QHBoxLayout;
    servidor->addWidget(lServer, 1);
    servidor->addWidget(BtnServidor);
    acceso->addWidget(new QLabel(Tr("Servidor"), this), 5, 0);
    acceso->addLayout(servidor, 5, 1, 1, 2);
    auto *sesion = new QHBoxLayout;
    sesion->addWidget(BtnTest);
    sesion->addWidget(lLogon, 1);
    acceso->addLayout(sesion, 6, 1);
    raiz->addLayout(acceso);

    PageEnvio = new QTabWidget(this);
    PageEnvio->setObjectName(QStringLiteral("PageEnvio"));
    TabPerfil = new QWidget(PageEnvio);
    TabPerfil->setObjectName(QStringLiteral("TabPerfil"));
    auto *perfil = new QGridLayout(TabPerfil);
    // One validator serves the three text fields. The logo path is left out because it names a
    // local file.
    auto *sinEtiquetas = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^<>]*")), this);
    auto edicion = [&](const char *nombre) {
        auto *e = new QLineEdit(TabPerfil);
        e->setObjectName(QString::fromLatin1(nombre));
        return e;
    };
    EDisplayName = edicion("EDisplayName");
    ESlogan = edicion("ESlogan");
    EWWW = edicion("EWWW");
    for (QLineEdit *e : {EDisplayName, ESlogan, EWWW})
        e->setValidator(sinEtiquetas);
    ELogo = edicion("ELogo");
    BtnExploreImg = new QPushButton(QStringLiteral("..."), TabPerfil);
    BtnExploreImg->setObjectName(QStringLiteral("BtnExploreImg"));
    BtnExploreImg->setFixedWidth(32);
    ImgLogo = new QLabel(TabPerfil);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    ImgLogo->setFixedSize(200, 80);
    ImgLogo->setAlignment(Qt::AlignCenter);
    lLogoSize = new QLabel(TabPerfil);
    lLogoSize->setObjectName(QStringLiteral("lLogoSize"));
    BtnActualizar = new QPushButton(Tr("&Actualizar"), TabPerfil);
    BtnActualizar->setObjectName(QStringLiteral("BtnActualizar"));
    lLiveServer = new QLabel(TabPerfil);
    lLiveServer->setObjectName(QStringLiteral("lLiveServer"));
    perfil->addWidget(new QLabel(Tr("Mostrar nombre"), TabPerfil), 0, 0);
    perfil->addWidget(EDisplayName, 0, 1, 1, 2);
    perfil->addWidget(new QLabel(Tr("Slogan"), TabPerfil), 1, 0);
    perfil->addWidget(ESlogan, 1, 1, 1, 2);
    perfil->addWidget(new QLabel(Tr("Web"), TabPerfil), 2, 0);
    perfil->addWidget(EWWW, 2, 1, 1, 2);
    perfil->addWidget(new QLabel(Tr("Logo"), TabPerfil), 3, 0);
    perfil->addWidget(ELogo, 3, 1);
    perfil->addWidget(BtnExploreImg, 3, 2);
    perfil->addWidget(ImgLogo, 4, 1, Qt::AlignLeft);
    perfil->addWidget(lLogoSize, 5, 1);
    perfil->addWidget(BtnActualizar, 6, 1, Qt::AlignLeft);
    perfil->addWidget(lLiveServer, 7, 0, 1, 3);
    perfil->setRowStretch(8, 1);
    PageEnvio->addTab(TabPerfil, Tr("Perfil"));

    tabEnviar = new QWidget(PageEnvio);
    tabEnviar->setObjectName(QStringLiteral("tabEnviar"));
    auto *envio = new QVBoxLayout(tabEnviar);
    auto *que = new QHBoxLayout;
    LabelTipoEnvio = new QLabel(tabEnviar);
    LabelTipoEnvio->setObjectName(QStringLiteral("LabelTipoEnvio"));
    lCampeonato = new QLabel(tabEnviar);
    lCampeonato->setObjectName(QStringLiteral("lCampeonato"));
    QFont negrita = lCampeonato->font();
    negrita.setBold(true);
    lCampeonato->setFont(negrita);
    que->addWidget(LabelTipoEnvio);
    que->addWidget(lCampeonato, 1);
    envio->addLayout(que);
    LBPruebas = new QListWidget(tabEnviar);
    LBPruebas->setObjectName(QStringLiteral("LBPruebas"));
    // Three columns: the list flows down and wraps into the next column.
    LBPruebas->setFlow(QListView::TopToBottom);
    LBPruebas->setWrapping(true);
    LBPruebas->setResizeMode(QListView::Adjust);
    LBPruebas->setGridSize(QSize(180, 20));
    LBPruebas->setMaximumHeight(110);
    envio->addWidget(LBPruebas);
    MLog = new QTextEdit(tabEnviar);
    MLog->setObjectName(QStringLiteral("MLog"));
    MLog->setReadOnly(true);
    envio->addWidget(MLog, 1);
    BtnEnviar = new QPushButton(Tr("&Enviar"), tabEnviar);
    BtnEnviar->setObjectName(QStringLiteral("BtnEnviar"));
    envio->addWidget(BtnEnviar, 0, Qt::AlignRight);
    PageEnvio->addTab(tabEnviar, Tr("Enviar datos"));
    raiz->addWidget(PageEnvio, 1);

    // An exception must not leave a slot and cross Qt's event loop, so each button handler runs
    // inside MostrandoFallos, which turns it into a message box.
    connect(BtnTest, &QPushButton::clicked, this, [this] { MostrandoFallos([this] { BtnTestClick(); }); });
    connect(BtnAddCuenta, &QPushButton::clicked, this, [this] { MostrandoFallos([this] { BtnAddCuentaClick(); }); });
    connect(BtnBorrarCuenta, &QPushButton::clicked, this, [this] { MostrandoFallos([this] { BtnBorrarCuentaClick(); }); });
    connect(BtnActualizar, &QPushButton::clicked, this, [this] { MostrandoFallos([this] { BtnActualizarClick(); }); });
    connect(BtnEnviar, &QPushButton::clicked, this, [this] { MostrandoFallos([this] { BtnEnviarClick(); }); });
    connect(BtnServidor, &QPushButton::clicked, this, [this] { MostrandoFallos([this] { BtnServidorClick(); }); });
    // This fires for changes made by code as well as by the user, hence the cargando_ guard in
    // CargarCuenta.
    connect(CBCuenta, &QComboBox::currentTextChanged, this,
            [this](const QString &cuenta) { platform::ShowingErrors([this, cuenta] { CargarCuenta(cuenta); }); });
    connect(BtnViewPassword, &QToolButton::toggled, this, [this](bool ver) {
        EPwd->setEchoMode(ver ? QLineEdit::Normal : QLineEdit::Password);
        BtnViewPassword->setText(ver ? QStringLiteral("***") : QStringLiteral("abc"));
    });
    connect(ELogo, &QLineEdit::textChanged, this, [this] { MostrarLogo(); });
    connect(BtnExploreImg, &QPushButton::clicked, this, [this] {
        QString fichero;
        // A supplied ElegirLogo replaces the file dialog; an empty answer from either means that
        // nothing was chosen.
        if (opciones_.ElegirLogo) {
            fichero = opciones_.ElegirLogo(ELogo->text());
        } else {
            QFileDialog dialogo(this, Tr("Logo"), QFileInfo(ELogo->text()).absolutePath());
            const QStringList filtros = {QStringLiteral("Windows Bitmap (*.bmp)"),
                                         QStringLiteral("Jpeg files (*.jpg *.jpeg)"),
                                         QStringLiteral("PNG files (*.png)"),
                                         QStringLiteral("All Graphics Types (*.bmp *.jpg *.jpeg *.png)")};
            dialogo.setNameFilters(filtros);
            // Index 2 is the PNG filter, in step with the default suffix below.
            dialogo.selectNameFilter(filtros.at(2));
            dialogo.setDefaultSuffix(QStringLiteral("png"));
            dialogo.setFileMode(QFileDialog::ExistingFile);
            if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
                fichero = dialogo.selectedFiles().first();
        }
        if (!fichero.isEmpty()) {
            ELogo->setText(QDir::toNativeSeparators(fichero));
            // Choosing the same path again leaves the text unchanged and emits no textChanged, so
            // this call is what rereads a file whose content has changed.
            MostrarLogo();
        }
    });
}

// Where exceptions of the button handlers end. A service failure first leaves its technical text
// in the log; the user sees the wording of MensajeFalloLiveApi.
void TFrmWebUser::MostrandoFallos(const std::function<void()> &accion)
{
    try {
        accion();
    } catch (const std::exception &e) {
        if (const auto *fallo = dynamic_cast<const LiveApiError *>(&e))
            LogGestor(QStringLiteral("Results service: ") + fallo->message());
        platform::ShowError(MensajeFalloLiveApi(e));
    }
}

void TFrmWebUser::BtnServidorClick()
{
    // The optional keeps two cases apart: no value means the user cancelled and nothing changes,
    // while an accepted empty text reaches CambiarServidor and selects the default server.
    std::optional<QString> direccion;
    if (opciones_.PedirServidor) {
        direccion = opciones_.PedirServidor(lServer->text());
    } else {
        QInputDialog dialogo(this);
        dialogo.setWindowTitle(QStringLiteral("Kolvar Results"));
        dialogo.setLabelText(QStringLiteral("URL"));
        dialogo.setTextValue(lServer->text());
        // Room for a whole address.
        dialogo.resize(480, dialogo.sizeHint().height());
        if (dialogo.exec() == QDialog::Accepted)
            direccion = dialogo.textValue();
    }
    if (direccion)
        CambiarServidor(*direccion);
}

// Returns false only for an address that ErrorDireccionLiveApi rejects; the error has then been
// shown and nothing has been changed. Spaces around the address are dropped, and an empty one
// stands for DefaultServer.
bool TFrmWebUser::CambiarServidor(const QString &direccion)
{
    QString nueva = direccion.trimmed();
    if (nueva.isEmpty())
        nueva = TLiveConfig::DefaultServer;
    if (!nueva.isEmpty()) {
        if (const QString error = ErrorDireccionLiveApi(nueva); !error.isEmpty()) {
            platform::ShowError(error);
            return false;
        }
    }
    // Confirming the current address returns here, so an open session is kept.
    if (nueva == lServer->text())
        return true;
    config_->SetServer(nueva);
    api_.BaseUrl = nueva.toLatin1();
    // A session belongs to the server that opened it.
    api_.UserId = 0;
    lLogon->clear();
    // Stored at once instead of waiting for the dialog to close.
    GuardarCuenta(CBCuenta->currentText());
    return true;
}

template <class F>
auto TFrmWebUser::Peticion(F &&peticion) -> decltype(peticion())
{
    // The api's own cancel mark is reset when a wait begins, so it cannot stop the requests that
    // follow. This flag does: after one cancellation, the next calls of the same operation throw
    // Cancelado without contacting the service.
    if (cancelado_)
        throw LiveApiError(LiveApiFallo::Cancelado, QStringLiteral("Request cancelled"));
    try {
        return EsperarServicioCon(this, api_, std::forward<F>(peticion));
    } catch (const LiveApiError &e) {
        if (e.Tipo == LiveApiFallo::Cancelado)
            cancelado_ = true;
        // Rethrown unchanged, so callers still see the kind of failure.
        throw;
    }
}

// Reads the current account from config_, so call it after loading or deleting an account, not
// before.
QString TFrmWebUser::SeccionCuenta() const
{
    QString nombre = config_->CurrentAccount();
    return config_->GetAccountSection(nombre);
}

// Fills the profile fields from one section of the profile file. An account with no "auto" key
// gets automatic upload switched off.
void TFrmWebUser::CargarPerfil(const QString &seccion)
{
    const platform::IniFile ini(opciones_.ficheroPerfil);
    EDisplayName->setText(ini.readString(seccion, QStringLiteral("displayName")));
    ESlogan->setText(ini.readString(seccion, QStringLiteral("slogan")));
    EWWW->setText(ini.readString(seccion, QStringLiteral("www")));
    {
        // With the signal blocked, the preview is refreshed exactly once by the call below, also
        // when the new path equals the old one.
        const QSignalBlocker bloqueo(ELogo);
        ELogo->setText(ini.readString(seccion, QStringLiteral("logo")));
    }
    MostrarLogo();
    ChkAuto->setChecked(ini.readBool(seccion, QStringLiteral("auto"), false));
}

// LoadAccount comes first because SeccionCuenta asks config_ for the account that is current
// afterwards. The sending windows pass an empty name, and the profile then follows whichever
// account config_ reports.
void TFrmWebUser::CargarCuenta(const QString &cuenta)
{
    // Listing a new name moves the list's current entry; that is no choice of the user's.
    if (cargando_)
        return;
    cargando_ = true;
    // The guard lowers the flag even if loading throws; otherwise later choices in the list would
    // be ignored.
    const auto fin = qScopeGuard([this] { cargando_ = false; });
    config_->LoadAccount(cuenta);
    CargarPerfil(SeccionCuenta());
}

// Writes both halves of an account: the login data through config_, then the profile fields to
// their own file. The section comes from the name given here, not from the current account.
void TFrmWebUser::GuardarCuenta(const QString &cuenta)
{
    config_->SaveAccount(cuenta);
    QString nombre = cuenta;
    const QString seccion = config_->GetAccountSection(nombre);
    platform::IniFile ini(opciones_.ficheroPerfil);
    // Declared after ini, so it is destroyed first, while the file object it refers to still
    // exists.
    platform::IniFile::Batch lote(ini);
    ini.writeString(seccion, QStringLiteral("displayName"), EDisplayName->text());
    ini.writeString(seccion, QStringLiteral("slogan"), ESlogan->text());
    ini.writeString(seccion, QStringLiteral("www"), EWWW->text());
    ini.writeString(seccion, QStringLiteral("logo"), ELogo->text());
    ini.writeBool(seccion, QStringLiteral("auto"), ChkAuto->isChecked());
}

// Accepting, rejecting and closing the dialog all end in done(), so edits are kept whichever way
// it is left; there is no discarding them. A failed save is shown and the dialog still closes.
void TFrmWebUser::done(int resultado)
{
    platform::ShowingErrors([this] { GuardarCuenta(CBCuenta->currentText()); });
    QDialog::done(resultado);
}

void TFrmWebUser::IniciarSesion()
{
    // Shared by the success and failure paths, so the label is right in both. With UserId 42 the
    // untranslated text reads "Logged on. UID=42".
    auto estado = [this] {
        if (api_.IsLoggedOn()) {
            lLogon->setText(Tr("Logged on. UID=%d").replace(QStringLiteral("%d"), QString::number(api_.UserId)));
            Colorear(lLogon, kVerde);
            // The account is saved here only once the service has opened a session, so a failed
            // logon does not store what was typed.
            GuardarCuenta(CBCuenta->currentText());
        } else {
            lLogon->setText(Tr("Logon failed"));
            Colorear(lLogon, Qt::red);
        }
    };
    try {
        // The fields are read here because the request runs on another thread, where widgets must
        // not be touched. The uploads below prepare their values beforehand for the same reason.
        const QString usuario = EUser->text(), password = EPwd->text(), clave = EKey->text();
        Peticion([&] { api_.Logon(usuario, password, clave); });
    } catch (...) {
        estado();
        // The label is already updated; the original exception goes on so that the caller can
        // report its cause.
        throw;
    }
    estado();
}

// Reuses an open session and logs on only when there is none. A failing logon throws, but one that
// returns without a session is not reported here, so BtnEnviarClick asks IsLoggedOn again.
void TFrmWebUser::AsegurarSesion()
{
    if (!api_.IsLoggedOn())
        IniciarSesion();
}

void TFrmWebUser::BtnTestClick()
{
    if (EUser->text().isEmpty()) {
        platform::ShowError(Tr("Debe indicar un nombre de usuario"));
        EUser->setFocus();
        return;
    }
    lLogon->clear();
    // Clears a cancellation left by an earlier operation, which would make Peticion refuse at
    // once. Unlike AsegurarSesion, this button logs on even when a session is open.
    cancelado_ = false;
    IniciarSesion();
}

void TFrmWebUser::BtnAddCuentaClick()
{
    std::optional<QString> nombre;
    if (opciones_.PedirNombreCuenta) {
        nombre = opciones_.PedirNombreCuenta();
    } else {
        bool aceptado = false;
        const QString texto =
            QInputDialog::getText(this, windowTitle(), Tr("Cuenta"), QLineEdit::Normal, QString(), &aceptado);
        if (aceptado)
            nombre = texto;
    }
    // Cancelling or giving a blank name leaves the fields as they were.
    if (!nombre || nombre->trimmed().isEmpty())
        return;
    // Emptied before loading, so nothing of the previous account remains in a field that the new
    // one does not fill.
    for (QLineEdit *e : {EUser, EPwd, EKey, EDisplayName, ESlogan, EWWW, ELogo})
        e->clear();
    MostrarLogo();
    CargarCuenta(nombre->trimmed());
}

void TFrmWebUser::BtnBorrarCuentaClick()
{
    const QString cuenta = CBCuenta->currentText();
    if (cuenta.isEmpty())
        return;
    if (!platform::AskYesNo(
            Tr("Se borrará solo la configuración de la cuenta. La información seguirá disponible en la web")))
        return;
    config_->DeleteAccount(cuenta);
    // The deletion can change which account is current, so the profile is read again for the one
    // that is current now.
    CargarPerfil(SeccionCuenta());
}

// Refreshes the preview and TamanoLogo, the file size that BtnActualizarClick compares with the
// limit. Everything is hidden and zeroed first, so an empty path or a missing file leaves no stale
// picture and a size of 0, which passes the limit.
void TFrmWebUser::MostrarLogo()
{
    ImgLogo->hide();
    lLogoSize->hide();
    TamanoLogo = 0;
    const QString fichero = ELogo->text();
    if (fichero.isEmpty() || !QFileInfo(fichero).isFile())
        return;
    QFile f(fichero);
    if (f.open(QIODevice::ReadOnly))
        TamanoLogo = f.size();
    QImageReader lector(fichero);
    // The file's name says what it is; its content is not guessed.
    lector.setDecideFormatFromContent(false);
    if (fichero.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        lector.setFormat("png");
    QImage imagen = lector.read();
    if (imagen.isNull()) {
        // Second attempt, judged by content: a JPEG renamed to logo.png fails as PNG above but
        // loads here. Setting the file name again makes the reader start afresh on the file.
        lector.setDecideFormatFromContent(true);
        lector.setFileName(fichero);
        imagen = lector.read();
    }
    if (imagen.isNull()) {
        platform::ShowError(Tr("No se puede cargar el logo") + QStringLiteral(". ") + lector.errorString());
        return;
    }
    // Fitted into the 200 by 80 label without distortion: an 800 by 80 picture is shown as 200 by
    // 20, a 400 by 400 one as 80 by 80.
    ImgLogo->setPixmap(QPixmap::fromImage(imagen).scaled(ImgLogo->size(), Qt::KeepAspectRatio,
                                                        Qt::SmoothTransformation));
    lLogoSize->setText(QStringLiteral("%1 KB / max 50KB").arg(Kb(TamanoLogo)));
    // A file of exactly MaxLogo bytes is still allowed; BtnActualizarClick also refuses only what
    // is above it.
    Colorear(lLogoSize, TamanoLogo <= MaxLogo ? QColor(Qt::black) : QColor(Qt::red));
    ImgLogo->show();
    lLogoSize->show();
}

// A failed logon leaves through MostrandoFallos, while a failed update is caught here to get its
// own introduction. The success message appears only if the request returned normally.
void TFrmWebUser::BtnActualizarClick()
{
    cancelado_ = false;
    AsegurarSesion();
    if (TamanoLogo > MaxLogo) {
        // The placeholder is replaced after translation, so translated texts must keep "%.1f" as
        // it is: 61440 bytes puts "60.0" there.
        platform::ShowError(Tr("El tamaño del logo (%.1f KB) es superior al máximo permitido (50.0 KB)")
                                .replace(QStringLiteral("%.1f"), Kb(TamanoLogo)));
        return;
    }
    try {
        // The logo goes as the path in the field, untouched by TextoPerfil, since removing
        // characters could name another file.
        const QString nombre = TextoPerfil(EDisplayName->text()), logo = ELogo->text(),
                      www = TextoPerfil(EWWW->text()), lema = TextoPerfil(ESlogan->text());
        Peticion([&] { api_.UpdateUserSettings(nombre, logo, www, lema); });
    } catch (const std::exception &e) {
        platform::ShowError(Tr("No se ha podido completar el envío. ") + MensajeFalloLiveApi(e));
        return;
    }
    platform::ShowMessage(Tr("Información actualizada con éxito"));
}

void TFrmWebUser::SetTipoEnvio(const QString &caption) { LabelTipoEnvio->setText(caption); }

// Copies the few values needed for sending, so the caller's object is not referenced later. Null
// forgets the championship, and BtnEnviarClick then skips that stage. The label is shared with
// SetEvento, so the last of the two calls decides what it shows.
void TFrmWebUser::SetCampeonato(const TCampeonato *campeonato)
{
    if (campeonato)
        campeonato_ = Campeonato{campeonato->nombre, campeonato->guid_code, campeonato->clase_id};
    else
        campeonato_.reset();
    lCampeonato->setText(campeonato ? campeonato->nombre : QString());
}

// Like SetCampeonato, keeps a copy; the event's folder is also worked out now, not when sending.
void TFrmWebUser::SetEvento(const TEvento *evento)
{
    if (evento)
        evento_ = Evento{evento->nombre, evento->evento_id, evento->Carpeta()};
    else
        evento_.reset();
    lCampeonato->setText(evento ? evento->nombre : QString());
}

// Replaces the whole list. The race id travels in the item's user data and the check mark says
// whether to send it; BtnEnviarClick reads both back.
void TFrmWebUser::SetPruebas(const QList<TPruebaEnvio> &pruebas)
{
    LBPruebas->clear();
    for (const TPruebaEnvio &p : pruebas) {
        auto *item = new QListWidgetItem(p.nombre, LBPruebas);
        item->setData(Qt::UserRole, p.pruebaId);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(p.marcada ? Qt::Checked : Qt::Unchecked);
    }
}

// exec() blocks until the dialog closes, so callers continue only after done() has tried to save
// the account.
int TFrmWebUser::Mostrar(bool envio)
{
    const int envioIndice = PageEnvio->indexOf(tabEnviar);
    PageEnvio->setTabVisible(envioIndice, envio);
    PageEnvio->setCurrentIndex(envio ? envioIndice : 0);
    return exec();
}

void TFrmWebUser::MostrarCuenta() { Mostrar(false); }

void TFrmWebUser::MostrarEnvioCampeonato(const TCampeonato &campeonato, const QString &carpetaCampeonato,
                                         const QList<TPruebaEnvio> &pruebas)
{
    SetTipoEnvio(Tr("Campeonato"));
    SetCampeonato(&campeonato);
    SetEvento(nullptr);
    // SetEvento(nullptr) has just emptied the shared label, so the championship's name is put
    // back.
    lCampeonato->setText(campeonato.nombre);
    CarpetaCampeonato = carpetaCampeonato;
    CargarCuenta({});
    SetPruebas(pruebas);
    Mostrar(true);
}

void TFrmWebUser::MostrarEnvioEvento(const TEvento &evento, const QList<TPruebaEnvio> &pruebas)
{
    SetTipoEnvio(Tr("Evento"));
    // The championship is cleared first and the event set last, so the label ends with the event's
    // name.
    SetCampeonato(nullptr);
    SetEvento(&evento);
    CargarCuenta({});
    SetPruebas(pruebas);
    Mostrar(true);
}

// Works without showing the dialog: it asks the service for the championship's GUID and sends the
// data only if it is unknown there. Failures are thrown to the calling window. The name, GUID and
// folder must be set first because EnviarCampeonato reads them from the members.
void TFrmWebUser::PublicarCampeonatoSiNuevo(const TCampeonato &campeonato, const QString &carpetaCampeonato)
{
    SetCampeonato(&campeonato);
    CarpetaCampeonato = carpetaCampeonato;
    cancelado_ = false;
    ConMensajeClaro([&] {
        AsegurarSesion();
        const QString guid = platform::GuidMemoryHex(campeonato.guid_code);
        if (!Peticion([&] { return api_.ChampionshipExists(guid); }))
            EnviarCampeonato();
    });
}

void TFrmWebUser::PublicarEventoSiNuevo(const TEvento &evento)
{
    // Without an identifier there is nothing to ask the service about, so the event is skipped
    // silently.
    if (evento.evento_id.isNull())
        return;
    SetEvento(&evento);
    cancelado_ = false;
    ConMensajeClaro([&] {
        AsegurarSesion();
        const QString guid = platform::GuidMemoryHex(evento.evento_id);
        if (!Peticion([&] { return api_.EventExists(guid); }))
            EnviarEvento();
    });
}

// Reads the box itself, so a change counts at once, before it is saved with the account.
bool TFrmWebUser::SubirAutomaticamente() const { return ChkAuto->isChecked(); }

void TFrmWebUser::AnotarLog(const QString &texto, Color color)
{
    const QColor tinta = color == Color::Exito ? kVerde : color == Color::Error ? QColor(Qt::red) : QColor(Qt::black);
    const QDateTime ahora = QDateTime::currentDateTime();
    const QString linea = TextoFecha(ahora.date()) + QLatin1Char(' ') + ahora.time().toString(QStringLiteral("HH:mm:ss")) +
                          QStringLiteral(": ") + texto;
    // Race names, paths and service replies end up here; escaping shows a "<" as text instead of
    // letting it be read as markup.
    MLog->append(QStringLiteral("<span style=\"color:%1\">%2</span>").arg(tinta.name(), linea.toHtmlEscaped()));
    MLog->verticalScrollBar()->setValue(MLog->verticalScrollBar()->maximum());
}

void TFrmWebUser::IniciarCronometro() { cronometro_.start(); }

QString TFrmWebUser::Transcurrido() const
{
    // The remainder by the milliseconds of a day keeps the value within what QTime accepts, so the
    // count starts again after 24 hours. For 65250 ms the result is "00:01:05.250".
    // IniciarCronometro must have been called before.
    return QTime::fromMSecsSinceStartOfDay(int(cronometro_.elapsed() % 86400000)).toString(QStringLiteral("hh:mm:ss.zzz"));
}

// Takes the id from the service's JSON reply, written as a number or as text: {"ev_id": 12} and
// {"ev_id": "12"} both give 12. A missing key, or text such as "abc", throws, with at most 200
// characters of the reply in the message.
int TFrmWebUser::IdRespuesta(const QString &respuesta, const char *clave)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(respuesta.toUtf8(), &error);
    const QString nombre = QString::fromLatin1(clave);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw platform::Exception(QStringLiteral("The reply is not JSON: ") + respuesta.left(200));
    const QJsonValue valor = doc.object().value(nombre);
    if (valor.isDouble())
        return valor.toInt();
    bool ok = false;
    const int id = valor.toString().toInt(&ok);
    if (valor.isString() && ok)
        return id;
    throw platform::Exception(QStringLiteral("The reply has no \"%1\": ").arg(nombre) + respuesta.left(200));
}

void TFrmWebUser::EnviarEvento()
{
    // Reset before anything can fail, so an id left by an earlier send is never taken for the
    // answer to this one. BtnEnviarClick treats 0 as no answer.
    IdEventoWeb = 0;
    if (!evento_)
        return;
    AnotarLog(Tr("Enviando evento") + QLatin1Char(' ') + evento_->nombre);
    IniciarCronometro();
    AnotarLog(QStringLiteral("GUID=") + platform::GuidBraced(evento_->guid));
    // This method does not create the file; it is expected in the event's folder.
    const QString fichero = QDir(evento_->carpeta).filePath(QStringLiteral("event.json"));
    const QString nombre = evento_->nombre, guid = platform::GuidMemoryHex(evento_->guid);
    const QDate hoy = QDate::currentDate();
    const QString respuesta =
        ConMensajeClaro([&] { return Peticion([&] { return api_.SendEvent(fichero, nombre, guid, hoy); }); });
    // Outside ConMensajeClaro: a malformed reply is reported with its own text.
    const int id = IdRespuesta(respuesta, "ev_id");
    AnotarLog(Tr("Informacíón enviada en ") + Transcurrido());
    IdEventoWeb = id;
    if (id != 0)
        AnotarLog(Tr("Evento actualizado: id=") + QString::number(id), Color::Exito);
}

// Follows the steps of EnviarEvento, with the class name looked up from its id. CarpetaCampeonato
// must already hold the championship's folder, where championship.json is expected.
void TFrmWebUser::EnviarCampeonato()
{
    IdCampeonatoWeb = 0;
    if (!campeonato_)
        return;
    AnotarLog(Tr("Enviando campeonato") + QLatin1Char(' ') + campeonato_->nombre);
    IniciarCronometro();
    AnotarLog(QStringLiteral("GUID=") + platform::GuidBraced(campeonato_->guid));
    const QString fichero = QDir(CarpetaCampeonato).filePath(QStringLiteral("championship.json"));
    const QString nombre = campeonato_->nombre, clase = NombreClaseDe(campeonato_->claseId),
                  guid = platform::GuidMemoryHex(campeonato_->guid);
    const QDate hoy = QDate::currentDate();
    const QString respuesta = ConMensajeClaro(
        [&] { return Peticion([&] { return api_.SendChampionship(fichero, nombre, clase, guid, hoy); }); });
    AnotarLog(Tr("Informacíón enviada en ") + Transcurrido());
    const int id = IdRespuesta(respuesta, "ch_id");
    IdCampeonatoWeb = id;
    if (id != 0)
        AnotarLog(Tr("Campeonato actualizado: id=") + QString::number(id), Color::Exito);
}

// Loads the race afresh from the database, has its JSON generated, sends it and, if asked, its
// runs. It returns false only when the JSON cannot be generated, which is logged; other failures
// throw, and BtnEnviarClick logs them and moves on to the next race.
bool TFrmWebUser::EnviarPrueba(const QString &nombre, int pruebaId, bool conSeries)
{
    AnotarLog(Tr("Enviando prueba") + QLatin1Char(' ') + nombre);
    if (!opciones_.datos)
        throw platform::Exception(QStringLiteral("No database is open"));
    TPrueba prueba(*opciones_.datos);
    prueba.prueba_id = pruebaId;
    if (!prueba.Cargar())
        throw platform::Exception(QStringLiteral("Race %1 does not exist").arg(pruebaId));
    // The GUID identifies the race to the service and links its runs to it, so a race without one
    // is refused before any file is written.
    if (prueba.guid_code.isNull())
        throw platform::Exception(Tr(
            "Información de la prueba no enviada. Vuelva a grabar la prueba para generar un nuevo identificador"));
    const QString carpeta = prueba.Carpeta();
    // mkpath also succeeds when the folder already exists.
    if (carpeta.isEmpty() || !QDir().mkpath(carpeta))
        throw platform::Exception(QStringLiteral("The race's folder cannot be made: ") + carpeta);
    // Race 7 gives "race.7.json"; its runs use plain names such as "15.json" in the same folder.
    const QString fichero = QDir(carpeta).filePath(QStringLiteral("race.%1.json").arg(pruebaId));
    if (!opciones_.GenerarJsonPrueba || !opciones_.GenerarJsonPrueba(pruebaId, fichero)) {
        AnotarLog(nombre + QLatin1Char(' ') + Tr("NO ENVIADA. Información aún no disponible"), Color::Error);
        return false;
    }
    // A race outside a championship or an event sends a null GUID for that link.
    const QUuid campeonato = prueba.campeonato_id > 0 ? prueba.GuidCampeonato : QUuid();
    const QUuid evento = prueba.Evento ? prueba.Evento->evento_id : QUuid();
    IniciarCronometro();
    const QString clase = NombreClaseDe(prueba.clase_id), guidCampeonato = platform::GuidMemoryHex(campeonato),
                  guidEvento = platform::GuidMemoryHex(evento), guidPrueba = platform::GuidMemoryHex(prueba.guid_code);
    const QString respuesta = ConMensajeClaro([&] {
        return Peticion([&] {
            // Reads prueba from the request's thread. It belongs to this call, which stays blocked
            // in the wait until the request ends.
            return api_.SendRace(fichero, prueba.nombre, clase, guidCampeonato, guidEvento, guidPrueba,
                                 prueba.fecha.date());
        });
    });
    const int id = IdRespuesta(respuesta, "rc_id");
    AnotarLog(Tr("Informacíón enviada en ") + Transcurrido());
    AnotarLog(Tr("Prueba actualizada: id=") + QString::number(id), Color::Exito);
    // Runs go after the race's reply has given an id; if that step throws, none of them is sent.
    if (conSeries)
        EnviarSeries(carpeta, pruebaId, prueba.guid_code);
    return true;
}

void TFrmWebUser::EnviarSeries(const QString &carpeta, int pruebaId, const QUuid &guidPrueba)
{
    struct Serie {
        int id;
        QString nombre;
        QDate fecha;
    };
    // All rows are collected and the query is closed before the first upload, because each upload
    // runs an event loop in which other work may reach the database.
    QList<Serie> series;
    {
        platform::SqlQuery q(opciones_.datos->DB(),
                             QStringLiteral("SELECT carrera_id, descripcion, fecha FROM CARRERA where prueba_id=:id"));
        q.Bind(QStringLiteral(":id"), pruebaId).Exec();
        while (q.Next())
            series.append({q.Value(0).toInt(), q.Value(1).toString().trimmed(),
                           platform::SqlDateFromValue(q.Value(2)).date()});
    }
    for (const Serie &s : series) {
        if (cancelado_)
            return;
        const QString fichero = QDir(carpeta).filePath(QStringLiteral("%1.json").arg(s.id));
        // A run without its file is logged and the others continue. A failed or cancelled upload
        // instead throws out of EnviarSerie and ends the remaining runs of this race.
        if (QFileInfo(fichero).isFile())
            EnviarSerie(fichero, s.nombre, s.fecha, guidPrueba, s.id);
        else
            AnotarLog(FormatW(Tr("Error subiendo la carrera %s. Fichero de datos %s no encontrado"),
                              {s.nombre, fichero}),
                      Color::Error);
    }
}

// Sends one run with the GUID of its race and its local id; the reply's run_id is the service's
// own number and is only logged.
void TFrmWebUser::EnviarSerie(const QString &fichero, const QString &nombre, const QDate &fecha,
                              const QUuid &guidPrueba, int carreraId)
{
    AnotarLog(Tr("Enviando carrera") + QLatin1Char(' ') + nombre);
    IniciarCronometro();
    const QString guid = platform::GuidMemoryHex(guidPrueba);
    const QString respuesta = ConMensajeClaro(
        [&] { return Peticion([&] { return api_.SendRun(fichero, nombre, carreraId, guid, fecha); }); });
    const int id = IdRespuesta(respuesta, "run_id");
    AnotarLog(Tr("Informacíón enviada en ") + Transcurrido());
    AnotarLog(Tr("Carrera actualizada: id=") + QString::number(id), Color::Exito);
}

// Sends from the top down: event, championship, then the checked races with their runs. A failed
// event stops everything, while later failures set problemas and are summed up in a single box at
// the end.
void TFrmWebUser::BtnEnviarClick()
{
    cancelado_ = false;
    AsegurarSesion();
    if (!api_.IsLoggedOn()) {
        platform::ShowError(
            Tr("No puedo conectar con el servidor. Revise la información de acceso y conexión a internet"));
        return;
    }
    bool problemas = false;

    if (evento_ && !evento_->guid.isNull()) {
        QString error;
        try {
            EnviarEvento();
            // An id of 0 counts as a failure even though nothing was thrown.
            if (IdEventoWeb == 0)
                error = Tr("No se ha podido obtener respuesta al enviar la información del evento. Proceso anulado");
        } catch (const std::exception &e) {
            error = Tr("Error enviando información del evento: ") + platform::ExceptionText(e);
        }
        if (!error.isEmpty()) {
            AnotarLog(error, Color::Error);
            platform::ShowError(error);
            return;
        }
    }

    if (campeonato_) {
        QString error;
        try {
            EnviarCampeonato();
            if (IdCampeonatoWeb == 0)
                error =
                    Tr("No se ha podido obtener respuesta al enviar la información del campeonato. Proceso anulado");
        } catch (const std::exception &e) {
            error = Tr("Error enviando información del campeonato: ") + platform::ExceptionText(e);
        }
        if (!error.isEmpty()) {
            // The races still go; the final box reports the failure.
            problemas = true;
            AnotarLog(error, Color::Error);
            platform::ShowError(error);
        }
    }

    for (int i = 0; i < LBPruebas->count(); ++i) {
        const QListWidgetItem *item = LBPruebas->item(i);
        // Unchecked races are passed over before the cancellation test, so a cancellation with
        // nothing left to send adds no problem here.
        if (item->checkState() != Qt::Checked)
            continue;
        // A cancelled send ends here; what was sent stays.
        if (cancelado_) {
            problemas = true;
            break;
        }
        // Each race has its own try, so one that fails does not hold back the next. A cancelled
        // request also lands here first; the test above then ends the loop at the next checked
        // race.
        try {
            if (!EnviarPrueba(item->text(), item->data(Qt::UserRole).toInt(), true))
                problemas = true;
        } catch (const std::exception &e) {
            problemas = true;
            AnotarLog(FormatW(Tr("No se ha podido enviar la información de la prueba: %s. Error: %s"),
                              {item->text(), platform::ExceptionText(e)}),
                      Color::Error);
        }
    }

    if (problemas)
        platform::ShowError(Tr("Se han encontrado problemas al realizar el envío. Revise el log"));
    else
        platform::ShowMessage(Tr("El envío se ha completado con éxito"));
}

}  // namespace manager
