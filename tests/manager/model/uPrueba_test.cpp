/*
 * Exercises the records of a race meeting against a real database: races, championships, events,
 * entries, runs and results. The tests write through the objects or the shared data module, then
 * read back with plain SQL or a newly made object, so that a value left in memory cannot hide a
 * failed save. Many also change rows directly to reach states the objects would not produce, such
 * as out-of-range settings, an ended run or a refused insert. Captions, frequency conflicts and
 * folder names are checked as well, partly without any stored record.
 */
#include "uClases.h"
#include "CocheGrafico.h"
#include "ModeloCarreraTestSupport.h"
#include "SqlTransaction.h"
#include "uManga.h"
#include "uResultadoCarrera.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

using namespace manager;
using platform::SqlExec;

namespace {

using Registros = testsupport::ModeloCarrera;

}  // namespace

TEST_F(Registros, NewRaceWithoutChampionshipHasTheDefaults)
{
    TPrueba p(*datos);
    EXPECT_EQ(p.num_series_por_manga, 3);
    EXPECT_EQ(p.num_pilotos_series, 6);
    EXPECT_EQ(p.duracion_mangas, 5.0);
    EXPECT_EQ(p.duracion_finales, 10.0);
    EXPECT_EQ(p.duracion_entreno, 2.0);
    EXPECT_EQ(p.duracion_premangas, 5.0);
    EXPECT_EQ(p.num_pilotos_series_premangas, 8);
    EXPECT_EQ(p.Pilotos_acceso_directo_final, 4);
    EXPECT_TRUE(p.puntos_vuelta_solo_final);
    EXPECT_TRUE(p.desempate_resultados_tripleA);
    // The race has its identifier from construction, but its row number stays 0 until it is saved.
    EXPECT_FALSE(p.guid_code.isNull());
    EXPECT_EQ(p.prueba_id, 0);
}

