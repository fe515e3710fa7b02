/*
 * Covers the best-lap records from the bare list up to the window that shows them. The first tests
 * need no window: ranking and updating of records, the automatic scroll step, the copied text and
 * the notices of the row model. The others build TFrmListaVueltas on a test host, which supplies
 * ids, database and period answers and keeps what the window reports back. Settings pass through
 * an ini file in a temporary directory, the cars come from a small race, and the last fixture adds
 * a database holding one race.
 */
#include "KolvarTest.h"
#include "LapViewTestSupport.h"
#include "RaceDataDatabase.h"

#include "BestLapsList.h"
#include "BestListWindow.h"
#include "IniFile.h"
#include "SqlDate.h"
#include "uClases.h"
#include "uFrmBestPractices.h"
#include "uFrmListaVueltas.h"
#include "ufrmBestLaps.h"

#include "WidgetTranslation.h"
#include "uGlobal.h"

#include <QAction>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QRadioButton>
#include <QItemSelectionModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>

#include <functional>
#include <optional>

using namespace timing;
using lapviewtest::S;

namespace {

// The fixed date and the practice mark are there to be overwritten: after an update they tell
// whether the record was replaced or left alone.
RecordVueltaRapida Registro(int piloto, int clase, double segundos, int orden = 1)
{
    RecordVueltaRapida r;
    r.idPiloto = piloto;
    r.clase = clase;
    r.ordenClase = orden;
    r.nombre = QStringLiteral("P%1").arg(piloto);
    r.nombreClase = QStringLiteral("C%1").arg(clase);
    r.tiempo = S(segundos);
    r.fecha = QStringLiteral("2024-03-01 10:00:00");
    r.practica = true;
    return r;
}

class ListaVueltasRapidasTest : public ::testing::Test {
protected:
    ListaVueltasRapidasTest()
    {
        // Class 10 has two drivers at 20 and 21 seconds. Driver 1 has a second row in class 20,
        // whose order 2 puts it after class 10. Tests rely on these indexes 0 to 2 until something
        // reorders the list.
        lista.Registros = {Registro(1, 10, 20), Registro(2, 10, 21), Registro(1, 20, 30, 2)};
        lista.Ordenar();
    }

    // Gives the car the same time as best of the period and best of the race, so it can be offered
    // through either update method. Its date differs from that of the stored records, so a test
    // can see which one was taken.
    void CocheConMejor(TCoche &c, int piloto, int clase, double segundos)
    {
        c.IdPiloto = piloto;
        c.Clase = clase;
        c.OrdenClase = 1;
        c.SetNombre(QStringLiteral("P%1").arg(piloto));
        c.NombreClase = QStringLiteral("C%1").arg(clase);
        c.MejorPeriodo = S(segundos);
        c.FechaMejorPeriodo = QStringLiteral("2024-03-09 12:00:00");
        c.TiempoMejor = S(segundos);
    }

    // Writes each row as driver/class/position: "2/10/1" is driver 2, first in class 10.
    QStringList Orden() const
    {
        QStringList l;
        for (const RecordVueltaRapida &r : lista.Registros)
            l << QStringLiteral("%1/%2/%3").arg(r.idPiloto).arg(r.clase).arg(r.posicion);
        return l;
    }

