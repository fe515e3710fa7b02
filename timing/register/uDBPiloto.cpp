/*
 * Shows the registered drivers in a searchable, sortable grid and lets the user edit, add, delete
 * or choose them. The openers set a few mode flags, fill the list through FiltrarPilotos and run
 * the modal dialog; ElegirSeleccionado then reads those flags to decide whether a choice closes
 * the window or adds cars to a team or the race. Changes to records end in a new FiltrarPilotos,
 * which rebuilds the model, so ids are read from the grid beforehand and rows are found again by
 * id. AbrirBaseDatos must succeed before any of this, since it creates the record operations and
 * the list queries its connection.
 */
#include "uDBPiloto.h"

#include "Prompt.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace timing {

namespace {

using platform::Tr;

// One grid column: `campo` is the name handed to SiguienteOrden when the title is clicked,
// `titulo` the untranslated text that TitulosColumnas passes through Tr, so a language change
// needs no second table.
struct ColumnaGridPilotos {
    const char *campo;
    const char *titulo;
    int ancho;  // 0: the default width
};

using platform::N_;
// The position in this table is the column number in the model, so the order must match the
// columns of the list query. The id has to stay first: IdActual, IdsListados and the selection
// code read it as value(0).
const ColumnaGridPilotos kColumnasGridPilotos[] = {
    {"piloto_id", N_("Id"), 40},          {"shortname", N_("N"), 45},       {"nombre", N_("Nombre"), 150},
    {"nick", N_("Nick"), 80},             {"club", N_("Club"), 100},        {"transponder", N_("Transponder"), 90},
    {"mejortiempo", N_("Record"), 0},     {"fechamejortiempo", N_("Fecha Record"), 0},
    {"licencia", N_("Licencia"), 115},    {"activo", N_("Activo"), 0},
};
// Counted from 0 in the table above: piloto_id is 0, transponder 5, mejortiempo 6. Moving a column
// before it means changing this number too.
constexpr int ColumnaMejorTiempo = 6;

// Alternating rows, the best time as a time, the selection navy with white text.
class ModeloGridPilotos : public QSqlQueryModel {
public:
    using QSqlQueryModel::QSqlQueryModel;

    // Answers the row colour and the text of the best time itself and leaves other roles and
    // columns to the base class. Rows 0, 2, 4 are white and rows 1, 3, 5 light blue; the colour
    // follows the row shown, not the driver, so it stays regular after sorting.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole)
            return index.row() % 2 == 0 ? QColor(Qt::white) : QColor(208, 208, 255);
        if (role == Qt::DisplayRole && index.column() == ColumnaMejorTiempo) {
            // The stored time is a whole number of milliseconds. A NULL also converts to 0, so a
            // driver without a best time shows "-" instead of a zero time.
            const qint64 ms = QSqlQueryModel::data(index, role).toLongLong();
            return ms == 0 ? QStringLiteral("-") : TiempoATexto(3, MsATiempo(ms));
        }
        return QSqlQueryModel::data(index, role);
    }
};

}  // namespace

