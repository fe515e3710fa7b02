/*
 * Runs ResultsSaver against a real database and a temporary folder, with SaverWindow taking the
 * place of the race window. A save reads the race, the base name and the settings through that
 * host, then writes rows and files and reports back through its calls and log, which are what the
 * tests examine. GuardarResultados stores a finished session, BtnGrabarClick decides what a click
 * saves, and the export and web methods produce the live output. The data folder CarpetaDatos is a
 * global, so tests that move it put the old value back at the end.
 */
#include "../data/RaceDataDatabase.h"
#include "FileFaults.h"
#include "KolvarTest.h"
#include "RaceFixture.h"
#include "ResultsSaver.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "TextFile.h"
#include "uAjustesGeneral.h"
#include "uKolvar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

using namespace timing;
using livetest::RaceFixture;
using livetest::S;
using racedatatest::SchemaDatabase;
using testsupport::ScriptedPrompt;

namespace {

// Ties the race fixture to the test's own database by its connection name; the database object
// must therefore exist before the fixture is built.
ServiciosCarrera Servicios(const SchemaDatabase &db)
{
    ServiciosCarrera s;
    s.conexion = db.connectionName();
    return s;
}

// The race window as saving sees it, over the fixture race.
class SaverWindow : public ResultsSaverHost {
public:
    // Holds references only, so the race and the database have to outlive the window.
    SaverWindow(RaceFixture &race, const SchemaDatabase &db) : race_(race), db_(db) {}

    // Records the host calls in the order they come, which lets a test check that the update
    // follows the settings. Not every method adds to it.
    QStringList calls;
    QStringList logs;
    QString base;
    // Starts as true and goes false only through LimpiarDatosSinGuardar, so its value afterwards
    // tells whether the saver considered the session stored.
    bool unsaved = true;
    bool failSettings = false;
    bool perDriver = false;
    QString askedFile;  // the save dialog's answer; empty: cancelled
    QString practiceFolder;

    // The level goes in front of the text, "4 Cannot copy ...", so one string comparison checks
    // both.
    void EscribirLog(const QString &t, int n) override { logs << QStringLiteral("%1 %2").arg(n).arg(t); }
    TConfiguracion &Configuracion() override { return race_.config; }
    TListaVueltas &Vueltas() override { return race_.vueltas; }
    QString NombreBase() const override { return base; }
    void GuardarConfiguracion() override
    {
        // The call is noted before the exception, so a failed attempt still shows in calls.
        calls << QStringLiteral("GuardarConfiguracion");
        if (failSettings)
            throw platform::FileError(QStringLiteral("Cannot write file: read-only"));
    }
    // The window's duration and lap count are set here and not taken from the fixture, which lets
    // a test see them arrive in the race file.
    double Duracion() const override { return S(300); }
    int VueltasCarrera() const override { return 3; }
    VueltaRapidaSesion VueltaRapida() const override { return {7, S(20.1)}; }
    DatosResultados DatosDocumentos() const override { return race_.Datos(); }
    bool GuardarGrafica(const QString &f) override
    {
        // Four bytes are enough for a chart, as the tests only look for the file and the link to
        // it. The count is compared so that a short write is reported as a failure.
        QFile jpg(f);
        return jpg.open(QIODevice::WriteOnly) && jpg.write("\xFF\xD8\xFF\xD9") == 4;
    }
    QString TablaVueltasHTML() override { return QStringLiteral("<h3 align=center>Tiempos por Vuelta</h3>"); }
    void EnviarActualizacion() override { calls << QStringLiteral("Update"); }
    void LimpiarDatosSinGuardar() override { unsaved = false; }
    bool SesionEntrenamientoPorPiloto() const override { return perDriver; }
    bool CarreraTieneVueltas(int run) override
    {
        // Asks the database and not the lists in memory, so a run still has laps after the
        // session's own have been cleared. The saver can then tell stored results from an empty
        // session.
        return db_.Entero(QStringLiteral("SELECT COUNT(*) FROM VUELTA WHERE carrera_id=%1").arg(run)) > 0;
    }
    QString CarpetaEntrenamientos() override { return practiceFolder; }
    QList<TCoche *> CochesEnPantalla() const override { return race_.config.Coches; }
    QDateTime HoraInicioSesion() const override { return QDateTime(QDate(2024, 5, 18), QTime(9, 0)); }
    PracticeUploader::Completion PracticaEnviada() override { return {}; }
    bool PedirFicheroCarrera() override
    {
        calls << QStringLiteral("PedirFicheroCarrera");
        // An empty answer is a cancelled dialog: base stays as it was and the caller has no file
        // to save to.
        if (askedFile.isEmpty())
            return false;
        // The base name is the path without its extension: chosen.rcf loses four characters and
        // becomes chosen, to which the saver adds .html, .dat and so on.
        base = askedFile.chopped(4);
        return true;
    }

private:
    RaceFixture &race_;
    const SchemaDatabase &db_;
};

class ResultsSaverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The race file names run 57, the run the row counts look for, and the base is the same
        // path without .rcf.
        raceFile = files.write(QStringLiteral("meeting/run57.rcf"), "manager: KOLGEST\r\nrun: 57\r\n");
        window.base = files.file(QStringLiteral("meeting/run57"));
        // Web output is off unless a test turns it on. The entries added next pair 111, 112 and
        // 113 with drivers 11, 12 and 13, and result rows are later looked up by these entry ids.
        web.WebLive = false;
        // The meeting's entries of the fixture's cars, as the manager keeps them.
        for (int id : {111, 112, 113})
            db.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id) "
                                   "VALUES (%1, 3, %2)")
                        .arg(id)
                        .arg(id - 100));
    }

    qint64 Rows(const char *table) const
    {
        // A table name cannot be bound as a parameter, so it is put into the text; the callers
        // pass fixed names.
        return db.Entero(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE carrera_id=57").arg(QLatin1String(table)));
    }

    // The order of these members matters, because they are built from top to bottom and destroyed
    // in reverse: the race needs the database's connection, the window refers to both, and the
    // saver refers to the window and the web settings.
    SchemaDatabase db;
    testsupport::TempDir files;
    RaceFixture race{Servicios(db)};
    SaverWindow window{race, db};
    TAjustesGeneral web;
    ResultsSaver saver{window, web};
    QString raceFile;
};

}  // namespace

