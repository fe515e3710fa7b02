/*
 * Builds three pages of the options window, for live results, remote connections and web output,
 * and passes changes on them to the running service. Two stores are behind the controls: the
 * settings being edited, a_, and the live accounts in cuentas_, which works on the controls handed
 * to it. Accounts can be neither saved nor loaded until CargarCuentas has made that store. After
 * that, AplicarCuentaLive takes the controls' values into the account and on to the service, and
 * SeleccionarCuentaLive goes the other way. The service may be absent, so it is tested before use.
 */
#include "PaginasRed.h"
#include "FileDialogs.h"

#include "Exception.h"
#include "PaginaAjustes.h"
#include "Prompt.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uAjustes.h"
#include "uFormatW.h"
#include "uEsperaServicio.h"
#include "uLiveConfig.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QIntValidator>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace timing {

namespace {

using platform::Tr;

// addWidget makes each control a child of the row's widget, so hiding that widget hides them all.
// The stretch at the end keeps them together on the left.
QWidget *FilaControles(QWidget *padre, std::initializer_list<QWidget *> controles)
{
    auto *fila = new QWidget(padre);
    auto *l = new QHBoxLayout(fila);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget *c : controles)
        l->addWidget(c);
    l->addStretch();
    return fila;
}

void Colorear(QLabel *etiqueta, const char *fondo, const char *texto)
{
    etiqueta->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }").arg(QLatin1String(fondo), QLatin1String(texto)));
}

}  // namespace

TPaginasRed::TPaginasRed(TAjustes &edicion, TPaginaAjustes *live, TPaginaAjustes *remoto, TPaginaAjustes *web,
                         QObject *parent)
    : QObject(parent), a_(edicion)
{
    // Cancelling gives nullopt, while an accepted empty text gives an empty string. The callers
    // need the difference: an empty server address means back to the default, a cancel means no
    // change.
    PedirTexto = [](const QString &titulo, const QString &pregunta, const QString &valor) -> std::optional<QString> {
        bool ok = false;
        const QString r = QInputDialog::getText(QApplication::activeWindow(), titulo, pregunta, QLineEdit::Normal, valor, &ok);
        return ok ? std::optional<QString>(r) : std::nullopt;
    };
    PedirFicheroWeb = [](const QString &actual, const QString &filtro) {
        QFileDialog dialogo(QApplication::activeWindow(), QString(), actual, filtro);
        platform::PrepareFileDialog(dialogo);
        dialogo.setObjectName(QStringLiteral("SaveHTML"));
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        if (!actual.isEmpty())
            dialogo.selectFile(actual);
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
            return QString();
        return dialogo.selectedFiles().constFirst();
    };
    CrearLive(live);
    CrearRemoto(remoto);
    CrearSalidaWeb(web);
}

TPaginasRed::~TPaginasRed() = default;

void TPaginasRed::Log(const QString &texto, int nivel)
{
    if (servicio_)
        servicio_->EscribirLog(texto, nivel);
}

