/*
 * Tests the speaker that turns texts and race positions into sound. Most tests put it on the fake
 * engine and device, then read the order of channels and plays, the texts synthesized and the log.
 * Positions 1 to 20 can be rendered to files beforehand and played directly; other texts are
 * synthesized on request and wait in a queue until the channel before them reports its end. Two
 * tests use the real engine and are skipped where its data is not installed.
 */
#include "EspeakSynthesizer.h"
#include "SoundFakes.h"
#include "TempDir.h"
#include "uSpeaker.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace timing;
using soundtest::DispositivoFalso;
using soundtest::RegistroAudio;
using soundtest::SintetizadorFalso;

class SpeakerTest : public ::testing::Test {
protected:
    // Each test builds its own speaker as a local object, so it is gone before these members,
    // which it uses by reference, are destroyed.
    testsupport::TempDir datos;
    RegistroAudio audio;
    DispositivoFalso dispositivo{audio};
    SintetizadorFalso sintetizador;
    QStringList log;
    TSpeaker::Registro registro = [this](const QString &t, int n) { log << QStringLiteral("%1|%2").arg(n).arg(t); };
};

TEST(PalabrasMinuto, RateMapsOnAThreefoldScaleWithinLimits)
{
    const struct {
        // The values follow 175 * 3^(rate/10), held between 80 and 450. Rate 5 gives 175 * 1.732 =
        // 303 and rate 3 gives 243, while rate 10 would give 525 and is cut to 450, and rate -10
        // would give 58 and is raised to 80.
        int velocidad, palabras;
    } casos[] = {{0, 175}, {10, 450}, {-10, 80}, {5, 303}, {-5, 101}, {30, 450}, {-30, 80}, {3, 243}};
    for (const auto &c : casos)
        EXPECT_EQ(PalabrasMinuto(c.velocidad), c.palabras) << c.velocidad;
}

TEST_F(SpeakerTest, VoicesRateAndVolume)
{
    TSpeaker s(datos.path(), sintetizador, dispositivo, registro);
    // The constructor creates the folder for the position files, so later writes can rely on it.
    EXPECT_TRUE(QFileInfo(datos.file(QStringLiteral("TTS"))).isDir());
    EXPECT_EQ(s.Voces(), QStringList({"spanish", "english"}));
    s.SeleccionarVoz(QStringLiteral("english"));
    s.AsignarVelocidad(5);
    s.AsignarVolumen(40);
    // The fake engine accepts any name, so it is the speaker that refuses this one after comparing
    // it with the list of voices. Rate and volume keep their values too.
    s.SeleccionarVoz(QStringLiteral("klingon"));
    EXPECT_EQ(s.VozActual(), QStringLiteral("english")) << "an unknown voice changes nothing";
    EXPECT_EQ(s.Velocidad(), 5);
    EXPECT_EQ(s.Volumen(), 40);
    EXPECT_EQ(sintetizador.palabras, 303);
    // Changing to another known voice puts rate and volume back to 0 and 100, so callers must set
    // them after choosing the voice.
    s.SeleccionarVoz(QStringLiteral("spanish"));
    EXPECT_EQ(s.Velocidad(), 0);
    EXPECT_EQ(s.Volumen(), 100);
}