TEST_F(ResultsSaverTest, AFinishedRaceIsStoredEverywhereThenTheManagerIsTold)
{
    // The fixture race has three cars with seven laps between them, which are the counts expected
    // in the two tables.
    EXPECT_TRUE(saver.GuardarResultados());
    EXPECT_EQ(Rows("VUELTA"), 7);
    EXPECT_EQ(Rows("RESULTADO_CARRERA"), 3);
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("meeting/run57.dat"))));
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("meeting/run57.jpg"))));
    // No web output is set up: the full page is written all the same.
    const QString html = QString::fromUtf8(files.read(QStringLiteral("meeting/run57.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("<IMG SRC=\"./run57.jpg\" ALIGN=\"middle\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("Tiempos por Vuelta")));
    EXPECT_TRUE(html.endsWith(QStringLiteral("</body></html>\r\n")));
    // The race JSON beside the race file, named by the run id, UTF-8 without a byte-order mark or line end.
    const QByteArray json = files.read(QStringLiteral("meeting/57.json"));
    EXPECT_TRUE(json.startsWith("{ \"name\": \"Final A\""));
    EXPECT_FALSE(json.endsWith('\n'));
    EXPECT_FALSE(QJsonDocument::fromJson(json).isNull());
    // The manager's own race file is left as the manager wrote it.
    EXPECT_EQ(files.read(QStringLiteral("meeting/run57.rcf")), QByteArray("manager: KOLGEST\r\nrun: 57\r\n"));
    // The settings come first and the update last, so the manager hears of the results once they
    // are stored.
    EXPECT_EQ(window.calls, (QStringList{"GuardarConfiguracion", "Update"}));
    EXPECT_FALSE(window.unsaved);
}

TEST_F(ResultsSaverTest, TheTimingProgramsOwnRaceFileTakesTheWindowsDurationAndLaps)
{
    // With the timing program as manager, the saver may rewrite the race file. Duration mode 1
    // counts laps, so the window's 3 laps are written and not its 300 seconds.
    race.config.manager = TConfiguracion::Kolvar;
    race.config.ModoDuracion = 1;
    EXPECT_TRUE(saver.GuardarResultados());
    const QStringList lines = platform::LoadTextLines(raceFile);
    EXPECT_TRUE(lines.contains(QStringLiteral("duration: 3 laps")));
    EXPECT_TRUE(lines.contains(QStringLiteral("run: 57")));
    EXPECT_EQ(Rows("RESULTADO_CARRERA"), 0) << "only a manager's run has result rows";
    EXPECT_EQ(Rows("VUELTA"), 7);
}

TEST_F(ResultsSaverTest, AFailedDatabaseWriteNamesTheCarSendsNoUpdateAndCanBeDoneAgain)
{
    // A good save comes first, so there is a stored run to compare with. Then Ana's total changes
    // from 60.9 to 61.5 s in memory, which makes it visible which save the database holds.
    ASSERT_TRUE(saver.GuardarResultados());
    window.calls.clear();
    window.unsaved = true;
    race.ana->TotalTiempo = S(61.5);
    // Fails on the laps of driver 12 alone, so the write breaks off at one car and not at the
    // first statement. The rows of the whole run must go back to the earlier state.
    db.Exec(QStringLiteral("CREATE TRIGGER full_disk BEFORE INSERT ON VUELTA WHEN NEW.piloto_id = 12 "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    {
        // Catches the error dialog, which would otherwise wait for a user, and keeps its text for
        // the checks.
        ScriptedPrompt prompt;
        EXPECT_FALSE(saver.GuardarResultados());
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
        EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("Coche 3 (piloto 12)")))
            << prompt.shown[0].text.toStdString();
    }
    EXPECT_FALSE(window.calls.contains(QStringLiteral("Update")));
    EXPECT_TRUE(window.unsaved) << "the session still holds results that are not stored";
    // Totals are stored in milliseconds: 60900 is the earlier save, and 61500 would mean that part
    // of the failed one had stayed.
    EXPECT_EQ(db.Entero(QStringLiteral("SELECT tiempo_total FROM RESULTADO_CARRERA WHERE inscripcion_id=111")), 60900)
        << "the stored run is the one of the last good save";
    EXPECT_EQ(Rows("VUELTA"), 7);
    // The database's own message follows this text, so the log is filtered by the fixed part; a
    // size of zero counts as false.
    EXPECT_TRUE(window.logs.filter(QStringLiteral("4 Error al grabar los resultados en la base de datos. ")).size());
    // The files of this save are written.
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("meeting/run57.html"))));

    // With the trigger gone the same call succeeds, so the failure leaves nothing in the saver or
    // the database that blocks another try.
    db.Exec(QStringLiteral("DROP TRIGGER full_disk"));
    EXPECT_TRUE(saver.GuardarResultados());
    EXPECT_TRUE(window.calls.contains(QStringLiteral("Update")));
    EXPECT_EQ(db.Entero(QStringLiteral("SELECT tiempo_total FROM RESULTADO_CARRERA WHERE inscripcion_id=111")), 61500);
    EXPECT_FALSE(window.unsaved);
}

