/*
 * Loads drivers, extra transponders, team members and event registrations from the database into
 * TCoche objects, writes cars back, and compares both sides. Each test begins with the three
 * drivers the fixture inserts, so an id above 3 in an expectation means a row stored during that
 * test. Class names and orders come from the global Clases, which the fixture fills from its own
 * database before a car is loaded. The race file tests go through TConfiguracion, which reaches
 * the same DriverRecords through ServiciosCarrera. In lookup results a positive id is a driver
 * found, 0 an unknown transponder, and -1 a code that cannot be given to this car.
 */
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"
#include "ScriptedPrompt.h"

#include "DriverRecords.h"
#include "TextFile.h"
#include "Translate.h"
#include "uClases.h"
#include "uCoche.h"
#include "uConfig.h"
#include "uGlobal.h"

using namespace timing;
using racedatatest::SchemaDatabase;

namespace {

class DriverRecordsTest : public ::testing::Test {
protected:
    DriverRecordsTest()
    {
        db_.Exec(QStringLiteral("INSERT INTO CLASE (clase_id, nombre, orden) VALUES (4, 'Touring', 2)"));
        // Ana has every field filled, with spaces around the date to show that loading trims it.
        // Luis is inactive and Eva active, both with empty or NULL fields and class 0.
        db_.Exec(QStringLiteral(
            "INSERT INTO PILOTO (piloto_id, nombre, nick, transponder, frecuencia, club, licencia, mejortiempo, "
            "fechamejortiempo, color, shortname, activo, objetivo_vuelta, tiempo_entreno, clase, es_equipo) VALUES "
            "(1, 'Ana Ruiz', 'Flash', '1001', 3500, 'Club A', 'L-1', 21500, ' 2024-05-01 10:00:00 ', 'clRed', 'ANA', "
            "'S', 22000, 300, 4, 0), "
            "(2, 'Luis Quemblo', '', '1002', 0, '', NULL, 0, '', '', NULL, 'N', 0, 0, 0, 0), "
            "(3, 'Eva', '', '1003', 0, '', NULL, 0, '', '', NULL, 'S', 0, 0, 0, 0)"));
        // 1002 is Luis's own transponder and also Eva's extra one, which makes it ambiguous for
        // the lookup tests. 2001 belongs to Ana alone.
        db_.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES "
                                "(1, '2001', 'spare', 4), (3, '1002', 'borrowed', 0)"));
        // Must follow the insert into CLASE, since the class list is read from the rows present at
        // this moment.
        Clases.Cargar(db_.db());
    }
    // Clases is global and outlives the fixture, so it is reloaded from an invalid connection
    // here, while db_ still exists; members are destroyed after this body has run.
    ~DriverRecordsTest() override { Clases.Cargar(QSqlDatabase()); }

    // A race file's reader on this database.
    ServiciosCarrera Servicios()
    {
        ServiciosCarrera s;
        s.conexion = db_.connectionName();
        // The services point at the fixture's own DriverRecords, so they must not be used after
        // the fixture is gone.
        s.pilotos = &pilotos_;
        return s;
    }

    // Must stay declared before pilotos_: members are initialised in declaration order, and
    // pilotos_ is built from this database's connection name.
    SchemaDatabase db_;
    DriverRecords pilotos_{db_.connectionName()};
};

}  // namespace

