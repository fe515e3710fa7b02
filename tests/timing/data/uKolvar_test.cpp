/*
 * Covers the start of the program, from the command line to the settings file and the steps after
 * an installation. LeerLineaComandos sets global switches and FicheroIni; PrepararConfiguracion
 * then checks, copies or repairs that file and sets CarpetaDatos, so the two are called in that
 * order. The fixture points the program at a temporary folder and resets globals that would carry
 * over from an earlier test. ScriptedPrompt answers the questions and records what was shown,
 * which lets a test prove both that the user was asked and that he was not.
 */
#include "IniFile.h"
#include "KolvarTest.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "TrasInstalacion.h"
#include "Translate.h"
#include "uKolvar.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <stdexcept>

using namespace timing;
using platform::Button;
using testsupport::ScriptedPrompt;
using testsupport::TempDir;

namespace {

// With these four sections present the settings count as complete and no question is asked. The
// empty CarpetaDatos leads to the default folder "Datos", and some tests replace that line to try
// other values.
const QByteArray kCompleteIni = "[ALARMAS]\r\nvolumen=10000\r\n[CONFIGURACION]\r\nCarpetaDatos=\r\n[CARRERA]\r\n"
                                "Duracion=300\r\n[MONITOR]\r\nMostrar=0\r\n";

class Arranque : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sets both CarpetaEjecutable and CarpetaAplicacion, from which the default path of
        // kolvar.ini is built. It has to run before any command line is read.
        CarpetaDatosPrograma(dir.path());
        // LeerLineaComandos does not reset this switch, so without this line a test that used
        // -commdebug would leave it on for the next one.
        DepuracionSerie = false;
        MultiInstancia = EditarEnTablaPilotos = false;
        CarpetaDatos.clear();
    }
    TempDir dir;
};

}  // namespace

TEST_F(Arranque, ProgramFolderIsTheSettingsFolderWhenWritable)
{
    // folder() ends with a separator, since other tests append a file name straight to it; the two
    // globals must keep that form.
    EXPECT_EQ(CarpetaEjecutable, dir.folder());
    EXPECT_EQ(CarpetaAplicacion, dir.folder());
}

TEST_F(Arranque, SwitchesAreReadWithoutRegardToCase)
{
    ScriptedPrompt prompt;
    // The arguments mix upper and lower case on purpose, and "-unknown" is passed over without a
    // message and without ending the start.
    const auto linea = LeerLineaComandos({QStringLiteral("-MINIMIZED"), QStringLiteral("-Console"),
                                          QStringLiteral("-resetview"), QStringLiteral("-TEST"),
                                          QStringLiteral("-forceinstance"), QStringLiteral("-commdebug"),
                                          QStringLiteral("-Practice"), QStringLiteral("-unknown")});
    EXPECT_TRUE(ArrancarMinimizado && ModoConsola && RestablecerVista && ModoTest && ForzarInstancia &&
                DepuracionSerie && InicioEntrenamiento);
    // -commdebug turns on serial debugging only. General debug output stays hidden until -debug is
    // given.
    EXPECT_TRUE(OcultarDepuracion);
    EXPECT_TRUE(linea.esperar);
    EXPECT_FALSE(linea.finSolicitado);
    // Without -ini the settings file is kolvar.ini in the program's folder.
    EXPECT_EQ(FicheroIni, dir.folder() + QStringLiteral("kolvar.ini"));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_F(Arranque, DebugWithIniLastGivesEmptySettingsFile)
{
    // With -ini as the last argument there is no name to take, so FicheroIni ends up empty and
    // does not fall back to kolvar.ini.
    LeerLineaComandos({QStringLiteral("-DEBUG"), QStringLiteral("-ini")});
    EXPECT_FALSE(OcultarDepuracion);
    EXPECT_TRUE(DepuracionLineaComandos);
    EXPECT_TRUE(FicheroIni.isEmpty());
}

TEST_F(Arranque, IniTakesTheNextArgumentAsWritten)
{
    // The argument after -ini is used up as the file name and kept relative, with no folder put in
    // front. Reading goes on after it, so -debug still counts.
    LeerLineaComandos({QStringLiteral("-ini"), QStringLiteral("other.ini"), QStringLiteral("-debug")});
    EXPECT_EQ(FicheroIni, QStringLiteral("other.ini"));
    EXPECT_FALSE(OcultarDepuracion);
}

TEST_F(Arranque, EachReadResetsTheSwitchesButSerialDebug)
{
    LeerLineaComandos({QStringLiteral("-debug"), QStringLiteral("-test"), QStringLiteral("-commDebug")});
    // An empty command line is read second: the switches set by the first go back to their
    // defaults, while DepuracionSerie keeps its value.
    LeerLineaComandos({});
    EXPECT_TRUE(OcultarDepuracion);
    EXPECT_FALSE(ModoTest);
    EXPECT_TRUE(DepuracionSerie);
}

TEST_F(Arranque, LastExistingRaceFileWins)
{
    const QString a = dir.write(QStringLiteral("a.rcf"), "x"), b = dir.write(QStringLiteral("b.rcf"), "x");
    // Both race files exist, so the later one replaces the earlier, and a switch between them does
    // not disturb that.
    const auto linea = LeerLineaComandos({a, QStringLiteral("-debug"), b});
    EXPECT_EQ(FicheroCarreraInicial, b);
    EXPECT_FALSE(linea.finSolicitado);
}

TEST_F(Arranque, MissingRaceFileEndsTheProgramAndStopsReading)
{
    ScriptedPrompt prompt;
    // A missing race file is treated as wrong usage. The prompt shows the usage text, the end of
    // the program is requested, and neither -debug nor -forceInstance is looked at any more.
    const auto linea = LeerLineaComandos(
        {dir.file(QStringLiteral("missing.rcf")), QStringLiteral("-debug"), QStringLiteral("-forceInstance")});
    EXPECT_TRUE(linea.finSolicitado);
    EXPECT_FALSE(linea.esperar);
    EXPECT_TRUE(OcultarDepuracion) << "arguments after the missing file are not read";
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Uso de kolvar: kolvar [\"fichero de configuración\"]"));
    EXPECT_EQ(prompt.shown[0].buttons, QList<Button>{Button::Ok});
}

