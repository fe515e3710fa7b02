/*
 * Prints lists through the report class to PDF and checks the result by reading the words and
 * their positions back from the file. A test builds a list with Vista or by hand, passes it to
 * Informe for a report that writes into the fixture's output, changes the fields it is about and
 * then calls Imprimir. After that it compares word boxes, in millimetres, with the column edges
 * the engine reports, or searches the extracted page text. The report holds the list by pointer,
 * so the list has to outlive it.
 */
#include "ImpresionTestSupport.h"
#include "uPrintLV.h"

#include <QHeaderView>
#include <QImage>
#include <QRegularExpression>
#include <QTreeWidget>

namespace {

using manager::TPrintLV;
using manager::TVistaLista;
using testsupport::BuscarPalabras;
using testsupport::PalabrasPdf;

// A list of `columnas` columns of `ancho` pixels ("C01", ...) and `filas` rows ("r1c0", "r1c1", ...).
TVistaLista Vista(int columnas, int ancho, int filas)
{
    TVistaLista v;
    // Captions count from 1 but cell names count from 0, so caption "C21" stands over the cells
    // "r1c20", "r2c20" and so on. Only the second column is left-aligned; the others ask for
    // centred text.
    for (int c = 0; c < columnas; ++c)
        v.Columnas.push_back({QStringLiteral("C%1").arg(c + 1, 2, 10, QLatin1Char('0')), ancho,
                              c == 1 ? Qt::AlignLeft : Qt::AlignHCenter});
    // Rows count from 1, and a count of 0 leaves the list with columns but no rows, which the
    // empty list test relies on.
    for (int r = 1; r <= filas; ++r) {
        QStringList fila;
        for (int c = 0; c < columnas; ++c)
            fila << QStringLiteral("r%1c%2").arg(r).arg(c);
        v.Filas.push_back(fila);
    }
    return v;
}

// Adds to the shared print fixture a ready-made report and a way to compare text sizes in the
// printed file.
class PrintLVTest : public testsupport::ImpresionTest {
protected:
    // The head texts set here are the ones the tests look for in the page, so changing one means
    // changing the expectations too. The caller may still overwrite any field before it prints.
    std::unique_ptr<TPrintLV> Informe(const TVistaLista &lista)
    {
        auto i = std::make_unique<TPrintLV>();
        // The address is stored, not a copy: pass a named list that lives as long as the report,
        // never a temporary.
        i->ListaVista = &lista;
        i->Salidas = &salida;
        i->Titulo = QStringLiteral("[Touring] Liga");
        i->TextoDerecha = QStringLiteral("Open");
        i->Cabecera1 = QStringLiteral("Kolvar Manager 1.0");
        i->Cabecera2 = QStringLiteral("Circuito del Norte");
        i->Subtitulo1 = QStringLiteral("Manga A");
        i->Subtitulo2 = QStringLiteral("Serie 1");
        // The PDF entry is the only target, so the print ends in a file the tests can read back.
        i->Motor().SetTargets({platform::TMWPrintObject::EntradaPdf()});
        return i;
    }
    // Height of the first matching word's box, used as a measure of its font size: only the ratio
    // between two heights matters, for instance 8 points against 10 gives 0.8. A text that isn't
    // found gives 0, which makes such a ratio miss its expected value.
    static double Alto(const std::vector<testsupport::PalabraPdf> &p, const QString &t)
    {
        const auto r = BuscarPalabras(p, t);
        return r.empty() ? 0 : r.front().y2 - r.front().y1;
    }
};

// Lists wider than 357.1 mm (with 3 mm a column) print from 10 mm in 8 points, others from 20 mm in 10 points;
// both fill the width up to the right margin exactly.
TEST_F(PrintLVTest, ColumnsFillTheLandscapeWidthAtTheSizeTheListNeeds)
{
    // izquierda is the expected left edge of column 1 in millimetres. puntos is not checked by
    // itself; it chooses which of the two heights below the case fills in.
    struct Caso {
        int columnas, ancho;
        double izquierda, puntos;
    };
    // 10 x 150 px: 10 x (39.7 + 3) = 427 mm; 4 x 100 px: 118 mm; 8 x 155 px: 352 mm, just below the limit.
    const Caso casos[] = {{10, 150, 10, 8}, {4, 100, 20, 10}, {8, 155, 20, 10}};
    // Both heights outlive the loop because the size check needs one case of each size. The two
    // 10-point cases write the same variable, so the last one is what gets compared.
    double altoDiez = 0, altoOcho = 0;
    for (const Caso &c : casos) {
        const TVistaLista lista = Vista(c.columnas, c.ancho, 3);
        auto informe = Informe(lista);
        ASSERT_TRUE(informe->Imprimir());
        // The engine belongs to the report, so its column edges can be read after printing, as
        // long as the report exists. Its columns count from 1.
        platform::TMWPrintObject &m = informe->Motor();
        EXPECT_DOUBLE_EQ(m.ColumnLeft(1), c.izquierda) << c.columnas;
        // With equal columns the widths follow from the margins: (270 - 10) / 10 = 26 mm in the
        // first case, (270 - 20) / 4 = 62.5 mm in the second and 250 / 8 = 31.25 mm in the third.
        EXPECT_NEAR(m.ColumnRight(c.columnas), 270, 1e-9) << c.columnas;
        // No column is left defined past the last one of the list.
        EXPECT_EQ(m.ColumnWidth(c.columnas + 1), 0);
        // Equal screen widths give equal printed widths.
        EXPECT_NEAR(m.ColumnWidth(1), m.ColumnWidth(c.columnas), 1e-9);
        const auto palabras = PalabrasPdf(salida.pdfs.last());
        const auto primera = BuscarPalabras(palabras, QStringLiteral("r1c0"));
        ASSERT_EQ(primera.size(), 1u);
        // Vista asks for centred text in this column, yet the report is expected to set its first
        // column flush right.
        EXPECT_NEAR(primera[0].x2, m.ColumnRight(1), 0.2) << "captions are right-aligned";
        const auto ultima = BuscarPalabras(palabras, QStringLiteral("r1c%1").arg(c.columnas - 1));
        ASSERT_EQ(ultima.size(), 1u);
        // The last column keeps the centring asked for, so the middle of the word is compared with
        // the middle of the column: in the first case 244 + 26 / 2 = 257 mm.
        EXPECT_NEAR((ultima[0].x1 + ultima[0].x2) / 2, m.ColumnLeft(c.columnas) + m.ColumnWidth(c.columnas) / 2, 0.2);
        (c.puntos == 8 ? altoOcho : altoDiez) = Alto(palabras, QStringLiteral("r1c0"));
        // The page size comes in points: 841.9 x 595.3 is A4 landscape, 297 x 210 mm.
        const testsupport::InfoPdf info = testsupport::LeerInfoPdf(salida.pdfs.last());
        EXPECT_NEAR(info.ancho, 841.9, 1);
        EXPECT_NEAR(info.alto, 595.3, 1);
    }
    EXPECT_NEAR(altoOcho / altoDiez, 0.8, 0.03);
}

// The same list is printed twice, first without the two optional results and then with them, so
// the only difference is in the head box.
TEST_F(PrintLVTest, TheHeadBoxShowsWinnerAndFastestLapOnlyWhenGiven)
{
    const TVistaLista lista = Vista(4, 100, 2);
    auto vacio = Informe(lista);
    ASSERT_TRUE(vacio->Imprimir());
    QString texto = salida.Paginas().join(QString());
    // Only a fragment of each label is searched for, so a label printed with no value after it
    // would fail as well.
    EXPECT_FALSE(texto.contains(QStringLiteral("PRIMERA")));
    EXPECT_FALSE(texto.contains(QStringLiteral("RÁPIDA")));
    for (const char *t : {"[Touring] Liga", "Open", "Manga A", "Serie 1", "Circuito del Norte", "Kolvar Manager 1.0",
                          "Page 1 of 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;

    auto lleno = Informe(lista);
    lleno->PrimeraPosicion = QStringLiteral("Ana 25V / 05:00.000");
    lleno->VueltaRapida = QStringLiteral("Luis 11.250 (7V)");
    ASSERT_TRUE(lleno->Imprimir());
    texto = salida.Paginas().join(QString());
    // The gap between label and value is matched loosely, since text extraction decides how many
    // spaces it becomes.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("PRIMERA POSICIÓN:\\s+Ana 25V / 05:00.000"))));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("VUELTA RÁPIDA:\\s+Luis 11.250 \\(7V\\)"))));
}

// The subtitles stay inside the head box (the standings print names its tie rule there, a long sentence in some
// languages) and clear of the first place and fast lap printed beside them.
TEST_F(PrintLVTest, LongSubtitlesStayInsideTheHeadBox)
{
    const TVistaLista lista = Vista(4, 100, 2);
    const QString regla = QStringLiteral("À égalité de points, les meilleurs résultats retenus départagent, le ") +
                          QStringLiteral("meilleur d'abord puis le suivant, puis la dernière épreuve disputée, puis ") +
                          QStringLiteral("l'ordre de la liste des pilotes inscrits au championnat");
    for (const bool rapida : {false, true}) {
        SCOPED_TRACE(rapida);
        auto informe = Informe(lista);
        informe->Subtitulo2 = regla;
        if (rapida)
            informe->VueltaRapida = QStringLiteral("Zacarías 08.123");
        ASSERT_TRUE(informe->Imprimir());
        const auto palabras = PalabrasPdf(salida.pdfs.last());
        // This word occurs once in the long sentence and marks the height of the line to examine.
        const auto inicio = BuscarPalabras(palabras, QStringLiteral("égalité"));
        ASSERT_EQ(inicio.size(), 1u);
        // Without a fast lap the box ends 5 mm short of the right margin; with one, its label starts the right part.
        const auto etiqueta = BuscarPalabras(palabras, QStringLiteral("RÁPIDA:"));
        // at(0) throws if the label is missing, so a lost fast lap ends the test with an error and
        // does not read past an empty result.
        const double limite = rapida ? BuscarPalabras(palabras, QStringLiteral("VUELTA")).at(0).x1 : informe->MargenDerecho - 5;
        ASSERT_EQ(etiqueta.size(), rapida ? 1u : 0u);
        // Only words on the subtitle's own line count. Those starting at or beyond the limit are
        // skipped, because with a fast lap they are its label and value; a word that starts before
        // the limit must also end before it.
        for (const auto &p : palabras)
            if (p.pagina == 0 && std::abs(p.y1 - inicio[0].y1) < 1 && p.x1 < limite) {
                EXPECT_LT(p.x2, limite) << p.texto.toStdString();
            }
    }
}

// A title too long for the head box beside the text on its right gives way: the two never print over each other.
TEST_F(PrintLVTest, ALongTitleLeavesRoomForTheTextOnItsRight)
{
    const TVistaLista lista = Vista(4, 100, 2);
    auto informe = Informe(lista);
    informe->Titulo = QStringLiteral("[Tourisme 1/10] Coupe d'hiver du Club Nord - Tourisme 1/10 - saison 2026 et ") +
                      QStringLiteral("2027 - manches du dimanche matin");
    informe->TextoDerecha = QStringLiteral("Ouverture Sete");
    ASSERT_TRUE(informe->Imprimir());
    const auto palabras = PalabrasPdf(salida.pdfs.last());
    const auto derecha = BuscarPalabras(palabras, QStringLiteral("Ouverture"));
    ASSERT_EQ(derecha.size(), 1u);
    // The title may be shortened but not dropped: its first word must still be there. The bracket
    // tells it apart from the second "Tourisme" further on.
    const auto titulo = BuscarPalabras(palabras, QStringLiteral("[Tourisme"));
    ASSERT_EQ(titulo.size(), 1u);
    // Two boxes share some height when each begins above the other's end. This also catches words
    // of different sizes, whose top edges need not agree. The two words of the right-hand text are
    // left out, as they would be compared with themselves.
    for (const auto &p : palabras)
        if (p.pagina == 0 && p.y1 < derecha[0].y2 && p.y2 > derecha[0].y1 && p.texto != QStringLiteral("Ouverture") &&
            p.texto != QStringLiteral("Sete")) {
            EXPECT_LT(p.x2, derecha[0].x1) << p.texto.toStdString() << " runs into the text on the right";
        }
}

// 25 columns: the first 20 on one page width, the first three and the last five on the next.
TEST_F(PrintLVTest, MoreThanTwentyColumnsPrintOnSeveralPageWidths)
{
    // Records the messages shown while it exists, so it has to be created before printing.
    testsupport::ScriptedPrompt mensajes;
    const TVistaLista lista = Vista(25, 60, 4);
    auto informe = Informe(lista);
    // The groups hold column indexes from 0 and can be asked for without printing.
    const auto grupos = informe->GruposColumnas();
    ASSERT_EQ(grupos.size(), 2u);
    EXPECT_EQ(grupos[0].size(), 20u);
    // The first three columns are repeated so that each row can still be identified: 3 + 5 = 8
    // columns. Index 20 is the caption "C21".
    EXPECT_EQ(grupos[1], (std::vector<int>{0, 1, 2, 20, 21, 22, 23, 24}));
    ASSERT_TRUE(informe->Imprimir());
    EXPECT_TRUE(mensajes.shown.isEmpty()) << "no column beyond the engine's limit is asked for";
    const QStringList paginas = salida.Paginas();
    // Four rows fit on one page, so each group of columns takes exactly one.
    ASSERT_EQ(paginas.size(), 2);
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("C20")));
    EXPECT_FALSE(paginas[0].contains(QStringLiteral("C21")));
    for (const char *c : {"C01", "C03", "C21", "C25", "r4c24", "r1c2"})
        EXPECT_TRUE(paginas[1].contains(QLatin1String(c))) << c;
    EXPECT_FALSE(paginas[1].contains(QStringLiteral("C04")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Page 2 of 2")));

    // A limit of columns from the left, and one above the list's count, which prints them all.
    auto cinco = Informe(lista);
    cinco->NumColumnas = 5;
    EXPECT_EQ(cinco->GruposColumnas(), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4}}));
    cinco->NumColumnas = 40;
    EXPECT_EQ(cinco->GruposColumnas().size(), 2u);
}

