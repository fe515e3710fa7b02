/*
 * Builds and wires the window that follows a race: a tabbed view over one LapSession, with a car
 * list, a lap grid, charts, a monitor panel and a log. The constructor creates the network client,
 * router and track simulator, then the widgets, then reads the settings and creates the monitor
 * panel from them; that order matters, as each step uses the one before. Client, socket, download
 * and timer events come in as callbacks to methods of the window. Texts are set in one place, so
 * that a language change can set them again. The destructor silences those callbacks before it
 * tears anything down, then writes the settings.
 */
#include "uVistaVueltas.h"

#include "ColoresLog.h"
#include "DescargaPista.h"
#include "Exception.h"
#include "IniFile.h"
#include "KolvarComClient.h"
#include "LapChart.h"
#include "LapGridModel.h"
#include "uDSPlay.h"
#include "LapTexts.h"
#include "LapWindowWidgets.h"
#include "PositionChart.h"
#include "Prompt.h"
#include "Translate.h"
#include "uClienteKolvar.h"
#include "uDSRouter.h"
#include "uFrmVideoBanner.h"
#include "uLapSimulator.h"
#include "uSAPI5.h"
#include "uTrackSimulator.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace viewer {

using platform::Tr;

namespace {

// The car list's rows: alternating backgrounds, the finished colour, the text colour of the last passing, the
// leader and the best lap, bold for the first three.
class DelegadoLista : public QStyledItemDelegate {
public:
    // The window is the parent because a view does not take ownership of its delegate. The session
    // is kept by reference, and its leader, last passing and best lap are read anew for each cell
    // painted.
    DelegadoLista(TFrmListaVueltas &ventana, const LapSession &sesion) : QStyledItemDelegate(&ventana), sesion_(sesion) {}

protected:
    // Runs for each cell before it is painted. The base class fills in the text and the defaults
    // first, then the car's state overrides background, text colour and weight.
    void initStyleOption(QStyleOptionViewItem *opcion, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(opcion, index);
        // The car pointer is stored in column 0 only, so whichever column is being painted looks
        // there; this gives the whole row one style. A row without a car keeps the default look.
        const auto *c = static_cast<const TCoche *>(index.siblingAtColumn(0).data(Qt::UserRole).value<void *>());
        if (!c)
            return;
        // Counted from 1: the first row is odd and takes the lighter E7 grey, the second the D7
        // one.
        const int fila = index.row() + 1;
        QColor fondo = fila % 2 == 1 ? QColor(0xE7, 0xE7, 0xE7) : QColor(0xD7, 0xD7, 0xD7);
        // Replaces the alternating grey altogether, whichever of the two the row had.
        if (c->Reiniciado)
            fondo = QColor(0x7E, 0x78, 0xC9);
        opcion->backgroundBrush = fondo;
        QColor texto = Qt::black;
        // A lone car would be last passing, leader and best lap at once, so the colours need at
        // least two cars.
        const bool variosCoches = sesion_.Coches().Count() >= 2;
        // The order of the tests is the priority: a leader who also holds the best lap and has
        // just passed shows green, then red once another car passes. Red also waits until the
        // session has counted a lap.
        if (variosCoches && c == sesion_.UltimoCoche())
            texto = QColor(0x50, 0xBF, 0x50);
        else if (variosCoches && c->Posicion == 1 && sesion_.MaxVueltas() > 0)
            texto = Qt::red;
        else if (variosCoches && c == sesion_.CocheMejorVuelta())
            texto = Qt::blue;
        // The selected row's text takes the same colour, otherwise selecting a car would hide its
        // state.
        opcion->palette.setColor(QPalette::Text, texto);
        opcion->palette.setColor(QPalette::HighlightedText, texto);
        if (c->Posicion >= 1 && c->Posicion <= 3)
            opcion->font.setBold(true);
    }

private:
    // Not owned: it refers to the window's own session.
    const LapSession &sesion_;
};

// The grid's header row: white on #0000E0 with a navy frame.
const char *EstiloCabeceraRejilla =
    "QHeaderView::section { background-color: #0000E0; color: white; border: 1px solid navy; padding-left: 4px; }";

// The log's lines in the colours of their kind.
class DelegadoLog : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Paints the line entirely by itself, without the base class, so the selection shows only
    // through the colours that ColoresLog returns for it.
    void paint(QPainter *p, const QStyleOptionViewItem &opcion, const QModelIndex &index) const override
    {
        // The kind of line travels in the item as a single character under RolTipoLog, next to its
        // text.
        const ColoresLineaLog colores =
            ColoresLog(index.data(TFrmListaVueltas::RolTipoLog).toChar(), opcion.state & QStyle::State_Selected);
        p->fillRect(opcion.rect, colores.fondo);
        p->setPen(colores.texto);
        p->setFont(opcion.font);
        p->drawText(opcion.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }
};

QImage FondoMonitorPorDefecto()
{
    // The built-in background "Fondo": a dark blue gradient.
    QImage imagen(800, 600, QImage::Format_RGB32);
    // A new QImage of this size has uninitialised pixels; the fill below covers the full
    // rectangle, so none of them shows.
    QPainter p(&imagen);
    // Both ends have x = 0, so the colour changes only from top to bottom: halfway down, at y =
    // 300, it is about (5, 19, 60).
    QLinearGradient g(0, 0, 0, imagen.height());
    g.setColorAt(0, QColor(10, 30, 90));
    g.setColorAt(1, QColor(0, 8, 30));
    p.fillRect(imagen.rect(), g);
    return imagen;
}

}  // namespace

