// The lap window's displays: what the session tells them, the car list and its sorting, the status bar, the log
// tab, the clipboard commands and the track replay's popup.
#include "uVistaVueltas.h"

#include "AudioOutput.h"
#include "ColoresLog.h"
#include "Exception.h"
#include "LapChart.h"
#include "LapGridModel.h"
#include "LapTexts.h"
#include "LapWindowWidgets.h"
#include "PositionChart.h"
#include "TextFile.h"
#include "Translate.h"
#include "uDSPlay.h"
#include "uFrmTrackOptions.h"
#include "uFormatW.h"
#include "uFrmVideoBanner.h"
#include "uLapSimulator.h"
#include "uSAPI5.h"
#include "uTrackSimulator.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProgressDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

namespace viewer {

using platform::Tr;

namespace {

// Draws a green arrow for the car that passed last. The pixmap is built on the first call, when
// Qt's application object already exists, and later calls return cheap copies sharing the same
// pixels.
QPixmap IconoPaso()
{
    static const QPixmap icono = [] {
        QPixmap p(12, 12);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x50, 0xBF, 0x50));
        painter.setPen(Qt::darkGreen);
        painter.drawPolygon(QPolygon({QPoint(2, 1), QPoint(11, 6), QPoint(2, 11)}));
        return p;
    }();
    return icono;
}

// Three-way comparison for the sort: 3 against 5 gives -1, 5 against 3 gives 1, and equal values
// give 0, which lets the caller go on to a tie-break.
int Signo(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

// Creates the car's view on first request and keeps it under the car's address. The reference
// holds until CochesBorrados clears vistas_, so the car has to outlive its view.
CocheVista &TFrmListaVueltas::Vista(TCoche &coche)
{
    auto &v = vistas_[&coche];
    if (!v)
        v = std::make_unique<CocheVista>(coche, sesion_);
    return *v;
}

// Null for a car without a row, which ListaAlDia and ActualizarFilaCoche take as nothing to draw.
QTreeWidgetItem *TFrmListaVueltas::Fila(const TCoche &coche) const
{
    const auto it = filas_.find(&coche);
    return it == filas_.end() ? nullptr : it->second;
}

// --- LapSessionView

void TFrmListaVueltas::CochesBorrados()
{
    // Everything that points to a car, a row or a view is emptied before vistas_ goes, because the
    // banner was given pointers to those views and would otherwise be left holding dangling ones.
    ultimoPaso_ = nullptr;
    repeticionDesde_ = -1;
    // A batch of AlimentarRepeticion may still be queued in the event loop. The new generation
    // makes it return without feeding laps of the removed cars.
    ++repeticionGeneracion_;
    G->QuitarResaltado();
    LVCoches->clear();
    // LVCoches->clear() has just deleted the items, so these pointers are already dead.
    filas_.clear();
    Rejilla->BorrarColumnas();
    XYPlot->BorrarCoches();
    simulador_->Path().Simulator().ClearCars();
    if (banner_)
        banner_->AsignarListaCoches({});
    vistas_.clear();
    OlvidarNombresMonitor();
}

void TFrmListaVueltas::CocheAgregado(TCoche &coche)
{
    XYPlot->AgregarCoche(coche);
    Rejilla->AgregarColumna(coche);
    auto *item = new QTreeWidgetItem();
    // The row carries its car's address. CochesLista and the popup menu read it back, so the row
    // must not outlive the car.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(&coche)));
    item->setText(ColN, QString::number(coche.Numero));
    item->setText(ColPiloto, coche.Nombre);
    // Placeholders until the first refresh of the row, where ActualizarFilaCoche puts in the real
    // texts.
    for (int c : {ColPos, ColV, ColTotal, ColDiff})
        item->setText(c, QStringLiteral("-"));
    for (int c : {ColGap, ColUltima, ColMejor, ColMedia})
        item->setText(c, TiempoVacio());
    item->setText(ColEst, QStringLiteral("0"));
    for (int c = ColPos; c < NumColumnasLista; ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    LVCoches->addTopLevelItem(item);
    AnchoParaFila(*item);
    filas_[&coche] = item;
    simulador_->Path().Simulator().AddCar(Vista(coche));
    NombreEnMonitor(coche.Nombre);
}

// Widens the number and name columns to fit one row and never narrows them, so adding cars one
// after another ends with the widest. Measuring just the new row saves going through the whole
// list for each car.
void TFrmListaVueltas::AnchoParaFila(const QTreeWidgetItem &item)
{
    QStyleOptionViewItem o;
    o.initFrom(LVCoches);
    o.font = LVCoches->font();
    // Measured in bold, the wider face, so the text still fits if the row is shown bold.
    o.font.setBold(true);
    o.fontMetrics = QFontMetrics(o.font);
    const int icono = LVCoches->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, LVCoches);
    for (const int columna : {int(ColN), int(ColPiloto)}) {
        if (LVCoches->isColumnHidden(columna))
            continue;
        o.text = item.text(columna);
        o.features = QStyleOptionViewItem::HasDisplay;
        // The new row has no icon yet. Its room is reserved now, or the arrow that ListaAlDia sets
        // later would cut the number.
        if (columna == ColN) {
            o.features |= QStyleOptionViewItem::HasDecoration;
            o.decorationSize = QSize(icono, icono);
        }
        const int ancho = LVCoches->style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, {}, LVCoches).width();
        if (ancho > LVCoches->columnWidth(columna))
            LVCoches->setColumnWidth(columna, ancho);
    }
}

