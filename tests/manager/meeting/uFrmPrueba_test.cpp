/*
 * Exercises the race meeting window through its own widgets and handlers, checking what it shows,
 * what it stores and what it leaves in the race's folder. A case first puts a race in the
 * database, opens a window on it, edits fields or calls a button's handler, and then reads the
 * outcome back from the widgets, with SQL or through a second window. Rows changed by SQL while a
 * window is open play the part of another program writing to the same database. Where a message
 * box is expected, a ScriptedPrompt must exist before the handler runs, as it supplies the answers
 * and records the texts shown. Language cases read the same widgets before, during and after a
 * switch, and end back in Spanish.
 */
#include "PruebaTestSupport.h"

#include "CambioIdioma.h"
#include "SqlDate.h"
#include "WindowTexts.h"
#include "Translate.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QTreeWidget>

#include <algorithm>

namespace {

using manager::TFrmPrueba;
using platform::Button;
using testsupport::ScriptedPrompt;

// Adds races that belong to a championship to what the base fixture offers. A test that makes
// several gets them all in the same championship, which the checks on duplicate names and folders
// need.
class FrmPruebaTest : public testsupport::PruebaVentana {
protected:
    // A race of the championship "Liga" of class "Touring".
    std::unique_ptr<manager::TPrueba> PruebaDeCampeonato(const QString &nombre)
    {
        // Made on the first call and reused afterwards, so a second race of the same test joins
        // "Liga" instead of creating another championship.
        if (!liga) {
            liga = std::make_unique<manager::TCampeonato>();
            liga->nombre = QStringLiteral("Liga");
            // The class row goes in by SQL, and its new key becomes the championship's class. The
            // shared list of classes is loaded after that, because it is filled from the table and
            // would otherwise lack "Touring".
            liga->clase_id = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('Touring')")));
            timing::Clases.Cargar(db());
            // Stored before the race is made from it below, so that the championship is already in
            // the database by then.
            liga->Grabar(db());
        }
        return Carrera(nombre, liga.get());
    }
    // Owns the championship for the whole test; Carrera receives a plain pointer to it, which must
    // stay valid while the races are in use.
    std::unique_ptr<manager::TCampeonato> liga;
};

// Compares two windows: a race on its own, which is titled by its name alone and may choose its
// class, and a championship race, which takes both title prefix and class from the championship.
TEST_F(FrmPruebaTest, OpensTheRaceMeetingItIsGiven)
{
    auto prueba = Prueba(QStringLiteral("Open de invierno"));
    TFrmPrueba ventana(*datos, prueba->prueba_id);
    EXPECT_EQ(ventana.PruebaId(), prueba->prueba_id);
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Open de invierno"));
    EXPECT_EQ(ventana.ENombre->text(), QStringLiteral("Open de invierno"));
    EXPECT_EQ(ventana.lblCampeonatoId->text(), QString::number(prueba->prueba_id));
    EXPECT_TRUE(ventana.CBClase->isEnabled()) << "a race without championship chooses its class";
    // Without entries nor finals the entries page is shown.
    EXPECT_EQ(ventana.PageControl1->currentIndex(), 1);

    // This local is a race and hides the fixture's championship of the same name, so prueba_id
    // below is the race's key.
    auto liga = PruebaDeCampeonato(QStringLiteral("Jornada 1"));
    TFrmPrueba deLiga(*datos, liga->prueba_id);
    EXPECT_FALSE(deLiga.CBClase->isEnabled());
    EXPECT_EQ(deLiga.CBClase->currentText(), QStringLiteral("Touring"));
    EXPECT_EQ(deLiga.windowTitle(), QStringLiteral("[Touring] Liga - Jornada 1"));
    EXPECT_EQ(deLiga.ECampeonato->text(), QStringLiteral("[Touring] Liga"));
    // True here because "Jornada 1" is the one race this test puts in the championship.
    EXPECT_TRUE(deLiga.UnicaPruebaDelCampeonato);
}

// Every number of the settings page takes the digits typed and refuses the letters, which were read as 0 on saving.
TEST_F(FrmPruebaTest, SettingsNumbersRefuseLettersAsTheyAreTyped)
{
    auto prueba = Prueba(QStringLiteral("Open"));
    TFrmPrueba ventana(*datos, prueba->prueba_id);
    // Edits that hold free text, to be left out of the digit check by object name. A new text edit
    // on the settings page has to be added here, or the loop will expect it to refuse letters.
    const QStringList texto{QStringLiteral("ENombre"), QStringLiteral("ECampeonato"), QStringLiteral("EEvento"),
                            QStringLiteral("ECircuito"), QStringLiteral("EBuscar")};
    int numeros = 0;
    // The search goes down through all levels of the page, so it also finds the line edits that
    // spin boxes and editable combo boxes hold inside; the parent's type tells those apart.
    for (QLineEdit *e : ventana.PageControl1->widget(0)->findChildren<QLineEdit *>()) {
        // The boxes' own edits are not settings of the page.
        if (e->isReadOnly() || texto.contains(e->objectName()) || qobject_cast<QAbstractSpinBox *>(e->parentWidget()) ||
            qobject_cast<QComboBox *>(e->parentWidget()))
            continue;
        ++numeros;
        e->clear();
        // Inserted one character at a time, as typing does. With "x1a2" the text goes from empty
        // to empty, "1", "1" and "12"; inserted in one piece, a validator would judge the whole
        // string and could drop the digits as well.
        for (const QChar tecla : QStringLiteral("x1a2"))
            e->insert(QString(tecla));
        EXPECT_EQ(e->text(), QStringLiteral("12")) << e->objectName().toStdString();
    }
    // Guards against a loop that checks nothing: if the page or the filter changed so that few
    // edits were found, the expectations above would pass without proving much.
    EXPECT_GT(numeros, 20);
    // The minimum lap takes decimals.
    ventana.EMinimoVuelta->clear();
    // The comma is accepted as decimal sign and the x is dropped: "7", "7,", "7,2", "7,2", "7,25".
    for (const QChar tecla : QStringLiteral("7,2x5"))
        ventana.EMinimoVuelta->insert(QString(tecla));
    EXPECT_EQ(ventana.EMinimoVuelta->text(), QStringLiteral("7,25"));
}

// Stores results in three steps and looks at the run after each: one driver, then both with
// another node selected, then a changed lap count with the run itself selected. ActualizarSerie
// has to refresh without moving the operator's selection.
TEST_F(FrmPruebaTest, SelectingARunShowsItsResultsAndAnUpdateRefreshesThem)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto *a = Inscribir(prueba->prueba_id, Piloto(QStringLiteral("Ana")), 1, 1, 1);
    auto *b = Inscribir(prueba->prueba_id, Piloto(QStringLiteral("Luis")), 1, 1, 2);
    // Ana alone has a result at first, so the run lists one row although its heat counts two
    // drivers.
    Resultado(a->inscripcion_id, 0, 1, 1, 1, 12);
    TFrmPrueba ventana(*datos, prueba->prueba_id);
    QTreeWidget *arbol = ventana.TVCarreras;
    ASSERT_EQ(Columna(arbol, 0), (QStringList{QStringLiteral("Mangas PreClasificatorias"), QStringLiteral("Mangas Clasificatorias"),
                                              QStringLiteral("Finales")}));
    QTreeWidgetItem *manga = arbol->topLevelItem(1)->child(0);
    // Stops here if the heat is missing, since the next lines go through this pointer.
    ASSERT_TRUE(manga);
    EXPECT_EQ(manga->text(0), QStringLiteral("Manga A (2)"));
    arbol->setCurrentItem(manga->child(0));
    EXPECT_EQ(ventana.PanelTituloManga->text(), QStringLiteral("Manga A - Serie 1"));
    EXPECT_TRUE(ventana.BtnIniciarSerie->isEnabled());
    ASSERT_EQ(ventana.LVDetalle->topLevelItemCount(), 1);
    EXPECT_EQ(ventana.LVDetalle->headerItem()->text(1), QStringLiteral("Piloto"));
    EXPECT_EQ(ventana.LVDetalle->topLevelItem(0)->text(1), QStringLiteral("Ana"));

