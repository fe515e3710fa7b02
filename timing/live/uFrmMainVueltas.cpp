// The lap list window and the lap log as panes of the race window, and race control's lap-view calls.

#include "uFrmMain.h"

#include "HistoricalBests.h"
#include "RaceRecords.h"
#include "RoutineLine.h"
#include "uClases.h"
#include "uDBPiloto.h"
#include "uFrmBestPractices.h"
#include "uFrmEntrenos.h"
#include "uFrmInfo.h"
#include "ufrmBestLaps.h"
#include "LapLog.h"
#include "Prompt.h"
#include "ReplayControls.h"
#include "RaceControl.h"
#include "RaceSettings.h"
#include "uFrmListaVueltas.h"
#include "uOpciones.h"
#include "VclColor.h"

#include "SqlDate.h"

#include <QTreeView>
#include <QVBoxLayout>

namespace timing {

// What the lap list window and its replay ask of the race window.
class VistaVueltasVentana : public LapViewHost, public ReplayHost {
public:
    // Apart from the row store, nothing is kept here: each answer is read from the race window at
    // the time of the call, so a change of race or settings needs no notice to this object.
    explicit VistaVueltasVentana(TFrmMain &v) : v_(v) {}

    bool EsVueltaClasificatoria(const TVueltaCorredor *vuelta) const override { return v_.EsVueltaClasificatoria(vuelta); }
    double TiempoMinimoCircuito() const override { return v_.TiempoMinimoVuelta(); }
    bool Practica() const override { return v_.Sesion().Entrenamiento; }
    bool SalidaLeMans() const override { return v_.Sesion().LeMans; }
    ReglasClasificacion Reglas() const override { return v_.Sesion().Vueltas.Reglas; }
    void Log(const QString &texto, int nivel) override { v_.EscribirLog(texto, nivel); }
    void Log(TCoche *coche, const QString &texto, int nivel) override
    {
        // A message without a car is logged with no car number, not with number 0.
        v_.EscribirLog(coche ? std::optional<int>(coche->Dorsal) : std::nullopt, texto, nivel);
    }
    int IdCarrera() const override { return v_.Configuracion().run; }
    // Gives null when the race has no database connection. Otherwise each call builds a new store
    // and destroys the one before, so a caller must not keep the pointer past the next call.
    LapRowStore *Almacen() override
    {
        if (v_.Configuracion().Servicios.conexion.isEmpty())
            return nullptr;
        almacen_ = std::make_unique<SqlLapRowStore>(v_.Configuracion().BaseDatos(),
                                                    v_.Configuracion().Servicios.escrituras);
        return almacen_.get();
    }
    void CalcularVueltasRapidas(TCoche &coche) override { v_.Carrera->Clasificacion.CalcularVueltasRapidas(coche); }
    void ActualizarClasificacion() override { v_.ActualizarClasificacion(); }
    void ResultadosCambiados() override { v_.Sesion().ModificacionesPendientes = true; }
    bool Confirmar(const QString &texto) override { return platform::AskYesNo(texto); }
    void AlternarConsola() override { v_.AlternarPanelConsola(); }
    void RefrescarGrafica() override
    {
        // The lap list window is assigned only once its constructor has returned, and that
        // constructor already receives this host. The test here and in the calls below covers
        // requests made that early.
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->RefrescarGrafica();
    }
    // The lap grid's cars and laps go on to the replay.
    void CocheAgregado(const TCoche &coche) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().AgregarCoche(coche);
    }
    void CocheEliminado(const TCoche &coche) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().EliminarCoche(coche);
    }
    void VueltaAgregada(const TVueltaCorredor &vuelta) override
    {
        if (v_.FrmListaVueltas)
            v_.FrmListaVueltas->Repeticion().AgregarVuelta(vuelta);
    }
    const TListaCoches *Coches() const override { return &v_.Configuracion().Coches; }
    // The session keeps whole metres, rounded to the nearest: 4657.5 becomes 4658.
    void LongitudPista(double metros) override { v_.Sesion().LongitudCircuito = int(std::lround(metros)); }
    void AjustesCambiados() override
    {
        if (FrmOpciones)
            FrmOpciones->ReleerSondrevo();
    }
    QString Descripcion() const override { return v_.Configuracion().description; }
    QColor ColorFondo() const override { return platform::ToQColor(v_.Esquema().Fondo); }
    QColor ColorTexto() const override { return platform::ToQColor(v_.Esquema().Texto); }
    int CochesCarrera() const override { return int(v_.Configuracion().Coches.size()); }
    bool CarreraIniciada() const override { return v_.CarreraIniciada(); }
    // With no options window the chart counts as unlocked, and BloquearGrafica has nowhere to
    // store a lock.
    bool GraficaBloqueada() const override { return FrmOpciones && FrmOpciones->GraficaBloqueada(); }
    void BloquearGrafica(bool bloqueada) override
    {
        if (FrmOpciones)
            FrmOpciones->BloquearGrafica(bloqueada);
    }

    // The best lists read the drivers window's connection.
    QSqlDatabase BaseDatos() override { return FrmPilotos ? FrmPilotos->DB() : QSqlDatabase(); }
    int IdCircuito() const override { return IdCircuitoActual; }
    int IdPrueba() const override { return v_.Configuracion().race; }
    bool CarreraGestor() const override { return v_.Configuracion().EsGestor(); }
    int FinalCarrera() const override { return v_.Configuracion().final; }
    void MostrarInformacion(const QString &texto) override { MostrarInfo(texto); }
    // The cars take their new bests first; the monitor's practice list is updated after that.
    void MejoresCargados() override
    {
        v_.RefrescarMejoresCoches();
        if (PantallasMonitor *m = v_.MonitorCarrera())
            m->ActualizarTopQEntreno();
    }
    void TituloMejorVuelta(const QString &periodo) override
    {
        if (TFrmMonitor *m = v_.FrmMonitor())
            m->TituloTopEntreno(periodo);
        if (PantallasMonitor *m = v_.MonitorCarrera())
            m->ActualizarTopQEntreno();
    }
    // Replaces the session's track records, it does not merge them. Rows are added from last to
    // first, so three rows go in as 2, 1, 0. An empty list clears the records and still refreshes
    // the display.
    void CargarRecordsPista(const QList<RecordVueltaRapida> &registros) override
    {
        TListaRecords &records = v_.Sesion().RecordsPista;
        records.Clear();
        for (qsizetype i = registros.size() - 1; i >= 0; --i) {
            const RecordVueltaRapida &r = registros[i];
            records.Agregar(r.nombre, r.fecha, true, r.clase, r.idPiloto, r.practica, r.tiempo);
        }
        v_.MostrarRecordCircuito();
    }
    bool PuedeEliminarVueltaEntreno() const override { return FrmPilotos != nullptr; }
    // Needs the drivers window, which PuedeEliminarVueltaEntreno reports. The lap is annulled in
    // the database, then taken from the class's fastest laps, and then the session's fastest lap
    // is reset, so that none of the three keeps the deleted time.
    void EliminarVueltaRapidaEntreno(const RecordVueltaRapida &r) override
    {
        // A stand-alone car that carries just the driver, class and time for the call; it never
        // joins the race's list.
        TCoche registro;
        registro.IdPiloto = r.idPiloto;
        registro.Clase = r.clase;
        registro.TiempoMejor = r.tiempo;
        RaceRecords(FrmPilotos->DB().connectionName()).AnularMejorVueltaEntreno(registro);
        Clases.QuitarVueltaRapidaCoche(r.clase, r.idPiloto);
        v_.ReiniciarVueltaRapidaSesion();
        // The driver may not be in the present race, in which case there is no car to log.
        if (TCoche *coche = v_.Configuracion().BuscarCoche(r.idPiloto))
            v_.EscribirLog(coche->Volcar(true), 6);
    }
    bool PuedeEliminarEntreno() const override { return FrmPilotos != nullptr; }
    // Uses the drivers window's connection without a test, so PuedeEliminarEntreno must have
    // answered true.
    void EliminarEntreno(int idCarrera) override
    {
        RaceRecords(FrmPilotos->DB().connectionName()).EliminarEntreno(idCarrera);
    }
    bool PuedeEditarPiloto() const override { return FrmPilotos != nullptr; }
    // A driver who is in the race is edited through the race's own car, so the change reaches the
    // live object. Any other is loaded from the database into a temporary car.
    void PropiedadesPiloto(int idPiloto) override
    {
        if (TCoche *coche = v_.Configuracion().BuscarCoche(idPiloto)) {
            v_.EditarCoche(coche, false);
            return;
        }
        // Lives only until this method returns, so the edit handler must be done with it by then.
        TCoche temporal;
        FrmPilotos->Registros().CargarPiloto(temporal, idPiloto);
        if (FrmPilotos->EditarCoche)
            FrmPilotos->EditarCoche(temporal);
    }

    // The period is both input and result: it fills the dialog, and is changed only when the
    // choice is accepted.
    bool ElegirPeriodo(PeriodoResultados &p) override
    {
        TFrmDesdeHasta d(&v_);
        d.Inicializar(p.indice, p.dias, p.desde, p.hasta);
        // Only "&Aceptar" (1) takes the choice; the close box cancels like "&Cancelar".
        if (d.exec() != 1)
            return false;
        // The index tells the caller which fields count. A choice of 10 days gives index 7 and 10
        // days and leaves the two dates as they were; a date range gives index 8 and leaves the
        // days alone.
        if (d.PorDias()) {
            p.indice = 7;
            p.dias = d.Dias();
        } else {
            p.indice = 8;
            p.desde = d.Desde();
            p.hasta = d.Hasta();
        }
        return true;
    }

