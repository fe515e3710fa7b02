#include "IniFile.h"
#include "KolvarTest.h"
#include "TempDir.h"
#include "uIdiomas.h"

using namespace timing;
using testsupport::TempDir;

TEST(ListaIdiomas, BuiltInFirstThenSettingsInFileOrder)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("kolvar.ini"),
                                   "[IDIOMAS]\r\nEuskara=eu_ES\r\nEspañol de fuera=ES\r\nVacío=\r\nOtro vacío=\r\n"
                                   "Galego=gl_ES\r\n");
    TListaIdiomas lista;
    lista.Cargar(platform::IniFile(file));
    ASSERT_EQ(lista.Count(), 15);
    EXPECT_EQ(lista.Idiomas()[0].Codigo, QStringLiteral("es"));
    EXPECT_EQ(lista.Idiomas()[0].Nombre, QStringLiteral("Español")) << "a built-in keeps its name";
    EXPECT_EQ(lista.Idiomas()[11].Codigo, QStringLiteral("sv_SE"));
    EXPECT_EQ(lista.Idiomas()[12].Nombre, QStringLiteral("Euskara"));
    EXPECT_EQ(lista.Idiomas()[13].Nombre, QStringLiteral("Vacío")) << "only the first empty code is added";
    EXPECT_EQ(lista.Idiomas()[13].Codigo, QString());
    EXPECT_EQ(lista.Idiomas()[14].Codigo, QStringLiteral("gl_ES"));
    ASSERT_NE(lista.BuscarIdioma(QStringLiteral("EN_us")), nullptr);
    EXPECT_EQ(lista.BuscarIdioma(QStringLiteral("EN_us"))->Nombre, QStringLiteral("English (United States)"));
    EXPECT_EQ(lista.BuscarIdioma(QStringLiteral("xx")), nullptr);
}

TEST(ListaIdiomas, WithoutSectionOnlyBuiltIn)
{
    TempDir dir;
    TListaIdiomas lista;
    lista.Cargar(platform::IniFile(dir.file(QStringLiteral("none.ini"))));
    EXPECT_EQ(lista.Count(), 12);
}

TEST(IdiomasVoz, SectionsAreLanguagesAndMissingWordsAreEmpty)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("ttslanguages.ini"),
                                   "[English]\r\nvuelta=lap\r\nvueltas=laps\r\nsegundos=seconds\r\n"
                                   "[Czech]\r\ncoche=auto\r\n");
    TTTSLanguageList lista;
    lista.Cargar(file);
    ASSERT_EQ(lista.Idiomas().size(), 2u);
    const TTTSlanguage &czech = *lista.Idiomas()[1];
    EXPECT_EQ(czech.Nombre, QStringLiteral("Czech"));
    EXPECT_EQ(czech.coche, QStringLiteral("auto"));
    EXPECT_TRUE(czech.vuelta.isEmpty() && czech.MejorTiempo.isEmpty() && czech.posicion.isEmpty());
    EXPECT_EQ(lista.LlenarLista(), (QStringList{"Sistema", "English", "Czech"}));
    EXPECT_EQ(lista.Buscar(QStringLiteral("english"))->segundos, QStringLiteral("seconds"));
}

TEST(IdiomasVoz, SavingWritesTheWordsInOrderAndKeepsRemovedSections)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("ttslanguages.ini"), "[Old]\r\nvuelta=x\r\n");
    TTTSLanguageList lista;
    auto idioma = std::make_unique<TTTSlanguage>();
    idioma->Nombre = QStringLiteral("Italiano");
    idioma->vuelta = QStringLiteral("giro");
    lista.Agregar(std::move(idioma));
    lista.Guardar(file);
    platform::IniFile ini(file);
    EXPECT_EQ(ini.readSection(QStringLiteral("Italiano")),
              (QStringList{"vuelta", "vueltas", "hora", "horas", "minuto", "minutos", "segundo", "segundos",
                           "MejorTiempo", "en", "posicion", "coche"}));
    lista.Cargar(file);
    EXPECT_EQ(lista.LlenarLista(), (QStringList{"Sistema", "Old", "Italiano"})) << "a removed language comes back";
}

TEST(IdiomasVoz, MissingFileGivesOnlySystem)
{
    TempDir dir;
    TTTSLanguageList lista;
    lista.Cargar(dir.file(QStringLiteral("ttslanguages.ini")));
    EXPECT_EQ(lista.LlenarLista(), QStringList{"Sistema"});
}

TEST(IdiomasVoz, AFileOfManySectionsIsReadWholeAsTheSettingsFunctionsReadIt)
{
    // The first section and key of each name count, and names match in any case, as a lookup by name finds them.
    QByteArray text = "[English]\r\nVUELTA=lap\r\nvuelta=second\r\n[Czech]\r\ncoche=auto\r\n[english]\r\nvuelta=x\r\n";
    constexpr int many = 20000;
    for (int n = 0; n < many; ++n)
        text += "[L" + QByteArray::number(n) + "]\r\nvuelta=v" + QByteArray::number(n) + "\r\ncoche=c\r\n";
    TempDir dir;
    const QString file = dir.write(QStringLiteral("ttslanguages.ini"), text);
    TTTSLanguageList lista;
    lista.Cargar(file);
    ASSERT_EQ(lista.Idiomas().size(), std::size_t(many + 2));
    EXPECT_EQ(lista.Idiomas()[0]->vuelta, QStringLiteral("lap"));
    EXPECT_EQ(lista.Idiomas()[1]->coche, QStringLiteral("auto"));
    const TTTSlanguage &ultimo = *lista.Idiomas().back();
    EXPECT_EQ(ultimo.Nombre, QStringLiteral("L%1").arg(many - 1));
    EXPECT_EQ(ultimo.vuelta, QStringLiteral("v%1").arg(many - 1));
    EXPECT_EQ(ultimo.coche, QStringLiteral("c"));
    EXPECT_TRUE(ultimo.hora.isEmpty());
}