// The recordings folder is read from opciones_ and not from the parameter, which has been moved
// from by then. The session receives the window itself, so the two live and die together.
TFrmListaVueltas::TFrmListaVueltas(OpcionesVistaVueltas opciones, QWidget *parent)
    : QWidget(parent), opciones_(std::move(opciones)), sesion_(*this, opciones_.carpetaGrabaciones)
{
    setObjectName(QStringLiteral("FrmListaVueltas"));
    // Closing the window also deletes it, so it has to be created with new, and a pointer kept
    // elsewhere dangles after a close.
    setAttribute(Qt::WA_DeleteOnClose);
    kolvar_ = std::make_unique<manager::TClienteKolvar>();
    router_ = std::make_unique<manager::TDSRouter>(opciones_.carpetaLogRouter);
    // Must exist before Construir, which hands it by reference to the track image.
    simulador_ = std::make_unique<TTrackSimulator>();
    // Construir makes the edit boxes and menu entries that LeerAjustes fills in; CrearMonitor then
    // reads the colours from the settings and the visible columns from those entries.
    Construir();
    LeerAjustes();
    CrearMonitor();

    // Has no parent, so Qt does not delete it with the window; the destructor does.
    banner_ = new timing::TFrmVideoBanner(nullptr);
    // Asked for the standings when the banner wants them: it gets pointers to each car's view, in
    // the order of the classification, and no copies.
    banner_->ListaActual = [this] {
        timing::ListaBanner lista;
        for (TCoche *c : sesion_.Clasificacion())
            lista.push_back(&Vista(*c));
        return lista;
    };
    // Each simulator step only asks for a redraw of the track image. The destructor clears this
    // callback before stopping the simulator.
    simulador_->Path().Simulator().OnTick = [this](timing::TLapSimulator &) { ImgTrack->Redibujar(); };
    descarga_ = new DescargaPista(this);
    // A download ends in one of these two: PistaDescargada loads the lines received, PistaFallida
    // reports the error.
    descarga_->Lista = [this](const QStringList &lineas, const QByteArray &imagen) { PistaDescargada(lineas, imagen); };
    descarga_->Fallo = [this](const QString &error) { PistaFallida(error); };

    // The client's events are forwarded one to one to the window's Kolvar methods. The lambdas
    // hold a bare pointer to the window, which is why the destructor detaches the ones about the
    // connection before it disconnects.
    kolvar_->OnConnect = [this](manager::TConexion &) { KolvarConnect(); };
    kolvar_->OnDisconnect = [this] { KolvarDisconnect(); };
    kolvar_->OnSocketError = [this](manager::TConexion *, int codigo, const QString &texto) {
        KolvarSocketError(codigo, texto);
    };
    // An exception in the socket is only written to the log, with kind D, and has no handler of
    // its own.
    kolvar_->OnSocketException = [this](const QString &m) { Registrar(m, QLatin1Char('D')); };
    kolvar_->OnLogon = [this](int r, const QString &m) { KolvarLogon(r, m); };
    kolvar_->OnInicio = [this](const QString &c, int k) { KolvarInicio(c, k); };
    kolvar_->OnEstado = [this](const QString &d, const QStringList &c, const QStringList &l) { KolvarEstado(d, c, l); };
    kolvar_->OnVuelta = [this](const QString &v) { KolvarVuelta(v); };
    kolvar_->OnFin = [this] { KolvarFin(); };
    kolvar_->OnCrono = [this](const QString &c) { KolvarCrono(c); };
    kolvar_->OnTTS = [this](const QString &t, bool p) { KolvarTTS(t, p); };
    kolvar_->OnPausa = [this](bool p) { KolvarPausa(p); };
    kolvar_->OnLimiteConexion = [this] { KolvarLimiteConexion(); };
    kolvar_->OnFinCoche = [this](int c) { KolvarFinCoche(c); };
    kolvar_->OnDuracion = [this](int t, double d) { KolvarDuracion(t, d); };
    kolvar_->OnDescartarPrimeraVuelta = [this](bool d) { KolvarDescartarPrimeraVuelta(d); };
    kolvar_->OnRegistroVuelta = [this](int c, const QString &nombre) { KolvarRegistroVuelta(c, nombre); };

    ClienteDS = new QTcpSocket(this);
    connect(ClienteDS, &QTcpSocket::connected, this, &TFrmListaVueltas::ClienteDSConnect);
    connect(ClienteDS, &QTcpSocket::disconnected, this, &TFrmListaVueltas::ClienteDSDisconnect);
    connect(ClienteDS, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // A remote close comes as the disconnect.
        if (e != QAbstractSocket::RemoteHostClosedError)
            ClienteDSError(int(e));
    });
    connect(ClienteDS, &QTcpSocket::readyRead, this, &TFrmListaVueltas::ClienteDSRead);

    // Ticks ten times a second, which matches the tenths of the clock's 0:00:00.0 display. None of
    // the timers created here is started yet.
    Reloj = new QTimer(this);
    Reloj->setInterval(100);
    connect(Reloj, &QTimer::timeout, this, &TFrmListaVueltas::RelojTimer);
    // This and the next two are single shots: each start gives one timeout, after 3 s here, 10 s
    // for the logon and 30 s for ClienteDS. Whoever wants another try has to start the timer
    // again.
    TimerConexion = new QTimer(this);
    TimerConexion->setSingleShot(true);
    TimerConexion->setInterval(3000);
    connect(TimerConexion, &QTimer::timeout, this, &TFrmListaVueltas::TimerConexionTimer);
    TimerLogon = new QTimer(this);
    TimerLogon->setSingleShot(true);
    TimerLogon->setInterval(10000);
    connect(TimerLogon, &QTimer::timeout, this, &TFrmListaVueltas::TimerLogonTimer);
    TimerConexionDS = new QTimer(this);
    TimerConexionDS->setSingleShot(true);
    TimerConexionDS->setInterval(30000);
    connect(TimerConexionDS, &QTimer::timeout, this, &TFrmListaVueltas::TimerConexionDSTimer);
    // A single shot of 40 ms that ends in PantallaAlDia, so one update of the screen follows a
    // start and it does not repeat by itself.
    TimerPantalla = new QTimer(this);
    TimerPantalla->setSingleShot(true);
    TimerPantalla->setInterval(40);
    connect(TimerPantalla, &QTimer::timeout, this, &TFrmListaVueltas::PantallaAlDia);

    PanelCarrera->hide();
    Image1->hide();
    Image2->hide();
    MostrarPista(false);
    // The title is kept as a function, not as text, so that Traducir can produce it again in a new
    // language. It captures the gestor option by value and needs nothing else from the window.
    PonerTitulo([gestor = opciones_.gestor]() -> QString { return gestor ? Tr("Vueltas de carrera") : Tr("Vueltas"); });
    sesion_.IniciarRejilla(false);
}

