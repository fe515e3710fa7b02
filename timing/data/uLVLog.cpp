/*
 * Shows the event log as a list of coloured rows and offers plain functions that write to it from
 * elsewhere. A line goes from those functions through FrmLOG into modelo_, whose rowsInserted and
 * modelReset signals make the window measure the rows and ask for the last one to be selected.
 * Measuring is immediate, because the delegate hands anchoFilas_ to the list as the row width.
 * Selecting is put off through ultimaPendiente_ and a queued call, and waits longer while the list
 * has no room on the screen. A car's window is a second TFrmLOG filled with that car's entries.
 */
#include "uLVLog.h"
#include "FileDialogs.h"
#include "FramePacing.h"

#include "Exception.h"
#include "Translate.h"
#include "uFrmLogDetails.h"
#include "uKolvar.h"
#include "WindowPlacement.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace timing {

// A printable Latin-1 character: no control character of either half.
static bool Latin1Imprimible(char16_t u) { return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF); }

// The one advance of the printable Latin-1 characters in `fuente`; 0 when they differ.
static qreal AnchoCeldaLatin1(const QFont &fuente)
{
    // The advance of "M" is the reference, and the comparison is exact: a single differing
    // character gives 0, which makes MedirFilas measure every text with the font metrics.
    const QFontMetricsF medidas(fuente);
    const qreal celda = medidas.horizontalAdvance(QLatin1Char('M'));
    for (char16_t u = 0x20; u <= 0xFF; ++u)
        if (Latin1Imprimible(u) && medidas.horizontalAdvance(QChar(u)) != celda)
            return 0;
    return celda;
}

namespace {

// The log's list lays out its rows only while it has room on the screen: with its pane closed to nothing, every new
// line would lay out all of them for nothing. What it left is laid out when it gets room.
class ListaLog : public QListView {
public:
    using QListView::QListView;

    // Overrides the view's own layout entry point, so layouts that Qt asks for are held back too.
    // The flag records that one was skipped, and the next layout with room clears it.
    void doItemsLayout() override
    {
        sinDisponer_ = !platform::ConSitio(viewport());
        if (!sinDisponer_)
            QListView::doItemsLayout();
    }

    // Called when the viewport gets room; it costs nothing when no layout was skipped.
    void DisponerSiFalta()
    {
        if (sinDisponer_)
            doItemsLayout();
    }

private:
    bool sinDisponer_ = false;
};

}  // namespace

TColoresFila ColoresFilaLog(const QColor &color, bool seleccionada, const QPalette &paleta)
{
    if (!seleccionada)
        return {color, QColor(Qt::black)};
    const QColor seleccion = paleta.color(QPalette::Highlight);
    // The pairs are text first, background second. A selected red row turns its own red into the
    // background and takes the tooltip base colour as text, while a light blue one becomes black
    // on the highlight colour. A colour not listed stays as text on the highlight.
    switch (color.rgb()) {
    case ColorRojo: return {paleta.color(QPalette::ToolTipBase), color};
    case ColorMagenta: return {QColor(Qt::white), color};
    case ColorAzulClaro: return {QColor(Qt::black), seleccion};
    default: return {color, seleccion};
    }
}

LogRowDelegate::LogRowDelegate(TFrmLOG *form) : QStyledItemDelegate(form), form_(form) {}

// The base class's paint is not called, so the row shows only what LBLogDrawItem draws, without
// the style's focus frame or selection.
void LogRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    form_->LBLogDrawItem(painter, option, index);
}

QSize LogRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // Every row is as wide as the widest one, so that the list scrolls sideways to the end of a long line.
    return {form_->AnchoFilas(), TFrmLOG::AltoFila};
}

TFrmLOG::TFrmLOG(QWidget *parent, TEventLog::Reloj reloj) : QWidget(parent)
{
    // The clock must be set before FormCreate, which ends by writing the header into the log.
    modelo_.SetReloj(std::move(reloj));
    setObjectName(QStringLiteral("FrmLOG"));
    FormCreate();
}

