/*
 * Builds and drives the race monitor: a classification, a side list that shows one of two panels,
 * and a clock strip below. The TPanelInformacion panels paint into images; the VistaPanel widgets
 * copy those images to the screen when a panel's Cambiado asks for it, and report their size
 * changes back. Settings come from the global Ajustes, while the clock, texts and lamps are set
 * through the Mostrar methods. Commands to the race go out through the callbacks in Enlace, which
 * are tested for being set before they are called. Car lists are held by pointer, not copied.
 */
#include "uFrmMonitor.h"

#include "ColorContrast.h"
#include "VclColor.h"
#include "uAjustes.h"
#include "IniFile.h"
#include "Paths.h"
#include "Translate.h"
#include "uConfig.h"
#include "uGlobal.h"
#include "uLVLog.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace timing {

using platform::ToQColor;
using platform::Tr;

// Shows a panel's background, rows and picture layers.
class VistaPanel : public QWidget {
public:
    // redimensionado gets the new size at each resize, so that the owner can bring the panel's
    // images to the size of the widget; paintEvent relies on both having the same coordinates.
    VistaPanel(QWidget *parent, std::function<void(QSize)> redimensionado)
        : QWidget(parent), redimensionado_(std::move(redimensionado))
    {
        // Qt leaves the old pixels in place, so paintEvent must cover the whole region, which is
        // why it paints black even without a panel.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Not owned. It may be swapped at run time, as the side view does between its two lists, and
    // null paints plain black.
    TPanelInformacion *panel = nullptr;
    // The mouse came in (true) or left; a double click.
    std::function<void(bool)> raton;
    std::function<void()> dobleClic;

protected:
    void enterEvent(QEnterEvent *) override
    {
        if (raton)
            raton(true);
    }
    void leaveEvent(QEvent *) override
    {
        if (raton)
            raton(false);
    }
    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (dobleClic)
            dobleClic();
    }
    void paintEvent(QPaintEvent *event) override
    {
        QPainter p(this);
        if (!panel) {
            p.fillRect(rect(), Qt::black);
            return;
        }
        // Drawn in bands of a few lines: a taller drawing is shared out among threads, and handing it out and
        // waiting for it costs more than the drawing itself at the size of what changes after a passing.
        constexpr int Banda = 24;
        const QRegion &region = event->region();
        const QRect zona = region.boundingRect() & rect();
        // The last band is cut to what is left: a zone from y 100 with a height of 60 gives bands
        // of 24, 24 and 12 lines. Bands the region does not touch are skipped, as its bounding box
        // can span wide gaps.
        for (int y = zona.top(); y <= zona.bottom(); y += Banda) {
            const QRect banda(zona.left(), y, zona.width(), std::min(Banda, zona.bottom() + 1 - y));
            if (!region.intersects(banda))
                continue;
            // Widget and panel images share coordinates, so the band serves as the source
            // rectangle too. The rows go over the background; the reverse order would cover them.
            p.drawImage(banda.topLeft(), panel->Fondo(), banda);
            p.drawImage(banda.topLeft(), panel->Filas(), banda);
        }
        for (const CapaPanel *c : panel->Capas())
            if (c->Visible)
                p.drawImage(c->Destino, c->Imagen);
    }
    void resizeEvent(QResizeEvent *) override
    {
        if (redimensionado_)
            redimensionado_(size());
    }

private:
    std::function<void(QSize)> redimensionado_;
};

// The clock panel: our own drawings of the clock and lap pictures in the state's colour, their labels, the
// session description, the track record and the logo.
class PanelCronoMonitor : public QWidget {
public:
    explicit PanelCronoMonitor(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumHeight(40);
    }
    QString reloj = QStringLiteral("00:00:00");
    QString vueltas = QStringLiteral("0");
    QString descripcion;
    QString record;
    QString bitmapCrono = QStringLiteral("CronoRojo");
    QString bitmapVueltas = QStringLiteral("VueltasRojo");
    QColor colorReloj = Qt::white;
    QColor colorVueltas = Qt::white;
    QColor fondo = Qt::white;
    QColor cabecera = QColor(0, 0, 128);
    QColor textoCabecera = Qt::white;
    QColor tituloRecord = Qt::blue;
    QImage imagenFondo;
    QImage logo;
    std::function<void()> dobleClic;

    // The record title in the fast-lap colour where it reads on the record shape, else that colour brightened or
    // darkened just enough to read.
    platform::TColor TituloRecordLegible() const
    {
        return platform::TextoConContraste(ColorDe(tituloRecord), ColorDe(cabecera), 4.5);
    }
    static platform::TColor ColorDe(const QColor &c) { return platform::MakeColor(c.red(), c.green(), c.blue()); }

    // The clock picture's place (for tests and the layout).
    QRect RectReloj() const
    {
        // The clock takes 0.33 of the width, at most 280 pixels, and is centred together with the
        // laps picture and the 15 pixels between them. At a width of 1024, 337 is cut to 280 with
        // 190 for the laps; (1024 - 485) / 2 puts the clock at x 269, with a height of 80. At 640
        // the clock is 211 wide, the laps 105, and x is 154.
        const int cw = width();
        int w = int(std::trunc(cw * 0.5 * 0.66));
        int wv = 0;
        if (w > 280) {
            w = 280;
            wv = 190;
        } else {
            wv = int(std::trunc(w * 0.33 / 0.66));
        }
        const int h = int(std::trunc(w * 0.28825622775800713));
        const int x = (cw - (w + 15 + wv)) / 2;
        return QRect(x, height() - h - 20, w, h);
    }
    QRect RectVueltas() const
    {
        const QRect r = RectReloj();
        // The laps width is worked out again from the clock's, so both methods have to keep the
        // same numbers. QRect::right() is the last pixel inside, hence the extra 1 before the gap
        // of 15.
        const int wv = r.width() == 280 ? 190 : int(std::trunc(r.width() * 0.33 / 0.66));
        return QRect(r.right() + 1 + 15, r.top(), wv, r.height());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (!imagenFondo.isNull())
            p.drawImage(rect(), imagenFondo);
        else
            p.fillRect(rect(), fondo);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect rr = RectReloj();
        const QRect rv = RectVueltas();
        Dibujo(p, rr, TFrmMonitor::ColorBitmap(bitmapCrono));
        Dibujo(p, rv, TFrmMonitor::ColorBitmap(bitmapVueltas));
        // Clock font: from 50 down until "00:00:00" fits the label (0.9 of the picture).
        QFont f(QStringLiteral("Arial"));
        // The size is measured in normal weight with a fixed text, not with reloj, so the digits
        // do not change size as the time runs. The search ends at 4 pixels even if nothing fits.
        int tam = 50;
        for (; tam > 4; --tam) {
            f.setPixelSize(tam);
            if (QFontMetrics(f).horizontalAdvance(QStringLiteral("00:00:00")) <= int(rr.width() * 0.9) &&
                QFontMetrics(f).height() <= rr.height())
                break;
        }
        // Bold comes after the measuring and can run wider, so one pixel is taken off, but never
        // below 4.
        f.setPixelSize(std::max(tam - 1, 4));
        f.setBold(true);
        p.setFont(f);
        p.setPen(colorReloj);
        p.drawText(rr, Qt::AlignCenter, reloj);
        p.setPen(colorVueltas);
        p.drawText(rv.adjusted(4, 0, 0, 0), Qt::AlignCenter, vueltas);
        // Description and record on their rounded shapes left of the clock.
        const int ancho = rr.left() - 8 - 4;
        if (ancho > 200) {
            QFont d(QStringLiteral("Arial"));
            d.setPixelSize(std::max(10, tam > 21 ? tam / 3 : 14));
            p.setFont(d);
            const int alto = QFontMetrics(d).height() + 6;
            const QRect sd(4, rr.top() - 6, ancho, alto);
            const QRect sr(4, sd.bottom() + 6, ancho, alto);
            p.setPen(Qt::NoPen);
            p.setBrush(cabecera);
            p.drawRoundedRect(sd, 6, 6);
            p.drawRoundedRect(sr, 6, 6);
            p.setPen(textoCabecera);
            p.drawText(sd.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, descripcion);
            p.setPen(ToQColor(TituloRecordLegible()));
            const QString titulo = Tr("Record Pista");
            p.drawText(sr.adjusted(8, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, titulo);
            p.setPen(textoCabecera);
            p.drawText(sr.adjusted(8 + QFontMetrics(d).horizontalAdvance(titulo) + 20, 0, -4, 0),
                       Qt::AlignVCenter | Qt::AlignLeft, record);
        }
        // The logo right of the laps picture.
        const int anchoLogo = width() - rv.right() - 16;
        if (!logo.isNull() && anchoLogo > 60) {
            const int alto = int(std::trunc(anchoLogo * 0.2549019607843137));
            p.drawImage(QRect(rv.right() + 8, (height() - alto) / 2, anchoLogo, alto), logo);
        }
    }

    void mouseDoubleClickEvent(QMouseEvent *) override
    {
        if (dobleClic)
            dobleClic();
    }

private:
    static void Dibujo(QPainter &p, const QRect &r, platform::TColor color)
    {
        const QColor c = ToQColor(color);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, c.lighter(140));
        g.setColorAt(1, c.darker(130));
        p.setPen(QPen(QColor(40, 40, 40), 2));
        p.setBrush(g);
        p.drawRoundedRect(r, 8, 8);
        // The frame above the picture.
        p.setBrush(QColor(60, 60, 60));
        p.drawRoundedRect(QRect(r.left() + 6, r.top() - 8, r.width() - 12, 6), 2, 2);
    }
};

