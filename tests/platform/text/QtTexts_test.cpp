#include "Translate.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <gtest/gtest.h>

namespace {

// Qt's own texts (standard buttons, the file and colour dialogs) come in the language chosen in the program, and go
// back to the toolkit's English for English.
TEST(QtTexts, FollowTheChosenLanguage)
{
    const struct {
        const char *idioma;
        const char *cancelar;
        const char *buscarEn;
    } casos[] = {
        {"es", "Cancelar", "Ver en:"},
        {"en_US", "Cancel", "Look in:"},
        {"es", "Cancelar", "Ver en:"},
    };
    for (const auto &caso : casos) {
        platform::SetLanguage(QString::fromLatin1(caso.idioma));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(caso.cancelar)) << caso.idioma;
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8(caso.buscarEn)) << caso.idioma;
    }
    platform::SetLanguage(QStringLiteral("es"));
}

}  // namespace
