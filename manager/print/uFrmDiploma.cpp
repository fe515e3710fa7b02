/*
 * Puts text fields on a picture in a graphics scene and turns them into a layout that can be
 * stored and read back. The window's buttons and font controls call TDiploma, which owns the field
 * items and keeps the background image, while the view reports mouse, key and scale events as
 * signals. Changes of selection come back through Cambio, and the window then copies the selected
 * field's font into its controls. The edit flag and file name live in TDiploma, but many of its
 * methods leave the flag alone and rely on the window to set it. The scene must exist before the
 * view, the view before TDiploma, and TDiploma must be destroyed while the scene still lives.
 */
#include "uFrmDiploma.h"

#include "Exception.h"
#include "Prompt.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontMetricsF>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSlider>
#include <QStyleOptionGraphicsItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace manager {

namespace {

using platform::Translate;

QString FiltroDiplomas()
{
    return Translate("Kolvar Diploma") + QStringLiteral(" (*.kdp);;") + Translate("Todos los archivos") + QStringLiteral(" (*)");
}

// Stands in wherever a layout has no background, so the scene gets a page with a real size: its
// rectangle is taken from the background image.
QImage FondoBlanco()
{
    QImage i(640, 480, QImage::Format_RGB32);
    i.fill(Qt::white);
    return i;
}

}  // namespace

// ---- field item

TCapaDiploma::TCapaDiploma(const TLayerData &datos, const QRectF &lugar, const TDatosDiploma *const *valores)
    : Datos(datos), tamano_(lugar.size()), valores_(valores)
{
    // The position is set before ItemSendsGeometryChanges is on, so placing a new field does not
    // count as a move through itemChange.
    setPos(lugar.topLeft());
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
}

// prepareGeometryChange has to come before the new size is stored: the scene must learn of the
// change while boundingRect still returns the old area, or remains of the old field can stay on
// the view.
void TCapaDiploma::CambiarTamano(const QSizeF &tamano)
{
    prepareGeometryChange();
    tamano_ = tamano;
    update();
}

QRectF TCapaDiploma::boundingRect() const
{
    // The text is not clipped to the field: a long value runs past its right edge.
    const QString texto = TextoCampoDiploma(Datos.Tipo, *valores_);
    // The larger of the stored size and the size of the current text counts in each direction. A
    // field 80 wide whose text measures 120 gives 122, and the margin of one pixel on each side,
    // which leaves room for the selection frame, makes it 124.
    const QSizeF t = QFontMetricsF(Datos.Font.AFont()).size(Qt::TextSingleLine, texto);
    return QRectF(0, 0, std::max(tamano_.width(), t.width() + 2), std::max(tamano_.height(), t.height() + 2))
        .adjusted(-1, -1, 1, 1);
}

void TCapaDiploma::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The field draws in its own coordinates, so its origin is (0, 0) and the scene adds the
    // position. The page width comes from the scene rectangle, or is 0 while the item is in no
    // scene.
    DibujarCampoDiploma(*painter, Datos.Font, QPointF(0, 0), TextoCampoDiploma(Datos.Tipo, *valores_),
                        AnchoCampoDiploma(Lugar(), scene() ? scene()->sceneRect().width() : 0));
    // The frame shows the stored field size, not the possibly longer text. A pen of width 0 is
    // cosmetic in Qt and stays one pixel thin at every zoom.
    if (isSelected()) {
        QPen marco(Qt::black, 0, Qt::DashLine);
        painter->setPen(marco);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(QPointF(0, 0), tamano_));
    }
}

QVariant TCapaDiploma::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Qt sends this change after the position is stored, and only because of
    // ItemSendsGeometryChanges, so a receiver of Movida already reads the new place from Lugar().
    if (change == ItemPositionHasChanged)
        emit Movida();
    return QGraphicsObject::itemChange(change, value);
}

// ---- view

ControlesZoomDiploma CrearControlesZoom(QWidget *padre)
{
    auto *zoom = new QSlider(Qt::Horizontal, padre);
    zoom->setObjectName(QStringLiteral("Zoom"));
    // The range limits only the slider; the wheel can take the view up to 2000 %, and then the
    // label alone shows the true figure.
    zoom->setRange(0, 150);
    zoom->setValue(100);
    zoom->setFixedWidth(140);
    auto *porcentaje = new QLabel(QStringLiteral("100%"), padre);
    porcentaje->setObjectName(QStringLiteral("lZoom"));
    auto *interpolar = new QCheckBox(Translate("Interpolar"), padre);
    interpolar->setObjectName(QStringLiteral("ImageInterpolate"));
    return {zoom, porcentaje, interpolar};
}