TFrmLOG::~TFrmLOG()
{
    // Car windows are of this class too, so the global is cleared only by the window it points to.
    // From then on Log and its companions do nothing.
    if (FrmLOG == this)
        FrmLOG = nullptr;
    // LBLog is a child widget, deleted by the QWidget base after the member modelo_ has gone;
    // detaching it first keeps the view from outliving a model it still uses.
    LBLog->setModel(nullptr);
    modelo_.Limpiar(false);
}

void TFrmLOG::FormCreate()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *lista = new ListaLog(this);
    LBLog = lista;
    LBLog->setObjectName(QStringLiteral("LBLog"));
    LBLog->setUniformItemSizes(true);
    LBLog->setSelectionMode(QAbstractItemView::SingleSelection);
    LBLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LBLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LBLog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    LBLog->setFont(FixedPitchFont(QStringLiteral("Lucida Console"), 12));
    // Must follow setFont, since the cell width belongs to the list's font. Changing the font
    // later would require measuring this, and the rows, again.
    anchoCelda_ = AnchoCeldaLatin1(LBLog->font());
    QPalette paleta = LBLog->palette();
    paleta.setColor(QPalette::Base, Qt::black);
    LBLog->setPalette(paleta);
    LBLog->setItemDelegate(new LogRowDelegate(this));
    LBLog->setModel(&modelo_);
    // When the list gets room, the skipped layout is made up first and a selection still pending
    // is then carried out. The selection needs the rows in place to scroll to the last one.
    platform::AlTenerSitio(LBLog->viewport(), this, [this, lista] {
        lista->DisponerSiFalta();
        SeleccionarUltima();
    });
    layout->addWidget(LBLog);

    connect(&modelo_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int desde, int hasta) { MedirFilas(desde, hasta, false); });
    // For an empty log the range is 0 to -1, so the loop measures nothing and only the width is
    // reset.
    connect(&modelo_, &QAbstractItemModel::modelReset, this, [this] { MedirFilas(0, modelo_.rowCount() - 1, true); });
    connect(&modelo_, &QAbstractItemModel::rowsInserted, this, &TFrmLOG::PedirSeleccionUltima);
    connect(&modelo_, &QAbstractItemModel::modelReset, this, &TFrmLOG::PedirSeleccionUltima);
    connect(LBLog, &QAbstractItemView::doubleClicked, this, &TFrmLOG::LBLogDblClick);

    CrearMenu();
    Traducir();
    // Comes last, so that the header's own rows pass through the connections above and are
    // measured and selected like later ones.
    EscribirCabecera();
}

void TFrmLOG::CrearMenu()
{
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The actions are created without text; Traducir fills it in and therefore has to run after
    // this method.
    const auto item = [this](const char *nombre, void (TFrmLOG::*handler)()) {
        QAction *accion = PopupMenu1->addAction(QString());
        accion->setObjectName(QLatin1String(nombre));
        connect(accion, &QAction::triggered, this, handler);
        return accion;
    };
    Vereventodeestecoche1 = item("Vereventodeestecoche1", &TFrmLOG::Vereventodeestecoche1Click);
    Copiar1 = item("Copiar1", &TFrmLOG::Copiar1Click);
    Guardarcomo1 = item("Guardarcomo1", &TFrmLOG::Guardarcomo1Click);
    PopupMenu1->addSeparator();
    Propiedades1 = item("Propiedades1", &TFrmLOG::LBLogDblClick);
    PopupMenu1->addSeparator();
    Limpiar1 = item("Limpiar1", &TFrmLOG::Limpiar1Click);

    LBLog->setContextMenuPolicy(Qt::CustomContextMenu);
    // In a scroll area the position comes in viewport coordinates, hence the mapping through
    // viewport(). The car entry is enabled or disabled just before the menu opens, as it depends
    // on the selected row.
    connect(LBLog, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PopupMenu1Popup();
        PopupMenu1->popup(LBLog->viewport()->mapToGlobal(pos));
    });
}

