/*
 * Checks the driver register's window in its three uses: browsing and editing the register,
 * entering drivers into a race, and picking one driver. For browsing, a test builds the window and
 * calls it directly; the other two uses run it as a modal dialog, so a lambda queued in respuestas
 * clicks through it once it is up. Listados reads the model, which shows the filter and the sort
 * order together. Answers to questions are queued in prompt beforehand, and the questions asked
 * are inspected in prompt.shown. Race entries are confirmed in the INSCRIPCION_PRUEBA table.
 */
#include "RegistroTestSupport.h"

#include "CambioIdioma.h"
#include "DialogoPiloto.h"
#include "EventLoopWait.h"
#include "VentanaPilotos.h"
#include "uPrueba.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>

using manager::TFrmCoche;
using manager::TFrmPilotos;

namespace {

class Ventana : public testsupport::Registro {
protected:
    QStringList Listados(TFrmPilotos &v)
    {
        QStringList l;
        for (int i = 0; i < v.Modelo().rowCount(); ++i)
            l << v.Modelo().Fila(i)->nombre;
        return l;
    }
};

TEST_F(Ventana, TheSearchFieldsFilterTheListAsTheyAreTyped)
{
    Nuevo(QStringLiteral("José Pérez"));
    Nuevo(QStringLiteral("JOSÉ LUIS"));
    // This transponder stands in Ana's list of transponders, and its apostrophe would end the
    // literal if the search pasted it into SQL.
    Nuevo(QStringLiteral("Ana"), {}, 0, {{QStringLiteral("TX'1"), QString(), 0}});
    TFrmPilotos v(*datos);
    EXPECT_EQ(Listados(v), (QStringList{QStringLiteral("Ana"), QStringLiteral("JOSÉ LUIS"), QStringLiteral("José Pérez")}));
    // Setting the text emits textChanged just as typing does. Plain lower-case jose finds both
    // spellings, so accents and case are ignored.
    v.EBuscar->setText(QStringLiteral("jose"));
    EXPECT_EQ(Listados(v), (QStringList{QStringLiteral("JOSÉ LUIS"), QStringLiteral("José Pérez")}));
    v.EBuscar->clear();
    v.ETransponder->setText(QStringLiteral("TX'1"));
    EXPECT_EQ(Listados(v), QStringList{QStringLiteral("Ana")});
    v.ETransponder->clear();
    // The same title twice sorts descending, a third time ascending again.
    v.DBGrid1TitleClick(0);
    // Ids follow the order of storing, so José Pérez leads when ascending and Ana, stored last,
    // when descending.
    EXPECT_EQ(v.Orden(), QStringLiteral("piloto_id ASC"));
    EXPECT_EQ(Listados(v).first(), QStringLiteral("José Pérez"));
    v.DBGrid1TitleClick(0);
    EXPECT_EQ(Listados(v).first(), QStringLiteral("Ana"));
    v.DBGrid1TitleClick(0);
    EXPECT_EQ(Listados(v).first(), QStringLiteral("José Pérez"));
    EXPECT_TRUE(v.Modelo().headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    // Another title sorts ascending first.
    v.DBGrid1TitleClick(2);
    EXPECT_EQ(v.Orden(), QStringLiteral("nombre ASC"));
    // A new list is sorted by name ascending: that title's first click sorts descending.
    TFrmPilotos nueva(*datos);
    // Column 2 is nombre, already the order of a new window, so the click reverses it and the last
    // name comes first.
    nueva.DBGrid1TitleClick(2);
    EXPECT_EQ(Listados(nueva).first(), QStringLiteral("José Pérez"));
}

// A club's names typed without their accents, or in capitals, find their drivers in the register's search.
TEST_F(Ventana, TheSearchFindsNamesWithAnyLatinLetterTypedPlain)
{
    // Ł, Ø and ı have no Unicode decomposition into a base letter and a mark, so removing marks
    // alone would handle É, Å, Ç and Š but miss these three.
    const char *nombres[] = {"Émile Roux", "Åke Berg", "Çağla Demir", "Łukasz Nowak", "Jens Øster", "Ali Yılmaz",
                             "Petr Šimek", "Lucas Oster"};
    for (const char *n : nombres)
        Nuevo(QString::fromUtf8(n));
    TFrmPilotos v(*datos);
    // The typed text is folded as well as the names: Øster finds Lucas Oster, and LUKASZ finds
    // Łukasz.
    const struct {
        const char *buscado;
        QStringList listados;
    } casos[] = {
        {"emile", {QStringLiteral("Émile Roux")}},
        {"ake", {QStringLiteral("Åke Berg")}},
        {"cagla", {QStringLiteral("Çağla Demir")}},
        {"LUKASZ", {QStringLiteral("Łukasz Nowak")}},
        {"oster", {QStringLiteral("Jens Øster"), QStringLiteral("Lucas Oster")}},
        {"yilmaz", {QStringLiteral("Ali Yılmaz")}},
        {"simek", {QStringLiteral("Petr Šimek")}},
        {"Øster", {QStringLiteral("Jens Øster"), QStringLiteral("Lucas Oster")}},
    };
    for (const auto &c : casos) {
        // Each text replaces the one before, so the cases do not build on one another.
        v.EBuscar->setText(QString::fromUtf8(c.buscado));
        EXPECT_EQ(Listados(v), c.listados) << c.buscado;
    }
}

TEST_F(Ventana, ANewDriverIsStoredAndItsHistoryShowsBesideIt)
{
    TFrmPilotos v(*datos);
    v.show();
    // Queued before the click, because BtnAnadir opens the driver dialog modally and returns after
    // it has closed.
    respuestas.Then([](QDialog &d) {
        auto &c = static_cast<TFrmCoche &>(d);
        c.ENombre->setText(QStringLiteral("Pat O'Neil"));
        c.ELicencia->setText(QStringLiteral("   "));
        c.BtnAceptar->click();
    });
    v.BtnAnadir->click();
    // Count serves here to fetch an id rather than a number of rows. The query also checks two
    // rules of storing: the apostrophe survives, and a licence of blanks alone becomes NULL.
    const int id = int(Count(QStringLiteral("SELECT piloto_id FROM PILOTO WHERE nombre='Pat O''Neil' AND licencia IS NULL")));
    ASSERT_GT(id, 0);
    EXPECT_EQ(v.IdActual(), id);
    EXPECT_TRUE(v.Informe->toPlainText().startsWith(QStringLiteral("Pat O'Neil"))) << v.Informe->toPlainText().toStdString();
    EXPECT_TRUE(v.Informe->toPlainText().contains(QStringLiteral("No hay registro de participación en campeonatos")));
    v.ChkVerHistorial->setChecked(false);
    // isHidden asks about the widget's own state, so the result does not depend on the window
    // being on screen. BtnInscribir is hidden because the window was opened neither to enter
    // drivers nor to pick one.
    EXPECT_TRUE(v.PanelHistorial->isHidden());
    EXPECT_TRUE(v.BtnInscribir->isHidden());
}

// The language menu puts the open register into the new language and back: title, buttons, boxes, labels, menu, the
// active flag and the shown driver's history; the list, its filter and the selected driver stay.
TEST_F(Ventana, ALanguageChangeTranslatesTheOpenRegister)
{
    Nuevo(QStringLiteral("Ana"));
    // Bea is the middle one of three drivers and the filter "a" matches them all, so a reload that
    // fell back to the first row would change the selected id.
    const int id = Nuevo(QStringLiteral("Bea"));
    Nuevo(QStringLiteral("Carla"));
    TFrmPilotos v(*datos);
    v.show();
    v.EBuscar->setText(QStringLiteral("a"));
    ASSERT_TRUE(v.SeleccionarId(id));
    // Gathers the texts that must change language. Column 10 holds the active flag, Sí or Yes. The
    // labels come in the order of the window's object tree, which fixes the last three expected
    // texts, and empty ones are left out.
    auto textos = [&v] {
        QStringList t{v.windowTitle(), v.SpeedButton1->text(), v.ChkSoloActivos->text(), v.ChkVerHistorial->text(),
                      v.BtnAnadir->text(), v.Propiedades1->text(), v.Modelo().headerData(2, Qt::Horizontal).toString(),
                      v.Modelo().index(0, 10).data().toString()};
        for (const QLabel *l : v.findChildren<QLabel *>())
            if (!l->text().isEmpty())
                t << l->text();
        return t;
    };
    auto mostrado = [&v] { return QVariantList{v.EBuscar->text(), v.Modelo().rowCount(), v.IdActual()}; };
    const QStringList espanol{QStringLiteral("Registro de pilotos"), QStringLiteral("Buscar"),
                              QStringLiteral("Solo pilotos activos"), QStringLiteral("Mostrar &Historial"),
                              QStringLiteral("&Añadir"), QStringLiteral("&Propiedades"), QStringLiteral("Nombre"),
                              QStringLiteral("Sí"), QStringLiteral("Historial"), QStringLiteral("Nombre"), QStringLiteral("Transponder")};
    ASSERT_EQ(textos(), espanol);
    ASSERT_TRUE(v.Informe->toPlainText().contains(QStringLiteral("No hay registro de participación en campeonatos")));
    const QVariantList antes = mostrado();
    testsupport::CambioIdioma idioma(&v);

    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Drivers register"), QStringLiteral("Search"),
                                     QStringLiteral("Active drivers only"), QStringLiteral("Show &history"),
                                     QStringLiteral("&Add"), QStringLiteral("&Properties"), QStringLiteral("Name"),
                                     QStringLiteral("Yes"), QStringLiteral("History"), QStringLiteral("Name"), QStringLiteral("Transponder")}));
    // The history is text already written into the pane, so it has to be built again in the new
    // language; relabelling the widgets would not reach it.
    EXPECT_TRUE(v.Informe->toPlainText().contains(QStringLiteral("No championship entries recorded")))
        << v.Informe->toPlainText().toStdString();
    EXPECT_EQ(mostrado(), antes);

    // Going back has to give the very texts of the start, so nothing may stay in English or be
    // lost on the way.
    idioma.Cambiar(QStringLiteral("es"));
    EXPECT_EQ(textos(), espanol);
    EXPECT_TRUE(v.Informe->toPlainText().contains(QStringLiteral("No hay registro de participación en campeonatos")));
    EXPECT_EQ(mostrado(), antes);
}