    BestLapsList lista;
};

TEST_F(ListaVueltasRapidasTest, MejorIgualNoCambiaYMenorReordenaLaClase)
{
    TCoche igual;
    // Equals the stored 21 seconds. A tie is no improvement, so the older date and the practice
    // mark must survive.
    CocheConMejor(igual, 2, 10, 21);
    EXPECT_FALSE(lista.ActualizarMejorVuelta(igual, false, Clases));
    EXPECT_EQ(lista.Registros[1].fecha, QStringLiteral("2024-03-01 10:00:00"));
    EXPECT_TRUE(lista.Registros[1].practica);

    TCoche mejor;
    CocheConMejor(mejor, 2, 10, 19.5);
    EXPECT_TRUE(lista.ActualizarMejorVuelta(mejor, false, Clases));
    // 19.5 beats the leader's 20, so driver 2 moves to the top, driver 1 drops to second and class
    // 20 keeps its own numbering.
    EXPECT_EQ(Orden(), (QStringList{"2/10/1", "1/10/2", "1/20/1"}));
    EXPECT_EQ(lista.Registros[0].fecha, QStringLiteral("2024-03-09 12:00:00"));
    EXPECT_FALSE(lista.Registros[0].practica);
    // The gap is measured to the first of the class: 20 - 19.5 = 0.5 seconds.
    EXPECT_EQ(lista.Filas[1][4], QStringLiteral("+") + TiempoATexto(3, S(0.5)));
}

TEST_F(ListaVueltasRapidasTest, SoloElMejorDeUnCocheAnadeUnaFila)
{
    TCoche nuevo;
    CocheConMejor(nuevo, 3, 10, 25);
    QList<const TCoche *> enCarrera{&nuevo};
    // Updating from the running cars does not add rows: driver 3 has no record in class 10, so the
    // list stays at three. Offering that car's own best then adds it in third place, since 25 is
    // slower than 21, and pushes class 20 down one index.
    EXPECT_FALSE(lista.ActualizarCoches(enCarrera, QDateTime::currentDateTime(), Clases));
    EXPECT_EQ(lista.Registros.size(), 3);
    EXPECT_TRUE(lista.ActualizarMejorVuelta(nuevo, true, Clases));
    EXPECT_EQ(Orden(), (QStringList{"1/10/1", "2/10/2", "3/10/3", "1/20/1"}));
}

TEST_F(ListaVueltasRapidasTest, UnCocheEnCarreraSoloMejoraLaFilaDeSuClase)
{
    TCoche c;
    // 18 seconds would beat both rows of driver 1, 20 in class 10 and 30 in class 20; the car's
    // class decides which one changes.
    CocheConMejor(c, 1, 20, 18);
    QList<const TCoche *> enCarrera{&c};
    const QDateTime ahora(QDate(2024, 3, 9), QTime(15, 30));
    EXPECT_TRUE(lista.ActualizarCoches(enCarrera, ahora, Clases));
    EXPECT_EQ(lista.Registros[0].tiempo, S(20));  // class 10 untouched
    EXPECT_EQ(lista.Registros[2].tiempo, S(18));
    // The date is the moment passed in, not the 12:00 the car carries for its best of the period.
    EXPECT_EQ(lista.Registros[2].fecha, QStringLiteral("2024-03-09 15:30:00"));
}

TEST_F(ListaVueltasRapidasTest, UnCocheSinMejorNoOfreceNada)
{
    TCoche c;
    // Zero means no lap yet. Compared as a plain number it would beat every record.
    CocheConMejor(c, 1, 10, 0);
    EXPECT_FALSE(lista.ActualizarMejorVuelta(c, false, Clases));
    QList<const TCoche *> enCarrera{&c};
    EXPECT_FALSE(lista.ActualizarCoches(enCarrera, QDateTime::currentDateTime(), Clases));
    EXPECT_EQ(lista.Registros[0].tiempo, S(20));
}

TEST_F(ListaVueltasRapidasTest, CochesSinPilotoRegistradoCompartenUnRegistroConElNombreDelMasRapido)
{
    TCoche a, b;
    // Driver id 0 in the same class gives both cars the same key, so they compete for one row. The
    // second car's 24 beats 25 and takes over the name, and the list grows by one row, from 3 to
    // 4.
    CocheConMejor(a, 0, 30, 25);
    CocheConMejor(b, 0, 30, 24);
    a.SetNombre(QStringLiteral("TX=101"));
    b.SetNombre(QStringLiteral("TX=102"));
    EXPECT_TRUE(lista.ActualizarMejorVuelta(a, true, Clases));
    EXPECT_TRUE(lista.ActualizarMejorVuelta(b, true, Clases));
    const int i = lista.Buscar(0, 30);
    ASSERT_GE(i, 0);
    EXPECT_EQ(lista.Registros[i].nombre, QStringLiteral("TX=102"));
    EXPECT_EQ(lista.Registros.size(), 4);
}

TEST_F(ListaVueltasRapidasTest, CargarMejorPiloto)
{
    TCoche c;
    CocheConMejor(c, 2, 10, 99);
    // Works the other way round from the updates: the stored record is copied into the car,
    // replacing its 99 seconds with 21.
    lista.CargarMejorPiloto(c);
    EXPECT_EQ(c.MejorPeriodo, S(21));
    EXPECT_EQ(c.FechaMejorPeriodo, QStringLiteral("2024-03-01 10:00:00"));
    // Driver 2 has no record in class 20, so the load must clear time and date; otherwise the best
    // of class 10 would linger under the new class.
    c.Clase = 20;
    lista.CargarMejorPiloto(c);
    EXPECT_EQ(c.MejorPeriodo, 0);
    EXPECT_TRUE(c.FechaMejorPeriodo.isEmpty());
}

// Simulates a list of `filas` rows showing `visibles`: the row given by a tick is scrolled into view.
struct VistaSimulada {
    int filas, visibles, arriba = 0;
    // Scrolls as little as possible: a row above the view becomes the first, one below it the
    // last. With 12 visible rows from the top, showing row 12 gives 12 - 12 + 1 = 1.
    void Mostrar(int fila)
    {
        if (fila < arriba)
            arriba = fila;
        else if (fila >= arriba + visibles)
            arriba = fila - visibles + 1;
    }
};

TEST(AutoScrollTest, BajaUnaFilaPorTickYDescansaDiezAlFinal)
{
    VistaSimulada v{30, 12};
    PasoAutoScroll paso;
    QList<int> arribas;
    for (int tick = 1; tick <= 45; ++tick) {
        // A negative result asks for no scrolling, so the view keeps its place for that tick.
        const int f = paso.Paso(v.filas, v.arriba, v.visibles);
        if (f >= 0)
            v.Mostrar(f);
        arribas << v.arriba;
    }
    // Rows 1-11 are already in view: the first move comes with row 12, at tick 12.
    EXPECT_EQ(arribas[10], 0);
    EXPECT_EQ(arribas[11], 1);
    // The entry at index n belongs to tick n + 1. Row 29 puts the top at 29 - 12 + 1 = 18, the
    // furthest that 30 rows with 12 visible can go.
    EXPECT_EQ(arribas[28], 18);  // tick 29 shows the last row
    // 12 ticks later (one to pass the end, ten of rest, then the top).
    EXPECT_EQ(arribas[39], 18);
    EXPECT_EQ(arribas[40], 0);
}

TEST(AutoScrollTest, UnDesplazamientoAManoLlevaElPasoALaPrimeraVisible)
{
    PasoAutoScroll paso;
    // Step 3 lies above the first visible row, 20, as after a scroll by hand. That tick takes 20
    // over without moving the view, and the next goes on to 21, so the list does not jump back.
    paso.indice = 3;
    EXPECT_EQ(paso.Paso(30, 20, 12), -1);
    EXPECT_EQ(paso.indice, 20);
    EXPECT_EQ(paso.Paso(30, 20, 12), 21);
}

TEST(CopiaListaTest, TitulosYFilasEntreComillas)
{
    const QList<FilaTexto> filas{FilaTexto{QStringLiteral("1"), QStringLiteral("x y")},
                                 FilaTexto{QStringLiteral("2"), QString()}};
    // Cells are quoted and titles are not. Tabs separate columns, CR LF separates rows with none
    // after the last, and an empty cell still gives a pair of quotes.
    EXPECT_EQ(TextoCopiaLista({QStringLiteral("A"), QStringLiteral("B")}, filas),
              QStringLiteral("A\tB\r\n\"1\"\t\"x y\"\r\n\"2\"\t\"\""));
}

// What a list tells its views when its rows are given again: the rows that changed, were added or went, never a
// reset, and afterwards every row and colour as given.
TEST(FilasTextoModelTest, OnlyWhatChangedReachesTheViews)
{
    const FilaTexto a{QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("10")};
    const FilaTexto b{QStringLiteral("2"), QStringLiteral("Bea"), QStringLiteral("9")};
    const FilaTexto c{QStringLiteral("3"), QStringLiteral("Cris"), QStringLiteral("9")};
    const FilaTexto d{QStringLiteral("4"), QStringLiteral("Dani"), QStringLiteral("8")};
    // A copy with a different lap count, so one cell of the row differs and b itself stays as it
    // was.
    FilaTexto bMas = b;
    bMas[2] = QStringLiteral("10");
    const QColor am(Qt::yellow), bl(Qt::white);
    struct Caso {
        const char *nombre;
        QList<FilaTexto> antes, despues;
        QList<QColor> coloresAntes, coloresDespues;
        // The exact notices in order, joined by semicolons; empty means that the views hear
        // nothing.
        QString avisos;
    };
    // Rows are added or removed at the end first, then one change spans the first to the last
    // differing row. A car joining in the middle thus inserts row 3 and changes 1-2, where d and b
    // now stand. In the swap, the unchanged row 1 falls within 0-2. A colour not given differs
    // from yellow, so that row counts as changed.
    const Caso casos[] = {
        {"the same rows", {a, b, c}, {a, b, c}, {am, am, am}, {am, am, am}, {}},
        {"one car's laps", {a, b, c}, {a, bMas, c}, {am, am, am}, {am, am, am}, QStringLiteral("change 1-1")},
        {"two cars swap places", {a, b, c}, {c, b, a}, {am, am, am}, {am, am, am}, QStringLiteral("change 0-2")},
        {"a car finishes", {a, b, c}, {a, b, c}, {am, am, am}, {am, bl, am}, QStringLiteral("change 1-1")},
        {"colours given for fewer rows", {a, b}, {a, b}, {am, am}, {am}, QStringLiteral("change 1-1")},
        {"a car joins at the end", {a, b, c}, {a, b, c, d}, {am, am, am}, {am, am, am, am}, QStringLiteral("insert 3-3")},
        {"a car joins in the middle", {a, b, c}, {a, d, b, c}, {}, {}, QStringLiteral("insert 3-3;change 1-2")},
        {"cars leave", {a, b, c}, {a}, {am, am, am}, {am}, QStringLiteral("remove 1-2")},
        {"cars leave and one changes", {a, b, c}, {bMas}, {}, {}, QStringLiteral("remove 1-2;change 0-0")},
        {"the list empties", {a, b, c}, {}, {am, am, am}, {}, QStringLiteral("remove 0-2")},
        {"the first rows", {}, {a, b}, {}, {am, bl}, QStringLiteral("insert 0-1")},
    };
    for (const Caso &caso : casos) {
        FilasTextoModel modelo({QStringLiteral("Pos"), QStringLiteral("Piloto"), QStringLiteral("V")}, {});
        // Filled before the signals are connected, so the notices collected belong to the second
        // assignment alone.
        modelo.Asignar(caso.antes, caso.coloresAntes);
        QStringList avisos;
        QObject::connect(&modelo, &QAbstractItemModel::modelReset, [&] { avisos << QStringLiteral("reset"); });
        QObject::connect(&modelo, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int i, int f) {
            avisos << QStringLiteral("insert %1-%2").arg(i).arg(f);
        });
        QObject::connect(&modelo, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex &, int i, int f) {
            avisos << QStringLiteral("remove %1-%2").arg(i).arg(f);
        });
        QObject::connect(&modelo, &QAbstractItemModel::dataChanged, [&](const QModelIndex &i, const QModelIndex &f) {
            // A change covers the full width, columns 0 to 2, even if one cell differs.
            EXPECT_EQ(i.column(), 0) << caso.nombre;
            EXPECT_EQ(f.column(), 2) << caso.nombre;
            avisos << QStringLiteral("change %1-%2").arg(i.row()).arg(f.row());
        });
        modelo.Asignar(caso.despues, caso.coloresDespues);
        EXPECT_EQ(avisos.join(QLatin1Char(';')), caso.avisos) << caso.nombre;
        ASSERT_EQ(modelo.rowCount(), caso.despues.size()) << caso.nombre;
        for (int f = 0; f < modelo.rowCount(); ++f) {
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(modelo.index(f, col).data().toString(), caso.despues[f][col]) << caso.nombre;
            // value(f) gives an invalid colour past the end of the list, which is what a row
            // without a colour must return.
            EXPECT_EQ(modelo.index(f, 0).data(Qt::ForegroundRole).value<QColor>(), caso.coloresDespues.value(f))
                << caso.nombre;
        }
    }
}

