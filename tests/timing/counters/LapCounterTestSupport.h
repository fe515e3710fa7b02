#pragma once

// Stand-ins for the race window around the lap-counter interfaces: a display that records, race control driven
// by hand, and waiting for queued events.

#include "LapCounterHost.h"
#include "PerformanceCounter.h"
#include "ReceptorVueltasRegistro.h"
#include "uCoche.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <utility>

#include "KolvarTest.h"

namespace lapcountertest {

// Processes events until `done` holds; false after the time-out.
inline bool EsperarHasta(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Everything a pseudo-terminal's device side has written within the next few hundred milliseconds.
template <typename Pty>
QByteArray LeerTodo(Pty &pty)
{
    QByteArray todo;
    EsperarHasta([&] {
        todo += pty.read(200);
        return false;
    }, 300);
    return todo;
}

// Processes events for a while.
inline void Procesar(int ms)
{
    EsperarHasta([] { return false; }, ms);
}

// Everything the lap counters showed, as text.
class VistaRegistro : public timing::ILapCounterView {
public:
    void EscribirLog(const QString &texto, int nivel) override { log << QStringLiteral("%1 %2").arg(nivel).arg(texto); }
    void MostrarEstadoContador(bool conectado, const QString &nombre) override
    {
        estados << (conectado ? QStringLiteral("on ") + nombre : QStringLiteral("off ") + nombre);
    }
    void MostrarTextoContador(const QString &texto) override { etiqueta = texto; }
    void AvisoContador(bool activo) override { aviso = activo; }
    void MostrarConexion(timing::TFamiliaContador f, bool conectado) override
    {
        conexiones << QStringLiteral("%1 %2").arg(timing::DatosFamilia(f).nombre).arg(conectado ? 1 : 0);
    }
    void HabilitarConectar(timing::TFamiliaContador f, bool habilitado) override
    {
        botones << QStringLiteral("%1 %2").arg(timing::DatosFamilia(f).nombre).arg(habilitado ? 1 : 0);
    }
    void MostrarHostAMB(const QString &host) override { hostAMB = host; }
    void MostrarClienteCronoNet(const QString &d, const QString &p) override { clienteCronoNet = d + u':' + p; }
    void MostrarPuertoQuinxUSB(const QString &puerto) override { puertoQuinx = puerto; }
    void MostrarQuinxUSBConectado(bool c) override { quinxConectado = c; }
    void MostrarTemperatura(const QString &v) override { temperatura = v; }

    // The log lines that contain `parte`.
    QStringList Con(const QString &parte) const { return log.filter(parte); }
    bool Tiene(const QString &linea) const { return log.contains(linea); }

    QStringList log, estados, conexiones, botones;
    QString etiqueta, hostAMB, clienteCronoNet, puertoQuinx, temperatura;
    bool aviso = false;
    bool quinxConectado = false;
};

// Race control driven by hand: the clock runs while `iniciada`, its reading is `lectura` (days).
class CarreraManual : public timing::IRaceControl {
public:
    bool CarreraIniciada() const override { return iniciada; }
    double LeerTiempoCarrera() override { return lectura; }
    double TiempoInicial() const override { return inicial; }
    double TiempoPausa() const override { return pausa; }
    std::int64_t ContadorInicio() const override { return contadorInicio; }
    void CorregirDesfaseMs(std::int64_t ms) override
    {
        desfaseMs += ms;
        correcciones << ms;
    }
    void ArrancarReloj() override { ++relojArrancado; }
    void FinalizarCarrera(bool sinReinicio) override
    {
        ++finalizada;
        iniciada = false;
        Q_UNUSED(sinReinicio);
    }
    bool Entrenamiento() const override { return entrenamiento; }
    timing::TListaCoches *Coches() override { return &coches; }
    bool CronoLemans() const override { return cronoLemans; }
    void MarcarCronoLemans() override { cronoLemans = true; }
    std::int32_t TiempoMinimoVueltaMs() const override { return 0; }
    void ReproducirAlarma(int id) override { alarmas << id; }

    // A car of the race with a transponder; the list owns it.
    timing::TCoche *AgregarCoche(const QString &transponder, int dorsal)
    {
        auto *c = new timing::TCoche;
        c->Transponder = transponder;
        c->Dorsal = dorsal;
        coches.append(c);
        return c;
    }
    ~CarreraManual() override { coches.Vaciar(); }

    bool iniciada = false;
    double lectura = 0, inicial = 0, pausa = 0;
    std::int64_t contadorInicio = 0;
    std::int64_t desfaseMs = 0;
    QList<std::int64_t> correcciones;
    int relojArrancado = 0;
    QList<int> alarmas;
    int finalizada = 0;
    bool entrenamiento = false;
    bool cronoLemans = false;
    timing::TListaCoches coches;
};

// Milliseconds as the race clock's days.
inline double Dias(double ms) { return ms / 86400000.0; }

// What the lap-counter interfaces take from the race window, with nothing behind it: a recording view, race control
// by hand, the laps received, the settings, the counters' state and a clock moved by hand.
struct RaceWindowStandIns {
    VistaRegistro vista;
    CarreraManual carrera;
    timing::TReceptorVueltasRegistro vueltas;
    timing::TAjustesContadores ajustes;
    timing::TEstadoContadores estado;
    platform::ManualPerformanceClock reloj;
};

}  // namespace lapcountertest
