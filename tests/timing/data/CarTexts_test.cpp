/*
 * Checks the texts a car produces for its readers: JSON and HTML for web pages, a tab-separated
 * clipboard line, a diagnostic line and the spoken phrase. Each test fills a car, sometimes
 * attaches a list row whose cell texts take precedence over the car's own fields, and compares the
 * result. Language, catalogue folder and speech vocabulary are global, so the tests that change
 * them put them back at the end. Spanish is the language the other tests rely on.
 */
#include "KolvarTest.h"
#include "MoCatalogue.h"
#include "TempDir.h"
#include "Translate.h"
#include "RaceDataTestSupport.h"

#include "RaceSettings.h"
#include "uCoche.h"
#include "uIdiomas.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <map>

using namespace timing;
using namespace racedatatest;

namespace {

// A row without a window: it returns the texts a test put in, and an empty string for the other
// columns.
class FilaTextos : public TFilaCoche {
public:
    std::map<ColumnaCoche, QString> textos;
    int ImageIndex() const override { return 0; }
    void SetImageIndex(int) override {}
    QString Texto(ColumnaCoche c) const override
    {
        const auto it = textos.find(c);
        return it == textos.end() ? QString() : it->second;
    }
};

QJsonObject Objeto(const QString &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    // A parse error is reported here, and an empty object is returned, so the checks that follow
    // in the test fail as well instead of stopping it.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << json << " " << error.errorString();
    return doc.object();
}

}  // namespace

TEST(CocheJSON, RowTextsWithDashAsNull)
{
    TCoche c;
    FilaTextos fila;
    fila.textos = {{ColumnaCoche::Pos, QStringLiteral("-")},     {ColumnaCoche::Piloto, QStringLiteral("Ana")},
                   {ColumnaCoche::Vueltas, QStringLiteral("-")}, {ColumnaCoche::Total, QStringLiteral("01:02.3")},
                   {ColumnaCoche::Est, QStringLiteral("9 - 5:00")}};
    // From here on the texts come from the row. The car's own lap count is not set and does not
    // appear in the result.
    c.ItemLista = &fila;
    c.IdPiloto = 7;
    c.PosicionSalida = 2;
    QJsonObject o = Objeto(c.JSON());
    // A dash in a cell means "no value" and becomes JSON null rather than the text "-".
    EXPECT_TRUE(o[QStringLiteral("pos")].isNull());
    EXPECT_TRUE(o[QStringLiteral("laps")].isNull());
    EXPECT_EQ(o[QStringLiteral("nick")].toString(), QStringLiteral("Ana"));
    EXPECT_EQ(o[QStringLiteral("time")].toString(), QStringLiteral("01:02.3"));
    EXPECT_EQ(o[QStringLiteral("pace")].toString(), QStringLiteral("9 - 5:00"));
    EXPECT_EQ(o[QStringLiteral("startPos")].toInt(), 2);

    fila.textos[ColumnaCoche::Pos] = QStringLiteral("3");
    fila.textos[ColumnaCoche::Vueltas] = QStringLiteral("12");
    o = Objeto(c.JSON());
    // The position turns into a number while the laps stay a string, although both cells hold
    // digits. A page that reads this JSON depends on those types.
    EXPECT_EQ(o[QStringLiteral("pos")].toInt(), 3);
    EXPECT_EQ(o[QStringLiteral("laps")].toString(), QStringLiteral("12"));
}

TEST(CocheJSON, OwnFieldsWithoutARow)
{
    TCoche c;
    c.SetNombre(QStringLiteral("ana ruiz"));
    c.SetNick(QStringLiteral("ANA RUIZ"));
    c.Posicion = 1;
    c.Vueltas = 3;
    c.TotalTiempo = S(75.5);
    c.TiempoMejor = S(24.25);
    c.VueltaMejor = 2;
    const QJsonObject o = Objeto(c.JSON());
    // The nickname is added just when it differs from the name by more than letter case; "Flash"
    // below gives "Flash (ana ruiz)".
    EXPECT_EQ(o[QStringLiteral("nick")].toString(), QStringLiteral("ana ruiz")) << "same name in another case";
    EXPECT_EQ(o[QStringLiteral("laps")].toString(), QStringLiteral("3"));
    // 75.5 s has the minutes in front, while the best lap of 24.25 s is under a minute and is
    // written without them, followed by its lap number in brackets.
    EXPECT_EQ(o[QStringLiteral("time")].toString(), QStringLiteral("01:15.500"));
    EXPECT_EQ(o[QStringLiteral("best")].toString(), QStringLiteral("24.250 (2)"));
    EXPECT_EQ(o[QStringLiteral("stopped")].toInt(), 0);

    c.SetNick(QStringLiteral("Flash"));
    EXPECT_EQ(Objeto(c.JSON())[QStringLiteral("nick")].toString(), QStringLiteral("Flash (ana ruiz)"));
}

