// The championship window: header, colour, pages, opening and saving, the race list and its commands, and the
// driver groups.

#include "uFormCampeonato.h"

#include "EscritorClasificacionHTML.h"
#include "WebCampeonato.h"
#include "ListaArrastreIds.h"
#include "ServiciosCampeonato.h"
#include "uFrmConflictos.h"

#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "VclColor.h"
#include "WidgetHelpers.h"
#include "uClases.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uPrueba.h"
#include "WidgetHelpers.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QVarLengthArray>

#include <algorithm>

namespace manager {

namespace {

// Blank text, text that is not a whole number and a number too large for an int all give the
// default: " 12 " is 12, while "12a" is 0 unless the caller passes another value.
int EnteroDe(const QLineEdit *e, int defecto = 0)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : defecto;
}

}  // namespace

namespace {

QColor FondoFila(int fila) { return fila % 2 == 0 ? QColor(0xF7, 0xF7, 0xFF) : QColor(0xE7, 0xE7, 0xF7); }

}  // namespace

// The colour is fixed on the item and not on its position, so this has to run again after rows are
// added, removed or moved. TDelegadoFilas uses the same two shades but works them out from the row
// when it paints.
void ColorearFilasAlternas(QTreeWidget *lista)
{
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lista->topLevelItem(i);
        const QColor fondo = FondoFila(i);
        for (int c = 0; c < lista->columnCount(); ++c)
            item->setBackground(c, fondo);
    }
}

// The alignments are matched to the columns by position, so this has to be called again when the
// list's columns change.
void TDelegadoFilas::Alinear(const std::vector<TColumnaLista> &columnas)
{
    alineaciones_.clear();
    for (const TColumnaLista &c : columnas)
        alineaciones_.push_back(c.Alineacion | Qt::AlignVCenter);
}

void TDelegadoFilas::initStyleOption(QStyleOptionViewItem *opcion, const QModelIndex &indice) const
{
    // The base class fills the whole option, so it has to run before the two changes below or it
    // would undo them.
    QStyledItemDelegate::initStyleOption(opcion, indice);
    // A column beyond those given to Alinear keeps the alignment that the base class found for it.
    if (indice.column() < int(alineaciones_.size()))
        opcion->displayAlignment = alineaciones_[size_t(indice.column())];
    // Replaces any background set on the item itself. The row number is the one at painting time,
    // so the stripes stay right when rows move.
    opcion->backgroundBrush = FondoFila(indice.row());
}

namespace {

// A row that shares its texts with whoever made them instead of keeping a value per cell, and knows its id and its
// red cells itself: a list of ten thousand rows of twenty-odd columns is filled and emptied without a copy of each
// text. What is set on it later is kept and shown as on any item.
class TFilaTextos : public QTreeWidgetItem {
public:
    // The red columns are copied, so the caller's span may end after the call. Up to four of them
    // fit inside the item without a separate allocation.
    TFilaTextos(const QStringList &textos, const QVariant &id, std::span<const int> rojas)
        : QTreeWidgetItem(UserType), textos_(textos), id_(id), rojas_(rojas.begin(), rojas.end())
    {
    }

    QVariant data(int columna, int rol) const override
    {
        // The texts answer first, for showing and for editing alike. A column beyond them falls
        // through to the base class.
        if ((rol == Qt::DisplayRole || rol == Qt::EditRole) && columna >= 0 && columna < textos_.size())
            return textos_[columna];
        // A value set later is looked for before the row's own id and red colour, so a colour put
        // on a red cell wins over the red.
        QVariant puesto = QTreeWidgetItem::data(columna, rol);
        if (puesto.isValid())
            return puesto;
        if (rol == Qt::UserRole && columna == 0)
            return id_;
        if (rol == Qt::ForegroundRole && std::find(rojas_.begin(), rojas_.end(), columna) != rojas_.end())
            return QBrush(Qt::red);
        return puesto;
    }

    void setData(int columna, int rol, const QVariant &valor) override
    {
        // Both places are written: data() reads the text from the list, while the base class
        // stores the value and tells the tree that the item changed. Writing to the list separates
        // it from the shared one, so its maker keeps the old text.
        if ((rol == Qt::DisplayRole || rol == Qt::EditRole) && columna >= 0 && columna < textos_.size())
            textos_[columna] = valor.toString();
        QTreeWidgetItem::setData(columna, rol, valor);
    }

private:
    QStringList textos_;
    QVariant id_;
    QVarLengthArray<int, 4> rojas_;
};

}  // namespace

// The row belongs to this object until Poner hands it to a list. The pointer is for setting more
// on the row before that and must not be deleted by the caller.
QTreeWidgetItem *TFilasLista::Anadir(const QStringList &textos, const QVariant &id, std::span<const int> rojas)
{
    auto *item = new TFilaTextos(textos, id, rojas);
    filas_ << item;
    return item;
}

void TFilasLista::Poner(QTreeWidget *lista)
{
    // All the rows go in with one insertion, and the tree becomes their owner. The list is then
    // cleared so that the destructor does not delete them a second time.
    lista->addTopLevelItems(filas_);
    filas_.clear();
}

// Deletes the rows that were made but never handed to a list, as when an error cuts the filling
// short.
TFilasLista::~TFilasLista() { qDeleteAll(filas_); }

