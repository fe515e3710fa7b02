/*
 * Exercises how later stages are built from earlier results: finals from the qualifying
 * classification, regrouped finals from the group before, and qualifying heats from the previous
 * round. The fixtures store results in the database, load the race through ResultadosPrueba or a
 * window, select the node the action starts from, run it, and compare the objects in memory with
 * the rows stored. Selection comes before building, since the classification on show supplies the
 * order of the drivers. Entries are compared by id, because the loaded race has objects of its
 * own. Other tests move drivers between finals, edit results, validate transponders and score.
 */
#include "FicheroSerie.h"
#include "PruebaTestSupport.h"
#include "uGeneracionFinales.h"
#include "uManga.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <set>

namespace {

using manager::NodoCarrera;
using manager::ResultadosPrueba;
using manager::TAjustesFinales;
using platform::Button;
using testsupport::ScriptedPrompt;

// Keeps the entries in qualifying order, so a driver's index plus one is his place and an expected
// final can be written as a list of numbers.
class FinalesTest : public testsupport::PruebaVentana {
protected:
    // A race whose n entries were classified in heat 1 in entry order (the first has the most laps).
    int Clasificados(int n, const std::function<void(manager::TPrueba &)> &ajustar = {})
    {
        auto p = Carrera(QStringLiteral("Open"));
        // The race is already saved once by Carrera, so changes to its settings need a second save
        // before it is opened.
        if (ajustar) {
            ajustar(*p);
            p->Grabar();
        }
        // Drivers of their own for each race of a test.
        entradas = Entradas(p->prueba_id, n, QStringLiteral("Piloto %1.").arg(++carreras));
        for (int i = 0; i < n; ++i)
            Resultado(entradas[i]->inscripcion_id, 0, 1, 1, i + 1, 100 - i);
        // With n = 3 the drivers get places 1, 2, 3 with 100, 99 and 98 laps, so place and laps
        // agree and a new ranking by laps keeps the order.
        return p->prueba_id;
    }
    std::unique_ptr<ResultadosPrueba> Abrir(int prueba)
    {
        auto r = std::make_unique<ResultadosPrueba>(*datos, prueba);
        // The services are attached before the race is loaded, and the qualifying classification
        // is selected last, which is the view PrepararFinales starts from.
        r->FijarServicios(&servicios);
        r->Recargar();
        r->Seleccionar(r->NodoDeLista(&r->ClasificacionMangas));
        return r;
    }
    // Each final of a list as its number and its entries' positions in the classification (1-based).
    std::vector<std::pair<int, std::vector<int>>> Finales(const std::vector<std::unique_ptr<manager::TManga>> &lista) const
    {
        std::vector<std::pair<int, std::vector<int>>> r;
        for (const auto &m : lista) {
            std::vector<int> filas;
            // Turned into 1-based places, so a final can be compared with a plain list such as {1,
            // 2, 4}. An entry that is not among those made gives 0.
            for (const manager::TInscripcion *e : m->Inscripciones)
                filas.push_back(int(IndiceDe(e)) + 1);
            r.emplace_back(m->numero, filas);
        }
        return r;
    }
    static std::vector<int> Rango(int desde, int hasta, int paso = 1)
    {
        // Both ends are included: Rango(4, 14, 2) gives 4, 6, 8, 10, 12, 14.
        std::vector<int> v;
        for (int i = desde; i <= hasta; i += paso)
            v.push_back(i);
        return v;
    }
    static std::vector<int> Tamanos(const std::vector<std::unique_ptr<manager::TManga>> &lista)
    {
        std::vector<int> r;
        for (const auto &m : lista)
            r.push_back(int(m->Inscripciones.size()));
        return r;
    }
    int Posicion(int inscripcion, int tipo) const
    {
        return Valor(QStringLiteral("SELECT posicion FROM RESULTADO_CARRERA WHERE inscripcion_id=:i AND tipo_carrera=:t"),
                     {{QStringLiteral(":i"), inscripcion}, {QStringLiteral(":t"), tipo}})
            .toInt();
    }
    int Finales(int inscripcion) const
    {
        // Counts rows over all groups, so in regrouped finals a driver with one final in each of
        // two groups counts 2.
        return Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), inscripcion}}).toInt();
    }
    // The window's own entry of the i-th entry made.
    manager::TInscripcion *En(const ResultadosPrueba &r, int i) const { return r.Inscripciones.Buscar(entradas[i]->inscripcion_id); }
    qsizetype IndiceDe(const manager::TInscripcion *e) const
    {
        // Compares ids, not pointers: the entry usually comes from the loaded race, which has a
        // different object for the same driver.
        for (qsizetype i = 0; i < entradas.size(); ++i)
            if (entradas[i]->inscripcion_id == e->inscripcion_id)
                return i;
        return -1;
    }
    // Ten classified drivers in two groups of regrouped finals of 5: group 1 raced (final A won by its first driver,
    // final B by its first or, `invertida`, its last driver) and group 2 built from it.
    std::unique_ptr<ResultadosPrueba> DosGruposReagrupados(bool invertida)
    {
        const int p = Clasificados(10, [](manager::TPrueba &x) {
            x.finales_reagrupadas = true;
            x.series_final = 2;
        });
        auto r = Abrir(p);
        // The first two settings are the drivers per final and the fewest that may form a final of
        // their own. With 5 and 3, ten drivers give two finals of five.
        EXPECT_TRUE(r->PrepararFinales(TAjustesFinales{5, 3, 8, 0}));
        for (int i = 0; i < 5; ++i) {
            Resultado(entradas[i]->inscripcion_id, 1, 1, 1, i + 1, 50 - i);
            // The second final holds drivers 6 to 10. Inverted, driver 10 gets place 1 with 44
            // laps and driver 6 place 5 with 40; otherwise driver 6 wins with 40 and driver 10 is
            // last with 36.
            Resultado(entradas[5 + i]->inscripcion_id, 1, 2, 1, invertida ? 5 - i : i + 1, invertida ? 40 + i : 40 - i);
        }
        // The group is selected after its results are stored, so that its classification includes
        // them when the next group is built from it.
        r->Seleccionar(r->NodoGrupoFinal(0));
        r->ReagruparFinales(0, TAjustesFinales{5, 3, 8, 0});
        return r;
    }
    // A final of a group of regrouped finals.
    static manager::TManga &FinalDe(ResultadosPrueba &r, int grupo, int numero)
    {
        // The group counts from 0 but the final's number from 1, so final B of the second group is
        // asked for as (1, 2). The exception ends the test at once when the final does not exist.
        for (auto &m : r.FinalesGrupo[size_t(grupo)])
            if (m->numero == numero)
                return *m;
        throw std::runtime_error("no such final");
    }
    QList<manager::TInscripcion *> entradas;
    // Goes into the drivers' names, so a test that makes several races does not create the same
    // driver twice.
    int carreras = 0;
};

