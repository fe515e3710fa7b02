// The driver register window.

#include "VentanaPilotos.h"

#include "CursorEspera.h"
#include "BotonNombrado.h"
#include "Prompt.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uEquipoGestor.h"
#include "uFotos.h"
#include "DialogoPiloto.h"
#include "uPrueba.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <iterator>

namespace manager {

using platform::Tr;

namespace {

// Grid titles, in the order of CamposRegistro().
QStringList TitulosRegistro()
{
    // The position of a title is its column number, which data(), the widths in CrearControles()
    // and kColumnaGrupo use too, so a column added or moved must change in all of them. Past the
    // end value() gives an empty title.
    return {Tr("Id"),          QStringLiteral("N"), Tr("Nombre"), Tr("Nick"),  Tr("Grupo"), Tr("Club"),
            Tr("Transponder"), Tr("Ranking"),       Tr("Clase"),  Tr("Lic"),   Tr("Activo")};
}

// Same index as the group case in data(). The column starts hidden and Buscar() shows it only
// while a race is being entered.
constexpr int kColumnaGrupo = 4;

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

void TModeloRegistro::Asignar(std::vector<FilaRegistro> filas)
{
    // The reset tells the view that all its indexes are void, so the current row and the selection
    // are lost. That is why Buscar() notes the selected id first and selects it again afterwards.
    beginResetModel();
    filas_ = std::move(filas);
    endResetModel();
}

// Null for a row out of range, including the -1 an invalid index gives, so callers may pass
// currentIndex().row() unchecked. The pointer goes into filas_ and is good only until the next
// Asignar().
const FilaRegistro *TModeloRegistro::Fila(int fila) const
{
    return fila >= 0 && fila < int(filas_.size()) ? &filas_[size_t(fila)] : nullptr;
}

// A linear search, because the rows stand in the order the user chose and not by id. -1 tells that
// the current filter leaves the driver out.
int TModeloRegistro::FilaDeId(int id) const
{
    for (size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].id == id)
            return int(i);
    return -1;
}

// Only marks the title in bold; the rows arrive already sorted from BuscarPilotos().
void TModeloRegistro::FijarColumnaOrden(int columna)
{
    columnaOrden_ = columna;
    TitulosCambiados();
}

// Covers the whole header, so the title that loses the bold is repainted along with the one that
// gains it. It also serves a change of language, since headerData() translates at each call.
void TModeloRegistro::TitulosCambiados() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

// A flat table: a valid parent is a cell, and cells have no children.
int TModeloRegistro::rowCount(const QModelIndex &padre) const { return padre.isValid() ? 0 : int(filas_.size()); }

int TModeloRegistro::columnCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(CamposRegistro().size());
}

QVariant TModeloRegistro::data(const QModelIndex &indice, int rol) const
{
    const FilaRegistro *f = Fila(indice.row());
    // Only the text is served here; for other roles the empty value leaves the view to its
    // defaults.
    if (!f || rol != Qt::DisplayRole)
        return {};
    switch (indice.column()) {
    case 0: return f->id;
    case 1: return f->abreviado;
    case 2: return f->nombre;
    case 3: return f->nick;
    case 4: return f->grupo;
    case 5: return f->club;
    case 6: return f->transponder;
    case 7: return f->ranking;
    case 8: return f->clase;
    case 9: return f->licencia;
    // The stored flag ("S" or "N") in the user's language.
    case 10: return f->activo == QLatin1String("S") ? Tr("Sí") : Tr("No");
    default: return {};
    }
}

QVariant TModeloRegistro::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (orientacion != Qt::Horizontal)
        return {};
    if (rol == Qt::DisplayRole)
        return TitulosRegistro().value(seccion);
    // The view asks for the font separately from the text, so the sorted column is told apart here
    // without touching its title.
    if (rol == Qt::FontRole && seccion == columnaOrden_) {
        QFont negrita;
        negrita.setBold(true);
        return negrita;
    }
    return {};
}

// ---------------------------------------------------------------------------------------------------------------

