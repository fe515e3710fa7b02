/*
 * Builds the messages sent to remote viewers and compares them with the exact bytes and text
 * expected, without opening a socket. A message can carry two encodings of the same data: a binary
 * frame with eight hex digits of byte length and a UTF-16 payload, and a comma-separated line
 * ended by two zero bytes. Binario turns the frame back into readable text for the comparisons,
 * while Linea hands over the line bytes untouched. Some messages fill just one of the two forms.
 */
#include "uServidor.h"
#include "ViewerTestSupport.h"

using namespace timing;

namespace {

// The length digits stay in front of the decoded payload, so a test can check both at once or drop
// the length with mid(8).
QString Binario(const MensajeVisor &m)
{
    const QByteArray carga = m.binario.mid(8);
    return QString::fromLatin1(m.binario.left(8)) +
           QString::fromUtf16(reinterpret_cast<const char16_t *>(carga.constData()), carga.size() / 2);
}

QByteArray Linea(const MensajeVisor &m) { return m.linea; }

TEST(ProtocoloRemoto, LogonReply)
{
    // The payload has 14 characters, 4 + 4 + 4 + 2, which makes 28 bytes or 1C in hex.
    EXPECT_EQ(Binario(ProtocoloRemoto::RespuestaLogon(1, QStringLiteral("OK"))), QStringLiteral("0000001C000500010002OK"));
    EXPECT_EQ(Linea(ProtocoloRemoto::RespuestaLogon(1, QStringLiteral("OK"))), QByteArray("0005,1,OK\0\0", 11));
}

TEST(ProtocoloRemoto, Duration)
{
    // Twenty minutes are passed as a fraction of a day. The binary field holds the eight bytes of
    // the double, lowest first, as 16 hex digits.
    const MensajeVisor tiempo = ProtocoloRemoto::Duracion(0, 20.0 / 1440);
    EXPECT_EQ(Binario(tiempo), QStringLiteral("00000030000A00001CC7711CC7718C3F"));
    EXPECT_EQ(Linea(tiempo), QByteArray("000A,0,00:20:00.000\0\0", 21));
    const MensajeVisor vueltas = ProtocoloRemoto::Duracion(1, 25);
    EXPECT_TRUE(Binario(vueltas).endsWith(QStringLiteral("0000000000003940")));
    EXPECT_EQ(Linea(vueltas), QByteArray("000A,1,25\0\0", 11));
}

TEST(ProtocoloRemoto, LapRecordKeepsFixedTimeFields)
{
    const double total = (61 * 60 + 5.25) / 86400.0;  // above an hour: the 9-character field keeps minutes and below
    const double duracion = 20.0 / 1440;
    EXPECT_EQ(Binario(ProtocoloRemoto::RegistroVuelta(12, QStringLiteral("1234"), QStringLiteral("Ana"), total, duracion))
                  .mid(8),
              QStringLiteral("0012000C0004123401:05.25000:20:00.0000003Ana"));
    // The explicit size, 39 characters plus 2, keeps the closing zero bytes in the comparison.
    EXPECT_EQ(Linea(ProtocoloRemoto::RegistroVuelta(12, QStringLiteral("1234"), QStringLiteral("Ana"), total, duracion)),
              QByteArray("0012,12,1234,01:05.250,00:20:00.000,Ana\0\0", 41));
}

TEST(ProtocoloRemoto, StateCarriesCarsThenLaps)
{
    // Laps are passed first but cars are written first. The block length counts characters: two
    // car rows of 9, line ends included, give 00000012.
    const MensajeVisor m = ProtocoloRemoto::Estado(QStringLiteral("Final"), {QStringLiteral("v1")},
                                                   {QStringLiteral("7\t1\tAna"), QStringLiteral("3\t2\tBob")});
    EXPECT_EQ(Binario(m).mid(8), QStringLiteral("00040005Final00000012") + QStringLiteral("7\t1\tAna\r\n3\t2\tBob\r\n") +
                                     QStringLiteral("00000004v1\r\n"));
    EXPECT_TRUE(m.linea.isEmpty());
}

TEST(ProtocoloRemoto, DriverListCountsUtf8Bytes)
{
    const MensajeVisor m = ProtocoloRemoto::ListaPilotos({QStringLiteral("José"), QStringLiteral("7")});
    EXPECT_TRUE(m.binario.isEmpty());
    // "José\r\n7\r\n" is 10 UTF-8 bytes.
    EXPECT_EQ(m.linea, QByteArray("00140000000A") + QStringLiteral("José\r\n7\r\n").toUtf8() + QByteArray("\0\0", 2));
}

TEST(ProtocoloRemoto, FieldsAreClampedAndReported)
{
    QStringList avisos;
    const auto aviso = [&](const QString &t) { avisos << t; };
    struct Caso {
        int valor;
        const char *campo;
    };
    for (const Caso &c : {Caso{0, "0000"}, Caso{65535, "FFFF"}, Caso{65536, "FFFF"}, Caso{-1, "0000"},
                          Caso{1000000, "FFFF"}})
        EXPECT_EQ(ProtocoloRemoto::Entero(c.valor, aviso), QLatin1String(c.campo)) << c.valor;
    // Only 65536, -1 and 1000000 are reported; 0 and 65535 are the limits and still fit.
    EXPECT_EQ(avisos.size(), 3);
    const QString largo(70000, QLatin1Char('a'));
    const QString campo = ProtocoloRemoto::Texto(largo, aviso);
    EXPECT_EQ(campo.size(), 4 + 65535);
    EXPECT_TRUE(campo.startsWith(QStringLiteral("FFFF")));
    EXPECT_EQ(avisos.size(), 4);
    // The other fields of a message stay in step with a cut value.
    const MensajeVisor tts = ProtocoloRemoto::TTS(QStringLiteral("hola"), 70000, aviso);
    EXPECT_EQ(Binario(tts).mid(8), QStringLiteral("0007FFFF0004hola"));
}

TEST(ProtocoloRemoto, StartAndOtherMessages)
{
    EXPECT_EQ(Binario(ProtocoloRemoto::Inicio(QStringLiteral("Final A"), 1)).mid(8), QStringLiteral("000100010007Final A"));
    // The comma inside the name is not escaped; the name is the last field, so no other field
    // shifts.
    EXPECT_EQ(Linea(ProtocoloRemoto::Inicio(QStringLiteral("Final, A"), 0)), QByteArray("0001,0,Final, A\0\0", 17));
    EXPECT_EQ(Binario(ProtocoloRemoto::LimiteConexion()), QStringLiteral("000000080009"));
    EXPECT_EQ(Binario(ProtocoloRemoto::Pausa(true)).mid(8), QStringLiteral("00080001"));
    EXPECT_EQ(Binario(ProtocoloRemoto::DescartarPrimeraVuelta(true)).mid(8), QStringLiteral("00110001"));
    EXPECT_EQ(Binario(ProtocoloRemoto::Crono(QStringLiteral("61234"))).mid(8), QStringLiteral("0006000561234"));
    EXPECT_EQ(Linea(ProtocoloRemoto::FinCoche(7)), QByteArray("0010,7\0\0", 8));
}

}  // namespace
