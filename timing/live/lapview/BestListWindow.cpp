/*
 * Shows rows of ready-made texts in a tree view and lets the user dock, zoom and auto-scroll it.
 * Callers hand new rows to the model's Asignar, which tells the view just the range that differs,
 * so a refresh does not disturb the reader. A one-second timer asks PasoAutoScroll which row comes
 * next and scrolls to it, while the event filter turns keys and the wheel into font changes or a
 * reload. Docking state, scroll state and font size go through the settings file together.
 */
#include "BestListWindow.h"

#include "LapViewText.h"
#include "Translate.h"
#include "uGlobal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QTimer>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace timing {

FilasTextoModel::FilasTextoModel(QStringList titulos, QList<Qt::Alignment> alineaciones, QObject *parent)
    : QAbstractTableModel(parent), titulos_(std::move(titulos)), alineaciones_(std::move(alineaciones))
{
}

void FilasTextoModel::Asignar(QList<FilaTexto> filas, QList<QColor> colores)
{
    // Only what changed reaches the views: rows that stay keep their selection and scroll position, and a list
    // refreshed on every passing costs what changed rather than every row.
    const qsizetype antes = filas_.size(), ahora = filas.size(), comunes = std::min(antes, ahora);
    // First and last changed row among those present both before and after. One range is reported
    // for all of them: if rows 2 and 5 differ, the signal covers 2 to 5, including the unchanged 3
    // and 4.
    qsizetype primera = -1, ultima = -1;
    for (qsizetype i = 0; i < comunes; ++i) {
        if (filas_[i] != filas[i] || colores_.value(i) != colores.value(i)) {
            if (primera < 0)
                primera = i;
            ultima = i;
        }
    }
    // The surplus rows are cut from the old list first, since a view must be told of a removal
    // around the moment the row count drops. Going from 10 rows to 7 removes rows 7 to 9.
    if (ahora < antes) {
        beginRemoveRows({}, int(ahora), int(antes - 1));
        filas_.resize(ahora);
        endRemoveRows();
    }
    // beginInsertRows has to run while filas_ still has its old length, and endInsertRows once the
    // new list is in place; the assignment between them is what adds the rows.
    if (ahora > antes)
        beginInsertRows({}, int(antes), int(ahora - 1));
    filas_ = std::move(filas);
    colores_ = std::move(colores);
    if (ahora > antes)
        endInsertRows();
    // Emitted last, when texts and colours are both the new ones, because views read the model
    // again in answer to it.
    if (primera >= 0)
        emit dataChanged(index(int(primera), 0), index(int(ultima), columnCount() - 1));
}

int FilasTextoModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(filas_.size()); }

int FilasTextoModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(titulos_.size());
}

QVariant FilasTextoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= filas_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return filas_[index.row()].value(index.column());
    case Qt::BackgroundRole:
        return Fondos[index.row() % 2];
    case Qt::ForegroundRole: {
        const QColor c = colores_.value(index.row());
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alineaciones_.value(index.column(), Qt::AlignLeft) | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool FilasTextoModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    // Both roles are accepted because Qt's setHeaderData uses EditRole when the caller names none.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole) || section < 0 || section >= titulos_.size())
        return false;
    titulos_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

QVariant FilasTextoModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return titulos_.value(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alineaciones_.value(section, Qt::AlignLeft) | Qt::AlignVCenter);
    return {};
}

int PasoAutoScroll::Paso(int filas, int primeraVisible, int visibles)
{
    // With 30 rows the walk returns 1, 2 and so on up to 29; the next tick reaches 30, starts the
    // rest and sets indice to -1. Ten ticks then count pausa down, and the one after them steps to
    // 0 and brings the top back. An empty list just keeps resting.
    if (pausa > 0) {
        --pausa;
        return -1;
    }
    ++indice;
    if (indice >= filas) {
        pausa = 10;
        indice = -1;
        return -1;
    }
    // The walk's row should be on screen or just below it. If the top row is 20 while the walk is
    // at 5, the user has scrolled, so it resumes from 20 and the next tick gives 21. Row 0 is
    // exempt, since the jump back to the top starts with the view at the bottom.
    if (indice > 0 && (primeraVisible > indice || primeraVisible + visibles < indice)) {
        indice = primeraVisible;  // scrolled by hand
        return -1;
    }
    return indice;
}

