/*
 * Drives the race window's entry list and heat generation through its widgets and handlers, then
 * compares what the window shows with what the database holds. A test builds a race and its
 * entries with the fixture, opens a window on them, acts by click, key press or handler call, and
 * reads the outcome back by SQL or from the trees. Data changed by SQL must be written before the
 * window opens or be followed by a reload, since an open window shows what it last read. Scripted
 * prompts answer the questions, and the services object stands in for the dialogs. Two
 * program-wide switches outlive a window, so the tests that set them put them back.
 */
#include "PruebaTestSupport.h"
#include "CambioIdioma.h"
#include "WidgetHelpers.h"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <string_view>

namespace {

using manager::TFrmPrueba;
using manager::TInscripcion;
using platform::Button;
using testsupport::ScriptedPrompt;

// Entradas gives falling rankings and the list opens with the highest first, so row i is entry
// e[i] until a test sorts or filters. The tests here rely on that when they pick rows by position.
class InscripcionesTest : public testsupport::PruebaVentana {
protected:
    // Reads the seat from the heat row in the database, not from the entry object: objects loaded
    // before an action do not see what the window wrote. The stage defaults to 1, the qualifying
    // heats.
    int Slot(int inscripcionId, int etapa = 1) const
    {
        return Valor(QStringLiteral("SELECT dorsal FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=:s"),
                     {{QStringLiteral(":i"), inscripcionId}, {QStringLiteral(":s"), etapa}})
            .toInt();
    }
    // Makes the selection exactly the given rows. They are display positions counted from 0, not
    // entry ids, and each must exist because topLevelItem gives null outside the list.
    void Seleccionar(TFrmPrueba &v, const QList<int> &filas)
    {
        // Without this, rows left selected by an earlier step would be acted on too.
        v.LVInscripcion->clearSelection();
        for (int f : filas)
            v.LVInscripcion->topLevelItem(f)->setSelected(true);
    }
    // Sends only the key press. The text and the key code are passed separately, so a test gives
    // both and the handler may look at either one.
    static void Tecla(QWidget *w, const QString &texto, int tecla = 0)
    {
        // sendEvent delivers before it returns, so the event can live on the stack and the caller
        // can check the effect on its next line.
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &e);
    }
};

// Showing the race again leaves the entry list as it is while its entries were not read again: the operator keeps
// the row he is on. Entries read again make the list rebuild, with what they hold now.
TEST_F(InscripcionesTest, ARedisplayRebuildsTheEntryListOnlyWhenItsEntriesWereRead)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 4, QStringLiteral("Ana"));
    auto v = Ventana(p->prueba_id);
    // The item's address serves as the mark of a rebuild: the same pointer at the same row means
    // that the list was not filled again.
    QTreeWidgetItem *fila = v->LVInscripcion->topLevelItem(2);
    v->LVInscripcion->setCurrentItem(fila);
    v->MostrarDeNuevo();
    EXPECT_EQ(v->LVInscripcion->currentItem(), fila);
    EXPECT_EQ(v->LVInscripcion->topLevelItem(2), fila);

    // This change goes past the window. Only Recargar brings it into the loaded results, and only
    // the redisplay after that puts it in the list.
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre='Eva' WHERE piloto_id=:p"), {{QStringLiteral(":p"), e[1]->piloto_id}});
    v->Resultados().Recargar();
    v->MostrarDeNuevo();
    EXPECT_EQ(Columna(v->LVInscripcion, 3).at(1), QStringLiteral("Eva"));
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 4);
}

