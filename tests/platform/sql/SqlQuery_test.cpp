/*
 * Tests the SQL helpers, SqlQuery and SqlTransaction against a real SQLite file. The fixture gives
 * each test a fresh database with an empty PILOTO table, so row counts and ids start from nothing.
 * The tests cover bound values, the content of errors, ids, empty results, repeated execution, and
 * which rows survive when transactions are committed, abandoned or nested.
 */
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TempDir.h"

#include "KolvarTest.h"

using namespace platform;

namespace {

class SqlFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SqlConnectionSettings settings;
        settings.databaseName = dir.file(QStringLiteral("test.db"));
        settings.mustExist = false;
        connection = std::make_unique<SqlConnection>(settings, QStringLiteral("test"));
        connection->Open();
        // AUTOINCREMENT matters to the id test: without it SQLite gives the highest id present
        // plus one, so a deleted last id would come back.
        SqlExec(db(), QStringLiteral("CREATE TABLE PILOTO (piloto_id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT)"));
    }
    QSqlDatabase db() const { return connection->Database(); }
    qint64 Count() const { return SqlInteger(db(), QStringLiteral("SELECT count(*) FROM PILOTO")); }

    // Declared before the connection, and so destroyed after it: the database is closed before its
    // folder object goes.
    testsupport::TempDir dir;
    std::unique_ptr<SqlConnection> connection;
};

}  // namespace

TEST_F(SqlFixture, BoundValuesAreStoredAsGivenEvenWithQuotes)
{
    // Pasted into the statement, this text would end the string literal and drop the table; bound,
    // it is plain data.
    const QString name = QStringLiteral("O'Neil'); DROP TABLE PILOTO; --");
    SqlInsert(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES (:nombre)"), {{QStringLiteral(":nombre"), name}});
    EXPECT_EQ(SqlScalar(db(), QStringLiteral("SELECT nombre FROM PILOTO WHERE nombre=:n"), {{QStringLiteral(":n"), name}})
                  .toString(),
              name);
}

TEST_F(SqlFixture, FailureCarriesStatementAndDriverText)
{
    const QString sql = QStringLiteral("SELECT missing_column FROM PILOTO");
    try {
        SqlExec(db(), sql);
        FAIL() << "no exception";
    } catch (const SqlError &e) {
        EXPECT_EQ(e.sql(), sql);
        EXPECT_TRUE(e.driverText().contains(QStringLiteral("missing_column"))) << e.driverText().toStdString();
        EXPECT_TRUE(e.message().contains(sql));
        EXPECT_TRUE(e.message().contains(e.driverText()));
    }
}

TEST_F(SqlFixture, IdsComeFromTheInsertAndAreNeverReused)
{
    const QString insert = QStringLiteral("INSERT INTO PILOTO (nombre) VALUES (:n)");
    const qint64 first = SqlInsert(db(), insert, {{QStringLiteral(":n"), QStringLiteral("a")}});
    const qint64 second = SqlInsert(db(), insert, {{QStringLiteral(":n"), QStringLiteral("b")}});
    // Looking the row up by the returned id shows that the id belongs to this insert.
    EXPECT_EQ(SqlScalar(db(), QStringLiteral("SELECT nombre FROM PILOTO WHERE piloto_id=:id"),
                        {{QStringLiteral(":id"), second}}).toString(),
              QStringLiteral("b"));
    // Deletes the row with the highest id, the one case where an id could be handed out again:
    // with ids 1 and 2 given, the next must be 3.
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), second}});
    const qint64 third = SqlInsert(db(), insert, {{QStringLiteral(":n"), QStringLiteral("c")}});
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
}

TEST_F(SqlFixture, ScalarOfNoRowIsInvalidAndIntegerZero)
{
    EXPECT_FALSE(SqlScalar(db(), QStringLiteral("SELECT nombre FROM PILOTO")).isValid());
    // max() over an empty table does give a row, holding NULL, and it reads as 0. A caller that
    // must tell NULL from a stored 0 needs SqlScalar.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT max(piloto_id) FROM PILOTO")), 0);
}

TEST_F(SqlFixture, QueryRunsAgainWithNewBindings)
{
    SqlQuery q(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES (:n)"));
    for (const char *name : {"a", "b", "c"})
        q.Bind(QStringLiteral(":n"), QString::fromLatin1(name)).Exec();
    EXPECT_EQ(Count(), 3);
}

TEST_F(SqlFixture, TransactionRollsBackWhenLeftByAnException)
{
    try {
        SqlTransaction t(db());
        SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('a')"));
        // The table does not exist, so this throws before Commit; t is destroyed on the way to the
        // handler and takes the first insert with it.
        SqlExec(db(), QStringLiteral("INSERT INTO nowhere VALUES (1)"));
        t.Commit();
    } catch (const SqlError &) {
    }
    EXPECT_EQ(Count(), 0);
}

TEST_F(SqlFixture, CommittedTransactionKeepsItsRows)
{
    SqlTransaction t(db());
    SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('a')"));
    t.Commit();
    EXPECT_EQ(Count(), 1);
    // The first Commit ended the transaction, so a second is an error and not a silent success.
    EXPECT_THROW(t.Commit(), SqlError);
}

TEST_F(SqlFixture, InnerTransactionRollsBackAloneAndOuterCommits)
{
    SqlTransaction outer(db());
    SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('kept')"));
    {
        // Leaves its block without Commit, which undoes only the rows written since it began;
        // 'kept' still belongs to the outer transaction.
        SqlTransaction inner(db());
        SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('undone')"));
    }
    outer.Commit();
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(SqlScalar(db(), QStringLiteral("SELECT nombre FROM PILOTO")).toString(), QStringLiteral("kept"));
}
