#include "IniFile.h"
#include "KolvarTest.h"
#include "LiveTestSupport.h"
#include "ProgramFolder.h"
#include "InterfacesContador.h"
#include "ProgramaKolvar.h"
#include "PtyPair.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"
#include "uLVLog.h"
#include "WindowMessages.h"
#include "uOpciones.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QtEndian>

#include <thread>

using namespace timing;
using testsupport::ScriptedPrompt;
using testsupport::TempDir;

namespace {

// Race control's alarms as the window sets them off.
class SonidoRegistrado : public RaceSound {
public:
    void ReproducirAlarma(int id, bool) override { alarmas << id; }
    QList<int> alarmas;
};

// A GNU catalogue with the given translations.
QByteArray Catalogo(const QList<QPair<QString, QString>> &textos)
{
    QByteArray cabecera, originales, traducciones, datos;
    const quint32 n = quint32(textos.size());
    const quint32 inicioTablas = 28, inicioDatos = inicioTablas + 16 * n;
    QList<QByteArray> o, t;
    for (const auto &p : textos) {
        o << p.first.toUtf8();
        t << p.second.toUtf8();
    }
    auto palabra = [](QByteArray &b, quint32 v) {
        char bytes[4];
        qToLittleEndian(v, bytes);
        b.append(bytes, 4);
    };
    quint32 posicion = inicioDatos;
    for (const QByteArray &s : o) {
        palabra(originales, quint32(s.size()));
        palabra(originales, posicion);
        datos += s + '\0';
        posicion += quint32(s.size()) + 1;
    }
    for (const QByteArray &s : t) {
        palabra(traducciones, quint32(s.size()));
        palabra(traducciones, posicion);
        datos += s + '\0';
        posicion += quint32(s.size()) + 1;
    }
    palabra(cabecera, 0x950412de);
    palabra(cabecera, 0);
    palabra(cabecera, n);
    palabra(cabecera, inicioTablas);
    palabra(cabecera, inicioTablas + 8 * n);
    palabra(cabecera, 0);
    palabra(cabecera, 0);
    return cabecera + originales + traducciones + datos;
}

class RaceWindow : public ::testing::Test {
protected:
    void SetUp() override { MultiInstancia = false; }
    void TearDown() override
    {
        delete FrmMain;
        if (FrmInfo)
            delete FrmInfo;
        platform::SetLanguage(QStringLiteral("es"));
        Ajustes = TAjustes();
    }

    ProgramaKolvar::Opciones opciones()
    {
        ProgramaKolvar::Opciones o;
        o.carpetaPrograma = dir.path();
        o.iniPorDefecto = programa_.shipped;
        o.esperaSplashMs = 0;
        o.esperaReinicioMs = 0;
        return o;
    }

    // Runs the message loop until the start-up timer has run.
    static void EsperarArranque() { livetest::WaitUntil([] { return !EnArranque; }, 5000); }

    QStringList Log() const
    {
        QStringList out;
        if (FrmLOG)
            for (const auto &e : FrmLOG->Eventos())
                out << e.Texto;
        return out;
    }

    // Settings written before the start, as a user's kolvar.ini.
    void Ini(const QByteArray &extra)
    {
        dir.write(QStringLiteral("kolvar.ini"), livetest::ProgramFolder::SettingsText(extra));
    }

    // Starts the program with the RiCino unit on `pty` switched on, which answers the connection request.
    static bool ArrancarConRicino(ProgramaKolvar &programa, testsupport::PtyPair &pty)
    {
        std::thread unidad([&pty] {
            if (pty.read(5000).contains("%C&"))
                pty.write("%A&");
        });
        const bool arrancado = programa.Arrancar();
        unidad.join();
        return arrancado;
    }
    void IniRicino(const testsupport::PtyPair &pty)
    {
        Ini("[RICINO]\r\nActivar=1\r\nPuerto=" + pty.devicePath().toUtf8() + "\r\n");
    }

    QString Carrera(const QByteArray &lineas) { return dir.write(QStringLiteral("carreras/final.rcf"), lineas); }

    livetest::RuntimeFolder runtime_;
    livetest::ProgramFolder programa_;
    TempDir &dir = programa_.dir;
};

}  // namespace