    // The timing program saved the run again, now with both drivers, while the operator looks at the finals: they
    // stay selected, shown again from the database, and the run's results file is written.
    Resultado(b->inscripcion_id, 0, 1, 1, 2, 11);
    // The run's key serves twice: ActualizarSerie takes it, and the results file is named after
    // it.
    const int carrera = int(Count(QStringLiteral("SELECT carrera_id FROM CARRERA WHERE tipo_carrera=0 AND grupo=1 AND numero_carrera=1")));
    arbol->setCurrentItem(arbol->topLevelItem(2));
    EXPECT_FALSE(ventana.BtnIniciarSerie->isEnabled());
    const QString json = QDir(ventana.RutaCarpetaPrueba(false)).filePath(QStringLiteral("%1.json").arg(carrera));
    // Any file left by earlier steps is removed, so its presence after the update shows that
    // ActualizarSerie wrote it.
    QFile::remove(json);
    ventana.ActualizarSerie(carrera);
    EXPECT_EQ(arbol->currentItem(), arbol->topLevelItem(2));
    EXPECT_EQ(ventana.PanelTituloManga->text(), QStringLiteral("Resultados en las finales"));
    EXPECT_TRUE(QFile::exists(json));
    // With the run selected, an update shows it again with what the timing program stored.
    manga = arbol->topLevelItem(1)->child(0);
    arbol->setCurrentItem(manga->child(0));
    // Luis was stored after the window opened, so two rows here mean that the window has taken in
    // the later result.
    ASSERT_EQ(ventana.LVDetalle->topLevelItemCount(), 2);
    // Changes the stored row without telling the window. The 13 expected below can come from the
    // database alone, as no widget was given it.
    platform::SqlExec(db(), QStringLiteral("UPDATE RESULTADO_CARRERA SET numero_vueltas=13 WHERE inscripcion_id=:i"),
                      {{QStringLiteral(":i"), b->inscripcion_id}});
    ventana.ActualizarSerie(carrera);
    // The expected item is looked up in the tree again instead of comparing with manga, so the
    // check holds whether the update keeps the tree's items or builds new ones.
    EXPECT_EQ(arbol->currentItem(), arbol->topLevelItem(1)->child(0)->child(0));
    EXPECT_EQ(ventana.PanelTituloManga->text(), QStringLiteral("Manga A - Serie 1"));
    ASSERT_EQ(ventana.LVDetalle->topLevelItemCount(), 2);
    EXPECT_EQ(ventana.LVDetalle->topLevelItem(1)->text(1), QStringLiteral("Luis"));
    EXPECT_EQ(ventana.LVDetalle->topLevelItem(1)->text(2), QStringLiteral("13"));
    // Shown twice, the run's hidden column leaves no blank gap between its neighbours.
    const QHeaderView *cabecera = ventana.LVDetalle->header();
    // Starts at 1 because each section is measured against the one before. A hidden section has
    // size 0, so its neighbour must start exactly where the hidden one does; a leftover width
    // would break the chain at that column.
    for (int i = 1; i < cabecera->count(); ++i)
        EXPECT_EQ(cabecera->sectionPosition(i), cabecera->sectionPosition(i - 1) + cabecera->sectionSize(i - 1)) << "column " << i;
}

// The manager's language menu sends every window a language change: an open race meeting window takes the new
// language in its pages, commands, lists and race tree, keeps its run selected, and can switch back.
TEST_F(FrmPruebaTest, ALanguageChangeTranslatesTheOpenWindowAgain)
{
    // Two entries and one result give the counts used below: "Inscripciones (2)" in the page's
    // tab, and a single row in the selected run.
    auto prueba = Carrera(QStringLiteral("Open"));
    auto *a = Inscribir(prueba->prueba_id, Piloto(QStringLiteral("Ana")), 1, 1, 1);
    Inscribir(prueba->prueba_id, Piloto(QStringLiteral("Luis")), 1, 1, 2);
    Resultado(a->inscripcion_id, 0, 1, 1, 1, 12);
    TFrmPrueba ventana(*datos, prueba->prueba_id);
    ventana.TVCarreras->setCurrentItem(ventana.TVCarreras->topLevelItem(1)->child(0)->child(0));
    // Reads the widgets afresh on each call, so the same list can be compared in Spanish, in
    // English and in Spanish again. The order must match that of the expected lists.
    auto textos = [&ventana] {
        const QWidget *pagina = ventana.PageControl1->widget(0);
        QStringList t{ventana.PageControl1->tabText(0), ventana.PageControl1->tabText(1), ventana.PageControl1->tabText(2),
                      ventana.BtnIniciarSerie->text(), ventana.BtnIniciarSerie->toolTip(), ventana.BtnGrabar->text(),
                      ventana.GroupBox6->title(), ventana.CBTipoClasificacionSeriesMangas->itemText(0),
                      ventana.LVInscripcion->headerItem()->text(1), ventana.TVCarreras->topLevelItem(1)->text(0),
                      ventana.PanelTituloManga->text(), ventana.LVDetalle->headerItem()->text(1)};
        // This label is found by its text in either language. If it showed anything else it would
        // not be appended, and the shorter list would fail the comparison.
        for (const QLabel *l : pagina->findChildren<QLabel *>())
            if (l->text() == QStringLiteral("Formato de carrera") || l->text() == QStringLiteral("Race format"))
                t << l->text();
        return t;
    };
    const QStringList espanol{QStringLiteral("Configuración"), QStringLiteral("Inscripciones (2)"), QStringLiteral("Carreras"),
                              QStringLiteral("Iniciar carrera"), QStringLiteral("Iniciar carrera"), QStringLiteral("&Grabar"),
                              QStringLiteral("Formato"), QStringLiteral("Suma"), QStringLiteral("Piloto"),
                              QStringLiteral("Mangas Clasificatorias"), QStringLiteral("Manga A - Serie 1"),
                              QStringLiteral("Piloto"), QStringLiteral("Formato de carrera")};
    // An assertion, because the later comparisons mean nothing unless the window starts in
    // Spanish.
    ASSERT_EQ(textos(), espanol);

    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("en_US")));
    QEvent cambio(QEvent::LanguageChange);
    // sendEvent delivers before it returns, so the new texts can be read on the next line without
    // running the event loop. It does not take over the event either, which is why the same object
    // can be sent again further down.
    QCoreApplication::sendEvent(&ventana, &cambio);
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Settings"), QStringLiteral("Entries (2)"), QStringLiteral("Races"),
                                     QStringLiteral("Start race"), QStringLiteral("Start race"), QStringLiteral("&Save"),
                                     QStringLiteral("Format"), QStringLiteral("Sum"), QStringLiteral("Driver"),
                                     QStringLiteral("Qualifying heats"), QStringLiteral("Heat A - Run 1"),
                                     QStringLiteral("Driver"), QStringLiteral("Race format")}));
    EXPECT_EQ(ventana.LVDetalle->topLevelItemCount(), 1) << "the run stays selected and shown";

    // Going back proves that the Spanish texts are not lost by the first translation. It also ends
    // the test in the language it started with.
    platform::SetLanguage(QStringLiteral("es"));
    QCoreApplication::sendEvent(&ventana, &cambio);
    EXPECT_EQ(textos(), espanol);
}

