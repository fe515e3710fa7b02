// The manager's windows, the hidden ones it made at start (driver dialog, web account, speech settings) and those a
// user opens (a race meeting, the driver register, the event finder), switched to English and back at run time.
#include "ProgramaGestor.h"
#include "CarreraTestSupport.h"
#include "ResultadosPrueba.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"
#include "uFrmWebUser.h"

#include "DatosTestSupport.h"
#include "PipeTestSupport.h"
#include "ScriptedPrompt.h"
#include "SqlQuery.h"
#include "WindowTexts.h"
#include "uEnvioWeb.h"
#include "uLiveApi.h"
#include "uPrueba.h"

#include <QAction>
#include <QScopeGuard>

namespace {

std::string Lista(const QStringList &textos) { return textos.join(QLatin1Char('\n')).toStdString(); }

TEST(CambioIdiomaGestor, EveryWindowShowsOnlyTheChosenLanguage)
{
    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    testsupport::ScriptedPrompt avisos;
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    manager::TLiveApi api;
    manager::ProgramaGestor::Opciones o;
    o.ventana.carpetaEjecutable = folder.ProgramFolder();
    o.ventana.iniPorDefecto = testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini");
    o.ventana.mostrar = false;
    o.carpetaRecursos = testsupport::ResourcesFolder();
    o.crearCuentaWeb = [&](QWidget *principal, manager::TDatos &datos) {
        manager::TFrmWebUser::Opciones c;
        c.ficheroCuentas = folder.IniPath();
        c.ficheroPerfil = folder.IniPath();
        c.datos = &datos;
        auto *cuenta = new manager::TFrmWebUser(principal, api, std::move(c));
        manager::EnvioWeb = cuenta;
        return cuenta;
    };
    const auto sinCuenta = qScopeGuard([] { manager::EnvioWeb = nullptr; });
    manager::ProgramaGestor programa({}, std::move(o));
    programa.Arrancar();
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

    const testsupport::LeftOvers catalogo;
    EXPECT_EQ(catalogo.InEveryWindow(QStringLiteral("es")), QStringList()) << "at start";
    w.CambiarIdioma(QStringLiteral("en_US"));
    const QStringList ingles = catalogo.InEveryWindow(QStringLiteral("en_US"));
    EXPECT_TRUE(ingles.isEmpty()) << "Spanish left in English:\n" << Lista(ingles);
    w.CambiarIdioma(QStringLiteral("es"));
    const QStringList espanolDeNuevo = catalogo.InEveryWindow(QStringLiteral("es"));
    EXPECT_TRUE(espanolDeNuevo.isEmpty()) << "English left in Spanish:\n" << Lista(espanolDeNuevo);
}

}  // namespace
