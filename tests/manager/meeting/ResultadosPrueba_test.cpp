/*
 * Exercises the results page of a race meeting end to end: its tree of heats, finals and runs, its
 * detail table, the positions it writes back, and its reports and prompts. The tests first store a
 * meeting, entries and result rows, then open the page, which builds its tree from the database.
 * Selecting a node fills the table and may write positions to the entry rows, so assertions look
 * both at the page and at the stored columns. Rows changed behind an open page are seen after
 * another reload or selection. Two tests at the start check the gap and points texts on results
 * built by hand, without a database.
 */
#include "Translate.h"
#include "ModeloCarreraTestSupport.h"
#include "ResultadosPrueba.h"

namespace {

using manager::NodoCarrera;
using manager::ResultadosPrueba;
using manager::TResultadoCarrera;
using platform::Button;
using testsupport::ScriptedPrompt;

// Records the report windows the page opens.
class ServiciosGrabados : public manager::TServiciosPrueba {
public:
    void MostrarInforme(const QString &titulo, const std::vector<manager::LineaInforme> &lineas) override
    {
        // Title and lines are appended in the same call, so titulos[i] and informes[i] describe
        // the same report window.
        titulos << titulo;
        informes.push_back(lineas);
    }
    QStringList titulos;
    std::vector<std::vector<manager::LineaInforme>> informes;
};

// Builds a meeting in the order the page needs: the race, its entries, their finals and results,
// and last the page that reads them. The helpers write through db() and the page reads the same
// database through datos, so what a test stores after opening the page is not in the page's
// objects yet.
class ResultadosPruebaTest : public testsupport::ModeloCarrera {
protected:
    // A race meeting with the default settings, adjusted by the caller before it is stored.
    int NuevaPrueba(const std::function<void(manager::TPrueba &)> &ajustar = {})
    {
        manager::TPrueba p(*datos);
        p.nombre = QStringLiteral("Open");
        if (ajustar)
            ajustar(p);
        // The caller's changes are made before this store, so the page later loads them as the
        // race's own settings.
        p.Grabar();
        return p.prueba_id;
    }
    manager::TInscripcion *Entrada(int prueba, const QString &nombre, int manga = 1, const QString &tx = {})
    {
        // The heat given here becomes the entry's heat in stage 1; other stages are set by the
        // tests with SetManga and stored again.
        auto *e = Inscribir(prueba, Piloto(nombre), 1, manga, 0);
        // The entry's own id serves as default transponder, which keeps entries from clashing
        // unless a test asks for equal ones. The id comes from Inscribir, so this needs the second
        // store below.
        e->transponder = tx.isEmpty() ? QString::number(e->inscripcion_id) : tx;
        e->Grabar(db());
        return e;
    }
    void EnFinal(manager::TInscripcion *e, int final, int dorsal, int serie = 0)
    {
        // Membership of a final is kept twice, in the entry's own field and in a separate row per
        // final, and both are filled here. Note the order: InsertarFinal takes the group before
        // the number, while this helper takes it last.
        e->final = final;
        e->Grabar(db());
        e->InsertarFinal(db(), final, serie, dorsal);
    }
    std::unique_ptr<ResultadosPrueba> Abrir(int prueba)
    {
        auto r = std::make_unique<ResultadosPrueba>(*datos, prueba);
        // The recorder is set before the load, so a report opened during the load would be caught
        // as well. The page gets a plain pointer to a fixture member, which outlives the page held
        // by the test body.
        r->FijarServicios(&servicios);
        r->Recargar();
        return r;
    }
    // The timing program's end of run `serie` of qualifying heat `manga`, after its start.
    void Terminar(const ResultadosPrueba &r, int manga, int serie)
    {
        const manager::TSerie *s = r.BuscarSerie(0, manga, serie);
        // A failed ASSERT leaves this helper but not the calling test, which goes on and fails at
        // its own checks.
        ASSERT_TRUE(s);
        // This changes the database row alone. The page shows the run as ended after its next
        // reload or after the run is selected again.
        platform::SqlExec(db(), QStringLiteral("UPDATE CARRERA SET fecha=45000, fecha_fin=45000.1 WHERE carrera_id=:c"),
                          {{QStringLiteral(":c"), s->carrera_id}});
    }
    int Columna(const ResultadosPrueba &r, const char *titulo) const { return r.Detalle.Columna(QString::fromLatin1(titulo)); }
    QString Celda(const ResultadosPrueba &r, int fila, const char *titulo) const
    {
        // Rows are addressed from 0 and cells by column title, so a test keeps working when the
        // columns change order.
        return r.Detalle.Filas.at(size_t(fila)).Celdas.at(Columna(r, titulo));
    }
    int Entero(const char *columna, int inscripcion) const
    {
        // A column name cannot be bound as an SQL parameter, so it is placed in the text, and
        // callers pass fixed literals; the id is bound. Reading the table instead of the page's
        // objects shows what was really stored.
        return int(Count(QStringLiteral("SELECT %1 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i").arg(QString::fromLatin1(columna)),
                         {{QStringLiteral(":i"), inscripcion}}));
    }
    static QStringList Textos(const std::vector<std::unique_ptr<NodoCarrera>> &nodos)
    {
        QStringList t;
        for (const auto &n : nodos)
            t << n->Texto;
        return t;
    }
    static bool Contiene(const std::vector<manager::LineaInforme> &lineas, const QString &texto)
    {
        // The whole line has to match. A check that a text is absent therefore says nothing about
        // longer lines that merely contain it.
        return std::any_of(lineas.begin(), lineas.end(), [&](const manager::LineaInforme &l) { return l.Texto == texto; });
    }

