#include "LapCounterEvents.h"

#include "LapCounterTestSupport.h"
#include "Translate.h"
#include "uAMBDecoder.h"

#include <functional>

using namespace timing;
using namespace lapcountertest;

namespace {

class EventosContador : public ::testing::Test, protected RaceWindowStandIns {
protected:
    void SetUp() override
    {
        // The minimum level is global, so it is cleared before and after each test, lest one
        // test's limit drop another's passings.
        MinimoHitAMB = 0;
        // Half a second of pause, taken off the device's time: a passing at 1234 ms becomes 734 in
        // the log and in the lap.
        carrera.pausa = Dias(500);
    }
    void TearDown() override { MinimoHitAMB = 0; }

    // One string for each lap: origin, transponder, race time, hits and strength. The last two
    // stay 0 for decoders that do not hand them on.
    QStringList Vueltas() const
    {
        QStringList out;
        for (const TVueltaRecibida &v : vueltas.Vueltas)
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(v.origen, v.transponder).arg(v.ms).arg(v.impactos).arg(v.intensidad);
        return out;
    }

    static TDetection Paso(const QString &tx, qint32 ms, qint32 hits = 0, qint32 level = 0, qint32 battery = 0)
    {
        TDetection p;
        p.Transponder = tx;
        p.TimeMs = ms;
        p.Hits = hits;
        p.Level = level;
        p.Battery = battery;
        return p;
    }

