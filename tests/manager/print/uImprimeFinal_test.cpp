/*
 * Prints the finals of a small race and checks the text that comes out, on paper through a PDF and
 * as a page through an HTML file. The fixture stores five drivers in two finals, supplies the
 * query that lists them and prepares a listing whose output is captured instead of shown. The
 * tests then vary the arguments of Imprimir: the run, the first race number, the classification,
 * the frequencies and the ladder names. The finals have to be stored before the query runs, since
 * the rows come from the database.
 */
#include "ImpresionTestSupport.h"
#include "uImprimeFinal.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using manager::TListadoFinales;

class ImprimeFinalTest : public testsupport::ImpresionTest {
protected:
    // Finals A (3 drivers) and B (2), regrouped in run `serie` (from 0).
    QList<manager::TInscripcion *> Finales(int pruebaId, int serie)
    {
        // One heat of five drivers supplies the entries; the first three go to final 1 and the
        // other two to final 2. The last argument runs from 1 to 5 across both finals and does not
        // start again at the second.
        auto entradas = Mangas(pruebaId, {5});
        const int finales[] = {1, 1, 1, 2, 2};
        for (int i = 0; i < 5; ++i)
            entradas[i]->InsertarFinal(db(), finales[i], serie, i + 1);
        return entradas;
    }
    // The final's number is returned under the name manga. Ordering by final and then by dorsal
    // keeps the rows of one final together, and the join leaves out entries that have no final.
    static platform::SqlStatement Consulta(int pruebaId)
    {
        return {QStringLiteral("SELECT p.nombre, p.nick, p.club, p.licencia, i.frecuencia, i.transponder, f.final as manga, "
                               "i.dorsal, f.dorsal as numero, i.inscripcion_id FROM INSCRIPCION_PRUEBA i, inscripcion_final f, "
                               "PILOTO p WHERE i.inscripcion_id=f.inscripcion_id and i.prueba_id=:p and "
                               "i.piloto_id=p.piloto_id ORDER BY f.final, f.dorsal"),
                {{QStringLiteral(":p"), pruebaId}}};
    }
    std::unique_ptr<TListadoFinales> Listado(int salidaHoja = manager::SalidaPapel)
    {
        auto l = std::make_unique<TListadoFinales>(*datos);
        l->Salidas = &salida;
        l->Salida = salidaHoja;
        l->Cabecera1 = QStringLiteral("Kolvar Manager 1.0");
        l->Cabecera2 = QStringLiteral("Circuito del Norte");
        l->Titulo = QStringLiteral("Liga: Open");
        // The PDF printer is the sole target, so a paper listing does not depend on the printers
        // of the machine.
        l->Motor().SetTargets({platform::TMWPrintObject::EntradaPdf()});
        return l;
    }
};

TEST_F(ImprimeFinalTest, RegroupedFinalsNameTheirRunOnPaperAndInThePage)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    // Runs count from 0 in the data and from 1 in print, so the stored 1 has to appear as "Serie
    // 2".
    Finales(prueba->prueba_id, 1);
    for (const int hoja : {manager::SalidaPapel, manager::SalidaHtml}) {
        auto l = Listado(hoja);
        ASSERT_TRUE(l->Imprimir(QStringLiteral("Final %s"), Consulta(prueba->prueba_id), true, 1, 1, 0, nullptr, 0, false,
                                true));
        QString texto;
        if (hoja == manager::SalidaPapel)
            texto = salida.Paginas().join(QString());
        else {
            // If no page was opened, value(0) is an empty name, the open fails and the test stops
            // here.
            QFile f(salida.abiertas.value(0));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            texto = QString::fromUtf8(f.readAll());
        }
        EXPECT_TRUE(texto.contains(QStringLiteral("Final A - Serie 2"))) << hoja;
        EXPECT_TRUE(texto.contains(QStringLiteral("Final B - Serie 2"))) << hoja;
        EXPECT_TRUE(texto.contains(QStringLiteral("RACE #1"))) << hoja;
        EXPECT_TRUE(texto.contains(QStringLiteral("RACE #2"))) << hoja;
    }
    // The circuit heads every page.
    auto l = Listado();
    ASSERT_TRUE(l->Imprimir(QStringLiteral("Final %s"), Consulta(prueba->prueba_id), false, 0, 5, 0, nullptr, 0, false, true));
    const QString pagina = salida.Paginas().value(0);
    EXPECT_TRUE(pagina.contains(QStringLiteral("Circuito del Norte")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("RACE #5")) && pagina.contains(QStringLiteral("RACE #6")))
        << "numbered from the first race number";
    // The finals are still stored under run 1; it is the false argument of this print that drops
    // the run from the label.
    EXPECT_FALSE(pagina.contains(QStringLiteral("Serie")));
}