TFrmCampeonato::TFrmCampeonato(TDatos &datos, TServiciosCampeonato *servicios, QWidget *parent)
    : QWidget(parent), datos_(datos), servicios_(servicios), clasificacion_(std::make_unique<TClasificacionCampeonato>(datos)),
      escritorHtml_(std::make_unique<TEscritorClasificacionHTML>())
{
    setObjectName(QStringLiteral("FrmCampeonato"));
    // A file of the standings that could not be written is reported as the window reports its other errors, and is
    // written again the next time the standings are shown.
    connect(escritorHtml_.get(), &TEscritorClasificacionHTML::Error, this, [this](const QString &e) {
        publicada_.reset();
        platform::ShowError(e);
    });
    // Without services from outside, the window owns a default object, so Servicios() has
    // something to refer to whoever creates the window.
    if (!servicios_) {
        sinServicios_ = std::make_unique<TServiciosCampeonato>();
        servicios_ = sinServicios_.get();
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(CrearCabecera());
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The order of these calls gives the pages the indices that the Pag constants stand for. The
    // titles below follow the same order, so a page moved here has to be moved in all three
    // places.
    PageControl1->addTab(CrearPaginaPruebas(), QString());
    PageControl1->addTab(CrearPaginaConfiguracion(), QString());
    PageControl1->addTab(CrearPaginaClasificacion(), QString());
    PageControl1->addTab(CrearPaginaMejorResultado(), QString());
    PageControl1->addTab(CrearPaginaPuntos(), QString());
    PageControl1->addTab(CrearPaginaGrupos(), QString());
    // Each fixed text keeps its source: a language can give two sources one translation ("Clase" and "Clases"), so
    // that the text shown alone cannot tell which one the next language needs.
    platform::PestanasTraducibles(PageControl1, {"Pruebas", "Configuracion", "Clasificación", "Mejor Resultado", "Puntos", "Grupos"});
    layout->addWidget(PageControl1, 1);
    LlenarVocabularios();
    ConectarConfiguracion();
    // The first page is chosen before the signal is connected, so building the window does not run
    // PageControl1Change.
    PageControl1->setCurrentIndex(PagPruebas);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFrmCampeonato::PageControl1Change);
    // Asking for a text goes through a function member, so the question can be answered by
    // something other than this dialog. The last argument comes back false when the user cancels.
    PedirTexto = [this](const QString &titulo, const QString &pregunta, const QString &propuesto, bool &ok) {
        return QInputDialog::getText(this, titulo, pregunta, QLineEdit::Normal, propuesto, &ok);
    };
    MostrarDialogo = [](QDialog &d) { return d.exec() == QDialog::Accepted; };
    resize(900, 640);
}

// The writer waits for the standings page asked for last, so the file is never left half written.
TFrmCampeonato::~TFrmCampeonato() = default;

QPushButton *TFrmCampeonato::NuevoBoton(QWidget *padre, const char *nombre, const char *texto)
{
    auto *b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    platform::Traducible(b, texto);
    return b;
}

TServiciosCampeonato &TFrmCampeonato::Servicios() const { return *servicios_; }

void TFrmCampeonato::MostrarError(const std::exception &e) const { platform::ShowError(platform::ExceptionText(e)); }

QWidget *TFrmCampeonato::CrearCabecera()
{
    auto *cabecera = new QWidget(this);
    auto *fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(0, 0, 0, 0);
    Groupbox5 = new QGroupBox(cabecera);
    Groupbox5->setObjectName(QStringLiteral("Groupbox5"));
    // AplicarColor changes the palette's Window colour, which a child widget does not paint by
    // itself. Without this flag here and on PanelColor the championship's colour would not show.
    Groupbox5->setAutoFillBackground(true);
    auto *g = new QHBoxLayout(Groupbox5);
    CBClase = new QComboBox(Groupbox5);
    CBClase->setObjectName(QStringLiteral("CBClase"));
    CBClase->setMinimumWidth(140);
    ENombre = new QLineEdit(Groupbox5);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    platform::TextoLimitado(ENombre, kAnchoNombreCampeonato,
                            [] { return AvisoLimiteCampo("Nombre", kAnchoNombreCampeonato); });
    lblCampeonatoId = new QLabel(Groupbox5);
    lblCampeonatoId->setObjectName(QStringLiteral("lblCampeonatoId"));
    auto etiqueta = [this](const char *texto) {
        auto *l = new QLabel(Groupbox5);
        platform::Traducible(l, texto);
        return l;
    };
    g->addWidget(etiqueta("Clase"));
    g->addWidget(CBClase);
    g->addWidget(etiqueta("Nombre"));
    g->addWidget(ENombre, 1);
    g->addWidget(lblCampeonatoId);
    fila->addWidget(Groupbox5, 1);

    PanelColor = new QWidget(cabecera);
    PanelColor->setObjectName(QStringLiteral("PanelColor"));
    PanelColor->setAutoFillBackground(true);
    auto *c = new QHBoxLayout(PanelColor);
    TntButton2 = NuevoBoton(PanelColor, "TntButton2", "&Color");
    TntSpeedButton1 = new QToolButton(PanelColor);
    TntSpeedButton1->setObjectName(QStringLiteral("TntSpeedButton1"));
    TntSpeedButton1->setText(QStringLiteral("X"));
    platform::AyudaTraducible(TntSpeedButton1, "Color por defecto");
    c->addWidget(TntButton2);
    c->addWidget(TntSpeedButton1);
    fila->addWidget(PanelColor);
    connect(TntButton2, &QPushButton::clicked, this, [this] {
        if (!campeonato_)
            return;
        const QColor elegido = QColorDialog::getColor(platform::ToQColor(platform::ColorToRGB(campeonato_->color)), this);
        // A cancelled dialog returns an invalid colour, and the present one then stays.
        if (elegido.isValid())
            FijarColor(platform::FromQColor(elegido));
    });
    connect(TntSpeedButton1, &QToolButton::clicked, this, [this] { FijarColor(platform::clBtnFace); });
    return cabecera;
}

