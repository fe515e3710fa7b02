/*
 * Tests of the championship window: its race list, settings, standings, best results, printing,
 * web files and language changes. The fixture stores championships, drivers and results in a test
 * database, opens the window on them through Ventana() and works it by calling its handlers or
 * sending events. Servicios stands behind the window and records which races it opens, what it
 * sends to the web and which PDF files it prints, while scripted prompts collect the messages
 * shown. The standings files are written off the window's thread, so EsperarClasificacionHTML()
 * has to come before a test reads, marks or removes them.
 */
#include "uFormCampeonato.h"

#include "CambioIdioma.h"
#include "FileFaults.h"
#include "Jq.h"
#include "ScriptedPrompt.h"
#include "CampeonatoTestSupport.h"
#include "ModalAnswer.h"
#include "PdfTools.h"
#include "uFormClasificacionVueltaRapida.h"
#include "ServiciosCampeonato.h"
#include "WebCampeonato.h"
#include "WidgetHelpers.h"
#include "uPrintLV.h"
#include "TMWPrintObject.h"
#include "uClases.h"
#include "uFrmEvento.h"
#include "TypedText.h"
#include "WindowTexts.h"
#include "uDatosUtil.h"

#include <QHeaderView>
#include <QCheckBox>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <functional>
#include <optional>
#include <QSet>
#include <QDropEvent>
#include <QMimeData>
#include <QImage>
#include <QFileInfo>
#include <QGroupBox>
#include <QProcess>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QTabWidget>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlTableModel>
#include <QTreeWidget>
#include <QApplication>
#include <QMouseEvent>

using namespace manager;
using testsupport::Jq;

namespace {

// Records what the window asks of the rest of the manager.
class Servicios : public TServiciosCampeonato {
public:
    class Envio : public TEnvioWebCampeonato {
    public:
        void EnviarCampeonato(QWidget *, const TEnvioCampeonato &e) override
        {
            ++envios;
            ultimo = e;
            // `campeonato` is reached through a pointer and may be null, which gives an empty
            // name. The name is copied during the call so that a test need not follow the pointer
            // afterwards.
            nombre = e.campeonato ? e.campeonato->nombre : QString();
        }
        int envios = 0;
        TEnvioCampeonato ultimo;
        QString nombre;
    };
    // A race opened with `ocultar` set is recorded with a star after its name, so one list of
    // texts checks both the race and the flag: "Prueba 2*".
    void AbrirVentanaPrueba(const TPrueba &p, bool ocultar) override { abiertas << p.nombre + (ocultar ? "*" : ""); }
    TEnvioWebCampeonato &EnvioWeb() override { return envio; }
    // Printed lists go to PDF files instead of the preview.
    class Pdf : public TSalidaListados {
    public:
        // Without a folder nothing is printed and false is returned, so a print test sets
        // `carpeta` first. The files are numbered by how many came before: lista0.pdf, lista1.pdf.
        // The name is recorded before the PDF is saved, so a print that failed would be listed
        // too.
        bool Terminar(platform::TMWPrintObject &motor, QWidget *) override
        {
            if (carpeta.isEmpty())
                return false;
            ficheros << QDir(carpeta).filePath(QStringLiteral("lista%1.pdf").arg(ficheros.size()));
            return motor.SaveAsPdf(ficheros.last());
        }
        QString carpeta;
        QStringList ficheros;
    };
    TEntornoListados EntornoListados(QWidget *padre) override
    {
        TEntornoListados e;
        e.Cabecera1 = QStringLiteral("Gestor de pruebas");
        // The environment holds a plain pointer to the member `pdf`, so this object must outlive a
        // window that prints. As a member of the fixture it does: the windows are locals of the
        // tests and go first.
        e.Salidas = &pdf;
        e.Padre = padre;
        return e;
    }

    QStringList abiertas;
    Envio envio;
    Pdf pdf;
};


class ChampionshipWindow : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        gt = Clase(QStringLiteral("GT"));
        tabla = Tabla(QStringLiteral("Alta"), {10, 8, 6});
    }
    // Stores a championship without setting discards and returns the id that Grabar() filled in. A
    // test that needs other settings loads it again, changes them and stores it once more.
    int Guardado(const QString &nombre, int pruebas)
    {
        TCampeonato c;
        c.clase_id = gt;
        c.nombre = nombre;
        c.num_pruebas = pruebas;
        c.id_puntuacion = tabla;
        Grabar(c);
        return c.campeonato_id;
    }
    // An id of 0 opens the window on a new championship that is not stored yet. EXPECT is used
    // because an ASSERT cannot stand in a function that returns a value.
    std::unique_ptr<TFrmCampeonato> Ventana(int id)
    {
        auto w = std::make_unique<TFrmCampeonato>(*datos, &servicios);
        EXPECT_TRUE(w->Abrir(id));
        return w;
    }
    // A championship of five races with one discard, three held: Ana 1st, 2nd and 3rd, Bea only in race 1.
    struct Liga {
        int id, ana, bea;
    };
    Liga LigaConDescarte()
    {
        // The points table gives 10, 8 and 6 for places 1 to 3, so Ana has 24 from three races and
        // Bea 8 from one. Several tests build on these totals: 30 points put Bea ahead, and 8 put
        // Ana ahead again.
        const int id = Guardado(QStringLiteral("Liga"), 5);
        TCampeonato c;
        EXPECT_TRUE(c.Cargar(db(), id));
        c.num_pruebas_descartar = 1;
        Grabar(c);
        const int ana = Piloto(QStringLiteral("Ana")), bea = Piloto(QStringLiteral("Bea"));
        for (int i = 1; i <= 3; ++i) {
            const int p = Carrera(c, QStringLiteral("Carrera %1").arg(i), i);
            Puntos(Inscripcion(p, ana), datos->PuntosPosicion(tabla, i), i);
            if (i == 1)
                Puntos(Inscripcion(p, bea), 8, 2);
        }
        return {id, ana, bea};
    }
    // LigaConDescarte and a fourth race of `n` more drivers, placed in the order they were entered: its id.
    int LigaConOtraCarrera(int n)
    {
        const int id = LigaConDescarte().id;
        TCampeonato c;
        EXPECT_TRUE(c.Cargar(db(), id));
        // The drivers P0, P1 and so on get n, n - 1, down to 1 point. Together with Ana and Bea
        // the standings have n + 2 rows: 8 for n = 6 and 14 for n = 12.
        const int otra = Carrera(c, QStringLiteral("Carrera 4"), 4);
        for (int i = 0; i < n; ++i)
            Puntos(Inscripcion(otra, Piloto(QStringLiteral("P%1").arg(i))), n - i, i + 1);
        return id;
    }
    static void Formato(TFrmCampeonato &w, const QString &nombre)
    {
        // Choosing the entry and running the handler are two steps here, as the test calls the
        // handler itself. The format is found by its shown name; a name not in the list would give
        // index -1 and leave the box without a choice.
        w.CBFormatoCarrera->setCurrentIndex(w.CBFormatoCarrera->findText(nombre));
        w.CBFormatoCarreraChange();
    }

    Servicios servicios;
    int gt = 0, tabla = 0;
};

TEST_F(ChampionshipWindow, NewRaceOnAFullChampionshipAsksFirst)
{
    const int id = Guardado(QStringLiteral("Liga"), 1);
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), id));
    Carrera(c, QStringLiteral("Carrera 1"), 1);
    // The cases run one after the other on the same stored championship. Refusing leaves 1 race of
    // 1; agreeing then raises the planned count to 2, stores the second race and opens it hidden.
    const struct {
        platform::Button respuesta;
        int pruebasTrasNueva;
        qint64 carreras;
        QStringList abiertas;
    } casos[] = {
        {platform::Button::No, 1, 1, {}},
        {platform::Button::Yes, 2, 2, {QStringLiteral("Prueba 2*")}},
    };
    for (const auto &caso : casos) {
        servicios.abiertas.clear();
        auto w = Ventana(id);
        testsupport::ScriptedPrompt prompt{caso.respuesta};
        w->BtnNuevaPruebaClick();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("No se pueden inclur más pruebas")));
        ASSERT_TRUE(c.Cargar(db(), id));
        EXPECT_EQ(c.num_pruebas, caso.pruebasTrasNueva);
        EXPECT_EQ(w->EPruebas->text(), QString::number(caso.pruebasTrasNueva));
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE campeonato_id=:c"), {{QStringLiteral(":c"), id}}),
                  caso.carreras);
        EXPECT_EQ(servicios.abiertas, caso.abiertas);
        EXPECT_EQ(w->LVCampeonato->topLevelItemCount(), caso.carreras);
    }
    // With room left no question is asked.
    auto w = Ventana(id);
    // The higher count is saved before the next race is added, so two stored races against five
    // planned leave room and the third goes in without a question.
    w->EPruebas->setText(QStringLiteral("5"));
    ASSERT_TRUE(w->BtnGrabarClick());
    testsupport::ScriptedPrompt prompt;
    w->BtnNuevaPruebaClick();
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(w->LVCampeonato->topLevelItemCount(), 3);
}

