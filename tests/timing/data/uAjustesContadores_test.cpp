// The lap-counter choice: click sequences, and the switches of a settings file applied in its order.

#include "AjustesFixture.h"
#include "ScriptedPrompt.h"

#include <QFile>

using namespace timing;
using testsupport::AjustesTest;
using F = TFamiliaContador;

namespace {

// Links that open unless told to fail, and a record of every call.
class InterfacesFalsas : public IInterfacesContador {
public:
    bool Abrir(F f) override
    {
        // The attempt is recorded before its outcome is known, so a link that fails to open still
        // shows up among the calls.
        llamadas << QStringLiteral("abrir ") + DatosFamilia(f).nombre;
        abiertos.insert(f);
        if (fallan.contains(f)) {
            abiertos.remove(f);
            return false;
        }
        return true;
    }
    // Closing is recorded even for a link that was not open, so the list shows what was asked for
    // and abiertos shows the resulting state.
    void Cerrar(F f) override
    {
        llamadas << QStringLiteral("cerrar ") + DatosFamilia(f).nombre;
        abiertos.remove(f);
    }
    bool Abierto(F f) const override { return abiertos.contains(f); }
    void ConexionDecoderRobitronic(int tipo) override { llamadas << QStringLiteral("conexion %1").arg(tipo); }
    void DesarmarDecoderRobitronic() override {}
    void ControlReenvioAMBP3(bool activo) override { llamadas << QStringLiteral("reenvio %1").arg(activo); }
    void ConfigurarOrvid(bool activo, const QString &puerto) override
    {
        llamadas << QStringLiteral("orvid %1 %2").arg(activo).arg(puerto);
    }
    void AplicarControlCarriles() override { llamadas << QStringLiteral("carriles"); }

    QStringList llamadas;
    // Tests fill fallan with the families that must fail, and put a family straight into abiertos
    // to stand for a link that is already connected.
    QSet<F> abiertos, fallan;
};

// Drives the selection without a settings file or real links. Each click acts on valores (the
// boxes), estado (the active type, protocol and marked pages) and links (the calls made), and the
// tests check that the three agree.
class SeleccionTest : public ::testing::Test {
protected:
    int marcados() const { return int(std::count(estado.marcas.begin(), estado.marcas.end(), true)); }
    // Counts ticked boxes over all families, each true adding 1. It is separate from marcados
    // because families may share a page, so marks and boxes are not the same thing.
    int cajas() const
    {
        int n = 0;
        for (int i = 0; i < NumeroFamiliasContador; ++i)
            n += valores.Activar(F(i)).valor;
        return n;
    }

    TAjustesContadores valores;
    TEstadoContadores estado;
    InterfacesFalsas links;
    // Declared last because it is built from the three members above, and members are initialised
    // in order of declaration.
    TSeleccionContador seleccion{valores, estado, links};
};

}  // namespace

TEST_F(SeleccionTest, TickingAFamilyClosesTheActiveOne)
{
    seleccion.Click(F::Ricino, true);
    EXPECT_EQ(estado.TipoContadorActivo, 13);
    EXPECT_EQ(estado.ProtocoloSerieActivo, 9);
    EXPECT_TRUE(estado.Marcado(20));
    // Drops the calls of the first click, so the list below holds those of the second alone.
    links.llamadas.clear();

    seleccion.Click(F::Vetra, true);
    EXPECT_TRUE(valores.Vetra.Activar.valor);
    EXPECT_FALSE(valores.Ricino.Activar.valor);
    // The old link is closed before the new one is opened, so two counters are not open at the
    // same time.
    EXPECT_EQ(links.llamadas, (QStringList{"cerrar RiCino", "abrir Vetra"}));
    EXPECT_FALSE(estado.Marcado(20));
    EXPECT_TRUE(estado.Marcado(17));
    EXPECT_EQ(estado.TipoContadorActivo, 4);
    EXPECT_EQ(estado.ProtocoloSerieActivo, 5);
}

