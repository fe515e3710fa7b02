/*
 * Checks how the viewer starts: which folder it takes for its files, which language it reads from
 * kolvar.ini, and that a language changed at run time is stored. Each test calls IniciarVisor on a
 * temporary folder and then compares the global folder, the paths derived from it and the current
 * language. Since these are globals, the fixture resets them after each test.
 */
#include "gginitializer.h"

#include "IniFile.h"
#include "KolvarTest.h"
#include "TempDir.h"
#include "Translate.h"

#include <QDir>
#include <QFile>

namespace {

// The language and the settings folder are the program's state: each test puts them back.
class Arranque : public ::testing::Test {
protected:
    ~Arranque() override
    {
        platform::SetLanguage(QStringLiteral("es"));
        viewer::CarpetaAplicacion.clear();
    }
    testsupport::TempDir programa;
};

TEST_F(Arranque, AWritableProgramFolderHoldsEverything)
{
    viewer::IniciarVisor(programa.path());
    EXPECT_EQ(viewer::CarpetaAplicacion, programa.folder());
    EXPECT_EQ(viewer::FicheroKolvar(), programa.file(QStringLiteral("kolvar.ini")));
    EXPECT_EQ(viewer::FicheroMiradex(), programa.file(QStringLiteral("miradex.ini")));
    EXPECT_EQ(viewer::CarpetaGrabaciones(), programa.file(QStringLiteral("Datos")));
}

// A program folder the user cannot write (an installation; here one that is not there): the user's data folder,
// and every file of the viewer lies in it.
TEST_F(Arranque, AProgramFolderThatCannotBeWrittenUsesTheUsersDataFolder)
{
    testsupport::TempDir datos;
    // The data folder is looked up during IniciarVisor, so the variable has to point to the
    // temporary folder before that call. It is put back straight after it, before the checks, so a
    // failing check cannot leave it changed.
    const QByteArray anterior = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", datos.path().toUtf8());
    viewer::IniciarVisor(programa.file(QStringLiteral("no/such/program")));
    qputenv("XDG_DATA_HOME", anterior);
    // CarpetaAplicacion ends in a slash, which lets file names be appended to it directly.
    const QString carpeta = datos.file(QStringLiteral("kolvar")) + QLatin1Char('/');
    EXPECT_EQ(viewer::CarpetaAplicacion, carpeta);
    // The temporary data folder started without a kolvar folder, so startup has to create it.
    EXPECT_TRUE(QFileInfo(carpeta).isDir());
    EXPECT_EQ(viewer::FicheroMiradex(), carpeta + QStringLiteral("miradex.ini"));
    EXPECT_EQ(viewer::FicheroKolvar(), carpeta + QStringLiteral("kolvar.ini"));
    EXPECT_EQ(viewer::CarpetaGrabaciones(), carpeta + QStringLiteral("Datos"));
}

TEST_F(Arranque, TheLanguageComesFromKolvarIni)
{
    struct Caso {
        const char *nombre;
        QByteArray ini;  // empty: no file
        QString idioma;
    };
    // A missing file, a missing key and an empty value all fall back to Spanish. The last case
    // writes section and key in lower case, so it also shows that they are found whatever their
    // case.
    const Caso casos[] = {
        {"no file", {}, "es"},
        {"no key", "[CONFIGURACION]\r\nCarpetaDatos=x\r\n", "es"},
        {"empty key", "[CONFIGURACION]\r\nIdioma=\r\n", "es"},
        {"English", "[configuracion]\r\nidioma=en_US\r\n", "en_US"},
    };
    for (const Caso &c : casos) {
        testsupport::TempDir carpeta;
        if (!c.ini.isEmpty())
            carpeta.write(QStringLiteral("kolvar.ini"), c.ini);
        EXPECT_EQ(viewer::IniciarVisor(carpeta.path()), c.idioma) << c.nombre;
        EXPECT_EQ(platform::CurrentLanguage(), c.idioma) << c.nombre;
        // Fails when a case that wrote no file finds one after startup.
        EXPECT_FALSE(QFile::exists(carpeta.file(QStringLiteral("kolvar.ini"))) && c.ini.isEmpty())
            << "reading creates no file";
    }
}

TEST_F(Arranque, AChangedLanguageIsKept)
{
    programa.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nIdioma=es\r\n[REMOTO]\r\nPuerto=5000\r\n");
    viewer::IniciarVisor(programa.path());
    viewer::CambiarIdioma(QStringLiteral("en_US"));
    EXPECT_EQ(platform::CurrentLanguage(), QStringLiteral("en_US"));
    EXPECT_EQ(viewer::LeerIdioma(viewer::FicheroKolvar()), QStringLiteral("en_US"));
    // Storing the language must leave the other sections of the file as they were.
    EXPECT_EQ(platform::IniFile(viewer::FicheroKolvar()).readString(QStringLiteral("REMOTO"), QStringLiteral("Puerto")),
              QStringLiteral("5000"));
    // A second start on the same folder, as in the next run of the program, takes the language
    // from the file.
    EXPECT_EQ(viewer::IniciarVisor(programa.path()), QStringLiteral("en_US"));
}

}  // namespace
