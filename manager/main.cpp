#include "ProgramaGestor.h"
#include "ServiciosCampeonato.h"
#include "uDataModel.h"
#include "uDatos.h"
#include "uKolvar.h"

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
        timing::FicheroIni = manager::FicheroIni;
        ServiciosGestor servicios(datos, QApplication::applicationDirPath() + QStringLiteral("/resources"));
        try {
            timing::TrasInstalacion(servicios);
        } catch (const std::exception &e) {
            manager::LogError(QStringLiteral("Post-install step failed: ") + QString::fromUtf8(e.what()));
        }
    };
    // The results-service account window is not built yet: "Web ..." of a championship reaches this one, which
    // sends nothing.
    opciones.envioWeb = [] { return std::make_unique<manager::TEnvioWeb>(); };
    manager::ProgramaGestor programa(arguments, std::move(opciones));
    return programa.Ejecutar();
}
