/*
 * Keeps the event log in memory as a flat Qt list model and converts entries to and from
 * fixed-column text lines. Additions end in AnadirItem, which cuts long texts, tells the views and
 * calls Recortar to move the oldest entries to a temporary file once there are too many. filas_ is
 * the row count the views have been told of; it lags behind eventos_ during a bulk update until
 * Notificar catches up. Guardar writes the old file's kept lines, then the moved-out ones, then
 * memory, and CargarFichero feeds file lines back through AnadirItem.
 */
#include "EventLog.h"

#include "Exception.h"
#include "LocalClock.h"
#include "Prompt.h"
#include "RoutineLine.h"
#include "TextFile.h"
#include "Translate.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace timing {

namespace {

// Width of "hh:nn:ss.zzz", and so also the index of the blank that follows it once the level
// letter is gone.
constexpr int AnchoHora = 12;

// Pads but never cuts: 5 gives "05" and 123 stays "123".
QString Dos(std::int64_t n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString Tres(std::int64_t n)
{
    return QString::number(n).rightJustified(3, QLatin1Char('0'));
}

// Digits with an optional leading minus: the shape of "%.02d".
bool EsNumeroCoche(QStringView texto)
{
    // Only one minus is skipped, so "-05" passes, while "-" alone leaves nothing and fails.
    if (texto.startsWith(QLatin1Char('-')))
        texto = texto.mid(1);
    return !texto.isEmpty() &&
           std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The car field of a file line. An entry read back from a file keeps its car text with the blanks around it;
// writing it again as it is would push the message one column further on every save and load, so the bare
// number (or the two blanks) is written, as for a new entry.
QString CampoCoche(const QString &textoCoche)
{
    const QString nucleo = textoCoche.trimmed();
    if (nucleo.isEmpty())
        return QStringLiteral("  ");
    // Text that is neither blank nor a number keeps its own blanks, since its bare form could not
    // be recognised on reading.
    return EsNumeroCoche(nucleo) ? nucleo : textoCoche;
}

// Length of the car field at column 13 when it is a blank, a race number and a blank; 0 otherwise.
qsizetype LargoCampoCoche(const QString &linea)
{
    if (linea.size() <= AnchoHora || linea.at(AnchoHora) != QLatin1Char(' '))
        return 0;
    // The search starts after the leading blank. For "05" the closing blank is at 15, giving 15 -
    // 12 + 1 = 4; for "123" it is at 16, giving 5. A blank car field closes at once at 13, has no
    // digits and yields 0.
    const qsizetype fin = linea.indexOf(QLatin1Char(' '), AnchoHora + 1);
    if (fin < 0 || !EsNumeroCoche(QStringView(linea).mid(AnchoHora + 1, fin - AnchoHora - 1)))
        return 0;
    return fin - AnchoHora + 1;
}

// Megabytes to bytes, 10 becoming 10485760. A value too large to multiply without overflow becomes
// INT64_MAX, which no file size exceeds.
std::int64_t LimiteBytes(std::int64_t megas)
{
    constexpr std::int64_t maximo = INT64_MAX >> 20;
    return megas >= maximo ? INT64_MAX : megas * 1024 * 1024;
}

}  // namespace

bool operator==(const TLogItem &a, const TLogItem &b)
{
    return a.Hora == b.Hora && a.TextoCoche == b.TextoCoche && a.Texto == b.Texto && a.Nivel == b.Nivel &&
           a.Color == b.Color;
}

QColor ColorNivel(int nivel)
{
    // The first slot is a filler that keeps nivel - 1 as the index; level 1 returns before the
    // table is read.
    static constexpr QRgb tabla[] = {0, ColorAzulClaro, ColorVerde, ColorRojo, ColorAmarillo, ColorMagenta};
    // Without a GUI application there is no palette to ask, so white stands in for the window
    // colour.
    if (nivel == 1)
        return qGuiApp ? QGuiApplication::palette().color(QPalette::Base) : QColor(ColorBlanco);
    if (nivel < 1 || nivel > 6)
        return QColor(ColorBlanco);
    return QColor(tabla[nivel - 1]);
}

QString TextoCoche(std::optional<int> dorsal)
{
    if (!dorsal)
        return QStringLiteral("  ");
    // Widened before abs because the smallest int has no positive counterpart in int. The sign is
    // added after padding, so -5 becomes "-05".
    const QString digitos = Dos(std::abs(static_cast<std::int64_t>(*dorsal)));
    return *dorsal < 0 ? QLatin1Char('-') + digitos : digitos;
}

QString TextoHora(const QDateTime &hora)
{
    const QTime t = hora.time();
    // An invalid time still fills all twelve characters, which the reader needs because it splits
    // lines by position.
    if (!t.isValid())
        return QStringLiteral("00:00:00.000");
    return Dos(t.hour()) + QLatin1Char(':') + Dos(t.minute()) + QLatin1Char(':') + Dos(t.second()) +
           QLatin1Char('.') + Tres(t.msec());
}

QString TextoHora(double tiempoCarrera)
{
    // A race time is never negative; clamping keeps the fixed-width column of the file intact.
    const double ms = std::floor(tiempoCarrera * MsPorDia + 0.5);
    // The value was rounded to the nearest millisecond. The upper bound keeps the cast in range,
    // and NaN fails the comparison and gives 0. For 1.25 days, 108000000 ms give "30:00:00.000".
    const std::int64_t total = ms > 0 ? static_cast<std::int64_t>(std::min(ms, 1e15)) : 0;
    return Dos(total / 3600000) + QLatin1Char(':') + Dos(total / 60000 % 60) + QLatin1Char(':') +
           Dos(total / 1000 % 60) + QLatin1Char('.') + Tres(total % 1000);
}

QString TextoSegundos(std::int64_t milisegundos)
{
    const std::int64_t valor = milisegundos < 0 ? -milisegundos : milisegundos;
    // The sign is written apart because the whole seconds may be 0: -500 gives "-00.500".
    return (milisegundos < 0 ? QStringLiteral("-") : QString()) + Dos(valor / 1000) + QLatin1Char('.') +
           Tres(valor % 1000);
}

QString TextoFila(const TLogItem &item)
{
    // Six blanks stand for the two gaps plus a two-character car, so the messages stay aligned.
    if (item.TextoCoche.isEmpty())
        return item.Hora + QStringLiteral("      ") + item.Texto;
    return item.Hora + QStringLiteral("  ") + item.TextoCoche + QStringLiteral("  ") + item.Texto;
}

QString LineaFichero(const TLogItem &item)
{
    // Level 1 is written as 'A' and level 6 as 'F'; LeerLineaFichero subtracts the same 64, so
    // levels beyond 6 from a loaded file survive a save.
    return QChar(static_cast<char16_t>(64 + item.Nivel)) + item.Hora + QLatin1Char(' ') +
           CampoCoche(item.TextoCoche) + QLatin1Char(' ') + item.Texto;
}

std::optional<TLogItem> LeerLineaFichero(const QString &linea)
{
    if (linea.isEmpty())
        return std::nullopt;
    TLogItem item;
    QString resto = linea;
    // Characters below 'A' include the digits, so a line that starts directly with its time has no
    // level letter and nothing is removed from it.
    if (linea.at(0) < QLatin1Char('A')) {
        item.Nivel = 1;
        item.Color = QColor(ColorBlanco);
    } else {
        item.Nivel = linea.at(0).unicode() - 64;
        item.Color = ColorNivel(item.Nivel);
        resto.remove(0, 1);
    }
    item.Hora = resto.left(AnchoHora);
    const qsizetype largo = LargoCampoCoche(resto);
    // Without a recognised number the field is taken as four characters: the blank, two for the
    // car and the blank. Qt's left and mid return what there is, so a short line yields short or
    // empty parts.
    const qsizetype campo = largo > 0 ? largo : 4;
    item.TextoCoche = resto.mid(AnchoHora, campo);
    item.Texto = resto.mid(AnchoHora + campo);
    return item;
}

TEventLog::TEventLog(QObject *parent) : QAbstractListModel(parent), reloj_(&platform::AhoraLocal) {}

void TEventLog::SetReloj(Reloj reloj)
{
    // An empty function is replaced by the default clock, because Ahora calls reloj_ without
    // checking it.
    reloj_ = reloj ? std::move(reloj) : Reloj(&platform::AhoraLocal);
}

void TEventLog::Agregar(std::optional<int> dorsal, const QString &texto, int nivel)
{
    // Level 6 is filtered here alone; AgregarEnHora and loaded lines keep such entries whatever
    // OcultarDepuracion says.
    if (nivel == 6 && OcultarDepuracion)
        return;
    AgregarEnHora(dorsal, texto, nivel, Ahora());
}

void TEventLog::AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, const QDateTime &hora)
{
    AnadirItem({TextoHora(hora), TextoCoche(dorsal), texto, nivel, ColorNivel(nivel)});
}

void TEventLog::AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, double tiempoCarrera)
{
    AnadirItem({TextoHora(tiempoCarrera), TextoCoche(dorsal), texto, nivel, ColorNivel(nivel)});
}

