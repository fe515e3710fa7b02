/*
 * Tests the register of drivers at two levels. The first tests run the search query, the sort rule
 * and the deletion directly on a seeded database and compare exact ids. The later ones open the
 * TFrmPilotos window on a database file in a temporary folder and work it through its fields,
 * buttons and callbacks. Modal calls block until the dialog closes, so the answer that will act
 * inside the dialog is set before each such call. Expected lists also state the order, which in
 * the window is by name unless a title was clicked.
 */
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "WindowTexts.h"

#include "DriverList.h"
#include "SqlDatabase.h"
#include "uAjustes.h"
#include "uCoche.h"
#include "uDBPiloto.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>

using namespace timing;
using racedatatest::SchemaDatabase;

namespace {

// Values are bound, not pasted into the SQL, so names with quotes or wildcard characters are
// stored exactly as given.
void InsertarPiloto(const SchemaDatabase &db, int id, const QString &nombre, const QString &tx,
                    const QString &activo = QStringLiteral("S"), const QString &nick = QString())
{
    platform::SqlExec(db.db(),
                      QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, nick, transponder, activo) "
                                     "VALUES (:id, :n, :k, :t, :a)"),
                      {{QStringLiteral(":id"), id}, {QStringLiteral(":n"), nombre}, {QStringLiteral(":k"), nick},
                       {QStringLiteral(":t"), tx}, {QStringLiteral(":a"), activo}});
}

// Drivers of every case: accents, capitals, quotes, wildcard characters, extra transponders, a team.
void Sembrar(const SchemaDatabase &db)
{
    InsertarPiloto(db, 1, QStringLiteral("José Pérez"), QStringLiteral("101"));
    InsertarPiloto(db, 2, QStringLiteral("JOSE LUIS"), QStringLiteral("102"));
    InsertarPiloto(db, 3, QStringLiteral("JOSÉ MARÍA"), QStringLiteral("103"));
    InsertarPiloto(db, 4, QStringLiteral("Ñu Gómez"), QStringLiteral("104"));
    InsertarPiloto(db, 5, QStringLiteral("Sean O'Neil"), QStringLiteral("105"));
    InsertarPiloto(db, 6, QStringLiteral("100% Racing"), QStringLiteral("106"));
    InsertarPiloto(db, 7, QStringLiteral("Ana_Ruiz"), QStringLiteral("107"));
    InsertarPiloto(db, 8, QStringLiteral("Jesus"), QStringLiteral("108"), QStringLiteral("N"), QStringLiteral("Josete"));
    InsertarPiloto(db, 9, QStringLiteral("Equipo Rojo"), QStringLiteral("109"));
    db.Exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES "
                           "(5, '7777', 'spare', 0)"));
    db.Exec(QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro, transponder) VALUES (9, 1, '101'), "
                           "(9, 4, '104')"));
}

// Runs the statement with the builder's own bound values and reads the id from the first column.
// Sorting by id by default keeps the expected lists free of the rules for sorting names. Each row
// is kept, so a driver listed twice would show up as a duplicate.
QList<int> Buscar(const SchemaDatabase &db, const FiltroPilotos &f, const QString &orden = QStringLiteral("piloto_id"))
{
    const ConsultaPilotos c = ConsultaListaPilotos(f, orden);
    platform::SqlQuery q(db.db(), c.sql);
    q.Bind(c.valores).Exec();
    QList<int> ids;
    while (q.Next())
        ids << q.Value(0).toInt();
    return ids;
}