// Silences first, tears down after: timers, download, client, socket and simulator can all call
// back into the window, so each is stopped or detached before the objects it would use go away.
TFrmListaVueltas::~TFrmListaVueltas()
{
    // Set here as well as in closeEvent, because a window can be deleted without having been
    // closed.
    cerrando_ = true;
    TimerConexion->stop();
    TimerPantalla->stop();
    TimerLogon->stop();
    TimerConexionDS->stop();
    Reloj->stop();
    descarga_->Cancelar();
    // Cleared before Disconnect, so that ending the connection does not run KolvarDisconnect or
    // KolvarSocketError on a window that is being destroyed.
    kolvar_->OnDisconnect = nullptr;
    kolvar_->OnSocketError = nullptr;
    kolvar_->Disconnect();
    if (ClienteDS) {
        // abort() can emit disconnected; dropping the connections to this window first keeps
        // ClienteDSDisconnect from running here. The error lambda goes too, since it was connected
        // with the window as its context.
        ClienteDS->disconnect(this);
        ClienteDS->abort();
    }
    // Detached before Stop, so that a last tick cannot ask the track image to redraw. The cars are
    // taken out once nothing moves.
    simulador_->Path().Simulator().OnTick = nullptr;
    simulador_->Path().Simulator().Stop(false);
    simulador_->Path().Simulator().ClearCars();
    panel_.reset();
    delete banner_;
    banner_ = nullptr;
    // A destructor must not let an exception escape. The menu entries and the session that
    // GrabarAjustes reads still exist here: members and child widgets are destroyed only after
    // this body ends.
    try {
        GrabarAjustes();
    } catch (const std::exception &) {
        // Settings that cannot be written keep the file as it was.
    }
}

// The voice given in the options wins over the global one; the result is null when neither is set.
manager::TFrmSAPI5 *TFrmListaVueltas::Voz() const
{
    return opciones_.voz ? opciones_.voz : manager::FrmSAPI5;
}

// Adds the tabs in a fixed order, 0 cars, 1 times, 2 lap chart, 3 monitor and 4 log. Traducir and
// the tab handler below use these numbers, so a new or moved tab means changing them too.
void TFrmListaVueltas::Construir()
{
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    l->addWidget(PageControl1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Six labels with minimum widths that alternate, 70 for the even ones and 50 for the odd ones;
    // the last has a stretch of 1 and takes the rest of the bar.
    for (int i = 0; i < 6; ++i) {
        auto *etiqueta = new QLabel(StatusBar1);
        etiqueta->setObjectName(QStringLiteral("Panel%1").arg(i));
        etiqueta->setMinimumWidth(i % 2 == 0 ? 70 : 50);
        StatusBar1->addWidget(etiqueta, i == 5 ? 1 : 0);
        PanelesEstado << etiqueta;
    }
    l->addWidget(StatusBar1);

    ConstruirCorredores();
    ConstruirTiempos();
    TabGrafica = new QWidget(PageControl1);
    TabGrafica->setObjectName(QStringLiteral("TabGrafica"));
    auto *lg = new QVBoxLayout(TabGrafica);
    lg->setContentsMargins(0, 0, 0, 0);
    XYPlot = new LapChart(TabGrafica);
    lg->addWidget(XYPlot);
    // Tabs are added without a title; Traducir, called further down, gives them theirs.
    PageControl1->addTab(TabGrafica, QString());
    ConstruirMonitor();
    TabLog = new QWidget(PageControl1);
    TabLog->setObjectName(QStringLiteral("TabLog"));
    auto *ll = new QVBoxLayout(TabLog);
    ll->setContentsMargins(0, 0, 0, 0);
    LBLog = new QListWidget(TabLog);
    LBLog->setObjectName(QStringLiteral("LBLog"));
    LBLog->setItemDelegate(new DelegadoLog(LBLog));
    // Black below the last line too, as behind the lines.
    QPalette paletaLog = LBLog->palette();
    paletaLog.setColor(QPalette::Base, Qt::black);
    LBLog->setPalette(paletaLog);
    LBLog->setContextMenuPolicy(Qt::CustomContextMenu);
    ll->addWidget(LBLog);
    PageControl1->addTab(TabLog, QString());
    // Hidden but not removed, so the log keeps index 4 and goes on holding its lines.
    PageControl1->setTabVisible(4, false);
    // Comes after all the tabs, because the menus attach to their widgets, and before Traducir,
    // which sets the text of the menu entries.
    ConstruirMenus();
    Traducir();
    // Brings a tab up to date when it is opened. Connected last, because adding the first tab
    // already changes the current index and would run this on a half-built window.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int indice) {
        if (indice == 0) {
            // The list may have fallen behind while another tab was in front; it is refreshed
            // before the position chart is prepared.
            if (listaPendiente_)
                ListaAlDia();
            G->PrepararGraficoPosiciones(true);
        }
        else if (indice == 2)
            XYPlot->RefrescarAhora();
        else if (indice == 3)
            AjustarPanelMonitor();
    });
}

