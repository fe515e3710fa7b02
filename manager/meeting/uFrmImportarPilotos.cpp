/*
 * Matches the lines of a CSV file with the stored drivers and then registers them, for one race or
 * without any. CargarFichero fills filas_, the user links, unlinks or ignores rows, and
 * BtnProcesarClick stores them all. The list items hold only an index into filas_, so sorting
 * moves the items and leaves the data in place. A row's state lives in its Id text, and a change
 * to it is followed by repainting, sorting, new duplicate notices and new counters. A second
 * dialog asks which data to keep when file and database differ.
 */
#include "uFrmImportarPilotos.h"

#include "CursorEspera.h"
#include "Exception.h"
#include "FileDialogs.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "RegistroPilotos.h"
#include "ResultadosPrueba.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uClases.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uFrmPrueba.h"
#include "uPrueba.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

using platform::Translate;

namespace {

// The order must match the captions in CrearControles and the texts in PintarFila. cPrimerGrupo is
// 20, both the number of fixed columns and the first column of the transponder groups that an
// extended file adds.
enum ColumnaImportacion {
    cN, cId, cNombre, cApellidos, cNick, cClub, cTx, cRanking, cAviso, cF1, cF2, cF3, cPais, cLicencia, cVoz, cEquipo,
    cColor, cAbreviado, cClase, cClaseId, cPrimerGrupo
};
// The order must match the captions of LVPilotos and the texts in MostrarCandidatos.
// OrdenarPilotos also relies on the sortable columns coming first, up to pRanking.
enum ColumnaPilotos { pId, pNombre, pNick, pClub, pTx, pRanking, pF1, pF2, pF3, pPais, pClase, pClaseId };

// Held in column 0: the item's position in filas_ for an import row, or in candidatos_ for a
// driver. It stays right when the list is sorted, because the containers are not.
constexpr int RolIndice = Qt::UserRole;
// A copy of the row's state for the delegate, which sees only the model. PintarFila must run after
// a change of Id or the colours lag behind.
constexpr int RolEstado = Qt::UserRole + 1;
enum Estado { Nuevo, Asignado, Ignorado };

// This text in a row's Id marks it as ignored; kCero marks it as having no driver.
const QString kX = QStringLiteral("X");
const QString kCero = QStringLiteral("0");
const QString kFiltro = QStringLiteral("Archivos CSV (*.csv);;Archivos de texto (*.txt);;Todos los archivos (*)");

// The Id text alone decides: "X" is ignored, "57" is assigned, and "0", an empty text or anything
// that is not a number is new, since toInt gives 0 for them.
Estado EstadoDe(const TFilaImportacion &f)
{
    if (f.Id == kX)
        return Ignorado;
    return f.Id.toInt() > 0 ? Asignado : Nuevo;
}

// Rows sorted by their column: some columns as numbers (what is not a number counts as 0), the rest as text
// without regard to case.
class ItemOrdenado : public QTreeWidgetItem {
public:
    // Passing the list to the base constructor appends the item to it at once.
    ItemOrdenado(QTreeWidget *lista, QList<int> numericas) : QTreeWidgetItem(lista), numericas_(std::move(numericas)) {}
    bool operator<(const QTreeWidgetItem &otro) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        // As numbers 9 comes before 10; as text "10" would come before "9".
        if (numericas_.contains(c))
            return text(c).toLongLong() < otro.text(c).toLongLong();
        return text(c).compare(otro.text(c), Qt::CaseInsensitive) < 0;
    }

private:
    QList<int> numericas_;
};

// Import rows: selected bold italic red, with a driver bold black, ignored red, new navy; alternate greys.
class PintorImportacion : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base call comes first because it fills in the font, brush and palette that the lines
    // below replace.
    void initStyleOption(QStyleOptionViewItem *o, const QModelIndex &indice) const override
    {
        QStyledItemDelegate::initStyleOption(o, indice);
        // The state is read from column 0 whatever cell is painted, so the whole row looks alike.
        const int estado = indice.siblingAtColumn(0).data(RolEstado).toInt();
        const bool seleccionada = o->state & QStyle::State_Selected;
        QColor color = QColor(0, 0, 128);
        o->font.setBold(seleccionada || estado == Asignado);
        o->font.setItalic(seleccionada);
        if (seleccionada || estado == Ignorado)
            color = Qt::red;
        else if (estado == Asignado)
            color = Qt::black;
        const QColor fondo = indice.row() % 2 ? QColor(0xE7, 0xE7, 0xE7) : QColor(0xD7, 0xD7, 0xD7);
        o->backgroundBrush = fondo;
        // Both text roles get the colour, since a selected cell is drawn with HighlightedText and
        // would otherwise lose it.
        o->palette.setColor(QPalette::Text, color);
        o->palette.setColor(QPalette::HighlightedText, color);
        o->palette.setColor(QPalette::Highlight, fondo.darker(115));
    }
};

// Common setup for the lists of both dialogs. The last column is not stretched, so that columns
// wider than the window scroll sideways. The context menu is left to a signal, which TFrmConfirma
// replaces with its own policy.
QTreeWidget *NuevaLista(QWidget *padre, const QString &nombre, const QStringList &columnas)
{
    auto *l = new QTreeWidget(padre);
    l->setObjectName(nombre);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->setHeaderLabels(columnas);
    l->header()->setSectionsClickable(true);
    l->header()->setStretchLastSection(false);
    l->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    return l;
}

