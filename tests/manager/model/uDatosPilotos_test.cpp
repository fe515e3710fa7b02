/*
 * Tests of the driver side of the race model: transponders, ranking, deletion, CSV export and the
 * printed history. A test arranges its rows with the fixture's SQL helpers, calls one or more
 * methods on the shared datos object, then checks return values, recorded prompts, exported lines
 * or the tables themselves. The history is checked at three levels: the sequence of calls made on
 * a report object, the text of a single formatted line, and the blocks and colours of a finished
 * QTextDocument. Prompts and locale are replaced by scoped objects, so their effect ends with the
 * enclosing block.
 */
#include "CocheGrafico.h"
#include "LocaleGuard.h"
#include "ModeloCarreraTestSupport.h"
#include "Translate.h"
#include "uInformePiloto.h"

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextDocument>

namespace {

using platform::Button;
using testsupport::ScriptedPrompt;

// The helpers write straight to the tables, so a test's starting data does not depend on the
// methods under test. The exceptions are drivers, races and entries, which come from the base
// fixture.
class DatosPilotosTest : public testsupport::ModeloCarrera {
protected:
    // Returns the id of the new row; Campeonato and PruebaDe narrow it to int because the model's
    // methods take int ids.
    qint64 Insert(const QString &sql, const platform::SqlBindings &b = {}) { return platform::SqlInsert(db(), sql, b); }
    // Adds a row to the driver's list of transponders only. The main transponder in PILOTO is a
    // separate column and stays as it was.
    void Transponder(int piloto, const QString &tx, const QString &desc = {}, int clase = 0)
    {
        Insert(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES (:p, :t, :d, :c)"),
               {{QStringLiteral(":p"), piloto}, {QStringLiteral(":t"), tx}, {QStringLiteral(":d"), desc}, {QStringLiteral(":c"), clase}});
    }
    // Enters a new driver in the given heat and puts tx on the entry, not on the driver. Grabar
    // has to follow the assignment, since until then the number exists only in memory.
    void EntradaConTransponder(int pruebaId, const QString &tx, int manga = 1)
    {
        auto *e = Inscribir(pruebaId, Piloto(QStringLiteral("P%1-").arg(++pilotos) + tx), 1, manga);
        e->transponder = tx;
        e->Grabar(db());
    }
    // The counts are races scored and races discarded, in that order: (5, 2) leaves three that
    // matter to the mean ranking.
    int Campeonato(int cuentan, int descartadas, const QString &nombre = QStringLiteral("Liga"), int clase = 1)
    {
        return int(Insert(QStringLiteral("INSERT INTO CAMPEONATO (nombre, clase_id, num_pruebas, num_pruebas_descartar) VALUES (:n, :c, :k, :d)"),
                          {{QStringLiteral(":n"), nombre}, {QStringLiteral(":c"), clase}, {QStringLiteral(":k"), cuentan}, {QStringLiteral(":d"), descartadas}}));
    }
    // The date is a plain day number, so a larger value is a later race.
    int PruebaDe(int campeonato, const QString &nombre, double fecha)
    {
        return int(Insert(QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id, fecha) VALUES (:n, :c, :f)"),
                          {{QStringLiteral(":n"), nombre}, {QStringLiteral(":c"), campeonato}, {QStringLiteral(":f"), fecha}}));
    }
    // Points come before position here, while the recorded report lines below show position first.
    // A call ending in 10, 3 is third place with 10 points.
    void Puntos(int prueba, int piloto, int puntos, int posicion = 1, int ranking = 0)
    {
        Insert(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, puntos, posicion_final, ranking) VALUES (:r, :p, :k, :o, :g)"),
               {{QStringLiteral(":r"), prueba}, {QStringLiteral(":p"), piloto}, {QStringLiteral(":k"), puntos},
                {QStringLiteral(":o"), posicion}, {QStringLiteral(":g"), ranking}});
    }
    // Numbers the drivers made by EntradaConTransponder, so two entries with the same transponder
    // still get different names, such as P1-1 and P2-1.
    int pilotos = 0;
    // Splitting on CRLF makes the list size a check in itself: a line break after the last row
    // would add an empty element. If the file cannot be opened the result is one empty string,
    // which the callers' size assertions catch.
    QStringList ExportLines()
    {
        const QString f = folder.dir.file(QStringLiteral("pilotos.csv"));
        datos->ExportarPilotosCSV(f);
        QFile file(f);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    }
};