// Twenty drivers at eight per final would leave four, fewer than the minimum of five, so they join
// the last final: 8 and 12. With twenty-one the five left over are enough for their own final, and
// six drivers form a single one.
TEST_F(FinalesTest, StandardFinalsFromTheQualifyingClassification)
{
    struct Caso {
        int clasificados;
        std::vector<int> tamanos;
    } casos[] = {{20, {8, 12}}, {21, {8, 8, 5}}, {6, {6}}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.clasificados);
        // Each round of the loop makes a new race, so the results of the previous one are removed
        // first.
        platform::SqlExec(db(), QStringLiteral("DELETE FROM RESULTADO_CARRERA"));
        const int p = Clasificados(c.clasificados);
        auto r = Abrir(p);
        ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{8, 5, 8, 0}));
        EXPECT_EQ(Tamanos(r->Finales), c.tamanos);
        // Filled from the top, grid places 1..n in classification order, stored as the tree reads them back.
        int fila = 0;
        // The outer counter runs on through the finals while the grid place starts again at 1 in
        // each. The drivers must follow the classification without gaps from one final to the
        // next.
        for (const auto &m : r->Finales) {
            int asiento = 0;
            for (manager::TInscripcion *e : m->Inscripciones) {
                EXPECT_EQ(e->inscripcion_id, entradas[fila++]->inscripcion_id);
                ++asiento;
                // The same facts are checked in both places: the grid place and final number in
                // the database, and the starting position on the object in memory.
                EXPECT_EQ(Valor(QStringLiteral("SELECT dorsal FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i"),
                                {{QStringLiteral(":i"), e->inscripcion_id}}).toInt(), asiento);
                EXPECT_EQ(Valor(QStringLiteral("SELECT final FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                                {{QStringLiteral(":i"), e->inscripcion_id}}).toInt(), m->numero);
                EXPECT_EQ(e->posicion_salida, asiento);
            }
        }
        const NodoCarrera *finales = r->NodoFinales();
        ASSERT_TRUE(finales);
        EXPECT_EQ(finales->Hijos.size(), c.tamanos.size());
        // The caption carries the number of drivers, so it is taken from the expected size.
        EXPECT_EQ(finales->Hijos.front()->Texto, QStringLiteral("Final A (%1)").arg(c.tamanos.front()));
    }
}

// Builds finals twice with different sizes. The second build must replace the first completely,
// while the qualifying results it is based on stay.
TEST_F(FinalesTest, BuildingAgainDeletesTheFinalsResultsOnly)
{
    const int p = Clasificados(10);
    auto r = Abrir(p);
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{8, 5, 8, 0}));
    // One result in final A, so there is something to lose when the finals are built again.
    Resultado(entradas[0]->inscripcion_id, 1, 1, 1, 1);
    r->Seleccionar(r->NodoDeLista(&r->ClasificacionMangas));
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{4, 3, 8, 0}));
    // Ten drivers at four per final leave two, below the minimum of three, so they join the second
    // final: 4 and 6.
    EXPECT_EQ(Tamanos(r->Finales), (std::vector<int>{4, 6}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE tipo_carrera=1")).toInt(), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE tipo_carrera=0")).toInt(), 10);
    // One row for each driver. Rows left over from the first build would raise the count to 20.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL")).toInt(), 10);
}

// With nobody classified the call returns false and does not throw, unlike the refused settings
// tested below, and nothing is stored.
TEST_F(FinalesTest, AnEmptyClassificationBuildsNoFinal)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto r = Abrir(p->prueba_id);
    EXPECT_FALSE(r->PrepararFinales(TAjustesFinales{8, 5, 8, 0}));
    EXPECT_TRUE(r->Finales.empty());
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL")).toInt(), 0);
}

TEST_F(FinalesTest, AClassifiedEntryNoLongerInTheRaceGivesItsSeatToTheNext)
{
    const int p = Clasificados(9);
    auto r = Abrir(p);
    // Withdrawn after the classification was shown.
    r->Inscripciones.removeOne(En(*r, 2));
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{8, 5, 8, 0}));
    ASSERT_EQ(r->Finales.size(), 1u);
    // Driver 3 is missing and the others move up by one seat. The eight that remain fill one final
    // exactly, where nine would have had one left over.
    EXPECT_EQ(Finales(r->Finales).front().second, (std::vector<int>{1, 2, 4, 5, 6, 7, 8, 9}));
}

// In the semifinal format the first three places go straight to final 1. The rest are dealt
// alternately: 4, 6, 8 up to 14 to final 2, and 5, 7, 9 up to 15 to final 3. That makes 3 + 6 + 6
// = 15 drivers.
TEST_F(FinalesTest, SemifinalLaddersOfFifteen)
{
    const int p = Clasificados(15, [](manager::TPrueba &x) { x.formato_carrera = 2; });
    auto r = Abrir(p);
    ASSERT_TRUE(r->EsFormatoSemifinales());
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{8, 8, 3, 2}));
    EXPECT_EQ(Finales(r->Finales), (std::vector<std::pair<int, std::vector<int>>>{
                                       {1, {1, 2, 3}}, {2, Rango(4, 14, 2)}, {3, Rango(5, 15, 2)}}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL")).toInt(), 15);
}

// A refusal is an exception with a text for the user, and it must come before anything is written:
// the checks after the catch look for finals in memory and in the database.
TEST_F(FinalesTest, RefusedCasesBuildNothing)
{
    struct Caso {
        const char *nombre;
        std::function<void(manager::TPrueba &)> ajustar;
        TAjustesFinales ajustes;
        const char *mensaje;
    } casos[] = {
        {"no drivers per final", {}, {0, 5, 8, 0}, "No ha definido el número de participantes en cada final"},
        {"promoted places equal to the drivers per final", [](manager::TPrueba &x) { x.formato_carrera = 2; }, {8, 8, 3, 8},
         "Los pilotos que promocionan deben ser menos que los participantes en cada final"},
        {"a closed race", [](manager::TPrueba &x) { x.cerrada = true; }, {8, 5, 8, 0},
         "La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"},
    };
    // The first case has an empty function, so its race keeps the default settings and only the
    // drivers per final are wrong.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        platform::SqlExec(db(), QStringLiteral("DELETE FROM RESULTADO_CARRERA"));
        const int p = Clasificados(12, c.ajustar);
        auto r = Abrir(p);
        try {
            r->PrepararFinales(c.ajustes);
            // Reached only when the call did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << "accepted";
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.mensaje));
        }
        EXPECT_TRUE(r->Finales.empty());
        EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL")).toInt(), 0);
    }
}

