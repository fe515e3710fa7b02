/*
 * Drives the event window from adding races to storing, editing, removing and publishing them. A
 * test usually stores races with Carrera, opens a window with Ventana, passes the race ids as
 * text, and then compares the race list, the schedule, the plan and the database. The schedule
 * mixes day and heading rows with the runs, so runs are found by id through FilaCarrera or by
 * skipping the first rows. Calls that would leave the window end in ServiciosAnotados or
 * EnvioAnotado, which note them, and questions are answered by ScriptedPrompt.
 */
#include "uFrmEvento.h"

#include "CambioIdioma.h"
#include "CampeonatoTestSupport.h"
#include "ScriptedPrompt.h"
#include "ServiciosEvento.h"
#include "SqlDate.h"
#include "ManagerGlobal.h"
#include "uDatosUtil.h"
#include "uEnvioWeb.h"
#include "uEvento.h"
#include "uFrmEventRound.h"

#include <QUuid>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QTreeWidget>

using manager::TFrmEvento;
using manager::TPlanEvento;

namespace {

const QDate kDiaVentana(2024, 3, 2);

// Takes the place of the main window: it opens nothing and notes what it was asked to do, for the
// tests to compare.
class ServiciosAnotados : public manager::TServiciosEvento {
public:
    void AbrirPrueba(int pruebaId) override { abiertas << pruebaId; }
    bool IniciarCarrera(int pruebaId, int carreraId) override
    {
        iniciadas << qMakePair(pruebaId, carreraId);
        return true;
    }
    void EventoCerrado() override { ++cerrados; }
    // The race window loads its race from the database: what it finds is noted.
    void AbrirVentanaPrueba(const manager::TPrueba &prueba) override
    {
        nuevas << prueba.prueba_id;
        // Loads a second object by id instead of looking at the one received, so what is noted is
        // what the database already holds at this moment. A race stored too late, or not yet
        // linked to its event, would give an empty or different event here.
        manager::TPrueba cargada(prueba.Datos());
        cargada.prueba_id = prueba.prueba_id;
        // If the load fails both notes stay empty, and the comparisons in the test that adds a
        // race fail.
        if (cargada.Cargar()) {
            eventoAlAbrir = cargada.Evento->evento_id;
            carpetaAlAbrir = cargada.Carpeta();
        }
    }
    QList<int> abiertas, nuevas;
    QUuid eventoAlAbrir;
    QString carpetaAlAbrir;
    QList<QPair<int, int>> iniciadas;
    int cerrados = 0;
};

// The services are a member of the fixture, so they outlive the windows, which are local to the
// tests and receive their address.
class FrmEvento : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        clase = Clase(QStringLiteral("GT"));
    }
    // Stores a race with one run in each of its heats, numbered from 1, so Carrera("Copa A", 2)
    // gives the runs "Manga A" and "Manga B". The 300 stored as duration is the 5 minutes the
    // tests count on; the window adds 2, which is why runs show 07:00.
    int Carrera(const QString &nombre, int series)
    {
        manager::TPrueba p(*datos);
        p.nombre = nombre;
        p.clase_id = clase;
        p.fecha = QDateTime(kDiaVentana, QTime(9, 0));
        p.Grabar();
        for (int g = 1; g <= series; ++g)
            platform::SqlExec(db(),
                              QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera, grupo, numero_carrera, descripcion, "
                                             "duracion, tipo_duracion) VALUES (:p, 0, :g, 1, :d, 300, 0)"),
                              {{QStringLiteral(":p"), p.prueba_id},
                               {QStringLiteral(":g"), g},
                               {QStringLiteral(":d"), QStringLiteral("Manga %1").arg(manager::LetraManga(g))}});
        return p.prueba_id;
    }
    // NuevoEvento gives the event its id and stores it, so a test can use EventoId straight away.
    // Calling this again makes another event.
    std::unique_ptr<TFrmEvento> Ventana()
    {
        auto v = std::make_unique<TFrmEvento>(*datos, &servicios);
        v->NuevoEvento(QStringLiteral("Gran Día"), kDiaVentana);
        return v;
    }
    static QStringList Columna(const QTreeWidget *l, int c)
    {
        QStringList t;
        for (int i = 0; i < l->topLevelItemCount(); ++i)
            t << l->topLevelItem(i)->text(c);
        return t;
    }
    // Rows move whenever the schedule is rebuilt, so ask again instead of keeping the number. The
    // cast is there because Plan is called on a window that is not const.
    int FilaCarrera(const TFrmEvento &v, int carreraId) const { return const_cast<TFrmEvento &>(v).Plan().FilaDeCarrera(carreraId); }
    // Count serves here to read a single number, the run's id. It is unambiguous because Carrera
    // stores one run for each race and heat.
    int IdCarrera(int prueba, int grupo)
    {
        return int(Count(QStringLiteral("SELECT carrera_id FROM CARRERA WHERE prueba_id=:p AND grupo=:g"),
                         {{QStringLiteral(":p"), prueba}, {QStringLiteral(":g"), grupo}}));
    }
    ServiciosAnotados servicios;
    int clase = 0;
};

