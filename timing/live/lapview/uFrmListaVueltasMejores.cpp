// The lap list window's best lists: best laps, best results and the Top 10, their results period, their
// context menu and the window's settings.

#include "uFrmListaVueltas.h"

#include "BestTimesRecompute.h"
#include "Exception.h"
#include "IniFile.h"
#include "LapViewText.h"
#include "Translate.h"
#include "uClases.h"
#include "uFrmBestPractices.h"
#include "ufrmBestLaps.h"
#include "ReplayControls.h"
#include "uLapSimulator.h"
#include "uTrackSimulator.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QMenu>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>

namespace timing {

namespace {

// Loading and saving both take the section from this constant, so a setting is read back from
// where it was written.
const char *const SeccionVista = "VISTA_VUELTAS";
// The replay's marker font; the rest of the section is the options window's.
const QString SeccionSondrevo = QStringLiteral("SONDREVO");
// Used both when the configuration is loaded and when it is saved, under SeccionSondrevo instead
// of SeccionVista.
const QString ClaveFuenteSondrevo = QStringLiteral("FontSize");

using platform::N_;

// Captions of the period items, by index; "Personalizado ..." stands for 7 and 8.
const char *const TextosPeriodo[] = {N_("&Desde siempre"), N_("&Hoy"), N_("&24h"),     N_("&Semana"),
                                     N_("&7 días"),        N_("&Mes"), N_("&30 días"), N_("&Personalizado ...")};

// The hourglass for the life of the object.
struct RelojArena {
    // Qt keeps override cursors on a stack, so each push needs its own pop. Leaving the pop to the
    // destructor covers early returns and exceptions too, and nested objects stay balanced.
    RelojArena() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~RelojArena() { QGuiApplication::restoreOverrideCursor(); }
};

// A date-time kept in the settings: ISO, then "dd/mm/yyyy hh:mm:ss", then the locale's form; invalid when
// unreadable or 0.
QDateTime LeerFechaHoraAjuste(const QString &texto)
{
    const QString t = texto.trimmed();
    // A failed parse gives an invalid date-time, which is what leads to the next attempt. The text
    // "0", written when there is no date, matches none of the forms and so comes back invalid. The
    // second form is fixed as day first, so its reading does not depend on the machine's locale.
    QDateTime d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid())
        d = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!d.isValid())
        d = QLocale().toDateTime(t, QLocale::ShortFormat);
    return d;
}

}  // namespace

// Builds the two best lists, the Top 10 table and the records menu. The pages must already exist,
// and the Top 10 page must have a layout, because the table is added to it without a check.
void TFrmListaVueltas::CrearListasMejores()
{
    bestLaps_ = new TFrmBestLaps(Pagina(PagVueltasRapidas));
    bestLaps_->MostrarPestana = [this](bool v) { PageControl1->setTabVisible(PagVueltasRapidas, v); };
    bestLaps_->Recargar = [this] {
        RelojArena r;
        CargarVueltasRapidas();
    };
    bestPractices_ = new TFrmBestPractices(Pagina(PagMejoresResultados));
    bestPractices_->MostrarPestana = [this](bool v) { PageControl1->setTabVisible(PagMejoresResultados, v); };
    bestPractices_->Recargar = [this] {
        RelojArena r;
        CargarResultadosEntrenamiento(host_.IdPrueba());
    };
    int n = 0;
    // The casts give both lists their common base, so one loop can set them up. The counter yields
    // 0 for the best laps and 1 for the best results, the same numbers that listaMenu_ and
    // PopupRecordsPopup use.
    for (TFrmListaMejores *l : {static_cast<TFrmListaMejores *>(bestLaps_), static_cast<TFrmListaMejores *>(bestPractices_)}) {
        const int lista = n++;
        l->Acoplar(true);
        // The list and its number are captured by value because both change on the next turn of
        // the loop. The menu is prepared before it pops up, so its entries match the list and the
        // row under the click.
        connect(l->Lista, &QWidget::customContextMenuRequested, this, [this, l, lista](const QPoint &p) {
            PopupRecordsPopup(lista);
            PopupRecords->popup(l->Lista->viewport()->mapToGlobal(p));
        });
    }
    bestPractices_->Lista->setColumnHidden(12, true);

    LVTop10 = new QTreeView(Pagina(PagTop10));
    LVTop10->setObjectName(QStringLiteral("LVTop10"));
    top10_ = new FilasTextoModel({platform::Translate("Pos"), platform::Translate("Piloto"),
                                  platform::Translate("Vueltas"), platform::Translate("Tiempo")},
                                 {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight}, this);
    LVTop10->setModel(top10_);
    LVTop10->setRootIsDecorated(false);
    LVTop10->setUniformRowHeights(true);
    LVTop10->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVTop10->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The area without rows takes the same colour as the model's first background, so a short list
    // does not end in a differently coloured block.
    QPalette p = LVTop10->palette();
    p.setColor(QPalette::Base, top10_->Fondos[0]);
    LVTop10->setPalette(p);
    Pagina(PagTop10)->layout()->addWidget(LVTop10);
    CrearMenuRecords();
}