// Follows one window through its display, search, filter, page change and order switch. The steps
// build on each other, so a new one belongs where the list is in the state it expects.
TEST_F(InscripcionesTest, TheListShowsEveryEntryByRankingAndSearches)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 3, QStringLiteral("Ana"));
    // Clears the nick in the object alone; e[1] is not saved afterwards, so the database keeps
    // what the next statement writes.
    e[1]->nick = QString();
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre='Luis Pérez', nick='Lucho', club='Rayo' WHERE piloto_id=:p"),
                      {{QStringLiteral(":p"), e[1]->piloto_id}});
    e[2]->frecuencia = 27;
    e[2]->f3 = 40;
    e[2]->transponder_alias = QStringLiteral("Rojo");
    e[2]->Grabar(db());
    auto v = Ventana(p->prueba_id);
    EXPECT_EQ(v->PageControl1->tabText(1), QStringLiteral("Inscripciones (3)"));
    EXPECT_EQ(Columna(v->LVInscripcion, 3), (QStringList{QStringLiteral("Ana 01"), QStringLiteral("Luis Pérez"), QStringLiteral("Ana 03")}));
    // Column 6 is the ranking: three entries get 3, 2, 1, and the highest comes first.
    EXPECT_EQ(Columna(v->LVInscripcion, 6), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
    // The third row is the entry with ranking 1, e[2], whose changed fields were saved above. Its
    // alias takes the place of the transponder number in column 4.
    const QTreeWidgetItem *tercera = v->LVInscripcion->topLevelItem(2);
    EXPECT_EQ(tercera->text(0), QString::number(e[2]->inscripcion_id));
    EXPECT_EQ(tercera->text(4), QStringLiteral("Rojo"));
    EXPECT_EQ(tercera->text(14), QStringLiteral("27"));
    EXPECT_EQ(tercera->text(17), QStringLiteral("40"));
    EXPECT_EQ(v->LVInscripcion->topLevelItem(1)->text(5), QStringLiteral("Rayo"));
    EXPECT_TRUE(v->LVInscripcion->isColumnHidden(11)) << "the championship groups no drivers";
    const QHeaderView *cabecera = v->LVInscripcion->header();
    // A hidden section has no width, so column 12 must start where column 10 ends. This also fails
    // if column 11 were moved elsewhere in the header.
    EXPECT_EQ(cabecera->sectionPosition(12), cabecera->sectionPosition(10) + cabecera->sectionSize(10)) << "no gap is left for it";
    // Alternating rows; a name holding the search is painted.
    EXPECT_NE(v->LVInscripcion->topLevelItem(0)->background(0), v->LVInscripcion->topLevelItem(1)->background(0));
    // Capitals are typed on purpose: "ANA" must find "Ana 01" and "Ana 03". The search alone only
    // paints the matches, so all three rows stay.
    v->EBuscar->setText(QStringLiteral("ANA"));
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 3);
    EXPECT_EQ(v->LVInscripcion->topLevelItem(0)->background(3).color(), QColor(0x27, 0xD8, 0xF7));
    EXPECT_EQ(v->LVInscripcion->topLevelItem(2)->background(3).color(), QColor(0x27, 0xD8, 0xF7));
    EXPECT_NE(v->LVInscripcion->topLevelItem(1)->background(3).color(), QColor(0x27, 0xD8, 0xF7));
    // The box turns the painting into a filter. Its caption counts the matches, 2 here, and goes
    // back to 3 once the search is empty because an empty search matches everybody.
    v->ChkMostrarCoincidencias->setChecked(true);
    EXPECT_EQ(Columna(v->LVInscripcion, 3), (QStringList{QStringLiteral("Ana 01"), QStringLiteral("Ana 03")}));
    EXPECT_EQ(v->ChkMostrarCoincidencias->text(), QStringLiteral("Mostrar solo coincidencias (2)"));
    v->EBuscar->clear();
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 3);
    EXPECT_EQ(v->ChkMostrarCoincidencias->text(), QStringLiteral("Mostrar solo coincidencias (3)"));
    // The page shows the driver with his nick once it is entered.
    v->PageControl1->setCurrentIndex(2);
    // The window opened with the name alone, so page 1 has to be left and entered again before the
    // nick appears.
    v->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(v->LVInscripcion->topLevelItem(1)->text(3), QStringLiteral("Luis Pérez (Lucho)"));
    // The ascending switch turns the order round and is kept for the program.
    v->ChkRankingAscendente->click();
    EXPECT_TRUE(manager::RankingAscendente);
    EXPECT_EQ(Columna(v->LVInscripcion, 6), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // The second click also restores the program-wide switch; left on, it would turn the first
    // list order of later tests in the same process.
    v->ChkRankingAscendente->click();
    EXPECT_FALSE(manager::RankingAscendente);
}

// Which columns sort as numbers is part of the contract: ranking (6) and column 16 do, column 17
// sorts as text. The same figures go into both f2 and f3 to show the difference.
TEST_F(InscripcionesTest, ColumnsSortAsNumbersOrTextsAndASecondClickTurnsTheOrderRound)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 3);
    // The values tell the two orders apart. As numbers 9, 10, 2 sort to 2, 9, 10, but as texts to
    // 10, 2, 9; likewise 5, 40, 300 as texts would begin with 300.
    const int f2[] = {9, 10, 2}, f3[] = {9, 10, 2}, ranking[] = {5, 40, 300};
    for (int i = 0; i < 3; ++i) {
        e[i]->f2 = f2[i];
        e[i]->f3 = f3[i];
        e[i]->ranking = ranking[i];
        e[i]->Grabar(db());
    }
    auto v = Ventana(p->prueba_id);
    struct Caso {
        int columna;
        QStringList esperado;
    } casos[] = {
        {6, {QStringLiteral("5"), QStringLiteral("40"), QStringLiteral("300")}},
        {6, {QStringLiteral("300"), QStringLiteral("40"), QStringLiteral("5")}},
        {16, {QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("10")}},
        {17, {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("9")}},
        {17, {QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("10")}},
    };
    // The cases share one window and their order matters. A first click on a column sorts it
    // upwards and a click on that same column again turns it, so the second case for 6 and for 17
    // depends on the one before it.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.columna);
        // Emitting the header's signal takes the path of a mouse click without needing a position
        // on the screen.
        emit v->LVInscripcion->header()->sectionClicked(c.columna);
        EXPECT_EQ(Columna(v->LVInscripcion, c.columna), c.esperado);
    }
    // The order stays when the list is filtered again.
    v->EBuscar->setText(QStringLiteral("Piloto"));
    // "Piloto" is in all three names, so the filter drops no row and just the kept order is
    // tested: column 17 is still descending as text.
    EXPECT_EQ(Columna(v->LVInscripcion, 17), (QStringList{QStringLiteral("9"), QStringLiteral("2"), QStringLiteral("10")}));
}

