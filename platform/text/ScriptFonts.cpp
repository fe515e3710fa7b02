/*
 * Chooses fonts for languages written in Japanese, Chinese or Korean script and puts the choice
 * into the application's font. A language code is matched by prefix to a table entry, whose
 * preferred families are looked for among the installed ones. The application's own families are
 * kept from the first call, so that changing language replaces the added family instead of piling
 * up more.
 */
#include "ScriptFonts.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QApplication>

namespace platform {

namespace {

struct Script {
    const char *prefix;
    QFontDatabase::WritingSystem system;
    QStringList preferred;
};

// The first matching prefix wins, so "zh_TW" and "zh_HK" must stand before "zh"; "zh_CN" falls
// through to the simplified entry. The pointer stays valid because the table is static.
const Script *ScriptOf(const QString &code)
{
    static const Script scripts[] = {
        {"ja", QFontDatabase::Japanese, {"Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic", "IPAGothic", "TakaoGothic"}},
        {"zh_TW", QFontDatabase::TraditionalChinese, {"Noto Sans CJK TC", "Noto Sans TC", "AR PL UMing TW"}},
        {"zh_HK", QFontDatabase::TraditionalChinese, {"Noto Sans CJK HK", "Noto Sans CJK TC", "Noto Sans TC"}},
        {"zh", QFontDatabase::SimplifiedChinese, {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"}},
        {"ko", QFontDatabase::Korean, {"Noto Sans CJK KR", "Noto Sans KR", "NanumGothic"}},
    };
    for (const Script &s : scripts)
        if (code.startsWith(QLatin1String(s.prefix), Qt::CaseInsensitive))
            return &s;
    return nullptr;
}

}  // namespace

QStringList FamiliesForLanguage(const QString &code)
{
    const Script *script = ScriptOf(code);
    if (!script || !QCoreApplication::instance())
        return {};
    const QStringList installed = QFontDatabase::families(script->system);
    QStringList families;
    for (const QString &family : script->preferred)
        if (installed.contains(family))
            families << family;
    // Other installed families for the script follow the preferred ones, so a system with none of
    // the listed fonts still gets a usable one.
    for (const QString &family : installed)
        if (!families.contains(family))
            families << family;
    return families;
}

bool UseFontForLanguage(const QString &code)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    // The families the application had before any language added one.
    static QStringList own;
    static bool ownKept = false;
    QFont font = QGuiApplication::font();
    // Kept once only: on later calls the font may already hold a script family, which would then
    // pass for the application's own.
    if (!ownKept) {
        own = font.families().isEmpty() ? QStringList{font.family()} : font.families();
        ownKept = true;
    }
    QStringList families = own;
    const QStringList script = FamiliesForLanguage(code);
    if (!script.isEmpty())
        families << script.first();
    if (font.families() != families) {
        font.setFamilies(families);
        QApplication::setFont(font);
    }
    // True when both are empty (no special font needed) or both are present; false when the script
    // is known but no family was found.
    return script.isEmpty() == !ScriptOf(code);
}

}  // namespace platform
