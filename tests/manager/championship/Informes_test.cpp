/*
 * Tests the notes report and the race result dialog by driving their widgets and reading back what
 * they hold. The report tests add titles and details, then look at the stored lines, the window's
 * text and the page count that the external program pdfinfo gives for a printed file. The dialog
 * tests load a TResultadoCarrera, change fields and read them back into the same record. Its times
 * are fractions of a day, hence the divisions by 86400. Tests that change the globals
 * MostrarConflictosVacios or ModoSlotActivo put the old value back at the end, because other tests
 * share them.
 */
#include "uFrmConflictos.h"
#include "uFrmResultadoCarrera.h"

#include "ScriptedPrompt.h"
#include "TMWPrintObject.h"
#include "TempDir.h"
#include "uDatos.h"
#include "uResultadoCarrera.h"

#include "KolvarTest.h"
#include "TypedText.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QMap>
#include <QProcess>

#include <cmath>

using namespace manager;

namespace {

// The fields pdfinfo prints for a file.
QMap<QString, QString> PdfInfo(const QString &pdf)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    // The output is read only after the wait, so that it is complete. If pdfinfo can't run, the
    // output is empty, the fields come back as empty strings and the callers' checks fail.
    info.waitForFinished(30000);
    QMap<QString, QString> campos;
    // Each line is cut at its first colon and later colons stay in the value: "Pages:   1" gives
    // the key "Pages" and the value "1", and a time of day in a value is kept whole.
    for (const QString &linea : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
        campos[linea.section(QLatin1Char(':'), 0, 0)] = linea.section(QLatin1Char(':'), 1).trimmed();
    return campos;
}

// Prints the report on a fresh print object and returns the path of the saved file. A failed save
// is noted with EXPECT, since ASSERT can't be used in a function that returns a value; the path is
// returned all the same.
QString Pdf(const TFrmConflictos &informe, const testsupport::TempDir &dir, const QString &nombre)
{
    platform::TMWPrintObject motor;
    informe.Imprimir(motor);
    const QString pdf = dir.file(nombre);
    EXPECT_TRUE(motor.SaveAsPdf(pdf));
    return pdf;
}

TEST(Report, HeadingsAndDetailsIndentByLevel)
{
    TFrmConflictos informe;
    // Titles indent four spaces for each level above the first, so level 3 gives eight spaces;
    // details follow the same steps but keep one font at all levels.
    const struct {
        bool titulo;
        int nivel;
        QString esperado;
        QString fuente;
        int puntos;
        bool negrita;
    } casos[] = {
        {true, 1, QStringLiteral("Carrera"), QStringLiteral("Verdana"), 12, true},
        {true, 2, QStringLiteral("    Manga 1"), QStringLiteral("Verdana"), 10, false},
        {true, 3, QStringLiteral("        Piloto"), QStringLiteral("Verdana"), 8, false},
        {false, 2, QStringLiteral("    detalle"), QStringLiteral("Courier New"), 8, false},
        {false, 0, QStringLiteral("detalle"), QStringLiteral("Courier New"), 8, false},
        // A negative level counts as none.
        {false, -3, QStringLiteral("detalle"), QStringLiteral("Courier New"), 8, false},
        {true, -1, QStringLiteral("Carrera"), QStringLiteral("Verdana"), 12, true},
    };
    for (const auto &caso : casos) {
        // The input is the expected text without its spaces, so the indentation compared below can
        // only come from the report.
        const QString texto = caso.esperado.trimmed();
        if (caso.titulo)
            informe.AgregarTitulo(texto, caso.nivel);
        else
            informe.AgregarDetalle(texto, caso.nivel);
        const TLineaConflicto &l = informe.Lineas().back();
        EXPECT_EQ(l.texto, caso.esperado) << caso.nivel;
        EXPECT_EQ(l.fuente, caso.fuente) << caso.nivel;
        EXPECT_EQ(l.puntos, caso.puntos) << caso.nivel;
        EXPECT_EQ(l.negrita, caso.negrita) << caso.nivel;
    }
    // The window shows the same lines with their look once it shows; a line added after that goes straight in.
    informe.show();
    const QStringList vistas = informe.Vista->toPlainText().split(QLatin1Char('\n'));
    // Fatal on a mismatch, because the checks below index the window's lines by the position of
    // their case.
    ASSERT_EQ(vistas.size(), qsizetype(std::size(casos)));
    EXPECT_EQ(vistas.at(2), QStringLiteral("        Piloto"));
    for (int i = 0; i < int(std::size(casos)); ++i) {
        // Each report line is one text block, so block i belongs to case i. The format of its
        // first fragment stands for the line.
        const QTextCharFormat f = informe.Vista->document()->findBlockByNumber(i).begin().fragment().charFormat();
        EXPECT_EQ(f.fontFamilies().toStringList().value(0), casos[i].fuente) << i;
        EXPECT_EQ(int(f.fontPointSize()), casos[i].puntos) << i;
        EXPECT_EQ(f.fontWeight() == QFont::Bold, casos[i].negrita) << i;
    }
    // A detail of level 1 has no indentation, so the last line must be the bare word.
    informe.AgregarDetalle(QStringLiteral("tarde"), 1);
    EXPECT_EQ(informe.Vista->toPlainText().split(QLatin1Char('\n')).last(), QStringLiteral("tarde"));
}

TEST(Report, EmptyReportPrintsOnePageAndLongOnesRunOn)
{
    testsupport::TempDir dir;
    TFrmConflictos vacio;
    // A report without lines must still give a valid file, with one page and its title.
    auto campos = PdfInfo(Pdf(vacio, dir, QStringLiteral("vacio.pdf")));
    EXPECT_EQ(campos[QStringLiteral("Pages")], QStringLiteral("1"));
    EXPECT_EQ(campos[QStringLiteral("Title")], QStringLiteral("Kolvar Manager Notes"));

    // Blank lines at the end print nothing.
    TFrmConflictos blancos;
    // The same number of lines as in the long report below, which needs more than one page. One
    // page here therefore means that the blank tail was dropped.
    blancos.AgregarTitulo(QStringLiteral("Carrera"), 1);
    for (int i = 0; i < 200; ++i)
        blancos.AgregarDetalle(QString(), 1);
    EXPECT_EQ(PdfInfo(Pdf(blancos, dir, QStringLiteral("blancos.pdf")))[QStringLiteral("Pages")], QStringLiteral("1"));

    TFrmConflictos largo;
    for (int i = 0; i < 200; ++i)
        largo.AgregarDetalle(QStringLiteral("Piloto %1 sin transponder").arg(i), 2);
    // A missing field converts to 0, so this also fails when pdfinfo gave nothing.
    EXPECT_GT(PdfInfo(Pdf(largo, dir, QStringLiteral("largo.pdf")))[QStringLiteral("Pages")].toInt(), 1);
}

TEST(Report, TheValidationBoxRemembersTheChoice)
{
    const bool antes = MostrarConflictosVacios;
    MostrarConflictosVacios = true;
    TFrmConflictos informe;
    // The window is never shown in this test, so the box's own hidden flag is asked; isVisible()
    // would be false either way.
    EXPECT_TRUE(informe.ChkNoMostrarConflictosVacios->isHidden());
    informe.MostrarCasilla();
    EXPECT_FALSE(informe.ChkNoMostrarConflictosVacios->isChecked());
    // The box says the opposite of the global: true shows it unchecked, and checking it must leave
    // false once accept() has run.
    informe.ChkNoMostrarConflictosVacios->setChecked(true);
    informe.accept();
    EXPECT_FALSE(MostrarConflictosVacios);
    MostrarConflictosVacios = antes;
}

TEST(RaceResultDialog, TimesReadAsMinutesSecondsAndThousandths)
{
    constexpr double kDia = 86400.0;
    const struct {
        QString texto;
        double segundos;  // < 0: no time
    } totales[] = {
        {QStringLiteral("01:23.456"), 83.456},
        {QStringLiteral("00:00.001"), 0.001},
        {QStringLiteral("59:59.999"), 3599.999},
        {QStringLiteral("01:23,456"), 83.456},  // a comma, as older texts have it
        {QStringLiteral("75:00.000"), -1},
        {QStringLiteral("01:60.000"), -1},
        {QStringLiteral("01:23;456"), -1},
        {QStringLiteral("abc"), -1},
        {QString(), -1},
        {QStringLiteral("__:__.___"), -1},
    };
    // A negative number of seconds marks a text that must be refused, such as 75 minutes or 60
    // seconds. The ASSERT guards the dereference after it, as reading an empty optional is
    // undefined.
    for (const auto &caso : totales) {
        const auto t = TFrmResultadoCarrera::LeerTiempoTotal(caso.texto);
        if (caso.segundos < 0) {
            EXPECT_FALSE(t.has_value()) << caso.texto.toStdString();
        } else {
            ASSERT_TRUE(t.has_value()) << caso.texto.toStdString();
            EXPECT_NEAR(*t * kDia, caso.segundos, 1e-6) << caso.texto.toStdString();
        }
    }
    EXPECT_EQ(TFrmResultadoCarrera::TextoTiempoTotal(83.456 / kDia), QStringLiteral("01:23.456"));
    EXPECT_EQ(TFrmResultadoCarrera::TextoSegundos(7.5 / kDia), QStringLiteral("07.500"));
    ASSERT_TRUE(TFrmResultadoCarrera::LeerSegundos(QStringLiteral("07.500")).has_value());
    EXPECT_NEAR(*TFrmResultadoCarrera::LeerSegundos(QStringLiteral("07.500")) * kDia, 7.5, 1e-6);
}

// The dialog shows its times with a point, as every list does, reads back what is typed there, and is wide
// enough for its caption whole.
TEST(RaceResultDialog, TimesShowAPointAndTheCaptionIsWhole)
{
    TResultadoCarrera r;
    r.tiempo_total = 83.456 / 86400;
    r.tiempo_medio = 6.789 / 86400;
    r.tiempo_mejor = 6.5 / 86400;
    r.desviacionstd = 0.25 / 86400;
    TFrmResultadoCarrera dialogo;
    dialogo.MostrarResultado(&r);
    EXPECT_EQ((QStringList{dialogo.ETiempoTotal->text(), dialogo.ETiempoMedio->text(), dialogo.EMejorTiempo->text(),
                           dialogo.EDesviacionStd->text()}),
              (QStringList{QStringLiteral("01:23.456"), QStringLiteral("06.789"), QStringLiteral("06.500"),
                           QStringLiteral("00.250")}));
    // Only digits are typed: "06480" must read "06.480", so the field itself supplies the point.
    dialogo.EMejorTiempo->clear();
    testsupport::TypeText(dialogo.EMejorTiempo, QStringLiteral("06480"));
    EXPECT_EQ(dialogo.EMejorTiempo->text(), QStringLiteral("06.480"));
    // Records the messages shown from here on; an empty list after LeerResultado means that the
    // typed time was accepted.
    testsupport::ScriptedPrompt prompt;
    dialogo.LeerResultado(&r);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_NEAR(r.tiempo_mejor * 86400, 6.48, 1e-9);

    dialogo.show();
    // The caption is measured in the dialog's font made bold, and the dialog must be over 100
    // pixels wider than that.
    QFont negrita = dialogo.font();
    negrita.setBold(true);
    EXPECT_GT(dialogo.width(), QFontMetrics(negrita).horizontalAdvance(QStringLiteral("Registro de información de carrera")) + 100);
}

TEST(RaceResultDialog, ABadTimeIsReportedAndBecomesZero)
{
    TResultadoCarrera r;
    r.numero_vueltas = 12;
    r.tiempo_total = 100.0 / 86400;
    r.tiempo_mejor = 7.5 / 86400;
    TFrmResultadoCarrera dialogo;
    dialogo.MostrarResultado(&r);
    // Unchanged fields keep their exact values.
    testsupport::ScriptedPrompt prompt;
    dialogo.LeerResultado(&r);
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_DOUBLE_EQ(r.tiempo_total, 100.0 / 86400);

    // Two bad fields at once, with different outcomes: the time gives the single message and
    // becomes 0, while the lap count "x" is dropped silently and the record keeps its 12.
    dialogo.ETiempoTotal->setText(QStringLiteral("75:00.000"));
    dialogo.EVueltas->setText(QStringLiteral("x"));
    dialogo.LeerResultado(&r);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Error en formato de tiempo"));
    EXPECT_EQ(r.tiempo_total, 0.0);
    EXPECT_EQ(r.numero_vueltas, 12);
    EXPECT_DOUBLE_EQ(r.tiempo_mejor, 7.5 / 86400);
}

// The dialog shows the entry's name whole, from a short one to the longest usual: a name and surnames with
// accents and the nick.
TEST(RaceResultDialog, ShowsTheWholeName)
{
    for (const char *nombre : {"Ana", "François Lefèvre", "María José Fernández-Villaverde Ortíz (Pepa)"}) {
        TResultadoCarrera r;
        r.Titulo = QString::fromUtf8(nombre);
        TFrmResultadoCarrera dialogo;
        dialogo.MostrarResultado(&r);
        dialogo.show();
        const QLineEdit *e = dialogo.EPiloto;
        const int marco = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
        // The room for text is the field's width less the frame on both sides and 4 pixels more.
        EXPECT_GE(e->width() - 2 * marco - 4, e->fontMetrics().horizontalAdvance(r.Titulo)) << nombre;
        // The field may not gain that room by running past the dialog's right edge.
        EXPECT_LE(e->x() + e->width(), dialogo.width()) << nombre;
    }
}

TEST(RaceResultDialog, TheSectorIsReadBackAlsoWhenHidden)
{
    const bool antes = ModoSlotActivo;
    for (const bool slot : {false, true}) {
        ModoSlotActivo = slot;
        TResultadoCarrera r;
        r.tramo = 2;
        TFrmResultadoCarrera dialogo;
        dialogo.MostrarResultado(&r);
        EXPECT_EQ(dialogo.ETramo->isHidden(), !slot);
        // Setting the text works on a hidden field too, so 5 must replace the 2 in both modes.
        dialogo.ETramo->setText(QStringLiteral("5"));
        dialogo.LeerResultado(&r);
        EXPECT_EQ(r.tramo, 5) << slot;
    }
    ModoSlotActivo = antes;
}

}  // namespace
