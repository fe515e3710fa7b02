#include "ScriptFonts.h"
#include "Translate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QRawFont>
#include <QScopeGuard>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Whether the font a widget would lay a text out in draws every character of it (falling back as Qt does).
bool DrawsEveryCharacter(const QFont &font, const QString &text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun &run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return false;
    return !layout.glyphRuns().isEmpty();
}

// Japanese and Chinese texts are drawn in a font that has their glyphs, the one of the chosen language's own Han
// forms first; a switch back leaves the application's fonts as they were.
TEST(ScriptFonts, CjkLanguagesGetAFontWithTheirGlyphsAndLoseItOnTheWayBack)
{
    const QStringList own = QApplication::font().families();
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const struct {
        const char *idioma;
        QFontDatabase::WritingSystem sistema;
        const char *texto;
    } casos[] = {
        {"ja_JP", QFontDatabase::Japanese, "周回数とベストラップ"},
        {"zh_CN", QFontDatabase::SimplifiedChinese, "圈数和最快圈速"},
    };
    for (const auto &caso : casos) {
        platform::SetLanguage(QString::fromLatin1(caso.idioma));
        const QStringList familias = platform::FamiliesForLanguage(QString::fromLatin1(caso.idioma));
        ASSERT_FALSE(familias.isEmpty()) << caso.idioma << ": no font for its script is installed";
        EXPECT_TRUE(QFontDatabase::families(caso.sistema).contains(familias.first())) << caso.idioma;
        EXPECT_EQ(QApplication::font().families().last(), familias.first()) << caso.idioma;
        QLabel label;
        EXPECT_TRUE(DrawsEveryCharacter(label.font(), QString::fromUtf8(caso.texto))) << caso.idioma;
    }
    platform::SetLanguage(QStringLiteral("de_DE"));
    EXPECT_TRUE(platform::FamiliesForLanguage(QStringLiteral("de_DE")).isEmpty());
    EXPECT_EQ(QApplication::font().families(), own);
}

}  // namespace
