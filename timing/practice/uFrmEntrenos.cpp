/*
 * Shows one driver's stored practice results on one circuit in a dialog, together with his records
 * there, and offers a second, small dialog that asks for a period. CargarEntrenosPiloto is the way
 * in: it keeps the driver and circuit ids, refills the list of durations and loads the table. The
 * chosen duration filters both the table and the two practice records, so a new choice runs the
 * queries again. The table can be sorted, therefore its cells carry an index into filas_, which is
 * what a deletion goes by. Another circuit or a deletion ends in the same reload.
 */
#include "uFrmEntrenos.h"

#include "SessionPanels.h"
#include "Prompt.h"
#include "SqlDate.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "uCoche.h"
#include "uFrmCircuito.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace timing {

namespace {

using platform::Tr;

// Uses the program's language locale, while the numbers and the decimal separator in the table
// follow the default QLocale.
QString FechaEntreno(double fecha)
{
    return platform::LanguageLocale().toString(platform::FromDayCount(fecha), QLocale::ShortFormat);
}

}  // namespace

TFrmEntrenos::TFrmEntrenos(QSqlDatabase db, QWidget *parent) : QDialog(parent), db_(std::move(db))
{
    setObjectName(QStringLiteral("FrmEntrenos"));
    setWindowTitle(Tr("Sesiones de entrenamiento"));
    auto *v = new QVBoxLayout(this);
    auto *cabecera = new QWidget(this);
    cabecera->setObjectName(QStringLiteral("PanelDatos"));
    auto *g = new QGridLayout(cabecera);
    auto *titulo = new QLabel(Tr("Resultados en sesiones de entrenamiento"), cabecera);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    g->addWidget(titulo, 0, 0, 1, 4);
    lNombre = new QLabel(cabecera);
    lNombre->setObjectName(QStringLiteral("lNombre"));
    lNombre->setFont(f);
    g->addWidget(lNombre, 1, 0, 1, 2);
    lCircuito = new QLabel(cabecera);
    lCircuito->setObjectName(QStringLiteral("lCircuito"));
    g->addWidget(lCircuito, 2, 0, 1, 2);
    imgTrack = new QLabel(cabecera);
    imgTrack->setObjectName(QStringLiteral("imgTrack"));
    imgTrack->setFixedSize(120, 80);
    imgTrack->setScaledContents(true);
    // A QLabel has no double click signal, so the dialog watches the picture's events in
    // eventFilter.
    imgTrack->installEventFilter(this);
    g->addWidget(imgTrack, 0, 4, 5, 1);
    g->addWidget(new QLabel(Tr("Duración"), cabecera), 3, 0);
    CBDuracion = new QComboBox(cabecera);
    CBDuracion->setObjectName(QStringLiteral("CBDuracion"));
    g->addWidget(CBDuracion, 3, 1);
    // Puts a caption in one cell and its value in the cell to the right. With `fecha` given, a
    // date label goes under the value, so such a pair takes two rows: the one at row 1 also fills
    // row 2, and the next starts at row 3.
    auto par = [&](int fila, int col, const QString &texto, QLabel *&valor, QLabel **fecha, const char *nombre) {
        g->addWidget(new QLabel(texto, cabecera), fila, col);
        valor = new QLabel(cabecera);
        valor->setObjectName(QString::fromLatin1(nombre));
        g->addWidget(valor, fila, col + 1);
        if (fecha) {
            *fecha = new QLabel(cabecera);
            g->addWidget(*fecha, fila + 1, col + 1);
        }
    };
    par(1, 2, Tr("Vuelta rápida"), lRecordAbsoluto, &lFechaRecordAbsoluto, "lRecordAbsoluto");
    par(3, 2, Tr("Record Vueltas"), lRecordVueltas, &lFechaRecordVueltas, "lRecordVueltas");
    par(5, 2, Tr("Mejor Tiempo"), lRecordTiempo, &lFechaRecordTiempo, "lRecordTiempo");
    par(5, 0, Tr("Total Vueltas"), lTotalVueltas, nullptr, "lTotalVueltas");
    v->addWidget(cabecera);

    GridEntrenamientos = new QTableWidget(0, 10, this);
    GridEntrenamientos->setObjectName(QStringLiteral("GridEntrenamientos"));
    GridEntrenamientos->setHorizontalHeaderLabels({Tr("Duración"), Tr("fecha"), Tr("Vueltas"), Tr("Total"),
                                                   Tr("Mejor"), Tr("Media"), Tr("Consistencia"), Tr("Transponder"),
                                                   Tr("Descripcion"), Tr("enviado")});
    GridEntrenamientos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridEntrenamientos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridEntrenamientos->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GridEntrenamientos->verticalHeader()->hide();
    GridEntrenamientos->setAlternatingRowColors(true);
    GridEntrenamientos->setSortingEnabled(true);
    GridEntrenamientos->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *menu = new QMenu(this);
    QAction *eliminar = menu->addAction(Tr("&Eliminar"));
    eliminar->setObjectName(QStringLiteral("Eliminar"));
    connect(eliminar, &QAction::triggered, this, &TFrmEntrenos::EliminarClick);
    connect(GridEntrenamientos, &QWidget::customContextMenuRequested, this, [this, menu, eliminar](const QPoint &p) {
        // The action shows only while a whole row is selected.
        eliminar->setVisible(!GridEntrenamientos->selectionModel()->selectedRows().isEmpty());
        // For a scroll area the requested point is in the viewport's coordinates, so the viewport
        // maps it, not the table.
        menu->popup(GridEntrenamientos->viewport()->mapToGlobal(p));
    });
    v->addWidget(GridEntrenamientos, 1);
    // A choice by the user reloads the table and the records; LlenarDuraciones blocks this signal
    // while it rebuilds the list.
    connect(CBDuracion, &QComboBox::currentIndexChanged, this, [this] { CargarEntrenos(); });
    resize(860, 480);
}