TEST_F(RaceWindow, CreationFollowsTheStartUpOrder)
{
    ProgramaKolvar programa({QStringLiteral("-debug")}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_EQ(FrmMain->PasosCreacion(),
              (QStringList{"TListaCoches", "TClases", "TConfiguracion", "TListaRecords", "TFrmLOG", "TFrmPilotos",
                           "TFrmOpciones", "TListaVueltas", "IInterfacesContador",
                           "TFrmOpciones.CargarConfiguracion", "TimerStartup"}));
    const QStringList log = Log();
    const QStringList orden{QStringLiteral("Configuration file: ") + dir.folder() + QStringLiteral("kolvar.ini"),
                            "Creando ventana de pilotos", "Revisando Modelo de datos ok", "Cargando clases",
                            "Creando ventana opciones", "Cargando Configuración", "Configuración cargada",
                            "Asignando parámetros de carrera", "Parámetros de carrera activados",
                            "Parámetros cargados en interfaz de usuario "};
    qsizetype desde = 0;
    for (const QString &linea : orden) {
        const qsizetype i = log.indexOf(linea, desde);
        EXPECT_GE(i, desde) << linea;
        desde = std::max(desde, i);
    }
    EXPECT_EQ(FrmMain->TextoEstadoContador(), QStringLiteral("Sin conexión"));
    EXPECT_FALSE(FrmMain->LuzRoja->isHidden());
    EXPECT_TRUE(FrmMain->LuzVerde->isHidden());
}

TEST_F(RaceWindow, LapCounterSwitchedOnInTheSettingsIsOpenedAtStartUp)
{
    testsupport::PtyPair pty;
    IniRicino(pty);
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(ArrancarConRicino(programa, pty));
    EXPECT_TRUE(FrmMain->Contadores().Abierto(TFamiliaContador::Ricino));
    const QStringList log = Log();
    const qsizetype conectando = log.indexOf(QStringLiteral("RiCino conectando ..."));
    ASSERT_GE(conectando, 0);
    EXPECT_GT(log.indexOf(QStringLiteral("RiCino Activo")), conectando);
    EXPECT_TRUE(Ajustes.Contadores.Ricino.Activar.valor);
}

TEST_F(RaceWindow, RaceFileOnTheCommandLineIsLoadedIntoTheWindow)
{
    const QString fichero = Carrera("manager: KOLVAR\r\ndescription: Final A\r\nduration: 300\r\nmin_lap_time: 8\r\n"
                                    "car: 1 0 111 0 Ana\r\ncar: 2 0 222 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_TRUE(FrmMain->PasosCreacion().contains(QStringLiteral("TConfiguracion.LeerFicheroCarrera")));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    EXPECT_EQ(FrmMain->ListaCoches()[0]->Nombre, QStringLiteral("Ana"));
    EXPECT_EQ(FrmMain->lDescripcion->text(), QStringLiteral("Final A"));
    EXPECT_EQ(FrmMain->Sesion().FicheroCarrera, dir.file(QStringLiteral("carreras/final")));
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().min_lap_time * 86400, 8);
    EXPECT_FALSE(FrmMain->TerminacionSolicitada());
    EXPECT_EQ(FrmMain->LVCoches->model()->rowCount(), 2);
}

TEST_F(RaceWindow, BrokenRaceFileEndsTheProgramWithItsReason)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nrun: uno\r\n");
    ScriptedPrompt prompt;
    ProgramaKolvar programa({fichero}, opciones());
    EXPECT_FALSE(programa.Arrancar());
    ASSERT_NE(FrmMain, nullptr);
    EXPECT_TRUE(FrmMain->TerminacionSolicitada());
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("uno"))) << prompt.shown[0].text;
}

TEST_F(RaceWindow, ShutdownClosesTheLapCounterAndSavesTheSettings)
{
    testsupport::PtyPair pty;
    IniRicino(pty);
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(ArrancarConRicino(programa, pty));
    EsperarArranque();
    FrmMain->ETiempoSalidas->setText(QStringLiteral("7"));
    Ajustes.Carrera.Duracion = 420;
    FrmMain->close();
    EXPECT_FALSE(FrmMain->Contadores().ComPort1.IsOpen());
    EXPECT_TRUE(Log().contains(QStringLiteral("Puerto ") + pty.devicePath() + QStringLiteral(" cerrado")));
    EXPECT_TRUE(Log().contains(QStringLiteral("FINAL DE EVENTOS DE CARRERA")));
    platform::IniFile ini(dir.file(QStringLiteral("kolvar.ini")));
    EXPECT_EQ(ini.readInteger(QStringLiteral("CARRERA"), QStringLiteral("Duracion"), 0), 420);
    EXPECT_TRUE(ini.valueExists(QStringLiteral("CONFIGURACION"), QStringLiteral("PanelLogContainerWidth")));
}

TEST_F(RaceWindow, DesktopSessionCannotEndWhileARaceRuns)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EXPECT_TRUE(FrmMain->PuedeTerminarSesion());
    FrmMain->ContadorInicio = 1;
    EXPECT_FALSE(FrmMain->PuedeTerminarSesion());
    FrmMain->ContadorInicio = 0;
}

