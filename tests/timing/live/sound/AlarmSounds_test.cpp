/*
 * Checks an alarm's way from its switches and file name to the sound device. AlarmaResultante
 * decides which alarm sounds, ResolverFicheroSonido finds its file, and TSonidosAlarma loads the
 * files and plays them. The AlarmasTest fixture puts in a fake device that records its events in
 * audio, and gathers messages in log as "number|text". Its playing tests set switches and files,
 * call CargarSonidos and only then play, since playing relies on what was loaded. The last test
 * goes through the settings model and the shared Ajustes instead of the fixture's own settings.
 */
#include "AlarmSounds.h"
#include "IniFile.h"
#include "SettingsFile.h"
#include "SoundFakes.h"
#include "SoundServices.h"
#include "TempDir.h"
#include "WavFile.h"
#include "uAjustes.h"
#include "uKolvar.h"

#include <gtest/gtest.h>

using namespace timing;
using soundtest::DispositivoFalso;
using soundtest::RegistroAudio;

namespace {

// The braces start every entry at false, so only the alarms listed are on. Each id is used as an
// index and must be below NumeroAlarmas.
std::array<bool, NumeroAlarmas> Activas(std::initializer_list<int> ids)
{
    std::array<bool, NumeroAlarmas> a{};
    for (int i : ids)
        a[std::size_t(i)] = true;
    return a;
}

// 200 bytes are 100 samples of 16 bits, about 4.5 ms at 22050 Hz: enough for a valid file that
// loads.
void Wav(const QString &fichero)
{
    EscribirWavMono16(fichero, QByteArray(200, '\x02'), 22050);
}

}  // namespace

TEST(AlarmPolicy, SwitchesReplaceOrDropAlarms)
{
    // An empty suena means silence. Switched off, best lap and new leader fall back to the pass
    // sound, while lap target and race start fall silent. An unregistered car falls back to 13
    // instead, and to silence when 13 is off, even with the pass sound on. Forcing ignores the
    // switches but still turns an unregistered pass into 13.
    const struct {
        const char *caso;
        int alarma;
        bool noRegistrado, forzar;
        std::initializer_list<int> activas;
        std::optional<int> suena;
    } casos[] = {
        {"best lap off, pass on: the pass sound", taMejorVuelta, false, false, {taPasoPorMeta}, taPasoPorMeta},
        {"best lap and pass off: silent", taMejorVuelta, false, false, {}, std::nullopt},
        {"best lap on", taMejorVuelta, false, false, {taMejorVuelta}, taMejorVuelta},
        {"lap target off: silent, no replacement", taObjetivoVuelta, false, false, {taPasoPorMeta}, std::nullopt},
        {"unregistered pass plays 13", taPasoPorMeta, true, false, {taPasoPorMeta, taCocheNoRegistrado},
         taCocheNoRegistrado},
        {"unregistered pass with 13 off: silent", taPasoPorMeta, true, false, {taPasoPorMeta}, std::nullopt},
        {"unregistered record off: 13", taRecordPista, true, false, {taCocheNoRegistrado}, taCocheNoRegistrado},
        {"unregistered lap target off: 13", taObjetivoVuelta, true, false, {taCocheNoRegistrado},
         taCocheNoRegistrado},
        {"race start off: dropped", taInicioCarrera, false, false, {taPasoPorMeta}, std::nullopt},
        {"new leader off: pass", taPrimerPuesto, false, false, {taPasoPorMeta}, taPasoPorMeta},
        {"forced plays with its box off", taFinCarrera, false, true, {}, taFinCarrera},
        {"forced unregistered pass is 13", taPasoPorMeta, true, true, {}, taCocheNoRegistrado},
        {"out of range", 17, false, true, {}, std::nullopt},
    };
    for (const auto &c : casos)
        EXPECT_EQ(AlarmaResultante(c.alarma, c.noRegistrado, c.forzar, Activas(c.activas)), c.suena) << c.caso;
}

TEST(AlarmPolicy, VolumeBarGivesAttenuation)
{
    // These results follow the bar's value minus 10000, with values under 5000 counted as 5000:
    // 7500 gives -2500, and -10000 gives -5000 instead of -20000.
    EXPECT_EQ(VolumenReproductorAlarma(10000), 0);
    EXPECT_EQ(VolumenReproductorAlarma(5000), -5000);
    EXPECT_EQ(VolumenReproductorAlarma(-10000), -5000);  // below the bar's range
    EXPECT_EQ(VolumenReproductorAlarma(7500), -2500);
}

