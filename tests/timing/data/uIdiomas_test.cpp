/*
 * Exercises two lists of languages that are read from INI files: TListaIdiomas, a built-in set
 * extended by the [IDIOMAS] section, and TTTSLanguageList, where each section is a language and
 * each key one of twelve words. The tests write a file into a temporary folder of their own, load
 * it with Cargar and compare names, codes and words in file order. Saving is checked by reading
 * the written file again, through IniFile or through a second list. User vocabularies are loaded
 * with Cargar before AgregarIncorporados adds the shipped ones, so a name found in both keeps the
 * user's words.
 */
#include "Exception.h"
#include "IniFile.h"
#include "KolvarTest.h"
#include "TempDir.h"
#include "uIdiomas.h"

#include <QFileInfo>

using namespace timing;
using testsupport::TempDir;

// The twelve built-ins take positions 0 to 11. Of the five keys in the section three are added,
// Euskara at 12, Vacío at 13 and Galego at 14, which gives 15. "ES" is dropped because it matches
// the built-in "es" in another case, and "Otro vacío" because an empty code is already there.
TEST(ListaIdiomas, BuiltInFirstThenSettingsInFileOrder)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("kolvar.ini"),
                                   "[IDIOMAS]\r\nEuskara=eu_ES\r\nEspañol de fuera=ES\r\nVacío=\r\nOtro vacío=\r\n"
                                   "Galego=gl_ES\r\n");
    TListaIdiomas lista;
    lista.Cargar(platform::IniFile(file));
    // This is an ASSERT because the positions read below, up to 14, would be out of range in a
    // shorter list.
    ASSERT_EQ(lista.Count(), 15);
    EXPECT_EQ(lista.Idiomas()[0].Codigo, QStringLiteral("es"));
    EXPECT_EQ(lista.Idiomas()[0].Nombre, QStringLiteral("Español")) << "a built-in keeps its name";
    EXPECT_EQ(lista.Idiomas()[11].Codigo, QStringLiteral("sv_SE"));
    EXPECT_EQ(lista.Idiomas()[12].Nombre, QStringLiteral("Euskara"));
    EXPECT_EQ(lista.Idiomas()[13].Nombre, QStringLiteral("Vacío")) << "only the first empty code is added";
    EXPECT_EQ(lista.Idiomas()[13].Codigo, QString());
    EXPECT_EQ(lista.Idiomas()[14].Codigo, QStringLiteral("gl_ES"));
    // The lookup ignores case, so "EN_us" finds the entry stored as "en_US". A code that is not in
    // the list gives a null pointer, which callers must check before they use the result.
    ASSERT_NE(lista.BuscarIdioma(QStringLiteral("EN_us")), nullptr);
    EXPECT_EQ(lista.BuscarIdioma(QStringLiteral("EN_us"))->Nombre, QStringLiteral("English (United States)"));
    EXPECT_EQ(lista.BuscarIdioma(QStringLiteral("xx")), nullptr);
}

TEST(ListaIdiomas, EachBuiltInLanguageIsNamedInItsOwnLanguageAndScript)
{
    TempDir dir;
    TListaIdiomas lista;
    // dir.file only makes a path and nothing writes that file, so the list holds the built-ins
    // alone and no setting can hide a wrong name.
    lista.Cargar(platform::IniFile(dir.file(QStringLiteral("none.ini"))));
    const std::pair<const char *, const char *> nombres[] = {
        {"es", "Español"},       {"en_US", "English (United States)"}, {"ja_JP", "日本語"},
        {"zh_CN", "中文 (简体)"}, {"cs_CZ", "Čeština"},                 {"de_DE", "Deutsch"},
        {"fr_FR", "Français"},   {"id_ID", "Bahasa Indonesia"},        {"it_IT", "Italiano"},
        {"nl_NL", "Nederlands"}, {"pt_PT", "Português"},               {"sv_SE", "Svenska"},
    };
    for (const auto &[codigo, nombre] : nombres) {
        // Both columns are UTF-8 text in char arrays, so they go through fromUtf8; another
        // decoding would spoil names such as "日本語" before they are compared.
        const TDefinicionIdioma *idioma = lista.BuscarIdioma(QString::fromUtf8(codigo));
        // Stops at the first unknown code, because the next line reads through the pointer.
        ASSERT_NE(idioma, nullptr) << codigo;
        EXPECT_EQ(idioma->Nombre, QString::fromUtf8(nombre)) << codigo;
    }
}

