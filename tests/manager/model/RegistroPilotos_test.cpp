/*
 * Runs the driver register against a test database and a scripted prompt: searching and sorting,
 * saving a driver with pictures and transponders, entering drivers in a race, and team members. A
 * test stores drivers with Nuevo, calls the register with their ids, then reads the tables by SQL
 * or looks at the questions collected in prompt.shown. An answer has to be set before the call
 * that asks. The prompt keeps its list of questions between calls, so tests that loop clear it
 * before each count.
 */
#include "Translate.h"
#include "RegistroTestSupport.h"
#include "uFotos.h"

#include <QImage>
#include <QSet>

#include <algorithm>

namespace {

using manager::FiltroRegistro;
using manager::OpcionesGrabarPiloto;
using manager::TRegistroPilotos;
using Ficha = manager::uFrmCoche::TCoche;
using platform::Button;

// The helpers turn search results and lists into forms that compare without regard to row order.
class RegistroTest : public testsupport::Registro {
protected:
    // A set, so the order of the rows plays no part; tests about sorting read the rows from
    // BuscarPilotos directly.
    QSet<QString> Nombres(const FiltroRegistro &f)
    {
        QSet<QString> nombres;
        for (const manager::FilaRegistro &r : manager::BuscarPilotos(db(), f))
            nombres.insert(r.nombre);
        return nombres;
    }
    // Takes the list by value, so the caller's own list keeps its order. Sorting by code is enough
    // where each code occurs once.
    static QList<timing::TTransponderExtra> Ordenados(QList<timing::TTransponderExtra> l)
    {
        std::sort(l.begin(), l.end(), [](const auto &a, const auto &b) { return a.codigo < b.codigo; });
        return l;
    }
    static QSet<QString> Set(std::initializer_list<const char *> l)
    {
        QSet<QString> s;
        for (const char *n : l)
            s.insert(QString::fromUtf8(n));
        return s;
    }
};

TEST_F(RegistroTest, TheSearchIgnoresAccentsAndCaseAndTakesQuotesAsData)
{
    Nuevo(QStringLiteral("José Pérez"));
    Nuevo(QStringLiteral("JOSÉ LUIS"));
    Nuevo(QStringLiteral("PEÑA Ruiz"));
    Nuevo(QStringLiteral("Pat O'Neil"));
    // The last argument makes this driver inactive, so he turns up only when soloActivos is off.
    Nuevo(QStringLiteral("Ñu dormido"), {}, 0, {}, false);
    const int luis = Nuevo(QStringLiteral("Luis Ortega"));
    platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder) VALUES (:p, 'TX9')"),
                      {{QStringLiteral(":p"), luis}});

    // An empty field does not filter. Accents are ignored, so "jose" finds both José and JOSÉ, but
    // ñ remains a letter of its own: searching for it does not bring up "Pat O'Neil", which has a
    // plain N.
    const struct {
        const char *nombre, *transponder;
        bool soloActivos;
        QSet<QString> esperados;
    } casos[] = {
        {"jose", "", true, Set({"José Pérez", "JOSÉ LUIS"})},
        {"ñ", "", true, Set({"PEÑA Ruiz"})},
        {"ñ", "", false, Set({"PEÑA Ruiz", "Ñu dormido"})},
        {"O'Neil", "", true, Set({"Pat O'Neil"})},
        {"", "TX9", true, Set({"Luis Ortega"})},  // held only in his list of transponders
        {"", "TX", true, {}},                     // transponders match exactly
        {"'); DELETE FROM PILOTO; --", "'", true, {}},
    };
    for (const auto &c : casos) {
        FiltroRegistro f;
        f.nombre = QString::fromUtf8(c.nombre);
        f.transponder = QString::fromUtf8(c.transponder);
        f.soloActivos = c.soloActivos;
        EXPECT_EQ(Nombres(f), c.esperados) << c.nombre << " / " << c.transponder;
    }
    // Six drivers were stored, the inactive one included. Had the DELETE text in the last case
    // been run as SQL, the table would be empty.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO")), 6);
}

