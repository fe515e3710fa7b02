/*
 * Holds the conversions and colour rules the options pages share, as free functions with no state
 * beyond a constant table of fallbacks. Text typed in a field goes through ValorCampo, which
 * accepts plain digits and otherwise asks RespaldoCampo for the setting's rule. The colour
 * functions work on the red, green and blue parts of a colour, and the lightness of the background
 * decides which set of derived colours is used.
 */
#include "ReglasOpciones.h"

#include "Translate.h"
#include "uAjustesContadores.h"
#include "uAjustesPresentacion.h"
#include "uGlobal.h"

#include <algorithm>
#include <array>

namespace timing {

using platform::TColor;

QString TextoDireccionPuerto(int direccion) { return QString::number(direccion, 16) + QLatin1Char('h'); }

// Lanes count from 1 in the text and from 0 in the code: "8" gives 7, while "9" and "x" give -1.
int CarrilDeTextoPin(const QString &texto)
{
    bool ok = false;
    const int carril = texto.trimmed().toInt(&ok);
    return ok && carril >= 1 && carril <= 8 ? carril - 1 : -1;
}

QString TextoPinDeCarril(int carril) { return carril >= 0 ? QString::number(carril + 1) : QString(); }

std::optional<int> LecturaUlvo(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Whole numbers outside the gauge are pulled to its ends: "1500" gives 1023 and "-5" gives 0.
    return std::clamp(v, 0, 1023);
}

QString TextoVoltiosUlvo(int lectura, const QLocale &locale)
{
    return locale.toString(lectura / 102.3, 'f', 1) + QStringLiteral(" V.");
}

std::optional<int> IdVetraValido(const QString &texto)
{
    const QString t = texto.trimmed();
    // SoloDigitos is true for an empty text, so emptiness needs its own test. The digit test also
    // refuses "+5", which toInt would accept.
    if (!SoloDigitos(t) || t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int id = t.toInt(&ok);
    return ok && id >= 1 && id <= 255 ? std::optional<int>(id) : std::nullopt;
}

QString MensajeIdVetraNoValido(const QString &texto)
{
    return platform::Tr("Valor no válido (%s)").replace(QStringLiteral("%s"), texto);
}

namespace {

// Fills the fallback column of the rows marked to keep their previous value; ValorCampo returns
// before reading it for those rows.
constexpr int kPrevio = 0;

// Every numeric field of the device, monitor, presentation, lap-control, race-control, relay and scoreboard pages
// with its fallback.
constexpr std::array<TRespaldoCampo, 19> kRespaldosCampos{{
    {"AMB", "MinHit", kPrevio, true},
    {"AMB", "AvisoHit", kPrevio, true},
    {"AMB", "AvisoNoise", kPrevio, true},
    {"AMB", "AvisoStrength", kPrevio, true},
    {"VETRA", "AlertaPuente", 270, false},
    {"SLOT", "PausaMuestras", 1, false},
    {"CONFIGURACION", "TiempoGrupoGap", 0, false},
    {"CONFIGURACION", "TiempoBorradoEntrenamiento", 0, false},
    {"CONFIGURACION", "ConsolaMaxPilotos", 0, false},
    {"MONITOR", "MaxDecimales", 3, false},
    {"CONFIGURACION", "ControlRuidoVueltaMs", 1000, false},
    {"CONFIGURACION", "NumVueltasUltimaMedia", 3, false},
    {"CONFIGURACION", "NumPosicionIgnorarPrimreaDeteccion", 0, false},
    {"CONFIGURACION", "TiempoSiguienteCarrera", 0, false},
    {"CONFIGURACION", "MaxTurnoEquipos", kPrevio, true},
    {"ScoreBoard", "MaxPosiciones", 10, false},
    {"TEXTOS", "MinutosLeerClasificacion", 0, false},
    {"CONFIGURACION", "SegundosAlarmaFin", kPrevio, true},
    {"CONFIGURACION", "FrecuenciaAlarmaFin", kPrevio, true},
}};

}  // namespace

// Names match without regard to case, and the pointer returned is into the constant table, so it
// stays valid.
const TRespaldoCampo *RespaldoCampo(const QString &seccion, const QString &clave)
{
    for (const TRespaldoCampo &r : kRespaldosCampos)
        if (seccion.compare(QLatin1String(r.seccion), Qt::CaseInsensitive) == 0 &&
            clave.compare(QLatin1String(r.clave), Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

int ValorCampo(const QString &seccion, const QString &clave, const QString &texto, int previo)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    // Signs fail the digit test and numbers too big for an int fail toInt, so both take the
    // fallback. For VETRA/AlertaPuente "-5" gives 270, while for AMB/MinHit it gives the previous
    // value.
    if (ok && SoloDigitos(texto.trimmed()))
        return v;
    const TRespaldoCampo *r = RespaldoCampo(seccion, clave);
    // A setting with no row in the table also keeps its previous value.
    if (!r || r->previo)
        return previo;
    return r->respaldo;
}

bool SoloDigitos(const QString &texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int Luminosidad240(TColor color)
{
    const auto rgb = static_cast<std::uint32_t>(platform::ColorToRGB(color));
    const int r = int(rgb & 0xFF), g = int((rgb >> 8) & 0xFF), b = int((rgb >> 16) & 0xFF);
    const int suma = std::max({r, g, b}) + std::min({r, g, b});
    // The sum runs from 0 to 510, and adding 255, half the divisor, rounds to the nearest step.
    // Grey 128 gives 61695 / 510 = 120, which ColoresDerivados takes as dark; grey 129 gives 121,
    // which is light.
    return (suma * 240 + 255) / 510;
}

TColoresDerivados ColoresDerivados(TColor fondo, TColor texto)
{
    const auto b = static_cast<std::uint32_t>(platform::ColorToRGB(fondo));
    const auto t = static_cast<std::uint32_t>(platform::ColorToRGB(texto));
    TColoresDerivados d{};
    d.fondoOscuro = Luminosidad240(fondo) < 121;
    if (d.fondoOscuro) {
        d.autorFecha = TColor(AjustarColor(t, 0.85, 150));
        d.rotulos = TColor(AjustarColor(b, 1.8, 150));
        d.valores = TColor(AjustarColor(b, 1.9, 150));
    } else {
        d.autorFecha = TColor(AjustarColor(t, 1.25, 20));
        d.rotulos = TColor(AjustarColor(b, 0.2, 0));
        d.valores = TColor(AjustarColor(b, 0.25, 0));
    }
    d.explicacion = TColor(ColorContraste(b));
    d.titulo = TColor(AjustarColor(b, 1.2, 0));
    return d;
}

void ColoresMonitorBlancoNegro(TColoresMonitor &c)
{
    c.CabeceraFondo = platform::clBlack;
    c.CabeceraTexto = TColor(0xFFFFFF);
    c.Texto2 = platform::clBlack;
    c.Texto = platform::clBlack;
    c.Sombra = platform::clWhite;
    c.FinalizadoTexto = TColor(0xA0A0A0);
    c.FinalizadoFondo = TColor(8538697);
    c.Fondo = platform::clWhite;
}

void ColoresMonitorRestablecer(TColoresMonitor &c)
{
    c.CabeceraFondo = platform::clNavy;
    c.CabeceraTexto = platform::clWhite;
    c.Texto2 = TColor(0xFFFFFF);
    c.Texto = TColor(0x00FFFF);
    c.Sombra = platform::clBlack;
    c.FinalizadoTexto = TColor(0xA0A0A0);
    c.FinalizadoFondo = TColor(8538697);
    // Fondo keeps its value; with this name FondoMonitor selects PorDefecto and not the plain
    // colour.
    c.FicheroFondo = QStringLiteral("default");
}

TFondoMonitor FondoMonitor(const QString &fichero)
{
    // The match is exact, so "Default" would count as a file name.
    if (fichero == QLatin1String("default"))
        return TFondoMonitor::PorDefecto;
    return fichero.isEmpty() ? TFondoMonitor::Color : TFondoMonitor::Fichero;
}

}  // namespace timing