// Each shown column as wide as its caption and its texts; a long text column stops at a cap (its tooltip is the
// whole text) so the columns after it stay in sight. What does not fit scrolls sideways.
// `negrita`: the texts are measured bold italic, as the list draws its selected row. `soloCrecer`: a column keeps
// the width it has (the user's) unless its texts now need more.
constexpr int kAnchoMaximoColumna = 220;
void AjustarColumnas(QTreeWidget *lista, bool negrita = false, bool soloCrecer = false)
{
    // The list's font is swapped only while measuring and put back at the end, since it would
    // otherwise change how every row is drawn.
    const QFont normal = lista->font();
    if (negrita) {
        QFont ancha = normal;
        ancha.setBold(true);
        ancha.setItalic(true);
        lista->setFont(ancha);
    }
    for (int c = 0; c < lista->columnCount(); ++c) {
        if (lista->isColumnHidden(c))
            continue;
        // Read before resizeColumnToContents, which overwrites the width the user may have set.
        const int antes = lista->columnWidth(c);
        lista->resizeColumnToContents(c);
        const int cabecera = lista->header()->sectionSizeHint(c);
        // The caption is never cut, the texts are capped. With a caption of 60 and texts of 300
        // the result is max(60, min(300, 220)) = 220; a caption of 240 would give 240. If the
        // column was at 250 and soloCrecer is set, 250 stays.
        const int ancho = std::max(cabecera, std::min(lista->columnWidth(c), kAnchoMaximoColumna));
        lista->setColumnWidth(c, soloCrecer ? std::max(antes, ancho) : ancho);
    }
    if (negrita)
        lista->setFont(normal);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Confirmation

TFrmConfirma::TFrmConfirma(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConfirma"));
    setWindowTitle(Translate("Actualización de datos"));
    auto *columna = new QVBoxLayout(this);
    // Column 0 names the source. Columns 1 to 4 hold name, nick, transponder and club, and
    // Confirmar's two lists and the chosen result use that same order.
    Lista = NuevaLista(this, QStringLiteral("Lista"),
                       {Translate("Origen"), Translate("Nombre"), Translate("Nick"), Translate("Trans."), Translate("Club/Sponsor")});
    // With this policy the menu is made of the list's own actions, so the action added below needs
    // no popup code.
    Lista->setContextMenuPolicy(Qt::ActionsContextMenu);
    columna->addWidget(Lista);
    auto *botones = new QHBoxLayout;
    BtnAsignar = new QPushButton(Translate("&Asignar"), this);
    BtnCancelar = new QPushButton(Translate("&Cancelar"), this);
    botones->addStretch();
    botones->addWidget(BtnAsignar);
    botones->addWidget(BtnCancelar);
    columna->addLayout(botones);
    auto *asignar = new QAction(Translate("&Asignar"), Lista);
    Lista->addAction(asignar);
    connect(asignar, &QAction::triggered, this, &TFrmConfirma::BtnAsignarClick);
    connect(BtnAsignar, &QPushButton::clicked, this, &TFrmConfirma::BtnAsignarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Lista, &QTreeWidget::itemDoubleClicked, this, &TFrmConfirma::BtnAsignarClick);
    // The chosen row bold, the other italic.
    connect(Lista, &QTreeWidget::itemSelectionChanged, this, [this, asignar] {
        for (int i = 0; i < Lista->topLevelItemCount(); ++i) {
            QTreeWidgetItem *it = Lista->topLevelItem(i);
            for (int c = 0; c < Lista->columnCount(); ++c) {
                QFont f = it->font(c);
                f.setBold(it->isSelected());
                f.setItalic(!it->isSelected());
                it->setFont(c, f);
            }
        }
        // With nothing selected there is nothing to assign, so the menu entry goes away.
        asignar->setVisible(!Lista->selectedItems().isEmpty());
    });
    resize(560, 160);
}

// Shows the file's data and the stored data as two rows with the file's selected, and returns the
// dialog's result. The earlier choice is cleared first, so after a cancel elegida_ is empty.
int TFrmConfirma::Confirmar(const QStringList &fichero, const QStringList &kolvar)
{
    Lista->clear();
    elegida_.clear();
    new QTreeWidgetItem(Lista, QStringList{QStringLiteral("FICHERO")} + fichero);
    new QTreeWidgetItem(Lista, QStringList{QStringLiteral("KOLVAR")} + kolvar);
    Lista->setCurrentItem(Lista->topLevelItem(0));
    Lista->topLevelItem(0)->setSelected(true);
    return exec();
}

// Shared by the button, the menu entry and a double click. It keeps the chosen row's texts and
// closes; without a selection it warns and the dialog stays open.
void TFrmConfirma::BtnAsignarClick()
{
    const QList<QTreeWidgetItem *> sel = Lista->selectedItems();
    if (sel.isEmpty()) {
        platform::ShowWarning(Translate("Debe elegir los datos a grabar"));
        return;
    }
    elegida_.clear();
    // Starts at 1 to leave out the source name, which gives the four texts BtnAsignarClick of the
    // wizard expects.
    for (int c = 1; c < Lista->columnCount(); ++c)
        elegida_ << sel.first()->text(c);
    accept();
}

// ---------------------------------------------------------------------------------------------------------------
// Wizard

TFrmImportarPilotos::TFrmImportarPilotos(TDatos &datos, TServiciosPrueba &servicios, QWidget *parent)
    : QDialog(parent), datos_(datos), servicios_(servicios)
{
    setObjectName(QStringLiteral("FrmImportarPilotos"));
    setWindowTitle(Translate("Asistente de importación"));
    // Has to come first: the lines below use the combo box and the labels it creates.
    CrearControles();
    Confirma = new TFrmConfirma(this);
    // Each entry carries its class id as data, with 0 for no class, and ClaseSinClase reads it
    // back.
    CBClaseSinClase->addItem(Translate("(ninguna)"), 0);
    // The class list may hold its own "no class" entry: "(ninguna)" is that one.
    for (int i = 0; i < timing::Clases.Count(); ++i)
        if (const timing::TClase *c = timing::Clases.Items(i); c->clase_id > 0)
            CBClaseSinClase->addItem(c->nombre, c->clase_id);
    // Connected after the combo box is filled, so that filling it repaints nothing. Later a new
    // choice changes the class text of the rows that have none of their own.
    connect(CBClaseSinClase, &QComboBox::currentIndexChanged, this, [this] {
        for (int i = 0; i < LVImportacion->topLevelItemCount(); ++i)
            PintarFila(LVImportacion->topLevelItem(i));
    });
    MostrarContadores();
    resize(1100, 640);
}

TFrmImportarPilotos::~TFrmImportarPilotos() = default;

// Builds the widgets, the two context menus and the connections. It is called once, from the
// constructor, and reads no data.
void TFrmImportarPilotos::CrearControles()
{
    auto *columna = new QVBoxLayout(this);
    LabelTitulo = new QLabel(Translate("Inscripción de pilotos"), this);
    QFont grande = LabelTitulo->font();
    grande.setBold(true);
    grande.setPointSize(grande.pointSize() + 4);
    LabelTitulo->setFont(grande);
    columna->addWidget(LabelTitulo);

    // The file's lines across the whole width above; the stored drivers and the history of the chosen one below.
    auto *divisor = new QSplitter(Qt::Vertical, this);
    divisor->setObjectName(QStringLiteral("Divisor"));
    divisor->setChildrenCollapsible(false);
    // Twenty captions in the order of ColumnaImportacion. CargarFichero appends the group captions
    // after them when the file is extended.
    QStringList columnas{Translate("N"),     Translate("Id"),       Translate("Nombre"), Translate("Apellidos"),
                         Translate("Nick"),  Translate("Club"),     Translate("Tx"),     Translate("Ranking"),
                         Translate("Aviso"), Translate("F1"),       Translate("F2"),     Translate("F3"),
                         Translate("País"),  Translate("Licencia"), Translate("Voz"),    Translate("Equipo"),
                         Translate("Color"), Translate("Abreviado"), Translate("Clase"), Translate("ClaseId")};
    auto *arriba = new QWidget(divisor);
    auto *colArriba = new QVBoxLayout(arriba);
    colArriba->setContentsMargins(0, 0, 0, 0);
    LVImportacion = NuevaLista(arriba, QStringLiteral("LVImportacion"), columnas);
    // Several rows can be selected, so unassigning and ignoring work on all of them; assigning
    // uses only the current row.
    LVImportacion->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVImportacion->setItemDelegate(new PintorImportacion(LVImportacion));
    LVImportacion->setColumnHidden(cClaseId, true);
    // Hidden until ActualizarAvisos finds a row with a notice.
    LVImportacion->setColumnHidden(cAviso, true);
    colArriba->addWidget(LVImportacion, 1);
    auto *filaClase = new QHBoxLayout;
    LabelAviso = new QLabel(arriba);
    LabelAviso->setObjectName(QStringLiteral("LabelAviso"));
    LabelAviso->setStyleSheet(QStringLiteral("color: #b00000"));
    LabelAviso->setWordWrap(true);
    filaClase->addWidget(LabelAviso, 1);
    auto *etiquetaClase = new QLabel(Translate("Clase de los pilotos sin clase:"), arriba);
    CBClaseSinClase = new QComboBox(arriba);
    CBClaseSinClase->setObjectName(QStringLiteral("CBClaseSinClase"));
    etiquetaClase->setBuddy(CBClaseSinClase);
    filaClase->addWidget(etiquetaClase);
    filaClase->addWidget(CBClaseSinClase);
    colArriba->addLayout(filaClase);

    auto *abajoDivisor = new QSplitter(Qt::Horizontal, divisor);
    abajoDivisor->setChildrenCollapsible(false);
    auto *derecha = new QWidget(abajoDivisor);
    auto *colDerecha = new QVBoxLayout(derecha);
    colDerecha->setContentsMargins(0, 0, 0, 0);
    colDerecha->addWidget(new QLabel(Translate("Pilotos en la base de datos"), derecha));
    auto *busqueda = new QHBoxLayout;
    ChkBuscarNombre = new QCheckBox(Translate("&Buscar por nombre"), derecha);
    ENombre = new QLineEdit(derecha);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    BtnBuscar = new QPushButton(QStringLiteral("..."), derecha);
    BtnBuscar->setObjectName(QStringLiteral("BtnBuscar"));
    busqueda->addWidget(ChkBuscarNombre);
    busqueda->addWidget(ENombre, 1);
    busqueda->addWidget(BtnBuscar);
    colDerecha->addLayout(busqueda);
    LVPilotos = NuevaLista(derecha, QStringLiteral("LVPilotos"),
                           {Translate("Id"), Translate("Nombre"), Translate("Nick"), Translate("Club"), Translate("Tx"),
                            Translate("Ranking"), Translate("F1"), Translate("F2"), Translate("F3"), Translate("País"),
                            Translate("Clase"), QString()});
    LVPilotos->setColumnHidden(pClaseId, true);
    colDerecha->addWidget(LVPilotos, 1);
    Informe = new QTextEdit(abajoDivisor);
    Informe->setObjectName(QStringLiteral("Informe"));
    Informe->setReadOnly(true);
    abajoDivisor->addWidget(derecha);
    abajoDivisor->addWidget(Informe);
    abajoDivisor->setStretchFactor(0, 3);
    abajoDivisor->setStretchFactor(1, 2);
    divisor->addWidget(arriba);
    divisor->addWidget(abajoDivisor);
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
    columna->addWidget(divisor, 1);

    Progreso = new QProgressBar(this);
    Progreso->setVisible(false);
    columna->addWidget(Progreso);

    auto *abajo = new QHBoxLayout;
    // The members are filled through their addresses, which creates the four counters and lays
    // them out in one pass.
    for (QLabel **l : {&LabelInscripciones, &LabelAsignados, &LabelIgnorados, &LabelNuevos}) {
        *l = new QLabel(this);
        abajo->addWidget(*l);
    }
    LabelNoMostradas = new QLabel(this);
    LabelNoMostradas->setObjectName(QStringLiteral("LabelNoMostradas"));
    LabelNoMostradas->setVisible(false);
    abajo->addWidget(LabelNoMostradas);
    abajo->addStretch();
    auto boton = [this, abajo](const char *nombre, const char *texto) {
        auto *b = new QPushButton(Translate(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        // Without auto-default, Enter pressed elsewhere in the dialog, as in the name box, does
        // not set off one of these actions.
        b->setAutoDefault(false);
        abajo->addWidget(b);
        return b;
    };
    BtnAsignar = boton("BtnAsignar", "&Asignar");
    BtnBorrar = boton("BtnBorrar", "&No asignar");
    BtnGuardar = boton("BtnGuardar", "&Guardar");
    BtnProcesar = boton("BtnProcesar", "&Procesar");
    BtnCerrar = boton("BtnCerrar", "&Cerrar");
    BtnAsignar->setEnabled(false);
    BtnBorrar->setEnabled(false);
    columna->addLayout(abajo);

    PopupMenu1 = new QMenu(this);
    NoAsignar1 = PopupMenu1->addAction(Translate("&No Asignar"));
    Ignorar1 = PopupMenu1->addAction(Translate("&Ignorar"));
    PopupMenu2 = new QMenu(this);
    Asignar1 = PopupMenu2->addAction(Translate("&Asignar"));
    Propiedades1 = PopupMenu2->addAction(Translate("&Propiedades"));
    Eliminar1 = PopupMenu2->addAction(Translate("&Eliminar"));

    connect(LVImportacion, &QTreeWidget::itemSelectionChanged, this, &TFrmImportarPilotos::LVImportacionSelectItem);
    connect(LVPilotos, &QTreeWidget::itemSelectionChanged, this, &TFrmImportarPilotos::LVPilotosSelectItem);
    // Double clicks work in opposite ways: on an import row they undo its assignment, on a stored
    // driver they assign it to the current row.
    connect(LVImportacion, &QTreeWidget::itemDoubleClicked, this, &TFrmImportarPilotos::BtnBorrarClick);
    connect(LVPilotos, &QTreeWidget::itemDoubleClicked, this, &TFrmImportarPilotos::BtnAsignarClick);
    connect(LVImportacion->header(), &QHeaderView::sectionClicked, this, &TFrmImportarPilotos::OrdenarImportacion);
    connect(LVPilotos->header(), &QHeaderView::sectionClicked, this, &TFrmImportarPilotos::OrdenarPilotos);
    connect(BtnAsignar, &QPushButton::clicked, this, &TFrmImportarPilotos::BtnAsignarClick);
    connect(BtnBorrar, &QPushButton::clicked, this, &TFrmImportarPilotos::BtnBorrarClick);
    connect(BtnProcesar, &QPushButton::clicked, this, &TFrmImportarPilotos::BtnProcesarClick);
    connect(BtnGuardar, &QPushButton::clicked, this, &TFrmImportarPilotos::BtnGuardarClick);
    // Closing goes through reject, which asks first when work could be lost.
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnBuscar, &QPushButton::clicked, this, [this] {
        if (ChkBuscarNombre->isChecked())
            BuscarCandidatos();
    });
    connect(ENombre, &QLineEdit::returnPressed, this, [this] {
        if (ChkBuscarNombre->isChecked())
            BuscarCandidatos();
    });
    // Runs for both changes of the box: checked searches by the typed name, unchecked goes back to
    // the candidates of the current row.
    connect(ChkBuscarNombre, &QCheckBox::toggled, this, &TFrmImportarPilotos::BuscarCandidatos);
    connect(NoAsignar1, &QAction::triggered, this, &TFrmImportarPilotos::BtnBorrarClick);
    connect(Ignorar1, &QAction::triggered, this, &TFrmImportarPilotos::Ignorar1Click);
    connect(Asignar1, &QAction::triggered, this, &TFrmImportarPilotos::BtnAsignarClick);
    connect(Propiedades1, &QAction::triggered, this, &TFrmImportarPilotos::Propiedades1Click);
    connect(Eliminar1, &QAction::triggered, this, &TFrmImportarPilotos::Eliminar1Click);
    // The menu entries are brought up to date just before the menu opens, as they depend on the
    // current row.
    connect(LVImportacion, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu1Popup();
        // The signal of a scrolling view gives the position in viewport coordinates, so the
        // viewport does the conversion.
        PopupMenu1->popup(LVImportacion->viewport()->mapToGlobal(p));
    });
    connect(LVPilotos, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        PopupMenu2Popup();
        PopupMenu2->popup(LVPilotos->viewport()->mapToGlobal(p));
    });
}

