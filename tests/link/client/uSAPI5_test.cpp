/*
 * Drives the speech settings window over a fake synthesizer, which records the texts and settings
 * it is given, and a fake audio device, which logs what is played and stopped. The tests move the
 * window's controls or call Speak, then look at that record or at the ini files. Settings live in
 * a temporary folder of the fixture, so a second window made in the same test reads what the first
 * one saved when it closed. The last test leaves the fakes aside for speech and has the real
 * engine write a WAV file.
 */
#include "uSAPI5.h"

#include "EspeakSynthesizer.h"
#include "IniFile.h"
#include "KolvarTest.h"
#include "SoundFakes.h"
#include "TempDir.h"
#include "Translate.h"
#include "WavFile.h"
#include "WidgetTranslation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>

using manager::TAjustesVoz;
using manager::TFrmSAPI5;
using manager::TOpcionesSAPI5;

namespace {

// The audio log belongs to the fixture and the fake device writes into it, so it must outlive the
// windows; these are local to the tests and go first.
class Voz : public ::testing::Test {
protected:
    // The window over the recording engine; `timing`: the host's timing settings file (the manager).
    std::unique_ptr<TFrmSAPI5> Crear(bool gestor = false)
    {
        TOpcionesSAPI5 o;
        o.carpetaAjustes = dir.folder();
        o.ficheroTiming = gestor ? dir.file(QStringLiteral("kolvar.ini")) : QString();
        o.gestor = gestor;
        auto s = std::make_unique<soundtest::SintetizadorFalso>();
        // Taken before the move below, which leaves s empty; from then on the window's options own
        // the synthesizer.
        sintetizador = s.get();
        o.sintetizador = std::move(s);
        o.dispositivo = std::make_unique<soundtest::DispositivoFalso>(audio);
        return std::make_unique<TFrmSAPI5>(nullptr, std::move(o));
    }
    QString Miradex() const { return dir.file(QStringLiteral("miradex.ini")); }

