/*
 * Keeps a small live window for each team car, with its position, laps, gap and best lap above a
 * list of its members. TListaEquipos creates and finds the windows by the car's address and passes
 * events on to them: a lap refreshes the figures and the current driver's row, a state update the
 * gap or the box sign, a full refresh every row. The windows and their rows hold plain pointers to
 * TCoche objects, so a car has to outlive its window. The row colours are worked out while
 * painting, from the driving-time threshold, the member last updated and the fastest member.
 */
#include "uFrmEquipo.h"
#include "WidgetTranslation.h"

#include "SessionPanels.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uFrmPanelSesiones.h"
#include "uGlobal.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace timing {

namespace {

using platform::Tr;

// Places the label at a fixed geometry without a layout, which is why Escalar has to move and
// resize these labels itself.
QLabel *EtiquetaEquipo(QWidget *padre, const char *nombre, QRect geometria, const QString &estilo)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setGeometry(geometria);
    l->setStyleSheet(estilo);
    return l;
}

QLabel *TituloEquipo(QWidget *padre, const char *texto, QPoint pos)
{
    auto *l = new QLabel(Tr(texto), padre);
    // Keeps the untranslated text with the label, so that Retraducir can translate it again after
    // a change of language.
    l->setProperty("textoFuente", QString::fromUtf8(texto));
    l->setStyleSheet(QStringLiteral("color:white;font-family:Arial;font-size:13px"));
    l->move(pos);
    l->adjustSize();
    return l;
}

// Member rows: the row's colours from the window, the caption bold, the other cells regular.
class DelegadoMiembrosEquipo : public QStyledItemDelegate {
public:
    DelegadoMiembrosEquipo(const TFrmEquipo &ventana, QObject *parent)
        : QStyledItemDelegate(parent), ventana_(ventana)
    {
    }
    // A row is the text's height and 2 pixels, as the window's height counts it.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), QFontMetrics(option.font).height() + 2};
    }
    // Paints the cell completely itself, so the style's selection highlight doesn't appear. The
    // colours are asked for at each paint; a change in the window's state therefore needs only a
    // repaint.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const TFrmEquipo::ColoresFila c = ventana_.ColoresDeFila(index.row());
        // Column 4 is the best lap: it has its own background and text colour, so a row marked red
        // leaves it readable.
        const bool mejor = index.column() == 4;
        p->fillRect(option.rect, mejor ? c.fondoMejor : c.fondo);
        QFont f = option.font;
        f.setBold(index.column() == 0);
        p->setFont(f);
        p->setPen(index.column() == 0 ? c.texto : mejor ? c.textoMejor : QColor(Qt::white));
        p->drawText(option.rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    }

private:
    const TFrmEquipo &ventana_;
};

}  // namespace