// Both families mark page 11. Unticking the first clears its mark, so the page must be marked for
// the second after that, or it would end up unmarked.
TEST_F(SeleccionTest, FamiliesSharingAPageKeepItMarked)
{
    seleccion.Click(F::AMB, true);
    EXPECT_EQ(estado.ProtocoloSerieActivo, 1);
    seleccion.Click(F::AMBLan, true);
    EXPECT_TRUE(estado.Marcado(11));
    EXPECT_EQ(marcados(), 1);
    EXPECT_EQ(estado.TipoContadorActivo, 8);
    // The network family uses no serial protocol, and the 1 left by the serial one must not
    // survive.
    EXPECT_EQ(estado.ProtocoloSerieActivo, 0);
    EXPECT_TRUE(links.Abierto(F::AMBLan));
}

TEST_F(SeleccionTest, UntickingTheOnlyActiveBoxLeavesNone)
{
    seleccion.Click(F::DCD, true);
    seleccion.Click(F::DCD, false);
    // 0 means no lap counter, and the same goes for the protocol.
    EXPECT_EQ(estado.TipoContadorActivo, 0);
    EXPECT_EQ(estado.ProtocoloSerieActivo, 0);
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(links.llamadas.last(), QStringLiteral("cerrar DCD TimeR"));
}

TEST_F(SeleccionTest, GuardsOfFamiliesThatNeedTheirPage)
{
    testsupport::ScriptedPrompt prompt;
    // An active family has to exist first, so that the refused clicks below can be seen to leave
    // it alone.
    seleccion.Click(F::DCD, true);
    links.llamadas.clear();

    // The own network lap counter needs a server; nothing changes without one, and its box does not stay ticked.
    valores.KolvarLCLan.Servidor = QStringLiteral("  ");
    seleccion.Click(F::KolvarLCLan, true);
    EXPECT_FALSE(valores.KolvarLCLan.Activar.valor);
    EXPECT_TRUE(valores.DCD.Activar.valor);
    // The check comes before anything is closed; otherwise a refused click would already have cut
    // the running counter.
    EXPECT_TRUE(links.llamadas.isEmpty());

    // Slot lanes need a port mode: a warning, and the box is unticked again.
    seleccion.Click(F::Slot, true);
    EXPECT_FALSE(valores.Slot.Activar.valor);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Debe seleccionar el modo de funcionamiento del puerto paralelo"));
    // 11 is still DCD, so the refused click did not change the active type.
    EXPECT_EQ(estado.TipoContadorActivo, 11);

    // CronoNet fills its default port.
    valores.CronoNet.Puerto = QString();
    seleccion.Click(F::CronoNet, true);
    EXPECT_EQ(valores.CronoNet.Puerto.valor, QStringLiteral("2008"));
    EXPECT_EQ(estado.TipoContadorActivo, 20);
    EXPECT_EQ(estado.ProtocoloSerieActivo, 0);  // unticking DCD cleared it; CronoNet sets none
}

TEST_F(SeleccionTest, ALinkThatDoesNotOpenUnticksItsBox)
{
    seleccion.Click(F::AMB, true);
    links.fallan = {F::Vetra, F::Ricino, F::Slot};
    seleccion.Click(F::Vetra, true);
    EXPECT_FALSE(valores.Vetra.Activar.valor);
    // The previous family was closed before the attempt and is not brought back, so a failed
    // opening leaves no counter at all.
    EXPECT_EQ(estado.TipoContadorActivo, 0);
    EXPECT_EQ(estado.ProtocoloSerieActivo, 0);  // the failed family does not leave its protocol behind
    EXPECT_EQ(marcados(), 0);
    EXPECT_EQ(cajas(), 0);

    // The connect button of a family whose result is tested.
    seleccion.Click(F::Ricino, true);
    EXPECT_TRUE(valores.Ricino.Activar.valor);
    seleccion.Conectar(F::Ricino);
    EXPECT_FALSE(valores.Ricino.Activar.valor);

    // Slot lanes show the failure in their lights only.
    valores.Slot.ModoSPP = true;
    seleccion.Click(F::Slot, true);
    EXPECT_TRUE(valores.Slot.Activar.valor);
    EXPECT_EQ(estado.TipoContadorActivo, 5);
    EXPECT_EQ(links.llamadas.last(), QStringLiteral("carriles"));
}