// The selected races drag out as text, one id a line in list order, and an event window takes them.
TEST_F(ChampionshipWindow, SelectedRacesDragIntoAnEvent)
{
    const int id = Guardado(QStringLiteral("Liga"), 5);
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), id));
    const int r1 = Carrera(c, QStringLiteral("Carrera 1"), 1), r2 = Carrera(c, QStringLiteral("Carrera 2"), 2),
              r3 = Carrera(c, QStringLiteral("Carrera 3"), 3);
    auto w = Ventana(id);
    ASSERT_EQ(w->LVCampeonato->topLevelItemCount(), 3);
    // Builds the data a drag would carry, straight from the list's model and without moving a
    // mouse. The model hands over a new object that the caller owns, hence the unique_ptr.
    auto arrastre = [&w](const QList<int> &filas) {
        w->LVCampeonato->clearSelection();
        for (int f : filas)
            w->LVCampeonato->topLevelItem(f)->setSelected(true);
        return std::unique_ptr<QMimeData>(
            w->LVCampeonato->model()->mimeData(w->LVCampeonato->selectionModel()->selectedRows()));
    };
    // The first case selects row 2 before row 0 and still expects the race of row 0 first: the
    // order of selection must not reach the text.
    const struct {
        QList<int> filas;
        QStringList lineas;
    } casos[] = {
        {{2, 0}, {QString::number(r1), QString::number(r3)}},
        {{1}, {QString::number(r2)}},
    };
    for (const auto &caso : casos) {
        const std::unique_ptr<QMimeData> datos = arrastre(caso.filas);
        ASSERT_TRUE(datos);
        ASSERT_TRUE(datos->hasText());
        EXPECT_EQ(datos->text().split(QStringLiteral("\r\n")), caso.lineas);
    }
    EXPECT_TRUE(w->LVCampeonato->dragEnabled());

    // Dropped on an event's race list, the races join the event.
    TFrmEvento evento(*datos, nullptr);
    evento.NuevoEvento(QStringLiteral("Gran Día"), QDate(2024, 1, 1));
    const std::unique_ptr<QMimeData> datos = arrastre({0, 1, 2});
    // The events go to the viewport, where an item view receives its drags, and the enter event
    // comes before the drop as in a real one. Both hold a bare pointer to the data, so `datos` has
    // to live until the drop is handled.
    QDragEnterEvent entrar(QPoint(5, 5), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(evento.LVPruebas->viewport(), &entrar);
    EXPECT_TRUE(entrar.isAccepted());
    QDropEvent soltar(QPointF(5, 5), Qt::CopyAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(evento.LVPruebas->viewport(), &soltar);
    ASSERT_EQ(evento.LVPruebas->topLevelItemCount(), 3);
    EXPECT_EQ(evento.LVPruebas->topLevelItem(2)->text(2), QStringLiteral("Carrera 3"));
    // The dropped races are already stored as part of the event, with no saving step in between.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO_PRUEBA")), 3);
}

// The championship deleted behind the open window (the finder, another program): saving and adding a race say so
// and leave nothing behind.
TEST_F(ChampionshipWindow, ACommandOnAChampionshipDeletedElsewhereSaysSoAndLeavesNothing)
{
    // The third case sets the planned count to 0 in the window's own copy, so the championship
    // counts as full and the command starts on its path for full championships. It must end with
    // the same notice and an empty database.
    const struct {
        const char *nombre;
        std::function<void(TFrmCampeonato &)> hacer;
    } casos[] = {
        {"save", [](TFrmCampeonato &w) { w.BtnGrabarClick(); }},
        {"new race", [](TFrmCampeonato &w) { w.BtnNuevaPruebaClick(); }},
        {"new race when full", [](TFrmCampeonato &w) {
             w.Campeonato()->num_pruebas = 0;
             w.BtnNuevaPruebaClick();
         }},
    };
    for (const auto &caso : casos) {
        // The class folder has to exist before the window opens, or there would be no championship
        // folder and the last check of the case would prove nothing. The assertion after the
        // opening makes sure of it.
        ASSERT_TRUE(QDir(datos->Carpeta()).mkpath(QStringLiteral("GT")));
        const int id = Guardado(QStringLiteral("Liga"), 3);
        auto w = Ventana(id);
        ASSERT_TRUE(QFileInfo::exists(w->CarpetaCampeonato()));
        datos->EliminarCampeonato(id);
        // The standings page the opening asked for is written before the folder goes.
        w->EsperarClasificacionHTML();
        ASSERT_TRUE(QDir(w->CarpetaCampeonato()).removeRecursively());
        testsupport::ScriptedPrompt prompt;
        caso.hacer(*w);
        // The last message is the one compared, because a command may have put a question before
        // it.
        ASSERT_FALSE(prompt.shown.isEmpty()) << caso.nombre;
        EXPECT_EQ(prompt.shown.last().text, QStringLiteral("No existe el campeonato %1").arg(id)) << caso.nombre;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO")), 0) << caso.nombre;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA")), 0) << caso.nombre;
        EXPECT_TRUE(servicios.abiertas.isEmpty()) << caso.nombre;
        EXPECT_FALSE(QFileInfo::exists(w->CarpetaCampeonato())) << caso.nombre << ": no web folder again";
    }
}

// A race deleted behind the open window (race finder, event window): the counts are the stored races, and opening
// its row drops the row.
TEST_F(ChampionshipWindow, ARaceDeletedElsewhereNoLongerCounts)
{
    const int id = Guardado(QStringLiteral("Liga"), 2);
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), id));
    const int r1 = Carrera(c, QStringLiteral("Carrera 1"), 1);
    Carrera(c, QStringLiteral("Carrera 2"), 2);
    auto w = Ventana(id);
    // The window still lists two races while one is stored. With 2 planned, counting its rows
    // would call the championship full; counting the stored races leaves room for one more.
    datos->EliminarPrueba(nullptr, r1);
    {
        // One race is stored: room for another without asking, and two races are enough on saving.
        testsupport::ScriptedPrompt prompt;
        w->BtnNuevaPruebaClick();
        EXPECT_TRUE(prompt.shown.isEmpty());
        w->EPruebas->setText(QStringLiteral("2"));
        EXPECT_TRUE(w->BtnGrabarClick());
        EXPECT_TRUE(prompt.shown.isEmpty());
    }
    auto guardada = datos->ListaPruebasCampeonato(id, 0);
    ASSERT_EQ(guardada.size(), 2);
    // The list shows them; the row of a race deleted meanwhile goes when it is opened.
    datos->EliminarPrueba(nullptr, guardada[0].pruebaId);
    // The first row still carries the id of the race just deleted. Opening it must open nothing
    // and take the row away, which leaves the second race, recognised by the id kept in column 0
    // under Qt::UserRole.
    w->LVCampeonato->setCurrentItem(w->LVCampeonato->topLevelItem(0));
    servicios.abiertas.clear();
    w->LVCampeonatoDblClick();
    EXPECT_TRUE(servicios.abiertas.isEmpty());
    ASSERT_EQ(w->LVCampeonato->topLevelItemCount(), 1);
    EXPECT_EQ(w->LVCampeonato->topLevelItem(0)->data(0, Qt::UserRole).toInt(), guardada[1].pruebaId);
}

// Deleting a group whose drivers are listed first: the grid may store a pending edit and read its rows again
// meanwhile; the group deleted is the one asked about, and the other keeps its drivers.
TEST_F(ChampionshipWindow, DeletingAGroupDeletesThatGroupWhenTheGridReloadsMeanwhile)
{
    const int id = Guardado(QStringLiteral("Liga"), 3);
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), id));
    c.agrupar_pilotos = true;
    Grabar(c);
    const int senior = Grupo(c, QStringLiteral("Senior"), 1), junior = Grupo(c, QStringLiteral("Junior"), 2);
    EnGrupo(senior, Piloto(QStringLiteral("Ana")));
    EnGrupo(junior, Piloto(QStringLiteral("Bea")));
    auto w = Ventana(id);
    // The model of the grid is used directly, so that the test can leave an edit pending as a user
    // does who has typed a value but not left the row.
    QSqlTableModel &grid = *w->tPuntos;
    ASSERT_EQ(grid.rowCount(), 2);
    const int orden = grid.fieldIndex(QStringLiteral("orden")), clave = grid.fieldIndex(QStringLiteral("grupo_campeonato_id"));
    ASSERT_EQ(grid.index(0, clave).data().toInt(), senior);
    // An edit still to be stored that moves Senior below Junior.
    ASSERT_TRUE(grid.setData(grid.index(0, orden), 3));
    // Once the pending order 3 is stored and the rows are read again, Junior with 2 comes first
    // and Senior second. Row 0 is then another group than the one the command was given, so the
    // deletion has to go by the key taken at the start.
    testsupport::ScriptedPrompt prompt;
    testsupport::ModalAnswer informe;
    informe.Then([](QDialog &d) { d.accept(); });
    EXPECT_TRUE(w->BorrarGrupo(0));
    EXPECT_EQ(informe.shown.size(), 1) << "the drivers of the group were listed";
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GRUPO_CAMPEONATO WHERE grupo_campeonato_id=:g"), {{QStringLiteral(":g"), senior}}), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM GRUPO_CAMPEONATO WHERE grupo_campeonato_id=:g"), {{QStringLiteral(":g"), junior}}), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PILOTO_GRUPO_CAMPEONATO WHERE grupo_campeonato_id=:g"),
                    {{QStringLiteral(":g"), junior}}),
              1);
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.index(0, clave).data().toInt(), junior);
}

