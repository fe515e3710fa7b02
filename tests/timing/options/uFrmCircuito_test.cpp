/*
 * Tests the circuit dialog, the list of circuits and the practice history's choice of circuit
 * against a real database schema and temporary folders. Circuits are inserted through TCircuito or
 * saved by the dialog, and the results are read back with SQL, from the widgets or from the copied
 * layout files. Prompts and modal dialogs are answered by helpers that must be set up before the
 * call that opens them, since that call does not return until the dialog closes. The current
 * circuit and the data folder are globals, which the fixture puts back after each test.
 */
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"
#include "CircuitFixtures.h"

#include "CircuitPicture.h"
#include "LocaleGuard.h"
#include "ModalAnswer.h"
#include "RaceSettings.h"
#include "ScriptedPrompt.h"
#include "uCircuito.h"
#include "uCoche.h"
#include "uFrmCircuito.h"
#include "uFrmEntrenos.h"
#include "uKolvar.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

using namespace timing;
using racedatatest::SchemaDatabase;
using platform::Button;

namespace {

// Gives each test its own database, one folder for the program's data and another for the files a
// user would pick, so copies can be told from their sources.
class CircuitFormTest : public ::testing::Test {
protected:
    ~CircuitFormTest() override
    {
        // Both globals outlive the test, and the data folder would otherwise go on naming a
        // temporary folder that is about to be removed.
        IdCircuitoActual = 0;
        CarpetaDatos = carpetaAntes_;
    }

    // Saves through the same class the dialog uses and returns the new id; ids rise from 1 in
    // order of insertion, which the list tests rely on.
    int Insertar(const QString &nombre, const QString &autor, const QString &fichero = {}, double longitud = 0,
                 qint64 minimoMs = 0)
    {
        TCircuito c(db_.db(), datos_.path());
        c.Nombre = nombre;
        c.Autor = autor;
        c.FicheroOrigen = fichero;
        c.Longitud = longitud;
        // The object holds the lap time as a fraction of a day, with 86400000 ms in a day, while
        // the table stores milliseconds: 3400 is divided here and read back as 3400.
        c.MinTiempoVuelta = double(minimoMs) / 86400000.0;
        c.Guardar();
        return c.id;
    }
    std::function<void(const QString &, int)> Registro()
    {
        // Level and text are joined with a colon, so "4:" at the start of an entry checks the
        // level. The callback refers to the fixture, which outlives the forms declared in the
        // tests.
        return [this](const QString &t, int nivel) { log_ << QStringLiteral("%1:%2").arg(nivel).arg(t); };
    }

    // Initialised while the fixture is built, before a test body can change the folder.
    QString carpetaAntes_ = CarpetaDatos;
    SchemaDatabase db_;
    testsupport::TempDir datos_;
    testsupport::TempDir origen_;
    QStringList log_;
};

TEST_F(CircuitFormTest, NewCircuitIsSavedFromTheDialog)
{
    // With Spanish settings the dialog shows and reads a decimal comma, while the database must
    // still receive 12.5.
    const testsupport::LocaleGuard coma(QLocale(QLocale::Spanish, QLocale::Spain));
    TFrmCircuito d(db_.db(), datos_.path());
    // Replacing the chooser keeps a file dialog from opening; the click handler then loads the
    // design file it returns.
    d.ElegirFichero = [this] { return circuittest::SimulatorFile(origen_, QStringLiteral("OVAL.KTS"), QStringLiteral("oval.bmp")); };
    d.BtnLoadTrackSimulatorClick();
    EXPECT_EQ(d.ETrackLength->text(), QStringLiteral("4,00")) << "the path's 400 cm";
    EXPECT_FALSE(d.Imagen().isNull());
    // The apostrophe here and the quotes in the comment have to reach the table unchanged, which
    // fails if text is pasted into the SQL unescaped.
    d.ENombreCircuito->setText(QStringLiteral("O'Neil"));
    d.EAutorCircuito->setText(QStringLiteral("Ana"));
    d.ETrackLength->setText(QStringLiteral("12,5"));
    // One minute and 23.4 seconds: 60000 + 23400 = 83400 ms in the row checked below.
    d.EMinVuelta->setText(QStringLiteral("01:23.4"));
    d.MComentarios->setPlainText(QStringLiteral("a 'quoted' note"));
    d.BtnAceptarClick();
    EXPECT_EQ(d.result(), 1);
    const int id = d.Circuito().id;
    // Fatal on failure, because the id names the layout folder looked up below.
    ASSERT_GE(id, 1);
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT nombre, autor, longitud, minTiempoVuelta, comentarios FROM CIRCUITO")),
              QStringList{QStringLiteral("O'Neil|Ana|12.5|83400|a 'quoted' note")});
    // Saving copies the track and the picture that belongs to it into the circuit's own folder
    // under the data folder.
    EXPECT_TRUE(QFileInfo::exists(datos_.file(QStringLiteral("Layouts/%1/OVAL.KTS").arg(id))));
    EXPECT_TRUE(QFileInfo::exists(datos_.file(QStringLiteral("Layouts/%1/oval.bmp").arg(id))));
}

