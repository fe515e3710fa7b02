// The manager's pipe against the real timing program, in a runtime folder of the test's own.
#include "GestorTestSupport.h"
#include "FicheroSerie.h"
#include "ProgramaGestor.h"
#include "ResultadosPrueba.h"
#include "ResumenVueltas.h"
#include "TextFile.h"
#include "Translate.h"
#include "uClienteKolvar.h"
#include "uConexionKolvar.h"
#include "uFrmEvento.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"

#include "DatosTestSupport.h"
#include "LapCounterUnit.h"
#include "TimingProgram.h"
#include "ProgramaGrabador.h"
#include "PipeTestSupport.h"
#include "ScriptedPrompt.h"
#include "SingleInstance.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "uInscripcion.h"
#include "uPrueba.h"
#include "IniFile.h"
#include "uFrmTransponders.h"
#include "uResultadoCarrera.h"
#include "LapTexts.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QFileInfo>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTcpServer>
#include <QAction>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using manager::TConexionKolvar;
using pipetest::WaitUntil;

namespace {

// How long a step of the timing program may take: a deadline only bounds a failure, and a machine busy with a build,
// or the sanitizer build of both programs, starts and runs them several times slower than an idle one.
constexpr int Plazo = 60000;

class HostAvisos : public manager::TConexionKolvarHost {
public:
    void MostrarAviso(const QString &texto) override { avisos << texto; }
    void FinDeteccion() override { ++finesDeteccion; }
    void ActualizarCarrera(int, int, bool) override {}
    void ActualizarInscripcion(const QString &) override {}
    void FinInscripcion(const QString &) override {}
    void SiguienteCarrera(int) override {}
    QStringList avisos;
    int finesDeteccion = 0;
};

class KolvarReal : public ::testing::Test {
protected:
    KolvarReal()
    {
        ini = folder.ShareWithTiming();
    }

    bool Arrancar() { return programa.Start(ini); }
    void Parar() { programa.Kill(); }

    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    QString ini;
    testsupport::TimingProgram programa{QStringLiteral(KOLVAR_PROGRAM), runtime};
    HostAvisos host;
};

TEST_F(KolvarReal, ConnectsGetsRefusalsWholeAndReconnectsAfterARestart)
{
    TConexionKolvar conexion(host, false);
    conexion.PipeReconnect().setInterval(100);
    EXPECT_FALSE(conexion.CheckPipe());
    ASSERT_TRUE(Arrancar());
    ASSERT_TRUE(WaitUntil([&] { return conexion.Conectado(); }, Plazo)) << programa.Errors();

    const QString fichero = folder.dir.write(QStringLiteral("no-race.txt"), "x");
    ASSERT_TRUE(conexion.EnviarOrden(QStringLiteral("race:") + fichero));
    ASSERT_TRUE(WaitUntil([&] { return !host.avisos.isEmpty(); }, Plazo));
    EXPECT_TRUE(host.avisos.first().startsWith(QStringLiteral("Error:"))) << host.avisos.first().toStdString();
    EXPECT_TRUE(host.avisos.first().contains(fichero));
    EXPECT_EQ(host.finesDeteccion, 1);

    Parar();
    ASSERT_TRUE(WaitUntil([&] { return !conexion.Conectado(); }, Plazo));
    ASSERT_TRUE(Arrancar());
    EXPECT_TRUE(WaitUntil([&] { return conexion.Conectado(); }, Plazo));
}

// Two managers on the timing program's pipe: the refusal of each one's order reaches that one alone, whichever
// connected last.
TEST_F(KolvarReal, EachManagerGetsOnlyTheRefusalsOfItsOwnOrders)
{
    ASSERT_TRUE(Arrancar());
    HostAvisos primeroHost;
    HostAvisos ultimoHost;
    TConexionKolvar primero(primeroHost, true);
    TConexionKolvar ultimo(ultimoHost, true);
    ASSERT_TRUE(WaitUntil([&] { return primero.CheckPipe(); }, Plazo)) << programa.Errors();
    ASSERT_TRUE(ultimo.CheckPipe());

    const QString dePrimero = folder.dir.write(QStringLiteral("first.txt"), "x");
    const QString deUltimo = folder.dir.write(QStringLiteral("last.txt"), "x");
    ASSERT_TRUE(primero.EnviarOrden(QStringLiteral("race:") + dePrimero));
    ASSERT_TRUE(WaitUntil([&] { return !primeroHost.avisos.isEmpty(); }, Plazo));
    // The last one's own answer comes after anything the timing program sent it before.
    ASSERT_TRUE(ultimo.EnviarOrden(QStringLiteral("race:") + deUltimo));
    ASSERT_TRUE(WaitUntil([&] { return !ultimoHost.avisos.isEmpty(); }, Plazo));
    ASSERT_EQ(primeroHost.avisos.size(), 1) << primeroHost.avisos.join('|').toStdString();
    ASSERT_EQ(ultimoHost.avisos.size(), 1) << ultimoHost.avisos.join('|').toStdString();
    EXPECT_TRUE(primeroHost.avisos.first().startsWith(QStringLiteral("Error:")));
    EXPECT_TRUE(primeroHost.avisos.first().contains(dePrimero));
    EXPECT_TRUE(ultimoHost.avisos.first().contains(deUltimo));
}

TEST_F(KolvarReal, NoPipeRetryNeverConnectsByItself)
{
    TConexionKolvar conexion(host, true);
    conexion.PipeReconnect().setInterval(100);
    EXPECT_FALSE(conexion.CheckPipe());
    ASSERT_TRUE(Arrancar());
    // Once the timing program serves its pipe, the retries are watched a while: none connects.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(QDir(runtime.path()).filePath(QStringLiteral("KOLVAR"))); }, Plazo))
        << programa.Errors();
    pipetest::Settle(1500);
    EXPECT_FALSE(conexion.Conectado());
    // A launch still connects when it needs to.
    EXPECT_TRUE(WaitUntil([&] { return conexion.CheckPipe(); }, Plazo));
}

// The organisation's detector numbers, written by the manager while the timing program runs, are still in the shared
// settings file after the timing program saved its own settings on closing.
TEST_F(KolvarReal, ThePoolKeySurvivesTheTimingProgramsSave)
{
    // Running: its window serves the pipe; a termination request during its start-up is handled once it started.
    TConexionKolvar conexion(host, false);
    conexion.PipeReconnect().setInterval(100);
    EXPECT_FALSE(conexion.CheckPipe());
    ASSERT_TRUE(Arrancar());
    ASSERT_TRUE(WaitUntil([&] { return conexion.Conectado(); }, Plazo));
    {
        auto datos = folder.Open();
        manager::TFrmTransponders ventana(*datos, ini);
        ventana.CheckBoxes[2]->setChecked(true);
        ventana.CheckBoxes[6]->setChecked(true);
    }
    EXPECT_EQ(platform::IniFile(ini).readString(QStringLiteral("Quinx"), QStringLiteral("Transponders")), QStringLiteral("3,7"));
    const QDateTime antes = QFileInfo(ini).lastModified();
    ASSERT_TRUE(programa.Close());
    EXPECT_GE(QFileInfo(ini).lastModified(), antes);
    const platform::IniFile leida(ini);
    EXPECT_EQ(leida.readString(QStringLiteral("Quinx"), QStringLiteral("Transponders")), QStringLiteral("3,7"));
    EXPECT_TRUE(leida.sectionExists(QStringLiteral("CARRERA")));
}

// The race windows' detection state, counted.
class AccionesContadas : public manager::TAccionesVentanas {
public:
    explicit AccionesContadas(int &finesDeteccion) : finesDeteccion_(finesDeteccion) {}
    void FinDeteccion(manager::TFrmPrueba &ventana) override
    {
        ++finesDeteccion_;
        TAccionesVentanas::FinDeteccion(ventana);
    }

private:
    int &finesDeteccion_;
};

// The manager with its race meeting window open and the timing program on the same settings and database, its
// laps counted by the suite's own network lap counter on loopback.
class KolvarCarrera : public KolvarReal {
protected:
    KolvarCarrera()
    {
        folder.UseLapCounter(unidad.Port());
        folder.Set(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("Enabled"), QStringLiteral("1"));
        folder.Set(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("MinLevel"), QStringLiteral("0"));
    }