    // Shared by the pages a test opens. GoogleTest builds a new fixture for each test, so the
    // lists start empty.
    ServiciosGrabados servicios;
};

// Laps behind are counted in the language's own forms: one lap is not "Tours".
TEST(TextoDiferencia, GapTexts)
{
    TResultadoCarrera lider, uno, dos, mismo;
    lider.numero_vueltas = 12;
    lider.tiempo_total = manager::MsADias(300000);
    lider.tiempo_mejor = manager::MsADias(20000);
    uno.numero_vueltas = 11;
    // One lap down yet with a shorter total, 295000 ms against 300000: laps have to be compared
    // before time, or this driver would seem to be ahead.
    uno.tiempo_total = manager::MsADias(295000);
    dos.numero_vueltas = 10;
    dos.tiempo_total = manager::MsADias(290000);
    mismo.numero_vueltas = 12;
    mismo.tiempo_total = manager::MsADias(301500);
    mismo.tiempo_mejor = manager::MsADias(20250);
    // Mode 0 compares laps and then total time, mode 1 the best lap. With equal laps, 301500 -
    // 300000 = 1500 ms gives "+01.500"; in mode 1, 20250 - 20000 = 250 ms gives "+00.250". The
    // leader against himself gives an empty text.
    struct Caso {
        const char *idioma;
        int modo;
        const TResultadoCarrera *r;
        const char *texto;
    } casos[] = {{"es", 0, &dos, "+2 Vueltas"}, {"es", 0, &uno, "+1 Vuelta"},     {"es", 0, &mismo, "+01.500"},
                 {"es", 0, &lider, ""},        {"es", 1, &mismo, "+00.250"},      {"fr_FR", 0, &uno, "+1 Tour"},
                 {"fr_FR", 0, &dos, "+2 Tours"}, {"de_DE", 0, &uno, "+1 Runde"},  {"cs_CZ", 0, &dos, "+2 kola"}};
    // The language holds for the whole process, so it is put back on leaving the test; later tests
    // expect Spanish texts.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    for (const Caso &c : casos) {
        platform::SetLanguage(QString::fromLatin1(c.idioma));
        EXPECT_EQ(manager::TextoDiferencia(c.modo, *c.r, lider), QString::fromUtf8(c.texto)) << c.idioma << " " << c.texto;
    }
}

TEST(TextoPuntos, CountedAndDiscardedRuns)
{
    TResultadoCarrera r;
    r.PuntosSeries[1] = {25, 1};
    // A negative second value marks a discarded run: its points are shown as "**" and the value in
    // brackets loses its sign. The total set below is therefore 25 and not 25 + 12 = 37.
    r.PuntosSeries[2] = {12, -4};
    r.puntos = 25;
    EXPECT_EQ(manager::TextoPuntos(r, 2, 2, 1), QStringLiteral("25 (1) + ** (4) = 25"));
    r.PuntosSeries[2] = {8, 4};
    r.puntos = 33;
    // The last two arguments are the minimum widths of the points and of the bracketed value,
    // filled with zeros: 25 becomes "025" and 1 becomes "01". The total, 25 + 8 = 33, is not
    // padded.
    EXPECT_EQ(manager::TextoPuntos(r, 2, 3, 2), QStringLiteral("025 (01) + 008 (04) = 33"));
}

TEST_F(ResultadosPruebaTest, EmptyFinalOneStandsAboveAStoredFinalTwo)
{
    const int p = NuevaPrueba();
    EnFinal(Entrada(p, QStringLiteral("Ana")), 2, 1);
    EnFinal(Entrada(p, QStringLiteral("Luis")), 2, 2);
    auto r = Abrir(p);
    // No entry is stored in final 1, yet the page makes an object for it, so that index 0 still
    // holds final 1 and index 1 final 2.
    ASSERT_EQ(r->Finales.size(), 2u);
    EXPECT_EQ(r->Finales[0]->numero, 1);
    EXPECT_TRUE(r->Finales[0]->Inscripciones.isEmpty());
    const NodoCarrera *finales = r->NodoDeLista(&r->ClasificacionFinales);
    ASSERT_TRUE(finales);
    // The letter follows the final's number, 1 for A and 2 for B, and the brackets hold the number
    // of entries.
    EXPECT_EQ(Textos(finales->Hijos), (QStringList{QStringLiteral("Final A (0)"), QStringLiteral("Final B (2)")}));
}

