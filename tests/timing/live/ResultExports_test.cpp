/*
 * Checks the documents ResultExports builds from a fixture race: the classification as JSON, XML,
 * CSV and HTML, the race JSON, the race information, the grid and a car's laps. A test takes
 * race.Datos(), changes a field where it needs to, and builds the exporter from the result. Whole
 * documents are compared with golden files, while escaping is judged by parsing the text back, so
 * that what counts is the value a reader gets. The locale is shared by the whole process, so the
 * test that changes it does so through a guard.
 */
#include "KolvarTest.h"
#include "LocaleGuard.h"
#include "RaceFixture.h"
#include "ResultExports.h"
#include "uGlobal.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

using namespace timing;
using livetest::Fixture;
using livetest::NombreDificil;
using livetest::RaceFixture;
using livetest::S;

namespace {

// A document as it is written: lines each ended by CR LF (compared as text, for a readable failure).
QString Fichero(const QStringList &lineas)
{
    // The last line gets its CR LF too: "a" and "b" give "a\r\nb\r\n", and an empty list gives an
    // empty text.
    QString texto;
    for (const QString &l : lineas)
        texto += l + QStringLiteral("\r\n");
    return texto;
}

// A golden file that cannot be opened gives an empty text, so it shows up as a mismatch against
// the document and not as an error of its own.
QString Golden(const QString &name)
{
    // Opened without the text flag, so the CR LF pairs in the file stay as they are and can be
    // compared with Fichero's.
    QFile f(Fixture(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The fields of one CSV line, quotes taken off and doubled quotes made single.
QStringList CamposCSV(const QString &linea)
{
    // For example 1,"a ""b"", c" gives the two fields 1 and a "b", c. Inside quotes a comma or a
    // line feed is an ordinary character, which is what lets a name with a line break come back
    // whole.
    QStringList campos;
    QString actual;
    bool entreComillas = false;
    for (qsizetype i = 0; i < linea.size(); ++i) {
        const QChar c = linea[i];
        if (entreComillas) {
            // The doubled quote has to be tried before the closing one, or the first quote of a
            // pair would end the field. The size check covers a quote that is the last character
            // of the line.
            if (c == QLatin1Char('"') && i + 1 < linea.size() && linea[i + 1] == QLatin1Char('"')) {
                actual += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                entreComillas = false;
            } else {
                actual += c;
            }
        } else if (c == QLatin1Char('"')) {
            entreComillas = true;
        } else if (c == QLatin1Char(',')) {
            campos << actual;
            actual.clear();
        } else {
            actual += c;
        }
    }
    // No comma follows the last field, so it is added here even when empty: a line ending in a
    // comma yields a final empty field.
    campos << actual;
    return campos;
}

QJsonObject Json(const QString &texto)
{
    // A parse error is reported without stopping the test; the caller then gets an empty object,
    // so its own look-ups fail as well. The text is included in the message to show what was
    // wrong.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(texto.toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << texto;
    return doc.object();
}

class ResultExportsTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so renaming a driver or changing the
    // description here does not reach the next test.
    RaceFixture race;
};

}  // namespace

TEST_F(ResultExportsTest, LayoutsOfTheFixtureRace)
{
    const ResultExports docs(race.Datos());
    struct Case {
        const char *golden;
        QString actual;
    };
    // The classifications and the race information are lists of lines and get their line ends from
    // Fichero. The race JSON is already one string and is compared as it stands, with nothing
    // added at its end.
    const Case cases[] = {
        {"fixture-race.json", Fichero(docs.JSONClasificacion())},
        {"fixture-race.xml", Fichero(docs.XMLClasificacion())},
        {"fixture-race.csv", Fichero(docs.CSVClasificacion())},
        {"raceInfo.csv", Fichero(docs.RaceInfo())},
        {"57.json", docs.JSONCarrera()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, Golden(QString::fromLatin1(c.golden))) << c.golden;
}

TEST_F(ResultExportsTest, RaceInfoFirstLineAndThePracticeLine)
{
    // The exporter is built again after each change to datos, so the result does not depend on
    // whether it copies the data or refers to it.
    DatosResultados datos = race.Datos();
    EXPECT_EQ(ResultExports(datos).RaceInfo(),
              (QStringList{"class,event,championship,race,heat name,round",
                           "\"1/10 \"\"Touring\"\"\",\"Spring Cup\",\"Regional\",\"Round 2\",\"Final A\",1"}));
    // The practice line keeps the header's six columns: four empty ones, the fixed heat name, and
    // an empty round after the fifth comma.
    datos.entrenamientoPorPiloto = true;
    EXPECT_EQ(ResultExports(datos).RaceInfo().last(), QStringLiteral(",,,,\"Free Practice\","));
}

TEST_F(ResultExportsTest, AHardNameComesOutValidInEveryFormat)
{
    // Adds a tab, a control character and a line feed to the difficult name. The space after \x01
    // ends the escape; without it the e of "end" would be read as another hex digit.
    const QString nombre = NombreDificil + QStringLiteral("\t\x01 end\nline");
    race.bob->SetNombre(nombre);
    race.config.description = QStringLiteral("Final \"A\" <B> & C\\");
    const ResultExports docs(race.Datos());

    // The lines are joined with nothing between them, which JSON allows because the name's own
    // line feed has to be written as an escape inside its string.
    const QJsonObject clasificacion = Json(docs.JSONClasificacion().join(QString()));
    EXPECT_EQ(clasificacion[QStringLiteral("raceName")].toString(), race.config.description);
    EXPECT_EQ(clasificacion[QStringLiteral("classification")][1][QStringLiteral("racerName")].toString(), nombre);

    const QJsonObject carrera = Json(docs.JSONCarrera());
    EXPECT_EQ(carrera[QStringLiteral("name")].toString(), race.config.description);

    QXmlStreamReader xml(docs.XMLClasificacion().join(QStringLiteral("\r\n")));
    QStringList nombres;
    // atEnd() is also true after a parse error, so the loop ends on a broken document and
    // hasError() has to be asked afterwards. The size is asserted before nombres is indexed.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("racerName"))
            nombres << xml.readElementText();
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(nombres.size(), 3);
    // The one character XML cannot hold at all is replaced; everything else comes back.
    EXPECT_EQ(nombres[1], QString(nombre).replace(QChar(1), QChar(0xFFFD)));

    // value() gives an empty text for a missing line or field, so a short document fails the
    // comparison without reading past the list.
    EXPECT_EQ(CamposCSV(docs.CSVClasificacion().value(2)).value(2), nombre);

    const QString html = docs.HTMLClasificacion(true).join(QString());
    EXPECT_TRUE(html.contains(QStringLiteral("Bob &quot;Quick&quot; &lt;&amp;&gt; \\ O&#39;Neil")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h2 align=center>Final &quot;A&quot; &lt;B&gt; &amp; C\\</h2>")));
    // This is the unescaped middle of the difficult name; finding it would mean that the name
    // reached the page as markup somewhere.
    EXPECT_FALSE(html.contains(QStringLiteral("<&>")));
    EXPECT_FALSE(html.contains(QChar(0x201C))) << "no typographic quotes in the markup";
}

// The JSON, XML and CSV classifications write a point whatever the locale; the race JSON writes its times and
// its consistency with the current decimal separator (gap texts always with a point).
TEST_F(ResultExportsTest, ClassificationsUseAPointTheRaceJsonTheCurrentSeparator)
{
    // Compared once before the locale changes, which ties the golden file to the point as
    // separator.
    EXPECT_EQ(ResultExports(race.Datos()).JSONCarrera(), Golden(QStringLiteral("57.json")));
    // The guard holds until the end of the test, so it also covers the documents built from here
    // on.
    testsupport::LocaleGuard coma(QLocale(QLocale::Spanish, QLocale::Spain));
    ASSERT_EQ(DecimalSeparator(), QStringLiteral(","));
    const ResultExports docs(race.Datos());
    EXPECT_EQ(Fichero(docs.XMLClasificacion()), Golden(QStringLiteral("fixture-race.xml")));
    EXPECT_EQ(Fichero(docs.CSVClasificacion()), Golden(QStringLiteral("fixture-race.csv")));
    EXPECT_EQ(Fichero(docs.JSONClasificacion()), Golden(QStringLiteral("fixture-race.json")));
    const QString carrera = docs.JSONCarrera();
    EXPECT_FALSE(QJsonDocument::fromJson(carrera.toUtf8()).isNull()) << "still valid JSON";
    // Turns the decimal commas back into points in a copy, so that the rest of the document can
    // still be compared byte for byte with the golden file.
    QString conPunto = carrera;
    for (const char *campo : {"\"v\": \"", "\"t\": \"", "\"time\": \"", "\"best\": \"", "\"mean\": \"",
                              "\"consistency\": \"", "\"bestlap\": \""}) {
        // The key includes the opening quote of its value, so i + clave.size() is the value's
        // first character.
        const QString clave = QString::fromLatin1(campo);
        for (qsizetype i = conPunto.indexOf(clave); i >= 0; i = conPunto.indexOf(clave, i + 1)) {
            // For "v": "21,000" the comma lies before the closing quote and becomes a point; a
            // comma after that quote separates fields and stays. One character replaces another,
            // so later positions remain valid. The local coma hides the guard of the same name,
            // which stays in force.
            const qsizetype fin = conPunto.indexOf(QLatin1Char('"'), i + clave.size());
            const qsizetype coma = conPunto.indexOf(QLatin1Char(','), i + clave.size());
            if (coma >= 0 && coma < fin)
                conPunto[coma] = QLatin1Char('.');
        }
    }
    // Without this check the next comparison would also pass if the race JSON had ignored the
    // locale.
    EXPECT_NE(conPunto, carrera) << "times and consistency carry a comma";
    EXPECT_EQ(conPunto, Golden(QStringLiteral("57.json"))) << "and nothing else changes";
    EXPECT_TRUE(carrera.contains(QStringLiteral("\"v\": \"21,000\""))) << carrera.toStdString();
}

TEST_F(ResultExportsTest, DurationTypeAndValue)
{
    DatosResultados datos = race.Datos();
    EXPECT_EQ(Json(ResultExports(datos).JSONClasificacion().first())[QStringLiteral("raceDurationType")].toString(),
              QStringLiteral("laps"));
    datos.porVueltas = false;
    datos.duracion = S(300);
    // S(300) has to come back as 300 seconds. toInt() gives 0 for a JSON string, so this also
    // requires the value to be written as a number.
    const QJsonObject porTiempo = Json(ResultExports(datos).JSONClasificacion().first());
    EXPECT_EQ(porTiempo[QStringLiteral("raceDurationType")].toString(), QStringLiteral("seconds"));
    EXPECT_EQ(porTiempo[QStringLiteral("raceDuration")].toInt(), 300);
}

TEST_F(ResultExportsTest, GridTriesPositionsUpToTheNumberOfCarsAndUnsetDatesAreNotAvailable)
{
    DatosResultados datos = race.Datos();
    // Only the start is cleared; the finish keeps its time, which shows that the two dates are
    // handled separately.
    datos.inicio = QDateTime();
    const QJsonObject carrera = Json(ResultExports(datos).JSONCarrera());
    // Positions 1, 2 and 4 of three cars: positions are tried up to 3, so the car in position 4 is not listed.
    EXPECT_EQ(ResultExports(datos).JSONParrilla(), QStringLiteral("12, 11"));
    EXPECT_EQ(carrera[QStringLiteral("start")].toString(), QStringLiteral("N/A"));
    EXPECT_EQ(carrera[QStringLiteral("finish")].toString(), QStringLiteral("2024-05-18 10:31:05"));
}

TEST_F(ResultExportsTest, LapsOfACarGiveThePlaceWithinEachLapRow)
{
    // In each record t is the running total, 21.000 + 22.200 = 43.200 for Bob. He is ahead of
    // Carla after lap 1 (21.000 against 21.500) and behind her after lap 2 (43.200 against
    // 43.000), so p changes from 2 to 3 for him and from 3 to 2 for her.
    const ResultExports docs(race.Datos());
    EXPECT_EQ(docs.JSONVueltasCoche(*race.bob),
              QStringLiteral("{ \"v\": \"21.000\", \"p\": 2, \"t\": \"21.000\", \"b\": 1 },"
                             "{ \"v\": \"22.200\", \"p\": 3, \"t\": \"43.200\", \"b\": 0 }"));
    // Both of Carla's laps read 21.500, and the second carries the mark.
    EXPECT_EQ(docs.JSONVueltasCoche(*race.carla),
              QStringLiteral("{ \"v\": \"21.500\", \"p\": 3, \"t\": \"21.500\", \"b\": 0 },"
                             "{ \"v\": \"21.500\", \"p\": 2, \"t\": \"43.000\", \"b\": 1 }"));
}

TEST_F(ResultExportsTest, HtmlPageRowsAndItsTwoForms)
{
    DatosResultados datos = race.Datos();
    datos.tablaVueltasHTML = QStringLiteral("<h3>laps</h3>");
    // The page links the picture by file name alone, beside itself. The space and the # are
    // percent-encoded, since a bare # would start a fragment and cut the name short.
    datos.ficheroGrafica = QStringLiteral("/races/run #57.jpg");
    const QStringList completa = ResultExports(datos).HTMLClasificacion(true);
    // Stops the test before the fixed indexes below if the page is too short. Entries 0 to 2 are
    // the head and the table's header, 3 to 5 the three cars, and 6 closes the table.
    ASSERT_GE(completa.size(), 8);
    EXPECT_TRUE(completa[0].startsWith(QStringLiteral("<html>\n<head><meta name=ProgId content=\"Kolvar.Clasification\"/>")));
    EXPECT_TRUE(completa[0].contains(QStringLiteral("<title>") + TextoVersion() +
                                     QStringLiteral(" - Clasificación de carrera </title>")));
    EXPECT_TRUE(completa[0].endsWith(QStringLiteral("href=\"../../../kolvar.css\" media=\"screen\"/>")));
    EXPECT_EQ(completa[1], QStringLiteral("<meta http-equiv=\"refresh\" content=\"10\">"));
    EXPECT_TRUE(completa[2].startsWith(QStringLiteral("</head>\n<body text=\"#000066\"><h2 align=center>Final A</h2>\n")));
    EXPECT_TRUE(completa[2].contains(QStringLiteral("<td align=center width=90>Mejor (V)</td>\n")));
    // The fastest lap's car is marked; the others alternate by their place in the list.
    EXPECT_TRUE(completa[3].startsWith(QStringLiteral("<tr class=\"MejorVuelta\">")));
    EXPECT_TRUE(completa[4].startsWith(QStringLiteral("<tr class=\"FilaOff\">")));
    EXPECT_TRUE(completa[5].startsWith(QStringLiteral("<tr class=\"FilaOn\">")));
    EXPECT_EQ(completa[6], QStringLiteral("</table><br/>\n"));
    EXPECT_TRUE(completa.contains(QStringLiteral("<IMG SRC=\"./run%20%2357.jpg\" ALIGN=\"middle\">\n")));
    EXPECT_TRUE(completa.contains(QStringLiteral("<h3>laps</h3>")));
    EXPECT_TRUE(completa.contains(
        QStringLiteral("<div align=\"center\"><table border=0><tr><th>Inicio</th><th>Fin</th></tr><tr><td>2024-05-18 "
                       "10:30:00</td><td>2024-05-18 10:31:05</td></tr></table></div><br/>")));
    EXPECT_EQ(completa.mid(completa.size() - 2), (QStringList{QString(), "</body></html>"}));

    // A refresh setting that is not a number is not copied into the tag: the page falls back to 10
    // seconds.
    datos.refrescoWeb = QStringLiteral("5\"><script>");
    // The live form links a style sheet beside it, and leaves out the lap table and the picture
    // although both are still set in datos.
    const QStringList viva = ResultExports(datos).HTMLClasificacion(false);
    EXPECT_TRUE(viva[0].endsWith(QStringLiteral("href=\"kolvar.css\" media=\"screen\"/>")));
    EXPECT_EQ(viva[1], QStringLiteral("<meta http-equiv=\"refresh\" content=\"10\">"));
    EXPECT_EQ(viva.size(), 9) << "no lap section on the live page";
}

TEST(ResultExportsEmpty, ARaceWithoutCarsOrLapsGivesAnEmptyPage)
{
    RaceFixture race;
    // The cars remain and only the laps go, which is enough to leave the full page empty; the
    // second case has no cars either and asks for the live form.
    race.vueltas.Clear();
    EXPECT_TRUE(ResultExports(race.Datos()).HTMLClasificacion(true).isEmpty());
    // datos keeps a pointer to this configuration, so it has to live as long as the exports made
    // from datos.
    TConfiguracion vacia;
    DatosResultados datos;
    datos.config = &vacia;
    EXPECT_TRUE(ResultExports(datos).HTMLClasificacion(false).isEmpty());
    // The other documents still form valid, empty classifications.
    EXPECT_EQ(Json(ResultExports(datos).JSONClasificacion().first())[QStringLiteral("classification")].toArray().size(),
              0);
}
