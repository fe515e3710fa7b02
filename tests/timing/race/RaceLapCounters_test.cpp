#include "RaceLapCounters.h"

#include "InterfacesContador.h"
#include "LapCounterTestSupport.h"
#include "uAMBDecoder.h"

#include <functional>

using namespace timing;
using namespace lapcountertest;

namespace {

// An interface is spared the start's transponder question exactly when a passing with the clock stopped marks no car:
// then no car can be seen at the line before the start.
TEST(ContadoresCarrera, TheTransponderCheckIsSkippedOnlyByInterfacesThatShowNoCarBeforeTheClockRuns)
{
    RaceWindowStandIns s;
    TInterfacesContador interfaces(s.vista, s.carrera, s.vueltas, nullptr, s.ajustes, s.estado, s.reloj);
    TContadoresCarrera contadores(interfaces);
    TEventosContador &e = interfaces.Eventos;
    s.carrera.entrenamiento = true;
    TCoche *coche = s.carrera.AgregarCoche(QStringLiteral("1"), 1);
    TDetection paso;
    paso.Transponder = QStringLiteral("1");
    paso.TimeMs = 1000;
    paso.Hits = 10;
    paso.Level = 200;
    TThreadLapData kyosho;
    kyosho.Transponder = QStringLiteral("1");
    struct Caso {
        const char *nombre;
        AjusteBool &activar;
        std::function<void()> pasar;
    };
    TAjustesContadores &a = s.ajustes;
    const Caso casos[] = {
        {"AMB", a.AMB.Activar, [&] { e.AMBDeteccion(paso, 0); }},
        {"AMB 9200", a.AMB9200.Activar, [&] { e.AMBDeteccion(paso, TAMBDecoder::Kind9200); }},
        {"AMB P3", a.AMBP3.Activar, [&] { e.P3Paso(1, false, QStringLiteral("1"), 1000, 200, 10, false, 0); }},
        {"Kyosho", a.Kyosho.Activar, [&] { e.DeteccionKyosho(kyosho); }},
        {"CronoNet", a.CronoNet.Activar, [&] { e.CronoNetRegisterCar(QStringLiteral("1"), 1000); }},
        {"DCD", a.DCD.Activar, [&] { e.DCDDeteccion(paso); }},
        {"RiCino", a.Ricino.Activar, [&] { e.RicinoRegisterCar(1, 1000); }},
        // Lane 1 on: lanes carry no transponder to check.
        {"slot lanes", a.Slot.Activar, [&] { e.PistaSlot(1000, 1); }},
    };
    for (const Caso &caso : casos) {
        caso.activar = true;
        coche->Estado = 0;
        caso.pasar();
        EXPECT_EQ(contadores.VerificaAntesDeSalida(), coche->Estado != 0) << caso.nombre;
        caso.activar = false;
    }
}

}  // namespace
