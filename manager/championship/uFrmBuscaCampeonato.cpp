/*
 * Lists championships filtered by class and name, and opens, creates or deletes them. Buscar
 * refills the list from the database and stores each row's id, colour and date as item data, which
 * sorting, painting and Seleccionado read later. The constructor doesn't search, so whoever
 * creates the finder calls Buscar for the first list. It works either as a plain window, which
 * hands ids to the AbrirCampeonato callback, or inside the dialog of Elegir, where eligiendo_
 * makes opening a row mean choosing it. An id of 0 stands for no selection, and for a new
 * championship when given to AbrirCampeonato.
 */
#include "uFrmBuscaCampeonato.h"

#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "VclColor.h"
#include "uClases.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormCampeonato.h"
#include "uFormatW.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

namespace {

// The sort column is one for every finder of the program.
int ColumnaOrden = 0;

// The id and the colour are kept on column 0 whichever column is sorted, and the date on column 2,
// the one that shows it.
constexpr int kRolId = Qt::UserRole;
constexpr int kRolColor = Qt::UserRole + 1;
// A date column sorts by the date, not by the text the user's locale gives it.
constexpr int kRolFechaCampeonato = Qt::UserRole + 2;

// Rows compare by the text of the sort column, whatever its case.
class FilaCampeonato : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &otra) const override
    {
        const int c = treeWidget() ? treeWidget()->sortColumn() : 0;
        // Only the date column carries this role. A championship without races stores a null date
        // there, which Qt orders before any real one, so those rows come first in ascending order.
        if (data(c, kRolFechaCampeonato).isValid() || otra.data(c, kRolFechaCampeonato).isValid())
            return data(c, kRolFechaCampeonato).toDate() < otra.data(c, kRolFechaCampeonato).toDate();
        return text(c).compare(otra.text(c), Qt::CaseInsensitive) < 0;
    }
};

void PintarFilas(QTreeWidget *lista)
{
    // Goes first, so that the rows with a colour of their own are painted over it. Stripes depend
    // on the position of each row, so this function must run again after every sort.
    ColorearFilasAlternas(lista);
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *fila = lista->topLevelItem(i);
        const auto color = platform::TColor(fila->data(0, kRolColor).toInt());
        // clBtnFace is the value Buscar stores when a championship has no usable colour, and such
        // rows keep the look given above.
        if (color == platform::clBtnFace)
            continue;
        const QColor texto = platform::ToQColor(platform::TColor(ColorTextoSobreFondo(color)));
        for (int c = 0; c < lista->columnCount(); ++c) {
            fila->setBackground(c, platform::ToQColor(color));
            fila->setForeground(c, texto);
        }
    }
}

}  // namespace