void TPaginasRed::CrearLive(TPaginaAjustes *p)
{
    QWidget *w = p;
    ChkLiveResults = p->casilla(a_.General.LiveResultsOnline, "Activar resultados en tiempo real con Kolvar Results");
    ChkLiveResults->setObjectName(QStringLiteral("ChkLiveResults"));
    // clicked is emitted for the user's clicks and not for setChecked, so checking the box from
    // code does not start or stop the live service.
    connect(ChkLiveResults, &QCheckBox::clicked, this, &TPaginasRed::ChkLiveResultsClick);

    CBCuenta = new QComboBox(w);
    CBCuenta->setObjectName(QStringLiteral("CBCuenta"));
    CBCuenta->setMinimumWidth(200);
    // activated reports the user's own pick only, so filling the list from the store does not load
    // an account each time.
    connect(CBCuenta, &QComboBox::activated, this, [this] { SeleccionarCuentaLive({}); });
    BtnAddCuenta = new QPushButton(QStringLiteral("+"), w);
    BtnAddCuenta->setObjectName(QStringLiteral("BtnAddCuenta"));
    BtnAddCuenta->setFixedWidth(32);
    connect(BtnAddCuenta, &QPushButton::clicked, this, [this] {
        if (const auto nombre = PedirTexto(QStringLiteral("Kolvar"), Tr("Cuenta"), QString()))
            AgregarCuenta(*nombre);
    });
    BtnBorrarCuenta = new QPushButton(w);
    BtnBorrarCuenta->setObjectName(QStringLiteral("TntSpeedButton10"));
    platform::Traducible(BtnBorrarCuenta, "Borrar cuenta");
    connect(BtnBorrarCuenta, &QPushButton::clicked, this, &TPaginasRed::BorrarCuenta);
    p->fila("Cuenta", FilaControles(w, {CBCuenta, BtnAddCuenta, BtnBorrarCuenta}));

    EUser = new QLineEdit(w);
    EUser->setObjectName(QStringLiteral("EUser"));
    p->fila("Usuario", EUser);
    EPwd = new QLineEdit(w);
    EPwd->setObjectName(QStringLiteral("EPwd"));
    EPwd->setEchoMode(QLineEdit::Password);
    BtnViewPassword = new QToolButton(w);
    BtnViewPassword->setObjectName(QStringLiteral("BtnViewPassword"));
    BtnViewPassword->setCheckable(true);
    platform::Traducible(BtnViewPassword, "Ver");
    connect(BtnViewPassword, &QToolButton::clicked, this, &TPaginasRed::BtnViewPasswordClick);
    p->fila("Password", FilaControles(w, {EPwd, BtnViewPassword}));
    EKey = new QLineEdit(w);
    EKey->setObjectName(QStringLiteral("EKey"));
    EKey->setEchoMode(QLineEdit::Password);
    p->fila("Auth Key", EKey);
    ChkSavePwd = new QCheckBox(w);
    ChkSavePwd->setObjectName(QStringLiteral("ChkSavePwd"));
    platform::Traducible(ChkSavePwd, "&Guardar contraseña");
    p->fila(QString(), ChkSavePwd);

    BtnIniciarSesion = new QPushButton(w);
    BtnIniciarSesion->setObjectName(QStringLiteral("TntSpeedButton12"));
    platform::Traducible(BtnIniciarSesion, "Iniciar sesión");
    connect(BtnIniciarSesion, &QPushButton::clicked, this, &TPaginasRed::IniciarSesionClick);
    lLogon = new QLabel(w);
    lLogon->setObjectName(QStringLiteral("lLogon"));
    p->fila(QString(), FilaControles(w, {BtnIniciarSesion, lLogon}));

    lServer = new QLabel(w);
    lServer->setObjectName(QStringLiteral("lServer"));
    lServer->setCursor(Qt::PointingHandCursor);
    // An empty address must still be there to click.
    lServer->setFrameShape(QFrame::StyledPanel);
    lServer->setMinimumWidth(300);
    // A label has no click signal, so its mouse events are caught in eventFilter.
    lServer->installEventFilter(this);
    p->fila("URL", lServer);
    lLiveServer = new QLabel(w);
    lLiveServer->setObjectName(QStringLiteral("lLiveServer"));
    lLiveServer->setFrameShape(QFrame::StyledPanel);
    lLiveServer->setMinimumWidth(300);
    lLiveServer->installEventFilter(this);
    p->fila("Server:Port", lLiveServer);

    p->grupo("CONTROL DE ERRORES");
    ELiveMaxRetry = new QLineEdit(QStringLiteral("0"), w);
    ELiveMaxRetry->setObjectName(QStringLiteral("ELiveMaxRetry"));
    ELiveMaxRetry->setMaxLength(2);
    ELiveMaxRetry->setValidator(new QIntValidator(0, 99, ELiveMaxRetry));
    ELiveMaxRetry->setMaximumWidth(60);
    // textChanged also reports text set by code, so a value loaded with an account reaches the
    // service too. An empty box counts as 0.
    connect(ELiveMaxRetry, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (servicio_)
            servicio_->AsignarMaxReintentos(t.toInt());
    });
    p->fila("Reintentos de conexión", ELiveMaxRetry);
    ChkSubirEntrenamientos = new QCheckBox(w);
    ChkSubirEntrenamientos->setObjectName(QStringLiteral("ChkSubirEntrenamientos"));
    platform::Traducible(ChkSubirEntrenamientos, "Subir los resultados de entrenamientos libres ");
    // Stays hidden until a logon succeeds; IniciarSesionLive shows it.
    ChkSubirEntrenamientos->setVisible(false);
    p->fila(QString(), ChkSubirEntrenamientos);
}

