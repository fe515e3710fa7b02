// The monitor driven by race control with a hand-driven clock: lamps, clock states, the classification, and the
// window's placing on faked screens.

#include "EventLoopWait.h"
#include "MonitorCarrera.h"
#include "RaceTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>

#include <array>
#include <functional>


using namespace racetest;

namespace {

class MonitorEnCarrera : public Carrera {
protected:
    MonitorEnCarrera() : contexto(c->S), monitor(&contexto), pm(monitor, c->S)
    {
        c->S.Pantallas = &pm;
        monitor.resize(1280, 800);
        monitor.show();
        monitor.AsignarLista(&c->S.Config.Coches);
        monitor.AplicarColumnas(Ajustes.Monitor);
    }
    ~MonitorEnCarrera() override { monitor.hide(); }

    // Ana, Bea and Cris in a 5-minute race, each past the line once.
    std::array<TCoche *, 3> TresCochesEnCarrera()
    {
        const std::array<TCoche *, 3> coches{Coche(1, QStringLiteral("A1"), QStringLiteral("Ana")),
                                             Coche(2, QStringLiteral("B2"), QStringLiteral("Bea")),
                                             Coche(3, QStringLiteral("C3"), QStringLiteral("Cris"))};
        c->ETiempoMinimoChange(3);
        Empezar(false, S(300));
        Paso(QStringLiteral("A1"), 2000);
        Paso(QStringLiteral("B2"), 2100);
        Paso(QStringLiteral("C3"), 2200);
        return coches;
    }

    // Cris, Bea and Ana pass again, in that order, with the window's work between two passings.
    void PasanLosTres()
    {
        Paso(QStringLiteral("C3"), 11000);
        QCoreApplication::processEvents();
        Paso(QStringLiteral("B2"), 11500);
        QCoreApplication::processEvents();
        Paso(QStringLiteral("A1"), 12000);
    }

    // The colour in the middle of the clock picture's left part, away from its text.
    QColor ColorReloj()
    {
        const QImage img = monitor.PanelCrono()->grab().toImage();
        const QRect r = monitor.RectReloj();
        return img.pixelColor(r.left() + 6, r.center().y());
    }

    ContextoSesion contexto;
    TFrmMonitor monitor;
    PantallasMonitor pm;
};

QList<bool> Lamparas(const TFrmMonitor &m)
{
    QList<bool> l;
    for (int k = 1; k <= 5; ++k)
        l << m.Lampara(k);
    return l;
}

}  // namespace

TEST_F(MonitorEnCarrera, LampsFollowTheCountdownAndTheClockItsStates)
{
    Coche(1, QStringLiteral("A1"), QStringLiteral("Ana"));
    Coche(2, QStringLiteral("B2"), QStringLiteral("Bea"));
    c->S.Param.CuentaAtras = QStringLiteral("6");
    c->S.TipoDuracion = 0;
    c->AsignarDuracion(S(300));
    c->S.FicheroCarrera = carpeta.file(QStringLiteral("x"));
    c->Preparacion.PrepararCarrera(false, true, false);
    EXPECT_TRUE(monitor.SemaforoVisible());
    EXPECT_EQ(monitor.VistaCrono(), CronoSemaforo);
    EXPECT_EQ(TFrmMonitor::BitmapCrono(monitor.VistaCrono()), QStringLiteral("CronoRojo"));
    const QColor rojo = ColorReloj();
    EXPECT_GT(rojo.red(), 2 * rojo.blue());
    EXPECT_EQ(Lamparas(monitor), (QList<bool>{false, false, false, false, false}));  // 6: none yet
    const QList<QList<bool>> esperadas = {
        {true, false, false, false, false},  // 5
        {true, true, false, false, false},   // 4
        {true, true, true, false, false},    // 3
        {true, true, true, true, false},     // 2
        {true, true, true, true, true},      // 1
    };
    for (const QList<bool> &e : esperadas) {
        Segundo();
        EXPECT_EQ(Lamparas(monitor), e) << c->S.CuentaAtras;
        EXPECT_TRUE(monitor.SemaforoVisible());
    }
    Segundo();  // the start
    ASSERT_TRUE(c->S.CarreraIniciada());
    Segundo();
    EXPECT_FALSE(monitor.SemaforoVisible());
    EXPECT_EQ(monitor.VistaCrono(), CronoEnMarcha);
    const QColor azul = ColorReloj();
    EXPECT_GT(azul.blue(), 2 * azul.red());
    EXPECT_FALSE(monitor.TextoReloj().isEmpty());

    c->Control.BtnPausaClick();
    EXPECT_EQ(monitor.VistaCrono(), CronoPausado);
    const QColor verde = ColorReloj();
    EXPECT_GT(verde.green(), 2 * verde.red());
    EXPECT_GT(verde.green(), 2 * verde.blue());
}

