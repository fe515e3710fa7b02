/*
 * Checks how LectorTramas cuts a byte stream into messages. A frame is eight hexadecimal digits
 * giving the length, then that many bytes; the header FFFFFFFF switches to text lines ended by CR
 * LF. The table cases go through Leer, which gathers the delivered messages as tagged strings
 * together with the fault text. The other tests feed the reader directly, with a callback that
 * closes, with random bytes, or with a limit and mode given to the constructor. They also check
 * that the bytes held depend on what has arrived, not on the length announced.
 */
#include "LectorTramas.h"

#include <QRandomGenerator>

#include "KolvarTest.h"

using namespace timing;

namespace {

struct Lectura {
    QStringList mensajes;  // "B:" + hex of a binary payload, "L:" + line text
    // Empty means no fault; messages delivered before a fault stay in mensajes.
    QString fallo;
};

// Feeds the chunks in order; stops at the first fault.
Lectura Leer(LectorTramas &lector, const QList<QByteArray> &trozos)
{
    Lectura r;
    for (const QByteArray &t : trozos) {
        // The callback copies each message into text at once, and its true tells the reader to go
        // on.
        r.fallo = lector.Alimentar(t, [&](const QByteArray &m, bool linea) {
            r.mensajes << (linea ? QStringLiteral("L:") + QString::fromUtf8(m) : QStringLiteral("B:") + QString::fromLatin1(m.toHex()));
            return true;
        });
        if (!r.fallo.isEmpty())
            break;
    }
    return r;
}

struct CasoTrama {
    const char *nombre;
    QList<QByteArray> trozos;
    QStringList esperados;
    // Whether the reader must report a fault; an incomplete frame is not one, it just waits.
    bool cierra;
};

class TramasEntrantes : public ::testing::TestWithParam<CasoTrama> {};

TEST_P(TramasEntrantes, DeliverOrRefuse)
{
    const CasoTrama &caso = GetParam();
    LectorTramas lector;
    const Lectura r = Leer(lector, caso.trozos);
    EXPECT_EQ(r.mensajes, caso.esperados) << caso.nombre;
    EXPECT_EQ(!r.fallo.isEmpty(), caso.cierra) << caso.nombre << " " << r.fallo.toStdString();
    // Nothing large is ever held for a refused header.
    EXPECT_LE(lector.Pendiente(), MaxLinea) << caso.nombre;
}


// Where the chunks are cut must not matter: "0000", "0003", "a", "bc" gives the same message as
// "00000003abc". The header 00100001 announces 1,048,577 bytes, one more than 1 MiB, and is
// refused before any payload comes. The zero-byte case passes its size of 13 because the literal
// would otherwise end at the \0.
INSTANTIATE_TEST_SUITE_P(
    Casos, TramasEntrantes,
    ::testing::Values(
        CasoTrama{"whole frame", {"00000003abc"}, {"B:616263"}, false},
        CasoTrama{"header and payload apart", {"0000", "0003", "a", "bc"}, {"B:616263"}, false},
        CasoTrama{"two frames in one segment", {"00000001x00000002yz"}, {"B:78", "B:797a"}, false},
        CasoTrama{"empty frame delivered at once", {"00000000"}, {"B:"}, false},
        CasoTrama{"lower-case hex", {"0000000a0123456789"}, {"B:30313233343536373839"}, false},
        CasoTrama{"header cut short waits", {"0000"}, {}, false},
        CasoTrama{"payload cut short waits", {"00000005ab"}, {}, false},
        CasoTrama{"not hexadecimal", {"0000000G"}, {}, true},
        CasoTrama{"blank in header", {"0000 003abc"}, {}, true},
        CasoTrama{"sign in header", {"-0000003abc"}, {}, true},
        CasoTrama{"huge length", {"7FFFFFFF"}, {}, true},
        CasoTrama{"just above the limit", {"00100001"}, {}, true},
        CasoTrama{"good frame then garbage", {"00000001xZZZZZZZZ"}, {"B:78"}, true},
        CasoTrama{"line mode upper", {"FFFFFFFFABC\r\nDEF\r"}, {"L:ABC"}, false},
        CasoTrama{"line mode lower", {"ffffffff", "x\r", "\ny\r\n"}, {"L:x", "L:y"}, false},
        CasoTrama{"lone LF stays in the line", {"FFFFFFFFa\nb\r\n"}, {"L:a\nb"}, false},
        CasoTrama{"CR CR LF keeps one CR", {"FFFFFFFFa\r\r\n"}, {"L:a\r"}, false},
        CasoTrama{"empty line", {"FFFFFFFF\r\n"}, {"L:"}, false},
        CasoTrama{"line over the cap", {"FFFFFFFF" + QByteArray(MaxLinea + 1, 'x')}, {}, true},
        CasoTrama{"line at the cap", {"FFFFFFFF" + QByteArray(MaxLinea - 1, 'x') + "\r\n"},
                  {"L:" + QString(MaxLinea - 1, QLatin1Char('x'))}, false},
        CasoTrama{"zero bytes in a line", {QByteArray("FFFFFFFFa\0b\r\n", 13)}, {QStringLiteral("L:a") + QChar(0) + "b"},
                  false}));

// A callback that returns false ends the reading without a fault, so the second frame in the same
// chunk is not delivered.
TEST(LectorTramas, StopsWhenTheConnectionCloses)
{
    LectorTramas lector;
    int entregas = 0;
    const QString fallo = lector.Alimentar(QByteArray("00000001a00000001b"), [&](const QByteArray &, bool) {
        ++entregas;
        return false;
    });
    EXPECT_TRUE(fallo.isEmpty());
    EXPECT_EQ(entregas, 1);
}

// Random bytes, cut at random points, never make the reader hold more than a frame's limit or crash.
TEST(LectorTramas, RandomInputStaysBounded)
{
    // The fixed seed repeats the same input on each run, so a failure can be reproduced.
    QRandomGenerator azar(21);
    for (int ronda = 0; ronda < 300; ++ronda) {
        LectorTramas lector;
        QByteArray datos(int(azar.bounded(1, 400)), Qt::Uninitialized);
        for (char &c : datos) {
            // Mostly hex digits, so that some headers pass.
            const quint32 r = azar.bounded(20u);
            // Values 0 to 15 of 20 pick a hex digit, the other four any byte, so about one header
            // in six is all digits.
            c = r < 16 ? "0123456789ABCDEF"[r] : char(azar.bounded(256u));
        }
        qsizetype i = 0;
        while (i < datos.size()) {
            // A chunk is 1 to 39 bytes; the last is clipped to what remains, and i may then pass
            // the end, which stops the loop.
            const qsizetype n = azar.bounded(1, 40);
            const QString fallo = lector.Alimentar(datos.constData() + i, std::min(n, datos.size() - i),
                                                   [](const QByteArray &m, bool) { return m.size() <= MaxTramaEntrante; });
            // The 8 leaves room for a header on top of a full payload.
            ASSERT_LE(lector.Pendiente(), MaxTramaEntrante + 8);
            if (!fallo.isEmpty())
                break;
            i += n;
        }
    }
}

// The viewer's reader: a larger frame limit and no line mode.
TEST(LectorTramas, ClientLimitAndNoLineMode)
{
    // 64 MiB is 67,108,864 bytes, 04000000 in a header, so 04000001 is the first length refused.
    constexpr qint64 limite = qint64(64) << 20;
    struct Caso {
        const char *nombre;
        QByteArray datos;
        QStringList esperados;
        bool cierra;
    };
    const Caso casos[] = {
        {"line header refused", "FFFFFFFF0005", {}, true},
        {"lower-case line header refused", "ffffffff", {}, true},
        {"above 64 MiB", "04000001", {}, true},
        {"huge length", "7FFFFFFF" + QByteArray(100, 'x'), {}, true},
        {"zero frame last", "00000001a00000000", {"B:61", "B:"}, false},
        {"three frames in one segment", "00000001a00000001b00000001c", {"B:61", "B:62", "B:63"}, false},
    };
    for (const Caso &c : casos) {
        // With false as the second argument FFFFFFFF is no longer a mode switch but a refused
        // header.
        LectorTramas lector(limite, false);
        const Lectura r = Leer(lector, {c.datos});
        EXPECT_EQ(r.mensajes, c.esperados) << c.nombre;
        EXPECT_EQ(!r.fallo.isEmpty(), c.cierra) << c.nombre;
        // Nothing of the announced size is held.
        EXPECT_LE(lector.Pendiente(), 8) << c.nombre;
    }
    // A frame at the limit is taken: the reader holds what has arrived, not what was announced.
    LectorTramas lector(limite, false);
    // The header is used up once it is read, so only the 1000 payload bytes count as pending.
    const Lectura r = Leer(lector, {"04000000", QByteArray(1000, 'x')});
    EXPECT_TRUE(r.fallo.isEmpty());
    EXPECT_TRUE(r.mensajes.isEmpty());
    EXPECT_EQ(lector.Pendiente(), 1000);
}

}  // namespace
