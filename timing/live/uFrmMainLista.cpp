// The race window's car list: rows, sorting, columns, clipboard, search selection and the context menu.

#include "uFrmMain.h"

#include "CellTextCache.h"
#include "RaceWindowTeams.h"

#include "Prompt.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uAjustes.h"
#include "uGlobal.h"
#include "uOpciones.h"
#include "IniFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QHeaderView>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cmath>

namespace timing {

namespace {

// Marks a menu entry whose handler is not built yet.
constexpr const char *SinManejador = "sinManejador";

// Paints the rows as the car list shows them: selected rows yellow on black, finished and not started cars in
// italic grey, the podium in bold, and the "C" column filled with the car's colour. The texts are laid out once and
// kept: a passing repaints the rows, but changes few of their texts.
class CarRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints one cell from the model's roles. Its font must be set up exactly as in sizeHint, or
    // rows would be measured in one font and drawn in another.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Returns before any text or selection handling, so this cell keeps the car's colour even
        // in a selected row.
        if (index.column() == int(ColumnaCoche::C)) {
            painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
            return;
        }
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The style is a bit mask: 1 is italic and 2 is bold, so 3 gives both.
        const int estilo = index.data(CarListModel::EstiloRole).toInt();
        o.font.setItalic(estilo & 1);
        o.font.setBold(estilo & 2);
        // A selected cell keeps its row's background under the highlight of its text.
        if (o.state & QStyle::State_Selected) {
            o.palette.setColor(QPalette::HighlightedText, Qt::black);
            o.palette.setColor(QPalette::Highlight, platform::ToQColor(ColorFilaSeleccionada));
        }
        textos_.Paint(painter, o);
    }

    // The size the row needs in the font it is painted with (bold rows are wider). A passing changes texts far more
    // often than sizes: a size is measured once for each text, icon and font.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // No initStyleOption is needed here: on a miss, the base class's sizeHint fills in text
        // and icon itself.
        QStyleOptionViewItem o = option;
        const int estilo = index.data(CarListModel::EstiloRole).toInt();
        o.font.setItalic(estilo & 1);
        o.font.setBold(estilo & 2);
        const QVariant icono = index.data(Qt::DecorationRole);
        // The key has to hold whatever can change the size. If the painting comes to depend on
        // something new, it belongs here too, or a stale size is returned. A cell without an icon
        // uses 0.
        ClaveTamano clave{index.data(Qt::DisplayRole).toString(),
                          icono.isValid() ? icono.value<QIcon>().cacheKey() : 0,
                          IdFuente(o.font),
                          o.decorationSize,
                          index.data(Qt::TextAlignmentRole).toInt(),
                          int(o.features),
                          o.widget ? o.widget->style() : nullptr};
        if (const auto it = tamanos_.constFind(clave); it != tamanos_.cend())
            return *it;
        const QSize tamano = QStyledItemDelegate::sizeHint(o, index);
        // The cache is emptied at 4096 entries rather than trimmed; sizes still in use are
        // measured again when next asked for.
        if (tamanos_.size() >= 4096)
            tamanos_.clear();
        tamanos_.insert(std::move(clave), tamano);
        return tamano;
    }

