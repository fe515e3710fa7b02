/*
 * Shows the race scoreboard in a window that holds two drawing variants, a full and a simple one,
 * each with its own image. The tick of AccionCompleto is the record of which one is selected;
 * Seleccionado() and Imagen() go by it. Race data comes in through the public methods, the
 * selected variant draws it, and paintEvent copies the image to the screen. Through OnCambio the
 * window follows the size of that image. The menu must exist before any setter that ticks its
 * entries runs.
 */
#include "uFrmVideoBanner.h"

#include "IniFile.h"
#include "Translate.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFontDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QWindow>

namespace timing {

using platform::Tr;

TFrmVideoBanner::TFrmVideoBanner(QWidget *parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmVideoBanner"));
    setWindowTitle(QStringLiteral("Video ScoreBoard"));
    resize(794, 166);
    const QFont fuente(QStringLiteral("Calibri"), 16);
    completo_ = std::make_unique<TVideoBanner>(imagenCompleto_, reloj_, logo_, fuente);
    simple_ = std::make_unique<TSimpleVideoBanner>(imagenSimple_, reloj_, logo_, fuente);
    for (TBannerBase *b : {static_cast<TBannerBase *>(completo_.get()), static_cast<TBannerBase *>(simple_.get())})
    {
        // Only the selected variant may resize or repaint the window; a change in the other is
        // ignored.
        b->OnCambio = [this, b] {
            if (b == &Seleccionado())
                Ajustar();
        };
        b->ListaActual = [this] { return Lista(); };
    }
    CrearMenu();
    SetPrimerPlano(true);
    AplicarFuente(fuente);
}

// The callbacks use this window, so they are cut before its members are destroyed.
TFrmVideoBanner::~TFrmVideoBanner()
{
    completo_->OnCambio = nullptr;
    simple_->OnCambio = nullptr;
}

void TFrmVideoBanner::CrearMenu()
{
    menu_ = new QMenu(this);
    // triggered fires when the user picks an entry, not on setChecked, so MarcarMenu and the
    // setters can tick entries without running the actions again.
    auto casilla = [this](QMenu *m, const char *texto, bool marcada, auto accion) {
        QAction *a = m->addAction(Tr(texto));
        a->setCheckable(true);
        a->setChecked(marcada);
        connect(a, &QAction::triggered, this, accion);
        return a;
    };
    AccionCompleto = casilla(menu_, "Completo", true, [this](bool on) { SetCompleto(on); });
    connect(menu_->addAction(Tr("&Tipo de letra ...")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, completo_->Fuente(), this);
        if (ok)
            AplicarFuente(f);
    });
    connect(menu_->addAction(Tr("Aumentar Ctrl +")), &QAction::triggered, this, [this] { CambiarTamanoFuente(1); });
    connect(menu_->addAction(Tr("Disminuir Ctrl -")), &QAction::triggered, this, [this] { CambiarTamanoFuente(-1); });
    AccionPrimerPlano = casilla(menu_, "&Primer plano", true, [this](bool on) { SetPrimerPlano(on); });
    AccionMarco = casilla(menu_, "Marco", false, [this](bool on) { SetMarco(on); });
    connect(menu_->addAction(Tr("Tamaño ...")), &QAction::triggered, this, [this] {
        bool ok = false;
        const QString t = QInputDialog::getText(this, Tr("Tamaño del marcador"), Tr("Número de pilotos"),
                                                QLineEdit::Normal, QString::number(Seleccionado().NumeroPilotos), &ok);
        if (ok)
            AsignarNumeroPilotos(t);
    });
    QMenu *mostrar = menu_->addMenu(Tr("Mostrar"));
    AccionDiferencia = casilla(mostrar, "Diferencia", true, [this](bool on) { completo_->SetMuestraDiff(on); });
    AccionMejor = casilla(mostrar, "Mejor vuelta", true, [this](bool on) { completo_->SetMuestraBest(on); });
    AccionEstimacion = casilla(mostrar, "Estimación", true, [this](bool on) { completo_->SetMuestraEstimacion(on); });
    AccionTitulo = casilla(mostrar, "Titulo", true, [this](bool on) { completo_->SetMuestraTitulo(on); });
    AccionLeyenda = casilla(mostrar, "&Leyenda", true, [this](bool on) { completo_->SetMuestraLeyenda(on); });
    AccionVertical = casilla(mostrar, "&Vertical", false, [this](bool on) { completo_->SetVertical(on); });
}