TEST_F(SeleccionTest, ConnectedUsbBridgeIsNotOpenedAgain)
{
    // The link counts as open before the click, so the selection must become active without a
    // second opening.
    links.abiertos.insert(F::QuinxUSB);
    seleccion.Click(F::QuinxUSB, true);
    EXPECT_FALSE(links.llamadas.contains(QStringLiteral("abrir Quinx USB")));
    EXPECT_EQ(estado.TipoContadorActivo, 2);
}

TEST_F(SeleccionTest, RobitronicAndEasyLapPassTheirConnectionType)
{
    valores.EZLap.TipoConexion = QStringLiteral("USB");
    seleccion.Click(F::EZLap, true);
    EXPECT_EQ(links.llamadas.last(), QStringLiteral("conexion 1"));
    seleccion.Click(F::Robitronic, true);
    // An unset connection type passes 0, the serial one; 1 stands for USB.
    EXPECT_EQ(links.llamadas.last(), QStringLiteral("conexion 0"));
    seleccion.CambiarConexion(F::Robitronic, true);
    EXPECT_EQ(valores.Robitronic.TipoConexion.valor, QStringLiteral("USB"));
    // Changing the type of an active family closes the link first and then reconnects with the new
    // type.
    EXPECT_EQ(links.llamadas.mid(links.llamadas.size() - 2),
              (QStringList{"cerrar Robitronic Lap Counter", "conexion 1"}));
}

TEST_F(SeleccionTest, AtMostOneBoxIsTickedAfterAnySequence)
{
    // Slot lanes are refused without a port mode, which would break the count of one ticked box.
    valores.Slot.ModoECP = true;
    // Active type expected for each family, indexed by the family's position in the enumeration. A
    // new or moved family needs its entry here.
    const int kinds[] = {7, 8, 12, 11, 10, 6, 5, 3, 2, 13, 14, 1, 9, 4, 15, 16, 17, 18, 19, 20};
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        for (int i = 0; i < NumeroFamiliasContador; ++i) {
            // A step of 7 shares no factor with the 20 entries of kinds, so each round visits
            // every family once in a mixed order: round 0 starts 0, 7, 14, 1. Adding vuelta shifts
            // the start of each round.
            const F f = F((i * 7 + vuelta) % NumeroFamiliasContador);
            seleccion.Click(f, true);
            EXPECT_EQ(cajas(), 1);
            EXPECT_EQ(marcados(), 1);
            EXPECT_EQ(estado.TipoContadorActivo, kinds[int(f)]);
            EXPECT_EQ(seleccion.Activa(), f);
        }
    }
}

TEST_F(SeleccionTest, PortAccessors)
{
    // A bare number becomes a COM name without leading zeros, so "03" gives COM3. A text that is
    // no number, such as "3a", is returned as it is, and an empty one stays empty.
    const struct { const char *comm, *puerto; } casos[] = {{"3", "COM3"}, {"COM3", "COM3"}, {"", ""}, {"03", "COM3"},
                                                          {"3a", "3a"}};
    for (const auto &c : casos) {
        valores.Vetra.Comm = QString::fromLatin1(c.comm);
        EXPECT_EQ(valores.PuertoVetra(), QString::fromLatin1(c.puerto)) << c.comm;
    }
    valores.Slot.PausaMuestras = QString();
    // An empty pause counts as 1.
    EXPECT_EQ(valores.PausaSlot(), 1);
    valores.Slot.Puerto = QStringLiteral("LPT3");
    EXPECT_EQ(valores.DireccionPuertoSlot(), 0x3BC);
}