TEST_F(DriverRecordsTest, LoadingByIdFillsTheCar)
{
    TCoche c;
    c.Transponder = QStringLiteral("9999");
    pilotos_.CargarPiloto(c, 1);
    EXPECT_EQ(c.IdPiloto, 1);
    // The nick, when there is one, becomes the displayed name; the full name from the row goes to
    // NombrePiloto.
    EXPECT_EQ(c.Nombre, QStringLiteral("Flash"));
    EXPECT_EQ(c.NombrePiloto, QStringLiteral("Ana Ruiz"));
    EXPECT_EQ(c.Club, QStringLiteral("Club A"));
    EXPECT_EQ(c.Licencia, QStringLiteral("L-1"));
    EXPECT_EQ(c.Color, platform::clRed);
    EXPECT_EQ(c.Abreviatura, QStringLiteral("ANA"));
    // The row holds milliseconds, so 21500 is a lap of 21.5 seconds.
    EXPECT_EQ(TiempoAMs(c.MejorPersonal), 21500);
    EXPECT_EQ(c.FechaMejorPersonal, QStringLiteral("2024-05-01 10:00:00"));
    // Unlike the best time, tiempo_entreno is stored in seconds: 300 in the row becomes 300000 ms.
    EXPECT_EQ(TiempoAMs(c.TiempoEntreno), 300000);
    EXPECT_EQ(c.Transponder, QStringLiteral("9999")) << "a car that has a transponder keeps it";
    EXPECT_EQ(c.Frecuencia, 3500);
    EXPECT_EQ(c.Clase, 4);
    EXPECT_EQ(c.NombreClase, QStringLiteral("Touring"));
    EXPECT_EQ(c.OrdenClase, 2);
    ASSERT_EQ(c.Transponders.size(), 1);
    EXPECT_EQ(c.Transponders.first().Linea(), QStringLiteral("2001=spare"));
    EXPECT_FALSE(c.PeticionReset);

    TCoche otro;
    pilotos_.CargarPiloto(otro, 2);
    EXPECT_TRUE(otro.PeticionReset);
    EXPECT_FALSE(otro.Activo);

    // No row has id 77. The car keeps driver id 0 and gets the text for no class, with the largest
    // 32-bit signed value as its order, so in ascending order no class comes after it.
    TCoche nadie;
    pilotos_.CargarPiloto(nadie, 77);
    EXPECT_EQ(nadie.IdPiloto, 0);
    EXPECT_EQ(nadie.NombreClase, QStringLiteral("No registrada"));
    EXPECT_EQ(nadie.OrdenClase, 0x7FFFFFFF);
}

TEST_F(DriverRecordsTest, TransponderLookup)
{
    // nombreInicial is the name the car has before the lookup. A name that is already there
    // survives, whether the driver is found or not; an empty one is replaced by the driver's name
    // or by a text with the code.
    const struct {
        const char *transponder;
        const char *nombreInicial;
        int id;
        const char *nombre;
        const char *locucion;
    } casos[] = {
        {"1003", "", 3, "Eva", "Eva"},
        {"2001", "Pedro", 1, "Pedro", "Pedro"},  // an extra transponder; the car keeps its name
        {"1002", "", -1, "TX=1002", "Transpónder 1002"},  // one driver's own and another's extra
        {"5555", "", 0, "<Nuevo> TX=5555", "Desconocido"},
        {"5555", "Pedro", 0, "Pedro", "Pedro"},
    };
    // One by one, and as a race file's batch finds them.
    for (const bool lote : {false, true}) {
        // A null pointer stands for no batch, so the same cases run both ways. With a batch, the
        // object spans all five lookups and ends with this pass of the outer loop.
        const LoteDePilotos enLote(lote ? &pilotos_ : nullptr);
        for (const auto &caso : casos) {
            TListaCoches lista;
            TCoche c;
            c.SetNombre(QString::fromUtf8(caso.nombreInicial));
            // The searching car is itself in the race list, as in a real race, and must not count
            // as another car that already has the driver.
            lista << &c;
            pilotos_.BuscarPilotoTransponder(lista, c, QString::fromUtf8(caso.transponder));
            EXPECT_EQ(c.IdPiloto, caso.id) << caso.transponder << " batch " << lote;
            EXPECT_EQ(c.Nombre, QString::fromUtf8(caso.nombre)) << caso.transponder;
            EXPECT_EQ(c.NombreTTS, QString::fromUtf8(caso.locucion)) << caso.transponder;
            EXPECT_EQ(c.Transponder, QString::fromUtf8(caso.transponder));
            // The list holds a pointer to c, which is declared later and so destroyed first;
            // emptying it here leaves no dangling pointer.
            lista.clear();
        }
    }
}

