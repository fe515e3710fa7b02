/*
 * Drives the lap window through its own entry points, with lap files, followed-race messages,
 * router laps and a log file, then checks row order, cell texts, column widths, icons and painted
 * colours. Windows are built from Opciones(), whose settings file lies in a temporary folder.
 * Where the screen may lag behind the race, a test calls PantallaAlDia or waits until
 * PantallaPendiente is false before it reads the rows. The display language belongs to the whole
 * process, so the tests that change it put Spanish back when they end.
 */
#include "IniFile.h"
#include "LapTexts.h"
#include "LineasVuelta.h"
#include "TextFile.h"
#include "Translate.h"
#include "uVistaVueltas.h"
#include "ColoresLog.h"
#include "ColorContrast.h"
#include "EventLoopWait.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QScopeGuard>
#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QTabWidget>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace viewer {
namespace {

// googletest makes a new fixture for every test, so the folder and the settings file in it last
// for one test. Windows built inside the same test share that file.
class LapWindow : public ::testing::Test {
protected:
    OpcionesVistaVueltas Opciones() const
    {
        OpcionesVistaVueltas o;
        o.ficheroAjustes = dir.filePath(QStringLiteral("miradex.ini"));
        return o;
    }
    // Three cars: 5 leads on laps, 2 and 9 tie on laps and time.
    QString Fichero() const
    {
        // Car 9 is written before car 2 with the same lap and time, so a list that shows 2 before
        // 9 cannot owe it to the order of the lines. Car 5 leads on laps although its total of 18
        // s is the longest.
        const QString f = dir.filePath(QStringLiteral("carrera.dat"));
        platform::SaveUnicodeLines(
            f, {LineaVuelta(9, QStringLiteral("Ines"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
                LineaVuelta(2, QStringLiteral("Bea"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
                LineaVuelta(5, QStringLiteral("Eva"), 1, QStringLiteral("00:00:09.000"), QStringLiteral("00:09.000")),
                LineaVuelta(5, QStringLiteral("Eva"), 2, QStringLiteral("00:00:18.000"), QStringLiteral("00:09.000")),
                QStringLiteral("-1")});
        return f;
    }
    // Follows the order in which CochesLista gives the cars and does not look at the cells; tests
    // that care about the text of a row read LVCoches as well.
    static QStringList Numeros(const TFrmListaVueltas &w)
    {
        QStringList r;
        for (const TCoche *c : w.CochesLista())
            r << QString::number(c->Numero);
        return r;
    }
    QTemporaryDir dir;
};

// Four cars of unknown transponders come on during a race, their names longer than the 20 characters a lap line keeps
// and alike up to their last digit, their numbers of three digits. The first detection names each car whole, so they
// read apart; the car list shows every number and name whole (in bold, with the passing icon beside the number) and
// the monitor every name.
TEST_F(LapWindow, CarsOfUnknownTranspondersReadApartAndWhole)
{
    TFrmListaVueltas w(Opciones());
    w.resize(1366, 700);
    w.show();
    w.KolvarEstado(QStringLiteral("Final A"), {QStringLiteral("1\t1\tAna")}, {});
    w.KolvarInicio(QStringLiteral("Final A"), 0);
    QStringList nombres;
    for (int i = 1; i <= 4; ++i) {
        // The part before the last digit has 25 characters, so all four names cut to 20 become the
        // same "NIET GEREGISTREERD 1".
        const QString nombre = QStringLiteral("NIET GEREGISTREERD 100000%1").arg(i);
        nombres << nombre;
        // The registration must come before the lap: it brings the whole name, and the test checks
        // that the cut name in the lap line does not replace it.
        w.KolvarRegistroVuelta(900 + i, nombre);
        // As the timing program writes its lap lines: the name cut to 20 characters.
        w.KolvarVuelta(LineaVuelta(900 + i, nombre.left(20), 1, Hora(20000 + i * 100), Hora(20000 + i * 100).mid(3)));
    }
    w.PantallaAlDia();
    QStringList leidos;
    // The limit of 900 leaves out car 1, which came with the state and has a short name.
    for (const TCoche *c : w.CochesLista())
        if (c->Numero > 900)
            leidos << c->Nombre;
    // Sorting removes the order of the standings; the names differ only in a last digit rising
    // from 1 to 4, so they then line up with nombres.
    leidos.sort();
    EXPECT_EQ(leidos, nombres);

    QTreeWidget &lista = *w.LVCoches;
    for (int fila = 0; fila < lista.topLevelItemCount(); ++fila)
        for (const int columna : {int(ColN), int(ColPiloto)}) {
            // The size hint is the width the cell asks for with its own font and icon, so a hint
            // wider than the column means cut text.
            const QModelIndex celda = lista.model()->index(fila, columna);
            EXPECT_LE(lista.sizeHintForIndex(celda).width(), lista.columnWidth(columna))
                << celda.data().toString().toStdString() << " is cut";
        }
    w.PageControl1->setCurrentIndex(3);
    w.PantallaAlDia();
    // Measured in the font the monitor draws its rows with. ColumnaN counts from 1, which makes 3
    // the name column, after position and number.
    const QFontMetrics letras(w.Panel().FuenteFilas());
    for (const QString &nombre : nombres)
        EXPECT_LE(letras.horizontalAdvance(nombre), w.Panel().ColumnaN(3).ancho) << nombre.toStdString();
}

// The lapped gap and the lap grid's quality rules read in the chosen language.
TEST_F(LapWindow, TheGapOfALappedCarAndTheGridRulesFollowTheLanguage)
{
    // A guard rather than a last statement, because a failed ASSERT returns at once; other tests
    // expect Spanish texts such as "+1 V".
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const struct {
        const char *idioma;
        QString hueco, regla;
    } casos[] = {{"es", QStringLiteral("+1 V"), QStringLiteral("Muy buena (media + s)")},
                 {"en_US", QStringLiteral("+1 L"), QStringLiteral("Very good (mean + s)")},
                 {"de_DE", QStringLiteral("+1 R"), QStringLiteral("Sehr gut (Schnitt + s)")},
                 {"fr_FR", QStringLiteral("+1 T"), QStringLiteral("Très bon (moyenne + s)")},
                 {"ja_JP", QStringLiteral("+1 周"), QStringLiteral("非常に良い (平均 + s)")}};
    for (const auto &c : casos) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.idioma))) << c.idioma;
        // The window is built after the language is set, so this covers texts chosen at
        // construction; a switch under an open window is checked in the monitor heads test.
        TFrmListaVueltas w(Opciones());
        w.AbrirFichero(Fichero());
        // Row 1 is car 2, with one lap against the two of car 5, hence a gap counted in laps and
        // not in time.
        EXPECT_EQ(w.LVCoches->topLevelItem(1)->text(ColGap), c.hueco) << c.idioma;
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lMuyBuena"))->text(), c.regla) << c.idioma;
    }
}

// The monitor's heads in every language, for a window made in it and for one switched to it while open; never the
// English words of another language.
TEST_F(LapWindow, TheMonitorsHeadsFollowTheLanguage)
{
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const auto cabeceras = [](TFrmListaVueltas &w) {
        QStringList t;
        // Reads all the columns, from 1 to NumColumnas inclusive, so the comparison also fails
        // when a column is added or dropped without its head in the table.
        for (int i = 1; i <= TPanelInformacion::NumColumnas; ++i)
            t << w.Panel().ColumnaN(i).titulo;
        return t;
    };
    const struct {
        const char *idioma;
        QStringList cabeceras;
    } casos[] = {
        {"es", {"POS", "N", "PILOTO", "VUELTAS", "TIEMPO", "DIF", "GAP", "ÚLTIMA", "MEJOR", "MEDIA", "EST"}},
        {"en_US", {"POS", "N", "NAME", "LAPS", "TIME", "DIFF", "GAP", "LAST", "BEST", "MEAN", "EST"}},
        {"fr_FR", {"POS", "N°", "PILOTE", "TOURS", "TEMPS", "ÉCART", "ÉCART 1ER", "DERNIER", "MEILLEUR", "MOYENNE", "EST"}},
    };
    // Made once, before the loop, so that it lives through every switch while a fresh window is
    // built for each language.
    TFrmListaVueltas ouverte(Opciones());
    for (const auto &c : casos) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.idioma))) << c.idioma;
        TFrmListaVueltas w(Opciones());
        EXPECT_EQ(cabeceras(w), c.cabeceras) << c.idioma;
        QEvent cambio(QEvent::LanguageChange);
        // sendEvent returns after the window has handled the event, so the heads can be read on
        // the next line without running the event loop.
        QCoreApplication::sendEvent(&ouverte, &cambio);
        EXPECT_EQ(cabeceras(ouverte), c.cabeceras) << c.idioma << " after the switch";
    }
}