// A missing settings file is no error for this list: loading it leaves the twelve built-ins.
TEST(ListaIdiomas, WithoutSectionOnlyBuiltIn)
{
    TempDir dir;
    TListaIdiomas lista;
    lista.Cargar(platform::IniFile(dir.file(QStringLiteral("none.ini"))));
    EXPECT_EQ(lista.Count(), 12);
}

// A language takes its name from the section header and its place from the order in the file.
// [Czech] sets only coche, so its other words read as empty text and are not borrowed from
// [English] before it.
TEST(IdiomasVoz, SectionsAreLanguagesAndMissingWordsAreEmpty)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("ttslanguages.ini"),
                                   "[English]\r\nvuelta=lap\r\nvueltas=laps\r\nsegundos=seconds\r\n"
                                   "[Czech]\r\ncoche=auto\r\n");
    TTTSLanguageList lista;
    lista.Cargar(file);
    ASSERT_EQ(lista.Idiomas().size(), 2u);
    const TTTSlanguage &czech = lista.Idiomas()[1];
    EXPECT_EQ(czech.Nombre, QStringLiteral("Czech"));
    EXPECT_EQ(czech.coche(), QStringLiteral("auto"));
    EXPECT_TRUE(czech.vuelta().isEmpty() && czech.MejorTiempo().isEmpty() && czech.posicion().isEmpty());
    // "Sistema" comes from the list itself and not from the file. It stands in front, so a
    // position in LlenarLista is one more than the same language's position in Idiomas().
    EXPECT_EQ(lista.LlenarLista(), (QStringList{"Sistema", "English", "Czech"}));
    // Buscar ignores case as well: "english" finds the section written as [English].
    EXPECT_EQ(lista.Buscar(QStringLiteral("english"))->segundos(), QStringLiteral("seconds"));
}

// Guardar merges into the file and does not replace it. A section whose language is not in the
// list stays on disk, and the next Cargar reads it as a language again.
TEST(IdiomasVoz, SavingWritesTheWordsInOrderAndKeepsRemovedSections)
{
    TempDir dir;
    const QString file = dir.write(QStringLiteral("ttslanguages.ini"), "[Old]\r\nvuelta=x\r\n");
    // The list is not loaded from the file first, so it knows nothing of [Old] when it saves.
    TTTSLanguageList lista;
    TTTSlanguage idioma;
    idioma.Nombre = QStringLiteral("Italiano");
    idioma.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("giro"));
    lista.Agregar(idioma);
    lista.Guardar(file);
    platform::IniFile ini(file);
    // Only vuelta was given a text, yet all twelve keys are written, in the order of the words and
    // with empty values for the rest.
    EXPECT_EQ(ini.readSection(QStringLiteral("Italiano")),
              (QStringList{"vuelta", "vueltas", "hora", "horas", "minuto", "minutos", "segundo", "segundos",
                           "MejorTiempo", "en", "posicion", "coche"}));
    // Cargar replaces what the list held, otherwise Italiano would appear twice. Old comes first
    // because its section was already in the file when Italiano was added.
    lista.Cargar(file);
    EXPECT_EQ(lista.LlenarLista(), (QStringList{"Sistema", "Old", "Italiano"})) << "a removed language comes back";
}

