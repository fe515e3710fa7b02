#include "Prompt.h"
#include "Translate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <signal.h>
#include <unistd.h>

namespace {

// A key event sent with Ctrl or Shift leaves the application believing the key is still held, and item views then
// toggle their selection. Each test starts with no key held.
class NoKeyHeld : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (QGuiApplication::keyboardModifiers() == Qt::NoModifier)
            return;
        QWidget receiver;
        QKeyEvent none(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
        QApplication::sendEvent(&receiver, &none);
    }
};

// A test that loads the settings switches to their language and its catalogue; each test starts from the source
// texts again, as it would in a program of its own. "Nombre" and "Name" are in the English and Spanish catalogues.
class SourceTexts : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        if (platform::Translate("Nombre") == QLatin1String("Nombre") &&
            platform::Translate("Name") == QLatin1String("Name"))
            return;
        QTemporaryDir none;
        platform::SetCatalogueFolder(none.path());
        platform::SetLanguage(QStringLiteral("es"));
        platform::SetCatalogueFolder(QString());
    }
};

// The test program's own home, settings, data, cache and runtime folders, made before anything reads them and
// removed at the end: what Qt or the programs save (the file dialog's last folder, a data folder under
// ~/.local/share) neither comes from the user's nor reaches them, and the programs the tests start inherit them.
class PrivateHome {
public:
    PrivateHome()
    {
        const char *tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp && *tmp ? tmp : "/tmp";
        RemoveLeftovers(base);
        std::string pattern = (base / (Prefix + std::to_string(getpid()) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) {
            std::perror("test home");
            std::exit(2);
        }
        root_ = pattern;
        const std::pair<const char *, const char *> folders[] = {
            {"HOME", "home"},           {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
            {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"}};
        for (const auto &[variable, folder] : folders) {
            std::filesystem::create_directory(root_ / folder);
            setenv(variable, (root_ / folder).c_str(), 1);
        }
        std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
    }
    ~PrivateHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    PrivateHome(const PrivateHome &) = delete;
    PrivateHome &operator=(const PrivateHome &) = delete;

private:
    static constexpr const char *Prefix = "kolvar-test-home-";

    // Homes of runs that ended without removing theirs (killed at a timeout, crashed): their process is gone.
    static void RemoveLeftovers(const std::filesystem::path &base)
    {
        std::error_code e;
        for (const auto &entry : std::filesystem::directory_iterator(base, e)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(Prefix, 0) != 0)
                continue;
            const pid_t pid = std::atoi(name.c_str() + std::char_traits<char>::length(Prefix));
            if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH)
                std::filesystem::remove_all(entry.path(), e);
        }
    }

    std::filesystem::path root_;
};

}  // namespace

// One QApplication for the whole test program, offscreen, with a fixed locale and no real message boxes.
int main(int argc, char **argv)
{
    const PrivateHome home;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::c());
    platform::SetPromptHandler([](const platform::PromptRequest &r) {
        ADD_FAILURE() << "Unexpected message box: " << r.text.toStdString();
        return r.buttons.isEmpty() ? platform::Button::None : r.buttons.first();
    });
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new NoKeyHeld);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SourceTexts);
    return RUN_ALL_TESTS();
}
