// The race window's widgets: toolbar, description panel, car list, race-parameter panel and events panel.

#include "uFrmMain.h"

#include "CarListView.h"

#include "Translate.h"
#include "WidgetHelpers.h"
#include "WidgetTranslation.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <tuple>

namespace timing {

namespace {

// Builds a label owned by padre and names it so it can be found by object name. Without texto it
// stays empty and is not handed to the translation helper: that is the form for values written at
// run time, such as lCrono. nombre is read as Latin-1, so it has to stay within that set.
QLabel *Etiqueta(QWidget *padre, const char *nombre, const char *texto = nullptr)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    if (texto)
        platform::Traducible(l, texto);
    return l;
}

// A number box: digits only, with up to `decimales` decimals.
QLineEdit *Editor(QWidget *padre, const char *nombre, int ancho, int decimales = 0)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setMaximumWidth(ancho);
    // QLineEdit holds a single validator, so a setValidator made on the returned box, as
    // CrearPanelParametros does for ECuentaAtras, takes the place of any set before it.
    platform::SoloNumeros(e, decimales);
    return e;
}

// A number box with its unit right after it, both in one cell.
QWidget *ConUnidad(QWidget *padre, QLineEdit *editor, const char *nombre, const char *unidad)
{
    auto *celda = new QWidget(padre);
    auto *l = new QHBoxLayout(celda);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    // The layout makes the cell the editor's parent, although Editor created it as a child of the
    // panel. From here on, hiding or disabling the cell takes the box and its unit along together.
    l->addWidget(editor);
    l->addWidget(Etiqueta(celda, nombre, unidad));
    // The stretch takes the cell's spare width; without it a wide grid column would pull the unit
    // away from its number.
    l->addStretch();
    return celda;
}

// A toolbar picture made of a short text, for commands the desktop's icon set has no picture for.
QIcon IconoTexto(const QString &texto)
{
    QPixmap p(48, 48);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    QFont f = pintor.font();
    f.setBold(true);
    // More than three characters get the smaller type so that they fit the 48 pixel square. "1 2
    // 3" and "Top 3" count five with their spaces and "0:00" counts four, so all three present
    // callers draw at 15.
    f.setPixelSize(texto.size() > 3 ? 15 : 18);
    pintor.setFont(f);
    // The colour is taken from the palette once, when the picture is drawn; a palette changed
    // later does not recolour an icon already made.
    pintor.setPen(QApplication::palette().color(QPalette::ButtonText));
    pintor.drawText(p.rect(), Qt::AlignCenter, texto);
    return QIcon(p);
}

// Builds a named, translated check box, unchecked and connected to nothing; the caller places it
// in its layout.
QCheckBox *Casilla(QWidget *padre, const char *nombre, const char *texto)
{
    auto *c = new QCheckBox(padre);
    c->setObjectName(QString::fromLatin1(nombre));
    platform::Traducible(c, texto);
    return c;
}

// Builds a bold, centred label for a value that changes at run time. It passes no text to
// Etiqueta, so what is written into it later is not tied to a translation.
QLabel *Valor(QWidget *padre, const char *nombre, int puntos)
{
    QLabel *l = Etiqueta(padre, nombre);
    QFont f = l->font();
    f.setPointSize(puntos);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    // A plain QLabel paints no background of its own. With this on, the Window colour of its
    // palette shows, which is what PintarPanelesReloj changes to colour the clock panels.
    l->setAutoFillBackground(true);
    return l;
}

}  // namespace

// Builds the whole window once, from top to bottom. Each Crear method fills the member that the
// next addWidget uses, Panel1, PanelLista, Panel3 and PanelEventos, so a call moved below its
// addWidget would hand the layout a pointer not yet set. The toolbar can come first because its
// lambdas touch Panel3 and PanelEventos only when a button is pressed.
void TFrmMain::CrearPantalla()
{
    setMinimumSize(1091, 500);
    resize(1091, 700);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CrearBarraHerramientas();
    CrearPanelDescripcion();
    layout->addWidget(Panel1);
    SplitterLista = new QSplitter(Qt::Vertical, central);
    SplitterLista->setObjectName(QStringLiteral("SplitterLista"));
    CrearListaCoches();
    SplitterLista->addWidget(PanelLista);
    auto *abajo = new QWidget(SplitterLista);
    auto *abajoLayout = new QVBoxLayout(abajo);
    abajoLayout->setContentsMargins(0, 0, 0, 0);
    CrearPanelParametros();
    abajoLayout->addWidget(Panel3);
    CrearPanelEventos();
    // Panel3 has a fixed height, so the stretch of 1 gives the events panel whatever height is
    // left in the lower half of the splitter.
    abajoLayout->addWidget(PanelEventos, 1);
    SplitterLista->addWidget(abajo);
    layout->addWidget(SplitterLista, 1);
    setCentralWidget(central);
    CrearMenuCoches();
    // Comes after the panels because the parameter boxes and check boxes have to exist before
    // anything can be connected to them.
    ConectarParametros();
    // Only the period, half a second, and the slot are set here; building the window does not
    // start the timer.
    LapcounterWarnTimer.setInterval(500);
    connect(&LapcounterWarnTimer, &QTimer::timeout, this, &TFrmMain::LapcounterWarnTimerTimer);
    platform::Traducible(this, "Cronometraje de mangas");
}

