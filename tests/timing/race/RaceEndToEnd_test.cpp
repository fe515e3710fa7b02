// A whole race: prepared, counted down, started, three cars through a lap counter, finished, stored.

#include "RaceTestSupport.h"

#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "TempDir.h"
#include "TemplateDatabase.h"
#include "uDataModel.h"

#include <QDir>
#include <QFile>

using namespace racetest;

namespace {

// A lap counter as the interfaces deliver passings: it finds the car by its transponder and hands the passing,
// in race milliseconds, to the receiver.
class DecodificadorFalso {
public:
    // Holds references, so each lookup sees the car list as it stands at that passing; the session
    // must outlive this object.
    DecodificadorFalso(IReceptorVueltas &receptor, const TListaCoches &coches) : receptor_(receptor), coches_(coches) {}
    void Deteccion(const QString &tx, std::int64_t ms)
    {
        TCoche *coche = nullptr;
        TCoche *piloto = nullptr;
        coches_.BuscarPorTransponder(tx, coche, piloto);
        receptor_.Vuelta(QStringLiteral("A"), coche, tx, ms, piloto, 0, 0);
    }

private:
    IReceptorVueltas &receptor_;
    const TListaCoches &coches_;
};

// The race data stores into a database of its own.
struct RegistroAGuardar : Registro {
    QStringList ficheros;
    // Keeps the path and writes nothing, which is why the test looks for the .log name in this
    // list but for the .dat file on disk.
    void GuardarFichero(const QString &f, bool) override { ficheros << f; }
};

// Gives each test a fresh database file in its own temporary directory, so a test may drop a table
// without touching another.
class CarreraCompleta : public Carrera {
protected:
    CarreraCompleta()
    {
        const QString ruta = dir.file(QStringLiteral("kolvar.db"));
        testsupport::CopyNewDatabase(ruta, QDir(QStringLiteral(KOLVAR_SOURCE_DIR)).filePath(QStringLiteral("resources")));
        platform::SqlConnectionSettings ajustes;
        ajustes.databaseName = ruta;
        conexion = std::make_unique<platform::SqlConnection>(ajustes, QStringLiteral("race-e2e"));
        conexion->Open();
        c->S.Registro = &registroFichero;
    }

    // The race file read into the session, stored into the test's database.
    void CargarCarrera(const QString &rcf)
    {
        // Only the name is passed on: the fixture owns the connection and must keep it open until
        // the results are stored.
        c->S.Config.Servicios.conexion = conexion->Name();
        c->S.Config.LeerFicheroCarrera(rcf, false);
        c->AsignarFicheroCarrera(rcf);
        c->AplicarDefinicion();
    }

