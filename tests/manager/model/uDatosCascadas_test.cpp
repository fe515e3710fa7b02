/*
 * Checks that deleting, duplicating and resetting races in an SQLite database touches just the
 * rows it should. A fixture fills one championship with two races before each test, the tests call
 * the data layer through datos, and the outcome is read back with plain SQL, so the objects held
 * in memory cannot hide a wrong row. Two helpers carry much of the weight: one counts rows whose
 * parent is gone, the other dumps tables as text to prove that a failed operation was rolled back.
 * The expected numbers in the tests come straight from the rows the fixture writes, so a change
 * there means working them out again.
 */
#include "ModeloCarreraTestSupport.h"
#include "uManga.h"

#include <QSqlRecord>

using namespace manager;
using platform::SqlExec;

namespace {

// A championship with two races: entries with heats, finals, results, runs, laps and event membership.
class Cascadas : public testsupport::ModeloCarrera {
protected:
    // The championship is saved first because the races are created from it. The result is 2
    // entries in race two with 3 results each, so 6, and 3 entries in race one with 6 + 1 = 7
    // results.
    void SetUp() override
    {
        ModeloCarrera::SetUp();
        campeonato.nombre = QStringLiteral("Liga");
        campeonato.Grabar(db());
        uno = Prueba(QStringLiteral("Uno"), &campeonato)->prueba_id;
        dos = Prueba(QStringLiteral("Dos"), &campeonato)->prueba_id;
        const int ana = Piloto(QStringLiteral("Ana"));
        const int bea = Piloto(QStringLiteral("Bea"));
        for (int prueba : {uno, dos})
            Llenar(prueba, {ana, bea});
        // Ana races two classes in race one: two entries of one driver.
        TInscripcion *segunda = Inscribir(uno, ana, 1, 2, 1);
        // A different class is what tells this entry from Ana's first one; piloto_id alone matches
        // both. The 21 passed with its result below is the value that the failing trigger of a
        // later test looks for.
        segunda->clase = 3;
        segunda->Grabar(db());
        Resultado(segunda->inscripcion_id, 0, 2, 1, 1, 21);
        // The event belongs to no race. Only its EVENTO_PRUEBA rows should go when a race is
        // deleted, which the championship test checks.
        SqlExec(db(), QStringLiteral("INSERT INTO EVENTO (evento_id, nombre) VALUES ('{00000000-0000-0000-0000-000000000001}', 'E')"));
        for (int prueba : {uno, dos})
            SqlExec(db(), QStringLiteral("INSERT INTO EVENTO_PRUEBA (evento_id, prueba_id, orden) VALUES "
                                         "('{00000000-0000-0000-0000-000000000001}', :p, 1)"),
                    {{QStringLiteral(":p"), prueba}});
    }

