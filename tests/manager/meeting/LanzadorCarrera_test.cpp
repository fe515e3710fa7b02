/*
 * These tests drive the race window's start action, then check how the chosen run reached the
 * timing program. A launch takes one of three paths: an order over a connection already open, an
 * order after waiting for a running program to answer, or a new process that gets the run's file
 * as an argument. Window tests build their race with Reunion, set the connection state in
 * servicios, press start, and compare what servicios and the recording program noted down. The
 * later tests cover repairing a run nobody timed and the results menu.
 */
#include "EventLoopWait.h"
#include "FicheroSerie.h"
#include "LanzadorCarrera.h"
#include "ProgramaGrabador.h"
#include "PruebaTestSupport.h"
#include "Translate.h"
#include "TextFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QTreeWidgetItemIterator>

namespace {

using manager::TFrmPrueba;
using platform::Button;
using testsupport::ScriptedPrompt;

TEST(ArgumentosKolvar, TheCommandLineIsAListOfArguments)
{
    // The path holds a space and double quotes on purpose: it must come out as one untouched
    // element, which a command line joined into a single string and split again would not give.
    const QString ruta = QStringLiteral("/datos/Open \"raro\"/Manga_A.Serie.1.rcf");
    struct Caso {
        bool debug;
        const char *ini;
        // The order matters: -debug goes before the file, -ini and its value after it. An empty
        // ini path drops both of the last two, so {false, ""} leaves the path alone.
        QStringList esperado;
    } casos[] = {
        {false, "", {ruta}},
        {true, "", {QStringLiteral("-debug"), ruta}},
        {false, "/c/k.ini", {ruta, QStringLiteral("-ini"), QStringLiteral("/c/k.ini")}},
        {true, "/c/k.ini", {QStringLiteral("-debug"), ruta, QStringLiteral("-ini"), QStringLiteral("/c/k.ini")}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(manager::ArgumentosKolvar(ruta, c.debug, QString::fromLatin1(c.ini)), c.esperado);
    EXPECT_EQ(manager::OrdenPipe(0, QStringLiteral("/a.rcf")), QStringLiteral("race:/a.rcf"));
    EXPECT_EQ(manager::OrdenPipe(1, QStringLiteral("/a.rcf")), QStringLiteral("autorace:/a.rcf"));
    EXPECT_EQ(manager::OrdenPipe(2, QStringLiteral("/a.rcf")), QStringLiteral("inscripcion:/a.rcf"));
    EXPECT_EQ(manager::OrdenPipe(3, QStringLiteral("/a.rcf")), QStringLiteral("entreno:/a.rcf"));
    // A kind outside 0 to 3 gives an empty order instead of falling back to one of the four
    // prefixes.
    EXPECT_EQ(manager::OrdenPipe(7, QStringLiteral("/a.rcf")), QString());
}

// Fixture for launching from the window. The manager's automatic start is on by default here, so a
// heat goes out as "autorace:" unless a test turns it off.
class LanzarTest : public testsupport::PruebaVentana {
protected:
    void SetUp() override
    {
        PruebaVentana::SetUp();
        // A global of the manager, not of the window. Any value above zero would serve here:
        // together with inicio_automatico_mangas it makes a heat start by itself, while 0 turns
        // that off.
        manager::TiempoSiguienteCarrera = 30;
        // A timing program that records how it was started.
        testsupport::EscribirProgramaGrabador(programa, QStringLiteral("kolvar"));
        servicios.opciones.carpetaPrograma = programa.path();
    }
    // The global outlives the fixture, so it goes back to 0 or later tests in the same process
    // would start with automatic heats.
    void TearDown() override { manager::TiempoSiguienteCarrera = 0; }

    // Two entries in heat A with three runs, and a final A: the window shows the heat's run `pierna`.
    std::unique_ptr<TFrmPrueba> Reunion(int pierna = 1)
    {
        auto p = Carrera(QStringLiteral("Open"));
        // Written straight to the database, so it has to come before Ventana opens the window on
        // this race.
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET inicio_automatico_mangas=1, num_series_por_manga=3"));
        for (int i = 0; i < 2; ++i) {
            auto *e = Inscribir(p->prueba_id, Piloto(QStringLiteral("Piloto %1").arg(i)), 1, 1, i + 1);
            e->final = 1;
            e->Grabar(db());
            e->InsertarFinal(db(), 1, 0, i + 1);
        }
        auto v = Ventana(p->prueba_id);
        Seleccionar(*v, 0, 1, pierna);
        return v;
    }
    // Brings a run into view as a click in the tree would. It returns void because gtest's ASSERT
    // macros need that; a failed one leaves this helper but not the calling test.
    void Seleccionar(TFrmPrueba &v, int tipo, int numero, int pierna)
    {
        manager::TSerie *s = v.Resultados().BuscarSerie(tipo, numero, pierna);
        ASSERT_TRUE(s);
        v.PageControl1->setCurrentIndex(2);
        // Items are matched by their text: "Serie 2" under a parent that starts with "Manga" is
        // run 2 of a heat. The heat's number is not compared and a later match replaces an earlier
        // one, so the title check below is what proves the right run was chosen.
        for (QTreeWidgetItemIterator it(v.TVCarreras); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("Serie %1").arg(pierna) && (*it)->parent() &&
                (*it)->parent()->text(0).startsWith(tipo == 1 ? QStringLiteral("Final") : QStringLiteral("Manga")))
                v.TVCarreras->setCurrentItem(*it);
        ASSERT_EQ(v.PanelTituloManga->text(), s->Nombre());
    }
    // Path of the run's file, for heat or final number 1. The run is dereferenced unchecked, so it
    // must exist in the window's results.
    QString Ruta(TFrmPrueba &v, int tipo, int pierna)
    {
        return manager::NombreFicheroSerie(v.Resultados(), v.RutaCarpetaPrueba(false), *v.Resultados().BuscarSerie(tipo, 1, pierna));
    }
    QStringList Argumentos() { return testsupport::ArgumentosGrabados(programa); }

    testsupport::TempDir programa;
};

TEST_F(LanzarTest, AConnectedTimingProgramGetsExactlyOneOrder)
{
    auto v = Reunion();
    // Connected from the start, so the order goes out at once and the list of waits stays empty.
    servicios.conectado = true;
    v->BtnIniciarSerie->trigger();
    const QString ruta = Ruta(*v, 0, 1);
    EXPECT_TRUE(QFile::exists(ruta));
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("autorace:") + ruta});
    EXPECT_TRUE(servicios.esperas.isEmpty());
    // A process started by mistake would need a moment to write args.txt; without this pause its
    // absence would prove nothing.
    testsupport::Settle(300);
    EXPECT_FALSE(QFile::exists(programa.file(QStringLiteral("args.txt")))) << "no second timing program";
    // A blank result row for every entry of the heat, in slot order; the window no longer promotes by itself.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE numero_carrera=1 AND tipo_carrera=0")), 2);
    EXPECT_FALSE(v->Resultados().PrimeraCarga);

    // A final never starts by itself; a heat without the manager's automatic start neither.
    Seleccionar(*v, 1, 1, 1);
    v->BtnIniciarSerieClick();
    EXPECT_EQ(servicios.enviadas.last(), QStringLiteral("race:") + Ruta(*v, 1, 1));
    // The same window with the global at 0: run 2 of the heat now goes out as "race:", though the
    // race itself still has automatic heats on.
    manager::TiempoSiguienteCarrera = 0;
    Seleccionar(*v, 0, 1, 2);
    v->BtnIniciarSerieClick();
    EXPECT_EQ(servicios.enviadas.last(), QStringLiteral("race:") + Ruta(*v, 0, 2));
    // Three presses, three orders: none was sent twice or dropped.
    EXPECT_EQ(servicios.enviadas.size(), 3);
}

TEST_F(LanzarTest, ARunningTimingProgramWhosePipeDoesNotAnswerIsWaitedForNeverStartedAgain)
{
    auto v = Reunion();
    servicios.enMarcha = true;
    // The connection comes up during the wait, so a single wait of EsperaPipeMs is enough and the
    // order follows on the same press.
    servicios.conectaAlEsperar = true;
    v->BtnIniciarSerieClick();
    EXPECT_EQ(servicios.esperas, QList<int>{manager::EsperaPipeMs});
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("autorace:") + Ruta(*v, 0, 1)});

    // The second half drops the connection and lets the wait fail. The sent orders are cleared so
    // that the emptiness check below speaks of this press alone.
    servicios.conectado = false;
    servicios.conectaAlEsperar = false;
    servicios.enviadas.clear();
    {
        ScriptedPrompt avisos{Button::Yes};
        v->BtnIniciarSerieClick();
        ASSERT_FALSE(avisos.shown.isEmpty());
        // The last message is the one compared, so other questions may come before it on this
        // second press.
        EXPECT_TRUE(avisos.shown.last().text.startsWith(QStringLiteral("Kolvar está en marcha pero no responde")))
            << avisos.shown.last().text;
    }
    EXPECT_TRUE(servicios.enviadas.isEmpty());
    testsupport::Settle(300);
    EXPECT_FALSE(QFile::exists(programa.file(QStringLiteral("args.txt"))));
}

