// The race meeting window's finals and checks: "Generar finales" on the qualifying classification and "Reagrupa
// final" on a group of regrouped finals, "Validar" and "Reasignar frecuencias" of both pages.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include "Prompt.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uGeneracionFinales.h"
#include "uInscripcion.h"
#include "uLogGestor.h"
#include "uManga.h"
#include "uPrueba.h"

#include <QAction>
#include <QLineEdit>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

namespace manager {

using platform::Translate;

namespace {

// Any answer other than Yes counts as a refusal, and the callers then return before existing
// finals are touched.
bool ConfirmarDeNuevo()
{
    return platform::Prompt(platform::PromptKind::Question,
                            Translate("¿Desea preparar de nuevo las finales?. Se eliminarán los datos registrados."),
                            {platform::Button::Yes, platform::Button::No}) == platform::Button::Yes;
}

}  // namespace

void TFrmPrueba::ConectarFinales()
{
    // The two menu actions are found by object name, so the form must already hold them under
    // these names when this runs.
    connect(findChild<QAction *>(QStringLiteral("Eliminardefinal1")), &QAction::triggered, this, &TFrmPrueba::Eliminardefinal1Click);
    connect(findChild<QAction *>(QStringLiteral("Editarresultado1")), &QAction::triggered, this, &TFrmPrueba::Editarresultado1Click);
    // The target finals: the other finals of the same group, listed when the menu opens.
    for (const auto &[nombre, quitar] : {std::pair{"Pasarafinal1", true}, std::pair{"Aadirafinal1", false}}) {
        // The flag paired with each action is the sole difference between the two menus: it
        // travels through the lambdas to PasarAFinalClick and on to the model's PasarAFinal as
        // quitar.
        QAction *a = findChild<QAction *>(QString::fromLatin1(nombre));
        auto *menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(nombre) + QStringLiteral("Menu"));
        a->setMenu(menu);
        // quitar = quitar makes a copy in the capture, because C++17 doesn't let a lambda capture
        // a structured binding by its plain name. The copy also outlives the loop.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, quitar = quitar] {
            // QMenu::clear deletes the actions the menu owns, and their connections with them, so
            // opening the menu again doesn't pile up finals from an earlier selection.
            menu->clear();
            // The final by its number: the finals may be read again before the item is chosen.
            for (TManga *destino : FinalesDestino())
                connect(menu->addAction(destino->Nombre()), &QAction::triggered, this,
                        [this, numero = destino->numero, quitar] { PasarAFinalClick(numero, quitar); });
        });
    }
    ConectarRankings();
    ConectarFormato();
    // The lambdas fix the premangas argument. Connected directly, the slot would receive the
    // button's checked flag in its place and both buttons would simulate the same thing.
    connect(BtnTestMangas, &QPushButton::clicked, this, [this] { BtnTestMangasClick(false); });
    connect(BtnTestPremangas, &QPushButton::clicked, this, [this] { BtnTestMangasClick(true); });
    connect(BtnSimulaFinales, &QPushButton::clicked, this, &TFrmPrueba::BtnSimulaFinalesClick);
    connect(BtnPrepararFinales, &QAction::triggered, this, &TFrmPrueba::BtnPrepararFinalesClick);
    // Both pages share one handler, since what gets validated is taken from the model's selection
    // and not from the button pressed.
    connect(BtnValidarMangas, &QAction::triggered, this, &TFrmPrueba::BtnValidarMangasClick);
    connect(BtnValidarFinal, &QAction::triggered, this, &TFrmPrueba::BtnValidarMangasClick);
    connect(BtnReasignaFreqManga, &QAction::triggered, this, &TFrmPrueba::BtnReasignarFreqMangaClick);
    connect(ReasignarFrec1, &QAction::triggered, this, &TFrmPrueba::BtnReasignarFreqMangaClick);
    connect(BtnReasignarFreqFinal, &QAction::triggered, this, &TFrmPrueba::BtnReasignarFreqFinalClick);
}

// The validation and frequency actions need an open race and at least one row in the entries list.
// The prepare button follows the model instead, which supplies both its state and its tooltip, so
// it has to be refreshed whenever the selection changes.
void TFrmPrueba::ActualizarEstadoFinales()
{
    const bool abierta = !Prueba().cerrada;
    const bool filas = LVInscripcion->topLevelItemCount() > 0;
    for (QAction *a : {BtnValidarMangas, BtnValidarFinal, BtnReasignaFreqManga, BtnReasignarFreqFinal})
        a->setEnabled(filas && abierta);
    ReasignarFrec1->setEnabled(filas && abierta);
    ActualizarEstadoRankings();
    BtnPrepararFinales->setEnabled(PrepararFinalesActivo());
    BtnPrepararFinales->setToolTip(platform::Translate(resultados_->PrepararFinalesPista));
}

