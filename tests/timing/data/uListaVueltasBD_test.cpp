/*
 * Runs the lap list and single laps against a real database with the race tables: loading a run,
 * deleting, inserting and updating lap rows, and storing a practice session. A stored practice
 * goes to a file, to rows for the run, its result and its laps, and to the upload service. The
 * fixture supplies the database and a race of two cars, and the tests compare the resulting rows
 * as text. Two global settings are switched on for one test and put back there.
 */
#include "KolvarTest.h"
#include "RaceDataDatabase.h"

#include "RaceSettings.h"
#include "TextFile.h"
#include "uConfig.h"
#include "uGlobal.h"
#include "uListaVueltas.h"

#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

using namespace timing;
using namespace racedatatest;

namespace {

// Cars 1 and 2 belong to drivers 11 and 12, and the race is run 41, the run that the inserted rows
// use.
class LapRowsTest : public ::testing::Test {
protected:
    LapRowsTest()
    {
        config_.run = 41;
        for (int i = 1; i <= 2; ++i) {
            auto *c = new TCoche;
            c->Dorsal = i;
            c->IdPiloto = 10 + i;
            c->SetNombre(QStringLiteral("Piloto %1").arg(i));
            config_.Coches << c;
        }
    }

    // Inserts laps desde to hasta, both included, of 30000 ms each. The total is the lap number
    // times 30000, so lap 3 ends at 90000 ms.
    void Filas(int piloto, int desde, int hasta)
    {
        for (int n = desde; n <= hasta; ++n)
            db_.Exec(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta, tiempo_total, tiempo_vuelta, "
                                    "clasificacion, posicion, miembro_equipo) VALUES (41, %1, %2, %3, 30000, 0, 1, 0)")
                         .arg(piloto)
                         .arg(n)
                         .arg(n * 30000));
    }

    // Gives a driver's laps as number:milliseconds in lap order, so one comparison shows both the
    // numbering and where a lap's time went.
    QString Numeros(int piloto)
    {
        return db_.Filas(QStringLiteral("SELECT vuelta || ':' || tiempo_vuelta FROM VUELTA WHERE piloto_id=%1 "
                                        "ORDER BY vuelta")
                             .arg(piloto))
            .join(QLatin1Char(' '));
    }

    // Builds a lap of car 1 in memory without storing it. The total assumes equal laps: number 4
    // at 31 s ends at 124 s.
    TVueltaCorredor Lap(int numero, double segundos)
    {
        TVueltaCorredor v;
        v.Coche = config_.Coches[0];
        v.NumeroVuelta = numero;
        v.TiempoVuelta = S(segundos);
        v.TiempoTotal = S(segundos * numero);
        return v;
    }

    // Must stay declared before config_, whose initializer asks it for the connection name;
    // members are built in declaration order.
    SchemaDatabase db_;
    TConfiguracion config_{ServiciosCarrera{db_.connectionName(), nullptr, nullptr, nullptr}};
    TListaVueltas vueltas_;
};

// A results service that keeps what it is given.
struct Uploader : PracticeUploader {
    bool activo = true;
    QList<QByteArray> enviados;
    bool EnviarEntrenamientos() const override { return activo; }
    // The completion is dropped, so the upload never reports back, and the result row is expected
    // to stay at N for enviado.
    void QueuePractice(int, const QString &, const QByteArray &json, Completion) override { enviados << json; }
};

}  // namespace

TEST_F(LapRowsTest, ReadingARunFromTheDatabase)
{
    Filas(11, 1, 3);
    Filas(12, 1, 2);
    Filas(99, 1, 1);  // a driver without a car in this race
    LogCapture log;
    // The second pass must clear the cars' figures as well as the list, or car 1 would reach 6
    // laps. The unknown driver is logged once per pass.
    for (int vez = 0; vez < 2; ++vez) {
        vueltas_.CargarBD(config_);
        EXPECT_EQ(vueltas_.Count(), 5) << "reading twice never doubles the laps";
        EXPECT_EQ(config_.Coches[0]->Vueltas, 3);
        EXPECT_DOUBLE_EQ(config_.Coches[0]->TotalTiempo, S(90));
    }
    EXPECT_EQ(log.Textos(4), (QStringList{QStringLiteral("car 99 not found"), QStringLiteral("car 99 not found")}));
}