TEST_F(ResultadosPruebaTest, QualifyingHeatsWithRunsAndTheirIcons)
{
    const int p = NuevaPrueba();
    auto *a = Entrada(p, QStringLiteral("Ana"), 1);
    Entrada(p, QStringLiteral("Luis"), 1);
    Entrada(p, QStringLiteral("Eva"), 2);
    // After the entry come the kind of run (0 for qualifying, 1 for finals), the heat or final,
    // the run, the place, the laps and the total time in milliseconds. Here Ana did 10 laps in run
    // 2 of heat 1.
    Fila(a->inscripcion_id, 0, 1, 2, 1, 10, 300000);
    auto r = Abrir(p);
    // Run 2 of heat A has ended.
    Terminar(*r, 1, 2);
    r->Recargar();
    const NodoCarrera *mangas = r->NodoDeLista(&r->ClasificacionMangas);
    ASSERT_TRUE(mangas);
    EXPECT_EQ(Textos(mangas->Hijos), (QStringList{QStringLiteral("Manga A (2)"), QStringLiteral("Manga B (1)")}));
    const NodoCarrera *a1 = mangas->Hijos[0].get();
    // The runs come from the race's settings and not from results, so runs 1 and 3 are listed
    // although nothing was stored for them.
    EXPECT_EQ(Textos(a1->Hijos), (QStringList{QStringLiteral("Serie 1"), QStringLiteral("Serie 2"), QStringLiteral("Serie 3")}));
    EXPECT_EQ(a1->Hijos[0]->Imagen, 0);
    EXPECT_EQ(a1->Hijos[1]->Imagen, 1);
    // Every run has its CARRERA row, so "Update:" can name it.
    EXPECT_GT(a1->Hijos[1]->SerieNodo->carrera_id, 0);
    EXPECT_EQ(r->NodoDeSerie(a1->Hijos[1]->SerieNodo->carrera_id), a1->Hijos[1].get());

    // Selecting a run that has not been held must neither tick it nor invent rows for it.
    r->Seleccionar(a1->Hijos[0].get());
    EXPECT_EQ(r->TipoVista, manager::VistaSerie);
    EXPECT_EQ(a1->Hijos[0]->Imagen, 0);
    EXPECT_TRUE(r->Detalle.Filas.empty());
    r->Seleccionar(a1->Hijos[1].get());
    EXPECT_EQ(r->Detalle.Filas.size(), 1u);
    EXPECT_EQ(a1->Hijos[1]->Imagen, 1);
}

// A heat handed over to the timing program gets blank result rows: it shows no tick, nor does its heat, until the
// timing program has ended the run.
TEST_F(ResultadosPruebaTest, ALaunchedHeatIsTickedOnlyOnceItsRunEnded)
{
    // With one run per heat, the heat's tick depends on this run alone.
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.num_series_por_manga = 1; });
    auto *a = Entrada(p, QStringLiteral("Ana"), 1);
    auto *b = Entrada(p, QStringLiteral("Luis"), 1);
    auto r = Abrir(p);
    // Heats and lists have no SerieNodo, so this finds the first run in the tree, here that of
    // heat A.
    NodoCarrera *serie = r->BuscarNodo([](const NodoCarrera &n) { return n.SerieNodo != nullptr; });
    ASSERT_TRUE(serie);
    const NodoCarrera *manga = serie->Padre;
    // Writes a blank row for both entries. The table then has two rows while the icons stay at 0,
    // so the presence of rows cannot be what sets the tick.
    r->Datos().ReiniciarResultadosSerie(*serie->SerieNodo);
    r->Seleccionar(serie);
    ASSERT_EQ(r->Detalle.Filas.size(), 2u);
    EXPECT_EQ(serie->Imagen, 0);
    EXPECT_EQ(manga->Imagen, 0);

    // The timing program stored the results and the end of the run.
    platform::SqlExec(db(), QStringLiteral("DELETE FROM RESULTADO_CARRERA"));
    Fila(a->inscripcion_id, 0, 1, 1, 1, 10, 300000);
    Fila(b->inscripcion_id, 0, 1, 1, 2, 9, 300000);
    Terminar(*r, 1, 1);
    // Selecting the run again is enough to pick up its stored end; the tick then reaches both the
    // run and its heat without a reload.
    r->Seleccionar(serie);
    EXPECT_EQ(serie->Imagen, 1);
    EXPECT_EQ(manga->Imagen, 1);
    r->Recargar();
    // The node is looked up afresh after the reload instead of relying on the pointer taken before
    // it. The tick must now come from the database alone.
    serie = r->BuscarNodo([](const NodoCarrera &n) { return n.SerieNodo != nullptr; });
    EXPECT_EQ(serie->Imagen, 1);
    EXPECT_EQ(serie->Padre->Imagen, 1);
}

