// A transponder that is none of the run's entries, against the real timing program: a car of the heat before passes
// the line once more after its end, in the next run's practice and again in its race. The race by laps still ends
// once the run's entries are in, and they get its places.
#include "uConexionKolvar.h"

#include "DatosTestSupport.h"
#include "LapCounterUnit.h"
#include "PipeTestSupport.h"
#include "SqlQuery.h"
#include "TextFile.h"
#include "TimingProgram.h"
#include "uInscripcion.h"


namespace {

// The manager's side of the pipe: the runs the timing program reports as stored.
class Actualizaciones : public manager::TConexionKolvarHost {
public:
    void MostrarAviso(const QString &texto) override { avisos << texto; }
    void FinDeteccion() override {}
    void ActualizarCarrera(int pruebaId, int carreraId, bool) override { runs << QStringLiteral("%1:%2").arg(pruebaId).arg(carreraId); }
    void ActualizarInscripcion(const QString &) override {}
    void FinInscripcion(const QString &) override {}
    void SiguienteCarrera(int) override {}
    QStringList avisos, runs;
};

TEST(CocheFueraDeCarrera, ARunByLapsEndsWithItsEntries)
{
    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    testsupport::LapCounterUnit unidad;
    const QString ini = folder.ShareWithTiming();
    folder.UseLapCounter(unidad.Port());

    // Heat A's first run: Ana (transponder 26) and Bob (27), over 3 laps after a practice of a second, started by
    // itself; 2 s to finish.
    auto datos = folder.Open();
    const QSqlDatabase db = datos->DB();
    const int pruebaId = int(platform::SqlInsert(db, QStringLiteral("INSERT INTO PRUEBA (nombre) VALUES ('Open')")));
    const int carreraId = int(platform::SqlInsert(
        db, QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera, grupo, numero_carrera) VALUES (:p, 0, 1, 1)"),
        {{QStringLiteral(":p"), pruebaId}}));
    QByteArray rcf = "description: Open - Manga A\r\nmanager: KOLGEST\r\nrun: " + QByteArray::number(carreraId) +
                     "\r\nrace: " + QByteArray::number(pruebaId) +
                     "\r\nheat: 1\r\nfinal: 0\r\nleg: 1\r\nduration: 3 laps\r\ntimetofinish: 2\r\nmin_lap_time: 0.1\r\n"
                     "training_duration: 1\r\nauto_start: 1\r\ncars: 2\r\n";
    QList<int> entradas;
    for (const auto &[nombre, transponder] : {std::pair{"Ana", "26"}, std::pair{"Bob", "27"}}) {
        manager::TInscripcion e;
        e.prueba_id = pruebaId;
        e.piloto_id = int(platform::SqlInsert(db, QStringLiteral("INSERT INTO PILOTO (nombre) VALUES (:n)"),
                                              {{QStringLiteral(":n"), QString::fromLatin1(nombre)}}));
        e.transponder = QString::fromLatin1(transponder);
        e.Grabar(db);
        e.SetManga(1, 1);
        e.Grabar(db);
        entradas << e.inscripcion_id;
        rcf += "car: " + QByteArray::number(entradas.size()) + " " + QByteArray::number(e.inscripcion_id) + " " +
               transponder + " 0 x\r\n";
    }
    const QString fichero = folder.dir.write(QStringLiteral("carreras/manga-a.rcf"), rcf);
    // Ana laps in 400 ms, Bob in 450 ms; transponder 28 passes 50 ms after each start and is gone.
    unidad.SetCars({{26, 400, 300}, {27, 450, 301}, {28, 600000, 50}}, 4);

    Actualizaciones host;
    manager::TConexionKolvar conexion(host, false);
    conexion.PipeReconnect().setInterval(100);
    conexion.CheckPipe();
    testsupport::TimingProgram kolvar{QStringLiteral(KOLVAR_PROGRAM), runtime};
    ASSERT_TRUE(kolvar.Start(ini));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return conexion.Conectado() && unidad.Connected(); }, 20000)) << kolvar.Errors();
    ASSERT_TRUE(conexion.PipeKolvar().Send(QStringLiteral("autorace:") + fichero));

    // Practice, then race: the results come back with "Update:".
    const QString run = QStringLiteral("%1:%2").arg(pruebaId).arg(carreraId);
    ASSERT_TRUE(pipetest::WaitUntil([&] { return host.runs.contains(run); }, 30000))
        << "the race never ended; lap counter starts " << unidad.starts << ", received " << unidad.received.constData()
        << " " << kolvar.Errors();
    EXPECT_EQ(unidad.starts, 2);
    EXPECT_TRUE(host.avisos.isEmpty()) << host.avisos.join(QLatin1Char('|')).toStdString();
    platform::SqlQuery q(db, QStringLiteral("SELECT inscripcion_id, posicion, numero_vueltas FROM RESULTADO_CARRERA "
                                            "WHERE carrera_id=:c ORDER BY posicion"));
    q.Bind(QStringLiteral(":c"), carreraId).Exec();
    QStringList resultados;
    while (q.Next())
        resultados << QStringLiteral("%1|%2|%3").arg(q.Value(0).toInt()).arg(q.Value(1).toInt()).arg(q.Value(2).toInt());
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("%1|1|3").arg(entradas[0]), QStringLiteral("%1|2|3").arg(entradas[1])}));

    // The race's log: 28 came on in the practice as a car not in the race, and its passing in the race is logged.
    const QString log = platform::LoadTextLines(folder.dir.file(QStringLiteral("carreras/manga-a.log"))).join(QLatin1Char('\n'));
    const qsizetype carrera = log.indexOf(QStringLiteral("INICIO DE CARRERA"));
    ASSERT_GE(carrera, 0) << log.toStdString();
    EXPECT_TRUE(log.left(carrera).contains(QStringLiteral("DETECCION. Coche (tx=28) fuera de carrera"))) << log.toStdString();
    EXPECT_TRUE(log.mid(carrera).contains(QStringLiteral(" NO REGISTRADO 28; "))) << log.toStdString();
    pipetest::Settle(qEnvironmentVariableIntValue("KOLVAR_TEST_HOLD_MS"));
}

}  // namespace
