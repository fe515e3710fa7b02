#pragma once

// The mark of a timing program working on a data folder: a file locked with flock(2) that holds the holder's
// process id, host, user and start time. The kernel drops the lock when the holder ends, however it ends, and it
// works across login sessions and users, where the single-instance guard (a lock and a socket in the user's runtime
// folder) does not look. The file goes when its holder lets it go.

#include <QDateTime>
#include <QString>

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
    };

    explicit DataFolderLock(QString carpeta);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Takes the lock when it is free; true when this object holds it. False when another holder has it (Otro()
    // says who) or the file cannot be opened at all (Otro() is then empty: nothing is known of others).
    bool Tomar();
    // Tomar, tried again every 100 ms until `ms` have passed: for a copy started while the one before it ends.
    bool TomarEsperando(int ms);
    void Soltar();
    bool Tomado() const { return fd_ >= 0; }
    // The holder found by the last Tomar that failed because of it.
    const Titular &Otro() const { return otro_; }
    bool HayOtro() const { return otro_.pid != 0 || !otro_.host.isEmpty(); }
    QString Ruta() const;
    // What the operator is told of another holder of the data folder `carpeta`, translated.
    static QString Aviso(const Titular &otro, const QString &carpeta);

private:
    static Titular Leer(int fd);

    QString carpeta_;
    int fd_ = -1;
    Titular otro_;
};

}  // namespace timing