TEST_F(FrmEvento, DroppedRacesJoinTheEventOnceAndTheirRunsAreScheduled)
{
    const int a = Carrera(QStringLiteral("Copa A"), 2), b = Carrera(QStringLiteral("Copa B"), 1);
    auto v = Ventana();
    const QString id = v->EventoId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EVENTO WHERE nombre='Gran Día'")), 1);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("Organización de eventos - Gran Día"));

    // The text holds two good ids, a line that is not a number, a repeated id and a line break at
    // the end; exactly two races must come out of it.
    v->AgregarPruebasTexto(QStringLiteral("%1\r\n%2\r\nx\r\n%1\r\n").arg(a).arg(b));
    EXPECT_EQ(Columna(v->LVPruebas, 2), (QStringList{QStringLiteral("Copa A"), QStringLiteral("Copa B")}));
    EXPECT_EQ(Columna(v->LVPruebas, 0), (QStringList{QStringLiteral("GT"), QStringLiteral("GT")}));
    // The id is compared without regard to case, so the letters of its hexadecimal digits may be
    // stored in either form.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EVENTO_PRUEBA WHERE evento_id=:e COLLATE NOCASE"),
                    {{QStringLiteral(":e"), id}}),
              2);
    // Three runs, numbered from the top, under the day and heading rows.
    EXPECT_EQ(Columna(v->LVRaces, TFrmEvento::ColNumero),
              (QStringList{manager::TextoFecha(QDate(2024, 3, 2)), QStringLiteral("Manga"), QStringLiteral("Serie # 1"),
                           QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Row 0 is the day, row 1 the heat heading, row 2 the heading of the series, and the runs
    // start at row 3. The day takes the full width, and two runs that follow each other have
    // different backgrounds.
    EXPECT_TRUE(v->LVRaces->topLevelItem(0)->isFirstColumnSpanned());
    EXPECT_EQ(v->LVRaces->topLevelItem(0)->background(0).color(), QColor(0x00, 0x00, 0x80));
    EXPECT_EQ(v->LVRaces->topLevelItem(1)->background(0).color(), QColor(0xB0, 0xB0, 0xFF));
    EXPECT_EQ(v->LVRaces->topLevelItem(3)->background(2).color(), QColor(0xF7, 0xF7, 0xFF));
    EXPECT_EQ(v->LVRaces->topLevelItem(4)->background(2).color(), QColor(0xE7, 0xE7, 0xF7));

    // Dropping the same races again adds nothing; the drop reaches the lists as text.
    QMimeData datosArrastre;
    // The ids are given in the opposite order from before, so a drop that reordered or repeated
    // the races would be noticed.
    datosArrastre.setText(QStringLiteral("%1\r\n%2").arg(b).arg(a));
    QDropEvent soltar(QPointF(5, 5), Qt::CopyAction, &datosArrastre, Qt::LeftButton, Qt::NoModifier);
    // An item view receives its drops through the viewport, so the event is sent there and not to
    // the list itself.
    QCoreApplication::sendEvent(v->LVPruebas->viewport(), &soltar);
    EXPECT_EQ(v->LVPruebas->topLevelItemCount(), 2);
    EXPECT_EQ(v->Plan().NumCarreras(), 3);
}

// The language menu puts the open event window into the new language and back: title, settings, buttons, menu,
// the lists' headings and the schedule's heading rows; the races, the runs and the selected run stay.
TEST_F(FrmEvento, ALanguageChangeTranslatesTheOpenWindowKeepingTheSchedule)
{
    const int a = Carrera(QStringLiteral("Copa A"), 2);
    auto v = Ventana();
    v->AgregarPruebasTexto(QString::number(a));
    // Rows 0 to 2 are headings, so row 4 is the second run.
    v->LVRaces->setCurrentItem(v->LVRaces->topLevelItem(4));
    auto textos = [&v] {
        return QStringList{v->windowTitle(), v->findChild<QGroupBox *>()->title(), v->ChkMezclar->text(),
                           v->BtnAdd->text(), v->Copyschedule1->text(), v->LVPruebas->headerItem()->text(2),
                           v->LVRaces->headerItem()->text(3), v->LVRaces->topLevelItem(1)->text(0),
                           v->LVRaces->topLevelItem(2)->text(0)};
    };
    // Gathers what must not change with the language: the run numbers, the race names and the
    // number of the current run. mid(3) leaves out the day and heading rows, whose texts may be
    // translated.
    auto plan = [&v] {
        return QStringList{Columna(v->LVRaces, TFrmEvento::ColNumero).mid(3) + Columna(v->LVPruebas, 2) +
                           QStringList{v->LVRaces->currentItem() ? v->LVRaces->currentItem()->text(0) : QString()}};
    };
    const QStringList espanol{QStringLiteral("Organización de eventos - Gran Día"), QStringLiteral("Ajustes de planificación"),
                              QStringLiteral("&Mezclar carreras"), QStringLiteral("Añadir"), QStringLiteral("Copiar horarios"),
                              QStringLiteral("Carrera"), QStringLiteral("Serie"), QStringLiteral("Manga"),
                              QStringLiteral("Serie # 1")};
    ASSERT_EQ(textos(), espanol);
    const QStringList mostrado = plan();
    // Reads as runs 1 and 2, the race Copa A, and run 2 as the current one.
    ASSERT_EQ(mostrado, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Copa A"), QStringLiteral("2")}));
    testsupport::CambioIdioma idioma(v.get());

    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Event organisation - Gran Día"), QStringLiteral("Planning settings"),
                                     QStringLiteral("&Mix races"), QStringLiteral("Add"), QStringLiteral("Copy timetable"),
                                     QStringLiteral("Race"), QStringLiteral("Run"), QStringLiteral("Heat"),
                                     QStringLiteral("Run # 1")}));
    EXPECT_EQ(plan(), mostrado);

    idioma.Cambiar(QStringLiteral("es"));
    EXPECT_EQ(textos(), espanol);
    EXPECT_EQ(plan(), mostrado);
}