// Stacks the race header over a splitter that holds the car list above, and the track image and
// position chart side by side below.
void TFrmListaVueltas::ConstruirCorredores()
{
    TabCorredores = new QWidget(PageControl1);
    TabCorredores->setObjectName(QStringLiteral("TabCorredores"));
    auto *l = new QVBoxLayout(TabCorredores);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    PanelCarrera = new QFrame(TabCorredores);
    PanelCarrera->setObjectName(QStringLiteral("PanelCarrera"));
    PanelCarrera->setFrameShape(QFrame::Box);
    PanelCarrera->setFixedHeight(80);
    PanelCarrera->setAutoFillBackground(true);
    PanelCarrera->setStyleSheet(QStringLiteral("#PanelCarrera { background-color: black; }"));
    auto *lc = new QHBoxLayout(PanelCarrera);
    lc->setContentsMargins(3, 3, 3, 3);
    Image1 = new QLabel(PanelCarrera);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(true);
    lc->addWidget(Image1);
    lCarrera = new QLabel(QStringLiteral("------------------------------"), PanelCarrera);
    lCarrera->setObjectName(QStringLiteral("lCarrera"));
    lCarrera->setAlignment(Qt::AlignCenter);
    lCarrera->setWordWrap(true);
    QFont fc(QStringLiteral("Verdana"));
    // Sizes in pixels, here and for the clock, keep the texts within a header whose height is
    // fixed at 80 pixels.
    fc.setPixelSize(20);
    lCarrera->setFont(fc);
    lCarrera->setStyleSheet(QStringLiteral("color: yellow;"));
    lc->addWidget(lCarrera, 1);
    PanelCrono = new QLabel(QStringLiteral("0:00:00.0"), PanelCarrera);
    PanelCrono->setObjectName(QStringLiteral("PanelCrono"));
    PanelCrono->setFixedSize(204, 74);
    PanelCrono->setAlignment(Qt::AlignCenter);
    QFont fr(QStringLiteral("Verdana"));
    fr.setPixelSize(37);
    PanelCrono->setFont(fr);
    lc->addWidget(PanelCrono);
    // Kept outside the layout, unlike Image1; CargarLogo gives both the same picture, and the
    // constructor leaves both hidden.
    Image2 = new QLabel(TabCorredores);
    Image2->setObjectName(QStringLiteral("Image2"));
    l->addWidget(PanelCarrera);

    Splitter = new QSplitter(Qt::Vertical, TabCorredores);
    LVCoches = new QTreeWidget(Splitter);
    LVCoches->setObjectName(QStringLiteral("LVCoches"));
    LVCoches->setRootIsDecorated(false);
    LVCoches->setUniformRowHeights(true);
    LVCoches->setColumnCount(NumColumnasLista);
    LVCoches->setContextMenuPolicy(Qt::CustomContextMenu);
    LVCoches->setItemDelegate(new DelegadoLista(*this, sesion_));
    QFont fl(QStringLiteral("Arial"));
    fl.setPixelSize(20);
    LVCoches->setFont(fl);
    LVCoches->setStyleSheet(QStringLiteral("QTreeWidget { background-color: #F7F7FF; }"));
    // One width per column, in the order of the header labels in Traducir: 180 is the driver, 120
    // the total time. A new column needs an entry in both places and in AjustarColumnasGrandes.
    const int anchos[NumColumnasLista] = {0, 180, 60, 60, 120, 140, 140, 110, 120, 90, 60};
    for (int c = 0; c < NumColumnasLista; ++c)
        LVCoches->setColumnWidth(c, anchos[c]);
    // The header emits sectionClicked only when its sections are clickable. OrdenarLista does the
    // sorting, so the view's own indicator stays off.
    LVCoches->header()->setSectionsClickable(true);
    LVCoches->header()->setSortIndicatorShown(false);
    connect(LVCoches->header(), &QHeaderView::sectionClicked, this, &TFrmListaVueltas::OrdenarLista);

    auto *abajo = new QWidget(Splitter);
    abajo->setMinimumHeight(100);
    auto *la = new QHBoxLayout(abajo);
    la->setContentsMargins(0, 0, 0, 0);
    la->setSpacing(0);
    PanelTrack = new QWidget(abajo);
    PanelTrack->setObjectName(QStringLiteral("PanelTrack"));
    auto *lt = new QVBoxLayout(PanelTrack);
    lt->setContentsMargins(0, 0, 0, 0);
    ImgTrack = new PanelTrackImage(*simulador_, PanelTrack);
    ImgTrack->setContextMenuPolicy(Qt::CustomContextMenu);
    lt->addWidget(ImgTrack);
    la->addWidget(PanelTrack, 1);
    G = new PositionChart(sesion_, abajo);
    // Lets the chart ask whether it can be seen at all: its tab must be the current one and the
    // window visible.
    G->Visible = [this] { return PageControl1->currentIndex() == 0 && isVisible(); };
    G->setContextMenuPolicy(Qt::CustomContextMenu);
    la->addWidget(G, 1);
    // Adding them explicitly fixes the order, with the list on top; the sizes that follow are
    // shared out in proportion, 400 to 322.
    Splitter->addWidget(LVCoches);
    Splitter->addWidget(abajo);
    Splitter->setSizes({400, 322});
    l->addWidget(Splitter, 1);
    PageControl1->addTab(TabCorredores, QString());
}

// Puts the four lap quality limits, each with its colour swatch, in a row above the lap grid.
void TFrmListaVueltas::ConstruirTiempos()
{
    TabTiempos = new QWidget(PageControl1);
    TabTiempos->setObjectName(QStringLiteral("TabTiempos"));
    auto *l = new QVBoxLayout(TabTiempos);
    l->setContentsMargins(0, 0, 0, 0);
    auto *calidad = new QWidget(TabTiempos);
    auto *lq = new QHBoxLayout(calidad);
    lq->setContentsMargins(4, 2, 4, 2);
    // One entry per limit. The first field is the address of the window's member pointer, so the
    // loop can create the edit box and store it in the right member.
    const struct {
        QLineEdit **edit;
        const char *nombre;
        const char *regla;
        QColor muestra;
    } casillas[] = {{&EMuyBuena, "EMuyBuena", platform::N_("Muy buena (media + s)"), Qt::green},
                    {&EBuena, "EBuena", platform::N_("Buena (media + s)"), QColor(0, 128, 0)},
                    {&EMala, "EMala", platform::N_("Mala (media + s)"), Qt::yellow},
                    {&EMuyMala, "EMuyMala", platform::N_("Muy mala (media x)"), Qt::red}};
    for (const auto &c : casillas) {
        auto *muestra = new QFrame(calidad);
        // The leading E of the name is replaced: EMuyBuena gives the swatch PMuyBuena and, below,
        // the label lMuyBuena.
        muestra->setObjectName(QStringLiteral("P") + QString::fromLatin1(c.nombre).mid(1));
        muestra->setFixedSize(16, 16);
        muestra->setAutoFillBackground(true);
        muestra->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid black;").arg(c.muestra.name()));
        lq->addWidget(muestra);
        auto *etiqueta = new QLabel(Tr(c.regla), calidad);
        etiqueta->setObjectName(QStringLiteral("l") + QString::fromLatin1(c.nombre).mid(1));
        lq->addWidget(etiqueta);
        *c.edit = new QLineEdit(calidad);
        (*c.edit)->setObjectName(QString::fromLatin1(c.nombre));
        (*c.edit)->setFixedWidth(60);
        lq->addWidget(*c.edit);
        lq->addSpacing(10);
    }
    lq->addStretch(1);
    l->addWidget(calidad);
    GridVueltas = new QTableView(TabTiempos);
    GridVueltas->setObjectName(QStringLiteral("GridVueltas"));
    // The model is a child of the view because setModel does not take ownership of it.
    Rejilla = new LapGridModel(sesion_, GridVueltas);
    GridVueltas->setModel(Rejilla);
    GridVueltas->verticalHeader()->hide();
    GridVueltas->horizontalHeader()->setStyleSheet(QString::fromLatin1(EstiloCabeceraRejilla));
    GridVueltas->horizontalHeader()->setDefaultSectionSize(120);
    GridVueltas->setStyleSheet(QStringLiteral("QTableView { background-color: black; gridline-color: #303030; }"));
    GridVueltas->setContextMenuPolicy(Qt::CustomContextMenu);
    GridVueltas->setColumnWidth(0, 50);
    // New sections start at the default width of 120, so the narrow first column is set to 50
    // again after columns are inserted and after the model is reset.
    connect(Rejilla, &QAbstractItemModel::columnsInserted, this, [this] { GridVueltas->setColumnWidth(0, 50); });
    connect(Rejilla, &QAbstractItemModel::modelReset, this, [this] { GridVueltas->setColumnWidth(0, 50); });
    l->addWidget(GridVueltas, 1);
    PageControl1->addTab(TabTiempos, QString());
    // Fires on each change of the text, typed or set by code, which is why LeerAjustes blocks the
    // signals while it fills the boxes.
    for (QLineEdit *e : {EMuyBuena, EBuena, EMala, EMuyMala})
        connect(e, &QLineEdit::textChanged, this, &TFrmListaVueltas::CambioCalidad);
}

