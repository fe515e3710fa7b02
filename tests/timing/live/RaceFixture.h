/*
 * Builds a finished race by hand, so that exports and saving can be tested without timing one. The
 * constructor fills the definition, adds the cars to it, adds laps that point to those cars, and
 * then writes the standings onto the cars. Nothing here is calculated, so whoever changes a lap
 * must also change the matching figures in Standing and Datos. Datos lends pointers into the
 * fixture, which therefore has to outlive what it returns.
 */
#pragma once

// A small finished race for the document and saving tests: three cars, seven laps, standings filled in as the
// classification leaves them. The second car's driver has a name that every format must escape.

#include "ResultExports.h"
#include "uConfig.h"
#include "uListaVueltas.h"

#include <QDir>

namespace livetest {

// Times are kept as fractions of a day: 43.2 s becomes 0.0005.
inline double S(double seconds) { return seconds / 86400.0; }

// Quotes, angle brackets, ampersand, backslash and apostrophe each mean something in HTML, JSON or
// SQL.
inline const QString NombreDificil = QStringLiteral("Bob \"Quick\" <&> \\ O'Neil");

class RaceFixture {
public:
    explicit RaceFixture(timing::ServiciosCarrera servicios = {}) : config(std::move(servicios))
    {
        config.description = QStringLiteral("Final A");
        config.className = QStringLiteral("1/10 \"Touring\"");
        config.eventName = QStringLiteral("Spring Cup");
        config.championshipName = QStringLiteral("Regional");
        config.raceName = QStringLiteral("Round 2");
        config.heatName = QStringLiteral("Final A");
        config.leg = 1;
        config.race = 3;
        config.run = 57;
        config.manager = timing::TConfiguracion::Kolgest;

        // Within each car the dorsal, number, driver and start position all differ, so an export
        // that swaps two columns shows up.
        ana = Car(7, 1, 11, QStringLiteral("Ana"), 2);
        bob = Car(3, 2, 12, NombreDificil, 1);
        carla = Car(5, 3, 13, QStringLiteral("Carla"), 4);  // start positions 1, 2 and 4: one gap

        // Laps go in by rising total time, from 20.5 to 60.9. Carla's two laps both take 21.5, and
        // the best mark is on the second, as her standing says.
        Lap(ana, 1, 20.5, 20.5);
        Lap(bob, 1, 21.0, 21.0, true);
        Lap(carla, 1, 21.5, 21.5);
        Lap(ana, 2, 20.1, 40.6, true);
        Lap(carla, 2, 21.5, 43.0, true);
        Lap(bob, 2, 22.2, 43.2);
        Lap(ana, 3, 20.3, 60.9);

        // Mean and deviation agree with the laps: Ana has 60.9 / 3 = 20.3 and sqrt(0.08 / 3) =
        // 0.163, dividing by all three laps.
        Standing(ana, 1, 3, 60.9, 20.3, 20.1, 2, 20.3, 15, 300.2, 98.5, 0.163, QString(), QString());
        Standing(bob, 2, 2, 43.2, 22.2, 21.0, 1, 21.6, 13, 280.8, 91.25, 0.6, QStringLiteral("1L"),
                 QStringLiteral("1L"));
        Standing(carla, 3, 2, 43.0, 21.5, 21.5, 2, 21.5, 13, 279.5, 100, 0, QStringLiteral("+1,234"),
                 QStringLiteral("+0,2"));
    }

    timing::DatosResultados Datos() const
    {
        timing::DatosResultados d;
        d.config = &config;
        d.vueltas = &vueltas;
        d.vueltasLider = 3;
        d.vueltaRapida = S(20.1);
        d.dorsalVueltaRapida = 7;
        // Finer than a millisecond, so a format has to cut or round it. Its 65 whole seconds match
        // the span from inicio to fin.
        d.reloj = S(65.4321);
        d.porVueltas = true;
        d.vueltasCarrera = 3;
        d.inicio = QDateTime(QDate(2024, 5, 18), QTime(10, 30, 0));
        d.fin = QDateTime(QDate(2024, 5, 18), QTime(10, 31, 5));
        return d;
    }

    timing::TConfiguracion config;  // declared first: the laps go before their cars
    timing::TListaVueltas vueltas;
    // Shortcuts to cars that are in config.Coches.
    timing::TCoche *ana = nullptr;
    timing::TCoche *bob = nullptr;
    timing::TCoche *carla = nullptr;

private:
    timing::TCoche *Car(int dorsal, int numero, int idPiloto, const QString &nombre, int salida)
    {
        auto *c = new timing::TCoche;
        c->Dorsal = dorsal;
        c->Numero = numero;
        c->IdPiloto = idPiloto;
        c->IdInscripcion = 100 + idPiloto;
        c->SetNombre(nombre);
        c->PosicionSalida = salida;
        config.Coches.append(c);
        return c;
    }

    // The car must already exist, as the lap keeps a pointer to it.
    void Lap(timing::TCoche *c, int numero, double vuelta, double total, bool mejor = false)
    {
        auto *v = new timing::TVueltaCorredor;
        v->Coche = c;
        v->NumeroVuelta = numero;
        v->TiempoVuelta = S(vuelta);
        v->TiempoTotal = S(total);
        v->EsMejor = mejor;
        v->Origen = QStringLiteral("A");
        vueltas.AgregarVuelta(v);
    }

    static void Standing(timing::TCoche *c, int pos, int laps, double total, double last, double best, int bestLap,
                         double mean, int estLaps, double estTime, double consistency, double stdDev,
                         const QString &gap, const QString &diff)
    {
        c->Posicion = pos;
        c->Vueltas = laps;
        c->TotalTiempo = S(total);
        c->UltimaVuelta = S(last);
        c->TiempoMejor = S(best);
        c->VueltaMejor = bestLap;
        c->TiempoMedio = S(mean);
        c->VueltasEstimadas = estLaps;
        c->TiempoEstimado = S(estTime);
        c->Consistencia = consistency;
        c->Desviacion = S(stdDev);
        c->DiferenciaLider = gap;
        c->DiferenciaAnterior = diff;
    }
};

// A file of this folder's fixtures.
inline QString Fixture(const QString &name)
{
    // The source folder is fixed at build time, so the test finds its files from any working
    // directory.
    return QDir(QStringLiteral(KOLVAR_SOURCE_DIR)).filePath(QStringLiteral("tests/timing/live/fixtures/") + name);
}

}  // namespace livetest
