#pragma once

// Announcement texts that the user types in the options: their placeholders are filled by plain substitution, so
// a stray "%" (or "%d") in a text is spoken as it stands and never breaks the announcement.

#include <QString>
#include <QStringList>

namespace timing {

// Every "%s" in turn takes the next value; a "%s" beyond the values stays as it is. Nothing else changes.
QString RellenarTextoVoz(const QString &plantilla, const QStringList &valores);
// Every occurrence of the placeholder (exact case) becomes the value.
QString ReemplazarMarcador(const QString &texto, const QString &marcador, const QString &valor);
// Only the first occurrence of the placeholder becomes the value.
QString ReemplazarPrimero(const QString &texto, const QString &marcador, const QString &valor);
// "{{class}}" in any case, every occurrence.
QString ReemplazarClase(const QString &texto, const QString &valor);

}  // namespace timing
