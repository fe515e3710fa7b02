#include "LectorCSVPilotos.h"

#include <gtest/gtest.h>

namespace {

using manager::LeerCSVPilotos;
using manager::TLecturaCSV;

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
    const TLecturaCSV r = LeerCSVPilotos({extendida, extendida, corta, extendida}, SoloSiete);
    EXPECT_TRUE(r.Extendido);
    ASSERT_EQ(r.Filas.size(), 2);
    EXPECT_EQ(r.Filas[0].Grupos[0].transponder, QStringLiteral("T1"));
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
    const TLecturaCSV r = LeerCSVPilotos({QByteArray("0,Jos\xe9,Pe\xf1" "a,C,1,0,0,0")}, SoloSiete);
    ASSERT_EQ(r.Filas.size(), 1);
    EXPECT_EQ(r.Filas[0].Nombre, QStringLiteral("José"));
    EXPECT_EQ(r.Filas[0].Apellidos, QStringLiteral("Peña"));
}

}  // namespace
