/*
 * Reads and edits connection strings made of "key=value" parts and turns them into the settings Qt
 * Sql opens with. Lookups go through one parser, which ValorClave searches without regard to case
 * and on which AjustesConexion builds. Edits work on the raw text instead, so that the other
 * properties keep their order and spelling. The provider decides the route: SQLite takes the file
 * path it is given, while another driver takes its values from the string. For display, SQLite is
 * reduced to driver and file, and other strings have their passwords masked.
 */
#include "ConnectionString.h"

#include <QDir>
#include <QStringList>

namespace timing {

namespace {

struct Property {
    QString key;
    QString value;
};

// Splits at every ";" and then at the first "=" of each part, so a value may contain "=" but not
// ";", even inside quotes. Parts without "=" are dropped, and repeated keys are kept in order, so
// that ValorClave finds the first.
QList<Property> Properties(const QString &cadena)
{
    QList<Property> properties;
    for (const QString &part : cadena.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        QString value = part.mid(equals + 1).trimmed();
        // The length test keeps a value that is a single quote from counting as both the opening
        // and the closing one.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        properties.append({part.left(equals).trimmed(), value});
    }
    return properties;
}

bool IsSqliteProvider(const QString &provider)
{
    // The Jet and ACE names are compared by their beginning, so any version number after them is
    // accepted; the other two must match whole, apart from case.
    return provider.isEmpty() || provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive) ||
           provider.startsWith(QLatin1String("Microsoft.ACE.OLEDB"), Qt::CaseInsensitive) ||
           provider.compare(QLatin1String("QSQLITE"), Qt::CaseInsensitive) == 0 ||
           provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
}

// A key that is present but empty counts as missing, and the next one is tried; the order of the
// list is the order of preference.
QString FirstValue(const QString &cadena, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        const QString value = ValorClave(cadena, QLatin1String(key));
        if (!value.isEmpty())
            return value;
    }
    return {};
}

}  // namespace

QString CadenaConexionPorDefecto()
{
    return QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Password=\"\";User ID=Admin;Mode=Share Deny None;Extended Properties=\"\";"
        "Jet OLEDB:System database=\"\";Jet OLEDB:Registry Path=\"\";Jet OLEDB:Database Password=\"\";"
        "Jet OLEDB:Engine Type=5;Jet OLEDB:Database Locking Mode=1;Jet OLEDB:Global Partial Bulk Ops=2;"
        "Jet OLEDB:Global Bulk Transactions=1;Jet OLEDB:New Database Password=\"\";"
        "Jet OLEDB:Create System Database=False;Jet OLEDB:Encrypt Database=False;"
        "Jet OLEDB:Don't Copy Locale on Compact=False;Jet OLEDB:Compact Without Replica Repair=False;"
        "Jet OLEDB:SFP=False;Data Source=");
}

QString ReemplazarValorClave(const QString &cadena, const QString &clave, const QString &valor)
{
    // Searches the text, not the parsed properties, so a longer key that ends in the same words
    // also matches if it comes first.
    const QString search = clave + QLatin1Char('=');
    const int at = cadena.indexOf(search);
    if (at < 0)
        return cadena;
    const int valueStart = at + search.size();
    const int end = cadena.indexOf(QLatin1Char(';'), valueStart);
    // For "A=1;B=2", replacing A with 9 keeps ";B=2" from the separator on; replacing B finds no
    // later ";" and the new value ends the string.
    return cadena.left(at) + search + valor + (end < 0 ? QString() : cadena.mid(end));
}

QString ValorClave(const QString &cadena, const QString &clave)
{
    for (const auto &p : Properties(cadena))
        if (p.key.compare(clave, Qt::CaseInsensitive) == 0)
            return p.value;
    return {};
}

QString ConRutaDatos(const QString &cadena, const QString &ruta)
{
    const QString key = QStringLiteral("Data Source");
    if (cadena.contains(key + QLatin1Char('=')))
        return ReemplazarValorClave(cadena, key, ruta);
    QString result = cadena;
    if (!result.isEmpty() && !result.endsWith(QLatin1Char(';')))
        result += QLatin1Char(';');
    return result + key + QLatin1Char('=') + ruta;
}

QString OcultarContrasenas(const QString &cadena)
{
    // Empty parts are kept here, unlike in Properties, so that joining them again gives back the
    // same separators.
    QStringList parts = cadena.split(QLatin1Char(';'));
    for (QString &part : parts) {
        const int equals = part.indexOf(QLatin1Char('='));
        const QString value = part.mid(equals + 1);
        // Any key containing "Password" is masked, "Jet OLEDB:Database Password" included. Empty
        // values stay as they are, which shows that no password is set.
        if (equals > 0 && part.left(equals).contains(QLatin1String("Password"), Qt::CaseInsensitive) &&
            value != QLatin1String("\"\"") && !value.isEmpty())
            part = part.left(equals + 1) + QStringLiteral("********");
    }
    return parts.join(QLatin1Char(';'));
}

platform::SqlConnectionSettings AjustesConexion(const QString &cadena, const QString &rutaBaseDatos)
{
    platform::SqlConnectionSettings settings;
    const QString provider = ValorClave(cadena, QStringLiteral("Provider"));
    if (IsSqliteProvider(provider)) {
        settings.driver = QString::fromLatin1(platform::kSqliteDriver);
        settings.databaseName = rutaBaseDatos;
        return settings;
    }
    settings.driver = provider;
    // The names are tried in this order, so Data Source serves only when neither of the others has
    // a value.
    settings.databaseName = FirstValue(cadena, {"Database", "Initial Catalog", "Data Source"});
    settings.hostName = FirstValue(cadena, {"Host", "Server"});
    bool ok = false;
    const int port = ValorClave(cadena, QStringLiteral("Port")).toInt(&ok);
    // A missing or non-numeric port becomes -1, which in Qt Sql means that none is set and the
    // driver uses its default.
    settings.port = ok ? port : -1;
    settings.userName = ValorClave(cadena, QStringLiteral("User ID"));
    settings.password = ValorClave(cadena, QStringLiteral("Password"));
    settings.connectOptions = ValorClave(cadena, QStringLiteral("Options"));
    return settings;
}

QString CadenaVisible(const QString &cadena, const platform::SqlConnectionSettings &ajustes)
{
    // Both values are put in by a single call, so a "%2" inside the path is not taken for a
    // placeholder.
    if (ajustes.driver == QLatin1String(platform::kSqliteDriver))
        return QStringLiteral("Provider=%1;Data Source=%2")
            .arg(ajustes.driver, QDir::toNativeSeparators(ajustes.databaseName));
    return OcultarContrasenas(cadena);
}

}  // namespace timing
