/*
 * Exercises the HTML pages written for a race: the entries page, handed over as a temporary file,
 * and the classification and run pages kept in the race folder. The fixture stores drivers,
 * entries and results in the test database and opens a window on them with scripted services. A
 * test then selects a tree node, triggers an action or calls a page function directly, and matches
 * fragments of the markup that comes out. Selecting a node is what writes its page, so the data a
 * page must show has to be stored before that selection.
 */
#include "PaginasHtml.h"

#include "PruebaTestSupport.h"
#include "Translate.h"
#include "ResultadosPrueba.h"
#include "uFrmPrueba.h"
#include "uInscripcion.h"
#include "uPrueba.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

// A file that cannot be opened reads as an empty string. A check that some text is present then
// fails as it should, but a check that a text is absent would pass, so such tests need a positive
// check on the same page beside it.
QString LeerPagina(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Adds drivers with a chosen name and club, a ready raced heat and lookups in the tree and on disk
// to the window fixture. The window holds entry objects of its own, so what a test changes on the
// objects made here must be saved with Grabar before the window is opened.
class PaginasHtmlTest : public testsupport::PruebaVentana {
protected:
    int PilotoCon(const QString &nombre, const QString &club)
    {
        // The values are bound rather than pasted into the statement, so names with quotes, angle
        // brackets or ampersands reach the database unchanged and it is the page that has to
        // escape them. The result serves as the driver's id for Inscribir.
        return int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO PILOTO (nombre, Nick, Club) VALUES (:n, '', :c)"),
                                       {{QStringLiteral(":n"), nombre}, {QStringLiteral(":c"), club}}));
    }
    // Entries in heat A.
    QList<manager::TInscripcion *> EnLaMangaA(int pruebaId, int n)
    {
        auto entradas = Entradas(pruebaId, n);
        for (auto *e : entradas) {
            // Stage 1, heat 1. The save that follows is needed because the window reads the heat
            // from the database and not from this object.
            e->SetManga(1, 1);
            e->Grabar(db());
        }
        return entradas;
    }
    // Meeting "Open" with a raced run of heat A (2 drivers, the second ahead) and its window.
    std::unique_ptr<manager::TFrmPrueba> VentanaConSerie(std::unique_ptr<manager::TPrueba> &prueba)
    {
        // The race goes back through the parameter because the callers still need it after the
        // window is built, to find the folder where its pages are written.
        prueba = Carrera(QStringLiteral("Open"));
        auto entradas = EnLaMangaA(prueba->prueba_id, 2);
        // The finishing order is the reverse of the entry order: "Piloto 02" is first with 12 laps
        // and "Piloto 01" second with 11. A page that listed entries instead of results would show
        // them the wrong way round, and the one lap between them is the only gap there is.
        Resultado(entradas[1]->inscripcion_id, 0, 1, 1, 1, 12);
        Resultado(entradas[0]->inscripcion_id, 0, 1, 1, 2, 11);
        return Ventana(prueba->prueba_id);
    }
    static QTreeWidgetItem *SerieUno(manager::TFrmPrueba &ventana)
    {
        // The caption must match in full, at any depth of the tree. Null comes back when the run
        // has no node, so callers assert the pointer before they select it.
        const auto items = ventana.TVCarreras->findItems(QStringLiteral("Serie 1"), Qt::MatchExactly | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // The HTML files under a folder, by name.
    static QStringList Paginas(const QString &carpeta)
    {
        QStringList l;
        // Subfolders are included, so a page written in the wrong place below the folder is still
        // found. The iterator promises no order; callers only count, delete or join the files.
        for (QDirIterator it(carpeta, {QStringLiteral("*.html")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            l << it.next();
        return l;
    }
};

// "&Generar HTML": entries by name, those with a conflict mark in red rows, every text escaped, in UTF-8, handed
// to the manager to open and delete later.
TEST_F(PaginasHtmlTest, TheEntriesPageMarksConflictsInRedAndEscapesTexts)
{
    auto prueba = Carrera(QStringLiteral("Copa <Norte> & \"Sur\""));
    // This driver has no club, which tests the empty cell, and his name carries the characters
    // that HTML reserves. He is entered first although he sorts last, so the page cannot pass by
    // keeping the order of entry.
    auto *zeta = Inscribir(prueba->prueba_id, PilotoCon(QStringLiteral("Zoé <b>&\"x\""), QString()));
    zeta->transponder = QStringLiteral("777");
    zeta->Grabar(db());
    auto *ana = Inscribir(prueba->prueba_id, PilotoCon(QStringLiteral("Ana"), QStringLiteral("Club & Co")));
    ana->transponder = QStringLiteral("123");
    ana->Grabar(db());
    auto *beto = Inscribir(prueba->prueba_id, PilotoCon(QStringLiteral("Beto"), QStringLiteral("C2")));
    beto->Grabar(db());
    // The quote in the path matters because the logo goes inside a src attribute: left raw, it
    // would end the attribute early.
    servicios.logo = QStringLiteral("/logos/a\"b.jpg");

    auto ventana = Ventana(prueba->prueba_id);
    // The marks are set on the window's own entries, since the page is made from those. Ana stays
    // unmarked so that both kinds of row appear.
    for (manager::TInscripcion *e : ventana->Resultados().Inscripciones)
        e->Conflicto = e->nombre.startsWith(QLatin1String("Zo")) || e->nombre == QLatin1String("Beto");
    ASSERT_TRUE(ventana->GenerarHTML1->isEnabled());
    ventana->GenerarHTML1->trigger();
    // Stops the test here when no page was handed over, because the next line takes the first
    // element of the list.
    ASSERT_EQ(servicios.paginas.size(), 1);
    const QString fichero = servicios.paginas[0];
    EXPECT_TRUE(fichero.endsWith(QLatin1String(".html")));
    const QString html = LeerPagina(fichero);
    // The files are deleted before the page is checked, so a failed expectation leaves nothing
    // behind in the temporary folder.
    QFile::remove(fichero);
    // Dropping the five characters of ".html" gives the same path without its extension, which is
    // removed too. When there is no such file the call just returns false.
    QFile::remove(fichero.chopped(5));

    EXPECT_TRUE(html.contains(QStringLiteral("<title>Inscripciones  - Copa &lt;Norte&gt; &amp; &quot;Sur&quot;</title>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"/logos/a&quot;b.jpg\"><br/><br/>")));
    // The raw name contains "<b>&", so finding this text would mean that it went into the page
    // unescaped.
    EXPECT_FALSE(html.contains(QStringLiteral("<b>&")));
    // Row classes alternate FilaOn, FilaOff, FilaOn in name order, and a conflict adds "Rojo" to
    // whichever of the two is due. Ana is therefore FilaOn, Beto FilaOffRojo and Zoé FilaOnRojo.
    const qsizetype a = html.indexOf(QStringLiteral("<tr class=\"FilaOn\" align=left>\n<td>Ana"));
    const qsizetype b = html.indexOf(QStringLiteral("<tr class=\"FilaOffRojo\" align=left>\n<td>Beto"));
    const qsizetype z = html.indexOf(QStringLiteral("<tr class=\"FilaOnRojo\" align=left>\n<td>Zoé &lt;b&gt;&amp;&quot;x&quot;"));
    // The chain checks presence as well as order: indexOf gives -1 for a missing row, which fails
    // one of the three comparisons.
    EXPECT_TRUE(a > 0 && b > a && z > b) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Club &amp; Co</td>\n<td align=right>123</td>")));
    // A missing club is written as a non-breaking space, so the cell is not left empty.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&nbsp;</td>\n<td align=right>777</td>"))) << "no club";
    EXPECT_TRUE(html.endsWith(QStringLiteral("</table>\r\n</table>\r\n</body>\r\n</html>")));
}

// The entries page lists people as readers sort them: accents and case do not count, numbers go by value.
TEST_F(PaginasHtmlTest, TheEntriesPageSortsNamesAsPeopleReadThem)
{
    auto prueba = Carrera(QStringLiteral("Copa"));
    const QStringList llegada{QStringLiteral("Zoë"),       QStringLiteral("émile"),    QStringLiteral("Piloto 10"),
                              QStringLiteral("Álvaro"),    QStringLiteral("beatriz"),  QStringLiteral("Piloto 2"),
                              QStringLiteral("Ana")};
    manager::TListaInscripciones lista;
    for (const QString &nombre : llegada) {
        auto *e = Inscribir(prueba->prueba_id, PilotoCon(nombre, QString()));
        // The page is built straight from these objects, without a window that would load them, so
        // each one is given its name here.
        e->nombre = nombre;
        lista << e;
    }
    // The function returns the page as a list of lines. Joining them with a line feed lets the
    // pattern below match a row tag and the name cell on the line after it.
    const QString html = manager::PaginaInscripciones(QStringLiteral("Liga"), prueba->nombre, lista, QString()).join(QLatin1Char('\n'));
    QStringList orden;
    // Captures the text of the first cell after a row tag, whatever the row's class. The capture
    // stops at the first "<", which is enough because these names hold no markup.
    static const QRegularExpression fila(QStringLiteral("<tr class=\"Fila\\w+\" align=left>\n<td>([^<]*)</td>"));
    for (auto it = fila.globalMatch(html); it.hasNext();)
        orden << it.next().captured(1);
    // Plain code point order would give Ana, Piloto 10, Piloto 2, Zoë, beatriz, Álvaro, émile.
    // Here Álvaro comes before Ana because "l" precedes "n" once the accent is ignored, and 2
    // comes before 10 because digits are compared as a number.
    EXPECT_EQ(orden, (QStringList{QStringLiteral("Álvaro"), QStringLiteral("Ana"), QStringLiteral("beatriz"),
                                  QStringLiteral("émile"), QStringLiteral("Piloto 2"), QStringLiteral("Piloto 10"),
                                  QStringLiteral("Zoë")}));
}

// Exports a small table built by hand, so file names, escaping and alignment are checked without
// any results in the database. The race object passed in decides both the folder and whether
// writing is allowed.
TEST_F(PaginasHtmlTest, TheClassificationPageIsWrittenInsideTheRaceFolderUnlessTheRaceIsClosed)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    // A day and month below the two-digit form would show padding; the month here is 5, and the
    // page must print 17/5/2026 without a leading zero.
    prueba->fecha = QDateTime(QDate(2026, 5, 17), QTime(10, 0));
    manager::TablaDetalle tabla;
    // The alignment given to each column must come back as the align attribute of its cells:
    // right, left and center for these three.
    manager::AnadirColumna(tabla, QStringLiteral("Pos"), Qt::AlignRight, 40);
    manager::AnadirColumna(tabla, QStringLiteral("Piloto"), Qt::AlignLeft, 100);
    manager::AnadirColumna(tabla, QStringLiteral("Vueltas"), Qt::AlignHCenter, 40);
    tabla.Filas.push_back({{QStringLiteral("1"), QStringLiteral("Ana <&> \"A\""), QStringLiteral("12")}});
    tabla.Filas.push_back({{QStringLiteral("2"), QStringLiteral("Beto"), QStringLiteral("11")}});
    const QString carpeta = prueba->Carpeta();

    // Titles and the file names they must give. Slash, backslash and colon turn into underscores
    // and leading dots do not survive, so "../../fuera" becomes "_.._fuera" and ".." becomes "_".
    // No title can therefore lead out of the race folder.
    struct Caso {
        QString titulo, nombre;
    } casos[] = {{QStringLiteral("ClasificacionMangas"), QStringLiteral("ClasificacionMangas.html")},
                 {QStringLiteral("../../fuera"), QStringLiteral("_.._fuera.html")},
                 {QStringLiteral(".."), QStringLiteral("_.html")},
                 {QStringLiteral("a/b\\c:d"), QStringLiteral("a_b_c_d.html")}};
    for (const Caso &c : casos) {
        const QString escrito = manager::ExportarClasificacionHTML(*prueba, c.titulo, QStringLiteral("Panel <1>"), tabla);
        EXPECT_EQ(escrito, QDir(carpeta).filePath(c.nombre)) << c.titulo.toStdString();
        EXPECT_TRUE(QFile::exists(escrito));
    }
    // Four titles give four files. The count starts from the data folder, which is wider than the
    // race folder, so a page written beside the race folder would raise it.
    EXPECT_EQ(Paginas(QDir(datos->Carpeta()).path()).size(), 4) << "nothing outside the race folder";

    const QString html = LeerPagina(QDir(carpeta).filePath(QStringLiteral("ClasificacionMangas.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h2><div align=\"center\">Panel &lt;1&gt;</div></h2>")));
    // The meeting's date as the windows show it, in the page's language.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html lang=\"es\">")));
    EXPECT_TRUE(html.contains(QStringLiteral("<font face=garamond>17/5/2026</font>"))) << html.toStdString();
    // The first data row is FilaOn and the next one FilaOff. The cell texts are escaped in the
    // same way as on the entries page.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr class=\"FilaOn\" align=left>\n\r\n<td align=\"right\">1</td>\r\n"
                                             "<td align=\"left\">Ana &lt;&amp;&gt; &quot;A&quot;</td>\r\n"
                                             "<td align=\"center\">12</td>\r\n</tr>")))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<tr class=\"FilaOff\" align=left>")));

    // Only the flag on the object changes; nothing is saved. A closed race gives back an empty
    // path and gets no file, so the pages it already has stay as they are.
    prueba->cerrada = true;
    EXPECT_TRUE(manager::ExportarClasificacionHTML(*prueba, QStringLiteral("Otra"), QString(), tabla).isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(carpeta).filePath(QStringLiteral("Otra.html"))));
}

