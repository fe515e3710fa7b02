/*
 * Opens a run's lap file in its own window and supplies the stored results for its cars.
 * AbrirResumenVueltas hands the window a ResultadosCochesGestor, which passes each request on to
 * TDatos.
 */
#include "ResumenVueltas.h"

#include "uLogFile.h"
#include "uDatos.h"

#include <QFileInfo>

namespace manager {

void ResultadosCochesGestor::CargarResultadosCoches(int carrera, TListaCoches &coches)
{
    datos_.CargarResultadosCoches(carrera, coches);
}

viewer::TFrmListaVueltas *AbrirResumenVueltas(QWidget *principal, TDatos &datos, int carreraId, const QString &fichero,
                                             const QString &titulo, const QString &ficheroAjustes)
{
    if (!QFileInfo(fichero).isFile())
        return nullptr;
    auto *resultados = new ResultadosCochesGestor(datos);
    viewer::OpcionesVistaVueltas o;
    o.gestor = true;
    o.resultados = resultados;
    o.ficheroAjustes = ficheroAjustes;
    auto *ventana = new viewer::TFrmListaVueltas(o, principal);
    ventana->setWindowFlag(Qt::Window);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // The window only has a raw pointer, so the results object is freed once the window is gone.
    QObject::connect(ventana, &QObject::destroyed, [resultados] { delete resultados; });
    try {
        ventana->AbrirFichero(carreraId, fichero);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("Lap file not read: ") + fichero + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        // The window was never shown, so closing cannot delete it; this also frees resultados.
        delete ventana;
        return nullptr;
    }
    ventana->setWindowTitle(titulo);
    ventana->show();
    return ventana;
}

}  // namespace manager
