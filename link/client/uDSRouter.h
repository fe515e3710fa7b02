#pragma once

// The text feed of a DS Router slot-car interface: lines "KIND#NUMBER#..." ended by CR LF. Chunks received and
// parse errors go to the router log, "Miradex.dsrouter.<yyyymmdd-hhnnss>.log" in the folder given (the viewer's
// settings folder), opened at the first line. A chunk is logged as its start and its size; a router that sends
// without pause gets a few such lines a second and one line that sums up the rest. The log's files of 10 MB are
// renamed aside and only the latest few copies are kept, of every run in the folder.

#include "logger.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace manager {

class TDSRouter {
public:
    enum Tipo : quint8 { Ninguno = 0, ST1 = 1, ST2 = 2, ST3 = 3, LAP = 4, END = 5, UNK = 6 };
    // A buffer without a line end beyond this is dropped (and logged).
    static constexpr qsizetype MaxBuffer = 64 * 1024;
    // The router log: the size of a file, the renamed copies kept, the characters of a chunk shown, and the feed's
    // lines (chunks and parse errors) written one by one per second.
    static constexpr int LimiteLogKB = 10000;
    static constexpr int CopiasLog = 4;
    static constexpr int MaxTextoTrozo = 200;
    static constexpr int MaxLineasPorSegundo = 20;

    explicit TDSRouter(const QString &carpetaLog, TLogger::Reloj reloj = {});
    // What was left out since the last line is summed up in the log.
    ~TDSRouter();

    // Appends the data and takes the first whole line: its kind (0 when there is none or the kind is unknown; an
    // unknown line is dropped all the same). The LAP fields and the ST1 value are read after 4 and 1.
    int Procesar(const QByteArray &data);
    // Empties the receive buffer.
    void Reset() { buffer_.clear(); }
    // One line in the router log (after the summary of what was left out, when there is one).
    void Log(const QString &text);
    // A whole line waits in the buffer.
    bool LineaCompleta() const { return buffer_.contains("\r\n"); }

    int ValorST1 = 0;
    int Pista = 0;
    int Vuelta = 0;
    double TiempoVuelta = 0;  // days
    bool Primero = false;
    bool VueltaRapida = false;
    int Numero = 0;            // the number field of the last line
    quint8 TipoUltimo = Ninguno;

    // The log once the first line was written; none before.
    TLogger *Logger() const { return log_.get(); }

private:
    void LeerLap(const QStringList &campos);
    // A line of the feed, while the second's allowance lasts; beyond it the chunk or error is only counted.
    void LogFeed(const QString &text, qsizetype bytes, qsizetype lineas, bool error);
    void EscribirLog(const QString &text);
    void Resumir();
    QDateTime Ahora() const;

    QString carpetaLog_;
    TLogger::Reloj reloj_;
    QByteArray buffer_;
    std::unique_ptr<TLogger> log_;
    QDateTime segundo_;  // start of the second whose allowance is being used
    int lineasSegundo_ = 0;
    struct Omitido {
        qint64 trozos = 0, bytes = 0, lineas = 0, errores = 0;
    } omitido_;
};

// What the lap window runs on every read of the feed: the data, then every whole line it left behind (an unknown
// line does not hold back the lines after it), each known kind handed to `alTipo` as it is taken. `alTipo` may
// Reset the router: the lines still held are then dropped.
void ProcesarDSRouter(TDSRouter &router, const QByteArray &data, const std::function<void(int tipo)> &alTipo);

}  // namespace manager
