// The organisation's transponders window.

#include "uFrmTransponders.h"

#include "IniFile.h"
#include "BotonNombrado.h"
#include "Prompt.h"
#include "Translate.h"
#include "uDatos.h"
#include "uFormatW.h"

#include <QDebug>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace manager {

using platform::Tr;

// Builds both pages, then reads the ticks and opens the table.
TFrmTransponders::TFrmTransponders(TDatos &datos, QString ficheroIni, QWidget *parent)
    : QDialog(parent), datos_(datos), ficheroIni_(std::move(ficheroIni))
{
    setObjectName(QStringLiteral("FrmTransponders"));
    setWindowTitle(Tr("Transponders de la organización"));
    setModal(true);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto *quinx = new QWidget(PageControl1);
    auto *lq = new QGridLayout(quinx);
    auto *titulo = new QLabel(Tr("Transponders del detector propio que tiene la organización"), quinx);
    lq->addWidget(titulo, 0, 0, 1, 6);
    // Box n is kept at index n - 1 and laid out six to a row below the title: n = 8 goes to row 1
    // + 7 / 6 = 2, column 7 % 6 = 1.
    for (int n = 1; n <= TReservaTranspondersQuinx::Maximo; ++n) {
        auto *caja = new QCheckBox(QString::number(n), quinx);
        caja->setObjectName(QStringLiteral("CheckBox%1").arg(n));
        CheckBoxes[size_t(n - 1)] = caja;
        lq->addWidget(caja, 1 + (n - 1) / 6, (n - 1) % 6);
        // The number is captured by value, since the loop variable is gone by the time a box is
        // toggled.
        connect(caja, &QCheckBox::toggled, this, [this, n](bool marcado) { reserva_.Habilitar(n, marcado); });
    }
    lq->setRowStretch(7, 1);
    PageControl1->addTab(quinx, QStringLiteral("Quinx"));

    auto *club = new QWidget(PageControl1);
    Tabla = new QSqlTableModel(this, datos_.DB());
    Tabla->setObjectName(QStringLiteral("Tabla"));
    Tabla->setTable(QStringLiteral("TRANSPONDER_CLUB"));
    // Edits stay in the model until Grabar submits them, which is what lets Cancelar drop them.
    Tabla->setEditStrategy(QSqlTableModel::OnManualSubmit);
    DBGrid1 = new QTableView(club);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(Tabla);
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click picks the row; F2 or typing edits a cell.
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    BtnInsertar = BotonNombrado(this, "BtnInsertar", Tr("&Nuevo"), false);
    BtnEliminar = BotonNombrado(this, "BtnEliminar", Tr("&Eliminar"), false);
    BtnGrabar = BotonNombrado(this, "BtnGrabar", Tr("&Grabar"), false);
    BtnCancelar = BotonNombrado(this, "BtnCancelar", Tr("Ca&ncelar"), false);
    BtnRefrescar = BotonNombrado(this, "BtnRefrescar", Tr("&Refrescar"), false);
    auto *navegador = new QHBoxLayout;
    for (QPushButton *b : {BtnInsertar, BtnEliminar, BtnGrabar, BtnCancelar, BtnRefrescar})
        navegador->addWidget(b);
    navegador->addStretch(1);
    auto *lc = new QVBoxLayout(club);
    lc->addWidget(DBGrid1, 1);
    lc->addLayout(navegador);
    PageControl1->addTab(club, QStringLiteral("Robitronic / i-Lap / AMBrc"));

    Button1 = BotonNombrado(this, "Button1", Tr("&Cerrar"), false);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(Button1);
    auto *l = new QVBoxLayout(this);
    l->addWidget(PageControl1, 1);
    l->addLayout(botones);
    resize(520, 380);

    // Closes with 2, apart from the 1 that a picked row gives.
    connect(Button1, &QPushButton::clicked, this, [this] { done(2); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &i) { DBGrid1DblClick(i.row()); });
    connect(BtnInsertar, &QPushButton::clicked, this, &TFrmTransponders::Insertar);
    connect(BtnEliminar, &QPushButton::clicked, this, &TFrmTransponders::Eliminar);
    connect(BtnGrabar, &QPushButton::clicked, this, &TFrmTransponders::Grabar);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmTransponders::Cancelar);
    connect(BtnRefrescar, &QPushButton::clicked, this, [this] {
        // Selecting again discards pending edits, so they are saved first and a refused save
        // cancels the refresh.
        if (Grabar())
            Tabla->select();
    });

    LeerTransponders();
    AbrirTabla();
    // The pool is published only after LeerTransponders has filled it.
    FijarReservaDetector(&reserva_);
}

TFrmTransponders::~TFrmTransponders()
{
    // Both global pointers are cleared only while they still point at this window, so a pool or
    // window that has taken its place is left alone.
    if (ReservaDetector() == &reserva_)
        FijarReservaDetector(nullptr);
    if (FrmTransponders == this)
        FrmTransponders = nullptr;
    // An exception leaving a destructor would end the program, so a failed save is only logged.
    try {
        GrabarTransponders();
    } catch (const std::exception &e) {
        qWarning().noquote() << "Quinx/Transponders not saved:" << platform::ExceptionText(e);
    }
}

