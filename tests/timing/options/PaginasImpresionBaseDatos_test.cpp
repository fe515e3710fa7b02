#include "VentanaOpcionesTest.h"

#include "IniFile.h"
#include "PaginaBaseDatos.h"
#include "PaginaImpresion.h"
#include "ScriptedPrompt.h"
#include "TimingDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace timing;

namespace {

using PaginasImpresionBaseDatos = opcionestest::VentanaOpcionesTest;

TEST_F(PaginasImpresionBaseDatos, PrinterListAlwaysOffersThePdfFile)
{
    TPaginaImpresion &p = ventana->Impresion();
    // With none chosen the box shows where printing goes; the setting stays empty.
    const struct {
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
        EXPECT_EQ(ventana->Edicion().General.Impresora.valor, QString::fromLatin1(c.configurada));
        QStringList lista;
        for (int i = 0; i < p.ComboImpresoras->count(); ++i)
            lista << p.ComboImpresoras->itemText(i);
        EXPECT_EQ(lista, c.lista) << c.configurada;
        EXPECT_EQ(p.ComboImpresoras->currentText(), QString::fromLatin1(c.elegida)) << c.configurada;
    }
    p.ComboImpresoras->setCurrentIndex(0);
    p.ComboImpresorasChange(0);
    EXPECT_EQ(ventana->Edicion().General.Impresora.valor, QStringLiteral("HP"));
}

TEST_F(PaginasImpresionBaseDatos, PrintLogoFallsBackToTheStockOne)
{
    TPaginaImpresion &p = ventana->Impresion();
    p.AplicarLogoImpresion(QString());
    EXPECT_EQ(p.ELogoprint->text(), QStringLiteral("resources\\logoprint.jpg"));
    QImage logo(QSize(180, 50), QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString fichero = dir.file(QStringLiteral("club.png"));
    ASSERT_TRUE(logo.save(fichero));
    p.ElegirLogo = [&](const QString &) { return fichero; };
    p.BtnLogoPrintClick();
    EXPECT_EQ(p.ELogoprint->text(), fichero);
    EXPECT_EQ(ventana->Edicion().General.LogoPrint.valor, fichero);
    EXPECT_EQ(p.ImgLogoPrint->pixmap().size(), QSize(180, 50));
}

TEST_F(PaginasImpresionBaseDatos, DataFolderIsChangedOnlyToAFolderWithTheDatabase)
{
    TPaginaBaseDatos &p = ventana->PaginaBaseDatos();
    int reinicios = 0;
    p.Reiniciar = [&] { ++reinicios; };
    p.FicheroAjustes = [this] { return ini; };
    testsupport::TempDir vacia, buena;
    buena.write(TimingDatabase::NombreFichero, "");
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
    p.BtnDBApplyClick();
    p.BtnBDDefaultClick();
    ASSERT_EQ(avisos.shown.size(), 2);
    for (const auto &a : avisos.shown)
        EXPECT_EQ(a.text,
                  QStringLiteral("La base de datos no puede cambiarse si hay una sesión de cronometraje en progreso"));
    EXPECT_EQ(reinicios, 0);
}

}  // namespace