// One menu serves both lists. Its actions do not remember a list: they ask ListaMenu when
// triggered, so PopupRecordsPopup must have run for the right list first.
void TFrmListaVueltas::CrearMenuRecords()
{
    PopupRecords = new QMenu(this);
    PopupRecords->setObjectName(QStringLiteral("PopupRecords"));
    auto accion = [this](const char *nombre, const char *texto) { return AccionVista(PopupRecords, nombre, texto); };
    Copiaralportapapeles1 = accion("Copiaralportapapeles1", "&Copiar al portapapeles");
    Eliminar1 = accion("Eliminar1", "&Eliminar");
    Propiedades1 = accion("Propiedades1", "&Propiedades");
    SeparadorPeriodos = PopupRecords->addSeparator();
    auto *grupo = new QActionGroup(this);
    // Items 0 to 6 are fixed periods and item 7 is the custom one. The loop index is also the
    // position in TextosPeriodo and AccionesPeriodo, so these three must keep the same order.
    for (int i = 0; i < 8; ++i) {
        // The temporary byte array behind constData lives until the whole statement ends, which is
        // long enough for the call. Storing that pointer in a variable first would leave it
        // dangling.
        QAction *a = accion(i < 7 ? QStringLiteral("Periodo%1").arg(i).toLatin1().constData() : "Personalizado1",
                            TextosPeriodo[i]);
        a->setCheckable(true);
        grupo->addAction(a);
        AccionesPeriodo << a;
        // Connected to triggered, which setChecked does not emit. SeleccionarPeriodo can therefore
        // check an item itself without starting another load.
        if (i < 7)
            connect(a, &QAction::triggered, this, [this, i] { SeleccionarPeriodo(i); });
        else
            connect(a, &QAction::triggered, this, [this] { ElegirPeriodoPersonalizado(); });
    }
    AccionesPeriodo.first()->setChecked(true);
    PopupRecords->addSeparator();
    Vistaacoplada1 = accion("Vistaacoplada1", "Ventana acoplada");
    Vistaacoplada1->setCheckable(true);
    Ajustaranchocolumnas1 = accion("Ajustaranchocolumnas1", "Ajustar ancho columnas");
    BestResultsAutoScroll = accion("BestResultsAutoScroll", "Auto Scroll");
    BestResultsAutoScroll->setCheckable(true);

    connect(Copiaralportapapeles1, &QAction::triggered, this,
            [this] { CopiarAlPortapapeles(ListaMenu()->TextoCopia()); });
    connect(Eliminar1, &QAction::triggered, this, [this] {
        RelojArena r;
        if (listaMenu_ == 0) {
            const RecordVueltaRapida *sel = bestLaps_->Seleccionado();
            // Only a practice lap of a registered driver can be deleted. The menu already hides
            // the entry in other cases, and the test is repeated here on the row selected now.
            if (!sel || !sel->practica || sel->idPiloto <= 0)
                return;
            // A copy, because sel is only a pointer and reloading the list empties its records.
            const RecordVueltaRapida registro = *sel;
            host_.EliminarVueltaRapidaEntreno(registro);
            CargarResultados();
        } else {
            const TMejorResultado *sel = bestPractices_->Seleccionado();
            if (!sel || !sel->Practica || sel->piloto_id <= 0)
                return;
            if (!host_.Confirmar(platform::Translate("Al eliminar el record, se eliminará toda la información de "
                                                     "esa sesión de entrenamiento. ¿Continuar?")))
                return;
            // The whole session goes, not just the selected result, which is why the question
            // comes first. The reload then covers both lists, since the session's laps may stand
            // among the best laps.
            host_.EliminarEntreno(sel->carrera_id);
            CargarResultados();
        }
    });
    connect(Propiedades1, &QAction::triggered, this, [this] {
        if (listaMenu_ == 0) {
            // The driver id is not tested here: PopupRecordsPopup disables the entry when the id
            // is not positive.
            if (const RecordVueltaRapida *sel = bestLaps_->Seleccionado())
                host_.PropiedadesPiloto(sel->idPiloto);
        } else if (const TMejorResultado *sel = bestPractices_->Seleccionado()) {
            host_.PropiedadesPiloto(sel->piloto_id);
        }
    });
    connect(Vistaacoplada1, &QAction::triggered, this, [this](bool on) { ListaMenu()->Acoplar(on); });
    connect(Ajustaranchocolumnas1, &QAction::triggered, this, [this] { ListaMenu()->AjustarAnchoColumnas(); });
    connect(BestResultsAutoScroll, &QAction::triggered, this, [this](bool on) { ListaMenu()->ActivarAutoScroll(on); });
}