// The lap list window with a host that counts the loads and serves a database.
class AnfitrionPrueba : public LapViewHost {
public:
    QSqlDatabase BaseDatos() override { return db; }
    int IdCircuito() const override { return 7; }
    int IdPrueba() const override { return prueba; }
    bool CarreraGestor() const override { return gestor; }
    int FinalCarrera() const override { return final; }
    // A load is recognised by the notice the window shows for it, so the counts in the tests
    // depend on this exact text.
    void MostrarInformacion(const QString &texto) override
    {
        if (texto == QStringLiteral("Cargando vueltas rápidas"))
            ++cargas;
    }
    void CargarRecordsPista(const QList<RecordVueltaRapida> &r) override { records = r; }
    void Log(const QString &texto, int nivel) override { log << QStringLiteral("%1 %2").arg(nivel).arg(texto); }
    // Takes the place of the period dialog. It keeps the preset it was given, then either
    // overwrites the period and returns true, or leaves it untouched and returns false as a
    // cancelled dialog does.
    bool ElegirPeriodo(PeriodoResultados &p) override
    {
        presentado = p;
        if (respuesta)
            p = *respuesta;
        return respuesta.has_value();
    }

    QSqlDatabase db;
    std::optional<PeriodoResultados> respuesta;  // none: the dialog is cancelled
    PeriodoResultados presentado;
    int prueba = 0;
    bool gestor = false;
    int final = 0;
    int cargas = 0;
    QList<RecordVueltaRapida> records;
    QStringList log;
};

