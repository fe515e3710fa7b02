#include "KolvarTest.h"

#include "MoCatalogue.h"
#include "TempDir.h"

#include "Translate.h"
#include "WidgetTranslation.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

using namespace platform;

namespace {

const QStringList Entradas{QStringLiteral("Núm. Vueltas"), QStringLiteral("Mejor tiempo")};

// The width a combo box of the entries asks for when it is made in `idioma`.
int AnchoNuevo(const QString &idioma)
{
    platform::SetLanguage(idioma);
    QComboBox combo;
    platform::EntradasTraducibles(&combo, Entradas);
    combo.show();
    return combo.sizeHint().width();
}

// A combo box of translatable entries laid out in one language and switched to another asks for the room of the
// new entries, as one made in that language does.
TEST(TranslatableEntries, AComboBoxFitsItsEntriesAfterALanguageSwitch)
{
    for (const auto &[primero, segundo] : {std::pair{QStringLiteral("en_US"), QStringLiteral("es")},
                                          std::pair{QStringLiteral("es"), QStringLiteral("en_US")}}) {
        const int esperado = AnchoNuevo(segundo);
        ASSERT_TRUE(platform::SetLanguage(primero));
        QComboBox combo;
        platform::EntradasTraducibles(&combo, Entradas);
        combo.show();
        EXPECT_GT(combo.sizeHint().width(), 0);  // laid out in the first language
        ASSERT_TRUE(platform::SetLanguage(segundo));
        RetraducirVentana(&combo);
        EXPECT_EQ(combo.sizeHint().width(), esperado) << primero.toStdString() << " then " << segundo.toStdString();
    }
    platform::SetLanguage(QStringLiteral("es"));
}

// A small English catalogue where two sources share one translation, as "Mejor vuelta" and "Vuelta mejor" do.
class Recognised : public ::testing::Test {
protected:
    Recognised()
    {
        dir.write(QStringLiteral("en_US/LC_MESSAGES/kolvar.mo"),
                  testsupport::MoCatalogue({{"Nombre", "Name"},
                                            {"&Abrir", "&Open"},
                                            {"Mejor vuelta", "Best lap"},
                                            {"Vuelta mejor", "Best lap"},
                                            {"Vueltas", "Laps"},
                                            {"Tiempo", "Time"},
                                            {"Clase", "Class"},
                                            {"Sí", "Yes"},
                                            {"No", "No"}}));
        platform::SetCatalogueFolder(dir.path());
    }
    ~Recognised() override
    {
        platform::SetLanguage(QStringLiteral("es"));
        platform::SetCatalogueFolder(QString());
    }
    testsupport::TempDir dir;
};

// Texts shown with Translate and no mark follow the switches there and back, in every place a window shows them.
TEST_F(Recognised, FixedTextsWithoutAMarkFollowTheLanguage)
{
    QWidget w;
    w.setWindowTitle(QStringLiteral("Vueltas"));
    auto *label = new QLabel(QStringLiteral("Nombre"), &w);
    auto *button = new QPushButton(QStringLiteral("&Abrir"), &w);
    button->setToolTip(QStringLiteral("Tiempo"));
    auto *menu = new QMenu(QStringLiteral("Clase"), &w);
    QAction *action = menu->addAction(QStringLiteral("Mejor vuelta"));
    auto *tabs = new QTabWidget(&w);
    tabs->addTab(new QWidget, QStringLiteral("Tiempo"));
    auto *table = new QTableWidget(1, 2, &w);
    table->setHorizontalHeaderLabels({QStringLiteral("Clase"), QStringLiteral("Nombre")});
    auto *model = new QStandardItemModel(0, 1, &w);
    model->setHorizontalHeaderLabels({QStringLiteral("Vueltas")});
    auto *view = new QTableView(&w);
    view->setModel(model);
    auto *choices = new QComboBox(&w);
    choices->addItems({QStringLiteral("Sí"), QStringLiteral("No")});
    auto shown = [&] {
        return QStringList{w.windowTitle(), label->text(), button->text(), button->toolTip(), menu->title(),
                           action->text(), tabs->tabText(0), table->horizontalHeaderItem(0)->text(),
                           table->horizontalHeaderItem(1)->text(), model->headerData(0, Qt::Horizontal).toString(),
                           choices->itemText(0), choices->itemText(1)};
    };
    const QStringList spanish = shown();
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    RetraducirVentana(&w);
    EXPECT_EQ(shown(), (QStringList{"Laps", "Name", "&Open", "Time", "Class", "Best lap", "Time", "Class", "Name",
                                    "Laps", "Yes", "No"}));
    platform::SetLanguage(QStringLiteral("es"));
    RetraducirVentana(&w);
    EXPECT_EQ(shown(), spanish);
}

// Two sources with one translation go back to their own; a text that code set since a switch is recognised again.
TEST_F(Recognised, EachTextGoesBackToItsOwnSource)
{
    QLabel mejor(QStringLiteral("Mejor vuelta")), vuelta(QStringLiteral("Vuelta mejor")), cambiado(QStringLiteral("Nombre"));
    platform::SetLanguage(QStringLiteral("en_US"));
    for (QLabel *l : {&mejor, &vuelta, &cambiado})
        RetraducirVentana(l);
    EXPECT_EQ(mejor.text(), QStringLiteral("Best lap"));
    EXPECT_EQ(vuelta.text(), QStringLiteral("Best lap"));
    cambiado.setText(QStringLiteral("Time"));  // the window's own code, in English
    platform::SetLanguage(QStringLiteral("es"));
    for (QLabel *l : {&mejor, &vuelta, &cambiado})
        RetraducirVentana(l);
    EXPECT_EQ(mejor.text(), QStringLiteral("Mejor vuelta"));
    EXPECT_EQ(vuelta.text(), QStringLiteral("Vuelta mejor"));
    EXPECT_EQ(cambiado.text(), QStringLiteral("Tiempo"));
}

// A window made in a language that gives several sources one text (a word with its key in two places) takes the next
// language at a switch when those sources read alike there but for their key; sources that differ there (a word
// and its plural) cannot be told apart, and a window keeps their source beside the widget (Traducible).
TEST_F(Recognised, ATextSeveralSourcesShareTakesTheirCommonTranslation)
{
    dir.write(QStringLiteral("ja_JP/LC_MESSAGES/kolvar.mo"), testsupport::MoCatalogue({{"&Imprimir", "印刷(&P)"},
                                                                                      {"Im&primir", "印刷(&P)"},
                                                                                      {"Imprimir", "印刷"},
                                                                                      {"Clase", "クラス"},
                                                                                      {"Clases", "クラス"}}));
    dir.write(QStringLiteral("nl_NL/LC_MESSAGES/kolvar.mo"), testsupport::MoCatalogue({{"&Imprimir", "&Afdrukken"},
                                                                                      {"Im&primir", "Af&drukken"},
                                                                                      {"Imprimir", "Afdrukken"},
                                                                                      {"Clase", "Klasse"},
                                                                                      {"Clases", "Klassen"}}));
    ASSERT_TRUE(CambiarIdiomaVentanas(QStringLiteral("ja_JP")));
    QPushButton imprimir(Translate("Im&primir"));
    QLabel marcada;
    Traducible(&marcada, "Clases");
    const struct {
        const char *idioma, *imprimir, *marcada;
    } casos[] = {{"nl_NL", "&Afdrukken", "Klassen"}, {"ja_JP", "印刷(&P)", "クラス"}, {"es", "&Imprimir", "Clases"}};
    for (const auto &c : casos) {
        ASSERT_TRUE(CambiarIdiomaVentanas(QString::fromLatin1(c.idioma)));
        EXPECT_EQ(imprimir.text(), QString::fromUtf8(c.imprimir)) << c.idioma;
        EXPECT_EQ(marcada.text(), QString::fromUtf8(c.marcada)) << c.idioma;
    }
}

// What is no catalogue text stays: data, a combo box of data that holds one catalogue text, what the user types, and
// a window that keeps its own language.
TEST_F(Recognised, DataAndWindowsThatKeepTheirLanguageStayAsTheyAre)
{
    QWidget w;
    auto *driver = new QLabel(QStringLiteral("Ana López"), &w);
    auto *classes = new QComboBox(&w);
    classes->addItems({QStringLiteral("Clase"), QStringLiteral("GT Open")});
    auto *typed = new QComboBox(&w);
    typed->setEditable(true);
    typed->addItem(QStringLiteral("Nombre"));
    QWidget english;
    platform::SinTraducir(&english);
    auto *fixed = new QLabel(QStringLiteral("Time"), &english);
    platform::SetLanguage(QStringLiteral("en_US"));
    RetraducirVentana(&w);
    platform::SetLanguage(QStringLiteral("es"));
    RetraducirVentana(&english);
    EXPECT_EQ(driver->text(), QStringLiteral("Ana López"));
    EXPECT_EQ(classes->itemText(0), QStringLiteral("Clase"));
    EXPECT_EQ(typed->itemText(0), QStringLiteral("Nombre"));
    EXPECT_EQ(fixed->text(), QStringLiteral("Time"));
}

}  // namespace

