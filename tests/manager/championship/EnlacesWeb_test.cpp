// The championship's results tree and the race pages it links: one name for each page, whoever wrote it.

#include "CampeonatoTestSupport.h"
#include "PaginasHtml.h"
#include "ResultadosPrueba.h"
#include "uFormCampeonato.h"
#include "uFrmPrueba.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTreeWidget>

using namespace manager;

namespace {

// A file that cannot be opened reads as a null string, which the tests below use to mean that
// there is no page.
QString LeerPaginaWeb(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Returns void because ASSERT_TRUE needs it; a failure leaves only this helper, and the calling
// test goes on.
void EscribirPaginaWeb(const QString &fichero, const QString &texto)
{
    QFile f(fichero);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.toUtf8());
}

class EnlacesWeb : public testsupport::ModeloCampeonato {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since Clase and datos are used right after it.
        ModeloCampeonato::SetUp();
        gt = Clase(QStringLiteral("GT"));
        // The web files are written only where the class has its folder.
        ASSERT_TRUE(QDir(datos->Carpeta()).mkpath(QStringLiteral("GT")));
    }
    // A run's results: the entries in their finishing order.
    void Resultados(const QList<int> &entradas, int tipo, int grupo, int serie)
    {
        // The place comes from the position in the list: {Bea, Ana} stores Bea as 1 and Ana as 2.
        for (int i = 0; i < entradas.size(); ++i)
            Resultado(entradas[i], tipo, grupo, serie, i + 1);
    }
    // Makes each item current in turn, level by level, as a user clicking through the tree would.
    // Children are read after their parent has been selected, so any that the selection adds are
    // visited too.
    static void SeleccionarTodo(QTreeWidget *arbol)
    {
        QList<QTreeWidgetItem *> pendientes;
        for (int i = 0; i < arbol->topLevelItemCount(); ++i)
            pendientes << arbol->topLevelItem(i);
        while (!pendientes.isEmpty()) {
            QTreeWidgetItem *item = pendientes.takeFirst();
            arbol->setCurrentItem(item);
            for (int i = 0; i < item->childCount(); ++i)
                pendientes << item->child(i);
        }
    }
    int gt = 0;
};

// Results typed into the manager, one run raced by the timing program: every page the tree links is there, and the
// timing program's page stays as it wrote it.
TEST_F(EnlacesWeb, EveryPageTheResultsTreeLinksIsThere)
{
    // The heat always has two runs, so its pages carry a run number. A final of one run is linked
    // as Final_A.html, while a final of two gets Final_A.Serie.1.html and Final_A.Serie.2.html.
    const struct {
        const char *nombre;
        int seriesFinal;
        QStringList paginasSerie;
    } casos[] = {
        {"one final run", 1, {"Copa/Manga_A.Serie.1.html", "Copa/Manga_A.Serie.2.html", "Copa/Final_A.html"}},
        {"finals of two runs", 2,
         {"Copa/Manga_A.Serie.1.html", "Copa/Manga_A.Serie.2.html", "Copa/Final_A.Serie.1.html", "Copa/Final_A.Serie.2.html"}},
    };
    for (const auto &caso : casos) {
        TCampeonato c;
        c.clase_id = gt;
        c.nombre = QString::fromLatin1(caso.nombre);
        c.num_pruebas = 3;
        c.num_series_por_manga = 2;
        c.series_final = caso.seriesFinal;
        c.series_final_puntuan = 1;
        Grabar(c);
        TPrueba p(*datos, &c);
        p.nombre = QStringLiteral("Copa");
        p.Grabar();
        QList<int> entradas;
        // Both cases share one database, so the number of final runs is added to the names: Ana1
        // and Bea1, then Ana2 and Bea2.
        for (const char *piloto : {"Ana", "Bea"})
            entradas << Inscripcion(p.prueba_id, Piloto(QString::fromLatin1(piloto) + QString::number(caso.seriesFinal)));
        for (int serie = 1; serie <= 2; ++serie)
            Resultados(entradas, 0, 1, serie);
        // Places the entries in final 1, with the same number for dorsal and position: Ana 1, Bea
        // 2.
        for (int i = 0; i < entradas.size(); ++i)
            platform::SqlExec(db(),
                              QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final, dorsal, "
                                             "posicion, serie) VALUES (:i, :p, 1, :d, :d, 0)"),
                              {{QStringLiteral(":i"), entradas[i]}, {QStringLiteral(":p"), p.prueba_id}, {QStringLiteral(":d"), i + 1}});
        // The final finishes the other way round from the heats, with Bea ahead of Ana.
        for (int serie = 1; serie <= caso.seriesFinal; ++serie)
            Resultados({entradas[1], entradas[0]}, 1, 1, serie);
        // The timing program raced heat A's second run and wrote its page.
        const QString carpetaPrueba = p.Carpeta();
        // The timing program's page is put in place before the manager opens the race, so the
        // folder has to be made here.
        ASSERT_TRUE(QDir().mkpath(carpetaPrueba));
        const QString paginaCronometro = QStringLiteral("<html>\n<head><meta name=ProgId content=\"Kolvar.Clasification\"/>"
                                                        "</head><body>laps and all</body></html>");
        EscribirPaginaWeb(QDir(carpetaPrueba).filePath(QStringLiteral("Manga_A.Serie.2.html")), paginaCronometro);

        {
            // Declared before the window that receives its address. The block closes the window
            // before the championship is published.
            TServiciosPrueba servicios;
            TFrmPrueba ventana(*datos, p.prueba_id, &servicios);
            SeleccionarTodo(ventana.TVCarreras);
        }
        // Published as "Web ..." does it: the standings, the tree and the rest of the site.
        TFrmCampeonato campeonato(*datos);
        ASSERT_TRUE(campeonato.Abrir(c.campeonato_id));
        campeonato.BtnKLVLiveResultClick();
        const QDir carpeta(campeonato.CarpetaCampeonato());
        const QString arbol = LeerPaginaWeb(carpeta.filePath(QStringLiteral("carreras.js")));
        ASSERT_FALSE(arbol.isEmpty()) << caso.nombre;

        QStringList enlaces, paginasSerie;
        // Matches both kinds of tree entry: gLnk with two quoted arguments before the address,
        // gFld with one. Group 1 is that prefix and tells them apart; group 2 is the address, for
        // example Copa/Final_A.html.
        static const QRegularExpression destino(QStringLiteral("(gLnk\\(\"[^\"]*\", \"[^\"]*\",|gFld\\(\"[^\"]*\", )\"([^\"]*\\.html)\""));
        for (auto m = destino.globalMatch(arbol); m.hasNext();) {
            const auto encontrado = m.next();
            enlaces << encontrado.captured(2);
            // Only gLnk entries are the run pages compared, in order, with the case's list; gFld
            // addresses are just checked to exist.
            if (encontrado.captured(1).startsWith(QLatin1String("gLnk")))
                paginasSerie << encontrado.captured(2);
        }
        EXPECT_EQ(paginasSerie, caso.paginasSerie) << caso.nombre;
        // Links are relative to the championship's folder, so they are resolved from there.
        for (const QString &enlace : enlaces)
            EXPECT_TRUE(QFile::exists(carpeta.filePath(enlace))) << caso.nombre << ": " << enlace.toStdString();
        // The whole text is compared: selecting every run and publishing must both have left this
        // page alone.
        EXPECT_EQ(LeerPaginaWeb(QDir(carpetaPrueba).filePath(QStringLiteral("Manga_A.Serie.2.html"))), paginaCronometro) << caso.nombre;
        // The pages named by their titles are still written.
        EXPECT_TRUE(QFile::exists(QDir(carpetaPrueba).filePath(QStringLiteral("Manga A - Serie 1.html")))) << caso.nombre;
    }
}

