#include "ImpresionPrueba.h"
#include "ImpresionTestSupport.h"
#include "uFrmConfirmaImpresionMangas.h"
#include "WebCampeonato.h"
#include "OutputLanguage.h"
#include "WindowTexts.h"
#include "uDatosUtil.h"
#include "uInformePiloto.h"
#include "uOrdenSalida.h"
#include "TextFile.h"

#include <QAction>
#include <QDir>
#include <QScopeGuard>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

namespace {

QString LeerPaginaEscrita(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

using manager::TFrmConfirmaImpresionMangas;
using manager::TFrmPrueba;

using testsupport::ServiciosImpresion;

class ImpresionPruebaTest : public testsupport::ImpresionTest {
protected:
    ImpresionPruebaTest() : impresion(salida) {}
    std::unique_ptr<TFrmPrueba> VentanaImpresion(int pruebaId)
    {
        return std::make_unique<TFrmPrueba>(*datos, pruebaId, &impresion);
    }
    static QTreeWidgetItem *Nodo(QTreeWidget *arbol, const QString &texto)
    {
        const auto items = arbol->findItems(texto, Qt::MatchStartsWith | Qt::MatchRecursive);
        return items.isEmpty() ? nullptr : items.first();
    }
    // The window of race "Open" with heats A (3 entries) and B (2), heat B selected; null when it has no heat B.
    std::unique_ptr<TFrmPrueba> VentanaEnMangaB(std::unique_ptr<manager::TPrueba> &prueba)
    {
        prueba = Carrera(QStringLiteral("Open"));
        Mangas(prueba->prueba_id, {3, 2});
        auto ventana = VentanaImpresion(prueba->prueba_id);
        QTreeWidgetItem *mangaB = Nodo(ventana->TVCarreras, QStringLiteral("Manga B"));
        if (!mangaB)
            return nullptr;
        ventana->TVCarreras->setCurrentItem(mangaB);
        return ventana;
    }
    // The text of the page the last print opened; empty, with a failure, when none was opened or it cannot be read.
    QString PaginaAbierta() const
    {
        if (salida.abiertas.size() != 1) {
            ADD_FAILURE() << salida.abiertas.size() << " pages opened";
            return {};
        }
        QFile pagina(salida.abiertas[0]);
        if (!pagina.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "cannot read " << pagina.fileName().toStdString();
            return {};
        }
        return QString::fromUtf8(pagina.readAll());
    }
    ServiciosImpresion impresion;
};

TEST_F(ImpresionPruebaTest, ImprimirIsEnabledOnlyWithThePrintingService)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    TFrmPrueba sin(*datos, prueba->prueba_id, &servicios);
    sin.ActualizarEstadoComandos();
    EXPECT_FALSE(sin.BtnImprimir->isEnabled());
    auto con = VentanaImpresion(prueba->prueba_id);
    con->ActualizarEstadoComandos();
    EXPECT_TRUE(con->BtnImprimir->isEnabled());
}

// A heat selected: the options dialog, then that heat's sheet or all of them.
TEST_F(ImpresionPruebaTest, AHeatPrintsItsSheetAfterTheOptionsDialog)
{
    std::unique_ptr<manager::TPrueba> prueba;
    auto ventana = VentanaEnMangaB(prueba);
    ASSERT_TRUE(ventana);
    QTreeWidgetItem *mangaB = ventana->TVCarreras->currentItem();
    const QString titulo = ventana->PanelTituloManga->text();

    impresion.responder = [](TFrmConfirmaImpresionMangas &d) {
        d.rbActual->setChecked(true);
        d.ChkImprimirFrecuencias->setChecked(true);
        d.Button1->click();
        return true;
    };
    ventana->BtnImprimir->trigger();
    EXPECT_EQ(impresion.dialogos, 1);
    EXPECT_TRUE(impresion.resultado);
    EXPECT_TRUE(impresion.visto.todoActivo) << "a heat was given";
    EXPECT_FALSE(impresion.visto.etiquetasActivas) << "labels are not printed here";
    EXPECT_EQ(impresion.visto.series, 3) << "the heat's runs";
    EXPECT_EQ(impresion.visto.serie, 1);
    ASSERT_EQ(salida.pdfs.size(), 1);
    const QString texto = salida.Paginas().join(QString());
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("\\n\\s+Open - Serie 1\\n")))) << "no championship: the race alone";
    EXPECT_TRUE(texto.contains(QStringLiteral("RACE #1 - Manga B")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Manga A")));
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("\\n\\s*1\\s+Piloto 04\\s+27004\\s+1004"))))
        << "numbered within the heat";
    // The window shows what it showed before.
    EXPECT_EQ(ventana->TVCarreras->currentItem(), mangaB);
    EXPECT_EQ(ventana->PanelTituloManga->text(), titulo);
    EXPECT_TRUE(ventana->isEnabled());

    // All heats, from race number 10, in descending order, as an HTML page.
    impresion.responder = [](TFrmConfirmaImpresionMangas &d) {
        d.rbTodas->setChecked(true);
        d.CBOrden->setCurrentIndex(1);
        d.ERaceNumber->setText(QStringLiteral("10"));
        d.BtnHTML->click();
        return true;
    };
    ventana->BtnImprimir->trigger();
    const QString html = PaginaAbierta();
    ASSERT_FALSE(html.isEmpty());
    const qsizetype b = html.indexOf(QStringLiteral("RACE #10</b></font> - Manga B"));
    const qsizetype a = html.indexOf(QStringLiteral("RACE #11</b></font> - Manga A"));
    EXPECT_TRUE(b >= 0 && a > b) << html.toStdString();

    // Cancel prints nothing.
    impresion.responder = {};
    ventana->BtnImprimir->trigger();
    EXPECT_EQ(salida.pdfs.size(), 1);
    EXPECT_EQ(salida.abiertas.size(), 1);
}