// The second group takes its drivers from the results of the first, not from qualifying. The
// source group and its results must survive, since the new group depends on them.
TEST_F(FinalesTest, RegroupingBuildsTheNextGroupFromTheGroupBefore)
{
    const int p = Clasificados(10, [](manager::TPrueba &x) {
        x.finales_reagrupadas = true;
        x.series_final = 2;
    });
    auto r = Abrir(p);
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{5, 3, 8, 0}));
    ASSERT_EQ(Tamanos(r->FinalesGrupo[0]), (std::vector<int>{5, 5}));
    // Final B is won by its last driver, final A by its first.
    for (int i = 0; i < 5; ++i) {
        // Drivers 1 to 5 finish final A in order. In final B driver 10 wins with 44 laps and
        // driver 6 comes last with 40.
        Resultado(entradas[i]->inscripcion_id, 1, 1, 1, i + 1, 50 - i);
        Resultado(entradas[5 + i]->inscripcion_id, 1, 2, 1, 5 - i, 40 + i);
    }
    r->Seleccionar(r->NodoGrupoFinal(0));
    // Regrouping starts from the classification of the group on show, so the view is checked
    // before the call.
    ASSERT_EQ(r->TipoVista, manager::VistaGrupoFinal);
    r->ReagruparFinales(0, TAjustesFinales{5, 3, 8, 0});
    ASSERT_EQ(Tamanos(r->FinalesGrupo[1]), (std::vector<int>{5, 5}));
    // The serie column holds the group counted from 0, so 1 is the group just built.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE serie=1")).toInt(), 10);
    // Group 0 and its results stay.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE serie=0")).toInt(), 10);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE tipo_carrera=1")).toInt(), 10);
    EXPECT_TRUE(r->NodoGrupoFinal(1));
    // There is no group after the last one the race has.
    r->Seleccionar(r->NodoGrupoFinal(1));
    // The race has series_final = 2, which means groups 0 and 1 only. Asking for a third throws
    // and leaves no rows behind.
    EXPECT_THROW(r->ReagruparFinales(1, TAjustesFinales{5, 3, 8, 0}), platform::Exception);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE serie=2")).toInt(), 0);
}

// Follows the button through a whole use: disabled on the first view, enabled on the
// classification, a first build without a question, then a second build that depends on the
// answer. The text fields of the window supply the sizes.
TEST_F(FinalesTest, TheWindowsButtonBuildsTheFinalsAndAsksBeforeBuildingAgain)
{
    const int p = Clasificados(20);
    auto v = Ventana(p);
    v->EAccesoDirectoFinal->setText(QStringLiteral("8"));
    v->EMinimoPilotosFinal->setText(QStringLiteral("5"));
    manager::ResultadosPrueba &r = v->Resultados();
    // Not on the entries' heats: only on the classification.
    EXPECT_FALSE(v->BtnPrepararFinales->isEnabled());
    v->SeleccionarVista(manager::VistaClasificacionMangas);
    ASSERT_TRUE(v->BtnPrepararFinales->isEnabled());
    EXPECT_EQ(v->BtnPrepararFinales->toolTip(), QStringLiteral("Prepara Finales"));
    const QString json = QDir(v->RutaCarpetaPrueba(true)).filePath(QStringLiteral("race.%1.json").arg(p));
    // The file must be absent before the build, or finding it afterwards would not show that the
    // build wrote it.
    ASSERT_FALSE(QFileInfo::exists(json));
    {
        // No answers are given: the only message is the notice that the finals are ready, not a
        // question.
        ScriptedPrompt avisos;
        v->BtnPrepararFinales->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.last().text, QStringLiteral("Finales listas para disputar"));
    }
    EXPECT_EQ(Tamanos(r.Finales), (std::vector<int>{8, 12}));
    // The race's results file, with the qualifying classification the finals come from.
    ASSERT_TRUE(QFileInfo::exists(json));
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject raiz = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_EQ(raiz[QStringLiteral("eventid")].toInt(), p);
    // The file holds all 20 classified drivers, whatever the split into finals.
    EXPECT_EQ(raiz[QStringLiteral("qualify")].toObject()[QStringLiteral("classification")].toArray().size(), 20);
    EXPECT_EQ(Hijos(v->TVCarreras->topLevelItem(2)).first(), QStringLiteral("Final A (8)"));
    // Again, answered No: nothing changes.
    v->SeleccionarVista(manager::VistaClasificacionMangas);
    // The size is changed so that a rebuild would be visible: 20 drivers at ten per final give 10
    // and 10 in place of 8 and 12.
    v->EAccesoDirectoFinal->setText(QStringLiteral("10"));
    {
        ScriptedPrompt avisos({Button::No});
        v->BtnPrepararFinales->trigger();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿Desea preparar de nuevo las finales?. Se eliminarán los datos registrados."));
    }
    EXPECT_EQ(Tamanos(r.Finales), (std::vector<int>{8, 12}));
    {
        ScriptedPrompt avisos({Button::Yes});
        // The same settings as in the refused attempt, so only the answer makes the difference.
        v->BtnPrepararFinales->trigger();
    }
    EXPECT_EQ(Tamanos(r.Finales), (std::vector<int>{10, 10}));
}

TEST_F(FinalesTest, RenumberingFollowsTheKindOfTheRunsStage)
{
    // Heats by laps, finals by best lap; pre-qualifying heats always by best lap.
    struct Caso {
        // Stage types 0 and 2 must be ranked by laps here and types 1 and 4 by best lap, following
        // the two settings of the race below.
        int tipoCarrera;
        std::vector<int> posiciones;  // of entries 1, 2, 3 after renumbering
    } casos[] = {{0, {1, 2, 3}}, {1, {3, 2, 1}}, {4, {3, 2, 1}}, {2, {1, 2, 3}}};
    const int p = Clasificados(3, [](manager::TPrueba &x) {
        x.tipo_clasificacion_mangas = 0;
        x.tipo_clasificacion_final = 1;
    });
    // The rows stored by Clasificados are of type 0, the first type tried below, and would mix
    // with the ones made there.
    platform::SqlExec(db(), QStringLiteral("DELETE FROM RESULTADO_CARRERA"));
    auto r = Abrir(p);
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.tipoCarrera);
        // Driver 1 has 12 laps with a best of 20000 and driver 3 has 10 laps with a best of 19000,
        // so the two rules give opposite orders. The stored places 3, 2, 1 show that the
        // renumbering looks at the results.
        for (int i = 0; i < 3; ++i)  // more laps, slower best lap; stored in reverse
            Fila(entradas[i]->inscripcion_id, c.tipoCarrera, 1, 1, 3 - i, 12 - i, 300000, 20000 - 500 * i);
        // The heat and run are built by hand, as the method needs only the stage type, the heat
        // number and the run number to find its rows. The run refers to the heat, so the heat must
        // live as long.
        manager::TManga manga(r->Prueba(), c.tipoCarrera, 1);
        manager::TSerie serie(manga);
        serie.numero_carrera = 1;
        r->RenumerarResultadosSerie(serie);
        std::vector<int> pos;
        for (int i = 0; i < 3; ++i)
            pos.push_back(Posicion(entradas[i]->inscripcion_id, c.tipoCarrera));
        EXPECT_EQ(pos, c.posiciones);
    }
}