// Checks that deletion takes the heat rows and results of an entry with it, and that the seats
// left in each heat close up from 1.
TEST_F(InscripcionesTest, DeletingSelectedEntriesRenumbersTheSlotsOfTheirHeats)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 6);
    for (int i = 0; i < 6; ++i) {
        // Entries 1 to 3 go to heat 1 and 4 to 6 to heat 2, with seats 1, 2, 3 in each.
        e[i]->SetManga(1, i < 3 ? 1 : 2);
        e[i]->SetSlot(1, i % 3 + 1);
        e[i]->Grabar(db());
    }
    // Gives the first entry a result, so that the deletion has a dependent row to remove.
    Resultado(e[0]->inscripcion_id, 0, 1, 1, 1);
    auto v = Ventana(p->prueba_id);
    // Rows 0 and 4 are entries 1 and 5: the first seat of heat 1 and the middle seat of heat 2, so
    // both a shift and a gap have to be closed.
    Seleccionar(*v, {0, 4});
    {
        ScriptedPrompt avisos{Button::No};
        v->BtnBorrarClick();
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("¿Desea eliminar todas las inscripciones seleccionadas?"));
    }
    // Answering No must leave all six entries.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")), 6);
    {
        ScriptedPrompt avisos{Button::Yes};
        Seleccionar(*v, {0, 4});
        // The period key is a second way to the same deletion and must ask just as the button
        // does, once for the whole selection and not once per row.
        Tecla(v->LVInscripcion, QStringLiteral("."), Qt::Key_Period);
        EXPECT_EQ(avisos.shown.size(), 1);
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")), 4);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i"),
                    {{QStringLiteral(":i"), e[4]->inscripcion_id}}),
              0);
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 4);
    EXPECT_EQ(v->PageControl1->tabText(1), QStringLiteral("Inscripciones (4)"));
    // Heat A kept entries 2 and 3, heat B entries 4 and 6: each numbered 1, 2 again.
    const QList<int> asientos = {Slot(e[1]->inscripcion_id), Slot(e[2]->inscripcion_id), Slot(e[3]->inscripcion_id), Slot(e[5]->inscripcion_id)};
    // Heat 1 is left with seats 2 and 3, heat 2 with 1 and 3; both must come out as 1, 2.
    EXPECT_EQ(asientos, (QList<int>{1, 2, 1, 2}));
}

