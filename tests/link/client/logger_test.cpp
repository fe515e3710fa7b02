#include "logger.h"

#include "KolvarTest.h"
#include "TempDir.h"

#include <QDir>
#include <QFileInfo>

using manager::TLogger;

namespace {

QStringList Lineas(const QString &fichero)
{
    QFile f(fichero);
    f.open(QIODevice::ReadOnly);
    QStringList l = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

class Logger : public ::testing::Test {
protected:
    QString Fichero() const { return dir.file(QStringLiteral("logs/router.log")); }
    TLogger::Reloj Reloj()
    {
        return [this] { return ahora; };
    }
    QStringList Copias() const
    {
        return QDir(dir.file(QStringLiteral("logs"))).entryList({QStringLiteral("router.*.log")}, QDir::Files);
    }

    testsupport::TempDir dir;
    QDateTime ahora{QDate(2024, 3, 5), QTime(14, 3, 22)};
};

TEST_F(Logger, OpensWithATitleBox)
{
    for (const QString &titulo : {QStringLiteral("DSRouter"), QString(20, QLatin1Char('T')), QString()}) {
        QFile::remove(Fichero());
        {
            TLogger log(Fichero(), 0, true, titulo, Reloj());
            ASSERT_TRUE(log.Activo());
            log.Escribir(QStringLiteral("hola"));
        }
        const QStringList l = Lineas(Fichero());
        ASSERT_EQ(l.size(), 10) << l.join(QLatin1Char('\n'));
        EXPECT_EQ(l[0], QString());
        EXPECT_EQ(l[1], QString(120, QLatin1Char('*')));
        EXPECT_EQ(l[2], QLatin1Char('*') + QString(118, QLatin1Char(' ')) + QLatin1Char('*'));
        EXPECT_EQ(l[3].size(), 120) << l[3];
        EXPECT_TRUE(l[3].startsWith(QStringLiteral("* ") + titulo + QLatin1Char(' '))) << l[3];
        EXPECT_TRUE(l[3].endsWith(QStringLiteral("Tuesday 05, March 24 - 14:03:22 *"))) << l[3];
        EXPECT_EQ(l[4], l[2]);
        EXPECT_EQ(l[5], l[1]);
        EXPECT_EQ(l[6], QString());
        EXPECT_EQ(l[7], TLogger::Cabecera);
        EXPECT_EQ(l[8], QString(120, QLatin1Char('=')));
        EXPECT_EQ(l[9], QStringLiteral("2024/03/05 14:03:22 --> hola"));
    }
}

TEST_F(Logger, ReopeningAppendsAndLevelsFilter)
{
    QStringList copia;
    {
        TLogger log(Fichero(), 0, false, QStringLiteral("T"), Reloj());
        log.Escribir(QStringLiteral("closed: nothing"));
        EXPECT_FALSE(QFile::exists(Fichero()));
        log.SetActivo(true);
        log.FLines = &copia;
        log.NivelMinimo = 3;
        log.Escribir(QStringLiteral("below"), 2);
        log.Escribir(QStringLiteral("at"), 3);
        log.Escribir(QStringLiteral("above"), 9);
    }
    {
        TLogger log(Fichero(), 0, true, QStringLiteral("T"), Reloj());
        log.Escribir(QStringLiteral("again"));
    }
    const QStringList l = Lineas(Fichero());
    EXPECT_EQ(l.size(), 21);
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QLatin1String("below")));
    EXPECT_EQ(l[9], QStringLiteral("2024/03/05 14:03:22 --> at"));
    EXPECT_EQ(l[10], QStringLiteral("2024/03/05 14:03:22 --> above"));
    EXPECT_EQ(l.last(), QStringLiteral("2024/03/05 14:03:22 --> again"));
    EXPECT_EQ(copia, (QStringList{"2024/03/05 14:03:22 --> at", "2024/03/05 14:03:22 --> above"}));
}

// A file already above the limit when the log opens is renamed aside at the first line.
TEST_F(Logger, AFileAboveTheLimitIsRenamedAtTheFirstLine)
{
    {
        QDir().mkpath(dir.file(QStringLiteral("logs")));
        QFile f(Fichero());
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(10 * 1024 * 1024 + 1024, 'x'));
    }
    TLogger log(Fichero(), 10000, true, QStringLiteral("DSRouter"), Reloj());
    log.NivelMinimo = 1;
    log.Escribir(QStringLiteral("below the level: no check"), 0);
    EXPECT_TRUE(Copias().isEmpty());
    log.NivelMinimo = 0;
    log.Escribir(QStringLiteral("first"));
    ASSERT_EQ(Copias(), QStringList{"router.240305-140322000.log"});
    const QStringList nuevo = Lineas(Fichero());
    ASSERT_EQ(nuevo.size(), 10);
    EXPECT_EQ(nuevo.last(), QStringLiteral("2024/03/05 14:03:22 --> first"));
}