// The meeting's entries are read at once with their heats: each as it reads alone, a stage it left (heat 0) not
// counted as one it is in.
TEST_F(ResultadosPruebaTest, EntriesReadTogetherMatchEachReadAlone)
{
    const int p = NuevaPrueba();
    auto *a = Entrada(p, QStringLiteral("Ana"), 1);
    auto *b = Entrada(p, QStringLiteral("Luis"), 2);
    // Heat 0 means in no heat, so this entry covers the case of a driver who is entered but not
    // placed in stage 1.
    Entrada(p, QStringLiteral("Eva"), 0);
    a->SetManga(0, 3);
    a->SetSlot(0, 2);
    a->SetManga(2, 1);
    a->SetSlot(2, 4);
    a->Grabar(db());
    // These stages are stored before the page is opened, because the comparison is between two
    // ways of reading the same rows.
    b->SetManga(3, 2);
    b->SetSlot(3, 1);
    b->Grabar(db());
    auto r = Abrir(p);
    ASSERT_EQ(r->Inscripciones.size(), 3);
    for (const manager::TInscripcion *e : std::as_const(r->Inscripciones)) {
        SCOPED_TRACE(e->nombre.toStdString());
        manager::TInscripcion sola;
        sola.inscripcion_id = e->inscripcion_id;
        sola.prueba_id = p;
        // Loading one entry by its ids is the reference for the joint read. Both ids have to be
        // set before the call.
        sola.Cargar(db());
        EXPECT_EQ(e->nombre, sola.nombre);
        EXPECT_EQ(e->transponder, sola.transponder);
        EXPECT_EQ(e->piloto_id, sola.piloto_id);
        EXPECT_EQ(e->NumEtapas(), sola.NumEtapas());
        // The range goes past the stages filled above, so stages without a heat must also read
        // alike in both ways.
        for (int etapa = 0; etapa <= 5; ++etapa) {
            EXPECT_EQ(e->GetManga(etapa), sola.GetManga(etapa)) << etapa;
            EXPECT_EQ(e->GetSlot(etapa), sola.GetSlot(etapa)) << etapa;
        }
    }
    const manager::TInscripcion *ana = r->Inscripciones.Buscar(a->inscripcion_id);
    // Fixed values are checked as well, since the two reads could agree and both be wrong: heat 3
    // and slot 2 in stage 0, heat 1 in stage 1, heat 1 and slot 4 in stage 2.
    EXPECT_EQ((std::vector<int>{ana->GetManga(0), ana->GetSlot(0), ana->GetManga(1), ana->GetManga(2), ana->GetSlot(2)}),
              (std::vector<int>{3, 2, 1, 1, 4}));
    EXPECT_EQ(r->Inscripciones.Buscar(b->inscripcion_id)->GetManga(1), 2);
}

// A reload writes the rows of the runs that have none as a run writes its own row, and the next reload finds them.
TEST_F(ResultadosPruebaTest, RunRowsAddedByAReloadAreThoseARunWrites)
{
    // A duration with a fraction shows a difference if one of the two ways of writing the row were
    // to round it.
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.duracion_mangas = 5.5; });
    Entrada(p, QStringLiteral("Ana"), 1);
    Entrada(p, QStringLiteral("Luis"), 2);
    // Turns each row into one text with its id first. NULL is spelled out, because otherwise it
    // would look the same as an empty text or hide a missing date.
    auto filas = [this] {
        QStringList t;
        platform::SqlQuery q(db(), QStringLiteral("SELECT carrera_id, descripcion, tipo_carrera, numero_carrera, grupo, fecha, "
                                                  "duracion, tipo_duracion, tipo_clasificacion, prueba_id, fecha_fin FROM "
                                                  "CARRERA ORDER BY carrera_id"));
        q.Exec();
        while (q.Next()) {
            QStringList fila;
            // The limit must equal the number of columns in the SELECT above; a column added there
            // needs a change here.
            for (int c = 0; c < 11; ++c)
                fila << (q.Value(c).isNull() ? QStringLiteral("NULL") : q.Value(c).toString());
            t << fila.join(QLatin1Char('|'));
        }
        return t;
    };
    auto r = Abrir(p);
    const QStringList leidas = filas();
    ASSERT_EQ(leidas.size(), 6);  // two heats of three runs
    r->Recargar();
    // A second reload must find the six rows by their runs and add no copies.
    EXPECT_EQ(filas(), leidas);

    // The same runs stored one by one give the same rows.
    platform::SqlExec(db(), QStringLiteral("DELETE FROM CARRERA"));
    // SQLite keeps the last automatic id in this table even after the rows are deleted. Without
    // this line the new rows would be numbered on from the old ones and the comparison, which
    // includes the ids, would fail.
    platform::SqlExec(db(), QStringLiteral("DELETE FROM sqlite_sequence WHERE name='CARRERA'"));
    // Heat by heat and run by run, the order in which the reload numbered its rows; another order
    // would give the same runs different ids.
    for (const auto &m : r->MangasEtapa[1])
        for (const auto &s : m->Series) {
            // The old id belongs to a row that was just deleted, so it is cleared before the run
            // is stored anew.
            s->carrera_id = 0;
            s->InsertarCarrera();
        }
    EXPECT_EQ(filas(), leidas);
}

