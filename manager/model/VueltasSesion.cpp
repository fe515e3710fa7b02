/*
 * Turns the lines of a lap file into laps and feeds them to the cars. TListaVueltas::Leer picks
 * the race or practice layout from the first line, and LeerLinea builds one TVueltaCorredor per
 * lap line, which splits the fields, finds or creates its car and updates it. The list owns the
 * laps, while a lap and its car refer to each other. Lines must be read in file order, because
 * MejorVuelta and EsMejor are taken from the car as it stands after that lap. Times are held as
 * fractions of a day.
 */
#include "VueltasSesion.h"

#include "Exception.h"
#include "TextFile.h"
#include "uFormatW.h"

#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace manager {

namespace {

constexpr double kMsPorDia = 86400000.0;
const QString kParametros = QStringLiteral("RACE PARAMETERS:");
const QString kDescartar = QStringLiteral("DISCARD FIRST TIME = 1");
const QString kEntrenamiento = QStringLiteral("SESION DE ENTRENAMIENTO");
const QString kFin = QStringLiteral("-1");

[[noreturn]] void TiempoInvalido(QStringView texto)
{
    throw platform::EConvertError(QStringLiteral("'%1' is not a valid time").arg(texto));
}

// The digits of a part of a time; throws for anything else.
qint64 Digitos(QStringView parte, QStringView texto)
{
    if (parte.isEmpty())
        TiempoInvalido(texto);
    qint64 v = 0;
    for (QChar c : parte) {
        // Plain ASCII digits are required, so a sign, a space or a misplaced separator inside a
        // part is refused.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            TiempoInvalido(texto);
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

qint64 Entero(QStringView texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return v;
}

bool EsSeparadorCampo(bool espacioTambien, QChar c)
{
    return c == QLatin1Char('\t') || (espacioTambien && c == QLatin1Char(' '));
}

// Fields of one line read in turn; two separators in a row give an empty field.
class LectorCampos {
public:
    // Holds a view, so the line's text must outlive the reader. Past the end SiguienteCampo gives
    // empty fields, which the numeric conversions refuse.
    explicit LectorCampos(QStringView linea) : linea_(linea) {}
    QStringView SiguienteCampo(bool espacioTambien = false)
    {
        const qsizetype inicio = pos_;
        while (pos_ < linea_.size() && !EsSeparadorCampo(espacioTambien, linea_[pos_]))
            ++pos_;
        const QStringView campo = linea_.mid(inicio, pos_ - inicio);
        if (pos_ < linea_.size())
            ++pos_;
        return campo;
    }

private:
    QStringView linea_;
    qsizetype pos_ = 0;
};

}  // namespace

double LeerFloat(const QString &texto)
{
    const QChar propio = QLocale().decimalPoint().front();
    const QChar otro = propio == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    QString t = texto.trimmed();
    // With a decimal comma in the locale, "1.5" becomes "1,5". Group separators are rejected, so
    // "1.234,5" turns into "1,234,5" and fails.
    t.replace(otro, propio);
    bool ok = false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = locale.toDouble(t, &ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

double HoraSesion(QStringView texto)
{
    const qsizetype n = texto.size();
    qint64 horas = 0;
    QStringView resto = texto;
    bool centesimas = false;
    // The length picks the layout. The last nine characters are minutes, seconds and milliseconds,
    // and what precedes their colon is the hours, so "100:02:03.456" gives 100 hours.
    if (n >= 12) {
        horas = Digitos(texto.left(n - 10), texto);
        resto = texto.mid(n - 9);
    } else if (n == 11) {
        horas = Digitos(texto.left(2), texto);
        resto = texto.mid(3);
        centesimas = true;
    }
    if (resto.size() != (centesimas ? 8 : 9))
        TiempoInvalido(texto);
    const qint64 minutos = Digitos(resto.mid(0, 2), texto);
    const qint64 segundos = Digitos(resto.mid(3, 2), texto);
    qint64 ms = Digitos(resto.mid(6), texto);
    if (centesimas)
        ms *= 10;
    if (minutos > 59 || segundos > 59)
        TiempoInvalido(texto);
    // "01:02:03.456" gives 3723 seconds, then 3723456 ms, then about 0.0430956 days.
    return (((horas * 60 + minutos) * 60 + segundos) * 1000 + ms) / kMsPorDia;
}

ECocheDeMas::ECocheDeMas(int numero)
    : Exception(QStringLiteral("El coche %1 no se admite: una carrera tiene como máximo %2 coches")
                    .arg(numero)
                    .arg(TListaCoches::MaxCoches)),
      numero_(numero)
{
}

void TVueltaCorredor::Leer(const QString &linea, TListaCoches &coches, int sesion, bool modoSesion,
                           bool descartarPrimera)
{
    LectorCampos campos(linea);
    int numero = static_cast<int>(Entero(campos.SiguienteCampo()));
    QString nombre = campos.SiguienteCampo().toString();
    const int vuelta = static_cast<int>(Entero(campos.SiguienteCampo()));
    const double total = HoraSesion(campos.SiguienteCampo().trimmed());
    // The lap time also ends at a space, so text written after one goes into Detalle.
    const double tiempo = HoraSesion(campos.SiguienteCampo(true).trimmed());
    QString detalle = campos.SiguienteCampo().toString();
    // Skips the four characters "Rnk " that Texto writes before the rank.
    const int rango = static_cast<int>(Entero(campos.SiguienteCampo().mid(4)));
    if (modoSesion) {
        numero = sesion;
        nombre = QStringLiteral("Sesion ") + QString::number(sesion);
    }

    // Lookup and creation wait until the fields have been converted, so a malformed line adds no
    // car.
    TCoche *coche = coches.BuscarCoche(numero);
    if (!coche && coches.Lleno())
        throw ECocheDeMas(numero);
    if (!coche) {
        auto nuevo = std::make_unique<TCoche>(numero, nombre);
        nuevo->Orden = coches.Count() + 1;
        nuevo->Color = TCoche::ColorDeNumero(numero);
        coche = coches.InsertarCoche(std::move(nuevo));
    }
    Coche = coche;
    NumeroVuelta = vuelta;
    TiempoTotal = total;
    TiempoVuelta = tiempo;
    Detalle = std::move(detalle);
    Rango = rango;
    // The car receives this object's address, so a lap must stay where it is after Leer. LeerLinea
    // allocates it on the heap, and items_ can then grow without moving it.
    coche->ListaVueltas.append(this);
    coche->Puntos.append(QPointF(vuelta, tiempo));
    // Lap 0 is listed and plotted but not passed to AnadirVuelta.
    if (vuelta > 0)
        coche->AnadirVuelta(descartarPrimera, tiempo, total);
    MejorVuelta = coche->MejorVuelta;
    EsMejor = tiempo == coche->MejorVuelta;
}

QString TVueltaCorredor::Texto() const
{
    const auto hora = [](double dias) -> QString {
        // Rounding recovers the whole millisecond, which the division into days may have left
        // slightly below its value.
        const qint64 ms = std::llround(dias * kMsPorDia);
        const auto dos = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        return dos(ms / 3600000) + QLatin1Char(':') + dos(ms / 60000 % 60) + QLatin1Char(':') + dos(ms / 1000 % 60) +
               QLatin1Char('.') + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    const QString tab = QStringLiteral("\t");
    // The name is padded or cut to 20 characters, and mid(3) drops the hours from the lap time:
    // 00:01:02.345 is written 01:02.345.
    return FormatW(QStringLiteral("%d%s%-20.20s%s%d%s%s%s%s%s%s%sRnk %d"),
                   {Coche ? Coche->Numero : 0, tab, Coche ? Coche->Nombre : QString(), tab, NumeroVuelta, tab,
                    hora(TiempoTotal), tab, hora(TiempoVuelta).mid(3), tab, Detalle, tab, Rango});
}

void TListaVueltas::CargarFichero(const QString &fichero, TListaCoches &coches)
{
    const QFileInfo info(fichero);
    if (!info.exists() || info.size() == 0)
        return;
    Leer(coches, platform::LoadTextLines(fichero));
}

void TListaVueltas::LeerLinea(const QStringList &lineas, qsizetype i, TListaCoches &coches, int sesion,
                              bool modoSesion)
{
    auto vuelta = std::make_unique<TVueltaCorredor>();
    try {
        vuelta->Leer(lineas[i], coches, sesion, modoSesion, DescartarPrimera);
    } catch (const std::exception &e) {
        throw platform::Exception(QStringLiteral("Error en linea (%1). %2").arg(i + 1).arg(platform::ExceptionText(e)));
    }
    items_.push_back(std::move(vuelta));
}

void TListaVueltas::Leer(TListaCoches &coches, const QStringList &lineas)
{
    // Laps are added to those already held; a caller that wants a fresh list calls Clear first.
    if (lineas.isEmpty())
        return;
    const QString &primera = lineas.first();
    if (primera.contains(kEntrenamiento)) {
        LeerSesiones(lineas, coches);
        return;
    }
    qsizetype i = 0;
    DescartarPrimera = false;
    if (primera.contains(kParametros)) {
        DescartarPrimera = primera.contains(kDescartar);
        i = 1;
    }
    items_.reserve(items_.size() + static_cast<size_t>(lineas.size()));
    for (; i < lineas.size() && lineas[i] != kFin; ++i)
        LeerLinea(lineas, i, coches, 1, false);
}

void TListaVueltas::LeerSesiones(const QStringList &lineas, TListaCoches &coches)
{
    int sesion = 1;
    // The first two lines are the header and the columns. With laps at indexes 2 to 4 and a blank
    // line at 5, the jump of 7 lands on 12, the first lap of the next session.
    for (qsizetype i = 2; i < lineas.size();) {
        if (lineas[i].trimmed().isEmpty()) {
            // The blank line, the three summary lines, the blank line between sessions and the next header and
            // column lines.
            ++sesion;
            i += 7;
            continue;
        }
        LeerLinea(lineas, i, coches, sesion, true);
        ++i;
    }
}

int CompararVueltasTiempoTotal(const TVueltaCorredor &a, const TVueltaCorredor &b)
{
    // The smaller time sorts first, and 0 comes back when both times are equal.
    if (a.TiempoTotal != b.TiempoTotal)
        return a.TiempoTotal < b.TiempoTotal ? -1 : 1;
    return a.MejorVuelta < b.MejorVuelta ? -1 : (a.MejorVuelta > b.MejorVuelta ? 1 : 0);
}

int CompararVueltasMejor(const TVueltaCorredor &a, const TVueltaCorredor &b)
{
    if (a.MejorVuelta != b.MejorVuelta)
        return a.MejorVuelta < b.MejorVuelta ? -1 : 1;
    return a.TiempoTotal < b.TiempoTotal ? -1 : (a.TiempoTotal > b.TiempoTotal ? 1 : 0);
}

}  // namespace manager
