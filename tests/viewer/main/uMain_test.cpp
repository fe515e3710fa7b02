#include "AjustesConexion.h"
#include "KolvarTestServer.h"
#include "uClienteKolvar.h"
#include "uServidor.h"
#include "ModalAnswer.h"
#include "IniFile.h"
#include "ProgramSignals.h"
#include "TerminationSignals.h"
#include "TextFile.h"
#include "main.h"
#include "uVistaVueltas.h"
#include "uFrmVideoBanner.h"
#include "EventLoopWait.h"
#include "ModalAnswer.h"
#include "uFrmTrackOptions.h"
#include "uFrmInputServer.h"
#include "uFrmLogonKolvar.h"
#include "Translate.h"
#include "WindowTexts.h"
#include "uTrackPath.h"
#include "uTrackSimulator.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QFontMetrics>

#include <csignal>

#include <gtest/gtest.h>

namespace viewer {
namespace {

class MainWindow : public ::testing::Test {
protected:
    OpcionesVisor Opciones() const
    {
        OpcionesVisor o;
        o.carpetaAjustes = dir.path();
        return o;
    }
    QString Fichero(const QString &nombre) const
    {
        const QString f = dir.filePath(nombre);
        platform::SaveUnicodeLines(
            f, {QStringLiteral("3\tAna                 \t1\t00:00:10.000\t00:10.000\tA\tRnk 1"), QStringLiteral("-1")});
        return f;
    }
    QTemporaryDir dir;
};

TEST_F(MainWindow, KioskConnectsToTheGivenServerAndHidesWhatOpensAnythingElse)
{
    struct Caso {
        const char *parametro;
        const char *host;
        quint16 puerto;
    };
    const Caso casos[] = {{"pista", "pista", 5000}, {"pista:6000", "pista", 6000}, {":6000", "localhost", 6000}};
    for (const Caso &c : casos) {
        TFrmMain w(Opciones());
        w.ProcesarLineaComandos({QStringLiteral("-c"), QString::fromUtf8(c.parametro)});
        ASSERT_EQ(w.Ventanas().size(), 1) << c.parametro;
        const TFrmListaVueltas &v = *w.Ventanas().first();
        EXPECT_EQ(v.Host(), QString::fromUtf8(c.host));
        EXPECT_EQ(v.Puerto(), c.puerto);
        EXPECT_TRUE(v.AutoReconexion);
        EXPECT_TRUE(w.Quiosco());
        EXPECT_FALSE(w.acceptDrops());
        EXPECT_FALSE(w.Ventana1->menuAction()->isVisible());
        for (const QAction *a : {w.Abrir1, w.CerrarTodo1, w.ConectarKolvar1, w.ConectarDSRouter1})
            EXPECT_FALSE(a->isVisible());
        EXPECT_TRUE(w.Salir1->isVisible());
    }
}

TEST_F(MainWindow, EachFileOnTheCommandLineOpensItsOwnWindow)
{
    struct Caso {
        QStringList ficheros;
        int ventanas;
    };
    const Caso casos[] = {{{}, 0},
                          {{Fichero(QStringLiteral("a.dat"))}, 1},
                          {{Fichero(QStringLiteral("a.dat")), Fichero(QStringLiteral("b.dat"))}, 2}};
    for (const Caso &c : casos) {
        TFrmMain w(Opciones());
        w.ProcesarLineaComandos(c.ficheros);
        EXPECT_EQ(w.Ventanas().size(), c.ventanas);
        EXPECT_TRUE(w.acceptDrops());
        EXPECT_TRUE(w.Ventana1->menuAction()->isVisible());
        for (TFrmListaVueltas *v : w.Ventanas())
            EXPECT_EQ(v->Sesion().Coches().Count(), 1);
    }
}

// The window opens maximised, so the window manager keeps its title bar and close button on the screen.
TEST_F(MainWindow, OpensMaximisedWithinTheScreen)
{
    TFrmMain w(Opciones());
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindow, BannerIsEnabledOnlyWithALapWindow)
{
    TFrmMain w(Opciones());
    w.ActualizarMenus();
    EXPECT_FALSE(w.Banner1->isEnabled());
    w.AbrirDatos(Fichero(QStringLiteral("a.dat")));
    EXPECT_TRUE(w.Banner1->isEnabled());
    w.CerrarTodo1Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.Ventanas().isEmpty());
}

// In file view "&Banner" opens the banner in the workspace, below the menu bar (it opened over the menu bar); moved,
// it stays where it was put when it is shown again.
TEST_F(MainWindow, TheBannerOpensBelowTheMenuBarAndStaysWhereItIsMoved)
{
    TFrmMain w(Opciones());
    w.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w.isVisible() && w.Mdi()->height() > 0; }));
    TFrmListaVueltas *v = w.AbrirDatos(Fichero(QStringLiteral("a.dat")));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->Banner(), nullptr);
    w.Banner1Click();
    ASSERT_TRUE(v->Banner()->isVisible());
    const QRect area(w.Mdi()->mapToGlobal(QPoint(0, 0)), w.Mdi()->size());
    EXPECT_GE(v->Banner()->y(), w.menuBar()->mapToGlobal(QPoint(0, w.menuBar()->height())).y());
    EXPECT_EQ(v->Banner()->pos(), area.topLeft());

    v->Banner()->move(area.topLeft() + QPoint(40, 200));
    w.Banner1Click();
    EXPECT_FALSE(v->Banner()->isVisible());
    w.Banner1Click();
    EXPECT_EQ(v->Banner()->pos(), area.topLeft() + QPoint(40, 200));
}

