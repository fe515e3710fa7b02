/*
 * Runs the file operations of the manager's main window as a user would: changing, compacting and
 * repairing the database, and exporting and importing archives. The fixture starts a whole program
 * without showing it, on a folder of its own, with the answers to boxes and file dialogs laid out
 * beforehand. Each test then looks at three places that must agree: the boxes shown, the data on
 * disk with the saved settings, and the open windows. Refused or failed operations get as much
 * attention as successful ones, since they must leave all three as they were.
 */
#include "Translate.h"
#include "ProgramaGestor.h"
#include "uFrmGestion.h"

#include "DataFolderLock.h"
#include "DatosTestSupport.h"
#include "EventLoopWait.h"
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
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QStandardPaths>
#include <QLineEdit>

using manager::ProgramaGestor;
using manager::TFrmGestion;
using platform::Button;
using platform::PromptKind;
using platform::SqlExec;
using platform::SqlInteger;

namespace {

// The programs made here use these members through Reiniciar, the prompts and the folders, so a
// program must be destroyed before its fixture.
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
        // A restart is just counted. The hook belongs to the main window, so it is put in place
        // after Arrancar.
        p->Principal()->Reiniciar = [this] { ++reinicios; };
        return p;
    }
    QString CarpetaGuardada() const
    {
        // Reads the file anew on each call, so it gives what has been saved and not what the
        // manager holds in memory.
        return platform::IniFile(folder.IniPath()).readString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"));
    }
    // The next file dialog takes this name.
    void Elegir(const QString &fichero)
    {
        // The action is queued, so this has to be called before the entry that opens the dialog is
        // triggered. The field is found by the name it has in Qt's own file dialog; a dialog
        // without it is just accepted.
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
    // The four entries that work on the database need no window; the two exports do, and start
    // disabled.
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
    // No championship is stored here, yet id 0 gives a window. The race window stays open behind
    // it, so the change of both entries shows that the active window counts, not the open ones.
    ASSERT_NE(w.AbrirCampeonato(0), nullptr);
    EXPECT_FALSE(carrera->isEnabled());
    EXPECT_TRUE(campeonato->isEnabled());
}

// The folder entry names the active window's folder, in the language chosen while that window is open.
TEST_F(GestionArchivos, TheFolderEntryOfAChampionshipFollowsTheLanguage)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    // The language belongs to the process, not to this program object, so it is set back for the
    // tests that follow, even after a failed ASSERT.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    QAction *carpeta = w.Accion(QStringLiteral("AbrirCarpetadelcampeonato1"));
    ASSERT_NE(w.AbrirCampeonato(0), nullptr);
    EXPECT_EQ(carpeta->text(), QStringLiteral("Abrir &carpeta del campeonato"));
    w.CambiarIdioma(QStringLiteral("en_US"));
    EXPECT_EQ(carpeta->text(), QStringLiteral("Open the championship &folder"));
    w.CambiarIdioma(QStringLiteral("es"));
    EXPECT_EQ(carpeta->text(), QStringLiteral("Abrir &carpeta del campeonato"));
}

// What a database holds as made: its schema and its seeded rows.
QStringList Contenido(const QSqlDatabase &db)
{
    // One line for each schema object, then one for each seeded table with its row count, for
    // example "PUNTOS 3" for three rows. The fixed order makes the lists of two databases
    // comparable with ==, and SQLite's own objects are left out.
    QStringList filas;
    platform::SqlQuery esquema(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE "
                                                  "'sqlite_%' ORDER BY type, name"));
    esquema.Exec();
    while (esquema.Next())
        filas << esquema.Value(0).toString() + QLatin1Char(' ') + esquema.Value(1).toString() + QLatin1Char(' ') +
                     esquema.Value(2).toString();
    for (const char *tabla : {"PUNTOS_AECAR", "TIPO_PUNTUACION", "PUNTOS", "country"})
        filas << QStringLiteral("%1 %2").arg(QLatin1String(tabla)).arg(SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(tabla)));
    return filas;
}

