/*
 * Checks the search for a driver's best past result, first by calling it directly and then through
 * the loader that delivers results by signal. The tests write race and training rows into a test
 * database, run the search with the fixture's request and car, and compare laps and total time. A
 * result of zero laps means that nothing matched. The loader test also needs the event loop to
 * run, and covers a restart and a car removed after the request was built.
 */
#include "KolvarTest.h"
#include "RaceDataDatabase.h"

#include "HistoricalBests.h"
#include "SqlDate.h"
#include "uCoche.h"
#include "uGlobal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

using namespace timing;

namespace {

class HistoricoTest : public ::testing::Test {
protected:
    HistoricoTest()
    {
        db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) VALUES (1, 'Ana')"));
        // The request holds the duration as a fraction of a day, while the helpers write whole
        // seconds: 300 s here has to match a row with duracion 300.
        peticion_.duracion = 300.0 / 86400;
        peticion_.circuito = 7;
        peticion_.desde = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        coche_ = {1, 1, 10, 0};
    }

    // Writes a race as three linked rows: the event, the driver's entry and the result. The id
    // serves as both race and entry id, and Entreno writes to CARRERA too, so a test needs a
    // different id for each call. The total is in milliseconds.
    void Carrera(int id, int duracion, int vueltas, int total, int clase = 10)
    {
        // Eight decimals of a day keep the time to about a millisecond (0.00000001 × 86400 s =
        // 0.000864 s).
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, circuito_id, fecha, duracion, tipo_duracion, clase) "
                                "VALUES (%1, 7, %2, %3, 0, %4)")
                     .arg(id)
                     .arg(platform::ToDayCount(QDateTime(QDate(2024, 3, 5), QTime(10, 0))), 0, 'f', 8)
                     .arg(duracion)
                     .arg(clase));
        db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, piloto_id, clase) VALUES (%1, 1, %2)")
                     .arg(id)
                     .arg(clase));
        db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, carrera_id, numero_vueltas, "
                                "tiempo_total) VALUES (%1, %1, %2, %3)")
                     .arg(id)
                     .arg(vueltas)
                     .arg(total));
    }

    // Unlike a race, a training session has its driver on the CARRERA row, so it needs no entry
    // row, and its result goes to its own table.
    void Entreno(int id, int duracion, int vueltas, int total)
    {
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, circuito_id, fecha, duracion, tipo_duracion, clase, "
                                "piloto_id) VALUES (%1, 7, %2, %3, 0, 10, 1)")
                     .arg(id)
                     .arg(platform::ToDayCount(QDateTime(QDate(2024, 3, 6), QTime(10, 0))), 0, 'f', 8)
                     .arg(duracion));
        db_.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, vueltas, tiempo_total) "
                                "VALUES (%1, 1, %2, %3)")
                     .arg(id)
                     .arg(vueltas)
                     .arg(total));
    }

    // Searches again at each call, so rows added between two calls count in the second.
    ResultadoHistorico Calcular() { return MejorResultadoHistorico(db_.db(), peticion_, coche_); }

    racedatatest::SchemaDatabase db_;
    PeticionHistorico peticion_;
    CocheHistorico coche_;
};

TEST_F(HistoricoTest, MasVueltasEnEntrenamientoGanan)
{
    // Laps come before time: the race has the lowest total, 298000, but only 25 laps. Between the
    // two sessions of 26 laps the lower total, 299000, wins.
    Carrera(1, 300, 25, 298000);
    Entreno(2, 300, 26, 299500);
    Entreno(3, 300, 26, 299000);
    const ResultadoHistorico r = Calcular();
    EXPECT_EQ(r.vueltas, 26);
    EXPECT_EQ(TiempoAMs(r.total), 299000);
}

TEST_F(HistoricoTest, MismasVueltasGanaElMenorTotalYEnEmpateLaCarrera)
{
    Carrera(1, 300, 25, 298500);
    Entreno(2, 300, 25, 298000);
    EXPECT_EQ(TiempoAMs(Calcular().total), 298000);
    // This race ties with the training session at 25 laps and 298000 ms, so the values must stay
    // as they were.
    Carrera(3, 300, 25, 298000);
    EXPECT_EQ(TiempoAMs(Calcular().total), 298000);
    EXPECT_EQ(Calcular().vueltas, 25);
}

TEST_F(HistoricoTest, OtraDuracionNoCuentaYPorVueltasNada)
{
    Carrera(1, 600, 50, 598000);
    EXPECT_EQ(Calcular().vueltas, 0);
    peticion_.tipoDuracion = 1;
    // Race 2 fits the requested duration and circuit, yet with tipoDuracion at 1 the result stays
    // at zero.
    Carrera(2, 300, 25, 298000);
    const ResultadoHistorico r = Calcular();
    EXPECT_EQ(r.vueltas, 0);
    EXPECT_EQ(r.total, 0);
}

TEST_F(HistoricoTest, ElCargadorAplicaEnElHiloDeLaVentanaYSaltaCochesQuitados)
{
    Carrera(1, 300, 25, 298000);
    TListaCoches coches;
    for (int i = 0; i < 3; ++i) {
        auto *c = new TCoche;
        c->IdPiloto = 1;
        c->Clase = 10;
        // The largest int marks a car that has received no result: applied cars end at 25, the
        // removed one must still hold this value.
        c->MejorResultadoVueltas = 2147483647;
        coches << c;
    }
    // Built while the list still has three cars, so the loader also searches for the one taken out
    // below.
    PeticionHistorico p = PeticionDesdeCoches(coches);
    p.duracion = peticion_.duracion;
    p.circuito = 7;
    p.desde = peticion_.desde;
    // The last car leaves the race while the loader runs.
    TCoche *quitado = coches.takeLast();
    HistoricalBestsLoader cargador;
    QList<quintptr> aplicados;
    int terminados = 0;
    // No context object is given, so the lambda runs in the thread that emits the signal. It
    // changes the cars and aplicados without a lock, and so relies on the loader emitting in this
    // thread.
    QObject::connect(&cargador, &HistoricalBestsLoader::Resultado, [&](const ResultadoHistorico &r) {
        if (AplicarResultadoHistorico(coches, r))
            aplicados << r.clave;
    });
    QObject::connect(&cargador, &HistoricalBestsLoader::Terminado, [&] { ++terminados; });
    cargador.Iniciar(db_.db(), p);
    // A second duration stops the first run before the second starts: each car is applied once.
    cargador.Iniciar(db_.db(), p);
    QElapsedTimer espera;
    espera.start();
    // Signals queued to this thread arrive only while events are processed; the 10 s limit keeps a
    // loader that never finishes from hanging the test.
    while (terminados == 0 && espera.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(terminados, 1);
    EXPECT_EQ(aplicados.size(), 2);
    EXPECT_EQ(QSet<quintptr>(aplicados.begin(), aplicados.end()).size(), 2);
    for (const TCoche *c : coches) {
        EXPECT_EQ(c->MejorResultadoVueltas, 25);
        EXPECT_EQ(c->MejorEstimacionVueltas, 25);
        EXPECT_EQ(TiempoAMs(c->MejorEstimacionTiempo), 298000);
    }
    EXPECT_EQ(quitado->MejorResultadoVueltas, 2147483647);
    // takeLast removed this car from the list without deleting it, so the test has to free it.
    delete quitado;
    coches.Vaciar();
}

}  // namespace
