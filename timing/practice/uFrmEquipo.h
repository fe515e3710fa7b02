#pragma once

#include "RaceDataServices.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace timing {

class TCoche;
class TFrmPanelSesiones;

// The window of a team car of a relay race: position, laps, last and best lap, interval or a blinking " BOX ",
// and one row per driver with his laps, driving time, average and best lap.
class TFrmEquipo : public QFrame {
    Q_OBJECT
public:
    // `rapida`: the car holding the session's fastest lap; `alCerrar`: docks the window again.
    TFrmEquipo(std::function<const TCoche *()> rapida, std::function<void(TFrmEquipo *)> alCerrar,
               QWidget *parent = nullptr);

    TCoche *Coche() const { return coche_; }
    int Escala() const { return escala_; }
    double Umbral() const { return umbral_; }
    double Minimo() const { return minimo_; }
    const TCoche *MiembroMasRapido() const { return rapido_; }
    const TCoche *MiembroActual() const { return actual_; }
    bool BordeAjustable() const { return bordeAjustable_; }

    void AsignarCoche(TCoche &coche);
    void Refrescar();
    void ActualizarVuelta();
    void ActualizarFilas();
    void MostrarEstado();
    void MostrarPosicion(int posicion);
    QTreeWidgetItem *AgregarMiembro(TCoche &miembro);
    QTreeWidgetItem *BuscarFila(const TCoche &miembro) const;
    void ActualizarFila(QTreeWidgetItem *fila);
    void CalcularMinimo(const TCoche *miembro);
    void Escalar(int paso);
    void Retraducir();
    void PanelNombreDblClick();
    void TimerBoxTimer();

    // Colours of a member row: the row (background, text) and of its "Mejor" cell.
    struct ColoresFila {
        QColor fondo, texto, fondoMejor, textoMejor;
    };
    ColoresFila ColoresDeFila(int fila) const;
    static TCoche *MiembroDe(const QTreeWidgetItem *fila);

    QLabel *PanelNombre = nullptr;
    QWidget *PanelDatos = nullptr;
    QLabel *pPos = nullptr, *lPos = nullptr, *pvueltas = nullptr, *lDiff = nullptr, *lUltima = nullptr,
           *lMejor = nullptr, *Imagen = nullptr;
    QTreeWidget *LVPilotos = nullptr;
    QTimer TimerBox;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void ColorMejor();
    void TransparenciaDiff(bool transparente);

    std::function<const TCoche *()> rapida_;
    std::function<void(TFrmEquipo *)> alCerrar_;
    TCoche *coche_ = nullptr;
    int posicionMostrada_ = 0;
    const TCoche *rapido_ = nullptr;
    const TCoche *actual_ = nullptr;
    // Until a member is weighed no row can be red.
    double umbral_ = 2147483647.0;
    double minimo_ = 2147483647.0;
    const TCoche *minimoMiembro_ = nullptr;
    int escala_ = 100;
    bool bordeAjustable_ = false;
    bool diffTransparente_ = true;
};

// The team windows, one per team car, in creation order.
class TListaEquipos : public TeamWindows {
public:
    TListaEquipos(TFrmPanelSesiones *panel, std::function<const TCoche *()> rapida = {});
    ~TListaEquipos() override;
    TListaEquipos(const TListaEquipos &) = delete;
    TListaEquipos &operator=(const TListaEquipos &) = delete;

    qsizetype Count() const { return ventanas_.size(); }
    TFrmEquipo *operator[](qsizetype i) const { return ventanas_[i]; }

    TFrmEquipo *CrearEquipo(TCoche &coche);
    TFrmEquipo *BuscarEquipo(const TCoche &coche) const;
    void MostrarEquipo(TCoche &coche);
    void RefrescarEquipo(TCoche &coche) override;
    void CambiarPiloto(TCoche &coche, TCoche *miembro);
    void ActualizarVuelta(const TCoche &coche);
    void Actualizar();
    void RefrescarTodos();
    void EliminarEquipo(const TCoche &coche);
    void QuitarTodos();
    void Clear();

private:
    TFrmPanelSesiones *panel_;
    std::function<const TCoche *()> rapida_;
    QList<QPointer<TFrmEquipo>> ventanas_;
};

}  // namespace timing
