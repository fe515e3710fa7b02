/*
 * Checks the best-lap and best-result lists of one circuit over a period, from the SQL queries to
 * the text rows, together with the start of a period and the reading of a date setting. The
 * database tests insert races or practices through the fixture's helpers, run one query and
 * flatten its rows into strings, so one comparison covers values and, unless the rows are sorted
 * first, their order. The other tests build their input in memory and need no database. Times are
 * whole milliseconds in the tables but fractions of a day in the in-memory records.
 */
#include "KolvarTest.h"
#include "RaceDataDatabase.h"

#include "BestLists.h"
#include "SqlDate.h"
#include "uGlobal.h"

using namespace timing;

namespace {

// Whole days plus the hour as a fraction, the form in which the helpers below write the fecha
// columns.
double Dia(int y, int m, int d, int h = 0) { return platform::ToDayCount(QDateTime(QDate(y, m, d), QTime(h, 0))); }

// GoogleTest builds a new fixture for each test, so each one starts with just the drivers and
// classes of the constructor and can reuse race ids from 1.
class ListasTest : public ::testing::Test {
protected:
    ListasTest()
    {
        // The three nicknames cover the cases of the shown name: empty and NULL both give the full
        // name (Ana Ruiz, Carla Gil), a filled one replaces it (Bobby).
        db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, Nick) VALUES (1, 'Ana Ruiz', ''), "
                                "(2, 'Bob Lee', 'Bobby'), (3, 'Carla Gil', NULL)"));
        // Emptied first so that classes 10 and 20 are the only ones, whatever the schema brought
        // along.
        db_.Exec(QStringLiteral("DELETE FROM CLASE"));
        db_.Exec(QStringLiteral("INSERT INTO CLASE (clase_id, nombre, orden) VALUES (10, 'Touring', 1), (20, 'GT', 2)"));
    }

    // A race on circuit 7 with one registration and result per driver: (driver, registration class, best ms,
    // laps, total ms).
    void Carrera(int id, double fecha, int claseCarrera, int duracion,
                 std::initializer_list<std::tuple<int, int, int, int, int>> resultados)
    {
        // The date is written with 8 decimals because the default format of arg() for a double
        // keeps only 6 significant digits, which would lose the hour of the race.
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id, fecha, duracion, "
                                "tipo_duracion, clase) VALUES (%1, 0, 7, %2, %3, 0, %4)")
                     .arg(id)
                     .arg(fecha, 0, 'f', 8)
                     .arg(duracion)
                     .arg(claseCarrera));
        for (auto [piloto, clase, mejor, vueltas, total] : resultados) {
            // Unique as long as driver ids stay below 100: driver 2 in race 1 gets 102, in race 2
            // gets 202.
            const int ins = id * 100 + piloto;
            db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, clase, "
                                    "transponder) VALUES (%1, 0, %2, %3, '55')")
                         .arg(ins)
                         .arg(piloto)
                         .arg(clase));
            // The result reaches its driver only through the registration, as no piloto_id is
            // written here.
            db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, carrera_id, numero_vueltas, "
                                    "tiempo_total, tiempo_mejor) VALUES (%1, %2, %3, %4, %5)")
                         .arg(ins)
                         .arg(id)
                         .arg(vueltas)
                         .arg(total)
                         .arg(mejor));
        }
    }

    // A practice is a CARRERA row with duration 0 that names its driver directly, plus one
    // RESULTADO_ENTRENAMIENTO row; there is no registration. The duration is in days, so five
    // minutes are passed as 300.0 / 86400, while total and best are in milliseconds.
    void Entreno(int id, double fecha, int clase, int piloto, double duracionDias, int vueltas, int total, int mejor)
    {
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id, fecha, duracion, "
                                "tipo_duracion, clase, piloto_id, transponder) VALUES (%1, 0, 7, %2, 0, 0, %3, %4, '55')")
                     .arg(id)
                     .arg(fecha, 0, 'f', 8)
                     .arg(clase)
                     .arg(piloto));
        // %6 appears twice, and arg() replaces both, so the average time equals the best time.
        db_.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, vueltas, "
                                "tiempo_total, tiempo_mejor, vuelta_mejor, tiempo_medio, fecha) VALUES "
                                "(%1, %2, %3, %4, %5, %6, 2, %6, %7)")
                     .arg(id)
                     .arg(piloto)
                     .arg(duracionDias, 0, 'f', 10)
                     .arg(vueltas)
                     .arg(total)
                     .arg(mejor)
                     .arg(fecha, 0, 'f', 8));
    }

    QStringList VueltasRapidas(QSqlQuery q)
    {
        // Rows are kept in the order of the query, so the expected lists also fix the sorting.
        // Each entry is name/class/best ms/class name.
        QStringList l;
        while (q.next())
            l << QStringLiteral("%1/%2/%3/%4")
                     .arg(q.value(QStringLiteral("nombre")).toString())
                     .arg(q.value(QStringLiteral("clase")).toInt())
                     .arg(q.value(QStringLiteral("mejor_tiempo")).toInt())
                     .arg(q.value(QStringLiteral("claseNombre")).toString());
        return l;
    }

    // driver/class/best ms/date of the best
    QStringList VueltasConFecha(QSqlQuery q)
    {
        QStringList l;
        while (q.next())
            l << QStringLiteral("%1/%2/%3/%4")
                     .arg(q.value(QStringLiteral("piloto_id")).toInt())
                     .arg(q.value(QStringLiteral("clase")).toInt())
                     .arg(q.value(QStringLiteral("mejor_tiempo")).toInt())
                     .arg(platform::SqlDateFromValue(q.value(QStringLiteral("fecha_mejor_tiempo")))
                              .date()
                              .toString(Qt::ISODate));
        return l;
    }

    // The period shared by the database tests. Its end is the midnight at which 10 March begins,
    // yet the tests expect that whole day to be inside.
    QDateTime Desde() const { return QDateTime(QDate(2024, 3, 1), QTime(0, 0)); }
    QDateTime Hasta() const { return QDateTime(QDate(2024, 3, 10), QTime(0, 0)); }

    racedatatest::SchemaDatabase db_;
};

