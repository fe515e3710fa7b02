#include "IniFile.h"
#include "KolvarTest.h"
#include "ModalAnswer.h"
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
#include "uGlobal.h"
#include "uFrmMain.h"
#include "uFrmTxDebug.h"
#include "uLVLog.h"
#include "WindowMessages.h"
#include "uOpciones.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolBar>
#include <QTreeView>
#include <QtEndian>

#include <algorithm>
#include <functional>
#include <thread>

using namespace timing;
using testsupport::ModalAnswer;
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

    // A race of one car (Ana, counted with F1) loaded from its race file, started without a countdown.
    bool ArrancarCarrera(ProgramaKolvar &programa)
    {
        if (!programa.Arrancar())
            return false;
        FrmMain->Sesion().Param.CuentaAtras = QStringLiteral("0");
        return true;
    }
    QString CarreraDeAna()
    {
        return Carrera("manager: KOLVAR\r\ndescription: Final A\r\nmin_lap_time: 0\r\nduration: 600\r\n"
                       "car: 1 -1 11 0 Ana\r\n");
    }
    static bool EsperarReloj() { return livetest::WaitUntil([] { return FrmMain->CarreraIniciada(); }, 5000); }
    // Starts the loaded race from the toolbar, answering the start question with "Iniciar Carrera".
    static bool IniciarCarrera(ModalAnswer &dialogos)
    {
        dialogos.Click(QStringLiteral("BtnIniciar"));
        FrmMain->BtnInicio->trigger();
        return EsperarReloj();
    }
    static void Tecla(int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        livetest::Settle(30);
        QKeyEvent e(QEvent::KeyPress, tecla, mods);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &e);
    }
    static QColor ColorReloj() { return FrmMain->lCrono->palette().color(QPalette::Window); }
    static QColor Color(platform::TColor c) { return platform::ToQColor(c); }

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

TEST_F(RaceWindow, ToolbarRunsAPracticeThatPausesAndStops)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n0\t2\tBea\n"));
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    ScriptedPrompt prompt;
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoDetenido));
    EXPECT_FALSE(FrmMain->BtnPausa->isEnabled());
    FrmMain->BtnEntrenar->trigger();
    ASSERT_TRUE(EsperarReloj());
    EXPECT_FALSE(FrmMain->BtnEntrenar->isEnabled());
    EXPECT_TRUE(FrmMain->BtnPausa->isEnabled());
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoActivo));
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F1);
    const int vueltas = FrmMain->VueltasSesion().Count();
    EXPECT_GE(vueltas, 1);

    FrmMain->BtnPausa->trigger();
    EXPECT_TRUE(FrmMain->Sesion().EnPausa);
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoPausa));
    EXPECT_EQ(FrmMain->BtnPausa->text(), QStringLiteral("&Continuar"));
    Tecla(Qt::Key_F1);
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), vueltas) << "no lap while paused";
    EXPECT_TRUE(Log().contains(QStringLiteral("Vuelta no contada: la carrera está en pausa")))
        << "the operator is told why";

    FrmMain->BtnPausa->trigger();
    EXPECT_FALSE(FrmMain->Sesion().EnPausa);
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoActivo));
    Tecla(Qt::Key_F1);
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), vueltas + 1);

    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("¿Desea detener la carrera?"));
    EXPECT_FALSE(FrmMain->CarreraIniciada());
    EXPECT_EQ(ColorReloj(), Color(FrmMain->Esquema().CronoDetenido));
    EXPECT_TRUE(FrmMain->BtnEntrenar->isEnabled());
    EXPECT_FALSE(FrmMain->BtnPausa->isEnabled());
}