// The services object plays the entry dialog: its editar callback changes the entry as an operator
// would, and the window then saves it and brings the rest of the heat into line.
TEST_F(InscripcionesTest, EditingAnEntryMovesTheOthersOfItsHeat)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 4);
    for (int i = 0; i < 4; ++i) {
        e[i]->SetManga(1, 1);
        e[i]->SetSlot(1, i + 1);
        e[i]->Grabar(db());
    }
    auto v = Ventana(p->prueba_id);
    EXPECT_FALSE(v->BtnPropiedades->isEnabled()) << "no entry dialog yet";
    // The window offers a command only if its service is available. FijarServicios has to be
    // called after this list changes, as it is what makes the button enabled here.
    servicios.disponibles = {int(manager::TServicioPrueba::DialogoInscripcion)};
    v->FijarServicios(&servicios);
    EXPECT_TRUE(v->BtnPropiedades->isEnabled());
    // The fourth entry moves to slot 2: the second and third make room.
    servicios.editar = [](TInscripcion &x) { x.SetSlot(1, 2); };
    Seleccionar(*v, {3});
    v->BtnPropiedadesClick();
    EXPECT_EQ(servicios.dialogos, 1);
    // The edited entry's driver is saved as well, once, and no other driver of the heat is.
    EXPECT_EQ(servicios.pilotosGrabados, QList<int>{e[3]->piloto_id});
    const QList<int> asientos = {Slot(e[0]->inscripcion_id), Slot(e[1]->inscripcion_id), Slot(e[2]->inscripcion_id), Slot(e[3]->inscripcion_id)};
    // Seats 1, 2, 3, 4 with the fourth moved to 2: the entry in 2 goes to 3, the one in 3 to 4,
    // and seat 1 is not touched.
    EXPECT_EQ(asientos, (QList<int>{1, 3, 4, 2}));
    // A new transponder and frequencies: the heat's frequencies are chosen again.
    servicios.editar = [](TInscripcion &x) {
        x.transponder = QStringLiteral("777");
        x.f1 = 40;
    };
    // Set together with the new transponder, as the dialog's report that it was changed.
    servicios.cambioTransponder = true;
    Seleccionar(*v, {0});
    // Return opens the same dialog for the selected row as the button does.
    Tecla(v->LVInscripcion, QStringLiteral("\r"), Qt::Key_Return);
    EXPECT_EQ(Valor(QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                    {{QStringLiteral(":i"), e[0]->inscripcion_id}})
                  .toString(),
              QStringLiteral("777"));
    // Only f1 was set to 40, so a frecuencia of 40 shows that the working frequency was chosen
    // anew from the entry's own frequencies.
    EXPECT_EQ(Valor(QStringLiteral("SELECT frecuencia FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                    {{QStringLiteral(":i"), e[0]->inscripcion_id}})
                  .toInt(),
              40);
    EXPECT_EQ(v->LVInscripcion->topLevelItem(0)->text(4), QStringLiteral("777"));
    // Cancel changes nothing.
    servicios.editar = {};
    v->BtnPropiedadesClick();
    EXPECT_EQ(Slot(e[0]->inscripcion_id), 1);
}

// Enters drivers through the register by toolbar action and by key, then checks that a closed race
// refuses before the register is reached.
TEST_F(InscripcionesTest, TheRegisterEntersDriversUnlessTheRaceIsClosed)
{
    auto p = Carrera(QStringLiteral("Open"));
    auto v = Ventana(p->prueba_id);
    EXPECT_FALSE(v->BtnInscribir->isEnabled());
    servicios.disponibles = {int(manager::TServicioPrueba::InscribirPilotos)};
    // Stands in for the register: each call enters one new driver. The running count goes into the
    // name to tell the drivers apart.
    servicios.inscribir = [this](manager::TPrueba &prueba) {
        Inscribir(prueba.prueba_id, Piloto(QStringLiteral("Nuevo %1").arg(servicios.inscripciones)), 1, 0, 0);
        return true;
    };
    v->FijarServicios(&servicios);
    EXPECT_TRUE(v->BtnInscribir->isEnabled());
    v->BtnInscribir->trigger();
    Tecla(v->LVInscripcion, QStringLiteral("-"), Qt::Key_Minus);
    EXPECT_EQ(servicios.inscripciones, 2);
    EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), 2);
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET cerrada=1"));
    // A second window is opened because the race was closed by SQL, which the first window has not
    // read.
    auto cerrada = Ventana(p->prueba_id);
    ScriptedPrompt avisos;
    // Calling the handler directly tests the refusal inside it, whatever state the button is in.
    cerrada->BtnInscribirClick();
    ASSERT_EQ(avisos.shown.size(), 1);
    EXPECT_EQ(avisos.shown.first().text, QStringLiteral("La prueba ha finalizado. No se puede modificar la configuracion"));
    // The count is still 2 from the two calls above, so the register was not opened for the closed
    // race.
    EXPECT_EQ(servicios.inscripciones, 2);
}