TEST_F(ChampionshipWindow, SavingChecksTheNameAndTheCounts)
{
    Guardado(QStringLiteral("Liga"), 5);
    const int rally = Clase(QStringLiteral("Rally"));
    // A class of 0 stands for GT. Names are compared without regard to case, so "LIGA" clashes
    // with the stored "Liga", while the same name in Rally is accepted. Three discards out of
    // three races are refused, because no result would be left to count.
    const struct {
        QString nombre;
        int clase;
        QString pruebas, descartes;
        QString aviso;  // empty: saved
    } casos[] = {
        {QStringLiteral("LIGA"), 0, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("Ya existe un campeonato \"LIGA\" en la clase GT")},
        {QStringLiteral("Liga 1/10"), 0, QStringLiteral("5"), QStringLiteral("1"), QString()},
        {QString(), 0, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("Debe elegir un nombre para el campeonato")},
        {QStringLiteral("Copa"), 0, QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("Revise los parámetros de pruebas y pruebas descartadas")},
        {QStringLiteral("Liga"), rally, QStringLiteral("5"), QStringLiteral("1"), QString()},
        {QStringLiteral("Copa"), 0, QStringLiteral("5"), QStringLiteral("1"), QString()},
    };
    for (const auto &caso : casos) {
        auto w = Ventana(0);
        w->CBClase->setCurrentIndex(w->CBClase->findData(caso.clase ? caso.clase : gt));
        w->ENombre->setText(caso.nombre);
        w->EPruebas->setText(caso.pruebas);
        w->EPruebasDescartadas->setText(caso.descartes);
        testsupport::ScriptedPrompt prompt;
        const bool grabado = w->BtnGrabarClick();
        EXPECT_EQ(grabado, caso.aviso.isEmpty()) << caso.nombre.toStdString();
        if (caso.aviso.isEmpty()) {
            EXPECT_TRUE(prompt.shown.isEmpty());
            EXPECT_GT(w->CampeonatoId(), 0);
            // A name no folder may bear keeps its folder inside the data folder, under a cleaned form.
            if (caso.nombre.contains(QLatin1Char('/'))) {
                // The slash would otherwise make "Liga 1" a folder with "10" inside it; an
                // underscore takes its place in the folder name, while the stored name keeps the
                // slash.
                EXPECT_EQ(QDir(datos->Carpeta()).relativeFilePath(w->CarpetaCampeonato()), QStringLiteral("GT/Liga 1_10"));
            }
        } else {
            ASSERT_EQ(prompt.shown.size(), 1) << caso.nombre.toStdString();
            if (caso.aviso != QLatin1String("*")) {
                EXPECT_EQ(prompt.shown[0].text, caso.aviso);
            }
            EXPECT_EQ(w->CampeonatoId(), 0);
        }
    }
    // The "Liga" stored at the start and the three accepted cases: "Liga 1/10", "Liga" in Rally
    // and "Copa" at the second attempt. The refused ones left no row.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO")), 4);
}

// The name takes what the database keeps (no cut at 20 characters), a key or a paste past that is refused with a
// notice under the field, and a longer stored name is shown whole.
TEST_F(ChampionshipWindow, TheNameStopsVisiblyWhereTheDatabaseStops)
{
    // 22 characters, so a cut at 20 would show both in the field and in the stored value.
    const QString largo = QStringLiteral("Coupe d'hiver Tourisme");
    auto w = Ventana(0);
    w->CBClase->setCurrentIndex(w->CBClase->findData(gt));
    testsupport::TypeText(w->ENombre, QStringLiteral("Coupe 1/10"));
    EXPECT_EQ(w->ENombre->text(), QStringLiteral("Coupe 1/10")) << "every character typed is kept";
    w->ENombre->clear();
    testsupport::TypeText(w->ENombre, largo);
    EXPECT_EQ(w->ENombre->text(), largo);
    EXPECT_TRUE(testsupport::ShownToolTip().isEmpty());
    ASSERT_TRUE(w->BtnGrabarClick());
    EXPECT_EQ(platform::SqlScalar(db(), QStringLiteral("SELECT nombre FROM CAMPEONATO WHERE campeonato_id=:c"),
                                  {{QStringLiteral(":c"), w->CampeonatoId()}})
                  .toString(),
              largo);
    EXPECT_EQ(Ventana(w->CampeonatoId())->ENombre->text(), largo);

    const QString tope(manager::kAnchoNombreCampeonato, QLatin1Char('x'));
    // One character of room is left: "y" fills the field to its limit and "z" is refused with the
    // notice.
    w->ENombre->setText(tope.left(tope.size() - 1));
    testsupport::TypeText(w->ENombre, QStringLiteral("yz"));
    EXPECT_EQ(w->ENombre->text(), tope.left(tope.size() - 1) + QLatin1Char('y'));
    EXPECT_EQ(testsupport::ShownToolTip(), QStringLiteral("El campo Nombre admite como máximo 255 caracteres"));
    // The notice is hidden before the next attempt, so that the following check sees a new one and
    // not this one still standing.
    QToolTip::hideText();
    w->ENombre->clear();
    // The paste is three characters too long. It is not refused as a whole: the part that fits is
    // kept, and the notice appears all the same.
    QGuiApplication::clipboard()->setText(tope + QStringLiteral("abc"));
    w->ENombre->paste();
    EXPECT_EQ(w->ENombre->text(), tope);
    EXPECT_EQ(testsupport::ShownToolTip(), QStringLiteral("El campo Nombre admite como máximo 255 caracteres"));
    QToolTip::hideText();

    // 255 characters plus 20 more, stored past the window. QLineEdit's own maxLength also cuts a
    // text set by code, so a plain limit of 255 on the field would lose the end of this name when
    // the window loads it.
    const int antiguo = Guardado(tope + QStringLiteral(" de una base antigua"), 5);
    EXPECT_EQ(Ventana(antiguo)->ENombre->text(), tope + QStringLiteral(" de una base antigua"));
}

TEST_F(ChampionshipWindow, RaceFormatDefaultsAndTripleA)
{
    auto w = Ventana(0);
    // Choosing a format fills in its usual settings; the texts below are what PN Racing puts into
    // the boxes of a new championship.
    Formato(*w, QStringLiteral("PN Racing"));
    EXPECT_EQ(w->ESeriesManga->text(), QStringLiteral("2"));
    EXPECT_EQ(w->EDuracionMangasM->text(), QStringLiteral("5"));
    EXPECT_EQ(w->EDuracionFinalesM->text(), QStringLiteral("8"));
    EXPECT_EQ(w->EPreQualifyLaps->text(), QStringLiteral("3"));
    EXPECT_TRUE(w->ChkEntreno->isChecked());
    EXPECT_TRUE(w->rgFormatoMangas1->isChecked());
    // isHidden() and not isVisible(): this window is not shown, so isVisible() would be false for
    // its controls whether or not the format hides them.
    EXPECT_FALSE(w->ChkTripleA->isHidden());

    // Ticked, Triple A fixes three final runs with two counting and locks the boxes. Unticked, it
    // puts both back to 1 and lets them be edited again.
    const struct {
        bool marcado;
        QString series, puntuan;
        bool editables;
    } pasos[] = {{true, QStringLiteral("3"), QStringLiteral("2"), false}, {false, QStringLiteral("1"), QStringLiteral("1"), true}};
    for (const auto &paso : pasos) {
        // setChecked() does not emit clicked(), so the handler is called by hand to do what a
        // user's click would.
        w->ChkTripleA->setChecked(paso.marcado);
        w->ChkTripleAClick();
        EXPECT_EQ(w->ESeriesFinal->text(), paso.series) << paso.marcado;
        EXPECT_EQ(w->EPuntuanSeriesFinal->text(), paso.puntuan) << paso.marcado;
        EXPECT_EQ(w->ESeriesFinal->isEnabled(), paso.editables) << paso.marcado;
        EXPECT_EQ(w->CBTipoClasificacionSeriesFinales->isEnabled(), paso.editables) << paso.marcado;
    }

    // Another format hides Triple A and sets its own durations.
    Formato(*w, QStringLiteral("Reflex Racing"));
    EXPECT_TRUE(w->ChkTripleA->isHidden());
    // The tick left by a format with Triple A must not live on in a box the user can no longer
    // see.
    EXPECT_FALSE(w->ChkTripleA->isChecked());
    EXPECT_EQ(w->EDuracionFinalesM->text(), QStringLiteral("15"));
    EXPECT_EQ(w->EPuntosPolePosition->text(), QStringLiteral("4"));
    EXPECT_EQ(w->EPruebas->text(), QStringLiteral("6"));
}