TEST_F(ResultsSaverTest, EachStepStandsAlone)
{
    window.failSettings = true;
    // A folder with the page's own name stands in the way, so writing the file fails whatever the
    // user's rights are.
    QDir().mkpath(files.file(QStringLiteral("meeting/run57.html")));  // the page cannot be written
    // The result is still true: a failure of the settings or of the page is logged, while a failed
    // database write makes the call return false.
    EXPECT_TRUE(saver.GuardarResultados());
    EXPECT_TRUE(window.logs.contains(
        QStringLiteral("4 Error al guardar la configuración de Kolvar (.ini). Cannot write file: read-only")));
    EXPECT_EQ(window.logs.filter(QStringLiteral("4 Error al generar el HTML de la carrera. ")).size(), 1);
    EXPECT_EQ(Rows("VUELTA"), 7);
    EXPECT_TRUE(window.calls.contains(QStringLiteral("Update")));
}

// A session saved without laps (a new session over a finished race's file) never replaces its pages with empty
// ones; a page that is written replaces the old one whole.
TEST_F(ResultsSaverTest, ASessionWithoutLapsKeepsTheFinishedRacesPages)
{
    ASSERT_TRUE(saver.GuardarResultados());
    const QByteArray html = files.read(QStringLiteral("meeting/run57.html"));
    const QByteArray json = files.read(QStringLiteral("meeting/57.json"));
    // Without this the later comparison could pass on two empty texts; the same goes for the
    // listing.
    ASSERT_FALSE(html.isEmpty());
    const QByteArray listing = files.read(QStringLiteral("meeting/run57.dat"));
    ASSERT_FALSE(listing.isEmpty());
    const qint64 results = Rows("RESULTADO_CARRERA");
    // Laps are held by each car and also in the race's common list, so both have to be emptied to
    // get a session without laps.
    for (TCoche *car : race.config.Coches)
        car->ListaVueltas.clear();
    race.vueltas.Clear();
    EXPECT_TRUE(saver.GuardarResultados());
    EXPECT_EQ(files.read(QStringLiteral("meeting/run57.html")), html);
    EXPECT_EQ(files.read(QStringLiteral("meeting/57.json")), json);
    EXPECT_EQ(files.read(QStringLiteral("meeting/run57.dat")), listing);
    // The session had no laps to store, so the seven rows are those of the first save, neither
    // deleted nor replaced.
    EXPECT_EQ(Rows("VUELTA"), 7);
    EXPECT_EQ(Rows("RESULTADO_CARRERA"), results);
    EXPECT_TRUE(window.logs.contains(QStringLiteral("5 No laps in this session: the stored laps of run 57 are kept")));
    EXPECT_TRUE(window.logs.contains(QStringLiteral("5 No results to write: ") + window.base +
                                     QStringLiteral(".html not written")));
    // The pattern also matches names that go on after .html, so a temporary file left beside the
    // page would appear in the list.
    EXPECT_TRUE(QDir(files.file(QStringLiteral("meeting"))).entryList({QStringLiteral("*.html*")}, QDir::Files) ==
                QStringList{QStringLiteral("run57.html")})
        << "no temporary file is left behind";
}

