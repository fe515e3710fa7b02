// The options window's sound and speech pages: their controls, the defaults buttons and the round trip of the
// alarm and speech keys through kolvar.ini.

#include "IniFile.h"
#include "RaceSettings.h"
#include "ScriptedPrompt.h"
#include "SoundServices.h"
#include "VentanaOpcionesTest.h"
#include "uCoche.h"
#include "uKolvar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

using namespace timing;
using testsupport::ScriptedPrompt;

namespace {

// The constructor runs Cargar() before each test body, so the controls already show the loaded
// settings when the first check reads them.
class OpcionesSonidoTest : public opcionestest::VentanaOpcionesTest {
protected:
    OpcionesSonidoTest() { Cargar(); }
};

}  // namespace

TEST_F(OpcionesSonidoTest, AlarmRowsShowTheirSettingsAndDefaultsApplyAfterAYes)
{
    EXPECT_TRUE(control<QCheckBox>("ChkCocheNoRegistrado")->isChecked());
    EXPECT_EQ(control<QLineEdit>("ECocheNoRegistrado")->text(), QStringLiteral("resources/alarma.wav"));
    EXPECT_FALSE(control<QCheckBox>("ChkMeta")->isChecked());
    EXPECT_TRUE(control<QLineEdit>("EMeta")->isReadOnly());
    EXPECT_EQ(control<QSlider>("SndVolumen")->minimum(), 5000);

    {
        // The prompt answers No in place of a user. The block ends its life before the Yes prompt
        // below is created, so each click meets one scripted answer.
        ScriptedPrompt no({platform::Button::No});
        control<QPushButton>("BtnDefaultSounds")->click();
        EXPECT_EQ(no.shown.size(), 1);
    }
    EXPECT_FALSE(control<QCheckBox>("ChkMeta")->isChecked()) << "No changes nothing";

    // This sound is put straight into the edited settings, with a name that is none of the
    // defaults. The last row of the table can then tell a setting left alone from one that was
    // reset, and it also shows that the click refreshes the field, which was not typed into.
    ventana->Edicion().Alarmas[taLecturaDebil].Sound = QStringLiteral("mine.wav");
    ScriptedPrompt si({platform::Button::Yes});
    control<QPushButton>("BtnDefaultSounds")->click();
    // A row gives a check box, its file field and what both show after the Yes. ChkMeta is the
    // telling one: it was off before the click and must now be on with resources/count.wav.
    const struct {
        const char *caja, *campo;
        bool on;
        const char *fichero;
    } casos[] = {
        {"ChkMeta", "EMeta", true, "resources/count.wav"},
        {"ChkLecturaErronea", "ELecturaErronea", false, ""},
        {"ChkTiempoPersonal", "ETiempoPersonal", true, "resources/veloz.wav"},
        {"ChkFinCarrera", "EFinCarrera", true, "resources/init.wav"},
        {"chkObjetivoVuelta", "EObjetivoVuelta", true, "resources/target.wav"},
        {"ChkTiempoTerminado", "ETiempoTerminado", false, ""},
        {"ChkLecturaDebil", "ELecturaDebil", false, "mine.wav"},  // not changed by the defaults
    };
    for (const auto &c : casos) {
        EXPECT_EQ(control<QCheckBox>(c.caja)->isChecked(), c.on) << c.caja;
        EXPECT_EQ(control<QLineEdit>(c.campo)->text(), QString::fromLatin1(c.fichero)) << c.campo;
    }

    // OK stores them in the file.
    ASSERT_TRUE(ventana->Aceptar());
    // The file is opened after Aceptar(), so the values come from what was stored and not from the
    // window.
    platform::IniFile f(ini);
    EXPECT_EQ(f.readString(QStringLiteral("ALARMAS"), QStringLiteral("PasoPorMetaSound")),
              QStringLiteral("resources/count.wav"));
    // The fallback is false, so a key that was not written fails the check instead of passing by
    // default.
    EXPECT_TRUE(f.readBool(QStringLiteral("ALARMAS"), QStringLiteral("PasoPorMetaEnabled"), false));
}

