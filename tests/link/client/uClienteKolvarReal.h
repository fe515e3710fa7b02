#pragma once

// The real timing program on loopback for the viewer's tests: its own settings and database in a temporary folder,
// its viewer server on a free port, the suite's network lap counter and a start-light box on a pseudo-terminal that
// pauses and resumes the race; orders reach it over its pipe as the manager gives them.

#include "EventLoopWait.h"
#include "IniFile.h"
#include "LapCounterUnit.h"
#include "PipeFrame.h"
#include "PtyPair.h"
#include "RuntimeFolder.h"
#include "SingleInstance.h"
#include "TempDir.h"
#include "TimingDatabase.h"
#include "KolvarTest.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

class KolvarEnVivo : public ::testing::Test {
protected:
    KolvarEnVivo()
    {
        ini = dir.file(QStringLiteral("kolvar.ini"));
        QFile::copy(QStringLiteral(KOLVAR_SOURCE_DIR "/resources/kolvar.ini"), ini);
        QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString datos = dir.file(QStringLiteral("Datos"));
        QDir().mkpath(datos);
        Set(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), datos);
        {
            // The database, as the timing program makes it on a first start.
            timing::TimingDatabaseSetup setup;
            setup.carpetaDatos = datos;
            setup.carpetaRecursos = QStringLiteral(KOLVAR_SOURCE_DIR "/resources");
            timing::TimingDatabase db(setup);
            db.AbrirConexion(true);
        }
        {
            QTcpServer libre;
            libre.listen(QHostAddress::LocalHost, 0);
            puerto = libre.serverPort();
        }
        Set(QStringLiteral("REMOTO"), QStringLiteral("Activar"), QStringLiteral("1"));
        Set(QStringLiteral("REMOTO"), QStringLiteral("Puerto"), QString::number(puerto));
        Set(QStringLiteral("KOLVAR_LAN"), QStringLiteral("Activar"), QStringLiteral("1"));
        Set(QStringLiteral("KOLVAR_LAN"), QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
        Set(QStringLiteral("KOLVAR_LAN"), QStringLiteral("Puerto"), QString::number(unidad.Port()));
        // The start-light box on a pseudo-terminal: its PAUSE and RESUME records pause the race.
        Set(QStringLiteral("StartLights"), QStringLiteral("Activar"), QStringLiteral("1"));
        Set(QStringLiteral("StartLights"), QStringLiteral("Modo"), QStringLiteral("1"));
        Set(QStringLiteral("StartLights"), QStringLiteral("Setup"), semaforo.devicePath() + QStringLiteral(",9600,8,N,1"));
    }
    ~KolvarEnVivo() override
    {
        if (kolvar) {
            kolvar->kill();
            kolvar->waitForFinished();
        }
    }

    void Set(const QString &seccion, const QString &clave, const QString &valor)
    {
        platform::IniFile(ini).writeString(seccion, clave, valor);
    }

    bool Arrancar()
    {
        kolvar = std::make_unique<QProcess>();
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")));
        entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        kolvar->setProcessEnvironment(entorno);
        kolvar->start(QStringLiteral(KOLVAR_PROGRAM), {QStringLiteral("-ini"), ini});
        return kolvar->waitForStarted() &&
               testsupport::WaitUntil([] { return platform::SingleInstance::IsRunning(QStringLiteral("kolvar")); }, 60000) &&
               testsupport::WaitUntil([&] {
                   QTcpSocket s;
                   s.connectToHost(QStringLiteral("127.0.0.1"), puerto);
                   return s.waitForConnected(200);
               }, 20000);
    }

    // An order to the timing program over its pipe, as the manager gives it.
    // The pipe may come up after the viewer port on a busy machine: it is tried until the deadline.
    bool Orden(const QString &texto)
    {
        QLocalSocket pipe;
        const bool conectado = testsupport::WaitUntil([&] {
            pipe.connectToServer(runtime.path() + QStringLiteral("/KOLVAR"));
            if (pipe.waitForConnected(1000))
                return true;
            pipe.abort();
            return false;
        }, 60000);
        if (!conectado)
            return false;
        pipe.write(*timing::EncodePipeMessage(texto));
        return pipe.waitForBytesWritten(30000);
    }


    testsupport::TempDir dir;
    testsupport::RuntimeFolder runtime;
    testsupport::LapCounterUnit unidad;
    testsupport::PtyPair semaforo;
    QString ini;
    quint16 puerto = 0;
    std::unique_ptr<QProcess> kolvar;
};

}  // namespace testsupport
