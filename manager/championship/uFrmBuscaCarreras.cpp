/*
 * Runs a date-bounded query over the races, joined with their class, championship and event names,
 * and fills a list whose rows keep the values that opening and deleting need. The constructor
 * builds the widgets and fills the class combo but runs no search, so the list stays empty until
 * Buscar is called. Buscar and Ordenar share the sort column and direction, which outlive each
 * search. Abrir and Eliminar act on the list's current row and reach race windows through
 * callbacks that the owner sets. Eliminar ends with a new search.
 */
#include "uFrmBuscaCarreras.h"

#include "ListaArrastreIds.h"
#include "Prompt.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uClases.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormCampeonato.h"
#include "uFormatW.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace manager {

namespace {

// The race's championship id, kept in column 0 as the query gave it: it stays null for a race
// outside any championship, and Eliminar tests for that.
constexpr int kRolCampeonato = Qt::UserRole;
// The date column sorts by the day count, not by the text the user's locale gives it.
constexpr int kRolFechaCarrera = Qt::UserRole + 1;

// Ids compare as numbers, the other columns by their text whatever its case.
class FilaCarrera : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Called by sortItems for each pair it compares. Ids go through toInt because as text "10"
    // would come before "9".
    bool operator<(const QTreeWidgetItem &otra) const override
    {
        // A row outside a tree has no sort column, so it is compared by column 0, the id.
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (c == TFrmBuscaCarreras::ColId)
            return text(c).toInt() < otra.text(c).toInt();
        if (c == TFrmBuscaCarreras::ColFecha)
            return data(c, kRolFechaCarrera).toDouble() < otra.data(c, kRolFechaCarrera).toDouble();
        return text(c).compare(otra.text(c), Qt::CaseInsensitive) < 0;
    }
};

}  // namespace

TFrmBuscaCarreras::TFrmBuscaCarreras(TDatos &datos, QWidget *parent) : QWidget(parent), datos_(datos)
{
    setObjectName(QStringLiteral("FrmBuscaCarreras"));
    setWindowTitle(platform::Translate("Búsqueda de carreras"));
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    CBClase = new QComboBox(this);
    CBClase->setObjectName(QStringLiteral("CBClase"));
    CBClase->setMinimumWidth(120);
    ENombre = new QLineEdit(this);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    // Both date boxes use the program's own date format, the one FormatoFecha gives.
    auto fecha = [this](const QString &nombre, const QDate &dia) {
        auto *d = new QDateEdit(dia, this);
        d->setObjectName(nombre);
        d->setCalendarPopup(true);
        d->setDisplayFormat(FormatoFecha());
        return d;
    };
    const QDate hoy = QDate::currentDate();
    // Buscar counts both end days, so the range offered at first spans 61 calendar days: today and
    // the 60 before it.
    dtDesde = fecha(QStringLiteral("dtDesde"), hoy.addDays(-60));
    dtHasta = fecha(QStringLiteral("dtHasta"), hoy);
    BuscaCarrera = new QPushButton(platform::Translate("&Buscar"), this);
    BuscaCarrera->setObjectName(QStringLiteral("BuscaCarrera"));
    // The buddy makes the label's & shortcut move the focus to its field.
    auto etiqueta = [this](const char *texto, QWidget *campo) {
        auto *l = new QLabel(platform::Translate(texto), this);
        l->setBuddy(campo);
        return l;
    };
    panel->addWidget(etiqueta("Cl&ase", CBClase));
    panel->addWidget(CBClase);
    panel->addWidget(etiqueta("&Nombre", ENombre));
    panel->addWidget(ENombre, 1);
    panel->addWidget(etiqueta("Desde", dtDesde));
    panel->addWidget(dtDesde);
    panel->addWidget(etiqueta("Hasta", dtHasta));
    panel->addWidget(dtHasta);
    panel->addWidget(BuscaCarrera);
    layout->addLayout(panel);

    // The function tells the list how to read a row's id. It relies on ColId holding the bare
    // number, as Buscar writes it.
    Lista = new TListaArrastreIds([](const QTreeWidgetItem &f) { return f.text(ColId).toInt(); }, this);
    Lista->setObjectName(QStringLiteral("Q"));
    Lista->setRootIsDecorated(false);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setHeaderLabels({platform::Translate("Id"), platform::Translate("Fecha"), platform::Translate("Clase"),
                            platform::Translate("Prueba"), platform::Translate("Campeonato"),
                            platform::Translate("Evento")});
    // Sorting is driven by hand: clickable sections emit sectionClicked, which leads to Ordenar,
    // and the arrow is set here to match the starting column and direction.
    Lista->header()->setSectionsClickable(true);
    Lista->header()->setSortIndicatorShown(true);
    Lista->header()->setSortIndicator(columnaOrden_, orden_);
    // Without this policy customContextMenuRequested is not emitted and the menu below would not
    // open.
    Lista->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(Lista, 1);

    auto *menu = new QMenu(this);
    QAction *abrir = menu->addAction(platform::Translate("Abrir"));
    abrir->setObjectName(QStringLiteral("MenuAbrir"));
    QAction *eliminar = menu->addAction(platform::Translate("Eliminar"));
    eliminar->setObjectName(QStringLiteral("MenuEliminar"));
    // The point comes in the viewport's coordinates, so the viewport maps it to the screen. The
    // same menu is reused each time, and its actions are enabled afresh from the selection before
    // it pops up.
    connect(Lista, &QWidget::customContextMenuRequested, this, [this, menu, abrir, eliminar](const QPoint &p) {
        const bool hay = !Lista->selectedItems().isEmpty();
        abrir->setEnabled(hay);
        eliminar->setEnabled(hay);
        menu->popup(Lista->viewport()->mapToGlobal(p));
    });
    connect(abrir, &QAction::triggered, this, &TFrmBuscaCarreras::Abrir);
    connect(eliminar, &QAction::triggered, this, &TFrmBuscaCarreras::Eliminar);
    connect(BuscaCarrera, &QPushButton::clicked, this, &TFrmBuscaCarreras::Buscar);
    connect(ENombre, &QLineEdit::returnPressed, this, &TFrmBuscaCarreras::Buscar);
    connect(Lista, &QTreeWidget::itemDoubleClicked, this, &TFrmBuscaCarreras::Abrir);
    connect(Lista->header(), &QHeaderView::sectionClicked, this, &TFrmBuscaCarreras::Ordenar);

    // The classes are read only when a database is open. The combo is filled in both cases, with
    // whatever timing::Clases holds.
    if (datos_.Abierta())
        timing::Clases.Cargar(datos_.DB());
    timing::Clases.LlenarCombo(CBClase);
    // Buscar takes the first entry as "no class filter", so the finder starts by looking in all
    // classes.
    if (CBClase->count() > 0)
        CBClase->setCurrentIndex(0);
    resize(760, 440);
}