// Fills the toolbar from left to right, so the order of the calls is the order of the buttons.
// Most go through the accion helper; the three spoken-result buttons draw their pictures with
// IconoTexto. The status group with the lights and the counter label closes the bar.
void TFrmMain::CrearBarraHerramientas()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The buttons show pictures; their texts are the tool tips, shown also while another window has the focus (the
    // manager that handed the run over, say), since the pointer is how the operator learns what a picture does.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // Adds one action with a picture from the current style and uses the same text as both its
    // caption and its tool tip. It connects nothing: each caller wires triggered itself.
    auto accion = [this](const char *nombre, const char *texto, QStyle::StandardPixmap icono) {
        QAction *a = ToolBar1->addAction(style()->standardIcon(icono), QString());
        a->setObjectName(QString::fromLatin1(nombre));
        platform::Traducible(a, texto);
        platform::AyudaTraducible(a, texto);
        return a;
    };
    BtnAbrirCarrera = accion("BtnAbrirCarrera", "Abrir carrera", QStyle::SP_DialogOpenButton);
    BtnGuardar = accion("BtnGuardar", "Guardar", QStyle::SP_DialogSaveButton);
    BtnImprimir = accion("BtnImprimir", "Im&primir", QStyle::SP_FileDialogDetailedView);
    connect(BtnImprimir, &QAction::triggered, this, &TFrmMain::BtnImprimirClick);
    // The flag is read once, while the bar is being built, so it must already hold its final value
    // when CrearPantalla runs. Setting it later leaves these three buttons as they are.
    if (InicioEntrenamiento) {
        BtnAbrirCarrera->setEnabled(false);
        BtnGuardar->setEnabled(false);
        BtnImprimir->setEnabled(false);
    }
    ToolBar1->addSeparator();
    BtnInicio = accion("BtnInicio", "Iniciar carrera", QStyle::SP_MediaPlay);
    // A shortcut given to this action fires only while the race window is the active one, so the
    // same key pressed in another window of the program does not start or stop a race.
    BtnInicio->setShortcutContext(Qt::WindowShortcut);
    connect(BtnInicio, &QAction::triggered, this, &TFrmMain::BtnInicioClick);
    BtnEntrenar = accion("BtnEntrenar", "Iniciar entrenamiento", QStyle::SP_BrowserReload);
    connect(BtnEntrenar, &QAction::triggered, this, &TFrmMain::BtnEntrenarClick);
    BtnPausa = accion("BtnPausa", "&Pausa", QStyle::SP_MediaPause);
    // The tip is given a second time without the ampersand, which marks a mnemonic in the caption
    // and has no use in a tool tip.
    platform::AyudaTraducible(BtnPausa, "Pausa");
    // There is nothing to pause when the window is built, so the button starts disabled.
    BtnPausa->setEnabled(false);
    connect(BtnPausa, &QAction::triggered, this, &TFrmMain::BtnPausaClick);
    ToolBar1->addSeparator();
    BtnPilotos = accion("BtnPilotos", "Tabla de pilotos", QStyle::SP_FileDialogListView);
    connect(BtnPilotos, &QAction::triggered, this, &TFrmMain::BtnPilotosClick);
    BtnPanelSesiones = accion("BtnPanelSesiones", "Muestra sesiones de entrenamiento", QStyle::SP_FileDialogInfoView);
    BtnPanelSesiones->setCheckable(true);
    connect(BtnPanelSesiones, &QAction::triggered, this, &TFrmMain::BtnPanelSesionesClick);
    BtnReiniciarSesion = accion("BtnReiniciarSesion", "Borra pilotos registrados", QStyle::SP_TrashIcon);
    connect(BtnReiniciarSesion, &QAction::triggered, this, [this] { ReiniciarSesion(); });
    QAction *opciones = accion("BtnOpciones", "&Opciones", QStyle::SP_FileDialogContentsView);
    connect(opciones, &QAction::triggered, this, [this] { AbrirOpciones(false); });
    QAction *info = accion("BtnInfo", "Información sobre Kolvar", QStyle::SP_MessageBoxInformation);
    connect(info, &QAction::triggered, this, &TFrmMain::BtnInfoClick);
    ToolBar1->addSeparator();
    BtnActivarVoz = accion("BtnActivarVoz", "Activar/Desactivar locutor", QStyle::SP_MediaVolume);
    BtnActivarVoz->setCheckable(true);
    // Starts checked. setChecked does not emit triggered, so BtnActivarVozClick is not run by this
    // line, wherever the connect stands.
    BtnActivarVoz->setChecked(true);
    connect(BtnActivarVoz, &QAction::triggered, this, &TFrmMain::BtnActivarVozClick);
    // This action bypasses accion, which can only take a picture from the style, so its name,
    // caption and tip are set by hand, as for the two that follow.
    BtnLeerClasificacion = ToolBar1->addAction(IconoTexto(QStringLiteral("1 2 3")), QString());
    BtnLeerClasificacion->setObjectName(QStringLiteral("BtnLeerClasificacion"));
    platform::Traducible(BtnLeerClasificacion, "Clasificación");
    platform::AyudaTraducible(BtnLeerClasificacion, "Clasificación");
    connect(BtnLeerClasificacion, &QAction::triggered, this, &TFrmMain::Leerclasificacin1Click);
    BtnLeeTop3 = ToolBar1->addAction(IconoTexto(QStringLiteral("Top 3")), QString());
    BtnLeeTop3->setObjectName(QStringLiteral("BtnLeeTop3"));
    platform::Traducible(BtnLeeTop3, "Primeros tres clasificados");
    platform::AyudaTraducible(BtnLeeTop3, "Primeros tres clasificados");
    connect(BtnLeeTop3, &QAction::triggered, this, &TFrmMain::BtnLeeTop3Click);
    BtnLeeTiempo = ToolBar1->addAction(IconoTexto(QStringLiteral("0:00")), QString());
    BtnLeeTiempo->setObjectName(QStringLiteral("BtnLeeTiempo"));
    platform::Traducible(BtnLeeTiempo, "Tiempo para terminar");
    platform::AyudaTraducible(BtnLeeTiempo, "Tiempo para terminar");
    connect(BtnLeeTiempo, &QAction::triggered, this, &TFrmMain::BtnLeeTiempoClick);
    BtnMostrarEventos = accion("BtnMostrarEventos", "Mostrar/Ocultar eventos", QStyle::SP_TitleBarShadeButton);
    BtnMostrarEventos->setCheckable(true);
    BtnMostrarEventos->setChecked(true);
    // The panel's present state decides, not the button's check mark: a hidden panel passes true
    // and is shown, a shown one passes false and is hidden. isHidden reports only an explicit
    // hide, so the answer stays right while the window itself is minimised or not yet shown.
    connect(BtnMostrarEventos, &QAction::triggered, this, [this] { MostrarPanelEventos(PanelEventos->isHidden()); });
    BtnMostrarParametros = accion("BtnMostrarParametros", "Mostrar/Ocultar parámetros", QStyle::SP_ToolBarVerticalExtensionButton);
    BtnMostrarParametros->setCheckable(true);
    BtnMostrarParametros->setChecked(true);
    connect(BtnMostrarParametros, &QAction::triggered, this,
            [this] { MostrarPanelParametros(Panel3->isHidden()); });
    QAction *vistaVueltas = accion("BtnVistaVueltas", "Ampliar ventana de tiempos por vuelta", QStyle::SP_TitleBarMaxButton);
    connect(vistaVueltas, &QAction::triggered, this, &TFrmMain::AlternarPanelConsola);
    BtnVistaMonitor = accion("BtnVistaMonitor", "Mostrar/Ocultar monitor", QStyle::SP_ComputerIcon);
    // The check mark is also set by MostrarMonitorVentana and by the monitor's cerrado callback.
    // Those calls emit no triggered, so they cannot come back into BtnVistaMonitorClick and toggle
    // the monitor again.
    BtnVistaMonitor->setCheckable(true);
    connect(BtnVistaMonitor, &QAction::triggered, this, &TFrmMain::BtnVistaMonitorClick);
    auto *menuMonitor = new QMenu(this);
    menuMonitor->setObjectName(QStringLiteral("MenuMonitor"));
    PosicionInicial1 = menuMonitor->addAction(QString());
    PosicionInicial1->setObjectName(QStringLiteral("PosicionInicial1"));
    platform::Traducible(PosicionInicial1, "&Posicion Inicial");
    connect(PosicionInicial1, &QAction::triggered, this, &TFrmMain::PosicionInicial1Click);
    BtnVistaMonitor->setMenu(menuMonitor);
    // The tool button exists only once the action is on the bar, hence the lookup here. With this
    // mode the button's main part toggles the monitor and its arrow opens the menu; in the default
    // mode the menu would appear only after holding the button down.
    if (auto *b = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(BtnVistaMonitor)))
        b->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addSeparator();

    // The lights and labels share one container, which goes into the toolbar as a single widget
    // and keeps them together.
    auto *estado = new QWidget(ToolBar1);
    auto *estadoLayout = new QHBoxLayout(estado);
    estadoLayout->setContentsMargins(4, 0, 4, 0);
    LuzVerde = Etiqueta(estado, "LuzVerde");
    // Twelve pixels square with a corner radius of 6 draws a full circle; change the size and the
    // radius in the style sheet has to become half of the new one.
    LuzVerde->setFixedSize(12, 12);
    LuzVerde->setStyleSheet(QStringLiteral("background:#00c000;border-radius:6px"));
    LuzRoja = Etiqueta(estado, "LuzRoja");
    LuzRoja->setFixedSize(12, 12);
    LuzRoja->setStyleSheet(QStringLiteral("background:#d00000;border-radius:6px"));
    LabelContador = Etiqueta(estado, "LabelContador");
    // The window's eventFilter sees this label's events before the label does, since a QLabel has
    // no clicked signal to connect to.
    LabelContador->installEventFilter(this);
    imgLapcounterWarning = Etiqueta(estado, "imgLapcounterWarning");
    imgLapcounterWarning->setText(QStringLiteral("\u26A0"));
    // A hidden widget takes no room in the layout, so the warning sign and the database label
    // leave no gap while they are not shown.
    imgLapcounterWarning->hide();
    LabelBaseDatos = Etiqueta(estado, "LabelBaseDatos");
    LabelBaseDatos->setStyleSheet(QStringLiteral("background:#d00000;color:white;padding:1px 4px"));
    LabelBaseDatos->hide();
    estadoLayout->addWidget(LuzVerde);
    estadoLayout->addWidget(LuzRoja);
    estadoLayout->addWidget(LabelContador);
    estadoLayout->addWidget(imgLapcounterWarning);
    estadoLayout->addWidget(LabelBaseDatos);
    ToolBar1->addWidget(estado);
    // Shows the state of no counter connected and no name. It has to be the last step, after the
    // lights and labels it writes to have been created.
    MostrarEstadoContador(false, QString());
}