QString TFrmEntrenos::FormatoTiempo(bool conMilesimas, double tiempo)
{
    // Takes the first character of the locale's separator, since FormatoTiempoEntreno expects a
    // single QChar.
    return FormatoTiempoEntreno(conMilesimas, tiempo, QLocale().decimalPoint().at(0));
}

bool TFrmEntrenos::eventFilter(QObject *objeto, QEvent *evento)
{
    if (objeto == imgTrack && evento->type() == QEvent::MouseButtonDblClick) {
        imgTrackDblClick();
        // The double click ends here and doesn't reach the label.
        return true;
    }
    return QDialog::eventFilter(objeto, evento);
}

// Lets the user pick another circuit for the same driver. A result other than 1 leaves the
// circuit, the picture and the table as they were.
void TFrmEntrenos::imgTrackDblClick()
{
    TFrmListaCircuitos lista(db_, CarpetaDatos, this);
    lista.Ubicar(idCircuito_);
    lista.GridCircuitosCellClick();
    if (lista.exec() != 1)
        return;
    idCircuito_ = lista.Id();
    lCircuito->setText(lista.Nombre());
    imgTrack->setPixmap(QPixmap::fromImage(lista.VistaPrevia()));
    // The durations depend on the circuit, so they are refilled before the load; this also puts
    // the filter back to all durations.
    LlenarDuraciones();
    CargarEntrenos();
}

// Sets both ids before anything is queried, because the durations, the table and the records all
// read them.
void TFrmEntrenos::CargarEntrenosPiloto(const TCoche &coche, const Circuito &circuito)
{
    idPiloto_ = coche.IdPiloto;
    idCircuito_ = circuito.id;
    imgTrack->setPixmap(circuito.imagen);
    lCircuito->setText(circuito.nombre);
    lNombre->setText(coche.Nombre);
    LlenarDuraciones();
    CargarEntrenos();
}

// Rebuilds the filter for the current driver and circuit and selects its first entry, which means
// no filter. It loads nothing itself: the callers follow it with CargarEntrenos.
void TFrmEntrenos::LlenarDuraciones()
{
    // Without the blocker, clearing the box and adding its first entry would each emit
    // currentIndexChanged and run the queries on a half-filled list.
    const QSignalBlocker b(CBDuracion);
    CBDuracion->clear();
    CBDuracion->addItem(Tr("<todos>"));
    // The number itself goes into the item's data, so the filter doesn't have to read it back from
    // the text.
    for (double d : DuracionesEntreno(db_, idCircuito_, idPiloto_))
        CBDuracion->addItem(FormatearTiempo(QStringLiteral("hh:nn:ss"), d), d);
    CBDuracion->setCurrentIndex(0);
}