TEST_F(DriverRecordsTest, AnUnknownTransponderIsNamedInTheChosenLanguage)
{
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    TCoche c;
    TListaCoches lista{&c};
    pilotos_.BuscarPilotoTransponder(lista, c, QStringLiteral("5555"));
    // The language is put back before the checks, so they also show that the texts were fixed in
    // the car during the lookup and do not follow a later change of language.
    platform::SetLanguage(QStringLiteral("es"));
    lista.clear();
    EXPECT_EQ(c.Nombre, QStringLiteral("<New> TX=5555"));
    EXPECT_EQ(c.NombreTTS, QStringLiteral("Unknown"));
}

TEST_F(DriverRecordsTest, DriverAlreadyInTheRaceIsNotTakenAgain)
{
    TCoche primero, segundo;
    // The id alone marks driver 3 as taken; the first car has no name or transponder. The second
    // car then gets the same -1 and TX= name as with an ambiguous code.
    primero.IdPiloto = 3;
    TListaCoches lista{&primero, &segundo};
    pilotos_.BuscarPilotoTransponder(lista, segundo, QStringLiteral("1003"));
    EXPECT_EQ(segundo.IdPiloto, -1);
    EXPECT_EQ(segundo.Nombre, QStringLiteral("TX=1003"));
    lista.clear();
}

TEST_F(DriverRecordsTest, RaceFileCarWithAnUnknownTransponderIsStoredUnderItsOwnName)
{
    const ServiciosCarrera servicios = Servicios();
    TConfiguracion config(servicios);
    // The third value of a car line is the transponder, and the name runs to the end of the line,
    // spaces included. 5555 is unknown, while 1003 is Eva's and finds her despite the name X.
    platform::SaveUnicodeLines(db_.dir().file(QStringLiteral("propia.rcf")),
                               {QStringLiteral("car: 1 0 5555 0 Pedro Gil"), QStringLiteral("car: 2 0 1003 0 X")});
    config.LeerFicheroCarrera(db_.dir().file(QStringLiteral("propia.rcf")), false);
    ASSERT_EQ(config.Coches.size(), 2);
    const TCoche *nuevo = config.Coches[0];
    EXPECT_GT(nuevo->IdPiloto, 3);
    EXPECT_EQ(nuevo->Nombre, QStringLiteral("Pedro Gil"));
    // Filas gives one string per row, with the columns joined by a bar.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT nombre, transponder FROM PILOTO WHERE piloto_id=%1")
                            .arg(nuevo->IdPiloto)),
              QStringList{QStringLiteral("Pedro Gil|5555")});
    EXPECT_EQ(config.Coches[1]->IdPiloto, 3);
    // Desconocido is the spoken text for an unknown transponder; it must not end up as the name of
    // a stored driver.
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Desconocido'")), 0);
}

TEST_F(DriverRecordsTest, ARaceFileStoresItsNewDriversTogetherAndFindsThoseStoredByEarlierLines)
{
    const ServiciosCarrera servicios = Servicios();
    TConfiguracion config(servicios);
    platform::SaveUnicodeLines(db_.dir().file(QStringLiteral("lote.rcf")),
                               {QStringLiteral("car: 1 0 5555 0 Pedro"), QStringLiteral("car: 2 0 5555 0 Otro"),
                                QStringLiteral("car: 3 0 2001 0 Ana"), QStringLiteral("car: 4 0 6666 0 Rita")});
    config.LeerFicheroCarrera(db_.dir().file(QStringLiteral("lote.rcf")), false);
    ASSERT_EQ(config.Coches.size(), 4);
    const int pedro = config.Coches[0]->IdPiloto;
    EXPECT_GT(pedro, 3);
    EXPECT_EQ(config.Coches[1]->IdPiloto, -1) << "the code of a driver the race already has";
    EXPECT_EQ(config.Coches[1]->Nombre, QStringLiteral("TX=5555"));
    EXPECT_EQ(config.Coches[2]->IdPiloto, 1) << "an extra transponder";
    // New drivers get their ids in the order of the file's lines.
    EXPECT_GT(config.Coches[3]->IdPiloto, pedro);
    // Stored when the file was read.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT nombre || '|' || transponder FROM PILOTO WHERE piloto_id > 3 ORDER BY "
                                       "piloto_id")),
              (QStringList{QStringLiteral("Pedro|5555"), QStringLiteral("Rita|6666")}));

    // Read again, the file finds the drivers it stored.
    TConfiguracion otra(servicios);
    otra.LeerFicheroCarrera(db_.dir().file(QStringLiteral("lote.rcf")), false);
    ASSERT_EQ(otra.Coches.size(), 4);
    EXPECT_EQ(otra.Coches[0]->IdPiloto, pedro);
    EXPECT_EQ(otra.Coches[3]->IdPiloto, config.Coches[3]->IdPiloto);
    // Three fixture drivers plus Pedro and Rita make 5, so the second reading added nobody.
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO")), 5);
}