TEST_F(OpcionesSonidoTest, SpeechControlsFollowTheLocalSwitchAndTextsGetTheirDefaults)
{
    auto *local = control<QCheckBox>("ChkSAPI51");
    EXPECT_FALSE(local->isChecked());
    EXPECT_FALSE(control<QComboBox>("cbVoices")->isEnabled());
    // click() acts like the user and emits clicked, which setChecked() would not. Both the enabled
    // state of the voice list and the edited Voz.Activar must follow from it.
    local->click();
    EXPECT_TRUE(control<QComboBox>("cbVoices")->isEnabled());
    EXPECT_TRUE(ventana->Edicion().Voz.Activar);

    auto *velocidad = control<QSlider>("TTSSpeed");
    velocidad->setValue(-10);
    EXPECT_EQ(control<QLabel>("lblSpeed")->text(), QStringLiteral("100%"));
    // The volume label runs against the slider: position 30 reads 70%, that is 100 - 30, while the
    // setting keeps the raw position 30. Swapping one for the other would reverse the stored
    // volume.
    control<QSlider>("TTSVol")->setValue(30);
    EXPECT_EQ(control<QLabel>("lblVol")->text(), QStringLiteral("70%"));
    EXPECT_EQ(ventana->Edicion().Voz.Volumen.valor, 30);

    // This is a reference into the edited settings, not a copy, so the checks after the click see
    // what the button wrote there.
    TTextosLocucion &t = ventana->Edicion().Voz.Textos;
    t.EstimacionVueltas = QStringLiteral("x");
    // The end of turn text lives under Carrera and not with the other speech texts, so it gets its
    // own marker to show that the one button resets both groups.
    ventana->Edicion().Carrera.TurnoFin = QStringLiteral("y");
    ScriptedPrompt si({platform::Button::Yes});
    control<QPushButton>("TntSpeedButton1")->click();
    EXPECT_EQ(t.EstimacionVueltas.valor, QStringLiteral("%s: %d vueltas estimadas en %s"));
    EXPECT_EQ(ventana->Edicion().Carrera.TurnoFin.valor, QStringLiteral("Fin del tiempo para el cambio de piloto"));
    EXPECT_FALSE(t.PasoPorMetaOn) << "the switches are not changed";
}

namespace {

// The speech page over a vocabulary file with one language, chosen in the settings.
class OpcionesLecturaTest : public opcionestest::VentanaOpcionesTest {
protected:
    // The order matters: both files are written and the two global paths set before Cargar(),
    // which reads the language chosen in kolvar.ini and its words from the application folder. The
    // short estimate template "%s, %d, %s" keeps the expected phrases down to name, laps and time.
    OpcionesLecturaTest()
    {
        dir.write(QStringLiteral("ttslanguages.ini"),
                  "[Euskara]\r\nvuelta=itzuli\r\nvueltas=itzuliak\r\nminuto=minutu\r\nminutos=minutuak\r\n"
                  "segundo=segundo\r\nsegundos=segundoak\r\nposicion=postua\r\ncoche=kotxea\r\n");
        CarpetaAplicacion = dir.folder();
        ini = dir.write(QStringLiteral("kolvar.ini"), "[TEXTOS]\r\nIdioma=Euskara\r\nEstimacionVueltas=%s, %d, %s\r\n");
        FicheroIni = ini;
        Cargar();
        coche.SetNombre(QStringLiteral("Ana"));
        coche.Numero = 7;
        coche.Dorsal = 12;
        coche.Posicion = 3;
        coche.VueltasEstimadas = 30;
        // Times are fractions of a day, so 125 / 86400 is 125 seconds, spoken as "2 minutuak 5.000
        // segundoak".
        coche.TiempoEstimado = 125.0 / 86400;  // 2 min 5 s
    }
    // These globals outlive the fixture, so they are put back for the tests that follow. This body
    // runs before the base class destroys the window.
    ~OpcionesLecturaTest() override
    {
        ModoNombreLocucion = 0;
        IdiomaLocucion = nullptr;
        CarpetaAplicacion.clear();
    }

    // Types a word into a vocabulary field as the user would.
    void Escribir(const char *campo, const QString &texto)
    {
        // setText() does not emit textEdited, which Qt keeps for typing by the user, so the signal
        // is sent by hand. Without it a handler on that signal would not learn of the new word.
        auto *e = control<QLineEdit>(campo);
        e->setText(texto);
        emit e->textEdited(texto);
    }

    TCoche coche;
};

}  // namespace

