// The championship window's standings and best results pages, their printing, copying and ranking, and the web
// folder with championship.json and the results-service button.

#include "uFormCampeonato.h"

#include "EscritorClasificacionHTML.h"
#include "ServiciosCampeonato.h"
#include "WebCampeonato.h"
#include "uPrintLV.h"

#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "TMWPrintObject.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "uFormatW.h"
#include "uSplashScreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace manager {


namespace {

QTreeWidget *Lista(QWidget *padre, const char *nombre)
{
    // The list belongs to padre and is deleted with it, so callers keep the pointer without
    // freeing it.
    auto *l = new QTreeWidget(padre);
    l->setObjectName(QString::fromLatin1(nombre));
    l->setRootIsDecorated(false);
    l->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setUniformRowHeights(true);
    // A Qt view does not take ownership of its delegate, so the list is made its parent.
    // LlenarLista later gets this delegate back with a cast to align the cells.
    l->setItemDelegate(new TDelegadoFilas(l));
    return l;
}

}  // namespace

// Builds the page and stores its widgets in the form's members, which the slots below read. The
// refresh button and the position box both lead to CalcularClasificacion, so a click on either
// computes, shows and publishes the standings again.
QWidget *TFrmCampeonato::CrearPaginaClasificacion()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabSheet3"));
    LVClasificacion = Lista(pagina, "LVClasificacion");
    lblDesempate = new QLabel(TClasificacionCampeonato::ReglaDesempate(), pagina);
    lblDesempate->setObjectName(QStringLiteral("lblDesempate"));
    lblDesempate->setWordWrap(true);
    ChkIncluirPosicion = new QCheckBox(pagina);
    platform::Traducible(ChkIncluirPosicion, "&Incluir posición");
    ChkIncluirPosicion->setObjectName(QStringLiteral("ChkIncluirPosicion"));
    ChkIncluirPosicion->setChecked(true);
    BtnActualizarClasificacion = NuevoBoton(pagina, "BtnActualizarClasificacion", "&Actualizar");
    BtnImprimir = NuevoBoton(pagina, "BtnImprimir", "&Imprimir");
    BtnCopiarClasificacion = NuevoBoton(pagina, "BtnCopiarClasificacion", "&Copiar");
    BtnAsignarRanking = NuevoBoton(pagina, "BtnAsignarRanking", "Asignar &Ranking");
    connect(BtnActualizarClasificacion, &QPushButton::clicked, this, &TFrmCampeonato::CalcularClasificacion);
    // The signal is clicked, not toggled, so setting the box from code does not start a
    // calculation.
    connect(ChkIncluirPosicion, &QCheckBox::clicked, this, &TFrmCampeonato::CalcularClasificacion);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmCampeonato::BtnImprimirClick);
    connect(BtnCopiarClasificacion, &QPushButton::clicked, this, &TFrmCampeonato::BtnCopiarClasificacionClick);
    connect(BtnAsignarRanking, &QPushButton::clicked, this, &TFrmCampeonato::BtnAsignarRankingClick);
    auto *botones = new QHBoxLayout;
    botones->addWidget(ChkIncluirPosicion);
    botones->addStretch();
    for (QPushButton *b : {BtnActualizarClasificacion, BtnImprimir, BtnCopiarClasificacion, BtnAsignarRanking})
        botones->addWidget(b);
    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(LVClasificacion, 1);
    layout->addWidget(lblDesempate);
    layout->addLayout(botones);
    return pagina;
}

// The two radio buttons share the page as parent, which makes them exclude each other. A click on
// either runs MejoresResultados, which then looks at rMejorFinales to know which table to build.
QWidget *TFrmCampeonato::CrearPaginaMejorResultado()
{
    auto *pagina = new QWidget(this);
    pagina->setObjectName(QStringLiteral("TabSheet4"));
    LVResultados = Lista(pagina, "LVResultados");
    rMejorMangas = new QRadioButton(pagina);
    platform::Traducible(rMejorMangas, "Mangas");
    rMejorMangas->setObjectName(QStringLiteral("rMejorMangas"));
    rMejorMangas->setChecked(true);
    rMejorFinales = new QRadioButton(pagina);
    platform::Traducible(rMejorFinales, "Finales");
    rMejorFinales->setObjectName(QStringLiteral("rMejorFinales"));
    BtnActualizarResultados = NuevoBoton(pagina, "BtnActualizarResultados", "&Actualizar");
    BtnImprimirResultados = NuevoBoton(pagina, "BtnImprimirResultados", "&Imprimir");
    BtnCopiarResultados = NuevoBoton(pagina, "BtnCopiarResultados", "&Copiar");
    connect(BtnActualizarResultados, &QPushButton::clicked, this, &TFrmCampeonato::MejoresResultados);
    connect(rMejorMangas, &QRadioButton::clicked, this, &TFrmCampeonato::MejoresResultados);
    connect(rMejorFinales, &QRadioButton::clicked, this, &TFrmCampeonato::MejoresResultados);
    connect(BtnImprimirResultados, &QPushButton::clicked, this, &TFrmCampeonato::BtnImprimirResultadosClick);
    connect(BtnCopiarResultados, &QPushButton::clicked, this, &TFrmCampeonato::BtnCopiarResultadosClick);
    auto *botones = new QHBoxLayout;
    botones->addWidget(rMejorMangas);
    botones->addWidget(rMejorFinales);
    botones->addStretch();
    for (QPushButton *b : {BtnActualizarResultados, BtnImprimirResultados, BtnCopiarResultados})
        botones->addWidget(b);
    auto *layout = new QVBoxLayout(pagina);
    layout->addWidget(LVResultados, 1);
    layout->addLayout(botones);
    return pagina;
}

