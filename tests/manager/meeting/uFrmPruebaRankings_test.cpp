#include "PruebaTestSupport.h"
#include "uCampeonato.h"

#include <QAction>
#include <QSqlRecord>

namespace {

using platform::Button;
using testsupport::ScriptedPrompt;

class RankingsTest : public testsupport::PruebaVentana {
protected:
    int Ranking(const manager::TInscripcion *e) const
    {
        return Valor(QStringLiteral("SELECT ranking FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), e->inscripcion_id}}).toInt();
    }
    QString Volcado(int prueba) const
    {
        platform::SqlQuery q(db(), QStringLiteral("SELECT * FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p ORDER BY inscripcion_id"));
        q.Bind(QStringLiteral(":p"), prueba).Exec();
        QStringList filas;
        while (q.Next()) {
            QStringList c;
            for (int i = 0; i < q.Raw().record().count(); ++i)
                c << q.Value(i).toString();
            filas << c.join(QLatin1Char('|'));
        }
        return filas.join(QLatin1Char('\n'));
    }
};

TEST_F(RankingsTest, DriverRankingsGoOnlyIntoThisRacesShownEntriesWithoutOne)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto otra = Carrera(QStringLiteral("Otra"));
    const auto e = Entradas(p->prueba_id, 3);
    const auto x = Entradas(otra->prueba_id, 2, QStringLiteral("Otro"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET ranking=50"));
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET ranking=0"));
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET ranking=7 WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), e[1]->inscripcion_id}});
    const QString antes = Volcado(otra->prueba_id);
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(v->BtnRankingPiloto->isEnabled());
    {
        ScriptedPrompt avisos({Button::No});
        v->BtnRankingPiloto->trigger();
    }
    EXPECT_EQ(Ranking(e[0]), 0);
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingPiloto->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿Desea iniciar los rankings con los asignados en la tabla de pilotos?"));
    }
    EXPECT_EQ(Ranking(e[0]), 50);
    EXPECT_EQ(Ranking(e[1]), 7);  // already set
    EXPECT_EQ(Ranking(e[2]), 50);
    EXPECT_EQ(Volcado(otra->prueba_id), antes);
    // With a search, only the entries shown.
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET ranking=0"));
    v->CargarInscripciones();
    v->ChkMostrarCoincidencias->setChecked(true);
    v->EBuscar->setText(QStringLiteral("Piloto 02"));
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingPiloto->trigger();
    }
    EXPECT_EQ(Ranking(e[0]), 0);
    EXPECT_EQ(Ranking(e[1]), 50);
    EXPECT_EQ(Volcado(otra->prueba_id), antes);
}

TEST_F(RankingsTest, ClearingWithASearchClearsOnlyTheShownEntries)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 4);
    auto v = Ventana(p->prueba_id);
    v->ChkMostrarCoincidencias->setChecked(true);
    v->EBuscar->setText(QStringLiteral("Piloto 03"));
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingBorrar->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿Desea iniciar a 0 los rankings de los pilotos?"));
    }
    EXPECT_EQ(Ranking(e[2]), 0);
    EXPECT_EQ(Ranking(e[0]), 4);
    EXPECT_EQ(Ranking(e[3]), 1);
    // Without a filter every entry; the list is loaded again in its new order.
    v->EBuscar->clear();
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingBorrar->trigger();
    }
    for (const auto *x : e)
        EXPECT_EQ(Ranking(x), 0);
    EXPECT_EQ(v->LVInscripcion->topLevelItem(0)->text(6), QStringLiteral("0"));
}

TEST_F(RankingsTest, ChampionshipRankingSumsTheBestCountingOtherRaces)
{
    manager::TCampeonato liga;
    liga.nombre = QStringLiteral("Liga");
    liga.num_pruebas = 6;
    liga.num_pruebas_descartar = 2;
    liga.Grabar(db());
    auto p = Carrera(QStringLiteral("R6"), &liga);
    const auto e = Entradas(p->prueba_id, 2);
    // The first driver scored in the five other races; the second nowhere.
    int n = 0;
    for (int puntos : {20, 3, 18, 15, 9}) {
        auto r = Carrera(QStringLiteral("R%1").arg(++n), &liga);
        platform::SqlExec(db(), QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, puntos) VALUES (:r, :p, :k)"),
                          {{QStringLiteral(":r"), r->prueba_id}, {QStringLiteral(":p"), e[0]->piloto_id}, {QStringLiteral(":k"), puntos}});
    }
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(v->BtnRankingCampeonato->isEnabled());
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingMedia->trigger();
    }
    EXPECT_EQ(Ranking(e[0]), 16);  // (20 + 18 + 15 + 9) / 4, rounded
    EXPECT_EQ(Ranking(e[1]), 1);   // no points: unchanged
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingCampeonato->trigger();
    }
    EXPECT_EQ(Ranking(e[0]), 62);
    EXPECT_EQ(Ranking(e[1]), 0);
}

TEST_F(RankingsTest, ChampionshipToolsNeedAChampionship)
{
    auto p = Carrera(QStringLiteral("Suelta"));
    Entradas(p->prueba_id, 2);
    auto v = Ventana(p->prueba_id);
    EXPECT_FALSE(v->BtnRankingCampeonato->isEnabled());
    EXPECT_FALSE(v->BtnRankingMedia->isEnabled());
    EXPECT_TRUE(v->BtnRankingBorrar->isEnabled());
}

}  // namespace