// Text and bindings grow together: each optional filter adds its clause and its value in the same
// block, and what the user types travels as a bound value, not inside the SQL. The old rows are
// cleared after Exec, so an error thrown there leaves the previous list in place.
void TFrmBuscaCarreras::Buscar()
{
    platform::ShowingErrors([this] {
        // The outer joins keep races that lack a class, a championship or an event. The inner
        // query groups by race, so one linked to the events "Abril" and "Mayo" gives a single row
        // showing "Abril", not two rows.
        QString sql = QStringLiteral(
            "SELECT p.prueba_id, p.fecha, l.nombre, p.nombre, c.nombre, x.evento, c.campeonato_id FROM PRUEBA p "
            "LEFT OUTER JOIN CLASE l ON p.clase_id=l.clase_id LEFT OUTER JOIN CAMPEONATO c ON "
            "p.campeonato_id=c.campeonato_id LEFT OUTER JOIN (SELECT ep.prueba_id, min(e.nombre) AS evento FROM EVENTO e "
            "INNER JOIN EVENTO_PRUEBA ep ON e.evento_id=ep.evento_id GROUP BY ep.prueba_id) x ON x.prueba_id=p.prueba_id "
            "WHERE p.fecha>=:desde AND p.fecha<:hasta");
        // Whole days: the last day's races count whatever their hour.
        platform::SqlBindings parametros{
            {QStringLiteral(":desde"), FechaSQL(false, QDateTime(dtDesde->date(), QTime(0, 0)))},
            {QStringLiteral(":hasta"), FechaSQL(false, QDateTime(dtHasta->date().addDays(1), QTime(0, 0)))}};
        // The stars let the text match anywhere in the name. The stored name goes through
        // SIN_ACENTOS and the typed one through PatronSinAcentos, so a change to one needs the
        // same change in the other. An empty box adds no clause.
        if (!ENombre->text().isEmpty()) {
            sql += QStringLiteral(" AND SIN_ACENTOS(p.nombre) GLOB :patron");
            parametros.append(qMakePair(QStringLiteral(":patron"),
                                        QVariant(QStringLiteral("*") + PatronSinAcentos(ENombre->text()) +
                                                 QStringLiteral("*"))));
        }
        // The first entry never filters, whatever its data holds, and neither does an entry
        // without a positive id.
        if (CBClase->currentIndex() > 0 && CBClase->currentData().toInt() > 0) {
            sql += QStringLiteral(" AND l.clase_id=:clase");
            parametros.append(qMakePair(QStringLiteral(":clase"), QVariant(CBClase->currentData().toInt())));
        }
        // The sort below replaces this order except among rows equal in the chosen column, which
        // stay newest first.
        sql += QStringLiteral(" ORDER BY p.fecha DESC");
        platform::SqlQuery q(datos_.DB(), sql);
        q.Bind(parametros).Exec();
        Lista->setUpdatesEnabled(false);
        Lista->clear();
        while (q.Next()) {
            // A null date gives an invalid moment and an empty cell instead of a made-up day.
            const QDateTime momento = q.Value(1).isNull() ? QDateTime() : platform::FromDayCount(q.Value(1).toDouble());
            const QString fecha = momento.isValid() ? TextoFecha(momento.date()) + QLatin1Char(' ') +
                                                          momento.time().toString(QStringLiteral("HH:mm"))
                                                    : QString();
            // Giving the list as parent appends the row and hands its ownership to the list. It
            // has to be a FilaCarrera, or the sort would use the stock comparison.
            auto *fila = new FilaCarrera(Lista, {q.Value(0).toString(), fecha, q.Value(2).toString(),
                                                 q.Value(3).toString(), q.Value(4).toString(), q.Value(5).toString()});
            fila->setData(0, kRolCampeonato, q.Value(6));
            fila->setData(ColFecha, kRolFechaCarrera, q.Value(1).toDouble());
            // The tooltip holds the day without the hour. Eliminar reads it back for its question,
            // so changing this text changes that one too.
            fila->setData(ColFecha, Qt::ToolTipRole, TextoFecha(momento.date()));
        }
        // The order the user chose holds across searches.
        Lista->sortItems(columnaOrden_, orden_);
        // Runs after the sort, as in Ordenar, because sorting moves the rows.
        ColorearFilasAlternas(Lista);
        // The last column is left out because the header stretches it over the remaining width.
        for (int c = 0; c < Lista->columnCount() - 1; ++c)
            Lista->resizeColumnToContents(c);
        Lista->setUpdatesEnabled(true);
    });
}

