#include "PruebaTestSupport.h"
#include "uEnvioWeb.h"

#include <QDir>
#include <QFile>

namespace {

// The account window as the race window reaches it: every call recorded in order.
class EnvioGrabado : public manager::TEnvioWeb {
public:
    void MostrarCuenta() override {}
    void MostrarEnvioCampeonato(const manager::TCampeonato &, const QString &, const QList<manager::TPruebaEnvio> &) override {}
    void MostrarEnvioEvento(const manager::TEvento &, const QList<manager::TPruebaEnvio> &) override {}
    void PublicarCampeonatoSiNuevo(const manager::TCampeonato &c, const QString &) override { llamadas << "campeonato " + c.nombre; }
    void PublicarEventoSiNuevo(const manager::TEvento &) override { llamadas << QStringLiteral("evento"); }
    bool SubirAutomaticamente() const override { return true; }
    bool EnviarPrueba(const QString &nombre, int, bool conSeries) override
    {
        // The entry is added before the throw, so a failed upload still shows in llamadas.
        // conSeries is printed as a number: "prueba Open 0" means false.
        llamadas << QStringLiteral("prueba %1 %2").arg(nombre).arg(conSeries);
        if (fallar)
            throw platform::Exception(QStringLiteral("network down"));
        return true;
    }
    void EnviarSerie(const QString &fichero, const QString &, const QDate &, const QUuid &, int carreraId) override
    {
        llamadas << QStringLiteral("serie %1 %2").arg(carreraId).arg(QFileInfo(fichero).fileName());
    }
    QStringList llamadas;
    bool fallar = false;
};

class EnvioResultados : public testsupport::PruebaVentana {
protected:
    void SetUp() override
    {
        PruebaVentana::SetUp();
        // The global does not own envio, a member of the fixture. TearDown clears it before the
        // base class takes the rest down, so nothing can reach the object afterwards.
        manager::EnvioWeb = &envio;
    }
    void TearDown() override
    {
        manager::EnvioWeb = nullptr;
        PruebaVentana::TearDown();
    }
    EnvioGrabado envio;
};

TEST_F(EnvioResultados, ChampionshipRaceAndRunGoInOrderAndARunWithoutFileIsNotSent)
{
    manager::TCampeonato c;
    c.nombre = QStringLiteral("Liga");
    c.Grabar(db());
    auto p = Carrera(QStringLiteral("Open"), &c);
    auto v = Ventana(p->prueba_id);
    const QString carpeta = manager::CarpetaPruebaCreada(v->Prueba());
    QFile f(QDir(carpeta).filePath(QStringLiteral("41.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
    f.close();

    v->EnviarResultadosWeb(41);
    // Run 42 has no 42.json in the race's folder. Championship and race are sent again, but no
    // "serie" entry follows, which makes five entries in all.
    v->EnviarResultadosWeb(42);
    EXPECT_EQ(envio.llamadas, (QStringList{QStringLiteral("campeonato Liga"), QStringLiteral("prueba Open 0"),
                                           QStringLiteral("serie 41 41.json"), QStringLiteral("campeonato Liga"),
                                           QStringLiteral("prueba Open 0")}));
}

TEST_F(EnvioResultados, AFailedUploadIsReportedNotSent)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto v = Ventana(p->prueba_id);
    envio.fallar = true;
    EXPECT_THROW(v->EnviarResultadosWeb(41), std::exception);
    // The race has no championship, so its upload comes first. The single entry shows that nothing
    // was sent after the failure.
    EXPECT_EQ(envio.llamadas, QStringList{QStringLiteral("prueba Open 0")});
}

}  // namespace
