/*
 * Tests of the planner that orders the runs of an event's races, numbers them and chains their
 * start and end times. The fixture stores a class, races and runs in the test database, and Plan()
 * builds a planner over chosen races and generates it once. The tests then edit, move, reset or
 * store, and read back rows, column texts or the CARRERA table. Runs must be stored before Plan()
 * is called, since generating reads them from there. A run stored with a start and an end counts
 * as finished: in these plans it comes first and fixes when the rest begin.
 */
#include "PlanEvento.h"

#include "CampeonatoTestSupport.h"
#include "SqlDate.h"
#include "uDatosUtil.h"

#include <QDateTime>

using manager::TCarreraEvento;
using manager::TFilaPlan;
using manager::TPlanEvento;

namespace {

const QDate kDiaPlan(2024, 3, 2);

// A time on the plan's day as a day count, where 1.0 is 24 hours: 10:00 and 10:05 differ by
// 5/1440. The planner's event start and pause use the same unit.
double HoraPlan(int h, int m, int dias = 0) { return platform::ToDayCount(QDateTime(kDiaPlan.addDays(dias), QTime(h, m))); }

class PlanEvento : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        clase = Clase(QStringLiteral("GT"));
    }
    // A race of the class with its practice minutes.
    int Carrera(const QString &nombre, int entrenoMinutos = 0)
    {
        manager::TPrueba p(*datos);
        p.nombre = nombre;
        p.clase_id = clase;
        p.fecha = QDateTime(kDiaPlan, QTime(9, 0));
        p.Grabar();
        // Written by SQL after Grabar(), because the statement needs the id that storing gives the
        // race. Practice is in minutes, while a run's `duracion` is in seconds.
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET duracion_entreno=:e WHERE prueba_id=:p"),
                          {{QStringLiteral(":e"), entrenoMinutos}, {QStringLiteral(":p"), p.prueba_id}});
        return p.prueba_id;
    }
    // A run; `inicio`/`fin` day counts (0: none).
    int Serie(int prueba, int tipo, int grupo, int numero, int segundos = 300, int tipoDuracion = 0, double inicio = 0,
              double fin = 0)
    {
        // Group 1 gives the letter A, so type 0, group 1, number 1 reads "Manga A - 1". A type
        // other than 1, such as pre-qualifying 4, is described as a heat too.
        const QString d = QStringLiteral("%1 %2 - %3").arg(tipo == 1 ? QStringLiteral("Final") : QStringLiteral("Manga"),
                                                           manager::LetraManga(grupo))
                              .arg(numero);
        // A start or end of 0 is stored as NULL, which leaves the run unfinished. With duration
        // type 1 the value in `duracion` is a number of laps, from which no length in time
        // follows.
        return int(platform::SqlInsert(
            db(),
            QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera, grupo, numero_carrera, descripcion, duracion, "
                           "tipo_duracion, fecha, fecha_fin) VALUES (:p, :t, :g, :n, :d, :s, :td, :i, :f)"),
            {{QStringLiteral(":p"), prueba},
             {QStringLiteral(":t"), tipo},
             {QStringLiteral(":g"), grupo},
             {QStringLiteral(":n"), numero},
             {QStringLiteral(":d"), d},
             {QStringLiteral(":s"), segundos},
             {QStringLiteral(":td"), tipoDuracion},
             {QStringLiteral(":i"), inicio > 0 ? QVariant(inicio) : QVariant()},
             {QStringLiteral(":f"), fin > 0 ? QVariant(fin) : QVariant()}}));
    }
    std::unique_ptr<TPlanEvento> Plan(const QList<int> &pruebas, bool porGrupo = false, int pausaMinutos = 0)
    {
        // The settings go in before Regenerar(), which works from them. False orders the runs
        // afresh instead of following stored numbers. The pause is turned from minutes into days:
        // 5 minutes are 5/1440, about 0.00347.
        auto p = std::make_unique<TPlanEvento>(*datos);
        p->Pruebas = pruebas;
        p->PorGrupo = porGrupo;
        p->Mezclar = true;
        p->Pausa = pausaMinutos / 1440.0;
        p->InicioEvento = HoraPlan(10, 0);
        p->Regenerar(false);
        return p;
    }
    // Each row as one text: a day or heading row its text, a run "race/heat letter/run number".
    static QStringList Filas(const TPlanEvento &p, const QMap<int, QString> &nombres)
    {
        QStringList t;
        for (const TFilaPlan &f : p.Filas())
            t << (f.carrera ? QStringLiteral("%1/%2/%3")
                                  .arg(nombres.value(f.carrera->PruebaId), manager::LetraManga(f.carrera->Grupo))
                                  .arg(f.carrera->NumeroCarrera)
                            : f.texto);
        return t;
    }
    static QList<int> Numeros(const TPlanEvento &p)
    {
        QList<int> n;
        for (const TFilaPlan &f : p.Filas())
            if (f.carrera)
                n << f.carrera->Numeracion;
        return n;
    }
    QList<int> NumerosGuardados()
    {
        QList<int> n;
        platform::SqlQuery q(db(), QStringLiteral("SELECT numeracion FROM CARRERA ORDER BY numeracion"));
        q.Exec();
        while (q.Next())
            n << q.Value(0).toInt();
        return n;
    }
    static QString Columna(const TPlanEvento &p, int carreraId, int columna)
    {
        // The row is looked up by id at the moment of the call, because an edit or a move can give
        // the run another one.
        return p.Textos(p.FilaDeCarrera(carreraId)).value(columna);
    }
    int clase = 0;
};