// Prepares an empty list with its columns. It has to run before the rows are added, because it
// clears whatever the list held.
void TFrmCampeonato::LlenarLista(QTreeWidget *lista, const std::vector<TColumnaLista> &columnas)
{
    lista->clear();
    lista->setColumnCount(int(columnas.size()));
    QStringList titulos;
    for (const TColumnaLista &c : columnas)
        titulos << c.Titulo;
    lista->setHeaderLabels(titulos);
    // The cast gives null for a list with another delegate, and the cell alignment is then
    // skipped.
    if (auto *delegado = qobject_cast<TDelegadoFilas *>(lista->itemDelegate()))
        delegado->Alinear(columnas);
    // A column shows its caption whole (a race's name, say) unless it is very long; the tip always does.
    const int maximo = 32 * lista->header()->fontMetrics().averageCharWidth();
    for (int i = 0; i < int(columnas.size()); ++i) {
        // The caption can widen a column up to maximo but never narrows it. With maximo 224, a
        // caption of 300 and an Ancho of 60 the column gets 224; with an Ancho of 250 it keeps
        // 250.
        const int cabecera = std::min(platform::AnchoTituloColumna(lista, titulos[i]), maximo);
        lista->setColumnWidth(i, std::max(columnas[size_t(i)].Ancho, cabecera));
        lista->headerItem()->setTextAlignment(i, columnas[size_t(i)].Alineacion | Qt::AlignVCenter);
        lista->headerItem()->setToolTip(i, titulos[i]);
    }
}