QWidget *TFrmCampeonato::CrearPaginaPruebas()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabSheet1"));
    // The selected races drag out as their ids, one a line, into an event's race list.
    LVCampeonato = new TListaArrastreIds([](const QTreeWidgetItem &f) { return f.data(0, Qt::UserRole).toInt(); }, pagina);
    LVCampeonato->setObjectName(QStringLiteral("LVCampeonato"));
    LVCampeonato->setRootIsDecorated(false);
    LVCampeonato->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVCampeonato->setEditTriggers(QAbstractItemView::NoEditTriggers);
    platform::CabecerasTraducibles(LVCampeonato, {"Fecha", "Prueba"});
    LVCampeonato->setColumnWidth(0, 100);
    LVCampeonato->setColumnWidth(1, 250);
    BtnNuevaPrueba = NuevoBoton(pagina, "BtnNuevaPrueba", "&Nueva");
    platform::AyudaTraducible(BtnNuevaPrueba, "Añade una nueva prueba");
    Button1 = NuevoBoton(pagina, "Button1", "&Eliminar");
    BtnPropiedades = NuevoBoton(pagina, "BtnPropiedades", "&Propiedades");
    BtnDuplicar = NuevoBoton(pagina, "BtnDuplicar", "&Duplicar");
    platform::AyudaTraducible(BtnDuplicar, "Crea una copia de la prueba seleccionada (incluyendo resultados)");
    BtnKLVLive = NuevoBoton(pagina, "BtnKLVLive", "Web ...");
    connect(BtnNuevaPrueba, &QPushButton::clicked, this, &TFrmCampeonato::BtnNuevaPruebaClick);
    connect(Button1, &QPushButton::clicked, this, &TFrmCampeonato::Button1Click);
    connect(BtnPropiedades, &QPushButton::clicked, this, &TFrmCampeonato::LVCampeonatoDblClick);
    connect(BtnDuplicar, &QPushButton::clicked, this, &TFrmCampeonato::BtnDuplicarClick);
    connect(BtnKLVLive, &QPushButton::clicked, this, &TFrmCampeonato::BtnKLVLiveResultClick);
    connect(LVCampeonato, &QTreeWidget::itemDoubleClicked, this, [this] { LVCampeonatoDblClick(); });
    connect(LVCampeonato, &QTreeWidget::itemSelectionChanged, this, &TFrmCampeonato::ActualizarBotonesPruebas);
    auto *botones = new QVBoxLayout;
    for (QPushButton *b : {BtnNuevaPrueba, Button1, BtnPropiedades, BtnDuplicar, BtnKLVLive})
        botones->addWidget(b);
    botones->addStretch();
    auto *layout = new QHBoxLayout(pagina);
    layout->addWidget(LVCampeonato, 1);
    layout->addLayout(botones);
    // The list is still empty here, so the buttons that need a race start disabled.
    ActualizarBotonesPruebas();
    return pagina;
}

void TFrmCampeonato::ActualizarBotonesPruebas()
{
    const bool seleccion = !LVCampeonato->selectedItems().isEmpty();
    BtnDuplicar->setEnabled(seleccion);
    Button1->setEnabled(seleccion);
    BtnPropiedades->setEnabled(seleccion);
}

