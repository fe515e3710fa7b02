/*
 * Lets the user edit one circuit in a dialog and browse, sort, choose and delete circuits in a
 * list. The list reads the CIRCUITO table into filas_ and fills the grid in the same order, so a
 * grid row number is also an index into filas_. Creating or editing opens the dialog on its own
 * copy of the record; when it closes, the list is read again and the circuit is found by its id.
 * The list also uses an unshown dialog to load the drawing for its preview. Both windows close
 * with 1 when accepted and 2 from the cancel button.
 */
#include "uFrmCircuito.h"
#include "FileDialogs.h"

#include "CircuitPicture.h"
#include "Exception.h"
#include "Prompt.h"
#include "RaceRecords.h"
#include "RaceSettings.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "WidgetTranslation.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace timing {

namespace {

using platform::Tr;

// Links the two units used here: the circuit record holds times as fractions of a day, the list's
// rows as milliseconds. A lap of 90000 ms is 90000 / 86400000, about 0.00104167 of a day.
constexpr double kMsPorDiaCircuito = 86400000.0;
const QSize kTamanoTrazado(400, 300);

// "nn:ss.zzz" of a count of milliseconds.
QString MinutosMilesimas(qint64 ms)
{
    // For 83456 ms this gives 1 minute, 83 % 60 = 23 seconds and 456 thousandths: "01:23.456".
    // Minutes are not wrapped into hours, so 100 minutes or more simply take a third digit.
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

QPushButton *BotonCircuito(QWidget *padre, const char *nombre, const char *texto)
{
    auto *b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // Qt makes push buttons in a dialog auto-default, so Enter would press whichever has the
    // focus. With that off, Enter goes to the one button marked with setDefault.
    b->setAutoDefault(false);
    platform::Traducible(b, texto);
    return b;
}

// Sort fields of the list's columns, in column order.
constexpr const char *kCamposListaCircuitos[TFrmListaCircuitos::NumeroColumnas] = {
    "circuito_id", "nombre", "autor", "fecha", "longitud", "MinTiempoVuelta", "piloto_mejor_tiempo", "mejor_tiempo"};

// The sorted column's index, kept for every list of the run.
int ColumnaOrdenCircuitos = -1;

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Circuit dialog

TFrmCircuito::TFrmCircuito(QSqlDatabase db, const QString &carpetaDatos, QWidget *parent)
    : QDialog(parent), circuito_(std::move(db), carpetaDatos)
{
    setObjectName(QStringLiteral("FrmCircuito"));
    platform::Traducible(this, "Circuito");
    // The file question is a replaceable function, so the dialog can be driven without a file
    // window. An empty answer means that nothing was chosen.
    ElegirFichero = [this] {
        return platform::OpenFileName(
            this, QString(), QStringLiteral("."),
            QStringLiteral("Kolvar Track Designer Layout (*.rcp);;Kolvar Track Simulator (*.kts);;Image file "
                           "(*.jpg *.jpeg *.bmp)"));
    };
    const auto editor = [this](const char *nombre) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nombre));
        return e;
    };
    ENombreCircuito = editor("ENombreCircuito");
    EAutorCircuito = editor("EAutorCircuito");
    ETrackLength = editor("ETrackLength");
    EMinVuelta = editor("EMinVuelta");
    // Two digits of minutes (the first may be blank), seconds and tenths.
    EMinVuelta->setInputMask(QStringLiteral("09:99.9;_"));
    EMinVuelta->setText(QStringLiteral("00:00.0"));
    ETrackSimulatorFile = editor("ETrackSimulatorFile");
    // The path changes through the "..." button, which loads the drawing along with it; typing
    // here would separate the two.
    ETrackSimulatorFile->setReadOnly(true);
    MComentarios = new QPlainTextEdit(this);
    MComentarios->setObjectName(QStringLiteral("MComentarios"));
    BtnLoadTrackSimulator = new QToolButton(this);
    BtnLoadTrackSimulator->setObjectName(QStringLiteral("BtnLoadTrackSimulator"));
    BtnLoadTrackSimulator->setText(QStringLiteral("..."));
    imgTrack = new QLabel(this);
    imgTrack->setObjectName(QStringLiteral("imgTrack"));
    imgTrack->setFixedSize(kTamanoTrazado);
    imgTrack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    imgTrack->setFrameShape(QFrame::StyledPanel);
    lCircuitoVueltaRapida = new QLabel(this);
    lCircuitoVueltaRapida->setObjectName(QStringLiteral("lCircuitoVueltaRapida"));
    BtnAceptar = BotonCircuito(this, "BtnAceptar", "&Aceptar");
    BtnCancelar = BotonCircuito(this, "BtnCancelar", "&Cancelar");
    BtnAceptar->setDefault(true);

    auto *form = new QFormLayout;
    const auto fila = [&](const char *titulo, QWidget *control) {
        auto *etiqueta = new QLabel(this);
        platform::Traducible(etiqueta, titulo);
        form->addRow(etiqueta, control);
    };
    fila("Nombre", ENombreCircuito);
    fila("Autor", EAutorCircuito);
    auto *longitud = new QWidget(this);
    auto *lLongitud = new QHBoxLayout(longitud);
    lLongitud->setContentsMargins(0, 0, 0, 0);
    lLongitud->addWidget(ETrackLength);
    lLongitud->addWidget(new QLabel(QStringLiteral("m."), longitud));
    fila("Longitud", longitud);
    fila("T. Mínimo Vuelta", EMinVuelta);
    auto *trazado = new QWidget(this);
    auto *lTrazado = new QHBoxLayout(trazado);
    lTrazado->setContentsMargins(0, 0, 0, 0);
    lTrazado->addWidget(ETrackSimulatorFile, 1);
    lTrazado->addWidget(BtnLoadTrackSimulator);
    fila("Trazado", trazado);
    fila("Vuelta Rápida", lCircuitoVueltaRapida);
    fila("Comentarios", MComentarios);

    auto *centro = new QHBoxLayout;
    centro->addLayout(form, 1);
    centro->addWidget(imgTrack, 0, Qt::AlignTop);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto *raiz = new QVBoxLayout(this);
    raiz->addLayout(centro, 1);
    raiz->addLayout(botones);

    connect(BtnLoadTrackSimulator, &QToolButton::clicked, this, &TFrmCircuito::BtnLoadTrackSimulatorClick);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmCircuito::BtnAceptarClick);
    // Cancelling gives 2, while Escape gives QDialog's own 0. A caller must therefore compare the
    // result with 1 and not just test it for non-zero.
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { done(2); });
}