// A tip shows the text without its key, whether the key is marked inside the text or after it, as Japanese and
// Chinese texts mark it.
TEST(TipsWithoutKeys, TheKeyIsLeftOutWhereverItIsMarked)
{
    testsupport::TempDir dir;
    dir.write(QStringLiteral("ja_JP/LC_MESSAGES/kolvar.mo"),
              testsupport::MoCatalogue({{"Im&primir", "印刷(&P)"}, {"&Abrir...", "開く(&O)..."}, {"Stop && Go", "ストップ＆ゴー"}}));
    platform::SetCatalogueFolder(dir.path());
    const auto restaurar = qScopeGuard([] {
        platform::SetLanguage(QStringLiteral("es"));
        platform::SetCatalogueFolder(QString());
    });
    const struct {
        const char *idioma;
        const char *fuente;
        const char *ayuda;
    } casos[] = {
        {"es", "Im&primir", "Imprimir"}, {"es", "Stop && Go", "Stop & Go"},
        {"ja_JP", "Im&primir", "印刷"},   {"ja_JP", "&Abrir...", "開く..."},
    };
    for (const auto &caso : casos) {
        platform::SetLanguage(QString::fromLatin1(caso.idioma));
        QPushButton boton;
        platform::AyudaTraducible(&boton, caso.fuente);
        EXPECT_EQ(boton.toolTip(), QString::fromUtf8(caso.ayuda)) << caso.idioma << " " << caso.fuente;
    }
}