// The run's page under its race file's name: written when missing or when this program wrote it, never over the
// timing program's page, never for a closed race.
TEST_F(EnlacesWeb, TheRunPageUnderItsFileNameLeavesTheTimingProgramsPage)
{
    TCampeonato c;
    c.clase_id = gt;
    Grabar(c);
    TPrueba p(*datos, &c);
    p.nombre = QStringLiteral("Copa");
    p.Grabar();
    // One row is enough: the left alignment given to Piloto produces the exact Ana cell looked for
    // below.
    TablaDetalle tabla;
    AnadirColumna(tabla, QStringLiteral("Pos"), Qt::AlignRight, 40);
    AnadirColumna(tabla, QStringLiteral("Piloto"), Qt::AlignLeft, 100);
    tabla.Filas.push_back({{QStringLiteral("1"), QStringLiteral("Ana")}});
    // The page takes the base name of the race file and goes in the race's own folder; the
    // /anywhere part of the path passed below plays no role.
    const QString pagina = QDir(p.Carpeta()).filePath(QStringLiteral("Final_A.html"));
    const QString cronometro = QStringLiteral("<html>\n<head><meta name=ProgId content=\"Kolvar.Clasification\"/></head></html>");
    // The ProgId in the existing page decides who wrote it. The manager's own page is replaced,
    // the timing program's is kept unless the run was corrected, and a closed race gets no page
    // even when none exists.
    const struct {
        const char *nombre;
        QString antes;  // null: no page yet
        bool cerrada;
        bool escrita;
    } casos[] = {
        {"no page", {}, false, true},
        {"this program's page", QStringLiteral("<html>\r\n<head>\r\n<meta name=ProgId content=\"Kolvar.Championship.Manager\"/>\r\nold"),
         false, true},
        {"the timing program's page", cronometro, false, false},
        {"closed race", {}, true, false},
        {"the timing program's page of a corrected run", cronometro, false, true},
    };
    for (const auto &caso : casos) {
        // Each case starts without a page, so nothing written by the case before can affect it.
        QFile::remove(pagina);
        if (!caso.antes.isNull()) {
            ASSERT_TRUE(QDir().mkpath(p.Carpeta()));
            EscribirPaginaWeb(pagina, caso.antes);
        }
        p.cerrada = caso.cerrada;
        // Taken from the case's name: only a name containing "corrected" sets the flag, so
        // renaming that case would change what it tests.
        const bool corregida = QByteArray(caso.nombre).contains("corrected");
        const QString escrita = ExportarPaginaSerie(p, QStringLiteral("/anywhere/Final_A.rcf"), QStringLiteral("Final A"),
                                                    QStringLiteral("Final A"), tabla, corregida);
        // The return value is the path written, or an empty string when the page was left alone.
        EXPECT_EQ(escrita, caso.escrita ? pagina : QString()) << caso.nombre;
        // When nothing is to be written, the text must equal the earlier page, or be empty if
        // there was none.
        const QString html = LeerPaginaWeb(pagina);
        if (caso.escrita)
            EXPECT_TRUE(html.contains(QStringLiteral("<td align=\"left\">Ana</td>"))) << caso.nombre;
        else
            EXPECT_EQ(html, caso.antes.isNull() ? QString() : caso.antes) << caso.nombre;
    }
}

}  // namespace