// Luis has a transponder of his own and acts as the team in Ana's membership row, so a delete that
// is too wide or too narrow changes one of the counts.
TEST_F(DatosPilotosTest, DeletingADriverTakesHisTranspondersAndTeamRowsAlong)
{
    const int p = Piloto(QStringLiteral("Ana"));
    const int otro = Piloto(QStringLiteral("Luis"));
    Transponder(p, QStringLiteral("11"));
    Transponder(otro, QStringLiteral("12"));
    Insert(QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro) VALUES (:e, :m)"), {{QStringLiteral(":e"), otro}, {QStringLiteral(":m"), p}});
    ScriptedPrompt prompt{Button::Yes};
    EXPECT_TRUE(datos->EliminarPiloto(p, QStringLiteral("Ana")));
    // One prompt only: the confirmation. A successful delete reports nothing afterwards.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("¿Desea eliminar al piloto %1 - Ana de la base de datos?").arg(p));
    EXPECT_FALSE(datos->ExistePiloto(p));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), p}}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO_EQUIPO")), 0);
    // The row left is Luis's, which shows that the delete was filtered by driver.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO")), 1);
    EXPECT_TRUE(datos->ExistePiloto(otro));
}

// Covers the two ways a delete can end without deleting: the driver has entries, or the user
// answers No. Both return false, so only the prompt tells them apart.
TEST_F(DatosPilotosTest, ADriverWithEntriesStaysAndNoDeletesNothing)
{
    const int inscrito = Piloto(QStringLiteral("Ana"));
    Transponder(inscrito, QStringLiteral("11"));
    auto prueba = Prueba(QStringLiteral("Open"));
    Inscribir(prueba->prueba_id, inscrito);
    {
        // Refused at once, without the question first: there is nothing to choose.
        ScriptedPrompt prompt{Button::Yes};
        EXPECT_FALSE(datos->EliminarPiloto(inscrito, QStringLiteral("Ana")));
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
        EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No se puede eliminar al piloto %1 - Ana mientras figuren datos de su "
                                                       "participación en campeonatos.")
                                            .arg(inscrito));
    }
    EXPECT_TRUE(datos->ExistePiloto(inscrito));
    // The refusal comes before any row is touched; otherwise the driver would stay but lose his
    // transponders.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO")), 1);

    const int libre = Piloto(QStringLiteral("Luis"));
    // The earlier prompt died with its block, so this is the answer the question gets. Luis has no
    // entries and would be deleted on Yes.
    ScriptedPrompt no{Button::No};
    EXPECT_FALSE(datos->EliminarPiloto(libre, QStringLiteral("Luis")));
    EXPECT_TRUE(datos->ExistePiloto(libre));
}

TEST_F(DatosPilotosTest, FreeTransponderIsTheFirstNumberNobodyUses)
{
    auto prueba = Prueba(QStringLiteral("Open"));
    const int r = prueba->prueba_id;
    // Taken are 1, 2 and 4, so 3 is the first gap. Zero and the empty text do not count, and A3 is
    // not read as 3.
    for (const char *tx : {"1", "2", "4", "0", "", "A3"})
        EntradaConTransponder(r, QString::fromLatin1(tx));
    EXPECT_EQ(datos->TransponderLibre(r, 0, false), 3);

    // The qualifying heat's entries only: heat 2 uses 1, so 2 is free there.
    auto otra = Prueba(QStringLiteral("Copa"));
    EntradaConTransponder(otra->prueba_id, QStringLiteral("1"), 2);
    EntradaConTransponder(otra->prueba_id, QStringLiteral("2"), 3);
    // Heat 3's transponder 2 is ignored when heat 2 is asked for.
    EXPECT_EQ(datos->TransponderLibre(otra->prueba_id, 2, false), 2);
    // Heat 0 stands for the whole race: 1 and 2 are both in use, so the answer moves on to 3.
    EXPECT_EQ(datos->TransponderLibre(otra->prueba_id, 0, false), 3);

    // A final's entries.
    inscripciones.back()->InsertarFinal(db(), 1, 0, 1);
    // With true, the second argument is a final instead of a heat. Its single entry so far is the
    // last one made, with transponder 2, so 1 is free.
    EXPECT_EQ(datos->TransponderLibre(otra->prueba_id, 1, true), 1);
    // The entry before it carries transponder 1. With both in the final, 1 and 2 are taken.
    inscripciones[inscripciones.size() - 2]->InsertarFinal(db(), 1, 0, 2);
    EXPECT_EQ(datos->TransponderLibre(otra->prueba_id, 1, true), 3);

    // Every driver of the register.
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder=CAST(piloto_id AS TEXT)"));
    for (int i = 0; i < 260; ++i)
        Piloto(QStringLiteral("X%1").arg(i));
    // Repeated after the loop because the earlier update could not reach drivers that did not
    // exist yet.
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder=CAST(piloto_id AS TEXT)"));
    // Race 0 searches the register instead of a race. With so many low numbers taken the search
    // gives up and returns 0, so callers must treat 0 as none found and not as a number to assign.
    EXPECT_EQ(datos->TransponderLibre(0, 0, false), 0);
}