// "&Pista de la carrera ..." reaches a lap window's replay options before any track has come, and a track file
// chosen there shows the replay.
TEST_F(MainWindow, ALocalTrackFileCanBeChosenBeforeAnyTrackHasCome)
{
    TFrmMain w(Opciones());
    w.ActualizarMenus();
    EXPECT_FALSE(w.Pista1->isEnabled()) << "no lap window";
    TFrmListaVueltas *v = w.AbrirDatos(Fichero(QStringLiteral("a.dat")));
    ASSERT_NE(v, nullptr);
    w.ActualizarMenus();
    ASSERT_TRUE(w.Pista1->isEnabled());
    ASSERT_FALSE(v->PistaCargada());
    EXPECT_TRUE(v->PanelTrack->isHidden());

    QImage imagen(QSize(600, 200), QImage::Format_RGB32);
    imagen.fill(Qt::gray);
    ASSERT_TRUE(imagen.save(dir.filePath(QStringLiteral("oval.bmp")), "BMP"));
    timing::TTrackPoint a, b;
    a.x = a.y = b.y = 100;
    b.x = 500;
    b.segmentLength = b.cumulativeLength = 400;
    platform::SaveTextLines(dir.filePath(QStringLiteral("oval.kts")),
                            {TTrackSimulator::Signature, QStringLiteral("oval.bmp"), timing::DoubleToHex(600),
                             timing::DoubleToHex(200), QStringLiteral("2"), a.ToHex(), b.ToHex()},
                            platform::TextEncoding::Windows1252);
    testsupport::ModalAnswer dialogos;
    dialogos.Then([this](QDialog &d) {
        // As the file the operator picks with "...".
        static_cast<TFrmTrackOptions &>(d).CargarFichero(dir.filePath(QStringLiteral("oval.kts")));
        d.accept();
    });
    w.Pista1->trigger();
    EXPECT_EQ(dialogos.shown, QStringList{QStringLiteral("FrmTrackOptions")});
    EXPECT_TRUE(v->PistaCargada());
    EXPECT_FALSE(v->PanelTrack->isHidden());
}