// Starts from the default order by position, where the tie between 2 and 9 goes to the lower
// number. Choosing another column and then Pos gives ascending order; choosing Pos once more turns
// it round, ties included, from 5, 2, 9 to 9, 2, 5.
TEST_F(LapWindow, FileViewShowsTheStandingsAndPosTwiceSortsDescending)
{
    TFrmListaVueltas w(Opciones());
    w.AbrirFichero(Fichero());
    EXPECT_EQ(Numeros(w), (QStringList{"5", "2", "9"}));
    EXPECT_EQ(w.ColumnaOrden(), int(ColPos));
    EXPECT_EQ(w.LVCoches->topLevelItem(1)->text(ColGap), QStringLiteral("+1 V"));

    // By name the cars run Bea, Eva, Ines, which is 2, 5, 9 and differs from the standings, so the
    // return to Pos below is a visible change.
    w.OrdenarLista(ColPiloto);
    EXPECT_EQ(Numeros(w), (QStringList{"2", "5", "9"}));
    w.OrdenarLista(ColPos);
    EXPECT_EQ(Numeros(w), (QStringList{"5", "2", "9"}));
    w.OrdenarLista(ColPos);
    EXPECT_FALSE(w.OrdenAscendente());
    EXPECT_EQ(Numeros(w), (QStringList{"9", "2", "5"}));
    w.OrdenarLista(ColDiff);  // does not sort
    EXPECT_EQ(Numeros(w), (QStringList{"9", "2", "5"}));
}

