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
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>

namespace manager {

using platform::Translate;

namespace {

NodoCarrera *NodoDe(const QTreeWidgetItem *item)
{
    return item ? reinterpret_cast<NodoCarrera *>(item->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QIcon IconoNodo(int imagen) { return imagen == 1 ? IconoHecho() : imagen == 0 ? IconoPendiente() : QIcon(); }

void AnadirItems(QTreeWidgetItem *padre, QTreeWidget *arbol, const std::vector<std::unique_ptr<NodoCarrera>> &nodos)
{
    for (const auto &n : nodos) {
        auto *item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(arbol);
        item->setText(0, n->Texto);
        item->setIcon(0, IconoNodo(n->Imagen));
        item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(n.get())));
        AnadirItems(item, arbol, n->Hijos);
    }
}

// The path of child indexes from the top of the tree.
QList<int> RutaItem(const QTreeWidgetItem *item)
{
    QList<int> ruta;
    for (; item; item = item->parent())
        ruta.prepend(item->parent() ? item->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(item))
                                    : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)));
    return ruta;
}

QTreeWidgetItem *ItemDeRuta(QTreeWidget *arbol, const QList<int> &ruta)
{
    QTreeWidgetItem *item = nullptr;
    for (int i : ruta) {
        QTreeWidgetItem *siguiente = item ? item->child(i) : arbol->topLevelItem(i);
        if (!siguiente)
            break;
        item = siguiente;
    }
    return item;
}


}  // namespace

NodoCarrera *TFrmPrueba::NodoSeleccionado() const { return NodoDe(TVCarreras->currentItem()); }

