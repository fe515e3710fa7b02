#include "uServiciosPruebaGestor.h"

#include "uArranqueGestor.h"
#include "uFrmGestion.h"

namespace manager {

void TServiciosPruebaGestor::AgregarReciente(const TPrueba &prueba) { gestion_.AgregarReciente(prueba); }
bool TServiciosPruebaGestor::CheckPipe() { return gestion_.CheckPipe(); }
bool TServiciosPruebaGestor::KolvarEnMarcha() { return gestion_.Conexion().KolvarEnMarcha(); }
bool TServiciosPruebaGestor::PipeConectado() { return gestion_.Conexion().Conectado(); }
bool TServiciosPruebaGestor::ConectarPipe(int esperaMs) { return gestion_.Conexion().ConectarEsperando(esperaMs); }
void TServiciosPruebaGestor::ConectarPipeMasTarde(int esperaMs) { gestion_.Conexion().ConectarDurante(esperaMs); }
bool TServiciosPruebaGestor::EnviarPipe(const QString &orden) { return gestion_.Conexion().PipeKolvar().Send(orden); }

TOpcionesKolvar TServiciosPruebaGestor::OpcionesKolvar() const
{
    TOpcionesKolvar o;
    o.carpetaPrograma = gestion_.CarpetaEjecutable();
    o.debug = ModoDebug;
    o.ficheroIni = IniEnLinea ? FicheroIni : QString();
    return o;
}

}  // namespace manager
