/*
 * Runs the viewer's main window: it builds the menus, opens lap windows from files, drops, the
 * command line or connections, and keeps the menus in step with them. NuevaVentana creates each
 * lap window; when loading or connecting then fails, the caller closes it again and shows the
 * error. ConectarKolvar logs on with the stored pair and listens for a refusal, upon which
 * PedirLogon asks for another pair and reconnects the refused windows. No separate list of lap
 * windows is kept: Ventanas and VentanaActiva ask the MDI area each time.
 */
#include "main.h"

#include "AjustesConexion.h"
#include "Exception.h"
#include "IniFile.h"
#include "Prompt.h"
#include "Translate.h"
#include "gginitializer.h"
#include "uFrmInputServer.h"
#include "uFrmLogonKolvar.h"
#include "uFrmVideoBanner.h"
#include "uIdiomas.h"
#include "uSAPI5.h"
#include "uSplashScreen.h"
#include "uVistaVueltas.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

namespace viewer {

using platform::Tr;

namespace {

// Keeps the hourglass while a command runs.
class CursorEspera {
public:
    // Qt stacks override cursors, so each set needs exactly one restore. The destructor gives it
    // on every way out of the block, and copying is barred because a copy would restore twice.
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
    CursorEspera(const CursorEspera &) = delete;
    CursorEspera &operator=(const CursorEspera &) = delete;
};

// In characters: dropEvent passes over a longer path.
constexpr int LargoMaximoSoltado = 256;
// Set on a lap window's banner once the main window has placed it.
constexpr char BannerColocado[] = "kolvarColocado";
// Set on a timing program's lap window: whether it reconnects by itself, given back when a new logon is typed.
constexpr char ReconexionPedida[] = "kolvarAutoReconexion";

}  // namespace

// The menus are created without texts; Traducir fills them in at the end and again at each change
// of language. An action added here needs its text there, or it stays blank.
TFrmMain::TFrmMain(OpcionesVisor opciones, QWidget *parent)
    : QMainWindow(parent), opciones_(std::move(opciones)), mdi_(new QMdiArea(this)),
      idiomas_(std::make_unique<timing::TListaIdiomas>())
{
    setObjectName(QStringLiteral("FrmMain"));
    // The file names are simply appended to this folder, so "ajustes" must become "ajustes/" or
    // the result would be "ajusteskolvar.ini". An empty folder stays empty, which leaves the names
    // relative to the working directory.
    if (!opciones_.carpetaAjustes.isEmpty() && !opciones_.carpetaAjustes.endsWith(QLatin1Char('/')))
        opciones_.carpetaAjustes += QLatin1Char('/');
    setCentralWidget(mdi_);
    // QMdiArea shows no scroll bars by default; with these a child that lies partly outside can
    // still be reached.
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    Archivo1 = menuBar()->addMenu(QString());
    Abrir1 = Archivo1->addAction(QString(), this, &TFrmMain::Abrir1Click);
    CerrarTodo1 = Archivo1->addAction(QString(), this, &TFrmMain::CerrarTodo1Click);
    Separador1 = Archivo1->addSeparator();
    ConectarKolvar1 = Archivo1->addAction(QString(), this, &TFrmMain::ConectarKolvar1Click);
    ConectarDSRouter1 = Archivo1->addAction(QString(), this, &TFrmMain::ConectarDSRouter1Click);
    Separador2 = Archivo1->addSeparator();
    Salir1 = Archivo1->addAction(QString(), this, &QWidget::close);

    Ventana1 = menuBar()->addMenu(QString());
    Cascada1 = Ventana1->addAction(QString(), this, &TFrmMain::Cascada1Click);
    Mosaico1 = Ventana1->addAction(QString(), this, &TFrmMain::Mosaico1Click);
    ReorganizarIconos1 = Ventana1->addAction(QString(), this, &TFrmMain::ReorganizarIconos1Click);
    Banner1 = Ventana1->addAction(QString(), this, &TFrmMain::Banner1Click);
    Banner1->setCheckable(true);
    Banner1->setEnabled(false);
    // The list of windows is rebuilt just before the menu shows, so it need not follow each
    // opening, closing or change of title.
    connect(Ventana1, &QMenu::aboutToShow, this, &TFrmMain::ListaVentanas);

    Herramientas1 = menuBar()->addMenu(QString());
    Lectura1 = Herramientas1->addAction(QString(), this, &TFrmMain::Lectura1Click);
    Pista1 = Herramientas1->addAction(QString(), this, &TFrmMain::Pista1Click);
    Pista1->setEnabled(false);
    UsuarioKolvar1 = Herramientas1->addAction(QString(), this, &TFrmMain::UsuarioKolvar1Click);
    Idioma1 = Herramientas1->addMenu(QString());
    AcercaDe1 = menuBar()->addAction(QString(), this, &TFrmMain::AcercaDe1Click);

    connect(mdi_, &QMdiArea::subWindowActivated, this, &TFrmMain::ActualizarMenus);

    // A settings file that cannot be read costs a message, not the start of the program: the menus
    // are still built below.
    try {
        platform::IniFile ini(opciones_.carpetaAjustes + QStringLiteral("kolvar.ini"));
        idiomas_->Cargar(ini);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    MenuIdiomas();
    Traducir();

    // The whole work area, frame and title bar included: the window manager fits a maximised window to it (the
    // client area set to the work area put the title bar above the screen).
    setWindowState(windowState() | Qt::WindowMaximized);
}

// A child that refuses to close is still in the list afterwards, and then the main window stays
// open too. The check relies on WA_DeleteOnClose, set in NuevaVentana: without it closed children
// would only be hidden and would remain in the list.
void TFrmMain::closeEvent(QCloseEvent *event)
{
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

TFrmMain::~TFrmMain()
{
    // The workspace outlives this part of the window: the lap windows it closes then activate no menu update here.
    disconnect(mdi_, nullptr, this, nullptr);
}

void TFrmMain::Traducir()
{
    setWindowTitle(TituloAplicacion(VarianteSplash::Visor));
    Archivo1->setTitle(Tr("&Archivo"));
    Abrir1->setText(Tr("&Abrir"));
    CerrarTodo1->setText(Tr("&Cerrar todo"));
    ConectarKolvar1->setText(Tr("Conectar a &Kolvar"));
    ConectarDSRouter1->setText(Tr("Conectar a &DS Router ..."));
    Salir1->setText(Tr("&Salir"));
    Ventana1->setTitle(Tr("&Ventana"));
    Cascada1->setText(Tr("&Cascada"));
    Mosaico1->setText(Tr("&Mosaico"));
    ReorganizarIconos1->setText(Tr("&Reorganizar iconos"));
    Banner1->setText(Tr("&Banner"));
    Herramientas1->setTitle(Tr("&Herramientas"));
    Lectura1->setText(Tr("&Lectura ..."));
    Pista1->setText(Tr("&Pista de la carrera ..."));
    UsuarioKolvar1->setText(Tr("&Usuario y contraseña de Kolvar ..."));
    Idioma1->setTitle(Tr("&Idioma"));
    AcercaDe1->setText(Tr("&Acerca de ..."));
}

void TFrmMain::changeEvent(QEvent *event)
{
    // Qt sends this event when a translator is installed or removed, so the texts follow the
    // language without a restart.
    if (event->type() == QEvent::LanguageChange)
        Traducir();
    QMainWindow::changeEvent(event);
}

void TFrmMain::MenuIdiomas()
{
    timing::LlenarMenuIdiomas(Idioma1, *idiomas_, [this](const QString &codigo) { CambiarIdioma(codigo); });
}

void TFrmMain::CambiarIdioma(const QString &codigo)
{
    // Leaves one language ticked, the one whose action carries this code as its data.
    for (QAction *a : Idioma1->actions())
        a->setChecked(a->data().toString() == codigo);
    try {
        // The namespace is needed: the plain name would find this method and call it again without
        // end.
        viewer::CambiarIdioma(codigo);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

// A file that cannot be read counts as having no logo, so opening a window does not fail because
// of it.
QString TFrmMain::Logo() const
{
    try {
        const platform::IniFile ini(opciones_.carpetaAjustes + QStringLiteral("kolvar.ini"));
        return ini.readString(QStringLiteral("Monitor"), QStringLiteral("Logo"), QString());
    } catch (const std::exception &) {
        return {};
    }
}

// The MDI area owns the new window through its frame `sub`, so the pointer returned holds only
// until the window closes. The frame is the window's parentWidget(), which is what callers close
// when a later step fails.
TFrmListaVueltas *TFrmMain::NuevaVentana()
{
    OpcionesVistaVueltas o;
    o.ficheroAjustes = opciones_.carpetaAjustes + QStringLiteral("miradex.ini");
    o.carpetaGrabaciones = opciones_.carpetaAjustes + QStringLiteral("Datos");
    o.carpetaLogRouter = opciones_.carpetaAjustes;
    o.carpetaSonidos = opciones_.carpetaRecursos;
    o.voz = opciones_.voz;
    o.audio = opciones_.audio;
    auto *ventana = new TFrmListaVueltas(std::move(o));
    // Set on both the lap window and its frame, so that closing frees the two together.
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow *sub = mdi_->addSubWindow(ventana);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Queued, because `destroyed` is emitted in the middle of the destructor; the menus are
    // updated once the window has really gone.
    connect(ventana, &QObject::destroyed, this, &TFrmMain::ActualizarMenus, Qt::QueuedConnection);
    sub->showMaximized();
    return ventana;
}

TFrmListaVueltas *TFrmMain::AbrirDatos(const QString &fichero)
{
    TFrmListaVueltas *ventana = NuevaVentana();
    try {
        ventana->CargarLogo(Logo());
        ventana->AbrirFichero(fichero);
    } catch (const std::exception &e) {
        // The window closes before the box opens, so no empty window stands behind the message.
        // The exception ends here: callers that open several files go on with the next.
        ventana->parentWidget()->close();
        platform::ShowError(Tr("Error cargando fichero de datos") + QStringLiteral(". ") + platform::ExceptionText(e));
        return nullptr;
    }
    ActualizarMenus();
    return ventana;
}

// "-c pista:6000" follows port 6000 on pista, and "-c" alone means localhost and port 5000. Any
// other arguments are taken as files to open.
void TFrmMain::ProcesarLineaComandos(const QStringList &parametros)
{
    if (!parametros.isEmpty() && parametros.first() == QLatin1String("-c")) {
        quiosco_ = true;
        const ServidorPuerto sp =
            SepararServidor(parametros.size() > 1 ? parametros.at(1) : QString(), TfrmInputServer::PuertoKolvar);
        host_ = sp.host;
        puerto_ = sp.puerto;
        TFrmListaVueltas *ventana = NuevaVentana();
        try {
            ventana->CargarLogo(Logo());
            ventana->MostrarPanelCarrera(true);
            ConectarKolvar(*ventana, true);
        } catch (const std::exception &e) {
            ventana->parentWidget()->close();
            platform::ShowError(Tr("Error conectando con Kolvar") + QStringLiteral(". ") + platform::ExceptionText(e));
        }
        // Outside the try block on purpose: the commands are hidden even when the connection
        // failed, so the kiosk never offers them.
        for (QAction *a : {Abrir1, CerrarTodo1, Separador1, ConectarKolvar1, ConectarDSRouter1, Separador2})
            a->setVisible(false);
        Ventana1->menuAction()->setVisible(false);
        setAcceptDrops(false);
        return;
    }
    // One file or more: each opens in its own window.
    for (const QString &fichero : parametros)
        AbrirDatos(fichero);
    setAcceptDrops(true);
}

void TFrmMain::Abrir1Click()
{
    const QStringList ficheros = QFileDialog::getOpenFileNames(
        this, Tr("Abrir"), opciones_.carpetaAjustes + QStringLiteral("Datos"),
        Tr("Archivos de datos de Kolvar (*.dat)") + QStringLiteral(";;") + Tr("Archivos de quinx (*.qxresult)") +
            QStringLiteral(";;") + Tr("Todos los archivos (*.*)") + QStringLiteral(" (*)"));
    if (ficheros.isEmpty())
        return;
    // Set only after the file dialog has closed, so the hourglass covers the loading and not the
    // choice.
    CursorEspera espera;
    for (const QString &f : ficheros)
        AbrirDatos(f);
    if (ficheros.size() > 1)
        Cascada1Click();
}

void TFrmMain::CerrarTodo1Click()
{
    mdi_->closeAllSubWindows();
}

// Takes the server from the dialog, opens a lap window and connects it. The steps after the
// connection share its try block, so an exception from the banner or the track also closes the
// window.
void TFrmMain::ConectarKolvar1Click()
{
    QString url;
    bool autoConectar = false;
    {
        // The block ends the dialog's life before the connection starts. Its destructor writes the
        // recent servers to "miradex.ini", the same file from which ConectarKolvar then reads the
        // logon.
        TfrmInputServer dialogo(this);
        dialogo.CargarRecientes(opciones_.carpetaAjustes);
        if (dialogo.exec() != QDialog::Accepted)
            return;
        // ConectarKolvar takes the server from these two members, so they must be set before it is
        // called.
        host_ = dialogo.Servidor();
        puerto_ = dialogo.Puerto();
        url = dialogo.EURLTrack->text().trimmed();
        autoConectar = dialogo.ChkAutoConnect->isChecked();
    }
    CursorEspera espera;
    TFrmListaVueltas *ventana = NuevaVentana();
    try {
        ventana->CargarLogo(Logo());
        ventana->MostrarPanelCarrera(true);
        ConectarKolvar(*ventana, autoConectar);
        ventana->VaciarPista();
        ColocarBanner(*ventana, true);
        ventana->CargarPistaURL(url);
        // PistaCargada is asked after CargarPistaURL, so the track is shown only if one is there
        // by then.
        ventana->MostrarPista(ventana->PistaCargada());
    } catch (const std::exception &e) {
        ventana->parentWidget()->close();
        platform::ShowError(Tr("Error conectando con Kolvar") + QStringLiteral(". ") + platform::ExceptionText(e));
    }
    ActualizarMenus();
}

// CargarRecientes is not called here, so the dialog has no folder and writes no history: routers
// stay out of the list of timing programs. The server goes into local variables, which leaves
// host_ and puerto_ with the last timing program.
void TFrmMain::ConectarDSRouter1Click()
{
    bool autoConectar = false;
    QString host;
    quint16 puerto = TfrmInputServer::PuertoDSRouter;
    {
        TfrmInputServer dialogo(this);
        dialogo.setWindowTitle(Tr("Conexion a DS Router - Slot"));
        dialogo.lServidor->setText(Tr("Servidor DSRouter"));
        // Set before the dialog runs, so that "pista" without a port means port 7000.
        dialogo.PuertoDefecto = TfrmInputServer::PuertoDSRouter;
        dialogo.CBServidor->setEditText(QStringLiteral("localhost"));
        // A DS Router's race has no replay: no track to name.
        for (QWidget *w : {static_cast<QWidget *>(dialogo.lURL), static_cast<QWidget *>(dialogo.EURLTrack),
                           static_cast<QWidget *>(dialogo.BtnExplorarPista)})
            w->hide();
        if (dialogo.exec() != QDialog::Accepted)
            return;
        host = dialogo.Servidor();
        puerto = dialogo.Puerto();
        autoConectar = dialogo.ChkAutoConnect->isChecked();
    }
    CursorEspera espera;
    TFrmListaVueltas *ventana = NuevaVentana();
    try {
        ventana->CargarLogo(Logo());
        ventana->MostrarPanelCarrera(true);
        ventana->AutoReconexion = autoConectar;
        ventana->AjustarColumnasGrandes();
        ventana->ConectarDSRouter(host, puerto);
    } catch (const std::exception &e) {
        ventana->parentWidget()->close();
        platform::ShowError(Tr("Error conectando con Kolvar") + QStringLiteral(". ") + platform::ExceptionText(e));
    }
    ActualizarMenus();
}

QString TFrmMain::FicheroMiradex() const
{
    return opciones_.carpetaAjustes + QStringLiteral("miradex.ini");
}

// Meant to be called once for each new window: a second call would connect the refusal handler
// twice. PedirLogon therefore reconnects through ConectarServidor directly.
void TFrmMain::ConectarKolvar(TFrmListaVueltas &ventana, bool autoConectar)
{
    const AjustesConexion logon = AjustesConexion::Cargar(FicheroMiradex());
    // Kept apart from AutoReconexion, so that PedirLogon can restore the operator's choice
    // whatever the window's own flag holds by then.
    ventana.setProperty(ReconexionPedida, autoConectar);
    // Asked from the event loop, never inside the socket's handler.
    connect(&ventana, &TFrmListaVueltas::LogonRechazado, this,
            [this, v = QPointer<TFrmListaVueltas>(&ventana)] {
                // The call is queued, so the window may have closed meanwhile, which leaves `v`
                // null, or may no longer be refused. Both are checked before asking.
                if (v && !v->Rechazo().isEmpty())
                    PedirLogon(v->Rechazo());
            },
            Qt::QueuedConnection);
    ventana.AutoReconexion = autoConectar;
    // Last, once the handler and the reconnect flag are in place for whatever the connection
    // brings.
    ventana.ConectarServidor(host_, puerto_, logon.Usuario, logon.Password);
}

void TFrmMain::PedirLogon(const QString &motivo)
{
    // The dialog runs its own event loop, in which another window's refusal can arrive. It is
    // dropped here without loss, since the loop below reconnects every window that stands refused,
    // not just the one that asked.
    if (pidiendoLogon_)
        return;
    pidiendoLogon_ = true;
    try {
        AjustesConexion logon = AjustesConexion::Cargar(FicheroMiradex());
        TfrmLogonKolvar dialogo(logon, motivo, this);
        const bool aceptado = dialogo.Pedir(FicheroMiradex(), logon);
        // Cleared before reconnecting, so that a refusal of the new pair can open the dialog
        // again.
        pidiendoLogon_ = false;
        if (!aceptado)
            return;
        for (TFrmListaVueltas *v : Ventanas()) {
            if (v->Rechazo().isEmpty())
                continue;
            // The old connection is closed first, then the reconnect choice is restored, then the
            // window logs on. It uses its own host and port, as windows may follow different
            // timing programs, and the pair in memory, which holds even when the file could not be
            // written.
            v->Desconectar();
            v->AutoReconexion = v->property(ReconexionPedida).toBool();
            v->ConectarServidor(v->Host(), v->Puerto(), logon.Usuario, logon.Password);
        }
    } catch (const std::exception &e) {
        pidiendoLogon_ = false;
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmMain::UsuarioKolvar1Click()
{
    // The first refusal found is the reason shown. With none it stays empty, and the dialog opens
    // without a reason line.
    QString motivo;
    for (const TFrmListaVueltas *v : Ventanas())
        if (motivo.isEmpty())
            motivo = v->Rechazo();
    PedirLogon(motivo);
}

void TFrmMain::Cascada1Click()
{
    mdi_->cascadeSubWindows();
    platform::MantenerEnPantalla(this);
}

void TFrmMain::Mosaico1Click()
{
    mdi_->tileSubWindows();
    platform::MantenerEnPantalla(this);
}

void TFrmMain::ReorganizarIconos1Click()
{
    // Minimised children go back to the bottom row, in order.
    int x = 0;
    const int alto = mdi_->viewport()->height();
    for (QMdiSubWindow *sub : mdi_->subWindowList()) {
        if (!sub->isMinimized())
            continue;
        // Each window goes just right of the one before: two of 160 pixels land at x 0 and x 160.
        // In a workspace 600 high, a window 30 high gets y 570 and touches the bottom edge.
        sub->move(x, alto - sub->height());
        x += sub->width();
    }
}

void TFrmMain::Banner1Click()
{
    TFrmListaVueltas *ventana = VentanaActiva();
    if (ventana && ventana->Banner()) {
        timing::TFrmVideoBanner &banner = *ventana->Banner();
        // A banner that was never placed gets its position at the top on first showing. One opened
        // with a timing program has been placed at the bottom already and keeps its place.
        if (!banner.isVisible() && !banner.property(BannerColocado).toBool())
            ColocarBanner(*ventana, false);
        banner.setVisible(!banner.isVisible());
    }
    // Qt has flipped the tick by itself on the click; this sets it back to what is really shown,
    // also when there is no window or no banner.
    ActualizarMenus();
}

void TFrmMain::ColocarBanner(TFrmListaVueltas &ventana, bool abajo)
{
    timing::TFrmVideoBanner *banner = ventana.Banner();
    if (!banner)
        return;
    // The workspace below the menu bar, on the screen.
    const QRect area(mdi_->mapToGlobal(QPoint(0, 0)), mdi_->size());
    // QRect::bottom() is the last row inside the area, hence the + 1. With a top of 60 and a
    // height of 700, bottom() is 759, and a banner 100 high goes to 660, filling rows 660 to 759.
    const QPoint esquina(area.left(), abajo ? area.bottom() + 1 - banner->height() : area.top());
    banner->move(platform::EncajarEnArea(QRect(esquina, banner->size()), area).topLeft());
    // Where the operator drags it afterwards it stays.
    banner->setProperty(BannerColocado, true);
}

void TFrmMain::Lectura1Click()
{
    // The voice handed over in the options comes first, then the global one; with neither the
    // command does nothing.
    if (manager::TFrmSAPI5 *voz = opciones_.voz ? opciones_.voz : manager::FrmSAPI5)
        voz->exec();
}

void TFrmMain::Pista1Click()
{
    if (TFrmListaVueltas *ventana = VentanaActiva())
        ventana->OpcionesPista();
}

void TFrmMain::AcercaDe1Click()
{
    TSplash acerca(VarianteSplash::Visor, this);
    acerca.MostrarAcercaDe();
}

// Runs when a child is activated or destroyed, when the window menu opens and after the commands
// that open a window. Setting the tick from code does not emit `triggered`, so it cannot start
// Banner1Click.
void TFrmMain::ActualizarMenus()
{
    TFrmListaVueltas *activa = VentanaActiva();
    Banner1->setEnabled(!Ventanas().isEmpty());
    Pista1->setEnabled(activa != nullptr);
    Banner1->setChecked(activa && activa->Banner() && activa->Banner()->isVisible());
}

void TFrmMain::ListaVentanas()
{
    for (QAction *a : accionesVentanas_)
        Ventana1->removeAction(a);
    // removeAction only takes the entries out of the menu; the separator and the window entries
    // must also be deleted, or they would pile up at each opening.
    qDeleteAll(accionesVentanas_);
    accionesVentanas_.clear();
    ActualizarMenus();
    const QList<QMdiSubWindow *> subs = mdi_->subWindowList();
    if (subs.isEmpty())
        return;
    accionesVentanas_.append(Ventana1->addSeparator());
    int n = 1;
    for (QMdiSubWindow *sub : subs) {
        // The number comes before the title so that a "%1" inside a title is not taken for a
        // placeholder. The first entries read "&1 title" and "&2 title", so their digit serves as
        // the shortcut key.
        QAction *a = Ventana1->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == mdi_->activeSubWindow());
        // The entry holds a plain pointer to the frame, which is good because the list is made
        // anew each time the menu opens.
        connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
        accionesVentanas_.append(a);
    }
}

QList<TFrmListaVueltas *> TFrmMain::Ventanas() const
{
    QList<TFrmListaVueltas *> r;
    // A frame without a lap window inside casts to null and is left out.
    for (QMdiSubWindow *sub : mdi_->subWindowList())
        if (auto *v = qobject_cast<TFrmListaVueltas *>(sub->widget()))
            r.append(v);
    return r;
}

TFrmListaVueltas *TFrmMain::VentanaActiva() const
{
    QMdiSubWindow *sub = mdi_->activeSubWindow();
    // QMdiArea reports no active child while another top-level window has the focus. The last one
    // in the list, by default the newest, then stands in, so the result is null only when no child
    // is open or the chosen one holds no lap window.
    if (!sub) {
        const QList<QMdiSubWindow *> subs = mdi_->subWindowList();
        sub = subs.isEmpty() ? nullptr : subs.last();
    }
    return sub ? qobject_cast<TFrmListaVueltas *>(sub->widget()) : nullptr;
}

void TFrmMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (!quiosco_ && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TFrmMain::dropEvent(QDropEvent *event)
{
    // Checked here as well as in dragEnterEvent, so a kiosk opens nothing by either route.
    if (quiosco_) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    for (const QUrl &url : event->mimeData()->urls()) {
        // Empty for an address that is not a local file, such as a web link, which is then
        // skipped. Each remaining file opens in its own window, and one that fails does not stop
        // the others.
        const QString fichero = url.toLocalFile();
        if (!fichero.isEmpty() && fichero.size() <= LargoMaximoSoltado)
            AbrirDatos(fichero);
    }
}

}  // namespace viewer
