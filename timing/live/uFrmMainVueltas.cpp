// The lap list window and the lap log as panes of the race window, and race control's lap-view calls.

#include "uFrmMain.h"

#include "HistoricalBests.h"
#include "LapLog.h"
#include "Prompt.h"
#include "RaceControl.h"
#include "RaceSettings.h"
#include "uFrmListaVueltas.h"
#include "uOpciones.h"

#include "SqlDate.h"

#include <QVBoxLayout>

namespace timing {

// What the lap list window asks of the race window.
class VistaVueltasVentana : public LapViewHost {
public:
    explicit VistaVueltasVentana(TFrmMain &v) : v_(v) {}

    bool EsVueltaClasificatoria(const TVueltaCorredor *vuelta) const override { return v_.EsVueltaClasificatoria(vuelta); }
    double TiempoMinimoCircuito() const override { return v_.TiempoMinimoVuelta(); }
    bool Practica() const override { return v_.Sesion().Entrenamiento; }
    bool SalidaLeMans() const override { return v_.Sesion().LeMans; }
    ReglasClasificacion Reglas() const override { return v_.Sesion().Vueltas.Reglas; }
    void Log(const QString &texto, int nivel) override { v_.EscribirLog(texto, nivel); }
    void Log(TCoche *coche, const QString &texto, int nivel) override
    {
        v_.EscribirLog(coche ? std::optional<int>(coche->Dorsal) : std::nullopt, texto, nivel);
    }
    int IdCarrera() const override { return v_.Configuracion().run; }
    LapRowStore *Almacen() override
    {
        if (v_.Configuracion().Servicios.conexion.isEmpty())
            return nullptr;
        almacen_ = std::make_unique<SqlLapRowStore>(v_.Configuracion().BaseDatos());
        return almacen_.get();
    }
    void CalcularVueltasRapidas(TCoche &coche) override { v_.Carrera->Clasificacion.CalcularVueltasRapidas(coche); }
    void ActualizarClasificacion() override { v_.ActualizarClasificacion(); }
    void ResultadosCambiados() override { v_.Sesion().ModificacionesPendientes = true; }
    bool Confirmar(const QString &texto) override { return platform::AskYesNo(texto); }
    void AlternarConsola() override { v_.AlternarPanelConsola(); }
    void RefrescarGrafica() override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->RefrescarGrafica();
    }
    QString Descripcion() const override { return v_.Configuracion().description; }
    int CochesCarrera() const override { return int(v_.Configuracion().Coches.size()); }
    bool CarreraIniciada() const override { return v_.CarreraIniciada(); }
    bool GraficaBloqueada() const override { return FrmOpciones && FrmOpciones->GraficaBloqueada(); }
    void BloquearGrafica(bool bloqueada) override
    {
        if (FrmOpciones)
            FrmOpciones->BloquearGrafica(bloqueada);
    }

private:
    TFrmMain &v_;
    std::unique_ptr<SqlLapRowStore> almacen_;
};

void TFrmMain::CrearVistaVueltas()
{
    vistaVueltas_ = {new VistaVueltasVentana(*this), [](VistaVueltasVentana *p) { delete p; }};
    auto *l = new QVBoxLayout(PanelVueltas);
    l->setContentsMargins(0, 0, 0, 0);
    FrmListaVueltas = new TFrmListaVueltas(*vistaVueltas_, VueltasSesion(), PanelVueltas);
    l->addWidget(FrmListaVueltas);
    FrmListaVueltas->Rejilla().VincularCoches(&Configuracion().Coches);
    FrmListaVueltas->Rejilla().SincronizarCoches(Configuracion().Coches);
    auto *ll = new QVBoxLayout(PanelLapLog);
    ll->setContentsMargins(0, 0, 0, 0);
    FrmLapLog = new TFrmLapLog(PanelLapLog);
    FrmLapLog->OnAcoplar = [this](bool acoplada, int ancho) {
        if (acoplada)
            AcoplarLapLog(ancho);
        else
            DesacoplarLapLog();
    };
    PanelLapLog->show();
    CargadorMejores = new HistoricalBestsLoader(this);
    connect(CargadorMejores, &HistoricalBestsLoader::Resultado, this, [this](const ResultadoHistorico &r) {
        AplicarResultadoHistorico(Configuracion().Coches, r);
    });
}

void TFrmMain::CargarMejoresHistoricos()
{
    if (!CargadorMejores || Configuracion().Servicios.conexion.isEmpty())
        return;
    PeticionHistorico p = PeticionDesdeCoches(Configuracion().Coches);
    const TSesionCarrera &s = Sesion();
    p.tipoDuracion = s.TipoDuracion;
    p.entrenoPorPiloto = s.Entrenamiento && s.EntrenamientoPorPiloto;
    p.duracion = s.Duracion;
    p.circuito = IdCircuitoActual;
    p.desde = FrmListaVueltas ? FrmListaVueltas->FechaInicioPeriodo() : platform::FromDayCount(0);
    CargadorMejores->Iniciar(Configuracion().BaseDatos(), std::move(p));
}

void TFrmMain::AgregarVueltaRejilla(TVueltaCorredor &vuelta)
{
    if (!FrmListaVueltas)
        return;
    FrmListaVueltas->Rejilla().SincronizarCoches(Configuracion().Coches);
    FrmListaVueltas->AgregarVuelta(&vuelta);
}

void TFrmMain::RepintarRejilla()
{
    if (!FrmListaVueltas)
        return;
    FrmListaVueltas->Rejilla().SincronizarCoches(Configuracion().Coches);
    FrmListaVueltas->Rejilla().Repintar();
}

void TFrmMain::QuitarVueltasCocheRejilla(TCoche &coche)
{
    if (FrmListaVueltas)
        FrmListaVueltas->Rejilla().QuitarVueltasCoche(&coche);
}

void TFrmMain::AsignarTiempoMinimoRejilla(double t)
{
    if (FrmListaVueltas)
        FrmListaVueltas->AsignarTiempoMinimo(true, t);
}

void TFrmMain::AgregarVueltaLapLog(TCoche &coche, int alarma)
{
    if (FrmLapLog)
        FrmLapLog->AgregarVuelta(coche, alarma);
}

void TFrmMain::LimpiarLapLog()
{
    if (FrmLapLog)
        FrmLapLog->Limpiar();
}

QString TFrmMain::TablaVueltasHTML()
{
    if (!FrmListaVueltas)
        return {};
    FrmListaVueltas->Rejilla().SincronizarCoches(Configuracion().Coches);
    return FrmListaVueltas->TablaHTML(Configuracion().Coches);
}

bool TFrmMain::GuardarGraficaJPEG(const QString &fichero)
{
    if (!FrmListaVueltas)
        return false;
    FrmListaVueltas->Rejilla().SincronizarCoches(Configuracion().Coches);
    return FrmListaVueltas->GuardarGraficaJPEG(fichero);
}

}  // namespace timing
