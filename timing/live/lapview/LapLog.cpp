#include "LapLog.h"

#include "IniFile.h"
#include "Translate.h"
#include "LapViewText.h"
#include "uCoche.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>
#include <utility>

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
    default: return QColor(0xFF, 0xFF, 0xFF);
    }
}

FilaLapLog LapLogModel::FilaDe(const TCoche &coche, int alarma)
{
    return {coche.Nombre, QString::number(coche.Vueltas), TiempoATexto(3, coche.UltimaVuelta), ColorLapLog(alarma)};
}

void LapLogModel::AgregarFilas(std::vector<FilaLapLog> filas)
{
    if (filas.empty())
        return;
    if (filas.size() > MaxFilas)
        filas.erase(filas.begin(), filas.end() - std::ptrdiff_t(MaxFilas));
    beginInsertRows({}, 0, int(filas.size()) - 1);
    for (FilaLapLog &f : filas)
        filas_.push_front(std::move(f));
    endInsertRows();
    // The oldest passes leave the list; the lap grid still shows every lap.
    if (filas_.size() > MaxFilas) {
        beginRemoveRows({}, int(MaxFilas), int(filas_.size()) - 1);
        filas_.resize(MaxFilas);
        endRemoveRows();
    }
}

void LapLogModel::Limpiar()
{
    beginResetModel();
    filas_.clear();
    endResetModel();
}

int LapLogModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(filas_.size()); }

int LapLogModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 3; }

QVariant LapLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const FilaLapLog &f = filas_[std::size_t(index.row())];
    const bool morado = f.color == MoradoLapLog;
    switch (role) {
    case Qt::DisplayRole: return index.column() == 0 ? f.piloto : index.column() == 1 ? f.vueltas : f.tiempo;
    case Qt::ForegroundRole: return morado ? QColor(Qt::yellow) : f.color;
    case Qt::BackgroundRole:
        return morado ? MoradoLapLog : index.row() % 2 ? QColor(0x25, 0x25, 0x25) : QColor(Qt::black);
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
    connect(LapLogPopUp, &QMenu::aboutToShow, this, [this, acoplada] { acoplada->setChecked(acoplada_); });
    LVLapLog->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(LVLapLog, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { LapLogPopUp->popup(LVLapLog->viewport()->mapToGlobal(p)); });
    if (anfitrion && anfitrion->layout())
        anfitrion->layout()->addWidget(this);
}

void TFrmLapLog::AgregarVuelta(const TCoche &coche, int alarma)
{
    pendientes_.push_back(LapLogModel::FilaDe(coche, alarma));
    // The list keeps no more than its rows: older passes waiting would leave it at once.
    if (pendientes_.size() > 2 * LapLogModel::MaxFilas)
        pendientes_.erase(pendientes_.begin(), pendientes_.end() - std::ptrdiff_t(LapLogModel::MaxFilas));
    if (platform::ConSitio(LVLapLog->viewport()))
        frame_.Pedir();
}

void TFrmLapLog::Limpiar()
{
    pendientes_.clear();
    frame_.Cancelar();
    modelo_.Limpiar();
}

void TFrmLapLog::Volcar()
{
    frame_.Cancelar();
    if (!pendientes_.empty())
        modelo_.AgregarFilas(std::exchange(pendientes_, {}));
}

void TFrmLapLog::Acoplar(bool acoplada)
{
    if (acoplada == acoplada_ && (acoplada ? parentWidget() == anfitrion_ : !parentWidget()))
        return;
    acoplada_ = acoplada;
    if (!acoplada)
        AsignarAnchoAcoplada(width());
    AcoplarVentana(this, anfitrion_, acoplada, true);
    if (OnAcoplar)
        OnAcoplar(acoplada, anchoAcoplada_);
}

void TFrmLapLog::AsignarAnchoAcoplada(int ancho)
{
    if (ancho > 0)
        anchoAcoplada_ = ancho;
}

bool TFrmLapLog::CargarConfiguracion(const QString &ini)
{
    // The list takes its font and columns before the window takes its place: a window that changes after it is
    // placed may be placed again by its contents.
    QFont f = LVLapLog->font();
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
    event->ignore();
    Acoplar(true);
}

bool TFrmLapLog::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == LVLapLog->viewport() && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        if (w->modifiers() == Qt::ControlModifier) {
            QFont f = LVLapLog->font();
            f.setPointSize(std::max(1, f.pointSize() + (w->angleDelta().y() > 0 ? 1 : -1)));
            LVLapLog->setFont(f);
            const QFontMetrics m(f);
            int i = 0;
            for (const char *muestra : {"Racer Name", "0000", "00:00.000"})
                LVLapLog->setColumnWidth(i++, int(std::lround(m.horizontalAdvance(QLatin1String(muestra)) * 1.4)));
            return true;
        }
    }
    return QWidget::eventFilter(objeto, event);
}

}  // namespace timing
