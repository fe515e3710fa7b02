// The lap window against the real timing program on loopback: a race counted by the suite's network lap counter,
// paused and resumed from the start-light box; a restart of the timing program and a refused logon.
#include "TextFile.h"
#include "uClienteKolvarReal.h"
#include "uVistaVueltas.h"

#include <QDirIterator>
#include <QLabel>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

#include <cmath>

using testsupport::Settle;
using testsupport::WaitUntil;

namespace viewer {
namespace {

class VistaEnVivo : public testsupport::KolvarEnVivo {
protected:
    OpcionesVistaVueltas Opciones()
    {
        OpcionesVistaVueltas o;
        o.ficheroAjustes = dir.file(QStringLiteral("miradex.ini"));
        o.carpetaGrabaciones = dir.file(QStringLiteral("Visor/Datos"));
        return o;
    }
    QString Carrera(const QString &descripcion)
    {
        return dir.write(QStringLiteral("visor.rcf"),
                         "description: " + descripcion.toUtf8() +
                             "\r\nmanager: KOLVAR\r\nduration: 4\r\nmin_lap_time: 0.1\r\n"
                             "training_duration: 1\r\nauto_start: 1\r\ncars: 2\r\ncar: 1 0 26 0 Ana\r\n"
                             "car: 2 0 27 0 Bob\r\n");
    }
    static QString Color(const TFrmListaVueltas &w) { return w.PanelCrono->styleSheet(); }

