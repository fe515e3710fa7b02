/*
 * Checks diploma printing from three sides: the counter that numbers drivers within their group,
 * the list that turns a classification into a PDF with a page for each diploma, and the window
 * that previews and prints that list. The fixture builds nine results in two interleaved groups
 * and a layout of five fields; the tests then read the PDF back as words, page counts or pixels.
 * The expected places depend on the order in which SetUp adds the results, so changing that order
 * changes the numbers the tests expect. Checks that need pdfimages or pdftoppm skip themselves
 * when the tool is absent.
 */
#include "uFrmListDiploma.h"

#include "ImpresionTestSupport.h"
#include "ScriptedPrompt.h"
#include "uFrmDiploma.h"
#include "uInscripcion.h"
#include "uResultadoCarrera.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

using manager::TDatosDiploma;
using manager::TFrmListDiploma;
using manager::TLayoutDiploma;

TEST(ContadorGrupos, CountsEachGroupWithoutRegardToCase)
{
    // One counter serves the whole loop, so the steps build on each other: "a" gives 2 because "A"
    // came before it. The empty name is a group of its own, and "Á" starts at 1 because case is
    // ignored but the accent is not.
    manager::TContadorGrupos c;
    struct Paso {
        QString grupo;
        int esperado;
    } pasos[] = {{QStringLiteral("A"), 1}, {QStringLiteral("b"), 1}, {QStringLiteral("a"), 2}, {QString(), 1},
                 {QStringLiteral("B"), 2}, {QString(), 2},           {QStringLiteral("Á"), 1}};
    for (const Paso &p : pasos)
        EXPECT_EQ(c.ContadorGrupo(p.grupo), p.esperado) << p.grupo.toStdString();
}

class ListaDiplomasTest : public testsupport::ImpresionTest {
protected:
    void SetUp() override
    {
        ImpresionTest::SetUp();
        // A skip raised inside the base SetUp returns from that function alone, so without this
        // check the code below would go on building a race in a skipped fixture.
        if (IsSkipped())
            return;
        prueba = Carrera(QStringLiteral("Gran Premio"));
        // Classification order: A1 B1 A2 A3 B2 A4 B3 B4 A5.
        const QString orden[] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"),
                                 QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("A"),
                                 QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("A")};
        // Running numbers for the names, index 0 for A and 1 for B, picked by the comparison used
        // as an index. The second A in the order becomes PilotoA2 whatever Bs stand between.
        int cuenta[2] = {0, 0};
        for (const QString &g : orden) {
            const QString nombre = QStringLiteral("Piloto%1%2").arg(g).arg(++cuenta[g == QLatin1String("B")]);
            auto *e = Inscribir(prueba->prueba_id, PilotoCon(nombre, QStringLiteral("Club")), 1, 0, 0);
            e->descripcion_grupo = g;
            e->nombre = nombre;
            inscripciones << e;
            // All nine results get the same 10 and 100, so the expected places, from 1 for
            // PilotoA1 to 9 for PilotoA5, follow the order of this loop.
            Anadir(resultados, *e, 10, 100);
        }
        layout = TLayoutDiploma::Nuevo();
        const int tipos[] = {manager::CampoPosicion, manager::CampoPosicionGrupo, manager::CampoPiloto,
                             manager::CampoGrupo, manager::CampoPrueba};
        // Fields are 40 high and start 80 apart, at 40, 120, 200, 280 and 360, so none overlap and
        // reading downwards returns them in the order of tipos.
        int y = 40;
        for (int tipo : tipos) {
            manager::TCampoDiploma c;
            c.datos.Tipo = tipo;
            c.datos.Font.height = -24;
            c.lugar = QRectF(60, y, 300, 40);
            layout.campos.append(c);
            y += 80;
        }
        layout.fondo.fill(QColor(200, 230, 255));
    }
    // The words of a diploma (a page, from 0) top to bottom.
    static QStringList Palabras(const QString &pdf, int pagina = 0)
    {
        auto p = testsupport::PalabrasPdf(pdf);
        // The sort has to be stable: words with the same y1, such as "Gran" and "Premio", then
        // keep the order in which they were read.
        std::stable_sort(p.begin(), p.end(), [](const auto &a, const auto &b) { return a.y1 < b.y1; });
        QStringList l;
        for (const auto &w : p)
            if (w.pagina == pagina)
                l << w.texto;
        return l;
    }

    std::unique_ptr<manager::TPrueba> prueba;
    manager::TListaInscripciones inscripciones;
    manager::TListaClasificacion resultados;
    TLayoutDiploma layout;
};

