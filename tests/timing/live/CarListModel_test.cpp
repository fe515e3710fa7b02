/*
 * Drives the car list model, its views, the row colours and the menu rules through their visible
 * effects: signals sent, regions painted, styles and entries returned. The fixture owns the cars
 * and rows, the model points to the cars, and a car points to its row once it has one. Refreshes
 * asked for with RefrescarAlVolver or RefrescarTodoAlVolver are collected until the next frame, so
 * the tests ask, wait with Frame and then look at what the views were told or painted. Style and
 * menu tests need no model: they fill in a context or a state and read the result.
 */
#include "CarListColumns.h"
#include "CarListMenu.h"
#include "CarListModel.h"
#include "CarListView.h"
#include "CarRowStyle.h"
#include "Classification.h"
#include "EventLoopWait.h"
#include "KolvarTest.h"
#include "RaceListRows.h"
#include "uAjustesPresentacion.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace timing;

namespace {

// The model under test with the cars and rows it refers to. Cars are held by unique_ptr, so their
// addresses stay the same while the vectors grow, which the plain pointers handed to the model and
// the tests rely on.
class Lista : public ::testing::Test {
protected:
    // Adds a car at the end of the model without a race list row; ItemLista is left for the caller
    // to set. Number and order start out equal, so a test that changes one of them later changes
    // both.
    TCoche *Coche(int dorsal, const QString &nombre)
    {
        coches_.push_back(std::make_unique<TCoche>());
        TCoche *c = coches_.back().get();
        c->Dorsal = c->Numero = dorsal;
        c->Nombre = nombre;
        modelo.Agregar(c);
        return c;
    }
    // Runs while cars and rows both still exist. The members then go in reverse order of
    // declaration: cars, rows and last the model. Clearing the pointers here means that no car is
    // destroyed while it still refers to a row.
    ~Lista() override
    {
        for (const auto &f : filas_)
            f->Coche->ItemLista = nullptr;
    }
    // Cars 1..n, each with a race list row showing its first texts.
    std::vector<TCoche *> CochesConFila(int n)
    {
        std::vector<TCoche *> coches;
        for (int dorsal = 1; dorsal <= n; ++dorsal) {
            TCoche *c = Coche(dorsal, QStringLiteral("Coche %1").arg(dorsal));
            // The row is made from the car and the car is then pointed back at it; both links are
            // needed, one for the row's texts and one for the model to find the row.
            filas_.push_back(std::make_unique<TFilaListaCarrera>(c));
            filas_.back()->AsignarTextos(TextosFilaNueva(*c, QStringLiteral("--")));
            c->ItemLista = filas_.back().get();
            coches.push_back(c);
        }
        return coches;
    }
    // The next frame has told the views what it collected.
    void Frame() { ASSERT_TRUE(testsupport::WaitUntil([this] { return !modelo.RefrescoPendiente(); })); }
    CarListModel modelo;

private:
    // Holds the rows made by CochesConFila. A row that a test makes on its own stack is not in
    // here, so the destructor does not detach it and the test has to clear ItemLista itself.
    std::vector<std::unique_ptr<TFilaListaCarrera>> filas_;
    std::vector<std::unique_ptr<TCoche>> coches_;
};

}  // namespace