// The server dialog names a track for a timing program's race only: a DS Router's race has no replay.
TEST_F(MainWindow, OnlyATimingProgramsConnectionAsksForATrack)
{
    TFrmMain w(Opciones());
    QList<bool> pista;
    testsupport::ModalAnswer dialogos;
    const auto mirar = [&pista](QDialog &d) {
        pista << !static_cast<TfrmInputServer &>(d).EURLTrack->isHidden();
        pista << !static_cast<TfrmInputServer &>(d).BtnExplorarPista->isHidden();
        d.reject();
    };
    dialogos.Then(mirar);
    dialogos.Then(mirar);
    w.ConectarKolvar1Click();
    w.ConectarDSRouter1Click();
    EXPECT_EQ(pista, (QList<bool>{true, true, false, false}));
    EXPECT_TRUE(w.Ventanas().isEmpty()) << "cancelled";
}

TEST_F(MainWindow, LogonPairIsASettingWithTheDefaultViewerPairAndAScrambledPassword)
{
    const QString ini = dir.filePath(QStringLiteral("miradex.ini"));
    const AjustesConexion defecto = AjustesConexion::Cargar(ini);
    EXPECT_EQ(defecto.Usuario, QStringLiteral("Dravu"));
    EXPECT_EQ(defecto.Password, QStringLiteral("tamvilo"));
    {
        platform::IniFile f(ini);
        EXPECT_TRUE(f.readString(QStringLiteral("CONEXION"), QStringLiteral("Password")).startsWith("{kvs}"));
        f.writeString(QStringLiteral("CONEXION"), QStringLiteral("Usuario"), QStringLiteral("Juez"));
        f.writeString(QStringLiteral("CONEXION"), QStringLiteral("Password"), QStringLiteral("clave en claro"));
    }
    const AjustesConexion propia = AjustesConexion::Cargar(ini);
    EXPECT_EQ(propia.Usuario, QStringLiteral("Juez"));
    EXPECT_EQ(propia.Password, QStringLiteral("clave en claro"));
    const platform::IniFile f(ini);
    const QString guardada = f.readString(QStringLiteral("CONEXION"), QStringLiteral("Password"));
    EXPECT_TRUE(guardada.startsWith("{kvs}"));
    EXPECT_FALSE(guardada.contains(QStringLiteral("claro")));
    EXPECT_EQ(AjustesConexion::Cargar(ini).Password, QStringLiteral("clave en claro"));
    EXPECT_EQ(AjustesConexion::Descifrar(QStringLiteral("{kvs}zz")), QStringLiteral("{kvs}zz"));
}

// The logon dialog shows its caption whole in every language, beside the frame's icon and buttons (room for four
// of them, a bold caption as window frames draw it).
TEST(LogonDialog, ItsCaptionShowsWholeInEveryLanguage)
{
    const auto fuente = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    QStringList idiomas = testsupport::BuiltInLanguages();
    idiomas << QStringLiteral("es");
    for (const QString &idioma : idiomas) {
        ASSERT_TRUE(platform::SetLanguage(idioma));
        TfrmLogonKolvar d(AjustesConexion{}, platform::Tr("Kolvar rechazó el usuario o la contraseña"));
        d.show();
        QFont negrita = d.font();
        negrita.setBold(true);
        const int marco = 4 * 24;
        EXPECT_GE(d.width(), QFontMetrics(negrita).horizontalAdvance(d.windowTitle()) + marco)
            << idioma.toStdString() << ": " << d.windowTitle().toStdString();
    }
}