void TPaginasRed::CrearRemoto(TPaginaAjustes *p)
{
    QWidget *w = p;
    p->grupo("Conexiones remotas TCP/IP ");
    ChkActivaRemoto = p->casilla(a_.Remoto.Activar, "Activar Servicio");
    ChkActivaRemoto->setObjectName(QStringLiteral("ChkActivaRemoto"));
    EPuertoRemoto = p->texto(a_.Remoto.Puerto, "Puerto");
    EPuertoRemoto->setObjectName(QStringLiteral("EPuertoRemoto"));
    EPuertoRemoto->setValidator(new QIntValidator(1, 65535, EPuertoRemoto));
    p->texto(a_.Remoto.Usuario, "Usuario");
    p->clave(a_.Remoto.Password, "Password");
    EMaxRemotos = new QLineEdit(QStringLiteral("10"), w);
    EMaxRemotos->setObjectName(QStringLiteral("EMaxRemotos"));
    EMaxRemotos->setValidator(new QIntValidator(1, 999, EMaxRemotos));
    EMaxRemotos->setMaximumWidth(60);
    p->fila("Max. conexiones", EMaxRemotos);

    LVRemotos = new QTreeWidget(w);
    LVRemotos->setObjectName(QStringLiteral("LVRemotos"));
    LVRemotos->setRootIsDecorated(false);
    platform::CabecerasTraducibles(LVRemotos, {QStringLiteral("Cliente"), QStringLiteral("Inicio")});
    LVRemotos->setContextMenuPolicy(Qt::CustomContextMenu);
    LVRemotos->setMinimumHeight(160);
    connect(LVRemotos, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        QAction *desconectar = menu.addAction(Tr("&Desconectar"));
        desconectar->setEnabled(LVRemotos->currentItem() != nullptr);
        // exec returns null when the menu is closed without a choice, so nothing is disconnected
        // then. The point arrives in viewport coordinates, which is why the viewport maps it.
        if (menu.exec(LVRemotos->viewport()->mapToGlobal(at)) == desconectar)
            DesconectarClick();
    });
    p->fila("Conexiones activas", LVRemotos);
    auto *refresco = new QTimer(this);
    refresco->setInterval(1000);
    connect(refresco, &QTimer::timeout, this, [this] {
        // The service is asked once a second, and only while the list can be seen.
        if (LVRemotos->isVisible())
            MostrarClientesVisores();
    });
    refresco->start();
}