TEST_F(DatosPilotosTest, AddedTransponderBecomesMainOnlyWhenTheDriverHasNone)
{
    // The apostrophes here and in the first transponder would break any statement that pasted the
    // text into its SQL instead of binding it.
    const int p = Piloto(QStringLiteral("O'Neil"));
    datos->AnadirTransponderPiloto(p, QStringLiteral("5'1"));
    datos->AnadirTransponderPiloto(p, QStringLiteral("77"));
    datos->AnadirTransponderPiloto(p, QStringLiteral("77"));
    // The first number became the main one because the driver had none; 77 came later and did not
    // replace it.
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT transponder FROM PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), p}}).toString(),
              QStringLiteral("5'1"));
    // Three calls leave two rows: the main number is listed too, and adding 77 again is ignored.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), p}}), 2);
    platform::SqlExec(db(), QStringLiteral("UPDATE TRANSPONDER_PILOTO SET descripcion='  Azul ' WHERE transponder='77'"));
    // The description is trimmed on reading, as the stored text still has its spaces. An unknown
    // transponder gives an empty string, not an error.
    EXPECT_EQ(datos->DescripcionTransponder(p, QStringLiteral("77")), QStringLiteral("Azul"));
    EXPECT_EQ(datos->DescripcionTransponder(p, QStringLiteral("78")), QString());
}

// Five races count and two are discarded, so the best three positive results are used: 20 + 18 +
// 15 = 53, and 53 / 3 = 17.67 rounds to 18. The zero and the 9 play no part.
TEST_F(DatosPilotosTest, MeanRankingCountsTheBestPositiveRacesOfTheChampionship)
{
    const int c = Campeonato(5, 2);
    const int p = Piloto(QStringLiteral("Ana"));
    const int fuera = PruebaDe(c, QStringLiteral("Fuera"), 45000);
    // The race passed as the second argument is left out. If these 100 points counted, the sum
    // would be 138 and the mean 46.
    Puntos(fuera, p, 100);
    int n = 0;
    for (int puntos : {20, 18, 0, 15, 9}) {
        ++n;
        Puntos(PruebaDe(c, QStringLiteral("R%1").arg(n), 45001 + n), p, puntos);
    }
    // Starting from -1 shows that both results are written by the call.
    int media = -1, suma = -1;
    datos->RankingMedioCampeonato(c, fuera, p, media, suma);
    EXPECT_EQ(media, 18);
    EXPECT_EQ(suma, 53);

    // An unknown championship overwrites the 18 and 53 of the previous call with zeros, so a
    // caller never keeps stale values and there is no division by zero races.
    datos->RankingMedioCampeonato(c + 100, 0, p, media, suma);
    EXPECT_EQ(media, 0);
    EXPECT_EQ(suma, 0);
}