private:
    int IdFuente(const QFont &fuente) const
    {
        // The sizes are keyed by font id, so once the table reports that it has forgotten its
        // fonts, an old id could stand for a different one and the sizes must go too. This happens
        // while the key is being built, before the lookup, so no iterator into the cache is held
        // at that point.
        bool olvidadas = false;
        const int id = fuentes_.Id(fuente, olvidadas);
        if (olvidadas)
            tamanos_.clear();
        return id;
    }

    struct ClaveTamano {
        QString texto;
        qint64 icono = 0;
        int fuente = 0;
        QSize tamanoIcono;
        int alineacion = 0;
        int rasgos = 0;
        const QStyle *estilo = nullptr;
        // Compares field by field, so a new field joins the comparison by itself but has to be
        // added to qHash by hand.
        friend bool operator==(const ClaveTamano &, const ClaveTamano &) = default;
        friend size_t qHash(const ClaveTamano &k, size_t semilla = 0) noexcept
        {
            // The icon's size is hashed as width and height, which covers the same fields as the
            // comparison; equal keys must give equal hashes.
            return qHashMulti(semilla, k.texto, k.icono, k.fuente, k.tamanoIcono.width(), k.tamanoIcono.height(),
                              k.alineacion, k.rasgos, k.estilo);
        }
    };

    // Mutable because Qt declares paint and sizeHint const, yet both fill these caches as they go.
    mutable CellTextCache textos_;
    mutable QHash<ClaveTamano, QSize> tamanos_;
    mutable FontIds fuentes_;
};

}  // namespace

TContextoFilas TFrmMain::ContextoFilas() const
{
    TContextoFilas c;
    c.esquema = esquema_;
    c.gapGrupo = TiempoGrupoGap;
    c.dorsalVueltaRapida = Carrera->S.NumeroVueltaRapida;
    return c;
}

void TFrmMain::RefrescarFilas()
{
    // The context goes in before the repaint is requested. update() only schedules a paint, so
    // several refreshes in a row do not each repaint the list.
    modeloCoches_->SetContexto(ContextoFilas());
    LVCoches->viewport()->update();
}

void TFrmMain::SincronizarFilas()
{
    // Rows race control added are in the list already (FilaCambiada adds them): while none left, the same count
    // means the same rows, and every passing asks.
    const TFilasCarrera &rows = Carrera->Filas;
    // The count alone would not do: if one of 20 cars leaves and another joins, there are still
    // 20, but Bajas has changed and the rows are rebuilt.
    if (bajasSincronizadas_ == rows.Bajas() && ListaCoches().size() == rows.Count())
        return;
    bajasSincronizadas_ = rows.Bajas();
    QList<TCoche *> filas;
    for (const auto &f : Carrera->Filas.Filas())
        filas << f->Coche;
    modeloCoches_->Sincronizar(filas);
    SincronizarEquipos();
    RepintarRejilla();
}

void TFrmMain::AgregarCoche(TCoche *coche) { Carrera->Filas.AgregarCoche(coche); }

void TFrmMain::MarcarFilaCoche(TCoche *coche, bool aviso) { modeloCoches_->MarcarFila(coche, aviso); }

void TFrmMain::LVCochesColumnClick(int columna)
{
    // The click is recorded first, because the sorting that follows goes by orden_.
    orden_.Click(columna);
    OrdenarListaCoches();
    ActualizarClasificacion();
}

void TFrmMain::AplicarOrden()
{
    modeloCoches_->Ordenar(orden_);
}

// Zero marks a hidden column and stays zero. Any other width is raised to the column's minimum: a
// usual width of 40 with a minimum of 55 gives 55.
int TFrmMain::AnchoColumna(int id) const
{
    const int ancho = columnas_.Ancho(id);
    if (ancho == 0)
        return 0;
    return std::max(ancho, AnchoMinimoColumna(id));
}

int TFrmMain::AnchoTextoLista(const QString &texto) const
{
    // Measured through the style as a list item, so the cell's margins are included, and in bold,
    // the wider face, so the width also suits podium rows. An empty text needs no room and gives
    // 0.
    QStyleOptionViewItem o;
    o.initFrom(LVCoches);
    o.font = LVCoches->font();
    o.font.setBold(true);
    o.fontMetrics = QFontMetrics(o.font);
    o.features = QStyleOptionViewItem::HasDisplay;
    o.text = texto;
    return texto.isEmpty() ? 0 : LVCoches->style()->sizeFromContents(QStyle::CT_ItemViewItem, &o, {}, LVCoches).width();
}