TEST_F(ListasTest, VueltasRapidasEnCarreras)
{
    // A best of 0 never counts; a registration of class 0 counts in the race's class.
    Carrera(1, Dia(2024, 3, 5), 10, 300, {{1, 0, 20000, 10, 300000}, {2, 20, 0, 9, 300000}});
    // Ana improves from 20000 to 19500 and keeps one row. Bob is registered in class 20 within a
    // race of class 10 and is listed under 20.
    Carrera(2, Dia(2024, 3, 6), 10, 300, {{1, 0, 19500, 11, 300000}, {2, 20, 21000, 9, 300000}});
    EXPECT_EQ(VueltasRapidas(ConsultarMejoresVueltas(db_.db(), 0, 7, Desde(), Hasta())),
              (QStringList{"Ana Ruiz/10/19500/Touring", "Bobby/20/21000/GT"}));
}

TEST_F(ListasTest, ElUltimoDiaDelPeriodoEntraYElSiguienteNo)
{
    // 18:00 on the last day lies after Hasta() as a moment but still counts.
    Carrera(1, Dia(2024, 3, 10, 18), 10, 300, {{1, 10, 20000, 10, 300000}});
    // Midnight of the 11th is the first moment outside; its faster 18000 must not show up.
    Carrera(2, Dia(2024, 3, 11, 0), 10, 300, {{2, 10, 18000, 10, 300000}});
    EXPECT_EQ(VueltasRapidas(ConsultarMejoresVueltas(db_.db(), 0, 7, Desde(), Hasta())),
              (QStringList{"Ana Ruiz/10/20000/Touring"}));
}

TEST_F(ListasTest, FechaDeLaVueltaRapidaEsLaPrimeraConEseTiempo)
{
    // Equal bests on three days (one in another class) and one before the period: the earliest inside counts.
    Carrera(1, Dia(2024, 2, 20), 10, 300, {{1, 10, 19000, 10, 300000}});
    // Driver 2 has 21000 here and again on the 4th in race 5, so the date of that row must be the
    // 4th, although the later race was inserted first.
    Carrera(2, Dia(2024, 3, 7), 10, 300, {{1, 10, 19500, 10, 300000}, {2, 10, 21000, 9, 300000}});
    Carrera(3, Dia(2024, 3, 5), 10, 300, {{1, 10, 19500, 10, 300000}});
    // This race of class 20 also dates the class 10 row of driver 1: the search for the earliest
    // equal time goes across classes, while the best itself is kept for each class.
    Carrera(4, Dia(2024, 3, 3), 20, 300, {{1, 20, 19500, 10, 300000}, {2, 20, 22000, 9, 300000}});
    Carrera(5, Dia(2024, 3, 4), 10, 300, {{1, 10, 20000, 10, 300000}, {2, 10, 21000, 9, 300000}});
    EXPECT_EQ(VueltasConFecha(ConsultarMejoresVueltas(db_.db(), 0, 7, Desde(), Hasta())), (QStringList{"1/10/19500/2024-03-03", "2/10/21000/2024-03-04", "1/20/19500/2024-03-03",
                                  "2/20/22000/2024-03-03"}));
}

