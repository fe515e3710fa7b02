// The automatic upload of the web account window: with its box ticked, the run that the timing program's
// "Update:" names reaches the results service (an HTTPS stub) with its race, in that order.
#include "GestorTestSupport.h"
#include "ProgramaGestor.h"
#include "CarreraTestSupport.h"
#include "ResultadosPrueba.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"
#include "uFrmWebUser.h"

#include "DatosTestSupport.h"
#include "IniFile.h"
#include "LiveApiStub.h"
#include "PipeTestSupport.h"
#include "ScriptedPrompt.h"
#include "SqlQuery.h"
#include "uEnvioWeb.h"
#include "uInscripcion.h"
#include "uLiveApi.h"
#include "uPrueba.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>

namespace {

TEST(SubidaAutomatica, TheRunThatAnUpdateNamesIsUploadedWithItsRace)
{
    testsupport::RuntimeFolder runtime;
    testsupport::ManagerFolder folder;
    testsupport::ScriptedPrompt avisos;
    testsupport::StubThread servicio;
    // The replies the stub gives by request name, scripted before the manager starts: the user id
    // and token for the logon, then an id for the race and one for the run.
    servicio.Serve(QStringLiteral("userLogon"), 200, R"({"id": 7, "token": "T"})");
    servicio.Serve(QStringLiteral("race"), 200, R"({"rc_id": 13})");
    servicio.Serve(QStringLiteral("run"), 200, R"({"run_id": 14})");
    // The account's service, in the settings file the manager reads.
    const QString cuentas = folder.IniPath();
    QFile::copy(testsupport::ResourcesFolder() + QStringLiteral("/kolvar.ini"), cuentas);
    // QFile::copy gives the copy the permissions of its source, so a read-only resource would make
    // a settings file that the writeString below could not change.
    QFile::setPermissions(cuentas, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    platform::IniFile(cuentas).writeString(QStringLiteral("LIVE_RESULT_club"), QStringLiteral("server"),
                                           QString::fromLatin1(servicio.Api()));

    pipetest::ScriptedKolvar kolvar(runtime);
    kolvar.Start();
    manager::TLiveApi api;
    // Filled in by the factory below while the program starts. The factory holds this pointer, the
    // paths and the service by reference, so they are declared before the program and outlive it.
    manager::TFrmWebUser *cuenta = nullptr;
    manager::ProgramaGestor::Opciones o = testsupport::OpcionesGestor(folder);
    o.ventana.mostrar = false;
    o.crearCuentaWeb = [&](QWidget *principal, manager::TDatos &datos) {
        manager::TFrmWebUser::Opciones c;
        c.ficheroCuentas = cuentas;
        c.ficheroPerfil = cuentas;
        c.datos = &datos;
        // The captured reference names the program's own data object, not the factory's parameter,
        // so it is still good when an upload calls this long after the factory has returned.
        c.GenerarJsonPrueba = [&datos](int pruebaId, const QString &fichero) {
            manager::ResultadosPrueba r(datos, pruebaId);
            r.Recargar();
            r.GenerarJsonPrueba(fichero);
            return true;
        };
        cuenta = new manager::TFrmWebUser(principal, api, std::move(c));
        manager::EnvioWeb = cuenta;
        return cuenta;
    };
    manager::ProgramaGestor programa({}, std::move(o));
    programa.Arrancar();
    ASSERT_NE(cuenta, nullptr);
    manager::TFrmGestion &w = *programa.Principal();
    const QSqlDatabase db = programa.Datos()->DB();

    // A race of two entries in heat A, whose first run has its results.
    manager::TPrueba prueba(*programa.Datos(), nullptr);
    prueba.nombre = QStringLiteral("Open de otoño");
    prueba.Grabar();
    const QList<int> entradas = carreratest::EntradasMangaA(db, prueba.prueba_id, {QStringLiteral("Ana"), QStringLiteral("Bob")});
    manager::TFrmPrueba *ventana = w.AbrirPrueba(prueba.prueba_id, true);
    ASSERT_NE(ventana, nullptr);
    const int carreraId = carreratest::SerieMangaA(db, prueba.prueba_id);
    ASSERT_GT(carreraId, 0);
    // Laps in the order of the entries: Ana 12, Bob 11, so Ana must come first in the uploaded
    // results.
    carreratest::Resultados(db, carreraId, entradas, {12, 11});

    // Logged on, the box ticked.
    cuenta->CargarCuenta(QStringLiteral("club"));
    cuenta->EUser->setText(QStringLiteral("pepe"));
    cuenta->EPwd->setText(QStringLiteral("pw"));
    cuenta->EKey->setText(QStringLiteral("k3y"));
    cuenta->BtnTestClick();
    cuenta->ChkAuto->setChecked(true);
    // The precondition of the rest: without a logon and the ticked box no upload is due, and the
    // wait for "run" further down would just time out.
    ASSERT_TRUE(cuenta->SubirAutomaticamente());
    // Boxes shown while logging on are dropped, so the check at the end sees those of the upload
    // alone.
    avisos.shown.clear();

    // The manager connects by itself; a message can be sent once the server side has its client.
    ASSERT_TRUE(pipetest::WaitUntil([&] { return kolvar.HasClient(); }));
    kolvar.Send(QStringLiteral("Update:%1:%2").arg(prueba.prueba_id).arg(carreraId));
    ASSERT_TRUE(pipetest::WaitUntil([&] { return servicio.Names().contains(QStringLiteral("run")); }, 10000))
        << servicio.Names().join(QLatin1Char(',')).toStdString();
    // The wait ended on the last request of the sequence, so the whole list can be compared: a
    // repeated logon, or a run sent before its race, fails here.
    EXPECT_EQ(servicio.Names(), (QStringList{QStringLiteral("userLogon"), QStringLiteral("race"), QStringLiteral("run")}));
    const QByteArray run = servicio.Requests().last();
    EXPECT_TRUE(run.contains(QStringLiteral("%1.json").arg(carreraId).toLatin1())) << run.left(2000).constData();
    // The run's results as the race window wrote them on "Update:": Ana first with her 12 laps.
    const QByteArray primera = QByteArray("\"pos\": 1, \"points\": 0, \"racerid\": ").append(QByteArray::number(entradas[0]));
    // The text after the id closes the number: with id 1 the body must hold "racerid": 1,
    // "lapcount": 12, which an id of 11 would not match.
    EXPECT_TRUE(run.contains(QByteArray(primera).append(", \"lapcount\": 12"))) << run.constData();
    const QByteArray idCarrera = QByteArray("name=\"run_kolvar_id\"\r\n\r\n").append(QByteArray::number(carreraId));
    // A form field is its header, an empty line and the value. The line end after the value keeps
    // race 1 from matching race 13.
    EXPECT_TRUE(run.contains(QByteArray(idCarrera).append("\r\n"))) << run.constData();
    EXPECT_TRUE(QFile::exists(QDir(ventana->RutaCarpetaPrueba(false)).filePath(QStringLiteral("%1.json").arg(carreraId))));
    // The message is evaluated just when the check fails, so first() is not called on an empty
    // list.
    EXPECT_TRUE(avisos.shown.isEmpty()) << avisos.shown.first().text.toStdString();
    // The pointer is a global and outlives the locals of this test; cleared, it cannot lead a
    // later test to this window.
    manager::EnvioWeb = nullptr;
}

}  // namespace