// The lists of the data module's vocabularies are filled again in the new language, each showing the same code.
TEST_F(FrmPruebaTest, ALanguageChangeFillsTheVocabularyListsAgainKeepingTheirChoice)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    TFrmPrueba ventana(*datos, prueba->prueba_id);
    // Choices are made by the code stored as item data, not by position, so the test does not
    // depend on the order of the lists.
    ventana.CBFormatoCarrera->setCurrentIndex(ventana.CBFormatoCarrera->findData(2));
    ventana.CBSalidaManga->setCurrentIndex(ventana.CBSalidaManga->findData(1));
    ventana.CBClasificaFinales->setCurrentIndex(ventana.CBClasificaFinales->findData(1));
    ventana.CBOrdenSalidaMangas->setCurrentIndex(ventana.CBOrdenSalidaMangas->findData(4));
    // Mixes chosen and unchosen items: CBSalidaManga gives its first item although code 1 is
    // selected, which shows that the whole list is translated and not just the current entry.
    // CBSalidaEntreno is left as opened, and its "Le Mans" reads the same in both languages.
    auto textos = [&ventana] {
        return QStringList{ventana.CBFormatoCarrera->currentText(), ventana.CBSalidaManga->itemText(0),
                           ventana.CBClasificaFinales->currentText(), ventana.CBOrdenSalidaMangas->currentText(),
                           ventana.CBSalidaEntreno->currentText()};
    };
    // The codes behind the texts. They must be equal before and after a switch, while the texts
    // differ.
    auto codigos = [&ventana] {
        return QList<QVariant>{ventana.CBFormatoCarrera->currentData(), ventana.CBSalidaManga->currentData(),
                               ventana.CBClasificaFinales->currentData(), ventana.CBOrdenSalidaMangas->currentData(),
                               ventana.CBSalidaEntreno->currentData()};
    };
    const QStringList espanol{QStringLiteral("Mangas, Semifinales y Finales"), QStringLiteral("Lanzada"),
                              QStringLiteral("Mejor Tiempo"), QStringLiteral("Invertir"), QStringLiteral("Le Mans")};
    ASSERT_EQ(textos(), espanol);
    const QList<QVariant> elegidos = codigos();
    int cambios = 0;
    // Connected after the choices above, so those are not counted. Filling a list again normally
    // moves its current index, and a signal let through would look like an edit of the settings;
    // hence the count must stay at 0.
    QObject::connect(ventana.CBFormatoCarrera, &QComboBox::currentIndexChanged, &ventana, [&cambios] { ++cambios; });

    // No event is sent by hand in this test: once Cambiar returns, the window is expected to show
    // the new language.
    testsupport::CambioIdioma idioma(&ventana);
    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Heats, semifinals and finals"), QStringLiteral("Staggered"),
                                     QStringLiteral("Best time"), QStringLiteral("Reverse"), QStringLiteral("Le Mans")}));
    EXPECT_EQ(codigos(), elegidos);
    EXPECT_EQ(cambios, 0) << "the settings shown do not change";

    idioma.Cambiar(QStringLiteral("es"));
    EXPECT_EQ(textos(), espanol);
    EXPECT_EQ(codigos(), elegidos);
}

// On a 1366 x 768 screen, less the frame, every command of the entries page's toolbars is on show in every language:
// none goes into a toolbar's overflow, where it cannot be seen.
TEST_F(FrmPruebaTest, EveryEntriesCommandShowsOnALaptopScreenInEveryLanguage)
{
    auto prueba = Prueba(QStringLiteral("Open de invierno"));
    TFrmPrueba ventana(*datos, prueba->prueba_id);
    // Leaves 1350 x 698 for the window itself, the sizes the checks below measure against.
    ventana.resize(1366 - 16, 768 - 70);
    // A widget counts as visible only when all its parents are shown, so the window must be shown
    // and the entries page made current before anything is checked.
    ventana.show();
    ventana.PageControl1->setCurrentIndex(1);
    testsupport::CambioIdioma idioma(&ventana);
    // Spanish is put in front of the built-in languages so that the original texts are measured
    // too.
    for (const QString &codigo : QStringList{QStringLiteral("es")} + testsupport::BuiltInLanguages()) {
        SCOPED_TRACE(codigo.toStdString());
        idioma.Cambiar(codigo);
        // Longer or shorter texts post layout requests. They have to be processed before positions
        // are read, or the sizes of the previous language would be measured.
        QCoreApplication::processEvents();
        // A window cannot be made lower than its minimum, so texts that push the minimum over 698
        // would leave part of it off the screen.
        EXPECT_LE(ventana.minimumSizeHint().height(), 768 - 70);
        for (QToolBar *barra : {ventana.ToolbarInscripcion, ventana.ToolbarRanking, ventana.ToolbarDorsales})
            for (QAction *a : barra->actions()) {
                // Actions hidden on purpose and separators have no button that must be on show.
                if (!a->isVisible() || a->isSeparator())
                    continue;
                // The button, or other widget, with which the toolbar shows this action. A toolbar
                // that runs out of room hides it and moves the action to its extension menu, which
                // is what the visibility check detects.
                QWidget *w = barra->widgetForAction(a);
                ASSERT_TRUE(w);
                EXPECT_TRUE(w->isVisible()) << a->text().toStdString() << a->objectName().toStdString();
                if (w->isVisible()) {
                    // Takes the widget's right edge in window coordinates: one that starts at 1250
                    // and is 100 wide ends at 1350 and just fits. It is measured only when
                    // visible, since a hidden one has no useful position.
                    EXPECT_LE(w->mapTo(&ventana, QPoint(w->width(), 0)).x(), ventana.width()) << a->text().toStdString();
                }
            }
        // Checked by itself, as it is a check box the test reaches directly and not through the
        // toolbars' actions.
        EXPECT_TRUE(ventana.ChkRankingAscendente->isVisible());
        EXPECT_LE(ventana.ChkRankingAscendente->mapTo(&ventana, QPoint(ventana.ChkRankingAscendente->width(), 0)).x(),
                  ventana.width());
    }
}

