#include "CampeonatoTestSupport.h"

using namespace manager;

namespace {

class Standings : public testsupport::ModeloCampeonato {
protected:
    // Five races, d = 1, a high-points table 10, 8, 6, 4, 2; drivers Ana and Bea.
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        c.num_pruebas = 5;
        c.num_pruebas_descartar = 1;
        c.id_puntuacion = Tabla(QStringLiteral("Alta"), {10, 8, 6, 4, 2});
        Grabar(c);
        ana = Piloto(QStringLiteral("Ana"));
        bea = Piloto(QStringLiteral("Bea"));
    }
    // Races 1..n with Ana and Bea placed as given (0: absent).
    void Carreras(const std::vector<std::pair<int, int>> &puestos)
    {
        for (size_t i = 0; i < puestos.size(); ++i) {
            const int p = Carrera(c, QStringLiteral("Carrera %1").arg(i + 1), int(i) + 1);
            for (auto [piloto, puesto] : {std::pair{ana, puestos[i].first}, std::pair{bea, puestos[i].second}})
                if (puesto > 0)
                    Puntos(Inscripcion(p, piloto), datos->PuntosPosicion(c.id_puntuacion, puesto), puesto);
        }
    }
    TClasificacionCampeonato Calcular(bool porGrupos = false, bool posicion = true)
    {
        TClasificacionCampeonato s(*datos);
        s.Calcular(c, porGrupos, posicion);
        return s;
    }
    static QStringList Descartadas(const TClasificacionPiloto &f)
    {
        QStringList d;
        for (const auto &p : f.PuntosPorPrueba)
            if (p.Descartada)
                d << QString::number(p.Indice);
        return d;
    }

    TCampeonato c;
    int ana = 0, bea = 0;
};

