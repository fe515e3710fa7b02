/*
 * Builds print jobs laid out in millimetres, writes them as PDF and reads the words and their
 * positions back with poppler, so the layout is checked as it lands on the page. Preparar sets
 * targets and margins before BeginDoc, then the bands and page numbers. A test adds its text and
 * hands the job to Pdf, EndDoc or the preview. Saving leaves a job as it is, so one job can be
 * output several times. Other tests cover the answers to a missing target, a bad column number and
 * an unknown printer.
 */
#include "KolvarTest.h"
#include "PdfTools.h"
#include "ScriptedPrompt.h"
#include "TMWPrintObject.h"
#include "TempDir.h"
#include "Translate.h"
#include "VistaPrevia.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QPrinter>

namespace {

using platform::TMWPrintObject;
using testsupport::BuscarPalabras;
using testsupport::PalabrasPdf;

QFont Fuente(const QString &familia, double puntos, bool negrita = false)
{
    QFont f(familia);
    f.setPointSizeF(puntos);
    f.setBold(negrita);
    return f;
}

// A job on the PDF target, as the reports set theirs up: a header band with three lines, a footer band with a
// centred line, page numbers with the total.
void Preparar(TMWPrintObject &m)
{
    // Naming the PDF entry as the only target keeps the job independent of the printers installed
    // on the machine.
    m.SetTargets({TMWPrintObject::EntradaPdf()});
    m.SetTitle(QStringLiteral("Prueba"));
    m.SetMargins(10, 270, 15, 195);
    m.SetDetailTop(15);
    m.SetDetailBottom(255);
    // A failed ASSERT returns from the function it stands in, which must therefore be void; it
    // leaves this helper, not the test that called it.
    ASSERT_TRUE(m.BeginDoc());
    m.SetHeaderBand(12, 9, 198, 15, false, 0, Qt::white);
    // The three header lines share the height of 10 mm, inside the band from 9 to 15, and are kept
    // apart by their alignment alone.
    m.SetHeaderLine(1, QStringLiteral("Izquierda"), Fuente(QStringLiteral("Arial"), 8), Qt::black, Qt::AlignLeft, 10);
    m.SetHeaderLine(2, QStringLiteral("Centro"), Fuente(QStringLiteral("Arial"), 10, true), Qt::blue, Qt::AlignHCenter, 10);
    m.SetHeaderLine(3, QStringLiteral("Derecha"), Fuente(QStringLiteral("Arial"), 8), Qt::black, Qt::AlignRight, 10);
    m.SetFooterBand(15, 273, 195, 285, true, 0, Qt::white);
    m.SetFooterLine(1, QStringLiteral("Pie"), Fuente(QStringLiteral("Times New Roman"), 8), Qt::black, Qt::AlignHCenter, 274);
    // %d takes the page number and the last argument joins the total to it, as in "Page 1 of 2".
    // The total is not known until the last NewPage, so it has to be filled in when the job is
    // output.
    m.SetPageNumbers(QStringLiteral("Page %d"), 287, Fuente(QStringLiteral("Times New Roman"), 8), true, Qt::AlignRight,
                     QStringLiteral(" of "));
}

class PrintObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so no test gets as far as
        // reading a PDF without the tools.
        if (!testsupport::HayPoppler())
            GTEST_SKIP() << "poppler-utils is not installed";
    }
    // With resolution 0 the job saves itself; any other value goes through a QPrinter at that many
    // dots per inch. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    QString Pdf(const TMWPrintObject &m, const QString &nombre, int resolucion = 0)
    {
        const QString fichero = dir.file(nombre);
        if (resolucion == 0) {
            EXPECT_TRUE(m.SaveAsPdf(fichero));
            return fichero;
        }
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setResolution(resolucion);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(fichero);
        EXPECT_TRUE(m.Print(impresora));
        return fichero;
    }
    testsupport::TempDir dir;
};

