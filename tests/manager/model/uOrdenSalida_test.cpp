#include "ModeloCarreraTestSupport.h"
#include "uManga.h"
#include "uOrdenSalida.h"

#include <QSet>
#include <QUuid>

#include <algorithm>

using namespace manager;

namespace {

class OrdenSalidaTest : public testsupport::ModeloCarrera {
protected:
    // A qualifying heat of n entries in slots 1..n of stage 1 with `series` runs, in a race with the start order.
    // `alReves`: the entries were entered last slot first.
    void Manga(int n, int series, int orden, int formatoMangas = 0, int formatoCarrera = 0, bool alReves = false)
    {
        prueba = Prueba(QStringLiteral("Open"));
        prueba->orden_salida_mangas = orden;
        prueba->formato_mangas = formatoMangas;
        prueba->formato_carrera = formatoCarrera;
        prueba->Grabar();
        manga = std::make_unique<TManga>(*prueba, formatoCarrera == 1 ? 2 : 0, 1);
        for (int i = 1; i <= n; ++i)
            manga->Inscripciones.append(
                Inscribir(prueba->prueba_id, Piloto(QStringLiteral("P%1").arg(++pilotos)), 1, 1, alReves ? n - i + 1 : i));
        for (int s = 1; s <= series; ++s)
            manga->AnadirSerie(s);
    }
    // The start place of each slot 1..n after the leg's order.
    QList<int> Tras(int pierna, bool slot = false)
    {
        TOrdenSalida orden(*prueba, slot);
        orden.Aplicar(*manga->Series.at(size_t(pierna - 1)), 1);
        QList<int> r;
        for (TInscripcion *e : manga->Inscripciones)
            r << e->posicion_salida;
        return r;
    }
    static bool Distintas(const QList<int> &p)
    {
        const QSet<int> s(p.begin(), p.end());
        return s.size() == p.size() && *std::min_element(p.begin(), p.end()) == 1 &&
               *std::max_element(p.begin(), p.end()) == int(p.size());
    }