TEST_F(Ventana, EnteringThreeDriversOfWhomOneIsOfAnotherClassAsksOnce)
{
    // The race is of class 71. Ana and Cris match it, Bea is of class 72 and so causes the
    // question, and Dani is entered beforehand.
    Clases({{71, "GT"}, {72, "F1"}});
    const int ana = Nuevo(QStringLiteral("Ana"), {}, 71);
    Nuevo(QStringLiteral("Bea"), {}, 72);
    Nuevo(QStringLiteral("Cris"), {}, 71);
    const int dani = Nuevo(QStringLiteral("Dani"), {}, 71);
    auto prueba = Prueba(QStringLiteral("R1"));
    prueba->clase_id = 71;
    Inscribir(prueba->prueba_id, dani);
    // The No has to be waiting before the picker opens. It turns down Bea alone, while Ana and
    // Cris are still entered.
    prompt.answer(platform::Button::No);
    int recargas = 0;
    respuestas.Then([this](QDialog &d) {
        auto &v = static_cast<TFrmPilotos &>(d);
        // The driver already entered is not offered.
        EXPECT_EQ(Listados(v), (QStringList{QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Cris")}));
        EXPECT_FALSE(v.BtnInscribir->isHidden());
        v.DBGrid1->selectAll();
        v.BtnInscribir->click();
        // The refused driver is still to enter, so she stays listed. PilotoInicial is now Cris,
        // the second of the two names entered.
        EXPECT_EQ(Listados(v), QStringList{QStringLiteral("Bea")});
        EXPECT_EQ(v.PilotoInicial, QStringLiteral("Cris"));
        v.BtnCerrar->click();
    });
    manager::InscribirPilotos(nullptr, *datos, *prueba, [&recargas] { ++recargas; });
    EXPECT_EQ(respuestas.shown, QStringList{QStringLiteral("FrmPilotos")});
    // One reload for the whole selection, not one for each driver entered.
    EXPECT_EQ(recargas, 1);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("Bea"))) << prompt.shown[0].text.toStdString();
    // Three rows: Dani from before, plus Ana and Cris.
    EXPECT_EQ(Filas(QStringLiteral("INSCRIPCION_PRUEBA"), QStringLiteral("prueba_id=:r"), {{QStringLiteral(":r"), prueba->prueba_id}}), 3);
    EXPECT_EQ(Filas(QStringLiteral("INSCRIPCION_PRUEBA"), QStringLiteral("prueba_id=:r AND piloto_id=:a"),
                    {{QStringLiteral(":r"), prueba->prueba_id}, {QStringLiteral(":a"), ana}}),
              1);
}

// Entering drivers into a race: the picker stays open after each "&Inscribir" on the drivers still to enter, with
// the search emptied (never an empty list left by the name just entered), until it is closed; Enter in a search
// field only searches; the next opening starts without the last search; the replace-driver pick still closes on
// its choice and enters nobody.
TEST_F(Ventana, TheEntryPickerStaysOpenOnTheDriversStillToEnter)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    const int bea = Nuevo(QStringLiteral("Bea"));
    const int cris = Nuevo(QStringLiteral("Cris"));
    auto prueba = Prueba(QStringLiteral("R1"));
    // Ordered by inscripcion_id, so the list also shows in which order the drivers were entered.
    auto entradas = [&] {
        QList<int> l;
        platform::SqlQuery q(db(), QStringLiteral("SELECT piloto_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p ORDER BY "
                                                  "inscripcion_id"));
        q.Bind(QStringLiteral(":p"), prueba->prueba_id).Exec();
        while (q.Next())
            l << q.Value(0).toInt();
        return l;
    };
    // sendEvent delivers the key at once, so its effect can be checked on the next line without
    // running the event loop.
    auto enter = [](QWidget *w) {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(w, &tecla);
    };
    int recargas = 0;
    respuestas.Then([&](QDialog &d) {
        auto &v = static_cast<TFrmPilotos &>(d);
        EXPECT_EQ(v.BtnCerrar->text(), QStringLiteral("&Cerrar"));
        v.EBuscar->setText(QStringLiteral("ana"));
        enter(v.EBuscar);
        EXPECT_TRUE(entradas().isEmpty());
        EXPECT_EQ(Listados(v), QStringList{QStringLiteral("Ana")});
        // The filter has left Ana as the only row, and she is the one entered. Were the search
        // kept afterwards, "ana" would match nobody still to enter and the list would be empty.
        v.BtnInscribir->click();
        EXPECT_TRUE(v.isVisible());
        EXPECT_EQ(entradas(), QList<int>{ana});
        EXPECT_EQ(recargas, 1);
        EXPECT_TRUE(v.EBuscar->text().isEmpty());
        EXPECT_EQ(Listados(v), (QStringList{QStringLiteral("Bea"), QStringLiteral("Cris")}));
        EXPECT_EQ(v.IdActual(), bea);
        // Enter on the list chooses its row.
        ASSERT_TRUE(v.SeleccionarId(cris));
        enter(v.DBGrid1);
        EXPECT_EQ(entradas(), (QList<int>{ana, cris}));
        EXPECT_EQ(recargas, 2);
        // The text is left in the field on closing, to see that the next opening does not bring it
        // back.
        v.EBuscar->setText(QStringLiteral("bea"));
        v.BtnCerrar->click();
    });
    manager::InscribirPilotos(nullptr, *datos, *prueba, [&recargas] { ++recargas; });
    EXPECT_EQ(respuestas.shown, QStringList{QStringLiteral("FrmPilotos")});

    // The replace-driver pick offers only drivers not yet entered, here Bea. Its button reads
    // Cancelar, where the entry picker's read Cerrar, as leaving this window gives up the choice.
    respuestas.Then([&](QDialog &d) {
        auto &v = static_cast<TFrmPilotos &>(d);
        EXPECT_TRUE(v.EBuscar->text().isEmpty());
        EXPECT_EQ(Listados(v), QStringList{QStringLiteral("Bea")});
        EXPECT_EQ(v.BtnCerrar->text(), QStringLiteral("&Cancelar"));
        v.BtnInscribir->click();
    });
    // The chosen id goes back to the caller and no entry is written, so the two rows from before
    // stay as they were.
    EXPECT_EQ(manager::ElegirPilotoPrueba(nullptr, *datos, *prueba), bea);
    EXPECT_EQ(entradas(), (QList<int>{ana, cris}));
    EXPECT_EQ(respuestas.shown.size(), 2);
}