    TContextoContador contexto{vista, carrera, vueltas, ajustes, estado, reloj};
    TEventosContador eventos{contexto};
};

TEST_F(EventosContador, DecoderPassingsBecomeRaceTimeLessThePause)
{
    struct Case {
        const char *name;
        std::function<void(TEventosContador &)> fire;
        QString log;
        QString lap;
    };
    // Hits, quality and strength appear in the log while the laps carry 0 for them. The battery
    // value 37 is printed in tenths, as 3.7, and the identity 0x123456789 needs more than 32 bits,
    // so it must not be narrowed on its way.
    const Case cases[] = {
        {"dcd", [](auto &e) { e.DCDDeteccion(Paso("0042", 1234)); }, "3 DCD detection. tx=0042; ms=734", "A 0042 734 0 0"},
        {"ulvo", [](auto &e) { e.UlvoDeteccion(Paso("77", 10500)); }, "3 U-Sec RcTimer detection. tx=77; ms=10000",
         "A 77 10000 0 0"},
        {"parsi", [](auto &e) { e.ParsiDeteccion(Paso("A1", 2500, 4, 90, 37)); },
         "3 Parsi detection. tx=A1; ms=2000; quality=90; hits=4; volt=3.7 ", "A A1 2000 0 0"},
        {"robitronic", [](auto &e) { e.RobitronicDeteccion(QStringLiteral("EasyLap"), Paso("1234567", 900, 7, 55)); },
         "3 EasyLap detection. tx=1234567; ms=400; hits=7; strength=55", "A 1234567 400 0 0"},
        {"ricino", [](auto &e) { e.RicinoRegisterCar(0x123456789LL, 1500); },
         "3 Ricino register Car: 4886718345; 1000 ms; 1500 (Ricino)ms", "A 4886718345 1000 0 0"},
        {"kolvar", [](auto &e) { e.KolvarRegisterCar(26, 1000); }, "3 Kolvar register Car: 26; 500 ms; 1000 ms",
         "A 26 500 0 0"},
        {"mrc", [](auto &e) { e.MRCRegisterCar(QStringLiteral("5"), 700); },
         "3 Mini Race Challenge register Car: 5; 200 ms; 700 (MRC)ms", "A 5 200 0 0"},
        {"speedtx", [](auto &e) { e.SpeedTxDeteccion(QStringLiteral("33"), 800); },
         "3 Speed Transponder detection. tx=33; ms=300", "A 33 300 0 0"},
        {"qelm", [](auto &e) { e.QelmDeteccion(QStringLiteral("9"), 600, 80, 40, 0, 35); },
         "3 Qelm detection. tx=9; ms=100; batteryLevel=80; EngineTemp=40; Crash=0; FetTemp=35", "A 9 100 0 0"},
    };
    for (const Case &c : cases) {
        vista.log.clear();
        vueltas.Vueltas.clear();
        c.fire(eventos);
        // The whole log is compared, so an extra line fails the case as surely as a wrong one.
        EXPECT_EQ(vista.log, QStringList{c.log}) << c.name;
        EXPECT_EQ(Vueltas(), QStringList{c.lap}) << c.name;
    }
}

// The decoders' diagnostic lines and the counter's label read in the chosen language, with the shipped catalogues;
// the numbers and names they carry stay as the decoder sent them.
TEST_F(EventosContador, DiagnosticLinesFollowTheChosenLanguage)
{
    struct Case {
        const char *name;
        std::function<void(TEventosContador &)> fire;
        QString english;
        QString spanish;
    };
    // The inputs are the same for both languages, so only the words may differ. The sync case logs
    // two lines, joined by "|" for the comparison. In the slot case the high half of the value is
    // the lane counted from 0, so 2 is shown as 3.
    const Case cases[] = {
        {"dcd", [](auto &e) { e.DCDDeteccion(Paso("0042", 1234)); }, "3 DCD detection. tx=0042; ms=734",
         QStringLiteral("3 Detección DCD. tx=0042; ms=734")},
        {"robitronic", [](auto &e) { e.RobitronicDeteccion(QStringLiteral("EasyLap"), Paso("1234567", 900, 7, 55)); },
         "3 EasyLap detection. tx=1234567; ms=400; hits=7; strength=55",
         QStringLiteral("3 Detección EasyLap. tx=1234567; ms=400; impactos=7; intensidad=55")},
        {"amb", [](auto &e) { e.AMBDeteccion(Paso("101", 10500, 12, 80, 2), TAMBDecoder::KindAmb); },
         "3 AMB Detection. tx=101; ms=10000; hits=12; level=80; battery=Normal",
         QStringLiteral("3 Detección AMB. tx=101; ms=10000; impactos=12; nivel=80; batería=Normal")},
        {"detector", [](auto &e) { e.DeteccionDetector(6000, (42 << 16) | 15); },
         "3 Detector : DETECTED (tx=42; detection=15 ms; time=5500)",
         "3 Detector : DETECTADO (tx=42; deteccion=15 ms; tiempo=5500)"},
        {"slot", [](auto &e) { e.PistaSlot(7100, (2 << 16) | 0); }, "3 Detector : DETECTED (tx=3; pin state=0)",
         "3 Detector : DETECTADO (tx=3; estado pin=0)"},
        {"sync", [](auto &e) { e.DCDSync(50000); }, "3 Starting DCD message processing|3 SYNC received. Time=50000",
         "3 Empieza el proceso de mensajes DCD|3 SYNC recibido. Tiempo=50000"},
        {"amb lan", [](auto &e) { e.AMBLanListo(77); }, "3 AMB Lan decoder ready to start: 77",
         "3 Decodificador AMB Lan preparado para empezar: 77"},
        {"p3 error", [](auto &e) { e.P3Error(2, 5, QStringLiteral("busy")); },
         "4 AMB P3 error. Decoder: 2; code: 5; msg: busy",
         QStringLiteral("4 Error AMB P3. Decodificador: 2; código: 5; mensaje: busy")},
        {"quinx", [](auto &e) { e.DetectorConectado(); }, "3 Quinx connected", "3 Quinx Conectado"},
    };
    for (const char *idioma : {"en_US", "es"}) {
        // The language is switched while eventos lives on, so its texts have to be translated when
        // they are logged and not once when it is built.
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(idioma)));
        const bool ingles = QByteArray(idioma) == "en_US";
        for (const Case &c : cases) {
            vista.log.clear();
            c.fire(eventos);
            EXPECT_EQ(vista.log.join(QLatin1Char('|')), ingles ? c.english : c.spanish) << idioma << " " << c.name;
        }
        eventos.MostrarEstado(false, QStringLiteral("AMB"));
        // The label joins the status set just before with the noise, so both parts have to be
        // translated.
        eventos.AMBEstado(30);
        const QString etiqueta =
            ingles ? QStringLiteral("Not connected. Noise: 30") : QStringLiteral("Sin conexión. Ruido: 30");
        EXPECT_EQ(vista.etiqueta, etiqueta) << idioma;
    }
    // The other tests compare Spanish texts, so the language is set back for them.
    platform::SetLanguage(QStringLiteral("es"));
}