void TFrmLOG::Traducir()
{
    setWindowTitle(platform::Translate("Log de eventos"));
    Vereventodeestecoche1->setText(platform::Translate("&Ver evento de este coche"));
    Copiar1->setText(platform::Translate("&Copiar"));
    Guardarcomo1->setText(platform::Translate("&Guardar como ..."));
    Propiedades1->setText(platform::Translate("&Propiedades"));
    Limpiar1->setText(platform::Translate("Limpiar"));
}

// This and the following methods only forward to the model. Measuring and selecting hang on the
// model's signals, so lines added directly through Modelo() are handled the same way.
void TFrmLOG::Agregar(std::optional<int> dorsal, const QString &texto, int nivel)
{
    modelo_.Agregar(dorsal, texto, nivel);
}

void TFrmLOG::AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, const QDateTime &hora)
{
    modelo_.AgregarEnHora(dorsal, texto, nivel, hora);
}

void TFrmLOG::AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, double tiempoCarrera)
{
    modelo_.AgregarEnHora(dorsal, texto, nivel, tiempoCarrera);
}

void TFrmLOG::AnadirItem(const TLogItem &item)
{
    modelo_.AnadirItem(item);
}

void TFrmLOG::IniciarActualizacion()
{
    modelo_.IniciarActualizacion();
}

void TFrmLOG::FinalizarActualizacion()
{
    modelo_.FinalizarActualizacion();
}

void TFrmLOG::Limpiar(bool cabecera)
{
    modelo_.Limpiar(cabecera);
}

void TFrmLOG::EscribirCabecera()
{
    modelo_.EscribirCabecera();
}

void TFrmLOG::GuardarFichero(const QString &fichero, const QString &destino, bool anadir)
{
    modelo_.GuardarFichero(fichero, destino, anadir);
}

void TFrmLOG::CargarFichero(const QString &fichero)
{
    modelo_.CargarFichero(fichero);
}

TFrmLOG *TFrmLOG::VentanaCoche(const QString &textoCoche)
{
    // The new window gets this log's clock. It has no parent, so WA_DeleteOnClose below is what
    // frees it; a caller must not keep the returned pointer beyond the closing.
    auto *ventana = new TFrmLOG(nullptr, modelo_.GetReloj());
    ventana->setWindowTitle(manager::FormatW(platform::Translate("Eventos del coche: %s"), {textoCoche}));
    ventana->Vereventodeestecoche1->setVisible(false);
    ventana->esVentanaCoche_ = true;
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    {
        // The inner block ends the update before the window is sized and shown. The entries are a
        // snapshot: lines logged later do not reach this window.
        ActualizacionLog actualizacion(ventana->modelo_);
        for (const TLogItem &item : modelo_.EventosDeCoche(textoCoche))
            ventana->AnadirItem(item);
    }
    ventana->setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    // Takes this window's size but at least 640 by 320, each side on its own: a log of 500 by 900
    // gives 640 by 900.
    ventana->resize(size().expandedTo(QSize(640, 320)));
    if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        ventana->move(pantalla->availableGeometry().center() - ventana->rect().center());
    // As large as the log it comes from, which may be docked across more than one screen.
    platform::MantenerEnPantalla(ventana);
    ventana->show();
    return ventana;
}

int TFrmLOG::FilaSeleccionada() const
{
    // While a selection is pending the list still shows the old one, so the answer is the row
    // about to be selected. With an empty log this gives -1, the same value as for no selection.
    if (ultimaPendiente_)
        return modelo_.rowCount() - 1;
    const QModelIndex actual = LBLog->currentIndex();
    // clearSelection leaves the current index standing, so a valid current row counts only if it
    // is also selected.
    return actual.isValid() && LBLog->selectionModel()->isSelected(actual) ? actual.row() : -1;
}