// Serves both as the floor in AnchoColumna and as the limit to which EncajarColumnas shrinks a
// column. The class column's minimum moves with the cars in the race.
int TFrmMain::AnchoMinimoColumna(int id) const
{
    // A shown column is never narrower than its title, nor than its widest usual value in a bold row.
    int valor = AnchoTextoLista(QString::fromUtf8(ColumnaLista(id).muestra));
    // Classes have no usual length, and a race has few of them: the class column takes its cars' widest.
    if (id == int(ColumnaCoche::Clase))
        valor = std::max(valor, AnchoTextosCoches().clase);
    return std::max(valor, LVCoches->header()->sectionSizeHint(id));
}

TFrmMain::AnchosCoches TFrmMain::AnchoTextosCoches() const
{
    AnchosCoches anchos;
    if (!Carrera)
        return anchos;
    const auto ancho = [this](const QString &texto) {
        // Each distinct text is measured once and kept. The widths hold for the list's current
        // font, which is why CambiarIdioma empties this cache and resets anchosCoches_, so that
        // the next comparison is made against fresh values.
        auto it = anchosTexto_.constFind(texto);
        if (it == anchosTexto_.cend())
            it = anchosTexto_.insert(texto, AnchoTextoLista(texto));
        return *it;
    };
    for (const TCoche *c : Carrera->S.Config.Coches) {
        anchos.nombre = std::max(anchos.nombre, ancho(c->Nombre));
        anchos.clase = std::max(anchos.clase, ancho(c->NombreClase));
    }
    return anchos;
}

void TFrmMain::SeguirTextosCoches()
{
    const AnchosCoches anchos = AnchoTextosCoches();
    // The usual case: no name or class changed the widest text, so the columns are left alone.
    if (anchos == anchosCoches_)
        return;
    anchosCoches_ = anchos;
    EncajarColumnas();
}

// Shrinks the columns to the viewport, each in proportion to what it can give up. Take 500 pixels
// and two columns of 400 and 200 with minimums of 200 and 100: the excess is 100 and the slack
// 300, so they lose 67 and 34 and end at 333 and 166.
void TFrmMain::EncajarColumnas()
{
    // Widths set by the operator are not touched. The encajando_ flag stops re-entry: setting a
    // width can resize the viewport, and the event filter answers a resize by calling this method.
    if (anchosPropios_ || encajando_ || !LVCoches)
        return;
    const int disponible = LVCoches->viewport()->width();
    // A list not yet laid out has no width to fit to; the resize event brings it back here.
    if (disponible <= 0)
        return;
    // From the usual widths each time: a wider window gives the room back.
    std::array<int, NumeroColumnasLista> ancho{}, minimo{};
    int total = 0, holgura = 0, minimos = 0;
    for (int id = 0; id < NumeroColumnasLista; ++id) {
        // Skipped columns keep a zero in ancho, which is how the second loop recognises them.
        if (LVCoches->isColumnHidden(id) || columnas_.Ancho(id) == 0)
            continue;
        ancho[std::size_t(id)] = AnchoColumna(id);
        minimo[std::size_t(id)] = std::min(ancho[std::size_t(id)], AnchoMinimoColumna(id));
        total += ancho[std::size_t(id)];
        holgura += ancho[std::size_t(id)] - minimo[std::size_t(id)];
        minimos += minimo[std::size_t(id)];
    }
    // The drivers' room for a full name yields last: when even the smallest widths do not fit, down to the race's
    // widest name (its title when the race has none). Beyond that the list scrolls rather than cut a name.
    const auto piloto = std::size_t(ColumnaCoche::Piloto);
    // Say 500 pixels are available, the widths total 700 and the minimums 560, with 200 for the
    // driver. If the title needs 60 and the names 120, the driver's minimum drops to 140 and
    // everything fits. If the names need 160 it stops there, and the list scrolls by 20.
    if (ancho[piloto] > 0 && minimos > disponible) {
        const int titulo = std::min(minimo[piloto], LVCoches->header()->sectionSizeHint(int(piloto)));
        const int nombres = std::min(minimo[piloto], AnchoTextosCoches().nombre);
        const int menor = std::max({titulo, nombres, minimo[piloto] - (minimos - disponible)});
        holgura += minimo[piloto] - menor;
        minimo[piloto] = menor;
    }
    // Negative or zero when there is room, which leaves the usual widths. The cap at the slack
    // keeps columns from going under their minimum, and also means that a slack of 0 never reaches
    // the division below.
    const int exceso = std::min(total - disponible, holgura);
    encajando_ = true;
    for (int id = 0; id < NumeroColumnasLista; ++id) {
        const std::size_t i = std::size_t(id);
        if (ancho[i] == 0)
            continue;
        int w = ancho[i];
        // Rounded up so that the fractions lost never leave the total over the target; the maximum
        // taken below catches a pixel too many.
        if (exceso > 0)
            w -= int(std::ceil(double(exceso) * (ancho[i] - minimo[i]) / holgura));
        LVCoches->setColumnWidth(id, std::max(w, minimo[i]));
    }
    encajando_ = false;
    // Runs after the fit and can only widen the number column, so the total may end slightly over
    // the viewport.
    AjustarAnchoNumero(0, modeloCoches_->rowCount() - 1);
}