TEST_F(Lista, ColumnsHaveTheirCaptionsAlignmentAndWidths)
{
    EXPECT_EQ(modelo.columnCount(), 18);
    EXPECT_EQ(modelo.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Num"));
    EXPECT_EQ(modelo.headerData(16, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Media Últimas"));
    EXPECT_EQ(modelo.headerData(17, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Clase"));
    // The role carries a set of flags, so the test masks out AlignRight and accepts whatever
    // vertical alignment comes with it.
    EXPECT_TRUE(Qt::Alignment(modelo.headerData(6, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) &
                Qt::AlignRight);
    const CarListColumns c;
    EXPECT_EQ(c.Ancho(3), 170);
    EXPECT_EQ(c.Ancho(12), 160);
    EXPECT_STREQ(ColumnaLista(14).menu, "Desviación Std");
}

TEST_F(Lista, UntickingAColumnHidesItAndTickingItAgainGivesWidth80)
{
    CarListColumns c;
    // A hidden column is one that is unticked and has width 0. The two are read through different
    // methods, so both are checked after each toggle.
    c.Alternar(17);
    EXPECT_FALSE(c.Marcada(17));
    EXPECT_EQ(c.Ancho(17), 0);
    c.Alternar(17);
    EXPECT_TRUE(c.Marcada(17));
    EXPECT_EQ(c.Ancho(17), 80);
}

TEST_F(Lista, ClipboardOfAnEmptyRaceIsTheHeaderLineAlone)
{
    // The clipboard has ten columns of its own with their own captions, not the 18 of the list:
    // here the number is headed "Número", in the list "Num". The header line ends in CR LF even
    // when no row follows.
    EXPECT_EQ(modelo.TextoPortapapeles(),
              QStringLiteral("Número\tPiloto\tVueltas\tAjuste Vueltas\tPosicion\tUltima\tTotal\tMejor\tMedia\t"
                             "Stop&Go\r\n"));
}

TEST_F(Lista, ClipboardHasOneLinePerRowInTheListsOrder)
{
    // Number 2 joins before number 1, so a text sorted by number would fail the checks below.
    Coche(2, QStringLiteral("Bea"));
    Coche(1, QStringLiteral("Ana"));
    const QStringList lineas = modelo.TextoPortapapeles().split(QStringLiteral("\r\n"));
    ASSERT_EQ(lineas.size(), 4) << "header, two cars, and the empty rest after the last CR LF";
    EXPECT_TRUE(lineas[1].startsWith(QStringLiteral("2\tBea\t")));
    EXPECT_TRUE(lineas[2].startsWith(QStringLiteral("1\tAna\t")));
    EXPECT_TRUE(lineas[3].isEmpty());
}

TEST_F(Lista, RowsFollowTheirCarsWhenSorted)
{
    TCoche *b = Coche(2, QStringLiteral("Bea"));
    TCoche *a = Coche(1, QStringLiteral("Ana"));
    EXPECT_EQ(modelo.data(modelo.index(0, 3), Qt::DisplayRole).toString(), QStringLiteral("Bea"))
        << "a car without its row yet shows its own texts";
    // A persistent index is kept up to date by the model while rows move, as a view's selection
    // is. A plain index would still say row 0 after the sort and so point at the other car.
    QPersistentModelIndex filaBea = modelo.index(0, 3);
    CarSortOrder orden;
    orden.Establecer(int(ColumnaCoche::Piloto), true);
    modelo.Ordenar(orden);
    EXPECT_EQ(modelo.Coche(0), a);
    EXPECT_EQ(filaBea.row(), 1) << "a selection stays on its car";
    modelo.Quitar(b);
    EXPECT_EQ(modelo.rowCount(), 1);
}

TEST_F(Lista, SortingIntoTheSameOrderLeavesTheViewAloneAndRowsAreFoundAfterEveryMove)
{
    TCoche *b = Coche(2, QStringLiteral("Bea"));
    TCoche *a = Coche(1, QStringLiteral("Ana"));
    // Each change of order reaches the views once: as a move of one row or as a new layout.
    int disposiciones = 0;
    // Both signals add to one counter because either is a right answer here; what counts is that a
    // change of order sends one of them and an unchanged order neither.
    QObject::connect(&modelo, &QAbstractItemModel::layoutChanged, [&] { ++disposiciones; });
    QObject::connect(&modelo, &QAbstractItemModel::rowsMoved, [&] { ++disposiciones; });
    CarSortOrder orden;
    orden.Establecer(int(ColumnaCoche::Piloto), true);
    modelo.Ordenar(orden);
    EXPECT_EQ(disposiciones, 1);
    modelo.Ordenar(orden);
    EXPECT_EQ(disposiciones, 1) << "nothing moved";
    EXPECT_EQ(modelo.FilaDe(a), 0);
    EXPECT_EQ(modelo.FilaDe(b), 1);
    TCoche *c = Coche(3, QStringLiteral("Abel"));
    EXPECT_EQ(modelo.FilaDe(c), 2);
    modelo.Ordenar(orden);
    EXPECT_EQ(disposiciones, 2);
    // Abel comes before Ana and Bea by name, so the car goes from row 2 to row 0 and pushes the
    // other two down by one.
    EXPECT_EQ((QList<int>{modelo.FilaDe(c), modelo.FilaDe(a), modelo.FilaDe(b)}), (QList<int>{0, 1, 2}));
    // Removing row 0 moves Ana and Bea up again, so the lookup from car to row has to follow
    // removals as well as sorts: Bea goes from row 2 back to 1, and the removed car gives -1.
    modelo.Quitar(c);
    EXPECT_EQ(modelo.FilaDe(c), -1);
    EXPECT_EQ(modelo.FilaDe(b), 1);
}

TEST_F(Lista, ACarThatJoinsOrPassesMovesAsOneRowAndOnlyOtherChangesLayTheListOutAgain)
{
    CarSortOrder orden;
    orden.Establecer(int(ColumnaCoche::Num), true);
    std::vector<TCoche *> coches;
    // Even numbers from 2 to 400 make 200 cars in sorted order, with number 2r + 2 in row r. The
    // odd numbers stay free for cars that must land between two others.
    for (int dorsal = 2; dorsal <= 400; dorsal += 2)
        coches.push_back(Coche(dorsal, QStringLiteral("Coche %1").arg(dorsal)));
    modelo.Ordenar(orden);
    int disposiciones = 0, movidas = 0;
    QObject::connect(&modelo, &QAbstractItemModel::layoutChanged, [&] { ++disposiciones; });
    QObject::connect(&modelo, &QAbstractItemModel::rowsMoved, [&] { ++movidas; });
    QPersistentModelIndex seleccion = modelo.index(10, 0);  // dorsal 22
    // A car that joins at the end moves up to its place.
    TCoche *nuevo = Coche(21, QStringLiteral("Nuevo"));
    modelo.Ordenar(orden);
    // Ten cars, 2 to 20, come before number 21, so it takes row 10 and car 22 goes down to row 11.
    EXPECT_EQ(modelo.FilaDe(nuevo), 10);
    EXPECT_EQ(seleccion.row(), 11) << "the selection stays on its car";
    // A car that falls back.
    coches[0]->Dorsal = coches[0]->Numero = 27;
    modelo.Ordenar(orden);
    EXPECT_EQ(modelo.FilaDe(coches[0]), 13);  // after 4 to 26 and the new 21
    // One move for the car that joined and one for the car that fell back, with no new layout,
    // which would make the views work through the whole list.
    EXPECT_EQ((std::pair{movidas, disposiciones}), (std::pair{2, 0}));
    // Two cars that change places with others at once: a new layout.
    coches[5]->Dorsal = coches[5]->Numero = 1000;
    // Cars 12 and 14 leave the middle for the end together. Moving one row cannot express that, so
    // the model has to announce a new layout instead.
    coches[6]->Dorsal = coches[6]->Numero = 1001;
    modelo.Ordenar(orden);
    EXPECT_EQ(disposiciones, 1);
    for (int fila = 1; fila < modelo.rowCount(); ++fila)
        EXPECT_LE(modelo.Coche(fila - 1)->Dorsal, modelo.Coche(fila)->Dorsal) << fila;
}

TEST_F(Lista, ListFollowsTheRowsOfRaceControlKeepingItsOrder)
{
    TCoche *a = Coche(1, QStringLiteral("Ana"));
    TCoche *b = Coche(2, QStringLiteral("Bea"));
    TCoche *c = Coche(3, QStringLiteral("Carla"));
    TCoche d;
    // The rows are given as Carla, the new car, Ana. Ana and Carla keep the order they have in the
    // list, Bea is not named and goes, and the new car joins at the end.
    modelo.Sincronizar({c, &d, a});
    ASSERT_EQ(modelo.rowCount(), 3);
    EXPECT_EQ(modelo.Coche(0), a);
    EXPECT_EQ(modelo.Coche(1), c);
    EXPECT_EQ(modelo.Coche(2), &d);
    EXPECT_EQ(modelo.FilaDe(b), -1);
    // The new car lives on this test's stack while the model belongs to the fixture and outlives
    // it, so the model must let go of the car before the test returns.
    modelo.Vaciar();
}

TEST_F(Lista, NewRowsOfRaceControlJoinInOneInsertion)
{
    TCoche *a = Coche(1, QStringLiteral("Ana"));
    TCoche b, c;
    std::vector<std::pair<int, int>> insertadas;
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex &, int primera, int ultima) { insertadas.emplace_back(primera, ultima); });
    // The second car is named twice but gets one row. The two new cars come in as one insertion of
    // rows 1 to 2, not as one signal per car.
    modelo.Sincronizar({a, &b, &c, &b});
    EXPECT_EQ(insertadas, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(modelo.FilaDe(&b), 1);
    EXPECT_EQ(modelo.FilaDe(&c), 2);
    // The same cars once more, now without the repeat: there is nothing to add, so no further
    // insertion may be sent.
    modelo.Sincronizar({a, &b, &c});
    EXPECT_EQ(insertadas.size(), 1u);
    modelo.Vaciar();
}

// Refreshes collected during one frame reach the views as one change over their rows; a move of rows meanwhile
// widens it to every row.
TEST_F(Lista, RowRefreshesReachTheViewsOncePerFrame)
{
    std::vector<TCoche *> coches;
    for (int dorsal = 1; dorsal <= 6; ++dorsal)
        coches.push_back(Coche(dorsal, QStringLiteral("Coche %1").arg(dorsal)));
    std::vector<std::pair<int, int>> cambios;
    QObject::connect(&modelo, &QAbstractItemModel::dataChanged, [&](const QModelIndex &a, const QModelIndex &b) {
        // A refresh covers the whole width of its rows, from the first column to the last.
        EXPECT_EQ(a.column(), 0);
        EXPECT_EQ(b.column(), NumeroColumnasLista - 1);
        cambios.emplace_back(a.row(), b.row());
    });
    // Rows 3, 1 and 2 are asked for out of order; the frame reports them as the one range 1 to 3.
    modelo.RefrescarAlVolver(coches[3]);
    modelo.RefrescarAlVolver(coches[1]);
    modelo.RefrescarAlVolver(coches[2]);
    TCoche fuera;
    // A car that is not in the model is ignored and does not widen the range.
    modelo.RefrescarAlVolver(&fuera);
    EXPECT_TRUE(cambios.empty());
    Frame();
    EXPECT_EQ(cambios, (std::vector<std::pair<int, int>>{{1, 3}}));

    cambios.clear();
    // Row 4 is noted and the list is then reversed before the frame comes. A noted row number may
    // stand for another car by then, so the range grows to all six rows.
    modelo.RefrescarAlVolver(coches[4]);
    CarSortOrder orden;
    orden.Establecer(int(ColumnaCoche::Num), false);
    modelo.Ordenar(orden);
    Frame();
    EXPECT_EQ(cambios, (std::vector<std::pair<int, int>>{{0, 5}}));

    cambios.clear();
    modelo.RefrescarAlVolver(coches[5]);
    // Emptying the model drops the noted rows too. Otherwise the frame would report a row that no
    // longer exists.
    modelo.Vaciar();
    Frame();
    EXPECT_TRUE(cambios.empty()) << "no rows left to refresh";
}

// Passings that come faster than the screen shows them: the list is painted once for all of them, and that
// picture shows the last one.
TEST_F(Lista, PassingsWithinOneFrameArePaintedOnceWithTheLastState)
{
    const std::vector<TCoche *> coches = CochesConFila(4);
    QTreeView vista;
    vista.setModel(&modelo);
    vista.resize(900, 200);
    int pinturas = 0;
    QString pintado;
    // Sees each event before the viewport does. It returns false so that the event goes on and the
    // view really paints.
    struct Filtro : QObject {
        std::function<void()> alPintar;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                alPintar();
            return false;
        }
    } filtro;
    // A plain index is enough here, since this test neither adds nor moves rows after this point.
    const QModelIndex vueltas = modelo.index(1, int(ColumnaCoche::Vueltas));
    filtro.alPintar = [&] {
        ++pinturas;
        // Reads the text at the moment of painting, so the value kept is the one the picture was
        // made from and not one set later.
        pintado = vueltas.data().toString();
    };
    vista.viewport()->installEventFilter(&filtro);
    vista.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pinturas > 0; }));
    // The paints of showing the window do not count. The first refresh reports every row, and it
    // has to be over before the passings are measured.
    pinturas = 0;
    modelo.RefrescarTodoAlVolver();  // the rows' first look
    Frame();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pinturas > 0; }));
    // A long frame, so that every passing below surely falls within it however slow the machine.
    modelo.SetIntervaloFrame(1000);
    pinturas = 0;
    for (int vuelta = 1; vuelta <= 5; ++vuelta) {
        TFilasCarrera::FilaDe(*coches[1])->SetTexto(ColumnaCoche::Vueltas, QString::number(vuelta));
        modelo.RefrescarTodoAlVolver();
        // Gives a paint that came too early the chance to happen. Without it the count below would
        // be 0 simply because no event had been handled.
        QCoreApplication::processEvents();  // what the window does between two passings
    }
    EXPECT_EQ(pinturas, 0) << "nothing is painted before the frame";
    Frame();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pinturas > 0; }));
    // Handles what is still queued, so that a second paint would show up in the count instead of
    // arriving after the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(pinturas, 1);
    EXPECT_EQ(pintado, QStringLiteral("5"));
}