TEST_F(CircuitFormTest, MissingNameOrAuthorOrBadLengthSavesNothing)
{
    // In each case only one field is wrong. A name made of blanks counts as missing, and a length
    // that is no number is reported with the text typed.
    const struct {
        const char *nombre, *autor, *longitud, *mensaje;
    } casos[] = {{"  ", "Ana", "1", "Debe dar un nombre al circuito"},
                 {"Oval", "", "1", "Debe indicar el autor del diseño"},
                 {"Oval", "Ana", "doce", "'doce' is not a valid floating point value"}};
    for (const auto &c : casos) {
        // A new prompt recorder for each case, so exactly one message is expected every time.
        testsupport::ScriptedPrompt avisos;
        TFrmCircuito d(db_.db(), datos_.path());
        d.ENombreCircuito->setText(QString::fromUtf8(c.nombre));
        d.EAutorCircuito->setText(QString::fromUtf8(c.autor));
        d.ETrackLength->setText(QString::fromUtf8(c.longitud));
        d.BtnAceptarClick();
        ASSERT_EQ(avisos.shown.size(), 1) << c.mensaje;
        EXPECT_EQ(avisos.shown[0].text, QString::fromUtf8(c.mensaje));
        EXPECT_NE(d.result(), 1);
        EXPECT_EQ(db_.Entero(QStringLiteral("SELECT count(*) FROM CIRCUITO")), 0);
    }
}

// What the operator types over "00:00.0" is read where the mask shows it, blanks included.
TEST_F(CircuitFormTest, TheMinimumLapIsStoredAsTheMaskShowsIt)
{
    // The first two numbers select the part of "00:00.0" that is typed over. A selected place that
    // gets no digit is left blank, and the blank is no zero: "3_" seconds is 3 and not 30, and
    // "1_:__._" is one minute.
    const struct {
        int desde, largo;
        const char *tecleado, *mostrado;
        qint64 ms;
    } casos[] = {{3, 2, "3", "00:3_.0", 3000},
                 {0, 7, "1", "1_:__._", 60000},
                 {6, 1, "5", "00:00.5", 500},
                 {0, 2, "2", "2_:00.0", 120000}};
    for (const auto &c : casos) {
        // The query at the end of the loop reads a single value, so the table may hold only this
        // case's circuit.
        db_.Exec(QStringLiteral("DELETE FROM CIRCUITO"));
        TFrmCircuito d(db_.db(), datos_.path());
        d.ENombreCircuito->setText(QStringLiteral("Oval"));
        d.EAutorCircuito->setText(QStringLiteral("Ana"));
        d.ETrackLength->setText(QStringLiteral("10"));
        QLineEdit &e = *d.EMinVuelta;
        e.setSelection(c.desde, c.largo);
        e.insert(QString::fromLatin1(c.tecleado));
        // Checks the mask itself first, since the stored time is meaningful only if the field
        // shows what the case describes.
        ASSERT_EQ(e.displayText(), QString::fromLatin1(c.mostrado));
        d.BtnAceptarClick();
        EXPECT_EQ(d.result(), 1) << c.mostrado;
        EXPECT_EQ(db_.Entero(QStringLiteral("SELECT minTiempoVuelta FROM CIRCUITO")), c.ms) << c.mostrado;
    }
}

