/*
 * Opens Qt Sql connections and gives the SQLite ones a name collation and an accent-folding
 * function. EnsureSqlCollations registers an automatic extension once per process, and SQLite then
 * runs RegisterCollations on each connection it opens, so the registration has to come before the
 * open. SqlConnection owns one entry in Qt's connection registry, found by its unique name: Open
 * creates it, Close removes it, and Database hands out a handle to it. SqliteHandle reaches below
 * Qt to the raw sqlite3 pointer for calls that Qt does not offer.
 */
#include "SqlDatabase.h"

#include "SearchFold.h"
#include "SqlQuery.h"

#include <QAtomicInteger>
#include <QCollator>
#include <QLocale>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

#include <memory>

namespace platform {

namespace {

// One collator per thread (a collator is not shared between threads), made again when the language changes.
const QCollator &Collator()
{
    thread_local std::unique_ptr<QCollator> collator;
    QLocale locale;
    // The C locale's collator does not honour case-insensitive or numeric comparison, so US
    // English stands in for it.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!collator || collator->locale() != locale) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
    }
    return *collator;
}

// SQLite passes lengths in bytes and does not promise terminated strings, hence the explicit
// sizes. The result is reduced to its sign.
int CompareUtf8(void *, int n1, const void *s1, int n2, const void *s2)
{
    const int c = CompareNames(QString::fromUtf8(static_cast<const char *>(s1), n1),
                               QString::fromUtf8(static_cast<const char *>(s2), n2));
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

void FoldFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    // The text is fetched before its size, because this call may convert the value to UTF-16 and
    // the byte count must describe the converted form. Two bytes make one char16_t, so 8 bytes
    // give a length of 4.
    const auto *texto = static_cast<const char16_t *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString plegado = FoldForSearch(QString::fromUtf16(texto, bytes / 2));
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because plegado is destroyed
    // on return.
    sqlite3_result_text16(context, plegado.utf16(), int(plegado.size() * 2), SQLITE_TRANSIENT);
}

int RegisterCollations(sqlite3 *db, char **, const sqlite3_api_routines *)
{
    sqlite3_create_collation_v2(db, kCollateNombres, SQLITE_UTF8, nullptr, CompareUtf8, nullptr);
    // The deterministic flag promises that equal input gives equal output, which lets SQLite use
    // the function in indexes. FoldFunction must keep to that.
    sqlite3_create_function_v2(db, kFuncionSinAcentos, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, FoldFunction,
                               nullptr, nullptr, nullptr);
    return SQLITE_OK;
}

QString UniqueConnectionName(const QString &purpose)
{
    // The serial number is what makes names unique: one thread may open several connections, and a
    // thread's address can be reused after it ends.
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("%1@%2#%3")
        .arg(purpose)
        .arg(reinterpret_cast<quintptr>(QThread::currentThread()), 0, 16)
        .arg(serial.fetchAndAddRelaxed(1));
}

// A URI with mode=rw opens an existing file and never creates one, even if the file vanishes after our check.
QString ExistingFileUri(const QString &path)
{
    return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?mode=rw");
}

}  // namespace

SqlConnection::SqlConnection(SqlConnectionSettings settings, const QString &purpose)
    : settings_(std::move(settings)), name_(UniqueConnectionName(purpose))
{
}

SqlConnection::~SqlConnection()
{
    Close();
}

bool SqlConnection::IsOpen() const
{
    // The registry is asked first because looking up an unknown name makes Qt print a warning.
    return QSqlDatabase::contains(name_) && Database().isOpen();
}

QSqlDatabase SqlConnection::Database() const
{
    // The false argument stops Qt from opening a closed connection as a side effect of the lookup.
    return QSqlDatabase::database(name_, false);
}

void SqlConnection::Close()
{
    if (!QSqlDatabase::contains(name_))
        return;
    {
        // The local handle must be gone before removeDatabase, which warns that the connection is
        // still in use while copies exist. Handles that callers got from Database() fall under the
        // same rule.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void SqlConnection::Open()
{
    // Makes Open usable as a reopen: the old entry goes before one with the same name is added.
    Close();
    EnsureSqlCollations();
    if (!QSqlDatabase::isDriverAvailable(settings_.driver))
        throw SqlError(QStringLiteral("Qt Sql driver %1 is not available").arg(settings_.driver), QString());
    QSqlDatabase db = QSqlDatabase::addDatabase(settings_.driver, name_);
    try {
        if (settings_.driver == QLatin1String(kSqliteDriver)) {
            OpenSqlite(db);
        } else {
            db.setDatabaseName(settings_.databaseName);
            db.setHostName(settings_.hostName);
            // With the default of -1 the port is left to the driver.
            if (settings_.port > 0)
                db.setPort(settings_.port);
            db.setUserName(settings_.userName);
            db.setPassword(settings_.password);
            db.setConnectOptions(settings_.connectOptions);
            if (!db.open())
                throw SqlError(db.lastError().text(), QString());
        }
    } catch (...) {
        // Drops this function's own reference first, so that Close can remove the half-open
        // connection cleanly before the error travels on.
        db = QSqlDatabase();
        Close();
        throw;
    }
}

void SqlConnection::OpenSqlite(QSqlDatabase &db)
{
    const QString &path = settings_.databaseName;
    // Options are joined with semicolons, for example
    // "QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI". Without the URI option SQLite would take the
    // whole "file:" text as a plain file name.
    QStringList options{QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(settings_.busyTimeoutMs)};
    if (settings_.mustExist) {
        if (!QFileInfo(path).isFile())
            throw FileError(QStringLiteral("Database file not found: %1").arg(path));
        options << QStringLiteral("QSQLITE_OPEN_URI");
        db.setDatabaseName(ExistingFileUri(path));
    } else {
        db.setDatabaseName(path);
    }
    if (!settings_.connectOptions.isEmpty())
        options << settings_.connectOptions;
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open())
        throw SqlError(db.lastError().text(), QString());
    // SQLite opens lazily: reading the schema is what finds a file that is not a database. Nothing is written
    // before this succeeds.
    SqlInteger(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
    SqlScalar(db, QStringLiteral("PRAGMA journal_mode=WAL"));
}

int CompareNames(const QString &a, const QString &b)
{
    // Zero is returned only for identical texts, so an "=" under this collation still tells "ana"
    // from "Ana". The tie-break goes by character code and puts "Ana" first.
    const int c = Collator().compare(a, b);
    // Texts the collator holds equal ("ana", "Ana") still get one order, so that sorting is stable across runs.
    return c != 0 ? c : a.compare(b);
}

void EnsureSqlCollations()
{
    static const bool registered = [] {
        // Every connection opened from now on, by any part of the program, registers the collations itself.
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(RegisterCollations));
        return true;
    }();
    Q_UNUSED(registered);
}

sqlite3 *SqliteHandle(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    // The variant wraps a sqlite3 pointer, so constData() points to that pointer. The type name is
    // checked before the cast because other drivers store other handle types. The driver keeps
    // ownership: callers must not close the handle or use it after the connection closes.
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

bool IsSqlite(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String(kSqliteDriver);
}

QString SqliteFilePath(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteHandle(db);
    const char *file = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    return file ? QFile::decodeName(file) : QString();
}

}  // namespace platform
