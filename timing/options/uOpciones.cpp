/*
 * Runs the settings dialog on a working copy: the pages edit edicion_, estadoEdicion_ and
 * vocabulario_, while modelo_ holds the settings in force. EditarDesdeModelo copies the model into
 * that working set and repaints; Aceptar and GuardarComo carry it back and write a file. The tree
 * and the page stack share one node index, 0 to 10 for the top-level nodes and 11 to 26 for the
 * lap counters, worked out from a node's position, so the creation order matters. The language,
 * the graphics lock and some replay values go to both sides at once.
 */
#include "uOpciones.h"
#include "FileDialogs.h"

#include "Exception.h"
#include "PaginaAjustes.h"
#include "PaginaCircuito.h"
#include "PaginaImpresion.h"
#include "PaginasRed.h"
#include "Prompt.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "WidgetTranslation.h"
#include "uKolvar.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace timing {

namespace {

using platform::Tr;

// Texts of the 11 top-level nodes and of the 16 lap-counter nodes, in index order.
constexpr const char *kNodosPrincipales[TFrmOpciones::NumeroNodosPrincipales] = {
    "Opciones", "Monitor", "Sonidos", "Colores", "Lectura", "Red", "Trazado", "Scoreboard / Lights", "Relevos",
    "Clases", "Cuenta vueltas"};
// Entry i belongs to node NumeroNodosPrincipales + i: "dNaNo" is entry 3, so node 14, whose name
// in kPaneles is "PanelDnano". The three tables must be reordered together.
constexpr const char *kNodosContador[NumeroNodosContador] = {
    "AMBrc / I-Lap", "Parsi Decoder", "DCD TimeR", "dNaNo", "Easy Lap", "Quinx", "Vetra", "Mini Race Challenge",
    "Qelm", "RiCino", "Robitronic", "Slot", "Speed Transponder", "U-Sec RcTimer", "Kolvar", "CronoNet"};
// Names of the page panels by node index (the settings report heads each page with its name).
constexpr const char *kPaneles[TFrmOpciones::NumeroNodos] = {
    "PanelOpciones", "PanelMonitor", "PanelSonidos", "PanelColores", "PanelLectura", "PanelRed", "PanelTrazado",
    "PanelScoreboard", "PanelRelevos", "PanelClases", nullptr, "PanelAMB", "PanelParsi", "PanelDCD", "PanelDnano",
    "PanelEasyLap", "PanelQuinx", "PanelVetra", "PanelMRC", "PanelQelm", "PanelRicino", "PanelOpcionRobitronic",
    "PanelSlot", "PanelSpeedTransponder", "PanelUSec", "PanelKolvarLC", "PanelCronoNet"};

}  // namespace

// edicion_ and estadoEdicion_ must be ready before seleccionEdicion_, which is built on both of
// them.
TFrmOpciones::TFrmOpciones(QWidget *parent, std::function<void(const QString &)> progreso)
    : QDialog(parent), modelo_(configuracion_), edicion_(std::make_unique<TAjustes>(Ajustes)),
      estadoEdicion_(EstadoContadores),
      seleccionEdicion_(std::make_unique<TSeleccionContador>(edicion_->Contadores, estadoEdicion_, sinEnlaces_))
{
    setObjectName(QStringLiteral("FrmOpciones"));
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    modelo_.setProgreso(std::move(progreso));
    configuracion_.onFileChanged([this](const QString &f) { MostrarFicheroConfiguracion(f); });
    CrearMarco();
    CrearArbol();
    CrearPaginas();
    CrearPaginasContadores();
    // Names only the pages that did not name themselves; the lap-counter parent has a null entry
    // and is passed over.
    for (int i = 0; i < NumeroNodos; ++i)
        if (paneles_[i] && kPaneles[i] && paneles_[i]->objectName().isEmpty())
            paneles_[i]->setObjectName(QString::fromLatin1(kPaneles[i]));
    RotularArbol();
    TVConfiguracion->expandAll();
    // Shows the first page directly, without making its tree node the current one.
    MostrarPanel(0);
    MostrarFicheroConfiguracion(FicheroIni);
    platform::RuedaSoloConFoco(this);
}

void TFrmOpciones::SeleccionarCircuito(int id) { circuito_->SeleccionarCircuito(id); }

namespace {

// The replay settings that act at once, from either side: the replay's own controls or the replay tab.
void CopiarSondrevoInmediato(const TAjustesSondrevo &de, TAjustesSondrevo &a)
{
    // Hands over the bare value through .valor, not the whole setting object.
    a.Enabled = de.Enabled.valor;
    a.FPS = de.FPS.valor;
    a.ShowPath = de.ShowPath.valor;
}

}  // namespace

