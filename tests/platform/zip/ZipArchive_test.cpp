/*
 * Exercises replacing, updating, reading and extracting zip archives on real files in temporary
 * directories. The fixture leaves a two-entry a.zip before each test; a test then opens it in one
 * of the two modes, adds or removes entries, and calls Cerrar to write the result. Checks go
 * through static calls that take the path, so they see what reached the disk. Archives that lie
 * about an entry's size are made by patching the bytes of a good one, and failures are expected as
 * platform::FileError.
 */
#include "ZipArchive.h"

#include "Exception.h"
#include "TempDir.h"
#include "ZipFaults.h"

#include <QDirIterator>

#include <gtest/gtest.h>

using platform::ZipArchive;

namespace {

// Sorted, so that a comparison does not depend on the order in which an updated archive keeps its
// entries.
QStringList Ordenadas(const QString &zip)
{
    QStringList n = ZipArchive::Entradas(zip);
    n.sort();
    return n;
}

// Hidden files and directories count too, so a leftover shows whatever its name; only the top
// level is listed.
QStringList Contenido(const testsupport::TempDir &d)
{
    return QDir(d.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

class ZipArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zip = d.file(QStringLiteral("a.zip"));
        ZipArchive z(zip);
        z.AgregarDatos(QStringLiteral("uno.txt"), "uno", QDateTime::currentDateTime());
        z.AgregarDatos(QStringLiteral("dos/tres.txt"), "tres", QDateTime::currentDateTime());
        z.Cerrar();
    }
    // Source files live apart from the archives, so that Contenido(d) lists nothing but what
    // writing the archive left there.
    testsupport::TempDir d, fuentes;
    QString zip;
};

TEST_F(ZipArchiveTest, ReplacingStartsAnewAndUpdatingKeepsWhatIsNotTouched)
{
    {
        ZipArchive z(zip, ZipArchive::Modo::Actualizar);
        EXPECT_EQ(z.Nombres(), (QStringList{QStringLiteral("uno.txt"), QStringLiteral("dos/tres.txt")}));
        // Adding a name already present replaces that entry: uno.txt appears once in the list
        // checked below, with the new text.
        z.AgregarDatos(QStringLiteral("uno.txt"), "otro uno", QDateTime::currentDateTime());
        z.AgregarFichero(QStringLiteral("cuatro.txt"), fuentes.write(QStringLiteral("4"), "cuatro"));
        z.Eliminar(QStringLiteral("dos/tres.txt"));
        // A refused removal leaves the object usable: the Cerrar that follows still writes the
        // other changes.
        EXPECT_THROW(z.Eliminar(QStringLiteral("no existe")), platform::FileError);
        z.Cerrar();
    }
    EXPECT_EQ(Ordenadas(zip), (QStringList{QStringLiteral("cuatro.txt"), QStringLiteral("uno.txt")}));
    EXPECT_EQ(ZipArchive::Leer(zip, QStringLiteral("uno.txt")), "otro uno");
    EXPECT_EQ(ZipArchive::Leer(zip, QStringLiteral("cuatro.txt")), "cuatro");

    {
        // Without a mode the two entries on disk are ignored, and closing leaves only what was
        // added here.
        ZipArchive z(zip);
        EXPECT_TRUE(z.Nombres().isEmpty());
        z.AgregarDatos(QStringLiteral("solo.txt"), "solo", QDateTime::currentDateTime());
        z.Cerrar();
    }
    EXPECT_EQ(Ordenadas(zip), QStringList{QStringLiteral("solo.txt")});

    // Updating a file that does not exist yet creates it.
    const QString nuevo = d.file(QStringLiteral("nuevo.zip"));
    ZipArchive z(nuevo, ZipArchive::Modo::Actualizar);
    z.AgregarDatos(QStringLiteral("x"), "x", QDateTime::currentDateTime());
    z.Cerrar();
    EXPECT_EQ(ZipArchive::Entradas(nuevo), QStringList{QStringLiteral("x")});
}

TEST_F(ZipArchiveTest, AFailedCloseLeavesTheOldArchiveAsItWas)
{
    const QByteArray antes = d.read(QStringLiteral("a.zip"));
    // The second mode starts from the file the first one failed to write, so both are compared
    // with the same bytes.
    for (const ZipArchive::Modo modo : {ZipArchive::Modo::Actualizar, ZipArchive::Modo::Reemplazar}) {
        ZipArchive z(zip, modo);
        z.AgregarDatos(QStringLiteral("uno.txt"), "cambiado", QDateTime::currentDateTime());
        // The file is read on close: gone by then, the archive cannot be written.
        const QString fuente = fuentes.write(QStringLiteral("se va"), "x");
        z.AgregarFichero(QStringLiteral("se va.txt"), fuente);
        ASSERT_TRUE(QFile::remove(fuente));
        EXPECT_THROW(z.Cerrar(), platform::FileError);
        EXPECT_EQ(d.read(QStringLiteral("a.zip")), antes);
        // Checked while z is still alive: the failed Cerrar itself has to clean up, not the
        // destructor.
        EXPECT_EQ(Contenido(d), QStringList{QStringLiteral("a.zip")}) << "no temporary file is left";
    }
}

TEST_F(ZipArchiveTest, AFileThatIsNoArchiveIsNotUpdated)
{
    const QString texto = d.write(QStringLiteral("texto.zip"), "no soy un zip");
    // The constructor already throws, before anything could be added or closed.
    EXPECT_THROW(ZipArchive(texto, ZipArchive::Modo::Actualizar), platform::FileError);
    EXPECT_EQ(d.read(QStringLiteral("texto.zip")), "no soy un zip");
}

TEST_F(ZipArchiveTest, ExtractionStopsAtMoreBytesThanDeclaredOrAllowed)
{
    const QByteArray ceros(8 * 1024 * 1024, '\0');
    {
        ZipArchive z(zip);
        z.AgregarDatos(QStringLiteral("uno.txt"), "uno", QDateTime::currentDateTime());
        z.AgregarDatos(QStringLiteral("ceros.bin"), ceros, QDateTime::currentDateTime());
        z.Cerrar();
    }
    QByteArray falso = d.read(QStringLiteral("a.zip"));
    testsupport::DeclareEntrySize(falso, "ceros.bin", 1000);
    const QString mentiroso = d.write(QStringLiteral("mentiroso.zip"), falso);
    // Index 1 is ceros.bin, added second. This proves that the patched size is the one read back,
    // without which the first case would test nothing.
    ASSERT_EQ(ZipArchive::Contenido(mentiroso).value(1).tamano, 1000);

    struct Caso {
        const char *que;
        QString zip;
        // With 1048576 allowed, the 3 bytes of uno.txt fit and the 8388608 of ceros.bin do not.
        qint64 maximo;
    } casos[] = {
        {"an entry larger than it declares", mentiroso, -1},
        {"entries larger than allowed", zip, 1024 * 1024},
    };
    for (const Caso &c : casos) {
        testsupport::TempDir destino;
        qint64 escritos = 0;
        EXPECT_THROW(ZipArchive::Extraer(
                         c.zip, [&](const ZipArchive::Entrada &e) { return destino.file(e.nombre); }, c.maximo),
                     platform::FileError)
            << c.que;
        QDirIterator it(destino.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            escritos += QFileInfo(it.next()).size();
        // The entry extracted before the failure stays, while the one cut short leaves no partial
        // file.
        EXPECT_EQ(Contenido(destino), QStringList{QStringLiteral("uno.txt")}) << c.que;
        EXPECT_LT(escritos, 64 * 1024) << c.que;
    }
}

// An entry is read into memory as it comes, within a limit: what it declares is never allocated ahead.
TEST_F(ZipArchiveTest, ReadingAnEntryHoldsWhatItGivesWithinTheLimit)
{
    {
        ZipArchive z(zip);
        z.AgregarDatos(QStringLiteral("uno.txt"), "uno", QDateTime::currentDateTime());
        z.AgregarDatos(QStringLiteral("ceros.bin"), QByteArray(8 * 1024 * 1024, '\0'), QDateTime::currentDateTime());
        z.Cerrar();
    }
    // Each call patches a fresh copy of a.zip, so the cases do not affect one another and zip
    // keeps its true sizes.
    const auto declara = [&](const char *nombre, quint32 tamano) {
        QByteArray falso = d.read(QStringLiteral("a.zip"));
        testsupport::DeclareEntrySize(falso, "ceros.bin", tamano);
        return d.write(QString::fromLatin1(nombre), falso);
    };
    // A declared size above the limit is refused by that number alone; 1000 is under it, so that
    // entry fails only once its data runs past 1000 bytes.
    const struct {
        const char *que;
        QString zip;
        qint64 maximo;
        const char *error;  // empty: reads
    } casos[] = {
        {"an entry within the limit", zip, ZipArchive::MaxLeer, ""},
        {"an entry that declares 4 GB", declara("grande.zip", 0xFFFFFFF0u), ZipArchive::MaxLeer,
         "the entry declares 4294967280 bytes, more than 268435456"},
        {"an entry larger than it declares", declara("mentiroso.zip", 1000), ZipArchive::MaxLeer,
         "the entry holds more than the 1000 bytes it declares"},
        {"an entry beyond the limit", zip, 1024 * 1024, "the entry declares 8388608 bytes, more than 1048576"},
    };
    for (const auto &c : casos) {
        QString error;
        try {
            EXPECT_EQ(ZipArchive::Leer(c.zip, QStringLiteral("ceros.bin"), c.maximo).size(), 8 * 1024 * 1024) << c.que;
        } catch (const platform::FileError &e) {
            error = e.message();
        }
        // When Leer returns, error stays empty, so a case that should have failed is caught here
        // too.
        EXPECT_EQ(error, *c.error ? c.zip + QStringLiteral(": ceros.bin: ") + QLatin1String(c.error) : QString())
            << c.que;
        // A wrong size on one entry does not keep the others from being read.
        EXPECT_EQ(ZipArchive::Leer(c.zip, QStringLiteral("uno.txt")), "uno") << c.que;
    }
}

}  // namespace