class VentanaMejoresTest : public ::testing::Test {
protected:
    VentanaMejoresTest()
    {
        ini = dir.filePath(QStringLiteral("kolvar.ini"));
        ventana = std::make_unique<TFrmListaVueltas>(host, carrera.vueltas);
    }

    // Writes just the keys given; those left out show what the window does with a missing setting.
    void Ajustes(std::initializer_list<std::pair<const char *, QString>> claves)
    {
        platform::IniFile f(ini);
        for (const auto &[k, v] : claves)
            f.writeString(QStringLiteral("VISTA_VUELTAS"), QString::fromLatin1(k), v);
    }

    QTemporaryDir dir;
    QString ini;
    AnfitrionPrueba host;
    lapviewtest::Carrera carrera{3};
    // Declared last, so it is destroyed first, while the host and the race it was built on still
    // exist.
    std::unique_ptr<TFrmListaVueltas> ventana;
};

// The page titles come from a table of the window: every one of them follows the language, the English one among
// them, and Spanish comes back.
TEST_F(VentanaMejoresTest, LosTitulosDeLasPaginasSiguenAlIdioma)
{
    struct Caso {
        const char *idioma;
        QStringList titulos;
    };
    const Caso casos[] = {
        {"de_DE", {QStringLiteral("Zeiten"), QStringLiteral("Positionsgrafik"), QStringLiteral("Schnelle Runden"),
                   QStringLiteral("Beste Ergebnisse"), QStringLiteral("Streckenrekord"), QStringLiteral("Top 10"),
                   QStringLiteral("Streckenansicht")}},
        {"ja_JP", {QStringLiteral("タイム"), QStringLiteral("順位グラフ"), QStringLiteral("ベストラップ"),
                   QStringLiteral("ベストリザルト"), QStringLiteral("コースレコード"), QStringLiteral("トップ 10"),
                   QStringLiteral("コースビュー")}},
        {"es", {QStringLiteral("Tiempos"), QStringLiteral("Gráfica Posiciones"), QStringLiteral("Vueltas Rápidas"),
                QStringLiteral("Mejores Resultados"), QStringLiteral("Record Pista"), QStringLiteral("Top 10"),
                QStringLiteral("Track View")}},
    };
    // Read in page order, which the expected lists follow.
    auto titulos = [this] {
        QStringList t;
        for (int i = 0; i < ventana->PageControl1->count(); ++i)
            t << ventana->PageControl1->tabText(i);
        return t;
    };
    // A failed check leaves no other test in another language.
    struct VueltaAlEspanol {
        ~VueltaAlEspanol() { platform::CambiarIdiomaVentanas(QStringLiteral("es")); }
    } vuelta;
    for (const Caso &c : casos) {
        ASSERT_TRUE(platform::CambiarIdiomaVentanas(QString::fromLatin1(c.idioma))) << c.idioma;
        EXPECT_EQ(titulos(), c.titulos) << c.idioma;
    }
}