TEST_F(RegistroTest, EntryModeHidesTheDriversAlreadyEnteredAndShowsTheirGroup)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    Nuevo(QStringLiteral("Bea"));
    auto prueba = Prueba(QStringLiteral("R1"));
    Inscribir(prueba->prueba_id, ana);
    // With a race id in the filter, drivers already entered in that race are left out, so Ana goes
    // and Bea stays.
    FiltroRegistro f;
    f.pruebaInscripcion = prueba->prueba_id;
    EXPECT_EQ(Nombres(f), Set({"Bea"}));
    // Zero means no race, and the entered driver is listed again.
    f.pruebaInscripcion = 0;
    EXPECT_EQ(Nombres(f), Set({"Ana", "Bea"}));
}

TEST_F(RegistroTest, TheSortFollowsTitleClicksAndOnlyListedFieldsReachTheStatement)
{
    // A click on another title starts ascending; a click on the current one reverses it, so club
    // goes ASC, DESC and ASC again.
    EXPECT_EQ(manager::OrdenTrasClic(QStringLiteral("nombre"), QStringLiteral("club")), QStringLiteral("club ASC"));
    EXPECT_EQ(manager::OrdenTrasClic(QStringLiteral("club ASC"), QStringLiteral("club")), QStringLiteral("club DESC"));
    EXPECT_EQ(manager::OrdenTrasClic(QStringLiteral("club DESC"), QStringLiteral("club")), QStringLiteral("club ASC"));
    // A known field keeps its direction and gets the NOMBRES collation. Text that is not a listed
    // field is dropped whole and the order falls back to the name, so nothing typed there becomes
    // part of the statement.
    EXPECT_TRUE(manager::ConsultaRegistroPilotos({}, QStringLiteral("ranking DESC")).sql.endsWith(QStringLiteral("ORDER BY ranking COLLATE NOMBRES DESC")));
    EXPECT_TRUE(manager::ConsultaRegistroPilotos({}, QStringLiteral("1; DROP TABLE PILOTO")).sql.endsWith(QStringLiteral("ORDER BY nombre COLLATE NOMBRES")));
    // Bea is stored first and also expected first, but Ana has the later id, so a plain order by
    // name would fail here.
    Nuevo(QStringLiteral("Bea"));
    Nuevo(QStringLiteral("Ana"));
    const auto filas = manager::BuscarPilotos(db(), {}, QStringLiteral("nombre DESC"));
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0].nombre, QStringLiteral("Bea"));
}

TEST_F(RegistroTest, LicencesAreUniqueAndBlanksAreStoredAsNull)
{
    // One driver has a licence of spaces and one has none; both have to end up as NULL, which lets
    // any number of drivers go without a licence.
    const int ana = Nuevo(QStringLiteral("Ana"), QStringLiteral("L-1"));
    const int bea = Nuevo(QStringLiteral("Bea"), QStringLiteral("   "));
    const int eva = Nuevo(QStringLiteral("Eva"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE licencia IS NULL AND piloto_id IN (:a, :b)"),
                    {{QStringLiteral(":a"), bea}, {QStringLiteral(":b"), eva}}),
              2);
    // The id is that of the driver being edited, or 0 for one not stored yet. His own row does not
    // count against him, and a blank licence clashes with nobody. The last text is simply an
    // unused licence; pasted into the SQL, its OR would match every row and the answer would be
    // false.
    const struct {
        int piloto;
        const char *licencia;
        bool unica;
    } casos[] = {
        {bea, "L-1", false},   // another driver's licence
        {ana, "L-1", true},    // his own
        {0, "L-1", false},     // a new driver
        {eva, "", true},       // a second empty licence
        {eva, "  ", true},
        {0, "L-1' OR '1'='1", true},
    };
    for (const auto &c : casos)
        EXPECT_EQ(registro->LicenciaUnica(c.piloto, QString::fromUtf8(c.licencia)), c.unica) << c.piloto << " " << c.licencia;
}