    // Gives each driver one entry plus its child rows. lugar starts at 1 and follows the list, so
    // Ana gets final position 1 and 10 - 1 = 9 points, Bea position 2 and 8 points.
    void Llenar(int prueba, std::initializer_list<int> pilotos)
    {
        int lugar = 0;
        for (int piloto : pilotos) {
            TInscripcion *e = Inscribir(prueba, piloto, 1, 1, ++lugar);
            e->SetManga(0, 1);
            e->SetManga(5, 2);
            e->SetSlot(5, lugar);
            e->transponder_alias = QStringLiteral("T%1").arg(lugar);
            e->final = 1;
            e->posicion_final = lugar;
            e->puntos = 10 - lugar;
            // Writes the fields set above to the database; the tests and the operations under test
            // work on stored rows, so a value set after this call would be missed.
            e->Grabar(db());
            e->InsertarFinal(db(), 1, 0, lugar);
            // One result of type 0 and two of type 1, the finals. The two finals differ in the run
            // number, which lets a reset keep run 1 and drop run 2.
            Resultado(e->inscripcion_id, 0, 1, 1, lugar);
            Resultado(e->inscripcion_id, 1, 1, 1, lugar);
            Resultado(e->inscripcion_id, 1, 1, 2, lugar);
        }
        // The returned row id is needed as the parent of the lap below. Race, run and lap form a
        // chain of three levels, so deleting a race has to reach the lap through its run.
        const qint64 carrera = platform::SqlInsert(db(), QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera) VALUES (:p, 0)"),
                                                   {{QStringLiteral(":p"), prueba}});
        SqlExec(db(), QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta) VALUES (:c, 1, 1)"),
                {{QStringLiteral(":c"), carrera}});
    }

    // Rows that point at an entry or race that is gone.
    qint64 Huerfanos() const
    {
        // Counts cannot be negative, so a total of 0 means that each query found nothing. NOT IN
        // against an empty table is true, so the check still works after the last race is gone:
        // leftover children are then counted.
        qint64 n = 0;
        for (const char *sql : {
                 "SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE inscripcion_id NOT IN (SELECT inscripcion_id FROM INSCRIPCION_PRUEBA)",
                 "SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE inscripcion_id NOT IN (SELECT inscripcion_id FROM INSCRIPCION_PRUEBA)",
                 "SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE inscripcion_id NOT IN (SELECT inscripcion_id FROM INSCRIPCION_PRUEBA)",
                 "SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id NOT IN (SELECT prueba_id FROM PRUEBA)",
                 "SELECT COUNT(*) FROM EVENTO_PRUEBA WHERE prueba_id NOT IN (SELECT prueba_id FROM PRUEBA)",
                 "SELECT COUNT(*) FROM CARRERA WHERE prueba_id NOT IN (SELECT prueba_id FROM PRUEBA)",
                 "SELECT COUNT(*) FROM VUELTA WHERE carrera_id NOT IN (SELECT carrera_id FROM CARRERA)",
             })
            n += Count(QString::fromLatin1(sql));
        return n;
    }

    // Every table's rows as text, for before-and-after comparisons.
    QStringList Volcado() const
    {
        // The rows come in the order the database returns them and carry their table name, so two
        // dumps are equal only if no row was added, lost or changed in the tables listed. PILOTO
        // and EVENTO are not among them.
        QStringList filas;
        for (const char *tabla : {"PRUEBA", "INSCRIPCION_PRUEBA", "INSCRIPCION_MANGA", "INSCRIPCION_FINAL", "RESULTADO_CARRERA",
                                  "CARRERA", "VUELTA", "EVENTO_PRUEBA", "CAMPEONATO"}) {
            platform::SqlQuery q(db(), QStringLiteral("SELECT * FROM %1").arg(QLatin1String(tabla)));
            q.Exec();
            while (q.Next()) {
                QStringList v;
                for (int i = 0; i < q.Raw().record().count(); ++i)
                    v << q.Value(i).toString();
                filas << QLatin1String(tabla) + QLatin1Char(':') + v.join(QLatin1Char('|'));
            }
        }
        return filas;
    }

    TCampeonato campeonato;
    // Ids of the two races, 0 until SetUp has created them.
    int uno = 0, dos = 0;
};

}  // namespace

// Deletes race one and expects its children to go at each level while race two keeps its entries,
// results and event row.
TEST_F(Cascadas, EliminarPruebaLeavesNoOrphansAndKeepsTheOtherRace)
{
    // The fixture itself must start without orphans, or the check after the deletion would say
    // nothing about the deletion.
    ASSERT_EQ(Huerfanos(), 0);
    const qint64 entradasDos = Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), dos}});
    datos->EliminarPrueba(&campeonato, uno);
    EXPECT_EQ(Huerfanos(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")), entradasDos);
    // What is left belongs to race two: 2 entries with 3 results each. The 7 results of race one
    // are gone.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 6);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO_PRUEBA")), 1);
}

// Deletes through the championship id alone, so the races and their children have to be found from
// the database. The event stays, since it is not owned by the championship.
TEST_F(Cascadas, EliminarCampeonatoRemovesItsRacesAndTheirEventRows)
{
    datos->EliminarCampeonato(campeonato.campeonato_id);
    EXPECT_EQ(Huerfanos(), 0);
    for (const char *tabla : {"CAMPEONATO", "PRUEBA", "INSCRIPCION_PRUEBA", "INSCRIPCION_MANGA", "INSCRIPCION_FINAL",
                              "RESULTADO_CARRERA", "CARRERA", "VUELTA", "EVENTO_PRUEBA"})
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(tabla))), 0) << tabla;
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO")), 1);
}

