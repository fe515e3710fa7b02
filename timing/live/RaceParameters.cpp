/*
 * Converts between the text of the panel's editors and durations in days, and picks the label's
 * font sizes; it stores nothing.
 */
#include "RaceParameters.h"

#include "uGlobal.h"

namespace timing {

namespace {

int EnteroODefecto(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

}  // namespace

double RaceParameters::DuracionEditores(const QString &horas, const QString &minutos, const QString &segundos)
{
    // The parts are not limited to 59: 0, 90 and 0 give 0.0625 days, which PartesDuracion splits
    // as 1:30:00.
    return EnteroODefecto(horas) / 24.0 + EnteroODefecto(minutos) / 1440.0 + EnteroODefecto(segundos) / 86400.0;
}

THorasMinutosSegundos RaceParameters::PartesDuracion(double duracion)
{
    const std::int64_t s = TiempoAMs(duracion) / 1000;
    return {int(s / 3600), int(s / 60 % 60), int(s % 60)};
}

TTamanosVueltas RaceParameters::TamanosVueltas(int vueltasCarrera)
{
    // The no-limit value is the largest int, so without its own test it would get the smallest
    // sizes.
    if (vueltasCarrera < 100 || vueltasCarrera == SinLimiteVueltas)
        return {25, 50};
    if (vueltasCarrera < 1000)
        return {20, 35};
    return {15, 25};
}

std::optional<double> RaceParameters::TiempoParaTerminar(const QString &texto)
{
    try {
        return TextoAFloat(texto.trimmed()) / 86400.0;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

}  // namespace timing
