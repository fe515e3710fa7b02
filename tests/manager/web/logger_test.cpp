/*
 * Checks the text log of the web part: its opening box, level filter, rotation by size and
 * clean-up of old copies. The fixture supplies the clock, so time moves only when a test changes
 * ahora, and stamps and copy names can be compared exactly. Each test works on logs/router.log in
 * its own temporary folder and reads the file back as lines.
 */
#include "logger.h"

#include "KolvarTest.h"
#include "TempDir.h"

#include <QDir>

using manager::TLogger;

namespace {

QStringList Lineas(const QString &fichero)
{
    QFile f(fichero);
    f.open(QIODevice::ReadOnly);
    QStringList l = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
    // The last line also ends in CR LF, so the split leaves an empty item at the end, removed
    // here. An empty file gives an empty list.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

class Logger : public ::testing::Test {
protected:
    QString Fichero() const { return dir.file(QStringLiteral("logs/router.log")); }
    TLogger::Reloj Reloj()
    {
        // Reads ahora at each call, so a test can move the time of a log that is already open.
        return [this] { return ahora; };
    }
    QStringList Copias() const
    {
        // The pattern needs a dot on both sides of the stamp, so router.log itself is not listed.
        return QDir(dir.file(QStringLiteral("logs"))).entryList({QStringLiteral("router.*.log")}, QDir::Files);
    }

    testsupport::TempDir dir;
    QDateTime ahora{QDate(2024, 3, 5), QTime(14, 3, 22)};
};

TEST_F(Logger, OpensWithATitleBox)
{
    for (const QString &titulo : {QStringLiteral("DSRouter"), QString(20, QLatin1Char('T')), QString()}) {
        // Opening appends, so the file of the previous title has to go first.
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
        // The list belongs to the test and must outlive log. It is attached after the opening and
        // gets just the lines that pass the level.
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
    // Each opening writes nine lines of box and header: 9 + 2 + 9 + 1 = 21.
    EXPECT_EQ(l.size(), 21);
    EXPECT_FALSE(l.join(QLatin1Char('\n')).contains(QLatin1String("below")));
    EXPECT_EQ(l[9], QStringLiteral("2024/03/05 14:03:22 --> at"));
    EXPECT_EQ(l[10], QStringLiteral("2024/03/05 14:03:22 --> above"));
    EXPECT_EQ(l.last(), QStringLiteral("2024/03/05 14:03:22 --> again"));
    EXPECT_EQ(copia, (QStringList{"2024/03/05 14:03:22 --> at", "2024/03/05 14:03:22 --> above"}));
}

// The size is checked at the first line, then at the first line more than 12 hours after the last check.
TEST_F(Logger, RotatesAtTheFirstLineMoreThanTwelveHoursAfterTheLastCheck)
{
    TLogger log(Fichero(), 10000, true, QStringLiteral("DSRouter"), Reloj());
    log.Escribir(QStringLiteral("first"));  // checks now: small
    {
        QFile f(Fichero());
        f.open(QIODevice::Append);
        // Brings the file to 10485760 + 1024 + 1 = 10486785 bytes, without a line break at the
        // end.
        f.write(QByteArray(10 * 1024 * 1024 + 1024 - int(f.size()) + 1, 'x'));
    }
    // Exactly twelve hours is not yet enough, and a line dropped by its level does not check
    // either; the next written line, 60 seconds later, rotates.
    ahora = ahora.addSecs(12 * 3600);
    log.Escribir(QStringLiteral("at twelve hours"));
    log.NivelMinimo = 1;
    ahora = ahora.addSecs(60);
    log.Escribir(QStringLiteral("below the level: no check"), 0);
    EXPECT_TRUE(Copias().isEmpty());
    log.NivelMinimo = 0;
    log.Escribir(QStringLiteral("after twelve hours"));
    ASSERT_EQ(Copias(), QStringList{"router.240306-020422000.log"});
    const QStringList nuevo = Lineas(Fichero());
    ASSERT_EQ(nuevo.size(), 10);
    EXPECT_EQ(nuevo.last(), QStringLiteral("2024/03/06 02:04:22 --> after twelve hours"));
    const QStringList viejo = Lineas(dir.file(QStringLiteral("logs/") + Copias().first()));
    // The x bytes have no line break, so this text shares their line and only the end can be
    // compared.
    EXPECT_TRUE(viejo.last().endsWith(QLatin1String("--> at twelve hours")));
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
    // Copies are named by the time, so the second one needs another moment to get a name of its
    // own.
    ahora = ahora.addSecs(1);
    log.Rotar();
    EXPECT_FALSE(QFile::exists(vieja));
    EXPECT_TRUE(QFile::exists(ajena));
    EXPECT_EQ(Copias().size(), 2) << Copias().join(QLatin1Char(' ')).toStdString();
}

}  // namespace
