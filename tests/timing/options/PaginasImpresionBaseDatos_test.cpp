/*
 * Checks the printing and database pages of the options window, with replaceable functions
 * standing in for the printers, the pickers, the running race and the restart. The printing tests
 * follow a choice from the list or picker into the edited settings. The database tests follow a
 * folder or provider into the settings file and count the restarts, so the program is not really
 * restarted. The prompts are scripted, which lets a test check both the wording and the answer.
 */
#include "../data/RaceDataDatabase.h"
#include "VentanaOpcionesTest.h"

#include "IniFile.h"
#include "PaginaBaseDatos.h"
#include "PaginaImpresion.h"
#include "ScriptedPrompt.h"
#include "TimingDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace timing;

namespace {

using PaginasImpresionBaseDatos = opcionestest::VentanaOpcionesTest;

TEST_F(PaginasImpresionBaseDatos, PrinterListAlwaysOffersThePdfFile)
{
    TPaginaImpresion &p = ventana->Impresion();
    // With none chosen the box shows where printing goes; the setting stays empty.
    const struct {
        // The rows cover the rules of the list: names are sorted with the PDF entry last, and an
        // installed printer of that name is not listed twice. A configured name is matched without
        // regard to case, so "brother" selects "Brother". With none configured the default printer
        // is shown, or else the PDF entry. A configured printer that is gone, "Lost", stays as the
        // text without joining the list.
        QStringList instaladas;
        const char *porDefecto, *configurada;
        QStringList lista;
        const char *elegida;
    } casos[] = {{{}, "", "", {"PDF file"}, "PDF file"},
                 {{"Oficina", "Brother"}, "", "", {"Brother", "Oficina", "PDF file"}, "PDF file"},
                 {{"Oficina", "Brother"}, "Oficina", "", {"Brother", "Oficina", "PDF file"}, "Oficina"},
                 {{"Oficina", "Brother"}, "Oficina", "brother", {"Brother", "Oficina", "PDF file"}, "Brother"},
                 {{"PDF file", "HP"}, "", "Lost", {"HP", "PDF file"}, "Lost"}};
    for (const auto &c : casos) {
        p.Impresoras = [&] { return c.instaladas; };
        p.PorDefecto = [&] { return QString::fromLatin1(c.porDefecto); };
        ventana->Edicion().General.Impresora = QString::fromLatin1(c.configurada);
        p.CargarImpresoras(QString::fromLatin1(c.configurada));
        // Filling the list must leave the setting as it was, even when the box shows another name.
        EXPECT_EQ(ventana->Edicion().General.Impresora.valor, QString::fromLatin1(c.configurada));
        QStringList lista;
        for (int i = 0; i < p.ComboImpresoras->count(); ++i)
            lista << p.ComboImpresoras->itemText(i);
        EXPECT_EQ(lista, c.lista) << c.configurada;
        EXPECT_EQ(p.ComboImpresoras->currentText(), QString::fromLatin1(c.elegida)) << c.configurada;
    }
    // The list is still that of the last row, so index 0 is "HP". The handler is called directly,
    // and the choice replaces the lost printer in the settings.
    p.ComboImpresoras->setCurrentIndex(0);
    p.ComboImpresorasChange(0);
    EXPECT_EQ(ventana->Edicion().General.Impresora.valor, QStringLiteral("HP"));
}

TEST_F(PaginasImpresionBaseDatos, PrintLogoFallsBackToTheStockOne)
{
    TPaginaImpresion &p = ventana->Impresion();
    p.AplicarLogoImpresion(QString());
    EXPECT_EQ(p.ELogoprint->text(), QStringLiteral("resources/logoprint.jpg"));
    QImage logo(QSize(180, 50), QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString fichero = dir.file(QStringLiteral("club.png"));
    ASSERT_TRUE(logo.save(fichero));
    // The picker is replaced by one that returns the saved picture at once, so no dialog opens.
    p.ElegirLogo = [&](const QString &) { return fichero; };
    p.BtnLogoPrintClick();
    EXPECT_EQ(p.ELogoprint->text(), fichero);
    EXPECT_EQ(ventana->Edicion().General.LogoPrint.valor, fichero);
    // The preview keeps the picture's own 180 x 50 size.
    EXPECT_EQ(p.ImgLogoPrint->pixmap().size(), QSize(180, 50));
}

TEST_F(PaginasImpresionBaseDatos, DataFolderIsChangedOnlyToAFolderWithTheDatabase)
{
    TPaginaBaseDatos &p = ventana->PaginaBaseDatos();
    int reinicios = 0;
    p.Reiniciar = [&] { ++reinicios; };
    p.FicheroAjustes = [this] { return ini; };
    testsupport::TempDir vacia, buena;
    // An empty file with the database's name is enough: the folder is judged by the presence of
    // the file, not by its content.
    buena.write(TimingDatabase::NombreFichero, "");
    // A null error marks the cancelled picker, which returns an empty folder and must end without
    // a message.
    const struct {
        QString carpeta;
        const char *error;
    } casos[] = {{QString(), nullptr},
                 {vacia.file(QStringLiteral("missing")), "El directorio seleccionado no existe"},
                 {vacia.path(), "El directorio seleccionado no tiene una base de datos válida"}};
    for (const auto &c : casos) {
        testsupport::ScriptedPrompt avisos;
        p.ElegirCarpeta = [&](const QString &) { return c.carpeta; };
        p.BtnSetDatabaseFolderClick();
        ASSERT_EQ(avisos.shown.size(), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(avisos.shown[0].text, QString::fromUtf8(c.error));
        }
        EXPECT_EQ(reinicios, 0);
        // A refused folder may not leave a trace in the settings file, or the next start would
        // look for the data there.
        EXPECT_FALSE(platform::IniFile(ini).valueExists(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos")));
    }
    testsupport::ScriptedPrompt avisos;
    p.ElegirCarpeta = [&](const QString &) { return buena.path(); };
    p.BtnSetDatabaseFolderClick();
    ASSERT_EQ(avisos.shown.size(), 1);
    EXPECT_EQ(avisos.shown[0].text, QStringLiteral("La aplicación se reiniciará"));
    EXPECT_EQ(platform::IniFile(ini).readString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos")),
              buena.path());
    EXPECT_EQ(reinicios, 1);
}

TEST_F(PaginasImpresionBaseDatos, NoDatabaseChangeDuringARace)
{
    TPaginaBaseDatos &p = ventana->PaginaBaseDatos();
    p.CarreraEnCurso = [] { return true; };
    int reinicios = 0;
    p.Reiniciar = [&] { ++reinicios; };
    testsupport::ScriptedPrompt avisos;
    // Both buttons, apply and default, have to stop at the running session, hence two messages and
    // no restart.
    p.BtnDBApplyClick();
    p.BtnBDDefaultClick();
    ASSERT_EQ(avisos.shown.size(), 2);
    for (const auto &a : avisos.shown)
        EXPECT_EQ(a.text,
                  QStringLiteral("La base de datos no puede cambiarse si hay una sesión de cronometraje en progreso"));
    EXPECT_EQ(reinicios, 0);
}

// The drivers window's connection opened as the program opens it, with the default string of the settings file.
TEST_F(PaginasImpresionBaseDatos, DatabaseTabShowsTheSqliteFileAndAsksBeforeRestarting)
{
    racedatatest::SchemaDatabase esquema;
    // The settings object is declared before the database that keeps a pointer to it, so it is
    // destroyed after it.
    platform::IniFile ajustes(ini);
    TimingDatabaseSetup s;
    s.carpetaDatos = esquema.dir().folder();
    s.settings = &ajustes;
    TimingDatabase bd(s);
    ASSERT_TRUE(bd.AbrirBaseDatos(false));
    // The connection string still names the Jet provider here, while the page is expected to show
    // the SQLite driver and file actually in use.
    ASSERT_TRUE(bd.CadenaConexion().startsWith(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;")));

    TPaginaBaseDatos &p = ventana->PaginaBaseDatos();
    // This looks at the function stored by default without calling it, and so has to come before
    // the counter replaces it.
    EXPECT_EQ(*p.Reiniciar.target<void (*)()>(), &ReiniciarAplicacion);
    int reinicios = 0;
    p.Reiniciar = [&] { ++reinicios; };
    p.BaseDatos = [&] { return &bd; };
    ventana->show();
    const QString fichero = QStringLiteral("Provider=QSQLITE;Data Source=") + QDir::toNativeSeparators(bd.RutaBaseDatos());
    EXPECT_EQ(p.cbOleDbProviders->currentText(), QStringLiteral("QSQLITE"));
    EXPECT_EQ(p.MDBConnectionString->toPlainText(), fichero);

    // Applying the provider stores it; the restart that puts it in force everywhere is asked for first.
    const QString pregunta =
        QStringLiteral("Modificar la base de datos puede provocar inestabilidad en la aplicación. ¿Desea reiniciarla?");
    // No comes first because the counter is not reset between the passes: it must still be 0 after
    // No and reach 1 with Yes.
    for (const auto respuesta : {platform::Button::No, platform::Button::Yes}) {
        testsupport::ScriptedPrompt avisos{respuesta};
        p.BtnDBApplyClick();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown[0].kind, platform::PromptKind::Question);
        EXPECT_EQ(avisos.shown[0].text, pregunta);
        EXPECT_EQ(reinicios, respuesta == platform::Button::Yes ? 1 : 0);
        // Applying leaves the open connection alone, whichever answer is given.
        EXPECT_TRUE(bd.Abierta());
        EXPECT_EQ(p.MDBConnectionString->toPlainText(), fichero);
    }
    EXPECT_TRUE(platform::IniFile(ini)
                    .readString(QStringLiteral("DATABASE"), QStringLiteral("ConnectionString"))
                    .startsWith(QStringLiteral("Provider=QSQLITE;")));
}

}  // namespace
