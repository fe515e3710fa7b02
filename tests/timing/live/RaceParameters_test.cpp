#include "KolvarTest.h"
#include "RaceParameters.h"
#include "uConfig.h"
#include "uIdiomas.h"
#include "uListaVueltas.h"

#include <memory>
#include <vector>

using namespace timing;

TEST(RaceParameters, LeaderLapsOnlyGrowAndShowTheRaceLapsInARaceByLaps)
{
    RaceParameters p;
    p.PracticaPorPiloto = false;
    EXPECT_TRUE(p.NuevasVueltasLider(1000));
    EXPECT_EQ(p.TextoVueltasLider(), QStringLiteral("1000 ")) << "a blank after 999";
    EXPECT_FALSE(p.NuevasVueltasLider(999));
    EXPECT_EQ(p.VueltasLider, 1000);
    p.VueltasLider = -1;
    p.TipoDuracion = 1;
    p.VueltasCarrera = 25;
    EXPECT_TRUE(p.NuevasVueltasLider(3));
    EXPECT_EQ(p.TextoVueltasLider(), QStringLiteral("3 / 25"));
    p.PracticaPorPiloto = true;
    EXPECT_EQ(p.TextoVueltasLider(), QStringLiteral("3"));
}

TEST(RaceParameters, LapFontSizes)
{
    struct Caso {
        int vueltas, ventana, monitor;
    };
    for (const Caso c : {Caso{99, 25, 50}, Caso{RaceParameters::SinLimiteVueltas, 25, 50}, Caso{100, 20, 35},
                         Caso{999, 20, 35}, Caso{1000, 15, 25}}) {
        const TTamanosVueltas t = RaceParameters::TamanosVueltas(c.vueltas);
        EXPECT_EQ(t.ventana, c.ventana) << c.vueltas;
        EXPECT_EQ(t.monitor, c.monitor) << c.vueltas;
    }
}

TEST(RaceParameters, LapTimeFormatDropsMinutesUnderFiftySecondsButKeepsTheLongRaceFormat)
{
    RaceParameters p;
    p.AjustarFormatoTiempos(49.9 / 86400, false);
    EXPECT_EQ(p.FormatoVuelta, QStringLiteral("s.zzz"));
    EXPECT_EQ(p.FormatoVueltaVacio, QStringLiteral("-.---"));
    p.AjustarFormatoTiempos(50.0 / 86400, false);
    EXPECT_EQ(p.FormatoVuelta, QStringLiteral("nn:ss.zzz"));
    p.AjustarFormatoTiempos(10.0 / 86400, true);
    EXPECT_EQ(p.FormatoVuelta, QStringLiteral("h:nn:ss")) << "never cut to \":ss\"";
    EXPECT_EQ(p.FormatoVueltaVacio, QStringLiteral("--:--:--"));
}

TEST(RaceParameters, TimeToFinish)
{
    RaceParameters p;
    EXPECT_TRUE(p.LeerTiempoParaTerminar(QStringLiteral("90,5")));
    EXPECT_DOUBLE_EQ(p.TiempoParaTerminar * 86400, 90.5);
    EXPECT_FALSE(p.LeerTiempoParaTerminar(QStringLiteral("abc")));
    EXPECT_EQ(p.TiempoParaTerminar, 0);
}

TEST(RaceParameters, DurationFromEditorsAndBack)
{
    const double d = RaceParameters::DuracionEditores(QStringLiteral("25"), QStringLiteral("x"), QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(d * 86400, 25 * 3600 + 30);
    const THorasMinutosSegundos p = RaceParameters::PartesDuracion(d);
    EXPECT_EQ(p.horas, 25) << "whole days count as hours";
    EXPECT_EQ(p.minutos, 0);
    EXPECT_EQ(p.segundos, 30);
}

TEST(RaceParameters, RaceFileBaseName)
{
    RaceParameters p;
    EXPECT_TRUE(p.AsignarFicheroCarrera(QStringLiteral("/r/final.rcf")));
    EXPECT_EQ(p.FicheroCarreraBase, QStringLiteral("/r/final"));
    EXPECT_FALSE(p.AsignarFicheroCarrera(QStringLiteral("/r/final.rcf"))) << "the same race keeps its log";
    EXPECT_FALSE(p.AsignarFicheroCarrera(QString()));
    EXPECT_TRUE(p.FicheroCarreraBase.isEmpty());
}

TEST(RaceParameters, DurationInWords)
{
    EXPECT_EQ(RaceParameters::TextoDuracion({1, 30, 0}, nullptr), QStringLiteral("1 hora 30 minutos."));
    EXPECT_EQ(RaceParameters::TextoDuracion({0, 1, 1}, nullptr), QStringLiteral(" 1 minuto 1 segundo."));
    TTTSlanguage ingles;
    ingles.minuto = QStringLiteral("minute");
    ingles.minutos = QStringLiteral("minutes");
    EXPECT_EQ(RaceParameters::TextoDuracion({0, 5, 0}, &ingles), QStringLiteral(" 5 minutes."));
}

namespace {

// A car with laps of the given seconds, its lists kept as the lap processor keeps them.
class CocheConVueltas {
public:
    CocheConVueltas(std::initializer_list<double> segundos, const ReglasClasificacion &reglas)
    {
        vueltas.Reglas = reglas;
        int n = 0;
        double total = 0;
        for (double s : segundos) {
            auto *v = new TVueltaCorredor;
            v->Coche = &coche;
            v->NumeroVuelta = ++n;
            v->TiempoVuelta = s / 86400;
            total += v->TiempoVuelta;
            v->TiempoTotal = total;
            vueltas.AgregarVuelta(v);
            ++coche.Vueltas;
        }
    }
    ~CocheConVueltas() { vueltas.Clear(); }
    TCoche coche;
    TListaVueltas vueltas;
};

}  // namespace

TEST(RaceParameters, QualifyingLapWithThreeBestLapsNotConsecutive)
{
    TConfiguracion config;
    config.BestLapCount = 3;
    config.BestLapConsecutive = false;
    ReglasClasificacion reglas{1, 3, 0, false};
    CocheConVueltas c({30, 20, 25, 22, 40}, reglas);
    c.coche.VueltaMejor = 2;
    RaceParameters p;
    p.ModoClasificacion = 1;
    TVueltaCorredor igualTercera;
    igualTercera.Coche = &c.coche;
    igualTercera.NumeroVuelta = 6;
    igualTercera.TiempoVuelta = 25.0 / 86400;
    EXPECT_TRUE(p.EsVueltaClasificatoria(&igualTercera, config)) << "equal to the third fastest";
    igualTercera.TiempoVuelta = 25.5 / 86400;
    EXPECT_FALSE(p.EsVueltaClasificatoria(&igualTercera, config));
    EXPECT_TRUE(p.EsVueltaClasificatoria(c.vueltas[1], config)) << "the car's best lap";
    EXPECT_FALSE(p.EsVueltaClasificatoria(nullptr, config));
    p.ModoClasificacion = 0;
    EXPECT_FALSE(p.EsVueltaClasificatoria(c.vueltas[2], config));
}
