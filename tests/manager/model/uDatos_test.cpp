/*
 * Checks how TDatos opens, creates or refuses the manager's database and what it then leaves in
 * its own lists, in the main window and in globals such as PuntuacionGeneral, Paises and MaxTQ.
 * ManagerFolder supplies the data folder and the settings, which have to be written before Open or
 * Setup because TDatos reads them while it is built. VentanaRegistro records the calls to the
 * window, and ScriptedPrompt answers the questions and keeps their texts. The globals outlive a
 * TDatos, so a test has to open its own before it reads them.
 */
#include "uDatos.h"

#include "DamagedDatabase.h"
#include "DatosTestSupport.h"
#include "ScriptedPrompt.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uClases.h"

#include <QRegularExpression>

using namespace manager;
using testsupport::ManagerFolder;

namespace {

// A main window that records what the data module asked of it.
class VentanaRegistro : public TDatosVentana {
public:
    void ActualizarTitulo(const QString &carpeta) override { titulo = carpeta; }
    void CargarRecientes(platform::IniFile &) override { recientes = true; }
    void CargarIdiomas(platform::IniFile &) override { idiomas = true; }
    // The fields start out false, so a true one shows that the call was made.
    void MarcarValidacionAutomatica(bool marcado) override { validacion = marcado; }
    QString titulo;
    bool recientes = false, idiomas = false, validacion = false;
};

// Keeps the order of the list, so a comparison checks the order offered to the user as well as the
// codes.
QList<int> Codigos(const TListaCodigos &lista)
{
    QList<int> codigos;
    for (const auto &i : lista)
        codigos << i.codigo;
    return codigos;
}

}  // namespace

TEST(TDatos, OpensTheDatabaseTheTimingProgramCreated)
{
    ManagerFolder folder;
    folder.CreateDatabase();
    VentanaRegistro ventana;
    timing::TClases clases;
    TDatosSetup setup = folder.Setup(&ventana);
    // TDatos gets plain pointers to the window and the classes, so both are declared before it and
    // outlive it.
    setup.clases = &clases;
    TDatos datos(setup);

    ASSERT_TRUE(datos.Abierta());
    EXPECT_EQ(datos.Carpeta(), folder.DataFolder());
    EXPECT_EQ(ventana.titulo, folder.DataFolder());
    EXPECT_TRUE(ventana.recientes && ventana.idiomas && ventana.validacion);
    // Compared in canonical form, since the temporary folder may be reached through a symbolic
    // link and the same file would then have two spellings.
    EXPECT_EQ(QFileInfo(datos.RutaBD()).canonicalFilePath(), QFileInfo(folder.DatabasePath()).canonicalFilePath());
    // The lists come from the seeded database: scoring table 2 and the countries.
    EXPECT_GT(PuntuacionGeneral.Count(), 0);
    // Checks that the list in memory holds the right table: its points for first place must equal
    // those asked for by table and position.
    EXPECT_EQ(PuntuacionGeneral.PuntosDe(1), datos.PuntosPosicion(2, 1));
    EXPECT_FALSE(Paises.GetNombre(QStringLiteral("ES")).isEmpty());
    EXPECT_GE(clases.Count(), 1);
    // Code 4 comes before 3 on purpose of the list's own order, so sorting by code would fail
    // here.
    EXPECT_EQ(Codigos(datos.FormatosCarrera), (QList<int>{0, 1, 2, 4, 3}));
    EXPECT_EQ(Codigos(datos.OrdenesSalida), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Codigos(datos.TiposSalida), (QList<int>{0, 1}));
    EXPECT_EQ(Codigos(datos.TiposClasificacion), (QList<int>{0, 1}));
}