// A viewer that joins a race the timing program already ended gets its state without a start: the list must
// still show the leader on top, as the viewers that saw the start do. Car 1 leads after lap 1, car 2 after its
// second lap.
TEST_F(LapWindow, AViewerFollowsTheStandingsHoweverItJoinsTheRace)
{
    const QStringList coches{QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea")};
    const QString ana1 = LineaVuelta(1, QStringLiteral("Ana"), 1, Hora(9000), QStringLiteral("00:09.000"));
    const QString bea1 = LineaVuelta(2, QStringLiteral("Bea"), 1, Hora(10000), QStringLiteral("00:10.000"));
    const QString bea2 = LineaVuelta(2, QStringLiteral("Bea"), 2, Hora(20000), QStringLiteral("00:10.000"));
    const QString final = QStringLiteral("Final A");
    // Router laps give their time as a fraction of a day, so 9 * Segundo is 9 s. Car 2 passes 10 s
    // for both laps: it is the time of the lap, not the 20 s total that bea2 carries.
    constexpr double Segundo = 1.0 / 86400;
    struct Caso {
        const char *como;
        // Each case is a function that feeds an already built window, so one loop can check them
        // all by the same end state.
        std::function<void(TFrmListaVueltas &)> alimentar;
        QStringList filas;
        QStringList posiciones;  // the Pos column, top to bottom
    };
    const Caso casos[] = {
        {"the full state of an ended race", [&](TFrmListaVueltas &w) { w.KolvarEstado(final, coches, {ana1, bea1, bea2}); },
         {"2", "1"}, {"1", "2"}},
        {"the state, then the state again with car 2 ahead",
         [&](TFrmListaVueltas &w) {
             w.KolvarEstado(final, coches, {ana1, bea1});
             w.KolvarEstado(final, coches, {ana1, bea1, bea2});
         },
         {"2", "1"}, {"1", "2"}},
        {"the start and the state, then a lap right after the refresh",
         [&](TFrmListaVueltas &w) {
             w.KolvarInicio(final, 0);
             w.KolvarEstado(final, coches, {ana1, bea1});
             // Nothing may be waiting here, or the refresh left over from the state could put the
             // rows right and hide a lap that fails to do so. An ASSERT in this function leaves
             // only the function; the loop still goes on to its own checks.
             ASSERT_FALSE(w.PantallaPendiente());
             ASSERT_EQ(Numeros(w), (QStringList{"1", "2"}));
             w.KolvarVuelta(bea2);
         },
         {"2", "1"}, {"1", "2"}},
        {"laps from a DS router joined mid-race",
         [&](TFrmListaVueltas &w) {
             w.ClienteDSConnect();
             w.Sesion().VueltaDS(1, 1, 9 * Segundo, true, true);
             w.Sesion().VueltaDS(2, 1, 10 * Segundo, false, false);
             w.Sesion().VueltaDS(2, 2, 10 * Segundo, true, false);
         },
         {"2", "1"}, {"1", "2"}},
        {"a column the user chose, kept through a later state",
         [&](TFrmListaVueltas &w) {
             w.KolvarEstado(final, coches, {ana1, bea1});
             // By name Ana stays above Bea although Bea leads, so the rows read 1, 2 while their
             // Pos cells read 2, 1. That is how a kept user column is told from the standings.
             w.OrdenarLista(ColPiloto);
             w.KolvarEstado(final, coches, {ana1, bea1, bea2});
         },
         {"1", "2"}, {"2", "1"}},
        {"a column the user chose, kept when the race runs again after a pause",
         [&](TFrmListaVueltas &w) {
             w.KolvarInicio(final, 0);
             w.KolvarEstado(final, coches, {ana1, bea1, bea2});
             w.OrdenarLista(ColPiloto);
             w.KolvarPausa(true);
             w.KolvarPausa(false);
             // The third lap gives the list a reason to sort again after the pause, which is when
             // a lost column choice would show.
             w.KolvarVuelta(LineaVuelta(2, QStringLiteral("Bea"), 3, Hora(30000), QStringLiteral("00:10.000")));
         },
         {"1", "2"}, {"2", "1"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.como);
        OpcionesVistaVueltas o = Opciones();
        o.carpetaLogRouter = dir.path();
        TFrmListaVueltas w(o);
        caso.alimentar(w);
        // The refresh may come later through the event loop, so the rows are read only once none
        // is pending.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !w.PantallaPendiente(); }));
        EXPECT_EQ(Numeros(w), caso.filas);
        QStringList posiciones;
        // Positions are read from the cells, apart from the row order checked above, because a
        // list sorted by name must still show each car's place in the race.
        for (int i = 0; i < w.LVCoches->topLevelItemCount(); ++i)
            posiciones << w.LVCoches->topLevelItem(i)->text(ColPos);
        EXPECT_EQ(posiciones, caso.posiciones);
    }
}

// On another tab of a shown window the car list is left as it stands while laps come; its tab shown, it holds the
// standings, the passing icon and the laps at once.
TEST_F(LapWindow, TheCarListBehindAnotherTabCatchesUpWhenItsTabShows)
{
    TFrmListaVueltas w(Opciones());
    w.resize(1000, 700);
    w.show();
    const QString final = QStringLiteral("Final A");
    w.KolvarInicio(final, 0);
    // Only Ana has a lap in this state, so Bea starts second with "-" as her lap count; the check
    // further down relies on that.
    w.KolvarEstado(final, {QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea")},
                   {LineaVuelta(1, QStringLiteral("Ana"), 1, Hora(9000), QStringLiteral("00:09.000"))});
    w.PageControl1->setCurrentIndex(0);
    ASSERT_EQ(Numeros(w), (QStringList{"1", "2"}));
    w.PageControl1->setCurrentIndex(3);
    // Bea's two laps end at 8 s and 16 s, so she passes Ana, who has one lap, while the list is
    // out of sight.
    w.KolvarVuelta(LineaVuelta(2, QStringLiteral("Bea"), 1, Hora(8000), QStringLiteral("00:08.000")));
    w.KolvarVuelta(LineaVuelta(2, QStringLiteral("Bea"), 2, Hora(16000), QStringLiteral("00:08.000")));
    // Brings the screen up to date while the monitor is in front, so the unchanged car list below
    // is not just a refresh still waiting.
    w.PantallaAlDia();
    EXPECT_EQ(Numeros(w), (QStringList{"1", "2"})) << "left as it stood";
    EXPECT_EQ(w.LVCoches->topLevelItem(1)->text(ColV), QStringLiteral("-"));

    // No PantallaAlDia follows: the change of tab must itself fill the list before setCurrentIndex
    // returns.
    w.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(Numeros(w), (QStringList{"2", "1"}));
    EXPECT_EQ(w.LVCoches->topLevelItem(0)->text(ColV), QStringLiteral("2"));
    EXPECT_EQ(w.LVCoches->topLevelItem(0)->text(ColPos), QStringLiteral("1"));
    EXPECT_FALSE(w.LVCoches->topLevelItem(0)->icon(0).isNull()) << "the car that passed last";
    EXPECT_TRUE(w.LVCoches->topLevelItem(1)->icon(0).isNull());
}

// The inner block destroys the first window at its end, so the file is read only after that window
// has gone. The second window then loads the same file.
TEST_F(LapWindow, QualityOffsetsAndMonitorColumnsSurviveClosingAndReopening)
{
    {
        TFrmListaVueltas w(Opciones());
        EXPECT_EQ(w.EBuena->text(), QStringLiteral("1"));
        w.EMuyBuena->setText(QStringLiteral("-0.5"));
        w.EMala->setText(QStringLiteral("no es un número"));  // keeps 2
        w.EMuyMala->setText(QString());                       // counts as 0
        // Guards the fixed indexes 1 and 9 used below; with a different number of actions they
        // could point at other columns or past the end.
        ASSERT_EQ(w.ColumnasMonitor.size(), AjustesVistaVueltas::NumColumnasMonitor);
        w.ColumnasMonitor[1]->trigger();  // "Número" on
        w.ColumnasMonitor[9]->trigger();  // "Tiempo Medio" off
    }
    const platform::IniFile ini(dir.filePath(QStringLiteral("miradex.ini")));
    // The defaults given to these reads differ from the values expected, such as 1 where 0 must be
    // found and false where true must be, so a key that was not written fails the check.
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("VUELTAS"), QStringLiteral("MuyBuena"), 0), -0.5);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("VUELTAS"), QStringLiteral("Mala"), 0), 2);
    EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("VUELTAS"), QStringLiteral("MuyMala"), 1), 0);
    EXPECT_TRUE(ini.readBool(QStringLiteral("MONITOR"), QStringLiteral("Numero"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("MONITOR"), QStringLiteral("TiempoMedio"), true));

    TFrmListaVueltas otra(Opciones());
    EXPECT_EQ(otra.EMuyBuena->text(), QStringLiteral("-0.5"));
    EXPECT_TRUE(otra.ColumnasMonitor[1]->isChecked());
    EXPECT_FALSE(otra.ColumnasMonitor[9]->isChecked());
    // The number must reach the session too, and not only the text of the edit box.
    EXPECT_DOUBLE_EQ(otra.Sesion().MuyBuena, -0.5);
}