// A race that holds laps is started again: the start question decides, also on the key that starts without it.
TEST_F(RaceWindow, StartQuestionDecidesWhatBecomesOfTheLaps)
{
    struct Caso {
        const char *nombre;
        bool teclaSinPregunta;
        const char *boton;
        bool sesionEnCurso;
        bool vueltasGuardadas;
    };
    const Caso casos[] = {
        {"cancel", false, "BtnCancelar", false, true},
        {"continue", false, "BtnRelanzar", true, true},
        {"start anew", false, "BtnIniciar", true, false},
        {"Ctrl+Q asks too", true, "BtnCancelar", false, true},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ProgramaKolvar programa({CarreraDeAna()}, opciones());
        ASSERT_TRUE(ArrancarCarrera(programa));
        ScriptedPrompt prompt;
        ModalAnswer dialogos;
        ASSERT_TRUE(IniciarCarrera(dialogos));
        for (int i = 0; i < 3; ++i)
            Tecla(Qt::Key_F1);
        const int vueltas = FrmMain->VueltasSesion().Count();
        ASSERT_GE(vueltas, 2);
        const double ultima = FrmMain->VueltasSesion()[vueltas - 1]->TiempoTotal;
        prompt.answer(platform::Button::Yes);
        FrmMain->BtnInicio->trigger();
        ASSERT_FALSE(FrmMain->CarreraIniciada());
        ASSERT_EQ(FrmMain->VueltasSesion().Count(), vueltas) << "stopping keeps the laps";

        dialogos.Click(QString::fromLatin1(caso.boton), [](QDialog &d) {
            EXPECT_FALSE(d.findChild<QPushButton *>(QStringLiteral("BtnRelanzar"))->isHidden());
        });
        if (caso.teclaSinPregunta)
            Tecla(Qt::Key_Q, Qt::ControlModifier);
        else
            FrmMain->BtnInicio->trigger();
        EXPECT_EQ(dialogos.shown, (QStringList{QStringLiteral("FrmRelanzar"), QStringLiteral("FrmRelanzar")}));
        EXPECT_EQ(FrmMain->Sesion().SesionEnCurso, caso.sesionEnCurso);
        EXPECT_EQ(FrmMain->VueltasSesion().Count(), caso.vueltasGuardadas ? vueltas : 0);
        if (std::string(caso.boton) == "BtnRelanzar") {
            EXPECT_EQ(FrmMain->Sesion().Reloj.TiempoInicial, ultima) << "the clock goes on from the last lap";
        }
        if (FrmMain->Sesion().SesionEnCurso)
            FrmMain->FinalizarCarrera(true);
        delete FrmMain;
    }
}

TEST_F(RaceWindow, PracticeAfterARaceAsksBeforeTheLapsGo)
{
    ProgramaKolvar programa({CarreraDeAna()}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa));
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    ASSERT_TRUE(IniciarCarrera(dialogos));
    Tecla(Qt::Key_F1);
    Tecla(Qt::Key_F1);
    prompt.answer(platform::Button::Yes);
    FrmMain->BtnInicio->trigger();
    const int vueltas = FrmMain->VueltasSesion().Count();
    ASSERT_GE(vueltas, 1);
    dialogos.Click(QStringLiteral("BtnCancelar"), [](QDialog &d) {
        EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("BtnIniciar"))->text(), QStringLiteral("&Iniciar Entreno"));
    });
    FrmMain->BtnEntrenar->trigger();
    EXPECT_EQ(dialogos.shown.size(), 2);
    EXPECT_FALSE(FrmMain->Sesion().SesionEnCurso);
    EXPECT_EQ(FrmMain->VueltasSesion().Count(), vueltas);
}