// Builds the widgets and connections but opens no connection; AbrirBaseDatos does that afterwards.
// The widgets are children of the window and Qt deletes them with it.
TFrmPilotos::TFrmPilotos(TimingDatabaseSetup setup, const QString &ficheroIni, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmPilotos"));
    platform::Traducible(this, "Registro de pilotos");
    setModal(true);
    if (!ficheroIni.isEmpty()) {
        ini_ = std::make_unique<platform::IniFile>(ficheroIni);
        // The setup holds a plain pointer to the settings, so ini_ must outlive db_. The header
        // declares ini_ first, and members are destroyed in reverse order; keep that order.
        setup.settings = ini_.get();
    }
    db_ = std::make_unique<TimingDatabase>(std::move(setup));

    EBuscar = new QLineEdit(this);
    EBuscar->setObjectName(QStringLiteral("EBuscar"));
    ETransponder = new QLineEdit(this);
    ETransponder->setObjectName(QStringLiteral("ETransponder"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    ChkSoloActivos = new QCheckBox(this);
    platform::Traducible(ChkSoloActivos, "Solo pilotos activos");
    ChkSoloActivos->setObjectName(QStringLiteral("ChkSoloActivos"));
    ChkSoloActivos->setChecked(true);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->verticalHeader()->hide();
    // Only the sorted column's title is bold.
    DBGrid1->horizontalHeader()->setHighlightSections(false);
    DBGrid1->setStyleSheet(QStringLiteral("QTableView{color:black} QTableView::item:selected{background:#000080;color:white}"));
    // Wheel events of a scroll area arrive at its viewport, not at the table, so eventFilter has
    // to watch the viewport.
    DBGrid1->viewport()->installEventFilter(this);
    modelo_ = new ModeloGridPilotos(this);
    DBGrid1->setModel(modelo_);
    BtnElegir = new QPushButton(this);
    platform::Traducible(BtnElegir, "&Seleccionar");
    BtnElegir->setObjectName(QStringLiteral("BtnElegir"));
    BtnAnadir = new QPushButton(this);
    platform::Traducible(BtnAnadir, "&Añadir");
    BtnAnadir->setObjectName(QStringLiteral("BtnAnadir"));
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    accionPropiedades_ = PopupMenu1->addAction(QString());
    platform::Traducible(accionPropiedades_, "&Propiedades");
    PopupMenu1->addSeparator();
    accionEliminar_ = PopupMenu1->addAction(QString());
    platform::Traducible(accionEliminar_, "&Eliminar");
    // "&Seleccionar" of the menu takes the driver as the button does.
    accionSeleccionar_ = PopupMenu1->addAction(QString());
    platform::Traducible(accionSeleccionar_, "&Seleccionar");

    auto *busqueda = new QHBoxLayout;
    const auto etiqueta = [this](const char *texto) {
        auto *l = new QLabel(this);
        platform::Traducible(l, texto);
        return l;
    };
    busqueda->addWidget(etiqueta("Nombre"));
    busqueda->addWidget(EBuscar, 3);
    busqueda->addWidget(etiqueta("Transponder"));
    busqueda->addWidget(ETransponder, 1);
    busqueda->addWidget(SpeedButton1);
    auto *botones = new QHBoxLayout;
    botones->addWidget(ChkSoloActivos);
    botones->addStretch(1);
    botones->addWidget(BtnAnadir);
    botones->addWidget(BtnElegir);
    auto *l = new QVBoxLayout(this);
    l->addLayout(busqueda);
    l->addWidget(DBGrid1, 1);
    l->addLayout(botones);
    resize(900, 520);

    // Captures just `this` and is copied into the connections below, so it outlives the
    // constructor.
    auto buscar = [this] { FiltrarPilotos(ETransponder->text()); };
    connect(EBuscar, &QLineEdit::returnPressed, this, buscar);
    connect(ETransponder, &QLineEdit::returnPressed, this, buscar);
    connect(SpeedButton1, &QToolButton::clicked, this, buscar);
    // The list follows the box at once: a list that stays as it was reads as "no such drivers".
    connect(ChkSoloActivos, &QCheckBox::clicked, this, [this, buscar](bool marcado) {
        // `clicked` comes from the user's action and not from setChecked, so ticking the box from
        // code does not alter the stored setting.
        Ajustes.Carrera.SoloPilotosActivos = marcado;
        buscar();
    });
    connect(BtnElegir, &QPushButton::clicked, this, &TFrmPilotos::ElegirSeleccionado);
    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmPilotos::BtnAnadirClick);
    connect(accionPropiedades_, &QAction::triggered, this, &TFrmPilotos::Propiedades1Click);
    connect(accionEliminar_, &QAction::triggered, this, &TFrmPilotos::Eliminar1Click);
    connect(accionSeleccionar_, &QAction::triggered, this, &TFrmPilotos::ElegirSeleccionado);
    // While browsing (MostrarPilotos) a double click opens the driver's properties; in the other
    // modes it does the same as the select button.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] {
        if (explorar_)
            Propiedades1Click();
        else
            ElegirSeleccionado();
    });
    // The point comes in viewport coordinates, hence the mapping through the viewport; mapping
    // from the table would shift the menu by the height of the header.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        MostrarBotones();
        PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmPilotos::DBGrid1TitleClick);
    ModoElegir(false);
    // The program's drivers window is the first one; the team editor's own window leaves it in place.
    if (!FrmPilotos)
        FrmPilotos = this;
}