TEST_F(ResultadosPruebaTest, QnStagesOfTwoRoundsSplitTheirRuns)
{
    // With these settings a stage holds two runs, so the three runs of the race split into 1 and 2
    // for Q1 and 3 for Q2.
    const int p = NuevaPrueba([](manager::TPrueba &x) {
        x.formato_carrera = 1;
        x.formato_mangas = 1;
    });
    auto *a = Entrada(p, QStringLiteral("Ana"));
    a->SetManga(2, 1);
    a->Grabar(db());
    for (int run = 1; run <= 3; ++run)
        Fila(a->inscripcion_id, 2, 1, run, 1, 10 + run, 300000);
    auto r = Abrir(p);
    const NodoCarrera *mangas = r->NodoDeLista(&r->ClasificacionMangas);
    ASSERT_EQ(Textos(mangas->Hijos), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2")}));
    const NodoCarrera *q1 = mangas->Hijos[0]->Hijos.at(0).get();
    const NodoCarrera *q2 = mangas->Hijos[1]->Hijos.at(0).get();
    EXPECT_EQ(Textos(q1->Hijos), (QStringList{QStringLiteral("Serie 1"), QStringLiteral("Serie 2")}));
    // Run numbers go on through the stages: the first run under Q2 is number 3, not 1 again.
    EXPECT_EQ(q2->Hijos.at(0)->SerieNodo->numero_carrera, 3);

    // Sorted, so that the check does not depend on the order of the classification.
    auto runs = [](const manager::TListaClasificacion &l) {
        QList<int> n;
        for (const auto &x : l.Items)
            n << x->numero_carrera;
        std::sort(n.begin(), n.end());
        return n;
    };
    r->CargarClasificacion(r->ListasEtapa[1].get(), manager::EtapaQn);
    // Q1 has to stop before run 3, the first of Q2, and this limit is looked for in the query's
    // own text.
    EXPECT_TRUE(r->ConsultaResultados(manager::EtapaQn, 1, 0).sql.contains(QStringLiteral("r.numero_carrera<3")));
    r->CargarClasificacion(r->ListasEtapa[2].get(), manager::EtapaQn);
    // Results were stored for runs 1, 2 and 3 under the same heat, and Q2 must keep just the last
    // of them.
    EXPECT_EQ(runs(*r->ListasEtapa[2]), QList<int>{3});
}

TEST_F(ResultadosPruebaTest, AnEntryWhoseDriverWasDeletedIsSkippedWithAMessage)
{
    const int p = NuevaPrueba();
    Entrada(p, QStringLiteral("Ana"));
    auto *borrado = Entrada(p, QStringLiteral("Luis"));
    // The driver's row is removed directly, which leaves the entry pointing at a driver that no
    // longer exists.
    platform::SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), borrado->piloto_id}});
    // Has to exist before the page is opened, since the message comes up during the load.
    ScriptedPrompt prompt;
    auto r = Abrir(p);
    const QString aviso = QStringLiteral("Se eliminó al piloto %1. Se mostrará la prueba sin considerar a este piloto").arg(borrado->piloto_id);
    EXPECT_EQ(r->Avisos, QStringList{aviso});
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, aviso);
    // The race still opens, and the heat holds Ana alone.
    EXPECT_EQ(r->MangasEtapa[1].at(0)->Inscripciones.size(), 1);
}

