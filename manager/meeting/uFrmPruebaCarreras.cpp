// The race meeting window's results page: the race tree, the detail list of the selected node, and the start of a
// run in the timing program.

#include "uFrmPrueba.h"

#include "ColoresFilas.h"
#include "FicheroSerie.h"
#include "LanzadorCarrera.h"
#include "ResultadosPrueba.h"

#include "Exception.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uEnvioWeb.h"
#include "uFormatW.h"
#include "VclColor.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <optional>

namespace manager {

using platform::Translate;

namespace {

// A tree item keeps the key of its node, a detail row the ids of its entry and result: a command finds them when it
// acts, in whatever the window holds by then.
constexpr int RolLista = Qt::UserRole, RolManga = Qt::UserRole + 1, RolSerie = Qt::UserRole + 2, RolImagen = Qt::UserRole + 3;
constexpr int RolInscripcion = Qt::UserRole, RolConResultado = Qt::UserRole + 1, RolTipo = Qt::UserRole + 2,
              RolGrupo = Qt::UserRole + 3, RolNumero = Qt::UserRole + 4;

QIcon IconoNodo(int imagen) { return imagen == 1 ? IconoHecho() : imagen == 0 ? IconoPendiente() : QIcon(); }

void AnadirItems(const ResultadosPrueba &r, QTreeWidgetItem *padre, QTreeWidget *arbol,
                 const std::vector<std::unique_ptr<NodoCarrera>> &nodos)
{
    for (const auto &n : nodos) {
        auto *item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(arbol);
        item->setText(0, n->Texto);
        item->setIcon(0, IconoNodo(n->Imagen));
        item->setData(0, RolImagen, n->Imagen);
        const ClaveNodo clave = r.ClaveDe(n.get());
        item->setData(0, RolLista, clave.lista);
        item->setData(0, RolManga, clave.manga);
        item->setData(0, RolSerie, clave.serie);
        AnadirItems(r, item, arbol, n->Hijos);
    }
}

}  // namespace

ClaveNodo TFrmPrueba::ClaveDeItem(const QTreeWidgetItem *item)
{
    if (!item)
        return {};
    return {item->data(0, RolLista).toInt(), item->data(0, RolManga).toInt(), item->data(0, RolSerie).toInt()};
}

NodoCarrera *TFrmPrueba::NodoDeItem(const QTreeWidgetItem *item) const
{
    return item ? resultados_->NodoDeClave(ClaveDeItem(item)) : nullptr;
}

NodoCarrera *TFrmPrueba::NodoSeleccionado() const { return NodoDeItem(TVCarreras->currentItem()); }

QTreeWidgetItem *TFrmPrueba::ItemDeClave(const ClaveNodo &clave) const
{
    if (clave.lista < 0)
        return nullptr;
    for (QTreeWidgetItemIterator it(TVCarreras); *it; ++it)
        if (ClaveDeItem(*it) == clave)
            return *it;
    return nullptr;
}

QTreeWidgetItem *TFrmPrueba::ItemDeNodo(const NodoCarrera *nodo) const
{
    return nodo ? ItemDeClave(resultados_->ClaveDe(nodo)) : nullptr;
}

FilaDetalle TFrmPrueba::FilaDeItem(const QTreeWidgetItem *item)
{
    FilaDetalle f;
    if (!item)
        return f;
    f.InscripcionId = item->data(0, RolInscripcion).toInt();
    f.ConResultado = item->data(0, RolConResultado).toBool();
    f.TipoCarrera = item->data(0, RolTipo).toInt();
    f.Grupo = item->data(0, RolGrupo).toInt();
    f.NumeroCarrera = item->data(0, RolNumero).toInt();
    return f;
}

FilaDetalle TFrmPrueba::FilaActual() const
{
    if (QTreeWidgetItem *item = LVDetalle->currentItem())
        return FilaDeItem(item);
    const QList<QTreeWidgetItem *> seleccion = LVDetalle->selectedItems();
    return FilaDeItem(seleccion.isEmpty() ? nullptr : seleccion.first());
}

const TResultadoCarrera *TFrmPrueba::ResultadoDeFila(const FilaDetalle &fila) const
{
    return resultados_->ResultadoDeFila(selloMostrado_.Lista, fila);
}

void TFrmPrueba::SeleccionarNodo(const NodoCarrera *nodo)
{
    QTreeWidgetItem *item = ItemDeNodo(nodo);
    if (!item)
        return;
    if (item == TVCarreras->currentItem())
        TVCarrerasChange();
    else
        TVCarreras->setCurrentItem(item);
}

bool TFrmPrueba::Ocupada() const
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() || !isEnabled() || lanzando_ || ordenEnCurso_;
}