// The shipped vocabularies follow the user's own; one the user has keeps the user's words, and a save writes only
// what differs from what shipped.
TEST(IdiomasVoz, ShippedVocabulariesComeAfterTheUsersAndOnlyEditedOnesAreSaved)
{
    TempDir dir;
    const QString propio = dir.write(QStringLiteral("ttslanguages.ini"), "[GERMAN]\r\nvuelta=Umlauf\r\n");
    const QString incorporado = dir.write(QStringLiteral("shipped.ini"),
                                          "[GERMAN]\r\nvuelta=Runde\r\n[FRENCH]\r\nvuelta=tour\r\n"
                                          "[SWEDISH]\r\nvuelta=varv\r\n");
    TTTSLanguageList lista;
    lista.Cargar(propio);
    // The file of shipped words also has a [GERMAN] section. The list already holds that name from
    // the user's file, so "Umlauf" stays and "Runde" is ignored; only FRENCH and SWEDISH are
    // appended.
    lista.AgregarIncorporados(incorporado);
    EXPECT_EQ(lista.LlenarLista(), (QStringList{"Sistema", "GERMAN", "FRENCH", "SWEDISH"}));
    EXPECT_EQ(lista.Buscar(QStringLiteral("GERMAN"))->vuelta(), QStringLiteral("Umlauf"));
    EXPECT_EQ(lista.Buscar(QStringLiteral("FRENCH"))->vuelta(), QStringLiteral("tour"));

    // Copia holds the languages without the "Sistema" entry, so position 1 is FRENCH. Editing the
    // copy changes nothing in the list until TomarPalabras takes the words over.
    std::vector<TTTSlanguage> editados = lista.Copia();
    editados[1].PonerPalabra(PalabraVoz::coche, QStringLiteral("voiture"));
    lista.TomarPalabras(editados);
    lista.Guardar(propio);
    // The file is opened again after the save, so these values come from disk. GERMAN is there as
    // the user's own, FRENCH because its coche was edited, and SWEDISH is left out because it
    // still equals the shipped words.
    platform::IniFile ini(propio);
    EXPECT_EQ(ini.readString(QStringLiteral("GERMAN"), QStringLiteral("vuelta")), QStringLiteral("Umlauf"));
    EXPECT_EQ(ini.readString(QStringLiteral("FRENCH"), QStringLiteral("coche")), QStringLiteral("voiture"));
    EXPECT_TRUE(ini.readSection(QStringLiteral("SWEDISH")).isEmpty()) << "left as shipped: not written";

    // Only shipped ones, none edited: no file is made.
    const QString ninguno = dir.file(QStringLiteral("none.ini"));
    // A fresh list is needed here, since the one above already holds user and edited languages
    // that a save would write.
    TTTSLanguageList soloIncorporados;
    soloIncorporados.Cargar(ninguno);
    soloIncorporados.AgregarIncorporados(incorporado);
    soloIncorporados.Guardar(ninguno);
    EXPECT_FALSE(QFileInfo::exists(ninguno));
}

// The vocabularies the program ships: every language of its own with all twelve words.
TEST(IdiomasVoz, TheShippedFileHasEveryWordOfEachLanguage)
{
    // KOLVAR_TEST_RESOURCES must be a string literal, because it is joined to the file name by the
    // compiler. This test reads the real resource and not a file made for the test.
    TTTSLanguageList lista;
    lista.Cargar(QStringLiteral(KOLVAR_TEST_RESOURCES "/ttslanguages.ini"));
    QStringList nombres;
    for (const TTTSlanguage &idioma : lista.Idiomas()) {
        nombres << idioma.Nombre;
        // The inner loop covers every section of the file, so a language added to it later must
        // also come with all its words or this fails.
        for (int i = 0; i < kPalabrasVoz; ++i)
            EXPECT_FALSE(idioma.Palabra(PalabraVoz(i)).isEmpty()) << idioma.Nombre.toStdString() << " word " << i;
    }
    // The names are looked up one by one, so their order in the file is free and further languages
    // are allowed.
    for (const char *nombre : {"SPANISH", "ENGLISH", "GERMAN", "FRENCH", "ITALIAN", "DUTCH", "PORTUGUESE", "SWEDISH",
                               "CZECH", "INDONESIAN", "JAPANESE", "CHINESE"})
        EXPECT_TRUE(nombres.contains(QString::fromLatin1(nombre))) << nombre;
}

namespace {

// Palabras uses the number of a PalabraVoz as an index here, so this table must keep the order of
// that enumeration and have kPalabrasVoz entries. A word added to or moved in the enumeration has
// to be added or moved here too.
const char *const kClaves[] = {"vuelta",  "vueltas",  "hora",        "horas", "minuto",   "minutos",
                               "segundo", "segundos", "MejorTiempo", "en",    "posicion", "coche"};

// The words of a language that are not empty, as "key=word" joined by ",".
QString Palabras(const TTTSlanguage &idioma)
{
    QStringList palabras;
    for (int i = 0; i < kPalabrasVoz; ++i)
        if (const QString palabra = idioma.Palabra(PalabraVoz(i)); !palabra.isEmpty())
            palabras << QString::fromLatin1(kClaves[i]) + u'=' + palabra;
    return palabras.join(u',');
}

}  // namespace