TEST_F(GestionArchivos, AnEmptyFolderGetsANewDatabaseOnlyWhenTheUserAgrees)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QString antes = p->Datos()->Carpeta();
    const QString guardada = CarpetaGuardada();
    const QString titulo = w.windowTitle();
    // Taken from the database made by this program's start, as the model for the one made later in
    // the empty folder.
    const QStringList primerArranque = Contenido(p->Datos()->DB());
    testsupport::TempDir vacia;
    const QString nueva = QDir(vacia.path()).filePath(QStringLiteral("kolvar.db"));

    // No: nothing is created, nothing changes, no other box.
    prompt.answer(Button::No);
    EXPECT_FALSE(w.CambiarBaseDatos(vacia.path()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, PromptKind::Question);
    // The question must name the very file that would be created, not just the folder.
    EXPECT_TRUE(prompt.shown[0].text.contains(nueva)) << prompt.shown[0].text.toStdString();
    EXPECT_TRUE(QDir(vacia.path()).isEmpty()) << "nothing is created there";
    EXPECT_EQ(p->Datos()->Carpeta(), antes);
    EXPECT_EQ(w.windowTitle(), titulo);
    EXPECT_EQ(CarpetaGuardada(), guardada);
    EXPECT_TRUE(p->Datos()->Abierta());
    EXPECT_EQ(reinicios, 0);

    // Yes: a database as a first start makes it, and the manager works on it from now on.
    prompt.shown.clear();
    // Answers are used in the order of the boxes: yes to the new database, then no to the restart.
    // The two boxes counted below are those.
    prompt.answer(Button::Yes);
    prompt.answer(Button::No);  // no restart
    ASSERT_TRUE(w.CambiarBaseDatos(vacia.path()));
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_TRUE(prompt.shown[0].text.contains(nueva));
    EXPECT_EQ(p->Datos()->RutaBD(), nueva);
    EXPECT_EQ(p->Datos()->Carpeta(), QDir::cleanPath(vacia.path()));
    EXPECT_TRUE(w.windowTitle().endsWith(QDir::cleanPath(vacia.path())));
    // The setting may hold a path relative to the program's folder, so it is resolved before it is
    // compared.
    EXPECT_EQ(platform::ResolveStoredPath(CarpetaGuardada(), folder.ProgramFolder()), QDir::cleanPath(vacia.path()));
    EXPECT_EQ(Contenido(p->Datos()->DB()), primerArranque);
    EXPECT_GT(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PUNTOS_AECAR")), 0);

    manager::TPrueba prueba(*p->Datos());
    prueba.nombre = QStringLiteral("Temporada nueva");
    prueba.Grabar();
    // The race just saved must be in the new file and not in the old one. The old database is
    // opened on a connection of its own, a temporary that lasts until the end of its statement.
    EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 1);
    EXPECT_EQ(SqlInteger(testsupport::DatabaseFolder().Open(folder.DatabasePath())->Database(),
                         QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE nombre='Temporada nueva'")),
              0)
        << "the old season's database is left as it was";
}

TEST_F(GestionArchivos, AnotherDatabaseIsOpenedSavedAndTheRestartOffered)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    testsupport::ManagerFolder otra;
    otra.CreateDatabase();

    // The second round names the folder that is in use by then; it still succeeds and offers the
    // restart. The boxes are not cleared between rounds, so the last one is examined. Restarts
    // counted: 0 after No, 1 after Yes.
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

// The windows of the database left close before the change, so none shows or stores its rows in the other one; a
// change refused opens them again.
TEST_F(GestionArchivos, TheOpenWindowsCloseWhenTheDatabaseChanges)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    manager::TPrueba prueba(*p->Datos());
    prueba.nombre = QStringLiteral("Ronda vieja");
    prueba.Grabar();
    ASSERT_NE(w.AbrirPrueba(prueba.prueba_id, true), nullptr);
    // Lists every race window that still exists below the main one, hidden ones included, so an
    // empty list means that they are gone and not just out of sight.
    const auto abiertas = [&w] {
        QStringList l;
        for (const manager::TFrmPrueba *v : w.findChildren<manager::TFrmPrueba *>())
            l << v->Prueba().nombre;
        return l;
    };
    ASSERT_EQ(abiertas(), QStringList{QStringLiteral("Ronda vieja")});

    testsupport::TempDir vacia;
    prompt.answer(Button::No);  // no new database there
    EXPECT_FALSE(w.CambiarBaseDatos(vacia.path()));
    EXPECT_EQ(abiertas(), QStringList{QStringLiteral("Ronda vieja")});

    testsupport::ManagerFolder otra;
    otra.CreateDatabase();
    prompt.answer(Button::No);  // no restart
    ASSERT_TRUE(w.CambiarBaseDatos(otra.DataFolder()));
    EXPECT_EQ(abiertas(), QStringList());
}

