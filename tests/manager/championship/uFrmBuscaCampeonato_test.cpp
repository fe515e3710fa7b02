/*
 * Drives the championship finder through its own widgets and checks what it lists, sorts, colours,
 * deletes and returns. The fixture writes three championships with their races to the database
 * before a test body runs. Apart from the picker test, a test builds its own finder, calls Buscar
 * to fill the tree and then reads rows or selects one. A fresh search lists the last created
 * championship first, and the fixed row numbers in the tests depend on that. Scripted answers
 * stand in for the user, so they have to be set up before the call that opens the prompt or
 * dialog.
 */
#include "uDatosUtil.h"
#include "uFrmBuscaCampeonato.h"

#include "CambioIdioma.h"
#include "CampeonatoTestSupport.h"
#include "ClicCabecera.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

using manager::TFrmBuscaCampeonato;
using platform::Button;

namespace {

// The three rows differ on purpose: two share a class, one name has an apostrophe and one an
// accent, and the colours are null, valid and unreadable. Changing one of them shifts expectations
// in several tests.
class BuscaCampeonato : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        ModeloCampeonato::SetUp();
        gt = Clase(QStringLiteral("GT"));
        f1 = Clase(QStringLiteral("F1"));
        // The classes come first because Nuevo stores their ids. After a search the order is
        // reversed: row 0 shows ids[2], row 1 ids[1] and row 2 ids[0].
        ids[0] = Nuevo(gt, QStringLiteral("Liga de Invierno"), 20, {});
        ids[1] = Nuevo(f1, QStringLiteral("O'Brien Cup"), 5, QStringLiteral("clRed"));
        ids[2] = Nuevo(gt, QStringLiteral("Copa Él"), 12, QStringLiteral("no es un color"));
    }
    // Saves a championship with two races and returns its id. dia is a day of January 2024, and
    // dia + 3 has to be a day of that month too.
    int Nuevo(int clase, const QString &nombre, int dia, const QString &color)
    {
        manager::TCampeonato c;
        c.clase_id = clase;
        c.nombre = nombre;
        Grabar(c);
        // The colour goes in by SQL, after Grabar, since the row must exist and its id be known. A
        // null QString, which {} gives, becomes SQL NULL; other text is stored as it is, even when
        // it names no colour.
        platform::SqlExec(db(), QStringLiteral("UPDATE CAMPEONATO SET color=:c WHERE campeonato_id=:i"),
                          {{QStringLiteral(":c"), color.isNull() ? QVariant() : QVariant(color)},
                           {QStringLiteral(":i"), c.campeonato_id}});
        Carrera(c, QStringLiteral("R1"), dia);
        // The later second race shows whether the finder takes the first date: Liga has races on
        // the 20th and 23rd, and the 20th is expected.
        Carrera(c, QStringLiteral("R2"), dia + 3);
        return c.campeonato_id;
    }
    // Reads the column from top to bottom, so comparing the result checks the order of the rows as
    // well as their content.
    static QStringList Columna(const TFrmBuscaCampeonato &b, int c)
    {
        QStringList t;
        for (int i = 0; i < b.LVCampeonato->topLevelItemCount(); ++i)
            t << b.LVCampeonato->topLevelItem(i)->text(c);
        return t;
    }
    int gt = 0, f1 = 0;
    int ids[3] = {};
};

