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

TEST_F(ArchivoDatos, ExportingTwiceToOneNameKeepsOnlyTheSecondExport)
{
    const QString zip = salida.file(QStringLiteral("a.zip"));
    ExportarArchivo(db(), carrera, 2, zip);
    ASSERT_TRUE(QFile::remove(carrera + QStringLiteral("/carrera.xml")));
    ExportarArchivo(db(), QDir(folder.DataFolder()).filePath(QStringLiteral("GT/Liga Ñ")), 1, zip);
    QStringList entradas = platform::ZipArchive::Entradas(zip);
    entradas.sort();
    EXPECT_EQ(entradas, (QStringList{QStringLiteral("GT/Liga Ñ/Carrera 1/web/clasificacion.html"),
                                     QStringLiteral("kolvar.db")}));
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

}  // namespace