TEST(TDatos, ReadsItsSettings)
{
    struct Ajuste {
        const char *seccion, *clave, *valor;
    };
    // What the globals must hold once a folder with the settings in ini has been opened; an empty
    // ini gives the defaults.
    struct Caso {
        const char *nombre;
        QList<Ajuste> ini;
        bool autoValidacion, rankingAscendente, modoSlot, detectorPropio;
        int maxTQ, siguiente;
        bool conflictosVacios;
    };
    // Either key of a pair is enough: slot mode comes on with Activar or with Manager, and the
    // detector with QUINX or QUINX_USB. The last row gives each of its keys a value unlike the
    // default, for instance 40 against 100 for Max_TQ, so a key that is not read shows.
    const Caso casos[] = {
        {"defaults", {}, true, false, false, false, 100, 0, true},
        {"slot for the manager only", {{"SLOT", "Activar", "0"}, {"SLOT", "Manager", "1"}}, true, false, true, false, 100, 0, true},
        {"slot", {{"SLOT", "Activar", "1"}}, true, false, true, false, 100, 0, true},
        {"usb detector alone", {{"QUINX", "Activar", "0"}, {"QUINX_USB", "Activar", "1"}}, true, false, false, true, 100, 0, true},
        {"parallel detector", {{"QUINX", "Activar", "1"}}, true, false, false, true, 100, 0, true},
        {"every value set",
         {{"CONFIGURACION", "AutoValidacion", "0"}, {"CONFIGURACION", "RankingAscendente", "1"},
          {"MONITOR", "Max_TQ", "40"}, {"CONFIGURACION", "TiempoSiguienteCarrera", "90"},
          {"CONFIGURACION", "MostrarConflictosVacios", "0"}},
         false, true, false, false, 40, 90, false},
    };
    for (const auto &c : casos) {
        // A new folder for each row keeps the settings of one from reaching the next. The globals
        // do carry over, so a row expecting false after one that left true, as with slot mode in
        // the fourth, also checks that opening sets them afresh.
        ManagerFolder folder;
        folder.CreateDatabase();
        for (const auto &a : c.ini)
            folder.Set(QLatin1String(a.seccion), QLatin1String(a.clave), QLatin1String(a.valor));
        VentanaRegistro ventana;
        auto datos = folder.Open(&ventana);
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(AutoValidacion, c.autoValidacion);
        EXPECT_EQ(ventana.validacion, c.autoValidacion);
        EXPECT_EQ(RankingAscendente, c.rankingAscendente);
        EXPECT_EQ(ModoSlotActivo, c.modoSlot);
        EXPECT_EQ(DetectorPropioActivo, c.detectorPropio);
        EXPECT_EQ(MaxTQ, c.maxTQ);
        EXPECT_EQ(TiempoSiguienteCarrera, c.siguiente);
        EXPECT_EQ(MostrarConflictosVacios, c.conflictosVacios);
    }
}

TEST(TDatos, DataFolderFallsBackToTheDefault)
{
    ManagerFolder folder;
    folder.CreateDatabase();
    testsupport::TempDir otra;
    // The other folder gets its database beforehand, so opening it raises no question about
    // creating one.
    ManagerFolder::CreateWithTiming(otra.path());
    // The rows share one folder and its settings, so "not set" has to come first: once a later row
    // writes the key, it stays written. A folder that does not exist counts as not set, and a
    // trailing slash is dropped from the path reported.
    const struct {
        const char *nombre;
        QString valor;
        QString esperada;
    } casos[] = {
        {"not set", QString(), folder.DataFolder()},
        {"missing folder", folder.dir.file(QStringLiteral("no-such-folder")), folder.DataFolder()},
        {"another folder", otra.path(), otra.path()},
        {"another folder with a trailing slash", otra.folder(), otra.path()},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        if (!c.valor.isNull())
            folder.Set(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), c.valor);
        auto datos = folder.Open();
        EXPECT_EQ(datos->Carpeta(), c.esperada);
        EXPECT_TRUE(datos->Abierta());
    }
}

// In the default folder a missing database is simply made, and it comes with its countries;
// AbrirBD on another folder asks first.
TEST(TDatos, CreatesTheDefaultDatabaseWhenMissing)
{
    ManagerFolder folder;
    auto datos = folder.Open();
    ASSERT_TRUE(datos->Abierta());
    EXPECT_TRUE(QFileInfo::exists(folder.DatabasePath()));
    EXPECT_GT(Paises.Count(), 0);
}