TEST_F(EventosContador, VetraUsesItsUnitClockOnlyWithTheOption)
{
    carrera.contadorInicio = reloj.counter();
    reloj.advanceMs(2500);
    ajustes.Vetra.UsarCrono = true;
    // With the option on, the unit's own time counts: 90000 less 500 is 89500. With it off, the
    // same call takes the 2500 ms run by the PC clock, giving 2000, and the unit's time is only
    // logged.
    eventos.VetraRegisterCar(12, 90000);
    ajustes.Vetra.UsarCrono = false;
    eventos.VetraRegisterCar(12, 90000);
    EXPECT_EQ(Vueltas(), (QStringList{"A 12 89500 0 0", "A 12 2000 0 0"}));
    EXPECT_EQ(vista.log.last(), "3 Vetra Register Car: 12; 2000 ms; 90000 Vetrams");
}

TEST_F(EventosContador, OrvidIsStampedWithThePcRaceClock)
{
    carrera.contadorInicio = reloj.counter();
    // The microseconds are cut and not rounded: 4321987 is 4321 ms, less 500 gives 3821. The time
    // in the passing itself, 0, is not used.
    reloj.advanceUs(4321987);
    eventos.OrvidDeteccion(Paso("B", 0));
    EXPECT_EQ(Vueltas(), QStringList{"A B 3821 0 0"});
}

TEST_F(EventosContador, APracticeMarksTheCarFoundByItsTransponder)
{
    TCoche *coche = carrera.AgregarCoche(QStringLiteral("0042"), 7);
    carrera.iniciada = true;
    eventos.DCDDeteccion(Paso("0042", 1000));
    // The lap is still recorded during the race; only the practice mark on the car is withheld,
    // which is why two laps are expected further down.
    EXPECT_EQ(coche->Estado, 0) << "not while a race runs";
    carrera.iniciada = false;
    carrera.entrenamiento = true;
    eventos.DCDDeteccion(Paso("0042", 2000));
    EXPECT_EQ(coche->Estado, 1);
    ASSERT_EQ(vueltas.Vueltas.size(), 2);
    EXPECT_EQ(vueltas.Vueltas[1].coche, coche);
    eventos.DCDDeteccion(Paso("0999", 3000));
    EXPECT_EQ(vueltas.Vueltas[2].coche, nullptr) << "unknown transponders reach the lap processor without a car";
}

TEST_F(EventosContador, CronoNetReadingsCountOnlyWhileTheRaceRuns)
{
    // Without a race the reading is logged but gives no lap, so a unit can be tried before the
    // start.
    eventos.CronoNetRegisterCar(QStringLiteral("12345"), 1500);
    EXPECT_TRUE(vueltas.Vueltas.isEmpty());
    EXPECT_TRUE(vista.Tiene("3 CronoNet register Car: 12345; 1000 ms; 1500 ms"));
    carrera.iniciada = true;
    eventos.CronoNetRegisterCar(QStringLiteral("12345"), 1500);
    EXPECT_EQ(Vueltas(), QStringList{"A 12345 1000 0 0"});
}

TEST_F(EventosContador, AmbPassingsPullTheRaceClockEveryTime)
{
    carrera.pausa = 0;
    // The race clock reads 9950 when the decoder says 10000, so the correction is 50 ms. On the
    // second passing both agree, and a correction of 0 is still handed over. The pause is 0 to
    // keep these figures plain.
    carrera.lectura = Dias(9950);
    eventos.AMBDeteccion(Paso("101", 10000, 12, 80, 2), TAMBDecoder::KindAmb);
    carrera.lectura = Dias(20000);
    eventos.AMBDeteccion(Paso("101", 20000, 12, 80, 2), TAMBDecoder::KindAmb);
    EXPECT_EQ(carrera.correcciones, (QList<std::int64_t>{50, 0}));
    EXPECT_EQ(Vueltas(), (QStringList{"A 101 10000 12 80", "A 101 20000 12 80"}));
    EXPECT_TRUE(vista.Tiene("3 AMB Detection. tx=101; ms=10000; hits=12; level=80; battery=Normal"));
}

