#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace platform {

inline constexpr char kSqliteDriver[] = "QSQLITE";

// The collation for people's and other names, as readers sort them: case- and accent-blind by the alphabet of the
// program's language, numbers by value ("Álvaro" before "Zoë", "Piloto 2" before "Piloto 10"). Use it as
// "ORDER BY nombre COLLATE NOMBRES"; every SQLite connection the program opens after EnsureSqlCollations has it.
inline constexpr char kCollateNombres[] = "NOMBRES";
// The function "SIN_ACENTOS(texto)": the text folded for an accent-blind search (FoldForSearch), registered with
// the collation.
inline constexpr char kFuncionSinAcentos[] = "SIN_ACENTOS";
void EnsureSqlCollations();
// Compares two texts as kCollateNombres does.
int CompareNames(const QString &a, const QString &b);

// What a connection needs: the Qt Sql driver and its parameters. For SQLite the database name is the file.
struct SqlConnectionSettings {
    QString driver = QString::fromLatin1(kSqliteDriver);
    QString databaseName;
    QString hostName;
    int port = -1;
    QString userName;
    QString password;
    QString connectOptions;   // driver options added to ours
    int busyTimeoutMs = 5000;  // SQLite: how long a writer waits for another program's lock
    bool mustExist = true;     // SQLite: a missing file is an error, never created silently
};

// One connection of the calling thread. Qt Sql connections belong to the thread that opened them, so every thread
// that reaches the database builds its own SqlConnection from a copy of the settings. SQLite files are put in WAL
// mode, so that the manager and the timing program can read while the other writes.
class SqlConnection {
public:
    // `purpose` names the connection in Qt's registry, with the thread and a serial number appended.
    explicit SqlConnection(SqlConnectionSettings settings, const QString &purpose = QStringLiteral("kolvar"));
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    // Opens and probes the database; throws SqlError (or FileError for a missing SQLite file). A failed open leaves
    // the file as it was.
    void Open();
    void Close();
    bool IsOpen() const;

    QSqlDatabase Database() const;
    const QString &Name() const { return name_; }
    const SqlConnectionSettings &Settings() const { return settings_; }

private:
    void OpenSqlite(QSqlDatabase &db);

    SqlConnectionSettings settings_;
    QString name_;
};

// The sqlite3 handle behind a QSQLITE connection; null for other drivers or a closed connection.
sqlite3 *SqliteHandle(const QSqlDatabase &db);
bool IsSqlite(const QSqlDatabase &db);
// The file behind an open SQLite connection; empty for other drivers and in-memory databases.
QString SqliteFilePath(const QSqlDatabase &db);

}  // namespace platform