// Lays out the top strip as a grid of four rows. Columns 0 and 1 hold the description, leader,
// records and weather; columns 2, 3 and 4 each hold a title over a large value; column 5 holds the
// circuit picture.
void TFrmMain::CrearPanelDescripcion()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    auto *g = new QGridLayout(Panel1);
    g->setContentsMargins(4, 2, 4, 2);
    lDescripcion = Valor(Panel1, "lDescripcion", 14);
    // Overrides the centring that Valor gives: the description reads from the left edge.
    lDescripcion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    PPrimero = Valor(Panel1, "PPrimero", 11);
    lHumedad = Etiqueta(Panel1, "lHumedad");
    lTemperatura = Etiqueta(Panel1, "lTemperatura");
    lRecordCircuito = Valor(Panel1, "lRecordCircuito", 10);
    PVueltaRapida = Valor(Panel1, "PVueltaRapida", 10);
    auto titulo = [this](const char *nombre, const char *texto) {
        QLabel *l = Etiqueta(Panel1, nombre, texto);
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        return l;
    };
    QLabel *tTiempo = titulo("PanelTituloTiempo", "Tiempo");
    QLabel *tVueltas = titulo("PanelTituloVueltas", "Vueltas");
    QLabel *tEnPista = titulo("PanelTituloEnPista", "En pista");
    lCrono = Valor(Panel1, "lCrono", 22);
    lCrono->setText(QStringLiteral("00:00:00"));
    lVueltas = Valor(Panel1, "lVueltas", 25);
    PEnPista = Valor(Panel1, "PEnPista", 22);
    g->addWidget(lDescripcion, 0, 0, 1, 2);
    g->addWidget(PPrimero, 1, 0, 1, 2);
    g->addWidget(lRecordCircuito, 2, 0);
    g->addWidget(PVueltaRapida, 2, 1);
    g->addWidget(lHumedad, 3, 0);
    g->addWidget(lTemperatura, 3, 1);
    g->addWidget(tTiempo, 0, 2);
    // Starting in row 1 and spanning three rows, the value fills the height under its title in row
    // 0, level with rows 1 to 3 of the texts on the left. lVueltas and PEnPista follow the same
    // pattern.
    g->addWidget(lCrono, 1, 2, 3, 1);
    g->addWidget(tVueltas, 0, 3);
    g->addWidget(lVueltas, 1, 3, 3, 1);
    g->addWidget(tEnPista, 0, 4);
    g->addWidget(PEnPista, 1, 4, 3, 1);
    // The current circuit's picture: a click opens its options page, a double click the circuit list.
    imgTrack = Etiqueta(Panel1, "imgTrack");
    imgTrack->setFixedSize(120, 80);
    imgTrack->setAlignment(Qt::AlignCenter);
    imgTrack->setCursor(Qt::PointingHandCursor);
    imgTrack->installEventFilter(this);
    // Stays hidden until MostrarPista receives a picture with some width.
    imgTrack->hide();
    g->addWidget(imgTrack, 0, 5, 4, 1);
    // Columns 0 and 1 take the spare width at about three to two. The others have no stretch, so
    // the clock, laps and on-track values do not spread when the window widens.
    g->setColumnStretch(0, 3);
    g->setColumnStretch(1, 2);
    // CrearMonitor also puts a filter on this label. Qt runs the one installed last first, and the
    // monitor's returns false, so the events still go on to the other.
    lCrono->installEventFilter(this);
}