    // Declared before the connection, and so destroyed after it: the directory of the database
    // file outlives the connection that uses it.
    testsupport::TempDir dir;
    std::unique_ptr<platform::SqlConnection> conexion;
    RegistroAGuardar registroFichero;
};

TEST_F(CarreraCompleta, FromPreparationToStoredResults)
{
    Ajustes.Voz.Textos.FinCarreraOn = true;
    Ajustes.Voz.Textos.FinCarrera = QStringLiteral("Carrera terminada");
    Ajustes.Voz.Textos.TTSLeerClasificacionFinal = false;
    // The second value of a car line is the driver id under which laps are stored: 202 is Bea in
    // the query below. Carla has 0 and gets no rows, so four laps each for Ana and Bea make the 8
    // expected.
    const QString rcf = dir.write(QStringLiteral("final.rcf"),
                                  "description: Final A\nmanager: KOLVAR\nrun: 42\nduration: 4 laps\nlemans: 0\n"
                                  "min_lap_time: 3\ncar: 1 201 TX1 0 Ana\ncar: 2 202 TX2 0 Bea\ncar: 3 0 TX3 0 Carla\n");
    CargarCarrera(rcf);
    ASSERT_EQ(c->S.Config.Coches.size(), 3);
    EXPECT_EQ(c->S.TipoDuracion, 1);
    EXPECT_EQ(c->S.VueltasCarrera, 4);
    for (TCoche *coche : c->S.Config.Coches)
        coche->Estado = 1;
    c->S.Param.CuentaAtras = QStringLiteral("3");
    c->S.Param.TiempoSalidas = QStringLiteral("1");
    prompt.answer(platform::Button::Yes);  // a new race, not a continued one
    c->Preparacion.PrepararCarrera(false, true, false);
    EXPECT_TRUE(registroFichero.Contiene(QStringLiteral("1|Inicio de carrera. Apertura de semáforo (3 s.)")));
    // At most one tick for each second of the countdown, so a race that never starts fails the
    // assertion below instead of looping forever.
    for (int i = 0; i < 3 && !c->S.CarreraIniciada(); ++i)
        Segundo();
    EXPECT_EQ(sonido.alarmas.count(8), 2);  // beeps at 2 and 1
    ASSERT_TRUE(c->S.CarreraIniciada());

    DecodificadorFalso decodificador(*c, c->S.Config.Coches);
    const std::pair<const char *, int> coches[] = {{"TX1", 10000}, {"TX2", 9500}, {"TX3", 11000}};
    QList<std::pair<std::int64_t, QString>> pasos;
    // Five passings per car: the first opens lap one, the other four complete the four laps. TX2
    // starts at 500 + 200 = 700 ms and ends at 700 + 4 x 9500 = 38700; TX1 ends at 40600 and TX3
    // at 44800, hence the order Bea, Ana, Carla.
    for (const auto &[tx, vuelta] : coches)
        for (int i = 0; i <= 4; ++i)
            pasos.append({500 + std::int64_t(i) * vuelta + QString::fromLatin1(tx).back().digitValue() * 100,
                          QString::fromLatin1(tx)});
    // The list was built car by car, but the clock below only moves forward, so the passings must
    // come in time order.
    std::sort(pasos.begin(), pasos.end());
    for (const auto &[ms, tx] : pasos) {
        const std::int64_t ahora = c->S.Reloj.CuentaMs();
        if (ms > ahora)
            reloj.advanceMs(ms - ahora);
        decodificador.Deteccion(tx, ms);
    }

    // Nothing asks for the end here: the passings alone finished the race.
    EXPECT_FALSE(c->S.CarreraIniciada());
    EXPECT_TRUE(registroFichero.Contiene(QStringLiteral("6|Final de carrera")));
    EXPECT_TRUE(registroFichero.Contiene(QStringLiteral("2|CLASIFICACIÓN PROVISIONAL")));
    EXPECT_TRUE(registroFichero.Contiene(QStringLiteral("1|Carrera terminada")));
    EXPECT_TRUE(voz.frases.contains(QStringLiteral("Carrera terminada")));
    EXPECT_EQ(sonido.alarmas.count(3), 3);
    EXPECT_EQ(sonido.alarmas.last(), 6);
    QStringList orden;
    for (const TCoche *coche : c->S.Config.Coches)
        orden << coche->Nombre;
    EXPECT_EQ(orden, (QStringList{QStringLiteral("Bea"), QStringLiteral("Ana"), QStringLiteral("Carla")}));

    // The laps of the registered drivers are in the database under the run; the files beside the race file.
    const QSqlDatabase db = conexion->Database();
    EXPECT_EQ(platform::SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id = 42")), 8);
    EXPECT_EQ(platform::SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id = 42 AND "
                                                      "piloto_id = 202")),
              4);
    // Drops the four characters of ".rcf".
    const QString base = rcf.left(rcf.size() - 4);
    EXPECT_TRUE(QFile::exists(base + QStringLiteral(".dat")));
    EXPECT_EQ(registroFichero.ficheros, QStringList{base + QStringLiteral(".log")});
    EXPECT_FALSE(c->S.ModificacionesPendientes);
    EXPECT_TRUE(prompt.shown.size() <= 1);
}

TEST_F(CarreraCompleta, ResultsTheDatabaseRefusesAreReportedAndTheFilesStay)
{
    const QString rcf = dir.write(QStringLiteral("r.rcf"),
                                  "description: R\nmanager: KOLVAR\nrun: 5\nduration: 1 laps\nlemans: 0\n"
                                  "min_lap_time: 3\ncar: 1 301 TX1 0 Ana\n");
    CargarCarrera(rcf);
    // Dropped after loading, so the race is read normally and only storing its laps fails.
    platform::SqlExec(conexion->Database(), QStringLiteral("DROP TABLE VUELTA"));
    c->Preparacion.PrepararCarrera(false, false, false);
    Segundo();
    Paso(QStringLiteral("TX1"), 1000);
    // The passing at 1000 ms opens the lap; this one closes it after 10 s, above the 3 s minimum,
    // and ends the one-lap race.
    Paso(QStringLiteral("TX1"), 11000);
    EXPECT_FALSE(c->S.CarreraIniciada());
    EXPECT_TRUE(QFile::exists(rcf.left(rcf.size() - 4) + QStringLiteral(".dat")));
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last().kind, platform::PromptKind::Error) << prompt.shown.last().text.toStdString() << registroFichero.lineas.join("\n").toStdString();
    EXPECT_FALSE(registroFichero.Contiene(QStringLiteral("6|End of race: Race results saved")));
    // A stored race clears this mark; here it stays, because the results did not reach the
    // database.
    EXPECT_TRUE(c->S.ModificacionesPendientes);
}

}  // namespace