// Before the refit, columns only grow: one at 80 that needs 95 goes to 95, one at 120 stays. Those
// with a width of 0 are hidden and stay so.
void TFrmMain::AjustarAnchosColumnas()
{
    // Shown columns narrower than their title widen; a width the operator gave a column is kept otherwise.
    for (int id = 0; id < NumeroColumnasLista; ++id)
        if (const int actual = LVCoches->columnWidth(id); actual > 0 && columnas_.Ancho(id) > 0)
            LVCoches->setColumnWidth(id, std::max(actual, AnchoColumna(id)));
    AjustarAnchoNumero(0, modeloCoches_->rowCount() - 1);
    EncajarColumnas();
}

void TFrmMain::AjustarAnchoNumero(int desde, int hasta)
{
    // The number column widens for a row's icon and text, so a number is never cut to "…".
    const int columna = int(ColumnaCoche::Num);
    int ancho = LVCoches->columnWidth(columna);
    // A width of 0 is a hidden column, and widening it would bring it back.
    if (ancho == 0)
        return;
    // The range is clipped to the rows there are. For an empty list the callers pass -1 as the
    // last row, and the loop does not run.
    for (int fila = std::max(0, desde); fila <= hasta && fila < modeloCoches_->rowCount(); ++fila)
        ancho = std::max(ancho, LVCoches->sizeHintForIndex(modeloCoches_->index(fila, columna)).width());
    if (ancho > LVCoches->columnWidth(columna))
        LVCoches->setColumnWidth(columna, ancho);
}

void TFrmMain::MostrarColumnasClick(int id)
{
    // Toggled before the width is read, because AnchoColumna returns 0 for a column now hidden and
    // its shown width otherwise.
    columnas_.Alternar(id);
    LVCoches->setColumnWidth(id, AnchoColumna(id));
    if (id == int(ColumnaCoche::Num))
        AjustarAnchoNumero(0, modeloCoches_->rowCount() - 1);
    EncajarColumnas();
    if (MenuMostrarColumnas) {
        const QList<QAction *> acciones = MenuMostrarColumnas->actions();
        // The submenu's actions were added in column order, so the column id is also the action's
        // position.
        if (id >= 0 && id < acciones.size())
            acciones[id]->setChecked(columnas_.Marcada(id));
    }
    LVCoches->viewport()->update();
}

namespace {
const QString kSeccionColumnasLista = QStringLiteral("LISTA_CLASIFICACION");
}  // namespace