// `rapida` gives the car that holds the fastest lap, for the colour of the best time. `alCerrar`
// runs when the window is closed or docked again, in place of destroying it. Either may be empty.
TFrmEquipo::TFrmEquipo(std::function<const TCoche *()> rapida, std::function<void(TFrmEquipo *)> alCerrar,
                       QWidget *parent)
    : QFrame(parent), rapida_(std::move(rapida)), alCerrar_(std::move(alCerrar))
{
    setObjectName(QStringLiteral("FrmEquipo"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x33, 0x33, 0x33));
    setPalette(pal);
    QFont fuente(QStringLiteral("Tahoma"));
    fuente.setPixelSize(16);
    setFont(fuente);
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(0);
    PanelNombre = new QLabel(this);
    PanelNombre->setObjectName(QStringLiteral("PanelNombre"));
    PanelNombre->setFixedHeight(27);
    PanelNombre->setStyleSheet(
        QStringLiteral("background:#000080;color:#F8F8FF;font-family:Verdana;font-size:16px;font-weight:bold"));
    PanelNombre->installEventFilter(this);
    v->addWidget(PanelNombre);

    PanelDatos = new QWidget(this);
    PanelDatos->setObjectName(QStringLiteral("PanelDatos"));
    PanelDatos->setFixedHeight(88);
    // pPos carries the painted background and lPos, its child, the number, so MostrarPosicion can
    // change either one alone.
    pPos = EtiquetaEquipo(PanelDatos, "pPos", {5, 5, 76, 76}, {});
    lPos = EtiquetaEquipo(pPos, "lPos", {0, 0, 76, 76},
                          QStringLiteral("color:white;font-family:Arial;font-size:51px;font-weight:bold"));
    lPos->setAlignment(Qt::AlignCenter);
    TituloEquipo(PanelDatos, "Vueltas", {86, 2});
    pvueltas = EtiquetaEquipo(PanelDatos, "pvueltas", {86, 20, 73, 27},
                              QStringLiteral("background:#555555;color:yellow;font-family:Arial;font-size:27px;"
                                             "font-weight:bold"));
    pvueltas->setAlignment(Qt::AlignCenter);
    TituloEquipo(PanelDatos, "Intervalo", {86, 50});
    lDiff = EtiquetaEquipo(PanelDatos, "lDiff", {86, 64, 150, 24}, {});
    TituloEquipo(PanelDatos, "Ultima", {166, 2});
    lUltima = EtiquetaEquipo(PanelDatos, "lUltima", {166, 18, 130, 26},
                             QStringLiteral("color:white;font-family:Arial;font-size:24px;font-style:italic"));
    TituloEquipo(PanelDatos, "Mejor", {240, 44});
    lMejor = EtiquetaEquipo(PanelDatos, "lMejor", {240, 60, 130, 26}, {});
    Imagen = EtiquetaEquipo(PanelDatos, "Imagen", {318, 2, 90, 77}, {});
    Imagen->setScaledContents(true);
    v->addWidget(PanelDatos);

    LVPilotos = new QTreeWidget(this);
    LVPilotos->setObjectName(QStringLiteral("LVPilotos"));
    LVPilotos->setRootIsDecorated(false);
    LVPilotos->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVPilotos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVPilotos->setStyleSheet(QStringLiteral("QTreeWidget{background:black}"));
    LVPilotos->setItemDelegate(new DelegadoMiembrosEquipo(*this, LVPilotos));
    LVPilotos->setUniformRowHeights(true);
    // The five columns fit the window's width; a horizontal bar would take the sixth row's place.
    LVPilotos->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    v->addWidget(LVPilotos, 1);
    // The captions go before the widths: a new QTreeWidget has one column, and a width set for a
    // column that doesn't exist is ignored.
    Retraducir();
    // Together 395 pixels of the window's 414.
    const int anchos[] = {110, 45, 90, 75, 75};
    for (int c = 0; c < 5; ++c)
        LVPilotos->setColumnWidth(c, anchos[c]);

    TimerBox.setInterval(400);
    connect(&TimerBox, &QTimer::timeout, this, &TFrmEquipo::TimerBoxTimer);
    // lDiff was created without a style; this gives it its font and colour.
    TransparenciaDiff(true);
    lDiff->clear();
    // Six member rows under the figures; the 15 spare pixels hold the list's titles and frames when they fit.
    const QMargins m = v->contentsMargins();
    // What the list's header, the frames and the margins take in height.
    const int marcos = LVPilotos->header()->sizeHint().height() + 2 * LVPilotos->frameWidth() + m.top() + m.bottom() +
                       2 * frameWidth();
    // Each row counts as the delegate's sizeHint does, font height plus 2. With a font height of
    // 19 and 30 pixels in `marcos`, that is 6 x 21 + 88 + 27 + 30 = 271.
    const int alto = 6 * (QFontMetrics(LVPilotos->font()).height() + 2) + PanelDatos->height() +
                     PanelNombre->height() + std::max(15, marcos);
    resize(414, alto);
}

void TFrmEquipo::Retraducir()
{
    platform::CabecerasTraducibles(LVPilotos, {QStringLiteral("Piloto"), QStringLiteral("V"), QStringLiteral("Total"),
                                     QStringLiteral("Media"), QStringLiteral("Mejor")});
    // Labels without the property show data and are left alone.
    for (QLabel *l : findChildren<QLabel *>())
        if (const QString fuente = l->property("textoFuente").toString(); !fuente.isEmpty())
            l->setText(Tr(fuente.toUtf8().constData()));
}