TEST(TDatos, AnotherFolderIsCreatedOnlyWhenTheUserAgrees)
{
    ManagerFolder folder;
    folder.CreateDatabase();
    auto datos = folder.Open();
    testsupport::TempDir otra;
    {
        testsupport::ScriptedPrompt prompt{platform::Button::No};
        // The refusal leaves as an exception and must happen before the current connection is
        // given up, which the checks below confirm.
        EXPECT_THROW(datos->AbrirBD(otra.path()), platform::FileError);
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_FALSE(QFileInfo::exists(otra.file(QStringLiteral("kolvar.db"))));
        // The connection open before stays.
        ASSERT_TRUE(datos->Abierta());
        EXPECT_EQ(QFileInfo(datos->RutaBD()).canonicalFilePath(), QFileInfo(folder.DatabasePath()).canonicalFilePath());
    }
    // A new prompt, made after the first has gone out of scope, so the Yes answers this call.
    testsupport::ScriptedPrompt prompt{platform::Button::Yes};
    datos->AbrirBD(otra.path(), QString());
    EXPECT_EQ(datos->RutaBD(), otra.file(QStringLiteral("kolvar.db")));
}

TEST(TDatos, ADatabaseThatDoesNotOpenLeavesEmptyGlobals)
{
    ManagerFolder folder;
    folder.CreateDatabase();
    { auto datos = folder.Open(); }
    // Shows that the globals were filled, so the zeros below come from clearing them and not from
    // never having loaded anything.
    ASSERT_GT(Paises.Count(), 0);

    // Not a database of ours, at the default path: reported, never replaced.
    QFile::remove(folder.DatabasePath());
    // Plain text without SQLite's file header, so the file exists but cannot be read as a
    // database. That is a different case from a missing file, which would be created.
    const QByteArray basura("this is not a database file at all, only text that someone saved here\n");
    folder.dir.write(QStringLiteral("Datos/kolvar.db"), basura);
    testsupport::ScriptedPrompt prompt;
    VentanaRegistro ventana;
    // A failed opening does not throw here: the object is built all the same, and callers have to
    // ask Abierta.
    auto datos = folder.Open(&ventana);
    EXPECT_FALSE(datos->Abierta());
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_TRUE(prompt.shown[0].text.contains(folder.DatabasePath()));
    EXPECT_EQ(PuntuacionGeneral.Count(), 0);
    // Asking an empty table for points is allowed and gives 0.
    EXPECT_EQ(PuntuacionGeneral.PuntosDe(1), 0);
    EXPECT_EQ(Paises.Count(), 0);
    // The formats do not depend on the database, so the list is complete even without one; the
    // window also gets its recent files.
    EXPECT_EQ(datos->FormatosCarrera.size(), 5);
    EXPECT_TRUE(ventana.recientes);
    EXPECT_EQ(folder.dir.read(QStringLiteral("Datos/kolvar.db")), basura);
}

