// The manager's pipe against the real timing program, in a runtime folder of the test's own.
#include "uConexionKolvar.h"

#include "DatosTestSupport.h"
#include "PipeTestSupport.h"
#include "SingleInstance.h"

#include <QProcess>

using manager::TConexionKolvar;
using pipetest::WaitUntil;

namespace {

class HostAvisos : public manager::TConexionKolvarHost {
public:
    void MostrarAviso(const QString &texto) override { avisos << texto; }
    void FinDeteccion() override { ++finesDeteccion; }
    void ActualizarCarrera(int, int, bool) override {}
    void ActualizarInscripcion(const QString &) override {}
    void FinInscripcion(const QString &) override {}
    void SiguienteCarrera(int) override {}
    QStringList avisos;
    int finesDeteccion = 0;
};

class KolvarReal : public ::testing::Test {
protected:
    KolvarReal()
    {
        ini = folder.dir.file(QStringLiteral("timing.ini"));
        QFile::copy(testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini"), ini);
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        platform::IniFile(ini).writeString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"),
                                           folder.DataFolder());
        // A database that exists: the timing program asks before creating one outside its default folder.
        folder.CreateDatabase();
    }
    ~KolvarReal() override { Parar(); }

    bool Arrancar()
    {
        kolvar = std::make_unique<QProcess>();
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        kolvar->setProcessEnvironment(entorno);
        kolvar->start(QStringLiteral(KOLVAR_PROGRAM), {QStringLiteral("-ini"), ini});
        return kolvar->waitForStarted() &&
               WaitUntil([] { return platform::SingleInstance::IsRunning(QStringLiteral("kolvar")); }, 60000);
    }
    void Parar()
    {
        if (!kolvar)
            return;
        kolvar->kill();
        kolvar->waitForFinished();
        kolvar.reset();
    }

    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    QString ini;
    std::unique_ptr<QProcess> kolvar;
    HostAvisos host;
};

TEST_F(KolvarReal, ConnectsGetsRefusalsWholeAndReconnectsAfterARestart)
{
    TConexionKolvar conexion(host, false);
    conexion.PipeReconnect().setInterval(100);
    EXPECT_FALSE(conexion.CheckPipe());
    ASSERT_TRUE(Arrancar());
    ASSERT_TRUE(WaitUntil([&] { return conexion.Conectado(); }, 20000)) << kolvar->readAllStandardError().toStdString();

    const QString fichero = folder.dir.write(QStringLiteral("no-race.txt"), "x");
    ASSERT_TRUE(conexion.PipeKolvar().Send(QStringLiteral("race:") + fichero));
    ASSERT_TRUE(WaitUntil([&] { return !host.avisos.isEmpty(); }, 20000));
    EXPECT_TRUE(host.avisos.first().startsWith(QStringLiteral("Error:"))) << host.avisos.first().toStdString();
    EXPECT_TRUE(host.avisos.first().contains(fichero));
    EXPECT_EQ(host.finesDeteccion, 1);

    Parar();
    ASSERT_TRUE(WaitUntil([&] { return !conexion.Conectado(); }, 10000));
    ASSERT_TRUE(Arrancar());
    EXPECT_TRUE(WaitUntil([&] { return conexion.Conectado(); }, 20000));
}

TEST_F(KolvarReal, NoPipeRetryNeverConnectsByItself)
{
    TConexionKolvar conexion(host, true);
    conexion.PipeReconnect().setInterval(100);
    EXPECT_FALSE(conexion.CheckPipe());
    ASSERT_TRUE(Arrancar());
    pipetest::Settle(1500);
    EXPECT_FALSE(conexion.Conectado());
    // A launch still connects when it needs to.
    EXPECT_TRUE(WaitUntil([&] { return conexion.CheckPipe(); }, 20000));
}

}  // namespace
