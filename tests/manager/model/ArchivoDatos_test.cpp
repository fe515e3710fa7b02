#include "ArchivoDatos.h"

#include "DatosTestSupport.h"
#include "RuntimeFolder.h"
#include "SingleInstance.h"
#include "SqlDatabase.h"
#include "SqlQuery.h"
#include "ZipArchive.h"

#include <QDirIterator>
#include <QFile>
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
    QStringList lineas;
    platform::SqlQuery tablas(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY name"));
    tablas.Exec();
    QStringList nombres;
    while (tablas.Next()) {
        nombres << tablas.Value(0).toString();
        lineas << tablas.Value(1).toString();
    }
    for (const QString &tabla : std::as_const(nombres)) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(tabla));
        while (q.next()) {
            QStringList campos;
            for (int i = 0; i < q.record().count(); ++i)
                campos << q.value(i).toString();
            lineas << tabla + QLatin1Char('|') + campos.join(QLatin1Char('|'));
        }
    }
    return lineas.join(QLatin1Char('\n'));
}

// The files below a folder with their contents, by relative path; the database files left out.
QMap<QString, QByteArray> Ficheros(const QString &carpeta)
{
    QMap<QString, QByteArray> mapa;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(carpeta).relativeFilePath(f);
        if (rel.startsWith(QStringLiteral("kolvar.db")))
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
    zip_t *z = zip_open(QFile::encodeName(ruta).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    auto agregar = [&](const QString &nombre, const QByteArray &datos) {
        void *copia = malloc(std::size_t(std::max<qsizetype>(datos.size(), 1)));
        memcpy(copia, datos.constData(), std::size_t(datos.size()));
        zip_source_t *s = zip_source_buffer(z, copia, zip_uint64_t(datos.size()), 1);
        return zip_file_add(z, nombre.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8);
    };
    for (const auto &[nombre, datos] : entradas)
        ASSERT_GE(agregar(nombre, datos), 0) << nombre.toStdString();
    if (!enlace.isEmpty()) {
        const zip_int64_t i = agregar(enlace, QByteArrayLiteral("/etc/passwd"));
        zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(z), 0);
}

class ArchivoDatos : public testsupport::ManagerDatabaseTest {
protected:
    void SetUp() override
    {
        ManagerDatabaseTest::SetUp();
        carrera = QDir(folder.DataFolder()).filePath(QStringLiteral("GT/Liga Ñ/Carrera 1"));
        QDir().mkpath(carrera + QStringLiteral("/web"));
        QFile f(carrera + QStringLiteral("/carrera.xml"));
        f.open(QIODevice::WriteOnly);
        f.write("<carrera/>");
        f.close();
        QFile g(carrera + QStringLiteral("/web/clasificacion.html"));
        g.open(QIODevice::WriteOnly);
        g.write("<html/>");
        SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre, club) VALUES ('Ana', 'Club'), ('O''Neil', 'Club')"));
    }

    QByteArray BaseDatosDe(const QString &zip) { return platform::ZipArchive::Leer(zip, QStringLiteral("kolvar.db")); }

    QString carrera;
    testsupport::TempDir salida;
};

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
    ExportarArchivo(db(), carrera, 2, zip, [&](int p, const QString &f) {
        avance << p;
        if (!f.isEmpty())
            pasos << f;
    });
    QStringList entradas = platform::ZipArchive::Entradas(zip);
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
    EXPECT_EQ(platform::ZipArchive::Leer(zip, QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml")), "<carrera/>");
    const QString copia = salida.write(QStringLiteral("copia.db"), BaseDatosDe(zip));
    auto c = testsupport::DatabaseFolder().Open(copia);
    EXPECT_EQ(SqlInteger(c->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Bea'")), 1);

    // The exported folder's entries are the folder as it is now: a file deleted since goes, a changed one is new.
    ASSERT_TRUE(QFile::remove(carrera + QStringLiteral("/web/clasificacion.html")));
    QFile g(carrera + QStringLiteral("/carrera.xml"));
    g.open(QIODevice::WriteOnly);
    g.write("<nueva/>");
    g.close();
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
    EXPECT_ANY_THROW(ExportarArchivo(db(), carrera, 2, zip));
    EXPECT_EQ(salida.read(QStringLiteral("notas.zip")), "no soy un zip");
    EXPECT_EQ(QDir(salida.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("notas.zip")});
}

TEST_F(ArchivoDatos, ARoundTripIntoAnotherDataFolderGivesTheSameDataAndFiles)
{
    const QString zip = salida.file(QStringLiteral("liga.zip"));
    ExportarArchivo(db(), QDir(folder.DataFolder()).filePath(QStringLiteral("GT/Liga Ñ")), 1, zip);

    testsupport::ManagerFolder otro;
    otro.CreateDatabase();
    auto destino = otro.Open();
    ASSERT_TRUE(destino->Abierta());
    // Another manager with the database open sees the restored rows.
    auto vecino = testsupport::DatabaseFolder().Open(otro.DatabasePath());
    ASSERT_EQ(SqlInteger(vecino->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 0);
    // A file of the destination that the archive also holds is replaced; others stay.
    QDir().mkpath(otro.DataFolder() + QStringLiteral("/GT/Liga Ñ/Carrera 1"));
    QFile viejo(otro.DataFolder() + QStringLiteral("/GT/Liga Ñ/Carrera 1/carrera.xml"));
    viejo.open(QIODevice::WriteOnly);
    viejo.write("vieja");
    viejo.close();

    ImportarArchivo(destino->DB(), destino->Carpeta(), zip);
    EXPECT_EQ(Volcado(destino->DB()), Volcado(db()));
    EXPECT_EQ(Ficheros(otro.DataFolder()), Ficheros(folder.DataFolder()));
    EXPECT_EQ(SqlInteger(vecino->Database(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
    EXPECT_EQ(platform::SqlScalar(destino->DB(), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(ArchivoDatos, UnsafeArchivesAreRefusedAndNothingIsWritten)
{
    const QByteArray base = [&] {
        const QString zip = salida.file(QStringLiteral("bueno.zip"));
        ExportarArchivo(db(), carrera, 2, zip);
        return BaseDatosDe(zip);
    }();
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
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
    const QString antes = Volcado(db());
    const auto ficheros = Ficheros(folder.DataFolder());
    for (const Caso &c : casos) {
        const QString zip = salida.file(QStringLiteral("malo.zip"));
        ArchivoCrudo(zip, c.entradas, c.enlace);
        EXPECT_THROW(ImportarArchivo(db(), datos->Carpeta(), zip), ArchivoRechazado) << c.que;
        EXPECT_EQ(Volcado(db()), antes) << c.que;
        EXPECT_EQ(Ficheros(folder.DataFolder()), ficheros) << c.que;
        EXPECT_EQ(QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("GT"), QStringLiteral("kolvar.db"), QStringLiteral("kolvar.db-shm"),
                               QStringLiteral("kolvar.db-wal")}))
            << c.que;
    }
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
    QFile nuevo(liga + QStringLiteral("/notas.txt"));
    nuevo.open(QIODevice::WriteOnly);
    nuevo.write("de la liga");
    nuevo.close();
    ExportarArchivo(db(), liga, 1, zip);

    // The data of now differs from the archive's in rows and files.
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE nombre='Ana'"));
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
                                         colocando = colocando || porcentaje >= 70;
                                         if (colocando && fichero == parada)
                                             throw platform::Exception(QStringLiteral("parada"));
                                     }),
                     platform::Exception)
            << parada.toStdString();
        EXPECT_EQ(Volcado(db()), antes) << parada.toStdString();
        EXPECT_EQ(Ficheros(folder.DataFolder()), ficheros) << parada.toStdString();
        EXPECT_EQ(QDir(folder.DataFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), carpetas)
            << "nothing is left beside the data";
    }

    // Not stopped: the archive's rows and files.
    ImportarArchivo(db(), datos->Carpeta(), zip);
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana'")), 1);
    EXPECT_TRUE(QFileInfo::exists(liga + QStringLiteral("/notas.txt")));
    EXPECT_EQ(Ficheros(folder.DataFolder()).value(QStringLiteral("GT/Liga Ñ/Carrera 1/carrera.xml")), "<carrera/>");
}

TEST_F(ArchivoDatos, ImportIsRefusedWhileTheTimingProgramRuns)
{
    testsupport::RuntimeFolder runtime;
    const QString zip = salida.file(QStringLiteral("a.zip"));
    ExportarArchivo(db(), carrera, 2, zip);
    SqlExec(db(), QStringLiteral("DELETE FROM PILOTO"));
    platform::SingleInstance kolvar(QStringLiteral("kolvar"));
    ASSERT_TRUE(kolvar.acquire());
    ASSERT_TRUE(platform::SingleInstance::IsRunning(QStringLiteral("kolvar")));
    EXPECT_THROW(ImportarArchivo(db(), datos->Carpeta(), zip), ArchivoRechazado);
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PILOTO")), 0);
}

TEST(OrdenarCarpetas, OldFoldersFollowTheirRowsOrGoToTheTrash)
{
    testsupport::TempDir d;
    // The trash of the test's own home, which must exist for the trash to be there.
    const QString datos = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QDir().mkpath(datos);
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
        if (c.contenido.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(d.file(QString::fromUtf8(c.fichero)))) << c.fichero;
        } else {
            EXPECT_EQ(d.read(QString::fromUtf8(c.fichero)), c.contenido) << c.fichero;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(ruta("GT/Vieja")));
    EXPECT_FALSE(QFileInfo::exists(ruta("Otro/Movida")));
    // What no row keeps is in the trash, not lost.
    QFile borrada(papelera + QStringLiteral("/Borrada/x.txt")), vieja(papelera + QStringLiteral("/Carrera A/a.txt"));
    ASSERT_TRUE(borrada.open(QIODevice::ReadOnly));
    ASSERT_TRUE(vieja.open(QIODevice::ReadOnly));
    EXPECT_EQ(vieja.readAll(), "viejo");
}

}  // namespace
