#include "Translate.h"
#include "uManga.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// A run's default name, stored in the language it was made in, reads in the language shown now; a name the user
// gave stays as it is.
TEST(NombreSerieMostrado, ADefaultRunNameReadsInTheCurrentLanguage)
{
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    struct Caso {
        const char *guardado, *espanol, *ingles;
    };
    const Caso casos[] = {
        {"Manga A - Serie 1", "Manga A - Serie 1", "Heat A - Run 1"},
        {"Heat B - Run 2", "Manga B - Serie 2", "Heat B - Run 2"},
        {"Final A", "Final A", "Final A"},
        {"Preclasificatoria C - Serie 3", "Preclasificatoria C - Serie 3", "Pre-qualifying C - Run 3"},
        {"Semifinal B", "Semifinal B", "Semi-final B"},
        {"Quarter finals A", "Cuartos A", "Quarter finals A"},
        {" Manga A ", "Manga A", "Heat A"},
        {"Manga de los veteranos", "Manga de los veteranos", "Manga de los veteranos"},
        {"Manga a - Serie 1", "Manga a - Serie 1", "Manga a - Serie 1"},
        {"", "", ""},
    };
    for (const char *idioma : {"es", "en_US"}) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(idioma)));
        for (const Caso &c : casos) {
            const char *esperado = QByteArray(idioma) == "es" ? c.espanol : c.ingles;
            EXPECT_EQ(manager::NombreSerieMostrado(QString::fromUtf8(c.guardado)), QString::fromUtf8(esperado))
                << c.guardado << " in " << idioma;
        }
    }
}

}  // namespace