TEST_F(LanzarTest, WithoutATimingProgramItIsStartedFromItsFolderWithTheFile)
{
    auto v = Reunion();
    servicios.opciones.debug = true;
    // The space in the ini path checks that it reaches the process as one argument.
    servicios.opciones.ficheroIni = QStringLiteral("/tmp/otro kolvar.ini");
    v->BtnIniciarSerieClick();
    const QString ruta = Ruta(*v, 0, 1);
    EXPECT_EQ(Argumentos(), (QStringList{QStringLiteral("-debug"), ruta, QStringLiteral("-ini"), QStringLiteral("/tmp/otro kolvar.ini")}));
    // The recording program wrote down its working directory. The canonical path resolves symbolic
    // links, which a temporary folder's name may contain.
    EXPECT_EQ(QString::fromUtf8(programa.read(QStringLiteral("pwd.txt"))).trimmed(), QDir(programa.path()).canonicalPath());
    // After a start the wait is noted in a list apart from esperas, and no order follows: the new
    // process already has the file on its command line.
    EXPECT_EQ(servicios.esperasMasTarde, QList<int>{manager::EsperaArranqueMs});
    EXPECT_TRUE(servicios.enviadas.isEmpty());

    // A folder without the program: the failure is shown.
    servicios.opciones.carpetaPrograma = folder.dir.file(QStringLiteral("sin-programa"));
    ScriptedPrompt avisos{Button::Yes};
    v->BtnIniciarSerieClick();
    ASSERT_FALSE(avisos.shown.isEmpty());
    // It names the program it looked for, in words of the user's language.
    EXPECT_EQ(avisos.shown.last().text,
              QStringLiteral("No se ha podido iniciar Kolvar\nNo existe el programa %1.")
                  .arg(QDir(servicios.opciones.carpetaPrograma).filePath(QStringLiteral("kolvar"))));
}