TEST_F(EventosContador, AmbPassingsUnderTheMinimumLevelAreLoggedAndDropped)
{
    MinimoHitAMB = 50;
    carrera.entrenamiento = true;
    TCoche *coche = carrera.AgregarCoche(QStringLiteral("101"), 1);
    // The limit is compared with the level, 40 against 50, and not with the 3 hits. The lap is
    // dropped, but the car is still looked up, and battery value 3 puts it in state 2.
    eventos.AMBDeteccion(Paso("101", 10500, 3, 40, 3), TAMBDecoder::KindAmb);
    EXPECT_TRUE(vueltas.Vueltas.isEmpty());
    EXPECT_TRUE(vista.Tiene("3 AMB detection under Hit level. tx: 101; ms: 10000; hits: 3; level: 40; battery: 3"));
    EXPECT_EQ(coche->Estado, 2) << "low battery still shows";
}

TEST_F(EventosContador, Amb9200PassingsWaitForTheRace)
{
    // This kind differs from the others: before the race it leaves no line in the log either.
    eventos.AMBDeteccion(Paso("101", 1000), TAMBDecoder::Kind9200);
    EXPECT_TRUE(vueltas.Vueltas.isEmpty());
    EXPECT_TRUE(vista.log.isEmpty());
    carrera.iniciada = true;
    eventos.AMBDeteccion(Paso("101", 1000), TAMBDecoder::Kind9200);
    EXPECT_EQ(vueltas.Vueltas.size(), 1);
}

TEST_F(EventosContador, P3PassingsFollowTheRaceAndTheResendControl)
{
    eventos.P3Paso(1, false, QStringLiteral("2001"), 5000, 90, 20, false, 12.5);
    EXPECT_TRUE(vueltas.Vueltas.isEmpty()) << "no race";
    carrera.iniciada = true;
    ajustes.AMBP3.ResendControl = true;
    // The second argument marks a resend. With the control on it is logged with resend=1 and
    // dropped; with the control off the same passing counts.
    eventos.P3Paso(1, true, QStringLiteral("2001"), 5000, 90, 20, false, 12.5);
    EXPECT_TRUE(vueltas.Vueltas.isEmpty()) << "a resend is dropped while the control is on";
    EXPECT_TRUE(vista.Tiene("3 AMB P3 Detection. tx=2001; ms=4500; hits=20; level=90; battery=12.5; resend=1"));
    ajustes.AMBP3.ResendControl = false;
    eventos.P3Paso(1, true, QStringLiteral("2001"), 5000, 90, 20, false, 12.5);
    EXPECT_EQ(Vueltas(), QStringList{"A 2001 4500 20 90"});
    MinimoHitAMB = 100;
    // Not a resend this time: it is the level of 90, under the new minimum of 100, that drops it,
    // so the lap count stays at 1.
    eventos.P3Paso(1, false, QStringLiteral("2001"), 6000, 90, 20, true, 11.0);
    EXPECT_EQ(vueltas.Vueltas.size(), 1);
    EXPECT_TRUE(vista.Tiene("4 AMB detection under Hit level. tx: 2001; ms: 5500; hits: 20; level: 90; lowbat: 1; "
                            "battery: 11.0; resend: 0"));
    // Four passings were fired in this test, and three of them leave this trace line.
    EXPECT_EQ(vista.Con("6 ms: ").size(), 3);
}

TEST_F(EventosContador, KyoshoRecordsCountOnlyWhileTheRaceRuns)
{
    TThreadLapData dato;
    dato.Transponder = QStringLiteral("3F2A");
    dato.TimeMs = 2500;
    dato.Hits = 9;
    eventos.DeteccionKyosho(dato);
    EXPECT_TRUE(vueltas.Vueltas.isEmpty());
    // The hits are logged, but the lap made later carries 0 for them.
    EXPECT_TRUE(vista.Tiene("3 Kyosho IC Tag Detection. tx=3F2A; ms=2000; hits=9"));
    carrera.iniciada = true;
    eventos.DeteccionKyosho(dato);
    EXPECT_EQ(Vueltas(), QStringList{"A 3F2A 2000 0 0"});
}