// Showing a classification in the race window writes its page.
TEST_F(PaginasHtmlTest, ShowingTheQualifyingClassificationWritesItsPage)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = Entradas(prueba->prueba_id, 2);
    // Only the first entry gets a result, so the page has to be written for a heat that is partly
    // classified.
    Resultado(entradas[0]->inscripcion_id, 0, 1, 1, 1, 12);
    auto ventana = Ventana(prueba->prueba_id);
    // Matched by the start of the caption, so that any text following it in the tree does not
    // matter.
    const auto items = ventana->TVCarreras->findItems(QStringLiteral("Mangas Clasificatorias"),
                                                      Qt::MatchStartsWith | Qt::MatchRecursive);
    ASSERT_FALSE(items.isEmpty());
    // Making the node current is the whole trigger: no export function is called, yet the page
    // must be on disk when this returns.
    ventana->TVCarreras->setCurrentItem(items.first());
    const QString html = LeerPagina(QDir(prueba->Carpeta()).filePath(QStringLiteral("ClasificacionMangas.html")));
    EXPECT_TRUE(html.contains(QStringLiteral("Piloto 01"))) << html.toStdString();
}

// Showing a run's result writes its page too, named by the run's title.
TEST_F(PaginasHtmlTest, ShowingARunWritesItsPage)
{
    std::unique_ptr<manager::TPrueba> prueba;
    auto ventana = VentanaConSerie(prueba);
    QTreeWidgetItem *serie = ventana ? SerieUno(*ventana) : nullptr;
    ASSERT_TRUE(serie);
    ventana->TVCarreras->setCurrentItem(serie);
    // The panel's caption gives the name of the file, so it is read after the node is selected.
    const QString titulo = ventana->PanelTituloManga->text();
    ASSERT_TRUE(titulo.contains(QStringLiteral("Serie 1"))) << titulo.toStdString();
    const QString html = LeerPagina(QDir(prueba->Carpeta()).filePath(titulo + QStringLiteral(".html")));
    // "Piloto 02" won the run and must come first. As indexOf gives -1 for a missing name, the
    // comparison below also proves that both are there.
    const qsizetype primero = html.indexOf(QStringLiteral("Piloto 02")), segundo = html.indexOf(QStringLiteral("Piloto 01"));
    EXPECT_TRUE(primero > 0 && segundo > primero) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=center>V.Mejor</td>"))) << "the run's columns";
}

