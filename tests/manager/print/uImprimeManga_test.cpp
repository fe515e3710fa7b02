/*
 * Prints heat sheets and checks them as text, as positions on the page and as XHTML. The first
 * tests run a query of heats through ImprimirMangas and read back the captured PDF or page: page
 * breaks, columns, conflict marks, the TOP 10 block and the failure without a printer. Others call
 * the label, frequency and time formatters directly. The last group prints event run sheets, where
 * the heats are taken from a race window that the listing requests through TVentanasPrueba; a fake
 * records those requests and decides the answer.
 */
#include "ImpresionTestSupport.h"
#include "uImprimeManga.h"

#include "LocaleGuard.h"
#include "ResultadosPrueba.h"
#include "uClases.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

using manager::TListadoMangas;
using testsupport::BuscarPalabras;
using testsupport::PalabrasPdf;

class ImprimeMangaTest : public testsupport::ImpresionTest {
protected:
    // Each test gets a fresh listing that writes to the fixture's output and knows a single PDF
    // printer. Inscripciones stays unset, so conflict marks appear only in tests that assign it.
    std::unique_ptr<TListadoMangas> Listado()
    {
        auto l = std::make_unique<TListadoMangas>(*datos);
        l->Salidas = &salida;
        l->Cabecera1 = QStringLiteral("Kolvar Manager 1.0");
        l->Titulo = QStringLiteral("Liga: Open - Serie 1");
        l->Motor().SetTargets({platform::TMWPrintObject::EntradaPdf()});
        return l;
    }
    // Keeps the arguments that do not vary in one place: the pattern "Manga %s", numbering that
    // starts at race 1, and no ladder.
    bool Imprimir(TListadoMangas &l, int pruebaId, const manager::TListaClasificacion *clasificacion = nullptr,
                  bool top10 = false, bool frecuencias = true)
    {
        return l.ImprimirMangas(QStringLiteral("Manga %s"), ConsultaMangas(pruebaId), top10, 1, 0, clasificacion, 0, false,
                                frecuencias);
    }
};

// Two heats of 30: the second starts on page 1 and goes on below its band repeated, with the same race number.
TEST_F(ImprimeMangaTest, AHeatThatGoesOnToTheNextPageRepeatsItsBand)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    const auto entradas = Mangas(prueba->prueba_id, {30, 30});
    auto l = Listado();
    // The listing receives the address of this list, so it has to be a variable that lives until
    // the print is over and not a temporary.
    const manager::TListaInscripciones inscritos = Lista(entradas);
    l->Inscripciones = &inscritos;
    ASSERT_TRUE(Imprimir(*l, prueba->prueba_id));
    const QStringList paginas = salida.Paginas();
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("RACE #1")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("- Manga A")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("RACE #2")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Liga: Open - Serie 1")));
    // Takes the first nine lines of page 2, so the band has to stand at the top; finding it lower
    // down would not do.
    const QString arriba = paginas[1].section(QLatin1Char('\n'), 0, 8);
    EXPECT_TRUE(arriba.contains(QStringLiteral("RACE #2")) && arriba.contains(QStringLiteral("- Manga B"))) << arriba;
    // The continued heat keeps its number. Counting the repeated band as a new heat would print #3
    // here.
    EXPECT_FALSE(paginas[1].contains(QStringLiteral("RACE #3")));
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Page %1 of 2").arg(i + 1)));
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Consultar con la organización de carrera.")));
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("deberán cambiarlos por otros debido a conflicto")));
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Kolvar Manager 1.0")));
    }
    // Every driver once, in slot order.
    const QString todo = paginas.join(QString());
    // Numbers are padded to two digits, so "Piloto 01" cannot match inside "Piloto 10". A count of
    // exactly 1 catches a row lost at the page break as well as one printed on both pages.
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(todo.count(QStringLiteral("Piloto %1").arg(n, 2, 10, QLatin1Char('0'))), 1) << n;
    const testsupport::InfoPdf info = testsupport::LeerInfoPdf(salida.pdfs.last());
    // A4 upright in points: 210 mm / 25.4 * 72 is 595.3, and 297 mm gives 841.9.
    EXPECT_NEAR(info.ancho, 595.3, 1);
    EXPECT_NEAR(info.alto, 841.9, 1);
}

