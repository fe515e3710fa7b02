/*
 * Tests of the scoring tables, championship groups and race lookups that datos offers over the
 * manager database. Rows the tests need are inserted with plain SQL or made with CrearPuntuacion,
 * and results are read back through datos or directly from the tables where the stored form
 * matters. Missing ids and names are checked as well: the lookups answer with zero, false or a
 * null id instead of throwing. Creating a table is the exception, since a failure there reaches
 * the caller as SqlError and leaves no trace.
 */
#include "uDatos.h"

#include "DatosTestSupport.h"
#include "GuidText.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uDatosUtil.h"

#include <QScopeGuard>

using namespace manager;
using platform::SqlExec;
using platform::SqlInsert;
using platform::SqlInteger;

namespace {

// Adds only a short form of SqlInsert, which returns the new row's id; datos and the database come
// from the base.
class Puntuacion : public testsupport::ManagerDatabaseTest {
protected:
    qint64 Insert(const QString &sql, const platform::SqlBindings &b = {}) const { return SqlInsert(db(), sql, b); }
};

}  // namespace

// Follows one table through its life: created, found, listed, given points and deleted. The
// apostrophe in the name goes through each of those lookups.
TEST_F(Puntuacion, CrearPuntuacionKeepsTheQuoteAndMakesItsPlaces)
{
    const int id = datos->CrearPuntuacion(QStringLiteral("O'Neil"), 3);
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT puestos FROM TIPO_PUNTUACION WHERE id_puntuacion=:i"), {{QStringLiteral(":i"), id}}), 3);
    platform::SqlQuery q(db(), QStringLiteral("SELECT posicion, puntos FROM PUNTOS WHERE id_puntuacion=:i ORDER BY posicion"));
    q.Bind(QStringLiteral(":i"), id).Exec();
    QStringList filas;
    while (q.Next())
        filas << q.Value(0).toString() + QLatin1Char(':') + q.Value(1).toString();
    // Places count from 1, and each gets a row with 0 points from the start. GrabarPuntosPosicion
    // relies on this, as it only updates existing rows.
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1:0"), QStringLiteral("2:0"), QStringLiteral("3:0")}));
    EXPECT_TRUE(datos->ExistePuntuacion(QStringLiteral("O'Neil")));
    // Names match without regard to case but as a whole, so the longer O'Neill is a different
    // table.
    EXPECT_TRUE(datos->ExistePuntuacion(QStringLiteral("o'neil")));
    EXPECT_FALSE(datos->ExistePuntuacion(QStringLiteral("O'Neill")));
    EXPECT_TRUE(datos->ListaPuntuaciones().contains(TItemCodigo{QStringLiteral("O'Neil"), id}));

    datos->GrabarPuntosPosicion(id, 2, 100);
    datos->GrabarPuntosPosicion(id, 7, 5);  // no row: nothing is created
    EXPECT_EQ(datos->PuntosPosicion(id, 2), 100);
    // A place without a row reads as 0, the same as a place that scores nothing.
    EXPECT_EQ(datos->PuntosPosicion(id, 7), 0);
    // The digits of the largest score: 100 has three.
    EXPECT_EQ(datos->MaxPuntosDigitos(id), 3);

    datos->BorrarPuntuacion(id);
    EXPECT_FALSE(datos->ExistePuntuacion(QStringLiteral("O'Neil")));
    // The places go with their table, so no PUNTOS rows are left pointing to a missing id.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PUNTOS WHERE id_puntuacion=:i"), {{QStringLiteral(":i"), id}}), 0);
}

