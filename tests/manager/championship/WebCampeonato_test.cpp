/*
 * Tests of a championship's web output: championship.json, the standings page and the pages put
 * into its folder. The fixture stores a championship of three races in class GT and two drivers;
 * CarreraCelebrada() adds one held race whose output can be compared with golden files. A test
 * computes the standings with Calcular() and hands them to TWebCampeonato, which returns texts or
 * writes files, while TEscritorClasificacionHTML writes a prepared page in the background. Its
 * Esperar() must be called before that page is read.
 */
#include "WebCampeonato.h"

#include "EscritorClasificacionHTML.h"

#include "CampeonatoTestSupport.h"
#include "Jq.h"
#include "OutputLanguage.h"
#include "TextFile.h"
#include "uClases.h"
#include "WindowTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

using namespace manager;

namespace {

// A file that cannot be opened gives a text with its path instead of an empty one, so the failed
// comparison names it. Two missing files do not compare equal either, because their paths differ.
QString Leer(const QString &fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(fichero);
    return QString::fromUtf8(f.readAll());
}

QString Golden(const QString &nombre) { return Leer(QStringLiteral(KOLVAR_CHAMPIONSHIP_FIXTURES "/") + nombre); }

using testsupport::Jq;

class WebFolder : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        c.clase_id = Clase(QStringLiteral("GT"));
        c.nombre = QStringLiteral("Liga & Norte");
        c.num_pruebas = 3;
        c.num_pruebas_descartar = 0;
        c.id_puntuacion = Tabla(QStringLiteral("Alta"), {10, 8, 6});
        Grabar(c);
        ana = Piloto(QStringLiteral("Ana"));
        bea = Piloto(QStringLiteral("Bea"));
    }
    // Race 1 held: Ana first, Bea second; the race's guid fixed so that files can be compared.
    int CarreraCelebrada()
    {
        const int p = Carrera(c, QStringLiteral("Carrera 1"), 1);
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET guid_code=:g WHERE prueba_id=:p"),
                          {{QStringLiteral(":g"), QStringLiteral("{00000000-0000-0000-0000-0000000000a1}")},
                           {QStringLiteral(":p"), p}});
        Puntos(Inscripcion(p, ana), 10, 1);
        Puntos(Inscripcion(p, bea), 8, 2);
        return p;
    }
    QList<TPruebaLista> Lista() { return datos->ListaPruebasCampeonato(c.campeonato_id, 0); }
    // Results must be stored before this is called, since the standings are computed from the
    // database at that moment. A test that changes the championship calls it again for fresh
    // standings.
    TClasificacionCampeonato Calcular(bool porGrupos = false)
    {
        TClasificacionCampeonato s(*datos);
        s.Calcular(c, porGrupos, true);
        return s;
    }
    // The fixture does not create this folder. GenerarWeb() and ExportarJSON() return false
    // without it, so a test that writes through them makes it first.
    QString ClaseFolder() const { return QDir(datos->Carpeta()).filePath(QStringLiteral("GT")); }

    TCampeonato c;
    int ana = 0, bea = 0;
};

TEST_F(WebFolder, JsonAndStandingsPageEqualTheirGoldenFiles)
{
    CarreraCelebrada();
    QDir().mkpath(ClaseFolder());
    TWebCampeonato web(*datos, c);
    const TClasificacionCampeonato s = Calcular();
    TEscritorClasificacionHTML escritor;
    escritor.Pedir(web.FicheroClasificacionHTML(),
                   std::make_shared<const TPaginaClasificacion>(web.PaginaClasificacion(s, QStringLiteral("Kolvar Manager"))));
    escritor.Esperar();
    ASSERT_TRUE(web.ExportarJSON(QStringLiteral("GT"), Lista(), &s));
    const QString carpeta = web.CarpetaCampeonato();
    // The folder keeps the plain "&" of the name, which the HTML title writes as &amp;.
    EXPECT_EQ(carpeta, QDir(ClaseFolder()).filePath(QStringLiteral("Liga & Norte")));
    const QString json = Leer(QDir(carpeta).filePath(QStringLiteral("championship.json")));
    EXPECT_EQ(json, Golden(QStringLiteral("championship.json")));
    EXPECT_EQ(Leer(QDir(carpeta).filePath(QStringLiteral("clasificacion.html"))), Golden(QStringLiteral("clasificacion.html")));
    // Three races, one held, no discards: every racer has three cells, the empty ones p 0, s 0, valid 1.
    EXPECT_EQ(Jq(QStringLiteral("[.classification[].points]"), json),
              QStringLiteral("[[{\"p\":1,\"s\":10,\"valid\":1},{\"p\":0,\"s\":0,\"valid\":1},{\"p\":0,\"s\":0,\"valid\":1}],"
                             "[{\"p\":2,\"s\":8,\"valid\":1},{\"p\":0,\"s\":0,\"valid\":1},{\"p\":0,\"s\":0,\"valid\":1}]]"));
}