// A passing that changes one car's row repaints that row and none of the others, and what the screen then shows is
// what a repaint of the whole list shows.
TEST_F(Lista, APassingRepaintsTheRowItChangedAndTheScreenShowsTheWholeList)
{
    const std::vector<TCoche *> coches = CochesConFila(6);
    CarListView vista;
    vista.setModel(&modelo);
    vista.setRootIsDecorated(false);
    vista.setUniformRowHeights(true);
    vista.resize(900, 250);
    // Gathers the regions of all paints since it was last cleared, so a repaint split over several
    // events is judged as a whole.
    QRegion pintado;
    struct Filtro : QObject {
        QRegion *pintado = nullptr;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                *pintado += static_cast<QPaintEvent *>(e)->region();
            return false;
        }
    } filtro;
    filtro.pintado = &pintado;
    vista.viewport()->installEventFilter(&filtro);
    vista.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !pintado.isEmpty(); }));
    modelo.RefrescarTodoAlVolver();  // the rows' first look
    Frame();
    // Late paints from showing the window must be over before the first case clears the region, or
    // they would be counted as the work of that case.
    testsupport::Settle(50);
    // Takes the picture from the screen. Rendering the widget into an image would paint everything
    // afresh and hide a row that was left stale.
    const auto pantalla = [&] { return vista.screen()->grabWindow(vista.winId()).toImage(); };

    struct Caso {
        const char *nombre;
        int fila;
        std::function<void()> cambio;
    };
    // The changes add up: each case starts from the rows as the one before left them, so each must
    // alter a row in a way that was not there yet.
    const std::vector<Caso> casos{
        {"a lap of the third car", 2,
         [&] { TFilasCarrera::FilaDe(*coches[2])->SetTexto(ColumnaCoche::Vueltas, QStringLiteral("7")); }},
        {"the last car's driver", 5,
         [&] { TFilasCarrera::FilaDe(*coches[5])->SetTexto(ColumnaCoche::Piloto, QStringLiteral("Otro piloto")); }},
        {"the fourth car stops", 3, [&] { coches[3]->ItemLista->SetImageIndex(TFilaCoche::IconoParado); }},
    };
    for (const Caso &caso : casos) {
        pintado = QRegion();
        caso.cambio();
        modelo.RefrescarTodoAlVolver();  // a classification refreshes every row
        Frame();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !pintado.isEmpty(); })) << caso.nombre;
        testsupport::Settle(50);
        // The rectangle of column 0 gives the top and bottom of the whole row, in the same
        // viewport coordinates as the paint regions.
        const QRect fila = vista.visualRect(modelo.index(caso.fila, 0));
        // Top and bottom are compared exactly: a larger area means other rows were repainted, a
        // smaller one that part of the row was left out.
        EXPECT_EQ(pintado.boundingRect().top(), fila.top()) << caso.nombre;
        EXPECT_EQ(pintado.boundingRect().bottom(), fila.bottom()) << caso.nombre;
        const QImage parcial = pantalla();
        // The partial picture is taken first, because repaint draws the whole viewport at once. If
        // both pictures are equal, repainting one row left nothing old on the screen.
        vista.viewport()->repaint();
        EXPECT_TRUE(parcial == pantalla()) << caso.nombre;
    }
}