// Zero places is a valid request: the table exists and has an id, but there is no row from which
// to take a largest score, so the digits are 0.
TEST_F(Puntuacion, CrearPuntuacionWithoutPlaces)
{
    const int id = datos->CrearPuntuacion(QStringLiteral("Vacia"), 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PUNTOS WHERE id_puntuacion=:i"), {{QStringLiteral(":i"), id}}), 0);
    EXPECT_EQ(datos->MaxPuntosDigitos(id), 0);
}

TEST_F(Puntuacion, AFailedCreationLeavesNothing)
{
    const qint64 antes = SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION"));
    // A trigger stands for a failure half-way through the places.
    SqlExec(db(), QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON PUNTOS WHEN NEW.posicion=3 "
                                 "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    EXPECT_THROW(datos->CrearPuntuacion(QStringLiteral("Rota"), 5), platform::SqlError);
    // The count is compared with the earlier one, not with zero, because the database already
    // holds the shipped tables. It is equal only if the table's own row was rolled back too.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION")), antes);
    EXPECT_FALSE(datos->ExistePuntuacion(QStringLiteral("Rota")));
}

TEST_F(Puntuacion, PuntuacionEnUso)
{
    const int libre = datos->CrearPuntuacion(QStringLiteral("Libre"), 2);
    const int campeonato = datos->CrearPuntuacion(QStringLiteral("Campeonato"), 2);
    const int finales = datos->CrearPuntuacion(QStringLiteral("Finales"), 2);
    const int mangas = datos->CrearPuntuacion(QStringLiteral("Mangas de prueba"), 2);
    // Each used table is referenced from one column only: the championship's own scoring, its
    // finals, or a race's heats below. If one of these checks were dropped from PuntuacionEnUso,
    // exactly one expectation would fail.
    Insert(QStringLiteral("INSERT INTO CAMPEONATO (nombre, id_puntuacion, puntuacion_series_mangas, puntuacion_series_finales) "
                          "VALUES ('C', :a, 0, :b)"),
           {{QStringLiteral(":a"), campeonato}, {QStringLiteral(":b"), finales}});
    Insert(QStringLiteral("INSERT INTO PRUEBA (nombre, puntuacion_series_mangas, puntuacion_series_finales) VALUES ('P', :m, 0)"),
           {{QStringLiteral(":m"), mangas}});
    EXPECT_FALSE(datos->PuntuacionEnUso(libre));
    EXPECT_TRUE(datos->PuntuacionEnUso(campeonato));
    EXPECT_TRUE(datos->PuntuacionEnUso(finales));
    EXPECT_TRUE(datos->PuntuacionEnUso(mangas));
}

TEST_F(Puntuacion, ChampionshipGroups)
{
    const int c = static_cast<int>(Insert(QStringLiteral("INSERT INTO CAMPEONATO (nombre, agrupar_pilotos) VALUES ('Liga', 1)")));
    const int otro = static_cast<int>(Insert(QStringLiteral("INSERT INTO CAMPEONATO (nombre, agrupar_pilotos) VALUES ('Copa', 0)")));
    EXPECT_TRUE(datos->CampeonatoAgrupaPilotos(c));
    EXPECT_FALSE(datos->CampeonatoAgrupaPilotos(otro));
    EXPECT_FALSE(datos->CampeonatoAgrupaPilotos(9999));

    // The stored spaces are deliberate: GruposCampeonato returns the description trimmed.
    const int g = static_cast<int>(Insert(QStringLiteral("INSERT INTO GRUPO_CAMPEONATO (campeonato_id, descripcion) VALUES (:c, ' Senior ')"),
                                          {{QStringLiteral(":c"), c}}));
    const int ana = static_cast<int>(Insert(QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')")));
    const int bea = static_cast<int>(Insert(QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Bea')")));
    const int sola = static_cast<int>(Insert(QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Sola')")));
    // Bea is inserted before Ana, so the alphabetical list below cannot come from insertion order.
    for (int p : {bea, ana})
        Insert(QStringLiteral("INSERT INTO PILOTO_GRUPO_CAMPEONATO (grupo_campeonato_id, piloto_id) VALUES (:g, :p)"),
               {{QStringLiteral(":g"), g}, {QStringLiteral(":p"), p}});
    // Ana is in the group and Sola is not, with identical group points, to show later whose points
    // a deletion clears.
    for (int p : {ana, sola})
        Insert(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, posicion_grupo, puntos_grupo) VALUES (1, :p, 2, 18)"),
               {{QStringLiteral(":p"), p}});

    EXPECT_EQ(datos->GruposCampeonato(c), (TListaCodigos{{QStringLiteral("Senior"), g}}));
    EXPECT_EQ(datos->GrupoDePiloto(c, ana), g);
    EXPECT_EQ(datos->GrupoDePiloto(c, sola), 0);
    // Membership is looked up within one championship; Ana's group in Liga does not exist for
    // Copa.
    EXPECT_EQ(datos->GrupoDePiloto(otro, ana), 0);
    // PilotosDeGrupo appends. A caller who wants only the group must pass an empty list.
    QStringList nombres{QStringLiteral("antes")};
    datos->PilotosDeGrupo(g, nombres);
    EXPECT_EQ(nombres, (QStringList{QStringLiteral("antes"), QStringLiteral("Ana"), QStringLiteral("Bea")}));

    datos->BorrarGrupoCampeonato(g);
    EXPECT_EQ(datos->GrupoDePiloto(c, ana), 0);
    // Deleting a group also clears the group points of its members. Sola, who was in no group,
    // keeps her 18.
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT puntos_grupo FROM INSCRIPCION_PRUEBA WHERE piloto_id=:p"), {{QStringLiteral(":p"), ana}}), 0);
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT puntos_grupo FROM INSCRIPCION_PRUEBA WHERE piloto_id=:p"), {{QStringLiteral(":p"), sola}}), 18);
}

TEST_F(Puntuacion, RaceLookups)
{
    const int c = static_cast<int>(Insert(QStringLiteral("INSERT INTO CAMPEONATO (nombre) VALUES ('Liga')")));
    // Dates are stored as text through FechaSQL with a time of 10:00, and each race gets its own
    // GUID.
    auto prueba = [&](const QString &nombre, int campeonato, const QDate &fecha) {
        return static_cast<int>(Insert(QStringLiteral("INSERT INTO PRUEBA (nombre, campeonato_id, fecha, guid_code) VALUES (:n, :c, :f, :g)"),
                                       {{QStringLiteral(":n"), nombre}, {QStringLiteral(":c"), campeonato},
                                        {QStringLiteral(":f"), FechaSQL(false, QDateTime(fecha, QTime(10, 0)))},
                                        {QStringLiteral(":g"), platform::GuidBraced(QUuid::createUuid())}}));
    };
    // The later race is inserted first. The same name is then used inside the championship and
    // outside it, so a search by name has to use its other arguments to choose.
    const int segunda = prueba(QStringLiteral("Segunda"), c, QDate(2024, 5, 1));
    const int primera = prueba(QStringLiteral("Ronda d'Or"), c, QDate(2024, 3, 1));
    const int suelta = prueba(QStringLiteral("Ronda d'Or"), 0, QDate(2024, 4, 1));
    const QUuid evento = QUuid::createUuid();
    Insert(QStringLiteral("INSERT INTO EVENTO_PRUEBA (evento_id, prueba_id, orden) VALUES (:e, :p, 1)"),
           {{QStringLiteral(":e"), platform::GuidBraced(evento)}, {QStringLiteral(":p"), suelta}});

    EXPECT_EQ(datos->NumPruebasCampeonato(c), 2);
    const auto lista = datos->ListaPruebasCampeonato(c, segunda);
    // The race passed as second argument is left out of the two, and the date comes back without
    // its time.
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista[0].fecha, QStringLiteral("2024-03-01"));
    EXPECT_EQ(lista[0].nombre, QStringLiteral("Ronda d'Or"));
    EXPECT_EQ(lista[0].pruebaId, primera);

    // Championship 0 searches only the event's races; a quote in the name works.
    EXPECT_EQ(datos->BuscarPruebaPorNombre(0, evento, QStringLiteral("Ronda d'Or")), suelta);
    // Segunda exists, but not in this event, so it is not found.
    EXPECT_EQ(datos->BuscarPruebaPorNombre(0, evento, QStringLiteral("Segunda")), 0);
    EXPECT_EQ(datos->BuscarPruebaPorNombre(0, QUuid::createUuid(), QStringLiteral("Ronda d'Or")), 0);
    // With a championship given the event is not used: the result is the championship's race and
    // not the event's.
    EXPECT_EQ(datos->BuscarPruebaPorNombre(c, evento, QStringLiteral("Ronda d'Or")), primera);
    // Bound as a value this is just a name no race has. Pasted into the statement it would be true
    // for every row.
    EXPECT_EQ(datos->BuscarPruebaPorNombre(c, QUuid(), QStringLiteral("x' OR '1'='1")), 0);

    EXPECT_FALSE(datos->LeerGuidPrueba(primera).isNull());
    EXPECT_NE(datos->LeerGuidPrueba(primera), datos->LeerGuidPrueba(segunda));
    // A missing race and a race without a stored GUID both give a null one, so callers cannot tell
    // them apart.
    EXPECT_TRUE(datos->LeerGuidPrueba(9999).isNull());
    SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET guid_code=NULL WHERE prueba_id=:p"), {{QStringLiteral(":p"), primera}});
    EXPECT_TRUE(datos->LeerGuidPrueba(primera).isNull());
}

TEST_F(Puntuacion, PuntosPilotoPrueba)
{
    Insert(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, puntos) VALUES (4, 7, 25)"));
    EXPECT_EQ(datos->PuntosPilotoPrueba(4, 7), 25);
    // A driver who did not enter reads as 0 points, the same as one who entered and scored none.
    EXPECT_EQ(datos->PuntosPilotoPrueba(4, 8), 0);
}

// The shipped tables' Spanish names are shown in the language of the moment and stay stored as they are; a club's
// own table keeps its name in every language.
TEST_F(Puntuacion, ShippedTablesAreListedInTheLanguageShown)
{
    const int propia = datos->CrearPuntuacion(QStringLiteral("Club Norte"), 3);
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    // Finds the id by the stored name and then the text listed for that id. The first step works
    // only while the stored name stays Spanish, so each call checks both halves of the rule.
    const auto nombre = [this](const QString &guardado) {
        const int id = int(SqlInteger(db(), QStringLiteral("SELECT id_puntuacion FROM TIPO_PUNTUACION WHERE descripcion=:d"),
                                      {{QStringLiteral(":d"), guardado}}));
        for (const TItemCodigo &i : datos->ListaPuntuaciones())
            if (i.codigo == id)
                return i.texto;
        return QString();
    };
    const struct {
        const char *idioma, *mangas, *finales;
    } casos[] = {{"es", "ELECTRICOS-MANGAS", "ELECTRICOS-FINALES"},
                 {"fr_FR", "ÉLECTRIQUES-MANCHES", "ÉLECTRIQUES-FINALES"},
                 {"de_DE", "ELEKTRO-VORLÄUFE", "ELEKTRO-FINALE"}};
    for (const auto &c : casos) {
        platform::SetLanguage(QString::fromLatin1(c.idioma));
        EXPECT_EQ(nombre(QStringLiteral("ELECTRICOS-MANGAS")), QString::fromUtf8(c.mangas)) << c.idioma;
        EXPECT_EQ(nombre(QStringLiteral("ELECTRICOS-FINALES")), QString::fromUtf8(c.finales)) << c.idioma;
        // This name is the same in the three languages.
        EXPECT_EQ(nombre(QStringLiteral("AECAR")), QStringLiteral("AECAR"));
        EXPECT_TRUE(datos->ListaPuntuaciones().contains(TItemCodigo{QStringLiteral("Club Norte"), propia}));
    }
    // The language is still German here, yet the Spanish name is found: existence is checked
    // against the stored text, not the one shown.
    EXPECT_TRUE(datos->ExistePuntuacion(QStringLiteral("ELECTRICOS-MANGAS")));
}