// Five start lamps on black.
class PanelSemaforoMonitor : public QWidget {
public:
    explicit PanelSemaforoMonitor(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
    // Not owned: points at the window's lamparas_, so MostrarSemaforo changes the lamps by writing
    // there and then calling update(). Null draws five dark lamps.
    std::array<bool, 5> *lamparas = nullptr;
    QSize sizeHint() const override { return {5 * 110 + 20, 130}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        p.setRenderHint(QPainter::Antialiasing);
        // The diameter is the smaller of a fifth of the usable width less 10 and the height less
        // 20. At 570 by 130 that is min(100, 110) = 100, and the lamps start at x 15, 125, 235,
        // 345 and 455.
        const int d = std::min((width() - 20) / 5 - 10, height() - 20);
        for (int k = 0; k < 5; ++k) {
            const bool encendida = lamparas && (*lamparas)[std::size_t(k)];
            const QRect r(10 + k * (width() - 20) / 5 + 5, (height() - d) / 2, d, d);
            QRadialGradient g(r.center(), d / 2.0);
            const QColor c = encendida ? QColor(255, 0, 0) : QColor(50, 20, 20);
            g.setColorAt(0, encendida ? QColor(255, 160, 160) : c);
            g.setColorAt(1, c);
            p.setPen(QPen(QColor(90, 90, 90), 3));
            p.setBrush(g);
            p.drawEllipse(r);
        }
    }
};

namespace {

QImage FondoPorDefectoMonitor(QSize s)
{
    // The default background: a blue gradient.
    QImage img(s.isEmpty() ? QSize(64, 64) : s, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, img.height());
    g.setColorAt(0, QColor(10, 30, 90));
    g.setColorAt(1, QColor(0, 8, 30));
    p.fillRect(img.rect(), g);
    return img;
}

// Gives a null image for an empty name and also for a file that cannot be read; the clock strip
// then paints its plain colour instead.
QImage CargarFondoMonitor(const QString &nombre)
{
    if (nombre.isEmpty())
        return {};
    if (nombre == QLatin1String("default"))
        return FondoPorDefectoMonitor({800, 600});
    QImage img(platform::ResolveStoredPath(nombre, QCoreApplication::applicationDirPath()));
    return img;
}

// Where the font configuration lacks the aliases of the install script, the same families stand in.
void SustitucionesFuentesMonitor()
{
    // A function static runs its initialiser once per process, so a second monitor window does not
    // add the same families to Qt's application-wide table again.
    static const bool hecho = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Calibri"), QStringLiteral("Carlito"));
        return true;
    }();
    (void)hecho;
}

}  // namespace