void TPaginasRed::CrearSalidaWeb(TPaginaAjustes *p)
{
    // The lambdas of this page keep a reference into a_, so the edited settings have to outlive
    // this object.
    TAjustesGeneral &g = a_.General;
    ChkWebLive = p->casilla(g.WebLive, "Mostrar clasificación web en tiempo real");
    ChkWebLive->setObjectName(QStringLiteral("ChkWebLive"));

    ERTWeb = new QLineEdit(p);
    ERTWeb->setObjectName(QStringLiteral("ERTWeb"));
    ERTWeb->setMinimumWidth(300);
    // textChanged is needed here: the file dialog and a change of format set the text by code, and
    // the setting must follow both. The row's loader blocks it, as the value then comes from the
    // setting.
    connect(ERTWeb, &QLineEdit::textChanged, this, [&g](const QString &t) { g.WebLiveFile = t; });
    BtnExploreRTWeb = new QPushButton(QStringLiteral("..."), p);
    BtnExploreRTWeb->setObjectName(QStringLiteral("BtnExploreRTWeb"));
    BtnExploreRTWeb->setFixedWidth(32);
    connect(BtnExploreRTWeb, &QPushButton::clicked, this, &TPaginasRed::BtnExploreRTWebClick);
    p->fila("Fichero de resultados", FilaControles(p, {ERTWeb, BtnExploreRTWeb}), [this, &g] {
        const QSignalBlocker b(ERTWeb);
        ERTWeb->setText(g.WebLiveFile);
    });

    rgWebFileFormat = new QGroupBox(p);
    rgWebFileFormat->setObjectName(QStringLiteral("rgWebFileFormat"));
    platform::Traducible(rgWebFileFormat, "Formato");
    auto *columna = new QHBoxLayout(rgWebFileFormat);
    formatos_ = new QButtonGroup(this);
    const char *nombres[] = {"HTML", "JSON", "XML", "CSV"};
    // The button id is the format number that is stored, from 0 for HTML to 3 for CSV. The names
    // here, the ids and ExtensionesFormatoWeb have to keep the same order.
    for (int i = 0; i < NumeroFormatosWeb; ++i) {
        auto *r = new QRadioButton(QString::fromLatin1(nombres[i]), rgWebFileFormat);
        r->setObjectName(QStringLiteral("rbWebFormat%1").arg(i));
        formatos_->addButton(r, i);
        columna->addWidget(r);
    }
    columna->addStretch(1);
    // Only a click comes here; a format set by EstablecerFormatoWeb leaves the file name alone.
    connect(formatos_, &QButtonGroup::idClicked, this, [this, &g](int i) {
        g.WebLiveFileFormat = i;
        MostrarOpcionesHtml(i == 0);
        // The results file takes the format's extension: a JSON document is never written into an .html file.
        ERTWeb->setText(FicheroSalidaWeb(ERTWeb->text(), i));
    });
    p->fila(QString(), rgWebFileFormat, [this, &g] {
        const int i = g.WebLiveFileFormat.valor;
        // ComprobarFormatoWeb throws for a number that is too high, so a stored value outside the
        // list is turned into -1 and the page shows no format checked.
        EstablecerFormatoWeb(i >= 0 && i < NumeroFormatosWeb ? i : -1);
    });

    EWebLiveRefresh = p->numero(g.WebLiveRefresh, "Recarga automática cada", "seg.");
    EWebLiveRefresh->setObjectName(QStringLiteral("EWebLiveRefresh"));
    // numero returns just the box, so the row is reached through the box's parent widget.
    pnlHtmlOptions = EWebLiveRefresh->parentWidget();
    pnlHtmlOptions->setObjectName(QStringLiteral("pnlHtmlOptions"));
    MostrarOpcionesHtml(FormatoWeb() == 0);
}

void TPaginasRed::MostrarOpcionesHtml(bool visible)
{
    // The format row and its loader are set up before the panel, so there may be nothing to hide
    // yet.
    if (!pnlHtmlOptions)
        return;
    // In a form the whole row goes, caption included; hiding just the panel would leave the
    // caption behind.
    if (auto *form = qobject_cast<QFormLayout *>(pnlHtmlOptions->parentWidget()->layout()))
        form->setRowVisible(pnlHtmlOptions, visible);
    else
        pnlHtmlOptions->setVisible(visible);
}

int TPaginasRed::FormatoWeb() const { return formatos_->checkedId(); }

namespace {

// Negative numbers pass, because they mean no format. With four formats, 3 is the highest accepted
// and 4 throws with "max: 3".
void ComprobarFormatoWeb(int indice)
{
    if (indice >= NumeroFormatosWeb)
        throw platform::Exception(manager::FormatW(QStringLiteral("Web file format %d index out of bounds (max: %d)"),
                                                   {indice, NumeroFormatosWeb - 1}));
}

}  // namespace

QString TPaginasRed::ExtensionFormatoWeb(int indice)
{
    ComprobarFormatoWeb(indice);
    return indice < 0 ? QString() : QString::fromLatin1(ExtensionesFormatoWeb[indice]);
}

