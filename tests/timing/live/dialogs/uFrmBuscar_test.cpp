/*
 * Checks the car search at two levels: the matching rule as a table, then the window that repeats
 * the search whenever its text changes. The window reads a car list that the test owns and reports
 * the chosen car through a callback.
 */
#include "KolvarTest.h"

#include "uCoche.h"
#include "uFrmBuscar.h"

#include <QLineEdit>
#include <QTreeWidget>

using namespace timing;

TEST(FrmBuscar, MatchTable)
{
    TCoche c;
    c.Nombre = QStringLiteral("José ándres");
    c.Transponder = QStringLiteral("AB123");
    c.AgregarTransponder(QStringLiteral("999"), QString(), 0);
    // Both texts are trimmed and looked for anywhere in the field, and a hit in either is enough:
    // "zzz" with "123" matches by transponder. An empty text matches nothing by itself.
    const struct {
        const char *nombre, *tx;
        bool coincide;
    } casos[] = {
        {"", "", false},
        {"jos", "", true},
        {"JOSÉ", "", false},    // É is not é
        {"JOSé", "", true},
        {"ÁNDRES", "", false},  // only a to z ignore case
        {"  jos\t", "", true},
        {"", "b12", true},
        {"", "999", false},     // the extra transponders are not searched
        {"zzz", "123", true},
    };
    for (const auto &k : casos)
        EXPECT_EQ(CocheCoincideBusqueda(QString::fromUtf8(k.nombre), QString::fromUtf8(k.tx), c), k.coincide)
            << k.nombre << "/" << k.tx;
}

TEST(FrmBuscar, TypingRepeatsTheSearchAndEmptyResultsUnselect)
{
    TListaCoches coches;
    for (const char *n : {"Ana", "Bea", "Anabel"}) {
        auto *c = new TCoche;
        c->Nombre = QString::fromLatin1(n);
        c->Numero = int(coches.size()) + 1;
        coches << c;
    }
    TFrmBuscar v;
    v.Coches = &coches;
    QList<int> elegidos;
    v.OnSeleccion = [&](int i) { elegidos << i; };
    v.ENombre->setText(QStringLiteral("ana"));
    ASSERT_EQ(v.LVEncontrados->topLevelItemCount(), 2);
    EXPECT_EQ(v.LVEncontrados->topLevelItem(1)->text(0), QStringLiteral("3"));
    v.LVEncontrados->setCurrentItem(v.LVEncontrados->topLevelItem(1));
    v.ENombre->clear();
    EXPECT_EQ(v.LVEncontrados->topLevelItemCount(), 0);
    // The callback gets the position in Coches, not the row shown: Anabel is the second result but
    // index 2. Clearing the search reports -1.
    EXPECT_EQ(elegidos, (QList<int>{2, -1}));
    qDeleteAll(coches);
}