// Every row of every table, for a before-and-after comparison.
QStringList Volcado(const SchemaDatabase &db)
{
    QStringList filas;
    // Takes the table names from SQLite's own catalogue, so a change in a table that the test does
    // not mention is noticed as well. Sorting them and putting the name before each row makes two
    // dumps comparable line by line.
    for (const QString &t : db.Filas(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")))
        for (const QString &f : db.Filas(QStringLiteral("SELECT * FROM \"%1\"").arg(t)))
            filas << t + QLatin1Char(':') + f;
    return filas;
}

// GoogleTest makes a new fixture for each test, so every test starts from the same nine drivers
// whatever another one deleted.
class DriverListTest : public ::testing::Test {
protected:
    DriverListTest() { Sembrar(db_); }
    SchemaDatabase db_;
};

}  // namespace

TEST_F(DriverListTest, SearchTable)
{
    // A name matches anywhere in the name or nick, whatever its case or accents. "%" and "_" are
    // ordinary characters here: they find only "100% Racing" and "Ana_Ruiz", not everybody. The
    // text with quotes and OR is looked up as a transponder and matches none. When both fields are
    // given, both must match: "sean" with 105 finds driver 5, but 101 belongs to driver 1, so that
    // pair finds nobody.
    const struct {
        const char *nombre;
        const char *transponder;
        QList<int> esperados;
    } casos[] = {
        {"jose", "", {1, 2, 3, 8}},  // 8 through the nick "Josete"
        {"JOSE", "", {1, 2, 3, 8}},
        {"JOSÉ", "", {1, 2, 3, 8}},
        {"maria", "", {3}},
        {"ñu", "", {4}},
        {"Ñu", "", {4}},
        {"o'neil", "", {5}},
        {"%", "", {6}},
        {"_", "", {7}},
        {"*", "", {}},
        {"[", "", {}},
        {"", "7777", {5}},  // a second transponder
        {"", "105", {5}},
        {"", "x' OR '1'='1", {}},
        {"sean", "105", {5}},
        {"sean", "101", {}},
    };
    for (const auto &c : casos) {
        FiltroPilotos f;
        f.nombre = QString::fromUtf8(c.nombre);
        f.transponder = QString::fromUtf8(c.transponder);
        EXPECT_EQ(Buscar(db_, f), c.esperados) << c.nombre << " / " << c.transponder;
    }
}

TEST_F(DriverListTest, ModesLeaveOutRaceTeamAndInactiveDrivers)
{
    FiltroPilotos carrera;
    // 0 and -1 belong to no driver and must have no effect; only 1 and 5 leave the list.
    carrera.excluidos = {1, 0, -1, 5};
    EXPECT_EQ(Buscar(db_, carrera), (QList<int>{2, 3, 4, 6, 7, 8, 9}));

    FiltroPilotos equipo;
    // Hides the team itself, 9, and its members 1 and 4.
    equipo.idEquipo = 9;
    EXPECT_EQ(Buscar(db_, equipo), (QList<int>{2, 3, 5, 6, 7, 8}));

    FiltroPilotos activos;
    activos.soloActivos = true;
    // Matches only "Jesus", who is inactive, so the two conditions together leave nobody. The
    // searches above do find him, because they do not ask for active drivers only.
    activos.nombre = QStringLiteral("jes");
    EXPECT_EQ(Buscar(db_, activos), QList<int>{});
}

// A click on another column starts ascending, and a click on the column already in use turns the
// direction round.
TEST_F(DriverListTest, SortFollowsTitleClicks)
{
    EXPECT_EQ(SiguienteOrden(QStringLiteral("nombre"), QStringLiteral("club")), QStringLiteral("club ASC"));
    EXPECT_EQ(SiguienteOrden(QStringLiteral("club ASC"), QStringLiteral("club")), QStringLiteral("club DESC"));
    EXPECT_EQ(SiguienteOrden(QStringLiteral("club DESC"), QStringLiteral("club")), QStringLiteral("club ASC"));
    EXPECT_EQ(Buscar(db_, {}, QStringLiteral("piloto_id DESC")).first(), 9);
    // An order that is not a column of the list sorts by name.
    EXPECT_EQ(Buscar(db_, {}, QStringLiteral("1; DROP TABLE PILOTO")).first(), 6);
    // The text given as an order must not run as SQL: the table still exists with all nine
    // drivers. The list fell back to the name order, in which "100% Racing" comes first.
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT Count(*) FROM PILOTO")), 9);
}

TEST_F(DriverListTest, DeletingARegisteredDriverChangesNothing)
{
    db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (piloto_id) VALUES (4)"));
    const QStringList antes = Volcado(db_);
    // Returns the id of the driver that prevents the deletion. Driver 2 comes earlier in the list
    // and could be deleted, but must stay too: it is all or nothing.
    EXPECT_EQ(EliminarPilotos(db_.db(), {2, 4}), 4);
    EXPECT_EQ(Volcado(db_), antes);
}

TEST_F(DriverListTest, DeletingDriversTakesTheirRowsInOneGo)
{
    // Driver 5 has a race without a prueba_id, 50, and one with it, 51. Race 52 belongs to driver
    // 2, who is not deleted, and shows whether the deletion reaches too far.
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, piloto_id) VALUES (50, NULL, 5), (51, 3, 5), "
                            "(52, NULL, 2)"));
    db_.Exec(QStringLiteral("INSERT INTO VUELTA (carrera_id, piloto_id, vuelta) VALUES (50, 5, 1), (51, 5, 1), "
                            "(52, 2, 1)"));
    db_.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id) VALUES (50, 5), (52, 2)"));
    // Zero means that nobody prevented it and the drivers are gone.
    EXPECT_EQ(EliminarPilotos(db_.db(), {5, 9}), 0);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT piloto_id FROM PILOTO ORDER BY 1")),
              (QStringList{"1", "2", "3", "4", "6", "7", "8"}));
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT Count(*) FROM TRANSPONDER_PILOTO")), 0);
    // Both seeded rows have 9 as the team, so they go with it, while the members 1 and 4 remain as
    // drivers.
    EXPECT_EQ(db_.Entero(QStringLiteral("SELECT Count(*) FROM PILOTO_EQUIPO")), 0);
    // Only race 50 goes, with its laps and its training result. Race 51 keeps its row and its lap
    // although its driver no longer exists, because it belongs to a prueba_id.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id FROM CARRERA ORDER BY 1")), (QStringList{"51", "52"}));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id FROM VUELTA ORDER BY 1")), (QStringList{"51", "52"}));
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT piloto_id FROM RESULTADO_ENTRENAMIENTO")), QStringList{"2"});
}