// Only the widgets are made here; the panel that paints the standings comes later, in
// CrearMonitor.
void TFrmListaVueltas::ConstruirMonitor()
{
    TabMonitor = new QWidget(PageControl1);
    TabMonitor->setObjectName(QStringLiteral("TabMonitor"));
    auto *l = new QVBoxLayout(TabMonitor);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *imagen = new PanelMonitorImage(TabMonitor);
    imagen->setContextMenuPolicy(Qt::CustomContextMenu);
    // May be called before the panel exists; AjustarPanelMonitor returns at once in that case.
    imagen->Redimensionado = [this] { AjustarPanelMonitor(); };
    imageClasificacion = imagen;
    l->addWidget(imagen, 1);
    PanelCronoMonitor = new PanelRelojMonitor(TabMonitor);
    l->addWidget(PanelCronoMonitor);
    PageControl1->addTab(TabMonitor, QString());
}

// Creates the context menus with empty texts, which Traducir fills in. The widgets must exist
// already, as each menu is opened by their custom context menu signal.
void TFrmListaVueltas::ConstruirMenus()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // One entry serves three widgets and goes by the current tab: the log is copied on its own
    // tab, the car list in any other case, the position chart included.
    CopiarPortapapeles1 = PopupMenu1->addAction(QString(), this, [this] {
        if (PageControl1->currentWidget() == TabLog)
            CopiarLog();
        else
            CopiarLista();
    });
    CopiarLogCoche1 = PopupMenu1->addAction(QString(), this, &TFrmListaVueltas::CopiarLogCoche);
    LeerVueltas1 = PopupMenu1->addAction(QString());
    LeerVueltas1->setCheckable(true);
    // triggered comes from the user and not from setChecked, so ticking the entry from code does
    // not alter a car. Without a current row, or with a row that has no car, nothing happens.
    connect(LeerVueltas1, &QAction::triggered, this, [this](bool on) {
        if (QTreeWidgetItem *item = LVCoches->currentItem())
            if (auto *c = static_cast<TCoche *>(item->data(0, Qt::UserRole).value<void *>()))
                c->LeerVueltas = on;
    });
    // The three share the menu, so the widget is passed along: its identity and its coordinates
    // are needed to place the menu.
    for (QWidget *w : {static_cast<QWidget *>(LVCoches), static_cast<QWidget *>(G), static_cast<QWidget *>(LBLog)})
        connect(w, &QWidget::customContextMenuRequested, this, [this, w](const QPoint &pos) { PopupMenu1Popup(w, pos); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    CopiarPortapapeles2 = PopupMenu2->addAction(QString(), this, &TFrmListaVueltas::CopiarRejilla);
    Desconectar1 = PopupMenu2->addAction(QString(), this, &TFrmListaVueltas::Desconectar);
    // Whether there is a connection to end is decided each time the menu opens. The position is
    // relative to the viewport, not to the whole table with its header, hence the mapping through
    // the viewport.
    connect(GridVueltas, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        Desconectar1->setVisible(Conectado());
        PopupMenu2->popup(GridVueltas->viewport()->mapToGlobal(pos));
    });

    PopupMonitor = new QMenu(this);
    PopupMonitor->setObjectName(QStringLiteral("PopupMonitor"));
    // Entry i of the menu stands for column i + 1 of the panel, which counts from 1. The check
    // marks are the working copy of the choice; GrabarAjustes takes them from here.
    for (int i = 0; i < AjustesVistaVueltas::NumColumnasMonitor; ++i) {
        QAction *a = PopupMonitor->addAction(QString());
        a->setCheckable(true);
        // A window without a settings file shows the default columns.
        a->setChecked(ajustes_.Columnas[std::size_t(i)]);
        connect(a, &QAction::triggered, this, &TFrmListaVueltas::AplicarColumnasMonitor);
        ColumnasMonitor << a;
    }
    connect(imageClasificacion, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMonitor->popup(imageClasificacion->mapToGlobal(pos)); });

    PopupTrack = new QMenu(this);
    PopupTrack->setObjectName(QStringLiteral("PopupTrack"));
    Opciones1 = PopupTrack->addAction(QString(), this, &TFrmListaVueltas::OpcionesPista);
    Play1 = PopupTrack->addAction(QString(), this, &TFrmListaVueltas::PlayPista);
    Pause1 = PopupTrack->addAction(QString(), this, &TFrmListaVueltas::PausaPista);
    Stop1 = PopupTrack->addAction(QString(), this, &TFrmListaVueltas::StopPista);
    connect(ImgTrack, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupTrack->popup(ImgTrack->mapToGlobal(pos)); });
}

// Stores the function and shows its text now; Traducir calls the same function again after a
// language change.
void TFrmListaVueltas::PonerTitulo(std::function<QString()> titulo)
{
    titulo_ = std::move(titulo);
    setWindowTitle(titulo_());
}