// Computes without asking whether anything changed, and publishes only after the list was filled.
// If publishing throws, the list stays on screen and publicada_ keeps its old value, so
// MostrarClasificacionAlDia tries the files again.
void TFrmCampeonato::CalcularClasificacion()
{
    if (!MostrarClasificacion())
        return;
    try {
        PublicarClasificacion();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

// Takes a snapshot of what the standings were made from: database state, championship, options,
// language, class and folder. It is empty without a championship or when the database cannot
// answer, and callers then treat the standings as out of date.
std::optional<TFrmCampeonato::OrigenClasificacion> TFrmCampeonato::OrigenActual() const
{
    if (!campeonato_)
        return std::nullopt;
    const QSqlDatabase db = datos_.DB();
    QSqlQuery q(db);
    OrigenClasificacion o;
    // Two counters are needed: total_changes() counts what this connection wrote, and data_version
    // moves when another connection commits.
    if (!q.exec(QStringLiteral("SELECT total_changes()")) || !q.next())
        return std::nullopt;
    o.cambios = q.value(0).toLongLong();
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    o.version = q.value(0).toLongLong();
    q.finish();
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || !handle.constData())
        return std::nullopt;
    // The variant holds the driver's native pointer, so its data is read as a pointer to a
    // pointer. Both counters belong to one connection; keeping its address stops equal numbers
    // from two connections passing for the same state.
    o.conexion = quintptr(*static_cast<void *const *>(handle.constData()));
    const QFileInfo fichero(db.databaseName());
    o.tamano = fichero.size();
    o.modificado = fichero.lastModified();
    o.campeonato = campeonato_.get();
    // The id goes with the object's address because a later object can be given the same address.
    o.campeonatoId = CampeonatoId();
    o.grupos = ChkClasificacionGrupos->isChecked();
    o.posicion = ChkIncluirPosicion->isChecked();
    o.idioma = platform::LanguageGeneration();
    o.clase = CBClase->currentText();
    o.carpeta = CarpetaCampeonato();
    return o;
}

// Has three outcomes: compute again when the snapshot differs, do nothing when list and files are
// both current, or just write the files again when the list is current and they are not.
void TFrmCampeonato::MostrarClasificacionAlDia()
{
    // A national championship takes half a second to make its standings and their files again.
    const std::optional<OrigenClasificacion> origen = OrigenActual();
    // An empty origen is tested first, since two empty optionals compare equal and would pass for
    // up to date. After a failed calculation mostrada_ is empty and differs from a filled origen.
    if (!origen || mostrada_ != origen) {
        CalcularClasificacion();
        return;
    }
    const QString pagina = TWebCampeonato(datos_, *campeonato_).FicheroClasificacionHTML();
    // The files are looked for on disk as well, so a page or championship.json that was deleted is
    // made again although the data did not change.
    if (publicada_ == origen && !pagina.isEmpty() && QFileInfo::exists(pagina) &&
        QFileInfo::exists(QFileInfo(pagina).dir().filePath(QStringLiteral("championship.json"))))
        return;
    try {
        PublicarClasificacion();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

// Expects clasificacion_ to hold the standings just shown. Without an id or a folder it returns
// and leaves publicada_ alone.
void TFrmCampeonato::PublicarClasificacion()
{
    const QString carpeta = CarpetaCampeonato();
    if (CampeonatoId() == 0 || carpeta.isEmpty())
        return;
    GenerarClasificacionHTML();
    // The page's writer makes the championship's folder; championship.json goes beside the page.
    QDir().mkpath(carpeta);
    ExportarJSON();
    // Set once both requests are handed to the writer, not when the files are finished. An
    // exception above skips it, so the files still count as unpublished.
    publicada_ = mostrada_;
}

// Returns true only when the list was filled, which is what lets CalcularClasificacion go on to
// publish.
bool TFrmCampeonato::MostrarClasificacion()
{
    if (!campeonato_)
        return false;
    CursorEspera cursor;
    // Taken before the reading: a change made meanwhile is read again next time.
    const std::optional<OrigenClasificacion> origen = OrigenActual();
    // Cleared before the work starts, so a failure halfway leaves no snapshot and the next call
    // computes again.
    mostrada_.reset();
    // Painting is off while the rows are replaced. Each way out has to turn it on again, or the
    // list would stay frozen.
    LVClasificacion->setUpdatesEnabled(false);
    try {
        clasificacion_->Calcular(*campeonato_, ChkClasificacionGrupos->isChecked(), ChkIncluirPosicion->isChecked());
        const auto &columnas = clasificacion_->Columnas();
        LlenarLista(LVClasificacion, columnas);
        const int primera = clasificacion_->PrimeraCelda();
        TFilasLista filas;
        std::vector<int> rojas;
        for (const auto &fila : clasificacion_->Filas()) {
            rojas.clear();
            for (const auto &celda : fila->PuntosPorPrueba)
                if (celda.Descartada)
                    rojas.push_back(primera + celda.Indice);
            filas.Anadir(fila->Textos, fila->piloto_id, rojas);
        }
        filas.Poner(LVClasificacion);
    } catch (const std::exception &e) {
        LVClasificacion->setUpdatesEnabled(true);
        MostrarError(e);
        return false;
    }
    LVClasificacion->setUpdatesEnabled(true);
    mostrada_ = origen;
    return true;
}

void TFrmCampeonato::MejoresResultados()
{
    if (!campeonato_)
        return;
    CursorEspera cursor;
    try {
        LlenarLista(LVResultados, ColumnasMejoresResultados());
        TFilasLista filas;
        // The manager:: prefix is needed, because inside this method the plain name finds the
        // method itself and not the free function.
        for (const TMejorResultado &r : manager::MejoresResultados(datos_, *campeonato_, rMejorFinales->isChecked()))
            filas.Anadir(r.Textos, r.piloto_id);
        filas.Poner(LVResultados);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

// Prints the list as it stands, without computing anything. It uses campeonato_ unchecked, so
// callers test it first.
bool TFrmCampeonato::ImprimirLista(const QTreeWidget &lista, const QString &textoDerecha, const QString &cabecera2,
                                   const QString &nota)
{
    return ImprimirListView(campeonato_->NombreCompleto(), 1, true, nullptr, nullptr, 0, VistaDeLista(lista), {}, {}, nota,
                            textoDerecha, cabecera2, {}, Servicios().EntornoListados(this));
}

void TFrmCampeonato::BtnImprimirClick()
{
    if (!campeonato_)
        return;
    ImprimirLista(*LVClasificacion, platform::Translate("Clasificación"), platform::Translate("CLASIFICACION"),
                  TClasificacionCampeonato::ReglaDesempate());
}

void TFrmCampeonato::BtnImprimirResultadosClick()
{
    if (!campeonato_)
        return;
    ImprimirLista(*LVResultados, rMejorMangas->isChecked() ? platform::Translate("Mejor Manga") : platform::Translate("Mejor Final"),
                  platform::Translate("RESULTADOS"));
}

void TFrmCampeonato::BtnCopiarClasificacionClick()
{
    if (!campeonato_)
        return;
    // The copied heading has three lines: title with championship name, the note on discarded
    // races, and the tie rule.
    ListViewAPortapapeles(LVClasificacion, platform::Translate("CLASIFICACION DEL CAMPEONATO") + QStringLiteral(": ") +
                                               campeonato_->NombreCompleto() + QStringLiteral("\r\n") +
                                               NotaDescartes(campeonato_->num_pruebas_descartar) +
                                               QStringLiteral("\r\n") + TClasificacionCampeonato::ReglaDesempate());
}

void TFrmCampeonato::BtnCopiarResultadosClick()
{
    if (!campeonato_)
        return;
    ListViewAPortapapeles(LVResultados,
                          platform::Translate("Mejores resultados del campeonato") + QStringLiteral(": ") + campeonato_->NombreCompleto());
}

// Needs standings already calculated, since the averages come from their rows. An exception ends
// the loop, so the drivers after it are not written.
void TFrmCampeonato::BtnAsignarRankingClick()
{
    if (!campeonato_ || !clasificacion_->Calculada())
        return;
    if (!platform::AskYesNo(platform::Translate("¿Desea asignar a cada piloto como ranking su media de puntos en este campeonato?")))
        return;
    CursorEspera cursor;
    try {
        for (const auto &fila : clasificacion_->Filas())
            datos_.GrabarRankingPiloto(fila->piloto_id, TClasificacionCampeonato::Ranking(*fila));
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Web folder and results service

void TFrmCampeonato::GenerarWeb()
{
    // An id of 0 is a championship not yet stored, and it gets no web folder.
    if (campeonato_ && CampeonatoId() > 0)
        TWebCampeonato(datos_, *campeonato_).GenerarWeb(pruebas_);
}

// Reads clasificacion_ as it is, so the calculation has to come first. The writer receives a
// shared constant copy of the values and does not touch the form's objects.
void TFrmCampeonato::GenerarClasificacionHTML()
{
    if (!campeonato_ || CampeonatoId() == 0)
        return;
    const TWebCampeonato web(datos_, *campeonato_);
    const QString fichero = web.FicheroClasificacionHTML();
    if (fichero.isEmpty())
        return;
    // The page's values are taken now; the page is made and written off this thread.
    escritorHtml_->Pedir(fichero, std::make_shared<const TPaginaClasificacion>(web.PaginaClasificacion(
                                      *clasificacion_, viewer::TituloAplicacion(viewer::VarianteSplash::Gestor))));
}

void TFrmCampeonato::EsperarClasificacionHTML() { escritorHtml_->Esperar(); }

// Uses the same writer as the page, but also requires the class folder to exist; without it no
// file is asked for.
void TFrmCampeonato::ExportarJSON()
{
    if (!campeonato_ || CampeonatoId() == 0)
        return;
    const TWebCampeonato web(datos_, *campeonato_);
    if (!web.HayCarpetaClase())
        return;
    // As the page: the file's values are taken now, the file is made and written off this thread.
    escritorHtml_->Pedir(web.FicheroJSON(), std::make_shared<const TDatosJSON>(
                                                web.DatosJSON(CBClase->currentText(), pruebas_, clasificacion_.get())));
}

// Stores the championship if it has no code yet, refreshes, waits for the files and then hands the
// folder and race list to the sending service.
void TFrmCampeonato::BtnKLVLiveResultClick()
{
    if (!campeonato_ || CampeonatoId() == 0)
        return;
    try {
        // A championship with a null guid_code is saved first. If that fails, the error is shown
        // and nothing is sent.
        if (GuidNulo(campeonato_->guid_code))
            campeonato_->Grabar(datos_.DB());
    } catch (const std::exception &e) {
        MostrarError(e);
        return;
    }
    // Comes before the wait, so that any file the refresh asks for is also waited for.
    Actualizar();
    // The folder goes out with its standings page whole.
    EsperarClasificacionHTML();
    TEnvioCampeonato envio;
    envio.tipoEnvio = platform::Translate("Campeonato");
    envio.carpeta = CarpetaCampeonato();
    // A borrowed pointer: campeonato_ stays the owner and must live until the sending call
    // returns.
    envio.campeonato = campeonato_.get();
    for (int i = 0; i < LVCampeonato->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = LVCampeonato->topLevelItem(i);
        // Each race carries the text of column 1, the number kept under Qt::UserRole in column 0,
        // and whether its row is selected.
        envio.pruebas.append({item->text(1), item->data(0, Qt::UserRole).toInt(), item->isSelected()});
    }
    Servicios().EnvioWeb().EnviarCampeonato(this, envio);
}

}  // namespace manager