TEST_F(ResultsSaverTest, WithoutARaceFileOnlyTheDatabaseIsWritten)
{
    window.base.clear();
    EXPECT_TRUE(saver.GuardarResultados());
    EXPECT_EQ(Rows("VUELTA"), 7);
    // With an empty base a relative name would land in the current folder, so that is where the
    // stray file is looked for.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("57.json")));
    EXPECT_TRUE(window.logs.contains(QStringLiteral("4 The session has no race file: its files are not written")));
    EXPECT_TRUE(window.calls.contains(QStringLiteral("Update")));
}

TEST_F(ResultsSaverTest, ClassificationExportByFormatAndSwitch)
{
    // No document is returned when the web output is off, unless the page is forced; the first
    // three checks cover the switch and its one exception.
    EXPECT_FALSE(saver.ExportarClasificacion(ResultsSaver::Json, false)) << "web output off";
    EXPECT_FALSE(saver.ExportarClasificacion(ResultsSaver::Csv, true)) << "only the page can be forced";
    ASSERT_TRUE(saver.ExportarClasificacion(ResultsSaver::Html, true));
    web.WebLive = true;
    struct Case {
        int format;
        QString start;
    };
    // The format numbers run from 0 for the page through JSON and XML to 3 for CSV; 4 is outside
    // the range and returns nothing.
    const Case cases[] = {{0, "<html>"}, {1, "{ \"raceName\""}, {2, "<?xml"}, {3, "pos,racerNumber"}};
    for (const Case &c : cases) {
        const auto doc = saver.ExportarClasificacion(c.format, false);
        ASSERT_TRUE(doc) << c.format;
        EXPECT_TRUE(doc->first().startsWith(c.start)) << c.format;
    }
    EXPECT_FALSE(saver.ExportarClasificacion(4, false));
    // An export that is not forced is the live page, which expects its style sheet beside it.
    EXPECT_TRUE(saver.ExportarClasificacion(0, false)->first().contains(QStringLiteral("href=\"kolvar.css\"")));
}