// Needed after the settings are loaded or the menu is rebuilt, as neither runs the entries'
// actions.
void TFrmVideoBanner::MarcarMenu()
{
    AccionCompleto->setChecked(EsCompleto());
    AccionDiferencia->setChecked(completo_->MuestraDiff());
    AccionMejor->setChecked(completo_->MuestraBest());
    AccionEstimacion->setChecked(completo_->MuestraEstimacion());
    AccionTitulo->setChecked(completo_->MuestraTitulo());
    AccionLeyenda->setChecked(completo_->MuestraLeyenda());
    AccionVertical->setChecked(completo_->Vertical());
    // Title and legend belong to the full variant.
    AccionTitulo->setEnabled(EsCompleto());
    AccionLeyenda->setEnabled(EsCompleto());
}

// True while the menu does not exist yet, so the variant can be asked for during construction.
bool TFrmVideoBanner::EsCompleto() const { return !AccionCompleto || AccionCompleto->isChecked(); }

TBannerBase &TFrmVideoBanner::Seleccionado()
{
    return EsCompleto() ? static_cast<TBannerBase &>(*completo_) : static_cast<TBannerBase &>(*simple_);
}

const QImage &TFrmVideoBanner::Imagen() const { return EsCompleto() ? imagenCompleto_ : imagenSimple_; }

ListaBanner TFrmVideoBanner::Lista() const { return ListaActual ? ListaActual() : ListaBanner(); }

// Resizes the window to the selected image and, while a centring rectangle is held, centres it
// again. A null image leaves the size alone. The repaint is always requested, as a picture can
// change without changing size.
void TFrmVideoBanner::Ajustar()
{
    const QImage &imagen = Imagen();
    if (size() != imagen.size() && !imagen.isNull()) {
        resize(imagen.size());
        if (centrarEn_.isValid())
            CentrarEn(centrarEn_);
    }
    update();
}

void TFrmVideoBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(0, 0, Imagen());
}

void TFrmVideoBanner::mousePressEvent(QMouseEvent *event)
{
    // Borderless: the whole picture drags the window.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        // The user has chosen a place: later size changes must not pull the window back to the
        // centre.
        centrarEn_ = QRect();
        windowHandle()->startSystemMove();
    }
}

void TFrmVideoBanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The menu again in the new language, ticked as it was; the legend measured and drawn for its new texts.
        const bool completo = EsCompleto(), primerPlano = AccionPrimerPlano->isChecked(),
                   marco = AccionMarco->isChecked();
        menu_->deleteLater();  // it may be among the windows still to hear of the switch
        // The new menu starts with default ticks, hence the copies taken above. AccionCompleto is
        // restored before MarcarMenu, which reads it to enable the title and legend entries.
        CrearMenu();
        AccionCompleto->setChecked(completo);
        AccionPrimerPlano->setChecked(primerPlano);
        AccionMarco->setChecked(marco);
        MarcarMenu();
        completo_->Disponer();
        RefrescarCompleto();
    }
    QWidget::changeEvent(event);
}

void TFrmVideoBanner::contextMenuEvent(QContextMenuEvent *event) { menu_->popup(event->globalPos()); }

void TFrmVideoBanner::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // The equals key counts too: on many keyboards plus is its shifted character.
        if (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal) {
            CambiarTamanoFuente(1);
            return;
        }
        if (event->key() == Qt::Key_Minus) {
            CambiarTamanoFuente(-1);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// The callback runs while the window is still visible; Qt hides it after this handler returns.
void TFrmVideoBanner::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (OnCerrar)
        OnCerrar();
}

