/*
 * Covers the ranking tools of the race window and the other commands that work on its entry list:
 * race numbers, entry by championship, copying and replacing a driver. Most tests trigger an
 * action, answer its question from a script and read the entries back by SQL, as objects loaded
 * earlier keep their old values. Two rules run through them: a command that asks changes nothing
 * when refused, and with a search in force the tools touch only the shown entries. Dumps of a
 * second race, taken before the action and compared after it, show that no other race is altered.
 */
#include "PruebaTestSupport.h"
#include "uCampeonato.h"
#include "uFormSelCarrera.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QSqlRecord>
#include <QTimer>

namespace {

using platform::Button;
using testsupport::ScriptedPrompt;

// Entradas numbers its drivers and gives falling rankings: of four entries, "Piloto 01" has
// ranking 4 and "Piloto 04" has 1. The expected values below start from that.
class RankingsTest : public testsupport::PruebaVentana {
protected:
    // Reads the stored ranking; the entry object serves only for its id.
    int Ranking(const manager::TInscripcion *e) const
    {
        return Valor(QStringLiteral("SELECT ranking FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), e->inscripcion_id}}).toInt();
    }
    // Reads any numeric column of an entry. The column name is put into the statement text because
    // SQL cannot bind names as parameters, so pass only fixed names from the test.
    int Campo(const manager::TInscripcion *e, const QString &campo) const
    {
        return Valor(QStringLiteral("SELECT %1 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i").arg(campo),
                     {{QStringLiteral(":i"), e->inscripcion_id}})
            .toInt();
    }
    // Keeps the order of the given entries, not that of the list in the window, so an expected
    // value belongs to the same driver through all steps.
    QList<int> Rankings(const QList<manager::TInscripcion *> &l) const
    {
        QList<int> r;
        for (const auto *e : l)
            r << Ranking(e);
        return r;
    }
    // Enters a driver in another race by plain SQL. The frequencies are fixed at 1, 2, 3 and 4 so
    // that a copied entry can be recognised by them.
    void InscribirEn(int prueba, int piloto, const QString &transponder, int ranking, int puntos = 0)
    {
        platform::SqlExec(db(), QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder, ranking, f1, f2, "
                                               "f3, frecuencia, puntos) VALUES (:r, :p, :t, :k, 1, 2, 3, 4, :q)"),
                          {{QStringLiteral(":r"), prueba}, {QStringLiteral(":p"), piloto}, {QStringLiteral(":t"), transponder},
                           {QStringLiteral(":k"), ranking}, {QStringLiteral(":q"), puntos}});
    }
    // Puts all columns of the race's entries into one text. Ordered by id, two dumps are equal
    // only if no value, row or number of rows changed.
    QString Volcado(int prueba) const
    {
        platform::SqlQuery q(db(), QStringLiteral("SELECT * FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p ORDER BY inscripcion_id"));
        q.Bind(QStringLiteral(":p"), prueba).Exec();
        QStringList filas;
        while (q.Next()) {
            QStringList c;
            // Counts the columns from the record, so a column added to the table is compared
            // without a change here.
            for (int i = 0; i < q.Raw().record().count(); ++i)
                c << q.Value(i).toString();
            filas << c.join(QLatin1Char('|'));
        }
        return filas.join(QLatin1Char('\n'));
    }
};

// Copies each driver's own ranking into his entry if that entry has none, meaning 0. A ranking
// already given stays, here 7 against the driver's 50.
TEST_F(RankingsTest, DriverRankingsGoOnlyIntoThisRacesShownEntriesWithoutOne)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto otra = Carrera(QStringLiteral("Otra"));
    const auto e = Entradas(p->prueba_id, 3);
    const auto x = Entradas(otra->prueba_id, 2, QStringLiteral("Otro"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET ranking=50"));
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET ranking=0"));
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET ranking=7 WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), e[1]->inscripcion_id}});
    // Taken after the rankings were set to 0, so the second reset further down leaves this race
    // equal to the dump.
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
    // The open window still holds the rankings 50, 7 and 50. It must read the zeros first, or the
    // entries would count as already having one.
    v->CargarInscripciones();
    v->ChkMostrarCoincidencias->setChecked(true);
    // Only matches are shown, so the tool now works on the second entry alone and the first keeps
    // its 0.
    v->EBuscar->setText(QStringLiteral("Piloto 02"));
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingPiloto->trigger();
    }
    EXPECT_EQ(Ranking(e[0]), 0);
    EXPECT_EQ(Ranking(e[1]), 50);
    EXPECT_EQ(Volcado(otra->prueba_id), antes);
}

