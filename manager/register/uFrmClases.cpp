// The class editor.

#include "uFrmClases.h"

#include "ClassTable.h"
#include "BotonNombrado.h"
#include "Prompt.h"
#include "Translate.h"
#include "uClases.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "WidgetHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace manager {

using platform::Tr;


// Builds the grid and the buttons, then wires them and loads the rows last, since Abrir needs the
// columns in place.
TFrmClases::TFrmClases(TDatos &datos, QWidget *parent) : QDialog(parent), datos_(datos)
{
    setObjectName(QStringLiteral("FrmClases"));
    setWindowTitle(Tr("Clases"));
    setModal(true);
    auto *panel = new QLabel(Tr("Clases"), this);
    QFont negrita = panel->font();
    negrita.setBold(true);
    panel->setFont(negrita);
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setColumnCount(3);
    Grid->setHorizontalHeaderLabels({Tr("Id"), Tr("Clase"), Tr("Voz")});
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(20);
    Grid->setColumnWidth(ColId, 50);
    Grid->setColumnWidth(ColNombre, 200);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The cells take what their columns keep: a name no more than CLASE.nombre, a voice than CLASE.voz.
    platform::ColumnaLimitada(Grid, ColNombre, kAnchoNombreClase, [] { return AvisoLimiteCampo("Clase", kAnchoNombreClase); });
    platform::ColumnaLimitada(Grid, ColVoz, kAnchoVozClase, [] { return AvisoLimiteCampo("Voz", kAnchoVozClase); });
    BtnInsertar = BotonNombrado(this, "BtnInsertar", Tr("&Nueva"), false);
    BtnEliminar = BotonNombrado(this, "BtnEliminar", Tr("&Eliminar"), false);
    BtnRefrescar = BotonNombrado(this, "BtnRefrescar", Tr("&Refrescar"), false);
    TntButton1 = BotonNombrado(this, "TntButton1", Tr("&Cerrar"), false);
    auto *botones = new QHBoxLayout;
    botones->addWidget(BtnInsertar);
    botones->addWidget(BtnEliminar);
    botones->addWidget(BtnRefrescar);
    botones->addStretch(1);
    botones->addWidget(TntButton1);
    auto *l = new QVBoxLayout(this);
    l->addWidget(panel);
    l->addWidget(Grid, 1);
    l->addLayout(botones);
    resize(460, 360);

    connect(BtnInsertar, &QPushButton::clicked, this, &TFrmClases::Insertar);
    connect(BtnEliminar, &QPushButton::clicked, this, &TFrmClases::Eliminar);
    connect(BtnRefrescar, &QPushButton::clicked, this, &TFrmClases::Abrir);
    // Closes through the overridden done(), which reloads the program's class list.
    connect(TntButton1, &QPushButton::clicked, this, [this] { done(1); });
    // cellChanged also fires for changes made by code, hence `cargando_` while loading and the
    // signal blocker after a save.
    connect(Grid, &QTableWidget::cellChanged, this, &TFrmClases::CeldaCambiada);
    Abrir();
}

int TFrmClases::IdFila(int fila) const
{
    // With no current row `fila` is -1, item() gives null and the id comes out as 0, which callers
    // take as no class.
    const QTableWidgetItem *i = Grid->item(fila, ColId);
    return i ? i->data(Qt::UserRole).toInt() : 0;
}

