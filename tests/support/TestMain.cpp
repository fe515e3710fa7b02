#include "Prompt.h"
#include "Translate.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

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

}  // namespace

// One QApplication for the whole test program, offscreen, with a fixed locale and no real message boxes.
int main(int argc, char **argv)
{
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