TFrmBuscaCampeonato::TFrmBuscaCampeonato(TDatos &datos, QWidget *parent) : QWidget(parent), datos_(datos)
{
    setObjectName(QStringLiteral("FrmBuscaCampeonato"));
    setWindowTitle(platform::Translate("Buscar campeonato"));
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    CBClase = new QComboBox(this);
    CBClase->setObjectName(QStringLiteral("CBClase"));
    CBClase->setMinimumWidth(140);
    ENombre = new QLineEdit(this);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    BuscaCampenato = new QPushButton(platform::Translate("&Buscar"), this);
    BuscaCampenato->setObjectName(QStringLiteral("BuscaCampenato"));
    auto boton = [this](const QString &nombre, const QString &texto) {
        auto *b = new QToolButton(this);
        b->setObjectName(nombre);
        b->setText(texto);
        return b;
    };
    BtnNuevo = boton(QStringLiteral("BtnNuevo"), platform::Translate("&Nuevo"));
    BtnPropiedades = boton(QStringLiteral("BtnPropiedades"), platform::Translate("&Propiedades"));
    BtnEliminar = boton(QStringLiteral("BtnEliminar"), platform::Translate("&Eliminar"));
    panel->addWidget(new QLabel(platform::Translate("Clase"), this));
    panel->addWidget(CBClase);
    panel->addWidget(new QLabel(platform::Translate("Nombre"), this));
    panel->addWidget(ENombre, 1);
    panel->addWidget(BuscaCampenato);
    panel->addWidget(BtnNuevo);
    panel->addWidget(BtnPropiedades);
    panel->addWidget(BtnEliminar);
    layout->addLayout(panel);

    LVCampeonato = new QTreeWidget(this);
    LVCampeonato->setObjectName(QStringLiteral("LVCampeonato"));
    LVCampeonato->setRootIsDecorated(false);
    LVCampeonato->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVCampeonato->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVCampeonato->setHeaderLabels({platform::Translate("Clase"), platform::Translate("Campeonato"),
                                   platform::Translate("Fecha")});
    LVCampeonato->setStyleSheet(QStringLiteral("QTreeWidget { background: #E7E7E7; }"));
    // The header only reports clicks, which Ordenar handles. The tree's automatic sorting stays
    // off, so rows added by Buscar keep the order of the query.
    LVCampeonato->header()->setSectionsClickable(true);
    LVCampeonato->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(LVCampeonato, 1);

    auto *menu = new QMenu(this);
    QAction *propiedades = menu->addAction(platform::Translate("&Propiedades"));
    propiedades->setObjectName(QStringLiteral("Propiedades1"));
    QAction *eliminar = menu->addAction(platform::Translate("&Eliminar"));
    eliminar->setObjectName(QStringLiteral("Eliminar1"));
    QAction *nuevo = menu->addAction(platform::Translate("&Nuevo"));
    nuevo->setObjectName(QStringLiteral("Nuevo1"));
    connect(LVCampeonato, &QWidget::customContextMenuRequested, this, [this, menu, propiedades, eliminar](const QPoint &p) {
        // Set each time the menu opens, since the actions don't follow the selection as the
        // buttons do. Nuevo needs no selection and stays enabled.
        propiedades->setEnabled(Seleccionado() != 0);
        eliminar->setEnabled(Seleccionado() != 0);
        // The point arrives in coordinates of the viewport, not of the whole widget, so it is the
        // viewport that maps it.
        menu->popup(LVCampeonato->viewport()->mapToGlobal(p));
    });
    connect(propiedades, &QAction::triggered, this, &TFrmBuscaCampeonato::Abrir);
    connect(eliminar, &QAction::triggered, this, &TFrmBuscaCampeonato::Eliminar);
    auto abrirNuevo = [this] {
        if (AbrirCampeonato)
            AbrirCampeonato(0);
    };
    connect(nuevo, &QAction::triggered, this, abrirNuevo);
    connect(BtnNuevo, &QToolButton::clicked, this, abrirNuevo);
    connect(BtnPropiedades, &QToolButton::clicked, this, &TFrmBuscaCampeonato::Abrir);
    connect(BtnEliminar, &QToolButton::clicked, this, &TFrmBuscaCampeonato::Eliminar);
    connect(BuscaCampenato, &QPushButton::clicked, this, &TFrmBuscaCampeonato::Buscar);
    connect(ENombre, &QLineEdit::returnPressed, this, &TFrmBuscaCampeonato::Buscar);
    connect(LVCampeonato, &QTreeWidget::itemDoubleClicked, this, &TFrmBuscaCampeonato::Abrir);
    connect(LVCampeonato, &QTreeWidget::itemSelectionChanged, this, &TFrmBuscaCampeonato::ActualizarBotones);
    connect(LVCampeonato->header(), &QHeaderView::sectionClicked, this, &TFrmBuscaCampeonato::Ordenar);

    if (datos_.Abierta())
        timing::Clases.Cargar(datos_.DB());
    timing::Clases.LlenarCombo(CBClase);
    if (CBClase->count() > 0)
        CBClase->setCurrentIndex(0);
    // Connected only after the combo is filled and set to its first entry, otherwise those changes
    // would already start searches from the constructor.
    connect(CBClase, &QComboBox::currentIndexChanged, this, &TFrmBuscaCampeonato::Buscar);
    ActualizarBotones();
    resize(640, 420);
}