QWidget *TFrmCampeonato::CrearPaginaGrupos()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabGrupos"));
    GridGrupos = new QTableView(pagina);
    GridGrupos->setObjectName(QStringLiteral("GridGrupos"));
    GridGrupos->verticalHeader()->setVisible(false);
    GridGrupos->setSelectionBehavior(QAbstractItemView::SelectRows);
    tPuntos = new QSqlTableModel(this, datos_.DB());
    // Edits stay in the model until submitAll is called, which the deferred step below does after
    // each change.
    tPuntos->setEditStrategy(QSqlTableModel::OnManualSubmit);
    GridGrupos->setModel(tPuntos);
    // Rows are written as soon as a cell is edited; a new row belongs to this championship.
    connect(tPuntos, &QSqlTableModel::primeInsert, this, [this](int, QSqlRecord &r) {
        r.setValue(QStringLiteral("campeonato_id"), CampeonatoId());
        // Leaving the key out of the INSERT lets the database number the new group.
        r.setGenerated(QStringLiteral("grupo_campeonato_id"), false);
    });
    connect(tPuntos, &QAbstractItemModel::dataChanged, this, [this] {
        // The write waits for the next turn of the event loop because submitAll reads the table
        // again, which must not happen while the model is still handling the edit. Several changes
        // in a row queue several turns; once the first has stored them the model is no longer
        // dirty and the others do nothing.
        QTimer::singleShot(0, this, [this] {
            if (tPuntos->isDirty() && !tPuntos->submitAll())
                platform::ShowError(tPuntos->lastError().text());
        });
    });
    BtnGrupoNuevo = new QPushButton(QStringLiteral("+"), pagina);
    BtnGrupoNuevo->setObjectName(QStringLiteral("BtnGrupoNuevo"));
    platform::AyudaTraducible(BtnGrupoNuevo, "Nuevo grupo");
    BtnGrupoBorrar = new QPushButton(QStringLiteral("-"), pagina);
    BtnGrupoBorrar->setObjectName(QStringLiteral("BtnGrupoBorrar"));
    platform::AyudaTraducible(BtnGrupoBorrar, "Eliminar grupo");
    connect(BtnGrupoNuevo, &QPushButton::clicked, this, [this] {
        // The model has no table while the championship does not group its drivers or has not been
        // saved, so there is nowhere to add a row.
        if (tPuntos->tableName().isEmpty())
            return;
        const int fila = tPuntos->rowCount();
        tPuntos->insertRow(fila);
        // The new row is opened for editing at its order. It stays pending in the model until an
        // edit sets off the write.
        GridGrupos->setCurrentIndex(tPuntos->index(fila, tPuntos->fieldIndex(QStringLiteral("orden"))));
        GridGrupos->edit(GridGrupos->currentIndex());
    });
    connect(BtnGrupoBorrar, &QPushButton::clicked, this, [this] {
        if (GridGrupos->currentIndex().isValid())
            BorrarGrupo(GridGrupos->currentIndex().row());
    });
    auto *navegador = new QHBoxLayout;
    navegador->addWidget(BtnGrupoNuevo);
    navegador->addWidget(BtnGrupoBorrar);
    navegador->addStretch();
    auto *layout = new QVBoxLayout(pagina);
    layout->addLayout(navegador);
    layout->addWidget(GridGrupos, 1);
    return pagina;
}

void TFrmCampeonato::changeEvent(QEvent *evento)
{
    if (evento->type() == QEvent::LanguageChange)
        Traducir();
    QWidget::changeEvent(evento);
}

void TFrmCampeonato::Traducir()
{
    // Handles the texts registered with their source. What was filled from data or put together in
    // code is made again below: codes, scoring names, title, group headings and the two lists.
    platform::RetraducirVentana(this);
    LlenarCodigos();
    const QHash<int, QString> puntuaciones = datos_.NombresPuntuaciones();
    for (QComboBox *c : {CBPuntos, CBPuntuacionMangas, CBPuntuacionFinales})
        platform::RenombrarEntradas(c, puntuaciones);
    ActualizarTitulo();
    // An empty table name means that the groups are not loaded, so there are no columns to give a
    // heading to.
    if (!tPuntos->tableName().isEmpty())
        TitulosGrupos();
    // The lists shown are made again for their headings, with the same driver selected.
    auto seleccionado = [](const QTreeWidget *lista) {
        const QTreeWidgetItem *item = lista->currentItem();
        return item ? item->data(0, Qt::UserRole) : QVariant();
    };
    auto seleccionar = [](QTreeWidget *lista, const QVariant &piloto) {
        for (int i = 0; piloto.isValid() && i < lista->topLevelItemCount(); ++i)
            if (lista->topLevelItem(i)->data(0, Qt::UserRole) == piloto)
                lista->setCurrentItem(lista->topLevelItem(i));
    };
    // A new QTreeWidget has a single column, so more than one means that the list has been filled.
    // A list not yet shown is left for when its page is opened.
    if (LVClasificacion->columnCount() > 1) {
        const QVariant piloto = seleccionado(LVClasificacion);
        MostrarClasificacion();
        seleccionar(LVClasificacion, piloto);
    }
    if (LVResultados->columnCount() > 1) {
        const QVariant piloto = seleccionado(LVResultados);
        MejoresResultados();
        seleccionar(LVResultados, piloto);
    }
}

void TFrmCampeonato::closeEvent(QCloseEvent *evento)
{
    // The standings page asked for is written, or its error shown, before the window goes.
    EsperarClasificacionHTML();
    evento->accept();
    QWidget::closeEvent(evento);
}

// ---------------------------------------------------------------------------------------------------------------
// Opening, saving, pages

bool TFrmCampeonato::Abrir(int campeonatoId)
{
    // The standings and lists of the championship shown before go first, so that nothing of it
    // remains if the new one cannot be loaded.
    clasificacion_->Limpiar();
    LVClasificacion->clear();
    mostrada_.reset();
    publicada_.reset();
    LVResultados->clear();
    // The class list as the database holds it now: the classes window may have changed it.
    timing::Clases.Cargar(datos_.DB());
    timing::Clases.LlenarCombo(CBClase);
    campeonato_ = std::make_unique<TCampeonato>();
    if (campeonatoId > 0) {
        try {
            // A championship that does not exist is turned into an exception so that it takes the
            // same way out as a database error: one message, no championship in the window and
            // false to the caller.
            if (!campeonato_->Cargar(datos_.DB(), campeonatoId))
                throw platform::Exception(FormatW(platform::Translate("No existe el campeonato %d"), {campeonatoId}));
        } catch (const std::exception &e) {
            platform::ShowError(platform::Translate("Error al acceder a tabla de campeonatos") + QStringLiteral(". ") + platform::ExceptionText(e));
            campeonato_.reset();
            return false;
        }
        // Class and name can be changed only while the championship is new. From the first opening
        // of a stored one the header is locked, and the configuration page is not forced to the
        // front.
        Groupbox5->setEnabled(false);
    } else {
        Groupbox5->setEnabled(true);
        PageControl1->setCurrentIndex(PagConfiguracion);
    }
    MostrarCampeonato();
    Actualizar();
    return true;
}

