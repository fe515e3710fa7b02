/*
 * Drives the points-table window and the dialog that creates a table by calling their button
 * handlers directly, then checks what is shown and the rows in TIPO_PUNTUACION and PUNTOS. A test
 * stores its tables with Tabla, builds the window on the fixture's datos, and sets
 * PedirFicheroImportar, PedirFicheroExportar or PedirNombre to answer in the user's place. These
 * have to be set before the click that uses them. Where messages are checked, a ScriptedPrompt is
 * alive during the click and its shown list holds what came up.
 */
#include "uFrmPuntos.h"

#include "CampeonatoTestSupport.h"
#include "TextFile.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSqlTableModel>

using namespace manager;

namespace {

class ScoringWindow : public testsupport::ModeloCampeonato {
protected:
    // The places and points the window's grid shows.
    static QStringList Rejilla(const TFrmPuntos &w)
    {
        QStringList filas;
        // Columns are looked up by field name, so the result does not depend on the order of the
        // model's columns. A row with place 1 and 10 points becomes "1:10".
        const int pos = w.TablaPuntos->fieldIndex(QStringLiteral("posicion"));
        const int pts = w.TablaPuntos->fieldIndex(QStringLiteral("puntos"));
        for (int r = 0; r < w.TablaPuntos->rowCount(); ++r)
            filas << QStringLiteral("%1:%2").arg(w.TablaPuntos->index(r, pos).data().toString(),
                                                 w.TablaPuntos->index(r, pts).data().toString());
        return filas;
    }
    QString Csv(const QString &nombre, const QByteArray &bytes)
    {
        const QString f = folder.dir.file(nombre);
        // The bytes go out without text translation, so the line ends and byte order mark of a
        // case reach the importer as written. Leaving the function destroys out, which flushes and
        // closes the file before the window reads it.
        QFile out(f);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return f;
    }
};

TEST_F(ScoringWindow, ExportThenImportShowsAnEqualTable)
{
    const int alta = Tabla(QStringLiteral("Alta"), {10, 8, 6});
    TFrmPuntos w(*datos);
    w.SeleccionarPuntuacion(alta);
    EXPECT_EQ(Rejilla(w), (QStringList{"1:10", "2:8", "3:6"}));
    const QString fichero = folder.dir.file(QStringLiteral("alta.csv"));
    QString propuesto;
    w.PedirFicheroExportar = [&](const QString &p) {
        propuesto = p;
        return fichero;
    };
    w.BtnExportarClick();
    EXPECT_EQ(propuesto, QStringLiteral("Alta.csv"));
    EXPECT_EQ(platform::LoadTextLines(fichero).mid(0, 4), (QStringList{"POS,POINTS", "1,10", "2,8", "3,6"}));

    w.PedirFicheroImportar = [&] { return fichero; };
    // takeFirst uses up one answer per question: "Alta" collides with the stored table, "Copia" is
    // free. A third question would find the list empty and break the test.
    QStringList nombres{QStringLiteral("Alta"), QStringLiteral("Copia")};
    w.PedirNombre = [&](const QString &) { return std::optional<QString>(nombres.takeFirst()); };
    testsupport::ScriptedPrompt prompt;
    w.BtnImportarClick();
    // The first name is taken: asked again.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("El esquema de puntos ya existe. Pruebe con otro nombre"));
    EXPECT_EQ(w.CBPuntos->currentText(), QStringLiteral("Copia"));
    EXPECT_EQ(Rejilla(w), (QStringList{"1:10", "2:8", "3:6"}));
}

TEST_F(ScoringWindow, BadFilesCreateNothing)
{
    const struct {
        QByteArray bytes;
        QString error;  // empty: imported
        QStringList filas;
    } casos[] = {
        {"POS,POINTS\r\n3,a\r\n", QStringLiteral("Datos incorrectos de posición/puntos en la línea 2"), {}},
        {"POS,POINTS\r\n", QString(), {}},
        {"\xEF\xBB\xBFpos,points\n1,5\n2,3\n", QString(), {"1:5", "2:3"}},
    };
    int n = 0;
    for (const auto &caso : casos) {
        const QString fichero = Csv(QStringLiteral("t%1.csv").arg(n), caso.bytes);
        TFrmPuntos w(*datos);
        w.PedirFicheroImportar = [&] { return fichero; };
        // n goes up here, after the file name has used it, so t0.csv belongs to "Tabla 0". The
        // name changes per pass because the lookups below go by name and tables from earlier
        // passes stay in the database.
        const QString nombre = QStringLiteral("Tabla %1").arg(n++);
        w.PedirNombre = [&](const QString &) { return std::optional<QString>(nombre); };
        testsupport::ScriptedPrompt prompt;
        w.BtnImportarClick();
        const qint64 tablas = Count(QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION WHERE descripcion=:n"), {{QStringLiteral(":n"), nombre}});
        if (caso.error.isEmpty()) {
            EXPECT_TRUE(prompt.shown.isEmpty()) << caso.bytes.toStdString();
            EXPECT_EQ(tablas, 1);
            EXPECT_EQ(w.CBPuntos->currentText(), nombre);
            EXPECT_EQ(Rejilla(w), caso.filas);
        } else {
            ASSERT_EQ(prompt.shown.size(), 1);
            EXPECT_EQ(prompt.shown[0].text, caso.error);
            EXPECT_EQ(tablas, 0);
        }
    }
}

// A file of more places than a points table may have is refused before anything is written; one of as many as it
// may have is imported whole.
TEST_F(ScoringWindow, AFileOfTooManyPlacesIsRefusedBeforeAnythingIsWritten)
{
    const int guardada = Tabla(QStringLiteral("Guardada"), {10, 8, 6});
    const struct {
        int puestos;
        QString error;  // empty: imported
    } casos[] = {
        {1001, QStringLiteral("El fichero tiene 1001 posiciones y un sistema de puntos admite 1000 como máximo. No se "
                              "ha importado nada.")},
        {1000, QString()},
    };
    for (const auto &caso : casos) {
        QByteArray bytes = "POS,POINTS\r\n";
        for (int i = 1; i <= caso.puestos; ++i)
            bytes += QByteArray::number(i) + ",1\r\n";
        const QString fichero = Csv(QStringLiteral("p%1.csv").arg(caso.puestos), bytes);
        // The counts are taken before the import and compared with those after it, so rows stored
        // earlier do not matter. If Guardada's three were the whole of PUNTOS, 1000 imported
        // places would make 1003.
        const qint64 tablas = Count(QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION"));
        const qint64 filas = Count(QStringLiteral("SELECT COUNT(*) FROM PUNTOS"));
        TFrmPuntos w(*datos);
        // With a stored table selected first, the test can see that a refused import leaves the
        // selection and the grid alone.
        w.SeleccionarPuntuacion(guardada);
        w.PedirFicheroImportar = [&] { return fichero; };
        // Accepts the name the window proposes, which comes from the file: p1000.csv gives
        // "p1000".
        w.PedirNombre = [](const QString &p) { return std::optional<QString>(p); };
        testsupport::ScriptedPrompt prompt;
        w.BtnImportarClick();
        if (caso.error.isEmpty()) {
            EXPECT_TRUE(prompt.shown.isEmpty());
            EXPECT_EQ(w.CBPuntos->currentText(), QStringLiteral("p1000"));
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PUNTOS")), filas + 1000);
        } else {
            ASSERT_EQ(prompt.shown.size(), 1);
            EXPECT_EQ(prompt.shown[0].text, caso.error);
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION")), tablas);
            EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PUNTOS")), filas);
            EXPECT_EQ(w.CBPuntos->currentText(), QStringLiteral("Guardada"));
            EXPECT_EQ(Rejilla(w), (QStringList{"1:10", "2:8", "3:6"}));
        }
    }
}

TEST_F(ScoringWindow, ANewTableTakesAtMostAThousandPlaces)
{
    const struct {
        const char *puestos;
        QString error;  // empty: accepted
    } casos[] = {
        {"1001", QStringLiteral("Un sistema de puntos admite 1000 posiciones como máximo.")},
        {"1000", QString()},
    };
    for (const auto &caso : casos) {
        // The handler is called without exec(). A dialog's result starts as Rejected, so Accepted
        // below has to come from the handler.
        TFrmCreaPuntos d;
        d.ENombre->setText(QStringLiteral("Nueva"));
        d.EPosiciones->setText(QLatin1String(caso.puestos));
        testsupport::ScriptedPrompt prompt;
        d.BtnAceptarClick();
        if (caso.error.isEmpty()) {
            EXPECT_TRUE(prompt.shown.isEmpty()) << caso.puestos;
            EXPECT_EQ(d.result(), QDialog::Accepted) << caso.puestos;
        } else {
            ASSERT_EQ(prompt.shown.size(), 1) << caso.puestos;
            EXPECT_EQ(prompt.shown[0].text, caso.error);
            EXPECT_NE(d.result(), QDialog::Accepted);
        }
    }
}

TEST_F(ScoringWindow, ATableInUseCannotBeDeleted)
{
    const int usada = Tabla(QStringLiteral("Usada"), {3, 2, 1});
    const int libre = Tabla(QStringLiteral("Libre"), {3, 2, 1});
    TCampeonato c;
    c.id_puntuacion = usada;
    Grabar(c);
    // The order counts: No has to be tried on libre before Yes deletes it. For usada the scripted
    // answer is Yes as well, yet the single message is the refusal, so no confirmation is asked
    // first.
    const struct {
        int tabla;
        platform::Button respuesta;
        QString aviso;
        qint64 queda;
    } casos[] = {
        {usada, platform::Button::Yes, QStringLiteral("Este sistema de puntos no se puede eliminar porque es utilizado el algún campeonato"), 1},
        {libre, platform::Button::No, QStringLiteral("¿Desea eliminar el sistema de puntos Libre?"), 1},
        {libre, platform::Button::Yes, QStringLiteral("¿Desea eliminar el sistema de puntos Libre?"), 0},
    };
    for (const auto &caso : casos) {
        TFrmPuntos w(*datos);
        w.SeleccionarPuntuacion(caso.tabla);
        testsupport::ScriptedPrompt prompt{caso.respuesta};
        w.BtnEliminarClick();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, caso.aviso);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION WHERE id_puntuacion=:i"), {{QStringLiteral(":i"), caso.tabla}}),
                  caso.queda);
        // Both tables were stored with three places, so queda 1 means 3 rows and queda 0 means
        // none: the points have to go together with their table.
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM PUNTOS WHERE id_puntuacion=:i"), {{QStringLiteral(":i"), caso.tabla}}),
                  caso.queda * 3);
    }
}

}  // namespace