// Shows the given circuit picture, or clears and hides the label when there is none. A null QImage
// has width 0 and takes the second path, so callers can pass it to remove the picture.
void TFrmMain::MostrarPista(const QImage &imagen)
{
    if (imagen.width() < 1) {
        imgTrack->clear();
        imgTrack->hide();
        return;
    }
    // Fits the image inside the fixed 120 by 80 label without distorting it: one of 600 by 200
    // becomes 120 by 40, centred by the label's alignment.
    imgTrack->setPixmap(QPixmap::fromImage(
        imagen.scaled(imgTrack->size(), Qt::KeepAspectRatio, Qt::FastTransformation)));
    imgTrack->show();
}

// Builds the car list and the hint that covers it while empty. The model's signals drive both:
// changed, inserted or reset rows widen the number column and follow the texts, and inserted,
// removed or reset rows refresh the hint. CrearMenuCoches runs later, when the view is there.
void TFrmMain::CrearListaCoches()
{
    PanelLista = new QWidget(this);
    PanelLista->setObjectName(QStringLiteral("PanelLista"));
    auto *l = new QVBoxLayout(PanelLista);
    l->setContentsMargins(0, 0, 0, 0);
    // A view does not own its model, so the window is the parent and deletes it.
    modeloCoches_ = new CarListModel(this);
    LVCoches = new CarListView(PanelLista);
    LVCoches->setObjectName(QStringLiteral("LVCoches"));
    LVCoches->setModel(modeloCoches_);
    LVCoches->setRootIsDecorated(false);
    // Lets the view measure one row and use that height for all of them, which is quicker with
    // many cars. It holds only while every row has the same height.
    LVCoches->setUniformRowHeights(true);
    LVCoches->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVCoches->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVCoches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVCoches->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPixelSize(15);
    fuente.setItalic(true);
    LVCoches->setFont(fuente);
    QHeaderView *cabecera = LVCoches->header();
    cabecera->setSectionsMovable(true);
    cabecera->setSectionsClickable(true);
    cabecera->setStretchLastSection(false);
    // The model must be set before this: until then the header has no sections and the widths
    // would be lost.
    for (int id = 0; id < NumeroColumnasLista; ++id)
        LVCoches->setColumnWidth(id, AnchoColumna(id));
    // A width the operator drags is kept from then on.
    connect(cabecera, &QHeaderView::sectionResized, this, [this] {
        // sectionResized also fires for widths set by code. encajando_ rules out the window's own
        // fitting, and the pressed left button tells a drag from other resizes made by code, which
        // must not mark the widths as the operator's own.
        if (!encajando_ && (QGuiApplication::mouseButtons() & Qt::LeftButton))
            anchosPropios_ = true;
    });
    connect(modeloCoches_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &desde, const QModelIndex &hasta, const QList<int> &roles) {
                // In Qt an empty role list means that anything may have changed, so it counts as a
                // text change.
                const bool texto = roles.isEmpty() || roles.contains(Qt::DisplayRole);
                // Tests whether the changed range starts at or before the number column. A new
                // picture counts as well as a new text, since both take room in the cell; a change
                // of colour alone passes neither test and costs no measuring.
                if (desde.column() <= int(ColumnaCoche::Num) && (texto || roles.contains(Qt::DecorationRole)))
                    AjustarAnchoNumero(desde.row(), hasta.row());
                // The last column of the range decides here: a change that ends before the driver
                // column leaves the texts alone.
                if (texto && hasta.column() >= int(ColumnaCoche::Piloto))
                    SeguirTextosCoches();
            });
    connect(modeloCoches_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int desde, int hasta) {
        // rowsInserted arrives after the rows are in the model, so the new ones can be measured
        // already, and only those are.
        AjustarAnchoNumero(desde, hasta);
        SeguirTextosCoches();
    });
    connect(modeloCoches_, &QAbstractItemModel::modelReset, this, [this] {
        // After a reset to an empty model the range is 0 to -1, that is, no rows.
        AjustarAnchoNumero(0, modeloCoches_->rowCount() - 1);
        SeguirTextosCoches();
    });
    connect(cabecera, &QHeaderView::sectionClicked, this, &TFrmMain::LVCochesColumnClick);
    LVCoches->installEventFilter(this);
    l->addWidget(LVCoches);

    // How to begin, over the empty list.
    auto *pista = new QLabel(LVCoches->viewport());
    pista->setObjectName(QStringLiteral("LPistaListaVacia"));
    pista->setWordWrap(true);
    pista->setAlignment(Qt::AlignCenter);
    // The label lies on top of the viewport; without this it would swallow the clicks and the
    // context menu meant for the list beneath.
    pista->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette gris = pista->palette();
    gris.setColor(QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    pista->setPalette(gris);
    // Chooses the text, places the label and shows it only when the model has no rows. The three
    // go together because the right text depends on the session as well as on the rows.
    const auto situar = [this, pista] {
        PistaListaVacia(pista);
        // Leaves 20 pixels at the sides and 10 above and below: a viewport of 600 by 300 gives a
        // label of 560 by 280.
        pista->setGeometry(LVCoches->viewport()->rect().adjusted(20, 10, -20, -10));
        pista->setVisible(modeloCoches_->rowCount() == 0);
    };
    // These two signals have the same signature and can share a list; modelReset takes no rows and
    // is connected separately. With pista as the context object, the connections end when the
    // label is destroyed.
    for (auto senal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(modeloCoches_, senal, pista, situar);
    connect(modeloCoches_, &QAbstractItemModel::modelReset, pista, situar);
    LVCoches->viewport()->installEventFilter(this);
    // Kept so that the hint can be refreshed when no row changes, as when the viewport is resized
    // or a session starts or stops.
    pistaListaVacia_ = situar;
    // A new model emits nothing by itself, so the first hint has to be placed by hand.
    situar();
}

// What to do next over the empty list, for the state the window is in. A race does not start without drivers; a
// transponder that passes joins a practice, and a race unless races ignore the transponders not entered.
void TFrmMain::PistaListaVacia(QLabel *pista)
{
    const TSesionCarrera *s = Carrera ? &Sesion() : nullptr;  // none before race control is built
    // The same pair of conditions gives the monitor its sesionEnCurso. With s null this is false,
    // and so are the tests that follow, so the last hint is shown without touching a session.
    const bool enCurso = s && (s->SesionEnCurso || CarreraIniciada());
    if (enCurso && s->Entrenamiento)
        platform::Traducible(pista, "Entrenamiento en marcha: cada coche aparece aquí cuando su transponder pasa por primera vez. "
                          "También puede añadir pilotos con Insert o el botón \"Tabla de pilotos\".");
    else if (enCurso && (s->Config.registration || !Ajustes.Carrera.IgnorarCochesNoRegistrados))
        platform::Traducible(pista, "Carrera en marcha: cada coche aparece aquí cuando su transponder pasa por primera vez.");
    else if (enCurso)
        platform::Traducible(pista, "Carrera en marcha sin pilotos: los transponders no registrados se ignoran en carreras. "
                          "Detenga la carrera e inscriba pilotos con Insert o el botón \"Tabla de pilotos\".");
    else if (s && !s->FicheroCarrera.isEmpty())
        platform::Traducible(pista, "La carrera no tiene pilotos. Pulse Insert o el botón \"Tabla de pilotos\" para inscribirlos "
                          "antes de iniciarla, o inicie un entrenamiento: los transponders que pasen se añaden solos.");
    else
        platform::Traducible(pista, "No hay coches en la carrera. Pulse Insert o el botón \"Tabla de pilotos\" para añadir "
                          "pilotos, abra una carrera o inicie un entrenamiento: los transponders que pasen se añaden "
                          "solos.");
}

// Builds the race-parameter strip on a grid of three rows: start and ranking on the left, then
// duration, times between and after cars, countdown, and fast laps. The boxes stay without values
// here, and apart from the plus, minus and reset buttons nothing is connected until
// ConectarParametros.
void TFrmMain::CrearPanelParametros()
{
    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(100);
    auto *g = new QGridLayout(Panel3);
    g->setContentsMargins(4, 2, 4, 2);
    g->setVerticalSpacing(2);

    CBSalida = new QComboBox(Panel3);
    CBSalida->setObjectName(QStringLiteral("CBSalida"));
    // The order sets the indexes, Lanzada 0 and Lemans 1, so code that reads or sets the current
    // index depends on it.
    platform::EntradasTraducibles(CBSalida, {QStringLiteral("Lanzada"), QStringLiteral("Lemans")});
    CBClasificacion = new QComboBox(Panel3);
    CBClasificacion->setObjectName(QStringLiteral("CBClasificacion"));
    platform::EntradasTraducibles(CBClasificacion, {QStringLiteral("Núm. Vueltas"), QStringLiteral("Mejor tiempo")});
    ETiempoMinimo = Editor(Panel3, "ETiempoMinimo", 60, 3);
    g->addWidget(Etiqueta(Panel3, "LSalida", "Salida"), 0, 0);
    g->addWidget(CBSalida, 0, 1);
    g->addWidget(Etiqueta(Panel3, "LClasificacion", "Clasificación"), 1, 0);
    g->addWidget(CBClasificacion, 1, 1);
    g->addWidget(Etiqueta(Panel3, "LTiempoMinimo", "T. Mínimo Vuelta"), 2, 0);
    g->addWidget(ConUnidad(Panel3, ETiempoMinimo, "LSegMinimo", "seg."), 2, 1);

    // Qt makes radio buttons with the same parent exclude each other. Both have to stay children
    // of Panel3, or time and laps could be chosen at once.
    rgDuracionTiempo = new QRadioButton(Panel3);
    rgDuracionTiempo->setObjectName(QStringLiteral("rgDuracionTiempo"));
    platform::Traducible(rgDuracionTiempo, "&Tiempo");
    rgDuracionVueltas = new QRadioButton(Panel3);
    rgDuracionVueltas->setObjectName(QStringLiteral("rgDuracionVueltas"));
    platform::Traducible(rgDuracionVueltas, "&Vueltas");
    EHDuracion = Editor(Panel3, "EHDuracion", 40);
    EMDuracion = Editor(Panel3, "EMDuracion", 40);
    ESDuracion = Editor(Panel3, "ESDuracion", 40);
    EVueltas = Editor(Panel3, "EVueltas", 60);
    auto *duracion = new QWidget(Panel3);
    auto *dl = new QHBoxLayout(duracion);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->setSpacing(2);
    // Each box with its "+" and "-" buttons.
    auto masMenos = [this, duracion, dl](const char *mas, void (TFrmMain::*masClick)(), const char *menos,
                                         void (TFrmMain::*menosClick)()) {
        // One pass per button, plus first and then minus. Each tuple pairs an object name with its
        // slot and sign, so the buttons land right after whatever dl received last; masMenos
        // therefore has to be called straight after its box and unit.
        for (auto [nombre, click, texto] : {std::tuple{mas, masClick, "+"}, std::tuple{menos, menosClick, "-"}}) {
            auto *b = new QPushButton(QString::fromLatin1(texto), duracion);
            b->setObjectName(QString::fromLatin1(nombre));
            b->setFixedWidth(20);
            // The click leaves the focus where it was. A button that took it would make the box
            // being edited emit editingFinished before the click is handled.
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QPushButton::clicked, this, click);
            dl->addWidget(b);
        }
    };
    // Each unit stands right after its own box; a gap separates one box's buttons from the next box.
    dl->addWidget(EHDuracion);
    dl->addWidget(Etiqueta(duracion, "LH", "H"));
    masMenos("mashora", &TFrmMain::mashoraClick, "menoshora", &TFrmMain::menoshoraClick);
    dl->addSpacing(8);
    dl->addWidget(EMDuracion);
    dl->addWidget(Etiqueta(duracion, "LM", "M"));
    masMenos("masmin", &TFrmMain::masminClick, "menosmin", &TFrmMain::menosminClick);
    dl->addSpacing(8);
    dl->addWidget(ESDuracion);
    dl->addWidget(Etiqueta(duracion, "LS", "S"));
    masMenos("massec", &TFrmMain::massecClick, "menossec", &TFrmMain::menossecClick);
    // The laps box shares the row with the hours, minutes and seconds, beside the two radio
    // buttons that choose between them.
    dl->addWidget(EVueltas);
    dl->addWidget(Etiqueta(duracion, "LVueltas", "vueltas"));
    masMenos("maslap", &TFrmMain::maslapClick, "menoslap", &TFrmMain::menoslapClick);
    g->addWidget(rgDuracionTiempo, 0, 2);
    g->addWidget(rgDuracionVueltas, 1, 2);
    g->addWidget(duracion, 0, 3, 1, 2);
    ChkCompletarTodasVueltas = Casilla(Panel3, "ChkCompletarTodasVueltas", "Completar todas las vueltas");
    g->addWidget(ChkCompletarTodasVueltas, 1, 3, 1, 2);

    ETiempoSalidas = Editor(Panel3, "ETiempoSalidas", 50);
    // Takes up to three decimals, such as 12.345, while the time between cars just above takes
    // whole seconds only.
    ETiempoTerminar = Editor(Panel3, "ETiempoTerminar", 50, 3);
    g->addWidget(Etiqueta(Panel3, "LTiempoSalidas", "Tiempo entre coches"), 0, 5);
    g->addWidget(ConUnidad(Panel3, ETiempoSalidas, "LSegSalidas", "seg."), 0, 6);
    g->addWidget(Etiqueta(Panel3, "LTiempoTerminar", "Tiempo para terminar"), 1, 5);
    g->addWidget(ConUnidad(Panel3, ETiempoTerminar, "LSegTerminar", "seg."), 1, 6);
    ChkPrimeraVuelta = Casilla(Panel3, "ChkPrimeraVuelta", "Contar primera detección");
    ChkCronoLemans = Casilla(Panel3, "ChkCronoLemans", "Iniciar en primer paso por meta");
    g->addWidget(ChkPrimeraVuelta, 2, 3, 1, 2);
    g->addWidget(ChkCronoLemans, 2, 5, 1, 2);

    ECuentaAtras = Editor(Panel3, "ECuentaAtras", 40);
    // Limits the countdown to 0 to 3600 seconds, one hour at most. The box is the validator's
    // parent and deletes it with itself.
    ECuentaAtras->setValidator(new QIntValidator(0, 3600, ECuentaAtras));
    EAvisoSalida = Editor(Panel3, "EAvisoSalida", 40);
    EAvisoSalida->setValidator(new QIntValidator(0, 3600, EAvisoSalida));
    chkCuentaVoz = Casilla(Panel3, "chkCuentaVoz", "Voz");
    ChkAvisoAleatorio = Casilla(Panel3, "ChkAvisoAleatorio", "Aviso de salida aleatorio");
    g->addWidget(Etiqueta(Panel3, "LCuentaAtras", "Cuenta atrás"), 0, 7);
    g->addWidget(ConUnidad(Panel3, ECuentaAtras, "LSegCuentaAtras", "seg."), 0, 8);
    g->addWidget(chkCuentaVoz, 0, 9);
    g->addWidget(Etiqueta(Panel3, "LAvisoSalida", "Aviso de salida"), 1, 7);
    g->addWidget(ConUnidad(Panel3, EAvisoSalida, "LSegAvisoSalida", "seg."), 1, 8);
    g->addWidget(ChkAvisoAleatorio, 2, 7, 1, 3);

    PanelVueltasRapidas = new QWidget(Panel3);
    PanelVueltasRapidas->setObjectName(QStringLiteral("PanelVueltasRapidas"));
    auto *vr = new QGridLayout(PanelVueltasRapidas);
    vr->setContentsMargins(0, 0, 0, 0);
    EVueltasRapidasCount = Editor(PanelVueltasRapidas, "EVueltasRapidasCount", 40);
    CBMetodoVueltaRapida = new QComboBox(PanelVueltasRapidas);
    CBMetodoVueltaRapida->setObjectName(QStringLiteral("CBMetodoVueltaRapida"));
    // Here too the order fixes the indexes: Suma is 0 and Media is 1.
    platform::EntradasTraducibles(CBMetodoVueltaRapida, {QStringLiteral("Suma"), QStringLiteral("Media")});
    ChkVueltasRapidasConsecutivas = Casilla(PanelVueltasRapidas, "ChkVueltasRapidasConsecutivas", "Consecutivas");
    vr->addWidget(Etiqueta(PanelVueltasRapidas, "LVueltasRapidas", "Vueltas"), 0, 0);
    vr->addWidget(EVueltasRapidasCount, 0, 1);
    vr->addWidget(Etiqueta(PanelVueltasRapidas, "LMetodo", "Método"), 1, 0);
    vr->addWidget(CBMetodoVueltaRapida, 1, 1);
    vr->addWidget(ChkVueltasRapidasConsecutivas, 2, 0, 1, 2);
    g->addWidget(PanelVueltasRapidas, 0, 10, 3, 1);
    PanelVueltasRapidas->hide();

    auto *reset = new QPushButton(Panel3);
    reset->setObjectName(QStringLiteral("BtnResetVueltaRapidaSesion"));
    platform::Traducible(reset, "Borrar vuelta rápida");
    connect(reset, &QPushButton::clicked, this, &TFrmMain::BtnResetVueltaRapidaSesionClick);
    g->addWidget(reset, 2, 10);
    // Column 11 is empty and takes all the spare width, so the controls stay packed to the left
    // when the window grows.
    g->setColumnStretch(11, 1);
}