    void ArrancarGestor()
    {
        manager::ProgramaGestor::Opciones o = testsupport::OpcionesGestor(folder);
        // "Ver resumen" opens the manager's lap window, kept here to be looked at.
        o.verVueltas = [this](QWidget *principal, manager::TDatos &datos, int carreraId, const QString &fichero,
                              const QString &titulo) {
            resumen = manager::AbrirResumenVueltas(principal, datos, carreraId, fichero, titulo, ini);
            return !resumen.isNull();
        };
        gestor = std::make_unique<manager::ProgramaGestor>(QStringList{}, std::move(o));
        gestor->Arrancar();
        gestor->Principal()->Conexion().PipeReconnect().setInterval(100);
        gestor->Principal()->AsignarAcciones(std::make_unique<AccionesContadas>(finesDeteccion));
    }
    QSqlDatabase DB() const { return gestor->Datos()->DB(); }

    // The timing program's viewer server switched on, on a free port of the loopback; the port.
    quint16 ServirVisores()
    {
        QTcpServer libre;
        libre.listen(QHostAddress::LocalHost, 0);
        const quint16 puerto = libre.serverPort();
        folder.Set(QStringLiteral("REMOTO"), QStringLiteral("Activar"), QStringLiteral("1"));
        folder.Set(QStringLiteral("REMOTO"), QStringLiteral("Puerto"), QString::number(puerto));
        return puerto;
    }
    // The description of the race a viewer gets at its logon, once it contains `carrera`, and that state's car
    // lines. The timing program loads a race handed over after the order went: a viewer that logged on before gets
    // the race before it, and logs on again. Empty when no such state came in time.
    QString EstadoVisor(quint16 puerto, const QString &carrera, QStringList &coches)
    {
        manager::TClienteKolvar cliente;
        QString descripcion;
        int estados = 0, vistos = 0;
        cliente.OnConnect = [&](manager::TConexion &) { cliente.EnviarLogon(QStringLiteral("Dravu"), QStringLiteral("tamvilo")); };
        cliente.OnEstado = [&](const QString &d, const QStringList &c, const QStringList &) {
            descripcion = d;
            coches = c;
            ++estados;
        };
        QElapsedTimer intento;
        const bool visto = WaitUntil([&] {
            if (descripcion.contains(carrera))
                return true;
            if (estados > vistos) {
                vistos = estados;
                cliente.Disconnect();
            }
            if (!cliente.Conectado() && (!intento.isValid() || intento.hasExpired(200))) {
                intento.start();
                cliente.Connect(QStringLiteral("127.0.0.1"), puerto);
            }
            return false;
        }, Plazo);
        return visto ? descripcion : QString();
    }

    // A new driver entered in the meeting with a transponder, placed in qualifying heat 1.
    manager::TInscripcion EnManga1(int pruebaId, const char *nombre, const char *transponder)
    {
        manager::TInscripcion e;
        e.prueba_id = pruebaId;
        e.piloto_id = int(platform::SqlInsert(DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES (:n)"),
                                              {{QStringLiteral(":n"), QString::fromLatin1(nombre)}}));
        e.transponder = QString::fromLatin1(transponder);
        e.Grabar(DB());
        e.SetManga(1, 1);
        return e;
    }

    // A meeting of two drivers in one qualifying heat, their entries with the lap counter's transponders 26 and 27.
    int Reunion()
    {
        manager::TPrueba prueba(*gestor->Datos(), nullptr);
        prueba.nombre = QStringLiteral("Open de primavera");
        prueba.Grabar();
        for (const auto &[nombre, transponder] : {std::pair{"Ana", "26"}, std::pair{"Bob", "27"}}) {
            manager::TInscripcion e = EnManga1(prueba.prueba_id, nombre, transponder);
            e.Grabar(DB());
            inscripciones << e.inscripcion_id;
        }
        return prueba.prueba_id;
    }