// Editing a result renumbers the run at once. The third driver goes from 98 laps to 101, above the
// winner's 100, so he takes place 1 and the former winner drops to 2.
TEST_F(FinalesTest, AResultEditedToMoreLapsThanTheWinnerIsRenumberedFirst)
{
    const int p = Clasificados(3);
    auto r = Abrir(p);
    manager::TManga manga(r->Prueba(), 0, 1);
    manager::TSerie run(manga);
    run.numero_carrera = 1;
    manager::TSerie *serie = &run;
    const int ultimo = entradas[2]->inscripcion_id;
    servicios.editarResultado = [&](manager::TResultadoCarrera &res) {
        // Checked inside the dialog, where the result can still be seen as it was before the edit:
        // the dialog must receive the right driver with his stored laps.
        EXPECT_EQ(res.inscripcion_id, ultimo);
        EXPECT_EQ(res.numero_vueltas, 98);
        res.numero_vueltas = 101;
    };
    ASSERT_TRUE(r->EditarResultado(*En(*r, 2), *serie));
    EXPECT_EQ(Posicion(ultimo, 0), 1);
    EXPECT_EQ(Posicion(entradas[0]->inscripcion_id, 0), 2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT numero_vueltas FROM RESULTADO_CARRERA WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), ultimo}}).toInt(), 101);
    // Cancelled: nothing changes.
    servicios.editarResultado = {};
    EXPECT_FALSE(r->EditarResultado(*En(*r, 0), *serie));
    EXPECT_EQ(Posicion(ultimo, 0), 1);
}

TEST_F(FinalesTest, AddingMovingAndRemovingDriversOfFinals)
{
    const int p = Clasificados(20);
    auto r = Abrir(p);
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{8, 5, 8, 0}));
    // Looked up again at each use, so no pointer is kept across a call that changes the finals.
    auto finalA = [&] { return r->Finales.at(0).get(); };
    auto finalB = [&] { return r->Finales.at(1).get(); };
    manager::TInscripcion *a1 = En(*r, 0), *a2 = En(*r, 1), *a3 = En(*r, 2);

    // Two drivers of final A added to final B: asked once each, grid 1..n by qualifying place, the node counts them.
    {
        ScriptedPrompt avisos({Button::Yes, Button::Yes});
        // The drivers are passed in the wrong order on purpose. The grid is rebuilt by qualifying
        // place, so driver 1 gets 1, driver 2 gets 2 and driver 20 ends up at 14. The last
        // argument chooses between adding (false) and moving (true).
        r->PasarAFinal(*finalA(), *finalB(), {a2, a1}, false);
        EXPECT_EQ(avisos.shown.size(), 2);
    }
    ASSERT_EQ(finalB()->Inscripciones.size(), 14);
    EXPECT_EQ(Finales(a1->inscripcion_id), 2);
    // Adding leaves the source as it was, so the two drivers are in both finals.
    EXPECT_EQ(finalA()->Inscripciones.size(), 8);
    const auto dorsales = [&](const manager::TInscripcion *e) {
        return Valor(QStringLiteral("SELECT dorsal FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i AND final=2"),
                     {{QStringLiteral(":i"), e->inscripcion_id}}).toInt();
    };
    EXPECT_EQ(dorsales(a1), 1);
    EXPECT_EQ(dorsales(a2), 2);
    EXPECT_EQ(dorsales(En(*r, 19)), 14);
    // Fourteen different grid numbers for fourteen drivers: no place is shared.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(DISTINCT dorsal) FROM INSCRIPCION_FINAL WHERE final=2")).toInt(), 14);
    ASSERT_TRUE(r->Seleccionado());
    // After the change the target final is the selected node, with its new number of drivers in
    // the caption.
    EXPECT_EQ(r->Seleccionado()->MangaNodo, finalB());
    EXPECT_EQ(r->Seleccionado()->Texto, finalB()->Nombre() + QStringLiteral(" (14)"));

    // Added again: nothing asked, nothing added.
    {
        ScriptedPrompt avisos;
        r->PasarAFinal(*finalA(), *finalB(), {a1}, false);
        EXPECT_TRUE(avisos.shown.isEmpty());
    }
    EXPECT_EQ(Finales(a1->inscripcion_id), 2);

    // Moved: out of the source.
    {
        ScriptedPrompt avisos({Button::Yes});
        r->PasarAFinal(*finalA(), *finalB(), {a3}, true);
    }
    EXPECT_EQ(Finales(a3->inscripcion_id), 1);
    EXPECT_FALSE(finalA()->Contiene(a3));
    EXPECT_TRUE(finalB()->Contiene(a3));
    // The entry's own row also names its final and must follow the move, besides the row of the
    // final itself.
    EXPECT_EQ(Valor(QStringLiteral("SELECT final FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"), {{QStringLiteral(":i"), a3->inscripcion_id}}).toInt(), 2);

    // A move answered No keeps the driver in the source.
    {
        ScriptedPrompt avisos({Button::No});
        r->PasarAFinal(*finalA(), *finalB(), {En(*r, 3)}, true);
    }
    EXPECT_TRUE(finalA()->Contiene(En(*r, 3)));
    EXPECT_EQ(Finales(entradas[3]->inscripcion_id), 1);

    // Removing: a driver's only final is refused, a second final goes after the question.
    {
        ScriptedPrompt avisos({Button::Yes});
        // Driver 20 is only in final B and must stay; driver 1 is in both. The first prompt is
        // therefore a refusal and the second a question.
        r->EliminarDeFinal(*finalB(), {En(*r, 19), a1});
        ASSERT_EQ(avisos.shown.size(), 2);
        EXPECT_TRUE(avisos.shown[0].text.startsWith(QStringLiteral("No se puede eliminar a"))) << avisos.shown[0].text;
        EXPECT_TRUE(avisos.shown[1].text.startsWith(QStringLiteral("¿Desea eliminar a"))) << avisos.shown[1].text;
    }
    EXPECT_EQ(Finales(entradas[19]->inscripcion_id), 1);
    EXPECT_EQ(Finales(a1->inscripcion_id), 1);
    // Removing him from final B leaves his place in final A.
    EXPECT_TRUE(finalA()->Contiene(a1));
    EXPECT_FALSE(finalB()->Contiene(a1));
}