// The page the timing program wrote for a run stays until its results are corrected here: the correction is then
// what the page under the race file's name (the one the results tree links) shows.
TEST_F(PaginasHtmlTest, ACorrectedRunsPageReplacesTheTimingProgramsPage)
{
    std::unique_ptr<manager::TPrueba> prueba;
    auto ventana = VentanaConSerie(prueba);
    // The file is placed in the folder by hand before any page has been written for this run, so
    // the folder is created if it is not there yet.
    ASSERT_TRUE(QDir().mkpath(prueba->Carpeta()));
    const QString pagina = QDir(prueba->Carpeta()).filePath(QStringLiteral("Manga_A.Serie.1.html"));
    const QByteArray delCronometro = "<html>\n<head><meta name=ProgId content=\"Kolvar.Clasification\"/></head>12 laps</html>";
    {
        // The inner block closes the file, so its bytes are on disk before the window looks for
        // it.
        QFile f(pagina);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(delCronometro);
    }
    QTreeWidgetItem *serie = ventana ? SerieUno(*ventana) : nullptr;
    ASSERT_TRUE(serie);
    ventana->TVCarreras->setCurrentItem(serie);
    EXPECT_EQ(LeerPagina(pagina).toUtf8(), delCronometro) << "the timing program's page stays";

    // Stands for a user who changes the laps to 15 and accepts. With this function set, the
    // scripted dialog reports success.
    servicios.editarResultado = [](manager::TResultadoCarrera &r) { r.numero_vueltas = 15; };
    manager::ResultadosPrueba &r = ventana->Resultados();
    // Takes the entry from the stored result, then looks it up in the window's list, because
    // EditarResultado needs the window's own object.
    const int inscripcion =
        platform::SqlScalar(db(), QStringLiteral("SELECT inscripcion_id FROM RESULTADO_CARRERA WHERE posicion=1")).toInt();
    manager::TInscripcion *primera = r.Inscripciones.Buscar(inscripcion);
    // The edit works on the run of the selected node, so the node chosen above must still be
    // selected and must belong to a run.
    ASSERT_TRUE(primera && r.Seleccionado() && r.Seleccionado()->SerieNodo);
    ASSERT_TRUE(r.EditarResultado(*primera, *r.Seleccionado()->SerieNodo));
    const QString html = LeerPagina(pagina);
    EXPECT_NE(html.toUtf8(), delCronometro);
    EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"center\">15</td>"))) << html.toStdString();
}