    // The race file of the heat's first run, as the manager hands it over: a practice of 1 second, then a race of
    // 3 seconds that starts by itself.
    QString FicheroCarrera(int pruebaId, int carreraId) const
    {
        QByteArray texto = "description: Open de primavera - Manga A\r\nmanager: KOLGEST\r\nrun: " +
                           QByteArray::number(carreraId) + "\r\nrace: " + QByteArray::number(pruebaId) +
                           "\r\nheat: 1\r\nfinal: 0\r\nleg: 1\r\nduration: 3\r\nmin_lap_time: 0.1\r\n"
                           "training_duration: 1\r\nauto_start: 1\r\ncars: 2\r\n";
        for (int i = 0; i < inscripciones.size(); ++i)
            texto += "car: " + QByteArray::number(i + 1) + " " + QByteArray::number(inscripciones[i]) + " " +
                     QByteArray::number(26 + i) + " 0 x\r\n";
        return folder.dir.write(QStringLiteral("carreras/manga-a.rcf"), texto);
    }

    // The messages the manager received, and the orders it sent.
    QStringList Recibidos() const { return testsupport::PipeReceived(folder.DataFolder()); }
    QStringList Enviados() const { return testsupport::PipeSent(folder.DataFolder()); }

    // A meeting as the office sets it up: heats of 3 s after 1 s of practice, starting by themselves, each car at
    // its first passing; the lap counter's transponders 26 and 27 entered in heat A and, unless the finals are left
    // to be built, in final A.
    int ReunionDeOficina(bool conFinal = true)
    {
        manager::TPrueba prueba(*gestor->Datos(), nullptr);
        prueba.nombre = QStringLiteral("Open de verano");
        prueba.num_series_por_manga = 2;
        prueba.duracion_mangas = 3.0 / 60;
        prueba.duracion_entreno = 1.0 / 60;
        prueba.tipo_salida_mangas = 0;
        prueba.tiempo_entre_pilotos_mangas = 0;
        prueba.tipo_salida_final = 1;
        prueba.inicio_automatico_mangas = 1;
        prueba.tiempo_minimo_vuelta = 0.1;
        prueba.tiempo_max_ultima_vuelta = 1;
        prueba.duracion_finales = 3.0 / 60;
        prueba.series_final = 1;
        prueba.Grabar();
        for (const auto &[nombre, transponder] : {std::pair{"Ana", "26"}, std::pair{"Bob", "27"}}) {
            manager::TInscripcion e = EnManga1(prueba.prueba_id, nombre, transponder);
            e.SetSlot(1, int(inscripciones.size()) + 1);
            e.final = conFinal ? 1 : 0;
            e.Grabar(DB());
            if (conFinal)
                e.InsertarFinal(DB(), 1, 0, int(inscripciones.size()) + 1);
            inscripciones << e.inscripcion_id;
        }
        return prueba.prueba_id;
    }
    // The office's meeting open in the manager, which starts heats by itself after practice, and the timing program
    // running beside it with its lap counter, which counts down `pausa` seconds before asking for the next run; null
    // when a step failed.
    manager::TFrmPrueba *OficinaConKolvar(bool conFinal, int pausa = 30)
    {
        folder.Set(QStringLiteral("CONFIGURACION"), QStringLiteral("TiempoSiguienteCarrera"), QString::number(pausa));
        ArrancarGestor();
        pruebaOficina = ReunionDeOficina(conFinal);
        manager::TFrmGestion &w = *gestor->Principal();
        manager::TFrmPrueba *ventana = w.AbrirPrueba(pruebaOficina, true);
        if (!ventana || !Arrancar())
            return nullptr;
        if (!WaitUntil([&] { return w.Conexion().Conectado() && unidad.Connected(); }, Plazo)) {
            ADD_FAILURE() << programa.Errors();
            return nullptr;
        }
        return ventana;
    }
    // Selects the run in the race tree and presses "Iniciar carrera"; the run's race file.
    QString Iniciar(manager::TFrmPrueba &v, int tipo, int pierna)
    {
        manager::TSerie *serie = v.Resultados().BuscarSerie(tipo, 1, pierna);
        if (!serie)
            return {};
        v.PageControl1->setCurrentIndex(2);
        for (QTreeWidgetItemIterator it(v.TVCarreras); *it; ++it)
            if ((*it)->text(0) == QStringLiteral("Serie %1").arg(pierna) && (*it)->parent() &&
                (*it)->parent()->text(0).startsWith(tipo == 1 ? QStringLiteral("Final") : QStringLiteral("Manga")))
                v.TVCarreras->setCurrentItem(*it);
        const QString ruta = manager::NombreFicheroSerie(v.Resultados(), v.RutaCarpetaPrueba(false), *serie);
        if (!v.BtnIniciarSerie->isEnabled())
            return {};
        v.BtnIniciarSerie->trigger();
        return ruta;
    }

    testsupport::LapCounterUnit unidad;
    testsupport::ScriptedPrompt avisos;
    std::unique_ptr<manager::ProgramaGestor> gestor;
    QPointer<viewer::TFrmListaVueltas> resumen;
    int pruebaOficina = 0;
    QList<int> inscripciones;
    int finesDeteccion = 0;
};

// Both programs on one settings file: the language chosen in the manager while the timing program runs is still
// there after the timing program saved its settings on closing, and the file keeps the mode it had.
TEST_F(KolvarCarrera, ALanguageChosenInTheManagerSurvivesTheTimingProgramsSaveAndTheFileKeepsItsMode)
{
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const QFileDevice::Permissions compartido = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(ini, compartido));
    ArrancarGestor();
    manager::TFrmGestion &w = *gestor->Principal();
    ASSERT_TRUE(Arrancar());
    // The pipe is served once the timing program has read its settings, Spanish among them.
    ASSERT_TRUE(WaitUntil([&] { return w.Conexion().Conectado(); }, Plazo)) << programa.Errors();