// A car passing others moves its row: the next frame repaints the rows from its old place to its new one, neither
// the rest of the list, its scroll bar nor its heading (nor does a refresh of rows), and the screen then shows what
// a repaint of the whole list shows.
TEST_F(Lista, AMovedRowRepaintsTheRowsBetweenItsPlacesAtTheNextFrame)
{
    std::vector<TCoche *> coches = CochesConFila(30);
    // Start positions equal to the rows, so that the list is already in start order and each case
    // below moves just its own car.
    for (TCoche *c : coches)
        c->PosicionSalida = c->Dorsal;
    CarListView vista;
    vista.setModel(&modelo);
    vista.setRootIsDecorated(false);
    vista.setUniformRowHeights(true);
    vista.resize(900, 300);
    // Keeps the paints of the rows apart from those of the scroll bar and the heading: for the
    // rows the region matters, for the other two the mere fact that they painted.
    struct Filtro : QObject {
        QRegion lista;
        int otros = 0;  // the scroll bar and the heading
        QObject *viewport = nullptr;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                if (o == viewport)
                    lista += static_cast<QPaintEvent *>(e)->region();
                else
                    ++otros;
            }
            return false;
        }
    } filtro;
    filtro.viewport = vista.viewport();
    vista.viewport()->installEventFilter(&filtro);
    vista.verticalScrollBar()->installEventFilter(&filtro);
    vista.header()->viewport()->installEventFilter(&filtro);
    vista.show();
    // Waits for both kinds of paint, which also proves that the filter sees the other widgets; a
    // count of 0 later on would otherwise mean little.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !filtro.lista.isEmpty() && filtro.otros > 0; }));
    // Thirty rows must not fit into the window, since a hidden scroll bar would never paint and
    // its check would pass for nothing.
    ASSERT_TRUE(vista.verticalScrollBar()->isVisible());
    testsupport::Settle(50);
    const auto pantalla = [&] { return vista.screen()->grabWindow(vista.winId()).toImage(); };

    struct Caso {
        const char *nombre;
        int desde, hasta;
    };
    // The cases run on one list, each from the order the one before left. The place a car goes to
    // is its row after the move, counted with the car already taken out of its old place.
    const std::vector<Caso> casos{
        {"a car passes three others", 6, 3},
        {"a car drops two places", 2, 4},
        {"the last shown car takes the lead", 9, 0},
    };
    // A classification then tells the rows whose look changed.
    const auto refresco = [&] {
        filtro.lista = QRegion();
        filtro.otros = 0;
        // The vector follows the order of the list, so this is the car in row 1 after all the
        // moves, not the one with number 2.
        TFilasCarrera::FilaDe(*coches[1])->SetTexto(ColumnaCoche::Vueltas, QStringLiteral("12"));
        modelo.RefrescarTodoAlVolver();
        Frame();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !filtro.lista.isEmpty(); }));
        testsupport::Settle(50);
        EXPECT_EQ(filtro.otros, 0) << "a refresh of rows";
    };
    for (const Caso &caso : casos) {
        filtro.lista = QRegion();
        filtro.otros = 0;
        TCoche *movido = coches[std::size_t(caso.desde)];
        // Taking the car out and putting it back gives the order the model should reach. From row
        // 6 to row 3, the cars of rows 3 to 5 go down by one.
        coches.erase(coches.begin() + caso.desde);
        coches.insert(coches.begin() + caso.hasta, movido);
        // Start positions are written anew from 1 in the wanted order. Only the moved car and
        // those between its two places get another value.
        for (std::size_t i = 0; i < coches.size(); ++i)
            coches[i]->PosicionSalida = int(i) + 1;
        modelo.OrdenarPorSalida();
        ASSERT_EQ(modelo.Coche(caso.hasta), movido) << caso.nombre;
        // A move does not go through the model's collected refreshes, so Frame would not wait for
        // it: the view itself tells whether its repaint is still to come.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !vista.RepintadoPendiente() && !filtro.lista.isEmpty(); }))
            << caso.nombre;
        testsupport::Settle(50);
        // Smaller and larger row, because a car can move either way: both 6 to 3 and 3 to 6 touch
        // rows 3 to 6.
        const QRect primera = vista.visualRect(modelo.index(std::min(caso.desde, caso.hasta), 0));
        const QRect ultima = vista.visualRect(modelo.index(std::max(caso.desde, caso.hasta), 0));
        EXPECT_EQ(filtro.lista.boundingRect().top(), primera.top()) << caso.nombre;
        EXPECT_EQ(filtro.lista.boundingRect().bottom(), ultima.bottom()) << caso.nombre;
        EXPECT_EQ(filtro.otros, 0) << caso.nombre;
        const QImage parcial = pantalla();
        vista.viewport()->repaint();
        EXPECT_TRUE(parcial == pantalla()) << caso.nombre;
    }
    refresco();
}