// Keeps the car's address, not a copy, and fills the window at once.
void TFrmEquipo::AsignarCoche(TCoche &coche)
{
    coche_ = &coche;
    Refrescar();
}

// Brings the rows in line with the car's members: adds the new ones, renames those already there
// and removes rows whose member has left. Without a car it does nothing.
void TFrmEquipo::Refrescar()
{
    if (!coche_)
        return;
    setWindowTitle(coche_->Nombre);
    PanelNombre->setText(coche_->Nombre);
    Imagen->setPixmap(QPixmap::fromImage(coche_->Foto));
    for (TCoche *m : coche_->Miembros)
        AgregarMiembro(*m);
    // Goes from the last row to the first, so that taking one out doesn't shift the rows still to
    // be checked.
    for (int i = LVPilotos->topLevelItemCount() - 1; i >= 0; --i)
        if (!coche_->Miembros.contains(MiembroDe(LVPilotos->topLevelItem(i))))
            delete LVPilotos->takeTopLevelItem(i);
    ActualizarVuelta();
}

// The member's address is stored as an integer in column 0. A null row gives a null member.
TCoche *TFrmEquipo::MiembroDe(const QTreeWidgetItem *fila)
{
    return fila ? reinterpret_cast<TCoche *>(fila->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

// Compares addresses, so two members with the same name keep separate rows.
QTreeWidgetItem *TFrmEquipo::BuscarFila(const TCoche &miembro) const
{
    for (int i = 0; i < LVPilotos->topLevelItemCount(); ++i)
        if (MiembroDe(LVPilotos->topLevelItem(i)) == &miembro)
            return LVPilotos->topLevelItem(i);
    return nullptr;
}

// Returns the member's row, creating it if needed. A new row has only its name; ActualizarFila
// fills the other cells.
QTreeWidgetItem *TFrmEquipo::AgregarMiembro(TCoche &miembro)
{
    if (QTreeWidgetItem *fila = BuscarFila(miembro)) {
        fila->setText(0, miembro.Nombre);
        return fila;
    }
    auto *fila = new QTreeWidgetItem(LVPilotos, {miembro.Nombre, {}, {}, {}, {}});
    fila->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(&miembro)));
    // Another member can change the least driving time, so the threshold is computed anew.
    CalcularMinimo(&miembro);
    return fila;
}

// Works out the least driving time and the threshold for red rows over the car's members.
// minimoMiembro_ is set only when the member passed in is the one with the least time; passing
// nullptr clears it.
void TFrmEquipo::CalcularMinimo(const TCoche *miembro)
{
    QList<MiembroEquipoStats> stats;
    int dado = -1;
    if (coche_)
        for (const TCoche *m : coche_->Miembros) {
            // The index refers to `stats`, so it is taken before the member is appended.
            if (m == miembro)
                dado = int(stats.size());
            stats << MiembroEquipoStats{m->TotalTiempo, m->TiempoMejor};
        }
    const MinimoEquipo r = CalcularMinimoEquipo(stats, dado, int(Ajustes.Carrera.MaxTurnoEquipos));
    minimo_ = r.minimo;
    umbral_ = r.umbral;
    minimoMiembro_ = r.miembroMinimo >= 0 ? miembro : nullptr;
}

void TFrmEquipo::ColorMejor()
{
    // Compares the cars' addresses: purple when this team holds the fastest lap, green otherwise
    // or when no callback was given.
    const bool rapido = rapida_ && coche_ && rapida_() == coche_;
    lMejor->setStyleSheet(QStringLiteral("color:%1;font-family:Arial;font-size:24px;font-weight:bold")
                              .arg(rapido ? QStringLiteral("#CC00CC") : QStringLiteral("#00FF00")));
}