// A plan that cannot be read again when the language changes shows its error; the window's texts still follow.
TEST_F(FrmEvento, APlanThatCannotBeReadAgainOnALanguageChangeShowsItsError)
{
    const int a = Carrera(QStringLiteral("Copa A"), 1);
    auto v = Ventana();
    v->AgregarPruebasTexto(QString::number(a));
    // With its table renamed the plan can no longer read its runs, while the window keeps the
    // texts and rows it already has.
    platform::SqlExec(db(), QStringLiteral("ALTER TABLE CARRERA RENAME TO CARRERA_FUERA"));
    // The prompt must exist before the language changes, as that is when the error appears.
    testsupport::ScriptedPrompt prompt;
    testsupport::CambioIdioma idioma(v.get());

    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    // One failed reading gives one message, and the button below must be translated in spite of
    // it.
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(v->BtnAdd->text(), QStringLiteral("Add"));
}

TEST_F(FrmEvento, SettingsNumbersAndStartsComeBackAfterClosing)
{
    const int a = Carrera(QStringLiteral("Copa A"), 2);
    QString id;
    {
        // The first window lives in this block alone, so the second one cannot take anything from
        // it and has to read the database.
        auto v = Ventana();
        id = v->EventoId();
        v->AgregarPruebasTexto(QString::number(a));
        v->ENombreEvento->setText(QStringLiteral("Día Final"));
        v->dtPausaSeries->setTime(QTime(0, 5));
        // Ordering by race gives each heat its own heading, so the rows become day, "Manga", heat
        // B, run 1, heat A, run 2, and the starts stand in rows 3 and 5.
        v->rbtnCarrera->setChecked(true);
        v->ChkMezclar->setChecked(false);
        v->BtnRegenera->click();
        // "Grupo" order, heat B first; the event's day starts at 00:00 and each run takes 5 + 2 minutes and the pause.
        EXPECT_EQ(Columna(v->LVRaces, TFrmEvento::ColInicio),
                  (QStringList{{}, {}, {}, QStringLiteral("00:00:00"), {}, QStringLiteral("00:12:00")}));
        // Closing the window is what the reopened one depends on for the settings, and it must be
        // reported once to the services.
        v->close();
        EXPECT_EQ(servicios.cerrados, 1);
    }
    TFrmEvento v(*datos, &servicios);
    // AbrirEvento tells whether the event was found; the last line of the test tries an id that
    // was never stored and expects false.
    ASSERT_TRUE(v.AbrirEvento(id));
    EXPECT_EQ(v.ENombreEvento->text(), QStringLiteral("Día Final"));
    EXPECT_EQ(v.dtPausaSeries->time(), QTime(0, 5));
    EXPECT_TRUE(v.rbtnCarrera->isChecked());
    EXPECT_FALSE(v.ChkMezclar->isChecked());
    EXPECT_EQ(v.dtFechaEvento->date(), kDiaVentana);
    EXPECT_EQ(Columna(v.LVRaces, TFrmEvento::ColNumero),
              (QStringList{manager::TextoFecha(QDate(2024, 3, 2)), QStringLiteral("Manga"), QStringLiteral("Manga # B"),
                           QStringLiteral("1"), QStringLiteral("Manga # A"), QStringLiteral("2")}));
    EXPECT_EQ(Columna(v.LVRaces, TFrmEvento::ColInicio),
              (QStringList{{}, {}, {}, QStringLiteral("00:00:00"), {}, QStringLiteral("00:12:00")}));
    // Number and start are also written to the runs themselves, not just shown in the list.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM CARRERA WHERE numeracion IN (1, 2) AND fecha IS NOT NULL")), 2);
    EXPECT_FALSE(v.AbrirEvento(QStringLiteral("{00000000-0000-0000-0000-000000000001}")));
}