std::optional<double> TFrmEntrenos::DuracionElegida() const
{
    // Index 0 is the entry for all durations and -1 an empty box; both mean no filter.
    if (CBDuracion->currentIndex() <= 0)
        return std::nullopt;
    return CBDuracion->currentData().toDouble();
}

// Queries the results again and rebuilds the table from filas_. The records are refreshed at the
// end, so they match the same filter.
void TFrmEntrenos::CargarEntrenos()
{
    filas_ = ConsultarEntrenos(db_, idCircuito_, idPiloto_, DuracionElegida());
    // With sorting on, setting a cell of the sorted column could move its row at once, and the
    // remaining cells of that result would land in another row.
    GridEntrenamientos->setSortingEnabled(false);
    GridEntrenamientos->setRowCount(int(filas_.size()));
    for (int i = 0; i < filas_.size(); ++i) {
        const FilaEntreno &f = filas_[i];
        // The order must match the header labels. The best lap comes with its number in brackets,
        // so lap 7 ends in "(7)".
        const QStringList textos{FormatoTiempo(false, f.duracion),
                                 FechaEntreno(f.fecha),
                                 QString::number(f.vueltas),
                                 FormatoTiempo(true, f.total),
                                 QStringLiteral("%1 (%2)").arg(FormatoTiempo(true, f.mejor)).arg(f.vueltaMejor),
                                 FormatoTiempo(true, f.media),
                                 QLocale().toString(f.consistencia, 'f', 2),
                                 f.transponder,
                                 f.descripcion,
                                 f.enviado};
        for (int c = 0; c < textos.size(); ++c) {
            auto *item = new QTableWidgetItem(textos[c]);
            // The index in filas_ travels with the cell when the table is sorted, as the row
            // number then no longer tells which result it is.
            item->setData(Qt::UserRole, i);
            GridEntrenamientos->setItem(i, c, item);
        }
    }
    GridEntrenamientos->setSortingEnabled(true);
    MostrarRecordVueltas();
    MostrarRecordTiempo();
}

void TFrmEntrenos::MostrarRecordVueltas()
{
    const RecordEntreno r = RecordVueltasEntreno(db_, idCircuito_, idPiloto_, DuracionElegida());
    lRecordVueltas->setText(r.hay ? QStringLiteral("%1 / %2").arg(r.vueltas).arg(FormatoTiempo(true, r.tiempo))
                                  : QStringLiteral("---"));
    lFechaRecordVueltas->setText(r.hay ? FechaEntreno(r.fecha) : QStringLiteral("---"));
}

// Shows the best time under the chosen duration, then the figures that come from the two
// callbacks. Those receive the driver and the circuit but no duration, so the filter doesn't
// change them. A callback that isn't set leaves its labels untouched.
void TFrmEntrenos::MostrarRecordTiempo()
{
    const RecordEntreno r = RecordTiempoEntreno(db_, idCircuito_, idPiloto_, DuracionElegida());
    lRecordTiempo->setText(r.hay ? FormatoTiempo(true, r.tiempo) : QStringLiteral("---"));
    lFechaRecordTiempo->setText(r.hay ? FechaEntreno(r.fecha) : QStringLiteral("---"));
    if (RecordCircuito) {
        QDateTime fecha;
        double tiempo = 0;
        RecordCircuito(idPiloto_, idCircuito_, fecha, tiempo);
        lRecordAbsoluto->setText(FormatoTiempo(true, tiempo));
        // The date starts out invalid; if the callback leaves it so, or gives a day count of 0 or
        // less, the label stays empty.
        lFechaRecordAbsoluto->setText(fecha.isValid() && platform::ToDayCount(fecha) > 0
                                          ? platform::LanguageLocale().toString(fecha, QLocale::ShortFormat)
                                          : QString());
    }
    if (VueltasEntrenamiento)
        lTotalVueltas->setText(QLocale().toString(VueltasEntrenamiento(idPiloto_, idCircuito_)));
}