TEST(CocheJSON, NamesAreEscaped)
{
    TCoche c;
    c.SetNombre(QStringLiteral("O\"Neil \\ \t<b>"));
    c.SetClase(QStringLiteral("F1 \"pro\""));
    const QJsonObject o = Objeto(c.JSON());
    // The check is made after parsing, so it proves that quote, backslash and tab come back
    // unchanged and not how they were escaped.
    EXPECT_EQ(o[QStringLiteral("nick")].toString(), QStringLiteral("O\"Neil \\ \t<b>"));
    EXPECT_EQ(o[QStringLiteral("class")].toString(), QStringLiteral("F1 \"pro\""));

    // The same car twice, so the array needs a separator between two objects. The list holds
    // pointers to a local car and is emptied before the test ends.
    TListaCoches lista{&c, &c};
    QJsonParseError error;
    EXPECT_TRUE(QJsonDocument::fromJson(lista.JSON().toUtf8(), &error).isArray()) << error.errorString();
    lista.clear();
}

TEST(CocheHTML, NamesAreEscapedAndNickRuleApplies)
{
    TCoche c;
    c.SetNombre(QStringLiteral("<script>x</script>"));
    c.SetClase(QStringLiteral("A&B"));
    const QString fila = c.FilaHTML(QStringLiteral("FilaOn"));
    // Markup in the name has to arrive as text, otherwise a driver's name could add elements to
    // the page. No nickname is set, so the name stands alone in the cell.
    EXPECT_TRUE(fila.startsWith(QStringLiteral("<tr class=\"FilaOn\"><td align=right>0</td><td>&lt;script&gt;")));
    EXPECT_FALSE(fila.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(fila.contains(QStringLiteral("<td>A&amp;B</td></tr>\n")));

    FilaTextos filaLista;
    filaLista.textos = {{ColumnaCoche::Piloto, QStringLiteral("Tom & Jerry")}};
    c.ItemLista = &filaLista;
    // Text taken from the row is escaped too, not just the car's own fields.
    EXPECT_TRUE(c.FilaHTML(QStringLiteral("MejorVuelta")).contains(QStringLiteral("<td>Tom &amp; Jerry</td>")));
}

TEST(CocheTexto, ClipboardLine)
{
    TCoche c;
    c.Dorsal = 5;
    // Longer than the 20 characters the line allows, so it is cut after the T.
    c.SetNombre(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    c.Vueltas = 12;
    c.VueltasAjuste = -1;
    c.Posicion = 2;
    c.UltimaVuelta = S(23.456);
    // 1 h, 2 min and 3.004 s. The total is written with hours and the lap times without, and in
    // this line a comma separates the milliseconds.
    c.TotalTiempo = S(3723.004);
    c.TiempoMejor = S(21.5);
    c.TiempoMedio = S(24);
    c.ContadorStopGo = 1;
    EXPECT_EQ(c.Texto(), QStringLiteral("5\tABCDEFGHIJKLMNOPQRST\t12\t-1\t2\t00:23,456\t01:02:03,004\t00:21,500\t"
                                        "00:24,000\t1"));
}

TEST(CocheVolcar, DiagnosticLineWithTheName)
{
    TCoche c;
    c.Dorsal = 3;
    c.Transponder = QStringLiteral("4455");
    c.SetNombre(QStringLiteral("Ana"));
    c.TiempoMejor = S(21.5);
    c.VueltaMejor = 4;
    const QString linea = c.Volcar(true);
    // The argument true puts the name in front. The start number and the position are padded to
    // two digits, and the transponder stands in square brackets.
    EXPECT_TRUE(linea.startsWith(QStringLiteral("Ana; Num: 03; Tx: [4455]; Pos: 00;"))) << linea;
    EXPECT_TRUE(linea.contains(QStringLiteral("Best: 00:21.500 (v 04);"))) << linea;
    EXPECT_TRUE(linea.endsWith(QStringLiteral("Class: No registrada; "))) << linea;
}

// A historical best not loaded yet holds the largest count: the line shows a dash, never the sentinel.
TEST(CocheVolcar, UnknownBestResultsShowADash)
{
    TCoche c;
    // The largest int marks a result that is not loaded. It has to be caught before formatting, or
    // it would be printed as a lap count.
    c.MejorResultadoVueltas = std::numeric_limits<int>::max();
    c.MejorEstimacionVueltas = std::numeric_limits<int>::max();
    QString linea = c.Volcar(false);
    EXPECT_TRUE(linea.contains(QStringLiteral("Best result: -; Best Pace: -;"))) << linea;
    EXPECT_FALSE(linea.contains(QStringLiteral("2147483647"))) << linea;
    c.MejorResultadoVueltas = 12;
    c.MejorResultadoTiempo = S(301.5);
    linea = c.Volcar(false);
    // 301.5 s is 5 min 1.5 s. The best pace still holds its marker, so the two values are judged
    // separately.
    EXPECT_TRUE(linea.contains(QStringLiteral("Best result: 12L/05:01.500;"))) << linea;
}

// The line of cars whose values take every path of their conversions: negative counts, counts wider than their
// two digits, totals of hours, negative times, results not loaded yet.
TEST(CocheVolcar, DiagnosticLinesOfOddValues)
{
    const struct {
        const char *nombre;
        // A plain function pointer is enough, because the lambdas capture nothing. Each one
        // changes just the fields its case is about.
        void (*preparar)(TCoche &);
        const char *linea;
    } casos[] = {
        {"adjusted back, long race",
         [](TCoche &c) {
             // Padding counts digits without the sign, so -3 gives -03, while the 1234 laps below
             // are wider than two digits and are written in full.
             c.VueltasAjuste = -3;
             c.Vueltas = 1234;
             c.TotalTiempo = S(3 * 3600 + 25 * 60 + 7.25);
             c.VueltasEstimadas = 150;
             // 5000.5 s is 83 min 20.5 s. This format has no hours, so the minutes run past 59,
             // unlike the total of 12307.25 s, which becomes 03:25:07.250.
             c.TiempoEstimado = S(5000.5);
             c.MejorResultadoVueltas = std::numeric_limits<int>::max();
         },
         "Eva; Num: 07; Tx: [T-7]; Pos: 00; Laps: 1234; Adj.: -03; ; Total: 03:25:07.250; Best: 00:00.000 (v 00); "
         "Last: 00:00.000; Stop&Go: 0; Pace: 150L/83:20.500; Best result: -; Best Pace: 0L/00:00.000;Best lap "
         "record: 00:00.000; LapRecordPeriod: 00:00.000; Class: Pro; "},
        {"negative times and counts",
         [](TCoche &c) {
             c.Posicion = -1;
             c.UltimaVuelta = S(-1.5);
             // Less than half a millisecond rounds to zero, and the sign goes with it: 00:00.000.
             // The last lap of -1.5 s keeps its sign as -00:01.500.
             c.TiempoMejor = S(-0.0004);
             c.ContadorStopGo = -2;
             c.MejorEstimacionVueltas = -4;
             c.MejorEstimacionTiempo = S(-61);
         },
         "Eva; Num: 07; Tx: [T-7]; Pos: -01; Laps: 00; Adj.: 00; ; Total: 00:00:00.000; Best: 00:00.000 (v 00); "
         "Last: -00:01.500; Stop&Go: -2; Pace: 0L/00:00.000; Best result: 0L/00:00.000; Best Pace: "
         "-4L/-01:01.000;Best lap record: 00:00.000; LapRecordPeriod: 00:00.000; Class: Pro; "},
    };
    for (const auto &caso : casos) {
        TCoche c;
        c.Dorsal = 7;
        c.Transponder = QStringLiteral("T-7");
        c.SetNombre(QStringLiteral("Eva"));
        c.SetClase(QStringLiteral("Pro"));
        caso.preparar(c);
        EXPECT_EQ(c.Volcar(true), QString::fromUtf8(caso.linea)) << caso.nombre;
    }
}

// A catalogue may word the line in its own way, with other conversions (widths, left alignment, a cut text, a
// percent sign) or fewer: the line is what those conversions make; one the values do not fit is a format error.
TEST(CocheVolcar, CatalogueConversionsOtherThanTheSourceOnes)
{
    // Has to match the format in the program character for character, odd conversions such as
    // %.02d included, since the catalogue finds a translation by its source text.
    const QByteArray fuente = "Num: %.02d; Tx: [%s]; Pos: %0.2d; Laps: %0.2d; Adj.: %0.2d; ; Total: %s; Best: %s "
                              "(v %.02d); Last: %s; Stop&Go: %d; Pace: %dL/%s; Best result: %s; Best Pace: "
                              "%s;Best lap record: %s; LapRecordPeriod: %s; Class: %s; ";
    const struct {
        const char *traduccion;
        const char *linea;
    } casos[] = {
        {"N%4d|%-6s|%3.3d|%D|%.1d|%s|%S|%-3d|%.5s|%d|%dV/%s|%s|%s|%s|%s|%.2s 100%%",
         "N   7|T-7   |000|12|-1|00:01:15.500|00:00.000|0  |00:00|0|0V/00:00.000|0L/00:00.000|0L/00:00.000|"
         "00:00.000|00:00.000|Pr 100%"},
        {"#%.3d %s|%0d|%d|%.1d|%s|%s|%.0d|%s|%d|%d|%s|%s|%s|%s|%s|%s.",
         "#007 T-7|0|12|-1|00:01:15.500|00:00.000|0|00:00.000|0|0|00:00.000|0L/00:00.000|0L/00:00.000|00:00.000|"
         "00:00.000|Pro."},
        {"N%d T%s", "N7 TT-7"},
        {"N%d T%d", "error: Format '%1:d' invalid or incompatible with argument"},
    };
    testsupport::TempDir dir;
    for (const auto &caso : casos) {
        dir.write(QStringLiteral("xx/LC_MESSAGES/kolvar.mo"), testsupport::MoCatalogue({{fuente, caso.traduccion}}));
        // The folder and the language are set again in each round because the catalogue file has
        // just been rewritten under the same path.
        platform::SetCatalogueFolder(dir.path());
        ASSERT_TRUE(platform::SetLanguage(QStringLiteral("xx")));
        TCoche c;
        c.Dorsal = 7;
        c.Transponder = QStringLiteral("T-7");
        c.Vueltas = 12;
        c.VueltasAjuste = -1;
        c.TotalTiempo = S(75.5);
        c.SetClase(QStringLiteral("Pro"));
        QString linea;
        try {
            linea = c.Volcar(false);
        } catch (const platform::Exception &e) {
            linea = QStringLiteral("error: ") + e.message();
        }
        EXPECT_EQ(linea, QString::fromUtf8(caso.linea)) << caso.traduccion;
    }
    // Back to Spanish and the default folder, which the later tests expect.
    platform::SetLanguage(QStringLiteral("es"));
    platform::SetCatalogueFolder(QString());
}

TEST(CocheLocucion, LeaderSpeaksTheContentPhraseWhateverTheKind)
{
    TCoche c;
    c.SetNombre(QStringLiteral("Ana"));
    c.Posicion = 1;
    c.Vueltas = 3;
    c.ValorDiferenciaAnterior = {DiferenciaCoche::Tiempo, 0, S(2)};
    // The leader has nobody ahead to measure a gap to, so the four kinds give the same phrase
    // although a difference of 2 s is set.
    for (int tipo : {0, 1, 2, 3})
        EXPECT_EQ(c.TextoLocucion(0, true, false, tipo, false), QStringLiteral("Puesto 1: Ana, 3 vueltas")) << tipo;
    c.Posicion = 2;
    // In second place the kind matters: 1 speaks the gap to the car ahead, and 3 gives just the
    // name and the lap count.
    EXPECT_EQ(c.TextoLocucion(0, true, false, 1, false), QStringLiteral("Puesto 2: Ana a 2 segundos"));
    EXPECT_EQ(c.TextoLocucion(0, true, false, 3, false), QStringLiteral("Ana, 3"));
}

TEST(CocheLocucion, VocabularyWordsAndTheCzechPlural)
{
    TTTSlanguage checo;
    checo.Nombre = QStringLiteral("CZECH");
    // Only the forms for one lap and for many are supplied. The form "kola", expected for 3 laps,
    // is not in the vocabulary and has to come from the phrase code.
    checo.PonerPalabra(PalabraVoz::vuelta, QStringLiteral("kolo"));
    checo.PonerPalabra(PalabraVoz::vueltas, QStringLiteral("kol"));
    checo.PonerPalabra(PalabraVoz::posicion, QStringLiteral("pozice"));
    IdiomaLocucion = &checo;
    TCoche c;
    c.SetNombre(QStringLiteral("Jan"));
    c.Posicion = 2;
    const struct {
        int vueltas;
        const char *texto;
    } casos[] = {{1, "pozice 2 Jan, 1 kolo"}, {3, "pozice 2 Jan, 3 kola"}, {5, "pozice 2 Jan, 5 kol"}};
    for (const auto &caso : casos) {
        c.Vueltas = caso.vueltas;
        EXPECT_EQ(c.TextoLocucion(0, true, false, 0, false), QString::fromLatin1(caso.texto));
    }
    // The global points to a local object, so it has to be cleared before that object goes out of
    // scope.
    IdiomaLocucion = nullptr;
}

// Without a speech vocabulary the laps are spoken in the program's language, in the form its count takes.
TEST(CocheLocucion, LapsInTheProgramsLanguageFollowTheCount)
{
    const struct {
        const char *idioma;
        int vueltas;
        const char *texto;
    } casos[] = {
        {"es", 1, "Jan, 1 vuelta"},     {"es", 3, "Jan, 3 vueltas"},   {"en_US", 1, "Jan, 1 lap"},
        {"en_US", 3, "Jan, 3 laps"},    {"en_US", 5, "Jan, 5 laps"},   {"cs_CZ", 1, "Jan, 1 kolo"},
        {"cs_CZ", 3, "Jan, 3 kola"},    {"cs_CZ", 5, "Jan, 5 kol"},
    };
    // The second argument is false in the call below, so the phrase starts with the name and
    // leaves out the position.
    TCoche c;
    c.SetNombre(QStringLiteral("Jan"));
    c.Posicion = 2;
    for (const auto &caso : casos) {
        // The word for laps is looked up when the phrase is made, so switching the language
        // between calls is enough and one car serves all cases.
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(caso.idioma))) << caso.idioma;
        c.Vueltas = caso.vueltas;
        EXPECT_EQ(c.TextoLocucion(0, false, false, 0, false), QString::fromUtf8(caso.texto)) << caso.idioma;
    }
    platform::SetLanguage(QStringLiteral("es"));
}