TEST_F(ListaDiplomasTest, ThreePerGroupPrintsTheFirstThreeOfEachGroupWithBothPositions)
{
    manager::TListaDiplomas lista(*datos, *prueba, resultados, inscripciones);
    // A limit of three keeps A1, B1, A2, A3, B2 and B3; A4, B4 and A5 are passed over, and the
    // return value counts the diplomas printed, not the results.
    EXPECT_EQ(lista.Imprimir(layout, false, 3, salida, nullptr), 6);
    ASSERT_EQ(salida.pdfs.size(), 1) << "one job, one file, a page a diploma";
    // Each row is the overall place, the place in the group, the driver, the group and the two
    // words of the race. The overall place jumps from 5 to 7 because PilotoA4, sixth, gets no
    // diploma but keeps his number.
    const QStringList esperado[] = {
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("PilotoA1"), QStringLiteral("A"), QStringLiteral("Gran"), QStringLiteral("Premio")},
        {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("PilotoB1"), QStringLiteral("B"), QStringLiteral("Gran"), QStringLiteral("Premio")},
        {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("PilotoA2"), QStringLiteral("A"), QStringLiteral("Gran"), QStringLiteral("Premio")},
        {QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("PilotoA3"), QStringLiteral("A"), QStringLiteral("Gran"), QStringLiteral("Premio")},
        {QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("PilotoB2"), QStringLiteral("B"), QStringLiteral("Gran"), QStringLiteral("Premio")},
        {QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("PilotoB3"), QStringLiteral("B"), QStringLiteral("Gran"), QStringLiteral("Premio")},
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Palabras(salida.pdfs[0], i), esperado[i]) << i;
    const auto info = testsupport::LeerInfoPdf(salida.pdfs[0]);
    EXPECT_EQ(info.paginas, 6);
    EXPECT_GT(info.ancho, info.alto) << "a wide layout prints landscape";
}

// A driver disqualified in his final keeps his place in the classification, and his diploma says why it is worth
// nothing; the preview shows the same.
TEST_F(ListaDiplomasTest, ADisqualifiedDriversDiplomaMarksBothHisPlaces)
{
    // Index 1 is PilotoB1, second overall and first in B, so with one diploma a group he is on the
    // second page of the PDF.
    resultados[1]->descalificado = true;
    manager::TListaDiplomas lista(*datos, *prueba, resultados, inscripciones);
    ASSERT_EQ(lista.Imprimir(layout, false, 1, salida, nullptr), 2);
    EXPECT_EQ(Palabras(salida.pdfs[0], 1), (QStringList{QStringLiteral("2"), QStringLiteral("DSQ"), QStringLiteral("1"),
                                                        QStringLiteral("DSQ"), QStringLiteral("PilotoB1"), QStringLiteral("B"),
                                                        QStringLiteral("Gran"), QStringLiteral("Premio")}));
    EXPECT_EQ(Palabras(salida.pdfs[0], 0).first(), QStringLiteral("1"));
    // DatosPagina counts pages from 1 and Palabras from 0, so this is the same diploma as the page
    // read above.
    const manager::TDatosDiploma d = lista.DatosPagina(2);
    EXPECT_EQ(manager::TextoCampoDiploma(manager::CampoPosicion, &d), QStringLiteral("2 DSQ"));
    // Without data the field gives a fixed caption instead of a place, so null is a valid argument
    // here.
    EXPECT_EQ(manager::TextoCampoDiploma(manager::CampoPosicion, nullptr), QStringLiteral("Pos"));
}

