/*
 * Checks how announcements and alarms are routed according to the global settings. The fixture
 * builds a SoundServices on a fake device and a fake engine, and feeds its callbacks into lists,
 * so a test changes Ajustes or the mute flag, makes a call and reads what reached the engine, the
 * viewers or the log. Two plain tests before it cover the text templates. Voices and alarm sounds
 * are taken from the settings when AplicarVoz and CargarSonidos run, so the settings must be
 * filled in first.
 */
#include "EventLoopWait.h"
#include "SoundFakes.h"
#include "SoundServices.h"
#include "TempDir.h"
#include "uAjustes.h"
#include "uCoche.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace timing;
using soundtest::DispositivoFalso;
using soundtest::RegistroAudio;
using soundtest::SintetizadorFalso;

TEST(FraseEstimacion, PlacesDecideWhatIsSaid)
{
    // The places found in the template select the wording: a name needs a lap count or a time
    // beside it, otherwise the result is empty and the caller has nothing to say.
    const struct {
        const char *plantilla, *frase;
    } casos[] = {
        {"%s: %d vueltas estimadas en %s", "Ana: 42 vueltas estimadas en cinco minutos"},
        {"%s: %d vueltas", "Ana: 42 vueltas"},                          // name and laps only
        {"%s estimado en %s", "Ana estimado en cinco minutos"},         // name and time
        {"Estimación", ""},                                             // neither: empty, not spoken
        {"%s lleva 100% y %d", "Ana lleva 100% y 42"},                  // a stray % is literal
        {"%s", ""},                                                     // one name alone has no place
    };
    for (const auto &c : casos)
        EXPECT_EQ(FraseEstimacion(QString::fromUtf8(c.plantilla), QStringLiteral("Ana"), 42,
                                  QStringLiteral("cinco minutos")),
                  QString::fromUtf8(c.frase))
            << c.plantilla;
}

TEST(TextosPlantillaPorDefecto, TextsWithoutTheClassGetTheDefaults)
{
    // The three texts are changed in place. Only the first lacks a class mark and is replaced; the
    // other two show that both spellings, {{CLASS}} in either case and %class%, count as one.
    QString mejor = QStringLiteral("Vuelta rápida"), personal = QStringLiteral("Mi record {{CLASS}}"),
            pista = QStringLiteral("Record %class% %s");
    EXPECT_TRUE(TextosPlantillaPorDefecto(mejor, personal, pista));
    EXPECT_EQ(mejor, QStringLiteral("VUELTA RÁPIDA: {{class}}"));
    EXPECT_EQ(personal, QStringLiteral("Mi record {{CLASS}}")) << "the user's own text with the class stays";
    EXPECT_EQ(pista, QStringLiteral("Record %class% %s"));
    // The defaults carry the class themselves, so a second pass finds nothing to replace and
    // reports no change.
    EXPECT_FALSE(TextosPlantillaPorDefecto(mejor, personal, pista));
}

class ServiciosTest : public ::testing::Test {
protected:
    ServiciosTest()
    {
        // Ajustes is a global shared by all tests of the program, so it is reset here and again in
        // the destructor to keep one test's settings out of the next.
        Ajustes = TAjustes{};
        auto d = std::make_unique<DispositivoFalso>(audio);
        auto s = std::make_unique<SintetizadorFalso>();
        // The raw pointers are taken before the move below. They stay usable only as long as the
        // services keep the two fakes alive.
        dispositivo = d.get();
        sintetizador = s.get();
        SoundServices::Enlaces e;
        // The number goes first, so an expected log line reads like "6|text".
        e.registro = [this](const QString &t, int n) { log << QStringLiteral("%1|%2").arg(n).arg(t); };
        e.silenciado = [this] { return silenciado; };
        e.enviarVisores = [this](int modo, const QString &t) { enviados << QStringLiteral("%1:%2").arg(modo).arg(t); };
        servicios = std::make_unique<SoundServices>(std::move(d), std::move(s), programa.folder(), datos.folder(),
                                                    std::move(e));
    }
    ~ServiciosTest() override { Ajustes = TAjustes{}; }

    testsupport::TempDir programa, datos;
    RegistroAudio audio;
    DispositivoFalso *dispositivo = nullptr;
    SintetizadorFalso *sintetizador = nullptr;
    QStringList log, enviados;
    bool silenciado = false;
    // Declared last and so destroyed first: the callbacks refer to the lists above, and the fake
    // device to the audio record, which must still exist while the services shut down.
    std::unique_ptr<SoundServices> servicios;
};