void TFrmListaVueltas::RejillaIniciada()
{
    Rejilla->Reiniciar();
}

// The grid's data changes at once, while scrolling and repainting wait for PantallaAlDia. During a
// file load no refresh is requested, since AbrirFichero does one at the end.
void TFrmListaVueltas::VueltaMostrada(TVueltaCorredor &vuelta, bool repintar)
{
    Rejilla->MostrarVuelta(vuelta);
    if (cargando_)
        return;
    // Lap n sits in row n - 1, so this follows laps in the last two rows. With 50 rows, laps 49
    // and 50 scroll the grid, while a change to lap 30 leaves the user's view where it is. The
    // highest lap of the frame wins.
    if (vuelta.NumeroVuelta >= Rejilla->rowCount() - 1)
        filaRejilla_ = std::max(filaRejilla_, vuelta.NumeroVuelta);
    // One lap that needs a repaint is enough: the request stays set until the next refresh, even
    // if later laps don't ask for it.
    rejillaRepintar_ = rejillaRepintar_ || repintar;
    rejillaPendiente_ = true;
    PedirPantalla();
}

void TFrmListaVueltas::VueltasMostradas(std::vector<std::vector<TVueltaCorredor *>> &celdas)
{
    Rejilla->Cargar(celdas, sesion_.FilasRejilla() - 1);
}

void TFrmListaVueltas::GraficosCambiados()
{
    if (cargando_)
        return;
    graficosPendientes_ = true;
    PedirPantalla();
}

// Draws now instead of waiting for the timer. The chart's drawing count is taken first, to tell
// afterwards whether PantallaAlDia has already drawn it.
void TFrmListaVueltas::RefrescarPantallas()
{
    const int dibujos = G->Dibujos();
    PantallaAlDia();
    XYPlot->RefrescarAhora();
    // Drawn already by the screen's update, the position chart is not drawn again.
    if (G->Dibujos() == dibujos)
        G->PrepararGraficoPosiciones(true);
    panel_->Actualizar(&sesion_.Clasificacion());
}

void TFrmListaVueltas::ClasificacionActualizada()
{
    pantallaPendiente_ = true;
    PedirPantalla();
}

// A running timer is left alone. Restarting it at each request would push the refresh back as long
// as laps kept coming. Before the timer exists the call does nothing, but the caller's pending
// flag stays set.
void TFrmListaVueltas::PedirPantalla()
{
    // Marked, not drawn: a server that sends a lap every millisecond gets one refresh for the laps of a frame.
    if (TimerPantalla && !TimerPantalla->isActive())
        TimerPantalla->start();
}