// The list is about 4 x (31.75 + 3) = 139 mm wide, well under the limit, so its normal size is 10
// points and the smaller text is expected at 8.
TEST_F(PrintLVTest, LongTextsBeyondTheSecondColumnPrintSmaller)
{
    TVistaLista lista = Vista(4, 120, 1);
    // Index 1 is the second column. Both long texts are written without spaces so that each comes
    // back from the PDF as a single word whose height can be measured.
    lista.Filas[0][1] = QStringLiteral("UnNombreMuyLargoDePiloto");
    lista.Filas[0][2] = QStringLiteral("TextoDeDieciseis");
    auto informe = Informe(lista);
    ASSERT_TRUE(informe->Imprimir());
    const auto palabras = PalabrasPdf(salida.pdfs.last());
    const double normal = Alto(palabras, QStringLiteral("r1c3"));
    EXPECT_NEAR(Alto(palabras, QStringLiteral("UnNombreMuyLargoDePiloto")), normal, 0.05) << "column 2 keeps its size";
    // This text has 16 characters, fewer than the 24 in column 2, and yet it is the one that
    // shrinks: the column decides, not the length alone.
    EXPECT_NEAR(Alto(palabras, QStringLiteral("TextoDeDieciseis")) / normal, 0.8, 0.03);
}