// The noun after a box where a count is typed agrees with the number in it, in the language shown and again after a
// switch; the units of a duration are the timing program's words.
TEST_F(ChampionshipWindow, CountedNounsFollowTheNumberAndDurationsTheTimingProgramsUnits)
{
    auto w = Ventana(0);
    testsupport::CambioIdioma idioma(w.get());
    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("cs_CZ")));
    // The label after a box is found by the box's object name with "Unidad" added. A missing label
    // gives an empty text, which then fails the comparison instead of crashing the test.
    const auto unidad = [&w](QLineEdit *caja) {
        const auto *l = w->findChild<QLabel *>(caja->objectName() + QStringLiteral("Unidad"));
        return l ? l->text() : QString();
    };
    // Czech has three forms, which makes it a good sample: 1 běh, 2 běhy, 5 běhů, and likewise
    // kolo, kola and kol for laps. An empty box takes the same form as 15.
    const struct {
        QLineEdit *caja;
        const char *numero, *nombre;
    } casos[] = {{w->EPuntuanSeriesMangas, "1", "běh"}, {w->EPuntuanSeriesMangas, "2", "běhy"},
                 {w->EPuntuanSeriesFinal, "5", "běhů"},  {w->EPreQualifyLaps, "1", "kolo"},
                 {w->EDuracionMangasL, "3", "kola"},     {w->EDuracionFinalesL, "15", "kol"},
                 {w->EDuracionFinalesL, "", "kol"}};
    for (const auto &c : casos) {
        c.caja->setText(QString::fromLatin1(c.numero));
        EXPECT_EQ(unidad(c.caja), QString::fromUtf8(c.nombre)) << c.caja->objectName().toStdString() << " " << c.numero;
    }
    // The numbers go in before the switch, so the labels have to be worked out again from what the
    // boxes hold: 1 gives the singular and 3 the plural in Spanish.
    w->EPuntuanSeriesMangas->setText(QStringLiteral("1"));
    w->EPuntuanSeriesFinal->setText(QStringLiteral("3"));
    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("es")));
    EXPECT_EQ(unidad(w->EPuntuanSeriesMangas), QStringLiteral("serie"));
    EXPECT_EQ(unidad(w->EPuntuanSeriesFinal), QStringLiteral("series"));

    // The three panels share the same units in the order hours, minutes, seconds. They come from
    // the language's own words, such as "u" for hours in Dutch, and do not change with the number.
    const struct {
        const char *idioma;
        QStringList unidades;
    } duraciones[] = {{"ja_JP", {QStringLiteral("時"), QStringLiteral("分"), QStringLiteral("秒")}},
                      {"nl_NL", {QStringLiteral("u"), QStringLiteral("min"), QStringLiteral("s")}}};
    for (const auto &d : duraciones) {
        ASSERT_TRUE(idioma.Cambiar(QString::fromLatin1(d.idioma)));
        for (const char *panel : {"PanelDuracionMangas", "PanelDuracionFinales", "PanelEntreno"}) {
            const QWidget *p = w->findChild<QWidget *>(QString::fromLatin1(panel));
            ASSERT_TRUE(p) << panel;
            EXPECT_EQ(testsupport::LabelTexts(*p), d.unidades) << d.idioma << " " << panel;
        }
    }
}

// A new championship's durations: practice and pre-qualifying runs of 5 minutes, shown and saved as such.
TEST_F(ChampionshipWindow, ANewChampionshipStartsWithFiveMinuteRuns)
{
    auto w = Ventana(0);
    // A row ties the three boxes of a duration to the field of TCampeonato that stores it, by a
    // pointer to member, so the same table checks the window first and the saved championship
    // afterwards. The field is in minutes: 0 h, 5 min, 0 s is 5.0.
    const struct {
        QLineEdit *h, *m, *s;
        double TCampeonato::*campo;
    } casos[] = {
        {w->EDuracionEntrenoH, w->EDuracionEntrenoM, w->EDuracionEntrenoS, &TCampeonato::duracion_entreno},
        {w->EDuracionPremangasH, w->EDuracionPremangasM, w->EDuracionPremangasS, &TCampeonato::duracion_premangas},
        {w->EDuracionMangasH, w->EDuracionMangasM, w->EDuracionMangasS, &TCampeonato::duracion_mangas},
    };
    for (const auto &caso : casos)
        EXPECT_EQ((QStringList{caso.h->text(), caso.m->text(), caso.s->text()}), (QStringList{"0", "5", "0"}))
            << caso.h->objectName().toStdString();
    w->CBClase->setCurrentIndex(w->CBClase->findData(gt));
    w->ENombre->setText(QStringLiteral("Copa"));
    ASSERT_TRUE(w->BtnGrabarClick());
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), w->CampeonatoId()));
    for (const auto &caso : casos)
        EXPECT_DOUBLE_EQ(c.*caso.campo, 5.0) << caso.h->objectName().toStdString();
}

TEST_F(ChampionshipWindow, SettingsSurviveSaveAndReopen)
{
    // A decimal comma and a decimal point must both be read as 9.5, whatever the locale writes.
    const struct {
        QString minimo;
        double guardado;
    } casos[] = {{QStringLiteral("9,5"), 9.5}, {QStringLiteral("9.5"), 9.5}, {QStringLiteral("12"), 12.0}};
    int n = 0;
    for (const auto &caso : casos) {
        auto w = Ventana(0);
        w->CBClase->setCurrentIndex(w->CBClase->findData(gt));
        // The cases add a number to the name, because a second championship of the same name in
        // the class would be refused on saving.
        w->ENombre->setText(QStringLiteral("Copa %1").arg(++n));
        Formato(*w, QStringLiteral("PN Racing"));
        w->ChkTripleA->setChecked(true);
        w->ChkTripleAClick();
        w->EMinimoVuelta->setText(caso.minimo);
        ASSERT_TRUE(w->BtnGrabarClick());
        TCampeonato c;
        ASSERT_TRUE(c.Cargar(db(), w->CampeonatoId()));
        EXPECT_DOUBLE_EQ(c.tiempo_minimo_vuelta, caso.guardado) << caso.minimo.toStdString();
        EXPECT_EQ(c.formato_carrera, 1);
        EXPECT_TRUE(c.Formato_final);

        // A second window reads the settings back from the database, so the format, the Triple A
        // tick and the three final runs it shows are the stored ones and not what the first window
        // still holds.
        auto otra = Ventana(c.campeonato_id);
        EXPECT_EQ(otra->CBFormatoCarrera->currentText(), QStringLiteral("PN Racing"));
        EXPECT_TRUE(otra->ChkTripleA->isChecked());
        EXPECT_EQ(otra->ESeriesFinal->text(), QStringLiteral("3"));
        EXPECT_EQ(otra->ENombre->text(), c.nombre);
    }
}

TEST_F(ChampionshipWindow, FastLapOptionsAreKeptPerStageAndOnlyOnOk)
{
    const int id = Guardado(QStringLiteral("Liga"), 3);
    auto w = Ventana(id);
    // The options are laps, method and consecutive laps. All cases use one window, so what an
    // earlier case stored stays: heats get {3, 1, 1}, the cancelled dialog leaves the finals at
    // {0, 0, 0}, and the last one sets them to {2, 0, 1}.
    const struct {
        bool finales;
        bool aceptar;
        TOpcionesVueltaRapida elegidas;
        TOpcionesVueltaRapida esperadas;
    } casos[] = {
        {false, true, {3, 1, 1}, {3, 1, 1}},
        {true, false, {5, 1, 0}, {0, 0, 0}},
        {true, true, {2, 0, 1}, {2, 0, 1}},
    };
    for (const auto &caso : casos) {
        QStringList metodos;
        // The window calls this hook in place of running the dialog. It fills in the dialog as a
        // user would and returns whether OK was pressed; the chosen values must reach the
        // championship just when it returns true.
        w->MostrarDialogo = [&](QDialog &d) {
            auto &dialogo = static_cast<TFormClasificacionVueltaRapida &>(d);
            for (int i = 0; i < dialogo.CBMetodo->count(); ++i)
                metodos << dialogo.CBMetodo->itemText(i);
            dialogo.UpDown1->setValue(caso.elegidas.vueltas);
            dialogo.CBMetodo->setCurrentIndex(caso.elegidas.metodo);
            dialogo.ChkConsecutivas->setChecked(caso.elegidas.consecutivas == 1);
            return caso.aceptar;
        };
        w->EditarVueltaRapida(caso.finales);
        EXPECT_EQ(metodos, (QStringList{"Suma", "Media"}));
        const TCampeonato &c = *w->Campeonato();
        // The same three values lie in separate fields for heats and finals, and the case's stage
        // decides which set is read.
        const TOpcionesVueltaRapida guardadas =
            caso.finales ? TOpcionesVueltaRapida{c.Vueltas_rapidas_clasificacion_final, c.Vueltas_rapidas_metodo_final,
                                                 c.Vueltas_rapidas_consecutivas_final}
                         : TOpcionesVueltaRapida{c.Vueltas_rapidas_clasificacion_manga, c.Vueltas_rapidas_metodo_manga,
                                                 c.Vueltas_rapidas_consecutivas_manga};
        EXPECT_EQ(guardadas, caso.esperadas) << caso.finales << caso.aceptar;
    }
    // Heats kept their own options.
    EXPECT_EQ(w->Campeonato()->Vueltas_rapidas_clasificacion_manga, 3);
}

TEST_F(ChampionshipWindow, WebSendsTheChampionshipAndItsRaces)
{
    const int id = Guardado(QStringLiteral("Liga"), 3);
    TCampeonato c;
    ASSERT_TRUE(c.Cargar(db(), id));
    Carrera(c, QStringLiteral("Carrera 1"), 1);
    Carrera(c, QStringLiteral("Carrera 2"), 2);
    auto w = Ventana(id);
    // Selecting a race does not limit what is sent. Both races go out, and the selection shows in
    // `marcada`: false for the first, true for the second.
    w->LVCampeonato->topLevelItem(1)->setSelected(true);
    w->BtnKLVLiveResultClick();
    ASSERT_EQ(servicios.envio.envios, 1);
    const TEnvioCampeonato &e = servicios.envio.ultimo;
    EXPECT_EQ(e.tipoEnvio, QStringLiteral("Campeonato"));
    EXPECT_EQ(servicios.envio.nombre, QStringLiteral("Liga"));
    EXPECT_EQ(e.carpeta, w->CarpetaCampeonato());
    ASSERT_EQ(e.pruebas.size(), 2);
    EXPECT_EQ(e.pruebas[0].nombre, QStringLiteral("Carrera 1"));
    EXPECT_FALSE(e.pruebas[0].marcada);
    EXPECT_TRUE(e.pruebas[1].marcada);
    // The championship got its guid for the service.
    ASSERT_TRUE(c.Cargar(db(), id));
    EXPECT_FALSE(c.guid_code.isNull());
}