TEST_F(CircuitFormTest, LoadedCircuitShowsItsValuesAndLongLengthsReadBack)
{
    const testsupport::LocaleGuard coma(QLocale(QLocale::German, QLocale::Germany));
    const int id = Insertar(QStringLiteral("Largo"), QStringLiteral("Eva"),
                            circuittest::DesignFile(origen_, QStringLiteral("largo.rcp")), 1234.5, 3400);
    // The best lap has no parameter in Insertar, so it is written directly; 83456 ms shows as
    // 01:23.456.
    db_.Exec(QStringLiteral("UPDATE CIRCUITO SET piloto_mejor_tiempo='Leo', mejor_tiempo=83456"));
    TFrmCircuito d(db_.db(), datos_.path());
    d.EscribirLog = Registro();
    d.CargarCircuito(id);
    EXPECT_EQ(d.EMinVuelta->text(), QStringLiteral("00:03.4"));
    EXPECT_EQ(d.lCircuitoVueltaRapida->text(), QStringLiteral("Leo / 01:23.456"));
    EXPECT_FALSE(d.Imagen().isNull()) << log_.join(QLatin1Char('\n'));
    // A design without a path has length 0; the stored length shows with thousands separators.
    d.ETrackLength->setText(TextoLongitud(1234.5));
    // In German the point groups thousands and the comma marks decimals, so accepting the dialog
    // has to read this back as 1234.5 and not as 1.234.
    EXPECT_EQ(d.ETrackLength->text(), QStringLiteral("1.234,50"));
    d.BtnAceptarClick();
    EXPECT_EQ(d.result(), 1);
    // The minimum lap was not edited, so its trip through the mask as "00:03.4" must give the same
    // 3400 ms.
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT longitud, minTiempoVuelta FROM CIRCUITO")),
              QStringList{QStringLiteral("1234.5|3400")});
}

TEST_F(CircuitFormTest, UnreadableLayoutsAreLoggedAndTheDialogGoesOn)
{
    const QString roto = origen_.write(QStringLiteral("roto.kts"), "not a track\r\n");
    const QString malo = origen_.write(QStringLiteral("malo.rcp"), "nothing\r\n");
    const QString foto = origen_.write(QStringLiteral("foto.jpg"), "no picture");
    TFrmCircuito d(db_.db(), datos_.path());
    d.EscribirLog = Registro();
    // One unreadable file of each kind goes through the same dialog. The track file has a message
    // of its own; the design and the photo share the one about the layout image.
    for (const QString &f : {roto, malo, foto}) {
        d.Circuito().FicheroOrigen = f;
        d.CargarTrazado();
    }
    // Fatal, because the entries are indexed below; it also proves one log line per file.
    ASSERT_EQ(log_.size(), 3);
    EXPECT_TRUE(log_[0].startsWith(QStringLiteral("4:Error loading track \"") + roto + QStringLiteral("\": ")));
    EXPECT_TRUE(log_[1].startsWith(QStringLiteral("4:Cannot load layout image: ")));
    EXPECT_TRUE(log_[2].startsWith(QStringLiteral("4:Cannot load layout image: ")));
    EXPECT_TRUE(d.Imagen().isNull());
}

TEST_F(CircuitFormTest, TheLayoutChooserNamesEachKindOfFileOnce)
{
    TFrmCircuito d(db_.db(), datos_.path());
    testsupport::ModalAnswer dialogos;
    QStringList filtros;
    dialogos.Then([&](QDialog &dialogo) {
        // The cast relies on the chooser opening a QFileDialog, whose filters can be read only
        // while it is open. Rejecting it then makes ElegirFichero return an empty path.
        filtros = static_cast<QFileDialog &>(dialogo).nameFilters();
        dialogo.reject();
    });
    EXPECT_TRUE(d.ElegirFichero().isEmpty());
    // Each kind shows its patterns once, as the dialog lists them beside its name.
    EXPECT_EQ(filtros, (QStringList{QStringLiteral("Kolvar Track Designer Layout (*.rcp)"),
                                    QStringLiteral("Kolvar Track Simulator (*.kts)"),
                                    QStringLiteral("Image file (*.jpg *.jpeg *.bmp)")}));
}