// The filter decides the reach of the deletion: one matching entry is cleared while 4 and 1 stay
// on its neighbours; with the search empty all four go to 0.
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

// Two of six races are dropped, so the best four count. From 20, 3, 18, 15 and 9 the 3 falls away:
// the sum is 62 and not 65, and the average 62 / 4 = 15.5 is rounded to 16.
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
        // The average comes first because it leaves a driver without points alone, which shows
        // only while he still has his ranking of 1. The sum afterwards sets him to 0.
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

// A race outside any championship has no other races to take points from. Clearing needs none and
// stays available.
TEST_F(RankingsTest, ChampionshipToolsNeedAChampionship)
{
    auto p = Carrera(QStringLiteral("Suelta"));
    Entradas(p->prueba_id, 2);
    auto v = Ventana(p->prueba_id);
    EXPECT_FALSE(v->BtnRankingCampeonato->isEnabled());
    EXPECT_FALSE(v->BtnRankingMedia->isEnabled());
    EXPECT_TRUE(v->BtnRankingBorrar->isEnabled());
}

// Inverting swaps the rankings of the first and last shown row, the second and the last but one,
// and so on. Random deals out 1 to the number of shown entries, each once.
TEST_F(RankingsTest, InvertingSwapsMirroredShownRowsAndRandomGivesEachShownEntryADistinctPlace)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto otra = Carrera(QStringLiteral("Otra"));
    const auto e = Entradas(p->prueba_id, 5);          // rankings 5..1, shown in this order
    const auto y = Entradas(p->prueba_id, 2, QStringLiteral("Otro"));  // rankings 2, 1
    Entradas(otra->prueba_id, 3, QStringLiteral("Ajeno"));
    const QString antes = Volcado(otra->prueba_id);
    auto v = Ventana(p->prueba_id);
    struct Caso {
        QString busqueda;
        QList<int> pilotos, otros;
    };
    // Rows are shown by ranking, highest first.
    const Caso casos[] = {
        {QStringLiteral("Piloto"), {1, 2, 3, 4, 5}, {2, 1}},  // rows 0/4 and 1/3 swapped, row 2 kept
        {QStringLiteral("Otro"), {1, 2, 3, 4, 5}, {1, 2}},
        // Shown 5 4 3 2 2 1 1 as Piloto 05 04 03 02, Otro 02, Piloto 01, Otro 01 (ties by entry id), then mirrored.
        {QString(), {4, 2, 2, 1, 1}, {5, 3}},
    };
    v->ChkMostrarCoincidencias->setChecked(true);
    for (const Caso &c : casos) {
        v->EBuscar->setText(c.busqueda);
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingInverso->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿Desea invertir el ranking de los pilotos?"));
        EXPECT_EQ(avisos.shown.first().kind, platform::PromptKind::Warning);
        EXPECT_EQ(Rankings(e), c.pilotos) << c.busqueda.toStdString();
        EXPECT_EQ(Rankings(y), c.otros) << c.busqueda.toStdString();
    }
    {
        // Two refusals in a row, one for each tool, and the rankings stay as the last case left
        // them.
        ScriptedPrompt avisos({Button::No, Button::No});
        v->BtnRankingInverso->trigger();
        v->BtnRankingAleatorio->trigger();
    }
    EXPECT_EQ(Rankings(e), (QList<int>{4, 2, 2, 1, 1}));

    // Random: only the two shown entries, 1 and 2 in some order; then all seven, 1..7.
    v->EBuscar->setText(QStringLiteral("Otro"));
    {
        ScriptedPrompt avisos({Button::Yes});
        v->RankingAleatorio1->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿Desea asignar un ranking aleatorio a los pilotos?"));
    }
    auto otros = Rankings(y);
    // The order is random, so only the set of values can be checked: sorted, they must be 1, 2
    // with no repeat and no gap.
    std::sort(otros.begin(), otros.end());
    EXPECT_EQ(otros, (QList<int>{1, 2}));
    EXPECT_EQ(Rankings(e), (QList<int>{4, 2, 2, 1, 1}));
    v->EBuscar->clear();
    // Repeated because a single draw could come out free of duplicates by chance.
    for (int vez = 0; vez < 3; ++vez) {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnRankingAleatorio->trigger();
        auto todos = Rankings(e + y);
        std::sort(todos.begin(), todos.end());
        EXPECT_EQ(todos, (QList<int>{1, 2, 3, 4, 5, 6, 7}));
    }
    EXPECT_EQ(Volcado(otra->prueba_id), antes);
}