TEST_F(PrintObjectTest, BandsAndPageNumbersRepeatOnEveryPage)
{
    TMWPrintObject m;
    Preparar(m);
    m.WriteLine(15, TMWPrintObject::LineaSiguiente, QStringLiteral("uno"));
    m.NewPage();
    m.WriteLine(15, TMWPrintObject::LineaSiguiente, QStringLiteral("dos"));
    const QStringList paginas = testsupport::PaginasPdf(Pdf(m, QStringLiteral("bandas.pdf")));
    ASSERT_EQ(paginas.size(), 2);
    for (int i = 0; i < 2; ++i) {
        for (const char *texto : {"Izquierda", "Centro", "Derecha", "Pie"})
            EXPECT_TRUE(paginas[i].contains(QLatin1String(texto))) << texto << " on page " << i + 1;
        EXPECT_TRUE(paginas[i].contains(QStringLiteral("Page %1 of 2").arg(i + 1))) << paginas[i];
    }
    EXPECT_TRUE(paginas[0].contains(QStringLiteral("uno")));
    EXPECT_TRUE(paginas[1].contains(QStringLiteral("dos")));
    const testsupport::InfoPdf info = testsupport::LeerInfoPdf(dir.file(QStringLiteral("bandas.pdf")));
    // A4 in points: 210 mm / 25.4 * 72 is 595.3, and 297 mm gives 841.9.
    EXPECT_NEAR(info.ancho, 595.3, 1);
    EXPECT_NEAR(info.alto, 841.9, 1);
}

TEST_F(PrintObjectTest, LandscapePagesAreA4TurnedAndUseTheWholeWidth)
{
    TMWPrintObject m;
    m.SetLandscape(true);
    m.SetTargets({TMWPrintObject::EntradaPdf()});
    // Top, bottom, left and right. The right margin of 270 fits only because the turned page is
    // 297 mm wide; an upright one ends at 210.
    m.SetMargins(15, 195, 20, 270);
    ASSERT_TRUE(m.BeginDoc());
    m.WriteLineRight(270, 100, QStringLiteral("final"));
    const QString pdf = Pdf(m, QStringLiteral("apaisado.pdf"));
    const testsupport::InfoPdf info = testsupport::LeerInfoPdf(pdf);
    EXPECT_NEAR(info.ancho, 841.9, 1);
    EXPECT_NEAR(info.alto, 595.3, 1);
    const auto palabra = BuscarPalabras(PalabrasPdf(pdf), QStringLiteral("final"));
    ASSERT_EQ(palabra.size(), 1u);
    EXPECT_NEAR(palabra[0].x2, 270, 0.6);
}

// Texts, columns, lines: the same millimetres whatever the device's resolution.
TEST_F(PrintObjectTest, PositionsAreMillimetresAtAnyResolution)
{
    TMWPrintObject m;
    Preparar(m);
    m.SetFont(QStringLiteral("Arial"), 10);
    // 56 pixels at 96 per inch are 56 / 96 * 25.4 = 14.82 mm, the left edge expected below.
    m.WriteLine(TMWPrintObject::PixelesAMm(56), 40, QStringLiteral("izquierda"));
    m.WriteLineRight(150, 50, QStringLiteral("derecha"));
    // Column 1 starts at 100 and is 40 wide, so centred text has its middle at 120 and
    // right-aligned text ends at 140.
    ASSERT_TRUE(m.SetColumn(1, 100, 40));
    m.SetYPosition(60);
    m.WriteColumn(1, Qt::AlignHCenter, QStringLiteral("centrada"));
    m.WriteColumn(1, Qt::AlignRight, QStringLiteral("columna"), TMWPrintObject::LineaSiguiente);
    std::vector<std::vector<testsupport::PalabraPdf>> medidas;
    for (int ppp : {96, 300, 1200})
        medidas.push_back(PalabrasPdf(Pdf(m, QStringLiteral("ppp%1.pdf").arg(ppp), ppp)));
    // A word that is not found comes back at -100 mm, so the checks against real positions fail
    // instead of reading from an empty vector.
    auto una = [](const std::vector<testsupport::PalabraPdf> &p, const char *t) {
        const auto r = BuscarPalabras(p, QLatin1String(t));
        return r.empty() ? testsupport::PalabraPdf{-1, {}, -100, -100, -100, -100} : r.front();
    };
    // The 1200 dpi output is the reference: it is checked against the expected millimetres, and
    // the two coarser ones are then checked against it.
    const auto &alta = medidas.back();
    EXPECT_NEAR(una(alta, "izquierda").x1, 14.82, 0.3) << "56 px are 14.8 mm";
    EXPECT_NEAR(una(alta, "derecha").x2, 150, 0.3);
    const auto centrada = una(alta, "centrada");
    EXPECT_NEAR((centrada.x1 + centrada.x2) / 2, 120, 0.3);
    EXPECT_NEAR(una(alta, "columna").x2, 140, 0.3);
    EXPECT_GT(una(alta, "columna").y1, centrada.y1 + 2) << "the next line";
    for (const char *t : {"izquierda", "derecha", "centrada", "columna", "Izquierda", "Centro", "Derecha", "Pie"})
        for (std::size_t i = 0; i + 1 < medidas.size(); ++i) {
            // One pixel at 96 dpi is 0.26 mm, so rounding to whole pixels could shift a word by up
            // to 0.13 mm. The limit of 0.1 is below that.
            EXPECT_NEAR(una(medidas[i], t).x1, una(alta, t).x1, 0.1) << t;
            EXPECT_NEAR(una(medidas[i], t).y1, una(alta, t).y1, 0.1) << t;
        }
}

