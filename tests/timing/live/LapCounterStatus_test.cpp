#include "KolvarTest.h"
#include "LapCounterStatus.h"
#include "SpeechText.h"

#include <memory>
#include <vector>

using namespace timing;

TEST(LapCounterStatus, StatusText)
{
    EXPECT_EQ(TextoEstadoContador(true, QStringLiteral("RiCino"), false), QStringLiteral("RiCino"));
    EXPECT_EQ(TextoEstadoContador(true, QStringLiteral("RiCino"), true), QStringLiteral("RiCino DEBUG MODE"));
    EXPECT_EQ(TextoEstadoContador(false, QStringLiteral("RiCino"), true), QStringLiteral("Sin conexión"));
}

TEST(LapCounterStatus, ClockNoticeMovesTheRaceClockToTheDetectorsTime)
{
    EXPECT_EQ(CorreccionRelojDetector(10000, 9950), 50);
    EXPECT_EQ(CorreccionRelojDetector(12000, 12000), 0);
}

namespace {
class Salida {
public:
    explicit Salida(std::initializer_list<int> posiciones)
    {
        for (int p : posiciones) {
            coches_.push_back(std::make_unique<TCoche>());
            coches_.back()->PosicionSalida = p;
            coches_.back()->Dorsal = p * 10;
            lista.append(coches_.back().get());
        }
    }
    TListaCoches lista;

private:
    std::vector<std::unique_ptr<TCoche>> coches_;
};
}  // namespace

TEST(LapCounterStatus, StaggeredStartWithAGapInTheStartPositionsStillEnds)
{
    Salida s{1, 2, 4};
    StaggeredStart salida;
    struct Esperado {
        int dorsal;
        bool completa;
    };
    const Esperado pasos[] = {{10, false}, {20, false}, {0, false}, {40, true}};
    for (const Esperado &e : pasos) {
        const StaggeredStart::Paso p = salida.Tick(s.lista);
        EXPECT_EQ(p.coche ? p.coche->Dorsal : 0, e.dorsal) << salida.SalidaActual();
        EXPECT_EQ(p.completa, e.completa) << salida.SalidaActual();
    }
}

TEST(LapCounterStatus, StaggeredStartCompletesOnTheLastCar)
{
    Salida s{1, 2};
    StaggeredStart salida;
    EXPECT_FALSE(salida.Tick(s.lista).completa);
    EXPECT_TRUE(salida.Tick(s.lista).completa);
    salida.Reiniciar();
    EXPECT_EQ(salida.Tick(s.lista).coche->Dorsal, 10);
}

TEST(SpeechText, PlaceholdersAreFilledAndOtherPercentSignsStay)
{
    const TValoresLocucion v{QStringLiteral("Ana"), QStringLiteral("20 segundos"), QStringLiteral("GT")};
    struct Caso {
        const char *plantilla, *esperado;
    };
    const Caso casos[] = {
        {"Sale %s", "Sale Ana"},
        {"%s en %t", "Ana en 20 segundos"},
        {"Mejor de {{class}}: %s", "Mejor de GT: Ana"},
        {"100% %d %s %", "100% %d Ana %"},
        {"%%s", "%Ana"},
        {"{{clase}} {{class", "{{clase}} {{class"},
        {"", ""},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RellenarTextoLocucion(QString::fromUtf8(c.plantilla), v), QString::fromUtf8(c.esperado))
            << c.plantilla;
}
