#pragma once

// The lap grid: one column per car of the race (its 1-based place in the car list), one row per lap number.
// Grid coordinates are those of a string grid: row 0 is the header, column 0 the lap numbers. The model
// shows rows 1.. and columns 1..; it never owns cars or laps.

#include "uCoche.h"
#include "uListaVueltas.h"

#include <QAbstractTableModel>
#include <QColor>

#include <cstdint>
#include <functional>
#include <vector>

namespace timing {

// The four quality thresholds (days) against a reference time.
struct UmbralesVuelta {
    double muyBuena = 0;
    double buena = 0;
    double mala = 0;
    double muyMala = 0;
    // Offsets in days; the very-bad threshold is a factor of the reference.
    static UmbralesVuelta Calcular(double referencia, double muyBuena, double buena, double mala, double factor);
};

// Marks of the grid; 7 (excluded) is set only by exclusion.
enum MarcaVuelta : std::uint8_t {
    MarcaNormal = 0, MarcaMejor = 1, MarcaDesdoblada = 2, MarcaMuyBuena = 3, MarcaBuena = 4, MarcaMala = 5,
    MarcaMuyMala = 6, MarcaExcluida = 7,
};

// The mark of a lap with a time above 0 that is neither excluded nor classifying: a split part, then the
// thresholds (first match wins).
MarcaVuelta MarcaCalidad(const TVueltaCorredor &vuelta, const UmbralesVuelta &u);

// The reference of lap quality, as the setting "ClasificacionVueltas" holds it.
enum ReferenciaVueltas { RefMediaPiloto = 0, RefMinCircuito = 1, RefMejorPiloto = 2 };
ReferenciaVueltas ReferenciaDesdeAjuste(int valor);

// Text and background of a mark; `fila` is the grid row (stripes).
struct ColoresMarca {
    QColor texto;
    QColor fondo;
};
ColoresMarca ColoresDeMarca(int marca, int fila);

// Row order: total time, then the car's best at that lap. -1, 0 or 1.
int CompararVueltasFila(const TVueltaCorredor *a, const TVueltaCorredor *b);

// What the grid asks of the race window and tells its neighbours (chart, replay). Do-nothing defaults.
class LapGridHost {
public:
    virtual ~LapGridHost() = default;
    virtual bool EsVueltaClasificatoria(const TVueltaCorredor * /*vuelta*/) const { return false; }
    virtual double TiempoMinimoCircuito() const { return 0; }
    virtual bool Practica() const { return false; }
    virtual bool SalidaLeMans() const { return false; }
    virtual ReglasClasificacion Reglas() const { return {}; }
    virtual void Log(const QString & /*texto*/, int /*nivel*/) {}
    virtual void RefrescarGrafica() {}
    virtual void CocheAgregado(const TCoche & /*coche*/) {}
    virtual void CocheEliminado(const TCoche & /*coche*/) {}
    virtual void VueltaAgregada(const TVueltaCorredor & /*vuelta*/) {}
};

class LapGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int RolMarca = Qt::UserRole + 1;

    explicit LapGridModel(LapGridHost &host, QObject *parent = nullptr);

    // ---- Grid coordinates ----
    int Filas() const { return filas_; }
    int Columnas() const { return int(cabecera_.size()); }
    TCoche *CocheColumna(int columna) const;
    int ColumnaDe(const TCoche *coche) const;
    TVueltaCorredor *Celda(int columna, int fila) const;
    QString TextoCelda(int columna, int fila) const;
    // Laps of grid row n (1-based) in standing order, read from its cells; empty beyond the rows.
    QList<TVueltaCorredor *> FilaVueltas(int n) const;
    // The place (from 0) of the column's lap among the laps of row n; -1 when the cell is empty.
    int PuestoEnFila(int columna, int n) const;
    // The last row that holds a lap; 0 for none.
    int NumeroFilasVueltas() const;
    const TListaCoches &ListaCoches() const { return coches_; }

    // The session's lap list: when laps leave it behind the grid's back, the grid is rebuilt from it.
    void Vincular(TListaVueltas *sesion);
    // The race's own car list: a column whose car left it is never read (the car may be freed) and the columns
    // follow the list again.
    void VincularCoches(const TListaCoches *coches) { vivos_ = coches; }