TEST(CocheLocucion, LapsWithTheTotalTimeInWords)
{
    TCoche c;
    c.SetNombre(QStringLiteral("Ana"));
    c.Posicion = 3;
    c.Vueltas = 2;
    c.TotalTiempo = S(65);
    // 65 s is 1 min 5 s. The long form names the minute first; the short form, chosen by the last
    // argument, goes straight to the 5. Only the beginning of each phrase is compared.
    const QString largo = c.TextoLocucion(0, false, true, 0, false);
    const QString corto = c.TextoLocucion(0, false, true, 0, true);
    EXPECT_TRUE(largo.startsWith(QStringLiteral("Ana, 2 vueltas en 1 minuto"))) << largo;
    EXPECT_TRUE(corto.startsWith(QStringLiteral("Ana, 2 vueltas en 5"))) << corto;
}

// The vocabularies the program ships make whole sentences of a lap in each language.
TEST(CocheLocucion, EachShippedVocabularySpeaksALapInItsLanguage)
{
    TTTSLanguageList vocabularios;
    vocabularios.Cargar(QStringLiteral(KOLVAR_TEST_RESOURCES "/ttslanguages.ini"));
    const struct {
        const char *idioma;
        const char *texto;
    } casos[] = {
        {"SPANISH", "puesto 2 Ana, 12 vueltas en 5 minutos"}, {"ENGLISH", "position 2 Ana, 12 laps in 5 minutes"},
        {"GERMAN", "Platz 2 Ana, 12 Runden in 5 Minuten"},    {"FRENCH", "Position 2 Ana, 12 tours en 5 minutes"},
        {"ITALIAN", "Posizione 2 Ana, 12 giri in 5 minuti"},  {"DUTCH", "Plaats 2 Ana, 12 ronden in 5 minuten"},
        {"PORTUGUESE", "Posição 2 Ana, 12 voltas em 5 minutos"}, {"SWEDISH", "Plats 2 Ana, 12 varv på 5 minuter"},
        {"CZECH", "Pozice 2 Ana, 12 kol za 5 minut"},         {"INDONESIAN", "Posisi 2 Ana, 12 lap dalam 5 menit"},
        {"JAPANESE", "順位 2 Ana, 12 周 タイム 5 分"},            {"CHINESE", "名次 2 Ana, 12 圈 用时 5 分"},
    };
    TCoche c;
    c.SetNombre(QStringLiteral("Ana"));
    c.Posicion = 2;
    c.Vueltas = 12;
    // 5 min 3 s. The expected texts end at the minutes, and the comparison with startsWith leaves
    // the rest of the phrase open.
    c.TotalTiempo = S(303);
    for (const auto &caso : casos) {
        IdiomaLocucion = vocabularios.Buscar(QString::fromLatin1(caso.idioma));
        // Without this check a missing section would go unnoticed in part, because a null
        // vocabulary falls back to the program's own language.
        ASSERT_NE(IdiomaLocucion, nullptr) << caso.idioma;
        const QString frase = c.TextoLocucion(0, true, true, 0, false);
        EXPECT_TRUE(frase.startsWith(QString::fromUtf8(caso.texto))) << caso.idioma << ": " << frase.toStdString();
    }
    // The pointer came from the local list, so it is cleared before the list is destroyed.
    IdiomaLocucion = nullptr;
}