// The first heat's size decides where the second heat's band falls: beyond 240 mm it goes to a new page.
TEST_F(ImprimeMangaTest, ABandThatWouldStartBelow240MmBeginsANewPage)
{
    // Sizes from a short heat to one that nearly fills the page, so that the band of the second
    // heat meets both sides of the limit.
    for (const int primera : {20, 44, 47, 50}) {
        auto prueba = Carrera(QStringLiteral("Open %1").arg(primera));
        Mangas(prueba->prueba_id, {primera, 2});
        auto l = Listado();
        ASSERT_TRUE(Imprimir(*l, prueba->prueba_id));
        const auto palabras = PalabrasPdf(salida.pdfs.last());
        // The first heat's last row: its race number and the number in the driver's name.
        const auto ultima = BuscarPalabras(palabras, QStringLiteral("%1").arg(primera, 2, 10, QLatin1Char('0')));
        ASSERT_FALSE(ultima.empty());
        // The first heat has to fit on page 1 at every size; otherwise the height read below would
        // belong to another page.
        EXPECT_EQ(ultima.back().pagina, 0) << primera;
        const auto bandaB = BuscarPalabras(palabras, QStringLiteral("#2"));
        ASSERT_EQ(bandaB.size(), 1u) << primera;
        // The expected page is worked out from the measured height of the last row and not from
        // the number of drivers, so the check does not depend on the row height.
        const bool debajo = ultima.back().y1 > 240;
        EXPECT_EQ(bandaB[0].pagina, debajo ? 1 : 0) << primera << ": heat A ends at " << ultima.back().y1 << " mm";
        if (!debajo) {
            // Being on the same page is not enough: the band has to lie below the last row and not
            // over it.
            EXPECT_GT(bandaB[0].y1, ultima.back().y1);
        }
    }
}

// Columns at the pixel places of the sheet (56 px = 14.8 mm at 96 pixels an inch), whatever the resolution.
TEST_F(ImprimeMangaTest, ColumnsSitAtTheirMillimetresOnEveryDevice)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    const auto entradas = Mangas(prueba->prueba_id, {3});
    manager::TListaClasificacion clasificacion;
    Anadir(clasificacion, *entradas[0], 12, 95.5);
    // Index 0 holds the words printed at 96 dots an inch and index 1 those at 1200.
    std::vector<std::vector<testsupport::PalabraPdf>> medidas;
    double anchoTransponder = 0;
    for (const int ppp : {96, 1200}) {
        salida.resolucion = ppp;
        auto l = Listado();
        ASSERT_TRUE(Imprimir(*l, prueba->prueba_id, &clasificacion));
        // The transponder column is checked by its right edge, which is its left place plus the
        // width of its head, so that width is measured in the font set here.
        l->Motor().SetFont(QStringLiteral("Arial"), 10);
        anchoTransponder = l->Motor().TextWidth(QStringLiteral("Transponder"));
        medidas.push_back(PalabrasPdf(salida.pdfs.last()));
    }
    auto x = [](const std::vector<testsupport::PalabraPdf> &p, const QString &texto, bool derecha = false) {
        const auto r = BuscarPalabras(p, texto);
        // A word that is not found gives -100, far from any expected place, so a missing column
        // fails the check against the sheet.
        return r.empty() ? -100.0 : derecha ? r.front().x2 : r.front().x1;
    };
    // Millimetres in one sheet pixel, about 0.2646: the driver column at 128 px should start near
    // 33.9 mm.
    const double mm = 25.4 / 96;
    struct Caso {
        const char *texto;
        double esperado;
        bool derecha;
    };
    // The time 01:35.500 is the 95.5 seconds added above; it starts at 472 px, to the left of its
    // head at 483. The transponder rows compare right edges, so "1001" has to end where its head
    // ends.
    const Caso casos[] = {{"Num", 56 * mm, false},        {"Piloto", 128 * mm, false},
                          {"Mejor", 408 * mm, false},     {"Vueltas", 408 * mm, false},
                          {"T.Total", 483 * mm, false},   {"Frecuencia", 576 * mm, false},
                          {"01:35.500", 472 * mm, false}, {"12", 408 * mm, false},
                          {"27001", 576 * mm, false},     {"Transponder", 664 * mm + anchoTransponder, true},
                          {"1001", 664 * mm + anchoTransponder, true}, {"RACE", 56 * mm + 1, false}};
    for (const Caso &c : casos) {
        EXPECT_NEAR(x(medidas[1], QLatin1String(c.texto), c.derecha), c.esperado, 0.2) << c.texto;
        EXPECT_NEAR(x(medidas[0], QLatin1String(c.texto), c.derecha), x(medidas[1], QLatin1String(c.texto), c.derecha), 0.1)
            << c.texto << " at 96 and 1200 dpi";
    }
    // The page's own furniture: the footer band's texts centred between 15 and 195 mm, the page number ending on
    // the right margin.
    const auto pagina = BuscarPalabras(medidas[1], QStringLiteral("Page"));
    ASSERT_EQ(pagina.size(), 1u);
    EXPECT_NEAR(pagina[0].y1, 287, 1.5);
    // Centring is tested through the right end: 105 mm is the middle of 15 and 195, so the last
    // word has to end at 105 plus half of the measured width of the text.
    EXPECT_NEAR(x(medidas[1], QStringLiteral("carrera."), true), 105 + (x(medidas[1], QStringLiteral("carrera."), true) -
                                                                        x(medidas[1], QStringLiteral("Consultar"))) / 2,
                0.3);
}

