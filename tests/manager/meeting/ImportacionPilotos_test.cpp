/*
 * Runs the CSV import of drivers against a real test database, at two levels. The lower tests
 * build rows by hand, pass them to ProcesarImportacion, BuscarCandidatos or LineaCSVImportacion,
 * and then read the tables back with SQL. The upper ones write a CSV file, load it into
 * TFrmImportarPilotos, work its lists and buttons, and compare labels, report lines and stored
 * rows. Message boxes are answered and recorded by ScriptedPrompt, which therefore has to exist
 * before the call that opens the box. Where a test loads a file and sets a race, CargarFichero
 * comes first and SetPrueba second, and caps in Limites are set before loading.
 */
#include "ImportacionPilotos.h"
#include "PruebaTestSupport.h"
#include "uFrmImportarPilotos.h"

#include "EventLoopWait.h"
#include "MenuKeys.h"
#include "WindowTexts.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using manager::TFilaImportacion;
using platform::Button;
using testsupport::ScriptedPrompt;

// The captions of the shown columns narrower than their caption or their texts (up to a long name's width).
QStringList ColumnasCortadas(QTreeWidget *l)
{
    // Each visible column is measured by letting the view fit it to its contents and then putting
    // the old width back, so the layout under test is unchanged afterwards.
    QStringList cortadas;
    for (int c = 0; c < l->columnCount(); ++c) {
        // A hidden column is left out because its width says nothing about what the user sees.
        if (l->isColumnHidden(c))
            continue;
        const int ancho = l->columnWidth(c);
        l->resizeColumnToContents(c);
        const int contenido = l->columnWidth(c);
        l->setColumnWidth(c, ancho);
        // The header must fit whole, but contents count only up to 220 pixels. With contents 300
        // wide, a column of 230 passes and one of 200 is reported; with contents 90 wide, 90 is
        // enough as long as the caption fits too.
        if (ancho < l->header()->sectionSizeHint(c) || ancho < std::min(contenido, 220))
            cortadas << l->headerItem()->text(c);
    }
    return cortadas;
}

// Builds a row as the reader would deliver it, without going through a file. The id decides what
// processing does with it: "0" asks for a new driver, a positive number names a stored one and "X"
// marks an ignored row. The groups are left for the caller to fill.
TFilaImportacion FilaCSV(const QString &id, const QString &nombre, const QString &apellidos, const QString &tx,
                      const QString &ranking = {})
{
    TFilaImportacion f;
    // Rows built here share line number 1, which is why the reports expected below say "Línea 1"
    // for different drivers.
    f.numero = 1;
    f.Id = id;
    f.Nombre = nombre;
    f.Apellidos = apellidos;
    f.Tx = tx;
    f.F1 = QStringLiteral("27145");
    f.F2 = QStringLiteral("0");
    f.F3 = QStringLiteral("0");
    f.Ranking = ranking;
    f.ClaseId = QStringLiteral("0");
    return f;
}

// Shared ground of the tests: short SQL helpers over the database of PruebaVentana, and a
// temporary directory for the CSV files. The directory goes away with the test object, so the
// files live as long as one test.
class Importacion : public testsupport::PruebaVentana {
protected:
    QString Texto(const QString &sql, const platform::SqlBindings &b = {}) const { return Valor(sql, b).toString(); }
    int Entero(const QString &sql, const platform::SqlBindings &b = {}) const { return Valor(sql, b).toInt(); }
    // Reads the first column of the result in the order the query gives, so a test that compares
    // the list with fixed texts needs an ORDER BY once more than one row can come back.
    QStringList Columna(const QString &sql, const platform::SqlBindings &b = {}) const
    {
        platform::SqlQuery q(db(), sql);
        q.Bind(b).Exec();
        QStringList r;
        while (q.Next())
            r << q.Value(0).toString();
        return r;
    }
    // A missing entry and an entry with ranking 0 may look alike here; tests that care about the
    // difference also count the rows.
    int RankingEntrada(int prueba, int piloto) const
    {
        return Entero(QStringLiteral("SELECT ranking FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id=:p"),
                      {{QStringLiteral(":r"), prueba}, {QStringLiteral(":p"), piloto}});
    }
    // Inserts the entry straight into the table, past the import, so a test can set up rankings of
    // earlier races or a driver who is already entered.
    void Entrada(int prueba, int piloto, int ranking)
    {
        platform::SqlExec(db(), QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, ranking) VALUES (:r, :p, :k)"),
                          {{QStringLiteral(":r"), prueba}, {QStringLiteral(":p"), piloto}, {QStringLiteral(":k"), ranking}});
    }
    void RankingPropio(int piloto, int ranking) { datos->GrabarRankingPiloto(piloto, ranking); }
    // The race's date as a day count.
    void Fecha(int prueba, double dias)
    {
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET fecha=:f WHERE prueba_id=:r"),
                          {{QStringLiteral(":f"), dias}, {QStringLiteral(":r"), prueba}});
    }
    // Writes the bytes unchanged, so a test controls line endings and encoding itself. The counter
    // gives each call a new name, and the local QFile closes and flushes on return, so the content
    // is on disk before the path is used.
    QString Fichero(const QByteArray &contenido)
    {
        const QString f = dir.filePath(QStringLiteral("pilotos%1.csv").arg(++ficheros));
        QFile q(f);
        q.open(QIODevice::WriteOnly);
        q.write(contenido);
        return f;
    }
    // "Asignar" of the one stored driver whose name holds `texto` to the selected row: the texts of the boxes shown.
    QStringList AsignarPorNombre(manager::TFrmImportarPilotos &w, const QString &texto)
    {
        w.ChkBuscarNombre->setChecked(true);
        w.ENombre->setText(texto);
        w.BtnBuscar->click();
        EXPECT_EQ(w.LVPilotos->topLevelItemCount(), 1);
        if (w.LVPilotos->topLevelItemCount() < 1)
            return {};
        w.LVPilotos->setCurrentItem(w.LVPilotos->topLevelItem(0));
        w.LVPilotos->topLevelItem(0)->setSelected(true);
        // Created after the search, so that only the boxes raised by the assignment itself are
        // recorded.
        ScriptedPrompt aviso;
        w.BtnAsignarClick();
        QStringList r;
        for (const auto &p : aviso.shown)
            r << p.text;
        return r;
    }
    QTemporaryDir dir;
    int ficheros = 0;
};