void TEventLog::AnadirItem(const TLogItem &item)
{
    TLogItem entrada = item;
    if (entrada.Texto.size() > MaxTexto) {
        // A new string: cutting in place would keep the whole text's memory.
        const qsizetype resto = entrada.Texto.size() - MaxTexto;
        // A text of 2500 characters keeps its first 2000 and ends with " [... 500 more
        // characters]", so the stored text is a little longer than MaxTexto.
        entrada.Texto = QStringView(entrada.Texto).left(MaxTexto) + QStringLiteral(" [... %1 more characters]").arg(resto);
    } else if (entrada.Texto.capacity() > entrada.Texto.size()) {
        // A text built with room to spare (a car's line reserves hundreds of characters) keeps only its own.
        entrada.Texto.squeeze();
    }
    // In a bulk update filas_ is left behind on purpose; the gap to eventos_.size() is what
    // Notificar later announces.
    if (actualizando_ > 0) {
        eventos_.append(std::move(entrada));
    } else {
        // Qt requires the list to change between the begin and end calls, with the new row's index
        // given beforehand.
        beginInsertRows({}, filas_, filas_);
        eventos_.append(std::move(entrada));
        filas_ = static_cast<int>(eventos_.size());
        endInsertRows();
    }
    if (eventos_.size() > MaxEventos)
        Recortar();
}

