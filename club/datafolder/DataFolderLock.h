#pragma once

// The mark of a timing program working on a data folder: a file locked with flock(2) that holds the holder's
// process id, host, user and start time, and the race it is timing. The kernel drops the lock when the holder ends,
// however it ends, and it works across login sessions and users, where the single-instance guard (a lock and a
// socket in the user's runtime folder) does not look. The file goes when its holder lets it go: one left behind
// names a holder that crashed or was killed, and the race it was timing then.
// The folder may be shared: the file is never opened through a link, nor written when it is not a file of its own.
// When no such file can be had (a directory or an unwritable file under its name), the folder itself is locked:
// every copy meets the same obstacle and so the same lock, but no name can be left for the others to read.

#include <QDateTime>
#include <QString>

#include <optional>

namespace timing {

class DataFolderLock {
public:
    static inline const QString NombreFichero = QStringLiteral("kolvar-in-use.lock");

    // Who holds the lock, as its file says; empty fields when it could not be read.
    struct Titular {
        qint64 pid = 0;
        QString host;
        QString user;
        QDateTime desde;
        // The race it times: its race file, run id and description; empty and 0 when none (or an older holder).
        QString carrera;
        int run = 0;
        QString descripcion;
    };

    explicit DataFolderLock(QString carpeta);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock when it is free; true when this object holds it. False when another holder has it (Otro()
    // says who) or the folder cannot be locked at all (Otro() is then empty, and Problema() says why).
    bool Tomar();
    // Tomar, tried again every 100 ms until `ms` have passed: for a copy started while the one before it ends.
    bool TomarEsperando(int ms);
    void Soltar();
    bool Tomado() const { return fd_ >= 0; }
    // Held through the folder itself, with no file that names this holder.
    bool SinNombre() const { return fd_ >= 0 && enCarpeta_; }
    // What the operator is told (translated) when the last Tomar could not mark the folder as it should: held with
    // no name, or not held at all. Empty when the mark is whole or another holder has it.
    const QString &Problema() const { return problema_; }
    // The holder found by the last Tomar that failed because of it.
    const Titular &Otro() const { return otro_; }
    bool HayOtro() const { return otro_.pid != 0 || !otro_.host.isEmpty(); }
    // The holder whose file the last Tomar found left behind (one that ended without letting go); empty when the
    // file was new.
    const Titular &Anterior() const { return anterior_; }
    // Writes the race this holder times into its file (an empty file name: none). Nothing while not held.
    void AnotarCarrera(const QString &fichero, int run, const QString &descripcion);
    QString Ruta() const;
    // What the operator is told of another holder of the data folder `carpeta`, translated.
    static QString Aviso(const Titular &otro, const QString &carpeta);
    // The holder ran on this machine and its process is gone: its pid names no process, or one started after the
    // holder wrote its name (the pid was given again). A holder of another machine is never judged gone.
    static bool Desaparecido(const Titular &titular);
    // The holder of the data folder `carpeta` now, looked at without taking the lock; none when the folder is free.
    // A holder with no name (held through the folder, or not written yet) has the host "?".
    static std::optional<Titular> Ocupante(const QString &carpeta);
    // "process P of user U on H, since D" of a holder, translated; "?" for what is not known.
    static QString Quien(const Titular &titular);

private:
    static Titular Leer(int fd);
    void Escribir();
    // The folder locked in place of a file that cannot serve (`motivo` says why).
    bool TomarCarpeta(const QString &motivo);

    QString carpeta_;
    int fd_ = -1;
    bool enCarpeta_ = false;  // fd_ is the folder's
    QString problema_;
    Titular otro_;
    Titular anterior_;
    Titular propio_;  // what this holder's file says
};

}  // namespace timing
