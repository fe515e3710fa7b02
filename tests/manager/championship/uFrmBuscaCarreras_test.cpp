/*
 * Runs the race finder window against a test database holding three races of January 2024. The
 * fixture stores the races, Buscador builds a finder over that month, and the tests change
 * filters, sort, drag, delete, open and switch language through the window's public widgets and
 * callbacks. Results are read back from the tree by column, or by race id, since sorting moves
 * rows. A finder shows nothing to rely on until its dates are set and Buscar has run, so that
 * order is kept throughout.
 */
#include "uDatosUtil.h"
#include "uFrmBuscaCarreras.h"

#include "CambioIdioma.h"
#include "CampeonatoTestSupport.h"
#include "ClicCabecera.h"
#include "ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

using manager::TFrmBuscaCarreras;
using platform::Button;

namespace {

// The three races differ on purpose: invierno (5 January) and obrien (12 January) are GT races of
// liga, while copa (20 January) is an F1 race with no championship but with an event. A filter
// that drops the wrong race, or a query that loses races lacking a championship or an event,
// therefore shows up as a missing row.
class BuscaCarreras : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        gt = Clase(QStringLiteral("GT"));
        f1 = Clase(QStringLiteral("F1"));
        liga.clase_id = gt;
        liga.nombre = QStringLiteral("Liga");
        Grabar(liga);
        invierno = Carrera(liga, QStringLiteral("Invierno"), 5);
        obrien = Carrera(liga, QStringLiteral("O'Brien"), 12);
        // A race of no championship, late in its day, and one in an event.
        manager::TPrueba suelta(*datos);
        suelta.clase_id = f1;
        suelta.nombre = QStringLiteral("Copa Él");
        suelta.fecha = QDateTime(QDate(2024, 1, 20), QTime(23, 30));
        suelta.Grabar();
        // The id is read only after Grabar, because it is the key that the EVENTO_PRUEBA row below
        // and the lookups in the tests use.
        copa = suelta.prueba_id;
        // Of this event the tests here look at the name, which must appear in the row of copa; its
        // date is not checked.
        platform::SqlExec(db(), QStringLiteral("INSERT INTO EVENTO (evento_id, fecha, nombre) VALUES ('e1', 45300, 'Gran Día')"));
        platform::SqlExec(db(), QStringLiteral("INSERT INTO EVENTO_PRUEBA (evento_id, prueba_id, orden) VALUES ('e1', :p, 1)"),
                          {{QStringLiteral(":p"), copa}});
    }
    // A finder over January 2024.
    std::unique_ptr<TFrmBuscaCarreras> Buscador()
    {
        auto b = std::make_unique<TFrmBuscaCarreras>(*datos);
        // Both dates are fixed before the search, so the rows do not depend on the day the test is
        // run.
        b->dtDesde->setDate(QDate(2024, 1, 1));
        b->dtHasta->setDate(QDate(2024, 1, 31));
        b->Buscar();
        return b;
    }
    // Texts come back from top to bottom, so comparing the result checks the order of the rows as
    // well as which ones are present.
    static QStringList Columna(const TFrmBuscaCarreras &b, int c)
    {
        QStringList t;
        for (int i = 0; i < b.Lista->topLevelItemCount(); ++i)
            t << b.Lista->topLevelItem(i)->text(c);
        return t;
    }
    // Finds a row by the race id it shows instead of by position, and gives nullptr when the race
    // is not listed, which the delete test relies on. The item belongs to the tree, so look it up
    // again after a search or a deletion.
    QTreeWidgetItem *Fila(const TFrmBuscaCarreras &b, int id)
    {
        const auto filas = b.Lista->findItems(QString::number(id), Qt::MatchExactly, TFrmBuscaCarreras::ColId);
        return filas.isEmpty() ? nullptr : filas.first();
    }
    int gt = 0, f1 = 0;
    manager::TCampeonato liga;
    int invierno = 0, obrien = 0, copa = 0;
};