TEST_F(SpeakerTest, TextsQueueAndACutDropsWhatIsPending)
{
    TSpeaker s(datos.path(), sintetizador, dispositivo, registro);
    // A negative priority is raised to 0.
    s.Leer(QStringLiteral("uno"), false, -3);
    EXPECT_EQ(s.UltimaPrioridad(), 0);
    // Taken now, because the next text makes a new channel and moves the device's pointer on to
    // it.
    auto *primero = dispositivo.ultimo;
    s.Leer(QStringLiteral("dos"), false, 2);
    s.Leer(QStringLiteral("tres"), false, 2);
    // Only waiting texts are counted, not the one that is sounding.
    EXPECT_EQ(s.Pendientes(), 2u);
    EXPECT_EQ(audio.eventos.filter(QStringLiteral("play")), QStringList({"play 1"}));
    // The end of a channel is what starts the next text; without this callback the queue would
    // stand still.
    primero->Terminar();
    EXPECT_EQ(audio.eventos.filter(QStringLiteral("play")), QStringList({"play 1", "play 2"}));

    // The cut stops channel 2 and drops "tres", whose channel 3 had been made but never played.
    // The new text therefore sounds on channel 4 without waiting.
    s.Leer(QStringLiteral("corte"), true, 1);
    EXPECT_EQ(s.Pendientes(), 0u);
    EXPECT_TRUE(audio.eventos.contains(QStringLiteral("stop 2"))) << "the long announcement is cut at once";
    EXPECT_EQ(audio.eventos.filter(QStringLiteral("play")).last(), QStringLiteral("play 4"));
    EXPECT_EQ(sintetizador.textos, QStringList({"uno", "dos", "tres", "corte"}));

    // Engine failures are ignored.
    sintetizador.falla = true;
    EXPECT_NO_THROW(s.Leer(QStringLiteral("x"), false, 0));
}

TEST_F(SpeakerTest, PositionsBeyondThePreparedOnesAreSynthesized)
{
    TSpeaker s(datos.path(), sintetizador, dispositivo, registro);
    s.PrepararWavPosiciones();
    ASSERT_EQ(s.PosicionesPreparadas(), 20);
    // Rendering and loading left their own entries; clearing them shows what a single call adds.
    audio.eventos.clear();
    sintetizador.textos.clear();
    s.LeerPosicion(3);
    // The only event is a play: the channel was made when the files were loaded, so reading a
    // prepared position creates nothing.
    EXPECT_EQ(audio.eventos.size(), 1);
    EXPECT_TRUE(audio.eventos.first().startsWith(QStringLiteral("play")));
    EXPECT_TRUE(sintetizador.textos.isEmpty());
    // The first position without a file is spoken as its number, and a position is queued with
    // priority 5.
    s.LeerPosicion(21);
    EXPECT_EQ(sintetizador.textos, QStringList({"21"}));
    EXPECT_EQ(s.UltimaPrioridad(), 5);
    // Zero is no position and is ignored, so the list still holds only "21".
    s.LeerPosicion(0);
    EXPECT_EQ(sintetizador.textos.size(), 1);
}

TEST_F(SpeakerTest, AFileThatCannotBeWrittenLeavesEveryPositionToTheSynthesizer)
{
    TSpeaker s(datos.path(), sintetizador, dispositivo, registro);
    QDir(s.CarpetaTTS()).mkpath(QStringLiteral("9.wav"));  // a folder where the file should go
    s.PrepararWavPosiciones();
    // Positions 1 to 8 were written before the failure, yet none counts as prepared: the set is
    // used whole or not at all.
    EXPECT_EQ(s.PosicionesPreparadas(), 0);
    ASSERT_EQ(log.filter(QStringLiteral("4|Error preparando wav para posiciones: ")).size(), 1);
    EXPECT_TRUE(log.first().contains(QStringLiteral("No se puede crear el fichero")));
    EXPECT_FALSE(s.ExisteWavPosicion(10)) << "rendering stopped at the failure";
}