// A results list as the race window shows it, with a lapped driver whose gaps read "+1 Vueltas", and one whose
// texts cannot all fit: every word stays inside its own column and no two words of a row overlap; what cannot fit
// is cut with an ellipsis.
TEST_F(PrintLVTest, ColumnsTakeTheWidthOfTheirTextsAndNeverRunTogether)
{
    const char *const cabezas[] = {"Pos", "Piloto", "Club", "Manga", "Serie", "Vueltas", "T.Total", "Intervalo",
                                   "Gap", "T.Medio", "T.Mejor", "V.Mejor", "Desv Std.", "Consist.", "Motor", "Chasis"};
    // Screen widths in pixels. They add up to 1095, about 290 mm, and with 3 mm for each of the 16
    // columns about 338 mm, still under the 357.1 mm limit.
    const int anchos[] = {35, 160, 100, 55, 35, 50, 70, 70, 70, 70, 70, 50, 70, 70, 60, 60};
    TVistaLista carrera;
    for (int c = 0; c < 16; ++c)
        carrera.Columnas.push_back({QString::fromLatin1(cabezas[c]), anchos[c], c == 1 ? Qt::AlignLeft : Qt::AlignHCenter});
    carrera.Filas.push_back({QStringLiteral("1"), QStringLiteral("Ana Pérez"), QStringLiteral("Club Norte"),
                             QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("25"), QStringLiteral("05:00.123"),
                             QString(), QString(), QStringLiteral("12.005"), QStringLiteral("11.520"),
                             QStringLiteral("7"), QStringLiteral("0.181"), QStringLiteral("97.1%"),
                             QStringLiteral("OS Speed"), QStringLiteral("Mugen")});
    carrera.Filas.push_back({QStringLiteral("2"), QStringLiteral("Luis García"), QStringLiteral("Club Sur"),
                             QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("24"), QStringLiteral("03:00.725"),
                             QStringLiteral("+1 Vueltas"), QStringLiteral("+1 Vueltas"), QStringLiteral("12.530"),
                             QStringLiteral("11.901"), QStringLiteral("12"), QStringLiteral("0.210"),
                             QStringLiteral("95.2%"), QStringLiteral("Novarossi"), QStringLiteral("Xray XB8")});
    // Twenty narrow columns of long texts: even in 8 points they cannot all fit.
    TVistaLista estrecha = Vista(20, 40, 1);
    for (int c = 0; c < 20; ++c)
        estrecha.Filas[0][c] = QStringLiteral("Largo%1 texto de celda").arg(c);
    // palabraFila only has to be the beginning of a word, so it also matches numbered texts such
    // as "Largo0".
    struct Caso {
        const char *nombre;
        const TVistaLista *lista;
        const char *palabraFila;  // a word of the last row
        bool recortado;
    };
    for (const Caso &caso : {Caso{"lapped driver", &carrera, "Luis", false}, Caso{"too narrow", &estrecha, "Largo", true}}) {
        SCOPED_TRACE(caso.nombre);
        auto informe = Informe(*caso.lista);
        ASSERT_TRUE(informe->Imprimir());
        platform::TMWPrintObject &m = informe->Motor();
        const int columnas = int(caso.lista->Columnas.size());
        const auto palabras = PalabrasPdf(salida.pdfs.last());
        // The words of the last row, left to right.
        const auto inicio = std::find_if(palabras.begin(), palabras.end(), [&](const auto &p) {
            return p.texto.startsWith(QLatin1String(caso.palabraFila));
        });
        ASSERT_NE(inicio, palabras.end());
        const double y = inicio->y1;
        std::vector<testsupport::PalabraPdf> fila;
        // The row is collected by height on the page, with some tolerance because texts of one row
        // may be printed in different sizes.
        for (const auto &p : palabras)
            if (std::abs(p.y1 - y) < 1.5)
                fila.push_back(p);
        std::sort(fila.begin(), fila.end(), [](const auto &a, const auto &b) { return a.x1 < b.x1; });
        // The last row has no empty cell, so there is at least one word per column. The lapped
        // driver's row has five cells of two words, which gives 21 words for 16 columns.
        ASSERT_GE(fila.size(), std::size_t(columnas));
        for (std::size_t i = 0; i < fila.size(); ++i) {
            const auto &p = fila[i];
            const double centro = (p.x1 + p.x2) / 2;
            // A word is assigned to the column that contains its centre, and to the last one if it
            // lies beyond them all. A word that sticks out by less than half its width therefore
            // still counts for its own column and fails the edge checks below.
            int n = 1;
            while (n < columnas && centro > m.ColumnRight(n))
                ++n;
            EXPECT_GE(p.x1, m.ColumnLeft(n) - 0.3) << p.texto.toStdString();
            EXPECT_LE(p.x2, m.ColumnRight(n) + 0.3) << p.texto.toStdString();
            // The words are sorted by left edge, so comparing each with the one before it is
            // enough to find an overlap.
            if (i > 0) {
                EXPECT_LE(fila[i - 1].x2, p.x1 + 0.05) << fila[i - 1].texto.toStdString() << " / " << p.texto.toStdString();
            }
        }
        const QString texto = salida.Paginas().join(QString());
        // Checked both ways: the ellipsis must appear when texts cannot fit, and must not appear
        // when widening the columns is enough.
        EXPECT_EQ(texto.contains(QChar(0x2026)), caso.recortado);
        if (!caso.recortado) {
            // Once under "Intervalo" and once under "Gap", both in full.
            EXPECT_EQ(texto.count(QStringLiteral("+1 Vueltas")), 2) << texto.toStdString();
            EXPECT_TRUE(texto.contains(QStringLiteral("03:00.725")));
        }
        // Sharing out the width by the texts must not move the right edge of the list.
        EXPECT_NEAR(m.ColumnRight(columnas), 270, 1e-6);
    }
}

