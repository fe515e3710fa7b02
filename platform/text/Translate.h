#pragma once

#include <QHash>
#include <QLocale>
#include <QString>

namespace platform {

// Run-time translation of the program's texts. The source texts are Spanish; a catalogue per language code
// (resources/locale/<code>/LC_MESSAGES/kolvar.mo) gives their translations. Without a catalogue the text stays.
QString Translate(const char *source);
QString Translate(const QString &source);
// The short name that units bring into their own namespace (using platform::Tr) for their many texts.
inline QString Tr(const char *source) { return Translate(source); }
inline QString Tr(const QString &source) { return Translate(source); }
// Marks a source text kept in a table and translated later through a variable, so that the catalogues hold it.
constexpr const char *N_(const char *source) { return source; }

// A text whose wording follows a number: the catalogue's form for n (by its "Plural-Forms" rule), or without one
// the Spanish singular for 1 and the plural for the rest. The number itself is put in by the caller.
QString TranslatePlural(const char *singular, const char *plural, qint64 n);
inline QString TrPlural(const char *singular, const char *plural, qint64 n)
{
    return TranslatePlural(singular, plural, n);
}

// Switches the language; "es" (or an unknown code) leaves every text in Spanish. Gives false when the language
// has no catalogue.
bool SetLanguage(const QString &code);
QString CurrentLanguage();
// The locale of the language shown: dates and month names on screen and in print follow it, not the system's.
QLocale LanguageLocale();
// The source of a text shown before the last switch: the text itself when it is a source text of either catalogue,
// or the one source whose translation it was. Empty when it is neither (data, a composed text, an ambiguous one).
QString SourceOfShown(const QString &shown);
// The texts of a language's catalogue (the programs' own, or another of the same folder by name: "countries"),
// source to translation; false when it has none.
bool ReadCatalogue(const QString &code, QHash<QString, QString> &texts, const QString &name = QStringLiteral("kolvar"));
// Changes with every switch of language: what is made of translated texts may be kept while it stays the same.
int LanguageGeneration();

// Folder that holds the catalogues (default: the program's folder + "resources/locale").
void SetCatalogueFolder(const QString &folder);

}  // namespace platform