namespace {

// The drivers window on a new database file of its own.
class DriversWindowTest : public ::testing::Test {
protected:
    DriversWindowTest()
    {
        TimingDatabaseSetup s;
        s.carpetaDatos = dir_.path();
        s.carpetaRecursos = QDir(racedatatest::CarpetaFuentes()).filePath(QStringLiteral("resources"));
        ventana_ = std::make_unique<TFrmPilotos>(std::move(s), QString());
        // EXPECT and not ASSERT: the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(ventana_->AbrirBaseDatos());
        // Saved in this order into an empty database, they get the ids 1, 2 and 3 that the tests
        // use as literals. By name the list reads 2, 1, 3.
        for (const char *n : {"José Pérez", "JOSE LUIS", "Ñu Gómez"}) {
            TCoche c;
            c.SetNombre(QString::fromUtf8(n));
            ventana_->Registros().GuardarPiloto(c);
        }
        // Each test starts with the box unticked, whatever state the window opened with.
        ventana_->ChkSoloActivos->setChecked(false);
    }

    // Within these tests this hides the free function of the same name. The name goes through the
    // search box, but the transponder only as an argument, so ETransponder keeps its text.
    QList<int> Buscar(const QString &nombre, const QString &tx = QString())
    {
        ventana_->EBuscar->setText(nombre);
        ventana_->FiltrarPilotos(tx);
        return ventana_->IdsListados();
    }

    // Declared before the window so that it is destroyed after it: the window has to let go of its
    // database file before the folder is removed.
    testsupport::TempDir dir_;
    std::unique_ptr<TFrmPilotos> ventana_;
};

}  // namespace