TEST_F(FrmEvento, EditingARunMovesTheLaterOnesAndARunReportedAsRunIsMarked)
{
    const int a = Carrera(QStringLiteral("Copa A"), 3);
    auto v = Ventana();
    v->AgregarPruebasTexto(QString::number(a));
    // Dropped races keep their stored order: heat A, B, C.
    const int primera = IdCarrera(a, 1), segunda = IdCarrera(a, 2), tercera = IdCarrera(a, 3);
    // The dialog is answered with a start of 11:00.
    v->MostrarDialogo = [](manager::TFrmEventRound &d) {
        // The lambda takes the place of showing the dialog, so its expectations run while
        // EditarCarrera is at work, and what it returns is taken as the dialog's result.
        EXPECT_EQ(d.lDuracion->text(), QStringLiteral("07:00"));
        d.dtInicio->setTime(QTime(11, 0));
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(v->EditarCarrera(0), -1) << "a day row has no dialog";
    EXPECT_EQ(v->EditarCarrera(FilaCarrera(*v, segunda)), int(QDialog::Accepted));
    auto inicio = [&](int carrera) { return v->LVRaces->topLevelItem(FilaCarrera(*v, carrera))->text(TFrmEvento::ColInicio); };
    EXPECT_EQ(inicio(primera), QStringLiteral("00:00:00"));
    EXPECT_EQ(inicio(segunda), QStringLiteral("11:00:00"));
    // No pause is set in this test, so the third run follows 7 minutes after 11:00. The first,
    // which comes before the edited one, stays at 00:00.
    EXPECT_EQ(inicio(tercera), QStringLiteral("11:07:00"));

    // The run is named by its id and not by its row, so the report reaches it wherever it stands
    // in the schedule.
    v->ActualizarCarrera(tercera, QDateTime(kDiaVentana, QTime(12, 0)), QDateTime(kDiaVentana, QTime(12, 7)));
    QTreeWidgetItem *fila = v->LVRaces->topLevelItem(FilaCarrera(*v, tercera));
    EXPECT_EQ(fila->text(TFrmEvento::ColFin), QStringLiteral("12:07:00"));
    EXPECT_FALSE(fila->icon(0).isNull()) << "the finished picture";
}

// A run timed in the dialog keeps its start through "&Reordenar" and is followed by the pause; the dialog shows the
// run's own end.
TEST_F(FrmEvento, ATimeSetInTheDialogOutlivesReorderingAndKeepsThePause)
{
    const int a = Carrera(QStringLiteral("Copa A"), 3);
    auto v = Ventana();
    // The pause is set before the races arrive, so it already counts when their runs are
    // scheduled.
    v->dtPausaSeries->setTime(QTime(0, 5));
    v->AgregarPruebasTexto(QString::number(a));
    v->BtnRegenera->click();
    // The runs in schedule order.
    QList<int> orden;
    // The day and heading rows of the plan carry no run, so they are skipped before the pointer is
    // used.
    for (const manager::TFilaPlan &f : v->Plan().Filas())
        if (f.carrera)
            orden << f.carrera->CarreraId;
    ASSERT_EQ(orden.size(), 3);
    const int primera = orden[0], segunda = orden[1], tercera = orden[2];
    // Gives start and end as the list shows them, where the end includes the pause: 00:12 plus 7
    // minutes plus 5 of pause is 00:24.
    auto horas = [&](int carrera) -> QString {
        const QTreeWidgetItem *f = v->LVRaces->topLevelItem(FilaCarrera(*v, carrera));
        return f->text(TFrmEvento::ColInicio) + QLatin1Char('-') + f->text(TFrmEvento::ColFin);
    };
    // Runs of 5 + 2 minutes, each followed by 5 minutes of pause.
    ASSERT_EQ(horas(segunda), QStringLiteral("00:12:00-00:24:00"));
    QTime finMostrado;
    v->MostrarDialogo = [&](manager::TFrmEventRound &d) {
        finMostrado = d.dtFin->time();
        d.dtInicio->setTime(QTime(11, 0));
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(v->EditarCarrera(FilaCarrera(*v, segunda)), int(QDialog::Accepted));
    // The dialog leaves the pause out: 00:12 plus 7 minutes is 00:19. If it showed 00:24,
    // accepting it could add the pause a second time.
    EXPECT_EQ(finMostrado, QTime(0, 19));
    // The second run starts at the chosen 11:00 and ends at 11:12 with its pause; the third
    // follows at once, until 11:24. The first is not touched.
    const struct {
        int carrera;
        const char *horas;
    } esperadas[] = {{primera, "00:00:00-00:12:00"}, {segunda, "11:00:00-11:12:00"}, {tercera, "11:12:00-11:24:00"}};
    // The first round checks the edit and then reorders; the second checks that the same times
    // came out of the reordering.
    for (const char *paso : {"edited", "reordered"}) {
        for (const auto &e : esperadas)
            EXPECT_EQ(horas(e.carrera), QLatin1String(e.horas)) << paso << " " << e.carrera;
        v->BtnRegenera->click();
    }
    // "Reiniciar" forgets it.
    v->BtnReiniciar->click();
    // After starting over, the second run is back at the time worked out from the first one.
    EXPECT_EQ(horas(segunda), QStringLiteral("00:12:00-00:24:00"));
}

// The schedule drawn again while the run dialog is open (its rows move and its runs are read anew): the dialog's
// answer goes to the run it was opened on.
TEST_F(FrmEvento, AReloadWhileTheRunDialogIsOpenEditsTheSameRun)
{
    const int a = Carrera(QStringLiteral("Copa A"), 3);
    auto v = Ventana();
    v->AgregarPruebasTexto(QString::number(a));
    QList<int> orden;
    for (const manager::TFilaPlan &f : v->Plan().Filas())
        if (f.carrera)
            orden << f.carrera->CarreraId;
    // The indexes used below need three runs, so the test stops here if the plan has fewer.
    ASSERT_EQ(orden.size(), 3);
    // The second run moved to the end by hand; "&Reordenar" brings it back.
    v->SeleccionarFila(FilaCarrera(*v, orden[1]));
    // Moves the selected run down, past the third one.
    v->BajarCarrera();
    // The run now stands in a row that it will leave when the schedule is reordered; otherwise the
    // test would prove nothing.
    ASSERT_GT(FilaCarrera(*v, orden[1]), FilaCarrera(*v, orden[2]));
    v->MostrarDialogo = [&](manager::TFrmEventRound &d) {
        // Rebuilds the schedule while EditarCarrera is still waiting for the answer. A row number
        // or a run pointer kept from before the dialog would now point to something else, so the
        // run has to be found again by its id.
        v->BtnRegenera->click();
        d.dtInicio->setTime(QTime(11, 0));
        return int(QDialog::Accepted);
    };
    ASSERT_EQ(v->EditarCarrera(FilaCarrera(*v, orden[1])), int(QDialog::Accepted));
    auto inicio = [&](int carrera) { return v->LVRaces->topLevelItem(FilaCarrera(*v, carrera))->text(TFrmEvento::ColInicio); };
    EXPECT_EQ(inicio(orden[1]), QStringLiteral("11:00:00"));
    // If the answer had gone by the old row, one of these two runs would have taken the 11:00.
    for (int otra : {orden[0], orden[2]})
        EXPECT_NE(inicio(otra), QStringLiteral("11:00:00")) << otra;
    // The selection follows the run.
    EXPECT_EQ(v->FilasSeleccionadas(), QList<int>{FilaCarrera(*v, orden[1])});
}

TEST_F(FrmEvento, ThePopupCopiesTheTimetableAndStartsTheSelectedRun)
{
    const int a = Carrera(QStringLiteral("Copa A"), 2);
    auto v = Ventana();
    v->AgregarPruebasTexto(QString::number(a));

    // Row 1 is a heading, so there is no run to start or print, and Iniciar must refuse.
    v->SeleccionarFila(1);
    v->ActualizarBotones();
    EXPECT_FALSE(v->Iniciar1->isVisible());
    EXPECT_FALSE(v->BtnImprimir->isEnabled());
    EXPECT_FALSE(v->Iniciar());

    // Row 3 is the first run, heat A, which is why the services must later receive the run of
    // group 1.
    v->SeleccionarFila(3);
    v->ActualizarBotones();
    EXPECT_TRUE(v->Iniciar1->isVisible());
    EXPECT_TRUE(v->BtnImprimir->isEnabled());
    v->Iniciar1->trigger();
    ASSERT_EQ(servicios.iniciadas.size(), 1);
    EXPECT_EQ(servicios.iniciadas[0], qMakePair(a, IdCarrera(a, 1)));

    // Adds a second row to the selection instead of replacing the first.
    v->LVRaces->topLevelItem(4)->setSelected(true);
    v->ActualizarBotones();
    EXPECT_FALSE(v->Iniciar1->isVisible()) << "only with one row";

    v->Copyschedule1->trigger();
    const QString html = QApplication::clipboard()->text();
    // The clipboard must hold exactly what the plan writes for these headings, so the two cannot
    // drift apart; the next check looks inside that text for the row of the second run.
    EXPECT_EQ(html, v->Plan().Horarios({QStringLiteral("#"), QStringLiteral("Clase"), QStringLiteral("Carrera"),
                                        QStringLiteral("Serie"), QStringLiteral("Duración"), QStringLiteral("Inicio"),
                                        QStringLiteral("Fin")}));
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><td>2</td><td>GT</td><td>Copa A</td><td>Manga B</td><td>07:00</td>")));

    v->LVPruebas->topLevelItem(0)->setSelected(true);
    emit v->LVPruebas->itemDoubleClicked(v->LVPruebas->topLevelItem(0), 0);
    EXPECT_EQ(servicios.abiertas, QList<int>{a});
}

TEST_F(FrmEvento, RemovingARaceAsksAndCancelStops)
{
    const int a = Carrera(QStringLiteral("Copa A"), 1), b = Carrera(QStringLiteral("Copa B"), 1);
    auto v = Ventana();
    v->AgregarPruebasTexto(QStringLiteral("%1\n%2").arg(a).arg(b));
    // Both races are selected, and the window asks about each in turn.
    v->LVPruebas->topLevelItem(0)->setSelected(true);
    v->LVPruebas->topLevelItem(1)->setSelected(true);
    {
        // Copa B (the lower) goes, keeping its race; Cancel on Copa A stops.
        testsupport::ScriptedPrompt prompt{platform::Button::No, platform::Button::Cancel};
        // Removal goes from the bottom up: No takes Copa B out of the event but keeps the race,
        // and Cancel then leaves Copa A where it is.
        v->BtnDel->click();
        EXPECT_EQ(prompt.shown.size(), 2);
    }
    EXPECT_EQ(Columna(v->LVPruebas, 2), QStringList{QStringLiteral("Copa A")});
    EXPECT_EQ(v->Plan().NumCarreras(), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), b}}), 1);

    // Up and down swap the races and rebuild the schedule.
    v->AgregarPruebasTexto(QString::number(b));
    v->LVPruebas->clearSelection();
    v->LVPruebas->setCurrentItem(v->LVPruebas->topLevelItem(1));
    v->ActualizarBotones();
    EXPECT_TRUE(v->BtnUp->isEnabled());
    EXPECT_FALSE(v->BtnDown->isEnabled());
    v->BtnUp->click();
    EXPECT_EQ(Columna(v->LVPruebas, 2), (QStringList{QStringLiteral("Copa B"), QStringLiteral("Copa A")}));
}