TEST_F(BuscaCarreras, TheNameClassAndDatesNarrowTheList)
{
    auto b = Buscador();
    // The expected names are in the finder's starting order, newest first. Searching "o'b" must
    // find O'Brien, so case is ignored and the quote does not upset the query; "el" must find
    // "Copa Él", so accents are ignored too. "invierno" with F1 finds nothing because the filters
    // are combined, and a range running backwards, from the 13th to the 5th, gives an empty list.
    struct Caso {
        QString nombre;
        int clase;  // 0: the empty first item
        QDate desde, hasta;
        QStringList esperadas;
    } casos[] = {
        {{}, 0, {2024, 1, 1}, {2024, 1, 31},
         {QStringLiteral("Copa Él"), QStringLiteral("O'Brien"), QStringLiteral("Invierno")}},
        {{}, gt, {2024, 1, 1}, {2024, 1, 31}, {QStringLiteral("O'Brien"), QStringLiteral("Invierno")}},
        {QStringLiteral("o'b"), 0, {2024, 1, 1}, {2024, 1, 31}, {QStringLiteral("O'Brien")}},
        {QStringLiteral("el"), 0, {2024, 1, 1}, {2024, 1, 31}, {QStringLiteral("Copa Él")}},
        {QStringLiteral("invierno"), f1, {2024, 1, 1}, {2024, 1, 31}, {}},
        // Both dates on one day list that day, whatever the hour.
        {{}, 0, {2024, 1, 12}, {2024, 1, 12}, {QStringLiteral("O'Brien")}},
        {{}, 0, {2024, 1, 20}, {2024, 1, 20}, {QStringLiteral("Copa Él")}},
        {{}, 0, {2024, 1, 6}, {2024, 1, 11}, {}},
        {{}, 0, {2024, 1, 13}, {2024, 1, 5}, {}},
    };
    for (const Caso &c : casos) {
        // One finder serves the whole table, so each case sets all four filters; one left out
        // would keep the value of the case before.
        b->ENombre->setText(c.nombre);
        // A class id is not a position in the combo box: findData turns the stored id into an
        // index, and 0 picks the empty first item, which means no class filter.
        b->CBClase->setCurrentIndex(c.clase == 0 ? 0 : b->CBClase->findData(c.clase));
        b->dtDesde->setDate(c.desde);
        b->dtHasta->setDate(c.hasta);
        b->Buscar();
        EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColPrueba), c.esperadas)
            << c.nombre.toStdString() << " " << c.clase << " " << c.desde.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(BuscaCarreras, ARowShowsTheRaceWithItsChampionshipAndEvent)
{
    auto b = Buscador();
    // The texts follow the column order: id, date and hour, class, race, championship, event. The
    // race of liga has an empty last text and copa an empty one before it, so a race without
    // either is still listed.
    struct Caso {
        int id;
        QStringList textos;
    } casos[] = {
        {obrien, {QString::number(obrien), (manager::TextoFecha(QDate(2024, 1, 12)) + QStringLiteral(" 10:00")), QStringLiteral("GT"), QStringLiteral("O'Brien"),
                  QStringLiteral("Liga"), QString()}},
        {copa, {QString::number(copa), (manager::TextoFecha(QDate(2024, 1, 20)) + QStringLiteral(" 23:30")), QStringLiteral("F1"), QStringLiteral("Copa Él"),
                QString(), QStringLiteral("Gran Día")}},
    };
    for (const Caso &c : casos) {
        QTreeWidgetItem *fila = Fila(*b, c.id);
        // Stops the test here, as the row is dereferenced just below.
        ASSERT_NE(fila, nullptr) << c.id;
        QStringList textos;
        // Going by columnCount means that a column added to the finder fails this comparison until
        // the expected texts include it.
        for (int i = 0; i < b->Lista->columnCount(); ++i)
            textos << fila->text(i);
        EXPECT_EQ(textos, c.textos);
    }
}

TEST_F(BuscaCarreras, ClickingDateTwiceSortsAscendingThenDescending)
{
    auto b = Buscador();
    b->show();
    // A search leaves the headings clickable.
    b->Buscar();
    // The dates go through TextoFecha, so the test fixes the order of the rows and not how a date
    // is written.
    const QStringList descendente{(manager::TextoFecha(QDate(2024, 1, 20)) + QStringLiteral(" 23:30")), (manager::TextoFecha(QDate(2024, 1, 12)) + QStringLiteral(" 10:00")),
                                  (manager::TextoFecha(QDate(2024, 1, 5)) + QStringLiteral(" 10:00"))};
    EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColFecha), descendente);
    testsupport::ClicCabecera(b->Lista, TFrmBuscaCarreras::ColFecha);
    QStringList ascendente = descendente;
    std::reverse(ascendente.begin(), ascendente.end());
    EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColFecha), ascendente);
    testsupport::ClicCabecera(b->Lista, TFrmBuscaCarreras::ColFecha);
    EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColFecha), descendente);
    // Another column starts ascending.
    testsupport::ClicCabecera(b->Lista, TFrmBuscaCarreras::ColPrueba);
    // By name the order is Copa, Invierno, O'Brien, which is neither of the two date orders, so a
    // match shows that the rows really were sorted by this column.
    const QStringList porNombre{QStringLiteral("Copa Él"), QStringLiteral("Invierno"), QStringLiteral("O'Brien")};
    EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColPrueba), porNombre);
    // A new search keeps the chosen order.
    b->Buscar();
    EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColPrueba), porNombre);
}

