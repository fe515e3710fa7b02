/*
 * Shows the passes recorded since the last clearing as a list, newest on top, in a window that
 * docks or floats. The window hands each pass to the model, which only counts it and keeps its
 * colour if it is not white; the rows change later, when a frame, regained room or a reader of the
 * model flushes them. No lap is copied: the rows are a range of the session's own list, from a
 * start index to its end, looked up again at every read. The session's generation number tells the
 * model that laps have left, and it then finds its start again from the oldest lap shown.
 */
#include "LapLog.h"

#include "IniFile.h"
#include "Translate.h"
#include "LapViewText.h"
#include "uCoche.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uListaVueltas.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace timing {

namespace {
const QColor MoradoLapLog(0x80, 0x00, 0x80);
}

QColor ColorLapLog(int alarma)
{
    switch (alarma) {
    case 2:
    case 12: return QColor(0x00, 0xFF, 0x00);
    case 4:
    case 11: return MoradoLapLog;
    // White doubles as "no mark": codes that end here are not stored, and a lap without a stored
    // mark is drawn with code 0.
    default: return QColor(0xFF, 0xFF, 0xFF);
    }
}

void LapLogModel::VerVueltas(const TListaVueltas *vueltas)
{
    // The pointer goes in first because Limpiar takes the start index and the generation from it.
    vueltas_ = vueltas;
    Limpiar();
}

void LapLogModel::AgregarVuelta(const TVueltaCorredor &vuelta, int alarma)
{
    // White passes count too: Reanclar needs to know how many laps at the end of the session the
    // rows have not shown yet.
    ++nuevas_;
    // A white pass keeps nothing; the address of a lap freed before may carry another pass's colour.
    if (ColorLapLog(alarma) != ColorLapLog(0))
        marcas_.insert(&vuelta, {vuelta.Coche, std::uint8_t(std::clamp(alarma, 0, 255))});
    else if (!marcas_.isEmpty())
        marcas_.remove(&vuelta);
}

bool LapLogModel::Pendiente() const
{
    if (!vueltas_)
        return filas_ > 0;
    // With the start at 10 and 5 rows, a session of 16 laps gives 16 - 10 = 6, so one pass is
    // waiting. The generation is compared as well, since a removal and an addition can leave the
    // count unchanged.
    return vueltas_->Generacion() != generacion_ || vueltas_->Count() - inicio_ != filas_;
}

void LapLogModel::Actualizar()
{
    if (!vueltas_) {
        Limpiar();
        return;
    }
    const qsizetype n = vueltas_->Count();
    // Laps left the session, or one went in before the rows (a split lap): the rows are laid out again.
    if (vueltas_->Generacion() != generacion_ || (filas_ > 0 && (inicio_ >= n || (*vueltas_)[inicio_] != ancla_))) {
        beginResetModel();
        // Reanclar works from the old row count and moves the start, so the new count can be
        // worked out only after it.
        Reanclar();
        filas_ = n - inicio_;
        endResetModel();
    } else if (n - inicio_ > filas_) {
        // New laps go in at the top. With start 10, 5 rows and 17 laps, rows 0 to 1 are inserted
        // and the former row 0 becomes row 2.
        beginInsertRows({}, 0, int(n - inicio_ - filas_ - 1));
        filas_ = n - inicio_;
        endInsertRows();
    }
    nuevas_ = 0;
    // After a clearing there is no anchor; the first rows that appear supply it, together with its
    // car.
    if (filas_ > 0 && !ancla_) {
        ancla_ = (*vueltas_)[inicio_];
        cocheAncla_ = ancla_->Coche;
    }
}