// The race tree's pop-up menu keeps its entries in a table: each one follows the language, and comes back in Spanish.
TEST_F(FrmPruebaTest, TheRaceTreeMenuFollowsTheLanguage)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    TFrmPrueba ventana(*datos, prueba->prueba_id);
    // Each row gives an action's object name and its text in both languages. The ampersands are
    // part of the comparison, so a moved or lost shortcut letter fails too.
    const struct {
        const char *accion, *espanol, *ingles;
    } casos[] = {
        {"Llamararecogecoches1", "Llamar a recogecoches", "Call the marshals"},
        {"Ordenarporclasificacin1", "&Ordenar por clasificación", "&Sort by classification"},
        {"Eliminardefinal1", "&Eliminar de final", "&Remove from final"},
        {"Pasarafinal1", "&Pasar a final", "&Move to final"},
        {"Aadirafinal1", "Añadir a &final", "Add to &final"},
        {"Pasaramanga1", "Pasar a &manga", "Move to &heat"},
        {"Editarresultado1", "&Editar resultado", "&Edit result"},
        {"DetallesInscripcin1", "&Ver Inscripción", "&View entry"},
        {"Editarpuntos1", "Editar p&untos", "Edit &points"},
        {"DescalificarCalificar1", "&Descalificar/Calificar", "&Disqualify/Reinstate"},
    };
    // Returns the texts seen first and the expected ones second. Both are gathered whole, so that
    // one failure prints the complete menu.
    auto textos = [&ventana, &casos](bool ingles) {
        QStringList vistos, esperados;
        for (const auto &c : casos) {
            const QAction *a = ventana.findChild<QAction *>(QString::fromLatin1(c.accion));
            // A missing action puts its name in the list instead of being read through a null
            // pointer, so the failure tells which one it was.
            vistos << (a ? a->text() : QStringLiteral("(no %1)").arg(QString::fromLatin1(c.accion)));
            esperados << QString::fromUtf8(ingles ? c.ingles : c.espanol);
        }
        return std::pair{vistos, esperados};
    };
    auto [vistos, esperados] = textos(false);
    ASSERT_EQ(vistos, esperados);

    testsupport::CambioIdioma idioma(&ventana);
    ASSERT_TRUE(idioma.Cambiar(QStringLiteral("en_US")));
    // The two names bound above refer to the members of the returned pair, so std::tie can assign
    // the new lists to them.
    std::tie(vistos, esperados) = textos(true);
    EXPECT_EQ(vistos, esperados);

    idioma.Cambiar(QStringLiteral("es"));
    std::tie(vistos, esperados) = textos(false);
    EXPECT_EQ(vistos, esperados);
}

// Fills the settings in one window, saves them, and reads them back both from the table and in a
// second window.
TEST_F(FrmPruebaTest, SettingsSavedComeBackWhenTheRaceIsOpenedAgain)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    {
        // The block destroys the first window before the second one opens, so what the second
        // shows has to come from the database.
        auto v = Ventana(prueba->prueba_id);
        // The blanks at both ends are there to be trimmed: the title, the stored name and the
        // reopened edit have none.
        v->ENombre->setText(QStringLiteral("  Open de otoño "));
        v->ECircuito->setText(QStringLiteral("Pista Norte"));
        v->DTFecha->setDate(QDate(2024, 10, 5));
        // Entered with a comma; the reopened window shows the same value with a point, "7.25".
        v->EMinimoVuelta->setText(QStringLiteral("7,25"));
        v->ESeriesManga->setText(QStringLiteral("4"));
        v->EPilotosSerie->setText(QStringLiteral("5"));
        v->rbDuracionTiempoMangas->setChecked(true);
        v->EDuracionMangasH->setText(QStringLiteral("0"));
        v->EDuracionMangasM->setText(QStringLiteral("5"));
        // 0 h, 5 min and 30 s make 0 * 60 + 5 + 30 / 60 = 5.5, the minutes expected in
        // duracion_mangas below.
        v->EDuracionMangasS->setText(QStringLiteral("30"));
        // Finals take laps while the heats take time, so a mix-up between the two durations would
        // show. The choice is stored as 1 in tipo_duracion_finales.
        v->rbDuracionVueltasFinales->setChecked(true);
        v->EDuracionFinalL->setText(QStringLiteral("25"));
        v->ChkInicioAutomaticoMangas->setChecked(true);
        v->ChkEntreno->setChecked(true);
        v->EPilotosSeriePremanga->setText(QStringLiteral("7"));
        TFrmPrueba::SeleccionarPorCodigo(v->CBOrdenSalidaMangas, 3);
        ASSERT_TRUE(v->BtnGrabarClick());
        EXPECT_EQ(v->windowTitle(), QStringLiteral("Open de otoño"));
        // Opening and saving report the race to the recent list once in all, not once for each
        // step.
        EXPECT_EQ(servicios.recientes, QList<int>{prueba->prueba_id});
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT nombre FROM PRUEBA")).toString(), QStringLiteral("Open de otoño"));
    EXPECT_DOUBLE_EQ(Valor(QStringLiteral("SELECT duracion_mangas FROM PRUEBA")).toDouble(), 5.5);
    EXPECT_EQ(Valor(QStringLiteral("SELECT tipo_duracion_finales FROM PRUEBA")).toInt(), 1);

    auto v = Ventana(prueba->prueba_id);
    EXPECT_EQ(v->ENombre->text(), QStringLiteral("Open de otoño"));
    EXPECT_EQ(v->ECircuito->text(), QStringLiteral("Pista Norte"));
    EXPECT_EQ(v->DTFecha->date(), QDate(2024, 10, 5));
    EXPECT_EQ(v->EMinimoVuelta->text(), QStringLiteral("7.25"));
    EXPECT_EQ(v->ESeriesManga->text(), QStringLiteral("4"));
    EXPECT_EQ(v->EPilotosSerie->text(), QStringLiteral("5"));
    EXPECT_TRUE(v->rbDuracionTiempoMangas->isChecked());
    EXPECT_EQ(v->EDuracionMangasM->text(), QStringLiteral("5"));
    EXPECT_EQ(v->EDuracionMangasS->text(), QStringLiteral("30"));
    // Finals in laps show their laps in the laps edit, the heats their time in H/M/S.
    EXPECT_TRUE(v->rbDuracionVueltasFinales->isChecked());
    EXPECT_EQ(v->EDuracionFinalL->text(), QStringLiteral("25"));
    EXPECT_TRUE(v->ChkInicioAutomaticoMangas->isChecked());
    EXPECT_TRUE(v->ChkEntreno->isChecked());
    // The edit has to be usable when the window opens with ChkEntreno stored as checked, with no
    // click in between.
    EXPECT_TRUE(v->EPilotosSeriePremanga->isEnabled());
    EXPECT_EQ(v->EPilotosSeriePremanga->text(), QStringLiteral("7"));
    // Compared by code, the counterpart of the SeleccionarPorCodigo call made before saving.
    EXPECT_EQ(TFrmPrueba::CodigoSeleccionado(v->CBOrdenSalidaMangas), 3);
}

