/*
 * Checks how a points table is loaded from PUNTOS, whether it counts as ascending, and what it
 * answers for a place that has no row. A list of cases drives the load test, each storing its rows
 * in one shared database before loading them. The other tests cover a load that fails and a table
 * filled by hand with Fijar.
 */
#include "ClasificacionPuntos.h"

#include "DatosTestSupport.h"
#include "SqlQuery.h"

using namespace manager;

namespace {

// Used both for a row to store and for a question with its answer: {7, 15} in consultas means that
// place 7 must give 15 points.
struct Fila {
    int posicion, puntos;
};

}  // namespace

TEST(TClasificacionPuntos, LoadsTablesAsStored)
{
    const struct {
        const char *nombre;
        QList<Fila> filas;  // in the order they are stored
        bool ascendente;
        // The points of the highest place, not of the row stored last: 3, 1, 2 with 15, 25, 18
        // gives 15. Gaps get it too, so place 3 between 1 and 5 gives 2.
        int defecto;
        QList<Fila> consultas;
    } casos[] = {
        {"high points", {{1, 25}, {2, 18}, {3, 15}}, false, 15, {{1, 25}, {3, 15}, {7, 15}, {0, 15}, {-1, 15}}},
        {"low points", {{1, 1}, {2, 2}, {3, 3}}, true, 3, {{1, 1}, {2, 2}, {9, 3}}},
        {"one row", {{1, 10}}, false, 10, {{1, 10}, {2, 10}}},
        {"empty", {}, false, 0, {{1, 0}, {5, 0}}},
        {"stored out of order", {{3, 15}, {1, 25}, {2, 18}}, false, 15, {{2, 18}, {4, 15}}},
        {"gap between rows", {{1, 10}, {5, 2}}, false, 2, {{3, 2}, {5, 2}, {1, 10}}},
    };
    testsupport::DatabaseFolder folder;
    auto c = folder.Open(folder.NewDatabase());
    int id = 1000;
    for (const auto &k : casos) {
        SCOPED_TRACE(k.nombre);
        // Rows of earlier cases stay in the table; an id of its own keeps them out of this load.
        ++id;
        for (const auto &f : k.filas)
            platform::SqlExec(c->Database(), QStringLiteral("INSERT INTO PUNTOS (id_puntuacion, posicion, puntos) VALUES (:i, :p, :n)"),
                              {{QStringLiteral(":i"), id}, {QStringLiteral(":p"), f.posicion}, {QStringLiteral(":n"), f.puntos}});
        TClasificacionPuntos tabla;
        tabla.Fijar(99, 99);  // whatever was there goes
        tabla.Cargar(c->Database(), id);
        EXPECT_EQ(tabla.Count(), k.filas.size());
        EXPECT_EQ(tabla.Ascendente(), k.ascendente);
        EXPECT_EQ(tabla.PuntosDefecto(), k.defecto);
        for (const auto &q : k.consultas)
            EXPECT_EQ(tabla.PuntosDe(q.posicion), q.puntos) << "position " << q.posicion;
        for (int i = 1; i < tabla.Count(); ++i)
            EXPECT_LT(tabla.Items(i - 1).posicion, tabla.Items(i).posicion);
    }
}

TEST(TClasificacionPuntos, AFailedLoadLeavesAnEmptyTable)
{
    testsupport::DatabaseFolder folder;
    auto c = folder.Open(folder.NewDatabase());
    platform::SqlExec(c->Database(), QStringLiteral("DROP TABLE PUNTOS"));
    TClasificacionPuntos tabla;
    // Rows set beforehand show that a failed load clears the table instead of keeping old points.
    tabla.Fijar(1, 25);
    tabla.Fijar(2, 1);
    tabla.Cargar(c->Database(), 2);
    EXPECT_EQ(tabla.Count(), 0);
    EXPECT_FALSE(tabla.Ascendente());
    EXPECT_EQ(tabla.PuntosDe(1), 0);
}

TEST(TClasificacionPuntos, FijarReplacesOrAppends)
{
    TClasificacionPuntos tabla;
    tabla.Fijar(2, 18);
    tabla.Fijar(1, 25);
    tabla.Fijar(2, 20);
    ASSERT_EQ(tabla.Count(), 2);
    EXPECT_EQ(tabla.Buscar(2)->puntos, 20);
    EXPECT_EQ(tabla.Buscar(3), nullptr);
}
