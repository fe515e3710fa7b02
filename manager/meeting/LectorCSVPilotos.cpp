/*
 * Turns a CSV file of drivers into import rows, holding one line at a time so that memory follows
 * the caps and not the file. Both entry points feed the same reader object, one from a list and
 * one from a stream that drops its header first; each line is split into fields, checked and then
 * stored as a row or reported. The reader must see the lines in order, because it numbers them and
 * takes the layout from the first, and must be closed at the end to report lines left over by the
 * row cap. Bad lines become report texts, while trouble with the file itself is thrown.
 */
#include "LectorCSVPilotos.h"

#include "Exception.h"
#include "TextFile.h"
#include "Translate.h"
#include "uFormatW.h"

#include <QFile>

namespace manager {

using platform::Translate;

namespace {

// Counts every character up to the space as blank, so tabs and stray control characters separate
// fields as well.
bool Blanco(QChar c) { return c.unicode() <= 32; }

constexpr int MaxErrores = 100;
// Zero-based field index: ten groups of three take fields 21 to 50.
constexpr int PrimerGrupo = 21;
constexpr int NumGrupos = 10;
// Lines between two looks at the progress callback.
constexpr int LineasPorAviso = 512;

// Drops both separators before converting, so "27,145" and "27.145" both become "27145". Empty,
// non-numeric or overflowing text becomes "0", since the failed conversion yields zero.
QString Frecuencia(QString texto)
{
    texto.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    return QString::number(texto.trimmed().toInt());
}

// Turns data lines into rows, one at a time, as they come.
class Lector {
public:
    Lector(TLecturaCSV &r, const std::function<bool(int)> &existe, const TLimitesCSV &limites)
        : r_(r), existe_(existe), limites_(limites)
    {
    }

    // The next data line; `larga` when it held more than the line cap (its bytes are not all here). False once the
    // reading has stopped; after `maxFilas` rows the lines are only counted.
    bool Linea(const QByteArray &bytes, bool larga)
    {
        // Counts each data line, rejected ones included, so the numbers in the reports match the
        // position in the file after the header.
        ++numero_;
        if (primera_) {
            // 22 fields or more make the file extended. A first line over the byte cap has no
            // bytes to count, so it leaves the layout plain for the whole file.
            primera_ = false;
            // The layout is decided on the first data line read as UTF-8 alone.
            r_.Extendido = !larga && CamposCSV(QString::fromUtf8(bytes)).size() > PrimerGrupo;
        }
        if (r_.SinLeer > 0) {
            ++r_.SinLeer;
            return true;
        }
        try {
            Leer(bytes, larga);
            return true;
        } catch (const std::exception &e) {
            // Appended directly and not through Error, which would throw again at the cap. With
            // 100 reports already stored, this one becomes the 101st and last.
            r_.Errores << FormatW(Translate("Error en formato de fichero CSV sobre la linea %d. %s"),
                                  {numero_, platform::ExceptionText(e)});
            return false;
        }
    }

    void Fin()
    {
        // With ten data lines and the first seven taken as rows, SinLeer is 3 and numero_ is 10,
        // so the first unread line is 10 - 3 + 1 = 8. This holds only once the last line has been
        // passed in.
        if (r_.SinLeer > 0)
            r_.Errores << FormatW(Translate("El fichero tiene más de %d filas: las %d líneas desde la linea %d no se han leído"),
                                  {limites_.maxFilas, r_.SinLeer, numero_ - r_.SinLeer + 1});
    }

private:
    void Error(const QString &texto)
    {
        r_.Errores << texto;
        // Thrown after the report is stored; Linea catches it and stops the reading, keeping the
        // rows so far.
        if (r_.Errores.size() >= MaxErrores)
            throw platform::Exception(Translate("Demasiados errores durante la lectura del fichero"));
    }