void TFrmOpciones::ReleerSondrevo()
{
    // Only what the replay itself changes; a colour or docking being edited here stays.
    CopiarSondrevoInmediato(modelo_.Valores().Sondrevo, edicion_->Sondrevo);
    paginaSondrevo_->Mostrar();
}

void TFrmOpciones::AplicarSondrevoEditado()
{
    // In force at once, and kept in the values being edited for "Aceptar".
    CopiarSondrevoInmediato(edicion_->Sondrevo, modelo_.Valores().Sondrevo);
    // Called after the copy, so the new values are already in the model when the window applies
    // them.
    modelo_.ventana().AplicarSondrevo();
}

// Null while red_ is unset, so a caller has to test the result; the two format methods that go
// through red_ need the network pages to exist already.
manager::TLiveConfig *TFrmOpciones::CuentasLive() const { return red_ ? red_->Cuentas() : nullptr; }
int TFrmOpciones::FormatoWeb() const { return red_->FormatoWeb(); }
QString TFrmOpciones::ExtensionFormatoWeb(int indice) { return TPaginasRed::ExtensionFormatoWeb(indice); }
void TFrmOpciones::EstablecerFormatoWeb(int indice) { red_->EstablecerFormatoWeb(indice); }

// Clears the global pointer only if it refers to this dialog, so destroying a second instance
// leaves the first one reachable.
TFrmOpciones::~TFrmOpciones()
{
    if (FrmOpciones == this)
        FrmOpciones = nullptr;
}

void TFrmOpciones::CrearMarco()
{
    auto *raiz = new QVBoxLayout(this);
    auto *centro = new QHBoxLayout;
    TVConfiguracion = new QTreeWidget(this);
    TVConfiguracion->setObjectName(QStringLiteral("TVConfiguracion"));
    TVConfiguracion->setHeaderHidden(true);
    // The tree keeps its width; the stretch factors below give extra room to the pages.
    TVConfiguracion->setFixedWidth(200);
    auto *derecha = new QVBoxLayout;
    PanelTituloOpcion = new QLabel(this);
    PanelTituloOpcion->setObjectName(QStringLiteral("PanelTituloOpcion"));
    PanelTituloOpcion->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px"));
    PanelHostOpciones = new QStackedWidget(this);
    PanelHostOpciones->setObjectName(QStringLiteral("PanelHostOpciones"));
    derecha->addWidget(PanelTituloOpcion);
    derecha->addWidget(PanelHostOpciones, 1);
    centro->addWidget(TVConfiguracion);
    centro->addLayout(derecha, 1);
    raiz->addLayout(centro, 1);

    auto *botones = new QHBoxLayout;
    BCargar = new QPushButton(this);
    BGuardar = new QPushButton(this);
    BtnAceptar = new QPushButton(this);
    BtnCancelar = new QPushButton(this);
    // The captions go through Traducible instead of setText because Retraducir has no code for
    // these buttons and leaves them to RetraducirVentana.
    platform::Traducible(BCargar, "C&argar");
    platform::Traducible(BGuardar, "&Guardar");
    platform::Traducible(BtnAceptar, "&Aceptar");
    platform::Traducible(BtnCancelar, "Ca&ncelar");
    BtnAceptar->setDefault(true);
    botones->addWidget(BCargar);
    botones->addWidget(BGuardar);
    botones->addStretch(1);
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    raiz->addLayout(botones);
    connect(BCargar, &QPushButton::clicked, this, &TFrmOpciones::BCargarClick);
    connect(BGuardar, &QPushButton::clicked, this, &TFrmOpciones::BGuardarClick);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmOpciones::BtnAceptarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFrmOpciones::BtnCancelarClick);
    resize(900, 620);
}

// Creation order is the node index: TVConfiguracionChange recovers it from the position in the
// tree. The top-level nodes come first because the lap counters are children of one of them.
void TFrmOpciones::CrearArbol()
{
    for (int i = 0; i < NumeroNodosPrincipales; ++i)
        nodos_[i] = new QTreeWidgetItem(TVConfiguracion);
    for (int i = 0; i < NumeroNodosContador; ++i)
        nodos_[NumeroNodosPrincipales + i] = new QTreeWidgetItem(nodos_[NodoCuentaVueltas]);
    // Connected once all nodes exist, so the handler never meets a half-filled tree.
    connect(TVConfiguracion, &QTreeWidget::currentItemChanged, this, &TFrmOpciones::TVConfiguracionChange);
}

QTreeWidgetItem *TFrmOpciones::Nodo(int indice) const
{
    return indice >= 0 && indice < NumeroNodos ? nodos_[indice] : nullptr;
}

// Null for an index out of range and also for a node without a page; MostrarPanel relies on this
// to keep the current page.
QWidget *TFrmOpciones::Panel(int indice) const
{
    return indice >= 0 && indice < NumeroNodos ? paneles_[indice] : nullptr;
}

