/*
 * Exercises the helpers that keep settings in an INI file: the check of a configuration file, and
 * the saving and loading of column widths and window placement. The tests use temporary folders of
 * their own, so nothing carries over through the disk. Round trips save from one widget and load
 * into a second, so a value that matches must have come through the file. Saving a window also
 * depends on the global EnArranque, which has to be false for anything to be written.
 */
#include "IniFile.h"
#include "KolvarTest.h"
#include "TempDir.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

using namespace timing;
using testsupport::TempDir;

TEST(ComprobarFicheroConfiguracion, NeedsFourSectionsAndTheDataFolderKey)
{
    const QByteArray complete =
        "[ALARMAS]\r\n[CONFIGURACION]\r\nCarpetaDatos=x\r\n[CARRERA]\r\n[MONITOR]\r\nMostrar=0\r\n";
    // The rejected copies lack one required piece or are empty. The lower-case copy is accepted,
    // so names match whatever their case.
    const struct { QByteArray text; bool ok; } cases[] = {
        {complete, true},
        {QByteArray(complete).replace("[MONITOR]\r\nMostrar=0\r\n", ""), false},
        {QByteArray(complete).replace("[ALARMAS]\r\n", ""), false},
        {QByteArray(complete).replace("CarpetaDatos=x\r\n", ""), false},
        {QByteArray(complete).replace("carpetadatos", "CARPETADATOS").toLower(), true},
        {"", false},
    };
    TempDir dir;
    for (const auto &c : cases)
        EXPECT_EQ(ComprobarFicheroConfiguracion(dir.write(QStringLiteral("k.ini"), c.text)), c.ok) << c.text.data();
    // A path with no file and a null path both answer false instead of throwing.
    EXPECT_FALSE(ComprobarFicheroConfiguracion(dir.file(QStringLiteral("none.ini"))));
    EXPECT_FALSE(ComprobarFicheroConfiguracion(QString()));
}

TEST(AnchosColumnas, KeptInTheSettingsFile)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("k.ini"));
    QTreeWidget a, b;
    a.setColumnCount(3);
    b.setColumnCount(3);
    a.setColumnWidth(0, 120);
    a.setColumnWidth(1, 40);
    a.setColumnWidth(2, 0);
    GrabarAnchosColumnas(file, QStringLiteral("LISTA"), &a);
    // The key is spelt "ColWith" in the file itself. Widths are joined by commas in column order,
    // and a zero width keeps its place.
    EXPECT_EQ(platform::IniFile(file).readString(QStringLiteral("LISTA"), QStringLiteral("ColWith")),
              QStringLiteral("120,40,0"));
    LeerAnchosColumnas(file, QStringLiteral("LISTA"), &b);
    EXPECT_EQ(AnchosColumnas(&b), QStringLiteral("120,40,0"));
    // 77 differs from the stored 120, so loading the wrong section or resetting the column would
    // show.
    b.setColumnWidth(0, 77);
    LeerAnchosColumnas(file, QStringLiteral("OTRA"), &b);
    EXPECT_EQ(b.columnWidth(0), 77) << "an empty key changes nothing";
}

TEST(PosicionVentana, WrittenInOrderAndReadBack)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("k.ini"));
    QWidget window;
    window.setGeometry(30, 40, 300, 200);
    window.show();
    // While this flag is set nothing is saved, and the checks below would find no section.
    EnArranque = false;
    GrabarPosicionVentana(file, QStringLiteral("FORM_LAP_LOG"), false, &window, true, 11);
    EXPECT_EQ(platform::IniFile(file).readSection(QStringLiteral("FORM_LAP_LOG")),
              (QStringList{"Acoplada", "Visible", "AutoScroll", "Top", "Left", "Width", "Height", "FontSize"}));

    QWidget other;
    // These start as the opposite of what was saved, so the checks pass only if the file's values
    // replaced them.
    bool docked = true, autoScroll = false;
    int fontSize = 0;
    LeerPosicionVentana(file, QStringLiteral("FORM_LAP_LOG"), docked, &other, autoScroll, fontSize, false);
    EXPECT_FALSE(docked);
    EXPECT_TRUE(autoScroll);
    EXPECT_EQ(fontSize, 11);
    EXPECT_TRUE(other.isVisible());
    EXPECT_EQ(other.size(), QSize(300, 200));
}

// A layout saved on a screen that is no longer there, or larger than this one, opens whole on the screen.
TEST(PosicionVentana, AWindowSavedOffTheScreenOpensOnIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *caso;
        int left, top, width, height;
    } casos[] = {
        {"off to the right", area.right() + 900, 50, 300, 200},
        {"above and to the left", -2000, -700, 300, 200},
        {"larger than the screen", 20, 20, area.width() + 500, area.height() + 300},
    };
    for (const auto &c : casos) {
        TempDir dir;
        // Written by hand because the coordinates must be ones no visible window has. On a screen
        // whose right edge is 799, the first case gives Left=1699.
        const QString file = dir.write(QStringLiteral("k.ini"), QStringLiteral("[FORM_LAP_LOG]\r\nAcoplada=0\r\nVisible=1\r\n"
                                                                       "Top=%1\r\nLeft=%2\r\nWidth=%3\r\nHeight=%4\r\n")
                                                            .arg(c.top).arg(c.left).arg(c.width).arg(c.height)
                                                            .toUtf8());
        QWidget window;
        bool docked = true, autoScroll = false;
        int fontSize = 0;
        LeerPosicionVentana(file, QStringLiteral("FORM_LAP_LOG"), docked, &window, autoScroll, fontSize, false);
        EXPECT_TRUE(window.isVisible()) << c.caso;
        // The frame includes title bar and borders, so an oversized window must shrink to less
        // than the available area.
        EXPECT_TRUE(area.contains(window.frameGeometry())) << c.caso;
    }
}

TEST(PosicionVentana, MissingSectionKeepsTheGivenValues)
{
    TempDir dir;
    QWidget window;
    window.resize(123, 45);
    bool docked = true, autoScroll = true;
    // The font size is the exception to keeping the given values: 0 comes back as the window
    // font's own point size.
    int fontSize = 0;
    LeerPosicionVentana(dir.file(QStringLiteral("none.ini")), QStringLiteral("X"), docked, &window, autoScroll,
                        fontSize, false);
    EXPECT_TRUE(docked);
    EXPECT_TRUE(autoScroll);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.size(), QSize(123, 45));
    EXPECT_EQ(fontSize, window.font().pointSize());
}

TEST(PosicionVentana, NothingIsWrittenWhileStartingUp)
{
    TempDir dir;
    QWidget window;
    EnArranque = true;
    GrabarPosicionVentana(dir.file(QStringLiteral("k.ini")), QStringLiteral("X"), true, &window, true, 9);
    // The flag is global, so it is cleared before the check to let later tests save again.
    EnArranque = false;
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("k.ini"))));
}
