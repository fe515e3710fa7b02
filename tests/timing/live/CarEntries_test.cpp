/*
 * Checks how entry lines are read, how a free car number is chosen and how pasted text becomes new
 * cars. Refused lines are checked too, field by field. The car lists hold plain pointers, so a
 * vector of unique_ptr beside each one keeps the cars alive.
 */
#include "CarEntries.h"
#include "KolvarTest.h"

#include <memory>
#include <vector>

using namespace timing;

TEST(CarEntries, EntryLines)
{
    struct Caso {
        const char *linea;
        bool tomada;
        int dorsal, transponder;
        const char *nombre;
    };
    const Caso casos[] = {
        {"7\t3\tAna Pérez", true, 7, 3, "Ana Pérez"},
        {"0\t3\t  Bea \tresto", true, 0, 3, "Bea"},
        {"x\t2\tCarla", true, 0, 2, "Carla"},
        {"5\t0\tDani", false, 5, 0, "Dani"},
        {"5\tdos\tDani", false, 5, 0, "Dani"},
        {"5\t4\t   ", false, 5, 4, ""},
        {"", false, 0, 0, ""},
    };
    for (const Caso &c : casos) {
        // A fresh result for each line, so that values left by the case before cannot pass for
        // parsed ones.
        TLineaInscripcion l;
        EXPECT_EQ(LeerLineaInscripcion(QString::fromUtf8(c.linea), l), c.tomada) << c.linea;
        EXPECT_EQ(l.dorsal, c.dorsal) << c.linea;
        EXPECT_EQ(l.transponder, c.transponder) << c.linea;
        EXPECT_EQ(l.nombre, QString::fromUtf8(c.nombre)) << c.linea;
    }
}

TEST(CarEntries, FirstFreeNumber)
{
    std::vector<std::unique_ptr<TCoche>> coches;
    TListaCoches lista;
    EXPECT_EQ(PrimerNumeroLibre(lista), 1);
    for (int d : {1, 2, 4}) {
        coches.push_back(std::make_unique<TCoche>());
        coches.back()->Dorsal = d;
        lista.append(coches.back().get());
    }
    EXPECT_EQ(PrimerNumeroLibre(lista), 3);
}

TEST(CarEntries, PastedLinesCreateCarsWithFreeNumbersLanesAndKeys)
{
    std::vector<std::unique_ptr<TCoche>> existentes;
    TListaCoches lista;
    for (int d = 1; d <= 11; ++d) {
        existentes.push_back(std::make_unique<TCoche>());
        // Car 2 takes number 20, which leaves 1, 3 to 11 and 20 in use and 2 as the lowest gap.
        existentes.back()->Dorsal = d == 2 ? 20 : d;
        lista.append(existentes.back().get());
    }
    // Two of the four lines give no car: number 9 is taken, and transponder 0 is refused. Both CR
    // LF and LF end a line.
    const auto nuevos = CochesPegados(QStringLiteral("0\t3\tAna\r\n9\t4\tDuplicado\n0\t0\tSinPista\n30\t5\tBea\n"), lista);
    ASSERT_EQ(nuevos.size(), 2u);
    const TCoche &ana = *nuevos[0];
    EXPECT_EQ(ana.Dorsal, 2) << "the lowest free number";
    EXPECT_EQ(ana.Transponder, QStringLiteral("3"));
    // Numero follows the eleven cars already listed.
    EXPECT_EQ(ana.Numero, 12);
    EXPECT_EQ(ana.Tecla, 123) << "F12";
    EXPECT_EQ(ana.IdPiloto, -2);
    EXPECT_EQ(ana.Nombre, QStringLiteral("Ana"));
    const TCoche &bea = *nuevos[1];
    EXPECT_EQ(bea.Dorsal, 30);
    EXPECT_EQ(bea.Numero, 13);
    EXPECT_EQ(bea.Tecla, 0) << "no F-key above 12";
}
