#pragma once

// What a printed report, page or file made in one language may not hold: the words of its Spanish and English
// sources left untranslated, unless the language shown uses the same word itself.

#include "Translate.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace testsupport {

// A word of another language, and the texts of the language shown that may hold it.
struct WordOfAnotherLanguage {
    QString word;
    QStringList translations;
};

inline QList<WordOfAnotherLanguage> WordsOfOtherLanguages()
{
    using platform::Translate;
    using platform::TranslatePlural;
    const auto w = [](const char *word, QStringList translations) {
        return WordOfAnotherLanguage{QString::fromUtf8(word), translations};
    };
    const auto nota = [](int n) {
        return TranslatePlural("NOTA: Se descuenta %d resultado, el peor", "NOTA: Se descuentan los %d peores resultados", n);
    };
    return {w("Piloto", {Translate("Piloto")}),
            w("Vueltas", {Translate("Vueltas"), TranslatePlural("+%d Vuelta", "+%d Vueltas", 2)}),
            w("Tours", {Translate("Vueltas"), TranslatePlural("+%d Vuelta", "+%d Vueltas", 1)}),
            w("T.Total", {Translate("T.Total")}),
            w("Intervalo", {Translate("Intervalo")}),
            w("T.Medio", {Translate("T.Medio")}),
            w("T.Mejor", {Translate("T.Mejor")}),
            w("V.Mejor", {Translate("V.Mejor")}),
            w("Desv Std.", {Translate("Desv Std.")}),
            w("Consist.", {Translate("Consist.")}),
            w("Motor", {Translate("Motor")}),
            w("Chasis", {Translate("Chasis")}),
            w("Grupo", {Translate("Grupo")}),
            w("Manga", {Translate("Manga"), Translate("Manga %1")}),
            w("Serie", {Translate("Serie")}),
            w("Prueba", {Translate("Prueba "), Translate("Prueba %d #%d")}),
            w("Media", {Translate("Media")}),
            w("ClasificacionMangas", {}),
            w("peores", {nota(1), nota(2)}),
            w("Page", {Translate("Page %d")}),
            w("of", {Translate(" of ")}),
            w("RACE", {Translate("RACE"), Translate("RACE #")}),
            w("DATE", {Translate("DATE")}),
            w("POINTS", {Translate("POINTS")})};
}

// The words of other languages in a text, those the language shown does not use itself.
inline QStringList WordsOfOtherLanguagesIn(const QString &text)
{
    QStringList found;
    for (const WordOfAnotherLanguage &w : WordsOfOtherLanguages()) {
        const QRegularExpression word(QStringLiteral("(?<![\\w.])") + QRegularExpression::escape(w.word) +
                                      QStringLiteral("(?![\\w.])"));
        const bool own = std::any_of(w.translations.cbegin(), w.translations.cend(),
                                     [&](const QString &t) { return word.match(t).hasMatch(); });
        if (!own && word.match(text).hasMatch())
            found << w.word;
    }
    return found;
}

}  // namespace testsupport