// Refreshes the team's figures and the row of its current driver; the other members' cells stay as
// they are.
void TFrmEquipo::ActualizarVuelta()
{
    if (!coche_)
        return;
    MostrarPosicion(coche_->Posicion);
    pvueltas->setText(QString::number(coche_->NumVueltas()));
    ColorMejor();
    lUltima->setText(TiempoPantalla(coche_->UltimaVuelta));
    lMejor->setText(TiempoPantalla(coche_->TiempoMejor));
    if (TCoche *actual = coche_->PilotoActual) {
        // A new current driver, fastest member or threshold also changes the colours of rows whose
        // text doesn't change, so the whole list is repainted.
        LVPilotos->viewport()->update();
        QTreeWidgetItem *fila = BuscarFila(*actual);
        ActualizarFila(fila ? fila : AgregarMiembro(*actual));
    }
}

void TFrmEquipo::ActualizarFila(QTreeWidgetItem *fila)
{
    TCoche *m = MiembroDe(fila);
    if (!m)
        return;
    // The threshold was computed from this member's earlier time. Once he has driven past it, it
    // is computed again; otherwise the member with the least time would be painted red against an
    // outdated value.
    if (m == minimoMiembro_ && m->TotalTiempo > umbral_)
        CalcularMinimo(m);
    actual_ = m;
    // The comparison is strict, so on equal best laps the earlier holder stays the fastest.
    if (!rapido_ || (m->TiempoMejor > 0 && rapido_->TiempoMejor > m->TiempoMejor))
        rapido_ = m;
    fila->setText(0, m->Nombre);
    fila->setText(1, QString::number(m->NumVueltas()));
    fila->setText(2, TiempoPantalla(m->TotalTiempo));
    fila->setText(3, TiempoPantalla(m->TiempoMedio));
    fila->setText(4, TiempoPantalla(m->TiempoMejor));
}

// Refreshes each row, then the window, then the threshold; the order matters.
void TFrmEquipo::ActualizarFilas()
{
    for (int i = 0; i < LVPilotos->topLevelItemCount(); ++i)
        ActualizarFila(LVPilotos->topLevelItem(i));
    // ActualizarFila makes every row it handles the current one in turn. Refrescar ends with the
    // current driver's row, so the highlight returns to him.
    Refrescar();
    // Takes the threshold from all the new times and leaves no member tracked, until CambiarPiloto
    // or a new row names one.
    CalcularMinimo(nullptr);
}

void TFrmEquipo::TransparenciaDiff(bool transparente)
{
    // Remembered so that TimerBoxTimer can switch to the opposite state.
    diffTransparente_ = transparente;
    lDiff->setStyleSheet(QStringLiteral("color:white;font-family:Arial;font-size:24px;font-style:italic;%1")
                             .arg(transparente ? QString() : QStringLiteral("background:red")));
}

// Shows the gap while the car runs and a blinking box sign while it is stopped. The rows aren't
// touched.
void TFrmEquipo::MostrarEstado()
{
    if (!coche_)
        return;
    MostrarPosicion(coche_->Posicion);
    if (!coche_->Parado()) {
        TimerBox.stop();
        // The leader has no gap to show, so his total time takes its place.
        lDiff->setText(coche_->Posicion == 1 ? TiempoPantalla(coche_->TotalTiempo) : coche_->DiferenciaLider);
        TransparenciaDiff(true);
    } else {
        TimerBox.start();
        lDiff->setText(QStringLiteral(" BOX "));
        // Starts with the red background at once; the timer then switches it every 400 ms, a full
        // blink of 800 ms.
        TransparenciaDiff(false);
    }
    // Another team's lap may have taken the fastest time from this car, or given it back, without
    // a lap here.
    ColorMejor();
}

void TFrmEquipo::TimerBoxTimer() { TransparenciaDiff(!diffTransparente_); }