TEST_F(ServiciosTest, LocalSpeechOrViewersAndMutedNothing)
{
    // Being muted wins over both routes. Otherwise local speech decides between engine and
    // viewers, never both. No position files were rendered here, so position 4 reaches the engine
    // as the text "4"; towards the viewers it travels with mode 0, while the text keeps its own
    // mode 2.
    const struct {
        const char *caso;
        bool local, mudo;
        QStringList hablado, enviado;
    } casos[] = {
        {"local", true, false, {"hola", "4"}, {}},
        {"local off: to the viewers", false, false, {}, {"2:hola", "0:4"}},
        {"muted, local", true, true, {}, {}},
        {"muted, local off", false, true, {}, {}},
    };
    for (const auto &c : casos) {
        Ajustes.Voz.Activar = c.local;
        silenciado = c.mudo;
        // One fixture serves all four cases, so the lists are emptied before each.
        sintetizador->textos.clear();
        enviados.clear();
        servicios->Leer(QStringLiteral("hola"), 2, false);
        servicios->Leer(QString(), 2, false);  // empty texts are never spoken
        servicios->LeerPosicion(4);
        EXPECT_EQ(sintetizador->textos, c.hablado) << c.caso;
        EXPECT_EQ(enviados, c.enviado) << c.caso;
    }
}

TEST_F(ServiciosTest, EstimateOfACarIsSpokenWithItsImprovement)
{
    Ajustes.Voz.Activar = true;
    TTextosLocucion &t = Ajustes.Voz.Textos;
    t.EstimacionVueltas = QStringLiteral("%s: %d vueltas");
    t.MejoraEstimacionOn = true;
    t.MejoraEstimacion = QStringLiteral("Estimación mejorada");
    TCoche coche;
    coche.SetNombre(QStringLiteral("Ana"));
    coche.VueltasEstimadas = 42;
    coche.MejoraEstimacion = true;
    // The template gives "Ana: 42 vueltas", and the improvement text is joined to it with a full
    // stop and a space, as a single phrase.
    servicios->LeerEstimacion(coche);
    // This template has no places, so the estimate is empty. The improvement is then not spoken on
    // its own either, which is why the list below holds one phrase only.
    t.EstimacionVueltas = QStringLiteral("Estimación");
    servicios->LeerEstimacion(coche);
    EXPECT_EQ(sintetizador->textos, QStringList({"Ana: 42 vueltas. Estimación mejorada"}));
}

TEST_F(ServiciosTest, SwitchingLocalSpeechOnRendersThePositions)
{
    Ajustes.Voz.Activar = false;
    // The second number is an attenuation and the third a rate of opposite sign: 20 becomes volume
    // 100 - 20 = 80, and -4 becomes rate 4. Both are stored even while local speech is off.
    servicios->AplicarVoz(QStringLiteral("english"), 20, -4);
    EXPECT_EQ(servicios->Speaker().Volumen(), 80);
    EXPECT_EQ(servicios->Speaker().Velocidad(), 4);
    EXPECT_FALSE(servicios->Speaker().ExisteWavPosicion(1)) << "local speech off renders nothing";

    Ajustes.Voz.Activar = true;
    servicios->AplicarVoz(QStringLiteral("english"), 20, -4);
    EXPECT_TRUE(log.contains(QStringLiteral("1|Starting SAPI 5.1 interface.")));
    EXPECT_TRUE(log.contains(QStringLiteral("6|TTS: Creando caché de posiciones")));
    EXPECT_EQ(servicios->Speaker().PosicionesPreparadas(), 20);

    // The same voice again renders only when position 20 is missing.
    sintetizador->textos.clear();
    servicios->AplicarVoz(QStringLiteral("english"), 20, -4);
    EXPECT_TRUE(sintetizador->textos.isEmpty());
    // Files are rendered in rising order, so number 20 is the last one written and stands for the
    // complete set. Removing it makes all twenty render again, not just the missing one.
    QFile::remove(servicios->Speaker().FicheroPosicion(20));
    servicios->AplicarVoz(QStringLiteral("english"), 20, -4);
    EXPECT_EQ(sintetizador->textos.size(), 20);
}