// A row: the entry's conflict marks, its result or "---", nothing without a classification.
TEST_F(ImprimeMangaTest, RowsCarryMarksAndTheBestResultSoFar)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = Mangas(prueba->prueba_id, {4});
    // The first entry is marked on the frequency and the second on the transponder, so each mark
    // must appear in its own column and not in the other.
    entradas[0]->Conflicto = true;
    entradas[0]->ColorConflictoFrecuencia = 0x0000FF;
    entradas[1]->Conflicto = true;
    entradas[1]->ColorConflictoTransponder = 0x00FF00;
    entradas[2]->ColorConflictoFrecuencia = 0x0000FF;  // a colour without the conflict flag is no mark
    entradas[3]->frecuencia = 0;
    // The zero frequency is saved to the database, while the conflict flags above are left on the
    // entry objects that the listing gets through Inscripciones.
    entradas[3]->Grabar(db());
    const manager::TListaInscripciones inscritos = Lista(entradas);
    manager::TListaClasificacion clasificacion;
    // The second driver goes into the classification ahead of the first, yet the rows must stay in
    // slot order with each result beside its own driver.
    Anadir(clasificacion, *entradas[1], 15, 59.999);
    Anadir(clasificacion, *entradas[0], 14, 3720);

    auto l = Listado();
    l->Inscripciones = &inscritos;
    ASSERT_TRUE(Imprimir(*l, prueba->prueba_id, &clasificacion));
    const QStringList lineas = salida.Paginas().value(0).split(QLatin1Char('\n'));
    // Finds a driver's line and reduces its runs of spaces to one, so the comparison is about the
    // cells and their order and not about column widths. A driver who is missing gives an empty
    // string.
    auto linea = [&](const QString &nombre) {
        for (const QString &t : lineas)
            if (t.contains(nombre))
                return t.simplified();
        return QString();
    };
    // 3720 seconds are 1 hour and 2 minutes, hence 01:02:00.000.
    EXPECT_EQ(linea(QStringLiteral("Piloto 01")), QStringLiteral("1 Piloto 01 14 01:02:00.000 27001(*) 1001"));
    EXPECT_EQ(linea(QStringLiteral("Piloto 02")), QStringLiteral("2 Piloto 02 15 59.999 27002 1002(*)"));
    EXPECT_EQ(linea(QStringLiteral("Piloto 03")), QStringLiteral("3 Piloto 03 --- --- 27003 1003"));
    // A frequency of 0 prints as a single dash, while a missing result prints as three.
    EXPECT_EQ(linea(QStringLiteral("Piloto 04")), QStringLiteral("4 Piloto 04 --- --- - 1004"));

    // Without a classification the result columns and their heads stay empty; without the entries no marks.
    auto sin = Listado();
    ASSERT_TRUE(Imprimir(*sin, prueba->prueba_id, nullptr, false, false));
    const QString pagina = salida.Paginas().value(0);
    EXPECT_FALSE(pagina.contains(QStringLiteral("Vueltas")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("Frecuencia")));
    // The line has to end right after the transponder: the entry still has its conflict flag, but
    // this listing was not given the entries.
    EXPECT_TRUE(pagina.contains(QRegularExpression(QStringLiteral("1\\s+Piloto 01\\s+1001\\n"))));
    EXPECT_TRUE(pagina.contains(QRegularExpression(QStringLiteral("2\\s+Piloto 02\\s+1002\\n"))));
}