TEST_F(BuscaCampeonato, TheClassAndNameNarrowTheList)
{
    TFrmBuscaCampeonato b(*datos);
    // The names are parts of the stored ones: "o'b" must survive its apostrophe and ignore case,
    // "el" must find "Él" despite the accent, and "liga" with F1 finds nothing because that
    // championship is GT.
    struct Caso {
        QString nombre;
        int clase;  // 0: the empty first item
        QStringList esperados;
    } casos[] = {
        {{}, 0, {QStringLiteral("Copa Él"), QStringLiteral("O'Brien Cup"), QStringLiteral("Liga de Invierno")}},
        {{}, gt, {QStringLiteral("Copa Él"), QStringLiteral("Liga de Invierno")}},
        {QStringLiteral("o'b"), 0, {QStringLiteral("O'Brien Cup")}},
        {QStringLiteral("el"), 0, {QStringLiteral("Copa Él")}},
        {QStringLiteral("liga"), f1, {}},
    };
    for (const Caso &c : casos) {
        b.ENombre->setText(c.nombre);
        b.CBClase->setCurrentIndex(c.clase == 0 ? 0 : b.CBClase->findData(c.clase));
        b.Buscar();
        EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColNombre), c.esperados) << c.nombre.toStdString() << " " << c.clase;
    }
    // The first race's date; the class name in the first column.
    b.ENombre->setText(QStringLiteral("Liga"));
    // The last case left F1 chosen, which would filter out the GT row expected here.
    b.CBClase->setCurrentIndex(0);
    b.Buscar();
    EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColFecha), QStringList{manager::TextoFecha(QDate(2024, 1, 20))});
    EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColClase), QStringList{QStringLiteral("GT")});
}

// Every class, name and date shows whole, a long championship name too, in the finder's size on a laptop screen.
TEST_F(BuscaCampeonato, ALongNameShowsWhole)
{
    const QString largo = QStringLiteral("Campeonato Regional de Turismos Eléctricos del Club Norte");
    Nuevo(gt, largo, 7, {});
    TFrmBuscaCampeonato b(*datos);
    b.show();
    b.Buscar();
    // Measured in the list's own font, so the text widths can be compared with the column widths
    // in pixels.
    const QFontMetrics letra(b.LVCampeonato->font());
    for (int i = 0; i < b.LVCampeonato->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *fila = b.LVCampeonato->topLevelItem(i);
        for (int c : {TFrmBuscaCampeonato::ColClase, TFrmBuscaCampeonato::ColNombre, TFrmBuscaCampeonato::ColFecha})
            EXPECT_GE(b.LVCampeonato->columnWidth(c), letra.horizontalAdvance(fila->text(c))) << fila->text(c).toStdString();
    }
}

TEST_F(BuscaCampeonato, ClickingDateTwiceSortsAscendingThenDescending)
{
    TFrmBuscaCampeonato b(*datos);
    b.show();
    b.Buscar();
    // Puts the sort on another column, so that the first click on the date starts a new ascending
    // sort and the second one reverses it.
    b.Ordenar(TFrmBuscaCampeonato::ColClase);
    // The headings stay clickable after a search.
    b.Buscar();
    testsupport::ClicCabecera(b.LVCampeonato, TFrmBuscaCampeonato::ColFecha);
    EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColFecha),
              (QStringList{manager::TextoFecha(QDate(2024, 1, 5)), manager::TextoFecha(QDate(2024, 1, 12)), manager::TextoFecha(QDate(2024, 1, 20))}));
    testsupport::ClicCabecera(b.LVCampeonato, TFrmBuscaCampeonato::ColFecha);
    EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColFecha),
              (QStringList{manager::TextoFecha(QDate(2024, 1, 20)), manager::TextoFecha(QDate(2024, 1, 12)), manager::TextoFecha(QDate(2024, 1, 5))}));
}

