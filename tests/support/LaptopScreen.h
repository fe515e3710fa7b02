#pragma once

// A window test on a laptop's 1366 x 768 screen: the offscreen platform's screen is 800 x 600 unless told
// otherwise, and a process has one platform for its life. A test that needs the laptop's screen runs itself again
// in a child process whose offscreen screen is 1366 x 768, and takes its result.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

inline const QSize PantallaPortatil(1366, 768);

inline bool EnPantallaPortatil()
{
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla && pantalla->size() == PantallaPortatil;
}

// Runs the current test again on the laptop's screen; true when it passed there. The child's output goes into the
// failure message.
inline bool PasaEnPantallaPortatil()
{
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral("{\"screens\": [{\"name\": \"laptop\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                           "\"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                .arg(PantallaPortatil.width())
                .arg(PantallaPortatil.height())
                .toUtf8());
    f.close();
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    hijo.setProcessEnvironment(entorno);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(t->test_suite_name()), QString::fromUtf8(t->name()))});
    const bool termino = hijo.waitForFinished(300000);
    const QByteArray salida = hijo.readAll();
    const bool paso = termino && hijo.exitStatus() == QProcess::NormalExit && hijo.exitCode() == 0 &&
                      salida.contains("[  PASSED  ] 1 test");
    EXPECT_TRUE(paso) << salida.toStdString();
    return paso;
}

}  // namespace testsupport