// The TOP 10 block lists the classification's first ten results, fewer when it has fewer.
TEST_F(ImprimeMangaTest, TheTop10BlockHoldsAtMostTenRows)
{
    // One count below the limit and one above it: 4 results must give 4 rows and 25 must give 10.
    for (const int resultados : {4, 25}) {
        auto prueba = Carrera(QStringLiteral("Open %1").arg(resultados));
        auto entradas = Mangas(prueba->prueba_id, {25}, QStringLiteral("Top"));
        // The names are changed on the entries and not saved, so "Nombre" marks rows built from
        // the entries, apart from heat rows named by the database.
        for (auto *e : entradas)
            e->nombre = QStringLiteral("Nombre %1").arg(e->dorsal, 2, 10, QLatin1Char('0'));
        const manager::TListaInscripciones inscritos = Lista(entradas);
        manager::TListaClasificacion clasificacion;
        // Laps fall from 30 and times rise from 300 seconds, so no two results tie; the first row
        // reads 30 laps in 05:00.000.
        for (int i = 0; i < resultados; ++i)
            Anadir(clasificacion, *entradas[i], 30 - i, 300 + i);
        auto l = Listado();
        l->Inscripciones = &inscritos;
        ASSERT_TRUE(Imprimir(*l, prueba->prueba_id, &clasificacion, true));
        const QString texto = salida.Paginas().join(QString());
        const qsizetype top = texto.indexOf(QStringLiteral("TOP 10"));
        ASSERT_GE(top, 0);
        // The text is cut at the heading so that rows printed before it cannot be counted.
        const QString bloque = texto.mid(top);
        const QRegularExpression fila(QStringLiteral("^\\s*\\d+ Nombre \\d\\d\\s+\\d+\\s+0\\d:\\d\\d\\.\\d{3}$"));
        EXPECT_EQ(bloque.split(QLatin1Char('\n')).filter(fila).size(), std::min(resultados, 10)) << bloque.toStdString();
        EXPECT_TRUE(bloque.contains(QRegularExpression(QStringLiteral("1\\s+Nombre 01\\s+30\\s+05:00\\.000"))));
        EXPECT_EQ(texto.count(QStringLiteral("TOP 10")), 1);
    }
    // Without the option, or with an empty classification, there is no block.
    auto prueba = Carrera(QStringLiteral("Sin"));
    Mangas(prueba->prueba_id, {2});
    manager::TListaClasificacion vacia;
    auto l = Listado();
    // The option is on here, so it is the empty classification that suppresses the block.
    ASSERT_TRUE(Imprimir(*l, prueba->prueba_id, &vacia, true));
    EXPECT_FALSE(salida.Paginas().join(QString()).contains(QStringLiteral("TOP 10")));
}

TEST_F(ImprimeMangaTest, HeatLabelsFollowTheFormatOrTheLadder)
{
    TListadoMangas l(*datos);
    struct Caso {
        int manga;
        int formato;
        bool escalera;
        const char *etiqueta;
    };
    // Letters run from A to Z and go on with A1 at heat 27. Ladder names need both the flag and
    // format 2: with format 1 the flag changes nothing, and format 2 without the flag keeps the
    // letters.
    const Caso casos[] = {{1, 0, false, "Manga A"},  {26, 0, false, "Manga Z"},     {27, 0, false, "Manga A1"},
                          {1, 2, false, "Manga A"},  {1, 2, true, "Final"},         {2, 2, true, "Semifinal A"},
                          {3, 2, true, "Semifinal B"}, {4, 2, true, "Cuartos A"},   {2, 1, true, "Manga B"}};
    for (const Caso &c : casos) {
        // One listing serves all the cases, since the label depends on the settings at the time of
        // the call; both are set in each turn so that none carries over.
        l.FormatoCarrera = c.formato;
        l.NombresEscalera = c.escalera;
        EXPECT_EQ(l.EtiquetaManga(c.manga), QLatin1String(c.etiqueta)) << c.manga << " " << c.formato;
    }
    // The pattern is what surrounds the letter, so a new one changes the label without touching
    // the lettering.
    l.FormatoManga = QStringLiteral("Preclasificatoria %s");
    l.FormatoCarrera = 0;
    EXPECT_EQ(l.EtiquetaManga(2), QStringLiteral("Preclasificatoria B"));
}

