#include "TerminationSignals.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// SIGTERM while a box is up (nested in another modal dialog): every modal window goes, innermost first, and the
// main window closes after them, and with it a splash still shown.
TEST(TerminationSignals, ASignalWhileBoxesAreUpDismissesThemAndClosesTheWindow)
{
    QWidget ventana;
    ventana.show();
    QWidget splash(nullptr, Qt::SplashScreen);
    splash.show();
    platform::TerminationSignals senales;
    ASSERT_TRUE(senales.Active());
    senales.CloseOnRequest(&ventana);

    QDialog dialogo(&ventana);
    QMessageBox caja(QMessageBox::Critical, QStringLiteral("Tester"), QStringLiteral("Cannot connect"), QMessageBox::Ok,
                     &dialogo);
    int resultadoCaja = -1;
    QTimer::singleShot(0, &dialogo, [&] {
        QTimer::singleShot(0, &caja, [] { std::raise(SIGTERM); });
        resultadoCaja = caja.exec();
    });
    QDeadlineTimer plazo(10000);
    QTimer::singleShot(10000, &dialogo, &QDialog::accept);  // a safety net only: the test fails if it fires
    const int resultadoDialogo = dialogo.exec();
    while (ventana.isVisible() && !plazo.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);

    EXPECT_FALSE(plazo.hasExpired()) << "the boxes kept the program waiting";
    EXPECT_NE(resultadoCaja, -1) << "the box was answered";
    EXPECT_EQ(resultadoDialogo, QDialog::Rejected);
    EXPECT_FALSE(caja.isVisible());
    EXPECT_FALSE(ventana.isVisible()) << "the window closed once the boxes were gone";
    EXPECT_FALSE(splash.isVisible());
}

// A window whose close is refused (it asks, and the answer keeps it) keeps the program and its other windows.
TEST(TerminationSignals, AWindowThatRefusesToCloseKeepsTheOthers)
{
    struct Ventana : QWidget {
        void closeEvent(QCloseEvent *e) override { e->ignore(); }
    } ventana;
    ventana.show();
    QWidget otra;
    otra.show();
    platform::TerminationSignals senales;
    senales.CloseOnRequest(&ventana);
    std::raise(SIGINT);
    QDeadlineTimer plazo(500);
    while (!plazo.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(ventana.isVisible());
    EXPECT_TRUE(otra.isVisible());
}

TEST(TerminationSignals, WithNoBoxUpDismissingDoesNothing)
{
    QWidget ventana;
    ventana.show();
    platform::TerminationSignals::DismissModalWindows();
    EXPECT_TRUE(ventana.isVisible());
}

}  // namespace