// Race numbers are given from 1 down the list as it is sorted and filtered at that moment, not by
// ranking or id.
TEST_F(RankingsTest, RaceNumbersFollowTheShownOrder)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 4);
    auto v = Ventana(p->prueba_id);
    // Names descending: Piloto 04 first.
    v->LVInscripcionColumnClick(3);
    // The first call sorts the names upwards, the second turns them round.
    v->LVInscripcionColumnClick(3);
    {
        ScriptedPrompt avisos({Button::No});
        v->BtnDorsales->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("Se reasignarán los dorsales, ¿desea continuar?"));
    }
    const QString dorsal = QStringLiteral("dorsal");
    EXPECT_EQ(Campo(e[3], dorsal), 0);
    {
        ScriptedPrompt avisos({Button::Yes});
        v->BtnDorsales->trigger();
    }
    EXPECT_EQ((QList<int>{Campo(e[0], dorsal), Campo(e[1], dorsal), Campo(e[2], dorsal), Campo(e[3], dorsal)}),
              (QList<int>{4, 3, 2, 1}));
    EXPECT_EQ(Columna(v->LVInscripcion, 2), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    // With a search, the shown entry alone from 1.
    v->ChkMostrarCoincidencias->setChecked(true);
    v->EBuscar->setText(QStringLiteral("Piloto 02"));
    {
        ScriptedPrompt avisos({Button::Yes});
        v->AsignarDorsales1->trigger();
    }
    // Numbering starts at 1 again for the shown entry, although Piloto 04 holds 1 from the run
    // before. The entries not shown keep their numbers.
    EXPECT_EQ(Campo(e[1], dorsal), 1);
    EXPECT_EQ(Campo(e[0], dorsal), 4);
}