TEST_F(Registros, RaceRoundTripAndLoadingRules)
{
    auto p = Prueba(QStringLiteral("  Copa  "));
    p->circuito = QStringLiteral("Pista O'Neil");
    p->duracion_finales = 7.5;
    p->Formato_final = false;
    p->series_final = 2;
    p->Grabar();
    // The object that loads the race below has made an identifier of its own, so loading must
    // replace it with this one.
    const QUuid guid = p->guid_code;

    TPrueba l(*datos);
    l.prueba_id = p->prueba_id;
    ASSERT_TRUE(l.Cargar());
    EXPECT_EQ(l.nombre, QStringLiteral("Copa"));
    EXPECT_EQ(l.circuito, QStringLiteral("Pista O'Neil"));
    EXPECT_EQ(l.duracion_finales, 7.5);
    EXPECT_EQ(l.series_final, 2);
    EXPECT_EQ(l.guid_code, guid);
    // Saving a race that already has a row updates it and adds no second one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 1);

    struct Caso {
        const char *sql;
        std::function<void(const TPrueba &)> comprobar;
    };
    // The cases share one row and run in order, so a column keeps its value until a later case
    // sets it: formato_carrera=7 stays until the second case writes 0. Loading corrects the object
    // it fills. For num_qualifies a 0 becomes 5 or 2 depending on the formats, and in the last
    // case a 4 becomes 1.
    const Caso casos[] = {
        {"UPDATE PRUEBA SET formato_carrera=7", [](const TPrueba &r) { EXPECT_EQ(r.formato_carrera, 0); }},
        {"UPDATE PRUEBA SET formato_carrera=0, Formato_Final=1, Series_final=5, Series_final_puntuan=1",
         [](const TPrueba &r) {
             // With Formato_final set the number of finals runs is fixed at 3, so the stored 5 is
             // ignored, and the runs that count are raised from 1 to 2.
             EXPECT_TRUE(r.Formato_final);
             EXPECT_EQ(r.series_final, 3);
             EXPECT_EQ(r.series_final_puntuan, 2);
         }},
        {"UPDATE PRUEBA SET Formato_Final=0, Series_final=0, Series_mangas_puntuan=0",
         [](const TPrueba &r) {
             // Without that format at least one run is needed, so a stored 0 is read as 1 for the
             // finals and for the counting heats.
             EXPECT_EQ(r.series_final, 1);
             EXPECT_EQ(r.series_mangas_puntuan, 1);
         }},
        {"UPDATE PRUEBA SET formato_carrera=1, formato_mangas=2, num_qualifies=0",
         [](const TPrueba &r) { EXPECT_EQ(r.num_qualifies, 5); }},
        {"UPDATE PRUEBA SET formato_carrera=4, formato_mangas=1, num_qualifies=0",
         [](const TPrueba &r) { EXPECT_EQ(r.num_qualifies, 2); }},
        {"UPDATE PRUEBA SET formato_carrera=3, formato_mangas=2, num_qualifies=4",
         [](const TPrueba &r) { EXPECT_EQ(r.num_qualifies, 1); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.sql);
        SqlExec(db(), QString::fromLatin1(c.sql));
        TPrueba r(*datos);
        r.prueba_id = p->prueba_id;
        ASSERT_TRUE(r.Cargar());
        c.comprobar(r);
    }
}

TEST_F(Registros, ChampionshipRoundTripAndItsRaces)
{
    TCampeonato c;
    c.nombre = QStringLiteral("Liga");
    c.clase_id = 7;
    c.num_series_por_manga = 4;
    c.puntos_vuelta_rapida = 2;
    c.color = platform::clRed;
    c.Grabar(db());
    ASSERT_GT(c.campeonato_id, 0);

    TCampeonato l;
    ASSERT_TRUE(l.Cargar(db(), c.campeonato_id));
    EXPECT_EQ(l.nombre, QStringLiteral("Liga"));
    EXPECT_EQ(l.num_series_por_manga, 4);
    EXPECT_EQ(l.color, platform::clRed);
    EXPECT_EQ(l.guid_code, c.guid_code);

    // An unknown format falls back to 0 and an unreadable colour to the default one. The same
    // object is loaded again, so the red it held must be overwritten.
    SqlExec(db(), QStringLiteral("UPDATE CAMPEONATO SET formato_carrera=9, color='no colour'"));
    ASSERT_TRUE(l.Cargar(db(), c.campeonato_id));
    EXPECT_EQ(l.formato_carrera, 0);
    EXPECT_EQ(l.color, platform::clBtnFace);
    EXPECT_EQ(l.Carpeta(), QStringLiteral("/Liga"));  // class 7 is not in the list

    // A race of the championship copies its settings and keeps its class and championship on save.
    auto p = Prueba(QStringLiteral("R1"), &l);
    EXPECT_EQ(p->num_series_por_manga, 4);
    EXPECT_EQ(p->puntos_vuelta_rapida, 2);
    // The row's class and the object's championship are both spoilt on purpose. Saving restores
    // them from the championship the race was created with, so class 7 returns and 555 is never
    // stored.
    SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET clase_id=99"));
    p->campeonato_id = 555;
    p->Grabar();
    TPrueba r(*datos);
    r.prueba_id = p->prueba_id;
    ASSERT_TRUE(r.Cargar());
    EXPECT_EQ(r.campeonato_id, c.campeonato_id);
    EXPECT_EQ(r.clase_id, 7);
    EXPECT_EQ(r.NombreCampeonato, QStringLiteral("Liga"));
}

TEST_F(Registros, CompararPuntosPruebaPutsTheLowestAndLaterFirst)
{
    std::vector<TPuntosPrueba> v{{10, 0, 0, false}, {5, 0, 1, false}, {5, 0, 3, false}};
    // A stable sort would leave equal elements in their order, index 1 before 3. Finding 3 first
    // shows that the comparison itself breaks the tie on points by the higher index.
    std::stable_sort(v.begin(), v.end(), [](const TPuntosPrueba &a, const TPuntosPrueba &b) { return CompararPuntosPrueba(a, b) < 0; });
    EXPECT_EQ(v[0].Indice, 3);
    EXPECT_EQ(v[1].Indice, 1);
    EXPECT_EQ(v[2].Indice, 0);
}

TEST_F(Registros, EventGetsItsGuidOnceAndKeepsTheOrder)
{
    auto a = Prueba(QStringLiteral("A"));
    auto b = Prueba(QStringLiteral("B"));
    TEvento e(*datos);
    e.nombre = QStringLiteral("Dia");
    e.Pruebas = {{QStringLiteral("A"), a->prueba_id}, {QStringLiteral("B"), b->prueba_id}};
    e.Grabar();
    const QUuid id = e.evento_id;
    ASSERT_FALSE(id.isNull());
    // Race B now comes first. The second save must rewrite the order of the links and keep the
    // event's row and identifier, so A moves to place 2.
    e.Pruebas = {e.Pruebas[1], e.Pruebas[0]};
    e.Grabar();
    EXPECT_EQ(e.evento_id, id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO")), 1);

    TEvento l(*datos);
    ASSERT_TRUE(l.Cargar(id.toString()));
    ASSERT_EQ(l.Pruebas.size(), 2);
    EXPECT_EQ(l.Pruebas[0].second, b->prueba_id);
    EXPECT_EQ(Count(QStringLiteral("SELECT orden FROM EVENTO_PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), a->prueba_id}}), 2);

    // The race holds no event name of its own here; it finds the event through the stored link.
    TPrueba r(*datos);
    r.prueba_id = a->prueba_id;
    ASSERT_TRUE(r.Cargar());
    EXPECT_EQ(r.NombreEvento(), QStringLiteral("Dia"));

    // Deleting the event asks once per race; No keeps the races.
    testsupport::ScriptedPrompt respuestas({platform::Button::No, platform::Button::No});
    l.Eliminar();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO_PRUEBA")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 2);
}

TEST_F(Registros, RunRowIsReusedAndMinutesStoredAsSeconds)
{
    auto p = Prueba(QStringLiteral("R"));
    TManga m(*p, 0, 2);
    TSerie *s = m.AnadirSerie(1);
    s->duracion = 5;
    s->InsertarCarrera();
    ASSERT_GT(s->carrera_id, 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT duracion FROM CARRERA WHERE carrera_id=:c"), {{QStringLiteral(":c"), s->carrera_id}}), 300);

    // A second object for the same heat and run stands for the screen being opened again. It must
    // find the stored row and update it instead of adding another.
    TManga otra(*p, 0, 2);
    TSerie *t = otra.AnadirSerie(1);
    // 2.51 minutes are 150.6 seconds, which must be stored as the whole number 151.
    t->duracion = 2.51;
    t->InsertarCarrera();
    EXPECT_EQ(t->carrera_id, s->carrera_id);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT typeof(duracion)='integer' AND duracion=151 FROM CARRERA")), 1);
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT descripcion FROM CARRERA")).toString(),
              QStringLiteral("Manga B - Serie 1"));
}

TEST_F(Registros, MoverSlotShiftsTheOthersBothWays)
{
    auto p = Prueba(QStringLiteral("R"));
    TListaInscripciones lista;
    for (int i = 1; i <= 6; ++i)
        lista.append(Inscribir(p->prueba_id, Piloto(QStringLiteral("P%1").arg(i)), 1, 1, i));
    // The slots are read through new objects because the list's own objects may not show what was
    // stored for the others.
    auto huecos = [&] {
        std::vector<int> v;
        for (TInscripcion *e : lista) {
            TInscripcion l;
            l.inscripcion_id = e->inscripcion_id;
            l.prueba_id = e->prueba_id;
            l.Cargar(db());
            v.push_back(l.GetSlot(1));
        }
        return v;
    };
    // The second entry goes from slot 2 to 5. Its new slot is saved first, then MoverSlot receives
    // the old slot and shifts the others: 3, 4 and 5 become 2, 3 and 4, while 1 and 6 stay.
    TInscripcion *movida = lista[1];
    movida->SetSlot(1, 5);
    movida->Grabar(db());
    datos->MoverSlot(lista, 1, 1, 2, movida);
    EXPECT_EQ(huecos(), (std::vector<int>{1, 5, 2, 3, 4, 6}));

    // On the way back the entries in slots 2, 3 and 4 move up by one to close the gap at 5.
    movida->SetSlot(1, 2);
    movida->Grabar(db());
    datos->MoverSlot(lista, 1, 1, 5, movida);
    EXPECT_EQ(huecos(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(Registros, FirstRunOrdersEveryEntryAt1000)
{
    auto p = Prueba(QStringLiteral("R"));
    TManga m(*p, 0, 1);
    m.Inscripciones.append(Inscribir(p->prueba_id, Piloto(QStringLiteral("A"))));
    m.Inscripciones.append(Inscribir(p->prueba_id, Piloto(QStringLiteral("B"))));
    TSerie *s1 = m.AnadirSerie(1);
    TSerie *s2 = m.AnadirSerie(2);
    // The result belongs to run 1. It must not affect the order for run 1 itself, which has no run
    // before it, but it decides the order for run 2.
    Resultado(m.Inscripciones[1]->inscripcion_id, 0, 1, 1, 1);

    platform::SqlQuery q = datos->OrdenResultadoAnterior(1, *s1);
    int filas = 0;
    while (q.Next()) {
        // 1000 is the place given to an entry without an earlier result, which sorts it behind
        // those that have one.
        EXPECT_EQ(q.Value(0).toInt(), 1000);
        ++filas;
    }
    EXPECT_EQ(filas, 2);

    platform::SqlQuery q2 = datos->OrdenResultadoAnterior(1, *s2);
    ASSERT_TRUE(q2.Next());
    EXPECT_EQ(q2.Value(1).toInt(), m.Inscripciones[1]->inscripcion_id);
    EXPECT_EQ(q2.Value(0).toInt(), 1);
    ASSERT_TRUE(q2.Next());
    EXPECT_EQ(q2.Value(0).toInt(), 1000);
}

// Alone, or with its statements prepared once in the caller's transaction, as a list of positions stores them.
TEST_F(Registros, GrabarPosicionStoresPointsAndZeroForADisqualifiedFinalist)
{
    auto p = Prueba(QStringLiteral("R"));
    const int tablaId = datos->CrearPuntuacion(QStringLiteral("T"), 3);
    datos->GrabarPuntosPosicion(tablaId, 1, 20);
    datos->GrabarPuntosPosicion(tablaId, 2, 15);
    for (const bool preparada : {false, true}) {
        SCOPED_TRACE(preparada ? "prepared in a transaction" : "alone");
        // Each pass uses a new entry, so points stored by the first pass cannot satisfy the checks
        // of the second.
        TInscripcion *e = Inscribir(p->prueba_id, Piloto(preparada ? QStringLiteral("B") : QStringLiteral("A")));
        std::optional<platform::SqlTransaction> transaccion;
        std::unique_ptr<TEscrituraInscripciones> escritura;
        if (preparada) {
            // The transaction is opened before the statements are prepared, and the statements are
            // released before the commit at the end of the pass. In the pass without a transaction
            // the pointer stays null and GrabarPosicion writes on its own.
            transaccion.emplace(db());
            escritura = std::make_unique<TEscrituraInscripciones>(db());
        }
        TClasificacionPuntos tabla;
        tabla.Cargar(db(), tablaId);
        auto puntos = [&](const char *columna) {
            return Count(QStringLiteral("SELECT %1 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i").arg(QLatin1String(columna)),
                         {{QStringLiteral(":i"), e->inscripcion_id}});
        };

        TResultadoCarrera r;
        r.inscripcion_id = e->inscripcion_id;
        r.tipo_carrera = 1;
        // With a null table the points must come from the stored one named by tablaId, and the
        // outcome has to be the same.
        const TClasificacionPuntos *tablas[] = {&tabla, nullptr};
        for (const TClasificacionPuntos *t : tablas) {
            SCOPED_TRACE(t ? "table given" : "stored table");
            r.descalificado = false;
            datos->GrabarPosicion(r, t, 2, -1, 3, *e, 1, tablaId, escritura.get());
            // Place 1 is worth 20 and the 3 extra points make 23. Place 2 within the group is
            // worth 15, and with the same 3 that gives 18.
            EXPECT_EQ(r.puntos, 23);
            EXPECT_EQ(puntos("puntos"), 23);
            EXPECT_EQ(puntos("posicion_final"), 1);
            EXPECT_EQ(puntos("puntos_grupo"), 18);
            EXPECT_EQ(e->puntos, 23);

            // A disqualified finalist keeps the place passed in, here 2, but scores nothing,
            // neither overall nor in the group. The flag is reset at the top of the loop because
            // the same result object is used again.
            r.descalificado = true;
            datos->GrabarPosicion(r, t, 2, -1, 3, *e, 2, tablaId, escritura.get());
            EXPECT_EQ(r.puntos, 0);
            EXPECT_EQ(puntos("puntos"), 0);
            EXPECT_EQ(puntos("puntos_grupo"), 0);
            EXPECT_EQ(puntos("posicion_final"), 2);
        }

        // A finalist without a result: no place and no points, none of those stored before either.
        r.descalificado = false;
        // Points are stored first, so that the next call, with place 0, has something to erase.
        datos->GrabarPosicion(r, &tabla, 2, -1, 3, *e, 1, tablaId, escritura.get());
        ASSERT_EQ(puntos("puntos"), 23);
        datos->GrabarPosicion(r, &tabla, 2, -1, 3, *e, 0, tablaId, escritura.get());
        EXPECT_EQ(r.puntos, 0);
        EXPECT_EQ(e->puntos, 0);
        EXPECT_EQ(e->posicion_final, 0);
        for (const char *columna : {"puntos", "posicion_final", "puntos_grupo", "posicion_grupo"})
            EXPECT_EQ(puntos(columna), 0) << columna;

        // Heats store only the positions.
        datos->GrabarPosicion(r, nullptr, 0, 0, 0, *e, 4, tablaId, escritura.get());
        EXPECT_EQ(puntos("posicion_manga"), 4);
        EXPECT_EQ(puntos("posicion_para_final"), 4);
        escritura.reset();
        if (transaccion)
            transaccion->Commit();
        // Read again after the commit, to show that the values outlast the transaction.
        EXPECT_EQ(puntos("posicion_manga"), 4);
    }
}

// A run is done when the timing program has ended it since it last started it, with its result rows; the blank
// rows of a launched run and the live standings of a running final do not make it done.
TEST_F(Registros, ARunIsDoneOnceItEndedWithItsResults)
{
    auto p = Prueba(QStringLiteral("R"));
    TManga m(*p, 1, 1);
    m.Inscripciones.append(Inscribir(p->prueba_id, Piloto(QStringLiteral("A"))));
    m.Inscripciones.append(Inscribir(p->prueba_id, Piloto(QStringLiteral("B"))));
    TSerie *s = m.AnadirSerie(1);
    s->InsertarCarrera();
    const double dia = 45000;  // a day count; an hour is 1/24
    // In an open race the run counts as done when its end is not before its start and it has rows,
    // even rows without laps. An end one hour before a new start does not count. In a closed race
    // the times are ignored and at least some laps are needed.
    struct Caso {
        const char *caso;
        QVariant inicio, fin;
        int vueltas;  // -1: no rows, 0: blank rows
        bool cerrada, terminada;
    } casos[] = {
        {"launched, blank rows", dia, QVariant(), 0, false, false},
        {"running final with its live standings", dia, QVariant(), 12, false, false},
        {"ended with results", dia, dia + 1.0 / 24, 12, false, true},
        {"ended, nobody did a lap", dia, dia + 1.0 / 24, 0, false, true},
        {"started again after its end", dia + 2.0 / 24, dia + 1.0 / 24, 12, false, false},
        {"final built again: its results went", dia, dia + 1.0 / 24, -1, false, false},
        {"closed race, results typed in", dia, QVariant(), 12, true, true},
        {"closed race, blank rows", dia, dia + 1.0 / 24, 0, true, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        // The flag is set on the object only and not saved; the run reaches it through its heat's
        // race.
        p->cerrada = c.cerrada;
        SqlExec(db(), QStringLiteral("UPDATE CARRERA SET fecha=:i, fecha_fin=:f WHERE carrera_id=:c"),
                {{QStringLiteral(":i"), c.inicio}, {QStringLiteral(":f"), c.fin}, {QStringLiteral(":c"), s->carrera_id}});
        // Rows of the previous case are removed first. A lap count of -1 then adds none, while 0
        // adds blank ones.
        datos->BorrarResultadosSerie(*s);
        for (int i = 0; c.vueltas >= 0 && i < int(m.Inscripciones.size()); ++i)
            Fila(m.Inscripciones[i]->inscripcion_id, 1, 1, 1, i + 1, c.vueltas, c.vueltas > 0 ? 300000 : 0, c.vueltas > 0 ? 20000 : 0);
        EXPECT_EQ(datos->SerieTerminada(*s), c.terminada);
        // The race's runs read at once judge the run as it is judged alone.
        const auto terminadas = datos->CarrerasTerminadas(p->prueba_id);
        ASSERT_EQ(terminadas.size(), 1u);
        // Both calls here know the race only by its number, so they are compared with each other
        // and not with the expected value, which also depends on the unsaved closed flag.
        EXPECT_EQ(terminadas.at({1, 1, 1}), datos->CarreraTerminada(p->prueba_id, 1, 1, 1));
        const manager::TEstadoCarreras estado = datos->EstadoCarreras(p->prueba_id);
        // This overload judges from the state read in one go, but it still gets the run object and
        // so sees the closed flag.
        EXPECT_EQ(datos->SerieTerminada(*s, estado), c.terminada);
        EXPECT_EQ(estado.Carreras.at({1, 1, 1}).carrera_id, s->carrera_id);
    }
}

// Blank rows for a run handed over again take away the end it had.
TEST_F(Registros, BlankRowsOfARunClearItsEnd)
{
    auto p = Prueba(QStringLiteral("R"));
    TManga m(*p, 1, 2);
    m.Inscripciones.append(Inscribir(p->prueba_id, Piloto(QStringLiteral("A"))));
    TSerie *s = m.AnadirSerie(1);
    s->InsertarCarrera();
    SqlExec(db(), QStringLiteral("UPDATE CARRERA SET fecha=45000, fecha_fin=45000.5 WHERE carrera_id=:c"),
            {{QStringLiteral(":c"), s->carrera_id}});
    Fila(m.Inscripciones[0]->inscripcion_id, 1, 2, 1, 1, 0, 0, 0);
    // An ended run with a row is done even without laps, so the check after the reset proves that
    // the end was removed.
    ASSERT_TRUE(datos->SerieTerminada(*s));
    datos->ReiniciarResultadosSerie(*s);
    EXPECT_FALSE(datos->SerieTerminada(*s));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA WHERE fecha_fin IS NULL")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE numero_vueltas=0")), 1);
}

TEST_F(Registros, ResultRowIsReplacedAndAFailedInsertKeepsTheOldOne)
{
    auto p = Prueba(QStringLiteral("R"));
    TInscripcion *e = Inscribir(p->prueba_id, Piloto(QStringLiteral("A")));
    TResultadoCarrera r;
    r.inscripcion_id = e->inscripcion_id;
    r.numero_carrera = 1;
    r.grupo = 1;
    r.numero_vueltas = 12;
    // Times are held as fractions of a day and stored in whole milliseconds: 61.2345 seconds are
    // 61234.5 ms, stored as 61235.
    r.tiempo_total = 61.2345 / 86400.0;
    r.descalificado = true;
    r.Grabar(db());
    // The second save must replace the first row, not add to it.
    r.Grabar(db());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT tiempo_total FROM RESULTADO_CARRERA")), 61235);
    EXPECT_EQ(Count(QStringLiteral("SELECT descalificado FROM RESULTADO_CARRERA")), 1);

    platform::SqlQuery q = datos->SQLResultadosSerie(0, p->prueba_id, 1, 1);
    ASSERT_TRUE(q.Next());
    TResultadoCarrera l;
    l.LeerRegistro(q);
    EXPECT_EQ(l.numero_vueltas, 12);
    EXPECT_EQ(DiasAMs(l.tiempo_total), 61235);
    EXPECT_EQ(l.Titulo, QStringLiteral("A"));
    EXPECT_EQ(l.NombreManga, QStringLiteral("Manga A"));

    // The trigger refuses each new row. If the old row were removed outside a common transaction,
    // it would be lost here; the 12 laps must survive the failed save.
    SqlExec(db(), QStringLiteral("CREATE TRIGGER falla BEFORE INSERT ON RESULTADO_CARRERA BEGIN SELECT RAISE(ABORT, 'full'); END"));
    r.numero_vueltas = 99;
    EXPECT_THROW(r.Grabar(db()), platform::SqlError);
    EXPECT_EQ(Count(QStringLiteral("SELECT numero_vueltas FROM RESULTADO_CARRERA")), 12);
}

TEST_F(Registros, EntryKeepsQuotesAndItsStages)
{
    auto p = Prueba(QStringLiteral("R"));
    TInscripcion e;
    e.prueba_id = p->prueba_id;
    e.piloto_id = Piloto(QStringLiteral("A"));
    e.transponder = QStringLiteral("12'3");
    e.transponder_alias = QStringLiteral("O'Neil");
    e.Grabar(db());
    ASSERT_GT(e.inscripcion_id, 0);
    // An entry without any heat gets no row in INSCRIPCION_MANGA; the stages written next are not
    // adjacent, to show that the gap between them does no harm.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA")), 0);
    e.SetManga(0, 2);
    e.SetManga(5, 3);
    e.SetSlot(5, 4);
    e.Grabar(db());

    TInscripcion l;
    l.inscripcion_id = e.inscripcion_id;
    l.prueba_id = e.prueba_id;
    l.Cargar(db());
    EXPECT_EQ(l.transponder_alias, QStringLiteral("O'Neil"));
    EXPECT_EQ(l.TransponderVisible(), QStringLiteral("O'Neil"));
    EXPECT_EQ(l.GetManga(5), 3);
    EXPECT_EQ(l.GetSlot(5), 4);
    EXPECT_EQ(l.GetManga(0), 2);
    // One number checks two columns: heat 3 times 10 plus slot 4 gives 34.
    EXPECT_EQ(Count(QStringLiteral("SELECT q5*10+dorsalq5 FROM INSCRIPCION_PRUEBA")), 34);

    // Stage lists grow to the highest stage written; reading past them gives 0.
    TInscripcion v;
    v.SetManga(2, 1);
    EXPECT_EQ(v.GetManga(5), 0);
    v.SetSlot(4, 9);
    // A slot written for stage 4 does not raise this count above 3, which matches stages 0 to 2
    // covered by the heat written first.
    EXPECT_EQ(v.NumEtapas(), 3);
    EXPECT_EQ(v.GetSlot(4), 9);
}

TEST_F(Registros, TeamEntryLoadsItsMembersWithTheirTeamTransponders)
{
    auto p = Prueba(QStringLiteral("R"));
    const int equipo = Piloto(QStringLiteral("Team"));
    const int ana = Piloto(QStringLiteral("Ana"));
    const int bob = Piloto(QStringLiteral("Bob"));
    const int otro = Piloto(QStringLiteral("Other team"));
    SqlExec(db(), QStringLiteral("UPDATE PILOTO SET es_equipo=1, transponder='900' WHERE piloto_id IN (:e, :o)"),
            {{QStringLiteral(":e"), equipo}, {QStringLiteral(":o"), otro}});
    // Ana has a transponder of her own, 1, but in the team she must show the 77 of the membership
    // row, without its blanks. Bob's missing value stays empty.
    SqlExec(db(), QStringLiteral("UPDATE PILOTO SET transponder='1' WHERE piloto_id=:a"), {{QStringLiteral(":a"), ana}});
    // Rows with member 0 are skipped; two teams that hold each other load once each, without end.
    SqlExec(db(), QStringLiteral("INSERT INTO PILOTO_EQUIPO (id_equipo, id_miembro, transponder) VALUES "
                                 "(:e, :a, ' 77 '), (:e, 0, '5'), (:e, :b, NULL), (:e, :o, '88'), (:o, :e, '99')"),
            {{QStringLiteral(":e"), equipo}, {QStringLiteral(":a"), ana}, {QStringLiteral(":b"), bob},
             {QStringLiteral(":o"), otro}});

    struct Caso {
        const char *nombre;
        int piloto;
        QStringList miembros;  // name=transponder
    };
    const Caso casos[] = {
        {"team", equipo, {"Ana=77", "Bob=", "Other team=88"}},
        {"single driver", ana, {}},
    };
    for (const Caso &c : casos) {
        TInscripcion e;
        e.prueba_id = p->prueba_id;
        e.piloto_id = c.piloto;
        e.Grabar(db());
        TInscripcion l;
        l.inscripcion_id = e.inscripcion_id;
        l.prueba_id = e.prueba_id;
        l.Cargar(db());
        QStringList miembros;
        for (const auto &m : l.Miembros)
            miembros << m->Nombre + QLatin1Char('=') + m->Transponder;
        EXPECT_EQ(miembros, c.miembros) << c.nombre;
        if (c.piloto == equipo) {
            ASSERT_EQ(l.Miembros.size(), 3u);
            // The team loads the other team, which in turn loads the first one as its member with
            // transponder 99. There the loading stops, as that team is already on the way down, so
            // its own list stays empty.
            const auto &otroEquipo = *l.Miembros[2];
            EXPECT_TRUE(otroEquipo.EsEquipo);
            ASSERT_EQ(otroEquipo.Miembros.size(), 1u) << "the other team holds this one";
            EXPECT_EQ(otroEquipo.Miembros[0]->Transponder, QStringLiteral("99"));
            EXPECT_TRUE(otroEquipo.Miembros[0]->Miembros.empty()) << "a team already being loaded is not entered again";
        }
    }
}

TEST_F(Registros, CaptionsOfHeatsFinalsAndRuns)
{
    TPrueba p(*datos);
    // The finals of the ladder are numbered through, and the letter starts again with each round:
    // 3 is the second semifinal, while 8 is an A again.
    EXPECT_EQ(NombreFinalEscalera(1), QStringLiteral("Final"));
    EXPECT_EQ(NombreFinalEscalera(3), QStringLiteral("Semifinal B"));
    EXPECT_EQ(NombreFinalEscalera(8), QStringLiteral("16avos A"));
    EXPECT_EQ(NombreSerie(p, 0, 2, 2), QStringLiteral("Manga B - Serie 2"));
    // A heat's caption names its run, but a final's does so only once Formato_final is set.
    EXPECT_EQ(NombreSerie(p, 1, 1, 1), QStringLiteral("Final A"));
    p.Formato_final = true;
    EXPECT_EQ(NombreSerie(p, 1, 1, 1), QStringLiteral("Final A - Serie 1"));
    TManga m(p, 4, 3);
    EXPECT_EQ(m.NombreFichero(), QStringLiteral("Preclasificacion C"));
}

TEST_F(Registros, FrequencyConflictMarksTheLaterEntryOnly)
{
    TPrueba p(*datos);
    TManga m(p, 0, 1);
    TInscripcion a, b, c;
    a.nombre = QStringLiteral("A");
    a.frecuencia = 27;
    b.nombre = QStringLiteral("B");
    b.frecuencia = 35;
    c.nombre = QStringLiteral("C");
    c.frecuencia = 27;
    // The order in this list decides which of two entries counts as the later one, and so which is
    // marked.
    m.Inscripciones << &a << &b << &c;
    TLineasConflicto lineas;
    m.ConflictosFrecuencia(lineas);
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_EQ(lineas[0].second, &c);
    // The name is padded to a fixed width, followed by the frequency and, in brackets, the entry
    // it clashes with.
    EXPECT_TRUE(lineas[0].first.startsWith(QStringLiteral("C                             : 27 (A)")));
    EXPECT_FALSE(a.Conflicto);
    EXPECT_TRUE(c.Conflicto);
    // The earlier entry is not marked, but it shares the other's colour so that the pair can be
    // recognised.
    EXPECT_EQ(a.ColorConflictoFrecuencia, c.ColorConflictoFrecuencia);
    EXPECT_NE(a.ColorConflictoFrecuencia, 0);
}

TEST_F(Registros, RunResultsGoToTheChartCarOfTheSameName)
{
    auto p = Prueba(QStringLiteral("R"));
    TInscripcion *e = Inscribir(p->prueba_id, Piloto(QStringLiteral("Ana")));
    Resultado(e->inscripcion_id, 0, 1, 1, 2, 14);
    // The run number is written straight into the result row; no CARRERA row is created for it, so
    // the loading has to work from the results alone.
    SqlExec(db(), QStringLiteral("UPDATE RESULTADO_CARRERA SET carrera_id=5, tiempo_mejor=25500, vuelta_mejor=3"));
    TListaCoches coches;
    // The list takes ownership of the cars and hands back plain pointers, which are valid only
    // while the list keeps them. Bea comes first, so a match by position would fill the wrong car.
    TCoche *otro = coches.InsertarCoche(std::make_unique<TCoche>(1, QStringLiteral("Bea")));
    TCoche *ana = coches.InsertarCoche(std::make_unique<TCoche>(2, QStringLiteral("Ana")));
    ana->SetNombreVisible(QStringLiteral("Ana"));
    otro->SetNombreVisible(QStringLiteral("Bea"));
    datos->CargarResultadosCoches(5, coches);
    EXPECT_EQ(ana->Posicion, 2);
    EXPECT_EQ(ana->Vueltas, 14);
    EXPECT_EQ(DiasAMs(ana->MejorVuelta), 25500);
    EXPECT_EQ(DiasAMs(ana->TiempoTotal), 100000);
    EXPECT_EQ(ana->NumMejorVuelta, 3);
    EXPECT_EQ(otro->Vueltas, 0);
}

TEST_F(Registros, RaceFolderNeverFallsBackToTheChampionshipFolder)
{
    TCampeonato c;
    c.nombre = QStringLiteral("Liga");
    c.Grabar(db());
    auto p = Prueba(QStringLiteral("Ronda 1"), &c);
    const QString liga = QDir(datos->Carpeta()).filePath(QStringLiteral("Liga"));
    EXPECT_EQ(QDir::cleanPath(p->Carpeta()), QDir::cleanPath(QDir(liga).filePath(QStringLiteral("Ronda 1"))));
    // Asking for the folder only builds the path and creates nothing on disk.
    EXPECT_FALSE(QFileInfo::exists(p->Carpeta()));
    // A name that cannot name a folder is cleaned into one inside the championship's.
    EXPECT_EQ(QDir::cleanPath(p->Carpeta(QStringLiteral(".."))), QDir::cleanPath(QDir(liga).filePath(QStringLiteral("_"))));
    EXPECT_EQ(QDir::cleanPath(p->Carpeta(QStringLiteral("1/2"))), QDir::cleanPath(QDir(liga).filePath(QStringLiteral("1_2"))));

    // A race without a name: no folder, and deleting it leaves the championship's folder alone.
    QDir().mkpath(QDir(liga).filePath(QStringLiteral("Ronda 1")));
    auto sinNombre = Prueba(QString(), &c);
    // The path stays empty because joining an empty name to the championship's folder would give
    // that folder itself, and deleting the race would then remove every other race's files.
    EXPECT_EQ(sinNombre->Carpeta(), QString());
    EXPECT_EQ(sinNombre->Carpeta(QString(), true), QString());
    datos->EliminarPrueba(&c, sinNombre->prueba_id);
    EXPECT_TRUE(QFileInfo::exists(QDir(liga).filePath(QStringLiteral("Ronda 1"))));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 1);

    // The event folder of a race outside any championship.
    auto suelta = Prueba(QStringLiteral("Suelta"));
    // A race that belongs to no event uses the null identifier as its event folder.
    EXPECT_TRUE(suelta->Carpeta().contains(QStringLiteral("/events/{00000000-0000-0000-0000-000000000000}/Suelta")))
        << suelta->Carpeta().toStdString();
}

// A class named with a character no folder may hold gives its championships and races a cleaned folder.
TEST_F(Registros, AClassWithASlashInItsNameHasASafeFolder)
{
    SqlExec(db(), QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (71, 'Touring 1/10')"));
    // The class list is shared by the whole program and does not follow the table, so it is loaded
    // again after the insert, and once more after the delete so that later tests do not find class
    // 71.
    timing::Clases.Cargar(db());
    TCampeonato c;
    c.nombre = QStringLiteral("Coupe d'hiver");
    c.clase_id = 71;
    c.Grabar(db());
    auto p = Prueba(QStringLiteral("Manche 1"), &c);
    const QString esperada = QDir(datos->Carpeta()).filePath(QStringLiteral("Touring 1_10/Coupe d'hiver/Manche 1"));
    EXPECT_EQ(QDir::cleanPath(p->Carpeta()), QDir::cleanPath(esperada));
    // CarpetaEn puts the cleaned path below a given folder, while Carpeta returns the relative
    // part alone.
    EXPECT_EQ(QDir::cleanPath(c.CarpetaEn(datos->Carpeta())),
              QDir::cleanPath(QDir(datos->Carpeta()).filePath(QStringLiteral("Touring 1_10/Coupe d'hiver"))));
    EXPECT_EQ(c.Carpeta(), QStringLiteral("Touring 1_10/Coupe d'hiver"));
    SqlExec(db(), QStringLiteral("DELETE FROM CLASE WHERE clase_id=71"));
    timing::Clases.Cargar(db());
}

TEST_F(Registros, RaceNumbersSlotsAndFastestLap)
{
    auto p = Prueba(QStringLiteral("R"));
    EXPECT_EQ(datos->SiguienteDorsal(p->prueba_id), 1);
    TListaInscripciones lista;
    for (int i = 0; i < 3; ++i)
        lista.append(Inscribir(p->prueba_id, Piloto(QStringLiteral("P%1").arg(i)), 1, 1, 0));
    // Equal rankings: the lower entry id first; the highest ranking before them.
    lista[2]->ranking = 50;
    lista[2]->Grabar(db());
    // Entries in heat 1 still have slot 0. The third has ranking 50 and takes slot 1; the other
    // two tie and follow by entry number into slots 2 and 3.
    datos->NumerarDorsalesManga(lista, p->prueba_id, 1, 1);
    EXPECT_EQ(lista[2]->GetSlot(1), 1);
    EXPECT_EQ(lista[0]->GetSlot(1), 2);
    EXPECT_EQ(lista[1]->GetSlot(1), 3);
    EXPECT_TRUE(datos->HayMangasAsignadas(p->prueba_id));
    EXPECT_FALSE(datos->HayFinales(p->prueba_id));

    // No positive best time: nothing.
    EXPECT_EQ(datos->VueltaRapidaDetalle(p->prueba_id, false).inscripcion_id, 0);
    Resultado(lista[0]->inscripcion_id, 0, 1, 2, 1);
    Resultado(lista[1]->inscripcion_id, 1, 1, 1, 1);
    // The heat's lap is made the faster one, 24000 ms against 25000, so a search limited to finals
    // must return the slower lap instead of the overall best.
    SqlExec(db(), QStringLiteral("UPDATE RESULTADO_CARRERA SET tiempo_mejor=CASE WHEN tipo_carrera=0 THEN 24000 ELSE 25000 END"));
    const TVueltaRapida todas = datos->VueltaRapidaDetalle(p->prueba_id, false);
    EXPECT_EQ(todas.inscripcion_id, lista[0]->inscripcion_id);
    // The time is stored in milliseconds but returned in seconds.
    EXPECT_DOUBLE_EQ(todas.tiempo, 24.0);
    EXPECT_EQ(todas.serie, 2);
    const TVueltaRapida finales = datos->VueltaRapidaDetalle(p->prueba_id, true);
    EXPECT_EQ(finales.inscripcion_id, lista[1]->inscripcion_id);
    EXPECT_EQ(finales.tipo_carrera, 1);
}

TEST_F(Registros, DurationsFollowTheSettingsUntilARunEnds)
{
    auto p = Prueba(QStringLiteral("R"));
    TManga m(*p, 0, 1), f(*p, 1, 1);
    TSerie *s = m.AnadirSerie(1);
    TSerie *t = f.AnadirSerie(1);
    s->duracion = 5;
    s->InsertarCarrera();
    t->duracion = 10;
    t->InsertarCarrera();
    // Any end time marks the final's run as finished; the heat's run has none.
    SqlExec(db(), QStringLiteral("UPDATE CARRERA SET fecha_fin=1 WHERE carrera_id=:c"), {{QStringLiteral(":c"), t->carrera_id}});
    p->duracion_mangas = 4.25;
    p->duracion_finales = 12;
    // Saving the race carries the new durations to its unfinished runs: 4.25 minutes become 255
    // seconds. The final would get 720 but keeps its 600.
    p->Grabar();
    auto duracion = [&](int id) {
        return Count(QStringLiteral("SELECT duracion FROM CARRERA WHERE carrera_id=:c"), {{QStringLiteral(":c"), id}});
    };
    EXPECT_EQ(duracion(s->carrera_id), 255);
    EXPECT_EQ(duracion(t->carrera_id), 600);  // finished: kept
}