void TFrmClases::Abrir()
{
    if (!datos_.Abierta())
        return;
    // Read before the rows are cleared. The current class is remembered by id, not by row, because
    // its position may differ after the reload.
    const int actual = IdFila(Grid->currentRow());
    // Filling the cells emits cellChanged; without this flag each loaded cell would be saved
    // straight back.
    cargando_ = true;
    Grid->setRowCount(0);
    try {
        for (const timing::FilaClase &f : timing::TTablaClases(datos_.DB()).Leer()) {
            const int fila = Grid->rowCount();
            Grid->insertRow(fila);
            auto *id = new QTableWidgetItem(QString::number(f.id));
            id->setData(Qt::UserRole, f.id);
            // The order has no column of its own. It travels with the id cell so that
            // CeldaCambiada can write it back unchanged.
            id->setData(Qt::UserRole + 1, f.orden);
            id->setFlags(id->flags() & ~Qt::ItemIsEditable);
            Grid->setItem(fila, ColId, id);
            auto *nombre = new QTableWidgetItem(f.nombre);
            nombre->setData(Qt::UserRole, f.nombre);  // the name stored, whose folder a rename moves
            Grid->setItem(fila, ColNombre, nombre);
            Grid->setItem(fila, ColVoz, new QTableWidgetItem(f.voz));
            if (f.id == actual)
                Grid->setCurrentCell(fila, ColNombre);
        }
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    // Reached after a caught error as well; left set, the flag would make later edits go unsaved.
    cargando_ = false;
}

// Saves a row after its name or voice was edited. The checks come first, then the folder move,
// then the database; a failure at any step ends in the message and the reload at the bottom.
void TFrmClases::CeldaCambiada(int fila, int columna)
{
    if (cargando_ || columna == ColId)
        return;
    const QString nombre = Grid->item(fila, ColNombre) ? Grid->item(fila, ColNombre)->text().trimmed() : QString();
    // A class name becomes the folder of its championships; any name will do, its folder takes a cleaned form of it
    // ("Touring 1/10" in "Touring 1_10").
    QString motivo = nombre.isEmpty() ? Tr("Debe dar un nombre a la clase") : QString();
    // The cell's text is already the new name, so the old one comes from the stored data role.
    const QString anterior = Grid->item(fila, ColNombre) ? Grid->item(fila, ColNombre)->data(Qt::UserRole).toString() : QString();
    QString carpetaAnterior, carpetaNueva;
    // When only the voice changed both names are equal and MoverCarpeta does nothing, so one path
    // serves both columns.
    if (motivo.isEmpty())
        motivo = MoverCarpeta(anterior, nombre, carpetaAnterior, carpetaNueva);
    if (motivo.isEmpty()) {
        try {
            // The whole row is written, whichever cell was edited.
            timing::FilaClase f;
            f.id = IdFila(fila);
            f.orden = Grid->item(fila, ColId)->data(Qt::UserRole + 1).toInt();
            f.nombre = nombre;
            f.voz = Grid->item(fila, ColVoz) ? Grid->item(fila, ColVoz)->text() : QString();
            timing::TTablaClases(datos_.DB()).Guardar(f);
            // setData emits cellChanged too; unblocked, it would enter this method again. The
            // stored name is updated only after the save, so the next rename starts from what the
            // database holds.
            const QSignalBlocker bloqueo(Grid);
            Grid->item(fila, ColNombre)->setData(Qt::UserRole, nombre);
            return;
        } catch (const std::exception &e) {
            motivo = platform::ExceptionText(e);
            // The folder goes back to the name the class keeps.
            if (!carpetaNueva.isEmpty())
                QDir().rename(carpetaNueva, carpetaAnterior);
        }
    }
    platform::ShowError(motivo);
    // Reading the table again replaces the refused text with the stored values.
    Abrir();
}

QString TFrmClases::MoverCarpeta(const QString &anterior, const QString &nombre, QString &carpetaAnterior,
                                 QString &carpetaNueva) const
{
    // Emptied first, because the caller reads an empty `carpetaNueva` as nothing to move back.
    carpetaAnterior.clear();
    carpetaNueva.clear();
    // The class's folder holds its championships and their races: it follows the name, case included.
    const QString base = datos_.Carpeta();
    if (anterior.isEmpty() || anterior == nombre || base.isEmpty())
        return {};
    const QString viejo = CarpetaDeNombre(base, anterior);
    const QString nuevo = CarpetaDeNombre(base, nombre);
    // A class without a folder is renamed in the database alone.
    if (viejo.isEmpty() || nuevo.isEmpty() || !QFileInfo(viejo).isDir())
        return {};
    // On a file system that ignores case, going from "touring" to "Touring" finds the target
    // existing, but it is the same folder. Comparing the two file infos lets that rename through
    // and refuses only a different folder.
    if (QFileInfo::exists(nuevo) && QFileInfo(nuevo) != QFileInfo(viejo))
        return Tr("No puede utilizar ese nombre para la clase porque ya existe una carpeta con él");
    if (!QDir().rename(viejo, nuevo))
        return FormatW(Tr("No puede moverse la información de la clase de %s a %s"), {viejo, nuevo});
    // Handed out only after the rename succeeded, so the caller can undo exactly this move.
    carpetaAnterior = viejo;
    carpetaNueva = nuevo;
    return {};
}

void TFrmClases::Insertar()
{
    if (!datos_.Abierta())
        return;
    int id = 0;
    try {
        id = timing::TTablaClases(datos_.DB()).Agregar(Tr("Nueva clase"));
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    // The reload rebuilds the rows and restores the earlier selection, so the new class is then
    // looked up by the id that Agregar returned.
    Abrir();
    for (int fila = 0; fila < Grid->rowCount(); ++fila)
        if (IdFila(fila) == id) {
            Grid->setCurrentCell(fila, ColNombre);
            Grid->editItem(Grid->item(fila, ColNombre));
        }
}

void TFrmClases::Eliminar()
{
    const int fila = Grid->currentRow();
    const int id = IdFila(fila);
    // Also covers an empty grid or no selection, where the row is -1 and the id 0.
    if (fila < 0 || id <= 0)
        return;
    const QString nombre = Grid->item(fila, ColNombre)->text().trimmed();
    if (platform::Prompt(platform::PromptKind::Question, FormatW(Tr("¿Desea eliminar la clase %s?"), {nombre}),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    try {
        // The guard's refusal leaves the row where it is.
        if (const QString mensaje = timing::TTablaClases(datos_.DB()).Eliminar(id, nombre); !mensaje.isEmpty()) {
            platform::ShowError(mensaje);
            return;
        }
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    // The deleted id is no longer found during the reload, so no row is made current again.
    Abrir();
}

void TFrmClases::RecargarClases()
{
    // With the database closed the list in memory is left as it is.
    if (datos_.Abierta())
        timing::Clases.Cargar(datos_.DB());
}

// The close button and Escape both end here. The reload runs before the base call, so whoever
// waits on exec() already finds the new class list.
void TFrmClases::done(int resultado)
{
    RecargarClases();
    QDialog::done(resultado);
}

// Closing from the title bar arrives as this event; the reload again comes before the base
// handler.
void TFrmClases::closeEvent(QCloseEvent *event)
{
    RecargarClases();
    QDialog::closeEvent(event);
}

}  // namespace manager
