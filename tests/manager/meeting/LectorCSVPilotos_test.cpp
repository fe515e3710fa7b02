/*
 * These tests check how driver lists in CSV become rows and error messages, from the splitting of
 * one line up to a whole file read as a stream. LeerCSVPilotos takes lines already separated and
 * has no header, while LeerFicheroCSVPilotos skips the file's first line and adds size limits,
 * progress and cancelling. Bad lines are reported by number and reading goes on, except where a
 * test shows it stopping. Both readers take a function that tells whether a driver's id is already
 * stored.
 */
#include "LectorCSVPilotos.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using manager::LeerCSVPilotos;
using manager::LeerFicheroCSVPilotos;
using manager::TLecturaCSV;
using manager::TLimitesCSV;

// Plays the stored drivers: 7 is the one id that exists, so any other should come back as "0".
bool SoloSiete(int id) { return id == 7; }

QList<QByteArray> Lineas(std::initializer_list<const char *> l)
{
    QList<QByteArray> r;
    for (const char *s : l)
        r << QByteArray(s);
    return r;
}

TEST(CamposCSV, QuotesBlanksAndCommas)
{
    // Outside quotes a blank separates fields just as a comma does, and inside them a doubled
    // quote stands for one. A trailing comma adds an empty field, while an empty line has no
    // fields at all.
    struct Caso {
        const char *linea;
        QStringList campos;
    } casos[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"  \"Ruiz \"\"el\"\" Gil\" , x", {"Ruiz \"el\" Gil", "x"}},
        {"a,", {"a", ""}},
        {"Ruiz Gil,b", {"Ruiz", "Gil", "b"}},
        {"", {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(manager::CamposCSV(QString::fromUtf8(c.linea)), c.campos) << c.linea;
}

TEST(LeerCSVPilotos, TheTenFieldLine)
{
    struct Caso {
        const char *nombre;
        const char *linea;
        const char *id, *apellidos, *f1, *ranking;
    } casos[] = {
        {"stored driver", "7,Ana,\"Ruiz Gil\",Club,123,27.145,0,0,Rayo,5", "7", "Ruiz Gil", "27145", "5"},
        {"driver not stored", "8,Ana,\"Ruiz Gil\",Club,123,27.145,0,0,Rayo,5", "0", "Ruiz Gil", "27145", "5"},
        {"unquoted surnames shift the fields", "7,Ana,Ruiz Gil,Club,123,27.145,0,0,Rayo,5", "7", "Ruiz", "123", "Rayo"},
    };
    // The decimal point is dropped, so 27.145 is read as 27145. In the unquoted case "Ruiz Gil"
    // becomes two fields and everything after it moves one place: F1 gets 123 and the ranking gets
    // Rayo, with no error reported.
    for (const Caso &c : casos) {
        const TLecturaCSV r = LeerCSVPilotos(Lineas({c.linea}), SoloSiete);
        ASSERT_EQ(r.Filas.size(), 1) << c.nombre;
        EXPECT_EQ(r.Filas[0].Id, QString::fromUtf8(c.id)) << c.nombre;
        EXPECT_EQ(r.Filas[0].Apellidos, QString::fromUtf8(c.apellidos)) << c.nombre;
        EXPECT_EQ(r.Filas[0].F1, QString::fromUtf8(c.f1)) << c.nombre;
        EXPECT_EQ(r.Filas[0].Ranking, QString::fromUtf8(c.ranking)) << c.nombre;
        EXPECT_TRUE(r.Errores.isEmpty()) << c.nombre;
    }
}

TEST(LeerCSVPilotos, ALineEndingInsideATransponderGroupStopsTheReading)
{
    const char *base = "0,A,B,C,1,0,0,0,n,1,ES,,,L,V,0,,red,AB,,3";
    const QByteArray extendida = QByteArray(base) + ",T1,uno,2";      // 24 fields
    const QByteArray corta = QByteArray(base) + ",T9";                // 22 fields: inside group 1
    // The third line breaks off inside a group, so the two rows before it are kept and the fourth
    // line, though good, is not read.
    const TLecturaCSV r = LeerCSVPilotos({extendida, extendida, corta, extendida}, SoloSiete);
    EXPECT_TRUE(r.Extendido);
    ASSERT_EQ(r.Filas.size(), 2);
    EXPECT_EQ(r.Filas[0].Grupos[0].transponder, QStringLiteral("T1"));
    // The line carries one group; the class of the next one, absent from it, reads as "0".
    EXPECT_EQ(r.Filas[0].Grupos[1].claseId, QStringLiteral("0"));
    EXPECT_EQ(r.Filas[0].Licencia, QStringLiteral("L"));
    ASSERT_FALSE(r.Errores.isEmpty());
    EXPECT_TRUE(r.Errores.last().startsWith(QStringLiteral("Error en formato de fichero CSV sobre la linea 3. "))) << r.Errores.last().toStdString();
}

TEST(LeerCSVPilotos, TheHundredthBadLineStopsTheReading)
{
    QList<QByteArray> lineas;
    for (int i = 0; i < 120; ++i)
        lineas << QByteArray("1,2,3");
    const TLecturaCSV r = LeerCSVPilotos(lineas, SoloSiete);
    ASSERT_EQ(r.Errores.size(), 101);
    EXPECT_EQ(r.Errores.last(), QStringLiteral("Error en formato de fichero CSV sobre la linea 100. Demasiados errores durante la lectura del fichero"));
}

TEST(LeerCSVPilotos, Windows1252LinesAreReadToo)
{
    // The bytes E9 and F1 are é and ñ in Windows-1252 and do not form valid UTF-8 here. The
    // literal is split after \xf1 because the following "a" is a hex digit and would be taken into
    // the escape.
    const TLecturaCSV r = LeerCSVPilotos({QByteArray("0,Jos\xe9,Pe\xf1" "a,C,1,0,0,0")}, SoloSiete);
    ASSERT_EQ(r.Filas.size(), 1);
    EXPECT_EQ(r.Filas[0].Nombre, QStringLiteral("José"));
    EXPECT_EQ(r.Filas[0].Apellidos, QStringLiteral("Peña"));
}

// A file in a folder of its own.
class FicheroCSV : public ::testing::Test {
protected:
    QString Fichero(const QByteArray &contenido)
    {
        // The counter gives each call a new name, so one test can write several files without
        // overwriting any.
        const QString f = dir.filePath(QStringLiteral("f%1.csv").arg(++n));
        QFile q(f);
        q.open(QIODevice::WriteOnly);
        q.write(contenido);
        // The local QFile closes as it goes out of scope, so the contents are on disk before the
        // caller opens the path.
        return f;
    }
    QStringList Nombres(const TLecturaCSV &r)
    {
        QStringList l;
        for (const auto &f : r.Filas)
            l << f.Nombre;
        return l;
    }
    QTemporaryDir dir;
    int n = 0;
};

// The file read as a stream gives the rows the lines give: line ends of either kind, a last line without one.
TEST_F(FicheroCSV, TheStreamGivesTheRowsOfTheLines)
{
    struct Caso {
        const char *nombre;
        QByteArray contenido;
        QStringList nombres;
        int errores;
    } casos[] = {
        {"LF", "h\n0,Ana,R,C,1,0,0,0\n0,Luis,G,C,2,0,0,0\n", {"Ana", "Luis"}, 0},
        {"CR LF, no end on the last line", "h\r\n0,Ana,R,C,1,0,0,0\r\n0,Luis,G,C,2,0,0,0", {"Ana", "Luis"}, 0},
        {"header only", "h\n", {}, 0},
        {"an empty line is a bad line", "h\n\n0,Ana,R,C,1,0,0,0\n", {"Ana"}, 1},
    };
    // The first line, "h", gives neither a row nor an error. An empty line in the middle is
    // different: it counts as one error and the reading goes on.
    for (const Caso &c : casos) {
        const TLecturaCSV r = LeerFicheroCSVPilotos(Fichero(c.contenido), SoloSiete);
        EXPECT_EQ(Nombres(r), c.nombres) << c.nombre;
        EXPECT_EQ(r.Errores.size(), c.errores) << c.nombre;
    }
    // Three failures that throw instead of returning errors: an empty file, a missing one, and a
    // file of 20 bytes against a limit of 10.
    EXPECT_THROW(LeerFicheroCSVPilotos(Fichero(""), SoloSiete), std::exception);
    EXPECT_THROW(LeerFicheroCSVPilotos(dir.filePath(QStringLiteral("no-existe.csv")), SoloSiete), std::exception);
    TLimitesCSV pequeno;
    pequeno.maxBytes = 10;
    EXPECT_THROW(LeerFicheroCSVPilotos(Fichero("h\n0,Ana,R,C,1,0,0,0\n"), SoloSiete, pequeno), std::exception);
}

// A line or a field over its cap is reported by its line and skipped without being kept; the lines after the
// last row the reading keeps are counted and reported.
TEST_F(FicheroCSV, LinesFieldsAndRowsOverTheirCapsAreReportedNotKept)
{
    TLimitesCSV limites;
    limites.maxLinea = 40;
    limites.maxCampo = 6;
    limites.maxFilas = 2;
    const QByteArray larga = "0,Ana," + QByteArray(100, 'x') + ",C,1,0,0,0\n";
    const TLecturaCSV r = LeerFicheroCSVPilotos(Fichero("h\n" + larga +
                                                        "0,Bea,Ruiz Gil,C,1,0,0,0\n"
                                                        "0,\"Carmen Sol\",R,C,1,0,0,0\n"
                                                        "0,Dani,R,C,1,0,0,0\n"
                                                        "0,Eva,R,C,1,0,0,0\n"
                                                        "x\n"
                                                        "0,Fede,R,C,1,0,0,0\n"),
                                                SoloSiete, limites);
    EXPECT_EQ(Nombres(r), (QStringList{"Bea", "Dani"}));
    EXPECT_EQ(r.SinLeer, 3);
    EXPECT_EQ(r.Errores,
              (QStringList{QStringLiteral("Error en la estructura del registro. Linea 1: la línea tiene más de 40 bytes"),
                           QStringLiteral("Error en la estructura del registro. Linea 3: el campo 2 tiene más de 6 caracteres"),
                           QStringLiteral("El fichero tiene más de 2 filas: las 3 líneas desde la linea 5 no se han leído")}));
    // The list of lines is read by the same rules.
    const TLecturaCSV l = LeerCSVPilotos({larga.trimmed(), QByteArray("0,Bea,R,C,1,0,0,0")}, SoloSiete, limites);
    EXPECT_EQ(Nombres(l), QStringList{"Bea"});
    ASSERT_EQ(l.Errores.size(), 1);
    EXPECT_EQ(l.Errores[0], QStringLiteral("Error en la estructura del registro. Linea 1: la línea tiene más de 40 bytes"));
}

// The progress callback sees the bytes read grow to the file's size; false from it cancels: no rows.
TEST_F(FicheroCSV, TheProgressCanCancelTheReading)
{
    QByteArray contenido("h\n");
    // 3000 lines of 18 bytes plus the header make 54002 bytes, enough for the progress to be
    // reported more than once.
    for (int i = 0; i < 3000; ++i)
        contenido += "0,Ana,R,C,1,0,0,0\n";
    const QString f = Fichero(contenido);
    QList<qint64> vistos;
    qint64 tamano = 0;
    const TLecturaCSV todo = LeerFicheroCSVPilotos(f, SoloSiete, {}, [&](qint64 leido, qint64 total) {
        vistos << leido;
        tamano = total;
        return true;
    });
    EXPECT_EQ(todo.Filas.size(), 3000);
    EXPECT_FALSE(todo.Cancelada);
    ASSERT_GE(vistos.size(), 2);
    EXPECT_TRUE(std::is_sorted(vistos.begin(), vistos.end()));
    EXPECT_LE(vistos.last(), tamano);
    EXPECT_EQ(tamano, contenido.size());

    int llamadas = 0;
    // Returns true on the first call and false on the second. Exactly two calls means the reader
    // stops asking once cancelled, and the rows read until then are dropped.
    const TLecturaCSV r = LeerFicheroCSVPilotos(f, SoloSiete, {}, [&](qint64, qint64) { return ++llamadas < 2; });
    EXPECT_TRUE(r.Cancelada);
    EXPECT_TRUE(r.Filas.isEmpty());
    EXPECT_EQ(llamadas, 2);
}

}  // namespace