TEST_F(ListasTest, VueltasRapidasSinPilotoYFechaDeLaReunion)
{
    // Driver 9 has no PILOTO row: never listed. A race without a date counts for the date of an equal best through
    // its meeting's date, but its own best only counts when the race date is in the period.
    Carrera(1, Dia(2024, 3, 5), 10, 300, {{1, 10, 19500, 10, 300000}, {9, 10, 15000, 10, 300000}});
    Carrera(2, Dia(2024, 3, 6), 10, 300, {{1, 10, 19500, 10, 300000}});
    // Date 0 stands for a race without a date. The 18000 of driver 2 would head class 20 if its
    // race counted, but no class 20 row is expected.
    Carrera(3, 0, 20, 300, {{1, 20, 19500, 10, 300000}, {2, 20, 18000, 10, 300000}});
    db_.Exec(QStringLiteral("INSERT INTO PRUEBA (prueba_id, fecha) VALUES (4, %1)").arg(Dia(2024, 3, 2), 0, 'f', 8));
    // Carrera() writes prueba_id 0, so the race is moved to the dated meeting afterwards. Its 2
    // March then becomes the date of the 19500 in class 10.
    db_.Exec(QStringLiteral("UPDATE CARRERA SET prueba_id = 4 WHERE carrera_id = 3"));
    EXPECT_EQ(VueltasConFecha(ConsultarMejoresVueltas(db_.db(), 0, 7, Desde(), Hasta())), (QStringList{"1/10/19500/2024-03-02"}));
}

TEST_F(ListasTest, MejoresResultadosSoloDelPeriodoYConPiloto)
{
    // More laps outside the period or by a driver without a PILOTO row never win; a result without a total does not
    // hide one with the same laps.
    Carrera(1, Dia(2024, 3, 5), 10, 300, {{1, 10, 9000, 28, 299000}, {9, 10, 9000, 40, 290000}});
    // One day after the period, so these 35 laps must not beat the 28 of race 1.
    Carrera(2, Dia(2024, 3, 11), 10, 300, {{1, 10, 9000, 35, 299000}});
    Carrera(3, Dia(2024, 3, 6), 10, 300, {{1, 10, 9000, 28, 0}});
    // The helper can only write a number as total, so NULL has to be set afterwards.
    db_.Exec(QStringLiteral("UPDATE RESULTADO_CARRERA SET tiempo_total = NULL WHERE carrera_id = 3"));
    QSqlQuery q = ConsultarMaximoVueltas(db_.db(), 0, 7, Desde(), Hasta());
    QStringList filas;
    while (q.next())
        filas << QStringLiteral("%1/%2/%3/%4")
                     .arg(q.value(QStringLiteral("piloto_id")).toInt())
                     .arg(q.value(QStringLiteral("carrera_id")).toInt())
                     .arg(q.value(QStringLiteral("vueltas")).toInt())
                     .arg(q.value(QStringLiteral("nombre")).toString());
    EXPECT_EQ(filas, (QStringList{"1/1/28/Ana Ruiz"}));
}

TEST_F(ListasTest, VueltasRapidasEnEntrenamientosSinEscribirElFichero)
{
    Entreno(1, Dia(2024, 3, 5), 10, 3, 300.0 / 86400, 10, 300000, 25000);
    Entreno(2, Dia(2024, 3, 6), 10, 3, 300.0 / 86400, 11, 300000, 24000);
    // The main prefix names the table in the database file itself; without it SQLite would prefer
    // a temporary table of the same name. The count before and after shows whether the query left
    // rows there.
    const qint64 antes = db_.Entero(QStringLiteral("SELECT COUNT(*) FROM main.tmp_mt"));
    EXPECT_EQ(VueltasRapidas(ConsultarMejoresResultados(db_.db(), 7, Desde(), Hasta())),
              (QStringList{"Carla Gil/10/24000/Touring"}));
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM main.tmp_mt")), antes);
}