TEST_F(Standings, ThreeOfFiveHeldSpendTheDiscardOnAnEmptyCell)
{
    // Ana: 1st, 2nd, absent; Bea: 2nd, absent, 1st.
    Carreras({{1, 2}, {2, 0}, {0, 1}});
    TClasificacionCampeonato s = Calcular();
    EXPECT_EQ(Titulos(s), (QStringList{"Pos", "Piloto", "Club", "Carrera 1", "Carrera 2", "Carrera 3", "Prueba 4",
                                       "Prueba 5", "TOTAL", "Media"}));
    // 18 each, 10 and 8 each: Bea won the latest race.
    EXPECT_EQ(Nombres(s), (QStringList{"Bea", "Ana"}));
    const TClasificacionPiloto *a = FilaDe(s, QStringLiteral("Ana"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Textos, (QStringList{"2", "Ana", "Club", "10 (1)", "8 (2)", "---", "---", "---", "18", "9.0"}));
    // The later of the empty cells goes; every held result counts.
    EXPECT_EQ(Descartadas(*a), QStringList{"4"});
    const TClasificacionPiloto *b = FilaDe(s, QStringLiteral("Bea"));
    EXPECT_EQ(b->Textos, (QStringList{"1", "Bea", "Club", "8 (2)", "---", "10 (1)", "---", "---", "18", "9.0"}));
    EXPECT_EQ(TClasificacionCampeonato::Ranking(*a), 9);
}

TEST_F(Standings, AllHeldTheLowestResultIsDiscardedAndTheMeanDividesByTheCounted)
{
    Carreras({{1, 2}, {2, 1}, {5, 3}, {1, 4}, {3, 5}});
    TClasificacionCampeonato s = Calcular(false, false);
    const TClasificacionPiloto *a = FilaDe(s, QStringLiteral("Ana"));
    ASSERT_NE(a, nullptr);
    // 10 + 8 + 2 + 10 + 6: the 2 of race 3 goes.
    EXPECT_EQ(Descartadas(*a), QStringList{"2"});
    EXPECT_EQ(a->Textos.mid(3), (QStringList{"10", "8", "2", "10", "6", "34", "8.5"}));
    EXPECT_EQ(a->Total, 34);
    EXPECT_EQ(a->Contadas, 4);
    EXPECT_EQ(TClasificacionCampeonato::MediaFichero(*a), QStringLiteral("8.5"));
    EXPECT_EQ(TClasificacionCampeonato::Ranking(*a), 9);
    const TClasificacionPiloto *b = FilaDe(s, QStringLiteral("Bea"));
    // 8, 10, 6, 4, 2: the last race's 2.
    EXPECT_EQ(Descartadas(*b), QStringList{"4"});
    EXPECT_EQ(b->Total, 28);
}

TEST_F(Standings, EqualPointsDiscardTheLaterRaceAndEqualTotalsGoToTheLatestRace)
{
    Carreras({{0, 1}, {1, 2}, {2, 1}, {1, 2}, {2, 0}});
    TClasificacionCampeonato s = Calcular();
    // Ana 0, 10, 8, 10, 8 -> 36; Bea 10, 8, 10, 8, 0 -> 36: the same results counted; Ana scored in the last race.
    EXPECT_EQ(Nombres(s), (QStringList{"Ana", "Bea"}));
    EXPECT_EQ(FilaDe(s, QStringLiteral("Ana"))->Textos.first(), QStringLiteral("1"));
    EXPECT_EQ(FilaDe(s, QStringLiteral("Bea"))->Textos.first(), QStringLiteral("2"));
    c.num_pruebas_descartar = 2;
    s = Calcular();
    // 0 first, then the later of the two 8s.
    EXPECT_EQ(Descartadas(*FilaDe(s, QStringLiteral("Ana"))), (QStringList{"0", "4"}));
}

// Equal totals: the better best counted result first, then the better second best...; the same results counted,
// the better result of the latest race; equal to the end, the order in which the drivers first appeared.
TEST_F(Standings, EqualTotalsAreOrderedByCountBackThenTheLatestRace)
{
    const struct {
        const char *caso;
        std::vector<std::pair<int, int>> puestos;  // Ana's and Bea's places race by race (0: absent)
        QStringList orden;
    } casos[] = {
        // Bea 8 + 6, Ana 10 + 4: Ana's best is better.
        {"best result", {{0, 2}, {1, 3}, {4, 0}}, {"Ana", "Bea"}},
        // Bea 10 + 6 + 4, Ana 10 + 8 + 2: the same best, Ana's second is better.
        {"second best", {{0, 1}, {1, 3}, {2, 4}, {5, 0}}, {"Ana", "Bea"}},
        // 10 + 8 each: Bea won the later race.
        {"latest race", {{1, 2}, {2, 1}}, {"Bea", "Ana"}},
        {"latest race, the other way", {{2, 1}, {1, 2}}, {"Ana", "Bea"}},
        // Equal in every race: the first to appear stays first.
        {"equal throughout", {{1, 1}, {3, 3}}, {"Ana", "Bea"}},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.caso);
        c.campeonato_id = 0;
        c.nombre = QString::fromLatin1(caso.caso);
        Grabar(c);
        Carreras(caso.puestos);
        const TClasificacionCampeonato s = Calcular();
        ASSERT_EQ(FilaDe(s, QStringLiteral("Ana"))->Total, FilaDe(s, QStringLiteral("Bea"))->Total);
        EXPECT_EQ(Nombres(s), caso.orden);
    }
    EXPECT_FALSE(TClasificacionCampeonato::ReglaDesempate().isEmpty());
}

// Equal to the end, the first to appear is the first entered in the earliest race by date: neither the race made
// first nor the driver registered first.
TEST_F(Standings, EqualToTheEndTheFirstEnteredInTheEarliestRaceGoesFirst)
{
    const int tarde = Carrera(c, QStringLiteral("Tarde"), 5), pronto = Carrera(c, QStringLiteral("Pronto"), 1);
    for (const auto &[prueba, orden] : {std::pair{tarde, std::vector{ana, bea}}, std::pair{pronto, std::vector{bea, ana}}})
        for (const int piloto : orden)
            Puntos(Inscripcion(prueba, piloto), 10, 1);
    const TClasificacionCampeonato s = Calcular();
    EXPECT_EQ(Nombres(s), (QStringList{"Bea", "Ana"}));
    EXPECT_EQ(s.Filas()[0]->Textos.mid(3, 2), (QStringList{"10 (1)", "10 (1)"}));
}