// Fills the dialog from a stored circuit. The id has to be set before Cargar, and the fields are
// filled after it from the loaded record.
void TFrmCircuito::CargarCircuito(int id)
{
    circuito_.id = id;
    circuito_.Cargar();
    // Runs before the fields are filled because it may write the layout's own length into
    // ETrackLength. The stored length is written afterwards and wins, so opening a circuit shows
    // what was saved.
    CargarTrazado();
    MComentarios->setPlainText(circuito_.Comentarios);
    ENombreCircuito->setText(circuito_.Nombre);
    EAutorCircuito->setText(circuito_.Autor);
    ETrackSimulatorFile->setText(circuito_.FicheroOrigen);
    ETrackLength->setText(TextoLongitud(circuito_.Longitud));
    EMinVuelta->setText(TextoTiempoMinimo(circuito_.MinTiempoVuelta));
    // The best time is a fraction of a day; adding 0.5 before the cut to an integer rounds it to
    // the nearest millisecond, as the product may fall just below a whole number. A value of 0.001
    // gives 86400 ms, shown as "01:26.400".
    lCircuitoVueltaRapida->setText(
        QStringLiteral("%1 / %2").arg(circuito_.PilotoMejorTiempo,
                                      MinutosMilesimas(qint64(circuito_.MejorTiempo * kMsPorDiaCircuito + 0.5))));
}

