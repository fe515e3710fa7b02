#include "KolvarTest.h"

#include "uAjustes.h"
#include "uCoche.h"
#include "uFrmEquipo.h"
#include "uFrmPanelSesiones.h"
#include "uFrmSesiones.h"
#include "uListaVueltas.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace timing;

namespace {

double SegSesion(double s) { return s / 86400.0; }

struct SesionesFixture : ::testing::Test {
    TFrmPanelSesiones panel;
    std::uint64_t generacion = 1;
    TListaSesiones lista{&panel, [this] { return generacion; }};
    std::vector<std::unique_ptr<TCoche>> coches;
    std::vector<std::unique_ptr<TVueltaCorredor>> vueltas;

    TCoche &Coche(int id, const QString &tx, const QString &nombre = QStringLiteral("Piloto"))
    {
        coches.push_back(std::make_unique<TCoche>());
        TCoche &c = *coches.back();
        c.IdPiloto = id;
        c.Transponder = tx;
        c.Nombre = nombre;
        return c;
    }
    // A lap of the car: its lap count, total and best follow.
    TVueltaCorredor &Vuelta(TCoche &c, int numero, double segundos, int marca = 0)
    {
        vueltas.push_back(std::make_unique<TVueltaCorredor>());
        TVueltaCorredor &v = *vueltas.back();
        v.Coche = &c;
        v.NumeroVuelta = numero;
        v.TiempoVuelta = SegSesion(segundos);
        c.Vueltas = numero;
        c.TotalTiempo += v.TiempoVuelta;
        v.TiempoTotal = c.TotalTiempo;
        if (c.TiempoMejor == 0 || v.TiempoVuelta < c.TiempoMejor)
            c.TiempoMejor = v.TiempoVuelta;
        v.MejorHastaAhora = c.TiempoMejor;
        v.Clasificacion = std::uint8_t(marca);
        lista.AgregarVuelta(v);
        return v;
    }
};

}  // namespace

TEST_F(SesionesFixture, CarsWithoutDriverAreToldApartByTransponder)
{
    TCoche &a = Coche(0, QStringLiteral("111"));
    TCoche &b = Coche(0, QStringLiteral("222"));
    TCoche &piloto = Coche(7, QStringLiteral("333"));
    lista.NuevaSesion(a);
    lista.NuevaSesion(b);
    lista.NuevaSesion(piloto);
    ASSERT_EQ(lista.Count(), 3);
    EXPECT_EQ(lista.BuscarSesion(a), lista[0]);
    EXPECT_EQ(lista.BuscarSesion(b), lista[1]);
    piloto.Transponder = QStringLiteral("999");  // a driver is found by id whatever his transponder
    EXPECT_EQ(lista.BuscarSesion(piloto), lista[2]);
    EXPECT_EQ(lista[0]->windowTitle(), QStringLiteral("Tx 111"));
    // Every window is docked in the panel and placed by its rows.
    EXPECT_EQ(panel.VentanasAcopladas().size(), 3);
}

// A car finds its session among many, in the list's order: a closed window's session is passed over (the car's
// next session is a new one), a removed session is gone, a driver keeps his whatever his transponder, and a car
// without a driver does not take a driver's session of the same transponder.
TEST_F(SesionesFixture, SessionsAreFoundInTheListsOrderAsWindowsCloseAndGo)
{
    std::vector<TCoche *> otros;
    for (int i = 0; i < 50; ++i)
        otros.push_back(&Coche(i % 2 ? 100 + i : 0, QStringLiteral("T%1").arg(i)));
    TCoche &a = Coche(0, QStringLiteral("111"));
    TCoche &b = Coche(0, QStringLiteral("222"));
    TCoche &piloto = Coche(7, QStringLiteral("333"));
    TCoche &sinPiloto = Coche(0, QStringLiteral("333"));
    for (TCoche *c : otros)
        lista.NuevaSesion(*c);
    for (TCoche *c : {&a, &b, &piloto})
        lista.NuevaSesion(*c);
    ASSERT_EQ(lista.Count(), 53);
    TFrmSesiones *ventanaA = lista[50];
    TFrmSesiones *ventanaPiloto = lista[52];
    EXPECT_EQ(lista.BuscarSesion(sinPiloto), nullptr) << "a driver's transponder is not a car without driver's";
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lista.BuscarSesion(*otros[std::size_t(i)]), lista[i]) << "car " << i;
    delete ventanaA;
    EXPECT_EQ(lista.BuscarSesion(a), nullptr) << "a closed window's session is passed over";
    lista.NuevaSesion(a);
    ASSERT_EQ(lista.Count(), 54);
    EXPECT_EQ(lista.BuscarSesion(a), lista[53]);
    lista.EliminarSesion(b);
    EXPECT_EQ(lista.Count(), 53);
    EXPECT_EQ(lista.BuscarSesion(b), nullptr);
    piloto.Transponder = QStringLiteral("999");
    lista.NuevaSesion(piloto);
    EXPECT_EQ(lista.BuscarSesion(piloto), ventanaPiloto) << "a driver keeps his session with another transponder";
    EXPECT_EQ(lista.Count(), 53);
    lista.NuevaSesion(sinPiloto);
    EXPECT_EQ(lista.Count(), 54);
    EXPECT_NE(lista.BuscarSesion(sinPiloto), ventanaPiloto);
    lista.Clear();
    EXPECT_EQ(lista.BuscarSesion(*otros[1]), nullptr);
    lista.NuevaSesion(*otros[1]);
    EXPECT_EQ(lista.BuscarSesion(*otros[1]), lista[0]) << "a session after the list was emptied";
}

