/*
 * Pins down how configured names become Linux paths: serial ports to devices, stored paths to full
 * ones and back, and the application's folder with its fallback. Tests that touch the disk work in
 * temporary folders.
 */
#include "Paths.h"

#include <QDir>
#include "TempDir.h"

#include <QFile>
#include "KolvarTest.h"

using namespace platform;

// COMn counts from 1 and ttyS from 0, so com12 gives ttyS11. Case and outer blanks don't matter
// and a bare number counts as a port; COM0 would fall below ttyS0, so it comes back unchanged, as
// other names do.
TEST(Paths, SerialDeviceNames)
{
    const struct { const char *stored, *device; } cases[] = {
        {"COM1", "/dev/ttyS0"},       {"com12", "/dev/ttyS11"},       {"3", "/dev/ttyS2"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"}, {" COM2 ", "/dev/ttyS1"},   {"COM0", "COM0"},
        {"", ""},                     {"ttyACM0", "ttyACM0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SerialDeviceName(QString::fromLatin1(c.stored)), QString::fromLatin1(c.device)) << c.stored;
}

TEST(Paths, StoredPathsUseSlashesAndResolveAgainstBase)
{
    EXPECT_EQ(ResolveStoredPath(QStringLiteral("resources\\alarma.wav"), QStringLiteral("/opt/kolvar/")),
              QStringLiteral("/opt/kolvar/resources/alarma.wav"));
    EXPECT_EQ(ResolveStoredPath(QStringLiteral("/data/x.wav"), QStringLiteral("/opt/kolvar")),
              QStringLiteral("/data/x.wav"));
    // An empty stored path stays empty instead of turning into the base folder.
    EXPECT_EQ(ResolveStoredPath(QString(), QStringLiteral("/opt")), QString());
}

TEST(Paths, PathsInsideTheBaseAreStoredRelative)
{
    // The base must match up to a folder boundary: /opt/kolvar2 is not inside /opt/kolvar. The
    // base itself stays absolute, since its relative form would be empty and would not resolve
    // back.
    const struct {
        const char *path, *base, *stored;
    } cases[] = {
        {"/opt/kolvar/Datos", "/opt/kolvar/", "Datos"},
        {"/opt/kolvar/Datos/", "/opt/kolvar", "Datos"},
        {"/opt/kolvar/a/../Datos/sub", "/opt/kolvar/", "Datos/sub"},
        {"/opt/kolvar2/Datos", "/opt/kolvar", "/opt/kolvar2/Datos"},
        {"/srv/datos", "/opt/kolvar/", "/srv/datos"},
        {"/opt/kolvar", "/opt/kolvar/", "/opt/kolvar"},
    };
    for (const auto &c : cases) {
        const QString stored = StoredPathFor(QString::fromLatin1(c.path), QString::fromLatin1(c.base));
        EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.path;
        // Read back, it names the same folder.
        EXPECT_EQ(ResolveStoredPath(stored, QString::fromLatin1(c.base)), QDir::cleanPath(QString::fromLatin1(c.path)));
    }
}

TEST(Paths, ApplicationFolderIsProgramFolderWhenWritable)
{
    testsupport::TempDir dir;
    EXPECT_EQ(ApplicationFolderFor(dir.path()), dir.folder());
}

TEST(Paths, ApplicationFolderFallsBackToUserDataFolder)
{
    // A folder the program cannot write to (one that does not exist serves, also when the tests run as root).
    testsupport::TempDir data;
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    // Qt takes the user's data folder from this variable, so the fallback lands in the temporary
    // folder.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    const QString folder = ApplicationFolderFor(data.file(QStringLiteral("no/such/program/folder")));
    qputenv("XDG_DATA_HOME", old);
    EXPECT_EQ(folder, data.folder() + QStringLiteral("kolvar/"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// USB adapters come first, then ACM, then ttyS, each by number, so ttyS2 precedes ttyS10; null is
// left out.
TEST(Paths, SerialDeviceListIsNaturallyOrdered)
{
    testsupport::TempDir dev;
    for (const char *n : {"ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "null"})
        dev.write(QString::fromLatin1(n), {});
    const QStringList expected{dev.file("ttyUSB0"), dev.file("ttyUSB1"), dev.file("ttyACM0"), dev.file("ttyS2"),
                               dev.file("ttyS10")};
    EXPECT_EQ(ListSerialDevices(dev.path()), expected);
}