// Sets the window's changeable texts. It first runs from Construir, when there is neither a title
// function nor a monitor panel; the check here and the one in TraducirMonitor are for that call.
void TFrmListaVueltas::Traducir()
{
    if (titulo_)
        setWindowTitle(titulo_());
    PageControl1->setTabText(0, Tr("Corredores"));
    PageControl1->setTabText(1, Tr("Tiempos"));
    PageControl1->setTabText(2, Tr("Gráfica Vueltas"));
    PageControl1->setTabText(3, Tr("Monitor"));
    PageControl1->setTabText(4, Tr("Log"));
    LVCoches->setHeaderLabels({Tr("N"), Tr("Piloto"), Tr("Pos"), Tr("V"), Tr("Total"), Tr("Diff"), Tr("Gap"),
                               Tr("Ultima"), Tr("Mejor"), Tr("Media"), Tr("Est")});
    // From the position column on, the headers are right-aligned; the number and the name before
    // it keep the default.
    for (int c = ColPos; c < NumColumnasLista; ++c)
        LVCoches->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    CopiarPortapapeles1->setText(Tr("&Copiar al portapapeles"));
    CopiarLogCoche1->setText(Tr("Copiar log del coche"));
    LeerVueltas1->setText(Tr("&Leer Vueltas"));
    CopiarPortapapeles2->setText(Tr("&Copiar al portapapeles"));
    Desconectar1->setText(Tr("&Desconectar"));
    using platform::N_;
    // In the order of the entries in ColumnasMonitor, since they are matched by index; the & marks
    // each entry's shortcut letter.
    const char *columnas[] = {N_("Posició&n"),     N_("&Número"),       N_("&Piloto"),
                              N_("&Vueltas"),      N_("&Tiempo Total"), N_("&Dif. siguiente"),
                              N_("Dif Pr&imero"),  N_("Tiempo &Ultima"), N_("Tiempo &Mejor"),
                              N_("Tiempo Medi&o"), N_("&Estimación")};
    for (int i = 0; i < ColumnasMonitor.size(); ++i)
        ColumnasMonitor[i]->setText(Tr(columnas[i]));
    Opciones1->setText(Tr("&Opciones"));
    Play1->setText(Tr("&Play"));
    Pause1->setText(Tr("Pa&use"));
    Stop1->setText(Tr("&Stop"));
    TraducirMonitor();
    MostrarEstado();
}

// Qt sends LanguageChange when the translation changes while the program runs; the event still
// goes on to the base class.
void TFrmListaVueltas::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        Traducir();
    QWidget::changeEvent(event);
}

bool TFrmListaVueltas::eventFilter(QObject *objeto, QEvent *evento)
{
    return QWidget::eventFilter(objeto, evento);
}

// Without a settings file nothing is read: the limit boxes stay empty, and the session and the
// menu keep the values they started with.
void TFrmListaVueltas::LeerAjustes()
{
    if (opciones_.ficheroAjustes.isEmpty())
        return;
    ajustes_.Leer(platform::IniFile(opciones_.ficheroAjustes));
    // Without the blockers the first setText would run CambioCalidad while the other boxes are
    // still empty, and those would count as 0 in the session.
    const QSignalBlocker b1(EMuyBuena), b2(EBuena), b3(EMala), b4(EMuyMala);
    EMuyBuena->setText(QString::number(ajustes_.MuyBuena));
    EBuena->setText(QString::number(ajustes_.Buena));
    EMala->setText(QString::number(ajustes_.Mala));
    EMuyMala->setText(QString::number(ajustes_.MuyMala));
    // Taken from the settings and not from the boxes, whose text is rounded to six significant
    // digits.
    sesion_.MuyBuena = ajustes_.MuyBuena;
    sesion_.Buena = ajustes_.Buena;
    sesion_.Mala = ajustes_.Mala;
    sesion_.MuyMala = ajustes_.MuyMala;
    // setChecked does not emit triggered, so AplicarColumnasMonitor is not run here, where the
    // panel does not exist yet. CrearMonitor applies the marks afterwards.
    for (int i = 0; i < ColumnasMonitor.size(); ++i)
        ColumnasMonitor[i]->setChecked(ajustes_.Columnas[std::size_t(i)]);
}

// Collects the limits from the session and the visible columns from the menu. The other settings,
// such as the monitor's colours, are written back as ajustes_ holds them.
void TFrmListaVueltas::GrabarAjustes()
{
    if (opciones_.ficheroAjustes.isEmpty())
        return;
    ajustes_.MuyBuena = sesion_.MuyBuena;
    ajustes_.Buena = sesion_.Buena;
    ajustes_.Mala = sesion_.Mala;
    ajustes_.MuyMala = sesion_.MuyMala;
    for (int i = 0; i < ColumnasMonitor.size(); ++i)
        ajustes_.Columnas[std::size_t(i)] = ColumnasMonitor[i]->isChecked();
    platform::IniFile ini(opciones_.ficheroAjustes);
    ajustes_.Grabar(ini);
}

// Rereads all four boxes whichever one changed, then sets the time reference again and repaints
// the visible part of the grid.
void TFrmListaVueltas::CambioCalidad()
{
    // A text that is not a number keeps the previous value; an empty one counts as 0.
    const auto leer = [](const QLineEdit *e, double &valor) {
        const QString t = e->text().trimmed();
        if (t.isEmpty()) {
            valor = 0;
            return;
        }
        // Accepts a decimal comma: "0,5" becomes "0.5" and gives 0.5. A text such as "1,2,3" fails
        // to convert and leaves the limit alone, so a half-typed number does no harm to it.
        bool ok = false;
        QString normal = t;
        normal.replace(QLatin1Char(','), QLatin1Char('.'));
        const double v = normal.toDouble(&ok);
        if (ok)
            valor = v;
    };
    leer(EMuyBuena, sesion_.MuyBuena);
    leer(EBuena, sesion_.Buena);
    leer(EMala, sesion_.Mala);
    leer(EMuyMala, sesion_.MuyMala);
    sesion_.AsignarTiempoReferencia(0);
    GridVueltas->viewport()->update();
}

namespace {

// The monitor's columns: their titles in the catalogues' words, shown in capitals.
const struct {
    const char *titulo;
    int alineacion;
    // A sample text that sets the column's width, such as "00:00:00.0" for the total time. For the
    // name column it is only the starting point; a wider name takes its place.
    const char *plantilla;
} kColumnasMonitor[TPanelInformacion::NumColumnas] = {
    {platform::N_("pos"), 1, "10"},          {platform::N_("n"), 1, "10"},         {platform::N_("name"), 0, "Dravu Quemblo "},
    {platform::N_("laps"), 1, "9999"},       {platform::N_("time"), 1, "00:00:00.0"}, {platform::N_("diff"), 1, " +00.000 "},
    {platform::N_("gap"), 1, " +00.000 "},   {platform::N_("last"), 1, " 00:00.000"}, {platform::N_("best"), 1, "  00.000 (0000)"},
    {platform::N_("mean"), 1, "  00.000"},   {platform::N_("est"), 1, "9999"}};
// Counted from 1, as the panel counts its columns: in the table above it is the entry at index 2.
constexpr int ColumnaNombreMonitor = 3;

// The width of a text in the panel's rows, measured large so that names compare as they show at any size.
int AnchoEnFilas(const QFont &filas, const QString &texto)
{
    QFont f = filas;
    f.setPixelSize(100);
    return QFontMetrics(f).horizontalAdvance(texto);
}

}  // namespace