TFrmMonitor::TFrmMonitor(ContextoPanel *contexto, QWidget *parent) : QWidget(parent, Qt::Window)
{
    SustitucionesFuentesMonitor();
    // A copy kept apart from Ajustes: it holds the colours last applied and is what
    // GuardarConfiguracion writes.
    colores_ = std::make_unique<TColoresMonitor>(Ajustes.Monitor.Colores);
    setWindowTitle(TextoVersion());
    setObjectName(QStringLiteral("FrmMonitor"));
    ContextoPanel *ctx = contexto ? contexto : &sinContexto_;
    Pantallas = [] {
        QList<QRect> r;
        for (QScreen *s : QGuiApplication::screens())
            r << s->geometry();
        return r;
    };
    auto *raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    raiz->setSpacing(0);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(0);
    raiz->addLayout(fila, 1);
    // The callback uses clasificacion_, the labels and semaforo_, which are made further down.
    // That works because Qt holds back resize events while a widget is hidden; nothing in this
    // constructor may show the view before they exist.
    vistaClasificacion_ = new VistaPanel(this, [this](QSize s) {
        clasificacion_->Redimensionar(s);
        AplicarTamanoLetra();
        ColocarSemaforo();
    });
    vistaClasificacion_->setObjectName(QStringLiteral("ImageClasificacion"));
    fila->addWidget(vistaClasificacion_, 1);
    // Both side panels are resized, not just the shown one, so that they can be swapped at any
    // time. Size 0 leaves the font size to the panel.
    vistaTopQ_ = new VistaPanel(this, [this](QSize s) {
        topQ_->Redimensionar(s);
        topEntreno_->Redimensionar(s);
        topQ_->SetTamanoFuente(0);
        topEntreno_->SetTamanoFuente(0);
    });
    vistaTopQ_->setObjectName(QStringLiteral("ImageTopQ"));
    vistaTopQ_->setFixedWidth(240);
    vistaTopQ_->hide();
    fila->addWidget(vistaTopQ_);
    crono_ = new PanelCronoMonitor(this);
    crono_->setObjectName(QStringLiteral("PanelCrono"));
    crono_->setFixedHeight(150);
    crono_->dobleClic = [this] { AlternarPantallaCompleta(); };
    raiz->addWidget(crono_);

    clasificacion_ = std::make_unique<TPanelInformacion>(QSize(800, 600), FondoPorDefectoMonitor({800, 600}), ctx);
    topQ_ = std::make_unique<TPanelInformacion>(QSize(240, 600), QImage(), ctx);
    topEntreno_ = std::make_unique<TPanelInformacion>(QSize(240, 600), QImage(), ctx);
    topQ_->SetTitulo(Tr("TOP QUALIFY"));
    topEntreno_->SetTitulo(Tr("TOP BEST LAP"));
    CrearColumnas(*clasificacion_, false);
    CrearColumnas(*topQ_, true);
    CrearColumnas(*topEntreno_, true);
    topQ_->SetTamanoFuente(11);
    topEntreno_->SetTamanoFuente(11);
    EstiloPanelTop(*topQ_);
    EstiloPanelTop(*topEntreno_);
    vistaClasificacion_->panel = clasificacion_.get();
    vistaTopQ_->panel = topQ_.get();
    // Nothing is painted for a monitor not shown until it is.
    clasificacion_->SinSitio = [this] { return !platform::ConSitio(vistaClasificacion_); };
    platform::AlTenerSitio(vistaClasificacion_, this, [this] { clasificacion_->AlTenerSitio(); });
    // A side panel also counts as without a place while the view holds the other one, so the list
    // out of view is not painted until it is swapped in.
    for (TPanelInformacion *top : {topQ_.get(), topEntreno_.get()})
        top->SinSitio = [this, top] { return vistaTopQ_->panel != top || !platform::ConSitio(vistaTopQ_); };
    platform::AlTenerSitio(vistaTopQ_, this, [this] {
        topQ_->AlTenerSitio();
        topEntreno_->AlTenerSitio();
    });
    platform::AlTenerSitio(this, this, [this] {
        if (topEsperaSitio_)
            MostrarTopQ(topLista_, topEntrenoPendiente_);
    });
    // The views repaint what the panels changed: after a passing, a few rows.
    clasificacion_->Cambiado = [this] { vistaClasificacion_->update(clasificacion_->ZonaCambiada()); };
    topQ_->Cambiado = [this] { vistaTopQ_->update(topQ_->ZonaCambiada()); };
    topEntreno_->Cambiado = [this] { vistaTopQ_->update(topEntreno_->ZonaCambiada()); };

    // A child of the classification view, so it lies over the rows and ColocarSemaforo works in
    // that view's coordinates.
    semaforo_ = new PanelSemaforoMonitor(vistaClasificacion_);
    semaforo_->setObjectName(QStringLiteral("PanelSemaforo"));
    semaforo_->lamparas = &lamparas_;
    semaforo_->resize(semaforo_->sizeHint());
    MostrarSemaforo(-1);
    // An explicit hide keeps the lamps away when the window is shown, and makes isHidden() true,
    // the state ActivarSemaforo tests.
    semaforo_->hide();

    for (QLabel **l : {&sTemperatura_, &sHumedad_, &sLocalTime_}) {
        *l = new QLabel(vistaClasificacion_);
        (*l)->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }
    sTemperatura_->setObjectName(QStringLiteral("sTemperatura"));
    sHumedad_->setObjectName(QStringLiteral("sHumedad"));
    sLocalTime_->setObjectName(QStringLiteral("sLocalTime"));
    timerLocalTime_.setInterval(1000);
    // Runs each second with the last known values, just to renew the time of day; the text shows
    // minutes, so it normally lags by a second at most.
    connect(&timerLocalTime_, &QTimer::timeout, this, [this] { ActualizarInfoAmbiente(temperatura_, humedad_); });
    timerLocalTime_.start();
    connect(&timerPagina_, &QTimer::timeout, this, [this] { AvanzarPagina(); });
    ActualizarInfoAmbiente({}, {});
    CrearBotonesTop();
    CrearMenu();
    resize(1024, 700);
}

TFrmMonitor::~TFrmMonitor() = default;

QWidget *TFrmMonitor::PanelCrono() const { return crono_; }

QRect TFrmMonitor::RectReloj() const { return crono_->RectReloj(); }

namespace {

// Entry i describes column i + 1. The value list in AplicarColumnas, the menu's column numbers and
// calls such as MostrarColumna(13) count on this order, so a column can be neither moved nor
// inserted here alone.
struct ColumnaMonitor {
    const char *titulo;
    const char *plantilla;
    int alineacion;
    bool enTop;
};

using platform::N_;

// Titles inside N_ are just marked for translation; TitulosMonitor looks them up when it runs, so
// a change of language reaches them.
const ColumnaMonitor kColumnasMonitor[TPanelInformacion::NumColumnas] = {
    {N_("pos"), "12 ", TPanelInformacion::Centro, true},
    {N_("n"), "000", TPanelInformacion::Derecha, false},
    {" ", " ", TPanelInformacion::Centro, false},
    {N_("racer"), "XXX ", TPanelInformacion::Izquierda, false},
    {"", "   ", TPanelInformacion::Centro, false},
    {N_("name"), "Lucas Martinez ", TPanelInformacion::Izquierda, true},
    {"", "      ", TPanelInformacion::Centro, false},
    {N_("laps"), " 999(9+)", TPanelInformacion::Derecha, true},
    {N_("time"), " 00:00:00.0", TPanelInformacion::Derecha, true},
    {N_("diff"), "+00.000 ", TPanelInformacion::Derecha, false},
    {N_("gap"), "+00.000 ", TPanelInformacion::Derecha, false},
    {N_("last"), "00:00.00", TPanelInformacion::Derecha, false},
    {N_("best"), "00.000 (0000)", TPanelInformacion::Derecha, false},
    {N_("mean"), " 00.000", TPanelInformacion::Derecha, false},
    {N_("est"), "9999", TPanelInformacion::Derecha, false},
    {N_("est time"), " 00:00:00.0", TPanelInformacion::Derecha, false},
    {"rnd", "RND", TPanelInformacion::Derecha, true},  // never shown
    {N_("dev"), "000.000", TPanelInformacion::Derecha, false},
    {N_("con"), "0100.00%", TPanelInformacion::Derecha, false},
};

// The column titles in the chosen language; the blank ones stay blank.
std::array<QString, TPanelInformacion::NumColumnas> TitulosMonitor()
{
    std::array<QString, TPanelInformacion::NumColumnas> t;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char *titulo = kColumnasMonitor[i].titulo;
        t[i] = QByteArray(titulo).trimmed().isEmpty() ? QString::fromLatin1(titulo) : Tr(titulo);
    }
    return t;
}

}  // namespace

void TFrmMonitor::CrearColumnas(TPanelInformacion &p, bool top)
{
    using A = TPanelInformacion::Alineacion;
    const auto titulos = TitulosMonitor();
    for (int i = 0; i < TPanelInformacion::NumColumnas; ++i) {
        const ColumnaMonitor &d = kColumnasMonitor[i];
        if (top && i >= 15)
            continue;  // columns 16, 18 and 19 are not defined on the side lists
        // Side lists begin with columns 1, 6, 8 and 9 visible, which MostrarTopQ then adjusts to
        // the list. The classification shows all but column 17 until AplicarColumnas puts the
        // settings in force.
        const bool visible = top ? (d.enTop && i != 16) || i == 16 : i != 16;
        const int alineacion = top && i == 8 ? A::Centro : d.alineacion;
        p.SetColumna(i + 1, visible, alineacion, titulos[std::size_t(i)], QString::fromLatin1(d.plantilla));
    }
}