TEST_F(SesionesFixture, LapsGrowTheGridAndNewSessionsComeFirst)
{
    TCoche &c = Coche(3, QStringLiteral("30"));
    lista.NuevaSesion(c);
    TFrmSesiones &w = *lista[0];
    Vuelta(c, 1, 20.5);
    Vuelta(c, 12, 19.25, 1);
    ASSERT_EQ(w.GridVueltas->rowCount(), 12);  // lap numbers 1 to 12 under the header
    EXPECT_EQ(w.GridVueltas->item(11, 0)->text(), QStringLiteral("12"));
    EXPECT_EQ(w.GridVueltas->item(11, 1)->text(), TiempoATexto(3, SegSesion(19.25)));
    EXPECT_EQ(w.MarcaCelda(1, 12), 1);
    EXPECT_EQ(w.MarcaCelda(1, 5), -1);
    EXPECT_EQ(w.pvueltas->text(), QStringLiteral("12"));

    lista.NuevaSesion(c);  // the new session's column comes in front
    ASSERT_EQ(w.GridVueltas->columnCount(), 3);
    EXPECT_TRUE(w.GridVueltas->horizontalHeaderItem(1)->text().endsWith(QStringLiteral("#2")));
    EXPECT_TRUE(w.GridVueltas->horizontalHeaderItem(2)->text().endsWith(QStringLiteral("#1")));
    EXPECT_EQ(w.MarcaCelda(2, 12), 1);
    EXPECT_EQ(w.LVSesiones->topLevelItemCount(), 2);
    EXPECT_EQ(w.LVSesiones->topLevelItem(1)->text(2), QStringLiteral("12"));
}

