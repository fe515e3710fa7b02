// The texts made from one car: clipboard line, diagnostic line, live-results row, results-page row and the spoken
// standings text. A car with a row in the race window's list shows what that row shows.

#include "uCoche.h"

#include "RaceSettings.h"
#include "TextEscape.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uIdiomas.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace timing {

namespace {

const QString Tab = QStringLiteral("\t");

QString TiempoEnPalabras(double t)
{
    return TiempoALectura(true, true, false, t, false, IdiomaLocucion);
}

// The row's position or laps for JSON: a number as it stands, "-" (or any text that is no number) as null.
QString NumeroONulo(const QString &texto)
{
    bool ok = false;
    texto.trimmed().toInt(&ok);
    // The text goes into the JSON without quotes, so whatever toInt rejects, an empty text
    // included, has to become null.
    return ok ? texto.trimmed() : QStringLiteral("null");
}

// The result carries its own quotes, because null must stand without them; the pattern that takes
// it therefore has a bare %s. Spaces around the dash are ignored.
QString TextoONulo(const QString &texto)
{
    return texto.trimmed() == QLatin1String("-") ? QStringLiteral("null")
                                                  : QLatin1Char('"') + EscaparJSON(texto) + QLatin1Char('"');
}

bool EsCheco(const TTTSlanguage *idioma)
{
    // No language counts as not Czech, so callers may ask before they test the pointer.
    return idioma && idioma->Nombre.compare(QLatin1String("CZECH"), Qt::CaseInsensitive) == 0;
}

// The conversion each value of the diagnostic line takes, in order: d a number, s a text.
constexpr char16_t TiposVolcado[] = u"dsdddssdsddssssss";
// The array ends with a terminating zero, which is not a value: 17 remain, one for each argument
// that Volcar and VolcarConFormato write.
constexpr int ValoresVolcado = int(std::size(TiposVolcado)) - 1;

// The diagnostic line's pattern in the language in force. A line is written every passing: when each conversion
// is a plain one of its value's type (a number with at most a precision, a text as it stands) the pattern is cut
// once into the runs around the conversions, and the line is written straight from them.
struct PatronVolcado {
    int generacion = -1;
    // The views in antes and cola point into this text. After it is replaced, Cortar must succeed
    // again before they are read.
    QString patron;
    bool directo = false;
    std::array<QStringView, ValoresVolcado> antes;  // the text before each conversion
    // -1 where the conversion has no precision, which adds no zeros.
    std::array<int, ValoresVolcado> digitos{};       // the least digits of a number
    QStringView cola;                                // after the last one

