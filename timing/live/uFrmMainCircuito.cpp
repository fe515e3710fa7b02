// The race window's side of the options window's track, classes and database pages: track length and minimum lap
// of the current circuit, its track record, the laps window's circuit data, the class order applied to the laps
// window's results, and no database change during a race.

#include "PaginaBaseDatos.h"
#include "PaginaCircuito.h"
#include "PaginaClases.h"
#include "RaceSettings.h"
#include "lapview/CircuitLayout.h"
#include "lapview/ReplayControls.h"
#include "lapview/ufrmSondrevo.h"
#include "lapview/uFrmListaVueltas.h"
#include "uCircuito.h"
#include "uDBPiloto.h"
#include "uKolvar.h"
#include "uFrmMain.h"
#include "uOpciones.h"

#include <QLineEdit>
#include <QLocale>

namespace timing {

namespace {

class ServicioCircuitoVentana : public IServicioCircuito {
public:
    explicit ServicioCircuitoVentana(TFrmMain &v) : v_(v) {}
    void EscribirLog(const QString &texto, int nivel) override { v_.EscribirLog(texto, nivel); }
    void MostrarPista(const QImage &imagen) override { v_.MostrarPista(imagen); }
    void AsignarLongitudPista(double metros) override { v_.Sesion().LongitudCircuito = int(metros); }
    void AsignarTiempoMinimo(double segundos) override
    {
        v_.ETiempoMinimo->setText(QLocale::c().toString(segundos));
        v_.ETiempoMinimoChange();
    }
    void GuardarRecordCircuito() override { v_.GuardarRecordCircuito(); }
    void LimpiarRecordsCircuito() override { v_.Sesion().RecordsPista.Clear(); }
    void RecargarCircuito() override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->RecargarCircuito();
    }
    void HabilitarSimulador(bool habilitar) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().HabilitarSimulador(habilitar);
    }
    void CargarTrazadoSimulador(const QString &fichero) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().CargarTrazadoSimulador(fichero);
    }
    void CargarImagenPista(const QImage &imagen) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().Ventana().CargarImagenPista(imagen);
    }

private:
    TFrmMain &v_;
};

// The replay reads the circuits table through the drivers window's connection.
class CircuitosVentana : public CircuitLayouts {
public:
    std::optional<TrazadoCircuito> Trazado(int idCircuito) override
    {
        if (idCircuito < 1 || !FrmPilotos)
            return std::nullopt;
        TCircuito c(FrmPilotos->DB(), CarpetaDatos);
        if (!c.Cargar(idCircuito))
            return std::nullopt;
        return TrazadoCircuito{c.RutaTrazado(), TipoTrazado::Ninguno, c.Longitud};
    }
};

}  // namespace

void TFrmMain::CrearCircuito()
{
    servicioCircuito_ = std::make_shared<ServicioCircuitoVentana>(*this);
    circuitosReplay_ = std::make_shared<CircuitosVentana>();
    if (FrmListaVueltas)
        FrmListaVueltas->Repeticion().AsignarCircuitos(circuitosReplay_.get());
    if (!FrmOpciones)
        return;
    FrmOpciones->PaginaCircuito().AsignarServicio(servicioCircuito_.get());
    FrmOpciones->PaginaBaseDatos().CarreraEnCurso = [this] { return CarreraIniciada(); };
    FrmOpciones->PaginaClases().OrdenAplicado = [this] {
        if (FrmListaVueltas)
            FrmListaVueltas->CargarResultados();
    };
}

}  // namespace timing
