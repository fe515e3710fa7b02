// Every test program runs with folders of its own in place of the user's: nothing Qt or the programs save comes
// from the user's settings, and nothing goes into them.

#include "KolvarTest.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace {

// The HOME the program was started with: the environment as it was at start, before main changed it.
QString StartedHome()
{
    QFile environ(QStringLiteral("/proc/self/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &entry : environ.readAll().split('\0'))
        if (entry.startsWith("HOME="))
            return QFile::decodeName(entry.mid(5));
    return {};
}

}  // namespace

TEST(TestHome, UserSettingsNeitherComeInNorGoOut)
{
    const QString started = StartedHome();
    ASSERT_FALSE(started.isEmpty());
    EXPECT_NE(QStandardPaths::writableLocation(QStandardPaths::HomeLocation), started);
    // The user's own folders, and those of Qt's test mode under the home.
    const QStringList users = {started + QStringLiteral("/.config/"), started + QStringLiteral("/.local/"),
                               started + QStringLiteral("/.cache/"), started + QStringLiteral("/.qttest/")};
    for (const auto location : {QStandardPaths::ConfigLocation, QStandardPaths::GenericConfigLocation,
                                QStandardPaths::AppDataLocation, QStandardPaths::GenericDataLocation,
                                QStandardPaths::CacheLocation, QStandardPaths::GenericCacheLocation,
                                QStandardPaths::RuntimeLocation}) {
        const QString folder = QStandardPaths::writableLocation(location) + QLatin1Char('/');
        for (const QString &user : users)
            EXPECT_FALSE(folder.startsWith(user)) << folder.toStdString();
    }
    for (const QString &variable : {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                    QStringLiteral("XDG_CACHE_HOME")}) {
        const QString folder = qEnvironmentVariable(qPrintable(variable)) + QLatin1Char('/');
        for (const QString &user : users)
            EXPECT_FALSE(folder.startsWith(user)) << variable.toStdString() << ": " << folder.toStdString();
    }
    // The file dialogs' settings: one a test leaves is not written into the user's, a last folder the user left
    // (Qt's own settings or those of its test mode) is not read.
    const QSettings dialogs(QSettings::UserScope, QStringLiteral("QtProject"));
    for (const QString &user : users)
        EXPECT_FALSE(dialogs.fileName().startsWith(user)) << dialogs.fileName().toStdString();
    const QString lastFolder = QStringLiteral("FileDialog/lastVisited");
    for (const QString &file : {QStringLiteral("/.config/QtProject.conf"), QStringLiteral("/.qttest/config/QtProject.conf")}) {
        const QSettings left(started + file, QSettings::IniFormat);
        if (left.contains(lastFolder)) {
            EXPECT_NE(dialogs.value(lastFolder), left.value(lastFolder)) << file.toStdString();
        }
    }
}
