#include "ProgramaGestor.h"
#include "CarreraTestSupport.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"

#include "AnotherProgram.h"
#include "DatosTestSupport.h"
#include "EventLoopWait.h"
#include "PipeTestSupport.h"
#include "ProgramEnvironment.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "DialogoPiloto.h"
#include "ResultadosPrueba.h"
#include "VentanaPilotos.h"
#include "uCampeonato.h"
#include "uFormCampeonato.h"
#include "uFrmBuscaCarreras.h"
#include "uFrmBuscaEventos.h"
#include "uFrmEvento.h"
#include "uFrmClases.h"
#include "uClases.h"
#include "uFrmTransponders.h"
#include "uInscripcion.h"
#include "uPrueba.h"
#include "SoundFakes.h"
#include "uSAPI5.h"
#include "uSplashScreen.h"

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSqlQuery>
#include <QMdiArea>
#include <QScreen>
#include <QMenu>

using manager::ProgramaGestor;
using manager::TFrmGestion;

namespace {

class FrmGestion : public ::testing::Test {
protected:
    ~FrmGestion() override { platform::SetLanguage(QStringLiteral("es")); }

    std::unique_ptr<ProgramaGestor> Programa(QStringList arguments = {})
    {
        ProgramaGestor::Opciones o;
        o.ventana.carpetaEjecutable = folder.ProgramFolder();
        o.ventana.iniPorDefecto = testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini");
        o.ventana.mostrar = false;
        o.carpetaRecursos = testsupport::ResourcesFolder();
        auto p = std::make_unique<ProgramaGestor>(std::move(arguments), std::move(o));
        p->Arrancar();
        return p;
    }
    int Prueba(manager::TDatos &datos, const QString &nombre, const manager::TCampeonato *c = nullptr)
    {
        manager::TPrueba p(datos, c);
        p.nombre = nombre;
        p.Grabar();
        return p.prueba_id;
    }
    // A race with Ana and Bob in heat A and its window open, which made the heat's run.
    struct CarreraMangaA {
        int id = 0;
        QList<int> entradas;
        manager::TFrmPrueba *ventana = nullptr;
        int carreraId = 0;  // 0: the window made no run
    };
    CarreraMangaA AbrirCarreraMangaA(ProgramaGestor &p)
    {
        CarreraMangaA c;
        const QSqlDatabase db = p.Datos()->DB();
        c.id = Prueba(*p.Datos(), QStringLiteral("Open"));
        c.entradas = carreratest::EntradasMangaA(db, c.id, {QStringLiteral("Ana"), QStringLiteral("Bob")});
        c.ventana = p.Principal()->AbrirPrueba(c.id, true);
        if (c.ventana)
            c.carreraId = carreratest::SerieMangaA(db, c.id);
        return c;
    }
    // The next file dialog is answered with this file.
    static void ElegirFichero(testsupport::ModalAnswer &dialogos, const QString &fichero)
    {
        dialogos.Then([fichero](QDialog &d) {
            if (auto *nombre = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                nombre->setText(fichero);
            d.accept();
        });
    }
    static QStringList Captions(QMenu *menu)
    {
        QStringList c;
        for (QAction *a : menu->actions())
            c << a->text();
        return c;
    }

    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    testsupport::ScriptedPrompt prompt;
};

TEST_F(FrmGestion, AFreshFolderGetsItsSettingsAndDatabaseAndTheCaption)
{
    QFile::remove(folder.IniPath());
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    EXPECT_TRUE(QFileInfo::exists(folder.IniPath()));
    EXPECT_TRUE(QFileInfo::exists(folder.DatabasePath()));
    ASSERT_TRUE(p->Datos()->Abierta());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kolvar Manager ") + platform::VersionPrograma() +
                                   QStringLiteral(" - Gestión de Campeonatos - ") + folder.DataFolder());
    EXPECT_EQ(p->FormulariosCreados(),
              (QStringList{QStringLiteral("FrmGestion"), QStringLiteral("Datos"), QStringLiteral("FrmCoche"),
                           QStringLiteral("FrmTransponders"), QStringLiteral("FrmCapturaFoto"),
                           QStringLiteral("FrmTrackOptions"), QStringLiteral("FrmProgreso"),
                           QStringLiteral("FrmEventRound"), QStringLiteral("FrmWebUser")}));
    // The speech window lists the synthesizer's voices: it is made when first needed, and the driver dialog's
    // listen button speaks through it all the same.
    EXPECT_EQ(manager::FrmSAPI5, nullptr);
    ASSERT_NE(manager::FrmCoche, nullptr);
    EXPECT_TRUE(manager::FrmCoche->Hablar);
    // The driver import goes to the import wizard; the recent list starts empty and disabled.
    ASSERT_NE(w.Accion(QStringLiteral("Importar1")), nullptr);
    EXPECT_EQ(w.Accion(QStringLiteral("Importar1"))->text(), QStringLiteral("I&mportar..."));
    EXPECT_TRUE(w.Accion(QStringLiteral("Importar1"))->isEnabled());
    EXPECT_TRUE(p->Datos()->ImportadorPilotos().Disponible());
    EXPECT_TRUE(w.Accion(QStringLiteral("Salir1"))->isEnabled());
    EXPECT_FALSE(w.MenuRecientes()->isEnabled());
    EXPECT_EQ(w.MenuIdioma()->actions().size(), 12);
    EXPECT_TRUE(w.MenuIdioma()->actions().first()->isChecked());
}

TEST_F(FrmGestion, ADatabaseMadeByTheTimingProgramIsOpened)
{
    folder.CreateDatabase();
    auto p = Programa();
    EXPECT_TRUE(p->Datos()->Abierta());
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_F(FrmGestion, RacesOpenOnceAndTheRecentListSurvivesARestart)
{
    QStringList antes;
    int ids[7] = {};
    {
        auto p = Programa();
        TFrmGestion &w = *p->Principal();
        manager::TCampeonato c;
        c.nombre = QStringLiteral("Liga");
        c.Insertar(p->Datos()->DB());
        for (int i = 0; i < 7; ++i)
            ids[i] = Prueba(*p->Datos(), QStringLiteral("Ronda %1").arg(i + 1), i == 0 ? &c : nullptr);

        bool creada = false;
        manager::TFrmPrueba *v = w.AbrirPrueba(ids[0], true, &creada);
        ASSERT_NE(v, nullptr);
        EXPECT_TRUE(creada);
        EXPECT_EQ(v->PruebaId(), ids[0]);
        EXPECT_EQ(w.AbrirPrueba(ids[0], false, &creada), v);
        EXPECT_FALSE(creada);
        EXPECT_EQ(w.AbrirPrueba(999999, true), nullptr);
        for (int i = 1; i < 7; ++i)
            w.AbrirPrueba(ids[i], false);
        EXPECT_EQ(w.VentanasPrueba().size(), 7);
        antes = Captions(w.MenuRecientes());
        ASSERT_EQ(antes.size(), 6);
        EXPECT_TRUE(w.MenuRecientes()->isEnabled());
        EXPECT_EQ(antes.first(), QStringLiteral("&7 - Ronda 7"));
        EXPECT_EQ(antes.last(), QStringLiteral("&2 - Ronda 2"));
        w.close();
    }
    auto p = Programa();
    const QStringList despues = Captions(p->Principal()->MenuRecientes());
    ASSERT_EQ(despues.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(despues[i].section(QStringLiteral(" - "), 1), antes[i].section(QStringLiteral(" - "), 1));
    EXPECT_EQ(despues.first(), QStringLiteral("&1 - Ronda 7"));
    // A click opens the race.
    p->Principal()->MenuRecientes()->actions().last()->trigger();
    ASSERT_EQ(p->Principal()->VentanasPrueba().size(), 1);
    EXPECT_EQ(p->Principal()->VentanasPrueba().first()->PruebaId(), ids[1]);
}

// The manager's windows carry the suite's icon, not the toolkit's.
TEST_F(FrmGestion, TheWindowsCarryTheProgramsIcon)
{
    QApplication::setWindowIcon(QIcon());
    auto p = Programa();
    EXPECT_EQ(p->Principal()->windowIcon().pixmap(16, 16).toImage(), platform::IconoPrograma().pixmap(16, 16).toImage());
}

TEST_F(FrmGestion, ClosingSavesTheSettingsAndAChosenLanguageIsKept)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    w.Accion(QStringLiteral("ModoSlot1"))->trigger();
    w.Accion(QStringLiteral("Autovalidacin1"))->trigger();
    w.CambiarIdioma(QStringLiteral("en_US"));
    EXPECT_EQ(platform::IniFile(folder.IniPath()).readString(QStringLiteral("CONFIGURACION"), QStringLiteral("Idioma")),
              QStringLiteral("en_US"));
    EXPECT_TRUE(w.MenuIdioma()->actions()[1]->isChecked());
    EXPECT_FALSE(w.MenuIdioma()->actions()[0]->isChecked());
    w.close();
    const platform::IniFile ini(folder.IniPath());
    EXPECT_TRUE(ini.readBool(QStringLiteral("SLOT"), QStringLiteral("Manager"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("CONFIGURACION"), QStringLiteral("AutoValidacion"), true));
    // The shipped relative folder stays relative, so that a moved program folder keeps its own data.
    EXPECT_EQ(ini.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos")), QStringLiteral("Datos"));
    // The timing program's own sections are still there.
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("ALARMAS")));
}

// A termination request (SIGTERM, SIGINT) saves the settings and ends the program also in its first seconds, with
// the splash still up, and with a box waiting for an answer.
TEST_F(FrmGestion, ATerminationRequestEndsTheProgramWithTheSplashUpOrABoxOpen)
{
    for (const bool caja : {false, true}) {
        SCOPED_TRACE(caja ? "a box open" : "the splash up");
        ProgramaGestor::Opciones o;
        o.ventana.carpetaEjecutable = folder.ProgramFolder();
        o.ventana.iniPorDefecto = testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini");
        o.ventana.mostrar = true;
        o.esperaSplashMs = 60000;
        o.carpetaRecursos = testsupport::ResourcesFolder();
        ProgramaGestor programa({}, std::move(o));
        programa.Arrancar();
        programa.Principal()->Accion(QStringLiteral("ModoSlot1"))->trigger();
        const bool slot = programa.Principal()->Accion(QStringLiteral("ModoSlot1"))->isChecked();
        if (caja)
            QTimer::singleShot(0, programa.Principal(), [&programa] {
                QDialog d(programa.Principal());
                d.exec();
            });
        QTimer::singleShot(caja ? 200 : 0, programa.Principal(), [&programa] { programa.Terminar(); });
        ASSERT_TRUE(testsupport::WaitUntil([&programa] { return !programa.Principal()->isVisible(); }, 15000));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_FALSE(programa.Principal()->isVisible());
        // No window left to keep the message loop running.
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
        EXPECT_EQ(platform::IniFile(folder.IniPath()).readBool(QStringLiteral("SLOT"), QStringLiteral("Manager"), !slot),
                  slot)
            << "the settings were saved";
    }
}

// The timing program runs beside the manager on the same settings file: what it changes while the manager is open
// stays after the manager closes, and the manager's own change is written.
TEST_F(FrmGestion, ClosingWritesOnlyWhatTheManagerChanged)
{
    const QString ini = folder.IniPath();
    QFile::copy(testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini"), ini);
    folder.Set(QStringLiteral("CONFIGURACION"), QStringLiteral("SoloPilotosActivos"), QStringLiteral("1"));
    folder.Set(QStringLiteral("CONFIGURACION"), QStringLiteral("RankingAscendente"), QStringLiteral("0"));
    const QString otra = folder.dir.file(QStringLiteral("OtrosDatos"));
    QDir().mkpath(otra);
    auto p = Programa();
    TFrmGestion &w = *p->Principal();

    const struct {
        const char *seccion, *clave;
        QString valor;
    } delKolvar[] = {
        {"CONFIGURACION", "SoloPilotosActivos", QStringLiteral("0")},
        {"CONFIGURACION", "RankingAscendente", QStringLiteral("1")},  // read as written before
        {"SLOT", "Manager", QStringLiteral("1")},                      // read as missing
        {"CONFIGURACION", "CarpetaDatos", otra},
        {"CONFIGURACION", "Idioma", QStringLiteral("de_DE")},
    };
    for (const auto &k : delKolvar)
        ASSERT_TRUE(testsupport::AnotherProgramWrites(ini, QString::fromLatin1(k.seccion), QString::fromLatin1(k.clave),
                                                      k.valor));
    w.Accion(QStringLiteral("Autovalidacin1"))->trigger();
    w.close();

    const platform::IniFile leida(ini);
    for (const auto &k : delKolvar)
        EXPECT_EQ(leida.readString(QString::fromLatin1(k.seccion), QString::fromLatin1(k.clave)), k.valor)
            << k.seccion << "/" << k.clave;
    EXPECT_EQ(leida.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("AutoValidacion")), QStringLiteral("0"));
}

TEST_F(FrmGestion, AnUpdateFromTheTimingProgramRefreshesTheOpenRaceWindow)
{
    pipetest::ScriptedKolvar kolvar(runtime);
    kolvar.Start();
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    ASSERT_TRUE(w.Conexion().Conectado());
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    manager::TFrmPrueba *v = w.AbrirPrueba(id, true);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.HasClient(); }));
    // The error answers an order of this manager.
    ASSERT_TRUE(w.Conexion().EnviarOrden(QStringLiteral("race:/tmp/run.rcf")));
    kolvar.Send(QStringLiteral("Update:%1:0").arg(id));
    kolvar.Send(QStringLiteral("Error:Hay una carrera en marcha."));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return !prompt.shown.isEmpty(); }));
    EXPECT_EQ(prompt.shown.first().text, QStringLiteral("Error:Hay una carrera en marcha."));
    EXPECT_EQ(prompt.shown.first().kind, platform::PromptKind::Warning);
    EXPECT_EQ(w.VentanasPrueba().size(), 1);
}