class AlarmasTest : public ::testing::Test {
protected:
    AlarmasTest()
    {
        // The tests write their sound files into this subfolder, so it has to exist beforehand.
        QDir().mkpath(programa.file(QStringLiteral("sonidos")));
        sonidos.Carpetas(programa.folder(), datos.folder());
        // Every alarm starts switched off and without a file, so only what a test sets up itself
        // can sound.
        for (int i = 0; i < NumeroAlarmas; ++i)
            ajustes.alarmas[std::size_t(i)] = {{"ALARMAS", "e", false}, {"ALARMAS", "s", QString()}};
    }
    // Changes the settings only; a new file name takes effect at the next CargarSonidos.
    void Alarma(int id, bool on, const QString &fichero)
    {
        ajustes.alarmas[std::size_t(id)].Enabled = on;
        ajustes.alarmas[std::size_t(id)].Sound = fichero;
    }

    testsupport::TempDir programa, datos;
    // The order of declaration matters: the fake device is built on audio, and sonidos on the
    // device, so each must exist before the one that uses it.
    RegistroAudio audio;
    DispositivoFalso dispositivo{audio};
    QStringList log;
    TSonidosAlarma sonidos{dispositivo, [this](const QString &t, int n) { log << QStringLiteral("%1|%2").arg(n).arg(t); }};
    TAjustesAlarmas ajustes;
};

TEST_F(AlarmasTest, FilesResolveAsTypedThenProgramThenDataFolder)
{
    Wav(programa.file(QStringLiteral("sonidos/count.wav")));
    Wav(datos.file(QStringLiteral("solo.wav")));
    Wav(datos.file(QStringLiteral("abs.wav")));
    // The name is typed with a backslash, as in Windows settings, and still has to find the file
    // under forward slashes.
    EXPECT_EQ(ResolverFicheroSonido(QStringLiteral("sonidos\\count.wav"), programa.folder(), datos.folder()),
              programa.file(QStringLiteral("sonidos/count.wav")));
    EXPECT_EQ(ResolverFicheroSonido(QStringLiteral("solo.wav"), programa.folder(), datos.folder()),
              datos.file(QStringLiteral("solo.wav")));
    // A full path is found as typed, even with no data folder given.
    EXPECT_EQ(ResolverFicheroSonido(datos.file(QStringLiteral("abs.wav")), programa.folder(), QString()),
              datos.file(QStringLiteral("abs.wav")));
    // A name found nowhere gives an empty string.
    EXPECT_EQ(ResolverFicheroSonido(QStringLiteral("none.wav"), programa.folder(), datos.folder()), QString());
}

