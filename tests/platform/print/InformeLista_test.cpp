#include "InformeLista.h"
#include "KolvarTest.h"
#include "PdfTools.h"
#include "TempDir.h"

#include <QImage>

namespace {

using platform::FilasInforme;
using platform::TMWPrintObject;

class FilasInformeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testsupport::HayPoppler() || !testsupport::HayHerramienta(QStringLiteral("pdftoppm")))
            GTEST_SKIP() << "poppler-utils is not installed";
    }
    // A portrait job on the PDF target whose pages hold 85 mm of rows, in Arial 10.
    static void Preparar(TMWPrintObject &m)
    {
        m.SetTargets({TMWPrintObject::EntradaPdf()});
        m.SetMargins(10, 280, 15, 195);
        m.SetDetailTop(15);
        m.SetDetailBottom(100);
        ASSERT_TRUE(m.BeginDoc());
        m.SetFont(QStringLiteral("Arial"), 10);
        m.SetYPosition(m.DetailTop());
    }
    // The rows "fila 0".."fila n-1" in one column; on a new page the head "CABEZA" first.
    static FilasInforme Filas(TMWPrintObject &m)
    {
        FilasInforme f;
        f.x1 = 20;
        f.x2 = 120;
        f.antesDeFila = [&m] {
            if (m.LinesLeft() < 2) {
                m.NewPage();
                platform::CabeceraColumna(m, 20, 100, Qt::AlignLeft, QStringLiteral("CABEZA"));
                m.NextLine();
            }
        };
        f.fila = [&m](int i) { m.WriteCell(20, m.GetYPosition(), 100, Qt::AlignLeft, QStringLiteral("fila %1").arg(i)); };
        return f;
    }
    QString Pdf(const TMWPrintObject &m)
    {
        const QString fichero = dir.file(QStringLiteral("filas.pdf"));
        EXPECT_TRUE(m.SaveAsPdf(fichero));
        return fichero;
    }
    testsupport::TempDir dir;
};

TEST_F(FilasInformeTest, RowsGoOnOntoNewPagesUnderTheirHeadsInOrder)
{
    TMWPrintObject m;
    Preparar(m);
    platform::ImprimirFilas(m, 40, Filas(m));
    const QStringList paginas = testsupport::PaginasPdf(Pdf(m));
    ASSERT_GE(paginas.size(), 3);
    int siguiente = 0;
    for (int p = 0; p < paginas.size(); ++p) {
        QStringList lineas;
        for (const QString &l : paginas[p].split(QLatin1Char('\n')))
            if (!l.trimmed().isEmpty())
                lineas << l.trimmed();
        ASSERT_FALSE(lineas.isEmpty()) << "page " << p + 1;
        if (p > 0) {
            EXPECT_EQ(lineas.takeFirst(), QStringLiteral("CABEZA")) << "page " << p + 1;
        }
        for (const QString &l : lineas)
            EXPECT_EQ(l, QStringLiteral("fila %1").arg(siguiente++)) << "page " << p + 1;
    }
    EXPECT_EQ(siguiente, 40);
}

// The rows it picks get the grey band, the others stay white; a band that puts back the brush leaves it as it
// was, one that does not leaves its own grey.
TEST_F(FilasInformeTest, PickedRowsGetTheGreyBand)
{
    for (const bool restaurar : {false, true}) {
        SCOPED_TRACE(restaurar ? "put back" : "left");
        TMWPrintObject m;
        Preparar(m);
        m.SetBrushColor(Qt::red);
        FilasInforme f = Filas(m);
        f.restaurarFranja = restaurar;
        f.franja = [](int i) { return i == 1 || i == 2; };
        const double arriba = m.GetYPosition(), alto = m.LineHeight();
        platform::ImprimirFilas(m, 4, f);
        EXPECT_EQ(m.BrushColor(), restaurar ? QColor(Qt::red) : platform::GrisFilaInforme);
        const QString png = dir.file(QStringLiteral("filas"));
        testsupport::SalidaDe(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"),
                                                           QStringLiteral("-singlefile"), Pdf(m), png});
        const QImage pagina(png + QStringLiteral(".png"));
        ASSERT_FALSE(pagina.isNull());
        const auto px = [](double mm) { return int(mm / 25.4 * 72); };
        for (int i = 0; i < 4; ++i) {
            // Near the band's right end, where no text reaches.
            const QColor c = pagina.pixelColor(px(115), px(arriba + (i + 0.5) * alto));
            if (i == 1 || i == 2)
                EXPECT_NEAR(c.red(), 245, 3) << "row " << i;
            else
                EXPECT_EQ(c, QColor(Qt::white)) << "row " << i;
        }
    }
}

}  // namespace
