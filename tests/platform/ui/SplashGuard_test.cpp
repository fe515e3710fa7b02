/*
 * Checks the guard that HideSplashBeforeBoxes puts on a splash: a dialog run modally hides it, a
 * window that is only shown does not, and the guard does no harm once the splash is deleted.
 */
#include "SplashGuard.h"

#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A window opened while the splash shows, and whether the splash should still show then.
struct Caso {
    const char *nombre;
    bool modal;
    bool splashVisible;
};

class SplashGuardTest : public ::testing::TestWithParam<Caso> {};

TEST_P(SplashGuardTest, OnlyAModalWindowHidesTheSplash)
{
    const Caso &c = GetParam();
    QWidget splash(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    platform::HideSplashBeforeBoxes(&splash);
    splash.show();
    ASSERT_TRUE(splash.isVisible());

    QDialog ventana;
    bool visible = true;
    if (c.modal) {
        // exec() blocks until the dialog ends, so the splash is looked at from a timer that fires
        // inside the modal loop and then closes the dialog.
        QTimer::singleShot(0, &ventana, [&] {
            visible = splash.isVisible();
            ventana.accept();
        });
        ventana.exec();
    } else {
        ventana.show();
        visible = splash.isVisible();
    }
    EXPECT_EQ(visible, c.splashVisible) << c.nombre;
}

// The test name comes from modal alone, and GoogleTest needs unique names: a further case with the
// same value would need another naming rule.
INSTANTIATE_TEST_SUITE_P(Ventanas, SplashGuardTest,
                         ::testing::Values(Caso{"a message box or any dialog run modally", true, false},
                                           Caso{"the main window or a tool window", false, true}),
                         [](const auto &info) { return info.param.modal ? std::string("Modal") : std::string("Plain"); });

TEST(SplashGuard, TheGuardGoesWithTheSplash)
{
    auto *splash = new QWidget(nullptr, Qt::SplashScreen);
    platform::HideSplashBeforeBoxes(splash);
    splash->show();
    delete splash;
    QDialog ventana;
    QTimer::singleShot(0, &ventana, &QDialog::accept);
    ventana.exec();  // nothing left to hide: no crash
    SUCCEED();
}

}  // namespace
