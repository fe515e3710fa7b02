/*
 * Checks how the client turns message payloads into events, by writing each event as a line of
 * text and comparing the lines with the expected ones. Payloads come from the server's own
 * ProtocoloRemoto, which holds both ends to one format, and from hand-written hex text for the
 * limits of each field. Decodificar fires its events before it returns, so those tests read the
 * list straight after the call. The last test joins the client to a TServidorKolvar on loopback,
 * where the events have to be waited for.
 */
#include "uClienteKolvar.h"

#include "Exception.h"
#include "KolvarTest.h"
#include "KolvarTestServer.h"
#include "uServidor.h"
#include "uTrackPath.h"

#include <bit>

using namespace kolvartest;
using manager::TClienteKolvar;
using timing::ProtocoloRemoto;

namespace {

// Every event of the client as one line of text.
void Registrar(TClienteKolvar &c, QStringList &eventos)
{
    // The handlers keep a reference to the caller's list, so no event may fire once that list is
    // gone.
    c.OnVuelta = [&](const QString &v) { eventos << QStringLiteral("Vuelta(%1)").arg(v); };
    c.OnEstado = [&](const QString &carrera, const QStringList &coches, const QStringList &vueltas) {
        // The three texts go into one arg call, which fills the places in a single pass; a "%2"
        // inside a race name would stay as it is.
        eventos << QStringLiteral("Estado(%1,[%2],[%3])").arg(carrera, coches.join(QLatin1Char('|')),
                                                              vueltas.join(QLatin1Char('|')));
    };
    c.OnInicio = [&](const QString &carrera, int clasificacion) {
        eventos << QStringLiteral("Inicio(%1,%2)").arg(carrera).arg(clasificacion);
    };
    c.OnFin = [&] { eventos << QStringLiteral("Fin"); };
    c.OnCrono = [&](const QString &crono) { eventos << QStringLiteral("Crono(%1)").arg(crono); };
    c.OnLogon = [&](int r, const QString &m) { eventos << QStringLiteral("Logon(%1,%2)").arg(r).arg(m); };
    c.OnTTS = [&](const QString &t, bool purga) { eventos << QStringLiteral("TTS(%1,%2)").arg(t).arg(purga); };
    c.OnPausa = [&](bool p) { eventos << QStringLiteral("Pausa(%1)").arg(p); };
    c.OnLimiteConexion = [&] { eventos << QStringLiteral("Limite"); };
    c.OnFinCoche = [&](int coche) { eventos << QStringLiteral("FinCoche(%1)").arg(coche); };
    // Seventeen significant digits tell any two doubles apart, so equal text means the very same
    // value. Whole numbers still print short, as in "25".
    c.OnDuracion = [&](int tipo, double d) { eventos << QStringLiteral("Duracion(%1,%2)").arg(tipo).arg(d, 0, 'g', 17); };
    c.OnDescartarPrimeraVuelta = [&](bool d) { eventos << QStringLiteral("Descartar(%1)").arg(d); };
    c.OnRegistroVuelta = [&](int coche, const QString &nombre) {
        eventos << QStringLiteral("Registro(%1,%2)").arg(coche).arg(nombre);
    };
}

// The events of one payload.
QStringList Eventos(const QByteArray &payload)
{
    // A new client for each payload, so nothing left from one message can reach the next. An
    // exception from Decodificar passes through and the list is lost, so the refusal test keeps a
    // client of its own.
    TClienteKolvar cliente;
    QStringList eventos;
    Registrar(cliente, eventos);
    cliente.Decodificar(payload);
    return eventos;
}

// The payload of a frame the server composed.
QByteArray Carga(const timing::MensajeVisor &m) { return m.binario.mid(8); }

// The payload is what follows the first 8 bytes of a frame. An empty list of expected events means
// that the message must fire none.
struct Caso {
    const char *nombre;
    QByteArray payload;
    QStringList esperados;
};

// What the timing program sends, composed by its own protocol, comes back as the values it was given.
TEST(ClienteKolvar, DecodesWhatTheServerComposes)
{
    // The accented letter, the blank before a tab and the empty field would show up any trimming,
    // merging of tabs or loss of characters on the way.
    const QString linea = QStringLiteral("3\tAna Pérez\t12\t00:01:02.345\t00:05.432 \t\tRnk 1");
    // Estado takes the lap lines before the car lines, while the event gives the cars first, so
    // the two lists change places in the expected text. A duration of type 0 is a fraction of a
    // day (10 of 1440 minutes), one of type 1 a number of laps. Of a first detection, only the
    // number and the name reach the event.
    const Caso casos[] = {
        {"start by best lap", Carga(ProtocoloRemoto::Inicio(QStringLiteral("Final A"), 1)), {"Inicio(Final A,1)"}},
        {"start by laps", Carga(ProtocoloRemoto::Inicio(QStringLiteral("Manga 2"), 0)), {"Inicio(Manga 2,0)"}},
        {"end", Carga(ProtocoloRemoto::Fin()), {"Fin"}},
        {"lap", Carga(ProtocoloRemoto::Vuelta(linea)), {"Vuelta(" + linea + ")"}},
        {"state", Carga(ProtocoloRemoto::Estado(QStringLiteral("Open"), {linea, QStringLiteral("-1")},
                                                {QStringLiteral("3\t1\tAna Pérez"), QStringLiteral("5\t2\tBob")})),
         {"Estado(Open,[3\t1\tAna Pérez|5\t2\tBob],[" + linea + "|-1])"}},
        {"state with empty blocks", Carga(ProtocoloRemoto::Estado(QString(), {}, {})), {"Estado(,[],[])"}},
        {"logon refused", Carga(ProtocoloRemoto::RespuestaLogon(0, QStringLiteral("ERROR"))), {"Logon(0,ERROR)"}},
        {"logon taken", Carga(ProtocoloRemoto::RespuestaLogon(1, QStringLiteral("OK"))), {"Logon(1,OK)"}},
        {"clock", Carga(ProtocoloRemoto::Crono(QStringLiteral("754321"))), {"Crono(754321)"}},
        {"speech purging", Carga(ProtocoloRemoto::TTS(QStringLiteral("Vuelta rápida"), 1)), {"TTS(Vuelta rápida,1)"}},
        {"speech queued", Carga(ProtocoloRemoto::TTS(QStringLiteral("hola"), 0)), {"TTS(hola,0)"}},
        {"pause", Carga(ProtocoloRemoto::Pausa(true)), {"Pausa(1)"}},
        {"run again", Carga(ProtocoloRemoto::Pausa(false)), {"Pausa(0)"}},
        {"connection limit", Carga(ProtocoloRemoto::LimiteConexion()), {"Limite"}},
        {"ten minutes", Carga(ProtocoloRemoto::Duracion(0, 10.0 / 1440.0)),
         {QStringLiteral("Duracion(0,%1)").arg(10.0 / 1440.0, 0, 'g', 17)}},
        {"25 laps", Carga(ProtocoloRemoto::Duracion(1, 25)), {"Duracion(1,25)"}},
        {"car finished", Carga(ProtocoloRemoto::FinCoche(42)), {"FinCoche(42)"}},
        {"discard first lap", Carga(ProtocoloRemoto::DescartarPrimeraVuelta(true)), {"Descartar(1)"}},
        {"a car's first detection",
         Carga(ProtocoloRemoto::RegistroVuelta(7, QStringLiteral("1A"), QStringLiteral("Ana"), 0.001, 0.0001)),
         {"Registro(7,Ana)"}},
        // Longer than a lap line keeps a name (20 characters): the viewer takes it whole from here.
        {"an unknown car's first detection",
         Carga(ProtocoloRemoto::RegistroVuelta(901, QStringLiteral("1000001"), QStringLiteral("NIET GEREGISTREERD 1000001"),
                                               0.001, 2.0 / 24)),
         {"Registro(901,NIET GEREGISTREERD 1000001)"}},
    };
    for (const Caso &c : casos) {
        // An empty payload would make Decodificar throw; stopping here names the case instead.
        ASSERT_FALSE(c.payload.isEmpty()) << c.nombre;
        EXPECT_EQ(Eventos(c.payload), c.esperados) << c.nombre;
    }
}

// Payloads as text: field positions, lengths, letter case and blocks at their limits.
TEST(ClienteKolvar, ReadsFieldsAtTheirPositions)
{
    // Block lengths have eight digits and count the line ends: "1\t1\tAna\r\n" is 9 characters. A
    // double is eight byte pairs, lowest byte first, so "000000000000F03F" is 0x3FF0000000000000,
    // which is 1. When the last pair is cut to "3" it counts as 03, giving 0x03F0000000000000,
    // whereas a pair that is not hex makes the whole value 0. In the first row the length says 16
    // but only three characters follow, and those are taken.
    const Caso casos[] = {
        {"a length past the payload gives the text to its end", Utf16("00030010abc"), {"Vuelta(abc)"}},
        {"an empty description, the blocks still found",
         Utf16("00040000000000091\t1\tAna\r\n00000000"), {"Estado(,[1\t1\tAna],[])"}},
        {"both blocks empty", Utf16("0004" "0000" "00000000" "00000000"), {"Estado(,[],[])"}},
        {"lines end with CR LF, LF or CR", Utf16("0004000000000007a\r\nb\nc\r00000000"), {"Estado(,[a|b|c],[])"}},
        {"lower- and upper-case hex", Utf16("000a0001") + Utf16(timing::DoubleToHex(2.5).toLower()),
         {"Duracion(1,2.5)"}},
        {"upper-case code", Utf16("000A0001000000000000F03F"), {"Duracion(1,1)"}},
        {"sixteen blanks", Utf16("000A0000                "), {"Duracion(0,0)"}},
        {"a bad pair", Utf16("000A0000000000000000F0ZZ"), {"Duracion(0,0)"}},
        {"digits cut short: the last one padded", Utf16("000A0001000000000000F03"),
         {QStringLiteral("Duracion(1,%1)").arg(std::bit_cast<double>(quint64(0x03F0000000000000)), 0, 'g', 17)}},
        {"flag other than 1", Utf16("00080002"), {"Pausa(1)"}},
        {"code 20", Utf16("0014000000"), {}},
        {"a first detection cut after its number", Utf16("00120007"), {"Registro(7,)"}},
        {"unknown code", Utf16("00FF0001"), {}},
        {"odd trailing byte", Utf16("0002") + QByteArray(1, 'x'), {"Fin"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Eventos(c.payload), c.esperados) << c.nombre;
}

// A code or length that is not hexadecimal ends the message with a conversion error; no event fires.
TEST(ClienteKolvar, RefusesFieldsThatAreNotHexadecimal)
{
    // Besides wrong digits, the list has fields that are missing or too short, and a sign in place
    // of a digit. In the state payload the first block, "x", is whole but the length of the second
    // is missing, so the event may fire only after both blocks are read.
    for (const QByteArray &payload : {Utf16("00G3"), Utf16("0003zz01a"), Utf16("0003"), Utf16("00"), QByteArray(),
                                      Utf16("0004000000000001x"), Utf16("0001-001")}) {
        TClienteKolvar cliente;
        QStringList eventos;
        Registrar(cliente, eventos);
        // Shown as hex because the UTF-16 text has zero bytes, which would end the printed string
        // early.
        EXPECT_THROW(cliente.Decodificar(payload), platform::EConvertError) << payload.toHex().constData();
        EXPECT_TRUE(eventos.isEmpty());
    }
}

TEST(ClienteKolvar, LogonText)
{
    // Code 0005, then each text behind its four-digit length. An empty password still sends its
    // length, 0000.
    EXPECT_EQ(TClienteKolvar::TextoLogon(QStringLiteral("Dravu"), QString()), QStringLiteral("00050005Dravu0000"));
    EXPECT_EQ(TClienteKolvar::TextoLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo")),
              QStringLiteral("00050005Dravu0007tamvilo"));
    // Lengths in characters, lower-case hex.
    const QString largo(300, QLatin1Char('u'));
    // 300 is 12c in hex. The accented letter counts as 1, although it would take two bytes in
    // UTF-8.
    EXPECT_EQ(TClienteKolvar::TextoLogon(largo, QStringLiteral("é")), QStringLiteral("0005012c") + largo + "0001é");
}

// The client against the timing program's own server class: the logon arrives as sent and its answer comes back;
// a message the client cannot read is reported and the link stays in step.
TEST(ClienteKolvar, TalksToTheServer)
{
    timing::TServidorKolvar servidor;
    // Port 0 lets the system choose a free port, which Puerto gives to the client below. Listen
    // returns an empty text on success.
    ASSERT_TRUE(servidor.Listen(0, QHostAddress::LocalHost).isEmpty());
    QStringList logons;
    servidor.OnLogon = [&](timing::TConexion &c, const QString &usr, const QString &pwd) {
        logons << usr + QLatin1Char('/') + pwd;
        servidor.EnviarRespuestaLogon(&c, 1, QStringLiteral("OK"));
        servidor.EnviarCrono(&c, QStringLiteral("1000"));
        // A whole frame whose code is not hex, placed between two good messages. The end sent
        // after it arrives only if the client drops just this payload and goes on at the next
        // frame.
        servidor.EscribirBytes(&c, Frame(Utf16("00Z1")));
        servidor.EnviarFin(&c);
    };
    TClienteKolvar cliente;
    QStringList eventos;
    Registrar(cliente, eventos);
    QStringList excepciones;
    // On a live link the conversion error is not thrown at the caller but comes here as text.
    cliente.OnSocketException = [&](const QString &m) { excepciones << m; };
    cliente.OnConnect = [&](manager::TConexion &) { cliente.EnviarLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo")); };
    cliente.Connect(QStringLiteral("127.0.0.1"), servidor.Puerto());
    // The third event is the end, sent after the unreadable frame, so the error has been reported
    // by then and needs no wait of its own.
    ASSERT_TRUE(WaitUntil([&] { return eventos.size() == 3; }));
    EXPECT_EQ(logons, QStringList{"Dravu/tamvilo"});
    EXPECT_EQ(eventos, (QStringList{"Logon(1,OK)", "Crono(1000)", "Fin"}));
    // Stops the test if the list is empty, since first() below needs an element.
    ASSERT_EQ(excepciones.size(), 1);
    EXPECT_TRUE(excepciones.first().contains(QLatin1String("00Z1"))) << excepciones.first();
}

}  // namespace
