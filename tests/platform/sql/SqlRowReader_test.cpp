/*
 * Checks SqlRowReader against rows with known content: SqlInsert stores them through bound values,
 * then the reader steps through them and each column is compared with its source. A second test
 * covers a statement that cannot be prepared.
 */
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlRowReader.h"
#include "TempDir.h"

#include "KolvarTest.h"

using namespace platform;

namespace {

struct Fila {
    const char *nombre;  // nullptr: NULL
    qint64 numero;
    double real;
};

class SqlRowReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SqlConnectionSettings settings;
        settings.databaseName = dir.file(QStringLiteral("test.db"));
        settings.mustExist = false;
        connection = std::make_unique<SqlConnection>(settings, QStringLiteral("reader"));
        connection->Open();
    }

    testsupport::TempDir dir;
    std::unique_ptr<SqlConnection> connection;
};

}  // namespace

// The reader steps SQLite itself: each value must read as the query would give it, texts and NULLs included.
TEST_F(SqlRowReaderTest, ReadsEachColumnAsTheQueryGivesIt)
{
    const QSqlDatabase db = connection->Database();
    SqlExec(db, QStringLiteral("CREATE TABLE T (id INTEGER PRIMARY KEY, nombre TEXT, numero INTEGER, real REAL, grupo INTEGER)"));
    // The rows aim at values that are easily lost: text outside ASCII, an empty text beside a NULL
    // one, and 9007199254740993, which is 2^53 + 1 and would come back one lower if it passed
    // through a double.
    const Fila filas[] = {{"Ana", 1, 1.5},
                          {"Čermák Ødegård 東京", -7, -0.25},
                          {"", 9007199254740993, 0},
                          {nullptr, 0, 1e10},
                          {"O'Neil'); DROP TABLE T; --", 42, 3.0}};
    for (const Fila &f : filas)
        SqlInsert(db, QStringLiteral("INSERT INTO T (nombre, numero, real, grupo) VALUES (:n, :k, :r, :g)"),
                  {{QStringLiteral(":n"), f.nombre ? QVariant(QString::fromUtf8(f.nombre)) : QVariant(QMetaType(QMetaType::QString))},
                   {QStringLiteral(":k"), f.numero},
                   {QStringLiteral(":r"), f.real},
                   {QStringLiteral(":g"), 2}});
    // Belongs to group 3, so the bound :g must keep it out; otherwise it would come last and the
    // final Next() would return true.
    SqlInsert(db, QStringLiteral("INSERT INTO T (nombre, numero, real, grupo) VALUES ('otro grupo', 5, 5, 3)"));

    SqlRowReader r(db, QStringLiteral("SELECT nombre, numero, real FROM T WHERE grupo=:g ORDER BY id"),
                   {{QStringLiteral(":g"), 2}});
    for (const Fila &f : filas) {
        ASSERT_TRUE(r.Next());
        EXPECT_EQ(r.IsNull(0), f.nombre == nullptr);
        EXPECT_EQ(r.Text(0), f.nombre ? QString::fromUtf8(f.nombre) : QString());
        // QString compares a null and an empty string as equal, so the line above cannot tell NULL
        // from ''; this one does.
        EXPECT_EQ(r.Text(0).isNull(), f.nombre == nullptr);
        EXPECT_EQ(r.Integer(1), f.numero);
        EXPECT_EQ(r.Text(1), QString::number(f.numero));
        // Exact comparison is fine here: each of these reals has an exact binary form.
        EXPECT_EQ(r.Real(2), f.real);
    }
    EXPECT_FALSE(r.Next());
}

TEST_F(SqlRowReaderTest, AStatementThatDoesNotPrepareThrowsWithItsText)
{
    const QString sql = QStringLiteral("SELECT missing FROM NOWHERE");
    try {
        // Next() is not called, so the error has to come from the constructor.
        SqlRowReader r(connection->Database(), sql, {});
        FAIL() << "no exception";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.sql(), sql);
    }
}