void TFrmMain::CargarColumnasLista(const platform::IniFile &ini)
{
    const QString orden = ini.readString(kSeccionColumnasLista, QStringLiteral("OrdenColumnas"));
    QHeaderView *cabecera = LVCoches->header();
    // Without a saved order the saved widths are not read either, and the list keeps its present
    // layout.
    if (orden.trimmed().isEmpty() || cabecera->count() < NumeroColumnasLista)
        return;
    const ColumnasListaInt lugares = LeerOrdenColumnas(orden);
    // Places are filled from left to right, and visualIndex is asked again each time because
    // earlier moves shift the rest. For the order 2, 0, 1 the first move brings column 2 to the
    // front, and the other two are then in place already.
    for (int lugar = 0; lugar < NumeroColumnasLista; ++lugar)
        cabecera->moveSection(cabecera->visualIndex(lugares[std::size_t(lugar)]), lugar);
    if (const QString texto = ini.readString(kSeccionColumnasLista, QStringLiteral("AnchoColumnas"));
        !texto.trimmed().isEmpty()) {
        ColumnasListaInt actuales{};
        for (int id = 0; id < NumeroColumnasLista; ++id)
            actuales[std::size_t(id)] = LVCoches->columnWidth(id);
        const ColumnasListaInt anchos = LeerAnchosColumnas(texto, actuales);
        const QList<QAction *> acciones = MenuMostrarColumnas ? MenuMostrarColumnas->actions() : QList<QAction *>();
        for (int id = 0; id < NumeroColumnasLista; ++id) {
            const int ancho = anchos[std::size_t(id)];
            LVCoches->setColumnWidth(id, ancho);
            columnas_.EstablecerAncho(id, ancho);
            // A saved width of 0 means that the column was hidden, so its mark and its menu tick
            // are cleared.
            columnas_.Marcar(id, ancho >= 1);
            if (id < acciones.size())
                acciones[id]->setChecked(ancho >= 1);
        }
        // Widths that are all the usual ones (or hidden) were not set by hand: the list fits them to the window.
        anchosPropios_ = false;
        for (int id = 0; id < NumeroColumnasLista; ++id) {
            const int ancho = anchos[std::size_t(id)];
            // A single width outside these values is enough to treat the whole set as the
            // operator's, which switches off the fitting in EncajarColumnas.
            if (ancho != 0 && ancho != ColumnaLista(id).ancho && ancho != CarListColumns::AnchoMostrada)
                anchosPropios_ = true;
        }
        if (!anchosPropios_) {
            for (int id = 0; id < NumeroColumnasLista; ++id)
                LVCoches->setColumnWidth(id, AnchoColumna(id));
            EncajarColumnas();
        }
    }
    LVCoches->viewport()->update();
}

void TFrmMain::GuardarColumnasLista(platform::IniFile &ini) const
{
    ColumnasListaInt orden{};
    ColumnasListaInt anchos{};
    for (int i = 0; i < NumeroColumnasLista; ++i) {
        // The order is stored by place, each entry naming the column that stands there, while the
        // widths are stored by column id. CargarColumnasLista relies on this difference.
        orden[std::size_t(i)] = LVCoches->header()->logicalIndex(i);
        // Widths fitted to a narrow screen are not the operator's: the usual ones are kept for the next screen.
        anchos[std::size_t(i)] = anchosPropios_ ? LVCoches->columnWidth(i) : columnas_.Ancho(i);
    }
    ini.writeString(kSeccionColumnasLista, QStringLiteral("OrdenColumnas"), TextoColumnasLista(orden));
    ini.writeString(kSeccionColumnasLista, QStringLiteral("AnchoColumnas"), TextoColumnasLista(anchos));
}

void TFrmMain::RegistrarColumnasLista()
{
    if (!FrmOpciones)
        return;
    // The callbacks are held by the options' configuration and may run after this window is
    // destroyed. The guarded pointer is null by then, where a captured this would dangle.
    const QPointer<TFrmMain> ventana(this);
    FrmOpciones->Configuracion().onLoad(PasoCarga::ColumnasLista, [ventana](platform::IniFile &ini) {
        if (ventana)
            ventana->CargarColumnasLista(ini);
    });
    FrmOpciones->Configuracion().onSave(PasoGuardado::ColumnasLista, [ventana](platform::IniFile &ini) {
        if (ventana)
            ventana->GuardarColumnasLista(ini);
    });
}

