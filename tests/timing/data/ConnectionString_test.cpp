/*
 * Checks the handling of "Key=Value;" connection strings as text in and text out, with no database
 * opened. The tests begin with the default string, go on to replace, read and mask single values,
 * and end where a whole string is turned into the driver, database, host and login of a
 * connection. Inputs are paired with exact results, so the order of keys, empty segments and
 * letter case are part of what is checked.
 */
#include "ConnectionString.h"

#include "KolvarTest.h"

using namespace timing;

TEST(ConnectionString, DefaultPropertiesInTheirOrder)
{
    const QString cs = CadenaConexionPorDefecto();
    EXPECT_TRUE(cs.startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;"
                                             "Mode=Share Deny None;Extended Properties=\"\";")));
    EXPECT_TRUE(cs.contains(QStringLiteral(";Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;")));
    EXPECT_TRUE(cs.endsWith(QStringLiteral(";Jet OLEDB:SFP=False;Data Source=")));
    EXPECT_EQ(cs.count(QLatin1Char(';')), 18);
}

TEST(ConnectionString, ReplacingAValue)
{
    // A key that is not there leaves the string as it was; nothing is appended. An empty value
    // keeps the key and its equals sign, and the empty segment in ";;" survives.
    const struct {
        const char *in, *key, *value, *out;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin;Data Source=x", "Provider", "QSQLITE",
         "Provider=QSQLITE;User ID=Admin;Data Source=x"},
        {"User ID=Admin;Data Source=x", "Provider", "QSQLITE", "User ID=Admin;Data Source=x"},
        {"Provider=A;Data Source=old.db", "Data Source", "/d/kolvar.db", "Provider=A;Data Source=/d/kolvar.db"},
        {"provider=A;Provider=B", "Provider", "C", "provider=A;Provider=C"},  // case-sensitive, first match
        {"Provider=A;;Mode=1", "Provider", "", "Provider=;;Mode=1"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(ReemplazarValorClave(QString::fromLatin1(k.in), QString::fromLatin1(k.key), QString::fromLatin1(k.value)),
                  QString::fromLatin1(k.out))
            << k.in;
}

TEST(ConnectionString, ValuesAndDataSource)
{
    const QString cs = QStringLiteral("Provider=X;Password=\"\";user id=Admin");
    // Reading ignores letter case, unlike replacing: "User ID" finds "user id=Admin".
    EXPECT_EQ(ValorClave(cs, QStringLiteral("User ID")), QStringLiteral("Admin"));
    EXPECT_EQ(ValorClave(cs, QStringLiteral("Password")), QString());
    EXPECT_EQ(ValorClave(cs, QStringLiteral("Mode")), QString());
    // With no Data Source to replace, the pair is appended after a semicolon; with one, its value
    // changes in place.
    EXPECT_EQ(ConRutaDatos(cs, QStringLiteral("/d/kolvar.db")), cs + QStringLiteral(";Data Source=/d/kolvar.db"));
    EXPECT_EQ(ConRutaDatos(QStringLiteral("Provider=X;Data Source=a.mdb;Mode=1"), QStringLiteral("/d/kolvar.db")),
              QStringLiteral("Provider=X;Data Source=/d/kolvar.db;Mode=1"));
    // Six letters become eight asterisks, so the mask does not show the real length; an empty
    // quoted password stays as it is.
    EXPECT_EQ(OcultarContrasenas(QStringLiteral("Provider=QPSQL;Password=secret;Jet OLEDB:Database Password=\"\"")),
              QStringLiteral("Provider=QPSQL;Password=********;Jet OLEDB:Database Password=\"\""));
}

TEST(ConnectionString, ProviderChoosesTheDriver)
{
    const QString path = QStringLiteral("/data/kolvar.db");
    // Jet, ACE, QSQLITE and a missing provider give QSQLITE with the path passed in, and the
    // string's own Data Source is ignored. Other names pass through as the driver.
    const struct {
        const char *cs, *driver, *database;
    } cases[] = {
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Kolvar\\Datos\\kolvar.mdb", "QSQLITE", "/data/kolvar.db"},
        {"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=other.accdb", "QSQLITE", "/data/kolvar.db"},
        {"Provider=QSQLITE;Data Source=elsewhere.db", "QSQLITE", "/data/kolvar.db"},
        {"Data Source=x", "QSQLITE", "/data/kolvar.db"},
        {"Provider=QPSQL;Host=db.club;Database=kolvar;User ID=crono;Password=x", "QPSQL", "kolvar"},
        {"Provider=SQLOLEDB.1;Data Source=server", "SQLOLEDB.1", "server"},
    };
    for (const auto &k : cases) {
        const auto s = AjustesConexion(QString::fromLatin1(k.cs), path);
        EXPECT_EQ(s.driver, QString::fromLatin1(k.driver)) << k.cs;
        EXPECT_EQ(s.databaseName, QString::fromLatin1(k.database)) << k.cs;
    }
    // Server is accepted where the table above uses Host.
    const auto server = AjustesConexion(QStringLiteral("Provider=QPSQL;Server=db;Port=5433;User ID=u;Password=p"), path);
    EXPECT_EQ(server.hostName, QStringLiteral("db"));
    EXPECT_EQ(server.port, 5433);
    EXPECT_EQ(server.userName, QStringLiteral("u"));
    EXPECT_EQ(server.password, QStringLiteral("p"));
}
