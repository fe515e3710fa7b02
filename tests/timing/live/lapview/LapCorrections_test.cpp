/*
 * Checks the corrections an operator can make to a car's laps: splitting, joining, deleting and
 * excluding. Each correction works on the session's lap list and the grid, and reaches storage
 * through the store that the host hands out. The base fixture connects these parts for a race of
 * two cars, of which only car 1 gets laps. The derived fixture also saves the laps to a database,
 * so that the tests can compare the grid's column with the stored rows after each step.
 */
#include "LapViewTestSupport.h"
#include "RaceDataDatabase.h"

#include "uGlobal.h"

using namespace timing;
using namespace lapviewtest;

namespace {

// Logs each write as an operation and a lap number and stores nothing, so an empty list shows that
// no write was asked for.
class RecordingStore : public LapRowStore {
public:
    QStringList llamadas;
    void Actualizar(const TVueltaCorredor &v, int) override { llamadas << QStringLiteral("upd %1").arg(v.NumeroVuelta); }
    void Insertar(const TVueltaCorredor &v, int) override { llamadas << QStringLiteral("ins %1").arg(v.NumeroVuelta); }
    void Borrar(const TVueltaCorredor &v, int, bool) override { llamadas << QStringLiteral("del %1").arg(v.NumeroVuelta); }
};

class Host : public LapCorrectionHost {
public:
    bool practica = false;
    // Not owned. It stays null unless a test sets it, so MenuSegunLaVuelta splits a lap with no
    // store at all.
    LapRowStore *almacen = nullptr;
    int cambios = 0;
    bool respuesta = true;
    bool Practica() const override { return practica; }
    // The same race id is written out where CorreccionesBDTest saves its laps and in its query, so
    // the three must change together.
    int IdCarrera() const override { return 41; }
    LapRowStore *Almacen() override { return almacen; }
    void ResultadosCambiados() override { ++cambios; }
    bool Confirmar(const QString &) override { return respuesta; }
};

class CorreccionesTest : public ::testing::Test {
protected:
    CorreccionesTest() : carrera_(2), rejilla_(gridHost_), correcciones_(rejilla_, carrera_.vueltas, host_)
    {
        rejilla_.Vincular(&carrera_.vueltas);
        rejilla_.CargarCoches(carrera_.lista);
    }

    // Car 1's laps, in seconds.
    void Vueltas(std::initializer_list<double> tiempos)
    {
        for (double t : tiempos)
            carrera_.Vuelta(1, t, &rejilla_);
    }

    // Car 1's laps in the grid as "number:ms".
    QString Columna() const
    {
        // Row 0 holds the headings, so laps start at row 1. Rows where car 1 has no lap are left
        // out.
        QStringList l;
        for (int r = 1; r < rejilla_.Filas(); ++r)
            if (const TVueltaCorredor *v = rejilla_.Celda(1, r))
                l << QStringLiteral("%1:%2").arg(v->NumeroVuelta).arg(TiempoAMs(v->TiempoVuelta));
        return l.join(QLatin1Char(' '));
    }

    // Looks the lap up by its present number. Corrections renumber laps, so the same n can give
    // another lap after each one.
    TVueltaCorredor *Lap(int n) const { return rejilla_.Celda(1, n); }