    void Leer(const QByteArray &bytes, bool larga)
    {
        if (larga) {
            Error(FormatW(Translate("Error en la estructura del registro. Linea %d: la línea tiene más de %d bytes"),
                          {numero_, qint64(limites_.maxLinea)}));
            return;
        }
        const QString linea = platform::DecodeText(bytes);
        const QStringList c = CamposCSV(linea);
        // An empty line has no fields and is reported here as well.
        if (c.size() < 8) {
            Error(FormatW(Translate("Error en la estructura del registro. Linea %d: [%s]"), {numero_, linea}));
            return;
        }
        for (int i = 0; i < c.size(); ++i)
            if (c[i].size() > limites_.maxCampo) {
                Error(FormatW(Translate("Error en la estructura del registro. Linea %d: el campo %d tiene más de %d caracteres"),
                              {numero_, i + 1, qint64(limites_.maxCampo)}));
                return;
            }
        // Checked after the other tests, so counting starts at the first well-formed line past the
        // cap; from then on Linea counts without parsing.
        if (r_.Filas.size() >= limites_.maxFilas) {
            r_.SinLeer = 1;
            return;
        }
        // Fields past the eighth are optional: a missing one reads as empty instead of going out
        // of range.
        auto campo = [&c](int i) { return i < c.size() ? c[i].trimmed() : QString(); };
        TFilaImportacion f;
        f.numero = numero_;
        const int id = c[0].trimmed().toInt();
        // Falls back to "0" when the number is not positive, is not stored, or no lookup was
        // given.
        f.Id = id > 0 && existe_ && existe_(id) ? c[0].trimmed() : QStringLiteral("0");
        if (f.Id != QLatin1String("0"))
            ++r_.Asignados;
        f.Nombre = campo(1);
        f.Apellidos = campo(2);
        f.Club = campo(3);
        f.Tx = c[4];
        f.F1 = Frecuencia(c[5]);
        f.F2 = Frecuencia(c[6]);
        f.F3 = Frecuencia(c[7]);
        f.Nick = campo(8);
        f.Ranking = campo(9);
        f.Pais = campo(10);
        f.Licencia = campo(13);
        f.Voz = campo(14);
        f.Equipo = campo(15);
        f.Color = campo(17);
        f.Abreviado = campo(18);
        f.ClaseId = c.size() > 20 ? campo(20) : QStringLiteral("0");
        if (r_.Extendido) {
            for (int g = 0; g < NumGrupos; ++g) {
                const int base = PrimerGrupo + 3 * g;
                // Absent groups are filled in, so an extended row always has ten. With 24 fields
                // group 1 is complete and groups 2 to 10 are placeholders; with 22 or 23, group 1
                // is cut short and the throw below ends the reading.
                if (c.size() <= base) {
                    f.Grupos.append({QString(), QString(), QStringLiteral("0")});
                    continue;
                }
                if (c.size() <= base + 2)
                    throw platform::Exception(FormatW(Translate("Faltan campos del grupo de transponder %d"), {g + 1}));
                f.Grupos.append({campo(base), campo(base + 1), campo(base + 2)});
            }
        }
        r_.Filas.append(std::move(f));
    }