// Taking a race out of the event: No keeps the race, Yes deletes it, Cancel changes nothing, and a database error is
// shown and keeps the race in the event.
TEST_F(FrmEvento, RemovingARaceFollowsTheAnswerAndShowsADatabaseError)
{
    // Each case gives the answer, whether the database refuses to delete, and whether Copa B
    // should still be in the event and still exist as a race.
    const struct {
        const char *nombre;
        platform::Button respuesta;
        bool fallo;
        bool sigueEnEvento, sigueLaPrueba;
    } casos[] = {
        {"No", platform::Button::No, false, false, true},
        {"Yes", platform::Button::Yes, false, false, false},
        {"Cancel", platform::Button::Cancel, false, true, true},
        {"Yes, refused", platform::Button::Yes, true, true, true},
        {"No, refused", platform::Button::No, true, true, true},
    };
    for (const auto &caso : casos) {
        // New races and a new window for each case. The names repeat, but the counts go by the id
        // of b, so what earlier cases left behind does not disturb them.
        const int a = Carrera(QStringLiteral("Copa A"), 1), b = Carrera(QStringLiteral("Copa B"), 2);
        auto v = Ventana();
        v->AgregarPruebasTexto(QStringLiteral("%1\n%2").arg(a).arg(b));
        // The triggers make a deletion from either table fail, so both answers meet the error,
        // whichever table they reach first.
        if (caso.fallo)
            for (const char *tabla : {"PRUEBA", "EVENTO_PRUEBA"})
                platform::SqlExec(db(), QStringLiteral("CREATE TRIGGER falla_%1 BEFORE DELETE ON %1 BEGIN SELECT "
                                                       "RAISE(ABORT, 'disk full'); END")
                                            .arg(QLatin1String(tabla)));
        // Copa B must be the only race selected, so the selection left by adding the races is
        // cleared first.
        v->LVPruebas->clearSelection();
        v->LVPruebas->topLevelItem(1)->setSelected(true);
        testsupport::ScriptedPrompt prompt{caso.respuesta};
        v->BtnDel->click();
        // Normally there is just the question; when the database refuses, the error follows as a
        // second message.
        ASSERT_EQ(prompt.shown.size(), caso.fallo ? 2 : 1) << caso.nombre;
        if (caso.fallo) {
            EXPECT_TRUE(prompt.shown[1].text.contains(QStringLiteral("disk full"))) << caso.nombre;
        }
        const QStringList pruebas = caso.sigueEnEvento ? QStringList{QStringLiteral("Copa A"), QStringLiteral("Copa B")}
                                                       : QStringList{QStringLiteral("Copa A")};
        EXPECT_EQ(Columna(v->LVPruebas, 2), pruebas) << caso.nombre;
        // Copa A has one run and Copa B two, so the plan holds 3 runs while both are in the event
        // and 1 after Copa B leaves.
        EXPECT_EQ(v->Plan().NumCarreras(), caso.sigueEnEvento ? 3 : 1) << caso.nombre;
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EVENTO_PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), b}}),
                  caso.sigueEnEvento ? 1 : 0)
            << caso.nombre;
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), b}}),
                  caso.sigueLaPrueba ? 1 : 0)
            << caso.nombre;
        // What the window holds is what it stores when it closes.
        v->close();
        // Counted again after closing, since a window that still held a removed race, or had lost
        // one that was kept, would write that difference now.
        EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EVENTO_PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), b}}),
                  caso.sigueEnEvento ? 1 : 0)
            << caso.nombre;
        // The triggers go before the next case, which has to create them under the same names.
        if (caso.fallo)
            for (const char *tabla : {"PRUEBA", "EVENTO_PRUEBA"})
                platform::SqlExec(db(), QStringLiteral("DROP TRIGGER falla_%1").arg(QLatin1String(tabla)));
    }
}