TEST_F(RegistroTest, ANewDriverKeepsTheIdOfHisOwnRowWhenAnotherRowArrivesMeanwhile)
{
    // Another writer's row lands between the insert and any read of the table's highest id.
    platform::SqlExec(db(), QStringLiteral("CREATE TEMP TRIGGER otro_escritor AFTER INSERT ON PILOTO WHEN NEW.piloto_id < 5000 "
                                           "BEGIN INSERT INTO PILOTO (piloto_id, nombre) VALUES (NEW.piloto_id + 5000, 'Otro'); END"));
    // With the trigger in place, a driver stored with id 1 is followed at once by a row 5001, so
    // MAX(piloto_id) gives the wrong driver. The WHEN limit keeps the trigger's own row from
    // setting off another.
    Ficha c;
    c.Nombre = QStringLiteral("Nuevo");
    c.Foto = QImage(40, 30, QImage::Format_RGB888);
    c.Foto.fill(Qt::red);
    c.Transponders = {{QStringLiteral("T1"), QStringLiteral("Rojo"), 2}, {QStringLiteral("T'2"), QString(), 0}};
    // The record starts without an id, and the save writes the new one back into it. Transponders,
    // picture and race entry all hang on that id.
    registro->GrabarPiloto(c);
    const int nuevo = int(Count(QStringLiteral("SELECT piloto_id FROM PILOTO WHERE nombre='Nuevo'")));
    ASSERT_GT(nuevo, 0);
    EXPECT_EQ(c.Id, nuevo);
    // Proves that the trigger really added a higher row; without one, an id taken from the maximum
    // would pass as well.
    EXPECT_LT(c.Id, int(Count(QStringLiteral("SELECT MAX(piloto_id) FROM PILOTO"))));
    EXPECT_EQ(Ordenados(manager::uFrmCoche::CargarTransponders(db(), nuevo)), Ordenados(c.Transponders));
    // No transponder may have landed on the other writer's row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id<>:p"), {{QStringLiteral(":p"), nuevo}}), 0);
    // A fresh record makes the picture come from the database. Its size is compared, as JPEG does
    // not keep pixels exactly.
    Ficha leido;
    ASSERT_TRUE(leido.Cargar(db(), nuevo));
    EXPECT_EQ(leido.Foto.size(), QSize(40, 30));

    // The id is then used to enter the driver, and the entry has to point to his row and not to
    // the one the trigger added.
    auto prueba = Prueba(QStringLiteral("R1"));
    EXPECT_EQ(registro->InscribirPiloto(*prueba, c.Id), TRegistroPilotos::Resultado::Inscrito);
    EXPECT_EQ(Count(QStringLiteral("SELECT piloto_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r"),
                    {{QStringLiteral(":r"), prueba->prueba_id}}),
              nuevo);
}

// A save writes a picture only when it changed: a stored JPEG is not encoded again (each encoding loses a little),
// and a stored picture that is no JPEG or is damaged is not lost because it cannot be read. Each save and load is
// a database closed and opened again.
TEST_F(RegistroTest, ASaveKeepsTheStoredBytesOfAPictureItDidNotChange)
{
    // A JPEG has to load before the cases mean anything: if it came back null, good pictures would
    // look the same as damaged ones.
    ASSERT_FALSE(manager::CargarFoto(FicheroImagen("jpeg", 60)).isNull());
    // The manager reads JPEG pictures only: a PNG is not shown.
    for (const testsupport::StoredPictureCase &c : testsupport::StoredPictureCases(false)) {
        SCOPED_TRACE(c.name);
        // Plain SQL puts the exact bytes of the case in both columns, with no encoding on the way,
        // so they can be compared byte for byte later.
        const int id = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO PILOTO (nombre, foto, bandera) VALUES ('Ana', :f, :f)"),
                                               {{QStringLiteral(":f"), c.stored}}));
        Reabrir();
        Ficha ana;
        ASSERT_TRUE(ana.Cargar(db(), id));
        // The nick changes in every case, so the save has something to write even when the
        // pictures are untouched. Reading it back shows that the save took place.
        ana.Nick = QStringLiteral("Rayo");
        // Without an edit the record keeps what Cargar gave it, which is how the save can tell
        // that the stored bytes are to stay.
        if (c.edit != testsupport::PictureEdit::None)
            ana.Foto = ana.Bandera = testsupport::EditedPicture(c);
        registro->GrabarPiloto(ana);
        Reabrir();
        EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT nick FROM PILOTO WHERE piloto_id=:id"), {{QStringLiteral(":id"), id}}),
                  QStringLiteral("Rayo"));
        for (const char *columna : {"foto", "bandera"})
            testsupport::ExpectPictureLeft(Imagen(id, columna), c, columna);

        // Loaded and saved again, a picture written once keeps its bytes.
        const QByteArray escrita = Imagen(id, "foto");
        // This second round changes nothing, so even a picture encoded by the first save has to
        // come out with identical bytes.
        Ficha otraVez;
        ASSERT_TRUE(otraVez.Cargar(db(), id));
        registro->GrabarPiloto(otraVez);
        Reabrir();
        EXPECT_EQ(Imagen(id, "foto"), escrita);
    }
}