// The ignore entry reads as recover when the current row is ignored, since Ignorar1Click switches
// between the two. Unassigning needs a row that has a driver.
void TFrmImportarPilotos::PopupMenu1Popup()
{
    const TFilaImportacion *f = FilaActual();
    Ignorar1->setText(f && f->Id == kX ? Translate("&Recuperar") : Translate("&Ignorar"));
    Ignorar1->setEnabled(f != nullptr);
    NoAsignar1->setEnabled(f && EstadoDe(*f) == Asignado);
}

// Assigning and editing need both a selected driver and a row that is not ignored; deleting needs
// only the driver.
void TFrmImportarPilotos::PopupMenu2Popup()
{
    const TFilaImportacion *f = FilaActual();
    const bool activo = CandidatoActual() && f && f->Id != kX;
    Asignar1->setEnabled(activo);
    Propiedades1->setEnabled(activo);
    Eliminar1->setEnabled(CandidatoActual() != nullptr);
}

// Replaces the rows with those of a file and returns false only when the user cancelled. The old
// rows are dropped before reading, so a cancel leaves the list empty. A failure is shown in a
// message and the method still returns true.
bool TFrmImportarPilotos::CargarFichero(const QString &fichero)
{
    filas_.clear();
    LVImportacion->clear();
    LabelNoMostradas->setVisible(false);
    QString error;
    // The ids are read here, before the thread starts, so the reader can check an id without
    // touching the database connection.
    QSet<int> ids;
    try {
        ids = IdsPilotos(datos_.DB());
    } catch (const std::exception &e) {
        error = platform::ExceptionText(e);
    }
    // The file is read on a thread of its own, which needs no database: the window keeps answering, shows the
    // progress and can cancel.
    TLecturaCSV lectura;
    if (error.isEmpty()) {
        // These two are shared by both threads, hence atomic: the window writes the cancel flag
        // and the reader writes the progress.
        std::atomic<bool> cancelar{false};
        std::atomic<int> leido{0};
        // The range is in thousandths of the file, the unit in which the reader reports.
        QProgressDialog progreso(Translate("Leyendo el fichero..."), Translate("&Cancelar"), 0, 1000, this);
        progreso.setObjectName(QStringLiteral("ProgresoLectura"));
        progreso.setWindowTitle(windowTitle());
        progreso.setWindowModality(Qt::ApplicationModal);
        progreso.setMinimumDuration(0);
        // Without this the dialog would close itself on reaching 1000, while the thread may still
        // be working.
        progreso.setAutoClose(false);
        progreso.setAutoReset(false);
        connect(&progreso, &QProgressDialog::canceled, this, [&cancelar] { cancelar = true; });
        // A copy, so the thread does not read the member while the window runs.
        const TLimitesCSV limites = Limites;
        // The lambda captures locals by reference. That holds because the wait below ends before
        // any of them leaves scope.
        std::unique_ptr<QThread> hilo(QThread::create([&] {
            try {
                lectura = LeerFicheroCSVPilotos(fichero, [&ids](int id) { return ids.contains(id); }, limites,
                                                [&](qint64 bytes, qint64 total) {
                                                    // 2500 bytes of 10000 give 250. The cap at 1000
                                                    // covers a count above the total, and a total of 0
                                                    // gives 0 instead of a division by zero.
                                                    leido = total > 0 ? int(std::min<qint64>(1000, bytes * 1000 / total)) : 0;
                                                    // The callback answers false once the user has
                                                    // cancelled.
                                                    return !cancelar;
                                                });
            } catch (const std::exception &e) {
                // An exception must not leave the thread's function, as that would end the
                // program. The text is read only after the thread has finished.
                error = platform::ExceptionText(e);
            }
        }));
        QEventLoop bucle;
        // Connected before the thread starts, so that a very short read cannot finish unnoticed
        // and leave the loop running.
        connect(hilo.get(), &QThread::finished, &bucle, &QEventLoop::quit);
        // The reader only sets a counter; this timer carries it to the dialog every 50 ms on the
        // window's thread, the only one allowed to touch widgets.
        QTimer reloj;
        connect(&reloj, &QTimer::timeout, &progreso, [&] { progreso.setValue(leido); });
        reloj.start(50);
        hilo->start();
        bucle.exec();
        hilo->wait();
    }
    // A cancel leaves before any error is shown and before any row is taken over.
    if (lectura.Cancelada)
        return false;
    if (!error.isEmpty())
        platform::ShowError(FormatW(Translate("Error cargando fichero CSV. %s"), {error}));
    filas_ = std::move(lectura.Filas);
    extendido_ = lectura.Extendido;
    // Back to the twenty fixed columns, which removes the group columns of an extended file loaded
    // earlier.
    LVImportacion->setColumnCount(cPrimerGrupo);
    // Ten groups of four columns follow the fixed ones, 60 in all. The fixed captions are taken
    // from the header, as setHeaderLabels replaces the whole set.
    if (extendido_) {
        QStringList titulos;
        for (int i = 0; i < cPrimerGrupo; ++i)
            titulos << LVImportacion->headerItem()->text(i);
        for (int g = 1; g <= 10; ++g)
            titulos << QStringLiteral("tx%1").arg(g) << QStringLiteral("desc%1").arg(g) << QStringLiteral("class%1").arg(g)
                    << QStringLiteral("classId%1").arg(g);
        LVImportacion->setHeaderLabels(titulos);
        // Hides each group's class id and leaves its class name in view: column 23 for the first
        // group, 59 for the last.
        for (int g = 0; g < 10; ++g)
            LVImportacion->setColumnHidden(cPrimerGrupo + 4 * g + 3, true);
    }
    // Only the first rows get an item; the rest stay in filas_ alone. With 5000 rows and a limit
    // of 2000, 2000 are shown and the label tells of 3000 more. A negative limit counts as 0.
    const int vista = int(std::min<qsizetype>(filas_.size(), std::max(0, Limites.filasVista)));
    // Repainting is held back while the rows are added, which would be slow for a long file.
    LVImportacion->setUpdatesEnabled(false);
    for (int i = 0; i < vista; ++i)
        AnadirFila(i);
    LVImportacion->setUpdatesEnabled(true);
    if (vista < filas_.size()) {
        LabelNoMostradas->setText(FormatW(Translate("Se muestran las primeras %d filas; otras %d no se muestran y también se procesan"),
                                          {vista, int(filas_.size()) - vista}));
        LabelNoMostradas->setVisible(true);
    }
    // A new file starts sorted by Id, ascending. New and ignored rows both count as 0 there and
    // come before the assigned ones.
    columnaOrden_ = cId;
    ascendente_ = true;
    ReordenarImportacion();
    ActualizarAvisos(true);
    // ActualizarAvisos only widens columns, so this second pass also narrows those left wide by an
    // earlier file.
    AjustarColumnas(LVImportacion, true);
    MostrarContadores();
    // Lines the reader turned down are listed for the user; the others are already loaded.
    if (!lectura.Errores.isEmpty()) {
        std::vector<LineaInforme> lineas;
        for (const QString &e : std::as_const(lectura.Errores))
            lineas.push_back({0, e});
        servicios_.MostrarInforme(Translate("Líneas del fichero CSV que no se importan"), lineas);
    }
    return true;
}