    // Walks the pattern conversion by conversion and returns false at the first one the fast path
    // cannot write, after which the pieces are incomplete and must not be used. In "Num: %.02d;
    // Tx: [%s]" the first run is "Num: " with 2 digits, and the second is "; Tx: [".
    bool Cortar()
    {
        const QStringView t(patron);
        qsizetype desde = 0;
        for (int i = 0; i < ValoresVolcado; ++i) {
            const qsizetype signo = t.indexOf(u'%', desde);
            if (signo < 0)
                return false;
            antes[std::size_t(i)] = t.sliced(desde, signo - desde);
            qsizetype k = signo + 1;
            // Digits of at most two places; -1 when there are none.
            const auto numero = [&t, &k] {
                int valor = -1;
                for (int n = 0; k < t.size() && t[k].isDigit() && t[k].unicode() < 0x80; ++k, ++n) {
                    // A third digit gives 99, which both callers refuse: as a width it is above 0,
                    // as a precision above 16. It also keeps the sum from overflowing on a long
                    // run of digits.
                    if (n == 2)
                        return 99;
                    valor = std::max(valor, 0) * 10 + (t[k].unicode() - u'0');
                }
                return valor;
            };
            // A width of 0 changes nothing and passes, as in "%0.2d", where the 0 is read here and
            // the 2 below as the precision.
            if (numero() > 0)
                return false;  // a width pads
            int precision = -1;
            if (k < t.size() && t[k] == u'.') {
                ++k;
                // A point with no digits after it counts as precision 0.
                precision = std::max(numero(), 0);
            }
            const char16_t tipo = TiposVolcado[i];
            // Refuses flags, "%%" and values in another order, since the type letter must come
            // next. A precision on a text would cut it, and the limit of 16 keeps the zeros inside
            // the buffer of AnadirEntero.
            if (k >= t.size() || t[k] != tipo || (tipo == u's' && precision >= 0) || precision > 16)
                return false;
            digitos[std::size_t(i)] = precision;
            desde = k + 1;
        }
        cola = t.sliced(desde);
        // A percent sign left in the tail is a further conversion or an escaped sign, and both
        // need the general formatter.
        return !cola.contains(u'%');
    }
};

// Each thread keeps its own pattern, so no lock is needed around it. The reference stays valid for
// the thread, but its content changes at the first call after the language generation moves on.
const PatronVolcado &PatronVolcadoActual()
{
    thread_local PatronVolcado patron;
    const int generacion = platform::LanguageGeneration();
    if (patron.generacion != generacion) {
        patron.generacion = generacion;
        patron.patron =
            platform::Translate("Num: %.02d; Tx: [%s]; Pos: %0.2d; Laps: %0.2d; Adj.: %0.2d; ; Total: %s; Best: %s "
                                "(v %.02d); Last: %s; Stop&Go: %d; Pace: %dL/%s; Best result: %s; Best Pace: "
                                "%s;Best lap record: %s; LapRecordPeriod: %s; Class: %s; ");
        // Must follow the assignment of the text, because the views are cut from the stored copy.
        patron.directo = patron.Cortar();
    }
    return patron;
}

// A number in decimal with at least `digitos` digits, the sign before them.
void AnadirEntero(QString &out, std::int64_t valor, int digitos)
{
    char16_t texto[24];
    char16_t *p = std::end(texto);
    // The magnitude is taken in unsigned arithmetic, so that the smallest 64-bit value, which has
    // no positive counterpart, does not overflow.
    std::uint64_t resto = valor < 0 ? 0 - std::uint64_t(valor) : std::uint64_t(valor);
    // The digits are written from the end of the buffer backwards. The loop runs at least once, so
    // 0 gives "0" and not an empty text.
    do {
        *--p = char16_t(u'0' + resto % 10);
        resto /= 10;
    } while (resto != 0);
    while (std::end(texto) - p < digitos)
        *--p = u'0';
    // The sign comes after the zeros and does not count as a digit: -3 with 2 digits becomes
    // "-03".
    if (valor < 0)
        *--p = u'-';
    out.append(reinterpret_cast<const QChar *>(p), std::end(texto) - p);
}

// A time as FormatearTiempo writes it with "hh:nn:ss.zzz" (`horas`) or "nn:ss.zzz", the minutes then carrying the
// hours; the line has eight of them.
void AnadirTiempoVolcado(QString &out, double t, bool horas)
{
    // Works on whole milliseconds: 3723045 gives "01:02:03.045" with hours and "62:03.045"
    // without, as the minutes are then not reduced to 60.
    std::int64_t ms = TiempoAMs(t);
    const bool negativo = ms < 0;
    if (negativo)
        ms = -ms;
    char16_t texto[48];
    char16_t *p = std::end(texto);
    // Writes one field backwards, zeros up to its width and then the separator that stands before
    // it. The calls below must therefore go from the milliseconds to the largest unit, which takes
    // no separator.
    const auto cifras = [&p](std::int64_t n, int ancho, char16_t antes) {
        const char16_t *fin = p;
        do {
            *--p = char16_t(u'0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (fin - p < ancho)
            *--p = u'0';
        if (antes)
            *--p = antes;
    };
    cifras(ms % 1000, 3, u'.');
    cifras(ms / 1000 % 60, 2, u':');
    if (horas) {
        cifras(ms / 60000 % 60, 2, u':');
        cifras(ms / 3600000, 2, 0);
    } else {
        cifras(ms / 60000, 2, 0);
    }
    if (negativo)
        *--p = u'-';
    out.append(reinterpret_cast<const QChar *>(p), std::end(texto) - p);
}

}  // namespace

QString LecturaVueltasDiferencia(int d)
{
    const TTTSlanguage *idioma = IdiomaLocucion;
    // Czech has three forms, so the two words of the language object are not enough: 1 kolo, 3
    // kola, 5 kol.
    if (EsCheco(idioma))
        return QStringLiteral("%1 %2").arg(d).arg(d == 1 ? QStringLiteral("kolo")
                                                  : d <= 4 ? QStringLiteral("kola")
                                                           : QStringLiteral("kol"));
    // With no speech language chosen, the phrase comes from the program's own translations, which
    // pick the plural by the number.
    if (!idioma)
        return manager::FormatW(platform::TranslatePlural("%d vuelta", "%d vueltas", d), {d});
    return QString::number(d) + QLatin1Char(' ') + (d > 1 ? idioma->vueltas() : idioma->vuelta());
}

// Speaks a gap either as laps or as a time, as its type says; a car without a gap gives an empty
// text.
QString LecturaDiferencia(const DiferenciaCoche &diferencia)
{
    switch (diferencia.tipo) {
    case DiferenciaCoche::Vueltas: return LecturaVueltasDiferencia(diferencia.vueltas);
    case DiferenciaCoche::Tiempo: return TiempoEnPalabras(diferencia.tiempo);
    case DiferenciaCoche::Ninguna: break;
    }
    return QString();
}

// Keeps the order of the list and gives "[]" when it is empty. Each pointer is followed unchecked,
// so the list must hold live cars.
QString TListaCoches::JSON() const
{
    QStringList filas;
    for (const TCoche *c : *this)
        filas << c->JSON();
    return QLatin1Char('[') + filas.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString TCoche::NombreResultados() const
{
    // The nick goes in front when it says something new: one that is empty or differs from the
    // driver's name in letter case alone is left out.
    if (!Nick.isEmpty() && Nick.compare(NombrePiloto, Qt::CaseInsensitive) != 0)
        return Nick + QStringLiteral(" (") + NombrePiloto + QLatin1Char(')');
    return NombrePiloto;
}

// Fields are separated by tabs in a fixed order. The precisions cut texts, so a name longer than
// 20 characters is shortened. Laps and adjustment are separate columns, and the times use a
// decimal comma, unlike the diagnostic line.
QString TCoche::Texto() const
{
    return manager::FormatW(QStringLiteral("%d%s%.20s%s%d%s%d%s%d%s%.9s%s%.12s%s%.9s%s%.9s%s%d"),
                            {Dorsal, Tab, Nombre, Tab, Vueltas, Tab, VueltasAjuste, Tab, Posicion, Tab,
                             FormatearTiempo(QStringLiteral("nn:ss,zzz"), UltimaVuelta), Tab,
                             FormatearTiempo(QStringLiteral("hh:nn:ss,zzz"), TotalTiempo), Tab,
                             FormatearTiempo(QStringLiteral("nn:ss,zzz"), TiempoMejor), Tab,
                             FormatearTiempo(QStringLiteral("nn:ss,zzz"), TiempoMedio), Tab, ContadorStopGo});
}

// Writes the line straight from the cut pattern, or hands over to VolcarConFormato when the
// translation could not be cut. A new or moved value must change in both methods, in TiposVolcado
// and in the pattern, or the texts around the values no longer match.
QString TCoche::Volcar(bool conNombre) const
{
    const PatronVolcado &patron = PatronVolcadoActual();
    if (!patron.directo)
        return VolcarConFormato(patron.patron, conNombre);
    QString linea;
    // An estimate that spares repeated growth, not a limit; a longer line still fits.
    linea.reserve(Nombre.size() + patron.patron.size() + Transponder.size() + NombreClase.size() + 160);
    if (conNombre)
        linea.append(Nombre).append(QLatin1String("; "));
    // The next conversion, shared by the lambdas below. Each call uses up one, so the calls must
    // follow the order of TiposVolcado.
    int i = 0;
    const auto entero = [&](std::int64_t valor) {
        linea.append(patron.antes[std::size_t(i)]);
        // The index moves on here, after the text before the number has used it.
        AnadirEntero(linea, valor, patron.digitos[std::size_t(i++)]);
    };
    const auto texto = [&](const QString &valor) { linea.append(patron.antes[std::size_t(i++)]).append(valor); };
    const auto tiempo = [&](double t, bool horas = false) {
        linea.append(patron.antes[std::size_t(i++)]);
        AnadirTiempoVolcado(linea, t, horas);
    };
    // A historical result not loaded yet (or none) holds the largest count: the line shows "-", not the sentinel.
    const auto resultado = [&](int vueltas, double t) {
        linea.append(patron.antes[std::size_t(i++)]);
        if (vueltas == std::numeric_limits<int>::max()) {
            linea.append(QLatin1Char('-'));
            return;
        }
        // The laps inside a result are part of a text value, so they take no zeros from the
        // pattern: 12 laps read "12L/" and then the time.
        AnadirEntero(linea, vueltas, -1);
        linea.append(QLatin1String("L/"));
        AnadirTiempoVolcado(linea, t, false);
    };
    entero(Dorsal);
    texto(Transponder);
    entero(Posicion);
    entero(Vueltas);
    entero(VueltasAjuste);
    tiempo(TotalTiempo, true);
    tiempo(TiempoMejor);
    entero(VueltaMejor);
    tiempo(UltimaVuelta);
    entero(ContadorStopGo);
    entero(VueltasEstimadas);
    tiempo(TiempoEstimado);
    resultado(MejorResultadoVueltas, MejorResultadoTiempo);
    resultado(MejorEstimacionVueltas, MejorEstimacionTiempo);
    tiempo(MejorPersonal);
    tiempo(MejorPeriodo);
    texto(NombreClase);
    return linea.append(patron.cola);
}

// The general path, for translations with widths, flags or cut texts. The times and results are
// formatted first and passed as texts, so the pattern sees the same 17 values as the fast path.
QString TCoche::VolcarConFormato(const QString &patron, bool conNombre) const
{
    const auto corto = [](double t) { return FormatearTiempo(QStringLiteral("nn:ss.zzz"), t); };
    // A historical result not loaded yet (or none) holds the largest count: the line shows "-", not the sentinel.
    const auto resultado = [&corto](int vueltas, double t) {
        return vueltas == std::numeric_limits<int>::max() ? QStringLiteral("-")
                                                           : QString::number(vueltas) + QStringLiteral("L/") + corto(t);
    };
    const QString texto = manager::FormatW(
        patron,
        {Dorsal, Transponder, Posicion, Vueltas, VueltasAjuste,
         FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), TotalTiempo), corto(TiempoMejor), VueltaMejor,
         corto(UltimaVuelta), ContadorStopGo, VueltasEstimadas, corto(TiempoEstimado),
         resultado(MejorResultadoVueltas, MejorResultadoTiempo), resultado(MejorEstimacionVueltas, MejorEstimacionTiempo),
         corto(MejorPersonal), corto(MejorPeriodo), NombreClase});
    return conNombre ? Nombre + QStringLiteral("; ") + texto : texto;
}

// Takes the texts of the car's row when it has one, otherwise the car's own fields. In both forms
// the position is a bare value and the laps are quoted, but only a row can give null for them.
// Without a row "stopped" is 0, and "best" carries the lap number in brackets.
QString TCoche::JSON() const
{
    if (ItemLista) {
        // The cells are free text set between quotes, so a quote or backslash in a driver's name
        // would end the string early without the escaping.
        const auto col = [this](ColumnaCoche c) { return EscaparJSON(ItemLista->Texto(c)); };
        return manager::FormatW(
            QStringLiteral("{\"id\": %d, \"pos\":%s,\"nick\":\"%s\",\"laps\":%s,\"time\":\"%s\",\"int\":\"%s\","
                           "\"gap\":\"%s\",\"best\":\"%s\",\"avg\":\"%s\",\"last\":\"%s\",\"pace\":\"%s\","
                           "\"off\": %d, \"stopped\": %d, \"class\": \"%s\", \"startPos\": %d}"),
            {IdPiloto, NumeroONulo(ItemLista->Texto(ColumnaCoche::Pos)), col(ColumnaCoche::Piloto),
             TextoONulo(ItemLista->Texto(ColumnaCoche::Vueltas)), col(ColumnaCoche::Total),
             col(ColumnaCoche::Intervalo), col(ColumnaCoche::Gap), col(ColumnaCoche::Mejor), col(ColumnaCoche::Media),
             col(ColumnaCoche::Ultima), col(ColumnaCoche::Est), int(Finalizado), int(Parado()),
             EscaparJSON(NombreClase), PosicionSalida});
    }
    return manager::FormatW(
        QStringLiteral("{\"id\": %d, \"pos\":%d,\"nick\":\"%s\",\"laps\":\"%d\",\"time\":\"%s\",\"int\":\"%s\","
                       "\"gap\":\"%s\",\"best\":\"%s (%d)\",\"avg\": \"%s\",\"last\": \"%s\",\"pace\":\"%d - %s\", "
                       "\"off\": %d, \"stopped\": 0, \"class\": \"%s\", \"startPos\": %d}"),
        {IdPiloto, Posicion, EscaparJSON(NombreResultados()), NumVueltas(), TiempoPantalla(TotalTiempo),
         EscaparJSON(DiferenciaAnterior), EscaparJSON(DiferenciaLider), TiempoPantalla(TiempoMejor), VueltaMejor,
         TiempoPantalla(TiempoMedio), TiempoPantalla(UltimaVuelta), VueltasEstimadas, TiempoPantalla(TiempoEstimado),
         int(Finalizado), EscaparJSON(NombreClase), PosicionSalida});
}

// Chooses between row and fields as JSON does. Both forms must keep the same ten cells in the same
// order, since either kind can stand in one table. Names, gaps and the style are escaped, so
// markup characters in them show as text.
QString TCoche::FilaHTML(const QString &estiloFila) const
{
    if (ItemLista) {
        const auto col = [this](ColumnaCoche c) { return EscaparHTML(ItemLista->Texto(c)); };
        return manager::FormatW(
                   QStringLiteral("<tr class=\"%s\"><td align=right>%s</td><td>%s</td><td align=center>%s</td>"
                                  "<td align=center>%s</td><td align=center>%s</td><td align=center>%s</td>"
                                  "<td align=center>%s</td><td align=center>%s</td><td align=center>%s</td>"
                                  "<td align=center>%s</td></tr>"),
                   {EscaparHTML(estiloFila), col(ColumnaCoche::Pos), col(ColumnaCoche::Piloto),
                    col(ColumnaCoche::Vueltas), col(ColumnaCoche::Total), col(ColumnaCoche::Intervalo),
                    col(ColumnaCoche::Gap), col(ColumnaCoche::Mejor), col(ColumnaCoche::Media),
                    col(ColumnaCoche::Ultima), EscaparHTML(NombreClase)}) +
               QLatin1Char('\n');
    }
    return manager::FormatW(
               QStringLiteral("<tr class=\"%s\"><td align=right>%d</td><td>%s</td><td align=center>%d</td>"
                              "<td align=center>%s</td><td align=center>%s</td><td align=center>%s</td>"
                              "<td align=center>%s (%d)</td><td align=center>%s</td><td align=center>%s</td>"
                              "<td>%s</td></tr>"),
               {EscaparHTML(estiloFila), Posicion, EscaparHTML(NombreResultados()), NumVueltas(),
                TiempoPantalla(TotalTiempo), EscaparHTML(DiferenciaAnterior), EscaparHTML(DiferenciaLider),
                TiempoPantalla(TiempoMejor), VueltaMejor, TiempoPantalla(TiempoMedio), TiempoPantalla(UltimaVuelta),
                EscaparHTML(NombreClase)}) +
           QLatin1Char('\n');
}

// Joins an optional position and a phrase chosen by tipo: 0 the content phrase, 1 the gap to the
// car before, 2 the gap to the leader, 3 the name with a bare value. Another tipo leaves the
// position alone. For tipo 0, contenido picks laps (0) or best time (1).
QString TCoche::TextoLocucion(int contenido, bool conPosicion, bool conTiempo, int tipo, bool tiempoCorto) const
{
    const TTTSlanguage *idioma = IdiomaLocucion;
    // Must come before the test of tipo 3 below: a leader asked for with tipo 3 becomes tipo 0 and
    // so can have the position spoken.
    if (Posicion == 1)
        tipo = 0;  // the leader always gets the content phrase
    QString posicion;
    if (tipo != 3 && conPosicion)
        posicion = idioma ? manager::FormatW(QStringLiteral("%s %d"), {idioma->posicion(), Posicion})
                          : manager::FormatW(platform::Translate("Puesto %d:"), {Posicion});

    QString frase;
    switch (tipo) {
    case 0:
        if (contenido == 0) {
            const int n = NumVueltas();
            if (idioma) {
                QString palabra = n == 1 ? idioma->vuelta() : idioma->vueltas();
                // The language object has one plural, so Czech needs its own word for 2 to 4 laps;
                // 5 and more use the object's plural.
                if (EsCheco(idioma) && n >= 2 && n <= 4)
                    palabra = QStringLiteral("kola");
                frase = manager::FormatW(QStringLiteral("%s, %d %s"), {NombreLocucion(), n, palabra});
            } else {
                frase = manager::FormatW(platform::TranslatePlural("%s, %d vuelta", "%s, %d vueltas", n),
                                         {NombreLocucion(), n});
            }
            // A car without laps gets no time. A total of 305.25 s is spoken in the short form as
            // 5.25 s, the rest after whole minutes.
            if (n > 0 && conTiempo) {
                // A short time speaks only the seconds and milliseconds of the total.
                const double total = tiempoCorto ? std::fmod(TotalTiempo, 60.0 / 86400.0) : TotalTiempo;
                frase += QLatin1Char(' ') + (idioma ? idioma->en() : platform::Translate("en")) + QLatin1Char(' ') +
                         TiempoEnPalabras(total);
            }
        } else if (contenido == 1) {
            frase = idioma ? manager::FormatW(QStringLiteral("%s, %s: %s"),
                                              {NombreLocucion(), idioma->MejorTiempo(), TiempoEnPalabras(TiempoMejor)})
                           : manager::FormatW(platform::Translate("%s, mejor tiempo: %s"),
                                              {NombreLocucion(), TiempoEnPalabras(TiempoMejor)});
        }
        break;
    case 1:
        // The template receives two texts, the name first and then the gap, so its conversions
        // must fit that order.
        frase = manager::FormatW(PlantillaDiferencia, {NombreLocucion(), LecturaDiferenciaAnterior()});
        break;
    case 2:
        frase = manager::FormatW(PlantillaDiferencia, {NombreLocucion(), LecturaDiferenciaLider()});
        break;
    case 3:
        // Any contenido other than 0 means the best time here, while tipo 0 accepts 1 alone for
        // it.
        frase = contenido != 0
                    ? manager::FormatW(QStringLiteral("%s, %s"), {NombreLocucion(), TiempoEnPalabras(TiempoMejor)})
                    : manager::FormatW(QStringLiteral("%s, %d"), {NombreLocucion(), NumVueltas()});
        break;
    default:
        break;
    }
    // Either part may be empty; the space is added when both exist, and with neither the result is
    // empty.
    if (posicion.isEmpty())
        return frase;
    return frase.isEmpty() ? posicion : posicion + QLatin1Char(' ') + frase;
}

}  // namespace timing
