/*
 * Turns setting texts into typed values and back, and moves them between the settings file and the
 * Ajuste structs. Most typed reads go through LeerConvertido, which starts from the key's default
 * and replaces it only when the stored text converts. Plain texts and edit-box numbers are taken
 * as they stand, and ValorNumero converts the latter when they are applied. The writer uses the
 * same text forms for colours and durations as the reader, so a saved value reads back through the
 * same conversions.
 */
#include "uAjustesValor.h"

#include "Exception.h"
#include "IniFile.h"

#include <algorithm>
#include <cmath>

namespace timing {

std::optional<int> EnteroDeTexto(const QString &texto) { return platform::ParseInt32(texto.trimmed()); }

// TextoAFloat reports a bad text by throwing; the exception ends here, so one bad key cannot stop
// a load.
std::optional<double> NumeroDeTexto(const QString &texto)
{
    try {
        return TextoAFloat(texto);
    } catch (const platform::EConvertError &) {
        return std::nullopt;
    }
}

// Two parts are hours and minutes, three add seconds. The array starts at zero, so "1:30" counts
// as 1:30:00: 3600 + 1800 = 5400 seconds, or 0.0625 days.
std::optional<double> HoraDeTexto(const QString &texto)
{
    const QStringList partes = texto.trimmed().split(QLatin1Char(':'));
    if (partes.size() < 2 || partes.size() > 3)
        return std::nullopt;
    qint64 numeros[3] = {0, 0, 0};
    for (qsizetype i = 0; i < partes.size(); ++i) {
        const QString &p = partes[i];
        // Nine digits at most keep the conversion and the later multiplication by 3600 well inside
        // qint64. An empty part, as in "1::30", or a sign refuses the whole text.
        if (p.isEmpty() || p.size() > 9 || !std::all_of(p.begin(), p.end(), [](QChar c) { return c.isDigit(); }))
            return std::nullopt;
        numeros[i] = p.toLongLong();
        // Hours, at index 0, have no upper limit; "90:00" is ninety hours.
        if (i > 0 && numeros[i] > 59)
            return std::nullopt;
    }
    return double(numeros[0] * 3600 + numeros[1] * 60 + numeros[2]) / 86400.0;
}

QString TextoDeHora(double dias)
{
    // Rounds the total before splitting it, so 59.6 seconds become 00:01:00 and never a seconds
    // field of 60. Negative durations give 00:00:00. The width of 2 below is a minimum, so 100
    // hours or more keep all their digits.
    const qint64 segundos = std::llround(std::max(0.0, dias) * 86400.0);
    return QStringLiteral("%1:%2:%3")
        .arg(segundos / 3600, 2, 10, QLatin1Char('0'))
        .arg(segundos / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(segundos % 60, 2, 10, QLatin1Char('0'));
}

QString TextoDeNumero(double numero)
{
    // The 1e15 limit keeps the cast to qint64 in range. So 2.0 gives "2", while 2.5 goes on to the
    // shortest form, "2.5".
    if (std::isfinite(numero) && numero == std::trunc(numero) && std::fabs(numero) < 1e15)
        return QString::number(qint64(numero));
    return QString::number(numero, 'g', QLocale::FloatingPointShortest);
}

double ValorNumero(const AjusteNumero &a, const RegistroAjustes &registro)
{
    // Widening the optional carries an empty result over, so a failure in either conversion
    // reaches the fallback below.
    const std::optional<double> n = a.entero ? std::optional<double>(EnteroDeTexto(a.valor)) : NumeroDeTexto(a.valor);
    if (n)
        return *n;
    if (registro && !a.valor.trimmed().isEmpty())
        registro(QStringLiteral("Opciones: valor no válido para %1/%2 (\"%3\"); se usa %4")
                     .arg(a.seccion, a.clave, a.valor, TextoDeNumero(a.respaldo)),
                 4);
    // The setting's text is left as typed; the fallback is only returned, so a later save still
    // writes the original text.
    return a.respaldo;
}

// ---------------------------------------------------------------------------------------------------------------

TLectorAjustes::TLectorAjustes(const platform::IniFile &ini, RegistroAjustes registro)
    : ini_(ini), registro_(std::move(registro))
{
}

void TLectorAjustes::registrar(const QString &texto, int nivel) const
{
    // Calling an empty std::function would throw, so a reader built without a log function stays
    // silent.
    if (registro_)
        registro_(texto, nivel);
}

std::optional<QString> TLectorAjustes::texto(const QString &seccion, const QString &clave,
                                             const QString &defecto) const
{
    // Read with the default it stands for when missing, so that saving that default is no change to the file.
    const QString valor = ini_.readString(seccion, clave, defecto);
    // The value read may be the default itself, so only this check tells a missing key from one
    // that stores the same text.
    if (!ini_.valueExists(seccion, clave))
        return std::nullopt;
    return valor;
}

void TLectorAjustes::valorNoValido(const QString &seccion, const QString &clave, const QString &texto,
                                   const QString &usado) const
{
    registrar(QStringLiteral("Opciones: valor no válido para %1/%2 (\"%3\"); se usa %4")
                  .arg(seccion, clave, texto, usado),
              4);
}

namespace {

// Reads a key through a conversion; missing or empty keeps the default quietly, anything else that does not
// convert keeps it with a log line.
template <typename A, typename Convert, typename Show>
void LeerConvertido(const TLectorAjustes &lector, A &a, Convert convert, Show show)
{
    // Setting the default first makes every early exit below leave a valid value, and clears what
    // an earlier load had put there.
    a.valor = a.defecto;
    const std::optional<QString> t = lector.texto(a.seccion, a.clave, show(a.defecto));
    if (!t || t->isEmpty())
        return;
    if (const auto v = convert(*t))
        a.valor = *v;
    else
        lector.valorNoValido(a.seccion, a.clave, *t, show(a.defecto));
}

std::optional<platform::TColor> ColorDeTexto(const QString &texto)
{
    // StringToColor answers its default for what it cannot read; two different defaults tell that case apart.
    const platform::TColor a = platform::StringToColor(texto, platform::clNone);
    // A text that really stands for clNone also fails this test; the second pass answers clNone
    // again, which differs from clDefault, and returns it.
    if (a != platform::clNone)
        return a;
    const platform::TColor b = platform::StringToColor(texto, platform::clDefault);
    if (b != platform::clDefault)
        return b;
    return std::nullopt;
}

}  // namespace

void TLectorAjustes::leer(AjusteBool &a) const
{
    LeerConvertido(
        *this, a,
        [](const QString &t) -> std::optional<bool> {
            // Every non-zero number counts as true, so "2" switches the setting on. A word is not
            // a number and keeps the default with a log line.
            if (const auto n = platform::ParseInt64(t))
                return *n != 0;
            return std::nullopt;
        },
        [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); });
}

void TLectorAjustes::leer(AjusteEntero &a) const
{
    LeerConvertido(*this, a, [](const QString &t) { return platform::ParseInt32(t); },
                   [](int n) { return QString::number(n); });
}

void TLectorAjustes::leer(AjusteFloat &a) const
{
    LeerConvertido(*this, a, NumeroDeTexto, TextoDeNumero);
}

void TLectorAjustes::leer(AjusteColor &a) const
{
    LeerConvertido(*this, a, ColorDeTexto, platform::ColorToString);
}

void TLectorAjustes::leer(AjusteTexto &a) const { a.valor = ini_.readString(a.seccion, a.clave, a.defecto); }

// No check here: a text that is not a number is kept, and ValorNumero deals with it when the
// setting is applied.
void TLectorAjustes::leer(AjusteNumero &a) const { a.valor = ini_.readString(a.seccion, a.clave, a.defecto); }

void TLectorAjustes::leer(AjusteHora &a) const { LeerConvertido(*this, a, HoraDeTexto, TextoDeHora); }

// Asks for the default at load time, because it is translated, whereas the member starts with the
// untranslated source text. A conS text without "%s" is replaced without a log line.
void TLectorAjustes::leer(AjusteTextoVoz &a) const
{
    const QString porDefecto = a.porDefecto();
    a.valor = ini_.readString(a.seccion, a.clave, porDefecto);
    if (a.conS && !a.valor.contains(QStringLiteral("%s")))
        a.valor = porDefecto;
}

// ---------------------------------------------------------------------------------------------------------------

void TEscritorAjustes::escribir(const AjusteBool &a) { ini_.writeBool(a.seccion, a.clave, a.valor); }
void TEscritorAjustes::escribir(const AjusteEntero &a) { ini_.writeInteger(a.seccion, a.clave, a.valor); }
void TEscritorAjustes::escribir(const AjusteTexto &a) { ini_.writeString(a.seccion, a.clave, a.valor); }
void TEscritorAjustes::escribir(const AjusteFloat &a) { ini_.writeFloat(a.seccion, a.clave, a.valor); }
void TEscritorAjustes::escribir(const AjusteNumero &a) { ini_.writeString(a.seccion, a.clave, a.valor); }
void TEscritorAjustes::escribir(const AjusteTextoVoz &a) { ini_.writeString(a.seccion, a.clave, a.valor); }

void TEscritorAjustes::escribir(const AjusteColor &a)
{
    ini_.writeString(a.seccion, a.clave, platform::ColorToString(a.valor));
}

// Fractions of a second are lost on saving, since the text form holds whole seconds.
void TEscritorAjustes::escribir(const AjusteHora &a) { ini_.writeString(a.seccion, a.clave, TextoDeHora(a.valor)); }

}  // namespace timing