TEST_F(ChampionshipWindow, StandingsPageShowsDiscardsInRedAndAssignsRankings)
{
    const auto [id, ana, bea] = LigaConDescarte();
    auto w = Ventana(id);
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    ASSERT_EQ(w->LVClasificacion->topLevelItemCount(), 2);
    // The columns are place, driver, club, five races, total and mean. Ana's total is 10 + 8 + 6 =
    // 24, and the mean is over the three races run, 24 / 3 = 8.0, not over the five planned.
    const QTreeWidgetItem *fila = w->LVClasificacion->topLevelItem(0);
    QStringList textos, rojas;
    for (int j = 0; j < w->LVClasificacion->columnCount(); ++j) {
        textos << fila->text(j);
        if (fila->foreground(j).color() == Qt::red)
            rojas << w->LVClasificacion->headerItem()->text(j);
    }
    EXPECT_EQ(textos, (QStringList{"1", "Ana", "Club", "10 (1)", "8 (2)", "6 (3)", "---", "---", "24", "8.0"}));
    // One empty cell goes: the later one.
    EXPECT_EQ(rojas, QStringList{"Prueba 5"});

    // No comes first, so that the zeros show nothing was written; Yes then stores the ranking. Ana
    // gets 8 and not 24, so it is the mean that becomes the ranking, and Bea's single 8 gives the
    // same.
    const struct {
        platform::Button respuesta;
        qint64 ana, bea;
    } casos[] = {{platform::Button::No, 0, 0}, {platform::Button::Yes, 8, 8}};
    for (const auto &caso : casos) {
        testsupport::ScriptedPrompt prompt{caso.respuesta};
        w->BtnAsignarRankingClick();
        EXPECT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(Count(QStringLiteral("SELECT ranking FROM PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), ana}}), caso.ana);
        EXPECT_EQ(Count(QStringLiteral("SELECT ranking FROM PILOTO WHERE piloto_id=:p"), {{QStringLiteral(":p"), bea}}), caso.bea);
    }
    // The standings page wrote the web page and championship.json beside it.
    w->EsperarClasificacionHTML();
    EXPECT_TRUE(QFileInfo::exists(QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("clasificacion.html"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("championship.json"))));
}

// The race columns show the races' names whole, from the usual "Ronda 10 Primavera" to a long name (whose column
// is limited, its whole name in the column's tip), in both scoring kinds ("#n" after the name for each run).
TEST_F(ChampionshipWindow, StandingsColumnsShowTheRaceNamesWhole)
{
    const QString largo = QStringLiteral("Gran Premio Internacional de Andalucía Occidental - Ronda 12 Otoño");
    // The scoring kind is stored with the championship before the window opens. The loop uses a
    // new championship and a new driver for the second kind.
    for (const int puntuacion : {0, 1}) {
        const int id = Guardado(QStringLiteral("Liga %1").arg(puntuacion), 4);
        TCampeonato c;
        ASSERT_TRUE(c.Cargar(db(), id));
        c.tipo_puntuacion = puntuacion;
        Grabar(c);
        const int ana = Piloto(QStringLiteral("Ana %1").arg(puntuacion));
        const QStringList nombres{QStringLiteral("Ronda 1 Otoño"), QStringLiteral("Ronda 10 Primavera"), largo};
        for (int i = 0; i < int(nombres.size()); ++i)
            Puntos(Inscripcion(Carrera(c, nombres[i], i + 1), ana), 10, 1);
        auto w = Ventana(id);
        w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
        const QTreeWidget *lista = w->LVClasificacion;
        const QFontMetrics fm = lista->header()->fontMetrics();
        int vistas = 0;
        for (int j = 0; j < lista->columnCount(); ++j) {
            const QString titulo = lista->headerItem()->text(j);
            // The tip carries the whole heading in this list, also where the column is wide enough
            // for it.
            EXPECT_EQ(lista->headerItem()->toolTip(j), titulo);
            // startsWith() and not equality, because in the second scoring kind the heading goes
            // on with the number of the run after the race's name.
            if (titulo.startsWith(largo)) {
                EXPECT_LT(lista->columnWidth(j), fm.horizontalAdvance(titulo)) << "a very long name is not all shown";
                continue;
            }
            ++vistas;
            EXPECT_GT(lista->columnWidth(j), fm.horizontalAdvance(titulo)) << titulo.toStdString();
        }
        // With four races there are nine columns in the first scoring kind: place, driver, club,
        // four races, total and mean. Less the long one, eight must show whole; the second kind
        // may have more.
        EXPECT_GE(vistas, 8) << puntuacion;
    }
}

// Showing the standings again writes the web page only when the standings changed; a page removed is written again.
TEST_F(ChampionshipWindow, StandingsPageIsWrittenWhenTheStandingsChange)
{
    const auto [id, ana, bea] = LigaConDescarte();
    auto w = Ventana(id);
    const QString pagina = QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("clasificacion.html"));
    const auto leer = [&pagina] {
        QFile f(pagina);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // A comment added at the end of the page tells later whether the file was written again: it
    // survives when the page is left alone and is gone once it is rewritten.
    const auto marcar = [&pagina] {
        QFile f(pagina);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("<!-- club -->");
    };
    // The tab goes to the races and back, because choosing the tab already shown changes nothing
    // and so would not show the standings anew. The wait lets the write finish before the file is
    // read.
    const auto mostrar = [&w] {
        w->PageControl1->setCurrentIndex(TFrmCampeonato::PagPruebas);
        w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
        w->EsperarClasificacionHTML();
    };
    mostrar();
    ASSERT_TRUE(leer().contains(QStringLiteral("Bea")));
    marcar();
    mostrar();
    w->BtnActualizarClasificacion->click();
    w->EsperarClasificacionHTML();
    EXPECT_TRUE(leer().endsWith(QStringLiteral("<!-- club -->")));

    // Changed by SQL past the window, which has to notice on its own that the name in its
    // standings is out of date.
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre='Bego' WHERE piloto_id=:p"), {{QStringLiteral(":p"), bea}});
    mostrar();
    EXPECT_FALSE(leer().contains(QStringLiteral("<!-- club -->")));
    EXPECT_TRUE(leer().contains(QStringLiteral("Bego")));

    // A result changed elsewhere: the points of a race.
    const QString antes = leer();
    marcar();
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET puntos=puntos+1 WHERE piloto_id=:p"),
                      {{QStringLiteral(":p"), ana}});
    mostrar();
    EXPECT_FALSE(leer().contains(QStringLiteral("<!-- club -->")));
    EXPECT_NE(leer(), antes);

    ASSERT_TRUE(QFile::remove(pagina));
    mostrar();
    EXPECT_TRUE(leer().contains(QStringLiteral("Bego")));
}

// Showing the standings page again keeps the list and the files as they stand when nothing they come from changed;
// a write through the window's connection, a commit through another one, a choice of the page or a file gone make
// them again.
TEST_F(ChampionshipWindow, StandingsPageIsMadeAgainOnlyWhenWhatTheyComeFromChanged)
{
    const auto [id, ana, bea] = LigaConDescarte();
    auto w = Ventana(id);
    // championship.json is watched here, beside the list itself, to tell a fresh write from a file
    // left alone.
    const QString json = QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("championship.json"));
    const auto mostrar = [&w] {
        w->PageControl1->setCurrentIndex(TFrmCampeonato::PagPruebas);
        w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
        w->EsperarClasificacionHTML();
    };
    // The database object and its query must be gone before removeDatabase(), or Qt warns that the
    // connection is still in use; the inner block sees to that. The change is made through this
    // second connection so that the window's own one has no part in it.
    const auto otraConexion = [this](const QString &sql) {
        {
            QSqlDatabase otra = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("otra"));
            otra.setDatabaseName(db().databaseName());
            ASSERT_TRUE(otra.open());
            ASSERT_TRUE(QSqlQuery(otra).exec(sql));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("otra"));
    };
    mostrar();
    const int b = bea;
    // The list and the files are judged apart. A removed file must be written again while the rows
    // stay as they are, so that case expects false for the list and true for the files.
    const struct {
        const char *caso;
        std::function<void()> cambio;
        bool lista, ficheros;  // made again
        QString segundo;
    } casos[] = {
        {"nothing", [] {}, false, false, QStringLiteral("Bea")},
        {"this connection",
         [&] { platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre='Bego' WHERE piloto_id=:p"), {{QStringLiteral(":p"), b}}); },
         true, true, QStringLiteral("Bego")},
        {"nothing again", [] {}, false, false, QStringLiteral("Bego")},
        {"another connection",
         [&] { otraConexion(QStringLiteral("UPDATE PILOTO SET nombre='Berta' WHERE piloto_id=%1").arg(b)); }, true, true,
         QStringLiteral("Berta")},
        {"position unticked", [&] { w->ChkIncluirPosicion->setChecked(false); }, true, true, QStringLiteral("Berta")},
        {"json removed", [&] { QFile::remove(json); }, false, true, QStringLiteral("Berta")},
    };
    // The tail is no valid JSON and is not meant to be read as such; a file still ending with it
    // was not written again.
    const QByteArray marca = "\n// club";
    for (const auto &c : casos) {
        // A value under a role of the test's own is put on the first row. When the list is made
        // again its rows are new and the value is gone, so isValid() must be the opposite of
        // `lista`.
        w->LVClasificacion->topLevelItem(0)->setData(0, Qt::UserRole + 1, QStringLiteral("visto"));
        {
            QFile f(json);
            ASSERT_TRUE(f.open(QIODevice::Append)) << c.caso;
            f.write(marca);
        }
        c.cambio();
        mostrar();
        ASSERT_EQ(w->LVClasificacion->topLevelItemCount(), 2) << c.caso;
        EXPECT_EQ(w->LVClasificacion->topLevelItem(0)->data(0, Qt::UserRole + 1).isValid(), !c.lista) << c.caso;
        EXPECT_EQ(w->LVClasificacion->topLevelItem(1)->text(1), c.segundo) << c.caso;
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.caso;
        const QByteArray texto = f.readAll();
        EXPECT_EQ(texto.endsWith(marca), !c.ficheros) << c.caso;
        EXPECT_TRUE(texto.contains(c.segundo.toUtf8())) << c.caso;
    }
    // With the position unticked, the cell that read "10 (1)" holds just the points.
    EXPECT_EQ(w->LVClasificacion->topLevelItem(0)->text(3), QStringLiteral("10"));
}

// clasificacion.html and championship.json are the standings the window shows, from the window's opening on, after
// a result corrected elsewhere and whichever command showed the standings again.
TEST_F(ChampionshipWindow, PublishedStandingsAreTheStandingsShown)
{
    const auto [id, ana, bea] = LigaConDescarte();
    ASSERT_TRUE(QDir(datos->Carpeta()).mkpath(QStringLiteral("GT")));  // the class folder: the web files are written
    auto w = Ventana(id);
    const QDir carpeta(w->CarpetaCampeonato());
    const auto leer = [](const QString &fichero) {
        QFile f(fichero);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // A negative number counts from the right, as the race columns between vary: -1 is the mean
    // and -2 the total.
    const auto columna = [&w](int j) {
        QStringList textos;
        for (int i = 0; i < w->LVClasificacion->topLevelItemCount(); ++i)
            textos << w->LVClasificacion->topLevelItem(i)->text(j < 0 ? w->LVClasificacion->columnCount() + j : j);
        return textos;
    };
    // Bea has one result, so the number given is also the total: 30 beats Ana's 24 and 8 does not.
    // The order of the two drivers thus tells whether a correction has arrived.
    const auto beaSuma = [&](int puntos) {
        platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET puntos=:n WHERE piloto_id=:p"),
                          {{QStringLiteral(":n"), puntos}, {QStringLiteral(":p"), bea}});
    };
    // The steps follow one another in the same window. The first does nothing, which checks that
    // the opening alone fills the list and writes both files; the others take three ways of
    // showing the standings after a correction.
    const struct {
        const char *paso;
        std::function<void()> hacer;
        QStringList pilotos;
    } pasos[] = {
        {"opened", [] {}, {QStringLiteral("Ana"), QStringLiteral("Bea")}},
        {"corrected, standings page shown",
         [&] {
             beaSuma(30);
             w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
         },
         {QStringLiteral("Bea"), QStringLiteral("Ana")}},
        {"corrected back, Actualizar clicked",
         [&] {
             beaSuma(8);
             w->BtnActualizarClasificacion->click();
         },
         {QStringLiteral("Ana"), QStringLiteral("Bea")}},
        {"corrected, race list refreshed",
         [&] {
             beaSuma(30);
             w->Actualizar();
         },
         {QStringLiteral("Bea"), QStringLiteral("Ana")}},
    };
    for (const auto &p : pasos) {
        SCOPED_TRACE(p.paso);
        p.hacer();
        w->EsperarClasificacionHTML();
        EXPECT_EQ(columna(1), p.pilotos);
        const QString json = leer(carpeta.filePath(QStringLiteral("championship.json")));
        // The expected JSON array is built from the names in the list, so the file is compared
        // with the same order the window shows; the totals below come from the list's own cells.
        EXPECT_EQ(Jq(QStringLiteral("[.racers[].name]"), json),
                  QStringLiteral("[\"%1\"]").arg(p.pilotos.join(QStringLiteral("\",\""))));
        EXPECT_EQ(Jq(QStringLiteral("[.classification[].total]"), json),
                  QStringLiteral("[\"%1\"]").arg(columna(-2).join(QStringLiteral("\",\""))));
        const QString html = leer(carpeta.filePath(QStringLiteral("clasificacion.html")));
        // The driver in first place must come earlier in the page's text. The check after it makes
        // sure the name was found, since a missing one gives -1, which is less than a found
        // position.
        EXPECT_LT(html.indexOf(p.pilotos[0]), html.indexOf(p.pilotos[1]));
        EXPECT_GE(html.indexOf(p.pilotos[0]), 0);
    }
}

// The standings files are made off the window's thread: closing the window right after showing the standings
// leaves the page and championship.json written whole; a file that cannot be written is reported as the window's
// other errors are.
TEST_F(ChampionshipWindow, TheStandingsPageIsWholeWhenTheWindowClosesAndItsWriteErrorsAreShown)
{
    const auto [id, ana, bea] = LigaConDescarte();
    // The first pass closes the window with room on the disk, the second with files limited to 512
    // bytes, so that both standings files fail.
    for (const bool lleno : {false, true}) {
        auto w = Ventana(id);
        const QString pagina = QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("clasificacion.html"));
        const QString json = QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("championship.json"));
        w->EsperarClasificacionHTML();  // the files of the opening
        // The files written at the opening are removed, so that what is found later can come just
        // from showing the standings and closing.
        QFile::remove(pagina);
        QFile::remove(json);
        testsupport::ScriptedPrompt prompt;
        {
            // The limit exists in the second pass alone, and ends with the block, before the
            // results are read. The prompt is made outside the block and so keeps the messages
            // that come while the window closes.
            std::optional<testsupport::FileSizeLimit> disco;
            if (lleno)
                disco.emplace(512);
            w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
            // Closed straight after the standings are shown, with no wait from the test: a write
            // still under way has to be finished, and its error reported, by the window itself.
            w->close();
        }
        QFile f(pagina);
        if (lleno) {
            // A page that failed must not stay behind half written; no file at all is expected.
            EXPECT_FALSE(f.exists());
            // Each file of the standings that could not be written is named: the page and championship.json.
            QStringList errores;
            for (const auto &m : prompt.shown)
                errores << (m.kind == platform::PromptKind::Error ? m.text : QString());
            ASSERT_EQ(errores.size(), 2) << errores.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(errores.filter(pagina).size(), 1) << errores.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(errores.filter(QStringLiteral("championship.json")).size(), 1);
            continue;
        }
        EXPECT_TRUE(prompt.shown.isEmpty());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(f.readAll());
        EXPECT_TRUE(texto.contains(QStringLiteral("Bea")));
        EXPECT_TRUE(texto.endsWith(QStringLiteral("</body></html>\r\n")));
        // championship.json holds the standings shown, as a file written at once holds them.
        QFile j(json);
        ASSERT_TRUE(j.open(QIODevice::ReadOnly));
        // The expected text is made on the spot from the window's own championship, races and
        // standings, with the line end a written file has after it.
        EXPECT_EQ(QString::fromUtf8(j.readAll()),
                  TWebCampeonato(*datos, *w->Campeonato()).TextoJSON(w->CBClase->currentText(), w->Pruebas(), &w->Clasificacion()) +
                      QStringLiteral("\r\n"));
    }
}