// The oldest tenth goes at once, so that the views hear of a removal only now and then.
void TEventLog::Recortar()
{
    // At 20001 entries n is 1 + 2000 = 2001, which leaves 18000 and room for 2000 more before the
    // next trim.
    const qsizetype n = eventos_.size() - MaxEventos + MaxEventos / 10;
    // Created at the first trim and kept for later ones, which append to it. If it cannot be
    // opened the pointer is cleared, so the next trim tries again.
    if (!salidos_) {
        salidos_ = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/kolvar-log-XXXXXX"));
        if (!salidos_->open())
            salidos_.reset();
    }
    if (salidos_) {
        QByteArray bytes;
        for (qsizetype i = 0; i < n; ++i)
            bytes += LineaFichero(eventos_.at(i)).toUtf8() + '\n';
        salidos_->write(bytes);
        salidos_->flush();
    }
    // During a bulk update the entries go without a notice, and reiniciar_ turns the final one
    // into a full reset because the rows the views know have shifted.
    if (actualizando_ > 0 || n > filas_) {
        eventos_.remove(0, n);
        reiniciar_ = reiniciar_ || actualizando_ > 0;
        if (actualizando_ == 0) {
            beginResetModel();
            filas_ = static_cast<int>(eventos_.size());
            endResetModel();
        }
        return;
    }
    // The views know all n rows here, so a plain removal of rows 0 to n - 1 is enough.
    beginRemoveRows({}, 0, int(n) - 1);
    eventos_.remove(0, n);
    filas_ -= int(n);
    endRemoveRows();
}