// Enters in this race the drivers of the championship's other races, one entry each, taking the
// data from the latest race a driver took part in.
TEST_F(RankingsTest, ChampionshipEntryTakesEachDriversLatestEntryAndSkipsThoseEntered)
{
    manager::TCampeonato liga, otraLiga;
    liga.nombre = QStringLiteral("Liga");
    liga.Grabar(db());
    otraLiga.nombre = QStringLiteral("Copa");
    otraLiga.Grabar(db());
    auto p = Carrera(QStringLiteral("R3"), &liga);
    auto r1 = Carrera(QStringLiteral("R1"), &liga);
    auto r2 = Carrera(QStringLiteral("R2"), &liga);
    auto copa = Carrera(QStringLiteral("C1"), &otraLiga);
    const auto e = Entradas(p->prueba_id, 1);
    const int a = Piloto(QStringLiteral("Ana")), b = Piloto(QStringLiteral("Bea")), c = Piloto(QStringLiteral("Cris"));
    InscribirEn(r1->prueba_id, a, QStringLiteral("55"), 3);
    // The blanks around the number are deliberate: the new entry must hold 66 without them.
    InscribirEn(r2->prueba_id, a, QStringLiteral(" 66 "), 8);  // latest
    InscribirEn(r1->prueba_id, b, QStringLiteral("77"), 2);
    InscribirEn(r1->prueba_id, e[0]->piloto_id, QStringLiteral("99"), 9);  // already entered here
    InscribirEn(copa->prueba_id, c, QStringLiteral("88"), 1);             // another championship
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(v->InscripcinporCampeonato1->isEnabled());
    {
        ScriptedPrompt avisos({Button::Cancel});
        v->InscripcinporCampeonato1->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("Serán inscritos todos los pilotos que han participado en el campeonato"));
    }
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 1);
    {
        ScriptedPrompt avisos({Button::Ok});
        v->InscripcinporCampeonato1->trigger();
    }
    // Keeps the next line from reading the last line of an empty report.
    ASSERT_FALSE(servicios.ultimoInforme.empty());
    EXPECT_EQ(servicios.ultimoInforme.back().Texto, QStringLiteral("Total pilotos en campeonatos: 2; Inscripciones realizadas: 2"));
    // Joins the copied fields and a row count into one text. "66|8|123|4|1" reads as transponder,
    // ranking, f1 to f3, frecuencia, and a single entry for this driver.
    const auto fila = [&](int piloto) {
        return Valor(QStringLiteral("SELECT transponder || '|' || ranking || '|' || f1 || f2 || f3 || '|' || frecuencia || '|' || "
                                    "COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id=:p"),
                     {{QStringLiteral(":r"), p->prueba_id}, {QStringLiteral(":p"), piloto}})
            .toString();
    };
    EXPECT_EQ(fila(a), QStringLiteral("66|8|123|4|1"));
    EXPECT_EQ(fila(b), QStringLiteral("77|2|123|4|1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id=:p"),
                    {{QStringLiteral(":r"), p->prueba_id}, {QStringLiteral(":p"), c}})
                  .toInt(),
              0);
    // The one entry from the start plus Ana and Bea. Cris raced only in the other championship and
    // stays out.
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 3);
    // A second run finds nobody left.
    {
        ScriptedPrompt avisos({Button::Ok});
        v->InscripcinporCampeonato1->trigger();
    }
    // Both totals are 0 because the drivers entered by the first run are now skipped like the one
    // who was there from the start.
    EXPECT_EQ(servicios.ultimoInforme.back().Texto, QStringLiteral("Total pilotos en campeonatos: 0; Inscripciones realizadas: 0"));
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 3);
}

// "&Inscripción por Campeonato" has nobody to enter in a championship of this race alone, nor outside a championship:
// the item is disabled there and its handler asks nothing.
TEST_F(RankingsTest, ChampionshipEntryIsOfferedOnlyWithOtherRacesInTheChampionship)
{
    // Covers a championship of one race, one of two, and no championship at all; only the second
    // has another race to draw drivers from.
    struct Caso {
        int carreras;  // races of the championship; 0: a race of no championship
        bool activa;
    } casos[] = {{1, false}, {2, true}, {0, false}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.carreras);
        ++n;
        manager::TCampeonato liga;
        liga.nombre = QStringLiteral("Liga %1").arg(n);
        liga.Grabar(db());
        auto p = Carrera(QStringLiteral("R1"), c.carreras > 0 ? &liga : nullptr);
        if (c.carreras > 1)
            Carrera(QStringLiteral("R2"), &liga);
        Entradas(p->prueba_id, 2, QStringLiteral("P%1").arg(n));
        auto v = Ventana(p->prueba_id);
        EXPECT_EQ(v->InscripcinporCampeonato1->isEnabled(), c.activa);
        // The flag means one race in a championship, so it is also false for a race that belongs
        // to none.
        EXPECT_EQ(v->UnicaPruebaDelCampeonato, c.carreras == 1);
        ScriptedPrompt avisos({Button::Cancel});
        // Triggering a disabled action does nothing, so the handler is called directly to test its
        // own check.
        v->InscripcinporCampeonato1Click();
        EXPECT_EQ(avisos.shown.size(), c.activa ? 1 : 0);
    }
}