// A refresh of every row (a classification) reaches the views only for the rows whose look changed since they
// were last told of them: each run of such rows is one change.
struct CasoRefresco {
    const char *nombre;
    // Makes the change on the fixture's six cars and their model, after the first refresh has been
    // told.
    std::function<void(std::vector<TCoche *> &, CarListModel &)> cambio;
    // First and last row of each change expected, in the order they are sent; empty when the views
    // should hear nothing.
    std::vector<std::pair<int, int>> esperados;
};

class RefrescoDeFilas : public Lista, public ::testing::WithParamInterface<CasoRefresco> {};

TEST_P(RefrescoDeFilas, OnlyTheRowsThatLookDifferentAreRepainted)
{
    std::vector<TCoche *> coches = CochesConFila(6);
    std::vector<std::pair<int, int>> cambios;
    QObject::connect(&modelo, &QAbstractItemModel::dataChanged, [&](const QModelIndex &a, const QModelIndex &b) {
        cambios.emplace_back(a.row(), b.row());
    });
    // The first refresh sets the looks against which later ones are compared. Without it all six
    // rows would count as changed in each case.
    modelo.RefrescarTodoAlVolver();
    Frame();
    EXPECT_EQ(cambios, (std::vector<std::pair<int, int>>{{0, 5}})) << "the first refresh shows every row";
    cambios.clear();
    GetParam().cambio(coches, modelo);
    // Cleared again because the change itself may send signals, such as the refresh at once in one
    // of the cases. Just those of the refresh that follows are compared.
    cambios.clear();
    modelo.RefrescarTodoAlVolver();
    Frame();
    EXPECT_EQ(cambios, GetParam().esperados) << GetParam().nombre;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, RefrescoDeFilas,
    ::testing::Values(
        CasoRefresco{"nothing changed", [](auto &, auto &) {}, {}},
        CasoRefresco{"one text",
                     [](std::vector<TCoche *> &c, CarListModel &) {
                         TFilasCarrera::FilaDe(*c[2])->SetTexto(ColumnaCoche::Vueltas, QStringLiteral("7"));
                     },
                     {{2, 2}}},
        CasoRefresco{"two runs of rows",
                     [](std::vector<TCoche *> &c, CarListModel &) {
                         // Rows 0 and 1 are neighbours and make one run, although one changes its
                         // text and the other its icon; row 4 stands apart and makes a second.
                         TFilasCarrera::FilaDe(*c[0])->SetTexto(ColumnaCoche::Gap, QStringLiteral("+1 V"));
                         c[1]->ItemLista->SetImageIndex(TFilaCoche::IconoMasRapido);
                         c[4]->ContadorStopGo = 1;
                     },
                     {{0, 1}, {4, 4}}},
        CasoRefresco{"the same text made again",
                     [](std::vector<TCoche *> &c, CarListModel &) {
                         // The fourth car was given this very name when it was made, so setting
                         // the text again changes nothing that can be seen.
                         TFilasCarrera::FilaDe(*c[3])->SetTexto(ColumnaCoche::Piloto, QStringLiteral("Coche 4"));
                     },
                     {}},
        CasoRefresco{"colour and finish",
                     [](std::vector<TCoche *> &c, CarListModel &) {
                         // Neither of these is a text of the row, yet both alter how it is drawn,
                         // so the comparison of looks has to include them.
                         c[5]->Color = 0x123456;
                         c[1]->Finalizado = true;
                     },
                     {{1, 1}, {5, 5}}},
        // A row the views were told of at once repaints with what it shows then: a change back is told too.
        CasoRefresco{"a row told at once, then changed back",
                     [](std::vector<TCoche *> &c, CarListModel &m) {
                         const QString antes = c[2]->ItemLista->Texto(ColumnaCoche::Total);
                         TFilasCarrera::FilaDe(*c[2])->SetTexto(ColumnaCoche::Total, QStringLiteral("1:00.000"));
                         // From here the view is taken to show the new total. Putting the old one
                         // back is therefore a change, although the row ends as the first refresh
                         // left it.
                         m.Refrescar(c[2]);
                         TFilasCarrera::FilaDe(*c[2])->SetTexto(ColumnaCoche::Total, antes);
                     },
                     {{2, 2}}},
        // The others keep their rows and looks: a passing car moves one row.
        CasoRefresco{"a car passes two others",
                     [](std::vector<TCoche *> &c, CarListModel &m) {
                         for (std::size_t i = 0; i < c.size(); ++i)
                             c[i]->PosicionSalida = int(i) * 10;
                         // The others stand at 0, 10, 20, 30 and 50. With 15 the fifth car goes
                         // between 10 and 20, from row 4 to row 2, so rows 2 to 4 now show other
                         // cars while 0, 1 and 5 keep theirs.
                         c[4]->PosicionSalida = 15;
                         m.OrdenarPorSalida();
                     },
                     {{2, 4}}},
        CasoRefresco{"rows moved",
                     [](std::vector<TCoche *> &, CarListModel &m) {
                         CarSortOrder orden;
                         orden.Establecer(int(ColumnaCoche::Num), false);
                         // Descending order turns all six rows round, so no row keeps its car.
                         m.Ordenar(orden);
                     },
                     {{0, 5}}}),
    [](const ::testing::TestParamInfo<CasoRefresco> &i) { return "caso" + std::to_string(i.index); });