TEST_F(DatosPilotosTest, RankingsCopyOnlyIntoTheGivenRace)
{
    const int c = Campeonato(5, 0);
    const int p = Piloto(QStringLiteral("Ana"));
    // Stores the ranking on the driver. It reaches an entry only through CopiarRankingPilotos.
    datos->GrabarRankingPiloto(p, 42);
    const int a = PruebaDe(c, QStringLiteral("A"), 45000);
    const int b = PruebaDe(c, QStringLiteral("B"), 45010);
    Puntos(a, p, 0, 1, 0);
    Puntos(b, p, 0, 1, 0);
    const int q = Piloto(QStringLiteral("Luis"));
    Puntos(a, q, 0, 1, 7);
    datos->CopiarRankingPilotos(a);
    // Reads the entry's own column, so the checks do not rely on the model's ranking getters.
    auto ranking = [&](int prueba, int piloto) {
        return Count(QStringLiteral("SELECT ranking FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id=:p"),
                     {{QStringLiteral(":r"), prueba}, {QStringLiteral(":p"), piloto}});
    };
    EXPECT_EQ(ranking(a, p), 42);
    EXPECT_EQ(ranking(b, p), 0);
    // Luis was given no ranking in this test, and the 7 already on his entry survives the copy.
    EXPECT_EQ(ranking(a, q), 7);
    EXPECT_EQ(datos->RankingUltimaPrueba(c, q), 7);
    // Race B is Ana's latest and holds 0; the 42 in the earlier race A is not used as a fallback.
    EXPECT_EQ(datos->RankingUltimaPrueba(c, p), 0);
    EXPECT_TRUE(datos->PilotoInscrito(a, q));
    EXPECT_FALSE(datos->PilotoInscrito(b, q));
}

// Records what the report writes.
class InformeGrabado : public manager::TInformePiloto {
public:
    // One string is kept per call, with a letter for the method. Headers and races add 1 or 0 for
    // the highlight flag, and a blank line is an empty string, so one list comparison checks
    // content, order and flags.
    void Titulo(const QString &t) override { lineas << QStringLiteral("T:") + t; }
    void Linea(const QString &t) override { lineas << QStringLiteral("L:") + t; }
    void LineaEnBlanco() override { lineas << QString(); }
    void Cabecera(bool r, const QString &t) override { lineas << QStringLiteral("H%1:").arg(r) + t; }
    // Points arrive before position but are recorded after it, and the date is dropped. The date's
    // format is checked by the test of TextoLineaCarrera.
    void LineaCarrera(bool r, const QString &prueba, int puntos, int posicion, const QDate &) override
    {
        lineas << QStringLiteral("R%1:%2 %3 %4").arg(r).arg(prueba).arg(posicion).arg(puntos);
    }
    QStringList lineas;
};

