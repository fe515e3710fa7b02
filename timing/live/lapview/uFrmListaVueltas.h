#pragma once

// The lap list window: lap grid with its legend and corrections, and the tabs of the chart, the best lists,
// the Top 10 and the replay controls.

#include "BestLists.h"
#include "BestResult.h"
#include "LapCorrections.h"
#include "LapGrid.h"
#include "PositionChart.h"

#include <QSqlDatabase>
#include <QWidget>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QTableView;
class QTreeView;

namespace timing {

// Everything the window asks of the race window.
class LapViewHost : public LapGridHost, public LapCorrectionHost, public PositionChartHost {
public:
    using LapGridHost::Log;
    using LapCorrectionHost::Log;
    bool Practica() const override { return true; }
    void RefrescarGrafica() override {}
    // "Panel1DblClick": the race window's console panel shows or hides.
    virtual void AlternarConsola() {}

    // The best lists. Without the drivers' database (an invalid connection) no list is loaded.
    virtual QSqlDatabase BaseDatos() { return {}; }
    virtual int IdCircuito() const { return 0; }
    // The race definition: its race id (0 when not started from the manager), whether the manager started it,
    // its final field.
    virtual int IdPrueba() const { return 0; }
    virtual bool CarreraGestor() const { return false; }
    virtual int FinalCarrera() const { return 0; }
    virtual void MostrarInformacion(const QString & /*texto*/) {}
    // The best laps were reloaded: the cars take their drivers' stored bests.
    virtual void MejoresCargados() {}
    // The track records become the best-laps records, last to first; then the record label is refreshed.
    virtual void CargarRecordsPista(const QList<RecordVueltaRapida> & /*registros*/) {}
    // The period the best lists now cover, for the monitor's best-lap panel title ("TOP BEST LAP - period").
    virtual void TituloMejorVuelta(const QString & /*periodo*/) {}
    // Context menu of the best lists: whether the race window serves the entry, and the entry itself.
    virtual bool PuedeEliminarVueltaEntreno() const { return false; }
    virtual void EliminarVueltaRapidaEntreno(const RecordVueltaRapida & /*registro*/) {}
    virtual bool PuedeEliminarEntreno() const { return false; }
    virtual void EliminarEntreno(int /*idCarrera*/) {}
    virtual bool PuedeEditarPiloto() const { return false; }
    virtual void PropiedadesPiloto(int /*idPiloto*/) {}
    // "Personalizado ...": the date-range dialog preset with `periodo`; on OK it holds the choice (index 7 with
    // its days, or 8 with its dates) and true is returned.
    virtual bool ElegirPeriodo(PeriodoResultados & /*periodo*/) { return false; }
};

class ReplayControls;
class TFrmBestLaps;
class TFrmBestPractices;
class FilasTextoModel;

class TFrmListaVueltas : public QWidget {
    Q_OBJECT
public:
    enum Pagina { PagTiempos = 0, PagGrafica, PagVueltasRapidas, PagMejoresResultados, PagRecordPista, PagTop10,
                  PagTrackView };

    TFrmListaVueltas(LapViewHost &host, TListaVueltas &vueltas, QWidget *parent = nullptr);
    ~TFrmListaVueltas() override;

    LapGridModel &Rejilla() { return *rejilla_; }
    LapCorrections &Correcciones() { return *correcciones_; }

    // Grid entries of the race window.
    void AgregarVuelta(TVueltaCorredor *vuelta);
    void AsignarTiempoMinimo(bool repintar, double referencia) { rejilla_->AsignarTiempoMinimo(repintar, referencia); }
    void CalcularMarcas() { rejilla_->CalcularMarcas(); }
    QString TablaHTML(const TListaCoches &coches) const { return rejilla_->TablaHTML(coches); }

    // The selected lap: the current cell's lap.
    TVueltaCorredor *VueltaSeleccionada() const;
    void SeleccionarCelda(int columna, int fila);
    void PopupMenu2Popup();
    void Copiaralportapales2Click();
    void AjustarFuente();
    void AumentarFuente();
    void DisminuirFuente();
    void EMuyBuenaChange();
    bool Autoscroll() const { return autoscroll_; }
    // The results period of the best lists; its start bounds the historical bests too.
    PeriodoResultados Periodo;
    QDateTime FechaInicioPeriodo() const;
    QDateTime FechaFinPeriodo() const;
    // The chart redraws unless it is docked and its tab is not the active page.
    void RefrescarGrafica();
    // Its floating windows over the race window, as they were left (the race window shows after them at start).
    void FlotantesAlFrente();
    TFrmPositionChart *Grafica() const { return grafica_; }
    // The "Track View" tab: the race replay and its controls.
    ReplayControls &Repeticion() const { return *repeticion_; }
    // The results page's chart picture (white background).
    bool GuardarGraficaJPEG(const QString &fichero);