TEST_F(RaceWindow, HeaderClicksSortTheList)
{
    const QString fichero =
        Carrera("manager: KOLVAR\r\ncar: 1 -1 1 0 Carla\r\ncar: 2 -1 2 0 Ana\r\ncar: 3 -1 3 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    auto nombres = [] {
        QStringList n;
        for (const TCoche *c : FrmMain->ListaCoches())
            n << c->Nombre;
        return n;
    };
    FrmMain->LVCochesColumnClick(int(ColumnaCoche::Piloto));
    EXPECT_EQ(nombres(), (QStringList{"Ana", "Bea", "Carla"}));
    FrmMain->LVCochesColumnClick(int(ColumnaCoche::Piloto));
    EXPECT_EQ(nombres(), (QStringList{"Carla", "Bea", "Ana"}));
    FrmMain->MostrarColumnasClick(int(ColumnaCoche::Clase));
    EXPECT_EQ(FrmMain->LVCoches->columnWidth(int(ColumnaCoche::Clase)), 0);
}

TEST_F(RaceWindow, VerificationReportsDuplicateTransponders)
{
    const QString fichero = Carrera("manager: KOLVAR\r\ncar: 1 -1 77 0 Ana\r\ncar: 2 -1 77 0 Bea\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    ScriptedPrompt prompt;
    FrmMain->Verificar1Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral(" 2 coches con el mismo transponder"));
    EXPECT_TRUE(Log().contains(QStringLiteral("CONFLICTO DE TRANSPONDER CON : 2-Bea")));
    EXPECT_TRUE(CarListModel::Aviso(*FrmMain->ListaCoches()[0]));
}

TEST_F(RaceWindow, PastedEntriesAndDeletedCars)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("0\t3\tAna\n0\t1\tBea\n"));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    EXPECT_EQ(FrmMain->ListaCoches()[1]->Dorsal, 2);
    FrmMain->SeleccionarCocheBuscado(0);
    ScriptedPrompt prompt{platform::Button::Yes};
    FrmMain->Eliminar1Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("¿Desea eliminar al piloto \"1-Ana\"?"));
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    EXPECT_EQ(FrmMain->Configuracion().Coches.size(), 1);
    EXPECT_TRUE(Log().contains(QStringLiteral("Coche eliminado. [Ana]")));
}

TEST_F(RaceWindow, DetectorNoticesReachRaceControl)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    SonidoRegistrado sonido;
    RaceSound *antes = FrmMain->Sesion().Sonido;
    FrmMain->Sesion().Sonido = &sonido;
    platform::SendMessage(FrmMain, 0x404, 1234, 0);
    EXPECT_TRUE(Log().contains(QStringLiteral("Detector Detenido: 1234 ms. Funcionando")));
    EXPECT_TRUE(sonido.alarmas.isEmpty()) << "outside a race it only logs";

    FrmMain->Sesion().Reloj.Arrancar();
    platform::PostMessage(FrmMain, 0x402, 10000, 0);
    livetest::WaitUntil([] { return FrmMain->Sesion().Reloj.DesfaseMs != 0; });
    EXPECT_NEAR(FrmMain->Sesion().Reloj.DesfaseMs, 10000, 100) << "race time follows the detector's clock";

    ScriptedPrompt prompt;
    platform::SendMessage(FrmMain, 0x404, 5, 0);
    EXPECT_TRUE(sonido.alarmas.contains(6));
    EXPECT_TRUE(Log().contains(QStringLiteral("El sistema de detección se ha desconectado")));
    EXPECT_FALSE(FrmMain->CarreraIniciada()) << "the race ended";
    FrmMain->Sesion().Sonido = antes;
}

TEST_F(RaceWindow, KeyboardCountsLapsOfTheCarOfTheKey)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nmin_lap_time: 0\r\ncar: 1 -1 11 0 Ana\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    TCoche *ana = FrmMain->ListaCoches().value(0);
    ASSERT_NE(ana, nullptr);
    EXPECT_EQ(ana->Tecla, 112) << "F1 counts car 1";
    FrmMain->Sesion().Reloj.Arrancar();
    for (int i = 0; i < 3; ++i) {
        livetest::Settle(30);
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &f1);
    }
    EXPECT_GE(FrmMain->VueltasSesion().Count(), 2) << Log().join(QLatin1Char('|')).toStdString();
    EXPECT_GE(ana->NumVueltas(), 1);
    FrmMain->Sesion().Reloj.Detener();
}

