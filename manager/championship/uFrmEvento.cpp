/*
 * Edits an event: its header, its races and the timetable of their runs. LVPruebas is the record
 * of which races the event has and in what order, while LVRaces only draws the rows of plan_. A
 * change to the timetable follows one path: LeerAjustes copies the controls into plan_,
 * CambiarPlan runs the change, and MostrarFilas draws the rows again. GuardarCabecera carries the
 * controls into evento_ in memory, so it runs before the event is stored or exported. Closing the
 * window stores the event and the plan's numbers once, through Grabar.
 */
#include "uFrmEvento.h"

#include "Exception.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "ServiciosEvento.h"
#include "SqlDate.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uEnvioWeb.h"
#include "uEvento.h"
#include "uFrmEventRound.h"
#include "uImprimeManga.h"
#include "uPrueba.h"
#include "WidgetHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <cmath>

namespace manager {


namespace {

// The first two roles go on the items of LVRaces and the third on those of LVPruebas, so the first
// and the third can share a number.
constexpr int kRolTipoFila = Qt::UserRole;
constexpr int kRolCarrera = Qt::UserRole + 1;
constexpr int kRolPruebaEvento = Qt::UserRole;

const QColor kFondoPlanDia(0x00, 0x00, 0x80);
const QColor kFondoPlanCabecera(0xB0, 0xB0, 0xFF);
const QColor kFondoPlanImpar(0xF7, 0xF7, 0xFF);
const QColor kFondoPlanPar(0xE7, 0xE7, 0xF7);

// A list that takes race ids dropped as text, and, for the schedule, its own rows moved by dragging.
class ListaEvento : public QTreeWidget {
public:
    // With moverFilas the list starts drags of its own rows as well as taking drops; without it
    // the list only takes drops, so its rows cannot be dragged.
    ListaEvento(QWidget *parent, bool moverFilas) : QTreeWidget(parent), moverFilas_(moverFilas)
    {
        setAcceptDrops(true);
        if (moverFilas_) {
            setDragEnabled(true);
            setDragDropMode(QAbstractItemView::DragDrop);
            setDefaultDropAction(Qt::MoveAction);
        } else {
            setDragDropMode(QAbstractItemView::DropOnly);
        }
    }
    // Both callbacks may stay empty; a drop is then accepted and has no effect.
    std::function<void(const QString &)> TextoSoltado;
    std::function<void(int destino)> FilasSoltadas;

protected:
    // True only for a drag that began in this same list. Rows dragged from another list, or text
    // from another program, have a different source and are handled as text.
    bool Propia(const QDropEvent *e) const { return moverFilas_ && e->source() == this; }
    void dragEnterEvent(QDragEnterEvent *e) override
    {
        if (Propia(e) || e->mimeData()->hasText()) {
            // The action is set again on every enter and move event, so the pointer shows a move
            // for the list's own rows and a copy for text from elsewhere.
            e->setDropAction(Propia(e) ? Qt::MoveAction : Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    void dragMoveEvent(QDragMoveEvent *e) override
    {
        if (Propia(e) || e->mimeData()->hasText()) {
            e->setDropAction(Propia(e) ? Qt::MoveAction : Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    void dropEvent(QDropEvent *e) override
    {
        if (Propia(e)) {
            const QModelIndex i = indexAt(e->position().toPoint());
            // A drop below the last row gives the row count as its target: with 12 rows that is
            // 12, one past the last index.
            const int destino = i.isValid() ? i.row() : topLevelItemCount();
            // Qt is kept from moving the items itself: the schedule is drawn again from the moved runs.
            e->setDropAction(Qt::IgnoreAction);
            e->accept();
            if (FilasSoltadas)
                FilasSoltadas(destino);
        } else if (e->mimeData()->hasText()) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
            if (TextoSoltado)
                TextoSoltado(e->mimeData()->text());
        } else {
            e->ignore();
        }
    }

private:
    bool moverFilas_;
};

QPushButton *BotonEvento(QWidget *padre, const QString &nombre, const QString &texto, QStyle::StandardPixmap icono)
{
    auto *b = new QPushButton(texto, padre);
    b->setObjectName(nombre);
    // SP_CustomBase stands for a button without an icon.
    if (icono != QStyle::SP_CustomBase)
        b->setIcon(padre->style()->standardIcon(icono));
    return b;
}

}  // namespace

// servicios may be null: opening, printing and starting a race then do nothing. There is no event
// until NuevoEvento or AbrirEvento makes one, and the first ActualizarBotones turns off the
// buttons that need it.
TFrmEvento::TFrmEvento(TDatos &datos, TServiciosEvento *servicios, QWidget *parent)
    : QWidget(parent), datos_(datos), servicios_(servicios), plan_(datos)
{
    setObjectName(QStringLiteral("FrmEvento"));
    setWindowTitle(platform::Translate("Organización de eventos"));
    CrearControles();
    ActualizarBotones();
}

// What the window holds is stored when it closes: by then the data module and the main window may be gone.
TFrmEvento::~TFrmEvento() = default;

void TFrmEvento::CrearControles()
{
    auto *todo = new QVBoxLayout(this);

    auto *cabecera = new QHBoxLayout;
    ENombreEvento = new QLineEdit(this);
    ENombreEvento->setObjectName(QStringLiteral("ENombreEvento"));
    platform::TextoLimitado(ENombreEvento, kAnchoNombreEvento, [] { return AvisoLimiteCampo("Nombre", kAnchoNombreEvento); });
    dtFechaEvento = new QDateEdit(QDate::currentDate(), this);
    dtFechaEvento->setObjectName(QStringLiteral("dtFechaEvento"));
    dtFechaEvento->setCalendarPopup(true);
    dtFechaEvento->setDisplayFormat(FormatoFecha());
    cabecera->addWidget(new QLabel(platform::Translate("Evento"), this));
    cabecera->addWidget(ENombreEvento, 1);
    cabecera->addWidget(new QLabel(platform::Translate("Fecha"), this));
    cabecera->addWidget(dtFechaEvento);
    todo->addLayout(cabecera);

    auto *ajustes = new QGroupBox(platform::Translate("Ajustes de planificación"), this);
    auto *filaAjustes = new QHBoxLayout(ajustes);
    // The pause, the order and the mixing box are connected to nothing. A new value reaches the
    // plan at the next change of the timetable, when LeerAjustes reads it, or the event when
    // GuardarCabecera does.
    dtPausaSeries = new QTimeEdit(QTime(0, 0), ajustes);
    dtPausaSeries->setObjectName(QStringLiteral("dtPausaSeries"));
    dtPausaSeries->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    filaAjustes->addWidget(new QLabel(platform::Translate("Pausa entre carreras"), ajustes));
    filaAjustes->addWidget(dtPausaSeries);
    filaAjustes->addSpacing(20);
    filaAjustes->addWidget(new QLabel(platform::Translate("Ordenar por"), ajustes));
    rbtnCarrera = new QRadioButton(platform::Translate("Grupo"), ajustes);
    rbtnCarrera->setObjectName(QStringLiteral("rbtnCarrera"));
    rbtnSerie = new QRadioButton(platform::Translate("Serie"), ajustes);
    rbtnSerie->setObjectName(QStringLiteral("rbtnSerie"));
    rbtnSerie->setChecked(true);
    filaAjustes->addWidget(rbtnCarrera);
    filaAjustes->addWidget(rbtnSerie);
    filaAjustes->addSpacing(20);
    ChkMezclar = new QCheckBox(platform::Translate("&Mezclar carreras"), ajustes);
    ChkMezclar->setObjectName(QStringLiteral("ChkMezclar"));
    ChkMezclar->setChecked(true);
    filaAjustes->addWidget(ChkMezclar);
    filaAjustes->addStretch(1);
    todo->addWidget(ajustes);

    auto *partes = new QSplitter(Qt::Vertical, this);
    auto *panelPruebas = new QWidget(partes);
    auto *filaPruebas = new QHBoxLayout(panelPruebas);
    filaPruebas->setContentsMargins(0, 0, 0, 0);
    auto *lista = new ListaEvento(panelPruebas, false);
    LVPruebas = lista;
    LVPruebas->setObjectName(QStringLiteral("LVPruebas"));
    LVPruebas->setHeaderLabels({platform::Translate("Clase"), platform::Translate("Campeonato"), platform::Translate("Carrera")});
    LVPruebas->setRootIsDecorated(false);
    LVPruebas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Ids dropped on either list take the same way in, so it does not matter where the user lets
    // go.
    lista->TextoSoltado = [this](const QString &t) { AgregarPruebasTexto(t); };
    filaPruebas->addWidget(LVPruebas, 1);
    auto *botones = new QVBoxLayout;
    BtnAdd = BotonEvento(panelPruebas, QStringLiteral("BtnAdd"), platform::Translate("Añadir"), QStyle::SP_FileDialogNewFolder);
    BtnDel = BotonEvento(panelPruebas, QStringLiteral("BtnDel"), platform::Translate("Quitar"), QStyle::SP_TrashIcon);
    BtnUp = BotonEvento(panelPruebas, QStringLiteral("BtnUp"), platform::Translate("Subir"), QStyle::SP_ArrowUp);
    BtnDown = BotonEvento(panelPruebas, QStringLiteral("BtnDown"), platform::Translate("Bajar"), QStyle::SP_ArrowDown);
    BtnRegenera = BotonEvento(panelPruebas, QStringLiteral("BtnRegenera"), platform::Translate("&Reordenar"), QStyle::SP_BrowserReload);
    BtnReiniciar = BotonEvento(panelPruebas, QStringLiteral("BtnReiniciar"), platform::Translate("Reiniciar"), QStyle::SP_DialogResetButton);
    BtnImprimir = BotonEvento(panelPruebas, QStringLiteral("BtnImprimir"), platform::Translate("I&mprimir"), QStyle::SP_FileIcon);
    BtnImprimir->setToolTip(platform::Translate("Imprimir vista actual"));
    BtnKLVLive = BotonEvento(panelPruebas, QStringLiteral("BtnKLVLive"), platform::Translate("Web ..."), QStyle::SP_DriveNetIcon);
    for (QPushButton *b : {BtnAdd, BtnDel, BtnUp, BtnDown, BtnRegenera, BtnReiniciar, BtnImprimir, BtnKLVLive})
        botones->addWidget(b);
    botones->addStretch(1);
    filaPruebas->addLayout(botones);

    auto *carreras = new ListaEvento(partes, true);
    LVRaces = carreras;
    LVRaces->setObjectName(QStringLiteral("LVRaces"));
    LVRaces->setHeaderLabels({QStringLiteral("#"), platform::Translate("Clase"), platform::Translate("Carrera"), platform::Translate("Serie"),
                              platform::Translate("Duración"), platform::Translate("Inicio"), platform::Translate("Fin")});
    LVRaces->setRootIsDecorated(false);
    LVRaces->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVRaces->setContextMenuPolicy(Qt::CustomContextMenu);
    carreras->TextoSoltado = [this](const QString &t) { AgregarPruebasTexto(t); };
    // The rows to move are the ones selected at the moment of the drop; the list itself passes on
    // only the target.
    carreras->FilasSoltadas = [this](int destino) { MoverCarreras(FilasSeleccionadas(), destino); };
    partes->addWidget(panelPruebas);
    partes->addWidget(LVRaces);
    partes->setStretchFactor(1, 3);
    todo->addWidget(partes, 1);

    Popup = new QMenu(this);
    Imprimir1 = Popup->addAction(platform::Translate("I&mprimir"));
    Imprimir1->setObjectName(QStringLiteral("Imprimir1"));
    Copyschedule1 = Popup->addAction(platform::Translate("Copiar horarios"));
    Copyschedule1->setObjectName(QStringLiteral("Copyschedule1"));
    Iniciar1 = Popup->addAction(platform::Translate("&Iniciar"));
    Iniciar1->setObjectName(QStringLiteral("Iniciar1"));

    auto *pie = new QHBoxLayout;
    auto *nota = new QLabel(platform::Translate("(*) El final se calcula sumando el tiempo de práctica, carrera y pausa. La duración "
                                      "incluye el tiempo de práctica"),
                            this);
    nota->setWordWrap(true);
    pie->addWidget(nota, 1);
    BtnCerrar = BotonEvento(this, QStringLiteral("BtnCerrar"), platform::Translate("&Cerrar"), QStyle::SP_DialogCloseButton);
    pie->addWidget(BtnCerrar);
    todo->addLayout(pie);

    connect(BtnAdd, &QPushButton::clicked, this, [this] { platform::ShowingErrors([this] { BtnAddClick(); }); });
    connect(BtnDel, &QPushButton::clicked, this, [this] { platform::ShowingErrors([this] { BtnDelClick(); }); });
    connect(BtnUp, &QPushButton::clicked, this, [this] { platform::ShowingErrors([this] { SubirPrueba(); }); });
    connect(BtnDown, &QPushButton::clicked, this, [this] { platform::ShowingErrors([this] { BajarPrueba(); }); });
    connect(BtnRegenera, &QPushButton::clicked, this, [this] { platform::ShowingErrors([this] { Regenerar(false); }); });
    connect(BtnReiniciar, &QPushButton::clicked, this,
            [this] { platform::ShowingErrors([this] { BtnReiniciarClick(); }); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { platform::ShowingErrors([this] { ImprimirCarreras(); }); });
    connect(BtnKLVLive, &QPushButton::clicked, this, [this] { platform::ShowingErrors([this] { BtnKLVLiveClick(); }); });
    // Inside an MDI area the sub window is closed, and it closes this widget in turn. closeEvent
    // therefore runs in both cases and the event is stored.
    connect(BtnCerrar, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
    connect(Imprimir1, &QAction::triggered, this, [this] { platform::ShowingErrors([this] { ImprimirCarreras(); }); });
    connect(Copyschedule1, &QAction::triggered, this, &TFrmEvento::CopiarHorarios);
    connect(Iniciar1, &QAction::triggered, this, [this] { platform::ShowingErrors([this] { Iniciar(); }); });
    connect(LVRaces, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The entries are shown or hidden for the current selection just before the menu opens.
        // The point comes in the coordinates of the viewport, hence the mapping from there and not
        // from the list.
        ActualizarPopup();
        Popup->popup(LVRaces->viewport()->mapToGlobal(p));
    });
    connect(LVRaces, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // The item is turned into a row of the plan first, as EditarCarrera works with plan rows.
        platform::ShowingErrors([this, item] { EditarCarrera(FilaPlan(item)); });
    });
    connect(LVPruebas, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (servicios_)
            servicios_->AbrirPrueba(item->data(0, kRolPruebaEvento).toInt());
    });
    connect(LVPruebas, &QTreeWidget::itemSelectionChanged, this, &TFrmEvento::ActualizarBotones);
    connect(LVRaces, &QTreeWidget::itemSelectionChanged, this, &TFrmEvento::ActualizarBotones);
    auto atajo = [this](QWidget *w, QKeyCombination k, void (TFrmEvento::*m)()) {
        // WidgetShortcut limits the keys to the list that has the focus. Both lists use Ctrl+Up
        // and Ctrl+Down, and with a wider context the two shortcuts would be ambiguous and neither
        // would fire.
        auto *s = new QShortcut(QKeySequence(k), w, nullptr, nullptr, Qt::WidgetShortcut);
        connect(s, &QShortcut::activated, this, [this, m] { platform::ShowingErrors([this, m] { (this->*m)(); }); });
    };
    atajo(LVRaces, Qt::CTRL | Qt::Key_Up, &TFrmEvento::SubirCarrera);
    atajo(LVRaces, Qt::CTRL | Qt::Key_Down, &TFrmEvento::BajarCarrera);
    atajo(LVPruebas, Qt::CTRL | Qt::Key_Up, &TFrmEvento::SubirPrueba);
    atajo(LVPruebas, Qt::CTRL | Qt::Key_Down, &TFrmEvento::BajarPrueba);
}

// ---------------------------------------------------------------------------------------------------------------
// The event

void TFrmEvento::Titulo()
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(platform::Translate("Organización de eventos"), evento_ ? evento_->nombre : QString()));
}

// Empty while there is no event or the event has no id yet.
QString TFrmEvento::EventoId() const { return evento_ && !evento_->evento_id.isNull() ? GuidATexto(evento_->evento_id) : QString(); }

// The name and date go into the controls first because GuardarCabecera reads them from there. The
// pause, the order and the mixing box are not reset: a new event takes over what the window shows.
void TFrmEvento::NuevoEvento(const QString &nombre, const QDate &fecha)
{
    evento_ = std::make_unique<TEvento>(datos_);
    ENombreEvento->setText(nombre);
    dtFechaEvento->setDate(fecha);
    LVPruebas->clear();
    plan_.Limpiar();
    plan_.InicioEvento = platform::ToDayCount(QDateTime(fecha, QTime(0, 0)));
    GuardarCabecera();
    evento_->Grabar();  // gives the new event its id
    Regenerar(true);
    Titulo();
    // A new or newly opened event has to be stored on closing again, even if this window has
    // stored one before.
    grabado_ = false;
}

bool TFrmEvento::AbrirEvento(const QString &guid)
{
    // The event is loaded into an object of its own. If that fails, the window goes on with the
    // event it had.
    auto evento = std::make_unique<TEvento>(datos_);
    if (!evento->Cargar(guid))
        return false;
    evento_ = std::move(evento);
    MostrarEvento();
    grabado_ = false;
    return true;
}

// The reverse of GuardarCabecera: from evento_ to the controls. The settings must be in place
// before Regenerar at the end, which reads them back from the controls.
void TFrmEvento::MostrarEvento()
{
    LVPruebas->clear();
    plan_.Limpiar();
    platform::MostrarTextoLimitado(ENombreEvento, evento_->nombre);
    ChkMezclar->setChecked(evento_->mezclar_carreras);
    (evento_->tipo_ordenacion == 1 ? rbtnSerie : rbtnCarrera)->setChecked(true);
    // Only the part of a day counts. A pause of 0.00347222 gives 300000 milliseconds after
    // rounding, shown as 00:05:00. The remainder catches a fraction so close to 1 that it rounds
    // to 86400000, which is no valid time of day and becomes 0.
    const double pausa = evento_->pausa_carrera - std::floor(evento_->pausa_carrera);
    dtPausaSeries->setTime(QTime::fromMSecsSinceStartOfDay(int(std::llround(pausa * 86400000)) % 86400000));
    dtFechaEvento->setDate(evento_->fecha.isValid() ? evento_->fecha.date() : QDate::currentDate());
    // The plan starts at the stored date with its time of day; without a valid date it starts
    // today at midnight.
    plan_.InicioEvento = platform::ToDayCount(evento_->fecha.isValid() ? evento_->fecha : QDateTime(dtFechaEvento->date(), QTime(0, 0)));
    // The races are added without touching the plan, which is built once for all of them below. A
    // race that does not load gets no row.
    for (const TPruebaEvento &p : evento_->Pruebas) {
        TPrueba prueba(datos_);
        prueba.prueba_id = p.second;
        if (prueba.Cargar())
            AnadirPrueba(prueba, false);
    }
    Regenerar(true);
    Titulo();
}

// Fills evento_ from the controls and writes nothing to the database; the caller decides whether
// to store it. Without an event it does nothing.
void TFrmEvento::GuardarCabecera()
{
    if (!evento_)
        return;
    evento_->nombre = ENombreEvento->text().trimmed();
    evento_->mezclar_carreras = ChkMezclar->isChecked();
    // 1 means by series and 2 by group. MostrarEvento takes any value other than 1 as by group.
    evento_->tipo_ordenacion = rbtnSerie->isChecked() ? 1 : 2;
    evento_->pausa_carrera = dtPausaSeries->time().msecsSinceStartOfDay() / 86400000.0;
    evento_->fecha = QDateTime(dtFechaEvento->date(), QTime(0, 0));
    // The races are rebuilt from the rows of the list, so their order on screen becomes the order
    // in the event, and a race without a row is no longer part of it.
    evento_->Pruebas.clear();
    for (int i = 0; i < LVPruebas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *f = LVPruebas->topLevelItem(i);
        evento_->Pruebas.append({f->text(2), f->data(0, kRolPruebaEvento).toInt()});
    }
    Titulo();
}

// Has to run before a change to the plan, which otherwise works with old settings or an old list
// of races. A pause of 00:05:00 becomes 300000 / 86400000, about 0.00347 days.
void TFrmEvento::LeerAjustes()
{
    plan_.Mezclar = ChkMezclar->isChecked();
    plan_.PorGrupo = rbtnCarrera->isChecked();
    plan_.Pausa = dtPausaSeries->time().msecsSinceStartOfDay() / 86400000.0;
    plan_.Pruebas = PruebasLista();
}

void TFrmEvento::Grabar()
{
    if (!evento_ || grabado_)
        return;
    // The mark is set before the work, so a second call returns at once, even one made while the
    // first is still storing. EventoCerrado comes last and is not reached when one of the saves
    // throws.
    grabado_ = true;
    GuardarCabecera();
    evento_->Grabar();
    plan_.GrabarNumeracion();
    if (servicios_)
        servicios_->EventoCerrado();
}

void TFrmEvento::changeEvent(QEvent *evento)
{
    if (evento->type() == QEvent::LanguageChange && evento_) {
        platform::RetraducirVentana(this);
        Titulo();
        // The schedule's headings are made again from the stored plan, with the same rows selected.
        const QList<int> filas = FilasSeleccionadas();
        // Rows are remembered as numbers because Regenerar deletes the items. Without a current
        // item the number is -1, for which topLevelItem gives null below.
        const int actual = LVRaces->indexOfTopLevelItem(LVRaces->currentItem());
        platform::ShowingErrors([this] { Regenerar(true); });
        if (QTreeWidgetItem *item = LVRaces->topLevelItem(actual))
            LVRaces->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        for (int fila : filas)
            if (QTreeWidgetItem *item = LVRaces->topLevelItem(fila))
                item->setSelected(true);
    }
    QWidget::changeEvent(evento);
}

void TFrmEvento::closeEvent(QCloseEvent *event)
{
    // An error in storing is shown, but it does not keep the window open: the event is accepted
    // either way.
    platform::ShowingErrors([this] { Grabar(); });
    event->accept();
}

// ---------------------------------------------------------------------------------------------------------------
// The race list

QList<int> TFrmEvento::PruebasLista() const
{
    QList<int> ids;
    for (int i = 0; i < LVPruebas->topLevelItemCount(); ++i)
        ids << LVPruebas->topLevelItem(i)->data(0, kRolPruebaEvento).toInt();
    return ids;
}

bool TFrmEvento::ContienePrueba(int pruebaId) const { return PruebasLista().contains(pruebaId); }

// The row that has the focus, and only if it is selected as well; otherwise -1. In a list with
// extended selection, Ctrl+click can leave the current row unselected.
int TFrmEvento::PruebaSeleccionada() const
{
    QTreeWidgetItem *f = LVPruebas->currentItem();
    return f && f->isSelected() ? LVPruebas->indexOfTopLevelItem(f) : -1;
}

// A race already in the list is ignored. With recargar its runs are loaded into the plan at once;
// without it the caller has to regenerate the plan afterwards, as MostrarEvento does.
void TFrmEvento::AnadirPrueba(const TPrueba &prueba, bool recargar)
{
    if (ContienePrueba(prueba.prueba_id))
        return;
    auto *f = new QTreeWidgetItem(LVPruebas, {NombreClaseDe(prueba.clase_id), prueba.NombreCampeonato, prueba.nombre});
    f->setData(0, kRolPruebaEvento, prueba.prueba_id);
    if (recargar) {
        // Comes after the new row is in the list, so that plan_.Pruebas already contains the race.
        // Only this race's runs are loaded, then the whole plan is numbered again.
        LeerAjustes();
        CambiarPlan([&] {
            plan_.CargarCarreras({prueba.prueba_id}, true);
            plan_.Renumerar();
        });
    }
    ActualizarBotones();
}

// False when the id is zero or negative, when the race is already listed, and when it cannot be
// loaded; nothing changes in those cases.
bool TFrmEvento::AgregarPruebaId(int pruebaId)
{
    if (pruebaId <= 0 || ContienePrueba(pruebaId))
        return false;
    TPrueba prueba(datos_);
    prueba.prueba_id = pruebaId;
    if (!prueba.Cargar())
        return false;
    if (evento_)
        evento_->Pruebas.append({prueba.nombre, pruebaId});
    AnadirPrueba(prueba, true);
    return true;
}

void TFrmEvento::AgregarPruebasTexto(const QString &texto)
{
    // One id per line. A line that is not a number becomes 0, which AgregarPruebaId refuses: "12",
    // an empty line, "abc" and "15" add races 12 and 15. Trimming also removes the carriage return
    // of Windows line ends.
    for (const QString &linea : texto.split(QLatin1Char('\n'))) {
        bool ok = false;
        const int id = linea.trimmed().toInt(&ok);
        AgregarPruebaId(ok ? id : 0);
    }
    // The event is stored once, after all the lines, and not for each race.
    if (evento_) {
        GuardarCabecera();
        evento_->Grabar();
    }
}

// Adds the race to the list and the plan but not to evento_->Pruebas. BtnAddClick has set those
// already, and otherwise the next GuardarCabecera takes them from the list.
void TFrmEvento::AgregarPruebaVentana(int pruebaId)
{
    pruebaOrigen_ = pruebaId;
    TPrueba prueba(datos_);
    prueba.prueba_id = pruebaId;
    if (prueba.Cargar())
        AnadirPrueba(prueba, true);
}

// Changes the texts where they stand, in the list, in the plan and in the drawn rows. The
// timetable is not rebuilt, so its selection and scroll position remain.
void TFrmEvento::ActualizarPrueba(const TPrueba &prueba)
{
    const QString clase = NombreClaseDe(prueba.clase_id);
    for (int i = 0; i < LVPruebas->topLevelItemCount(); ++i) {
        QTreeWidgetItem *f = LVPruebas->topLevelItem(i);
        if (f->data(0, kRolPruebaEvento).toInt() == prueba.prueba_id) {
            f->setText(0, clase);
            f->setText(1, prueba.NombreCampeonato);
            f->setText(2, prueba.nombre);
        }
    }
    plan_.ActualizarPrueba(prueba.prueba_id, clase, prueba.nombre);
    for (int i = 0; i < LVRaces->topLevelItemCount(); ++i)
        if (const TCarreraEvento *c = plan_.CarreraFila(i); c && c->PruebaId == prueba.prueba_id)
            PintarFila(i);
}

void TFrmEvento::BtnAddClick()
{
    if (!evento_)
        return;
    // Brings evento_ up to date with the controls, so that the copies made below carry the current
    // name, date and settings.
    GuardarCabecera();
    TPrueba prueba(datos_);
    prueba.nombre = platform::Translate("Nueva prueba");
    prueba.fecha = QDateTime(dtFechaEvento->date(), QTime(0, 0));
    {
        // The race is the event's before its window loads it: its folder and its saves follow the event.
        platform::SqlTransaction t(datos_.DB());
        evento_->CopiarEn(*prueba.Evento);
        // Must come before the race is appended to the event, which needs the id of the stored
        // race.
        prueba.Grabar();
        // The longer list of races is stored through a copy of the event. If a save throws, Commit
        // is not reached and evento_ still has its old races; it takes the new list only after the
        // commit.
        TEvento conPrueba(datos_);
        evento_->CopiarEn(conPrueba);
        conPrueba.Pruebas.append({prueba.nombre, prueba.prueba_id});
        conPrueba.Grabar();
        t.Commit();
        evento_->Pruebas = conPrueba.Pruebas;
    }
    AgregarPruebaVentana(prueba.prueba_id);
    if (servicios_)
        servicios_->AbrirVentanaPrueba(prueba);
}

void TFrmEvento::BtnDelClick()
{
    if (!evento_)
        return;
    GuardarCabecera();
    std::exception_ptr error;
    // Runs from the bottom up, because deleting a row shifts those below it. With rows 1 and 3
    // selected, row 3 goes first and row 1 keeps its number.
    for (int i = LVPruebas->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *f = LVPruebas->topLevelItem(i);
        if (!f->isSelected())
            continue;
        try {
            evento_->QuitarPrueba(f->data(0, kRolPruebaEvento).toInt());
        } catch (const EEliminacionCancelada &) {
            break;  // Cancel stops the removal of the other races
        } catch (...) {
            // A database error stops too, and is shown once the schedule holds the races left.
            error = std::current_exception();
            break;
        }
        // The row goes only after its race has been removed. When the loop stops early, the races
        // already removed stay removed and the others keep their rows.
        delete f;
    }
    Regenerar(false);
    if (error)
        std::rethrow_exception(error);
}

// Swaps two neighbouring rows with a single move. For rows 2 and 3, row 3 is taken out and put in
// at 2, which pushes the old row 2 down to 3. For rows further apart this would shift those in
// between, so callers pass neighbours only.
void TFrmEvento::IntercambiarPruebas(int a, int b)
{
    if (a < 0 || b < 0 || a >= LVPruebas->topLevelItemCount() || b >= LVPruebas->topLevelItemCount())
        return;
    const int alto = std::max(a, b), bajo = std::min(a, b);
    QTreeWidgetItem *f = LVPruebas->takeTopLevelItem(alto);
    LVPruebas->insertTopLevelItem(bajo, f);
    // The row that was at a is now at b, whichever of the two was taken out. It becomes the
    // current row, so pressing the key again moves the same race on.
    QTreeWidgetItem *movida = LVPruebas->topLevelItem(b);
    LVPruebas->setCurrentItem(movida);
    Regenerar(false);
}

void TFrmEvento::SubirPrueba()
{
    const int i = PruebaSeleccionada();
    if (i > 0)
        IntercambiarPruebas(i, i - 1);
}

void TFrmEvento::BajarPrueba()
{
    const int i = PruebaSeleccionada();
    if (i >= 0 && i + 1 < LVPruebas->topLevelItemCount())
        IntercambiarPruebas(i, i + 1);
}

// ---------------------------------------------------------------------------------------------------------------
// The schedule

void TFrmEvento::CambiarPlan(const std::function<void()> &cambio)
{
    // The rows show the plan as it stands, also when the change stopped half-way.
    try {
        cambio();
    } catch (...) {
        // The rows are drawn before the error goes on to the caller, so any message appears over a
        // list that matches the plan.
        MostrarFilas();
        throw;
    }
    // Stands outside the try block: an error in drawing itself must not lead to a second drawing.
    MostrarFilas();
}

// numerosGuardados is true when a stored or new event is shown or the language changes, and false
// when the user reorders or removes races.
void TFrmEvento::Regenerar(bool numerosGuardados)
{
    LeerAjustes();
    CambiarPlan([&] { plan_.Regenerar(numerosGuardados); });
}

void TFrmEvento::BtnReiniciarClick()
{
    LeerAjustes();
    CambiarPlan([&] { plan_.Reiniciar(); });
}

// Row fila of LVRaces and row fila of the plan are the same row. A row that either of them lacks,
// including a negative one, is skipped, so callers can pass the result of FilaDeCarrera without a
// check.
void TFrmEvento::PintarFila(int fila)
{
    QTreeWidgetItem *item = LVRaces->topLevelItem(fila);
    if (!item || fila >= int(plan_.Filas().size()))
        return;
    const TFilaPlan &f = plan_.Filas()[size_t(fila)];
    const QStringList textos = plan_.Textos(fila);
    // A row with fewer texts than columns gets empty ones for the rest.
    for (int c = 0; c < LVRaces->columnCount(); ++c)
        item->setText(c, textos.value(c));
    item->setData(0, kRolTipoFila, int(f.tipo));
    // Headings get 0 here; FilaPlan relies on that to tell them from runs.
    item->setData(0, kRolCarrera, f.carrera ? f.carrera->CarreraId : 0);
    QFont fuente = LVRaces->font();
    if (f.tipo == TFilaPlan::Carrera) {
        // The shade follows the row number with headings counted: row 1 gets the lighter colour
        // and row 2 the darker one.
        const QColor fondo = fila % 2 == 1 ? kFondoPlanImpar : kFondoPlanPar;
        for (int c = 0; c < LVRaces->columnCount(); ++c) {
            item->setBackground(c, fondo);
            item->setForeground(c, Qt::black);
            item->setFont(c, fuente);
        }
        item->setIcon(0, f.carrera->Terminada ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
        item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    } else {
        fuente.setBold(true);
        fuente.setPointSize(10);
        const bool dia = f.tipo == TFilaPlan::Dia;
        for (int c = 0; c < LVRaces->columnCount(); ++c) {
            item->setBackground(c, dia ? kFondoPlanDia : kFondoPlanCabecera);
            item->setForeground(c, dia ? Qt::white : Qt::black);
            item->setFont(c, fuente);
        }
        item->setIcon(0, QIcon());
        // A heading cannot be dragged, but it can still be dropped on, as MostrarFilas makes every
        // row a drop target.
        item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    }
}

void TFrmEvento::MostrarFilas()
{
    // Clearing the list would otherwise report a changed selection and run ActualizarBotones on a
    // half-built list; it runs once at the end. The earlier blocking state is put back, in case a
    // caller had blocked the signals too. The selection is lost here, so callers that need it
    // restore it.
    const bool bloqueado = LVRaces->signalsBlocked();
    LVRaces->blockSignals(true);
    LVRaces->setUpdatesEnabled(false);
    LVRaces->clear();
    for (int i = 0; i < int(plan_.Filas().size()); ++i) {
        // The item joins the list before it is painted, because PintarFila finds it by its row
        // number.
        auto *item = new QTreeWidgetItem(LVRaces);
        item->setFlags((item->flags() | Qt::ItemIsDropEnabled) & ~Qt::ItemIsEditable);
        PintarFila(i);
        if (TPlanEvento::EsSeparador(plan_.Filas()[size_t(i)]))
            item->setFirstColumnSpanned(true);
    }
    for (int c = 0; c < LVRaces->columnCount(); ++c)
        LVRaces->resizeColumnToContents(c);
    LVRaces->setUpdatesEnabled(true);
    LVRaces->blockSignals(bloqueado);
    ActualizarBotones();
}

// Gives -1 for no item, the item's own position for a heading, and for a run the plan's row: a run
// drawn at 5 that the plan now has at 7 gives 7.
int TFrmEvento::FilaPlan(const QTreeWidgetItem *item) const
{
    if (!item)
        return -1;
    // A run row stands for its run wherever the plan has it now.
    if (const int carrera = item->data(0, kRolCarrera).toInt(); carrera > 0)
        return plan_.FilaDeCarrera(carrera);
    return LVRaces->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
}

QList<int> TFrmEvento::FilasSeleccionadas() const
{
    QList<int> filas;
    for (int i = 0; i < LVRaces->topLevelItemCount(); ++i)
        if (LVRaces->topLevelItem(i)->isSelected())
            if (const int f = FilaPlan(LVRaces->topLevelItem(i)); f >= 0)
                filas << f;
    // The order on screen can differ from the order in the plan, so the rows are sorted;
    // CambiarCarrera takes the first one as the topmost.
    std::sort(filas.begin(), filas.end());
    return filas;
}

// A row outside the list only clears the selection.
void TFrmEvento::SeleccionarFila(int fila)
{
    LVRaces->clearSelection();
    if (QTreeWidgetItem *item = LVRaces->topLevelItem(fila)) {
        LVRaces->setCurrentItem(item);
        item->setSelected(true);
    }
}

void TFrmEvento::SubirCarrera() { CambiarCarrera(-1); }

void TFrmEvento::BajarCarrera() { CambiarCarrera(1); }

// Moves only the topmost selected row, whatever else is selected. The redraw empties the
// selection, so the moved row is selected again and repeated key presses carry it on; a negative
// result from the plan keeps the old row selected.
void TFrmEvento::CambiarCarrera(int paso)
{
    const QList<int> filas = FilasSeleccionadas();
    if (filas.isEmpty())
        return;
    LeerAjustes();
    int nueva = -1;
    CambiarPlan([&] { nueva = paso < 0 ? plan_.SubirCarrera(filas.first()) : plan_.BajarCarrera(filas.first()); });
    SeleccionarFila(nueva >= 0 ? nueva : filas.first());
}

void TFrmEvento::MoverCarreras(const QList<int> &filas, int destino)
{
    LeerAjustes();
    CambiarPlan([&] { plan_.MoverFilas(filas, destino); });
}

// An invalid date reaches the plan as 0. If the plan reports no change, nothing is painted;
// otherwise only this run's row is, so the selection stays as it is.
void TFrmEvento::ActualizarCarrera(int carreraId, const QDateTime &inicio, const QDateTime &fin)
{
    const double f = fin.isValid() ? platform::ToDayCount(fin) : 0;
    if (!plan_.ActualizarCarrera(carreraId, inicio.isValid() ? platform::ToDayCount(inicio) : 0, f))
        return;
    PintarFila(plan_.FilaDeCarrera(carreraId));
}

// Returns -1 when the row has no run, and otherwise the dialog's result, even when the run has
// left the plan by the time the dialog closes.
int TFrmEvento::EditarCarrera(int fila)
{
    const TCarreraEvento *c = plan_.CarreraFila(fila);
    if (!c)
        return -1;
    // The id is kept because c points into the plan, and that pointer may no longer hold after the
    // dialog.
    const int carreraId = c->CarreraId;
    TFrmEventRound dialogo(this);
    // The dialog shows the run's own end: the pause after it is the schedule's.
    dialogo.MostrarCarrera(*c, c->Terminada ? 0 : plan_.Pausa);
    // MostrarDialogo, when set, takes the place of exec and supplies the result.
    const int r = MostrarDialogo ? MostrarDialogo(dialogo) : dialogo.exec();
    // The schedule may have been drawn again meanwhile: the run is looked up by its id.
    const int ahora = plan_.FilaDeCarrera(carreraId);
    if (r != QDialog::Accepted || ahora < 0)
        return r;
    LeerAjustes();
    CambiarPlan([&] {
        plan_.EditarCarrera(ahora, platform::ToDayCount(dialogo.Inicio()), platform::ToDayCount(dialogo.Fin()));
    });
    // The edit can move the run to another row, so its row is looked up once more.
    SeleccionarFila(plan_.FilaDeCarrera(carreraId));
    return r;
}

// ---------------------------------------------------------------------------------------------------------------
// Sheets, timetable, start and web

bool TFrmEvento::ImprimirCarreras()
{
    // Headings in the selection are turned into run ids by the plan; with no ids or no services,
    // nothing is printed and the result is false.
    const QList<int> ids = plan_.CarrerasSeleccionadas(FilasSeleccionadas());
    if (ids.isEmpty() || !servicios_)
        return false;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->showMaximized();
    const TEntornoListados entorno = servicios_->EntornoListados(this);
    TListadoMangas listado(datos_);
    listado.Cabecera1 = entorno.Cabecera1;
    listado.Salidas = entorno.Salidas;
    listado.Padre = entorno.Padre;
    listado.Titulo = ENombreEvento->text().trimmed();
    listado.TituloColumnaTransponder = ModoSlotActivo ? platform::Translate("Pista") : platform::Translate("Transponder");
    listado.ModoNumeracion = 1;
    listado.Ventanas = servicios_->VentanasPrueba();
    platform::SqlStatement consulta;
    consulta.sql = QStringLiteral("SELECT c.numero_carrera, c.numeracion, c.tipo_carrera, c.grupo, c.prueba_id, c.descripcion "
                                  "FROM CARRERA c WHERE c.carrera_id IN ") +
                   platform::SqlInList(QStringLiteral(":c"), ids, consulta.values) + QStringLiteral(" ORDER BY c.numeracion");
    return listado.Imprimir(consulta, false, false);
}

void TFrmEvento::CopiarHorarios()
{
    // The headings come from the list, so the copied timetable has them in the language on screen.
    QStringList titulos;
    for (int c = 0; c < LVRaces->columnCount(); ++c)
        titulos << LVRaces->headerItem()->text(c);
    QApplication::clipboard()->setText(plan_.Horarios(titulos));
}

bool TFrmEvento::Iniciar()
{
    const QList<int> filas = FilasSeleccionadas();
    // Starting needs exactly one selected row, and that row must be a run; a heading gives false.
    if (filas.size() != 1 || !servicios_)
        return false;
    const TCarreraEvento *c = plan_.CarreraFila(filas.first());
    if (!c)
        return false;
    return servicios_->IniciarCarrera(c->PruebaId, c->CarreraId);
}

void TFrmEvento::BtnKLVLiveClick()
{
    if (!evento_ || !EnvioWeb)
        return;
    GuardarCabecera();
    // The event needs an id before it is exported, so one that has none is stored first.
    if (evento_->evento_id.isNull())
        evento_->Grabar();
    evento_->ExportarJSON();
    QList<TPruebaEnvio> pruebas;
    for (int i = 0; i < LVPruebas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *f = LVPruebas->topLevelItem(i);
        // All the races are passed on, each with a mark that tells whether it is selected in the
        // list.
        pruebas.append({f->text(2), f->data(0, kRolPruebaEvento).toInt(), f->isSelected()});
    }
    EnvioWeb->MostrarEnvioEvento(*evento_, pruebas);
}

void TFrmEvento::ActualizarPopup()
{
    const QList<int> filas = FilasSeleccionadas();
    // One run among the selected rows is enough for printing, while starting is offered only when
    // that run is the whole selection.
    const bool carrera = std::any_of(filas.begin(), filas.end(), [this](int f) { return plan_.CarreraFila(f) != nullptr; });
    Imprimir1->setVisible(carrera);
    Iniciar1->setVisible(carrera && filas.size() == 1);
}

// Needs all the controls and the menu to exist, so it first runs after CrearControles. The limits
// for up and down match those in SubirPrueba and BajarPrueba, which test them again because the
// keyboard shortcuts do not go through the buttons.
void TFrmEvento::ActualizarBotones()
{
    const int i = PruebaSeleccionada();
    const bool conEvento = evento_ != nullptr;
    BtnAdd->setEnabled(conEvento);
    BtnDel->setEnabled(conEvento && !LVPruebas->selectedItems().isEmpty());
    BtnUp->setEnabled(i > 0);
    BtnDown->setEnabled(i >= 0 && i + 1 < LVPruebas->topLevelItemCount());
    const QList<int> filas = FilasSeleccionadas();
    BtnImprimir->setEnabled(std::any_of(filas.begin(), filas.end(), [this](int f) { return plan_.CarreraFila(f) != nullptr; }));
    BtnKLVLive->setEnabled(conEvento && EnvioWeb != nullptr);
    ActualizarPopup();
}

}  // namespace manager