    // References, not copies: the result, the lookup and the limits must outlive the reader.
    TLecturaCSV &r_;
    const std::function<bool(int)> &existe_;
    const TLimitesCSV &limites_;
    int numero_ = 0;
    bool primera_ = true;
};

// The next line of the file without its end. A line of more than `max` bytes is passed over, only its end looked
// for, and comes back empty with `larga` set. False at the end of the file.
bool SiguienteLinea(QIODevice &d, qsizetype max, QByteArray &linea, bool &larga)
{
    larga = false;
    if (d.atEnd())
        return false;
    // Leaves room for a line of exactly `max` bytes plus its CR and LF.
    linea = d.readLine(max + 3);
    // No line end although the file goes on means the line is over the cap; the rest is read in
    // pieces and discarded, so the next call begins at a real line start.
    if (!linea.endsWith('\n') && !d.atEnd()) {
        larga = true;
        while (!d.atEnd() && !d.readLine(64 * 1024).endsWith('\n')) {
        }
    } else {
        if (linea.endsWith('\n'))
            linea.chop(1);
        if (linea.endsWith('\r'))
            linea.chop(1);
        // The margin for the line end can let a slightly longer line through, so the size is
        // checked again without it.
        larga = linea.size() > max;
    }
    if (larga)
        linea.clear();
    return true;
}

}  // namespace

QStringList CamposCSV(const QString &linea)
{
    QStringList campos;
    const qsizetype n = linea.size();
    qsizetype i = 0;
    if (n == 0)
        return campos;
    // Each pass begins at a field start and consumes at least one character, or ends the loop. For
    // example, `a,"b ""c""",d` yields a, b "c" and d, and `a,,b` yields an empty middle field. A
    // quote left open runs to the end of the line.
    while (true) {
        while (i < n && Blanco(linea[i]))
            ++i;
        QString campo;
        if (i < n && linea[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (linea[i] == QLatin1Char('"')) {
                    if (i + 1 < n && linea[i + 1] == QLatin1Char('"')) {
                        campo += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += linea[i++];
            }
        } else {
            while (i < n && linea[i] != QLatin1Char(',') && !Blanco(linea[i]))
                campo += linea[i++];
        }
        campos << campo;
        while (i < n && Blanco(linea[i]))
            ++i;
        if (i >= n)
            break;
        if (linea[i] == QLatin1Char(',')) {
            ++i;
            if (i >= n) {
                campos << QString();
                break;
            }
        }
    }
    return campos;
}

TLecturaCSV LeerCSVPilotos(const QList<QByteArray> &lineas, const std::function<bool(int)> &existe,
                           const TLimitesCSV &limites)
{
    TLecturaCSV r;
    Lector lector(r, existe, limites);
    for (const QByteArray &l : lineas)
        if (!lector.Linea(l.size() > limites.maxLinea ? QByteArray() : l, l.size() > limites.maxLinea))
            break;
    lector.Fin();
    return r;
}

TLecturaCSV LeerFicheroCSVPilotos(const QString &fichero, const std::function<bool(int)> &existe,
                                  const TLimitesCSV &limites, const std::function<bool(qint64, qint64)> &progreso)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::FileError(QStringLiteral("Cannot open file: ") + f.errorString());
    const qint64 total = f.size();
    if (total > limites.maxBytes)
        throw platform::FileError(QStringLiteral("File too large: %1 (%2 bytes, at most %3)").arg(fichero).arg(total).arg(limites.maxBytes));
    QByteArray linea;
    bool larga = false;
    // The header line, not looked at.
    if (!SiguienteLinea(f, limites.maxLinea, linea, larga))
        throw platform::FileError(Translate("El fichero está vacío"));
    TLecturaCSV r;
    Lector lector(r, existe, limites);
    for (int n = 1; SiguienteLinea(f, limites.maxLinea, linea, larga); ++n) {
        // Checked again while reading, since the size taken at opening does not bound a file that
        // grows meanwhile.
        if (f.pos() > limites.maxBytes)
            throw platform::FileError(QStringLiteral("File too large: %1 (at most %2 bytes)").arg(fichero).arg(limites.maxBytes));
        if (!lector.Linea(linea, larga))
            break;
        if (progreso && n % LineasPorAviso == 0 && !progreso(f.pos(), total)) {
            // A fresh result is returned so that no partly read rows reach the caller.
            TLecturaCSV cancelada;
            cancelada.Cancelada = true;
            return cancelada;
        }
    }
    // A read failure can end the loop just as the end of the file does; only this check tells them
    // apart.
    if (f.error() != QFileDevice::NoError)
        throw platform::FileError(QStringLiteral("Cannot read file: ") + f.errorString());
    lector.Fin();
    return r;
}

}  // namespace manager
