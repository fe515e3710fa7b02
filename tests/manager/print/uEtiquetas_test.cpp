/*
 * Prints labels and heat sheets of small test races into an output that keeps the PDFs, then reads
 * the words and their positions back to check the layout. The label tests go through one helper
 * that builds a fresh printer object and a query for the race, so what differs between them is the
 * race data, the stage kind and the numbering. The last test prints through the race window's
 * results instead and compares the lanes stored in the database before and after each print.
 */
#include "uEtiquetas.h"

#include "ImpresionPrueba.h"
#include "ImpresionTestSupport.h"
#include "ResultadosPrueba.h"
#include "uManga.h"
#include "uOrdenSalida.h"
#include "uFrmConfirmaImpresionMangas.h"

#include <QRegularExpression>

namespace {

using manager::TEtiquetas;

// The output `salida` belongs to the fixture, so a test that prints more than once finds its
// newest PDF at the end of `salida.pdfs`.
class EtiquetasTest : public testsupport::ImpresionTest {
protected:
    // The labels of the race's heats in one PDF job.
    bool Imprimir(int pruebaId, int tipoEtapa = 0, int numeracion = 0)
    {
        TEtiquetas etiquetas(*datos);
        etiquetas.Circuito = QStringLiteral("Circuito Norte");
        etiquetas.Salidas = &salida;
        // Ordering by `i.dorsal` makes the labels follow the race numbers, which the page and row
        // checks rely on.
        return etiquetas.ImprimirEtiquetas(tipoEtapa, ConsultaMangas(pruebaId, QStringLiteral("i.dorsal")), numeracion);
    }
};

TEST_F(EtiquetasTest, FiftyLabelsFillOnePageOfFortyEightAndTwoOnTheNext)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    // Two heats of 25 make 50 labels: 48 on the first page and 49 and 50 on the second, so heats
    // share a page.
    Mangas(prueba->prueba_id, {25, 25});
    ASSERT_TRUE(Imprimir(prueba->prueba_id));
    ASSERT_EQ(salida.pdfs.size(), 1);
    EXPECT_EQ(testsupport::LeerInfoPdf(salida.pdfs[0]).paginas, 2);

    const auto palabras = testsupport::PalabrasPdf(salida.pdfs[0]);
    // Pages count from 0. A number that is not found gives -1, which fails the comparison instead
    // of reading the front of an empty list.
    auto pagina = [&](const QString &numero) {
        const auto p = testsupport::BuscarPalabras(palabras, numero);
        return p.empty() ? -1 : p.front().pagina;
    };
    EXPECT_EQ(pagina(QStringLiteral("1")), 0);
    EXPECT_EQ(pagina(QStringLiteral("48")), 0);
    EXPECT_EQ(pagina(QStringLiteral("49")), 1);
    EXPECT_EQ(pagina(QStringLiteral("50")), 1);
    // Row by row, six to a row: number 7 starts the second row, 33 mm below the first.
    const auto uno = testsupport::BuscarPalabras(palabras, QStringLiteral("1"));
    const auto siete = testsupport::BuscarPalabras(palabras, QStringLiteral("7"));
    ASSERT_FALSE(uno.empty());
    ASSERT_FALSE(siete.empty());
    EXPECT_NEAR(siete.front().y1 - uno.front().y1, TEtiquetas::Paso, 0.5);
    // The centres are compared, not the left edges, so the check does not depend on how wide each
    // digit is drawn.
    EXPECT_NEAR((siete.front().x1 + siete.front().x2) / 2, (uno.front().x1 + uno.front().x2) / 2, 0.5);
    // The circuit name is searched over both pages, so one hit per label gives 50.
    EXPECT_EQ(testsupport::BuscarPalabras(palabras, QStringLiteral("Circuito")).size(), 50u);
}

TEST_F(EtiquetasTest, ALongNameLosesItsEndUntilItFitsTheLabel)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    const QString largo = QStringLiteral("Maximilianoabcdefghijklmnopqrstuvwxyz Bartholomew-Montgomery");
    auto *e = Inscribir(prueba->prueba_id, PilotoCon(largo, QStringLiteral("Club")), 1, 1, 1);
    e->dorsal = 7;
    e->Grabar(db());
    ASSERT_TRUE(Imprimir(prueba->prueba_id));
    const auto palabras = testsupport::PalabrasPdf(salida.pdfs[0]);
    // Found by its beginning, because the place of the cut depends on the font's measurements and
    // is not known here.
    const auto nombre = std::find_if(palabras.begin(), palabras.end(),
                                     [](const auto &p) { return p.texto.startsWith(QLatin1String("Maximiliano")); });
    ASSERT_NE(nombre, palabras.end());
    EXPECT_LT(nombre->texto.size(), largo.size()) << "cut at its end";
    EXPECT_TRUE(largo.startsWith(nombre->texto));
    // The 0.3 allows for rounding in the measured word box.
    EXPECT_LE(nombre->x2 - nombre->x1, TEtiquetas::AnchoTexto + 0.3);
    // Centred on the label (10 mm margin, 30 mm wide).
    EXPECT_NEAR((nombre->x1 + nombre->x2) / 2, 25, 1.0);
}

