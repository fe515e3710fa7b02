#include "TerminationSignals.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace {

// SIGTERM while a box is up (nested in another modal dialog): every modal window goes, innermost first, and the
// main window closes after them.
TEST(TerminationSignals, ASignalWhileBoxesAreUpDismissesThemAndClosesTheWindow)
{
    QWidget ventana;
    ventana.show();
    platform::TerminationSignals senales;
    ASSERT_TRUE(senales.Active());
    QObject::connect(&senales, &platform::TerminationSignals::requested, &ventana, [&ventana] {
        platform::TerminationSignals::DismissModalWindows();
        QTimer::singleShot(0, &ventana, &QWidget::close);
    });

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
}

TEST(TerminationSignals, WithNoBoxUpDismissingDoesNothing)
{
    QWidget ventana;
    ventana.show();
    platform::TerminationSignals::DismissModalWindows();
    EXPECT_TRUE(ventana.isVisible());
}

}  // namespace