TEST_F(PrintObjectTest, NextAndCurrentLineMoveTheWritingPosition)
{
    TMWPrintObject m;
    Preparar(m);
    m.SetFont(QStringLiteral("Arial"), 10);
    const double y0 = m.GetYPosition();
    // Read after SetFont, because the line height belongs to the current font.
    const double linea = m.LineHeight();
    // LineaSiguiente moves down first and then writes, so the position stays on the line just
    // written. That is why LineaActual, used next, puts its text at the same height.
    m.WriteLine(20, TMWPrintObject::LineaSiguiente, QStringLiteral("siguiente"));
    EXPECT_DOUBLE_EQ(m.GetYPosition(), y0 + linea);
    m.WriteLine(80, TMWPrintObject::LineaActual, QStringLiteral("misma"));
    EXPECT_DOUBLE_EQ(m.GetYPosition(), y0 + linea);
    m.WriteLine(20, 100, QStringLiteral("fija"));
    EXPECT_DOUBLE_EQ(m.GetYPosition(), y0 + linea) << "an explicit y leaves the position";
    m.AdvanceLines(3);
    // One line from the first write and three from here make four; the other two writes added
    // nothing.
    EXPECT_DOUBLE_EQ(m.GetYPosition(), y0 + 4 * linea);

    m.SetFont(QStringLiteral("Arial"), 14, true);
    m.PushFont();
    m.SetFont(QStringLiteral("Times New Roman"), 8);
    m.PopFont();
    EXPECT_EQ(m.Font().pointSizeF(), 14);
    EXPECT_TRUE(m.Font().bold());
    m.PopFont();  // nothing saved: the font stays
    EXPECT_EQ(m.Font().pointSizeF(), 14);

    const auto palabras = PalabrasPdf(Pdf(m, QStringLiteral("lineas.pdf")));
    const auto siguiente = BuscarPalabras(palabras, QStringLiteral("siguiente"));
    const auto misma = BuscarPalabras(palabras, QStringLiteral("misma"));
    ASSERT_EQ(siguiente.size(), 1u);
    ASSERT_EQ(misma.size(), 1u);
    EXPECT_NEAR(siguiente[0].y1, misma[0].y1, 0.05);
}

TEST_F(PrintObjectTest, AJobWithoutAnyTargetSaysSoAndDrawsNothing)
{
    // Collects the messages in `shown`, where the test can count them and read their text.
    testsupport::ScriptedPrompt mensajes;
    TMWPrintObject m;
    m.SetTargets({});
    EXPECT_FALSE(m.BeginDoc());
    ASSERT_EQ(mensajes.shown.size(), 1);
    EXPECT_EQ(mensajes.shown[0].text, QStringLiteral("There are no printers installed."));
    EXPECT_FALSE(m.Active());
    // After a failed BeginDoc these calls do nothing, so the page count stays at 0, and EndDoc
    // fails without a second message.
    m.WriteLine(20, TMWPrintObject::LineaSiguiente, QStringLiteral("nada"));
    m.DrawBox(10, 10, 50, 50);
    m.NewPage();
    EXPECT_EQ(m.PageCount(), 0);
    EXPECT_FALSE(m.EndDoc());
    EXPECT_EQ(mensajes.shown.size(), 1) << "only the one message";
}