void TFrmMain::Copiaralportapapeleses1Click()
{
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(modeloCoches_->TextoPortapapeles());
}

QList<TCoche *> TFrmMain::CochesSeleccionados() const
{
    QList<int> filas;
    for (const QModelIndex &i : LVCoches->selectionModel()->selectedRows())
        filas << i.row();
    // Qt does not promise selectedRows in any order; sorting gives the cars as they stand in the
    // list, which CocheSeleccionado needs to take the topmost.
    std::sort(filas.begin(), filas.end());
    QList<TCoche *> coches;
    for (int f : filas)
        if (TCoche *c = modeloCoches_->Coche(f))
            coches << c;
    return coches;
}

TCoche *TFrmMain::CocheSeleccionado() const
{
    // The current row can lose its selection and still be current, so it counts only while
    // selected. Otherwise the topmost selected car is taken, and null is returned when there is
    // none.
    const QModelIndex actual = LVCoches->selectionModel()->currentIndex();
    if (actual.isValid() && LVCoches->selectionModel()->isRowSelected(actual.row(), {}))
        return modeloCoches_->Coche(actual.row());
    const QList<TCoche *> coches = CochesSeleccionados();
    return coches.isEmpty() ? nullptr : coches.first();
}

void TFrmMain::SeleccionarCoche(TCoche *coche)
{
    // Cleared before the lookup, so a car that is not in the list leaves nothing selected.
    LVCoches->clearSelection();
    const int fila = modeloCoches_->FilaDe(coche);
    if (fila < 0)
        return;
    const QModelIndex i = modeloCoches_->index(fila, 0);
    // Making the row current as well as selected is what lets CocheSeleccionado return this car.
    LVCoches->selectionModel()->setCurrentIndex(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    LVCoches->scrollTo(i);
}

void TFrmMain::SeleccionarCocheBuscado(int indice)
{
    // Cleared here too, because an index out of range, such as -1, never reaches SeleccionarCoche.
    LVCoches->clearSelection();
    if (indice >= 0 && indice < ListaCoches().size())
        SeleccionarCoche(ListaCoches()[indice]);
    LVCoches->viewport()->update();
}

void TFrmMain::AccionMenu(EntradaMenuCoches entrada, const QString &texto, void (TFrmMain::*handler)())
{
    QAction *a = PopupMenu1->addAction(QString());
    platform::Traducible(a, texto.toUtf8().constData());
    if (handler)
        connect(a, &QAction::triggered, this, handler);
    else
        // Its piece of the window is not built yet: never shown.
        a->setProperty(SinManejador, true);
    // PopupMenu1Popup walks this map and uses the key as an index into the rules, so an entry
    // missing here would keep its state whatever the rules say.
    accionesMenu_[entrada] = a;
}

void TFrmMain::CrearMenuCoches()
{
    using E = EntradaMenuCoches;
    // The view does not take ownership of a delegate; passing it as the parent is what frees it.
    LVCoches->setItemDelegate(new CarRowDelegate(LVCoches));
    connect(LVCoches, &QTreeView::doubleClicked, this, &TFrmMain::LVCochesDblClick);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AccionMenu(E::IniciarCrono, QStringLiteral("Iniciar Cro&no"), &TFrmMain::IniciarCrono1Click);
    AccionMenu(E::DetenerCrono, QStringLiteral("&Detener crono"), &TFrmMain::FinalizarPiloto1Click);
    AccionMenu(E::StopGo, QStringLiteral("&Stop && Go"), &TFrmMain::StopGo1Click);
    AccionMenu(E::OrdenaSalida, QStringLiteral("&Ordena Salida"), &TFrmMain::Organizaporpuestodesalida1Click);
    accionesMenu_[E::SeparadorSubir] = PopupMenu1->addSeparator();
    AccionMenu(E::Subir, QStringLiteral("&Subir"), &TFrmMain::Subir1Click);
    AccionMenu(E::Bajar, QStringLiteral("&Bajar"), &TFrmMain::Bajar1Click);
    AccionMenu(E::RotarPistas, QStringLiteral("Ro&tar pistas"), &TFrmMain::Rotarpistas1Click);
    AccionMenu(E::Copiar, QStringLiteral("&Copiar al portapapeles"), &TFrmMain::Copiaralportapapeleses1Click);
    AccionMenu(E::Buscar, QStringLiteral("Buscar"), &TFrmMain::MostrarBuscar);
    AccionMenu(E::DetectarTransponder, QStringLiteral("&Detectar transponder"), &TFrmMain::Detectartransponder1Click);
    AccionMenu(E::InscribirPiloto, QStringLiteral("&Inscribir Piloto ..."), &TFrmMain::Nuevocoches1Click);
    AccionMenu(E::PegarInscripciones, QStringLiteral("Pegar Inscripciones"), &TFrmMain::PegarInscripciones1Click);
    AccionMenu(E::Propiedades, QStringLiteral("&Propiedades"), &TFrmMain::LVCochesDblClick);
    AccionMenu(E::MostrarSesiones, QStringLiteral("&Mostrar sesiones"), &TFrmMain::Mostrarsesiones1Click);
    AccionMenu(E::SesionesEntrenamiento, QStringLiteral("Sesiones Entrenamiento"), &TFrmMain::SesionesEntrenamiento1Click);
    AccionMenu(E::LeerTodas, QStringLiteral("&Leer todas las vueltas"), &TFrmMain::LeertodasClick);
    // Needed for the tick: PopupMenu1Popup sets it on checkable actions only.
    accionesMenu_[E::LeerTodas]->setCheckable(true);
    AccionMenu(E::ReiniciarMejorVuelta, QStringLiteral("Reiniciar Mejor Vuelta"), &TFrmMain::ReinicarMejorVuelta1Click);
    AccionMenu(E::BorrarInscripcion, QStringLiteral("&Borrar inscripción"), &TFrmMain::Eliminar1Click);
    MenuAsignarPiloto = PopupMenu1->addMenu(QString());
    platform::Traducible(MenuAsignarPiloto, "Asignar Piloto");
    accionesMenu_[E::AsignarPiloto] = MenuAsignarPiloto->menuAction();
    accionesMenu_[E::SeparadorEquipo] = PopupMenu1->addSeparator();
    AccionMenu(E::AdministrarEquipo, QStringLiteral("Administrar e&quipo"), nullptr);
    // AccionMenu marked the entry as having no handler because it was given a null one. The mark
    // is taken off as the lambda below handles it; otherwise the entry would stay hidden.
    accionesMenu_[E::AdministrarEquipo]->setProperty(SinManejador, false);
    connect(accionesMenu_[E::AdministrarEquipo], &QAction::triggered, this, [this] {
        if (TCoche *c = CocheSeleccionado(); c && c->EsEquipo)
            EditarEquipoCarrera(*this, *c);
    });
    AccionMenu(E::AnadirVuelta, QStringLiteral("&Añadir vuelta"), &TFrmMain::Aadirvuelta1Click);
    AccionMenu(E::RestarVuelta, QStringLiteral("&Restar vuelta"), &TFrmMain::Restarvuelta1Click);
    AccionMenu(E::LeerClasificacion, QStringLiteral("&Leer"), &TFrmMain::Leerclasificacin1Click);
    AccionMenu(E::VolcarLog, QStringLiteral("&Volcar al log"), &TFrmMain::Volcarclasificacin1Click);
    accionesMenu_[E::SeparadorVerificar] = PopupMenu1->addSeparator();
    AccionMenu(E::Verificar, QStringLiteral("&Verificar"), &TFrmMain::Verificar1Click);

    MenuMostrarColumnas = PopupMenu1->addMenu(QString());
    platform::Traducible(MenuMostrarColumnas, "Mostrar Columnas");
    // The actions must be added in id order, as MostrarColumnasClick and CargarColumnasLista find
    // them by position.
    for (int id = 0; id < NumeroColumnasLista; ++id) {
        QAction *a = MenuMostrarColumnas->addAction(QString());
        platform::Traducible(a, ColumnaLista(id).menu);
        a->setCheckable(true);
        a->setChecked(true);
        // Connected to triggered, which setChecked does not emit, so ticking an entry from code
        // does not toggle the column again.
        connect(a, &QAction::triggered, this, [this, id] { MostrarColumnasClick(id); });
    }
    connect(LVCoches, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // The rules are applied before the menu opens, so it appears with its entries already up
        // to date.
        PopupMenu1Popup();
        PopupMenu1->popup(LVCoches->viewport()->mapToGlobal(p));
    });
}

