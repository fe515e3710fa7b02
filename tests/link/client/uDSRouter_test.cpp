#include "uDSRouter.h"

#include "KolvarTest.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

using manager::TDSRouter;

namespace {

QString TextoLog(const TDSRouter &r)
{
    if (!r.Logger())
        return {};
    QFile f(r.Logger()->FileName());
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

TEST(DSRouter, ReadsALapLine)
{
    testsupport::TempDir dir;
    TDSRouter r(dir.folder());
    EXPECT_EQ(r.Procesar("LAP#1#3#12#0:0:9:8765#1#0\r\n"), TDSRouter::LAP);
    EXPECT_EQ(r.Numero, 1);
    EXPECT_EQ(r.Pista, 3);
    EXPECT_EQ(r.Vuelta, 12);
    EXPECT_DOUBLE_EQ(r.TiempoVuelta * 86400.0, 9.876);
    EXPECT_TRUE(r.Primero);
    EXPECT_FALSE(r.VueltaRapida);
    // Every chunk received is in the router log, which lies in the folder given.
    EXPECT_EQ(QFileInfo(r.Logger()->FileName()).absolutePath(), QDir(dir.folder()).absolutePath());
    EXPECT_TRUE(QFileInfo(r.Logger()->FileName()).fileName().startsWith(QLatin1String("Miradex.dsrouter.")));
    EXPECT_TRUE(TextoLog(r).contains(QStringLiteral("--> [LAP#1#3#12#0:0:9:8765#1#0\r\n]")));
}

// One line per call; what comes after waits for the next call.
TEST(DSRouter, TakesOneLinePerCall)
{
    testsupport::TempDir dir;
    struct Caso {
        const char *nombre;
        QList<QByteArray> trozos;  // each given to one call
        QList<int> tipos;
    };
    const Caso casos[] = {
        {"two lines in one chunk", {"ST2#1\r\nEND#2\r\n", ""}, {2, 5}},
        {"a line split across chunks", {"LA", "P#1#2#3#0:0:1:0#0#0", "\r", "\n"}, {0, 0, 0, 4}},
        {"an unknown kind is dropped like no line", {"XYZ#5\r\nEND#0\r\n", ""}, {0, 5}},
        {"every kind", {"ST1#1#7\r\nST2#1\r\nST3#1\r\nLAP#1#1#1#0:0:1:0#0#0\r\nEND#1\r\nUNK#1\r\n", "", "", "", "", ""},
         {1, 2, 3, 4, 5, 6}},
        {"kinds compared exactly", {"lap#1\r\nST1 #1\r\n", ""}, {0, 0}},
        {"no line at all", {"", "ST2#1"}, {0, 0}},
    };
    for (const Caso &c : casos) {
        TDSRouter r(dir.folder());
        QList<int> tipos;
        for (const QByteArray &t : c.trozos)
            tipos << r.Procesar(t);
        EXPECT_EQ(tipos, c.tipos) << c.nombre;
    }
}

TEST(DSRouter, ReadsNumbersAndFlags)
{
    testsupport::TempDir dir;
    TDSRouter r(dir.folder());
    EXPECT_EQ(r.Procesar("ST1#x#42\r\n"), TDSRouter::ST1);
    EXPECT_EQ(r.Numero, 0) << "a number that is not one reads as 0";
    EXPECT_EQ(r.ValorST1, 42);
    EXPECT_EQ(r.Procesar("ST1#4#nine\r\n"), TDSRouter::ST1);
    EXPECT_EQ(r.ValorST1, 0);
    EXPECT_EQ(r.Procesar("LAP#9#2#5#1:02:03:4567#true#1\r\n"), TDSRouter::LAP);
    EXPECT_EQ(r.Pista, 2);
    EXPECT_EQ(r.Vuelta, 5);
    EXPECT_DOUBLE_EQ(r.TiempoVuelta * 86400.0, 3723.456);
    EXPECT_FALSE(r.Primero) << "a flag is true only as \"1\"";
    EXPECT_TRUE(r.VueltaRapida);
}

// A bad field stops the reading: what was read stays, the rest is 0 or false, the error is logged and the line
// still counts as a lap.
TEST(DSRouter, LogsALapItCannotRead)
{
    testsupport::TempDir dir;
    struct Caso {
        QByteArray linea;
        int pista, vuelta;
        QString resto;
    };
    const Caso casos[] = {
        {"LAP#1#3#12#0:75:9:8765#1#1", 3, 12, "0:75:9:8765#1#1"},
        {"LAP#1#3#12#0:0:9:99999#1#1", 3, 12, "0:0:9:99999#1#1"},
        {"LAP#1#3#x#0:0:9:1#1#1", 3, 0, "x#0:0:9:1#1#1"},
        {"LAP#1#3#12#0:0:9#1#1", 3, 12, "0:0:9#1#1"},
        {"LAP#1", 0, 0, ""},
    };
    for (const Caso &c : casos) {
        TDSRouter r(dir.folder());
        r.Primero = r.VueltaRapida = true;
        r.TiempoVuelta = 1;
        EXPECT_EQ(r.Procesar(c.linea + "\r\n"), TDSRouter::LAP) << c.linea.constData();
        EXPECT_EQ(r.Pista, c.pista) << c.linea.constData();
        EXPECT_EQ(r.Vuelta, c.vuelta) << c.linea.constData();
        EXPECT_EQ(r.TiempoVuelta, 0) << c.linea.constData();
        EXPECT_FALSE(r.Primero);
        EXPECT_FALSE(r.VueltaRapida);
        EXPECT_TRUE(TextoLog(r).contains(QStringLiteral("Excepcion analizando trama LAP : [") + c.resto + "]. "))
            << TextoLog(r);
    }
}

// The lap window's loop: a line of unknown kind does not hold back the END behind it.
TEST(DSRouter, TheReadLoopTakesEveryWholeLine)
{
    testsupport::TempDir dir;
    TDSRouter r(dir.folder());
    QList<int> tipos;
    auto alTipo = [&](int t) { tipos << t; };
    manager::ProcesarDSRouter(r, "XYZ#5\r\nEND#0\r\nLAP#1#1#1#0:0:1:0#0#0", alTipo);
    EXPECT_EQ(tipos, QList<int>{TDSRouter::END}) << "ended in that read";
    manager::ProcesarDSRouter(r, "\r\nST2#1\r\nUNK#1\r\n", alTipo);
    EXPECT_EQ(tipos, (QList<int>{TDSRouter::END, TDSRouter::LAP, TDSRouter::ST2, TDSRouter::UNK}));

    // A handler that resets the router drops what is still held.
    tipos.clear();
    manager::ProcesarDSRouter(r, "END#1\r\nLAP#1#1#1#0:0:1:0#0#0\r\n", [&](int t) {
        tipos << t;
        r.Reset();
    });
    EXPECT_EQ(tipos, QList<int>{TDSRouter::END});
    EXPECT_FALSE(r.LineaCompleta());
}

TEST(DSRouter, DropsABufferWithoutLineEnd)
{
    testsupport::TempDir dir;
    TDSRouter r(dir.folder());
    EXPECT_EQ(r.Procesar(QByteArray(TDSRouter::MaxBuffer, 'x')), TDSRouter::Ninguno);
    EXPECT_EQ(r.Procesar("yy"), TDSRouter::Ninguno);
    EXPECT_TRUE(TextoLog(r).contains(QStringLiteral("No line end in 65538 bytes")));
    EXPECT_EQ(r.Procesar("\r\nST2#1\r\n"), TDSRouter::Ninguno) << "the dropped text's end is an empty line";
    EXPECT_EQ(r.Procesar({}), TDSRouter::ST2);
}

// A chunk is logged as its start and its size; a feed faster than the allowance gets its lines a second and one
// line that sums up the rest, before the next line written.
TEST(DSRouter, LogsASummaryOfAFastFeed)
{
    testsupport::TempDir dir;
    QDateTime ahora(QDate(2024, 3, 5), QTime(14, 3, 22));
    auto r = std::make_unique<TDSRouter>(dir.folder(), [&ahora] { return ahora; });
    const QByteArray linea = "LAP#1#3#12#0:0:9:8765#1#0\r\n";
    QByteArray largo;
    for (int i = 0; i < 40; ++i)
        largo += linea;
    r->Procesar(largo);
    while (r->LineaCompleta())
        r->Procesar({});
    const QString fichero = r->Logger()->FileName();
    EXPECT_TRUE(TextoLog(*r).contains(QStringLiteral("--> [") + QString::fromLatin1(largo.left(TDSRouter::MaxTextoTrozo)) +
                                      QStringLiteral("...] 1080 bytes, 40 line ends")))
        << TextoLog(*r);
    for (int i = 0; i < 100; ++i)
        r->Procesar("ST3#1\r\n");
    for (int i = 0; i < 5; ++i)
        r->Procesar("LAP#1#3#x#0:0:9:1#1#1\r\n");
    QString texto = TextoLog(*r);
    EXPECT_EQ(texto.count(QStringLiteral("--> [")), TDSRouter::MaxLineasPorSegundo) << texto;
    EXPECT_FALSE(texto.contains(QStringLiteral("Excepcion analizando")));
    EXPECT_FALSE(texto.contains(QStringLiteral("not logged one by one")));
    // The next second: the summary, then the line.
    ahora = ahora.addSecs(1);
    r->Procesar("END#1\r\n");
    texto = TextoLog(*r);
    const qsizetype resumen =
        texto.indexOf(QStringLiteral("... 86 more chunks (682 bytes, 86 line ends) and 5 LAP errors not logged one by one"));
    ASSERT_GE(resumen, 0) << texto;
    EXPECT_GT(texto.indexOf(QStringLiteral("--> [END#1")), resumen);
    // What is left out at the end is summed up when the router goes.
    for (int i = 0; i < 30; ++i)
        r->Procesar("ST3#1\r\n");
    r.reset();
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains(QStringLiteral("... 11 more chunks (77 bytes, 11 line ends) and 0 LAP")));
}

}  // namespace
