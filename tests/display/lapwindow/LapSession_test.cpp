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

}  // namespace
}  // namespace viewer
