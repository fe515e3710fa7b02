/*
 * Works out which classified drivers get a diploma, fills a layout with their values, previews the
 * result in a dialog and prints the selection as one job. TListaDiplomas holds the selection and
 * the drawing without a window, and TFrmListDiploma drives it and owns the preview. Results are
 * indexed from 0 in classification order, while pages and places count from 1; paginas_ links the
 * two and is rebuilt when the number per group changes. A layout has to load before printing is
 * allowed. During a run the disabled print button marks the dialog as busy, and Detener carries
 * the request to stop.
 */
#include "uFrmListDiploma.h"

#include "ListadoPilotos.h"
#include "Prompt.h"
#include "TMWPrintObject.h"
#include "Translate.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uFrmDiploma.h"
#include "uInscripcion.h"
#include "uPrueba.h"
#include "uResultadoCarrera.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace manager {

using platform::TMWPrintObject;
using platform::Translate;

// Looking up a new group inserts it with 0, so its first driver gets 1. Every call counts one more
// driver, so call it once per result and in classification order: "Junior", "JUNIOR", "Senior"
// give 1, 2, 1.
int TContadorGrupos::ContadorGrupo(const QString &grupo)
{
    int &n = cuentas_[grupo.toCaseFolded()];
    return ++n;
}

// ---------------------------------------------------------------------------------------------------------------

TListaDiplomas::TListaDiplomas(TDatos &datos, const TPrueba &prueba, const TListaClasificacion &resultados,
                               const TListaInscripciones &inscripciones)
    : datos_(datos), prueba_(prueba), resultados_(resultados), inscripciones_(inscripciones)
{
}

int TListaDiplomas::Total() const { return resultados_.Count(); }

// The values shared by every diploma of the race. The championship's class wins when the race
// belongs to one that loads; otherwise the race's own class is used and the championship name
// keeps its default.
TDatosDiploma TListaDiplomas::Comunes() const
{
    TDatosDiploma d;
    d.prueba = prueba_.nombre;
    TCampeonato c;
    if (prueba_.campeonato_id > 0 && c.Cargar(datos_.DB(), prueba_.campeonato_id)) {
        d.campeonato = c.nombre;
        d.clase = NombreClaseDe(c.clase_id);
    } else
        d.clase = NombreClaseDe(prueba_.clase_id);
    return d;
}

// A result without an entry gives an empty group, so such drivers are counted together as one
// group.
QString TListaDiplomas::GrupoDe(int indice) const
{
    const TInscripcion *e = inscripciones_.Buscar(resultados_[indice]->inscripcion_id);
    return e ? e->descripcion_grupo : QString();
}

// Each result is counted, even one past the limit, and disqualified drivers take a place too. With
// groups A, B, A, A and porGrupo 2 the list is 0, 1, 2. A limit of 0 or less gives an empty list,
// because places start at 1.
QList<int> TListaDiplomas::Diplomas(int porGrupo) const
{
    QList<int> l;
    TContadorGrupos grupos;
    for (int i = 0; i < Total(); ++i)
        if (grupos.ContadorGrupo(GrupoDe(i)) <= porGrupo)
            l << i;
    return l;
}

// Walks from the first result up to n, because the place within a group depends on everyone
// classified before. Only the last driver visited remains in the returned values; with n below 1
// or no results they are just the common ones.
TDatosDiploma TListaDiplomas::DatosPagina(int n) const
{
    TDatosDiploma d = Comunes();
    n = std::min(n, Total());
    TContadorGrupos grupos;
    for (int i = 0; i < n; ++i) {
        d.piloto = resultados_[i]->nombre;
        d.posicion = i + 1;
        d.descalificado = resultados_[i]->descalificado;
        d.grupo = GrupoDe(i);
        d.posicionGrupo = grupos.ContadorGrupo(d.grupo);
    }
    return d;
}

bool TListaDiplomas::ImprimirEn(TMWPrintObject &m, const TLayoutDiploma &layout, const TDatosDiploma &datos,
                                bool ocultarFondo)
{
    // The comparison is strict, so a square picture prints in portrait. BtnImprimirClick applies
    // the same rule to the printer, and the two must stay in step.
    m.SetLandscape(layout.fondo.height() < layout.fondo.width());
    if (!m.BeginDoc())
        return false;
    m.SetTitle(Translate("Kolvar Diploma"));
    // The bounds run from 0 to the full paper size, leaving the whole sheet to the picture.
    m.SetMargins(0, m.PaperHeight(), 0, m.PaperWidth());
    DibujarPagina(m, layout, datos, ocultarFondo);
    return true;
}