void TFrmMonitor::Retraducir()
{
    // Titles are handed to the panels as finished text, so a change of language has to set them
    // again; tituloTopEntreno_ keeps the part that is not translated for this purpose.
    const auto titulos = TitulosMonitor();
    clasificacion_->SetTitulosColumnas(titulos);
    AplicarTamanoLetra();
    topQ_->SetTitulo(Tr("TOP QUALIFY"));
    topEntreno_->SetTitulo(tituloTopEntreno_.isEmpty() ? Tr("TOP BEST LAP")
                                                        : QStringLiteral("%1 - %2").arg(Tr("TOP BEST LAP"),
                                                                                         tituloTopEntreno_));
    for (TPanelInformacion *p : {topQ_.get(), topEntreno_.get()})
        p->SetTitulosColumnas(titulos);
    vistaTopQ_->update();
    // The menu is made again in the new language, with the states it showed.
    const bool voz = accionVoz_->isChecked();
    menu_->deleteLater();  // it may be among the windows still to hear of the switch
    accionesInfo_ = {};
    CrearMenu();
    MostrarEstadoVoz(voz);
    accionPantallaCompleta_->setChecked(sinBorde_);
    // isHidden() and not isVisible(), which would also be false while the whole monitor is closed.
    // If the tick changes here, toggled calls MostrarCrono with the state the strip already has.
    if (QAction *crono = menu_->findChild<QAction *>(QStringLiteral("MenuMostrarCrono")))
        crono->setChecked(!crono_->isHidden());
}

void TFrmMonitor::changeEvent(QEvent *e)
{
    if (e->type() == QEvent::LanguageChange)
        Retraducir();
    QWidget::changeEvent(e);
}

void TFrmMonitor::EstiloPanelTop(TPanelInformacion &p)
{
    // The side lists do not take the monitor's colour settings. TColor is 0x00BBGGRR, so
    // 0x0000FFFF is yellow: no blue, green and red at 255.
    p.ColorCabecera = platform::TColor(0x00505050);
    p.ColorTextoCabecera = platform::clWhite;
    p.ColorFondo = platform::clBlack;
    p.ColorTextoImpar = platform::TColor(0x0000FFFF);
    p.ColorTextoPar = platform::TColor(0x0000FFFF);
    p.ColorSombra = platform::clBlack;
    p.ColorTextoNoCorre = platform::TColor(0x00E0E0E0);
    p.ColorFondoNoCorre = platform::clBlack;
    p.SetFondo({});
    p.SetTamanoFuente(0);
}

void TFrmMonitor::CargarConfiguracion(const QString &fichero)
{
    // Values go into Ajustes as they are read, so a failure half way keeps those already taken.
    // The error is logged, and the calls after the catch apply whatever is there, so the window is
    // coloured either way.
    try {
        platform::IniFile ini(fichero);
        TColoresMonitor &c = Ajustes.Monitor.Colores;
        const TLectorAjustes lector(ini, [](const QString &texto, int nivel) { Log(texto, nivel); });
        lector.leerTodos(c.Texto, c.Texto2, c.Sombra, c.CabeceraFondo, c.CabeceraTexto, c.Fondo, c.FinalizadoTexto,
                         c.FinalizadoFondo, c.DetenidoFondo, c.DetenidoTexto);
        const QString efecto = ini.readString(QStringLiteral("MONITOR"), QStringLiteral("EfectoPaso"), QStringLiteral("Claro"));
        clasificacion_->EfectoPaso = TPanelInformacion::TipoEfectoPaso(efecto);
        const int ancho = ini.readInteger(QStringLiteral("MONITOR"), QStringLiteral("AnchoTopQualify"), 240);
        vistaTopQ_->setFixedWidth(std::clamp(ancho, 20, 2000));
        const bool negrita = ini.readBool(QStringLiteral("MONITOR"), QStringLiteral("NegritaTopQualify"), false);
        topQ_->Negrita = negrita;
        topEntreno_->Negrita = negrita;
        botonNegrita_->setChecked(negrita);
        // 0, also the value when the key is absent, leaves the panel's own row limit alone.
        const int maxTq = ini.readInteger(QStringLiteral("MONITOR"), QStringLiteral("Max_TQ"), 0);
        if (maxTq > 0)
            topQ_->SetMaxFilas(maxTq);
        lector.leer(c.FicheroFondo);
    } catch (const std::exception &e) {
        Log(platform::Translate("Error setting monitor colors from kolvar.ini. ") + QString::fromUtf8(e.what()), 2);
    }
    crono_->tituloRecord = ToQColor(Ajustes.Colores.VueltaRapida);
    AplicarColores(Ajustes.Monitor.Colores);
    EstiloPanelTop(*topQ_);
    EstiloPanelTop(*topEntreno_);
}

void TFrmMonitor::GuardarConfiguracion(const QString &fichero) const
{
    platform::IniFile ini(fichero);
    GuardarConfiguracion(ini);
}

void TFrmMonitor::GuardarConfiguracion(platform::IniFile &ini) const
{
    // Written from colores_, not from Ajustes, so colours that were changed but not applied are
    // not saved.
    const TColoresMonitor &c = *colores_;
    TEscritorAjustes escritor(ini);
    escritor.escribirTodos(c.Texto, c.Texto2, c.Sombra, c.CabeceraFondo, c.CabeceraTexto, c.Fondo, c.FinalizadoTexto,
                           c.FinalizadoFondo, c.DetenidoFondo, c.DetenidoTexto, c.FicheroFondo);
}

void TFrmMonitor::AplicarColores(const TColoresMonitor &c)
{
    if (&c != colores_.get())
        *colores_ = c;
    TPanelInformacion &p = *clasificacion_;
    p.ColorTextoImpar = c.Texto;
    p.ColorTextoPar = c.Texto2;
    p.ColorSombra = c.Sombra;
    p.ColorCabecera = c.CabeceraFondo;
    p.ColorTextoCabecera = c.CabeceraTexto;
    p.ColorFondo = c.Fondo;
    p.ColorTextoNoCorre = c.FinalizadoTexto;
    p.ColorFondoNoCorre = c.FinalizadoFondo;
    p.ColorParado = c.DetenidoFondo;
    p.ColorTextoParado = c.DetenidoTexto;
    // One image serves both the panel and the clock strip. If it is null, the strip falls back on
    // the Fondo colour set below.
    const QImage fondo = CargarFondoMonitor(c.FicheroFondo);
    p.SetFondo(fondo);
    crono_->imagenFondo = fondo;
    crono_->fondo = ToQColor(c.Fondo);
    crono_->cabecera = ToQColor(c.CabeceraFondo);
    crono_->textoCabecera = ToQColor(c.CabeceraTexto);
    crono_->update();
    p.Actualizar(coches_);
}