// From the initial descending date order, a click on the date turns it ascending, and a click on
// the race name then sorts by name, ascending. Both fields are set before sorting, so the next
// Buscar repeats this order.
void TFrmBuscaCarreras::Ordenar(int columna)
{
    if (columna == columnaOrden_)
        orden_ = orden_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else {
        columnaOrden_ = columna;
        orden_ = Qt::AscendingOrder;
    }
    Lista->sortItems(columnaOrden_, orden_);
    Lista->header()->setSortIndicator(columnaOrden_, orden_);
    ColorearFilasAlternas(Lista);
}

// Walks the rows from top to bottom instead of asking for selectedItems, whose order need not be
// the one on screen.
QList<int> TFrmBuscaCarreras::Seleccionadas() const
{
    QList<int> ids;
    for (int i = 0; i < Lista->topLevelItemCount(); ++i)
        if (Lista->topLevelItem(i)->isSelected())
            ids << Lista->topLevelItem(i)->text(ColId).toInt();
    return ids;
}

// Opens one race even when several are selected. The current row can be unselected, for example
// after a Ctrl+click that removes it from the selection, and then nothing opens.
void TFrmBuscaCarreras::Abrir()
{
    QTreeWidgetItem *fila = Lista->currentItem();
    if (!fila || !fila->isSelected())
        return;
    if (AbrirPrueba)
        AbrirPrueba(fila->text(ColId).toInt());
}

bool TFrmBuscaCarreras::Eliminar()
{
    QTreeWidgetItem *fila = Lista->currentItem();
    if (!fila)
        return false;
    // Both ids are copied out of the row before anything else happens, since the row itself is
    // destroyed by the search at the end.
    const int id = fila->text(ColId).toInt();
    const QVariant campeonatoId = fila->data(0, kRolCampeonato);
    const QString pregunta = platform::Translate(
        "Va a eliminar la prueba \"%s\" con fecha %s. Se borrará toda la información del sistema y se descontarán los "
        "resultados del campeonato. ¿Está seguro?");
    // The two %s are filled in order: the race name first, then the day.
    if (!platform::AskYesNo(FormatW(pregunta, {fila->text(ColPrueba).trimmed(), fila->data(ColFecha, Qt::ToolTipRole).toString()})))
        return false;
    bool eliminada = false;
    platform::ShowingErrors([&] {
        if (CerrarPrueba)
            CerrarPrueba(id);
        // EliminarPrueba gets a null pointer when the race belongs to no championship. Otherwise
        // the loaded championship is owned here and lives until the deletion has ended.
        std::unique_ptr<TCampeonato> campeonato;
        if (!campeonatoId.isNull() && campeonatoId.toInt() > 0) {
            campeonato = std::make_unique<TCampeonato>();
            campeonato->Cargar(datos_.DB(), campeonatoId.toInt());
        }
        datos_.EliminarPrueba(campeonato.get(), id);
        // Reached only if nothing above threw, so a failed deletion returns false after its error
        // is shown.
        eliminada = true;
    });
    // The deleted race must not stay listed.
    Buscar();
    return eliminada;
}

void TFrmBuscaCarreras::changeEvent(QEvent *evento)
{
    if (evento->type() == QEvent::LanguageChange)
        platform::RetraducirVentana(this);
    QWidget::changeEvent(evento);
}

}  // namespace manager
