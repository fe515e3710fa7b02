// Car entries of the race window: deleting and resetting cars, pasted entries, waiting for a transponder, the
// manual clock start, best laps and the manual lap corrections.

#include "uFrmMain.h"

#include "CarEntries.h"
#include "DriverRecords.h"
#include "Exception.h"
#include "Prompt.h"
#include "Translate.h"
#include "uDBPiloto.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uLVLog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>

namespace timing {

namespace {

QString Tr(const char *texto) { return platform::Translate(texto); }

// Stores the driver's best time; a failure is logged and the removal goes on.
void GuardarMejorTiempo(const TCoche &coche, TFrmMain &ventana)
{
    if (!FrmPilotos)
        return;
    try {
        DriverRecords(FrmPilotos->DB().connectionName()).GuardarMejorTiempo(coche);
    } catch (const std::exception &e) {
        ventana.EscribirLog(coche.Dorsal, platform::ExceptionText(e), 4);
    }
}

// Takes the car's laps out of the session laps and frees them.
void QuitarVueltasCoche(TListaVueltas &vueltas, TCoche &coche)
{
    QList<TVueltaCorredor *> suyas;
    QSet<const TVueltaCorredor *> conjunto;
    for (TVueltaCorredor *v : vueltas)
        if (v->Coche == &coche) {
            suyas << v;
            conjunto.insert(v);
        }
    coche.QuitarVueltas(conjunto);
    for (TVueltaCorredor *v : suyas) {
        vueltas.QuitarVuelta(v);
        delete v;
    }
}

}  // namespace

void TFrmMain::RecalcularVueltasLider()
{
    Parametros.VueltasLider = -1;
    int maximo = 0;
    for (const TCoche *c : ListaCoches())
        maximo = std::max(maximo, c->NumVueltas());
    MostrarVueltasLider(maximo);
}

void TFrmMain::EliminarCoche(TCoche *coche) { QuitarCocheSesion(coche, true); }

void TFrmMain::ReiniciarCoche(TCoche *coche) { QuitarCocheSesion(coche, false); }

// Removing a car and a driver's practice reset share their steps; a removed car also leaves the race and its
// displays, stores its driver's best and closes the gap in the start order.
void TFrmMain::QuitarCocheSesion(TCoche *coche, bool eliminar)
{
    if (FrmLOG)
        FrmLOG->IniciarActualizacion();
    if (Parametros.VueltaRapidaDorsal != 0 && Parametros.VueltaRapidaDorsal == coche->Dorsal)
        Parametros.ReiniciarVueltaRapidaSesion();
    if (eliminar) {
        if (coche->IdPiloto > 0)
            GuardarMejorTiempo(*coche, *this);
        configuracion_->QuitarCoche(coche);
        pantallas_->EliminarCoche(coche);
    }
    if (CocheEsperandoTransponder == coche)
        CocheEsperandoTransponder = nullptr;
    QuitarVueltasCoche(vueltasSesion_, *coche);
    if (eliminar)
        modeloCoches_->Quitar(coche);
    RecalcularVueltasLider();
    if (eliminar && coche->IdPiloto > 0)
        for (TCoche *c : ListaCoches())
            if (c->PosicionSalida > coche->PosicionSalida)
                --c->PosicionSalida;
    if (!eliminar || coche->IdPiloto > 0)
        for (TCoche *c : ListaCoches())
            control_->ActualizaCoche(c);
    if (eliminar)
        pantallas_->RefrescarMonitores();
    EscribirLog(coche->Dorsal, manager::FormatW(Tr("Coche eliminado. [%s]"), {coche->Nombre}), 1);
    if (CarreraIniciada() && coche->ReferenciaSalida != 0 && !coche->Finalizado)
        MostrarCochesEnPista(Parametros.CochesEnPista - 1);
    if (vueltasSesion_.Count() > 0) {
        control_->ActualizarClasificacion();
        control_->VolcarClasificacionLog();
    }
    visores_->EnviarEstadoCompleto();
    RefrescarFilas();
    if (FrmLOG)
        FrmLOG->FinalizarActualizacion();
}

void TFrmMain::Eliminar1Click()
{
    const QList<TCoche *> seleccion = CochesSeleccionados();
    if (seleccion.isEmpty())
        return;
    const QString pregunta =
        seleccion.size() == 1
            ? manager::FormatW(Tr("¿Desea eliminar al piloto \"%s\"?"),
                               {QString(QString::number(seleccion[0]->Dorsal) + QLatin1Char('-') +
                                        seleccion[0]->Nombre)})
            : manager::FormatW(Tr("¿Desea elminiar las %d inscripciones seleccionadas?"), {int(seleccion.size())});
    if (platform::Prompt(platform::PromptKind::Warning, pregunta, {platform::Button::Yes, platform::Button::No}) !=
        platform::Button::Yes)
        return;
    const QString carpeta = control_->CarpetaEntrenamientos();
    for (auto i = seleccion.size(); i-- > 0;) {
        TCoche *coche = seleccion[i];
        try {
            const double duracion = coche->TiempoEntreno > 0 ? coche->TiempoEntreno : Parametros.Duracion;
            QDir().mkpath(carpeta);
            vueltasSesion_.GuardarEntrenamiento(*configuracion_, carpeta, *coche, {}, control_->HoraInicioSesion(),
                                                duracion);
        } catch (const std::exception &e) {
            EscribirLog(coche->Dorsal, platform::ExceptionText(e), 4);
        }
        EliminarCoche(coche);
        delete coche;
    }
    control_->EnviarResultadosLive();
}

void TFrmMain::AgregarCocheCarrera(TCoche *coche)
{
    configuracion_->Coches.append(coche);
    if (coche->PosicionSalida == 0)
        coche->PosicionSalida = int(configuracion_->Coches.size());
    AgregarCoche(coche);
    if (Parametros.LeMans && CarreraIniciada())
        MostrarCochesEnPista(Parametros.CochesEnPista + 1);
    RefrescarFilas();
}

int TFrmMain::PrimerNumeroLibre() const { return timing::PrimerNumeroLibre(configuracion_->Coches); }

void TFrmMain::AsignarPistaLibre(TCoche *coche)
{
    const int pista = PrimeraPistaLibre(ListaCoches(), int(ListaCoches().size()) + 1);
    coche->Transponder = QString::number(pista);
    if (!configuracion_->EsGestor())
        coche->Dorsal = PrimerNumeroLibre();
    coche->PosicionSalida = pista;
}

void TFrmMain::PegarInscripciones1Click() { PegarInscripciones(QApplication::clipboard()->text()); }

void TFrmMain::PegarInscripciones(const QString &texto)
{
    for (auto &coche : CochesPegados(texto, configuracion_->Coches))
        AgregarCocheCarrera(coche.release());
}

void TFrmMain::Detectartransponder1Click()
{
    if (TCoche *c = CocheSeleccionado())
        CocheEsperandoTransponder = c;
}

void TFrmMain::IniciarCrono1Click()
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    if (!platform::AskYesNo(manager::FormatW(Tr("Desea iniciar el crono para %s (%d)"), {c->Nombre, c->Dorsal})))
        return;
    c->Reiniciar(LeerTiempoCarrera());
    control_->ActualizarClasificacion();
    EscribirLog(c->Dorsal, manager::FormatW(Tr("Crono iniciado manualmente para %s (%d)"), {c->Nombre, c->Dorsal}),
                5);
}