void TFrmOpciones::RotularArbol()
{
    for (int i = 0; i < NumeroNodosPrincipales; ++i)
        nodos_[i]->setText(0, Tr(kNodosPrincipales[i]));
    // Lap-counter names are shown as they are, without translation, unlike the top-level texts.
    for (int i = 0; i < NumeroNodosContador; ++i)
        nodos_[NumeroNodosPrincipales + i]->setText(0, QString::fromUtf8(kNodosContador[i]));
}

void TFrmOpciones::TVConfiguracionChange()
{
    QTreeWidgetItem *nodo = TVConfiguracion->currentItem();
    if (!nodo)
        return;
    QTreeWidgetItem *padre = nodo->parent();
    // The lap-counter parent has no page, so selecting it leaves both the previous title and the
    // previous page in view.
    if (nodo != nodos_[NodoCuentaVueltas])
        PanelTituloOpcion->setText(nodo->text(0));
    // A child's position is shifted past the top-level nodes: the fourth lap counter gives 3 + 11
    // = 14, while a top-level node such as "Red" is simply 5.
    const int indice = padre ? padre->indexOfChild(nodo) + NumeroNodosPrincipales
                             : TVConfiguracion->indexOfTopLevelItem(nodo);
    MostrarPanel(indice);
}

void TFrmOpciones::MostrarPanel(int indice)
{
    // The classes page reads its table as it is shown; "Cuenta Vueltas" has no page.
    if (QWidget *panel = Panel(indice))
        PanelHostOpciones->setCurrentWidget(panel);
}

// Takes a full node index, so the first lap counter is 11 and not 0. A negative index means no
// node and is ignored. Only the edited marks change here, not the model's.
void TFrmOpciones::MarcarNodoContador(int indice, bool on)
{
    if (indice < 0)
        return;
    estadoEdicion_.Marcar(indice, on);
    PintarMarcas();
}

// The active lap counter stands out: bold on red.
void TFrmOpciones::PintarMarcas()
{
    for (int i = 0; i < NumeroNodosContador; ++i) {
        QTreeWidgetItem *nodo = nodos_[NumeroNodosPrincipales + i];
        const bool marcado = estadoEdicion_.Marcado(NumeroNodosPrincipales + i);
        // Starts from the node's own font and sets bold either way, so a node that lost its mark
        // returns to normal; the empty brush likewise removes the red.
        QFont f = nodo->font(0);
        f.setBold(marcado);
        nodo->setFont(0, f);
        nodo->setBackground(0, marcado ? QBrush(Qt::red) : QBrush());
    }
}

// Stops at the first marked lap counter. Changing the current item fires TVConfiguracionChange,
// which brings up its page and title; with no mark the selection stays as it was.
void TFrmOpciones::SeleccionarContadorActivo()
{
    for (int i = NumeroNodosPrincipales; i < NumeroNodos; ++i) {
        if (estadoEdicion_.Marcado(i)) {
            TVConfiguracion->setCurrentItem(nodos_[i]);
            return;
        }
    }
}

void TFrmOpciones::Retraducir()
{
    platform::RetraducirVentana(this);
    // Must precede the title update below, which copies its text from the current node.
    RotularArbol();
    if (impresion_)
        impresion_->RotularImpresoras();
    if (QTreeWidgetItem *nodo = TVConfiguracion->currentItem(); nodo && nodo != nodos_[NodoCuentaVueltas])
        PanelTituloOpcion->setText(nodo->text(0));
    // The connection texts are written again from the remembered states, since a language change
    // does not alter who is connected.
    for (int i = 0; i < NumeroFamiliasContador; ++i)
        MostrarConexion(TFamiliaContador(i), conectados_[std::size_t(i)]);
    MostrarFicheroConfiguracion(ficheroMostrado_);
}

void TFrmOpciones::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        Retraducir();
    QDialog::changeEvent(event);
}

void TFrmOpciones::MostrarFicheroConfiguracion(const QString &fichero)
{
    // The full path is kept because the window title may show just its end, and Retraducir needs
    // it to build the title again.
    ficheroMostrado_ = fichero;
    const QString mostrado = fichero.size() > 40 ? QStringLiteral("...") + fichero.right(41) : fichero;
    setWindowTitle(QStringLiteral("%1 - %2").arg(Tr("Configuración de Kolvar"), mostrado));
}

// Written to the model and to the edited copy alike; otherwise a later "Aceptar" would put back
// the language the copy still held.
void TFrmOpciones::EstablecerIdioma(const QString &codigo)
{
    modelo_.EstablecerIdioma(codigo);
    edicion_->General.Idioma = codigo;
    RotularArbol();
}

// Updates both sides for the same reason as EstablecerIdioma, then repaints so that the pages show
// the new lock state.
void TFrmOpciones::BloquearGrafica(bool bloquear)
{
    modelo_.BloquearGrafica(bloquear);
    edicion_->Pantalla.BloquearGraficos = bloquear;
    MostrarTodo();
}