TEST_F(GestionArchivos, CancellingTheFolderDialogChangesNothing)
{
    auto p = Programa();
    const QString antes = p->Datos()->Carpeta();
    // One dialog and no box are expected: with the folder dialog cancelled there is nothing left
    // to ask.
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
    // Counts the copies that compacting leaves beside the database, which tells whether it got as
    // far as making one.
    auto copias = [&] { return QDir(folder.DataFolder()).entryList({QStringLiteral("kolvar.db.*.bak")}).size(); };

    // No: nothing is done.
    prompt.answer(Button::No);
    w.Accion(QStringLiteral("Compactarbasededatos1"))->trigger();
    ASSERT_EQ(prompt.shown.size(), 1);
    // The question shows the folder in quotes on a line of its own.
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("\r\n  \"") + p->Datos()->Carpeta() + QStringLiteral("\"\r\n")));
    EXPECT_EQ(copias(), 0);

    // While the timing program runs: its error, no success box.
    prompt.shown.clear();
    {
        // Holding the name "kolvar" makes this process look like a running timing program. The
        // block ends the hold before the next case.
        platform::SingleInstance kolvar(QStringLiteral("kolvar"));
        ASSERT_TRUE(kolvar.acquire());
        w.CompactarBaseDatos();
    }
    // No answer was queued for this run: the first box is passed and the second is the error.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].kind, PromptKind::Error);
    EXPECT_FALSE(Textos().contains(compactada));
    EXPECT_EQ(copias(), 0);

    // A compaction that fails (another connection holds the write lock): its error, no success box.
    prompt.shown.clear();
    {
        auto otra = testsupport::DatabaseFolder().Open(folder.DatabasePath());
        // BEGIN IMMEDIATE takes SQLite's write lock at once and keeps it until the ROLLBACK, which
        // also removes the unconfirmed row. In between, the manager's connection cannot write.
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
    // The failed attempt may have left a copy, so the count starts from what is there now and not
    // from zero.
    const auto antes = copias();
    w.CompactarBaseDatos();
    EXPECT_EQ(Textos().last(), compactada);
    EXPECT_EQ(copias(), antes + 1);
}

