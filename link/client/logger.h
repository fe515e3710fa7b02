#pragma once

// A text log of time-stamped lines ("yyyy/mm/dd hh:nn:ss --> text", UTF-8, CR LF) that opens with a boxed title.
// Every line checks the file's size (kept as it is written, no file system call) and renames the file aside when it
// exceeds the limit; a new file with a new title box follows. A peer that sends without pause fills a file of the
// limit, never more, and with MaxCopias set the renamed copies are bounded too.

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

namespace manager {

class TLogger {
public:
    using Reloj = std::function<QDateTime()>;
    static constexpr int AnchoTitulo = 120;
    static inline const QString Cabecera = QStringLiteral("  FECHA      HORA        TEXTO");

    // `sizeLimitKB` 0 or less: no limit. `reloj`: the local time (tests give their own).
    TLogger(const QString &fileName, int sizeLimitKB, bool open, const QString &title, Reloj reloj = {});
    ~TLogger();
    TLogger(const TLogger &) = delete;
    TLogger &operator=(const TLogger &) = delete;

    // Opening creates the folder when missing, appends to an existing file and writes the title box. Errors leave
    // the log as it was.
    void SetActivo(bool open);
    bool Activo() const { return abierto_; }

    // One line, when open and `level` is at least NivelMinimo.
    void Escribir(const QString &text, int level = 0);
    // A finished line to the file (and to FLines).
    void addlinea(const QString &line);
    // Renames the file to its name without extension, ".", the time as "yymmdd-hhnnsszzz" and the extension; a new
    // file follows when the log was open. A failed rename leaves the log in the old file.
    void Rotar();

    QString FileName() const { return fichero_; }
    // The title box's line with the title and the time.
    QString LineaTitulo() const;

    int NivelMinimo = 0;
    // Days to keep this log's renamed copies, deleted at each rotation; 0 keeps them all.
    double DiasConservar = 0;
    // Renamed copies kept: at each rotation the oldest beyond this many are deleted; 0 keeps them all.
    int MaxCopias = 0;
    // The names of the copies MaxCopias counts, in the log's folder; empty: this log's own ("name.*.ext").
    QString PatronCopias;
    // Receives a copy of every line; not owned.
    QStringList *FLines = nullptr;

private:
    void Abrir();
    void EscribirTitulo();
    void BorrarAntiguos();
    void BorrarSobrantes();
    QFileInfoList Copias(const QString &patron) const;
    void Grabar(const QString &linea);
    QDateTime Ahora() const;

    QString fichero_;
    QString titulo_;
    int limiteKB_;
    Reloj reloj_;
    QFile file_;
    bool abierto_ = false;
    qint64 tamano_ = 0;           // bytes in the file
    qint64 proximaRotacion_ = 0;  // after a failed rename: the size at which to try again
};

}  // namespace manager