TEST_F(Lista, RowTextsAndTheWarningIcon)
{
    TCoche *c = Coche(1, QStringLiteral("Ana"));
    // Lives on the stack and dies before the fixture's car does, so the car has to be detached
    // from it on the last line of the test.
    TFilaListaCarrera fila(c);
    fila.SetTexto(ColumnaCoche::Vueltas, QStringLiteral("12"));
    c->ItemLista = &fila;
    EXPECT_EQ(modelo.data(modelo.index(0, int(ColumnaCoche::Vueltas)), Qt::DisplayRole).toString(),
              QStringLiteral("12"));
    EXPECT_FALSE(CarListModel::Aviso(*c));
    // The mark is set through the model but read back from the car, by a static method that needs
    // no model.
    modelo.MarcarFila(c, true);
    EXPECT_TRUE(CarListModel::Aviso(*c));
    EXPECT_FALSE(modelo.data(modelo.index(0, 0), Qt::DecorationRole).isNull());
    modelo.MarcarFila(c, false);
    EXPECT_FALSE(CarListModel::Aviso(*c));
    c->ItemLista = nullptr;
}

// A car with stop-and-go penalties carries a mark after the driver's name, with its count from the second on.
TEST_F(Lista, StopAndGoPenaltiesShowInTheCarsRow)
{
    TCoche *c = Coche(1, QStringLiteral("Ana"));
    TFilaListaCarrera fila(c);
    fila.SetTexto(ColumnaCoche::Piloto, QStringLiteral("Ana"));
    c->ItemLista = &fila;
    const QModelIndex piloto = modelo.index(0, int(ColumnaCoche::Piloto));
    // None, one and several penalties: a single one shows no count, and from two on the number is
    // added.
    const std::pair<int, const char *> casos[] = {{0, "Ana"}, {1, "Ana  [S&G]"}, {3, "Ana  [S&G x3]"}};
    for (const auto &[penalizaciones, texto] : casos) {
        // Just the counter changes while the row's own text stays "Ana", so the mark is put on
        // when the text is read and is not stored in the row.
        c->ContadorStopGo = penalizaciones;
        EXPECT_EQ(modelo.data(piloto, Qt::DisplayRole).toString(), QString::fromUtf8(texto));
        EXPECT_EQ(modelo.data(piloto, Qt::ToolTipRole).isNull(), penalizaciones == 0) << penalizaciones;
    }
    // Other columns keep their texts.
    fila.SetTexto(ColumnaCoche::Vueltas, QStringLiteral("12"));
    EXPECT_EQ(modelo.data(modelo.index(0, int(ColumnaCoche::Vueltas)), Qt::DisplayRole).toString(),
              QStringLiteral("12"));
    c->ItemLista = nullptr;
}