// Only a leading "-" marks a switch. "/debug" is taken for a race file that does not exist, so it
// shows the usage prompt and ends the program.
TEST_F(Arranque, SlashArgumentIsARaceFilePath)
{
    ScriptedPrompt prompt;
    EXPECT_TRUE(LeerLineaComandos({QStringLiteral("/debug")}).finSolicitado);
    EXPECT_EQ(prompt.shown.size(), 1);
}

// The whole argument has to match, in any case and at any position; "-practice2" merely begins
// like the switch and does not count.
TEST_F(Arranque, PracticeSwitchIsFoundAnywhere)
{
    EXPECT_TRUE(ModoPracticaEnLinea({QStringLiteral("x.rcf"), QStringLiteral("-PRACTICE")}));
    EXPECT_FALSE(ModoPracticaEnLinea({QStringLiteral("-practice2")}));
}

TEST_F(Arranque, FirstStartCopiesTheShippedSettingsWithoutAsking)
{
    ScriptedPrompt prompt;
    // The shipped file lies in a subfolder, so no kolvar.ini exists in the program's folder and
    // this is a true first start.
    const QString shipped = dir.write(QStringLiteral("resources/kolvar.ini"), kCompleteIni);
    LeerLineaComandos({});
    ASSERT_TRUE(PrepararConfiguracion(shipped));
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(FicheroIni));
    // Masks out the read rights of group and others and expects none of them to be left, so the
    // copied settings are readable by their owner only.
    EXPECT_EQ(QFileInfo(FicheroIni).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
    EXPECT_EQ(CarpetaDatos, dir.folder() + QStringLiteral("Datos"));
    EXPECT_TRUE(QFileInfo(CarpetaDatos).isDir());
}

TEST_F(Arranque, IncompleteSettingsAskAndNoStops)
{
    // Only [MONITOR] is absent, which is enough for the file to count as unreadable.
    const QByteArray withoutMonitor = "[ALARMAS]\r\n[CONFIGURACION]\r\nCarpetaDatos=x\r\n[CARRERA]\r\n";
    dir.write(QStringLiteral("kolvar.ini"), withoutMonitor);
    LeerLineaComandos({});
    ScriptedPrompt prompt{Button::No};
    // The answer No makes the function return false, and then nothing may have been touched: the
    // file keeps its bytes and no .bak appears.
    EXPECT_FALSE(PrepararConfiguracion(QString()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("Kolvar configuration file cannot be read: ")));
    EXPECT_EQ(prompt.shown[0].buttons, (QList<Button>{Button::Yes, Button::No}));
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini")), withoutMonitor);
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("kolvar.ini.bak"))));
}