// The run's page shows what the screen shows: no column the screen hides (the disqualification marker, titled
// "X"), and a disqualified driver's row in red with the mark beside his place.
TEST_F(PaginasHtmlTest, ARunsPageLeavesOutTheHiddenColumnAndShowsADisqualificationInRed)
{
    std::unique_ptr<manager::TPrueba> prueba;
    auto ventana = VentanaConSerie(prueba);
    // The change is made after the window is open but before the run is selected, so the list and
    // the page must read the results at the moment they are shown. Position 2 is "Piloto 01".
    platform::SqlExec(db(), QStringLiteral("UPDATE RESULTADO_CARRERA SET descalificado=1 WHERE posicion=2"));
    QTreeWidgetItem *serie = ventana ? SerieUno(*ventana) : nullptr;
    ASSERT_TRUE(serie);
    ventana->TVCarreras->setCurrentItem(serie);
    const QString html =
        LeerPagina(QDir(prueba->Carpeta()).filePath(ventana->PanelTituloManga->text() + QStringLiteral(".html")));
    // Without this, an absent page would satisfy the two negative checks that follow.
    ASSERT_FALSE(html.isEmpty());
    // Both spellings are tried: column titles are written with an unquoted align attribute and
    // data cells with a quoted one.
    EXPECT_FALSE(html.contains(QStringLiteral("<td align=center>X</td>"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<td align=\"center\">X</td>")));
    // Ties the red style to the right row: directly after the tag, with only white space between,
    // must come the place cell "2 DSQ".
    const QRegularExpression rojo(QStringLiteral("<tr [^>]*background-color:red[^>]*>\\s*<td align=\"right\">2 DSQ</td>"));
    EXPECT_TRUE(rojo.match(html).hasMatch()) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("background-color:red")), 1) << "only the disqualified row";
}

