#include "EscritorClasificacionHTML.h"

#include "FileFaults.h"
#include "TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace manager;

namespace {

// A page of `pilotos` drivers in two races, the first race discarded; `marca` goes into every driver's name.
std::shared_ptr<const TPaginaClasificacion> Pagina(int pilotos, const QString &marca = {})
{
    auto p = std::make_shared<TPaginaClasificacion>(TPaginaClasificacion{
        .titulo = QStringLiteral("Kolvar Manager"), .campeonato = QStringLiteral("[GT] Liga"),
        .nota = QStringLiteral("NOTA: Se descuentan los peores"), .grupo = QStringLiteral("Grupo"), .pos = QStringLiteral("Pos"),
        .piloto = QStringLiteral("Piloto"), .descartes = 1, .primeraCelda = 3, .numCeldas = 2,
        .columnas = {"Pos", "Piloto", "Club", "Carrera 1", "Carrera 2", "TOTAL", "Media"}});
    for (int i = 0; i < pilotos; ++i) {
        const QString nombre = QStringLiteral("Piloto %1%2").arg(i).arg(marca);
        p->filas.push_back({nombre, QStringLiteral("Club"), {QString::number(i + 1), nombre, "Club", "6 (3)", "10 (1)", "10", "10.0"}});
        p->descartadas.insert(p->descartadas.end(), {true, false});
    }
    return p;
}

QByteArray BytesPagina(const std::shared_ptr<const TPaginaClasificacion> &p) { return TWebCampeonato::TextoClasificacionHTML(*p).toUtf8(); }

QByteArray LeerPagina(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class StandingsPageWriter : public ::testing::Test {
protected:
    QString Fichero(const QString &carpeta = QStringLiteral("Liga")) const
    {
        return QDir(dir.path()).filePath(carpeta + QStringLiteral("/clasificacion.html"));
    }
    testsupport::TempDir dir;
};

// A page is written again only when what it shows changed, or when its file went.
TEST_F(StandingsPageWriter, WritesAPageOnlyWhenItChangedOrItsFileWent)
{
    TEscritorClasificacionHTML escritor;
    const auto a = Pagina(3), b = Pagina(3, QStringLiteral("b"));
    const struct {
        std::shared_ptr<const TPaginaClasificacion> pagina;
        bool borrar;  // the file is removed before
        int escritos;
    } pasos[] = {
        {a, false, 1},
        {a, false, 1},
        {Pagina(3), false, 1},  // the same values in another copy
        {b, false, 2},
        {b, true, 3},
        {a, false, 4},
    };
    for (const auto &paso : pasos) {
        if (paso.borrar) {
            ASSERT_TRUE(QFile::remove(Fichero()));
        }
        escritor.Pedir(Fichero(), paso.pagina);
        escritor.Esperar();
        EXPECT_EQ(escritor.Escritos(), paso.escritos);
        EXPECT_EQ(LeerPagina(Fichero()), BytesPagina(paso.pagina)) << paso.escritos;
    }
}

// Pages asked for one file while the writer is busy: only the last one asked for is written; another file's page
// is not lost.
TEST_F(StandingsPageWriter, ANewerPageForAFileReplacesTheOneWaiting)
{
    TEscritorClasificacionHTML escritor;
    const auto grande = Pagina(20000);
    escritor.Pedir(Fichero(QStringLiteral("Nacional")), grande);
    std::shared_ptr<const TPaginaClasificacion> ultima;
    const int versiones = 20;
    for (int v = 0; v < versiones; ++v) {
        ultima = Pagina(5, QString::number(v));
        escritor.Pedir(Fichero(), ultima);
    }
    escritor.Esperar();
    EXPECT_EQ(LeerPagina(Fichero()), BytesPagina(ultima));
    EXPECT_EQ(LeerPagina(Fichero(QStringLiteral("Nacional"))), BytesPagina(grande));
    EXPECT_LT(escritor.Escritos(), 1 + versiones);
}

// The new page goes to a file of its own that then takes the old one's name: whoever reads the old file reads it
// whole, and nothing else is left in the folder.
TEST_F(StandingsPageWriter, ANewPageReplacesTheFileWhole)
{
    TEscritorClasificacionHTML escritor;
    const auto vieja = Pagina(500), nueva = Pagina(2000, QStringLiteral("n"));
    escritor.Pedir(Fichero(), vieja);
    escritor.Esperar();
    QFile lector(Fichero());
    ASSERT_TRUE(lector.open(QIODevice::ReadOnly));
    escritor.Pedir(Fichero(), nueva);
    escritor.Esperar();
    EXPECT_EQ(lector.readAll(), BytesPagina(vieja));
    EXPECT_EQ(LeerPagina(Fichero()), BytesPagina(nueva));
    EXPECT_EQ(QDir(QFileInfo(Fichero()).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"clasificacion.html"});
}

// A page that cannot be written (a full disk) leaves the old page as it was and is reported; asked for again once
// there is room, it is written.
TEST_F(StandingsPageWriter, AFailedWriteKeepsTheOldPageAndIsReported)
{
    TEscritorClasificacionHTML escritor;
    QStringList errores;
    QObject::connect(&escritor, &TEscritorClasificacionHTML::Error, [&errores](const QString &e) { errores << e; });
    const auto vieja = Pagina(2), nueva = Pagina(5000, QStringLiteral("n"));
    escritor.Pedir(Fichero(), vieja);
    escritor.Esperar();
    {
        testsupport::FileSizeLimit lleno(64 * 1024);
        escritor.Pedir(Fichero(), nueva);
        escritor.Esperar();
    }
    ASSERT_EQ(errores.count(), 1);
    EXPECT_TRUE(errores[0].contains(QStringLiteral("clasificacion.html"))) << errores[0].toStdString();
    EXPECT_EQ(LeerPagina(Fichero()), BytesPagina(vieja));
    EXPECT_EQ(escritor.Escritos(), 1);

    escritor.Pedir(Fichero(), nueva);
    escritor.Esperar();
    EXPECT_EQ(LeerPagina(Fichero()), BytesPagina(nueva));
    EXPECT_EQ(errores.count(), 1);
}

// The writer going (the window closing, the program ending) first writes what was asked for.
TEST_F(StandingsPageWriter, PagesAskedForAreWrittenBeforeTheWriterGoes)
{
    const auto pagina = Pagina(5000);
    {
        TEscritorClasificacionHTML escritor;
        for (const QString &carpeta : {QStringLiteral("A"), QStringLiteral("B")})
            escritor.Pedir(Fichero(carpeta), pagina);
    }
    for (const QString &carpeta : {QStringLiteral("A"), QStringLiteral("B")})
        EXPECT_EQ(LeerPagina(Fichero(carpeta)), BytesPagina(pagina)) << carpeta.toStdString();
}

}  // namespace