void TEventLog::IniciarActualizacion()
{
    ++actualizando_;
}

void TEventLog::FinalizarActualizacion()
{
    // An end without a begin is ignored, and with nested updates only the outermost end notifies
    // the views.
    if (actualizando_ == 0 || --actualizando_ > 0)
        return;
    Notificar();
}

// One notice for everything that changed during a bulk update.
void TEventLog::Notificar()
{
    const int total = static_cast<int>(eventos_.size());
    // A reset covers any mix of clearing, trimming and adding. Otherwise entries were only
    // appended: with 10 known rows and 25 entries, rows 10 to 24 are announced.
    if (reiniciar_) {
        beginResetModel();
        filas_ = total;
        reiniciar_ = false;
        endResetModel();
    } else if (total > filas_) {
        beginInsertRows({}, filas_, total - 1);
        filas_ = total;
        endInsertRows();
    }
}

void TEventLog::Limpiar(bool cabecera)
{
    // Deleting the temporary file too keeps a later save from bringing back entries from before
    // the clear.
    salidos_.reset();
    if (actualizando_ > 0) {
        eventos_.clear();
        // filas_ keeps its old value until Notificar runs, so until then it may exceed the number
        // of entries.
        reiniciar_ = true;
    } else {
        beginResetModel();
        eventos_.clear();
        filas_ = 0;
        endResetModel();
    }
    if (cabecera)
        EscribirCabecera();
}

void TEventLog::EscribirCabecera()
{
    // The clock is read once so that the three header entries carry the same time.
    const QDateTime ahora = Ahora();
    const QString inicio = ahora.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    AgregarEnHora(std::nullopt, QStringLiteral("[") + inicio + QStringLiteral(" LOG STARTED]"), 1, ahora);
    AgregarEnHora(std::nullopt, TextoVersion(), 1, ahora);
    AgregarEnHora(std::nullopt, platform::Translate("Kolvar data path set to ") + CarpetaDatos, 5, ahora);
}

QList<TLogItem> TEventLog::EventosDeCoche(const QString &textoCoche) const
{
    QList<TLogItem> lista;
    // The comparison includes blanks: an entry read from a file holds " 05 " and does not match
    // "05".
    std::copy_if(eventos_.begin(), eventos_.end(), std::back_inserter(lista),
                 [&](const TLogItem &e) { return e.TextoCoche == textoCoche; });
    return lista;
}

bool TEventLog::PermiteVerEventoCoche(int fila) const
{
    // Trimming covers both forms of no car, the two blanks of a new entry and the four of a loaded
    // one.
    return fila >= 0 && fila < filas_ && filas_ <= eventos_.size() && !eventos_.at(fila).TextoCoche.trimmed().isEmpty();
}

QStringList TEventLog::TextosFilas() const
{
    QStringList textos;
    textos.reserve(filas_);
    // Both bounds are needed because a clear inside a bulk update leaves fewer entries than known
    // rows.
    for (int i = 0; i < filas_ && i < eventos_.size(); ++i)
        textos << TextoFila(eventos_.at(i));
    return textos;
}