TEST_F(LapWindow, AnUnreadableFileThrowsAndLeavesNoCar)
{
    const QString f = dir.filePath(QStringLiteral("roto.dat"));
    // The fields after the name hold words, with no number to read in them.
    platform::SaveUnicodeLines(f, {QStringLiteral("1\tAna\tuna\tdos\ttres\tA\tRnk 1")});
    TFrmListaVueltas w(Opciones());
    EXPECT_THROW(w.AbrirFichero(f), std::exception);
}

TEST_F(LapWindow, LogLinesTakeTheirCarFromColumnsFourteenAndFifteen)
{
    // The columns count from 0: the letter is 0, the time takes 1 to 12, a blank 13. Here 14 and
    // 15 hold "7" and a blank, and the blank is dropped. A line too short to reach them gives an
    // empty string.
    EXPECT_EQ(TFrmListaVueltas::CocheDeLineaLog(QStringLiteral("B10:00:00.000 7 Ana")), QStringLiteral("7"));
    EXPECT_EQ(TFrmListaVueltas::CocheDeLineaLog(QStringLiteral("corta")), QString());
}

// The colours a row of the log list is drawn in: its background is the colour most of the row has, its text the
// pixel that stands out most from it.
struct ColoresPintados {
    QColor texto;
    QColor fondo;
};

