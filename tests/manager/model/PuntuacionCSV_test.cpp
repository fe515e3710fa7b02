/*
 * Checks the way of a points table out to a CSV file and back. A stored table becomes lines, the
 * lines a file, the file lines again, and parsing turns those into rows or an error text; the
 * import then creates a new table from the rows. Parsing works on the file's text without a
 * database, so a bad file is refused before there is a table to undo. The last test covers a
 * database error in the middle of an import.
 */
#include "PuntuacionCSV.h"

#include "DatosTestSupport.h"
#include "ManagerGlobal.h"
#include "TextFile.h"

using namespace manager;
using platform::SqlInteger;

namespace {

class PuntuacionFichero : public testsupport::ManagerDatabaseTest {
protected:
    // The counter gives each call a file of its own (tabla1.csv, tabla2.csv), so one test can
    // write several. The QFile closes as the function returns, which flushes the bytes before a
    // reader opens the path.
    QString Fichero(const QByteArray &bytes)
    {
        const QString f = folder.dir.file(QStringLiteral("tabla%1.csv").arg(++n_));
        QFile file(f);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return f;
    }
    // Place and points pairs in order of place, so two tables can be compared whatever the order
    // or ids of their rows.
    std::vector<std::pair<int, int>> Filas(int id) const
    {
        std::vector<std::pair<int, int>> v;
        platform::SqlQuery q(db(), QStringLiteral("SELECT posicion, puntos FROM PUNTOS WHERE id_puntuacion=:i ORDER BY posicion"));
        q.Bind(QStringLiteral(":i"), id).Exec();
        while (q.Next())
            v.emplace_back(q.Value(0).toInt(), q.Value(1).toInt());
        return v;
    }
    qint64 Tablas() const { return SqlInteger(db(), QStringLiteral("SELECT COUNT(*) FROM TIPO_PUNTUACION")); }

private:
    int n_ = 0;
};

}  // namespace

TEST_F(PuntuacionFichero, ExportThenImportGivesAnEqualTable)
{
    // The table is created with its four places first, and the loop then gives each place its
    // points. The -2 shows that a negative value survives the trip.
    const int id = datos->CrearPuntuacion(QStringLiteral("Club"), 4);
    for (auto [p, pts] : {std::pair{1, 25}, {2, 18}, {3, 15}, {4, -2}})
        datos->GrabarPuntosPosicion(id, p, pts);
    const QStringList lineas = LineasPuntuacion(*datos, id, QStringLiteral("Club"));
    EXPECT_EQ(lineas, (QStringList{"POS,POINTS", "1,25", "2,18", "3,15", "4,-2"}));
    const QString f = folder.dir.file(QStringLiteral("Club.csv"));
    GrabarFicheroLista(f, lineas);
    // Lines are joined by CR LF with none after the last one, so the file ends in "4,-2".
    EXPECT_EQ(platform::ReadFileBytes(f, 1000), QByteArray("POS,POINTS\r\n1,25\r\n2,18\r\n3,15\r\n4,-2"));

    const TPuntuacionCSV leida = AnalizarPuntuacionCSV(LeerLineasCSV(f));
    ASSERT_TRUE(leida.error.isEmpty());
    // Imported under a second name, the copy stands beside the first table. Its puestos of 4 comes
    // from the number of rows read, as the file has no field for it.
    const int copia = ImportarPuntuacion(*datos, QStringLiteral("Club 2"), leida.filas);
    EXPECT_EQ(Filas(copia), Filas(id));
    EXPECT_EQ(SqlInteger(db(), QStringLiteral("SELECT puestos FROM TIPO_PUNTUACION WHERE id_puntuacion=:i"),
                         {{QStringLiteral(":i"), copia}}),
              4);
}

// "POS,POINTS" and `n` places, each worth one point less than the one before it.
QByteArray TablaDe(int n)
{
    // TablaDe(3) gives the rows "1,2", "2,1" and "3,0": the last place is worth nothing, and each
    // line ends in CR LF, the last one too.
    QByteArray bytes = "POS,POINTS\r\n";
    for (int i = 1; i <= n; ++i)
        bytes += QByteArray::number(i) + ',' + QByteArray::number(n - i) + "\r\n";
    return bytes;
}