void TFrmLOG::SeleccionarFila(int fila)
{
    // An explicit choice cancels the pending one; otherwise the queued SeleccionarUltima would
    // move the selection to the last row afterwards.
    ultimaPendiente_ = false;
    const QModelIndex indice = modelo_.index(fila, 0);
    // An out-of-range row, such as the -1 that SeleccionarUltima passes for an empty log, clears
    // the selection.
    if (!indice.isValid()) {
        LBLog->clearSelection();
        return;
    }
    LBLog->setCurrentIndex(indice);
    LBLog->scrollTo(indice);
}

// A printable Latin-1 text in a font that draws all of it at one advance is as wide as its characters: no need to lay
// it out to measure it.
static bool DeAnchoFijo(const QString &texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return Latin1Imprimible(c.unicode()); });
}

// The rows' width follows the widest text, measured once per new row; a cleared or reset log starts over.
void TFrmLOG::MedirFilas(int desde, int hasta, bool deNuevo)
{
    // Only a reset can make the rows narrower; inserted rows can only widen them.
    if (deNuevo)
        anchoFilas_ = 1;
    const QFontMetrics medidas(LBLog->font());
    for (int fila = desde; fila <= hasta; ++fila) {
        const QString texto = modelo_.data(modelo_.index(fila, 0)).toString();
        // Ten characters at a cell width of 7.25 make 72.5, rounded up to 73 so that the end is
        // not cut off; the two margins of 2 pixels make it 77. Any character outside printable
        // Latin-1 may have another width or come from another font, so such a text is really
        // measured.
        const int ancho = anchoCelda_ > 0 && DeAnchoFijo(texto) ? int(std::ceil(qreal(texto.size()) * anchoCelda_))
                                                                : medidas.horizontalAdvance(texto);
        anchoFilas_ = std::max(anchoFilas_, ancho + 2 * 2);
    }
}

// Selecting a row lays out every row of the list again: a burst of lines selects its last one once, when the
// event loop next runs (before the list is painted).
void TFrmLOG::PedirSeleccionUltima()
{
    // A request is already waiting, and it looks up the last row only when it runs, so it covers
    // these lines as well.
    if (ultimaPendiente_)
        return;
    ultimaPendiente_ = true;
    QMetaObject::invokeMethod(this, &TFrmLOG::SeleccionarUltima, Qt::QueuedConnection);
}

// A list with no room on the screen (hidden, or its pane closed to nothing) selects when it gets some: selecting
// lays out all of its rows.
void TFrmLOG::SeleccionarUltima()
{
    // Reached both from the queued call and when the viewport gets room. Without room the flag
    // stays set, so the later call does the work; whichever comes second finds the flag cleared
    // and does nothing.
    if (ultimaPendiente_ && platform::ConSitio(LBLog->viewport()))
        SeleccionarFila(modelo_.rowCount() - 1);
}

void TFrmLOG::PopupMenu1Popup()
{
    Vereventodeestecoche1->setEnabled(modelo_.PermiteVerEventoCoche(FilaSeleccionada()));
}

void TFrmLOG::Vereventodeestecoche1Click()
{
    const int fila = FilaSeleccionada();
    // Rows and entries share their numbering, so the row serves as an index into Eventos(). The
    // upper check guards at(), which must not be given an index past the end.
    if (fila < 0 || fila >= Eventos().size())
        return;
    const QString texto = Eventos().at(fila).TextoCoche;
    if (!texto.trimmed().isEmpty())
        VentanaCoche(texto);
}

void TFrmLOG::Copiar1Click()
{
    QString texto;
    // Copies all rows, not just the selected one, and each ends with a line break, the last
    // included.
    for (const QString &fila : modelo_.TextosFilas())
        texto += fila + QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(texto);
}

