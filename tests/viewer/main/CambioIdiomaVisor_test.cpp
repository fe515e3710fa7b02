// The viewer's windows (the main window, a lap window and the speech settings) switched to English and back at run
// time: no Spanish text is left in English and no English in Spanish.
#include "TextFile.h"
#include "WindowTexts.h"
#include "gginitializer.h"
#include "main.h"
#include "uSAPI5.h"
#include "uVistaVueltas.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace viewer {
namespace {

TEST(CambioIdiomaVisor, EveryWindowShowsOnlyTheChosenLanguage)
{
    QTemporaryDir dir;
    IniciarVisor(dir.path());
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    OpcionesVisor o;
    o.carpetaAjustes = CarpetaAplicacion;
    TFrmMain w(o);
    manager::TOpcionesSAPI5 voz;
    voz.carpetaAjustes = CarpetaAplicacion;
    manager::FrmSAPI5 = new manager::TFrmSAPI5(&w, std::move(voz));
    const auto sinVoz = qScopeGuard([] { manager::FrmSAPI5 = nullptr; });
    const QString vueltas = dir.filePath(QStringLiteral("a.dat"));
    platform::SaveUnicodeLines(
        vueltas, {QStringLiteral("3\tAna                 \t1\t00:00:10.000\t00:10.000\tA\tRnk 1"), QStringLiteral("-1")});
    w.ProcesarLineaComandos({vueltas});
    ASSERT_EQ(w.Ventanas().size(), 1);

    const testsupport::LeftOvers catalogo;
    w.CambiarIdioma(QStringLiteral("en_US"));
    const QStringList ingles = catalogo.InEveryWindow(QStringLiteral("en_US"));
    EXPECT_TRUE(ingles.isEmpty()) << "Spanish left in English:\n" << ingles.join(QLatin1Char('\n')).toStdString();
    w.CambiarIdioma(QStringLiteral("es"));
    const QStringList espanolDeNuevo = catalogo.InEveryWindow(QStringLiteral("es"));
    EXPECT_TRUE(espanolDeNuevo.isEmpty()) << "English left in Spanish:\n"
                                          << espanolDeNuevo.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace viewer