TEST_F(LapRowsTest, DeletingAndInsertingRenumberTheCarsLaps)
{
    Filas(11, 1, 5);
    Filas(12, 1, 5);
    // Old laps 4 and 5 move down to 3 and 4. With false the deleted time is not passed on.
    Lap(3, 30).BorrarBD(db_.db(), 41, false);
    EXPECT_EQ(Numeros(11), QStringLiteral("1:30000 2:30000 3:30000 4:30000"));
    EXPECT_EQ(Numeros(12), QStringLiteral("1:30000 2:30000 3:30000 4:30000 5:30000")) << "other cars keep theirs";

    // The 12 s come from the lap object, not from the stored row of 30 s: 30000 + 12000 gives
    // 42000 for the lap that takes number 2.
    Lap(2, 12).BorrarBD(db_.db(), 41, true);
    EXPECT_EQ(Numeros(11), QStringLiteral("1:30000 2:42000 3:30000")) << "the time goes to the next lap";

    // Laps 2 and 3 first have to move up to 3 and 4 to free the number.
    Lap(2, 25).InsertarBD(db_.db(), 41);
    EXPECT_EQ(Numeros(11), QStringLiteral("1:30000 2:25000 3:42000 4:30000"));

    TVueltaCorredor cambio = Lap(4, 31);
    // An excluded lap is stored with 7 in clasificacion, as the last field of the row below shows.
    cambio.SetExcluida(true);
    cambio.ActualizarBD(db_.db(), 41);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT tiempo_total, tiempo_vuelta, clasificacion FROM VUELTA WHERE "
                                       "piloto_id=11 AND vuelta=4")),
              QStringList{QStringLiteral("124000|31000|7")});
}