// Needs a session, and the row and new-pass counts as they were before the change.
void LapLogModel::Reanclar()
{
    generacion_ = vueltas_->Generacion();
    const qsizetype n = vueltas_->Count();
    const qsizetype i = ancla_ ? vueltas_->IndexOf(ancla_) : -1;
    // Another lap made at a freed anchor's address is one of the passes not shown yet, or of another car.
    if (i >= 0 && i < n - nuevas_ && (*vueltas_)[i]->Coche == cocheAncla_)
        inicio_ = i;
    else
        inicio_ = std::clamp<qsizetype>(n - filas_ - nuevas_, 0, n);
    ancla_ = inicio_ < n ? (*vueltas_)[inicio_] : nullptr;
    cocheAncla_ = ancla_ ? ancla_->Coche : nullptr;
    if (marcas_.isEmpty())
        return;
    // Only marks of laps still in the rows, with the same car, are carried over; the rest would
    // otherwise stay under addresses that another lap may take.
    QHash<const TVueltaCorredor *, Marca> quedan;
    for (qsizetype k = inicio_; k < n; ++k) {
        const TVueltaCorredor *v = (*vueltas_)[k];
        const auto it = marcas_.constFind(v);
        if (it != marcas_.cend() && it->coche == v->Coche)
            quedan.insert(v, *it);
    }
    marcas_.swap(quedan);
}

void LapLogModel::Limpiar()
{
    beginResetModel();
    // The laps stay in the session; the log just starts after the last of them, so the next pass
    // is its first row.
    inicio_ = vueltas_ ? vueltas_->Count() : 0;
    filas_ = 0;
    nuevas_ = 0;
    ancla_ = nullptr;
    cocheAncla_ = nullptr;
    generacion_ = vueltas_ ? vueltas_->Generacion() : 0;
    marcas_.clear();
    endResetModel();
}

const TVueltaCorredor *LapLogModel::Vuelta(int fila, qsizetype *indice) const
{
    if (!vueltas_ || fila < 0 || fila >= filas_)
        return nullptr;
    // Read through the session at every call: a lap the session let go is never reached.
    const qsizetype k = inicio_ + filas_ - 1 - fila;
    if (indice)
        *indice = k;
    // The session may have shrunk since the rows were last updated, so the index is checked
    // against its present count.
    return k >= 0 && k < vueltas_->Count() ? (*vueltas_)[k] : nullptr;
}

const LapLogModel::Textos &LapLogModel::TextosDe(const TVueltaCorredor &vuelta, qsizetype indice) const
{
    // Indexes 128 apart share a slot, such as 5 and 133, so up to 128 consecutive laps keep their
    // texts side by side. The returned reference holds only until another lap takes the slot.
    Textos &t = textos_[std::size_t(indice) % textos_.size()];
    // The address alone could be another lap's made where a freed one was: the values shown decide.
    if (t.vuelta != &vuelta || t.tiempo != vuelta.TiempoVuelta || t.numero != vuelta.NumeroVuelta) {
        t.vuelta = &vuelta;
        t.tiempo = vuelta.TiempoVuelta;
        t.numero = vuelta.NumeroVuelta;
        t.vueltas = QString::number(vuelta.NumeroVuelta);
        t.tiempoTexto = TiempoATexto(3, vuelta.TiempoVuelta);
    }
    return t;
}

QColor LapLogModel::Color(const TVueltaCorredor &vuelta) const
{
    if (!marcas_.isEmpty()) {
        const auto it = marcas_.constFind(&vuelta);
        if (it != marcas_.cend() && it->coche == vuelta.Coche)
            return ColorLapLog(it->alarma);
    }
    return ColorLapLog(0);
}

// A valid parent has no rows, which keeps the list flat in the tree view.
int LapLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(filas_); }

int LapLogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant LapLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The texts are cached by session index, not by row: a new pass shifts every row but leaves
    // the indexes of earlier laps alone.
    qsizetype k = 0;
    const TVueltaCorredor *v = Vuelta(index.row(), &k);
    if (!v)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0: return v->Coche ? v->Coche->Nombre : QString();
        case 1: return TextosDe(*v, k).vueltas;
        default: return TextosDe(*v, k).tiempoTexto;
        }
    case Qt::ForegroundRole: {
        const QColor color = Color(*v);
        // Purple serves as the background of these rows, so their text turns yellow to stay
        // readable.
        return color == MoradoLapLog ? QColor(Qt::yellow) : color;
    }
    case Qt::BackgroundRole:
        return Color(*v) == MoradoLapLog ? MoradoLapLog
               : index.row() % 2         ? QColor(0x25, 0x25, 0x25)
                                         : QColor(Qt::black);
    case Qt::TextAlignmentRole:
        return int((index.column() == 0 ? Qt::AlignLeft : index.column() == 1 ? Qt::AlignHCenter : Qt::AlignRight) |
                   Qt::AlignVCenter);
    default: return {};
    }
}