// The row icon by its index: the mark is a warning before the race and a chequered flag on a finished car.
TEST_F(Lista, RowIconFollowsTheIndexAndTheFinish)
{
    TCoche *c = Coche(1, QStringLiteral("Ana"));
    TFilaListaCarrera fila(c);
    c->ItemLista = &fila;
    QStyle *estilo = QApplication::style();
    // Icons have no comparison of their own, so each is drawn at 16 by 16 and the pictures are
    // compared.
    const auto imagen = [](const QIcon &i) { return i.pixmap(16, 16).toImage(); };
    const QImage aviso = imagen(estilo->standardIcon(QStyle::SP_MessageBoxWarning));
    const struct {
        int indice;
        bool finalizado;
        std::optional<QStyle::StandardPixmap> esperado;  // none: another picture (the flag) or, with -1, no icon
    } casos[] = {
        {-1, false, std::nullopt},
        {CarListModel::IconoAviso, false, QStyle::SP_MessageBoxWarning},
        {CarListModel::IconoAviso, true, std::nullopt},
        {TFilaCoche::IconoParado, false, QStyle::SP_MediaStop},
        {TFilaCoche::IconoMasRapido, false, QStyle::SP_ArrowUp},
    };
    for (const auto &k : casos) {
        fila.SetImageIndex(k.indice);
        c->Finalizado = k.finalizado;
        const QVariant v = modelo.data(modelo.index(0, 0), Qt::DecorationRole);
        // Index -1 stands for no icon, and the model then returns an empty value instead of an
        // empty icon.
        if (k.indice < 0) {
            EXPECT_TRUE(v.isNull());
            continue;
        }
        ASSERT_TRUE(v.canConvert<QIcon>()) << k.indice;
        const QImage dibujo = imagen(v.value<QIcon>());
        EXPECT_FALSE(dibujo.isNull()) << k.indice;
        if (k.esperado) {
            EXPECT_EQ(dibujo, imagen(estilo->standardIcon(*k.esperado))) << k.indice;
        } else {
            // The flag is no standard icon of the style to compare with. The test asks for a
            // picture that differs from the warning the same index gives on an unfinished car.
            EXPECT_NE(dibujo, aviso) << "a finished car is no warning";
        }
    }
    c->ItemLista = nullptr;
}

TEST(CarRowStyle, RowColours)
{
    TContextoFilas ctx;
    ctx.esquema.Lista = 0x00FFF7F7;
    ctx.esquema.Alterno = 0x00EAE2E2;
    ctx.esquema.PrimerPuesto = platform::clRed;
    ctx.esquema.VueltaRapida = platform::clBlue;
    ctx.esquema.TextoLista = platform::clBlack;
    ctx.dorsalVueltaRapida = 7;
    TCoche c;
    // Times are fractions of a day, so this is one second. A car without a start time would be
    // drawn as not started, in grey italics, and hide the colours tested here.
    c.HoraSalida = 1.0 / 86400;
    c.Dorsal = 7;
    // Not the leader, because the leader's colour would win over that of the fastest lap, as the
    // next step shows.
    c.Posicion = 4;

    EXPECT_EQ(EstiloFila(c, 1, false, ctx).fondo, ctx.esquema.Lista) << "odd rows take the list colour";
    EXPECT_EQ(EstiloFila(c, 2, false, ctx).fondo, ctx.esquema.Alterno);
    EXPECT_EQ(EstiloFila(c, 1, false, ctx).texto, platform::clBlue) << "holder of the fastest lap";
    EXPECT_FALSE(EstiloFila(c, 1, false, ctx).negrita);

    // The car still holds the fastest lap, so this also proves which of the two colours comes
    // first.
    c.Posicion = 1;
    const TEstiloFila lider = EstiloFila(c, 1, false, ctx);
    EXPECT_EQ(lider.texto, platform::clRed);
    EXPECT_TRUE(lider.negrita);

    // Selection replaces both colours, even for the leader.
    const TEstiloFila seleccionada = EstiloFila(c, 1, true, ctx);
    EXPECT_EQ(seleccionada.fondo, 0x00FFFF);
    EXPECT_EQ(seleccionada.texto, platform::clBlack);

    c.Finalizado = true;
    const TEstiloFila fin = EstiloFila(c, 1, false, ctx);
    EXPECT_TRUE(fin.cursiva);
    EXPECT_EQ(fin.texto, 0x808080);
    // The row colour is darkened by a fixed step. Each byte is large enough to take its share, FF
    // - 2A, F7 - 2A and F7 - 15, so nothing is borrowed from the next one and the result is
    // D5CDE2.
    EXPECT_EQ(fin.fondo, 0x00FFF7F7 - 0x2A2A15);

    // A gap of three seconds turns on the grouping of rows; the group colour then takes the place
    // of the alternating one.
    ctx.gapGrupo = 3.0 / 86400;
    c.ColorGrupo = 0x0000AA00;
    // The car is still finished here, and that comes before the colour of its group.
    EXPECT_EQ(EstiloFila(c, 2, false, ctx).fondo, 0xF0F0F0) << "a finished car in grouped rows";
    c.Finalizado = false;
    EXPECT_EQ(EstiloFila(c, 2, false, ctx).fondo, 0x0000AA00) << "the group colour";
}

// Night mode with grouped rows: every row, whatever its group and its car's state, reads at a contrast of 4.5.
TEST(CarRowStyle, NightRowsAreLegibleInEveryGroupAndState)
{
    TContextoFilas ctx;
    ctx.esquema = CalcularEsquema(true, TAjustesColores());
    ctx.dorsalVueltaRapida = 9;
    struct Estado {
        const char *nombre;
        int posicion;
        int dorsal;
        bool finalizado;
    };
    const Estado estados[] = {
        {"leader", 1, 1, false}, {"fastest lap", 4, 9, false}, {"plain", 5, 2, false}, {"finished", 6, 3, true}};
    // The two values added are the colour of a car outside the groups and 0, so that cars without
    // a group colour are checked as well.
    QList<std::uint32_t> grupos(std::begin(ColoresGrupo), std::end(ColoresGrupo));
    grupos << ColorSinGrupo << 0;
    // Without a gap the rows are not grouped, with three seconds they are; both ways have to stay
    // legible.
    for (const double gap : {0.0, 3.0 / 86400}) {
        ctx.gapGrupo = gap;
        for (const std::uint32_t grupo : grupos)
            for (const Estado &estado : estados) {
                // Names the combination in a failure message, with the group colour in
                // hexadecimal, since the checks inside the loops do not say which one they belong
                // to.
                SCOPED_TRACE(QStringLiteral("%1, group %2, gap %3")
                                 .arg(QLatin1String(estado.nombre))
                                 .arg(grupo, 0, 16)
                                 .arg(gap)
                                 .toStdString());
                TCoche c;
                c.HoraSalida = 1.0 / 86400;
                c.Posicion = estado.posicion;
                c.Dorsal = estado.dorsal;
                c.Finalizado = estado.finalizado;
                c.ColorGrupo = grupo;
                // An even and an odd row, because the background alternates between two colours.
                for (int fila : {0, 1}) {
                    const TEstiloFila e = EstiloFila(c, fila, false, ctx);
                    EXPECT_GE(Contraste(e.texto, e.fondo), 4.5);
                    // Legible text alone would also allow dark letters on a light row. A contrast
                    // below 2 against black keeps the background dark.
                    EXPECT_LT(Contraste(e.fondo, platform::clBlack), 2.0) << "a dark row";
                }
            }
    }
    // Groups stay told apart, and the day scheme keeps its colours.
    EXPECT_NE(GrupoNocturno(ColoresGrupo[0]), GrupoNocturno(ColoresGrupo[1]));
    // The gap still has the three seconds of the last pass, so the rows stay grouped and the group
    // colour is expected just as it stands in the table.
    ctx.esquema = CalcularEsquema(false, TAjustesColores());
    TCoche c;
    c.HoraSalida = 1.0 / 86400;
    c.ColorGrupo = ColoresGrupo[2];
    EXPECT_EQ(EstiloFila(c, 0, false, ctx).fondo, ColoresGrupo[2]);
}