// Adds the item for one position of filas_. The index must be set before PintarFila, which finds
// the row through it.
void TFrmImportarPilotos::AnadirFila(int indice)
{
    auto *it = new ItemOrdenado(LVImportacion, {cN, cId, cTx});
    it->setData(0, RolIndice, indice);
    PintarFila(it);
}

// Copies a row of filas_ into its item: texts, tooltips and state. It never changes the row, so it
// can be called again after any edit.
void TFrmImportarPilotos::PintarFila(QTreeWidgetItem *it)
{
    const TFilaImportacion &f = filas_[it->data(0, RolIndice).toInt()];
    const int indice = it->data(0, RolIndice).toInt();
    // When a file is being loaded the rows are painted before their notices are worked out, so the
    // index may lie beyond avisos_; such a row gets an empty notice.
    const TAvisoDuplicado aviso = indice < avisos_.size() ? avisos_[indice] : TAvisoDuplicado{};
    // The class the row will store: its own, or the one chosen for rows without class.
    const QStringList textos{QString::number(f.numero), f.Id, f.Nombre, f.Apellidos, f.Nick, f.Club, f.Tx, f.Ranking,
                             TextoAvisoCorto(aviso), f.F1, f.F2, f.F3, f.Pais, f.Licencia, f.Voz, f.Equipo, f.Color,
                             f.Abreviado, NombreClaseDe(ClaseDeFila(f, ClaseSinClase())), f.ClaseId};
    for (int c = 0; c < textos.size(); ++c) {
        it->setText(c, textos[c]);
        it->setToolTip(c, textos[c]);
    }
    // The notice's column tells what processing does with the row.
    it->setToolTip(cAviso, TextoAviso(aviso, prueba_ != nullptr));
    // Group g starts at column 20 + 4 * g, so the third one (g = 2) fills columns 28 to 31 with
    // transponder, description, class name and class id.
    for (int g = 0; g < f.Grupos.size(); ++g) {
        const TGrupoTransponder &gr = f.Grupos[g];
        const int b = cPrimerGrupo + 4 * g;
        it->setText(b, gr.transponder);
        it->setText(b + 1, gr.descripcion);
        it->setText(b + 2, NombreClaseDe(gr.claseId.toInt()));
        it->setText(b + 3, gr.claseId);
    }
    it->setData(0, RolEstado, int(EstadoDe(f)));
}