// Loads the drawing at the size of the label and keeps it in imagen_, where the list's preview
// picks it up through Imagen(). Picture and length are handled separately: a result without a
// picture leaves the present one in place, and one without a length leaves the length field alone.
void TFrmCircuito::CargarTrazado()
{
    const DibujoCircuito t = CargarTrazadoCircuito(circuito_.RutaTrazado(), imgTrack->size(), EscribirLog);
    if (!t.imagen.isNull()) {
        imagen_ = t.imagen;
        imgTrack->setPixmap(QPixmap::fromImage(imagen_));
    }
    if (t.longitud)
        ETrackLength->setText(TextoLongitud(*t.longitud));
}

void TFrmCircuito::BtnLoadTrackSimulatorClick()
{
    const QString fichero = ElegirFichero ? ElegirFichero() : QString();
    if (fichero.isEmpty())
        return;
    // The record takes the new file first, since CargarTrazado asks the record for the path. If
    // the layout states a length, it replaces the one in the field, and the user can still correct
    // it before accepting.
    circuito_.FicheroOrigen = fichero;
    CargarTrazado();
    ETrackSimulatorFile->setText(fichero);
}

void TFrmCircuito::BtnAceptarClick()
{
    // Each check that fails shows its message, puts the focus on the field at fault and returns,
    // so the dialog stays open with everything typed still there.
    if (ENombreCircuito->text().trimmed().isEmpty()) {
        platform::ShowWarning(Tr("Debe dar un nombre al circuito"));
        ENombreCircuito->setFocus();
        return;
    }
    if (EAutorCircuito->text().trimmed().isEmpty()) {
        platform::ShowWarning(Tr("Debe indicar el autor del diseño"));
        EAutorCircuito->setFocus();
        return;
    }
    // An empty optional means the text could not be read as a length, which keeps it distinct from
    // a length of 0.
    const std::optional<double> longitud = LeerLongitud(ETrackLength->text());
    if (!longitud) {
        platform::ShowError(QStringLiteral("'%1' is not a valid floating point value").arg(ETrackLength->text()));
        ETrackLength->setFocus();
        return;
    }
    try {
        // The fields are gathered in a copy because reading the minimum time may throw. In that
        // case circuito_ still holds the values it had before the button was pressed.
        TCircuito nuevo = circuito_;
        nuevo.Nombre = ENombreCircuito->text();
        nuevo.Autor = EAutorCircuito->text();
        nuevo.Longitud = *longitud;
        nuevo.AsignarTiempoMinimoTexto(platform::TextoMascara(EMinVuelta));
        nuevo.Comentarios = MComentarios->toPlainText();
        circuito_ = nuevo;
        // The member is saved, not the copy, so whatever Guardar changes in the record can be seen
        // through Circuito(). The list reads the id from there once the dialog has closed.
        circuito_.Guardar();
    } catch (const std::exception &e) {
        // The path is shown again after a failure as well as after a success, so the field agrees
        // with the record even if Guardar changed it before throwing.
        ETrackSimulatorFile->setText(circuito_.FicheroOrigen);
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    ETrackSimulatorFile->setText(circuito_.FicheroOrigen);
    done(1);
}

// ---------------------------------------------------------------------------------------------------------------
// Circuit list

TFrmListaCircuitos::TFrmListaCircuitos(QSqlDatabase db, const QString &carpetaDatos, QWidget *parent)
    : QDialog(parent), db_(std::move(db)), carpetaDatos_(carpetaDatos)
{
    setObjectName(QStringLiteral("FrmListaCircuitos"));
    platform::Traducible(this, "Selección de circuito");
    // The default deletes the circuit's records over the same database connection as the list. It
    // is a replaceable function, and EliminarClick skips the step when it is empty.
    EliminarDatosCircuito = [this](int id) { RaceRecords(db_.connectionName()).EliminarDatosCircuito(id); };

    GridCircuitos = new QTableWidget(0, NumeroColumnas, this);
    GridCircuitos->setObjectName(QStringLiteral("GridCircuitos"));
    GridCircuitos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridCircuitos->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridCircuitos->setSelectionMode(QAbstractItemView::SingleSelection);
    GridCircuitos->verticalHeader()->hide();
    GridCircuitos->setStyleSheet(
        QStringLiteral("QTableWidget { selection-background-color: #000080; selection-color: white; }"));
    using platform::N_;
    const char *titulos[NumeroColumnas] = {N_("Id"),       N_("Nombre"), N_("Autor"),  N_("Fecha"),
                                           N_("Longitud"), N_("Min"),    N_("Piloto"), N_("Vuelta Rápida")};
    // The header items are created here because GridCircuitosTitleClick changes their font to mark
    // the sorted column.
    for (int i = 0; i < NumeroColumnas; ++i)
        GridCircuitos->setHorizontalHeaderItem(i, new QTableWidgetItem(Tr(titulos[i])));
    GridCircuitos->horizontalHeader()->setStretchLastSection(true);
    GridCircuitos->setContextMenuPolicy(Qt::CustomContextMenu);

    Preview = new QLabel(this);
    Preview->setObjectName(QStringLiteral("Preview"));
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setMinimumSize(260, 180);
    Preview->setFrameShape(QFrame::StyledPanel);
    MComentarios = new QPlainTextEdit(this);
    MComentarios->setObjectName(QStringLiteral("MComentarios"));
    MComentarios->setReadOnly(true);

    auto *nuevo = BotonCircuito(this, "BtnNuevo", "Nuevo");
    auto *eliminar = BotonCircuito(this, "BtnEliminar", "Eliminar");
    auto *propiedades = BotonCircuito(this, "BtnPropiedades", "Propiedades");
    auto *seleccionar = BotonCircuito(this, "BtnSeleccionar", "&Seleccionar");
    auto *cancelar = BotonCircuito(this, "BtnCancelar", "&Cancelar");
    seleccionar->setDefault(true);
    PopupMenu = new QMenu(this);
    // The menu entries call the same methods as the buttons, so the checks for a missing selection
    // live in those methods.
    const auto entrada = [this](const char *texto, void (TFrmListaCircuitos::*accion)()) {
        QAction *a = PopupMenu->addAction(QString());
        platform::Traducible(a, texto);
        connect(a, &QAction::triggered, this, accion);
    };
    entrada("&Nuevo", &TFrmListaCircuitos::NuevoClick);
    entrada("&Seleccionar", &TFrmListaCircuitos::SeleccionarClick);
    entrada("&Eliminar", &TFrmListaCircuitos::EliminarClick);
    entrada("&Propiedades", &TFrmListaCircuitos::PropiedadesClick);

    auto *arriba = new QHBoxLayout;
    arriba->addWidget(nuevo);
    arriba->addWidget(eliminar);
    arriba->addWidget(propiedades);
    arriba->addStretch(1);
    auto *vista = new QHBoxLayout;
    vista->addWidget(Preview, 1);
    vista->addWidget(MComentarios, 1);
    auto *abajo = new QHBoxLayout;
    abajo->addStretch(1);
    abajo->addWidget(seleccionar);
    abajo->addWidget(cancelar);
    auto *raiz = new QVBoxLayout(this);
    raiz->addLayout(arriba);
    raiz->addWidget(GridCircuitos, 2);
    raiz->addLayout(vista, 1);
    raiz->addLayout(abajo);
    resize(760, 560);

    connect(nuevo, &QPushButton::clicked, this, &TFrmListaCircuitos::NuevoClick);
    connect(eliminar, &QPushButton::clicked, this, &TFrmListaCircuitos::EliminarClick);
    connect(propiedades, &QPushButton::clicked, this, &TFrmListaCircuitos::PropiedadesClick);
    connect(seleccionar, &QPushButton::clicked, this, &TFrmListaCircuitos::SeleccionarClick);
    connect(cancelar, &QPushButton::clicked, this, [this] { done(2); });
    connect(GridCircuitos, &QTableWidget::cellClicked, this, &TFrmListaCircuitos::GridCircuitosCellClick);
    connect(GridCircuitos, &QTableWidget::cellDoubleClicked, this, &TFrmListaCircuitos::SeleccionarClick);
    connect(GridCircuitos->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFrmListaCircuitos::GridCircuitosTitleClick);
    connect(GridCircuitos, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(GridCircuitos->viewport()->mapToGlobal(p)); });
    // Moving with the keys previews the new row as a click does.
    connect(GridCircuitos, &QTableWidget::currentCellChanged, this, [this](int fila, int, int anterior) {
        // Moving between columns of one row does not change the circuit, so the record and its
        // drawing are not loaded again.
        if (fila != anterior)
            GridCircuitosCellClick();
    });

    // Abrir fills the grid with its signals blocked, so selecting the first row triggers no
    // preview and it has to be requested here.
    Abrir();
    GridCircuitosCellClick();
}

