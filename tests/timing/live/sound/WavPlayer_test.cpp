/*
 * Covers the path of a sound from WAV bytes to a playing channel: writing, reading and resampling
 * 16-bit mono data, the player that loads a file into a channel, and the Qt device that really
 * plays. Ramps of known samples make shifted or lost data visible. The player runs on the fake
 * device, so its calls can be compared as an ordered list, while the last test accepts machines
 * with and without sound output.
 */
#include "EventLoopWait.h"
#include "SoundFakes.h"
#include "TempDir.h"
#include "WavFile.h"
#include "uDSPlay.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace timing;
using soundtest::DispositivoFalso;
using soundtest::RegistroAudio;

namespace {

// Sample i has the value i * 100, stored little-endian, so n samples take 2n bytes. From sample
// 328 on the value no longer fits 16 bits and wraps; the tests that compare samples use shorter
// ramps.
QByteArray Rampa(int n)
{
    QByteArray b(n * 2, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        qToLittleEndian<qint16>(qint16(i * 100), b.data() + 2 * i);
    return b;
}

}  // namespace

TEST(WavFile, WrittenMono16ReadsBackWithItsFormat)
{
    testsupport::TempDir dir;
    const QString f = dir.file(QStringLiteral("a.wav"));
    EscribirWavMono16(f, Rampa(10), 44100);
    const QByteArray bytes = dir.read(QStringLiteral("a.wav"));
    // A header of 44 bytes and ten samples of two bytes.
    ASSERT_EQ(bytes.size(), 44 + 20);
    EXPECT_EQ(bytes.mid(22, 2), QByteArray("\x01\x00", 2));
    EXPECT_EQ(bytes.mid(24, 4), QByteArray("\x44\xAC\x00\x00", 4));
    EXPECT_EQ(bytes.mid(34, 2), QByteArray("\x10\x00", 2));
    const SonidoWav s = LeerWav(f);
    EXPECT_EQ(s.formato.muestrasPorSegundo, 44100u);
    EXPECT_EQ(s.formato.canales, 1);
    EXPECT_EQ(s.datos, Rampa(10));
}

TEST(WavFile, ChunksBeforeTheDataAreSkipped)
{
    QByteArray wav = CodificarWavMono16(Rampa(4), 8000);
    // A "LIST" chunk of odd length (padded) between format and data.
    QByteArray lista("LIST\x03\x00\x00\x00" "abc\x00", 12);
    // The RIFF header takes 12 bytes and the format chunk 24, so the data chunk starts at offset
    // 36.
    wav.insert(36, lista);
    const SonidoWav s = DecodificarWav(wav, QStringLiteral("x.wav"));
    EXPECT_EQ(s.datos, Rampa(4));
}

TEST(WavFile, WhatIsNoSoundIsRefused)
{
    const QByteArray bueno = CodificarWavMono16(Rampa(4), 8000);
    QByteArray sinDatos = bueno.left(44);
    // Offset 40 is the low byte of the data length. It held 8 for four samples; at zero the length
    // agrees with the missing data, so the refusal is about having no samples.
    sinDatos[40] = 0;
    QByteArray formatoRaro = bueno;
    formatoRaro[34] = 12;  // 12 bits a sample
    const struct {
        const char *caso;
        QByteArray bytes;
    } casos[] = {
        {"empty", {}},
        {"not RIFF", QByteArray("RIFX") + bueno.mid(4)},
        {"no format chunk", QByteArray("RIFF\x04\x00\x00\x00WAVE", 12) + bueno.mid(36)},
        {"no samples", sinDatos},
        {"unsupported format", formatoRaro},
    };
    for (const auto &c : casos)
        EXPECT_THROW(DecodificarWav(c.bytes, QStringLiteral("x.wav")), std::runtime_error) << c.caso;
}

TEST(WavFile, ResamplingDoublesTheRateKeepingTheShape)
{
    const QByteArray doble = RemuestrearMono16(Rampa(100), 22050, 44100);
    ASSERT_EQ(doble.size(), 200 * 2);
    const auto *m = reinterpret_cast<const qint16 *>(doble.constData());
    // Output sample i is read at input position i / 2: even ones repeat the original, odd ones lie
    // between two neighbours. Sample 198 is therefore input sample 99, or 9900.
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[1], 50);  // halfway between 0 and 100
    EXPECT_EQ(m[2], 100);
    EXPECT_EQ(m[198], 9900);
}