TEST_F(ResultadosPruebaTest, ValidationReportOfAHeatWithoutConflicts)
{
    const int p = NuevaPrueba();
    Entrada(p, QStringLiteral("Ana"), 1, QStringLiteral("11"));
    Entrada(p, QStringLiteral("Luis"), 1, QStringLiteral("12"));
    auto r = Abrir(p);
    manager::TManga *manga = r->MangasEtapa[1].at(0).get();
    // This setting is global, so its value is kept here and put back at the end for the other
    // tests.
    const bool antes = manager::MostrarConflictosVacios;
    manager::MostrarConflictosVacios = false;
    // The result tells whether a report window was opened. With the setting off, a report without
    // conflicts is still composed and can be read through Informe(), but it is not shown.
    EXPECT_FALSE(r->ValidarInscripciones(true, manga, false, false));
    EXPECT_TRUE(Contiene(r->Informe(), QStringLiteral("No hay conflictos")));
    // The race has no championship: its heading is the race's name, with no separator before it.
    ASSERT_FALSE(r->Informe().empty());
    EXPECT_EQ(r->Informe().front().Texto, QStringLiteral("Open"));
    EXPECT_TRUE(servicios.informes.empty());
    manager::MostrarConflictosVacios = true;
    // Now the setting allows it, but the first argument does not. A report without conflicts needs
    // both, as the next call shows.
    EXPECT_FALSE(r->ValidarInscripciones(false, manga, false, false));
    EXPECT_TRUE(r->ValidarInscripciones(true, manga, false, false));
    manager::MostrarConflictosVacios = antes;
    // Three validations, one window: just the last call may have opened a report.
    ASSERT_EQ(servicios.titulos, QStringList{QStringLiteral("CONFLICTOS DE LA PRUEBA Open")});
    EXPECT_TRUE(Contiene(servicios.informes[0], QStringLiteral("Manga A")));
    EXPECT_TRUE(Contiene(servicios.informes[0], QStringLiteral("---------------CONFLICTOS DE LA PRUEBA---------------")));
}

TEST_F(ResultadosPruebaTest, ValidationReportListsTransponderConflictsAndIsShown)
{
    const int p = NuevaPrueba();
    Entrada(p, QStringLiteral("Ana"), 1, QStringLiteral("11"));
    Entrada(p, QStringLiteral("Luis"), 1, QStringLiteral("11"));
    auto r = Abrir(p);
    // With a real conflict the window opens although the first argument is false, unlike in a
    // report that found nothing.
    EXPECT_TRUE(r->ValidarInscripciones(false, r->MangasEtapa[1].at(0).get(), true, false));
    EXPECT_TRUE(Contiene(r->Informe(), QStringLiteral("CONFLICTO DE TRANSPONDER")));
    EXPECT_FALSE(Contiene(r->Informe(), QStringLiteral("No hay conflictos")));
    EXPECT_EQ(servicios.informes.size(), 1u);
}

// The report speaks the program's language, its headings included.
TEST_F(ResultadosPruebaTest, ValidationReportIsInTheProgramsLanguage)
{
    const int p = NuevaPrueba();
    Entrada(p, QStringLiteral("Ana"), 1, QStringLiteral("11"));
    Entrada(p, QStringLiteral("Luis"), 1, QStringLiteral("11"));
    auto r = Abrir(p);
    // Set up before the language changes, so Spanish comes back even if an assertion ends the test
    // early.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    // The page was opened in Spanish, so the report must look up its texts when it is composed,
    // not when the page is loaded. The race's name stays as it was entered.
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("de_DE")));
    EXPECT_TRUE(r->ValidarInscripciones(false, r->MangasEtapa[1].at(0).get(), true, false));
    EXPECT_TRUE(Contiene(r->Informe(), QStringLiteral("TRANSPONDERKONFLIKT")));
    EXPECT_FALSE(Contiene(r->Informe(), QStringLiteral("CONFLICTO DE TRANSPONDER")));
    ASSERT_EQ(servicios.titulos, QStringList{QStringLiteral("KONFLIKTE DER VERANSTALTUNG Open")});
    EXPECT_TRUE(Contiene(servicios.informes[0], QStringLiteral("---------------KONFLIKTE DER VERANSTALTUNG---------------")));
}

TEST_F(ResultadosPruebaTest, QualifyingClassificationShowsGapsAndStoresOnlyItsOwnPositions)
{
    const int p = NuevaPrueba();
    auto *a = Entrada(p, QStringLiteral("Ana"));
    auto *b = Entrada(p, QStringLiteral("Luis"));
    auto *c = Entrada(p, QStringLiteral("Eva"));
    Fila(a->inscripcion_id, 0, 1, 1, 1, 12, 300000);
    Fila(b->inscripcion_id, 0, 1, 1, 2, 12, 301500);
    Fila(c->inscripcion_id, 0, 1, 1, 3, 10, 290000);
    // Recognisable values in the finals' columns: if this view wrote to them, 7 and 9 would be
    // gone at the end.
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_final=7, puntos=9"));
    auto r = Abrir(p);
    // The selection both fills the table and stores the positions, so there is no separate save
    // step.
    r->Seleccionar(r->NodoDeLista(&r->ClasificacionMangas));
    EXPECT_EQ(r->TipoVista, manager::VistaClasificacionMangas);
    ASSERT_EQ(r->Detalle.Filas.size(), 3u);
    EXPECT_EQ(Celda(*r, 0, "Piloto"), QStringLiteral("Ana"));
    EXPECT_EQ(Celda(*r, 0, "Gap"), QString());
    EXPECT_EQ(Celda(*r, 1, "Gap"), QStringLiteral("+01.500"));
    EXPECT_EQ(Celda(*r, 2, "Gap"), QStringLiteral("+2 Vueltas"));
    // The leader and the driver ahead both have 12 laps, so Eva's 10 laps give two laps in either
    // column.
    EXPECT_EQ(Celda(*r, 2, "Intervalo"), QStringLiteral("+2 Vueltas"));
    EXPECT_EQ(Entero("posicion_manga", c->inscripcion_id), 3);
    EXPECT_EQ(Entero("posicion_para_final", b->inscripcion_id), 2);
    // The finals' columns stay as they were.
    EXPECT_EQ(Entero("posicion_final", a->inscripcion_id), 7);
    EXPECT_EQ(Entero("puntos", a->inscripcion_id), 9);
}

