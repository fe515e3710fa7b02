/*
 * Lists the events dated on or after a chosen day, filtered by name if one is given, and keeps
 * each event's id hidden in its row. The constructor runs no search, so the owner or the user must
 * start the first one. Opening and creating go through the AbrirEvento callback, with an empty id
 * for a new event, and do nothing while it is unset. Borrar does the deletion itself through
 * TEvento and searches again after each event it handles. Buscar ends by bringing the buttons in
 * line with the list.
 */
#include "uFrmBuscaEventos.h"

#include "Exception.h"
#include "Prompt.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uEvento.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {

namespace {
// The event id sits under this role in column 0, because the list shows only date and name.
constexpr int kRolEvento = Qt::UserRole;
}

TFrmBuscaEventos::TFrmBuscaEventos(TDatos &datos, QWidget *parent) : QWidget(parent), datos_(datos)
{
    setObjectName(QStringLiteral("FrmBuscaEventos"));
    setWindowTitle(platform::Translate("Busca eventos"));
    auto *layout = new QVBoxLayout(this);
    auto *panel = new QHBoxLayout;
    // The search has a start but no end: events from the last 90 days are offered together with
    // those still to come.
    dtDesde = new QDateEdit(QDate::currentDate().addDays(-90), this);
    dtDesde->setObjectName(QStringLiteral("dtDesde"));
    dtDesde->setCalendarPopup(true);
    dtDesde->setDisplayFormat(FormatoFecha());
    ENombre = new QLineEdit(this);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    auto etiqueta = [this](const char *texto, QWidget *campo) {
        auto *l = new QLabel(platform::Translate(texto), this);
        l->setBuddy(campo);
        return l;
    };
    BuscaCampenato = new QPushButton(platform::Translate("&Buscar"), this);
    BuscaCampenato->setObjectName(QStringLiteral("BuscaCampenato"));
    auto boton = [this](const QString &nombre, const char *texto, QStyle::StandardPixmap icono) {
        auto *b = new QPushButton(style()->standardIcon(icono), platform::Translate(texto), this);
        b->setObjectName(nombre);
        return b;
    };
    BtnNuevo = boton(QStringLiteral("BtnNuevo"), "&Nuevo", QStyle::SP_FileIcon);
    BtnPropiedades = boton(QStringLiteral("BtnPropiedades"), "&Propiedades", QStyle::SP_DirOpenIcon);
    BtnEliminar = boton(QStringLiteral("BtnEliminar"), "&Eliminar", QStyle::SP_TrashIcon);
    panel->addWidget(etiqueta("&Desde", dtDesde));
    panel->addWidget(dtDesde);
    panel->addWidget(etiqueta("&Nombre", ENombre));
    panel->addWidget(ENombre, 1);
    panel->addWidget(BuscaCampenato);
    panel->addSpacing(12);
    panel->addWidget(BtnNuevo);
    panel->addWidget(BtnPropiedades);
    panel->addWidget(BtnEliminar);
    layout->addLayout(panel);

    QEvents = new QTreeWidget(this);
    QEvents->setObjectName(QStringLiteral("QEvents"));
    QEvents->setRootIsDecorated(false);
    // Several rows can be selected for Borrar and Seleccionados; Abrir uses just the current one.
    QEvents->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QEvents->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QEvents->setHeaderLabels({platform::Translate("Fecha"), platform::Translate("Nombre")});
    layout->addWidget(QEvents, 1);

    connect(BuscaCampenato, &QPushButton::clicked, this, &TFrmBuscaEventos::Buscar);
    connect(ENombre, &QLineEdit::returnPressed, this, &TFrmBuscaEventos::Buscar);
    connect(BtnNuevo, &QPushButton::clicked, this, &TFrmBuscaEventos::Nuevo);
    connect(BtnPropiedades, &QPushButton::clicked, this, &TFrmBuscaEventos::Abrir);
    connect(BtnEliminar, &QPushButton::clicked, this, &TFrmBuscaEventos::Borrar);
    connect(QEvents, &QTreeWidget::itemDoubleClicked, this, &TFrmBuscaEventos::Abrir);
    // Must come after the list and the buttons exist. The list is still empty, so Propiedades and
    // Eliminar start disabled.
    ActualizarBotones();
    resize(560, 400);
}

// Looks at whether there are rows, not at what is selected, so the handlers must cope with having
// no row to act on: Abrir returns and Borrar finds nothing to ask about.
void TFrmBuscaEventos::ActualizarBotones()
{
    const bool hay = QEvents->topLevelItemCount() > 0;
    BtnPropiedades->setEnabled(hay);
    BtnEliminar->setEnabled(hay);
}