// "&Inscribir" on the last drivers left to enter closes the picker: it never stays on an empty list. The drivers
// are entered and the race's list reloaded first, whether they go one at a time or all at once.
TEST_F(Ventana, EnteringTheLastDriversLeftClosesThePicker)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    const int bea = Nuevo(QStringLiteral("Bea"));
    const struct {
        const char *caso;
        QList<QList<int>> tandas;  // the drivers chosen at each "&Inscribir"
    } casos[] = {
        {"one at a time", {{ana}, {bea}}},
        {"both at once", {{ana, bea}}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // Each case has a race of its own, so both drivers are free to enter again.
        auto prueba = Prueba(QString::fromLatin1(c.caso));
        int recargas = 0;
        QList<bool> abierta;
        respuestas.Then([&](QDialog &d) {
            auto &v = static_cast<TFrmPilotos &>(d);
            for (const QList<int> &tanda : c.tandas) {
                if (tanda.size() == 1)
                    ASSERT_TRUE(v.SeleccionarId(tanda.first()));
                else
                    v.DBGrid1->selectAll();
                v.BtnInscribir->click();
                abierta << v.isVisible();
            }
            // A picker that stayed open against expectation is closed here; otherwise
            // InscribirPilotos would not return and the test would hang instead of failing.
            if (v.isVisible())
                v.BtnCerrar->click();
        });
        manager::InscribirPilotos(nullptr, *datos, *prueba, [&recargas] { ++recargas; });
        // The picker stays open after each batch but the last: two batches expect true, false and
        // two reloads, one batch expects false and one reload.
        QList<bool> esperada(c.tandas.size() - 1, true);
        esperada << false;
        EXPECT_EQ(abierta, esperada);
        EXPECT_EQ(recargas, c.tandas.size());
        EXPECT_EQ(Filas(QStringLiteral("INSCRIPCION_PRUEBA"), QStringLiteral("prueba_id=:p"),
                        {{QStringLiteral(":p"), prueba->prueba_id}}),
                  2);
    }
}

