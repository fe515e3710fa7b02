#include "EntryCheck.h"
#include "KolvarTest.h"

#include <memory>
#include <vector>

using namespace timing;

namespace {

struct Linea {
    int dorsal;
    QString texto;
};

class Verificacion : public ::testing::Test {
protected:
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
    TCoche *Miembro(TCoche *equipo, const QString &nombre, const QString &transponder)
    {
        equipo->EsEquipo = true;
        auto *m = new TCoche;  // the team owns its members
        m->Nombre = nombre;
        m->Transponder = transponder;
        equipo->Miembros.append(m);
        return m;
    }
    void TearDown() override
    {
        for (auto &c : coches_)
            c->Miembros.Vaciar();
    }

    QList<Linea> lineas;
    QSet<const TCoche *> avisos;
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
    EXPECT_EQ(EntryCheck::Resumen(sin, repetidos, 0), QStringLiteral(" 2 coches con el mismo transponder"));
}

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
    EXPECT_EQ(EntryCheck::Resumen(sin, repetidos, 0), QStringLiteral("1 coches sin transponder"));
}

TEST_F(Verificacion, CarFlaggedForItsTransponderIsNotReportedForItsFrequency)
{
    Coche(1, QStringLiteral("5"), 27);
    Coche(2, QStringLiteral("5"), 27);
    Coche(3, QStringLiteral("6"), 27);
    int sin = 0, repetidos = 0, frecuencias = 0;
    check.VerificarTransponders(lista, sin, repetidos);
    lineas.clear();
    check.VerificarFrecuencias(lista, frecuencias);
    EXPECT_EQ(frecuencias, 0) << "only car 3 is left and it has no partner";
    EXPECT_TRUE(lineas.isEmpty());
}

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