TEST_F(VentanaMejoresTest, ClasificacionVueltasDesconocidaEsMediaPiloto)
{
    // The unknown 5 comes after 1, when another button is already checked, so falling back to
    // rbPiloto has to be a real change and not the state the window started in.
    for (auto [valor, boton] : {std::pair{"1", "rbCircuito"}, std::pair{"5", "rbPiloto"}, std::pair{"2", "rbMejorPiloto"}}) {
        Ajustes({{"ClasificacionVueltas", QString::fromLatin1(valor)}});
        ventana->CargarConfiguracion(ini);
        auto *rb = ventana->findChild<QRadioButton *>(QString::fromLatin1(boton));
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->isChecked()) << valor;
    }
}

TEST_F(VentanaMejoresTest, FechaIlegibleVuelveAlPeriodoCeroYCargaUnaVez)
{
    // There is no month 31, whichever part is read as the month. One bad date discards the whole
    // stored period, the valid 12 days included, and the defaults apply: index 0, 30 days,
    // starting 30 days before today. The failure is logged once and does not cause a second load.
    Ajustes({{"PeriodoResultados", QStringLiteral("8")}, {"PeriodoResultadosDias", QStringLiteral("12")},
             {"PeriodoResultadosDesde", QStringLiteral("31/31/2024")}});
    ventana->CargarConfiguracion(ini);
    EXPECT_EQ(ventana->Periodo.indice, 0);
    EXPECT_EQ(ventana->Periodo.dias, 30);
    EXPECT_EQ(ventana->Periodo.desde, QDate::currentDate().addDays(-30));
    EXPECT_EQ(host.cargas, 1);
    EXPECT_TRUE(host.log.filter(QStringLiteral("VISTA_VUELTAS.24-Get PeriodoResultados exception")).size() == 1);
}

TEST_F(VentanaMejoresTest, LosAjustesSeGuardanEnISOYSeLeen)
{
    // One date has the day first with slashes, the other is in ISO form; both must be understood.
    // 05/03/2024 is 5 March, and saving turns it into 2024-03-05.
    Ajustes({{"PeriodoResultados", QStringLiteral("8")}, {"PeriodoResultadosDesde", QStringLiteral("05/03/2024")},
             {"PeriodoResultadosHasta", QStringLiteral("2024-03-09")}});
    ventana->CargarConfiguracion(ini);
    EXPECT_EQ(ventana->Periodo.indice, 8);
    EXPECT_EQ(ventana->Periodo.desde, QDate(2024, 3, 5));
    ventana->rbMejorPiloto->setChecked(true);
    ventana->Periodo.borrado = QDateTime(QDate(2024, 3, 2), QTime(8, 0));
    ventana->GuardarConfiguracion(ini);
    // The file is read directly here, to check the stored form and not merely that the window can
    // read back what it wrote.
    const platform::IniFile f(ini);
    const QString s = QStringLiteral("VISTA_VUELTAS");
    EXPECT_EQ(f.readString(s, QStringLiteral("PeriodoResultadosDesde")), QStringLiteral("2024-03-05"));
    EXPECT_EQ(f.readInteger(s, QStringLiteral("ClasificacionVueltas"), -1), 2);
    // A second window starts from its own defaults, so whatever matches below came from the file.
    auto otra = std::make_unique<TFrmListaVueltas>(host, carrera.vueltas);
    otra->CargarConfiguracion(ini);
    EXPECT_EQ(otra->Periodo.borrado, QDateTime(QDate(2024, 3, 2), QTime(8, 0)));
    EXPECT_EQ(otra->Periodo.hasta, QDate(2024, 3, 9));
    EXPECT_TRUE(otra->rbMejorPiloto->isChecked());
    // A missing AutoScroll reads as off.
    EXPECT_FALSE(otra->BestLaps()->AutoScroll());
    EXPECT_FALSE(otra->BestLaps()->Timer1->isActive());
}

TEST_F(VentanaMejoresTest, PersonalizadoTomaElPeriodoDelDialogoYCancelarNoCambiaNada)
{
    QAction *semana = ventana->findChild<QAction *>(QStringLiteral("Periodo3"));
    QAction *personalizado = ventana->findChild<QAction *>(QStringLiteral("Personalizado1"));
    ASSERT_NE(semana, nullptr);
    ASSERT_NE(personalizado, nullptr);
    // Puts a known period in force, so that cancelling has something to keep.
    semana->trigger();
    ASSERT_EQ(ventana->Periodo.indice, 3);
    // Loads are counted from here, after the one the weekly action may have caused.
    const int cargas = host.cargas;

    personalizado->trigger();  // cancelled
    EXPECT_EQ(host.presentado.indice, 3);
    EXPECT_EQ(ventana->Periodo.indice, 3);
    // Triggering the custom action must not leave it checked after a cancel; the mark belongs to
    // the period still in force.
    EXPECT_TRUE(semana->isChecked());
    EXPECT_EQ(host.cargas, cargas);

    struct Caso {
        int indice, dias;
        QDate desde, hasta;
    };
    // Period 7 is defined by its number of days and 8 by its two dates, which is why the dates are
    // compared for 8 alone.
    for (const Caso &c : {Caso{7, 12, {}, {}}, Caso{8, 30, QDate(2024, 3, 5), QDate(2024, 3, 9)}}) {
        host.respuesta = PeriodoResultados{c.indice, c.dias, c.desde, c.hasta, {}};
        personalizado->trigger();
        EXPECT_EQ(ventana->Periodo.indice, c.indice);
        EXPECT_EQ(ventana->Periodo.dias, c.dias);
        if (c.indice == 8) {
            EXPECT_EQ(ventana->Periodo.desde, c.desde);
            // The end of the period is the start of its last date, at 00:00.
            EXPECT_EQ(ventana->FechaFinPeriodo(), QDateTime(c.hasta, QTime(0, 0)));
        }
        EXPECT_TRUE(personalizado->isChecked());
        EXPECT_EQ(ventana->TextoPeriodo(), QStringLiteral("Personalizado ..."));
    }
    // The dialog is preset with the period in force.
    EXPECT_EQ(host.presentado.indice, 7);
    EXPECT_EQ(host.presentado.dias, 12);
    // One load for each accepted answer and none for the cancelled one.
    EXPECT_EQ(host.cargas, cargas + 2);
}