TVistaDiploma::TVistaDiploma(QGraphicsScene *escena, QWidget *parent) : QGraphicsView(escena, parent)
{
    setObjectName(QStringLiteral("ImgView"));
    setDragMode(QGraphicsView::NoDrag);
    // Without tracking, Qt reports moves only while a button is held, and the coordinates would
    // stand still as the mouse passes over the view.
    setMouseTracking(true);
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // The view needs the keyboard focus for the Delete key to reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
}

// Replaces the whole transform instead of multiplying it, so Escala() reads back exactly this
// factor. The signal lets the zoom controls follow changes that did not start at the slider.
void TVistaDiploma::FijarEscala(double escala)
{
    setTransform(QTransform::fromScale(escala, escala));
    emit EscalaCambiada(escala);
}

void TVistaDiploma::drawBackground(QPainter *painter, const QRectF &)
{
    // A checkerboard of 13-pixel squares behind the picture, grey first.
    painter->save();
    // With the view's transform removed, the squares are laid out in viewport pixels and keep
    // their size at any zoom. The saved painter state is restored afterwards for the scene's own
    // drawing.
    painter->resetTransform();
    const QRect area = viewport()->rect();
    constexpr int lado = 13;
    const QColor gris(0xB0, 0xB0, 0xB0);
    // The limits are inclusive to cover the remainder at the edge: a height of 100 gives 100 / 13
    // = 7, and rows 0 to 7 reach down to pixel 104.
    for (int y = 0; y <= area.height() / lado; ++y)
        for (int x = 0; x <= area.width() / lado; ++x)
            painter->fillRect(x * lado, y * lado, lado, lado, (x + y) % 2 ? QColor(Qt::white) : gris);
    painter->restore();
}

void TVistaDiploma::wheelEvent(QWheelEvent *event)
{
    // A positive delta shrinks the picture and the other branch enlarges it, by a factor of 1.1
    // within 0.2 and 20. From 1.0 a step gives about 0.91 or 1.1. A smaller scale set with the
    // slider, such as 0.05, jumps to 0.2 on the next shrinking step.
    const double escala = event->angleDelta().y() > 0 ? std::max(0.2, Escala() / 1.1) : std::min(20.0, Escala() * 1.1);
    FijarEscala(escala);
    event->accept();
}

void TVistaDiploma::mouseMoveEvent(QMouseEvent *event)
{
    // The point is in viewport pixels, not mapped to the picture, so the same spot of the picture
    // reads differently after zooming or scrolling.
    emit Coordenadas(event->position().toPoint());
    QGraphicsView::mouseMoveEvent(event);
}

void TVistaDiploma::mousePressEvent(QMouseEvent *event)
{
    // The background is an item too, so the test is for the type of the item and not for a null
    // result; a press on the picture or beside it both count as outside. The base class runs
    // afterwards and does the selecting and dragging.
    if (!dynamic_cast<TCapaDiploma *>(itemAt(event->position().toPoint())))
        emit PulsadoFuera();
    QGraphicsView::mousePressEvent(event);
}

void TVistaDiploma::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        emit Suprimir();
        event->accept();
        return;
    }
    QGraphicsView::keyPressEvent(event);
}

// ---- layout on the view

TDiploma::TDiploma(TVistaDiploma *vista) : vista_(vista), escena_(vista->scene())
{
    fondo_ = escena_->addPixmap(QPixmap());
    // Fields have a Z of 0 or more, so the picture stays behind them.
    fondo_->setZValue(-1);
    // Selecting with the mouse does not pass through Seleccionar, so this handler is what keeps
    // CapaSeleccionada in step with the scene. If several fields are selected, one of them is
    // taken for the font controls and for deletion.
    connect(escena_, &QGraphicsScene::selectionChanged, this, [this] {
        const auto elegidas = escena_->selectedItems();
        CapaSeleccionada = elegidas.isEmpty() ? nullptr : dynamic_cast<TCapaDiploma *>(elegidas.first());
        emit Cambio();
    });
}