// What each numbering prints, and the final's marks.
TEST_F(EtiquetasTest, TheNumberFollowsTheNumberingAndFinalsShowTheirLetter)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    // The last argument, 3, is what numbering 1 prints. The 2 before it shows as the letter B on a
    // final. The licence is given with blanks around it and looked up without them.
    auto *e = Inscribir(prueba->prueba_id, PilotoCon(QStringLiteral("Ana Ruiz"), QStringLiteral("C"), QStringLiteral(" LIC9 ")), 1, 2, 3);
    e->dorsal = 42;
    e->Grabar(db());
    // One print per row: numbering 0 gives the race number 42, numbering 1 the 3 from the entry,
    // and numbering 2 the licence, this time with stage kind 1, a final.
    struct Caso {
        int numeracion, tipo;
        QString numero;
        bool final;
    } casos[] = {{0, 0, QStringLiteral("42"), false}, {1, 0, QStringLiteral("3"), false}, {2, 1, QStringLiteral("LIC9"), true}};
    for (const Caso &c : casos) {
        ASSERT_TRUE(Imprimir(prueba->prueba_id, c.tipo, c.numeracion));
        // Each pass adds a PDF, so the one just printed is the last.
        const auto palabras = testsupport::PalabrasPdf(salida.pdfs.last());
        const auto numero = testsupport::BuscarPalabras(palabras, c.numero);
        ASSERT_FALSE(numero.empty()) << c.numeracion;
        // The height tells the label's main number from the same digits printed small elsewhere on
        // it.
        EXPECT_GT(numero.front().y2 - numero.front().y1, 15) << "the big number";
        EXPECT_EQ(testsupport::BuscarPalabras(palabras, QStringLiteral("F")).size(), c.final ? 1u : 0u);
        // A final's name follows its race number; the box holds the final's letter.
        EXPECT_EQ(testsupport::BuscarPalabras(palabras, QStringLiteral("-")).size(), c.final ? 1u : 0u);
        EXPECT_EQ(testsupport::BuscarPalabras(palabras, QStringLiteral("B")).size(), c.final ? 1u : 0u);
    }
}

TEST_F(EtiquetasTest, ABadQueryIsAnErrorAndPrintsNothing)
{
    TEtiquetas etiquetas(*datos);
    etiquetas.Salidas = &salida;
    // Neither the column nor the table exists, so the query itself fails. The error must reach the
    // caller before a PDF is handed to the output.
    EXPECT_THROW(etiquetas.ImprimirEtiquetas(0, {QStringLiteral("SELECT nada FROM ninguna"), {}}, 0), std::exception);
    EXPECT_TRUE(salida.pdfs.isEmpty());
}

// The sheets of a leg are printed on that leg's grid, the one its race file gives: the race's start order is applied
// to the leg's run first (in slot mode the lanes are stored and printed); on leg 1 the lanes are the slots.
TEST_F(EtiquetasTest, PrintingALegAppliesTheStartOrderFirst)
{
    // Slot mode is a global switch. The destructor turns it off even when a failed ASSERT leaves
    // the test early, so later tests do not run in slot mode.
    struct ModoSlot {
        ModoSlot() { manager::ModoSlotActivo = true; }
        ~ModoSlot() { manager::ModoSlotActivo = false; }
    } slot;
    auto prueba = Carrera(QStringLiteral("Open"));
    prueba->orden_salida_mangas = manager::SalidaRotacion;
    // Saved before the window is opened below, so that the race it loads already has the rotation
    // order.
    prueba->Grabar();
    auto entradas = Mangas(prueba->prueba_id, {4});
    // Reads the lanes from the database in the order of `entradas`, so the comparisons see what
    // was stored and not what the window holds in memory.
    auto pistas = [&] {
        QStringList l;
        for (auto *e : entradas)
            l << Valor(QStringLiteral("SELECT transponder FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"),
                       {{QStringLiteral(":i"), e->inscripcion_id}})
                     .toString();
        return l;
    };
    const QStringList antes = pistas();
    auto ventana = Ventana(prueba->prueba_id);
    manager::ResultadosPrueba &r = ventana->Resultados();
    ASSERT_FALSE(r.MangasEtapa[1].empty());
    manager::TManga *manga = r.MangasEtapa[1].front().get();
    // Run 2 is printed further down, so the heat needs at least two runs.
    ASSERT_GE(manga->Series.size(), 2u);
    manager::TEntornoListados entorno;
    entorno.Salidas = &salida;
    manager::TImpresionPrueba impresion(r, entorno);
    manager::TAjustesImpresion ajustes;
    ajustes.Salida = manager::SalidaPapel;
    ajustes.ImprimirTodo = true;

    ajustes.SerieImpresion = 1;
    ASSERT_TRUE(impresion.ImprimirMangas(manga, &ajustes));
    // The lanes must not start as 1 to 4, or the next check would pass without the print having
    // stored anything.
    EXPECT_NE(antes, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(pistas(), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}))
        << "leg 1: each in the lane of its slot";

    ajustes.SerieImpresion = 2;
    ASSERT_TRUE(impresion.ImprimirMangas(manga, &ajustes));
    QStringList despues = pistas();
    EXPECT_NE(despues, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}))
        << "turned from the slots";
    const QString hoja = salida.Paginas().join(QString());
    EXPECT_TRUE(hoja.contains(QStringLiteral("Pista")));
    // The first driver's line must end in the lane now stored for the first entry. `[^\n]*` keeps
    // the match on one line, so another driver's lane cannot satisfy it.
    EXPECT_TRUE(hoja.contains(QRegularExpression(QStringLiteral("Piloto 01[^\\n]*\\s") + despues[0] + QStringLiteral("\\s*\\n"))))
        << hoja.toStdString();
    // Sorted only after `despues[0]` has been used, since sorting loses which driver has which
    // lane. What remains shows that the four lanes are 1 to 4 without repeats.
    std::sort(despues.begin(), despues.end());
    EXPECT_EQ(despues, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}))
        << "one lane each";
}

}  // namespace
