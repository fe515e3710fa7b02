// The monitor window's own settings, its menu's column items, the side image and its buttons, the clock-state
// colour handed to the race window, and the track-record title's legibility.

#include "ColorContrast.h"
#include "EventLoopWait.h"
#include "IniFile.h"
#include "MonitorCarrera.h"
#include "RaceTestSupport.h"
#include "TempDir.h"
#include "WindowTexts.h"
#include "uAjustes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QMenu>
#include <QMouseEvent>

#include <functional>

using namespace racetest;

namespace {

// GoogleTest builds a new fixture for each test, so every test gets a temporary folder of its own
// and no ini file passes from one to another.
class VentanaMonitor : public ::testing::Test {
protected:
    // Ajustes is shared by the whole process and these tests write colours and switches into it.
    // Resetting it here, which also happens after a failed ASSERT, keeps one test's values out of
    // the next.
    void TearDown() override { Ajustes = TAjustes{}; }
    testsupport::TempDir dir;
};

TEST_F(VentanaMonitor, TheRecordTitleReadsOnItsShapeAndKeepsTheFastLapColourWhereItAlreadyDoes)
{
    // One header colour with one fast-lap colour; conserva tells whether the title may stay in the
    // fast-lap colour. By the WCAG ratio, blue on white is about 8.6 and passes 4.5, while blue on
    // black is about 2.4 and on navy about 1.9, so there the title must take another colour.
    struct Caso {
        platform::TColor cabecera;
        platform::TColor rapida;
        bool conserva;
    };
    for (const Caso &c : {Caso{platform::clNavy, platform::clBlue, false}, Caso{platform::clBlack, platform::clBlue, false},
                          Caso{platform::clWhite, platform::clBlue, true}, Caso{0x0080FFFF, platform::clBlue, true},
                          Caso{platform::clNavy, platform::clYellow, true}}) {
        SCOPED_TRACE(QString::number(c.cabecera, 16).toStdString());
        // The two colours arrive by different ways: the header from the ini file through
        // CargarConfiguracion, the fast lap from the shared settings. Both are in place before
        // MostrarRecord.
        const QString ini = dir.write(QStringLiteral("kolvar.ini"),
                                      "[MONITOR]\r\nColorCabeceraMonitor=" +
                                          platform::ColorToString(c.cabecera).toUtf8() + "\r\n");
        Ajustes.Colores.VueltaRapida = c.rapida;
        TFrmMonitor m;
        m.resize(1280, 800);
        m.CargarConfiguracion(ini);
        m.MostrarRecord(QStringLiteral("Ana 12.345"));
        EXPECT_EQ(m.ColorFondoRecord(), c.cabecera);
        EXPECT_GE(platform::Contraste(m.ColorTituloRecord(), c.cabecera), 4.5);
        // Comparing two booleans tests both directions: a legible fast-lap colour has to be kept,
        // and an illegible one has to be replaced.
        EXPECT_EQ(m.ColorTituloRecord() == c.rapida, c.conserva);
        // The title is drawn in that colour: its strokes hold pixels of exactly it.
        m.show();
        // The panel is rendered into an image, so this checks what is painted and not just what
        // the getter answers.
        const QImage img = m.PanelCrono()->grab().toImage();
        const QColor esperado = platform::ToQColor(m.ColorTituloRecord());
        bool hallado = false;
        // The scan stops at the left edge of the clock, so a digit in the same colour cannot pass
        // for the title. Only exact matches count: blended pixels at the edge of a stroke differ,
        // the inside of a stroke does not.
        for (int y = 0; y < img.height() && !hallado; ++y)
            for (int x = 0; x < m.RectReloj().left() && !hallado; ++x)
                hallado = img.pixelColor(x, y) == esperado;
        EXPECT_TRUE(hallado);
        m.hide();
    }
}

TEST_F(VentanaMonitor, ColoursBackgroundAndTheSideImageComeBackAfterARestart)
{
    // The file starts with one key that no later line of the test sets, so the check of EfectoPaso
    // at the end shows that it survives both writers.
    const QString fichero = dir.write(QStringLiteral("kolvar.ini"), "[MONITOR]\r\nEfectoPaso=Oscuro\r\n");
    {
        // This window and the ini object below end with the block, so the second window starts
        // with neither of them alive, as after a restart.
        TFrmMonitor antes;
        TColoresMonitor c;
        // The ten colours all differ, so two keys swapped in writing or in reading would show up
        // as a wrong value.
        c.Texto = 0x00123456;
        c.Texto2 = 0x00654321;
        c.Sombra = 0x00111111;
        c.CabeceraFondo = 0x00202020;
        c.CabeceraTexto = 0x00ABCDEF;
        c.Fondo = 0x00303030;
        c.FinalizadoTexto = 0x00404040;
        c.FinalizadoFondo = 0x00505050;
        c.DetenidoFondo = 0x00606060;
        c.DetenidoTexto = 0x00707070;
        // An empty background file is a value to be saved too: the key must be written with
        // nothing after the equals sign, which the raw text check below looks for.
        c.FicheroFondo = QString();
        antes.AplicarColores(c);
        // The argument is a change and not the width itself: after the restart the list is
        // expected at 255, not at 15.
        antes.CambiarAnchoTop(15);
        antes.AlternarNegritaTop();
        // The settings writer's monitor step, then the monitor's own keys.
        platform::IniFile ini(fichero);
        TEscritorAjustes escritor(ini);
        TPantallasMonitor pantallas;
        // Width and bold of the side list belong to the window, so they are fetched from it and
        // handed to the settings writer as a pair. The assertion guards the dereference that
        // follows.
        const auto tq = AjustesMonitorVentana(antes).TopQualifyVentana();
        ASSERT_TRUE(tq.has_value());
        pantallas.topQualify = std::make_pair(tq->ancho, tq->negrita);
        // Both steps write through the same ini object, the general monitor settings first and the
        // window's own keys after them.
        GuardarMonitor(escritor, TAjustesMonitor{}, pantallas, {});
        antes.GuardarConfiguracion(ini);
    }
    // The raw text is read before any loader touches it, which pins the stored form: a dollar sign
    // and eight hexadecimal digits for a colour.
    const QString texto = QString::fromUtf8(dir.read(QStringLiteral("kolvar.ini")));
    EXPECT_TRUE(texto.contains(QStringLiteral("ColorLetraMonitor=$00123456"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("FicheroFondoMonitor=\r\n"))) << texto.toStdString();

    // With the shared settings back at their defaults, whatever the second window shows must have
    // come from the file and not from memory left by the first.
    Ajustes = TAjustes{};
    TFrmMonitor despues;
    despues.CargarConfiguracion(fichero);
    const TColoresMonitor &c = despues.Colores();
    EXPECT_EQ(platform::TColor(c.Texto), 0x00123456);
    EXPECT_EQ(platform::TColor(c.Texto2), 0x00654321);
    EXPECT_EQ(platform::TColor(c.Sombra), 0x00111111);
    EXPECT_EQ(platform::TColor(c.CabeceraFondo), 0x00202020);
    EXPECT_EQ(platform::TColor(c.CabeceraTexto), 0x00ABCDEF);
    EXPECT_EQ(platform::TColor(c.Fondo), 0x00303030);
    EXPECT_EQ(platform::TColor(c.FinalizadoTexto), 0x00404040);
    EXPECT_EQ(platform::TColor(c.FinalizadoFondo), 0x00505050);
    EXPECT_EQ(platform::TColor(c.DetenidoFondo), 0x00606060);
    EXPECT_EQ(platform::TColor(c.DetenidoTexto), 0x00707070);
    EXPECT_TRUE(c.FicheroFondo.valor.isEmpty());
    EXPECT_EQ(despues.Clasificacion().ColorCabecera, 0x00202020) << "the colours are applied";
    // The word Oscuro from the starting file is read as effect number 2.
    EXPECT_EQ(despues.Clasificacion().EfectoPaso, 2);
    EXPECT_EQ(despues.AnchoTop(), 255);
    EXPECT_TRUE(despues.TopQualify().Negrita);
}

// The widest texts of the laps (bold) and consistency columns fit their columns whole, with the 3 pixels a
// right-aligned text keeps from the column's edge, at any size of the window.
TEST_F(VentanaMonitor, LapAndConsistencyColumnsHoldTheirWidestTexts)
{
    // A wide, a medium and a small window are tried, each with a new monitor, so widths worked out
    // for one size cannot help another.
    for (const QSize tamano : {QSize(1024, 700), QSize(1920, 1080), QSize(640, 480)}) {
        TFrmMonitor m;
        m.resize(tamano);
        m.show();
        const TPanelInformacion &p = m.Clasificacion();
        QFont negrita = p.FuenteFilas();
        negrita.setBold(true);
        // Laps are measured in bold and consistency in the plain row font, each in the font its
        // column is drawn with; bold text is usually wider, so plain metrics could let a cut text
        // pass.
        const QFontMetrics filas(p.FuenteFilas()), vueltas(negrita);
        const std::pair<int, const char *> casos[] = {{8, "88(1+)"}, {8, "9999"}, {19, "100.00%"}, {19, "98.09%"}};
        for (const auto &[columna, texto] : casos)
            EXPECT_GE(p.ColumnaN(columna).ancho,
                      (columna == 8 ? vueltas : filas).horizontalAdvance(QLatin1String(texto)) + 3)
                << texto << " at " << tamano.width();
        // Every heading is drawn whole, 3 pixels inside its column ("RACER" was cut to "RACEI").
        const QFontMetrics cabecera(p.FuenteCabecera());
        // Columns are numbered from 1, so the loop includes NumColumnas itself.
        for (int columna = 1; columna <= TPanelInformacion::NumColumnas; ++columna) {
            const auto &c = p.ColumnaN(columna);
            // A hidden column or a blank heading draws no text, so there is no width to hold it
            // to.
            if (c.visible && !c.titulo.trimmed().isEmpty()) {
                EXPECT_GE(c.ancho, cabecera.horizontalAdvance(c.titulo) + 3)
                    << c.titulo.toStdString() << " at " << tamano.width();
            }
        }
        m.hide();
    }
}

// The column headings, the side lists' titles and the menu read in the language chosen while the monitor is open;
// each heading still fits its column.
TEST_F(VentanaMonitor, HeadingsFollowTheLanguage)
{
    // One window stays open through both languages. Building a new one for each would only show
    // that headings are right at creation, not that they follow a change.
    TFrmMonitor m;
    m.resize(1024, 700);
    m.show();
    m.TituloTopEntreno(QStringLiteral("GT"));
    struct Caso {
        int col;
        QString english;
        QString spanish;
    };
    // Each row gives a column number with its heading in both languages. POS is the same in both,
    // so it only guards against a heading that goes missing.
    const Caso casos[] = {{1, "POS", "POS"},       {4, "RACER", "ABR"},        {6, "NAME", "PILOTO"},
                          {8, "LAPS", "VUELTAS"},  {9, "TIME", "TIEMPO"},      {10, "DIFF", "DIF"},
                          {12, "LAST", QStringLiteral("ÚLTIMA")}, {13, "BEST", "MEJOR"},
                          {16, "EST TIME", "T. EST"}, {19, "CON", "CONS"}};
    // Spanish comes last and so stays in force afterwards; the menu test further down expects the
    // Spanish text without choosing a language.
    for (const char *idioma : {"en_US", "es"}) {
        SCOPED_TRACE(idioma);
        testsupport::SwitchLanguage(QString::fromLatin1(idioma));
        // The QByteArray makes this a comparison of contents; two bare char pointers would be
        // compared by address.
        const bool ingles = QByteArray(idioma) == "en_US";
        const TPanelInformacion &p = m.Clasificacion();
        const QFontMetrics cabecera(p.FuenteCabecera());
        for (const Caso &c : casos) {
            EXPECT_EQ(p.ColumnaN(c.col).titulo, ingles ? c.english : c.spanish) << c.col;
            // The heading must follow the language even in a hidden column, but only a visible one
            // has to be wide enough for it.
            if (p.ColumnaN(c.col).visible) {
                EXPECT_GE(p.ColumnaN(c.col).ancho, cabecera.horizontalAdvance(p.ColumnaN(c.col).titulo) + 3) << c.col;
            }
        }
        EXPECT_EQ(m.TopQualify().ColumnaN(6).titulo, ingles ? "NAME" : "PILOTO");
        EXPECT_EQ(m.TopEntreno().ColumnaN(8).titulo, ingles ? "LAPS" : "VUELTAS");
        // The ampersand marks the shortcut letter and is part of what text() returns, so a
        // translation that moves it changes the expected string.
        EXPECT_EQ(m.AccionInfo(1)->text(), ingles ? "Positio&n" : QStringLiteral("Posició&n"));
        EXPECT_EQ(m.Menu()->findChild<QAction *>(QStringLiteral("MenuVoz"))->text(),
                  ingles ? "Speech off" : "Desactivar voz");
    }
}

TEST_F(VentanaMonitor, InfoItemsToggleTheirColumnsSwitch)
{
    TFrmMonitor m;
    // Puts the columns in line with the switches first; the loop below compares the two before it
    // toggles anything.
    m.AplicarColumnas(Ajustes.Monitor);
    // Column 17 has no menu item, so a caller of AccionInfo has to be ready for a null pointer.
    EXPECT_EQ(m.AccionInfo(17), nullptr);
    const QMenu *info = m.Menu()->findChild<QMenu *>(QStringLiteral("MenuInfo"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->actions().size(), 18);
    struct Caso {
        int col;
        // A pointer to member lets one row tie a column number to its switch, so the same checks
        // run for every pair.
        AjusteBool TAjustesMonitor::*interruptor;
    };
    for (const Caso &c : {Caso{1, &TAjustesMonitor::Posicion}, Caso{5, &TAjustesMonitor::Bandera},
                          Caso{10, &TAjustesMonitor::Diferencia}, Caso{13, &TAjustesMonitor::TiempoMejor},
                          Caso{16, &TAjustesMonitor::Estimacion}, Caso{19, &TAjustesMonitor::Consistencia}}) {
        SCOPED_TRACE(c.col);
        QAction *a = m.AccionInfo(c.col);
        ASSERT_NE(a, nullptr);
        // The starting state is read from the settings instead of being assumed, so the test holds
        // whichever way a default is set.
        const bool antes = (Ajustes.Monitor.*c.interruptor).valor;
        EXPECT_EQ(a->isChecked(), antes);
        EXPECT_EQ(m.Clasificacion().ColumnaN(c.col).visible, antes);
        // One trigger has to flip three things together: the stored switch, the column's
        // visibility and the item's check mark.
        a->trigger();
        EXPECT_EQ((Ajustes.Monitor.*c.interruptor).valor, !antes);
        EXPECT_EQ(m.Clasificacion().ColumnaN(c.col).visible, !antes);
        EXPECT_EQ(a->isChecked(), !antes);
    }
    // Column 16 was toggled in the loop, so the two agree here after a change and not just by
    // their defaults.
    EXPECT_EQ(m.Clasificacion().ColumnaN(15).visible, m.Clasificacion().ColumnaN(16).visible)
        << "both estimate columns follow the one switch";
}

TEST_F(VentanaMonitor, RaceCommandsOfTheMenuReachTheRaceWindowAndFollowTheSession)
{
    TFrmMonitor m;
    auto accion = [&](const char *nombre) { return m.Menu()->findChild<QAction *>(QString::fromLatin1(nombre)); };
    // No callback of Enlace is set yet, and the menu must cope with that by hiding the commands.
    m.ActualizarMenu();
    for (const char *n : {"MenuIniciarEntreno", "MenuIniciarCarrera", "MenuDetener", "MenuVoz"})
        EXPECT_FALSE(accion(n)->isVisible()) << n << ": hidden while the race window serves none";

    // The callbacks capture these by reference: enCurso is the session state the menu asks for,
    // and llamadas records which command arrived and in what order.
    bool enCurso = false;
    QStringList llamadas;
    m.Enlace.sesionEnCurso = [&] { return enCurso; };
    m.Enlace.iniciarEntreno = [&] { llamadas << QStringLiteral("entreno"); };
    m.Enlace.iniciarDetener = [&] { llamadas << QStringLiteral("inicio"); };
    m.Enlace.alternarVoz = [&] { llamadas << QStringLiteral("voz"); };
    m.ActualizarMenu();
    EXPECT_TRUE(accion("MenuIniciarEntreno")->isEnabled());
    EXPECT_FALSE(accion("MenuDetener")->isEnabled());
    accion("MenuIniciarEntreno")->trigger();
    enCurso = true;
    // The menu reads the session state when it is updated, so the changed flag has no effect on
    // the items until this call.
    m.ActualizarMenu();
    EXPECT_FALSE(accion("MenuIniciarEntreno")->isEnabled());
    EXPECT_FALSE(accion("MenuIniciarCarrera")->isEnabled());
    EXPECT_TRUE(accion("MenuDetener")->isEnabled());
    for (const char *n : {"MenuDetener", "MenuVoz"})
        accion(n)->trigger();
    // MenuDetener goes through iniciarDetener, the callback that serves both start and stop, which
    // is why it leaves "inicio" in the list.
    EXPECT_EQ(llamadas, (QStringList{"entreno", "inicio", "voz"}));
    // The item names what a click would do, not the present state: with the voice off it offers to
    // switch it on, and its check mark is gone.
    m.MostrarEstadoVoz(false);
    EXPECT_EQ(accion("MenuVoz")->text(), QStringLiteral("Activar voz"));
    EXPECT_FALSE(accion("MenuVoz")->isChecked());
}

// The monitor of a session, with the lap view's best practices.
class MonitorConSesion : public Carrera {
protected:
    MonitorConSesion() : contexto(c->S), m(&contexto), pm(m, c->S)
    {
        // With this switch off, ActualizarTopQEntreno leaves the list alone, so it is set before
        // any test asks for an update.
        Ajustes.Monitor.TopQualifyPractice = true;
        // The list is fetched anew through this callback, so a test changes mejores and calls
        // ActualizarTopQEntreno again to feed the panel.
        pm.MejoresEntrenos = [this] { return mejores; };
        m.resize(1280, 800);
        m.show();
    }
    // A destructor's body runs before the members are destroyed, so the window is hidden while the
    // window and pm are still whole.
    ~MonitorConSesion() override { m.hide(); }

    // Times are fractions of a day: 12.345 seconds is stored as 12.345 / 86400 and shown as
    // "12.345". The entries are already in order, best first.
    QList<PantallasMonitor::MejorEntreno> mejores{{QStringLiteral("Ana"), 12.345 / 86400},
                                                  {QStringLiteral("Bea"), 12.5 / 86400}};
    // The order of these three members matters. Members are built in the order they are declared:
    // m takes the address of contexto and pm takes m, so each must exist before the next. They are
    // destroyed in reverse.
    ContextoSesion contexto;
    TFrmMonitor m;
    PantallasMonitor pm;
};

TEST_F(MonitorConSesion, TheSideImageShowsItsButtonsUnderTheMouseAndTheyActOnIt)
{
    // Filling the list is what puts the side image on screen; without it there would be nothing to
    // hover over.
    pm.ActualizarTopQEntreno();
    ASSERT_TRUE(m.TopVisible());
    EXPECT_EQ(&m.PanelTopVisible(), &m.TopEntreno());
    for (QWidget *b : m.BotonesTop())
        EXPECT_FALSE(b->isVisible());

    QWidget *vista = m.VistaTop();
    // The enter event is built by hand and sent straight to the widget, so the test does not
    // depend on where the real pointer is.
    QEnterEvent entra(QPointF(5, 5), QPointF(5, 5), vista->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(vista, &entra);
    for (QWidget *b : m.BotonesTop())
        EXPECT_TRUE(b->isVisible());
    const int ancho = m.AnchoTop();
    qobject_cast<QAbstractButton *>(m.BotonesTop()[1])->click();
    EXPECT_EQ(m.AnchoTop(), ancho + 5);
    // Button 1 widens by 5 and button 2 narrows by 5. From a width W, one click on the first gives
    // W + 5 and two on the second give W - 5.
    qobject_cast<QAbstractButton *>(m.BotonesTop()[2])->click();
    qobject_cast<QAbstractButton *>(m.BotonesTop()[2])->click();
    EXPECT_EQ(m.AnchoTop(), ancho - 5);
    auto *negrita = qobject_cast<QAbstractButton *>(m.BotonesTop()[0]);
    negrita->click();
    EXPECT_TRUE(m.TopEntreno().Negrita);
    EXPECT_TRUE(negrita->isChecked());
    QEvent sale(QEvent::Leave);
    QApplication::sendEvent(vista, &sale);
    for (QWidget *b : m.BotonesTop())
        EXPECT_FALSE(b->isVisible());

    QMouseEvent doble(QEvent::MouseButtonDblClick, QPointF(5, 5), vista->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vista, &doble);
    // Bold was switched on for the practice list only. The button is shared by both lists, so it
    // has to be unchecked once the other list is shown.
    EXPECT_EQ(&m.PanelTopVisible(), &m.TopQualify()) << "a double click shows the other side list";
    EXPECT_FALSE(negrita->isChecked()) << "the bold button shows the shown list's state";
}

TEST_F(MonitorConSesion, TheBestPracticesFillTheTopBestLapListBestFirst)
{
    m.TituloTopEntreno(QStringLiteral("Hoy"));
    pm.ActualizarTopQEntreno();
    TPanelInformacion &p = m.TopEntreno();
    // This list shows the best lap, column 13, and hides laps and time, columns 8 and 9.
    EXPECT_TRUE(p.ColumnaN(13).visible);
    EXPECT_FALSE(p.ColumnaN(8).visible);
    EXPECT_FALSE(p.ColumnaN(9).visible);
    ASSERT_EQ(pm.ListaMejoresEntrenos().size(), 2);
    const TCoche &primero = *pm.ListaMejoresEntrenos()[0];
    EXPECT_EQ(primero.Posicion, 1);
    EXPECT_EQ(p.TextoCelda(primero, 6), QStringLiteral("Ana"));
    EXPECT_EQ(p.TextoCelda(primero, 13), QStringLiteral("12.345"));
    EXPECT_EQ(p.TextoCelda(*pm.ListaMejoresEntrenos()[1], 1), QStringLiteral("2"));

    // A new best practice list reuses the cars the panel holds.
    const TCoche *antes = pm.ListaMejoresEntrenos()[0];
    // 12.1 beats Ana's 12.345, so Cris takes the first place. The TCoche there stays the same
    // object and changes its name, so a pointer to it stands for a row and not for a driver.
    mejores.prepend({QStringLiteral("Cris"), 12.1 / 86400});
    pm.ActualizarTopQEntreno();
    ASSERT_EQ(pm.ListaMejoresEntrenos().size(), 3);
    EXPECT_EQ(pm.ListaMejoresEntrenos()[0], antes);
    EXPECT_EQ(p.TextoCelda(*pm.ListaMejoresEntrenos()[0], 6), QStringLiteral("Cris"));

    Ajustes.Monitor.TopQualifyPractice = false;
    // The source is emptied as well: an update that ignored the switch would have nothing to list,
    // while the three old rows must remain.
    mejores.clear();
    pm.ActualizarTopQEntreno();
    EXPECT_EQ(pm.ListaMejoresEntrenos().size(), 3) << "switched off, the list is left alone";
}

// Best practices that change with every passing: the side list paints once at the next frame, with the figures
// of the last one, in their order.
TEST_F(MonitorConSesion, TheSideListPaintsOncePerFrameWithTheLastFigures)
{
    pm.ActualizarTopQEntreno();
    TPanelInformacion &p = m.TopEntreno();
    int pintadas = 0;
    // The panel's own handler is kept and called from the counting one, so the view still learns
    // of each change and paints as usual.
    const std::function<void()> vista = p.Cambiado;
    p.Cambiado = [&] {
        ++pintadas;
        vista();
    };
    mejores.prepend({QStringLiteral("Cris"), 12.1 / 86400});
    pm.ActualizarTopQEntreno();
    // The second update follows before the event loop has run. Its 12.0 has to win: a row reading
    // "12.100" would mean that the first figures were painted.
    mejores[0].tiempo = 12.0 / 86400;
    pm.ActualizarTopQEntreno();
    EXPECT_EQ(pintadas, 0);
    EXPECT_TRUE(m.TopPendiente());
    // Waiting lets the event loop run, and only then can the pending frame be painted.
    ASSERT_TRUE(testsupport::WaitUntil([this] { return !m.TopPendiente(); }));
    // Only that the handler fired is required; how many calls one frame makes is left open.
    EXPECT_GT(pintadas, 0);
    // Reads the cars the panel last painted, not the list behind them, so rows out of order or out
    // of date would show.
    const QList<TCoche *> pintados = p.CochesPintados();
    ASSERT_EQ(pintados.size(), 3);
    QStringList filas;
    for (const TCoche *c : pintados)
        filas << p.TextoCelda(*c, 1) + QLatin1Char(' ') + p.TextoCelda(*c, 6) + QLatin1Char(' ') + p.TextoCelda(*c, 13);
    EXPECT_EQ(filas, (QStringList{QStringLiteral("1 Cris 12.000"), QStringLiteral("2 Ana 12.345"),
                                  QStringLiteral("3 Bea 12.500")}));
    const int antes = pintadas;
    testsupport::Settle();
    EXPECT_EQ(pintadas, antes) << "nothing left for a later frame";
}

TEST_F(VentanaMonitor, EachClockStateHandsItsColourToTheRaceWindowsPanels)
{
    // Each configured colour uses a different channel, so a mix-up between states cannot go
    // unnoticed.
    Ajustes.Colores.CronoDetenido = 0x000000C0;
    Ajustes.Colores.CronoPausa = 0x0000C000;
    Ajustes.Colores.CronoActivo = 0x00C00000;
    TFrmMonitor m;
    QList<platform::TColor> pintados;
    m.Enlace.pintarPanelesVentana = [&](platform::TColor c) { pintados << c; };
    struct Caso {
        int estado;
        platform::TColor color;
    };
    // States 0 and 5 give the stopped colour, 1 the pause colour and 2 the active one. States 3
    // and 4 have fixed colours that do not come from these settings.
    for (const Caso &c : {Caso{0, 0x000000C0}, Caso{1, 0x0000C000}, Caso{2, 0x00C00000}, Caso{3, 0x00222222},
                          Caso{4, 0x0000FFFF}, Caso{5, 0x000000C0}}) {
        // Clearing first makes the comparison strict: each state must hand over one colour,
        // exactly once.
        pintados.clear();
        m.ActivarVistaCrono(c.estado);
        EXPECT_EQ(pintados, QList<platform::TColor>{c.color}) << c.estado;
    }
}

// Windowed, the monitor fills its screen as a maximised window; full screen, it covers the screen without a border;
// leaving full screen gives the maximised window back.
TEST_F(VentanaMonitor, ItOpensMaximisedWindowedAndCoversItsScreenFullScreen)
{
    const QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    // Declared outside the loop because the monitor is given its address; it outlives each window
    // built below.
    TListaCoches coches;
    struct Caso {
        bool pantallaCompleta;
    };
    for (const Caso &c : {Caso{false}, Caso{true}}) {
        SCOPED_TRACE(c.pantallaCompleta);
        TFrmMonitor m;
        // Offers the primary screen as the only one, so the result is the same on a machine with
        // several.
        m.Pantallas = [&] { return QList<QRect>{pantalla}; };
        // Set before MostrarMonitor, which opens the window in the mode stored here.
        Ajustes.Monitor.FullScreen2 = c.pantallaCompleta;
        m.MostrarMonitor(&coches);
        EXPECT_EQ(m.PantallaCompleta(), c.pantallaCompleta);
        if (c.pantallaCompleta)
            EXPECT_EQ(m.geometry(), pantalla);
        else
            EXPECT_TRUE(m.isMaximized());
        // Two toggles go to the other mode and back. With both starting modes, entering and
        // leaving full screen are each tested as the first change and as the second.
        for (int vez = 0; vez < 2; ++vez) {
            m.AlternarPantallaCompleta();
            if (m.PantallaCompleta()) {
                EXPECT_FALSE(m.isMaximized());
                EXPECT_TRUE(m.windowFlags() & Qt::FramelessWindowHint);
                // geometry() leaves out the window frame, so the missing border is checked
                // separately through the flag.
                EXPECT_EQ(m.geometry(), pantalla);
            } else {
                EXPECT_TRUE(m.isMaximized()) << "windowed, it fills its screen";
                EXPECT_FALSE(m.windowFlags() & Qt::FramelessWindowHint);
            }
        }
        m.hide();
    }
}

}  // namespace
