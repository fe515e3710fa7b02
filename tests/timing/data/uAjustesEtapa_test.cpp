// Stage files of speech texts, and values taken from an edit window.

#include "AjustesFixture.h"
#include "Translate.h"

using namespace timing;
using testsupport::AjustesTest;

TEST(FicheroEtapa, NamesFollowTheSettingsFile)
{
    EXPECT_EQ(FicheroEtapa(QStringLiteral("/d/kolvar.ini"), 1, 0), QStringLiteral("/d/kolvar.mains.ini"));
    EXPECT_EQ(FicheroEtapa(QStringLiteral("/d/kolvar.ini"), 2, 3), QStringLiteral("/d/kolvar.mains.ini"));
    EXPECT_EQ(FicheroEtapa(QStringLiteral("/d/kolvar.ini"), 0, 2), QStringLiteral("/d/kolvar.heats.ini"));
    EXPECT_EQ(FicheroEtapa(QStringLiteral("/d/kolvar.ini"), 0, 0), QString());
}

TEST_F(AjustesTest, AStageFileReplacesTheTextsForOneRaceOnly)
{
    cargar("[TEXTOS]\r\nPreparados=Listos\r\nFinCoche=Se acabó %s\r\nLeerNombreEnTodas=1\r\n"
           "[CONFIGURACION]\r\nTTSVueltaInicio=4\r\n");
    dir.write(QStringLiteral("kolvar.heats.ini"), "[TEXTOS]\r\nFinCoche=Manga terminada para %s\r\n");

    modelo.TextosParaCarrera(0, 2);
    const TTextosLocucion &t = valores->Voz.Textos;
    EXPECT_TRUE(modelo.TextosDeEtapa());
    EXPECT_EQ(t.FinCoche.valor, QStringLiteral("Manga terminada para %s"));
    // What the stage file lacks takes its default for this race.
    EXPECT_EQ(t.Preparados.valor, QStringLiteral("Todos los coches preparados"));
    EXPECT_FALSE(t.LeerNombreEnTodas.valor);
    EXPECT_EQ(VueltaInicioLectura, 8);

    // Saving meanwhile keeps the main file's own texts.
    modelo.Guardar(ini);
    EXPECT_EQ(leer(QStringLiteral("TEXTOS"), QStringLiteral("FinCoche")), QStringLiteral("Se acabó %s"));
    EXPECT_EQ(leer(QStringLiteral("CONFIGURACION"), QStringLiteral("TTSVueltaInicio")), QStringLiteral("4"));

    // A final without a stage file gets the main texts back.
    modelo.TextosParaCarrera(1, 0);
    EXPECT_FALSE(modelo.TextosDeEtapa());
    EXPECT_EQ(t.FinCoche.valor, QStringLiteral("Se acabó %s"));
    EXPECT_EQ(t.Preparados.valor, QStringLiteral("Listos"));
    EXPECT_TRUE(t.LeerNombreEnTodas.valor);
    EXPECT_EQ(VueltaInicioLectura, 4);
}

TEST_F(AjustesTest, StageFilesTouchNothingButTheSpeechTexts)
{
    cargar("[SAPI51]\r\nLocutor=Voz\r\n[CONFIGURACION]\r\nTTSVueltaInicio=4\r\n[TEXTOS]\r\nTurnoFin=Relevo %s\r\n");
    dir.write(QStringLiteral("kolvar.mains.ini"),
              "[SAPI51]\r\nLocutor=Otra\r\n[TEXTOS]\r\nTurnoFin=Otro %s\r\n[CARRERA]\r\nDuracion=1\r\n");
    modelo.TextosParaCarrera(1, 0);
    EXPECT_EQ(valores->Voz.Locutor.valor, QStringLiteral("Voz"));
    EXPECT_EQ(valores->Carrera.TurnoFin.valor, QStringLiteral("Relevo %s"));
    EXPECT_EQ(valores->Carrera.Duracion.valor, 300);
    // Two stage races in a row still return to the main texts.
    modelo.TextosParaCarrera(2, 0);
    modelo.TextosParaCarrera(0, 0);
    EXPECT_EQ(valores->Voz.Textos.TTSVueltaInicio.valor, QStringLiteral("4"));
}