TEST_F(VentanaMejoresTest, UnResultadoDeDuracionCeroNoSeRegistraYUnoMejorSustituye)
{
    TCoche &c = *carrera.lista[0];
    c.Clase = 10;
    c.Vueltas = 10;
    c.TotalTiempo = S(300);
    // The last argument is the duration of the race; with 0 the result is ignored although the car
    // has laps and a total time.
    ventana->RegistrarMejorResultado(c, true, 0);
    EXPECT_TRUE(ventana->MejoresResultados().isEmpty());
    ventana->RegistrarMejorResultado(c, true, S(300));
    ASSERT_EQ(ventana->MejoresResultados().size(), 1);
    // Over the same duration 9 laps are worse than 10, so the stored result stays. The 11 laps
    // below replace it, and the size stays 1 because a better result takes the row instead of
    // adding one.
    c.Vueltas = 9;
    ventana->RegistrarMejorResultado(c, true, S(300));
    EXPECT_EQ(ventana->MejoresResultados()[0].vueltas, 10);
    c.Vueltas = 11;
    ventana->RegistrarMejorResultado(c, true, S(300));
    ASSERT_EQ(ventana->MejoresResultados().size(), 1);
    EXPECT_EQ(ventana->MejoresResultados()[0].vueltas, 11);
    EXPECT_EQ(ventana->BestPractices()->Modelo().rowCount(), 1);
}

TEST_F(VentanaMejoresTest, Top10SoloEnCarrerasDelGestorQueNoSonFinal)
{
    // A finished car is shown in white and the others in yellow; having just one finished lets the
    // test tell them apart.
    carrera.lista[1]->Finalizado = true;
    ventana->MostrarTop10(carrera.lista);
    EXPECT_FALSE(ventana->PageControl1->isTabVisible(TFrmListaVueltas::PagTop10));
    EXPECT_EQ(ventana->LVTop10->model()->rowCount(), 0);
    // The same cars now fill the list: the switch to a manager's race is the sole difference from
    // the empty list above.
    host.gestor = true;
    ventana->MostrarTop10(carrera.lista);
    EXPECT_TRUE(ventana->PageControl1->isTabVisible(TFrmListaVueltas::PagTop10));
    ASSERT_EQ(ventana->LVTop10->model()->rowCount(), 3);
    const QModelIndex segunda = ventana->LVTop10->model()->index(1, 1);
    EXPECT_EQ(segunda.data().toString(), QStringLiteral("Piloto 2"));
    EXPECT_EQ(segunda.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_EQ(ventana->LVTop10->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::yellow));
    // A final empties a list that was already filled, so old standings do not remain on show.
    host.final = 1;
    ventana->MostrarTop10(carrera.lista);
    EXPECT_EQ(ventana->LVTop10->model()->rowCount(), 0);
}

// The Top 10's time is each car's total time, in seconds, minutes or hours as the time format shows it, not the
// format itself.
TEST_F(VentanaMejoresTest, Top10ShowsEachCarsTotalTime)
{
    host.gestor = true;
    struct Caso {
        double segundos;
        const char *texto;
    };
    // The form follows the size of the time. 125.4 seconds is 2 minutes and 5.4, shown with
    // thousandths; 3725.1 is 1 hour, 2 minutes and 5.1, and from an hour on the fraction is
    // dropped.
    const Caso casos[] = {{45.678, "45.678"}, {125.4, "02:05.400"}, {3725.1, "01:02:05"}};
    for (const Caso &k : casos) {
        carrera.lista[0]->TotalTiempo = S(k.segundos);
        ventana->MostrarTop10(carrera.lista);
        EXPECT_EQ(ventana->LVTop10->model()->index(0, 3).data().toString(), QString::fromUtf8(k.texto)) << k.segundos;
    }
}

