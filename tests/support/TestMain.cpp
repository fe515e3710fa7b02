#include "Prompt.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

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
    return RUN_ALL_TESTS();
}