TEST_F(SesionesFixture, BestResultOfAllSessionsAndTotalLaps)
{
    TCoche &c = Coche(4, QStringLiteral("40"));
    lista.NuevaSesion(c);
    TFrmSesiones &w = *lista[0];
    for (int i = 1; i <= 3; ++i)
        Vuelta(c, i, 30);
    EXPECT_EQ(w.MejorResultado().vueltas, 3);
    // A second session with fewer laps keeps the first result; the total counts both sessions.
    c.Vueltas = 0;
    c.TotalTiempo = 0;
    lista.NuevaSesion(c);
    EXPECT_EQ(w.MejorResultado().vueltas, 3);  // a session with no lap changes nothing
    Vuelta(c, 1, 25);
    Vuelta(c, 2, 25);
    EXPECT_EQ(w.MejorResultado().vueltas, 3);
    EXPECT_EQ(w.lResultadoVueltas->text(), QStringLiteral("3"));
    EXPECT_EQ(w.lTotalVueltas->text(), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(w.MejorVuelta(), SegSesion(25));
    w.PonerACero();
    EXPECT_EQ(w.MejorResultado().vueltas, 0);
    EXPECT_TRUE(w.lResultadoVueltas->text().isEmpty());
}

TEST_F(SesionesFixture, NarrowWindowShrinksItsTextsInsteadOfCuttingThem)
{
    TCoche &c = Coche(4, QStringLiteral("40"), QStringLiteral("Maximiliano Fernández-Villaverde"));
    c.VueltasEstimadas = 128;
    c.TiempoEstimado = SegSesion(3599.999);
    lista.NuevaSesion(c);
    TFrmSesiones &w = *lista[0];
    for (int i = 1; i <= 3; ++i)
        Vuelta(c, i, 1234.567);
    w.resize(178, 371);
    w.show();
    QApplication::processEvents();
    ASSERT_EQ(w.width(), 178);
    int etiquetas = 0;
    for (QLabel *l : w.findChildren<QLabel *>()) {
        if (!l->isVisibleTo(&w) || l->text().isEmpty())
            continue;
        ++etiquetas;
        const int ancho = l->contentsRect().width();
        const QFont f = FuenteQueCabe(l->font(), l->text(), ancho);
        EXPECT_LE(QFontMetrics(f).horizontalAdvance(l->text()), ancho) << l->text().toStdString();
        if (l->text().size() <= 8) {
            EXPECT_GE(f.pixelSize(), 9) << "a short text stays legible: " << l->text().toStdString();
        }
    }
    EXPECT_GE(etiquetas, 12) << "name, figures with their captions, best result";
    // Two figures a row: the estimate ("laps / time") gets half the window.
    EXPECT_GE(w.findChild<QLabel *>(QStringLiteral("pEstimadas"))->width(), 80);
    // The best result's captions keep their size, and the lap numbers' title is not cut.
    for (QLabel *l : w.findChild<QWidget *>(QStringLiteral("PanelResultado"))->findChildren<QLabel *>()) {
        if (l->property("textoFuente").toString().isEmpty())
            continue;
        EXPECT_EQ(FuenteQueCabe(l->font(), l->text(), l->contentsRect().width()).pixelSize(),
                  QFontInfo(l->font()).pixelSize())
            << l->text().toStdString();
    }
    const QHeaderView *cabecera = w.GridVueltas->horizontalHeader();
    for (int c = 0; c < w.GridVueltas->columnCount(); ++c) {
        const QString titulo = w.GridVueltas->horizontalHeaderItem(c)->text();
        EXPECT_GT(w.GridVueltas->columnWidth(c), cabecera->fontMetrics().horizontalAdvance(titulo) + 4)
            << titulo.toStdString();
    }
}

TEST_F(SesionesFixture, TransferCopiesTheLiveColumnAndFreezesTheSource)
{
    TCoche &sinPiloto = Coche(0, QStringLiteral("55"));
    TCoche &piloto = Coche(9, QStringLiteral("55"), QStringLiteral("Ana"));
    lista.NuevaSesion(sinPiloto);
    TVueltaCorredor &v1 = Vuelta(sinPiloto, 1, 21, 3);
    Vuelta(sinPiloto, 2, 22, 5);
    lista.TraspasarSesionTransponder(piloto);
    ASSERT_EQ(lista.Count(), 2);
    TFrmSesiones &origen = *lista[0], &destino = *lista.BuscarSesion(piloto);
    EXPECT_TRUE(origen.ColumnaCongelada(1));
    EXPECT_EQ(destino.GridVueltas->item(1, 1)->text(), TiempoATexto(3, SegSesion(22)));
    EXPECT_EQ(destino.PanelNombre->text(), QStringLiteral("Ana"));
    // A frozen column keeps the mark it had when the lap changes afterwards.
    v1.Clasificacion = 6;
    EXPECT_EQ(origen.MarcaCelda(1, 1), 3);
    EXPECT_EQ(destino.MarcaCelda(1, 1), 6);
}

TEST_F(SesionesFixture, FreedLapsAreNeverRead)
{
    TCoche &c = Coche(5, QStringLiteral("50"));
    lista.NuevaSesion(c);
    TVueltaCorredor &v = Vuelta(c, 1, 20, 4);
    TFrmSesiones &w = *lista[0];
    v.Clasificacion = 1;
    EXPECT_EQ(w.MarcaCelda(1, 1), 1);  // live: the record's mark
    ++generacion;                      // the session's laps went away
    vueltas.clear();
    EXPECT_EQ(w.MarcaCelda(1, 1), 4);  // the mark it had when it was shown
    TCoche &otro = Coche(6, QStringLiteral("60"));
    lista.TraspasarSesion(c, otro);    // nothing is copied from freed records
    EXPECT_TRUE(w.ColumnaCongelada(1));
    EXPECT_EQ(lista.BuscarSesion(otro)->GridVueltas->item(0, 1), nullptr);
}

TEST_F(SesionesFixture, EnlargeAndCloseReturnToThePanel)
{
    TCoche &c = Coche(8, QStringLiteral("80"));
    lista.NuevaSesion(c);
    TFrmSesiones &w = *lista[0];
    w.Acoplar(true);
    EXPECT_TRUE(w.isWindow());
    EXPECT_EQ(w.size(), QSize(535, 450));
    EXPECT_TRUE(w.PanelDatos->isHidden());
    EXPECT_FALSE(w.LVSesiones->isHidden());
    EXPECT_FALSE(w.close());  // closing never hides it: it docks again
    EXPECT_FALSE(w.isWindow());
    EXPECT_EQ(w.parentWidget(), &panel);
    EXPECT_EQ(w.size(), QSize(178, 371));
    EXPECT_TRUE(w.LVSesiones->isHidden());
    lista.EliminarSesion(c);
    EXPECT_EQ(lista.Count(), 0);
    EXPECT_TRUE(panel.VentanasAcopladas().isEmpty());
}

namespace {

struct EquiposFixture : ::testing::Test {
    TFrmPanelSesiones panel;
    const TCoche *rapida = nullptr;
    TListaEquipos equipos{&panel, [this] { return rapida; }};
    TCoche equipo;
    std::vector<TCoche *> miembros;

    EquiposFixture()
    {
        equipo.EsEquipo = true;
        equipo.Nombre = QStringLiteral("Equipo Rojo");
        Ajustes.Carrera.MaxTurnoEquipos = 0;
    }
    ~EquiposFixture() override { Ajustes.Carrera.MaxTurnoEquipos = 0; }
    TCoche &Miembro(const QString &nombre, double totalSeg, double mejorSeg)
    {
        auto *m = new TCoche;
        m->Nombre = nombre;
        m->TotalTiempo = SegSesion(totalSeg);
        m->TiempoMejor = SegSesion(mejorSeg);
        equipo.Miembros << m;
        return *m;
    }
};

}  // namespace

TEST_F(EquiposFixture, OneWindowPerTeamCar)
{
    TFrmEquipo *w = equipos.CrearEquipo(equipo);
    EXPECT_EQ(equipos.CrearEquipo(equipo), w);
    EXPECT_EQ(equipos.Count(), 1);
    EXPECT_EQ(w->PanelNombre->text(), QStringLiteral("Equipo Rojo"));
    // No members: the least total stays at its start and no row can turn red.
    EXPECT_DOUBLE_EQ(w->Minimo(), 2147483647.0);
    equipos.EliminarEquipo(equipo);
    EXPECT_EQ(equipos.Count(), 0);
    EXPECT_TRUE(panel.VentanasAcopladas().isEmpty());
}

TEST_F(EquiposFixture, SixMemberRowsFitTheWindowWhole)
{
    for (const char *n : {"Ana", "Luis", "Marta", "Pablo", "Rosa", "Tomás"})
        Miembro(QString::fromUtf8(n), 600, 30);
    TFrmEquipo *w = equipos.CrearEquipo(equipo);
    w->show();
    QApplication::processEvents();
    QTreeWidget *lista = w->LVPilotos;
    ASSERT_EQ(lista->topLevelItemCount(), 6);
    for (int i = 0; i < 6; ++i) {
        const QRect fila = lista->visualItemRect(lista->topLevelItem(i));
        EXPECT_GE(fila.top(), 0) << i;
        EXPECT_LE(fila.bottom(), lista->viewport()->height() - 1) << "row " << i << " is cut";
    }
}

TEST_F(EquiposFixture, CurrentDriverRowFastestAndRedRows)
{
    TCoche &ana = Miembro(QStringLiteral("Ana"), 600, 0);
    TFrmEquipo *w = equipos.CrearEquipo(equipo);
    TCoche &luis = Miembro(QStringLiteral("Luis"), 900, 31);  // joins after the window exists
    equipos.CambiarPiloto(equipo, &luis);
    equipo.Posicion = 2;
    equipos.ActualizarVuelta(equipo);
    ASSERT_EQ(w->LVPilotos->topLevelItemCount(), 2);  // the current driver's row is created by the lap
    EXPECT_EQ(w->MiembroActual(), &luis);
    EXPECT_EQ(w->MiembroMasRapido(), &luis);
    // Relays off (turn 0): every member above the least total is red; the best cell never is.
    w->CalcularMinimo(nullptr);
    const TFrmEquipo::ColoresFila anaFila = w->ColoresDeFila(0), luisFila = w->ColoresDeFila(1);
    EXPECT_EQ(anaFila.fondo, QColor(Qt::black));
    EXPECT_EQ(luisFila.fondo, QColor(Qt::red));
    EXPECT_EQ(luisFila.fondoMejor, QColor(0x25, 0x25, 0x25));
    EXPECT_EQ(luisFila.textoMejor, QColor(0xFF, 0x00, 0xFF));  // fastest and current
    EXPECT_EQ(luisFila.texto, QColor(0xFF, 0xFF, 0x00));      // current on an odd row
    // The first member updated is the fastest even without a best lap; a later one needs a better one above 0.
    equipos.CambiarPiloto(equipo, &ana);
    equipos.ActualizarVuelta(equipo);
    EXPECT_EQ(w->MiembroMasRapido(), &luis);
}

TEST_F(EquiposFixture, MemberNamesTakeTheColoursOfTheirRowAndOfTheCurrentDriver)
{
    TCoche &ana = Miembro(QStringLiteral("Ana"), 60, 30);
    TCoche &luis = Miembro(QStringLiteral("Luis"), 60, 30);
    TFrmEquipo *w = equipos.CrearEquipo(equipo);
    const struct {
        TCoche *actual;
        int fila;
        QColor texto;
    } casos[] = {
        {&ana, 0, QColor(0xFF, 0xFF, 0xFF)},   // current, even row
        {&ana, 1, QColor(0x99, 0x99, 0x00)},   // other, odd row
        {&luis, 0, QColor(0x99, 0x99, 0x99)},  // other, even row
        {&luis, 1, QColor(0xFF, 0xFF, 0x00)},  // current, odd row
    };
    for (const auto &c : casos) {
        equipos.CambiarPiloto(equipo, c.actual);
        equipos.ActualizarVuelta(equipo);
        EXPECT_EQ(w->ColoresDeFila(c.fila).texto, c.texto) << c.actual->Nombre.toStdString() << " row " << c.fila;
    }
}

namespace {
struct FilaParada : TFilaCoche {
    int icono = 0;
    int ImageIndex() const override { return icono; }
    void SetImageIndex(int i) override { icono = i; }
    QString Texto(ColumnaCoche) const override { return {}; }
};
}  // namespace

TEST_F(EquiposFixture, LeaderShowsTotalAndAStoppedCarBlinksBox)
{
    FilaParada fila;
    equipo.ItemLista = &fila;
    Miembro(QStringLiteral("Ana"), 60, 30);
    TFrmEquipo *w = equipos.CrearEquipo(equipo);
    equipo.Posicion = 1;
    equipo.TotalTiempo = SegSesion(3725);
    equipo.DiferenciaLider = QStringLiteral("+1 V");
    equipos.Actualizar();
    EXPECT_EQ(w->lDiff->text(), FormatearTiempo(FormatoTiempo(equipo.TotalTiempo), equipo.TotalTiempo));
    EXPECT_EQ(w->lPos->text(), QStringLiteral("1"));
    equipo.Posicion = 3;
    equipos.Actualizar();
    EXPECT_EQ(w->lDiff->text(), QStringLiteral("+1 V"));
    equipo.MarcarParado(true);
    equipos.Actualizar();
    EXPECT_EQ(w->lDiff->text(), QStringLiteral(" BOX "));
    EXPECT_TRUE(w->TimerBox.isActive());
    fila.icono = 0;
    equipos.Actualizar();
    EXPECT_FALSE(w->TimerBox.isActive());
    equipo.ItemLista = nullptr;
}

TEST_F(EquiposFixture, ClosingDocksBackAndCtrlPlusScalesOnlyTeams)
{
    TFrmEquipo *w = equipos.CrearEquipo(equipo);
    TCoche practica;
    practica.IdPiloto = 2;
    TListaSesiones sesiones(&panel);
    sesiones.NuevaSesion(practica);
    const QSize antes = w->size(), sesion = sesiones[0]->size();

    QKeyEvent mas(QEvent::KeyPress, Qt::Key_Equal, Qt::ControlModifier);
    QApplication::sendEvent(&panel, &mas);
    EXPECT_EQ(w->Escala(), 105);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Scaling 105%"));
    QKeyEvent menos(QEvent::KeyPress, Qt::Key_Minus, Qt::ControlModifier);
    QApplication::sendEvent(&panel, &menos);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Scaling 100%"));
    EXPECT_NEAR(w->width(), antes.width() * 0.9975, 1.0);
    EXPECT_EQ(sesiones[0]->size(), sesion);

    w->PanelNombreDblClick();  // a bordered window is left where the user puts it
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(panel.VentanasAcopladas().contains(w));
    EXPECT_FALSE(w->close());
    EXPECT_FALSE(w->isWindow());
    EXPECT_TRUE(panel.VentanasAcopladas().contains(w));
}

TEST(PanelSesiones, ToolbarButtonFollowsThePanel)
{
    TFrmPanelSesiones panel;
    bool pulsado = false;
    panel.BotonPulsado = [&](bool p) { pulsado = p; };
    panel.show();
    EXPECT_TRUE(pulsado);
    panel.close();
    EXPECT_FALSE(pulsado);
}

TEST(PanelSesiones, AShownPanelDoesNotKeepTheProgramAliveAfterTheRaceWindowCloses)
{
    TFrmPanelSesiones panel;
    QWidget carrera;
    carrera.show();
    panel.show();
    const bool antes = QApplication::quitOnLastWindowClosed();
    QApplication::setQuitOnLastWindowClosed(true);
    bool sigueVivo = false;
    QTimer::singleShot(0, &carrera, [&carrera] { carrera.close(); });
    QTimer::singleShot(3000, qApp, [&sigueVivo] {
        sigueVivo = true;
        QApplication::quit();
    });
    QApplication::exec();
    QApplication::setQuitOnLastWindowClosed(antes);
    EXPECT_FALSE(sigueVivo);
}

// Windows docked one by one stand where a layout of them all puts them; one that leaves the panel leaves no gap
// once the next one is docked, and a new width lays the rows out again.
TEST(PanelSesiones, DockedWindowsFollowTheRows)
{
    TFrmPanelSesiones panel;
    panel.resize(250, 400);
    const QList<QSize> tamanos{{100, 50}, {100, 60}, {100, 40}, {120, 30}};
    std::vector<std::unique_ptr<QWidget>> ventanas;
    const auto posiciones = [&] {
        QList<QPoint> p;
        for (const QWidget *w : panel.VentanasAcopladas())
            p << w->pos();
        return p;
    };
    const auto tamanosAcoplados = [&] {
        QList<QSize> t;
        for (const QWidget *w : panel.VentanasAcopladas())
            t << w->size();
        return t;
    };
    for (const QSize &t : tamanos) {
        ventanas.push_back(std::make_unique<QWidget>());
        ventanas.back()->resize(t);
        panel.Acoplar(ventanas.back().get());
        EXPECT_EQ(posiciones(), OrganizarEnFilas(tamanosAcoplados(), 250));
    }

    ventanas[1]->setParent(nullptr);
    ventanas.push_back(std::make_unique<QWidget>());
    ventanas.back()->resize(90, 20);
    panel.Acoplar(ventanas.back().get());
    EXPECT_EQ(panel.VentanasAcopladas().size(), 4);
    EXPECT_EQ(posiciones(), (QList<QPoint>{{0, 0}, {101, 0}, {0, 51}, {121, 51}}));

    // A wider panel: the next window docked lays every row out for the new width.
    panel.resize(500, 400);
    ventanas.push_back(std::make_unique<QWidget>());
    ventanas.back()->resize(100, 10);
    panel.Acoplar(ventanas.back().get());
    EXPECT_EQ(posiciones(), (QList<QPoint>{{0, 0}, {101, 0}, {202, 0}, {323, 0}, {0, 51}}));
}

// A practice of many unknown transponders: a session window and its lap views hold no timer once filled, so that
// each new car costs the same whatever the number of windows already docked.
TEST_F(SesionesFixture, FilledWindowsHoldNoTimers)
{
    const auto temporizadores = [](QObject *raiz) {
        qsizetype n = QAbstractEventDispatcher::instance()->registeredTimers(raiz).size();
        for (QObject *o : raiz->findChildren<QObject *>())
            n += QAbstractEventDispatcher::instance()->registeredTimers(o).size();
        return n;
    };
    const qsizetype antes = temporizadores(&panel);
    for (int i = 0; i < 20; ++i) {
        TCoche &c = Coche(0, QString::number(1000 + i));
        lista.NuevaSesion(c);
        Vuelta(c, 1, 9.5);
        Vuelta(c, 2, 9.1, 1);
    }
    ASSERT_EQ(lista.Count(), 20);
    EXPECT_EQ(temporizadores(&panel), antes);
    for (qsizetype i = 0; i < lista.Count(); ++i)
        EXPECT_EQ(temporizadores(lista[i]), 0) << i;
    // Built windows take their laps as they come; the views' layout waits for the next pass of the event loop,
    // once for every window touched, and leaves no timer behind.
    for (int i = 0; i < 20; ++i)
        Vuelta(*coches[std::size_t(i)], 3, 8.9);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    for (qsizetype i = 0; i < lista.Count(); ++i) {
        EXPECT_EQ(temporizadores(lista[i]), 0) << i;
        EXPECT_EQ(lista[i]->GridVueltas->item(2, 1)->text(), TiempoATexto(3, SegSesion(8.9))) << i;
    }
    EXPECT_EQ(temporizadores(&panel), antes);
}

namespace {

// Everything a session window shows: texts, titles, cells with their marks, the session lines.
QStringList ContenidoSesion(TFrmSesiones &w)
{
    QStringList t{w.windowTitle()};
    for (const QLabel *l : w.findChildren<QLabel *>())
        t << l->objectName() + QLatin1Char('=') + l->text();
    const QTableWidget *g = w.GridVueltas;
    t << QStringLiteral("grid %1x%2 current %3,%4")
             .arg(g->rowCount())
             .arg(g->columnCount())
             .arg(g->currentRow())
             .arg(g->currentColumn());
    for (int c = 0; c < g->columnCount(); ++c) {
        t << QStringLiteral("title %1 %2 frozen %3")
                 .arg(c)
                 .arg(g->horizontalHeaderItem(c)->text())
                 .arg(w.ColumnaCongelada(c));
        for (int f = 0; f < g->rowCount(); ++f)
            if (const QTableWidgetItem *i = g->item(f, c))
                t << QStringLiteral("%1,%2 %3 mark %4").arg(f).arg(c).arg(i->text()).arg(w.MarcaCelda(c, f + 1));
    }
    for (int i = 0; i < w.LVSesiones->topLevelItemCount(); ++i)
        for (int c = 0; c < w.LVSesiones->columnCount(); ++c)
            if (c != 1)  // the start time, compared apart
                t << QStringLiteral("line %1 %2 %3").arg(i).arg(c).arg(w.LVSesiones->topLevelItem(i)->text(c));
    return t;
}

}  // namespace

// A practice behind a hidden panel builds no window; a window built late, when the panel shows, shows what it
// would have shown had it been built at the car's first passing: live and frozen marks, several sessions, laps
// freed between them and a record whose mark changed after it was shown.
TEST_F(SesionesFixture, AWindowBuiltLateShowsWhatOneBuiltAtOnceShows)
{
    TFrmPanelSesiones panelInmediato;
    TListaSesiones inmediata{&panelInmediato, [this] { return generacion; }};
    const auto nueva = [&](TCoche &c) {
        lista.NuevaSesion(c);
        inmediata.NuevaSesion(c);
        inmediata.Construir();
    };
    const auto vuelta = [&](TCoche &c, int n, double seg, int marca) -> TVueltaCorredor & {
        TVueltaCorredor &v = Vuelta(c, n, seg, marca);  // into the late list
        inmediata.AgregarVuelta(v);
        inmediata.Construir();
        return v;
    };
    const auto colores = [&](TCoche &c) {
        lista.ActualizarColoresSesion(c);
        inmediata.ActualizarColoresSesion(c);
    };
    const auto reiniciar = [](TCoche &c) {
        c.Vueltas = 0;
        c.TotalTiempo = 0;
        c.TiempoMejor = 0;
    };
    TCoche &tx = Coche(0, QStringLiteral("111"), QStringLiteral("TX=111"));
    TCoche &ana = Coche(7, QStringLiteral("777"), QStringLiteral("Ana"));
    tx.VueltasEstimadas = 30;
    tx.TiempoEstimado = SegSesion(300);
    nueva(tx);
    vuelta(tx, 1, 11.2, 0);
    TVueltaCorredor &tx2 = vuelta(tx, 2, 10.4, 2);
    vuelta(ana, 1, 9.8, 1);  // a car whose first passing is a lap
    TVueltaCorredor &ana2 = vuelta(ana, 2, 9.6, 2);
    tx2.Clasificacion = 5;   // marks follow the live record
    colores(ana);            // the session ends: Ana's column freezes
    ana2.Clasificacion = 6;  // and keeps the mark it had
    reiniciar(ana);
    nueva(ana);
    vuelta(ana, 1, 9.7, 3);
    TVueltaCorredor &ana2b = vuelta(ana, 2, 9.5, 0);
    ana2b.Clasificacion = 4;
    // The laps are freed: no record is read again; a new lap freezes the old column.
    ++generacion;
    vueltas.clear();
    vuelta(tx, 3, 10.9, 1);
    reiniciar(tx);
    nueva(tx);
    vuelta(tx, 1, 12.0, 0);
    TVueltaCorredor &ultima = vuelta(tx, 2, 11.0, 2);
    ultima.Clasificacion = 3;

    EXPECT_EQ(lista.Construidas(), 0);
    EXPECT_TRUE(panel.VentanasAcopladas().isEmpty());
    panel.show();
    EXPECT_EQ(lista.Construidas(), 2);
    EXPECT_EQ(panel.VentanasAcopladas().size(), 2);
    ASSERT_EQ(lista.Count(), inmediata.Count());
    for (qsizetype i = 0; i < lista.Count(); ++i) {
        TFrmSesiones &tarde = *lista[i], &pronto = *inmediata[i];
        EXPECT_EQ(ContenidoSesion(tarde), ContenidoSesion(pronto)) << i;
        for (int l = 0; l < pronto.LVSesiones->topLevelItemCount(); ++l) {
            const QTime a = QTime::fromString(tarde.LVSesiones->topLevelItem(l)->text(1), QStringLiteral("hh:mm:ss"));
            const QTime b = QTime::fromString(pronto.LVSesiones->topLevelItem(l)->text(1), QStringLiteral("hh:mm:ss"));
            ASSERT_TRUE(a.isValid()) << i << " " << l;
            EXPECT_LE(std::abs(a.secsTo(b)), 1) << i << " " << l;
        }
    }
    // Later records are followed live by the built windows.
    ultima.Clasificacion = 1;
    EXPECT_EQ(lista[0]->MarcaCelda(1, 2), 1);
}

// A hidden panel keeps one copy of a car's figures for a run of laps that only improve on each other; a lap that
// takes laps away or worsens the best must still reach the window built late.
TEST_F(SesionesFixture, AWindowBuiltLateAfterManyLapsShowsTheFiguresOfEveryLap)
{
    struct Paso {
        int vueltas;        // the car's lap count after the lap
        double mejor;       // the car's best lap, s (0: none)
        double total;       // the car's total, s
    };
    const std::vector<std::vector<Paso>> casos = {
        {{1, 10, 10}, {2, 9, 19}, {3, 9, 28}, {4, 8.5, 36.5}},  // a race: each lap replaces the one before
        {{1, 10, 10}, {2, 9, 19}, {1, 10, 10}, {2, 11, 21}},    // a lap taken away, then a slower result
        {{1, 0, 10}, {2, 9, 19}, {3, 9.5, 28.5}, {4, 0, 40}},   // a best lap that gets worse or goes
        {{3, 9, 30}, {3, 9, 29}, {3, 9, 31}},                   // the same count: the better total stays
    };
    for (std::size_t k = 0; k < casos.size(); ++k) {
        TFrmPanelSesiones panelTarde, panelPronto;
        TListaSesiones tarde{&panelTarde, [this] { return generacion; }};
        TListaSesiones pronto{&panelPronto, [this] { return generacion; }};
        TCoche &c = Coche(int(k) + 1, QStringLiteral("tx%1").arg(k));
        tarde.NuevaSesion(c);
        pronto.NuevaSesion(c);
        pronto.Construir();
        int numero = 0;
        for (const Paso &p : casos[k]) {
            vueltas.push_back(std::make_unique<TVueltaCorredor>());
            TVueltaCorredor &v = *vueltas.back();
            v.Coche = &c;
            v.NumeroVuelta = ++numero;
            v.TiempoVuelta = SegSesion(p.total / p.vueltas);
            v.TiempoTotal = SegSesion(p.total);
            v.MejorHastaAhora = SegSesion(p.mejor);
            c.Vueltas = p.vueltas;
            c.TiempoMejor = SegSesion(p.mejor);
            c.TotalTiempo = SegSesion(p.total);
            c.VueltaMejor = p.vueltas;
            tarde.AgregarVuelta(v);
            pronto.AgregarVuelta(v);
        }
        tarde.Construir();
        ASSERT_EQ(tarde.Count(), 1);
        EXPECT_EQ(ContenidoSesion(*tarde[0]), ContenidoSesion(*pronto[0])) << k;
    }
}

// A panel hidden through a long session, shown at its end, shows what a panel shown all along shows: lap texts
// as they were when each lap came, marks that follow the laps while they stand, and the marks they had once
// they were freed, whatever happened to the laps behind the hidden panel.
TEST_F(SesionesFixture, AHiddenPanelShownAfterManyLapsShowsWhatAShownOneShows)
{
    enum class Que { Vueltas, Corregir, Marcar, Liberar, Quitar, Terminar };
    struct Suceso {
        Que que;
        int n = 0;          // Vueltas: laps added; Corregir, Marcar: the lap changed (from 1)
        double valor = 0;   // Vueltas: the lap time, s (each lap a few tenths of a millisecond apart);
                            // Corregir: the lap's new time, s; Marcar: the new mark
    };
    struct Caso {
        const char *nombre;
        std::vector<Suceso> sucesos;
    };
    const std::vector<Caso> casos = {
        {"a long session whose marks change", {{Que::Vueltas, 600, 9.5}, {Que::Marcar, 3, 1}, {Que::Marcar, 599, 5}}},
        {"a lap split while hidden, then more laps",
         {{Que::Vueltas, 200, 10}, {Que::Corregir, 50, 5.0004}, {Que::Corregir, 199, 20}, {Que::Vueltas, 30, 11}}},
        {"laps freed while hidden keep the marks they had",
         {{Que::Vueltas, 100, 9}, {Que::Liberar}, {Que::Marcar, 10, 6}, {Que::Vueltas, 50, 9.2}}},
        {"a lap taken away numbers the next one again",
         {{Que::Vueltas, 30, 10}, {Que::Quitar}, {Que::Vueltas, 20, 10.5}}},
        {"a lap of a month and a lap of less than a millisecond",
         {{Que::Vueltas, 10, 10}, {Que::Vueltas, 1, 31 * 86400.0}, {Que::Vueltas, 1, 0.0004}, {Que::Vueltas, 10, 10}}},
        {"the session ends, a new one follows",
         {{Que::Vueltas, 40, 9}, {Que::Terminar}, {Que::Marcar, 20, 6}, {Que::Vueltas, 40, 8.8}}},
    };
    for (const Caso &caso : casos) {
        TFrmPanelSesiones panelOculto, panelVisible;
        TListaSesiones oculta{&panelOculto, [this] { return generacion; }};
        TListaSesiones visible{&panelVisible, [this] { return generacion; }};
        TCoche &c = Coche(9, QStringLiteral("900"));
        std::vector<TVueltaCorredor *> sesion;
        const auto nueva = [&] {
            c.Vueltas = 0;
            c.TotalTiempo = c.TiempoMejor = 0;
            sesion.clear();
            oculta.NuevaSesion(c);
            visible.NuevaSesion(c);
            visible.Construir();
        };
        const auto agregar = [&](double segundos) {
            vueltas.push_back(std::make_unique<TVueltaCorredor>());
            TVueltaCorredor &v = *vueltas.back();
            sesion.push_back(&v);
            v.Coche = &c;
            v.NumeroVuelta = ++c.Vueltas;
            v.TiempoVuelta = SegSesion(segundos);
            c.TotalTiempo += v.TiempoVuelta;
            c.UltimaVuelta = v.TiempoVuelta;
            v.TiempoTotal = c.TotalTiempo;
            if (c.TiempoMejor == 0 || v.TiempoVuelta < c.TiempoMejor) {
                c.TiempoMejor = v.TiempoVuelta;
                c.VueltaMejor = v.NumeroVuelta;
            }
            v.MejorHastaAhora = c.TiempoMejor;
            v.Clasificacion = std::uint8_t(c.Vueltas % 7);
            oculta.AgregarVuelta(v);
            visible.AgregarVuelta(v);
        };
        nueva();
        for (const Suceso &s : caso.sucesos) {
            switch (s.que) {
            case Que::Vueltas:
                for (int i = 0; i < s.n; ++i)
                    agregar(s.valor + (i % 9) * 0.0003);
                break;
            case Que::Corregir: sesion[std::size_t(s.n - 1)]->TiempoVuelta = SegSesion(s.valor); break;
            case Que::Marcar: sesion[std::size_t(s.n - 1)]->Clasificacion = std::uint8_t(s.valor); break;
            case Que::Liberar: ++generacion; break;  // the records stay here only to show they are not read
            case Que::Quitar:
                --c.Vueltas;
                sesion.pop_back();
                break;
            case Que::Terminar:
                oculta.ActualizarColoresSesion(c);
                visible.ActualizarColoresSesion(c);
                nueva();
                break;
            }
        }
        EXPECT_EQ(oculta.Construidas(), 0) << caso.nombre;
        panelOculto.show();
        ASSERT_EQ(oculta.Construidas(), 1) << caso.nombre;
        EXPECT_EQ(ContenidoSesion(*oculta[0]), ContenidoSesion(*visible[0])) << caso.nombre;
        // Marks go on following the laps that stand.
        if (TVueltaCorredor *ultima = sesion.empty() ? nullptr : sesion.back(); ultima) {
            ultima->Clasificacion = 3;
            EXPECT_EQ(oculta[0]->MarcaCelda(1, ultima->NumeroVuelta), visible[0]->MarcaCelda(1, ultima->NumeroVuelta))
                << caso.nombre;
        }
    }
}

// While the panel is shown, a car's window comes with the next pass of the event loop, however many cars
// joined in the meantime, and takes its place in the rows after the others.
TEST_F(SesionesFixture, AShownPanelGetsNewWindowsAtTheNextPass)
{
    panel.resize(800, 600);
    panel.show();
    for (int i = 0; i < 30; ++i) {
        TCoche &c = Coche(0, QString::number(2000 + i));
        lista.NuevaSesion(c);
        Vuelta(c, 1, 10 + i * 0.1);
    }
    EXPECT_EQ(lista.Construidas(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(lista.Construidas(), 30);
    const QList<QWidget *> acopladas = panel.VentanasAcopladas();
    ASSERT_EQ(acopladas.size(), 30);
    QList<QSize> tamanos;
    for (const QWidget *w : acopladas)
        tamanos << w->size();
    const QList<QPoint> filas = OrganizarEnFilas(tamanos, panel.width());
    for (qsizetype i = 0; i < acopladas.size(); ++i) {
        EXPECT_EQ(acopladas[i]->pos(), filas[i]) << i;
        EXPECT_TRUE(acopladas[i]->isVisible()) << i;
    }
    EXPECT_EQ(lista[29]->windowTitle(), QStringLiteral("Tx 2029"));
    EXPECT_EQ(lista[29]->GridVueltas->item(0, 1)->text(), TiempoATexto(3, SegSesion(12.9)));
}
