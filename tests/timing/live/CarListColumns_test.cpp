#include "CarListColumns.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace timing;

namespace {

// The order as text: every place from the left and the column shown there.
QString Orden(const ColumnasListaInt &orden) { return TextoColumnasLista(orden); }

QString Identidad(int desde)
{
    QStringList partes;
    for (int id = desde; id < NumeroColumnasLista; ++id)
        partes << QString::number(id);
    return partes.join(QLatin1Char(','));
}

TEST(CarListLayout, OrderTextGivesEveryColumnOnePlace)
{
    struct Case {
        QString texto;
        QString orden;
    };
    const QString resto = Identidad(4);
    for (const Case &c : {
             // A saved order reads back as it was.
             Case{QStringLiteral("17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0"),
                  QStringLiteral("17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0")},
             // Places left out take their own column, or the first free one when it is placed already.
             Case{QStringLiteral("3,0,1"), QStringLiteral("3,0,1,2,") + resto},
             // Unknown columns, repeats and words are left out the same way.
             Case{QStringLiteral("3,3,x,99,-1"), QStringLiteral("3,1,2,0,") + resto},
             Case{QStringLiteral(" 2 , 1 "), QStringLiteral("2,1,0,3,") + resto},
         })
        EXPECT_EQ(Orden(LeerOrdenColumnas(c.texto)), c.orden) << c.texto.toStdString();
}

TEST(CarListLayout, WidthTextKeepsWhatItLeavesOut)
{
    ColumnasListaInt actuales{};
    actuales.fill(50);
    const ColumnasListaInt anchos = LeerAnchosColumnas(QStringLiteral("10,0,abc,-5,222"), actuales);
    EXPECT_EQ(TextoColumnasLista(anchos).section(QLatin1Char(','), 0, 5), QStringLiteral("10,0,50,50,222,50"));
    EXPECT_EQ(anchos[17], 50);
}

}  // namespace