TEST_F(OpcionesLecturaTest, NamingChoiceAndVocabularyWordsReachTheSpokenPhrases)
{
    EXPECT_TRUE(control<QRadioButton>("rbLeeNombre")->isChecked()) << "names by default";
    EXPECT_TRUE(control<QLineEdit>("ETTSCoche")->isEnabled());
    EXPECT_EQ(control<QLineEdit>("ETTSCoche")->text(), QStringLiteral("kotxea"));

    // The rows build on each other and cannot be reordered. The fourth replaces "kotxea" by
    // "auto", so the fifth expects "auto 12" although it changes only the minutes word, and the
    // sixth still expects "min". A null campo means that the row changes the naming choice alone.
    const struct {
        const char *radio;
        const char *campo, *palabra;
        int modo;
        const char *nombre, *estimacion, *clasificacion;
    } casos[] = {
        {"rbLeeNombre", nullptr, nullptr, 0, "Ana", "Ana, 30, 2 minutuak 5.000 segundoak", "postua 3 Ana, 0 itzuliak"},
        {"rbLeeNumero", nullptr, nullptr, 1, "kotxea 7", "kotxea 7, 30, 2 minutuak 5.000 segundoak",
         "postua 3 kotxea 7, 0 itzuliak"},
        {"rbLeeDorsal", nullptr, nullptr, 2, "kotxea 12", "kotxea 12, 30, 2 minutuak 5.000 segundoak",
         "postua 3 kotxea 12, 0 itzuliak"},
        {"rbLeeNumero", "ETTSCoche", "auto", 1, "auto 7", "auto 7, 30, 2 minutuak 5.000 segundoak",
         "postua 3 auto 7, 0 itzuliak"},
        {"rbLeeDorsal", "ETTSMinutos", "min", 2, "auto 12", "auto 12, 30, 2 min 5.000 segundoak",
         "postua 3 auto 12, 0 itzuliak"},
        {"rbLeeNombre", "ETTSPosition", "plaza", 0, "Ana", "Ana, 30, 2 min 5.000 segundoak", "plaza 3 Ana, 0 itzuliak"},
        {"rbLeeNombre", "ETTSVueltas", "bueltak", 0, "Ana", "Ana, 30, 2 min 5.000 segundoak", "plaza 3 Ana, 0 bueltak"},
    };
    for (const auto &c : casos) {
        control<QRadioButton>(c.radio)->click();
        if (c.campo)
            Escribir(c.campo, QString::fromLatin1(c.palabra));
        // The click and the typed word have changed only the window so far. The mode in force must
        // still equal the applied settings, which hold the choice of the previous row.
        EXPECT_EQ(ModoNombreLocucion, Ajustes.Voz.LlamarPilotosPor) << "nothing changes before OK";
        ASSERT_TRUE(ventana->Aceptar());
        // The modes are 0 for the name, 1 for the number and 2 for the dorsal. Modes 1 and 2 put
        // the vocabulary word for the car in front, as in "kotxea 7"; mode 0 says just "Ana".
        EXPECT_EQ(ModoNombreLocucion, c.modo) << c.radio;
        EXPECT_TRUE(control<QRadioButton>(c.radio)->isChecked()) << c.radio;
        EXPECT_EQ(coche.NombreLocucion(), QString::fromLatin1(c.nombre)) << c.radio;
        EXPECT_EQ(FraseEstimacionCoche(coche), QString::fromLatin1(c.estimacion)) << c.radio;
        // The phrase joins the position word, the position 3, the spoken name and the lap count.
        // The car has run no laps, so it ends in "0 itzuliak", with the plural word for zero.
        EXPECT_EQ(coche.TextoLocucion(0, true, false, 0, false), QString::fromLatin1(c.clasificacion)) << c.radio;
    }
}

TEST_F(OpcionesLecturaTest, VocabularyWordsGoToTheirFileAndCancelDropsThem)
{
    Escribir("ETTSCoche", QStringLiteral("auto"));
    ASSERT_TRUE(ventana->Aceptar());
    const platform::IniFile f(dir.file(QStringLiteral("ttslanguages.ini")));
    EXPECT_EQ(f.readString(QStringLiteral("Euskara"), QStringLiteral("coche")), QStringLiteral("auto"));
    // A word that was not edited must survive the save, so storing one word may not drop the rest
    // of its section.
    EXPECT_EQ(f.readString(QStringLiteral("Euskara"), QStringLiteral("vueltas")), QStringLiteral("itzuliak"));

    // A new load reads the file back into the fields.
    Cargar();
    EXPECT_EQ(control<QLineEdit>("ETTSCoche")->text(), QStringLiteral("auto"));

    // Words typed and then cancelled never reach the speech.
    Escribir("ETTSCoche", QStringLiteral("car"));
    // Showing the window again after the cancel has to refill the field, replacing the typed "car"
    // by the word in force.
    ventana->BtnCancelarClick();
    ventana->show();
    EXPECT_EQ(control<QLineEdit>("ETTSCoche")->text(), QStringLiteral("auto"));
    EXPECT_EQ(IdiomaLocucion->coche(), QStringLiteral("auto"));

    // The built-in words: no fields to edit, nothing current.
    auto *idiomas = control<QComboBox>("ComboTTSLanguage");
    // setCurrentIndex() does not emit activated, so the signal is sent by hand to make the page
    // react as to a user's choice.
    idiomas->setCurrentIndex(0);
    emit idiomas->activated(0);
    EXPECT_FALSE(control<QLineEdit>("ETTSCoche")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>("ETTSCoche")->text().isEmpty());
    ASSERT_TRUE(ventana->Aceptar());
    EXPECT_EQ(IdiomaLocucion, nullptr);
    // With no current language the pointer is null, and the spoken name must still work. The last
    // naming choice is by name, so no car word is needed.
    EXPECT_EQ(coche.NombreLocucion(), QStringLiteral("Ana"));
}