TEST_F(RaceWindow, CarListRetiresAndPenalisesTheSelectedCar)
{
    ProgramaKolvar programa({CarreraDeAna()}, opciones());
    ASSERT_TRUE(ArrancarCarrera(programa));
    ScriptedPrompt prompt;
    ModalAnswer dialogos;
    ASSERT_TRUE(IniciarCarrera(dialogos));
    TCoche *ana = FrmMain->ListaCoches().value(0);
    ASSERT_NE(ana, nullptr);
    FrmMain->SeleccionarCocheBuscado(0);
    const TReglasMenuCoches reglas = FrmMain->PopupMenu1Popup();
    EXPECT_TRUE(reglas[std::size_t(EntradaMenuCoches::StopGo)].visible);
    EXPECT_TRUE(reglas[std::size_t(EntradaMenuCoches::DetenerCrono)].visible);

    dialogos.Then([](QDialog &d) {
        auto *b = d.findChild<QAbstractButton *>(QStringLiteral("Button1"));
        for (QAbstractButton *r : d.findChildren<QAbstractButton *>())
            if (r->text() == QStringLiteral("Salida anticipada"))
                r->click();
        b->click();
    });
    FrmMain->StopGo1Click();
    EXPECT_EQ(ana->ContadorStopGo, 1);
    EXPECT_TRUE(FrmMain->Sesion().ModificacionesPendientes);
    const QStringList log = Log();
    EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [](const QString &l) {
        return l.endsWith(QStringLiteral("Motivo: Salida anticipada."));
    }));

    dialogos.Click(QStringLiteral("Button2"));
    FrmMain->StopGo1Click();
    EXPECT_EQ(ana->ContadorStopGo, 1) << "a cancelled penalty counts nothing";

    prompt.answer(platform::Button::No);
    FrmMain->FinalizarPiloto1Click();
    EXPECT_FALSE(ana->Finalizado);
    prompt.answer(platform::Button::Yes);
    FrmMain->FinalizarPiloto1Click();
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("Desea retirar a Ana (1)"));
    EXPECT_TRUE(ana->Finalizado);
    EXPECT_TRUE(Log().contains(QStringLiteral("COCHE RETIRADO")));
}

TEST_F(RaceWindow, AssignDriverGivesTheUnregisteredCarsRaceToTheDriver)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n"));
    auto *noRegistrado = new TCoche;
    noRegistrado->IdPiloto = -1;
    noRegistrado->Transponder = QStringLiteral("77");
    noRegistrado->SetNombre(QStringLiteral("NO REGISTRADO 77"));
    noRegistrado->Vueltas = 3;
    FrmMain->AgregarCocheCarrera(noRegistrado);
    FrmMain->Sesion().EntrenamientoPorPiloto = false;
    ASSERT_EQ(FrmMain->ListaCoches().size(), 2);
    TCoche *ana = FrmMain->ListaCoches()[0]->Nombre == QStringLiteral("Ana") ? FrmMain->ListaCoches()[0]
                                                                             : FrmMain->ListaCoches()[1];
    FrmMain->SeleccionarCocheBuscado(FrmMain->ListaCoches().indexOf(noRegistrado));
    ASSERT_TRUE(FrmMain->PopupMenu1Popup()[std::size_t(EntradaMenuCoches::AsignarPiloto)].visible);
    ASSERT_EQ(FrmMain->MenuAsignarPiloto->actions().size(), 1);
    QAction *entrada = FrmMain->MenuAsignarPiloto->actions()[0];
    EXPECT_EQ(entrada->text(), QStringLiteral("Ana"));

    ScriptedPrompt prompt{platform::Button::No};
    entrada->trigger();
    EXPECT_EQ(prompt.shown.last().text, QStringLiteral("¿Asiganr datos de NO REGISTRADO 77 a Ana?"));
    EXPECT_EQ(FrmMain->ListaCoches().size(), 2) << "No changes nothing";

    prompt.answer(platform::Button::Yes);
    entrada->trigger();
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    EXPECT_EQ(FrmMain->ListaCoches()[0], ana);
    EXPECT_EQ(ana->Vueltas, 3);
    EXPECT_EQ(ana->Transponder, QStringLiteral("77"));
    EXPECT_TRUE(ana->TieneTransponder(QStringLiteral("1"), false)) << "the driver keeps the lane she had";
}