TEST_F(RegistroTest, WritingADriverMakesHisTransponderRowsEqualToHisList)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    Ficha c;
    ASSERT_TRUE(c.Cargar(db(), ana));
    // The first save leaves A and B. The second list drops A, changes B and names C twice: A's row
    // goes, B takes its new colour text and number, and C is stored once with the values of its
    // first mention, not those of "repetido".
    c.Transponders = {{QStringLiteral("A"), QStringLiteral("uno"), 1}, {QStringLiteral("B"), QStringLiteral("dos"), 2}};
    registro->GrabarPiloto(c);
    c.Transponders = {{QStringLiteral("B"), QStringLiteral("dos'"), 3}, {QStringLiteral("C"), QString(), 0},
                      {QStringLiteral("C"), QStringLiteral("repetido"), 5}};
    registro->GrabarPiloto(c);
    EXPECT_EQ(Ordenados(manager::uFrmCoche::CargarTransponders(db(), ana)),
              (QList<timing::TTransponderExtra>{{QStringLiteral("B"), QStringLiteral("dos'"), 3}, {QStringLiteral("C"), QString(), 0}}));
    // The driver's own columns only: his list stays.
    OpcionesGrabarPiloto sinLista;
    sinLista.transponders = false;
    // The list is emptied in memory but excluded from this save, so both rows remain. The next
    // save uses the default options, takes the empty list as the driver's real one and deletes
    // them.
    c.Transponders.clear();
    registro->GrabarPiloto(c, sinLista);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), ana}}), 2);
    registro->GrabarPiloto(c);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), ana}}), 0);
}

TEST_F(RegistroTest, EnteringDriversOfAnotherClassAsksAndAnEnteredDriverIsWarned)
{
    Clases({{71, "GT"}, {72, "F1"}});
    const int a = Nuevo(QStringLiteral("Ana"), {}, 71);
    const int b = Nuevo(QStringLiteral("Bea"), {}, 72);
    const int c = Nuevo(QStringLiteral("Cris"), {}, 71);
    auto prueba = Prueba(QStringLiteral("R1"));
    prueba->clase_id = 71;
    // Only Bea, of class 72, differs from the race's 71, so this one No is meant for her.
    prompt.answer(Button::No);
    QStringList resultados;
    for (int id : {a, b, c}) {
        QString nombre;
        // Joins the result number and the name handed back: "0Ana" is an entered driver, while a
        // bare "1" is a refused one whose name was left empty.
        resultados << QString::number(int(registro->InscribirPiloto(*prueba, id, &nombre))) + nombre;
    }
    EXPECT_EQ(resultados, (QStringList{QStringLiteral("0Ana"), QStringLiteral("1"), QStringLiteral("0Cris")}));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("(Bea/F1)"))) << prompt.shown[0].text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r"),
                    {{QStringLiteral(":r"), prueba->prueba_id}}),
              2);
    // Two entries and a highest dorsal of 2: refusing Bea used up no number.
    EXPECT_EQ(Count(QStringLiteral("SELECT MAX(dorsal) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r"),
                    {{QStringLiteral(":r"), prueba->prueba_id}}),
              2);

    // The list of questions was not cleared, so this warning is the second one shown, at index 1.
    EXPECT_EQ(registro->InscribirPiloto(*prueba, a), TRegistroPilotos::Resultado::YaInscrito);
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].text, QStringLiteral("Ese piloto ya está inscrito"));
}