// The number of heats is the entries divided by the heat size, rounded up. The entries are then
// spread evenly and the later heats take the remainder: 13 by 6 gives 3 heats of 4, 4 and 5; 7 by
// 2 gives 4 heats of 1, 2, 2 and 2. A size of 0 or a text that is no number falls back to a usable
// size: the 2 heats for 9 entries fit any size from 5 to 8.
TEST_F(InscripcionesTest, GenerarMangasDealsTheListIntoHeatsOfBalancedSize)
{
    struct Caso {
        int entradas;
        const char *porManga;
        QStringList mangas;
    } casos[] = {
        {13, "6", {QStringLiteral("Manga A (4)"), QStringLiteral("Manga B (4)"), QStringLiteral("Manga C (5)")}},
        {12, "6", {QStringLiteral("Manga A (6)"), QStringLiteral("Manga B (6)")}},
        {5, "8", {QStringLiteral("Manga A (5)")}},
        {7, "2", {QStringLiteral("Manga A (1)"), QStringLiteral("Manga B (2)"), QStringLiteral("Manga C (2)"), QStringLiteral("Manga D (2)")}},
        {9, "0", {QStringLiteral("Manga A (4)"), QStringLiteral("Manga B (5)")}},
        {9, "x", {QStringLiteral("Manga A (4)"), QStringLiteral("Manga B (5)")}},
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.porManga);
        // The races of all cases stay in one database, so each gets its own race name and driver
        // prefix.
        auto p = Carrera(QStringLiteral("Open %1").arg(++n));
        const auto e = Entradas(p->prueba_id, c.entradas, QStringLiteral("P%1").arg(n));
        auto v = Ventana(p->prueba_id);
        v->EPilotosSerie->setText(QString::fromLatin1(c.porManga));
        ScriptedPrompt avisos;
        v->BtnDistribuirClick();
        EXPECT_TRUE(avisos.shown.isEmpty()) << "the first distribution erases nothing";
        // Generating leads the operator to the heats page with the node of the new heats selected.
        EXPECT_EQ(v->PageControl1->currentIndex(), 2);
        QTreeWidgetItem *mangas = v->TVCarreras->topLevelItem(1);
        EXPECT_EQ(v->TVCarreras->currentItem(), mangas);
        EXPECT_EQ(Hijos(mangas), c.mangas);
        // The list's order (ranking) is the dealing order: the first entries go to heat A.
        EXPECT_EQ(e[0]->inscripcion_id, v->Resultados().MangasEtapa[1].front()->Inscripciones.front()->inscripcion_id);
        EXPECT_EQ(Columna(v->LVInscripcion, 7).first(), QStringLiteral("1"));
        // Column 7 is the heat number. The list runs in dealing order, so its last row must be in
        // the last heat, for example 3 for the 13 entries.
        EXPECT_EQ(Columna(v->LVInscripcion, 7).last(), QString::number(c.mangas.size()));
    }
    // 13 entries, 6 per heat: entries 1-4 in heat A.
    const int primera = int(Count(QStringLiteral("SELECT MIN(prueba_id) FROM PRUEBA")));
    // Rankings run from 13 down to 1, so those of 10 or more are the top four: 13, 12, 11 and 10.
    // Heat A holds four entries, so a count of 4 means it holds exactly these.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA i JOIN INSCRIPCION_MANGA m ON "
                                   "m.inscripcion_id=i.inscripcion_id WHERE i.prueba_id=:p AND m.clasificatoria=1 AND m.manga=1 "
                                   "AND i.ranking>=10"),
                    {{QStringLiteral(":p"), primera}}),
              4);
}

// Prepares a race that has a heat, a final and results, then generates with pre-qualifying
// switched on. No must keep it all; Yes must clear it and deal pre-qualifying heats only.
TEST_F(InscripcionesTest, GenerationWipesWhatWasRacedAndPreQualifyingHeatsComeFirst)
{
    auto p = Carrera(QStringLiteral("Open"));
    // Written before the window opens, since the window takes the state of its pre-qualifying box
    // from the race.
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET hay_entrenamiento=1"));
    const auto e = Entradas(p->prueba_id, 5);
    e[0]->SetManga(1, 1);
    e[0]->Grabar(db());
    e[0]->final = 1;
    e[0]->Grabar(db());
    e[0]->InsertarFinal(db(), 1, 0, 1);
    // One result in each of two different race types, so that the wipe is seen to go beyond a
    // single type.
    Resultado(e[0]->inscripcion_id, 0, 1, 1, 1);
    Resultado(e[0]->inscripcion_id, 1, 1, 1, 1);
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(v->ChkEntreno->isChecked());
    // Pre-qualifying has a heat size of its own. Five entries by 3 make two heats, of 2 and 3, as
    // the larger comes last.
    v->EPilotosSeriePremanga->setText(QStringLiteral("3"));
    {
        ScriptedPrompt avisos{Button::No};
        v->BtnDistribuirClick();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 2);
    {
        ScriptedPrompt avisos{Button::Yes};
        v->BtnDistribuirClick();
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM RESULTADO_CARRERA")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_FINAL")), 0);
    // With pre-qualifying on, the qualifying heats stay empty: no entry may keep a heat number in
    // stage 1.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE clasificatoria=1 AND manga>0")), 0);
    // Index 0 of MangasEtapa holds the pre-qualifying heats and index 1 the qualifying ones; the
    // two top nodes of the tree follow the same order.
    ASSERT_EQ(v->Resultados().MangasEtapa[0].size(), 2u);
    EXPECT_EQ(v->Resultados().MangasEtapa[0].front()->tipo_carrera, 4);
    QTreeWidgetItem *premangas = v->TVCarreras->topLevelItem(0);
    EXPECT_EQ(v->TVCarreras->currentItem(), premangas);
    EXPECT_EQ(Hijos(premangas), (QStringList{QStringLiteral("Preclasificatoria A (2)"), QStringLiteral("Preclasificatoria B (3)")}));
    // The runs of the new heats have rows; those of the wiped heats went.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA WHERE tipo_carrera=4")), 2 * p->num_series_por_premanga);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CARRERA WHERE tipo_carrera<>4")), 0);
}