QString TextoCopiaLista(const QStringList &titulos, const QList<FilaTexto> &filas)
{
    QString texto = titulos.join(QLatin1Char('\t'));
    const auto comillas = [](const QString &s) -> QString { return QLatin1Char('"') + s + QLatin1Char('"'); };
    for (const FilaTexto &f : filas) {
        texto += QStringLiteral("\r\n") + comillas(f.value(0));
        // The number of titles sets the number of columns: texts beyond it are left out, and a row
        // that is too short gets empty quoted texts.
        for (int c = 1; c < titulos.size(); ++c)
            texto += QLatin1Char('\t') + comillas(f.value(c));
    }
    return texto;
}

TFrmListaMejores::TFrmListaMejores(const QStringList &titulos, const QList<Qt::Alignment> &alineaciones,
                                   QStringList muestras, QString seccion, QWidget *anfitrion)
    : QWidget(anfitrion), muestras_(std::move(muestras)), seccion_(std::move(seccion)), anfitrion_(anfitrion)
{
    auto *pila = new QStackedLayout(this);
    pila->setStackingMode(QStackedLayout::StackOne);
    LabelLoading = new QLabel(this);
    LabelLoading->setObjectName(QStringLiteral("LabelLoading"));
    TextoVista(LabelLoading, "Cargando información ...");
    LabelLoading->setAlignment(Qt::AlignCenter);
    QFont fl(QStringLiteral("Tahoma"));
    fl.setPixelSize(19);
    LabelLoading->setFont(fl);
    LabelLoading->setStyleSheet(QStringLiteral("color:black"));
    Lista = new QTreeView(this);
    Lista->setObjectName(QStringLiteral("Lista"));
    QStringList traducidos;
    for (const QString &t : titulos)
        traducidos << platform::Translate(t);
    modelo_ = new FilasTextoModel(traducidos, alineaciones, this);
    Lista->setModel(modelo_);
    Lista->setRootIsDecorated(false);
    Lista->setUniformRowHeights(true);
    Lista->setItemsExpandable(false);
    Lista->setSortingEnabled(false);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->header()->setSectionsClickable(false);  // a click on a title does not re-sort
    Lista->setContextMenuPolicy(Qt::CustomContextMenu);
    QFont f(QStringLiteral("Tahoma"), 8);
    Lista->setFont(f);
    QPalette p = Lista->palette();
    // The area below the last row is painted with Base, so it takes the colour of the even rows.
    p.setColor(QPalette::Base, modelo_->Fondos[0]);
    p.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipBase));
    p.setColor(QPalette::Highlight, QColor(0, 120, 215));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0, 90, 160));
    Lista->setPalette(p);
    // Two filters are needed because key presses reach the view itself while wheel events reach
    // its viewport.
    Lista->installEventFilter(this);
    Lista->viewport()->installEventFilter(this);
    pila->addWidget(Lista);
    pila->addWidget(LabelLoading);
    MostrarCargando(true);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TFrmListaMejores::TimerTick);
    AjustarAnchoColumnas();
}

TFrmListaMejores::~TFrmListaMejores() = default;

void TFrmListaMejores::MostrarCargando(bool cargando)
{
    // The cast relies on the constructor having installed a QStackedLayout as this widget's
    // layout.
    auto *pila = static_cast<QStackedLayout *>(layout());
    pila->setCurrentWidget(cargando ? static_cast<QWidget *>(LabelLoading) : Lista);
}

void TFrmListaMejores::Acoplar(bool acoplada)
{
    acoplada_ = acoplada;
    if (acoplada)
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    AcoplarVentana(this, anfitrion_, acoplada);
    if (MostrarPestana)
        MostrarPestana(acoplada);
}

void TFrmListaMejores::ActivarAutoScroll(bool activo)
{
    autoScroll_ = activo;
    if (activo) {
        Timer1->start();
        return;
    }
    Timer1->stop();
    // The walk restarts from the top together with the view, so switching auto-scroll on again
    // does not continue from an old row.
    paso_.indice = 0;
    if (modelo_->rowCount() > 0)
        Lista->scrollTo(modelo_->index(0, 0));
}