void TFrmEquipo::MostrarPosicion(int posicion)
{
    // The gradient is painted again only when the position changes, as this runs on each state
    // update.
    if (posicion == posicionMostrada_)
        return;
    posicionMostrada_ = posicion;
    lPos->setText(QString::number(posicion));
    QPixmap fondo(pPos->size());
    QPainter p(&fondo);
    PintarDegradado(p, fondo.rect(), posicion == 1 ? 0x0000FFu : 0x808080u);
    // The painter has to let go of the pixmap before the label takes it.
    p.end();
    pPos->setPixmap(fondo);
}

// Rows alternate between two stripes, and a driving time above the threshold turns the background
// red, except under the best lap. The member last updated has bright text and the others a dimmer
// shade: row 0 goes from grey to white, row 1 from dark yellow to yellow. The best lap is purple
// for the fastest member and green for the rest. A row without a member keeps the stripe and the
// dim colours.
TFrmEquipo::ColoresFila TFrmEquipo::ColoresDeFila(int fila) const
{
    const QTreeWidgetItem *item = LVPilotos->topLevelItem(fila);
    const TCoche *m = MiembroDe(item);
    const bool par = fila % 2 == 0;
    const QColor franja = par ? QColor(Qt::black) : QColor(0x25, 0x25, 0x25);
    ColoresFila c;
    c.fondo = m && m->TotalTiempo > umbral_ ? QColor(Qt::red) : franja;
    c.fondoMejor = franja;
    const bool actual = m && m == actual_;
    c.texto = actual ? (par ? QColor(Qt::white) : QColor(0xFF, 0xFF, 0x00))
                     : (par ? QColor(0x99, 0x99, 0x99) : QColor(0x99, 0x99, 0x00));
    if (m && m == rapido_)
        c.textoMejor = actual ? QColor(0xFF, 0x00, 0xFF) : QColor(0x99, 0x00, 0x99);
    else
        c.textoMejor = actual ? QColor(0x00, 0xFF, 0x00) : QColor(0x00, 0x99, 0x00);
    return c;
}

// Scales the window by `paso` percent of its present size, so steps multiply: two of 10 give 1.1 x
// 1.1 = 1.21 times the size.
void TFrmEquipo::Escalar(int paso)
{
    escala_ += paso;
    const double factor = (100.0 + paso) / 100.0;
    // Taken before the children change, since new fonts and fixed heights can make the layout
    // resize the window.
    const QSize nuevo = EscalarTamano(size(), paso);
    for (QWidget *w : findChildren<QWidget *>()) {
        QFont f = w->font();
        // pixelSize is -1 for a font set in points, which is then scaled by its point size. The
        // minimum of 1 is there because Qt rejects a pixel size of 0.
        if (f.pixelSize() > 0)
            f.setPixelSize(std::max(1, int(std::lround(f.pixelSize() * factor))));
        else
            f.setPointSizeF(f.pointSizeF() * factor);
        w->setFont(f);
        // Only the children of these two have fixed places; the layout arranges the rest.
        if (w->parent() == PanelDatos || w->parent() == pPos)
            w->setGeometry(QRect(QPoint(int(std::lround(w->x() * factor)), int(std::lround(w->y() * factor))),
                                 EscalarTamano(w->size(), paso)));
    }
    PanelNombre->setFixedHeight(int(std::lround(PanelNombre->height() * factor)));
    PanelDatos->setFixedHeight(int(std::lround(PanelDatos->height() * factor)));
    resize(nuevo);
    setWindowTitle(QStringLiteral("Scaling %1%").arg(escala_));
}

// Switches between docked in the panel and floating in a frame of its own. Docking again is left
// to the callback.
void TFrmEquipo::PanelNombreDblClick()
{
    if (bordeAjustable_) {
        bordeAjustable_ = false;
        if (alCerrar_)
            alCerrar_(this);
        return;
    }
    // A bordered window stays where the user puts it: the panel's rows no longer place it.
    const QPoint pos = mapToGlobal(QPoint(0, 0));
    bordeAjustable_ = true;
    // The new window flag makes this a top-level window and hides it, so it is moved to the screen
    // position read beforehand and shown again.
    setParent(parentWidget(), Qt::Tool);
    move(pos);
    show();
}