// Answers for the list whose menu was prepared last. Until a menu has been opened that is the best
// laps list, because listaMenu_ starts at 0.
TFrmListaMejores *TFrmListaVueltas::ListaMenu() const
{
    return listaMenu_ == 0 ? static_cast<TFrmListaMejores *>(bestLaps_) : bestPractices_;
}

void TFrmListaVueltas::PopupRecordsPopup(int lista)
{
    listaMenu_ = lista;
    TFrmListaMejores *l = ListaMenu();
    // Only a registered driver has properties and stored practices.
    int piloto = 0;
    bool practica = false;
    if (lista == 0) {
        const RecordVueltaRapida *r = bestLaps_->Seleccionado();
        piloto = r ? r->idPiloto : 0;
        practica = r && r->practica && host_.PuedeEliminarVueltaEntreno();
    } else {
        const TMejorResultado *r = bestPractices_->Seleccionado();
        piloto = r ? r->piloto_id : 0;
        practica = r && r->Practica && host_.PuedeEliminarEntreno();
    }
    // Three conditions meet here: a practice row, a host that serves the deletion, and a
    // registered driver. With no row selected the driver stays 0, so Eliminar is hidden and
    // Propiedades is disabled.
    practica = practica && piloto > 0;
    Propiedades1->setVisible(host_.PuedeEditarPiloto());
    Propiedades1->setEnabled(piloto > 0);
    Eliminar1->setVisible(practica);
    // The period can be changed from the menu only when there is no race id. The separator goes
    // with the entries so that no empty group is left.
    const bool periodos = host_.IdPrueba() == 0;
    SeparadorPeriodos->setVisible(periodos);
    for (QAction *a : AccionesPeriodo)
        a->setVisible(periodos);
    // Both lists share these check marks, so they are taken from the current list at each opening.
    Vistaacoplada1->setChecked(l->Acoplada());
    BestResultsAutoScroll->setChecked(l->AutoScroll());
}

void TFrmListaVueltas::SeleccionarPeriodo(int indice)
{
    RelojArena r;
    // Set before CargarResultados, whose queries are bounded by the period's start and end.
    Periodo.indice = indice;
    // Turns the period index into a menu item. Index 3 gives item 3; 7 and 8 both give item 7, the
    // custom one; 12 gives item 0. Periodo.indice keeps the original number, so 7 (days) and 8
    // (dates) remain distinct.
    const int item = indice > 8 ? 0 : std::min(indice, 7);
    if (item < AccionesPeriodo.size())
        AccionesPeriodo[item]->setChecked(true);
    else
        for (QAction *a : AccionesPeriodo)
            a->setChecked(false);
    // The ampersand marks the menu shortcut and would show up in a title: "&Hoy" becomes "Hoy".
    textoPeriodo_ = platform::Translate(TextosPeriodo[item]).remove(QLatin1Char('&'));
    CargarResultados();
    const QString mejor = platform::Translate("TOP BEST LAP");
    host_.TituloMejorVuelta(textoPeriodo_);
    bestLaps_->setWindowTitle(QStringLiteral("%1 - %2").arg(mejor, textoPeriodo_));
    bestPractices_->setWindowTitle(
        QStringLiteral("%1 - %2").arg(platform::Translate("MEJORES RESULTADOS"), textoPeriodo_));
}