TEST_F(Ventana, APickReturnsTheChosenDriverAndCancelReturnsNone)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    TFrmPilotos v(*datos);
    respuestas.Then([ana](QDialog &d) {
        auto &w = static_cast<TFrmPilotos &>(d);
        ASSERT_TRUE(w.SeleccionarId(ana));
        w.DBGrid1DblClick();  // with a team being edited a double click chooses
    });
    EXPECT_EQ(v.ElegirPiloto(99), ana);
    // The same window serves both picks, so this also shows that Ana, chosen before, is not
    // returned again: cancelling gives 0.
    respuestas.Then([](QDialog &d) { static_cast<TFrmPilotos &>(d).BtnCerrar->click(); });
    EXPECT_EQ(v.ElegirPiloto(99), 0);
}

// A driver with entries cannot go: the register says so at once, without first asking whether to delete him.
TEST_F(Ventana, DeletingAsksFirstAndADriverWithEntriesIsRefusedWithoutAQuestion)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    const int bea = Nuevo(QStringLiteral("Bea"));
    auto prueba = Prueba(QStringLiteral("R1"));
    Inscribir(prueba->prueba_id, bea);
    TFrmPilotos v(*datos);
    // This No is used up by the first question. At the end of the test, with nothing queued,
    // deleting Ana goes through.
    prompt.answer(platform::Button::No);
    ASSERT_TRUE(v.SeleccionarId(ana));
    v.Eliminar1Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Warning);
    EXPECT_EQ(Filas(QStringLiteral("PILOTO")), 2);

    prompt.shown.clear();
    // Bea has a race entry. The single message, of kind Error, proves that no question came before
    // it, and both drivers are still stored.
    ASSERT_TRUE(v.SeleccionarId(bea));
    v.Eliminar1Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("No se puede eliminar al piloto %1 - Bea mientras figuren datos de su "
                                                   "participación en campeonatos.")
                                        .arg(bea));
    EXPECT_EQ(Filas(QStringLiteral("PILOTO")), 2);

    prompt.shown.clear();
    ASSERT_TRUE(v.SeleccionarId(ana));
    v.Eliminar1Click();
    EXPECT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(Listados(v), QStringList{QStringLiteral("Bea")});
}

}  // namespace