TEST_F(RaceWindow, PlusAndMinusButtonsChangeDurationAndLaps)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    struct Caso {
        const char *boton;
        QLineEdit *editor;
        const char *antes;
        const char *despues;
    };
    const Caso casos[] = {
        {"mashora", FrmMain->EHDuracion, "1", "2"},     {"menoshora", FrmMain->EHDuracion, "0", "0"},
        {"masmin", FrmMain->EMDuracion, "59", "0"},     {"menosmin", FrmMain->EMDuracion, "0", "59"},
        {"massec", FrmMain->ESDuracion, "x", "1"},      {"menossec", FrmMain->ESDuracion, "10", "9"},
        {"maslap", FrmMain->EVueltas, "20", "21"},      {"menoslap", FrmMain->EVueltas, "0", "0"},
    };
    for (const Caso &c : casos) {
        FrmMain->EHDuracion->setText(QStringLiteral("0"));
        FrmMain->EMDuracion->setText(QStringLiteral("0"));
        FrmMain->ESDuracion->setText(QStringLiteral("0"));
        c.editor->setText(QString::fromLatin1(c.antes));
        auto *boton = FrmMain->findChild<QPushButton *>(QString::fromLatin1(c.boton));
        ASSERT_NE(boton, nullptr) << c.boton;
        boton->click();
        EXPECT_EQ(c.editor->text(), QString::fromLatin1(c.despues)) << c.boton;
    }
    // The boxes' own change handlers apply what the buttons wrote.
    FrmMain->EMDuracion->setText(QStringLiteral("4"));
    FrmMain->findChild<QPushButton *>(QStringLiteral("masmin"))->click();
    EXPECT_EQ(TiempoAMs(FrmMain->Sesion().Duracion), 5 * 60000);
    FrmMain->EVueltas->setText(QStringLiteral("7"));
    FrmMain->findChild<QPushButton *>(QStringLiteral("maslap"))->click();
    EXPECT_EQ(FrmMain->Sesion().VueltasCarrera, 8);
}

namespace {

// What the operator can see change in the race window.
QStringList Huella()
{
    const TSesionCarrera &s = FrmMain->Sesion();
    QStringList h;
    h << QString::number(FrmLOG->Eventos().size()) << QString::number(s.SesionEnCurso) << QString::number(s.EnPausa)
      << QString::number(FrmMain->CarreraIniciada()) << QString::number(s.CocheEsperandoTransponder != nullptr)
      << QString::number(FrmMain->VueltasSesion().Count()) << QApplication::clipboard()->text()
      << QString::number(FrmMain->Panel3->isHidden()) << QString::number(FrmMain->PanelEventos->isHidden())
      << QString::number(FrmMain->findChild<QWidget *>(QStringLiteral("PanelVentanasConsola"))->isHidden())
      << QString::number(FrmMain->Silenciado) << QString::number(FrmMain->isMaximized())
      << QString::number(FrmTxDebug && FrmTxDebug->isVisible());
    const QWidget *buscar = FrmMain->findChild<QWidget *>(QStringLiteral("FrmBuscar"));
    h << QString::number(buscar && buscar->isVisible());
    for (int id = 0; id < NumeroColumnasLista; ++id)
        h << QString::number(FrmMain->Columnas().Ancho(id));
    for (const TCoche *c : FrmMain->ListaCoches())
        h << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                 .arg(c->Nombre)
                 .arg(c->PosicionSalida)
                 .arg(c->VueltasAjuste)
                 .arg(c->LeerVueltas)
                 .arg(c->Finalizado)
                 .arg(c->ContadorStopGo)
                 .arg(c->ReferenciaSalida);
    return h;
}

}  // namespace

