// The viewer's windows (the main window, a lap window and the speech settings) switched to each built-in language and
// back at run time: no text is left in the other language, and none is cut.
#include "MenuKeys.h"
#include "TextFile.h"
#include "WindowTexts.h"
#include "gginitializer.h"
#include "main.h"
#include "uSAPI5.h"
#include "uVistaVueltas.h"

#include <QMenuBar>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace viewer {
namespace {

// The viewer started on a folder of its own; Spanish again at the end.
class CambioIdiomaVisor : public ::testing::Test {
protected:
    CambioIdiomaVisor() { IniciarVisor(dir.path()); }
    ~CambioIdiomaVisor() override { platform::SetLanguage(QStringLiteral("es")); }
    static OpcionesVisor Opciones()
    {
        OpcionesVisor o;
        o.carpetaAjustes = CarpetaAplicacion;
        return o;
    }
    // A lap window of one driver opened in `w` from the command line.
    void AbrirVueltas(TFrmMain &w)
    {
        const QString vueltas = dir.filePath(QStringLiteral("a.dat"));
        platform::SaveUnicodeLines(
            vueltas, {QStringLiteral("3\tAna                 \t1\t00:00:10.000\t00:10.000\tA\tRnk 1"), QStringLiteral("-1")});
        w.ProcesarLineaComandos({vueltas});
    }
    QTemporaryDir dir;
};

TEST_F(CambioIdiomaVisor, EveryWindowShowsOnlyTheChosenLanguage)
{
    TFrmMain w(Opciones());
    manager::TOpcionesSAPI5 voz;
    voz.carpetaAjustes = CarpetaAplicacion;
    manager::FrmSAPI5 = new manager::TFrmSAPI5(&w, std::move(voz));
    const auto sinVoz = qScopeGuard([] { manager::FrmSAPI5 = nullptr; });
    AbrirVueltas(w);
    ASSERT_EQ(w.Ventanas().size(), 1);

    w.show();
    QCoreApplication::processEvents();
    auto lista = [](const QStringList &l) { return l.join(QLatin1Char('\n')).toStdString(); };
    EXPECT_EQ(testsupport::CutTextsInEveryWindow(), QStringList()) << "cut in Spanish";
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        const testsupport::LeftOvers catalogo(idioma);
        w.CambiarIdioma(idioma);
        QCoreApplication::processEvents();
        const QStringList otro = catalogo.InEveryWindow(idioma);
        EXPECT_TRUE(otro.isEmpty()) << "Spanish left in " << idioma.toStdString() << ":\n" << lista(otro);
        const QStringList cortados = testsupport::CutTextsInEveryWindow();
        EXPECT_TRUE(cortados.isEmpty()) << "cut in " << idioma.toStdString() << ":\n" << lista(cortados);
        w.CambiarIdioma(QStringLiteral("es"));
        const QStringList espanolDeNuevo = catalogo.InEveryWindow(QStringLiteral("es"));
        EXPECT_TRUE(espanolDeNuevo.isEmpty()) << idioma.toStdString() << " left in Spanish:\n" << lista(espanolDeNuevo);
    }
}

// In every language, the menu bar and each of its menus give every entry they show a key of its own, with a lap
// window open (its entry in the window list). Spanish, the source, is left out: its texts are the system's own.
TEST_F(CambioIdiomaVisor, EveryMenuGivesEachEntryAKeyOfItsOwn)
{
    TFrmMain w(Opciones());
    AbrirVueltas(w);
    ASSERT_EQ(w.Ventanas().size(), 1);
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        w.CambiarIdioma(idioma);
        QCoreApplication::processEvents();
        EXPECT_EQ(testsupport::SharedKeys(w.menuBar()), QStringList()) << idioma.toStdString();
    }
}

}  // namespace
}  // namespace viewer
