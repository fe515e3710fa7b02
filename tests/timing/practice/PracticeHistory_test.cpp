/*
 * Runs the practice-history queries on a small database and checks the session list, the distinct
 * durations and the two records, most laps and best lap. The fixture stores milliseconds, while
 * the queries return times as fractions of a day, so expected values pass through DiasMs. Its two
 * foreign sessions have more laps and faster best laps than the rest, so a query that forgets the
 * circuit or the driver gives a wrong record. The last test covers only the window's time format.
 */
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"

#include "PracticeHistory.h"
#include "uFrmEntrenos.h"

using namespace timing;

namespace {

double DiasMs(double ms) { return ms / 86400000.0; }

// Driver 1 on circuit 3: two 5-minute sessions of 20 laps (the earlier date wins, then the shorter total) and a
// 10-minute one of 25 laps; a session on another circuit and one of another driver stay out.
struct HistoriaEntrenos : ::testing::Test {
    racedatatest::SchemaDatabase db;
    const double cinco = 300.0 / 86400.0, diez = 600.0 / 86400.0;

    HistoriaEntrenos()
    {
        db.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, circuito_id, piloto_id, fecha, transponder) VALUES "
                               "(1, 3, 1, 45000, '77'), (2, 3, 1, 45001, '77'), (3, 3, 1, 45000, '77'), "
                               "(4, 3, 1, 45002, '77'), (5, 9, 1, 44000, '77'), (6, 3, 2, 44000, '88')"));
        db.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion) VALUES "
                               "(1, '77', 'Coche rojo')"));
        const QString ins = QStringLiteral(
            "INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, vueltas, tiempo_total, "
            "tiempo_mejor, vuelta_mejor, tiempo_medio, desviacionStd, fecha, enviado) VALUES "
            "(%1, %2, %3, %4, %5, %6, 3, 15000, 1500, %7, 'N')");
        auto fila = [&](int c, int p, double d, int v, int total, int mejor, double fecha) {
            // Seventeen significant digits let a double survive the trip through text unchanged.
            // Five minutes is 0.00347222... of a day, and a shorter form might no longer equal the
            // duration used as a filter.
            db.Exec(ins.arg(c).arg(p).arg(d, 0, 'g', 17).arg(v).arg(total).arg(mejor).arg(fecha, 0, 'g', 17));
        };
        fila(1, 1, cinco, 20, 301000, 14500, 45000.1);
        fila(2, 1, cinco, 20, 299000, 14000, 45001.1);
        fila(3, 1, cinco, 20, 300500, 14000, 45000.2);
        fila(4, 1, diez, 25, 600000, 13900, 45002.1);
        fila(5, 1, cinco, 40, 300000, 9000, 44000.1);
        fila(6, 2, cinco, 50, 300000, 9000, 44000.1);
    }
};

}  // namespace

TEST_F(HistoriaEntrenos, DurationsResultsAndRecordsWithAndWithoutFilter)
{
    const QList<double> duraciones = DuracionesEntreno(db.db(), 3, 1);
    // Three of the four sessions last five minutes, so each duration is listed once, the shortest
    // first.
    ASSERT_EQ(duraciones.size(), 2);
    EXPECT_DOUBLE_EQ(duraciones[0], cinco);

    const QList<FilaEntreno> todas = ConsultarEntrenos(db.db(), 3, 1, std::nullopt);
    ASSERT_EQ(todas.size(), 4);
    EXPECT_EQ(todas[0].idCarrera, 2);  // shortest duration first, newest first
    EXPECT_EQ(todas[3].idCarrera, 4);
    EXPECT_EQ(todas[0].transponder, QStringLiteral("77"));
    EXPECT_EQ(todas[0].descripcion, QStringLiteral("Coche rojo"));
    // The rows share a mean of 15000 ms and a deviation of 1500 ms, a tenth of the mean, which
    // leaves 90.
    EXPECT_DOUBLE_EQ(todas[0].consistencia, 90.0);
    EXPECT_DOUBLE_EQ(todas[0].total, DiasMs(299000));

    const struct {
        std::optional<double> duracion;
        int vueltas;
        double fechaVueltas;
        int mejorMs;
        double fechaMejor;
    } casos[] = {
        {std::nullopt, 25, 45002, 13900, 45002},
        // Equal laps: the earlier date, then on the same date the shorter total; equal bests: the earlier date.
        {cinco, 20, 45000, 14000, 45000},
    };
    for (const auto &c : casos) {
        const RecordEntreno v = RecordVueltasEntreno(db.db(), 3, 1, c.duracion);
        ASSERT_TRUE(v.hay);
        EXPECT_EQ(v.vueltas, c.vueltas);
        // The expected dates are the whole days stored in CARRERA, not the 45000.1 of the result
        // row. Only with whole days do races 1 and 3 tie and fall to the shorter total.
        EXPECT_DOUBLE_EQ(v.fecha, c.fechaVueltas);
        const RecordEntreno t = RecordTiempoEntreno(db.db(), 3, 1, c.duracion);
        EXPECT_DOUBLE_EQ(t.tiempo, DiasMs(c.mejorMs));
        EXPECT_DOUBLE_EQ(t.fecha, c.fechaMejor);
    }
    const RecordEntreno cincoVueltas = RecordVueltasEntreno(db.db(), 3, 1, cinco);
    EXPECT_DOUBLE_EQ(cincoVueltas.tiempo, DiasMs(300500));  // race 3, same date as race 1, shorter total
    EXPECT_EQ(ConsultarEntrenos(db.db(), 3, 1, cinco).size(), 3);
}

TEST_F(HistoriaEntrenos, NoResultGivesNoRecord)
{
    // An unknown driver, and below a circuit without sessions, must yield hay as false and not a
    // record full of zeros.
    EXPECT_FALSE(RecordVueltasEntreno(db.db(), 3, 99, std::nullopt).hay);
    EXPECT_FALSE(RecordTiempoEntreno(db.db(), 7, 1, std::nullopt).hay);
    EXPECT_TRUE(ConsultarEntrenos(db.db(), 3, 99, std::nullopt).isEmpty());
}

TEST(PracticeHistoryWindow, SpanishSettingsWriteTimesWithADecimalComma)
{
    // A default-constructed QLocale captures the current default, which is process-wide and has to
    // be restored for later tests.
    const QLocale antes;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(TFrmEntrenos::FormatoTiempo(true, 90.0 / 86400.0), QStringLiteral("01:30,000"));
    EXPECT_EQ(TFrmEntrenos::FormatoTiempo(false, 300.0 / 86400.0), QStringLiteral("05:00"));
    QLocale::setDefault(antes);
}