// A timing program of another login session at work on the data folder: this session's single-instance guard does
// not see it, the mark it keeps in the folder does. The import, the compaction and a change of database are each
// refused with a box that names it, and the database, the settings and the open windows stay as they were.
TEST_F(GestionArchivos, ATimingProgramOfAnotherSessionKeepsTheDatabaseInPlace)
{
    const QString ini = folder.ShareWithTiming();
    testsupport::TempDir otraSesion;
    QProcess kolvar;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    // The child needs a platform plugin that works without a display, unless the tests were
    // started with another one.
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
    // A runtime folder of its own is what puts the child in another session: its guard lies where
    // this process does not look, as the check of IsRunning below confirms.
    entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), otraSesion.path());
    kolvar.setProcessEnvironment(entorno);
    kolvar.start(QStringLiteral(KOLVAR_PROGRAM), {QStringLiteral("-ini"), ini});
    // Ends the child however the test is left, and waits for it, so that it no longer works on the
    // folder when the folder is removed.
    const auto parar = qScopeGuard([&kolvar] {
        kolvar.kill();
        kolvar.waitForFinished();
    });
    ASSERT_TRUE(kolvar.waitForStarted());
    const QString marca = QDir(folder.DataFolder()).filePath(timing::DataFolderLock::NombreFichero);
    // An empty mark does not say yet who holds the folder, so the wait is for its content.
    // Starting a whole program can be slow, hence the long limit.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return QFileInfo(marca).size() > 0; }, 60000))
        << kolvar.readAllStandardError().toStdString();
    ASSERT_FALSE(platform::SingleInstance::IsRunning(QStringLiteral("kolvar"))) << "it runs in another session";

    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    SqlExec(p->Datos()->DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')"));
    manager::TPrueba prueba(*p->Datos());
    prueba.nombre = QStringLiteral("Ronda");
    prueba.Grabar();
    ASSERT_NE(w.AbrirPrueba(prueba.prueba_id, true), nullptr);
    const QString carpeta = p->Datos()->Carpeta();
    const QString guardada = CarpetaGuardada();
    // The blank after the number closes it: process 12 must not be found in a text about process
    // 123.
    const QString quien = QStringLiteral("proceso %1 ").arg(kolvar.processId());
    // Checks the last box and that nothing else has moved, then clears the boxes, so each refusal
    // has to show one of its own. The caller gives just the start of the text, because the rest
    // names the folder and the process.
    const auto rechazo = [&](const char *comienzo) {
        ASSERT_FALSE(prompt.shown.isEmpty());
        const platform::PromptRequest &caja = prompt.shown.last();
        EXPECT_EQ(caja.kind, PromptKind::Error);
        EXPECT_TRUE(caja.text.startsWith(QString::fromUtf8(comienzo))) << caja.text.toStdString();
        EXPECT_TRUE(caja.text.contains(quien)) << caja.text.toStdString();
        EXPECT_TRUE(caja.text.contains(QDir::toNativeSeparators(carpeta))) << caja.text.toStdString();
        EXPECT_EQ(p->Datos()->Carpeta(), carpeta);
        EXPECT_EQ(CarpetaGuardada(), guardada);
        EXPECT_EQ(w.findChildren<manager::TFrmPrueba *>().size(), 1) << "the windows stay open";
        EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
        // Neither kind of backup exists, so the refusal came before the operation had begun to
        // copy anything.
        EXPECT_TRUE(QDir(carpeta).entryList({QStringLiteral("*.bak"), QStringLiteral("kolvar-*.db")}).isEmpty());
        prompt.shown.clear();
    };

    testsupport::TempDir salida;
    // Two bytes are no readable archive. The text expected below speaks of the timing program, so
    // the refusal must not depend on what the archive holds.
    const QString archivo = salida.write(QStringLiteral("otra.zip"), "PK");
    prompt.answer(Button::Yes);
    Elegir(archivo);
    w.Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    rechazo("No se puede importar una base de datos mientras el programa de cronometraje usa la carpeta de datos");

    prompt.answer(Button::Yes);
    w.Accion(QStringLiteral("Compactarbasededatos1"))->trigger();
    rechazo("No se puede compactar la base de datos mientras el programa de cronometraje usa la carpeta de datos");

    testsupport::ManagerFolder otra;
    otra.CreateDatabase();
    // Refused with no answer queued and false as the result; the other folder has a valid
    // database, so the folder in use is the sole reason.
    EXPECT_FALSE(w.CambiarBaseDatos(otra.DataFolder()));
    rechazo("No se puede cambiar de base de datos mientras el programa de cronometraje usa la carpeta de datos");
    // From the menu, no folder is asked for first.
    const qsizetype dialogosAntes = dialogos.shown.size();
    w.Accion(QStringLiteral("Cambiarbasededatos1"))->trigger();
    // The same number of dialogs as before: the user is not made to choose a folder that would be
    // refused anyway.
    EXPECT_EQ(dialogos.shown.size(), dialogosAntes);
    rechazo("No se puede cambiar de base de datos");
    EXPECT_EQ(reinicios, 0);
}

