/*
 * Checks the status text built from the connection state, the counter's name and the debug flag.
 */
#include "KolvarTest.h"
#include "LapCounterStatus.h"


using namespace timing;

TEST(LapCounterStatus, StatusText)
{
    EXPECT_EQ(TextoEstadoContador(true, QStringLiteral("RiCino"), false), QStringLiteral("RiCino"));
    EXPECT_EQ(TextoEstadoContador(true, QStringLiteral("RiCino"), true), QStringLiteral("RiCino DEBUG MODE"));
    // Without a connection, neither the name nor the debug suffix shows, though the flag is set.
    EXPECT_EQ(TextoEstadoContador(false, QStringLiteral("RiCino"), true), QStringLiteral("Sin conexión"));
}