void TListaDiplomas::DibujarPagina(TMWPrintObject &m, const TLayoutDiploma &layout, const TDatosDiploma &datos,
                                   bool ocultarFondo)
{
    // Without a background size there are no proportions to fit, so nothing is drawn and the page
    // stays blank.
    const QSize tamano = layout.fondo.size();
    if (tamano.isEmpty())
        return;
    // The picture fills the page keeping its proportions; tenths of millimetres for the fit.
    const QRect hoja(0, 0, int(m.PaperWidth() * 10), int(m.PaperHeight() * 10));
    // The fit works on whole numbers, so tenths keep a decimal that millimetres would lose: 297.5
    // mm goes in as 2975, and the result is divided by 10 again below.
    const QRect r = AjustarRectangulo(tamano, hoja);
    // The painter function holds copies of the layout and the values, so it does not depend on the
    // caller's data, which Imprimir overwrites for the next diploma.
    m.DrawPainting(r.left() / 10.0, r.top() / 10.0, r.width() / 10.0, r.height() / 10.0, tamano,
                   [layout, datos, ocultarFondo](QPainter &p) { DibujarDiploma(p, layout, &datos, ocultarFondo); });
}

// Selects the same drivers as Diplomas but draws them in the same walk. Returns 0 when the
// document cannot begin, when nobody is selected or when the output fails, even if pages had been
// drawn by then.
int TListaDiplomas::Imprimir(const TLayoutDiploma &layout, bool ocultarFondo, int porGrupo, TSalidaListados &salida,
                             QWidget *padre, const std::function<bool()> &detener,
                             const std::function<void(int)> &imprimiendo) const
{
    TDatosDiploma d = Comunes();
    TContadorGrupos grupos;
    // One job, a page a diploma: one file, one preview, one printer queue entry.
    TMWPrintObject motor;
    int paginas = 0;
    for (int i = 0; i < Total(); ++i) {
        // Asked for every result, including those that end up without a diploma. Stopping only
        // leaves the loop, so the pages already drawn still go to the output.
        if (detener && detener())
            break;
        d.piloto = resultados_[i]->nombre;
        d.posicion = i + 1;
        d.descalificado = resultados_[i]->descalificado;
        d.grupo = GrupoDe(i);
        // Counted before the limit is tested, because skipped drivers also take a place in their
        // group.
        d.posicionGrupo = grupos.ContadorGrupo(d.grupo);
        if (d.posicionGrupo > porGrupo)
            continue;
        if (imprimiendo)
            imprimiendo(d.posicion);
        // The first diploma opens the document and the later ones only add a page. The test is on
        // pages printed, so a selection with nobody in it never begins a job.
        if (paginas == 0) {
            if (!ImprimirEn(motor, layout, d, ocultarFondo))
                return 0;
        } else {
            motor.NewPage();
            DibujarPagina(motor, layout, d, ocultarFondo);
        }
        ++paginas;
    }
    // The output is asked to finish only when there is at least one page.
    return paginas > 0 && salida.Terminar(motor, padre) ? paginas : 0;
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// The job on the printer (or file) chosen in the print dialog.
class SalidaImpresora : public TSalidaListados {
public:
    explicit SalidaImpresora(QPrinter &impresora) : impresora_(impresora) {}
    bool Terminar(TMWPrintObject &motor, QWidget *) override { return motor.Print(impresora_); }

private:
    // Borrowed, not owned: the printer has to outlive this object.
    QPrinter &impresora_;
};

}  // namespace