// "Generar Mangas" warns that raced data goes only when the race holds some: heats dealt, a final, a run or a
// result. Answered No, all of it stays.
TEST_F(InscripcionesTest, GenerarMangasAsksOnlyWhenItWouldEraseSomething)
{
    const QString pregunta = QStringLiteral("¿Desea reiniciar la distribución de pilotos?. Se eliminará TODA la información de "
                                            "cualquier carrera disputada");
    // Each case but the first adds a single kind of raced data, so a kind left out of the window's
    // check makes its own case fail.
    struct Caso {
        const char *hay;
        std::function<void(int prueba, manager::TInscripcion &)> preparar;
    } casos[] = {
        {"nothing", [](int, manager::TInscripcion &) {}},
        {"a heat", [this](int, manager::TInscripcion &e) {
             e.SetManga(1, 1);
             e.Grabar(db());
         }},
        {"a final", [this](int, manager::TInscripcion &e) { e.InsertarFinal(db(), 1, 0, 1); }},
        {"a run", [this](int prueba, manager::TInscripcion &) {
             platform::SqlExec(db(), QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera) VALUES (:p, 0)"),
                               {{QStringLiteral(":p"), prueba}});
         }},
        {"a result", [this](int, manager::TInscripcion &e) { Resultado(e.inscripcion_id, 0, 1, 1, 1); }},
    };
    // Finals, runs, results and heats dealt of a race.
    const auto estado = [&](int prueba) {
        // Joins four counts into one text so that a single comparison covers them; one result
        // alone reads 0/0/1/0. Each count is limited to the given race because the races of
        // earlier cases are still in the database.
        return Valor(QStringLiteral("SELECT (SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE prueba_id=:p) || '/' || "
                                    "(SELECT COUNT(*) FROM CARRERA WHERE prueba_id=:p) || '/' || (SELECT COUNT(*) FROM "
                                    "RESULTADO_CARRERA r JOIN INSCRIPCION_PRUEBA i ON i.inscripcion_id=r.inscripcion_id WHERE "
                                    "i.prueba_id=:p) || '/' || (SELECT COUNT(*) FROM INSCRIPCION_MANGA m JOIN INSCRIPCION_PRUEBA i "
                                    "ON i.inscripcion_id=m.inscripcion_id WHERE i.prueba_id=:p AND m.manga>0)"),
                     {{QStringLiteral(":p"), prueba}})
            .toString();
    };
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.hay);
        auto p = Carrera(QStringLiteral("Open %1").arg(++n));
        const auto e = Entradas(p->prueba_id, 4, QStringLiteral("P%1").arg(n));
        c.preparar(p->prueba_id, *e[0]);
        const bool borraria = std::string_view(c.hay) != "nothing";
        auto v = Ventana(p->prueba_id);
        // Taken with the window already open, so that the comparison covers just what happens
        // around the answer No.
        const QString guardado = estado(p->prueba_id);
        {
            ScriptedPrompt avisos{Button::No};
            v->BtnDistribuirClick();
            // The No stays unused in the case without raced data: no question comes and the heats
            // are dealt at once.
            ASSERT_EQ(avisos.shown.size(), borraria ? 1 : 0);
            if (borraria) {
                EXPECT_EQ(avisos.shown.first().text, pregunta);
            }
        }
        if (borraria) {
            EXPECT_EQ(estado(p->prueba_id), guardado) << "kept after No";
        } else {
            // Four entries fit in one heat, so one heat is proof that the dealing took place.
            EXPECT_EQ(v->Resultados().MangasEtapa[1].size(), 1u) << "dealt without a question";
        }
    }
}

// In slot mode column 4, otherwise the transponder, shows the seat in the heat. Five entries by 3
// make heats of 2 and 3, hence 1, 2 and then 1, 2, 3.
TEST_F(InscripcionesTest, InSlotModeTheLaneIsTheSeat)
{
    auto p = Carrera(QStringLiteral("Open"));
    Entradas(p->prueba_id, 5);
    // This switch belongs to the program and not to the window. It is set before the window is
    // built and stays on through the dealing.
    manager::ModoSlotActivo = true;
    auto v = Ventana(p->prueba_id);
    v->EPilotosSerie->setText(QStringLiteral("3"));
    {
        ScriptedPrompt avisos{Button::Yes};
        v->BtnDistribuirClick();
    }
    // Switched off ahead of the check, so that the tests that follow do not start in slot mode.
    manager::ModoSlotActivo = false;
    EXPECT_EQ(Columna(v->LVInscripcion, 4), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"),
                                                          QStringLiteral("2"), QStringLiteral("3")}));
}

