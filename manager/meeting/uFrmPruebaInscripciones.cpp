// The race meeting window's entries page: the list and its rows, search, sorting, editing, entering and deleting
// entries, and "Generar Mangas".

#include "uFrmPrueba.h"

#include "ColoresFilas.h"
#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatos.h"
#include "uFormatW.h"
#include "uFrmImportarPilotos.h"
#include "FileDialogs.h"
#include "uGeneracionMangas.h"
#include "PaginasHtml.h"
#include "ManagerGlobal.h"
#include "uLogGestor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QStyle>
#include <QTabWidget>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace manager {

using platform::Translate;

namespace {

// Role under which column 0 of a row holds the inscripcion_id. Rows keep this id and not a pointer
// to the entry, so they can be matched again after the entries are reloaded.
const int kIdInscripcion = Qt::UserRole;

// Writes the number the way the default locale does, group separators included, so 1234 may show
// as 1,234. CompararFilaNumerica reads the text back with the same locale, and sorting depends on
// the two agreeing.
QString Numero(int n) { return QLocale().toString(qint64(n)); }

// Case-insensitive search within the driver's name. An empty search matches nobody, so
// ColorearItems highlights no row; FiltrarInscripciones tests for the empty search itself, to show
// the whole list instead of none of it.
bool Coincide(const TInscripcion &e, const QString &busqueda)
{
    return !busqueda.isEmpty() && e.nombre.toUpper().contains(busqueda.toUpper());
}

// Columns compared as numbers; the others as texts.
bool ColumnaNumerica(int c) { return !(c == 3 || c == 5 || c == 11 || c == 17); }

int CompararFilaTexto(const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive); }

