/*
 * Exercises the export of a data folder and its SQLite database to a zip archive, the import of
 * such an archive over live data, and what a later start does with an import that was cut short.
 * The usual path is to export from the fixture's folder, change the live rows or files so that
 * they differ from the archive, import, and compare. Comparisons rest on two snapshots taken
 * before the import: Volcado turns a database into text and Ficheros maps relative paths to
 * contents. Archives that the exporter would not produce are built with ArchivoCrudo. The last
 * test works on folder paths alone, without a database.
 */
#include "ArchivoDatos.h"

#include "DatosTestSupport.h"
#include "RuntimeFolder.h"
#include "SingleInstance.h"
#include "SqlBackup.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "ZipArchive.h"
#include "ZipFaults.h"
#include "uDataModel.h"

#include <QDirIterator>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <zip.h>

#include <sys/stat.h>

using namespace manager;
using platform::SqlExec;
using platform::SqlInteger;

namespace {

// Every row of every table, as text: two databases with equal dumps hold the same data.
QString Volcado(const QSqlDatabase &db)
{
    // The CREATE statements go in first, then the rows, so a changed column definition also makes
    // two dumps differ. A table T with one column and one row gives the line "T|de otro programa".
    QStringList lineas;
    // Ordering by name makes the dump independent of the order in which the tables were created,
    // which may differ between a migrated or restored database and its source.
    platform::SqlQuery tablas(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name"));
    tablas.Exec();
    QStringList nombres;
    while (tablas.Next()) {
        nombres << tablas.Value(0).toString();
        lineas << tablas.Value(1).toString();
    }
    for (const QString &tabla : std::as_const(nombres)) {
        QSqlQuery q(db);
        // The quotes let a table name that is also an SQL keyword through. Without a fixed row
        // order SQLite may return equal tables in different orders, and the text comparison would
        // fail.
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(tabla));
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                campos << q.value(i).toString();
            // NULL and empty text both end up as an empty field here, so the dump does not tell
            // them apart.
            lineas << tabla + QLatin1Char('|') + campos.join(QLatin1Char('|'));
        }
    }
    return lineas.join(QLatin1Char('\n'));
}

// Every row of the database file `ruta`, read through a connection of its own.
QString VolcadoDe(const QString &ruta)
{
    // The connection has to outlive the dump; Volcado returns a finished string, so nothing refers
    // to the connection after the return.
    auto c = testsupport::DatabaseFolder().Open(ruta);
    return Volcado(c->Database());
}

// The files below a folder with their contents, by relative path; the database files and the copies that imports
// keep left out.
QMap<QString, QByteArray> Ficheros(const QString &carpeta)
{
    // The pattern has no end anchor, so whatever follows the two groups of digits is left out too:
    // the copy itself and any companion file that SQLite puts beside it.
    static const QRegularExpression copia(QStringLiteral("^kolvar-\\d{8}-\\d{6}"));
    QMap<QString, QByteArray> mapa;
    // With the hidden flag the walk also enters folders whose name begins with a dot, so a work
    // folder left behind with files in it shows up as a difference.
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(carpeta).relativeFilePath(f);
        // The path is relative to the data folder, so the prefix covers kolvar.db and its -wal and
        // -shm at the root, while a file such as GT/kolvar.db would stay in the map.
        if (rel.startsWith(QStringLiteral("kolvar.db")) || copia.match(rel).hasMatch())
            continue;
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        mapa.insert(rel, file.readAll());
    }
    return mapa;
}

// An archive with the given entries, written through libzip so that any name and a link can be stored.
void ArchivoCrudo(const QString &ruta, const QList<QPair<QString, QByteArray>> &entradas, const QString &enlace = {})
{
    int error = 0;
    // Truncating starts from an empty archive whatever is at the path, which lets the tests that
    // loop over cases write the same file name again and again.
    zip_t *z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    // An ASSERT leaves this function only, not the test that called it; it also requires the
    // function to return void.
    ASSERT_NE(z, nullptr);
    auto agregar = [&](const QString &nombre, const QByteArray &datos) {
        // libzip reads the data when the archive is closed, after this lambda has returned, so it
        // gets a heap copy. The last argument of zip_source_buffer hands the copy over, and libzip
        // releases it with free, hence malloc and not new. At least one byte is asked for so that
        // an empty entry has a buffer too.
        void *copia = malloc(std::size_t(std::max<qsizetype>(datos.size(), 1)));
        memcpy(copia, datos.constData(), std::size_t(datos.size()));
        zip_source_t *s = zip_source_buffer(z, copia, zip_uint64_t(datos.size()), 1);
        // The name goes in as given, with its "..", backslashes or drive letter. The result is the
        // index of the entry, or -1 on failure; without the overwrite flag a repeated name is such
        // a failure.
        return zip_file_add(z, nombre.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    };
    for (const auto &[nombre, datos] : entradas)
        ASSERT_GE(agregar(nombre, datos), 0) << nombre.toStdString();
    if (!enlace.isEmpty()) {
        const zip_int64_t i = agregar(enlace, QByteArrayLiteral("/etc/passwd"));
        // A link in a zip is an entry whose contents are the target and whose Unix mode says link.
        // The mode sits in the upper 16 bits of the external attributes: S_IFLNK | 0777 is 0xA1FF,
        // which becomes 0xA1FF0000 after the shift.
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // libzip writes the file at this point; until the close succeeds there is no archive on disk
    // to import.
    ASSERT_EQ(zip_close(z), 0);
}

QByteArray Leer(const QString &fichero)
{
    // A file that cannot be opened and an empty one both give an empty array, so a caller that
    // depends on the contents has to check them, as the tests do with the logs they read.
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The copies of the database that imports replaced, in a data folder.
QStringList CopiasAnteriores(const QString &carpeta)
{
    // Here the pattern is anchored at both ends, so companions of a copy do not count. The
    // optional group admits a number after the time, as in a name that ends in "-2.db".
    return QDir(carpeta).entryList(QDir::Files | QDir::Hidden)
        .filter(QRegularExpression(QStringLiteral("^kolvar-\\d{8}-\\d{6}(-\\d+)?\\.db$")));
}

// Fixture with one race of two files, one of them in a subfolder, and two drivers in the database.
// The base class supplies the data folder, the open manager and its connection; the tests add
// their archives in a folder apart.
class ArchivoDatos : public testsupport::ManagerDatabaseTest {
protected:
    void SetUp() override
    {
        // The base has to go first: the lines below already use its data folder and its
        // connection.
        ManagerDatabaseTest::SetUp();
        // Three components below the data folder, with a letter outside ASCII, so that entry names
        // have to survive the way into the zip and back.
        carrera = QDir(folder.DataFolder()).filePath(QStringLiteral("GT/Liga Ñ/Carrera 1"));
        QDir().mkpath(carrera + QStringLiteral("/web"));
        QFile f(carrera + QStringLiteral("/carrera.xml"));
        f.open(QIODevice::WriteOnly);
        f.write("<carrera/>");
        // Closing flushes the buffered bytes to disk; the second file is closed by its destructor
        // at the end of this function, before a test body reads it.
        f.close();
        QFile g(carrera + QStringLiteral("/web/clasificacion.html"));
        g.open(QIODevice::WriteOnly);
        g.write("<html/>");
        // The doubled quote is SQL for a single one: the stored name is O'Neil. A dump or a copy
        // that mishandled quotes would lose that row.
        SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre, club) VALUES ('Ana', 'Club'), ('O''Neil', 'Club')"));
    }

    // Reads the entry at the root of the archive; a database stored below a folder would not be
    // found under this name.
    QByteArray BaseDatosDe(const QString &zip) { return platform::ZipArchive::Leer(zip, QStringLiteral("kolvar.db")); }

    // The rows and files are those of before, and nothing is left beside the data.
    void SinCambios(const QString &antes, const QMap<QString, QByteArray> &ficheros, const char *que)
    {
        // These are EXPECT checks so that one failure still reports the other two, with the name
        // of the case in the message.
        EXPECT_EQ(Volcado(db()), antes) << que;
        EXPECT_EQ(Ficheros(folder.DataFolder()), ficheros) << que;
        // The listing catches what Ficheros cannot see: empty folders left behind and dated copies
        // of the database, which it skips. The -shm and -wal files belong in it because the
        // fixture's connection is open in write-ahead mode.
        EXPECT_EQ(QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("GT"), QStringLiteral("kolvar.db"), QStringLiteral("kolvar.db-shm"),
                               QStringLiteral("kolvar.db-wal")}))
            << que;
    }

    QString carrera;
    // Archives and extracted copies go here and not into the data folder, where they would upset
    // the comparisons of files and of the folder listing.
    testsupport::TempDir salida;
};