// The global is cleared just by the window it points to, so closing a team editor's window leaves
// the main one registered.
TFrmPilotos::~TFrmPilotos()
{
    if (FrmPilotos == this)
        FrmPilotos = nullptr;
}

// Registros() dereferences registros_, which stays null until the connection has opened. Call
// this, and check its result, before listing or editing drivers.
bool TFrmPilotos::AbrirBaseDatos()
{
    if (!db_->AbrirBaseDatos(false))
        return false;
    registros_ = std::make_unique<DriverRecords>(db_->DB().connectionName());
    // With in-place editing switched off the grid stays read-only whatever the setting says.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return true;
}

// Shows or hides both ways of choosing together, the button and the menu entry. It does not touch
// elegir_, which decides what a choice does.
void TFrmPilotos::ModoElegir(bool visible)
{
    BtnElegir->setVisible(visible);
    accionSeleccionar_->setVisible(visible);
    MostrarBotones();
}

// Called again on show and before the context menu because EditarCoche is a public member that can
// be assigned after the constructor ran.
void TFrmPilotos::MostrarBotones()
{
    // The car-properties routine belongs to the race window; without it there is nothing to edit with.
    BtnAnadir->setVisible(bool(EditarCoche));
    accionPropiedades_->setVisible(bool(EditarCoche));
}

// Rebuilds the list from the name field, the active-only box, the mode flags and the given
// transponder. The transponder is a parameter so that callers can pass an empty one and leave the
// field's text out of the search. A failing query throws SqlError and leaves the grid empty, as
// the model is cleared first.
void TFrmPilotos::FiltrarPilotos(const QString &transponder)
{
    FiltroPilotos filtro;
    filtro.nombre = EBuscar->text();
    filtro.transponder = transponder;
    if (cocheEquipo_)
        filtro.idEquipo = cocheEquipo_->IdPiloto;
    // The flag alone is not enough: calling an empty std::function throws, so without the race
    // window's function nobody is excluded.
    if (excluirCarrera_ && IdsPilotosEnCarrera)
        filtro.excluidos = IdsPilotosEnCarrera();
    filtro.soloActivos = ChkSoloActivos->isChecked();
    const ConsultaPilotos c = ConsultaListaPilotos(filtro, orden_);
    modelo_->clear();
    // The model scrolls its query both ways.
    QSqlQuery q(DB());
    q.prepare(c.sql);
    for (const auto &[nombre, valor] : c.valores)
        q.bindValue(nombre, valor);
    if (!q.exec())
        throw platform::SqlError(q.lastError().text(), c.sql);
    modelo_->setQuery(std::move(q));
    // The model may load a long result in portions as the view scrolls. Loading it to the end
    // makes rowCount complete, so that IdsListados and SeleccionarPiloto also find drivers far
    // down the list.
    while (modelo_->canFetchMore())
        modelo_->fetchMore();
    // Clearing the model also dropped its header data, so titles and the bold mark have to be set
    // after every query.
    TitulosColumnas();
}

// Needs a model that already has its columns; changeEvent checks this before calling. A width of 0
// in the table leaves the column as it is.
void TFrmPilotos::TitulosColumnas()
{
    for (int i = 0; i < int(std::size(kColumnasGridPilotos)); ++i) {
        modelo_->setHeaderData(i, Qt::Horizontal, Tr(kColumnasGridPilotos[i].titulo));
        if (kColumnasGridPilotos[i].ancho > 0)
            DBGrid1->setColumnWidth(i, kColumnasGridPilotos[i].ancho);
        // Starts from the header's own font and changes just the weight. Bold is set to false as
        // well as true, so the previously sorted column loses it.
        QFont f = DBGrid1->horizontalHeader()->font();
        f.setBold(i == columnaOrden_);
        modelo_->setHeaderData(i, Qt::Horizontal, f, Qt::FontRole);
    }
}

QList<int> TFrmPilotos::IdsListados() const
{
    QList<int> ids;
    for (int r = 0; r < modelo_->rowCount(); ++r)
        ids << modelo_->record(r).value(0).toInt();
    return ids;
}