// ---------------------------------------------------------------------------------------------------------------
// Switches of a settings file

TEST_F(AjustesTest, TheLastSwitchOnInFileOrderStaysOnAndIsOpened)
{
    // Both switches are on. Each is applied as it is read, so the later one closes the earlier,
    // and the saved file then has just one on.
    cargar("[RICINO]\r\nActivar=1\r\n[AMB]\r\nActivar=1\r\n");
    EXPECT_TRUE(valores->Contadores.AMB.Activar.valor);
    EXPECT_FALSE(valores->Contadores.Ricino.Activar.valor);
    EXPECT_EQ(estado.TipoContadorActivo, 7);
    EXPECT_TRUE(modelo.RegistroInterfaces().llamadas.contains(QStringLiteral("Cerrar RiCino")));
    modelo.Guardar(ini);
    EXPECT_EQ(leer(QStringLiteral("RICINO"), QStringLiteral("Activar")), QStringLiteral("0"));
    // The index saved is the active type, 7 for AMB.
    EXPECT_EQ(leer(QStringLiteral("CONFIGURACION"), QStringLiteral("LapCounterIndex")), QStringLiteral("7"));
}

TEST_F(AjustesTest, TheSwitchOnInTheFileIsOpenedAtStartUp)
{
    InterfacesFalsas links;
    modelo.setInterfacesContador(&links);
    cargar("[AMBP3]\r\nActivar=1\r\nResendControl=0\r\nHost=10.0.0.5\r\n");
    // The whole list is compared: one opening, then the forwarding setting, and no closing, as
    // nothing was active before.
    EXPECT_EQ(links.llamadas, (QStringList{"abrir AMB P3 (lan)", "reenvio 0"}));
    EXPECT_EQ(estado.TipoContadorActivo, 8);
    EXPECT_TRUE(estado.Marcado(11));

    // Loading again with the same switch changes nothing: a box set to its own state runs no click.
    links.llamadas.clear();
    modelo.Cargar(ini);
    EXPECT_FALSE(links.llamadas.contains(QStringLiteral("abrir AMB P3 (lan)")));
    EXPECT_EQ(estado.TipoContadorActivo, 8);

    // A file whose switch cannot be opened is saved with it off.
    links.fallan = {F::Vetra};
    cargar("[VETRA]\r\nActivar=1\r\n");
    EXPECT_FALSE(valores->Contadores.Vetra.Activar.valor);
    EXPECT_EQ(estado.TipoContadorActivo, 0);
    // links is local to this test while modelo belongs to the fixture and lives longer, so the
    // pointer must be taken back before links is destroyed.
    modelo.setInterfacesContador(nullptr);
}

TEST_F(AjustesTest, RobitronicConnectionTypeFromTheFile)
{
    // A null tipo leaves the key out of the file. An active family falls back to RS232 when the
    // type is missing or unknown, while an inactive one with an unknown type keeps none. USB is
    // recognised in either case of letters.
    const struct { const char *activar, *tipo, *esperado; } casos[] = {
        {"1", nullptr, "RS232"}, {"1", "usb", "USB"}, {"1", "serie", "RS232"}, {"0", "serie", ""}, {"0", "USB", "USB"},
    };
    for (const auto &c : casos) {
        QByteArray fichero = QByteArray("[Robitronic]\r\nActivar=") + c.activar + "\r\n";
        if (c.tipo)
            fichero += QByteArray("TipoConexion=") + c.tipo + "\r\n";
        cargar(fichero);
        EXPECT_EQ(valores->Contadores.Robitronic.TipoConexion.valor, QString::fromLatin1(c.esperado))
            << c.activar << " " << (c.tipo ? c.tipo : "-");
        // Neither radio on: the key is not written.
        const QString copia = dir.file(QStringLiteral("copia.ini"));
        // Saving may leave the key unwritten, and a copy from the previous case would then still
        // hold that case's value.
        QFile::remove(copia);
        modelo.Guardar(copia);
        EXPECT_EQ(platform::IniFile(copia).readString(QStringLiteral("Robitronic"), QStringLiteral("TipoConexion"),
                                                      QStringLiteral("")),
                  QString::fromLatin1(c.esperado));
    }
}