void TFrmBuscaCampeonato::Buscar()
{
    platform::ShowingErrors([this] {
        // The subquery finds the first race of each championship. SQLite's date() reads a number
        // as a Julian day, so a fecha of 45292 becomes 2460310.5 and gives 2024-01-01. Without
        // races the minimum is null and so is the date, but the row is still listed.
        QString sql = QStringLiteral(
            "SELECT a.campeonato_id, b.nombre AS clase, a.nombre, (SELECT date(min(p.fecha) + 2415018.5) FROM PRUEBA p "
            "WHERE p.campeonato_id=a.campeonato_id) AS fecha, a.color FROM CAMPEONATO a, CLASE b WHERE "
            "a.clase_id=b.clase_id");
        platform::SqlBindings parametros;
        if (!ENombre->text().isEmpty()) {
            // SIN_ACENTOS is not built into SQLite, so the connection must provide it. It is
            // applied to the stored name, as PatronSinAcentos is to the typed text, so that both
            // sides compare alike.
            sql += QStringLiteral(" AND SIN_ACENTOS(a.nombre) GLOB :patron");
            // The stars at both ends let the text match anywhere in the name. It is bound as a
            // parameter, so quotes typed by the user can't break the statement.
            const QString patron = QStringLiteral("*") + PatronSinAcentos(ENombre->text()) + QStringLiteral("*");
            parametros.append(qMakePair(QStringLiteral(":patron"), QVariant(patron)));
        }
        // The first entry and those without a positive id add no condition, so every class is
        // listed.
        if (CBClase->currentIndex() > 0 && CBClase->currentData().toInt() > 0) {
            sql += QStringLiteral(" AND a.clase_id=:clase");
            parametros.append(qMakePair(QStringLiteral(":clase"), QVariant(CBClase->currentData().toInt())));
        }
        // Each search lists the highest id first, whatever column was sorted before.
        sql += QStringLiteral(" ORDER BY a.campeonato_id DESC");
        platform::SqlQuery q(datos_.DB(), sql);
        q.Bind(parametros).Exec();
        LVCampeonato->setUpdatesEnabled(false);
        // The old rows go only once the query has run, so an exception from it leaves the previous
        // list in place.
        LVCampeonato->clear();
        while (q.Next()) {
            const QDate inicio = QDate::fromString(q.Value(3).toString(), Qt::ISODate);
            auto *fila = new FilaCampeonato(LVCampeonato, {q.Value(1).toString(), q.Value(2).toString(), TextoFecha(inicio)});
            // Stored even when the date is null, because the comparison of rows recognises the
            // date column by this role.
            fila->setData(2, kRolFechaCampeonato, inicio);
            fila->setData(0, kRolId, q.Value(0).toInt());
            fila->setData(0, kRolColor, int(platform::StringToColor(q.Value(4).toString().trimmed(), platform::clBtnFace)));
        }
        PintarFilas(LVCampeonato);
        // Every class, name and date whole: a column as wide as its longest text (the list scrolls sideways when
        // the window is narrower).
        for (int c = 0; c < LVCampeonato->columnCount(); ++c)
            LVCampeonato->resizeColumnToContents(c);
        LVCampeonato->setUpdatesEnabled(true);
    });
    // Outside the guarded block, so the buttons match the selection even when the search failed.
    ActualizarBotones();
}

void TFrmBuscaCampeonato::Ordenar(int columna)
{
    // A click on the current column turns the order round, and a click on another starts it
    // ascending: clicking column 2 and then 2 again gives ascending, then descending. The column
    // is shared with the other finders, while the direction is kept in orden_.
    if (columna == ColumnaOrden)
        orden_ = orden_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else {
        ColumnaOrden = columna;
        orden_ = Qt::AscendingOrder;
    }
    LVCampeonato->sortItems(ColumnaOrden, orden_);
    // The rows have moved, so the stripes have to be laid again.
    PintarFilas(LVCampeonato);
}

int TFrmBuscaCampeonato::Seleccionado() const
{
    const QList<QTreeWidgetItem *> filas = LVCampeonato->selectedItems();
    return filas.isEmpty() ? 0 : filas.first()->data(0, kRolId).toInt();
}