QVariant LapLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const titulos[] = {platform::N_("Piloto"), platform::N_("Vueltas"), platform::N_("Tiempo")};
    return section >= 0 && section < 3 ? platform::Translate(titulos[section]) : QVariant();
}

TFrmLapLog::TFrmLapLog(QWidget *anfitrion) : QWidget(anfitrion), anfitrion_(anfitrion)
{
    setObjectName(QStringLiteral("FrmLapLog"));
    TextoVista(this, "Log de vueltas");
    QFont f(QStringLiteral("Verdana"));
    setFont(f);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    LVLapLog = new QTreeView(this);
    LVLapLog->setObjectName(QStringLiteral("LVLapLog"));
    LVLapLog->setModel(&modelo_);
    LVLapLog->setRootIsDecorated(false);
    // Equal heights spare the view from measuring every row.
    LVLapLog->setUniformRowHeights(true);
    LVLapLog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVLapLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette p = LVLapLog->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    LVLapLog->setPalette(p);
    LVLapLog->setColumnWidth(0, 160);
    LVLapLog->setColumnWidth(1, 80);
    LVLapLog->setColumnWidth(2, 80);
    // Paint and wheel events arrive at the viewport, not at the tree view, so the filter sits
    // there.
    LVLapLog->viewport()->installEventFilter(this);
    platform::AlTenerSitio(LVLapLog->viewport(), this, [this] { Volcar(); });
    l->addWidget(LVLapLog);
    LapLogPopUp = new QMenu(this);
    QAction *acoplada = LapLogPopUp->addAction(QString());
    acoplada->setObjectName(QStringLiteral("VentanaAcoplada"));
    TextoVista(acoplada, "Ventana acoplada");
    acoplada->setCheckable(true);
    connect(acoplada, &QAction::triggered, this, [this] { Acoplar(!acoplada_); });
    QAction *limpiar = LapLogPopUp->addAction(QString());
    limpiar->setObjectName(QStringLiteral("Limpiar1"));
    TextoVista(limpiar, "Limpiar");
    connect(limpiar, &QAction::triggered, this, &TFrmLapLog::Limpiar);
    // The tick is set at each opening because docking also changes outside this menu, for example
    // when the floating window is closed.
    connect(LapLogPopUp, &QMenu::aboutToShow, this, [this, acoplada] { acoplada->setChecked(acoplada_); });
    LVLapLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LVLapLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { LapLogPopUp->popup(LVLapLog->viewport()->mapToGlobal(p)); });
    if (anfitrion && anfitrion->layout())
        anfitrion->layout()->addWidget(this);
}

void TFrmLapLog::VerVueltas(const TListaVueltas *vueltas)
{
    // A frame asked for under the previous session has nothing left to deliver.
    frame_.Cancelar();
    vueltas_ = vueltas;
    modelo_.VerVueltas(vueltas);
}

void TFrmLapLog::AgregarVuelta(const TCoche &coche, int alarma)
{
    if (!vueltas_ || vueltas_->Count() == 0)
        return;
    const TVueltaCorredor *vuelta = (*vueltas_)[vueltas_->Count() - 1];
    // The lap is taken from the end of the session, so the session must record it before this
    // call; if the newest lap belongs to another car, the pass is ignored.
    if (vuelta->Coche != &coche)
        return;
    modelo_.AgregarVuelta(*vuelta, alarma);
    // The model has the pass either way; without room no frame is requested, and the rows wait for
    // Volcar to run from elsewhere.
    if (platform::ConSitio(LVLapLog->viewport()))
        frame_.Pedir();
}