    QAction *ingles = nullptr;
    for (QAction *a : w.MenuIdioma()->actions())
        if (a->data().toString() == QLatin1String("en_US"))
            ingles = a;
    ASSERT_NE(ingles, nullptr);
    ingles->trigger();
    ASSERT_EQ(platform::IniFile(ini).readString(QStringLiteral("CONFIGURACION"), QStringLiteral("Idioma")),
              QStringLiteral("en_US"));

    ASSERT_TRUE(programa.Close());
    const platform::IniFile guardada(ini);
    // It saved: the date of its last session is a key only its save writes.
    EXPECT_TRUE(guardada.valueExists(QStringLiteral("CONFIGURACION"), QStringLiteral("UltimaSesion")));
    EXPECT_EQ(guardada.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("Idioma")), QStringLiteral("en_US"));
    EXPECT_EQ(QFile::permissions(ini) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), compartido);

    w.close();
    EXPECT_EQ(platform::IniFile(ini).readString(QStringLiteral("CONFIGURACION"), QStringLiteral("Idioma")),
              QStringLiteral("en_US"));
    EXPECT_EQ(QFile::permissions(ini) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), compartido);
}

TEST_F(KolvarCarrera, AnAutomaticRunRefreshesTheOpenRaceWindowAndAnOrderDuringTheRaceIsRefusedWhole)
{
    ArrancarGestor();
    manager::TFrmGestion &w = *gestor->Principal();
    const int pruebaId = Reunion();
    manager::TFrmPrueba *ventana = w.AbrirPrueba(pruebaId, true);
    ASSERT_NE(ventana, nullptr);
    // Opening the meeting made the heat's runs.
    const int carreraId = int(platform::SqlInteger(
        DB(), QStringLiteral("SELECT carrera_id FROM CARRERA WHERE prueba_id=:p AND tipo_carrera=0 AND grupo=1 AND "
                             "numero_carrera=1"),
        {{QStringLiteral(":p"), pruebaId}}));
    ASSERT_GT(carreraId, 0);
    const QString rcf = FicheroCarrera(pruebaId, carreraId);

    // The manager finds the timing program by itself; the timing program its lap counter.
    ASSERT_TRUE(Arrancar());
    ASSERT_TRUE(WaitUntil([&] { return w.Conexion().Conectado() && unidad.Connected(); }, Plazo))
        << programa.Errors();
    ASSERT_TRUE(w.Conexion().EnviarOrden(QStringLiteral("autorace:") + rcf));

    // The practice, then the race: an order while the race runs is refused, shown whole, and handled as a
    // disconnection that finds the pipe still connected.
    ASSERT_TRUE(WaitUntil([&] { return unidad.starts == 2; }, Plazo)) << unidad.received.constData();
    ASSERT_TRUE(w.Conexion().EnviarOrden(QStringLiteral("race:") + rcf));
    ASSERT_TRUE(WaitUntil([&] { return !avisos.shown.isEmpty(); }, Plazo));
    EXPECT_TRUE(unidad.Running()) << "refused during the race";
    EXPECT_EQ(avisos.shown.first().kind, platform::PromptKind::Warning);
    EXPECT_EQ(avisos.shown.first().text, QStringLiteral("Error:Hay una carrera en marcha. No se puede iniciar una "
                                                        "nueva. Open de primavera - Manga A"));
    EXPECT_EQ(Recibidos().value(Recibidos().indexOf(QRegularExpression(QStringLiteral("^Error:.*")))),
              avisos.shown.first().text);
    EXPECT_EQ(finesDeteccion, 1);
    EXPECT_TRUE(w.Conexion().Conectado());

    // The race ends stored: the last message is the run's update, and the window shows that run's classification.
    const QString update = QStringLiteral("Update:%1:%2").arg(pruebaId).arg(carreraId);
    ASSERT_TRUE(WaitUntil([&] { return Recibidos().contains(update); }, Plazo)) << Recibidos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Recibidos().last(), update);
    EXPECT_EQ(unidad.starts, 2);
    EXPECT_EQ(avisos.shown.size(), 1) << avisos.shown.last().text.toStdString();

    // The window keeps the node it showed (the finals); the run, selected, shows what the timing program stored.
    EXPECT_EQ(ventana->PanelTituloManga->text(), QStringLiteral("Resultados en las finales"));
    QTreeWidgetItem *serie = nullptr;
    for (QTreeWidgetItem *x : ventana->TVCarreras->findItems(QStringLiteral("Serie 1"), Qt::MatchExactly | Qt::MatchRecursive))
        if (x->parent() && x->parent()->text(0).startsWith(QStringLiteral("Manga A")) && x->parent()->parent() &&
            x->parent()->parent()->text(0) == QStringLiteral("Mangas Clasificatorias"))
            serie = x;
    ASSERT_NE(serie, nullptr);
    ventana->TVCarreras->setCurrentItem(serie);
    EXPECT_EQ(ventana->PanelTituloManga->text(), QStringLiteral("Manga A - Serie 1"));
    ASSERT_EQ(ventana->LVDetalle->topLevelItemCount(), 2);
    platform::SqlQuery resultados(DB(), QStringLiteral("SELECT r.posicion, p.nombre, r.numero_vueltas FROM "
                                                       "RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                                                       "i.inscripcion_id=r.inscripcion_id JOIN PILOTO p ON "
                                                       "p.piloto_id=i.piloto_id WHERE r.carrera_id=:c ORDER BY "
                                                       "r.posicion"));
    resultados.Bind(QStringLiteral(":c"), carreraId).Exec();
    for (int fila = 0; fila < 2; ++fila) {
        ASSERT_TRUE(resultados.Next());
        const QTreeWidgetItem *item = ventana->LVDetalle->topLevelItem(fila);
        EXPECT_EQ(item->text(0), QString::number(fila + 1));
        EXPECT_EQ(item->text(0), resultados.Value(0).toString());
        EXPECT_EQ(item->text(1), resultados.Value(1).toString());
        EXPECT_EQ(item->text(2), resultados.Value(2).toString());
        EXPECT_GE(item->text(2).toInt(), 5) << "the counter's laps: a passing every 150 ms for 3 s";
    }
    // Both cars start at their first passing and run alike: the order is the timing program's, both are there.
    EXPECT_EQ((QSet<QString>{ventana->LVDetalle->topLevelItem(0)->text(1), ventana->LVDetalle->topLevelItem(1)->text(1)}),
              (QSet<QString>{QStringLiteral("Ana"), QStringLiteral("Bob")}));
    // Run by hand under a display, both programs stay on screen a while to be looked at.
    pipetest::Settle(qEnvironmentVariableIntValue("KOLVAR_TEST_HOLD_MS"));
}