TEST_F(ResultadosPruebaTest, FinalsClassificationStoresFinalPositionsAndPointsButNoHeatPositions)
{
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.id_puntuacion = 0; });
    auto *a = Entrada(p, QStringLiteral("Ana"));
    auto *b = Entrada(p, QStringLiteral("Luis"));
    auto *sinFinal = Entrada(p, QStringLiteral("Eva"));
    EnFinal(a, 1, 1);
    EnFinal(b, 2, 1);
    Fila(a->inscripcion_id, 1, 1, 1, 1, 12, 300000);
    Fila(b->inscripcion_id, 1, 2, 1, 1, 11, 300000);
    // A result in a final the entry no longer sits in.
    Fila(b->inscripcion_id, 1, 1, 1, 2, 9, 300000);
    // Both qualifying positions get the same mark, so a write from the finals view would be
    // noticed.
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_manga=5, posicion_para_final=5"));
    auto r = Abrir(p);
    r->Seleccionar(r->NodoDeLista(&r->ClasificacionFinales));
    // One row for each entry: Luis's old result in final 1 adds no second row for him, and Eva is
    // listed without a result.
    ASSERT_EQ(r->Detalle.Filas.size(), 3u);
    EXPECT_EQ(Celda(*r, 0, "Final"), QStringLiteral("A"));
    EXPECT_EQ(Celda(*r, 1, "Final"), QStringLiteral("B"));
    // A new final starts a new leader.
    EXPECT_EQ(Celda(*r, 1, "Gap"), QString());
    EXPECT_EQ(Celda(*r, 2, "Piloto"), QStringLiteral("Eva"));
    // Without a result in the finals an entry has no place there.
    EXPECT_EQ(Entero("posicion_final", sinFinal->inscripcion_id), 0);
    // Places go on from one final to the next, so the winner of final B comes second, behind Ana
    // in final A.
    EXPECT_EQ(Entero("posicion_final", b->inscripcion_id), 2);
    for (auto *e : {a, b, sinFinal})
        EXPECT_EQ(Entero("posicion_manga", e->inscripcion_id), 5);
}

TEST_F(ResultadosPruebaTest, PreQualifyingClassificationWritesNothing)
{
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.hay_entrenamiento = true; });
    auto *a = Entrada(p, QStringLiteral("Ana"));
    a->SetManga(0, 1);
    a->Grabar(db());
    // Results of the pre-qualifying stage are stored as kind 4 although its stage index is 0; kind
    // 0 belongs to qualifying.
    Fila(a->inscripcion_id, 4, 1, 1, 1, 12, 300000);
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_final=7, puntos=9, posicion_manga=4"));
    auto r = Abrir(p);
    r->Seleccionar(r->NodoDeLista(r->ListasEtapa[0].get()));
    EXPECT_EQ(r->TipoVista, manager::VistaPremangas);
    ASSERT_EQ(r->Detalle.Filas.size(), 1u);
    EXPECT_EQ(Entero("posicion_final", a->inscripcion_id), 7);
    EXPECT_EQ(Entero("puntos", a->inscripcion_id), 9);
    EXPECT_EQ(Entero("posicion_manga", a->inscripcion_id), 4);
}

TEST_F(ResultadosPruebaTest, AClosedRaceStoresNothingAndShowsStoredPoints)
{
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.cerrada = true; });
    auto *a = Entrada(p, QStringLiteral("Ana"));
    EnFinal(a, 1, 1);
    Fila(a->inscripcion_id, 1, 1, 1, 1, 12, 300000);
    // Ana is alone in the final and would come out first if places were worked out again, so a
    // stored 4 shows whether the race was left untouched.
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET posicion_final=4, puntos=17"));
    // Counted before the page is opened, because opening an open race adds the missing run rows.
    const qint64 carreras = Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA"));
    auto r = Abrir(p);
    r->Seleccionar(r->NodoDeLista(&r->ClasificacionFinales));
    EXPECT_EQ(Celda(*r, 0, "Puntos"), QStringLiteral("17"));
    EXPECT_EQ(Entero("posicion_final", a->inscripcion_id), 4);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA")), carreras);
}