// Four drivers with an own ranking of 7 cover the order of precedence. The first has 5 in his row,
// which beats the 40 of an earlier league race. The second has no ranking in the row and takes 12
// from the March race instead of January's 3. The third has nothing in the league and falls back
// to 7.
TEST_F(Importacion, AnEntrysRankingIsTheRowsElseTheChampionshipsLatestRaceElseTheDriversOwn)
{
    manager::TCampeonato liga;
    liga.nombre = QStringLiteral("Liga");
    liga.Grabar(db());
    auto vieja = Carrera(QStringLiteral("Enero"), &liga);
    auto ultima = Carrera(QStringLiteral("Marzo"), &liga);
    auto ajena = Carrera(QStringLiteral("Ajena"));
    auto p = Carrera(QStringLiteral("Abril"), &liga);
    // The dates decide which league race is the latest: 46060 beats 46000. The race outside the
    // league is later still, at 46070, so a lookup that forgot to filter by championship would
    // pick it.
    Fecha(vieja->prueba_id, 46000);
    Fecha(ultima->prueba_id, 46060);
    Fecha(ajena->prueba_id, 46070);
    const int conFila = Piloto(QStringLiteral("Con Fila"));
    const int conCampeonato = Piloto(QStringLiteral("Con Liga"));
    const int soloPropio = Piloto(QStringLiteral("Solo Propio"));
    const int yaEntrado = Piloto(QStringLiteral("Ya Entrado"));
    for (int piloto : {conFila, conCampeonato, soloPropio, yaEntrado})
        RankingPropio(piloto, 7);
    Entrada(vieja->prueba_id, conCampeonato, 3);
    Entrada(ultima->prueba_id, conCampeonato, 12);
    Entrada(vieja->prueba_id, conFila, 40);
    // Entries with no ranking elsewhere keep it; this race's entry gets its driver's.
    Entrada(ajena->prueba_id, soloPropio, 0);
    // Already entered with ranking 0: the import must not add a second entry, yet must raise this
    // one to the driver's own 7.
    Entrada(p->prueba_id, yaEntrado, 0);

    QList<TFilaImportacion> filas{FilaCSV(QString::number(conFila), QStringLiteral("Con"), QStringLiteral("Fila"), QStringLiteral("11"), QStringLiteral("5")),
                                  FilaCSV(QString::number(conCampeonato), QStringLiteral("Con"), QStringLiteral("Liga"), QStringLiteral("12")),
                                  FilaCSV(QString::number(soloPropio), QStringLiteral("Solo"), QStringLiteral("Propio"), QStringLiteral("13")),
                                  FilaCSV(QString::number(yaEntrado), QStringLiteral("Ya"), QStringLiteral("Entrado"), QStringLiteral("14"))};
    const auto r = manager::ProcesarImportacion(*datos, filas, p.get());

    // The last case is the control: the same driver who gets 7 in the imported race keeps 0 in the
    // other one, so the ranking update may touch only the race being imported.
    struct Caso {
        int piloto, prueba, ranking;
    } casos[] = {
        {conFila, p->prueba_id, 5},
        {conCampeonato, p->prueba_id, 12},
        {soloPropio, p->prueba_id, 7},
        {yaEntrado, p->prueba_id, 7},
        {soloPropio, ajena->prueba_id, 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(RankingEntrada(c.prueba, c.piloto), c.ranking) << c.piloto << " in " << c.prueba;
    // Three, not four, because the fourth driver was in the race beforehand; the count below shows
    // that he still has a single entry.
    EXPECT_EQ(r.inscripciones, 3);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id=:p"),
                     {{QStringLiteral(":r"), p->prueba_id}, {QStringLiteral(":p"), yaEntrado}}),
              1);
    // Every row names a registered driver: each is reported merged into him.
    const auto unida = [](const char *nombre, int id) {
        return QStringLiteral("Línea 1: %1 -->  unida al piloto registrado %1 (id %2).").arg(QString::fromUtf8(nombre)).arg(id);
    };
    // The order of the lines matters. For the driver already entered, the refusal of the entry
    // comes before the line that says he was merged, and an empty line separates the rows from the
    // two totals.
    EXPECT_EQ(r.informe, (QStringList{unida("Con Fila", conFila), unida("Con Liga", conCampeonato), unida("Solo Propio", soloPropio),
                                      QStringLiteral("El piloto %1: Ya Entrado -->  No añadido porque ya está inscrito.").arg(yaEntrado),
                                      unida("Ya Entrado", yaEntrado), QString(),
                                      QStringLiteral("Unidas a pilotos registrados: 4; ignoradas: 0"),
                                      QStringLiteral("Total registros: 4; Pilotos dados de alta: 0; Total Inscripciones: 3")}));
    // The row's transponder and F1 go into the entry.
    EXPECT_EQ(Texto(QStringLiteral("SELECT transponder || '/' || frecuencia || '/' || f1 FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r AND piloto_id=:p"),
                    {{QStringLiteral(":r"), p->prueba_id}, {QStringLiteral(":p"), conFila}}),
              QStringLiteral("11/27145/27145"));
}

