#include "LapLog.h"

#include "uCoche.h"
#include "uGlobal.h"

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

}  // namespace