// One test renders with the real engine: the files are what other programs may read.
TEST_F(SpeakerTest, EspeakRendersPositionFilesAsPcm44kMono)
{
    SintetizadorEspeak espeak;
    if (!SintetizadorEspeak::Disponible())
        GTEST_SKIP() << "espeak-ng data not installed";
    TSpeaker s(datos.path(), espeak, dispositivo, registro);
    ASSERT_FALSE(s.Voces().isEmpty());
    // The installed voices can differ between machines, so the first one serves when the preferred
    // one is absent.
    s.SeleccionarVoz(s.Voces().contains(QStringLiteral("Spanish (Spain)")) ? QStringLiteral("Spanish (Spain)")
                                                                          : s.Voces().first());
    s.PrepararWavPosiciones();
    ASSERT_EQ(s.PosicionesPreparadas(), 20) << log.join('\n').toStdString();
    for (int n = 1; n <= 20; ++n) {
        QFile f(s.FicheroPosicion(n));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << n;
        const QByteArray b = f.readAll();
        ASSERT_GT(b.size(), 44 + 4410) << n;  // more than a tenth of a second
        EXPECT_EQ(b.left(4), QByteArray("RIFF"));
        // In the 44-byte header, offset 22 holds the channels, 24 the sample rate and 34 the bits
        // per sample, all little-endian: 44 AC 00 00 is 0xAC44 = 44100. The lengths are given
        // because a zero byte would otherwise end the literal.
        EXPECT_EQ(b.mid(22, 2), QByteArray("\x01\x00", 2)) << n;
        EXPECT_EQ(b.mid(24, 4), QByteArray("\x44\xAC\x00\x00", 4)) << n;
        EXPECT_EQ(b.mid(34, 2), QByteArray("\x10\x00", 2)) << n;
    }

    // Position 7 goes missing: reloading leaves every position to the synthesizer.
    ASSERT_TRUE(QFile::remove(s.FicheroPosicion(7)));
    s.CargarSonidos();
    EXPECT_TRUE(log.contains(QStringLiteral(
        "4|Error cargando sonido de posicion: 7. Fichero no existe, se utilizará sintetizador")));
    EXPECT_EQ(s.PosicionesPreparadas(), 0);
    // Counted after the reload, which may create channels itself, so the difference below belongs
    // to LeerPosicion alone.
    const int creados = audio.creados;
    audio.eventos.clear();
    // File 3 still exists, but the gap at 7 has turned the whole set off.
    s.LeerPosicion(3);
    EXPECT_EQ(audio.creados, creados + 1) << "a phrase was synthesized, not the file played";
}

// Every built-in language has an engine voice of its own that speaks a lap phrase of it.
TEST(EspeakVoces, EachBuiltInLanguageHasAVoiceThatSpeaksIt)
{
    if (!SintetizadorEspeak::Disponible())
        GTEST_SKIP() << "espeak-ng data not installed";
    const struct {
        const char *voz;
        const char *frase;
    } casos[] = {
        {"Spanish (Spain)", "Ana, 12 vueltas"}, {"English (America)", "Ana, 12 laps"},
        {"German", "Ana, 12 Runden"},           {"French (France)", "Ana, 12 tours"},
        {"Italian", "Ana, 12 giri"},            {"Dutch", "Ana, 12 ronden"},
        {"Portuguese (Portugal)", "Ana, 12 voltas"}, {"Swedish", "Ana, 12 varv"},
        {"Czech", "Ana, 12 kol"},               {"Indonesian", "Ana, 12 lap"},
        {"Japanese", "Ana, 12 周"},             {"Chinese (Mandarin, latin as English)", "Ana, 12 圈"},
    };
    SintetizadorEspeak espeak;
    for (const auto &caso : casos) {
        // One engine object goes through all the voices, so each selection must replace the
        // previous one. A failed selection ends the test, as the phrase would otherwise be spoken
        // by the wrong voice.
        ASSERT_TRUE(espeak.SeleccionarVoz(QString::fromUtf8(caso.voz))) << caso.voz;
        QByteArray muestras;
        espeak.Renderizar(QString::fromUtf8(caso.frase), muestras);
        EXPECT_GT(muestras.size(), 4410) << caso.voz << ": more than a twentieth of a second";
    }
}

// Starting the engine takes a while: the speaker asks for the voices at their first need, once.
TEST_F(SpeakerTest, VoicesAreAskedOfTheEngineAtTheirFirstNeed)
{
    TSpeaker s(datos.path(), sintetizador, dispositivo, registro);
    // An empty name and a rate can be handled without knowing the voices, so the engine is not
    // asked yet.
    s.SeleccionarVoz(QString());
    s.AsignarVelocidad(2);
    EXPECT_EQ(sintetizador.vocesPedidas, 0);
    EXPECT_FALSE(s.VocesCargadas());
    // A real name has to be checked against the list, which makes the first request. The list is
    // kept, so the call to Voces below adds no second one.
    s.SeleccionarVoz(QStringLiteral("english"));
    EXPECT_EQ(s.VozActual(), QStringLiteral("english"));
    EXPECT_EQ(s.Voces().size(), 2);
    EXPECT_EQ(sintetizador.vocesPedidas, 1);
}