void TPaginasRed::EstablecerFormatoWeb(int indice)
{
    // Checked before a button is touched, so a refused number leaves the choice as it was.
    ComprobarFormatoWeb(indice);
    if (indice >= 0) {
        formatos_->button(indice)->setChecked(true);
    } else if (QAbstractButton *marcado = formatos_->checkedButton()) {
        // A group keeps one button checked unless it is told otherwise for a moment.
        formatos_->setExclusive(false);
        marcado->setChecked(false);
        formatos_->setExclusive(true);
    }
    // setChecked does not emit idClicked, so the refresh row has to be updated here as well.
    MostrarOpcionesHtml(FormatoWeb() == 0);
}

void TPaginasRed::BtnExploreRTWebClick()
{
    const QString extension = ExtensionFormatoWeb(FormatoWeb());
    // With an extension of json the filter offers *.json first and all files second; with no
    // format checked just all files remain.
    const QString filtro = extension.isEmpty()
                               ? QStringLiteral("*.* (*)")
                               : QStringLiteral("%1 %2 (*.%2);;*.* (*)").arg(Tr("Ficheros"), extension);
    const QString fichero = PedirFicheroWeb(ERTWeb->text(), filtro);
    // An empty answer is a cancel. The text set here reaches the setting through textChanged.
    if (!fichero.isEmpty())
        ERTWeb->setText(fichero);
}

void TPaginasRed::MostrarClientesVisores()
{
    const QList<QPair<QString, QDateTime>> clientes =
        servicio_ ? servicio_->ClientesVisores() : QList<QPair<QString, QDateTime>>{};
    // The rows are made anew each time, so the selection is carried over by position: with row 2
    // chosen and only two clients left, no row is selected again.
    const int elegida = LVRemotos->indexOfTopLevelItem(LVRemotos->currentItem());
    LVRemotos->clear();
    // The tree owns the new items. Their order is that of the service's list, which
    // DesconectarClick relies on.
    for (const auto &[par, inicio] : clientes)
        new QTreeWidgetItem(LVRemotos, {par, platform::LanguageLocale().toString(inicio.date(), QLocale::ShortFormat) +
                                                 QLatin1Char(' ') + inicio.toString(QStringLiteral("HH:mm:ss"))});
    LVRemotos->resizeColumnToContents(0);
    if (elegida >= 0 && elegida < LVRemotos->topLevelItemCount())
        LVRemotos->setCurrentItem(LVRemotos->topLevelItem(elegida));
}

// Returning true ends the handling of the click, also when the question was cancelled. The URL is
// asked for on a single click, the live server on a double click.
bool TPaginasRed::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == lServer && evento->type() == QEvent::MouseButtonRelease) {
        if (const auto r = PedirTexto(QStringLiteral("Kolvar Results"), QStringLiteral("URL"), lServer->text()))
            CambiarServidor(*r);
        return true;
    }
    if (objeto == lLiveServer && evento->type() == QEvent::MouseButtonDblClick) {
        if (const auto r = PedirTexto(QStringLiteral("Live timeing"), QStringLiteral("Server:Port"), lLiveServer->text()))
            CambiarServidorLive(*r);
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}

void TPaginasRed::CargarCuentas(const QString &fichero)
{
    manager::TLiveConfigControls c;
    c.cuentas = CBCuenta;
    c.guardarPassword = ChkSavePwd;
    c.servidor = lServer;
    c.servidorLive = lLiveServer;
    c.usuario = EUser;
    c.password = EPwd;
    c.clave = EKey;
    c.maxReintentos = ELiveMaxRetry;
    c.enviarEntrenamientos = ChkSubirEntrenamientos;
    // The store works directly on these controls, so CrearLive must have made them. It gets the
    // service's API as it is now; a service set later does not change what the store holds.
    cuentas_ = std::make_unique<manager::TLiveConfig>(fichero, c, servicio_ ? servicio_->Api() : nullptr);
    cuentas_->LoadAccountList();
    CargarCuentaLive();
}