TEST_F(BuscaCampeonato, RowsTakeTheirColourOrTheAlternatingBackground)
{
    TFrmBuscaCampeonato b(*datos);
    b.Buscar();
    const QStringList nombres = Columna(b, TFrmBuscaCampeonato::ColNombre);
    // The row is looked up by name, as its place depends on the sort order.
    QTreeWidgetItem *roja = b.LVCampeonato->topLevelItem(int(nombres.indexOf(QStringLiteral("O'Brien Cup"))));
    EXPECT_EQ(roja->background(1).color(), QColor(Qt::red));
    EXPECT_EQ(roja->foreground(1).color(), QColor(Qt::white));
    // Without a colour, or with a text that is none, the rows take the background of their place.
    const QColor primera = b.LVCampeonato->topLevelItem(0)->background(0).color();
    // Rows 0 and 2 are Copa Él, with the unreadable colour, and Liga, with none. Two places apart,
    // they share the same alternating background.
    const QColor tercera = b.LVCampeonato->topLevelItem(2)->background(0).color();
    EXPECT_NE(primera, QColor(Qt::red));
    EXPECT_EQ(primera, tercera);
    b.Ordenar(TFrmBuscaCampeonato::ColClase);
    b.Ordenar(TFrmBuscaCampeonato::ColNombre);
    // Copa, Liga, O'Brien: the two rows without colour now lie next to each other and differ.
    EXPECT_NE(b.LVCampeonato->topLevelItem(0)->background(0).color(), b.LVCampeonato->topLevelItem(1)->background(0).color());
}

TEST_F(BuscaCampeonato, DeleteAsksTwiceThenTheChampionshipLeavesTheList)
{
    TFrmBuscaCampeonato b(*datos);
    b.Buscar();
    // Eliminar works on the selected row, so the assertion makes sure it is Copa Él before
    // anything is deleted.
    b.LVCampeonato->setCurrentItem(b.LVCampeonato->topLevelItem(0));
    ASSERT_EQ(b.Seleccionado(), ids[2]);
    EXPECT_TRUE(b.BtnEliminar->isEnabled());
    {
        // The answers are used in order: yes to the first question, no to the second, and nothing
        // may be deleted. The block ends this script before the next one starts.
        testsupport::ScriptedPrompt prompt{Button::Yes, Button::No};
        EXPECT_FALSE(b.Eliminar());
        EXPECT_EQ(prompt.shown.size(), 2);
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("Copa Él: ")));
    }
    EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColNombre).size(), 3);
    testsupport::ScriptedPrompt prompt{Button::Yes, Button::Yes};
    EXPECT_TRUE(b.Eliminar());
    EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColNombre),
              (QStringList{QStringLiteral("O'Brien Cup"), QStringLiteral("Liga de Invierno")}));
    // The list alone would not reveal races left behind in the database.
    EXPECT_EQ(platform::SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM PRUEBA WHERE campeonato_id=:c"),
                                   {{QStringLiteral(":c"), ids[2]}}),
              0);
}

// The championship's folder (web files and race folders) goes only when the user says so, after its rows went.
TEST_F(BuscaCampeonato, DeleteAsksBeforeTheFolderGoes)
{
    const struct {
        Button respuesta;
        bool carpetaQueda;
    } casos[] = {{Button::No, true}, {Button::Yes, false}};
    for (const auto &caso : casos) {
        // The answer's number goes into the name, so the two rounds use different names.
        const int id = Nuevo(gt, QStringLiteral("Copa %1").arg(int(caso.respuesta)), 2, {});
        manager::TCampeonato c;
        ASSERT_TRUE(c.Cargar(db(), id));
        const QString carpeta = c.CarpetaEn(datos->Carpeta());
        ASSERT_FALSE(carpeta.isEmpty());
        // The subfolder makes the folder non-empty, so a yes has to remove its content too.
        ASSERT_TRUE(QDir().mkpath(QDir(carpeta).filePath(QStringLiteral("R1"))));
        TFrmBuscaCampeonato b(*datos);
        b.Buscar();
        b.LVCampeonato->setCurrentItem(b.LVCampeonato->topLevelItem(0));
        ASSERT_EQ(b.LVCampeonato->currentItem()->text(TFrmBuscaCampeonato::ColNombre), c.nombre);
        testsupport::ScriptedPrompt prompt{Button::Yes, Button::Yes, caso.respuesta};
        EXPECT_TRUE(b.Eliminar());
        // Stops here if the third question never came, since the next line reads it. The
        // championship's row is gone after either answer; only the folder depends on it.
        ASSERT_EQ(prompt.shown.size(), 3);
        EXPECT_EQ(prompt.shown[2].text, QStringLiteral("¿Desea eleminar la carpeta \"%1\" y todo su contenido?").arg(carpeta));
        EXPECT_EQ(QFileInfo::exists(carpeta), caso.carpetaQueda);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE campeonato_id=:c"), {{QStringLiteral(":c"), id}}), 0);
    }
    // Without a folder there is nothing to ask.
    TFrmBuscaCampeonato b(*datos);
    // Both championships from the loop are deleted by now, so row 0 is Copa Él again, for which no
    // folder was made here.
    b.Buscar();
    b.LVCampeonato->setCurrentItem(b.LVCampeonato->topLevelItem(0));
    testsupport::ScriptedPrompt prompt{Button::Yes, Button::Yes};
    EXPECT_TRUE(b.Eliminar());
    EXPECT_EQ(prompt.shown.size(), 2);
}

