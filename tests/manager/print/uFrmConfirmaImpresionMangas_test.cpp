/*
 * Drives the dialog that chooses what to print for heats and finals, by setting its widgets,
 * clicking its buttons and sending it keys, then reads the choices back as a settings object. Most
 * tests first call `Preparar` with the stage kind, the default run and the number of runs, which
 * fills the run list and sets the order and the Top 10 box. The Top 10 choice outlives the dialog
 * in the global `RecordarTop10`, so the fixture resets it around each test. The last two tests
 * switch the language before building the dialog and compare its texts.
 */
#include "CambioIdioma.h"
#include "KolvarTest.h"
#include "uFrmConfirmaImpresionMangas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QKeyEvent>

namespace {

using manager::TAjustesImpresion;
using manager::TFrmConfirmaImpresionMangas;

// Typed keys, as the keyboard sends them.
void Teclear(QWidget *w, const QString &texto)
{
    // The character travels in the event's text with key code 0, one event per character, so the
    // field can refuse each one separately. `sendEvent` returns after delivery, and the result can
    // be checked at once.
    for (const QChar c : texto) {
        QKeyEvent pulsada(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &pulsada);
    }
}

class ConfirmaImpresionTest : public ::testing::Test {
protected:
    // Closing a dialog writes this global, so it is set on both before and after a test. Otherwise
    // the result would depend on which test ran earlier.
    void SetUp() override { manager::RecordarTop10 = true; }
    void TearDown() override { manager::RecordarTop10 = true; }
    // Reads the widgets into new settings. It also works after the dialog has closed, because the
    // widgets live as long as the dialog object.
    static TAjustesImpresion Ajustes(const TFrmConfirmaImpresionMangas &d)
    {
        TAjustesImpresion a;
        d.LeerAjustes(a);
        return a;
    }
    static QStringList Series(const TFrmConfirmaImpresionMangas &d)
    {
        QStringList l;
        for (int i = 0; i < d.CBSerie->count(); ++i)
            l << d.CBSerie->itemText(i);
        return l;
    }
};

TEST_F(ConfirmaImpresionTest, OpensWithTheFormsDefaults)
{
    // `Preparar` is not called here, so these are the values the form has on construction.
    TFrmConfirmaImpresionMangas d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Impresión configuración de pilotos"));
    const TAjustesImpresion a = Ajustes(d);
    EXPECT_TRUE(a.ImprimirTodo);
    EXPECT_EQ(a.TipoNumeracion, 1);
    EXPECT_EQ(a.PrimerNumero, 1);
    EXPECT_FALSE(a.ImprimirFrecuencias);
    EXPECT_TRUE(a.ImprimirTop10) << "remembered from the last dialog";
    EXPECT_FALSE(a.OrdenDescendente);
    EXPECT_EQ(d.CBOrden->currentText(), QStringLiteral("Ascendente (A->Z)"));
}

// Runs offered by stage kind, and which one is selected.
TEST_F(ConfirmaImpresionTest, RunsFollowTheStageKind)
{
    // `tipo`, `defecto` and `series` go to `Preparar`; `items` is the run list expected from them.
    struct Caso {
        int tipo, defecto, series;
        QStringList items;
        int serie;  // SerieImpresion read back
    };
    const QString s1 = QStringLiteral("Serie 1"), s2 = QStringLiteral("Serie 2"), s3 = QStringLiteral("Serie 3");
    // A default outside the list falls back to the first run, not to the nearest: default 5 with
    // three runs selects 1. With an empty list the run read back is 0.
    const Caso casos[] = {
        {0, 2, 3, {s1, s2, s3}, 2},   // qualifying heats: one per run, the default selected
        {2, 3, 3, {s1, s2, s3}, 3},   // Qn rounds
        {0, 5, 3, {s1, s2, s3}, 1},   // a default beyond the runs: the first
        {4, 1, 3, {s1}, 1},           // pre-qualifying: run 1 only
        {0, 1, 0, {}, 0},             // no runs: none, read back as run 0
        {1, 2, 2, {s1, s2}, 2},       // regrouped finals
        {1, 1, 0, {}, 0},             // finals not regrouped
    };
    for (const Caso &c : casos) {
        // A new dialog per case, so no run list or selection carries over from the previous row.
        TFrmConfirmaImpresionMangas d;
        d.Preparar(false, c.tipo, nullptr, c.defecto, c.series);
        EXPECT_EQ(Series(d), c.items) << c.tipo << "/" << c.series;
        EXPECT_EQ(Ajustes(d).SerieImpresion, c.serie) << c.tipo << "/" << c.series;
        // Finals have runs to choose from when regrouped: with two runs the list is enabled, with
        // none it is disabled.
        if (c.tipo == 1) {
            EXPECT_EQ(d.CBSerie->isEnabled(), c.series >= 1);
        }
    }
}

// Finals open in descending order with TOP 10 off and disabled; closing, even with "Cerrar", remembers it off.
TEST_F(ConfirmaImpresionTest, FinalsOpenDescendingWithoutTop10AndRememberIt)
{
    TFrmConfirmaImpresionMangas finales;
    finales.Preparar(false, 1, nullptr, 1, 2);
    EXPECT_EQ(finales.CBOrden->currentText(), QStringLiteral("Descendente (Z->A)"));
    EXPECT_TRUE(Ajustes(finales).OrdenDescendente);
    EXPECT_FALSE(finales.ChkPrintTop10->isChecked());
    EXPECT_FALSE(finales.ChkPrintTop10->isEnabled());
    // `Button2` rejects the dialog, yet the state of the Top 10 box is still stored on closing.
    finales.Button2->click();
    EXPECT_EQ(finales.result(), QDialog::Rejected);
    EXPECT_FALSE(manager::RecordarTop10);

    // The second dialog gets its unchecked box from the global just written, although heats on
    // their own would open with it checked.
    TFrmConfirmaImpresionMangas mangas;
    mangas.Preparar(false, 0, nullptr, 1, 3);
    EXPECT_FALSE(mangas.ChkPrintTop10->isChecked()) << "the next heat print starts from the remembered choice";
    mangas.ChkPrintTop10->setChecked(true);
    // Accepting with the box checked stores it on again, so the remembered value follows the box
    // in both directions.
    mangas.Button1->click();
    EXPECT_TRUE(manager::RecordarTop10);
}

TEST_F(ConfirmaImpresionTest, EachOutputButtonClosesWithItsOutput)
{
    struct Caso {
        // A pointer to member, so that one loop can click a different button of a new dialog in
        // each pass.
        QPushButton *TFrmConfirmaImpresionMangas::*boton;
        int salida;
    };
    for (const Caso c : {Caso{&TFrmConfirmaImpresionMangas::Button1, 0}, Caso{&TFrmConfirmaImpresionMangas::Button3, 1},
                         Caso{&TFrmConfirmaImpresionMangas::BtnHTML, 2}}) {
        TFrmConfirmaImpresionMangas d;
        d.Preparar(false, 0, nullptr, 1, 3);
        // The three choices differ from the form's defaults (everything, numbering 1, no
        // frequencies), so reading them back proves that they were taken from the widgets.
        d.rbActual->setChecked(true);
        // The button's id in the group is the value read back as `TipoNumeracion`, so changing the
        // ids changes the numbering.
        d.GrupoTipoEtiqueta->button(2)->setChecked(true);
        d.ChkImprimirFrecuencias->setChecked(true);
        (d.*c.boton)->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        const TAjustesImpresion a = Ajustes(d);
        EXPECT_EQ(a.Salida, c.salida);
        EXPECT_FALSE(a.ImprimirTodo);
        EXPECT_EQ(a.TipoNumeracion, 2);
        EXPECT_TRUE(a.ImprimirFrecuencias);
    }
}

// The first race number takes digits only; empty it is 1.
TEST_F(ConfirmaImpresionTest, TheFirstRaceNumberTakesDigitsOnly)
{
    TFrmConfirmaImpresionMangas d;
    d.show();
    d.ERaceNumber->clear();
    EXPECT_EQ(d.PrimerNumero(), 1);
    // Seven keys are sent and the letters, the dash and the blank are dropped, which leaves 123.
    Teclear(d.ERaceNumber, QStringLiteral("1a2-b3 "));
    EXPECT_EQ(d.ERaceNumber->text(), QStringLiteral("123"));
    EXPECT_EQ(Ajustes(d).PrimerNumero, 123);
    // Backspace carries no text, so a filter that accepts digits alone must still let it through.
    // It turns 123 into 12.
    QKeyEvent borrar(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(d.ERaceNumber, &borrar);
    EXPECT_EQ(d.PrimerNumero(), 12);
}

}  // namespace

// Every text of the dialog is in the catalogue: in English nothing Spanish is left.
TEST_F(ConfirmaImpresionTest, EveryTextShowsInTheUsersLanguage)
{
    QWidget ninguna;
    testsupport::CambioIdioma idioma(&ninguna);
    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    // Built after the language change, so its texts are created in English.
    TFrmConfirmaImpresionMangas d;
    // Two runs put "Run 1" and "Run 2" in the list, and both are expected below.
    d.Preparar(false, 0, nullptr, 1, 2);
    QStringList textos{d.windowTitle()};
    for (const QGroupBox *g : d.findChildren<QGroupBox *>())
        textos << g->title();
    // Push buttons, radio buttons and check boxes all derive from `QAbstractButton`, so one search
    // collects their texts.
    for (const QAbstractButton *b : d.findChildren<QAbstractButton *>())
        textos << b->text();
    for (const QComboBox *c : d.findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            textos << c->itemText(i);
    const QStringList ingles{QStringLiteral("Drivers' sheets printout"), QStringLiteral("Heat/final to print"),
                             QStringLiteral("Run"), QStringLiteral("Order"), QStringLiteral("Numbering"),
                             QStringLiteral("First race number"), QStringLiteral("Current"), QStringLiteral("All"),
                             QStringLiteral("Race numbers"), QStringLiteral("By heat/final"), QStringLiteral("Licence"),
                             QStringLiteral("Print &frequencies"), QStringLiteral("Print &Top 10"),
                             QStringLiteral("&Print"), QStringLiteral("&Labels"), QStringLiteral("&HTML"),
                             QStringLiteral("&Close"), QStringLiteral("Run 1"), QStringLiteral("Run 2"),
                             QStringLiteral("Ascending (A->Z)"), QStringLiteral("Descending (Z->A)")};
    // Sorted because the order of `findChildren` does not matter here. The whole lists are
    // compared, so a new button, group or combo item needs its English text added above.
    QStringList ordenados = textos, esperados = ingles;
    ordenados.sort();
    esperados.sort();
    EXPECT_EQ(ordenados, esperados);
}

// The dialog prints the drivers' sheets of heats and finals: its title says so in every language, not a set-up
// sheet of the cars.
TEST_F(ConfirmaImpresionTest, TheTitleNamesTheDriversSheets)
{
    QWidget ninguna;
    testsupport::CambioIdioma idioma(&ninguna);
    // The titles are UTF-8 bytes and need `fromUtf8` below; the language codes are plain ASCII.
    const struct {
        const char *codigo, *titulo;
    } casos[] = {{"nl_NL", "Afdruk van de rijderslijsten"}, {"ja_JP", "ドライバー表の印刷"}, {"de_DE", "Druck der Fahrerlisten"}};
    for (const auto &c : casos) {
        ASSERT_TRUE(idioma.Cambiar(QString::fromLatin1(c.codigo)));
        // A new dialog for each language, while the same language switcher is used throughout.
        TFrmConfirmaImpresionMangas d;
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8(c.titulo)) << c.codigo;
    }
}