void TFrmLapLog::Limpiar()
{
    frame_.Cancelar();
    modelo_.Limpiar();
}

void TFrmLapLog::Volcar()
{
    // Volcar can also run outside a frame, and the request still waiting would then be redundant.
    frame_.Cancelar();
    if (modelo_.Pendiente())
        modelo_.Actualizar();
}

void TFrmLapLog::Acoplar(bool acoplada)
{
    // The flag alone is not enough: the actual parent must agree with it, or the docking is
    // carried out again.
    if (acoplada == acoplada_ && (acoplada ? parentWidget() == anfitrion_ : !parentWidget()))
        return;
    acoplada_ = acoplada;
    // The width is read before the window leaves its panel, while it is still the docked one.
    if (!acoplada)
        AsignarAnchoAcoplada(width());
    AcoplarVentana(this, anfitrion_, acoplada, true);
    if (OnAcoplar)
        OnAcoplar(acoplada, anchoAcoplada_);
}

void TFrmLapLog::AsignarAnchoAcoplada(int ancho)
{
    // Zero or negative widths are dropped, so the last usable one stays.
    if (ancho > 0)
        anchoAcoplada_ = ancho;
}

bool TFrmLapLog::CargarConfiguracion(const QString &ini)
{
    // The list takes its font and columns before the window takes its place: a window that changes after it is
    // placed may be placed again by its contents.
    QFont f = LVLapLog->font();
    // A font set in pixels reports a point size of -1, and the file may hold anything; the floor
    // of 1 keeps the size valid for Qt.
    f.setPointSize(std::max(1, platform::IniFile(ini).readInteger(Seccion, QStringLiteral("FontSize"), f.pointSize())));
    LVLapLog->setFont(f);
    LeerAnchosColumnas(ini, Seccion, LVLapLog);
    bool acoplada = true;
    bool abierta = true;
    int fuente = f.pointSize();
    LeerVentanaAcoplable(ini, Seccion, this, [this](bool a) { Acoplar(a); }, acoplada, fuente, abierta);
    RefrescarListView(LVLapLog);
    return abierta;
}

void TFrmLapLog::GuardarConfiguracion(const QString &ini, bool abierta) const
{
    if (EnArranque)
        return;
    GrabarPosicionVentana(ini, Seccion, acoplada_, this, false, LVLapLog->font().pointSize());
    // Docked, it is shown in its panel even when the user dragged the panel shut.
    if (acoplada_)
        platform::IniFile(ini).writeBool(Seccion, QStringLiteral("Visible"), abierta);
    GrabarAnchosColumnas(ini, Seccion, LVLapLog);
}

void TFrmLapLog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event stops Qt from hiding the window, which goes back to its panel instead.
    event->ignore();
    Acoplar(true);
}

// A paint that finds the rows out of date only requests a frame, so the model is not reset in the
// middle of drawing.
bool TFrmLapLog::eventFilter(QObject *objeto, QEvent *event)
{
    // Laps the session let go (a new race, a correction) leave the rows at the next frame.
    if (objeto == LVLapLog->viewport() && event->type() == QEvent::Paint && modelo_.Pendiente())
        frame_.Pedir();
    if (objeto == LVLapLog->viewport() && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        // Ctrl must be the only modifier; other wheel turns go on to scroll the list.
        if (w->modifiers() == Qt::ControlModifier) {
            QFont f = LVLapLog->font();
            f.setPointSize(std::max(1, f.pointSize() + (w->angleDelta().y() > 0 ? 1 : -1)));
            LVLapLog->setFont(f);
            const QFontMetrics m(f);
            // The samples stand in column order, and each width is the sample's width in the new
            // font times 1.4: 100 pixels give a column of 140.
            int i = 0;
            for (const char *muestra : {"Racer Name", "0000", "00:00.000"})
                LVLapLog->setColumnWidth(i++, int(std::lround(m.horizontalAdvance(QLatin1String(muestra)) * 1.4)));
            // The event ends here, so the list does not scroll while its font changes.
            return true;
        }
    }
    return QWidget::eventFilter(objeto, event);
}

}  // namespace timing