// championship.json that could not be written (the old file stays) is written at the next showing of the
// standings, though nothing they come from changed.
TEST_F(ChampionshipWindow, AStandingsFileThatCouldNotBeWrittenIsWrittenAtTheNextShowing)
{
    const auto [id, ana, bea] = LigaConDescarte();
    auto w = Ventana(id);
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    w->EsperarClasificacionHTML();
    const QString json = QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("championship.json"));
    // As long as the file ends with this tail it is the old one, which is how the test tells a
    // failed write from one that succeeded.
    const QByteArray marca = "\n// club";
    const auto marcado = [&json, &marca] {
        QFile f(json);
        return f.open(QIODevice::ReadOnly) && f.readAll().endsWith(marca);
    };
    {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(marca);
    }
    {
        testsupport::ScriptedPrompt prompt;
        // 64 bytes are too few for championship.json, so its write fails. One notice is expected,
        // naming that file.
        testsupport::FileSizeLimit disco(64);
        w->BtnActualizarClasificacion->click();
        w->EsperarClasificacionHTML();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("championship.json")));
    }
    // The old content with its tail is still there, so the failed write did not damage the file it
    // was to replace.
    ASSERT_TRUE(marcado());
    testsupport::ScriptedPrompt prompt;
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagPruebas);
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    w->EsperarClasificacionHTML();
    EXPECT_TRUE(prompt.shown.isEmpty());
    // The limit has been lifted and the data are the same as before. The rewrite therefore depends
    // on the window remembering that its last attempt failed, and not on a change in the
    // standings.
    EXPECT_FALSE(marcado());
}