// Rows with id "0" become drivers whose name is first name and surnames joined by one space, with
// no trailing space when the surnames are empty. Quotes, apostrophes and SQL text must arrive in
// the table as plain characters, which holds only while the values are bound and not pasted into
// the statement.
TEST_F(Importacion, NewDriversAreStoredAsTheFileNamesThemWithoutARaceNoEntryIsMade)
{
    struct Caso {
        const char *nombre, *apellidos, *guardado;
    } casos[] = {
        {"x'); DROP TABLE PILOTO;--", "", "x'); DROP TABLE PILOTO;--"},
        {"Ana", "Ruiz \"Rayo\" Gil", "Ana Ruiz \"Rayo\" Gil"},
        {"Iñaki", "O'Brien", "Iñaki O'Brien"},
    };
    QList<TFilaImportacion> filas;
    for (const Caso &c : casos)
        filas << FilaCSV(QStringLiteral("0"), QString::fromUtf8(c.nombre), QString::fromUtf8(c.apellidos), QStringLiteral("555"));
    filas << FilaCSV(QStringLiteral("X"), QStringLiteral("Ignorado"), QString(), QStringLiteral("9"));
    const auto r = manager::ProcesarImportacion(*datos, filas, nullptr);
    // Processing writes the new id back into the row, so the caller's list tells which driver each
    // row became. The assertion stops the test before a lookup with an id that was not assigned.
    for (int i = 0; i < 3; ++i) {
        ASSERT_GT(filas[i].Id.toInt(), 0) << casos[i].nombre;
        EXPECT_EQ(Texto(QStringLiteral("SELECT nombre FROM PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), filas[i].Id.toInt()}}),
                  QString::fromUtf8(casos[i].guardado));
        EXPECT_EQ(Texto(QStringLiteral("SELECT transponder FROM TRANSPONDER_PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), filas[i].Id.toInt()}}),
                  QStringLiteral("555"));
    }
    // An ignored row keeps its mark and creates no driver, but it still counts among the four
    // records of the total. With no race given, the last line also leaves out the number of
    // entries.
    EXPECT_EQ(filas[3].Id, QStringLiteral("X"));
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ignorado'")), 0);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")), 0);
    EXPECT_EQ(r.informe, (QStringList{QStringLiteral("Línea 1: Ignorado -->  ignorada."), QString(),
                                      QStringLiteral("Unidas a pilotos registrados: 0; ignoradas: 1"),
                                      QStringLiteral("Total registros: 4; Pilotos dados de alta: 3")}));
}

// Two new drivers, the first of whom cannot be entered. His driver row and transponder must vanish
// while the second is stored, so a row is undone as one unit and its failure does not end the run.
TEST_F(Importacion, AFailingRowIsReportedUndoneAndTheNextRowFollows)
{
    auto p = Carrera(QStringLiteral("Open"));
    // The database refuses this driver's entry after his row was inserted.
    platform::SqlExec(db(), QStringLiteral("CREATE TRIGGER refusa BEFORE INSERT ON INSCRIPCION_PRUEBA WHEN "
                                           "(SELECT nombre FROM PILOTO WHERE piloto_id=NEW.piloto_id)='Malo Malo' "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QList<TFilaImportacion> filas{FilaCSV(QStringLiteral("0"), QStringLiteral("Malo"), QStringLiteral("Malo"), QStringLiteral("1")),
                                  FilaCSV(QStringLiteral("0"), QStringLiteral("Bueno"), QStringLiteral("Bueno"), QStringLiteral("2"))};
    const auto r = manager::ProcesarImportacion(*datos, filas, p.get());
    // The id goes back to "0". Had it kept the id of the undone insert, the row would name a
    // driver who does not exist.
    EXPECT_EQ(filas[0].Id, QStringLiteral("0"));
    EXPECT_EQ(Columna(QStringLiteral("SELECT nombre FROM PILOTO")), QStringList{QStringLiteral("Bueno Bueno")});
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE transponder='1'")), 0);
    ASSERT_EQ(r.informe.size(), 4);
    EXPECT_TRUE(r.informe[0].startsWith(QStringLiteral("Excepcion al inscribir piloto Malo Malo: "))) << r.informe[0].toStdString();
    EXPECT_EQ(r.informe[3], QStringLiteral("Total registros: 2; Pilotos dados de alta: 1; Total Inscripciones: 1"));
}

// Each case starts from the codes 111 (the driver's main one), 222 and 999, and imports a row with
// transponder 333. With groups 444 and 222 given, 999 is dropped and 222 gets its new description,
// while 111 and 333 stay although no group names them. When the groups hold no transponder,
// nothing is removed and 333 is just added.
TEST_F(Importacion, TransponderGroupsReplaceTheDriversListButKeepHisMainAndTheRowsTransponder)
{
    const int piloto = Piloto(QStringLiteral("Ana"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder='111' WHERE piloto_id=:p"), {{QStringLiteral(":p"), piloto}});
    struct Caso {
        const char *nombre;
        QStringList grupos;  // transponder, description, class per group
        QStringList quedan;  // "code:description:class" in code order
    } casos[] = {
        {"groups given", {"444", "uno", "2", "222", "dos", "0"}, {"111::0", "222:dos:0", "333::0", "444:uno:2"}},
        {"no group holds a transponder", {"", "", "0"}, {"111::0", "222:viejo:0", "333::0", "999::0"}},
    };
    for (const Caso &c : casos) {
        // The transponders are reset for each case, because the first one leaves the list changed.
        platform::SqlExec(db(), QStringLiteral("DELETE FROM TRANSPONDER_PILOTO"));
        for (const char *tx : {"111", "999"})
            platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES (:p, :t, '', 0)"),
                              {{QStringLiteral(":p"), piloto}, {QStringLiteral(":t"), QString::fromLatin1(tx)}});
        platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES (:p, '222', 'viejo', 0)"),
                          {{QStringLiteral(":p"), piloto}});
        TFilaImportacion f = FilaCSV(QString::number(piloto), QStringLiteral("Ana"), QString(), QStringLiteral("333"));
        // The flat list is cut into threes; the six texts of the first case make two groups.
        for (int i = 0; i + 2 < c.grupos.size(); i += 3)
            f.Grupos.append({c.grupos[i], c.grupos[i + 1], c.grupos[i + 2]});
        // The row is filled up to ten groups, the number the extended layout has. The blank ones
        // must not be stored as transponders.
        while (f.Grupos.size() < 10)
            f.Grupos.append({QString(), QString(), QStringLiteral("0")});
        QList<TFilaImportacion> filas{f};
        manager::ProcesarImportacion(*datos, filas, nullptr);
        // COALESCE makes a NULL description or class compare equal to an empty text or 0, so the
        // test does not depend on which of the two was written.
        EXPECT_EQ(Columna(QStringLiteral("SELECT transponder || ':' || COALESCE(descripcion, '') || ':' || COALESCE(clase, 0) FROM TRANSPONDER_PILOTO "
                                         "WHERE piloto_id=:p ORDER BY transponder"),
                          {{QStringLiteral(":p"), piloto}}),
                  c.quedan)
            << c.nombre;
        // The main transponder stays 111 even though the row carries 333: the row's code joins the
        // list without replacing the main one.
        EXPECT_EQ(Texto(QStringLiteral("SELECT transponder FROM PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), piloto}}),
                  QStringLiteral("111"))
            << c.nombre;
    }
}

// The import as a process of its own, killed half-way as a crash or a power cut would: what it stored are whole
// rows (their drivers, transponders and entries), and running the file again stores the rest, each row once.
TEST_F(Importacion, AfterAKillHalfWayTheNextRunStoresWhatIsMissingEachRowOnce)
{
    auto p = Carrera(QStringLiteral("Open"));
    QByteArray csv("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick\n");
    constexpr int filas = 600;
    // Transponders run from 5000 to 5599, all different, so that counting distinct codes later
    // reveals a row stored twice or lost. The id stays "0" throughout, which means the second run
    // has to recognise stored drivers by their data.
    for (int i = 0; i < filas; ++i)
        csv += QStringLiteral("0,Piloto%1,Apellido,Club,%2,0,0,0,N%1\n").arg(i).arg(5000 + i).toUtf8();
    const QString fichero = Fichero(csv);
    // The last argument is the point at which the child stops and reports "parada"; -1 lets it run
    // to the end.
    auto importar = [&](QProcess &hija, int parada) {
        hija.start(QStringLiteral(IMPORTADOR_PATH),
                   {folder.ProgramFolder(), fichero, QString::number(p->prueba_id), QString::number(parada)});
        return hija.waitForStarted();
    };
    // Binds the race for each query. The two counts that do not depend on a race carry the
    // condition ":r>0", true for a stored race, just so that they can go through the same helper.
    auto cuenta = [&](const char *sql) { return Count(QString::fromLatin1(sql), {{QStringLiteral(":r"), p->prueba_id}}); };
    const char *pilotos = "SELECT COUNT(*) FROM PILOTO WHERE :r>0";
    const char *transponders = "SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE :r>0";
    const char *inscritos = "SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r";
    {
        QProcess hija;
        ASSERT_TRUE(importar(hija, 450));
        QByteArray salida;
        // The output is accumulated because the word can arrive split over two reads. The wait
        // ends after 120 seconds at the latest.
        const bool parada = testsupport::WaitUntil([&] { return (salida += hija.readAllStandardOutput()).contains("parada"); }, 120000);
        // The child is killed and waited for before the result is asserted, so a failed wait
        // leaves no process behind, and the database is read only after the child has ended.
        hija.kill();
        hija.waitForFinished();
        ASSERT_TRUE(parada) << hija.readAllStandardError().toStdString();
    }
    // How many rows survive depends on what was committed before the kill, so the number is not
    // fixed. What must hold is that drivers, transponders and entries are equally many: no driver
    // without his entry, no entry without its transponder.
    const qint64 guardados = cuenta(pilotos);
    EXPECT_LT(guardados, filas);
    EXPECT_EQ(cuenta(transponders), guardados);
    EXPECT_EQ(cuenta(inscritos), guardados);

    QProcess hija;
    ASSERT_TRUE(importar(hija, -1));
    ASSERT_TRUE(hija.waitForFinished(120000));
    EXPECT_EQ(hija.exitCode(), 0) << hija.readAllStandardError().toStdString();
    // The second run reads all 600 lines but adds only the difference. If 400 drivers had
    // survived, it would report 200 new drivers and 200 entries.
    EXPECT_TRUE(hija.readAllStandardOutput().contains(
        QStringLiteral("hecho Total registros: 600; Pilotos dados de alta: %1; Total Inscripciones: %1").arg(filas - guardados).toUtf8()));
    EXPECT_EQ(cuenta(pilotos), filas);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT transponder) FROM TRANSPONDER_PILOTO")), filas);
    EXPECT_EQ(cuenta(transponders), filas);
    EXPECT_EQ(cuenta(inscritos), filas);
    // Together with the plain count above, the distinct count shows that no driver was entered
    // twice.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(DISTINCT piloto_id) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:r"),
                    {{QStringLiteral(":r"), p->prueba_id}}),
              filas);
}

// A new row takes the driver stored as it would store him (a run that ended half-way made him); any other
// difference makes a new driver.
TEST_F(Importacion, ANewRowTakesTheDriverItWouldStoreAndOnlyThatOne)
{
    platform::SqlExec(db(), QStringLiteral("INSERT INTO PILOTO (nombre, nick, club, transponder) VALUES ('Ana Ruiz', 'Ray', 'Club', '123')"));
    const int ana = int(Count(QStringLiteral("SELECT MAX(piloto_id) FROM PILOTO")));
    struct Caso {
        const char *nombre, *nick, *club, *tx;
        bool suya;
    } casos[] = {
        {"Ana", "Ray", "Club", "123", true},
        {"Ana", "Ray", "Club", "124", false},
        {"Ana", "", "Club", "123", false},
        {"Ana", "Ray", "Otro", "123", false},
        {"Ana María", "Ray", "Club", "123", false},
    };
    for (const Caso &c : casos) {
        TFilaImportacion f = FilaCSV(QStringLiteral("0"), QString::fromUtf8(c.nombre), QStringLiteral("Ruiz"), QString::fromLatin1(c.tx));
        f.Nick = QString::fromLatin1(c.nick);
        f.Club = QString::fromLatin1(c.club);
        QList<TFilaImportacion> filas{f};
        const auto r = manager::ProcesarImportacion(*datos, filas, nullptr);
        EXPECT_EQ(filas[0].Id == QString::number(ana), c.suya) << c.nombre << c.nick << c.club << c.tx;
        EXPECT_EQ(r.altas, c.suya ? 0 : 1) << c.nombre << c.nick << c.club << c.tx;
        // The driver just created is removed again, so that a later case is compared with the
        // original one only.
        if (!c.suya)
            platform::SqlExec(db(), QStringLiteral("DELETE FROM PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), filas[0].Id.toInt()}});
    }
}

// A failure at the end of the processing undoes the open batch: its rows keep the drivers they had, nothing of
// theirs is stored and the wizard says so.
TEST_F(Importacion, AFailureUndoesTheOpenBatchAndTheRowsShowWhatIsStored)
{
    auto p = Carrera(QStringLiteral("Open"));
    const int ana = Piloto(QStringLiteral("Ana Ruiz"));
    // Inserting entries still works; only writing their ranking afterwards is refused. That lets
    // both rows pass and makes the closing step fail.
    platform::SqlExec(db(), QStringLiteral("CREATE TRIGGER refusa BEFORE UPDATE OF ranking ON INSCRIPCION_PRUEBA "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString csv = Fichero("h\n" + QString::number(ana).toLatin1() + ",Ana,Ruiz,Club,1,0,0,0\n0,Luis,Gil,Club,2,0,0,0\n");
    auto v = Ventana(p->prueba_id);
    manager::TFrmImportarPilotos w(*datos, servicios, v.get());
    w.CargarFichero(csv);
    w.SetPrueba(v.get());
    ScriptedPrompt avisos({Button::Yes});
    w.BtnProcesarClick();
    // The first box is the question answered with Yes, the second the error.
    ASSERT_EQ(avisos.shown.size(), 2);
    EXPECT_TRUE(avisos.shown[1].text.startsWith(QStringLiteral("Error en el proceso de registro. "))) << avisos.shown[1].text.toStdString();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO")), 0);
    QStringList ids;
    for (const TFilaImportacion &f : w.FilasEnOrden())
        ids << f.Id;
    // The new row shows "0" again and not the id of the undone insert, so processing once more
    // would treat it as new. It comes first because the rows are ordered by id, although the file
    // has it second.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("0"), QString::number(ana)}));
    EXPECT_EQ(w.LabelNuevos->text(), QStringLiteral("Nuevos: 1"));
}

TEST_F(Importacion, CandidatesByNameTransponderOrTheRowsDriver)
{
    const int jose = Piloto(QStringLiteral("José Ruiz"));
    const int pepa = Piloto(QStringLiteral("Pepa Gil"));
    const int rayo = Piloto(QStringLiteral("Luis Rayo"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder='77' WHERE piloto_id=:p"), {{QStringLiteral(":p"), pepa}});
    // Reduces the candidates to their ids but keeps their order, which is part of what is checked:
    // José, Luis, Pepa is the order by name, while the order of creation would put Pepa second.
    auto ids = [](const std::vector<manager::TCandidatoImportacion> &l) {
        QList<int> r;
        for (const auto &c : l)
            r << c.id;
        return r;
    };
    // In the case with transponder, name and surnames, each condition finds someone else: 77 finds
    // Pepa, "Luis" finds Luis Rayo and "Ruiz" finds José. A row that names a stored driver shows
    // him alone, even though its other values match the other two. With transponder 0 and no
    // names, no condition is left and everyone is listed.
    struct Caso {
        const char *nombre;
        TFilaImportacion fila;
        bool porNombre;
        QString texto;
        QList<int> asignados, esperados;
    } casos[] = {
        {"name mode, accents ignored", FilaCSV("0", "x", "y", "1"), true, QStringLiteral("jose"), {}, {jose}},
        {"name mode, empty text lists everyone", FilaCSV("0", "x", "y", "1"), true, QString(), {}, {jose, rayo, pepa}},
        {"the row's driver", FilaCSV(QString::number(rayo), "José", "Gil", "77"), false, QString(), {}, {rayo}},
        {"transponder or name or surnames", FilaCSV("0", "Luis", "Ruiz", "77"), false, QString(), {}, {jose, rayo, pepa}},
        {"assigned drivers left out", FilaCSV("0", "Luis", "Ruiz", "77"), false, QString(), {jose, pepa}, {rayo}},
        {"transponder 0 is no condition", FilaCSV("0", "", "", "0"), false, QString(), {}, {jose, rayo, pepa}},
        {"quotes are text", FilaCSV("0", "x'); DROP TABLE PILOTO;--", "", "'"), false, QString(), {}, {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(ids(manager::BuscarCandidatos(db(), c.fila, c.porNombre, c.texto, c.asignados)), c.esperados) << c.nombre;
    // The row with SQL text in its name matched nobody and left the table with its three drivers.
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO")), 3);
}

// A quote inside a value is doubled and the value enclosed, so Ana "Rayo" is written as "Ana
// ""Rayo""". The comma in "Ruiz, Gil" stays within its quotes and does not split the field. In
// this line the nick is fourth and the club fifth, and the ranking stands before F1.
TEST_F(Importacion, TheSavedLineFollowsTheListsColumnsWithInnerQuotesDoubled)
{
    TFilaImportacion f = FilaCSV(QStringLiteral("7"), QStringLiteral("Ana \"Rayo\""), QStringLiteral("Ruiz, Gil"), QStringLiteral("123"), QStringLiteral("5"));
    f.Nick = QStringLiteral("Ray");
    f.Club = QStringLiteral("Club");
    f.Pais = QStringLiteral("ES");
    f.Licencia = QStringLiteral("L1");
    f.Equipo = QStringLiteral("0");
    f.Color = QStringLiteral("clRed");
    EXPECT_EQ(manager::LineaCSVImportacion(f),
              QStringLiteral("7,\"Ana \"\"Rayo\"\"\",\"Ruiz, Gil\",\"Ray\",\"Club\",123,5,27145,\"0\",0,\"ES\",\"L1\",\"\",\"0\",\"clRed\",\"\","));
    // Read back, the quoted values come out whole.
    const QStringList campos = manager::CamposCSV(manager::LineaCSVImportacion(f));
    EXPECT_EQ(campos.mid(1, 3), (QStringList{f.Nombre, f.Apellidos, f.Nick}));
}

// The wizard on a file: the lines, the counters, assigning, ignoring and processing into the race window.
TEST_F(Importacion, TheWizardReadsAssignsIgnoresAndEntersTheRowsIntoTheRace)
{
    auto p = Carrera(QStringLiteral("Open"));
    const int ana = Piloto(QStringLiteral("Ana Ruiz"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder='123', nick='Ray', club='Club' WHERE piloto_id=:p"),
                      {{QStringLiteral(":p"), ana}});
    // A club's register: the new drivers get ids of six digits.
    platform::SqlExec(db(), QStringLiteral("UPDATE sqlite_sequence SET seq=987654 WHERE name='PILOTO'"));
    const QString csv = Fichero(QByteArray("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking\n") +
                                "0,Ana,Ruiz,Club,123,0,0,0,Ray,4\r\n"
                                "0,Luis,\"Gil Sanz\",Club,200,27.145,0,0,Lu,\n"
                                "corta,2\n"
                                "0,Ignacio,Paz,Club,300,0,0,0,Nacho,2\n");
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(v->BtnImportar->isEnabled());
    manager::TFrmImportarPilotos w(*datos, servicios, v.get());
    w.CargarFichero(csv);
    w.SetPrueba(v.get());
    ASSERT_EQ(w.LVImportacion->topLevelItemCount(), 3);
    ASSERT_EQ(servicios.ultimoInforme.size(), 1u);
    EXPECT_EQ(servicios.ultimoInforme[0].Texto, QStringLiteral("Error en la estructura del registro. Linea 3: [corta,2]"));
    // Ana's row counts as new as well: loading recognises a driver by the id in the file, and hers
    // is "0".
    EXPECT_EQ(w.LabelNuevos->text(), QStringLiteral("Nuevos: 3"));

    // Ana's line equals her stored row: assigned at once, and a second row cannot take her.
    auto elegir = [&](int fila) {
        w.LVImportacion->clearSelection();
        QTreeWidgetItem *it = nullptr;
        for (int i = 0; i < w.LVImportacion->topLevelItemCount(); ++i)
            if (w.LVImportacion->topLevelItem(i)->text(0).toInt() == fila)
                it = w.LVImportacion->topLevelItem(i);
        w.LVImportacion->setCurrentItem(it);
        it->setSelected(true);
    };
    elegir(1);
    ASSERT_GE(w.LVPilotos->topLevelItemCount(), 1);
    w.LVPilotos->setCurrentItem(w.LVPilotos->topLevelItem(0));
    w.LVPilotos->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(w.BtnAsignar->isEnabled());
    w.BtnAsignar->click();
    EXPECT_EQ(w.LabelAsignados->text(), QStringLiteral("Asignados: 1"));
    elegir(2);
    EXPECT_EQ(AsignarPorNombre(w, QStringLiteral("ana")), QStringList{QStringLiteral("Piloto ya asignado en la inscripcion 1: Ana Ruiz")});
    elegir(4);
    w.Ignorar1Click();
    EXPECT_EQ(w.LabelIgnorados->text(), QStringLiteral("Ignorados: 1"));
    EXPECT_EQ(w.LabelNuevos->text(), QStringLiteral("Nuevos: 1"));
    {
        ScriptedPrompt pregunta({Button::Yes});
        w.BtnProcesar->click();
    }
    // Three records are Ana, Luis and the ignored Ignacio; the one new driver is Luis, and the two
    // entries are Ana's and his.
    EXPECT_EQ(servicios.ultimoInforme.back().Texto, QStringLiteral("Total registros: 3; Pilotos dados de alta: 1; Total Inscripciones: 2"));
    // The report names the rows stored on a registered driver and those left out.
    QStringList informe;
    for (const auto &l : servicios.ultimoInforme)
        informe << l.Texto;
    EXPECT_TRUE(informe.contains(QStringLiteral("Línea 1: Ana Ruiz -->  unida al piloto registrado Ana Ruiz (id %1).").arg(ana)))
        << informe.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(informe.contains(QStringLiteral("Línea 4: Ignacio Paz -->  ignorada.")));
    EXPECT_TRUE(informe.contains(QStringLiteral("Unidas a pilotos registrados: 1; ignoradas: 1")));
    // The rows show their new ids whole.
    EXPECT_EQ(ColumnasCortadas(w.LVImportacion), QStringList());
    // Luis has no ranking in the file, no league race and no own ranking, which leaves 0.
    EXPECT_EQ(Columna(QStringLiteral("SELECT p.nombre || '/' || i.transponder || '/' || i.ranking FROM INSCRIPCION_PRUEBA i "
                                     "JOIN PILOTO p ON p.piloto_id=i.piloto_id WHERE i.prueba_id=:r ORDER BY p.nombre"),
                      {{QStringLiteral(":r"), p->prueba_id}}),
              (QStringList{QStringLiteral("Ana Ruiz/123/4"), QStringLiteral("Luis Gil Sanz/200/0")}));
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre LIKE 'Ignacio%'")), 0);
    // The race window shows the new entries.
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 2);
    // Luis's row now holds the driver created for it, so it has moved from the new rows to the
    // assigned ones.
    EXPECT_EQ(w.LabelAsignados->text(), QStringLiteral("Asignados: 2"));

    // Everything shown is stored: closing asks nothing.
    w.show();
    {
        ScriptedPrompt pregunta;
        w.BtnCerrar->click();
        EXPECT_FALSE(w.isVisible());
        // Reading the first box of an empty list would be invalid, but the streamed text is
        // evaluated only when the expectation fails, that is, when there is a box.
        EXPECT_TRUE(pregunta.shown.isEmpty()) << pregunta.shown.first().text.toStdString();
    }
    // A row changed since: closing asks; No keeps the wizard.
    w.show();
    elegir(2);
    // Ignoring the row after processing is enough to count as an unsaved change, so the next
    // attempt to close has to ask.
    w.Ignorar1Click();
    {
        ScriptedPrompt pregunta({Button::No});
        w.BtnCerrar->click();
        EXPECT_TRUE(w.isVisible());
        ASSERT_EQ(pregunta.shown.size(), 1);
        EXPECT_EQ(pregunta.shown[0].text, QStringLiteral("¿Desea cerrar el asistente?. Se perderán los datos no grabados"));
    }
    {
        ScriptedPrompt pregunta({Button::Yes});
        w.BtnCerrar->click();
        EXPECT_FALSE(w.isVisible());
    }
}

// The row and the stored driver differ, so assigning opens a dialog in which the user picks whose
// data to keep. Cancelling leaves both the driver and the row alone. Choosing the file's data
// writes club 456's row in full: club Nuevo, transponder 456 and F1 27145.
TEST_F(Importacion, ADifferingStoredDriverTakesTheChosenRowsData)
{
    const int ana = Piloto(QStringLiteral("Ana Ruiz"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder='123', nick='Ray', club='Viejo', f2=5 WHERE piloto_id=:p"),
                      {{QStringLiteral(":p"), ana}});
    const QString csv = Fichero("h\n" + QString::number(ana).toLatin1() + ",Ana,Ruiz,Nuevo,456,27.145,0,0,Ray,3\n");
    struct Caso {
        const char *nombre;
        int fila;  // the confirmation's row chosen, -1: cancelled
        // F2 is 5 in the database and 0 in the file, and it is still 5 after the file's data was
        // chosen: a 0 in the file does not overwrite a stored value. F1 is written 27.145 in the
        // file and stored as 27145.
        const char *guardado;  // club/transponder/f1/f2 of the stored driver
        const char *asignados;
    } casos[] = {
        {"cancelled", -1, "Viejo/123/0/5", "Asignados: 0"},
        {"the file's data", 0, "Nuevo/456/27145/5", "Asignados: 1"},
    };
    for (const Caso &c : casos) {
        // Puts back what the file's data can change, so each case starts from the same driver.
        platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder='123', club='Viejo', f1=0 WHERE piloto_id=:p"),
                          {{QStringLiteral(":p"), ana}});
        manager::TFrmImportarPilotos w(*datos, servicios);
        w.CargarFichero(csv);
        w.SetPrueba(nullptr);
        // The stored driver is found: the row starts assigned; unassign it to assign it again through the dialog.
        ASSERT_EQ(w.LabelAsignados->text(), QStringLiteral("Asignados: 1")) << c.nombre;
        // Without a race there are no entries to count. isVisibleTo is asked because the wizard
        // itself is not shown, and isVisible would be false in any case.
        EXPECT_FALSE(w.LabelInscripciones->isVisibleTo(&w));
        w.LVImportacion->setCurrentItem(w.LVImportacion->topLevelItem(0));
        w.LVImportacion->topLevelItem(0)->setSelected(true);
        // A row that already has its driver must be released before the assignment can be tried,
        // and is then selected again to list its candidates.
        w.BtnBorrarClick();
        w.LVImportacion->setCurrentItem(w.LVImportacion->topLevelItem(0));
        w.LVImportacion->topLevelItem(0)->setSelected(true);
        ASSERT_EQ(w.LVPilotos->topLevelItemCount(), 1) << c.nombre;
        w.LVPilotos->setCurrentItem(w.LVPilotos->topLevelItem(0));
        w.LVPilotos->topLevelItem(0)->setSelected(true);
        // Queued before the assignment starts, because that call does not return until the dialog
        // is closed. The timer fires inside the dialog's event loop, checks that the file's data
        // is in row 0 and the stored driver in row 1, and presses the button.
        QTimer::singleShot(0, &w, [&w, fila = c.fila] {
            QTreeWidget *l = w.Confirma->Lista;
            EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("FICHERO"));
            EXPECT_EQ(l->topLevelItem(1)->text(4), QStringLiteral("Viejo"));
            if (fila < 0) {
                w.Confirma->BtnCancelar->click();
                return;
            }
            l->clearSelection();
            l->topLevelItem(fila)->setSelected(true);
            w.Confirma->BtnAsignar->click();
        });
        w.BtnAsignarClick();
        EXPECT_EQ(Texto(QStringLiteral("SELECT club || '/' || transponder || '/' || f1 || '/' || f2 FROM PILOTO WHERE piloto_id=:p"),
                        {{QStringLiteral(":p"), ana}}),
                  QString::fromLatin1(c.guardado))
            << c.nombre;
        EXPECT_EQ(w.LabelAsignados->text(), QString::fromLatin1(c.asignados)) << c.nombre;
    }
}

// Three ways of having nothing to import. A missing file gives one error box and an empty list; a
// file with only its header gives an empty list and no report; a finished race refuses the import
// altogether.
TEST_F(Importacion, AFileThatCannotBeReadLeavesAnEmptyWizardAndAClosedRaceRefusesTheImport)
{
    manager::TFrmImportarPilotos w(*datos, servicios);
    {
        ScriptedPrompt error;
        w.CargarFichero(dir.filePath(QStringLiteral("no-existe.csv")));
        ASSERT_EQ(error.shown.size(), 1);
        EXPECT_TRUE(error.shown[0].text.startsWith(QStringLiteral("Error cargando fichero CSV. "))) << error.shown[0].text.toStdString();
    }
    EXPECT_EQ(w.LVImportacion->topLevelItemCount(), 0);
    w.CargarFichero(Fichero("Id,Nombre\n"));
    EXPECT_EQ(w.LVImportacion->topLevelItemCount(), 0);
    EXPECT_TRUE(servicios.informes.isEmpty());

    auto p = Carrera(QStringLiteral("Cerrada"));
    // Saved before the window is opened, so that the window loads the race as already closed.
    p->cerrada = true;
    p->Grabar();
    auto v = Ventana(p->prueba_id);
    EXPECT_FALSE(v->BtnImportar->isEnabled());
    ScriptedPrompt aviso;
    // The handler is called directly because a disabled button ignores clicks. It has to refuse on
    // its own, not just rely on the button being grey.
    v->BtnImportarClick();
    ASSERT_EQ(aviso.shown.size(), 1);
    EXPECT_EQ(aviso.shown[0].text, QStringLiteral("La prueba ha finalizado. No se puede modificar la configuracion"));
}

// "&Guardar": the rows in the list's order, UTF-8 without byte order mark, CR LF after every line; a file that
// cannot be written says so.
TEST_F(Importacion, SavingWritesTheListsRowsOrSaysWhyItCouldNot)
{
    const int ana = Piloto(QStringLiteral("Ana Ruiz"));
    const QString csv = Fichero("Id,Nombre\n"
                                "0,Ñoño,\"Gil \"\"Rayo\"\"\",Club,200,0,0,0,Ra,3\n" +
                                QString::number(ana).toLatin1() + ",Ana,Ruiz,Club,123,0,0,0,,\n");
    manager::TFrmImportarPilotos w(*datos, servicios);
    w.CargarFichero(csv);
    w.SetPrueba(nullptr);
    // The second path treats an existing plain file as a directory, which makes it impossible to
    // write whatever the permissions of the user who runs the tests.
    struct Caso {
        QString fichero;
        QString aviso;  // the start of the box's text
        bool escrito;
    } casos[] = {
        {dir.filePath(QStringLiteral("guardado.csv")), QStringLiteral("Fichero grabado"), true},
        {Fichero("x") + QStringLiteral("/dentro.csv"), QStringLiteral("Error guardando fichero CSV. "), false},
    };
    for (const Caso &c : casos) {
        ScriptedPrompt avisos;
        EXPECT_EQ(w.GuardarCSV(c.fichero), c.escrito) << c.fichero.toStdString();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_TRUE(avisos.shown[0].text.startsWith(c.aviso)) << avisos.shown[0].text.toStdString();
        if (!c.escrito)
            continue;
        QFile f(c.fichero);
        // Opened without text mode, so the bytes are compared as they are. A byte order mark, or a
        // last line without its line end, would make the comparison fail.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<TFilaImportacion> filas = w.FilasEnOrden();
        ASSERT_EQ(filas.size(), 2);
        EXPECT_EQ(filas[0].Nombre, QStringLiteral("Ñoño")) << "sorted by Id: the new row first";
        EXPECT_EQ(f.readAll(), (manager::LineaCSVImportacion(filas[0]) + QStringLiteral("\r\n") +
                                manager::LineaCSVImportacion(filas[1]) + QStringLiteral("\r\n"))
                                   .toUtf8());
    }
}

// A file of the extended layout shows each transponder group in its columns, the class id column hidden.
TEST_F(Importacion, TheExtendedLayoutShowsTheTransponderGroups)
{
    // The base line has 21 fields, numbered 0 to 20, and the groups follow it in threes:
    // transponder, description, class id. The second line stops at the base, so one extended line
    // is enough to give the whole list the group columns.
    const QByteArray base = "0,Ana,Ruiz,Club,1,0,0,0,n,1,ES,,,L,V,0,,red,AB,,0";
    const QString csv = Fichero("h\n" + base + ",T1,uno,0,T2,dos,0\n" + base + "\n");
    manager::TFrmImportarPilotos w(*datos, servicios);
    w.CargarFichero(csv);
    ASSERT_EQ(w.LVImportacion->topLevelItemCount(), 2);
    QStringList titulos;
    for (int c = 0; c < w.LVImportacion->columnCount(); ++c)
        titulos << w.LVImportacion->headerItem()->text(c);
    // Three fields of the file become four columns, since the class is shown by name beside its
    // hidden id. The second group therefore starts at tx1 + 4, and the hidden column of the first
    // is tx1 + 3.
    const int tx1 = int(titulos.indexOf(QStringLiteral("tx1")));
    ASSERT_GT(tx1, 0);
    EXPECT_EQ(titulos.mid(tx1, 8), (QStringList{"tx1", "desc1", "class1", "classId1", "tx2", "desc2", "class2", "classId2"}));
    EXPECT_EQ(titulos.last(), QStringLiteral("classId10"));
    EXPECT_TRUE(w.LVImportacion->isColumnHidden(tx1 + 3));
    EXPECT_FALSE(w.LVImportacion->isColumnHidden(tx1));
    struct Caso {
        int fila;
        QStringList grupos;  // tx1, desc1, tx2, desc2 as shown
    } casos[] = {{1, {"T1", "uno", "T2", "dos"}}, {2, {"", "", "", ""}}};
    for (const Caso &c : casos) {
        QTreeWidgetItem *it = nullptr;
        for (int i = 0; i < w.LVImportacion->topLevelItemCount(); ++i)
            if (w.LVImportacion->topLevelItem(i)->text(0).toInt() == c.fila)
                it = w.LVImportacion->topLevelItem(i);
        ASSERT_TRUE(it) << c.fila;
        EXPECT_EQ((QStringList{it->text(tx1), it->text(tx1 + 1), it->text(tx1 + 4), it->text(tx1 + 5)}), c.grupos) << c.fila;
    }
}

// The list shows the first rows and says how many more there are; a row it does not show still holds its driver,
// and processing and saving take every row.
TEST_F(Importacion, TheListShowsTheFirstRowsAndEveryRowIsProcessedAndSaved)
{
    auto p = Carrera(QStringLiteral("Open"));
    const int ana = Piloto(QStringLiteral("Ana Ruiz"));
    const QString csv = Fichero("h\n"
                                "0,Bea,Gil,Club,1,0,0,0\n"
                                "0,Carlos,Paz,Club,2,0,0,0\n"
                                "0,Dani,Sol,Club,3,0,0,0\n" +
                                QString::number(ana).toLatin1() + ",Ana,Ruiz,Club,4,0,0,0\n"
                                "0,Eva,Mar,Club,5,0,0,0\n");
    auto v = Ventana(p->prueba_id);
    manager::TFrmImportarPilotos w(*datos, servicios, v.get());
    // The limit is set before loading, because it takes effect when the list is filled.
    w.Limites.filasVista = 2;
    ASSERT_TRUE(w.CargarFichero(csv));
    w.SetPrueba(v.get());
    EXPECT_EQ(w.LVImportacion->topLevelItemCount(), 2);
    EXPECT_TRUE(w.LabelNoMostradas->isVisibleTo(&w));
    EXPECT_EQ(w.LabelNoMostradas->text(), QStringLiteral("Se muestran las primeras 2 filas; otras 3 no se muestran y también se procesan"));
    EXPECT_EQ(w.LabelInscripciones->text(), QStringLiteral("Inscripciones: 5"));
    EXPECT_EQ(w.LabelAsignados->text(), QStringLiteral("Asignados: 1"));

    // Ana is held by line 4, which the list does not show.
    w.LVImportacion->setCurrentItem(w.LVImportacion->topLevelItem(0));
    w.LVImportacion->topLevelItem(0)->setSelected(true);
    EXPECT_EQ(AsignarPorNombre(w, QStringLiteral("ana")), QStringList{QStringLiteral("Piloto ya asignado en la inscripcion 4: Ana Ruiz")});

    const QString guardado = dir.filePath(QStringLiteral("guardado.csv"));
    {
        ScriptedPrompt avisos;
        ASSERT_TRUE(w.GuardarCSV(guardado));
    }
    QFile f(guardado);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line end per row: five saved rows, although the list shows two.
    EXPECT_EQ(f.readAll().count("\r\n"), 5);
    {
        ScriptedPrompt pregunta({Button::Yes});
        w.BtnProcesarClick();
    }
    // Four of the five are new; Ana's row brought her id and only adds an entry.
    EXPECT_EQ(servicios.ultimoInforme.back().Texto, QStringLiteral("Total registros: 5; Pilotos dados de alta: 4; Total Inscripciones: 5"));
    EXPECT_EQ(Columna(QStringLiteral("SELECT p.nombre FROM INSCRIPCION_PRUEBA i JOIN PILOTO p ON p.piloto_id=i.piloto_id "
                                     "WHERE i.prueba_id=:r ORDER BY p.nombre"),
                      {{QStringLiteral(":r"), p->prueba_id}}),
              (QStringList{"Ana Ruiz", "Bea Gil", "Carlos Paz", "Dani Sol", "Eva Mar"}));
    EXPECT_EQ(w.LabelAsignados->text(), QStringLiteral("Asignados: 5"));
}

// A file over the reading's caps opens with what could be read and a report that names each line left out.
TEST_F(Importacion, TheWizardReportsTheLinesOverTheCaps)
{
    manager::TFrmImportarPilotos w(*datos, servicios);
    w.Limites.maxCampo = 5;
    w.Limites.maxFilas = 1;
    ASSERT_TRUE(w.CargarFichero(Fichero("h\n0,Ana,Ruiz,Club,1,0,0,0\n0,Rodrigo,Ruiz,Club,1,0,0,0\n0,Bea,Gil,Club,2,0,0,0\n")));
    EXPECT_EQ(w.LVImportacion->topLevelItemCount(), 1);
    QStringList informe;
    for (const auto &l : servicios.ultimoInforme)
        informe << l.Texto;
    EXPECT_EQ(informe, (QStringList{QStringLiteral("Error en la estructura del registro. Linea 2: el campo 2 tiene más de 5 caracteres"),
                                    QStringLiteral("El fichero tiene más de 1 filas: las 1 líneas desde la linea 3 no se han leído")}));
}

}  // namespace

namespace {

using manager::TAvisoDuplicado;

// The wizard's row of the file's line `n`, selected alone.
QTreeWidgetItem *Elegir(manager::TFrmImportarPilotos &w, int n)
{
    w.LVImportacion->clearSelection();
    for (int i = 0; i < w.LVImportacion->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *it = w.LVImportacion->topLevelItem(i); it->text(0).toInt() == n) {
            w.LVImportacion->setCurrentItem(it);
            it->setSelected(true);
            return it;
        }
    return nullptr;
}

// Columns are found by caption so that the tests do not depend on their position. It gives -1 if
// there is none, which callers rule out before using the index.
int ColumnaDe(const QTreeWidget *l, const QString &titulo)
{
    for (int c = 0; c < l->columnCount(); ++c)
        if (l->headerItem()->text(c) == titulo)
            return c;
    return -1;
}

}  // namespace

// A line that repeats another line or a stored driver is flagged in the list, with what processing does with it.
TEST_F(Importacion, RepeatedLinesAreFlaggedWithWhatHappensToThem)
{
    auto p = Carrera(QStringLiteral("Open"));
    const int ana = Piloto(QStringLiteral("Ana Ruiz"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder='123', nick='Ray', club='Club' WHERE piloto_id=:p"),
                      {{QStringLiteral(":p"), ana}});
    const int bea = Piloto(QStringLiteral("Bea Sol"));
    const QByteArray b = QByteArray::number(bea);
    const QString csv = Fichero(QByteArray("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking\n") +
                                "0,Ana,Ruiz,Club,123,0,0,0,Ray,4\n"    // 1: the stored Ana
                                "0,Luis,Gil,Club,200,0,0,0,Lu,\n"      // 2
                                "0,Luis,Gil,Club,200,0,0,0,Lu,\n"      // 3: line 2 again
                                "0,luis,\" gil\",Otro,300,0,0,0,L,\n"  // 4: line 2's name, other data
                                "0,Bea,Sol,Club,555,0,0,0,B,\n"        // 5: the stored Bea's name, other data
                                + b + ",Bea,Sol,Club,555,0,0,0,B,\n"   // 6: Bea herself
                                + b + ",Bea,Sol,Club,555,0,0,0,B,\n"   // 7: Bea again
                                "corta\n");
    auto v = Ventana(p->prueba_id);
    manager::TFrmImportarPilotos w(*datos, servicios, v.get());
    w.CargarFichero(csv);
    w.SetPrueba(v.get());
    // The report of the lines not read says what it is.
    EXPECT_EQ(servicios.informes, QStringList{QStringLiteral("Líneas del fichero CSV que no se importan")});
    using T = TAvisoDuplicado;
    EXPECT_EQ(w.Avisos(), (QList<TAvisoDuplicado>{{T::RegistroDatos, ana}, {}, {T::MismosDatos, 2}, {T::MismoNombre, 2},
                                                  {T::RegistroNombre, bea}, {}, {T::MismoPiloto, 6}}));
    const int aviso = ColumnaDe(w.LVImportacion, QStringLiteral("Aviso"));
    ASSERT_GE(aviso, 0);
    EXPECT_FALSE(w.LVImportacion->isColumnHidden(aviso));
    const struct {
        int linea;
        const char *columna, *aviso;
    } casos[] = {
        {1, "En el registro: piloto %1", "Igual que el piloto %1 del registro: se usa ese piloto y no se da de alta otro"},
        {2, "", ""},
        {3, "Repetida: línea 2", "Repite la línea 2: se da de alta un solo piloto y se inscribe una sola vez"},
        {4, "Nombre repetido: línea 2",
         "Mismo nombre que la línea 2 con otros datos: se dará de alta otro piloto con ese nombre salvo que se asigne o se ignore"},
        {5, "Nombre en el registro: piloto %2",
         "El piloto %2 del registro tiene ese nombre con otros datos: se dará de alta otro piloto salvo que se asigne o se ignore"},
        {7, "Repetida: línea 6", "Mismo piloto que la línea 6: se inscribe una sola vez"},
    };
    for (const auto &c : casos) {
        QTreeWidgetItem *it = Elegir(w, c.linea);
        ASSERT_TRUE(it) << c.linea;
        // Uses replace and not arg: arg fills the lowest marker present, so in a text with only %2
        // it would put Ana's id where Bea's belongs.
        auto ids = [&](const char *t) {
            return QString::fromUtf8(t).replace(QStringLiteral("%1"), QString::number(ana)).replace(QStringLiteral("%2"), QString::number(bea));
        };
        const QString columna = ids(c.columna);
        const QString texto = ids(c.aviso);
        EXPECT_EQ(it->text(aviso), columna) << c.linea;
        EXPECT_EQ(w.LabelAviso->text(), texto) << c.linea;
        if (!texto.isEmpty()) {
            EXPECT_EQ(it->toolTip(aviso), texto) << c.linea;
        }
    }
    // Ignoring line 2 makes line 3 the first of its data; recovering it flags line 3 again.
    Elegir(w, 2);
    w.Ignorar1Click();
    EXPECT_EQ(w.Avisos()[2], TAvisoDuplicado{});
    EXPECT_EQ(w.Avisos()[3], (TAvisoDuplicado{T::MismoNombre, 3}));
    Elegir(w, 2);
    w.Ignorar1Click();
    EXPECT_EQ(w.Avisos()[2], (TAvisoDuplicado{T::MismosDatos, 2}));

    // Processing does what the notices said: Ana and Bea are not added again, Luis once, the other "luis gil" too.
    {
        ScriptedPrompt pregunta({Button::Yes});
        w.BtnProcesar->click();
    }
    EXPECT_EQ(servicios.informes.last(), QStringLiteral("Resultado de la importación de pilotos"));
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Ana Ruiz'")), 1);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Luis Gil'")), 1);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='luis gil'")), 1);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Bea Sol'")), 2);
    EXPECT_EQ(Entero(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA i JOIN PILOTO p ON p.piloto_id=i.piloto_id "
                                    "WHERE i.prueba_id=:r AND p.nombre='Luis Gil'"),
                     {{QStringLiteral(":r"), p->prueba_id}}),
              1);
    // Now every line names a stored driver: repeated drivers are still flagged.
    EXPECT_EQ(w.Avisos()[2].tipo, T::MismoPiloto);
}

// Lines without class take the class chosen for them (the race's at first); a line's own class stays.
TEST_F(Importacion, LinesWithoutClassTakeTheChosenClass)
{
    for (const auto &[id, nombre] : {std::pair{71, "GT"}, {72, "F1"}})
        platform::SqlExec(db(), QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (:i, :n)"),
                          {{QStringLiteral(":i"), id}, {QStringLiteral(":n"), QString::fromLatin1(nombre)}});
    // The classes are held in memory, so they are loaded again after the inserts; otherwise their
    // names would not be found.
    timing::Clases.Cargar(db());
    auto p = Carrera(QStringLiteral("Open"));
    p->clase_id = 71;
    p->Grabar();
    const int ana = Piloto(QStringLiteral("Ana Ruiz"));
    // The ranking is field 9, counting from 0; eleven commas after it lead to field 20, where the
    // 72 stands.
    const QByteArray sinCampos(11, ',');  // to the class id, field 20
    const QString csv = Fichero(QByteArray("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking\n") +
                                QByteArray::number(ana) + ",Ana,Ruiz,Club,1,0,0,0,A,\n"
                                "0,Luis,Gil,Club,2,0,0,0,Lu,\n"
                                "0,Eva,Paz,Club,3,0,0,0,E,1" + sinCampos + "72\n");
    auto v = Ventana(p->prueba_id);
    manager::TFrmImportarPilotos w(*datos, servicios, v.get());
    w.CargarFichero(csv);
    w.SetPrueba(v.get());
    EXPECT_EQ(w.ClaseSinClase(), 71);
    const int clase = ColumnaDe(w.LVImportacion, QStringLiteral("Clase"));
    EXPECT_EQ(Elegir(w, 2)->text(clase), QStringLiteral("GT"));
    EXPECT_EQ(Elegir(w, 3)->text(clase), QStringLiteral("F1"));
    {
        ScriptedPrompt pregunta({Button::Yes});
        w.BtnProcesar->click();
    }
    // Reads the class by driver name from either table. The condition on the race is added only
    // for entries, because a driver's own row belongs to no race.
    auto claseDe = [&](const QString &tabla, const QString &nombre) {
        return Entero(QStringLiteral("SELECT x.clase FROM ") + tabla +
                          QStringLiteral(" x JOIN PILOTO p ON p.piloto_id=x.piloto_id WHERE p.nombre=:n") +
                          (tabla == QLatin1String("PILOTO") ? QString() : QStringLiteral(" AND x.prueba_id=:r")),
                      {{QStringLiteral(":n"), nombre}, {QStringLiteral(":r"), p->prueba_id}});
    };
    EXPECT_EQ(claseDe(QStringLiteral("PILOTO"), QStringLiteral("Luis Gil")), 71);
    EXPECT_EQ(claseDe(QStringLiteral("PILOTO"), QStringLiteral("Eva Paz")), 72);
    EXPECT_EQ(claseDe(QStringLiteral("PILOTO"), QStringLiteral("Ana Ruiz")), 71);
    EXPECT_EQ(claseDe(QStringLiteral("INSCRIPCION_PRUEBA"), QStringLiteral("Luis Gil")), 71);
    EXPECT_EQ(claseDe(QStringLiteral("INSCRIPCION_PRUEBA"), QStringLiteral("Eva Paz")), 72);

    // "(ninguna)" leaves lines without class as they are.
    auto q = Carrera(QStringLiteral("Libre"));
    auto v2 = Ventana(q->prueba_id);
    manager::TFrmImportarPilotos sin(*datos, servicios, v2.get());
    sin.CargarFichero(Fichero("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking\n0,Sara,Gomez,Club,9,0,0,0,S,\n"));
    sin.SetPrueba(v2.get());
    EXPECT_EQ(sin.ClaseSinClase(), 0);
    {
        ScriptedPrompt pregunta({Button::Yes});
        sin.BtnProcesar->click();
    }
    EXPECT_EQ(claseDe(QStringLiteral("PILOTO"), QStringLiteral("Sara Gomez")), 0);
}

// At its first size the wizard shows the transponder and the ranking of both lists: columns as wide as their texts.
TEST_F(Importacion, AtItsFirstSizeBothListsShowTxAndRanking)
{
    for (int i = 0; i < 6; ++i)
        Piloto(QStringLiteral("Bartolomé Fernández-Villaverde %1").arg(i));
    auto p = Carrera(QStringLiteral("Open"));
    const QString csv = Fichero(QByteArray("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking\n") +
                                "0,Bartolomé,\"Fernández-Villaverde Ortega\",\"Club Radio Control Las Rozas\",8765432,27.145,0,0,Barto,12\n"
                                "0,Ana,Ruiz,Club,123,0,0,0,Ray,4\n");
    auto v = Ventana(p->prueba_id);
    manager::TFrmImportarPilotos w(*datos, servicios, v.get());
    w.CargarFichero(csv);
    w.SetPrueba(v.get());
    w.show();
    // The layout and the views' geometry, without waiting for anything.
    QCoreApplication::sendPostedEvents();
    w.layout()->activate();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.size(), QSize(1100, 640));
    Elegir(w, 1);
    w.ChkBuscarNombre->setChecked(true);
    ASSERT_GE(w.LVPilotos->topLevelItemCount(), 6);
    for (QTreeWidget *l : {w.LVImportacion, w.LVPilotos}) {
        SCOPED_TRACE(l->objectName().toStdString());
        for (const QString &titulo : {QStringLiteral("Tx"), QStringLiteral("Ranking")}) {
            const int c = ColumnaDe(l, titulo);
            ASSERT_GE(c, 0);
            EXPECT_FALSE(l->isColumnHidden(c));
            // The column must start at or after the left edge and end within the viewport. One
            // that starts at 900 and is 60 wide would fail in a viewport of 950, since it ends at
            // 960.
            const int x = l->header()->sectionViewportPosition(c);
            EXPECT_GE(x, 0) << titulo.toStdString();
            EXPECT_LE(x + l->header()->sectionSize(c), l->viewport()->width()) << titulo.toStdString();
        }
        // No caption and no text up to a long name's width is cut.
        EXPECT_EQ(ColumnasCortadas(l), QStringList());
    }
}

// In every language, the menus of the import list (of a row to import and of an ignored one) and of the candidates
// give each entry a key of its own. Spanish, the source, is left out: its texts are the system's own.
TEST_F(Importacion, EveryLanguageGivesEachEntryOfTheListsMenusAKeyOfItsOwn)
{
    Piloto(QStringLiteral("Ana Ruiz"));
    auto p = Carrera(QStringLiteral("Open"));
    const QString csv = Fichero(QByteArray("Id,Nombre,Apellidos,Club,Tx,F1,F2,F3,Nick,Ranking\n") +
                                "0,Ana,Ruiz,Club,123,0,0,0,Ray,4\n"
                                "0,Luis,Gil,Club,200,0,0,0,Lu,\n");
    auto v = Ventana(p->prueba_id);
    manager::TFrmImportarPilotos w(*datos, servicios, v.get());
    w.CargarFichero(csv);
    w.SetPrueba(v.get());
    ASSERT_NE(Elegir(w, 2), nullptr);
    w.Ignorar1Click();
    // The language applies to the whole process, so Spanish is restored even when an assertion
    // leaves the test early; later tests compare Spanish texts.
    const auto espanol = qScopeGuard([] { testsupport::SwitchLanguage(QStringLiteral("es")); });
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        SCOPED_TRACE(idioma.toStdString());
        testsupport::SwitchLanguage(idioma);
        for (const int fila : {1, 2}) {
            ASSERT_NE(Elegir(w, fila), nullptr);
            // The popup handler is called after the row is selected and the language switched, so
            // that the keys are compared on the menu as it would open.
            w.PopupMenu1Popup();
            EXPECT_EQ(testsupport::SharedKeys(w.PopupMenu1), QStringList()) << w.Ignorar1->text().toStdString();
        }
        ASSERT_NE(Elegir(w, 1), nullptr);
        w.PopupMenu2Popup();
        EXPECT_EQ(testsupport::SharedKeys(w.PopupMenu2), QStringList());
    }
}