TEST_F(AjustesTest, QuinxParallelPortIsRefusedOncePerLoad)
{
    testsupport::ScriptedPrompt prompt;
    cargar("[QUINX]\r\nActivar=1\r\n[QUINX_USB]\r\nActivar=0\r\n");
    // The refusal is shown once although the file has two Quinx sections. The assertion also
    // guards the access to the first message below.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Quinx LPT lapcounter not supported on this version"));
    EXPECT_EQ(estado.TipoContadorActivo, 0);
    modelo.Guardar(ini);
    EXPECT_EQ(leer(QStringLiteral("QUINX"), QStringLiteral("Activar")), QStringLiteral("0"));
}

TEST_F(AjustesTest, OrvidIsClearedByALaterSwitch)
{
    cargar("[ORVID]\r\nActivar=1\r\nSetup=COM2,9600,8,N,1\r\n");
    EXPECT_TRUE(estado.OrvidActivo);
    EXPECT_EQ(estado.ProtocoloSerieActivo, ProtocoloOrvid);
    // Orvid is tracked by its own flag and protocol and does not count as a lap-counter type, so
    // the type stays 0.
    EXPECT_EQ(estado.TipoContadorActivo, 0);
    EXPECT_TRUE(modelo.RegistroInterfaces().llamadas.contains(QStringLiteral("Orvid 1 COM2,9600,8,N,1")));

    cargar("[ORVID]\r\nActivar=1\r\n[SpeedTransponder]\r\nActivar=1\r\n");
    EXPECT_FALSE(estado.OrvidActivo);
    EXPECT_EQ(estado.TipoContadorActivo, 16);
    // The later switch replaces the Orvid protocol too, not just its flag.
    EXPECT_EQ(estado.ProtocoloSerieActivo, 11);
    modelo.Guardar(ini);
    EXPECT_EQ(leer(QStringLiteral("ORVID"), QStringLiteral("Activar")), QStringLiteral("1"));  // never written
}

TEST_F(AjustesTest, SlotIsReadAfterTheSpeechEngineAndWinsOverEarlierSwitches)
{
    // The slot section also checks its own clean-up: lpt2 is put in capitals and gives address
    // 0x278, and the pause of 9 is not accepted and becomes 1.
    cargar("[AMB]\r\nActivar=1\r\n[SLOT]\r\nActivar=1\r\nModoSPP=1\r\nPuerto=lpt2\r\nPausaMuestras=9\r\nPin2=3\r\n");
    EXPECT_FALSE(valores->Contadores.AMB.Activar.valor);
    EXPECT_EQ(estado.TipoContadorActivo, 5);
    EXPECT_EQ(valores->Contadores.Slot.Puerto.valor, QStringLiteral("LPT2"));
    EXPECT_EQ(valores->Contadores.DireccionPuertoSlot(), 0x278);
    EXPECT_EQ(valores->Contadores.Slot.PausaMuestras.valor, QStringLiteral("1"));
    EXPECT_EQ(servicios.pinesLeidos, QStringLiteral("3"));
    EXPECT_TRUE(servicios.slotSG);
    cargar("[SLOT]\r\nPuerto=LPT9\r\n");
    // A port name that is not known falls back to LPT1.
    EXPECT_EQ(valores->Contadores.Slot.Puerto.valor, QStringLiteral("LPT1"));
}