// A race without class, stored as 0 or as -1, shows the empty class and keeps what it holds until a class is chosen.
TEST_F(FrmPruebaTest, ARaceWithoutClassKeepsItsNoClassUntilOneIsChosen)
{
    const int touring = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('Touring')")));
    timing::Clases.Cargar(db());
    // guardada is the class stored before the window opens and queda the one expected after
    // saving. In the first row -1 stays -1 although the box shows the entry of code 0; in the
    // third, choosing Touring replaces the -1.
    const struct {
        int guardada;
        bool elegir;  // Touring is chosen in the box
        int queda;
    } casos[] = {{-1, false, -1}, {0, false, 0}, {-1, true, touring}, {touring, false, touring}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(testing::Message() << caso.guardada << (caso.elegir ? " Touring chosen" : ""));
        auto prueba = Carrera(QStringLiteral("Open"));
        // Written by SQL after the race is made, so that the exact value, -1 included, is what the
        // window finds.
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET clase_id=:c WHERE prueba_id=:id"),
                          {{QStringLiteral(":c"), caso.guardada}, {QStringLiteral(":id"), prueba->prueba_id}});
        {
            auto v = Ventana(prueba->prueba_id);
            // Both forms of "no class" map to one entry: max(-1, 0) and max(0, 0) are 0, while a
            // real class keeps its own key.
            EXPECT_EQ(v->CBClase->currentIndex(), v->CBClase->findData(std::max(caso.guardada, 0)));
            if (caso.elegir) {
                v->CBClase->setCurrentIndex(v->CBClase->findData(touring));
                // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
                // user, so the signal is sent by hand to make this a real choice.
                emit v->CBClase->activated(v->CBClase->currentIndex());
            }
            // Another field is edited so that the save has a change to store while the class is
            // left alone.
            v->ECircuito->setText(QStringLiteral("Pista Norte"));
            ASSERT_TRUE(v->BtnGrabarClick());
        }
        EXPECT_EQ(Valor(QStringLiteral("SELECT clase_id FROM PRUEBA WHERE prueba_id=:id"),
                        {{QStringLiteral(":id"), prueba->prueba_id}})
                      .toInt(),
                  caso.queda);
    }
}

// Runs a table of single edits against fresh windows. Each row says how the prompts are answered,
// whether the save goes through and which message comes last.
TEST_F(FrmPruebaTest, SettingsThatAreRefusedOrReplaced)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    // One edit and its outcome. setText does not go through a validator, so "abc" reaches a field
    // that refuses letters when they are typed. comprobar may be empty; it is tested before it is
    // called.
    struct Caso {
        const char *nombre;
        std::function<void(TFrmPrueba &)> editar;
        QList<Button> respuestas;
        bool guarda;
        const char *mensaje;  // the last message shown; empty: none
        std::function<void(TFrmPrueba &)> comprobar;
    } casos[] = {
        {"a minimum lap that is no number asks, then saves 10",
         [](TFrmPrueba &v) { v.EMinimoVuelta->setText(QStringLiteral("abc")); }, {Button::Yes}, true,
         "El tiempo mínimo de la vuelta es 0 ¿Desea continuar?",
         [this](TFrmPrueba &v) {
             // "abc" counts as 0, so the question about 0 appears; Yes then stores 10, not 0.
             EXPECT_DOUBLE_EQ(Valor(QStringLiteral("SELECT tiempo_minimo_vuelta FROM PRUEBA")).toDouble(), 10.0);
             // The box shows what was stored, so that leaving the page does not ask again.
             EXPECT_EQ(v.EMinimoVuelta->text(), QStringLiteral("10"));
         }},
        {"a minimum lap of 0 answered No keeps the page on that field",
         [](TFrmPrueba &v) { v.EMinimoVuelta->setText(QStringLiteral("0")); }, {Button::No}, false,
         "El tiempo mínimo de la vuelta es 0 ¿Desea continuar?", {}},
        {"0 final runs", [](TFrmPrueba &v) { v.ESeriesFinal->setText(QStringLiteral("0")); }, {}, false,
         "Series finales deben ser entre 1 y 10", {}},
        {"11 final runs", [](TFrmPrueba &v) { v.ESeriesFinal->setText(QStringLiteral("11")); }, {}, false,
         "Series finales deben ser entre 1 y 10", {}},
        {"an empty name", [](TFrmPrueba &v) { v.ENombre->setText(QStringLiteral("  ")); }, {}, false,
         "Debe dar un nombre a la prueba", {}},
        {"the scoring runs of heats at 0 become 1", [](TFrmPrueba &v) { v.EPuntuanSeriesMangas->setText(QStringLiteral("0")); },
         {}, true, "",
         [this](TFrmPrueba &) { EXPECT_EQ(Valor(QStringLiteral("SELECT series_mangas_puntuan FROM PRUEBA")).toInt(), 1); }},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Puts back valid values before each row, because rows that save would otherwise leave
        // their values to the next. No WHERE is needed, as the test has a single race.
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET tiempo_minimo_vuelta=9, series_final=1, nombre='Open'"));
        auto v = Ventana(prueba->prueba_id);
        c.editar(*v);
        // Starts without answers and receives those of the row, in the order in which they are to
        // be given.
        ScriptedPrompt avisos(std::initializer_list<Button>{});
        for (Button b : c.respuestas)
            avisos.answer(b);
        EXPECT_EQ(v->BtnGrabarClick(), c.guarda);
        // With no message shown the left side is a null string. It equals the empty one that ""
        // gives, so rows that save silently are covered by the same line.
        EXPECT_EQ(avisos.shown.isEmpty() ? QString() : avisos.shown.last().text, QString::fromUtf8(c.mensaje));
        // A refused save must be refused whole: the stored values are still those of the reset
        // above, and the window stays on the settings page.
        if (!c.guarda) {
            EXPECT_EQ(Valor(QStringLiteral("SELECT series_final FROM PRUEBA")).toInt(), 1);
            EXPECT_EQ(Valor(QStringLiteral("SELECT nombre FROM PRUEBA")).toString(), QStringLiteral("Open"));
            EXPECT_EQ(v->PageControl1->currentIndex(), 0);
        }
        // Applies to the two rows about final runs, whose message starts with that word. The inner
        // pages must move to the finals, where the field to correct is.
        if (QString::fromUtf8(c.mensaje).startsWith(QStringLiteral("Series"))) {
            EXPECT_EQ(v->PageControl2->currentWidget(), v->TabFinales);
        }
        if (c.comprobar)
            c.comprobar(*v);
    }
}