// Ties the wizard to a race, or to none when given null: then drivers are only registered and the
// inscriptions counter is hidden. The pointer is kept and used later to process and to reload the
// race.
void TFrmImportarPilotos::SetPrueba(TFrmPrueba *prueba)
{
    prueba_ = prueba;
    if (!prueba)
        LabelTitulo->setText(Translate("Registro de pilotos"));
    LabelInscripciones->setVisible(prueba != nullptr);
    // Drivers imported for a race without a class of their own join the race's class unless the user says otherwise.
    if (prueba && prueba->Prueba().clase_id > 0)
        if (const int i = CBClaseSinClase->findData(prueba->Prueba().clase_id); i >= 0)
            CBClaseSinClase->setCurrentIndex(i);
    // The notice's text depends on whether there is a race, so the rows are painted again even if
    // the class did not change.
    for (int i = 0; i < LVImportacion->topLevelItemCount(); ++i)
        PintarFila(LVImportacion->topLevelItem(i));
    MostrarAvisoActual();
}

// Gives 0 for no class, and never a negative id.
int TFrmImportarPilotos::ClaseSinClase() const { return std::max(CBClaseSinClase->currentData().toInt(), 0); }

// Works out the duplicate notices of all rows again and repaints those shown. Callers pass true
// when the database may have changed (load, stored assignment, processing, edit, deletion) and
// false when only the rows' Ids did, which saves the read.
void TFrmImportarPilotos::ActualizarAvisos(bool releer)
{
    if (releer) {
        try {
            registro_ = TRegistroImportacion(datos_.DB());
        } catch (const std::exception &e) {
            // The rows are still flagged against each other.
            registro_ = {};
            platform::ShowError(platform::ExceptionText(e));
        }
    }
    // avisos_ is parallel to filas_: entry i is the notice of row i, also for rows the list does
    // not show.
    avisos_ = BuscarDuplicados(filas_, registro_);
    const bool hay = std::any_of(avisos_.cbegin(), avisos_.cend(),
                                 [](const TAvisoDuplicado &a) { return a.tipo != TAvisoDuplicado::Ninguno; });
    LVImportacion->setColumnHidden(cAviso, !hay);
    for (int i = 0; i < LVImportacion->topLevelItemCount(); ++i)
        PintarFila(LVImportacion->topLevelItem(i));
    // Widths the user set stay, unless a text now needs more (the ids a processing gives, a notice that appears).
    AjustarColumnas(LVImportacion, true, true);
    MostrarAvisoActual();
}

// Shows the current row's full notice under the list, or clears the label when no row is selected
// or it has no entry in avisos_.
void TFrmImportarPilotos::MostrarAvisoActual()
{
    const QTreeWidgetItem *it = ItemActual();
    const int indice = it ? it->data(0, RolIndice).toInt() : -1;
    LabelAviso->setText(indice >= 0 && indice < avisos_.size() ? TextoAviso(avisos_[indice], prueba_ != nullptr) : QString());
}

// Counts over filas_ and not over the list, so rows that are not shown are included. The other
// counters do the same.
int TFrmImportarPilotos::Asignados() const
{
    return int(std::count_if(filas_.begin(), filas_.end(), [](const auto &f) { return EstadoDe(f) == Asignado; }));
}

int TFrmImportarPilotos::Ignorados() const
{
    return int(std::count_if(filas_.begin(), filas_.end(), [](const auto &f) { return EstadoDe(f) == Ignorado; }));
}

// Whatever is neither assigned nor ignored: 10 rows with 4 assigned and 1 ignored leave 5.
int TFrmImportarPilotos::Nuevos() const { return int(filas_.size()) - Asignados() - Ignorados(); }