// The page the background writer makes from the standings' values is the page written at once.
TEST_F(WebFolder, TheStandingsPageWrittenInTheBackgroundEqualsItsGoldenFile)
{
    CarreraCelebrada();
    TWebCampeonato web(*datos, c);
    // No class folder is made in this test, yet a file name comes back and the page gets written,
    // unlike championship.json, which ExportarJSON() refuses to write in that state.
    const QString fichero = web.FicheroClasificacionHTML();
    ASSERT_FALSE(fichero.isEmpty());
    TEscritorClasificacionHTML escritor;
    escritor.Pedir(fichero, std::make_shared<const TPaginaClasificacion>(web.PaginaClasificacion(Calcular(), QStringLiteral("Kolvar Manager"))));
    escritor.Esperar();
    EXPECT_EQ(Leer(fichero), Golden(QStringLiteral("clasificacion.html")));
}

TEST_F(WebFolder, JsonCarriesAwkwardNamesAndDecimalPoints)
{
    const int p = Carrera(c, QStringLiteral("Ronda \"1\"\tC:\\pista"), 1);
    // The nick holds a quote, a backslash and a tab, which JSON has to escape. TextoJSON() returns
    // the text without writing a file, so names like these need no folder here.
    const QString raro = QStringLiteral("O\"Brien\\\tJr");
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET Nick=:n, Club=:c WHERE piloto_id=:p"),
                      {{QStringLiteral(":n"), raro}, {QStringLiteral(":c"), QStringLiteral("Club \"A\"")},
                       {QStringLiteral(":p"), ana}});
    Puntos(Inscripcion(p, ana), 10, 1);
    c.nombre = QStringLiteral("Liga \"B\"\t\\");
    Grabar(c);
    // German writes decimals with a comma, so a mean formatted by the locale would come out as
    // 10,0. The default locale belongs to the whole process, which is why the C locale is set back
    // before the checks.
    QLocale::setDefault(QLocale(QLocale::German));
    TWebCampeonato web(*datos, c);
    const TClasificacionCampeonato s = Calcular();
    const QString json = web.TextoJSON(QStringLiteral("G\"T"), Lista(), &s);
    QLocale::setDefault(QLocale::c());
    EXPECT_EQ(Jq(QStringLiteral("[.name, .class, .races[0].name, .racers[0].alias, .racers[0].club]"), json),
              QStringLiteral("[\"Liga \\\"B\\\"\\t\\\\\",\"G\\\"T\",\"Ronda \\\"1\\\"\\tC:\\\\pista\","
                             "\"O\\\"Brien\\\\\\tJr\",\"Club \\\"A\\\"\"]"));
    // One race of three counted: total 10, mean 10.0 with a point whatever the locale.
    EXPECT_EQ(Jq(QStringLiteral("[.classification[0].total, .classification[0].avg]"), json), QStringLiteral("[\"10\",\"10.0\"]"));
}