TEST_F(DatosPilotosTest, DriverReportGroupsRacesByChampionshipName)
{
    platform::SqlExec(db(), QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (91, 'TT')"));
    const int p = Piloto(QStringLiteral("Ana"));
    InformeGrabado vacio;
    // Without any race the report is the title and one sentence, with no championship header.
    datos->InformePiloto(QString::number(p), QStringLiteral("Ana"), vacio, 0);
    EXPECT_EQ(vacio.lineas, (QStringList{QStringLiteral("T:Ana"), QStringLiteral("L:No hay registro de participación en campeonatos")}));

    // Two championships with the same class and name, as when a league is held again, so that
    // grouping by name can be told from grouping by id.
    const int viejo = Campeonato(5, 0, QStringLiteral("Liga"), 91);
    const int nuevo = Campeonato(5, 0, QStringLiteral("Liga"), 91);
    const int copa = Campeonato(5, 0, QStringLiteral("Copa"), 91);
    Puntos(PruebaDe(viejo, QStringLiteral("V1"), 45000), p, 10, 3);
    Puntos(PruebaDe(nuevo, QStringLiteral("N1"), 45100), p, 25, 1);
    Puntos(PruebaDe(copa, QStringLiteral("C1"), 45200), p, 5, 6);
    InformeGrabado informe;
    datos->InformePiloto(QString::number(p), QStringLiteral("Ana"), informe, nuevo);
    // Copa comes first by name although it was created and raced last. Both Ligas share one
    // header, yet the flag follows the championship id: N1 belongs to the current one and gets 1,
    // V1 under the same header gets 0.
    EXPECT_EQ(informe.lineas, (QStringList{QStringLiteral("T:Ana"), QStringLiteral("H0:TT - Copa"), QStringLiteral("R0:C1 6 5"), QString(),
                                           QStringLiteral("H1:TT - Liga"), QStringLiteral("R1:N1 1 25"), QStringLiteral("R0:V1 3 10")}));

    QTextDocument documento;
    datos->InformePiloto(QString::number(p), QStringLiteral("Ana"), documento, nuevo);
    const QString texto = documento.toPlainText();
    // Each text block becomes a line of plain text, so a double newline is an empty block between
    // title, header and columns.
    EXPECT_TRUE(texto.startsWith(QStringLiteral("Ana\n\nTT - Copa\n\n"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(manager::TInformePiloto::TextoCabeceraColumnas()));
}

TEST_F(DatosPilotosTest, CsvExportWithoutTransponderGroups)
{
    // Spanish uses a comma for decimals, which would split a CSV field in two. Running under this
    // locale shows that the export does not follow it.
    testsupport::LocaleGuard espanol(QLocale(QLocale::Spanish, QLocale::Spain));
    Insert(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, club, transponder, f1, f2, f3, nick, ranking, iso_pais, "
                          "mejorTiempo, fechaMejorTiempo, licencia, nombre_tts, es_equipo, objetivo_vuelta, color, shortname, "
                          "activo, clase) VALUES (7, ' José \"Pepe\" ', 'Club', '123', 1, 2, 3, 'Pepe', 9, 'ES', 45500, "
                          "'2024-05-01', 'L1', 'Jose', 0, 1234567, 'FF0000', 'JOS', 'S', 4)"));
    const QStringList lineas = ExportLines();
    // Header and one driver.
    ASSERT_EQ(lineas.size(), 2);
    // The driver has a main transponder but no TRANSPONDER_PILOTO rows, so the header ends at
    // class with no tx1 group.
    EXPECT_EQ(lineas[0], QStringLiteral("id,full_name,last_name,club,tx,f1,f2,f3,nick,ranking,iso_country,best_time,"
                                        "best_time_date,license,tts_name,team,laptime_target,color,shortname,active,class"));
    // The name is trimmed and its inner quotes are doubled inside the enclosing ones. Times are
    // stored in thousandths and written with a point and three decimals: 45500 gives 45.500, and
    // 1234567 gives 1234.567 without a thousands separator.
    EXPECT_EQ(lineas[1], QStringLiteral("7,\"José \"\"Pepe\"\"\",\"\",\"Club\",\"123\",1,2,3,\"Pepe\",9,ES,45.500,\"2024-05-01\","
                                        "\"L1\",\"Jose\",\"0\",1234.567,\"FF0000\",\"JOS\",S,4"));
}

TEST_F(DatosPilotosTest, CsvExportWritesTenTransponderGroupsWhenAnyDriverHasOne)
{
    const int muchos = Piloto(QStringLiteral("Ana"));
    const int ninguno = Piloto(QStringLiteral("Luis"));
    // Twelve transponders against ten groups: 111 and 112 are left out of the file.
    for (int i = 1; i <= 12; ++i)
        Transponder(muchos, QString::number(100 + i), QStringLiteral("d%1").arg(i), i);
    const QStringList lineas = ExportLines();
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_TRUE(lineas[0].endsWith(QStringLiteral(",class,tx1,desc1,class1,tx2,desc2,class2,tx3,desc3,class3,tx4,desc4,class4,"
                                                  "tx5,desc5,class5,tx6,desc6,class6,tx7,desc7,class7,tx8,desc8,class8,tx9,desc9,"
                                                  "class9,tx10,desc10,class10")));
    EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("%1,\"Ana\"").arg(muchos)));
    EXPECT_TRUE(lineas[1].contains(QStringLiteral(",\"101\",\"d1\",1,\"102\",\"d2\",2,")));
    EXPECT_TRUE(lineas[1].endsWith(QStringLiteral(",\"110\",\"d10\",10")));
    EXPECT_TRUE(lineas[2].startsWith(QStringLiteral("%1,\"Luis\"").arg(ninguno)));
    // A driver without transponders still fills the ten groups with empty fields, keeping his row
    // as wide as the header. The 0 before them is the class.
    EXPECT_TRUE(lineas[2].endsWith(QStringLiteral(",0") + QStringLiteral(",,,").repeated(10)));
}