TEST_F(LanzarTest, ARunAlreadyRacedIsStartedAgainOnlyWhenConfirmedAndAClosedRaceRefuses)
{
    auto v = Reunion();
    servicios.conectado = true;
    // Gives the first entry 12 laps in run 1 of the heat, which is what makes the run count as
    // raced. The 12 is read back below to show that launching does not wipe results.
    Resultado(inscripciones[0]->inscripcion_id, 0, 1, 1, 1, 12);
    {
        ScriptedPrompt avisos{Button::No};
        v->BtnIniciarSerieClick();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿Desea reabrir la carrera Manga A - Serie 1? Ya se ha disputado"));
    }
    EXPECT_TRUE(servicios.enviadas.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT numero_vueltas FROM RESULTADO_CARRERA")), 12) << "the results stay";
    {
        // With Yes the run is launched, and the stored laps still stay in the database.
        ScriptedPrompt avisos{Button::Yes};
        v->BtnIniciarSerieClick();
    }
    EXPECT_EQ(servicios.enviadas.size(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT numero_vueltas FROM RESULTADO_CARRERA")), 12);

    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET cerrada=1"));
    // The window loaded its race earlier, so the closed flag is set in its own copy as well as in
    // the database.
    v->Prueba().cerrada = true;
    {
        ScriptedPrompt avisos;
        v->BtnIniciarSerieClick();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
    }
    // Still the one order from the confirmed launch: the closed race added none.
    EXPECT_EQ(servicios.enviadas.size(), 1);
}

// In another language the question names the run with the words of the race tree and the timing program's title.
TEST_F(LanzarTest, TheQuestionToReopenARunNamesItAsTheTreeDoes)
{
    auto v = Reunion();
    servicios.conectado = true;
    Resultado(inscripciones[0]->inscripcion_id, 0, 1, 1, 1, 12);
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    // Sent by hand so that the open window takes up the new language before the question is asked.
    QEvent cambio(QEvent::LanguageChange);
    QCoreApplication::sendEvent(v.get(), &cambio);
    ScriptedPrompt avisos{Button::No};
    v->BtnIniciarSerieClick();
    // Restored before the checks: a failing ASSERT leaves the test at once and would pass English
    // on to the tests that follow.
    platform::SetLanguage(QStringLiteral("es"));
    ASSERT_EQ(avisos.shown.size(), 1);
    EXPECT_EQ(avisos.shown.first().text, QStringLiteral("Reopen race Heat A - Run 1? It has been raced already"));
    EXPECT_EQ(v->PanelTituloManga->text(), QStringLiteral("Heat A - Run 1"));
}

TEST_F(LanzarTest, AFileThatCannotBeWrittenLaunchesNothingAndTheNextAttemptReusesTheRun)
{
    auto v = Reunion();
    servicios.conectado = true;
    const QString ruta = Ruta(*v, 0, 1);
    QDir().mkpath(ruta);  // a folder where the file goes
    // Taken before the failed attempt, to show at the end that the file written later belongs to
    // this same run.
    const int carreraId = v->Resultados().BuscarSerie(0, 1, 1)->carrera_id;
    const qint64 carreras = Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA"));
    {
        ScriptedPrompt avisos;
        v->BtnIniciarSerieClick();
        ASSERT_EQ(avisos.shown.size(), 1);
        // Only the beginning is compared; the reason that follows the path is left open.
        EXPECT_TRUE(avisos.shown.first().text.startsWith(QStringLiteral("No se ha podido generar el fichero de configuración \"") + ruta +
                                                         QStringLiteral("\". ")))
            << avisos.shown.first().text;
    }
    EXPECT_TRUE(servicios.enviadas.isEmpty());
    QDir(ruta).removeRecursively();
    v->BtnIniciarSerieClick();
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("autorace:") + ruta});
    // Neither the failed attempt nor the second one added a run to the table.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA")), carreras);
    const QStringList lineas = platform::LoadTextLines(ruta);
    EXPECT_TRUE(lineas.contains(QStringLiteral("run: %1").arg(carreraId)));
}

TEST_F(LanzarTest, ARunChosenElsewhereIsFoundByItsId)
{
    auto v = Reunion();
    servicios.conectado = true;
    // Starts on another page, so the switch to page 2 checked below has to come from
    // IniciarCarrera.
    v->PageControl1->setCurrentIndex(1);
    const int carreraId = v->Resultados().BuscarSerie(0, 1, 3)->carrera_id;
    // An id that matches no run returns false and sends nothing.
    EXPECT_FALSE(v->IniciarCarrera(999999));
    EXPECT_TRUE(servicios.enviadas.isEmpty());
    EXPECT_TRUE(v->IniciarCarrera(carreraId));
    EXPECT_EQ(v->PageControl1->currentIndex(), 2);
    EXPECT_EQ(v->PanelTituloManga->text(), QStringLiteral("Manga A - Serie 3"));
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("autorace:") + Ruta(*v, 0, 3)});
}

