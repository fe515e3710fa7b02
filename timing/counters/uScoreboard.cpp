/*
 * Fills text templates with race data and writes them to a serial port. The send methods first
 * check that the port is active and the template is not empty; race time and passing templates
 * then go through RellenarHoras or LineaPaso, and Escribir expands escapes and encodes the result.
 * The port object comes from outside through AsignarPuerto and has to be set before
 * CargarConfiguracion, whose last step opens it if the switch is on. A port shared with the start
 * light is written to here but not opened or closed.
 */
#include "uScoreboard.h"

#include "ComPort.h"
#include "IniFile.h"
#include "RaceSettings.h"
#include "TextFile.h"
#include "uCoche.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uStartLight.h"

#include <cmath>

namespace timing {

namespace {

// Replaces the first occurrence of the tag; false when the template does not hold it.
bool ReemplazarPrimera(QString &s, QLatin1String tag, const QString &valor)
{
    const qsizetype i = s.indexOf(tag);
    if (i < 0)
        return false;
    s.replace(i, tag.size(), valor);
    return true;
}

QString DosCifras(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Fits places into a single digit by writing 10 as "0"; anything outside 1 to 10 yields "-1".
QString CifraPosicion(int posicion)
{
    if (posicion >= 1 && posicion <= 9)
        return QString::number(posicion);
    if (posicion == 10)
        return QStringLiteral("0");
    return QStringLiteral("-1");
}

}  // namespace

void TScoreboard::CargarConfiguracion(const platform::IniFile *ini)
{
    if (!ini)
        return;
    TAjustesScoreboard &a = Ajustes;
    const TLectorAjustes l(*ini, {});
    l.leerTodos(a.CompartirPuertoSemaforo, a.Setup, a.MaxPosiciones, a.ResetCmd, a.TiempoCarreraCmd, a.PasoCmd);
    // Comes last because it may open the port, which needs the Setup text and the sharing flag
    // read above.
    Activar(ini->readBool(a.Activar.seccion, a.Activar.clave, a.Activar.defecto));
}

void TScoreboard::GuardarConfiguracion(platform::IniFile *ini) const
{
    if (!ini || EnArranque)
        return;
    const TAjustesScoreboard &a = Ajustes;
    TEscritorAjustes e(*ini);
    e.escribirTodos(a.Setup, a.MaxPosiciones, a.ResetCmd, a.TiempoCarreraCmd, a.PasoCmd, a.Activar,
                    a.CompartirPuertoSemaforo);
}

void TScoreboard::Activar(bool on)
{
    Ajustes.Activar = on;
    if (puerto_ && !Compartido())
        ConmutarPuerto(*puerto_, Ajustes.Setup, on);
}

bool TScoreboard::Activo() const { return Ajustes.Activar && puerto_ && puerto_->IsOpen(); }

void TScoreboard::AsignarPuerto(TComPort *puerto) { puerto_ = puerto; }

// Uses the port without a check: callers must have seen Activo() return true.
void TScoreboard::Escribir(const QString &texto)
{
    puerto_->Enviar(platform::ToWindows1252(DesescaparTexto(texto)));
}

void TScoreboard::EnviarReset()
{
    if (Activo() && !Ajustes.ResetCmd.valor.isEmpty())
        Escribir(Ajustes.ResetCmd);
}

QString TScoreboard::RellenarHoras(QString s, double t) const
{
    // One clock reading serves all three tags, so hour, minute and second belong to the same
    // moment.
    const QTime ahora = Ahora().time();
    ReemplazarPrimera(s, QLatin1String("<HH>"), DosCifras(ahora.hour()));
    ReemplazarPrimera(s, QLatin1String("<MM>"), DosCifras(ahora.minute()));
    ReemplazarPrimera(s, QLatin1String("<SS>"), DosCifras(ahora.second()));
    // The time-of-day part of the race time: it wraps after 24 hours.
    double dia = t - std::floor(t);
    // Rounding to whole milliseconds hides the floating-point error of the day fraction, and the
    // modulo turns a fraction that rounds up to a full day into 0. With t = 1.0525 the fraction
    // 0.0525 gives 4536000 ms, so the fields become 01, 15 and 36.
    std::int64_t ms = std::llround(dia * 86400000.0) % 86400000;
    const int horas = int(ms / 3600000);
    const int minutos = int(ms / 60000 % 60);
    const int segundos = int(ms / 1000 % 60);
    ReemplazarPrimera(s, QLatin1String("<hh>"), DosCifras(horas));
    ReemplazarPrimera(s, QLatin1String("<mm>"), DosCifras(minutos));
    ReemplazarPrimera(s, QLatin1String("<ss>"), DosCifras(segundos));
    return s;
}

void TScoreboard::EnviarTiempoCarrera(double t)
{
    if (Activo() && !Ajustes.TiempoCarreraCmd.valor.isEmpty())
        Escribir(RellenarHoras(Ajustes.TiempoCarreraCmd, t));
}

QString TScoreboard::LineaPaso(const TCoche &c, double t) const
{
    QString s = RellenarHoras(Ajustes.PasoCmd, t);
    // The two-digit tag is tried only when the one-digit tag is absent, so a template gets one
    // position field. Laps and car number below follow the same pattern.
    if (!ReemplazarPrimera(s, QLatin1String("<P>"), CifraPosicion(c.Posicion)))
        ReemplazarPrimera(s, QLatin1String("<PP>"), DosCifras(c.Posicion));
    const int vueltas = c.NumVueltas();
    // Keeps the field two characters wide: 7 laps print "07" and 100 print "**". The
    // variable-width tag prints 100 in full.
    if (!ReemplazarPrimera(s, QLatin1String("<LL>"),
                           vueltas >= 0 && vueltas <= 99 ? DosCifras(vueltas) : QStringLiteral("**")))
        ReemplazarPrimera(s, QLatin1String("<L*>"), QString::number(vueltas));
    ReemplazarPrimera(s, QLatin1String("<NAME>"), c.NombrePiloto);
    ReemplazarPrimera(s, QLatin1String("<NICK>"), c.Nick);
    ReemplazarPrimera(s, QLatin1String("<LAP_TIME>"), TiempoPantalla(c.UltimaVuelta));
    ReemplazarPrimera(s, QLatin1String("<TOTAL_TIME>"), TiempoPantalla(c.TotalTiempo));
    ReemplazarPrimera(s, QLatin1String("<BEST_LAP>"), TiempoPantalla(c.TiempoMejor));
    ReemplazarPrimera(s, QLatin1String("<MEAN_TIME>"), TiempoPantalla(c.TiempoMedio));
    ReemplazarPrimera(s, QLatin1String("<EST_LAPS>"), QString::number(c.VueltasEstimadas));
    ReemplazarPrimera(s, QLatin1String("<EST_TIME>"), TiempoPantalla(c.TiempoEstimado));
    ReemplazarPrimera(s, QLatin1String("<GAP>"), c.DiferenciaLider);
    ReemplazarPrimera(s, QLatin1String("<INTERVAL>"), c.DiferenciaAnterior);
    ReemplazarPrimera(s, QLatin1String("<DATE>"), FechaAAAAMMDD(Ahora().date()));
    const int numero = MostrarNumeracion == 0 || MostrarNumeracion == 2 ? c.Dorsal : c.Numero;
    if (!ReemplazarPrimera(s, QLatin1String("<NN>"), DosCifras(numero)))
        ReemplazarPrimera(s, QLatin1String("<N*>"), QString::number(numero));
    return s;
}

bool TScoreboard::TomaPasos() const { return Activo() && !Ajustes.PasoCmd.valor.isEmpty(); }

void TScoreboard::EnviarPaso(const TCoche &coche, double t)
{
    if (!TomaPasos())
        return;
    // With the default limit of 10, the car in position 11 writes nothing, and neither does one at
    // position 0.
    if (coche.Posicion == 0 || coche.Posicion > Ajustes.MaxPosiciones.valor)
        return;
    Escribir(LineaPaso(coche, t));
}

}  // namespace timing