TEST_F(ImprimeMangaTest, AnEmptyQueryPrintsTheTitleAndFooterOnly)
{
    auto prueba = Carrera(QStringLiteral("Vacia"));
    auto l = Listado();
    // A query without rows is a successful print of one page, not a failure.
    ASSERT_TRUE(Imprimir(*l, prueba->prueba_id));
    const QStringList paginas = salida.Paginas();
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Liga: Open - Serie 1")));
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("Page 1 of 1")));
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("RACE")));
}

// A title longer than the page (a championship's full name and the meeting's) prints smaller, then cut, inside the
// margins: never past both edges of the sheet.
TEST_F(ImprimeMangaTest, ALongTitleStaysInsideTheMargins)
{
    auto prueba = Carrera(QStringLiteral("Larga"));
    auto l = Listado();
    l->Titulo = QStringLiteral("[Touring 1/10] Coupe d'hiver Tourisme 2026 du Club Nord de la Vallée: Grand Prix de ") +
                QStringLiteral("Noël - Série 1 des manches qualificatives du dimanche");
    ASSERT_TRUE(Imprimir(*l, prueba->prueba_id));
    const auto palabras = PalabrasPdf(salida.pdfs.last());
    // The first word of the title marks its line; words on the first page within 1 mm of that
    // height are then taken as the title.
    const auto inicio = testsupport::BuscarPalabras(palabras, QStringLiteral("[Touring"));
    ASSERT_EQ(inicio.size(), 1u);
    for (const auto &p : palabras)
        if (p.pagina == 0 && std::abs(p.y1 - inicio[0].y1) < 1) {
            // Half a millimetre is allowed on each side for the way words are measured in the PDF.
            EXPECT_GE(p.x1, l->MargenIzquierdo - 0.5) << p.texto.toStdString();
            EXPECT_LE(p.x2, l->MargenDerecho + 0.5) << p.texto.toStdString();
        }
}

TEST_F(ImprimeMangaTest, WithoutAnyPrinterNothingIsPrintedNorWritten)
{
    testsupport::ScriptedPrompt mensajes;
    auto prueba = Carrera(QStringLiteral("Open"));
    Mangas(prueba->prueba_id, {3});
    auto l = Listado();
    // Replaces the PDF printer set by Listado with an empty list, which leaves the listing with no
    // target.
    l->Motor().SetTargets({});
    EXPECT_FALSE(Imprimir(*l, prueba->prueba_id));
    ASSERT_EQ(mensajes.shown.size(), 1);
    EXPECT_EQ(mensajes.shown[0].text, QStringLiteral("There are no printers installed."));
    // The refusal has to come before any output is created, so neither a PDF nor an opened page
    // may exist.
    EXPECT_TRUE(salida.pdfs.isEmpty());
    EXPECT_TRUE(salida.abiertas.isEmpty());
}

bool HayXmllint() { return testsupport::HayHerramienta(QStringLiteral("xmllint")); }

// xmllint's verdict on a file: empty when it is well-formed.
QString ErroresXml(const QString &fichero)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), fichero});
    p.waitForFinished(30000);
    // The added space keeps a failure from looking like success when the tool exits with an error
    // but writes no message.
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError()) + QStringLiteral(" ");
}