TDiploma::~TDiploma()
{
    // Deleting a selected item makes the scene report a selection change, which would run the
    // handler above on an object being destroyed. The background item is left to the scene, which
    // owns it.
    const QSignalBlocker bloqueo(escena_);
    qDeleteAll(capas_);
}

QSizeF TDiploma::TamanoCampo(int tipo, const TFuenteDiploma &fuente)
{
    // The size is measured without any data, so it does not depend on the driver shown at the
    // moment.
    const QSizeF t = QFontMetricsF(fuente.AFont()).size(Qt::TextSingleLine, TextoCampoDiploma(tipo, nullptr));
    return QSizeF(t.width() + 2, t.height() + 2);
}

QRectF TDiploma::SitioLibre(QRectF sitio) const
{
    // Below the fields it would cover, one line at a time; from the top again past the bottom of the page.
    const QRectF pagina = escena_->sceneRect();
    const auto ocupado = [this](const QRectF &r) {
        return std::any_of(capas_.begin(), capas_.end(), [&r](const TCapaDiploma *c) { return c->Lugar().intersects(r); });
    };
    // A field 20 high moves in steps of 24: if the places at 100 and 124 are taken, it lands at
    // 148.
    const qreal paso = sitio.height() + 4;
    // The number of tries is bound to the number of fields, so a full page ends the search too;
    // the last place tried is then used even if it overlaps.
    for (int i = 0; i <= capas_.size() && ocupado(sitio); ++i) {
        sitio.translate(0, paso);
        if (sitio.bottom() > pagina.bottom())
            sitio.moveTop(pagina.top());
    }
    return sitio;
}

// Serves both new and loaded fields: a null rectangle asks for a free place in the visible area,
// while a given one is used as it is, even over another field. Modificado is left alone, because
// loading is not an edit; AnadirCampo in the window sets it.
TCapaDiploma *TDiploma::CrearCapa(int tipo, const QRectF &lugar, const TFuenteDiploma &fuente)
{
    QRectF sitio = lugar;
    if (sitio.isNull()) {
        // The viewport's centre is mapped to the scene so that a new field appears where the user
        // is looking, whatever the zoom. An empty kind has no text to measure and gets a 64 by 64
        // square: around (320, 240) it runs from (288, 208) to (352, 272).
        const QPointF c = vista_->mapToScene(vista_->viewport()->rect().center());
        // One pixel more on each side than the size a font change gives the field.
        sitio = tipo != CampoVacio ? QRectF(QPointF(c.x() - 1, c.y() - 1), TamanoCampo(tipo, fuente) + QSizeF(1, 1))
                                   : QRectF(QPointF(c.x() - 32, c.y() - 32), QPointF(c.x() + 32, c.y() + 32));
        sitio = SitioLibre(sitio);
    }
    // The item receives the address of the Datos pointer, not its value, so a later AsignarDatos
    // reaches the existing fields without touching each one's pointer. For that reason the items
    // must not outlive this object.
    auto *capa = new TCapaDiploma(TLayerData{tipo, fuente}, sitio, &Datos);
    escena_->addItem(capa);
    capas_.append(capa);
    // A move is an edit: closing asks before it is lost.
    connect(capa, &TCapaDiploma::Movida, this, [this] {
        Modificado = true;
        emit Cambio();
    });
    Seleccionar(capa);
    return capa;
}

TCapaDiploma *TDiploma::AnadirCampo(int tipo, const TFuenteDiploma &fuente) { return CrearCapa(tipo, {}, fuente); }

void TDiploma::Seleccionar(TCapaDiploma *capa)
{
    // Nothing to do when the field is already current and also marked in the scene, or when
    // nothing is selected and nothing is asked for.
    if (capa == CapaSeleccionada && (!capa || capa->isSelected()))
        return;
    // Both this call and setSelected run the selectionChanged handler, so Cambio may be emitted
    // twice, first with no field and then with the new one.
    escena_->clearSelection();
    if (capa) {
        capa->setSelected(true);
        // CrearCapa adds the field to the list before selecting it, so three fields created in a
        // row get 1, 2 and 3 and the newer ones lie on top.
        capa->setZValue(capas_.size());
    }
    CapaSeleccionada = capa;
}