TEST(IdiomasVoz, EachWordReadsWhatItsSectionSetsAndSavesBackTheSame)
{
    // Each case gives the body of section [A] and the words expected from it. With "vuelta=1"
    // followed by "Vuelta=2" the first counts, as keys match in any case. A value of '' loses its
    // quotes and is empty, and the long s in "ſegundo" folds to a plain s, so that key sets
    // segundo.
    const struct {
        const char *what;
        const char *section;
        const char *words;
    } cases[] = {
        {"all twelve", "vuelta=1\r\nvueltas=22\r\nhora=3\r\nhoras=44\r\nminuto=5\r\nminutos=66\r\nsegundo=7\r\n"
                       "segundos=88\r\nMejorTiempo=9\r\nen=aa\r\nposicion=b\r\ncoche=cc\r\n",
         "vuelta=1,vueltas=22,hora=3,horas=44,minuto=5,minutos=66,segundo=7,segundos=88,MejorTiempo=9,en=aa,"
         "posicion=b,coche=cc"},
        {"some, out of order", "coche=auto\r\nhora=hodina\r\n", "hora=hodina,coche=auto"},
        {"only the first and the last", "vuelta=kolo\r\ncoche=vůz\r\n", "vuelta=kolo,coche=vůz"},
        {"none", "", ""},
        {"duplicates: the first counts", "vuelta=1\r\nVuelta=2\r\nsegundos=s\r\nSEGUNDOS=t\r\n",
         "vuelta=1,segundos=s"},
        {"set to an empty text", "vuelta=\r\ncoche=c\r\nhora=''\r\n", "coche=c"},
        {"other keys", "otra=x\r\nen=in\r\n", "en=in"},
        {"keys in any case", "MEJORTIEMPO=best\r\nCoChE=car\r\n", "MejorTiempo=best,coche=car"},
        {"a key whose letter folds to ASCII", "ſegundo=s\r\n", "segundo=s"},
    };
    for (const auto &c : cases) {
        TempDir dir;
        // Section [B] follows in the same file to show where [A] ends. In the case "none", [A]
        // must stay without words while [B] still reads "en=y".
        const QString file =
            dir.write(QStringLiteral("ttslanguages.ini"), QByteArray("[A]\r\n") + c.section + "[B]\r\nen=y\r\n");
        TTTSLanguageList lista;
        lista.Cargar(file);
        ASSERT_EQ(lista.Idiomas().size(), 2u) << c.what;
        EXPECT_EQ(Palabras(lista.Idiomas()[0]), QString::fromUtf8(c.words)) << c.what;
        EXPECT_EQ(Palabras(lista.Idiomas()[1]), QStringLiteral("en=y")) << c.what;

        // The copy goes to a new path. Saved over the original, sections and keys already in that
        // file could hide a word that Guardar failed to write.
        const QString copia = dir.file(QStringLiteral("copia.ini"));
        lista.Guardar(copia);
        TTTSLanguageList otra;
        otra.Cargar(copia);
        // Compares whole lists, names and words together, so a save followed by a load must lose
        // nothing, not even for a language with no words.
        EXPECT_TRUE(otra.Idiomas() == lista.Idiomas()) << c.what;
    }
}

