// The viewer's client against the real timing program on loopback: a race counted by the suite's network lap
// counter, paused and resumed from the start-light box, every message compared with what the timing program sent
// to a plain viewer connected beside it.
#include "uClienteKolvar.h"
#include "uClienteKolvarReal.h"

#include "ViewerTestSupport.h"

#include <QRegularExpression>

using manager::TClienteKolvar;
using testsupport::Settle;
using testsupport::WaitUntil;

namespace {

// A message as both sides can state it: the code and the text or flags the message carries.
QString Clave(int codigo, const QString &valor) { return QStringLiteral("%1:%2").arg(codigo).arg(valor); }

// What the plain viewer received, read by position only.
QStringList ClavesCrudas(const QStringList &mensajes)
{
    // Each entry must come out letter for letter as Registrar writes it for the same message,
    // because the race test compares the two lists whole.
    QStringList claves;
    for (const QString &m : mensajes) {
        // The code is the first four hex digits, so "0010" gives 16 and "0011" gives 17. Text that
        // is not hex gives 0, which falls to the default.
        const int codigo = m.left(4).toInt(nullptr, 16);
        switch (codigo) {
        // The text starts at character 12 and the number sits in characters 4 to 7; the four
        // between them are skipped. A start of "Prueba del visor" with number 0 becomes "1:Prueba
        // del visor/0".
        case 1: claves << Clave(codigo, m.mid(12) + QLatin1Char('/') + QString::number(m.mid(4, 4).toInt(nullptr, 16))); break;
        case 2: case 9: claves << Clave(codigo, {}); break;
        case 3: case 6: claves << Clave(codigo, m.mid(8)); break;
        // Characters 4 to 7 give the length of the description, and only that much is taken, so
        // the lines that follow it stay out of the comparison.
        case 4: claves << Clave(codigo, m.mid(8, m.mid(4, 4).toInt(nullptr, 16))); break;
        case 5: claves << Clave(codigo, m.mid(12) + QLatin1Char('/') + QString::number(m.mid(4, 4).toInt(nullptr, 16))); break;
        // The client hands this flag over as a bool, so a nonzero number is brought down to 1
        // before the two are compared.
        case 7: claves << Clave(codigo, m.mid(12) + QLatin1Char('/') + QString::number(int(m.mid(4, 4).toInt(nullptr, 16) != 0))); break;
        case 8: case 17: claves << Clave(codigo, QString::number(int(m.mid(4, 4).toInt(nullptr, 16) != 0))); break;
        case 16: claves << Clave(codigo, QString::number(m.mid(4, 4).toInt(nullptr, 16))); break;
        // Only the kind of duration is compared here. The value itself is checked through duracion
        // at the end of the race test.
        case 10: claves << Clave(codigo, m.mid(4, 4).toInt(nullptr, 16) == 0 ? QStringLiteral("time") : QStringLiteral("laps")); break;
        default: break;  // what the client does not take
        }
    }
    return claves;
}

// Keeps the client's events in the order they fire, with counters the tests wait on. Registrar has
// to run before Connect, or the first events would find no handler. The client is local to each
// test, so it goes before the fixture its handlers point to.
class KolvarVisor : public testsupport::KolvarEnVivo {
protected:
    // Every event of the client, in the plain viewer's terms.
    void Registrar(TClienteKolvar &c)
    {
        // The handlers mirror the cases of ClavesCrudas: a change in the text of one needs the
        // same change in the other. OnRegistroVuelta is left unset, and ClavesCrudas drops its
        // code, 18, as well.
        c.OnInicio = [this](const QString &d, int clasificacion) { claves << Clave(1, d + QLatin1Char('/') + QString::number(clasificacion)); ++inicios; };
        c.OnFin = [this] { claves << Clave(2, {}); ++fines; };
        c.OnVuelta = [this](const QString &v) { claves << Clave(3, v); ++vueltas; };
        c.OnEstado = [this](const QString &d, const QStringList &coches, const QStringList &) {
            claves << Clave(4, d);
            cochesEstado = coches;
        };
        c.OnLogon = [this](int r, const QString &m) { claves << Clave(5, m + QLatin1Char('/') + QString::number(r)); };
        c.OnCrono = [this](const QString &crono) {
            claves << Clave(6, crono);
            bool ok = false;
            crono.toLongLong(&ok);
            // One clock text that is not a whole number turns the flag false for the rest of the
            // test.
            cronosNumericos = cronosNumericos && ok;
        };
        c.OnTTS = [this](const QString &t, bool purga) { claves << Clave(7, t + QLatin1Char('/') + QString::number(purga)); };
        c.OnPausa = [this](bool p) { claves << Clave(8, QString::number(p)); pausas << p; };
        c.OnLimiteConexion = [this] { claves << Clave(9, {}); };
        c.OnFinCoche = [this](int coche) { claves << Clave(16, QString::number(coche)); };
        // A later timed duration overwrites an earlier one, so the value left after practice and
        // race is that of the last one announced.
        c.OnDuracion = [this](int tipo, double d) {
            claves << Clave(10, tipo == 0 ? QStringLiteral("time") : QStringLiteral("laps"));
            if (tipo == 0)
                duracion = d;
        };
        c.OnDescartarPrimeraVuelta = [this](bool d) { claves << Clave(17, QString::number(d)); };
        c.OnDisconnect = [this] { ++desconexiones; };
        c.OnSocketError = [this](manager::TConexion *, int, const QString &) { ++errores; };
        c.OnSocketException = [this](const QString &m) { excepciones << m; };
    }