void TFrmMonitor::AplicarColumnas(const TAjustesMonitor &m, bool conFuente)
{
    if (conFuente)
        AplicarTamanoLetra();
    TPanelInformacion &p = *clasificacion_;
    const bool leMans = Enlace.leMans && Enlace.leMans();
    // The difference column shows if its own switch is on, or if Enlace.leMans answers true and
    // the screen setting asks for it.
    const bool dif = m.Diferencia || (leMans && Ajustes.Pantalla.MostrarDiferenciaTiempos);
    // In column order, one value per column. Columns 15 and 16 share Estimacion, and column 17,
    // which has no setting here, is given its present visibility so that the loop leaves it as it
    // was.
    const bool valores[TPanelInformacion::NumColumnas] = {
        m.Posicion, m.Numero, m.Color, m.Abreviado, m.Bandera, m.Piloto, m.Foto, m.Vueltas, m.TiempoTotal, dif,
        m.Gap, m.TiempoUltima, m.TiempoMejor, m.TiempoMedia, m.Estimacion, m.Estimacion,
        p.ColumnaN(17).visible, m.DesviacionStd, m.Consistencia};
    for (int i = 0; i < TPanelInformacion::NumColumnas; ++i)
        p.MostrarColumna(i + 1, valores[i]);
    MarcarMenuInfo();
    // Taken from m and set last, so it wins over the size AplicarTamanoLetra took from Ajustes
    // when the two differ.
    const int tam = TextoAEnteroDef(m.TamanoLetra.valor.trimmed(), 0);
    p.SetTamanoFuente(tam);
    p.Actualizar(coches_);
}

void TFrmMonitor::ActualizarColumnaDiferencia(bool mostrar)
{
    const bool leMans = Enlace.leMans && Enlace.leMans();
    clasificacion_->MostrarColumna(10, (leMans && mostrar) || Ajustes.Monitor.Diferencia);
    MarcarMenuInfo();
    clasificacion_->SetTamanoFuente(TextoAEnteroDef(Ajustes.Monitor.TamanoLetra.valor.trimmed(), 0));
}

void TFrmMonitor::AplicarTamanoLetra()
{
    clasificacion_->SetTamanoFuente(TextoAEnteroDef(Ajustes.Monitor.TamanoLetra.valor.trimmed(), 0));
    // The labels get 0.8 of the panel's size, held between 6 and 16 points: 14 gives 11, while 24
    // gives 19 and so 16. The size is read back from the panel, because a setting of 0 leaves the
    // choice to it.
    const int tam = std::min(16, int(std::trunc(clasificacion_->TamanoFuente() * 0.8)));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(std::max(tam, 6));
    for (QLabel *l : {sTemperatura_, sHumedad_, sLocalTime_})
        l->setFont(f);
    ActualizarInfoAmbiente(temperatura_, humedad_);
}

void TFrmMonitor::AsignarDecimales(int d)
{
    for (TPanelInformacion *p : {clasificacion_.get(), topQ_.get(), topEntreno_.get()})
        p->SetDecimales(d);
    clasificacion_->Repintar();
}

void TFrmMonitor::CargarLogo(const QString &fichero)
{
    crono_->logo = fichero.isEmpty()
                       ? QImage()
                       : QImage(platform::ResolveStoredPath(fichero, QCoreApplication::applicationDirPath()));
    crono_->update();
}

void TFrmMonitor::MostrarMonitor(const TListaCoches *coches)
{
    show();
    // Screen2 counts from 1 and Posicionar from 0; text that is no number means the first screen.
    Posicionar(Ajustes.Monitor.FullScreen2, TextoAEnteroDef(Ajustes.Monitor.Screen2.valor, 1) - 1);
    // Windowed, it fills the screen it was placed on; full screen, it comes back maximised when windowed.
    maximizadaEnVentana_ = true;
    if (!sinBorde_)
        showMaximized();
    AplicarTamanoLetra();
    AsignarLista(coches);
    AplicarColumnas(Ajustes.Monitor);
}

void TFrmMonitor::Posicionar(bool pantallaCompleta, int pantalla)
{
    if (pantalla < 0)
        pantalla = 0;
    const QList<QRect> pantallas = Pantallas();
    const bool existe = pantalla < pantallas.size();
    // Full screen on a screen that is not there becomes a plain window on index 1. The inner call
    // cannot recurse again, as it passes false. With a single screen, index 1 is missing too and
    // the saved Monitor_X and Monitor_Y are used.
    if (pantallaCompleta && !existe) {
        Posicionar(false, 1);
        return;
    }
    // Read before the flags change, because setWindowFlag hides a visible window and show() has to
    // bring it back.
    const bool visible = isVisible();
    sinBorde_ = pantallaCompleta;
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    setWindowFlag(Qt::FramelessWindowHint, pantallaCompleta);
    if (pantallaCompleta) {
        setGeometry(pantallas[pantalla]);
    } else {
        move(existe ? pantallas[pantalla].topLeft() : QPoint(Ajustes.Monitor.Monitor_X, Ajustes.Monitor.Monitor_Y));
    }
    if (visible)
        show();
    if (accionPantallaCompleta_)
        accionPantallaCompleta_->setChecked(sinBorde_);
}

void TFrmMonitor::AlternarPantallaCompleta()
{
    const std::optional<int> actual = PantallaActual();
    // Remembered on the way from window to full screen; on the way back isMaximized() says nothing
    // about the window's earlier state.
    if (!sinBorde_)
        maximizadaEnVentana_ = isMaximized();
    Posicionar(!sinBorde_, actual.value_or(0));
    if (!sinBorde_ && maximizadaEnVentana_ && isVisible())
        showMaximized();
    AplicarTamanoLetra();
}

std::optional<int> TFrmMonitor::PantallaActual() const
{
    if (!isVisible())
        return std::nullopt;
    const QList<QRect> pantallas = Pantallas();
    const QPoint centro = frameGeometry().center();
    // Screens are tried in order with the centre or the corner, so a window with its corner on
    // screen 0 and its centre on screen 1 counts as on 0. A window outside them all counts as on 0
    // too.
    for (int i = 0; i < pantallas.size(); ++i)
        if (pantallas[i].contains(centro) || pantallas[i].contains(pos()))
            return i;
    return 0;
}

QString TFrmMonitor::BitmapCrono(int estado)
{
    switch (estado) {
    case 0: case 5: return QStringLiteral("CronoRojo");
    case 1: return QStringLiteral("CronoVerde");
    case 2: return QStringLiteral("CronoAzul");
    case 3: return QStringLiteral("CronoFin");
    case 4: return QStringLiteral("CronoAmarillo");
    default: return {};
    }
}

// Goes by the end of the name, so the clock and laps pictures share one table. CronoFin and an
// empty name match nothing and get dark grey.
platform::TColor TFrmMonitor::ColorBitmap(const QString &nombre)
{
    if (nombre.endsWith(QLatin1String("Rojo")))
        return platform::TColor(0x000000C8);
    if (nombre.endsWith(QLatin1String("Verde")))
        return platform::TColor(0x0000A000);
    if (nombre.endsWith(QLatin1String("Azul")))
        return platform::TColor(0x00C85000);
    if (nombre.endsWith(QLatin1String("Amarillo")))
        return platform::TColor(0x0000D8FF);
    return platform::TColor(0x00222222);
}