// The name clause and its value are added together, so the bindings match the text of the query.
// Rows are cleared after Exec, so an error thrown there leaves the earlier list on screen.
void TFrmBuscaEventos::Buscar()
{
    platform::ShowingErrors([this] {
        // The bound value is midnight at the start of the chosen day, so that day's events count
        // whatever their hour.
        QString sql = QStringLiteral("SELECT evento_id, nombre, fecha FROM EVENTO WHERE fecha>=:desde");
        platform::SqlBindings parametros{
            {QStringLiteral(":desde"), FechaSQL(false, QDateTime(dtDesde->date(), QTime(0, 0)))}};
        // The stars find the text anywhere in the name, and both sides have their accents treated
        // before they are compared. An empty box leaves the name out of the query.
        if (!ENombre->text().isEmpty()) {
            sql += QStringLiteral(" AND SIN_ACENTOS(nombre) GLOB :patron");
            parametros.append(qMakePair(QStringLiteral(":patron"),
                                        QVariant(QStringLiteral("*") + PatronSinAcentos(ENombre->text()) +
                                                 QStringLiteral("*"))));
        }
        // Nothing sorts the list afterwards, so this is the order the user sees: newest first.
        sql += QStringLiteral(" ORDER BY fecha DESC");
        platform::SqlQuery q(datos_.DB(), sql);
        q.Bind(parametros).Exec();
        QEvents->clear();
        while (q.Next()) {
            const QString fecha =
                q.Value(2).isNull() ? QString() : TextoFecha(platform::FromDayCount(q.Value(2).toDouble()).date());
            auto *fila = new QTreeWidgetItem(QEvents, {fecha, q.Value(1).toString().trimmed()});
            // This trimmed text is the id that the callbacks and TEvento::Cargar receive later.
            fila->setData(0, kRolEvento, q.Value(0).toString().trimmed());
        }
        QEvents->resizeColumnToContents(0);
    });
    // Stands outside the error handling so that the buttons match the list after a failed search
    // too.
    ActualizarBotones();
}

// Goes through the rows in order instead of through selectedItems, which promises no order.
QStringList TFrmBuscaEventos::Seleccionados() const
{
    QStringList ids;
    for (int i = 0; i < QEvents->topLevelItemCount(); ++i)
        if (QEvents->topLevelItem(i)->isSelected())
            ids << QEvents->topLevelItem(i)->data(0, kRolEvento).toString();
    return ids;
}

// Serves the double click and the Propiedades button. The button can be pressed with no current
// row, hence the test.
void TFrmBuscaEventos::Abrir()
{
    QTreeWidgetItem *fila = QEvents->currentItem();
    if (!fila)
        return;
    if (AbrirEvento)
        AbrirEvento(fila->data(0, kRolEvento).toString());
}

void TFrmBuscaEventos::Nuevo()
{
    if (AbrirEvento)
        AbrirEvento(QString());
}

void TFrmBuscaEventos::Borrar()
{
    // Ids and names are copied first because Buscar, inside the loop, destroys every row. With
    // three events selected, the first deletion rebuilds the list and the other two are still
    // asked about from this copy.
    QList<QPair<QString, QString>> filas;
    for (int i = 0; i < QEvents->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *f = QEvents->topLevelItem(i); f->isSelected())
            filas.append({f->data(0, kRolEvento).toString(), f->text(1)});
    for (const auto &[id, nombre] : filas) {
        const platform::Button r =
            platform::Prompt(platform::PromptKind::Question,
                             platform::Translate("Va a eliminar el evento %1 ¿desea continuar?").arg(nombre.trimmed()),
                             {platform::Button::Yes, platform::Button::No});
        // No skips this event alone; the question for the next one still comes.
        if (r == platform::Button::No)
            continue;
        // Each event has its own try, so an error in one is shown and the loop goes on with the
        // rest.
        try {
            TEvento evento(datos_);
            // When Cargar returns false nothing is closed or deleted, but the list is still
            // searched again. The window is closed before the deletion so that it does not stay
            // open on an event that is gone.
            if (evento.Cargar(id)) {
                if (CerrarEvento)
                    CerrarEvento(id);
                evento.Eliminar();
            }
        } catch (const std::exception &e) {
            platform::ShowError(platform::ExceptionText(e));
        }
        Buscar();
    }
}

void TFrmBuscaEventos::changeEvent(QEvent *evento)
{
    if (evento->type() == QEvent::LanguageChange)
        platform::RetraducirVentana(this);
    QWidget::changeEvent(evento);
}

}  // namespace manager
