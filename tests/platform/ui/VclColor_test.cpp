/*
 * Checks the conversions of TColor to and from text, RGB and QColor. A plain colour keeps blue,
 * green and red from the high byte to the low one, while a system colour is 0xFF000000 plus an
 * index and must be resolved before it can be drawn. ColorToRGB resolves it through a palette or,
 * given a null one, through fixed values. clNone and clDefault stand apart, as a transparent and
 * an invalid QColor.
 */
#include "VclColor.h"

#include <QGuiApplication>
#include <QPalette>
#include "KolvarTest.h"

using namespace platform;
using namespace Qt::StringLiterals;

TEST(VclColor, ColorToStringNamesOrHex)
{
    // A value with a name is written by that name, any other as $ and eight hexadecimal digits.
    // System index 25 is 0x19 and has no name, so it gives $FF000019.
    const std::pair<TColor, QString> cases[] = {
        {clRed, u"clRed"_s},
        {clNavy, u"clNavy"_s},
        {clWhite, u"clWhite"_s},
        {clBlack, u"clBlack"_s},
        {clYellow, u"clYellow"_s},
        {0x00C0C0C0, u"clSilver"_s},  // clLtGray is only read
        {clMoneyGreen, u"clMoneyGreen"_s},
        {clMedGray, u"clMedGray"_s},
        {static_cast<TColor>(0xFF000001), u"clBackground"_s},
        {static_cast<TColor>(0xFF00000F), u"clBtnFace"_s},
        {static_cast<TColor>(0xFF000005), u"clWindow"_s},
        {static_cast<TColor>(0xFF000018), u"clInfoBk"_s},
        {static_cast<TColor>(0xFF00001E), u"clMenuBar"_s},
        {clNone, u"clNone"_s},
        {clDefault, u"clDefault"_s},
        {0x00FFF7F7, u"$00FFF7F7"_s},
        {0x00ABCDEF, u"$00ABCDEF"_s},
        {0x000001, u"$00000001"_s},
        {SystemColor(25), u"$FF000019"_s},
    };
    for (const auto &[color, text] : cases)
        EXPECT_EQ(ColorToString(color), text) << text.toStdString();
}

TEST(VclColor, StringToColorReadsNamesAndNumbers)
{
    // Returned for text that can't be read. It equals none of the colours expected below, so a
    // fallback can't pass for a successful read.
    const TColor fallback = 0x123456;
    // Names are read without regard to case or surrounding blanks, numbers as $ or 0x hexadecimal
    // or as signed decimal. -16777201 has the 32-bit pattern 0xFF00000F, which is clBtnFace. Nine
    // hexadecimal digits don't fit in 32 bits, and one stray character, as in $12G, rejects the
    // whole text.
    const std::pair<const char *, TColor> cases[] = {
        {"clRed", clRed},
        {"CLRED", clRed},
        {" clNavy ", clNavy},
        {"clltgray", clSilver},
        {"clDkGray", clGray},
        {"clBtnFace", static_cast<TColor>(0xFF00000F)},
        {"$00FFF7F7", 0x00FFF7F7},
        {"$fff7f7", 0x00FFF7F7},
        {"$FF00000F", clBtnFace},
        {"0x000000FF", clRed},
        {"255", clRed},
        {"-16777201", clBtnFace},
        {"clPink", fallback},
        {"", fallback},
        {"$", fallback},
        {"$123456789", fallback},
        {"$12G", fallback},
        {"12x", fallback},
        {"red", fallback},
    };
    for (const auto &[text, color] : cases)
        EXPECT_EQ(StringToColor(QString::fromLatin1(text), fallback), color) << text;
}