// Does the work the pending flags ask for and clears each flag as it goes. It runs for the timer
// and also directly from RefrescarPantallas.
void TFrmListaVueltas::PantallaAlDia()
{
    // Stopped first, so that a direct call also cancels the tick that was waiting, and the next
    // request starts the timer with the interval computed below.
    TimerPantalla->stop();
    QElapsedTimer coste;
    coste.start();
    if (nombresPendientes_)
        AjustarColumnaNombre();
    if (pantallaPendiente_) {
        pantallaPendiente_ = false;
        // The full update below includes the position chart when there are standings, so a
        // separate chart request would draw it twice.
        graficosPendientes_ = false;
        // Behind another tab of a shown window the car list waits until its tab shows.
        listaPendiente_ = isVisible() && !LVCoches->isVisible();
        if (!listaPendiente_)
            ListaAlDia();
        MostrarEstado();
        if (!sesion_.Clasificacion().empty()) {
            panel_->Actualizar(&sesion_.Clasificacion());
            ActualizarBanner();
            G->PrepararGraficoPosiciones(false);
        }
    }
    if (graficosPendientes_) {
        graficosPendientes_ = false;
        G->PrepararGraficoPosiciones(false);
        panel_->Repintar();
    }
    if (rejillaPendiente_) {
        rejillaPendiente_ = false;
        // filaRejilla_ holds a lap number and the model's rows start at 0, hence the - 1. Zero
        // means that no lap asked for scrolling.
        if (filaRejilla_ > 0 && GridVueltas->isVisible())
            GridVueltas->scrollTo(Rejilla->index(filaRejilla_ - 1, 0));
        if (rejillaRepintar_)
            GridVueltas->viewport()->update();
        filaRejilla_ = 0;
        rejillaRepintar_ = false;
        XYPlot->Refrescar();
    }
    // At most 25 refreshes a second, and drawing takes at most a third of the time whatever the displays cost.
    TimerPantalla->setInterval(int(std::clamp<qint64>(2 * coste.elapsed(), 40, 500)));
}

// Texts and icons are brought up to date before sorting. Only the car of the last pass gets the
// arrow; giving the others an empty icon takes it off the previous one.
void TFrmListaVueltas::ListaAlDia()
{
    listaPendiente_ = false;
    for (TCoche *c : sesion_.Clasificacion())
        if (QTreeWidgetItem *item = Fila(*c)) {
            item->setIcon(0, c == ultimoPaso_ ? IconoPaso() : QIcon());
            ActualizarFilaCoche(*c);
        }
    // Keeps the user's column and direction while the new times may move rows.
    OrdenarLista(-1);
    G->QuitarResaltado();
    LVCoches->viewport()->update();
}

// Builds the list afresh in standings order, creating views where they are missing. It holds
// pointers into vistas_, which is why CochesBorrados empties the banner before the views.
void TFrmListaVueltas::ActualizarBanner()
{
    if (!banner_)
        return;
    timing::ListaBanner lista;
    for (TCoche *c : sesion_.Clasificacion())
        lista.push_back(&Vista(*c));
    banner_->AsignarListaCoches(lista);
    banner_->Actualizar(lista);
}

void TFrmListaVueltas::MostrarEstado()
{
    // The texts below use indexes 0 to 5, so with fewer labels there is nothing to fill.
    if (PanelesEstado.size() < 6)
        return;
    PanelesEstado[0]->setText(Tr("Vueltas"));
    PanelesEstado[1]->setText(QString::number(sesion_.MaxVueltas()));
    PanelesEstado[2]->setText(Tr("Corredores"));
    PanelesEstado[3]->setText(QString::number(sesion_.Coches().Count()));
    PanelesEstado[4]->setText(Tr("Mejor Tiempo"));
    // Null as long as no car has a best lap; the panel is then left blank.
    const TCoche *mejor = sesion_.CocheMejorVuelta();
    PanelesEstado[5]->setText(mejor ? manager::FormatW(QStringLiteral("%s : %s  %s %d"),
                                                       {mejor->Nombre, TextoTiempo(mejor->MejorVuelta),
                                                        Tr("en vuelta"), mejor->NumMejorVuelta})
                                    : QString());
    // Drawn again when the count changes, not at every refresh.
    const QString vueltas = QString::number(sesion_.MaxVueltas());
    if (PanelCronoMonitor->lVueltas != vueltas) {
        PanelCronoMonitor->lVueltas = vueltas;
        PanelCronoMonitor->update();
    }
}

// Records the car and leaves the list to the next refresh, so of several passes in one frame the
// last keeps the arrow. The banner is told of each pass at once.
void TFrmListaVueltas::PasoCoche(TCoche &coche)
{
    // The icon and every row's colour follow at the next refresh.
    ultimoPaso_ = &coche;
    pantallaPendiente_ = true;
    PedirPantalla();
    if (banner_)
        banner_->AsignarUltimoCoche(&Vista(coche));
}

void TFrmListaVueltas::OlvidarUltimoCoche()
{
    sesion_.OlvidarUltimoCoche();
    LVCoches->viewport()->update();
}

void TFrmListaVueltas::Descripcion(const QString &texto)
{
    lCarrera->setText(texto);
    PanelCronoMonitor->lDescripcion = texto;
    PanelCronoMonitor->update();
}