TEST_F(Standings, NoPointsAtAllGiveAZeroMeanAndRanking)
{
    const int p = Carrera(c, QStringLiteral("Carrera 1"), 1);
    Inscripcion(p, ana);
    TClasificacionCampeonato s = Calcular();
    const TClasificacionPiloto *a = FilaDe(s, QStringLiteral("Ana"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Textos.mid(3), (QStringList{"0 (0)", "---", "---", "---", "---", "0", "0.0"}));
    EXPECT_EQ(TClasificacionCampeonato::Ranking(*a), 0);
    EXPECT_EQ(TClasificacionCampeonato::MediaFichero(*a), QStringLiteral("0.0"));
}

TEST_F(Standings, AscendingTableRanksAnAbsentDriverBehindOneWhoAttended)
{
    // Low points: 1, 2, 3, ... 6 for a place without a row, a driver without a result or a race not yet run.
    c.id_puntuacion = Tabla(QStringLiteral("Baja"), {1, 2, 3, 4, 5, 6});
    c.num_pruebas_descartar = 1;
    Grabar(c);
    // Ana wins race 1 and misses race 2; Bea is last-but-one in both.
    Carreras({{1, 5}, {0, 5}});
    TClasificacionCampeonato s = Calcular(false, false);
    ASSERT_TRUE(s.Puntuacion().Ascendente());
    const TClasificacionPiloto *a = FilaDe(s, QStringLiteral("Ana"));
    const TClasificacionPiloto *b = FilaDe(s, QStringLiteral("Bea"));
    // Cells: Ana 1, (6), (6), (6), (6); the worst (latest 6) goes -> 1 + 6 + 6 + 6 = 19.
    EXPECT_EQ(a->Total, 19);
    EXPECT_EQ(Descartadas(*a), QStringList{"4"});
    EXPECT_EQ(a->Textos.mid(3, 5), (QStringList{"1", "---", "---", "---", "---"}));
    // Bea 5, 5, (6), (6), (6): one 6 goes -> 22.
    EXPECT_EQ(b->Total, 22);
    EXPECT_EQ(Nombres(s), (QStringList{"Ana", "Bea"}));

    // Bea attends all five and beats Ana's one win.
    for (int i = 3; i <= 5; ++i) {
        const int p = Carrera(c, QStringLiteral("Carrera %1").arg(i), i);
        Puntos(Inscripcion(p, bea), 2, 2);
    }
    s = Calcular(false, false);
    EXPECT_EQ(FilaDe(s, QStringLiteral("Bea"))->Total, 5 + 2 + 2 + 2);  // a 5 is dropped
    EXPECT_EQ(FilaDe(s, QStringLiteral("Ana"))->Total, 1 + 6 + 6 + 6);
    EXPECT_EQ(Nombres(s), (QStringList{"Bea", "Ana"}));
}

TEST_F(Standings, GroupStandingsRestartThePositionsAndListOnlyGroupedDrivers)
{
    c.agrupar_pilotos = true;
    Grabar(c);
    const int cea = Piloto(QStringLiteral("Cea"));
    const int dan = Piloto(QStringLiteral("Dan"));
    const int senior = Grupo(c, QStringLiteral("Senior"), 2);
    const int junior = Grupo(c, QStringLiteral("Junior"), 1);
    EnGrupo(senior, ana);
    EnGrupo(senior, bea);
    EnGrupo(junior, cea);
    const int p = Carrera(c, QStringLiteral("Carrera 1"), 1);
    Puntos(Inscripcion(p, ana), 10, 1, 8, 2);
    Puntos(Inscripcion(p, bea), 8, 2, 10, 1);
    Puntos(Inscripcion(p, cea), 6, 3, 10, 1);
    Puntos(Inscripcion(p, dan), 4, 4, 10, 1);

    TClasificacionCampeonato s = Calcular(true);
    ASSERT_TRUE(s.Grupos());
    EXPECT_EQ(s.PrimeraCelda(), 4);
    EXPECT_EQ(Titulos(s).mid(0, 4), (QStringList{"Grupo", "Pos", "Piloto", "Club"}));
    EXPECT_EQ(Nombres(s), (QStringList{"Cea", "Bea", "Ana"}));
    EXPECT_EQ(FilaDe(s, QStringLiteral("Cea"))->Textos.mid(0, 5), (QStringList{"Junior", "1", "Cea", "Club", "10 (1)"}));
    EXPECT_EQ(FilaDe(s, QStringLiteral("Bea"))->Textos.mid(0, 5), (QStringList{"Senior", "1", "Bea", "Club", "10 (1)"}));
    EXPECT_EQ(FilaDe(s, QStringLiteral("Ana"))->Textos.mid(0, 5), (QStringList{"", "2", "Ana", "Club", "8 (2)"}));

    // Without the box ticked the championship's plain standings.
    s = Calcular(false);
    EXPECT_FALSE(s.Grupos());
    EXPECT_EQ(Nombres(s), (QStringList{"Ana", "Bea", "Cea", "Dan"}));
}

// Separate score per final run.
class FinalStandings : public Standings {
protected:
    void SetUp() override
    {
        Standings::SetUp();
        c.tipo_puntuacion = 1;
        c.num_pruebas = 3;
        c.num_pruebas_descartar = 0;
        c.id_puntuacion = Tabla(QStringLiteral("Finales"), {20, 17, 15, 13, 11, 10, 9, 8});
        c.puntos_vuelta_rapida = 1;
        c.puntos_pole_position = 3;
        Grabar(c);
    }
};

TEST_F(FinalStandings, FinalBContinuesAfterFinalAAndTheBestResultGoesFirst)
{
    c.series_final_puntuan = 2;
    Grabar(c);
    const int p = Carrera(c, QStringLiteral("Open"), 1, 2);
    const int cea = Piloto(QStringLiteral("Cea")), dan = Piloto(QStringLiteral("Dan")), eva = Piloto(QStringLiteral("Eva"));
    // Final A: Ana, Bea, Cea (3 drivers); final B: Dan, Eva.
    const int ia = Inscripcion(p, ana), ib = Inscripcion(p, bea), ic = Inscripcion(p, cea);
    const int id = Inscripcion(p, dan), ie = Inscripcion(p, eva);
    Final(ia, 1, 1, 3);
    Final(ia, 1, 2, 1);
    Final(ib, 1, 1, 1);
    Final(ib, 1, 2, 2);
    Final(ic, 1, 1, 2);
    Final(ic, 1, 2, 3, true);
    Final(id, 2, 1, 1);
    Final(ie, 2, 1, 2);
    Final(ie, 2, 2, 1);

    TClasificacionCampeonato s = Calcular();
    EXPECT_EQ(Titulos(s).mid(3), (QStringList{"Open #1", "Open #2", "Prueba 2 #1", "Prueba 2 #2", "Prueba 3 #1",
                                              "Prueba 3 #2", "TOTAL", "Media"}));
    // Ana's 1st goes into #1, her 3rd into #2.
    EXPECT_EQ(FilaDe(s, QStringLiteral("Ana"))->Textos.mid(3, 2), (QStringList{"20 (1)", "15 (3)"}));
    // Eva, 2nd of final B, is 3 + 2 = 5th: 11 points; her win of B run 2 is 4th.
    EXPECT_EQ(FilaDe(s, QStringLiteral("Eva"))->Textos.mid(3, 2), (QStringList{"13 (4)", "11 (5)"}));
    // A disqualified run scores nothing.
    EXPECT_EQ(FilaDe(s, QStringLiteral("Cea"))->Textos.mid(3, 2), (QStringList{"17 (2)", "0 (3)"}));
}

TEST_F(FinalStandings, BonusesStayInTheirOwnRaceWhenItsCountDiffersFromTheChampionships)
{
    // The championship counts one run; both races count two.
    c.series_final_puntuan = 1;
    Grabar(c);
    const int p1 = Carrera(c, QStringLiteral("Uno"), 1, 2);
    const int p2 = Carrera(c, QStringLiteral("Dos"), 2, 2);
    const int a1 = Inscripcion(p1, ana), b1 = Inscripcion(p1, bea);
    Final(a1, 1, 1, 1, false, 30000);
    Final(a1, 1, 2, 1, false, 30000);
    Final(b1, 1, 1, 2, false, 31000);
    Final(b1, 1, 2, 2, false, 31000);
    const int a2 = Inscripcion(p2, ana), b2 = Inscripcion(p2, bea);
    Final(a2, 1, 1, 1, false, 32000);
    Final(a2, 1, 2, 2, false, 32000);
    Final(b2, 1, 1, 2, false, 29000);  // Bea holds race 2's fastest lap
    Final(b2, 1, 2, 1, false, 33000);
    PosicionParaFinal(b2, 1);          // and its pole

    TClasificacionCampeonato s = Calcular(false, false);
    EXPECT_EQ(Titulos(s).mid(3, 5), (QStringList{"Uno #1", "Uno #2", "Dos #1", "Dos #2", "Prueba 3 #1"}));
    // Race 1: Ana's fastest lap goes to her better cell of race 1.
    EXPECT_EQ(FilaDe(s, QStringLiteral("Ana"))->Textos.mid(3, 4), (QStringList{"21", "20", "20", "17"}));
    // Race 2: Bea's 1 + 3 land on her better cell of race 2 (#1, her win), never in race 1's cells.
    EXPECT_EQ(FilaDe(s, QStringLiteral("Bea"))->Textos.mid(3, 4), (QStringList{"17", "17", "24", "17"}));
}

// Best results of the championship.
TEST_F(Standings, BestResultsListEachDriverOnceInClassificationOrder)
{
    const int p1 = Carrera(c, QStringLiteral("Uno"), 1);
    const int p2 = Carrera(c, QStringLiteral("Dos"), 2);
    const int a1 = Inscripcion(p1, ana), b1 = Inscripcion(p1, bea), a2 = Inscripcion(p2, ana);
    Resultado(a1, 0, 1, 1, 2, 10);
    Resultado(b1, 0, 1, 1, 1, 12);
    Resultado(a2, 0, 2, 3, 1, 14);
    Resultado(a1, 1, 1, 1, 1, 20);  // a final: not among the heats
    const auto filas = MejoresResultados(*datos, c, false);
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].Textos.mid(0, 6), (QStringList{"1", "Ana", "Dos", "Manga B", "3", "14"}));
    EXPECT_EQ(filas[1].Textos.mid(0, 6), (QStringList{"2", "Bea", "Uno", "Manga A", "1", "12"}));
    EXPECT_EQ(filas[0].Textos.size(), int(ColumnasMejoresResultados().size()));
    const auto finales = MejoresResultados(*datos, c, true);
    ASSERT_EQ(finales.size(), 1u);
    EXPECT_EQ(finales[0].Textos[3], QStringLiteral("Final A"));
}

}  // namespace