// Replaces each ranking with the points the driver got in a race picked from the championship.
// Drivers who were not in that race get 0.
TEST_F(RankingsTest, LastRaceRankingTakesThePointsOfThePickedRace)
{
    manager::TCampeonato liga;
    liga.nombre = QStringLiteral("Liga");
    liga.Grabar(db());
    auto p = Carrera(QStringLiteral("R3"), &liga);
    const auto e = Entradas(p->prueba_id, 3);
    {
        // A championship of one race: nothing to pick.
        manager::TFormSelCarrera selector(*datos);
        selector.SetPrueba(*p);
        // The race itself is not offered, so in a championship with no other race the list is
        // empty and selecting is disabled.
        EXPECT_EQ(selector.lvCarreras->topLevelItemCount(), 0);
        EXPECT_FALSE(selector.BtnSeleccionar->isEnabled());
    }
    auto r1 = Carrera(QStringLiteral("R1"), &liga);
    auto r2 = Carrera(QStringLiteral("R2"), &liga);
    InscribirEn(r1->prueba_id, e[0]->piloto_id, QStringLiteral("1"), 0, 30);
    InscribirEn(r1->prueba_id, e[1]->piloto_id, QStringLiteral("2"), 0, 40);
    InscribirEn(r2->prueba_id, e[1]->piloto_id, QStringLiteral("2"), 0, 12);
    {
        manager::TFormSelCarrera selector(*datos);
        selector.SetPrueba(*p);
        ASSERT_EQ(selector.lvCarreras->topLevelItemCount(), 2);
        EXPECT_EQ(selector.PruebaSeleccionada(), r2->prueba_id);  // the last row
        EXPECT_TRUE(selector.BtnSeleccionar->isEnabled());
    }
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(v->BtnRankingUltimaCarrera->isEnabled());
    const auto elegir = [](int fila, bool aceptar) {
        // Must be set up before the action is triggered: the dialog is modal and holds up the test
        // until it closes. The timer fires in the dialog's own event loop, and the values are
        // captured by copy because elegir has returned by then.
        QTimer::singleShot(0, [fila, aceptar] {
            auto *d = qobject_cast<manager::TFormSelCarrera *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            d->lvCarreras->setCurrentItem(d->lvCarreras->topLevelItem(fila));
            (aceptar ? d->BtnSeleccionar : d->BtnCancelar)->click();
        });
    };
    elegir(0, false);
    v->BtnRankingUltimaCarrera->trigger();
    // Cancelling keeps the rankings 3, 2, 1 although a row had been chosen.
    EXPECT_EQ(Rankings(e), (QList<int>{3, 2, 1}));
    elegir(0, true);
    v->BtnRankingUltimaCarrera->trigger();
    // Row 0 is R1, where the first two drivers have 30 and 40 points; the third was not in it.
    EXPECT_EQ(Rankings(e), (QList<int>{30, 40, 0}));
    elegir(1, true);
    v->BtnRankingUltimaCarrera->trigger();
    // Row 1 is R2. The first driver falls from 30 to 0 and the second from 40 to 12, so points
    // replace the old ranking and are not added to it.
    EXPECT_EQ(Rankings(e), (QList<int>{0, 12, 0}));
}