TEST_F(CircuitFormTest, ListSortsByTitleAndShowsTimes)
{
    // Beta gets id 1 and Alfa id 2, so order by name and order by id differ and the sorting can be
    // seen in Ids.
    Insertar(QStringLiteral("Beta"), QStringLiteral("Zoe"), {}, 10, 3400);
    Insertar(QStringLiteral("Alfa"), QStringLiteral("Yan"), {}, 20, 83450);
    TFrmListaCircuitos l(db_.db(), datos_.path());
    EXPECT_EQ(l.GridCircuitos->item(0, 5)->text(), QStringLiteral("00:03.4"));
    // The grid cuts 83450 ms to tenths, but the full value is kept, as the last check of this test
    // shows.
    EXPECT_EQ(l.GridCircuitos->item(1, 5)->text(), QStringLiteral("01:23.4"));
    // The title of the column sorted by is the bold one.
    const auto negrita = [&](int c) { return l.GridCircuitos->horizontalHeaderItem(c)->font().bold(); };
    l.GridCircuitosTitleClick(1);
    EXPECT_EQ(l.Orden(), QStringLiteral("nombre ASC"));
    EXPECT_EQ(l.Nombre(), QStringLiteral("Beta")) << "the current row stays current";
    EXPECT_EQ(l.Ids(), (QList<int>{2, 1}));
    // A second click on the same title reverses the order, while a click on another title starts
    // again with ascending.
    l.GridCircuitosTitleClick(1);
    EXPECT_EQ(l.Orden(), QStringLiteral("nombre DESC"));
    EXPECT_EQ(l.Ids(), (QList<int>{1, 2}));
    l.GridCircuitosTitleClick(2);
    EXPECT_EQ(l.Orden(), QStringLiteral("autor ASC"));
    EXPECT_TRUE(negrita(2));
    EXPECT_FALSE(negrita(1));
    // Moves to Alfa by id, since the current row is still Beta after the sorting.
    ASSERT_TRUE(l.Ubicar(2));
    EXPECT_EQ(l.Longitud(), QStringLiteral("20.00"));
    EXPECT_EQ(qRound64(l.TiempoMinimoVuelta() * 86400000), 83450);
}

TEST_F(CircuitFormTest, DeletingACircuitTakesItsPracticesAndClearsTheCurrentOne)
{
    const int a = Insertar(QStringLiteral("A"), QStringLiteral("x"));
    const int b = Insertar(QStringLiteral("B"), QStringLiteral("x"));
    // Rows 1 and 3 have no prueba_id and count as practices; row 2 belongs to event 7. Deleting
    // circuit A must remove row 1 but keep row 2 with its circuit emptied, and deleting B removes
    // row 3.
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, prueba_id, circuito_id) VALUES (1, NULL, %1), "
                            "(2, 7, %1), (3, NULL, %2)").arg(a).arg(b));
    IdCircuitoActual = a;
    int recargas = 0;
    TFrmListaCircuitos l(db_.db(), datos_.path());
    l.RecargarCircuito = [&] { ++recargas; };
    {
        // The block ends this prompt script before the next one starts. Answering No must leave
        // both circuits in the list.
        testsupport::ScriptedPrompt no({Button::No});
        ASSERT_TRUE(l.Ubicar(a));
        l.EliminarClick();
        ASSERT_EQ(no.shown.size(), 1);
        EXPECT_EQ(no.shown[0].text,
                  QStringLiteral("¿Eliminar el circuito \"A\"?. Todo los registros de entrenamiento se perderán."));
        EXPECT_EQ(l.Ids().size(), 2);
    }
    // Two answers, one for each of the deletions that follow.
    testsupport::ScriptedPrompt si({Button::Yes, Button::Yes});
    // B goes first because it is not the current circuit: the current id must stay and the reload
    // callback must not run. Deleting A then sets the id to 0 and calls it once.
    ASSERT_TRUE(l.Ubicar(b));
    l.EliminarClick();
    EXPECT_EQ(IdCircuitoActual, a) << "another circuit leaves the current one";
    EXPECT_EQ(recargas, 0);
    ASSERT_TRUE(l.Ubicar(a));
    l.EliminarClick();
    EXPECT_EQ(IdCircuitoActual, 0);
    EXPECT_EQ(recargas, 1);
    EXPECT_TRUE(l.Ids().isEmpty());
    EXPECT_EQ(db_.Filas(QStringLiteral("SELECT carrera_id, circuito_id FROM CARRERA ORDER BY carrera_id")),
              QStringList{QStringLiteral("2|NULL")});
    EXPECT_TRUE(l.VistaPrevia().isNull()) << "an empty table shows an empty preview";
    EXPECT_TRUE(l.MComentarios->toPlainText().isEmpty());
}