TEST(IdiomasVoz, AWordEditedReadsBackAndTheOthersStay)
{
    const struct {
        const char *what;
        // The edits are applied from left to right, and one word may occur more than once; the
        // last text given to it counts.
        std::vector<std::pair<PalabraVoz, const char *>> edits;
        const char *words;
    } cases[] = {
        {"one", {{PalabraVoz::en, "in"}}, "en=in"},
        {"set in any order", {{PalabraVoz::coche, "car"}, {PalabraVoz::vuelta, "lap"}, {PalabraVoz::hora, "hour"}},
         "vuelta=lap,hora=hour,coche=car"},
        {"a middle word longer, then shorter",
         {{PalabraVoz::vuelta, "a"},
          {PalabraVoz::minuto, "m"},
          {PalabraVoz::coche, "z"},
          {PalabraVoz::minuto, "minute"},
          {PalabraVoz::minuto, "mi"}},
         "vuelta=a,minuto=mi,coche=z"},
        {"emptied", {{PalabraVoz::vuelta, "a"}, {PalabraVoz::coche, "z"}, {PalabraVoz::vuelta, ""}}, "coche=z"},
        {"the only word emptied", {{PalabraVoz::segundos, "s"}, {PalabraVoz::segundos, ""}}, ""},
    };
    // The case with minuto goes from "m" to "minute" to "mi" between two words already set. Its
    // neighbours must still read "a" and "z", so a change of length in one word may not shift or
    // cut the others.
    for (const auto &c : cases) {
        TTTSlanguage idioma;
        idioma.Nombre = QStringLiteral("A");
        for (const auto &[palabra, texto] : c.edits)
            idioma.PonerPalabra(palabra, QString::fromUtf8(texto));
        EXPECT_EQ(Palabras(idioma), QString::fromUtf8(c.words)) << c.what;

        // The same words set at once, in word order, make an equal language.
        std::array<QString, kPalabrasVoz> palabras;
        for (int i = 0; i < kPalabrasVoz; ++i)
            palabras[i] = idioma.Palabra(PalabraVoz(i));
        TTTSlanguage otro;
        otro.Nombre = QStringLiteral("A");
        otro.PonerPalabras(palabras);
        // Equality depends on the words held and not on how they got there: edits in any order,
        // with words set and emptied again, equal the same words set in one call.
        EXPECT_TRUE(otro == idioma) << c.what;
        // With the words unchanged, another name alone makes the two languages different.
        otro.Nombre = QStringLiteral("B");
        EXPECT_FALSE(otro == idioma) << c.what;
    }
    // Both languages have no name and hold the single text "h", one as hora and the other as
    // horas. Comparing only the texts would call them equal, so the comparison has to take in
    // which word each text belongs to.
    TTTSlanguage a, b;
    a.PonerPalabra(PalabraVoz::hora, QStringLiteral("h"));
    b.PonerPalabra(PalabraVoz::horas, QStringLiteral("h"));
    EXPECT_FALSE(a == b) << "the same text as another word";
}

// A vocabulary file that does not exist is an ordinary case: Cargar does not throw, and the list
// still offers "Sistema".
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
    // A section here takes at most 34 bytes, so 20000 of them come to under 700 KB, well below the
    // 4 MB at which a file is refused.
    constexpr int many = 20000;
    for (int n = 0; n < many; ++n)
        text += "[L" + QByteArray::number(n) + "]\r\nvuelta=v" + QByteArray::number(n) + "\r\ncoche=c\r\n";
    TempDir dir;
    const QString file = dir.write(QStringLiteral("ttslanguages.ini"), text);
    TTTSLanguageList lista;
    lista.Cargar(file);
    // The generated sections plus [English] and [Czech] make 20002. The later [english] is a
    // duplicate in another case and adds no entry, and its "x" does not replace "lap".
    ASSERT_EQ(lista.Idiomas().size(), std::size_t(many + 2));
    EXPECT_EQ(lista.Idiomas()[0].vuelta(), QStringLiteral("lap"));
    EXPECT_EQ(lista.Idiomas()[1].coche(), QStringLiteral("auto"));
    // The last section, L19999, is compared word for word, as a read that stopped early or slipped
    // by one section would show there.
    const TTTSlanguage &ultimo = lista.Idiomas().back();
    EXPECT_EQ(ultimo.Nombre, QStringLiteral("L%1").arg(many - 1));
    EXPECT_EQ(ultimo.vuelta(), QStringLiteral("v%1").arg(many - 1));
    EXPECT_EQ(ultimo.coche(), QStringLiteral("c"));
    EXPECT_TRUE(ultimo.hora().isEmpty());
}

namespace {

// The languages of a list as "name:vuelta/coche", joined by "|".
QString Mostrar(const TTTSLanguageList &lista)
{
    QStringList idiomas;
    for (const TTTSlanguage &idioma : lista.Idiomas())
        idiomas << idioma.Nombre + u':' + idioma.vuelta() + u'/' + idioma.coche();
    return idiomas.join(u'|');
}

}  // namespace