void TFrmPrueba::PedirMostrarDeNuevo()
{
    if (mostrarPedido_)
        return;
    mostrarPedido_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            mostrarPedido_ = false;
            if (Ocupada()) {
                QTimer::singleShot(200, this, &TFrmPrueba::PedirMostrarDeNuevo);
                return;
            }
            MostrarDeNuevo();
        },
        Qt::QueuedConnection);
}

void TFrmPrueba::MostrarDeNuevo()
{
    const ResultadosPrueba &r = *resultados_;
    if (arbolMostrado_ != r.VersionArbol())
        RellenarArbol();
    if (inscripcionesMostradas_ != r.VersionInscripciones())
        FiltrarInscripciones();
    QTreeWidgetItem *actual = TVCarreras->currentItem();
    if (ClaveDeItem(actual) != selloMostrado_.Nodo || r.Caducada(selloMostrado_))
        MostrarNodo(NodoDeItem(actual));
}

void TFrmPrueba::ActualizarSerie(int serieId)
{
    // The run's results are in the database: everything is read again, and the operator's node stays selected
    // and is shown again from there.
    ResultadosPrueba &r = *resultados_;
    if (Ocupada()) {
        // They are read again once the dialog, print or launch under way is over: its command may hold the race's
        // heats and lists. The run's file is written now, for the upload that may follow.
        try {
            r.GenerarJsonSerie(serieId);
        } catch (const std::exception &e) {
            MostrarError(e);
        }
        QTimer::singleShot(200, this, [this, serieId] { ActualizarSerie(serieId); });
        return;
    }
    try {
        r.Recargar();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    RellenarArbol();
    FiltrarInscripciones();
    bool clasificacion = false;
    if (serieId > 0) {
        try {
            // The run's file is written for an upload that may follow, whatever node is shown.
            r.GenerarJsonSerie(serieId);
            // Without the automatic upload a classification takes the run in: the finals' when the first group has
            // finals, else the qualifying one.
            if (!EnvioWeb || !EnvioWeb->SubirAutomaticamente()) {
                const bool finales = r.HayFinales(0);
                r.MostrarClasificacion(finales ? EtapaFinales : EtapaMangas,
                                       finales ? &r.ClasificacionFinales : &r.ClasificacionMangas);
                clasificacion = true;
            }
        } catch (const std::exception &e) {
            MostrarError(e);
        }
    }
    if (NodoSeleccionado())
        TVCarrerasChange();
    else if (clasificacion)
        SeleccionarNodo(r.NodoDeLista(r.HayFinales(0) ? &r.ClasificacionFinales : &r.ClasificacionMangas));
    else
        MostrarDeNuevo();
    ActualizarEstadoComandos();
}

void TFrmPrueba::Traducir()
{
    platform::RetraducirVentana(this);
    platform::AnchoMinimoTitulos(LVInscripcion);
    LlenarCodigos();
    const QHash<int, QString> puntuaciones = resultados_->Datos().NombresPuntuaciones();
    for (QComboBox *c : {CBPuntuacionMangas, CBPuntuacionFinales})
        platform::RenombrarEntradas(c, puntuaciones);
    // The entries, the tree and the shown results are made again, with the same node selected.
    CargarInscripciones();
    if (NodoSeleccionado())
        TVCarrerasChange();
}

void TFrmPrueba::RellenarArbol()
{
    // The node selected before is selected again when the new tree has it.
    const ClaveNodo actual = ClaveDeItem(TVCarreras->currentItem());
    QSignalBlocker bloqueo(TVCarreras);
    TVCarreras->clear();
    AnadirItems(*resultados_, nullptr, TVCarreras, resultados_->Arbol());
    TVCarreras->expandAll();
    if (QTreeWidgetItem *item = ItemDeClave(actual))
        TVCarreras->setCurrentItem(item);
    arbolMostrado_ = resultados_->VersionArbol();
}

void TFrmPrueba::RefrescarItems()
{
    QSignalBlocker bloqueo(TVCarreras);
    QTreeWidgetItem *actual = nullptr;
    for (QTreeWidgetItemIterator it(TVCarreras); *it; ++it) {
        const NodoCarrera *n = NodoDeItem(*it);
        if (!n)
            continue;
        // Only what changed: each change makes the view lay out its rows again.
        if ((*it)->text(0) != n->Texto)
            (*it)->setText(0, n->Texto);
        if ((*it)->data(0, RolImagen).toInt() != n->Imagen) {
            (*it)->setIcon(0, IconoNodo(n->Imagen));
            (*it)->setData(0, RolImagen, n->Imagen);
        }
        if (n == resultados_->Seleccionado())
            actual = *it;
    }
    if (actual && actual != TVCarreras->currentItem())
        TVCarreras->setCurrentItem(actual);
}

void TFrmPrueba::BtnImprimirClick()
{
    Imprimir([this](ResultadosPrueba &r, QWidget *padre) { Servicios().Imprimir(r, padre); });
}

QString TFrmPrueba::BtnVerResumenClick()
{
    const NodoCarrera *nodo = resultados_->Seleccionado();
    if (!nodo || !nodo->SerieNodo)
        return {};
    const TSerie &serie = *nodo->SerieNodo;
    // The session's lap file lies beside the run's race file.
    QString fichero = NombreFicheroSerie(*resultados_, RutaCarpetaPrueba(false), serie);
    fichero = fichero.left(fichero.size() - 3) + QStringLiteral("dat");
    if (!Servicios().VerVueltas(serie.carrera_id, fichero, Prueba().nombre + QLatin1Char(' ') + resultados_->TituloDetalle))
        platform::ShowError(Translate("Error cargando fichero de datos"));
    return fichero;
}

void TFrmPrueba::Imprimir(const std::function<void(ResultadosPrueba &, QWidget *)> &imprimir)
{
    // The window stays disabled while printing; the dialogs and the preview belong to the main window.
    QPointer<QWidget> foco = window()->focusWidget();
    if (!foco || !isAncestorOf(foco))
        foco = focusWidget();
    setEnabled(false);
    try {
        imprimir(*resultados_, window() == this ? nullptr : window());
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    setEnabled(true);
    // Disabled, the window lost its place in the workspace to another one: it takes it back. Its widget that had the
    // focus takes that back too, else the main window, activated again once the preview has gone, gave the focus to
    // where it moved and brought that window to the front.
    if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()); marco && marco->mdiArea())
        marco->mdiArea()->setActiveSubWindow(marco);
    if (foco && foco->isEnabled() && foco->isVisible())
        foco->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
    // A print may leave another node selected: the tree and the list follow it.
    if (NodoCarrera *nodo = resultados_->Seleccionado(); nodo && nodo != NodoSeleccionado())
        SeleccionarNodo(nodo);
    else {
        MostrarDetalle();
        ActualizarEstadoComandos();
    }
}