// "&Pasar a final" in the window, or his row dropped on the other final in the tree: with "Vali&dación automática"
// ticked, a driver moved checks the finals of the target's group, and the report shows the conflict he brings;
// unticked, or answered No, nothing is checked.
TEST_F(FinalesTest, MovingADriverToAnotherFinalValidatesWhenAutomaticValidationIsOn)
{
    // Each combination of setting and answer is tried by menu and by drop, since both ways must
    // end in the same move and the same check. A report is expected only with the setting on and
    // the answer Yes.
    struct Caso {
        bool automatica;
        Button respuesta;
        bool informe;
        bool arrastre;
    } casos[] = {{true, Button::Yes, true, false},  {false, Button::Yes, false, false}, {true, Button::No, false, false},
                 {true, Button::Yes, true, true},   {false, Button::Yes, false, true},  {true, Button::No, false, true}};
    // The setting is shared by the whole program, so its value is kept and put back after each
    // move.
    const bool antes = manager::AutoValidacion;
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.automatica << int(c.respuesta) << (c.arrastre ? " drop" : " menu"));
        const int p = Clasificados(20);
        // The first driver of final A shares his transponder with the last of final B.
        entradas[19]->transponder = entradas[0]->transponder;
        entradas[19]->Grabar(db());
        auto v = Ventana(p);
        v->EAccesoDirectoFinal->setText(QStringLiteral("8"));
        v->EMinimoPilotosFinal->setText(QStringLiteral("5"));
        v->SeleccionarVista(manager::VistaClasificacionMangas);
        {
            ScriptedPrompt avisos;
            v->BtnPrepararFinales->trigger();
        }
        ResultadosPrueba &r = v->Resultados();
        ASSERT_EQ(Tamanos(r.Finales), (std::vector<int>{8, 12}));
        ASSERT_TRUE(r.Finales[0]->Contiene(En(r, 0)));
        const auto finalA = v->TVCarreras->findItems(r.Finales[0]->Nombre(), Qt::MatchStartsWith | Qt::MatchRecursive);
        ASSERT_EQ(finalA.size(), 1);
        v->TVCarreras->setCurrentItem(finalA.first());
        ASSERT_EQ(v->FinalSeleccionada(), r.Finales[0].get());
        // The row that shows him.
        const QString nombre = En(r, 0)->nombre;
        int filas = 0;
        for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i) {
            QTreeWidgetItem *fila = v->LVDetalle->topLevelItem(i);
            // The row is recognised by the driver's name in whichever column it appears, and only
            // that row is left selected. The count below makes sure that one row and no more
            // matched.
            bool suya = false;
            for (int k = 0; k < fila->columnCount(); ++k)
                suya = suya || fila->text(k).contains(nombre);
            fila->setSelected(suya);
            filas += suya;
        }
        ASSERT_EQ(filas, 1);
        // With two finals there is one possible target, the final that is not selected.
        const auto destinos = v->FinalesDestino();
        ASSERT_EQ(destinos.size(), 1u);
        // Clears what building the finals may have reported, so that the count below belongs to
        // the move.
        servicios.informes.clear();
        manager::AutoValidacion = c.automatica;
        {
            ScriptedPrompt avisos({c.respuesta});
            if (c.arrastre) {
                const auto finalB = v->TVCarreras->findItems(destinos.front()->Nombre(), Qt::MatchStartsWith | Qt::MatchRecursive);
                ASSERT_EQ(finalB.size(), 1);
                // The tree must accept the drop before it is carried out, as it would when the row
                // is dragged over the node.
                ASSERT_TRUE(v->PuedeSoltarEnArbol(finalB.first()));
                v->SoltarEnArbol(finalB.first());
            } else {
                v->PasarAFinalClick(destinos.front()->numero, true);
            }
        }
        manager::AutoValidacion = antes;
        // The driver changes final on Yes whether or not the check is on: validation reports a
        // conflict but does not undo the move.
        EXPECT_EQ(r.Finales[1]->Contiene(En(r, 0)), c.respuesta == Button::Yes);
        ASSERT_EQ(servicios.informes.size(), c.informe ? 1 : 0);
        if (c.informe) {
            EXPECT_TRUE(std::any_of(servicios.ultimoInforme.begin(), servicios.ultimoInforme.end(), [](const manager::LineaInforme &l) {
                return l.Texto == QStringLiteral("CONFLICTO DE TRANSPONDER");
            }));
        }
    }
}

// A driver is in final B of both groups, so any statement that forgets the group would touch the
// wrong rows. The rows of the first group are captured as text beforehand and compared after each
// change.
TEST_F(FinalesTest, AddingAndRemovingInAGroupOfRegroupedFinalsLeavesTheOtherGroupAlone)
{
    auto r = DosGruposReagrupados(false);
    ASSERT_EQ(Tamanos(r->FinalesGrupo[1]), (std::vector<int>{5, 5}));
    auto finalDe = [&](int grupo, int numero) -> manager::TManga & { return FinalDe(*r, grupo, numero); };
    // A driver of final B in both groups, with a result in each.
    manager::TInscripcion *z = finalDe(1, 2).Inscripciones.first();
    ASSERT_TRUE(finalDe(0, 2).Contiene(z));
    // Run number 2 is the run of the second group, so this result is separate from the one he has
    // in the first.
    Resultado(z->inscripcion_id, 1, 2, 2, 1, 45);
    const auto filas = [&](const QString &sql) {
        // Joins the rows of a query into one string, so a whole set of rows can be compared at
        // once and a failure prints it.
        return Valor(QStringLiteral("SELECT GROUP_CONCAT(fila, ' ') FROM (%1)").arg(sql)).toString();
    };
    const QString grupo0 = QStringLiteral("SELECT inscripcion_id || ':' || final || ':' || dorsal AS fila FROM INSCRIPCION_FINAL "
                                          "WHERE serie=0 ORDER BY inscripcion_id, final");
    const QString resultados0 = QStringLiteral("SELECT inscripcion_id || ':' || grupo || ':' || posicion AS fila FROM RESULTADO_CARRERA "
                                               "WHERE tipo_carrera=1 AND numero_carrera=1 ORDER BY inscripcion_id, grupo");
    const QString antesFilas = filas(grupo0), antesResultados = filas(resultados0);
    // Two empty strings would compare equal, so the captured rows must hold something.
    ASSERT_FALSE(antesFilas.isEmpty());
    ASSERT_FALSE(antesResultados.isEmpty());
    const auto enGrupo = [&](const manager::TInscripcion *e, int grupo, int numero) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i AND serie=:g AND final=:f"),
                     {{QStringLiteral(":i"), e->inscripcion_id}, {QStringLiteral(":g"), grupo}, {QStringLiteral(":f"), numero}})
            .toInt();
    };

    // Added to final A of group 2: that final's grid is 1..6, group 1's final A keeps its own.
    {
        ScriptedPrompt avisos({Button::Yes});
        r->PasarAFinal(finalDe(1, 2), finalDe(1, 1), {z}, false);
    }
    EXPECT_EQ(enGrupo(z, 1, 1), 1);
    // The five drivers already there and the added one have grid places 1 to 6 without gaps or
    // repeats.
    EXPECT_EQ(filas(QStringLiteral("SELECT dorsal AS fila FROM INSCRIPCION_FINAL WHERE serie=1 AND final=1 ORDER BY dorsal")),
              QStringLiteral("1 2 3 4 5 6"));
    EXPECT_EQ(filas(grupo0), antesFilas);

    // Removed from final B of group 2: gone there with that run's result, still in group 1's final B with its result.
    {
        ScriptedPrompt avisos({Button::Yes});
        r->EliminarDeFinal(finalDe(1, 2), {z});
        ASSERT_EQ(avisos.shown.size(), 1);
    }
    // He may leave final B because he is now in final A of the same group. His result in the
    // second group's run goes with him, and the first group keeps its rows.
    EXPECT_EQ(enGrupo(z, 1, 2), 0);
    EXPECT_EQ(enGrupo(z, 1, 1), 1);
    EXPECT_EQ(enGrupo(z, 0, 2), 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE inscripcion_id=:i AND numero_carrera=2"),
                    {{QStringLiteral(":i"), z->inscripcion_id}})
                  .toInt(),
              0);
    EXPECT_EQ(filas(grupo0), antesFilas);
    EXPECT_EQ(filas(resultados0), antesResultados);
    EXPECT_TRUE(finalDe(0, 2).Contiene(z));
    EXPECT_FALSE(finalDe(1, 2).Contiene(z));
}