TEST_F(DriverRecordsTest, StoringANewDriverGivesTheCarItsId)
{
    TCoche c;
    // The apostrophes here and in the description below would end an SQL literal if the values
    // were pasted into the statement.
    c.SetNombre(QStringLiteral("D'Artagnan"));
    c.Transponder = QStringLiteral("7001");
    c.AgregarTransponder(QStringLiteral("7002"), QStringLiteral("it's spare"), 4);
    c.Color = platform::clBlue;
    pilotos_.GuardarPiloto(c);
    ASSERT_GT(c.IdPiloto, 3);
    // The colour is stored by its name, a new driver is active, and an empty licence becomes NULL
    // rather than an empty string.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT nombre, transponder, color, activo, licencia FROM PILOTO WHERE "
                                       "piloto_id=%1")
                            .arg(c.IdPiloto)),
              QStringList{QStringLiteral("D'Artagnan|7001|clBlue|S|NULL")});
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT transponder, descripcion, clase FROM TRANSPONDER_PILOTO WHERE "
                                       "piloto_id=%1")
                            .arg(c.IdPiloto)),
              QStringList{QStringLiteral("7002|it's spare|4")});
}

TEST_F(DriverRecordsTest, UpdatingADriverSyncsItsTransponders)
{
    // With 2001 from the fixture, Ana now has three extra transponders, which gives the save
    // something to update, delete and insert.
    db_.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES "
                            "(1, '2002', 'b', 0), (1, '2003', 'c', 0)"));
    TCoche c;
    pilotos_.CargarPiloto(c, 1);
    ASSERT_EQ(c.Transponders.size(), 3);
    // Against the stored rows, 2001 gets a new description, 2002 and 2003 are gone, and 2004 is
    // new. The save must make the table match this list.
    c.Transponders = {{QStringLiteral("2001"), QStringLiteral("main spare"), 4},
                      {QStringLiteral("2004"), QStringLiteral("new"), 0}};
    c.Transponder = QStringLiteral("3000");
    // Marks 3000 as lent, so the save must leave 1001 in the driver's row while still storing the
    // new name.
    c.TransponderTemporal = true;
    c.SetNombre(QStringLiteral("Ana María Ruiz"));
    pilotos_.GuardarPiloto(c);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT transponder, descripcion FROM TRANSPONDER_PILOTO WHERE piloto_id=1 "
                                       "ORDER BY transponder")),
              (QStringList{QStringLiteral("2001|main spare"), QStringLiteral("2004|new")}));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT nombre, transponder FROM PILOTO WHERE piloto_id=1")),
              QStringList{QStringLiteral("Ana María Ruiz|1001")})
        << "a lent transponder leaves the driver's own";
}

