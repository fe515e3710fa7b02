#include "LapLog.h"

#include "LapViewTestSupport.h"
#include "uGlobal.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

using namespace timing;
using namespace lapviewtest;

namespace {

bool EsperarFilas(const QAbstractItemModel &modelo, int filas)
{
    QElapsedTimer t;
    t.start();
    while (modelo.rowCount() != filas && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return modelo.rowCount() == filas;
}

// A race of three cars whose passes the lap log hears of as the lap processor tells it: the lap first goes to the
// session, then the car to the log.
class LapLogTest : public ::testing::Test {
protected:
    LapLogTest() : carrera_(3), log_(nullptr) { log_.VerVueltas(&carrera_.vueltas); }
    ~LapLogTest() override { log_.VerVueltas(nullptr); }

    TVueltaCorredor *Pasada(int coche, double segundos, int alarma = 1)
    {
        TVueltaCorredor *v = carrera_.Vuelta(coche, segundos);
        log_.AgregarVuelta(*carrera_.lista[coche - 1], alarma);
        return v;
    }
    void Mostrar()
    {
        log_.resize(300, 300);
        log_.show();
        QCoreApplication::processEvents();
    }
    // The rows as the list shows them, "name/laps/time" each.
    QStringList Filas()
    {
        QStringList filas;
        const QAbstractItemModel &m = *log_.Lista()->model();
        for (int r = 0; r < m.rowCount(); ++r)
            filas << m.index(r, 0).data().toString() + u'/' + m.index(r, 1).data().toString() + u'/' +
                         m.index(r, 2).data().toString();
        return filas;
    }
    static QString Fila(const TVueltaCorredor &v)
    {
        return v.Coche->Nombre + u'/' + QString::number(v.NumeroVuelta) + u'/' + TiempoATexto(3, v.TiempoVuelta);
    }

    Carrera carrera_;
    TFrmLapLog log_;
};

// A long race keeps every pass, newest first, each with its driver, laps, lap time and colour, until "Limpiar".
TEST_F(LapLogTest, KeepsEveryPassUntilCleared)
{
    Mostrar();
    const int pasadas = 3600;
    for (int i = 0; i < pasadas; ++i)
        Pasada(i % 3 + 1, 20 + (i % 7) * 0.25, i == 0 ? 12 : i == 1 ? 11 : i == pasadas - 1 ? 2 : 1);
    const QAbstractItemModel &m = *log_.Lista()->model();
    ASSERT_TRUE(EsperarFilas(m, pasadas));
    const QStringList filas = Filas();
    for (int r = 0; r < pasadas; ++r)
        ASSERT_EQ(filas[r], Fila(*carrera_.vueltas[pasadas - 1 - r])) << "row " << r;

    struct Caso {
        int fila;
        QColor texto, fondo;
    };
    const QColor morado(0x80, 0x00, 0x80), gris(0x25, 0x25, 0x25);
    for (const Caso &k : {Caso{0, QColor(0x00, 0xFF, 0x00), Qt::black},  // personal best
                          Caso{1, Qt::white, gris},                       // an ordinary pass, an odd row
                          Caso{pasadas - 2, Qt::yellow, morado},          // class record
                          Caso{pasadas - 1, QColor(0x00, 0xFF, 0x00), gris}}) {  // personal record
        EXPECT_EQ(m.index(k.fila, 0).data(Qt::ForegroundRole).value<QColor>(), k.texto) << k.fila;
        EXPECT_EQ(m.index(k.fila, 2).data(Qt::BackgroundRole).value<QColor>(), k.fondo) << k.fila;
    }

    // "Limpiar" in the list's menu empties it; what comes after shows alone.
    QAction *limpiar = log_.Menu()->findChild<QAction *>(QStringLiteral("Limpiar1"));
    ASSERT_TRUE(limpiar);
    limpiar->trigger();
    EXPECT_EQ(m.rowCount(), 0);
    const TVueltaCorredor *nueva = Pasada(2, 19.5);
    ASSERT_TRUE(EsperarFilas(m, 1));
    EXPECT_EQ(Filas(), QStringList{Fila(*nueva)});
    EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
}

// The passes of a frame reach a shown list as one change, newest first.
TEST_F(LapLogTest, PassesOfAFrameReachTheShownListTogether)
{
    Mostrar();
    const QAbstractItemModel &m = *log_.Lista()->model();
    int insertadas = 0;
    QObject::connect(&m, &QAbstractItemModel::rowsInserted, [&insertadas] { ++insertadas; });
    for (int v = 1; v <= 3; ++v)
        Pasada(1, 20 + v);
    EXPECT_EQ(m.rowCount(), 0) << "not before the frame";
    ASSERT_TRUE(EsperarFilas(m, 3));
    EXPECT_EQ(insertadas, 1);
    EXPECT_EQ(m.index(0, 1).data().toString(), QStringLiteral("3"));
    EXPECT_EQ(m.index(2, 1).data().toString(), QStringLiteral("1"));
}

// A list with no room on the screen takes every pass when it gets some; asked for its rows, it has them at once;
// cleared, it forgets those waiting too.
TEST_F(LapLogTest, AListWithNoRoomTakesEveryPassWhenShown)
{
    const int pasadas = 6007;
    for (int v = 1; v <= pasadas; ++v)
        Pasada(1, 20, v == pasadas ? 2 : 1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(log_.Lista()->model()->rowCount(), 0);
    Mostrar();
    const QAbstractItemModel &m = *log_.Lista()->model();
    ASSERT_TRUE(EsperarFilas(m, pasadas));
    EXPECT_EQ(m.index(0, 1).data().toString(), QString::number(pasadas));
    EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(m.index(pasadas - 1, 1).data().toString(), QStringLiteral("1"));

    log_.hide();
    Pasada(1, 20);
    EXPECT_EQ(log_.Modelo().index(0, 1).data().toString(), QString::number(pasadas + 1));
    Pasada(1, 20);
    log_.Limpiar();
    Mostrar();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(log_.Modelo().rowCount(), 0);
}

// The rows are the session's laps: a lap a correction removes (and frees) leaves the log, a split lap joins it, and
// a session emptied for another race takes its rows along, in whatever order a user mixes them with new passes.
TEST_F(LapLogTest, LapsTheSessionLetsGoLeaveTheRows)
{
    Mostrar();
    Pasada(1, 30);                                  // before "Limpiar": never shown
    log_.Limpiar();
    TVueltaCorredor *a = Pasada(1, 21, 2);          // the oldest row, a personal best
    TVueltaCorredor *b = Pasada(2, 22);
    TVueltaCorredor *c = Pasada(3, 23, 11);
    const QAbstractItemModel &m = *log_.Lista()->model();
    ASSERT_TRUE(EsperarFilas(m, 3));

    struct Paso {
        const char *que;
        std::function<void()> hacer;
        std::function<QStringList()> filas;
    };
    TVueltaCorredor *d = nullptr;
    const Paso pasos[] = {
        {"a lap in the middle removed",
         [&] {
             carrera_.vueltas.QuitarVuelta(b);
             delete b;
         },
         [&] { return QStringList{Fila(*c), Fila(*a)}; }},
        {"the oldest row's lap removed, then a pass of its car",
         [&] {
             carrera_.vueltas.QuitarVuelta(a);
             delete a;
             d = Pasada(1, 24);
         },
         [&] { return QStringList{Fila(*d), Fila(*c)}; }},
        {"a lap split in two",
         [&] {
             auto *mitad = new TVueltaCorredor;
             mitad->Dividir(*c);
             carrera_.vueltas.InsertarVueltaEn(carrera_.vueltas.IndexOf(c) + 1, mitad);
         },
         [&] {
             const TListaVueltas &v = carrera_.vueltas;
             return QStringList{Fila(*d), Fila(*v[v.IndexOf(c) + 1]), Fila(*c)};
         }},
        {"the session emptied for another race", [&] { carrera_.vueltas.Clear(); }, [] { return QStringList(); }},
        {"a pass of the next race", [&] { d = Pasada(3, 25); }, [&] { return QStringList{Fila(*d)}; }},
    };
    for (const Paso &p : pasos) {
        p.hacer();
        log_.Lista()->viewport()->repaint();  // rows drawn between the change and the next frame
        const QStringList esperadas = p.filas();
        ASSERT_TRUE(EsperarFilas(m, int(esperadas.size()))) << p.que;
        EXPECT_EQ(Filas(), esperadas) << p.que;
    }
    // Colours go with their laps: the class record is gone with the emptied session.
    EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
}

}  // namespace
