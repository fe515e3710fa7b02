/*
 * Shows the racing classes in a grid where each finished cell edit is written to the database at
 * once, without a save button. Every action asks BaseDatos for the connection again, works through
 * a TTablaClases made on the spot and, after a change, reloads the shared Clases list. Adding and
 * deleting then rebuild the grid with Abrir, while a cell edit rewrites just its own row.
 * cellChanged is also emitted for cells filled by code, so code that writes to the grid has to
 * block its signals first.
 */
#include "PaginaClases.h"

#include "Exception.h"
#include "Prompt.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uClases.h"
#include "uDBPiloto.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace timing {

namespace {

// The class id travels in the cell itself, so a row can be matched to its class without showing
// the id.
QTableWidgetItem *CeldaClase(const QString &texto, int id)
{
    auto *celda = new QTableWidgetItem(texto);
    celda->setData(Qt::UserRole, id);
    return celda;
}

}  // namespace

TPaginaClases::TPaginaClases(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaginaClases"));
    // Asked at each use, so the page may be built before the drivers window. Without that window
    // the result is an invalid connection, which counts as closed.
    BaseDatos = [] { return FrmPilotos ? FrmPilotos->DB() : QSqlDatabase(); };
    auto *l = new QVBoxLayout(this);
    DBGridClases = new QTableWidget(0, 3, this);
    DBGridClases->setObjectName(QStringLiteral("DBGridClases"));
    DBGridClases->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridClases->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridClases->verticalHeader()->hide();
    DBGridClases->horizontalHeader()->setSectionResizeMode(ColNombre, QHeaderView::Stretch);
    DBGridClases->horizontalHeader()->setSectionResizeMode(ColVoz, QHeaderView::Stretch);
    l->addWidget(DBGridClases, 1);
    auto *botones = new QHBoxLayout;
    BtnNuevaClase = new QPushButton(this);
    BtnNuevaClase->setObjectName(QStringLiteral("BtnNuevaClase"));
    platform::Traducible(BtnNuevaClase, "&Nueva");
    BtnEliminarClase = new QPushButton(this);
    BtnEliminarClase->setObjectName(QStringLiteral("BtnEliminarClase"));
    platform::Traducible(BtnEliminarClase, "&Eliminar");
    BtnAplicarOrdenClase = new QPushButton(this);
    BtnAplicarOrdenClase->setObjectName(QStringLiteral("BtnAplicarOrdenClase"));
    platform::Traducible(BtnAplicarOrdenClase, "Aplicar orden");
    botones->addWidget(BtnNuevaClase);
    botones->addWidget(BtnEliminarClase);
    botones->addStretch(1);
    botones->addWidget(BtnAplicarOrdenClase);
    l->addLayout(botones);
    Rotular();

    connect(BtnNuevaClase, &QPushButton::clicked, this, &TPaginaClases::BtnNuevaClaseClick);
    connect(BtnEliminarClase, &QPushButton::clicked, this, &TPaginaClases::BtnEliminarClaseClick);
    connect(BtnAplicarOrdenClase, &QPushButton::clicked, this, &TPaginaClases::BtnAplicarOrdenClaseClick);
    connect(DBGridClases, &QTableWidget::cellChanged, this, &TPaginaClases::CeldaCambiada);
}

// The header texts are plain strings, so changeEvent has to set them again after a language
// switch.
void TPaginaClases::Rotular()
{
    DBGridClases->setHorizontalHeaderLabels(
        {platform::Tr("Orden"), platform::Tr("Clase"), platform::Tr("Voz")});
}

void TPaginaClases::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        Rotular();
    QWidget::changeEvent(event);
}

void TPaginaClases::showEvent(QShowEvent *event)
{
    Abrir();
    QWidget::showEvent(event);
}

// 0 stands for no class: a row outside the grid, such as -1, has no cell to read.
int TPaginaClases::IdFila(int fila) const
{
    const QTableWidgetItem *celda = DBGridClases->item(fila, ColOrden);
    return celda ? celda->data(Qt::UserRole).toInt() : 0;
}

