/*
 * Splits the router's text feed into lines and keeps a bounded log of it. ProcesarDSRouter passes
 * a chunk to Procesar, which logs it, adds it to the receive buffer, takes one line out and leaves
 * its values in the public fields. Those fields hold one line at a time, so a handler must read
 * them before the next Procesar call. Chunks and LAP errors are logged through LogFeed, which
 * counts what exceeds the second's allowance until Resumir writes the totals.
 */
#include "uDSRouter.h"

#include "Exception.h"
#include "TextConversion.h"

#include <QDir>

namespace manager {

namespace {

quint8 TipoDeTexto(QStringView tipo)
{
    // The order matters: the position plus one is the Tipo value, so "LAP" at index 3 gives 4. The
    // comparison is exact, case included.
    static const char16_t *const nombres[] = {u"ST1", u"ST2", u"ST3", u"LAP", u"END", u"UNK"};
    for (quint8 i = 0; i < 6; ++i)
        if (tipo == QStringView(nombres[i]))
            return quint8(i + 1);
    return TDSRouter::Ninguno;
}

// "h:m:s:tttt" as days; milliseconds = ten-thousandths / 10. A field that is not a number or a value out of a
// time of day's range is a conversion error.
double TiempoDeTexto(const QString &texto)
{
    const QStringList partes = texto.split(QLatin1Char(':'));
    if (partes.size() != 4)
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid lap time").arg(texto));
    const qint32 h = timing::StrictInt(partes[0]);
    const qint32 m = timing::StrictInt(partes[1]);
    const qint32 s = timing::StrictInt(partes[2]);
    // "0:0:12:3456" gives 345 ms, the last digit being cut off, and the result is 12345 / 86400000
    // of a day. A last field of "10000" gives 1000 and is refused below.
    const qint32 ms = timing::StrictInt(partes[3]) / 10;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
        throw platform::EConvertError(QStringLiteral("Invalid argument to time encode: %1").arg(texto));
    return (((h * 60.0 + m) * 60.0 + s) * 1000.0 + ms) / 86400000.0;
}

}  // namespace

TDSRouter::TDSRouter(const QString &carpetaLog, TLogger::Reloj reloj)
    : carpetaLog_(carpetaLog), reloj_(std::move(reloj))
{
}

TDSRouter::~TDSRouter()
{
    if (log_)
        Resumir();
}

QDateTime TDSRouter::Ahora() const { return reloj_ ? reloj_() : QDateTime::currentDateTime(); }

void TDSRouter::EscribirLog(const QString &text)
{
    if (!log_) {
        const QString fichero = QDir(carpetaLog_).filePath(
            QStringLiteral("Miradex.dsrouter.") + Ahora().toString(QStringLiteral("yyyyMMdd-HHmmss")) +
            QStringLiteral(".log"));
        log_ = std::make_unique<TLogger>(fichero, LimiteLogKB, true, QStringLiteral("DSRouter"), reloj_);
        // The copies of earlier runs count too: a window opened again does not start a new allowance.
        log_->MaxCopias = CopiasLog;
        log_->PatronCopias = QStringLiteral("Miradex.dsrouter.*.*.log");
    }
    log_->Escribir(text, 0);
}

void TDSRouter::Resumir()
{
    if (omitido_.trozos == 0 && omitido_.errores == 0)
        return;
    // The counts are cleared before the write, which goes to EscribirLog because Log would call
    // back into this method.
    const Omitido o = std::exchange(omitido_, {});
    EscribirLog(QStringLiteral("... %1 more chunks (%2 bytes, %3 line ends) and %4 LAP errors not logged one by one")
                    .arg(o.trozos)
                    .arg(o.bytes)
                    .arg(o.lineas)
                    .arg(o.errores));
}

void TDSRouter::Log(const QString &text)
{
    Resumir();
    EscribirLog(text);
}

void TDSRouter::LogFeed(const QString &text, qsizetype bytes, qsizetype lineas, bool error)
{
    const QDateTime ahora = Ahora();
    // A clock that went back also starts a new allowance; otherwise, set back an hour, it would
    // keep the old second open for that hour.
    if (!segundo_.isValid() || ahora < segundo_ || segundo_.msecsTo(ahora) >= 1000) {
        segundo_ = ahora;
        lineasSegundo_ = 0;
    }
    if (lineasSegundo_ < MaxLineasPorSegundo) {
        ++lineasSegundo_;
        Log(text);
        return;
    }
    // The 21st line of a second is only counted; the next line that passes through Log writes the
    // totals first.
    if (error) {
        ++omitido_.errores;
    } else {
        ++omitido_.trozos;
        omitido_.bytes += bytes;
        omitido_.lineas += lineas;
    }
}

int TDSRouter::Procesar(const QByteArray &data)
{
    // What the caller passes again to take the next line is no new data.
    if (!data.isEmpty()) {
        const qsizetype lineas = data.count("\r\n");
        QString texto = QStringLiteral("[") + QString::fromLatin1(data.left(MaxTextoTrozo));
        if (data.size() > MaxTextoTrozo)
            texto += QStringLiteral("...] %1 bytes, %2 line ends").arg(data.size()).arg(lineas);
        else
            texto += QLatin1Char(']');
        LogFeed(texto, data.size(), lineas, false);
    }
    buffer_ += data;
    const qsizetype fin = buffer_.indexOf("\r\n");
    if (fin < 0) {
        // Tested only when no line end was found, so a large chunk that holds whole lines is kept.
        if (buffer_.size() > MaxBuffer) {
            Log(QStringLiteral("No line end in %1 bytes: the buffer is dropped").arg(buffer_.size()));
            buffer_.clear();
        }
        return Ninguno;
    }
    const QString linea = QString::fromLatin1(buffer_.left(fin));
    // The line leaves the buffer before it is parsed, so one that fails is not met again.
    buffer_.remove(0, fin + 2);
    try {
        const QStringList campos = linea.split(QLatin1Char('#'));
        TipoUltimo = TipoDeTexto(campos[0]);
        Numero = timing::IntOrDefault(campos.value(1));
        if (TipoUltimo == ST1)
            ValorST1 = timing::IntOrDefault(campos.value(2));
        else if (TipoUltimo == LAP)
            LeerLap(campos);
        return TipoUltimo;
    } catch (const std::exception &) {
        return Ninguno;
    }
}

void TDSRouter::LeerLap(const QStringList &campos)
{
    // Cleared first, so that a line that fails halfway does not show values of the previous lap.
    Pista = 0;
    Vuelta = 0;
    TiempoVuelta = 0;
    Primero = false;
    VueltaRapida = false;
    // i stays on the field being read, so the log shows the line from the field that failed.
    // "LAP#7#2#x#0:0:12:3456" sets Pista to 2, leaves the rest at zero and logs "x#0:0:12:3456".
    // The exception ends here, so Procesar still returns LAP.
    qsizetype i = 2;
    try {
        Pista = timing::StrictInt(campos.value(i));
        ++i;
        Vuelta = timing::StrictInt(campos.value(i));
        ++i;
        TiempoVuelta = TiempoDeTexto(campos.value(i));
        ++i;
        Primero = campos.value(i) == QLatin1String("1");
        ++i;
        VueltaRapida = campos.value(i) == QLatin1String("1");
    } catch (const std::exception &e) {
        const QString resto = campos.mid(i).join(QLatin1Char('#'));
        LogFeed(QStringLiteral("Excepcion analizando trama LAP : [") + resto.left(MaxTextoTrozo) +
                    (resto.size() > MaxTextoTrozo ? QStringLiteral("...") : QString()) + QStringLiteral("]. ") +
                    platform::ExceptionText(e),
                0, 0, true);
    }
}

void ProcesarDSRouter(TDSRouter &router, const QByteArray &data, const std::function<void(int tipo)> &alTipo)
{
    // Each pass takes one line out of the buffer: the loop ends.
    int tipo = router.Procesar(data);
    for (;;) {
        if (tipo != TDSRouter::Ninguno && alTipo)
            alTipo(tipo);
        // Ninguno can also mean an unknown line, so the buffer, not the kind, decides whether to
        // go on.
        if (!router.LineaCompleta())
            return;
        tipo = router.Procesar({});
    }
}

}  // namespace manager