TEST_F(AlarmasTest, PlaysByTheSwitchesAndAMissingFileStaysSilent)
{
    Wav(programa.file(QStringLiteral("sonidos/count.wav")));
    Wav(programa.file(QStringLiteral("sonidos/alarma.wav")));
    Alarma(taPasoPorMeta, true, QStringLiteral("sonidos\\count.wav"));
    Alarma(taCocheNoRegistrado, true, QStringLiteral("sonidos\\alarma.wav"));
    Alarma(taMejorVuelta, false, QStringLiteral("sonidos\\best.wav"));
    // This alarm is switched on but its file was never written, so loading must fail for it alone
    // and leave the others playable.
    Alarma(taRecordPista, true, QStringLiteral("sonidos\\gone.wav"));
    sonidos.CargarSonidos(ajustes);

    EXPECT_TRUE(sonidos.Cargado(taPasoPorMeta));
    EXPECT_FALSE(sonidos.Cargado(taRecordPista));
    EXPECT_TRUE(log.contains(QStringLiteral("4|Error cargando sonido desde el archivo \"sonidos\\gone.wav\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("6|Cargando sonido ERecordPista desde sonidos\\gone.wav")));
    EXPECT_TRUE(ajustes[taRecordPista].Enabled) << "the switch stays";
    EXPECT_EQ(ajustes[taRecordPista].Sound.valor, QStringLiteral("sonidos\\gone.wav")) << "the file stays";

    const struct {
        const char *caso;
        int alarma;
        bool noRegistrado;
        std::optional<int> suena;
    } casos[] = {
        {"best lap off beeps the pass sound", taMejorVuelta, false, taPasoPorMeta},
        {"unregistered car plays 13", taPasoPorMeta, true, taCocheNoRegistrado},
        {"switched on but its file is missing: silent", taRecordPista, false, std::nullopt},
        {"lap target off: silent", taObjetivoVuelta, false, std::nullopt},
    };
    for (const auto &c : casos) {
        // Events are cleared for each row, so those of the loading or of an earlier row are not
        // counted.
        audio.eventos.clear();
        sonidos.ReproducirAlarma(ajustes, c.alarma, c.noRegistrado, false);
        if (c.suena) {
            EXPECT_EQ(audio.eventos.size(), 1) << c.caso;
            EXPECT_EQ(sonidos.UltimaReproducida(), c.suena) << c.caso;
        } else {
            EXPECT_TRUE(audio.eventos.isEmpty()) << c.caso;
        }
    }

    // The file is back: the next load finds it.
    Wav(programa.file(QStringLiteral("sonidos/gone.wav")));
    sonidos.CargarSonidos(ajustes);
    EXPECT_TRUE(sonidos.Cargado(taRecordPista));
}

TEST_F(AlarmasTest, WithoutASoundDeviceOneWarningAndSilence)
{
    Wav(programa.file(QStringLiteral("sonidos/count.wav")));
    for (int i : {taPasoPorMeta, taSemaforo, taInicioCarrera})
        Alarma(i, true, QStringLiteral("sonidos/count.wav"));
    // Set before the loading, because that is where the missing device is noticed.
    dispositivo.sinDispositivo = true;
    sonidos.CargarSonidos(ajustes);
    // Three alarms fail to load, but only the first is reported with number 4; the other two go
    // out with 6.
    EXPECT_EQ(log.filter(QStringLiteral("4|Error cargando sonido")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("6|Error cargando sonido")).size(), 2);
    // Played with force, so a switch cannot be the reason for the silence.
    sonidos.ReproducirAlarma(ajustes, taPasoPorMeta, false, true);
    EXPECT_TRUE(audio.eventos.isEmpty());
}

TEST_F(AlarmasTest, FinishedCarAlarmNeedsItsSwitchAndASound)
{
    Wav(datos.file(QStringLiteral("fin.wav")));
    Alarma(taFinPiloto, false, QStringLiteral("fin.wav"));
    // The pass alarm is on but has no file, so it cannot sound in place of the finish alarm.
    Alarma(taPasoPorMeta, true, QString());
    sonidos.CargarSonidos(ajustes);
    sonidos.ReproducirAlarmaFinPiloto(ajustes);
    EXPECT_TRUE(audio.eventos.filter(QStringLiteral("play")).isEmpty());
    // The switch is turned on without loading again and the sound plays. So files are loaded even
    // for alarms that are off, and this switch is read at the moment of playing.
    ajustes[taFinPiloto].Enabled = true;
    sonidos.ReproducirAlarmaFinPiloto(ajustes);
    EXPECT_EQ(audio.eventos.filter(QStringLiteral("play")).size(), 1);
}

// The settings sequence loads the sounds through the device settings; a file missing at that moment keeps its
// box and key in the file written next.
class CargaSonidos : public IDispositivosAjustes {
public:
    // Keeps a reference, so the TSonidosAlarma passed in must outlive this object.
    explicit CargaSonidos(TSonidosAlarma &s) : s_(s) {}
    // Loads from the shared Ajustes, which the settings model fills, not from the fixture's
    // ajustes.
    void CargarSonidos() override { s_.CargarSonidos(Ajustes.Alarmas); }

private:
    TSonidosAlarma &s_;
};

// An older file's Windows path is kept in its Linux form.
TEST_F(AlarmasTest, AMissingFileKeepsItsKeyAfterASave)
{
    EnArranque = false;
    Ajustes = TAjustes{};
    const QString ini = datos.write(QStringLiteral("kolvar.ini"),
                                    "[CONFIGURACION]\r\nCarpetaDatos=x\r\n[CARRERA]\r\n[MONITOR]\r\n[ALARMAS]\r\n"
                                    "MejorVueltaEnabled=1\r\nMejorVueltaSound=sonidos\\best.wav\r\n");
    FicheroIni = ini;
    SettingsFile fichero;
    TModeloAjustes modelo(fichero);
    CargaSonidos carga(sonidos);
    ServiciosAjustes servicios;
    // Handed to the model before Cargar, which loads the sounds through this object.
    servicios.dispositivos = &carga;
    modelo.setServicios(servicios);
    // The model's own messages are dropped; the one checked below comes from sonidos through the
    // fixture's log.
    modelo.setRegistro([](const QString &, int) {});
    ASSERT_TRUE(modelo.Cargar(ini));
    EXPECT_TRUE(log.contains(QStringLiteral("4|Error cargando sonido desde el archivo \"sonidos/best.wav\"")));
    // Saved over the same file and read back by a separate IniFile, so the checks see what was
    // written and not what the model holds.
    modelo.Guardar(ini);
    platform::IniFile guardado(ini);
    // The fallback is false, so a lost key would fail the test instead of passing unseen.
    EXPECT_TRUE(guardado.readBool(QStringLiteral("ALARMAS"), QStringLiteral("MejorVueltaEnabled"), false));
    EXPECT_EQ(guardado.readString(QStringLiteral("ALARMAS"), QStringLiteral("MejorVueltaSound")),
              QStringLiteral("sonidos/best.wav"));
    // This fixture has no TearDown, so the shared settings are put back here.
    Ajustes = TAjustes{};
}