// The XHTML page: every text escaped, UTF-8 as its meta tag says, one table per heat, opened and deleted at exit.
TEST_F(ImprimeMangaTest, ThePageOfHeatsIsWellFormedUtf8WithEveryTextEscaped)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = Mangas(prueba->prueba_id, {2, 1});
    const QString nombres[] = {QStringLiteral("Ana <b>"), QStringLiteral("Tom & Jerry"), QStringLiteral("\"Rayo\" Pérez")};
    // The texts are written to the database because the names and clubs on the page come from the
    // query and not from the entry objects.
    for (int i = 0; i < 3; ++i)
        platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre=:n, club=:c WHERE piloto_id=:p"),
                          {{QStringLiteral(":n"), nombres[i]},
                           {QStringLiteral(":c"), QStringLiteral("Peñas <&> Co")},
                           {QStringLiteral(":p"), entradas[i]->piloto_id}});
    entradas[1]->Conflicto = true;
    entradas[1]->ColorConflictoFrecuencia = 0xFF;
    const manager::TListaInscripciones inscritos = Lista(entradas);
    auto l = Listado();
    l->Titulo = QStringLiteral("Liga <Verano> & \"Más\": Open - Serie 1");
    l->Inscripciones = &inscritos;
    l->Salida = manager::SalidaHtml;
    ASSERT_TRUE(Imprimir(*l, prueba->prueba_id, nullptr, false, false));
    EXPECT_TRUE(salida.pdfs.isEmpty());
    ASSERT_EQ(salida.abiertas.size(), 1);
    const QString fichero = salida.abiertas[0];
    EXPECT_EQ(fichero, l->FicheroHtml);
    EXPECT_TRUE(salida.temporales.contains(fichero));
    // Chopping five characters removes ".html" and leaves the reserved name; both files have to be
    // on the list of temporaries or one would be left behind.
    EXPECT_TRUE(salida.temporales.contains(fichero.chopped(5))) << "the empty file that reserved the name";
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The encoding checks work on the raw bytes, since a byte order mark could disappear once the
    // text is decoded.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE")) << "no byte order mark";
    EXPECT_TRUE(bytes.contains("Pérez")) << "UTF-8";
    EXPECT_TRUE(bytes.contains("charset=utf-8"));
    const QString texto = QString::fromUtf8(bytes);
    EXPECT_TRUE(texto.contains(QStringLiteral("Ana &lt;b&gt;")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Tom &amp; Jerry")));
    EXPECT_TRUE(texto.contains(QStringLiteral("&quot;Rayo&quot; Pérez")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<title>Liga &lt;Verano&gt; &amp; &quot;Más&quot;: Open - Serie 1</title>")));
    EXPECT_FALSE(texto.contains(QStringLiteral("<b>\"")));
    EXPECT_EQ(texto.count(QStringLiteral("<table ")), 2);
    // Two tables but one run of breaks after a closing tag, so the gap separates the heats and
    // does not follow each of them.
    EXPECT_EQ(texto.count(QStringLiteral("</table><br/><br/>")), 1);
    EXPECT_TRUE(texto.contains(QStringLiteral("RACE #1</b></font> - Manga A")));
    EXPECT_TRUE(texto.contains(QStringLiteral("RACE #2</b></font> - Manga B")));
    // Frequencies off: the column stays, empty or with the mark alone.
    EXPECT_EQ(texto.count(QStringLiteral(">Frecuencia<")), 2);
    // One marked entry gives exactly one cell with the bare mark; the number itself stays out
    // because frequencies are off.
    EXPECT_EQ(texto.count(QStringLiteral("<td class=\"style15\" align=\"center\">(*)</td>")), 1);
    EXPECT_FALSE(texto.contains(QStringLiteral("27001")));
    EXPECT_TRUE(texto.contains(QStringLiteral("<tr class=\"FilaOn\">")) && texto.contains(QStringLiteral("<tr class=\"FilaOff\">")));
    if (HayXmllint()) {
        EXPECT_EQ(ErroresXml(fichero), QString());
    }

    // An empty query: the head and the foot, still well-formed.
    auto vacia = Carrera(QStringLiteral("Vacia"));
    auto v = Listado();
    v->Salida = manager::SalidaHtml;
    ASSERT_TRUE(Imprimir(*v, vacia->prueba_id));
    // LineasHtml still holds the page after the print, so the missing table can be checked without
    // reading the file.
    EXPECT_FALSE(v->LineasHtml.join(QString()).contains(QStringLiteral("<table")));
    if (HayXmllint()) {
        EXPECT_EQ(ErroresXml(v->FicheroHtml), QString());
    }
}

// Paper texts keep the locale: thousands separators in frequencies.
TEST_F(ImprimeMangaTest, FrequenciesAreWrittenWithTheLocalesSeparator)
{
    struct Caso {
        int frecuencia;
        bool imprimir, marcada;
        const char *c, *es;
    };
    // Zero and negative values print a dash. With printing off the number is dropped but the mark
    // stays, so a conflict still shows.
    const Caso casos[] = {{0, true, false, "-", "-"},           {27145, true, false, "27145", "27.145"},
                          {27145, true, true, "27145(*)", "27.145(*)"}, {27145, false, true, "(*)", "(*)"},
                          {27145, false, false, "", ""},        {-3, true, false, "-", "-"}};
    for (const Caso &c : casos) {
        EXPECT_EQ(TListadoMangas::TextoFrecuencia(c.frecuencia, c.imprimir, c.marcada), QLatin1String(c.c));
        // The guard is created after the first check and lasts for one turn of the loop. The
        // default locale has to be back for the next turn, or "27145" would come out as "27.145".
        testsupport::LocaleGuard espanol(QLocale(QLocale::Spanish, QLocale::Spain));
        EXPECT_EQ(TListadoMangas::TextoFrecuencia(c.frecuencia, c.imprimir, c.marcada), QString::fromUtf8(c.es));
    }
}

TEST_F(ImprimeMangaTest, TimesPrintInTheShortestPatternThatHoldsThem)
{
    struct Caso {
        double segundos;
        const char *texto;
    };
    // The limits are where a part is added: 59.999 shows seconds alone, 60 brings in the minutes
    // and 3600 the hours, while 3599.999 must not round up to an hour.
    const Caso casos[] = {{60.0, "01:00.000"}, {59.999, "59.999"}, {3720.0, "01:02:00.000"},
                          {0.5, "00.500"},     {3599.999, "59:59.999"}, {3600.0, "01:00:00.000"}};
    // TextoTiempo takes a fraction of a day, so 3720 seconds go in as about 0.04306.
    for (const Caso &c : casos)
        EXPECT_EQ(TListadoMangas::TextoTiempo(c.segundos / 86400.0), QLatin1String(c.texto)) << c.segundos;
}

// ---------------------------------------------------------------------------------------------------------------
// Event run sheets

class VentanasFalsas : public manager::TVentanasPrueba {
public:
    // Records the request before answering, so refused requests count too; with no responder set
    // the answer is null.
    manager::ResultadosPrueba *AbrirPrueba(int pruebaId) override
    {
        pedidas << pruebaId;
        return responder ? responder(pruebaId) : nullptr;
    }
    std::function<manager::ResultadosPrueba *(int)> responder;
    QList<int> pedidas;
};

TEST_F(ImprimeMangaTest, EventSheetsReadEachRunFromItsRaceWindow)
{
    auto prueba = OpenDeTouring();
    manager::ResultadosPrueba ventana(*datos, prueba->prueba_id);
    // The window has to be loaded before the listing asks for it, since the heats are read from
    // it.
    ventana.Recargar();
    VentanasFalsas ventanas;
    ventanas.responder = [&](int id) { return id == prueba->prueba_id ? &ventana : nullptr; };
    auto l = Listado();
    l->Ventanas = &ventanas;
    l->ModoNumeracion = 1;
    // Both runs belong to the same race: group 2 exists and group 9 does not. The run number 1
    // differs from the printed numbers 7 and 8, which shows that the band uses numeracion.
    const platform::SqlStatement sql{QStringLiteral("SELECT 1 AS numero_carrera, 7 AS numeracion, 0 AS tipo_carrera, 2 AS grupo, "
                                                    ":p AS prueba_id, ' Manga B ' AS descripcion UNION ALL SELECT 1, 8, 0, "
                                                    "9, :p, 'Manga I'"),
                                     {{QStringLiteral(":p"), prueba->prueba_id}}};
    ASSERT_TRUE(l->Imprimir(sql, false, false));
    EXPECT_EQ(ventanas.pedidas, QList<int>{prueba->prueba_id}) << "the window is asked for once";
    const QString texto = salida.Paginas().join(QString());
    EXPECT_TRUE(texto.contains(QStringLiteral("RACE #7")));
    EXPECT_TRUE(texto.contains(QStringLiteral("- [Touring]: Open - Manga B")));
    EXPECT_FALSE(texto.contains(QStringLiteral("RACE #8"))) << "a heat beyond the stage prints nothing";
    // The heat holds drivers 03, 04 and 05, and they have to be numbered 1, 2 and 3.
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("\\n\\s*%1\\s+Piloto 0%2").arg(n).arg(n + 2))))
            << "numbered by place in the heat";
    EXPECT_FALSE(texto.contains(QStringLiteral("Piloto 01")));
}