TEST_F(BuscaCampeonato, ThePickerGivesTheChosenChampionshipOrNone)
{
    testsupport::ModalAnswer dialogos;
    // Queued before Elegir, which returns only once the dialog is closed. The list is found by its
    // object name, and row 1 is O'Brien Cup, hence ids[1].
    dialogos.Then([](QDialog &d) {
        auto *lista = d.findChild<QTreeWidget *>(QStringLiteral("LVCampeonato"));
        lista->setCurrentItem(lista->topLevelItem(1));
        d.accept();
    });
    EXPECT_EQ(TFrmBuscaCampeonato::Elegir(*datos, nullptr), ids[1]);
    // A cancelled dialog gives 0, which stands for no championship.
    dialogos.Then([](QDialog &d) { d.reject(); });
    EXPECT_EQ(TFrmBuscaCampeonato::Elegir(*datos, nullptr), 0);
}

// The language menu puts the open finder's texts into the new language and back; the rows and the selection stay.
TEST_F(BuscaCampeonato, ALanguageChangeTranslatesTheOpenFinder)
{
    TFrmBuscaCampeonato b(*datos);
    b.Buscar();
    b.LVCampeonato->setCurrentItem(b.LVCampeonato->topLevelItem(1));
    const int elegido = b.Seleccionado();
    // Reads the texts afresh at each call, in a fixed order with the labels last. A further QLabel
    // in the finder would lengthen the list and need an entry in each expected one.
    auto textos = [&b] {
        QStringList t{b.windowTitle(), b.BuscaCampenato->text(), b.BtnPropiedades->text(),
                      b.LVCampeonato->headerItem()->text(1), b.findChild<QAction *>(QStringLiteral("Propiedades1"))->text()};
        for (const QLabel *l : b.findChildren<QLabel *>())
            t << l->text();
        return t;
    };
    const QStringList espanol{QStringLiteral("Buscar campeonato"), QStringLiteral("&Buscar"), QStringLiteral("&Propiedades"),
                              QStringLiteral("Campeonato"), QStringLiteral("&Propiedades"), QStringLiteral("Clase"),
                              QStringLiteral("Nombre")};
    ASSERT_EQ(textos(), espanol);
    testsupport::CambioIdioma idioma(&b);

    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Find championship"), QStringLiteral("&Search"),
                                     QStringLiteral("&Properties"), QStringLiteral("Championship"),
                                     QStringLiteral("&Properties"), QStringLiteral("Class"), QStringLiteral("Name")}));
    EXPECT_EQ(Columna(b, TFrmBuscaCampeonato::ColNombre).size(), 3);
    // Compares the championship's id, so the selection has to survive the translation, not just
    // the number of rows.
    EXPECT_EQ(b.Seleccionado(), elegido);

    idioma.Cambiar(QStringLiteral("es"));
    EXPECT_EQ(textos(), espanol);
}

}  // namespace