void TFrmMonitor::ActivarVistaCrono(int estado)
{
    // Checked before anything is stored, so a bad state throws and leaves the view as it was.
    if (estado >= 6 || estado < 0)
        throw std::runtime_error(
            QStringLiteral("ActivarVistaCrono(). EstadoVistaCrono not supported [%1]").arg(estado).toStdString());
    estadoCrono_ = estado;
    // White again at each call, as states 3 and 4 choose other colours that would otherwise stay.
    crono_->colorReloj = Qt::white;
    crono_->colorVueltas = Qt::white;
    platform::TColor color = Ajustes.Colores.CronoDetenido;
    QString vueltas;
    switch (estado) {
    case 1: color = Ajustes.Colores.CronoPausa; vueltas = QStringLiteral("VueltasVerde"); break;
    case 2: color = Ajustes.Colores.CronoActivo; vueltas = QStringLiteral("VueltasAzul"); break;
    case 3:
        // State 3 writes the time in the same grey that ColorBitmap gives CronoFin, so the digits
        // fade into the picture while the laps stay white.
        color = platform::TColor(0x00222222);
        vueltas = QStringLiteral("VueltasAzul");
        crono_->colorReloj = ToQColor(platform::TColor(0x00222222));
        break;
    case 4:
        color = platform::TColor(0x0000FFFF);
        vueltas = QStringLiteral("VueltasAmarillo");
        crono_->colorReloj = Qt::black;
        crono_->colorVueltas = Qt::black;
        break;
    default: vueltas = QStringLiteral("VueltasRojo"); break;
    }
    crono_->bitmapCrono = BitmapCrono(estado);
    crono_->bitmapVueltas = vueltas;
    if (Enlace.pintarPanelesVentana)
        Enlace.pintarPanelesVentana(color);
    crono_->update();
}

void TFrmMonitor::MostrarReloj(const QString &texto)
{
    if (crono_->reloj == texto)
        return;
    crono_->reloj = texto;
    crono_->update();
}

void TFrmMonitor::MostrarVueltas(const QString &texto)
{
    crono_->vueltas = texto;
    crono_->update();
}

void TFrmMonitor::MostrarDescripcion(const QString &texto)
{
    crono_->descripcion = texto;
    crono_->update();
}

void TFrmMonitor::MostrarRecord(const QString &texto)
{
    crono_->record = texto;
    crono_->update();
}

platform::TColor TFrmMonitor::ColorTituloRecord() const { return crono_->TituloRecordLegible(); }

platform::TColor TFrmMonitor::ColorFondoRecord() const { return PanelCronoMonitor::ColorDe(crono_->cabecera); }

void TFrmMonitor::MostrarCrono(bool mostrar) { crono_->setVisible(mostrar); }

QString TFrmMonitor::TextoReloj() const { return crono_->reloj; }
QString TFrmMonitor::TextoVueltas() const { return crono_->vueltas; }

void TFrmMonitor::ActualizarInfoAmbiente(const QString &temperatura, const QString &humedad)
{
    temperatura_ = temperatura;
    humedad_ = humedad;
    sTemperatura_->setText(temperatura);
    sHumedad_->setText(humedad);
    sLocalTime_->setText(QTime::currentTime().toString(QStringLiteral("hh:mm")));
    // Centred as a group, 20 pixels apart, in the top margin.
    int total = 0;
    QList<QLabel *> visibles;
    for (QLabel *l : {sTemperatura_, sHumedad_, sLocalTime_}) {
        l->adjustSize();
        if (!l->text().isEmpty()) {
            visibles << l;
            total += l->width();
        }
    }
    // Gaps lie between labels that have text: widths of 60, 50 and 40 give 150 + 40 = 190, and in
    // a view 1024 wide the first label starts at x 417. With no such label the gap count is held
    // at 0.
    total += 20 * std::max<int>(0, int(visibles.size()) - 1);
    int x = (vistaClasificacion_->width() - total) / 2;
    for (QLabel *l : visibles) {
        l->move(x, 0);
        x += l->width() + 20;
    }
}

void TFrmMonitor::MostrarSemaforo(int n)
{
    // A negative n lights all lamps and 0 none. From 5 down to 1 one more lamp lights at each
    // step: 5 lights lamp 1, 3 lights lamps 1 to 3, and 1 lights all five. Above 5 no lamp is lit.
    for (int k = 1; k <= 5; ++k)
        lamparas_[std::size_t(k - 1)] = n != 0 && (n < 0 || n <= 6 - k);
    semaforo_->update();
    if (Enlace.enviarLuz)
        for (int k = 1; k <= 5; ++k)
            Enlace.enviarLuz(k, lamparas_[std::size_t(k - 1)]);
}

void TFrmMonitor::ActivarSemaforo(bool mostrar)
{
    if (mostrar) {
        // Once the race has started the lamps are not brought up; a callback that is not set
        // counts as not started.
        if (!(Enlace.carreraIniciada && Enlace.carreraIniciada())) {
            semaforo_->show();
            semaforo_->raise();
            ColocarSemaforo();
        }
    } else if (!semaforo_->isHidden()) {
        semaforo_->hide();
    } else {
        // Every car's first passing puts the lights out: with them already out the monitor shows the same.
        return;
    }
    clasificacion_->Repintar();
}

bool TFrmMonitor::SemaforoVisible() const { return !semaforo_->isHidden(); }

void TFrmMonitor::ColocarSemaforo()
{
    // The preferred width is 570 pixels; a view 400 wide gives 398, placed at x 1. The floor of
    // 100 keeps a tiny view from giving a negative width.
    const int w = std::min(semaforo_->sizeHint().width(), std::max(vistaClasificacion_->width() - 2, 100));
    semaforo_->resize(w, semaforo_->sizeHint().height());
    const int x = (vistaClasificacion_->width() - semaforo_->width()) / 2;
    semaforo_->move(std::max(x, 1), (vistaClasificacion_->height() - semaforo_->height()) / 2);
}

// Addresses are compared, not contents, so a caller changes the cars in place and passes the same
// list to announce it. The pointer is kept for later repaints and paging, so the list must live
// until another one or null is passed.
void TFrmMonitor::AsignarLista(const TListaCoches *coches)
{
    // The same list again: only the rows layer repaints, at the next frame, once for every passing before it;
    // background and header stay as drawn.
    if (coches && coches == coches_) {
        clasificacion_->TomarPaso();
        clasificacion_->RepintarAlVolver();
        return;
    }
    coches_ = coches;
    clasificacion_->Actualizar(coches);
}

bool TFrmMonitor::RepintadoPendiente() const { return clasificacion_->RepintadoPendiente(); }

void TFrmMonitor::Repintar() { clasificacion_->Repintar(); }

void TFrmMonitor::AsignarTopQ(const TListaCoches *lista, bool entreno)
{
    // The side list shown again with the same cars (after each passing): painted once at the next frame.
    if (lista && lista == topLista_ && vistaTopQ_->panel == (entreno ? topEntreno_.get() : topQ_.get())) {
        topEntrenoPendiente_ = entreno;
        topFrame_.Pedir();
        return;
    }
    MostrarTopQ(lista, entreno);
}

void TFrmMonitor::MostrarTopQ(const TListaCoches *lista, bool entreno)
{
    topFrame_.Cancelar();
    topEsperaSitio_ = false;
    topLista_ = lista;
    TPanelInformacion &p = entreno ? *topEntreno_ : *topQ_;
    // The best-lap list shows column 13, the best time; the qualifying list shows laps (8) and
    // time (9) instead.
    p.MostrarColumna(13, entreno);
    p.MostrarColumna(8, !entreno);
    p.MostrarColumna(9, !entreno);
    p.AjustarTamanoFuente(0);
    // Swapped before Actualizar, because the panel's SinSitio looks at which panel the view holds
    // and would count this one as without a place.
    vistaTopQ_->panel = &p;
    botonNegrita_->setChecked(p.Negrita);
    vistaTopQ_->setVisible(lista && !lista->isEmpty());
    p.Actualizar(lista);
}

