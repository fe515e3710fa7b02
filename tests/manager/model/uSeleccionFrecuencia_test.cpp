/*
 * Checks the choice of one frequency per entry, where each entry offers up to three and the aim is
 * as many different values as possible. A plain exhaustive search serves as the reference: fixed
 * cases pin the expected choices, random heats compare both searches, and a last test follows the
 * result into the entries of a heat.
 */
#include "uSeleccionFrecuencia.h"

#include "DatosTestSupport.h"
#include "uManga.h"
#include "uPrueba.h"

#include <random>
#include <set>

using namespace manager;

namespace {

using OpcionesFrecuencia = std::vector<std::array<int, 3>>;

// The whole search as written: every leaf in depth-first order, the first with the most distinct values kept, stop
// when all differ.
struct Exhaustiva {
    // Held by reference, so the options must outlive the search.
    const OpcionesFrecuencia &o;
    std::vector<int> camino, mejor;
    // Starts below zero so that even an empty heat, whose only leaf scores 0, is accepted as a
    // result.
    int mejorPuntos = -1;
    bool fin = false;

    void Buscar(size_t i)
    {
        if (fin)
            return;
        if (i == o.size()) {
            const int puntos = int(std::set<int>(camino.begin(), camino.end()).size());
            // Strictly greater, so among equal scores the earliest leaf wins and earlier options
            // are preferred.
            if (puntos > mejorPuntos) {
                mejorPuntos = puntos;
                mejor = camino;
                fin = puntos == int(o.size());
            }
            return;
        }
        std::vector<int> valores;
        for (int f : o[i])
            if (f)
                valores.push_back(f);
        // An entry with no options still takes a place in the path, as 0. Two such entries share
        // that value and count once, so {0, 0, 27} scores 2 out of 3 and the search runs to its
        // end.
        if (valores.empty())
            valores.push_back(0);
        for (int v : valores) {
            camino.push_back(v);
            Buscar(i + 1);
            camino.pop_back();
            if (fin)
                return;
        }
    }
};

std::vector<int> PorExhaustiva(const OpcionesFrecuencia &o)
{
    Exhaustiva e{o, {}, {}};
    e.Buscar(0);
    return e.mejor;
}

}  // namespace

TEST(SeleccionFrecuencia, CasesOfTheSearch)
{
    struct Caso {
        const char *nombre;
        OpcionesFrecuencia opciones;
        std::vector<int> esperado;
    };
    const Caso casos[] = {
        {"FirstDistinctAssignment", {{27, 0, 0}, {27, 35, 0}, {27, 35, 40}}, {27, 35, 40}},
        {"BothOnTheirOnlyChoice", {{27, 0, 0}, {27, 0, 0}}, {27, 27}},
        {"SharedZeroCountsOnce", {{0, 0, 0}, {0, 0, 0}, {27, 0, 0}}, {0, 0, 27}},
        {"SecondChoiceWhenTheFirstIsTaken", {{40, 0, 0}, {0, 40, 35}}, {40, 35}},
        {"EmptyHeat", {}, {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(TSeleccionFrecuencia::Elegir(c.opciones), c.esperado);
    }
}

TEST(SeleccionFrecuencia, EqualsTheFullSearchOnFixedSeeds)
{
    for (unsigned semilla = 1; semilla <= 300; ++semilla) {
        // The standard fixes this generator's sequence, so a failing seed reproduces the same heat
        // anywhere.
        std::mt19937 g(semilla);
        const int n = int(g() % 8) + 1;
        const int pool = int(g() % 6) + 1;  // few frequencies: often no perfect assignment
        OpcionesFrecuencia o(static_cast<size_t>(n));
        for (auto &e : o)
            for (int &f : e)
                f = g() % 3 == 0 ? 0 : 26 + int(g() % unsigned(pool));
        SCOPED_TRACE(semilla);
        // Compares the assignments themselves, not just their scores, so Elegir must also break
        // ties as the reference does.
        EXPECT_EQ(TSeleccionFrecuencia::Elegir(o), PorExhaustiva(o));
    }
}

TEST(SeleccionFrecuencia, AsignarWritesTheHeatsEntries)
{
    testsupport::ManagerFolder folder;
    folder.CreateDatabase();
    auto datos = folder.Open();
    TPrueba p(*datos);
    TManga m(p, 0, 1);
    TInscripcion a, b;
    a.f1 = 27;
    a.frecuencia = 99;
    b.f1 = 27;
    b.f2 = 35;
    TSeleccionFrecuencia s;
    s.Asignar();  // no heat: nothing
    m.Inscripciones << &a << &b;
    EXPECT_EQ(a.frecuencia, 99);
    // From here the heat is known: the first entry's 99 is overwritten with 27, and the second,
    // finding 27 taken, moves on to 35.
    s.SetManga(&m);
    s.Asignar();
    EXPECT_EQ(a.frecuencia, 27);
    EXPECT_EQ(b.frecuencia, 35);
}
