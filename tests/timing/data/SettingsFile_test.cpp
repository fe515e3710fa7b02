#include "IniFile.h"
#include "KolvarTest.h"
#include "SettingsFile.h"
#include "TempDir.h"
#include "uKolvar.h"

#include <stdexcept>

using namespace timing;
using testsupport::TempDir;

namespace {

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnArranque = false;
        DepuracionLineaComandos = false;
        OcultarDepuracion = true;
        settings.setLog([this](const QString &t, int level) { logged << QStringLiteral("%1|%2").arg(level).arg(t); });
        settings.setProgress([this](const QString &t) { progress << t; });
        file = dir.write(QStringLiteral("kolvar.ini"), "[CONFIGURACION]\r\nDebugMode=0\r\n");
    }
    void TearDown() override { OcultarDepuracion = true; }

    TempDir dir;
    QString file;
    SettingsFile settings;
    QStringList logged, progress;
};

}  // namespace

TEST_F(SettingsFileTest, LoadRunsTopicsInFileOrderThenApplies)
{
    QStringList order;
    // Registered out of order on purpose: the sequence, not the registration, decides.
    for (auto step : {PasoCarga::Sondrevo, PasoCarga::Alarmas, PasoCarga::Contadores, PasoCarga::Semaforo,
                      PasoCarga::General, PasoCarga::Idiomas})
        settings.onLoad(step, [&order, step](platform::IniFile &) { order << QString::number(int(step)); });
    settings.onApply([&] { order << QStringLiteral("apply"); });
    EXPECT_TRUE(settings.CargarConfiguracion(file));
    const QStringList expected{QString::number(int(PasoCarga::Idiomas)), QString::number(int(PasoCarga::Alarmas)),
                               QString::number(int(PasoCarga::Semaforo)), QString::number(int(PasoCarga::General)),
                               QString::number(int(PasoCarga::Contadores)), QString::number(int(PasoCarga::Sondrevo)),
                               QStringLiteral("apply")};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(progress, (QStringList{"... y vamos a ver qué tenemos configurado ...", "Preparando cuentavueltas",
                                     "Cuentavueltas listos", "Preparando motor de voz", "Ya puedo hablar",
                                     "Agitando la cocktelera", "Lo tenemos!"}));
    EXPECT_EQ(logged.first(), QStringLiteral("6|Opciones: Cargando configuración desde ") + file);
    EXPECT_EQ(logged.last(), QStringLiteral("6|Opciones: Fin de lectura de kolvar.ini"));
}

TEST_F(SettingsFileTest, AFailingTopicIsLoggedAndTheRestStillLoads)
{
    bool countersLoaded = false, applied = false;
    settings.onLoad(PasoCarga::Semaforo, [](platform::IniFile &) { throw std::runtime_error("bad port"); });
    settings.onLoad(PasoCarga::ScoreBoard, [](platform::IniFile &) { throw std::runtime_error("bad size"); });
    settings.onLoad(PasoCarga::Relevos, [](platform::IniFile &) { throw std::runtime_error("bad time"); });
    settings.onLoad(PasoCarga::Contadores, [&](platform::IniFile &) { countersLoaded = true; });
    settings.onApply([&] { applied = true; });
    EXPECT_FALSE(settings.CargarConfiguracion(file));
    EXPECT_TRUE(countersLoaded);
    EXPECT_TRUE(applied);
    EXPECT_TRUE(logged.contains(QStringLiteral("4|Semáforo: Error de configuración. bad port")));
    EXPECT_TRUE(logged.contains(QStringLiteral("4|ScoreBoard:  error de configuracion. bad size")));
    EXPECT_EQ(logged.filter(QStringLiteral("bad time")).size(), 1);
}