TEST_F(KolvarCarrera, IniciarCarreraHandsAHeatRunToTheRunningKolvarWhichRacesItAndAFinalGoesAsRace)
{
    const quint16 visores = ServirVisores();
    manager::TFrmPrueba *ventana = OficinaConKolvar(true);
    ASSERT_NE(ventana, nullptr);
    const int pruebaId = pruebaOficina;

    const QString rcf = Iniciar(*ventana, 0, 1);
    ASSERT_FALSE(rcf.isEmpty());
    EXPECT_TRUE(QFile::exists(rcf));
    EXPECT_EQ(QFileInfo(rcf).fileName(), QStringLiteral("Manga_A.Serie.1.rcf"));
    EXPECT_TRUE(QFileInfo(rcf).absolutePath().startsWith(QFileInfo(folder.DataFolder()).absoluteFilePath()));
    const int carreraId = ventana->Resultados().BuscarSerie(0, 1, 1)->carrera_id;
    EXPECT_TRUE(platform::LoadTextLines(rcf).contains(QStringLiteral("run: %1").arg(carreraId)));

    // Practice, then the race, counted by the lap counter; the results come back with "Update:".
    ASSERT_TRUE(WaitUntil([&] { return unidad.starts == 2; }, Plazo)) << unidad.received.constData();
    const QString update = QStringLiteral("Update:%1:%2").arg(pruebaId).arg(carreraId);
    ASSERT_TRUE(WaitUntil([&] { return Recibidos().contains(update); }, Plazo)) << Recibidos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Enviados(), QStringList{QStringLiteral("autorace:") + rcf});
    EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text.toStdString();

    // The window shows the stored run.
    ASSERT_TRUE(WaitUntil([&] { return ventana->LVDetalle->topLevelItemCount() == 2; }, Plazo));
    EXPECT_EQ(ventana->PanelTituloManga->text(), QStringLiteral("Manga A - Serie 1"));
    platform::SqlQuery resultados(DB(), QStringLiteral("SELECT r.posicion, p.nombre, r.numero_vueltas FROM RESULTADO_CARRERA r JOIN "
                                                       "INSCRIPCION_PRUEBA i ON i.inscripcion_id=r.inscripcion_id JOIN PILOTO p ON "
                                                       "p.piloto_id=i.piloto_id WHERE r.carrera_id=:c ORDER BY r.posicion"));
    resultados.Bind(QStringLiteral(":c"), carreraId).Exec();
    for (int fila = 0; fila < 2; ++fila) {
        ASSERT_TRUE(resultados.Next());
        const QTreeWidgetItem *item = ventana->LVDetalle->topLevelItem(fila);
        EXPECT_EQ(item->text(0), resultados.Value(0).toString());
        EXPECT_EQ(item->text(1), resultados.Value(1).toString());
        EXPECT_EQ(item->text(2), resultados.Value(2).toString());
        EXPECT_GE(item->text(2).toInt(), 5);
    }

    // "Ver resumen" opens the lap file the timing program wrote beside the race file, with the stored results over
    // its cars: both drivers, their laps and best laps as the run's rows hold them, and every lap in the file.
    const QString dat = rcf.chopped(3) + QStringLiteral("dat");
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(dat).size() > 0; }, Plazo)) << dat.toStdString();
    ASSERT_TRUE(ventana->BtnVerResumen->isEnabled());
    ventana->BtnVerResumen->trigger();
    ASSERT_FALSE(resumen.isNull());
    EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text.toStdString();
    EXPECT_EQ(resumen->windowTitle(), QStringLiteral("Open de verano ") + ventana->PanelTituloManga->text());
    platform::SqlQuery guardados(DB(), QStringLiteral("SELECT p.nombre, r.posicion, r.numero_vueltas, r.tiempo_mejor, "
                                                      "r.vuelta_mejor FROM RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON "
                                                      "i.inscripcion_id=r.inscripcion_id JOIN PILOTO p ON "
                                                      "p.piloto_id=i.piloto_id WHERE r.carrera_id=:c ORDER BY r.posicion"));
    guardados.Bind(QStringLiteral(":c"), carreraId).Exec();
    const QList<manager::TCoche *> coches = resumen->CochesLista();
    ASSERT_EQ(coches.size(), 2);
    ASSERT_EQ(resumen->LVCoches->topLevelItemCount(), 2);
    for (int fila = 0; fila < 2; ++fila) {
        ASSERT_TRUE(guardados.Next());
        const manager::TCoche &coche = *coches[fila];
        EXPECT_EQ(coche.NombreVisible.trimmed(), guardados.Value(0).toString());
        EXPECT_EQ(coche.Posicion, guardados.Value(1).toInt());
        EXPECT_EQ(coche.Vueltas, guardados.Value(2).toInt());
        EXPECT_EQ(manager::DiasAMs(coche.MejorVuelta), guardados.Value(3).toLongLong());
        EXPECT_GT(coche.MejorVuelta, 0);
        EXPECT_EQ(coche.NumMejorVuelta, guardados.Value(4).toInt());
        EXPECT_GE(coche.ListaVueltas.size(), coche.Vueltas) << "the file's laps";
        const QTreeWidgetItem *item = resumen->LVCoches->topLevelItem(fila);
        EXPECT_EQ(item->text(viewer::ColPiloto), coche.NombreVisible);
        EXPECT_EQ(item->text(viewer::ColV), QString::number(coche.Vueltas));
        EXPECT_EQ(item->text(viewer::ColMejor), viewer::TextoFila(coche, viewer::ColMejor));
        EXPECT_FALSE(item->text(viewer::ColMejor).isEmpty());
    }
    pipetest::Settle(qEnvironmentVariableIntValue("KOLVAR_TEST_HOLD_MS"));
    resumen->close();

    // A final goes as one "race:" order: loaded, not started.
    const QString final = Iniciar(*ventana, 1, 1);
    ASSERT_FALSE(final.isEmpty());
    EXPECT_EQ(QFileInfo(final).fileName(), QStringLiteral("Final_A.rcf"));
    ASSERT_TRUE(WaitUntil([&] { return Enviados().size() == 2; }, Plazo));
    EXPECT_EQ(Enviados().last(), QStringLiteral("race:") + final);
    QStringList enFinal;
    EXPECT_TRUE(EstadoVisor(visores, QStringLiteral("Final A"), enFinal).contains(QStringLiteral("Final A")))
        << "the timing program loaded the final";
    EXPECT_EQ(enFinal.size(), 2);
    EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text.toStdString();
    EXPECT_EQ(unidad.starts, 2);
    pipetest::Settle(qEnvironmentVariableIntValue("KOLVAR_TEST_HOLD_MS"));
}

