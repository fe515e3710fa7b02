/*
 * Turns the text of race and practice lap files into lap objects and the cars they belong to.
 * LeerLineas uses the first line to choose between the two layouts, and a lap line then goes
 * through LeerLinea to TVueltaCorredor::Leer, which cuts its fields, converts them and finds or
 * creates the car. Lines in memory and lines of a file come through the same Lineas reader, so
 * both share one parser. Laps must be read in file order, because a lap stores its car's best time
 * as it stands at that point. Times pass between functions as days and are stored as whole
 * milliseconds.
 */
#include "VueltasSesion.h"

#include "Exception.h"
#include "TextFile.h"
#include "uFormatW.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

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

// A field of ASCII digits no larger than `tope`; nothing for an empty field, any other character or a larger value.
std::optional<qint64> DigitosHasta(QStringView parte, qint64 tope)
{
    // MsDeTiempo tests for empty hours, minutes and fraction before it calls this; empty seconds
    // do reach this test and reject the whole time.
    if (parte.isEmpty())
        return std::nullopt;
    qint64 v = 0;
    for (QChar c : parte) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        v = v * 10 + (c.unicode() - '0');
        // Stops before a long field can overflow.
        if (v > tope)
            return std::nullopt;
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
    explicit LectorCampos(QStringView linea) : linea_(linea) {}
    QStringView SiguienteCampo(bool espacioTambien = false)
    {
        // Past the end of the line the loop does not run and the field is empty, so a line cut
        // short fails when a missing number or time is converted, not here.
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
    // With a comma locale "12.5" becomes "12,5". A text with both marks, such as "1.234,5", ends
    // up with two decimal marks and is refused.
    t.replace(otro, propio);
    bool ok = false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    const double v = locale.toDouble(t, &ok);
    if (!ok)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

std::optional<qint64> MsDeTiempo(QStringView horas, QStringView minutos, QStringView segundos, QStringView fraccion)
{
    constexpr qint64 msHora = 3600000;
    // The padding below only fills up to three digits, so a finer fraction is refused rather than
    // cut.
    if (fraccion.size() > 3)
        return std::nullopt;
    // The limit for the hours is 576, which is 24 days. 576 hours plus some minutes passes here
    // and is caught by the check on the sum.
    const std::optional<qint64> h = horas.isEmpty() ? 0 : DigitosHasta(horas, MaxTiempoMs / msHora);
    const std::optional<qint64> m = minutos.isEmpty() ? 0 : DigitosHasta(minutos, 59);
    const std::optional<qint64> s = DigitosHasta(segundos, 59);
    std::optional<qint64> z = fraccion.isEmpty() ? 0 : DigitosHasta(fraccion, 999);
    if (!h || !m || !s || !z)
        return std::nullopt;
    // Each missing digit multiplies by ten: "05" is read as 5 and becomes 50 ms.
    for (qsizetype i = fraccion.size(); i < 3; ++i)
        *z *= 10;
    // "01", "02", "03" and "250" give (1 * 60 + 2) * 60 + 3 = 3723 seconds, so 3723250 ms.
    const qint64 ms = ((*h * 60 + *m) * 60 + *s) * 1000 + *z;
    if (ms > MaxTiempoMs)
        return std::nullopt;
    return ms;
}

double HoraSesion(QStringView texto)
{
    // The length alone picks the layout: 9 characters have no hours, 11 have hundredths, and 12 or
    // more have whatever hour digits precede the fixed tail.
    const qsizetype n = texto.size();
    QStringView horas, resto = texto;
    if (n >= 12) {
        // The last nine characters are minutes, seconds and thousandths, with one separator before
        // them. "100:15:30.250" has 13 characters and splits into "100" and "15:30.250".
        horas = texto.left(n - 10);
        resto = texto.mid(n - 9);
    } else if (n == 11) {
        // Hundredths: "hh:nn:ss.zz".
        horas = texto.left(2);
        resto = texto.mid(3);
    } else if (n != 9) {
        TiempoInvalido(texto);
    }
    // The last part has two digits in the hundredths layout; MsDeTiempo pads it to milliseconds.
    const std::optional<qint64> ms = MsDeTiempo(horas, resto.mid(0, 2), resto.mid(3, 2), resto.mid(6));
    if (!ms)
        TiempoInvalido(texto);
    return double(*ms) / kMsPorDia;
}

ECocheDeMas::ECocheDeMas(int numero)
    : Exception(QStringLiteral("El coche %1 no se admite: una carrera tiene como máximo %2 coches")
                    .arg(numero)
                    .arg(TListaCoches::MaxCoches)),
      numero_(numero)
{
}

TiempoMs::TiempoMs(double dias)
{
    // Milliseconds divided by the length of a day are rarely exact in a double. Rounding gets the
    // same whole number back, where cutting could lose one.
    const double ms = std::round(dias * kMsPorDia);
    constexpr double alto = std::numeric_limits<qint32>::max(), bajo = std::numeric_limits<qint32>::min();
    // The value is limited before the cast, because converting a double outside the range of
    // qint32 is undefined.
    ms_ = static_cast<qint32>(std::clamp(ms, bajo, alto));
}

void TVueltaCorredor::Leer(const QString &linea, TListaCoches &coches, int sesion, bool modoSesion,
                           bool descartarPrimera)
{
    // Without a list of texts already seen, the lap keeps its own copy of the detail text.
    Leer(QStringView(linea), coches, sesion, modoSesion, descartarPrimera, nullptr);
}

void TVueltaCorredor::Leer(QStringView linea, TListaCoches &coches, int sesion, bool modoSesion,
                           bool descartarPrimera, QList<QString> *detalles)
{
    LectorCampos campos(linea);
    // The fields come in the order that Texto writes them: car number, name, lap number, total
    // time, lap time, detail and rank. They go into locals first, so the lap and the cars are
    // touched only once the whole line has converted.
    int numero = static_cast<int>(Entero(campos.SiguienteCampo()));
    const QStringView nombre = campos.SiguienteCampo();
    const QStringView textoVuelta = campos.SiguienteCampo();
    // Stays in 64 bits until the range check, so a huge number is refused instead of wrapping into
    // a valid lap number.
    const qint64 vuelta = Entero(textoVuelta);
    // The lap windows keep a row for every lap number up to the highest.
    if (vuelta < 0 || vuelta > MaxNumeroVuelta)
        throw platform::EConvertError(QStringLiteral("'%1' is not a lap number").arg(textoVuelta));
    const double total = HoraSesion(campos.SiguienteCampo().trimmed());
    // A space ends this field as well as a tab, so the detail may follow the lap time after
    // either.
    const double tiempo = HoraSesion(campos.SiguienteCampo(true).trimmed());
    const QStringView detalle = campos.SiguienteCampo();
    // Skips the four characters of the "Rnk " prefix: "Rnk 3" gives 3.
    const int rango = static_cast<int>(Entero(campos.SiguienteCampo().mid(4)));
    // The number in the line must still convert, but in session mode the session takes its place,
    // so all laps of a session go to one car.
    if (modoSesion)
        numero = sesion;

    TCoche *coche = coches.BuscarCoche(numero);
    // Only a new car needs room; laps of cars already in a full list are still accepted.
    if (!coche && coches.Lleno())
        throw ECocheDeMas(numero);
    if (!coche) {
        auto nuevo = std::make_unique<TCoche>(
            numero, modoSesion ? QStringLiteral("Sesion ") + QString::number(sesion) : nombre.toString());
        // Counted before the insertion, so the first car gets 1.
        nuevo->Orden = coches.Count() + 1;
        nuevo->Color = TCoche::ColorDeNumero(numero);
        coche = coches.InsertarCoche(std::move(nuevo));
    }
    Coche = coche;
    NumeroVuelta = int(vuelta);
    TiempoTotal = total;
    TiempoVuelta = tiempo;
    // The few texts of a file ("A", "M") are shared by its laps rather than copied into each.
    const auto compartido = detalles ? std::find(detalles->cbegin(), detalles->cend(), detalle) : QList<QString>::const_iterator();
    if (detalles && compartido != detalles->cend()) {
        Detalle = *compartido;
    } else {
        Detalle = detalle.toString();
        // Keeps at most sixteen texts, so a file with a different text in every lap does not make
        // each line search an ever longer list. Later texts are simply copied.
        if (detalles && detalles->size() < 16)
            detalles->append(Detalle);
    }
    Rango = rango;
    // The car keeps the address of this lap, so a lap must not be moved or copied elsewhere after
    // it has been read.
    coche->ListaVueltas.append(this);
    coche->Puntos.append(QPointF(vuelta, tiempo));
    // Lap 0 is listed and plotted, but it is not passed to AnadirVuelta.
    if (vuelta > 0)
        coche->AnadirVuelta(descartarPrimera, tiempo, total);
    // Has to follow AnadirVuelta so that this lap counts. It is a snapshot, and later laps of the
    // car do not change it.
    MejorVuelta = coche->MejorVuelta;
    EsMejor = tiempo == coche->MejorVuelta;
}

QString TVueltaCorredor::Texto() const
{
    // 3723250 ms gives "01:02:03.250", the twelve-character form that HoraSesion reads.
    const auto hora = [](qint64 ms) -> QString {
        const auto dos = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
        return dos(ms / 3600000) + QLatin1Char(':') + dos(ms / 60000 % 60) + QLatin1Char(':') + dos(ms / 1000 % 60) +
               QLatin1Char('.') + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    };
    const QString tab = QStringLiteral("\t");
    return FormatW(QStringLiteral("%d%s%-20.20s%s%d%s%s%s%s%s%s%sRnk %d"),
                   {Coche ? Coche->Numero : 0, tab, Coche ? Coche->Nombre : QString(), tab, NumeroVuelta, tab,
                    hora(TiempoTotal.Ms()), tab, hora(TiempoVuelta.Ms()).mid(3), tab, Detalle, tab, Rango});
}

// The lines of a list in memory or of a file read as it goes, with the number of the last one given.
class TListaVueltas::Lineas {
public:
    explicit Lineas(const QStringList &lista) : lista_(&lista) {}
    explicit Lineas(platform::TextLineReader &lector) : lector_(&lector) {}

    // The view does not own its text; the callers finish with one line before they ask for the
    // next.
    bool Siguiente(QStringView &linea)
    {
        if (lector_) {
            if (!lector_->ReadLine(linea))
                return false;
        } else {
            if (numero_ >= lista_->size())
                return false;
            linea = (*lista_)[numero_];
        }
        // Header lines count too, so the number in an error message is the position in the file,
        // starting from 1.
        ++numero_;
        return true;
    }
    qint64 Numero() const { return numero_; }
    // Told every few thousand lines of a file.
    bool Seguir(const ProgresoLectura &progreso) const
    {
        // True means go on. The callback is reached only for a file, and only when the line count
        // is a multiple of 4096; a list in memory never reports.
        return !progreso || !lector_ || numero_ % 4096 != 0 || progreso(lector_->Position(), lector_->Size());
    }

private:
    const QStringList *lista_ = nullptr;
    platform::TextLineReader *lector_ = nullptr;
    qint64 numero_ = 0;
};

void TListaVueltas::Clear()
{
    // The pointers go first, as they point into the two containers emptied next.
    items_.clear();
    leidas_.clear();
    agregadas_.clear();
    detalles_.clear();
}

TVueltaCorredor *TListaVueltas::Agregar(std::unique_ptr<TVueltaCorredor> vuelta)
{
    // The lap stays at its own heap address when the vector grows, so the pointer in items_ and
    // the one returned remain valid.
    agregadas_.push_back(std::move(vuelta));
    items_.push_back(agregadas_.back().get());
    return items_.back();
}

bool TListaVueltas::CargarFichero(const QString &fichero, TListaCoches &coches, const ProgresoLectura &progreso)
{
    const QFileInfo info(fichero);
    if (!info.exists() || info.size() == 0)
        return true;
    platform::TextLineReader lector(fichero, MaxBytesFicheroVueltas);
    Lineas lineas(lector);
    const bool completo = LeerLineas(lineas, coches, progreso);
    // The last line seldom falls on a multiple of 4096, so the end is reported here. A reading
    // that was stopped does not report it.
    if (completo && progreso)
        progreso(lector.Size(), lector.Size());
    return completo;
}

void TListaVueltas::LeerLinea(QStringView linea, qint64 numero, TListaCoches &coches, int sesion, bool modoSesion)
{
    // The lap is built in its final place because the car stores its address, and a deque does not
    // move its elements when it grows at the end. Conversion errors and a full list are thrown
    // before the car gets that address, so the failed lap can be popped.
    TVueltaCorredor &vuelta = leidas_.emplace_back();
    try {
        vuelta.Leer(linea, coches, sesion, modoSesion, DescartarPrimera, &detalles_);
    } catch (const std::exception &e) {
        leidas_.pop_back();
        throw platform::Exception(QStringLiteral("Error en linea (%1). %2").arg(numero).arg(platform::ExceptionText(e)));
    }
    items_.push_back(&vuelta);
}

void TListaVueltas::Leer(TListaCoches &coches, const QStringList &lineas)
{
    Lineas fuente(lineas);
    LeerLineas(fuente, coches, {});
}

bool TListaVueltas::LeerLineas(Lineas &lineas, TListaCoches &coches, const ProgresoLectura &progreso)
{
    QStringView linea;
    if (!lineas.Siguiente(linea))
        return true;
    if (linea.contains(kEntrenamiento))
        return LeerSesiones(lineas, coches, progreso);
    DescartarPrimera = false;
    bool leer = true;
    if (linea.contains(kParametros)) {
        // Set before the first lap is read, because every lap passes it on to its car.
        DescartarPrimera = linea.contains(kDescartar);
        leer = lineas.Siguiente(linea);
    }
    // The first pass uses the line already in hand: the first line of the file, or the one after
    // the parameters. Reading ends at "-1", so the summary after it is never parsed as laps.
    for (; leer && linea != kFin; leer = lineas.Siguiente(linea)) {
        LeerLinea(linea, lineas.Numero(), coches, 1, false);
        if (!lineas.Seguir(progreso))
            return false;
    }
    return true;
}

bool TListaVueltas::LeerSesiones(Lineas &lineas, TListaCoches &coches, const ProgresoLectura &progreso)
{
    int sesion = 1;
    QStringView linea;
    // The column line of the first session.
    if (!lineas.Siguiente(linea))
        return true;
    while (lineas.Siguiente(linea)) {
        if (linea.trimmed().isEmpty()) {
            // The blank line, the three summary lines, the blank line between sessions and the next header and
            // column lines.
            ++sesion;
            // The blank line just read is the first of these seven, which leaves six to skip. If
            // the file ends sooner, the outer loop ends as well.
            for (int i = 0; i < 6 && lineas.Siguiente(linea); ++i) {
            }
            continue;
        }
        LeerLinea(linea, lineas.Numero(), coches, sesion, true);
        if (!lineas.Seguir(progreso))
            return false;
    }
    return true;
}

int CompararVueltasTiempoTotal(const TVueltaCorredor &a, const TVueltaCorredor &b)
{
    // Both times are whole milliseconds turned into days by the same division, so equal times
    // compare exactly equal.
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