TFrmPilotos::TFrmPilotos(TDatos &datos, QWidget *parent) : QDialog(parent), datos_(datos), registro_(datos)
{
    setObjectName(QStringLiteral("FrmPilotos"));
    setWindowTitle(platform::Translate("Registro de pilotos"));
    setMinimumWidth(600);
    CrearControles();
    ModoEleccion(false);
    // Fills the list at once. The history stays empty for now, because MostrarHistorial() does
    // nothing in a window not yet visible; showEvent() calls it again.
    Buscar();
}

// Defined here, where TFrmCoche is a complete type, as deleting dialogoPropio_ needs. That dialog
// is also a child of this window, but the member goes first and leaves the parent's list, so it is
// deleted once.
TFrmPilotos::~TFrmPilotos() = default;

void TFrmPilotos::CrearControles()
{
    EBuscar = new QLineEdit(this);
    EBuscar->setObjectName(QStringLiteral("EBuscar"));
    ETransponder = new QLineEdit(this);
    ETransponder->setObjectName(QStringLiteral("ETransponder"));
    ETransponder->setMaximumWidth(120);
    SpeedButton1 = BotonNombrado(this, "SpeedButton1", platform::Translate("Buscar"), false);
    ChkSoloActivos = new QCheckBox(platform::Translate("Solo pilotos activos"), this);
    ChkSoloActivos->setObjectName(QStringLiteral("ChkSoloActivos"));
    // Set before the signal is connected further down, so the initial state neither searches nor
    // calls SoloActivosCambiado.
    ChkSoloActivos->setChecked(true);
    ChkVerHistorial = new QCheckBox(platform::Translate("Mostrar &Historial"), this);
    ChkVerHistorial->setObjectName(QStringLiteral("ChkVerHistorial"));
    ChkVerHistorial->setChecked(true);

    modelo_ = new TModeloRegistro(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(modelo_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected, so that InscribirSeleccionados() can enter many drivers in one
    // go. The other actions use the current row only.
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setAlternatingRowColors(true);
    DBGrid1->setStyleSheet(QStringLiteral("QTableView { background: #F7F7FF; alternate-background-color: #E7E7F7; }"));
    // Widths by column number. The 0 belongs to the hidden group column, which Buscar() sets to 90
    // when it shows it.
    const int anchos[] = {50, 40, 200, 100, 0, 120, 90, 60, 90, 70, 45};
    for (int c = 0; c < int(std::size(anchos)); ++c)
        DBGrid1->setColumnWidth(c, anchos[c]);
    DBGrid1->setColumnHidden(kColumnaGrupo, true);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Two filters are needed: wheel events arrive at the viewport, key events at the table itself.
    DBGrid1->viewport()->installEventFilter(this);
    DBGrid1->installEventFilter(this);

    PanelHistorial = new QWidget(this);
    PanelHistorial->setObjectName(QStringLiteral("PanelHistorial"));
    PanelFotos = new QWidget(PanelHistorial);
    PanelFotos->setObjectName(QStringLiteral("PanelFotos"));
    FotoHistorial = new QLabel(PanelFotos);
    FotoHistorial->setObjectName(QStringLiteral("FotoHistorial"));
    BanderaHistorial = new QLabel(PanelFotos);
    BanderaHistorial->setObjectName(QStringLiteral("BanderaHistorial"));
    auto *fotos = new QHBoxLayout(PanelFotos);
    fotos->setContentsMargins(0, 0, 0, 0);
    fotos->addWidget(FotoHistorial);
    fotos->addWidget(BanderaHistorial, 0, Qt::AlignTop);
    fotos->addStretch(1);
    Informe = new QTextEdit(PanelHistorial);
    Informe->setObjectName(QStringLiteral("Informe"));
    Informe->setReadOnly(true);
    Informe->setLineWrapMode(QTextEdit::NoWrap);
    auto *historial = new QVBoxLayout(PanelHistorial);
    historial->setContentsMargins(0, 0, 0, 0);
    historial->addWidget(new QLabel(platform::Translate("Historial"), PanelHistorial));
    historial->addWidget(PanelFotos);
    historial->addWidget(Informe, 1);

    divisor_ = new QSplitter(this);
    divisor_->addWidget(DBGrid1);
    divisor_->addWidget(PanelHistorial);
    divisor_->setStretchFactor(0, 3);
    divisor_->setStretchFactor(1, 2);

    BtnAnadir = BotonNombrado(this, "BtnAnadir", platform::Translate("&Añadir"), false);
    BtnInscribir = BotonNombrado(this, "BtnInscribir", platform::Translate("&Inscribir"), false);
    // As the default button it would also take Enter typed in a search field; eventFilter() stops
    // that.
    BtnInscribir->setDefault(true);
    TntSpeedButton1 = BotonNombrado(this, "TntSpeedButton1", platform::Translate("I&mportar ..."), false);
    TntSpeedButton2 = BotonNombrado(this, "TntSpeedButton2", platform::Translate("E&xportar..."), false);
    TntSpeedButton1->hide();
    TntSpeedButton2->hide();
    BtnCerrar = BotonNombrado(this, "BtnCerrar", platform::Translate("&Cerrar"), false);

    PopupPilotos = new QMenu(this);
    PopupPilotos->setObjectName(QStringLiteral("PopupPilotos"));
    Propiedades1 = PopupPilotos->addAction(platform::Translate("&Propiedades"), this, &TFrmPilotos::Propiedades1Click);
    Propiedades1->setObjectName(QStringLiteral("Propiedades1"));
    Eliminar1 = PopupPilotos->addAction(platform::Translate("&Eliminar"), this, &TFrmPilotos::Eliminar1Click);
    Eliminar1->setObjectName(QStringLiteral("Eliminar1"));
    Seleccionar1 = PopupPilotos->addAction(platform::Translate("&Inscribir"), this, &TFrmPilotos::Seleccionar1Click);
    Seleccionar1->setObjectName(QStringLiteral("Seleccionar1"));

    auto *busqueda = new QHBoxLayout;
    busqueda->addWidget(new QLabel(platform::Translate("Nombre"), this));
    busqueda->addWidget(EBuscar, 1);
    busqueda->addWidget(new QLabel(platform::Translate("Transponder"), this));
    busqueda->addWidget(ETransponder);
    busqueda->addWidget(SpeedButton1);
    busqueda->addWidget(ChkSoloActivos);
    busqueda->addWidget(ChkVerHistorial);
    auto *botones = new QHBoxLayout;
    botones->addWidget(BtnAnadir);
    botones->addWidget(TntSpeedButton1);
    botones->addWidget(TntSpeedButton2);
    botones->addStretch(1);
    botones->addWidget(BtnInscribir);
    botones->addWidget(BtnCerrar);
    auto *l = new QVBoxLayout(this);
    l->addLayout(busqueda);
    l->addWidget(divisor_, 1);
    l->addLayout(botones);
    resize(1000, 600);

    // The list is searched again at every change of text. Code that clears both fields therefore
    // blocks their signals and searches once.
    connect(EBuscar, &QLineEdit::textChanged, this, &TFrmPilotos::Buscar);
    connect(ETransponder, &QLineEdit::textChanged, this, &TFrmPilotos::Buscar);
    EBuscar->installEventFilter(this);
    ETransponder->installEventFilter(this);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFrmPilotos::Buscar);
    // The callback is optional and hears of the change before the list is read again.
    connect(ChkSoloActivos, &QCheckBox::toggled, this, [this](bool marcado) {
        if (SoloActivosCambiado)
            SoloActivosCambiado(marcado);
        Buscar();
    });
    // MostrarHistorial() serves both ways: it empties the report when the box is cleared and loads
    // the current driver when it is ticked.
    connect(ChkVerHistorial, &QCheckBox::toggled, this, [this](bool marcado) {
        PanelHistorial->setVisible(marcado);
        MostrarHistorial();
    });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmPilotos::DBGrid1TitleClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFrmPilotos::DBGrid1DblClick);
    // Must come after setModel(), which gives the view a new selection model; a connection made
    // earlier would stay on the old one.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFrmPilotos::MostrarHistorial);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        const bool fila = IdActual() > 0;
        Propiedades1->setEnabled(fila);
        Eliminar1->setEnabled(fila);
        // For a scroll area such as the table the position comes in viewport coordinates, so it is
        // mapped from the viewport and not from the table, whose header would shift it.
        PopupPilotos->popup(DBGrid1->viewport()->mapToGlobal(p));
    });
    connect(BtnAnadir, &QPushButton::clicked, this, &TFrmPilotos::BtnAnadirClick);
    connect(BtnInscribir, &QPushButton::clicked, this, &TFrmPilotos::Seleccionar1Click);
    connect(BtnCerrar, &QPushButton::clicked, this, &TFrmPilotos::reject);
}