TEST_F(PuntuacionFichero, TheLinesAreCheckedBeforeAnythingIsCreated)
{
    // An expected error goes with zero rows: a file with one bad line gives none of its good ones.
    struct Caso {
        QByteArray bytes;
        QString error;
        size_t filas;
    };
    const Caso casos[] = {
        {"pos,points\n1,10\n2,5,extra\n", {}, 2},
        {"POS,POINTS\r\n", {}, 0},
        {"POS,POINTS\r\n3,a\r\n", QStringLiteral("Datos incorrectos de posición/puntos en la línea 2"), 0},
        {"POS,POINTS\r\n1,10\r\n\r\n2,8\r\n", QStringLiteral("Datos incorrectos de posición/puntos en la línea 3"), 0},
        {"POS;POINTS\r\n1;10\r\n", QStringLiteral("Formato de importación de puntuaciones incorrecto"), 0},
        {"PUESTO,PUNTOS\r\n", QStringLiteral("Formato de importación de puntuaciones incorrecto"), 0},
        {"", QStringLiteral("Formato de importación de puntuaciones incorrecto"), 0},
        // A points table has a few hundred places at most: a longer file is no table.
        {TablaDe(1000), {}, 1000},
        {TablaDe(1001),
         QStringLiteral("El fichero tiene 1001 posiciones y un sistema de puntos admite 1000 como máximo. No se ha "
                        "importado nada."),
         0},
        {TablaDe(1001).replace("\r\n1,", "\r\n1,x"),
         QStringLiteral("El fichero tiene 1001 posiciones y un sistema de puntos admite 1000 como máximo. No se ha "
                        "importado nada."),
         0},
        {TablaDe(1000).replace("\r\n", "\r") + "7,1",
         QStringLiteral("El fichero tiene 1001 posiciones y un sistema de puntos admite 1000 como máximo. No se ha "
                        "importado nada."),
         0},
        {TablaDe(1000).replace("\r\n", "\n"), {}, 1000},
        {TablaDe(1001).replace("POS,", "PUESTO,"), QStringLiteral("Formato de importación de puntuaciones incorrecto"), 0},
    };
    for (const Caso &c : casos) {
        // Read whole or refused by its count of lines before they are split, the file gives the same.
        const QString f = Fichero(c.bytes);
        for (const TPuntuacionCSV &r : {AnalizarPuntuacionCSV(LeerLineasCSV(f)), LeerPuntuacionCSV(f)}) {
            // The message is cut to 100 bytes because some of these files have a thousand lines.
            EXPECT_EQ(r.error, c.error) << c.bytes.left(100).constData();
            EXPECT_EQ(r.filas.size(), c.filas) << c.bytes.left(100).constData();
        }
    }
}

TEST_F(PuntuacionFichero, NamesAndTextInUtf8OrWindows1252)
{
    // The header in UTF-8 with a byte order mark, and a Windows-1252 file: both read.
    EXPECT_TRUE(AnalizarPuntuacionCSV(LeerLineasCSV(Fichero("\xEF\xBB\xBFPOS,POINTS\r\n1,3\r\n"))).error.isEmpty());
    // A lone E9 byte is not valid UTF-8, so the text is read as Windows-1252, where it is é.
    EXPECT_EQ(LeerLineasCSV(Fichero("POS,POINTS\r\n1,3 \xE9\r\n")).last(), QStringLiteral("1,3 é"));
    const TPuntuacionCSV r = AnalizarPuntuacionCSV(LeerLineasCSV(Fichero("\xEF\xBB\xBFPOS,POINTS\r\n1,3\r\n")));
    ASSERT_EQ(r.filas.size(), 1u);
    EXPECT_EQ(r.filas[0].puntos, 3);
}

TEST_F(PuntuacionFichero, AFailedImportLeavesNoTable)
{
    // Counted before the import, so the check at the end does not depend on how many tables a new
    // database holds.
    const qint64 antes = Tablas();
    platform::SqlExec(db(), QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE ON PUNTOS WHEN NEW.posicion=2 "
                                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    try {
        ImportarPuntuacion(*datos, QStringLiteral("Rota"), {{1, 10}, {2, 8}, {3, 6}});
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(platform::ExceptionText(e).startsWith(QStringLiteral("Error cargando puntuación en la línea 3. ")))
            << platform::ExceptionText(e).toStdString();
    }
    EXPECT_EQ(Tablas(), antes);
    EXPECT_FALSE(datos->ExistePuntuacion(QStringLiteral("Rota")));
}