// A kiosk whose stored logon the timing program refuses asks for another pair; the pair typed is kept scrambled
// and the kiosk connects with it and follows the timing program again. The tools menu asks for it too.
TEST_F(MainWindow, ARefusedKioskAsksForTheLogonKeepsItAndConnectsWithIt)
{
    kolvartest::ScriptedServer servidor;
    TFrmMain w(Opciones());
    testsupport::ModalAnswer respuestas;
    QString motivo;
    respuestas.Then([&](QDialog &d) {
        motivo = d.findChild<QLabel *>(QStringLiteral("lMotivo"))->text();
        d.findChild<QLineEdit *>(QStringLiteral("EUsuario"))->setText(QStringLiteral("Juez"));
        d.findChild<QLineEdit *>(QStringLiteral("EPassword"))->setText(QStringLiteral("nueva clave"));
        d.findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
    });
    w.ProcesarLineaComandos({QStringLiteral("-c"), QStringLiteral("127.0.0.1:%1").arg(servidor.Port())});
    ASSERT_EQ(w.Ventanas().size(), 1);
    TFrmListaVueltas &v = *w.Ventanas().first();
    EXPECT_TRUE(w.UsuarioKolvar1->isVisible());
    ASSERT_TRUE(testsupport::WaitUntil([&] { return servidor.Accepted() && !servidor.received.isEmpty(); }, 5000));
    EXPECT_TRUE(servidor.received.contains(kolvartest::Utf16(QStringLiteral("Dravu"))));
    QTcpSocket *primera = servidor.socket;
    servidor.received.clear();
    // What the timing program answers to a refused logon: the protocol's word, which the reader is not shown.
    servidor.Send(timing::ProtocoloRemoto::RespuestaLogon(0, QStringLiteral("ERROR")).binario);

    ASSERT_TRUE(testsupport::WaitUntil([&] { return servidor.socket != primera && !servidor.received.isEmpty(); }, 5000))
        << v.windowTitle().toStdString();
    EXPECT_EQ(respuestas.shown, QStringList{QStringLiteral("frmLogonKolvar")});
    EXPECT_EQ(motivo, QStringLiteral("Kolvar rechazó el usuario o la contraseña"));
    EXPECT_TRUE(servidor.received.contains(kolvartest::Utf16(QStringLiteral("Juez"))));
    EXPECT_TRUE(servidor.received.contains(kolvartest::Utf16(QStringLiteral("nueva clave"))));
    servidor.Send(timing::ProtocoloRemoto::RespuestaLogon(1, QStringLiteral("OK")).binario);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return v.windowTitle() == QStringLiteral("Conectado a Kolvar"); }, 5000))
        << v.windowTitle().toStdString();
    EXPECT_TRUE(v.AutoReconexion) << "a kiosk keeps reconnecting";

    const QString ini = dir.filePath(QStringLiteral("miradex.ini"));
    const QString guardada = platform::IniFile(ini).readString(QStringLiteral("CONEXION"), QStringLiteral("Password"));
    EXPECT_TRUE(guardada.startsWith(QStringLiteral("{kvs}")));
    EXPECT_FALSE(guardada.contains(QStringLiteral("nueva")));
    EXPECT_EQ(AjustesConexion::Cargar(ini).Usuario, QStringLiteral("Juez"));
    EXPECT_EQ(AjustesConexion::Cargar(ini).Password, QStringLiteral("nueva clave"));

    // From the menu, with nothing refused: shown as stored, kept, and the connected window left alone.
    QStringList mostrado;
    respuestas.Then([&](QDialog &d) {
        mostrado << d.findChild<QLineEdit *>(QStringLiteral("EUsuario"))->text()
                 << d.findChild<QLineEdit *>(QStringLiteral("EPassword"))->text();
        d.findChild<QLineEdit *>(QStringLiteral("EUsuario"))->setText(QStringLiteral("Otro"));
        d.findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
    });
    QTcpSocket *segunda = servidor.socket;
    w.UsuarioKolvar1Click();
    EXPECT_EQ(mostrado, (QStringList{QStringLiteral("Juez"), QStringLiteral("nueva clave")}));
    EXPECT_EQ(AjustesConexion::Cargar(ini).Usuario, QStringLiteral("Otro"));
    EXPECT_EQ(servidor.socket, segunda);
    EXPECT_TRUE(v.Conectado());
}