// Returns false and keeps the present selection when the id is not in the list, for example
// because the filter hides it.
bool TFrmPilotos::SeleccionarPiloto(int id)
{
    const int fila = int(IdsListados().indexOf(id));
    if (fila < 0)
        return false;
    DBGrid1->clearSelection();
    DBGrid1->selectRow(fila);
    // IdActual reads the current index and not the selection, so both have to move to the row.
    DBGrid1->setCurrentIndex(modelo_->index(fila, 0));
    return true;
}

// Gives 0 when there is no current row, as after a model reset; callers treat 0 as "no driver".
int TFrmPilotos::IdActual() const
{
    const QModelIndex i = DBGrid1->currentIndex();
    return i.isValid() ? modelo_->record(i.row()).value(0).toInt() : 0;
}

QList<int> TFrmPilotos::IdsSeleccionados() const
{
    QList<int> ids;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        ids << modelo_->record(i.row()).value(0).toInt();
    // The selection model gives no useful order. Sorted, a selection of 42 and 7 becomes 7, 42, so
    // Eliminar1Click checks the lowest id first.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Sorting is done by the database: the new order text goes into the next query. The column number
// is kept apart from it, for the bold title.
void TFrmPilotos::DBGrid1TitleClick(int columna)
{
    if (columna < 0 || columna >= int(std::size(kColumnasGridPilotos)))
        return;
    columnaOrden_ = columna;
    orden_ = SiguienteOrden(orden_, QString::fromLatin1(kColumnasGridPilotos[columna].campo));
    FiltrarPilotos(ETransponder->text());
}

// Opens the window for browsing. explorar_ holds just while the dialog runs, so that a later
// opening for choosing gets the choosing double click back. The flags are set before
// FiltrarPilotos because it reads excluirCarrera_.
int TFrmPilotos::MostrarPilotos()
{
    excluirCarrera_ = true;
    explorar_ = true;
    EBuscar->clear();
    ETransponder->clear();
    ModoElegir(false);
    FiltrarPilotos(QString());
    const int r = exec();
    explorar_ = false;
    return r;
}

// Opens the add mode: elegir_ stays off, so a choice adds cars and the window remains open for
// more. With `ventanaEquipo` they join its team, with null the race. The returned car already
// belongs to the team or race and the caller must not delete it.
TCoche *TFrmPilotos::ElegirPiloto(IEditorEquipo *ventanaEquipo, bool excluirCarrera)
{
    excluirCarrera_ = excluirCarrera;
    ventanaEquipo_ = ventanaEquipo;
    // Emptied first so that a car added in an earlier opening cannot be returned.
    ultimoCoche_ = nullptr;
    ETransponder->clear();
    FiltrarPilotos(QString());
    ModoElegir(true);
    const int r = exec();
    // The editor is lent for this one opening; keeping the pointer would send later choices to an
    // editor that may be gone.
    ventanaEquipo_ = nullptr;
    return r == QDialog::Accepted ? ultimoCoche_ : nullptr;
}

// Opens the window to pick one driver, listing those that match the transponder. The result is the
// dialog code; the chosen id is in PilotoElegido.
int TFrmPilotos::ElegirPilotoTransponder(const QString &transponder)
{
    elegir_ = true;
    excluirCarrera_ = false;
    ETransponder->setText(transponder);
    FiltrarPilotos(transponder);
    ModoElegir(true);
    const int r = exec();
    elegir_ = false;
    return r;
}

// Turns the given car into the car of a chosen driver while keeping the transponder code it came
// with, then stores that code for the driver. On cancel the car is left untouched.
bool TFrmPilotos::AsociarTransponder(TCoche &coche)
{
    ModoElegir(true);
    excluirCarrera_ = false;
    FiltrarPilotos(ETransponder->text().trimmed());
    elegir_ = true;
    const int r = exec();
    elegir_ = false;
    if (r != QDialog::Accepted || PilotoElegido < 1)
        return false;
    // Kept aside because loading the driver fills the same car and may replace the code; it is put
    // back before the transponders are stored.
    const QString codigo = coche.Transponder;
    Registros().CargarPiloto(coche, PilotoElegido);
    coche.Transponder = codigo;
    coche.AgregarTransponder(codigo, QString(), coche.Clase);
    coche.AsignarTecla();
    Registros().GuardarTransponders(coche);
    return true;
}

// Changes the window's ground and the text drawn on it. The grid keeps its own look, with row
// colours from the model and text colours from the style sheet.
void TFrmPilotos::AplicarColores(const QColor &fondo, const QColor &texto)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, fondo);
    p.setColor(QPalette::WindowText, texto);
    setPalette(p);
}