// During a run the timing program sends "UpdateMain:" as the results change, and "Update:" once the run is saved:
// either way the window shows the classification the race has reached and stays where the operator is.
TEST_F(FrmGestion, UpdateMainAndUpdateRefreshWhatTheRaceWindowShowsWhereTheOperatorIs)
{
    pipetest::ScriptedKolvar kolvar(runtime);
    kolvar.Start();
    auto p = Programa();
    const QSqlDatabase db = p->Datos()->DB();
    const auto [id, entradas, v, carreraId] = AbrirCarreraMangaA(*p);
    ASSERT_NE(v, nullptr);
    ASSERT_GT(carreraId, 0);
    const auto resultados = [&](int vueltasAna, int vueltasBob) {
        carreratest::Resultados(db, carreraId, entradas, {vueltasAna, vueltasBob});
    };
    const auto filas = [&] {
        QStringList t;
        for (int i = 0; i < v->LVDetalle->topLevelItemCount(); ++i) {
            QStringList c;
            for (int k = 0; k < v->LVDetalle->columnCount(); ++k)
                c << v->LVDetalle->topLevelItem(i)->text(k);
            t << c.join(QLatin1Char('|'));
        }
        return t.join(QLatin1Char('\n'));
    };

    // The operator looks at the qualifying classification while the run goes on.
    const manager::NodoCarrera *etapa = v->Resultados().NodoDeSerie(carreraId);
    ASSERT_NE(etapa, nullptr);
    while (etapa->Padre)
        etapa = etapa->Padre;
    const QList<QTreeWidgetItem *> raiz = v->TVCarreras->findItems(etapa->Texto, Qt::MatchExactly);
    ASSERT_EQ(raiz.size(), 1) << etapa->Texto.toStdString();
    v->TVCarreras->setCurrentItem(raiz.first());
    ASSERT_EQ(v->Resultados().Seleccionado(), etapa);
    const QString nombreEtapa = etapa->Texto;  // the tree is built anew on each update
    const QString titulo = v->PanelTituloManga->text();
    ASSERT_FALSE(filas().contains(QStringLiteral("|12|"))) << filas().toStdString();
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.HasClient(); }));

    resultados(12, 11);
    kolvar.Send(QStringLiteral("UpdateMain:%1:%2").arg(id).arg(carreraId));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return filas().contains(QStringLiteral("|12|")); })) << filas().toStdString();
    EXPECT_EQ(v->PanelTituloManga->text(), titulo);
    ASSERT_NE(v->Resultados().Seleccionado(), nullptr);
    EXPECT_EQ(v->Resultados().Seleccionado()->Texto, nombreEtapa);
    EXPECT_TRUE(filas().indexOf(QStringLiteral("Ana")) < filas().indexOf(QStringLiteral("Bob"))) << filas().toStdString();

    // Bob passes Ana; the run is saved. The operator's classification stays selected and shows it.
    resultados(12, 13);
    kolvar.Send(QStringLiteral("Update:%1:%2").arg(id).arg(carreraId));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return filas().contains(QStringLiteral("|13|")); })) << filas().toStdString();
    EXPECT_EQ(v->PanelTituloManga->text(), titulo);
    ASSERT_NE(v->Resultados().Seleccionado(), nullptr);
    EXPECT_EQ(v->Resultados().Seleccionado()->Texto, nombreEtapa);
    ASSERT_EQ(v->LVDetalle->topLevelItemCount(), 2);
    EXPECT_EQ(v->LVDetalle->topLevelItem(0)->text(1), QStringLiteral("Bob"));
    EXPECT_EQ(v->LVDetalle->topLevelItem(1)->text(1), QStringLiteral("Ana"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.first().text.toStdString();
}

// "Update:" (the timing program saved a run) writes the run's results file from what was stored: also when the run
// was shown before it was raced, and when no window shows its race.
TEST_F(FrmGestion, AnUpdateWritesTheRunsResultsFileWithOrWithoutItsRaceWindow)
{
    pipetest::ScriptedKolvar kolvar(runtime);
    kolvar.Start();
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QSqlDatabase db = p->Datos()->DB();
    const auto [id, entradas, v, carreraId] = AbrirCarreraMangaA(*p);
    ASSERT_NE(v, nullptr);
    ASSERT_GT(carreraId, 0);
    const QString fichero = QDir(v->RutaCarpetaPrueba(true)).filePath(QStringLiteral("%1.json").arg(carreraId));
    const auto primero = [&] {
        QFile f(fichero);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QJsonArray filas = QJsonDocument::fromJson(f.readAll()).object()[QStringLiteral("classification")].toArray();
        return filas.isEmpty() ? QStringLiteral("-")
                               : QStringLiteral("%1:%2").arg(filas[0].toObject()[QStringLiteral("lapcount")].toInt())
                                     .arg(filas.size());
    };
    // Shown before it was raced: its file has no one yet.
    const manager::NodoCarrera *serie = v->Resultados().NodoDeSerie(carreraId);
    ASSERT_NE(serie, nullptr);
    const QList<QTreeWidgetItem *> items = v->TVCarreras->findItems(serie->Texto, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    v->TVCarreras->setCurrentItem(items.first());
    ASSERT_EQ(primero(), QStringLiteral("-"));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.HasClient(); }));

    carreratest::Resultados(db, carreraId, entradas, {12, 11});
    kolvar.Send(QStringLiteral("Update:%1:%2").arg(id).arg(carreraId));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return primero() == QStringLiteral("12:2"); })) << primero().toStdString();

    // The window closed, the run raced again.
    for (QMdiSubWindow *s : w.Mdi()->subWindowList())
        if (s->widget() == v)
            s->close();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return w.VentanasPrueba().isEmpty(); }, 3000));
    carreratest::Resultados(db, carreraId, entradas, {12, 14});
    kolvar.Send(QStringLiteral("Update:%1:%2").arg(id).arg(carreraId));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return primero() == QStringLiteral("14:2"); })) << primero().toStdString();
    EXPECT_TRUE(w.VentanasPrueba().isEmpty());
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.first().text.toStdString();
}