TEST_F(MonitorEnCarrera, TheRowsFollowTheClassification)
{
    const auto [ana, bea, cris] = TresCochesEnCarrera();
    Paso(QStringLiteral("C3"), 12000);
    Paso(QStringLiteral("A1"), 13000);
    Paso(QStringLiteral("C3"), 21000);
    Paso(QStringLiteral("B2"), 22000);
    ASSERT_EQ(cris->Vueltas, 2);
    c->Clasificacion.ActualizarClasificacion();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !monitor.RepintadoPendiente(); }));  // the next frame
    const QList<TCoche *> pintados = monitor.Clasificacion().CochesPintados();
    ASSERT_EQ(pintados.size(), 3);
    EXPECT_EQ(pintados, (QList<TCoche *>{cris, ana, bea}));
    EXPECT_EQ(pintados, QList<TCoche *>(c->S.Config.Coches.begin(), c->S.Config.Coches.end()));
    TPanelInformacion &p = monitor.Clasificacion();
    // Every column but the flag, the photo and the side lists' mark shows by default.
    for (int col = 1; col <= TPanelInformacion::NumColumnas; ++col)
        EXPECT_EQ(p.ColumnaN(col).visible, col != 17 && col != 5 && col != 7) << col;
    EXPECT_EQ(p.TextoCelda(*cris, 1), QStringLiteral("1"));
    EXPECT_EQ(p.TextoCelda(*cris, 6), cris->Nombre);
    EXPECT_EQ(p.TextoCelda(*cris, 8), QStringLiteral("2"));
    EXPECT_EQ(p.TextoCelda(*ana, 1), QStringLiteral("2"));
    EXPECT_EQ(p.TextoCelda(*bea, 8), QStringLiteral("1"));
    EXPECT_FALSE(p.TextoCelda(*cris, 13).isEmpty());
    // The last passing fades.
    EXPECT_EQ(c->S.UltimoCoche, nullptr);
    EXPECT_GT(bea->Destello, 0);
}

// Passings that come together (faster than the screen shows them) repaint the rows once, at the next frame, in the
// classification's order; every car that passed gets its fading frame, not only the last one.
TEST_F(MonitorEnCarrera, PassingsOfOneFramePaintTheRowsOnceAndEveryCarFlashes)
{
    const auto [ana, bea, cris] = TresCochesEnCarrera();
    TPanelInformacion &p = monitor.Clasificacion();
    // The side list shown for the first time makes room for itself, and the rows repaint at their new size: all of
    // that is over before the passings.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !monitor.RepintadoPendiente() && !monitor.TopPendiente(); }));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !monitor.RepintadoPendiente(); }));
    // A long frame, so that every passing below surely falls within it however slow the machine.
    p.SetIntervaloFrame(1000);
    int pintadas = 0;
    const std::function<void()> vista = p.Cambiado;
    p.Cambiado = [&] {
        ++pintadas;
        vista();
    };
    for (TCoche *coche : {ana, bea, cris})
        coche->Destello = 0;
    PasanLosTres();
    EXPECT_EQ(pintadas, 0);
    EXPECT_TRUE(monitor.RepintadoPendiente());
    // The fade steps ask for the next frames: only the first is looked at.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pintadas > 0; }));
    EXPECT_EQ(pintadas, 1);
    EXPECT_EQ(p.CochesPintados(), (QList<TCoche *>{cris, bea, ana}));
    EXPECT_EQ(p.CochesPintados(), QList<TCoche *>(c->S.Config.Coches.begin(), c->S.Config.Coches.end()));
    for (TCoche *coche : {ana, bea, cris})
        EXPECT_GT(coche->Destello, 0) << coche->Nombre.toStdString();
    EXPECT_EQ(c->S.UltimoCoche, nullptr);
    // A repaint asked for directly runs at once and leaves nothing for the frame.
    Paso(QStringLiteral("C3"), 20000);
    const int antes = pintadas;
    monitor.Repintar();
    EXPECT_EQ(pintadas, antes + 1);
    EXPECT_FALSE(monitor.RepintadoPendiente());
    QCoreApplication::processEvents();
    EXPECT_EQ(pintadas, antes + 1);
}

