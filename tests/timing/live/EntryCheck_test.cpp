/*
 * Checks the entry check that looks for cars without a transponder and for cars sharing a
 * transponder or a frequency. The fixture builds cars and teams, hands them to one EntryCheck and
 * records what it reports through its two callbacks: the log lines and the cars flagged with a
 * warning. The check remembers which cars it has reported, so the order of calls matters within a
 * test: the transponder check affects the frequency check after it, and a repeat needs a reset.
 * The last test covers the wording of the summary by language.
 */
#include "EntryCheck.h"
#include "KolvarTest.h"
#include "Translate.h"

#include <memory>
#include <vector>

using namespace timing;

namespace {

// One logged line with the number of the car it was logged for.
struct Linea {
    int dorsal;
    QString texto;
};

// Each test gets a fresh fixture, so no reported car carries over from one test to the next.
class Verificacion : public ::testing::Test {
protected:
    // The name follows from the number, so car 2 appears as "2-P2" in the log. The returned
    // pointer stays valid as more cars are added, since the vector moves only the unique_ptr.
    // Frequency 0 is the default, for tests where it plays no part.
    TCoche *Coche(int dorsal, const QString &transponder, int frecuencia = 0)
    {
        auto c = std::make_unique<TCoche>();
        c->Dorsal = dorsal;
        c->Nombre = QStringLiteral("P%1").arg(dorsal);
        c->Transponder = transponder;
        c->Frecuencia = frecuencia;
        TCoche *p = c.get();
        lista.append(p);
        coches_.push_back(std::move(c));
        return p;
    }
    // Turns the car into a team as a side effect. The member gets no number of its own; its log
    // line carries the team's, as in "9-Ana".
    TCoche *Miembro(TCoche *equipo, const QString &nombre, const QString &transponder)
    {
        equipo->EsEquipo = true;
        auto *m = new TCoche;  // the team owns its members
        m->Nombre = nombre;
        m->Transponder = transponder;
        equipo->Miembros.append(m);
        return m;
    }
    // The members are not held by coches_, so they are released through their team while the cars
    // still exist.
    void TearDown() override
    {
        for (auto &c : coches_)
            c->Miembros.Vaciar();
    }

    QList<Linea> lineas;
    QSet<const TCoche *> avisos;
    // Both callbacks write to members declared above, which are therefore built before the check
    // and destroyed after it.
    EntryCheck check{[this](const TCoche &c, const QString &t) { lineas.append({c.Dorsal, t}); },
                     [this](TCoche *c, bool aviso) {
                         if (aviso)
                             avisos.insert(c);
                         else
                             avisos.remove(c);
                     }};
    TListaCoches lista;

private:
    std::vector<std::unique_ptr<TCoche>> coches_;
};

}  // namespace

TEST_F(Verificacion, TwoCarsWithOneTransponderReportEachOther)
{
    Coche(1, QStringLiteral("100"));
    Coche(2, QStringLiteral("100"));
    Coche(3, QStringLiteral("300"));
    // Starting at -1 shows that the check sets both counts itself, even when it finds nothing,
    // rather than adding to them.
    int sin = -1, repetidos = -1;
    check.VerificarTransponders(lista, sin, repetidos);
    EXPECT_EQ(sin, 0);
    EXPECT_EQ(repetidos, 2);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0].dorsal, 1);
    EXPECT_EQ(lineas[0].texto, QStringLiteral("CONFLICTO DE TRANSPONDER CON : 2-P2"));
    EXPECT_EQ(lineas[1].dorsal, 2);
    EXPECT_EQ(lineas[1].texto, QStringLiteral("CONFLICTO DE TRANSPONDER CON : 1-P1"));
    EXPECT_EQ(avisos.size(), 2);
    // Zero counts leave no text, and the blank that separates this part from the one before stays
    // even when it stands first.
    EXPECT_EQ(EntryCheck::Resumen(sin, repetidos, 0), QStringLiteral(" 2 coches con el mismo transponder"));
}

// Each line names a single partner: car 3 also clashes with car 2, but only the first match is
// given. All three cars are counted.
TEST_F(Verificacion, ThirdCarWithTheSameTransponderReportsTheFirst)
{
    Coche(1, QStringLiteral("7"));
    Coche(2, QStringLiteral("7"));
    Coche(3, QStringLiteral("7"));
    int sin = 0, repetidos = 0;
    check.VerificarTransponders(lista, sin, repetidos);
    EXPECT_EQ(repetidos, 3);
    ASSERT_EQ(lineas.size(), 3);
    EXPECT_EQ(lineas[2].dorsal, 3);
    EXPECT_EQ(lineas[2].texto, QStringLiteral("CONFLICTO DE TRANSPONDER CON : 1-P1"));
}

TEST_F(Verificacion, CarWithoutTransponderIsCountedAndLogged)
{
    Coche(4, QString());
    int sin = 0, repetidos = 0;
    check.VerificarTransponders(lista, sin, repetidos);
    EXPECT_EQ(sin, 1);
    ASSERT_EQ(lineas.size(), 1);
    EXPECT_EQ(lineas[0].texto, QStringLiteral("PILOTO SIN TRANSPONDER: 4-P4"));
    EXPECT_EQ(EntryCheck::Resumen(sin, repetidos, 0), QStringLiteral("1 coche sin transponder"));
}