// Registration by detection seen from two race windows: starting it in one locks the button of both; a detected
// transponder reaches the entry; the stop reply of that race, or the loss of the pipe, frees both.
TEST_F(FrmGestion, RegistrationByDetectionLocksEveryRaceWindowUntilItEnds)
{
    pipetest::ScriptedKolvar kolvar(runtime);
    kolvar.Start();
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const int abierta = Prueba(*p->Datos(), QStringLiteral("Open"));
    const int otra = Prueba(*p->Datos(), QStringLiteral("Copa"));
    manager::TInscripcion e;
    e.prueba_id = abierta;
    e.piloto_id = int(platform::SqlInsert(p->Datos()->DB(), QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')")));
    e.transponder = QStringLiteral("101");
    e.Grabar(p->Datos()->DB());
    manager::TFrmPrueba *a = w.AbrirPrueba(abierta, true);
    manager::TFrmPrueba *b = w.AbrirPrueba(otra, false);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.HasClient(); }));
    auto libres = [&] { return QList<bool>{a->BtnSesionInscripciones->isEnabled(), b->BtnSesionInscripciones->isEnabled()}; };
    ASSERT_EQ(libres(), (QList<bool>{true, true}));

    a->BtnSesionInscripciones->trigger();
    const QString orden = QStringLiteral("inscripcion:") + QDir(a->RutaCarpetaPrueba(false)).filePath(QStringLiteral("registration.rcf"));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.received.contains(orden); })) << kolvar.received.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(libres(), (QList<bool>{false, false}));
    EXPECT_EQ(a->BtnSesionInscripciones->text(), QStringLiteral("D&etección en curso"));
    EXPECT_EQ(b->BtnSesionInscripciones->text(), QStringLiteral("D&etectar"));
    // A race opened meanwhile waits for the session's end too.
    manager::TFrmPrueba *c = w.AbrirPrueba(Prueba(*p->Datos(), QStringLiteral("Trofeo")), false);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->BtnSesionInscripciones->isEnabled());

    // A transponder for Ana; the same for another race's window changes nothing here.
    kolvar.Send(QStringLiteral("InscriptionUpdate:%1\t%2\t555\tAzul").arg(otra).arg(e.inscripcion_id));
    kolvar.Send(QStringLiteral("InscriptionUpdate:%1\t%2\t26\t").arg(abierta).arg(e.inscripcion_id));
    auto transponder = [&] {
        return platform::SqlScalar(p->Datos()->DB(), QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                                   {{QStringLiteral(":i"), e.inscripcion_id}})
            .toString();
    };
    ASSERT_TRUE(pipetest::WaitUntil([&] { return transponder() == QStringLiteral("26"); })) << transponder().toStdString();

    kolvar.Send(QStringLiteral("InscriptionStop:%1").arg(abierta));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return libres() == QList<bool>{true, true}; }));
    EXPECT_EQ(a->BtnSesionInscripciones->text(), QStringLiteral("D&etectar"));
    EXPECT_TRUE(c->BtnSesionInscripciones->isEnabled());

    // Again, and the timing program goes away.
    a->BtnSesionInscripciones->trigger();
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.received.count(orden) == 2; }));
    EXPECT_EQ(libres(), (QList<bool>{false, false}));
    kolvar.Stop();
    ASSERT_TRUE(pipetest::WaitUntil([&] { return libres() == QList<bool>{true, true}; }));
    EXPECT_EQ(a->BtnSesionInscripciones->text(), QStringLiteral("D&etectar"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.first().text.toStdString();
}

// A box open in the manager (the user's question whether to promote drivers, here a scripted one that runs an
// event loop as a real box does) holds the timing program's messages: the update that would rebuild the race
// tree under the box, and the error after it, are handled once the box is answered.
TEST_F(FrmGestion, MessagesThatArriveWhileABoxIsOpenAreHandledAfterItCloses)
{
    pipetest::ScriptedKolvar kolvar(runtime);
    kolvar.Start();
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    ASSERT_NE(w.AbrirPrueba(id, true), nullptr);
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.HasClient(); }));
    ASSERT_TRUE(w.Conexion().EnviarOrden(QStringLiteral("race:/tmp/run.rcf")));

    struct Shown {
        QString text;
        int boxesOpen;  // counting itself
    };
    QList<Shown> shown;
    const platform::PromptHandler previous = platform::SetPromptHandler([&](const platform::PromptRequest &r) {
        shown.append({r.text, platform::PromptsOpen()});
        if (shown.size() == 1) {
            kolvar.Send(QStringLiteral("Update:%1:0").arg(id));
            kolvar.Send(QStringLiteral("Error:Hay una carrera en marcha."));
            pipetest::Settle(300);
        }
        return platform::Button::Yes;
    });
    EXPECT_TRUE(platform::AskYesNo(QStringLiteral("Hay pilotos pendientes de promocionar. ¿Desea hacerlo ahora?")));
    ASSERT_EQ(shown.size(), 1) << "nothing was handled while the box was open";
    EXPECT_TRUE(pipetest::WaitUntil([&] { return shown.size() == 2; }));
    platform::SetPromptHandler(previous);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1].text, QStringLiteral("Error:Hay una carrera en marcha."));
    EXPECT_EQ(shown[1].boxesOpen, 1) << "shown on its own, after the first box closed";
    EXPECT_EQ(w.VentanasPrueba().size(), 1);
}

}  // namespace