private:
    TFrmMain &v_;
    std::unique_ptr<SqlLapRowStore> almacen_;
};

// Builds the two panes in order of need: the host comes first because the lap list window takes a
// reference to it, and the replay is given the same host before the grid gets any cars.
void TFrmMain::CrearVistaVueltas()
{
    vistaVueltas_ = {new VistaVueltasVentana(*this), [](VistaVueltasVentana *p) { delete p; }};
    auto *l = new QVBoxLayout(PanelVueltas);
    l->setContentsMargins(0, 0, 0, 0);
    FrmListaVueltas = new TFrmListaVueltas(*vistaVueltas_, VueltasSesion(), PanelVueltas);
    FrmListaVueltas->Repeticion().AsignarAnfitrion(vistaVueltas_.get());
    l->addWidget(FrmListaVueltas);
    // The grid is first given the address of the car list, then brought in line with the cars
    // already in it.
    FrmListaVueltas->Rejilla().VincularCoches(&Configuracion().Coches);
    FrmListaVueltas->Rejilla().SincronizarCoches(Configuracion().Coches);
    auto *ll = new QVBoxLayout(PanelLapLog);
    ll->setContentsMargins(0, 0, 0, 0);
    FrmLapLog = new TFrmLapLog(PanelLapLog);
    FrmLapLog->VerVueltas(&VueltasSesion());
    // The width matters only for docking; it is ignored when the log is undocked.
    FrmLapLog->OnAcoplar = [this](bool acoplada, int ancho) {
        if (acoplada)
            AcoplarLapLog(ancho);
        else
            DesacoplarLapLog();
    };
    PanelLapLog->show();
    // The hook is set only if the drivers window already exists at this point, so that window has
    // to be created first. A time of 0.0 tells it that the list has no best for this driver and
    // class.
    if (FrmPilotos)
        FrmPilotos->MejorDeListaMejores = [this](const TCoche &coche) {
            const RecordVueltaRapida *r = FrmListaVueltas->BestLaps()->SeleccionarCoche(coche.IdPiloto, coche.Clase);
            return r ? r->tiempo : 0.0;
        };
    CargadorMejores = new HistoricalBestsLoader(this);
    // A result is applied to the cars in the race when it arrives, which need not be those present
    // when the search was started.
    connect(CargadorMejores, &HistoricalBestsLoader::Resultado, this, [this](const ResultadoHistorico &r) {
        AplicarResultadoHistorico(Configuracion().Coches, r);
    });
}

