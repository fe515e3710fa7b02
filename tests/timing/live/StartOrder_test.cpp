/*
 * Checks the lane rotation and the start-order moves on small grids built in memory. Each test
 * fills a Carriles, passes its list to the function under test, and reads back the lanes or start
 * positions that function changed in place.
 */
#include "KolvarTest.h"
#include "StartOrder.h"

#include <memory>
#include <vector>

using namespace timing;

namespace {

class Carriles {
public:
    explicit Carriles(int n)
    {
        for (int i = 1; i <= n; ++i) {
            auto c = std::make_unique<TCoche>();
            c->Dorsal = i;
            c->PosicionSalida = i;
            c->Transponder = QString::number(i);
            // The list holds plain pointers, and coches_ owns the cars. Growing the vector moves
            // the unique_ptrs but not the cars, so the pointers stay valid.
            lista.append(c.get());
            coches_.push_back(std::move(c));
        }
    }
    QList<int> Pistas() const
    {
        QList<int> p;
        for (const TCoche *c : lista)
            p << c->Transponder.toInt();
        return p;
    }
    TListaCoches lista;

private:
    std::vector<std::unique_ptr<TCoche>> coches_;
};

}  // namespace

TEST(StartOrder, SixLanesRotateAsTheTrackExpects)
{
    Carriles c(6);
    RotarPistas(c.lista);
    // Lanes 1..6 go to 3, 1, 5, 2, 6, 4.
    EXPECT_EQ(c.Pistas(), (QList<int>{3, 1, 5, 2, 6, 4}));
    RotarPistas(c.lista);
    // Lane 1 goes to 3 in the first rotation and 3 goes to 5 in the second.
    EXPECT_EQ(c.Pistas()[0], 5) << "twice moves the car from lane 1 to lane 5";
}

TEST(StartOrder, EveryRotationKeepsOneCarPerLane)
{
    for (int n = 2; n <= 9; ++n) {
        Carriles c(n);
        for (int vuelta = 0; vuelta < n; ++vuelta) {
            RotarPistas(c.lista);
            QList<int> pistas = c.Pistas();
            // Sorted lanes must equal 1..n, so two cars sharing a lane or an empty lane shows up.
            std::sort(pistas.begin(), pistas.end());
            QList<int> esperadas;
            for (int i = 1; i <= n; ++i)
                esperadas << i;
            EXPECT_EQ(pistas, esperadas) << n << " cars, rotation " << vuelta + 1;
        }
    }
}

TEST(StartOrder, FiveCarsSendTheHighestOddLaneToTheHighestEvenLane)
{
    EXPECT_EQ(SiguientePista(3, 5), 5);
    EXPECT_EQ(SiguientePista(5, 5), 4);
    EXPECT_EQ(SiguientePista(2, 5), 1);
}

TEST(StartOrder, LaneThatIsNotANumberCountsAsZero)
{
    Carriles c(3);
    c.lista[1]->Transponder = QStringLiteral("x");
    RotarPistas(c.lista);
    // "x" reads as 0, and the rotation turns 0 into lane 1.
    EXPECT_EQ(c.Pistas()[1], 1);
}

TEST(StartOrder, MovingForwardAndBackSwapsWithTheNeighbour)
{
    Carriles c(3);
    TCoche *otro = nullptr;
    ASSERT_TRUE(SubirSalida(c.lista, *c.lista[2], otro));
    EXPECT_EQ(otro, c.lista[1]);
    EXPECT_EQ(c.lista[2]->PosicionSalida, 2);
    EXPECT_EQ(c.lista[1]->PosicionSalida, 3);
    // The first move left the positions at 1, 3, 2, so the neighbour behind car 0 is now lista[2]:
    // neighbours are found by PosicionSalida, not by list index.
    ASSERT_TRUE(BajarSalida(c.lista, *c.lista[0], otro));
    EXPECT_EQ(otro, c.lista[2]);
    EXPECT_EQ(c.lista[0]->PosicionSalida, 2);
}

TEST(StartOrder, FirstCannotMoveForwardAndLastCannotMoveBack)
{
    Carriles c(3);
    TCoche *otro = nullptr;
    EXPECT_FALSE(SubirSalida(c.lista, *c.lista[0], otro));
    EXPECT_FALSE(BajarSalida(c.lista, *c.lista[2], otro));
    EXPECT_EQ(c.lista[0]->PosicionSalida, 1);
    EXPECT_EQ(c.lista[2]->PosicionSalida, 3);
}