// ---------------------------------------------------------------------------------------------------------------

void TFrmOpciones::EditarDesdeModelo()
{
    *edicion_ = modelo_.Valores();
    // Values, marks and voice words are all replaced before anything is painted, so edits not yet
    // accepted are dropped. The assignment above writes into the existing object instead of making
    // a new one, which keeps the Contadores that seleccionEdicion_ was built on in place.
    estadoEdicion_ = modelo_.Estado();
    vocabulario_ = modelo_.IdiomasVoz().Copia();
    MostrarTodo();
    MostrarPinesSlot();
    LlenarMonitores();
    MostrarColoresMonitor2();
    AplicarColores();
}

void TFrmOpciones::MostrarTodo()
{
    for (TPaginaAjustes *p : paginas_)
        p->Mostrar();
    for (const auto &[familia, caja] : cajasContador_) {
        // Signals are blocked while the box is set from the values, so showing a setting is never
        // taken for a user's change.
        const QSignalBlocker b(caja);
        caja->setChecked(edicion_->Contadores.Activar(familia).valor);
    }
    PintarMarcas();
    HabilitarHerramientas();
}

void TFrmOpciones::showEvent(QShowEvent *event)
{
    // Each showing starts from the settings in force, which is how edits left behind by "Cancelar"
    // disappear.
    EditarDesdeModelo();
    platform::RuedaSoloConFoco(this);  // boxes that a page created since
    QDialog::showEvent(event);
}

// The selector works on the edited values and marks, so everything is shown again from them and
// not just the box that was clicked. Nothing reaches the model until the edits are accepted.
void TFrmOpciones::ClickContador(TFamiliaContador f, bool marcada)
{
    seleccionEdicion_->Click(f, marcada);
    MostrarTodo();
}

bool TFrmOpciones::CargarConfiguracion(const QString &fichero)
{
    const bool ok = modelo_.Cargar(fichero);
    // Done even when loading reports failure, so that the pages show whatever the model now holds.
    EditarDesdeModelo();
    red_->CargarCuentas(fichero);
    return ok;
}

// Slot pins and voice words are applied first, so they are in place before the model takes the
// edited values and the file is written. Returns false when saving throws; by then the model has
// already taken the edits, and only the writing failed.
bool TFrmOpciones::Aceptar()
{
    AplicarPinesSlot();
    modelo_.IdiomasVoz().TomarPalabras(vocabulario_);
    modelo_.Aceptar(*edicion_);
    modelo_.ventana().RefrescarMonitores();
    AplicarMonitorEditado(false);
    try {
        modelo_.Guardar(FicheroIni);
        red_->AplicarCuentaLive(FicheroIni);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return false;
    }
    // Reads the values back, so the dialog continues from what the model actually kept.
    EditarDesdeModelo();
    return true;
}

void TFrmOpciones::CargarDesde(const QString &fichero) { CargarConfiguracion(fichero); }

// Saves to a chosen file, but first hands the edits to the model as Aceptar does, so cancelling
// later does not take them back. Unlike Aceptar it neither refreshes the monitors nor stores the
// live account. After a failed write the title keeps the earlier file name.
void TFrmOpciones::GuardarComo(const QString &fichero)
{
    AplicarPinesSlot();
    modelo_.IdiomasVoz().TomarPalabras(vocabulario_);
    modelo_.Aceptar(*edicion_);
    try {
        modelo_.Guardar(fichero);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    EditarDesdeModelo();
    MostrarFicheroConfiguracion(fichero);
}

void TFrmOpciones::BCargarClick()
{
    const QString fichero = platform::OpenFileName(this, {}, QStringLiteral("."),
                                                   Tr("Ficheros de configuracion (*.ini)"));
    // An empty name means the file dialog was cancelled, and nothing is loaded.
    if (!fichero.isEmpty())
        CargarDesde(fichero);
}

void TFrmOpciones::BGuardarClick()
{
    QFileDialog dialogo(this, {}, QFileInfo(FicheroIni).absolutePath(), Tr("Fichero de configuracion (*.ini)"));
    platform::PrepareFileDialog(dialogo);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one: "club" is saved as "club.ini".
    dialogo.setDefaultSuffix(QStringLiteral("ini"));
    if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
        GuardarComo(dialogo.selectedFiles().constFirst());
}

void TFrmOpciones::BtnAceptarClick()
{
    // Closes only after a successful save; on failure the dialog stays open with the edits still
    // in view.
    if (Aceptar())
        accept();
}

void TFrmOpciones::BtnCancelarClick()
{
    // What the monitor page showed at once goes back to the settings in force.
    AplicarMonitorEditado(false);
    reject();
}

}  // namespace timing