TEST_F(ServiciosTest, RaceControlAlarmsFollowTheSettings)
{
    EscribirWavMono16(programa.file(QStringLiteral("count.wav")), QByteArray(100, '\x01'), 22050);
    // Only the alarm for crossing the line gets a sound; it must be in the settings before
    // CargarSonidos reads them.
    Ajustes.Alarmas[taPasoPorMeta] = {{"ALARMAS", "PasoPorMetaEnabled", true},
                                      {"ALARMAS", "PasoPorMetaSound", QStringLiteral("count.wav")}};
    servicios->CargarSonidos();
    RaceSound &sonido = *servicios;
    // The best lap alarm has no sound of its own, so the one for crossing the line is played in
    // its place.
    sonido.ReproducirAlarma(taMejorVuelta, false);
    EXPECT_EQ(servicios->Alarmas().UltimaReproducida(), std::optional<int>(taPasoPorMeta));
    audio.eventos.clear();
    // The lap target alarm has no such substitute and stays silent.
    sonido.ReproducirAlarma(taObjetivoVuelta, false);
    EXPECT_TRUE(audio.eventos.isEmpty());
}

// With local speech off the engine is left alone: the voice is chosen when local speech is switched on.
TEST_F(ServiciosTest, LocalSpeechOffLeavesTheEngineAlone)
{
    Ajustes.Voz.Activar = false;
    servicios->AplicarVoz(QStringLiteral("english"), 0, 0);
    servicios->Leer(QStringLiteral("hola"), 0, false);
    EXPECT_EQ(sintetizador->vocesPedidas, 0);
    EXPECT_TRUE(sintetizador->voz.isEmpty());
    Ajustes.Voz.Activar = true;
    // The same call as before now reaches the engine, because the setting is read on each call.
    servicios->AplicarVoz(QStringLiteral("english"), 0, 0);
    EXPECT_EQ(sintetizador->voz, QStringLiteral("english"));
}

// Pause and resume wait for their sound: the call returns once it has ended, while timers go on meanwhile; a
// sound that never reports its end is waited for at most its length and a second.
TEST_F(ServiciosTest, AnAlarmThatIsWaitedForReturnsAtItsEnd)
{
    // 441 bytes at 44100 bytes a second last 10 ms, so the longest wait in this test is about 1.01
    // seconds.
    EscribirWavMono16(programa.file(QStringLiteral("init.wav")), QByteArray(441, '\x01'), 22050);
    Ajustes.Alarmas[taInicioCarrera] = {{"ALARMAS", "InicioCarreraEnabled", true},
                                        {"ALARMAS", "InicioCarreraSound", QStringLiteral("init.wav")}};
    servicios->CargarSonidos();
    // The cast holds because the fake device makes nothing but CanalFalso. Loading the sounds
    // again could replace the channel, so the pointer is taken after the load.
    auto *canal = static_cast<soundtest::CanalFalso *>(servicios->Alarmas().Reproductor(taInicioCarrera)->Canal());
    ASSERT_NE(canal, nullptr);
    RaceSound &sonido = *servicios;
    // Without waiting the call returns before the event loop runs, so the timer has not fired and
    // the sound goes on. Waiting lets the 5 ms timer run and ends with the sound at 40 ms. If no
    // end is reported, the limit releases the call while the channel still counts as sounding.
    const struct {
        const char *caso;
        bool esperar, termina, sonandoAlVolver, temporizadorCorrio;
    } casos[] = {
        {"not waited", false, true, true, false},
        {"waited until its end", true, true, false, true},
        {"waited, no end reported", true, false, true, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        bool temporizador = false;
        QTimer::singleShot(5, [&temporizador] { temporizador = true; });
        if (c.termina)
            QTimer::singleShot(40, [canal] { canal->Terminar(); });
        sonido.ReproducirAlarma(taInicioCarrera, c.esperar);
        EXPECT_EQ(canal->Sonando(), c.sonandoAlVolver);
        EXPECT_EQ(temporizador, c.temporizadorCorrio);
        // When the call did not wait, both timers are still pending. They must fire before the
        // next turn, since one writes to a local variable of this turn and the other would end the
        // next case's sound.
        testsupport::Settle(60);
        // Silences the channel whose end was never reported; on one that has ended it does
        // nothing.
        canal->Detener();
    }
}