TEST_F(WebFolder, RacersStayEmptyUntilTheStandingsRun)
{
    CarreraCelebrada();
    TWebCampeonato web(*datos, c);
    TClasificacionCampeonato s(*datos);
    // No standings and standings not yet calculated must give the same JSON: empty racers and
    // classification, but the one stored race and the planned total of 3. The list's type is
    // spelled out because nullptr and &s have no common type to deduce.
    for (const TClasificacionCampeonato *clasificacion : std::initializer_list<const TClasificacionCampeonato *>{nullptr, &s}) {
        const QString json = web.TextoJSON(QStringLiteral("GT"), Lista(), clasificacion);
        EXPECT_EQ(Jq(QStringLiteral("[.racers, .classification, (.races | length), .totalRaces]"), json),
                  QStringLiteral("[[],[],1,3]"));
    }
    s.Calcular(c, false, true);
    EXPECT_EQ(Jq(QStringLiteral("[.racers[].name]"), web.TextoJSON(QStringLiteral("GT"), Lista(), &s)),
              QStringLiteral("[\"Ana\",\"Bea\"]"));
}

TEST_F(WebFolder, DiscardNoteFollowsTheCount)
{
    CarreraCelebrada();
    TWebCampeonato web(*datos, c);
    // The note is absent for 0, singular for 1 and plural with its number for 2. Comparing the end
    // of the line leaves the markup before the sentence out of the check.
    const struct {
        int descartes;
        QString nota;  // empty: no note
    } casos[] = {{0, {}},
                 {1, QStringLiteral("NOTA: Se descuenta 1 resultado, el peor</I></DIV>")},
                 {2, QStringLiteral("NOTA: Se descuentan los 2 peores resultados</I></DIV>")}};
    for (const auto &caso : casos) {
        c.num_pruebas_descartar = caso.descartes;
        Grabar(c);
        const QStringList l = web.LineasClasificacionHTML(Calcular(), QStringLiteral("Kolvar"));
        const QStringList notas = l.filter(QStringLiteral("class=\"Nota\""));
        if (caso.nota.isEmpty()) {
            EXPECT_TRUE(notas.isEmpty()) << caso.descartes;
        } else {
            ASSERT_EQ(notas.size(), 1);
            EXPECT_TRUE(notas[0].endsWith(caso.nota)) << notas[0].toStdString();
        }
    }
}

TEST_F(WebFolder, PrimeroMarksTheFirstRowOfEachGroup)
{
    c.agrupar_pilotos = true;
    Grabar(c);
    const int cea = Piloto(QStringLiteral("Cea"));
    const int junior = Grupo(c, QStringLiteral("Junior"), 1);
    const int senior = Grupo(c, QStringLiteral("Senior"), 2);
    EnGrupo(junior, ana);
    EnGrupo(junior, bea);
    EnGrupo(senior, cea);
    const int p = Carrera(c, QStringLiteral("Carrera 1"), 1);
    // Points and place overall come first, then points and place within the group. Cea is third
    // overall with 6 but first of Senior with 10, so that row must be marked as well.
    Puntos(Inscripcion(p, ana), 10, 1, 10, 1);
    Puntos(Inscripcion(p, bea), 8, 2, 8, 2);
    Puntos(Inscripcion(p, cea), 6, 3, 10, 1);
    TWebCampeonato web(*datos, c);
    // section() with 1, 1 takes the text between the first two quotes, which is the row's class
    // value. On and Off alternate down the page, and Primero joins them on rows 1 and 3, where
    // Junior and Senior begin.
    QStringList filas;
    for (const QString &l : web.LineasClasificacionHTML(Calcular(true), QStringLiteral("Kolvar")))
        if (l.startsWith(QStringLiteral("<tr class=\"Fila")))
            filas << l.section(QLatin1Char('"'), 1, 1);
    EXPECT_EQ(filas, (QStringList{"FilaOnPrimero", "FilaOff", "FilaOnPrimero"}));
}