void TPaginasRed::AplicarCuentaLive(const QString &fichero)
{
    if (!cuentas_)
        return;
    // The accounts live in the settings file the store was loaded from.
    (void)fichero;
    const QString nombre = CBCuenta->currentText();
    // Saved first, because the service is told only the file and the section, not the values.
    cuentas_->SaveAccount(nombre);
    QString n = nombre;
    if (servicio_)
        servicio_->GuardarConfiguracionLive(cuentas_->SettingsFile(), cuentas_->GetAccountSection(n));
}

void TPaginasRed::CargarCuentaLive()
{
    if (!cuentas_)
        return;
    QString nombre = cuentas_->CurrentAccount();
    const QString seccion = cuentas_->GetAccountSection(nombre);
    if (servicio_) {
        servicio_->CargarCuentaLive(*cuentas_, seccion);
        // The live address is read back from the service, which has just loaded the account.
        // Without a service the label is not rewritten here.
        lLiveServer->setText(QStringLiteral("%1:%2").arg(servicio_->ServidorLive()).arg(servicio_->PuertoLive()));
    }
}

void TPaginasRed::SeleccionarCuentaLive(const QString &fichero)
{
    (void)fichero;
    if (!cuentas_)
        return;
    // CargarCuentaLive asks the store for its current account, so the chosen one is loaded first.
    cuentas_->LoadAccount(CBCuenta->currentText());
    CargarCuentaLive();
}

void TPaginasRed::ChkLiveResultsClick()
{
    if (!servicio_)
        return;
    if (!ChkLiveResults->isChecked()) {
        servicio_->MostrarBotonLive(false);
        servicio_->ActivarLive(false);
        return;
    }
    servicio_->MostrarBotonLive(true);
    // The order matters: the typed fields are saved before the account is loaded again, as loading
    // would replace them with the stored values, and the service is started only once it has the
    // account.
    AplicarCuentaLive({});
    SeleccionarCuentaLive({});
    servicio_->ActivarLive(true);
}

void TPaginasRed::AgregarCuenta(const QString &nombre)
{
    if (nombre.isEmpty() || !cuentas_)
        return;
    // SaveAccount gets only a name and takes the values from the controls, so without this the new
    // account would start with the user, password and key of the one shown.
    EPwd->clear();
    EKey->clear();
    EUser->clear();
    cuentas_->SaveAccount(nombre);
    cuentas_->LoadAccount(nombre);
    CargarCuentaLive();
}