// Qn rounds: run n of the schedule is the heat of stage n; a run numbered beyond the last stage prints nothing (it
// printed the last stage's heat under its own number).
TEST_F(ImprimeMangaTest, EventSheetsPrintNoHeatForARunBeyondTheLastStage)
{
    auto prueba = Carrera(QStringLiteral("Qn"));
    prueba->formato_carrera = 1;
    prueba->num_qualifies = 5;
    prueba->formato_mangas = 2;
    // The format has to be saved before the window is built, because the window gets the race by
    // its id.
    prueba->Grabar();
    // One driver in each of the five stages gives every stage a single heat, so the stage printed
    // can be told without doubt.
    for (int etapa = 1; etapa <= 5; ++etapa)
        Inscribir(prueba->prueba_id, PilotoCon(QStringLiteral("Etapa %1").arg(etapa), QStringLiteral("Club")), etapa, 1, 1);
    manager::ResultadosPrueba ventana(*datos, prueba->prueba_id);
    ventana.Recargar();
    ASSERT_TRUE(ventana.EsFormatoQ());
    // Six places for five stages: the index is the stage number, so stage 5 is at index 5. These
    // checks confirm the data before anything is printed.
    ASSERT_EQ(ventana.MangasEtapa.size(), 6u);
    ASSERT_EQ(ventana.MangasEtapa[5].size(), 1u);
    ASSERT_EQ(ventana.MangasEtapa[5][0]->Series.size(), 1u);
    EXPECT_EQ(ventana.MangasEtapa[5][0]->Series[0]->numero_carrera, 5);
    VentanasFalsas ventanas;
    ventanas.responder = [&](int) { return &ventana; };
    auto l = Listado();
    l->Ventanas = &ventanas;
    l->ModoNumeracion = 1;
    // Run 5 is the last that exists and run 6 goes one beyond it. They are printed as 15 and 16,
    // so their numbers cannot be confused with the run or the stage.
    const platform::SqlStatement sql{QStringLiteral("SELECT 5 AS numero_carrera, 15 AS numeracion, 2 AS tipo_carrera, 1 AS grupo, "
                                                    ":p AS prueba_id, 'Q5' AS descripcion UNION ALL SELECT 6, 16, 2, 1, :p, 'Q6'"),
                                     {{QStringLiteral(":p"), prueba->prueba_id}}};
    ASSERT_TRUE(l->Imprimir(sql, false, false));
    const QString texto = salida.Paginas().join(QString());
    EXPECT_TRUE(texto.contains(QStringLiteral("RACE #15"))) << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("RACE #16"))) << "a run beyond the last stage prints nothing";
}

