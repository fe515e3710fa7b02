/*
 * Connects the viewer service to the race window through callbacks. They hold the window by
 * reference, so it must outlive their use, and they are set before Instalar starts the service's
 * work.
 */
#include "VisoresVentana.h"

#include "DriverRecords.h"
#include "Exception.h"
#include "RaceControl.h"
#include "RoutineLine.h"
#include "uDBPiloto.h"
#include "uFrmMain.h"

namespace timing {

VisoresVentana::VisoresVentana(TFrmMain &ventana) : servicio_(ventana.Sesion())
{
    servicio_.CochesEnPantalla = [&ventana] { return QList<TCoche *>(ventana.ListaCoches()); };
    servicio_.ListaPilotos = [] {
        QStringList lista;
        // Without the drivers form the viewers get an empty list.
        if (!FrmPilotos)
            return lista;
        try {
            DriverRecords(FrmPilotos->DB().connectionName()).ListaPilotos(lista);
        } catch (const std::exception &e) {
            if (FrmMain)
                FrmMain->EscribirLog(platform::RoutineLine("ServidorListaPilotos", platform::ExceptionText(e)), 4);
            // Drops names read before the failure, so a partial list is not sent.
            lista.clear();
        }
        return lista;
    };
    servicio_.Log = [&ventana](const QString &texto, int nivel) { ventana.EscribirLog(texto, nivel); };
    servicio_.Instalar();
}

void VisoresVentana::CerrarConexiones()
{
    servicio_.CerrarConexiones();
}

}  // namespace timing