    QStringList claves;
    QStringList cochesEstado;
    // Kept as a list and not as the current state, so that a repeated or missing pause message
    // shows up in the comparison.
    QList<bool> pausas;
    QStringList excepciones;
    int inicios = 0, fines = 0, vueltas = 0, desconexiones = 0, errores = 0;
    // Stays true if no clock text ever comes, which is why the race test also checks that a
    // message with code 6 arrived.
    bool cronosNumericos = true;
    double duracion = 0;
};

TEST_F(KolvarVisor, FollowsARaceAsTheTimingProgramSendsIt)
{
    ASSERT_TRUE(semaforo.isOpen());
    ASSERT_TRUE(Arrancar()) << kolvar->readAllStandardError().toStdString();

    TClienteKolvar cliente;
    Registrar(cliente);
    cliente.OnConnect = [&](manager::TConexion &) { cliente.EnviarLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo")); };
    cliente.Connect(QStringLiteral("127.0.0.1"), puerto);
    viewertest::Viewer testigo;
    ASSERT_TRUE(testigo.Connect(puerto));
    testigo.BinaryLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo"));
    // Both viewers must have their first three messages before the race is ordered, so that
    // neither list starts later than the other.
    ASSERT_TRUE(WaitUntil([&] { return claves.size() >= 3; }, 10000));
    ASSERT_TRUE(testigo.WaitForMessages(3, 10000));
    EXPECT_EQ(claves.value(0), Clave(5, QStringLiteral("OK/1")));

    const QString rcf = dir.write(QStringLiteral("visor.rcf"),
                                  "description: Prueba del visor\r\nmanager: KOLVAR\r\nduration: 4\r\nmin_lap_time: 0.1\r\n"
                                  "training_duration: 1\r\nauto_start: 1\r\ncars: 2\r\ncar: 1 0 26 0 Ana\r\n"
                                  "car: 2 0 27 0 Bob\r\n");
    ASSERT_TRUE(WaitUntil([&] { return unidad.Connected(); }, 20000));
    ASSERT_TRUE(Orden(QStringLiteral("autorace:") + rcf));
    // The practice, then the race.
    ASSERT_TRUE(WaitUntil([&] { return unidad.starts == 2; }, 30000)) << unidad.received.constData();
    // A few laps into the race (the practice's start is "MODO ENTRENAMIENTO ..."), the box pauses it.
    const QString inicioCarrera = Clave(1, QStringLiteral("Prueba del visor/0"));
    // The box may count the second start before the client has received the message for it, so the
    // client's own event is awaited too.
    ASSERT_TRUE(WaitUntil([&] { return claves.contains(inicioCarrera); }, 10000)) << claves.join(QLatin1Char('\n'));
    // Practice laps are in the counter already, so the four laps are counted from here: with 3 at
    // this point the wait ends at 7.
    const int vueltasAlInicio = vueltas;
    ASSERT_TRUE(WaitUntil([&] { return vueltas >= vueltasAlInicio + 4; }, 10000));
    semaforo.write("$PAUSE\n");
    ASSERT_TRUE(WaitUntil([&] { return pausas == QList<bool>{true}; }, 10000)) << claves.join(QLatin1Char('\n'));
    Settle(400);
    semaforo.write("$RESUME\n");
    ASSERT_TRUE(WaitUntil([&] { return pausas == (QList<bool>{true, false}); }, 10000));
    // Practice and race can each report an end. A single end is enough once the box is no longer
    // running.
    ASSERT_TRUE(WaitUntil([&] { return fines >= 2 || (fines >= 1 && !unidad.Running()); }, 30000)) << claves.join(QLatin1Char('\n'));
    // Gives the last messages time to reach both viewers; one still on its way to either would
    // make the lists differ.
    Settle(500);

    // Everything the timing program sent, as the plain viewer read it, arrived as typed events in the same order.
    const QStringList crudas = ClavesCrudas(testigo.Messages());
    EXPECT_EQ(claves, crudas);
    EXPECT_TRUE(excepciones.isEmpty()) << excepciones.join(QLatin1Char('\n'));
    EXPECT_EQ(desconexiones + errores, 0);

    EXPECT_EQ(inicios, 2) << "the practice and the race";
    EXPECT_GE(vueltas, 5);
    EXPECT_TRUE(cronosNumericos);
    // The anchor keeps out the "16:" entries of finished cars.
    EXPECT_FALSE(claves.filter(QRegularExpression(QStringLiteral("^6:"))).isEmpty()) << "the clock after the pause";
    // The duration travels as a fraction of a day; 86400 seconds a day turn it back into the 4 of
    // the race file.
    EXPECT_NEAR(duracion * 86400.0, 4.0, 0.001);
    const QStringList ana = claves.filter(QStringLiteral("\tAna"));
    EXPECT_FALSE(ana.isEmpty()) << "lap lines name the drivers";
}

// Another viewer password in the timing program: the refusal arrives, then the link closes.
TEST_F(KolvarVisor, ARefusedLogonIsReportedAndTheLinkCloses)
{
    // Set before Arrancar, so that the program starts with this password and the logon below no
    // longer matches it.
    Set(QStringLiteral("REMOTO"), QStringLiteral("Password"), QStringLiteral("otra-clave"));
    ASSERT_TRUE(Arrancar()) << kolvar->readAllStandardError().toStdString();
    TClienteKolvar cliente;
    Registrar(cliente);
    cliente.OnConnect = [&](manager::TConexion &) { cliente.EnviarLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo")); };
    cliente.Connect(QStringLiteral("127.0.0.1"), puerto);
    ASSERT_TRUE(WaitUntil([&] { return desconexiones == 1; }, 10000)) << claves.join(QLatin1Char('\n'));
    // The whole list is compared: the refusal came before the close, and nothing else came with
    // it.
    EXPECT_EQ(claves, QStringList{Clave(5, QStringLiteral("ERROR/0"))});
    EXPECT_EQ(errores, 0);
    EXPECT_FALSE(cliente.Conectado());
}

}  // namespace
