#include "LapLog.h"

#include "uCoche.h"
#include "uGlobal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace timing;

namespace {

// A long race: the list keeps its newest passes, newest first, and never more rows than its cap.
TEST(LapLogTest, UnaCarreraLargaGuardaSoloLasUltimasPasadas)
{
    LapLogModel modelo;
    TCoche coche;
    coche.Nombre = QStringLiteral("Piloto");
    const int pasadas = int(LapLogModel::MaxFilas) + 500;
    for (int i = 1; i <= pasadas; ++i) {
        coche.Vueltas = i;
        coche.UltimaVuelta = 30.0 / 86400;
        modelo.AgregarVuelta(coche, i == pasadas ? 2 : 1);
        ASSERT_LE(std::size_t(modelo.rowCount()), LapLogModel::MaxFilas);
    }
    ASSERT_EQ(std::size_t(modelo.rowCount()), LapLogModel::MaxFilas);
    EXPECT_EQ(modelo.Fila(0).vueltas, QString::number(pasadas));
    EXPECT_EQ(modelo.Fila(0).color, ColorLapLog(2));
    EXPECT_EQ(modelo.index(0, 2).data().toString(), TiempoATexto(3, 30.0 / 86400));
    EXPECT_EQ(modelo.Fila(modelo.rowCount() - 1).vueltas, QString::number(pasadas - int(LapLogModel::MaxFilas) + 1));
    // Clearing still empties it.
    modelo.Limpiar();
    EXPECT_EQ(modelo.rowCount(), 0);
}

const TCoche &CocheEnVuelta(int vuelta)
{
    static TCoche c;
    c.Nombre = QStringLiteral("Piloto");
    c.Vueltas = vuelta;
    c.UltimaVuelta = 30.0 / 86400;
    return c;
}

bool EsperarFilas(LapLogModel &modelo, int filas)
{
    QElapsedTimer t;
    t.start();
    while (modelo.rowCount() < filas && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return modelo.rowCount() == filas;
}

// The passes of a frame reach a shown list as one change, newest first.
TEST(LapLogTest, PassesOfAFrameReachTheShownListTogether)
{
    TFrmLapLog log(nullptr);
    log.resize(300, 300);
    log.show();
    QCoreApplication::processEvents();
    LapLogModel &modelo = log.Modelo();
    int insertadas = 0;
    QObject::connect(&modelo, &QAbstractItemModel::rowsInserted, [&insertadas] { ++insertadas; });
    for (int v = 1; v <= 3; ++v)
        log.AgregarVuelta(CocheEnVuelta(v), 1);
    EXPECT_EQ(modelo.rowCount(), 0) << "not before the frame";
    ASSERT_TRUE(EsperarFilas(modelo, 3));
    EXPECT_EQ(insertadas, 1);
    EXPECT_EQ(modelo.Fila(0).vueltas, QStringLiteral("3"));
    EXPECT_EQ(modelo.Fila(2).vueltas, QStringLiteral("1"));
    EXPECT_EQ(log.Lista()->model()->index(0, 1).data().toString(), QStringLiteral("3"));
}

// A list with no room on the screen takes the passes when it gets some, no more than it keeps; asked for its rows, it
// has them at once; cleared, it forgets those waiting too.
TEST(LapLogTest, AListWithNoRoomTakesThePassesWhenShown)
{
    TFrmLapLog log(nullptr);
    const int pasadas = int(LapLogModel::MaxFilas) * 3 + 7;
    for (int v = 1; v <= pasadas; ++v)
        log.AgregarVuelta(CocheEnVuelta(v), v == pasadas ? 2 : 1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(log.Lista()->model()->rowCount(), 0);
    log.resize(300, 300);
    log.show();
    LapLogModel *modelo = qobject_cast<LapLogModel *>(log.Lista()->model());
    ASSERT_TRUE(modelo);
    ASSERT_TRUE(EsperarFilas(*modelo, int(LapLogModel::MaxFilas)));
    EXPECT_EQ(modelo->Fila(0).vueltas, QString::number(pasadas));
    EXPECT_EQ(modelo->Fila(0).color, ColorLapLog(2));
    EXPECT_EQ(modelo->Fila(modelo->rowCount() - 1).vueltas, QString::number(pasadas - int(LapLogModel::MaxFilas) + 1));

    log.hide();
    log.AgregarVuelta(CocheEnVuelta(pasadas + 1), 1);
    EXPECT_EQ(log.Modelo().Fila(0).vueltas, QString::number(pasadas + 1));
    log.AgregarVuelta(CocheEnVuelta(pasadas + 2), 1);
    log.Limpiar();
    log.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(log.Modelo().rowCount(), 0);
}

}  // namespace