TEST(TDatos, ADamagedDatabaseIsCopiedAndTheOperatorChoosesWithAShortQuestion)
{
    for (const auto answer : {platform::Button::No, platform::Button::Yes}) {
        SCOPED_TRACE(answer == platform::Button::Yes ? "yes" : "no");
        ManagerFolder folder;
        folder.CreateDatabase();
        // Filled in the block below and used after it, when the connection is closed and the file
        // can be altered from outside.
        qint64 root = 0, pageSize = 0;
        {
            // 6,000 laps, the log checkpointed into the file, then one of the lap table's leaf pages damaged.
            platform::SqlConnectionSettings s;
            s.databaseName = folder.DatabasePath();
            platform::SqlConnection c(s, QStringLiteral("fill"));
            c.Open();
            // One recursive query makes all the laps, with driver numbers 0 to 19 in turn. That
            // many rows do not fit in a single page, so the table's root only points to others and
            // there are separate leaf pages to damage.
            platform::SqlExec(c.Database(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM "
                                                           "n WHERE i<6000) INSERT INTO VUELTA (carrera_id, piloto_id, "
                                                           "vuelta, tiempo_vuelta) SELECT 57, i % 20, i, 20000 FROM n"));
            // SQLite records the page where each table's tree starts; together with the page size
            // this locates the table inside the file.
            root = platform::SqlInteger(c.Database(), QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='VUELTA'"));
            pageSize = platform::SqlInteger(c.Database(), QStringLiteral("PRAGMA page_size"));
            // Pages still in the log would be read from there in place of the file's, and the
            // damage would go unnoticed.
            platform::SqlScalar(c.Database(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        ASSERT_TRUE(testsupport::DamageLeafPage(folder.DatabasePath(), root, pageSize));
        // Taken after the damage and before opening, so it is the state the file must keep if the
        // operator says No.
        const QByteArray damaged = folder.dir.read(QStringLiteral("Datos/kolvar.db"));
        testsupport::ScriptedPrompt prompt{answer};
        auto datos = folder.Open();
        // At least one box, as a Yes may lead to more; the damage question has to be the first.
        ASSERT_GE(prompt.shown.size(), 1);
        const platform::PromptRequest &pregunta = prompt.shown[0];
        EXPECT_EQ(pregunta.kind, platform::PromptKind::Warning);
        EXPECT_EQ(pregunta.buttons, (QList<platform::Button>{platform::Button::Yes, platform::Button::No}));
        EXPECT_TRUE(pregunta.text.contains(QStringLiteral("está dañada"))) << pregunta.text;
        EXPECT_TRUE(pregunta.text.contains(QStringLiteral("fallos más, en el registro"))) << pregunta.text;
        // Damage can produce a long list of failures. The question shows some, names the log for
        // the others and stays short enough to read in a message box.
        EXPECT_LT(pregunta.text.size(), 700) << pregunta.text;
        // A copy as it was found, beside the database.
        const QStringList copias = QDir(folder.DataFolder()).entryList({QStringLiteral("*.bak")}, QDir::Files);
        // Made whatever the answer, so the file as found is kept even when the operator goes on.
        ASSERT_EQ(copias.size(), 1);
        EXPECT_TRUE(pregunta.text.contains(QDir(folder.DataFolder()).filePath(copias[0])));
        if (answer == platform::Button::No) {
            EXPECT_FALSE(datos->Abierta());
            EXPECT_EQ(prompt.shown.size(), 1) << "no second box";
            EXPECT_EQ(folder.dir.read(QStringLiteral("Datos/kolvar.db")), damaged) << "nothing written";
        }
    }
}

TEST(TDatos, ClubsAreListedOnceWhateverTheirCase)
{
    ManagerFolder folder;
    folder.CreateDatabase();
    {
        // Serves only to open a connection to the other folder's database; both are gone at the
        // end of the block, before TDatos opens the file.
        testsupport::DatabaseFolder dummy;
        auto c = dummy.Open(folder.DatabasePath());
        for (const char *club : {"Slot Norte", "slot norte", "Radio Sur"})
            platform::SqlExec(c->Database(), QStringLiteral("INSERT INTO PILOTO (nombre, club) VALUES ('x', :c)"),
                              {{QStringLiteral(":c"), QLatin1String(club)}});
        // A driver without a club must not add a blank entry to the list.
        platform::SqlExec(c->Database(), QStringLiteral("INSERT INTO PILOTO (nombre, club) VALUES ('y', NULL)"));
    }
    auto datos = folder.Open();
    // A copy, so sorting it leaves the list inside datos as it was loaded.
    QStringList clubes = datos->Clubes;
    clubes.sort(Qt::CaseInsensitive);
    ASSERT_EQ(clubes.size(), 2);
    EXPECT_EQ(clubes.first(), QStringLiteral("Radio Sur"));
    // Either spelling may be the one kept, so the comparison ignores case.
    EXPECT_EQ(clubes.last().compare(QStringLiteral("slot norte"), Qt::CaseInsensitive), 0);
    // Adding follows the same rule as loading: a club already listed in another case is not added
    // again.
    datos->AnadirClub(QStringLiteral("RADIO SUR"));
    EXPECT_EQ(datos->Clubes.size(), 2);
}