void TFrmPilotos::ModoEleccion(bool eleccion)
{
    // Choosing shows the button and the menu entry that call Elegir(). The caption below depends
    // on pruebaEnCurso_, so that must be set before this is called.
    BtnInscribir->setVisible(eleccion);
    Seleccionar1->setVisible(eleccion);
    // Entering as it goes leaves nothing to cancel.
    BtnCerrar->setText(eleccion && !pruebaEnCurso_ ? platform::Translate("&Cancelar") : platform::Translate("&Cerrar"));
}

TFrmCoche *TFrmPilotos::DialogoCoche()
{
    // The program's dialog is used when it exists. Otherwise one of its own is made and connected
    // at first need, and kept for later edits.
    if (FrmCoche)
        return FrmCoche;
    if (!dialogoPropio_) {
        dialogoPropio_ = std::make_unique<TFrmCoche>(datos_, this);
        ConectarDialogoCoche(*dialogoPropio_, datos_);
    }
    return dialogoPropio_.get();
}

int TFrmPilotos::IdActual() const
{
    // A view can keep a current index with nothing selected, so the selection is checked first. 0
    // means no driver; callers test for an id above 0.
    if (!DBGrid1->selectionModel()->hasSelection())
        return 0;
    const FilaRegistro *f = modelo_->Fila(DBGrid1->currentIndex().row());
    return f ? f->id : 0;
}