void TDiploma::BorrarCapa()
{
    // The pointer is copied first because Seleccionar(nullptr) clears CapaSeleccionada.
    // Deselecting and leaving the list come before the delete, so neither the selection handler
    // nor the list meets a dead item.
    TCapaDiploma *capa = CapaSeleccionada;
    if (!capa)
        return;
    Seleccionar(nullptr);
    capas_.removeOne(capa);
    delete capa;
    Modificado = true;
    emit Cambio();
}

void TDiploma::CargarFondo(const QString &fichero)
{
    Seleccionar(nullptr);
    QImageReader lector(fichero);
    // The image is read completely before the old background is touched; on a failure only the
    // selection is lost.
    const QImage imagen = lector.read();
    if (imagen.isNull())
        throw platform::Exception(Translate("No se puede cargar la imagen") + QLatin1Char(' ') + fichero +
                                  QStringLiteral(": ") + lector.errorString());
    vista_->FijarEscala(1);
    imagenFondo_ = imagen.convertToFormat(QImage::Format_RGB32);
    fondo_->setPixmap(QPixmap::fromImage(imagenFondo_));
    // The page takes the size of the picture. Fields keep their pixel positions and are not scaled
    // to the new size.
    escena_->setSceneRect(imagenFondo_.rect());
}

// Empties the layout but leaves Fichero and Modificado as they are. Cargar depends on this, since
// Abrir has already set the name by then; callers that start a new document reset both themselves.
void TDiploma::Nuevo()
{
    Seleccionar(nullptr);
    {
        // The deletions would otherwise trigger the selection handler while the list still holds
        // deleted items.
        const QSignalBlocker bloqueo(escena_);
        qDeleteAll(capas_);
        capas_.clear();
    }
    CapaSeleccionada = nullptr;
    vista_->FijarEscala(1);
    imagenFondo_ = FondoBlanco();
    fondo_->setPixmap(QPixmap::fromImage(imagenFondo_));
    escena_->setSceneRect(imagenFondo_.rect());
    emit Cambio();
}

void TDiploma::AsignarDatos(const TDatosDiploma *datos)
{
    // Only the pointer is kept, so the data must live as long as the fields can be painted from
    // it.
    Datos = datos;
    for (TCapaDiploma *capa : capas_)
        capa->update();
}

void TDiploma::OcultarFondo(bool ocultar)
{
    // Only the displayed pixmap is exchanged; imagenFondo_ stays, and Layout() keeps returning the
    // real picture while it is hidden.
    QImage blanco(imagenFondo_.size(), QImage::Format_RGB32);
    blanco.fill(Qt::white);
    fondo_->setPixmap(QPixmap::fromImage(ocultar ? blanco : imagenFondo_));
}

TLayoutDiploma TDiploma::Layout() const
{
    TLayoutDiploma l;
    l.fondo = imagenFondo_.isNull() ? FondoBlanco() : imagenFondo_;
    // Fields go out in creation order. The stacking brought about by selecting them is not stored.
    for (const TCapaDiploma *capa : capas_)
        l.campos.append({capa->Datos, capa->Lugar()});
    return l;
}

void TDiploma::Cargar(const TLayoutDiploma &layout)
{
    Nuevo();
    imagenFondo_ = layout.fondo.isNull() ? FondoBlanco() : layout.fondo;
    fondo_->setPixmap(QPixmap::fromImage(imagenFondo_));
    escena_->setSceneRect(imagenFondo_.rect());
    // Each created field becomes the selected one, so after loading the last field of the layout
    // is selected and its font is shown.
    for (const TCampoDiploma &c : layout.campos)
        CrearCapa(c.datos.Tipo, c.lugar, c.datos.Font);
}

bool TDiploma::Guardar(const std::function<QString()> &dialogo)
{
    if (Fichero.isEmpty()) {
        QString elegido = dialogo ? dialogo() : QString();
        if (elegido.isEmpty())
            return false;
        // "copa" becomes "copa.kdp", while "copa.v2" already has a suffix and stays as typed.
        if (QFileInfo(elegido).suffix().isEmpty())
            elegido += QStringLiteral(".kdp");
        Fichero = elegido;
    }
    // An exception from the writing skips the next line, so the layout still counts as modified.
    GuardarKdp(Fichero, Layout());
    Modificado = false;
    return true;
}