TEST_F(CircuitFormTest, ListPreviewsTheCurrentCircuitAndEditsIt)
{
    const int id = Insertar(QStringLiteral("Oval"), QStringLiteral("Ana"),
                            circuittest::SimulatorFile(origen_, QStringLiteral("oval.kts"), QStringLiteral("oval.bmp")));
    db_.Exec(QStringLiteral("UPDATE CIRCUITO SET comentarios='fast'"));
    TFrmListaCircuitos l(db_.db(), datos_.path());
    // The cell click is what fills the preview and the comments from the current row.
    l.GridCircuitosCellClick();
    EXPECT_EQ(l.Id(), id);
    EXPECT_TRUE(l.EsSimulador());
    EXPECT_FALSE(l.VistaPrevia().isNull());
    EXPECT_EQ(l.MComentarios->toPlainText(), QStringLiteral("fast"));

    testsupport::ModalAnswer respuesta;
    // Set up before PropiedadesClick, which opens the dialog and waits. The controls are found by
    // object name, so renaming them breaks this test.
    respuesta.Then([](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("ENombreCircuito"))->setText(QStringLiteral("Oval 2"));
        d.findChild<QAbstractButton *>(QStringLiteral("BtnAceptar"))->click();
    });
    l.PropiedadesClick();
    // The list shows the new name without being reopened and stays on the same circuit.
    EXPECT_EQ(l.Nombre(), QStringLiteral("Oval 2"));
    EXPECT_EQ(l.Id(), id);
}

TEST_F(CircuitFormTest, PracticeHistoryChangesItsCircuitFromTheList)
{
    const int uno = Insertar(QStringLiteral("Uno"), QStringLiteral("x"));
    const int dos = Insertar(QStringLiteral("Dos"), QStringLiteral("x"));
    // The only practice of pilot 5 is on Dos, so the history opened for Uno has to start empty.
    db_.Exec(QStringLiteral("INSERT INTO CARRERA (carrera_id, circuito_id, piloto_id, fecha) VALUES (1, %1, 5, 45000)")
                 .arg(dos));
    db_.Exec(QStringLiteral("INSERT INTO RESULTADO_ENTRENAMIENTO (carrera_id, piloto_id, duracion, vueltas, "
                            "tiempo_total, tiempo_mejor, vuelta_mejor, tiempo_medio, desviacionStd, fecha, enviado) "
                            "VALUES (1, 5, 0.00347222222222222, 12, 300000, 14000, 3, 15000, 1500, 45000.1, 'N')"));
    // The practice window is given a database but no data folder, so the global one has to point
    // to the test's folder.
    CarpetaDatos = datos_.path();
    TCoche coche;
    coche.IdPiloto = 5;
    coche.Nombre = QStringLiteral("Ana");
    TFrmEntrenos ventana(db_.db());
    ventana.CargarEntrenosPiloto(coche, {uno, QStringLiteral("Uno"), {}});
    EXPECT_TRUE(ventana.Filas().isEmpty());
    testsupport::ModalAnswer respuesta;
    respuesta.Then([&](QDialog &d) {
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("GridCircuitos"));
        // The list has to open on the circuit the history is showing. Row 1 is then Dos, the
        // second circuit inserted.
        EXPECT_EQ(grid->item(grid->currentRow(), 0)->text(), QString::number(uno));
        grid->setCurrentCell(1, 0);
        d.findChild<QAbstractButton *>(QStringLiteral("BtnSeleccionar"))->click();
    });
    // The double click opens the list and returns after the selection; the history must then have
    // reloaded for the new circuit and show its one practice.
    ventana.imgTrackDblClick();
    EXPECT_EQ(ventana.IdCircuito(), dos);
    EXPECT_EQ(ventana.lCircuito->text(), QStringLiteral("Dos"));
    EXPECT_EQ(ventana.Filas().size(), 1);
}

}  // namespace