// Makes a statement fail in the middle of each operation and compares full dumps. RAISE(ABORT)
// undoes only the statement that hit it, so equal dumps require the operation to roll back its
// earlier statements as well.
TEST_F(Cascadas, AFailureHalfwayLeavesEverythingAsItWas)
{
    const QStringList antes = Volcado();
    SqlExec(db(), QStringLiteral("CREATE TRIGGER falla BEFORE DELETE ON CARRERA BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(datos->EliminarPrueba(&campeonato, uno), platform::SqlError);
    EXPECT_EQ(Volcado(), antes);
    EXPECT_THROW(datos->EliminarCampeonato(campeonato.campeonato_id), platform::SqlError);
    EXPECT_EQ(Volcado(), antes);

    // The second trigger reuses the name, so the first has to be dropped. It also has to be gone
    // because it would block deletions of runs.
    SqlExec(db(), QStringLiteral("DROP TRIGGER falla"));
    // Lets the copy get as far as the results and stops it at the one with 21 laps, so a new race
    // and entries written before that point have to disappear again.
    SqlExec(db(), QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON RESULTADO_CARRERA WHEN NEW.numero_vueltas=21 BEGIN "
                                 "SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(datos->DuplicarPrueba(&campeonato, uno, QStringLiteral("Copia")), platform::SqlError);
    EXPECT_EQ(Volcado(), antes);
}

// Compares the copy with its source column by column, then checks the counts and what must stay
// behind.
TEST_F(Cascadas, DuplicateEqualsItsSourceButForIds)
{
    const int copia = datos->DuplicarPrueba(&campeonato, uno, QStringLiteral("Copia"));
    ASSERT_GT(copia, 0);
    ASSERT_NE(copia, uno);
    // Loads the copy from the database by its id, so the name and championship checked are the
    // stored ones.
    TPrueba p(*datos);
    p.prueba_id = copia;
    ASSERT_TRUE(p.Cargar());
    EXPECT_EQ(p.nombre, QStringLiteral("Copia"));
    EXPECT_EQ(p.campeonato_id, campeonato.campeonato_id);
    // The copy needs a guid of its own; taking over the source's would give two races the same
    // identity.
    EXPECT_NE(p.guid_code, datos->LeerGuidPrueba(uno));

    // The rows of each race, every column but the ids, in entry order.
    auto filas = [&](int prueba) {
        QStringList r;
        const platform::SqlBindings b{{QStringLiteral(":p"), prueba}};
        // INSCRIPCION_FINAL has a prueba_id of its own besides the entry's. Filtering on both
        // makes a copied row that still names the source race drop out, and the lists then differ.
        // The results are compared with their carrera_id, so the copy has to keep that value
        // although the runs are not copied. Sorting by inscripcion_id also requires the entries to
        // be inserted in the source's order.
        for (const char *sql : {
                 "SELECT piloto_id, transponder, frecuencia, ranking, final, posicion_manga, posicion_final, dorsal_final, puntos, "
                 "q0, dorsalq0, q1, dorsalq1, q5, dorsalq5, transponder_alias, clase FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p "
                 "ORDER BY inscripcion_id",
                 "SELECT i.piloto_id, m.clasificatoria, m.manga, m.dorsal FROM INSCRIPCION_MANGA m JOIN INSCRIPCION_PRUEBA i ON "
                 "i.inscripcion_id=m.inscripcion_id WHERE i.prueba_id=:p ORDER BY i.inscripcion_id, m.clasificatoria",
                 "SELECT i.piloto_id, f.final, f.dorsal, f.serie FROM INSCRIPCION_FINAL f JOIN INSCRIPCION_PRUEBA i ON "
                 "i.inscripcion_id=f.inscripcion_id WHERE i.prueba_id=:p AND f.prueba_id=:p ORDER BY i.inscripcion_id",
                 "SELECT i.piloto_id, i.clase, r.tipo_carrera, r.grupo, r.numero_carrera, r.posicion, r.numero_vueltas, r.tramo, "
                 "r.posicion_salida, r.carrera_id FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                 "i.inscripcion_id=r.inscripcion_id WHERE i.prueba_id=:p ORDER BY i.inscripcion_id, r.tipo_carrera, r.numero_carrera",
             }) {
            platform::SqlQuery q(db(), QString::fromLatin1(sql));
            q.Bind(b).Exec();
            while (q.Next()) {
                QStringList v;
                for (int i = 0; i < q.Raw().record().count(); ++i)
                    v << q.Value(i).toString();
                r << v.join(QLatin1Char('|'));
            }
        }
        return r;
    };
    EXPECT_EQ(filas(copia), filas(uno));
    // The two-class driver is copied once per entry, not multiplied.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), copia}}), 3);
    // 2 entries with 3 results and 1 entry with 1 make 7. Matching source and copy by driver
    // instead of by entry would pair Ana's 4 results with both of her entries, giving 8 + 3 = 11.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                                   "i.inscripcion_id=r.inscripcion_id WHERE i.prueba_id=:p"),
                    {{QStringLiteral(":p"), copia}}),
              7);
    // Runs, laps and event membership are not copied.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA WHERE prueba_id=:p"), {{QStringLiteral(":p"), copia}}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO_PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), copia}}), 0);
}

// The three resets run one after another on the same race, so each block starts from what the
// previous one left.
TEST_F(Cascadas, ResetsClearWhatTheyNameAndKeepTheRest)
{
    auto cuenta = [&](const char *sql) { return Count(QString::fromLatin1(sql), {{QStringLiteral(":p"), uno}}); };
    const char *finales = "SELECT COUNT(*) FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON i.inscripcion_id=r.inscripcion_id "
                          "WHERE i.prueba_id=:p AND r.tipo_carrera=1";
    // Race one starts with 4 finals results, 2 entries with 2 runs each. With 1 as the argument
    // run 1 survives, and the final positions 1 + 2 = 3 stay too.
    datos->ReiniciarFinales(uno, 1);
    EXPECT_EQ(cuenta(finales), 2);  // run 2 gone, run 1 kept
    EXPECT_EQ(cuenta("SELECT SUM(posicion_final) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"), 3);

    // The heats reset takes the results of other types than 1 and the heat and slot numbers, both
    // in the entry's columns and in INSCRIPCION_MANGA. The 2 finals results must survive it.
    datos->ReiniciarMangas(uno);
    EXPECT_EQ(cuenta(finales), 2);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                     "i.inscripcion_id=r.inscripcion_id WHERE i.prueba_id=:p AND r.tipo_carrera<>1"),
              0);
    EXPECT_EQ(cuenta("SELECT SUM(q0+q5+dorsalq0+dorsalq5+q1+dorsalq1) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"), 0);
    EXPECT_EQ(cuenta("SELECT SUM(m.manga+m.dorsal) FROM INSCRIPCION_MANGA m JOIN INSCRIPCION_PRUEBA i ON "
                     "i.inscripcion_id=m.inscripcion_id WHERE i.prueba_id=:p"),
              0);

    // With -1 no run is kept, and the positions, points and final numbers in the entries are
    // cleared as well, unlike with 1.
    datos->ReiniciarFinales(uno, -1);
    EXPECT_EQ(cuenta(finales), 0);
    EXPECT_EQ(cuenta("SELECT SUM(posicion_final+puntos+final) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 6);  // race two untouched
}

namespace {

// The warnings Qt prints while it lives ("QString::arg: Argument missing ..." among them).
class AvisosQt {
public:
    // Qt returns the handler that was active before, and the destructor puts it back. Objects of
    // this class must therefore end in the reverse order of their creation.
    AvisosQt() { anterior_ = qInstallMessageHandler(&AvisosQt::Guardar); }
    ~AvisosQt() { qInstallMessageHandler(anterior_); }
    static QStringList &Lista()
    {
        // Static because Qt takes a plain function as handler, which has no object to store into.
        // The list outlives the object, so a test has to clear it before it starts listening.
        static QStringList lista;
        return lista;
    }

private:
    static void Guardar(QtMsgType tipo, const QMessageLogContext &, const QString &texto)
    {
        // Debug and info messages are dropped and the rest is kept. Nothing is passed on to the
        // previous handler, so these warnings do not reach the usual output.
        if (tipo != QtDebugMsg && tipo != QtInfoMsg)
            Lista() << texto;
    }
    QtMessageHandler anterior_ = nullptr;
};

}  // namespace

// Runs the copy, the listing, the deletion of a round and both cascades with awkward names in the
// tables, and expects the right rows and no Qt warning.
TEST_F(Cascadas, NamesWithPlaceholdersQuotesAndColonsGoThroughEveryStatementUnchanged)
{
    // Each part breaks a different shortcut: %1 and %2 would be filled by a later arg() call, the
    // quotes would end an SQL text, the doubled quote would shrink to one, and :p would be taken
    // for a bound parameter.
    const QString raro = QStringLiteral("%1 'O''Neil': :p %2");
    campeonato.nombre = QStringLiteral("Liga ") + raro;
    campeonato.Grabar(db());
    SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET nombre=nombre || :n"), {{QStringLiteral(":n"), raro}});
    SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre=nombre || :n"), {{QStringLiteral(":n"), raro}});
    AvisosQt::Lista().clear();
    AvisosQt avisos;

    // A copy under such a name has the source's rows.
    const int copia = datos->DuplicarPrueba(&campeonato, uno, QStringLiteral("Copia ") + raro);
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT nombre FROM PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), copia}})
                  .toString(),
              QStringLiteral("Copia ") + raro);
    const auto entradas = [&](int prueba) {
        return Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), prueba}});
    };
    EXPECT_EQ(entradas(copia), entradas(uno));

    // The runs of a list of races, in the list's order.
    {
        // Each race has one run, so two rows are expected. The last argument asks for the opposite
        // order of the first, which shows that it decides the order. The block ends the query
        // before the tables are changed below.
        platform::SqlQuery q = datos->AbrirCarrerasPruebas({uno, dos}, false, false, false, {dos, uno});
        QList<int> orden;
        while (q.Next())
            orden << q.Value(QStringLiteral("prueba_id")).toInt();
        // The extra parentheses keep the macro from splitting the list at its comma.
        EXPECT_EQ(orden, (QList<int>{dos, uno}));
    }

    // Qn results of the runs named, and only those.
    const auto resultados = [&](int prueba, const QString &donde) {
        return Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i WHERE "
                                    "r.inscripcion_id=i.inscripcion_id AND i.prueba_id=:p AND ") +
                         donde,
                     {{QStringLiteral(":p"), prueba}});
    };
    // Turns the results of type 0 into type 2, the type that the call for round 1 below is
    // expected to clear. Type 1 is taken by the finals.
    SqlExec(db(), QStringLiteral("UPDATE RESULTADO_CARRERA SET tipo_carrera=2 WHERE tipo_carrera=0"));
    const qint64 terceras = resultados(copia, QStringLiteral("r.tipo_carrera=2 AND r.numero_carrera=3"));
    datos->BorrarResultadosRonda(copia, 1, {1, 2});
    EXPECT_EQ(resultados(copia, QStringLiteral("r.tipo_carrera=2 AND r.numero_carrera IN (1,2)")), 0);
    EXPECT_EQ(resultados(copia, QStringLiteral("r.tipo_carrera=2 AND r.numero_carrera=3")), terceras);
    // The source has results of the same type, so a deletion that forgot to filter by race would
    // show here.
    EXPECT_GT(resultados(uno, QStringLiteral("r.tipo_carrera=2")), 0);

    const qint64 entradasDos = entradas(dos);
    datos->EliminarPrueba(&campeonato, uno);
    EXPECT_EQ(Huerfanos(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), uno}}), 0);
    EXPECT_EQ(entradas(dos), entradasDos);
    // The copy belongs to the same championship, so this has to remove both it and race two to
    // reach 0 races.
    datos->EliminarCampeonato(campeonato.campeonato_id);
    EXPECT_EQ(Huerfanos(), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 0);

    // avisos is still alive here, so the list covers each operation since it was created.
    EXPECT_EQ(AvisosQt::Lista(), QStringList());
}