// Takes the choice in one of two ways: with elegir_ it closes the dialog and leaves one id in
// PilotoElegido, otherwise it adds the selected drivers and stays open. PilotoElegido is written
// before the checks, so it becomes 0 when there is no current row.
void TFrmPilotos::ElegirSeleccionado()
{
    PilotoElegido = IdActual();
    if (PilotoElegido <= 0 || !DBGrid1->selectionModel()->hasSelection())
        return;
    if (elegir_) {
        accept();
        return;
    }
    // Adding takes every selected driver (a shift or Ctrl selection), in the list's order.
    QList<int> ids;
    // Rows chosen in the order 5, 2, 3 are added as 2, 3, 5. The ids are read out before the first
    // driver is added, because AgregarPilotoElegido refreshes the list and the row numbers then
    // point to other drivers.
    QList<int> filas;
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        filas << i.row();
    std::sort(filas.begin(), filas.end());
    for (int f : filas)
        ids << modelo_->record(f).value(0).toInt();
    if (ids.isEmpty())
        ids << PilotoElegido;
    // Remembers the topmost chosen row. Once its driver has left the list, the same row holds the
    // next one, so repeated choosing walks down the list.
    const int fila = filas.isEmpty() ? DBGrid1->currentIndex().row() : filas.first();
    for (int id : ids)
        if (id > 0)
            if (TCoche *c = AgregarPilotoElegido(id, ventanaEquipo_))
                ultimoCoche_ = c;
    // The drivers may have left the list.
    if (fila >= 0 && fila < modelo_->rowCount())
        DBGrid1->selectRow(fila);
}

// Loads the driver into a new car and hands it to the team or, without one, to the race. Returns
// null when there is neither, and the car is then destroyed here.
TCoche *TFrmPilotos::AgregarPilotoElegido(int id, IEditorEquipo *ventanaEquipo)
{
    auto coche = std::make_unique<TCoche>();
    if (PrepararCoche)
        PrepararCoche(*coche);
    Registros().CargarPiloto(*coche, id);
    // The plain pointer is taken now because release() below empties the unique_ptr, while the car
    // is still needed for the row, the insert and the return value.
    TCoche *c = coche.get();
    if (ventanaEquipo) {
        TCoche &equipo = ventanaEquipo->Equipo();
        if (MejorDeListaMejores)
            c->TiempoMejor = MejorDeListaMejores(*c);
        c->CocheEquipo = &equipo;
        equipo.Miembros.append(coche.release());
        ventanaEquipo->AgregarMiembro(*c);
        platform::SqlExec(DB(),
                          QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro, transponder) "
                                         "VALUES (:equipo, :miembro, :tx)"),
                          {{QStringLiteral(":equipo"), equipo.IdPiloto},
                           {QStringLiteral(":miembro"), c->IdPiloto},
                           {QStringLiteral(":tx"), c->Transponder}});
        // The first member of a team without a current driver becomes its driver. The
        // CambiarPiloto function is preferred when one is set; otherwise the team is changed
        // directly.
        if (!equipo.PilotoActual) {
            if (Registros().CambiarPiloto)
                Registros().CambiarPiloto(equipo, *c);
            else
                equipo.SetPilotoActual(c);
        }
    } else if (AgregarCoche) {
        AgregarCoche(coche.release());
    } else {
        return nullptr;
    }
    FiltrarPilotos(QString());
    return c;
}

// Edits a temporary car loaded from the database. The id is taken first, since refreshing the list
// resets the model and loses the current row; afterwards the driver is selected again if the
// filter still shows him.
void TFrmPilotos::Propiedades1Click()
{
    const int id = IdActual();
    if (id <= 0 || !EditarCoche)
        return;
    TCoche coche;
    Registros().CargarPiloto(coche, id);
    coche.TiempoMejor = MejorDeListaMejores ? MejorDeListaMejores(coche) : 0;
    EditarCoche(coche);
    FiltrarPilotos(ETransponder->text());
    SeleccionarPiloto(id);
}