void TFrmEntrenos::EliminarClick()
{
    const int fila = GridEntrenamientos->currentRow();
    if (fila < 0 || !GridEntrenamientos->item(fila, 0))
        return;
    // The index comes from the cell and not from the row, which sorting may have moved. The result
    // is copied, so it stays valid whatever happens to filas_.
    const FilaEntreno f = filas_[GridEntrenamientos->item(fila, 0)->data(Qt::UserRole).toInt()];
    // Asked first: the result goes with its laps and its session row.
    if (!platform::AskYesNo(Tr("¿Eliminar el resultado seleccionado?")))
        return;
    // The date is passed on exactly as it was read, since a result without a race id is looked up
    // by that value.
    EliminarResultadoEntreno(db_, idPiloto_, f.idCarrera, f.fecha);
    CargarEntrenos();
}

// Starts with the last 30 days chosen. Accepting ends with 1 and the cancel button with 2, while
// Esc gives QDialog's 0, so a caller has to compare with 1: a test for nonzero would take a cancel
// as accepted.
TFrmDesdeHasta::TFrmDesdeHasta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmDesdeHasta"));
    setWindowTitle(Tr("Selección de fechas"));
    auto *g = new QGridLayout(this);
    rbDias = new QRadioButton(Tr("Días"), this);
    rbFechas = new QRadioButton(Tr("Intervalo de fechas"), this);
    EDias = new QLineEdit(QStringLiteral("30"), this);
    EDias->setObjectName(QStringLiteral("EDias"));
    platform::SoloNumeros(EDias);
    dtDesde = new QDateEdit(QDate::currentDate().addDays(-30), this);
    dtHasta = new QDateEdit(QDate::currentDate(), this);
    for (QDateEdit *d : {dtDesde, dtHasta})
        d->setCalendarPopup(true);
    g->addWidget(rbDias, 0, 0);
    g->addWidget(new QLabel(Tr("Últimos días"), this), 0, 1);
    g->addWidget(EDias, 0, 2);
    g->addWidget(rbFechas, 1, 0);
    g->addWidget(dtDesde, 1, 1);
    g->addWidget(dtHasta, 1, 2);
    auto *aceptar = new QPushButton(Tr("&Aceptar"), this);
    auto *cancelar = new QPushButton(Tr("&Cancelar"), this);
    g->addWidget(aceptar, 2, 1);
    g->addWidget(cancelar, 2, 2);
    connect(aceptar, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancelar, &QPushButton::clicked, this, [this] { done(2); });
    // The two radio buttons share a parent and exclude each other, so watching one covers both
    // choices.
    connect(rbDias, &QRadioButton::toggled, this, [this](bool dias) {
        EDias->setEnabled(dias);
        dtDesde->setEnabled(!dias);
        dtHasta->setEnabled(!dias);
    });
    // Comes after the connection, so that this first check already disables the date fields.
    rbDias->setChecked(true);
}

// A `periodo` of 8 selects the interval of dates, other values the number of days. The fields of
// the choice not taken keep their contents.
void TFrmDesdeHasta::Inicializar(int periodo, int dias, const QDate &desde, const QDate &hasta)
{
    if (periodo != 8) {
        rbDias->setChecked(true);
        EDias->setText(QString::number(dias));
    } else {
        rbFechas->setChecked(true);
        dtDesde->setDate(desde);
        dtHasta->setDate(hasta);
    }
}

// Tells the caller which values count: Dias when true, Desde and Hasta when false.
bool TFrmDesdeHasta::PorDias() const { return rbDias->isChecked(); }
// An empty field gives 0, as toInt does for text that is no number.
int TFrmDesdeHasta::Dias() const { return EDias->text().toInt(); }
QDate TFrmDesdeHasta::Desde() const { return dtDesde->date(); }
QDate TFrmDesdeHasta::Hasta() const { return dtHasta->date(); }

}  // namespace timing