// A window that never shows the run's race ends the print with an error instead of asking for it for ever.
TEST_F(ImprimeMangaTest, EventSheetsStopWhenTheRaceWindowNeverShowsTheRace)
{
    auto otra = Carrera(QStringLiteral("Otra"));
    manager::ResultadosPrueba ventanaOtra(*datos, otra->prueba_id);
    VentanasFalsas ventanas;
    // Answers each request with a window on another race, while the query asks for race 999.
    ventanas.responder = [&](int) { return &ventanaOtra; };
    auto l = Listado();
    l->Ventanas = &ventanas;
    const platform::SqlStatement sql{QStringLiteral("SELECT 1 AS numero_carrera, 1 AS numeracion, 0 AS tipo_carrera, 1 AS grupo, 999 AS "
                                       "prueba_id, 'x' AS descripcion"), {}};
    EXPECT_THROW(l->Imprimir(sql, false, false), platform::Exception);
    // The number of requests has to reach the limit exactly, which shows that the listing retries
    // and then gives up.
    EXPECT_EQ(ventanas.pedidas.size(), TListadoMangas::MaxCargasPrueba);

    // With no responder the answer is null each time; it has to be treated like the wrong window,
    // with the same number of tries and the same exception.
    VentanasFalsas ninguna;
    auto m = Listado();
    m->Ventanas = &ninguna;
    EXPECT_THROW(m->Imprimir(sql, false, false), platform::Exception);
    EXPECT_EQ(ninguna.pedidas.size(), TListadoMangas::MaxCargasPrueba);
}

}  // namespace