// The chart shows the nick in place of the name when there is one, and the transponder without its
// surrounding spaces. An unknown driver gives an empty result that callers must test.
TEST_F(DatosPilotosTest, ChartCarOfADriver)
{
    const int p = Piloto(QStringLiteral("Ana"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nick='Anita', transponder=' 55 ', frecuencia=27 WHERE piloto_id=:p"),
                      {{QStringLiteral(":p"), p}});
    auto coche = datos->LeerCochePiloto(p);
    ASSERT_TRUE(coche);
    EXPECT_EQ(coche->Nombre, QStringLiteral("Anita"));
    EXPECT_EQ(coche->Club, QStringLiteral("Club"));
    EXPECT_EQ(coche->Transponder, QStringLiteral("55"));
    EXPECT_EQ(coche->Frecuencia, 27);
    EXPECT_FALSE(datos->LeerCochePiloto(p + 1000));
}

}  // namespace

TEST(InformePiloto, LinesArePaddedAndNumberedAsTheColumnsWant)
{
    // The language outlives the test, and others compare Spanish text. The guard restores it even
    // when an ASSERT leaves the function early.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const QDate fecha(2024, 11, 9);
    // ancho is the width of the name column in cells. A line is four spaces, the name padded to
    // ancho, the date padded to ten, the position filled with zeros to three digits, and the
    // points. Position 12 prints as 012, while 1234 is not cut.
    const struct {
        const char *idioma;
        QLocale locale;
        const char *prueba;
        int posicion, puntos, ancho;
        const char *linea;
    } casos[] = {
        // The date as the language's windows show it, the points with the locale's separator.
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "Copa", 12, 0, 15, "    Copa            11/9/2024  012 0"},
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "Final", 1234, 25, 15, "    Final           11/9/2024  1234 25"},
        {"fr_FR", QLocale(QLocale::French, QLocale::France), "Coupe", 3, 50, 15, "    Coupe           09/11/2024 003 50"},
        {"de_DE", QLocale(QLocale::German, QLocale::Germany), "Pokal", 3, 1500, 15, "    Pokal           09.11.2024 003 1.500"},
        {"ja_JP", QLocale(QLocale::Japanese, QLocale::Japan), "Cup", 3, 50, 15, "    Cup             2024/11/09 003 50"},
        // A name longer than the usual column is whole when the column is as wide as it.
        {"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "Gran Premio de Otoño", 7, 1234, 20,
         "    Gran Premio de Otoño 11/9/2024  007 1,234"},
        // A Japanese character takes two cells: the name pads to the same column as a Latin one.
        {"ja_JP", QLocale(QLocale::Japanese, QLocale::Japan), "秋の大賞典", 1, 25, 15, "    秋の大賞典      2024/11/09 001 25"},
    };
    for (const auto &c : casos) {
        // Language and locale are set separately because one line uses both. The guard lives for a
        // single pass, so no case inherits the region of the one before.
        testsupport::LocaleGuard region(c.locale);
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.idioma)));
        EXPECT_EQ(manager::TInformePiloto::TextoLineaCarrera(QString::fromUtf8(c.prueba), c.puntos, c.posicion, fecha, c.ancho),
                  QString::fromUtf8(c.linea))
            << c.idioma << " " << c.prueba;
    }
    platform::SetLanguage(QStringLiteral("en_US"));
    EXPECT_EQ(manager::TInformePiloto::TextoCabeceraColumnas(), QStringLiteral("    RACE            DATE       POS POINTS"));
    // The rule spans the columns: 15 for the name, 10 for the date, 3 for the position, 6 for the
    // points heading and 3 single spaces make 37. A name column of 20 makes 42.
    EXPECT_EQ(manager::TInformePiloto::TextoRegla(), QStringLiteral("    ") + QString(37, QLatin1Char('=')));
    platform::SetLanguage(QStringLiteral("de_DE"));
    EXPECT_EQ(manager::TInformePiloto::TextoCabeceraColumnas(), QStringLiteral("    RENNEN          DATUM      POS PUNKTE"));
    EXPECT_EQ(manager::TInformePiloto::TextoCabeceraColumnas(20), QStringLiteral("    RENNEN               DATUM      POS PUNKTE"));
    EXPECT_EQ(manager::TInformePiloto::TextoRegla(20), QStringLiteral("    ") + QString(42, QLatin1Char('=')));
}

