// The race meeting window's entry list tools: the rankings, race numbers, copying the list and entering the
// championship's drivers, on the entries the list shows.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include "CursorEspera.h"
#include "Prompt.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "uDatos.h"
#include "uFormSelCarrera.h"
#include "uFormatW.h"
#include "uGeneracionMangas.h"
#include "uInscripcion.h"
#include "uPrueba.h"

#include <QAction>
#include <QTreeWidget>

namespace manager {

using platform::Translate;

namespace {

// True only for an explicit Yes; any other answer counts as a refusal, so the caller changes
// nothing.
bool Confirmar(const QString &pregunta, platform::PromptKind tipo = platform::PromptKind::Question)
{
    return platform::Prompt(tipo, pregunta, {platform::Button::Yes, platform::Button::No}) == platform::Button::Yes;
}

bool Avisar(const QString &pregunta) { return Confirmar(pregunta, platform::PromptKind::Warning); }

}  // namespace

// Links each action to its handler; where two actions offer the same operation, both get the same
// one. Must run once, after the actions exist: a second call would add the connections again and
// each click would run its handler twice.
void TFrmPrueba::ConectarRankings()
{
    for (QAction *a : {BtnRankingBorrar, BorrarRanking1})
        connect(a, &QAction::triggered, this, &TFrmPrueba::BtnRankingBorrarClick);
    // A lambda fixes the argument. Connected directly, the checked flag that triggered carries
    // would arrive as media.
    for (QAction *a : {BtnRankingCampeonato, RankingCamp1})
        connect(a, &QAction::triggered, this, [this] { RankingCampeonato(false); });
    for (QAction *a : {BtnRankingMedia, RankingMedCamp1})
        connect(a, &QAction::triggered, this, [this] { RankingCampeonato(true); });
    for (QAction *a : {BtnRankingPiloto, RankingPiloto1})
        connect(a, &QAction::triggered, this, &TFrmPrueba::BtnRankingPilotoClick);
    for (QAction *a : {BtnRankingAleatorio, RankingAleatorio1})
        connect(a, &QAction::triggered, this, &TFrmPrueba::BtnRankingAleatorioClick);
    connect(BtnRankingInverso, &QAction::triggered, this, &TFrmPrueba::BtnRankingInversoClick);
    connect(BtnRankingUltimaCarrera, &QAction::triggered, this, &TFrmPrueba::BtnRankingUltimaCarreraClick);
    for (QAction *a : {BtnDorsales, AsignarDorsales1})
        connect(a, &QAction::triggered, this, &TFrmPrueba::BtnDorsalesClick);
    connect(Copiar1, &QAction::triggered, this, &TFrmPrueba::Copiar1Click);
    connect(InscripcinporCampeonato1, &QAction::triggered, this, &TFrmPrueba::InscripcinporCampeonato1Click);
    connect(Reemplazarpiloto1, &QAction::triggered, this, &TFrmPrueba::Reemplazarpiloto1Click);
}

// Enables the tools according to three conditions: rows in the list, race open and race in a
// championship. An open race with rows but no championship keeps BtnRankingPiloto enabled and
// disables BtnRankingCampeonato.
void TFrmPrueba::ActualizarEstadoRankings()
{
    // Counts rows, not entries: a search limited to matches that finds nobody disables these tools
    // too.
    const bool filas = LVInscripcion->topLevelItemCount() > 0;
    const bool abierta = !Prueba().cerrada;
    const bool campeonato = Prueba().campeonato_id > 0;
    for (QAction *a : {BtnRankingBorrar, BtnRankingPiloto, BtnRankingAleatorio, BtnRankingInverso, BtnDorsales})
        a->setEnabled(filas && abierta);
    for (QAction *a : {BtnRankingCampeonato, BtnRankingMedia, BtnRankingUltimaCarrera})
        a->setEnabled(filas && abierta && campeonato);
    for (QAction *a : {BorrarRanking1, RankingPiloto1, RankingAleatorio1, AsignarDorsales1, Copiar1})
        a->setEnabled(filas);
    for (QAction *a : {RankingCamp1, RankingMedCamp1})
        a->setEnabled(filas && campeonato);
    // A championship of this race alone has nobody else to enter.
    InscripcinporCampeonato1->setEnabled(filas && campeonato && !UnicaPruebaDelCampeonato);
    Reemplazarpiloto1->setEnabled(filas && Servicios().Disponible(TServicioPrueba::ElegirPiloto));
}

// The entries behind the visible rows, from top to bottom, whatever the selection. The order
// matters to BtnDorsalesClick, and a list limited to matches restricts the tools to those matches.
QList<TInscripcion *> TFrmPrueba::InscripcionesListadas() const
{
    QList<TInscripcion *> r;
    for (int i = 0; i < LVInscripcion->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = LVInscripcion->topLevelItem(i);
        if (!item->isHidden())
            if (TInscripcion *e = InscripcionDeItem(item))
                r << e;
    }
    return r;
}

// Common path of the ranking and numbering tools: takes the listed entries, runs the tool on them
// and reloads. The pointers handed to the tool are good only during the call, since the reload
// comes right after. With an empty list the tool is not run.
void TFrmPrueba::AplicarRanking(const std::function<void(ResultadosPrueba &, const QList<TInscripcion *> &)> &herramienta)
{
    const QList<TInscripcion *> entradas = InscripcionesListadas();
    if (entradas.isEmpty())
        return;
    try {
        herramienta(*resultados_, entradas);
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // Also after a failure, so that a tool stopped halfway does not leave its partial changes on
    // screen unread.
    CargarInscripciones();
}

void TFrmPrueba::BtnRankingBorrarClick()
{
    if (Confirmar(Translate("¿Desea iniciar a 0 los rankings de los pilotos?")))
        AplicarRanking([](ResultadosPrueba &r, const QList<TInscripcion *> &l) { r.BorrarRankings(l); });
}

// Serves both championship rankings; media travels unchanged to the results' method of the same
// name, and the question is the same for both.
void TFrmPrueba::RankingCampeonato(bool media)
{
    if (Confirmar(Translate("¿Desea iniciar los rankings de los pilotos con los puntos acumulados en el campeonato?")))
        AplicarRanking([media](ResultadosPrueba &r, const QList<TInscripcion *> &l) { r.RankingCampeonato(l, media); });
}

void TFrmPrueba::BtnRankingPilotoClick()
{
    if (Confirmar(Translate("¿Desea iniciar los rankings con los asignados en la tabla de pilotos?")))
        AplicarRanking([](ResultadosPrueba &r, const QList<TInscripcion *> &l) { r.RankingPilotos(l); });
}

void TFrmPrueba::BtnRankingAleatorioClick()
{
    if (Avisar(Translate("¿Desea asignar un ranking aleatorio a los pilotos?")))
        AplicarRanking([](ResultadosPrueba &r, const QList<TInscripcion *> &l) { r.RankingAleatorio(l); });
}

// Asked as a warning, like the random ranking and the race numbers. The inversion covers the
// listed entries, so a filtered list inverts just those.
void TFrmPrueba::BtnRankingInversoClick()
{
    if (Avisar(Translate("¿Desea invertir el ranking de los pilotos?")))
        AplicarRanking([](ResultadosPrueba &r, const QList<TInscripcion *> &l) { r.InvertirRanking(l); });
}

// Takes the rankings from another race chosen in a dialog. Cancelling, or accepting without a
// valid race (id 0 or less), changes nothing.
void TFrmPrueba::BtnRankingUltimaCarreraClick()
{
    TFormSelCarrera selector(resultados_->Datos(), this);
    selector.SetPrueba(Prueba());
    if (selector.exec() != QDialog::Accepted)
        return;
    if (const int id = selector.PruebaSeleccionada(); id > 0)
        RankingDePrueba(id);
}

// Asks nothing: choosing the race in the dialog already serves as the confirmation. The id is
// captured by value.
void TFrmPrueba::RankingDePrueba(int pruebaId)
{
    AplicarRanking([pruebaId](ResultadosPrueba &r, const QList<TInscripcion *> &l) { r.RankingDePrueba(l, pruebaId); });
}

// Numbers the drivers again in the order shown, so sorting the list first decides who gets which
// number.
void TFrmPrueba::BtnDorsalesClick()
{
    if (Avisar(Translate("Se reasignarán los dorsales, ¿desea continuar?")))
        AplicarRanking([](ResultadosPrueba &r, const QList<TInscripcion *> &l) {
            CursorEspera espera;
            // NumerarDorsales takes its own list type, so the pointers are copied into one in the
            // same order; the entries themselves are not copied.
            TListaInscripciones filas;
            filas << l;
            NumerarDorsales(filas, r.Datos().DB());
        });
}

// Copies the list to the clipboard under a heading. Championship "Copa" and race "Final" give
// "Copa - Final" at its end; a title made only of spaces counts as no championship.
void TFrmPrueba::Copiar1Click()
{
    // A race without championship has no championship part, nor its separator.
    const TPrueba &p = Prueba();
    platform::ListViewAPortapapeles(LVInscripcion, p.TituloCampeonato.trimmed().isEmpty()
                                                       ? FormatW(Translate("Inscripciones de la prueba %s"), {p.nombre})
                                                       : FormatW(Translate("Inscripciones de la prueba %s - %s"),
                                                                 {p.TituloCampeonato, p.nombre}));
}

void TFrmPrueba::InscripcinporCampeonato1Click()
{
    // The championship conditions of ActualizarEstadoRankings are checked again here, so the
    // method does not depend on the action being disabled.
    if (Prueba().campeonato_id <= 0 || UnicaPruebaDelCampeonato)
        return;
    if (platform::Prompt(platform::PromptKind::Question,
                         Translate("Serán inscritos todos los pilotos que han participado en el campeonato"),
                         {platform::Button::Ok, platform::Button::Cancel}) != platform::Button::Ok)
        return;
    // Stays empty if the operation throws, so after the error message no report is opened.
    QStringList informe;
    try {
        informe = resultados_->InscribirCampeonato();
    } catch (const std::exception &e) {
        MostrarError(e);
    }
    // Before the report, so that the list behind it already includes the new entries.
    CargarInscripciones();
    if (informe.isEmpty())
        return;
    std::vector<LineaInforme> lineas;
    // Blank lines get 0 in their first field and lines with text get 1.
    for (const QString &l : std::as_const(informe))
        lineas.push_back({l.isEmpty() ? 0 : 1, l});
    Servicios().MostrarInforme(Translate("Inscripción por Campeonato"), lineas);
}

// Gives one entry to another driver. With several rows selected only the topmost is replaced; a
// closed race is announced and stopped by SeleccionModificable.
void TFrmPrueba::Reemplazarpiloto1Click()
{
    const QList<TInscripcion *> seleccion = SeleccionModificable();
    if (seleccion.isEmpty())
        return;
    // By id: the entries may be read again while the question and the register are open.
    const int id = seleccion.first()->inscripcion_id;
    if (!Avisar(FormatW(Translate("¿El piloto %s será sustituido por otro conservando todos los resultados?"),
                        {seleccion.first()->nombre})))
        return;
    const int piloto = Servicios().ElegirPiloto(Prueba());
    // Zero or less means that no driver was chosen, and the entry stays as it is.
    if (piloto <= 0)
        return;
    try {
        // Only the driver changes: the entry's points and places stay as raced.
        platform::SqlExec(resultados_->Datos().DB(),
                          QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET piloto_id=:p WHERE inscripcion_id=:i"),
                          {{QStringLiteral(":p"), piloto}, {QStringLiteral(":i"), id}});
        // Reached only if the UPDATE did not throw, so memory does not get ahead of the database.
        // The entry may have gone while the questions were open, hence the check.
        if (TInscripcion *e = resultados_->Inscripciones.Buscar(id))
            e->piloto_id = piloto;
    } catch (const std::exception &x) {
        MostrarError(x);
    }
    CargarInscripciones();
}

}  // namespace manager