// Two groups of regrouped finals: group 2's final B has the drivers of group 1's final B on the grid in the reverse
// order, since its last driver won group 1's final B.
TEST_F(FinalesTest, InRegroupedFinalsTheOnlyFinalAndTheGridAreCountedInTheFinalsGroup)
{
    auto r = DosGruposReagrupados(true);
    ASSERT_EQ(Tamanos(r->FinalesGrupo[1]), (std::vector<int>{5, 5}));
    // Group index 1 and final number 2: final B of the second group.
    manager::TManga *finalB = &FinalDe(*r, 1, 2);
    // Reads a grid as the entry ids in order of place, so two grids can be compared directly.
    const auto parrilla = [&](int grupo) {
        QStringList ids;
        platform::SqlQuery q(db(), QStringLiteral("SELECT inscripcion_id FROM INSCRIPCION_FINAL WHERE serie=:g AND final=2 ORDER BY dorsal"));
        q.Bind(QStringLiteral(":g"), grupo).Exec();
        while (q.Next())
            ids << q.Value(0).toString();
        return ids;
    };
    ASSERT_EQ(parrilla(1).size(), 5);
    // The two grids must differ, or a race file written from the wrong group's grid would pass the
    // check below.
    ASSERT_NE(parrilla(1), parrilla(0));

    // The race file of group 2's final B lists its cars in that final's grid order.
    ASSERT_FALSE(finalB->Series.empty());
    QStringList coches;
    for (const QString &l : manager::TFicheroSerie(*r).Lineas(*finalB->Series.front()))
        if (l.startsWith(QStringLiteral("car: ")))
            coches << l.section(QLatin1Char(' '), 2, 2);
    EXPECT_EQ(coches, parrilla(1));

    // A driver whose only final of group 2 is B stays in it, though he is in group 1's final B too.
    manager::TInscripcion *z = finalB->Inscripciones.first();
    {
        ScriptedPrompt avisos({Button::Yes});
        // Counting finals over the whole race would give 2 and allow the removal. Counted within
        // the group it is his only one, so he is refused.
        r->EliminarDeFinal(*finalB, {z});
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_TRUE(avisos.shown[0].text.startsWith(QStringLiteral("No se puede eliminar a"))) << avisos.shown[0].text;
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE inscripcion_id=:i AND serie=1"),
                    {{QStringLiteral(":i"), z->inscripcion_id}})
                  .toInt(),
              1);
    // One row in each group, so nothing was removed from the first group either.
    EXPECT_EQ(Finales(z->inscripcion_id), 2);
}

// "Reagrupa final" on group 1's classification, in the window: group 2 is built, and the tree shows and selects it.
TEST_F(FinalesTest, ReagrupaFinalSelectsTheNodeOfTheGroupItBuilt)
{
    const int p = Clasificados(10, [](manager::TPrueba &x) {
        x.finales_reagrupadas = true;
        x.series_final = 2;
    });
    auto v = Ventana(p);
    // Five per final with a minimum of three: ten drivers give two finals of five.
    v->EAccesoDirectoFinal->setText(QStringLiteral("5"));
    v->EMinimoPilotosFinal->setText(QStringLiteral("3"));
    manager::ResultadosPrueba &r = v->Resultados();
    v->SeleccionarVista(manager::VistaClasificacionMangas);
    {
        ScriptedPrompt avisos;
        v->BtnPrepararFinales->trigger();
    }
    ASSERT_EQ(Tamanos(r.FinalesGrupo[0]), (std::vector<int>{5, 5}));
    for (int i = 0; i < 5; ++i) {
        Resultado(entradas[i]->inscripcion_id, 1, 1, 1, i + 1, 50 - i);
        Resultado(entradas[5 + i]->inscripcion_id, 1, 2, 1, i + 1, 40 - i);
    }
    // The exact caption is needed, because the finals inside the group also begin with "Final".
    const auto grupo1 = v->TVCarreras->findItems(QStringLiteral("Final 1"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(grupo1.size(), 1);
    v->TVCarreras->setCurrentItem(grupo1.first());
    ASSERT_TRUE(v->BtnPrepararFinales->isEnabled());
    EXPECT_EQ(v->BtnPrepararFinales->toolTip(), QStringLiteral("Reagrupa final"));
    {
        ScriptedPrompt avisos;
        v->BtnPrepararFinales->trigger();
        // No question is asked, since there is no second group yet whose data could be lost.
        EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text;
    }
    ASSERT_EQ(Tamanos(r.FinalesGrupo[1]), (std::vector<int>{5, 5}));
    ASSERT_TRUE(r.NodoGrupoFinal(1));
    // The selection is checked twice, in the model and in the tree widget, as the two have to move
    // together.
    EXPECT_EQ(r.Seleccionado(), r.NodoGrupoFinal(1));
    QTreeWidgetItem *actual = v->TVCarreras->currentItem();
    ASSERT_TRUE(actual);
    EXPECT_EQ(actual->text(0), QStringLiteral("Final 2"));
    EXPECT_TRUE(actual->isExpanded());
    EXPECT_EQ(Hijos(actual), (QStringList{r.FinalesGrupo[1][0]->Nombre() + QStringLiteral(" (5)"),
                                          r.FinalesGrupo[1][1]->Nombre() + QStringLiteral(" (5)")}));
    // The current node is still a group of finals, so the button keeps its regrouping role.
    EXPECT_EQ(v->BtnPrepararFinales->toolTip(), QStringLiteral("Reagrupa final"));
}

// What is validated depends on the node: the finals classification covers the finals together and
// a single final only itself. The return value tells whether a report was shown.
TEST_F(FinalesTest, ValidationFollowsTheSelectedNode)
{
    const int p = Clasificados(10);
    // Two drivers share a transponder.
    entradas[3]->transponder = entradas[4]->transponder;
    entradas[3]->Grabar(db());
    auto r = Abrir(p);
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{5, 3, 8, 0}));
    servicios.informes.clear();
    // The finals classification: every final of the group, shown also without conflicts.
    r->Seleccionar(r->NodoDeLista(&r->ClasificacionFinales));
    EXPECT_TRUE(r->ValidarSeleccion());
    ASSERT_EQ(servicios.informes.size(), 1);
    auto contiene = [&](const QString &t) {
        // Looks for a line by its exact text in the latest report.
        return std::any_of(servicios.ultimoInforme.begin(), servicios.ultimoInforme.end(),
                           [&](const manager::LineaInforme &l) { return l.Texto == t; });
    };
    EXPECT_TRUE(contiene(r->Finales[0]->Nombre()));
    EXPECT_TRUE(contiene(r->Finales[1]->Nombre()));
    EXPECT_TRUE(contiene(QStringLiteral("CONFLICTO DE TRANSPONDER")));
    // Final B alone has no conflict and is not shown.
    r->Seleccionar(r->NodoDeManga(r->Finales[1].get()));
    EXPECT_FALSE(r->ValidarSeleccion());
    // The count stays at 1, the report of the step before.
    EXPECT_EQ(servicios.informes.size(), 1);
}

