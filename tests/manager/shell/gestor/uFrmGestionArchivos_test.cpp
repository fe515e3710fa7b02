#include "ProgramaGestor.h"
#include "uFrmGestion.h"

#include "DatosTestSupport.h"
#include "IniFile.h"
#include "Paths.h"
#include "ModalAnswer.h"
#include "RuntimeFolder.h"
#include "ScriptedPrompt.h"
#include "SingleInstance.h"
#include "SqlQuery.h"
#include "ZipArchive.h"
#include "uCampeonato.h"
#include "uClases.h"
#include "uFormCampeonato.h"
#include "uFrmArchivos.h"
#include "uFrmPrueba.h"
#include "uPrueba.h"

#include <QAction>
#include <QLineEdit>

using manager::ProgramaGestor;
using manager::TFrmGestion;
using platform::Button;
using platform::PromptKind;
using platform::SqlExec;
using platform::SqlInteger;

namespace {

class GestionArchivos : public ::testing::Test {
protected:
    std::unique_ptr<ProgramaGestor> Programa()
    {
        ProgramaGestor::Opciones o;
        o.ventana.carpetaEjecutable = folder.ProgramFolder();
        o.ventana.iniPorDefecto = testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini");
        o.ventana.mostrar = false;
        o.carpetaRecursos = testsupport::ResourcesFolder();
        auto p = std::make_unique<ProgramaGestor>(QStringList{}, std::move(o));
        p->Arrancar();
        p->Principal()->Reiniciar = [this] { ++reinicios; };
        return p;
    }
    QString CarpetaGuardada() const
    {
        return platform::IniFile(folder.IniPath()).readString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"));
    }
    // The next file dialog takes this name.
    void Elegir(const QString &fichero)
    {
        dialogos.Then([fichero](QDialog &d) {
            if (auto *nombre = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                nombre->setText(fichero);
            d.accept();
        });
    }
    QStringList Textos() const
    {
        QStringList t;
        for (const auto &r : prompt.shown)
            t << r.text;
        return t;
    }

    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    testsupport::ScriptedPrompt prompt;
    testsupport::ModalAnswer dialogos;
    int reinicios = 0;
};

TEST_F(GestionArchivos, TheEntriesActAndTheExportsFollowTheActiveWindow)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    for (const char *nombre : {"Cambiarbasededatos1", "Compactarbasededatos1", "Repararestructura1", "Importarbasededatos1"})
        EXPECT_TRUE(w.Accion(QString::fromLatin1(nombre))->isEnabled()) << nombre;
    QAction *carrera = w.Accion(QStringLiteral("Exportarcarrera1"));
    QAction *campeonato = w.Accion(QStringLiteral("Exportarcampeonato1"));
    EXPECT_FALSE(carrera->isEnabled());
    EXPECT_FALSE(campeonato->isEnabled());

    manager::TPrueba prueba(*p->Datos());
    prueba.nombre = QStringLiteral("Ronda");
    prueba.Grabar();
    ASSERT_NE(w.AbrirPrueba(prueba.prueba_id, true), nullptr);
    EXPECT_TRUE(carrera->isEnabled());
    EXPECT_FALSE(campeonato->isEnabled());
    ASSERT_NE(w.AbrirCampeonato(0), nullptr);
    EXPECT_FALSE(carrera->isEnabled());
    EXPECT_TRUE(campeonato->isEnabled());
}

TEST_F(GestionArchivos, AFolderWithoutADatabaseIsRefusedAndTheSettingsKeepTheOldOne)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QString antes = p->Datos()->Carpeta();
    const QString guardada = CarpetaGuardada();
    const QString titulo = w.windowTitle();
    testsupport::TempDir vacia;

    EXPECT_FALSE(w.CambiarBaseDatos(vacia.path()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, PromptKind::Error);
    EXPECT_TRUE(QDir(vacia.path()).isEmpty()) << "nothing is created there";
    EXPECT_EQ(p->Datos()->Carpeta(), antes);
    EXPECT_EQ(w.windowTitle(), titulo);
    EXPECT_EQ(CarpetaGuardada(), guardada);
    EXPECT_TRUE(p->Datos()->Abierta());
    EXPECT_EQ(reinicios, 0);
}

TEST_F(GestionArchivos, AnotherDatabaseIsOpenedSavedAndTheRestartOffered)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    testsupport::ManagerFolder otra;
    otra.CreateDatabase();

    for (const Button respuesta : {Button::No, Button::Yes}) {
        prompt.answer(respuesta);
        ASSERT_TRUE(w.CambiarBaseDatos(otra.DataFolder()));
        EXPECT_EQ(p->Datos()->Carpeta(), QDir::cleanPath(otra.DataFolder()));
        EXPECT_TRUE(w.windowTitle().endsWith(QDir::cleanPath(otra.DataFolder())));
        EXPECT_EQ(platform::ResolveStoredPath(CarpetaGuardada(), folder.ProgramFolder()), QDir::cleanPath(otra.DataFolder()));
        EXPECT_EQ(p->Datos()->RutaBD(), QDir(otra.DataFolder()).filePath(QStringLiteral("kolvar.db")));
        ASSERT_FALSE(prompt.shown.isEmpty());
        EXPECT_EQ(prompt.shown.last().kind, PromptKind::Question);
        EXPECT_EQ(reinicios, respuesta == Button::Yes ? 1 : 0);
    }
}