// Shows the clock's state by colour and starts or stops the timer behind it. The state is used as
// an index into both tables, so their order has to match the values of the LapSession constants.
void TFrmListaVueltas::EstadoReloj(int estado)
{
    // A resumed race looks like a running one but continues the same session. The flag is kept so
    // that the banner isn't started again and the user's sort order survives.
    const bool reanudado = estado == LapSession::Reanudado;
    if (reanudado)
        estado = LapSession::EnMarcha;
    const char *colores[] = {"navy", "red", "green", "red"};
    PanelCrono->setStyleSheet(QStringLiteral("background-color: %1; color: white;").arg(QLatin1String(colores[estado])));
    // Leaves before the second table, which has three entries and none for the error. The timer
    // and the monitor keep their previous state.
    if (estado == LapSession::ErrorReloj)
        return;
    const char *variantes[] = {"Azul", "Rojo", "Verde"};
    PanelCronoMonitor->Variante = QString::fromLatin1(variantes[estado]);
    PanelCronoMonitor->update();
    if (reanudado) {
        Reloj->start();
    } else if (estado == LapSession::EnMarcha) {
        Reloj->start();
        if (banner_)
            banner_->InicioCarrera();
        // A new session: standings by its mode, the list by position.
        OrdenarPorPosicion();
    } else {
        Reloj->stop();
        if (estado == LapSession::Terminado && banner_)
            banner_->FinCarrera();
    }
    // The panel's rows of cars that have not started depend on whether the clock runs.
    if (panel_)
        panel_->Repintar();
}

void TFrmListaVueltas::MediasVisibles()
{
    XYPlot->MostrarMedias(true);
}

// Without a voice window the text is dropped, so the session can call this without checking.
void TFrmListaVueltas::Hablar(const QString &texto, bool purga, bool forzar)
{
    if (manager::TFrmSAPI5 *voz = Voz())
        voz->Speak(texto, purga, forzar);
}

// Players are made on first use and kept by name, so a file is loaded once and later calls just
// play it.
void TFrmListaVueltas::Sonido(const QString &nombre)
{
    try {
        auto &player = sonidos_[nombre];
        if (!player) {
            // If the options bring no audio device, the window makes its own and stores it there,
            // and the following sounds share it. Its messages go to the log.
            if (!opciones_.audio) {
                audioPropio_ = std::make_unique<timing::DispositivoAudioQt>(
                    [this](const QString &texto, int) { Registrar(texto, QLatin1Char('D')); });
                opciones_.audio = audioPropio_.get();
            }
            player = std::make_unique<timing::TDSPlay>(*opciones_.audio);
            player->CargarFichero(QDir(opciones_.carpetaSonidos).filePath(nombre + QStringLiteral(".wav")));
        }
        player->Reproducir();
    } catch (const std::exception &e) {
        // Without a sound device or the file, the race goes on silently.
        sonidos_.erase(nombre);
        Registrar(Tr("No se puede reproducir %1: %2").arg(nombre, platform::ExceptionText(e)), QLatin1Char('D'));
    }
}

bool TFrmListaVueltas::LeerPista(int pista) const
{
    const manager::TFrmSAPI5 *voz = Voz();
    return voz && voz->LeerPista(pista);
}

bool TFrmListaVueltas::LeerTodasUnPiloto() const
{
    const manager::TFrmSAPI5 *voz = Voz();
    return voz && voz->LeerTodasUnPiloto();
}

void TFrmListaVueltas::RepeticionIrAVuelta(TCoche &coche, int vuelta)
{
    simulador_->Path().Simulator().GotoLap(coche.Numero, vuelta);
}

void TFrmListaVueltas::RepeticionVuelta(TVueltaCorredor &vuelta)
{
    if (!vuelta.Coche)
        return;
    // Lap 1 replays the time from the start, the others their lap time.
    const double tiempo = vuelta.NumeroVuelta == 1 ? vuelta.TiempoTotal : vuelta.TiempoVuelta;
    simulador_->Path().Simulator().AddLap(vuelta.Coche->Numero, vuelta.Coche->Posicion, tiempo);
}

// Starts feeding the replay from the first lap. The parameter is unused: the laps are read from
// the session, batch by batch. Raising the generation ends any chain still running, so two never
// feed the simulator together.
void TFrmListaVueltas::RepeticionVueltas(const TListaVueltas &)
{
    repeticionDesde_ = 0;
    AlimentarRepeticion(++repeticionGeneracion_);
}