TEST_F(Arranque, ContinuingWithDefaultsKeepsACopyFirst)
{
    const QByteArray broken = "[CONFIGURACION]\r\nIdioma=es\r\nMultiInstancia=1\r\n";
    dir.write(QStringLiteral("kolvar.ini"), broken);
    LeerLineaComandos({});
    ScriptedPrompt prompt{Button::Yes};
    ASSERT_TRUE(PrepararConfiguracion(QString()));
    // The copy holds the file byte for byte as it was before the defaults were written into it.
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini.bak")), broken);
    // MultiInstancia=1 was in the incomplete file. Continuing with defaults fills in what is
    // missing but still uses the keys that could be read.
    EXPECT_TRUE(MultiInstancia);
    platform::IniFile ini(FicheroIni);
    // The default data folder is written relative, so that the program folder can move.
    EXPECT_EQ(ini.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), QString()),
              QStringLiteral("Datos"));
    EXPECT_EQ(CarpetaDatos, dir.folder() + QStringLiteral("Datos"));
}

// A file that holds no more than its language asks in that language, and the program goes on in it.
TEST_F(Arranque, AFileOfOnlyALanguageAsksInThatLanguage)
{
    // The language is global and would change the texts that later tests expect. The guard sets it
    // back to Spanish even when an ASSERT leaves the test early.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nIdioma=en_US\r\n");
    LeerLineaComandos({});
    ScriptedPrompt prompt{Button::Yes};
    ASSERT_TRUE(PrepararConfiguracion(QString()));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Kolvar configuration file cannot be read: ") + FicheroIni +
                                        QStringLiteral(". Do you want to continue with default values? (your current "
                                                       "settings will be overwritten)"));
    EXPECT_EQ(platform::CurrentLanguage(), QStringLiteral("en_US"));
}

TEST_F(Arranque, ASettingsFileTooLargeToReadIsRefusedAndKeptAside)
{
    // All four sections are present, so the size alone, 5 MB against a limit of 4, can be the
    // reason for the refusal.
    const QByteArray huge = "[CONFIGURACION]\r\nMultiInstancia=1\r\nImpresora=" + QByteArray(5 * 1024 * 1024, 'x') +
                            "\r\n[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n";
    for (const Button answer : {Button::No, Button::Yes}) {
        // Clears a backup left by an earlier pass, so that a .bak found below was made in this
        // one.
        QFile::remove(dir.file(QStringLiteral("kolvar.ini.bak")));
        dir.write(QStringLiteral("kolvar.ini"), huge);
        LeerLineaComandos({});
        ScriptedPrompt prompt{answer};
        EXPECT_EQ(PrepararConfiguracion(QString()), answer == Button::Yes);
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("Kolvar configuration file cannot be read: ") +
                                                    FicheroIni + QStringLiteral(" (the file is larger than 4 MB)")))
            << prompt.shown[0].text;
        // After Yes the user's data is in the .bak, as kolvar.ini has been written anew; after No
        // it is still in kolvar.ini.
        const QString kept = answer == Button::Yes ? QStringLiteral("kolvar.ini.bak") : QStringLiteral("kolvar.ini");
        EXPECT_TRUE(dir.read(kept) == huge) << "the user's file is kept whole";
        // The file does say MultiInstancia=1, but a file that is too large is not read even in
        // part, unlike the merely incomplete one.
        EXPECT_FALSE(MultiInstancia) << "nothing read from it";
    }
}

TEST_F(Arranque, EmptySettingsFileNameAsks)
{
    // The empty name left by a trailing -ini leads to the same question as an unreadable file, and
    // with Yes the start goes on with the default data folder.
    LeerLineaComandos({QStringLiteral("-ini")});
    ScriptedPrompt prompt{Button::Yes};
    EXPECT_TRUE(PrepararConfiguracion(QString()));
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(CarpetaDatos, dir.folder() + QStringLiteral("Datos"));
}

TEST_F(Arranque, DataFolderFromSettingsOrDefaultWhenMissing)
{
    QDir().mkpath(dir.file(QStringLiteral("elsewhere")));
    // Only a stored folder that exists is used. One that has gone, or a path from another system,
    // gives way to "Datos" for this run, while the setting stays as the user wrote it.
    const struct { QString stored; QString expected; } cases[] = {
        {dir.file(QStringLiteral("elsewhere")), dir.file(QStringLiteral("elsewhere"))},
        {dir.file(QStringLiteral("gone")), dir.folder() + QStringLiteral("Datos")},
        {QStringLiteral("C:\\Kolvar\\Datos"), dir.folder() + QStringLiteral("Datos")},
    };
    for (const auto &c : cases) {
        QByteArray ini = kCompleteIni;
        ini.replace(QByteArray("CarpetaDatos="), QByteArray(QByteArray("CarpetaDatos=") + c.stored.toUtf8()));
        dir.write(QStringLiteral("kolvar.ini"), ini);
        LeerLineaComandos({});
        ASSERT_TRUE(PrepararConfiguracion(QString()));
        EXPECT_EQ(CarpetaDatos, c.expected) << c.stored.toStdString();
        EXPECT_EQ(platform::IniFile(FicheroIni).readString(QStringLiteral("CONFIGURACION"),
                                                          QStringLiteral("CarpetaDatos"), QString()),
                  c.stored)
            << "the stored value is not rewritten";
    }
}

