/*
 * Checks how free transponders are handed to the entries of a heat, from the detector's ticked
 * numbers or the race's club pool, and how ticked numbers pass to and from settings text. The
 * fixture registers one detector reserve globally, and a number it hands out stays marked in later
 * heats until it is unticked. Heats are built from plain string lists and read back the same way.
 */
#include "IniFile.h"
#include "ModeloCarreraTestSupport.h"
#include "uManga.h"
#include "uReservaTransponders.h"

namespace {

using manager::TManga;
using manager::TReservaTranspondersOtros;
using manager::TReservaTranspondersQuinx;

class ReservaTest : public testsupport::ModeloCarrera {
protected:
    void SetUp() override
    {
        ModeloCarrera::SetUp();
        manager::FijarReservaDetector(&quinx);
        prueba = Prueba(QStringLiteral("R1"));
    }
    // This body runs before the members are destroyed, so the global pointer is cleared while
    // quinx still exists. The flag is global too and would otherwise carry over into later tests.
    ~ReservaTest() override
    {
        manager::FijarReservaDetector(nullptr);
        manager::DetectorPropioActivo = false;
    }

    // A heat of the race with entries holding these transponders ("" for none).
    std::unique_ptr<TManga> Manga(const QStringList &transponders, int numero = 1)
    {
        auto m = std::make_unique<TManga>(*prueba, 2, numero);
        for (const QString &t : transponders) {
            // The counter grows across calls, so a second heat in the same test gets new pilot
            // names instead of starting again at P1.
            auto *e = Inscribir(prueba->prueba_id, Piloto(QStringLiteral("P%1").arg(++pilotos)));
            e->transponder = t;
            e->Grabar(db());
            m->Inscripciones << e;
        }
        return m;
    }
    static QStringList Transponders(const TManga &m)
    {
        QStringList l;
        for (const manager::TInscripcion *e : m.Inscripciones)
            l << e->transponder;
        return l;
    }

    std::unique_ptr<manager::TPrueba> prueba;
    TReservaTranspondersQuinx quinx;
    int pilotos = 0;
};

TEST_F(ReservaTest, DetectorNumbersAreSpreadAndNeverGivenTwiceInAHeat)
{
    manager::DetectorPropioActivo = true;
    quinx.Habilitar(3, true);
    quinx.Habilitar(7, true);
    // The cases share one quinx and depend on their order: the first marks 3 and 7, so the 7 given
    // in the second is already a repeat. An entry holding "0" is treated like an empty one. Each
    // case stores 7 once, which makes the final count 3.
    const struct {
        QStringList antes, despues;
    } casos[] = {
        {{"", "", ""}, {"3", "7", ""}},        // two numbers for three entries
        {{"3", "", ""}, {"3", "7", ""}},       // 3 is in the heat already
        {{"", "0"}, {"3", "7"}},               // both handed out before: the second pass gives them again
    };
    for (const auto &c : casos) {
        auto m = Manga(c.antes);
        m->AsignarTransponders();
        EXPECT_EQ(Transponders(*m), c.despues) << c.antes.join(QLatin1Char(',')).toStdString();
    }
    // The entries that got one are stored with it.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE transponder='7'")), 3);
}

TEST_F(ReservaTest, NoNumberTickedGivesNothingAndRetickingFreesANumber)
{
    // A callback that answers false rules out no number, so the empty result comes only from
    // having nothing ticked.
    EXPECT_EQ(quinx.Siguiente([](const QString &) { return false; }), QString());
    quinx.Habilitar(5, true);
    EXPECT_EQ(quinx.Siguiente([](const QString &) { return false; }), QStringLiteral("5"));
    EXPECT_TRUE(quinx.Reservado(5));
    quinx.Habilitar(5, false);
    quinx.Habilitar(5, true);
    EXPECT_FALSE(quinx.Reservado(5));
    // Numbers outside the range are ignored rather than stored, so 5 remains the only one ticked.
    quinx.Habilitar(30, true);
    quinx.Habilitar(0, true);
    EXPECT_EQ(quinx.Habilitados(), QList<int>{5});
}

TEST_F(ReservaTest, TheSettingsTextTicksExactlyTheNumbersItLists)
{
    // In the last text the spaces around 7 are trimmed, x and 0 are dropped, 29 is still in range
    // and the second 7 adds nothing, leaving 7 and 29.
    const struct {
        const char *texto;
        QList<int> numeros;
    } casos[] = {
        {"1,2,5", {1, 2, 5}}, {"30", {}}, {"", {}}, {" 7 , x,29,0,7", {7, 29}},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TReservaTranspondersQuinx::LeerNumeros(QString::fromLatin1(c.texto)), c.numeros) << c.texto;
    EXPECT_EQ(TReservaTranspondersQuinx::TextoNumeros({12, 3, 7}), QStringLiteral("3,7,12"));
}

TEST_F(ReservaTest, TheKeyIsWrittenOntoAFileAnotherProgramChangedMeanwhile)
{
    const QString fichero = folder.dir.file(QStringLiteral("compartido.ini"));
    // Opened before the other write, so saving this object's older view of the whole file would
    // lose Vueltas.
    platform::IniFile nuestra(fichero);
    nuestra.writeString(QStringLiteral("CONFIGURACION"), QStringLiteral("Idioma"), QStringLiteral("es"));
    // The timing program saves its settings while the manager has the file open.
    platform::IniFile(fichero).writeString(QStringLiteral("CARRERA"), QStringLiteral("Vueltas"), QStringLiteral("25"));
    quinx.Habilitar(7, true);
    quinx.Habilitar(3, true);
    quinx.GrabarTransponders(nuestra);
    const platform::IniFile leida(fichero);
    EXPECT_EQ(leida.readString(QStringLiteral("Quinx"), QStringLiteral("Transponders")), QStringLiteral("3,7"));
    EXPECT_EQ(leida.readString(QStringLiteral("CARRERA"), QStringLiteral("Vueltas")), QStringLiteral("25"));
    TReservaTranspondersQuinx otra;
    otra.LeerTransponders(leida);
    EXPECT_EQ(otra.Habilitados(), (QList<int>{3, 7}));
}

TEST_F(ReservaTest, ASingleClubTransponderComesBackThroughTheSecondPass)
{
    // The row must exist before the first assignment, and its padded code is expected back
    // trimmed.
    platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_CLUB (transponder, descripcion) VALUES (' C1 ', 'Club')"));
    // One code for two entries: the second stays empty because a code is not repeated within a
    // heat.
    auto primera = Manga({"", ""}, 1);
    primera->AsignarTransponders();  // the race's pool reads the table at its first use
    EXPECT_EQ(Transponders(*primera), (QStringList{QStringLiteral("C1"), QString()}));
    auto segunda = Manga({""}, 2);
    segunda->AsignarTransponders();
    EXPECT_EQ(Transponders(*segunda), QStringList{QStringLiteral("C1")});

    TReservaTranspondersOtros vacia;
    EXPECT_EQ(vacia.Siguiente([](const QString &) { return false; }), QString());
    // Loading again after the pool has already been read must not list C1 twice.
    prueba->ReservaOtros->CargarTransponders(db());
    EXPECT_EQ(prueba->ReservaOtros->Codigos(), QList<QString>{QStringLiteral("C1")});
}

}  // namespace