// Hands over up to 20000 laps and queues itself for the rest, so the window can answer between
// batches. With 45000 laps the batches start at 0, 20000 and 40000, and then repeticionDesde_
// becomes -1, meaning idle.
void TFrmListaVueltas::AlimentarRepeticion(int generacion)
{
    // Checked before the session is touched, because the laps may have been replaced while this
    // call was waiting.
    if (generacion != repeticionGeneracion_ || repeticionDesde_ < 0)
        return;
    const TListaVueltas &vueltas = sesion_.Vueltas();
    const int hasta = std::min(vueltas.Count(), repeticionDesde_ + 20000);
    // Laps numbered below 1 and laps without a car are skipped, yet they count towards the batch.
    for (int i = repeticionDesde_; i < hasta; ++i)
        if (vueltas.Items(i)->NumeroVuelta >= 1 && vueltas.Items(i)->Coche)
            RepeticionVuelta(*vueltas.Items(i));
    repeticionDesde_ = hasta < vueltas.Count() ? hasta : -1;
    // With the window as context, Qt drops the call if the window is destroyed first.
    if (repeticionDesde_ >= 0)
        QTimer::singleShot(0, this, [this, generacion] { AlimentarRepeticion(generacion); });
}

// A negative forecast counts as 0; converted to size_t it would become a huge reservation. A car
// unknown to the simulator is ignored.
void TFrmListaVueltas::RepeticionPrevista(TCoche &coche, int vueltas)
{
    // The replay grows a car's laps a hundred at a time, which moves a day's race's laps thousands of times.
    if (timing::TCarSimulation *car = simulador_->Path().Simulator().FindCar(coche.Numero))
        car->laps.reserve(car->laps.size() + std::size_t(std::max(vueltas, 0)));
}

void TFrmListaVueltas::RepeticionTerminada()
{
    simulador_->Path().Simulator().SetRaceFinished(true);
}

// --- the car list

void TFrmListaVueltas::ActualizarFilaCoche(TCoche &coche)
{
    QTreeWidgetItem *item = Fila(coche);
    if (!item)
        return;
    // Only texts that differ are written, since each setText makes the view update the cell and
    // most cells stay equal between refreshes.
    for (int c = ColN; c < NumColumnasLista; ++c) {
        const QString texto = TextoFila(coche, c);
        if (item->text(c) != texto)
            item->setText(c, texto);
    }
}

// Returns the cars in the order shown, which gives OrdenarLista its starting order and CopiarLista
// the order of its lines.
QList<TCoche *> TFrmListaVueltas::CochesLista() const
{
    QList<TCoche *> lista;
    for (int i = 0; i < LVCoches->topLevelItemCount(); ++i)
        lista << static_cast<TCoche *>(LVCoches->topLevelItem(i)->data(0, Qt::UserRole).value<void *>());
    return lista;
}

// Changes the settings only. The rows move at the next ListaAlDia, which sorts by the current
// order.
void TFrmListaVueltas::OrdenarPorPosicion()
{
    columnaOrden_ = ColPos;
    ascendente_ = true;
}

void TFrmListaVueltas::OrdenarLista(int columna)
{
    // -1: the current order again. Clicking the sort column turns it round; another column sorts ascending.
    if (columna >= 0) {
        // The two gap columns have no comparison of their own, so a click on them leaves the order
        // and direction alone.
        if (columna == ColDiff || columna == ColGap)
            return;
        if (columna == columnaOrden_)
            ascendente_ = !ascendente_;
        else {
            columnaOrden_ = columna;
            ascendente_ = true;
        }
    }
    const bool asc = ascendente_;
    const auto comparar = [this, asc](const TCoche *a, const TCoche *b) {
        using namespace manager;
        const int o = asc ? 1 : -1;
        switch (columnaOrden_) {
        case ColN: return CompararCochesNumero(*a, *b, asc);
        case ColPiloto: return CompararCochesNombre(*a, *b, asc);
        case ColPos: return CompararCochesPosicion(*a, *b, asc);
        // Equal lap counts are decided by total time, lowest first in both directions. Descending,
        // 12 laps against 10 gives 1 * -1 = -1, so the car with 12 comes first.
        case ColV: {
            const int r = Signo(a->NumVueltas(), b->NumVueltas());
            return r != 0 ? r * o : CompararCochesTiempoTotal(*a, *b, true);
        }
        case ColTotal: return CompararCochesTiempoTotal(*a, *b, asc);
        case ColUltima: return CompararCochesUltimaVuelta(*a, *b, asc);
        case ColMejor: {
            const int r = Signo(a->MejorVuelta, b->MejorVuelta);
            return r != 0 ? r * o : CompararCochesTiempoTotal(*a, *b, true);
        }
        case ColMedia: return CompararCochesMedia(*a, *b, asc);
        case ColEst: return CompararCochesEstimadas(*a, *b, asc);
        // A column without a comparison makes all cars equal, and the stable sort then leaves the
        // rows as they are.
        default: return 0;
        }
    };
    QList<TCoche *> orden = CochesLista();
    const QList<TCoche *> antes = orden;
    // Stable, so that cars that compare equal don't swap places from one refresh to the next.
    std::stable_sort(orden.begin(), orden.end(), [&](const TCoche *a, const TCoche *b) { return comparar(a, b) < 0; });
    // Usually nothing has moved; returning here spares the view a rebuild of its rows.
    if (orden == antes)
        return;
    // Taking the rows out loses the current one, so it is remembered and set again. takeChildren
    // doesn't delete the items, so this pointer and those in filas_ stay valid.
    QTreeWidgetItem *actual = LVCoches->currentItem();
    // All rows out and back in at once: one by one, each take and each insert moves every row after it.
    (void)LVCoches->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem *> items;
    items.reserve(orden.size());
    for (TCoche *c : orden)
        items << Fila(*c);
    LVCoches->addTopLevelItems(items);
    if (actual)
        LVCoches->setCurrentItem(actual);
}