void TFrmListaMejores::TimerTick()
{
    const ListViewMeasures m = MedidasListView(Lista);
    // The item under the viewport's top left corner is the first visible row; an empty list has
    // none there and counts as row 0.
    const QModelIndex arriba = Lista->indexAt(QPoint(1, 1));
    const int fila = paso_.Paso(modelo_->rowCount(), arriba.isValid() ? arriba.row() : 0, m.visibleRows);
    if (fila >= 0)
        Lista->scrollTo(modelo_->index(fila, 0), QAbstractItemView::EnsureVisible);
}

void TFrmListaMejores::AjustarAnchoColumnas()
{
    // The title is never cut: a narrow sample ("0000") is shorter than "Vueltas".
    const QFontMetrics fm(Lista->font());
    const QFontMetrics titulos(Lista->header()->font());
    // A sample 50 pixels wide gives 70; if the title needs 64, its 64 + 12 = 76 wins. The result
    // depends on the font, so both zoom methods call this again.
    for (int c = 0; c < muestras_.size(); ++c)
        Lista->setColumnWidth(c, std::max(int(std::trunc(fm.horizontalAdvance(muestras_[c]) * 1.4)),
                                          titulos.horizontalAdvance(modelo_->Titulos().value(c)) + 12));
}

void TFrmListaMejores::AumentarFuente()
{
    QFont f = Lista->font();
    f.setPointSize(f.pointSize() + 1);
    Lista->setFont(f);
    AjustarAnchoColumnas();
}

void TFrmListaMejores::DisminuirFuente()
{
    QFont f = Lista->font();
    // The size stops at 1 because Qt refuses point sizes of zero or less.
    f.setPointSize(std::max(1, f.pointSize() - 1));
    Lista->setFont(f);
    AjustarAnchoColumnas();
}

void TFrmListaMejores::CargarConfiguracion(const QString &ini)
{
    bool acoplada = true;
    bool autoScroll = false;  // a missing key reads as off
    int fuente = Lista->font().pointSize();
    LeerPosicionVentana(ini, seccion_, acoplada, this, autoScroll, fuente, false);
    QFont f = Lista->font();
    f.setPointSize(std::max(1, fuente));
    Lista->setFont(f);
    RefrescarListView(Lista);
    Acoplar(acoplada);
    ActivarAutoScroll(autoScroll);
}

void TFrmListaMejores::GuardarConfiguracion(const QString &ini) const
{
    GrabarPosicionVentana(ini, seccion_, acoplada_, this, autoScroll_, Lista->font().pointSize());
}

int TFrmListaMejores::FilaSeleccionada() const
{
    const QModelIndex i = Lista->currentIndex();
    // The current row can outlive its selection, for instance after clearSelection, so it counts
    // only while it is also selected.
    return i.isValid() && Lista->selectionModel()->isRowSelected(i.row(), {}) ? i.row() : -1;
}

void TFrmListaMejores::SeleccionarFila(int fila)
{
    Lista->clearSelection();
    if (fila < 0 || fila >= modelo_->rowCount())
        return;
    // Both calls are needed: FilaSeleccionada reads the current index, and the explicit select
    // marks the whole row.
    Lista->setCurrentIndex(modelo_->index(fila, 0));
    Lista->selectionModel()->select(modelo_->index(fila, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    Lista->scrollTo(modelo_->index(fila, 0), QAbstractItemView::EnsureVisible);
}

void TFrmListaMejores::closeEvent(QCloseEvent *event)
{
    // The window never closes: it goes back into its tab.
    event->ignore();
    Acoplar(true);
}

bool TFrmListaMejores::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == Lista->viewport() && event->type() == QEvent::Wheel) {
        auto *w = static_cast<QWheelEvent *>(event);
        // Returning true keeps the view from scrolling as well. A wheel notch of +120 enlarges the
        // font and one of -120 shrinks it.
        if (w->modifiers() & Qt::ControlModifier) {
            if (w->angleDelta().y() < 1)
                DisminuirFuente();
            else
                AumentarFuente();
            return true;
        }
    } else if (objeto == Lista && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->modifiers() == Qt::ControlModifier) {
            // Without a Recargar callback the key is not consumed and goes on to the list.
            if (k->key() == Qt::Key_R && Recargar) {
                Recargar();
                return true;
            }
            if (k->key() == Qt::Key_Plus) {
                AumentarFuente();
                return true;
            }
            if (k->key() == Qt::Key_Minus) {
                DisminuirFuente();
                return true;
            }
        }
    }
    return QWidget::eventFilter(objeto, event);
}

}  // namespace timing