// Follows the number of stages through three saves. There is one more stage than Q rounds: 5
// rounds give 6, 3 give 4, and the first scheme's 2 give 3.
TEST_F(FrmPruebaTest, FewerQnRoundsShrinkTheStagesAndTheTree)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET formato_carrera=1, formato_mangas=2, num_qualifies=5"));
    auto v = Ventana(prueba->prueba_id);
    // A reference to the window's own results, so the values read after each save are the current
    // ones without asking for it again.
    manager::ResultadosPrueba &r = v->Resultados();
    EXPECT_EQ(r.NumEtapas(), 6);
    EXPECT_TRUE(v->rgFormatoMangas1->isChecked());
    EXPECT_EQ(v->ENumQ->text(), QStringLiteral("5"));
    EXPECT_EQ(Hijos(v->TVCarreras->topLevelItem(1)).size(), 5);
    v->ENumQ->setText(QStringLiteral("3"));
    ASSERT_TRUE(v->BtnGrabarClick());
    EXPECT_EQ(r.NumEtapas(), 4);
    EXPECT_EQ(r.MangasEtapa.size(), 4u);
    EXPECT_EQ(v->TVCarreras->topLevelItem(1)->text(0), QStringLiteral("Clasificación para las Finales"));
    EXPECT_EQ(Hijos(v->TVCarreras->topLevelItem(1)), (QStringList{QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3")}));
    EXPECT_EQ(Valor(QStringLiteral("SELECT num_qualifies FROM PRUEBA")).toInt(), 3);
    // Saving again with the same count keeps the tree's items.
    QTreeWidgetItem *q1 = v->TVCarreras->topLevelItem(1)->child(0);
    ASSERT_TRUE(v->BtnGrabarClick());
    // The same pointer means the item was left in place; a tree built anew would have lost the
    // operator's selection and open branches.
    EXPECT_EQ(v->TVCarreras->topLevelItem(1)->child(0), q1);
    // The first scheme has two rounds whatever the edit says.
    v->rgFormatoMangas0->setChecked(true);
    // The start order follows the scheme as soon as it is picked, before anything is saved.
    EXPECT_EQ(TFrmPrueba::CodigoSeleccionado(v->CBOrdenSalidaMangas), 4);
    ASSERT_TRUE(v->BtnGrabarClick());
    // The edit still says 3, which would give 4 stages; the scheme's two rounds prevail and give
    // 3.
    EXPECT_EQ(r.NumEtapas(), 3);
}

// In Qn formats the scheme owns the start order: the first (two inverted runs in Q1) inverts, reordering by result
// orders by result. A Qn race whose stored order says otherwise shows and runs the scheme's order, and a save stores
// it; other formats keep the order stored.
TEST_F(FrmPruebaTest, TheQnSchemeGivesTheStartOrderTheRaceRunsWith)
{
    // guardado is the order in the table and usado the one expected in the window and after
    // saving. Formats 1 and 4 take the scheme's order: schemes 0 and 1 give 4, and scheme 2 gives
    // 0. Format 0 keeps its stored 2.
    struct Caso {
        int formato, formatoMangas, guardado, usado;
    } casos[] = {{1, 1, 0, 4}, {4, 1, 2, 4}, {1, 0, 3, 4}, {1, 2, 4, 0}, {0, 0, 2, 2}};
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(testing::Message() << c.formato << "/" << c.formatoMangas << "/" << c.guardado);
        // A number in the name keeps the races of the successive rows apart.
        auto prueba = Carrera(QStringLiteral("Open %1").arg(++n));
        // Goes straight to the table, so that format and order can contradict each other.
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET formato_carrera=:f, formato_mangas=:m, orden_salida_mangas=:o "
                                               "WHERE prueba_id=:p"),
                          {{QStringLiteral(":f"), c.formato}, {QStringLiteral(":m"), c.formatoMangas},
                           {QStringLiteral(":o"), c.guardado}, {QStringLiteral(":p"), prueba->prueba_id}});
        auto v = Ventana(prueba->prueba_id);
        EXPECT_EQ(TFrmPrueba::CodigoSeleccionado(v->CBOrdenSalidaMangas), c.usado);
        // The results hold the scheme's order as soon as the window opens. Correcting just the box
        // would let the runs use the old order until the next save.
        EXPECT_EQ(v->Resultados().Prueba().orden_salida_mangas, c.usado) << "the order the runs and sheets use";
        ASSERT_TRUE(v->BtnGrabarClick());
        EXPECT_EQ(Valor(QStringLiteral("SELECT orden_salida_mangas FROM PRUEBA WHERE prueba_id=:p"),
                        {{QStringLiteral(":p"), prueba->prueba_id}})
                      .toInt(),
                  c.usado);
    }
}

// A name is the club's text ("Touring 1/10"): it is kept as typed, and its folder takes a form any folder may bear,
// inside the championship's folder.
TEST_F(FrmPruebaTest, AnyNameIsKeptAndItsFolderStaysInsideTheChampionship)
{
    auto prueba = PruebaDeCampeonato(QStringLiteral("Jornada"));
    const QString datosCarpeta = datos->Carpeta();
    // The folder that holds the data folder. A name such as "../../fuera" taken literally would
    // climb out of the championship's folder, so this level is listed before and after to see that
    // nothing appeared.
    const QString fuera = QDir(datosCarpeta).filePath(QStringLiteral(".."));
    const QStringList antes = QDir(fuera).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    auto v = Ventana(prueba->prueba_id);
    // Each name with the folder expected for it. Slashes and colons become underscores, a final
    // dot is dropped ("x." gives "x"), and ".." as a whole becomes "_". In ".._.._fuera" the dots
    // may stay, because without separators they are plain characters.
    const struct {
        const char *nombre, *carpeta;
    } casos[] = {
        {"Touring 1/10", "Touring 1_10"}, {"..", "_"}, {"x.", "x"}, {"../../fuera", ".._.._fuera"}, {"dos:puntos", "dos_puntos"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        v->ENombre->setText(QString::fromUtf8(c.nombre));
        // Given no answers because no question is expected; the check after the save confirms that
        // none was shown.
        ScriptedPrompt avisos;
        ASSERT_TRUE(v->BtnGrabarClick());
        EXPECT_TRUE(avisos.shown.isEmpty());
        EXPECT_EQ(Valor(QStringLiteral("SELECT nombre FROM PRUEBA")).toString(), QString::fromUtf8(c.nombre));
        // The path goes class, championship, race. The name stored above keeps its characters, and
        // only the folder takes the altered form.
        EXPECT_TRUE(v->RutaCarpetaPrueba(false).endsWith(QStringLiteral("/Touring/Liga/") + QString::fromUtf8(c.carpeta)))
            << v->RutaCarpetaPrueba(false).toStdString();
    }
    EXPECT_EQ(QDir(fuera).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), antes);

    // Every character typed is kept.
    v->ENombre->setText(QStringLiteral("Jornada"));
    v->ENombre->setFocus();
    for (QChar c : QStringLiteral("a:/")) {
        // Key code 0 with a text: the line edit inserts the event's text, so no real key is needed
        // for each character. The event goes straight to the edit.
        QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(v->ENombre, &tecla);
    }
    EXPECT_EQ(v->ENombre->text(), QStringLiteral("Jornadaa:/"));
}