bool TDiploma::GuardarComo(const std::function<QString()> &dialogo)
{
    // An empty Fichero is what makes Guardar ask for a name. The old name comes back on a cancel
    // and on an error alike, so a later plain save still goes to the earlier file.
    const QString anterior = Fichero;
    Fichero.clear();
    try {
        if (Guardar(dialogo))
            return true;
    } catch (...) {
        Fichero = anterior;
        throw;
    }
    Fichero = anterior;
    return false;
}

bool TDiploma::Abrir(const std::function<QString()> &dialogo)
{
    if (dialogo) {
        const QString elegido = dialogo();
        if (elegido.isEmpty())
            return false;
        Fichero = elegido;
    }
    QFile f(Fichero);
    // The fields on the view are replaced only after the file has been opened, so an error here
    // leaves them in place.
    if (!f.open(QIODevice::ReadOnly))
        throw platform::FileError(Translate("No se puede abrir el fichero") + QLatin1Char(' ') + Fichero +
                                  QStringLiteral(": ") + f.errorString());
    TLayoutDiploma leido;
    try {
        LeerKdp(f.readAll(), leido);
    } catch (...) {
        // What was read before the damage stays on the view.
        Cargar(leido);
        throw;
    }
    Cargar(leido);
    // Cleared only after a complete read; neither Cargar nor the methods it calls touch the flag.
    Modificado = false;
    return true;
}

// ---- window