TEST_F(EventosContador, DetectorAndSlotMessagesCarryTheirTransponders)
{
    // The value packs the transponder in the high 16 bits and the duration in the low 16: here 42
    // and 15 ms. Its time loses the pause like any other, 6000 to 5500.
    eventos.DeteccionDetector(6000, (42 << 16) | 15);
    EXPECT_TRUE(vista.Tiene("3 Detector : DETECTADO (tx=42; deteccion=15 ms; tiempo=5500)"));
    // For a slot lane the high half is the lane counted from 0 and the low half the pin state:
    // this is lane 3 switching on, which makes a lap, and the next call is the same lane switching
    // off, which is only logged.
    eventos.PistaSlot(7000, (2 << 16) | 1);
    eventos.PistaSlot(7100, (2 << 16) | 0);
    EXPECT_TRUE(vista.Tiene("3 Detector : DETECTADO (tx=3; estado pin=0)"));
    EXPECT_EQ(Vueltas(), (QStringList{"A 42 5500 0 0", "A 3 6500 0 0"})) << "the off state is no passing";
}

// Cars driven over the line before a race's start pass the transponder check, with no practice before it.
TEST_F(EventosContador, APassingWhileTheClockStandsBeforeARaceChecksTheCar)
{
    TCoche *coche = carrera.AgregarCoche(QStringLiteral("0042"), 7);
    TCoche *otro = carrera.AgregarCoche(QStringLiteral("0043"), 8);
    // Neither iniciada nor entrenamiento is set, and that alone is enough for the car to be marked
    // as seen.
    eventos.DCDDeteccion(Paso("0042", 1000));
    EXPECT_EQ(coche->Estado, 1);
    EXPECT_EQ(otro->Estado, 0) << "a car not seen stays unchecked";
    eventos.AMBDeteccion(Paso("0043", 1200, 10, 200, 3), 0);
    EXPECT_EQ(otro->Estado, 2) << "checked, with its low battery";
}