void TFrmListaVueltas::ElegirPeriodoPersonalizado()
{
    // The dialog works on a copy, so a cancel leaves the current period untouched.
    PeriodoResultados elegido = Periodo;
    // Clicking the custom item has already moved the group's check mark to it, so a cancel has to
    // move it back. With period 3 active, item 3 is checked again.
    if (!host_.ElegirPeriodo(elegido)) {
        // Cancelled: the radio item of the current period stays checked.
        const int item = Periodo.indice > 8 ? 0 : std::min(Periodo.indice, 7);
        AccionesPeriodo[item]->setChecked(true);
        return;
    }
    // Only the days and the dates are taken over. The deletion date in Periodo stays as it was,
    // and the index is set by SeleccionarPeriodo, where anything other than 8 counts as a number
    // of days.
    Periodo.dias = elegido.dias;
    Periodo.desde = elegido.desde;
    Periodo.hasta = elegido.hasta;
    SeleccionarPeriodo(elegido.indice == 8 ? 8 : 7);
}

void TFrmListaVueltas::RecargarCircuito()
{
    RelojArena r;
    if (QSqlDatabase db = host_.BaseDatos(); db.isValid()) {
        // The old bests are erased before the new ones are computed for the current circuit. Both
        // steps must precede CargarResultados, which reads the lists from the database.
        BorrarMejoresTiempos(db);
        RecalcularMejoresTiempos(db, host_.IdCircuito());
    }
    CargarResultados();
}

// Runs both loaders, then tells the host. MejoresCargados and CargarRecordsPista come after
// CargarVueltasRapidas because they depend on the freshly loaded best laps. Without a database
// both loaders return at once and keep their previous contents, but the host is still called. An
// exception from CargarVueltasRapidas skips the calls that follow it.
void TFrmListaVueltas::CargarResultados()
{
    host_.MostrarInformacion(platform::Translate("Cargando mejores resultados"));
    CargarResultadosEntrenamiento(host_.IdPrueba());
    host_.MostrarInformacion(platform::Translate("Cargando vueltas rápidas"));
    CargarVueltasRapidas();
    host_.MejoresCargados();
    if (!host_.CarreraGestor()) {
        host_.MostrarInformacion(platform::Translate("Cargando records del circuito"));
        host_.CargarRecordsPista(bestLaps_->Datos().Registros);
    }
}

void TFrmListaVueltas::CargarVueltasRapidas()
{
    QSqlDatabase db = host_.BaseDatos();
    if (!db.isValid())
        return;
    // The list is shown again whatever happens; a failure reaches the caller.
    struct Mostrar {
        TFrmBestLaps *l;
        ~Mostrar() { l->MostrarCargando(false); }
    } mostrar{bestLaps_};
    // The guard above already exists at this point, so a failing query cannot leave the list in
    // its loading state.
    bestLaps_->MostrarCargando(true);
    BestLapsList &datos = bestLaps_->Datos();
    datos.Vaciar();
    bestLaps_->Mostrar();
    const int prueba = host_.IdPrueba();
    // Both limits are taken once, so the two queries below cover exactly the same period.
    const QDateTime desde = FechaInicioPeriodo(), hasta = FechaFinPeriodo();
    // Without a race id the list is filled from two queries, and the flag passed to Leer tells
    // their rows apart. With a race id only the second query runs. Sorting waits until both are
    // in.
    if (prueba == 0) {
        QSqlQuery q = ConsultarMejoresResultados(db, host_.IdCircuito(), desde, hasta);
        datos.Leer(q, true);
    }
    QSqlQuery q = ConsultarMejoresVueltas(db, prueba, host_.IdCircuito(), desde, hasta);
    datos.Leer(q, false);
    bestLaps_->Ordenar();
    datos.ActualizarRecordsClases(Clases);
}