TEST_F(Arranque, StartUpKeysAreRead)
{
    QByteArray ini = kCompleteIni;
    // The pattern includes the line end, so the new keys land on lines of their own inside
    // [CONFIGURACION].
    ini.replace("CarpetaDatos=\r\n", "CarpetaDatos=\r\nMultiInstancia=1\r\nEditarEnTablaPilotos=1\r\n");
    dir.write(QStringLiteral("kolvar.ini"), ini);
    LeerLineaComandos({});
    ASSERT_TRUE(PrepararConfiguracion(QString()));
    EXPECT_TRUE(MultiInstancia);
    EXPECT_TRUE(EditarEnTablaPilotos);
}

namespace {

// Stands in for the steps after an installation and records their order. commitFails makes the
// conversion throw after antesDeConfirmar has run, which is the moment when the settings may
// already be changed but the converted data is not yet stored.
class FakeServicios : public ServiciosInstalacion {
public:
    void ReiniciarServidoresLive() override { calls << QStringLiteral("live"); }
    bool ConvertirTranspondersHex(const std::function<void()> &antesDeConfirmar) override
    {
        // Recorded before the throw, so "hex" is in the list of calls even when the commit fails.
        calls << QStringLiteral("hex");
        antesDeConfirmar();
        if (commitFails)
            throw std::runtime_error("disk full");
        return conversionOk;
    }
    void TextosPlantillaPorDefecto() override { calls << QStringLiteral("textos"); }
    QStringList calls;
    bool conversionOk = true;
    bool commitFails = false;
};

}  // namespace

TEST_F(Arranque, PostInstallationRunsOnceAndAsksForSpeedTransponderCodes)
{
    // Yes converts the codes, and DecimalTx ends up true only if that succeeds; a false result or
    // a failed commit must leave it false. No skips the conversion and the setting, and Ignore
    // sets DecimalTx without converting.
    const struct { Button answer; bool conversionOk; bool commitFails; QStringList calls; bool decimal; } cases[] = {
        {Button::Yes, true, false, {"live", "hex", "textos"}, true},
        {Button::Yes, false, false, {"live", "hex", "textos"}, false},
        {Button::Yes, true, true, {"live", "hex", "textos"}, false},
        {Button::No, true, false, {"live", "textos"}, false},
        {Button::Ignore, true, false, {"live", "textos"}, true},
    };
    for (const auto &c : cases) {
        FicheroIni = dir.write(QStringLiteral("kolvar.ini"),
                               "[CONFIGURACION]\r\nInstalacion=1\r\n[SpeedTransponder]\r\nActivar=1\r\n");
        FakeServicios servicios;
        servicios.conversionOk = c.conversionOk;
        servicios.commitFails = c.commitFails;
        ScriptedPrompt prompt{c.answer};
        // The exception from the conversion must not get out of TrasInstalacion: in that case
        // "textos" still runs and the Instalacion key is still removed.
        TrasInstalacion(servicios, FicheroIni);
        EXPECT_EQ(servicios.calls, c.calls);
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].buttons, (QList<Button>{Button::Yes, Button::No, Button::Ignore}));
        platform::IniFile ini(FicheroIni);
        EXPECT_EQ(ini.readBool(QStringLiteral("SpeedTransponder"), QStringLiteral("DecimalTx"), false), c.decimal);
        // This key is what triggers the work. It goes away whatever the answer or the result, so a
        // failed conversion is not tried again at the next start.
        EXPECT_FALSE(ini.valueExists(QStringLiteral("CONFIGURACION"), QStringLiteral("Instalacion")));

        // Without the installation key nothing happens.
        FakeServicios again;
        TrasInstalacion(again, FicheroIni);
        EXPECT_TRUE(again.calls.isEmpty());
    }
}

TEST_F(Arranque, PostInstallationWithoutSpeedTransponderDoesNotAsk)
{
    // Without Activar=1 in [SpeedTransponder] there are no codes to ask about, so the question and
    // the conversion are skipped and the other two steps still run.
    FicheroIni = dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nInstalacion=1\r\n");
    FakeServicios servicios;
    ScriptedPrompt prompt;
    TrasInstalacion(servicios, FicheroIni);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(servicios.calls, (QStringList{"live", "textos"}));
}
