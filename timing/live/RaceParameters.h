#pragma once

// Conversions of the race-parameter panel: the duration between its three editors and a duration, the font sizes
// of the leader-laps label, and the time-to-finish editor. The values themselves are race control's.

#include <QString>
#include <optional>

namespace timing {

struct THorasMinutosSegundos {
    int horas = 0;
    int minutos = 0;
    int segundos = 0;
};

// Font sizes of the leader-laps label of the race window and of the monitor.
struct TTamanosVueltas {
    int ventana = 25;
    int monitor = 50;
};

class RaceParameters {
public:
    static constexpr int SinLimiteVueltas = 2147483647;

    // The duration typed in the three editors (each an integer, 0 when not a number), in days.
    static double DuracionEditores(const QString &horas, const QString &minutos, const QString &segundos);
    // Hours include whole days x 24.
    static THorasMinutosSegundos PartesDuracion(double duracion);
    static TTamanosVueltas TamanosVueltas(int vueltasCarrera);
    // Seconds in either decimal form as days; nothing for text that is not a number.
    static std::optional<double> TiempoParaTerminar(const QString &texto);
};

}  // namespace timing