namespace {

using CarpetaCampeonato = testsupport::ModeloCampeonato;

// The data module deletes the rows; the folder goes only when the user says so (the finder asks).
TEST_F(CarpetaCampeonato, TheFolderIsInsideTheDataFolderAndOutlivesTheChampionshipsRows)
{
    TCampeonato c;
    c.nombre = QStringLiteral("Liga 2024");
    Grabar(c);
    const QString carpeta = c.CarpetaEn(datos->Carpeta());
    EXPECT_EQ(carpeta, QDir(datos->Carpeta()).filePath(QStringLiteral("GT/Liga 2024")));
    // A name no folder may bear gets a cleaned folder inside the class's; an empty one none.
    const std::pair<const char *, const char *> otros[] = {{"..", "GT/_"}, {".", "GT/_"}, {"a/b", "GT/a_b"}, {"x ", "GT/x"}, {"", ""}};
    for (const auto &[nombre, esperada] : otros) {
        TCampeonato malo;
        malo.clase_id = c.clase_id;
        malo.nombre = QString::fromLatin1(nombre);
        EXPECT_EQ(malo.CarpetaEn(datos->Carpeta()),
                  *esperada ? QDir(datos->Carpeta()).filePath(QString::fromLatin1(esperada)) : QString())
            << nombre;
    }
    ASSERT_TRUE(QDir().mkpath(carpeta + QStringLiteral("/Carrera")));
    const QString otra = QDir(datos->Carpeta()).filePath(QStringLiteral("GT/Otra"));
    ASSERT_TRUE(QDir().mkpath(otra));
    const int p = Carrera(c, QStringLiteral("Carrera"), 1);
    Inscripcion(p, Piloto(QStringLiteral("Ana")));

    datos->EliminarCampeonato(c.campeonato_id);
    EXPECT_TRUE(QFileInfo::exists(carpeta));
    EXPECT_TRUE(QFileInfo::exists(otra));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO")), 0);
}

}  // namespace