TEST_F(DriverRecordsTest, AFailedStoreIsShownAndStoresNothing)
{
    // The trigger fires on the extra transponder's row, so the save fails partway. The car needs
    // the transponder 8001 for the save to get that far.
    db_.Exec(QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON TRANSPONDER_PILOTO BEGIN "
                            "SELECT RAISE(ABORT, 'sin espacio'); END"));
    TCoche c;
    c.SetNombre(QStringLiteral("Nuevo"));
    c.AgregarTransponder(QStringLiteral("8001"), QString(), 0);
    testsupport::ScriptedPrompt prompt;
    pilotos_.GuardarPiloto(c);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown.first().text.contains(QStringLiteral("sin espacio")));
    // The car must not keep the id of a row that was undone, or it would pass for a stored driver.
    EXPECT_EQ(c.IdPiloto, 0);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM PILOTO WHERE nombre='Nuevo'")), 0);
}

// The load statements are prepared once and run again: each run sees the rows as they are then, also after the
// connection was closed and opened again.
TEST_F(DriverRecordsTest, LoadsRunAgainSeeTheCurrentRowsAlsoAfterTheConnectionWasOpenedAgain)
{
    TCoche a;
    pilotos_.CargarPiloto(a, 1);
    ASSERT_EQ(a.NombrePiloto, QStringLiteral("Ana Ruiz"));
    db_.Exec(QStringLiteral("UPDATE PILOTO SET nombre='Ana Gil' WHERE piloto_id=1"));
    db_.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES "
                            "(1, '2002', 'third', 0)"));
    TCoche b;
    pilotos_.CargarPiloto(b, 1);
    EXPECT_EQ(b.NombrePiloto, QStringLiteral("Ana Gil"));
    EXPECT_EQ(b.Transponders.size(), 2);

    // Copies of a QSqlDatabase share one connection, so closing this handle also closes the one
    // pilotos_ uses under the same name.
    QSqlDatabase db = db_.db();
    db.close();
    ASSERT_TRUE(db.open());
    TCoche c;
    pilotos_.CargarPiloto(c, 1);
    EXPECT_EQ(c.IdPiloto, 1);
    EXPECT_EQ(c.NombrePiloto, QStringLiteral("Ana Gil"));
    EXPECT_EQ(c.Transponders.size(), 2);
    TCoche d;
    TListaCoches lista;
    // 2002 was added after the first load, so finding Ana by it shows that the lookup reads
    // current rows too.
    pilotos_.BuscarPilotoTransponder(lista, d, QStringLiteral("2002"));
    EXPECT_EQ(d.IdPiloto, 1);
}

TEST_F(DriverRecordsTest, RegistrationLoadAndInsert)
{
    // Driver 2's own row has frequency 0 and class 0, so the 2400 and 4 expected below can come
    // only from the registration. The spaces check that transponder and alias are trimmed.
    db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, transponder, "
                            "frecuencia, dorsal, transponder_alias, clase) VALUES (50, 9, 2, ' 4455 ', 2400, 17, "
                            "' A7 ', 4)"));
    TCoche c;
    c.Numero = 3;
    pilotos_.CargarPilotoInscripcion(c, 50);
    EXPECT_EQ(c.IdPiloto, 2);
    EXPECT_EQ(c.IdInscripcion, 50);
    EXPECT_EQ(c.Dorsal, 17);
    EXPECT_EQ(c.Transponder, QStringLiteral("4455"));
    EXPECT_EQ(c.TransponderAlias, QStringLiteral("A7"));
    EXPECT_EQ(c.Frecuencia, 2400);
    EXPECT_EQ(c.Clase, 4);
    EXPECT_TRUE(c.PeticionReset) << "compared in capitals";

    pilotos_.InsertarInscripcion(c, 9);
    EXPECT_EQ(c.IdInscripcion, 50) << "already registered: nothing inserted";
    // The same car now stands for Eva, who has no registration in event 9. A row is inserted and
    // its id replaces the 50 the car still carries.
    c.IdPiloto = 3;
    pilotos_.InsertarInscripcion(c, 9);
    EXPECT_GT(c.IdInscripcion, 50);
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=9")), 2);
    EXPECT_EQ(pilotos_.NumeroInscripciones(3), 1);

    c.Transponder = QStringLiteral("O'1");
    pilotos_.UpdateTxRegistration_CM(&c);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=%1")
                            .arg(c.IdInscripcion)),
              QStringList{QStringLiteral("O'1")});
    // A null car is accepted; the check is that the call returns.
    pilotos_.UpdateTxRegistration_CM(nullptr);
}