// The number says how many parents stay with the last component: 2 keeps three components,
// GT/Liga/Carrera. A trailing slash does not count as a component, backslashes come out as
// slashes, a path with fewer components than asked for is returned whole, and 0 returns the path
// unchanged, not just its last name.
TEST(RutaRelativa, KeepsTheLastComponents)
{
    struct Caso {
        QString carpeta;
        int niveles;
        QString esperada;
    } casos[] = {
        {QStringLiteral("/d/Datos/GT/Liga/Carrera"), 2, QStringLiteral("GT/Liga/Carrera")},
        {QStringLiteral("/d/Datos/GT/Liga/"), 1, QStringLiteral("GT/Liga")},
        {QStringLiteral("C:\\Datos\\GT\\Liga"), 1, QStringLiteral("GT/Liga")},
        {QStringLiteral("Liga"), 1, QStringLiteral("Liga")},
        {QStringLiteral("/d/Datos/GT"), 0, QStringLiteral("/d/Datos/GT")},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RutaRelativa(c.carpeta, c.niveles), c.esperada) << c.carpeta.toStdString();
}

TEST_F(ArchivoDatos, ARaceArchiveHoldsItsFolderBelowTheDataFolderAndTheDatabase)
{
    const QString zip = salida.file(QStringLiteral("Liga-Carrera.zip"));
    QList<int> avance;
    QStringList pasos;
    // With 2 levels the entries begin at GT, the grandparent of the race's folder, so an import
    // can put them in the same place below another data folder.
    ExportarArchivo(db(), carrera, 2, zip, [&](int p, const QString &f) {
        avance << p;
        // Progress may be reported without a file name; such calls count for the percentage but
        // not as a step.
        if (!f.isEmpty())
            pasos << f;
    });
    QStringList entradas = platform::ZipArchive::Entradas(zip);
    // The order of the entries in the zip is not part of what is promised, so the names are sorted
    // before the comparison.
    entradas.sort();
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml"),
                                     QStringLiteral("GT/Liga Ñ/Carrera 1/web/clasificacion.html"),
                                     QStringLiteral("kolvar.db")}));
    EXPECT_TRUE(pasos.contains(QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml")));
    EXPECT_EQ(avance.last(), 100);

    // The copied database is whole and holds the rows, also those still in the write-ahead log.
    const QString copia = salida.write(QStringLiteral("copia.db"), BaseDatosDe(zip));
    platform::SqlConnectionSettings s;
    s.databaseName = copia;
    platform::SqlConnection c(s, QStringLiteral("check"));
    c.Open();
    EXPECT_EQ(platform::SqlScalar(c.Database(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    EXPECT_EQ(SqlInteger(c.Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='O''Neil'")), 1);
    // Nothing is left beside the archive.
    EXPECT_EQ(QDir(salida.path()).entryList({QStringLiteral("*"), QStringLiteral(".*")},
                                            QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .filter(QRegularExpression(QStringLiteral("^(?!copia)"))),
              QStringList{QStringLiteral("Liga-Carrera.zip")});
}

TEST_F(ArchivoDatos, ExportingIntoAnExistingArchiveUpdatesIt)
{
    const QString zip = salida.file(QStringLiteral("a.zip"));
    ExportarArchivo(db(), carrera, 2, zip);
    // A sibling of the first race, so the two exports share the prefix GT/Liga Ñ and differ in the
    // last component.
    const QString otra = QDir(folder.DataFolder()).filePath(QStringLiteral("GT/Liga Ñ/Carrera 2"));
    QDir().mkpath(otra);
    QFile f(otra + QStringLiteral("/carrera.xml"));
    f.open(QIODevice::WriteOnly);
    f.write("<dos/>");
    f.close();
    SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Bea')"));

    // Another race's folder joins the archive; the first race's entries stay, the database is the new one.
    ExportarArchivo(db(), otra, 2, zip);
    QStringList entradas = platform::ZipArchive::Entradas(zip);
    entradas.sort();
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml"),
                                     QStringLiteral("GT/Liga Ñ/Carrera 1/web/clasificacion.html"),
                                     QStringLiteral("GT/Liga Ñ/Carrera 2/carrera.xml"), QStringLiteral("kolvar.db")}));
    // The second export did not touch this entry: it is read back with its contents, not just
    // found by name.
    EXPECT_EQ(platform::ZipArchive::Leer(zip, QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml")), "<carrera/>");
    const QString copia = salida.write(QStringLiteral("copia.db"), BaseDatosDe(zip));
    auto c = testsupport::DatabaseFolder().Open(copia);
    EXPECT_EQ(SqlInteger(c->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Bea'")), 1);

    // The exported folder's entries are the folder as it is now: a file deleted since goes, a changed one is new.
    ASSERT_TRUE(QFile::remove(carrera + QStringLiteral("/web/clasificacion.html")));
    // Opening for writing alone truncates the file, so nothing of the earlier contents remains
    // after the shorter or longer new text.
    QFile g(carrera + QStringLiteral("/carrera.xml"));
    g.open(QIODevice::WriteOnly);
    g.write("<nueva/>");
    g.close();
    // Replacement is by folder: the entries below Carrera 1 are dropped and written anew, which is
    // how the deleted page disappears, while those below Carrera 2 are left alone.
    ExportarArchivo(db(), carrera, 2, zip);
    entradas = platform::ZipArchive::Entradas(zip);
    entradas.sort();
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml"),
                                     QStringLiteral("GT/Liga Ñ/Carrera 2/carrera.xml"), QStringLiteral("kolvar.db")}));
    EXPECT_EQ(platform::ZipArchive::Leer(zip, QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml")), "<nueva/>");
}

TEST_F(ArchivoDatos, AnExistingFileThatIsNoArchiveIsLeftAsItWas)
{
    const QString zip = salida.write(QStringLiteral("notas.zip"), "no soy un zip");
    // Any exception will do here; what matters is that the file at the target keeps its bytes.
    EXPECT_ANY_THROW(ExportarArchivo(db(), carrera, 2, zip));
    EXPECT_EQ(salida.read(QStringLiteral("notas.zip")), "no soy un zip");
    // A listing of the whole folder, hidden names included, also shows a half-written temporary
    // archive if the failed export left one.
    EXPECT_EQ(QDir(salida.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notas.zip")});
}

TEST_F(ArchivoDatos, ARoundTripIntoAnotherDataFolderGivesTheSameDataAndFiles)
{
    const QString zip = salida.file(QStringLiteral("liga.zip"));
    // The league lies one level higher than a race, so 1 is enough to make the entries begin at GT
    // again.
    ExportarArchivo(db(), QDir(folder.DataFolder()).filePath(QStringLiteral("GT/Liga Ñ")), 1, zip);

    // A second, separate data folder with a database of its own plays the other PC.
    testsupport::ManagerFolder otro;
    otro.CreateDatabase();
    auto destino = otro.Open();
    ASSERT_TRUE(destino->Abierta());
    // Another manager with the database open sees the restored rows.
    auto vecino = testsupport::DatabaseFolder().Open(otro.DatabasePath());
    // The neighbour reads before the import as well, so the 1 found afterwards can only come from
    // the import.
    ASSERT_EQ(SqlInteger(vecino->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 0);
    // A file of the destination that the archive also holds is replaced; others stay.
    QDir().mkpath(otro.DataFolder() + QStringLiteral("/GT/Liga Ñ/Carrera 1"));
    QFile viejo(otro.DataFolder() + QStringLiteral("/GT/Liga Ñ/Carrera 1/carrera.xml"));
    viejo.open(QIODevice::WriteOnly);
    viejo.write("vieja");
    viejo.close();

    ImportarArchivo(destino->DB(), destino->Carpeta(), zip);
    EXPECT_EQ(Volcado(destino->DB()), Volcado(db()));
    // The two maps can be equal because the destination's one file is also in the archive; a file
    // of its own would stay and make them differ.
    EXPECT_EQ(Ficheros(otro.DataFolder()), Ficheros(folder.DataFolder()));
    // The neighbour was connected all along. It sees the new rows because they were written into
    // the database it has open; had the file been swapped for another, an open connection could
    // have gone on reading the old one.
    EXPECT_EQ(SqlInteger(vecino->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
    EXPECT_EQ(platform::SqlScalar(destino->DB(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(ArchivoDatos, UnsafeArchivesAreRefusedAndNothingIsWritten)
{
    // A real database taken from a real export, so that a case which carries it at the root is
    // refused for its entry name or its link and not for its database.
    const QByteArray base = [&] {
        const QString zip = salida.file(QStringLiteral("bueno.zip"));
        ExportarArchivo(db(), carrera, 2, zip);
        return BaseDatosDe(zip);
    }();
    // The forbidden entry stands before the database in the first case and after it in others, so
    // the refusal cannot depend on the order. In "GT/../../x" the path starts out inside the data
    // folder and climbs out of it later.
    struct Caso {
        const char *que;
        QList<QPair<QString, QByteArray>> entradas;
        QString enlace;
    } casos[] = {
        {"a parent folder", {{QStringLiteral("../x"), "x"}, {QStringLiteral("kolvar.db"), base}}, {}},
        {"a parent folder inside", {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("GT/../../x"), "x"}}, {}},
        {"backslashes", {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("GT\\..\\..\\x"), "x"}}, {}},
        {"an absolute path", {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("/tmp/x"), "x"}}, {}},
        {"a drive letter", {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("C:/x"), "x"}}, {}},
        {"a symbolic link", {{QStringLiteral("kolvar.db"), base}}, QStringLiteral("GT/enlace")},
        {"no database", {{QStringLiteral("GT/a.txt"), "x"}}, {}},
        {"the database below the root", {{QStringLiteral("GT/kolvar.db"), base}}, {}},
    };
    // The archive still holds this driver. Without the deletion an import that went through would
    // leave the same rows as before and the comparison would not notice it.
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
    const QString antes = Volcado(db());
    const auto ficheros = Ficheros(folder.DataFolder());
    for (const Caso &c : casos) {
        const QString zip = salida.file(QStringLiteral("malo.zip"));
        ArchivoCrudo(zip, c.entradas, c.enlace);
        EXPECT_THROW(ImportarArchivo(db(), datos->Carpeta(), zip), ArchivoRechazado) << c.que;
        SinCambios(antes, ficheros, c.que);
    }
    // This place lies outside the data folder, where SinCambios does not look.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.DataFolder()).filePath(QStringLiteral("../x"))));
}

TEST_F(ArchivoDatos, ADamagedDatabaseInTheArchiveIsRefusedBeforeAnyFileIsWritten)
{
    const QString zip = salida.file(QStringLiteral("roto.zip"));
    QByteArray base = [&] {
        const QString bueno = salida.file(QStringLiteral("bueno.zip"));
        ExportarArchivo(db(), carrera, 2, bueno);
        return BaseDatosDe(bueno);
    }();
    // Garbage over the pages after the first: the header still says SQLite.
    for (qsizetype i = 4096; i < base.size(); ++i)
        base[i] = char(0xA5);
    // The new file comes after the database in the archive. Its absence at the end shows that the
    // database was examined before files were put in place.
    ArchivoCrudo(zip, {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("GT/nuevo.txt"), "x"}});
    const QString antes = Volcado(db());
    EXPECT_ANY_THROW(ImportarArchivo(db(), datos->Carpeta(), zip));
    EXPECT_EQ(Volcado(db()), antes);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.DataFolder()).filePath(QStringLiteral("GT/nuevo.txt"))));
}

TEST_F(ArchivoDatos, AnImportStoppedHalfWayPutsTheRowsAndFilesBack)
{
    const QString zip = salida.file(QStringLiteral("liga.zip"));
    const QString liga = QDir(folder.DataFolder()).filePath(QStringLiteral("GT/Liga Ñ"));
    // Lies directly in the league's folder and not in a race, and is the last of the files to be
    // placed; the loop below stops at it as well as at the first one.
    QFile nuevo(liga + QStringLiteral("/notas.txt"));
    nuevo.open(QIODevice::WriteOnly);
    nuevo.write("de la liga");
    nuevo.close();
    ExportarArchivo(db(), liga, 1, zip);

    // The data of now differs from the archive's in rows and files.
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
    // After this the archive has a file that the folder lacks, and the rewrite below gives another
    // one different contents: undoing the import has to delete the first and restore the second.
    ASSERT_TRUE(QFile::remove(liga + QStringLiteral("/notas.txt")));
    QFile viejo(carrera + QStringLiteral("/carrera.xml"));
    viejo.open(QIODevice::WriteOnly);
    viejo.write("<vieja/>");
    viejo.close();
    const QString antes = Volcado(db());
    const auto ficheros = Ficheros(folder.DataFolder());
    const auto carpetas = QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    // Stopped at each file being put in place, the first to the last.
    for (const QString &parada : {QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml"), QStringLiteral("GT/Liga Ñ/notas.txt")}) {
        bool colocando = false;
        EXPECT_THROW(ImportarArchivo(db(), datos->Carpeta(), zip,
                                     [&](int porcentaje, const QString &fichero) {
                                         // A file is reported both while it is extracted and while
                                         // it is put in place, and the stop is meant for the
                                         // second. From 70 on the import is placing files: a call
                                         // with 30 and the wanted name passes, one with 70 and the
                                         // same name throws. Once set, the flag stays set for the
                                         // rest of the import.
                                         colocando = colocando || porcentaje >= 70;
                                         if (colocando && fichero == parada)
                                             throw platform::Exception(QStringLiteral("parada"));
                                     }),
                     platform::Exception)
            << parada.toStdString();
        // The second round relies on these checks too: it starts from the state that the first one
        // put back and compares with the same snapshots.
        EXPECT_EQ(Volcado(db()), antes) << parada.toStdString();
        EXPECT_EQ(Ficheros(folder.DataFolder()), ficheros) << parada.toStdString();
        EXPECT_EQ(QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), carpetas)
            << "nothing is left beside the data";
    }

    // Not stopped: the archive's rows and files.
    ImportarArchivo(db(), datos->Carpeta(), zip);
    // The same archive goes in after two stopped attempts, so those left nothing that would block
    // a later import.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
    EXPECT_TRUE(QFileInfo::exists(liga + QStringLiteral("/notas.txt")));
    EXPECT_EQ(Ficheros(folder.DataFolder()).value(QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml")), "<carrera/>");
}

TEST_F(ArchivoDatos, TheDatabaseCompanionsOfAnArchiveNeverReachTheLiveDatabase)
{
    // An archive made by zipping a data folder in use: the database, its write-ahead log holding the last rows and
    // its shared-memory index, taken while the other PC's connection was open.
    const QString vivo = salida.file(QStringLiteral("vivo/kolvar.db"));
    QDir().mkpath(QFileInfo(vivo).absolutePath());
    // The backup is a separate database with the same rows, so the row added below is not in the
    // live one.
    platform::BackupDatabase(db(), vivo);
    QByteArray principal, registro, indice;
    {
        auto otro = testsupport::DatabaseFolder().Open(vivo);
        // With automatic checkpoints off, SQLite leaves the inserted row in the -wal file and does
        // not move it into the main file.
        SqlExec(otro->Database(), QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        SqlExec(otro->Database(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('En el registro')"));
        const auto leer = [](const QString &f) {
            QFile file(f);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // All three files are read while the connection is open. Closing the last connection to a
        // database in write-ahead mode moves the log into the main file and deletes both
        // companions.
        principal = leer(vivo);
        registro = leer(vivo + QStringLiteral("-wal"));
        indice = leer(vivo + QStringLiteral("-shm"));
    }
    // With an empty log the rest of the test would prove nothing.
    ASSERT_FALSE(registro.isEmpty());
    const QString zip = salida.file(QStringLiteral("carpeta.zip"));
    // SQLite looks for its companions by name beside the database, so files with these names must
    // not be placed there. The journal entry is a file within a folder of that name, which a
    // comparison of whole names would miss.
    ArchivoCrudo(zip, {{QStringLiteral("kolvar.db"), principal},
                       {QStringLiteral("kolvar.db-wal"), registro},
                       {QStringLiteral("kolvar.db-shm"), indice},
                       {QStringLiteral("kolvar.db-journal/x.txt"), "x"},
                       {QStringLiteral("GT/nuevo.txt"), "nuevo"}});
    // With the table empty, the rows found after the import must have come from the archive.
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO"));

    ImportarArchivo(db(), datos->Carpeta(), zip);
    const QString live = folder.DatabasePath();
    for (const auto &[sufijo, bytes] : {std::pair{QStringLiteral("-wal"), registro}, std::pair{QStringLiteral("-shm"), indice}}) {
        QFile f(live + sufijo);
        // The live database has companions of its own while it is open, so their existence is no
        // failure. What counts is that their bytes are not those of the archive; a file that is
        // missing or cannot be read passes as well.
        EXPECT_TRUE(!f.open(QIODevice::ReadOnly) || f.readAll() != bytes) << sufijo.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(live + QStringLiteral("-journal")));
    EXPECT_EQ(Ficheros(folder.DataFolder()).value(QStringLiteral("GT/nuevo.txt")), "nuevo");
    // The rows of the archive's log came in with its database, and a new connection reads the same.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='En el registro'")), 1);
    // A connection opened now reads the database and its log afresh from disk, so equal dumps show
    // that the first connection's view is what the files hold.
    auto nueva = testsupport::DatabaseFolder().Open(live);
    EXPECT_EQ(Volcado(nueva->Database()), Volcado(db()));
    EXPECT_EQ(platform::SqlScalar(nueva->Database(), QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
}

TEST_F(ArchivoDatos, ADatabaseNotOfThisSuiteOrOfANewerVersionIsRefusedAndNothingChanges)
{
    const QByteArray base = [&] {
        const QString zip = salida.file(QStringLiteral("bueno.zip"));
        ExportarArchivo(db(), carrera, 2, zip);
        return BaseDatosDe(zip);
    }();
    // The archive's database of ours, changed through a connection of its own.
    const auto cambiada = [&](const QString &nombre, const QString &sql) {
        // Starts from the untouched bytes on each call, so the change made for one case does not
        // carry over into another.
        const QString ruta = salida.write(nombre, base);
        {
            // The connection ends with the inner block, before the file is read: SQLite then moves
            // the log into the main file, and the bytes returned include the change.
            auto c = testsupport::DatabaseFolder().Open(ruta);
            SqlExec(c->Database(), sql);
        }
        return Leer(ruta);
    };
    // Another program's database, one table T, whole in its write-ahead log while its connection is open.
    QByteArray ajena, registroAjeno;
    {
        const QString ruta = salida.file(QStringLiteral("ajena/otra.db"));
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        platform::SqlConnection c(testsupport::DatabaseFolder::Settings(ruta, false), QStringLiteral("ajena"));
        c.Open();
        SqlExec(c.Database(), QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        SqlExec(c.Database(), QStringLiteral("CREATE TABLE T (x TEXT)"));
        SqlExec(c.Database(), QStringLiteral("INSERT INTO T VALUES ('de otro programa')"));
        // The order matters: the log has to be read before the close, which removes it, and the
        // main file after the close, when it holds table T by itself.
        registroAjeno = Leer(ruta + QStringLiteral("-wal"));
        c.Close();
        ajena = Leer(ruta);
    }
    ASSERT_FALSE(registroAjeno.isEmpty());
    // A database not of ours is said to be so, plainly: which table it lacks is no business of the user's.
    const QString ajenaDice = QStringLiteral("su base de datos no es de este programa.");
    // In the second case both parts are well formed but do not belong together. SQLite does not
    // tie a log to one particular database file, so opening the pair gives the pages of the other
    // program's database, and the same message is expected as for that database alone.
    struct Caso {
        const char *que;
        QList<QPair<QString, QByteArray>> entradas;
        QString dice;  // a part of the message
    } casos[] = {
        {"another program's database", {{QStringLiteral("kolvar.db"), ajena}}, ajenaDice},
        {"the log of another database",
         {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("kolvar.db-wal"), registroAjeno}},
         ajenaDice},
        {"no version row",
         {{QStringLiteral("kolvar.db"), cambiada(QStringLiteral("sin-version.db"), QStringLiteral("DELETE FROM GLOBAL_SETTINGS"))}},
         ajenaDice},
        {"a newer version",
         {{QStringLiteral("kolvar.db"),
           cambiada(QStringLiteral("nueva.db"), QStringLiteral("UPDATE GLOBAL_SETTINGS SET database_version='01.29.00.00'"))}},
         QStringLiteral("01.29.00.00")},
    };
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
    const QString antes = Volcado(db());
    const auto ficheros = Ficheros(folder.DataFolder());
    for (Caso &c : casos) {
        const QString zip = salida.file(QStringLiteral("ajeno.zip"));
        // With a file to place in each archive, a refusal that came too late would also show in
        // the folder and not just in the rows.
        c.entradas.append({QStringLiteral("GT/nuevo.txt"), "x"});
        ArchivoCrudo(zip, c.entradas);
        // EXPECT_THROW would check the type but not the text, so the exception is caught by hand
        // and an import that goes through is recorded as a failure. An exception of another type
        // ends the test.
        try {
            ImportarArchivo(db(), datos->Carpeta(), zip, {}, testsupport::ResourcesFolder());
            ADD_FAILURE() << c.que << ": imported";
        } catch (const ArchivoRechazado &e) {
            const QString texto = QString::fromUtf8(e.what());
            EXPECT_TRUE(texto.contains(zip) && texto.contains(c.dice)) << c.que << ": " << e.what();
            // The path of the archive may appear once; a message wrapped a second time on its way
            // out would repeat it.
            EXPECT_EQ(texto.count(zip), 1) << c.que << ": " << e.what();
            // PILOTO is a table that the other program's database lacks, and the message must not
            // name it.
            EXPECT_FALSE(texto.contains(QStringLiteral("PILOTO"))) << c.que << ": " << e.what();
        }
        SinCambios(antes, ficheros, c.que);
    }
}

TEST_F(ArchivoDatos, AnArchiveOfAnOlderVersionIsUpgradedAsAtAStart)
{
    testsupport::DatabaseFolder vieja;
    const QString ruta = vieja.FromFixtures({QStringLiteral("base-columns.sql")});
    {
        auto c = vieja.Open(ruta);
        // The fixture brings no version, so the table is made here. A database without a version
        // row is refused as not ours; this one counts as ours and as older than the current
        // version.
        SqlExec(c->Database(), QStringLiteral("CREATE TABLE GLOBAL_SETTINGS (database_version TEXT)"));
        SqlExec(c->Database(), QStringLiteral("INSERT INTO GLOBAL_SETTINGS VALUES ('01.20.05.01')"));
    }
    const QString zip = salida.file(QStringLiteral("vieja.zip"));
    ArchivoCrudo(zip, {{QStringLiteral("kolvar.db"), Leer(ruta)}, {QStringLiteral("GT/vieja.txt"), "vieja"}});

    ImportarArchivo(db(), datos->Carpeta(), zip, {}, testsupport::ResourcesFolder());
    // The upgrade has happened within the import: the live database already has the current
    // version and schema, without a restart.
    EXPECT_EQ(TDataModel(db()).LeerVersionBD(), TDataModel::VersionActual);
    EXPECT_NO_THROW(TDataModel(db()).ComprobarEsquema());
    // The archive's rows, migrated: an entry's single heat is its rounds now, the seeds are there.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana Ruiz' AND activo='S'")), 1);
    // This driver was in the live database before the import. The archive's rows replace the old
    // ones and are not merged with them.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 0);
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT Q2 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=2")), 5);
    EXPECT_GT(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM country")), 0);
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The archive's file and the copy of the database replaced; no copy of the archive's old one.
    EXPECT_EQ(Ficheros(folder.DataFolder()).value(QStringLiteral("GT/vieja.txt")), "vieja");
    const QStringList copias = CopiasAnteriores(folder.DataFolder());
    ASSERT_EQ(copias.size(), 1);
    // The listing is sorted by name, and '-' comes before '.', so the dated copy stands between GT
    // and kolvar.db.
    EXPECT_EQ(QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("GT"), copias[0], QStringLiteral("kolvar.db"), QStringLiteral("kolvar.db-shm"),
                           QStringLiteral("kolvar.db-wal")}));
}

TEST_F(ArchivoDatos, TheDatabaseAnImportReplacedStaysAsTheLastDatedCopy)
{
    const QString zip = salida.file(QStringLiteral("a.zip"));
    ExportarArchivo(db(), carrera, 2, zip);
    const QDir carpeta(folder.DataFolder());
    // The fixture starts without a copy, so the one found after the first round is the work of
    // that import.
    ASSERT_EQ(CopiasAnteriores(carpeta.path()), QStringList());
    // Two rounds with one archive that holds neither name. After the first, the copy contains
    // "Solo aquí"; after the second it must contain "Después", and the earlier copy must be gone.
    for (const QString &piloto : {QStringLiteral("Solo aquí"), QStringLiteral("Después")}) {
        const std::string que = piloto.toStdString();
        SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES (:n)"), {{QStringLiteral(":n"), piloto}});
        // Taken after the insertion and before the import, this is exactly what the copy has to
        // contain.
        const QString antes = Volcado(db());
        ImportarArchivo(db(), datos->Carpeta(), zip);
        EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre=:n"), {{QStringLiteral(":n"), piloto}}), 0)
            << que;
        // Only the last one: the copy of an earlier import went.
        const QStringList copias = CopiasAnteriores(carpeta.path());
        ASSERT_EQ(copias.size(), 1) << que << ": " << copias.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(VolcadoDe(carpeta.filePath(copias[0])), antes) << que;
    }
}

TEST_F(ArchivoDatos, ArchivesThatWouldFillTheDiskAreRefusedAndNothingIsWritten)
{
    const QByteArray base = [&] {
        const QString zip = salida.file(QStringLiteral("bueno.zip"));
        ExportarArchivo(db(), carrera, 2, zip);
        return BaseDatosDe(zip);
    }();
    // 67108864 zero bytes, which deflate to a tiny fraction of that: the archive is small on disk
    // and large once extracted.
    const QByteArray ceros(64 * 1024 * 1024, '\0');
    QList<QPair<QString, QByteArray>> trozos{{QStringLiteral("kolvar.db"), base}};
    // Ten pieces of 8 MiB make 80 MiB. A single piece is an eighth of the large entry above, so
    // this case needs a limit on the sum and not just on one entry.
    for (int i = 0; i < 10; ++i)
        trozos.append({QStringLiteral("GT/trozo%1.bin").arg(i), ceros.left(8 * 1024 * 1024)});
    struct Caso {
        const char *que;
        QList<QPair<QString, QByteArray>> entradas;
        quint32 declarado;  // 0: the true size
    } casos[] = {
        {"one large entry of zeros", {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("GT/ceros.bin"), ceros}}, 0},
        {"many smaller entries of zeros", trozos, 0},
        {"an entry larger than it declares",
         {{QStringLiteral("kolvar.db"), base}, {QStringLiteral("GT/ceros.bin"), ceros}},
         1000},
    };
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
    const QString antes = Volcado(db());
    // Names only: a failure must not print the zeros.
    const auto ficheros = Ficheros(folder.DataFolder()).keys();
    const auto carpetas = QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const Caso &c : casos) {
        const QString zip = salida.file(QStringLiteral("grande.zip"));
        ArchivoCrudo(zip, c.entradas);
        // The size is patched in the finished archive, since libzip writes the true one. The entry
        // then claims 1000 bytes and yields 67108864, so a check of the declared sizes has nothing
        // to go by and the expectation is placed on the import itself.
        if (c.declarado) {
            QByteArray bytes = salida.read(QStringLiteral("grande.zip"));
            testsupport::DeclareEntrySize(bytes, "GT/ceros.bin", c.declarado);
            salida.write(QStringLiteral("grande.zip"), bytes);
        } else {
            EXPECT_THROW(ComprobarImportacion(zip, datos->Carpeta()), ArchivoRechazado) << c.que;
        }
        EXPECT_ANY_THROW(ImportarArchivo(db(), datos->Carpeta(), zip)) << c.que;
        // Compared inside EXPECT_TRUE so that a failure prints the name of the case and not two
        // whole dumps.
        EXPECT_TRUE(Volcado(db()) == antes) << c.que;
        EXPECT_EQ(Ficheros(folder.DataFolder()).keys(), ficheros) << c.que;
        EXPECT_EQ(QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), carpetas)
            << c.que;
    }
}

TEST_F(ArchivoDatos, AnArchiveIsRefusedWithoutRoomForItAndTheCopiesOfTheImport)
{
    const QString zip = salida.file(QStringLiteral("a.zip"));
    ExportarArchivo(db(), carrera, 2, zip);
    qint64 archivo = 0;
    // Adds up the sizes of the entries, which is the room that the archive's contents alone would
    // take.
    for (const platform::ZipArchive::Entrada &e : platform::ZipArchive::Contenido(zip))
        archivo += e.tamano;
    try {
        // The last argument is the free room in bytes, passed in so that the result does not
        // depend on the disk of the machine. Exactly the sum of the entries must be refused,
        // because the import also keeps copies while it works.
        ComprobarTamano(zip, datos->Carpeta(), archivo);
        ADD_FAILURE() << "room for the entries but not for the copies";
    } catch (const ArchivoRechazado &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral(" MB"))) << e.what();
    }
    // 1 << 40 is 1099511627776 bytes, far more than this archive and its copies need. The cast
    // comes first because the shift would overflow a 32-bit int.
    EXPECT_NO_THROW(ComprobarTamano(zip, datos->Carpeta(), qint64(1) << 40));
}

TEST_F(ArchivoDatos, AnImportKilledAtAnyStepIsAllOrNothingAtTheNextStart)
{
    const QString zip = salida.file(QStringLiteral("liga.zip"));
    const QString liga = QStringLiteral("GT/Liga Ñ");
    ExportarArchivo(db(), QDir(folder.DataFolder()).filePath(liga), 1, zip);
    const QString archivo = Volcado(db());
    const auto ficherosArchivo = Ficheros(folder.DataFolder());

    // A step is a stage, followed by the entry it has reached. The replacement of the database,
    // "base", is the turning point: killed while extracting, the import is undone; killed from
    // there on, the next start carries it through.
    struct Caso {
        QString paso;
        bool terminada;  // the archive's data at the next start; else the data of before
    } casos[] = {
        {QStringLiteral("extrayendo:kolvar.db"), false},
        {QStringLiteral("extrayendo:GT/Liga Ñ/Carrera 1/web/clasificacion.html"), false},
        {QStringLiteral("base"), true},
        {QStringLiteral("colocando:GT/Liga Ñ/Carrera 1/carrera.xml"), true},
        {QStringLiteral("colocando:GT/Liga Ñ/Carrera 1/web/clasificacion.html"), true},
    };
    for (const Caso &c : casos) {
        const std::string que = c.paso.toStdString();
        // The data of this PC: other rows, a file the archive replaces and one it does not know.
        testsupport::ManagerFolder otro;
        otro.CreateDatabase();
        {
            // The inner block closes the connection before the helper process opens the same
            // database.
            auto abierta = testsupport::DatabaseFolder().Open(otro.DatabasePath());
            SqlExec(abierta->Database(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('De este PC')"));
        }
        const auto escribir = [&](const QString &rel, const QByteArray &bytes) {
            QDir().mkpath(QFileInfo(QDir(otro.DataFolder()).filePath(rel)).absolutePath());
            QFile f(QDir(otro.DataFolder()).filePath(rel));
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
        };
        escribir(liga + QStringLiteral("/Carrera 1/carrera.xml"), "<vieja/>");
        escribir(QStringLiteral("GT/otro.txt"), "otro");
        const QString antes = [&] {
            auto abierta = testsupport::DatabaseFolder().Open(otro.DatabasePath());
            return Volcado(abierta->Database());
        }();
        const auto ficherosAntes = Ficheros(otro.DataFolder());

        // The import runs in a process of its own because it has to die without unwinding: an
        // exception, as in the test of the stopped import, would still run destructors and
        // cleanup.
        QProcess importacion;
        importacion.start(QStringLiteral(KOLVAR_IMPORT_HELPER),
                          {otro.DatabasePath(), otro.DataFolder(), zip, c.paso});
        // The helper prints "detenida" when it has reached the step and then holds still. Waiting
        // for that output makes the kill land at the chosen step and not at a random moment.
        ASSERT_TRUE(importacion.waitForReadyRead(30000)) << que << importacion.readAllStandardError().toStdString();
        ASSERT_EQ(importacion.readAllStandardOutput().trimmed(), "detenida") << que;
        importacion.kill();
        // The process must be gone before the folder is opened again, or its locks and open files
        // would still be in the way.
        ASSERT_TRUE(importacion.waitForFinished(30000)) << que;

        // The next start of the manager.
        auto siguiente = otro.Open();
        ASSERT_TRUE(siguiente->Abierta()) << que;
        // The expected files are those of before with the archive's laid over them: carrera.xml is
        // replaced, the page is added, and GT/otro.txt, which the archive does not know, stays in
        // either outcome.
        auto ficheros = ficherosAntes;
        if (c.terminada) {
            for (auto it = ficherosArchivo.cbegin(); it != ficherosArchivo.cend(); ++it)
                ficheros.insert(it.key(), it.value());
        }
        EXPECT_TRUE(Volcado(siguiente->DB()) == (c.terminada ? archivo : antes)) << que;
        EXPECT_EQ(Ficheros(otro.DataFolder()), ficheros) << que;
        // A finished import keeps the database it replaced, as one not stopped does.
        const QStringList copias = CopiasAnteriores(otro.DataFolder());
        // The copies are put in at their place in the sorted listing. For an import that was
        // undone the list is empty and the folder looks as it did at first.
        const QStringList esperadas = QStringList{QStringLiteral("GT")} + copias +
                                      QStringList{QStringLiteral("kolvar.db"), QStringLiteral("kolvar.db-shm"),
                                                  QStringLiteral("kolvar.db-wal")};
        EXPECT_EQ(QDir(otro.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), esperadas)
            << que << ": nothing else is left beside the data";
        EXPECT_EQ(copias.size(), c.terminada ? 1 : 0) << que;
        // The check above does not end the test when it fails, so the size is tested again before
        // the first element is read.
        if (c.terminada && copias.size() == 1) {
            EXPECT_TRUE(VolcadoDe(QDir(otro.DataFolder()).filePath(copias[0])) == antes) << que;
        }
        EXPECT_EQ(platform::SqlScalar(siguiente->DB(), QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"))
            << que;
    }
}

TEST_F(ArchivoDatos, AStartLeavesTheFoldersOfWorkOfRunningProgramsAndThoseThatMayHoldTheOnlyCopies)
{
    const QDir d(folder.DataFolder());
    const auto escribir = [&](const QString &rel, const QByteArray &bytes) {
        d.mkpath(QFileInfo(d.filePath(rel)).path());
        QFile f(d.filePath(rel));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
    };
    // Four work folders, one for each decision. This one would be removed like the abandoned
    // export below, were it not for the lock taken next.
    escribir(QStringLiteral(".kolvar-archivo-enUso/kolvar.db"), "copia");
    // The lock lives until the end of the test, so the folder is in use throughout the cleanup. A
    // wait of 0 makes tryLock give up at once if it cannot have it.
    QLockFile enUso(d.filePath(QStringLiteral(".kolvar-archivo-enUso/bloqueo")));
    ASSERT_TRUE(enUso.tryLock(0));
    // Holds a previous database and no record of how far the change went. Nothing shows that the
    // live database is intact, so the folder has to stay.
    escribir(QStringLiteral(".kolvar-archivo-antigua/anterior.db"), "la única copia");
    // No lock and no previous database: just a copy made for an export, which can go.
    escribir(QStringLiteral(".kolvar-archivo-exportacion/kolvar.db"), "copia");
    // The record says that the import was still preparing, so the live database had not been
    // touched and the previous one beside it is a mere duplicate. This folder goes, unlike the one
    // without a record.
    escribir(QStringLiteral(".kolvar-archivo-preparada/cambio"), "preparando");
    escribir(QStringLiteral(".kolvar-archivo-preparada/anterior.db"), "copia");

    EXPECT_EQ(TerminarImportaciones(db(), folder.DataFolder()), QStringList());
    EXPECT_EQ(d.entryList({QStringLiteral(".kolvar-archivo-*")}, QDir::Dirs | QDir::Hidden),
              (QStringList{QStringLiteral(".kolvar-archivo-antigua"), QStringLiteral(".kolvar-archivo-enUso")}));
    EXPECT_TRUE(QFileInfo::exists(d.filePath(QStringLiteral(".kolvar-archivo-antigua/anterior.db"))));
}

TEST_F(ArchivoDatos, ImportIsRefusedWhileTheTimingProgramRuns)
{
    // Declared before the instance below, and so destroyed after it: the instance never outlives
    // the folder.
    testsupport::RuntimeFolder runtime;
    const QString zip = salida.file(QStringLiteral("a.zip"));
    ExportarArchivo(db(), carrera, 2, zip);
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO"));
    platform::SingleInstance kolvar(QStringLiteral("kolvar"));
    ASSERT_TRUE(kolvar.acquire());
    // Makes sure that the other program is seen as running; otherwise a missing refusal could be
    // the fault of the setup.
    ASSERT_TRUE(platform::SingleInstance::IsRunning(QStringLiteral("kolvar")));
    EXPECT_THROW(ImportarArchivo(db(), datos->Carpeta(), zip), ArchivoRechazado);
    // The archive holds two drivers, so a count of 0 shows that the refusal came before the rows
    // were touched.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO")), 0);
}

// Rows are matched by identifier between the two lists. The same identifier with another path is a
// renamed folder, one missing from the second list is a deleted row, and one found only there is
// new. The paths alone decide, so no database is needed.
TEST(OrdenarCarpetas, OldFoldersFollowTheirRowsOrGoToTheTrash)
{
    testsupport::TempDir d;
    // The trash of the test's own home, which must exist for the trash to be there.
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(datos);
    // On a freedesktop system deleted files go to Trash/files below the user's data folder, under
    // their own name.
    const QString papelera = datos + QStringLiteral("/Trash/files");
    d.write(QStringLiteral("GT/Vieja/Carrera A/a.txt"), "viejo");
    d.write(QStringLiteral("GT/Vieja/Carrera A/solo.txt"), "solo");
    d.write(QStringLiteral("GT/Vieja/Carrera B/b.txt"), "b");
    d.write(QStringLiteral("GT/Vieja/index.html"), "web");
    d.write(QStringLiteral("GT/Liga/Borrada/x.txt"), "x");
    d.write(QStringLiteral("GT/Liga/Comun/c.txt"), "c");
    d.write(QStringLiteral("GT/Nueva/Carrera A2/a.txt"), "nuevo");  // brought by the archive
    d.write(QStringLiteral("Otro/Usada/u.txt"), "u");
    const auto ruta = [&](const char *r) { return d.file(QString::fromUtf8(r)); };

    CarpetasDatos antes, despues;
    // P1 moves to a folder that already exists, P2 to one that does not, P3 is deleted and P4
    // stays. P5 is to leave Otro/Usada, but P6 has that folder in the second list, so it must
    // remain where it is.
    antes.pruebas = {{QStringLiteral("P1"), ruta("GT/Vieja/Carrera A")}, {QStringLiteral("P2"), ruta("GT/Vieja/Carrera B")},
                     {QStringLiteral("P3"), ruta("GT/Liga/Borrada")},    {QStringLiteral("P4"), ruta("GT/Liga/Comun")},
                     {QStringLiteral("P5"), ruta("Otro/Usada")}};
    antes.campeonatos = {{QStringLiteral("C1"), ruta("GT/Vieja")}, {QStringLiteral("C2"), ruta("GT/Liga")}};
    despues.pruebas = {{QStringLiteral("P1"), ruta("GT/Nueva/Carrera A2")}, {QStringLiteral("P2"), ruta("GT/Nueva/Carrera B")},
                       {QStringLiteral("P4"), ruta("GT/Liga/Comun")},       {QStringLiteral("P5"), ruta("Otro/Movida")},
                       {QStringLiteral("P6"), ruta("Otro/Usada")}};
    despues.campeonatos = {{QStringLiteral("C1"), ruta("GT/Nueva")}, {QStringLiteral("C2"), ruta("GT/Liga")}};

    EXPECT_EQ(OrdenarCarpetas(antes, despues, d.path()), QStringList());
    struct Caso {
        const char *fichero;
        QByteArray contenido;  // empty: gone from the data folder
    } casos[] = {
        {"GT/Nueva/Carrera A2/a.txt", "nuevo"},  // the archive's file wins
        {"GT/Nueva/Carrera A2/solo.txt", "solo"},
        {"GT/Nueva/Carrera B/b.txt", "b"},  // a renamed race without a new folder: moved
        {"GT/Nueva/index.html", "web"},     // the championship's own files follow it
        {"GT/Liga/Comun/c.txt", "c"},
        {"Otro/Usada/u.txt", "u"},  // another row uses the folder now
        {"GT/Vieja/Carrera A/a.txt", {}},
        {"GT/Liga/Borrada/x.txt", {}},
    };
    for (const Caso &c : casos) {
        // A missing file needs its own check, since comparing contents could not tell it from an
        // empty one.
        if (c.contenido.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(d.file(QString::fromUtf8(c.fichero)))) << c.fichero;
        } else {
            EXPECT_EQ(d.read(QString::fromUtf8(c.fichero)), c.contenido) << c.fichero;
        }
    }
    // The old championship folder goes as well, once its races and its own page have left it.
    EXPECT_FALSE(QFileInfo::exists(ruta("GT/Vieja")));
    // The folder P5 left now belongs to P6, so nothing is moved and the new path of P5 is not
    // created.
    EXPECT_FALSE(QFileInfo::exists(ruta("Otro/Movida")));
    // What no row keeps is in the trash, not lost.
    QFile borrada(papelera + QStringLiteral("/Borrada/x.txt")), vieja(papelera + QStringLiteral("/Carrera A/a.txt"));
    ASSERT_TRUE(borrada.open(QIODevice::ReadOnly));
    ASSERT_TRUE(vieja.open(QIODevice::ReadOnly));
    // The old text shows which of the two files named a.txt gave way: "viejo" went to the trash
    // and the archive's "nuevo" stayed in the data folder.
    EXPECT_EQ(vieja.readAll(), "viejo");
}

}  // namespace