TEST(VclColor, EveryNameRoundTrips)
{
    const TColor named[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray, clSilver,
                            clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite, clMoneyGreen, clSkyBlue,
                            clCream, clMedGray, clNone, clDefault, clScrollBar, clBackground, clActiveCaption,
                            clInactiveCaption, clMenu, clWindow, clWindowFrame, clMenuText, clWindowText,
                            clCaptionText, clActiveBorder, clInactiveBorder, clAppWorkSpace, clHighlight,
                            clHighlightText, clBtnFace, clBtnShadow, clGrayText, clBtnText, clInactiveCaptionText,
                            clBtnHighlight, cl3DDkShadow, cl3DLight, clInfoText, clInfoBk, clHotLight,
                            clGradientActiveCaption, clGradientInactiveCaption, clMenuHighlight, clMenuBar};
    for (TColor color : named) {
        const QString name = ColorToString(color);
        // A colour missing from the name table would be written in hexadecimal and still read back
        // correctly, so the prefix is checked separately.
        EXPECT_TRUE(name.startsWith(u"cl"_s)) << name.toStdString();
        EXPECT_EQ(StringToColor(name, 0x123456), color) << name.toStdString();
        EXPECT_EQ(StringToColor(name.toUpper(), 0x123456), color) << name.toStdString();
    }
    // A name and its hexadecimal form are the same colour.
    EXPECT_EQ(StringToColor(u"clRed"_s, 0), StringToColor(u"$000000FF"_s, 0));
}

TEST(VclColor, ColorToRgbWithoutPaletteUsesDesktopDefaults)
{
    // Plain colours pass unchanged. System indexes with no known colour, such as 25 and 99, come
    // out black.
    const std::pair<TColor, TColor> cases[] = {
        {clRed, clRed},
        {0x00FFF7F7, 0x00FFF7F7},
        {clBackground, clBlack},
        {clWindow, clWhite},
        {clWindowText, clBlack},
        {clBtnFace, MakeColor(240, 240, 240)},
        {clHighlight, MakeColor(51, 153, 255)},
        {clInfoBk, MakeColor(255, 255, 225)},
        {SystemColor(25), clBlack},
        {SystemColor(99), clBlack},
    };
    for (const auto &[color, rgb] : cases)
        EXPECT_EQ(ColorToRGB(color, nullptr), rgb) << ColorToString(color).toStdString();
}

TEST(VclColor, ColorToRgbFollowsThePalette)
{
    // Every role gets a different colour, so a lookup in the wrong role or group can't match by
    // chance. Grey text is taken from the Disabled group, the others from the Active one.
    QPalette palette;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(4, 5, 6));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
    palette.setColor(QPalette::Active, QPalette::ToolTipBase, QColor(10, 11, 12));
    EXPECT_EQ(ColorToRGB(clWindow, &palette), MakeColor(1, 2, 3));
    EXPECT_EQ(ColorToRGB(clBtnFace, &palette), MakeColor(4, 5, 6));
    EXPECT_EQ(ColorToRGB(clGrayText, &palette), MakeColor(7, 8, 9));
    EXPECT_EQ(ColorToRGB(clInfoBk, &palette), MakeColor(10, 11, 12));
    EXPECT_EQ(ColorToRGB(clBackground, &palette), clBlack);  // no palette role: the fixed colour
    EXPECT_EQ(ColorToRGB(clNavy, &palette), clNavy);

    // Without a second argument the application's palette is used, which needs a running
    // QGuiApplication.
    ASSERT_NE(qGuiApp, nullptr);
    EXPECT_EQ(ColorToRGB(clWindow), FromQColor(QGuiApplication::palette().color(QPalette::Base)));
}

TEST(VclColor, QColorConversions)
{
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // The high byte FF is blue, so it ends up as the last component of the QColor.
    EXPECT_EQ(ToQColor(0x00FFF7F7), QColor(0xF7, 0xF7, 0xFF));
    EXPECT_EQ(ToQColor(MakeColor(1, 2, 3)), QColor(1, 2, 3));
    EXPECT_EQ(ToQColor(clWindow), QGuiApplication::palette().color(QPalette::Base).toRgb());
    EXPECT_EQ(ToQColor(clNone).alpha(), 0);
    EXPECT_FALSE(ToQColor(clDefault).isValid());

    EXPECT_EQ(FromQColor(QColor(255, 0, 0)), clRed);
    EXPECT_EQ(FromQColor(QColor(0xF7, 0xF7, 0xFF)), 0x00FFF7F7);
    // A colour given as HSV must be converted first: hue 240 at full saturation and value 128 is
    // RGB 0, 0, 128.
    EXPECT_EQ(FromQColor(QColor::fromHsv(240, 255, 128)), MakeColor(0, 0, 128));
    // Qt's transparent colour is black with alpha 0, so alpha has to be considered or this would
    // give clBlack.
    EXPECT_EQ(FromQColor(QColor(Qt::transparent)), clNone);
    EXPECT_EQ(FromQColor(QColor()), clDefault);
}