// The items of the results menu depend on the tree node: a heat offers moving a driver and opening
// his entry, a run offers the result items.
TEST_F(InscripcionesTest, TheResultsMenuFollowsTheViewAndOpensTheEntryOfARow)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 3);
    for (int i = 0; i < 3; ++i) {
        e[i]->SetManga(1, 1);
        e[i]->SetSlot(1, i + 1);
        e[i]->Grabar(db());
    }
    auto v = Ventana(p->prueba_id);
    servicios.disponibles = {int(manager::TServicioPrueba::DialogoInscripcion)};
    v->FijarServicios(&servicios);
    v->PageControl1->setCurrentIndex(2);
    // The second top node holds the qualifying heats; its first child is heat A, and the children
    // of a heat are its runs.
    QTreeWidgetItem *manga = v->TVCarreras->topLevelItem(1)->child(0);
    v->TVCarreras->setCurrentItem(manga);
    ASSERT_EQ(v->LVDetalle->topLevelItemCount(), 3);
    v->LVDetalle->setCurrentItem(v->LVDetalle->topLevelItem(1));
    // Called directly, since this handler sets which items are shown and enabled; without it the
    // checks would see the state from before the selection.
    v->PopupCarreraPopup();
    auto accion = [&](const char *n) { return v->findChild<QAction *>(QString::fromLatin1(n)); };
    EXPECT_TRUE(accion("Pasaramanga1")->isVisible());
    EXPECT_TRUE(accion("Pasaramanga1")->isEnabled());
    EXPECT_FALSE(accion("Editarresultado1")->isVisible());
    EXPECT_FALSE(accion("Web1")->isVisible());
    EXPECT_TRUE(accion("DetallesInscripcin1")->isVisible());
    ASSERT_TRUE(accion("DetallesInscripcin1")->isEnabled());
    // "&Ver Inscripción" edits the row's entry; the heat stays selected.
    servicios.editar = [](TInscripcion &x) { x.transponder = QStringLiteral("555"); };
    accion("DetallesInscripcin1")->trigger();
    EXPECT_EQ(servicios.dialogos, 1);
    EXPECT_EQ(Valor(QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                    {{QStringLiteral(":i"), e[1]->inscripcion_id}})
                  .toString(),
              QStringLiteral("555"));
    // Saving the entry must not lose the operator's place: the panel still names the heat he was
    // in.
    EXPECT_EQ(v->PanelTituloManga->text(), QStringLiteral("Manga A"));
    // A run shows the result items instead.
    v->TVCarreras->setCurrentItem(v->TVCarreras->topLevelItem(1)->child(0)->child(0));
    v->PopupCarreraPopup();
    EXPECT_FALSE(accion("Pasaramanga1")->isVisible());
    EXPECT_TRUE(accion("Web1")->isVisible());
}

}  // namespace

namespace {

// Every named command of an open race's window has a handler (one with a menu of its own acts through it): none
// stands there doing nothing. Disconnecting reports whether anything was connected.
TEST_F(InscripcionesTest, EveryCommandOfTheRaceWindowActs)
{
    // The connections are taken apart by the check itself, so this window cannot be used for
    // anything afterwards and no further steps belong in this test.
    auto p = Carrera(QStringLiteral("Open"));
    auto v = Ventana(p->prueba_id);
    QStringList sinManejador;
    // Actions without an object name are passed over, among them those that Qt makes for itself,
    // and so are separators and actions that only open a menu.
    for (QAction *a : v->findChildren<QAction *>())
        if (!a->objectName().isEmpty() && !a->menu() && !a->isSeparator() &&
            !QObject::disconnect(a, SIGNAL(triggered(bool)), nullptr, nullptr))
            sinManejador << a->objectName();
    for (QPushButton *b : v->findChildren<QPushButton *>())
        if (!b->objectName().isEmpty() && !b->menu() && !QObject::disconnect(b, SIGNAL(clicked(bool)), nullptr, nullptr))
            sinManejador << b->objectName();
    // The names are gathered first, so that one run reports all the commands lacking a handler.
    EXPECT_TRUE(sinManejador.isEmpty()) << sinManejador.join(QLatin1Char(' ')).toStdString();
}

}  // namespace

