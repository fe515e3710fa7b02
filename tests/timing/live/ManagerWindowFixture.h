#pragma once

// The timing program started in a folder of its own with the manager's end of the pipe connected: orders go in
// through a real local socket and the notifications come back the same way.

#include "DriverRecords.h"
#include "KolvarTest.h"
#include "LiveTestSupport.h"
#include "ManagerServices.h"
#include "ModalAnswer.h"
#include "ProgramFolder.h"
#include "ProgramaKolvar.h"
#include "ScriptedPrompt.h"
#include "SqlQuery.h"
#include "uAjustes.h"
#include "uConfig.h"
#include "uDBPiloto.h"
#include "uFrmInfo.h"
#include "uFrmMain.h"
#include "uLVLog.h"
#include "Translate.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace livetest {

// The settings file start-up needs, with extra keys of the main section and extra sections.
inline QByteArray Settings(const QByteArray &general = {}, const QByteArray &sections = {})
{
    return "[CONFIGURACION]\r\nCarpetaDatos=Datos\r\n" + general + "[CARRERA]\r\n[ALARMAS]\r\n[MONITOR]\r\n" + sections;
}

class ManagerWindow : public ::testing::Test {
protected:
    void SetUp() override { timing::MultiInstancia = false; }
    void TearDown() override
    {
        client.Close();
        delete timing::FrmMain;
        if (timing::FrmInfo)
            delete timing::FrmInfo;
        timing::Ajustes = timing::TAjustes();
        timing::auto_start = false;
        timing::InicioEntrenamiento = false;
    }

    // Starts the program, waits for its start-up step and connects the manager. `devices`: the lap counters'
    // devices in place of the machine's.
    bool Start(const QByteArray &settings = Settings(), const QStringList &arguments = {},
               const timing::TDispositivosContador *devices = nullptr)
    {
        dir.write(QStringLiteral("kolvar.ini"), settings);
        timing::ProgramaKolvar::Opciones o;
        o.carpetaPrograma = dir.path();
        o.iniPorDefecto = folder_.shipped;
        o.esperaSplashMs = 0;
        o.esperaArranqueMs = 100;
        o.esperaReinicioMs = 0;
        o.dispositivos = devices;
        program_ = std::make_unique<timing::ProgramaKolvar>(arguments, o);
        if (!program_->Arrancar() || !WaitUntil([] { return !timing::EnArranque; }, 5000))
            return false;
        CaptureLog();
        return client.Connect(QStringLiteral("KOLVAR")) &&
               WaitUntil([] { return timing::FrmMain->ServiciosGestor().Canal().Conectado(); });
    }

    // Ends the program as the tests do; the program folder and its database stay for the next start.
    void Stop()
    {
        client.Close();
        delete timing::FrmMain;
        program_.reset();
        logged_.clear();
    }

    // A passing of the car with that transponder at that race time, as a lap counter delivers it.
    static void Pass(const QString &transponder, std::int64_t ms)
    {
        timing::TCoche *coche = nullptr, *piloto = nullptr;
        timing::FrmMain->Configuracion().Coches.BuscarPorTransponder(transponder, coche, piloto);
        timing::FrmMain->ReceptorVueltas().Vuelta(QStringLiteral("A"), coche, transponder, ms, piloto, 0, 0);
    }

    // Sends an order and runs the event loop until the window has taken it.
    void Order(const QString &text)
    {
        const QString taken = platform::Translate("Manager remote order: ") + text;
        client.Send(text);
        ASSERT_TRUE(WaitUntil([&] { return Log().contains(taken); })) << text;
        Settle(50);
    }

    // Every line logged since start-up: loading a race file clears the log window, not this list.
    QStringList Log() const { return logged_; }

    QString RaceFile(const QString &name, const QByteArray &content)
    {
        return dir.write(QStringLiteral("meeting/") + name, content);
    }
    QString Base(const QString &rcf) const { return rcf.chopped(4); }

    QSqlDatabase Db() const { return timing::FrmPilotos->DB(); }
    qint64 Count(const QString &sql) const { return platform::SqlInteger(Db(), sql); }

    // Drivers registered in race meeting 3: registration 200 + n for driver n, with transponder 25 + n.
    void RegisterDrivers(const QStringList &names)
    {
        for (int n = 1; n <= names.size(); ++n) {
            platform::SqlExec(Db(), QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre) VALUES (:id, :nombre)"),
                              {{QStringLiteral(":id"), n}, {QStringLiteral(":nombre"), names[n - 1]}});
            platform::SqlExec(Db(),
                              QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (inscripcion_id, prueba_id, piloto_id, "
                                             "transponder) VALUES (:ins, 3, :id, :tx)"),
                              {{QStringLiteral(":ins"), 200 + n},
                               {QStringLiteral(":id"), n},
                               {QStringLiteral(":tx"), QString::number(25 + n)}});
        }
    }

    // Starts the loaded race at once: no countdown, the start question answered "Iniciar Carrera" and the entry
    // check's question (a car without a driver) yes.
    static bool StartRace()
    {
        testsupport::ModalAnswer dialogs;
        dialogs.Click(QStringLiteral("BtnIniciar"));
        testsupport::ScriptedPrompt yes{platform::Button::Yes};
        timing::FrmMain->Sesion().Param.CuentaAtras = QStringLiteral("0");
        timing::FrmMain->PrepararCarrera(false, false, false);
        return WaitUntil([] { return timing::FrmMain->CarreraIniciada(); });
    }

    // The manager hands the run over with its race order (what loading it asks gets the first button) and the
    // director starts it at once.
    bool OrderRaceAndStart(const QString &raceFile)
    {
        {
            testsupport::ScriptedPrompt prompt;
            Order(QStringLiteral("race:") + raceFile);
        }
        return StartRace();
    }

    // Passings, each of a transponder at a race time in ms.
    static void Passes(std::initializer_list<std::pair<const char *, int>> passings)
    {
        for (const auto &[transponder, ms] : passings)
            Pass(QString::fromLatin1(transponder), ms);
    }

    static timing::TCoche *CarNamed(const QString &name)
    {
        for (timing::TCoche *c : timing::FrmMain->ListaCoches())
            if (c->Nombre == name)
                return c;
        return nullptr;
    }

    RuntimeFolder runtime_;
    ProgramFolder folder_;
    testsupport::TempDir &dir = folder_.dir;
    PipeClient client;

private:
    void CaptureLog()
    {
        timing::TEventLog &log = timing::FrmLOG->Modelo();
        for (const auto &e : log.Eventos())
            logged_ << e.Texto;
        QObject::connect(&log, &QAbstractItemModel::rowsInserted, &log, [this, &log](const QModelIndex &, int first, int last) {
            for (int i = first; i <= last && i < log.Eventos().size(); ++i)
                logged_ << log.Eventos()[i].Texto;
        });
    }

    std::unique_ptr<timing::ProgramaKolvar> program_;
    QStringList logged_;
};

}  // namespace livetest