TEST_F(LapRowsTest, PracticeIsStoredOnceWithItsRunResultLapsAndFile)
{
    // These are globals, so they are put back right after the storing and before the checks. An
    // ASSERT that ends the test early then cannot leave them set for the next one.
    GrabarVueltasEntrenamiento = true;
    IdCircuitoActual = 3;
    Uploader live;
    config_.Servicios.live = &live;
    TCoche &c = *config_.Coches[0];
    // The single quote would break a statement built by plain joining, and the double quotes would
    // break the JSON. The name has to come back unchanged from both.
    c.SetNombre(QStringLiteral("O'Neil \"Rayo\""));
    c.Transponder = QStringLiteral("4455");
    c.Clase = 2;
    for (int n = 1; n <= 3; ++n) {
        auto *v = new TVueltaCorredor;
        v->Coche = &c;
        v->NumeroVuelta = n;
        v->TiempoVuelta = S(20 + n);
        // The totals run 21, 42, 63 while the laps of 21, 22 and 23 s add up to 66. The stored
        // 63000 therefore comes from the total, not from a sum.
        v->TiempoTotal = S(21.0 * n);
        vueltas_.AgregarVuelta(v);
        // Listing a lap does not count it into its car, so the car's figures are fed separately.
        c.AnadirVuelta(false, false, v->TiempoVuelta, v->TiempoTotal);
    }
    const QDateTime inicio(QDate(2024, 5, 6), QTime(10, 0));
    const QString carpeta = db_.dir().file(QStringLiteral("Entrenamientos"));
    vueltas_.GuardarEntrenamiento(config_, carpeta, c, {}, inicio, S(600));
    // The same session is stored again on purpose; the row, upload and file counts below must all
    // stay as after one call.
    vueltas_.GuardarEntrenamiento(config_, carpeta, c, {}, inicio, S(600));
    GrabarVueltasEntrenamiento = false;
    IdCircuitoActual = 0;

    EXPECT_TRUE(c.EntrenoGuardado);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT piloto_id, transponder, duracion, circuito_id, tipo_duracion, clase, "
                                       "descripcion FROM CARRERA")),
              QStringList{QStringLiteral("11|4455|600|3|0|2|O'Neil \"Rayo\"")});
    const int id = int(db_.Entero(QStringLiteral("SELECT carrera_id FROM CARRERA")));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, piloto_id, vueltas, tiempo_total, tiempo_mejor, "
                                       "vuelta_mejor, enviado, length(guid_code) FROM RESULTADO_ENTRENAMIENTO")),
              QStringList{QStringLiteral("%1|11|3|63000|21000|1|N|32").arg(id)});
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=%1").arg(id)), 3);
    // The result keeps the duration in the time unit that S gives, while the run row above holds
    // plain seconds, 600.
    EXPECT_NEAR(db_.Filas(QStringLiteral("SELECT duracion FROM RESULTADO_ENTRENAMIENTO")).first().toDouble(),
                S(600), 1e-12);

    ASSERT_EQ(live.enviados.size(), 1);
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(live.enviados.first(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << live.enviados.first().toStdString();
    EXPECT_EQ(json[QStringLiteral("racerName")].toString(), QStringLiteral("O'Neil \"Rayo\""));
    EXPECT_EQ(json[QStringLiteral("practiceId")].toInt(), id);
    EXPECT_EQ(json[QStringLiteral("duration")].toString(), QStringLiteral("00:10:00"));
    EXPECT_EQ(json[QStringLiteral("laps")].toArray().size(), 3);

    const QStringList fichero = platform::LoadTextLines(FicheroEntreno(carpeta, c));
    EXPECT_EQ(fichero.count(QStringLiteral("Tiempo Total: 00:01:03.000")), 1) << "the session is in the file once";
}

TEST_F(LapRowsTest, PracticeOfAnUnregisteredCarWritesTheFileOnly)
{
    TCoche &c = *config_.Coches[1];
    // Without a driver id there is nobody to attach rows to, yet the session still counts as saved
    // once the file exists.
    c.IdPiloto = 0;
    c.Vueltas = 1;
    const QString carpeta = db_.dir().file(QStringLiteral("Entrenamientos"));
    vueltas_.GuardarEntrenamiento(config_, carpeta, c, {}, QDateTime::currentDateTime(), S(300));
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM CARRERA")), 0);
    EXPECT_TRUE(QFileInfo::exists(FicheroEntreno(carpeta, c)));
    EXPECT_TRUE(c.EntrenoGuardado);
}

TEST_F(LapRowsTest, APracticeThatCannotBeStoredKeepsItsFileAndCanBeStoredAgain)
{
    TCoche &c = *config_.Coches[0];
    c.Vueltas = 2;
    // The trigger fails the result insert, so the run row must be undone with it.
    db_.Exec(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON RESULTADO_ENTRENAMIENTO BEGIN "
                            "SELECT RAISE(ABORT, 'base de datos bloqueada'); END"));
    const QString carpeta = db_.dir().file(QStringLiteral("Entrenamientos"));
    LogCapture log;
    EXPECT_THROW(vueltas_.GuardarEntrenamiento(config_, carpeta, c, {}, QDateTime::currentDateTime(), S(300)),
                 EResultadosNoGuardados);
    // The flag stays false after a failure, which is what lets the later call try again.
    EXPECT_FALSE(c.EntrenoGuardado);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM CARRERA")), 0) << "no run without its result";
    EXPECT_TRUE(QFileInfo::exists(FicheroEntreno(carpeta, c)));

    db_.Exec(QStringLiteral("DROP TRIGGER falla"));
    vueltas_.GuardarEntrenamiento(config_, carpeta, c, {}, QDateTime::currentDateTime(), S(300));
    EXPECT_TRUE(c.EntrenoGuardado);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_ENTRENAMIENTO")), 1);
    // Only Vueltas was set on this car, so its best lap prints as zero. That line serves to count
    // the sessions in the file.
    EXPECT_EQ(platform::LoadTextLines(FicheroEntreno(carpeta, c)).count(QStringLiteral("Mejor Vuelta: 00.000 [0]")),
              1)
        << "the file is not written twice";
}

TEST_F(LapRowsTest, PracticeRunRowOfTheWindowsOwnRun)
{
    // The null pointer leaves driver and class NULL, whereas the transponder becomes an empty
    // text. The quotes in the description must survive the insert.
    const int id = NuevaCarrera(db_.db(), 300, 0, nullptr, QStringLiteral("Carrera 'propia'"),
                                QDateTime(QDate(2024, 5, 6), QTime(10, 0)), 1);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, piloto_id, transponder, clase, descripcion, "
                                       "tipo_clasificacion FROM CARRERA")),
              QStringList{QStringLiteral("%1|NULL||NULL|Carrera 'propia'|1").arg(id)});
}