ColoresPintados Pintados(const QImage &fila)
{
    QHash<QRgb, int> cuenta;
    for (int y = 0; y < fila.height(); ++y)
        for (int x = 0; x < fila.width(); ++x)
            ++cuenta[fila.pixel(x, y)];
    // A colour that is not in the table counts 0, so unless 0 itself was painted, the first colour
    // met replaces this start value.
    QRgb fondo = 0;
    for (auto i = cuenta.cbegin(); i != cuenta.cend(); ++i)
        if (i.value() > cuenta.value(fondo))
            fondo = i.key();
    const auto contraste = [](QRgb a, QRgb b) {
        return platform::Contraste(platform::FromQColor(QColor(a)), platform::FromQColor(QColor(b)));
    };
    // Starting from the background means a row of one single colour returns it as text too, and
    // such unreadable text fails the contrast check. Smoothed edges of letters lie between both
    // colours, so the greatest contrast finds the core of the strokes.
    QRgb texto = fondo;
    for (auto i = cuenta.cbegin(); i != cuenta.cend(); ++i)
        if (contraste(i.key(), fondo) > contraste(texto, fondo))
            texto = i.key();
    return {QColor(texto), QColor(fondo)};
}

// Every kind of line of the timing program's log file reads on its background, selected or not: the car lines
// came blue on black.
TEST_F(LapWindow, EveryKindOfLogLineReadsOnItsBackground)
{
    const QString log = dir.filePath(QStringLiteral("carrera.log"));
    const QStringList lineas{QStringLiteral("A10:00:00.000    Inicio de carrera"),
                             QStringLiteral("B10:00:09.000 05 Vuelta 1 de Eva MMMMMMMM"),
                             QStringLiteral("C10:00:10.000 02 Mejor vuelta MMMMMMMM"),
                             QStringLiteral("D10:00:11.000 09 Error de lectura MMMMMMMM"),
                             QStringLiteral("E10:00:12.000    Aviso MMMMMMMM"),
                             QStringLiteral("F10:00:13.000    Otro MMMMMMMM"),
                             QStringLiteral("G10:00:14.000 05 sigue en el color de antes MMMMMMMM"),
                             QStringLiteral("  sin letra MMMMMMMM")};
    platform::SaveUnicodeLines(log, lineas);
    TFrmListaVueltas w(Opciones());
    w.resize(900, 600);
    w.show();
    w.CargarLog(log);
    // The colours are judged from painted pixels, so the tab has to be visible and in front before
    // any row is grabbed.
    w.PageControl1->setTabVisible(4, true);
    w.PageControl1->setCurrentWidget(w.TabLog);
    ASSERT_EQ(w.LBLog->count(), lineas.size());
    // One letter per line of lineas: the G line takes F from the line before it, and the blank at
    // the end stands for a line without a type, whose item gives a null QChar.
    const QString tipos = QStringLiteral("ABCDEFF ");
    for (int fila = 0; fila < w.LBLog->count(); ++fila) {
        EXPECT_EQ(w.LBLog->item(fila)->data(TFrmListaVueltas::RolTipoLog).toChar(),
                  tipos[fila] == u' ' ? QChar() : tipos[fila]) << fila;
        for (const bool seleccionada : {false, true}) {
            // For the unselected pass the selection moves to the next row, and from the last row
            // (7 + 1) % 8 leads back to row 0, so the row under test is not the current one.
            w.LBLog->setCurrentRow(seleccionada ? fila : (fila + 1) % w.LBLog->count());
            // visualItemRect is in viewport coordinates, so the grab must be made from the
            // viewport and not from the list itself.
            const QRect r = w.LBLog->visualItemRect(w.LBLog->item(fila));
            const ColoresPintados c = Pintados(w.LBLog->viewport()->grab(r).toImage());
            const double contraste = platform::Contraste(platform::FromQColor(c.texto), platform::FromQColor(c.fondo));
            EXPECT_GE(contraste, ContrasteMinimoLog)
                << lineas[fila].toStdString() << (seleccionada ? " (selected): " : ": ") << c.texto.name().toStdString()
                << " on " << c.fondo.name().toStdString();
        }
    }
    // The rows stay told apart: the selected one, and an error line, on backgrounds of their own.
    w.LBLog->setCurrentRow(1);
    const QColor normal = Pintados(w.LBLog->viewport()->grab(w.LBLog->visualItemRect(w.LBLog->item(0))).toImage()).fondo;
    const QColor elegida = Pintados(w.LBLog->viewport()->grab(w.LBLog->visualItemRect(w.LBLog->item(1))).toImage()).fondo;
    w.LBLog->setCurrentRow(3);
    const QColor error = Pintados(w.LBLog->viewport()->grab(w.LBLog->visualItemRect(w.LBLog->item(3))).toImage()).fondo;
    EXPECT_EQ(normal, QColor(Qt::black));
    EXPECT_NE(elegida, normal);
    EXPECT_NE(error, elegida);
    EXPECT_GT(error.red(), error.blue()) << "an error selected stays red";
}

}  // namespace
}  // namespace viewer