void TFrmTransponders::LeerTransponders()
{
    const QList<int> numeros =
        TReservaTranspondersQuinx::LeerNumeros(platform::IniFile(ficheroIni_).readString(QStringLiteral("Quinx"),
                                                                                         QStringLiteral("Transponders")));
    for (int n = 1; n <= TReservaTranspondersQuinx::Maximo; ++n) {
        QCheckBox *caja = CheckBoxes[size_t(n - 1)];
        // Each tick goes through its box's handler, so the pool follows.
        caja->setChecked(numeros.contains(n));
        // setChecked emits toggled only when the state changes. A box that already has the wanted
        // state sends no signal, so the pool is also set directly.
        reserva_.Habilitar(n, caja->isChecked());
    }
}

// Writes what the pool holds, which the boxes keep up to date. Errors pass to the caller: done()
// shows them and the destructor logs them.
void TFrmTransponders::GrabarTransponders()
{
    platform::IniFile ini(ficheroIni_);
    reserva_.GrabarTransponders(ini);
}

void TFrmTransponders::AbrirTabla()
{
    if (!datos_.Abierta())
        return;
    // Called from the constructor and at each showing, so the table is read only while the model
    // is empty; reading it again would lose unsaved rows. If the read fails the headings are left
    // alone.
    if (Tabla->rowCount() == 0 && !Tabla->select())
        return;
    Tabla->setHeaderData(Tabla->fieldIndex(QStringLiteral("transponder")), Qt::Horizontal, Tr("Transponder"));
    Tabla->setHeaderData(Tabla->fieldIndex(QStringLiteral("descripcion")), Qt::Horizontal, Tr("Descripción"));
}

void TFrmTransponders::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Gives the table another chance when the database was opened only after this window was
    // created.
    AbrirTabla();
}

// The close button, Escape and a picked row all pass through here. Returning without the base call
// keeps the window open, and with it the exec() in Elegir.
void TFrmTransponders::done(int resultado)
{
    // What the grid holds is stored before the window goes; a refused row stays on screen.
    if (Tabla->isDirty() && !Grabar())
        return;
    // The ticks are kept at once too, not only when the program ends.
    try {
        GrabarTransponders();
    } catch (const std::exception &e) {
        // Unlike a refused row, a failed write of the ticks is shown but does not stop the window
        // from closing.
        platform::ShowError(platform::ExceptionText(e));
    }
    QDialog::done(resultado);
}

// Runs the window in pick mode: the flag changes what a double click does and is reset once exec()
// returns. After a result of 1 the chosen code and description are in `TransponderElegido` and
// `DescripcionElegida`.
int TFrmTransponders::Elegir()
{
    eligiendo_ = true;
    const int resultado = exec();
    eligiendo_ = false;
    return resultado;
}

void TFrmTransponders::DBGrid1DblClick(int fila)
{
    // Double click is not among the grid's edit triggers, so outside pick mode the cell's editor
    // is opened by hand.
    if (!eligiendo_) {
        if (const QModelIndex i = DBGrid1->currentIndex(); i.isValid())
            DBGrid1->edit(i);
        return;
    }
    if (fila < 0 || fila >= Tabla->rowCount())
        return;
    // The values are copied out before done(), which may submit pending edits and so reload the
    // model.
    const QSqlRecord r = Tabla->record(fila);
    TransponderElegido = r.value(QStringLiteral("transponder")).toString().trimmed();
    DescripcionElegida = r.value(QStringLiteral("descripcion")).toString().trimmed();
    done(1);
}

void TFrmTransponders::Insertar()
{
    // The new row goes at the end and exists only in the model until it is saved; its transponder
    // cell is opened for typing.
    const int fila = Tabla->rowCount();
    Tabla->insertRow(fila);
    DBGrid1->setCurrentIndex(Tabla->index(fila, Tabla->fieldIndex(QStringLiteral("transponder"))));
    DBGrid1->edit(DBGrid1->currentIndex());
}

void TFrmTransponders::Eliminar()
{
    const int fila = DBGrid1->currentIndex().row();
    // Without a current row the invalid index gives -1.
    if (fila < 0)
        return;
    const QString codigo = Tabla->record(fila).value(QStringLiteral("transponder")).toString().trimmed();
    if (platform::Prompt(platform::PromptKind::Question, FormatW(Tr("¿Desea eliminar el transponder \"%s\"?"), {codigo}),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    // With manual submit this only marks the row, and Grabar carries out the deletion. Other
    // pending edits are submitted along with it.
    Tabla->removeRow(fila);
    Grabar();
}

// True means nothing is left pending, also when there was nothing to save. After a refusal the
// edits stay in the model, so the user can correct them or cancel.
bool TFrmTransponders::Grabar()
{
    if (!Tabla->isDirty())
        return true;
    if (Tabla->submitAll())
        return true;
    platform::ShowError(Tr("No se ha podido grabar el transponder") + QStringLiteral(". ") + Tabla->lastError().text());
    return false;
}

// Drops every pending edit, inserted rows included, and leaves the stored table untouched.
void TFrmTransponders::Cancelar() { Tabla->revertAll(); }

}  // namespace manager