// The standings list looks as a list whose items carry their own background (alternate rows) and alignment
// (numbers on the right), with the discarded cells in red.
TEST_F(ChampionshipWindow, StandingsRowsAlternateTheirBackgroundAndAlignTheirColumns)
{
    // Six more drivers make eight rows, enough for both background colours to repeat.
    auto w = Ventana(LigaConOtraCarrera(6));
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    QTreeWidget *lista = w->LVClasificacion;
    ASSERT_GE(lista->topLevelItemCount(), 8);
    // Neither list is shown, so that focus and the active window play no part.
    const QImage vista = lista->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // The model to compare with is an ordinary tree, with a colour and an alignment set on its
    // cells one by one. Header, column widths and size are taken from the window's list, since a
    // difference there would change the picture for another reason.
    QTreeWidget referencia;
    referencia.setRootIsDecorated(false);
    referencia.setUniformRowHeights(true);
    referencia.setColumnCount(lista->columnCount());
    referencia.setHeaderItem(lista->headerItem()->clone());
    for (int j = 0; j < lista->columnCount(); ++j)
        referencia.setColumnWidth(j, lista->columnWidth(j));
    const auto &columnas = w->Clasificacion().Columnas();
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *origen = lista->topLevelItem(i);
        auto *item = new QTreeWidgetItem(&referencia);
        for (int j = 0; j < lista->columnCount(); ++j) {
            item->setText(j, origen->text(j));
            // The standings' own columns say how a cell is aligned; vertical centring is added, as
            // setting an alignment replaces the default as a whole.
            item->setTextAlignment(j, columnas[size_t(j)].Alineacion | Qt::AlignVCenter);
            item->setBackground(j, i % 2 == 0 ? QColor(0xF7, 0xF7, 0xFF) : QColor(0xE7, 0xE7, 0xF7));
            if (origen->foreground(j).color() == Qt::red)
                item->setForeground(j, Qt::red);
        }
    }
    referencia.resize(lista->size());
    const QImage esperada = referencia.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Pictures of unequal size could not match in any case; checking the size first tells that
    // failure apart from a difference in the drawing.
    ASSERT_EQ(vista.size(), esperada.size());
    EXPECT_TRUE(vista == esperada);
    // The sample is not blank: both row colours are there.
    QSet<QRgb> colores;
    for (int y = 0; y < vista.height(); ++y)
        for (int x = 0; x < vista.width(); ++x)
            colores.insert(vista.pixel(x, y));
    EXPECT_TRUE(colores.contains(QColor(0xF7, 0xF7, 0xFF).rgb()));
    EXPECT_TRUE(colores.contains(QColor(0xE7, 0xE7, 0xF7).rgb()));
}

// The standings list in a shown window looks, takes a click, copies and prints as a list of ordinary items made
// from the standings (a text and an id in every cell, the discarded cells red); a text set on a row later shows.
TEST_F(ChampionshipWindow, StandingsListShowsAsAListOfOrdinaryItems)
{
    auto w = Ventana(LigaConOtraCarrera(12));
    w->resize(900, 420);
    w->show();
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    QTreeWidget *lista = w->LVClasificacion;
    ASSERT_EQ(lista->topLevelItemCount(), 14);
    // What a user can see or take from the list, gathered as one value: the picture of the window,
    // the text copied from the list, the rows and red cells handed to printing, and the id of the
    // selected row.
    struct Visto {
        QImage imagen;
        QString copia;
        std::vector<QStringList> impresas;
        std::vector<std::vector<bool>> rojas;
        QVariant seleccion;
    };
    // A user's click on the third row, then what the user sees and takes.
    const auto ver = [&] {
        QCoreApplication::processEvents();  // the list lays out its rows
        const QPoint p = lista->visualItemRect(lista->topLevelItem(2)).center();
        for (QEvent::Type tipo : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            // A release event reports the buttons still held after it, hence none, while the press
            // reports the left one. Both are needed for a click as the list gets it from a mouse.
            QMouseEvent e(tipo, QPointF(p), QPointF(lista->viewport()->mapToGlobal(p)), Qt::LeftButton,
                          tipo == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(lista->viewport(), &e);
        }
        const TVistaLista vista = VistaDeLista(*lista);
        const QList<QTreeWidgetItem *> seleccion = lista->selectedItems();
        return Visto{w->grab().toImage().convertToFormat(QImage::Format_RGB32), platform::TextoListView(lista, QStringLiteral("T")),
                     vista.Filas, vista.Rojas, seleccion.size() == 1 ? seleccion[0]->data(0, Qt::UserRole) : QVariant()};
    };
    const Visto visto = ver();

    // The window's rows are replaced by plain items in the same list, so widget, size and header
    // stay the same and a difference can come just from the rows.
    lista->clear();
    const int primera = w->Clasificacion().PrimeraCelda();
    for (const auto &fila : w->Clasificacion().Filas()) {
        auto *item = new QTreeWidgetItem(lista);
        for (int j = 0; j < int(fila->Textos.size()); ++j)
            item->setText(j, fila->Textos[j]);
        item->setData(0, Qt::UserRole, fila->piloto_id);
        // `Indice` counts the race cells, not the columns of the list, so the column of the first
        // race cell is added to it.
        for (const auto &celda : fila->PuntosPorPrueba)
            if (celda.Descartada)
                item->setForeground(primera + celda.Indice, Qt::red);
    }
    const Visto esperado = ver();
    EXPECT_TRUE(visto.imagen == esperado.imagen);
    EXPECT_EQ(visto.copia, esperado.copia);
    EXPECT_EQ(visto.impresas, esperado.impresas);
    EXPECT_EQ(visto.rojas, esperado.rojas);
    EXPECT_EQ(visto.seleccion, esperado.seleccion);
    // Two empty selections would compare equal as well. This makes sure the click did select a
    // row, as the check for red cells below does for the colours.
    EXPECT_TRUE(visto.seleccion.isValid());
    EXPECT_TRUE(std::any_of(visto.rojas.begin(), visto.rojas.end(),
                            [](const std::vector<bool> &f) { return std::find(f.begin(), f.end(), true) != f.end(); }))
        << "the sample has red cells";

    // The window shows its standings again before a text is set on a row by hand. The text must
    // then be found both in the model, from which the list is drawn, and in the rows given to
    // printing.
    w->MostrarClasificacionAlDia();
    w->BtnActualizarClasificacion->click();
    lista->topLevelItem(1)->setText(1, QStringLiteral("Zoe"));
    EXPECT_EQ(lista->model()->index(1, 1).data().toString(), QStringLiteral("Zoe"));
    EXPECT_EQ(VistaDeLista(*lista).Filas[1][1], QStringLiteral("Zoe"));
}

// The language menu puts the open window into the new language and back: pages, buttons, labels, the vocabulary
// lists with the same choice, and the headings of the standings and best results, which keep their rows.
// On a 1366 x 768 screen, less its panel and the window's title bar, the window fits with every page's buttons in
// sight ("Grabar" below the settings, the standings' commands below the list), in every built-in language.
TEST_F(ChampionshipWindow, EveryPagesButtonsShowOnALaptopScreenInEveryLanguage)
{
    const auto [id, ana, bea] = LigaConDescarte();
    auto w = Ventana(id);
    // The screen less 16 pixels in width and 70 in height for frame, title bar and panel: 1350 by
    // 698.
    const QSize pantalla(1366 - 16, 768 - 70);
    w->resize(pantalla);
    w->show();
    testsupport::CambioIdioma idioma(w.get());
    for (const QString &codigo : QStringList{QStringLiteral("es")} + testsupport::BuiltInLanguages()) {
        SCOPED_TRACE(codigo.toStdString());
        idioma.Cambiar(codigo);
        QCoreApplication::processEvents();
        // Long words in some language can raise the smallest size the layout allows, and a window
        // cannot be made smaller than that. The minimum is therefore checked first, and then the
        // window is set back to the screen's size.
        const QSize minimo = w->minimumSizeHint().expandedTo(w->minimumSize());
        EXPECT_LE(minimo.width(), pantalla.width());
        EXPECT_LE(minimo.height(), pantalla.height());
        w->resize(pantalla);
        for (int pagina = 0; pagina < w->PageControl1->count(); ++pagina) {
            // A hidden tab has no page a user could reach, so its buttons do not count, nor do
            // buttons hidden on a page that is shown.
            if (!w->PageControl1->isTabVisible(pagina))
                continue;
            w->PageControl1->setCurrentIndex(pagina);
            QCoreApplication::processEvents();
            for (QPushButton *b : w->PageControl1->currentWidget()->findChildren<QPushButton *>()) {
                if (!b->isVisibleTo(w.get()))
                    continue;
                // A button's position is relative to its parent, so it is mapped to the window
                // before the two rectangles are compared. One pixel beyond the edge is enough to
                // fail.
                const QRect r(b->mapTo(w.get(), QPoint(0, 0)), b->size());
                EXPECT_TRUE(w->rect().contains(r))
                    << pagina << " " << b->objectName().toStdString() << " at " << r.y() << "+" << r.height();
            }
        }
    }
}

// The window is filled in Spanish, switched to English and back. Two lists are compared at each
// step: the words, which must change and return, and the data shown, which must stay the same.
TEST_F(ChampionshipWindow, ALanguageChangeTranslatesTheOpenWindowKeepingWhatItShows)
{
    const auto [id, ana, bea] = LigaConDescarte();
    auto w = Ventana(id);
    // Both pages are visited so that best results and standings have their rows before the switch;
    // the window then stays on the standings with Bea as the current row.
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagMejorResultado);
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    w->LVClasificacion->setCurrentItem(w->LVClasificacion->topLevelItem(1));
    w->CBFormatoCarrera->setCurrentIndex(w->CBFormatoCarrera->findData(2));
    // Samples of the different places words stand in: tabs, buttons, a group title, list entries,
    // column headings and labels. Labels are picked by their text in either language, so one left
    // untranslated would show up as a difference.
    auto textos = [&w] {
        QStringList t{w->PageControl1->tabText(0), w->PageControl1->tabText(1), w->TntButton2->text(),
                      w->BtnActualizarClasificacion->text(), w->grpTipoPuntuacionCampeonato->title(),
                      w->CBFormatoCarrera->currentText(), w->CBTipoClasificacionSeriesMangas->itemText(0),
                      w->LVClasificacion->headerItem()->text(1), w->LVResultados->headerItem()->text(1)};
        const QStringList etiquetas{QStringLiteral("Clase"), QStringLiteral("Class"), QStringLiteral("Formato de carrera"),
                                    QStringLiteral("Race format")};
        for (const QLabel *l : w->findChildren<QLabel *>())
            if (etiquetas.contains(l->text()))
                t << l->text();
        return t;
    };
    // The chosen format is compared by its data and not by its text, since the text is translated
    // while the choice has to stay the same.
    auto datosMostrados = [&w] {
        return QList<QVariant>{w->CBFormatoCarrera->currentData(), w->LVClasificacion->topLevelItemCount(),
                               w->LVClasificacion->currentItem()->text(1), w->LVResultados->topLevelItemCount(),
                               w->PageControl1->currentIndex()};
    };
    const QStringList espanol{QStringLiteral("Pruebas"), QStringLiteral("Configuracion"), QStringLiteral("&Color"),
                              QStringLiteral("&Actualizar"), QStringLiteral("Asignación de puntos"),
                              QStringLiteral("Mangas, Semifinales y Finales"), QStringLiteral("Suma"),
                              QStringLiteral("Piloto"), QStringLiteral("Piloto"), QStringLiteral("Clase"),
                              QStringLiteral("Formato de carrera")};
    ASSERT_EQ(textos(), espanol);
    const QList<QVariant> mostrados = datosMostrados();
    ASSERT_EQ(mostrados[2].toString(), QStringLiteral("Bea"));
    testsupport::CambioIdioma idioma(w.get());

    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Race meetings"), QStringLiteral("Set-up"), QStringLiteral("&Colour"),
                                     QStringLiteral("&Refresh"), QStringLiteral("Points allocation"),
                                     QStringLiteral("Heats, semifinals and finals"), QStringLiteral("Sum"),
                                     QStringLiteral("Driver"), QStringLiteral("Driver"), QStringLiteral("Class"),
                                     QStringLiteral("Race format")}));
    EXPECT_EQ(datosMostrados(), mostrados);

    idioma.Cambiar(QStringLiteral("es"));
    EXPECT_EQ(textos(), espanol);
    EXPECT_EQ(datosMostrados(), mostrados);
}