// A race saved in its window under a new name and class shows them in the race list and its schedule rows.
TEST_F(FrmEvento, ARaceSavedElsewhereShowsItsNewNameAndClass)
{
    const int a = Carrera(QStringLiteral("Copa A"), 2);
    auto v = Ventana();
    v->AgregarPruebasTexto(QString::number(a));
    // A separate object plays the part of the race window, so the event window cannot see the
    // changes until it is told.
    manager::TPrueba p(*datos);
    p.prueba_id = a;
    // The race is loaded before it is changed, so that saving it keeps the values this test does
    // not set.
    ASSERT_TRUE(p.Cargar());
    p.nombre = QStringLiteral("Copa Norte");
    p.clase_id = Clase(QStringLiteral("F1"));
    p.Grabar();
    // This call passes the saved race to the open window; both the race list and the schedule are
    // expected to follow from it.
    v->ActualizarPrueba(p);
    EXPECT_EQ(Columna(v->LVPruebas, 0), QStringList{QStringLiteral("F1")});
    EXPECT_EQ(Columna(v->LVPruebas, 2), QStringList{QStringLiteral("Copa Norte")});
    // mid(3) skips the three heading rows, leaving the two runs of the race.
    EXPECT_EQ(Columna(v->LVRaces, TFrmEvento::ColCarrera).mid(3), (QStringList{QStringLiteral("Copa Norte"), QStringLiteral("Copa Norte")}));
    EXPECT_EQ(Columna(v->LVRaces, TFrmEvento::ColClase).mid(3), (QStringList{QStringLiteral("F1"), QStringLiteral("F1")}));
}