TEST_F(BuscaCarreras, DraggedRacesGiveOneIdALine)
{
    auto b = Buscador();
    // The text is asked of the model directly, which gives what a drag would carry without moving
    // the mouse.
    QAbstractItemModel *modelo = b->Lista->model();
    // Rows 0, 1 and 2 are copa, obrien and invierno, from the newest to the oldest.
    struct Caso {
        QList<int> filas;
        QStringList lineas;
    } casos[] = {
        {{0, 1, 2}, {QString::number(copa), QString::number(obrien), QString::number(invierno)}},
        {{1}, {QString::number(obrien)}},
    };
    for (const Caso &c : casos) {
        // The first case selects all the rows, so without this the second would still carry them.
        b->Lista->clearSelection();
        for (int f : c.filas)
            b->Lista->topLevelItem(f)->setSelected(true);
        // The caller owns what mimeData returns, hence the unique_ptr. selectedRows gives one
        // index a row, not one a cell.
        const std::unique_ptr<QMimeData> datos(modelo->mimeData(b->Lista->selectionModel()->selectedRows()));
        ASSERT_TRUE(datos);
        EXPECT_TRUE(datos->hasText());
        // The split also checks the ends of the text: a line break after the last id would add an
        // empty line and fail.
        EXPECT_EQ(datos->text().split(QStringLiteral("\r\n")), c.lineas);
    }
    EXPECT_TRUE(b->Lista->dragEnabled());
}

TEST_F(BuscaCarreras, DeleteAsksThenTheRaceLeavesTheListAndTheDatabase)
{
    auto b = Buscador();
    QList<int> cerradas;
    // Notes the races the finder asks to have closed, to be compared at the end of the test.
    b->CerrarPrueba = [&](int id) { cerradas << id; };
    // One race of the championship, one of none.
    for (int id : {obrien, copa}) {
        b->Lista->setCurrentItem(Fila(*b, id));
        {
            // This prompt lives in its own block so that it is gone before the one that answers
            // Yes is made.
            testsupport::ScriptedPrompt prompt{Button::No};
            EXPECT_FALSE(b->Eliminar());
            ASSERT_EQ(prompt.shown.size(), 1);
            // The question must carry the date of the race about to go: the 12th for O'Brien, the
            // 20th for Copa Él.
            EXPECT_TRUE(prompt.shown[0].text.contains(manager::TextoFecha(QDate(2024, 1, id == obrien ? 12 : 20))));
        }
        EXPECT_NE(Fila(*b, id), nullptr);
        testsupport::ScriptedPrompt prompt{Button::Yes};
        EXPECT_TRUE(b->Eliminar());
        EXPECT_EQ(Fila(*b, id), nullptr) << id;
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE prueba_id=:p"), {{QStringLiteral(":p"), id}}), 0);
    }
    // Each race was asked about twice but appears once, so answering No closes nothing.
    EXPECT_EQ(cerradas, (QList<int>{obrien, copa}));
    EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColPrueba), QStringList{QStringLiteral("Invierno")});
    // The link to the event goes with copa; the fixture had inserted just that one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EVENTO_PRUEBA")), 0);
}

TEST_F(BuscaCarreras, DoubleClickOpensTheRace)
{
    auto b = Buscador();
    QList<int> abiertas;
    b->AbrirPrueba = [&](int id) { abiertas << id; };
    QTreeWidgetItem *fila = Fila(*b, invierno);
    b->Lista->setCurrentItem(fila);
    // The signal is emitted by hand, with the row already current, so the item passed and the
    // current one are the same race.
    Q_EMIT b->Lista->itemDoubleClicked(fila, 0);
    EXPECT_EQ(abiertas, QList<int>{invierno});
}

// The language menu puts the open finder's texts into the new language and back; the rows and the selection stay.
TEST_F(BuscaCarreras, ALanguageChangeTranslatesTheOpenFinder)
{
    auto b = Buscador();
    b->Lista->setCurrentItem(Fila(*b, obrien));
    // Labels follow the order of the window's children, so the expected lists end with class,
    // name, from and to in that order. A label added to the window has to be added to both lists.
    auto textos = [&b] {
        QStringList t{b->windowTitle(), b->BuscaCarrera->text(), b->Lista->headerItem()->text(3),
                      b->Lista->headerItem()->text(5), b->findChild<QAction *>(QStringLiteral("MenuAbrir"))->text()};
        for (const QLabel *l : b->findChildren<QLabel *>())
            t << l->text();
        return t;
    };
    const QStringList espanol{QStringLiteral("Búsqueda de carreras"), QStringLiteral("&Buscar"), QStringLiteral("Prueba"),
                              QStringLiteral("Evento"), QStringLiteral("Abrir"), QStringLiteral("Cl&ase"),
                              QStringLiteral("&Nombre"), QStringLiteral("Desde"), QStringLiteral("Hasta")};
    ASSERT_EQ(textos(), espanol);
    const QStringList filas = Columna(*b, TFrmBuscaCarreras::ColId);
    testsupport::CambioIdioma idioma(b.get());

    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Race finder"), QStringLiteral("&Search"), QStringLiteral("Race meeting"),
                                     QStringLiteral("Event"), QStringLiteral("Open"), QStringLiteral("Cl&ass"),
                                     QStringLiteral("&Name"), QStringLiteral("From"), QStringLiteral("To")}));
    EXPECT_EQ(Columna(*b, TFrmBuscaCarreras::ColId), filas);
    // The row is looked up by id again, so this holds even if the change of language rebuilt the
    // list.
    EXPECT_EQ(b->Lista->currentItem(), Fila(*b, obrien));

    idioma.Cambiar(QStringLiteral("es"));
    EXPECT_EQ(textos(), espanol);
}

}  // namespace