TEST_F(ListasTest, MejoresResultadosPorDuracionYEmpates)
{
    // 30 laps in 5-minute races and 12 in 2-minute races: one row for each duration; two equal results both.
    Carrera(1, Dia(2024, 3, 5), 10, 300, {{1, 10, 9000, 30, 299000}, {2, 10, 9100, 29, 299000}});
    // Without separate durations these 12 laps would lose to the 30 of the longer race and vanish.
    Carrera(2, Dia(2024, 3, 6), 10, 120, {{1, 10, 9000, 12, 119000}});
    Carrera(3, Dia(2024, 3, 7), 10, 300, {{1, 10, 9000, 30, 299000}});
    // Duracion comes back in days; times 86400 and rounded it gives whole seconds again, 120 or
    // 300, free of floating point remainders.
    QSqlQuery q = ConsultarMaximoVueltas(db_.db(), 0, 7, Desde(), Hasta());
    QStringList filas;
    while (q.next())
        filas << QStringLiteral("%1/%2/%3").arg(q.value(QStringLiteral("piloto_id")).toInt())
                     .arg(q.value(QStringLiteral("vueltas")).toInt())
                     .arg(qRound(q.value(QStringLiteral("Duracion")).toDouble() * 86400));
    // Sorted as text because the order of the rows is not what this test checks.
    filas.sort();
    EXPECT_EQ(filas, (QStringList{"1/12/120", "1/30/300", "1/30/300", "2/29/300"}));
}

TEST_F(ListasTest, MejoresEntrenamientosYSusGrupos)
{
    Entreno(1, Dia(2024, 3, 5), 10, 1, 300.0 / 86400, 20, 299000, 14000);
    Entreno(2, Dia(2024, 3, 5), 10, 2, 300.0 / 86400, 18, 298000, 15000);
    Entreno(3, Dia(2024, 3, 6), 10, 3, 300.0 / 86400, 20, 300500, 14100);
    Entreno(4, Dia(2024, 3, 6), 10, 1, 120.0 / 86400, 8, 119000, 14000);
    QList<TMejorResultado> lista;
    QSqlQuery q = CargaEntrenamientos(db_.db(), 7, Desde(), Hasta());
    LeerMejoresResultados(q, true, lista);
    // The comparison returns a negative, zero or positive number, while std::sort needs a true or
    // false "comes before".
    std::sort(lista.begin(), lista.end(),
              [](const TMejorResultado &a, const TMejorResultado &b) { return CompararMejoresResultados(a, b) < 0; });
    const QList<FilaTexto> filas = FilasMejoresResultados(lista);
    // Stops the test here on a wrong count, as the lines below index the rows directly.
    ASSERT_EQ(filas.size(), 4);
    // Two durations of one class: two groups, each with the class name and position 1.
    EXPECT_EQ(filas[0].mid(0, 4), (QStringList{"Touring", "00:02:00", "1", "Ana Ruiz"}));
    EXPECT_EQ(filas[1].mid(0, 4), (QStringList{"Touring", "00:05:00", "1", "Ana Ruiz"}));
    EXPECT_EQ(filas[1][6], QString());  // the leader's interval and gap are empty
    EXPECT_EQ(filas[1][7], QString());
    // Both have 20 laps, so the gap is a time: 300500 - 299000 = 1500 ms.
    EXPECT_EQ(filas[2][7], QStringLiteral("+") + TiempoATexto(3, MsATiempo(1500)));
    // With fewer laps the gap is given in laps: 20 - 18 = 2.
    EXPECT_EQ(filas[3][7], QStringLiteral("+2 V"));
    EXPECT_EQ(filas[3][12], QStringLiteral("2"));
}

// A duration of zero is shown as dashes, not as 00:00:00.
TEST(MejoresResultadosTest, DuracionCero)
{
    TMejorResultado r;
    r.clase = 1;
    r.claseNombre = QStringLiteral("Touring");
    r.Duracion = 0;
    EXPECT_EQ(FilasMejoresResultados({r}).value(0).value(1), QStringLiteral("--:--:--"));
}