// The TOP 10 block under the list, with as many rows as results up to ten, under the heads of the list's first
// columns (by best lap its best lap's number and time).
TEST_F(PrintLVTest, TheTop10BlockListsTheClassificationsFirstResults)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = Mangas(prueba->prueba_id, {12});
    // Names get a fixed form with two digits, "Nombre 01" for instance, which the row patterns
    // below depend on. They are set before the list of entries is built.
    for (auto *e : entradas)
        e->nombre = QStringLiteral("Nombre %1").arg(e->dorsal, 2, 10, QLatin1Char('0'));
    const manager::TListaInscripciones inscritos = Lista(entradas);
    // The captions are changed by index from 0, so "Vueltas" and "Tiempo" are the third and fourth
    // columns. "T.Mejor" comes before "V.Mejor" in the list, while the block by best lap shows
    // them the other way round.
    TVistaLista lista = Vista(10, 80, 2);
    lista.Columnas[2].Titulo = QStringLiteral("Vueltas");
    lista.Columnas[3].Titulo = QStringLiteral("Tiempo");
    // Narrower than the block's times: the block widens it rather than cutting them.
    lista.Columnas[3].Ancho = 15;
    lista.Columnas[7].Titulo = QStringLiteral("T.Mejor");
    lista.Columnas[8].Titulo = QStringLiteral("V.Mejor");
    struct Caso {
        int resultados, tipo;
        const char *cabezas, *titulo, *fila;
    };
    // Three results check that the block isn't padded with empty rows, twelve that it stops at
    // ten, and the last case the heads, title and values by best lap.
    const Caso casos[] = {
        {3, 0, "C01\\s+C02\\s+Vueltas\\s+Tiempo", "TOP 10", "^\\s*\\d+\\s+Nombre \\d\\d\\s+\\d+\\s+10:\\d\\d\\.000\\s*$"},
        {12, 0, "C01\\s+C02\\s+Vueltas\\s+Tiempo", "TOP 10", "^\\s*\\d+\\s+Nombre \\d\\d\\s+\\d+\\s+10:\\d\\d\\.000\\s*$"},
        {4, 1, "C01\\s+C02\\s+V.Mejor\\s+T.Mejor", "TOP 10 (VUELTA RÁPIDA: )", "^\\s*\\d+\\s+Nombre \\d\\d\\s+\\d+\\s+12\\.\\d{3}\\s*$"}};
    for (const Caso &c : casos) {
        manager::TListaClasificacion clasificacion;
        // Values differ per result but keep to the patterns: for i = 2 the total of 602 seconds
        // prints as 10:02.000 and the best lap of 12.7 as 12.700.
        for (int i = 0; i < c.resultados; ++i)
            Anadir(clasificacion, *entradas[i], 40 - i, 600 + i, 3 + i, 12.5 + i / 10.0);
        auto informe = Informe(lista);
        informe->ImprimeTop10 = true;
        informe->TipoClasificacion = c.tipo;
        // Stored as a pointer too. The classification is declared before the report, so it is
        // destroyed after it.
        informe->Clasificacion = &clasificacion;
        informe->Inscripciones = &inscritos;
        ASSERT_TRUE(informe->Imprimir());
        const QString texto = salida.Paginas().join(QString());
        const qsizetype top = texto.indexOf(QString::fromUtf8(c.titulo));
        ASSERT_GE(top, 0) << c.titulo;
        // The text is cut at the block's title so that the rows of the list above it are not
        // counted.
        const QString bloque = texto.mid(top);
        // Each pattern is anchored at both ends of a line, so a cut or extra value makes the row
        // not count: 12 results must give min(12, 10) = 10 matching lines.
        EXPECT_EQ(bloque.split(QLatin1Char('\n')).filter(QRegularExpression(QString::fromUtf8(c.fila))).size(),
                  std::min(c.resultados, 10))
            << bloque.toStdString();
        EXPECT_TRUE(bloque.contains(QRegularExpression(QLatin1String(c.cabezas)))) << bloque.toStdString();
    }
}

