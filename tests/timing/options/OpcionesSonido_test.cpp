// The options window's sound and speech pages: their controls, the defaults buttons and the round trip of the
// alarm and speech keys through kolvar.ini.

#include "IniFile.h"
#include "ScriptedPrompt.h"
#include "VentanaOpcionesTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

using namespace timing;
using testsupport::ScriptedPrompt;

namespace {

class OpcionesSonidoTest : public opcionestest::VentanaOpcionesTest {
protected:
    OpcionesSonidoTest() { Cargar(); }
};

}  // namespace

TEST_F(OpcionesSonidoTest, AlarmRowsShowTheirSettingsAndDefaultsApplyAfterAYes)
{
    EXPECT_TRUE(control<QCheckBox>("ChkCocheNoRegistrado")->isChecked());
    EXPECT_EQ(control<QLineEdit>("ECocheNoRegistrado")->text(), QStringLiteral("resources\\alarma.wav"));
    EXPECT_FALSE(control<QCheckBox>("ChkMeta")->isChecked());
    EXPECT_TRUE(control<QLineEdit>("EMeta")->isReadOnly());
    EXPECT_EQ(control<QSlider>("SndVolumen")->minimum(), 5000);

    {
        ScriptedPrompt no({platform::Button::No});
        control<QPushButton>("BtnDefaultSounds")->click();
        EXPECT_EQ(no.shown.size(), 1);
    }
    EXPECT_FALSE(control<QCheckBox>("ChkMeta")->isChecked()) << "No changes nothing";

    ventana->Edicion().Alarmas[taLecturaDebil].Sound = QStringLiteral("mine.wav");
    ScriptedPrompt si({platform::Button::Yes});
    control<QPushButton>("BtnDefaultSounds")->click();
    const struct {
        const char *caja, *campo;
        bool on;
        const char *fichero;
    } casos[] = {
        {"ChkMeta", "EMeta", true, "resources\\count.wav"},
        {"ChkLecturaErronea", "ELecturaErronea", false, ""},
        {"ChkTiempoPersonal", "ETiempoPersonal", true, "resources\\veloz.wav"},
        {"ChkFinCarrera", "EFinCarrera", true, "resources\\init.wav"},
        {"chkObjetivoVuelta", "EObjetivoVuelta", true, "resources\\target.wav"},
        {"ChkTiempoTerminado", "ETiempoTerminado", false, ""},
        {"ChkLecturaDebil", "ELecturaDebil", false, "mine.wav"},  // not changed by the defaults
    };
    for (const auto &c : casos) {
        EXPECT_EQ(control<QCheckBox>(c.caja)->isChecked(), c.on) << c.caja;
        EXPECT_EQ(control<QLineEdit>(c.campo)->text(), QString::fromLatin1(c.fichero)) << c.campo;
    }

    // OK stores them in the file.
    ASSERT_TRUE(ventana->Aceptar());
    platform::IniFile f(ini);
    EXPECT_EQ(f.readString(QStringLiteral("ALARMAS"), QStringLiteral("PasoPorMetaSound")),
              QStringLiteral("resources\\count.wav"));
    EXPECT_TRUE(f.readBool(QStringLiteral("ALARMAS"), QStringLiteral("PasoPorMetaEnabled"), false));
}

TEST_F(OpcionesSonidoTest, SpeechControlsFollowTheLocalSwitchAndTextsGetTheirDefaults)
{
    auto *local = control<QCheckBox>("ChkSAPI51");
    EXPECT_FALSE(local->isChecked());
    EXPECT_FALSE(control<QComboBox>("cbVoices")->isEnabled());
    local->click();
    EXPECT_TRUE(control<QComboBox>("cbVoices")->isEnabled());
    EXPECT_TRUE(ventana->Edicion().Voz.Activar);

    auto *velocidad = control<QSlider>("TTSSpeed");
    velocidad->setValue(-10);
    EXPECT_EQ(control<QLabel>("lblSpeed")->text(), QStringLiteral("100%"));
    control<QSlider>("TTSVol")->setValue(30);
    EXPECT_EQ(control<QLabel>("lblVol")->text(), QStringLiteral("70%"));
    EXPECT_EQ(ventana->Edicion().Voz.Volumen.valor, 30);

    TTextosLocucion &t = ventana->Edicion().Voz.Textos;
    t.EstimacionVueltas = QStringLiteral("x");
    ventana->Edicion().Carrera.TurnoFin = QStringLiteral("y");
    ScriptedPrompt si({platform::Button::Yes});
    control<QPushButton>("TntSpeedButton1")->click();
    EXPECT_EQ(t.EstimacionVueltas.valor, QStringLiteral("%s: %d vueltas estimadas en %s"));
    EXPECT_EQ(ventana->Edicion().Carrera.TurnoFin.valor, QStringLiteral("Fin del tiempo para el cambio de piloto"));
    EXPECT_FALSE(t.PasoPorMetaOn) << "the switches are not changed";
}
