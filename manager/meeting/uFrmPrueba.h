#pragma once

// The race meeting window. For now it holds its results page: the race tree and the detail list of the selected
// stage, heat or run.

#include <QWidget>

#include <memory>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager {

class TDatos;
class ResultadosPrueba;

class TFrmPrueba : public QWidget {
    Q_OBJECT
public:
    TFrmPrueba(TDatos &datos, int pruebaId, QWidget *parent = nullptr);
    ~TFrmPrueba() override;

    int PruebaId() const;
    // The timing program saved the results of a run ("Update:"): rebuilds the tree and shows that run, or the
    // current selection again when the run is not in the tree (0: the current selection).
    void ActualizarSerie(int serieId);

    // The window-free logic of the page, for tests and the main window.
    ResultadosPrueba &Resultados() { return *resultados_; }
    QTreeWidget *TVCarreras = nullptr;
    QTreeWidget *LVDetalle = nullptr;
    QLabel *PanelTituloManga = nullptr;
    QLabel *lVueltaRapida = nullptr;
    QLabel *lPilotoVueltaRapida = nullptr;

public slots:
    void TVCarrerasChange();
    void LVDetalleDblClick();

private:
    void CrearControles();
    void Cargar();
    void RellenarArbol();
    void RefrescarItems();
    void MostrarDetalle();

    std::unique_ptr<ResultadosPrueba> resultados_;
};

}  // namespace manager