// A monitor that is not shown paints neither its rows nor its side list at the frames of the passings; shown
// again, it paints them once, as the race stands then.
TEST_F(MonitorEnCarrera, AMonitorNotShownPaintsWhenItIsShownAgain)
{
    const auto [ana, bea, cris] = TresCochesEnCarrera();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !monitor.RepintadoPendiente() && !monitor.TopPendiente(); }));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !monitor.RepintadoPendiente(); }));
    ASSERT_TRUE(monitor.TopVisible());
    TPanelInformacion &p = monitor.Clasificacion();
    TPanelInformacion &top = monitor.PanelTopVisible();
    int pintadas = 0, pintadasTop = 0;
    const std::function<void()> vista = p.Cambiado, vistaTop = top.Cambiado;
    p.Cambiado = [&] {
        ++pintadas;
        vista();
    };
    top.Cambiado = [&] {
        ++pintadasTop;
        vistaTop();
    };
    monitor.hide();
    PasanLosTres();
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 5 * platform::SiguienteFrame::IntervaloMs)
        QCoreApplication::processEvents();
    EXPECT_EQ(pintadas, 0);
    EXPECT_EQ(pintadasTop, 0);
    EXPECT_TRUE(monitor.RepintadoPendiente());
    EXPECT_TRUE(monitor.TopPendiente());
    monitor.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pintadas > 0 && pintadasTop > 0; }));
    EXPECT_EQ(p.CochesPintados(), (QList<TCoche *>{cris, bea, ana}));
    EXPECT_EQ(top.CochesPintados().size(), 3);
    EXPECT_FALSE(monitor.TopPendiente());
}

// Passings made while the monitor is not shown leave no fading frame on screen once it is shown again: when its
// animations are over, the rows are those of a panel with no passing to show.
TEST_F(MonitorEnCarrera, PassingsWhileTheMonitorIsClosedLeaveNoFrameOnceItOpens)
{
    const auto [ana, bea, cris] = TresCochesEnCarrera();
    TPanelInformacion &p = monitor.Clasificacion();
    const auto quieto = [&] { return !p.AnimacionActiva() && !monitor.RepintadoPendiente() && !monitor.TopPendiente(); };
    ASSERT_TRUE(testsupport::WaitUntil(quieto));
    monitor.hide();
    PasanLosTres();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !p.AnimacionActiva(); }));
    int pintadas = 0;
    const std::function<void()> vista = p.Cambiado;
    p.Cambiado = [&] {
        ++pintadas;
        vista();
    };
    monitor.show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return pintadas > 0 && quieto(); }));
    for (TCoche *coche : {ana, bea, cris})
        EXPECT_EQ(coche->Destello, 0) << coche->Nombre.toStdString();
    const QImage mostrada = p.Componer();
    for (TCoche *coche : {ana, bea, cris})
        coche->Destello = 0;
    monitor.Repintar();
    EXPECT_TRUE(mostrada == p.Componer()) << "a frame is left on the rows";
}

// The view shows the panel as it is composed, over the whole view and over parts of it that start and end
// anywhere.
TEST_F(MonitorEnCarrera, TheViewShowsThePanelAsComposed)
{
    TresCochesEnCarrera();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !monitor.RepintadoPendiente() && !monitor.TopPendiente(); }));
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !monitor.RepintadoPendiente(); }));
    auto *vista = monitor.findChild<QWidget *>(QStringLiteral("ImageClasificacion"));
    ASSERT_NE(vista, nullptr);
    ASSERT_GT(vista->height(), 200);
    const QImage esperada = monitor.Clasificacion().Componer().convertToFormat(QImage::Format_RGB32);
    const int w = vista->width(), h = vista->height();
    for (const QRect &parte : {vista->rect(), QRect(13, 37, w / 2, 265), QRect(0, h - 30, w, 30), QRect(5, 50, 40, 1)}) {
        // The view alone: the lamps and labels over it are widgets of their own.
        QImage vista_(parte.size(), QImage::Format_RGB32);
        vista->render(&vista_, QPoint(), QRegion(parte), {});
        EXPECT_EQ(vista_, esperada.copy(parte)) << parte.x() << "," << parte.y() << " " << parte.width() << "x"
                                               << parte.height();
    }
}