// Having no rows is not an error: printing succeeds and still gives one page.
TEST_F(PrintLVTest, AnEmptyListPrintsTheHeadAndTheColumnHeadsOnly)
{
    const TVistaLista lista = Vista(5, 100, 0);
    auto informe = Informe(lista);
    ASSERT_TRUE(informe->Imprimir());
    const QString texto = salida.Paginas().join(QString());
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("C01\\s+C02\\s+C03\\s+C04\\s+C05"))));
    EXPECT_EQ(salida.Paginas().size(), 1);
}

TEST_F(PrintLVTest, TheLogoIsDrawnWhenItsFileIsAPicture)
{
    // The check needs an external program, so the test is skipped where it isn't installed.
    if (!testsupport::HayHerramienta(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "pdfimages is not installed";
    QImage logo(60, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString fichero = salida.dir.file(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(fichero));
    // The name ends like a picture's but the content is not one, so a check of the extension alone
    // would not be enough.
    const QString noImagen = salida.dir.write(QStringLiteral("logo.jpg"), "not a picture");
    const TVistaLista lista = Vista(4, 100, 1);
    // The third file is never created. A bad or absent logo must not stop the print; it just
    // leaves no image in it.
    for (const QString &f : {fichero, noImagen, salida.dir.file(QStringLiteral("falta.png"))}) {
        auto informe = Informe(lista);
        informe->FicheroLogo = f;
        ASSERT_TRUE(informe->Imprimir());
        const QString imagenes = testsupport::SalidaDe(QStringLiteral("pdfimages"), {QStringLiteral("-list"), salida.pdfs.last()});
        // The listing begins with two header lines, so a single image gives 3 - 2 = 1 and none
        // gives 0. Empty parts are skipped because the final line break would otherwise count as a
        // line.
        const int n = int(imagenes.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size()) - 2;
        EXPECT_EQ(n, f == fichero ? 1 : 0) << f;
    }
    EXPECT_TRUE(TPrintLV::CargarLogo(noImagen).isNull());
}

// Reads a real widget rather than a list made by Vista, to check how widths, alignment and hidden
// columns are carried over.
TEST_F(PrintLVTest, AListWidgetGivesItsVisibleColumnsAndRows)
{
    QTreeWidget arbol;
    arbol.setHeaderLabels({QStringLiteral("Pos"), QStringLiteral("Piloto"), QStringLiteral("Oculta")});
    // The header's least section width follows the machine's font; keep it below the widths used here.
    arbol.header()->setMinimumSectionSize(1);
    arbol.setColumnWidth(0, 35);
    arbol.setColumnWidth(1, 150);
    arbol.setColumnHidden(2, true);
    // The vertical flag is added on purpose: only the horizontal part is expected in the result.
    arbol.headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    // The item is owned by the tree it is created in, so it isn't deleted here.
    new QTreeWidgetItem(&arbol, {QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("x")});
    const TVistaLista v = manager::VistaDeLista(arbol);
    ASSERT_EQ(v.Columnas.size(), 3u);
    EXPECT_EQ(v.Columnas[0].Ancho, 35);
    EXPECT_EQ(v.Columnas[0].Alineacion, Qt::AlignRight);
    EXPECT_EQ(v.Columnas[1].Titulo, QStringLiteral("Piloto"));
    // A hidden column stays in the list with width 0, so column indexes still agree with the cells
    // of each row, which keep the hidden text as well.
    EXPECT_EQ(v.Columnas[2].Ancho, 0) << "hidden";
    ASSERT_EQ(v.Filas.size(), 1u);
    EXPECT_EQ(v.Filas[0], (QStringList{QStringLiteral("1"), QStringLiteral("Ana"), QStringLiteral("x")}));
}

}  // namespace