void TFrmImportarPilotos::MostrarContadores()
{
    LabelInscripciones->setText(Translate("Inscripciones") + QStringLiteral(": ") + QString::number(filas_.size()));
    LabelAsignados->setText(Translate("Asignados") + QStringLiteral(": ") + QString::number(Asignados()));
    LabelIgnorados->setText(Translate("Ignorados") + QStringLiteral(": ") + QString::number(Ignorados()));
    LabelNuevos->setText(Translate("Nuevos") + QStringLiteral(": ") + QString::number(Nuevos()));
}

// Gives the row behind an item, or null for no item or an index out of range. The pointer goes
// into filas_ and is valid only until that list is replaced.
TFilaImportacion *TFrmImportarPilotos::FilaDe(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    const int i = item->data(0, RolIndice).toInt();
    return i >= 0 && i < filas_.size() ? &filas_[i] : nullptr;
}

// An item can stay current after its selection was cleared, so it counts only while it is also
// selected.
QTreeWidgetItem *TFrmImportarPilotos::ItemActual() const
{
    QTreeWidgetItem *it = LVImportacion->currentItem();
    return it && it->isSelected() ? it : nullptr;
}

TFilaImportacion *TFrmImportarPilotos::FilaActual() { return FilaDe(ItemActual()); }

// The pointer goes into candidatos_ and dies with the next search or selection change that refills
// it. Callers that go on after such a step copy what they need first.
const TCandidatoImportacion *TFrmImportarPilotos::CandidatoActual() const
{
    QTreeWidgetItem *it = LVPilotos->currentItem();
    if (!it || !it->isSelected())
        return nullptr;
    const int i = it->data(0, RolIndice).toInt();
    return i >= 0 && i < int(candidatos_.size()) ? &candidatos_[size_t(i)] : nullptr;
}

// The drivers already taken by some row, shown or not, which the search for candidates receives.
QList<int> TFrmImportarPilotos::IdsAsignados() const
{
    QList<int> ids;
    for (const TFilaImportacion &f : filas_)
        if (EstadoDe(f) == Asignado)
            ids << f.Id.toInt();
    return ids;
}

// Reacts to a new selection in the import list. An ignored row or none empties the drivers below;
// any other row starts a search for its candidates.
void TFrmImportarPilotos::LVImportacionSelectItem()
{
    const TFilaImportacion *f = FilaActual();
    // toInt gives 0 for the ignore mark, so only a row with a driver enables the button.
    BtnBorrar->setEnabled(f && f->Id.toInt() > 0);
    MostrarAvisoActual();
    if (!f || f->Id == kX) {
        LVPilotos->clear();
        candidatos_.clear();
        BtnAsignar->setEnabled(false);
        return;
    }
    BuscarCandidatos();
}

