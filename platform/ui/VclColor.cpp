#include "VclColor.h"

#include "IniFile.h"

#include <QGuiApplication>
#include <QPalette>

#include <array>
#include <optional>

namespace platform {

namespace {

struct NamedColor {
    TColor color;
    const char *name;
};

// The first name of a colour is the one written; later ones are only read.
constexpr NamedColor kNamedColors[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
    {clLtGray, "clLtGray"},
    {clDkGray, "clDkGray"},
};

struct SystemEntry {
    TColor fixed;  // the usual desktop colour
    std::optional<QPalette::ColorRole> role;
    QPalette::ColorGroup group = QPalette::Active;
};

// By system colour index. Elements that Qt's palette has no role for (captions, borders, the desktop) keep their
// fixed colour; the desktop one is black, which the race window's default yellow text reads well on.
const std::array<SystemEntry, 31> kSystemColors = {{
    {MakeColor(200, 200, 200), std::nullopt},                                // 0 scroll bar
    {MakeColor(0, 0, 0), std::nullopt},                                      // 1 desktop
    {MakeColor(153, 180, 209), std::nullopt},                                // 2 active caption
    {MakeColor(191, 205, 219), std::nullopt},                                // 3 inactive caption
    {MakeColor(240, 240, 240), QPalette::Window},                            // 4 menu
    {MakeColor(255, 255, 255), QPalette::Base},                              // 5 window
    {MakeColor(100, 100, 100), std::nullopt},                                // 6 window frame
    {MakeColor(0, 0, 0), QPalette::WindowText},                              // 7 menu text
    {MakeColor(0, 0, 0), QPalette::Text},                                    // 8 window text
    {MakeColor(0, 0, 0), std::nullopt},                                      // 9 caption text
    {MakeColor(180, 180, 180), std::nullopt},                                // 10 active border
    {MakeColor(244, 247, 252), std::nullopt},                                // 11 inactive border
    {MakeColor(171, 171, 171), std::nullopt},                                // 12 application work space
    {MakeColor(51, 153, 255), QPalette::Highlight},                          // 13 selection
    {MakeColor(255, 255, 255), QPalette::HighlightedText},                   // 14 selected text
    {MakeColor(240, 240, 240), QPalette::Button},                            // 15 button face
    {MakeColor(160, 160, 160), QPalette::Dark},                              // 16 button shadow
    {MakeColor(109, 109, 109), QPalette::Text, QPalette::Disabled},          // 17 grey text
    {MakeColor(0, 0, 0), QPalette::ButtonText},                              // 18 button text
    {MakeColor(67, 78, 84), std::nullopt},                                   // 19 inactive caption text
    {MakeColor(255, 255, 255), QPalette::Light},                             // 20 button highlight
    {MakeColor(105, 105, 105), QPalette::Shadow},                            // 21 3D dark shadow
    {MakeColor(227, 227, 227), QPalette::Midlight},                          // 22 3D light
    {MakeColor(0, 0, 0), QPalette::ToolTipText},                             // 23 tooltip text
    {MakeColor(255, 255, 225), QPalette::ToolTipBase},                       // 24 tooltip background
    {MakeColor(0, 0, 0), std::nullopt},                                      // 25 not used
    {MakeColor(0, 102, 204), QPalette::Link},                                // 26 hot-track
    {MakeColor(185, 209, 234), std::nullopt},                                // 27 active caption gradient
    {MakeColor(215, 228, 242), std::nullopt},                                // 28 inactive caption gradient
    {MakeColor(51, 153, 255), QPalette::Highlight},                          // 29 menu selection
    {MakeColor(240, 240, 240), QPalette::Window},                            // 30 menu bar
}};

}  // namespace

QString ColorToString(TColor color)
{
    for (const NamedColor &named : kNamedColors) {
        if (named.color == color)
            return QString::fromLatin1(named.name);
    }
    return QStringLiteral("$%1").arg(static_cast<std::uint32_t>(color), 8, 16, QLatin1Char('0')).toUpper();
}

TColor StringToColor(const QString &text, TColor defaultColor)
{
    const QString trimmed = text.trimmed();
    for (const NamedColor &named : kNamedColors) {
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return named.color;
    }
    return ParseInt32(trimmed).value_or(defaultColor);
}

TColor ColorToRGB(TColor color)
{
    if (!IsSystemColor(color) || !qGuiApp)
        return ColorToRGB(color, nullptr);
    const QPalette palette = QGuiApplication::palette();
    return ColorToRGB(color, &palette);
}

// An index the desktop does not know gives black, as the system does.
TColor ColorToRGB(TColor color, const QPalette *palette)
{
    if (!IsSystemColor(color))
        return color;
    const std::size_t index = static_cast<std::uint32_t>(color) & 0xFF;
    if (index >= kSystemColors.size())
        return clBlack;
    const SystemEntry &entry = kSystemColors[index];
    if (!palette || !entry.role)
        return entry.fixed;
    return FromQColor(palette->color(entry.group, *entry.role)) & 0xFFFFFF;
}

QColor ToQColor(TColor color)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color == clDefault)
        return QColor();
    const TColor rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(const QColor &color)
{
    if (!color.isValid())
        return clDefault;
    if (color.alpha() == 0)
        return clNone;
    const QColor rgb = color.toRgb();
    return MakeColor(rgb.red(), rgb.green(), rgb.blue());
}

}  // namespace platform