// The race window reloads its tree while the options dialog or the preview is open (another command, a message from
// the timing program): the heat is looked up again, a heat that went prints nothing, and the heat shown before is
// shown again.
TEST_F(ImpresionPruebaTest, AHeatReloadedWhileTheDialogIsOpenPrintsAsItIsNow)
{
    const struct {
        const char *caso;
        bool enVistaPrevia, quitarManga;
    } casos[] = {{"tree reloaded in the dialog", false, false},
                 {"heat removed in the dialog", false, true},
                 {"tree reloaded in the preview", true, false}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        salida.pdfs.clear();
        testsupport::ScriptedPrompt mensajes;
        std::unique_ptr<manager::TPrueba> prueba;
        auto ventana = VentanaEnMangaB(prueba);
        ASSERT_TRUE(ventana);

        auto recargar = [&] {
            if (c.quitarManga)
                platform::SqlExec(db(), QStringLiteral("UPDATE inscripcion_manga SET manga=1 WHERE manga=2 AND inscripcion_id "
                                                       "IN (SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p)"),
                                  {{QStringLiteral(":p"), prueba->prueba_id}});
            ventana->CargarInscripciones();
        };
        salida.mientrasSeMuestra = c.enVistaPrevia ? std::function<void()>(recargar) : nullptr;
        impresion.responder = [&](TFrmConfirmaImpresionMangas &d) {
            if (!c.enVistaPrevia)
                recargar();
            d.rbActual->setChecked(true);
            d.Button1->click();
            return true;
        };
        ventana->BtnImprimir->trigger();
        EXPECT_TRUE(ventana->isEnabled());
        if (c.quitarManga) {
            EXPECT_FALSE(impresion.resultado);
            EXPECT_TRUE(salida.pdfs.isEmpty());
            ASSERT_EQ(mensajes.shown.size(), 1);
            EXPECT_EQ(mensajes.shown[0].text, QStringLiteral("La manga ya no existe"));
            EXPECT_FALSE(Nodo(ventana->TVCarreras, QStringLiteral("Manga B")));
        } else {
            EXPECT_TRUE(impresion.resultado);
            EXPECT_TRUE(mensajes.shown.isEmpty());
            ASSERT_EQ(salida.pdfs.size(), 1);
            const QString texto = salida.Paginas().join(QString());
            EXPECT_TRUE(texto.contains(QStringLiteral("RACE #1 - Manga B")));
            EXPECT_FALSE(texto.contains(QStringLiteral("Manga A")));
            QTreeWidgetItem *actual = ventana->TVCarreras->currentItem();
            ASSERT_TRUE(actual);
            EXPECT_TRUE(actual->text(0).startsWith(QStringLiteral("Manga B"))) << "the heat stays selected";
        }
    }
    salida.mientrasSeMuestra = nullptr;
}