// The history of a driver whose meeting names are long shows each whole, in a column as wide as the longest.
TEST_F(DatosPilotosTest, ALongMeetingNameIsWholeInTheHistory)
{
    platform::SqlExec(db(), QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (91, 'TT')"));
    const int p = Piloto(QStringLiteral("Ana"));
    const int liga = Campeonato(5, 0, QStringLiteral("Liga"), 91);
    // 35 characters, well over the usual 15, so the column must grow for this driver.
    const QString largo = QStringLiteral("Gran Premio de Otoño del Club Norte");
    Puntos(PruebaDe(liga, largo, 45100), p, 25, 1);
    Puntos(PruebaDe(liga, QStringLiteral("Ronda"), 45200), p, 5, 6);
    QTextDocument documento;
    datos->InformePiloto(QString::number(p), QStringLiteral("Ana"), documento, liga);
    QStringList bloques;
    // Empty blocks are kept in the list, which is why the indexes below count the blank lines.
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next())
        bloques << b.text();
    // Title, blank, championship, blank, column heads, rule and two races.
    ASSERT_EQ(bloques.size(), 8) << bloques.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bloques[4], manager::TInformePiloto::TextoCabeceraColumnas(largo.size()));
    EXPECT_EQ(bloques[5], manager::TInformePiloto::TextoRegla(largo.size()));
    EXPECT_TRUE(bloques[6].startsWith(QStringLiteral("    ") + largo + QLatin1Char(' '))) << bloques[6].toStdString();
    // Every line's date starts in the same column.
    EXPECT_EQ(bloques[7].indexOf(QRegularExpression(QStringLiteral("\\d"))), bloques[6].indexOf(QRegularExpression(QStringLiteral("\\d"))));
}

// Liga is created first and is the current championship, but Copa's block still comes first by
// name. Being current changes the colour and not the order.
TEST_F(DatosPilotosTest, TwoChampionshipsGiveTwoBlocksAndTheCurrentOneIsRed)
{
    platform::SqlExec(db(), QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (91, 'TT')"));
    const int p = Piloto(QStringLiteral("Ana"));
    const int liga = Campeonato(5, 0, QStringLiteral("Liga"), 91);
    const int copa = Campeonato(5, 0, QStringLiteral("Copa"), 91);
    Puntos(PruebaDe(liga, QStringLiteral("L1"), 45100), p, 25, 1);
    Puntos(PruebaDe(copa, QStringLiteral("C1"), 45200), p, 5, 6);
    QTextDocument documento;
    datos->InformePiloto(QString::number(p), QStringLiteral("Ana"), documento, liga);
    QStringList bloques;
    QList<QColor> colores;
    for (QTextBlock b = documento.begin(); b.isValid(); b = b.next()) {
        bloques << b.text();
        // An empty block has no fragment to read a colour from. The default QColor keeps both
        // lists the same length, so an index means the same block in each.
        colores << (b.begin().atEnd() ? QColor() : b.begin().fragment().charFormat().foreground().color());
    }
    // Title, blank; Copa block; one blank line; Liga block.
    const QStringList esperados{QStringLiteral("Ana"), QString(), QStringLiteral("TT - Copa"), QString(),
                                manager::TInformePiloto::TextoCabeceraColumnas(), manager::TInformePiloto::TextoRegla()};
    // Six blocks precede Copa's race at index 6. After one blank, Liga's header, blank, column
    // heads, rule and race fill 8 to 12.
    ASSERT_EQ(bloques.size(), 13) << bloques.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bloques.mid(0, 6), esperados);
    EXPECT_TRUE(bloques[6].startsWith(QStringLiteral("    C1              "))) << bloques[6].toStdString();
    EXPECT_EQ(bloques[7], QString());
    EXPECT_EQ(bloques[8], QStringLiteral("TT - Liga"));
    EXPECT_EQ(colores[2], QColor(0, 0, 0x80));   // another championship: navy
    EXPECT_EQ(colores[6], QColor(0, 0, 0x80));
    EXPECT_EQ(colores[8], QColor(0xFF, 0, 0));   // the current one: red
    EXPECT_EQ(colores[12], QColor(0xFF, 0, 0));
    EXPECT_TRUE(bloques[12].startsWith(QStringLiteral("    L1              "))) << bloques[12].toStdString();
}
