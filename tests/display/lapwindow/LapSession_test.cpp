#include "Exception.h"
#include "GrabacionVueltas.h"
#include "LapSession.h"
#include "LapTexts.h"
#include "LineasVuelta.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace viewer {
namespace {

constexpr double Segundo = 1.0 / 86400;

// Records what the session tells its window.
struct VistaGrabada : LapSessionView {
    QStringList dichos;
    QStringList sonidos;
    QList<int> relojes;
    std::array<bool, 9> pistas{};
    void Hablar(const QString &texto, bool, bool forzar) override
    {
        dichos << (forzar ? QStringLiteral("!") : QString()) + texto;
    }
    void Sonido(const QString &nombre) override { sonidos << nombre; }
    void Aviso(const QString &texto) override { avisos << texto; }
    QStringList avisos;
    void EstadoReloj(int estado) override { relojes << estado; }
    bool LeerPista(int pista) const override { return pistas[std::size_t(pista)]; }
};

QStringList Numeros(const LapSession &s)
{
    QStringList r;
    for (const TCoche *c : s.Clasificacion())
        r << QString::number(c->Numero);
    return r;
}

TEST(LapSession, StateCreatesTheCarsOfBothListsAndASecondStateLeavesNothingOfTheFirst)
{
    VistaGrabada vista;
    LapSession s(vista);
    s.Estado(QStringLiteral("Final"), {QStringLiteral("3\t1\tAna"), QStringLiteral("7\t2\tBea")},
             {LineaVuelta(3, QStringLiteral("Ana"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
              LineaVuelta(9, QStringLiteral("Ciro"), 1, QStringLiteral("00:00:11.000"), QStringLiteral("00:11.000")),
              QStringLiteral("-1")});
    ASSERT_EQ(s.Coches().Count(), 3);
    const TCoche *ciro = s.Coches().BuscarCoche(9);
    ASSERT_NE(ciro, nullptr);
    EXPECT_EQ(ciro->Nombre.trimmed(), QStringLiteral("Ciro"));
    EXPECT_EQ(Numeros(s), (QStringList{"3", "9", "7"}));

    s.Estado(QStringLiteral("Final B"), {QStringLiteral("5\t1\tDani")}, {});
    EXPECT_EQ(s.Coches().Count(), 1);
    EXPECT_EQ(s.Vueltas().Count(), 0);
    EXPECT_EQ(s.FilasRejilla(), 2);
    EXPECT_TRUE(s.VueltasNumero(1).empty());
}

TEST(LapSession, StandingsByLapsBreakEqualLapsAndTimesByCarNumber)
{
    VistaGrabada vista;
    LapSession s(vista);
    const QString t1 = QStringLiteral("00:00:10.000"), v1 = QStringLiteral("00:10.000");
    s.Estado({}, {QStringLiteral("8\t1\tH"), QStringLiteral("2\t2\tB"), QStringLiteral("5\t3\tE")},
             {LineaVuelta(8, QStringLiteral("H"), 1, t1, v1), LineaVuelta(5, QStringLiteral("E"), 1, t1, v1),
              LineaVuelta(2, QStringLiteral("B"), 1, t1, v1),
              LineaVuelta(8, QStringLiteral("H"), 2, QStringLiteral("00:00:20.000"), v1)});
    EXPECT_EQ(Numeros(s), (QStringList{"8", "2", "5"}));
    const TCoche &segundo = *s.Clasificacion()[1];
    EXPECT_EQ(segundo.DiferenciaPrimero, QStringLiteral("+1 V"));
    EXPECT_EQ(s.Clasificacion()[2]->Diferencia, QStringLiteral("+") + TextoTiempo(0));
}

// A lap's place among the laps of its number is by total time; equal times keep the order the laps came in.
TEST(LapSession, ALapsPlaceAmongItsNumberTakesEqualTimesInTheOrderTheyCame)
{
    VistaGrabada vista;
    LapSession s(vista);
    s.Estado(QStringLiteral("Final"), {},
             {LineaVuelta(3, QStringLiteral("Ana"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
              LineaVuelta(9, QStringLiteral("Ciro"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
              LineaVuelta(7, QStringLiteral("Bea"), 1, QStringLiteral("00:00:09.000"), QStringLiteral("00:09.000")),
              LineaVuelta(5, QStringLiteral("Dani"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
              LineaVuelta(7, QStringLiteral("Bea"), 2, QStringLiteral("00:00:18.000"), QStringLiteral("00:09.000")),
              QStringLiteral("-1")});
    ASSERT_EQ(s.Vueltas().Count(), 5);
    QList<int> puestos;
    for (int i = 0; i < s.Vueltas().Count(); ++i)
        puestos << s.PuestoVuelta(*s.Vueltas().Items(i));
    EXPECT_EQ(puestos, (QList<int>{2, 3, 1, 4, 1}));
    TVueltaCorredor fuera;
    fuera.NumeroVuelta = 1;
    fuera.TiempoTotal = 10 * Segundo;
    EXPECT_EQ(s.PuestoVuelta(fuera), 0) << "a lap not among them";
}

TEST(LapSession, StandingsByBestLapPutACarWithoutOneLast)
{
    VistaGrabada vista;
    LapSession s(vista);
    s.modo = LapSession::Kolvar;
    s.IniciarSesion(QStringLiteral("Clasificatoria"), true);
    s.Estado({}, {QStringLiteral("1\t1\tSin"), QStringLiteral("2\t2\tLenta"), QStringLiteral("3\t3\tRapida")}, {});
    s.IniciarSesion(QStringLiteral("Clasificatoria"), true);
    s.Vuelta(LineaVuelta(2, QStringLiteral("Lenta"), 1, QStringLiteral("00:00:12.000"), QStringLiteral("00:12.000")));
    s.Vuelta(LineaVuelta(3, QStringLiteral("Rapida"), 1, QStringLiteral("00:00:11.000"), QStringLiteral("00:11.000")));
    EXPECT_EQ(Numeros(s), (QStringList{"3", "2", "1"}));
    EXPECT_EQ(s.CocheMejorVuelta()->Numero, 3);
    EXPECT_EQ(TextoFila(*s.Coches().BuscarCoche(1), ColMejor), TiempoVacio());
    EXPECT_EQ(s.Clasificacion()[1]->DiferenciaPrimero, QStringLiteral("+") + TextoTiempo(Segundo) + " (01)");
}

TEST(LapSession, ALapEqualToTheBestIsPurpleEvenWithinTheVeryGoodThreshold)
{
    VistaGrabada vista;
    LapSession s(vista);
    s.MuyBuena = 5;  // every lap is "very good"
    s.Estado({}, {QStringLiteral("1\t1\tAna")},
             {LineaVuelta(1, QStringLiteral("Ana"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
              LineaVuelta(1, QStringLiteral("Ana"), 2, QStringLiteral("00:00:22.000"), QStringLiteral("00:12.000"))});
    const TVueltaCorredor &mejor = *s.VueltasNumero(1).front();
    const TVueltaCorredor &otra = *s.VueltasNumero(2).front();
    const auto purpura = s.ColorVuelta(mejor, 1);
    EXPECT_EQ(purpura.fondo, qRgb(128, 0, 128));
    EXPECT_EQ(purpura.texto, qRgb(255, 255, 0));
    EXPECT_EQ(s.ColorVuelta(otra, 2).texto, qRgb(0, 255, 0));
}

TEST(LapSession, ClockCountsDownATimedRaceThenUpAndUpForARaceByLaps)
{
    VistaGrabada vista;
    LapSession s(vista);
    QDateTime ahora(QDate(2026, 5, 1), QTime(10, 0));
    s.Ahora = [&] { return ahora; };
    s.modo = LapSession::Kolvar;
    s.IniciarSesion(QStringLiteral("Resistencia"), false);
    EXPECT_EQ(s.TextoRelojActual(), QStringLiteral("00:00.0"));
    s.Duracion(0, 10 * 60 * Segundo);
    ahora = ahora.addMSecs(100);
    EXPECT_EQ(s.TextoRelojActual(), QStringLiteral("09:59.9"));
    ahora = ahora.addSecs(11 * 60);
    EXPECT_EQ(s.TextoRelojActual(), QStringLiteral("11:00.1"));
    EXPECT_TRUE(s.Crono(QStringLiteral("3723000")));
    EXPECT_EQ(s.TextoRelojActual(), QStringLiteral("01:02:03"));
    EXPECT_FALSE(s.Crono(QStringLiteral("doce")));
    s.Pausa(true);
    s.Pausa(false);
    s.FinSesion();
    EXPECT_EQ(vista.relojes, (QList<int>{LapSession::EnMarcha, LapSession::ErrorReloj, LapSession::EnPausa,
                                          LapSession::Reanudado, LapSession::Terminado}));
}

TEST(LapSession, RecordingHoldsEveryLapTheEndMarkAndTheStandingsAndReopensTheSame)
{
    QTemporaryDir dir;
    const QString datos = dir.filePath(QStringLiteral("Datos"));
    VistaGrabada vista;
    LapSession s(vista, datos);
    s.modo = LapSession::Kolvar;
    s.Estado({}, {QStringLiteral("4\t1\tAna"), QStringLiteral("6\t2\tBea")}, {});
    s.IniciarSesion(QStringLiteral("../../x"), false);
    const QStringList lineas{
        LineaVuelta(4, QStringLiteral("Ana"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
        LineaVuelta(6, QStringLiteral("Bea"), 1, QStringLiteral("00:00:10.500"), QStringLiteral("00:10.500")),
        LineaVuelta(4, QStringLiteral("Ana"), 2, QStringLiteral("00:00:19.800"), QStringLiteral("00:09.800"))};
    for (const QString &l : lineas)
        s.Vuelta(l);
    s.FinSesion();

    const QFileInfo fichero(s.FicheroGrabacion());
    EXPECT_EQ(fichero.absolutePath(), QFileInfo(datos).absoluteFilePath());
    EXPECT_TRUE(fichero.fileName().startsWith(QStringLiteral("Kolvar-")));
    const QStringList grabado = platform::LoadTextLines(fichero.absoluteFilePath());
    ASSERT_EQ(grabado.size(), 6);
    EXPECT_EQ(grabado[3], QStringLiteral("-1"));
    EXPECT_TRUE(grabado[4].startsWith(QStringLiteral("1\t(04)\tAna")));
    EXPECT_TRUE(grabado[5].startsWith(QStringLiteral("2\t(06)\tBea")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());

    VistaGrabada otra;
    LapSession abierta(otra);
    abierta.AbrirFichero(fichero.absoluteFilePath());
    EXPECT_EQ(abierta.Vueltas().Count(), 3);
    EXPECT_EQ(Numeros(abierta), Numeros(s));
    EXPECT_EQ(abierta.Coches().BuscarCoche(4)->Vueltas, 2);
    EXPECT_DOUBLE_EQ(abierta.Coches().BuscarCoche(4)->MejorVuelta, s.Coches().BuscarCoche(4)->MejorVuelta);
}

// The lap lines of a recording come back as they went in, whatever their characters: accents, a pair of surrogates,
// a lone surrogate (kept whole), control characters, an empty line; and in their order over a long race.
TEST(GrabacionVueltas, LinesComeBackAsTheyWentIn)
{
    const QChar sola(0xD800);
    QStringList lineas{QStringLiteral("4\tAna\t1\t00:00:10.000\t00:10.000\tA\tRnk 1"),
                       QString(),
                       QStringLiteral("7\tÑandú Pérez\t2\t00:00:20.000\t00:10.000\tM\tRnk 2"),
                       QStringLiteral("9\t\U0001F3CE\t1"),
                       QStringLiteral("5\t") + sola + QStringLiteral("x\t1"),
                       QStringLiteral("a\nb\rc") + QChar(0) + QStringLiteral("d") + QChar(0xFFFF),
                       QString(sola)};
    for (int i = 1; i <= 20000; ++i)
        lineas << (i % 7000 == 0 ? QStringLiteral("%1\t").arg(i) + QChar(0xDC00)
                                 : LineaVuelta(i % 60, QStringLiteral("Piloto %1").arg(i % 60), i / 60,
                                               Hora(i * 1200), QStringLiteral("00:01.%1").arg(i % 1000, 3, 10, QLatin1Char('0'))));
    GrabacionVueltas g;
    for (const QString &l : lineas)
        g.Anadir(l);
    EXPECT_EQ(g.Count(), lineas.size());
    EXPECT_EQ(g.Lineas(), lineas);
    g.Clear();
    EXPECT_EQ(g.Count(), 0);
    EXPECT_TRUE(g.Lineas().isEmpty());
    g.Anadir(lineas[2]);
    EXPECT_EQ(g.Lineas(), QStringList{lineas[2]});
}

// A followed race's recording holds each lap's own line, byte for byte in the file, and reopens as the same laps.
TEST(LapSession, RecordingWritesEachLapsOwnLineAndReplaysTheSameLaps)
{
    QTemporaryDir dir;
    VistaGrabada vista;
    LapSession s(vista, dir.filePath(QStringLiteral("Datos")));
    s.modo = LapSession::Kolvar;
    s.Estado({}, {QStringLiteral("4\t1\tAna"), QStringLiteral("6\t2\tÑandú")}, {});
    s.IniciarSesion(QStringLiteral("Final"), false);
    struct Caso {
        int coche;
        QString nombre;
        int vuelta;
        QString total, tiempo, detalle;
    };
    const Caso casos[] = {
        {4, QStringLiteral("Ana"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000"), QStringLiteral("A")},
        {6, QStringLiteral("Ñandú"), 1, QStringLiteral("00:00:10.500"), QStringLiteral("00:10.500"), QStringLiteral("M")},
        {4, QStringLiteral("Ana"), 2, QStringLiteral("00:00:19.800"), QStringLiteral("00:09.800"), QStringLiteral("A")},
        {7, QStringLiteral("Zoë \U0001F3CE"), 1, QStringLiteral("00:00:12.000"), QStringLiteral("00:12.000"), QStringLiteral("A")},
        {6, QStringLiteral("Ñandú"), 2, QStringLiteral("01:02:03.004"), QStringLiteral("01:01:52.504"), QStringLiteral("M")},
    };
    for (const Caso &c : casos)
        s.Vuelta(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\tRnk 1")
                     .arg(c.coche)
                     .arg(c.nombre.leftJustified(20, QLatin1Char(' ')))
                     .arg(c.vuelta)
                     .arg(c.total, c.tiempo, c.detalle));
    ASSERT_EQ(s.Vueltas().Count(), 5);
    // Laps of the same detail text share it.
    EXPECT_TRUE(s.Vueltas().Items(0)->Detalle.isSharedWith(s.Vueltas().Items(2)->Detalle));
    s.FinSesion();

    QFile f(s.FicheroGrabacion());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QString esperado(QChar(0xFEFF));
    for (int i = 0; i < s.Vueltas().Count(); ++i)
        esperado += s.Vueltas().Items(i)->Texto() + QStringLiteral("\r\n");
    esperado += QStringLiteral("-1\r\n");
    for (std::size_t i = 0; i < s.Clasificacion().size(); ++i)
        esperado += LineaClasificacionGrabada(int(i) + 1, *s.Clasificacion()[i]) + QStringLiteral("\r\n");
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, QByteArray(reinterpret_cast<const char *>(esperado.utf16()), esperado.size() * 2));

    VistaGrabada otra;
    LapSession abierta(otra);
    abierta.AbrirFichero(s.FicheroGrabacion());
    ASSERT_EQ(abierta.Vueltas().Count(), s.Vueltas().Count());
    for (int i = 0; i < s.Vueltas().Count(); ++i) {
        const TVueltaCorredor &a = *abierta.Vueltas().Items(i), &b = *s.Vueltas().Items(i);
        EXPECT_EQ(a.Texto(), b.Texto()) << i;
        EXPECT_EQ(a.Coche->Nombre.trimmed(), b.Coche->Nombre.trimmed()) << i;
        EXPECT_EQ(a.Detalle, b.Detalle) << i;
    }
    EXPECT_EQ(Numeros(abierta), Numeros(s));
}

// The manager's file view lays a run's stored results over the cars: the standings keep the stored positions (a
// result edited by hand puts Bea first), a car without a result follows, and a plain file view sorts by laps again.
TEST(LapSession, StoredResultsLaidOverTheCarsKeepTheirPositions)
{
    QTemporaryDir dir;
    VistaGrabada vista;
    LapSession s(vista, dir.filePath(QStringLiteral("Datos")));
    s.modo = LapSession::Kolvar;
    s.Estado({}, {QStringLiteral("4\t1\tAna"), QStringLiteral("6\t2\tBea"), QStringLiteral("8\t3\tCid")}, {});
    s.IniciarSesion(QStringLiteral("x"), false);
    for (const QString &l :
         {LineaVuelta(4, QStringLiteral("Ana"), 1, QStringLiteral("00:00:10.000"), QStringLiteral("00:10.000")),
          LineaVuelta(6, QStringLiteral("Bea"), 1, QStringLiteral("00:00:10.500"), QStringLiteral("00:10.500")),
          LineaVuelta(8, QStringLiteral("Cid"), 1, QStringLiteral("00:00:11.000"), QStringLiteral("00:11.000")),
          LineaVuelta(4, QStringLiteral("Ana"), 2, QStringLiteral("00:00:19.800"), QStringLiteral("00:09.800"))})
        s.Vuelta(l);
    s.FinSesion();
    const QString fichero = s.FicheroGrabacion();
    ASSERT_FALSE(fichero.isEmpty());

    VistaGrabada otra;
    LapSession abierta(otra);
    abierta.ResultadosSobreCoches = [](TListaCoches &coches) {
        coches.BuscarCoche(6)->Posicion = 1;
        coches.BuscarCoche(4)->Posicion = 2;
    };
    abierta.AbrirFichero(fichero);
    EXPECT_EQ(Numeros(abierta), (QStringList{QStringLiteral("6"), QStringLiteral("4"), QStringLiteral("8")}));
    EXPECT_EQ(abierta.Coches().BuscarCoche(6)->Posicion, 1);
    EXPECT_EQ(abierta.Coches().BuscarCoche(8)->Posicion, 3);

    abierta.ResultadosSobreCoches = nullptr;
    abierta.AbrirFichero(fichero);
    EXPECT_EQ(Numeros(abierta), (QStringList{QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8")}));
}

TEST(LapSession, NothingIsRecordedInFileView)
{
    QTemporaryDir dir;
    VistaGrabada vista;
    LapSession s(vista, dir.path());
    s.IniciarSesion(QStringLiteral("x"), false);
    s.FinSesion();
    EXPECT_TRUE(s.FicheroGrabacion().isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(LapSession, UnknownFinishedCarChangesNothing)
{
    VistaGrabada vista;
    LapSession s(vista);
    s.Estado({}, {QStringLiteral("1\t1\tAna")}, {});
    s.FinCoche(42);
    EXPECT_EQ(s.Coches().Count(), 1);
    EXPECT_EQ(s.Coches().BuscarCoche(1)->Reiniciado, 0);
}

TEST(LapSessionDSRouter, LanesBecomeCarsAndLapsAreAnnouncedAsTheirChoicesSay)
{
    VistaGrabada vista;
    vista.pistas[2] = true;  // lane 2 has every lap read
    LapSession s(vista);
    s.modo = LapSession::DSRouter;
    s.LineaDS(2, 0, 0, 0, false, false);
    s.LineaDS(4, 0, 1, 5 * Segundo, false, false);  // lane 0: ignored
    s.LineaDS(4, 1, 0, 5 * Segundo, false, false);  // lap 0: ignored
    EXPECT_EQ(s.Coches().Count(), 0);

    s.LineaDS(4, 1, 1, 5 * Segundo, true, false);     // first laps are never announced
    s.LineaDS(4, 2, 1, 5.2 * Segundo, false, false);
    s.LineaDS(4, 1, 2, 4.5 * Segundo, true, false);   // lane 1's best, leader
    s.LineaDS(4, 2, 2, 5.5 * Segundo, false, false);  // lane 2: read, forced
    s.LineaDS(4, 1, 3, 4.9 * Segundo, true, false);   // same leader: not again
    s.LineaDS(4, 2, 3, 4.0 * Segundo, true, true);    // fast lap, new leader
    s.LineaDS(5, 0, 0, 0, false, false);

    ASSERT_EQ(s.Coches().Count(), 2);
    EXPECT_EQ(s.Coches().BuscarCoche(1)->Nombre, QStringLiteral("Pista 1"));
    EXPECT_EQ(s.Coches().BuscarCoche(2)->Vueltas, 3);
    EXPECT_EQ(vista.dichos, (QStringList{QStringLiteral("Pista 1 4,500"), QStringLiteral("Primera posición: Pista 1"),
                                         QStringLiteral("!Pista 2 5,500"),  // its first counted lap is its best
                                         QStringLiteral("!Vuelta rápida: Pista 2 4,000"),
                                         QStringLiteral("Primera posición: Pista 2")}));
    EXPECT_EQ(vista.sonidos.first(), QStringLiteral("SonidoInicio"));
    EXPECT_EQ(vista.sonidos.count(QStringLiteral("SonidoVuelta")), 8);
    EXPECT_EQ(vista.sonidos.last(), QStringLiteral("SonidoInicio"));
    EXPECT_EQ(vista.relojes.last(), LapSession::Terminado);
}

// One race of 60 s by time, three cars on the same laps, as the timing program counted it for each kind of start,
// with the figures it showed for each car: its mean lap, in ms, and its estimate.
struct Figuras {
    double media;
    int estimacion;
};
struct ArranquePrueba {
    const char *nombre;
    bool primeraSinVuelta;  // what it sends: a Le Mans start's first detection is no lap
    bool primeraEsVuelta;   // each car's first passing is its lap 1, the start pass (its lap listing says so)
    qint64 salida[3];       // each car's first passing, on the clock of its totals
    int mitad;              // laps each car has at the first look
    Figuras figurasMitad[3];
    Figuras figurasFinal[3];
};
const ArranquePrueba Arranques[] = {
    {"Le Mans, the clock started by car 1's first passing", true, false, {0, 600, 1100}, 2,
     {{10050, 6}, {10200, 6}, {9750, 7}}, {{10083.333, 6}, {10066.667, 6}, {10250, 6}}},
    {"Le Mans, the clock started at the start", true, false, {1999, 2599, 3099}, 2,
     {{10050, 6}, {10200, 6}, {9750, 6}}, {{10083.333, 6}, {10066.667, 6}, {10250, 6}}},
    {"Flying start", false, false, {0, 0, 0}, 2,
     {{10050, 6}, {10200, 6}, {9750, 7}}, {{10083.333, 6}, {10066.667, 6}, {10250, 6}}},
    {"Le Mans, the clock started at the start, the first detection counted", false, true, {1999, 2599, 3099}, 3,
     {{10050, 7}, {10200, 7}, {9750, 7}}, {{10083.333, 7}, {10066.667, 7}, {10250, 7}}},
};
// The laps after each car's first passing; car 3's first is the fastest of the race.
const QList<qint64> VueltasPrueba[3] = {{10000, 10100, 9900, 10300, 9700, 10500},
                                        {10300, 10100, 10300, 9800, 10400, 9500},
                                        {9000, 10500, 10600, 10400, 10500, 10500}};

// The lap lines of the start, round after round (car 1, 2, 3), each car's first `vueltas` laps.
QStringList LineasArranque(const ArranquePrueba &a, int vueltas)
{
    QStringList lineas;
    qint64 total[3] = {a.salida[0], a.salida[1], a.salida[2]};
    for (int n = 1; n <= vueltas; ++n)
        for (int c = 0; c < 3; ++c) {
            // Lap 1 from the start to the first passing, or the laps after it.
            const bool deSalida = a.primeraEsVuelta && n == 1;
            const qint64 vuelta = deSalida ? a.salida[c] : VueltasPrueba[c][n - (a.primeraEsVuelta ? 2 : 1)];
            if (!deSalida)
                total[c] += vuelta;
            lineas << LineaVuelta(c + 1, QStringLiteral("Piloto %1").arg(c + 1), n, Hora(total[c]), Hora(vuelta).mid(3));
        }
    return lineas;
}

// As its lap listing holds them: headed by what its first laps were.
QStringList ListadoArranque(const ArranquePrueba &a, int vueltas)
{
    QStringList lineas = LineasArranque(a, vueltas);
    if (a.primeraEsVuelta)
        lineas.prepend(QStringLiteral("RACE PARAMETERS:DISCARD FIRST TIME = 1"));
    return lineas;
}

void ComprobarFiguras(const LapSession &s, const Figuras (&figuras)[3], bool conEstimacion)
{
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c + 1);
        const TCoche *coche = s.Coches().BuscarCoche(c + 1);
        ASSERT_NE(coche, nullptr);
        EXPECT_NEAR(coche->VueltaMedia * 86400000.0, figuras[c].media, 0.001);
        if (conEstimacion) {
            EXPECT_EQ(coche->VueltasEstimadas, figuras[c].estimacion);
        }
    }
    EXPECT_NEAR(s.Coches().BuscarCoche(3)->MejorVuelta * 86400000.0, 9000, 0.001) << "its first lap counts";
}

// A session that follows the race, told what the timing program tells a viewer before the laps.
struct SesionSeguida {
    explicit SesionSeguida(bool primeraSinVuelta)
    {
        s.Ahora = [this] { return ahora; };
        s.modo = LapSession::Kolvar;
        s.Duracion(0, 60 * Segundo);
        s.DescartarPrimeraVuelta(primeraSinVuelta);
    }
    QDateTime ahora = QDateTime(QDate(2024, 5, 4), QTime(10, 0));
    VistaGrabada vista;
    LapSession s{vista};
};

TEST(LapSession, MeanEstimateAndBestLapAreTheTimingProgramsForEveryStartKind)
{
    const QStringList coches{QStringLiteral("1\t1\tPiloto 1"), QStringLiteral("2\t2\tPiloto 2"),
                             QStringLiteral("3\t3\tPiloto 3")};
    for (const ArranquePrueba &a : Arranques) {
        SCOPED_TRACE(a.nombre);
        const int vueltas = a.primeraEsVuelta ? 7 : 6;
        const QStringList todas = LineasArranque(a, vueltas);
        {
            SCOPED_TRACE("followed lap by lap");
            SesionSeguida seguida(a.primeraSinVuelta);
            LapSession &s = seguida.s;
            s.Estado(QStringLiteral("Final"), coches, {});
            s.IniciarSesion(QStringLiteral("Final"), false);
            // Each car's first detection is told at its first passing: with its lap 1 when that passing is one.
            for (int c = 1; !a.primeraEsVuelta && c <= 3; ++c)
                s.PrimeraDeteccion(c);
            for (qsizetype i = 0; i < todas.size(); ++i) {
                seguida.ahora = seguida.ahora.addMSecs(3300);
                if (a.primeraEsVuelta && i < 3)
                    s.PrimeraDeteccion(int(i) + 1);
                s.Vuelta(todas[i]);
                if (i + 1 == 3 * a.mitad)
                    ComprobarFiguras(s, a.figurasMitad, true);
            }
            ComprobarFiguras(s, a.figurasFinal, true);
        }
        {
            SCOPED_TRACE("joined in the middle and at the end");
            SesionSeguida seguida(a.primeraSinVuelta);
            LapSession &s = seguida.s;
            s.Estado(QStringLiteral("Final"), coches, ListadoArranque(a, a.mitad));
            ComprobarFiguras(s, a.figurasMitad, true);
            s.DescartarPrimeraVuelta(a.primeraSinVuelta);
            s.Estado(QStringLiteral("Final"), coches, ListadoArranque(a, vueltas));
            ComprobarFiguras(s, a.figurasFinal, true);
        }
        {
            SCOPED_TRACE("its lap listing opened");
            QTemporaryDir dir;
            const QString fichero = dir.filePath(QStringLiteral("final.dat"));
            platform::SaveUnicodeLines(fichero, ListadoArranque(a, vueltas) + QStringList{QStringLiteral("-1")});
            VistaGrabada vista;
            LapSession s(vista);
            s.AbrirFichero(fichero);
            ComprobarFiguras(s, a.figurasFinal, false);
        }
    }
}

// The timing program tells a car's first detection and, when that passing is a lap, sends the lap at once: then
// lap 1 ran from the start to the first passing and is left out of the car's mean and best lap, in the laps that
// follow and in a full state sent again. A lap 1 that comes later, after another car's lap, in a start whose
// first detection is no lap, or of no time (a slot lane's first passing) is a lap like the others.
TEST(LapSession, ALapOneSentWithTheCarsFirstDetectionIsItsStartPass)
{
    const struct {
        const char *nombre;
        bool primeraSinVuelta;
        qint64 tras;          // ms from the detection to lap 1
        bool otraEnMedio;     // another car's lap comes in between
        qint64 vuelta1;       // lap 1's time, its total too
        int mejor;            // the car's best-lap number after three laps
        double media;         // its mean, ms
    } casos[] = {
        {"sent with the detection", false, 5, false, 2500, 3, 9500},
        {"a lap after the detection", false, 9000, false, 2500, 1, 21500.0 / 3},
        {"after another car's lap", false, 5, true, 2500, 1, 21500.0 / 3},
        {"the first detection is no lap", true, 5, false, 2500, 1, 21500.0 / 3},
        {"a lap of no time", false, 5, false, 0, 3, 19000.0 / 3},
    };
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        SesionSeguida seguida(caso.primeraSinVuelta);
        LapSession &s = seguida.s;
        const QStringList coches{QStringLiteral("1\t1\tAna"), QStringLiteral("2\t2\tBea")};
        s.Estado(QStringLiteral("Final"), coches, {});
        s.IniciarSesion(QStringLiteral("Final"), false);
        s.PrimeraDeteccion(1);
        seguida.ahora = seguida.ahora.addMSecs(caso.tras);
        QStringList lineas;
        if (caso.otraEnMedio)
            lineas << LineaVuelta(2, QStringLiteral("Bea"), 1, Hora(2400), Hora(2400).mid(3));
        lineas << LineaVuelta(1, QStringLiteral("Ana"), 1, Hora(caso.vuelta1), Hora(caso.vuelta1).mid(3))
               << LineaVuelta(1, QStringLiteral("Ana"), 2, Hora(caso.vuelta1 + 10000), QStringLiteral("00:10.000"))
               << LineaVuelta(1, QStringLiteral("Ana"), 3, Hora(caso.vuelta1 + 19000), QStringLiteral("00:09.000"));
        for (const QString &l : lineas)
            s.Vuelta(l);
        for (const char *momento : {"as the laps came", "in the full state sent again"}) {
            SCOPED_TRACE(momento);
            const TCoche &ana = *s.Coches().BuscarCoche(1);
            EXPECT_EQ(ana.NumMejorVuelta, caso.mejor);
            EXPECT_NEAR(ana.VueltaMedia * 86400000.0, caso.media, 0.001);
            s.Estado(QStringLiteral("Final"), coches, lineas);
        }
    }
}

// A feed that names more cars than a followed race takes: the cars stop at the limit, each car left out is logged once
// however many laps it sends, and the cars inside go on counting.
TEST(LapSession, CarsBeyondWhatAFollowedRaceTakesAreLeftOutAndLoggedOnce)
{
    constexpr int Max = LapSession::MaxCochesEnVivo;
    VistaGrabada vista;
    LapSession s(vista);
    s.modo = LapSession::Kolvar;
    QStringList lineas;
    for (int c = 1; c <= Max + 2; ++c)
        lineas << QStringLiteral("%1\t%1\tPiloto %1").arg(c);
    s.Estado(QStringLiteral("Final"), lineas, {});
    ASSERT_EQ(s.Coches().Count(), Max);
    EXPECT_EQ(vista.avisos.size(), 2);

    const auto vuelta = [](int coche, int n) {
        return LineaVuelta(coche, QStringLiteral("Piloto"), n, QStringLiteral("00:00:%1.000").arg(10 * n, 2, 10, QLatin1Char('0')),
                           QStringLiteral("00:10.000"));
    };
    for (int n = 1; n <= 3; ++n) {
        s.Vuelta(vuelta(Max + 1, n));  // left out by the state already
        s.Vuelta(vuelta(Max + 7, n));  // a new one
        s.Vuelta(vuelta(5, n));
    }
    s.VueltaDS(Max + 9, 1, 10 * Segundo, false, false);
    s.VueltaDS(Max + 9, 2, 10 * Segundo, false, false);
    EXPECT_EQ(s.Coches().Count(), Max);
    EXPECT_EQ(s.Vueltas().Count(), 3);
    EXPECT_EQ(s.Coches().BuscarCoche(5)->Vueltas, 3);
    ASSERT_EQ(vista.avisos.size(), 4) << vista.avisos.join('|').toStdString();
    EXPECT_TRUE(vista.avisos[2].contains(QString::number(Max + 7))) << vista.avisos[2].toStdString();
    EXPECT_TRUE(vista.avisos[3].contains(QString::number(Max + 9))) << vista.avisos[3].toStdString();
    EXPECT_EQ(s.Grabacion().Count(), 3);

    // A new session starts with room again.
    s.ReiniciarSesionDS();
    s.VueltaDS(Max + 9, 1, 10 * Segundo, false, false);
    EXPECT_EQ(s.Coches().Count(), 1);
}

// The lap index and the grid keep a row for every lap number up to the highest: a lap numbered beyond any race,
// from the followed race, a session file or the DS router, is no lap.
TEST(LapSession, ALapNumberNoRaceReachesIsABadLine)
{
    constexpr int Tope = manager::MaxNumeroVuelta;
    const struct {
        int vuelta;
        bool admitida;
    } casos[] = {{Tope, true}, {Tope + 1, false}, {100000000, false}};
    QTemporaryDir dir;
    for (const auto &c : casos) {
        const QString linea = LineaVuelta(4, QStringLiteral("Ana"), c.vuelta, QStringLiteral("00:00:10.000"),
                                          QStringLiteral("00:10.000"));
        const int filas = c.admitida ? Tope + 1 : 2;
        VistaGrabada vista;
        LapSession seguida(vista);
        seguida.modo = LapSession::Kolvar;
        if (c.admitida)
            seguida.Vuelta(linea);
        else
            EXPECT_THROW(seguida.Vuelta(linea), platform::EConvertError) << c.vuelta;
        EXPECT_EQ(seguida.Vueltas().Count(), c.admitida ? 1 : 0) << c.vuelta;
        EXPECT_EQ(seguida.FilasRejilla(), filas) << c.vuelta;

        const QString fichero = dir.filePath(QStringLiteral("sesion.dat"));
        platform::SaveUnicodeLines(fichero, {linea, QStringLiteral("-1")});
        LapSession abierta(vista);
        if (c.admitida) {
            abierta.AbrirFichero(fichero);
        } else {
            try {
                abierta.AbrirFichero(fichero);
                ADD_FAILURE() << c.vuelta;
            } catch (const platform::Exception &e) {
                EXPECT_TRUE(e.message().startsWith(QStringLiteral("Error en linea (1). ")))
                    << e.message().toStdString();
            }
        }
        EXPECT_EQ(abierta.FilasRejilla(), filas) << c.vuelta;

        LapSession router(vista);
        router.modo = LapSession::DSRouter;
        router.VueltaDS(1, c.vuelta, 10 * Segundo, false, false);
        EXPECT_EQ(router.Vueltas().Count(), c.admitida ? 1 : 0) << c.vuelta;
        EXPECT_EQ(router.FilasRejilla(), filas) << c.vuelta;
    }
}

}  // namespace
}  // namespace viewer