TEST_F(OpcionesLecturaTest, ReadingOptionsRoundTripThroughTheSettingsFile)
{
    // Each control with the key it writes and the text it was given.
    const struct {
        const char *control, *seccion, *clave, *valor;
    } casos[] = {
        {"EVueltaInicioTTS", "CONFIGURACION", "TTSVueltaInicio", "4"},
        {"ETiempoMaximoLectura", "CONFIGURACION", "TTSTiempoMaximoLectura", "120"},
        {"ELeerNumPosiciones", "CONFIGURACION", "TTSNumeroPuestosCambioLider", "5"},
        {"EVueltasparaEstimacion", "TEXTOS", "EstimacionParaVueltas", "9"},
        {"EMinutosLeerClasificacion", "TEXTOS", "MinutosLeerClasificacion", "15"},
    };
    for (const auto &c : casos) {
        auto *e = control<QLineEdit>(c.control);
        e->setText(QString::fromLatin1(c.valor));
        emit e->textEdited(e->text());
    }
    const struct {
        const char *caja, *seccion, *clave;
    } cajas[] = {
        {"ChkLeerClasifCambioLider", "CONFIGURACION", "TTSLeerClasificacionCambioLider"},
        {"ChkTTSRecordTQ", "CONFIGURACION", "TTSRecordTQ"},
        {"ChkLeerEstimacionPorValor", "TEXTOS", "LeerEstimacionPorValor"},
        {"ChkOmitirMinutosEstimacion", "TEXTOS", "OmitirMinutosEstimacion"},
        {"ChkMinutosLeerClasificacion", "TEXTOS", "LeerClasificacionPorMinutos"},
        {"ChkLeerTodasVueltasEntreno", "TEXTOS", "LeerTodasVueltasEntreno"},
        {"chkLeerNombreEnTodas", "TEXTOS", "LeerNombreEnTodas"},
    };
    // click() toggles, so this turns the boxes on only because they start off; a default changed
    // to on would make the file check below fail.
    for (const auto &c : cajas)
        control<QCheckBox>(c.caja)->click();  // all off by default
    // The file gets the text of the entry and not its index: entry 2 is stored as "1".
    control<QComboBox>("CBDecimalesLectura")->setCurrentIndex(2);
    control<QRadioButton>("rbLecturaGap")->click();
    ASSERT_TRUE(ventana->Aceptar());

    const platform::IniFile f(ini);
    for (const auto &c : casos)
        EXPECT_EQ(f.readString(QString::fromLatin1(c.seccion), QString::fromLatin1(c.clave)),
                  QString::fromLatin1(c.valor))
            << c.clave;
    for (const auto &c : cajas)
        EXPECT_TRUE(f.readBool(QString::fromLatin1(c.seccion), QString::fromLatin1(c.clave), false)) << c.clave;
    EXPECT_EQ(f.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("TTSDecimalesLectura")), QStringLiteral("1"));
    EXPECT_EQ(f.readInteger(QStringLiteral("TEXTOS"), QStringLiteral("TipoLecturaClasificacion"), 0), 2);
    // The naming choice is no key of the file.
    EXPECT_FALSE(f.readString(QStringLiteral("TEXTOS"), QStringLiteral("LlamarPilotosPor")).size());

    // Read back into a fresh window: the controls show what was stored.
    Ajustes = TAjustes{};
    ventana = std::make_unique<TFrmOpciones>();
    ventana->Modelo().setRegistro([](const QString &, int) {});
    Cargar();
    for (const auto &c : casos)
        EXPECT_EQ(control<QLineEdit>(c.control)->text(), QString::fromLatin1(c.valor)) << c.control;
    for (const auto &c : cajas)
        EXPECT_TRUE(control<QCheckBox>(c.caja)->isChecked()) << c.caja;
    EXPECT_TRUE(control<QRadioButton>("rbLecturaGap")->isChecked());
    EXPECT_EQ(control<QComboBox>("CBDecimalesLectura")->currentText(), QStringLiteral("1"));

    // A first spoken lap of 0 shows as 1 and is spoken from lap 1.
    auto *inicio = control<QLineEdit>("EVueltaInicioTTS");
    inicio->setText(QStringLiteral("0"));
    emit inicio->textEdited(inicio->text());
    ASSERT_TRUE(ventana->Aceptar());
    EXPECT_EQ(inicio->text(), QStringLiteral("1"));
    EXPECT_EQ(VueltaInicioLectura, 1);
}