void TPaginasRed::BorrarCuenta()
{
    if (!cuentas_ || CBCuenta->currentIndex() < 0)
        return;
    if (platform::Prompt(platform::PromptKind::Question,
                         Tr("Se borrará solo la configuración de la cuenta. La información seguirá disponible en la web"),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    cuentas_->DeleteAccount(CBCuenta->currentText());
    // The store is asked which account is current after the deletion, and the service is given
    // that one.
    CargarCuentaLive();
}

void TPaginasRed::BtnViewPasswordClick()
{
    EPwd->setEchoMode(EPwd->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
}

void TPaginasRed::IniciarSesionClick()
{
    if (EUser->text().isEmpty()) {
        platform::ShowError(Tr("Debe indicar un nombre de usuario"));
        EUser->setFocus();
        return;
    }
    lLogon->clear();
    IniciarSesionLive();
}

QString TPaginasRed::TextoFalloLogon(manager::LiveApiFallo tipo)
{
    const QString texto = manager::TextoFalloLiveApi(tipo);
    // Kinds of failure without a text of their own get a general one, so the label still says
    // something.
    return texto.isEmpty() ? QStringLiteral("Logon failed") : texto;
}

void TPaginasRed::IniciarSesionLive()
{
    // The failure is written first, so each early return, for no service, an exception or a logon
    // not granted, leaves a fitting label. Only success changes the colour.
    lLogon->setText(QStringLiteral(" Logon failed "));
    Colorear(lLogon, "red", "white");
    manager::TLiveApi *api = servicio_ ? servicio_->Api() : nullptr;
    if (!api)
        return;
    try {
        api->BaseUrl = lServer->text().toLatin1();
        // Off the UI thread, with a progress box that cancels it.
        const QString usuario = EUser->text(), password = EPwd->text(), clave = EKey->text();
        // The three texts are copied from the boxes beforehand, so the lambda touches no widget
        // while it runs off the UI thread.
        manager::EsperarServicio(lLogon->window(), *api, [&] { api->Logon(usuario, password, clave); });
    } catch (const manager::LiveApiError &e) {
        Log(platform::Translate("LIVE Logon error: ") + e.message(), 4);
        // This error carries its kind, which gives a more exact text; for other exceptions the
        // general one stays and the detail goes to the log.
        lLogon->setText(QLatin1Char(' ') + TextoFalloLogon(e.Tipo) + QLatin1Char(' '));
        return;
    } catch (const std::exception &e) {
        Log(platform::Translate("LIVE Logon error: ") + platform::ExceptionText(e), 4);
        return;
    }
    // The call can end without an exception and still leave no logon; the red label then stays.
    if (!api->IsLoggedOn())
        return;
    lLogon->setText(QStringLiteral(" Logged on. UID=%1 ").arg(api->UserId));
    Colorear(lLogon, "#00FF00", "black");
    ChkSubirEntrenamientos->setVisible(true);
    // The practice flag goes into the store before AplicarCuentaLive saves the account and tells
    // the service.
    cuentas_->SetSendPracticeResults(api->PracticeUpload);
    AplicarCuentaLive({});
}

void TPaginasRed::CambiarServidor(const QString &respuesta)
{
    // Spaces around the answer are dropped, and a blank answer brings back the default address.
    const QString servidor = respuesta.trimmed().isEmpty() ? manager::TLiveConfig::DefaultServer : respuesta.trimmed();
    // A refused address says why and leaves the account as it was.
    if (!servidor.isEmpty()) {
        if (const QString error = manager::ErrorDireccionLiveApi(servidor); !error.isEmpty()) {
            platform::ShowError(error);
            return;
        }
    }
    // The label comes first, as the store saves the address from it; the API then gets the same
    // address.
    lServer->setText(servidor);
    if (servicio_ && servicio_->Api())
        servicio_->Api()->BaseUrl = servidor.toLatin1();
    AplicarCuentaLive({});
}

// The first colon separates host and port. "pista:7000" gives pista and 7000, "pista" keeps the
// default port, and an empty answer gives both defaults.
void TPaginasRed::CambiarServidorLive(const QString &respuesta)
{
    QString host = manager::TLiveConfig::DefaultLiveServer;
    QString puertoTexto = QString::number(manager::TLiveConfig::DefaultLivePort);
    if (!respuesta.isEmpty()) {
        const qsizetype dos = respuesta.indexOf(QLatin1Char(':'));
        host = dos < 0 ? respuesta : respuesta.left(dos);
        if (dos >= 0)
            puertoTexto = respuesta.mid(dos + 1);
    }
    bool ok = false;
    int puerto = puertoTexto.trimmed().toInt(&ok);
    // A port that is no number or lies outside 1 to 65535, such as 70000, is replaced by the
    // default without a message.
    if (!ok || puerto <= 0 || puerto > 65535)
        puerto = manager::TLiveConfig::DefaultLivePort;
    host = host.trimmed();
    // Set before the account is saved, because this label is the control the store has for the
    // live server.
    lLiveServer->setText(QStringLiteral("%1:%2").arg(host).arg(puerto));
    if (servicio_)
        servicio_->AsignarServidorLive(host, puerto);
    AplicarCuentaLive({});
}

void TPaginasRed::DesconectarClick()
{
    // The row number is what the service is given, as the rows keep the order of its list; -1
    // means no row is current.
    const int fila = LVRemotos->indexOfTopLevelItem(LVRemotos->currentItem());
    if (fila >= 0 && servicio_) {
        servicio_->DesconectarVisor(fila);
        // Shows the result at once instead of at the next tick of the timer.
        MostrarClientesVisores();
    }
}

}  // namespace timing
