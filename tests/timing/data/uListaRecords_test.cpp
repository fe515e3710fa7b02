/*
 * Checks how the record list ranks a lap time, replaces a driver's earlier record and keeps a best
 * time per class, then how a single record builds its text and check value. Each test fills its
 * own list, so no state passes between them.
 */
#include "KolvarTest.h"
#include "RaceDataTestSupport.h"

#include "uListaRecords.h"

#include <cmath>

using namespace timing;
using namespace racedatatest;

namespace {

QList<int> Pilotos(const TListaRecords &lista)
{
    QList<int> ids;
    for (qsizetype i = 0; i < lista.Count(); ++i)
        ids << lista[i]->IdPiloto;
    return ids;
}

}  // namespace

TEST(ListaRecords, EmptyListRanksFirstWithoutABest)
{
    TListaRecords lista;
    EXPECT_EQ(lista.Posicion(1, S(30)), 1);
    // A class without a record answers with this huge number, so an ordinary lap time compares as
    // faster.
    EXPECT_EQ(lista.MejorTiempo(4), 2147483647.0);
}

TEST(ListaRecords, RanksAndKeepsOneRecordPerDriver)
{
    TListaRecords lista;
    // The fixed clock makes the date text of new records predictable.
    lista.Reloj = [] { return QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7)); };
    lista.AgregarNuevo(QStringLiteral("Uno"), 1, 0, 1, S(60));
    lista.AgregarNuevo(QStringLiteral("Dos"), 2, 0, 2, S(62));
    EXPECT_EQ(lista.Posicion(3, S(61)), 2);
    EXPECT_EQ(lista.Posicion(1, S(63)), 3) << "the driver's own record is better";
    EXPECT_EQ(lista.Posicion(3, S(62)), 3) << "an equal time ranks after the listed one";
    EXPECT_EQ(lista.Posicion(2, S(59)), 1);
    // Driver 2's 59 s replaces their 62 s and moves ahead of the 60 s, so two records remain, not
    // three.
    lista.AgregarNuevo(QStringLiteral("Dos"), 1, 0, 2, S(59));
    EXPECT_EQ(Pilotos(lista), (QList<int>{2, 1}));
    EXPECT_DOUBLE_EQ(lista[0]->Tiempo, S(59));
    EXPECT_EQ(lista[0]->Fecha, QStringLiteral("2024-05-06 09:08:07"));
    EXPECT_EQ(lista[0]->Control, lista[0]->CalcularControl());
    EXPECT_DOUBLE_EQ(lista.MejorTiempo(0), S(59));
}

TEST(ListaRecords, BestPerClass)
{
    TListaRecords lista;
    TRecord *a = lista.Agregar(QStringLiteral("A"), QStringLiteral("2024-01-01 00:00:00"), false, 1, 1, false, S(40));
    lista.Agregar(QStringLiteral("B"), QStringLiteral("2024-01-01 00:00:00"), false, 1, 2, true, S(41));
    TRecord *c = lista.Agregar(QStringLiteral("C"), QString(), true, 2, 3, false, S(45));
    EXPECT_EQ(lista.Count(), 3) << "a record that is not the class best is still listed";
    EXPECT_EQ(lista[0], c) << "added at the front";
    EXPECT_DOUBLE_EQ(lista.MejorTiempo(1), S(40));
    EXPECT_TRUE(lista[2]->Indicador);
    EXPECT_EQ(lista.Quitar(a), 1);
    // Record B of the same class is still listed with 41 s, but it does not move up to class best.
    EXPECT_EQ(lista.MejorTiempo(1), 2147483647.0);
    EXPECT_EQ(lista.Quitar(a), -1);
    delete a;
    lista.QuitarMejor(2);
    EXPECT_EQ(lista.MejorTiempo(2), 2147483647.0);
}

TEST(Record, TextsAndCheckValue)
{
    EXPECT_EQ(TRecord::ValorHex(1.0), QStringLiteral("000000F03F"));
    TRecord r;
    r.Nombre = QStringLiteral("Ana");
    r.Fecha = QStringLiteral("2024-05-06 09:08:07");
    r.Tiempo = S(75.25);
    EXPECT_EQ(r.TextoTiempo(), QStringLiteral("75.250"));
    EXPECT_EQ(r.Texto(), QStringLiteral("Ana\t75.250\t2024-05-06 09:08:07\tNO"));
    // The check value sums the character codes of name, date and time text without separators,
    // then takes the base 10 logarithm.
    int suma = 0;
    for (QChar ch : QStringLiteral("Ana2024-05-06 09:08:0775.250"))
        suma += ch.unicode();
    EXPECT_EQ(r.CalcularControl(), TRecord::ValorHex(std::log10(double(suma))));
}