// Closing doesn't destroy the window: the event is refused and the callback takes the window back.
void TFrmEquipo::closeEvent(QCloseEvent *event)
{
    event->ignore();
    bordeAjustable_ = false;
    if (alCerrar_)
        alCerrar_(this);
}

bool TFrmEquipo::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == PanelNombre && event->type() == QEvent::MouseButtonDblClick) {
        PanelNombreDblClick();
        return true;
    }
    return QFrame::eventFilter(objeto, event);
}

TListaEquipos::TListaEquipos(TFrmPanelSesiones *panel, std::function<const TCoche *()> rapida)
    : panel_(panel), rapida_(std::move(rapida))
{
}

// Deletes the windows still in the list; those dropped by QuitarTodos are no longer among them.
TListaEquipos::~TListaEquipos() { Clear(); }

TFrmEquipo *TListaEquipos::BuscarEquipo(const TCoche &coche) const
{
    for (TFrmEquipo *v : ventanas_)
        if (v && v->Coche() == &coche)
            return v;
    return nullptr;
}

// Returns the car's existing window if there is one, so a car doesn't get two.
TFrmEquipo *TListaEquipos::CrearEquipo(TCoche &coche)
{
    if (TFrmEquipo *v = BuscarEquipo(coche))
        return v;
    // The callback holds the panel's pointer and not this list, so it still works for windows that
    // have left the list. The panel has to live as long as they do.
    TFrmPanelSesiones *panel = panel_;
    auto *v = new TFrmEquipo(rapida_, [panel](TFrmEquipo *w) {
        if (panel)
            panel->Acoplar(w);
    });
    if (panel_)
        panel_->Acoplar(v);
    ventanas_ << v;
    v->AsignarCoche(coche);
    return v;
}

void TListaEquipos::MostrarEquipo(TCoche &coche)
{
    if (TFrmEquipo *v = BuscarEquipo(coche))
        v->Refrescar();
    else
        CrearEquipo(coche);
}

void TListaEquipos::RefrescarEquipo(TCoche &coche)
{
    if (TFrmEquipo *v = BuscarEquipo(coche))
        v->ActualizarFilas();
}

// The driver changes on the car even when it has no window. The minimum is computed afterwards
// with the new driver as the given member, so that ActualizarFila follows him if he has the least
// time.
void TListaEquipos::CambiarPiloto(TCoche &coche, TCoche *miembro)
{
    coche.SetPilotoActual(miembro);
    if (TFrmEquipo *v = BuscarEquipo(coche))
        v->CalcularMinimo(miembro);
}

void TListaEquipos::ActualizarVuelta(const TCoche &coche)
{
    if (TFrmEquipo *v = BuscarEquipo(coche))
        v->ActualizarVuelta();
}

// Updates position, gap and box sign; RefrescarTodos does this and then the rows as well.
void TListaEquipos::Actualizar()
{
    for (TFrmEquipo *v : ventanas_)
        if (v)
            v->MostrarEstado();
}

void TListaEquipos::RefrescarTodos()
{
    Actualizar();
    for (TFrmEquipo *v : ventanas_)
        if (v)
            v->ActualizarFilas();
}

void TListaEquipos::EliminarEquipo(const TCoche &coche)
{
    for (qsizetype i = 0; i < ventanas_.size(); ++i)
        if (ventanas_[i] && ventanas_[i]->Coche() == &coche) {
            // Taken out of the list before it is deleted, and the loop ends there because the
            // indexes have shifted.
            delete ventanas_.takeAt(i).data();
            return;
        }
}

// Forgets the windows without deleting them, unlike Clear; from then on their deletion is up to
// another owner, such as a parent widget.
void TListaEquipos::QuitarTodos() { ventanas_.clear(); }

void TListaEquipos::Clear()
{
    // Each entry leaves the list before its window is destroyed, so the list doesn't hold one that
    // is being deleted. Deleting a null entry does nothing.
    while (!ventanas_.isEmpty())
        delete ventanas_.takeFirst().data();
}

}  // namespace timing