// A window opened in one language shows none of its words after a switch, also those that language gives several
// sources alike (Japanese クラス for "Clase" and "Clases", 秒 for "S" and "seg").
TEST_F(ChampionshipWindow, AWindowOpenedInAnotherLanguageSwitchesWhole)
{
    const auto [id, ana, bea] = LigaConDescarte();
    // Dutch, English and Spanish use none of these scripts, so after the switch a single such
    // character shows a text that was left in the old language.
    const QRegularExpression cjk(QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}]"));
    const struct {
        const char *abierta, *despues;
    } casos[] = {{"ja_JP", "nl_NL"}, {"zh_CN", "en_US"}, {"ja_JP", "es"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.abierta) + " -> " + c.despues);
        // The language is changed before a window exists, so the window is built with Japanese or
        // Chinese words from the start. A switch that looks for the Spanish sources among its
        // present texts would miss them.
        testsupport::CambioIdioma idioma(nullptr);
        ASSERT_TRUE(idioma.Cambiar(QString::fromLatin1(c.abierta)));
        auto w = Ventana(id);
        // Every page shown once, as a user leafing through them does.
        for (int pagina = 0; pagina < w->PageControl1->count(); ++pagina)
            w->PageControl1->setCurrentIndex(pagina);
        idioma.Cambiar(QString::fromLatin1(c.despues));
        QStringList quedan;
        for (const auto &[texto, donde] : testsupport::ShownTexts(*w))
            if (texto.contains(cjk))
                quedan << texto + QStringLiteral("  <- ") + donde;
        quedan.removeDuplicates();
        EXPECT_TRUE(quedan.isEmpty()) << quedan.join(QLatin1Char('\n')).toStdString();
        // Spanish is checked against the English catalogue: no English text stands where a Spanish one belongs.
        const QString despues = QString::fromLatin1(c.despues);
        const testsupport::LeftOvers restos(despues == QLatin1String("es") ? QStringLiteral("en_US") : despues);
        // The search by script sees Japanese and Chinese alone. This one looks for words that do
        // not belong to the new language, in whatever script they are written.
        const QStringList otros = restos.In(*w, despues);
        EXPECT_TRUE(otros.isEmpty()) << otros.join(QLatin1Char('\n')).toStdString();
    }
}

// The standings and the best results print as the manager's landscape list report, with the championship's caption,
// their headings and rows, and the discarded cells in red as the page shows them.
// The rule of equal totals is named under the standings on the page, in their print and on their web page, in the
// language of the moment.
TEST_F(ChampionshipWindow, TheTieRuleIsNamedOnScreenInPrintAndOnTheWebPage)
{
    // The text of the PDF is read with an outside tool. Where that is not installed the test is
    // skipped, not failed.
    if (!testsupport::HayPoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    testsupport::TempDir dir;
    // Set before the print command, as without a folder the print ends with no file.
    servicios.pdf.carpeta = dir.path();
    auto w = Ventana(LigaConDescarte().id);
    w->resize(1000, 700);
    w->show();
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    w->EsperarClasificacionHTML();
    const QLabel *regla = w->findChild<QLabel *>(QStringLiteral("lblDesempate"));
    ASSERT_NE(regla, nullptr);
    EXPECT_TRUE(regla->isVisible());
    EXPECT_EQ(regla->text(), QStringLiteral("Empates: decide el mejor resultado, luego el segundo mejor, y así; "
                                            "después, la prueba más reciente."));
    // Both heights are mapped to the window: the top of the label must not lie above the bottom
    // edge of the list.
    EXPECT_GE(regla->mapTo(w.get(), QPoint(0, 0)).y(),
              w->LVClasificacion->mapTo(w.get(), QPoint(0, w->LVClasificacion->height())).y())
        << "under the list";
    QFile html(QDir(w->CarpetaCampeonato()).filePath(QStringLiteral("clasificacion.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString pagina = QString::fromUtf8(html.readAll());
    // Past the last table's end, so the rule stands below the standings on the web page as well.
    EXPECT_GT(pagina.indexOf(QStringLiteral("Empates: decide el mejor resultado")), pagina.lastIndexOf(QStringLiteral("</table>")));
    w->BtnImprimirClick();
    ASSERT_EQ(servicios.pdf.ficheros.size(), 1);
    // simplified() turns line breaks into single spaces, so the sentence is found even where the
    // print wraps it.
    EXPECT_TRUE(testsupport::TextoPdf(servicios.pdf.ficheros[0]).simplified().contains(
        QStringLiteral("Empates: decide el mejor resultado, luego el segundo mejor")));

    testsupport::CambioIdioma idioma(w.get());
    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("fr_FR")));
    // The label held since the start has its text changed in place, so the same pointer is read
    // after the switch.
    EXPECT_TRUE(regla->text().startsWith(QStringLiteral("Égalités : le meilleur résultat départage"))) << regla->text().toStdString();
}

// Prints both lists to PDF and reads the files back in two ways: as text for the caption, heading
// and drivers, and as a picture for the red of the discarded cells.
TEST_F(ChampionshipWindow, PrintedStandingsAreTheListReportWithTheirRedCells)
{
    // Two tools are needed here, as the page is also turned into a picture.
    if (!testsupport::HayPoppler() || !testsupport::HayHerramienta(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "poppler-utils is not installed";
    testsupport::TempDir dir;
    servicios.pdf.carpeta = dir.path();
    auto w = Ventana(LigaConDescarte().id);
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
    ASSERT_EQ(w->LVClasificacion->topLevelItemCount(), 2);
    w->BtnImprimirClick();
    w->PageControl1->setCurrentIndex(TFrmCampeonato::PagMejorResultado);
    w->BtnImprimirResultadosClick();
    ASSERT_EQ(servicios.pdf.ficheros.size(), 2);

    // The standings have discarded cells and must show red; the best results have none, which also
    // proves that the search below does not find red everywhere.
    const struct {
        QString cabecera;
        bool rojo;
    } casos[] = {{QStringLiteral("CLASIFICACION"), true}, {QStringLiteral("RESULTADOS"), false}};
    for (int n = 0; n < 2; ++n) {
        const QString pdf = servicios.pdf.ficheros[n];
        const testsupport::InfoPdf info = testsupport::LeerInfoPdf(pdf);
        EXPECT_EQ(info.ancho, 842) << "landscape A4";
        EXPECT_EQ(info.alto, 595) << "landscape A4";
        const QString texto = testsupport::TextoPdf(pdf);
        // The names come from column 1 of the list on screen, so the print is held to the rows the
        // window shows.
        QStringList esperados{w->Campeonato()->NombreCompleto(), casos[n].cabecera};
        const QTreeWidget *lista = n == 0 ? w->LVClasificacion : w->LVResultados;
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            esperados << lista->topLevelItem(i)->text(1);
        for (const QString &esperado : esperados)
            EXPECT_TRUE(texto.contains(esperado)) << esperado.toStdString() << "\n" << texto.toStdString();
        const QImage pagina = testsupport::PaginaComoImagen(pdf, 1, 100, dir.path());
        ASSERT_FALSE(pagina.isNull());
        // The search stops at the first red pixel. The thresholds leave room for edges smoothed
        // into the white of the paper: a pixel counts with red above 200 and green and blue below
        // 80.
        bool rojo = false;
        for (int y = 0; y < pagina.height() && !rojo; ++y)
            for (int x = 0; x < pagina.width() && !rojo; ++x) {
                const QColor p = pagina.pixelColor(x, y);
                rojo = p.red() > 200 && p.green() < 80 && p.blue() < 80;
            }
        EXPECT_EQ(rojo, casos[n].rojo) << casos[n].cabecera.toStdString();
    }
}

}  // namespace