TEST(TDSPlay, VolumeIsClampedAndBecomesAGain)
{
    testsupport::TempDir dir;
    const QString f = dir.file(QStringLiteral("a.wav"));
    EscribirWavMono16(f, Rampa(10), 22050);
    RegistroAudio r;
    DispositivoFalso d(r);
    TDSPlay p(d);
    p.CargarFichero(f);
    const struct {
        // The volume is in hundredths of a decibel, limited to -10000 to 0, and the gain is
        // 10^(volume/2000): -2000 is -20 dB and gives 0.1, -6000 gives 0.001.
        int pedido, volumen;
        double ganancia;
    } casos[] = {{-20000, -10000, 1e-5}, {100, 0, 1.0}, {-2000, -2000, 0.1}, {-6000, -6000, 0.001}};
    for (const auto &c : casos) {
        p.AsignarVolumen(c.pedido);
        EXPECT_EQ(p.Volumen(), c.volumen) << c.pedido;
        // The tolerance grows with the expected gain, so the very small one at the lower limit is
        // checked as strictly as 1.0.
        EXPECT_NEAR(r.ganancias.last(), c.ganancia, c.ganancia * 1e-9) << c.pedido;
    }
}

TEST(TDSPlay, WithoutALoadedSoundNothingHappens)
{
    testsupport::TempDir dir;
    RegistroAudio r;
    DispositivoFalso d(r);
    TDSPlay p(d);
    p.Reproducir();
    p.Detener();
    p.AsignarVolumen(-100);
    EXPECT_TRUE(r.eventos.isEmpty());

    // No sound device: the load fails, the player holds nothing and stays harmless.
    const QString f = dir.file(QStringLiteral("a.wav"));
    EscribirWavMono16(f, Rampa(10), 22050);
    // The file itself is valid, so the failure comes from the device. Its fake throws before
    // recording anything, which keeps the event list empty.
    d.sinDispositivo = true;
    EXPECT_THROW(p.CargarFichero(f), std::runtime_error);
    EXPECT_EQ(p.TamanoDatos(), 0);
    p.Reproducir();
    EXPECT_TRUE(r.eventos.isEmpty());
    EXPECT_THROW(p.CargarFichero(dir.file(QStringLiteral("missing.wav"))), std::runtime_error);
}

TEST(TDSPlay, ASecondLoadReplacesTheSoundAndPlayingRestarts)
{
    testsupport::TempDir dir;
    EscribirWavMono16(dir.file(QStringLiteral("a.wav")), Rampa(10), 22050);
    EscribirWavMono16(dir.file(QStringLiteral("b.wav")), Rampa(30), 44100);
    RegistroAudio r;
    DispositivoFalso d(r);
    TDSPlay p(d);
    p.CargarFichero(dir.file(QStringLiteral("a.wav")));
    p.CargarFichero(dir.file(QStringLiteral("b.wav")));
    // Thirty samples of two bytes, all from the second file.
    EXPECT_EQ(p.TamanoDatos(), 60);
    EXPECT_EQ(p.Formato().muestrasPorSegundo, 44100u);
    p.Reproducir();
    p.Reproducir();
    // Each load makes a channel of its own, and playing again restarts the same channel without a
    // stop in between.
    EXPECT_EQ(r.eventos, QStringList({"crear 1 22050", "crear 2 44100", "play 2", "play 2"}));
}

// The program's device: a channel is made without touching the sound system, playing returns at once, and without
// an output device the sound is silent with one log line however often it plays. The device may go before its
// channels.
TEST(DispositivoAudioQt, PlayingNeverWaitsAndAMissingDeviceIsReportedOnce)
{
    QStringList log;
    auto d = std::make_unique<DispositivoAudioQt>(
        [&log](const QString &t, int n) { log << QStringLiteral("%1|%2").arg(n).arg(t); });
    SonidoWav malo;
    malo.formato.bitsPorMuestra = 12;
    malo.datos = Rampa(10);
    // A format that cannot be played is refused when the channel is made, not later while playing.
    EXPECT_THROW(d->Crear(malo), std::runtime_error);

    SonidoWav s;
    // PCM, one channel, 22050 samples and 44100 bytes a second, 2 bytes a frame, 16 bits. The 441
    // samples below last 20 ms.
    s.formato = {1, 1, 22050, 44100, 2, 16};
    s.datos = Rampa(441);
    std::unique_ptr<ICanalAudio> canal = d->Crear(s);
    int finales = 0;
    canal->AlTerminar = [&finales] { ++finales; };
    // Gain 0 keeps the test inaudible on a machine with speakers.
    canal->AsignarGanancia(0.0);
    // The second round shows that the channel can be played again and that a missing device adds
    // no second log line. Sonando is true right after the call in both situations and then falls
    // back by itself.
    for (int vez = 0; vez < 2; ++vez) {
        canal->Reproducir();
        EXPECT_TRUE(canal->Sonando());
        ASSERT_TRUE(testsupport::WaitUntil([&canal] { return !canal->Sonando(); }, 5000));
    }
    ASSERT_LE(log.size(), 1);
    if (!log.isEmpty()) {
        EXPECT_EQ(log[0], QStringLiteral("4|Audio: no audio output device; sounds are silent"));
        // Without a device the end callback is not called, although Sonando becomes false.
        EXPECT_EQ(finales, 0);
    } else {
        EXPECT_EQ(finales, 2) << "a machine with sound plays both to their end";
    }
    // The channel must not depend on the device that made it: it is played once more and then
    // destroyed, possibly while still sounding.
    d.reset();
    canal->Reproducir();
    canal.reset();
}