bool TFrmMonitor::TopVisible() const { return !vistaTopQ_->isHidden(); }

TPanelInformacion &TFrmMonitor::PanelTopVisible() const { return *vistaTopQ_->panel; }

// setFixedWidth makes minimum and maximum equal, so the maximum gives the chosen width even while
// the view is hidden and not yet laid out.
int TFrmMonitor::AnchoTop() const { return vistaTopQ_->maximumWidth(); }

QWidget *TFrmMonitor::VistaTop() const { return vistaTopQ_; }

QList<QWidget *> TFrmMonitor::BotonesTop() const { return {botonNegrita_, botonMas_, botonMenos_}; }

void TFrmMonitor::CambiarAnchoTop(int delta)
{
    vistaTopQ_->setFixedWidth(std::clamp(AnchoTop() + delta, 20, 2000));
}

void TFrmMonitor::AlternarNegritaTop()
{
    TPanelInformacion &p = PanelTopVisible();
    p.Negrita = !p.Negrita;
    // Also brings the button's own toggle after a click into line with the panel. Its clicked
    // signal is what is connected, and setChecked does not emit that, so this does not call itself
    // again.
    botonNegrita_->setChecked(p.Negrita);
    p.Repintar();
}

void TFrmMonitor::AlternarPanelTop()
{
    // The view changes sides but topLista_ stays. The next AsignarTopQ for the list no longer in
    // view finds another panel there, takes the full path and switches back to it.
    TPanelInformacion &otro = vistaTopQ_->panel == topQ_.get() ? *topEntreno_ : *topQ_;
    vistaTopQ_->panel = &otro;
    botonNegrita_->setChecked(otro.Negrita);
    otro.Redimensionar(vistaTopQ_->size());
    otro.SetTamanoFuente(0);
    // What it left for when it is shown.
    otro.AlTenerSitio();
    vistaTopQ_->update();
}

void TFrmMonitor::TituloTopEntreno(const QString &texto)
{
    tituloTopEntreno_ = texto;
    // The two-argument arg() replaces both marks in one pass, so a %1 inside texto is left as it
    // is.
    topEntreno_->SetTitulo(QStringLiteral("%1 - %2").arg(Tr("TOP BEST LAP"), texto));
    topEntreno_->CalcularColumnas();
    topEntreno_->Repintar();
}

void TFrmMonitor::CrearBotonesTop()
{
    // "B", "+" and "-" show while the mouse is over the side image.
    auto boton = [this](const QString &texto, const char *nombre) {
        auto *b = new QToolButton(vistaTopQ_);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(texto);
        b->setFixedSize(22, 22);
        b->hide();
        return b;
    };
    botonNegrita_ = boton(QStringLiteral("B"), "BtnNegritaTop");
    botonNegrita_->setCheckable(true);
    QFont f = botonNegrita_->font();
    f.setBold(true);
    botonNegrita_->setFont(f);
    // Text black while down, white while up.
    botonNegrita_->setStyleSheet(QStringLiteral("QToolButton { color: white; background: #505050; }"
                                                "QToolButton:checked { color: black; background: #C0C0C0; }"));
    botonMas_ = boton(QStringLiteral("+"), "BtnMasTop");
    botonMenos_ = boton(QStringLiteral("-"), "BtnMenosTop");
    int x = 2;
    for (QToolButton *b : {botonNegrita_, botonMas_, botonMenos_}) {
        b->move(x, 2);
        x += b->width() + 2;
    }
    connect(botonNegrita_, &QToolButton::clicked, this, [this] { AlternarNegritaTop(); });
    connect(botonMas_, &QToolButton::clicked, this, [this] { CambiarAnchoTop(5); });
    connect(botonMenos_, &QToolButton::clicked, this, [this] { CambiarAnchoTop(-5); });
    // The buttons are children of the view, and Qt sends a parent no leave event when the mouse
    // moves onto its child, so they do not vanish under the pointer.
    vistaTopQ_->raton = [this](bool dentro) {
        for (QWidget *b : BotonesTop())
            b->setVisible(dentro);
    };
    vistaTopQ_->dobleClic = [this] { AlternarPanelTop(); };
}

void TFrmMonitor::MostrarEstadoVoz(bool activa)
{
    // The text names what a click will do, so it is the opposite of the state. setChecked does not
    // emit triggered, so alternarVoz is not called from here.
    accionVoz_->setChecked(activa);
    accionVoz_->setText(activa ? Tr("Desactivar voz") : Tr("Activar voz"));
}

QAction *TFrmMonitor::AccionInfo(int col) const
{
    // Columns count from 1. Null also comes back for column 17, which has no menu item.
    if (col < 1 || col > TPanelInformacion::NumColumnas)
        return nullptr;
    return accionesInfo_[std::size_t(col - 1)];
}

void TFrmMonitor::MarcarMenuInfo()
{
    // The ticks follow the columns as they are, not the settings, so the difference column is
    // ticked even when its own switch is off but it is shown.
    for (int col = 1; col <= TPanelInformacion::NumColumnas; ++col)
        if (QAction *a = AccionInfo(col))
            a->setChecked(clasificacion_->ColumnaN(col).visible);
}

void TFrmMonitor::IniciarPaginacion(int intervaloMs)
{
    intervaloPagina_ = intervaloMs;
    // start() on a running timer begins the interval again. Stopping leaves the current offset,
    // which a caller has to reset if it wants the first row.
    if (intervaloMs > 0)
        timerPagina_.start(intervaloMs);
    else
        timerPagina_.stop();
}

void TFrmMonitor::AvanzarPagina()
{
    TPanelInformacion &p = *clasificacion_;
    if (!coches_ || coches_->size() <= p.MaxFilas()) {
        p.AsignarDesplazamiento(0);
        return;
    }
    // Later pages overlap by 10 rows. With 30 rows and 70 cars the offsets run 0, 10, 30, 50 and
    // then 0, as 70 would be past the end. With 11 rows or fewer the step is 1, so paging does not
    // stall.
    const int paso = std::max(p.MaxFilas() - 10, 1);
    int siguiente = p.Desplazamiento() < 10 ? 10 : p.Desplazamiento() + paso;
    if (siguiente >= coches_->size())
        siguiente = 0;
    p.AsignarDesplazamiento(siguiente);
}

QImage TFrmMonitor::Captura() { return grab().toImage(); }

void TFrmMonitor::AumentarLetra()
{
    int tam = TextoAEnteroDef(Ajustes.Monitor.TamanoLetra.valor.trimmed(), 0);
    // The automatic size 0, like anything below 10, jumps to 10; from there each call adds 1.
    tam = tam < 10 ? 10 : tam + 1;
    Ajustes.Monitor.TamanoLetra.valor = QString::number(tam);
    AplicarColumnas(Ajustes.Monitor, true);
}