TEST(CarRowStyle, CarNotStartedIsGreyItalic)
{
    TContextoFilas ctx;
    TCoche c;
    EXPECT_TRUE(EstiloFila(c, 0, false, ctx).cursiva);
    // A reference start counts as started too, even though the car has no start time of its own.
    c.ReferenciaSalida = 0.5;
    EXPECT_FALSE(EstiloFila(c, 0, false, ctx).cursiva);
}

namespace {
// The rules are indexed by the value of the entry, so the enum and the array have to keep the same
// order.
TEntradaMenu Entrada(const TReglasMenuCoches &r, EntradaMenuCoches e) { return r[std::size_t(e)]; }
}  // namespace

TEST(CarListMenu, EntriesBetweenRacesAndDuringARace)
{
    using E = EntradaMenuCoches;
    // Conditions not set here keep their defaults, and the checks rely on that: no laps, no race
    // running, no local speech.
    TEstadoMenuCoches parado;
    parado.coches = 3;
    parado.seleccion = true;
    const auto antes = ReglasMenuCoches(parado);
    EXPECT_TRUE(Entrada(antes, E::Subir).visible);
    EXPECT_TRUE(Entrada(antes, E::OrdenaSalida).habilitada);
    EXPECT_FALSE(Entrada(antes, E::DetenerCrono).visible);
    EXPECT_TRUE(Entrada(antes, E::Verificar).habilitada);
    EXPECT_TRUE(Entrada(antes, E::InscribirPiloto).visible);
    EXPECT_FALSE(Entrada(antes, E::AnadirVuelta).visible) << "no laps yet";

    // The same cars and selection, with the race running and laps present, so that the differences
    // come from these two alone.
    TEstadoMenuCoches carrera = parado;
    carrera.enMarcha = true;
    carrera.hayVueltas = true;
    const auto durante = ReglasMenuCoches(carrera);
    EXPECT_FALSE(Entrada(durante, E::Subir).visible);
    EXPECT_TRUE(Entrada(durante, E::IniciarCrono).visible);
    EXPECT_TRUE(Entrada(durante, E::StopGo).habilitada);
    EXPECT_FALSE(Entrada(durante, E::Verificar).habilitada);
    EXPECT_FALSE(Entrada(durante, E::InscribirPiloto).visible);
    EXPECT_TRUE(Entrada(durante, E::AnadirVuelta).visible);
    EXPECT_FALSE(Entrada(durante, E::LeerClasificacion).habilitada) << "without local speech";

    // The same running race in Le Mans mode loses the entry that was visible above.
    carrera.leMans = true;
    EXPECT_FALSE(Entrada(ReglasMenuCoches(carrera), E::IniciarCrono).visible);
}

TEST(CarListMenu, PastingEntriesNeedsSlotModeAnOwnRaceAndText)
{
    using E = EntradaMenuCoches;
    TEstadoMenuCoches s;
    s.slot = true;
    s.gestorPropio = true;
    s.portapapelesConTexto = true;
    EXPECT_TRUE(Entrada(ReglasMenuCoches(s), E::PegarInscripciones).habilitada);
    // The conditions are taken away one at a time and put back, so each refusal has a single
    // cause.
    s.gestorPropio = false;
    EXPECT_FALSE(Entrada(ReglasMenuCoches(s), E::PegarInscripciones).habilitada);
    s.gestorPropio = true;
    s.slot = false;
    EXPECT_FALSE(Entrada(ReglasMenuCoches(s), E::PegarInscripciones).habilitada);
    // Outside slot mode this entry disappears altogether, whereas pasting is checked just for
    // being disabled.
    EXPECT_FALSE(Entrada(ReglasMenuCoches(s), E::RotarPistas).visible);
}

TEST(CarListMenu, AssignDriverOnlyForALaneWithoutDriver)
{
    using E = EntradaMenuCoches;
    TEstadoMenuCoches s;
    s.seleccion = true;
    s.sinPiloto = true;
    EXPECT_TRUE(Entrada(ReglasMenuCoches(s), E::AsignarPiloto).visible);
    // A lane without driver is not enough: practice by driver hides the entry again while all else
    // stays the same.
    s.practicaPorPiloto = true;
    EXPECT_FALSE(Entrada(ReglasMenuCoches(s), E::AsignarPiloto).visible);
    s.leerTodas = true;
    // Reading all cars is a switch, so its state shows as the tick of the entry.
    EXPECT_TRUE(Entrada(ReglasMenuCoches(s), E::LeerTodas).marcada);
}