// Cars 1 and 2 are already reported for transponder 5, so they no longer count as partners for car
// 3 on frequency 27.
TEST_F(Verificacion, CarFlaggedForItsTransponderIsNotReportedForItsFrequency)
{
    Coche(1, QStringLiteral("5"), 27);
    Coche(2, QStringLiteral("5"), 27);
    Coche(3, QStringLiteral("6"), 27);
    int sin = 0, repetidos = 0, frecuencias = 0;
    check.VerificarTransponders(lista, sin, repetidos);
    // Drops the transponder lines, so that the last expectation sees only what the frequency check
    // logs.
    lineas.clear();
    check.VerificarFrecuencias(lista, frecuencias);
    EXPECT_EQ(frecuencias, 0) << "only car 3 is left and it has no partner";
    EXPECT_TRUE(lineas.isEmpty());
}

// Cars 2 and 4 share frequency 0 and still raise no conflict; only the pair on 40 does.
TEST_F(Verificacion, FrequencyConflictsAndFrequencyZero)
{
    Coche(1, QStringLiteral("1"), 40);
    Coche(2, QStringLiteral("2"), 0);
    Coche(3, QStringLiteral("3"), 40);
    Coche(4, QStringLiteral("4"), 0);
    int frecuencias = 0;
    check.VerificarFrecuencias(lista, frecuencias);
    EXPECT_EQ(frecuencias, 2);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0].texto, QStringLiteral("CONFLICTO DE FRECUENCIA CON : 3-P3"));
    EXPECT_EQ(lineas[1].texto, QStringLiteral("CONFLICTO DE FRECUENCIA CON : 1-P1"));
    EXPECT_EQ(EntryCheck::Resumen(0, 0, frecuencias), QStringLiteral(" 2 coches con la misma frecuencia"));
}

// The count is of cars, the log of drivers: two members without a transponder give two lines but a
// count of 1, even though the team has transponder 900 itself.
TEST_F(Verificacion, TeamWithMembersWithoutTransponderIsCountedOnce)
{
    TCoche *equipo = Coche(9, QStringLiteral("900"));
    Miembro(equipo, QStringLiteral("Ana"), QString());
    Miembro(equipo, QStringLiteral("Bea"), QString());
    int sin = 0, repetidos = 0;
    check.VerificarTransponders(lista, sin, repetidos);
    EXPECT_EQ(sin, 1);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_EQ(lineas[0].texto, QStringLiteral("PILOTO SIN TRANSPONDER: 9-Ana"));
    EXPECT_TRUE(avisos.contains(equipo));
}

// The warning goes to the team, not to the member who holds the 55, and the count of 2 is the team
// plus the other car.
TEST_F(Verificacion, TeamMemberSharingAnotherCarsTransponderConflicts)
{
    TCoche *equipo = Coche(1, QStringLiteral("10"));
    Miembro(equipo, QStringLiteral("Ana"), QStringLiteral("55"));
    TCoche *otro = Coche(2, QStringLiteral("55"));
    int sin = 0, repetidos = 0;
    check.VerificarTransponders(lista, sin, repetidos);
    EXPECT_TRUE(avisos.contains(equipo));
    EXPECT_TRUE(avisos.contains(otro));
    EXPECT_EQ(repetidos, 2);
}

TEST_F(Verificacion, ARepeatedCheckStartsClean)
{
    Coche(1, QStringLiteral("1"));
    Coche(2, QStringLiteral("1"));
    int sin = 0, repetidos = 0;
    check.VerificarTransponders(lista, sin, repetidos);
    check.VerificarTransponders(lista, sin, repetidos);
    EXPECT_EQ(repetidos, 0) << "without a reset, reported cars stay reported";
    check.ReiniciarVerificacion();
    check.VerificarTransponders(lista, sin, repetidos);
    EXPECT_EQ(repetidos, 2);
    EXPECT_EQ(EntryCheck::Resumen(0, 0, 0), QString());
}

// The summary before a start follows the count of cars in each language's own way (Czech: 1, 2-4, 5 and more).
TEST(EntryCheckSummary, WordedForTheCount)
{
    // Czech tells 3 ("auta") from 5 ("aut"), while English words both alike. The count goes in as
    // the first and third argument; the 0 between them leaves out the shared transponders.
    const struct {
        const char *language;
        int count;
        const char *summary;
    } cases[] = {
        {"es", 1, "1 coche sin transponder 1 coche con la misma frecuencia"},
        {"es", 3, "3 coches sin transponder 3 coches con la misma frecuencia"},
        {"en_US", 1, "1 car without transponder 1 car with the same frequency"},
        {"en_US", 3, "3 cars without transponder 3 cars with the same frequency"},
        {"en_US", 5, "5 cars without transponder 5 cars with the same frequency"},
        {"cs_CZ", 1, "1 auto bez transpondéru 1 auto se stejnou frekvencí"},
        {"cs_CZ", 3, "3 auta bez transpondéru 3 auta se stejnou frekvencí"},
        {"cs_CZ", 5, "5 aut bez transpondéru 5 aut se stejnou frekvencí"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.language))) << c.language;
        EXPECT_EQ(EntryCheck::Resumen(c.count, 0, c.count), QString::fromUtf8(c.summary)) << c.language << c.count;
    }
    // The language holds for the whole process, and the other tests expect the Spanish texts.
    platform::SetLanguage(QStringLiteral("es"));
}
