#include "ProgramaGestor.h"
#include "ResumenVueltas.h"
#include "TrasInstalacion.h"
#include "ServiciosCampeonato.h"
#include "uDataModel.h"
#include "uDatos.h"
#include "ResultadosPrueba.h"
#include "uFrmDiploma.h"
#include "uFrmListDiploma.h"
#include "uFrmPrueba.h"
#include "uFrmWebUser.h"
#include "uLiveApi.h"
#include "uLogFile.h"

#include <QApplication>

namespace {

// The post-install step's services in the manager.
class ServiciosGestor : public timing::ServiciosInstalacion {
public:
    ServiciosGestor(manager::TDatos &datos, QString recursos) : datos_(datos), recursos_(std::move(recursos)) {}
    bool ConvertirTranspondersHex(const std::function<void()> &antesDeConfirmar) override
    {
        if (!datos_.Abierta())
            return false;
        manager::TDataModel(datos_.DB(), recursos_).ConvertirTranspondersHex(antesDeConfirmar);
        return true;
    }

private:
    manager::TDatos &datos_;
    QString recursos_;
};

// A championship's "Web ..." hands its races to the account window.
class EnvioCampeonatoWeb : public manager::TEnvioWebCampeonato {
public:
    void EnviarCampeonato(QWidget *, const manager::TEnvioCampeonato &envio) override
    {
        if (!manager::EnvioWeb || !envio.campeonato)
            return;
        QList<manager::TPruebaEnvio> pruebas;
        for (const auto &p : envio.pruebas)
            pruebas.append({p.nombre, p.pruebaId, p.marcada});
        manager::EnvioWeb->MostrarEnvioCampeonato(*envio.campeonato, envio.carpeta, pruebas);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kolgest"));
    QApplication::setOrganizationName(QStringLiteral("Kolvar"));
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    manager::ProgramaGestor::Opciones opciones;
    opciones.trasInstalacion = [](manager::TDatos &datos) {
        ServiciosGestor servicios(datos, QApplication::applicationDirPath() + QStringLiteral("/resources"));
        try {
            timing::TrasInstalacion(servicios, manager::FicheroIni);
        } catch (const std::exception &e) {
            manager::LogError(QStringLiteral("Post-install step failed: ") + QString::fromUtf8(e.what()));
        }
    };
    // The one results-service client and its account window; the client outlives the windows.
    manager::TLiveApi liveApi;
    opciones.crearCuentaWeb = [&liveApi](QWidget *principal, manager::TDatos &datos) {
        manager::TFrmWebUser::Opciones cuenta;
        cuenta.ficheroCuentas = manager::CarpetaPrograma + QStringLiteral("kolvar.ini");
        cuenta.ficheroPerfil = manager::FicheroIni;
        cuenta.datos = &datos;
        // The race's results file, from the race as stored.
        cuenta.GenerarJsonPrueba = [&datos](int pruebaId, const QString &fichero) {
            manager::ResultadosPrueba resultados(datos, pruebaId);
            resultados.Recargar();
            resultados.GenerarJsonPrueba(fichero);
            return true;
        };
        auto *ventana = new manager::TFrmWebUser(principal, liveApi, std::move(cuenta));
        manager::EnvioWeb = ventana;
        return ventana;
    };
    // A championship's "Web ..." opens the account window on its sending page.
    opciones.envioWeb = [] { return std::make_unique<EnvioCampeonatoWeb>(); };
    opciones.editorDiplomas = [](QWidget *principal, manager::TDatos &datos) {
        manager::TFrmDiploma::Opciones o;
        o.carpetaDatos = datos.Carpeta();
        manager::TFrmDiploma editor(principal, std::move(o));
        editor.exec();
    };
    // The diploma run of a race: its finals classification, as it stands now, and its entries, read into lists of
    // its own: the race's window loads its lists again while the dialog is open.
    opciones.listaDiplomas = [](QWidget *principal, manager::TDatos &datos, manager::TFrmPrueba &prueba) {
        manager::ResultadosPrueba r(datos, prueba.PruebaId());
        r.CargarClasificaciones();
        manager::TFrmListDiploma::Opciones o;
        o.carpetaDatos = datos.Carpeta() + QStringLiteral("/Diploma");
        o.plantilla = manager::TFrmListDiploma::PlantillaIncluida(datos.CarpetaRecursos());
        manager::TFrmListDiploma lista(principal, datos, r.Prueba(), r.ClasificacionFinales, r.Inscripciones,
                                       std::move(o));
        lista.exec();
    };
    // "Ver resumen": the lap window's file view with the run's stored results laid over the cars.
    opciones.verVueltas = [](QWidget *principal, manager::TDatos &datos, int carreraId, const QString &fichero,
                             const QString &titulo) {
        return manager::AbrirResumenVueltas(principal, datos, carreraId, fichero, titulo, manager::FicheroIni) != nullptr;
    };
    manager::ProgramaGestor programa(arguments, std::move(opciones));
    return programa.Ejecutar();
}
