/*
 * Checks how race results are compared, built and sorted. Results come from three places: plain
 * numbers through the helper, a car, and a database row. The comparison tests show the order of
 * the criteria, and the sort test shows how results fall into categories by class and duration
 * before laps and times count.
 */
#include "KolvarTest.h"
#include "RaceDataDatabase.h"

#include "BestResult.h"
#include "SqlDate.h"
#include "uCoche.h"

#include <algorithm>

using namespace timing;
using namespace racedatatest;

namespace {

TMejorResultado Resultado(int orden, int clase, double duracion, int vueltas, int total, int mejor)
{
    TMejorResultado r;
    r.claseOrden = orden;
    r.clase = clase;
    r.Duracion = duracion;
    r.vueltas = vueltas;
    r.tiempo_total = total;
    r.tiempo_mejor = mejor;
    return r;
}

}  // namespace

TEST(MejorResultado, BetterResultRules)
{
    const TMejorResultado base = Resultado(1, 1, 600, 10, 300000, 29000);
    // More laps win whatever the times are, and fewer lose. With 10 laps each, the lower total
    // wins; with 300000 ms each, the lower best lap wins. A full tie is not better, and a best lap
    // of 0 means there is none, so it does not beat 29000.
    const struct {
        int vueltas, total, mejor;
        bool mejorQueBase;
    } casos[] = {
        {11, 400000, 40000, true}, {9, 100000, 10000, false},  {10, 299999, 40000, true},
        {10, 300001, 1000, false}, {10, 300000, 28999, true},  {10, 300000, 29000, false},
        {10, 300000, 0, false},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(base.EsMejor(Resultado(1, 1, 600, caso.vueltas, caso.total, caso.mejor)), caso.mejorQueBase)
            << caso.vueltas << " " << caso.total << " " << caso.mejor;
}

TEST(MejorResultado, CarBeatsAResultByAFractionOfAMillisecond)
{
    const TMejorResultado guardado = Resultado(1, 1, 600, 10, 300000, 29000);
    TCoche c;
    c.Vueltas = 10;
    c.TiempoMejor = Ms(29000);
    // Rounded to whole milliseconds this would be 300000, a tie in total and best lap and so no
    // improvement. The result is true because the car's time is compared before rounding.
    c.TotalTiempo = Ms(299999.6);
    EXPECT_TRUE(guardado.SuperadoPor(c));
    c.TotalTiempo = Ms(300000.0);
    EXPECT_FALSE(guardado.SuperadoPor(c));
}

TEST(MejorResultado, FromACar)
{
    TCoche c;
    c.Clase = 3;
    c.SetClase(QStringLiteral("Touring"));
    c.OrdenClase = 2;
    c.SetNombre(QStringLiteral("Ana"));
    c.Vueltas = 9;
    c.VueltasAjuste = 1;
    c.TotalTiempo = Ms(300000.6);
    c.TiempoMejor = Ms(29000.4);
    c.IdPiloto = 42;
    c.Transponder = QStringLiteral("4455");
    const TMejorResultado r = TMejorResultado::CreateDesdeCoche(c, true, 600);
    // The adjustment is included: 9 laps plus 1. Times go to the nearest millisecond, so 300000.6
    // becomes 300001 and 29000.4 becomes 29000.
    EXPECT_EQ(r.vueltas, 10);
    EXPECT_EQ(r.tiempo_total, 300001);
    EXPECT_EQ(r.tiempo_mejor, 29000);
    EXPECT_EQ(r.carrera_id, 0);
    EXPECT_EQ(r.claseNombre, QStringLiteral("Touring"));
    EXPECT_TRUE(r.Practica);
    // The practice flag differs between the two and does not separate categories; the duration in
    // the next check does.
    EXPECT_TRUE(r.MismaCategoria(TMejorResultado::CreateDesdeCoche(c, false, 600)));
    EXPECT_FALSE(r.MismaCategoria(TMejorResultado::CreateDesdeCoche(c, false, 900)));
}

TEST(MejorResultado, SortOrder)
{
    std::vector<TMejorResultado> lista{
        Resultado(0x7FFFFFFF, 1, 600, 12, 300000, 20000),  // class without an order: last
        Resultado(2, 5, 900, 10, 300000, 20000),
        Resultado(2, 5, 600, 10, 300000, 20000),
        Resultado(2, 5, 600, 11, 300000, 20000),
        Resultado(1, 9, 600, 1, 300000, 20000),
    };
    std::stable_sort(lista.begin(), lista.end(),
                     [](const auto &a, const auto &b) { return CompararMejoresResultados(a, b) < 0; });
    QList<int> orden;
    // One number per row: class 5 with 11 laps is 511. Class 9 comes first because its order is 1,
    // whatever its number. Two rows give 510, so the durations checked below tell them apart.
    for (const auto &r : lista)
        orden << r.clase * 100 + r.vueltas;
    EXPECT_EQ(orden, (QList<int>{901, 511, 510, 510, 112}));
    EXPECT_EQ(lista[1].Duracion, 600);
    EXPECT_EQ(lista[3].Duracion, 900) << "durations are categories of their own";
    EXPECT_EQ(CompararMejoresResultados(lista[1], lista[1]), 0);
}

TEST(MejorResultado, FromAQueryRow)
{
    SchemaDatabase db;
    const QDateTime fecha(QDate(2024, 5, 6), QTime(10, 0, 0));
    // A row made of constants, so no table has to be filled. It holds the awkward values on
    // purpose: a class without name, an order of 0, and texts with blanks and a tab around them.
    platform::SqlQuery q(db.db(), QStringLiteral(
        "SELECT 4 AS clase, NULL AS claseNombre, 0 AS claseOrden, ' Ana \t' AS Nombre, 0.0069444 AS Duracion, "
        "12 AS vueltas, 300500 AS tiempo_total, 24000 AS tiempo_mejor, 7 AS vuelta_mejor, 25000 AS tiempo_medio, "
        "41 AS carrera_id, ' 4455 ' AS transponder, 11 AS piloto_id, :fecha AS fecha"));
    // The date is bound through SqlDateValue, so it reaches the query in the form the database
    // code uses for dates.
    q.Bind(QStringLiteral(":fecha"), platform::SqlDateValue(fecha)).Exec();
    ASSERT_TRUE(q.Next());
    const TMejorResultado r = TMejorResultado::CreateDesdeConsulta(q.Raw(), true);
    EXPECT_EQ(r.clase, 4);
    // The missing name becomes the text for unregistered classes, and the order 0 becomes the
    // largest int.
    EXPECT_EQ(r.claseNombre, QStringLiteral("No registrada"));
    EXPECT_EQ(r.claseOrden, 0x7FFFFFFF) << "a class without an order sorts last";
    EXPECT_EQ(r.Nombre, QStringLiteral("Ana"));
    EXPECT_DOUBLE_EQ(r.Duracion, 0.0069444);
    EXPECT_EQ(r.vueltas, 12);
    EXPECT_EQ(r.tiempo_total, 300500);
    EXPECT_EQ(r.transponder, QStringLiteral("4455"));
    EXPECT_EQ(r.piloto_id, 11);
    EXPECT_EQ(r.carrera_id, 41);
    EXPECT_EQ(r.fecha, fecha);
    // Comes from the second argument; the row has no such column.
    EXPECT_TRUE(r.Practica);
}