// The copied text starts with the race's title, has the column headings on its third line and the
// entries from the fourth on, limited to those the search shows.
TEST_F(RankingsTest, CopyPutsTheShownEntriesOnTheClipboardUnderTheRacesTitle)
{
    manager::TCampeonato liga;
    liga.nombre = QStringLiteral("Liga");
    liga.Grabar(db());
    auto p = Carrera(QStringLiteral("Open"), &liga);
    Entradas(p->prueba_id, 3);
    auto v = Ventana(p->prueba_id);
    v->ChkMostrarCoincidencias->setChecked(true);
    v->EBuscar->setText(QStringLiteral("Piloto 02"));
    v->Copiar1->trigger();
    // Carriage returns are taken out so that lines compare alike whichever line ending the
    // clipboard text has.
    const QStringList lineas = QApplication::clipboard()->text().remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    ASSERT_GE(lineas.size(), 4);
    ASSERT_TRUE(p->TituloCampeonato.contains(QStringLiteral("Liga")));
    EXPECT_EQ(lineas[0], QStringLiteral("Inscripciones de la prueba %1 - Open").arg(p->TituloCampeonato));
    EXPECT_TRUE(lineas[2].contains(QStringLiteral("Nombre")));
    EXPECT_TRUE(lineas[3].contains(QStringLiteral("Piloto 02")));
    EXPECT_FALSE(QApplication::clipboard()->text().contains(QStringLiteral("Piloto 01")));
}

// Only the driver of the entry row changes. The row keeps its id, on which the results hang,
// together with its race number, transponder and ranking.
TEST_F(RankingsTest, ReplacingADriverKeepsTheEntryAndItsResults)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 2);
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET dorsal=9 WHERE inscripcion_id=:i"),
                      {{QStringLiteral(":i"), e[0]->inscripcion_id}});
    const int nuevo = Piloto(QStringLiteral("Suplente"));
    auto v = Ventana(p->prueba_id);
    EXPECT_FALSE(v->Reemplazarpiloto1->isEnabled());  // no register to pick from
    servicios.disponibles.insert(int(manager::TServicioPrueba::ElegirPiloto));
    // Loading the entries again also makes the window look anew at which commands its services
    // allow.
    v->CargarInscripciones();
    ASSERT_TRUE(v->Reemplazarpiloto1->isEnabled());
    v->LVInscripcion->topLevelItem(0)->setSelected(true);
    struct Caso {
        Button respuesta;
        int elegido;
        int piloto;
    };
    // Refused, confirmed with no driver picked (0), and confirmed with one. The first two leave
    // Piloto 01 in place, so the question names him in all three; the successful case has to come
    // last.
    const Caso casos[] = {{Button::No, nuevo, e[0]->piloto_id}, {Button::Yes, 0, e[0]->piloto_id}, {Button::Yes, nuevo, nuevo}};
    for (const Caso &c : casos) {
        servicios.pilotoElegido = c.elegido;
        ScriptedPrompt avisos({c.respuesta});
        v->Reemplazarpiloto1->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿El piloto Piloto 01 será sustituido por otro conservando todos los resultados?"));
        EXPECT_EQ(Campo(e[0], QStringLiteral("piloto_id")), c.piloto);
    }
    EXPECT_EQ(Campo(e[0], QStringLiteral("dorsal")), 9);
    EXPECT_EQ(Campo(e[0], QStringLiteral("transponder")), 101);
    EXPECT_EQ(Ranking(e[0]), 2);
    // Still two entries: the new driver took over the row and none was added.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")).toInt(), 2);
    // A closed race refuses.
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET cerrada=1"));
    auto cerrada = Ventana(p->prueba_id);
    cerrada->LVInscripcion->topLevelItem(0)->setSelected(true);
    // A driver is ready to be picked, so an unchanged entry is due to the closed race and not to
    // an empty choice.
    servicios.pilotoElegido = e[1]->piloto_id;
    ScriptedPrompt avisos;
    cerrada->Reemplazarpiloto1->trigger();
    ASSERT_EQ(avisos.shown.size(), 1);
    EXPECT_EQ(avisos.shown.first().text, QStringLiteral("La prueba ha finalizado. No se puede modificar la configuracion"));
    EXPECT_EQ(Campo(e[0], QStringLiteral("piloto_id")), nuevo);
}

}  // namespace