namespace {

// The detail list of a heat shows every heading whole ("Transponder" was cut).
// On a window 1600 pixels wide every command of the entries page shows, in Spanish and in English: none hides
// behind the toolbar's extension arrow.
TEST_F(InscripcionesTest, EveryEntriesCommandShowsAt1600Pixels)
{
    auto p = Carrera(QStringLiteral("Open"));
    Entradas(p->prueba_id, 2);
    auto v = Ventana(p->prueba_id);
    testsupport::CambioIdioma idioma(v.get());
    for (const char *codigo : {"es", "en_US"}) {
        // The window starts in Spanish, so only the other language needs a switch.
        if (std::string_view(codigo) != "es") {
            ASSERT_TRUE(idioma.Cambiar(QString::fromLatin1(codigo))) << codigo;
        }
        v->resize(1600, 900);
        v->show();
        v->PageControl1->setCurrentIndex(1);
        // Toolbars decide what fits when they are laid out. The window has to be shown and its
        // pending events handled before any visibility or position means something.
        QApplication::processEvents();
        const auto barras = v->findChildren<QToolBar *>();
        int comandos = 0;
        for (const QToolBar *barra : barras) {
            // Toolbars on pages that are not in front are not visible and would count as hiding
            // their commands.
            if (!barra->isVisible())
                continue;
            // This is the object name Qt gives to the arrow of a toolbar. It shows only when some
            // actions do not fit.
            if (const auto *flecha = barra->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
                EXPECT_FALSE(flecha->isVisible()) << codigo << " " << barra->objectName().toStdString();
            }
            for (QAction *a : barra->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                const QWidget *w = barra->widgetForAction(a);
                ASSERT_NE(w, nullptr);
                EXPECT_TRUE(w->isVisible()) << codigo << " " << a->text().toStdString();
                EXPECT_LE(w->geometry().right(), barra->width()) << codigo << " " << a->text().toStdString();
                ++comandos;
            }
        }
        // The rankings' order box sits on the search row.
        comandos += v->ChkRankingAscendente->isVisible() ? 1 : 0;
        // Guards against an empty pass: with no toolbar visible the loop would check nothing and
        // still succeed.
        EXPECT_GE(comandos, 17) << codigo << ": the entry and ranking commands";
        // A page that needs more than 1600 pixels would push the window wider and make the checks
        // above pass at the wrong size.
        EXPECT_LE(v->PageControl1->currentWidget()->minimumSizeHint().width(), 1600) << codigo;
    }
}

// The two entries are put in a heat because the detail list gets its columns and rows from the
// node selected in the tree.
TEST_F(InscripcionesTest, TheDetailListsColumnsHoldTheirHeadings)
{
    auto p = Carrera(QStringLiteral("Open"));
    const auto e = Entradas(p->prueba_id, 2);
    for (int i = 0; i < 2; ++i) {
        e[i]->SetManga(1, 1);
        e[i]->SetSlot(1, i + 1);
        e[i]->Grabar(db());
    }
    auto v = Ventana(p->prueba_id);
    v->PageControl1->setCurrentIndex(2);
    v->TVCarreras->setCurrentItem(v->TVCarreras->topLevelItem(1)->child(0));
    ASSERT_EQ(v->LVDetalle->topLevelItemCount(), 2);
    const QFontMetrics fm = v->LVDetalle->header()->fontMetrics();
    bool transponder = false;
    for (int c = 0; c < v->LVDetalle->columnCount(); ++c) {
        if (v->LVDetalle->isColumnHidden(c))
            continue;
        const QString titulo = v->LVDetalle->headerItem()->text(c);
        transponder = transponder || titulo == QStringLiteral("Transponder");
        // Strictly wider than the bare text, since a header section also needs room around its
        // heading.
        EXPECT_GT(v->LVDetalle->columnWidth(c), fm.horizontalAdvance(titulo)) << titulo.toStdString();
    }
    // Hidden columns are skipped, so this makes sure that the transponder column was there and was
    // really measured.
    EXPECT_TRUE(transponder);
}

// The entry list's headings are whole in every language the window is switched to ("Dorsal" is longer elsewhere).
TEST_F(InscripcionesTest, TheEntryListsColumnsHoldTheirHeadingsInEveryLanguage)
{
    auto p = Carrera(QStringLiteral("Open"));
    Entradas(p->prueba_id, 2);
    auto v = Ventana(p->prueba_id);
    testsupport::CambioIdioma idioma(v.get());
    // Gives the headings that are cut instead of a yes or no, so that a failure names them. The
    // texts are read anew at each call because a language switch replaces them.
    auto cortadas = [&v] {
        QStringList t;
        for (int c = 0; c < v->LVInscripcion->columnCount(); ++c) {
            const QString titulo = v->LVInscripcion->headerItem()->text(c);
            if (!v->LVInscripcion->isColumnHidden(c) &&
                v->LVInscripcion->columnWidth(c) < platform::AnchoTituloColumna(v->LVInscripcion, titulo))
                t << titulo;
        }
        return t;
    };
    EXPECT_EQ(cortadas(), QStringList());
    // One window goes through all the languages in turn, so the widths must follow from any
    // language to the next and not just from the first.
    for (const QString &codigo : {QStringLiteral("de_DE"), QStringLiteral("ja_JP"), QStringLiteral("fr_FR")}) {
        ASSERT_TRUE(idioma.Cambiar(codigo));
        EXPECT_EQ(cortadas(), QStringList()) << codigo.toStdString();
    }
}

}  // namespace
