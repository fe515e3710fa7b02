// The race meeting window's tools of the results page: next run, regenerating the result files.

#include "uFrmPrueba.h"

#include "CursorEspera.h"
#include "FileDialogs.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "ResultadosPrueba.h"
#include "TextFile.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uEnvioWeb.h"
#include "uFormatW.h"
#include "uInscripcion.h"
#include "uManga.h"
#include "uResultadoCarrera.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QDir>
#include <QDropEvent>
#include <QInputDialog>
#include <QFileInfo>
#include <QTreeWidget>

namespace manager {

using platform::Translate;

void TFrmPrueba::ConectarHerramientasCarrera()
{
    // Pairs each menu action's object name with its handler. A new tool needs a line here and an
    // action of that name in the form; a name that isn't found is skipped.
    const std::pair<const char *, void (TFrmPrueba::*)()> herramientas[] = {
        {"Reparar1", &TFrmPrueba::Reparar1Click},
        {"Copiar2", &TFrmPrueba::Copiar2Click},
        {"ExportarHFAY1", &TFrmPrueba::ExportarHFAY1Click},
        {"Web1", &TFrmPrueba::EnviarWebClick},
        {"Aplicarpromociones1", &TFrmPrueba::AplicarPromocionesClick},
        {"Asignartransponders1", &TFrmPrueba::Asignartransponderspororden1Click},
        {"Llamararecogecoches1", &TFrmPrueba::Llamararecogecoches1Click},
        {"DescalificarCalificar1", &TFrmPrueba::Descalificar1Click},
        {"Editarpuntos1", &TFrmPrueba::Editarpuntos1Click},
        {"Ordenarporclasificacin1", &TFrmPrueba::Ordenar1Click}};
    for (const auto &[nombre, manejador] : herramientas) {
        QAction *a = findChild<QAction *>(QString::fromLatin1(nombre));
        if (!a)
            continue;
        a->setEnabled(true);
        connect(a, &QAction::triggered, this, manejador);
    }
    // "Pasar a &manga": the other heats under the selected heat's parent, listed when the menu opens.
    if (QAction *pasar = findChild<QAction *>(QStringLiteral("Pasaramanga1"))) {
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("Pasaramanga1Menu"));
        pasar->setMenu(menu);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // Emptied at each opening, before the tests, so a view with no heats to offer shows an
            // empty menu and not the list of an earlier selection.
            menu->clear();
            const ResultadosPrueba &r = *resultados_;
            const NodoCarrera *origen = r.Seleccionado();
            if (!origen || !origen->Padre || r.TipoVista != VistaManga)
                return;
            // The heat by its key: the tree may be read again before the item is chosen.
            for (const auto &n : origen->Padre->Hijos)
                if (r.PuedeSoltarEnManga(n.get()))
                    connect(menu->addAction(n->MangaNodo->Nombre()), &QAction::triggered, this,
                            [this, destino = r.ClaveDe(n.get())] { MoverAMangaClick(resultados_->NodoDeClave(destino)); });
        });
    }
    // Rows of a heat or final are dragged onto another heat or final of the tree, or within a heat.
    LVDetalle->setDragEnabled(true);
    LVDetalle->setDragDropMode(QAbstractItemView::DragDrop);
    // Dropping copies, so Qt doesn't remove the dragged rows from the list by itself; what a drop
    // changes is left to the window.
    LVDetalle->setDefaultDropAction(Qt::CopyAction);
    TVCarreras->setDragDropMode(QAbstractItemView::DropOnly);
    TVCarreras->viewport()->setAcceptDrops(true);
    // Qt delivers the drag events of a scrolling view to its viewport, so the filter has to sit
    // there and not on the tree or list itself.
    TVCarreras->viewport()->installEventFilter(this);
    LVDetalle->viewport()->installEventFilter(this);
    // The source of a drag and the points box are reached through function members, so the code
    // using them doesn't depend on a real drag or a modal dialog.
    OrigenArrastre = [](const QDropEvent &arrastre) { return arrastre.source(); };
    // Cancelling gives nullopt, which the caller can tell apart from an accepted empty text.
    PedirPuntos = [this](const QString &titulo, const QString &valor) -> std::optional<QString> {
        bool ok = false;
        const QString r = QInputDialog::getText(this, titulo, Translate("Puntos"), QLineEdit::Normal, valor, &ok);
        return ok ? std::optional<QString>(r) : std::nullopt;
    };
    // Shown only where they act: transponders on a heat or final of an open race, repair on a run of one.
    connect(PopupCarrera, &QMenu::aboutToShow, this, [this] {
        // Visibility is worked out at each opening of the menu, because the view and the race's
        // closed state change while the window is open.
        const int vista = resultados_->TipoVista;
        const bool abierta = !Prueba().cerrada;
        if (QAction *a = findChild<QAction *>(QStringLiteral("Asignartransponders1")))
            a->setVisible(abierta && (vista == VistaManga || vista == VistaFinal));
        if (QAction *a = findChild<QAction *>(QStringLiteral("Reparar1")))
            a->setVisible(abierta && vista == VistaSerie);
    });
}