// "Exportar..." writes the driver register to the CSV file chosen in the file dialog.
TEST_F(FrmGestion, ExportWritesTheDriverRegisterToTheChosenFile)
{
    auto p = Programa();
    QSqlQuery q(p->Datos()->DB());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana Ruiz')")));
    const QString fichero = folder.ProgramFolder() + QStringLiteral("/pilotos");
    testsupport::ModalAnswer dialogos;
    ElegirFichero(dialogos, fichero);
    QAction *exportar = p->Principal()->Accion(QStringLiteral("Exportar1"));
    ASSERT_NE(exportar, nullptr);
    ASSERT_TRUE(exportar->isEnabled());
    exportar->trigger();
    QFile csv(fichero + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << "the extension is added";
    const QString texto = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(texto.startsWith(QStringLiteral("id,full_name,"))) << texto.left(80).toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("Ruiz"))) << texto.toStdString();
}

// The register's menu entries act: the register as a child window, the organisation's transponders and the classes.
TEST_F(FrmGestion, TheRegisterEntriesOpenTheirWindows)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    for (const char *nombre : {"Pilotos1", "AsignartranspondersQuinx1", "Clases1"})
        EXPECT_TRUE(w.Accion(QString::fromLatin1(nombre))->isEnabled()) << nombre;

    w.Accion(QStringLiteral("Pilotos1"))->trigger();
    w.Accion(QStringLiteral("Pilotos1"))->trigger();
    QList<manager::TFrmPilotos *> registros;
    for (QMdiSubWindow *s : w.Mdi()->subWindowList())
        if (auto *r = qobject_cast<manager::TFrmPilotos *>(s->widget()))
            registros << r;
    ASSERT_EQ(registros.size(), 1);
    EXPECT_TRUE(registros[0]->ChkSoloActivos->isChecked());
    // Brought to the front again, the register lists what other windows stored meanwhile.
    const int filas = registros[0]->Modelo().rowCount();
    QSqlQuery q(p->Datos()->DB());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PILOTO (nombre, activo) VALUES ('Nueva', 'S')")));
    w.Accion(QStringLiteral("Pilotos1"))->trigger();
    EXPECT_EQ(registros[0]->Modelo().rowCount(), filas + 1);
    registros[0]->ChkSoloActivos->setChecked(false);
    EXPECT_FALSE(w.SoloPilotosActivos);
    // "&Cerrar" closes the child window.
    registros[0]->BtnCerrar->click();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return w.Mdi()->subWindowList().isEmpty(); }, 3000));

    testsupport::ModalAnswer dialogos;
    dialogos.Then([](QDialog &d) {
        auto &t = static_cast<manager::TFrmTransponders &>(d);
        t.CheckBoxes[2]->setChecked(true);
        t.Button1->click();
    });
    dialogos.Then([](QDialog &d) { static_cast<manager::TFrmClases &>(d).TntButton1->click(); });
    w.Accion(QStringLiteral("AsignartranspondersQuinx1"))->trigger();
    w.Accion(QStringLiteral("Clases1"))->trigger();
    EXPECT_EQ(dialogos.shown, (QStringList{QStringLiteral("FrmTransponders"), QStringLiteral("FrmClases")}));
    ASSERT_NE(manager::ReservaDetector(), nullptr);
    EXPECT_TRUE(manager::ReservaDetector()->Habilitado(3));
    EXPECT_EQ(platform::IniFile(folder.IniPath()).readString(QStringLiteral("Quinx"), QStringLiteral("Transponders")),
              QStringLiteral("3"));

    // The ticked number is in the settings once the program ends.
    w.close();
    p.reset();
    EXPECT_EQ(manager::ReservaDetector(), nullptr);
    const platform::IniFile ini(folder.IniPath());
    EXPECT_EQ(ini.readString(QStringLiteral("Quinx"), QStringLiteral("Transponders")), QStringLiteral("3"));
    EXPECT_FALSE(ini.readBool(QStringLiteral("CONFIGURACION"), QStringLiteral("SoloPilotosActivos"), true));
}