TEST_F(MonitorEnCarrera, LeMansShowsTheIntervalColumnWhenTheSettingSaysSo)
{
    struct Caso {
        bool leMans, mostrarDiferencias, diferencia, visible;
    };
    for (const Caso &k : {Caso{true, true, false, true}, Caso{true, false, false, false}, Caso{false, true, false, false},
                          Caso{false, false, true, true}}) {
        c->S.LeMans = k.leMans;
        Ajustes.Pantalla.MostrarDiferenciaTiempos = k.mostrarDiferencias;
        Ajustes.Monitor.Diferencia = k.diferencia;
        monitor.Enlace.leMans = [&] { return c->S.LeMans; };
        monitor.AplicarColumnas(Ajustes.Monitor);
        EXPECT_EQ(monitor.Clasificacion().ColumnaN(10).visible, k.visible);
        EXPECT_TRUE(monitor.Clasificacion().ColumnaN(8).visible);
        monitor.Clasificacion().MostrarColumna(10, !k.visible);
        monitor.ActualizarColumnaDiferencia(k.mostrarDiferencias);
        EXPECT_EQ(monitor.Clasificacion().ColumnaN(10).visible, k.visible);
    }
}

TEST(Monitor, FullScreenOnAMissingScreenFallsBackToTheSecondScreenWindowed)
{
    TFrmMonitor m;
    const QList<QRect> pantallas{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    m.Pantallas = [&] { return pantallas; };
    m.show();
    m.Posicionar(true, 3);
    EXPECT_FALSE(m.PantallaCompleta());
    EXPECT_FALSE(m.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(m.pos(), QPoint(1600, 0));
    m.Posicionar(true, 0);
    EXPECT_TRUE(m.PantallaCompleta());
    EXPECT_EQ(m.geometry(), pantallas[0]);
}

TEST(Monitor, LampsForEachCount)
{
    TFrmMonitor m;
    QList<int> enviadas;
    m.Enlace.enviarLuz = [&](int k, bool on) { enviadas << (on ? k : -k); };
    struct Caso {
        int n;
        QList<bool> lamparas;
    };
    for (const Caso &c : {Caso{3, {true, true, true, false, false}}, Caso{0, {false, false, false, false, false}},
                          Caso{-1, {true, true, true, true, true}}, Caso{6, {false, false, false, false, false}}}) {
        enviadas.clear();
        m.MostrarSemaforo(c.n);
        EXPECT_EQ(Lamparas(m), c.lamparas) << c.n;
        ASSERT_EQ(enviadas.size(), 5);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(enviadas[k], c.lamparas[k] ? k + 1 : -(k + 1));
    }
}

TEST(Monitor, AnUnknownClockStateIsRefused)
{
    TFrmMonitor m;
    EXPECT_THROW(m.ActivarVistaCrono(6), std::runtime_error);
    m.ActivarVistaCrono(4);
    EXPECT_EQ(TFrmMonitor::BitmapCrono(m.VistaCrono()), QStringLiteral("CronoAmarillo"));
}

TEST(Monitor, FontSizeMenuSteps)
{
    struct Caso {
        const char *antes;
        bool aumentar;
        const char *despues;
    };
    TFrmMonitor m;
    for (const Caso &c : {Caso{"7", true, "10"}, Caso{"10", false, "10"}, Caso{"12", false, "11"}, Caso{"12", true, "13"}}) {
        Ajustes.Monitor.TamanoLetra.valor = QString::fromLatin1(c.antes);
        c.aumentar ? m.AumentarLetra() : m.DisminuirLetra();
        EXPECT_EQ(Ajustes.Monitor.TamanoLetra.valor, QString::fromLatin1(c.despues));
    }
    Ajustes = TAjustes{};
}

// The monitor's fast-lap colour is the race window's: night's purple, and a system colour resolved to the colour
// it stands for (the monitor mixes it for contrast, which a system colour's code cannot be).
TEST_F(MonitorEnCarrera, FastLapColourIsTheRaceWindowsOwn)
{
    const struct {
        bool noche;
        platform::TColor configurado, esperado;
    } casos[] = {
        {false, platform::clBlue, platform::clBlue},
        {false, platform::clHighlight, platform::ColorToRGB(platform::clHighlight)},
        {true, platform::clBlue, 0x800080},
    };
    for (const auto &k : casos) {
        Ajustes.Colores.ModoNocturno = k.noche;
        Ajustes.Colores.VueltaRapida = k.configurado;
        EXPECT_EQ(contexto.ColorVueltaRapida(), k.esperado) << k.noche << ' ' << k.configurado;
    }
    EXPECT_NE(platform::ColorToRGB(platform::clHighlight), platform::clHighlight);
}