// Compares two cells by value, so 9 sorts before 10, where a text comparison would put 10 first.
// If either cell does not read as a whole number, that pair is compared as text.
int CompararFilaNumerica(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const qlonglong x = QLocale().toLongLong(a, &okA), y = QLocale().toLongLong(b, &okB);
    if (!okA || !okB)
        return CompararFilaTexto(a, b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// What "Generar Mangas" would erase: entries dealt into heats, finals, runs or results of the race.
bool HayDistribucion(const QSqlDatabase &db, int pruebaId)
{
    // Adds up four counts in one query. With 12 entries dealt into heats and no finals, runs or
    // results the sum is 12, and the answer is true. Entries whose manga is 0 do not count as
    // dealt.
    return platform::SqlInteger(
               db, QStringLiteral("SELECT (SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE manga>0 AND inscripcion_id IN "
                                  "(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p)) + "
                                  "(SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE prueba_id=:p) + "
                                  "(SELECT COUNT(*) FROM CARRERA WHERE prueba_id=:p) + "
                                  "(SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE inscripcion_id IN "
                                  "(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p))"),
               {{QStringLiteral(":p"), pruebaId}}) > 0;
}

// Writes the cells that can change while a row lives; the entry id, driver id and group (columns
// 0, 1 and 11) are set once, in AgregarItemInscripcion. The name comes as a parameter because a
// new row shows the plain name and an updated one NombreConApodo.
void EscribirColumnas(QTreeWidgetItem *item, const TInscripcion &e, const QString &nombre)
{
    item->setText(2, QString::number(e.dorsal));
    item->setText(3, nombre);
    item->setText(4, e.TransponderVisible());
    item->setText(5, e.club);
    item->setText(6, Numero(e.ranking));
    item->setText(7, QString::number(e.GetManga(1)));
    item->setText(8, QString::number(e.posicion_manga));
    item->setText(9, QString::number(e.final));
    item->setText(10, QString::number(e.posicion_final));
    item->setText(12, e.claseNombre);
    item->setText(13, e.licencia);
    item->setText(14, Numero(e.frecuencia));
    item->setText(15, QString::number(e.f1));
    item->setText(16, QString::number(e.f2));
    item->setText(17, QString::number(e.f3));
    // The empty icon is needed: it removes the mark of a conflict that no longer exists.
    item->setIcon(0, e.Conflicto ? IconoConflicto() : QIcon());
}

}  // namespace

// Goes from a row to its entry by the stored id. Null for a null row, or when the id is no longer
// among the entries. The pointer must not be kept across a reload of the entries.
TInscripcion *TFrmPrueba::InscripcionDeItem(const QTreeWidgetItem *item) const
{
    return item ? resultados_->Inscripciones.Buscar(item->data(0, kIdInscripcion).toInt()) : nullptr;
}

// Walks the rows from top to bottom instead of asking the widget for its selection, so the result
// follows the order on screen and first() is the topmost selected row. Rows without an entry are
// left out.
QList<TInscripcion *> TFrmPrueba::InscripcionesSeleccionadas() const
{
    QList<TInscripcion *> r;
    for (int i = 0; i < LVInscripcion->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = LVInscripcion->topLevelItem(i);
        if (item->isSelected())
            if (TInscripcion *e = InscripcionDeItem(item))
                r << e;
    }
    return r;
}

// Reloads the race and rebuilds what depends on it: tab title, list, tree and commands. The
// editing methods end here or pass through here. Pointers to entries and rows taken before the
// call must not be used after it; callers keep ids.
void TFrmPrueba::CargarInscripciones()
{
    CursorEspera espera;
    // A failed reload is reported and the method goes on, so the page is still rebuilt from the
    // entries held in memory.
    try {
        resultados_->RecargarArbol();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // The count is of all the entries, not of the rows the search leaves: 24 entries give
    // "Inscripciones (24)" even if two rows are shown. With no entries the number is dropped.
    const qsizetype n = resultados_->Inscripciones.size();
    PageControl1->setTabText(1, n > 0 ? Translate("Inscripciones") + FormatW(QStringLiteral(" (%d)"), {int(n)})
                                      : Translate("Inscripciones"));
    // Shown and hidden again: a header that already counts the column as hidden can still give it its width.
    LVInscripcion->setColumnHidden(11, false);
    LVInscripcion->setColumnWidth(11, 100);
    LVInscripcion->setColumnHidden(11, !Prueba().agrupar_pilotos);
    FiltrarInscripciones();
    RellenarArbol();
    ActualizarEstadoComandos();
}

// Builds the row for an entry and records it in filas_, but leaves adding it to the list to the
// caller. Until FiltrarInscripciones adds it, the row has no owner.
QTreeWidgetItem *TFrmPrueba::AgregarItemInscripcion(TInscripcion &e)
{
    // Filled before it goes into the list: each change of a listed item makes the list lay out again.
    auto *item = new QTreeWidgetItem;
    // The id is stored as data as well as text, so finding the entry does not depend on how the
    // cell is written.
    item->setData(0, kIdInscripcion, e.inscripcion_id);
    item->setText(0, QString::number(e.inscripcion_id));
    item->setText(1, QString::number(e.piloto_id));
    item->setText(11, e.descripcion_grupo);
    for (int c : {0, 1, 2, 6, 7, 8, 9, 10, 14, 15, 16, 17})
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    EscribirColumnas(item, e, e.nombre);
    filas_.insert(e.inscripcion_id, item);
    return item;
}

// Rewrites an existing row in place, without sorting or filtering again. An entry that the search
// has left out has no row in filas_; that is logged and nothing else happens.
void TFrmPrueba::ActualizarItemInscripcion(TInscripcion &e)
{
    QTreeWidgetItem *item = filas_.value(e.inscripcion_id);
    if (!item) {
        LogGestor(platform::Translate("Update registration (%1) row failed. Listview item is null").arg(e.inscripcion_id));
        return;
    }
    EscribirColumnas(item, e, e.NombreConApodo());
}

// Rewrites the row of each entry from memory, for changes that do not call for a rebuild, such as
// conflict marks.
void TFrmPrueba::ActualizarListaInscripciones()
{
    LogGestor(platform::Translate("Update registration LV (%1 racers)").arg(resultados_->Inscripciones.size()));
    for (TInscripcion *e : std::as_const(resultados_->Inscripciones)) {
        const QTreeWidgetItem *item = filas_.value(e->inscripcion_id);
        // Logged before the row is rewritten, so txText is the transponder text shown until now,
        // beside the entry's current one. An entry without a row gives an empty text and index -1.
        LogGestor(platform::Translate("register: %1 - %2. tx=%3; txText=%4, itemIndex=%5")
                      .arg(e->inscripcion_id)
                      .arg(e->NombreConApodo(), e->transponder, item ? item->text(4) : QString())
                      .arg(item ? LVInscripcion->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1));
        ActualizarItemInscripcion(*e);
    }
    LVInscripcion->viewport()->update();
}

// Rebuilds the rows from the entries in memory, applying the search, the sort order and the
// colours; it reads nothing from the database. The rows are prepared outside the list and added in
// one go, with repainting off.
void TFrmPrueba::FiltrarInscripciones()
{
    const QString busqueda = EBuscar->text();
    const bool solo = ChkMostrarCoincidencias->isChecked() && !busqueda.isEmpty();
    // The selection survives the rebuild.
    QSet<int> seleccion;
    // Taken before clear(), which deletes the rows. Ids are kept because the new rows are
    // different objects.
    for (const TInscripcion *e : InscripcionesSeleccionadas())
        seleccion.insert(e->inscripcion_id);
    LVInscripcion->setUpdatesEnabled(false);
    LVInscripcion->clear();
    // Must go together with clear(): the map would otherwise keep pointers to deleted rows.
    filas_.clear();
    QList<QTreeWidgetItem *> items;
    for (TInscripcion *e : std::as_const(resultados_->Inscripciones))
        if (!solo || Coincide(*e, busqueda))
            items << AgregarItemInscripcion(*e);
    // Column 0 ascending is taken as the order in which the entries already come, so no sort is
    // done for it.
    if (ColumnaOrden != 0 || !OrdenAscendente)
        OrdenarItems(items);
    // After sorting, because the background depends on the row's final position.
    ColorearItems(items);
    LVInscripcion->addTopLevelItems(items);
    // Done once the rows are in the list: a row outside a tree widget cannot be selected. A
    // selected entry that the search now leaves out loses its selection.
    for (auto it = filas_.cbegin(); it != filas_.cend(); ++it)
        if (seleccion.contains(it.key()))
            it.value()->setSelected(true);
    LVInscripcion->setUpdatesEnabled(true);
    // Counts the rows in the list, so with the box unchecked it gives the number of entries, not
    // of matches.
    ChkMostrarCoincidencias->setText(FormatW(Translate("Mostrar solo coincidencias (%d)"), {LVInscripcion->topLevelItemCount()}));
    // Records which version of the entries these rows were built from.
    inscripcionesMostradas_ = resultados_->VersionInscripciones();
    ActualizarEstadoComandos();
}

// Colours the rows again in their present order. Needed after a sort, since the background belongs
// to the item and travels with it.
void TFrmPrueba::ColorearFilasInscripcion()
{
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < LVInscripcion->topLevelItemCount(); ++i)
        items << LVInscripcion->topLevelItem(i);
    ColorearItems(items);
}

// Gives a match the highlight colour and any other row the colour of its position. It takes a list
// of items so that it can serve both rows still outside the widget and those already in it.
void TFrmPrueba::ColorearItems(const QList<QTreeWidgetItem *> &items) const
{
    const QString busqueda = EBuscar->text();
    // Indexed once by id, so that each row takes one hash lookup.
    QHash<int, const TInscripcion *> porId;
    for (const TInscripcion *e : std::as_const(resultados_->Inscripciones))
        porId.insert(e->inscripcion_id, e);
    for (int i = 0; i < items.size(); ++i) {
        QTreeWidgetItem *item = items[i];
        const TInscripcion *e = porId.value(item->data(0, kIdInscripcion).toInt());
        const QColor fondo = e && Coincide(*e, busqueda) ? ColorCoincidencia() : ColorFila(i);
        for (int c = 0; c < LVInscripcion->columnCount(); ++c)
            item->setBackground(c, fondo);
    }
}

// Sorts the present rows without creating them again. takeTopLevelItem hands a row over without
// deleting it, so the pointers in filas_ stay valid; all of the rows must go back into the list.
void TFrmPrueba::OrdenarInscripciones()
{
    QList<QTreeWidgetItem *> items;
    while (LVInscripcion->topLevelItemCount() > 0)
        items << LVInscripcion->takeTopLevelItem(0);
    OrdenarItems(items);
    LVInscripcion->addTopLevelItems(items);
}

void TFrmPrueba::OrdenarItems(QList<QTreeWidgetItem *> &items) const
{
    const int c = ColumnaOrden;
    const bool numerica = ColumnaNumerica(c);
    const bool ascendente = OrdenAscendente;
    // Equal rows compare false in both directions, so the stable sort keeps their previous order.
    // Clicking club and then ranking leaves drivers of equal ranking ordered by club, descending
    // as well as ascending.
    std::stable_sort(items.begin(), items.end(), [=](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        const int r = numerica ? CompararFilaNumerica(a->text(c), b->text(c)) : CompararFilaTexto(a->text(c), b->text(c));
        return ascendente ? r < 0 : r > 0;
    });
}

// A click on the current column turns the direction round; another column starts ascending. With
// column 2 ascending, clicking 2 gives descending, and then clicking 5 gives 5 ascending. The
// choice also holds for later rebuilds in FiltrarInscripciones.
void TFrmPrueba::LVInscripcionColumnClick(int columna)
{
    if (columna == ColumnaOrden) {
        OrdenAscendente = !OrdenAscendente;
    } else {
        ColumnaOrden = columna;
        OrdenAscendente = true;
    }
    OrdenarInscripciones();
    ColorearFilasInscripcion();
}

// ---------------------------------------------------------------------------------------------------------------
// Editing, entering, deleting

void TFrmPrueba::EditarInscripcion(TInscripcion &entrada, int tipo, int indice)
{
    TServiciosPrueba &s = Servicios();
    if (!s.Disponible(TServicioPrueba::DialogoInscripcion))
        return;
    // Heat and slot of each stage before the dialog. They are compared with the edited values
    // below to find which heats need renumbering.
    const int etapasAntes = entrada.NumEtapas();
    std::vector<std::pair<int, int>> antes;
    for (int i = 0; i < etapasAntes; ++i)
        antes.emplace_back(entrada.GetManga(i), entrada.GetSlot(i));
    // The dialog edits a copy: the entries may be read again while it is open, and the entry is found again by id.
    const int id = entrada.inscripcion_id;
    TInscripcion copia = entrada;
    bool cambioTransponder = false;
    if (!s.DialogoInscripcion(Prueba(), copia, resultados_->EsFormatoQ(), cambioTransponder))
        return;
    // From here on the reference received is not used: the entry is looked up again, and if it has
    // gone meanwhile the edit is dropped.
    TInscripcion *actual = resultados_->Inscripciones.Buscar(id);
    if (!actual)
        return;
    *actual = std::move(copia);
    TInscripcion &e = *actual;
    TDatos &datos = resultados_->Datos();
    try {
        // The entry and the renumbering of its heats go together: Commit is reached only if each
        // step before it succeeded.
        platform::SqlTransaction t(datos.DB());
        e.Actualizar(datos.DB());
        // Goes up to the larger number of stages, taking a stage that did not exist before as heat
        // 0, slot 0. From heat 2 slot 3 to heat 2 slot 5 calls MoverSlot with the old slot 3; from
        // heat 2 to heat 4 renumbers 2 and then 4; from heat 0 to heat 4 renumbers just 4. With
        // tipo 1 no heat is touched.
        if (tipo != 1)
            for (int i = 0; i < std::max(etapasAntes, e.NumEtapas()); ++i) {
                const auto [mangaAntes, slotAntes] = i < etapasAntes ? antes[size_t(i)] : std::pair{0, 0};
                if (e.GetManga(i) == mangaAntes) {
                    if (mangaAntes > 0 && e.GetSlot(i) != slotAntes)
                        datos.MoverSlot(resultados_->Inscripciones, i, mangaAntes, slotAntes, &e);
                } else {
                    if (mangaAntes > 0)
                        datos.NumerarDorsalesManga(resultados_->Inscripciones, Prueba().prueba_id, mangaAntes, i);
                    if (e.GetManga(i) > 0)
                        datos.NumerarDorsalesManga(resultados_->Inscripciones, Prueba().prueba_id, e.GetManga(i), i);
                }
            }
        t.Commit();
    } catch (const std::exception &ex) {
        MostrarError(ex);
    }
    // Outside the transaction: a failure to save the driver's data is logged and does not undo the
    // entry's change.
    try {
        s.GrabarPilotoInscripcion(e);
    } catch (const std::exception &ex) {
        LogGestor(platform::Translate("Driver of entry %1 not saved: %2").arg(id).arg(platform::ExceptionText(ex)));
    }
    // Before assigning frequencies, because the callback below looks rows up in filas_, which this
    // call rebuilds. The reference e must not be used after it.
    CargarInscripciones();
    try {
        if (cambioTransponder)
            resultados_->AsignarFrecuencias(tipo, indice, [this](TInscripcion &x) { ActualizarItemInscripcion(x); });
    } catch (const std::exception &ex) {
        MostrarError(ex);
    }
    resultados_->RefrescarClasificaciones();
    // The rebuild writes the plain names; the update that follows puts NombreConApodo in their
    // place, so the order of the two calls matters.
    FiltrarInscripciones();
    ActualizarListaInscripciones();
}

void TFrmPrueba::BtnPropiedadesClick()
{
    const QList<TInscripcion *> seleccion = InscripcionesSeleccionadas();
    if (!seleccion.isEmpty())
        EditarInscripcion(*seleccion.first(), 0, 1);
}

// Edits the topmost selected row and then returns to it. The edit rebuilds the list, so the row is
// looked up again by id; it is not found if the new data no longer matches the search or the entry
// has gone.
void TFrmPrueba::LVInscripcionDblClick()
{
    const QList<TInscripcion *> seleccion = InscripcionesSeleccionadas();
    if (seleccion.isEmpty())
        return;
    const int id = seleccion.first()->inscripcion_id;
    EditarInscripcion(*seleccion.first(), 0, 1);
    if (QTreeWidgetItem *item = filas_.value(id)) {
        LVInscripcion->clearSelection();
        item->setSelected(true);
        LVInscripcion->setCurrentItem(item);
        LVInscripcion->scrollToItem(item);
    }
}

void TFrmPrueba::BtnInscribirClick()
{
    if (Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede modificar la configuracion"));
        return;
    }
    if (!Servicios().Disponible(TServicioPrueba::InscribirPilotos))
        return;
    try {
        // The list is reloaded only if the service reports true; otherwise it stays as it was.
        if (Servicios().InscribirPilotos(Prueba()))
            CargarInscripciones();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

void TFrmPrueba::BtnImportarClick()
{
    if (Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede modificar la configuracion"));
        return;
    }
    const QString fichero = platform::OpenFileName(this, Translate("Importar"), QString(),
                                                   Translate("Archivos CSV (*.csv);;Archivos de texto (*.txt);;Todos los archivos (*)"));
    if (!fichero.isEmpty())
        ImportarFichero(fichero);
}

// Runs the import assistant on a file already chosen. The file is loaded first, so one that cannot
// be loaded ends here without opening the dialog.
void TFrmPrueba::ImportarFichero(const QString &fichero)
{
    TFrmImportarPilotos asistente(resultados_->Datos(), Servicios(), this);
    if (!asistente.CargarFichero(fichero))
        return;
    asistente.SetPrueba(this);
    asistente.exec();
}

// The selection, for operations that a finished race does not allow. An empty result means either
// a closed race, already announced here, or nothing selected, so callers just stop without a
// message of their own.
QList<TInscripcion *> TFrmPrueba::SeleccionModificable() const
{
    if (Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede modificar la configuracion"));
        return {};
    }
    return InscripcionesSeleccionadas();
}

void TFrmPrueba::BtnBorrarClick()
{
    // By id: the entries may be read again while the question is open.
    QList<int> ids;
    for (const TInscripcion *e : SeleccionModificable())
        ids << e->inscripcion_id;
    if (ids.isEmpty())
        return;
    if (platform::Prompt(platform::PromptKind::Question, Translate("¿Desea eliminar todas las inscripciones seleccionadas?"),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    TDatos &datos = resultados_->Datos();
    // The starting stage is read once, and the heats are renumbered for that stage.
    const int etapa = resultados_->EtapaInicial();
    try {
        CursorEspera espera;
        platform::SqlTransaction t(datos.DB());
        for (int id : std::as_const(ids)) {
            TInscripcion *e = resultados_->Inscripciones.Buscar(id);
            if (!e)
                continue;
            // The heat is read before the entry is deleted, and the entry leaves the list before
            // the renumbering, so that its old heat is numbered without it. Deleting two entries
            // of heat 3 renumbers heat 3 twice, the second time without either.
            const int manga = e->GetManga(etapa);
            e->Eliminar(datos.DB());
            resultados_->Inscripciones.removeOne(e);
            if (manga > 0)
                datos.NumerarDorsalesManga(resultados_->Inscripciones, Prueba().prueba_id, manga, etapa);
        }
        t.Commit();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // Needed after a failure too: entries may already have left the list in memory although the
    // deletion was not committed.
    CargarInscripciones();
}

// Return edits, minus enters drivers and period deletes. The last two go straight to the button
// handlers, which check for a closed race themselves.
void TFrmPrueba::LVInscripcionKeyDown(int tecla)
{
    if (tecla == Qt::Key_Return) {
        if (Servicios().Disponible(TServicioPrueba::DialogoInscripcion))
            BtnPropiedadesClick();
    } else if (tecla == Qt::Key_Minus) {
        BtnInscribirClick();
    } else if (tecla == Qt::Key_Period) {
        BtnBorrarClick();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Heats

void TFrmPrueba::BtnDistribuirClick()
{
    ResultadosPrueba &r = *resultados_;
    if (r.Inscripciones.isEmpty())
        return;
    if (Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede modificar la configuracion"));
        return;
    }
    // The first distribution erases nothing: it asks nothing.
    if (HayDistribucion(r.Datos().DB(), Prueba().prueba_id) &&
        platform::Prompt(platform::PromptKind::Question,
                         Translate("¿Desea reiniciar la distribución de pilotos?. Se eliminará TODA la información de "
                                   "cualquier carrera disputada"),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    // The numbering below goes through the rows, so a list limited to matches would leave entries
    // without a number.
    ChkMostrarCoincidencias->setChecked(false);
    // The reloaded race is shown once, at the end, not also while the validation report is on screen.
    const QScopedValueRollback<bool> enCurso(ordenEnCurso_, true);
    try {
        CursorEspera espera;
        // Race numbers are given here only when SiguienteDorsal returns 0; otherwise this step is
        // skipped.
        if (r.Datos().SiguienteDorsal(Prueba().prueba_id) == 0) {
            // Numbered in the order shown.
            TListaInscripciones filas;
            for (int i = 0; i < LVInscripcion->topLevelItemCount(); ++i)
                if (TInscripcion *e = InscripcionDeItem(LVInscripcion->topLevelItem(i)))
                    filas << e;
            NumerarDorsales(filas, r.Datos().DB());
        }
        r.RecargarReservaClub();
        r.GenerarMangas(EPilotosSeriePremanga->text(), EPilotosSerie->text());
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    CargarInscripciones();
    ValidarEtapaInicial(false);
    // Picks the node to show. Starting stage 1 outside the Q format goes to the heats
    // classification; in other cases it is the list of that stage, so stage 0 takes
    // ListasEtapa[0]. A stage beyond the lists passes a null list.
    const int b = r.EtapaInicial();
    NodoCarrera *nodo = b == 1 && !r.EsFormatoQ() ? r.NodoDeLista(&r.ClasificacionMangas)
                                                  : r.NodoDeLista(size_t(b) < r.ListasEtapa.size() ? r.ListasEtapa[size_t(b)].get() : nullptr);
    QTreeWidgetItem *item = ItemDeNodo(nodo);
    // Selected silently and before the page changes, so that the node is not shown once for the
    // selection and again for the page. If the races page is already open there is no page change
    // to rely on, and the check below decides.
    if (item && PageControl1->currentIndex() != 2) {
        // The races page, on opening, shows the node selected in the tree: the one to show.
        const QSignalBlocker bloqueo(TVCarreras);
        TVCarreras->setCurrentItem(item);
    }
    PageControl1->setCurrentIndex(2);
    if (item)
        item->setExpanded(true);
    // True when the page change has already shown this node with current data: it is selected in
    // the tree and in the results, and the stamp of what is on screen is for it and has not
    // expired. Otherwise it is shown explicitly, even if there is no tree item.
    const bool mostrado = item && TVCarreras->currentItem() == item && resultados_->Seleccionado() == nodo &&
                          selloMostrado_.Nodo == r.ClaveDe(nodo) && !r.Caducada(selloMostrado_);
    if (!mostrado)
        SeleccionarNodo(nodo);
}

}  // namespace manager

namespace manager {

// Writes the entries to a temporary page, opens it and returns its path. If writing fails the
// error is shown, the path is empty and nothing is reloaded. The page is written before the
// reload, from the entries then in memory.
QString TFrmPrueba::GenerarHTML1Click()
{
    ResultadosPrueba &r = Resultados();
    const QString fichero = FicheroTemporalHtml();
    try {
        GrabarFicheroLista(fichero, PaginaInscripciones(Prueba().TituloCampeonato, Prueba().nombre, r.Inscripciones,
                                                        Servicios().LogoImpresion()));
    } catch (const std::exception &e) {
        platform::ShowError(QString::fromUtf8(e.what()));
        return {};
    }
    CargarInscripciones();
    Servicios().AbrirPaginaTemporal(fichero);
    // The reloaded entries get their conflict marks again, without a report.
    ValidarEtapaInicial(true);
    // The validation changes the entries, not the rows; this brings the conflict icons to the
    // list.
    ActualizarListaInscripciones();
    return fichero;
}

// Validates the entries against the first heat of the starting stage. When silenciosa is true the
// report is left out, as after a reload; BtnDistribuirClick passes false to have it.
void TFrmPrueba::ValidarEtapaInicial(bool silenciosa)
{
    ResultadosPrueba &r = Resultados();
    const int etapa = r.EtapaInicial();
    // Covers a stage outside the vector and one without heats, so front() below has an element.
    // With stage 1 and a single stored stage, 1 >= 1 returns; a negative stage becomes a huge
    // size_t and returns as well.
    if (size_t(etapa) >= r.MangasEtapa.size() || r.MangasEtapa[size_t(etapa)].empty())
        return;
    try {
        r.ValidarInscripciones(!silenciosa, r.MangasEtapa[size_t(etapa)].front().get(), true, silenciosa);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

}  // namespace manager