// Widens the name column when a longer name turns up. The layout is not redone here: a flag is set
// and a screen update requested, so several names arriving together can share one new layout.
void TFrmListaVueltas::NombreEnMonitor(const QString &nombre)
{
    // The whole name, and a blank after it.
    const QString plantilla = nombre.trimmed() + QLatin1Char(' ');
    // The sample only grows: a name of the same width or narrower changes nothing. Widths are
    // compared, not letters, as a short name in wide letters can need more room.
    if (AnchoEnFilas(panel_->FuenteFilas(), plantilla) <= AnchoEnFilas(panel_->FuenteFilas(), plantillaNombre_))
        return;
    plantillaNombre_ = plantilla;
    nombresPendientes_ = true;
    PedirPantalla();
}

// Returns to the built-in sample, so that the next names are measured from the start. It only sets
// the flag and requests no update.
void TFrmListaVueltas::OlvidarNombresMonitor()
{
    plantillaNombre_ = QString::fromLatin1(kColumnasMonitor[ColumnaNombreMonitor - 1].plantilla);
    nombresPendientes_ = true;
}

// Does the work that NombreEnMonitor and OlvidarNombresMonitor leave pending. The order counts:
// the new sample gives the column widths, size 0 then picks the largest font that fits, and the
// repaint uses both.
void TFrmListaVueltas::AjustarColumnaNombre()
{
    nombresPendientes_ = false;
    const timing::DibujoPanel::Columna &c = panel_->ColumnaN(ColumnaNombreMonitor);
    panel_->SetColumna(ColumnaNombreMonitor, c.visible, c.alineacion, c.titulo, plantillaNombre_);
    panel_->CalcularColumnas();
    panel_->SetTamanoFuente(0);
    panel_->Actualizar(&sesion_.Clasificacion());
}

// The name column uses the widest name met so far, the others their fixed sample; the column
// counts from 1 and the table from 0.
QString TFrmListaVueltas::PlantillaMonitor(int columna) const
{
    return columna == ColumnaNombreMonitor ? plantillaNombre_
                                           : QString::fromLatin1(kColumnasMonitor[columna - 1].plantilla);
}

// Replaces the titles and keeps each column's visibility. The null list makes the panel repaint
// the standings it already has.
void TFrmListaVueltas::TraducirMonitor()
{
    if (!panel_)
        return;
    for (int i = 0; i < TPanelInformacion::NumColumnas; ++i)
        panel_->SetColumna(i + 1, panel_->ColumnaN(i + 1).visible, kColumnasMonitor[i].alineacion,
                           Tr(kColumnasMonitor[i].titulo), PlantillaMonitor(i + 1));
    panel_->CalcularColumnas();
    panel_->Actualizar(nullptr);
}

// Creates the panel from the settings, links it with the widget that shows it, and dresses the
// clock panel below in the same header colours.
void TFrmListaVueltas::CrearMonitor()
{
    QImage fondo;
    const QString nombre = ajustes_.FicheroFondoMonitor;
    if (nombre.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0)
        fondo = FondoMonitorPorDefecto();
    // Starts at 800 by 600 because the panel refuses an empty size; AjustarPanelMonitor later
    // gives it the widget's real one. The window serves as its context, so the panel must not
    // outlive it.
    panel_ = std::make_unique<TPanelInformacion>(QSize(800, 600), fondo, static_cast<ContextoMonitor *>(this));
    panel_->ColorCabecera = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorCabeceraMonitor));
    panel_->ColorTextoCabecera = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorLetraCabeceraMonitor));
    panel_->ColorTexto2 = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorLetraMonitor2));
    panel_->ColorTexto1 = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorLetraMonitor));
    panel_->ColorSombra = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorSombraLetraMonitor));
    panel_->ColorMejorVuelta = platform::ToQColor(platform::ColorToRGB(ajustes_.VueltaRapida));
    // Has to come before the loop, since PlantillaMonitor reads the name's sample for column 3.
    OlvidarNombresMonitor();
    // All columns begin visible; AplicarColumnasMonitor, at the end, hides those that are not
    // ticked in the menu.
    for (int i = 0; i < TPanelInformacion::NumColumnas; ++i)
        panel_->SetColumna(i + 1, true, kColumnasMonitor[i].alineacion, Tr(kColumnasMonitor[i].titulo),
                           PlantillaMonitor(i + 1));
    static_cast<PanelMonitorImage *>(imageClasificacion)->panel = panel_.get();
    // Only the region that changed is updated, so an animation step does not repaint the whole
    // image. Set before the first layout below, so that its painting reaches the widget.
    panel_->Cambiado = [this] { imageClasificacion->update(panel_->ZonaCambiada()); };

    PanelCronoMonitor->ColorCabecera = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorCabeceraMonitor));
    PanelCronoMonitor->ColorLetraCabecera = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorLetraCabeceraMonitor));
    PanelCronoMonitor->ColorFondo = platform::ToQColor(platform::ColorToRGB(ajustes_.ColorFondoMonitor));
    // The word default, in capitals or not, means the built-in gradient; any other name is a file
    // to load, and an empty one leaves the background colour alone. A file that fails to load is
    // logged and gives an empty image.
    if (nombre.compare(QLatin1String("default"), Qt::CaseInsensitive) == 0) {
        PanelCronoMonitor->Image4 = FondoMonitorPorDefecto();
    } else if (!nombre.isEmpty()) {
        QImage imagen;
        if (!imagen.load(nombre))
            Registrar(Tr("No se puede cargar el fondo del monitor: ") + nombre, QLatin1Char('D'));
        PanelCronoMonitor->Image4 = imagen;
    }
    AplicarColumnasMonitor();
}

// Carries the menu's marks over to the panel. The widths and the font follow, because hiding a
// column leaves room for larger text.
void TFrmListaVueltas::AplicarColumnasMonitor()
{
    for (int i = 0; i < ColumnasMonitor.size(); ++i)
        panel_->MostrarColumna(i + 1, ColumnasMonitor[i]->isChecked());
    panel_->CalcularColumnas();
    panel_->SetTamanoFuente(0);
    panel_->Actualizar(&sesion_.Clasificacion());
}