TEST_F(FrmGestion, TheRaceFinderOpensOnceOpensRacesAndClosesADeletedRacesWindow)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    manager::TPrueba prueba(*p->Datos());
    prueba.nombre = QStringLiteral("Hoy");
    prueba.fecha = QDateTime(QDate::currentDate(), QTime(9, 30));
    prueba.Grabar();

    QAction *buscar = w.Accion(QStringLiteral("Buscarcarrera1"));
    ASSERT_TRUE(buscar->isEnabled());
    buscar->trigger();
    buscar->trigger();
    QList<manager::TFrmBuscaCarreras *> buscadores;
    for (QMdiSubWindow *s : w.Mdi()->subWindowList())
        if (auto *b = qobject_cast<manager::TFrmBuscaCarreras *>(s->widget()))
            buscadores << b;
    ASSERT_EQ(buscadores.size(), 1);
    manager::TFrmBuscaCarreras &b = *buscadores[0];
    // The default range ends today and takes in today's race, though it has no class yet.
    ASSERT_EQ(b.Lista->topLevelItemCount(), 1);
    QTreeWidgetItem *fila = b.Lista->topLevelItem(0);
    b.Lista->setCurrentItem(fila);
    Q_EMIT b.Lista->itemDoubleClicked(fila, 0);
    ASSERT_EQ(w.VentanasPrueba().size(), 1);
    EXPECT_EQ(w.VentanasPrueba().first()->PruebaId(), prueba.prueba_id);

    testsupport::ScriptedPrompt si{platform::Button::Yes};
    b.Lista->setCurrentItem(b.Lista->topLevelItem(0));
    EXPECT_TRUE(b.Eliminar());
    EXPECT_EQ(b.Lista->topLevelItemCount(), 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return w.VentanasPrueba().isEmpty(); }, 3000));
}

// "&Eventos ..." opens the event finder once; "Nuevo" makes an event whose window takes dropped races, opens once
// per event, and marks a run as run when the timing program reports it, with or without the race's window.
TEST_F(FrmGestion, TheEventFinderOpensEventsWhoseScheduleHearsOfRunsRun)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    const qint64 carrera = platform::SqlInsert(
        p->Datos()->DB(),
        QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera, grupo, numero_carrera, descripcion, duracion, "
                       "tipo_duracion) VALUES (:p, 0, 1, 1, 'Manga A', 300, 0)"),
        {{QStringLiteral(":p"), id}});

    QAction *eventos = w.Accion(QStringLiteral("Nuevoevento1"));
    ASSERT_TRUE(eventos->isEnabled());
    eventos->trigger();
    eventos->trigger();
    QList<manager::TFrmBuscaEventos *> buscadores;
    for (QMdiSubWindow *s : w.Mdi()->subWindowList())
        if (auto *b = qobject_cast<manager::TFrmBuscaEventos *>(s->widget()))
            buscadores << b;
    ASSERT_EQ(buscadores.size(), 1);
    manager::TFrmBuscaEventos &b = *buscadores[0];
    EXPECT_EQ(b.QEvents->topLevelItemCount(), 0);
    b.BtnNuevo->click();
    ASSERT_EQ(w.VentanasEvento().size(), 1);
    manager::TFrmEvento *evento = w.VentanasEvento().first();
    EXPECT_EQ(evento->ENombreEvento->text(), QStringLiteral("Nuevo evento"));
    evento->AgregarPruebasTexto(QString::number(id));
    b.Buscar();
    ASSERT_EQ(b.QEvents->topLevelItemCount(), 1);
    EXPECT_EQ(b.QEvents->topLevelItem(0)->text(1), QStringLiteral("Nuevo evento"));
    b.QEvents->setCurrentItem(b.QEvents->topLevelItem(0));
    b.BtnPropiedades->click();
    EXPECT_EQ(w.VentanasEvento().size(), 1) << "the open window comes to the front";
    EXPECT_EQ(w.BuscarVentanaEvento(evento->EventoId()), evento);

    const int fila = evento->Plan().FilaDeCarrera(int(carrera));
    ASSERT_GE(fila, 0);
    EXPECT_FALSE(evento->Plan().CarreraFila(fila)->Terminada);
    w.ActualizarCarrera(id, int(carrera), true);
    EXPECT_TRUE(evento->Plan().CarreraFila(fila)->Terminada);
    EXPECT_FALSE(evento->LVRaces->topLevelItem(fila)->icon(0).isNull());

    // Closing stores the event; the finder lists it under its new name.
    evento->ENombreEvento->setText(QStringLiteral("Gran Día"));
    for (QMdiSubWindow *s : w.Mdi()->subWindowList())
        if (s->widget() == evento)
            s->close();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return w.VentanasEvento().isEmpty(); }, 3000));
    ASSERT_EQ(b.QEvents->topLevelItemCount(), 1);
    EXPECT_EQ(b.QEvents->topLevelItem(0)->text(1), QStringLiteral("Gran Día"));

    // Deleted after the question, keeping its race.
    testsupport::ScriptedPrompt respuestas{platform::Button::Yes, platform::Button::No};
    b.QEvents->topLevelItem(0)->setSelected(true);
    b.BtnEliminar->click();
    EXPECT_EQ(b.QEvents->topLevelItemCount(), 0);
    EXPECT_EQ(respuestas.shown.value(0).text, QStringLiteral("Va a eliminar el evento Gran Día ¿desea continuar?"));
    QSqlQuery q(p->Datos()->DB());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM PRUEBA")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

// A race window's entry opens in the driver dialog, which stores it.
TEST_F(FrmGestion, ARaceWindowsEntryOpensInTheDriverDialog)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    QSqlQuery q(p->Datos()->DB());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PILOTO (nombre) VALUES ('Ana')")));
    manager::TInscripcion e;
    e.prueba_id = id;
    e.piloto_id = q.lastInsertId().toInt();
    e.Grabar(p->Datos()->DB());
    e.Cargar(p->Datos()->DB());  // with the driver's name, as the race window holds it
    manager::TFrmPrueba *v = w.AbrirPrueba(id, true);
    ASSERT_NE(v, nullptr);
    testsupport::ModalAnswer dialogos;
    dialogos.Then([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("EMotor"))->setText(QStringLiteral("Motor 2"));
        d.findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
    });
    v->Resultados().Servicios().VerInscripcion(e);
    EXPECT_EQ(dialogos.shown, QStringList{QStringLiteral("FrmCoche")});
    manager::TInscripcion leida;
    leida.inscripcion_id = e.inscripcion_id;
    leida.Cargar(p->Datos()->DB());
    EXPECT_EQ(leida.motor, QStringLiteral("Motor 2"));
}