// "Añadir" makes a race of the event, stored and opened in its window; "Web ..." writes event.json and offers the
// event's races to the results account window, the selected ones ticked.
class EnvioAnotado : public manager::TEnvioWeb {
public:
    // The calls this test does not need do nothing, and the two that return a bool answer false.
    void MostrarCuenta() override {}
    void MostrarEnvioCampeonato(const manager::TCampeonato &, const QString &, const QList<manager::TPruebaEnvio> &) override {}
    void MostrarEnvioEvento(const manager::TEvento &evento, const QList<manager::TPruebaEnvio> &p) override
    {
        nombre = evento.nombre;
        // Keeps its own copy of the list, so it can be examined after the click has finished.
        pruebas = p;
    }
    void PublicarCampeonatoSiNuevo(const manager::TCampeonato &, const QString &) override {}
    void PublicarEventoSiNuevo(const manager::TEvento &) override {}
    bool SubirAutomaticamente() const override { return false; }
    bool EnviarPrueba(const QString &, int, bool) override { return false; }
    void EnviarSerie(const QString &, const QString &, const QDate &, const QUuid &, int) override {}
    QString nombre;
    QList<manager::TPruebaEnvio> pruebas;
};

TEST_F(FrmEvento, AddMakesARaceOfTheEventAndWebOffersItsRaces)
{
    const int a = Carrera(QStringLiteral("Copa A"), 1);
    auto v = Ventana();
    v->AgregarPruebasTexto(QString::number(a));
    // The race is stored, put into the event and passed to AbrirVentanaPrueba, whose notes are
    // checked next.
    v->BtnAdd->click();
    ASSERT_EQ(servicios.nuevas.size(), 1);
    const int nueva = servicios.nuevas[0];
    EXPECT_EQ(Columna(v->LVPruebas, 2), (QStringList{QStringLiteral("Copa A"), QStringLiteral("Nueva prueba")}));
    // The race window found its race in the event: its folder is the event's, and its saves reach this window.
    EXPECT_EQ(manager::GuidATexto(servicios.eventoAlAbrir), v->EventoId());
    // The folder of the race lies inside that of its event, which can only be worked out if the
    // link was stored before the race window opened.
    EXPECT_EQ(servicios.carpetaAlAbrir, QDir(v->Evento()->Carpeta()).filePath(QStringLiteral("Nueva prueba")));
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM EVENTO_PRUEBA WHERE prueba_id=:p AND evento_id=:e COLLATE NOCASE"),
                    {{QStringLiteral(":p"), nueva}, {QStringLiteral(":e"), v->EventoId()}}),
              1);

    EnvioAnotado envio;
    // The window reaches the account service through this global pointer, so it is set before the
    // buttons are updated: whether "Web ..." is enabled depends on it.
    manager::EnvioWeb = &envio;
    v->ActualizarBotones();
    EXPECT_TRUE(v->BtnKLVLive->isEnabled());
    // Only the new race is selected. Both races are still offered, and the selection decides just
    // which one is ticked.
    v->LVPruebas->topLevelItem(1)->setSelected(true);
    v->BtnKLVLive->click();
    // Cleared straight after the click, because envio is local to this test: a failing ASSERT
    // below would leave the function and the pointer would outlive the object.
    manager::EnvioWeb = nullptr;
    EXPECT_EQ(envio.nombre, QStringLiteral("Gran Día"));
    ASSERT_EQ(envio.pruebas.size(), 2);
    EXPECT_EQ(envio.pruebas[0].pruebaId, a);
    EXPECT_FALSE(envio.pruebas[0].marcada);
    EXPECT_EQ(envio.pruebas[1].pruebaId, nueva);
    EXPECT_TRUE(envio.pruebas[1].marcada);
    // The same click must also have written the file into the event's folder, with the name in
    // UTF-8.
    QFile json(QDir(v->Evento()->Carpeta()).filePath(QStringLiteral("event.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QString texto = QString::fromUtf8(json.readAll());
    EXPECT_TRUE(texto.contains(QStringLiteral("\"name\": \"Gran Día\""))) << texto.toStdString();
    v->ActualizarBotones();
    EXPECT_FALSE(v->BtnKLVLive->isEnabled()) << "no account window";
}

}  // namespace