TFrmDiploma::TFrmDiploma(QWidget *parent, Opciones opciones) : QDialog(parent), opciones_(std::move(opciones))
{
    // The controls get their starting values before any signal is connected, because their
    // handlers reach through diploma_, which is made only after them.
    setObjectName(QStringLiteral("FrmDiploma"));
    resize(1000, 720);
    carpeta_ = QDir(opciones_.carpetaDatos).filePath(QStringLiteral("Diploma"));
    QDir().mkpath(carpeta_);

    auto *raiz = new QVBoxLayout(this);
    auto *barra1 = new QHBoxLayout;
    auto boton = [this, barra1](const char *nombre, const QString &texto, QStyle::StandardPixmap icono) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(texto);
        b->setToolTip(texto);
        // SP_CustomBase serves as the mark for "no icon": such a button shows its text.
        if (icono != QStyle::SP_CustomBase) {
            b->setIcon(style()->standardIcon(icono));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        barra1->addWidget(b);
        return b;
    };
    SpeedButton9 = boton("SpeedButton9", Translate("Nuevo"), QStyle::SP_FileIcon);
    SpeedButton8 = boton("SpeedButton8", Translate("Abrir"), QStyle::SP_DialogOpenButton);
    SpeedButton7 = boton("SpeedButton7", Translate("Guardar"), QStyle::SP_DialogSaveButton);
    TntSpeedButton2 = boton("TntSpeedButton2", Translate("Guardar como"), QStyle::SP_DriveFDIcon);
    SpeedButton1 = boton("SpeedButton1", Translate("Fondo"), QStyle::SP_DirOpenIcon);
    barra1->addSpacing(12);
    const char *nombres[] = {"SpeedButton2", "SpeedButton3", "SpeedButton4", "SpeedButton5",
                             "SpeedButton6", "TntSpeedButton1", "TntSpeedButton3"};
    const QString textos[] = {Translate("Campeonato"), Translate("Clase"), Translate("Grupo"),
                              Translate("Prueba"),     Translate("Piloto"), Translate("Pos"),
                              Translate("Pos.Grupo")};
    // The names and texts run in parallel and the position gives the field kind: "Pos" at index 5
    // adds kind 6. A new button has to keep both arrays and the count of 7 in step.
    for (int i = 0; i < 7; ++i) {
        QToolButton *b = boton(nombres[i], textos[i], QStyle::SP_CustomBase);
        BotonesCampo.append(b);
        connect(b, &QToolButton::clicked, this, [this, i] { AnadirCampo(i + 1); });
    }
    barra1->addStretch(1);
    raiz->addLayout(barra1);

    auto *barra2 = new QHBoxLayout;
    const ControlesZoomDiploma zoom = CrearControlesZoom(this);
    Zoom = zoom.zoom;
    lZoom = zoom.porcentaje;
    lZoom->setMinimumWidth(44);
    ImageInterpolate = zoom.interpolar;
    CBFonts = new QFontComboBox(this);
    CBFonts->setObjectName(QStringLiteral("CBFonts"));
    CBFonts->setEditable(true);
    CBFonts->setCurrentFont(QFont(TFuenteDiploma::NombrePorDefecto()));
    // LeerFuente takes the font name from this text, so the default name is written here too and
    // does not depend on which font the list has selected.
    CBFonts->setEditText(TFuenteDiploma::NombrePorDefecto());
    EFontSize = new QLineEdit(QStringLiteral("10"), this);
    EFontSize->setObjectName(QStringLiteral("EFontSize"));
    EFontSize->setFixedWidth(48);
    CBEstilo = new QComboBox(this);
    CBEstilo->setObjectName(QStringLiteral("CBEstilo"));
    CBEstilo->addItems({Translate("Normal"), Translate("Itálica"), Translate("Negrita")});
    SelColor = new QToolButton(this);
    SelColor->setObjectName(QStringLiteral("SelColor"));
    SelColor->setFixedSize(28, 22);
    lcoor = new QLabel(this);
    lcoor->setObjectName(QStringLiteral("lcoor"));
    lcoor->setMinimumWidth(120);
    barra2->addWidget(new QLabel(Translate("Zoom"), this));
    barra2->addWidget(Zoom);
    barra2->addWidget(lZoom);
    barra2->addWidget(ImageInterpolate);
    barra2->addSpacing(12);
    barra2->addWidget(new QLabel(Translate("Fuente"), this));
    barra2->addWidget(CBFonts);
    barra2->addWidget(new QLabel(Translate("Tamaño"), this));
    barra2->addWidget(EFontSize);
    barra2->addWidget(new QLabel(Translate("Estilo"), this));
    barra2->addWidget(CBEstilo);
    barra2->addWidget(new QLabel(Translate("Color"), this));
    barra2->addWidget(SelColor);
    barra2->addStretch(1);
    barra2->addWidget(lcoor);
    raiz->addLayout(barra2);

    escena_ = new QGraphicsScene(this);
    ImgView = new TVistaDiploma(escena_, this);
    raiz->addWidget(ImgView, 1);
    // TDiploma takes the scene from the view. As a member it is destroyed before the window's
    // child objects, so its destructor still finds the scene.
    diploma_ = std::make_unique<TDiploma>(ImgView);
    diploma_->Nuevo();  // the window opens on a blank page, as after "Nuevo", but unmodified
    PintarMuestra();

    // The file commands report failures by throwing, and an exception must not leave a slot and
    // pass through Qt's event loop, hence the wrapper around each of them.
    connect(SpeedButton9, &QToolButton::clicked, this, [this] { platform::ShowingErrors([this] { Nuevo(); }); });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] { platform::ShowingErrors([this] { AbrirFichero(); }); });
    connect(SpeedButton7, &QToolButton::clicked, this, [this] { platform::ShowingErrors([this] { Guardar(); }); });
    connect(TntSpeedButton2, &QToolButton::clicked, this, [this] { platform::ShowingErrors([this] { GuardarComo(); }); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { platform::ShowingErrors([this] { ElegirFondo(); }); });
    connect(CBFonts, &QComboBox::currentTextChanged, this, [this] { AplicarFuente(); });
    connect(EFontSize, &QLineEdit::textChanged, this, [this] { AplicarFuente(); });
    connect(CBEstilo, &QComboBox::currentIndexChanged, this, [this] { AplicarFuente(); });
    connect(SelColor, &QToolButton::clicked, this, [this] {
        const QColor elegido = opciones_.ElegirColor ? opciones_.ElegirColor(color_)
                                                     : QColorDialog::getColor(color_, this, Translate("Color"));
        // A cancelled colour dialog returns an invalid colour; the old one then stays.
        if (!elegido.isValid())
            return;
        color_ = elegido;
        PintarMuestra();
        AplicarFuente();
    });
    connect(Zoom, &QSlider::valueChanged, this, [this](int p) { ZoomChange(p); });
    connect(ImgView, &TVistaDiploma::EscalaCambiada, this, [this](double escala) {
        const int p = int(std::lround(escala * 100));
        // The slider stops at 150, so at a scale of 2.0 it stands at 150 while the label reads
        // 200%. Without the blocker that clipped value would go to ZoomChange and pull the view
        // back to 150 %.
        const QSignalBlocker bloqueo(Zoom);
        Zoom->setValue(p);
        lZoom->setText(QStringLiteral("%1%").arg(p));
    });
    connect(ImageInterpolate, &QCheckBox::toggled, this,
            [this](bool suave) { ImgView->setRenderHint(QPainter::SmoothPixmapTransform, suave); });
    connect(ImgView, &TVistaDiploma::Coordenadas, this,
            [this](QPoint p) { lcoor->setText(QStringLiteral("x=%1; y=%2").arg(p.x()).arg(p.y())); });
    connect(ImgView, &TVistaDiploma::Suprimir, this, [this] { diploma_->BorrarCapa(); });
    connect(ImgView, &TVistaDiploma::PulsadoFuera, this, [this] { diploma_->Seleccionar(nullptr); });
    // With no field selected the controls keep the last font shown, which the next added field
    // then takes.
    connect(diploma_.get(), &TDiploma::Cambio, this, [this] {
        if (TCapaDiploma *capa = diploma_->CapaSeleccionada)
            MostrarFuente(capa->Datos.Font);
        ActualizarTitulo();
    });
    ActualizarTitulo();
}