// The race meeting window's entries page reaches the register through the shared services: "Propiedades" opens the
// entry in the driver dialog and writes the entry and the driver, Cancel writes neither; "Inscribir" opens the
// register's picker, the drivers chosen there are listed at once, and the picker closes when nobody is left.
TEST_F(FrmGestion, TheEntriesPageUsesTheRegistersDialogAndPicker)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    QSqlQuery q(p->Datos()->DB());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PILOTO (nombre, activo) VALUES ('Ana', 'S')")));
    manager::TInscripcion e;
    e.prueba_id = id;
    e.piloto_id = q.lastInsertId().toInt();
    e.Grabar(p->Datos()->DB());
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PILOTO (nombre, activo) VALUES ('Bea', 'S')")));
    const int bea = q.lastInsertId().toInt();
    manager::TFrmPrueba *v = w.AbrirPrueba(id, true);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->LVInscripcion->topLevelItemCount(), 1);
    EXPECT_TRUE(v->BtnInscribir->isEnabled());
    EXPECT_TRUE(v->BtnPropiedades->isEnabled());
    auto valor = [&](const QString &sql) {
        QSqlQuery c(p->Datos()->DB());
        EXPECT_TRUE(c.exec(sql) && c.next()) << sql.toStdString();
        return c.value(0).toString();
    };

    struct Caso {
        const char *nombre;
        bool aceptar;
        QString motor, nick;
    };
    for (const Caso &c : {Caso{"cancel", false, QString(), QString()},
                          Caso{"ok", true, QStringLiteral("Motor 2"), QStringLiteral("Anita")}}) {
        SCOPED_TRACE(c.nombre);
        testsupport::ModalAnswer dialogos;
        dialogos.Then([&c](QDialog &d) {
            // The spoken name can be heard through the speech settings.
            EXPECT_TRUE(d.findChild<QPushButton *>(QStringLiteral("btnEscuchaNombre"))->isEnabled());
            d.findChild<QLineEdit *>(QStringLiteral("EMotor"))->setText(QStringLiteral("Motor 2"));
            d.findChild<QLineEdit *>(QStringLiteral("ENick"))->setText(QStringLiteral("Anita"));
            d.findChild<QPushButton *>(QString::fromLatin1(c.aceptar ? "BtnAceptar" : "BtnCancelar"))->click();
        });
        v->LVInscripcion->topLevelItem(0)->setSelected(true);
        v->BtnPropiedadesClick();
        EXPECT_EQ(dialogos.shown.value(0), QStringLiteral("FrmCoche"));
        EXPECT_EQ(valor(QStringLiteral("SELECT IFNULL(motor, '') FROM INSCRIPCION_PRUEBA WHERE prueba_id=%1").arg(id)),
                  c.motor);
        EXPECT_EQ(valor(QStringLiteral("SELECT IFNULL(nick, '') FROM PILOTO WHERE piloto_id=%1").arg(e.piloto_id)),
                  c.nick);
    }

    testsupport::ModalAnswer picker;
    picker.Then([&, bea](QDialog &d) {
        auto &r = static_cast<manager::TFrmPilotos &>(d);
        ASSERT_TRUE(r.SeleccionarId(bea));
        r.BtnInscribir->click();
        // The window lists the new entry, and the picker, with no driver left to enter, closes.
        EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 2);
        EXPECT_FALSE(r.isVisible());
    });
    v->BtnInscribirClick();
    EXPECT_EQ(picker.shown, QStringList{QStringLiteral("FrmPilotos")});
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 2);
}

// A maximised child's caption joins the manager's title once, without a second pair of brackets round a caption
// that has its own ("[Tourisme] Coupe d'hiver"), and the title goes back when the child closes.
TEST_F(FrmGestion, AChildsCaptionJoinsTheTitleWithoutDoubleBrackets)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QSqlDatabase db = p->Datos()->DB();
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (5, 'Tourisme')")));
    timing::Clases.Cargar(db);
    manager::TCampeonato c;
    c.nombre = QStringLiteral("Coupe d'hiver");
    c.clase_id = 5;
    c.Insertar(db);
    const QString titulo = w.windowTitle();
    for (const char *idioma : {"es", "de"}) {
        SCOPED_TRACE(idioma);
        w.CambiarIdioma(QString::fromLatin1(idioma));
        manager::TFrmCampeonato *campeonato = w.AbrirCampeonato(c.campeonato_id);
        ASSERT_NE(campeonato, nullptr);
        EXPECT_EQ(campeonato->windowTitle(), QStringLiteral("[Tourisme] Coupe d'hiver"));
        EXPECT_FALSE(w.windowTitle().contains(QStringLiteral("[["))) << w.windowTitle().toStdString();
        EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" - [Tourisme] Coupe d'hiver"))) << w.windowTitle().toStdString();
        EXPECT_EQ(w.windowTitle().count(QStringLiteral("Coupe d'hiver")), 1);
        campeonato->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(w.windowTitle().contains(QStringLiteral("Coupe d'hiver"))) << w.windowTitle().toStdString();
    }
    w.CambiarIdioma(QStringLiteral("es"));
    EXPECT_EQ(w.windowTitle(), titulo);
}

// "Propiedades de la inscripción" writes only what the user changed: a new transponder leaves the entry's class
// and the driver's class and country as they were (the driver's other transponders have no class), and the country
// is shown as the driver's row holds it; a country chosen there reaches the driver.
TEST_F(FrmGestion, TheEntryDialogWritesOnlyWhatWasChanged)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const QSqlDatabase db = p->Datos()->DB();
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO CLASE (clase_id, nombre) VALUES (1, 'Touring')")));
    ASSERT_TRUE(q.exec(QStringLiteral("UPDATE PRUEBA SET clase_id=1 WHERE prueba_id=%1").arg(id)));
    ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO PILOTO (nombre, activo, clase, iso_pais, transponder) "
                                      "VALUES ('Ana', 'S', 1, 'ES', '1001')")));
    const int ana = q.lastInsertId().toInt();
    for (const char *codigo : {"1001", "1002"})
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) "
                                          "VALUES (%1, '%2', '', 0)")
                               .arg(ana)
                               .arg(QString::fromLatin1(codigo))));
    manager::TInscripcion e;
    e.prueba_id = id;
    e.piloto_id = ana;
    e.transponder = QStringLiteral("1001");
    e.clase = 1;
    e.Grabar(db);
    manager::TFrmPrueba *v = w.AbrirPrueba(id, true);
    ASSERT_NE(v, nullptr);
    auto valor = [&db](const QString &sql) {
        QSqlQuery c(db);
        EXPECT_TRUE(c.exec(sql) && c.next()) << sql.toStdString();
        return c.value(0).toString();
    };
    auto deEntrada = [&](const char *columna) {
        return valor(QStringLiteral("SELECT %1 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=%2")
                         .arg(QString::fromLatin1(columna))
                         .arg(e.inscripcion_id));
    };
    auto dePiloto = [&](const char *columna) {
        return valor(QStringLiteral("SELECT IFNULL(%1, '') FROM PILOTO WHERE piloto_id=%2").arg(QString::fromLatin1(columna)).arg(ana));
    };

    const struct {
        const char *caso;
        const char *transponder;
        const char *pais;  // chosen in the dialog, null: left as shown
        const char *paisQueda;
    } casos[] = {
        {"another of his transponders typed", "1002", nullptr, "ES"},
        {"back to the first, and a country chosen", "1001", "FR", "FR"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        QString paisMostrado = QStringLiteral("?");
        testsupport::ModalAnswer dialogos;
        dialogos.Then([&](QDialog &d) {
            auto *pais = d.findChild<QComboBox *>(QStringLiteral("CBPais"));
            paisMostrado = pais->currentIndex() < 0 ? QString() : pais->currentData().toString();
            auto *transponder = d.findChild<QComboBox *>(QStringLiteral("ETransponder"));
            transponder->setEditText(QString());
            for (const QChar letra : QString::fromLatin1(c.transponder))
                transponder->setEditText(transponder->currentText() + letra);
            if (c.pais)
                pais->setCurrentIndex(pais->findData(QString::fromLatin1(c.pais)));
            d.findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
        });
        v->LVInscripcion->topLevelItem(0)->setSelected(true);
        v->BtnPropiedadesClick();
        ASSERT_EQ(dialogos.shown, QStringList{QStringLiteral("FrmCoche")});
        EXPECT_EQ(paisMostrado, QStringLiteral("ES"));
        EXPECT_EQ(deEntrada("transponder"), QString::fromLatin1(c.transponder));
        EXPECT_EQ(deEntrada("clase"), QStringLiteral("1"));
        EXPECT_EQ(dePiloto("clase"), QStringLiteral("1"));
        EXPECT_EQ(dePiloto("iso_pais"), QString::fromLatin1(c.paisQueda));
        EXPECT_EQ(dePiloto("nombre"), QStringLiteral("Ana"));
        EXPECT_EQ(dePiloto("transponder"), QStringLiteral("1001"));
    }
}