    // Declaration order matters: rejilla_ is built from gridHost_, and correcciones_ from
    // rejilla_, the session's laps and host_, so each must come after what it uses.
    LapGridHost gridHost_;
    Host host_;
    Carrera carrera_;
    LapGridModel rejilla_;
    LapCorrections correcciones_;
};

TEST_F(CorreccionesTest, EnEntrenamientoNingunaCorreccionTocaLaBaseDeDatos)
{
    RecordingStore almacen;
    host_.practica = true;
    // The store is available, so it is the training flag alone that has to keep the corrections
    // from writing.
    host_.almacen = &almacen;
    Vueltas({30, 40, 30, 35});
    correcciones_.Doblar(Lap(2));
    correcciones_.Desdoblar(Lap(2));
    // The split and join above cancel out, leaving 30, 40, 30, 35. Deleting lap 1 adds its 30 s to
    // the next lap, giving 70, 30, 35, and the exclusion that follows changes no time.
    correcciones_.Eliminar(Lap(1));
    correcciones_.Descalificar(Lap(1));
    EXPECT_TRUE(almacen.llamadas.isEmpty()) << almacen.llamadas.join(QLatin1Char(','));
    EXPECT_EQ(Columna(), QStringLiteral("1:70000 2:30000 3:35000"));
}

TEST_F(CorreccionesTest, MenuSegunLaVuelta)
{
    Vueltas({30, 40, 30});
    EXPECT_FALSE(correcciones_.Menu(Lap(3)).eliminar);  // the car's last lap
    EXPECT_TRUE(correcciones_.Menu(Lap(2)).eliminar);
    correcciones_.Doblar(Lap(2));
    // Laps 2 and 3 are now the two halves of the 40 s lap; the menu offers joining from either
    // one, but no further split or deletion.
    for (int n : {2, 3}) {
        const MenuCorrecciones m = correcciones_.Menu(Lap(n));
        EXPECT_FALSE(m.doblar);
        EXPECT_FALSE(m.eliminar);
        EXPECT_TRUE(m.desdoblar);
    }
}

class CorreccionesBDTest : public CorreccionesTest {
protected:
    // Saves the three laps directly, so grid and table agree before the first correction. almacen_
    // is built from db_, which must therefore be declared first.
    CorreccionesBDTest() : almacen_(db_.db())
    {
        host_.almacen = &almacen_;
        Vueltas({30, 40, 30});
        for (const TVueltaCorredor *v : carrera_.vueltas)
            v->InsertarBD(db_.db(), 41);
    }

    // Gives car 1's stored laps as "lap|time|total|classification", in milliseconds. The last
    // value is 0 for a lap that counts and 7 for an excluded one.
    QString Filas() const
    {
        return db_.Filas(QStringLiteral("SELECT vuelta, tiempo_vuelta, tiempo_total, clasificacion FROM VUELTA "
                                        "WHERE carrera_id=41 AND piloto_id=101 ORDER BY vuelta"))
            .join(QLatin1Char(' '));
    }