// --- file view and the log tab

std::unique_ptr<LapSession::FicheroLeido> TFrmListaVueltas::LeerFichero(const QString &fichero)
{
    // Read by a worker while the window goes on answering; the dialog shows how far it is and stops it.
    struct Lectura {
        // Shared by the two threads. The counters and flags are atomic; leido and error are not,
        // so the window reads them only after join().
        std::atomic<qint64> leidos{0};
        std::atomic<qint64> total{0};
        std::atomic<bool> cancelar{false};
        std::atomic<bool> hecho{false};
        std::unique_ptr<LapSession::FicheroLeido> leido;
        std::exception_ptr error;
    };
    auto lectura = std::make_shared<Lectura>();
    std::thread hilo([lectura, fichero] {
        // An exception leaving the thread's function would end the program, so it is carried over
        // and thrown again in the window's thread.
        try {
            lectura->leido = LapSession::LeerFichero(fichero, [&l = *lectura](qint64 leidos, qint64 total) {
                l.leidos = leidos;
                l.total = total;
                // Returning false tells the reader to stop. This is how a cancel reaches the
                // worker.
                return !l.cancelar;
            });
        } catch (...) {
            lectura->error = std::current_exception();
        }
        // Set last, after the result or the error is in place, because it is what ends the waiting
        // loop.
        lectura->hecho = true;
    });

    QProgressDialog dialogo(Tr("Cargando información de vueltas..."), Tr("&Cancelar"), 0, 1000, this);
    dialogo.setObjectName(QStringLiteral("ProgresoFichero"));
    dialogo.setWindowTitle(Tr("Vueltas de ") + QFileInfo(fichero).fileName());
    dialogo.setWindowModality(Qt::ApplicationModal);
    // The dialog must not reset or close by itself; it stays until the worker has finished.
    dialogo.setAutoReset(false);
    dialogo.setAutoClose(false);
    // A file read in less than about 200 ms doesn't flash a dialog.
    dialogo.setMinimumDuration(200);
    QEventLoop bucle;
    QTimer avance;
    avance.setInterval(50);
    connect(&avance, &QTimer::timeout, &bucle, [&] {
        // The loop ends when the worker is done, even after a cancel, so join() has practically
        // nothing left to wait for.
        if (lectura->hecho) {
            bucle.quit();
            return;
        }
        if (dialogo.wasCanceled())
            lectura->cancelar = true;
        const qint64 total = lectura->total;
        // Progress in thousandths: 30 MB of 40 give 750. It stops at 999 so that the bar isn't
        // full while the worker is still busy, and an unknown total leaves it where it is.
        if (total > 0 && !dialogo.wasCanceled())
            dialogo.setValue(int(std::clamp<qint64>(lectura->leidos * 1000 / total, 0, 999)));
    });
    connect(&dialogo, &QProgressDialog::canceled, &bucle, [&] { lectura->cancelar = true; });
    avance.start();
    dialogo.setValue(0);
    bucle.exec();
    hilo.join();
    if (lectura->error)
        std::rethrow_exception(lectura->error);
    return std::move(lectura->leido);
}