// A disqualified result has no gap to the row above nor to the leader: the run's list and the heats' classification
// leave both empty on screen, on their pages and in the race's JSON files, once the command disqualifies him.
TEST_F(PaginasHtmlTest, ADisqualifiedResultShowsNoGapAnywhere)
{
    std::unique_ptr<manager::TPrueba> prueba;
    auto ventana = VentanaConSerie(prueba);
    QTreeWidgetItem *serie = ventana ? SerieUno(*ventana) : nullptr;
    ASSERT_TRUE(serie);
    manager::ResultadosPrueba &r = ventana->Resultados();
    const QDir carpeta(prueba->Carpeta());
    // The one gap of the fixture: the second driver's lap behind the first.
    const QString hueco = QStringLiteral("+1 Vuelta");
    // Visits the places where the gap can be shown and returns the names of those that contain it.
    // It is run before and after the disqualification, so both lists come from the same walk.
    auto dondeHueco = [&] {
        QStringList donde;
        auto enLista = [&](const char *vista) {
            for (int i = 0; i < ventana->LVDetalle->topLevelItemCount(); ++i)
                for (int c = 0; c < ventana->LVDetalle->columnCount(); ++c)
                    if (ventana->LVDetalle->topLevelItem(i)->text(c) == hueco)
                        donde << QString::fromLatin1(vista);
        };
        ventana->TVCarreras->setCurrentItem(serie);
        enLista("run list");
        const QString pagina = carpeta.filePath(ventana->PanelTituloManga->text() + QStringLiteral(".html"));
        if (LeerPagina(pagina).contains(hueco))
            donde << QStringLiteral("run page");
        r.Seleccionar(r.NodoDeLista(&r.ClasificacionMangas));
        ventana->TVCarreras->setCurrentItem(ventana->TVCarreras->currentItem());
        enLista("classification list");
        if (LeerPagina(carpeta.filePath(QStringLiteral("ClasificacionMangas.html"))).contains(hueco))
            donde << QStringLiteral("classification page");
        // Clears the selection before the JSON files are written again, so that what they contain
        // does not depend on the view last shown.
        r.Seleccionar(nullptr);
        r.RegenerarJsonCarrera();
        for (QDirIterator it(carpeta.path(), {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            if (LeerPagina(it.next()).contains(hueco))
                donde << QStringLiteral("JSON ") + it.fileName();
        // A list can show the gap in more than one cell; each place is reported once.
        donde.removeDuplicates();
        return donde;
    };
    const QStringList antes = dondeHueco();
    // The two lists and two pages give four names at most, so five means that at least one JSON
    // file holds the gap too. Without this the empty result at the end would prove nothing.
    ASSERT_GE(antes.size(), 5) << antes.join(QStringLiteral(", ")).toStdString();

    // The walk above ended with nothing selected, so the run is shown again to have its rows to
    // act on.
    ventana->TVCarreras->setCurrentItem(serie);
    ASSERT_EQ(ventana->LVDetalle->topLevelItemCount(), 2);
    // Row 1 is the second driver, the one with the gap.
    ventana->LVDetalle->setCurrentItem(ventana->LVDetalle->topLevelItem(1));
    // Called directly in place of opening the menu, so that the action's state is set for the
    // selected row before it is checked and triggered.
    ventana->PopupCarreraPopup();
    QAction *descalificar = ventana->findChild<QAction *>(QStringLiteral("DescalificarCalificar1"));
    ASSERT_TRUE(descalificar && descalificar->isEnabled());
    descalificar->trigger();
    ASSERT_EQ(Valor(QStringLiteral("SELECT descalificado FROM RESULTADO_CARRERA WHERE posicion=2")).toInt(), 1);
    EXPECT_EQ(dondeHueco(), QStringList()) << "before: " << antes.join(QStringLiteral(", ")).toStdString();
}

// In another language the run's page and the heats' classification page title their columns as the screen does,
// and the classification page's title is its caption, not its file name.
TEST_F(PaginasHtmlTest, PagesTitleTheirColumnsInTheLanguageShown)
{
    std::unique_ptr<manager::TPrueba> prueba;
    auto ventana = VentanaConSerie(prueba);
    QTreeWidgetItem *serie = ventana ? SerieUno(*ventana) : nullptr;
    ASSERT_TRUE(serie);
    // The language belongs to the whole process. The guard is created before the change, so
    // Spanish comes back even if an assertion leaves the test early, and later tests find their
    // texts.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    ASSERT_TRUE(platform::SetLanguage(QStringLiteral("fr_FR")));
    // Only what is written from now on.
    for (const QString &f : Paginas(prueba->Carpeta()))
        QFile::remove(f);
    manager::ResultadosPrueba &r = ventana->Resultados();
    // The classification is shown first and the run second, so each writes its page under the new
    // language.
    r.Seleccionar(r.NodoDeLista(&r.ClasificacionMangas));
    ventana->TVCarreras->setCurrentItem(serie);
    const QString clasificacion = LeerPagina(QDir(prueba->Carpeta()).filePath(QStringLiteral("ClasificacionMangas.html")));
    ASSERT_FALSE(clasificacion.isEmpty());
    EXPECT_TRUE(clasificacion.contains(QStringLiteral("<td align=center>Pilote</td>"))) << clasificacion.toStdString();
    EXPECT_TRUE(clasificacion.contains(QStringLiteral("<td align=center>Châssis</td>")));
    EXPECT_FALSE(clasificacion.contains(QStringLiteral("ClasificacionMangas </title>")));
    // Joins the remaining pages instead of naming one, because a run's file is named by a caption
    // that changes with the language.
    QString pagina;
    for (const QString &f : Paginas(prueba->Carpeta()))
        if (!f.endsWith(QStringLiteral("ClasificacionMangas.html")))
            pagina += LeerPagina(f);
    EXPECT_TRUE(pagina.contains(QStringLiteral("<td align=center>Meill. tr</td>"))) << pagina.toStdString();
    // None of the Spanish titles may remain as a column heading. The names are matched inside
    // their cell, so the same word elsewhere on the page does no harm.
    for (const char *espanolDejado : {"Piloto", "Vueltas", "T.Total", "Intervalo", "V.Mejor", "Desv Std.", "Consist."})
        EXPECT_FALSE(pagina.contains(QStringLiteral("<td align=center>%1</td>").arg(QString::fromUtf8(espanolDejado))))
            << espanolDejado;
}

// After the entries page, the entries of the first stage's heats are checked again without a report: the second
// holder of a shared transponder carries the conflict mark in the list and on the next page.
TEST_F(PaginasHtmlTest, TheEntriesPageChecksTheEntriesSilently)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = EnLaMangaA(prueba->prueba_id, 3);
    // Entries 1 and 3 now share transponder 101, while entry 2 keeps 102. Saved before the window
    // opens, so the window loads the clash.
    entradas[2]->transponder = entradas[0]->transponder;
    entradas[2]->Grabar(db());
    auto ventana = Ventana(prueba->prueba_id);
    ventana->GenerarHTML1->trigger();
    EXPECT_TRUE(servicios.informes.isEmpty()) << servicios.informes.join(QLatin1Char('|')).toStdString();
    // Looks the entry up in the window's list, since the mark is set there and not on the objects
    // made by the test. A missing entry counts as unmarked.
    const auto marcado = [&](int i) {
        const manager::TInscripcion *e = ventana->Resultados().Inscripciones.Buscar(entradas[i]->inscripcion_id);
        return e && e->Conflicto;
    };
    EXPECT_FALSE(marcado(0));
    EXPECT_FALSE(marcado(1));
    EXPECT_TRUE(marcado(2));
    for (int i = 0; i < ventana->LVInscripcion->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ventana->LVInscripcion->topLevelItem(i);
        // An equality in both directions: the row of "Piloto 03" must have the icon and the other
        // rows must not. Column 3 holds the name.
        EXPECT_EQ(!item->icon(0).isNull(), item->text(3) == QStringLiteral("Piloto 03")) << item->text(3).toStdString();
    }

    // The check runs after the first page is written, so the mark can only appear on a second one.
    ventana->GenerarHTML1->trigger();
    ASSERT_EQ(servicios.paginas.size(), 2);
    const QString html = LeerPagina(servicios.paginas[1]);
    // Both pages go, each with its path without extension, before the last checks can fail.
    for (const QString &f : servicios.paginas) {
        QFile::remove(f);
        QFile::remove(f.chopped(5));
    }
    EXPECT_EQ(html.count(QRegularExpression(QStringLiteral("<tr class=\"Fila(On|Off)Rojo\""))), 1) << html.toStdString();
    EXPECT_TRUE(html.contains(QRegularExpression(QStringLiteral("Rojo\" align=left>\n<td>Piloto 03"))));
    EXPECT_TRUE(servicios.informes.isEmpty());
}

}  // namespace