// Entering many drivers of another class (an import without classes) asks once for all of them; the answer holds
// for each, and the drivers of the race's class are entered whatever it is.
TEST_F(RegistroTest, ManyDriversOfAnotherClassAreAskedForOnce)
{
    // The class of the race is 71 in both cases. Ana and Eva belong to it, and the other three
    // have no class or another one.
    Clases({{71, "GT"}, {72, "F1"}});
    const struct {
        Button respuesta;
        QStringList inscritos;
    } casos[] = {
        {Button::Yes, {QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Cris"), QStringLiteral("Dani"), QStringLiteral("Eva")}},
        {Button::No, {QStringLiteral("Ana"), QStringLiteral("Eva")}},
    };
    int caso = 0;
    for (const auto &c : casos) {
        // Both cases share one database, so the case number is added to the names to keep the
        // drivers apart. It has to stay a single digit, because chopped(1) takes one character off
        // again further down.
        const QString sufijo = QString::number(caso++);
        auto prueba = Prueba(QStringLiteral("R"));
        prueba->clase_id = 71;
        QList<int> ids;
        for (const auto &[nombre, clase] : {std::pair{"Ana", 71}, {"Bea", 0}, {"Cris", -1}, {"Dani", 72}, {"Eva", 71}})
            ids << Nuevo(QString::fromLatin1(nombre) + sufijo, {}, clase);
        // Writes -1 straight into Cris's row, so the case has that value in the column whatever
        // Nuevo stored.
        platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET clase=-1 WHERE piloto_id=:p"), {{QStringLiteral(":p"), ids[2]}});
        prompt.shown.clear();
        prompt.answer(c.respuesta);
        QString ultimo;
        // Bea (0), Cris (-1) and Dani (72) are outside class 71, which gives the 3 in the
        // question. Eva comes last and is of the race's class, so she is the last name handed back
        // whether the answer is Yes or No.
        registro->InscribirPilotos(*prueba, ids, &ultimo);
        ASSERT_EQ(prompt.shown.size(), 1);
        const QString &pregunta = prompt.shown[0].text;
        EXPECT_TRUE(pregunta.contains(QStringLiteral("La clase de 3 pilotos"))) << pregunta.toStdString();
        for (const char *listado : {"Bea", "Cris", "Dani"})
            EXPECT_TRUE(pregunta.contains(QString::fromLatin1(listado))) << listado;
        // Dani is the one of the three with a defined class, and its name appears in the question;
        // Ana needs no answer and is not mentioned.
        EXPECT_TRUE(pregunta.contains(QStringLiteral("(F1)")));
        EXPECT_FALSE(pregunta.contains(QStringLiteral("Ana")));
        QStringList inscritos;
        // Ordered by dorsal, the names also show that drivers are entered in the order of the list
        // given.
        platform::SqlQuery q(db(), QStringLiteral("SELECT p.nombre FROM INSCRIPCION_PRUEBA i JOIN PILOTO p ON p.piloto_id=i.piloto_id "
                                                  "WHERE i.prueba_id=:r ORDER BY i.dorsal"));
        q.Bind(QStringLiteral(":r"), prueba->prueba_id).Exec();
        while (q.Next())
            inscritos << q.Value(0).toString().chopped(1);
        EXPECT_EQ(inscritos, c.inscritos);
        EXPECT_EQ(ultimo, QStringLiteral("Eva") + sufijo);
        // Entering them again: one warning names all those entered already.
        prompt.shown.clear();
        prompt.answer(Button::Yes);
        // Ana and Eva were entered under either answer, so both cases can repeat them. They are of
        // the race's class, so the warning is the one message expected.
        registro->InscribirPilotos(*prueba, {ids[0], ids[4]});
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("Estos pilotos ya están inscritos:")));
    }
}

// The one question for the drivers of another class follows their count in each language (Czech: 2-4 and 5 apart).
TEST_F(RegistroTest, TheQuestionForDriversOfAnotherClassFollowsTheirCount)
{
    Clases({{71, "GT"}, {72, "F1"}});
    const struct {
        const char *idioma;
        int otros;
        const char *comienzo;
    } casos[] = {
        {"es", 3, "La clase de 3 pilotos no está definida"},
        {"en_US", 3, "The class of 3 drivers is not defined"},
        {"en_US", 5, "The class of 5 drivers is not defined"},
        {"cs_CZ", 2, "Třída 2 jezdců není definována"},
        {"cs_CZ", 5, "Třída 5 jezdců není definována"},
    };
    int caso = 0;
    for (const auto &c : casos) {
        // The language is set before the call, because the text of the question is made while the
        // drivers are being entered.
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.idioma))) << c.idioma;
        auto prueba = Prueba(QStringLiteral("R"));
        prueba->clase_id = 71;
        QList<int> ids;
        // Each driver is of class 72 and the race of 71, so the count in the question equals
        // otros. The case number in the names keeps drivers of different cases apart.
        for (int i = 0; i < c.otros; ++i)
            ids << Nuevo(QStringLiteral("P%1-%2").arg(caso).arg(i), {}, 72);
        ++caso;
        prompt.shown.clear();
        prompt.answer(Button::No);
        registro->InscribirPilotos(*prueba, ids);
        ASSERT_EQ(prompt.shown.size(), 1) << c.idioma;
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QString::fromUtf8(c.comienzo))) << prompt.shown[0].text.toStdString();
    }
    // The language is shared by the whole program and outlives the fixture, and other tests here
    // compare Spanish texts.
    platform::SetLanguage(QStringLiteral("es"));
}