// A run selected: its result as a landscape report with the qualifying TOP 10.
TEST_F(ImpresionPruebaTest, ARunPrintsItsResultAsAReport)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    auto entradas = Mangas(prueba->prueba_id, {2});
    Resultado(entradas[0]->inscripcion_id, 0, 1, 1, 1, 12);
    Resultado(entradas[1]->inscripcion_id, 0, 1, 1, 2, 11);
    auto ventana = VentanaImpresion(prueba->prueba_id);
    QTreeWidgetItem *manga = Nodo(ventana->TVCarreras, QStringLiteral("Manga A"));
    ASSERT_TRUE(manga);
    ventana->TVCarreras->setCurrentItem(manga->child(0));
    ASSERT_EQ(ventana->PanelTituloManga->text(), QStringLiteral("Manga A - Serie 1"));
    ventana->BtnImprimir->trigger();
    EXPECT_EQ(impresion.dialogos, 0);
    ASSERT_EQ(salida.pdfs.size(), 1);
    const testsupport::InfoPdf info = testsupport::LeerInfoPdf(salida.pdfs.last());
    EXPECT_GT(info.ancho, info.alto) << "landscape";
    const QString texto = salida.Paginas().join(QString());
    EXPECT_TRUE(texto.contains(QStringLiteral("Manga A")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Serie 1")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Piloto 01")));
    EXPECT_TRUE(texto.contains(QStringLiteral("TOP 10")));
}

// "&Finales" of the main menu: the sheets from the first final of group 0 (the race's finals, or the first group of
// regrouped ones) after the options dialog; a race without finals says so and prints nothing.
TEST_F(ImpresionPruebaTest, TheFinalsListPrintsFromTheFirstFinalOfTheFirstGroup)
{
    manager::TEntornoListados entorno;
    entorno.Cabecera1 = QStringLiteral("Kolvar Manager 1.0");
    entorno.Salidas = &salida;
    int dialogos = 0;
    const auto imprimir = [&](TFrmPrueba &ventana) {
        manager::TImpresionPrueba impresion(ventana.Resultados(), entorno);
        impresion.MostrarDialogo = [&](TFrmConfirmaImpresionMangas &d) {
            ++dialogos;
            d.Button1->click();
            return true;
        };
        return impresion.ImprimirPrimeraFinal();
    };
    int n = 0;
    for (const bool reagrupadas : {false, true}) {
        SCOPED_TRACE(reagrupadas);
        auto prueba = Carrera(QStringLiteral("Open %1").arg(++n));
        prueba->finales_reagrupadas = reagrupadas;
        prueba->series_final = reagrupadas ? 2 : 1;
        prueba->Grabar();
        const auto entradas = Mangas(prueba->prueba_id, {2, 2}, QStringLiteral("P%1").arg(n));
        for (int i = 0; i < 4; ++i) {
            entradas[i]->final = i / 2 + 1;
            entradas[i]->Grabar(db());
            entradas[i]->InsertarFinal(db(), i / 2 + 1, 0, i % 2 + 1);
        }
        auto ventana = VentanaImpresion(prueba->prueba_id);
        dialogos = 0;
        testsupport::ScriptedPrompt mensajes;
        EXPECT_TRUE(imprimir(*ventana));
        EXPECT_TRUE(mensajes.shown.isEmpty());
        EXPECT_EQ(dialogos, 1);
        ASSERT_EQ(salida.pdfs.size(), n);
        const QString texto = salida.Paginas().join(QString());
        // Every final of the group, the last first as the dialog orders finals.
        EXPECT_TRUE(texto.contains(QStringLiteral("RACE #1 - Final B"))) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QStringLiteral("RACE #2 - Final A")));
        EXPECT_TRUE(texto.contains(QStringLiteral("P%1 01").arg(n)));
    }

    auto sin = Carrera(QStringLiteral("Sin finales"));
    Mangas(sin->prueba_id, {2}, QStringLiteral("S"));
    auto ventana = VentanaImpresion(sin->prueba_id);
    dialogos = 0;
    testsupport::ScriptedPrompt mensajes;
    EXPECT_FALSE(imprimir(*ventana));
    ASSERT_EQ(mensajes.shown.size(), 1);
    EXPECT_EQ(mensajes.shown[0].text, QStringLiteral("No hay finales creadas"));
    EXPECT_EQ(dialogos, 0);
    EXPECT_EQ(salida.pdfs.size(), 2);
}