// Works on a race with three qualifying rounds where the second round reverses the entry order. A
// heat seeded from that round can then be told apart from one filled in entry order.
class EtapasTest : public FinalesTest {
protected:
    // A Qn race of three rounds whose n entries raced Q2 in reverse entry order (the last entry first).
    int RondaDos(int n, int reordena, int formatoMangas = 2)
    {
        auto p = Carrera(QStringLiteral("Open"));
        p->formato_carrera = 1;
        // The remaining parameters select the reorder rule and the scheme of the heats. They are
        // saved before entries and results are added.
        p->formato_mangas = formatoMangas;
        p->num_qualifies = 3;
        p->manga_reordena_ultima = reordena;
        p->Grabar();
        entradas = Entradas(p->prueba_id, n);
        for (int i = 0; i < n; ++i) {
            entradas[i]->SetManga(2, 1);
            entradas[i]->SetSlot(2, i + 1);
            entradas[i]->Grabar(db());
            // With n = 14 the last entry is first with 63 laps and the first entry is 14th with
            // 50. The round raced is stored as run number 2.
            Resultado(entradas[i]->inscripcion_id, 2, 1, 2, n - i, 50 + i);
        }
        return p->prueba_id;
    }
    // The entries of each heat of a stage, as positions in the entry order (1-based), by slot.
    std::vector<std::vector<int>> Mangas(ResultadosPrueba &r, int etapa) const
    {
        std::vector<std::vector<int>> m;
        for (const auto &manga : r.MangasEtapa.at(size_t(etapa))) {
            std::vector<std::pair<int, int>> asientos;
            // Pairs each slot with the entry's position, so that sorting the pairs gives the order
            // on the grid whatever the order of the list in memory.
            for (const manager::TInscripcion *e : manga->Inscripciones)
                asientos.emplace_back(e->GetSlot(etapa), int(IndiceDe(e)) + 1);
            std::sort(asientos.begin(), asientos.end());
            std::vector<int> v;
            for (const auto &a : asientos)
                v.push_back(a.second);
            m.push_back(v);
        }
        return m;
    }
};