    racedatatest::SchemaDatabase db_;
    SqlLapRowStore almacen_;
};

TEST_F(CorreccionesBDTest, DoblarYUnirCambianVuelta)
{
    // The 40 s lap becomes 20 + 20 with totals 50000 and 70000. The old lap 3 moves to number 4
    // and keeps its total of 100000.
    correcciones_.Doblar(Lap(2));
    EXPECT_EQ(Filas(), QStringLiteral("1|30000|30000|0 2|20000|50000|0 3|20000|70000|0 4|30000|100000|0"));
    EXPECT_EQ(Columna(), QStringLiteral("1:30000 2:20000 3:20000 4:30000"));
    EXPECT_EQ(carrera_.lista[0]->Vueltas, 4);
    // Joins from the second half; the result is the same lap 2 as before the split.
    correcciones_.Desdoblar(Lap(3));
    EXPECT_EQ(Filas(), QStringLiteral("1|30000|30000|0 2|40000|70000|0 3|30000|100000|0"));
    EXPECT_EQ(Columna(), QStringLiteral("1:30000 2:40000 3:30000"));
    EXPECT_EQ(carrera_.lista[0]->Vueltas, 3);
    EXPECT_EQ(carrera_.vueltas.Count(), 3);
    EXPECT_GT(host_.cambios, 0);
}

TEST_F(CorreccionesBDTest, VueltaDobladaDosVecesSeUneDeUnaVez)
{
    correcciones_.Doblar(Lap(2));  // 20 + 20
    // The menu does not offer to split a half again, but a direct call does it.
    correcciones_.Doblar(Lap(3));  // the second part again: 20 + 10 + 10
    EXPECT_EQ(Columna(), QStringLiteral("1:30000 2:20000 3:10000 4:10000 5:30000"));
    correcciones_.Desdoblar(Lap(2));
    EXPECT_EQ(Columna(), QStringLiteral("1:30000 2:40000 3:30000"));
    EXPECT_EQ(Filas(), QStringLiteral("1|30000|30000|0 2|40000|70000|0 3|30000|100000|0"));
    // These links chain the parts of a split lap, so a lap joined whole again must have neither.
    EXPECT_EQ(Lap(2)->Siguiente, nullptr);
    EXPECT_EQ(Lap(2)->Anterior, nullptr);
}

TEST_F(CorreccionesBDTest, EliminarSumaElTiempoALaSiguienteTambienGuardada)
{
    // Lap 2 takes over the time and becomes lap 1: 30 + 40 = 70 s. Its total was already 70000, so
    // no total changes.
    correcciones_.Eliminar(Lap(1));
    EXPECT_EQ(Columna(), QStringLiteral("1:70000 2:30000"));
    EXPECT_EQ(Filas(), QStringLiteral("1|70000|70000|0 2|30000|100000|0"));
    EXPECT_EQ(TiempoAMs(Lap(1)->TiempoTotal), 70000);
    EXPECT_EQ(carrera_.lista[0]->Vueltas, 2);
    // The 30 s lap that was number 3 is now number 2, and beats the 70 s one.
    EXPECT_EQ(carrera_.lista[0]->VueltaMejor, 2);
}

TEST_F(CorreccionesBDTest, EliminarCanceladoNoCambiaNada)
{
    host_.respuesta = false;
    correcciones_.Eliminar(Lap(1));
    EXPECT_EQ(Columna(), QStringLiteral("1:30000 2:40000 3:30000"));
    EXPECT_EQ(Filas(), QStringLiteral("1|30000|30000|0 2|40000|70000|0 3|30000|100000|0"));
}

TEST_F(CorreccionesBDTest, ExcluirYVolverAIncluir)
{
    correcciones_.Descalificar(Lap(1));
    EXPECT_EQ(Filas(), QStringLiteral("1|30000|30000|7 2|40000|70000|0 3|30000|100000|0"));
    EXPECT_TRUE(rejilla_.TextoCelda(1, 1).startsWith(QStringLiteral("(-)")));
    // Laps 1 and 3 both took 30 s; with lap 1 excluded, the best passes to lap 3.
    EXPECT_EQ(carrera_.lista[0]->VueltaMejor, 3);
    correcciones_.Descalificar(Lap(1));
    EXPECT_FALSE(Lap(1)->Excluida());
    // Model indexes leave out the heading row and the number column, so index (0, 0) is the cell
    // that TextoCelda calls (1, 1).
    EXPECT_NE(rejilla_.data(rejilla_.index(0, 0), LapGridModel::RolMarca).toInt(), MarcaExcluida);
    EXPECT_EQ(Filas(), QStringLiteral("1|30000|30000|0 2|40000|70000|0 3|30000|100000|0"));
}

TEST_F(CorreccionesBDTest, UnaVueltaExcluidaNuncaEsLaMejorTrasUnir)
{
    // Saved here because the fixture stored only the first three laps.
    carrera_.Vuelta(1, 20, &rejilla_)->InsertarBD(db_.db(), 41);  // lap 4: 20 s, then excluded
    correcciones_.Descalificar(Lap(4));
    correcciones_.Doblar(Lap(2));  // 20 + 20: the split makes lap 2 the best
    correcciones_.Desdoblar(Lap(2));
    const TCoche *c = carrera_.lista[0];
    // Joining removes the 20 s halves, so the best has to be found again among 30, 40, 30 and the
    // excluded 20. The excluded lap is passed over, and of the two 30 s laps the earlier one is
    // expected.
    EXPECT_EQ(TiempoAMs(c->TiempoMejor), 30000);
    EXPECT_EQ(c->VueltaMejor, 1);
}

}  // namespace