TEST_F(ResultadosPruebaTest, RegroupedFinalsListEachResultOfTheRaceOnce)
{
    auto regrupadas = [](manager::TPrueba &x) {
        x.finales_reagrupadas = true;
        x.series_final = 2;
    };
    const int p = NuevaPrueba(regrupadas);
    // A second race with the same settings, final and run numbers; its result must not get into
    // the first race's list.
    const int otra = NuevaPrueba(regrupadas);
    auto *a = Entrada(p, QStringLiteral("Ana"));
    auto *b = Entrada(p, QStringLiteral("Luis"));
    auto *x = Entrada(otra, QStringLiteral("Eva"));
    // Each entry sits in a final of both groups, so a result matched by entry alone, without its
    // group, would be listed twice.
    for (int g = 0; g < 2; ++g) {
        EnFinal(a, 1, 1, g);
        EnFinal(b, 2, 1, g);
        EnFinal(x, 1, 1, g);
    }
    Fila(a->inscripcion_id, 1, 1, 1, 1, 12, 300000);
    Fila(b->inscripcion_id, 1, 2, 1, 1, 11, 300000);
    Fila(a->inscripcion_id, 1, 1, 2, 1, 12, 300000);
    Fila(x->inscripcion_id, 1, 1, 1, 1, 12, 300000);
    auto r = Abrir(p);
    // Two groups whose finals run as run 1 and run 2.
    const NodoCarrera *finales = r->NodoDeLista(&r->ClasificacionFinales);
    ASSERT_EQ(Textos(finales->Hijos), (QStringList{QStringLiteral("Final 1"), QStringLiteral("Final 2")}));
    EXPECT_EQ(r->FinalesGrupo[0].at(0)->Series.at(0)->numero_carrera, 1);
    EXPECT_EQ(r->FinalesGrupo[1].at(0)->Series.at(0)->numero_carrera, 2);

    r->CargarClasificacion(&r->GruposFinales[0], manager::EtapaFinales);
    QList<int> ids;
    for (const auto &res : r->GruposFinales[0].Items)
        if (res->numero_vueltas > 0)
            ids << res->inscripcion_id;
    std::sort(ids.begin(), ids.end());
    // Ana appears once: her second result belongs to run 2 and so to the other group. The ids rise
    // in the order of entry, which is why this list is already sorted.
    EXPECT_EQ(ids, (QList<int>{a->inscripcion_id, b->inscripcion_id}));
}

TEST_F(ResultadosPruebaTest, ADriverIsPromotedOnce)
{
    const int p = NuevaPrueba([](manager::TPrueba &x) { x.Pilotos_promocion_final = 1; });
    auto *a = Entrada(p, QStringLiteral("Ana"));
    auto *b = Entrada(p, QStringLiteral("Luis"));
    auto *c = Entrada(p, QStringLiteral("Eva"));
    EnFinal(a, 1, 1);
    EnFinal(b, 2, 1);
    EnFinal(c, 2, 2);
    // Eva wins final B, so with one promotion per final she is the one to go up, although her
    // number there is 2.
    Fila(c->inscripcion_id, 1, 2, 1, 1, 12, 300000);
    Fila(b->inscripcion_id, 1, 2, 1, 2, 11, 300000);
    auto r = Abrir(p);
    const NodoCarrera *finales = r->NodoDeLista(&r->ClasificacionFinales);
    NodoCarrera *serieB = finales->Hijos[1]->Hijos[0].get();
    {
        // The block ends the life of this prompt before the next one is created, so its Yes answer
        // cannot serve the second selection.
        ScriptedPrompt prompt{Button::Yes};
        r->Seleccionar(serieB);
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Hay pilotos pendientes de promocionar. ¿Desea hacerlo ahora?"));
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE final=1 AND inscripcion_id=:i"), {{QStringLiteral(":i"), c->inscripcion_id}}), 1);
    EXPECT_EQ(Entero("final", c->inscripcion_id), 1);
    // Ana already holds number 1 in final A, so Eva starts from 2.
    EXPECT_EQ(Entero("posicion_salida", c->inscripcion_id), 2);
    // The tree is updated in place: the same node now counts two entries without a reload.
    EXPECT_EQ(Textos(finales->Hijos).first(), QStringLiteral("Final A (2)"));
    ASSERT_EQ(servicios.titulos.size(), 2);
    EXPECT_EQ(servicios.titulos[0], QStringLiteral("Pilotos promocionados a Final A"));
    // The line after the heading gives the new start number 2, the name, 12 laps and the time,
    // 300000 ms being five minutes.
    EXPECT_EQ(servicios.informes[0].at(1).Texto, QStringLiteral("02: Eva                  0012 05:00.000"));

    ScriptedPrompt nada;
    // Eva now has her row in final A, so selecting the same run must neither ask again nor add
    // another row. The count below stays at two, Ana and Eva.
    r->Seleccionar(serieB);
    EXPECT_TRUE(nada.shown.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE final=1")), 2);
}

}  // namespace