TFrmDiploma::~TFrmDiploma() = default;

void TFrmDiploma::PintarMuestra()
{
    SelColor->setStyleSheet(QStringLiteral("background: %1; border: 1px solid black;").arg(color_.name()));
}

void TFrmDiploma::ActualizarTitulo()
{
    const QString fichero = diploma_->Fichero.isEmpty() ? Translate("Nuevo") : diploma_->Fichero;
    setWindowTitle(Translate("Editor de diplomas Kolvar") + QStringLiteral(" - ") + fichero);
}

bool TFrmDiploma::PuedeDescartar()
{
    if (!diploma_->Modificado)
        return true;
    const QString fichero = diploma_->Fichero.isEmpty() ? Translate("Nuevo") : diploma_->Fichero;
    const platform::Button r = platform::Prompt(platform::PromptKind::Question,
                                                FormatW(Translate("¿Desea guardar los cambios a %s?"), {fichero}),
                                                {platform::Button::Yes, platform::Button::No});
    // Any answer other than Yes discards the changes and lets the command go on.
    if (r != platform::Button::Yes)
        return true;
    // After a Yes the command continues only if the layout was really written: a cancelled file
    // dialog and an error both leave this false.
    bool guardado = false;
    platform::ShowingErrors(
        [&] { guardado = diploma_->Guardar([this] { return FicheroGuardar(Translate("Guardar")); }); });
    return guardado;
}

QString TFrmDiploma::FicheroGuardar(const QString &titulo)
{
    return opciones_.PedirFicheroGuardar ? opciones_.PedirFicheroGuardar()
                                         : QFileDialog::getSaveFileName(this, titulo, carpeta_, FiltroDiplomas());
}

void TFrmDiploma::reject()
{
    if (PuedeDescartar())
        QDialog::reject();
}

void TFrmDiploma::Nuevo()
{
    if (!PuedeDescartar())
        return;
    diploma_->Nuevo();
    // The flag is set after the reset, so even an untouched new page is asked about on closing.
    // Clearing the name makes the next save ask for one.
    diploma_->Modificado = true;
    diploma_->Fichero.clear();
    Zoom->setValue(100);
    ActualizarTitulo();
}

void TFrmDiploma::AbrirFichero()
{
    if (!PuedeDescartar())
        return;
    const auto dialogo = [this] {
        return opciones_.PedirFicheroAbrir
                   ? opciones_.PedirFicheroAbrir()
                   : QFileDialog::getOpenFileName(this, Translate("Abrir"), carpeta_, FiltroDiplomas());
    };
    // The guard refreshes the title on every way out, including an exception, because Abrir may
    // have changed the file name before it fails.
    const auto fin = qScopeGuard([this] { ActualizarTitulo(); });
    diploma_->Abrir(dialogo);
}

void TFrmDiploma::Guardar()
{
    const auto fin = qScopeGuard([this] { ActualizarTitulo(); });
    diploma_->Guardar([this] { return FicheroGuardar(Translate("Guardar")); });
}