TEST_F(ResultsSaverTest, WebOutputFolderIsPreparedForItsFormat)
{
    const QString folder = files.file(QStringLiteral("web"));
    // The folder is made here because preparing the output does not create a missing one, as the
    // last case shows.
    QDir().mkpath(folder);
    web.WebLive = true;
    web.WebLiveFile = folder + QStringLiteral("/live.out");
    // The style sheet is copied from the data folder, so the global is pointed at the temporary
    // folder for this test and put back at the end.
    const QString oldData = CarpetaDatos;
    CarpetaDatos = files.folder();
    files.write(QStringLiteral("kolvar.css"), "body { color: red; }");

    web.WebLiveFileFormat = ResultsSaver::Json;
    saver.PrepararSalidaWeb();
    // JSON needs no companion file, so preparing for it leaves the folder empty.
    EXPECT_TRUE(QDir(folder).isEmpty());

    web.WebLiveFileFormat = ResultsSaver::Csv;
    saver.PrepararSalidaWeb();
    // CSV is accompanied by the race information, header and one line, each closed by CR LF.
    EXPECT_EQ(files.read(QStringLiteral("web/raceInfo.csv")),
              QByteArray("class,event,championship,race,heat name,round\r\n"
                         "\"1/10 \"\"Touring\"\"\",\"Spring Cup\",\"Regional\",\"Round 2\",\"Final A\",1\r\n"));

    web.WebLiveFileFormat = ResultsSaver::Html;
    saver.PrepararSalidaWeb();
    EXPECT_EQ(files.read(QStringLiteral("web/kolvar.css")), QByteArray("body { color: red; }"));
    // The source changes while a copy is already in the web folder, so the second call shows that
    // a style sheet adapted by the user would survive.
    files.write(QStringLiteral("kolvar.css"), "body { color: blue; }");
    saver.PrepararSalidaWeb();
    EXPECT_EQ(files.read(QStringLiteral("web/kolvar.css")), QByteArray("body { color: red; }")) << "never overwritten";

    // A folder that does not exist: the copy fails and is only logged.
    web.WebLiveFile = files.file(QStringLiteral("missing/live.html"));
    saver.PrepararSalidaWeb();
    EXPECT_EQ(window.logs.filter(QStringLiteral("4 Cannot copy ")).size(), 1);
    CarpetaDatos = oldData;
}

// Every results page finds its style sheet: the full page of a manager's run the data folder's, three folders up;
// any other full page and the live page a copy beside them.
TEST_F(ResultsSaverTest, ResultPagesFindTheirStyleSheet)
{
    const QString oldData = CarpetaDatos;
    CarpetaDatos = files.file(QStringLiteral("data"));
    files.write(QStringLiteral("data/kolvar.css"), "body { color: red; }");

    // The race file lies three folders below data, so ../../../ from its page leads through event
    // and cup back to data.
    files.write(QStringLiteral("data/cup/event/race/run57.rcf"), "manager: KOLGEST\r\nrun: 57\r\n");
    window.base = files.file(QStringLiteral("data/cup/event/race/run57"));
    ASSERT_TRUE(saver.GuardarResultados());
    EXPECT_TRUE(files.read(QStringLiteral("data/cup/event/race/run57.html")).contains("href=\"../../../kolvar.css\""));
    // A copy here would be of no use, since the page links the one in the data folder.
    EXPECT_FALSE(QFileInfo::exists(files.file(QStringLiteral("data/cup/event/race/kolvar.css"))));

    // This folder is outside the data folder and three steps up would not reach the style sheet,
    // so the page links a local copy that the save has to bring along.
    files.write(QStringLiteral("own/final.rcf"), "manager: KOLGEST\r\nrun: 57\r\n");
    window.base = files.file(QStringLiteral("own/final"));
    ASSERT_TRUE(saver.GuardarResultados());
    EXPECT_TRUE(files.read(QStringLiteral("own/final.html")).contains("href=\"kolvar.css\""));
    EXPECT_EQ(files.read(QStringLiteral("own/kolvar.css")), QByteArray("body { color: red; }"));

    // Web output switched on during a session: the live page's first write brings its style sheet.
    web.WebLive = true;
    web.WebLiveFileFormat = ResultsSaver::Html;
    web.WebLiveFile = files.file(QStringLiteral("web/live.html"));
    // PrepararSalidaWeb has not been called for this folder, so the live write has to supply the
    // style sheet by itself.
    saver.SalidaWebEnVivo();
    EXPECT_TRUE(files.read(QStringLiteral("web/live.html")).contains("href=\"kolvar.css\""));
    EXPECT_EQ(files.read(QStringLiteral("web/kolvar.css")), QByteArray("body { color: red; }"));
    CarpetaDatos = oldData;
}