// A classification without results warns and prints nothing; with results it prints the list.
TEST_F(ImpresionPruebaTest, AnEmptyClassificationSaysThereAreNoResults)
{
    testsupport::ScriptedPrompt mensajes;
    auto prueba = Carrera(QStringLiteral("Open"));
    auto ventana = VentanaImpresion(prueba->prueba_id);
    QTreeWidgetItem *finales = Nodo(ventana->TVCarreras, QStringLiteral("Finales"));
    ASSERT_TRUE(finales);
    ventana->TVCarreras->setCurrentItem(finales);
    ventana->BtnImprimir->trigger();
    ASSERT_EQ(mensajes.shown.size(), 1);
    EXPECT_EQ(mensajes.shown[0].text, QStringLiteral("No hay resultados"));
    EXPECT_TRUE(salida.pdfs.isEmpty());

    auto otra = Carrera(QStringLiteral("Con resultados"));
    auto entradas = Mangas(otra->prueba_id, {2});
    Resultado(entradas[0]->inscripcion_id, 0, 1, 1, 1, 12);
    auto v = VentanaImpresion(otra->prueba_id);
    QTreeWidgetItem *clasificacion = Nodo(v->TVCarreras, QStringLiteral("Mangas Clasificatorias"));
    ASSERT_TRUE(clasificacion);
    v->TVCarreras->setCurrentItem(clasificacion);
    v->BtnImprimir->trigger();
    ASSERT_EQ(salida.pdfs.size(), 1);
    const QString texto = salida.Paginas().join(QString());
    EXPECT_TRUE(texto.contains(QStringLiteral("Piloto 01")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Con resultados")));
    EXPECT_FALSE(texto.contains(QStringLiteral("TOP 10")));
}

}  // namespace

// Names with placeholders, quotes and colons reach the sheet as they are.
TEST_F(ImpresionPruebaTest, HeatSheetsOfRacesAndDriversWithOddNames)
{
    const QString raro = QStringLiteral("%1 O'Neil: :p");
    auto prueba = Carrera(QStringLiteral("Open ") + raro);
    Mangas(prueba->prueba_id, {2, 1});
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre=nombre || :n"), {{QStringLiteral(":n"), QString(QStringLiteral(" ") + raro)}});
    auto ventana = VentanaImpresion(prueba->prueba_id);
    ventana->TVCarreras->setCurrentItem(Nodo(ventana->TVCarreras, QStringLiteral("Manga A")));
    impresion.responder = [](TFrmConfirmaImpresionMangas &d) {
        d.rbTodas->setChecked(true);
        d.BtnHTML->click();
        return true;
    };
    ventana->BtnImprimir->trigger();
    const QString html = PaginaAbierta().replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    ASSERT_FALSE(html.isEmpty());
    EXPECT_EQ(html.count(QRegularExpression(QStringLiteral("Piloto \\d+ %1 O'Neil: :p"))), 3) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Open %1 O'Neil: :p")));
    EXPECT_TRUE(html.contains(QStringLiteral("Manga A")));
    EXPECT_TRUE(html.contains(QStringLiteral("Manga B")));
}

// Each built-in language: the pages, printed reports and results JSON of a run and of the heats' classification,
// the heat's sheet, the standings' note and the driver history's heads speak only that language (no column title,
// page number, heading or count of laps left in Spanish or English), and printed dates follow the language, never
// naming an English month.
TEST_F(ImpresionPruebaTest, EveryOutputSpeaksTheLanguageShown)
{
    auto prueba = Carrera(QStringLiteral("Open"));
    prueba->fecha = QDateTime(QDate(2026, 12, 18), QTime(0, 0));
    prueba->Grabar();
    auto entradas = Mangas(prueba->prueba_id, {3}, QStringLiteral("Driver"));
    Resultado(entradas[0]->inscripcion_id, 0, 1, 1, 1, 12);
    Resultado(entradas[1]->inscripcion_id, 0, 1, 1, 2, 11);
    Resultado(entradas[2]->inscripcion_id, 0, 1, 1, 3, 10);
    auto ventana = VentanaImpresion(prueba->prueba_id);
    QTreeWidgetItem *manga = Nodo(ventana->TVCarreras, QStringLiteral("Manga A"));
    ASSERT_TRUE(manga);
    QTreeWidgetItem *serie = manga->child(0);
    manager::ResultadosPrueba &r = ventana->Resultados();
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    const QDate hoy = QDate::currentDate();
    for (const QString &idioma : QStringList{QStringLiteral("es")} + testsupport::BuiltInLanguages()) {
        SCOPED_TRACE(idioma.toStdString());
        ASSERT_TRUE(platform::SetLanguage(idioma) || idioma == QLatin1String("es"));
        for (const QString &f : QDir(prueba->Carpeta()).entryList({QStringLiteral("*.html"), QStringLiteral("*.json")}, QDir::Files))
            QFile::remove(QDir(prueba->Carpeta()).filePath(f));
        QStringList salidas;
        // The classification of the heats, then the run: each shown writes its page, and each is printed.
        r.Seleccionar(r.NodoDeLista(&r.ClasificacionMangas));
        ventana->BtnImprimir->trigger();
        salidas << salida.Paginas().join(QLatin1Char('\n'));
        ventana->TVCarreras->setCurrentItem(nullptr);
        ventana->TVCarreras->setCurrentItem(serie);
        ventana->BtnImprimir->trigger();
        salidas << salida.Paginas().join(QLatin1Char('\n'));
        // The heat's sheet, printed and as a page.
        ventana->TVCarreras->setCurrentItem(manga);
        impresion.responder = [](TFrmConfirmaImpresionMangas &d) {
            d.rbActual->setChecked(true);
            d.Button1->click();
            return true;
        };
        ventana->BtnImprimir->trigger();
        salidas << salida.Paginas().join(QLatin1Char('\n'));
        impresion.responder = [](TFrmConfirmaImpresionMangas &d) {
            d.rbActual->setChecked(true);
            d.BtnHTML->click();
            return true;
        };
        ventana->BtnImprimir->trigger();
        ASSERT_FALSE(salida.abiertas.isEmpty());
        salidas << LeerPaginaEscrita(salida.abiertas.last());
        const QString impresos = salidas.join(QLatin1Char('\n'));
        EXPECT_TRUE(impresos.contains(manager::TextoFecha(hoy, platform::LanguageLocale()))) << impresos.toStdString();
        // One form of page number on every report: the classification's list as the heat's sheet.
        const QString paginaUno = platform::Translate("Page %d").replace(QStringLiteral("%d"), QStringLiteral("1")) +
                                  platform::Translate(" of ") + QStringLiteral("1");
        // As the PDF's text reads it back: blanks may go, and a CJK character may come back as its radical.
        QString patron;
        for (const QChar c : paginaUno)
            patron += c.isSpace() ? QStringLiteral("\\s*") : c.unicode() >= 0x2E80 ? QStringLiteral(".") : QRegularExpression::escape(c);
        const QRegularExpression pagina(patron);
        EXPECT_TRUE(salidas[0].contains(pagina)) << paginaUno.toStdString() << "\n" << salidas[0].toStdString();
        EXPECT_TRUE(salidas[2].contains(pagina)) << paginaUno.toStdString() << "\n" << salidas[2].toStdString();
        // The Dutch sheet numbers its runs in Dutch, not with the English "RACE #" of the source text.
        if (idioma == QLatin1String("nl_NL")) {
            EXPECT_FALSE(salidas[2].contains(QStringLiteral("RACE"))) << salidas[2].toStdString();
        }
        // The sheet's page says its language.
        EXPECT_TRUE(salidas[3].contains(QStringLiteral(" lang=\"%1\"").arg(platform::LanguageLocale().bcp47Name())));
        if (idioma != QLatin1String("en_US")) {
            EXPECT_FALSE(impresos.contains(QLocale::c().toString(hoy, QStringLiteral("MMM yyyy"))));
        }
        const QStringList paginas = QDir(prueba->Carpeta()).entryList({QStringLiteral("*.html")}, QDir::Files);
        EXPECT_GE(paginas.size(), 2) << paginas.join(QLatin1Char(' ')).toStdString();
        const QStringList json = QDir(prueba->Carpeta()).entryList({QStringLiteral("*.json")}, QDir::Files);
        EXPECT_FALSE(json.isEmpty()) << "the run's results";
        for (const QString &f : paginas + json)
            salidas << LeerPaginaEscrita(QDir(prueba->Carpeta()).filePath(f));
        // Each page of the race folder says its language and dates the meeting as the windows do.
        for (const QString &f : paginas) {
            const QString pagina = LeerPaginaEscrita(QDir(prueba->Carpeta()).filePath(f));
            EXPECT_TRUE(pagina.startsWith(QStringLiteral("<html lang=\"%1\">").arg(platform::LanguageLocale().bcp47Name()))) << f.toStdString();
            EXPECT_TRUE(pagina.contains(manager::TextoFecha(prueba->fecha.date()))) << f.toStdString();
        }
        salidas << manager::NotaDescartes(1) << manager::NotaDescartes(3) << manager::TInformePiloto::TextoCabeceraColumnas();
        for (const QString &s : std::as_const(salidas))
            EXPECT_EQ(testsupport::WordsOfOtherLanguagesIn(s), QStringList()) << s.toStdString();
    }
}

// The grid a marshal reads on a heat's sheet is the one the timing program gets: the sheet of a leg lists the heat's
// drivers in the order of the run's race file (whose car lines are the timing program's start positions), for the
// start orders that change it and with drivers entered in another order than their slots.
TEST_F(ImpresionPruebaTest, TheHeatSheetListsTheGridOfTheRunsRaceFile)
{
    const QStringList porSlots = {QStringLiteral("Driver 6"), QStringLiteral("Driver 5"), QStringLiteral("Driver 4"),
                                  QStringLiteral("Driver 3"), QStringLiteral("Driver 2"), QStringLiteral("Driver 1")};
    const struct {
        const char *caso;
        int orden, pierna;
        QStringList esperado;  // empty: any grid, the same on both
    } casos[] = {
        {"result, leg 1: the slots", manager::SalidaResultado, 1, porSlots},
        {"result, leg 2: the first leg's finish", manager::SalidaResultado, 2,
         {QStringLiteral("Driver 3"), QStringLiteral("Driver 1"), QStringLiteral("Driver 6"), QStringLiteral("Driver 2"),
          QStringLiteral("Driver 5"), QStringLiteral("Driver 4")}},
        {"ranking, leg 1", manager::SalidaRanking, 1, porSlots},
        {"random, leg 1", manager::SalidaAleatoria, 1, {}},
        {"random, leg 2", manager::SalidaAleatoria, 2, {}},
        {"rotation, leg 2", manager::SalidaRotacion, 2, {}},
        {"inverted, leg 2", manager::SalidaInvertir, 2, {}},
    };
    const QRegularExpression piloto(QStringLiteral("Driver \\d"));
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        auto prueba = Carrera(QStringLiteral("Grid %1").arg(++n));
        prueba->orden_salida_mangas = c.orden;
        prueba->num_series_por_manga = 3;
        prueba->Grabar();
        // Entered last slot first; on the second leg, after a first leg that finished 3, 1, 6, 2, 5, 4.
        QList<manager::TInscripcion *> e;
        for (int i = 1; i <= 6; ++i) {
            auto *x = Inscribir(prueba->prueba_id, PilotoCon(QStringLiteral("Driver %1").arg(i), QStringLiteral("Club")), 1, 1,
                                7 - i);
            x->transponder = QString::number(1000 + i);
            x->Grabar(db());
            e << x;
        }
        const int llegada[] = {3, 1, 6, 2, 5, 4};
        for (int k = 0; c.pierna == 2 && k < 6; ++k)
            Resultado(e[llegada[k] - 1]->inscripcion_id, 0, 1, 1, k + 1);

        auto ventana = VentanaImpresion(prueba->prueba_id);
        ventana->TVCarreras->setCurrentItem(Nodo(ventana->TVCarreras, QStringLiteral("Manga A")));
        impresion.responder = [&c](TFrmConfirmaImpresionMangas &d) {
            d.rbActual->setChecked(true);
            d.CBSerie->setCurrentIndex(c.pierna - 1);
            d.BtnHTML->click();
            return true;
        };
        salida.abiertas.clear();
        ventana->BtnImprimir->trigger();
        QStringList hoja;
        for (const auto &m : piloto.globalMatch(PaginaAbierta()))
            hoja << m.captured();

        // The run handed over to the timing program.
        ventana->PageControl1->setCurrentIndex(2);
        ventana->TVCarreras->setCurrentItem(Nodo(ventana->TVCarreras, QStringLiteral("Serie %1").arg(c.pierna)));
        const manager::TSerie *serie = ventana->Resultados().BuscarSerie(0, 1, c.pierna);
        ASSERT_TRUE(serie);
        ASSERT_EQ(ventana->PanelTituloManga->text(), serie->Nombre());
        impresion.enviadas.clear();
        impresion.conectado = true;
        ventana->BtnIniciarSerie->trigger();
        ASSERT_EQ(impresion.enviadas.size(), 1);
        QStringList fichero;
        for (const QString &linea : platform::LoadTextLines(impresion.enviadas[0].section(QLatin1Char(':'), 1)))
            if (linea.startsWith(QStringLiteral("car: ")))
                fichero << linea.section(QLatin1Char(' '), 5);
        ASSERT_EQ(fichero.size(), 6);
        EXPECT_EQ(hoja, fichero);
        if (!c.esperado.isEmpty()) {
            EXPECT_EQ(fichero, c.esperado);
        }
    }
}