TEST_F(AjustesTest, EditedValuesAreTakenAndTheChosenLapCounterSwitched)
{
    cargar("[RICINO]\r\nActivar=1\r\n");
    TAjustes editados = *valores;
    editados.Carrera.Duracion = 600;
    editados.Contadores.Ricino.Activar = false;
    editados.Contadores.DCD.Activar = true;
    modelo.Aceptar(editados);
    EXPECT_EQ(valores->Carrera.Duracion.valor, 600);
    // Accepting is no load: the race window keeps the duration of its race.
    EXPECT_DOUBLE_EQ(servicios.duracion, 300.0 / 86400);
    EXPECT_TRUE(valores->Contadores.DCD.Activar.valor);
    EXPECT_FALSE(valores->Contadores.Ricino.Activar.valor);
    EXPECT_EQ(estado.TipoContadorActivo, 11);
    EXPECT_TRUE(modelo.RegistroInterfaces().llamadas.contains(QStringLiteral("Cerrar RiCino")));

    editados = *valores;
    editados.Contadores.DCD.Activar = false;
    modelo.Aceptar(editados);
    EXPECT_EQ(estado.TipoContadorActivo, 0);
}

// The lap counter in use, accepted with another address or port, opens its link again there; other changes leave
// the link alone.
TEST_F(AjustesTest, TheLapCounterInUseMovesToTheAddressAccepted)
{
    cargar("[KOLVAR_LAN]\r\nActivar=1\r\nServidor=127.0.0.1\r\nPuerto=27001\r\n");
    const auto llamadasDesde = [this](qsizetype desde) { return modelo.RegistroInterfaces().llamadas.mid(desde); };
    qsizetype antes = modelo.RegistroInterfaces().llamadas.size();
    TAjustes editados = *valores;
    editados.Carrera.Duracion = 600;
    modelo.Aceptar(editados);
    EXPECT_TRUE(llamadasDesde(antes).filter(QStringLiteral("Kolvar")).isEmpty());

    editados = *valores;
    editados.Contadores.KolvarLCLan.Puerto = QStringLiteral("27002");
    antes = modelo.RegistroInterfaces().llamadas.size();
    modelo.Aceptar(editados);
    const QStringList llamadas = llamadasDesde(antes).filter(QStringLiteral("Kolvar"));
    ASSERT_FALSE(llamadas.isEmpty());
    EXPECT_EQ(llamadas.last(), QStringLiteral("Abrir Kolvar LAN")) << llamadas.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(valores->Contadores.KolvarLCLan.Puerto.valor, QStringLiteral("27002"));
    EXPECT_TRUE(valores->Contadores.KolvarLCLan.Activar.valor);
}

TEST_F(AjustesTest, TheInterfaceLanguageFollowsItsKey)
{
    cargar("[CONFIGURACION]\r\nIdioma=en_US\r\n");
    EXPECT_EQ(servicios.idiomas, QStringList{QStringLiteral("en_US")});
    // A code only the file's own list knows.
    cargar("[CONFIGURACION]\r\nIdioma=eu\r\n[IDIOMAS]\r\nEuskara=eu\r\n");
    EXPECT_EQ(servicios.idiomas.last(), QStringLiteral("eu"));
    // An unknown code is kept, and changes nothing.
    cargar("[CONFIGURACION]\r\nIdioma=xx\r\n");
    EXPECT_EQ(valores->General.Idioma.valor, QStringLiteral("xx"));
    EXPECT_EQ(servicios.idiomas.size(), 2);
    cargar("[CONFIGURACION]\r\nDebugMode=0\r\n");
    EXPECT_EQ(valores->General.Idioma.valor, QStringLiteral("es"));
    EXPECT_EQ(servicios.idiomas.last(), QStringLiteral("es"));
    EXPECT_EQ(platform::CurrentLanguage(), QStringLiteral("es"));
}