// Offers a blank car to the properties routine and relies on it to fill in IdPiloto; without an id
// above 0 there is nothing to select.
void TFrmPilotos::BtnAnadirClick()
{
    if (!EditarCoche)
        return;
    TCoche coche;
    // The searched name and transponder are most likely the new driver's.
    coche.NombrePiloto = EBuscar->text().trimmed();
    coche.Transponder = ETransponder->text().trimmed();
    const bool guardado = EditarCoche(coche);
    FiltrarPilotos(QString());
    if (!guardado || coche.IdPiloto <= 0)
        return;
    // The new driver is shown and selected, even when the search typed before would hide him.
    if (!IdsListados().contains(coche.IdPiloto)) {
        EBuscar->clear();
        FiltrarPilotos(QString());
    }
    // Clearing the name may not be enough, as the active-only box still filters. A driver who
    // stays hidden is simply not selected.
    if (SeleccionarPiloto(coche.IdPiloto))
        DBGrid1->scrollTo(DBGrid1->currentIndex());
}

// Deletes the selected drivers, or the current one when nothing is selected. One registered driver
// refuses the whole request before the question is asked: with 4, 9 and 15 selected and 9
// registered, the message names 9 and none is deleted.
void TFrmPilotos::Eliminar1Click()
{
    QList<int> ids = IdsSeleccionados();
    if (ids.isEmpty() && IdActual() > 0)
        ids << IdActual();
    if (ids.isEmpty())
        return;
    auto rechazar = [](int id) {
        platform::ShowError(manager::FormatW(
            Tr("No se puede eliminar al piloto %d mientras figuren datos de su participación en campeonatos"), {id}));
    };
    for (int id : ids)
        if (Registros().NumeroInscripciones(id) > 0)
            return rechazar(id);
    const QString pregunta =
        ids.size() == 1 ? manager::FormatW(Tr("¿Desea eliminar al piloto %d?"), {ids.first()})
                        : manager::FormatW(platform::TrPlural("¿Desea eliminar %d piloto seleccionado?",
                                                            "¿Desea eliminar los %d pilotos seleccionados?", ids.size()),
                                          {int(ids.size())});
    if (platform::Prompt(platform::PromptKind::Warning, pregunta, {platform::Button::Yes, platform::Button::No}) !=
        platform::Button::Yes)
        return;
    // A database error ends here as a message instead of leaving the slot, and the list is
    // refreshed below whatever the outcome.
    try {
        // A registration may have arrived from the manager since the check.
        if (const int conInscripciones = EliminarPilotos(DB(), ids))
            rechazar(conInscripciones);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    FiltrarPilotos(ETransponder->text());
}

void TFrmPilotos::changeEvent(QEvent *event)
{
    // The window lives as long as the program: a language change retranslates it at once.
    if (event->type() == QEvent::LanguageChange) {
        platform::RetraducirVentana(this);
        // Before the first query the model has no columns and so no titles to translate.
        if (modelo_->columnCount() > 0)
            TitulosColumnas();
    }
    QDialog::changeEvent(event);
}

void TFrmPilotos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    MostrarBotones();
    EBuscar->setFocus();
}

void TFrmPilotos::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        reject();
        return;
    }
    // Enter in the search fields runs the search and must not close the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QLineEdit passes Enter on to the dialog after returnPressed, and QDialog would then
        // click its default button. Push buttons in a dialog are auto-default, so a search could
        // also add or choose a driver.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The transponder field is left alone, because AsociarTransponder reads it when it opens.
void TFrmPilotos::hideEvent(QHideEvent *event)
{
    // However the window closes, the next opening starts without a name.
    EBuscar->clear();
    QDialog::hideEvent(event);
}

bool TFrmPilotos::eventFilter(QObject *objeto, QEvent *event)
{
    // The wheel moves the grid's current row, as the arrow keys do.
    if (objeto == DBGrid1->viewport() && event->type() == QEvent::Wheel) {
        const auto *w = static_cast<QWheelEvent *>(event);
        // One wheel event moves one row, whatever the size of its step: 120 gives Up, -120 gives
        // Down. sendEvent delivers at once, so the key event can live on the stack.
        QKeyEvent tecla(QEvent::KeyPress, w->angleDelta().y() > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(DBGrid1, &tecla);
        // Stops the event here; otherwise the viewport would also scroll the grid.
        return true;
    }
    return QDialog::eventFilter(objeto, event);
}

}  // namespace timing
