/*
 * Prints small made-up races to PDF through ImprimirLista and reads the pages back with
 * command-line tools, so the checks see what a reader of the report would see. A print test builds
 * a CarreraImpresa, changes the fields it cares about and hands its datos to Imprimir, which
 * returns the path of the PDF. Text checks then go through TextoPdf and LineaCon, position checks
 * through PalabrasPdf and Buscar, and pixel and QR checks through an image of the page. datos
 * holds raw pointers into the race, so the race has to stay alive until printing is done. The last
 * test needs no PDF and checks the choice of printer from a table of cases.
 */
#include "KolvarTest.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "uCoche.h"
#include "uListaVueltas.h"
#include "uPrintLV.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

using namespace timing;

namespace {

// Looks the program up in the PATH, so that a test can skip itself where the tool is missing.
bool HayHerramienta(const char *nombre)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(nombre)).isEmpty();
}

// Runs a tool and returns its standard output.
QString SalidaDe(const QString &programa, const QStringList &argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // Waits up to 60 seconds. A tool that cannot start gives an empty string here, not an error,
    // so a missing tool has to be ruled out beforehand with HayHerramienta.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// -layout keeps the cells of one printed row on one text line, which LineaCon relies on, and the
// final "-" sends the text to standard output. Pages come separated by form feeds.
QString TextoPdf(const QString &pdf)
{
    return SalidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// A race of `n` cars with `vueltas` laps each, the car list, its lap grid and its Top 10.
struct CarreraImpresa {
    // Owns the cars. lista, rejilla and datos.top keep raw pointers to them, which stay valid
    // while this vector grows because the cars live on the heap.
    std::vector<std::unique_ptr<TCoche>> coches;
    // Owns the laps that the grid cells point to.
    std::vector<std::unique_ptr<TVueltaCorredor>> vueltas;
    TListaImpresion lista;
    TRejillaImpresion rejilla;
    // Points to lista and rejilla of this same object, so a race must stay where it was built: in
    // a moved one, datos would still point into the old object.
    TDatosInforme datos;

    // Cars beyond the end of `nombres` get a made-up name, so the list may be shorter than `n` or
    // left out.
    CarreraImpresa(int n, int numeroVueltas, const QStringList &nombres = {})
    {
        // The first number is the column's id, which is also the index of its text in a row:
        // Piloto has id 3 and its text is textos[3]. The ids are not in list order, since 9 and 10
        // come before 5 and 6.
        lista.columnas = {{0, QStringLiteral("Num"), 40, Qt::AlignRight},
                          {3, QStringLiteral("Piloto"), 120, Qt::AlignLeft},
                          {4, QStringLiteral("Pos"), 40, Qt::AlignRight},
                          {9, QStringLiteral("Ultima"), 80, Qt::AlignRight},
                          {10, QStringLiteral("Mejor"), 5, Qt::AlignRight},
                          {5, QStringLiteral("Laps"), 50, Qt::AlignRight},
                          {6, QStringLiteral("Total"), 80, Qt::AlignRight}};
        // Grid column 0 holds the lap number. It has a heading, a null car and cells with a null
        // lap, so that headings, cars and cells share one index, with car i at i + 1.
        rejilla.cabeceras << QStringLiteral("Num.");
        rejilla.coches << nullptr;
        rejilla.filas.resize(numeroVueltas);
        for (int v = 0; v < numeroVueltas; ++v)
            rejilla.filas[v].append({QString::number(v + 1), nullptr});
        for (int i = 0; i < n; ++i) {
            auto coche = std::make_unique<TCoche>();
            coche->Numero = i + 1;
            // Two digits with a leading zero: i = 0 gives "P01" and i = 9 gives "P10". Without the
            // zero, a search for "P1" would also find "P10".
            coche->Nombre = i < nombres.size() ? nombres[i] : QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            coche->Vueltas = numeroVueltas;
            // The time is a fraction of a day: car 0 has 60 s / 86400 and prints as 01:00.000, car
            // 4 has 64 s and prints as 01:04.000.
            coche->TotalTiempo = (60.0 + i) / 86400.0;
            // One text for each id from 0 to 17; those not set below stay empty, among them id 10,
            // Mejor.
            QStringList textos(18);
            textos[0] = QString::number(i + 1);
            textos[3] = coche->Nombre;
            textos[4] = QString::number(i + 1);
            textos[5] = QString::number(numeroVueltas);
            // i % 10 keeps the seconds to one digit after the fixed 0, so the texts repeat every
            // ten cars. They are set apart from TotalTiempo, which the Top 10 checks rely on.
            textos[6] = QStringLiteral("1:0%1.000").arg(i % 10);
            // Begins with the column's caption, so one search for "Ultima" finds either the
            // heading or a cell if the column is printed by mistake.
            textos[9] = QStringLiteral("UltimaVuelta");
            lista.textos << textos;
            lista.coches << coche.get();
            rejilla.cabeceras << coche->Nombre;
            rejilla.coches << coche.get();
            for (int v = 0; v < numeroVueltas; ++v) {
                auto vuelta = std::make_unique<TVueltaCorredor>();
                vuelta->NumeroVuelta = v + 1;
                vuelta->PosicionEnVuelta = i + 1;
                vuelta->Clasificacion = v == 0 ? 1 : 0;
                // The raw pointer has to be taken before the move on the next line, which leaves
                // `vuelta` null. The lap itself keeps its address.
                rejilla.filas[v].append({QStringLiteral("12.%1").arg(100 + i), vuelta.get()});
                vueltas.push_back(std::move(vuelta));
            }
            coches.push_back(std::move(coche));
        }
        datos.titulo = QStringLiteral("Copa");
        datos.subtitulo1 = QStringLiteral("Circuito");
        datos.subtitulo2 = QStringLiteral("Domingo");
        datos.prefijo = QStringLiteral("Final A");
        datos.lista = &lista;
        datos.rejillaVueltas = &rejilla;
        // The leader and fast lap are plain texts, not worked out from the cars, so a test can
        // replace them freely.
        datos.lider = {QStringLiteral("P01"), QStringLiteral("12V / 1:00.000")};
        datos.vueltaRapida = {QStringLiteral("P02"), QStringLiteral("12.101 (3V)")};
        datos.version = QStringLiteral("Kolvar 1.0");
        // The top list has at most five cars: a race of 8 still gives 5, and one of 3 gives 3.
        for (int i = 0; i < std::min(n, 5); ++i)
            datos.top << coches[std::size_t(i)].get();
        datos.textoQR = QStringLiteral("https://results.example/championship/ABC/DEF");
    }
};

// The filter receives a column's id, not its place in the list. It refuses 9, so Ultima must be
// missing for that reason, while it accepts 10, so Mejor can be dropped for its width alone.
TOpcionesInforme Opciones()
{
    TOpcionesInforme o;
    // Ticked: Num, Piloto, Pos, Laps, Total, and Mejor, which is too narrow on screen to print.
    o.columnaImpresion = [](int id) { return id == 0 || id == 3 || id == 4 || id == 5 || id == 6 || id == 10; };
    return o;
}

// Gives the print tests their output folder and the shared print step.
class PrintLVTest : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so a machine without the tool reports
    // skipped tests instead of failed ones.
    void SetUp() override
    {
        if (!HayHerramienta("pdftotext"))
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }

    // Writes to the same informe.pdf on each call, so a test that prints in a loop has to read one
    // PDF before it prints the next.
    QString Imprimir(const TDatosInforme &datos, const TOpcionesInforme &opciones, QString *error = nullptr)
    {
        const QString pdf = dir.file(QStringLiteral("informe.pdf"));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return the path.
        EXPECT_TRUE(ImprimirLista(datos, opciones, {TDestinoImpresion::Pdf, {}, pdf}, false, nullptr, error));
        // Keeps a copy to look at by eye, at the path the variable names. QFile::copy does not
        // overwrite, so with several prints the first copy stays until it is deleted.
        if (qEnvironmentVariableIsSet("KOLVAR_KEEP_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("KOLVAR_KEEP_PDF"));
        return pdf;
    }

    testsupport::TempDir dir;
};

// The first line of the text that holds every one of `palabras`.
QString LineaCon(const QString &texto, const QStringList &palabras)
{
    for (const QString &linea : texto.split(QLatin1Char('\n'))) {
        // Starts true, so an empty list of words matches the first line.
        bool todas = true;
        for (const QString &p : palabras)
            todas = todas && linea.contains(p);
        if (todas)
            return linea;
    }
    // No line matched. Callers notice the empty string with isEmpty or by looking for a text in
    // it.
    return {};
}

// A word of a printed page with its box in points.
struct Palabra {
    // Left edge, top and right edge. y grows down the page, so of two words the one with the
    // larger y0 is lower.
    double x0, y0, x1;
    QString texto;
};

// Turns the word list that pdftotext -bbox writes as HTML into boxes. Words of all pages land in
// one list and y starts anew on each page, so words of two pages can share a height.
QList<Palabra> PalabrasPdf(const QString &pdf)
{
    const QString html = SalidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression palabra(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)</word>"));
    QList<Palabra> palabras;
    for (auto it = palabra.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString texto = m.captured(4);
        // The tool writes HTML, where an ampersand inside a word is escaped.
        texto.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        palabras.append({m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(), texto});
    }
    return palabras;
}

// The first word `texto`; with `siguiente`, the nearest word on its right on the same line that reads so.
std::optional<Palabra> Buscar(const QList<Palabra> &palabras, const QString &texto, const QString &siguiente = {})
{
    for (const Palabra &p : palabras) {
        if (p.texto != texto)
            continue;
        if (siguiente.isEmpty())
            return p;
        // Words count as one line when their tops differ by less than 1 point. Of those to the
        // right, the smallest x0 wins, so Buscar with "POSICIÓN:" and "12V" returns the box of the
        // 12V and not that of the label.
        std::optional<Palabra> encontrada;
        for (const Palabra &q : palabras)
            if (q.texto == siguiente && std::abs(q.y0 - p.y0) < 1 && q.x0 > p.x0 && (!encontrada || q.x0 < encontrada->x0))
                encontrada = q;
        // Without a match on this line the search goes on with the next occurrence of `texto`, as
        // a word may also appear elsewhere on the page.
        if (encontrada)
            return encontrada;
    }
    return std::nullopt;
}

TEST_F(PrintLVTest, TitleHeaderAndTickedColumnsInOrder)
{
    CarreraImpresa carrera(5, 3);
    const QString texto = TextoPdf(Imprimir(carrera.datos, Opciones()));
    EXPECT_TRUE(texto.contains(QStringLiteral("Final A - Copa"))) << qPrintable(texto);
    // Five cars, their three laps and the Top 10 must all fit on a single page.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Pagina: 1 / 1"))));
    EXPECT_TRUE(texto.contains(QStringLiteral("PRIMERA POSICIÓN:")));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("P01\\s+12V / 1:00\\.000"))));
    const QString cabecera = LineaCon(texto, {QStringLiteral("Piloto"), QStringLiteral("Total")});
    ASSERT_FALSE(cabecera.isEmpty());
    const QStringList orden{QStringLiteral("Num"), QStringLiteral("Piloto"), QStringLiteral("Pos"),
                            QStringLiteral("Laps"), QStringLiteral("Total")};
    // Starting at -1 lets the first caption stand at index 0, and a missing caption, for which
    // indexOf gives -1, still fails the comparison.
    qsizetype anterior = -1;
    for (const QString &c : orden) {
        const qsizetype en = cabecera.indexOf(c);
        EXPECT_GT(en, anterior) << qPrintable(c) << " in " << qPrintable(cabecera);
        anterior = en;
    }
    // Not ticked, or ticked but narrower than 6 pixels on screen.
    EXPECT_FALSE(texto.contains(QStringLiteral("Ultima")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Mejor")));
}

// The leader and fast-lap lines of the title block: whole names, and labels, names and values that each start at
// one position, for registered drivers and for unknown transponders alike.
TEST_F(PrintLVTest, TitleBlockShowsWholeNamesAndLinesUpItsValues)
{
    const struct {
        const char *caso;
        QString lider, rapido;
    } casos[] = {
        {"registered", QStringLiteral("Juan Antonio Fernández-Villaverde"), QStringLiteral("Ana Li")},
        {"unknown transponders", QStringLiteral("NO REGISTRADO 7001234"), QStringLiteral("NO REGISTRADO 3456")},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        CarreraImpresa carrera(3, 2);
        carrera.datos.lider = {c.lider, QStringLiteral("12V / 05:00.000")};
        carrera.datos.vueltaRapida = {c.rapido, QStringLiteral("23.456 (7V)")};
        const QString pdf = Imprimir(carrera.datos, Opciones());
        const QString texto = TextoPdf(pdf);
        EXPECT_TRUE(LineaCon(texto, {QStringLiteral("POSICIÓN:")}).contains(c.lider)) << qPrintable(texto);
        EXPECT_TRUE(LineaCon(texto, {QStringLiteral("RÁPIDA:")}).contains(c.rapido)) << qPrintable(texto);
        const QList<Palabra> palabras = PalabrasPdf(pdf);
        // The tool gives one box per word, so a name is located by its first word: "Juan" for the
        // registered driver, "NO" for an unknown transponder.
        const QString primeraLider = c.lider.section(QLatin1Char(' '), 0, 0);
        const QString primeraRapido = c.rapido.section(QLatin1Char(' '), 0, 0);
        const auto etiquetaLider = Buscar(palabras, QStringLiteral("PRIMERA"));
        const auto etiquetaRapida = Buscar(palabras, QStringLiteral("VUELTA"), QStringLiteral("RÁPIDA:"));
        const auto nombreLider = Buscar(palabras, QStringLiteral("POSICIÓN:"), primeraLider);
        const auto nombreRapido = Buscar(palabras, QStringLiteral("RÁPIDA:"), primeraRapido);
        const auto valorLider = Buscar(palabras, QStringLiteral("POSICIÓN:"), QStringLiteral("12V"));
        const auto valorRapido = Buscar(palabras, QStringLiteral("RÁPIDA:"), QStringLiteral("23.456"));
        // The last word of the name. Its right edge, x1, is where the whole name ends and must
        // stay left of the value.
        const auto finLider = Buscar(palabras, QStringLiteral("POSICIÓN:"), c.lider.section(QLatin1Char(' '), -1));
        // Stops here if a word was not found, since the optionals are dereferenced below.
        ASSERT_TRUE(etiquetaLider && etiquetaRapida && nombreLider && nombreRapido && valorLider && valorRapido &&
                    finLider);
        constexpr double Tolerancia = 0.2;  // points
        EXPECT_NEAR(nombreLider->x0, nombreRapido->x0, Tolerancia);
        EXPECT_NEAR(valorLider->x0, valorRapido->x0, Tolerancia);
        EXPECT_LT(finLider->x1, valorLider->x0);
        // The label column: the fast lap's label is the Spanish text's second word, found after its first.
        const auto vuelta = Buscar(palabras, QStringLiteral("VUELTA"));
        ASSERT_TRUE(vuelta);
        EXPECT_NEAR(etiquetaLider->x0, vuelta->x0, Tolerancia);
    }
}

// A name too long for the band is cut with "…" before the value column; the value stays whole.
TEST_F(PrintLVTest, NameWithNoRoomInTheTitleBlockIsElided)
{
    CarreraImpresa carrera(3, 2);
    // Fifteen times 12 characters plus "Final", 185 in all. "Final" occurs just once, at the very
    // end, so its absence from the line shows that the end was cut.
    const QString largo = QStringLiteral("Maximiliano ").repeated(15) + QStringLiteral("Final");
    carrera.datos.lider = {largo, QStringLiteral("12V / 05:00.000")};
    const QString pdf = Imprimir(carrera.datos, Opciones());
    const QString linea = LineaCon(TextoPdf(pdf), {QStringLiteral("POSICIÓN:")});
    EXPECT_TRUE(linea.contains(QStringLiteral("Maximiliano Maxi"))) << qPrintable(linea);
    EXPECT_TRUE(linea.contains(QStringLiteral("…"))) << qPrintable(linea);
    EXPECT_FALSE(linea.contains(QStringLiteral("Final"))) << qPrintable(linea);
    EXPECT_TRUE(linea.contains(QStringLiteral("12V / 05:00.000"))) << qPrintable(linea);
    const QList<Palabra> palabras = PalabrasPdf(pdf);
    const auto etiqueta = Buscar(palabras, QStringLiteral("PRIMERA"));
    const auto valor = Buscar(palabras, QStringLiteral("POSICIÓN:"), QStringLiteral("12V"));
    ASSERT_TRUE(etiqueta && valor);
    // The line stays inside the band: from the left edge of the subtitle (the lower "Circuito"; the page header
    // has the other) on.
    double subtitulo = -1, ySubtitulo = -1;
    // Takes the lowest "Circuito" that is still above the label, and keeps its left edge together
    // with its height. If there is none, subtitulo stays at -1 and the assertion below stops the
    // test.
    for (const Palabra &p : palabras)
        if (p.texto == QStringLiteral("Circuito") && p.y0 > ySubtitulo && p.y0 < etiqueta->y0)
            std::tie(subtitulo, ySubtitulo) = std::pair{p.x0, p.y0};
    ASSERT_GE(subtitulo, 0);
    EXPECT_GE(etiqueta->x0, subtitulo - 0.5);
    // The cut word is the one on the value's line that ends with the ellipsis; its right edge must
    // come before the value.
    const auto cortada = std::find_if(palabras.begin(), palabras.end(), [&](const Palabra &p) {
        return std::abs(p.y0 - valor->y0) < 1 && p.texto.endsWith(QStringLiteral("…"));
    });
    ASSERT_NE(cortada, palabras.end());
    EXPECT_LT(cortada->x1, valor->x0);
}

TEST_F(PrintLVTest, LapGridInBlocksOfFourteenDrivers)
{
    CarreraImpresa carrera(30, 3);
    const QString texto = TextoPdf(Imprimir(carrera.datos, Opciones()));
    // Builds the same names as CarreraImpresa: 1 gives "P01".
    auto nombre = [](int i) { return QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')); };
    // Each block's header row holds its drivers and no other.
    const std::pair<int, int> bloques[] = {{1, 14}, {15, 28}, {29, 30}};
    for (const auto &[primero, ultimo] : bloques) {
        // Two neighbouring names on one line single out the grid header, because the car list
        // prints one driver per row. Thirty drivers split into 14, 14 and 2.
        const QString linea = LineaCon(texto, {nombre(primero), nombre(primero + 1)});
        ASSERT_FALSE(linea.isEmpty()) << primero;
        for (int i = 1; i <= 30; ++i)
            EXPECT_EQ(linea.contains(nombre(i)), i >= primero && i <= ultimo) << i << ": " << qPrintable(linea);
    }
    EXPECT_GE(texto.count(QStringLiteral("Vueltas por piloto")), 1);
}

TEST_F(PrintLVTest, LongNameInNarrowGridColumnIsShortenedWithFullStop)
{
    QStringList nombres;
    // Fourteen drivers fill a whole block, which makes the columns too narrow for the fourth
    // driver's 15 letters.
    for (int i = 0; i < 14; ++i)
        nombres << (i == 3 ? QStringLiteral("Abcdefghijklmno") : QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')));
    CarreraImpresa carrera(14, 2, nombres);
    const QString texto = TextoPdf(Imprimir(carrera.datos, Opciones()));
    const QString cabecera = LineaCon(texto, {QStringLiteral("P01"), QStringLiteral("P02")});
    // Matches a beginning of the name followed by a full stop. The uncut name cannot match, as its
    // last letter, o, lies outside a-n.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\b(Abc[a-n]*)\\.")).match(cabecera);
    ASSERT_TRUE(m.hasMatch()) << qPrintable(cabecera);
    EXPECT_LT(m.captured(1).size(), 15);
}

// Names that differ only at their end, as unknown transponders' do, keep that end in their shortened grid headers:
// cut at the end, every one read "NO REGIST." and the columns could not be told apart.
TEST_F(PrintLVTest, ShortenedGridHeadersKeepWhatTellsThemApart)
{
    // In a block of 14 drivers the columns hold the last word alone; in one of 6, some of the beginning too.
    for (const auto &[pilotos, principio] : {std::pair{14, false}, std::pair{6, true}}) {
        SCOPED_TRACE(pilotos);
        QStringList nombres;
        for (int i = 0; i < pilotos; ++i)
            nombres << (i == 2 ? QStringLiteral("P03") : QStringLiteral("NO REGISTRADO 70%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        CarreraImpresa carrera(pilotos, 2, nombres);
        const QString texto = TextoPdf(Imprimir(carrera.datos, Opciones()));
        const QString cabecera = LineaCon(texto, {QStringLiteral("P03"), QStringLiteral("7001")});
        ASSERT_FALSE(cabecera.isEmpty()) << qPrintable(texto);
        for (int i = 0; i < pilotos; ++i)
            if (i != 2) {
                EXPECT_TRUE(cabecera.contains(QStringLiteral("70%1").arg(i + 1, 2, 10, QLatin1Char('0'))))
                    << i << ": " << qPrintable(cabecera);
            }
        // The search is case-sensitive, so the "Num." heading of the lap column does not count as
        // "NO".
        EXPECT_EQ(cabecera.contains(QStringLiteral("NO")), principio) << qPrintable(cabecera);
    }
}

TEST_F(PrintLVTest, TopTenHasOneRowPerCarOfTheTopList)
{
    // Eight cars, but the top list holds the first five, so a table built from all the cars would
    // show up as extra rows.
    CarreraImpresa carrera(8, 2);
    const QString texto = TextoPdf(Imprimir(carrera.datos, Opciones()));
    const qsizetype top = texto.indexOf(QStringLiteral("Top 10"));
    ASSERT_GE(top, 0);
    const QString resto = texto.mid(top);
    // Counts the times after the heading, one per row. The last car listed has 60 + 4 s,
    // 01:04.000; 01:05.000 would belong to the sixth.
    EXPECT_EQ(resto.count(QRegularExpression(QStringLiteral("\\b\\d{2}:\\d{2}\\.\\d{3}\\b"))), 5) << qPrintable(resto);
    EXPECT_TRUE(resto.contains(QStringLiteral("01:04.000")));
    EXPECT_FALSE(resto.contains(QStringLiteral("01:05.000")));
}

// A car without a lap has no place and no time: the Top 10 leaves it out, and with no car that has a lap there is
// no Top 10.
TEST_F(PrintLVTest, TopTenLeavesOutCarsWithoutLaps)
{
    const struct {
        const char *caso;
        int sinVueltas;  // the last cars of the top list
        int filas;
    } casos[] = {{"two without laps", 2, 3}, {"none has a lap", 5, 0}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        CarreraImpresa carrera(5, 2);
        // Clears the last cars: with sinVueltas = 2 these are indexes 3 and 4, which leaves 3
        // rows. The list texts and the lap grid keep their laps, so the Top 10 has to judge by the
        // car itself.
        for (int i = 5 - c.sinVueltas; i < 5; ++i) {
            carrera.coches[std::size_t(i)]->Vueltas = 0;
            carrera.coches[std::size_t(i)]->TotalTiempo = 0;
        }
        const QString texto = TextoPdf(Imprimir(carrera.datos, Opciones()));
        const qsizetype top = texto.indexOf(QStringLiteral("Top 10"));
        if (c.filas == 0) {
            EXPECT_LT(top, 0) << qPrintable(texto);
            // Without the table there are no rows to look at.
            continue;
        }
        ASSERT_GE(top, 0);
        const QString resto = texto.mid(top);
        EXPECT_EQ(resto.count(QRegularExpression(QStringLiteral("\\b\\d{2}:\\d{2}\\.\\d{3}\\b"))), c.filas) << qPrintable(resto);
        EXPECT_FALSE(resto.contains(QStringLiteral("00:00.000"))) << qPrintable(resto);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(resto.contains(carrera.coches[std::size_t(i)]->Nombre), i < c.filas) << i;
    }
}

TEST_F(PrintLVTest, NoPrintableColumnEndsTheReport)
{
    CarreraImpresa carrera(3, 2);
    TOpcionesInforme o;
    o.columnaImpresion = [](int) { return false; };
    QString error;
    const QString texto = TextoPdf(Imprimir(carrera.datos, o, &error));
    // The message comes with a successful print: Imprimir also expects ImprimirLista to return
    // true here.
    EXPECT_EQ(error, QStringLiteral("No columns selected"));
    // Nothing but the page number may follow the message. trimmed() removes the form feed at the
    // end of the text, so that $ can match right after "1 / 1".
    EXPECT_TRUE(texto.trimmed().contains(QRegularExpression(QStringLiteral("No columns selected\\s*Pagina: 1 / 1$"))))
        << qPrintable(texto);
    EXPECT_FALSE(texto.contains(QStringLiteral("Vueltas por piloto")));
}

TEST_F(PrintLVTest, ManyRowsRepeatTheHeaderOnEveryPage)
{
    CarreraImpresa carrera(60, 1);
    // A null pointer leaves the grid out, so the second page comes from the 60 rows of cars and
    // not from the laps.
    carrera.datos.rejillaVueltas = nullptr;
    const QString pdf = Imprimir(carrera.datos, Opciones());
    const QString texto = TextoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("Pagina: 2 / 2")));
    // pdftotext ends each page with a form feed, so paginas[1] is the second page.
    const QStringList paginas = texto.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(paginas.size(), 2);
    EXPECT_FALSE(LineaCon(paginas[1], {QStringLiteral("Piloto"), QStringLiteral("Total")}).isEmpty());
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("Final A - Copa - Circuito - Domingo")));
}

// Wide values in columns narrow on screen: each column takes what its texts need, so no value runs into the next.
TEST_F(PrintLVTest, ValuesAndCaptionsFitTheirColumns)
{
    CarreraImpresa carrera(3, 2);
    // Here 5 and 6 are places in the column list, which for these two columns equal their ids. A
    // width of 8 is above the 6-pixel limit, so both are still printed.
    carrera.lista.columnas[5] = {5, QStringLiteral("Vueltas"), 8, Qt::AlignRight};
    carrera.lista.columnas[6] = {6, QStringLiteral("Total"), 8, Qt::AlignRight};
    for (QStringList &fila : carrera.lista.textos) {
        fila[5] = QStringLiteral("+3 V");
        fila[6] = QStringLiteral("03:27.363");
    }
    const QString texto = TextoPdf(Imprimir(carrera.datos, Opciones()));
    const QString cabecera = LineaCon(texto, {QStringLiteral("Piloto")});
    EXPECT_TRUE(cabecera.contains(QRegularExpression(QStringLiteral("\\bVueltas\\s+Total\\b")))) << qPrintable(cabecera);
    // The time is needed as well as the name, because the leader line of the title also holds
    // "P01".
    const QString fila = LineaCon(texto, {QStringLiteral("P01"), QStringLiteral("03:27.363")});
    EXPECT_TRUE(fila.contains(QRegularExpression(QStringLiteral("\\+3 V\\s+03:27\\.363")))) << qPrintable(fila);
}

// The header line and the document's title leave out empty parts; rows without a lap are not printed.
TEST_F(PrintLVTest, EmptyTitlePartsAndLapRowsAreLeftOut)
{
    CarreraImpresa carrera(2, 3);
    carrera.datos.subtitulo1.clear();
    carrera.datos.subtitulo2.clear();
    // Starts at 1 to leave the lap number in cell 0. Row 2 is lap 3, which now has its number but
    // no lap from either car.
    for (int c = 1; c < carrera.rejilla.filas[2].size(); ++c)
        carrera.rejilla.filas[2][c] = {};
    const QString pdf = Imprimir(carrera.datos, Opciones());
    const QString texto = TextoPdf(pdf);
    const QString cabecera = LineaCon(texto, {QStringLiteral("Final A - Copa")});
    // A separator printed for an empty subtitle would show as "Copa -".
    EXPECT_FALSE(cabecera.contains(QRegularExpression(QStringLiteral("Copa\\s*-"))) ) << qPrintable(cabecera);
    const qsizetype grid = texto.indexOf(QStringLiteral("Vueltas por piloto"));
    ASSERT_GE(grid, 0);
    // (?m) lets ^ and $ match at each line, so this looks for a row that holds the number 3 alone.
    EXPECT_FALSE(texto.mid(grid).contains(QRegularExpression(QStringLiteral("(?m)^\\s*3\\s*$")))) << "lap 3 has no lap";
    // Without pdfinfo the check of the document's title is left out and the rest of the test still
    // counts.
    if (HayHerramienta("pdfinfo")) {
        EXPECT_TRUE(SalidaDe(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Kolvar - Final A - Copa")));
    }
}

// The grey title box is printed only when there is something to put in it.
TEST_F(PrintLVTest, TitleBoxOnlyWhenItHasSomethingToShow)
{
    // SetUp looks for pdftotext alone, so the further tool is checked here.
    if (!HayHerramienta("pdftoppm"))
        GTEST_SKIP() << "pdftoppm is not installed";
    const struct {
        const char *caso;
        bool vacio, recuadro;
    } casos[] = {{"with title", false, true}, {"nothing to show", true, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        CarreraImpresa carrera(2, 2);
        if (c.vacio) {
            for (QString *parte : {&carrera.datos.titulo, &carrera.datos.subtitulo1, &carrera.datos.subtitulo2,
                                   &carrera.datos.prefijo})
                parte->clear();
            carrera.datos.lider = {};
            carrera.datos.vueltaRapida = {};
        }
        const QString pdf = Imprimir(carrera.datos, Opciones());
        // Without an extension, because pdftoppm adds ".png" itself. With -singlefile it draws one
        // page and puts no page number in the name.
        const QString png = dir.file(QStringLiteral("titulo"));
        SalidaDe(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, png});
        const QImage pagina(png + QStringLiteral(".png"));
        ASSERT_FALSE(pagina.isNull());
        // The box's grey, counted in the page's top quarter.
        int gris = 0;
        for (int y = 0; y < pagina.height() / 4; ++y)
            for (int x = 0; x < pagina.width(); ++x)
                gris += pagina.pixel(x, y) == qRgb(0xE0, 0xE0, 0xE0);
        // At 50 dpi a square inch has 50 x 50 = 2500 pixels, so the box must cover at least about
        // 0.8 square inches. The lower limit leaves room for a few pixels that happen to have the
        // same grey.
        if (c.recuadro)
            EXPECT_GT(gris, 2000);
        else
            EXPECT_LT(gris, 200);
    }
}

TEST_F(PrintLVTest, QrCodeDecodesToTheResultsLink)
{
    if (!HayHerramienta("zbarimg") || !HayHerramienta("pdftoppm"))
        GTEST_SKIP() << "zbarimg (zbar-tools) or pdftoppm is not installed";
    CarreraImpresa carrera(3, 2);
    const QString pdf = Imprimir(carrera.datos, Opciones());
    const QString png = dir.file(QStringLiteral("pagina"));
    // 150 dpi, three times as fine as for the title box, so that the small squares of the code can
    // be told apart. One page is drawn, so the code has to be on the first.
    SalidaDe(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), pdf, png});
    // --raw prints the decoded text without the code type in front, and -q leaves out the summary.
    // The line break that remains is removed by trimmed().
    const QString leido = SalidaDe(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                                               png + QStringLiteral(".png")});
    EXPECT_EQ(leido.trimmed(), carrera.datos.textoQR);
}

// Uses TEST and not the fixture, so it runs even where pdftotext is missing.
TEST(ElegirImpresora, ChoiceFromSettingAndInstalledPrinters)
{
    const QStringList instaladas{QStringLiteral("HP"), QStringLiteral("Brother")};
    struct Caso {
        const char *configurada;
        const char *porDefecto;
        // Empty when no destination may be chosen.
        std::optional<TDestinoImpresion::Tipo> tipo;
        const char *impresora;
    };
    // The configured name is matched without regard to case, and the result carries the installed
    // spelling: "brother" gives "Brother". An empty setting takes the default printer, or the PDF
    // file if there is none. A configured printer that is not installed gives no destination, even
    // though "HP" is the default.
    const Caso casos[] = {
        {"PDF file", "", TDestinoImpresion::Pdf, ""},
        {"brother", "HP", TDestinoImpresion::Impresora, "Brother"},
        {"", "HP", TDestinoImpresion::Impresora, "HP"},
        {"", "", TDestinoImpresion::Pdf, ""},
        {"Canon", "HP", std::nullopt, ""},
    };
    // No printer at all: the PDF file is the one there is.
    const auto soloPdf = ElegirImpresora(QString(), {}, QString());
    ASSERT_TRUE(soloPdf.has_value());
    EXPECT_EQ(soloPdf->tipo, TDestinoImpresion::Pdf);
    for (const Caso &c : casos) {
        const auto d = ElegirImpresora(QString::fromLatin1(c.configurada), instaladas, QString::fromLatin1(c.porDefecto));
        // Compares presence first and stops on a mismatch, so that both optionals hold a value
        // when they are read below.
        ASSERT_EQ(d.has_value(), c.tipo.has_value()) << c.configurada;
        if (d) {
            EXPECT_EQ(d->tipo, *c.tipo);
            EXPECT_EQ(d->impresora, QString::fromLatin1(c.impresora));
        }
    }
}

}  // namespace
