#pragma once

#include "SqlDatabase.h"

#include <QString>

namespace timing {

// The connection string as the settings file stores it (DATABASE/ConnectionString): "key=value" properties
// separated by ";", empty values written as "". Its provider chooses the Qt Sql driver.

// The default properties, in their order, ending in "Data Source=": the database path follows.
QString CadenaConexionPorDefecto();

// The string with the value of the first "key=" (case-sensitive) replaced up to the next ";"; unchanged when the
// key is absent.
QString ReemplazarValorClave(const QString &cadena, const QString &clave, const QString &valor);

// The value of a property (key compared without case, enclosing quotes removed); empty when absent.
QString ValorClave(const QString &cadena, const QString &clave);

// The string with its Data Source set to the path, added at the end when missing.
QString ConRutaDatos(const QString &cadena, const QString &ruta);

// The string with password values hidden, for the log.
QString OcultarContrasenas(const QString &cadena);

// The Qt Sql driver and options for a connection string. The Jet and ACE providers of older settings files, an
// empty provider, "QSQLITE" and "SQLite" mean SQLite on `rutaBaseDatos`, whatever Data Source says; a provider that
// names another Qt Sql driver uses its host, port, user, password and database properties; any other provider
// names a driver that does not exist, and opening fails.
platform::SqlConnectionSettings AjustesConexion(const QString &cadena, const QString &rutaBaseDatos);

// The string as the operator is shown it, from the settings it opens with: for SQLite the driver and the file
// (the Jet properties of the default string mean nothing to it); for another driver the string, passwords hidden.
QString CadenaVisible(const QString &cadena, const platform::SqlConnectionSettings &ajustes);

}  // namespace timing