// Switches the disqualification of the current row's entry. What the row's numbers mean depends on
// the view shown, so each view has its own branch, and any other combination returns without
// changes.
void TFrmPrueba::Descalificar1Click()
{
    ResultadosPrueba &r = *resultados_;
    const FilaDetalle f = FilaActual();
    if (Prueba().cerrada || f.InscripcionId <= 0)
        return;
    try {
        // The row names its result: a final's run in the finals classification, the shown run in a run's view.
        if (vistaMostrada_ == VistaClasificacionFinales && f.ConResultado) {
            // A false result means nothing was changed, so the refresh is skipped.
            if (!r.CambiarDescalificacionFinales(f.InscripcionId, f.Grupo, f.NumeroCarrera))
                return;
        } else if (vistaMostrada_ == VistaSerie && !f.ConResultado) {
            NodoCarrera *nodo = r.NodoDeClave(selloMostrado_.Nodo);
            // In a run's view the row's Grupo is matched against the heat's number, and its run
            // number against the shown run. If either differs, the row belongs to another run and
            // is ignored.
            if (!nodo || !nodo->SerieNodo || nodo->SerieNodo->numero_carrera != f.NumeroCarrera ||
                nodo->SerieNodo->Manga.numero != f.Grupo)
                return;
            if (!r.CambiarDescalificacion(f.InscripcionId, *nodo->SerieNodo))
                return;
        } else {
            return;
        }
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    BtnActualizarVistaCarreraClick();
}

void TFrmPrueba::Editarpuntos1Click()
{
    ResultadosPrueba &r = *resultados_;
    // Points are kept only on a closed race: an open one works them out again at every showing.
    if (!Prueba().cerrada || vistaMostrada_ != VistaClasificacionFinales)
        return;
    const int inscripcion = FilaActual().InscripcionId;
    const TInscripcion *e = r.Inscripciones.Buscar(inscripcion);
    if (!e)
        return;
    const QString actual = QString::number(e->puntos);
    const std::optional<QString> respuesta = PedirPuntos(FormatW(Translate("Nueva puntuación para %s"), {e->nombre}), actual);
    // Compared as text before any conversion: with 12 stored, "12" ends here, while "12 " goes on,
    // is trimmed and saves 12 again. An empty answer or "1.5" fails the integer conversion below
    // and changes nothing.
    if (!respuesta || *respuesta == actual)
        return;
    bool ok = false;
    const int puntos = respuesta->trimmed().toInt(&ok);
    if (!ok) {
        platform::ShowError(Translate("Valor de puntuación incorrecta. Puntos no asignados"));
        return;
    }
    try {
        // Found again: the entries may have been read again while the box was open.
        if (TInscripcion *entrada = r.Inscripciones.Buscar(inscripcion)) {
            entrada->puntos = puntos;
            entrada->Grabar(r.Datos().DB());
        }
    } catch (const std::exception &ex) {
        MostrarError(ex);
    }
    BtnActualizarVistaCarreraClick();
}

// Works on a selected heat of an open race; in the other views it does nothing.
void TFrmPrueba::Ordenar1Click()
{
    ResultadosPrueba &r = *resultados_;
    NodoCarrera *nodo = r.Seleccionado();
    if (Prueba().cerrada || r.TipoVista != VistaManga || !nodo || !nodo->MangaNodo)
        return;
    try {
        r.OrdenarMangaPorClasificacion(*nodo->MangaNodo);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    BtnActualizarVistaCarreraClick();
}

// Null when nothing is selected or the node isn't a run, so the run tools can test this one
// pointer.
TSerie *TFrmPrueba::SerieSeleccionada() const
{
    NodoCarrera *nodo = resultados_->Seleccionado();
    return nodo && nodo->tipo == NodoCarrera::Serie ? nodo->SerieNodo : nullptr;
}

void TFrmPrueba::Reparar1Click()
{
    TSerie *serie = SerieSeleccionada();
    if (!serie)
        return;
    try {
        resultados_->Datos().CompletarResultadosSerie(*serie, PruebaId());
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // Goes through the handling of a tree selection again, so the completed results are read and
    // shown without the user leaving the run.
    TVCarrerasChange();
}

void TFrmPrueba::Copiar2Click() { platform::ListViewAPortapapeles(LVDetalle, PanelTituloManga->text()); }

// Limited to runs whose heat has tipo_carrera 1, in an open race. Promotions are applied by
// working out the run's result with the flag set, and the detail list is then redrawn from it.
void TFrmPrueba::AplicarPromocionesClick()
{
    TSerie *serie = SerieSeleccionada();
    if (!serie || serie->Manga.tipo_carrera != 1 || Prueba().cerrada)
        return;
    try {
        resultados_->MostrarResultadoSerie(*serie, true);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    MostrarDetalle();
}

void TFrmPrueba::EnviarWebClick()
{
    TSerie *serie = SerieSeleccionada();
    if (!serie)
        return;
    // Declared after the test for a run, so the wait cursor covers the sending and goes away on
    // leaving the function, after an error too.
    CursorEspera espera;
    try {
        EnviarResultadosWeb(serie->carrera_id);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

void TFrmPrueba::Asignartransponderspororden1Click()
{
    NodoCarrera *nodo = resultados_->Seleccionado();
    if (!nodo || nodo->tipo != NodoCarrera::Manga || !nodo->MangaNodo)
        return;
    // The node's key is kept instead of its pointer, because the question below lets other events
    // through while it is open.
    const ClaveNodo claveNodo = resultados_->ClaveDe(nodo);
    if (platform::Prompt(platform::PromptKind::Warning,
                         Translate("Se reasignarán los transponders para los pilotos de la manga. ¿Desea continuar?"),
                         {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
        return;
    // Found again: the tree may have been read again while the question was open.
    nodo = resultados_->NodoDeClave(claveNodo);
    if (!nodo || !nodo->MangaNodo)
        return;
    // A second key, for the heat this time: reading the entries again below can replace the nodes,
    // and the heat must still be found at the end to select it.
    const ClaveManga clave = ClaveDeManga(*nodo->MangaNodo);
    try {
        resultados_->AsignarTranspondersPorOrden(*nodo->MangaNodo);
        CargarInscripciones();
        // The order matters: classifications are refreshed from the entries just loaded, then the
        // filter is applied, and the list is drawn last from its result.
        resultados_->RefrescarClasificaciones();
        FiltrarInscripciones();
        ActualizarListaInscripciones();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    SeleccionarManga(clave);
}

// Calls the drivers of the selected rows, or of the whole list when none is selected. Rows are
// walked from the top, so picking the third and then the first still calls the first one first. An
// empty text makes no call.
void TFrmPrueba::Llamararecogecoches1Click()
{
    if (Prueba().cerrada || !resultados_->Seleccionado())
        return;
    const QList<QTreeWidgetItem *> seleccion = LVDetalle->selectedItems();
    QList<const TInscripcion *> inscripciones;
    for (int i = 0; i < LVDetalle->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = LVDetalle->topLevelItem(i);
        if (!seleccion.isEmpty() && !seleccion.contains(item))
            continue;
        if (const TInscripcion *e = resultados_->Inscripciones.Buscar(FilaDeItem(item).InscripcionId))
            inscripciones << e;
    }
    const QString nombres = TextoLlamadaRecogecoches(inscripciones);
    if (!nombres.isEmpty())
        Servicios().LlamarRecogecoches(nombres);
}

void TFrmPrueba::ExportarHFAY1Click() { ExportarHFAY(); }

// With a path given it exports straight away; with an empty one it asks for the file, and
// cancelling the dialog ends the export.
void TFrmPrueba::ExportarHFAY(QString fichero)
{
    if (fichero.isEmpty())
        fichero = platform::SaveFileName(this, Translate("Exportar clasificación de finales (HFAY)"), RutaCarpetaPrueba(false),
                                         Translate("Archivos HTML (*.html);;Archivos de texto (*.txt);;Todos los archivos(*.*)"));
    if (fichero.isEmpty())
        return;
    // A name without a suffix gets .html: "finales" becomes "finales.html", while "finales.txt"
    // stays as typed.
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".html");
    QStringList lineas;
    try {
        // The finals classification shown from the database now: its rows are the lines.
        SeleccionarNodo(resultados_->NodoDeLista(&resultados_->ClasificacionFinales));
        // Selecting the node may not lead to the finals classification, so the view is tested
        // before its lines are taken.
        if (resultados_->TipoVista == VistaClasificacionFinales)
            lineas = resultados_->LineasHFAY();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    try {
        platform::SaveTextLines(fichero, lineas, platform::TextEncoding::Windows1252);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

void TFrmPrueba::RegenerarJsonCarrera()
{
    CursorEspera espera;
    // Painting is off while the files are regenerated, so the passing states of the model don't
    // flicker on screen. It is turned on again after the catch, which covers failures too, and
    // only then are tree and detail redrawn.
    TVCarreras->setUpdatesEnabled(false);
    LVDetalle->setUpdatesEnabled(false);
    try {
        resultados_->RegenerarJsonCarrera();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    TVCarreras->setUpdatesEnabled(true);
    LVDetalle->setUpdatesEnabled(true);
    RefrescarItems();
    MostrarDetalle();
}

// Finds the next run in the model, then its node, then its tree item. With no item to select,
// nothing is started.
void TFrmPrueba::IniciarSiguienteSerie(int tipoCarrera, int numero, int pierna)
{
    const TSerie *siguiente = resultados_->SiguienteSerie(tipoCarrera, numero, pierna);
    const NodoCarrera *nodo =
        siguiente ? resultados_->BuscarNodo([siguiente](const NodoCarrera &n) { return n.SerieNodo == siguiente; }) : nullptr;
    QTreeWidgetItem *item = ItemDeNodo(nodo);
    if (!item)
        return;
    // The item is made current first, because the start command works on the run selected in the
    // tree.
    TVCarreras->setCurrentItem(item);
    BtnIniciarSerieClick();
}

// Sends from the outside in: the championship and the event if they are new, then the race, then
// the run's file. Without a web object it throws, and callers are expected to show the error, as
// EnviarWebClick does.
void TFrmPrueba::EnviarResultadosWeb(int carreraId)
{
    if (!EnvioWeb)
        throw platform::Exception(QStringLiteral("The results account window is not available"));
    TPrueba &p = Prueba();
    TDatos &datos = resultados_->Datos();
    try {
        if (p.campeonato_id > 0) {
            // A race may name a championship that can't be loaded; that step is then left out and
            // the sending goes on.
            TCampeonato campeonato;
            if (campeonato.Cargar(datos.DB(), p.campeonato_id))
                EnvioWeb->PublicarCampeonatoSiNuevo(campeonato, campeonato.CarpetaEn(datos.Carpeta()));
        }
        if (p.Evento && !p.Evento->evento_id.isNull()) {
            p.Evento->ExportarJSON();
            EnvioWeb->PublicarEventoSiNuevo(*p.Evento);
        }
        EnvioWeb->EnviarPrueba(p.nombre, p.prueba_id, false);
        QString descripcion;
        QDateTime fecha;
        datos.DescripcionCarrera(carreraId, descripcion, fecha);
        // An invalid date, or one before 1900, is replaced by the current moment, so a run stored
        // with a date in 1899 is sent as run today.
        if (!fecha.isValid() || fecha.date().year() < 1900)
            fecha = QDateTime::currentDateTime();
        // The run's file is named after its id, so run 57 looks for 57.json in the race folder. If
        // it doesn't exist the run isn't sent, although the race already was.
        const QString fichero = QDir(RutaCarpetaPrueba(true)).filePath(QStringLiteral("%1.json").arg(carreraId));
        if (QFileInfo::exists(fichero))
            EnvioWeb->EnviarSerie(fichero, descripcion, fecha.date(), p.guid_code, carreraId);
    } catch (const std::exception &e) {
        // Rethrown as the platform's own exception carrying the same text, so callers get one type
        // whatever failed above.
        throw platform::Exception(platform::ExceptionText(e));
    }
}

}  // namespace manager
