#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace timing {

// One line of the event log.
struct TLogItem {
    QString Hora;        // "hh:nn:ss.zzz"
    QString TextoCoche;  // the car's race number, at least two digits, or two blanks
    QString Texto;
    int Nivel = 4;       // 1 to 6 for the program's own entries; a loaded file may hold others
    QColor Color;
};

bool operator==(const TLogItem &a, const TLogItem &b);

// Level colours (as the race displays expect them) and the rendering of entries.
inline constexpr QRgb ColorAzulClaro = 0xFF6090FF;  // level 2
inline constexpr QRgb ColorVerde = 0xFF00FF00;      // level 3
inline constexpr QRgb ColorRojo = 0xFFFF0000;       // level 4
inline constexpr QRgb ColorAmarillo = 0xFFFFFF00;   // level 5
inline constexpr QRgb ColorMagenta = 0xFFFF00FF;    // level 6
inline constexpr QRgb ColorBlanco = 0xFFFFFFFF;     // loaded lines without a level, levels beyond the table

// Colour of a level: level 1 is the system window colour; a level outside 1..6 gets white.
QColor ColorNivel(int nivel);

// "%.02d" of the race number (05, 123), or two blanks without a car.
QString TextoCoche(std::optional<int> dorsal);

// "hh:nn:ss.zzz" of a wall-clock time.
QString TextoHora(const QDateTime &hora);
// "hh:nn:ss.zzz" of a race time in days; hours go past 23 instead of wrapping.
QString TextoHora(double tiempoCarrera);

// Elapsed time as whole seconds (at least two digits), a point and milliseconds: 75000 ms -> "75.000".
QString TextoSegundos(std::int64_t milisegundos);

// The text of the entry's row in the window.
QString TextoFila(const TLogItem &item);

// A log file line: level letter, Hora, blank, car text, blank, message.
QString LineaFichero(const TLogItem &item);
// The entry of a non-empty log file line (an empty line gives none).
std::optional<TLogItem> LeerLineaFichero(const QString &linea);

// The entries of the log and their list-model view. Adding runs on the UI thread only. Between
// IniciarActualizacion and FinalizarActualizacion entries are kept but views hear of them once, at the end.
// Memory stays bounded whatever comes in: an entry's text is cut at MaxTexto characters, and beyond MaxEventos
// entries the oldest leave the view for a temporary file, from which the saved log file still gets them.
class TEventLog : public QAbstractListModel {
    Q_OBJECT
public:
    using Reloj = std::function<QDateTime()>;

    static constexpr qsizetype MaxTexto = 2000;
    static constexpr qsizetype MaxEventos = 20000;

    explicit TEventLog(QObject *parent = nullptr);

    // The "now" of the entries, the header and rotated file names.
    void SetReloj(Reloj reloj);
    const Reloj &GetReloj() const { return reloj_; }
    QDateTime Ahora() const { return reloj_(); }

    const QList<TLogItem> &Eventos() const { return eventos_; }

    void Agregar(std::optional<int> dorsal, const QString &texto, int nivel);
    void AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, const QDateTime &hora);
    void AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, double tiempoCarrera);
    void AnadirItem(const TLogItem &item);

    void IniciarActualizacion();
    void FinalizarActualizacion();
    bool Actualizando() const { return actualizando_ > 0; }

    void Limpiar(bool cabecera);
    void EscribirCabecera();

    // Entries whose car text equals `textoCoche` exactly, in order.
    QList<TLogItem> EventosDeCoche(const QString &textoCoche) const;
    // Whether "see this car's events" applies to the row: a row is selected, the rows do not outnumber
    // the entries and the entry has a car.
    bool PermiteVerEventoCoche(int fila) const;

    QStringList TextosFilas() const;

    // Saves every entry to `destino` (or `fichero` when empty). With `anadir`, an existing `fichero` is
    // either rotated away (larger than MaxLogSize MB) or its lines kept in front. Errors are shown to the
    // user; the old file then stays as it was.
    void GuardarFichero(const QString &fichero, const QString &destino, bool anadir);
    // Appends the entries of a log file.
    void CargarFichero(const QString &fichero);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void Guardar(const QString &fichero, const QString &destino, bool anadir);
    QString NombreRotado(const QString &fichero) const;
    void Notificar();
    void Recortar();

    Reloj reloj_;
    std::unique_ptr<QTemporaryFile> salidos_;  // file lines of the entries that left the view, oldest first
    QList<TLogItem> eventos_;
    int filas_ = 0;           // rows the views know of
    int actualizando_ = 0;    // nesting depth of bulk updates
    bool reiniciar_ = false;  // cleared during a bulk update
};

// Begins a bulk update and ends it when leaving the scope, exceptions included.
class ActualizacionLog {
public:
    explicit ActualizacionLog(TEventLog &log) : log_(log) { log_.IniciarActualizacion(); }
    ~ActualizacionLog() { log_.FinalizarActualizacion(); }
    ActualizacionLog(const ActualizacionLog &) = delete;
    ActualizacionLog &operator=(const ActualizacionLog &) = delete;

private:
    TEventLog &log_;
};

}  // namespace timing
