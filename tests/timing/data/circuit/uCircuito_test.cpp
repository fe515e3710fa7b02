/*
 * Tests saving and loading circuits against a real database file and real folders, both temporary.
 * The fixture creates the database from the resources folder and opens it. Tests then fill a
 * circuit's fields, save it, and compare the object with the row, which is read back by plain SQL
 * rather than through the class under test. Layout files are written to a separate source folder,
 * so a copy made under the data folder can be told from its original.
 */
#include "uCircuito.h"

#include "Exception.h"
#include "SqlDatabase.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "TempDir.h"
#include "TemplateDatabase.h"
#include "uDataModel.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include <memory>

using timing::TCircuito;

namespace {

// Members are destroyed in reverse order of declaration, so the connection goes before the folder
// that holds its database file. Keep conexion_ after datos_.
class CircuitoTest : public ::testing::Test {
protected:
    CircuitoTest()
    {
        const QString ruta = datos_.file(QStringLiteral("kolvar.db"));
        // The database has to exist at this path before the connection below opens it. Googletest
        // builds a new fixture for each test, so rows saved by one test are not seen by another.
        testsupport::CopyNewDatabase(ruta, QStringLiteral(KOLVAR_SOURCE_DIR "/resources"));
        platform::SqlConnectionSettings ajustes;
        ajustes.databaseName = ruta;
        conexion_ = std::make_unique<platform::SqlConnection>(ajustes, QStringLiteral("circuit-test"));
        conexion_->Open();
    }