TEST_F(ListaDiplomasTest, HidingTheBackgroundPrintsTextOnly)
{
    if (!testsupport::HayHerramienta(QStringLiteral("pdfimages")))
        GTEST_SKIP() << "pdfimages is not installed";
    manager::TListaDiplomas lista(*datos, *prueba, resultados, inscripciones);
    // Counts the rows of the tool's table. If the tool printed nothing the result would be -2,
    // which fails both checks below instead of passing for "no images".
    auto imagenes = [](const QString &pdf) {
        const QStringList l = testsupport::SalidaDe(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return l.size() - 2;  // two heading lines
    };
    ASSERT_EQ(lista.Imprimir(layout, true, 1, salida, nullptr), 2);
    EXPECT_EQ(imagenes(salida.pdfs[0]), 0);
    EXPECT_TRUE(Palabras(salida.pdfs[0]).contains(QStringLiteral("PilotoA1")));
    // The same list prints again with the background on; the second job adds its own file, hence
    // last().
    ASSERT_EQ(lista.Imprimir(layout, false, 1, salida, nullptr), 2);
    EXPECT_GE(imagenes(salida.pdfs.last()), 1);
}

TEST_F(ListaDiplomasTest, AStopRequestEndsThePrintAfterTheDiplomaBeingPrinted)
{
    manager::TListaDiplomas lista(*datos, *prueba, resultados, inscripciones);
    int preguntas = 0;
    // The first two questions get false and the third true, which gives two diplomas when the
    // question is put once before each one. The limit of 9 leaves out no result, so only the stop
    // can shorten the run.
    EXPECT_EQ(lista.Imprimir(layout, false, 9, salida, nullptr, [&] { return ++preguntas > 2; }), 2);
    ASSERT_EQ(salida.pdfs.size(), 1);
    EXPECT_EQ(testsupport::LeerInfoPdf(salida.pdfs[0]).paginas, 2);
}

// The printed diploma draws its fields as the picture does: italic, underline and strike-out change the printed
// page as they change the picture.
TEST_F(ListaDiplomasTest, PrintedFieldsKeepEveryStyleOfTheirFont)
{
    if (!testsupport::HayHerramienta(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "pdftoppm is not installed";
    manager::TListaDiplomas lista(*datos, *prueba, resultados, inscripciones);
    struct Estilo {
        const char *nombre;
        // Points at the flag to switch on; null stands for the plain font and has to be tested
        // before it is used.
        bool manager::TFuenteDiploma::*marca;
    };
    const Estilo estilos[] = {{"plain", nullptr},
                              {"italic", &manager::TFuenteDiploma::cursiva},
                              {"underline", &manager::TFuenteDiploma::subrayada},
                              {"strike-out", &manager::TFuenteDiploma::tachada}};
    std::vector<QImage> paginas;
    for (const Estilo &e : estilos) {
        TLayoutDiploma l = TLayoutDiploma::Nuevo();
        manager::TCampoDiploma c;
        c.datos.Tipo = manager::CampoPiloto;
        c.datos.Font.height = -40;
        if (e.marca)
            c.datos.Font.*e.marca = true;
        c.lugar = QRectF(60, 200, 300, 50);
        l.campos = {c};
        // The background stays hidden and the layout has this one field, so the pages can differ
        // only through the font flag.
        ASSERT_EQ(lista.Imprimir(l, true, 1, salida, nullptr), 2) << e.nombre;
        const QImage pagina = testsupport::PaginaComoImagen(salida.pdfs.last(), 1, 50, salida.dir.folder());
        ASSERT_FALSE(pagina.isNull()) << e.nombre;
        // Images of different formats compare as different whatever their pixels, so all pages are
        // brought to one format first.
        paginas.push_back(pagina.convertToFormat(QImage::Format_RGB32));
    }
    for (std::size_t i = 1; i < paginas.size(); ++i)
        EXPECT_NE(paginas[0], paginas[i]) << estilos[i].nombre << " prints as plain text";
}

// The window: the page number is limited to the results, the preview shows that diploma, the box hides the
// background, and "&Imprimir" prints the first N of each group.
TEST_F(ListaDiplomasTest, TheWindowShowsAnyDiplomaAndPrintsTheRun)
{
    const QString fichero = salida.dir.file(QStringLiteral("plantilla.kdp"));
    manager::GuardarKdp(fichero, layout);
    TFrmListDiploma::Opciones o;
    o.Salidas = &salida;
    bool pedido = false;
    // Stands in for the file dialog and records that it was asked, which shows that the window
    // turned to it and did not load the missing path silently.
    o.PedirFichero = [&] {
        pedido = true;
        return fichero;
    };
    TFrmListDiploma w(nullptr, *datos, *prueba, resultados, inscripciones, o);
    EXPECT_EQ(w.ENumeroDiplomas->text(), QStringLiteral("9"));
    EXPECT_EQ(w.ltotalPag->text(), QStringLiteral("9"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Generación de diplomas"));

    w.EPlantilla->setText(salida.dir.file(QStringLiteral("no-existe.kdp")));
    w.SpeedButton1->click();
    EXPECT_TRUE(pedido) << "a missing layout asks for a file";
    EXPECT_EQ(w.EPlantilla->text(), fichero);
    EXPECT_EQ(w.Diploma().Capas().size(), layout.campos.size());
    // Changing the text is enough to move the preview; no button has to follow.
    w.ePag->setText(QStringLiteral("3"));
    {
        // The preview draws the diploma as it prints.
        QImage pantalla(layout.fondo.size(), QImage::Format_RGB32);
        pantalla.fill(Qt::white);
        QPainter p(&pantalla);
        // Source and target are the same rectangle, so the scene is drawn without scaling and can
        // be compared pixel by pixel.
        const QRectF todo(QPointF(0, 0), layout.fondo.size());
        w.ImgView->scene()->render(&p, todo, todo);
        p.end();
        EXPECT_EQ(pantalla, manager::PintarDiploma(layout, &w.DatosMostrados()));
    }

    // Page numbers are brought into 1 to 9: 99 shows the ninth result, and 0, -3 and text that is
    // no number show the first.
    struct Caso {
        QString pagina;
        int mostrada;
        QString piloto;
        int posicionGrupo;
    } casos[] = {{QStringLiteral("4"), 4, QStringLiteral("PilotoA3"), 3},
                 {QStringLiteral("99"), 9, QStringLiteral("PilotoA5"), 5},
                 {QStringLiteral("0"), 1, QStringLiteral("PilotoA1"), 1},
                 {QStringLiteral("-3"), 1, QStringLiteral("PilotoA1"), 1},
                 {QStringLiteral("x"), 1, QStringLiteral("PilotoA1"), 1}};
    for (const Caso &c : casos) {
        w.ePag->setText(c.pagina);
        EXPECT_EQ(w.Pagina, c.mostrada) << c.pagina.toStdString();
        EXPECT_EQ(w.DatosMostrados().piloto, c.piloto) << c.pagina.toStdString();
        EXPECT_EQ(w.DatosMostrados().posicionGrupo, c.posicionGrupo) << c.pagina.toStdString();
    }
    // The last case left the window on page 1, so one step forward gives 2 and two steps back try
    // to pass the first page.
    w.SpeedButton2->click();
    EXPECT_EQ(w.Pagina, 2);
    EXPECT_EQ(w.ePag->text(), QStringLiteral("2"));
    EXPECT_EQ(w.DatosMostrados().piloto, QStringLiteral("PilotoB1"));
    w.SpeedButton3->click();
    w.SpeedButton3->click();
    EXPECT_EQ(w.Pagina, 1) << "never below the first";

    // Two a group: the pages are the four diplomas that print (A1 B1 A2 B2), the fourth one is the fifth result.
    w.ePag->setText(QStringLiteral("9"));
    // Lowering the limit while page 9 is shown has to pull both the page and its field back to 4.
    // The data follow the printed run, so page 4 is PilotoB2 with overall place 5, not the fourth
    // result.
    w.ENumeroDiplomas->setText(QStringLiteral("2"));
    EXPECT_EQ(w.ltotalPag->text(), QStringLiteral("4"));
    EXPECT_EQ(w.Pagina, 4);
    EXPECT_EQ(w.ePag->text(), QStringLiteral("4"));
    EXPECT_EQ(w.DatosMostrados().piloto, QStringLiteral("PilotoB2"));
    EXPECT_EQ(w.DatosMostrados().posicion, 5);
    w.SpeedButton2->click();
    EXPECT_EQ(w.Pagina, 4) << "never beyond the last page that prints";
    // Goes back to page 1 first, so that the check after printing can tell whether the preview
    // returns to PilotoA1 or stays on the last diploma printed.
    w.ePag->setText(QStringLiteral("1"));
    w.BtnImprimir->click();
    ASSERT_EQ(salida.pdfs.size(), 1);
    EXPECT_EQ(testsupport::LeerInfoPdf(salida.pdfs[0]).paginas, 4);
    EXPECT_TRUE(w.BtnImprimir->isEnabled());
    EXPECT_TRUE(w.lprint->isHidden());
    EXPECT_EQ(w.DatosMostrados().piloto, QStringLiteral("PilotoA1")) << "the preview comes back";
    // Not a number: every result of every group.
    w.ENumeroDiplomas->setText(QStringLiteral("todos"));
    EXPECT_EQ(w.ltotalPag->text(), QStringLiteral("9"));
    w.BtnImprimir->click();
    ASSERT_EQ(salida.pdfs.size(), 2);
    EXPECT_EQ(testsupport::LeerInfoPdf(salida.pdfs[1]).paginas, 9);

    // None a group: nothing to print, and the window says why.
    testsupport::ScriptedPrompt avisos;
    w.ENumeroDiplomas->setText(QStringLiteral("0"));
    EXPECT_EQ(w.ltotalPag->text(), QStringLiteral("0"));
    w.BtnImprimir->click();
    EXPECT_EQ(salida.pdfs.size(), 2);
    ASSERT_EQ(avisos.shown.size(), 1);
    EXPECT_TRUE(avisos.shown[0].text.contains(QStringLiteral("Páginas")));
}

// Without a layout the diplomas would be blank pages: the window says what to do and prints nothing; a layout
// path typed in the field is loaded first.
// The club certificate ships with the program and is the layout the window opens with: printing at once gives one
// diploma a driver, each with the race, the driver and the place.
TEST_F(ListaDiplomasTest, TheShippedCertificateIsOfferedAndPrints)
{
    const QString certificado = TFrmListDiploma::PlantillaIncluida(testsupport::ResourcesFolder());
    ASSERT_TRUE(certificado.endsWith(QStringLiteral("diplomas/certificado.kdp"))) << certificado.toStdString();
    // A folder without the certificate gives an empty path, not the name of a file that does not
    // exist.
    EXPECT_TRUE(TFrmListDiploma::PlantillaIncluida(salida.dir.path()).isEmpty());
    TFrmListDiploma::Opciones o;
    o.Salidas = &salida;
    o.plantilla = certificado;
    TFrmListDiploma w(nullptr, *datos, *prueba, resultados, inscripciones, o);
    EXPECT_EQ(w.EPlantilla->text(), certificado);
    // One diploma a group gives two pages, PilotoA1 and PilotoB1.
    w.ENumeroDiplomas->setText(QStringLiteral("1"));
    testsupport::ScriptedPrompt avisos;
    w.BtnImprimir->click();
    EXPECT_TRUE(avisos.shown.isEmpty());
    ASSERT_EQ(salida.pdfs.size(), 1);
    EXPECT_EQ(testsupport::LeerInfoPdf(salida.pdfs[0]).paginas, 2);
    const QStringList palabras = Palabras(salida.pdfs[0]);
    // Looks for words anywhere on the page, because the fields of this layout are not placed by
    // the fixture.
    for (const char *palabra : {"Gran", "PilotoA1", "1"})
        EXPECT_TRUE(palabras.contains(QString::fromUtf8(palabra))) << palabra << ": " << palabras.join(' ').toStdString();
}

TEST_F(ListaDiplomasTest, PrintingWithoutALayoutSaysHowToChooseOne)
{
    TFrmListDiploma::Opciones o;
    o.Salidas = &salida;
    // An empty name is what a cancelled dialog gives, so the window still has no layout.
    o.PedirFichero = [] { return QString(); };
    TFrmListDiploma w(nullptr, *datos, *prueba, resultados, inscripciones, o);
    testsupport::ScriptedPrompt avisos;
    w.BtnImprimir->click();
    EXPECT_TRUE(salida.pdfs.isEmpty());
    ASSERT_EQ(avisos.shown.size(), 1);
    EXPECT_EQ(avisos.shown[0].kind, platform::PromptKind::Warning);
    EXPECT_TRUE(avisos.shown[0].text.contains(QStringLiteral(".kdp"))) << avisos.shown[0].text.toStdString();
    EXPECT_TRUE(w.BtnImprimir->isEnabled());

    const QString fichero = salida.dir.file(QStringLiteral("plantilla.kdp"));
    manager::GuardarKdp(fichero, layout);
    // The path is only typed, with no click on SpeedButton1, so the print itself has to load it.
    // The message count staying at 1 shows that no second warning came.
    w.EPlantilla->setText(fichero);
    w.ENumeroDiplomas->setText(QStringLiteral("1"));
    w.BtnImprimir->click();
    EXPECT_EQ(avisos.shown.size(), 1);
    ASSERT_EQ(salida.pdfs.size(), 1);
    EXPECT_TRUE(Palabras(salida.pdfs[0]).contains(QStringLiteral("PilotoA1")));
    EXPECT_TRUE(Palabras(salida.pdfs[0], 1).contains(QStringLiteral("PilotoB1")));
}

}  // namespace