// Reads the whole table again and rebuilds filas_ and the grid from it, leaving the first row
// selected. Pointers obtained from Actual() are invalid afterwards, and callers that want another
// row or a fresh preview must ask for them.
void TFrmListaCircuitos::Abrir()
{
    // The values are read below by position, 0 to 9, so a change in the order of these columns
    // must be made there too.
    QString sql = QStringLiteral("SELECT circuito_id, nombre, autor, fecha, longitud, MinTiempoVuelta, "
                                 "piloto_mejor_tiempo, mejor_tiempo, ficheroOrigen, comentarios FROM CIRCUITO");
    // The text comes from the fixed list of column names plus ASC or DESC, set by
    // GridCircuitosTitleClick. While it is empty the rows come in whatever order the database
    // gives.
    if (!orden_.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orden_;
    filas_.clear();
    platform::SqlQuery q(db_, sql);
    q.Exec();
    while (q.Next()) {
        Fila f;
        f.id = q.Value(0).toInt();
        f.nombre = q.Value(1).toString();
        f.autor = q.Value(2).toString();
        f.fecha = q.Value(3).toDouble();
        f.longitud = q.Value(4).toDouble();
        f.minimoMs = q.Value(5).toLongLong();
        f.piloto = q.Value(6).toString();
        // Kept as a variant so that a NULL best time stays distinct from 0: NULL leaves the cell
        // blank, 0 shows "00:00.000".
        f.mejorMs = q.Value(7);
        f.fichero = q.Value(8).toString();
        f.comentarios = q.Value(9).toString();
        filas_ << f;
    }
    // Without the block, each change of current cell during the refill would run the preview, with
    // its own database read and drawing load. It lasts until the method returns, so it also covers
    // setCurrentCell.
    const QSignalBlocker bloqueo(GridCircuitos);
    GridCircuitos->setRowCount(int(filas_.size()));
    for (int i = 0; i < filas_.size(); ++i) {
        const Fila &f = filas_[i];
        // The texts follow the order of the column titles. A date of 0 or less is left blank, and
        // the minimum time is turned into a fraction of a day for TextoTiempoMinimo, so 15000 ms
        // goes in as about 0.0001736.
        const QString textos[NumeroColumnas] = {
            QString::number(f.id),
            f.nombre,
            f.autor,
            f.fecha > 0 ? platform::LanguageLocale().toString(platform::FromDayCount(f.fecha).date(), QLocale::ShortFormat) : QString(),
            QString::number(f.longitud, 'f', 2),
            TextoTiempoMinimo(double(f.minimoMs) / kMsPorDiaCircuito),
            f.piloto,
            f.mejorMs.isNull() ? QString() : MinutosMilesimas(f.mejorMs.toLongLong())};
        for (int c = 0; c < NumeroColumnas; ++c)
            GridCircuitos->setItem(i, c, new QTableWidgetItem(textos[c]));
    }
    // With no circuits the row is -1, which leaves no current cell; Actual() then returns null and
    // Id() returns 0.
    GridCircuitos->setCurrentCell(filas_.isEmpty() ? -1 : 0, 0);
    Pintar();
}

// Must run after every refill, because the new items carry no background. Row index 0 is the first
// record, so even indexes are the white ones.
void TFrmListaCircuitos::Pintar()
{
    // Odd record numbers white, even ones light blue; the selection keeps its own colours.
    for (int i = 0; i < GridCircuitos->rowCount(); ++i)
        for (int c = 0; c < NumeroColumnas; ++c)
            if (QTableWidgetItem *item = GridCircuitos->item(i, c))
                item->setBackground(i % 2 == 0 ? QColor(Qt::white) : QColor(0xD0, 0xD0, 0xFF));
}

// Selects the circuit with that id. If it is not listed the result is false and the selection
// stays where it was, which right after Abrir is the first row. A change of row here raises the
// signal that refreshes the preview.
bool TFrmListaCircuitos::Ubicar(int id)
{
    for (int i = 0; i < filas_.size(); ++i)
        if (filas_[i].id == id) {
            GridCircuitos->setCurrentCell(i, 0);
            return true;
        }
    return false;
}

// The current row indexes filas_ directly, which holds because sorting is done by the query and
// never by the grid. The pointer is good until the next Abrir; with no selection it is null.
const TFrmListaCircuitos::Fila *TFrmListaCircuitos::Actual() const
{
    const int fila = GridCircuitos->currentRow();
    return fila >= 0 && fila < filas_.size() ? &filas_[fila] : nullptr;
}

QList<int> TFrmListaCircuitos::Ids() const
{
    QList<int> ids;
    for (const Fila &f : filas_)
        ids << f.id;
    return ids;
}

// An id of 0 stands for no selection, and the click handlers test for it before acting.
int TFrmListaCircuitos::Id() const { return Actual() ? Actual()->id : 0; }
QString TFrmListaCircuitos::Nombre() const { return Actual() ? Actual()->nombre : QString(); }
QString TFrmListaCircuitos::Autor() const { return Actual() ? Actual()->autor : QString(); }
QString TFrmListaCircuitos::Fecha() const
{
    if (!Actual() || Actual()->fecha <= 0)
        return {};
    return platform::LanguageLocale().toString(platform::FromDayCount(Actual()->fecha).date(), QLocale::ShortFormat);
}
QString TFrmListaCircuitos::Longitud() const { return QString::asprintf("%.2f", LongitudMetros()); }
double TFrmListaCircuitos::LongitudMetros() const { return Actual() ? Actual()->longitud : 0; }
double TFrmListaCircuitos::TiempoMinimoVuelta() const
{
    // Converts to a fraction of a day, the unit the circuit dialog's record uses.
    return Actual() ? double(Actual()->minimoMs) / kMsPorDiaCircuito : 0;
}
QString TFrmListaCircuitos::FicheroOrigen() const { return Actual() ? Actual()->fichero : QString(); }
bool TFrmListaCircuitos::EsSimulador() const { return TCircuito::EsSimulador(FicheroOrigen()); }

// Shows the comments and drawing of the selected circuit, or clears both when there is none.
// Abrir's callers use it directly where a blocked or absent row change would leave the preview out
// of date.
void TFrmListaCircuitos::GridCircuitosCellClick()
{
    if (Id() == 0) {
        vistaPrevia_ = QImage();
        Preview->clear();
        MComentarios->clear();
        return;
    }
    MComentarios->setPlainText(Actual()->comentarios);
    // This dialog is never shown. It is used to load the record and its drawing by the same path
    // as the editor, and it is destroyed on return, so the picture is copied out first.
    TFrmCircuito dialogo(db_, carpetaDatos_, this);
    // The log function has to be in place before CargarTrazado, which passes it to the loader.
    dialogo.EscribirLog = EscribirLog;
    dialogo.Circuito().id = Id();
    dialogo.Circuito().Cargar();
    dialogo.CargarTrazado();
    vistaPrevia_ = dialogo.Imagen();
    // The picture is scaled to fit the label with its proportions kept: 400 x 300 in a label of
    // 260 x 180 becomes 240 x 180, as the height is the tighter limit.
    if (vistaPrevia_.isNull())
        Preview->clear();
    else
        Preview->setPixmap(QPixmap::fromImage(vistaPrevia_.scaled(Preview->size(), Qt::KeepAspectRatio)));
}

void TFrmListaCircuitos::GridCircuitosTitleClick(int columna)
{
    if (columna < 0 || columna >= NumeroColumnas)
        return;
    // Marks or unmarks a title by changing its bold flag alone, so the rest of its font is kept.
    const auto negrita = [this](int c, bool on) {
        if (QTableWidgetItem *t = GridCircuitos->horizontalHeaderItem(c)) {
            QFont f = t->font();
            f.setBold(on);
            t->setFont(f);
        }
    };
    // The index outlives the window and may come from an earlier list; clearing bold from a title
    // that does not have it changes nothing.
    if (ColumnaOrdenCircuitos >= 0 && ColumnaOrdenCircuitos < NumeroColumnas)
        negrita(ColumnaOrdenCircuitos, false);
    negrita(columna, true);
    ColumnaOrdenCircuitos = columna;
    const QString campo = QString::fromLatin1(kCamposListaCircuitos[columna]);
    // Repeated clicks on one title alternate: "nombre ASC", then "nombre DESC", then "nombre ASC"
    // again. Another title starts at ASC. The name is tested at the start because "mejor_tiempo"
    // also occurs inside "piloto_mejor_tiempo".
    if (orden_.startsWith(campo) && !orden_.contains(QLatin1String(" DESC")))
        orden_ = campo + QStringLiteral(" DESC");
    else
        orden_ = campo + QStringLiteral(" ASC");
    // Taken before Abrir, which moves the selection to the first row; Ubicar then returns to the
    // same circuit at its new place.
    const int id = Id();
    Abrir();
    Ubicar(id);
}

// Runs the dialog and reloads the list whatever its result, cancelled or not. The id is read after
// exec, so a circuit that was given its id while being saved can be found.
void TFrmListaCircuitos::EditarEn(TFrmCircuito &dialogo)
{
    dialogo.EscribirLog = EscribirLog;
    dialogo.exec();
    Abrir();
    Ubicar(dialogo.Circuito().id);
    // Called explicitly because Ubicar raises no signal when the circuit is in the first row,
    // already selected by Abrir. The preview would then keep the old drawing and comments.
    GridCircuitosCellClick();
}

void TFrmListaCircuitos::NuevoClick()
{
    // No circuit is loaded, so the dialog opens on a newly built record.
    TFrmCircuito dialogo(db_, carpetaDatos_, this);
    EditarEn(dialogo);
}

void TFrmListaCircuitos::PropiedadesClick()
{
    if (Id() == 0)
        return;
    TFrmCircuito dialogo(db_, carpetaDatos_, this);
    dialogo.CargarCircuito(Id());
    EditarEn(dialogo);
}

void TFrmListaCircuitos::SeleccionarClick()
{
    // Without a selection the window stays open, so a result of 1 means that Id() and the other
    // getters describe a chosen circuit.
    if (Id() != 0)
        done(1);
}

void TFrmListaCircuitos::EliminarClick()
{
    // Kept in a variable because Abrir selects another row, and the id is still needed afterwards
    // to compare with the current circuit.
    const int id = Id();
    if (id == 0)
        return;
    const QString pregunta = Tr("¿Eliminar el circuito \"%s\"?. Todo los registros de entrenamiento se perderán.");
    if (!platform::AskYesNo(QString(pregunta).replace(QLatin1String("%s"), Nombre())))
        return;
    try {
        // The circuit's records go before its own row. If this throws, the DELETE is not reached
        // and the circuit stays in the table.
        if (EliminarDatosCircuito)
            EliminarDatosCircuito(id);
        platform::SqlExec(db_, QStringLiteral("DELETE FROM CIRCUITO WHERE circuito_id=:id"),
                          {{QStringLiteral(":id"), id}});
    } catch (const std::exception &e) {
        // After an error the method stops here, so neither the list nor the current circuit is
        // touched.
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    Abrir();
    GridCircuitosCellClick();
    if (id == IdCircuitoActual) {
        // The id is cleared before the callback, so code that reads it while reloading finds 0 and
        // not the deleted circuit.
        IdCircuitoActual = 0;
        if (RecargarCircuito)
            RecargarCircuito();
    }
}

}  // namespace timing