// Reads the file in a worker, then fills the displays here in the window's thread. A failed read
// empties the session and passes the error on to the caller.
void TFrmListaVueltas::AbrirFichero(const QString &fichero)
{
    PageControl1->setTabVisible(4, true);
    std::unique_ptr<LapSession::FicheroLeido> leido;
    try {
        leido = LeerFichero(fichero);
    } catch (...) {
        sesion_.Vaciar();
        throw;
    }
    if (!leido->completo) {
        // Stopped by the user: an empty window, ready for another file or a feed.
        sesion_.Vaciar();
        sesion_.ActualizarClasificacion();
        RefrescarPantallas();
        return;
    }
    // While set, VueltaMostrada and GraficosCambiados request no refreshes. It is undone on the
    // error path too, or the displays would stay still for the laps that follow.
    cargando_ = true;
    Rejilla->Congelar(true);
    try {
        sesion_.MostrarFichero(*leido);
        // Frees what was read before the displays are drawn.
        leido.reset();
    } catch (...) {
        cargando_ = false;
        Rejilla->Congelar(false);
        throw;
    }
    cargando_ = false;
    Rejilla->Congelar(false);
    // Given as a function, so the text is translated whenever it is called.
    PonerTitulo([fichero]() -> QString { return Tr("Vueltas de ") + fichero; });
    // No column has this number, so the next call doesn't take ColPos for a second click and turn
    // the order round; the list always opens with the first position on top.
    columnaOrden_ = -2;
    OrdenarLista(ColPos);
    RefrescarPantallas();
    ActualizarBanner();
    // Replaces the last four characters, so the extension has to be a dot and three letters:
    // carrera.abc looks for carrera.log.
    CargarLog(fichero.left(fichero.size() - 4) + QStringLiteral(".log"));
}

void TFrmListaVueltas::AbrirFichero(int carrera, const QString &fichero)
{
    // Set before opening, so that the session can add this race's stored results to its cars.
    // Without a source of results it isn't set here.
    if (opciones_.resultados)
        sesion_.ResultadosSobreCoches = [this, carrera](TListaCoches &coches) {
            opciones_.resultados->CargarResultadosCoches(carrera, coches);
        };
    AbrirFichero(fichero);
    sesion_.ResultadosSobreCoches = nullptr;
}

void TFrmListaVueltas::Registrar(const QString &texto, QChar color)
{
    PageControl1->setTabVisible(4, true);
    // The time takes 12 characters and the space one more, so the text starts at position 13,
    // where CocheDeLineaLog looks for the car.
    const QString linea = QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + texto;
    AgregarLineaLog(linea, color < QLatin1Char('A') || color > QLatin1Char('F') ? QLatin1Char('A') : color);
    // Keeps the newest 5000 lines. takeItem hands over ownership, so the line has to be deleted
    // here.
    while (LBLog->count() > 5000)
        delete LBLog->takeItem(0);
    LBLog->scrollToBottom();
}

void TFrmListaVueltas::CargarLog(const QString &fichero)
{
    LBLog->clear();
    if (!QFileInfo::exists(fichero)) {
        AgregarLineaLog(fichero + QStringLiteral(" Log file not available"), QChar());
        LBLog->setCurrentRow(0);
        return;
    }
    try {
        const QStringList lineas = platform::LoadTextLines(fichero);
        // A letter A to F at the start chooses the colour; a later letter keeps the one before.
        QChar anterior;
        // For example, "Bx" gives "x" in colour B, and a following "Zy" gives "y", still in B. A
        // line starting with a digit is kept whole and clears the colour for those after it. Empty
        // lines are skipped without changing it.
        for (const QString &l : lineas) {
            if (l.isEmpty())
                continue;
            const QChar c = l.front();
            QString texto = l;
            QChar tipo = anterior;
            if (c < QLatin1Char('A')) {
                tipo = QChar();
            } else {
                texto = l.mid(1);
                if (c <= QLatin1Char('F'))
                    tipo = c;
            }
            AgregarLineaLog(texto, tipo);
            anterior = tipo;
        }
    } catch (const std::exception &e) {
        // The lines added before the failure stay, with the error after them.
        AgregarLineaLog(platform::ExceptionText(e) + QStringLiteral(" loading ") + fichero, QChar());
    }
    LBLog->setCurrentRow(LBLog->count() - 1);
}

void TFrmListaVueltas::AgregarLineaLog(const QString &texto, QChar tipo)
{
    // Passing the list to the constructor appends the item and makes the list its owner.
    auto *item = new QListWidgetItem(texto, LBLog);
    item->setData(RolTipoLog, tipo);
    item->setForeground(ColoresLog(tipo, false).texto);
}