// The own network counter and RiCino either start their unit's clock again with the start order or keep their own.
// A passing stamped ahead of the race clock in the first seconds is held: a later passing within the race clock
// shows that the clock started again and the held one (of the unit's previous clock) is dropped; a unit whose times
// stay ahead once the start is past keeps its own clock: its times are put on the race clock, by the least delayed
// passing seen (a passing cannot arrive before it was stamped), and what was held goes on in order. A passing
// stamped before the start order (it crossed as the order left) is then no passing of the race. A unit in step with
// the race clock is never held.
TEST_F(EventosContador, AUnitsClockIsTheRaceClockOnceItShowsWhichClockItKeeps)
{
    // Without a pause the laps show the converted times as they are, and the offsets below can be
    // followed directly.
    carrera.pausa = 0;
    struct Unidad {
        const char *nombre;
        std::function<void(TEventosContador &, int, qint32)> paso;
    } unidades[] = {{"kolvar", [](auto &e, int tx, qint32 ms) { e.KolvarRegisterCar(tx, ms); }},
                    {"ricino", [](auto &e, int tx, qint32 ms) { e.RicinoRegisterCar(tx, ms); }}};
    for (const Unidad &u : unidades) {
        SCOPED_TRACE(u.nombre);
        // Starts another race on the same eventos, so nothing learnt about the unit's clock may
        // carry over. iniciada stays true from one race to the next, so the new contadorInicio is
        // what sets them apart; the 60 s in between keep the starts well separated.
        const auto salida = [&] {
            vueltas.Vueltas.clear();
            vista.log.clear();
            reloj.advanceMs(60000);
            carrera.contadorInicio = reloj.counter();
            carrera.iniciada = true;
        };
        // The unit started its clock again: the passing stamped 150.5 s on the old one goes.
        salida();
        reloj.advanceMs(10);
        // The race clock stands at 10 ms, so a stamp of 150547 lies ahead of it and is held
        // instead of being counted or dropped at once.
        u.paso(eventos, 26, 150547);
        EXPECT_TRUE(vueltas.Vueltas.isEmpty());
        reloj.advanceMs(6500);
        // At 6510 ms of the race a stamp of 6500 is possible on the race clock, which settles that
        // the unit started again: this passing counts and the held one goes.
        u.paso(eventos, 26, 6500);
        EXPECT_EQ(Vueltas(), QStringList{"A 26 6500 0 0"});
        EXPECT_EQ(vista.Con(QStringLiteral("previous clock")),
                  QStringList{"4 Passing on the lap counter's previous clock dropped: 26; 150547 ms"});

        // Passings, each after some ms of the race clock: transponder and the unit's time.
        struct Paso {
            int tras, tx;
            qint32 ms;
        };
        const auto pasan = [&](std::initializer_list<Paso> pasos) {
            for (const Paso &p : pasos) {
                reloj.advanceMs(p.tras);
                u.paso(eventos, p.tx, p.ms);
            }
        };
        // A unit that keeps its own clock (200 s at the race's start): its passings on the race clock, in order.
        salida();
        // Stamp less race clock gives 200100 - 100 = 200000 for the first and 201297 - 1300 =
        // 199997 for the second. A delay can only make this difference smaller, so the largest is
        // the nearest to the unit's time at the start.
        pasan({{100, 26, 200100}, {1200, 27, 201297}});  // the second 3 ms on its way
        EXPECT_TRUE(vueltas.Vueltas.isEmpty());
        // At 3600 ms the unit is still ahead, which settles that it keeps its own clock. The two
        // held passings come out first, with 200000 taken off each: 100, 1297 and then 3600.
        pasan({{2300, 26, 203600}});
        EXPECT_EQ(Vueltas(), (QStringList{"A 26 100 0 0", "A 27 1297 0 0", "A 26 3600 0 0"}));
        reloj.advanceMs(5000);
        // The race clock stands at 8600 ms, and the passing goes through at once with the offset
        // already known, not one worked out from its own 3 ms of delay.
        u.paso(eventos, 27, 208597);
        EXPECT_EQ(Vueltas().last(), QStringLiteral("A 27 8597 0 0")) << "known for the rest of the race";
        EXPECT_TRUE(vista.Con(QStringLiteral("previous clock")).isEmpty());
        EXPECT_EQ(vista.Con(QStringLiteral("own clock")),
                  QStringList{"3 The lap counter keeps its own clock: its time 200000 ms is the race's start"});

        // Stamped 300 ms before the start order, delivered 5 ms after it: no passing of the race.
        salida();
        // The differences are 499695, 500000 and 499995, so the start lies at 500000. The first
        // stamp then falls at -300 ms and is dropped, while the others become 405 and 3100. The
        // early passing can be told apart only after the offset is known, so it is held like the
        // rest.
        pasan({{5, 26, 499700}, {400, 27, 500405}, {2700, 28, 503100}});
        EXPECT_EQ(Vueltas(), (QStringList{"A 27 405 0 0", "A 28 3100 0 0"}));
        EXPECT_EQ(vista.Con(QStringLiteral("before the start order")),
                  QStringList{"4 Passing stamped before the start order dropped: 26; -300 ms"});

        // A unit in step with the race clock is never held.
        salida();
        reloj.advanceMs(700);
        // The stamp equals the race clock and is not ahead of it, so the lap is there as soon as
        // the call returns.
        u.paso(eventos, 26, 700);
        EXPECT_EQ(Vueltas(), QStringList{"A 26 700 0 0"});
    }
    carrera.iniciada = false;
}

TEST_F(EventosContador, SlotPassingsLeaveThePracticeRunStateAlone)
{
    carrera.entrenamiento = true;
    TCoche *coche = carrera.AgregarCoche(QStringLiteral("1"), 1);
    // The high half is 0, which is lane 1, the transponder of the car just added: the car exists
    // and a practice runs, yet its state must not change.
    eventos.PistaSlot(1000, 1);
    EXPECT_EQ(coche->Estado, 0);
    EXPECT_EQ(vueltas.Vueltas.size(), 1);
}