    QSqlDatabase db() const { return conexion_->Database(); }
    TCircuito Nuevo() const { return TCircuito(db(), datos_.path()); }
    // The column name is pasted into the statement because SQL cannot bind identifiers; only the
    // id is a bound value. Pass literal column names.
    QVariant Columna(int id, const QString &columna) const
    {
        return platform::SqlScalar(db(), QStringLiteral("SELECT %1 FROM CIRCUITO WHERE circuito_id=:id").arg(columna),
                                   {{QStringLiteral(":id"), id}});
    }
    // A file with the given bytes in a folder of the source side.
    QString Fichero(const QString &nombre, const QByteArray &bytes = "x")
    {
        const QString ruta = origen_.file(nombre);
        // Opening a file for writing does not create its folder, and names such as "a/PISTA.KTS"
        // need one.
        QDir().mkpath(QFileInfo(ruta).absolutePath());
        QFile f(ruta);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return ruta;
    }
    // A file that cannot be opened reads as empty, so a missing copy fails the comparison with its
    // expected, non-empty content.
    static QByteArray Leer(const QString &ruta)
    {
        QFile f(ruta);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    testsupport::TempDir datos_;
    testsupport::TempDir origen_;
    std::unique_ptr<platform::SqlConnection> conexion_;
};

TEST_F(CircuitoTest, NewCircuitIsInsertedThenUpdatedInPlace)
{
    TCircuito c = Nuevo();
    // The quotes here and the semicolons in the comments must come back unchanged, which shows
    // that the texts are stored as data and not as part of the statement.
    c.Nombre = QStringLiteral("O'Neil's \"ring\"");
    c.Autor = QStringLiteral("Ana");
    c.Longitud = 12.5;
    c.Comentarios = QStringLiteral("it's; DROP TABLE CIRCUITO; --");
    c.AsignarTiempoMinimoTexto(QStringLiteral("01:23.4"));
    c.Guardar();
    ASSERT_GE(c.id, 1);
    // The column holds whole milliseconds: 1 min 23.4 s is 83400. The object holds a fraction of a
    // day instead, hence the factor 86400000 further down.
    EXPECT_EQ(Columna(c.id, QStringLiteral("minTiempoVuelta")).toLongLong(), 83400);
    EXPECT_DOUBLE_EQ(Columna(c.id, QStringLiteral("longitud")).toDouble(), 12.5);
    const double fecha = Columna(c.id, QStringLiteral("fecha")).toDouble();
    EXPECT_EQ(platform::FromDayCount(fecha).date(), QDate::currentDate());

    const int id = c.id;
    c.Autor = QStringLiteral("Luis");
    c.AsignarTiempoMinimoTexto(QStringLiteral("00:45.0"));
    c.Guardar();
    EXPECT_EQ(c.id, id);
    // The id set by the first save makes the second one an update, so there is still a single row.
    EXPECT_EQ(platform::SqlInteger(db(), QStringLiteral("SELECT count(*) FROM CIRCUITO")), 1);

    TCircuito leido = Nuevo();
    ASSERT_TRUE(leido.Cargar(id));
    EXPECT_EQ(leido.Nombre, c.Nombre);
    EXPECT_EQ(leido.Autor, QStringLiteral("Luis"));
    EXPECT_EQ(leido.Comentarios, c.Comentarios);
    // fecha was read after the first save, so this also shows that the update kept the date.
    EXPECT_DOUBLE_EQ(leido.Fecha, fecha);
    EXPECT_EQ(qRound64(leido.MinTiempoVuelta * 86400000.0), 45000);
    EXPECT_TRUE(leido.PilotoMejorTiempo.isEmpty());
}

TEST_F(CircuitoTest, MinimumLapTexts)
{
    // Blanks of the edit mask count as nothing: in "00:7_.5" the half-filled seconds are dropped
    // and only the 5 tenths remain, 500 ms.
    const struct {
        const char *texto;
        qint64 ms;
        const char *mostrado;
    } casos[] = {{"01:23.4", 83400, "01:23.4"}, {"00:45.0", 45000, "00:45.0"}, {"00:03.4", 3400, "00:03.4"},
                 {"__:__._", 0, "00:00.0"}, {"00:7_.5", 500, "00:00.5"}};
    for (const auto &caso : casos) {
        TCircuito c = Nuevo();
        c.AsignarTiempoMinimoTexto(QString::fromLatin1(caso.texto));
        EXPECT_EQ(qRound64(c.MinTiempoVuelta * 86400000.0), caso.ms) << caso.texto;
        EXPECT_EQ(timing::TextoTiempoMinimo(c.MinTiempoVuelta), QString::fromLatin1(caso.mostrado)) << caso.texto;
    }
    EXPECT_EQ(timing::TextoTiempoMinimo(83.45 / 86400), QStringLiteral("01:23.4")) << "tenths cut, not rounded";

    TCircuito c = Nuevo();
    c.AsignarTiempoMinimoTexto(QStringLiteral("00:10.0"));
    // 60 is out of range for minutes and for seconds. The refused text must leave the earlier 10 s
    // in place.
    for (const char *malo : {"60:00.0", "00:60.0"}) {
        EXPECT_THROW(c.AsignarTiempoMinimoTexto(QString::fromLatin1(malo)), platform::Exception) << malo;
        EXPECT_EQ(qRound64(c.MinTiempoVuelta * 86400000.0), 10000) << malo;
    }
}

TEST_F(CircuitoTest, MissingRowAndNoCircuitKeepTheFields)
{
    TCircuito c = Nuevo();
    c.Nombre = QStringLiteral("kept");
    // 0 and -1 stand for no circuit, while 99 is an id without a row. In each case the load
    // returns false before touching any field.
    for (int id : {0, -1, 99}) {
        c.id = id;
        EXPECT_FALSE(c.Cargar()) << id;
        EXPECT_EQ(c.Nombre, QStringLiteral("kept")) << id;
    }
}

TEST_F(CircuitoTest, LayoutsAreCopiedIntoTheCircuitsOwnFolder)
{
    // The second line of the .KTS file names its picture, relative to the same folder, so copying
    // the layout has to bring both files.
    const QString kts = Fichero(QStringLiteral("a/PISTA.KTS"), "KOLVAR TRACK\r\npista.bmp\r\n");
    Fichero(QStringLiteral("a/pista.bmp"), "picture");
    TCircuito a = Nuevo();
    a.Nombre = QStringLiteral("A");
    a.FicheroOrigen = kts;
    a.Guardar();
    // The folder is named after the circuit's id, which a new circuit gets only when its row is
    // inserted. The copy therefore follows the insert, and the stored path is the copied one.
    const QString carpetaA = datos_.file(QStringLiteral("Layouts/%1").arg(a.id));
    EXPECT_EQ(a.FicheroOrigen, carpetaA + QStringLiteral("/PISTA.KTS"));
    EXPECT_EQ(Columna(a.id, QStringLiteral("ficheroOrigen")).toString(), a.FicheroOrigen);
    EXPECT_EQ(Leer(carpetaA + QStringLiteral("/pista.bmp")), QByteArray("picture"));
    EXPECT_TRUE(a.EsSimulador());
    EXPECT_EQ(a.RutaTrazado(), a.FicheroOrigen);

    // Another circuit whose design has the same file name as a third one's keeps its own copy.
    TCircuito b = Nuevo();
    b.FicheroOrigen = Fichero(QStringLiteral("b/trazado.rcp"), "design b");
    b.Guardar();
    TCircuito c = Nuevo();
    c.FicheroOrigen = Fichero(QStringLiteral("c/trazado.rcp"), "design c");
    c.Guardar();
    EXPECT_NE(b.FicheroOrigen, c.FicheroOrigen);
    EXPECT_EQ(Leer(b.FicheroOrigen), QByteArray("design b"));
    EXPECT_EQ(Leer(c.FicheroOrigen), QByteArray("design c"));
    EXPECT_EQ(QDir(QFileInfo(b.FicheroOrigen).absolutePath()).entryList(QDir::Files),
              QStringList{QStringLiteral("trazado.rcp")})
        << "a design copies only itself";

    // Saved again, a layout already under Layouts stays where it is.
    const QString antes = b.FicheroOrigen;
    b.Nombre = QStringLiteral("B2");
    b.Guardar();
    EXPECT_EQ(b.FicheroOrigen, antes);
    EXPECT_EQ(Columna(b.id, QStringLiteral("ficheroOrigen")).toString(), antes);
    TCircuito d = Nuevo();
    d.FicheroOrigen = antes;
    d.Guardar();
    EXPECT_EQ(d.FicheroOrigen, antes) << "another circuit pointing into Layouts does not move it";
}

TEST_F(CircuitoTest, FailedCopyIsReportedAndNotStoredAsDone)
{
    TCircuito c = Nuevo();
    c.Nombre = QStringLiteral("lost");
    c.FicheroOrigen = origen_.file(QStringLiteral("missing.rcp"));
    // The save throws after inserting the row, so the id is set, and both the object and the row
    // keep the source path instead of a copy that does not exist.
    EXPECT_THROW(c.Guardar(), platform::Exception);
    ASSERT_GE(c.id, 1) << "the row itself is stored";
    EXPECT_EQ(c.FicheroOrigen, origen_.file(QStringLiteral("missing.rcp")));
    EXPECT_EQ(Columna(c.id, QStringLiteral("ficheroOrigen")).toString(), c.FicheroOrigen);

    TCircuito sinDibujo = Nuevo();
    // The track file exists but solo.bmp was never created; a layout without its picture counts as
    // a failed copy.
    sinDibujo.FicheroOrigen = Fichero(QStringLiteral("x/solo.kts"), "KOLVAR TRACK\r\nsolo.bmp\r\n");
    EXPECT_THROW(sinDibujo.Guardar(), platform::Exception);
    EXPECT_EQ(Columna(sinDibujo.id, QStringLiteral("ficheroOrigen")).toString(), sinDibujo.FicheroOrigen);
}

TEST_F(CircuitoTest, OldBackslashPathsAndEmptyLayouts)
{
    TCircuito c = Nuevo();
    EXPECT_TRUE(c.RutaTrazado().isEmpty());
    c.FicheroOrigen = QStringLiteral("/pistas\\club\\pista.kts");
    EXPECT_EQ(c.RutaTrazado(), QStringLiteral("/pistas/club/pista.kts"));
    EXPECT_TRUE(TCircuito::EsSimulador(QStringLiteral("x.Kts")));
    EXPECT_FALSE(TCircuito::EsSimulador(QStringLiteral("x.rcp")));
    c.FicheroOrigen.clear();
    c.Guardar();
    EXPECT_GE(c.id, 1);
    // Saving a circuit without a layout must not create the folder.
    EXPECT_FALSE(QDir(datos_.file(QStringLiteral("Layouts"))).exists());
}

}  // namespace