TEST_F(GestionArchivos, CancellingTheFolderDialogChangesNothing)
{
    auto p = Programa();
    const QString antes = p->Datos()->Carpeta();
    dialogos.Then([](QDialog &d) { d.reject(); });
    p->Principal()->Accion(QStringLiteral("Cambiarbasededatos1"))->trigger();
    EXPECT_EQ(dialogos.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(p->Datos()->Carpeta(), antes);
}

TEST_F(GestionArchivos, TheCompactionBoxFollowsOnlyADoneCompaction)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QString compactada = QStringLiteral("Base de datos compactada");
    auto copias = [&] { return QDir(folder.DataFolder()).entryList({QStringLiteral("kolvar.db.*.bak")}).size(); };

    // No: nothing is done.
    prompt.answer(Button::No);
    w.Accion(QStringLiteral("Compactarbasededatos1"))->trigger();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("\r\n  \"") + p->Datos()->Carpeta() + QStringLiteral("\"\r\n")));
    EXPECT_EQ(copias(), 0);

    // While the timing program runs: its error, no success box.
    prompt.shown.clear();
    {
        platform::SingleInstance kolvar(QStringLiteral("kolvar"));
        ASSERT_TRUE(kolvar.acquire());
        w.CompactarBaseDatos();
    }
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].kind, PromptKind::Error);
    EXPECT_FALSE(Textos().contains(compactada));
    EXPECT_EQ(copias(), 0);

    // A compaction that fails (another connection holds the write lock): its error, no success box.
    prompt.shown.clear();
    {
        auto otra = testsupport::DatabaseFolder().Open(folder.DatabasePath());
        SqlExec(otra->Database(), QStringLiteral("BEGIN IMMEDIATE"));
        SqlExec(otra->Database(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('sin confirmar')"));
        w.CompactarBaseDatos();
        SqlExec(otra->Database(), QStringLiteral("ROLLBACK"));
    }
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].kind, PromptKind::Error);
    EXPECT_FALSE(Textos().contains(compactada));

    // A copy the failed compaction completed stays; a done compaction adds its own.
    prompt.shown.clear();
    const auto antes = copias();
    w.CompactarBaseDatos();
    EXPECT_EQ(Textos().last(), compactada);
    EXPECT_EQ(copias(), antes + 1);
}

TEST_F(GestionArchivos, RepairRunsEveryStepAndRestoresTheCaption)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QString titulo = w.windowTitle();
    SqlExec(p->Datos()->DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')"));
    w.Accion(QStringLiteral("Repararestructura1"))->trigger();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, PromptKind::Question);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Base de datos reparada"));
    EXPECT_EQ(w.windowTitle(), titulo);
    EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
}

TEST_F(GestionArchivos, AChampionshipExportedFromTheMenuIsImportedBack)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const int clase = int(platform::SqlInsert(p->Datos()->DB(), QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES ('GT', 1)")));
    timing::Clases.Cargar(p->Datos()->DB());
    manager::TCampeonato c;
    c.nombre = QStringLiteral("Liga");
    c.clase_id = clase;
    c.Insertar(p->Datos()->DB());
    manager::TFrmCampeonato *ventana = w.AbrirCampeonato(c.campeonato_id);
    ASSERT_NE(ventana, nullptr);
    const QString carpeta = ventana->CarpetaCampeonato();
    ASSERT_FALSE(carpeta.isEmpty());
    QDir().mkpath(carpeta);
    QFile f(carpeta + QStringLiteral("/notas.txt"));
    f.open(QIODevice::WriteOnly);
    f.write("notas");
    f.close();
    SqlExec(p->Datos()->DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')"));

    testsupport::TempDir salida;
    const QString zip = salida.file(QStringLiteral("liga"));
    Elegir(zip);
    w.Accion(QStringLiteral("Exportarcampeonato1"))->trigger();
    ASSERT_TRUE(prompt.shown.isEmpty()) << prompt.shown.first().text.toStdString();
    QStringList entradas = platform::ZipArchive::Entradas(zip + QStringLiteral(".zip"));
    entradas.sort();
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("GT/Liga/notas.txt"), QStringLiteral("kolvar.db")}));
    EXPECT_FALSE(w.findChild<manager::TFrmProgreso *>()->isVisible());

    SqlExec(p->Datos()->DB(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
    ASSERT_TRUE(QFile::remove(carpeta + QStringLiteral("/notas.txt")));
    // The warning answered No: nothing happens.
    prompt.answer(Button::No);
    w.Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 0);

    prompt.answer(Button::Yes);
    Elegir(zip + QStringLiteral(".zip"));
    w.Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    EXPECT_EQ(prompt.shown.size(), 2) << prompt.shown.last().text.toStdString();
    EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/notas.txt")));
}

TEST(FrmProgreso, TheStepShowsTheTailOfLongNames)
{
    const QString largo = QString(40, QLatin1Char('a')) + QString(60, QLatin1Char('b'));
    EXPECT_EQ(manager::TFrmProgreso::TextoPaso(largo), QString(60, QLatin1Char('b')));
    EXPECT_EQ(manager::TFrmProgreso::TextoPaso(largo.left(40)), largo.left(40));
}

}  // namespace