TEST(IdiomasVoz, FileShapesReadAsTheSettingsFunctionsReadThem)
{
    // A single CR or LF ends a line just as CR LF does, and keys before the first section belong
    // to no language. In "VUELTA = ' a ' " the blanks around key and value go first, then one pair
    // of quotes, so the blanks inside the quotes remain and the word is " a ".
    const struct {
        const char *what;
        QByteArray file;
        const char *expected;
    } cases[] = {
        {"CR LF", "[A]\r\nvuelta=a\r\ncoche=c\r\n[B]\r\nvuelta=b\r\n", "A:a/c|B:b/"},
        {"LF, CR and no final end", "[A]\nvuelta=a\r[B]\rcoche=c\n[C]\nvuelta=z", "A:a/|B:/c|C:z/"},
        {"keys before any section", "vuelta=x\r\ncoche=y\r\n[A]\r\ncoche=c\r\n", "A:/c"},
        {"only keys, no section", "vuelta=x\r\n", ""},
        {"duplicate sections: the first counts", "[A]\r\nvuelta=1\r\n[B]\r\n[a]\r\nvuelta=2\r\ncoche=2\r\n",
         "A:1/|B:/"},
        {"a section without keys", "[A]\r\n[B]\r\ncoche=c\r\n", "A:/|B:/c"},
        {"keys in any case, trimmed", "[A]\r\n  VUELTA = ' a ' \r\nCoche=c\r\n", "A: a /c"},
        {"empty file", "", ""},
    };
    for (const auto &c : cases) {
        TempDir dir;
        TTTSLanguageList lista;
        lista.Cargar(dir.write(QStringLiteral("ttslanguages.ini"), c.file));
        EXPECT_EQ(Mostrar(lista), QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST(IdiomasVoz, AFileTooLargeIsRefusedWithItsReasonAndKept)
{
    TempDir dir;
    // One repeated section is 15 bytes, so 300000 of them make 4,500,000 bytes, more than the
    // 4,194,304 of 4 MB.
    const QByteArray text = "[English]\r\nvuelta=lap\r\n" + QByteArray("[L]\r\nvuelta=v\r\n").repeated(300000);
    const QString file = dir.write(QStringLiteral("ttslanguages.ini"), text);
    TTTSLanguageList lista;
    // The list gets a language beforehand, so that the check after the failure can tell an emptied
    // list from one that was empty all along.
    TTTSlanguage idioma;
    idioma.Nombre = QStringLiteral("Old");
    lista.Agregar(idioma);
    try {
        lista.Cargar(file);
        // Reached only when Cargar returns without throwing; without this line the test would pass
        // even if the file were accepted.
        ADD_FAILURE() << "a file over the size of a settings file was read";
    } catch (const platform::FileError &e) {
        // The message has to give both the reason and the path, so that the user can tell which
        // file was refused.
        EXPECT_TRUE(e.message().contains(QStringLiteral("larger than 4 MB"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
    }
    EXPECT_TRUE(lista.Idiomas().empty()) << "nothing of an earlier file is taken for this one";
    EXPECT_TRUE(dir.read(QStringLiteral("ttslanguages.ini")) == text);
}

TEST(IdiomasVoz, EditedWordsGoToTheLanguagesOfTheirNames)
{
    TTTSLanguageList lista;
    for (const char *nombre : {"English", "Czech", "Euskara"}) {
        TTTSlanguage idioma;
        idioma.Nombre = QString::fromLatin1(nombre);
        idioma.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("old"));
        lista.Agregar(idioma);
    }
    // The address is taken before the edits are applied and compared at the end. TomarPalabras
    // must therefore change the words in place; replacing or rebuilding the elements would leave
    // holders of such a pointer with a dangling one.
    const TTTSlanguage *enUso = &lista.Idiomas()[2];
    std::vector<TTTSlanguage> editados = lista.Copia();
    editados[2].PonerPalabra(PalabraVoz::vuelta, QStringLiteral("itzuli"));
    editados[0].PonerPalabra(PalabraVoz::coche, QStringLiteral("car"));
    // No language in the list has this name, so its words are dropped and no new entry appears.
    TTTSlanguage ajeno;
    ajeno.Nombre = QStringLiteral("Klingon");
    ajeno.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("x"));
    editados.push_back(ajeno);
    TTTSlanguage segundo = editados[1];
    segundo.PonerPalabra(PalabraVoz::coche, QStringLiteral("auto"));
    editados.push_back(segundo);  // of two with one name, the later counts
    // After the swap the edits run Euskara, Czech, English, Klingon, Czech. Matching by position
    // would give English the word "itzuli"; matching by name gives it "car", and Czech takes
    // "auto" from its second entry.
    std::swap(editados[0], editados[2]);  // the order of the edits does not matter

    lista.TomarPalabras(editados);
    EXPECT_EQ(Mostrar(lista), QStringLiteral("English:old/car|Czech:old/auto|Euskara:itzuli/"));
    EXPECT_EQ(&lista.Idiomas()[2], enUso) << "a language in use stays the same object";
}