void TPaginaClases::Abrir()
{
    // The selection is kept by class id, since rows can move between two reads: a class with id 7
    // that goes from row 2 to row 0 is found again in row 0.
    const int seleccionada = DBGridClases->currentRow() >= 0 ? IdFila(DBGridClases->currentRow()) : 0;
    // Without the block, filling the first cell of a row would call CeldaCambiada, which reads the
    // name cell before it exists.
    const QSignalBlocker b(DBGridClases);
    DBGridClases->setRowCount(0);
    const QSqlDatabase db = BaseDatos();
    const bool abierta = db.isOpen();
    for (QPushButton *boton : {BtnNuevaClase, BtnEliminarClase, BtnAplicarOrdenClase})
        boton->setEnabled(abierta);
    if (!abierta)
        return;
    try {
        const std::vector<FilaClase> filas = TTablaClases(db).Leer();
        DBGridClases->setRowCount(int(filas.size()));
        for (int i = 0; i < int(filas.size()); ++i) {
            const FilaClase &f = filas[std::size_t(i)];
            DBGridClases->setItem(i, ColOrden, CeldaClase(QString::number(f.orden), f.id));
            DBGridClases->setItem(i, ColNombre, CeldaClase(f.nombre, f.id));
            DBGridClases->setItem(i, ColVoz, CeldaClase(f.voz, f.id));
        }
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    Seleccionar(seleccionada);
}

void TPaginaClases::Seleccionar(int id)
{
    for (int i = 0; i < DBGridClases->rowCount(); ++i)
        if (IdFila(i) == id) {
            DBGridClases->setCurrentCell(i, ColNombre);
            return;
        }
}

void TPaginaClases::ClasesCambiadas(const QSqlDatabase &db) { Clases.Cargar(db); }

// The whole row is saved, not just the edited cell. An order such as "abc" fails to convert, so
// nothing is stored and the old number comes back with the second read.
void TPaginaClases::CeldaCambiada(int fila, int /*columna*/)
{
    const QSqlDatabase db = BaseDatos();
    if (!db.isOpen())
        return;
    FilaClase f;
    f.id = IdFila(fila);
    bool numero = false;
    f.orden = DBGridClases->item(fila, ColOrden)->text().trimmed().toInt(&numero);
    f.nombre = DBGridClases->item(fila, ColNombre)->text();
    f.voz = DBGridClases->item(fila, ColVoz) ? DBGridClases->item(fila, ColVoz)->text() : QString();
    try {
        // Thrown inside the try so that a bad number and a refused save take the same way out: the
        // error is shown and the row is read again.
        if (!numero)
            throw platform::Exception(platform::Translate("El orden debe ser un número entero"));
        TTablaClases(db).Guardar(f);
        ClasesCambiadas(db);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    // The row shows what is stored: the trimmed name, or the old values after a refused edit. It is written in
    // place, as the grid is still finishing the edit.
    try {
        for (const FilaClase &guardada : TTablaClases(db).Leer()) {
            if (guardada.id != f.id)
                continue;
            // Keeps the setText calls from starting another save of this row.
            const QSignalBlocker b(DBGridClases);
            DBGridClases->item(fila, ColOrden)->setText(QString::number(guardada.orden));
            DBGridClases->item(fila, ColNombre)->setText(guardada.nombre);
            if (QTableWidgetItem *voz = DBGridClases->item(fila, ColVoz))
                voz->setText(guardada.voz);
        }
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TPaginaClases::BtnNuevaClaseClick()
{
    const QSqlDatabase db = BaseDatos();
    if (!db.isOpen())
        return;
    int id = 0;
    try {
        id = TTablaClases(db).Agregar(platform::Tr("Nueva clase"));
        ClasesCambiadas(db);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    // The new row is in the grid only after the reload, so it is selected afterwards by the id
    // that Agregar returned.
    Abrir();
    Seleccionar(id);
    if (QTableWidgetItem *celda = DBGridClases->currentItem())
        DBGridClases->editItem(celda);
}

void TPaginaClases::BtnEliminarClaseClick()
{
    const QSqlDatabase db = BaseDatos();
    const int fila = DBGridClases->currentRow();
    if (!db.isOpen() || fila < 0)
        return;
    const int id = IdFila(fila);
    const QString nombre = DBGridClases->item(fila, ColNombre)->text();
    try {
        TTablaClases tabla(db);
        QString pregunta = platform::Tr("¿Eliminar la clase \"%1\"?").arg(nombre);
        // The second sentence is added only when the class is in use: with 3 uses the plural text
        // is taken and %1 becomes 3.
        if (const int usos = tabla.UsosEnPilotos(id); usos > 0)
            pregunta += QLatin1Char('\n') +
                        platform::TrPlural("%1 piloto o transponder con esta clase quedará sin clase.",
                                           "%1 pilotos o transponders con esta clase quedarán sin clase.", usos)
                            .arg(usos);
        if (!platform::AskYesNo(pregunta))
            return;
        // A refusal comes back as a text; an empty one means the class is gone.
        if (const QString mensaje = tabla.Eliminar(id, nombre); !mensaje.isEmpty()) {
            platform::ShowError(mensaje);
            return;
        }
        ClasesCambiadas(db);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    // Also reached after an exception, so the grid shows what the table really holds.
    Abrir();
}

void TPaginaClases::BtnAplicarOrdenClaseClick()
{
    // Nothing is saved here, as the order numbers were stored when their cells were edited.
    if (OrdenAplicado)
        OrdenAplicado();
}

}  // namespace timing