// An archive whose database is another program's is refused in one plain box: the file named once, no table of
// ours named, and the current data said to be as it was.
TEST_F(GestionArchivos, AnArchiveOfAnotherProgramIsRefusedInPlainWords)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    testsupport::TempDir salida;
    // A real SQLite database with one table unknown to the manager. It is closed before it is
    // packed, so the file is complete.
    const QString ajena = salida.file(QStringLiteral("otra.db"));
    {
        platform::SqlConnection c(testsupport::DatabaseFolder::Settings(ajena, false), QStringLiteral("ajena"));
        c.Open();
        SqlExec(c.Database(), QStringLiteral("CREATE TABLE T (x TEXT)"));
        c.Close();
    }
    const QString zip = salida.file(QStringLiteral("otra.zip"));
    {
        platform::ZipArchive archivo(zip);
        // It goes in under the name that an export uses, so the refusal has to come from the
        // content and not from a missing entry.
        archivo.AgregarFichero(QStringLiteral("kolvar.db"), ajena);
        archivo.Cerrar();
    }
    SqlExec(p->Datos()->DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')"));
    prompt.answer(Button::Yes);
    Elegir(zip);
    w.Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    // The warning before an import, then a single refusal.
    ASSERT_EQ(prompt.shown.size(), 2) << Textos().join(QLatin1Char('|')).toStdString();
    const platform::PromptRequest &caja = prompt.shown[1];
    EXPECT_EQ(caja.kind, PromptKind::Error);
    EXPECT_EQ(caja.text, QStringLiteral("El archivo %1 no se puede importar: su base de datos no es de este programa.\n"
                                        "La información actual no ha cambiado.")
                             .arg(zip));
    EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
}