TEST_F(ResultsSaverTest, LiveResultsFileFollowsTheChosenFormat)
{
    web.WebLive = true;
    web.WebLiveFile = files.file(QStringLiteral("web/live.xml"));
    web.WebLiveFileFormat = ResultsSaver::Xml;
    saver.SalidaWebEnVivo();
    EXPECT_TRUE(files.read(QStringLiteral("web/live.xml")).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    // A live file that cannot be written is logged; the race goes on.
    QDir().mkpath(files.file(QStringLiteral("web/blocked.xml")));
    // The path is taken by a folder, so the write fails; the call must return normally and leave a
    // single log line.
    web.WebLiveFile = files.file(QStringLiteral("web/blocked.xml"));
    saver.SalidaWebEnVivo();
    EXPECT_EQ(window.logs.filter(QStringLiteral("4 Cannot write the live results file")).size(), 1);
}

TEST_F(ResultsSaverTest, PracticePerDriverIsSavedCarByCar)
{
    // A practice by driver takes a different path from a race: one file and one
    // RESULTADO_ENTRENAMIENTO row for each of the three cars, and no update to the manager.
    window.perDriver = true;
    window.practiceFolder = files.file(QStringLiteral("practice"));
    saver.BtnGrabarClick(false);
    EXPECT_FALSE(window.unsaved);
    EXPECT_EQ(QDir(window.practiceFolder).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(db.Entero(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_ENTRENAMIENTO")), 3);
    EXPECT_FALSE(window.calls.contains(QStringLiteral("Update")));
}

TEST_F(ResultsSaverTest, SaveButtonAsksForARaceFileWhenTheSessionHasNone)
{
    // An empty base means that no race file has been chosen, which is what makes the button ask.
    window.base.clear();
    saver.BtnGrabarClick(true);  // -practice: nothing is saved
    EXPECT_TRUE(window.calls.isEmpty());
    saver.BtnGrabarClick(false);
    // askedFile is still empty, so the dialog counts as cancelled: the question is the only call
    // recorded and no lap is stored.
    EXPECT_EQ(window.calls, QStringList{"PedirFicheroCarrera"});
    EXPECT_EQ(Rows("VUELTA"), 0);
    // Now the dialog has an answer, and the same click goes on to save under the new base name.
    window.askedFile = files.file(QStringLiteral("chosen.rcf"));
    saver.BtnGrabarClick(false);
    EXPECT_EQ(Rows("VUELTA"), 7);
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("chosen.html"))));
}

TEST(ResultsSaverFiles, TextFilesInBothForms)
{
    testsupport::TempDir dir;
    // The first form is plain UTF-8 with nothing before or after the text, so Ñ takes two bytes
    // and the file ends with the brace.
    ResultsSaver::GrabarTextoArchivo(dir.file(QStringLiteral("a.json")), QStringLiteral("{ \"n\": \"Ñ\" }"), true);
    EXPECT_EQ(dir.read(QStringLiteral("a.json")), QByteArray("{ \"n\": \"\xC3\x91\" }"));
    ResultsSaver::GrabarTextoArchivo(dir.file(QStringLiteral("b.txt")), QStringLiteral("x"), false);
    // The second form is UTF-16 with a byte-order mark and a line end: two bytes each for the
    // mark, x, CR and LF make 8. The length is given because the text contains zero bytes, at
    // which QByteArray would otherwise stop.
    EXPECT_EQ(dir.read(QStringLiteral("b.txt")), QByteArray("\xFF\xFEx\0\r\0\n\0", 8));
}

// The race JSON goes to its file a car at a time: the bytes of the whole document in UTF-8 (the golden file's), and
// a file that cannot be replaced is left as it was.
TEST(ResultsSaverFiles, TheRaceJsonIsWrittenACarAtATime)
{
    testsupport::TempDir dir;
    // Built without services, since these checks need only the race in memory and no database.
    RaceFixture race;
    const QString json = dir.file(QStringLiteral("57.json"));
    ResultsSaver::GrabarJSON(json, ResultExports(race.Datos()));
    QFile golden(livetest::Fixture(QStringLiteral("57.json")));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(dir.read(QStringLiteral("57.json")), golden.readAll());

    // Characters that take more than one byte and ones that need escaping are put into both a car
    // and the heading, so the text written in parts has to match the whole document there too.
    race.bob->SetNombre(livetest::NombreDificil);
    race.config.description = QStringLiteral("Ñandú \"A\"");
    const ResultExports documentos(race.Datos());
    ResultsSaver::GrabarJSON(json, documentos);
    EXPECT_EQ(dir.read(QStringLiteral("57.json")), documentos.JSONCarrera().toUtf8());

    // A disk that takes no more than a few bytes of it.
    const QByteArray antes = dir.read(QStringLiteral("57.json"));
    {
        // The limit holds only inside this block, so reading the file back and listing the folder
        // afterwards are not affected by it.
        testsupport::FileSizeLimit lleno(100);
        EXPECT_THROW(ResultsSaver::GrabarJSON(json, ResultExports(race.Datos())), platform::FileError);
    }
    EXPECT_EQ(dir.read(QStringLiteral("57.json")), antes);
    // The partly written text must be gone as well, leaving the earlier file alone in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("57.json")}) << "nothing left behind";
}