// Nests two splitters: the outer one puts the console side next to the lap views, and the inner
// one divides the console side into the log and the lap log. The panes are created empty here.
void TFrmMain::CrearPanelEventos()
{
    PanelEventos = new QWidget(this);
    PanelEventos->setObjectName(QStringLiteral("PanelEventos"));
    auto *l = new QHBoxLayout(PanelEventos);
    l->setContentsMargins(0, 0, 0, 0);
    TntSplitter1 = new QSplitter(Qt::Horizontal, PanelEventos);
    TntSplitter1->setObjectName(QStringLiteral("TntSplitter1"));
    PanelVentanasConsola = new QWidget(TntSplitter1);
    PanelVentanasConsola->setObjectName(QStringLiteral("PanelVentanasConsola"));
    // Dragging the handle stops at 100 pixels, though a QSplitter by default still lets a pane be
    // collapsed entirely by dragging further.
    PanelVentanasConsola->setMinimumWidth(100);
    auto *consola = new QVBoxLayout(PanelVentanasConsola);
    consola->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Horizontal, PanelVentanasConsola);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    // A widget created with a splitter as its parent joins it at once, so the order of creation
    // makes PanelLog index 0 and PanelLapLog index 1. The stretch factors below rely on those
    // indexes.
    PanelLog = new QWidget(Splitter2);
    PanelLog->setObjectName(QStringLiteral("PanelLog"));
    PanelLapLog = new QWidget(Splitter2);
    PanelLapLog->setObjectName(QStringLiteral("PanelLapLog"));
    PanelLapLog->hide();
    consola->addWidget(Splitter2);
    PanelVueltas = new QWidget(TntSplitter1);
    PanelVueltas->setObjectName(QStringLiteral("PanelVueltas"));
    TntSplitter1->addWidget(PanelVentanasConsola);
    TntSplitter1->addWidget(PanelVueltas);
    // A window that grows or shrinks gives or takes the room of the lap views: the console and the lap log keep
    // the widths the user left them.
    TntSplitter1->setStretchFactor(0, 0);
    TntSplitter1->setStretchFactor(1, 1);
    // When the console side itself is made wider, the log takes the gain and the lap log keeps its
    // width.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    l->addWidget(TntSplitter1);
}

// Brings the window into the current language. The registered texts are done first; the column
// titles, the counter state and the window title are produced by code, so each is refreshed by its
// own call.
void TFrmMain::Retraducir()
{
    platform::RetraducirVentana(this);
    if (modeloCoches_) {
        // The titles come from the model, and the header reads them again only when told that they
        // changed. The last index is inclusive, hence the minus one.
        Q_EMIT modeloCoches_->headerDataChanged(Qt::Horizontal, 0, NumeroColumnasLista - 1);
        AjustarAnchosColumnas();  // titles of another language may be wider
    }
    // Passes the stored state back in, so the wording is renewed while the connection shown stays
    // the same.
    MostrarEstadoContador(contadorConectado_, nombreContador_);
    MostrarTitulo();
}

}  // namespace timing