    // Widgets the tests and the race window reach.
    QTabWidget *PageControl1 = nullptr;
    QTableView *GridVueltas = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Copiaralportapales2 = nullptr;
    QAction *DoblarDesdoblar1 = nullptr;
    QAction *Desdoblar1 = nullptr;
    QAction *Eliminar2 = nullptr;
    QAction *Autoscroll1 = nullptr;
    QAction *Descalificar1 = nullptr;
    QLineEdit *EMuyBuena = nullptr;
    QLineEdit *EBuena = nullptr;
    QLineEdit *EMala = nullptr;
    QLineEdit *EMuyMala = nullptr;
    QRadioButton *rbPiloto = nullptr;
    QRadioButton *rbCircuito = nullptr;
    QRadioButton *rbMejorPiloto = nullptr;
    // The pages of the later tabs, filled by their owners.
    QWidget *Pagina(int indice) const;

    // ---- Best lists ----
    TFrmBestLaps *BestLaps() const { return bestLaps_; }
    TFrmBestPractices *BestPractices() const { return bestPractices_; }
    const QList<TMejorResultado> &MejoresResultados() const { return mejoresResultados_; }
    void CargarResultados();
    void CargarVueltasRapidas();
    void CargarResultadosEntrenamiento(int idPrueba);
    // A car that ended its session offers its result; duration 0 is ignored.
    void RegistrarMejorResultado(const TCoche &coche, bool practica, double duracion);
    void CargarMejorPiloto(TCoche &coche) const;
    void ActualizarMejorVuelta(const TCoche &coche, bool practica);
    void ActualizarMejoresCoches(QList<const TCoche *> coches);
    // The TOP QUALIFY list of a manager's race that is not a final.
    void MostrarTop10(const TListaCoches &coches);
    void SeleccionarPeriodo(int indice);
    // "Personalizado ...": asks the host for the period and selects it; a cancelled dialog changes nothing.
    void ElegirPeriodoPersonalizado();
    // After a change of the current circuit: every driver's stored best recomputed on it, then all lists.
    void RecargarCircuito();
    QString TextoPeriodo() const { return textoPeriodo_; }
    // Settings of section VISTA_VUELTAS and the layouts of the two docked lists.
    void CargarConfiguracion(const QString &ini);
    void GuardarConfiguracion(const QString &ini) const;

    QTreeView *LVTop10 = nullptr;
    QMenu *PopupRecords = nullptr;
    QAction *Copiaralportapapeles1 = nullptr;
    QAction *Eliminar1 = nullptr;
    QAction *Propiedades1 = nullptr;
    QAction *Vistaacoplada1 = nullptr;
    QAction *Ajustaranchocolumnas1 = nullptr;
    QAction *BestResultsAutoScroll = nullptr;
    QList<QAction *> AccionesPeriodo;  // indices 0..6, then "Personalizado ..."
    QAction *SeparadorPeriodos = nullptr;
    // Prepares the records menu for a list (0 best laps, 1 best results).
    void PopupRecordsPopup(int lista);

Q_SIGNALS:
    void PaginaCambiada(int indice);

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    QWidget *CrearTiempos();
    // The legend strip's height: its own, and a scroll bar's when the strip is wider than its frame.
    void AjustarAlturaLeyenda();
    QScrollArea *marcoLeyenda_ = nullptr;
    void CrearListasMejores();
    void CrearMenuRecords();
    class TFrmListaMejores *ListaMenu() const;
    void CrearMenuRejilla();
    void Corregir(void (LapCorrections::*accion)(TVueltaCorredor *));

    LapViewHost &host_;
    std::unique_ptr<LapGridModel> rejilla_;
    std::unique_ptr<LapCorrections> correcciones_;
    TFrmPositionChart *grafica_ = nullptr;
    ReplayControls *repeticion_ = nullptr;
    TFrmBestLaps *bestLaps_ = nullptr;
    TFrmBestPractices *bestPractices_ = nullptr;
    FilasTextoModel *top10_ = nullptr;
    // What each Top 10 row was written from: laps, total and the total's format.
    struct FuenteFilaTop10 {
        int vueltas = 0;
        double total = 0;
        QString formato;
        friend bool operator==(const FuenteFilaTop10 &, const FuenteFilaTop10 &) = default;
    };
    QList<FuenteFilaTop10> top10Fuentes_;
    QList<TMejorResultado> mejoresResultados_;
    QString textoPeriodo_;
    int listaMenu_ = 0;
    bool autoscroll_ = true;
    bool iniciando_ = true;
};

}  // namespace timing
