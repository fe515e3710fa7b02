// The race meeting window's ranking tools: "Borrar rankings", "Ranking del campeonato", "Ranking medio del
// campeonato" and "Usar ranking del piloto", on the entries the list shows.

#include "uFrmPrueba.h"

#include "ResultadosPrueba.h"

#include "Prompt.h"
#include "Translate.h"
#include "uPrueba.h"

#include <QAction>
#include <QTreeWidget>

namespace manager {

using platform::Translate;

namespace {

bool Confirmar(const QString &pregunta)
{
    return platform::Prompt(platform::PromptKind::Question, pregunta, {platform::Button::Yes, platform::Button::No}) ==
           platform::Button::Yes;
}

}  // namespace

void TFrmPrueba::ConectarRankings()
{
    const QList<QAction *> propios = {BtnRankingBorrar, BorrarRanking1, BtnRankingCampeonato, RankingCamp1,
                                      BtnRankingMedia,  RankingMedCamp1, BtnRankingPiloto,   RankingPiloto1};
    for (QAction *a : propios)
        ComandosPendientes.removeAll(a);
    for (QAction *a : {BtnRankingBorrar, BorrarRanking1})
        connect(a, &QAction::triggered, this, &TFrmPrueba::BtnRankingBorrarClick);
    for (QAction *a : {BtnRankingCampeonato, RankingCamp1})
        connect(a, &QAction::triggered, this, [this] { RankingCampeonato(false); });
    for (QAction *a : {BtnRankingMedia, RankingMedCamp1})
        connect(a, &QAction::triggered, this, [this] { RankingCampeonato(true); });
    for (QAction *a : {BtnRankingPiloto, RankingPiloto1})
        connect(a, &QAction::triggered, this, &TFrmPrueba::BtnRankingPilotoClick);
}

void TFrmPrueba::ActualizarEstadoRankings()
{
    const bool filas = LVInscripcion->topLevelItemCount() > 0;
    const bool abierta = !Prueba().cerrada;
    const bool campeonato = Prueba().campeonato_id > 0;
    for (QAction *a : {BtnRankingBorrar, BtnRankingPiloto})
        a->setEnabled(filas && abierta);
    for (QAction *a : {BtnRankingCampeonato, BtnRankingMedia})
        a->setEnabled(filas && abierta && campeonato);
    for (QAction *a : {BorrarRanking1, RankingPiloto1})
        a->setEnabled(filas);
    for (QAction *a : {RankingCamp1, RankingMedCamp1})
        a->setEnabled(filas && campeonato);
}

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
    CargarInscripciones();
}

void TFrmPrueba::BtnRankingBorrarClick()
{
    if (Confirmar(Translate("¿Desea iniciar a 0 los rankings de los pilotos?")))
        AplicarRanking([](ResultadosPrueba &r, const QList<TInscripcion *> &l) { r.BorrarRankings(l); });
}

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

}  // namespace manager