void TFrmCampeonato::ActualizarTitulo()
{
    // An id of 0 marks a championship not yet stored, which has neither a full name to show nor a
    // number.
    const bool nuevo = CampeonatoId() == 0;
    setWindowTitle(nuevo ? platform::Translate("Nuevo campeonato") : campeonato_->NombreCompleto());
    lblCampeonatoId->setText(nuevo ? QString() : QString::number(CampeonatoId()));
}

// Races, standings and best results need a stored championship and stay hidden until the first
// save. The groups page follows its check box whatever the argument.
void TFrmCampeonato::MostrarPaginas(bool guardado)
{
    for (int p : {PagPruebas, PagClasificacion, PagMejorResultado})
        PageControl1->setTabVisible(p, guardado);
    PageControl1->setTabVisible(PagPuntos, true);
    PageControl1->setTabVisible(PagGrupos, ChkHabilitarGrupos->isChecked());
}

void TFrmCampeonato::Actualizar()
{
    if (!campeonato_)
        return;
    try {
        // The list comes first because it also refreshes pruebas_, the races as the database has
        // them now.
        LlenarListaPruebas();
        // A championship deleted meanwhile gets no web folder again.
        if (Borrado())
            return;
        GenerarWeb();
        // The standings files follow the races as they are now, as the list does; like the other web files, only
        // once the class has its folder.
        if (CampeonatoId() > 0 && MostrarClasificacion() && TWebCampeonato(datos_, *campeonato_).HayCarpetaClase())
            PublicarClasificacion();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

QString TFrmCampeonato::CarpetaCampeonato() const { return campeonato_ ? campeonato_->CarpetaEn(datos_.Carpeta()) : QString(); }

void TFrmCampeonato::AbrirCarpeta()
{
    const QString carpeta = CarpetaCampeonato();
    if (carpeta.isEmpty())
        return;
    // The folder is made before it is opened, since a championship whose web files were never
    // written may not have one yet.
    QDir().mkpath(carpeta);
    Servicios().AbrirCarpeta(carpeta);
}

bool TFrmCampeonato::Validar()
{
    // Shows the warning, moves the focus to the field to correct and returns false, so that a
    // failed test is a single return.
    auto aviso = [](const QString &texto, QWidget *foco) {
        platform::ShowWarning(texto);
        if (foco)
            foco->setFocus();
        return false;
    };
    const int pruebas = EnteroDe(EPruebas);
    // Compares with the races in the database and not with the list on screen. With 5 races
    // stored, 4 is refused and 5 is accepted.
    if (pruebas < NumPruebasGuardadas())
        return aviso(platform::Translate("No puede reducir el número de pruebas porque ya se han disputado"), EPruebas);
    // At least one result has to count: 3 races with 3 discarded are refused and 3 with 2 pass.
    // The test also refuses a blank or zero number of races, since 0 discarded is not below 0.
    if (EnteroDe(EPruebasDescartadas) >= pruebas)
        return aviso(platform::Translate("Revise los parámetros de pruebas y pruebas descartadas"), EPruebas);
    if (CBClase->currentIndex() < 0 || CBClase->currentData().toInt() <= 0)
        return aviso(platform::Translate("Debe elegir la clase del campeonato"), CBClase);
    const QString nombre = ENombre->text().trimmed();
    if (nombre.isEmpty())
        return aviso(platform::Translate("Debe elegir un nombre para el campeonato"), ENombre);
    // The name has to be unique within its class, whatever its case. The championship's own row is
    // excluded by its id, so saving it unchanged passes; for a new one the id is 0, which excludes
    // nothing.
    const qint64 otros = platform::SqlInteger(datos_.DB(),
                                              QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE clase_id=:c AND "
                                                             "nombre=:n COLLATE NOCASE AND campeonato_id<>:id"),
                                              {{QStringLiteral(":c"), CBClase->currentData().toInt()},
                                               {QStringLiteral(":n"), nombre},
                                               {QStringLiteral(":id"), CampeonatoId()}});
    if (otros > 0)
        return aviso(FormatW(platform::Translate("Ya existe un campeonato \"%s\" en la clase %s"), {nombre, CBClase->currentText()}), ENombre);
    return true;
}

// Saves the whole window, not just one page. Page changes, colour changes and the copy of settings
// all come through here, and false tells them that nothing should follow from it.
bool TFrmCampeonato::BtnGrabarClick()
{
    if (!campeonato_ || !Validar())
        return false;
    try {
        // The controls are read only after Validar accepted them, so refused values do not get
        // into the championship.
        LeerControles();
        ActualizarGrupos();
        campeonato_->Grabar(datos_.DB());
        // Repeated after saving because a new championship has no id before Grabar. The first call
        // then just empties the groups grid, and this one loads it with the id it has received.
        ActualizarGrupos();
    } catch (const std::exception &e) {
        MostrarError(e);
        return false;
    }
    MostrarPaginas(true);
    ActualizarTitulo();
    // Reached after a successful save, so the finder searches again only when there is something
    // stored to find.
    Servicios().RefrescarBuscador();
    return true;
}

void TFrmCampeonato::PageControl1Change(int nueva)
{
    // Going back to the previous page below makes the tab widget send this signal again; without
    // the flag that would start another save and another warning.
    if (cambiandoPagina_)
        return;
    const int anterior = paginaActual_;
    // Leaving the configuration or points page saves first, and a failed save refuses the change.
    // With the name left blank, going to the races shows the warning and returns to the
    // configuration. The save stands last in the condition so that it runs only when one of those
    // pages is really being left.
    if (nueva != anterior && (anterior == PagConfiguracion || anterior == PagPuntos) && campeonato_ && !BtnGrabarClick()) {
        cambiandoPagina_ = true;
        PageControl1->setCurrentIndex(anterior);
        cambiandoPagina_ = false;
        return;
    }
    // Changed only once the move is accepted, so after a refusal it still names the page that is
    // shown.
    paginaActual_ = nueva;
    if (nueva == PagClasificacion)
        MostrarClasificacionAlDia();
    else if (nueva == PagMejorResultado)
        MejoresResultados();
    else if (nueva == PagPuntos && anterior != PagPuntos)
        BtnGrabarClick();
}

// ---------------------------------------------------------------------------------------------------------------
// Races

void TFrmCampeonato::LlenarListaPruebas()
{
    // The selection is kept as race ids because clear() deletes the items. A race that is gone
    // from the new list simply drops out of the selection.
    const QList<int> seleccion = [this] {
        QList<int> ids;
        for (QTreeWidgetItem *i : LVCampeonato->selectedItems())
            ids << i->data(0, Qt::UserRole).toInt();
        return ids;
    }();
    LVCampeonato->clear();
    pruebas_ = CampeonatoId() > 0 ? datos_.ListaPruebasCampeonato(CampeonatoId(), 0) : QList<TPruebaLista>();
    for (const TPruebaLista &p : std::as_const(pruebas_)) {
        auto *item = new QTreeWidgetItem(LVCampeonato, {TextoFecha(p.dia), p.nombre});
        // The id travels in the first column's user data, where the commands on the list and the
        // drag to an event read it.
        item->setData(0, Qt::UserRole, p.pruebaId);
        item->setSelected(seleccion.contains(p.pruebaId));
    }
    ColorearFilasAlternas(LVCampeonato);
    ActualizarBotonesPruebas();
}

void TFrmCampeonato::BtnNuevaPruebaClick()
{
    if (!campeonato_ || CampeonatoId() == 0)
        return;
    try {
        ComprobarCampeonato();
        // With 8 races planned and 8 stored, the question is asked before a ninth. A yes raises
        // the number to 9 and saves it before the race is created; a no leaves everything as it
        // was.
        if (NumPruebasGuardadas() >= campeonato_->num_pruebas) {
            if (!platform::AskYesNo(platform::Translate("No se pueden inclur más pruebas de las definidas para el campeonato. ¿Desea "
                                              "añadir la prueba y ampliar el campeonato?")))
                return;
            campeonato_->num_pruebas += 1;
            // The field has to follow the championship: Validar compares it with the stored races,
            // and an 8 left here would make the next save fail once the ninth exists.
            EPruebas->setText(QString::number(campeonato_->num_pruebas));
            campeonato_->Grabar(datos_.DB());
        }
        CrearPrueba();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // Runs after an error too, so that the list shows what was really stored.
    Actualizar();
}

void TFrmCampeonato::CrearPrueba()
{
    ComprobarCampeonato();
    TPrueba p(datos_, campeonato_.get());
    // A name the race window shows until the user gives his own; never one the championship has.
    for (int n = LVCampeonato->topLevelItemCount() + 1;; ++n) {
        p.nombre = platform::Translate("Prueba ") + QString::number(n);
        if (datos_.BuscarPruebaPorNombre(CampeonatoId(), QUuid(), p.nombre) == 0)
            break;
    }
    // The race is stored before its window opens, so that window works on a race that already
    // exists. The true in the next call tells the window that the race is new; opening an existing
    // one passes false.
    p.Grabar();
    Servicios().AbrirVentanaPrueba(p, true);
}

// Counts in the database because another window or program may have added races since the list was
// filled. A championship not yet stored has none, and no query is made for it.
int TFrmCampeonato::NumPruebasGuardadas() const
{
    return CampeonatoId() > 0 ? int(platform::SqlInteger(datos_.DB(), QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE campeonato_id=:c"),
                                                         {{QStringLiteral(":c"), CampeonatoId()}}))
                              : 0;
}

bool TFrmCampeonato::Borrado() const
{
    // A championship that was never stored does not count as deleted, which is why the id is
    // tested first.
    return CampeonatoId() > 0 && platform::SqlInteger(datos_.DB(), QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE campeonato_id=:c"),
                                                      {{QStringLiteral(":c"), CampeonatoId()}}) == 0;
}

void TFrmCampeonato::ComprobarCampeonato() const
{
    // Deleted meanwhile by the finder or another program: nothing may hang from it any more.
    if (Borrado())
        throw platform::Exception(FormatW(platform::Translate("No existe el campeonato %d"), {CampeonatoId()}));
}

void TFrmCampeonato::LVCampeonatoDblClick()
{
    QTreeWidgetItem *item = LVCampeonato->currentItem();
    if (!item || !campeonato_)
        return;
    try {
        // The race is loaded again by its id, since the row may be older than what the database
        // holds.
        TPrueba p(datos_, campeonato_.get());
        p.prueba_id = item->data(0, Qt::UserRole).toInt();
        if (p.Cargar())
            Servicios().AbrirVentanaPrueba(p, false);
        else
            LlenarListaPruebas();  // deleted elsewhere: its row goes
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

void TFrmCampeonato::Button1Click()
{
    QTreeWidgetItem *item = LVCampeonato->currentItem();
    if (!item || !campeonato_)
        return;
    if (!platform::AskYesNo(FormatW(platform::Translate("Va a eliminar la prueba \"%s\" con fecha %s. Se borrará toda la información "
                                              "del sistema y se descontarán los resultados del campeonato. ¿Está seguro?"),
                                    {item->text(1), item->text(0)})))
        return;
    // The id is copied before the deletion, because Actualizar rebuilds the list at the end and
    // the item no longer exists after that.
    const int id = item->data(0, Qt::UserRole).toInt();
    try {
        // The race's window is closed first, so that no window stays open on a race that is being
        // deleted.
        Servicios().CerrarVentanaPrueba(id);
        datos_.EliminarPrueba(campeonato_.get(), id);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    Actualizar();
}

void TFrmCampeonato::BtnDuplicarClick()
{
    QTreeWidgetItem *item = LVCampeonato->currentItem();
    if (!item || !campeonato_)
        return;
    const QString anterior = item->text(1);
    bool ok = false;
    // The old name with a # added is proposed, so accepting it as it stands already gives a
    // different name. Without a function to ask with, ok stays false and the command ends as if
    // cancelled.
    const QString respuesta = PedirTexto ? PedirTexto(platform::Translate("Duplicado de prueba"), platform::Translate("Nuevo nombre"), anterior + QLatin1Char('#'), ok)
                                         : QString();
    const QString nombre = respuesta.trimmed();
    if (!ok || nombre.isEmpty())
        return;
    // Case is ignored, so "Final" cannot be duplicated as "FINAL". Spaces around the answer were
    // already removed.
    if (nombre.compare(anterior, Qt::CaseInsensitive) == 0) {
        platform::ShowError(platform::Translate("El nuevo nombre debe ser distinto"));
        return;
    }
    if (datos_.BuscarPruebaPorNombre(CampeonatoId(), QUuid(), nombre) > 0) {
        platform::ShowError(FormatW(platform::Translate("Ya existe una prueba \"%s\", no se puede duplicar."), {nombre}));
        return;
    }
    try {
        CursorEspera cursor;
        datos_.DuplicarPrueba(campeonato_.get(), item->data(0, Qt::UserRole).toInt(), nombre);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    Actualizar();
}

void TFrmCampeonato::BtnCopySettingClick()
{
    // This championship is saved first, so it has an id and its present settings are stored before
    // others take their place on screen. The choice is offered only if the services can make it.
    if (!BtnGrabarClick() || CampeonatoId() == 0 || !Servicios().PuedeElegirCampeonato())
        return;
    const int elegido = Servicios().ElegirCampeonato(this);
    if (elegido <= 0 || elegido == CampeonatoId())
        return;
    // The other championship is loaded into its own object, so a failed load leaves the one in the
    // window untouched.
    TCampeonato otro;
    try {
        if (!otro.Cargar(datos_.DB(), elegido))
            return;
    } catch (const std::exception &e) {
        MostrarError(e);
        return;
    }
    // Everything of the other championship but this one's identity; stored at the next save.
    const TCampeonato propio = *campeonato_;
    *campeonato_ = otro;
    campeonato_->campeonato_id = propio.campeonato_id;
    campeonato_->clase_id = propio.clase_id;
    campeonato_->nombre = propio.nombre;
    campeonato_->guid_code = propio.guid_code;
    // Puts the copied settings into the controls, from which the next save reads them back.
    MostrarCampeonato();
}

// ---------------------------------------------------------------------------------------------------------------
// Colour

void TFrmCampeonato::AplicarColor()
{
    if (!campeonato_)
        return;
    // The stored colour can be a system colour such as clBtnFace, which has to be resolved into
    // red, green and blue before it can be painted or a readable text colour chosen for it.
    const platform::TColor rgb = platform::ColorToRGB(campeonato_->color);
    const QColor fondo = platform::ToQColor(rgb);
    const QColor texto = platform::ToQColor(ColorTextoSobreFondo(rgb));
    for (QWidget *w : {static_cast<QWidget *>(Groupbox5), PanelColor}) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, fondo);
        p.setColor(QPalette::WindowText, texto);
        w->setPalette(p);
    }
}

void TFrmCampeonato::FijarColor(platform::TColor color)
{
    // Choosing the colour it already has does nothing, so it causes no save.
    if (!campeonato_ || color == campeonato_->color)
        return;
    campeonato_->color = color;
    AplicarColor();
    // A new colour is saved at once together with the rest of the window. If that save is refused,
    // the colour stays in the championship in memory and goes in with the next one accepted.
    BtnGrabarClick();
}

// ---------------------------------------------------------------------------------------------------------------
// Groups

void TFrmCampeonato::ActualizarGrupos()
{
    // Clearing the model also empties its table name, which is how the new group button and
    // Traducir know that no groups are loaded.
    if (!campeonato_ || !campeonato_->agrupar_pilotos || CampeonatoId() == 0) {
        tPuntos->clear();
        return;
    }
    // The table is set first because fieldIndex needs its columns, and filter and order come
    // before select so that a single read brings the right rows in the right order.
    tPuntos->setTable(QStringLiteral("GRUPO_CAMPEONATO"));
    tPuntos->setFilter(QStringLiteral("campeonato_id=%1").arg(CampeonatoId()));
    tPuntos->setSort(tPuntos->fieldIndex(QStringLiteral("orden")), Qt::AscendingOrder);
    tPuntos->select();
    TitulosGrupos();
    // The key and the championship's id are kept out of sight because the user must not change
    // them; a new row gets the second one from the primeInsert handler.
    GridGrupos->setColumnHidden(tPuntos->fieldIndex(QStringLiteral("grupo_campeonato_id")), true);
    GridGrupos->setColumnHidden(tPuntos->fieldIndex(QStringLiteral("campeonato_id")), true);
    platform::ColumnaLimitada(GridGrupos, tPuntos->fieldIndex(QStringLiteral("descripcion")), kAnchoGrupo,
                              [] { return AvisoLimiteCampo("Descripcion", kAnchoGrupo); });
}

void TFrmCampeonato::TitulosGrupos()
{
    tPuntos->setHeaderData(tPuntos->fieldIndex(QStringLiteral("orden")), Qt::Horizontal, platform::Translate("Orden"));
    tPuntos->setHeaderData(tPuntos->fieldIndex(QStringLiteral("descripcion")), Qt::Horizontal, platform::Translate("Descripcion"));
}

int TFrmCampeonato::FilaGrupo(int grupoId) const
{
    const int clave = tPuntos->fieldIndex(QStringLiteral("grupo_campeonato_id"));
    // A cleared model has no key column, so the loop does not start and the answer is -1, the same
    // as for a group that is not in the grid.
    for (int i = 0; clave >= 0 && i < tPuntos->rowCount(); ++i)
        if (tPuntos->index(i, clave).data().toInt() == grupoId)
            return i;
    return -1;
}

bool TFrmCampeonato::BorrarGrupo(int fila)
{
    if (fila < 0 || fila >= tPuntos->rowCount())
        return false;
    // Id and name are copied before the question, as the rows may change while it is open. An id
    // of 0 means a row not yet stored, which has no drivers and nothing to delete in the database.
    const QSqlRecord r = tPuntos->record(fila);
    const int grupoId = r.value(QStringLiteral("grupo_campeonato_id")).toInt();
    const QString descripcion = r.value(QStringLiteral("descripcion")).toString().trimmed();
    if (!platform::AskYesNo(FormatW(platform::Translate("¿Desea eliminar el grupo %s?"), {descripcion})))
        return false;
    try {
        QStringList pilotos;
        // The drivers are looked up before the group is deleted, while they can still be found
        // through it. The report just informs: the deletion goes on when it is closed.
        if (grupoId > 0)
            datos_.PilotosDeGrupo(grupoId, pilotos);
        if (!pilotos.isEmpty()) {
            TFrmConflictos informe(this);
            informe.AgregarTitulo(platform::Translate("PILOTOS ASIGNADOS AL GRUPO"), 0);
            informe.AgregarDetalle(QString(), 0);
            informe.AgregarTexto(FormatW(platform::Translate("Los siguientes pilotos están asignados al grupo eliminado: \"%s\" y "
                                                   "deberán reasignarse"),
                                         {descripcion}),
                                 QStringLiteral("Verdana"), true, true, false, Qt::red, 10);
            informe.AgregarDetalle(QString(), 0);
            informe.AgregarLista(pilotos, 2);
            informe.exec();
        }
        if (grupoId > 0)
            datos_.BorrarGrupoCampeonato(grupoId);
        // The grid may have stored a pending edit and read its rows again while the questions were open: a stored
        // group is found again by its id.
        const int ahora = grupoId > 0 ? FilaGrupo(grupoId) : fila;
        // The row may be gone already if the grid was read again, and then there is nothing left
        // to remove from the model.
        if (ahora >= 0 && ahora < tPuntos->rowCount())
            tPuntos->removeRow(ahora);
        if (!tPuntos->submitAll())
            throw platform::Exception(tPuntos->lastError().text());
    } catch (const std::exception &e) {
        MostrarError(e);
        // Reading the table again drops the pending removal, so the grid shows the groups that the
        // database really has.
        tPuntos->select();
        return false;
    }
    return true;
}

}  // namespace manager