    // The standings of the timing program's own lap listing, in its order: each car's number, laps and total
    // (its last lap's total, to the millisecond).
    struct FilaKolvar {
        int numero = 0, vueltas = 0;
        qint64 totalMs = 0;
    };
    static QList<FilaKolvar> ClasificacionListadoKolvar(const QString &listado)
    {
        const QStringList lineas = platform::LoadTextLines(listado);
        const qsizetype fin = lineas.indexOf(QStringLiteral("-1"));
        QMap<int, qint64> ultimoTotal;
        for (qsizetype i = 0; i < fin; ++i) {
            const QStringList campos = lineas[i].split(QLatin1Char('\t'));
            if (campos.size() >= 4)
                ultimoTotal[campos[0].toInt()] = QTime(0, 0).msecsTo(QTime::fromString(campos[3], "hh:mm:ss.zzz"));
        }
        QList<FilaKolvar> filas;
        for (qsizetype i = fin + 1; fin >= 0 && i < lineas.size() && !lineas[i].isEmpty(); ++i) {
            const QStringList campos = lineas[i].split(QLatin1Char('\t'));
            if (campos.size() < 4)
                continue;
            EXPECT_EQ(campos[0].toInt(), filas.size() + 1) << lineas[i].toStdString();
            const int numero = campos[1].toInt();
            filas.push_back({numero, campos[3].toInt(), ultimoTotal.value(numero, -1)});
        }
        return filas;
    }
};

TEST_F(VistaEnVivo, FollowsARaceFromStartToEndAndRecordsIt)
{
    ASSERT_TRUE(semaforo.isOpen());
    // Car 2 a little slower on every lap: the two programs' standings are compared without ties, whose finer
    // rules differ (the viewer ranks equal totals by car number, the timing program by best lap and grid).
    unidad.SetLapDrift(3);
    ASSERT_TRUE(Arrancar()) << kolvar->readAllStandardError().toStdString();
    TFrmListaVueltas w(Opciones());
    w.AutoReconexion = true;
    w.ConectarServidor(QStringLiteral("127.0.0.1"), puerto, QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    ASSERT_TRUE(WaitUntil([&] { return w.Conectado(); }, 10000));

    // A description that would climb out of the recordings' folder.
    ASSERT_TRUE(WaitUntil([&] { return unidad.Connected(); }, 20000));
    ASSERT_TRUE(Orden(QStringLiteral("autorace:") + Carrera(QStringLiteral("../../x"))));
    ASSERT_TRUE(WaitUntil([&] { return unidad.starts == 2; }, 30000)) << unidad.received.constData();
    ASSERT_TRUE(WaitUntil([&] { return w.Sesion().DescripcionCarrera() == QStringLiteral("../../x"); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return w.Sesion().Vueltas().Count() >= 4; }, 10000));
    EXPECT_TRUE(Color(w).contains(QStringLiteral("navy")));
    const QString antes = w.PanelCrono->text();
    Settle(300);
    EXPECT_NE(w.PanelCrono->text(), antes) << "the clock runs";

    semaforo.write("$PAUSE\n");
    ASSERT_TRUE(WaitUntil([&] { return Color(w).contains(QStringLiteral("green")); }, 10000));
    Settle(300);
    semaforo.write("$RESUME\n");
    ASSERT_TRUE(WaitUntil([&] { return Color(w).contains(QStringLiteral("navy")); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return !w.Sesion().RelojEnMarcha() && !unidad.Running(); }, 30000));
    EXPECT_TRUE(Color(w).contains(QStringLiteral("red")));
    Settle(500);

    // The standings equal the timing program's full state, read by a second viewer after the end.
    TFrmListaVueltas testigo(Opciones());
    testigo.ConectarServidor(QStringLiteral("127.0.0.1"), puerto, QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    ASSERT_TRUE(WaitUntil([&] { return testigo.Sesion().Vueltas().Count() == w.Sesion().Vueltas().Count(); }, 10000));
    // Both lists are sorted at the screen's pace: compare them once neither has a refresh still to come.
    ASSERT_TRUE(WaitUntil([&] { return !w.TimerPantalla->isActive() && !testigo.TimerPantalla->isActive(); }, 10000));
    const QList<TCoche *> filas = w.CochesLista(), esperadas = testigo.CochesLista();
    ASSERT_EQ(filas.size(), 2);
    ASSERT_EQ(filas.size(), esperadas.size());
    for (int i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(filas[i]->Numero, esperadas[i]->Numero) << i;
        EXPECT_EQ(filas[i]->Vueltas, esperadas[i]->Vueltas) << i;
        EXPECT_NEAR(filas[i]->TiempoTotal, esperadas[i]->TiempoTotal, 1e-9) << i;
    }

    // ... and the timing program's own standings, row by row: place, car, laps and total.
    const QList<FilaKolvar> kolvar = ClasificacionListadoKolvar(dir.file(QStringLiteral("visor.dat")));
    ASSERT_EQ(kolvar.size(), filas.size());
    for (int i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(filas[i]->Posicion, i + 1);
        EXPECT_EQ(filas[i]->Numero, kolvar[i].numero) << "place " << i + 1;
        EXPECT_EQ(filas[i]->Vueltas, kolvar[i].vueltas) << "place " << i + 1;
        EXPECT_EQ(std::llround(filas[i]->TiempoTotal * 86400000), kolvar[i].totalMs) << "place " << i + 1;
    }

    // The recording lies inside the recordings' folder and holds every lap, "-1" and the standings.
    QStringList grabaciones;
    for (QDirIterator it(dir.path(), {QStringLiteral("*.dat")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        grabaciones << it.next();
    grabaciones = grabaciones.filter(QStringLiteral("Kolvar-"));
    // The practice and the race, each in a file of its own.
    ASSERT_EQ(grabaciones.size(), 2) << grabaciones.join(QLatin1Char('\n')).toStdString();
    for (const QString &g : grabaciones)
        EXPECT_EQ(QFileInfo(g).absolutePath(), QFileInfo(dir.file(QStringLiteral("Visor/Datos"))).absoluteFilePath());
    grabaciones = grabaciones.filter(QRegularExpression(QStringLiteral("/Kolvar-____x-[0-9-]+\\.dat$")));
    ASSERT_EQ(grabaciones.size(), 1);
    const QStringList lineas = platform::LoadTextLines(grabaciones[0]);
    const qsizetype fin = lineas.indexOf(QStringLiteral("-1"));
    ASSERT_GE(fin, 0);
    EXPECT_EQ(fin, w.Sesion().Grabacion().Count());
    EXPECT_EQ(lineas.size() - fin - 1, 2);

    TFrmListaVueltas abierta(Opciones());
    abierta.AbrirFichero(grabaciones[0]);
    EXPECT_EQ(abierta.Sesion().Vueltas().Count(), int(fin));
    EXPECT_EQ(abierta.CochesLista().size(), 2);
}

TEST_F(VistaEnVivo, ReconnectsAfterARestartTryingAtMostEveryThreeSeconds)
{
    ASSERT_TRUE(Arrancar()) << kolvar->readAllStandardError().toStdString();
    TFrmListaVueltas w(Opciones());
    w.AutoReconexion = true;
    w.ConectarServidor(QStringLiteral("127.0.0.1"), puerto, QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    ASSERT_TRUE(WaitUntil([&] { return w.Conectado(); }, 10000));
    kolvar->kill();
    kolvar->waitForFinished();
    ASSERT_TRUE(WaitUntil([&] { return w.windowTitle() == QStringLiteral("Desconectado"); }, 10000));
    Settle(7000);  // the port refuses meanwhile
    ASSERT_TRUE(Arrancar()) << kolvar->readAllStandardError().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return w.Conectado(); }, 10000));
    const QList<QDateTime> &intentos = w.Intentos();
    ASSERT_GE(intentos.size(), 3);
    for (qsizetype i = 2; i < intentos.size(); ++i)
        EXPECT_GE(intentos[i - 1].msecsTo(intentos[i]), 2900) << i;
}

TEST_F(VistaEnVivo, ARefusedLogonShowsAndIsNotRetried)
{
    Set(QStringLiteral("REMOTO"), QStringLiteral("Password"), QStringLiteral("otra-clave"));
    ASSERT_TRUE(Arrancar()) << kolvar->readAllStandardError().toStdString();
    TFrmListaVueltas w(Opciones());
    w.AutoReconexion = true;
    w.ConectarServidor(QStringLiteral("127.0.0.1"), puerto, QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    ASSERT_TRUE(WaitUntil([&] { return !w.AutoReconexion; }, 10000));
    Settle(4000);
    EXPECT_EQ(w.Intentos().size(), 1);
    EXPECT_FALSE(w.Conectado());
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral("rechaz"))) << w.windowTitle().toStdString();
}

}  // namespace
}  // namespace viewer