// Every visible toolbar button, car-list entry and key of the race window does something the operator notices: a
// state of the window changes, a question or a dialog shows, or a log line is written.
TEST_F(RaceWindow, EveryVisibleEntryButtonAndKeyHasAnEffect)
{
    ProgramaKolvar programa({}, opciones());
    ASSERT_TRUE(programa.Arrancar());
    EsperarArranque();
    FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n0\t2\tBea\n0\t3\tCris\n"));
    FrmMain->Sesion().EntrenamientoPorPiloto = false;
    FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
    FrmMain->ETiempoMinimoChange();
    ScriptedPrompt prompt;
    ModalAnswer dialogos;  // every dialog is closed without a choice
    QStringList sinEfecto;
    // Each entry starts from the same state: start order Ana, Bea, Cris, listed the other way round, Bea selected.
    const auto preparar = [] {
        for (TCoche *c : FrmMain->Configuracion().Coches)
            c->PosicionSalida = c->Nombre == QStringLiteral("Ana") ? 1 : c->Nombre == QStringLiteral("Bea") ? 2 : 3;
        FrmMain->EstablecerOrden(int(ColumnaCoche::Piloto), false);
        FrmMain->AplicarOrden();
        for (int i = 0; i < FrmMain->ListaCoches().size(); ++i)
            if (FrmMain->ListaCoches()[i]->Nombre == QStringLiteral("Bea"))
                FrmMain->SeleccionarCocheBuscado(i);
        QApplication::clipboard()->clear();
    };
    const auto probar = [&](const QString &nombre, const std::function<void()> &accion) {
        preparar();
        for (int i = 0; i < 4; ++i)
            prompt.answer(platform::Button::No);
        const QStringList antes = Huella();
        const auto preguntas = prompt.shown.size();
        const auto ventanas = dialogos.shown.size();
        accion();
        livetest::Settle(30);
        if (Huella() == antes && prompt.shown.size() == preguntas && dialogos.shown.size() == ventanas)
            sinEfecto << nombre;
    };
    const auto menu = [&](const QString &estado) {
        preparar();
        FrmMain->PopupMenu1Popup();
        QList<QAction *> acciones = FrmMain->PopupMenu1->actions() + FrmMain->MenuMostrarColumnas->actions();
        for (QAction *a : acciones) {
            if (a->isSeparator() || a->menu() || !a->isVisible() || !a->isEnabled())
                continue;
            probar(estado + QLatin1Char(' ') + a->text(), [&] {
                preparar();
                FrmMain->PopupMenu1Popup();
                a->trigger();
            });
        }
    };
    const auto volverAReposo = [] {
        if (FrmMain->Sesion().SesionEnCurso)
            FrmMain->FinalizarCarrera(true);
        if (FrmTxDebug)
            FrmTxDebug->hide();
        if (QWidget *buscar = FrmMain->findChild<QWidget *>(QStringLiteral("FrmBuscar")))
            buscar->hide();
    };

    // Idle: the toolbar, the car list's menu and the keys.
    for (QAction *a : FrmMain->ToolBar1->actions()) {
        if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->objectName().isEmpty())
            continue;
        probar(a->objectName(), [a] { a->trigger(); });
        volverAReposo();
    }
    menu(QStringLiteral("idle"));
    struct TeclaCaso {
        const char *nombre;
        int tecla;
        Qt::KeyboardModifiers mods;
    };
    const TeclaCaso teclasReposo[] = {
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier},
        {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier},
        {"Ctrl+T", Qt::Key_T, Qt::ControlModifier},
        {"Delete", Qt::Key_Delete, Qt::NoModifier},
        {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier},
    };
    for (const TeclaCaso &t : teclasReposo) {
        probar(QString::fromLatin1(t.nombre), [&] {
            FrmMain->activateWindow();
            FrmMain->LVCoches->setFocus();
            RaceWindow::Tecla(t.tecla, t.mods);
        });
        volverAReposo();
    }

    // Running: a practice started from the toolbar, with laps.
    FrmMain->BtnEntrenar->trigger();
    ASSERT_TRUE(EsperarReloj());
    RaceWindow::Tecla(Qt::Key_F1);
    RaceWindow::Tecla(Qt::Key_F1);
    menu(QStringLiteral("running"));
    const TeclaCaso teclasCarrera[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier},
        {"Ctrl+Alt+T", Qt::Key_T, Qt::ControlModifier | Qt::AltModifier},
        {"Ctrl+P", Qt::Key_P, Qt::ControlModifier},
        {"Ctrl+P again", Qt::Key_P, Qt::ControlModifier},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier},
    };
    for (const TeclaCaso &t : teclasCarrera)
        probar(QString::fromLatin1(t.nombre), [&] { RaceWindow::Tecla(t.tecla, t.mods); });
    EXPECT_TRUE(sinEfecto.isEmpty()) << sinEfecto.join(QStringLiteral(", ")).toStdString();
    volverAReposo();
}