TEST_F(RaceWindow, LanguageSwitchRetranslatesTheOpenWindow)
{
    dir.write(QStringLiteral("locale/en/LC_MESSAGES/kolvar.mo"),
              Catalogo({{QStringLiteral("Sin conexión"), QStringLiteral("Not connected")},
                        {QStringLiteral("Mostrar/Ocultar eventos"), QStringLiteral("Show/hide events")},
                        {QStringLiteral("Piloto"), QStringLiteral("Driver")}}));
    platform::SetCatalogueFolder(dir.file(QStringLiteral("locale")));
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    auto *eventos = FrmMain->ToolBar1->findChild<QAction *>(QStringLiteral("BtnMostrarEventos"));
    ASSERT_NE(eventos, nullptr);
    EXPECT_EQ(eventos->text(), QStringLiteral("Mostrar/Ocultar eventos"));
    auto *imprimir = FrmMain->ToolBar1->findChild<QAction *>(QStringLiteral("BtnImprimir"));
    ASSERT_NE(imprimir, nullptr);
    EXPECT_EQ(imprimir->toolTip(), QStringLiteral("Imprimir"));
    FrmMain->CambiarIdioma(QStringLiteral("en"));
    EXPECT_EQ(FrmMain->LabelContador->text(), QStringLiteral("Not connected"));
    EXPECT_EQ(eventos->text(), QStringLiteral("Show/hide events"));
    EXPECT_EQ(FrmMain->LVCoches->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Driver"));
    FrmMain->CambiarIdioma(QStringLiteral("es"));
    EXPECT_EQ(FrmMain->LabelContador->text(), QStringLiteral("Sin conexión"));
    platform::SetCatalogueFolder(QString());
}

TEST_F(RaceWindow, TimeToFinishThatIsNotANumberIsResetWithALogLine)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->ETiempoTerminar->setText(QStringLiteral("abc"));
    FrmMain->ETiempoTerminarChange();
    EXPECT_EQ(FrmMain->ETiempoTerminar->text(), QStringLiteral("0"));
    EXPECT_EQ(FrmMain->Configuracion().TimeToFinish, 0);
    EXPECT_TRUE(Log().contains(QStringLiteral("Error al editar parámetro")));
}

TEST_F(RaceWindow, ManualLapCorrectionsNeedASelectedCar)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("1\t1\tAna\n"));
    FrmMain->Aadirvuelta1Click();
    EXPECT_FALSE(FrmMain->Sesion().ModificacionesPendientes) << "no car selected";
    FrmMain->SeleccionarCocheBuscado(0);
    FrmMain->Restarvuelta1Click();
    EXPECT_EQ(FrmMain->ListaCoches()[0]->VueltasAjuste, -1);
    EXPECT_EQ(FrmMain->ListaCoches()[0]->NumVueltas(), -1);
    EXPECT_TRUE(FrmMain->Sesion().ModificacionesPendientes);
}

TEST_F(RaceWindow, SessionResetEmptiesTheListAndKeepsTheRaceParameters)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nduration: 600\r\nmin_lap_time: 9\r\ncar: 1 -1 1 0 Ana\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    {
        ScriptedPrompt no{platform::Button::No};
        EXPECT_FALSE(FrmMain->ReiniciarSesion());
        EXPECT_EQ(FrmMain->ListaCoches().size(), 1);
    }
    ScriptedPrompt si{platform::Button::Yes};
    EXPECT_TRUE(FrmMain->ReiniciarSesion());
    EXPECT_TRUE(FrmMain->ListaCoches().isEmpty());
    EXPECT_TRUE(FrmMain->Sesion().FicheroCarrera.isEmpty());
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().min_lap_time * 86400, 9);
    EXPECT_DOUBLE_EQ(FrmMain->Configuracion().duration * 86400, 600);
    EXPECT_EQ(FrmMain->Orden().Columna(), int(ColumnaCoche::Abr));
    EXPECT_TRUE(FrmMain->Orden().Ascendente());
}

TEST_F(RaceWindow, ARaceByLapsListsTheMostLapsFirst)
{
    const QString fichero = Carrera("manager: KOLVAR\r\nduration: 600\r\nmin_lap_time: 1\r\n"
                                    "car: 1 0 111 0 Ana\r\ncar: 2 0 222 0 Bea\r\ncar: 3 0 333 0 Cris\r\n");
    ProgramaKolvar programa({fichero}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    const TListaCoches &coches = FrmMain->ListaCoches();
    ASSERT_EQ(coches.size(), 3);
    for (TCoche *c : coches) {
        c->Vueltas = c->Numero == 2 ? 3 : c->Numero == 3 ? 2 : 1;
        c->TotalTiempo = c->Vueltas * 10.0 / 86400;
    }
    FrmMain->Sesion().Pantallas->OrdenarColumnas(int(ColumnaCoche::Vueltas), 7, false);
    EXPECT_EQ(FrmMain->Orden().Columna(), int(ColumnaCoche::Vueltas));
    EXPECT_FALSE(FrmMain->Orden().Ascendente());
    QList<int> orden;
    for (const TCoche *c : FrmMain->ListaCoches())
        orden << c->Numero;
    EXPECT_EQ(orden, (QList<int>{2, 3, 1}));
}