QList<int> TFrmPilotos::IdsSeleccionados() const
{
    QList<int> ids;
    // The order is that of the selection model, which need not be the order on screen.
    for (const QModelIndex &i : DBGrid1->selectionModel()->selectedRows())
        if (const FilaRegistro *f = modelo_->Fila(i.row()))
            ids << f->id;
    return ids;
}

bool TFrmPilotos::SeleccionarId(int id)
{
    // False, with the selection untouched, when the list does not hold the driver; Buscar() relies
    // on it to try its next choice.
    const int fila = modelo_->FilaDeId(id);
    if (fila < 0)
        return false;
    DBGrid1->setCurrentIndex(modelo_->index(fila, 2));
    DBGrid1->selectRow(fila);
    DBGrid1->scrollTo(modelo_->index(fila, 2));
    return true;
}

void TFrmPilotos::Buscar()
{
    // The flag stops a nested search and also silences MostrarHistorial(), which the selection
    // changes below would otherwise run for rows passed over on the way.
    if (buscando_ || !datos_.Abierta())
        return;
    buscando_ = true;
    // Taken before Asignar(), whose reset drops the selection.
    const int anterior = IdActual();
    try {
        CursorEspera espera;
        FiltroRegistro filtro;
        filtro.nombre = EBuscar->text();
        filtro.transponder = ETransponder->text().trimmed();
        filtro.soloActivos = ChkSoloActivos->isChecked();
        filtro.pruebaInscripcion = PruebaInscripcion;
        filtro.campeonatoInscripcion = CampeonatoInscripcion;
        // If the query throws, Asignar() is not reached and the old rows stay on screen.
        modelo_->Asignar(BuscarPilotos(datos_.DB(), filtro, orden_));
    } catch (const std::exception &e) {
        // Cleared before the error box, since an early return with the flag set would block every
        // later search.
        buscando_ = false;
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    DBGrid1->setColumnHidden(kColumnaGrupo, PruebaInscripcion <= 0);
    if (PruebaInscripcion > 0)
        DBGrid1->setColumnWidth(kColumnaGrupo, 90);
    // The row to land on is tried in order: the driver selected before, then the place of
    // PilotoInicial when entering a race, then the first row. An empty list leaves nothing
    // selected.
    bool situado = anterior > 0 && SeleccionarId(anterior);
    // Takes the first name equal to or after PilotoInicial. With "Garcia" and the rows Alonso,
    // Gomez, Perez, Alonso compares below and Gomez above, so Gomez is selected. Drivers just
    // entered are gone from the list, and this keeps the place they left.
    if (!situado && PruebaInscripcion > 0 && !PilotoInicial.isEmpty()) {
        for (int i = 0; i < modelo_->rowCount(); ++i)
            if (modelo_->Fila(i)->nombre.compare(PilotoInicial, Qt::CaseInsensitive) >= 0) {
                situado = SeleccionarId(modelo_->Fila(i)->id);
                break;
            }
    }
    if (!situado && modelo_->rowCount() > 0)
        SeleccionarId(modelo_->Fila(0)->id);
    // Must be cleared before the next call, which returns at once while it is set.
    buscando_ = false;
    MostrarHistorial();
}

void TFrmPilotos::MostrarHistorial()
{
    if (buscando_)
        return;
    // Emptied before the checks, so that no data of the previous driver remains when there is no
    // row to show.
    Informe->clear();
    FotoHistorial->clear();
    BanderaHistorial->clear();
    const FilaRegistro *f = modelo_->Fila(DBGrid1->currentIndex().row());
    // With the history switched off or the window hidden, the database queries are spared.
    if (!f || !ChkVerHistorial->isChecked() || !isVisible()) {
        PanelFotos->hide();
        return;
    }
    try {
        datos_.InformePiloto(QString::number(f->id), NombreConApodo(f->nombre, f->nick), *Informe->document(),
                             CampeonatoInscripcion);
        platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT foto, bandera FROM PILOTO WHERE piloto_id=:id"));
        q.Bind(QStringLiteral(":id"), f->id).Exec();
        QImage foto, bandera;
        // Without a row both pictures stay null, which the lines below treat like a driver without
        // pictures.
        if (q.Next()) {
            foto = CargarFoto(q.Value(0).toByteArray());
            bandera = CargarFoto(q.Value(1).toByteArray());
        }
        FotoHistorial->setPixmap(foto.isNull() ? QPixmap() : QPixmap::fromImage(foto));
        BanderaHistorial->setPixmap(bandera.isNull() ? QPixmap() : QPixmap::fromImage(bandera));
        PanelFotos->setVisible(!foto.isNull() || !bandera.isNull());
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmPilotos::DBGrid1TitleClick(int columna)
{
    // A column without a field gives an empty text and the click is ignored.
    const QString campo = CamposRegistro().value(columna);
    if (campo.isEmpty())
        return;
    // The new order is worked out from the old one and the clicked field, and takes effect through
    // the query in Buscar().
    orden_ = OrdenTrasClic(orden_, campo);
    modelo_->FijarColumnaOrden(columna);
    Buscar();
}

void TFrmPilotos::BtnAnadirClick()
{
    // A blank record and no groups, so the dialog hides its group box.
    uFrmCoche::TCoche coche;
    EditarYGrabar(coche, {}, 0);
}

void TFrmPilotos::Propiedades1Click()
{
    const int id = IdActual();
    if (id > 0)
        EditarPiloto(id);
}

void TFrmPilotos::EditarPiloto(int id)
{
    uFrmCoche::TCoche coche;
    // The record is read afresh from the database, not taken from the grid. Nothing opens when it
    // can't be loaded.
    if (coche.Cargar(datos_.DB(), id))
        EditarYGrabar(coche, datos_.GruposCampeonato(CampeonatoInscripcion), datos_.GrupoDePiloto(CampeonatoInscripcion, id));
}

void TFrmPilotos::EditarYGrabar(uFrmCoche::TCoche &coche, const TListaCodigos &grupos, int grupoId)
{
    TFrmCoche *dialogo = DialogoCoche();
    // Any answer but 1 is a cancel: the fields are not read into the record and nothing is
    // written.
    if (dialogo->EditarCoche(coche, &grupos, grupoId) != 1)
        return;
    dialogo->LeerCoche(coche);
    try {
        registro_.GrabarPiloto(coche);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    // Runs after a failed write too, so the grid shows what the database holds. If the filter
    // hides the driver, SeleccionarId() changes nothing and the row Buscar() chose stays.
    Buscar();
    SeleccionarId(coche.Id);
}

void TFrmPilotos::Eliminar1Click()
{
    const int id = IdActual();
    const FilaRegistro *f = modelo_->Fila(DBGrid1->currentIndex().row());
    if (id <= 0 || !f)
        return;
    // Copied, because Buscar() replaces the rows that f points into.
    const QString nombre = f->nombre;
    // The next driver is kept by id, as row numbers shift after the deletion. With Ana (3), Luis
    // (5), Luis (9), deleting 5 selects 9 by name and deleting 3 selects 5 as the next. After the
    // last row it stays 0 and the choice of Buscar() stands.
    int siguiente = 0;
    if (const FilaRegistro *otra = modelo_->Fila(DBGrid1->currentIndex().row() + 1))
        siguiente = otra->id;
    try {
        // False means nothing was deleted, so the list needs no new search.
        if (!datos_.EliminarPiloto(id, nombre))
            return;
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    Buscar();
    // The row of that name when another driver has it, else the next one.
    for (int i = 0; i < modelo_->rowCount(); ++i)
        if (modelo_->Fila(i)->nombre == nombre) {
            SeleccionarId(modelo_->Fila(i)->id);
            return;
        }
    if (siguiente > 0)
        SeleccionarId(siguiente);
}

void TFrmPilotos::DBGrid1DblClick()
{
    // While a driver is being chosen a double click picks him; in the plain register it opens his
    // record.
    if (PruebaInscripcion > 0 || EleccionDirecta > 0) {
        Elegir();
        return;
    }
    Propiedades1Click();
}

void TFrmPilotos::Seleccionar1Click() { Elegir(); }

void TFrmPilotos::Elegir()
{
    const int id = IdActual();
    // Choosing makes sense only under exec(), where a caller waits for the result; exec() makes
    // the dialog modal.
    if (id <= 0 || !isModal())
        return;
    // Set before done(), since the callers read it once exec() returns.
    PilotoElegido = id;
    if (!pruebaEnCurso_) {
        done(1);
        return;
    }
    // The window stays for the next drivers: those entered leave the list, which shows every driver still to
    // enter from the last one entered on. With none left it has done its work and closes, rather than stay on an
    // empty list.
    InscribirSeleccionados(*pruebaEnCurso_);
    {
        // Without the blockers each clear() would start a search of its own; the single Buscar()
        // below does for both.
        const QSignalBlocker b1(EBuscar), b2(ETransponder);
        EBuscar->clear();
        ETransponder->clear();
    }
    Buscar();
    if (inscritos_)
        inscritos_();
    if (Modelo().rowCount() == 0) {
        done(1);
        return;
    }
    EBuscar->setFocus();
}

int TFrmPilotos::SeleccionarPiloto(int pruebaId, int campeonatoId)
{
    // The race and the championship go in before Buscar(), which filters by them. The result is 1
    // for a choice and 2 for a cancel.
    PruebaInscripcion = pruebaId;
    CampeonatoInscripcion = campeonatoId;
    EleccionDirecta = 0;
    ModoEleccion(true);
    Buscar();
    return exec();
}

void TFrmPilotos::InscribirEnPrueba(const TPrueba &prueba, const std::function<void()> &inscritos)
{
    // Set before the window opens: it makes the button read "Cerrar" and makes Elegir() enter
    // drivers and stay open instead of closing with one. Cleared afterwards, as the pointer is
    // only meant for this run and the window is used again.
    pruebaEnCurso_ = &prueba;
    inscritos_ = inscritos;
    SeleccionarPiloto(prueba.prueba_id, prueba.campeonato_id);
    pruebaEnCurso_ = nullptr;
    inscritos_ = {};
}

int TFrmPilotos::ElegirPiloto(int eleccionDirecta)
{
    EleccionDirecta = eleccionDirecta;
    // Reset so that a choice from an earlier run can't come back as this one's.
    PilotoElegido = 0;
    ModoEleccion(true);
    Buscar();
    return exec() == 1 ? PilotoElegido : 0;
}

void TFrmPilotos::InscribirSeleccionados(const TPrueba &prueba)
{
    QString nombre;
    try {
        registro_.InscribirPilotos(prueba, IdsSeleccionados(), &nombre);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    // The name becomes the place where the next Buscar() lands. Without one the earlier place is
    // kept.
    if (!nombre.isEmpty())
        PilotoInicial = nombre;
}

bool TFrmPilotos::eventFilter(QObject *objeto, QEvent *event)
{
    // The wheel moves the selection row by row, as the arrow keys do.
    if (objeto == DBGrid1->viewport() && event->type() == QEvent::Wheel) {
        // A positive delta is a turn away from the user: 120 sends Key_Up, -120 sends Key_Down,
        // one row per event whatever its size.
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        QKeyEvent tecla(QEvent::KeyPress, delta > 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(DBGrid1, &tecla);
        return true;
    }
    if ((objeto == EBuscar || objeto == ETransponder) && event->type() == QEvent::KeyPress) {
        // Enter in a search field searches: it never chooses the row the list happens to be on.
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Returning true keeps the key from QDialog, which would press the default button.
            Buscar();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // Passed on to the grid, so the user moves through the list while the focus and the
            // text stay in the search field.
            QApplication::sendEvent(DBGrid1, event);
            return true;
        default:
            break;
        }
    }
    if (objeto == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent *>(event)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            // Enter on the grid does what a double click does, instead of reaching the default
            // button.
            DBGrid1DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(objeto, event);
}

void TFrmPilotos::reject()
{
    // Escape and the close button both end here. When modal, 2 differs from the 1 of a choice, so
    // callers take it as a cancel.
    if (isModal()) {
        done(2);
        return;
    }
    // The register lives in a child window of the main window.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

void TFrmPilotos::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Makes up for the calls skipped while the window was hidden.
    MostrarHistorial();
}

void TFrmPilotos::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        platform::RetraducirVentana(this);
        // The titles belong to the model and not to a widget, so the view has to be told to ask
        // for them again.
        modelo_->TitulosCambiados();
        MostrarHistorial();
    }
    QDialog::changeEvent(event);
}

void TFrmPilotos::closeEvent(QCloseEvent *event)
{
    // Lets go of the rows on closing; SeleccionarPiloto() and ElegirPiloto() search again before
    // they open the window.
    modelo_->Asignar({});
    // A dialog's own close handling would ask reject() again, which closes the child window this one is in.
    if (isModal())
        QDialog::closeEvent(event);
    else
        event->accept();
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// The register window of the race tools, made at first need and kept.
QPointer<TFrmPilotos> &VentanaRegistroPrueba(QWidget *owner, TDatos &datos)
{
    // The QPointer turns null when the window's parent deletes it, so the next call makes a new
    // one instead of using a dead pointer.
    static QPointer<TFrmPilotos> ventana;
    static TDatos *datosVentana = nullptr;
    // The window holds a reference to its TDatos, so one made for another object can't be reused.
    if (ventana && datosVentana != &datos)
        delete ventana;
    if (!ventana) {
        ventana = new TFrmPilotos(datos, owner ? owner->window() : nullptr);
        datosVentana = &datos;
    }
    ventana->Informe->clear();
    // A search left from the last race would hide the drivers to enter now.
    const QSignalBlocker b1(ventana->EBuscar), b2(ventana->ETransponder);
    // Cleared with signals blocked, because a search now would still use the last race;
    // SeleccionarPiloto() searches once the new one is set.
    ventana->EBuscar->clear();
    ventana->ETransponder->clear();
    return ventana;
}

}  // namespace

int ElegirPilotoPrueba(QWidget *owner, TDatos &datos, const TPrueba &prueba)
{
    QPointer<TFrmPilotos> &ventana = VentanaRegistroPrueba(owner, datos);
    ventana->PilotoElegido = 0;
    // The window is checked again after the call, because it can be deleted together with its
    // owner while the dialog runs.
    if (ventana->SeleccionarPiloto(prueba.prueba_id, prueba.campeonato_id) != 1 || !ventana)
        return 0;
    return ventana->PilotoElegido;
}

void InscribirPilotos(QWidget *owner, TDatos &datos, const TPrueba &prueba, const std::function<void()> &recargar)
{
    QPointer<TFrmPilotos> &ventana = VentanaRegistroPrueba(owner, datos);
    // The window is kept between races, so the last name entered in an earlier one must not decide
    // where this list starts.
    ventana->PilotoInicial.clear();
    ventana->InscribirEnPrueba(prueba, recargar);
}

}  // namespace manager