    testsupport::TempDir dir;
    soundtest::RegistroAudio audio;
    // Points into the window made last by Crear and is valid only as long as that window lives.
    soundtest::SintetizadorFalso *sintetizador = nullptr;
};

// With speech off only forced texts are spoken (a lap read aloud on request).
TEST_F(Voz, SpeaksForcedTextsWhenOff)
{
    // In Speak the second argument asks for a purge and the third forces the text. The unforced
    // "no" is dropped at once: it is not spoken later when speech is switched on.
    auto w = Crear();
    ASSERT_FALSE(w->ChkSAPI5->isChecked());
    w->Speak(QStringLiteral("no"), false, false);
    w->Speak(QStringLiteral("forced"), false, true);
    w->ChkSAPI5->setChecked(true);
    w->Speak(QStringLiteral("on"), false, false);
    EXPECT_EQ(sintetizador->textos, (QStringList{"forced", "on"}));

    // "&Oir" speaks the memo through the same rule.
    w->ChkSAPI5->setChecked(false);
    w->BtnOir->click();
    w->ChkSAPI5->setChecked(true);
    w->BtnOir->click();
    EXPECT_EQ(sintetizador->textos.last(), w->MemoTestTTS->toPlainText());
    // Two forced or allowed texts and one memo make three, so the click made with speech off added
    // nothing.
    EXPECT_EQ(sintetizador->textos.size(), 3);
}

TEST_F(Voz, PurgeDropsWhatIsBeingSaid)
{
    auto w = Crear();
    w->Speak(QStringLiteral("uno"), false, true);
    w->Speak(QStringLiteral("dos"), false, true);
    // The first phrase is playing and the second waits behind it, which is the state the purge has
    // to clear.
    ASSERT_TRUE(audio.eventos.contains(QStringLiteral("play 1")));
    w->Speak(QStringLiteral("tres"), true, true);
    EXPECT_TRUE(audio.eventos.contains(QStringLiteral("stop 1"))) << audio.eventos.join(QLatin1Char(' ')).toStdString();
    // The third phrase starts at once; had "dos" been kept, it would have come first.
    EXPECT_EQ(audio.eventos.last(), QStringLiteral("play 3"));
}

// The bars run opposite to the voice; the labels show the voice's values.
TEST_F(Voz, BarsAreInverted)
{
    auto w = Crear();
    ASSERT_TRUE(w->TTSSpeed->isEnabled());
    EXPECT_EQ(w->TTSSpeed->minimum(), -10);
    EXPECT_EQ(w->TTSSpeed->maximum(), 10);
    EXPECT_TRUE(w->TTSSpeed->invertedAppearance()) << "position -10 at the top";
    EXPECT_TRUE(w->TTSSpeed->invertedControls()) << "the Up key moves the handle up";
    // The rate is the bar's position with its sign changed, so -10 gives 10. The synthesizer is
    // told words per minute, which PalabrasMinuto works out from the rate.
    w->TTSSpeed->setValue(-10);
    EXPECT_EQ(w->Rate(), 10);
    EXPECT_EQ(w->lblSpeed->text(), QStringLiteral("10"));
    EXPECT_EQ(sintetizador->palabras, timing::PalabrasMinuto(10));
    // The volume is 100 less the bar's position: 30 gives 70.
    w->TTSVol->setValue(30);
    EXPECT_EQ(w->Volume(), 70);
    EXPECT_EQ(w->lblVolumen->text(), QStringLiteral("70"));
    EXPECT_EQ(sintetizador->volumen, 70);
    // Another voice speaks at what the bars show.
    w->cbVoices->setCurrentIndex(1);
    EXPECT_EQ(w->VozActual(), QStringLiteral("english"));
    EXPECT_EQ(sintetizador->voz, QStringLiteral("english"));
    EXPECT_EQ(w->Rate(), 10);
    EXPECT_EQ(w->Volume(), 70);
}

TEST_F(Voz, SettingsRoundTripAndAMissingVoiceSelectsTheFirst)
{
    {
        auto w = Crear();
        EXPECT_EQ(w->VozActual(), QStringLiteral("spanish")) << "nothing saved: the first voice";
        w->cbVoices->setCurrentIndex(1);
        w->TTSSpeed->setValue(-4);
        w->TTSVol->setValue(25);
        w->ChkSAPI5->setChecked(true);
        // The boxes count from 0 and LeerPista from 1, so boxes 2 and 7 are tracks 3 and 8.
        w->ChkPista[2]->setChecked(true);
        w->ChkPista[7]->setChecked(true);
        w->ChkLeerTodasUnPiloto->setChecked(false);
        w->reject();  // closing saves
    }
    const platform::IniFile ini(Miradex());
    EXPECT_EQ(ini.readString(QStringLiteral("TTS"), QStringLiteral("Voz")), QStringLiteral("english"));
    // The file holds the bar's position and not the rate. A window that reads it back sets the bar
    // to -4 and gets its rate of 4 from there.
    EXPECT_EQ(ini.readString(QStringLiteral("TTS"), QStringLiteral("Velocidad")), QStringLiteral("-4"));
    EXPECT_FALSE(ini.valueExists(QStringLiteral("TTS"), QStringLiteral("Recogecoches"))) << "the viewer keeps none";
    {
        auto w = Crear();
        EXPECT_TRUE(w->ChkSAPI5->isChecked());
        EXPECT_EQ(w->VozActual(), QStringLiteral("english"));
        EXPECT_EQ(w->TTSSpeed->value(), -4);
        EXPECT_EQ(w->Rate(), 4);
        EXPECT_EQ(w->TTSVol->value(), 25);
        EXPECT_EQ(w->Volume(), 75);
        for (int pista = 1; pista <= 8; ++pista)
            EXPECT_EQ(w->LeerPista(pista), pista == 3 || pista == 8) << pista;
        // Track numbers outside 1 to 8 answer false instead of reaching past the boxes.
        EXPECT_FALSE(w->LeerPista(0));
        EXPECT_FALSE(w->LeerPista(9));
        EXPECT_FALSE(w->LeerTodasUnPiloto());
        EXPECT_GE(w->PageControl1->indexOf(w->TabDSRouter), 0) << "the viewer has the DS-router tab";
    }
    // Written before the window is made, because the saved voice is read while it is being built.
    platform::IniFile(Miradex()).writeString(QStringLiteral("TTS"), QStringLiteral("Voz"), QStringLiteral("klingon"));
    auto w = Crear();
    EXPECT_EQ(w->cbVoices->currentIndex(), 0);
    EXPECT_EQ(w->VozActual(), QStringLiteral("spanish"));
    EXPECT_EQ(w->Rate(), 4) << "applied with the saved bars";
}

// With no voice chosen yet, one of the program's language.
TEST_F(Voz, FirstStartPicksAVoiceOfTheLanguage)
{
    // The voice is picked while the window is being built, so the language is set before Crear and
    // can go back to Spanish right after it.
    platform::SetLanguage(QStringLiteral("en_US"));
    auto w = Crear();
    platform::SetLanguage(QStringLiteral("es"));
    EXPECT_EQ(w->VozActual(), QStringLiteral("english"));
    EXPECT_EQ(sintetizador->voz, QStringLiteral("english"));
}

// A switch of language renumbers the track boxes in the new words and brings the test phrase and the marshal call
// along while they are the defaults; what the user typed stays.
TEST_F(Voz, ALanguageSwitchReachesTheTextsTheWindowMakes)
{
    // A failed ASSERT leaves the test early; the guard brings Spanish back even then, so later
    // tests do not start in English.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    auto w = Crear();
    ASSERT_TRUE(platform::CambiarIdiomaVentanas(QStringLiteral("en_US")));
    EXPECT_EQ(w->ChkPista[1]->text(), QStringLiteral("Track &2"));
    EXPECT_EQ(w->MemoTestTTS->toPlainText(), QStringLiteral("The quick brown fox jumps over the lazy dog."));
    EXPECT_EQ(w->ELlamadaRecogecoches->text(), platform::Translate("Aviso para recoger coches a: %s"));
    // Without this check the line above would also pass if Translate gave the Spanish text back
    // unchanged.
    EXPECT_NE(w->ELlamadaRecogecoches->text(), QStringLiteral("Aviso para recoger coches a: %s"));
    // This is no longer the default phrase, so the switch back leaves it alone, while the
    // untouched marshal call returns to Spanish.
    w->MemoTestTTS->setPlainText(QStringLiteral("Hola"));
    platform::CambiarIdiomaVentanas(QStringLiteral("es"));
    EXPECT_EQ(w->ChkPista[1]->text(), QStringLiteral("Pista &2"));
    EXPECT_EQ(w->MemoTestTTS->toPlainText(), QStringLiteral("Hola"));
    EXPECT_EQ(w->ELlamadaRecogecoches->text(), QStringLiteral("Aviso para recoger coches a: %s"));
}

// The manager: no DS-router tab, the marshal call in its timing settings file.
TEST_F(Voz, ManagerKeepsTheMarshalCallInItsSettings)
{
    {
        auto w = Crear(true);
        // indexOf gives -1 for a page that is not in the tabs; the page object itself still exists
        // in the manager.
        EXPECT_EQ(w->PageControl1->indexOf(w->TabDSRouter), -1);
        EXPECT_EQ(w->ELlamadaRecogecoches->text(), QStringLiteral("Aviso para recoger coches a: %s"));
        EXPECT_EQ(w->LlamadaRecogecoches(QStringLiteral("Ana,\nBob.")),
                  QStringLiteral("Aviso para recoger coches a: Ana,\nBob."));
        w->ELlamadaRecogecoches->setText(QStringLiteral("%d%% %s y %s"));
        // Both places for the names are filled with the same text, while "%d" and "%%" stay as
        // typed.
        EXPECT_EQ(w->LlamadaRecogecoches(QStringLiteral("Ana")), QStringLiteral("%d%% Ana y Ana"))
            << "plain substitution: nothing else is a format";
        w->accept();
    }
    EXPECT_EQ(platform::IniFile(dir.file(QStringLiteral("kolvar.ini"))).readString(QStringLiteral("TTS"), QStringLiteral("Recogecoches")),
              QStringLiteral("%d%% %s y %s"));
    // Only the marshal call goes to the timing settings; the manager's other speech settings, such
    // as Activar, stay in the same file the viewer uses.
    EXPECT_FALSE(platform::IniFile(Miradex()).valueExists(QStringLiteral("TTS"), QStringLiteral("Recogecoches")));
    EXPECT_TRUE(platform::IniFile(Miradex()).valueExists(QStringLiteral("TTS"), QStringLiteral("Activar")));
    auto w = Crear(true);
    EXPECT_EQ(w->ELlamadaRecogecoches->text(), QStringLiteral("%d%% %s y %s"));
}

// Without voices nothing speaks and the bars stay disabled.
TEST_F(Voz, NoVoicesNoSpeech)
{
    class SinVoces : public soundtest::SintetizadorFalso {
    public:
        QStringList Voces() override { return {}; }
    };
    // The options are filled in by hand because Crear always brings a synthesizer that has voices.
    TOpcionesSAPI5 o;
    o.carpetaAjustes = dir.folder();
    auto s = std::make_unique<SinVoces>();
    SinVoces *sin = s.get();
    o.sintetizador = std::move(s);
    o.dispositivo = std::make_unique<soundtest::DispositivoFalso>(audio);
    TFrmSAPI5 w(nullptr, std::move(o));
    EXPECT_EQ(w.cbVoices->count(), 0);
    EXPECT_FALSE(w.TTSSpeed->isEnabled());
    EXPECT_FALSE(w.TTSVol->isEnabled());
    EXPECT_FALSE(w.HayVoz());
    // Even a forced text is dropped when there is no voice to say it.
    w.Speak(QStringLiteral("x"), false, true);
    EXPECT_TRUE(sin->textos.isEmpty());
}

// A phrase of the real engine, rendered into a WAV file.
TEST_F(Voz, RendersAPhraseToWav)
{
    // The engine needs voice data installed on the machine, so without it the test is skipped and
    // does not fail.
    if (!timing::SintetizadorEspeak::Disponible())
        GTEST_SKIP() << "espeak-ng has no voice data here";
    // No synthesizer is given here, which leaves the window to use the real engine; the audio
    // device is still the fake one.
    TOpcionesSAPI5 o;
    o.carpetaAjustes = dir.folder();
    o.dispositivo = std::make_unique<soundtest::DispositivoFalso>(audio);
    TFrmSAPI5 w(nullptr, std::move(o));
    ASSERT_TRUE(w.HayVoz());
    const QString fichero = dir.file(QStringLiteral("frase.wav"));
    w.RenderizarWav(QStringLiteral("Primera posición"), fichero);
    const timing::SonidoWav wav = timing::LeerWav(fichero);
    EXPECT_EQ(wav.formato.canales, 1);
    EXPECT_EQ(wav.formato.bitsPorMuestra, 16);
    EXPECT_GT(wav.datos.size(), wav.formato.muestrasPorSegundo / 4) << "a quarter of a second at least";
}

}  // namespace