// The standings refresh on every passing: the row the operator picked stays picked and only its figures move.
TEST_F(VentanaMejoresTest, Top10KeepsThePickedRowAcrossPassings)
{
    host.gestor = true;
    ventana->MostrarTop10(carrera.lista);
    QTreeView *lista = ventana->LVTop10;
    // The current row and the selected rows are kept separately by the view, so both are set here
    // and both are checked after the refresh.
    lista->setCurrentIndex(lista->model()->index(1, 0));
    lista->selectionModel()->select(lista->model()->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The second car gains a lap while the others have none, yet it stays in row 1: the rows
    // follow the order of the list handed over and are not sorted by laps here.
    carrera.Vuelta(2, 9.5);
    ventana->MostrarTop10(carrera.lista);
    EXPECT_EQ(lista->model()->index(1, 2).data().toString(), QStringLiteral("1"));
    EXPECT_EQ(lista->currentIndex().row(), 1);
    EXPECT_TRUE(lista->selectionModel()->isRowSelected(1, {}));
    // A car that drops out of the standings takes its row; the others keep theirs.
    TListaCoches dos;
    // Same cars without the third, so row 2 goes and the picked row 1 must not lose its selection.
    dos << carrera.lista[0] << carrera.lista[1];
    ventana->MostrarTop10(dos);
    ASSERT_EQ(lista->model()->rowCount(), 2);
    EXPECT_EQ(lista->model()->index(1, 1).data().toString(), QStringLiteral("Piloto 2"));
    EXPECT_TRUE(lista->selectionModel()->isRowSelected(1, {}));
    EXPECT_TRUE(ventana->PageControl1->isTabVisible(TFrmListaVueltas::PagTop10));
}

// A passing changes few rows of the Top 10: the rows whose texts stay are kept as they are, and every row, kept or
// written again, is what a list made anew from the same cars shows.
TEST_F(VentanaMejoresTest, Top10KeepsTheRowsThatStay)
{
    host.gestor = true;
    // Taken once and used through all the steps, which requires the window to refill its model and
    // not to replace it.
    const FilasTextoModel &modelo = static_cast<const FilasTextoModel &>(*ventana->LVTop10->model());
    struct Paso {
        const char *que;
        std::function<void()> cambio;
        QList<bool> guardadas;  // per row: kept from the list before
    };
    // A separate list of the same cars: swapping or removing here leaves the race's own list
    // alone, while changes to a car are seen through both.
    TListaCoches orden = carrera.lista;
    // The steps build on one another, each starting from the rows the previous one left. A finish
    // changes a colour and no text, so the three rows count as kept; a swap rewrites the two rows
    // involved.
    const Paso pasos[] = {
        {"a lap of the second car", [&] { carrera.Vuelta(2, 30); }, {true, false, true}},
        {"a finish, its colour alone", [&] { carrera.lista[0]->Finalizado = true; }, {true, true, true}},
        {"a new name", [&] { carrera.lista[2]->SetNombre(QStringLiteral("Otro")); }, {true, true, false}},
        {"two cars change places", [&] { orden.swapItemsAt(0, 1); }, {false, false, true}},
        {"a car leaves", [&] { orden.removeLast(); }, {true, true}},
    };
    ventana->MostrarTop10(orden);
    for (const Paso &p : pasos) {
        // A copy of the list shares its rows with the model, which makes it possible to tell later
        // which of them were written again.
        const QList<FilaTexto> antes = modelo.Filas();
        p.cambio();
        ventana->MostrarTop10(orden);
        // A new window has no earlier rows to keep, so its list is the reference for what the
        // refreshed one must show.
        TFrmListaVueltas nueva(host, carrera.vueltas);
        nueva.MostrarTop10(orden);
        const QAbstractItemModel &referencia = *nueva.LVTop10->model();
        ASSERT_EQ(modelo.rowCount(), referencia.rowCount()) << p.que;
        ASSERT_EQ(p.guardadas.size(), modelo.rowCount()) << p.que;
        for (int r = 0; r < modelo.rowCount(); ++r) {
            // Tests for the same shared data, not for equal text: a row built again with identical
            // texts would fail where the table says it is kept.
            EXPECT_EQ(modelo.Filas()[r].isSharedWith(antes.value(r)), p.guardadas[r]) << p.que << " row " << r;
            for (int c = 0; c < modelo.columnCount(); ++c)
                for (const int rol : {int(Qt::DisplayRole), int(Qt::ForegroundRole)})
                    EXPECT_EQ(modelo.index(r, c).data(rol), referencia.index(r, c).data(rol))
                        << p.que << " row " << r << " column " << c;
        }
    }
}

TEST_F(VentanaMejoresTest, LaVentanaFlotanteSeCierraAcoplandose)
{
    TFrmBestLaps *b = ventana->BestLaps();
    EXPECT_TRUE(ventana->PageControl1->isTabVisible(TFrmListaVueltas::PagVueltasRapidas));
    // Undocking turns the list into a window of its own, and its page is hidden so that no empty
    // tab remains.
    b->Acoplar(false);
    EXPECT_TRUE(b->isWindow());
    EXPECT_FALSE(ventana->PageControl1->isTabVisible(TFrmListaVueltas::PagVueltasRapidas));
    // Closing the floating window docks it again instead of losing the list: it becomes a child
    // widget and its page returns.
    b->close();
    EXPECT_FALSE(b->isWindow());
    EXPECT_TRUE(b->Acoplada());
    EXPECT_TRUE(ventana->PageControl1->isTabVisible(TFrmListaVueltas::PagVueltasRapidas));
}

TEST_F(VentanaMejoresTest, CtrlRuedaCambiaLaFuente)
{
    QTreeView *l = ventana->BestLaps()->Lista;
    const int antes = l->font().pointSize();
    // 120 is one notch of a standard wheel, positive for up. With Ctrl held it enlarges the font
    // by one point.
    QWheelEvent arriba(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                       Qt::NoScrollPhase, false);
    // Sent to the viewport, the part of an item view that receives the wheel in use.
    QCoreApplication::sendEvent(l->viewport(), &arriba);
    EXPECT_EQ(l->font().pointSize(), antes + 1);
    QWheelEvent abajo(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(l->viewport(), &abajo);
    // The second notch down shows that the size also goes below the start: +1 - 1 - 1 = -1.
    QCoreApplication::sendEvent(l->viewport(), &abajo);
    EXPECT_EQ(l->font().pointSize(), antes - 1);
}

// The lists read from the database of the current circuit.
class VentanaMejoresBDTest : public VentanaMejoresTest {
protected:
    // The base constructor has already built the window, but it gets its database through the
    // host, so setting host.db here is early enough for the loads the tests start.
    VentanaMejoresBDTest()
    {
        host.db = db_.db();
        db_.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) VALUES (1, 'Ana'), (2, 'Bob')"));
        // Removes the classes the schema brings, so Touring is the one class there.
        db_.Exec(QStringLiteral("DELETE FROM CLASE"));
        db_.Exec(QStringLiteral("INSERT INTO CLASE (clase_id, nombre, orden) VALUES (10, 'Touring', 1)"));
        // The race date is stored as a count of days with the time as its fraction; eight decimals
        // keep the time of day well under a second.
        const double dia = platform::ToDayCount(QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
        db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id, fecha, duracion, "
                                "tipo_duracion, clase) VALUES (1, 0, 7, %1, 300, 0, 10)")
                     .arg(dia, 0, 'f', 8));
        // The two drivers lead in different lists: Bob has the faster lap, 19000 against 20000,
        // and Ana has more laps, 15 against 14. A list sorted by the wrong value would show it.
        for (auto [piloto, mejor, vueltas] : {std::tuple{1, 20000, 15}, std::tuple{2, 19000, 14}}) {
            db_.Exec(QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, clase, "
                                    "transponder) VALUES (%1, 0, %1, 10, '5')")
                         .arg(piloto));
            db_.Exec(QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, carrera_id, numero_vueltas, "
                                    "tiempo_total, tiempo_mejor) VALUES (%1, 1, %2, 300000, %3)")
                         .arg(piloto)
                         .arg(vueltas)
                         .arg(mejor));
        }
    }

    racedatatest::SchemaDatabase db_;
};