// Both variants are started, since SetCompleto does not start the one it switches to.
void TFrmVideoBanner::InicioCarrera()
{
    completo_->Iniciar();
    simple_->Iniciar();
}

void TFrmVideoBanner::FinCarrera()
{
    completo_->Detener();
    simple_->Detener();
}

void TFrmVideoBanner::MostrarTiempo(const QString &texto)
{
    if (isVisible())
        Seleccionado().MostrarTiempo(texto);
}

void TFrmVideoBanner::MostrarVueltas(int vueltas)
{
    if (isVisible() && !EsCompleto())
        simple_->AsignarVueltas(vueltas);
}

void TFrmVideoBanner::AsignarListaCoches(const ListaBanner &lista)
{
    completo_->AsignarLista(lista);
    simple_->AsignarLista(lista);
}

void TFrmVideoBanner::Actualizar(const ListaBanner &lista)
{
    if (isVisible())
        Seleccionado().Dibujar(&lista);
}

// Draws from the list that ListaActual supplies, or from an empty one if it is not set; a hidden
// window is not drawn.
void TFrmVideoBanner::Refrescar()
{
    if (!isVisible())
        return;
    const ListaBanner lista = Lista();
    Seleccionado().Dibujar(&lista);
}

// Unlike Refrescar, this draws while the window is hidden too, but only with the full variant
// selected.
void TFrmVideoBanner::RefrescarCompleto()
{
    if (!EsCompleto())
        return;
    const ListaBanner lista = Lista();
    completo_->Dibujar(&lista);
}

// Only the pointer is stored, in both variants: the car must outlive its use or be replaced here
// first.
void TFrmVideoBanner::AsignarUltimoCoche(IBannerCar *coche)
{
    completo_->UltimoCoche = coche;
    simple_->UltimoCoche = coche;
}

// An empty name or an unreadable picture keeps the logo in use. A new one can need different room,
// so both variants are laid out again.
void TFrmVideoBanner::CargarLogo(const QString &fichero)
{
    if (fichero.isEmpty())
        return;
    QImage imagen(fichero);
    if (imagen.isNull())
        return;
    logo_ = imagen;
    completo_->Disponer();
    simple_->Disponer();
}

void TFrmVideoBanner::AplicarFuente(const QFont &font)
{
    completo_->SetFuente(font);
    simple_->SetFuente(font);
    Refrescar();
}

// Changes the selected variant alone. The size stops at 1, because Qt does not accept a point size
// of zero or less.
void TFrmVideoBanner::CambiarTamanoFuente(int delta)
{
    QFont f = Seleccionado().Fuente();
    f.setPointSize(std::max(1, f.pointSize() + delta));
    Seleccionado().SetFuente(f);
    Refrescar();
}

void TFrmVideoBanner::SetCompleto(bool completo)
{
    // The tick comes first, because MarcarMenu, Seleccionado and Ajustar below go by it. The
    // simple variant takes over the full one's font at each switch.
    AccionCompleto->setChecked(completo);
    simple_->SetFuente(completo_->Fuente());
    MarcarMenu();
    Seleccionado().Disponer();
    Refrescar();
    Ajustar();
}

