/*
 * Appends lines to a file and renames it aside when it has grown past the limit. Escribir filters
 * by level, rotates if due, stamps the line and passes it through addlinea to Grabar, which does
 * the writing and keeps tamano_, the byte count that the rotation test relies on. Opening takes
 * that count from the file and writes the title box, so a rotation, which closes and reopens,
 * starts both afresh.
 */
#include "logger.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace manager {

TLogger::TLogger(const QString &fileName, int sizeLimitKB, bool open, const QString &title, Reloj reloj)
    : fichero_(fileName), titulo_(title), limiteKB_(sizeLimitKB), reloj_(std::move(reloj))
{
    if (open)
        SetActivo(true);
}

TLogger::~TLogger() { SetActivo(false); }

QDateTime TLogger::Ahora() const { return reloj_ ? reloj_() : QDateTime::currentDateTime(); }

// Asking for the state the log already has does nothing, so no second title box is written.
void TLogger::SetActivo(bool open)
{
    if (open && !abierto_) {
        Abrir();
    } else if (!open && abierto_) {
        file_.close();
        abierto_ = false;
    }
}

void TLogger::Abrir()
{
    QDir().mkpath(QFileInfo(fichero_).absolutePath());
    file_.setFileName(fichero_);
    // On failure abierto_ stays false and Escribir drops its lines until a later SetActivo(true)
    // succeeds.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    abierto_ = true;
    // An existing file is appended to, so its old content counts towards the limit.
    tamano_ = file_.size();
    EscribirTitulo();
}

QString TLogger::LineaTitulo() const
{
    const QString fecha =
        QLocale().toString(Ahora(), QStringLiteral("dddd dd', 'MMMM yy' - 'HH:mm:ss"));
    // The 4 are the frame's "* " and " *". A title of 20 characters and a date of 35 get 120 - 4 -
    // 20 - 35 = 61 blanks. Texts too long for the box get none and make the line wider.
    const qsizetype blancos = std::max<qsizetype>(0, AnchoTitulo - 4 - titulo_.size() - fecha.size());
    return QStringLiteral("* ") + titulo_ + QString(blancos, QLatin1Char(' ')) + fecha + QStringLiteral(" *");
}

void TLogger::EscribirTitulo()
{
    const QString marco = QLatin1Char('*') + QString(AnchoTitulo - 2, QLatin1Char(' ')) + QLatin1Char('*');
    const QStringList lineas = {QString(),
                                QString(AnchoTitulo, QLatin1Char('*')),
                                marco,
                                LineaTitulo(),
                                marco,
                                QString(AnchoTitulo, QLatin1Char('*')),
                                QString(),
                                Cabecera,
                                QString(AnchoTitulo, QLatin1Char('='))};
    // Straight to Grabar, so the box counts in the size but does not reach FLines.
    for (const QString &l : lineas)
        Grabar(l);
    file_.flush();
}

void TLogger::Escribir(const QString &text, int level)
{
    if (!abierto_ || level < NivelMinimo)
        return;
    // Taken before a rotation, so the line keeps the time it came in.
    const QDateTime ahora = Ahora();
    // Whole KiB are compared: with a limit of 100 the rotation comes from 101 * 1024 = 103424
    // bytes on. The test precedes the write, so the line that crosses the limit stays in the old
    // file.
    if (limiteKB_ > 0 && tamano_ / 1024 > limiteKB_ && tamano_ >= proximaRotacion_) {
        Rotar();
        // A rename that failed leaves the log in the same file: the next try comes a limit's worth later, not at
        // every line.
        proximaRotacion_ = abierto_ && tamano_ / 1024 > limiteKB_ ? tamano_ + qint64(limiteKB_) * 1024 : 0;
    }
    // Both values go in one arg call, so a "%1" inside the text is left as it is.
    addlinea(QStringLiteral("%1 --> %2").arg(ahora.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), text));
    file_.flush();
}

void TLogger::Grabar(const QString &linea)
{
    // Counts encoded bytes, not characters; a failed write returns -1 and is not counted.
    const qint64 escritos = file_.write((linea + QStringLiteral("\r\n")).toUtf8());
    if (escritos > 0)
        tamano_ += escritos;
}

// Adds no time, checks no size and does not flush. FLines gets the line even when the file is
// closed.
void TLogger::addlinea(const QString &line)
{
    if (abierto_)
        Grabar(line);
    if (FLines)
        FLines->append(line);
}

void TLogger::Rotar()
{
    const bool estaba = abierto_;
    // The file must be closed first: Windows may refuse to rename an open file, and elsewhere
    // writing would go on in the renamed one.
    SetActivo(false);
    BorrarAntiguos();
    const QFileInfo info(fichero_);
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // For "link.log" the extension is ".log" and the base "link", so the time lands between them.
    const QString base = fichero_.left(fichero_.size() - extension.size());
    QFile::rename(fichero_, base + QLatin1Char('.') + Ahora().toString(QStringLiteral("yyMMdd-HHmmsszzz")) + extension);
    // After the rename, so that the copy just made counts among MaxCopias.
    BorrarSobrantes();
    if (estaba)
        SetActivo(true);
}

QFileInfoList TLogger::Copias(const QString &patron) const
{
    const QFileInfo info(fichero_);
    QFileInfoList copias = info.absoluteDir().entryInfoList({patron}, QDir::Files);
    // A pattern such as "*.log" also matches the live file, which must never be deleted as a copy.
    copias.removeIf([&info](const QFileInfo &f) { return f.absoluteFilePath() == info.absoluteFilePath(); });
    return copias;
}

void TLogger::BorrarAntiguos()
{
    // Fractions work: 0.5 days are 43200000 ms.
    if (DiasConservar == 0)
        return;
    // Only this log's own renamed copies: other logs may share the folder.
    const QDateTime limite = Ahora().addMSecs(-qint64(DiasConservar * 86400000.0));
    for (const QFileInfo &f : Copias(QFileInfo(fichero_).completeBaseName() + QStringLiteral(".*.log")))
        if (f.lastModified() < limite)
            QFile::remove(f.absoluteFilePath());
}

void TLogger::BorrarSobrantes()
{
    if (MaxCopias <= 0)
        return;
    const QFileInfo info(fichero_);
    const QString patron = PatronCopias.isEmpty()
                               ? info.completeBaseName() + QStringLiteral(".*.") + info.suffix()
                               : PatronCopias;
    QFileInfoList copias = Copias(patron);
    if (copias.size() <= MaxCopias)
        return;
    // Oldest first; the copies' names carry their time, which decides between equal file times.
    std::sort(copias.begin(), copias.end(), [](const QFileInfo &a, const QFileInfo &b) {
        const QDateTime ta = a.lastModified(), tb = b.lastModified();
        return ta != tb ? ta < tb : a.fileName() < b.fileName();
    });
    // With 7 copies and MaxCopias 5, indices 0 and 1 go, the two oldest.
    for (qsizetype i = 0; i < copias.size() - MaxCopias; ++i)
        QFile::remove(copias[i].absoluteFilePath());
}

}  // namespace manager