// Once heat 1 is raced and reported, the timing program's countdown to the next run runs out and asks for it with
// "NextRace:"; the manager hands over the heat that follows (leg 2 of heat A), which the timing program starts.
TEST_F(KolvarCarrera, TheNextRunCountdownEndsWithTheFollowingHeatHandedToTheTimingProgram)
{
    manager::TFrmPrueba *ventana = OficinaConKolvar(false, 2);
    ASSERT_NE(ventana, nullptr);
    const int pruebaId = pruebaOficina;
    const manager::TSerie *primera = ventana->Resultados().BuscarSerie(0, 1, 1);
    const manager::TSerie *segunda = ventana->Resultados().BuscarSerie(0, 1, 2);
    ASSERT_TRUE(primera && segunda);
    // The window reloads its runs on each report: their ids, kept.
    const int carreraId = primera->carrera_id;
    const int siguienteId = segunda->carrera_id;
    const QString siguiente = manager::NombreFicheroSerie(ventana->Resultados(), ventana->RutaCarpetaPrueba(false), *segunda);

    const QString rcf = Iniciar(*ventana, 0, 1);
    ASSERT_FALSE(rcf.isEmpty());
    const QString update = QStringLiteral("Update:%1:%2").arg(pruebaId).arg(carreraId);
    const QString nextRace = QStringLiteral("NextRace:%1").arg(carreraId);
    ASSERT_TRUE(WaitUntil([&] { return Recibidos().contains(nextRace); }, Plazo))
        << Recibidos().join(QLatin1Char('|')).toStdString() << " sent " << Enviados().join(QLatin1Char('|')).toStdString();
    // The results first, then the countdown's request.
    EXPECT_LT(Recibidos().indexOf(update), Recibidos().indexOf(nextRace)) << Recibidos().join(QLatin1Char('|')).toStdString();

    // The manager hands over the following heat, to be started by itself as the first was.
    ASSERT_TRUE(WaitUntil([&] { return Enviados().size() == 2; }, Plazo)) << Enviados().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Enviados(), (QStringList{QStringLiteral("autorace:") + rcf, QStringLiteral("autorace:") + siguiente}));
    EXPECT_TRUE(QFile::exists(siguiente));
    EXPECT_TRUE(platform::LoadTextLines(siguiente).contains(QStringLiteral("run: %1").arg(siguienteId)));
    // The timing program takes it: its practice starts on the lap counter.
    ASSERT_TRUE(WaitUntil([&] { return unidad.starts == 3; }, Plazo)) << unidad.received.constData();
    EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text.toStdString();
    pipetest::Settle(qEnvironmentVariableIntValue("KOLVAR_TEST_HOLD_MS"));
}