void TFrmPrueba::BtnValidarMangasClick()
{
    try {
        // May move the model's selection. The code after the catch runs on success and failure
        // alike: when the model's node differs from the one selected in the tree, the tree follows
        // the model; otherwise the items are just redrawn.
        resultados_->ValidarSeleccion();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // Validating one heat selects it.
    if (const NodoCarrera *n = resultados_->Seleccionado(); n && n != NodoSeleccionado())
        SeleccionarNodo(n);
    else
        RefrescarItems();
}

void TFrmPrueba::BtnReasignarFreqMangaClick() { ReasignarFrecuencias(false); }

void TFrmPrueba::BtnReasignarFreqFinalClick() { ReasignarFrecuencias(true); }

// Shared by the heats and finals buttons. A closed race is left alone without a message. The view
// is refreshed after a failure too, because some entries may have received their frequency before
// it.
void TFrmPrueba::ReasignarFrecuencias(bool finales)
{
    if (Prueba().cerrada)
        return;
    // Passed to the model as a callback, so that an entry's row can be updated as the entry is
    // handled, without rebuilding the list.
    const auto mostrar = [this](TInscripcion &e) { ActualizarItemInscripcion(e); };
    try {
        if (finales)
            resultados_->ReasignarFrecuenciasFinales(mostrar);
        else
            resultados_->ReasignarFrecuenciasMangas(mostrar);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    BtnActualizarVistaCarreraClick();
}

// Builds the report for both simulations: the championship and race title, a blank line, then one
// line per item. An item with an empty name becomes a blank line, which works as a separator; one
// named "Final A" with 10 drivers gives "    Final A (10) ".
void TFrmPrueba::MostrarDistribucion(const QString &titulo, const std::vector<TLineaDistribucion> &lineas)
{
    std::vector<LineaInforme> informe;
    informe.push_back({9, UnirTitulo({Prueba().NombreCampeonato, Prueba().nombre}, QStringLiteral(" / "))});
    informe.push_back({0, QString()});
    for (const TLineaDistribucion &l : lineas)
        informe.push_back({1, l.nombre.isEmpty() ? QString() : QStringLiteral("    %1 (%2) ").arg(l.nombre).arg(l.pilotos)});
    Servicios().MostrarInforme(titulo, informe);
}

// Simulates on the number of entries in the model and the drivers-per-run text typed on the page,
// so values can be tried before saving them. No heats are created. Without entries nothing is
// shown, while an empty distribution is reported as too few drivers.
void TFrmPrueba::BtnTestMangasClick(bool premangas)
{
    const int n = int(resultados_->Inscripciones.size());
    if (n == 0)
        return;
    const auto lineas = DistribucionMangas(n, premangas ? EPilotosSeriePremanga->text() : EPilotosSerie->text());
    if (lineas.empty()) {
        platform::ShowError(Translate("No hay pilotos suficientes para disputar la carrera"));
        return;
    }
    MostrarDistribucion(Translate("Simulación distribución de mangas"), lineas);
}

void TFrmPrueba::BtnSimulaFinalesClick()
{
    // Unlike the heats simulation, this one turns a closed race away with a warning.
    if (Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
        return;
    }
    std::vector<TLineaDistribucion> lineas;
    try {
        // The page's format, not the saved one.
        lineas = DistribucionFinales(int(resultados_->Inscripciones.size()), AjustesFinalesPagina(),
                                     CodigoSeleccionado(CBFormatoCarrera) == 2);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    MostrarDistribucion(Translate("Simulación distribución de finales"), lineas);
}

// The pointers belong to the model's entries list and go stale once that list is read again, so
// callers fetch them just before use. Selected rows whose id has no entry are skipped.
QList<TInscripcion *> TFrmPrueba::InscripcionesDetalleSeleccionadas() const
{
    QList<TInscripcion *> r;
    for (const FilaDetalle &f : FilasSeleccionadas())
        if (TInscripcion *e = resultados_->Inscripciones.Buscar(f.InscripcionId))
            r << e;
    return r;
}

// Null unless the model shows the final view and the selected node holds a heat object whose
// tipo_carrera is 1. The finals commands rely on this null to do nothing elsewhere.
TManga *TFrmPrueba::FinalSeleccionada() const
{
    const NodoCarrera *n = resultados_->Seleccionado();
    return resultados_->TipoVista == VistaFinal && n && n->MangaNodo && n->MangaNodo->tipo_carrera == 1 ? n->MangaNodo : nullptr;
}

// Lists the finals a driver can be sent to from the selected one; empty when no final is selected.
// The pointers are owned by the model and last until the finals are read again.
std::vector<TManga *> TFrmPrueba::FinalesDestino() const
{
    std::vector<TManga *> r;
    const TManga *actual = FinalSeleccionada();
    if (!actual)
        return r;
    const ResultadosPrueba &res = *resultados_;
    const int g = res.GrupoFinalDeManga(*actual);
    // With regrouped finals the list comes from FinalesGrupo at index g, group 0 included. Without
    // them, g = 0 uses the plain Finales list and g = 2 would still use FinalesGrupo[2]. The
    // reference binds to the model's own list, so nothing is copied.
    const auto &lista = Prueba().finales_reagrupadas || g > 0 ? res.FinalesGrupo[size_t(g)] : res.Finales;
    for (const auto &m : lista)
        if (m.get() != actual)
            r.push_back(m.get());
    return r;
}

void TFrmPrueba::Eliminardefinal1Click()
{
    TManga *final = FinalSeleccionada();
    const QList<TInscripcion *> entradas = InscripcionesDetalleSeleccionadas();
    if (!final || entradas.isEmpty() || Prueba().cerrada)
        return;
    try {
        resultados_->EliminarDeFinal(*final, entradas);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // Runs after a failure as well, so the window shows the finals as the model now holds them.
    MostrarCambioFinales();
}

// The target arrives as a number and is looked up again among the current target finals, so a
// final that has disappeared since the menu opened leaves destino null and the command does
// nothing.
void TFrmPrueba::PasarAFinalClick(int numeroDestino, bool quitar)
{
    TManga *origen = FinalSeleccionada();
    const QList<TInscripcion *> entradas = InscripcionesDetalleSeleccionadas();
    TManga *destino = nullptr;
    for (TManga *m : FinalesDestino())
        if (m->numero == numeroDestino)
            destino = m;
    if (!origen || !destino || entradas.isEmpty() || Prueba().cerrada)
        return;
    ResultadosPrueba &r = *resultados_;
    // Number and group are copied before the move, because the finals are read again during it and
    // destino can't be relied on afterwards. The check below compares these copies with the newly
    // selected final.
    const int numero = destino->numero, grupo = r.GrupoFinalDeManga(*destino);
    try {
        r.PasarAFinal(*origen, *destino, entradas, quitar);
        // A change leaves the target final selected, read again: with automatic validation its group is checked.
        if (TManga *final = FinalSeleccionada(); AutoValidacion && final && final->numero == numero &&
                                                 r.GrupoFinalDeManga(*final) == grupo)
            r.ValidarInscripciones(false, final, true, false);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    MostrarCambioFinales();
}

// Shared ending of the commands that change finals. The tree is refilled before the node is
// selected, since the selection needs the node's new item.
void TFrmPrueba::MostrarCambioFinales()
{
    // The finals were read again: the tree shows them and the final the model selected.
    const NodoCarrera *n = resultados_->Seleccionado();
    ActualizarListaInscripciones();
    RellenarArbol();
    SeleccionarNodo(n);
}

void TFrmPrueba::Editarresultado1Click()
{
    ResultadosPrueba &r = *resultados_;
    // The shown run and the row's entry, found by their keys.
    NodoCarrera *n = r.NodoDeClave(selloMostrado_.Nodo);
    // The run comes from the key of what the detail list shows, not from the model's selection, so
    // the edit goes to the run the user is looking at. Entry, run and view are then tested
    // together, and a missing one cancels the edit.
    TInscripcion *e = r.Inscripciones.Buscar(FilaActual().InscripcionId);
    if (Prueba().cerrada || vistaMostrada_ != VistaSerie || !n || !n->SerieNodo || !e)
        return;
    try {
        r.EditarResultado(*e, *n->SerieNodo);
    } catch (const std::exception &ex) {
        MostrarError(ex);
    }
    // The run shows its new order, with the same entry's row current.
    MostrarSeleccionado();
}

// Reads the four settings as they stand on the page. The simulation and the real generation both
// use it, so they start from the same values.
TAjustesFinales TFrmPrueba::AjustesFinalesPagina() const
{
    return AjustesFinales(EAccesoDirectoFinal->text(), EMinimoPilotosFinal->text(), EClasificadosAFinal->text(),
                          EPromocionSubFinal->text());
}

bool TFrmPrueba::PrepararFinalesActivo() const
{
    return resultados_->PrepararFinalesActivo;
}

// One button with three jobs, chosen by the view: from the heats classification it makes the
// finals, from a stage list the heats of the next stage, and from a finals group the next
// regrouped group. Each job asks first if it would replace existing data, and a refusal leaves
// before anything is generated.
void TFrmPrueba::BtnPrepararFinalesClick()
{
    ResultadosPrueba &r = *resultados_;
    if (!PrepararFinalesActivo())
        return;
    const NodoCarrera *nodo = r.Seleccionado();
    // Stays at -1 when nothing is selected or the node's list isn't a finals group. The value
    // picks the third branch below and also decides on the closing message.
    const int grupo = nodo ? r.IndiceGrupoFinal(nodo->Lista) : -1;
    NodoCarrera *destino = nullptr;
    try {
        r.RecargarReservaClub();
        if (r.TipoVista == VistaClasificacionMangas) {
            if (r.HayFinales(0) && !ConfirmarDeNuevo())
                return;
            // The race's results file as it stands before the finals go; a failure to write it stops nothing.
            try {
                r.GenerarJsonPrueba();
            } catch (const std::exception &e) {
                LogGestor(QStringLiteral("GenerarJsonPrueba: ") + platform::ExceptionText(e));
            }
            const bool hay = r.PrepararFinales(AjustesFinalesPagina());
            // Validation starts at the first final, and is skipped when no finals came out or the
            // race is in slot mode.
            if (hay && !r.ModoSlot())
                r.ValidarInscripciones(false, r.PrimeraFinal(0), true, false);
            destino = r.NodoFinales();
        } else if (r.TipoVista == VistaListaEtapa || r.TipoVista == VistaPremangas) {
            // The index counts from 0 and the +1 moves to the following stage: list 0 prepares
            // stage 1. A list that isn't found gives -1 + 1 = 0, refused by the test below, and
            // with NumEtapas() = 3 the last list, 2, gives 3, refused too.
            const int etapa = nodo ? r.IndiceListaEtapa(nodo->Lista) + 1 : 0;
            if (etapa < 1 || etapa >= r.NumEtapas())
                return;
            if (!r.MangasEtapa[size_t(etapa)].empty() &&
                platform::Prompt(platform::PromptKind::Question,
                                 Translate("¿Desea reiniciar la distribución de pilotos?. Se eliminará TODA la información de "
                                           "cualquier carrera disputada"),
                                 {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
                return;
            const bool hay = r.GenerarMangasEtapa(etapa, EPilotosSerie->text());
            // The entries are read again whether or not heats were made, since generating them may
            // have changed the stored data.
            CargarInscripciones();
            if (hay) {
                // The first argument is true here for heats and false in the branches for finals.
                // A stage left without heats passes a null heat.
                r.ValidarInscripciones(true, r.MangasEtapa[size_t(etapa)].empty() ? nullptr : r.MangasEtapa[size_t(etapa)].front().get(),
                                       true, false);
                // Q formats keep a list per stage, so the new stage's own list is opened; the
                // other formats open the common heats classification.
                NodoCarrera *n = r.EsFormatoQ() ? r.NodoDeLista(r.ListasEtapa[size_t(etapa)].get()) : r.NodoDeLista(&r.ClasificacionMangas);
                if (QTreeWidgetItem *item = ItemDeNodo(n))
                    item->setExpanded(true);
                SeleccionarNodo(n);
            }
            ActualizarEstadoComandos();
            // This branch has done its own refresh and returns, so the finals message at the end
            // isn't shown for heats.
            return;
        } else if (grupo >= 0) {
            if (r.HayFinales(grupo + 1) && !ConfirmarDeNuevo())
                return;
            // Group n feeds group n + 1: preparing from group 0 builds group 1, which is why the
            // question, the validation and the node to select all use grupo + 1.
            r.ReagruparFinales(grupo, AjustesFinalesPagina());
            if (TManga *m = r.PrimeraFinal(grupo + 1); m && !r.ModoSlot())
                r.ValidarInscripciones(false, m, true, false);
            destino = r.NodoGrupoFinal(grupo + 1);
        }
    } catch (const std::exception &e) {
        MostrarError(e);
        // Entries and tree as the database kept them.
        CargarInscripciones();
        return;
    }
    ActualizarListaInscripciones();
    RellenarArbol();
    if (QTreeWidgetItem *item = ItemDeNodo(destino))
        item->setExpanded(true);
    SeleccionarNodo(destino);
    // A negative group means the finals came from the heats classification; regrouping ends
    // without this message.
    if (grupo < 0)
        platform::ShowMessage(Translate("Finales listas para disputar"));
    ActualizarEstadoComandos();
}

}  // namespace manager