// Refills the drivers' list, either by the typed name or by the data of the current row.
// Everything is cleared first, so an early return or a failed search leaves no old driver to
// assign.
void TFrmImportarPilotos::BuscarCandidatos()
{
    Informe->clear();
    BtnAsignar->setEnabled(false);
    LVPilotos->clear();
    candidatos_.clear();
    const TFilaImportacion *f = FilaActual();
    // A search by name works without a row; a search by row needs one that is not ignored.
    if (!ChkBuscarNombre->isChecked() && (!f || f->Id == kX))
        return;
    try {
        // The qualifier picks the free function of the same name and not this method. Without a
        // row an empty one is passed, which happens only when searching by name.
        candidatos_ = manager::BuscarCandidatos(datos_.DB(), f ? *f : TFilaImportacion{}, ChkBuscarNombre->isChecked(),
                                                ENombre->text().trimmed(), IdsAsignados());
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    MostrarCandidatos();
}

// Turns candidatos_ into list items, sorts them and selects the driver the current row already
// has, if it is among them.
void TFrmImportarPilotos::MostrarCandidatos()
{
    // Filling and selecting would otherwise call LVPilotosSelectItem along the way, each time
    // loading a report. It is called once at the end instead.
    const QSignalBlocker bloqueo(LVPilotos);
    LVPilotos->clear();
    // 0 for a new row, which selects nothing.
    const int elegido = FilaActual() ? FilaActual()->Id.toInt() : 0;
    QTreeWidgetItem *seleccion = nullptr;
    for (size_t i = 0; i < candidatos_.size(); ++i) {
        const TCandidatoImportacion &c = candidatos_[i];
        auto *it = new ItemOrdenado(LVPilotos, {pId, pTx, pRanking});
        it->setData(0, RolIndice, int(i));
        const QStringList textos{QString::number(c.id), c.nombre, c.nick, c.club, c.tx, QString::number(c.ranking),
                                 QString::number(c.f1), QString::number(c.f2), QString::number(c.f3), c.pais, c.clase,
                                 QString::number(c.claseId)};
        for (int k = 0; k < textos.size(); ++k)
            it->setText(k, textos[k]);
        if (elegido > 0 && c.id == elegido)
            seleccion = it;
    }
    LVPilotos->sortItems(columnaOrdenPilotos_, ascendentePilotos_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    AjustarColumnas(LVPilotos);
    if (seleccion) {
        LVPilotos->setCurrentItem(seleccion);
        seleccion->setSelected(true);
    }
    // The signals are blocked, so the button and the report are brought up to date by hand.
    LVPilotosSelectItem();
}

// Enables assigning when both sides are chosen and loads the driver's history into the report
// panel.
void TFrmImportarPilotos::LVPilotosSelectItem()
{
    const TCandidatoImportacion *c = CandidatoActual();
    const TFilaImportacion *f = FilaActual();
    BtnAsignar->setEnabled(c && f && f->Id != kX);
    Informe->clear();
    if (!c)
        return;
    try {
        // With a race its championship id goes to the report; without one, 0 does.
        const int campeonato = prueba_ ? prueba_->Prueba().campeonato_id : 0;
        datos_.InformePiloto(QString::number(c->id), NombreConApodo(c->nombre, c->nick), *Informe->document(), campeonato);
    } catch (const std::exception &e) {
        // The error goes into the panel and not into a message box, which would get in the way
        // while moving through the list.
        Informe->setPlainText(platform::ExceptionText(e));
    }
}

// Links the current row to the selected driver. If their data differ, the user picks one side and
// that is stored first; only then does the row get its Id, so a cancel or a failed write leaves it
// unlinked.
void TFrmImportarPilotos::BtnAsignarClick()
{
    QTreeWidgetItem *item = ItemActual();
    TFilaImportacion *f = FilaDe(item);
    const TCandidatoImportacion *cand = CandidatoActual();
    if (!f || !cand || f->Id == kX)
        return;
    // A copy, because clearing the selection further down empties candidatos_ and the pointer
    // would be left dangling.
    const TCandidatoImportacion c = *cand;
    for (const TFilaImportacion &fila : std::as_const(filas_)) {
        // Also the rows the list does not show.
        const TFilaImportacion *otra = &fila;
        // A driver may belong to one row only. The check also meets the current row itself, so
        // assigning it the same driver again gives the warning too.
        if (EstadoDe(*otra) == Asignado && otra->Id.toInt() == c.id) {
            platform::ShowWarning(FormatW(Translate("Piloto ya asignado en la inscripcion %s: %s %s"),
                                          {QString::number(otra->numero), otra->Nombre, otra->Apellidos}));
            return;
        }
    }
    // An exact comparison, with case. When all four match, no question is asked and nothing is
    // written.
    const bool iguales = f->Nick == c.nick && f->Club == c.club && f->Tx == c.tx && NombreCompleto(*f) == c.nombre;
    if (!iguales) {
        // Both lists follow the dialog's column order: name, nick, transponder, club.
        if (Confirma->Confirmar({NombreCompleto(*f), f->Nick, f->Tx.trimmed(), f->Club}, {c.nombre, c.nick, c.tx, c.club}) !=
            QDialog::Accepted)
            return;
        const QStringList elegida = Confirma->Elegida();
        if (elegida.size() < 4)
            return;
        try {
            uFrmCoche::TCoche coche;
            // The driver is loaded whole and only the chosen fields are replaced, so the others
            // are saved as they were. One deleted in the meantime ends in the message below.
            if (!coche.Cargar(datos_.DB(), c.id))
                throw platform::Exception(Translate("El piloto ya no existe"));
            coche.Nombre = elegida[0];
            coche.Nick = elegida[1];
            coche.Transponder = elegida[2];
            coche.Club = elegida[3];
            // The row takes the chosen transponder as well; its name, nick and club stay as the
            // file had them.
            f->Tx = elegida[2];
            // Only positive frequencies replace the stored ones. With F1 = 40 and an empty F2, F1
            // becomes 40 and the driver's F2 stays.
            for (auto [frecuencia, destino] : {std::pair{f->F1.toInt(), &coche.F1}, std::pair{f->F2.toInt(), &coche.F2},
                                               std::pair{f->F3.toInt(), &coche.F3}})
                if (frecuencia > 0)
                    *destino = frecuencia;
            coche.Frecuencia = coche.F1;
            TRegistroPilotos(datos_).GrabarPiloto(coche);
        } catch (const std::exception &e) {
            platform::ShowError(platform::ExceptionText(e));
            return;
        }
    }
    f->Id = QString::number(c.id);
    PintarFila(item);
    // Noted before sorting. Sorted by Id, a row at position 3 moves down once it has a driver, and
    // the row now at 3 is the next one to deal with.
    const int indice = LVImportacion->indexOfTopLevelItem(item);
    LVImportacion->clearSelection();
    ReordenarImportacion();
    // The database is read again only if the driver was stored.
    ActualizarAvisos(!iguales);
    MostrarContadores();
    // Limited to the last row, for when the assigned one was at the end. Selecting the row starts
    // the search for its candidates.
    if (QTreeWidgetItem *otra = LVImportacion->topLevelItem(std::min(indice, LVImportacion->topLevelItemCount() - 1))) {
        LVImportacion->setCurrentItem(otra);
        otra->setSelected(true);
    }
}

// Takes the driver away from the selected rows and makes them new again. Rows without a driver are
// left alone and the database is not touched. One row is done at once; several need a
// confirmation.
void TFrmImportarPilotos::BtnBorrarClick()
{
    const QList<QTreeWidgetItem *> sel = LVImportacion->selectedItems();
    if (sel.isEmpty())
        return;
    if (sel.size() > 1 && !platform::AskYesNo(Translate("¿Desea desasignar los registros seleccionados?")))
        return;
    // The items are changed first and sorted after the loop; sorting moves them but the pointers
    // in sel stay good.
    for (QTreeWidgetItem *it : sel) {
        TFilaImportacion *f = FilaDe(it);
        if (f && EstadoDe(*f) == Asignado) {
            f->Id = kCero;
            PintarFila(it);
        }
    }
    ReordenarImportacion();
    ActualizarAvisos(false);
    MostrarContadores();
    // The selection itself did not change, so no signal comes and the button and candidates are
    // refreshed by hand.
    LVImportacionSelectItem();
}

// Switches each selected row between ignored and new, so a mixed selection is flipped row by row.
// Several rows need a confirmation.
void TFrmImportarPilotos::Ignorar1Click()
{
    const QList<QTreeWidgetItem *> sel = LVImportacion->selectedItems();
    if (sel.isEmpty())
        return;
    if (sel.size() > 1 && !platform::AskYesNo(Translate("¿Desea ignorar los registros seleccionados?")))
        return;
    for (QTreeWidgetItem *it : sel) {
        TFilaImportacion *f = FilaDe(it);
        if (!f)
            continue;
        // The mark overwrites the Id, so a recovered row comes back as new, without the driver it
        // had.
        f->Id = f->Id == kX ? kCero : kX;
        PintarFila(it);
    }
    // The candidates go away for a recovered row too, until it is selected again or a search is
    // run.
    LVPilotos->clear();
    candidatos_.clear();
    BtnAsignar->setEnabled(false);
    ReordenarImportacion();
    ActualizarAvisos(false);
    MostrarContadores();
}

// Opens the driver's editor, then refreshes notices and candidates and selects the same driver
// again. A false answer from the editor leaves all as it was.
void TFrmImportarPilotos::Propiedades1Click()
{
    const TCandidatoImportacion *c = CandidatoActual();
    const TFilaImportacion *f = FilaActual();
    if (!c || !f || f->Id == kX)
        return;
    // Kept apart because the new search below replaces candidatos_, which c points into.
    const int id = c->id;
    try {
        if (!servicios_.EditarPiloto(id))
            return;
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    ActualizarAvisos(true);
    BuscarCandidatos();
    // Found by the id in its column, as the edited driver may now be at another place or no longer
    // among the candidates, and then none is selected here.
    for (int i = 0; i < LVPilotos->topLevelItemCount(); ++i)
        if (LVPilotos->topLevelItem(i)->text(pId).toInt() == id) {
            LVPilotos->setCurrentItem(LVPilotos->topLevelItem(i));
            LVPilotos->topLevelItem(i)->setSelected(true);
        }
}

// Deletes the selected driver through TDatos and stops if that answers false or fails. The
// registry is then read again, so the notices no longer count the deleted driver.
void TFrmImportarPilotos::Eliminar1Click()
{
    const TCandidatoImportacion *c = CandidatoActual();
    if (!c)
        return;
    try {
        if (!datos_.EliminarPiloto(c->id, c->nombre))
            return;
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    ActualizarAvisos(true);
    const TFilaImportacion *f = FilaActual();
    // A new search if there is a row to search for; otherwise the list is just emptied.
    if (f && f->Id != kX)
        BuscarCandidatos();
    else
        LVPilotos->clear();
}

// Gives every position of filas_ once. The items hold the positions from 0 up to their count, so
// the rest starts there: 3 shown out of 5, sorted as 2, 0, 1, give 2, 0, 1, 3, 4.
QList<int> TFrmImportarPilotos::IndicesEnOrden() const
{
    // The rows shown in the list's order, then those not shown in the file's.
    QList<int> r;
    for (int i = 0; i < LVImportacion->topLevelItemCount(); ++i)
        r << LVImportacion->topLevelItem(i)->data(0, RolIndice).toInt();
    for (int i = LVImportacion->topLevelItemCount(); i < filas_.size(); ++i)
        r << i;
    return r;
}

// Copies of the rows in that order, the one used for processing, saving and comparing.
QList<TFilaImportacion> TFrmImportarPilotos::FilasEnOrden() const
{
    QList<TFilaImportacion> r;
    for (int i : IndicesEnOrden())
        r << filas_[i];
    return r;
}

// Registers all the rows after a confirmation, including those not shown. It works on an ordered
// copy that is written back to filas_ afterwards, then refreshes notices, race and counters and
// shows the report.
void TFrmImportarPilotos::BtnProcesarClick()
{
    if (platform::Prompt(platform::PromptKind::Warning, Translate("¿Desea iniciar el proceso de registro?"),
                         {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
        return;
    // Taken together with the copy below, before anything can change the order: ordenadas[i]
    // belongs to filas_[indices[i]].
    const QList<int> indices = IndicesEnOrden();
    QList<TFilaImportacion> ordenadas = FilasEnOrden();
    TResultadoImportacion r;
    QString error;
    try {
        CursorEspera espera;
        // Steps are reported from 1, as i + 1. The inner max keeps the range valid when there are
        // no rows.
        Progreso->setRange(1, std::max<int>(1, int(ordenadas.size())));
        Progreso->setVisible(true);
        // Null without a race; the chosen class goes along for the rows that have none.
        const TPrueba *prueba = prueba_ ? &prueba_->Prueba() : nullptr;
        r = ProcesarImportacion(datos_, ordenadas, prueba, [this](int i) { Progreso->setValue(i + 1); }, ClaseSinClase());
    } catch (const std::exception &e) {
        error = platform::ExceptionText(e);
    }
    // Also after an error: the rows show the drivers stored.
    for (int i = 0; i < indices.size(); ++i)
        filas_[indices[i]] = ordenadas[i];
    // Processing may have stored drivers, so the registry is read again.
    ActualizarAvisos(true);
    if (!error.isEmpty()) {
        // The race is reloaded after an error too, since some inscriptions may have been stored
        // before it.
        if (prueba_)
            prueba_->CargarInscripciones();
        Progreso->setVisible(false);
        MostrarContadores();
        platform::ShowError(FormatW(Translate("Error en el proceso de registro. %s"), {error}));
        return;
    }
    if (prueba_)
        prueba_->CargarInscripciones();
    Progreso->setVisible(false);
    MostrarContadores();
    // Taken after the results are back in filas_ and only when the whole run succeeded; reject
    // compares it to know whether anything changed since.
    procesadas_ = Huella();
    std::vector<LineaInforme> lineas;
    for (const QString &l : std::as_const(r.informe))
        lineas.push_back({0, l});
    servicios_.MostrarInforme(Translate("Resultado de la importación de pilotos"), lineas);
    LVImportacion->viewport()->update();
}

// Writes the rows in the order of the list, followed by those not shown. Returns false when the
// file could not be written.
bool TFrmImportarPilotos::GuardarCSV(const QString &fichero)
{
    QStringList lineas;
    const QList<TFilaImportacion> filas = FilasEnOrden();
    for (int i = 0; i < filas.size(); ++i) {
        // Each row is converted in its own try, so the message can name the line, counted from 1.
        try {
            lineas << LineaCSVImportacion(filas[i]);
        } catch (const std::exception &e) {
            platform::ShowError(FormatW(Translate("Error generando registro para fichero CSV sobre la linea %d. %s"),
                                        {i + 1, platform::ExceptionText(e)}));
            break;
        }
    }
    try {
        // CR LF after every line, UTF-8 without byte order mark.
        GrabarFicheroAnsi(fichero, (lineas.join(QStringLiteral("\r\n")) + (lineas.isEmpty() ? QString() : QStringLiteral("\r\n"))).toUtf8());
    } catch (const std::exception &e) {
        platform::ShowError(FormatW(Translate("Error guardando fichero CSV. %s"), {platform::ExceptionText(e)}));
        return false;
    }
    platform::ShowMessage(Translate("Fichero grabado"));
    return true;
}

void TFrmImportarPilotos::BtnGuardarClick()
{
    QString fichero = platform::SaveFileName(this, Translate("Guardar"), QString(), kFiltro);
    if (fichero.isEmpty())
        return;
    // A name without extension gets one: "pilotos" becomes "pilotos.csv", while "pilotos.txt"
    // stays.
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".csv");
    GuardarCSV(fichero);
}

// The list is sorted only when this is called, not on every change of a text, so rows do not jump
// while a loop is painting them. The header's arrow is set to match.
void TFrmImportarPilotos::ReordenarImportacion()
{
    LVImportacion->sortItems(columnaOrden_, ascendente_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    LVImportacion->header()->setSortIndicatorShown(true);
    LVImportacion->header()->setSortIndicator(columnaOrden_, ascendente_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFrmImportarPilotos::OrdenarImportacion(int columna)
{
    // Only the columns from N to Tx can be sorted by; a click on any other does nothing.
    if (columna > cClub && columna != cTx)
        return;
    // A second click on the same column turns the order round; another column starts ascending.
    ascendente_ = columna == columnaOrden_ ? !ascendente_ : true;
    columnaOrden_ = columna;
    ReordenarImportacion();
}

// The same rule for the drivers, up to the ranking column. The order is kept in members, so
// MostrarCandidatos applies it to each new search.
void TFrmImportarPilotos::OrdenarPilotos(int columna)
{
    if (columna > pRanking)
        return;
    ascendentePilotos_ = columna == columnaOrdenPilotos_ ? !ascendentePilotos_ : true;
    columnaOrdenPilotos_ = columna;
    LVPilotos->sortItems(columnaOrdenPilotos_, ascendentePilotos_ ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool TFrmImportarPilotos::PreguntarCierre()
{
    return platform::Prompt(platform::PromptKind::Warning,
                            Translate("¿Desea cerrar el asistente?. Se perderán los datos no grabados"),
                            {platform::Button::Yes, platform::Button::No}) == platform::Button::Yes;
}

// A picture of the rows as CSV lines, used to tell whether they changed since processing.
QStringList TFrmImportarPilotos::Huella() const
{
    QStringList huella;
    for (const TFilaImportacion &f : FilasEnOrden()) {
        try {
            huella << LineaCSVImportacion(f);
        } catch (const std::exception &) {
            // A row that cannot be converted still adds an entry, so the number of rows keeps
            // counting in the comparison.
            huella << QString();
        }
    }
    // Sorting the list changes nothing stored.
    huella.sort();
    return huella;
}

// Reached from the close button, Esc and the window's own close. It asks unless nothing would be
// lost; an empty procesadas_ means no run has been completed, so loaded rows then always ask.
void TFrmImportarPilotos::reject()
{
    // Nothing to lose: no rows, or the rows "Procesar" stored, unchanged since.
    const bool guardado = filas_.isEmpty() || (!procesadas_.isEmpty() && procesadas_ == Huella());
    if (guardado || PreguntarCierre())
        QDialog::reject();
}

}  // namespace manager