// The DS Router command asks for the router alone: a router's race has no track replay, so its dialog shows no track
// address that it would ignore. Cancelling opens no window.
TEST_F(MainWindow, TheRouterDialogAsksForNoTrackAddress)
{
    TFrmMain w(Opciones());
    testsupport::ModalAnswer respuestas;
    QList<bool> direccion;
    auto mirar = [&](QDialog &d) { direccion << d.findChild<QLineEdit *>(QStringLiteral("EURLTrack"))->isVisibleTo(&d); };
    respuestas.Click(QStringLiteral("BtnCancelar"), mirar);
    w.ConectarDSRouter1Click();
    respuestas.Click(QStringLiteral("BtnCancelar"), mirar);
    w.ConectarKolvar1Click();
    EXPECT_EQ(direccion, (QList<bool>{false, true}));
    EXPECT_TRUE(w.Ventanas().isEmpty());
}

}  // namespace
}  // namespace viewer

namespace viewer {
namespace {

// SIGTERM or SIGINT while the viewer follows a race it has not seen end: the window closes as "&Salir" does and the
// recording of the race, kept in memory until then, is written with every lap seen.
TEST_F(MainWindow, ATerminationSignalKeepsTheRecordingOfTheRaceFollowed)
{
    for (const int senal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(senal);
        const QString datos = dir.filePath(QStringLiteral("Datos"));
        QDir(datos).removeRecursively();
        kolvartest::ScriptedServer servidor;
        TFrmMain w(Opciones());
        w.show();
        w.ProcesarLineaComandos({QStringLiteral("-c"), QStringLiteral("127.0.0.1:%1").arg(servidor.Port())});
        ASSERT_EQ(w.Ventanas().size(), 1);
        LapSession &s = w.Ventanas().first()->Sesion();
        s.modo = LapSession::Kolvar;
        s.Estado({}, {QStringLiteral("4\t1\tAna"), QStringLiteral("6\t2\tBea")}, {});
        s.IniciarSesion(QStringLiteral("Final A"), false);
        for (const char *linea : {"4\tAna                 \t1\t00:00:10.000\t00:10.000\tA\tRnk 1",
                                  "6\tBea                 \t1\t00:00:10.500\t00:10.500\tA\tRnk 1",
                                  "4\tAna                 \t2\t00:00:19.800\t00:09.800\tA\tRnk 1"})
            s.Vuelta(QString::fromUtf8(linea));
        platform::TerminationSignals senales;
        senales.CloseOnRequest(&w);
        std::raise(senal);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !w.isVisible(); }, 5000));
        const QStringList grabaciones = QDir(datos).entryList({QStringLiteral("Kolvar-Final A-*.dat")}, QDir::Files);
        ASSERT_EQ(grabaciones.size(), 1) << QDir(datos).entryList().join(QLatin1Char(' ')).toStdString();
        const QStringList lineas = platform::LoadTextLines(QDir(datos).filePath(grabaciones[0]));
        ASSERT_GE(lineas.size(), 4);
        EXPECT_EQ(lineas.indexOf(QStringLiteral("-1")), 3) << "the three laps seen, then the standings";
        EXPECT_TRUE(w.Ventanas().isEmpty());
    }
}

}  // namespace
}  // namespace viewer

namespace {

// The viewer program ends normally on either signal, sent by its process id (the recording it keeps is written by
// its window's close, above).
TEST(ViewerProgram, EndsNormallyOnATerminationSignal)
{
    for (const int senal : {SIGTERM, SIGINT}) {
        const testsupport::SignalledEnd fin = testsupport::EndBySignal(QStringLiteral(MIRADEX_PATH), {}, senal);
        EXPECT_TRUE(fin.caught) << senal << " " << fin.errors.toStdString();
        EXPECT_TRUE(fin.ended) << senal;
        EXPECT_EQ(fin.exitCode, 0) << senal;
    }
}

}  // namespace