// A feed that writes without pause: the file never grows much past its limit, and every line is kept in one of
// the files.
TEST_F(Logger, AFastWriterFillsFilesOfTheLimitAndLosesNoLine)
{
    constexpr int LimiteKB = 2, NumLineas = 400;
    TLogger log(Fichero(), LimiteKB, true, QStringLiteral("DSRouter"), Reloj());
    const QString texto(60, QLatin1Char('d'));
    qint64 mayor = 0;
    for (int i = 0; i < NumLineas; ++i) {
        ahora = ahora.addMSecs(10);
        log.Escribir(texto + QString::number(i));
        mayor = std::max(mayor, QFileInfo(Fichero()).size());
    }
    EXPECT_LE(mayor, (LimiteKB + 1) * 1024 + 100);
    const QStringList copias = Copias();
    EXPECT_GE(copias.size(), 10);
    int guardadas = 0;
    for (const QString &c : copias + QStringList{QStringLiteral("router.log")})
        guardadas += int(Lineas(dir.file(QStringLiteral("logs/") + c)).filter(texto).size());
    EXPECT_EQ(guardadas, NumLineas);
}

// With a number of copies to keep, a writer without pause leaves that many copies and the live file: the newest
// ones. The pattern may count copies of earlier runs; live files and other logs stay.
TEST_F(Logger, KeepsABoundedNumberOfCopiesTheOldestGo)
{
    const QString otraEjecucion = dir.write(QStringLiteral("logs/router.20240101-000000.230101-000000000.log"), "old run");
    const QString vivaAnterior = dir.write(QStringLiteral("logs/router.20240101-000000.log"), "old live file");
    const QString ajena = dir.write(QStringLiteral("logs/other.1.log"), "someone else's");
    for (const QString &f : {otraEjecucion, vivaAnterior, ajena}) {
        QFile h(f);
        h.open(QIODevice::ReadWrite);
        h.setFileTime(ahora.addDays(-1), QFileDevice::FileModificationTime);
    }
    const QString fichero = dir.file(QStringLiteral("logs/router.20240305-140322.log"));
    TLogger log(fichero, 1, true, QStringLiteral("DSRouter"), Reloj());
    log.MaxCopias = 3;
    log.PatronCopias = QStringLiteral("router.*.*.log");
    const QString texto(60, QLatin1Char('k'));
    QString ultima;
    for (int i = 0; i < 300; ++i) {
        ahora = ahora.addMSecs(10);
        ultima = texto + QString::number(i);
        log.Escribir(ultima);
    }
    const QStringList copias =
        QDir(dir.file(QStringLiteral("logs"))).entryList({QStringLiteral("router.*.*.log")}, QDir::Files, QDir::Name);
    ASSERT_EQ(copias.size(), 3) << copias.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(QFile::exists(otraEjecucion)) << "the oldest copy, of an earlier run, went first";
    EXPECT_TRUE(QFile::exists(vivaAnterior));
    EXPECT_TRUE(QFile::exists(ajena));
    qint64 total = 0;
    for (const QString &c : copias)
        total += QFileInfo(dir.file(QStringLiteral("logs/") + c)).size();
    EXPECT_LE(total, 3 * (2 * 1024 + 100));
    // The newest lines are kept: the last in the live file, the ones before it in the newest copy.
    EXPECT_TRUE(Lineas(fichero).last().endsWith(ultima));
    EXPECT_FALSE(Lineas(dir.file(QStringLiteral("logs/") + copias.last())).filter(texto + QStringLiteral("2")).isEmpty());
}

// A copy that cannot take the file's place leaves the log in the old file, which is tried again a limit's worth
// later, not at every line (each try writes a new title box).
TEST_F(Logger, AFailedRenameIsNotTriedAtEveryLine)
{
    TLogger log(Fichero(), 1, true, QStringLiteral("DSRouter"), Reloj());
    // The clock stands still: the copy's name is taken.
    dir.write(QStringLiteral("logs/router.240305-140322000.log"), "taken");
    for (int i = 0; i < 60; ++i)
        log.Escribir(QString(60, QLatin1Char('e')));
    const QStringList lineas = Lineas(Fichero());
    EXPECT_EQ(lineas.filter(QString(60, QLatin1Char('e'))).size(), 60);
    EXPECT_LE(lineas.filter(TLogger::Cabecera).size(), 8);
}

// Old copies go only when days to keep are set, and only this log's own: other logs in the folder stay.
TEST_F(Logger, DeletesOnlyItsOwnOldCopies)
{
    const QString vieja = dir.write(QStringLiteral("logs/router.230101-000000000.log"), "old");
    const QString ajena = dir.write(QStringLiteral("logs/other.log"), "someone else's");
    const QDateTime antiguo = ahora.addDays(-30);
    for (const QString &f : {vieja, ajena}) {
        QFile h(f);
        h.open(QIODevice::ReadWrite);
        h.setFileTime(antiguo, QFileDevice::FileModificationTime);
    }
    TLogger log(Fichero(), 1, true, QStringLiteral("T"), Reloj());
    log.Rotar();
    EXPECT_TRUE(QFile::exists(vieja)) << "days to keep 0: nothing deleted";
    log.DiasConservar = 7;
    ahora = ahora.addSecs(1);
    log.Rotar();
    EXPECT_FALSE(QFile::exists(vieja));
    EXPECT_TRUE(QFile::exists(ajena));
    EXPECT_EQ(Copias().size(), 2) << Copias().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