TEST_F(LanzarTest, TheTimingProgramsCountdownLaunchesTheNextLegAndNothingAfterTheLast)
{
    // The window shows run 3 while the countdown speaks of run 1, so the next run must come from
    // the arguments and not from the selection.
    auto v = Reunion(3);
    servicios.conectado = true;
    // One heat: after leg 1 comes leg 2 of the same heat; after the last leg nothing is sent.
    v->IniciarSiguienteSerie(0, 1, 1);
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("autorace:") + Ruta(*v, 0, 2)});
    EXPECT_EQ(v->PanelTituloManga->text(), v->Resultados().BuscarSerie(0, 1, 2)->Nombre());
    // Run 3 is the last of num_series_por_manga=3, so the count stays at one order.
    v->IniciarSiguienteSerie(0, 1, 3);
    EXPECT_EQ(servicios.enviadas.size(), 1);
}

// A run nobody timed: "Reparar" gives it a blank row a driver, to type results into, and leaves it not raced.
TEST_F(LanzarTest, ARepairGivesTheRunRowsToTypeIntoAndDoesNotMarkItRaced)
{
    auto v = Reunion();
    manager::ResultadosPrueba &r = v->Resultados();
    manager::TDatos &datos = r.Datos();
    const int carreraId = r.BuscarSerie(0, 1, 1)->carrera_id;
    // Reads start, end and duration from the database at each call, so the comparisons see what
    // was stored and not what the window holds.
    auto carrera = [&] {
        platform::SqlQuery q(db(), QStringLiteral("SELECT fecha, fecha_fin, duracion FROM CARRERA WHERE carrera_id=:c"));
        q.Bind(QStringLiteral(":c"), carreraId).Exec();
        return q.Next() ? QStringList{q.Value(0).toString(), q.Value(1).toString(), q.Value(2).toString()} : QStringList{};
    };
    // Read by a model of its own: the window's keeps its selection.
    auto clasificacion = [&] {
        manager::ResultadosPrueba lectura(datos, v->PruebaId());
        lectura.CargarClasificaciones();
        QStringList filas;
        for (const auto &f : lectura.ClasificacionMangas.Items)
            filas << QStringLiteral("%1 %2 %3 %4").arg(f->nombre).arg(f->posicion).arg(f->numero_vueltas).arg(f->puntos);
        return filas;
    };
    const QStringList carreraAntes = carrera(), clasificacionAntes = clasificacion();
    const QString filasSerie = QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE tipo_carrera=0 AND grupo=1 AND "
                                              "numero_carrera=1");

    // Repairing twice shows it can be repeated: two drivers give two rows after the first pass and
    // still two, not four, after the second.
    for (int vez = 0; vez < 2; ++vez) {
        v->Reparar1Click();
        EXPECT_EQ(Count(filasSerie), 2) << "one row a driver, also after a second repair";
        EXPECT_EQ(v->LVDetalle->topLevelItemCount(), 2);
        manager::TSerie *serie = r.BuscarSerie(0, 1, 1);
        ASSERT_TRUE(serie);
        EXPECT_FALSE(datos.SerieTerminada(*serie));
        EXPECT_FALSE(datos.SerieTieneResultados(*serie));
        EXPECT_EQ(r.NodoDeSerie(carreraId)->Imagen, 0) << "no raced mark in the tree";
        EXPECT_EQ(carrera(), carreraAntes) << "no start or end is written";
        EXPECT_EQ(clasificacion(), clasificacionAntes);
    }

    // Typed results count as results; the run was still not timed.
    servicios.editarResultado = [](manager::TResultadoCarrera &res) {
        res.numero_vueltas = 12;
        // A time as a fraction of a day: 300 seconds of 86400, about 0.00347.
        res.tiempo_total = 300.0 / 86400.0;
    };
    // The edit acts on the current row, here the second driver's. That one row is enough for the
    // run to count as having results.
    v->LVDetalle->setCurrentItem(v->LVDetalle->topLevelItem(1));
    v->Editarresultado1Click();
    EXPECT_TRUE(datos.SerieTieneResultados(*r.BuscarSerie(0, 1, 1)));
    EXPECT_EQ(carrera(), carreraAntes);
}

