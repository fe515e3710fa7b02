/*
 * Drives a start light over a serial port and turns the records it sends back into callbacks.
 * Outgoing commands are configured texts that pass through Escribir, which drops them unless the
 * port is open. Incoming text reaches ProcesarRecepcion in chunks; it collects the characters
 * between a start and an end mark in buffer_, and DespacharRegistro takes the record apart with
 * SiguienteCampo and calls the matching handler. ConmutarPuerto, which opens or closes a port from
 * its setup text, also serves the scoreboard.
 */
#include "uStartLight.h"

#include "ComPort.h"
#include "IniFile.h"
#include "TextFile.h"
#include "Translate.h"
#include "uGlobal.h"
#include "uKolvar.h"

namespace timing {

void ConmutarPuerto(TComPort &puerto, const QString &setup, bool abrir)
{
    if (!abrir) {
        if (puerto.IsOpen())
            puerto.Close();
        return;
    }
    // An open port is left as it is, so a changed setup takes effect only after closing and
    // opening again.
    if (puerto.IsOpen())
        return;
    TLineSettings linea;
    const QString nombre = ParseLineDescription(setup, linea);
    puerto.Configure(nombre, linea);
    puerto.Open();
}

void TStartLight::Log(const QString &texto, int nivel) const
{
    if (OnLog)
        OnLog(texto, nivel);
}

void TStartLight::CargarConfiguracion(const platform::IniFile *ini)
{
    if (!ini)
        return;
    TAjustesSemaforo &a = Ajustes;
    const TLectorAjustes l(*ini, [this](const QString &t, int n) { Log(t, n); });
    l.leerTodos(a.Setup, a.Modo, a.StartCmd, a.StopCmd, a.PauseCmd, a.ResumeCmd, a.LightCmd, a.InitStr,
                a.EndRecordStr, a.RaceStartEvt, a.SeparadorCampo, a.HumedadEvt, a.TemperaturaEvt, a.SoloFinales);
    // Keeps the low byte: 257 becomes 1.
    a.Modo = a.Modo.valor & 0xFF;
    sinMarcasAvisado_ = false;
    const bool activar = ini->readBool(a.Activar.seccion, a.Activar.clave, a.Activar.defecto);
    Activar(activar);
}

void TStartLight::GuardarConfiguracion(platform::IniFile *ini) const
{
    if (!ini || EnArranque)
        return;
    const TAjustesSemaforo &a = Ajustes;
    TEscritorAjustes e(*ini);
    e.escribirTodos(a.Setup, a.Modo, a.StartCmd, a.StopCmd, a.PauseCmd, a.ResumeCmd, a.LightCmd, a.InitStr,
                    a.EndRecordStr, a.RaceStartEvt, a.SeparadorCampo, a.HumedadEvt, a.TemperaturaEvt, a.Activar,
                    a.SoloFinales);
}

void TStartLight::ValoresPorDefecto()
{
    // Has to run before the defaults are assigned, since the assignment alone would leave an open
    // port open.
    Activar(false);
    Ajustes = TAjustesSemaforo();
    sinMarcasAvisado_ = false;
}

void TStartLight::Activar(bool on)
{
    Ajustes.Activar = on;
    if (puerto_)
        ConmutarPuerto(*puerto_, Ajustes.Setup, on);
}

bool TStartLight::Activo() const { return puerto_ && puerto_->IsOpen(); }

void TStartLight::AsignarPuerto(TComPort *puerto) { puerto_ = puerto; }

bool TStartLight::ControlaSalida(bool esFinal) const
{
    if (!Activo() || Maestro())
        return false;
    return !(Ajustes.SoloFinales && !esFinal);
}

void TStartLight::Escribir(const QString &texto)
{
    if (!Activo())
        return;
    puerto_->Enviar(platform::ToWindows1252(DesescaparTexto(texto)));
}

void TStartLight::EnviarStart(bool esFinal)
{
    if (!Activo() || (Ajustes.SoloFinales && !esFinal))
        return;
    Escribir(Ajustes.StartCmd);
}

// Not filtered by SoloFinales, unlike EnviarStart.
void TStartLight::EnviarStop() { Escribir(Ajustes.StopCmd); }

void TStartLight::EnviarLuz(int n, int estado)
{
    if (!Activo())
        return;
    QString s = Ajustes.LightCmd;
    // Only the first occurrence of each tag.
    if (const qsizetype i = s.indexOf(QLatin1String("<n>")); i >= 0)
        s.replace(i, 3, QString::number(n));
    if (const qsizetype i = s.indexOf(QLatin1String("<state>")); i >= 0)
        s.replace(i, 7, QString::number(estado & 0xFF));
    Escribir(s);
}

void TStartLight::EnviarLuces(int n)
{
    if (!Maestro() || !Activo())
        return;
    // Lamp k is on while n is at most 6 - k, so lamps add up as n falls: 5 lights lamp 1, 3 lights
    // lamps 1 to 3, and 1 lights all five. Zero, negative values and values above 5 turn all five
    // off.
    for (int k = 1; k <= 5; ++k)
        EnviarLuz(k, n > 0 && n <= 6 - k ? 1 : 0);
}

QString TStartLight::SiguienteCampo()
{
    const QString &sep = Ajustes.SeparadorCampo.valor;
    const qsizetype p = sep.isEmpty() ? -1 : buffer_.indexOf(sep);
    // Without a separator the rest of the buffer is the field and the buffer ends up empty. With
    // "," as separator, "H,45" gives "H" and then "45".
    if (p < 0) {
        QString campo = buffer_;
        buffer_.clear();
        return campo;
    }
    QString campo = buffer_.left(p);
    buffer_.remove(0, p + 1);
    return campo;
}

void TStartLight::DespacharRegistro()
{
    const TAjustesSemaforo &a = Ajustes;
    const QString f = SiguienteCampo();
    auto llamar = [](const std::function<void()> &fn) {
        if (fn)
            fn();
    };
    // The first match wins when two settings hold the same text. An unknown name is ignored, and
    // fields left unread are dropped when the caller clears the buffer.
    if (f == a.RaceStartEvt.valor) {
        llamar(OnRaceStart);
    } else if (f == a.PauseCmd.valor) {
        llamar(OnPause);
    } else if (f == a.ResumeCmd.valor) {
        llamar(OnResume);
    } else if (f == a.HumedadEvt.valor) {
        const QString v = SiguienteCampo();
        if (OnHumedad)
            OnHumedad(v);
    } else if (f == a.TemperaturaEvt.valor) {
        const QString v = SiguienteCampo();
        if (OnTemperatura)
            OnTemperatura(v);
    }
}

void TStartLight::ProcesarRecepcion(const QString &chunk)
{
    const QString m = DesescaparTexto(Ajustes.InitStr);
    const QString e = DesescaparTexto(Ajustes.EndRecordStr);
    if (m.isEmpty() && e.isEmpty()) {
        // No framing at all would never consume a character.
        if (!sinMarcasAvisado_)
            Log(platform::Translate("Semáforo: cadenas de inicio y fin de registro vacías, datos descartados"), 4);
        sinMarcasAvisado_ = true;
        return;
    }
    qsizetype i = 0;
    const qsizetype n = chunk.size();
    while (i < n) {
        if (!enRegistro_) {
            // An empty start mark matches here without consuming anything, so the record begins at
            // the current character.
            if (QStringView(chunk).mid(i, m.size()) == m) {
                i += m.size();
                enRegistro_ = true;
            } else {
                ++i;
            }
            continue;
        }
        // Tested before the length check and before storing, so the end mark stays out of the
        // buffer and a record of exactly MaxBuffer characters is still accepted.
        if (QStringView(chunk).mid(i, e.size()) == e) {
            i += e.size();
            enRegistro_ = false;
            DespacharRegistro();
            buffer_.clear();
            continue;
        }
        // The current character is not consumed: it is looked at again as a possible start mark,
        // and the rest of the oversized record is skipped until one matches.
        if (buffer_.size() >= MaxBuffer) {
            Log(platform::Translate("Semáforo: registro de más de %1 caracteres descartado").arg(MaxBuffer), 4);
            buffer_.clear();
            enRegistro_ = false;
            continue;
        }
        buffer_ += chunk[i];
        ++i;
    }
}

}  // namespace timing