TEST_F(DriverRecordsTest, TeamMembers)
{
    db_.Exec(QStringLiteral("UPDATE PILOTO SET es_equipo=1 WHERE piloto_id=1"));
    // Member 99 has no row in PILOTO, and the spaces around 61 check trimming.
    db_.Exec(QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro, transponder) VALUES (1, 2, ' 61 '), "
                            "(1, 3, '62'), (1, 99, '63')"));
    TCoche equipo;
    // Set before loading, because the members take over the team's number as they are loaded.
    equipo.Numero = 8;
    pilotos_.CargarPiloto(equipo, 1);
    ASSERT_EQ(equipo.Miembros.size(), 2) << "a member without a driver row is left out";
    EXPECT_EQ(equipo.Miembros[0]->Transponder, QStringLiteral("61"));
    EXPECT_EQ(equipo.Miembros[0]->Numero, 8);
    EXPECT_EQ(equipo.Miembros[0]->CocheEquipo, &equipo);
    EXPECT_EQ(equipo.PilotoActual, equipo.Miembros[0]);
    // The team runs with the transponder of its current member, not with the 1001 in its own row.
    EXPECT_EQ(equipo.Transponder, QStringLiteral("61"));
}

TEST_F(DriverRecordsTest, DriverListBestTimeAndFreeTransponder)
{
    // The old entry shows that the list is emptied before it is filled.
    QStringList lista{QStringLiteral("viejo")};
    pilotos_.ListaPilotos(lista);
    // Entries come in pairs, text then id, sorted by name and not by id. The nick follows in
    // brackets when there is one, and the inactive Luis is listed as well.
    EXPECT_EQ(lista, (QStringList{QStringLiteral("Ana Ruiz (Flash)"), QStringLiteral("1"), QStringLiteral("Eva"),
                                  QStringLiteral("3"), QStringLiteral("Luis Quemblo"), QStringLiteral("2")}));

    TCoche c;
    c.IdPiloto = 3;
    // Times are fractions of a day. 20.0006 s is 20000.6 ms, which must round to the 20001
    // expected below; cutting it off would give 20000.
    c.MejorPersonal = 20.0006 / 86400;
    c.FechaMejorPersonal = QStringLiteral("2024-05-06 10:00:00");
    pilotos_.GuardarMejorTiempo(c);
    c.IdPiloto = 2;
    // A best time of 0 means none. The car still carries the date set above, yet driver 2's row
    // must keep its empty date.
    c.MejorPersonal = 0;
    pilotos_.GuardarMejorTiempo(c);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT mejortiempo, fechamejortiempo FROM PILOTO WHERE piloto_id IN (2, 3) "
                                       "ORDER BY piloto_id")),
              (QStringList{QStringLiteral("0|"), QStringLiteral("20001|2024-05-06 10:00:00")}));

    // 1001..1003 and 2001 are taken; the numbers 1 and 2 are taken, 3 as an extra transponder, a code is no number.
    db_.Exec(QStringLiteral("UPDATE PILOTO SET transponder='1' WHERE piloto_id=1"));
    db_.Exec(QStringLiteral("UPDATE PILOTO SET transponder='2' WHERE piloto_id=2"));
    db_.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder) VALUES (3, '3'), (3, 'AB4')"));
    // 4 is the lowest free number: 1 and 2 are drivers' own, 3 is an extra, and AB4 does not
    // occupy 4.
    EXPECT_EQ(pilotos_.TransponderLibre(), 4);
    // Takes every number from 1 to 255, after which 0 reports that none is free; a caller must not
    // use that 0 as a transponder.
    db_.Exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM n WHERE x<255) "
                            "INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder) SELECT 9, x FROM n"));
    EXPECT_EQ(pilotos_.TransponderLibre(), 0);
}