// The heat raced by the timing program gives the qualifying classification; "Generar finales" builds final A from
// it, and once final A is handed over, the timing program's viewer server lists its drivers on their grid places.
TEST_F(KolvarCarrera, TheFinalsBuiltFromARacedHeatReachTheTimingProgramInGridOrder)
{
    const quint16 puertoVisores = ServirVisores();
    manager::TFrmPrueba *ventana = OficinaConKolvar(false);
    ASSERT_NE(ventana, nullptr);
    const int pruebaId = pruebaOficina;

    const QString rcf = Iniciar(*ventana, 0, 1);
    ASSERT_FALSE(rcf.isEmpty());
    const int carreraId = ventana->Resultados().BuscarSerie(0, 1, 1)->carrera_id;
    const QString update = QStringLiteral("Update:%1:%2").arg(pruebaId).arg(carreraId);
    ASSERT_TRUE(WaitUntil([&] { return Recibidos().contains(update); }, Plazo))
        << Recibidos().join(QLatin1Char('|')).toStdString() << " sent " << Enviados().join(QLatin1Char('|')).toStdString()
        << " starts " << unidad.starts << " " << programa.Errors();
    ASSERT_TRUE(WaitUntil([&] { return ventana->LVDetalle->topLevelItemCount() == 2; }, Plazo));
    // "Generar finales" on the qualifying classification: one final of both.
    ventana->SeleccionarVista(manager::VistaClasificacionMangas);
    QStringList clasificacion;
    for (int fila = 0; fila < ventana->LVDetalle->topLevelItemCount(); ++fila)
        clasificacion << ventana->LVDetalle->topLevelItem(fila)->text(1);
    ASSERT_EQ(clasificacion.size(), 2);
    ventana->EAccesoDirectoFinal->setText(QStringLiteral("8"));
    ventana->EMinimoPilotosFinal->setText(QStringLiteral("2"));
    ASSERT_TRUE(ventana->BtnPrepararFinales->isEnabled());
    ventana->BtnPrepararFinales->trigger();
    ASSERT_FALSE(avisos.shown.isEmpty());
    EXPECT_EQ(avisos.shown.last().text, QStringLiteral("Finales listas para disputar"));
    QStringList parrilla;
    {
        platform::SqlQuery q(DB(), QStringLiteral("SELECT p.nombre FROM INSCRIPCION_FINAL f JOIN INSCRIPCION_PRUEBA i ON "
                                                  "i.inscripcion_id=f.inscripcion_id JOIN PILOTO p ON p.piloto_id=i.piloto_id "
                                                  "WHERE i.prueba_id=:p AND f.final=1 ORDER BY f.dorsal"));
        q.Bind(QStringLiteral(":p"), pruebaId).Exec();
        while (q.Next())
            parrilla << q.Value(0).toString();
    }
    EXPECT_EQ(parrilla, clasificacion) << "final A's grid follows the qualifying classification";

    // Final A handed over: loaded by the timing program, not started.
    const QString final = Iniciar(*ventana, 1, 1);
    ASSERT_FALSE(final.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return Enviados().size() == 2; }, Plazo));
    EXPECT_EQ(Enviados().last(), QStringLiteral("race:") + final);

    // A viewer that logs on once it is loaded gets its state: final A's drivers with their grid places.
    QStringList coches;
    ASSERT_FALSE(EstadoVisor(puertoVisores, QStringLiteral("Final A"), coches).isEmpty());
    QMap<int, QString> enKolvar;
    for (const QString &c : coches) {
        const QStringList campos = c.split(QLatin1Char('\t'));
        ASSERT_EQ(campos.size(), 3) << c.toStdString();
        enKolvar.insert(campos[1].toInt(), campos[2]);
    }
    EXPECT_EQ(enKolvar.keys(), (QList<int>{1, 2}));
    EXPECT_EQ(enKolvar.values(), parrilla);
    EXPECT_EQ(unidad.starts, 2) << "final A waits for its start";
    EXPECT_EQ(avisos.shown.size(), 1) << avisos.shown.last().text.toStdString();
    pipetest::Settle(qEnvironmentVariableIntValue("KOLVAR_TEST_HOLD_MS"));
}

// Registration by detection with the real timing program and its lap counter's transponders 26 and 27: Ana is
// entered without a transponder and has 26 in the register, Bob has 27 and is not entered. Each detected car comes
// back as "InscriptionUpdate:", which stores Ana's transponder and brings the entry the timing program made for Bob
// into the list; the session's end ("InscriptionStop:") frees the detection button of both open race windows.
TEST_F(KolvarCarrera, RegistrationByDetectionStoresTheDetectedTransponderAndItsEndFreesEveryRaceWindow)
{
    // The timing program's sessions last 4 s: the registration session ends by itself.
    folder.Set(QStringLiteral("CARRERA"), QStringLiteral("Duracion"), QStringLiteral("4"));
    ArrancarGestor();
    manager::TFrmGestion &w = *gestor->Principal();
    manager::TPrueba prueba(*gestor->Datos(), nullptr);
    prueba.nombre = QStringLiteral("Inscripciones abiertas");
    prueba.Grabar();
    manager::TPrueba copa(*gestor->Datos(), nullptr);
    copa.nombre = QStringLiteral("Copa");
    copa.Grabar();
    auto piloto = [&](const char *nombre, const char *transponder) {
        return int(platform::SqlInsert(DB(), QStringLiteral("INSERT INTO PILOTO (nombre, transponder) VALUES (:n, :t)"),
                                       {{QStringLiteral(":n"), QString::fromLatin1(nombre)},
                                        {QStringLiteral(":t"), QString::fromLatin1(transponder)}}));
    };
    manager::TInscripcion ana;
    ana.prueba_id = prueba.prueba_id;
    ana.piloto_id = piloto("Ana", "26");
    ana.Grabar(DB());
    const int bob = piloto("Bob", "27");
    manager::TFrmPrueba *ventana = w.AbrirPrueba(prueba.prueba_id, true);
    manager::TFrmPrueba *otra = w.AbrirPrueba(copa.prueba_id, false);
    ASSERT_TRUE(ventana && otra);
    ASSERT_EQ(ventana->LVInscripcion->topLevelItemCount(), 1);
    auto libres = [&] {
        return QList<bool>{ventana->BtnSesionInscripciones->isEnabled(), otra->BtnSesionInscripciones->isEnabled()};
    };
    ASSERT_EQ(libres(), (QList<bool>{true, true}));

    ASSERT_TRUE(Arrancar());
    ASSERT_TRUE(WaitUntil([&] { return w.Conexion().Conectado() && unidad.Connected(); }, Plazo))
        << programa.Errors();
    ventana->BtnSesionInscripciones->trigger();
    const QString rcf = QDir(ventana->RutaCarpetaPrueba(false)).filePath(QStringLiteral("registration.rcf"));
    EXPECT_EQ(Enviados(), QStringList{QStringLiteral("inscripcion:") + rcf});
    EXPECT_EQ(libres(), (QList<bool>{false, false}));
    EXPECT_EQ(ventana->BtnSesionInscripciones->text(), QStringLiteral("D&etección en curso"));

    // Ana's entry gets the detected transponder, in the shared database.
    auto transponderAna = [&] {
        return platform::SqlScalar(DB(), QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                                   {{QStringLiteral(":i"), ana.inscripcion_id}})
            .toString();
    };
    ASSERT_TRUE(WaitUntil([&] { return transponderAna() == QStringLiteral("26"); }, Plazo))
        << Recibidos().join(QLatin1Char('|')).toStdString() << " / " << unidad.received.constData();
    EXPECT_TRUE(Recibidos().contains(QStringLiteral("InscriptionUpdate:%1\t%2\t26\t").arg(prueba.prueba_id).arg(ana.inscripcion_id)))
        << Recibidos().join(QLatin1Char('|')).toStdString();
    // Bob was entered by the timing program and joins the list with his transponder.
    ASSERT_TRUE(WaitUntil([&] { return ventana->LVInscripcion->topLevelItemCount() == 2; }, Plazo));
    EXPECT_EQ(platform::SqlScalar(DB(), QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p AND piloto_id=:b"),
                                  {{QStringLiteral(":p"), prueba.prueba_id}, {QStringLiteral(":b"), bob}})
                  .toString(),
              QStringLiteral("27"));

    // The session ends: both windows' buttons are free again.
    const QString fin = QStringLiteral("InscriptionStop:%1").arg(prueba.prueba_id);
    ASSERT_TRUE(WaitUntil([&] { return Recibidos().contains(fin); }, Plazo)) << Recibidos().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(WaitUntil([&] { return libres() == QList<bool>{true, true}; }, Plazo));
    EXPECT_EQ(ventana->BtnSesionInscripciones->text(), QStringLiteral("D&etectar"));
    EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text.toStdString();
    pipetest::Settle(qEnvironmentVariableIntValue("KOLVAR_TEST_HOLD_MS"));
}