void TFrmDiploma::GuardarComo()
{
    const auto fin = qScopeGuard([this] { ActualizarTitulo(); });
    diploma_->GuardarComo([this] { return FicheroGuardar(Translate("Guardar como")); });
}

void TFrmDiploma::ElegirFondo()
{
    const QString fichero =
        opciones_.PedirImagen ? opciones_.PedirImagen()
                              : QFileDialog::getOpenFileName(this, Translate("Fondo"), carpeta_,
                                                             Translate("Imágenes") +
                                                                 QStringLiteral(" (*.bmp *.jpg *.jpeg *.png *.gif)"));
    if (fichero.isEmpty())
        return;
    diploma_->CargarFondo(fichero);
    // Reached only if the picture loaded, so a failed attempt does not mark the layout as
    // modified.
    diploma_->Modificado = true;
    ActualizarTitulo();
}

void TFrmDiploma::AnadirCampo(int tipo)
{
    // The font is read from the controls before the field exists; selecting the new field then
    // writes the same font back to them.
    diploma_->AnadirCampo(tipo, LeerFuente());
    diploma_->Modificado = true;
    ActualizarTitulo();
}

void TFrmDiploma::MostrarFuente(const TFuenteDiploma &fuente)
{
    // Without the blockers the first control written would run AplicarFuente, which would give the
    // field a mix of its new name and the previous field's size and style and mark the layout as
    // modified.
    const QSignalBlocker b1(CBFonts);
    const QSignalBlocker b2(EFontSize);
    const QSignalBlocker b3(CBEstilo);
    CBFonts->setEditText(fuente.name);
    color_ = platform::ToQColor(platform::ColorToRGB(fuente.color, nullptr));
    PintarMuestra();
    EFontSize->setText(QString::number(fuente.Puntos()));
    // The list offers a single style, so a font that is both italic and bold is shown as italic.
    CBEstilo->setCurrentIndex(fuente.cursiva ? 1 : fuente.negrita ? 2 : 0);
}

TFuenteDiploma TFrmDiploma::LeerFuente() const
{
    TFuenteDiploma f;
    f.name = CBFonts->currentText();
    f.color = platform::FromQColor(color_);
    bool numero = false;
    const int puntos = EFontSize->text().trimmed().toInt(&numero);
    // Anything but a whole number above zero counts as 10 points: " 14 " gives 14, while "12.5",
    // "0" and an empty box give 10.
    f.height = TFuenteDiploma::AlturaDePuntos(numero && puntos > 0 ? puntos : 10);
    f.cursiva = CBEstilo->currentIndex() == 1;
    f.negrita = CBEstilo->currentIndex() == 2;
    return f;
}

// Runs on each keystroke in the font and size boxes, so typing 24 first applies 2 and then 24.
// Without a selected field the controls only prepare the font of the next one.
void TFrmDiploma::AplicarFuente()
{
    TCapaDiploma *capa = diploma_->CapaSeleccionada;
    if (!capa)
        return;
    capa->Datos.Font = LeerFuente();
    // The stored size is replaced by that of the placeholder in the new font; the top left corner
    // stays where it is.
    capa->CambiarTamano(TDiploma::TamanoCampo(capa->Datos.Tipo, capa->Datos.Font));
    // A font change is an edit: closing asks before it is lost.
    diploma_->Modificado = true;
    ActualizarTitulo();
}

void TFrmDiploma::ZoomChange(int posicion)
{
    int p = posicion;
    if (p >= 1 && p <= 2000) {
        // The transform is set directly and not through FijarEscala, so no EscalaCambiada comes
        // back to the slider that is being moved. Position 50 gives a factor of 0.5.
        ImgView->setTransform(QTransform::fromScale(p / 100.0, p / 100.0));
    } else {
        // Position 0 would be a scale of nothing, so the slider returns to the scale in force: at
        // 0.37 it goes back to 37, and the blocker keeps this from calling the method again.
        p = int(std::lround(ImgView->Escala() * 100));
        const QSignalBlocker bloqueo(Zoom);
        Zoom->setValue(p);
    }
    lZoom->setText(QStringLiteral("%1%").arg(p));
}

}  // namespace manager