void TFrmListaVueltas::CargarResultadosEntrenamiento(int idPrueba)
{
    QSqlDatabase db = host_.BaseDatos();
    if (!db.isValid())
        return;
    // Emptied only once the database is known to be valid; without one the previous results stay.
    mejoresResultados_.clear();
    const QDateTime desde = FechaInicioPeriodo(), hasta = FechaFinPeriodo();
    // The query is passed as a function so that it is opened inside the try block. A failure while
    // opening or reading is logged, and the other query still gets its turn. CargarVueltasRapidas,
    // by contrast, lets its errors reach the caller.
    const auto leer = [&](const char *consulta, bool practica, auto abrir) {
        try {
            QSqlQuery q = abrir();
            LeerMejoresResultados(q, practica, mejoresResultados_);
        } catch (const std::exception &e) {
            // All three texts go in through a single arg call, so a "%1" inside the error message
            // is not taken for a placeholder.
            host_.Log(platform::Translate("Error loading practice results. %1 (%2) Error: %3")
                          .arg(QString::fromLatin1(consulta), db.connectionName(), QString::fromUtf8(e.what())),
                      4);
        }
    };
    if (idPrueba == 0)
        leer("CargaEntrenamientos", true, [&] { return CargaEntrenamientos(db, host_.IdCircuito(), desde, hasta); });
    leer("ConsultarMaximoVueltas", false,
         [&] { return ConsultarMaximoVueltas(db, idPrueba, host_.IdCircuito(), desde, hasta); });
    // The comparison returns a signed number, and below 0 means that a goes first. The sort is
    // stable, so results that compare equal keep their relative order.
    std::stable_sort(mejoresResultados_.begin(), mejoresResultados_.end(),
                     [](const TMejorResultado &a, const TMejorResultado &b) {
                         return CompararMejoresResultados(a, b) < 0;
                     });
    bestPractices_->MostrarResultados(mejoresResultados_);
    bestPractices_->MostrarCargando(false);
}

// An entry is identified by driver, class and session length. A driver with a 5 minute result who
// ends a 10 minute session gets a second entry; another 5 minute session replaces the first entry
// only if it beats it.
void TFrmListaVueltas::RegistrarMejorResultado(const TCoche &coche, bool practica, double duracion)
{
    // Lengths are compared as whole milliseconds, because two doubles for the same length may
    // differ in their last digits.
    const qint64 ms = TiempoAMs(duracion);
    if (ms == 0)
        return;
    const auto it = std::find_if(mejoresResultados_.begin(), mejoresResultados_.end(), [&](const TMejorResultado &r) {
        return r.piloto_id == coche.IdPiloto && r.clase == coche.Clase && TiempoAMs(r.Duracion) == ms;
    });
    if (it == mejoresResultados_.end())
        mejoresResultados_ << TMejorResultado::CreateDesdeCoche(coche, practica, duracion);
    else if (it->SuperadoPor(coche))
        *it = TMejorResultado::CreateDesdeCoche(coche, practica, duracion);
    else
        return;
    // Reached only after a change. A new entry stands at the end and a replaced one may deserve
    // another place, so the list is sorted again before it is shown.
    std::stable_sort(mejoresResultados_.begin(), mejoresResultados_.end(),
                     [](const TMejorResultado &a, const TMejorResultado &b) {
                         return CompararMejoresResultados(a, b) < 0;
                     });
    bestPractices_->MostrarResultados(mejoresResultados_);
    bestPractices_->MostrarCargando(false);
}

void TFrmListaVueltas::CargarMejorPiloto(TCoche &coche) const { bestLaps_->CargarMejorPiloto(coche); }

void TFrmListaVueltas::ActualizarMejorVuelta(const TCoche &coche, bool practica)
{
    bestLaps_->ActualizarMejorVuelta(coche, practica);
}

void TFrmListaVueltas::ActualizarMejoresCoches(QList<const TCoche *> coches) { bestLaps_->ActualizarCoches(coches); }