TEST_F(KolvarCarrera, WithoutATimingProgramTheManagerStartsItsOwnWithTheRunAndItsSwitches)
{
    // The program folder's kolvar records how it was started.
    testsupport::EscribirProgramaGrabador(folder.dir, QStringLiteral("kolvar"));
    manager::ProgramaGestor::Opciones o = testsupport::OpcionesGestor(folder);
    o.ventana.mostrar = false;
    gestor = std::make_unique<manager::ProgramaGestor>(QStringList{QStringLiteral("-debug"), QStringLiteral("-ini"), ini}, std::move(o));
    gestor->Arrancar();
    const int pruebaId = ReunionDeOficina();
    manager::TFrmPrueba *ventana = gestor->Principal()->AbrirPrueba(pruebaId, true);
    ASSERT_NE(ventana, nullptr);
    const QString rcf = Iniciar(*ventana, 0, 2);
    ASSERT_FALSE(rcf.isEmpty());
    EXPECT_EQ(testsupport::ArgumentosGrabados(folder.dir), (QStringList{QStringLiteral("-debug"), rcf, QStringLiteral("-ini"), ini}));
    EXPECT_EQ(QString::fromUtf8(folder.dir.read(QStringLiteral("pwd.txt"))).trimmed(), QDir(folder.ProgramFolder()).canonicalPath());
    EXPECT_TRUE(Enviados().isEmpty());
    EXPECT_TRUE(avisos.shown.isEmpty());
}

// "&Iniciar" on a scheduled heat run of an event hands it to the running timing program through the race's window;
// when the timing program reports the run, its schedule row shows it finished with its times.
TEST_F(KolvarCarrera, AnEventRunStartedFromTheScheduleRacesInKolvarAndItsRowShowsItRun)
{
    // Heats start by themselves after practice.
    folder.Set(QStringLiteral("CONFIGURACION"), QStringLiteral("TiempoSiguienteCarrera"), QStringLiteral("30"));
    ArrancarGestor();
    manager::TFrmGestion &w = *gestor->Principal();
    const int pruebaId = ReunionDeOficina();
    // The race window builds the heats' runs; the schedule opens it again through the main window.
    manager::TFrmPrueba *ventana = w.AbrirPrueba(pruebaId, false);
    ASSERT_NE(ventana, nullptr);
    const int carreraId = ventana->Resultados().BuscarSerie(0, 1, 1)->carrera_id;
    ASSERT_TRUE(Arrancar());
    ASSERT_TRUE(WaitUntil([&] { return w.Conexion().Conectado() && unidad.Connected(); }, Plazo))
        << programa.Errors();

    manager::TFrmEvento *evento = w.AbrirEvento(QString());
    ASSERT_NE(evento, nullptr);
    evento->AgregarPruebasTexto(QString::number(pruebaId));
    auto fila = [&] { return evento->Plan().FilaDeCarrera(carreraId); };
    ASSERT_GE(fila(), 0);
    EXPECT_FALSE(evento->Plan().CarreraFila(fila())->Terminada);
    evento->SeleccionarFila(fila());
    evento->ActualizarBotones();
    ASSERT_TRUE(evento->Iniciar1->isVisible());
    evento->Iniciar1->trigger();

    ASSERT_TRUE(WaitUntil([&] { return unidad.starts == 2; }, Plazo)) << Enviados().join(QLatin1Char('|')).toStdString();
    const QString update = QStringLiteral("Update:%1:%2").arg(pruebaId).arg(carreraId);
    ASSERT_TRUE(WaitUntil([&] { return Recibidos().contains(update); }, Plazo)) << Recibidos().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Enviados().value(0).left(9), QStringLiteral("autorace:"));
    ASSERT_TRUE(WaitUntil([&] { return evento->Plan().CarreraFila(fila())->Terminada; }, Plazo));
    EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text.toStdString();

    // The row: the finished mark, the start the timing program stored, the end when it reported.
    QTreeWidgetItem *item = evento->LVRaces->topLevelItem(fila());
    EXPECT_FALSE(item->icon(0).isNull());
    const QDateTime inicio = platform::SqlDateFromValue(
        platform::SqlScalar(DB(), QStringLiteral("SELECT fecha FROM CARRERA WHERE carrera_id=:c"), {{QStringLiteral(":c"), carreraId}}));
    ASSERT_TRUE(inicio.isValid());
    EXPECT_EQ(item->text(manager::TFrmEvento::ColInicio), inicio.time().toString(QStringLiteral("hh:mm:ss")));
    const QTime fin = QTime::fromString(item->text(manager::TFrmEvento::ColFin), QStringLiteral("hh:mm:ss"));
    ASSERT_TRUE(fin.isValid()) << item->text(manager::TFrmEvento::ColFin).toStdString();
    EXPECT_LE(std::abs(fin.secsTo(QTime::currentTime())), 30);
    EXPECT_GE(inicio.time().secsTo(fin), 3) << "practice and race lie between";
}

}  // namespace
