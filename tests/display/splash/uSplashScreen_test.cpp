/*
 * Checks the splash window of the three programs in its two uses, as a start-up picture and as an
 * about box that waits for a click. The first tests build each variant and compare its picture,
 * size, labels and title with fixed values. The click test sends mouse events by hand; for the
 * about box they go out from a timer, because MostrarAcercaDe does not return until the box
 * closes. Spanish is the language expected by default, so the test that switches to French
 * switches back.
 */
#include "uSplashScreen.h"

#include "KolvarTest.h"
#include "ProgramEnvironment.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QTimer>

using viewer::TSplash;
using viewer::VarianteSplash;

namespace {

// The point is in the coordinates of w. On release the button is named but no longer among those
// held, as in a real click. Both events are handled before the function returns, so w must outlive
// the press.
void Clic(QWidget *w, QPoint p)
{
    QMouseEvent pulsar(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent soltar(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &pulsar);
    QCoreApplication::sendEvent(w, &soltar);
}

// Under KOLVAR_TEST_SHOTS each variant is saved as a picture to look at.
void Guardar(TSplash &s, const QString &nombre)
{
    // An unset variable reads as empty, so ordinary runs write nothing. The folder must already
    // exist, since saving does not create it and the result is not looked at.
    const QString carpeta = qEnvironmentVariable("KOLVAR_TEST_SHOTS");
    if (!carpeta.isEmpty())
        s.grab().save(QDir(carpeta).filePath(nombre + QStringLiteral(".png")));
}

TEST(Splash, EachProgramHasItsPictureSizeAndTexts)
{
    struct Caso {
        VarianteSplash variante;
        const char *nombre;
        QSize tamano;
        QString version;
        QPoint lugarVersion, lugarAviso;
        bool credito;
    };
    const QString version = QStringLiteral("Version ") + platform::VersionPrograma();
    // The viewer and the designer have the same size, 534 by 292, so size alone cannot tell their
    // pictures apart; the images are compared after the loop. The designer also shows a fixed
    // version text of its own.
    const Caso casos[] = {
        {VarianteSplash::Visor, "viewer", {534, 292}, version, {40, 88}, {152, 256}, false},
        {VarianteSplash::Gestor, "manager", {515, 290}, version, {40, 88}, {152, 264}, true},
        {VarianteSplash::Disenador, "designer", {534, 292}, QStringLiteral("Version 1.2 Build 1"), {40, 85}, {152, 256}, false},
    };
    for (const Caso &c : casos) {
        TSplash s(c.variante);
        EXPECT_EQ(s.size(), c.tamano) << c.nombre;
        EXPECT_TRUE(s.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(s.windowFlags() & Qt::WindowStaysOnTopHint);
        ASSERT_FALSE(s.Image1->pixmap().isNull()) << c.nombre << ": the picture is built in";
        EXPECT_EQ(s.Image1->pixmap().size(), c.tamano) << c.nombre;
        EXPECT_EQ(s.lVersion->text(), c.version) << c.nombre;
        EXPECT_EQ(s.lVersion->pos(), c.lugarVersion) << c.nombre;
        EXPECT_EQ(s.lVersion->font().pixelSize(), 13);
        EXPECT_EQ(s.lAviso->text(), QStringLiteral("Haga click en la pantalla para continuar"));
        EXPECT_EQ(s.lAviso->pos(), c.lugarAviso) << c.nombre;
        // The window is not shown yet, so isVisible would be false for every label; isHidden is
        // true only for one hidden on purpose.
        EXPECT_TRUE(s.lAviso->isHidden());
        EXPECT_EQ(s.lCredito != nullptr, c.credito) << c.nombre;
        if (s.lCredito) {
            EXPECT_TRUE(s.lCredito->text().contains(QLatin1String("OpenSSL")));
            EXPECT_EQ(s.lCredito->font().pixelSize(), 9);
        }
        s.show();
        Guardar(s, QString::fromLatin1(c.nombre));
    }
    // Different pictures, not one stretched.
    EXPECT_NE(TSplash(VarianteSplash::Visor).Image1->pixmap().toImage(),
              TSplash(VarianteSplash::Disenador).Image1->pixmap().toImage());
}

TEST(Splash, Titles)
{
    const QString version = platform::VersionPrograma();
    EXPECT_EQ(viewer::TituloAplicacion(VarianteSplash::Visor), QStringLiteral("Kolvar Viewer ") + version);
    EXPECT_EQ(viewer::TituloAplicacion(VarianteSplash::Gestor), QStringLiteral("Kolvar Manager ") + version);
    // The designer has no title here, so a caller must be ready for an empty string.
    EXPECT_TRUE(viewer::TituloAplicacion(VarianteSplash::Disenador).isEmpty());
    EXPECT_TRUE(version.contains(QLatin1String(" Build "))) << version;
}

// Every program's about box speaks the language shown: its notice, version and credit lines.
TEST(Splash, TheAboutBoxTextsFollowTheLanguageInEveryProgram)
{
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("fr_FR")));
    for (VarianteSplash v : {VarianteSplash::Visor, VarianteSplash::Gestor, VarianteSplash::Disenador}) {
        // Built after the switch, so the texts are those chosen at construction.
        TSplash s(v);
        EXPECT_EQ(s.lAviso->text(), QStringLiteral("Cliquez sur l'écran pour continuer"));
        if (s.lCredito) {
            EXPECT_TRUE(s.lCredito->text().startsWith(QStringLiteral("Les connexions sécurisées"))) << s.lCredito->text().toStdString();
        }
    }
}

// The start-up splash ignores clicks; the about box closes on one, on the picture or on its texts.
TEST(Splash, AClickClosesOnlyTheAboutBox)
{
    TSplash arranque(VarianteSplash::Gestor);
    arranque.show();
    Clic(arranque.Image1, {100, 100});
    EXPECT_TRUE(arranque.isVisible());
    // Rejected is 0 as well, so this value alone would not prove that the splash stayed open; the
    // visibility check before it does.
    EXPECT_EQ(arranque.result(), 0);

    // The first point lies on the picture. The second is 8 right and 6 down from the corner of the
    // viewer's notice at (152, 256), so it lands on that label.
    for (const QPoint lugar : {QPoint(300, 30), QPoint(160, 262)}) {
        TSplash acerca(VarianteSplash::Visor);
        int resultado = -1;
        bool avisoVisible = false;
        // Queued now, run once MostrarAcercaDe has its event loop going, which is the only time
        // the box is open. With the box as context, a timer still waiting is dropped when the box
        // is destroyed and cannot reach the next round.
        QTimer::singleShot(0, &acerca, [&] {
            avisoVisible = acerca.lAviso->isVisible();
            Guardar(acerca, QStringLiteral("about"));
            // The click goes to the innermost widget under the point, as a real one would, so a
            // label that swallowed it would be noticed. If none is found, the ASSERT leaves only
            // this function and the timer below ends the box.
            QWidget *debajo = acerca.childAt(lugar);
            ASSERT_NE(debajo, nullptr);
            Clic(debajo, debajo->mapFrom(&acerca, lugar));
        });
        // A safety net: a box that ignores the click ends the test instead of hanging it.
        QTimer::singleShot(3000, &acerca, [&] { acerca.done(-2); });
        resultado = acerca.MostrarAcercaDe();
        EXPECT_TRUE(avisoVisible);
        EXPECT_EQ(resultado, QDialog::Accepted) << lugar.x() << "," << lugar.y();
    }
}

}  // namespace
