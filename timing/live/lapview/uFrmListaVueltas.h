#pragma once

// The lap list window: lap grid with its legend and corrections, and the tabs of the chart, the best lists,
// the Top 10 and the replay controls.

#include "BestLists.h"
#include "LapCorrections.h"
#include "LapGrid.h"
#include "PositionChart.h"

#include <QWidget>

#include <memory>

class QAction;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace timing {

// Everything the window asks of the race window.
class LapViewHost : public LapGridHost, public LapCorrectionHost, public PositionChartHost {
public:
    bool Practica() const override { return true; }
    void RefrescarGrafica() override {}
    // "Panel1DblClick": the race window's console panel shows or hides.
    virtual void AlternarConsola() {}
};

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
    TFrmPositionChart *Grafica() const { return grafica_; }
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

Q_SIGNALS:
    void PaginaCambiada(int indice);

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    QWidget *CrearTiempos();
    void CrearMenuRejilla();
    void Corregir(void (LapCorrections::*accion)(TVueltaCorredor *));

    LapViewHost &host_;
    std::unique_ptr<LapGridModel> rejilla_;
    std::unique_ptr<LapCorrections> correcciones_;
    TFrmPositionChart *grafica_ = nullptr;
    bool autoscroll_ = true;
    bool iniciando_ = true;
};

}  // namespace timing
