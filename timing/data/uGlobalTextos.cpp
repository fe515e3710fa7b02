/*
 * Supplies the time formats that contain the decimal separator, and the shared texts in the
 * current language. The format functions all go through one cache per thread, which is rebuilt
 * when the default locale differs from the one it was made for. The shared texts take another
 * path: the enum value indexes a table of Spanish sources, and the source found is the key for the
 * translation.
 */
#include "uGlobalTextos.h"

#include "Translate.h"

#include <QLocale>
#include <array>

namespace timing {

namespace {

// The texts made of the default locale's decimal separator, for the locale they were made in.
struct TextosSeparador {
    QLocale locale;
    QString separador, sinTiempo, vuelta, segundos;
};

const TextosSeparador &Separador()
{
    // Being thread_local, the cache needs no lock. It starts with the C locale and null texts, so
    // the null test forces the first build even when the default locale is C itself.
    thread_local TextosSeparador textos{QLocale::c(), {}, {}, {}, {}};
    const QLocale actual;
    if (textos.separador.isNull() || textos.locale != actual) {
        textos.locale = actual;
        // With a comma as separator the texts become "--:--,---", "nn:ss,zzz" and "ss,zzz".
        textos.separador = actual.decimalPoint();
        textos.sinTiempo = QStringLiteral("--:--") + textos.separador + QStringLiteral("---");
        textos.vuelta = QStringLiteral("nn:ss") + textos.separador + QStringLiteral("zzz");
        textos.segundos = QStringLiteral("ss") + textos.separador + QStringLiteral("zzz");
    }
    return textos;
}

}  // namespace

QString DecimalSeparator() { return Separador().separador; }

QString SinTiempoVuelta() { return Separador().sinTiempo; }

QString FormatoVuelta() { return Separador().vuelta; }

QString FormatoSegundos() { return Separador().segundos; }

const char *SourceText(SharedText text)
{
    // The order must follow SharedText exactly, as the value is the index: Hour is 1 and gives
    // "hora".
    static constexpr std::array sources = {
        "Kolvar",
        "hora", "horas", "minuto", "minutos", "segundo", "segundos",
        "Activar voz", "Desactivar voz",
        "Clasificación de carrera", "Clasificación por vuelta",
        "Pos", "Piloto", "Vueltas", "Tiempo", "Mejor (V)", "Media", "Última", "Intervalo", "Gap",
        "Todos los coches preparados", "Salida %s", "PRIMERA POSICIÓN: ", "VUELTA RÁPIDA: {{class}}",
        "Vuelta personal", "Record personal: {{class}}", "ESTOP AN GOU: %s",
        "Final de carrera. Pista cerrada.",
        "Final de entrenamiento. Pista cerrada. Deben prepararse los pilotos ",
        "Fin de carrera para %s", "para final", "RECORD DEL CIRCUITO: {{class}} %s %s",
        "%s: %d vueltas estimadas en %s",
        "Mejora resultado personal", "Estimación mejorada", "%s detectado", "%s a %s", "error tiempo mínimo %s %t",
        "Cambio de piloto en %s",
        "Inicio del tiempo para cambio de piloto", "Fin del tiempo para el cambio de piloto",
        "Pista abierta para los pilotos, ", "Se abre la pista para entrenar durante ",
        "Vueltas por piloto", "Top 10", "Transpónder", "Sesión",
    };
    // Catches a missing or surplus entry at compile time, but not two entries in the wrong order;
    // Session must remain the last enumerator.
    static_assert(sources.size() == std::size_t(SharedText::Session) + 1, "one source text per shared text");
    return sources[std::size_t(text)];
}

QString Text(SharedText text) { return platform::Translate(SourceText(text)); }

}  // namespace timing