void TFrmBuscaCampeonato::ActualizarBotones()
{
    BtnPropiedades->setEnabled(Seleccionado() != 0);
    BtnEliminar->setEnabled(Seleccionado() != 0);
}

void TFrmBuscaCampeonato::Abrir()
{
    const int id = Seleccionado();
    if (id == 0)
        return;
    // In the choosing dialog the signal accepts it, and Elegir then reads the selected id itself.
    // AbrirCampeonato isn't called in that case, even if it is set.
    if (eligiendo_)
        Q_EMIT Elegido();
    else if (AbrirCampeonato)
        AbrirCampeonato(id);
}

// Asks twice before touching anything. The result tells whether the rows were deleted, whatever
// the user answers about the folder.
bool TFrmBuscaCampeonato::Eliminar()
{
    const QList<QTreeWidgetItem *> filas = LVCampeonato->selectedItems();
    if (filas.isEmpty())
        return false;
    const int id = filas.first()->data(0, kRolId).toInt();
    const QString nombre = filas.first()->text(ColNombre);
    if (!platform::AskYesNo(nombre + QStringLiteral(": ") +
                            platform::Translate("¿Desea eliminar el campeonato?. Se borrará toda la información de "
                                                "pruebas y clasificaciones.")) ||
        !platform::AskYesNo(platform::Translate("¿Estas seguro? Esta operación no se puede deshacer.")))
        return false;
    bool eliminado = false;
    QString carpeta;
    platform::ShowingErrors([&] {
        // The folder is named while the row still tells its class and name.
        try {
            TCampeonato c;
            // With a blank name carpeta stays empty, so no folder is worked out from it or offered
            // for deletion.
            if (c.Cargar(datos_.DB(), id) && !c.nombre.trimmed().isEmpty())
                carpeta = c.CarpetaEn(datos_.Carpeta());
        } catch (const std::exception &) {
            // The rows go all the same; the folder is left alone.
        }
        datos_.EliminarCampeonato(id);
        // Reached only if the deletion didn't throw. Otherwise the folder question is skipped and
        // false is returned.
        eliminado = true;
    });
    // The web files and race folders go to the trash only when the user says so.
    if (eliminado && !carpeta.isEmpty() && QFileInfo(carpeta).isDir() &&
        platform::AskYesNo(FormatW(platform::Translate("¿Desea eleminar la carpeta \"%s\" y todo su contenido?"), {carpeta}))) {
        CursorEspera espera;
        EliminarCarpeta(carpeta, datos_.Carpeta());
    }
    // Starts after the last question, so the wait cursor isn't up while the user is being asked.
    CursorEspera espera;
    // Reads the list again with the same filters, also after a failed deletion, so it shows what
    // the database holds now.
    Buscar();
    return eliminado;
}

int TFrmBuscaCampeonato::Elegir(TDatos &datos, QWidget *padre)
{
    QDialog dialogo(padre);
    dialogo.setObjectName(QStringLiteral("ElegirCampeonato"));
    dialogo.setWindowTitle(platform::Translate("Buscar campeonato"));
    auto *layout = new QVBoxLayout(&dialogo);
    // The finder belongs to the local dialog and is destroyed with it on return, so the id has to
    // be read before this function ends.
    auto *buscador = new TFrmBuscaCampeonato(datos, &dialogo);
    buscador->eligiendo_ = true;
    layout->addWidget(buscador);
    auto *botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    layout->addWidget(botones);
    connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    connect(buscador, &TFrmBuscaCampeonato::Elegido, &dialogo, &QDialog::accept);
    buscador->Buscar();
    if (dialogo.exec() != QDialog::Accepted)
        return 0;
    // Accepting with no row selected gives 0, the same as cancelling, so callers need to test only
    // for that.
    return buscador->Seleccionado();
}

void TFrmBuscaCampeonato::changeEvent(QEvent *evento)
{
    // Qt sends this event when a translator is installed or removed, and the texts set in the
    // constructor don't change by themselves. The base class gets the event in any case.
    if (evento->type() == QEvent::LanguageChange)
        platform::RetraducirVentana(this);
    QWidget::changeEvent(evento);
}

}  // namespace manager