// Tries three names in turn: one that another race has, one whose folder exists, and a free one.
// The race's folder must stay in place for the first two and move with its contents for the third.
TEST_F(FrmPruebaTest, RenamingMovesTheRaceFolderUnlessTheNewOneExists)
{
    auto prueba = PruebaDeCampeonato(QStringLiteral("Jornada"));
    // Needed just for its name, which the first attempt runs into.
    auto otra = PruebaDeCampeonato(QStringLiteral("Final"));
    auto v = Ventana(prueba->prueba_id);
    // Asked for with true, the folder must exist on disk afterwards; the calls with false further
    // down just read the path.
    const QString carpeta = v->RutaCarpetaPrueba(true);
    ASSERT_TRUE(QDir(carpeta).exists());
    {
        // The block closes the file before the folder is renamed, since some systems refuse to
        // move a folder with an open file in it.
        QFile f(QDir(carpeta).filePath(QStringLiteral("Manga_A.Serie.1.rcf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Another race of the championship has the name.
    v->ENombre->setText(QStringLiteral("final"));
    {
        ScriptedPrompt avisos;
        EXPECT_FALSE(v->BtnGrabarClick());
        ASSERT_FALSE(avisos.shown.isEmpty());
        EXPECT_EQ(avisos.shown.last().text, QStringLiteral("Ya existe una prueba \"final\", no se puede duplicar."));
        // After this refusal the edit goes back to the stored name.
        EXPECT_EQ(v->ENombre->text(), QStringLiteral("Jornada"));
    }
    // A folder of the new name exists already.
    const QString ocupada = QDir(carpeta).filePath(QStringLiteral("../Ocupada"));
    // A sibling of the race's folder that belongs to no race, so the name is free in the database
    // and the folder alone stands in the way.
    QDir().mkpath(ocupada);
    v->ENombre->setText(QStringLiteral("Ocupada"));
    {
        ScriptedPrompt avisos;
        EXPECT_FALSE(v->BtnGrabarClick());
        ASSERT_FALSE(avisos.shown.isEmpty());
        EXPECT_EQ(avisos.shown.last().text,
                  QStringLiteral("No puede utilizar ese nombre para la carrera porque ya existe una carpeta con él"));
        // The refusal comes before anything is moved.
        EXPECT_TRUE(QDir(carpeta).exists());
    }
    // A free name: the folder moves with its files.
    v->ENombre->setText(QStringLiteral("Jornada 2"));
    ASSERT_TRUE(v->BtnGrabarClick());
    EXPECT_FALSE(QDir(carpeta).exists());
    // cleanPath takes out the ".." as text. It is needed because the old folder is gone by now,
    // and some systems cannot resolve a path that passes through a missing folder.
    EXPECT_TRUE(QFile::exists(QDir::cleanPath(QDir(carpeta).filePath(QStringLiteral("../Jornada 2/Manga_A.Serie.1.rcf")))));
    EXPECT_EQ(v->RutaCarpetaPrueba(false), QDir::cleanPath(QDir(carpeta).filePath(QStringLiteral("../Jornada 2"))));
}

// Takes one race from open to closed and back, with a No in between. The same button does both,
// and its text tells which comes next.
TEST_F(FrmPruebaTest, ClosingAndReopeningTheRace)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    Entradas(prueba->prueba_id, 2);
    auto v = Ventana(prueba->prueba_id);
    // LabelCierre is checked with isVisible, which is false for any widget of a window that has
    // not been shown.
    v->show();
    EXPECT_TRUE(v->BtnFinPrueba->isEnabled());
    {
        ScriptedPrompt avisos{Button::Yes};
        v->BtnFinPruebaClick();
        // The first message is the question that the scripted Yes answers.
        EXPECT_EQ(avisos.shown.first().text, QStringLiteral("Finalizando la prueba se actualizarán las clasificaciones y no se "
                                                             "permitirá reiniciar ninguna carrera. ¿Desea continuar?"));
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT cerrada FROM PRUEBA")).toInt(), 1);
    EXPECT_TRUE(v->LabelCierre->isVisible());
    EXPECT_FALSE(v->TabClasificacion->isEnabled());
    EXPECT_FALSE(v->TabFinales->isEnabled());
    EXPECT_FALSE(v->BtnRankingAleatorio->isEnabled());
    EXPECT_FALSE(v->BtnGrabar->isEnabled());
    EXPECT_FALSE(v->BtnBorrar->isEnabled());
    EXPECT_FALSE(v->BtnDistribuir->isEnabled());
    EXPECT_EQ(v->BtnFinPrueba->text(), QStringLiteral("Reabrir"));
    EXPECT_EQ(v->BtnFinPrueba->toolTip(), QStringLiteral("Reabrir la prueba"));
    // The race's results file is written as it closes.
    EXPECT_TRUE(QFileInfo::exists(QDir(v->RutaCarpetaPrueba(false)).filePath(QStringLiteral("race.%1.json").arg(prueba->prueba_id))));
    // A closed race refuses new heats and deletions.
    {
        ScriptedPrompt avisos;
        v->BtnDistribuirClick();
        // An entry is selected so that the deletion is refused because the race is closed, and not
        // because there is nothing to delete.
        v->LVInscripcion->topLevelItem(0)->setSelected(true);
        v->BtnBorrarClick();
        // One message for each refused command. The size is asserted first because the next line
        // reads the second, which belongs to the deletion.
        ASSERT_EQ(avisos.shown.size(), 2);
        EXPECT_EQ(avisos.shown[1].text, QStringLiteral("La prueba ha finalizado. No se puede modificar la configuracion"));
    }
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA")), 2);
    {
        // Answering No must leave the race closed.
        ScriptedPrompt avisos{Button::No};
        v->BtnFinPruebaClick();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT cerrada FROM PRUEBA")).toInt(), 1);
    {
        ScriptedPrompt avisos{Button::Yes};
        v->BtnFinPruebaClick();
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT cerrada FROM PRUEBA")).toInt(), 0);
    EXPECT_FALSE(v->LabelCierre->isVisible());
    EXPECT_TRUE(v->TabFinales->isEnabled());
    EXPECT_TRUE(v->BtnGrabar->isEnabled());
    EXPECT_TRUE(v->BtnDistribuir->isEnabled());
    EXPECT_TRUE(v->BtnRankingAleatorio->isEnabled());
    // Other work's commands stay disabled either way.
    EXPECT_FALSE(v->BtnPrepararFinales->isEnabled());
}

// A duration's units are the timing program's words in every language, as the race window there shows them.
TEST_F(FrmPruebaTest, DurationUnitsAreTheTimingProgramsWords)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto v = Ventana(prueba->prueba_id);
    testsupport::CambioIdioma idioma(v.get());
    const struct {
        const char *idioma;
        QStringList unidades;
    } casos[] = {{"es", {QStringLiteral("H"), QStringLiteral("M"), QStringLiteral("S")}},
                 {"ja_JP", {QStringLiteral("時"), QStringLiteral("分"), QStringLiteral("秒")}},
                 {"nl_NL", {QStringLiteral("u"), QStringLiteral("min"), QStringLiteral("s")}}};
    for (const auto &c : casos) {
        // Cambiar stands on the left so that it runs for each row; for Spanish, its result is not
        // required to be true.
        ASSERT_TRUE(idioma.Cambiar(QString::fromLatin1(c.idioma)) || QLatin1String(c.idioma) == QLatin1String("es"));
        for (const char *panel : {"PanelDuracionMangas", "PanelDuracionFinales"}) {
            const QWidget *p = v->findChild<QWidget *>(QString::fromLatin1(panel));
            ASSERT_TRUE(p) << panel;
            // The labels must come in the order hours, minutes, seconds, and both duration panels
            // must show the same words.
            EXPECT_EQ(testsupport::LabelTexts(*p), c.unidades) << c.idioma << " " << panel;
        }
    }
}

// A closed meeting's name, date and circuit wait for a reopening like its other settings: they cannot be typed in,
// leaving the settings page stores nothing and the title keeps the stored name.
TEST_F(FrmPruebaTest, AClosedMeetingsHeaderCannotBeEdited)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    // The race is stored closed before the window opens, so the window has to disable its fields
    // on loading and not as a result of the closing button.
    prueba->fecha = QDateTime(QDate(2026, 5, 17), QTime(0, 0));
    prueba->cerrada = true;
    prueba->Grabar();
    Entradas(prueba->prueba_id, 2);
    auto v = Ventana(prueba->prueba_id);
    v->show();
    const QString titulo = v->windowTitle();
    for (QWidget *w : std::initializer_list<QWidget *>{v->ENombre, v->DTFecha, v->ECircuito, v->CBClase})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_FALSE(v->BtnGrabar->isEnabled());
    // Whatever the fields hold (set from code), a change of page stores none of it.
    v->PageControl1->setCurrentIndex(0);
    // setText and setDate work on disabled widgets too, so the fields can be given values that no
    // operator could type.
    v->ENombre->setText(QStringLiteral("Otra"));
    v->DTFecha->setDate(QDate(2026, 6, 1));
    {
        // Yes is ready on purpose: if leaving the page did ask something, the save would go ahead
        // and the checks below would find the changed values.
        ScriptedPrompt avisos{Button::Yes};
        v->PageControl1->setCurrentIndex(1);
        EXPECT_TRUE(avisos.shown.isEmpty());
    }
    EXPECT_EQ(Valor(QStringLiteral("SELECT nombre FROM PRUEBA")).toString(), QStringLiteral("Open"));
    EXPECT_EQ(platform::SqlDateFromValue(Valor(QStringLiteral("SELECT fecha FROM PRUEBA"))).date(), QDate(2026, 5, 17));
    EXPECT_EQ(v->windowTitle(), titulo);
    // Reopened, they are the meeting's to change again.
    {
        ScriptedPrompt avisos{Button::Yes};
        v->BtnFinPruebaClick();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{v->ENombre, v->DTFecha, v->ECircuito})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    // Kept out of the loop above because its state depends on the championship as well as on the
    // closing.
    EXPECT_TRUE(v->CBClase->isEnabled()) << "a meeting of no championship chooses its class";
}

// Covers two effects of the settings page: a first successful save brings the other two pages into
// view, and leaving the page later saves it or, when that fails, returns to it.
TEST_F(FrmPruebaTest, ANewRacesWindowShowsItsPagesOnceSavedAndLeavingTheSettingsSavesThem)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto v = Ventana(prueba->prueba_id);
    v->OcultarPaginas(true);
    EXPECT_FALSE(v->PageControl1->isTabVisible(1));
    EXPECT_FALSE(v->PageControl1->isTabVisible(2));
    ASSERT_TRUE(v->BtnGrabarClick());
    EXPECT_TRUE(v->PageControl1->isTabVisible(1));
    EXPECT_TRUE(v->PageControl1->isTabVisible(2));

    // Starts from the settings page so that the next change of page counts as leaving it.
    v->PageControl1->setCurrentIndex(0);
    v->ECircuito->setText(QStringLiteral("Circuito nuevo"));
    v->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(Valor(QStringLiteral("SELECT circuito FROM PRUEBA")).toString(), QStringLiteral("Circuito nuevo"));
    // A page that does not validate keeps the settings page.
    v->PageControl1->setCurrentIndex(0);
    // An empty name is refused by the save, which makes this the page that cannot be left.
    v->ENombre->clear();
    {
        ScriptedPrompt avisos;
        v->PageControl1->setCurrentIndex(1);
    }
    EXPECT_EQ(v->PageControl1->currentIndex(), 0);
}

// Printing disables the race window while the print dialogs are up; in the manager's workspace it is still the active
// window afterwards. (The workspace hands the activation on only where windows are really activated: under a display,
// not on the offscreen platform.)
TEST_F(FrmPruebaTest, AfterPrintingTheRaceWindowIsStillTheActiveOneOfTheWorkspace)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    // The print options, shown and answered.
    class ServiciosImpresion : public testsupport::ServiciosFalsos {
    public:
        // Adds printing to the services on offer; BtnImprimir is expected to be enabled further
        // down.
        ServiciosImpresion() { disponibles.insert(int(manager::TServicioPrueba::Imprimir)); }
        void Imprimir(manager::ResultadosPrueba &, QWidget *ventana) override
        {
            QDialog opciones(ventana);
            // Set before exec, which does not return until the dialog closes. The timer fires
            // inside the dialog's own event loop and accepts it.
            QTimer::singleShot(50, &opciones, &QDialog::accept);
            opciones.exec();
        }
    } impresion;
    // Declared after impresion and therefore destroyed before it, so the race window, which the
    // area owns, is gone while the services it points to still exist.
    QMdiArea area;
    // A second window gives the workspace something else to activate; with the race window alone
    // the test could not tell whether the activation had been lost.
    QMdiSubWindow *otra = area.addSubWindow(new QLineEdit);
    auto *ventana = new manager::TFrmPrueba(*datos, prueba->prueba_id, &impresion);
    QMdiSubWindow *marco = area.addSubWindow(ventana);
    area.show();
    otra->show();
    marco->show();
    QApplication::setActiveWindow(&area);
    area.setActiveSubWindow(marco);
    ventana->PageControl1->setCurrentIndex(2);
    ventana->TVCarreras->setFocus();
    QApplication::processEvents();
    // Makes sure the race window is the active one beforehand, or the check after printing would
    // prove nothing.
    ASSERT_EQ(area.activeSubWindow(), marco);
    ASSERT_TRUE(ventana->BtnImprimir->isEnabled());
    // Returns once the dialog has been accepted. The events processed next let any pending change
    // of activation take place before it is checked.
    ventana->BtnImprimir->trigger();
    QApplication::processEvents();
    EXPECT_EQ(area.activeSubWindow(), marco);
    // The window disabled for printing must be usable again.
    EXPECT_TRUE(ventana->isEnabled());
}

}  // namespace