TEST(VueltasRapidasOrdenTest, ClasesPosicionesYPrimeros20)
{
    QList<RecordVueltaRapida> lista;
    // Adds n drivers from slowest to fastest, the reverse of the expected order: with n = 5 the
    // times run from 25 s down to 21 s.
    auto agregar = [&lista](int clase, int orden, int n) {
        for (int i = 0; i < n; ++i) {
            RecordVueltaRapida r;
            r.idPiloto = clase * 100 + i;
            r.clase = clase;
            r.ordenClase = orden;
            r.nombreClase = QStringLiteral("C%1").arg(clase);
            r.tiempo = (20 + (n - i)) / 86400.0;
            lista << r;
        }
    };
    // Added as 3, 1, 2, so the order of the classes has to come from ordenClase and not from the
    // input.
    agregar(3, 3, 5);
    agregar(1, 1, 10);
    agregar(2, 2, 15);
    lista[0].tiempo = lista[1].tiempo;  // equal to the row above: empty interval
    QList<RecordVueltaRapida> primeros;
    const QList<FilaTexto> filas = OrdenarVueltasRapidas(lista, &primeros);
    // 10 + 15 + 5 rows: class 1 fills rows 0 to 9, class 2 rows 10 to 24, class 3 rows 25 to 29.
    ASSERT_EQ(filas.size(), 30);
    EXPECT_EQ(filas[0][0], QStringLiteral("C1"));
    EXPECT_EQ(filas[0][1], QStringLiteral("1"));
    EXPECT_EQ(filas[0][4], QString());
    // The class name stands only on the first row of its group.
    EXPECT_EQ(filas[1][0], QString());
    // The two fastest of class 1 have 21 s and 22 s, so the interval is one second.
    EXPECT_EQ(filas[1][4], QStringLiteral("+") + TiempoATexto(3, 1 / 86400.0));
    EXPECT_EQ(filas[10][0], QStringLiteral("C2"));
    EXPECT_EQ(filas[10][1], QStringLiteral("1"));
    // The first 20: the 10 rows of the first class and the first 10 of the second.
    ASSERT_EQ(primeros.size(), 20);
    EXPECT_EQ(primeros[19].clase, 2);
    EXPECT_EQ(primeros[19].posicion, 10);
    EXPECT_EQ(filas[29][4], QString());  // class 3: its last two have the same time
}

// The current time is part of the case, so the results do not depend on the clock. primerDia is
// the first day of the week, 0 for Monday and 6 for Sunday.
struct CasoPeriodo {
    int indice;
    QDateTime ahora;
    int primerDia;
    QDateTime inicio;
};

class PeriodoTest : public ::testing::TestWithParam<CasoPeriodo> {};

TEST_P(PeriodoTest, Inicio)
{
    // dias and desde are filled in for each case, though only the expected starts of 7 and 8
    // follow from them; the others must ignore them.
    PeriodoResultados p;
    p.indice = GetParam().indice;
    p.dias = 3;
    p.desde = QDate(2024, 1, 2);
    EXPECT_EQ(InicioPeriodo(p, GetParam().ahora, GetParam().primerDia), GetParam().inicio);
}

// The odd time of day tells periods that start at midnight from those that count back from now and
// keep 15:30.
const QDateTime Domingo(QDate(2024, 3, 10), QTime(15, 30));  // a Sunday

INSTANTIATE_TEST_SUITE_P(
    Periodos, PeriodoTest,
    ::testing::Values(CasoPeriodo{1, Domingo, 0, QDateTime(QDate(2024, 3, 10), QTime(0, 0))},
                      CasoPeriodo{2, Domingo, 0, Domingo.addDays(-1)},
                      // "Semana" on a Sunday with Monday first starts six days earlier.
                      CasoPeriodo{3, Domingo, 0, QDateTime(QDate(2024, 3, 4), QTime(0, 0))},
                      CasoPeriodo{3, Domingo, 6, QDateTime(QDate(2024, 3, 10), QTime(0, 0))},
                      CasoPeriodo{5, Domingo, 0, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                      CasoPeriodo{7, Domingo, 0, Domingo.addDays(-3)},
                      CasoPeriodo{8, Domingo, 0, QDateTime(QDate(2024, 1, 2), QTime(0, 0))}));

// With index 6 the start is exactly the moment in borrado, 8 March at 15:30, including its time of
// day.
TEST(PeriodoBorradoTest, NingunPeriodoEmpiezaAntesDelBorrado)
{
    PeriodoResultados p;
    p.indice = 6;
    p.borrado = Domingo.addDays(-2);
    EXPECT_EQ(InicioPeriodo(p, Domingo, 0), p.borrado);
}

// ISO is tried along with day/month/year, so 05/03/2024 is 5 March and not 3 May. Text that fits
// neither gives an invalid date, which callers can test with isValid().
TEST(FechaAjusteTest, IsoLuegoDiaMesAnio)
{
    EXPECT_EQ(LeerFechaAjuste(QStringLiteral("2024-03-05")), QDate(2024, 3, 5));
    EXPECT_EQ(LeerFechaAjuste(QStringLiteral("05/03/2024")), QDate(2024, 3, 5));
    EXPECT_FALSE(LeerFechaAjuste(QStringLiteral("ayer")).isValid());
}

}  // namespace