// "&Voz ..." opens the speech settings (no DS-router tab in the manager) and what is changed there is kept:
// the marshal call in the shared kolvar.ini, the rest in miradex.ini; "Acerca &de ..." shows the about box, which a
// click on its picture closes.
TEST_F(FrmGestion, SpeechSettingsAndAboutBoxAct)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    QAction *voz = w.Accion(QStringLiteral("Voz1"));
    QAction *acerca = w.Accion(QStringLiteral("Acercade1"));
    ASSERT_TRUE(voz && acerca);
    EXPECT_TRUE(voz->isEnabled());
    EXPECT_TRUE(acerca->isEnabled());

    ASSERT_EQ(manager::FrmSAPI5, nullptr) << "made when first opened";
    testsupport::ModalAnswer dialogos;
    bool sinRouter = false;
    dialogos.Then([&](QDialog &d) {
        auto *sapi = qobject_cast<manager::TFrmSAPI5 *>(&d);
        ASSERT_NE(sapi, nullptr);
        sinRouter = sapi->PageControl1->indexOf(sapi->TabDSRouter) < 0;
        sapi->ChkSAPI5->setChecked(true);
        sapi->ELlamadaRecogecoches->setText(QStringLiteral("Recogecoches: %s"));
        d.reject();
    });
    voz->trigger();
    EXPECT_TRUE(sinRouter);
    EXPECT_EQ(p->FormulariosCreados().last(), QStringLiteral("FrmSAPI5"));
    const platform::IniFile miradex(folder.ProgramFolder() + QStringLiteral("/miradex.ini"));
    EXPECT_TRUE(miradex.readBool(QStringLiteral("TTS"), QStringLiteral("Activar"), false));
    EXPECT_EQ(platform::IniFile(folder.IniPath()).readString(QStringLiteral("TTS"), QStringLiteral("Recogecoches")),
              QStringLiteral("Recogecoches: %s"));
    EXPECT_EQ(manager::FrmSAPI5->LlamadaRecogecoches(QStringLiteral("Ana.")), QStringLiteral("Recogecoches: Ana."));

    bool avisoVisible = false;
    dialogos.Then([&](QDialog &d) {
        auto *splash = qobject_cast<viewer::TSplash *>(&d);
        ASSERT_NE(splash, nullptr);
        avisoVisible = splash->lAviso->isVisible();
        EXPECT_EQ(splash->size(), QSize(515, 290));
        QMouseEvent soltar(QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(splash->Image1, &soltar);
    });
    acerca->trigger();
    EXPECT_EQ(dialogos.shown, (QStringList{"FrmSAPI5", "Splash"}));
    EXPECT_TRUE(avisoVisible);
}

namespace {

// The race lists act on the active race window: enabled only with one, each item printing what it names; the
// diploma run and the lap window come from the program (none given here: they stay disabled).
TEST_F(FrmGestion, TheRaceListsActOnTheActiveRaceWindow)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    QAction *listados = w.findChild<QMenu *>(QStringLiteral("Listados1"))->menuAction();
    EXPECT_FALSE(listados->isEnabled()) << "no race window";
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    manager::TFrmPrueba *v = w.AbrirPrueba(id, true);
    ASSERT_NE(v, nullptr);
    w.ActualizarMenus();
    EXPECT_TRUE(listados->isEnabled());
    for (const char *nombre : {"Inscripciones1", "Preclasificatorias1", "Mangas1", "Finales1", "ClasificacinPrevia1",
                               "ClasificacionMangas1", "ClasificacionFinales1"})
        EXPECT_TRUE(w.Accion(QString::fromLatin1(nombre))->isEnabled()) << nombre;
    EXPECT_FALSE(w.Accion(QStringLiteral("MangasSerie31"))->isEnabled()) << "not a Qn race";
    EXPECT_FALSE(w.Accion(QStringLiteral("MangasSerie31"))->isVisible());
    EXPECT_FALSE(w.Accion(QStringLiteral("Diplomas1"))->isEnabled());
    EXPECT_FALSE(v->BtnVerResumen->isEnabled());

    // No heats: nothing to print; no finals and an empty classification say so.
    w.Accion(QStringLiteral("Mangas1"))->trigger();
    EXPECT_TRUE(prompt.shown.isEmpty());
    w.Accion(QStringLiteral("Finales1"))->trigger();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No hay finales creadas"));
    w.Accion(QStringLiteral("ClasificacionFinales1"))->trigger();
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].text, QStringLiteral("No hay resultados"));
    EXPECT_TRUE(v->isEnabled());
}

// Runs the event loop, letting it wait for events so that the application goes idle, until the condition holds.
bool HastaReposo(const std::function<bool()> &condicion)
{
    QDeadlineTimer plazo(3000);
    while (!condicion()) {
        if (plazo.hasExpired())
            return false;
        QEventLoop bucle;
        QTimer::singleShot(10, &bucle, &QEventLoop::quit);
        bucle.exec();
    }
    return true;
}

// "Exportar clasificación de finales (HFAY) ..." of "&Archivo" is the main window's own item, though the race window
// has a command of that name, and acts on the active race; "Regenerar información de carrera" is off while the active
// race is closed. Closing the race in its window activates no other window: the menus follow once the application is
// idle.
TEST_F(FrmGestion, TheMainMenusOwnItemsFollowTheActiveRaceWhenIdle)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    const int id = Prueba(*p->Datos(), QStringLiteral("Open"));
    manager::TFrmPrueba *v = w.AbrirPrueba(id, true);
    ASSERT_NE(v, nullptr);
    QAction *hfay = w.Accion(QStringLiteral("ExportarHFAY1"));
    ASSERT_NE(hfay, nullptr);
    EXPECT_TRUE(w.findChild<QMenu *>(QStringLiteral("Archiv1"))->actions().contains(hfay));
    ASSERT_NE(v->findChild<QAction *>(QStringLiteral("ExportarHFAY1")), nullptr);
    QAction *regenerar = w.Accion(QStringLiteral("RegenerarinformacindecarreraJson"));
    ASSERT_NE(regenerar, nullptr);
    EXPECT_TRUE(HastaReposo([&] { return hfay->isEnabled() && regenerar->isEnabled(); }));

    v->BtnFinPruebaClick();  // the fixture's prompt answers Yes
    ASSERT_TRUE(v->Resultados().Prueba().cerrada);
    EXPECT_TRUE(HastaReposo([&] { return !regenerar->isEnabled(); })) << "closed";
    EXPECT_TRUE(hfay->isEnabled());
    v->BtnFinPruebaClick();
    ASSERT_FALSE(v->Resultados().Prueba().cerrada);
    EXPECT_TRUE(HastaReposo([&] { return regenerar->isEnabled(); })) << "reopened";

    // The export writes the active race's finals classification to the file chosen.
    const QString fichero = folder.ProgramFolder() + QStringLiteral("hfay.txt");
    testsupport::ModalAnswer guardar;
    ElegirFichero(guardar, fichero);
    hfay->trigger();
    EXPECT_TRUE(QFile::exists(fichero));

    // Without a race window both are off.
    v->parentWidget()->close();
    EXPECT_TRUE(HastaReposo([&] { return !hfay->isEnabled() && !regenerar->isEnabled(); }));
}

}  // namespace