// Takes a snapshot of the session and the selection, lets ReglasMenuCoches decide from it alone,
// and applies the result to the actions. The rules are also returned to the caller.
TReglasMenuCoches TFrmMain::PopupMenu1Popup()
{
    TEstadoMenuCoches s;
    s.enMarcha = CarreraIniciada();
    const TSesionCarrera &sesion = Sesion();
    s.leMans = sesion.LeMans;
    const TCoche *sel = CocheSeleccionado();
    s.seleccion = sel != nullptr;
    s.coches = int(ListaCoches().size());
    s.slot = Ajustes.Contadores.Slot.Activar;
    s.practica = sesion.Entrenamiento;
    s.practicaPorPiloto = sesion.EntrenamientoPorPiloto;
    s.registro = sesion.Config.registration;
    // An unset manager counts as the program's own, and the name is compared without regard to
    // case.
    s.gestorPropio = sesion.Config.manager.isEmpty() ||
                     sesion.Config.manager.compare(TConfiguracion::Kolvar, Qt::CaseInsensitive) == 0;
    s.portapapelesConTexto = !QApplication::clipboard()->text().isEmpty();
    s.hayVueltas = sesion.Vueltas.Count() > 0;
    s.vozLocal = Ajustes.Voz.Activar;
    // Without a selected car these three keep the struct's initial values.
    if (sel) {
        s.leerTodas = sel->LeerVueltas;
        s.sinPiloto = sel->IdPiloto == -1;
        s.equipo = sel->EsEquipo;
    }
    const TReglasMenuCoches reglas = ReglasMenuCoches(s);
    for (auto &[entrada, accion] : accionesMenu_) {
        const TEntradaMenu &r = reglas[std::size_t(entrada)];
        // A rule can hide an entry but cannot show one that has no handler.
        accion->setVisible(r.visible && !accion->property(SinManejador).toBool());
        accion->setEnabled(r.habilitada);
        if (accion->isCheckable())
            accion->setChecked(r.marcada);
    }
    // The driver list is rebuilt on each opening where the entry is visible, so it follows the
    // cars now in the race.
    if (reglas[std::size_t(EntradaMenuCoches::AsignarPiloto)].visible)
        MenuAsignarPilotoPopup();
    return reglas;
}

void TFrmMain::MenuAsignarPilotoPopup()
{
    // Clearing deletes the actions the menu owns, and their connections with them, so no old entry
    // keeps a car captured.
    MenuAsignarPiloto->clear();
    for (TCoche *c : ListaCoches())
        if (c->IdPiloto != -1) {
            QAction *a = MenuAsignarPiloto->addAction(c->Nombre);
            // The membership test compares addresses only and never reads the car, so it holds
            // even for one already deleted.
            connect(a, &QAction::triggered, this, [this, c] {
                // The car may have left the race since the menu was built.
                if (ListaCoches().contains(c))
                    AsignarDatosCoche(c);
            });
        }
}

}  // namespace timing