void TFrmMonitor::DisminuirLetra()
{
    const int tam = TextoAEnteroDef(Ajustes.Monitor.TamanoLetra.valor.trimmed(), 0);
    // 10 is the smallest size this reaches; the automatic 0 is left as it is.
    if (tam > 10) {
        Ajustes.Monitor.TamanoLetra.valor = QString::number(tam - 1);
        AplicarColumnas(Ajustes.Monitor, true);
    }
}

void TFrmMonitor::CrearMenu()
{
    menu_ = new QMenu(this);
    menu_->addAction(Tr("Aumentar Ctrl +"), this, [this] { AumentarLetra(); });
    menu_->addAction(Tr("Disminuir Ctrl -"), this, [this] { DisminuirLetra(); });
    menu_->addAction(Tr("&Auto"), this, [this] {
        Ajustes.Monitor.TamanoLetra.valor = QStringLiteral("0");
        AplicarColumnas(Ajustes.Monitor, true);
    });
    QAction *crono = menu_->addAction(Tr("&Mostrar crono"));
    crono->setObjectName(QStringLiteral("MenuMostrarCrono"));
    crono->setCheckable(true);
    crono->setChecked(true);
    connect(crono, &QAction::toggled, this, [this](bool on) { MostrarCrono(on); });

    // One item per column, each toggling the options' switch of its column (15 and 16 share the estimate's).
    struct ItemInfo {
        int col;
        const char *texto;
        AjusteBool TAjustesMonitor::*interruptor;
    };
    static const ItemInfo items[] = {
        {1, N_("Posició&n"), &TAjustesMonitor::Posicion},        {2, N_("Número"), &TAjustesMonitor::Numero},
        {3, N_("Color"), &TAjustesMonitor::Color},                {4, N_("Abreviado"), &TAjustesMonitor::Abreviado},
        {5, N_("Bandera"), &TAjustesMonitor::Bandera},            {6, N_("Piloto"), &TAjustesMonitor::Piloto},
        {7, N_("Fotografía"), &TAjustesMonitor::Foto},            {8, N_("Vueltas"), &TAjustesMonitor::Vueltas},
        {9, N_("Tiempo Total"), &TAjustesMonitor::TiempoTotal},   {10, N_("Diferencia"), &TAjustesMonitor::Diferencia},
        {11, N_("Gap"), &TAjustesMonitor::Gap},                   {12, N_("Última vuelta"), &TAjustesMonitor::TiempoUltima},
        {13, N_("Mejor vuelta"), &TAjustesMonitor::TiempoMejor},  {14, N_("Tiempo medio"), &TAjustesMonitor::TiempoMedia},
        {15, N_("Estimación"), &TAjustesMonitor::Estimacion},     {16, N_("Tiempo estimado"), &TAjustesMonitor::Estimacion},
        {18, N_("Desviación Estándar"), &TAjustesMonitor::DesviacionStd},
        {19, N_("Consistencia"), &TAjustesMonitor::Consistencia},
    };
    QMenu *info = menu_->addMenu(Tr("Info"));
    info->setObjectName(QStringLiteral("MenuInfo"));
    for (const ItemInfo &it : items) {
        QAction *a = info->addAction(Tr(it.texto));
        a->setCheckable(true);
        a->setData(it.col);
        accionesInfo_[std::size_t(it.col - 1)] = a;
        // The setting is flipped and not read from the tick; AplicarColumnas then sets the ticks
        // again, which keeps 15 and 16 in step. setChecked does not emit triggered, so those calls
        // do not land here.
        connect(a, &QAction::triggered, this, [this, it] {
            AjusteBool &interruptor = Ajustes.Monitor.*(it.interruptor);
            interruptor = !interruptor.valor;
            AplicarColumnas(Ajustes.Monitor);
        });
    }
    MarcarMenuInfo();

    menu_->addSeparator();
    // Takes a pointer to the member of Enlace, not the function itself, so a callback set or
    // changed after the menu was made is still the one called.
    auto comando = [this](const char *texto, const char *nombre, const std::function<void()> EnlaceMonitor::*fn) {
        QAction *a = menu_->addAction(Tr(texto));
        a->setObjectName(QString::fromLatin1(nombre));
        connect(a, &QAction::triggered, this, [this, fn] {
            if (Enlace.*fn)
                (Enlace.*fn)();
        });
        return a;
    };
    accionEntreno_ = comando("&Iniciar entreno", "MenuIniciarEntreno", &EnlaceMonitor::iniciarEntreno);
    // Start and stop share one callback; ActualizarMenu enables just one of the two.
    accionIniciar_ = comando("&Iniciar carrera", "MenuIniciarCarrera", &EnlaceMonitor::iniciarDetener);
    accionDetener_ = comando("&Detener", "MenuDetener", &EnlaceMonitor::iniciarDetener);
    accionVoz_ = comando("Desactivar voz", "MenuVoz", &EnlaceMonitor::alternarVoz);
    accionVoz_->setCheckable(true);
    accionVoz_->setChecked(true);
    menu_->addSeparator();
    accionPantallaCompleta_ = menu_->addAction(Tr("Pantalla Completa"));
    accionPantallaCompleta_->setCheckable(true);
    connect(accionPantallaCompleta_, &QAction::triggered, this, [this] { AlternarPantallaCompleta(); });
    menu_->addSeparator();
    menu_->addAction(Tr("&Cerrar Monitor"), this, [this] { close(); });
}

void TFrmMonitor::ActualizarMenu()
{
    // Race commands the race window does not serve are hidden; the start items only while no session runs.
    const bool enCurso = Enlace.sesionEnCurso && Enlace.sesionEnCurso();
    // Visibility depends on the callback being set, enabling on the session; with no sesionEnCurso
    // callback, no session counts as running.
    accionEntreno_->setVisible(bool(Enlace.iniciarEntreno));
    accionIniciar_->setVisible(bool(Enlace.iniciarDetener));
    accionDetener_->setVisible(bool(Enlace.iniciarDetener));
    accionVoz_->setVisible(bool(Enlace.alternarVoz));
    accionEntreno_->setEnabled(!enCurso);
    accionIniciar_->setEnabled(!enCurso);
    accionDetener_->setEnabled(enCurso);
}

void TFrmMonitor::contextMenuEvent(QContextMenuEvent *e)
{
    ActualizarMenu();
    menu_->popup(e->globalPos());
}
void TFrmMonitor::keyPressEvent(QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    // Key_Equal counts too, as plus shares its key on many keyboards and needs Shift there.
    if (ctrl && (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal)) {
        AumentarLetra();
        return;
    }
    if (ctrl && e->key() == Qt::Key_Minus) {
        DisminuirLetra();
        return;
    }
    // No return here, unlike above: Alt and Enter also reach Enlace.tecla.
    if ((e->modifiers() & Qt::AltModifier) && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter))
        AlternarPantallaCompleta();
    if (Enlace.tecla)
        Enlace.tecla(e);
}

void TFrmMonitor::closeEvent(QCloseEvent *e)
{
    // Stored before the callback runs, so it already sees the new position. Posicionar goes back
    // to it for a plain window whose screen does not exist.
    Ajustes.Monitor.Monitor_X.valor = x();
    Ajustes.Monitor.Monitor_Y.valor = y();
    if (Enlace.cerrado)
        Enlace.cerrado();
    e->accept();
}

void TFrmMonitor::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    ColocarSemaforo();
}

}  // namespace timing
