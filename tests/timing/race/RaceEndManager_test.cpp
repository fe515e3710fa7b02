// What the end of a run tells the manager: the next-run countdown and "NextRace:", the end of a registration
// session.

#include "RaceTestSupport.h"

using namespace timing;
using namespace racetest;

namespace {

// Runs sessions to their end with the manager link and the dialogs replaced by recorders, then
// compares what was sent and how often the countdown was shown. The fixture hands both recorders
// to the session state by address; a test steers them through their plain fields and reads the
// results from them. The end is tested on a running session, so each test first prepares or starts
// one.
struct GestorGrabado : ManagerLink {
    bool conectado = true;
    QStringList enviados;
    bool Conectado() const override { return conectado; }
    void EnviarMensajeGestor(const QString &texto) override { enviados << texto; }
};

struct DialogosGrabados : RaceDialogs {
    bool continuar = true;
    int cuentas = 0;
    bool SiguienteCarrera() override
    {
        ++cuentas;
        return continuar;
    }
};

class FinConGestor : public Carrera {
protected:
    FinConGestor()
    {
        c->S.Gestor = &gestor;
        c->S.Dialogos = &dialogos;
        // Run and race differ so that a message shows which one it carries: 57 in "NextRace:57", 3
        // in "InscriptionStop:3".
        c->S.Config.run = 57;
        c->S.Config.race = 3;
        Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    }
    // A failed ASSERT leaves the table loop early, perhaps with auto_start still true, so it is
    // cleared here as well.
    ~FinConGestor() override { auto_start = false; }

    GestorGrabado gestor;
    DialogosGrabados dialogos;
};

TEST_F(FinConGestor, AnAutomaticRaceAsksForTheNextRunAfterTheCountdown)
{
    struct Caso {
        const char *nombre;
        bool practica;
        bool leMans;
        int pausa;
        bool conectado;
        bool automatico;
        bool continuar;
        bool cuenta;
        bool enviado;
    };
    // Each row after the first changes one input of the first, so a wrong result points at that
    // condition.
    const Caso casos[] = {
        {"race, pause 5 s", false, false, 5, true, true, true, true, true},
        {"countdown cancelled", false, false, 5, true, true, false, true, false},
        {"practice", true, false, 5, true, true, true, false, false},
        {"Le Mans", false, true, 5, true, true, true, false, false},
        {"no pause", false, false, 0, true, true, true, false, false},
        {"no manager", false, false, 5, false, true, true, false, false},
        {"not automatic", false, false, 5, true, false, true, false, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Ajustes.Carrera.TiempoSiguienteCarrera = caso.pausa;
        gestor.conectado = caso.conectado;
        gestor.enviados.clear();
        dialogos.continuar = caso.continuar;
        dialogos.cuentas = 0;
        auto_start = caso.automatico;
        if (caso.practica) {
            c->CBSalidaChange(0);
            c->S.FicheroCarrera = carpeta.file(QStringLiteral("entreno"));
            c->Preparacion.PrepararCarrera(true, false, false);
            Segundo();
        } else {
            Empezar(false, S(600), caso.leMans);
        }
        // Without a running session, the rows that expect neither countdown nor message would pass
        // without testing anything.
        ASSERT_TRUE(c->S.CarreraIniciada());
        c->Fin.FinalizarCarrera(true);
        EXPECT_EQ(dialogos.cuentas, caso.cuenta ? 1 : 0);
        EXPECT_EQ(gestor.enviados, caso.enviado ? QStringList{QStringLiteral("NextRace:57")} : QStringList{});
    }
}

TEST_F(FinConGestor, TheEndOfARegistrationSessionGoesBackToPractice)
{
    c->S.Config.registration = true;
    c->S.Config.manager = TConfiguracion::Kolgest;
    c->CBSalidaChange(0);
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("inscripcion"));
    c->Preparacion.PrepararCarrera(true, false, false);
    Segundo();
    // Set by hand, so that the check for false below can fail.
    c->S.ModificacionesPendientes = true;
    c->Fin.FinalizarCarrera(true);
    // The message still has race 3, while the configuration ends with race 0.
    EXPECT_EQ(gestor.enviados, QStringList{QStringLiteral("InscriptionStop:3")});
    const TConfiguracion &cfg = c->S.Config;
    EXPECT_FALSE(cfg.registration);
    EXPECT_EQ(cfg.manager, TConfiguracion::Kolvar);
    EXPECT_EQ(cfg.description, QStringLiteral("MODO ENTRENAMIENTO"));
    EXPECT_EQ(cfg.race, 0);
    EXPECT_FALSE(c->S.ModificacionesPendientes);
    EXPECT_EQ(pantallas.descripcion, QStringLiteral("MODO ENTRENAMIENTO"));
}

}  // namespace