// Round 3 is built from round 2. Fourteen drivers at six per heat need three heats, which are
// levelled to 4, 5 and 5 and not 6, 6 and 2. The winner of round 2 opens the first heat.
TEST_F(EtapasTest, ARoundIsSeededFromTheRoundBefore)
{
    const int p = RondaDos(14, 1);
    auto r = Abrir(p);
    ASSERT_EQ(r->NumEtapas(), 4);
    ASSERT_TRUE(r->GenerarMangasEtapa(3, QStringLiteral("6")));
    // The heats are stored by the call above, and the tree is loaded again so that MangasEtapa
    // holds the new ones.
    r->RecargarArbol();
    EXPECT_EQ(Mangas(*r, 3), (std::vector<std::vector<int>>{{14, 13, 12, 11}, {10, 9, 8, 7, 6}, {5, 4, 3, 2, 1}}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE clasificatoria=3 AND manga>0")).toInt(), 14);
    // Q2 keeps its heats.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE clasificatoria=2 AND manga=1")).toInt(), 14);
}

// A draw must place every driver once and must not repeat itself. Both are checked on the same
// four draws, without fixing the order that comes out.
TEST_F(EtapasTest, ARandomDrawDealsEveryEntry)
{
    const int p = RondaDos(14, 2);
    auto r = Abrir(p);
    std::set<std::vector<std::vector<int>>> sorteos;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(r->GenerarMangasEtapa(3, QStringLiteral("6")));
        r->RecargarArbol();
        const auto m = Mangas(*r, 3);
        std::vector<int> todas;
        for (const auto &h : m)
            todas.insert(todas.end(), h.begin(), h.end());
        std::sort(todas.begin(), todas.end());
        // Sorted, the heats must give 1 to 14: a driver left out or dealt twice would break the
        // comparison.
        EXPECT_EQ(todas, Rango(1, 14));
        sorteos.insert(m);
    }
    // Four equal draws of fourteen drivers are so unlikely that a single element in the set means
    // that nothing was shuffled.
    EXPECT_GT(sorteos.size(), 1u);
}

// In this scheme the first round takes runs 1 and 2 and the second round run 3, so rebuilding
// stage 2 may delete only the results of run 3. The finals come after it and lose theirs as well.
TEST_F(EtapasTest, RebuildingTheSecondStageOfTheInvertedSchemeDeletesRunThreeOnly)
{
    const int p = RondaDos(4, 1, 1);
    // Q1 raced as runs 1 and 2, Q2 as run 3; a final too.
    platform::SqlExec(db(), QStringLiteral("DELETE FROM RESULTADO_CARRERA"));
    for (int i = 0; i < 4; ++i)
        for (int run : {1, 2, 3})
            Resultado(entradas[i]->inscripcion_id, 2, 1, run, i + 1, 40 - i);
    Resultado(entradas[0]->inscripcion_id, 1, 1, 1, 1);
    auto r = Abrir(p);
    ASSERT_TRUE(r->GenerarMangasEtapa(2, QStringLiteral("6")));
    auto cuenta = [&](int run) {
        return Valor(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE tipo_carrera=2 AND numero_carrera=:n"),
                     {{QStringLiteral(":n"), run}}).toInt();
    };
    EXPECT_EQ(cuenta(1), 4);
    EXPECT_EQ(cuenta(2), 4);
    EXPECT_EQ(cuenta(3), 0);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE tipo_carrera=1")).toInt(), 0);
    r->RecargarArbol();
    // Four entries, six per heat: one heat.
    EXPECT_EQ(Mangas(*r, 2).size(), 1u);
    EXPECT_EQ(Mangas(*r, 2).front().size(), 4u);
}

// Two refusals, each by exception: a race with nobody to distribute and a closed race. The second
// must also leave the results it already has.
TEST_F(EtapasTest, RefusedWithoutEntriesOrOnAClosedRace)
{
    auto p = Carrera(QStringLiteral("Vacía"));
    p->formato_carrera = 1;
    p->formato_mangas = 2;
    p->num_qualifies = 3;
    p->Grabar();
    auto r = Abrir(p->prueba_id);
    ASSERT_EQ(r->NumEtapas(), 4);
    EXPECT_THROW(r->GenerarMangasEtapa(2, QStringLiteral("6")), platform::Exception);
    const int q = RondaDos(4, 1);
    // Closed in the database before the race is opened, so the flag is read when it is loaded.
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET cerrada=1 WHERE prueba_id=:p"), {{QStringLiteral(":p"), q}});
    auto c = Abrir(q);
    EXPECT_THROW(c->GenerarMangasEtapa(3, QStringLiteral("6")), platform::Exception);
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE tipo_carrera=2")).toInt(), 4);
}

// The previews split the entries as the builders would, but only report the result. They take the
// sizes from the text fields, so they can be tried before anything is saved.
TEST_F(FinalesTest, TheSettingsPagePreviewsTheSplitOfTheEntries)
{
    auto p = Carrera(QStringLiteral("Open"));
    entradas = Entradas(p->prueba_id, 11);
    auto v = Ventana(p->prueba_id);
    // The lines of level 1 are the headings of the heats or finals, each with its letter and
    // number of drivers.
    auto encabezados = [&] {
        QStringList t;
        for (const auto &l : servicios.ultimoInforme)
            if (l.Nivel == 1)
                t << l.Texto;
        return t;
    };
    // Each preview button says what it does, beside the field it previews.
    for (QPushButton *b : {v->BtnTestPremangas, v->BtnTestMangas, v->BtnSimulaFinales}) {
        EXPECT_EQ(b->text(), QStringLiteral("Simular")) << b->objectName().toStdString();
        EXPECT_TRUE(b->toolTip().startsWith(QStringLiteral("Simulación distribución de "))) << b->objectName().toStdString();
    }
    v->EPilotosSerie->setText(QStringLiteral("8"));
    ASSERT_TRUE(v->BtnTestMangas->isEnabled());
    v->BtnTestMangas->click();
    ASSERT_EQ(servicios.informes, QStringList{QStringLiteral("Simulación distribución de mangas")});
    // No championship: no separator before the race name.
    EXPECT_EQ(servicios.ultimoInforme.front().Texto, QStringLiteral("Open"));
    // Eleven drivers at eight per heat need two heats, levelled to 5 and 6.
    EXPECT_EQ(encabezados(), (QStringList{QStringLiteral("    A (5) "), QStringLiteral("    B (6) ")}));
    // The page's texts, not the saved settings.
    v->EAccesoDirectoFinal->setText(QStringLiteral("4"));
    v->EMinimoPilotosFinal->setText(QStringLiteral("4"));
    v->BtnSimulaFinales->click();
    EXPECT_EQ(servicios.informes.last(), QStringLiteral("Simulación distribución de finales"));
    // Finals are not levelled: at four per final the last three are fewer than the minimum of four
    // and join the second one, which gives 4 and 7.
    EXPECT_EQ(encabezados(), (QStringList{QStringLiteral("    A (4) "), QStringLiteral("    B (7) ")}));
    // A closed race refuses the finals preview only.
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET cerrada=1"));
    v->Prueba().cerrada = true;
    servicios.informes.clear();
    {
        ScriptedPrompt avisos;
        // The handler is called directly, so the refusal is tested even if the button could not be
        // clicked on a closed race.
        v->BtnSimulaFinalesClick();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
    }
    EXPECT_TRUE(servicios.informes.isEmpty());
    v->BtnTestMangasClick(true);
    EXPECT_EQ(servicios.informes.size(), 1);
}

// Finals built for a meeting nobody raced score nobody: the finals classification stores and shows no place and no points
// until a final has its results; then a driver who did not start a final that ended keeps the points of his place.
TEST_F(FinalesTest, FinalsScoreOnlyTheirResults)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    entradas = Entradas(prueba->prueba_id, 12);
    const int tabla = datos->CrearPuntuacion(QStringLiteral("20-1"), 20);
    // A place p scores 21 - p: the winner gets 20 points and the twentieth 1.
    for (int posicion = 1; posicion <= 20; ++posicion)
        datos->GrabarPuntosPosicion(tabla, posicion, 21 - posicion);
    auto r = Abrir(prueba->prueba_id);
    // Set on the race object that was loaded, which is the one the scoring reads.
    r->Prueba().id_puntuacion = tabla;
    ASSERT_TRUE(r->PrepararFinales(TAjustesFinales{6, 3, 8, 0}));
    const auto guardado = [&](const char *columna) {
        // Puts one stored column of the twelve entries, in entry order, into one string. A failure
        // then shows all the drivers together.
        QStringList v;
        for (const manager::TInscripcion *e : entradas)
            v << Valor(QStringLiteral("SELECT %1 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i").arg(QLatin1String(columna)),
                       {{QStringLiteral(":i"), e->inscripcion_id}})
                     .toString();
        return v.join(QLatin1Char(' '));
    };
    // The finals view's column, "-" for an empty cell.
    const auto mostrado = [&](const char *titulo) {
        const int columna = r->Detalle.Columna(QString::fromLatin1(titulo));
        QStringList v;
        // Reads the same facts from the view, row by row, where the place of an unraced driver is
        // empty and not 0.
        for (const manager::FilaDetalle &f : r->Detalle.Filas)
            v << (f.Celdas.value(columna).isEmpty() ? QStringLiteral("-") : f.Celdas.value(columna));
        return v.join(QLatin1Char(' '));
    };
    const QString ceros = QStringList(12, QStringLiteral("0")).join(QLatin1Char(' '));
    // Showing the finals view is what calculates and stores places and points, so it is selected
    // before the database is read.
    r->Seleccionar(r->NodoFinales());
    ASSERT_EQ(r->Detalle.Filas.size(), 12u);
    EXPECT_EQ(guardado("puntos"), ceros);
    EXPECT_EQ(guardado("posicion_final"), ceros);
    EXPECT_EQ(mostrado("Pos"), QStringList(12, QStringLiteral("-")).join(QLatin1Char(' ')));
    EXPECT_EQ(mostrado("Puntos"), ceros);

    // Final A has ended: five drivers with laps, the sixth did not start. Final B was handed over: blank rows.
    for (int i = 0; i < 6; ++i)
        Fila(entradas[i]->inscripcion_id, 1, 1, 1, i + 1, i < 5 ? 20 - i : 0, i < 5 ? 300000 + i : 0, i < 5 ? 20000 : 0);
    for (int i = 6; i < 12; ++i)
        Fila(entradas[i]->inscripcion_id, 1, 2, 1, i - 5, 0, 0, 0);
    // Only final A gets an end date. That is what lets its sixth driver keep place 6 and 15
    // points, while the blank rows of final B still count for nothing.
    platform::SqlExec(db(), QStringLiteral("UPDATE CARRERA SET fecha=45000, fecha_fin=45000.1 WHERE prueba_id=:p AND "
                                           "tipo_carrera=1 AND grupo=1"),
                      {{QStringLiteral(":p"), prueba->prueba_id}});
    // The view is left and selected again so that it is worked out from the new rows.
    r->Seleccionar(nullptr);
    r->Seleccionar(r->NodoFinales());
    // Six places from final A, the sixth for the driver who did not start, then zeros for final B.
    // The view below shows the same points, with empty cells for the missing places.
    EXPECT_EQ(guardado("puntos"), QStringLiteral("20 19 18 17 16 15 0 0 0 0 0 0"));
    EXPECT_EQ(guardado("posicion_final"), QStringLiteral("1 2 3 4 5 6 0 0 0 0 0 0"));
    EXPECT_EQ(mostrado("Pos"), QStringLiteral("1 2 3 4 5 6 - - - - - -"));
    EXPECT_EQ(mostrado("Puntos"), QStringLiteral("20 19 18 17 16 15 0 0 0 0 0 0"));

    // Closed, the race shows what it stored.
    r->Prueba().cerrada = true;
    r->Seleccionar(nullptr);
    r->Seleccionar(r->NodoFinales());
    EXPECT_EQ(mostrado("Pos"), QStringLiteral("1 2 3 4 5 6 - - - - - -"));
    EXPECT_EQ(mostrado("Puntos"), QStringLiteral("20 19 18 17 16 15 0 0 0 0 0 0"));
}

}  // namespace