TEST_F(EventosContador, ReadinessStartsTheClock)
{
    eventos.Listo(QStringLiteral("Starting Ulvo message processing"), QStringLiteral("U-Sec RcTimer lapcounter"));
    eventos.DCDSync(50000);
    eventos.AMBLanListo(77);
    eventos.CronoNetListoParaEmpezar(0);
    eventos.AMBRelojReiniciado(TAMBDecoder::KindAmb);
    // The first four calls start the clock once each. The fifth, a clock reset from the other
    // decoder kind, adds nothing.
    EXPECT_EQ(carrera.relojArrancado, 4) << "the AMB clock reset starts the clock only for the AMB 9200";
    eventos.AMBRelojReiniciado(TAMBDecoder::Kind9200);
    EXPECT_EQ(carrera.relojArrancado, 5);
    // Only the first five lines are compared; what the two clock resets log is left open here.
    EXPECT_EQ(vista.log.mid(0, 5),
              (QStringList{"3 Starting Ulvo message processing", "3 Starting DCD message processing",
                           "3 SYNC received. Time=50000", "3 AMB Lan decoder ready to start: 77",
                           "3 CronoNet decoder ready to start: 0"}));
    EXPECT_EQ(vista.estados.mid(0, 2), (QStringList{"on U-Sec RcTimer lapcounter", "on DirtChamp Design"}));
}

TEST_F(EventosContador, NoiseIsShownAndWarnsAboveTheLimit)
{
    eventos.MostrarEstado(true, QStringLiteral("AMB"));
    ajustes.AMB.AvisoNoise = QStringLiteral("40");
    // 30 is under the limit of 40 and only shown; 45 is over it and turns the warning on. The
    // limit is kept as text in the options.
    eventos.AMBEstado(30);
    EXPECT_EQ(vista.etiqueta, "AMB. Noise: 30");
    EXPECT_FALSE(vista.aviso);
    eventos.AMBEstado(45);
    EXPECT_TRUE(vista.aviso);
    EXPECT_EQ(eventos.RuidoDecodificador, 45);
    ajustes.AMB.AvisoNoise = QStringLiteral("0");
    // Even 99 has to clear the warning left on by the call before, since 0 means no limit and not
    // the lowest one.
    eventos.AMBEstado(99);
    EXPECT_FALSE(vista.aviso) << "a limit of 0 never warns";
}

TEST_F(EventosContador, DetectorAlarmsAndErrorsFollowTheOptions)
{
    ajustes.Quinx.MostrarAlarmas = false;
    // The alarm is fired with its option off and the error with its option on, so the single line
    // in the log shows that each option governs its own message.
    eventos.AlarmaDetector(100, 3);
    ajustes.Quinx.MostrarErrores = true;
    eventos.ErrorDetector(200, 4);
    EXPECT_EQ(vista.log, QStringList{"4 Detector ERROR: 200 ms., 4"});
}

TEST_F(EventosContador, DetectorConnectionSetsTheSharedFlag)
{
    ajustes.QuinxUSB.Activar = true;
    eventos.DetectorConectado();
    // The connection is noted in two places, in eventos and in the window's view, and both have to
    // follow each change.
    EXPECT_TRUE(eventos.QuinxUSBConectado);
    EXPECT_TRUE(vista.quinxConectado);
    eventos.DetectorDesconectado();
    EXPECT_FALSE(eventos.QuinxUSBConectado);
    EXPECT_FALSE(vista.quinxConectado);
    EXPECT_EQ(vista.estados, (QStringList{"on Quinx", "off Quinx"}));
    EXPECT_EQ(vista.log, (QStringList{"3 Quinx Conectado", "3 Quinx desconectado"}));
}

TEST_F(EventosContador, DecoderStatusValuesGoToTheirDisplays)
{
    eventos.ParsiEntorno(QStringLiteral("1"), QStringLiteral("21.5"));
    // Only the reading numbered "1" goes to the temperature display; the later "2" must leave 21.5
    // standing.
    eventos.ParsiEntorno(QStringLiteral("2"), QStringLiteral("80"));
    EXPECT_EQ(vista.temperatura, "21.5");
    // 3723004 ms is 1 h, 2 min, 3 s and 4 ms, so every field of the printed time is checked,
    // leading zeros included.
    eventos.QelmReloj(77, Dias(3723004));
    EXPECT_TRUE(vista.Tiene("3 Qelm clock: 01:02:03.004; battery: 77"));
    eventos.P3Error(5, 3, QStringLiteral("bad"));
    EXPECT_TRUE(vista.Tiene("4 AMB P3 error. Decoder: 5; code: 3; msg: bad"));
}

}  // namespace