// Collects all the search needs into one request and hands it to the loader; the answer comes
// later through Resultado. Without a loader or a database connection nothing is started.
void TFrmMain::CargarMejoresHistoricos()
{
    if (!CargadorMejores || Configuracion().Servicios.conexion.isEmpty())
        return;
    PeticionHistorico p = PeticionDesdeCoches(Configuracion().Coches);
    const TSesionCarrera &s = Sesion();
    p.tipoDuracion = s.TipoDuracion;
    // Searching by driver needs both conditions: in a race the per-driver setting has no effect,
    // even if it is on.
    p.entrenoPorPiloto = s.Entrenamiento && s.EntrenamientoPorPiloto;
    p.duracion = s.Duracion;
    p.circuito = IdCircuitoActual;
    // Without a lap list window there is no chosen period, so the search starts at day zero.
    p.desde = FrmListaVueltas ? FrmListaVueltas->FechaInicioPeriodo() : platform::FromDayCount(0);
    CargadorMejores->Iniciar(Configuracion().BaseDatos(), std::move(p));
}

void TFrmMain::AgregarVueltaRejilla(TVueltaCorredor &vuelta)
{
    if (!FrmListaVueltas)
        return;
    // The cars are synchronized before the lap is added, so that a car entered since the last call
    // is already in the grid when its lap arrives.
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

// Works in two steps: while the race runs, the list first gets the cars still competing; then,
// race or no race, each car's best is loaded.
void TFrmMain::RefrescarMejoresCoches()
{
    if (!FrmListaVueltas)
        return;
    if (CarreraIniciada()) {
        QList<const TCoche *> enCarrera;
        for (const TCoche *c : Configuracion().Coches)
            if (!c->Finalizado && c->NumVueltas() > 0)
                enCarrera << c;
        FrmListaVueltas->ActualizarMejoresCoches(enCarrera);
    }
    for (TCoche *c : Configuracion().Coches)
        FrmListaVueltas->CargarMejorPiloto(*c);
}

// A failure is logged and goes no further. If loading the list throws, the cars' bests are not
// refreshed either and keep what they had.
void TFrmMain::CargarVueltasRapidasLista()
{
    if (!FrmListaVueltas)
        return;
    try {
        FrmListaVueltas->CargarVueltasRapidas();
        RefrescarMejoresCoches();
    } catch (const std::exception &e) {
        EscribirLog(platform::RoutineLine("CargarVueltasRapidas", platform::ExceptionText(e)), 4);
    }
}

void TFrmMain::CargarConfiguracionVistaVueltas(const QString &ini)
{
    if (!FrmListaVueltas)
        return;
    // The replay takes its settings and the current circuit's layout (the lap list window's creation steps).
    FrmListaVueltas->Repeticion().Preparar(IdCircuitoActual);
    try {
        // An error while the settings are read ends as a log line, so the caller goes on.
        FrmListaVueltas->CargarConfiguracion(ini);
    } catch (const std::exception &e) {
        EscribirLog(platform::RoutineLine("TFrmListaVueltas.CargarConfiguracion", platform::ExceptionText(e)), 4);
    }
}

QString TFrmMain::TablaVueltasHTML()
{
    if (!FrmListaVueltas)
        return {};
    // The table is made from the grid, so cars that joined or left since the last lap have to be
    // brought in first. The chart export below does the same.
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