// Fits the panel to its widget, on a resize and when the tab is opened. An empty widget is passed
// over, as an image of no size cannot be painted on.
void TFrmListaVueltas::AjustarPanelMonitor()
{
    if (!panel_ || imageClasificacion->width() <= 0 || imageClasificacion->height() <= 0)
        return;
    panel_->Redimensionar(imageClasificacion->size());
    panel_->SetTamanoFuente(0);
    panel_->Actualizar(&sesion_.Clasificacion());
}

// An empty name stands for the built-in logo. A file that cannot be loaded is reported and the
// previous logo stays everywhere, because the three places are set only after a successful load.
void TFrmListaVueltas::CargarLogo(const QString &fichero)
{
    QImage imagen;
    if (fichero.isEmpty()) {
        imagen = QImage(QStringLiteral(":/splash/splash-viewer.jpg"));
    } else if (!imagen.load(fichero)) {
        platform::ShowError(Tr("No se puede cargar la imagen: ") + fichero);
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(imagen));
    Image2->setPixmap(QPixmap::fromImage(imagen));
    PanelCronoMonitor->ImageLogo = imagen;
}

// Web addresses are fetched in the background and end in PistaDescargada or PistaFallida; anything
// else is loaded at once as a file.
void TFrmListaVueltas::CargarPistaURL(const QString &url)
{
    pistaURL_ = url;
    // Done before anything else, so that an earlier download cannot finish later and replace the
    // new track. With an empty address this is all that happens, and a loaded track stays.
    descarga_->Cancelar();
    if (url.isEmpty())
        return;
    Registrar(Tr("Cargando la pista ") + url);
    const QUrl direccion(url);
    if (direccion.scheme() == QLatin1String("http") || direccion.scheme() == QLatin1String("https")) {
        descarga_->Iniciar(url);
        return;
    }
    try {
        simulador_->LoadFromFile(direccion.isLocalFile() ? direccion.toLocalFile() : url);
        Registrar(Tr("Pista cargada: ") + url, QLatin1Char('C'));
    } catch (const std::exception &e) {
        PistaFallida(platform::ExceptionText(e));
        return;
    }
    PistaNueva();
}

// The lines and the image are loaded under pistaURL_, the address of the last request; a list that
// cannot be read ends like a failed download.
void TFrmListaVueltas::PistaDescargada(const QStringList &lineas, const QByteArray &imagen)
{
    try {
        simulador_->LoadFromList(lineas, pistaURL_, imagen);
        Registrar(Tr("Pista cargada: ") + pistaURL_, QLatin1Char('C'));
    } catch (const std::exception &e) {
        PistaFallida(platform::ExceptionText(e));
        return;
    }
    PistaNueva();
}

void TFrmListaVueltas::PistaFallida(const QString &error)
{
    const QString texto = Tr("No se puede cargar la pista: ") + error;
    Registrar(texto, QLatin1Char('D'));
    // Shows the track image only if the simulator still holds a track, and otherwise leaves the
    // room to the position chart.
    MostrarPista(PistaCargada());
    // Told once the event that brought the failure is over; the race goes on meanwhile.
    QTimer::singleShot(0, this, [texto] { platform::ShowWarning(texto); });
}

// The common end of both ways of loading a track.
void TFrmListaVueltas::PistaNueva()
{
    MostrarPista(PistaCargada());
    // A track that comes once the race runs joins it.
    if (PistaCargada() && sesion_.RelojEnMarcha() && simulador_->GetState() == 0) {
        // A simulator that cannot start is only logged; the track stays on screen and the race
        // goes on without the simulation.
        try {
            simulador_->Start(false);
        } catch (const std::exception &e) {
            Registrar(platform::ExceptionText(e), QLatin1Char('D'));
        }
    }
}

bool TFrmListaVueltas::PistaCargada() const
{
    return simulador_->Path().Count() > 0;
}

// Empties the path and redraws; whether the image is visible is left to MostrarPista.
void TFrmListaVueltas::VaciarPista()
{
    simulador_->Path().Clear();
    ImgTrack->Redibujar();
}

// Shares the lower half of the tab between track and position chart: with a track the chart is
// held at 450 pixels, without one it takes the full width.
void TFrmListaVueltas::MostrarPista(bool visible)
{
    PanelTrack->setVisible(visible);
    if (visible) {
        G->setFixedWidth(450);
        ImgTrack->Redibujar();
    } else {
        // setFixedWidth had set both the minimum and the maximum, so both are released; otherwise
        // the chart would stay at 450 beside an empty space.
        G->setMinimumWidth(0);
        G->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void TFrmListaVueltas::MostrarPanelCarrera(bool visible)
{
    PanelCarrera->setVisible(visible);
}

// Switches the car list to large text, with fewer columns and widths to match.
void TFrmListaVueltas::AjustarColumnasGrandes()
{
    QFont f = LVCoches->font();
    // 30 points at 96 dots per inch: 30 * 96 / 72 = 40 pixels. The multiplication comes first, as
    // 96 / 72 alone would be cut to 1.
    f.setPixelSize(30 * 96 / 72);
    LVCoches->setFont(f);
    // In the order of the list's columns; the number, the laps and the best lap have 0 and
    // disappear.
    const int anchos[NumColumnasLista] = {0, 140, 90, 0, 220, 165, 220, 240, 0, 90, 60};
    // The mean and the estimate keep their width unless their texts no longer fit at this size.
    const QFontMetrics fm(f);
    const int margen = 2 * LVCoches->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LVCoches) + 8;
    // Only the last two columns have a minimum. If "00.000" with its margin needs 124 pixels, the
    // mean gets 124 and not 90; if it needs 80, it stays at 90.
    const int minimos[NumColumnasLista] = {0, 0, 0, 0, 0, 0, 0, 0, 0, fm.horizontalAdvance(QStringLiteral("00.000")) + margen,
                                           fm.horizontalAdvance(QStringLiteral("9999")) + margen};
    for (int c = 0; c < NumColumnasLista; ++c) {
        // A width of 0 hides the column: a header cannot be narrower than its smallest section.
        LVCoches->setColumnHidden(c, anchos[c] == 0);
        if (anchos[c] > 0)
            LVCoches->setColumnWidth(c, std::max(anchos[c], minimos[c]));
    }
}

// Saves the session while the window is still whole, before the base class accepts the close and
// the window is deleted. The connection timer is stopped first, so that no new attempt starts
// meanwhile.
void TFrmListaVueltas::closeEvent(QCloseEvent *event)
{
    TimerConexion->stop();
    cerrando_ = true;
    sesion_.Grabar();
    QWidget::closeEvent(event);
}

}  // namespace viewer