// Takes the two characters after the time: "10:15:30.250 7 ..." gives "7". A shorter line gives an
// empty text, which callers treat as no car.
QString TFrmListaVueltas::CocheDeLineaLog(const QString &linea)
{
    return linea.mid(13, 2).trimmed();
}

void TFrmListaVueltas::CopiarLog()
{
    QStringList lineas;
    for (int i = 0; i < LBLog->count(); ++i)
        lineas << LBLog->item(i)->text();
    QApplication::clipboard()->setText(lineas.join(QStringLiteral("\r\n")));
}

void TFrmListaVueltas::CopiarLogCoche()
{
    const QListWidgetItem *actual = LBLog->currentItem();
    if (!actual)
        return;
    const QString coche = CocheDeLineaLog(actual->text());
    if (coche.isEmpty())
        return;
    QStringList lineas;
    // Compares text, not numbers, and the current line matches itself, so at least one line is
    // copied.
    for (int i = 0; i < LBLog->count(); ++i)
        if (CocheDeLineaLog(LBLog->item(i)->text()) == coche)
            lineas << LBLog->item(i)->text();
    QApplication::clipboard()->setText(lineas.join(QStringLiteral("\r\n")));
}

void TFrmListaVueltas::CopiarLista()
{
    // The tab-separated headings have to follow the order of the fields in TCoche::Texto(), or a
    // pasted table has its columns under the wrong names.
    QStringList lineas{QStringLiteral("Número\tPiloto\tVueltas\tAjuste Vueltas\tPosicion\tUltima\tTotal\tMejor\tMedia\tStop&Go")};
    for (const TCoche *c : CochesLista())
        lineas << c->Texto();
    QApplication::clipboard()->setText(lineas.join(QStringLiteral("\r\n")));
}

void TFrmListaVueltas::CopiarRejilla()
{
    QApplication::clipboard()->setText(Rejilla->Lineas().join(QStringLiteral("\r\n")));
}

// One menu serves several widgets, so its entries are adapted each time: copying a car's log lines
// belongs to the log tab, and reading laps aloud needs a current car in the list.
void TFrmListaVueltas::PopupMenu1Popup(QWidget *origen, const QPoint &pos)
{
    const bool log = PageControl1->currentWidget() == TabLog;
    CopiarLogCoche1->setVisible(log);
    if (log) {
        const QListWidgetItem *actual = LBLog->currentItem();
        CopiarLogCoche1->setEnabled(actual && !CocheDeLineaLog(actual->text()).isEmpty());
    }
    const QTreeWidgetItem *item = origen == LVCoches ? LVCoches->currentItem() : nullptr;
    const auto *coche = item ? static_cast<const TCoche *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
    LeerVueltas1->setVisible(coche != nullptr);
    LeerVueltas1->setChecked(coche && coche->LeerVueltas);
    // Qt gives the lists' menu positions relative to their viewport. Mapping from the widget
    // itself would shift the menu by the header and frame.
    QWidget *donde = origen == LVCoches ? LVCoches->viewport() : (origen == LBLog ? LBLog->viewport() : origen);
    PopupMenu1->popup(donde->mapToGlobal(pos));
}

// --- the track replay's popup

void TFrmListaVueltas::OpcionesPista()
{
    // Uses the shared dialog if there is one, otherwise its own, which goes when this method ends.
    TFrmTrackOptions *dialogo = FrmTrackOptions;
    std::unique_ptr<TFrmTrackOptions> propio;
    if (!dialogo) {
        propio = std::make_unique<TFrmTrackOptions>(this);
        dialogo = propio.get();
    }
    dialogo->SetSimulador(simulador_.get());
    dialogo->OnCambio = [this] { ImgTrack->Redibujar(); };
    dialogo->exec();
    // The shared dialog outlives this call, so it must not keep a callback to this window or a
    // pointer to its simulator.
    dialogo->OnCambio = nullptr;
    dialogo->SetSimulador(nullptr);
    MostrarPista(PistaCargada());
}

void TFrmListaVueltas::PlayPista()
{
    // A replay that can't start is reported in the log, and the window carries on.
    try {
        TFrmTrackOptions::Arrancar(*simulador_);
    } catch (const std::exception &e) {
        Registrar(platform::ExceptionText(e), QLatin1Char('D'));
    }
}

void TFrmListaVueltas::PausaPista()
{
    TFrmTrackOptions::Pausar(*simulador_);
}

void TFrmListaVueltas::StopPista()
{
    simulador_->Stop();
}

}  // namespace viewer