void TFrmLOG::Guardarcomo1Click()
{
    QFileDialog dialogo(this);
    platform::PrepareFileDialog(dialogo);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setDefaultSuffix(QStringLiteral("log"));
    dialogo.setNameFilters({platform::Translate("Archivos de log (*.log)"),
                            platform::Translate("Todos los archivos (*.*)")});
    if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
        GuardarFichero(dialogo.selectedFiles().first(), QString(), false);
}

void TFrmLOG::Limpiar1Click()
{
    Limpiar(false);
}

void TFrmLOG::LBLogDblClick()
{
    // Serves both the double click and the Properties entry, so the row comes from the selection
    // instead of the signal's index.
    const int fila = FilaSeleccionada();
    if (fila < 0)
        return;
    // One details window is shared by all log windows: it is created on first use and then moved
    // and refilled.
    if (!FrmLogDetails)
        FrmLogDetails = new TFrmLogDetails();
    const QPoint cursor = QCursor::pos();
    // screenAt returns null when the cursor lies on no screen, as can happen between monitors of
    // different sizes.
    const QScreen *pantalla = QGuiApplication::screenAt(cursor);
    if (!pantalla)
        pantalla = QGuiApplication::primaryScreen();
    if (pantalla)
        FrmLogDetails->move(PosicionEnCursor(cursor, FrmLogDetails->frameGeometry().size(), pantalla->geometry()));
    FrmLogDetails->show();
    FrmLogDetails->MostrarTexto(modelo_.index(fila, 0).data().toString());
}

void TFrmLOG::LBLogDrawItem(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const TColoresFila colores = ColoresFilaLog(index.data(Qt::ForegroundRole).value<QColor>(),
                                                option.state.testFlag(QStyle::State_Selected), option.palette);
    // The painter is shared by all rows, so clip, pen and font are restored at the end. The clip
    // is needed because drawText does not confine a long text to its rectangle.
    painter->save();
    painter->fillRect(option.rect, colores.fondo);
    painter->setClipRect(option.rect);
    painter->setPen(colores.texto);
    painter->setFont(LBLog->font());
    // The 2 pixels on the left are part of the 2 * 2 that MedirFilas adds; changing one calls for
    // changing the other.
    painter->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                      index.data().toString());
    painter->restore();
}

void Log(const QString &texto, int nivel)
{
    if (FrmLOG)
        FrmLOG->Agregar(std::nullopt, texto, nivel);
}

void LogTexto(const QString &texto)
{
    Log(texto, 4);
}

void LogFmt(const QString &format, const manager::FormatArgs &args, int level)
{
    // Checked before formatting, so that no text is built when there is no log to take it.
    if (!FrmLOG)
        return;
    QString texto;
    try {
        texto = manager::FormatW(format, args);
    } catch (const std::exception &e) {
        // A wrong format must not cost the line, nor stop the caller.
        texto = format + QStringLiteral(" [") + platform::ExceptionText(e) + QLatin1Char(']');
    }
    FrmLOG->Agregar(std::nullopt, texto, level);
}

void LogTextoFmt(const QString &format, const manager::FormatArgs &args)
{
    LogFmt(format, args, 4);
}

void MarcarTiempo(const QDateTime &ahora)
{
    HoraMarca = ahora;
}

void LogTiempo(const QString &texto, bool nuevaMarca, int nivel)
{
    if (!FrmLOG)
        return;
    // The clock is read once, so the new mark is the very moment the logged time was measured to,
    // and time spent writing this line counts towards the next interval. Without a mark the line
    // reports zero.
    const QDateTime ahora = FrmLOG->Modelo().Ahora();
    const std::int64_t ms = HoraMarca.isValid() ? HoraMarca.msecsTo(ahora) : 0;
    Log(texto + QStringLiteral(": ") + TextoSegundos(ms), nivel);
    if (nuevaMarca)
        MarcarTiempo(ahora);
}

}  // namespace timing