TEST_F(PlanEvento, TwoMixedRacesInSerieOrderAlternateWithinEachRunNumber)
{
    const int a = Carrera(QStringLiteral("A")), b = Carrera(QStringLiteral("B"));
    for (int prueba : {a, b})
        for (int grupo = 1; grupo <= 3; ++grupo)
            for (int numero = 1; numero <= 2; ++numero)
                Serie(prueba, 0, grupo, numero);
    auto p = Plan({a, b});
    const QMap<int, QString> n{{a, QStringLiteral("A")}, {b, QStringLiteral("B")}};
    EXPECT_EQ(Filas(*p, n), (QStringList{manager::TextoFecha(QDate(2024, 3, 2)), QStringLiteral("Manga"), QStringLiteral("Serie # 1"),
                                         QStringLiteral("A/C/1"), QStringLiteral("A/B/1"), QStringLiteral("A/A/1"),
                                         QStringLiteral("B/C/1"), QStringLiteral("B/B/1"), QStringLiteral("B/A/1"),
                                         QStringLiteral("Serie # 2"), QStringLiteral("A/C/2"), QStringLiteral("A/B/2"),
                                         QStringLiteral("A/A/2"), QStringLiteral("B/C/2"), QStringLiteral("B/B/2"),
                                         QStringLiteral("B/A/2")}));
    // Two races with three groups of two runs make 12, sorted by run number, then race in list
    // order, then group from C down to A. Regenerar() itself stores the numbers;
    // GrabarNumeracion() is not called here.
    const QList<int> esperados{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(Numeros(*p), esperados);
    EXPECT_EQ(NumerosGuardados(), esperados) << "numbers are stored as they are given";

    // Not mixed: each race's runs together, the race list's order first.
    p->Mezclar = false;
    p->Pruebas = {b, a};
    p->Regenerar(false);
    // Rows 0 to 2 are the day, the stage and "Serie # 1", so mid(3, 6) begins at B's first run and
    // reaches into its second series before a run of A appears.
    const QStringList filas = Filas(*p, n);
    EXPECT_EQ(filas.mid(3, 6), (QStringList{QStringLiteral("B/C/1"), QStringLiteral("B/B/1"), QStringLiteral("B/A/1"),
                                            QStringLiteral("Serie # 2"), QStringLiteral("B/C/2"), QStringLiteral("B/B/2")}));
}

TEST_F(PlanEvento, GrupoOrderHeadsEachGroupOnceInDescendingOrder)
{
    const int r = Carrera(QStringLiteral("R"));
    Serie(r, 0, 1, 1);
    Serie(r, 0, 2, 1);
    Serie(r, 1, 1, 1);
    Serie(r, 1, 2, 1);
    // A pre-qualifying round comes before the heats, under a stage of its own.
    Serie(r, 4, 1, 1);
    auto p = Plan({r}, true);
    // The pre-qualifying run of type 4 is headed "Manga" like the heats, so that text stands at
    // rows 1 and 4: the run's type splits the stages, not the words of the heading.
    EXPECT_EQ(Filas(*p, {{r, QStringLiteral("R")}}),
              (QStringList{manager::TextoFecha(QDate(2024, 3, 2)), QStringLiteral("Manga"), QStringLiteral("Manga # A"),
                           QStringLiteral("R/A/1"), QStringLiteral("Manga"), QStringLiteral("Manga # B"),
                           QStringLiteral("R/B/1"), QStringLiteral("Manga # A"), QStringLiteral("R/A/1"),
                           QStringLiteral("Final"), QStringLiteral("Final # B"), QStringLiteral("R/B/1"),
                           QStringLiteral("Final # A"), QStringLiteral("R/A/1")}));
}

TEST_F(PlanEvento, TimesChainFromDurationsPracticeAndPause)
{
    // The duration shown is practice plus run: 2 min + 300 s = 07:00. The end takes in the pause,
    // so 10:00 + 7 + 5 gives 10:12, the next run's start. A run counted in laps shows 00:00 and
    // adds just the pause, 10:00 to 10:05. From one hour on the hours are written as well: 4500 s
    // is 01:15:00.
    struct Caso {
        const char *nombre;
        int entreno, pausa;
        QList<std::pair<int, int>> series;  // seconds, duration type
        QStringList duraciones, inicios, fines;
    } casos[] = {
        {"5 + 2 min, pause 5", 2, 5, {{300, 0}, {300, 0}},
         {"07:00", "07:00"}, {"10:00:00", "10:12:00"}, {"10:12:00", "10:24:00"}},
        {"laps: start plus pause", 2, 5, {{20, 1}, {300, 0}},
         {"00:00", "07:00"}, {"10:00:00", "10:05:00"}, {"10:05:00", "10:17:00"}},
        {"75 minutes", 0, 0, {{4500, 0}}, {"01:15:00"}, {"10:00:00"}, {"11:15:00"}},
    };
    for (const Caso &c : casos) {
        platform::SqlExec(db(), QStringLiteral("DELETE FROM CARRERA"));
        const int r = Carrera(QString::fromLatin1(c.nombre), c.entreno);
        QList<int> ids;
        for (int i = 0; i < c.series.size(); ++i)
            ids << Serie(r, 0, 1, i + 1, c.series[i].first, c.series[i].second);
        auto p = Plan({r}, false, c.pausa);
        for (int i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(Columna(*p, ids[i], TPlanEvento::ColumnaDuracion), c.duraciones[i]) << c.nombre << i;
            EXPECT_EQ(Columna(*p, ids[i], TPlanEvento::ColumnaInicio), c.inicios[i]) << c.nombre << i;
            EXPECT_EQ(Columna(*p, ids[i], TPlanEvento::ColumnaFin), c.fines[i]) << c.nombre << i;
        }
    }
}

TEST_F(PlanEvento, AnEditedStartPushesLaterUnfinishedRunsAndFinishedOnesKeepTheirTimes)
{
    const int r = Carrera(QStringLiteral("R"));
    const int hecha = Serie(r, 0, 1, 1, 300, 0, HoraPlan(9, 0), HoraPlan(9, 6));
    const int s2 = Serie(r, 0, 2, 1), s3 = Serie(r, 0, 3, 1), s4 = Serie(r, 0, 1, 2);
    auto p = Plan({r}, false, 1);
    // The finished run first; the others follow its end: s3, s2, s4.
    EXPECT_EQ(p->CarreraFila(p->FilaDeCarrera(hecha))->Numeracion, 1);
    // 09:06 is the stored end of the finished run, taken with no pause added and in place of the
    // 10:00 event start.
    EXPECT_EQ(Columna(*p, s3, TPlanEvento::ColumnaInicio), QStringLiteral("09:06:00"));
    // The dialog gives the run's own end; the pause follows it.
    p->EditarCarrera(p->FilaDeCarrera(s3), HoraPlan(11, 0), HoraPlan(11, 5));
    // A 5-minute run and its 1-minute pause take 6 minutes, so from 11:00 the chain goes 11:06,
    // 11:12, 11:18. The end given as 11:05 shows as 11:06 for the same reason.
    struct Caso {
        int id;
        const char *inicio, *fin;
    } casos[] = {{hecha, "09:00:00", "09:06:00"},
                 {s3, "11:00:00", "11:06:00"},
                 {s2, "11:06:00", "11:12:00"},
                 {s4, "11:12:00", "11:18:00"}};
    for (const Caso &c : casos) {
        EXPECT_EQ(Columna(*p, c.id, TPlanEvento::ColumnaInicio), QLatin1String(c.inicio)) << c.id;
        EXPECT_EQ(Columna(*p, c.id, TPlanEvento::ColumnaFin), QLatin1String(c.fin)) << c.id;
    }

    // The last run moved to 10:00 comes before the others; the finished run keeps its place and times.
    p->EditarCarrera(p->FilaDeCarrera(s4), HoraPlan(10, 0), HoraPlan(10, 5));
    EXPECT_EQ(Columna(*p, hecha, TPlanEvento::ColumnaInicio), QStringLiteral("09:00:00"));
    EXPECT_EQ(p->CarreraFila(p->FilaDeCarrera(hecha))->Numeracion, 1);
    EXPECT_EQ(p->CarreraFila(p->FilaDeCarrera(s4))->Numeracion, 2);
    EXPECT_LT(p->FilaDeCarrera(s4), p->FilaDeCarrera(s3));
    // s4 now ends at 10:06 with its pause, yet s3 stays at 11:00: earlier free time does not pull
    // an edited start forward.
    EXPECT_EQ(Columna(*p, s3, TPlanEvento::ColumnaInicio), QStringLiteral("11:00:00"));

    // A run reported as run shows its times and the finished mark.
    ASSERT_TRUE(p->ActualizarCarrera(s2, HoraPlan(13, 0), HoraPlan(13, 9)));
    EXPECT_TRUE(p->CarreraFila(p->FilaDeCarrera(s2))->Terminada);
    // 13:09 and not 13:10: no pause is added to the end of a finished run. An id outside the plan
    // makes ActualizarCarrera() return false, as checked below.
    EXPECT_EQ(Columna(*p, s2, TPlanEvento::ColumnaFin), QStringLiteral("13:09:00"));
    EXPECT_FALSE(p->ActualizarCarrera(99999, HoraPlan(13, 0), HoraPlan(13, 9)));
}

TEST_F(PlanEvento, RunsMoveOverHeadingsAndStayAtTheEnds)
{
    const int r = Carrera(QStringLiteral("R"));
    const int a1 = Serie(r, 0, 1, 1), b1 = Serie(r, 0, 2, 1), a2 = Serie(r, 0, 1, 2);
    auto p = Plan({r});
    // Rows: day, Manga, Serie # 1, B1, A1, Serie # 2, A2.
    ASSERT_EQ(p->FilaDeCarrera(a2), 6);
    // SubirCarrera() and BajarCarrera() return the run's new row, or -1 when nothing moves.
    EXPECT_EQ(p->SubirCarrera(p->FilaDeCarrera(b1)), -1) << "the first run stays";
    EXPECT_EQ(p->BajarCarrera(p->FilaDeCarrera(a2)), -1) << "the last run stays";
    EXPECT_EQ(p->SubirCarrera(2), -1) << "a heading is no run";
    // A2 steps over its own heading and trades places with A1. The headings are made again from
    // the new order, so "Serie # 1" stands twice, before B1 and before A1.
    const int nueva = p->SubirCarrera(p->FilaDeCarrera(a2));
    EXPECT_EQ(p->CarreraFila(nueva)->CarreraId, a2);
    EXPECT_EQ(p->CarreraFila(nueva)->Numeracion, 2);
    EXPECT_EQ(Filas(*p, {{r, QStringLiteral("R")}}),
              (QStringList{manager::TextoFecha(QDate(2024, 3, 2)), QStringLiteral("Manga"), QStringLiteral("Serie # 1"),
                           QStringLiteral("R/B/1"), QStringLiteral("Serie # 2"), QStringLiteral("R/A/2"),
                           QStringLiteral("Serie # 1"), QStringLiteral("R/A/1")}));
    // Dragging B1 and A1 before A2.
    p->MoverFilas({p->FilaDeCarrera(b1), p->FilaDeCarrera(a1)}, p->FilaDeCarrera(a2));
    EXPECT_EQ(Filas(*p, {{r, QStringLiteral("R")}}).filter(QStringLiteral("R/")),
              (QStringList{QStringLiteral("R/B/1"), QStringLiteral("R/A/1"), QStringLiteral("R/A/2")}));
    // Dropped below the last row: appended.
    p->MoverFilas({p->FilaDeCarrera(b1)}, int(p->Filas().size()));
    // A target equal to the row count is one past the last row, so B1 follows A1 and A2 and takes
    // number 3.
    EXPECT_EQ(p->CarreraFila(p->FilaDeCarrera(b1))->Numeracion, 3);
}

TEST_F(PlanEvento, ResetClearsUnfinishedRunsAndStoringKeepsNumbersAndStarts)
{
    const int r = Carrera(QStringLiteral("R"));
    const int s1 = Serie(r, 0, 3, 1), s2 = Serie(r, 0, 2, 1);
    const int hecha = Serie(r, 0, 1, 1, 300, 0, HoraPlan(9, 0), HoraPlan(9, 6));
    auto p = Plan({r});
    // Stores numbers and planned starts: the finished run is 1, s1 is 2 at 09:06 and s2 is 3 at
    // 09:11, five minutes later with no pause.
    p->GrabarNumeracion();
    auto guardada = [&](int id) {
        platform::SqlQuery q(db(), QStringLiteral("SELECT numeracion, fecha FROM CARRERA WHERE carrera_id=:c"));
        q.Bind(QStringLiteral(":c"), id).Exec();
        q.Next();
        return std::make_pair(q.Value(0).toInt(), q.Value(1).isNull() ? 0.0 : q.Value(1).toDouble());
    };
    EXPECT_EQ(guardada(s2).first, 3);
    // Day counts are doubles, so they are compared within 1e-6 of a day, less than a tenth of a
    // second.
    EXPECT_NEAR(guardada(s2).second, HoraPlan(9, 11), 1e-6);
    EXPECT_NEAR(guardada(hecha).second, HoraPlan(9, 0), 1e-6);

    // Opened again with the stored numbers: the same order and times.
    TPlanEvento otra(*datos);
    otra.Pruebas = {r};
    // This 08:00 must not show in the plan, because the finished run fixes where the others begin.
    otra.InicioEvento = HoraPlan(8, 0);
    otra.Regenerar(true);
    EXPECT_EQ(Columna(otra, s1, TPlanEvento::ColumnaInicio), QStringLiteral("09:06:00"));
    EXPECT_EQ(Columna(otra, s2, TPlanEvento::ColumnaInicio), QStringLiteral("09:11:00"));

    // Reset: the unfinished runs lose their stored start and are planned again; the finished one keeps its own.
    p->Reiniciar();
    EXPECT_EQ(guardada(hecha).first, 1);
    EXPECT_NEAR(guardada(hecha).second, HoraPlan(9, 0), 1e-6);
    // NULL in the table, read as 0.0, while the column shows a start again: Reiniciar() plans new
    // starts without storing them.
    EXPECT_EQ(guardada(s2).second, 0.0);
    EXPECT_EQ(Columna(*p, s1, TPlanEvento::ColumnaInicio), QStringLiteral("09:06:00"));

    // Without any finished run the first run starts with the event.
    platform::SqlExec(db(), QStringLiteral("UPDATE CARRERA SET fecha=NULL, fecha_fin=NULL"));
    p->InicioEvento = HoraPlan(14, 0);
    p->Reiniciar();
    ASSERT_NE(p->CarreraFila(3), nullptr);
    EXPECT_EQ(p->Textos(3).value(TPlanEvento::ColumnaInicio), QStringLiteral("14:00:00"));
}

TEST_F(PlanEvento, TheTimetableIsAnHtmlTableWithCrLfLines)
{
    const int r = Carrera(QStringLiteral("R <1>"), 2);
    Serie(r, 0, 1, 1);
    auto p = Plan({r}, false, 5);
    const QString html = p->Horarios({QStringLiteral("#"), QStringLiteral("Clase"), QStringLiteral("Carrera"),
                                      QStringLiteral("Serie"), QStringLiteral("Duración"), QStringLiteral("Inicio"),
                                      QStringLiteral("Fin")});
    // The whole text is compared, so CRLF line ends and the escaped race name are fixed here. The
    // colspan of 7 equals the number of headings passed in.
    EXPECT_EQ(html,
              QStringLiteral("<table>\r\n"
                             "<tr style=\"text-align: center; color: white; background-color: black\"><td>#</td><td>Clase</td>"
                             "<td>Carrera</td><td>Serie</td><td>Duración</td><td>Inicio</td><td>Fin</td></tr>\r\n"
                             "<tr><td colspan=7 style=\"text-align: left; color: white; background-color: blue;\">") +
                  manager::TextoFecha(QDate(2024, 3, 2)) +
              QStringLiteral("</td></tr>\r\n"
                             "<tr><td colspan=7 style=\"color: black; background-color: #B0B0FF;\">Manga</td></tr>\r\n"
                             "<tr><td colspan=7 style=\"color: black; background-color: #B0B0FF;\">Serie # 1</td></tr>\r\n"
                             "<tr><td>1</td><td>GT</td><td>R &lt;1&gt;</td><td>Manga A - 1</td><td>07:00</td>"
                             "<td>10:00:00</td><td>10:12:00</td></tr>\r\n"
                             "</table>\r\n"));
}

}  // namespace