TEST_F(LanzarTest, ARepairedRunStartsInTheTimingProgramAsOneNeverRaced)
{
    auto v = Reunion();
    v->Reparar1Click();
    servicios.conectado = true;
    // No is scripted on purpose: if the question did appear, the launch would be refused and the
    // order check would fail too.
    ScriptedPrompt avisos{Button::No};
    v->BtnIniciarSerieClick();
    EXPECT_TRUE(avisos.shown.isEmpty()) << "no \"already raced\" question";
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("autorace:") + Ruta(*v, 0, 1)});
}

TEST_F(LanzarTest, TheResultsMenuShowsTheTreeToolsWhereTheyAct)
{
    auto v = Reunion();
    auto visible = [&v](const char *nombre) {
        // The menu decides what to show as it is about to open, so the signal is emitted by hand
        // before visibility is read; no menu has to pop up.
        Q_EMIT v->PopupCarrera->aboutToShow();
        return v->findChild<QAction *>(QString::fromLatin1(nombre))->isVisible();
    };
    auto habilitado = [&v](const char *nombre) { return v->findChild<QAction *>(QString::fromLatin1(nombre))->isEnabled(); };
    for (const char *n : {"Reparar1", "Copiar2", "ExportarHFAY1", "Web1", "Asignartransponders1", "Llamararecogecoches1"})
        EXPECT_TRUE(habilitado(n)) << n;
    EXPECT_TRUE(visible("Reparar1"));
    EXPECT_FALSE(visible("Asignartransponders1"));
    // Moves from the run to its heat, which swaps the two tools: repairing belongs to a run,
    // assigning transponders to the heat above it.
    v->TVCarreras->setCurrentItem(v->TVCarreras->currentItem()->parent());
    EXPECT_FALSE(visible("Reparar1"));
    EXPECT_TRUE(visible("Asignartransponders1"));
}

}  // namespace