TEST_F(SettingsFileTest, LoadingAnotherFileMakesItCurrentSavingAsDoesNot)
{
    const QString other = dir.write(QStringLiteral("other.ini"), "");
    QString shown;
    settings.onFileChanged([&](const QString &f) { shown = f; });
    settings.CargarConfiguracion(other);
    EXPECT_EQ(FicheroIni, other);
    EXPECT_EQ(shown, other);
    settings.GuardarConfiguracion(dir.file(QStringLiteral("copy.ini")));
    EXPECT_EQ(FicheroIni, other);
    EXPECT_TRUE(QFileInfo::exists(dir.file(QStringLiteral("copy.ini"))));
}

TEST_F(SettingsFileTest, DebugOutputIsOnWhenSwitchOrKeyAsks)
{
    const struct { bool commandLine; const char *key; bool hidden; } cases[] = {
        {false, "0", true}, {false, "1", false}, {true, "0", false}, {true, "1", false},
    };
    for (const auto &c : cases) {
        DepuracionLineaComandos = c.commandLine;
        OcultarDepuracion = !c.commandLine;
        dir.write(QStringLiteral("kolvar.ini"), QByteArray("[CONFIGURACION]\r\nDebugMode=") + c.key + "\r\n");
        settings.CargarConfiguracion(file);
        EXPECT_EQ(OcultarDepuracion, c.hidden) << c.commandLine << c.key;
    }
}

TEST_F(SettingsFileTest, SaveWritesTheKeyNotTheSwitch)
{
    DepuracionLineaComandos = true;
    settings.CargarConfiguracion(file);
    ASSERT_FALSE(OcultarDepuracion);
    settings.GuardarConfiguracion(file);
    EXPECT_FALSE(platform::IniFile(file).readBool(QStringLiteral("CONFIGURACION"), QStringLiteral("DebugMode"), true));
}

TEST_F(SettingsFileTest, SaveRunsTopicsInOrder)
{
    QStringList order;
    for (auto step : {PasoGuardado::Sondrevo, PasoGuardado::General, PasoGuardado::Remoto, PasoGuardado::Vetra,
                      PasoGuardado::Contadores, PasoGuardado::CuentaLive, PasoGuardado::Alarmas})
        settings.onSave(step, [&order, step](platform::IniFile &ini) {
            order << QString::number(int(step));
            ini.writeInteger(QStringLiteral("ORDEN"), QString::number(int(step)), order.size());
        });
    settings.GuardarConfiguracion(file);
    EXPECT_EQ(order, (QStringList{QString::number(int(PasoGuardado::CuentaLive)),
                                  QString::number(int(PasoGuardado::Alarmas)),
                                  QString::number(int(PasoGuardado::General)), QString::number(int(PasoGuardado::Vetra)),
                                  QString::number(int(PasoGuardado::Remoto)),
                                  QString::number(int(PasoGuardado::Contadores)),
                                  QString::number(int(PasoGuardado::Sondrevo))}));
    EXPECT_EQ(platform::IniFile(file).readSection(QStringLiteral("ORDEN")).size(), 7);
    EXPECT_EQ(logged.first(), QStringLiteral("5|Saving setting in ") + file);
}

TEST_F(SettingsFileTest, NothingIsSavedWhileStartingUp)
{
    const QByteArray before = dir.read(QStringLiteral("kolvar.ini"));
    bool ran = false;
    settings.onSave(PasoGuardado::General, [&](platform::IniFile &) { ran = true; });
    EnArranque = true;
    settings.GuardarConfiguracion(file);
    EnArranque = false;
    EXPECT_FALSE(ran);
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini")), before);
}

TEST_F(SettingsFileTest, MissingFileLoadsWithDefaults)
{
    bool general = false;
    settings.onLoad(PasoCarga::General, [&](platform::IniFile &ini) {
        general = true;
        EXPECT_EQ(ini.readInteger(QStringLiteral("CARRERA"), QStringLiteral("Duracion"), 300), 300);
    });
    EXPECT_TRUE(settings.CargarConfiguracion(dir.file(QStringLiteral("none.ini"))));
    EXPECT_TRUE(general);
}