TEST_F(DriversWindowTest, FindsWhatIsStored)
{
    EXPECT_EQ(Buscar(QStringLiteral("jose")), (QList<int>{2, 1}));
    EXPECT_EQ(Buscar(QStringLiteral("ñu")), QList<int>{3});
    TCoche oneil;
    oneil.SetNombre(QStringLiteral("Sean O'Neil"));
    oneil.Transponder = QStringLiteral("500");
    oneil.AgregarTransponder(QStringLiteral("501"), QStringLiteral("spare"), 0);
    ventana_->Registros().GuardarPiloto(oneil);
    // Saving writes the new id back into the car; the searches below depend on it.
    ASSERT_GT(oneil.IdPiloto, 0);
    EXPECT_EQ(Buscar(QStringLiteral("O'Neil")), QList<int>{oneil.IdPiloto});
    // Finds the driver by the additional transponder, so saving a driver has to store those as
    // well.
    EXPECT_EQ(Buscar(QString(), QStringLiteral("501")), QList<int>{oneil.IdPiloto});
    EXPECT_EQ(Buscar(QStringLiteral("%")), QList<int>{});
}

TEST_F(DriversWindowTest, BrowseModeHidesTheRaceAndTitlesSort)
{
    ventana_->IdsPilotosEnCarrera = [] { return QList<int>{1}; };
    QList<int> listados;
    testsupport::ModalAnswer respuesta;
    // Runs while the dialog is open. It notes what is listed and closes the dialog; without the
    // reject, MostrarPilotos would not return.
    respuesta.Then([&](QDialog &d) {
        listados = ventana_->IdsListados();
        d.reject();
    });
    ventana_->MostrarPilotos();
    EXPECT_EQ(listados, (QList<int>{2, 3}));

    // Choosing for a transponder lists the race's drivers too.
    respuesta.Then([&](QDialog &) {
        listados = ventana_->IdsListados();
        ventana_->SeleccionarPiloto(1);
        // The choice itself closes the dialog with Accepted, so no reject is needed here.
        ventana_->BtnElegir->click();
    });
    EXPECT_EQ(ventana_->ElegirPilotoTransponder(QString()), QDialog::Accepted);
    EXPECT_EQ(listados, (QList<int>{2, 1, 3}));
    EXPECT_EQ(ventana_->PilotoElegido, 1);

    // The list was sorted by name, so the first click on column 0 sorts by id ascending and the
    // second turns it round.
    ventana_->DBGrid1TitleClick(0);
    EXPECT_EQ(ventana_->IdsListados(), (QList<int>{1, 2, 3}));
    ventana_->DBGrid1TitleClick(0);
    EXPECT_EQ(ventana_->IdsListados(), (QList<int>{3, 2, 1}));
    // The title of the sorted column is bold; column 2 serves as the one that must not be.
    const QVariant negrita = ventana_->DBGrid1->model()->headerData(0, Qt::Horizontal, Qt::FontRole);
    EXPECT_TRUE(negrita.value<QFont>().bold());
    EXPECT_FALSE(ventana_->DBGrid1->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
}

TEST_F(DriversWindowTest, AddModeMakesCarsAndTeamModeHidesTheTeam)
{
    QList<TCoche *> carrera;
    // Reads the same list that AgregarCoche fills, so a driver just chosen counts as racing at the
    // next refresh, while the dialog is still open.
    ventana_->IdsPilotosEnCarrera = [&] {
        QList<int> ids;
        for (TCoche *c : carrera)
            ids << c->IdPiloto;
        return ids;
    };
    ventana_->AgregarCoche = [&](TCoche *c) { carrera << c; };
    testsupport::ModalAnswer respuesta;
    respuesta.Then([&](QDialog &d) {
        ventana_->SeleccionarPiloto(3);
        ventana_->BtnElegir->click();
        // Choosing does not close the window in this mode, so the answer has to.
        d.reject();
    });
    ventana_->ElegirPiloto(nullptr, true);
    ASSERT_EQ(carrera.size(), 1);
    EXPECT_EQ(carrera[0]->IdPiloto, 3);
    EXPECT_EQ(ventana_->IdsListados(), (QList<int>{2, 1})) << "the chosen driver leaves the list at once";
    // The window made these cars and handed them over, so the test deletes them. The list must be
    // emptied too, because the callback above reads through its pointers in the next search.
    qDeleteAll(carrera);
    carrera.clear();

    TCoche equipo;
    equipo.IdPiloto = 2;
    platform::SqlExec(ventana_->DB(), QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro) VALUES (2, 3)"));
    // From here on the list leaves out the team, 2, and its member, 3, so an empty search finds
    // only driver 1.
    ventana_->AsignarCocheEquipo(&equipo);
    EXPECT_EQ(Buscar(QString()), QList<int>{1});
}

TEST_F(DriversWindowTest, SelectingSeveralDriversAddsEachOfThem)
{
    QList<TCoche *> carrera;
    ventana_->AgregarCoche = [&](TCoche *c) { carrera << c; };
    testsupport::ModalAnswer respuesta;
    respuesta.Then([&](QDialog &d) {
        // A shift selection of the first two rows of the list (ordered by name: 2, 1, 3).
        ventana_->DBGrid1->selectionModel()->select(
            QItemSelection(ventana_->DBGrid1->model()->index(0, 0), ventana_->DBGrid1->model()->index(1, 0)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Makes the second row current, as a shift selection does. NoUpdate keeps the two selected
        // rows; other flags could reduce the selection.
        ventana_->DBGrid1->selectionModel()->setCurrentIndex(ventana_->DBGrid1->model()->index(1, 0),
                                                             QItemSelectionModel::NoUpdate);
        ventana_->BtnElegir->click();
        d.reject();
    });
    ventana_->ElegirPiloto(nullptr, false);
    QList<int> ids;
    for (const TCoche *c : carrera)
        ids << c->IdPiloto;
    // One click adds both drivers, in the order of the rows.
    EXPECT_EQ(ids, (QList<int>{2, 1}));
    qDeleteAll(carrera);
}

TEST_F(DriversWindowTest, ANewDriverTakesTheSearchAndIsShownSelected)
{
    QString nombreEnDialogo, txEnDialogo;
    // Takes the place of the edit dialog; returning true means that the user accepted it.
    ventana_->EditarCoche = [&](TCoche &c) {
        nombreEnDialogo = c.NombrePiloto;
        txEnDialogo = c.Transponder;
        c.SetNombre(QStringLiteral("Ana Nueva"));  // the user changed the name typed in the search
        ventana_->Registros().GuardarPiloto(c);
        return true;
    };
    // The search for the name typed finds nobody; "Añadir" starts from it.
    EXPECT_TRUE(Buscar(QStringLiteral("Zoe"), QStringLiteral("777")).isEmpty());
    // The search above passed the transponder only as an argument, so the box has to be filled for
    // the new driver to take it from there.
    ventana_->ETransponder->setText(QStringLiteral("777"));
    ventana_->BtnAnadirClick();
    EXPECT_EQ(nombreEnDialogo, QStringLiteral("Zoe"));
    EXPECT_EQ(txEnDialogo, QStringLiteral("777"));
    const QList<int> listados = ventana_->IdsListados();
    // The three drivers of the fixture and the new one. Saved as "Ana Nueva", the driver would not
    // match the search for "Zoe", so the window has to drop the search in order to show it.
    ASSERT_EQ(listados.size(), 4) << "shown whatever the search was";
    EXPECT_TRUE(ventana_->EBuscar->text().isEmpty()) << "the search that hid the new driver is cleared";
    const int fila = ventana_->DBGrid1->currentIndex().row();
    ASSERT_GE(fila, 0);
    // The fixture's drivers have ids 1 to 3, so a higher one can only be the new driver.
    EXPECT_GT(listados[fila], 3) << "the new driver is the selected row";
    EXPECT_TRUE(ventana_->DBGrid1->selectionModel()->isRowSelected(fila));
}

TEST_F(DriversWindowTest, DeletingAskedAndRefusedForRegisteredDrivers)
{
    platform::SqlExec(ventana_->DB(), QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (piloto_id) VALUES (1)"));
    Buscar(QString());
    {
        // Each prompt lives in its own block, so it is gone before the next one is set up with
        // another answer.
        testsupport::ScriptedPrompt prompt;
        ventana_->SeleccionarPiloto(1);
        ventana_->Eliminar1Click();
        // Exactly one message, the refusal: a registered driver is turned down without asking for
        // confirmation first.
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text,
                  QStringLiteral("No se puede eliminar al piloto 1 mientras figuren datos de su participación en "
                                 "campeonatos"));
    }
    {
        testsupport::ScriptedPrompt prompt{platform::Button::No};
        ventana_->SeleccionarPiloto(2);
        ventana_->Eliminar1Click();
        // Answering No leaves all three drivers.
        EXPECT_EQ(ventana_->IdsListados().size(), 3);
    }
    testsupport::ScriptedPrompt prompt{platform::Button::Yes};
    ventana_->SeleccionarPiloto(2);
    ventana_->Eliminar1Click();
    EXPECT_EQ(ventana_->IdsListados(), (QList<int>{1, 3}));
}

TEST_F(DriversWindowTest, DriversWrittenByAnotherProgramAreListedAndTheActiveBoxActsAtOnce)
{
    ventana_->ChkSoloActivos->setChecked(true);
    EXPECT_EQ(Buscar(QString()), (QList<int>{2, 1, 3}));
    {
        // Another program's connection, as the command-line shell writes: no "activo" column given.
        platform::SqlConnectionSettings ajustes;
        // The same file that the window has open, reached through a second connection with its own
        // name.
        ajustes.databaseName = QDir(dir_.path()).filePath(QStringLiteral("kolvar.db"));
        platform::SqlConnection otra(ajustes, QStringLiteral("other program"));
        otra.Open();
        platform::SqlExec(otra.Database(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder) VALUES "
                                                          "(10, 'Ana Nueva', '901')"));
        platform::SqlExec(otra.Database(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, transponder, activo) "
                                                          "VALUES (11, 'Baja', '902', 'N')"));
    }
    // Driver 10 was written without a value for activo and still counts as active, while 11, with
    // "N", stays hidden. The names sort as Ana Nueva, JOSE LUIS, José Pérez, Ñu Gómez.
    EXPECT_EQ(Buscar(QString()), (QList<int>{10, 2, 1, 3}));

    // A click, as a user does it. No search follows: the list must refresh by itself and the
    // setting must change with the box.
    ventana_->ChkSoloActivos->click();
    EXPECT_FALSE(Ajustes.Carrera.SoloPilotosActivos);
    EXPECT_EQ(ventana_->IdsListados(), (QList<int>{10, 11, 2, 1, 3})) << "unticking lists the inactive driver at once";
    ventana_->ChkSoloActivos->click();
    EXPECT_EQ(ventana_->IdsListados(), (QList<int>{10, 2, 1, 3}));
}

// Every text of the window reads in the language chosen while it is open, and back.
TEST_F(DriversWindowTest, EveryTextFollowsALanguageSwitch)
{
    ventana_->FiltrarPilotos(QString());
    // The texts come in the order in which WindowTexts collects them, so both lists must keep the
    // same order and length; "&" marks the shortcut letter.
    const QStringList spanish{"Registro de pilotos", "Solo pilotos activos", "Id", "N", "Nombre", "Nick", "Club",
                              "Transponder", "Record", "Fecha Record", "Licencia", "Activo", "&Seleccionar",
                              QStringLiteral("&Añadir"), "&Propiedades", "&Eliminar", "&Seleccionar", "Nombre",
                              "Transponder"};
    const QStringList english{"Drivers register", "Active drivers only", "Id", "N", "Name", "Nick", "Club",
                              "Transponder", "Record", "Record date", "Licence", "Active", "&Select", "&Add",
                              "&Properties", "&Delete", "&Select", "Name", "Transponder"};
    EXPECT_EQ(testsupport::WindowTexts(*ventana_), spanish);
    testsupport::SwitchLanguage(QStringLiteral("en_US"));
    EXPECT_EQ(testsupport::WindowTexts(*ventana_), english);
    // Also puts the language back for tests that run later in the same process. The check above is
    // an EXPECT, so a mismatch there does not end the test before this line.
    testsupport::SwitchLanguage(QStringLiteral("es"));
    EXPECT_EQ(testsupport::WindowTexts(*ventana_), spanish);
}