// A driver stored with class -1 and a race with class 0 (or the other way round) both have no class: no question.
TEST_F(RegistroTest, NoClassIsZeroOrMinusOneWhenADriverIsEntered)
{
    // A question comes up only when one side has a real class and the other does not match it: 0
    // against -1 passes quietly, while -1 against 71 asks.
    const struct {
        int piloto, prueba;
        bool pregunta;
    } casos[] = {{-1, 0, false}, {0, -1, false}, {-1, -1, false}, {0, 0, false}, {-1, 71, true}, {71, 0, true}};
    for (const auto &c : casos) {
        const int id = Nuevo(QStringLiteral("Piloto %1 %2").arg(c.piloto).arg(c.prueba));
        // Set by SQL so that the column holds exactly the 0 or -1 of the case.
        platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET clase=:c WHERE piloto_id=:id"),
                          {{QStringLiteral(":c"), c.piloto}, {QStringLiteral(":id"), id}});
        auto prueba = Prueba(QStringLiteral("R"));
        prueba->clase_id = c.prueba;
        // No answer is set in this test. The two cases that ask still expect Inscrito, so they
        // rely on the reply the scripted prompt gives by itself.
        prompt.shown.clear();
        EXPECT_EQ(registro->InscribirPiloto(*prueba, id), TRegistroPilotos::Resultado::Inscrito);
        EXPECT_EQ(prompt.shown.size(), c.pregunta ? 1 : 0) << c.piloto << " " << c.prueba;
    }
}

TEST_F(RegistroTest, TeamRowsTakeQuotesAsData)
{
    const int equipo = Nuevo(QStringLiteral("Equipo"));
    const int ana = Nuevo(QStringLiteral("Ana"));
    // The apostrophes would end a string early if the values were pasted into the SQL. The member
    // goes in with 7'7, the next call replaces it with 8'8, and removing him leaves the table
    // empty.
    registro->InsertarMiembro(equipo, ana, QStringLiteral("7'7"));
    registro->GrabarTransponderMiembro(equipo, ana, QStringLiteral("8'8"));
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT transponder FROM PILOTO_EQUIPO WHERE id_equipo=:e"),
                                  {{QStringLiteral(":e"), equipo}})
                  .toString(),
              QStringLiteral("8'8"));
    registro->BorrarMiembro(equipo, ana);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO_EQUIPO")), 0);
}

}  // namespace

namespace {

// Names sort as people read them: case and accents aside, numbers by value.
TEST_F(RegistroTest, NamesSortAsPeopleReadThem)
{
    // Stored in an order unlike the expected one, so the result cannot come from the ids. By plain
    // character codes "alberto gil" would follow all the capitals, Á and Í would come after Z, and
    // "Piloto 10" before "Piloto 2".
    for (const char *n : {"Zoë Brontë", "alberto gil", "Marta García", "Íñigo Ruiz", "Álvaro Ruiz", "María Pérez",
                          "Piloto 10", "Piloto 2"})
        Nuevo(QString::fromUtf8(n));
    QStringList nombres;
    // No direction is given with the field, which sorts ascending.
    for (const auto &f : manager::BuscarPilotos(db(), {}, QStringLiteral("nombre")))
        nombres << f.nombre;
    // María comes before Marta because í counts as i, and i precedes t.
    const QStringList esperados{QStringLiteral("alberto gil"), QStringLiteral("Álvaro Ruiz"), QStringLiteral("Íñigo Ruiz"),
                                QStringLiteral("María Pérez"), QStringLiteral("Marta García"), QStringLiteral("Piloto 2"),
                                QStringLiteral("Piloto 10"), QStringLiteral("Zoë Brontë")};
    EXPECT_EQ(nombres, esperados);
}

}  // namespace
