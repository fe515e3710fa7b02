#include "RegistroTestSupport.h"

#include "VentanaPilotos.h"
#include "uEquipoGestor.h"
#include "uFrmEditaEquipo.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using manager::TEquipoRegistro;
using Ficha = manager::uFrmCoche::TCoche;

namespace {

class Equipo : public testsupport::Registro {
protected:
    int Team(const QString &nombre, const QString &transponder = {})
    {
        Ficha c;
        c.Nombre = nombre;
        c.EsEquipo = true;
        c.Transponder = transponder;
        registro->GrabarPiloto(c);
        return c.Id;
    }
    QStringList Miembros(int equipo)
    {
        QStringList l;
        platform::SqlQuery q(db(), QStringLiteral("SELECT id_miembro, transponder FROM PILOTO_EQUIPO WHERE id_equipo=:e "
                                                  "ORDER BY id_miembro"));
        q.Bind(QStringLiteral(":e"), equipo).Exec();
        while (q.Next())
            l << q.Value(0).toString() + QLatin1Char('=') + q.Value(1).toString();
        return l;
    }
};

TEST_F(Equipo, PickingAListedMemberOrATeamAddsAndWritesNothing)
{
    const int equipo = Team(QStringLiteral("Equipo"), QStringLiteral("900"));
    const int otro = Team(QStringLiteral("Otro equipo"));
    Ficha ana;
    ana.Nombre = QStringLiteral("Ana");
    ana.Transponder = QStringLiteral("11");
    registro->GrabarPiloto(ana);
    Ficha coche;
    ASSERT_TRUE(coche.Cargar(db(), equipo));
    TEquipoRegistro e(*registro, &coche, nullptr);
    EXPECT_TRUE(e.NuevoMiembro(ana.Id));
    const struct {
        const char *caso;
        int id;
    } casos[] = {{"listed already", ana.Id}, {"a team", otro}, {"the team itself", equipo}, {"cancelled pick", 0}, {"no such driver", 9999}};
    for (const auto &c : casos) {
        EXPECT_FALSE(e.NuevoMiembro(c.id)) << c.caso;
        EXPECT_EQ(coche.Miembros.size(), 1u) << c.caso;
        EXPECT_EQ(Miembros(equipo), QStringList{QString::number(ana.Id) + QStringLiteral("=11")}) << c.caso;
    }
}

TEST_F(Equipo, TheSameTransponderForAllWithAnEmptyTeamTransponderClearsEveryMember)
{
    const int equipo = Team(QStringLiteral("Equipo"));
    const int ana = Nuevo(QStringLiteral("Ana"));
    const int bea = Nuevo(QStringLiteral("Bea"));
    registro->InsertarMiembro(equipo, ana, QStringLiteral("11"));
    registro->InsertarMiembro(equipo, bea, QStringLiteral("22"));
    Ficha coche;
    ASSERT_TRUE(coche.Cargar(db(), equipo));
    ASSERT_EQ(coche.Miembros.size(), 2u);
    TEquipoRegistro e(*registro, &coche, nullptr);
    e.UsarMismoTransponder();
    EXPECT_EQ(Miembros(equipo), (QStringList{QString::number(ana) + QLatin1Char('='), QString::number(bea) + QLatin1Char('=')}));
    for (const auto &m : coche.Miembros)
        EXPECT_TRUE(m->Transponder.isEmpty());
    // The members' own transponders stay as they were.
    EXPECT_EQ(Filas(QStringLiteral("PILOTO"), QStringLiteral("transponder<>''")), 0);

    e.BorrarMiembro(0);
    EXPECT_EQ(Miembros(equipo), QStringList{QString::number(bea) + QLatin1Char('=')});
    EXPECT_EQ(coche.Miembros.size(), 1u);
}

TEST_F(Equipo, TeamsThatHoldEachOtherLoadAndTheEditorShowsThem)
{
    const int a = Team(QStringLiteral("A"));
    const int b = Team(QStringLiteral("B"));
    registro->InsertarMiembro(a, b, QStringLiteral("1"));
    registro->InsertarMiembro(b, a, QStringLiteral("2"));
    Ficha coche;
    ASSERT_TRUE(coche.Cargar(db(), a));
    // B holds A again, and that A stops there.
    ASSERT_EQ(coche.Miembros.size(), 1u);
    EXPECT_EQ(coche.Miembros[0]->Nombre, QStringLiteral("B"));
    ASSERT_EQ(coche.Miembros[0]->Miembros.size(), 1u);
    EXPECT_EQ(coche.Miembros[0]->Miembros[0]->Id, a);
    EXPECT_TRUE(coche.Miembros[0]->Miembros[0]->Miembros.empty());

    const int ana = Nuevo(QStringLiteral("Ana"));
    respuestas.Then([&](QDialog &d) {
        auto &v = static_cast<manager::TFrmEditaEquipo &>(d);
        EXPECT_EQ(v.LVMiembros->topLevelItemCount(), 1);
        EXPECT_EQ(v.LVMiembros->topLevelItem(0)->text(0), QString::number(b));
        EXPECT_EQ(v.LVMiembros->topLevelItem(0)->text(1), QStringLiteral("B"));
        EXPECT_FALSE(v.BtnUseTeamTransponder->isHidden());
        // The pick window is answered once this answer has returned.
        QTimer::singleShot(0, &v, [&v] {
            v.BtnAgregar->click();
            EXPECT_EQ(v.LVMiembros->topLevelItemCount(), 2);
            v.BtnCerrar->click();
        });
    });
    respuestas.Then([ana](QDialog &d) {
        auto &w = static_cast<manager::TFrmPilotos &>(d);
        ASSERT_TRUE(w.SeleccionarId(ana));
        w.BtnInscribir->click();
    });
    manager::EditarEquipo(nullptr, *datos, &coche);
    EXPECT_EQ(respuestas.shown, (QStringList{QStringLiteral("FrmEditaEquipo"), QStringLiteral("FrmPilotos")}));
    EXPECT_EQ(Miembros(a), (QStringList{QString::number(b) + QStringLiteral("=1"), QString::number(ana) + QLatin1Char('=')}));
}

}  // namespace