TEST_F(WebFolder, WebFilesNeedTheClassFolderAndKeepEditedPages)
{
    CarreraCelebrada();
    TWebCampeonato web(*datos, c);
    // Asking for the folder's path does not create it, as the last of the three checks below
    // shows.
    const QString carpeta = web.CarpetaCampeonato();
    // Without the class folder nothing is written.
    EXPECT_FALSE(web.GenerarWeb(Lista()));
    EXPECT_FALSE(web.ExportarJSON(QStringLiteral("GT"), Lista(), nullptr));
    EXPECT_FALSE(QFileInfo::exists(carpeta));

    QDir().mkpath(ClaseFolder());
    const QString editado = QDir(datos->Carpeta()).filePath(QStringLiteral("index.html"));
    platform::SaveTextLines(editado, {QStringLiteral("<html>our club</html>")}, platform::TextEncoding::Utf8);
    ASSERT_TRUE(web.GenerarWeb(Lista()));
    for (const QString &f : {QStringLiteral("index.html"), QStringLiteral("carreras.html"), QStringLiteral("titulo.html"),
                             QStringLiteral("carreras.js")})
        EXPECT_TRUE(QFileInfo::exists(QDir(carpeta).filePath(f))) << f.toStdString();
    // The club's index page reaches the championship; the shipped one did not overwrite it.
    EXPECT_TRUE(Leer(QDir(carpeta).filePath(QStringLiteral("index.html"))).contains(QStringLiteral("our club")));
    EXPECT_TRUE(Leer(editado).contains(QStringLiteral("our club")));
    // A championship page edited later stays as well.
    platform::SaveTextLines(QDir(carpeta).filePath(QStringLiteral("carreras.html")), {QStringLiteral("mine")}, platform::TextEncoding::Utf8);
    ASSERT_TRUE(web.GenerarWeb(Lista()));
    // trimmed() keeps the file's line end out of the comparison.
    EXPECT_EQ(Leer(QDir(carpeta).filePath(QStringLiteral("carreras.html"))).trimmed(), QStringLiteral("mine"));
    // The tree script names the race.
    EXPECT_TRUE(Leer(QDir(carpeta).filePath(QStringLiteral("carreras.js"))).contains(QStringLiteral("Carrera 1")));
}

TEST_F(WebFolder, TitleTemplateReplacesTheFirstPlaceholderOfALine)
{
    TWebCampeonato web(*datos, c);
    // The name goes in with its class in brackets and escaped for HTML. A second placeholder on
    // the same line stays as it is, and a line without one comes back unchanged.
    const struct {
        QString plantilla;
        QString esperado;
    } casos[] = {
        {QStringLiteral("<h2><CHAMPIONSHIP_NAME></h2>"), QStringLiteral("<h2>[GT] Liga &amp; Norte</h2>")},
        {QStringLiteral("<CHAMPIONSHIP_NAME> - <CHAMPIONSHIP_NAME>"), QStringLiteral("[GT] Liga &amp; Norte - <CHAMPIONSHIP_NAME>")},
        {QStringLiteral("no placeholder"), QStringLiteral("no placeholder")},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(web.LineasTitulo({caso.plantilla}), QStringList{caso.esperado}) << caso.plantilla.toStdString();
}

}  // namespace

// The standings' page made in each built-in language: its heads, its race columns yet to be held and its note on
// dropped results hold no word of another language.
TEST_F(WebFolder, TheStandingsPageSpeaksTheLanguageShown)
{
    CarreraCelebrada();
    // One discard brings the note onto the page, and one held race out of three leaves two race
    // columns with a heading made by the program, which must be translated too.
    c.num_pruebas_descartar = 1;
    c.agrupar_pilotos = true;
    Grabar(c);
    TWebCampeonato web(*datos, c);
    // The language is global to the process, so the guard sets Spanish again even when the test
    // ends early; other tests here compare Spanish words.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    for (const QString &idioma : QStringList{QStringLiteral("es")} + testsupport::BuiltInLanguages()) {
        platform::SetLanguage(idioma);
        // The standings are computed after the language is set, and NotaDescartes(1) below is
        // evaluated under the same language, so page and expected note must agree.
        const QString pagina = web.LineasClasificacionHTML(Calcular(true), QStringLiteral("Kolvar")).join(QLatin1Char('\n'));
        EXPECT_TRUE(pagina.contains(NotaDescartes(1))) << idioma.toStdString();
        EXPECT_EQ(testsupport::WordsOfOtherLanguagesIn(pagina), QStringList()) << idioma.toStdString() << "\n"
                                                                                << pagina.toStdString();
    }
}