    // ---- Operations of the lap view ----
    void CargarCoches(const TListaCoches &coches);
    // Takes the race's car list without touching the cars' laps: columns follow it, cells are rebuilt when a
    // car moved or left.
    void SincronizarCoches(const TListaCoches &coches);
    // Asks whether a view shows the grid. While none does, columns that only change places are not told to the
    // views (a reset of the view at every passing); AvisarColumnas tells them once, before the grid is drawn again
    // or a view selects a cell.
    void AsignarVista(std::function<bool()> muestra) { muestra_ = std::move(muestra); }
    void AvisarColumnas();
    void AgregarCoche(TCoche *coche);
    void MostrarCabecera(TCoche *coche);
    void RecargarFilas();
    void AgregarVuelta(TVueltaCorredor *vuelta);
    void MostrarVuelta(TVueltaCorredor *vuelta);
    void MostrarVueltasCoche(TCoche *coche);
    void QuitarVueltasCoche(TCoche *coche);
    void EliminarCoche(TCoche *coche);
    void AsignarTiempoMinimo(bool repintar, double referencia);
    // Offsets in days and the factor, as the legend edits give them.
    void AsignarDesplazamientos(double muyBuena, double buena, double mala, double factor);
    void AsignarReferencia(ReferenciaVueltas referencia);
    ReferenciaVueltas Referencia() const { return referencia_; }
    double TiempoReferencia() const { return tiempoReferencia_; }
    UmbralesVuelta Umbrales() const;
    // The drawing's judgement of one lap: sets its mark (not for an excluded lap) and returns it.
    int Marcar(TVueltaCorredor &vuelta) const;
    void CalcularMarcas();
    void ReconstruirFilas();
    void RecortarFilas();
    void LimpiarRejilla();
    void Repintar();
    // "&Copiar al portapapeles": each cell's text followed by a TAB, lines ended by CR LF.
    QString TextoCopia() const;
    // The results page's lap table for the race definition's cars; empty without cars.
    QString TablaHTML(const TListaCoches &cochesCarrera) const;

    // ---- Column edits of the corrections ----
    // The lap goes into the column at the row; the cells from there move down one row (lap numbers + 1).
    void InsertarCelda(int columna, int fila, TVueltaCorredor *vuelta);
    // The cell leaves the column; the cells below move up one row (lap numbers - 1); the last row is cleared.
    void RetirarCelda(int columna, int fila);
    void PonerCelda(int columna, int fila, TVueltaCorredor *vuelta);
    void AsegurarFilas(int filas);
    // The grid now matches the session's lap list again (after its own edits).
    void Confirmar();

    // ---- Qt model (row i = grid row i + 1, column j = grid column j + 1) ----
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    TVueltaCorredor *Vuelta(const QModelIndex &index) const;

Q_SIGNALS:
    // A new last row (the view scrolls to it when autoscroll is on).
    void FilaAgregada(int fila);
    // Column widths: a column without a car is hidden.
    void ColumnasCambiadas();

private:
    bool Vigente() const;
    bool Legible() const;
    bool ColumnaViva(int columna) const;
    void ProgramarReconstruccion() const;
    void RehacerDesdeSesion();
    // The header's cars moved among themselves: the columns follow with their cells. False when it is not that.
    bool MoverColumnas(const std::vector<TCoche *> &cabecera);
    void Colocar(TVueltaCorredor *vuelta);
    void Redimensionar(int filas);
    double ReferenciaDe(const TVueltaCorredor &vuelta) const;

    LapGridHost &host_;
    TListaVueltas *sesion_ = nullptr;
    const TListaCoches *vivos_ = nullptr;
    std::uint64_t generacion_ = 0;
    TListaCoches coches_;
    std::vector<TCoche *> cabecera_{nullptr};  // column 0: the lap numbers
    std::vector<std::vector<TVueltaCorredor *>> celdas_{{}};  // [column][row]
    int filas_ = 2;
    ReferenciaVueltas referencia_ = RefMediaPiloto;
    double tiempoReferencia_ = 0;
    double muyBuena_ = 0, buena_ = 1.0 / 86400, mala_ = 2.0 / 86400, factor_ = 2;
    bool reconstruccionPendiente_ = false;
    std::function<bool()> muestra_;
    bool columnasSinAvisar_ = false;
};

}  // namespace timing