void TEventLog::GuardarFichero(const QString &fichero, const QString &destino, bool anadir)
{
    try {
        Guardar(fichero, destino, anadir);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

// Throws on failure, leaving GuardarFichero to show the error. Rotation or reading of the old file
// comes before the writer is created, since with an empty destino both use the same path.
void TEventLog::Guardar(const QString &fichero, const QString &destino, bool anadir)
{
    QStringList lineas;
    QString rotado;
    if (anadir && QFileInfo::exists(fichero)) {
        if (QFileInfo(fichero).size() > LimiteBytes(MaxLogSize)) {
            rotado = NombreRotado(fichero);
            if (!QFile::rename(fichero, rotado))
                throw platform::FileError(QStringLiteral("Cannot rename file %1 to %2").arg(fichero, rotado));
        } else {
            lineas = platform::LoadTextLines(fichero);
        }
    }
    try {
        // Line by line: a day's log is millions of lines, and a copy of them all at once was a peak of gigabytes.
        platform::UnicodeLineWriter escritura(destino.isEmpty() ? fichero : destino);
        for (const QString &linea : std::as_const(lineas))
            escritura.Write(linea);
        // The old lines are released before the other entries are written, which keeps the memory
        // peak down.
        lineas.clear();
        if (salidos_) {
            // The file is read through a second handle opened by name, so anything still buffered
            // in salidos_ must reach it first.
            salidos_->flush();
            QFile salidos(salidos_->fileName());
            if (!salidos.open(QIODevice::ReadOnly))
                throw platform::FileError(QStringLiteral("Cannot read file %1").arg(salidos_->fileName()));
            // Recortar ends each line with '\n'; chopped(1) takes it off again before the line
            // goes to the writer.
            while (!salidos.atEnd())
                escritura.Write(QString::fromUtf8(salidos.readLine().chopped(1)));
        }
        for (const TLogItem &e : eventos_)
            escritura.Write(LineaFichero(e));
        escritura.Commit();
    } catch (...) {
        // Put the full file back where it was: a failed save must not look like a rotation.
        if (!rotado.isEmpty() && !QFileInfo::exists(fichero))
            QFile::rename(rotado, fichero);
        throw;
    }
}

// The file name followed by the date and time; never the name of a file that already exists.
QString TEventLog::NombreRotado(const QString &fichero) const
{
    const QString base = fichero + QLatin1Char('.') + Ahora().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString nombre = base;
    // When the stamped name is taken, as after two rotations in one second, "-1", "-2" and so on
    // are tried until one is free.
    for (int n = 1; QFileInfo::exists(nombre); ++n)
        nombre = base + QLatin1Char('-') + QString::number(n);
    return nombre;
}

void TEventLog::CargarFichero(const QString &fichero)
{
    if (!QFileInfo::exists(fichero)) {
        Agregar(std::nullopt, fichero + platform::Translate(" Log file not available"), 5);
        return;
    }
    QStringList lineas;
    try {
        lineas = platform::LoadTextLines(fichero);
    } catch (const std::exception &e) {
        Agregar(std::nullopt, platform::RoutineLine("CargarFichero", platform::ExceptionText(e)), 4);
        return;
    }
    // One bulk update spans all lines, so the views get a single notice. Existing entries stay,
    // and AnadirItem's limits apply to loaded lines as well.
    ActualizacionLog actualizacion(*this);
    for (const QString &linea : lineas)
        if (const auto item = LeerLineaFichero(linea))
            AnadirItem(*item);
}

int TEventLog::rowCount(const QModelIndex &parent) const
{
    // Reports filas_ and not the list size, because Qt views need a count that agrees with the
    // notices they received. A valid parent has no children in a flat list.
    return parent.isValid() ? 0 : filas_;
}

QVariant TEventLog::data(const QModelIndex &index, int role) const
{
    // During a bulk update after a clear the views may still ask for rows that are gone.
    if (!index.isValid() || index.row() >= eventos_.size() || index.row() >= filas_)
        return {};
    const TLogItem &item = eventos_.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return TextoFila(item);
    case Qt::ForegroundRole: return item.Color;
    default: return {};
    }
}

}  // namespace timing