namespace {

// "Llamar a recogecoches" on a heat: the speech settings' marshal call, spoken through the speech engine with the
// heat's drivers one a line, the nick before the name.
TEST_F(FrmGestion, TheMarshalCallSpeaksTheHeatsDriversOneALine)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    manager::TDatos &datos = *p->Datos();
    const int prueba = Prueba(datos, QStringLiteral("Open"));
    for (const auto &[nombre, nick, slot] : {std::tuple{"Ana Ruiz", "Rayo", 1}, std::tuple{"Luis Gil", "", 2}}) {
        const int piloto = int(platform::SqlInsert(datos.DB(), QStringLiteral("INSERT INTO PILOTO (nombre, nick) VALUES (:n, :k)"),
                                                   {{QStringLiteral(":n"), QString::fromUtf8(nombre)},
                                                    {QStringLiteral(":k"), QString::fromUtf8(nick)}}));
        manager::TInscripcion e;
        e.prueba_id = prueba;
        e.piloto_id = piloto;
        e.Grabar(datos.DB());
        e.SetManga(1, 1);
        e.SetSlot(1, slot);
        e.Grabar(datos.DB());
    }
    // The speech settings window over a recording engine, in place of the program's.
    soundtest::RegistroAudio audio;
    manager::TOpcionesSAPI5 o;
    o.carpetaAjustes = folder.ProgramFolder();
    o.ficheroTiming = folder.IniPath();
    o.gestor = true;
    auto motor = std::make_unique<soundtest::SintetizadorFalso>();
    soundtest::SintetizadorFalso *sintetizador = motor.get();
    o.sintetizador = std::move(motor);
    o.dispositivo = std::make_unique<soundtest::DispositivoFalso>(audio);
    manager::TFrmSAPI5 voz(nullptr, std::move(o));
    voz.ChkSAPI5->setChecked(true);
    // The program's window comes back however the test ends.
    struct Restaurar {
        manager::TFrmSAPI5 *delPrograma;
        ~Restaurar() { manager::FrmSAPI5 = delPrograma; }
    } restaurar{std::exchange(manager::FrmSAPI5, &voz)};

    manager::TFrmPrueba *v = w.AbrirPrueba(prueba, true);
    ASSERT_NE(v, nullptr);
    const auto heats = v->TVCarreras->findItems(QStringLiteral("Manga A"), Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(heats.isEmpty());
    v->TVCarreras->setCurrentItem(heats.first());
    ASSERT_EQ(v->LVDetalle->topLevelItemCount(), 2);
    v->findChild<QAction *>(QStringLiteral("Llamararecogecoches1"))->trigger();
    EXPECT_EQ(sintetizador->textos, QStringList{QStringLiteral("Aviso para recoger coches a: Rayo,\nLuis Gil.")});
}

}  // namespace

namespace {

// "&Mosaico" and "&Cascada" with four race windows, each larger than its share of the screen: the main window stays
// maximised on its screen and the workspace scrolls to what it cannot show.
TEST_F(FrmGestion, TilingRaceWindowsKeepsTheMainWindowOnItsScreen)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    w.showMaximized();
    for (const char *nombre : {"Open", "Copa", "Liga", "Final"})
        ASSERT_NE(w.AbrirPrueba(Prueba(*p->Datos(), QString::fromLatin1(nombre)), true), nullptr);
    const QRect pantalla = w.screen()->availableGeometry();
    ASSERT_TRUE(HastaReposo([&] { return w.frameGeometry() == pantalla; }));
    for (const char *orden : {"Mosaico1", "Cascada1"}) {
        w.Accion(QString::fromLatin1(orden))->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(pantalla.contains(w.frameGeometry()))
            << orden << ": " << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        EXPECT_TRUE(w.isMaximized()) << orden;
    }
    const QList<QMdiSubWindow *> hijas = w.findChild<QMdiArea *>()->subWindowList();
    ASSERT_EQ(hijas.size(), 4);
    EXPECT_FALSE(hijas[0]->isMaximized()) << "cascaded";
}

}  // namespace

namespace {

// A race window opened over a championship window prints its heat sheets: once the preview closes, the race window is
// the active one again and its widget that had the focus has it back (the championship window came to the front).
TEST_F(FrmGestion, AfterAPrintPreviewTheRaceWindowHasTheFocusBack)
{
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    w.showMaximized();
    QApplication::setActiveWindow(&w);
    manager::TFrmCampeonato *campeonato = w.AbrirCampeonato(0);
    ASSERT_NE(campeonato, nullptr);
    const CarreraMangaA carrera = AbrirCarreraMangaA(*p);
    ASSERT_NE(carrera.ventana, nullptr);
    testsupport::Settle();
    QMdiArea *mdi = w.findChild<QMdiArea *>();
    ASSERT_TRUE(HastaReposo([&] { return QApplication::activeWindow() == &w; }));
    // The focus on a field of the race window's page in view.
    QWidget *campo = nullptr;
    for (QWidget *c : carrera.ventana->findChildren<QLineEdit *>())
        if (c->isVisible() && c->isEnabled() && !campo)
            campo = c;
    ASSERT_NE(campo, nullptr);
    campo->setFocus();
    ASSERT_TRUE(HastaReposo([&] { return QApplication::focusWidget() == campo; }));

    testsupport::ModalAnswer dialogos;
    dialogos.Click(QStringLiteral("Button1"));
    dialogos.Click(QStringLiteral("BtnCerrar"));
    w.Accion(QStringLiteral("Mangas1"))->trigger();
    EXPECT_EQ(dialogos.shown, (QStringList{QStringLiteral("FrmConfirmaImpresionMangas"), QStringLiteral("PreviewForm")}));
    // The window manager gives the main window back its activation once the preview has gone.
    w.activateWindow();
    EXPECT_TRUE(HastaReposo([&] { return QApplication::activeWindow() == &w; }));
    testsupport::Settle();
    ASSERT_NE(mdi->activeSubWindow(), nullptr);
    EXPECT_EQ(mdi->activeSubWindow()->widget(), carrera.ventana)
        << "active: " << mdi->activeSubWindow()->widget()->metaObject()->className();
    EXPECT_EQ(QApplication::focusWidget(), campo)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    EXPECT_TRUE(carrera.ventana->isEnabled());
}

}  // namespace

// "Herramientas > Idioma" with the timing program running: it is told the language over the pipe, once a switch.
TEST_F(FrmGestion, ALanguageSwitchIsSentToTheRunningTimingProgram)
{
    pipetest::ScriptedKolvar kolvar(runtime);
    kolvar.Start();
    auto p = Programa();
    TFrmGestion &w = *p->Principal();
    ASSERT_TRUE(w.Conexion().Conectado());
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.HasClient(); }));
    const auto espanol = qScopeGuard([&w] { w.CambiarIdioma(QStringLiteral("es")); });
    w.CambiarIdioma(QStringLiteral("fr_FR"));
    w.CambiarIdioma(QStringLiteral("de_DE"));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.received.size() >= 2; }));
    EXPECT_EQ(kolvar.received, (QStringList{QStringLiteral("idioma:fr_FR"), QStringLiteral("idioma:de_DE")}));
}