TEST_F(GestionArchivos, RepairRunsEveryStepAndRestoresTheCaption)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QString titulo = w.windowTitle();
    SqlExec(p->Datos()->DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')"));
    w.Accion(QStringLiteral("Repararestructura1"))->trigger();
    // No question comes first: the one box is the closing one. The caption is compared with the
    // one read before the repair, and the row shows that the data went through it.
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
    // The row was written by plain SQL, so the shared list of classes has to be read again to know
    // it. The class matters here: its name is the first part of the folder "GT/Liga".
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
    // Ana marks the state of the database: present when it is exported, deleted afterwards, and
    // back again if the import really took the archive's data. The file notas.txt does the same
    // for the folder.
    SqlExec(p->Datos()->DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')"));

    testsupport::TempDir salida;
    // Given without its extension, which the export adds: the box and the file must have ".zip".
    const QString zip = salida.file(QStringLiteral("liga"));
    Elegir(zip);
    w.Accion(QStringLiteral("Exportarcampeonato1"))->trigger();
    // The export says where it wrote.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, PromptKind::Information);
    EXPECT_TRUE(prompt.shown[0].text.contains(zip + QStringLiteral(".zip"))) << prompt.shown[0].text.toStdString();
    prompt.shown.clear();
    // The folder goes with the web files and the standings of now.
    QStringList entradas = platform::ZipArchive::Entradas(zip + QStringLiteral(".zip"));
    entradas.sort();
    // Just notas.txt was written by the test; the other two are in the archive because the export
    // made them.
    for (const char *fichero : {"notas.txt", "clasificacion.html", "championship.json"})
        EXPECT_TRUE(entradas.contains(QStringLiteral("GT/Liga/") + QLatin1String(fichero))) << fichero;
    EXPECT_TRUE(entradas.contains(QStringLiteral("kolvar.db")));
    // The progress window still exists after the work, so it is its visibility that is checked.
    EXPECT_FALSE(w.findChild<manager::TFrmProgreso *>()->isVisible());

    SqlExec(p->Datos()->DB(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
    ASSERT_TRUE(QFile::remove(carpeta + QStringLiteral("/notas.txt")));
    // The warning answered No: nothing happens.
    prompt.answer(Button::No);
    w.Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    // One box and no change: after No the import neither goes on nor reports anything.
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 0);

    prompt.answer(Button::Yes);
    Elegir(zip + QStringLiteral(".zip"));
    w.Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    // The warning, then the box that says it is done and where the database replaced is kept.
    ASSERT_EQ(prompt.shown.size(), 3) << prompt.shown.last().text.toStdString();
    // The count of three takes in the warning that was answered No, as the boxes were not cleared
    // after it: two warnings and the closing box.
    EXPECT_EQ(prompt.shown.last().kind, PromptKind::Information);
    EXPECT_EQ(SqlInteger(p->Datos()->DB(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
    EXPECT_TRUE(QFileInfo::exists(carpeta + QStringLiteral("/notas.txt")));
    const QDir datos(p->Datos()->Carpeta());
    // The database that was replaced is kept under a name with a dash, which tells it from the
    // ".bak" files of a compaction.
    const QStringList copias = datos.entryList({QStringLiteral("kolvar-*.db")}, QDir::Files);
    ASSERT_EQ(copias.size(), 1);
    EXPECT_TRUE(prompt.shown.last().text.contains(datos.filePath(copias[0]))) << prompt.shown.last().text.toStdString();
    auto copia = testsupport::DatabaseFolder().Open(datos.filePath(copias[0]));
    // The copy holds the moment just before the import: Ana already deleted, the championship
    // there.
    EXPECT_EQ(SqlInteger(copia->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 0);
    EXPECT_EQ(SqlInteger(copia->Database(), QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE nombre='Liga'")), 1);
}

// A championship race with a file in its folder, exported from the menu while its window is open.
struct CarreraExportada {
    int pruebaId = 0;
    QString carpeta;
};

// Starts each test with one race exported and its window still open, so a test can change the data
// afterwards and see which state wins. A failed ASSERT in SetUp keeps the test body from running
// on a half-made state.
class ImportacionVentanas : public GestionArchivos {
protected:
    void SetUp() override
    {
        // The trash of the test's home needs its data folder.
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
        p = Programa();
        manager::TDatos &datos = *p->Datos();
        const int clase = int(platform::SqlInsert(datos.DB(), QStringLiteral("INSERT INTO CLASE (nombre, orden) VALUES ('GT', 1)")));
        // Without this the shared list would lack the class just inserted, to which the
        // championship belongs.
        timing::Clases.Cargar(datos.DB());
        campeonato.nombre = QStringLiteral("Liga");
        campeonato.clase_id = clase;
        campeonato.Insertar(datos.DB());
        manager::TPrueba prueba(datos, &campeonato);
        prueba.nombre = QStringLiteral("Carrera A");
        prueba.Grabar();
        carrera.pruebaId = prueba.prueba_id;
        manager::TFrmPrueba *ventana = p->Principal()->AbrirPrueba(carrera.pruebaId, true);
        ASSERT_NE(ventana, nullptr);
        // Kept as text, so it still names the folder of "Carrera A" after a test has renamed the
        // race.
        carrera.carpeta = ventana->RutaCarpetaPrueba(true);
        ASSERT_FALSE(carrera.carpeta.isEmpty());
        // Written before the export, so the archive carries it. Files added later exist just on
        // disk.
        Escribir(carrera.carpeta + QStringLiteral("/a.txt"), "de A");
        Elegir(zip);
        p->Principal()->Accion(QStringLiteral("Exportarcarrera1"))->trigger();
        ASSERT_EQ(prompt.shown.size(), 1);
        ASSERT_EQ(prompt.shown[0].kind, PromptKind::Information) << prompt.shown[0].text.toStdString();
        prompt.shown.clear();
        ASSERT_TRUE(QFileInfo::exists(zip + QStringLiteral(".zip")));
    }
    // Returns nothing because ASSERT can be used just in such functions. The file is closed as it
    // goes out of scope, so it is complete for whoever reads it next.
    static void Escribir(const QString &fichero, const QByteArray &datos)
    {
        QFile f(fichero);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    // Asks the database directly, as a window may still show an older name.
    QString NombreGuardado() const
    {
        return platform::SqlScalar(p->Datos()->DB(), QStringLiteral("SELECT nombre FROM PRUEBA WHERE prueba_id=:p"),
                                   {{QStringLiteral(":p"), carrera.pruebaId}})
            .toString();
    }
    QStringList Recientes() const
    {
        QStringList r;
        for (const auto &item : p->Principal()->Recientes().Items())
            r << item.caption;
        return r;
    }
    // Lays out both answers before triggering: yes to the warning, then the archive for the
    // dialog.
    void Importar()
    {
        prompt.answer(Button::Yes);
        Elegir(zip + QStringLiteral(".zip"));
        p->Principal()->Accion(QStringLiteral("Importarbasededatos1"))->trigger();
    }

    // A member of the derived class, so it is destroyed before the folders, the prompts and the
    // dialogs of the base that it uses.
    std::unique_ptr<ProgramaGestor> p;
    manager::TCampeonato campeonato;
    CarreraExportada carrera;
    testsupport::TempDir salida;
    // Built from the folder above it, so the order of these two members matters.
    const QString zip = salida.file(QStringLiteral("carrera"));
};

TEST_F(ImportacionVentanas, AfterAnImportWindowsFoldersAndRecentRacesShowTheImportedData)
{
    TFrmGestion &w = *p->Principal();
    // Here the race is renamed after the export: its folder follows the name, and gets a file of its own.
    QPointer<manager::TFrmPrueba> vieja = w.VentanasPrueba().value(0);
    ASSERT_TRUE(vieja);
    vieja->ENombre->setText(QStringLiteral("Carrera B"));
    ASSERT_TRUE(vieja->BtnGrabarClick());
    // Before the import, the row says "Carrera B" and this folder holds a.txt, moved along by the
    // rename, and b.txt. The archive knows "Carrera A" and a.txt alone.
    const QString carpetaB = vieja->RutaCarpetaPrueba(false);
    ASSERT_TRUE(QFileInfo::exists(carpetaB + QStringLiteral("/a.txt")));
    Escribir(carpetaB + QStringLiteral("/b.txt"), "de B");
    ASSERT_NE(w.AbrirCampeonato(campeonato.campeonato_id), nullptr);
    // The race window is brought to the front again after the championship's, as the test checks
    // later that the active window is the same one.
    w.AbrirPrueba(carrera.pruebaId, true);
    ASSERT_TRUE(Recientes().first().endsWith(QStringLiteral("Carrera B")));
    prompt.shown.clear();

    Importar();
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last().kind, PromptKind::Information) << prompt.shown.last().text.toStdString();
    EXPECT_TRUE(prompt.shown.last().text.contains(zip + QStringLiteral(".zip")));
    EXPECT_EQ(NombreGuardado(), QStringLiteral("Carrera A"));

    // The windows of the old rows are gone; those of the same race and championship show the imported ones.
    EXPECT_FALSE(vieja);
    // Still one window for the race, a new one, whose record and text field must both have been
    // read from the imported row.
    const QList<manager::TFrmPrueba *> carreras = w.VentanasPrueba();
    ASSERT_EQ(carreras.size(), 1);
    EXPECT_EQ(carreras[0]->Prueba().nombre, QStringLiteral("Carrera A"));
    EXPECT_EQ(carreras[0]->ENombre->text(), QStringLiteral("Carrera A"));
    EXPECT_EQ(w.VentanasCampeonato().size(), 1);
    EXPECT_EQ(w.VentanaPruebaActiva(), carreras[0]) << "the window that was active is again";
    // Saving every window writes back nothing of the old data.
    for (manager::TFrmPrueba *v : carreras)
        EXPECT_TRUE(v->BtnGrabarClick());
    // Closing could also store what a window holds, so the name is checked again after it.
    w.Mdi()->closeAllSubWindows();
    EXPECT_EQ(NombreGuardado(), QStringLiteral("Carrera A"));

    // One folder, the imported race's, with the file the old folder had besides.
    EXPECT_FALSE(QFileInfo::exists(carpetaB));
    // The two folders have become one: a.txt as the archive had it, and b.txt brought over from
    // the folder of the later name.
    QFile a(carrera.carpeta + QStringLiteral("/a.txt")), b(carrera.carpeta + QStringLiteral("/b.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "de A");
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), "de B");

    const QStringList recientes = Recientes();
    // The race keeps its one entry, with the caption made anew from the imported names. The menu
    // is compared too, as it holds its own copy of the text.
    ASSERT_EQ(recientes.size(), 1);
    EXPECT_TRUE(recientes[0].endsWith(QStringLiteral("Liga: Carrera A"))) << recientes[0].toStdString();
    EXPECT_EQ(w.MenuRecientes()->actions().value(0)->text(), recientes[0]);
}

// The stored name is changed behind the window's back to tell two outcomes apart: a window left
// alone still shows "Carrera A", one that was opened again shows "Carrera B".
TEST_F(ImportacionVentanas, AFailedImportKeepsTheDataAndOpensTheWindowsAgainOnIt)
{
    TFrmGestion &w = *p->Principal();
    // The window still shows the name it loaded: opened again, it shows the stored one.
    SqlExec(p->Datos()->DB(), QStringLiteral("UPDATE PRUEBA SET nombre='Carrera B'"));
    prompt.shown.clear();

    // Refused before anything happens: the windows stay as they are.
    {
        platform::SingleInstance kolvar(QStringLiteral("kolvar"));
        ASSERT_TRUE(kolvar.acquire());
        // The pointer stays set just if this same window survives; one closed and opened again
        // would make it null.
        QPointer<manager::TFrmPrueba> ventana = w.VentanasPrueba().value(0);
        Importar();
        EXPECT_TRUE(ventana);
        ASSERT_EQ(prompt.shown.size(), 2);
        EXPECT_EQ(prompt.shown[1].kind, PromptKind::Error);
    }

    // Failing on the way (the archive's database is damaged): the rows stay, the window comes back on them.
    prompt.shown.clear();
    {
        QByteArray base = platform::ZipArchive::Leer(zip + QStringLiteral(".zip"), QStringLiteral("kolvar.db"));
        // The first 4096 bytes stay, and with them SQLite's file header, so the damage begins
        // behind the part that marks the file as a database.
        for (qsizetype i = 4096; i < base.size(); ++i)
            base[i] = char(0xA5);
        platform::ZipArchive z(zip + QStringLiteral(".zip"), platform::ZipArchive::Modo::Actualizar);
        // Stored under the name the import looks for, in the same archive that the export made.
        z.AgregarDatos(QStringLiteral("kolvar.db"), base, QDateTime::currentDateTime());
        z.Cerrar();
    }
    Importar();
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].kind, PromptKind::Error);
    EXPECT_TRUE(prompt.shown[1].text.contains(QStringLiteral("La información actual no ha cambiado")));
    EXPECT_EQ(NombreGuardado(), QStringLiteral("Carrera B"));
    ASSERT_EQ(w.VentanasPrueba().size(), 1);
    // The name shown is the stored one, so the window was closed for the attempt and then read its
    // row again.
    EXPECT_EQ(w.VentanasPrueba()[0]->Prueba().nombre, QStringLiteral("Carrera B"));
}

TEST(FrmProgreso, TheStepShowsTheTailOfLongNames)
{
    // Of 100 characters the last 60 remain, which here are exactly the b's. A text of 40 comes
    // back unchanged, with no filling.
    const QString largo = QString(40, QLatin1Char('a')) + QString(60, QLatin1Char('b'));
    EXPECT_EQ(manager::TFrmProgreso::TextoPaso(largo), QString(60, QLatin1Char('b')));
    EXPECT_EQ(manager::TFrmProgreso::TextoPaso(largo.left(40)), largo.left(40));
}

}  // namespace