void TFrmVideoBanner::SetPrimerPlano(bool on)
{
    AccionPrimerPlano->setChecked(on);
    // Changing a window flag hides the window in Qt, so one that was visible is shown again; a
    // hidden one stays hidden.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void TFrmVideoBanner::SetMarco(bool on)
{
    AccionMarco->setChecked(on);
    const bool visible = isVisible();
    // A tick means a frame, hence the negation; the window is shown again as in SetPrimerPlano.
    setWindowFlag(Qt::FramelessWindowHint, !on);
    if (visible)
        show();
}

// Surrounding spaces are ignored, and text that is not a whole number counts as 0: "12 " gives 12,
// "abc" gives 0.
void TFrmVideoBanner::AsignarNumeroPilotos(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    Seleccionado().NumeroPilotos = ok ? n : 0;
    Seleccionado().Disponer();
    Refrescar();
}

// Keeps the rectangle so that Ajustar can centre again after a size change. For one of 1920 by
// 1080 at 0,0 the centre is 959,539, so a frame of 794 by 166 moves to 562,456.
void TFrmVideoBanner::CentrarEn(const QRect &ventana)
{
    centrarEn_ = ventana;
    const QSize marco = frameGeometry().size();
    move(ventana.center() - QPoint(marco.width() / 2, marco.height() / 2));
}

void TFrmVideoBanner::CargarConfiguracion(const platform::IniFile &ini, const std::function<void(bool)> &mostrar)
{
    TVideoBanner &c = *completo_;
    Seleccionado().NumeroPilotos = ini.readInteger(Seccion, QStringLiteral("NumeroPilotos"), Seleccionado().NumeroPilotos);
    // The present value is given as the default, so a missing key leaves its setting as it is.
    c.SetMuestraDiff(ini.readBool(Seccion, QStringLiteral("MuestraDiff"), c.MuestraDiff()));
    c.SetMuestraBest(ini.readBool(Seccion, QStringLiteral("MuestraBest"), c.MuestraBest()));
    c.SetMuestraTitulo(ini.readBool(Seccion, QStringLiteral("MuestraTitulo"), c.MuestraTitulo()));
    c.SetMuestraLeyenda(ini.readBool(Seccion, QStringLiteral("MuestraLeyenda"), c.MuestraLeyenda()));
    c.SetMuestraEstimacion(ini.readBool(Seccion, QStringLiteral("MuestraEstimacion"), c.MuestraEstimacion()));
    c.SetVertical(ini.readBool(Seccion, QStringLiteral("Vertical"), c.Vertical()));
    QFont f = c.Fuente();
    f.setPointSize(ini.readInteger(Seccion, QStringLiteral("FontSize"), f.pointSize()));
    f.setFamily(ini.readString(Seccion, QStringLiteral("FontName"), f.family()));
    AccionCompleto->setChecked(ini.readBool(Seccion, QStringLiteral("Completo"), EsCompleto()));
    CargarLogo(ini.readString(Seccion, QStringLiteral("Logo")));
    // Comes before AplicarFuente, whose refresh draws nothing in a hidden window.
    if (ini.readBool(Seccion, QStringLiteral("Visible"), false) && mostrar)
        mostrar(true);
    AplicarFuente(f);
    MarcarMenu();
}

// The font saved is the full variant's, which CargarConfiguracion then gives to both.
void TFrmVideoBanner::GuardarConfiguracion(platform::IniFile &ini) const
{
    const TVideoBanner &c = *completo_;
    ini.writeBool(Seccion, QStringLiteral("Visible"), isVisible());
    ini.writeBool(Seccion, QStringLiteral("MuestraDiff"), c.MuestraDiff());
    ini.writeBool(Seccion, QStringLiteral("MuestraBest"), c.MuestraBest());
    ini.writeBool(Seccion, QStringLiteral("MuestraTitulo"), c.MuestraTitulo());
    ini.writeBool(Seccion, QStringLiteral("MuestraLeyenda"), c.MuestraLeyenda());
    ini.writeBool(Seccion, QStringLiteral("MuestraEstimacion"), c.MuestraEstimacion());
    ini.writeBool(Seccion, QStringLiteral("Vertical"), c.Vertical());
    ini.writeInteger(Seccion, QStringLiteral("NumeroPilotos"),
                     EsCompleto() ? completo_->NumeroPilotos : simple_->NumeroPilotos);
    ini.writeInteger(Seccion, QStringLiteral("FontSize"), c.Fuente().pointSize());
    ini.writeString(Seccion, QStringLiteral("FontName"), c.Fuente().family());
    ini.writeBool(Seccion, QStringLiteral("Completo"), EsCompleto());
}

}  // namespace timing

#include "moc_uFrmVideoBanner.cpp"