void TFrmPrueba::TVCarrerasChange()
{
    if (NodoCarrera *nodo = NodoSeleccionado())
        MostrarNodo(nodo);
}

void TFrmPrueba::MostrarNodo(NodoCarrera *nodo)
{
    try {
        resultados_->Seleccionar(nodo);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    RefrescarItems();
    MostrarDetalle();
    ActualizarEstadoComandos();
}

void TFrmPrueba::LVDetalleDblClick()
{
    QTreeWidgetItem *item = LVDetalle->currentItem();
    if (!item)
        return;
    if (vistaMostrada_ == VistaSerie) {
        Editarresultado1Click();
        return;
    }
    try {
        resultados_->DobleClicDetalle(FilaDeItem(item).InscripcionId);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

void TFrmPrueba::MostrarSeleccionado()
{
    NodoCarrera *nodo = NodoSeleccionado();
    if (nodo && nodo == resultados_->Seleccionado()) {
        RefrescarItems();
        MostrarDetalle();
        ActualizarEstadoComandos();
    } else {
        BtnActualizarVistaCarreraClick();
    }
}

QList<FilaDetalle> TFrmPrueba::FilasSeleccionadas() const
{
    QList<FilaDetalle> filas;
    for (int i = 0; i < LVDetalle->topLevelItemCount(); ++i)
        if (LVDetalle->topLevelItem(i)->isSelected())
            filas << FilaDeItem(LVDetalle->topLevelItem(i));
    return filas;
}

void TFrmPrueba::MostrarDetalle()
{
    const ResultadosPrueba &r = *resultados_;
    const TablaDetalle &tabla = r.Detalle;
    // The same node shown again keeps its current and selected rows, by their ids.
    auto mismaFila = [](const FilaDetalle &a, const FilaDetalle &b) {
        return a.InscripcionId == b.InscripcionId && a.ConResultado == b.ConResultado && a.TipoCarrera == b.TipoCarrera &&
               a.Grupo == b.Grupo && a.NumeroCarrera == b.NumeroCarrera;
    };
    const bool mismoNodo = tabla.Sello.Nodo == selloMostrado_.Nodo;
    const QList<FilaDetalle> seleccion = mismoNodo ? FilasSeleccionadas() : QList<FilaDetalle>();
    const std::optional<FilaDetalle> actual =
        mismoNodo && LVDetalle->currentItem() ? std::optional<FilaDetalle>(FilaActual()) : std::nullopt;
    selloMostrado_ = tabla.Sello;
    vistaMostrada_ = r.TipoVista;
    PanelTituloManga->setText(r.TituloDetalle);
    lVueltaRapida->setText(r.VueltaRapida.isEmpty() ? QStringLiteral("---") : r.VueltaRapida);
    lPilotoVueltaRapida->setText(r.VueltaRapida.isEmpty() ? QStringLiteral("---") : r.PilotoVueltaRapida);
    LVDetalle->setUpdatesEnabled(false);
    LVDetalle->clear();
    QStringList titulos;
    // The titles name the columns in the source language; the heading shows them in the user's.
    for (const ColumnaDetalle &c : tabla.Columnas)
        titulos << Translate(c.Titulo);
    LVDetalle->setColumnCount(int(titulos.size()));
    LVDetalle->setHeaderLabels(titulos);
    for (int i = 0; i < int(tabla.Columnas.size()); ++i) {
        const ColumnaDetalle &c = tabla.Columnas[size_t(i)];
        // A column is never narrower than its heading.
        LVDetalle->setColumnWidth(i, std::max(c.Ancho, platform::AnchoTituloColumna(LVDetalle, titulos[i])));
        LVDetalle->setColumnHidden(i, c.Ancho == 0);
        LVDetalle->headerItem()->setTextAlignment(i, c.Alineacion | Qt::AlignVCenter);
    }
    // Rows whose drivers go straight to the final stand out in the classifications.
    const int acceso = Prueba().Pilotos_acceso_directo_final;
    const bool clasificacion = r.TipoVista == VistaClasificacionMangas || (r.TipoVista == VistaNinguna && r.EsFormatoQ());
    QList<QTreeWidgetItem *> items;
    for (int fila = 0; fila < int(tabla.Filas.size()); ++fila) {
        const FilaDetalle &f = tabla.Filas[size_t(fila)];
        auto *item = new QTreeWidgetItem(f.Celdas);
        for (int i = 0; i < int(tabla.Columnas.size()); ++i)
            item->setTextAlignment(i, tabla.Columnas[size_t(i)].Alineacion | Qt::AlignVCenter);
        if (f.Imagen >= 0)
            item->setIcon(0, IconoConflicto());
        const TInscripcion *e = r.Inscripciones.Buscar(f.InscripcionId);
        const QColor base = ColorFila(fila);
        QColor fondo = base, texto = Qt::black;
        bool negrita = false;
        if (clasificacion) {
            // The drivers that go straight to the final: bold on the shaded colour.
            negrita = fila < acceso;
            fondo = negrita ? Sombreado(base) : base;
            texto = negrita ? Qt::black : QColor(0x60, 0x60, 0x60);
            if (e && e->Conflicto)
                texto = Qt::red;
        } else if (r.TipoVista == VistaClasificacionFinales) {
            const TResultadoCarrera *resultado = r.ResultadoDeFila(tabla.Sello.Lista, f);
            const bool enFinal = resultado && resultado->grupo == 1;
            fondo = enFinal ? Sombreado(base) : base;
            texto = enFinal ? Qt::black : QColor(0x60, 0x60, 0x60);
            // The pole sitter in blue, a conflict in red.
            if (e && e->posicion_para_final == 1)
                texto = Qt::blue;
            if (e && e->Conflicto)
                texto = Qt::red;
        }
        // A disqualified result, in any classification or run.
        if (f.Descalificada) {
            fondo = Qt::red;
            texto = Qt::white;
        }
        QFont fuente = LVDetalle->font();
        fuente.setBold(negrita);
        for (int i = 0; i < int(tabla.Columnas.size()); ++i) {
            item->setBackground(i, fondo);
            item->setForeground(i, texto);
            if (negrita)
                item->setFont(i, fuente);
        }
        // A heat's transponder and frequency cells: each in the colour of the group of entries it clashes with.
        if ((r.TipoVista == VistaManga || r.TipoVista == VistaFinal) && e) {
            const std::pair<int, platform::TColor> celdas[] = {{2, e->ColorConflictoTransponder}, {3, e->ColorConflictoFrecuencia}};
            for (const auto &[columna, color] : celdas)
                if (columna < int(tabla.Columnas.size()) && color != 0) {
                    item->setBackground(columna, platform::ToQColor(color));
                    item->setForeground(columna, Qt::white);
                }
        }
        item->setData(0, RolInscripcion, f.InscripcionId);
        item->setData(0, RolConResultado, f.ConResultado);
        item->setData(0, RolTipo, f.TipoCarrera);
        item->setData(0, RolGrupo, f.Grupo);
        item->setData(0, RolNumero, f.NumeroCarrera);
        items << item;
    }
    LVDetalle->addTopLevelItems(items);
    // A disqualified result's place carries its mark, which the place's narrow column must show whole.
    for (const FilaDetalle &f : tabla.Filas)
        if (f.Descalificada && !f.Celdas.isEmpty() && !tabla.Columnas.empty() && tabla.Columnas[0].Ancho > 0)
            LVDetalle->setColumnWidth(0, std::max(LVDetalle->columnWidth(0), LVDetalle->fontMetrics().horizontalAdvance(f.Celdas[0]) + 16));
    for (QTreeWidgetItem *item : std::as_const(items)) {
        const FilaDetalle f = FilaDeItem(item);
        if (actual && mismaFila(f, *actual))
            LVDetalle->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        for (const FilaDetalle &s : seleccion)
            if (mismaFila(f, s))
                item->setSelected(true);
    }
    LVDetalle->setUpdatesEnabled(true);
}

void TFrmPrueba::BtnActualizarVistaCarreraClick()
{
    if (NodoSeleccionado())
        TVCarrerasChange();
}

void TFrmPrueba::SeleccionarVista(int vista)
{
    if (resultados_->TipoVista == vista)
        return;
    const int raiz = vista == VistaClasificacionMangas ? 1 : vista == VistaClasificacionFinales ? 2 : vista == VistaPremangas ? 0 : -1;
    if (raiz >= 0 && raiz < int(resultados_->Arbol().size()))
        SeleccionarNodo(resultados_->Arbol()[size_t(raiz)].get());
}

void TFrmPrueba::PopupCarreraPopup()
{
    const ResultadosPrueba &r = *resultados_;
    const bool abierta = !Prueba().cerrada;
    const int vista = r.TipoVista;
    QTreeWidgetItem *item = LVDetalle->currentItem();
    const FilaDetalle fila = FilaDeItem(item);
    const bool seleccion = item != nullptr;
    const NodoCarrera *nodo = r.Seleccionado();
    const bool serieDeFinal = vista == VistaSerie && nodo && nodo->SerieNodo && nodo->SerieNodo->Manga.tipo_carrera == 1;
    auto accion = [this](const char *nombre) { return findChild<QAction *>(QString::fromLatin1(nombre)); };
    accion("Ordenarporclasificacin1")->setVisible(abierta && vista == VistaManga);
    accion("Web1")->setVisible(vista == VistaSerie);
    accion("Editarpuntos1")->setVisible(vista == VistaClasificacionFinales && seleccion);
    accion("Editarpuntos1")->setEnabled(!abierta);
    accion("Pasaramanga1")->setVisible(abierta && vista == VistaManga && seleccion);
    for (const char *n : {"Eliminardefinal1", "Pasarafinal1", "Aadirafinal1"})
        accion(n)->setVisible(abierta && vista == VistaFinal && seleccion);
    const bool editar = abierta && vista == VistaSerie && seleccion;
    accion("Editarresultado1")->setVisible(editar);
    accion("Aplicarpromociones1")->setVisible(abierta && serieDeFinal);
    QAction *descalificar = accion("DescalificarCalificar1");
    descalificar->setVisible(editar || vista == VistaClasificacionFinales);
    const TResultadoCarrera *resultado = vista == VistaClasificacionFinales ? ResultadoDeFila(fila) : nullptr;
    const bool descalificado = item && ((resultado && resultado->descalificado) ||
                                        (vista == VistaSerie && item->text(LVDetalle->columnCount() - 1) == QLatin1String("X")));
    descalificar->setText(descalificado ? Translate("&Calificar") : Translate("&Descalificar"));
    const bool deManga = vista == VistaManga || vista == VistaFinal || vista == VistaSerie;
    QAction *ver = accion("DetallesInscripcin1");
    ver->setVisible(item && r.Inscripciones.Buscar(fila.InscripcionId) && deManga);
    ver->setEnabled(Servicios().Disponible(TServicioPrueba::DialogoInscripcion));
    accion("Llamararecogecoches1")->setVisible(abierta && deManga);
}

void TFrmPrueba::DetallesInscripcin1Click()
{
    const ResultadosPrueba &r = *resultados_;
    NodoCarrera *nodo = r.Seleccionado();
    TInscripcion *e = r.Inscripciones.Buscar(FilaActual().InscripcionId);
    if (!nodo || !e)
        return;
    int tipo = 0;
    if ((r.TipoVista == VistaManga || r.TipoVista == VistaFinal) && nodo->MangaNodo)
        tipo = nodo->MangaNodo->tipo_carrera;
    else if (r.TipoVista == VistaSerie && nodo->SerieNodo)
        tipo = nodo->SerieNodo->Manga.tipo_carrera;
    else
        return;
    // The Qn round of the heat: the number after "Q" in its parent's caption.
    int indice = 1;
    const NodoCarrera *padre = nodo->tipo == NodoCarrera::Serie && nodo->Padre ? nodo->Padre->Padre : nodo->Padre;
    if (padre && padre->Texto.startsWith(QLatin1Char('Q')))
        indice = std::max(1, padre->Texto.mid(1).toInt());
    EditarInscripcion(*e, tipo, indice);
    // The entries were read again: the same node, found by its key, shows them.
    BtnActualizarVistaCarreraClick();
}

// ---------------------------------------------------------------------------------------------------------------
// Starting a run

void TFrmPrueba::BtnIniciarSerieClick()
{
    NodoCarrera *nodo = NodoSeleccionado();
    if (lanzando_ || !nodo || nodo->tipo != NodoCarrera::Serie || !nodo->SerieNodo)
        return;
    const ClaveNodo clave = resultados_->ClaveDe(nodo);
    TSerie *serie = nodo->SerieNodo;
    TDatos &datos = resultados_->Datos();
    if (Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
        return;
    }
    QString ruta;
    bool automatico = false;
    try {
        if (datos.SerieTieneResultados(*serie)) {
            if (platform::Prompt(platform::PromptKind::Question,
                                 FormatW(Translate("¿Desea reabrir la carrera %s - Serie %d? Ya se ha disputado"),
                                         {serie->Manga.Nombre(), serie->numero_carrera}),
                                 {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
                return;
            // While the question was open an update may have read the tree again.
            nodo = resultados_->NodoDeClave(clave);
            if (!nodo || !nodo->SerieNodo)
                return;
            serie = nodo->SerieNodo;
        } else {
            datos.ReiniciarResultadosSerie(*serie);
        }
        const QString carpeta = RutaCarpetaPrueba(true);
        if (carpeta.isEmpty())
            throw platform::Exception(ComprobarNombreCarpeta(Prueba().nombre));
        ruta = NombreFicheroSerie(*resultados_, carpeta, *serie);
        TFicheroSerie fichero(*resultados_);
        automatico = fichero.InicioAutomatico(*serie);
        fichero.Escribir(*serie, ruta, [this](TInscripcion &e) { ActualizarItemInscripcion(e); });
    } catch (const std::exception &e) {
        platform::ShowError(FormatW(Translate("No se ha podido generar el fichero de configuración \"%s\""), {ruta}) +
                            QStringLiteral(". ") + platform::ExceptionText(e));
        return;
    }
    resultados_->PrimeraCarga = false;
    const int carreraId = serie->carrera_id;
    BtnActualizarVistaCarreraClick();
    lanzando_ = true;
    ActualizarEstadoComandos();
    LanzarCarrera(Servicios(), ruta, automatico ? LanzarCarreraAutomatica : LanzarCarreraNormal);
    lanzando_ = false;
    // The wait for the pipe may have let an update rebuild the tree: the run is found again by its id.
    if (NodoCarrera *n = resultados_->NodoDeSerie(carreraId); n && n != NodoSeleccionado())
        SeleccionarNodo(n);
    else
        BtnActualizarVistaCarreraClick();
}

bool TFrmPrueba::IniciarCarrera(int carreraId)
{
    NodoCarrera *nodo = resultados_->NodoDeSerie(carreraId);
    if (!nodo)
        return false;
    PageControl1->setCurrentIndex(2);
    SeleccionarNodo(nodo);
    BtnIniciarSerieClick();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Dragging rows of a heat

bool TFrmPrueba::PuedeSoltarEnArbol(QTreeWidgetItem *destino) const
{
    return destino && resultados_->PuedeSoltarEnManga(NodoDeItem(destino)) && !InscripcionesDetalleSeleccionadas().isEmpty();
}

void TFrmPrueba::SoltarEnArbol(QTreeWidgetItem *destino)
{
    if (PuedeSoltarEnArbol(destino))
        MoverAMangaClick(NodoDeItem(destino));
}

void TFrmPrueba::MoverAMangaClick(const NodoCarrera *destino)
{
    ResultadosPrueba &r = *resultados_;
    NodoCarrera *origen = r.Seleccionado();
    const QList<TInscripcion *> entradas = InscripcionesDetalleSeleccionadas();
    if (!r.PuedeSoltarEnManga(destino) || entradas.isEmpty())
        return;
    // Between finals a drop is "Pasar a final", its questions and automatic validation included.
    if (origen->MangaNodo->tipo_carrera == 1) {
        PasarAFinalClick(destino->MangaNodo->numero, true);
        return;
    }
    const ClaveManga clave = ClaveDeManga(*origen->MangaNodo);
    try {
        r.MoverAManga(*origen->MangaNodo, *destino->MangaNodo, entradas);
        CargarInscripciones();
        r.RefrescarClasificaciones();
        FiltrarInscripciones();
        ActualizarListaInscripciones();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    SeleccionarManga(clave);
}

TFrmPrueba::ClaveManga TFrmPrueba::ClaveDeManga(const TManga &manga) const
{
    return {manga.tipo_carrera, manga.numero, resultados_->EtapaDeManga(manga)};
}

void TFrmPrueba::SeleccionarManga(const ClaveManga &clave)
{
    const ResultadosPrueba &r = *resultados_;
    const NodoCarrera *nodo = r.BuscarNodo([&](const NodoCarrera &n) {
        return n.tipo == NodoCarrera::Manga && n.MangaNodo && n.MangaNodo->tipo_carrera == clave.tipo &&
               n.MangaNodo->numero == clave.numero && (clave.tipo == 1 || r.EtapaDeManga(*n.MangaNodo) == clave.etapa);
    });
    SeleccionarNodo(nodo);
    if (QTreeWidgetItem *item = ItemDeNodo(nodo))
        TVCarreras->scrollToItem(item);
}

void TFrmPrueba::SoltarEnDetalle(int fila)
{
    ResultadosPrueba &r = *resultados_;
    NodoCarrera *nodo = r.Seleccionado();
    if (Prueba().cerrada || r.TipoVista != VistaManga || !nodo || !nodo->MangaNodo)
        return;
    // The selected rows, in their order, go in front of the row dropped on; the others keep theirs.
    QList<TInscripcion *> quedan, movidas;
    int antes = 0;
    for (int i = 0; i < LVDetalle->topLevelItemCount(); ++i) {
        TInscripcion *e = r.Inscripciones.Buscar(FilaDeItem(LVDetalle->topLevelItem(i)).InscripcionId);
        if (!e || !nodo->MangaNodo->Contiene(e))
            continue;
        if (LVDetalle->topLevelItem(i)->isSelected()) {
            movidas << e;
        } else {
            quedan << e;
            if (fila >= 0 && i < fila)
                ++antes;
        }
    }
    if (movidas.isEmpty())
        return;
    const int donde = fila < 0 ? int(quedan.size()) : antes;
    QList<TInscripcion *> orden = quedan.mid(0, donde) + movidas + quedan.mid(donde);
    // Rows of an older view of the heat give no order of it: it is shown as it is now.
    if (orden.size() != nodo->MangaNodo->Inscripciones.size()) {
        BtnActualizarVistaCarreraClick();
        return;
    }
    try {
        r.ReordenarManga(*nodo->MangaNodo, orden);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    BtnActualizarVistaCarreraClick();
}

}  // namespace manager