// Builds the controls, connects them, fills the page list and only then loads the offered layout,
// because showing a page needs both the list and the diploma.
TFrmListDiploma::TFrmListDiploma(QWidget *parent, TDatos &datos, const TPrueba &prueba,
                                 const TListaClasificacion &resultados, const TListaInscripciones &inscripciones,
                                 Opciones opciones)
    : QDialog(parent), opciones_(std::move(opciones)), lista_(datos, prueba, resultados, inscripciones)
{
    setObjectName(QStringLiteral("FrmListDiploma"));
    setWindowTitle(Translate("Generación de diplomas"));
    resize(900, 640);

    EPlantilla = new QLineEdit(this);
    EPlantilla->setObjectName(QStringLiteral("EPlantilla"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    BtnImprimir = new QPushButton(Translate("&Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnCerrar = new QPushButton(Translate("&Cerrar"), this);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    // Push buttons in a QDialog are auto-default, so Enter in one of the edits would otherwise
    // press one of them.
    BtnCerrar->setAutoDefault(false);
    BtnImprimir->setAutoDefault(false);

    escena_ = new QGraphicsScene(this);
    ImgView = new TVistaDiploma(escena_, this);
    ImgView->setObjectName(QStringLiteral("ImgView"));
    // The diploma works on the view, which is a child widget. Members are destroyed before the
    // QWidget base deletes its children, so the view is still there when the diploma goes.
    diploma_ = std::make_unique<TDiploma>(ImgView);
    // The preview is not edited.
    ImgView->setInteractive(false);

    const ControlesZoomDiploma zoom = CrearControlesZoom(this);
    Zoom = zoom.zoom;
    lZoom = zoom.porcentaje;
    ImageInterpolate = zoom.interpolar;
    ChkOcultarFondo = new QCheckBox(Translate("Ocultar fondo"), this);
    ChkOcultarFondo->setObjectName(QStringLiteral("ChkOcultarFondo"));
    // Starting from the number of results sets no real limit, since no group can have more drivers
    // than that.
    ENumeroDiplomas = new QLineEdit(QString::number(lista_.Total()), this);
    ENumeroDiplomas->setObjectName(QStringLiteral("ENumeroDiplomas"));
    ENumeroDiplomas->setFixedWidth(50);
    SpeedButton3 = new QToolButton(this);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setArrowType(Qt::LeftArrow);
    ePag = new QLineEdit(QStringLiteral("1"), this);
    ePag->setObjectName(QStringLiteral("ePag"));
    ePag->setFixedWidth(50);
    ltotalPag = new QLabel(QString::number(lista_.Total()), this);
    ltotalPag->setObjectName(QStringLiteral("ltotalPag"));
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setArrowType(Qt::RightArrow);
    lprint = new QLabel(this);
    lprint->setObjectName(QStringLiteral("lprint"));
    lprint->setStyleSheet(QStringLiteral("color: red"));
    lprint->hide();

    auto *arriba = new QHBoxLayout;
    arriba->addWidget(new QLabel(Translate("Plantilla"), this));
    arriba->addWidget(EPlantilla, 1);
    arriba->addWidget(SpeedButton1);
    arriba->addWidget(BtnImprimir);
    arriba->addWidget(BtnCerrar);
    auto *barra = new QHBoxLayout;
    barra->addWidget(new QLabel(Translate("Zoom"), this));
    barra->addWidget(Zoom);
    barra->addWidget(lZoom);
    barra->addWidget(ImageInterpolate);
    barra->addWidget(ChkOcultarFondo);
    barra->addStretch();
    barra->addWidget(new QLabel(Translate("Páginas"), this));
    barra->addWidget(ENumeroDiplomas);
    barra->addSpacing(12);
    barra->addWidget(SpeedButton3);
    barra->addWidget(ePag);
    barra->addWidget(new QLabel(QStringLiteral("/"), this));
    barra->addWidget(ltotalPag);
    barra->addWidget(SpeedButton2);
    barra->addWidget(lprint);
    auto *v = new QVBoxLayout(this);
    v->addLayout(arriba);
    v->addLayout(barra);
    v->addWidget(ImgView, 1);

    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmListDiploma::SpeedButton1Click);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmListDiploma::BtnImprimirClick);
    connect(BtnCerrar, &QPushButton::clicked, this, &TFrmListDiploma::BtnCerrarClick);
    connect(SpeedButton2, &QToolButton::clicked, this, &TFrmListDiploma::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrmListDiploma::SpeedButton3Click);
    connect(ePag, &QLineEdit::textChanged, this, &TFrmListDiploma::ePagChange);
    connect(ENumeroDiplomas, &QLineEdit::textChanged, this, &TFrmListDiploma::ENumeroDiplomasChange);
    connect(Zoom, &QSlider::valueChanged, this, &TFrmListDiploma::ZoomChange);
    connect(ImageInterpolate, &QCheckBox::toggled, this,
            [this](bool b) { ImgView->setRenderHint(QPainter::SmoothPixmapTransform, b); });
    connect(ChkOcultarFondo, &QCheckBox::toggled, this, [this](bool b) { diploma_->OcultarFondo(b); });
    // The edit got its text before its signal was connected, so the first page list has to be
    // built by hand.
    ENumeroDiplomasChange();

    // The layout offered (the club certificate that ships with the program) until another one is chosen.
    if (!opciones_.plantilla.isEmpty()) {
        EPlantilla->setText(opciones_.plantilla);
        // A layout that fails to load is reported and the window still opens, with printing
        // refused until one loads.
        try {
            CargarPlantilla(opciones_.plantilla);
            MostrarPagina(Pagina);
        } catch (const std::exception &e) {
            platform::ShowError(QString::fromUtf8(e.what()));
        }
    }
}

QString TFrmListDiploma::PlantillaIncluida(const QString &carpetaRecursos)
{
    // An empty folder name would make QDir look in the current directory.
    if (carpetaRecursos.isEmpty())
        return {};
    const QString fichero = QDir(carpetaRecursos).filePath(QStringLiteral("diplomas/certificado.kdp"));
    return QFileInfo(fichero).isFile() ? fichero : QString();
}

// Defined here because the header only declares TDiploma, and unique_ptr needs the complete type
// to delete it.
TFrmListDiploma::~TFrmListDiploma() = default;

// The position is a percentage: 150 sets a scale of 1.5 and shows "150%". Outside 1 to 2000 the
// view keeps its scale, and the label shows that scale instead.
void TFrmListDiploma::ZoomChange(int posicion)
{
    int p = posicion;
    if (p >= 1 && p <= 2000)
        ImgView->FijarEscala(p / 100.0);
    else
        p = int(std::lround(ImgView->Escala() * 100));
    lZoom->setText(QStringLiteral("%1%").arg(p));
}

// Asks for a file only when the edit does not already name an existing one; otherwise it loads
// that path directly, which BtnImprimirClick relies on. Cancelling the dialog leaves everything as
// it was.
void TFrmListDiploma::SpeedButton1Click()
{
    if (!QFileInfo(EPlantilla->text()).isFile()) {
        const QString fichero =
            opciones_.PedirFichero
                ? opciones_.PedirFichero()
                : QFileDialog::getOpenFileName(this, QString(), opciones_.carpetaDatos,
                                               Translate("Kolvar Diploma") + QStringLiteral(" (*.kdp);;") +
                                                   Translate("Todos los archivos") + QStringLiteral(" (*)"));
        if (fichero.isEmpty())
            return;
        EPlantilla->setText(fichero);
    }
    Zoom->setValue(100);
    try {
        CargarPlantilla(EPlantilla->text());
    } catch (const std::exception &e) {
        platform::ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // The whole background in the view.
    const QSizeF fondo = escena_->sceneRect().size();
    if (fondo.width() > 0 && fondo.height() > 0) {
        const QSize vista = ImgView->viewport()->size();
        // The smaller ratio makes both sides fit: a 2000 x 1000 background in an 800 x 600 view
        // gives 0.4 and 0.6, so 40%.
        const int p = int(std::lround(100 * std::min(vista.width() / fondo.width(), vista.height() / fondo.height())));
        Zoom->setValue(std::clamp(p, Zoom->minimum(), Zoom->maximum()));
        // The slider is limited to its range and signals only when its value changes, so this call
        // applies the exact fit in either case.
        ZoomChange(p);
    }
    MostrarPagina(Pagina);
}

// Clears the flag first, so an exception from Abrir reaches the caller with printing still
// blocked. The caller then has to show a page to put a driver's values on the new layout.
void TFrmListDiploma::CargarPlantilla(const QString &fichero)
{
    plantillaCargada_ = false;
    diploma_->Fichero = fichero;
    diploma_->Abrir({});
    plantillaCargada_ = true;
    // The check box may have been set before this layout was loaded, so its state is applied
    // again.
    diploma_->OcultarFondo(ChkOcultarFondo->isChecked());
    diploma_->Seleccionar(nullptr);
}

void TFrmListDiploma::MostrarPagina(int n)
{
    if (paginas_.isEmpty()) {
        // Nothing prints: the layout shows its placeholders.
        mostrados_ = TDatosDiploma();
        diploma_->AsignarDatos(nullptr);
        return;
    }
    n = std::clamp(n, 1, int(paginas_.size()));
    // The page gives a result index from 0 and DatosPagina counts from 1: with paginas_ 0, 2, 5,
    // page 2 is index 2 and asks for result 3.
    mostrados_ = lista_.DatosPagina(paginas_[n - 1] + 1);
    // A member is passed by address, so the pointer stays valid after this method returns.
    diploma_->AsignarDatos(&mostrados_);
}

// Text that is not a number, or no text, means no limit. Zero and negative numbers are accepted as
// they are and select nobody.
int TFrmListDiploma::PorGrupo() const
{
    bool ok = false;
    const int n = ENumeroDiplomas->text().trimmed().toInt(&ok);
    return ok ? n : lista_.Total();
}

void TFrmListDiploma::ENumeroDiplomasChange()
{
    paginas_ = lista_.Diplomas(PorGrupo());
    ltotalPag->setText(QString::number(paginas_.size()));
    // The upper bound is at least 1, because clamp needs its bounds in order even when there are
    // no pages.
    const int pagina = std::clamp(Pagina, 1, std::max(1, int(paginas_.size())));
    if (pagina != Pagina) {
        Pagina = pagina;
        // Without the blocker the new text would run ePagChange and draw the page a second time.
        const QSignalBlocker bloqueo(ePag);
        ePag->setText(QString::number(Pagina));
    }
    MostrarPagina(Pagina);
}

void TFrmListDiploma::ePagChange()
{
    // An empty edit is usually a number being retyped, so the current page stays.
    if (ePag->text().isEmpty())
        return;
    bool ok = false;
    int n = ePag->text().toInt(&ok);
    if (!ok)
        return;
    // Only the page is limited, not the text: 99 typed with 12 pages shows page 12.
    Pagina = std::clamp(n, 1, std::max(1, int(paginas_.size())));
    MostrarPagina(Pagina);
}

void TFrmListDiploma::SpeedButton2Click()
{
    if (Pagina < paginas_.size()) {
        ++Pagina;
        // setText signals only when the text changes, so the page is also shown directly below.
        ePag->setText(QString::number(Pagina));
        MostrarPagina(Pagina);
    }
}

void TFrmListDiploma::SpeedButton3Click()
{
    if (Pagina > 1) {
        --Pagina;
        ePag->setText(QString::number(Pagina));
        MostrarPagina(Pagina);
    }
}

// Checks that a layout and a selection exist, chooses the output, then runs the job with the
// window still responding. The button stays disabled meanwhile, which turns closing the window
// into a request to stop.
void TFrmListDiploma::BtnImprimirClick()
{
    // A path typed but not loaded is loaded first; without a layout every diploma would be a blank page.
    if (!plantillaCargada_ && QFileInfo(EPlantilla->text()).isFile())
        SpeedButton1Click();
    if (!plantillaCargada_) {
        platform::ShowWarning(Translate("No hay ninguna plantilla de diploma cargada. Elija el fichero de la plantilla "
                                        "(.kdp) con el botón \"...\" junto a \"Plantilla\"; las plantillas se "
                                        "diseñan en Herramientas > Diplomas."));
        return;
    }
    if (paginas_.isEmpty()) {
        platform::ShowWarning(Translate("Ningún diploma que imprimir: \"Páginas\" es el número de diplomas de cada "
                                        "grupo, empezando por el primero."));
        return;
    }
    // A copy taken before the run, since events are handled during it and the preview's layout
    // could change.
    const TLayoutDiploma layout = diploma_->Layout();
    BtnImprimir->setEnabled(false);
    // The output refers to the printer, so the printer is declared first and destroyed last.
    std::unique_ptr<QPrinter> impresora;
    std::unique_ptr<SalidaImpresora> salidaImpresora;
    TSalidaListados *salida = opciones_.Salidas;
    if (!salida) {
        impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
        impresora->setPageOrientation(layout.fondo.height() < layout.fondo.width() ? QPageLayout::Landscape
                                                                                     : QPageLayout::Portrait);
        QPrintDialog dialogo(impresora.get(), this);
        // Cancelling leaves no output, so the run is skipped and only the controls are restored.
        if (dialogo.exec() == QDialog::Accepted) {
            salidaImpresora = std::make_unique<SalidaImpresora>(*impresora);
            salida = salidaImpresora.get();
        }
    }
    if (salida) {
        const int porGrupo = PorGrupo();
        lprint->show();
        Detener = false;
        try {
            lista_.Imprimir(
                layout, ChkOcultarFondo->isChecked(), porGrupo, *salida, this,
                [this] {
                    // Lets the window handle clicks between diplomas; without it a press on close
                    // could not set Detener before the job ended.
                    QApplication::processEvents();
                    return Detener;
                },
                [this](int posicion) {
                    lprint->setText(Translate("Imprimiendo %d").replace(QStringLiteral("%d"), QString::number(posicion)));
                });
        } catch (const std::exception &e) {
            platform::ShowError(QString::fromUtf8(e.what()));
        }
    }
    // Reached after a finished, stopped, cancelled or failed run alike; a button left disabled
    // would keep the window from closing.
    BtnImprimir->setEnabled(true);
    lprint->hide();
    MostrarPagina(Pagina);
}

// During a run the window must stay open, because the job still uses it; the first press stops the
// run and a later one closes.
void TFrmListDiploma::BtnCerrarClick()
{
    if (BtnImprimir->isEnabled())
        accept();
    else
        Detener = true;
}

// Escape and the window's close box arrive here, so they follow the same rule as the close button.
void TFrmListDiploma::reject()
{
    if (BtnImprimir->isEnabled())
        QDialog::reject();
    else
        Detener = true;
}

}  // namespace manager