// Each car of the list gets a row, in the order given, even beyond ten. When the race does not
// qualify, the three lists stay empty and the assignment at the end clears the table.
void TFrmListaVueltas::MostrarTop10(const TListaCoches &coches)
{
    QList<FilaTexto> filas;
    QList<QColor> colores;
    QList<FuenteFilaTop10> fuentes;
    if (host_.CarreraGestor() && host_.FinalCarrera() != 1) {
        // Showing a shown tab lays the window out again: not on every passing.
        if (!PageControl1->isTabVisible(PagTop10))
            PageControl1->setTabVisible(PagTop10, true);
        // A passing changes few rows: a row made of the same figures is kept as it is, not written again.
        const QList<FilaTexto> &antes = top10_->Filas();
        filas.reserve(coches.size());
        colores.reserve(coches.size());
        fuentes.reserve(coches.size());
        for (const TCoche *c : coches) {
            const qsizetype i = filas.size();
            // The format is kept with the figures so that a row is also rewritten when the same
            // total would be printed in another form.
            FuenteFilaTop10 fuente{c->Vueltas, c->TotalTiempo, FormatoTiempo(c->TotalTiempo)};
            // A row is reused only at the same index, so its position number is still right. The
            // name is not among the stored figures and is compared with the old row's text: if the
            // cars in places 3 and 4 swap, both rows are written again.
            if (i < antes.size() && i < top10Fuentes_.size() && top10Fuentes_[i] == fuente && antes[i].size() == 4 &&
                antes[i].at(1) == c->Nombre)
                filas << antes[i];
            else
                filas << FilaTexto{QString::number(i + 1), c->Nombre, QString::number(c->Vueltas),
                                   FormatearTiempo(fuente.formato, c->TotalTiempo)};
            // Colours are rebuilt for each row, so a car that finishes turns from yellow to white
            // even if its texts are reused.
            colores << (c->Finalizado ? QColor(Qt::white) : QColor(Qt::yellow));
            fuentes << std::move(fuente);
        }
    }
    // The old rows are read through a reference during the loop, so they are replaced only now.
    // top10Fuentes_ must be replaced along with them, since index i has to mean the same row in
    // both.
    top10_->Asignar(std::move(filas), std::move(colores));
    top10Fuentes_ = std::move(fuentes);
}

// Docked or hidden windows are skipped. Each raise puts its window on top of the earlier ones, so
// the best results end up above the best laps, and those above the chart.
void TFrmListaVueltas::FlotantesAlFrente()
{
    for (QWidget *w : {static_cast<QWidget *>(grafica_), static_cast<QWidget *>(bestLaps_),
                       static_cast<QWidget *>(bestPractices_)})
        if (w->isWindow() && w->isVisible())
            w->raise();
}