QTreeWidgetItem *TFrmPrueba::ItemDeNodo(const NodoCarrera *nodo) const
{
    if (!nodo)
        return nullptr;
    for (QTreeWidgetItemIterator it(TVCarreras); *it; ++it)
        if (NodoDe(*it) == nodo)
            return *it;
    return nullptr;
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

void TFrmPrueba::ActualizarSerie(int serieId)
{
    const QList<int> ruta = RutaItem(TVCarreras->currentItem());
    try {
        resultados_->Recargar();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    FiltrarInscripciones();
    RellenarArbol();
    QTreeWidgetItem *item = nullptr;
    if (serieId > 0)
        item = ItemDeNodo(resultados_->NodoDeSerie(serieId));
    if (!item && !ruta.isEmpty())
        item = ItemDeRuta(TVCarreras, ruta);
    if (item)
        SeleccionarNodo(NodoDe(item));
    ActualizarEstadoComandos();
}

void TFrmPrueba::Traducir()
{
    textos_.Retraducir(this);
    LlenarCodigos();
    // The entries, the tree and the shown results are made again, with the same node selected.
    const QList<int> ruta = RutaItem(TVCarreras->currentItem());
    CargarInscripciones();
    if (QTreeWidgetItem *item = ItemDeRuta(TVCarreras, ruta))
        SeleccionarNodo(NodoDe(item));
}

void TFrmPrueba::RellenarArbol()
{
    QSignalBlocker bloqueo(TVCarreras);
    TVCarreras->clear();
    AnadirItems(nullptr, TVCarreras, resultados_->Arbol());
    TVCarreras->expandAll();
    LVDetalle->clear();
    PanelTituloManga->clear();
}

void TFrmPrueba::RefrescarItems()
{
    QSignalBlocker bloqueo(TVCarreras);
    QTreeWidgetItem *actual = nullptr;
    for (QTreeWidgetItemIterator it(TVCarreras); *it; ++it) {
        const NodoCarrera *n = NodoDe(*it);
        if (!n)
            continue;
        (*it)->setText(0, n->Texto);
        (*it)->setIcon(0, IconoNodo(n->Imagen));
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
    setEnabled(false);
    try {
        imprimir(*resultados_, window() == this ? nullptr : window());
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    setEnabled(true);
    // Disabled, the window lost its place in the workspace to another one: it takes it back.
    if (auto *marco = qobject_cast<QMdiSubWindow *>(parentWidget()); marco && marco->mdiArea())
        marco->mdiArea()->setActiveSubWindow(marco);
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
    NodoCarrera *nodo = NodoSeleccionado();
    if (!nodo)
        return;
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
    if (resultados_->TipoVista == VistaSerie) {
        Editarresultado1Click();
        return;
    }
    try {
        resultados_->DobleClicDetalle(LVDetalle->indexOfTopLevelItem(item));
    } catch (const std::exception &e) {
        MostrarError(e);
    }
}

void TFrmPrueba::MostrarDetalle()
{
    const ResultadosPrueba &r = *resultados_;
    const TablaDetalle &tabla = r.Detalle;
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
        const int cabecera = LVDetalle->header()->fontMetrics().horizontalAdvance(titulos[i]) + 4 +
                             2 * LVDetalle->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, LVDetalle->header());
        LVDetalle->setColumnWidth(i, std::max(c.Ancho, cabecera));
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
        const QColor base = ColorFila(fila);
        QColor fondo = base, texto = Qt::black;
        if (clasificacion) {
            fondo = fila < acceso ? Sombreado(base) : base;
            texto = fila < acceso ? Qt::black : QColor(0x60, 0x60, 0x60);
        } else if (r.TipoVista == VistaClasificacionFinales) {
            const bool enFinal = f.Resultado && f.Resultado->grupo == 1;
            fondo = enFinal ? Sombreado(base) : base;
            texto = enFinal ? Qt::black : QColor(0x60, 0x60, 0x60);
            if (f.Resultado && f.Resultado->descalificado) {
                fondo = Qt::red;
                texto = Qt::white;
            }
        } else if (r.TipoVista == VistaSerie && f.Celdas.size() > 0 && f.Celdas.last() == QLatin1String("X")) {
            fondo = Qt::red;
            texto = Qt::white;
        }
        for (int i = 0; i < int(tabla.Columnas.size()); ++i) {
            item->setBackground(i, fondo);
            item->setForeground(i, texto);
        }
        if (f.Inscripcion && f.Inscripcion->Conflicto && (clasificacion || r.TipoVista == VistaClasificacionFinales))
            for (int i = 0; i < int(tabla.Columnas.size()); ++i)
                item->setForeground(i, Qt::red);
        items << item;
    }
    LVDetalle->addTopLevelItems(items);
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
    const int fila = item ? LVDetalle->indexOfTopLevelItem(item) : -1;
    const FilaDetalle *datosFila = fila >= 0 && fila < int(r.Detalle.Filas.size()) ? &r.Detalle.Filas[size_t(fila)] : nullptr;
    const bool seleccion = datosFila != nullptr;
    const NodoCarrera *nodo = r.Seleccionado();
    const bool serieDeFinal = vista == VistaSerie && nodo && nodo->SerieNodo && nodo->SerieNodo->Manga.tipo_carrera == 1;
    auto accion = [this](const char *nombre) { return findChild<QAction *>(QString::fromLatin1(nombre)); };
    accion("Ordenarporclasificacin1")->setVisible(abierta && vista == VistaManga);
    accion("Web1")->setVisible(vista == VistaSerie);
    accion("Editarpuntos1")->setVisible(vista == VistaClasificacionFinales && seleccion);
    accion("Pasaramanga1")->setVisible(abierta && vista == VistaManga && seleccion);
    for (const char *n : {"Eliminardefinal1", "Pasarafinal1", "Aadirafinal1"})
        accion(n)->setVisible(abierta && vista == VistaFinal && seleccion);
    const bool editar = abierta && vista == VistaSerie && seleccion;
    accion("Editarresultado1")->setVisible(editar);
    accion("Aplicarpromociones1")->setVisible(abierta && serieDeFinal);
    QAction *descalificar = accion("DescalificarCalificar1");
    descalificar->setVisible(editar || vista == VistaClasificacionFinales);
    const bool descalificado = datosFila && ((vista == VistaClasificacionFinales && datosFila->Resultado && datosFila->Resultado->descalificado) ||
                                             (vista == VistaSerie && datosFila->Celdas.value(datosFila->Celdas.size() - 1) == QLatin1String("X")));
    descalificar->setText(descalificado ? Translate("&Calificar") : Translate("&Descalificar"));
    const bool deManga = vista == VistaManga || vista == VistaFinal || vista == VistaSerie;
    QAction *ver = accion("DetallesInscripcin1");
    ver->setVisible(datosFila && datosFila->Inscripcion && deManga);
    ver->setEnabled(Servicios().Disponible(TServicioPrueba::DialogoInscripcion));
    accion("Llamararecogecoches1")->setVisible(abierta && deManga);
}

void TFrmPrueba::DetallesInscripcin1Click()
{
    const ResultadosPrueba &r = *resultados_;
    QTreeWidgetItem *item = LVDetalle->currentItem();
    const int fila = item ? LVDetalle->indexOfTopLevelItem(item) : -1;
    NodoCarrera *nodo = r.Seleccionado();
    if (fila < 0 || fila >= int(r.Detalle.Filas.size()) || !nodo || !r.Detalle.Filas[size_t(fila)].Inscripcion)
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
    const QList<int> ruta = RutaItem(TVCarreras->currentItem());
    EditarInscripcion(*r.Detalle.Filas[size_t(fila)].Inscripcion, tipo, indice);
    if (QTreeWidgetItem *mismo = ItemDeRuta(TVCarreras, ruta))
        SeleccionarNodo(NodoDe(mismo));
}

// ---------------------------------------------------------------------------------------------------------------
// Starting a run

void TFrmPrueba::BtnIniciarSerieClick()
{
    NodoCarrera *nodo = NodoSeleccionado();
    if (lanzando_ || !nodo || nodo->tipo != NodoCarrera::Serie || !nodo->SerieNodo)
        return;
    TSerie &serie = *nodo->SerieNodo;
    TDatos &datos = resultados_->Datos();
    if (Prueba().cerrada) {
        platform::ShowWarning(Translate("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
        return;
    }
    QString ruta;
    bool automatico = false;
    try {
        if (datos.SerieTieneResultados(serie)) {
            if (platform::Prompt(platform::PromptKind::Question,
                                 FormatW(Translate("¿Desea reabrir la carrera %s - Serie %d?. Ya se ha disputado"),
                                         {serie.Manga.Nombre(), serie.numero_carrera}),
                                 {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
                return;
        } else {
            datos.ReiniciarResultadosSerie(serie);
        }
        const QString carpeta = RutaCarpetaPrueba(true);
        if (carpeta.isEmpty())
            throw platform::Exception(ComprobarNombreCarpeta(Prueba().nombre));
        ruta = NombreFicheroSerie(*resultados_, carpeta, serie);
        TFicheroSerie fichero(*resultados_);
        automatico = fichero.InicioAutomatico(serie);
        fichero.Escribir(serie, ruta, [this](TInscripcion &e) { ActualizarItemInscripcion(e); });
    } catch (const std::exception &e) {
        platform::ShowError(FormatW(Translate("No se ha podido generar el fichero de configuración \"%s\""), {ruta}) +
                            QStringLiteral(". ") + platform::ExceptionText(e));
        return;
    }
    resultados_->PrimeraCarga = false;
    const int carreraId = serie.carrera_id;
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
    return destino && resultados_->PuedeSoltarEnManga(NodoDe(destino)) && !InscripcionesDetalleSeleccionadas().isEmpty();
}

void TFrmPrueba::SoltarEnArbol(QTreeWidgetItem *destino)
{
    if (PuedeSoltarEnArbol(destino))
        MoverAMangaClick(NodoDe(destino));
}

void TFrmPrueba::MoverAMangaClick(const NodoCarrera *destino)
{
    ResultadosPrueba &r = *resultados_;
    NodoCarrera *origen = r.Seleccionado();
    const QList<TInscripcion *> entradas = InscripcionesDetalleSeleccionadas();
    if (!r.PuedeSoltarEnManga(destino) || entradas.isEmpty())
        return;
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
    for (int i = 0; i < LVDetalle->topLevelItemCount() && i < int(r.Detalle.Filas.size()); ++i) {
        TInscripcion *e = r.Detalle.Filas[size_t(i)].Inscripcion;
        if (!e)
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
    try {
        r.ReordenarManga(*nodo->MangaNodo, orden);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    r.Seleccionar(nodo);
    MostrarDetalle();
}

}  // namespace manager