void TFrmMain::ReinicarMejorVuelta1Click()
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    if (!platform::AskYesNo(manager::FormatW(Tr("Desea eliminar la mejor vuelta de %s (%d)"), {c->Nombre, c->Dorsal})))
        return;
    EscribirLog(c->Dorsal,
                manager::FormatW(Tr("Mejor vuelta eliminada (%s)"),
                                 {FormatearTiempo(Parametros.FormatoVuelta, c->TiempoMejor)}),
                2);
    c->TiempoMejor = 0;
    c->VueltaMejor = 0;
    control_->ActualizaCoche(c);
    modeloCoches_->Refrescar(c);
}

void TFrmMain::ActualizarMejoresPiloto(TCoche *coche, double tiempoVuelta)
{
    if (timing::ActualizarMejoresPiloto(*coche, tiempoVuelta, QDateTime::currentDateTime()))
        GuardarMejorTiempo(*coche, *this);
}

bool TFrmMain::TeclaRapidaEnUso(const TCoche *coche, int tecla) const
{
    for (const TCoche *c : configuracion_->Coches)
        if (c != coche && c->Tecla == tecla)
            return true;
    return false;
}

void TFrmMain::Aadirvuelta1Click()
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    ++c->VueltasAjuste;
    ModificacionesPendientes = true;
    EscribirLog(c->Dorsal, Tr("CORRECCION: Vuelta añadida"), 2);
    control_->ActualizarClasificacion();
}

void TFrmMain::Restarvuelta1Click()
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    --c->VueltasAjuste;
    ModificacionesPendientes = true;
    EscribirLog(c->Dorsal, Tr("CORRECCION: Vuelta descontada"), 2);
    control_->ActualizarClasificacion();
}

void TFrmMain::LeertodasClick()
{
    if (TCoche *c = CocheSeleccionado())
        c->LeerVueltas = !c->LeerVueltas;
}

void TFrmMain::Volcarclasificacin1Click()
{
    if (FrmLOG)
        FrmLOG->IniciarActualizacion();
    control_->ActualizarClasificacion();
    EscribirLog(Tr("Clasificación de carrera"), 2);
    control_->VolcarClasificacionLog();
    if (FrmLOG)
        FrmLOG->FinalizarActualizacion();
}

}  // namespace timing