// The order matters: the deletion date and the period's days and dates must be in place before
// SeleccionarPeriodo, because that call already loads the lists.
void TFrmListaVueltas::CargarConfiguracion(const QString &ini)
{
    const platform::IniFile f(ini);
    const QString s = QString::fromLatin1(SeccionVista);
    try {
        TLapSimulator &replay = repeticion_->Simulador().Path().Simulator();
        // The current size is the default, so a missing key changes nothing. An error here is only
        // logged and the remaining settings still load.
        replay.SetFontSize(f.readInteger(SeccionSondrevo, ClaveFuenteSondrevo, replay.FontSize()));
    } catch (const std::exception &e) {
        host_.Log(QStringLiteral("VISTA_VUELTAS.Tracksimulator set font size Exception. ") + platform::ExceptionText(e), 6);
    }
    switch (ReferenciaDesdeAjuste(f.readInteger(s, QStringLiteral("ClasificacionVueltas"), 0))) {
    case RefMinCircuito: rbCircuito->setChecked(true); break;
    case RefMejorPiloto: rbMejorPiloto->setChecked(true); break;
    default: rbPiloto->setChecked(true); break;
    }
    // The deletion date bounds the first load too.
    Periodo.borrado = LeerFechaHoraAjuste(f.readString(s, QStringLiteral("FechaBorradoResultados")));
    // 30 December 1899 is day zero of the TDateTime calendar, so a value at or before it means
    // that no date was stored.
    if (Periodo.borrado.isValid() && Periodo.borrado <= QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
        Periodo.borrado = {};
    host_.Log(QStringLiteral("VISTA_VUELTAS.Get PeriodoResultados"), 6);
    int indice = 0;
    const QDate hoy = QDate::currentDate();
    const QDate desde = LeerFechaAjuste(
        f.readString(s, QStringLiteral("PeriodoResultadosDesde"), hoy.addDays(-30).toString(Qt::ISODate)));
    const QDate hasta =
        LeerFechaAjuste(f.readString(s, QStringLiteral("PeriodoResultadosHasta"), hoy.toString(Qt::ISODate)));
    // The two dates stand or fall together. If either is unreadable, the stored index is not used
    // either: a saved period 3 with a broken start date comes back as period 0, with 30 days and
    // the last 30 days as dates.
    if (desde.isValid() && hasta.isValid()) {
        Periodo.dias = f.readInteger(s, QStringLiteral("PeriodoResultadosDias"), 30);
        Periodo.desde = desde;
        Periodo.hasta = hasta;
        indice = f.readInteger(s, QStringLiteral("PeriodoResultados"), 0);
    } else {
        Periodo.dias = 30;
        Periodo.desde = hoy.addDays(-30);
        Periodo.hasta = hoy;
        host_.Log(QStringLiteral("VISTA_VUELTAS.24-Get PeriodoResultados exception: ") +
                      QStringLiteral("unreadable date \"%1\" or \"%2\"")
                          .arg(f.readString(s, QStringLiteral("PeriodoResultadosDesde")),
                               f.readString(s, QStringLiteral("PeriodoResultadosHasta"))),
                  5);
    }
    SeleccionarPeriodo(indice);
    host_.Log(QStringLiteral("VISTA_VUELTAS.Get PeriodoResultados OK"), 6);
    if (const QString a = f.readString(s, QStringLiteral("AnchoBestLaps")); !a.isEmpty())
        AplicarAnchosColumnas(a, bestLaps_->Lista);
    if (const QString a = f.readString(s, QStringLiteral("AnchoPracticas")); !a.isEmpty())
        AplicarAnchosColumnas(a, bestPractices_->Lista);
    bestLaps_->CargarConfiguracion(ini);
    bestPractices_->CargarConfiguracion(ini);
    grafica_->CargarConfiguracion(ini);
}

void TFrmListaVueltas::GuardarConfiguracion(const QString &ini) const
{
    // Saving while this flag is set would replace the stored settings with whatever the controls
    // hold at that moment.
    if (EnArranque)
        return;
    {
        // The block ends the batch and this file object before the lists and the chart write their
        // own settings to the same file.
        platform::IniFile f(ini);
        platform::IniFile::Batch lote(f);
        const QString s = QString::fromLatin1(SeccionVista);
        f.writeInteger(s, QStringLiteral("ClasificacionVueltas"),
                       rbCircuito->isChecked() ? 1 : rbMejorPiloto->isChecked() ? 2 : 0);
        // The index is saved as it is, so 7 and 8 come back as different choices. Days and dates
        // are saved whichever period is active, which keeps the last custom choice for the next
        // time.
        f.writeInteger(s, QStringLiteral("PeriodoResultados"), Periodo.indice);
        f.writeInteger(s, QStringLiteral("PeriodoResultadosDias"), Periodo.dias);
        f.writeString(s, QStringLiteral("PeriodoResultadosDesde"), Periodo.desde.toString(Qt::ISODate));
        f.writeString(s, QStringLiteral("PeriodoResultadosHasta"), Periodo.hasta.toString(Qt::ISODate));
        // "0" stands for no date; LeerFechaHoraAjuste turns it back into an invalid one.
        f.writeString(s, QStringLiteral("FechaBorradoResultados"),
                      Periodo.borrado.isValid() ? Periodo.borrado.toString(Qt::ISODate) : QStringLiteral("0"));
        f.writeInteger(SeccionSondrevo, ClaveFuenteSondrevo, repeticion_->Simulador().Path().Simulator().FontSize());
        f.writeString(s, QStringLiteral("AnchoBestLaps"), AnchosColumnas(bestLaps_->Lista));
        f.writeString(s, QStringLiteral("AnchoPracticas"), AnchosColumnas(bestPractices_->Lista));
    }
    bestLaps_->GuardarConfiguracion(ini);
    bestPractices_->GuardarConfiguracion(ini);
    grafica_->GuardarConfiguracion(ini);
}

}  // namespace timing