TEST_F(VentanaMejoresBDTest, CargarResultadosLlenaLasListasYLosRecordsDePista)
{
    // Period 0 has no starting limit, so the race of 2024 is found whatever today's date is.
    ventana->SeleccionarPeriodo(0);
    const FilasTextoModel &m = ventana->BestLaps()->Modelo();
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.index(0, 2).data().toString(), QStringLiteral("Bob"));
    EXPECT_EQ(m.index(0, 0).data().toString(), QStringLiteral("Touring"));
    // Ana's gap to Bob: 20 - 19 = 1 second.
    EXPECT_EQ(m.index(1, 5).data().toString(), QStringLiteral("+") + TiempoATexto(3, S(1)));
    // Race records in lime.
    EXPECT_EQ(m.index(0, 2).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
    ASSERT_EQ(host.records.size(), 2);
    EXPECT_EQ(host.records[0].tiempo, S(19));  // read from the records, not from cell texts
    EXPECT_EQ(ventana->BestPractices()->Modelo().rowCount(), 2);
    // In the best results the order is reversed: Bob is second, 15 - 14 = 1 lap behind.
    EXPECT_EQ(ventana->BestPractices()->Modelo().index(1, 7).data().toString(), QStringLiteral("+1 V"));
    EXPECT_EQ(ventana->BestLaps()->windowTitle(), QStringLiteral("TOP BEST LAP - Desde siempre"));
    EXPECT_TRUE(ventana->BestLaps()->Lista->isVisibleTo(ventana->BestLaps()));

    // The records menu on the best-laps list: no delete for a race record, periods shown without a meeting.
    ventana->BestLaps()->SeleccionarFila(0);
    ventana->PopupRecordsPopup(0);
    EXPECT_FALSE(ventana->Eliminar1->isVisible());
    EXPECT_TRUE(ventana->AccionesPeriodo[3]->isVisible());
    // With a meeting set, the period entries must disappear from the same menu that has just shown
    // them.
    host.prueba = 5;
    ventana->PopupRecordsPopup(1);
    EXPECT_FALSE(ventana->AccionesPeriodo[3]->isVisible());
}

TEST_F(VentanaMejoresBDTest, UnaCarreraDelGestorNoTocaLosRecordsDePista)
{
    host.gestor = true;
    // The same load as in the previous test. The window still lists both records, but in a
    // manager's race it does not pass them to the host as track records.
    ventana->SeleccionarPeriodo(0);
    EXPECT_EQ(ventana->BestLaps()->Modelo().rowCount(), 2);
    EXPECT_TRUE(host.records.isEmpty());
}

}  // namespace