    std::unique_ptr<TPrueba> prueba;
    std::unique_ptr<TManga> manga;
    std::mt19937 azar{7};
    int pilotos = 0;
};

TEST(PasoRotacion, OddPlacesMoveUpTwoEvenPlacesDownTwo)
{
    struct Caso {
        int lanes;
        QList<int> uno;  // places 1..lanes after one turn
    } casos[] = {{4, {3, 1, 4, 2}}, {5, {3, 1, 5, 2, 4}}, {6, {3, 1, 5, 2, 6, 4}}, {2, {2, 1}}};
    for (const Caso &c : casos) {
        QList<int> r;
        for (int s = 1; s <= c.lanes; ++s)
            r << TOrdenSalida::PasoRotacion(s, c.lanes);
        EXPECT_EQ(r, c.uno) << c.lanes;
    }
}

TEST_F(OrdenSalidaTest, StartOrdersAsATable)
{
    struct Caso {
        const char *nombre;
        int entradas, series, orden, formatoMangas, pierna;
        QList<int> esperado;  // empty: only distinct places 1..n
    } casos[] = {
        {"rotation, 4 runs, leg 3", 4, 4, SalidaRotacion, 0, 3, {4, 3, 2, 1}},
        {"rotation, 5 runs, leg 2", 5, 5, SalidaRotacion, 0, 2, {3, 1, 5, 2, 4}},
        {"rotation, reordered Qn keeps the slots", 4, 4, SalidaRotacion, 2, 3, {1, 2, 3, 4}},
        {"rotation, 6 entries over 4 runs", 6, 4, SalidaRotacion, 0, 2, {}},
        {"rotation, 6 entries over 4 runs, leg 4", 6, 4, SalidaRotacion, 0, 4, {}},
        {"invert, leg 2 of 6", 6, 3, SalidaInvertir, 0, 2, {6, 5, 4, 3, 2, 1}},
        {"invert, leg 3 is the ranking", 6, 3, SalidaInvertir, 0, 3, {1, 2, 3, 4, 5, 6}},
        {"invert, leg 4 turns the slots round again", 6, 4, SalidaInvertir, 0, 4, {6, 5, 4, 3, 2, 1}},
        {"ranking", 3, 3, SalidaRanking, 0, 2, {1, 2, 3}},
        {"random", 7, 3, SalidaAleatoria, 0, 1, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        Manga(c.entradas, c.series, c.orden, c.formatoMangas);
        const QList<int> r = Tras(c.pierna);
        if (c.esperado.isEmpty())
            EXPECT_TRUE(Distintas(r)) << ::testing::PrintToString(std::vector<int>(r.begin(), r.end()));
        else
            EXPECT_EQ(r, c.esperado);
    }
}

// A random grid is drawn once for a run: the heat sheet, the race file and a relaunch of the run read the same one,
// whatever order the heat's list was left in; the next leg draws its own.
TEST_F(OrdenSalidaTest, ARandomGridIsDrawnOncePerRun)
{
    Manga(8, 3, SalidaAleatoria);
    prueba->guid_code = QUuid(QStringLiteral("{6f1c2a9e-3b7d-4c55-9a0e-2d4f8b1c7e63}"));
    const QList<int> primera = Tras(2);
    EXPECT_TRUE(Distintas(primera));
    std::reverse(manga->Inscripciones.begin(), manga->Inscripciones.end());
    QList<int> otraVez = Tras(2);
    std::reverse(otraVez.begin(), otraVez.end());
    EXPECT_EQ(otraVez, primera);
    std::reverse(manga->Inscripciones.begin(), manga->Inscripciones.end());
    EXPECT_NE(Tras(3), primera);
    EXPECT_EQ(TOrdenSalida::PermutacionAleatoria(0, azar), std::vector<int>{0});
}

// Without a result (the first leg, or a car that did not race the previous one) the grid keeps the heat's slots,
// whatever order the entries were made in.
TEST_F(OrdenSalidaTest, ResultOrderFollowsThePreviousLegAndOnLegOneTheSlots)
{
    Manga(4, 3, SalidaResultado, 0, 0, true);
    EXPECT_EQ(Tras(1), (QList<int>{4, 3, 2, 1}));

    // Leg 2 after leg 1 finished 2nd, 1st; the other two have no result.
    const auto &e = manga->Inscripciones;
    Resultado(e[0]->inscripcion_id, 0, 1, 1, 2);
    Resultado(e[1]->inscripcion_id, 0, 1, 1, 1);
    EXPECT_EQ(Tras(2), (QList<int>{2, 1, 4, 3}));
    EXPECT_EQ(Count(QStringLiteral("SELECT posicion_salida FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                    {{QStringLiteral(":i"), e[2]->inscripcion_id}}),
              4);
}

TEST_F(OrdenSalidaTest, SlotModeStoresTheLaneInTheTransponderAndFinalsTurnOnlyThere)
{
    Manga(4, 4, SalidaRotacion);
    Tras(2, true);
    EXPECT_EQ(Count(QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                    {{QStringLiteral(":i"), manga->Inscripciones[0]->inscripcion_id}}),
              3);

    TManga final(*prueba, 1, 1);
    for (int i = 0; i < 4; ++i) {
        manga->Inscripciones[i]->dorsal_final = i + 1;
        manga->Inscripciones[i]->posicion_salida = i + 1;
        final.Inscripciones.append(manga->Inscripciones[i]);
    }
    final.AnadirSerie(1);
    final.AnadirSerie(2);
    TOrdenSalida sinSlot(*prueba, false);
    sinSlot.Aplicar(*final.Series[1], 0);
    EXPECT_EQ(final.Inscripciones[0]->posicion_salida, 1);
    TOrdenSalida conSlot(*prueba, true);
    conSlot.Aplicar(*final.Series[1], 0);
    QList<int> r;
    for (TInscripcion *x : final.Inscripciones)
        r << x->posicion_salida;
    EXPECT_EQ(r, (QList<int>{3, 1, 4, 2}));
}

}  // namespace