// Every head prints, whatever the classification and the frequencies; a driver without a qualifying result shows
// "---", and without a classification the result cells stay empty.
TEST_F(ImprimeFinalTest, FinalsPrintEveryColumnHead)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = Finales(prueba->prueba_id, 0);
    manager::TListaClasificacion clasificacion;
    // Only the first driver has a result. His row must show the best figures, 7 and 14.250, and
    // not the totals 20 and 300.
    Anadir(clasificacion, *entradas[0], 20, 300, 7, 14.25);
    auto l = Listado();
    ASSERT_TRUE(l->Imprimir(QStringLiteral("Final %s"), Consulta(prueba->prueba_id), false, 0, 1, 1, &clasificacion, 0,
                            false, false));
    const QString pagina = salida.Paginas().value(0);
    EXPECT_TRUE(pagina.contains(QRegularExpression(QStringLiteral("Num\\s+Piloto\\s+V.Mejor\\s+T.Mejor\\s+Frecuencia\\s+Transponder"))))
        << pagina.toStdString();
    EXPECT_TRUE(pagina.contains(QStringLiteral("Mejor Clasificación")));
    // The transponder follows the time directly: with frequencies off the column keeps its head
    // but its cell is empty.
    EXPECT_TRUE(pagina.contains(QRegularExpression(QStringLiteral("1\\s+Piloto 01\\s+7\\s+14.250\\s+1001"))));
    EXPECT_TRUE(pagina.contains(QRegularExpression(QStringLiteral("2\\s+Piloto 02\\s+---\\s+---\\s+1002"))));
    EXPECT_FALSE(pagina.contains(QStringLiteral("27001"))) << "frequencies off";

    auto sin = Listado();
    ASSERT_TRUE(sin->Imprimir(QStringLiteral("Final %s"), Consulta(prueba->prueba_id), false, 0, 1, 0, nullptr, 0, false, true));
    const QString otra = salida.Paginas().value(0);
    EXPECT_TRUE(otra.contains(QRegularExpression(QStringLiteral("Num\\s+Piloto\\s+Vueltas\\s+T.Total\\s+Frecuencia"))));
    // With no classification the driver's name is followed directly by the frequency, without
    // "---" between them.
    EXPECT_TRUE(otra.contains(QRegularExpression(QStringLiteral("1\\s+Piloto 01\\s+27001\\s+1001"))));
    EXPECT_FALSE(otra.contains(QStringLiteral("---")));
}

TEST_F(ImprimeFinalTest, LadderNamesLabelTheFinalsOfASemifinalsLadder)
{
    auto prueba = Carrera(QStringLiteral("Escalera"));
    Finales(prueba->prueba_id, 0);
    auto l = Listado();
    ASSERT_TRUE(l->Imprimir(QStringLiteral("Final %s"), Consulta(prueba->prueba_id), false, 0, 1, 0, nullptr, 2, true, true));
    const QString pagina = salida.Paginas().value(0);
    EXPECT_TRUE(pagina.contains(QStringLiteral("RACE #1 - Final")));
    // The pattern "Final %s" would have made this "Final B", so the label can only come from the
    // ladder.
    EXPECT_TRUE(pagina.contains(QStringLiteral("RACE #2 - Semifinal A")));
}

}  // namespace