TEST_F(PrintObjectTest, ColumnsBeyondTwentyAreRefusedWithTheEngineMessage)
{
    testsupport::ScriptedPrompt mensajes;
    TMWPrintObject m;
    EXPECT_TRUE(m.SetColumn(20, 50, 10));
    EXPECT_FALSE(m.SetColumn(21, 60, 10));
    EXPECT_FALSE(m.SetColumn(0, 60, 10));
    ASSERT_EQ(mensajes.shown.size(), 2);
    EXPECT_EQ(mensajes.shown[0].text, QStringLiteral("Column value must be between 1 and 20."));
    // 50 + 10 is 60, so the refused calls did not disturb column 20. Column 21 was never stored
    // and has width 0.
    EXPECT_EQ(m.ColumnRight(20), 60);
    EXPECT_EQ(m.ColumnWidth(21), 0);
}

TEST_F(PrintObjectTest, WithoutPreviewTheJobGoesToThePdfTarget)
{
    TMWPrintObject m;
    Preparar(m);
    m.WriteLineCenter(TMWPrintObject::LineaSiguiente, QStringLiteral("directo"));
    // The printer and the file are chosen after the text is written; the job needs them only at
    // EndDoc.
    m.SetPrinterName(TMWPrintObject::EntradaPdf());
    m.SetOutputFile(dir.file(QStringLiteral("directo.pdf")));
    ASSERT_TRUE(m.EndDoc());
    EXPECT_TRUE(testsupport::TextoPdf(dir.file(QStringLiteral("directo.pdf"))).contains(QStringLiteral("directo")));

    // The same job is ended a second time, now on a printer that does not exist. EndDoc returns
    // false and leaves the reason in LastError.
    m.SetPrinterName(QStringLiteral("no-such-printer"));
    EXPECT_FALSE(m.EndDoc());
    EXPECT_FALSE(m.LastError().isEmpty());
}

TEST_F(PrintObjectTest, ThePreviewOffersThePdfEntryAndPrintsOnIt)
{
    TMWPrintObject m;
    Preparar(m);
    m.WriteLine(20, TMWPrintObject::LineaSiguiente, QStringLiteral("vista"));
    // The preview gets its list of printers from the caller, so the count of 2 holds on any
    // machine.
    platform::TVistaPrevia vista(m, {QStringLiteral("Oficina"), TMWPrintObject::EntradaPdf()});
    EXPECT_EQ(vista.CBImpresora->count(), 2);
    vista.CBImpresora->setCurrentText(TMWPrintObject::EntradaPdf());
    ASSERT_TRUE(vista.Imprimir(dir.file(QStringLiteral("vista.pdf"))));
    EXPECT_TRUE(testsupport::TextoPdf(dir.file(QStringLiteral("vista.pdf"))).contains(QStringLiteral("vista")));
    EXPECT_TRUE(TMWPrintObject::DestinosInstalados().contains(TMWPrintObject::EntradaPdf()));
}

// In another language the preview names the PDF entry in it, and printing on that entry still makes the file.
TEST_F(PrintObjectTest, ThePreviewNamesThePdfEntryInTheLanguageShown)
{
    // Runs even when an ASSERT leaves the test in the middle of the loop, so the tests that follow
    // do not inherit French or German.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const struct {
        const char *idioma, *entrada;
    } casos[] = {{"fr_FR", "Fichier PDF"}, {"de_DE", "PDF-Datei"}};
    for (const auto &c : casos) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.idioma)));
        TMWPrintObject m;
        Preparar(m);
        m.WriteLine(20, TMWPrintObject::LineaSiguiente, QStringLiteral("vista"));
        platform::TVistaPrevia vista(m, {QStringLiteral("Oficina"), TMWPrintObject::EntradaPdf()});
        EXPECT_EQ(vista.CBImpresora->itemText(1), QString::fromUtf8(c.entrada)) << c.idioma;
        // Chosen by position, because the text of the entry now depends on the language. Imprimir
        // still has to take the translated entry for the PDF target.
        vista.CBImpresora->setCurrentIndex(1);
        // A file for each language, so the second pass cannot succeed on the output of the first.
        const QString fichero = dir.file(QStringLiteral("vista-%1.pdf").arg(QString::fromLatin1(c.idioma)));
        ASSERT_TRUE(vista.Imprimir(fichero)) << c.idioma;
        EXPECT_TRUE(testsupport::TextoPdf(fichero).contains(QStringLiteral("vista")));
    }
}

}  // namespace
