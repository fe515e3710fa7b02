// The manager's windows, the hidden ones it made at start (driver dialog, web account, speech settings) and those a
// user opens (a race meeting, the driver register, the event finder), switched to each built-in language and back at
// run time: no text is left in the other language and none is cut.
#include "ProgramaGestor.h"
#include "CarreraTestSupport.h"
#include "ResultadosPrueba.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"
#include "uFrmWebUser.h"

#include "DatosTestSupport.h"
#include "EventLoopWait.h"
#include "PipeTestSupport.h"
#include "ScriptedPrompt.h"
#include "SqlQuery.h"
#include "MenuKeys.h"
#include "WindowTexts.h"
#include "uEnvioWeb.h"
#include "uLiveApi.h"
#include "uPrueba.h"

#include <QAction>
#include <QMenuBar>
#include <QScopeGuard>

namespace {

std::string Lista(const QStringList &textos) { return textos.join(QLatin1Char('\n')).toStdString(); }

// The manager started on a folder of its own, hidden, with its web account window; Spanish again at the end.
struct Gestor {
    Gestor()
    {
        manager::ProgramaGestor::Opciones o;
        o.ventana.carpetaEjecutable = folder.ProgramFolder();
        o.ventana.iniPorDefecto = testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini");
        o.ventana.mostrar = false;
        o.carpetaRecursos = testsupport::ResourcesFolder();
        o.crearCuentaWeb = [this](QWidget *principal, manager::TDatos &datos) {
            manager::TFrmWebUser::Opciones c;
            c.ficheroCuentas = folder.IniPath();
            c.ficheroPerfil = folder.IniPath();
            c.datos = &datos;
            auto *cuenta = new manager::TFrmWebUser(principal, api, std::move(c));
            manager::EnvioWeb = cuenta;
            return cuenta;
        };
        programa = std::make_unique<manager::ProgramaGestor>(QStringList(), std::move(o));
        programa->Arrancar();
    }
    ~Gestor()
    {
        programa.reset();
        manager::EnvioWeb = nullptr;
        platform::SetLanguage(QStringLiteral("es"));
    }
    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    testsupport::ScriptedPrompt avisos;
    manager::TLiveApi api;
    std::unique_ptr<manager::ProgramaGestor> programa;
};

TEST(CambioIdiomaGestor, EveryWindowShowsOnlyTheChosenLanguage)
{
    Gestor gestor;
    manager::ProgramaGestor &programa = *gestor.programa;
    manager::TFrmGestion &w = *programa.Principal();
    const QSqlDatabase db = programa.Datos()->DB();

    // A race meeting with heat A made and its window open, the driver register and the event finder.
    manager::TPrueba prueba(*programa.Datos(), nullptr);
    prueba.nombre = QStringLiteral("Copa de otoño");
    prueba.Grabar();
    carreratest::EntradasMangaA(db, prueba.prueba_id, {QStringLiteral("Ana"), QStringLiteral("Bob")});
    ASSERT_NE(w.AbrirPrueba(prueba.prueba_id, true), nullptr);
    ASSERT_GT(carreratest::SerieMangaA(db, prueba.prueba_id), 0);
    w.Accion(QStringLiteral("Pilotos1"))->trigger();
    w.Accion(QStringLiteral("Nuevoevento1"))->trigger();

    // The windows a user sees: the main one and those open in it, as on a race office laptop's screen (the test
    // screen is smaller than the window may be).
    w.show();
    auto comoEnUnPortatil = [&w] {
        // Until the window stays at that size and unmaximised over a few rounds of events (the platform may apply
        // a state it was asked for earlier).
        int seguidas = 0;
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            QCoreApplication::processEvents();
            if (w.isMaximized() || w.size() != QSize(1366, 768)) {
                seguidas = 0;
                w.showNormal();
                w.resize(1366, 768);
                return false;
            }
            return ++seguidas >= 3;
        }));
    };
    comoEnUnPortatil();
    EXPECT_EQ(testsupport::CutTextsInEveryWindow(), QStringList()) << "cut in Spanish";
    EXPECT_EQ(testsupport::LeftOvers().InEveryWindow(QStringLiteral("es")), QStringList()) << "at start";
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        const testsupport::LeftOvers catalogo(idioma);
        w.CambiarIdioma(idioma);
        comoEnUnPortatil();
        const QStringList otro = catalogo.InEveryWindow(idioma);
        EXPECT_TRUE(otro.isEmpty()) << "Spanish left in " << idioma.toStdString() << ":\n" << Lista(otro);
        const QStringList cortados = testsupport::CutTextsInEveryWindow();
        EXPECT_TRUE(cortados.isEmpty()) << "cut in " << idioma.toStdString() << ":\n" << Lista(cortados);
        w.CambiarIdioma(QStringLiteral("es"));
        const QStringList espanolDeNuevo = catalogo.InEveryWindow(QStringLiteral("es"));
        EXPECT_TRUE(espanolDeNuevo.isEmpty())
            << idioma.toStdString() << " left in Spanish:\n" << Lista(espanolDeNuevo);
    }
}

// In every language, the main window's menu bar and each of its menus give every entry they show a key of its own,
// with a race meeting open (its lists and its window in the window list). Spanish, the source, is left out: its
// texts are the system's own.
TEST(CambioIdiomaGestor, EveryMenuGivesEachEntryAKeyOfItsOwn)
{
    Gestor gestor;
    manager::TFrmGestion &w = *gestor.programa->Principal();
    manager::TPrueba prueba(*gestor.programa->Datos(), nullptr);
    prueba.nombre = QStringLiteral("Copa de otoño");
    prueba.Grabar();
    ASSERT_NE(w.AbrirPrueba(prueba.prueba_id, true), nullptr);
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        w.CambiarIdioma(idioma);
        EXPECT_EQ(testsupport::SharedKeys(w.menuBar()), QStringList()) << idioma.toStdString();
    }
}

}  // namespace
