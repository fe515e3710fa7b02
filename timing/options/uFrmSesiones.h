#pragma once

#include "SessionPanels.h"

#include <QFont>
#include <QFrame>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QTableWidget;
class QTreeWidget;

namespace timing {

class TCoche;
class TFrmPanelSesiones;
class TVueltaCorredor;

// The font a label of the session window draws its text in: its own, made smaller until the text fits the width
// (never below 6 pixels), so that a narrow window never cuts a caption or a figure.
QFont FuenteQueCabe(const QFont &fuente, const QString &texto, int ancho);

// Tells whether lap records handed over earlier may still be read: it changes whenever laps are freed.
using GeneracionVueltas = std::function<std::uint64_t()>;

// The practice session window of one car (a driver, or a transponder not yet identified): its live figures, a
// lap grid with a column per session (newest first) and the best result of all its sessions.
class TFrmSesiones : public QFrame {
    Q_OBJECT
public:
    TFrmSesiones(TFrmPanelSesiones *panel, GeneracionVueltas generacion, QWidget *parent = nullptr);

    int IdPiloto() const { return idPiloto_; }
    const QString &Transponder() const { return transponder_; }
    bool Ampliada() const { return ampliada_; }
    const ResultadoSesion &MejorResultado() const { return resultado_; }
    double MejorVuelta() const { return mejorVuelta_; }

    void NuevaSesion(const TCoche &coche);
    void AgregarVuelta(TVueltaCorredor &vuelta);
    void ActualizarSesionActual(const TCoche &coche);
    // Freezes the live column: its laps keep their marks once the records go away.
    void ActualizarColores();
    void TraspasarVueltas(TFrmSesiones &origen);
    void Acoplar(bool ampliada);
    void PonerACero();
    void Retraducir();

    // The mark of a session cell (grid column from 1, lap row from 1); -1 for an empty cell.
    int MarcaCelda(int columna, int fila) const;
    bool ColumnaCongelada(int columna) const;

    QLabel *PanelNombre = nullptr;
    QWidget *PanelCifras = nullptr;
    QWidget *PanelDatos = nullptr;
    QLabel *pvueltas = nullptr, *pTotal = nullptr, *pMejor = nullptr, *pEstimadas = nullptr;
    QTreeWidget *LVSesiones = nullptr;
    QTableWidget *GridVueltas = nullptr;
    QLabel *lResultadoMejorVuelta = nullptr, *lResultadoVueltas = nullptr, *lResultadoTiempoTotal = nullptr,
           *lTotalVueltas = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    struct Celda {
        TVueltaCorredor *vuelta = nullptr;
        std::uint8_t marca = 0;
        bool ocupada = false;
    };
    struct Columna {
        std::vector<Celda> celdas;  // by lap number
        bool congelada = false;
        std::uint64_t generacion = 0;
    };
    bool Legible(const Columna &c) const;
    void AlternarAmpliada();

    TFrmPanelSesiones *panel_;
    GeneracionVueltas generacion_;
    int idPiloto_ = 0;
    QString transponder_;
    bool ampliada_ = false;
    ResultadoSesion resultado_;
    double mejorVuelta_ = 0;
    std::vector<Columna> columnas_;  // grid column 1 first
};

// The session windows of practice, found by driver id or, for a car without driver, by transponder.
class TListaSesiones {
public:
    TListaSesiones(TFrmPanelSesiones *panel, GeneracionVueltas generacion = {});
    ~TListaSesiones();
    TListaSesiones(const TListaSesiones &) = delete;
    TListaSesiones &operator=(const TListaSesiones &) = delete;

    qsizetype Count() const { return ventanas_.size(); }
    TFrmSesiones *operator[](qsizetype i) const { return ventanas_[i]; }

    TFrmSesiones *BuscarSesion(const TCoche &coche) const;
    void NuevaSesion(const TCoche &coche);
    void AgregarVuelta(TVueltaCorredor &vuelta);
    void ActualizarColoresSesion(const TCoche &coche);
    void TraspasarSesion(const TCoche &desde, const TCoche &hasta);
    void TraspasarSesionTransponder(const TCoche &coche);
    void EliminarSesion(const TCoche &coche);
    // Frees every window, last first.
    void Clear();
    // Empties the list only.
    void QuitarTodas();

private:
    TFrmSesiones *Crear(const TCoche &coche);

    TFrmPanelSesiones *panel_;
    GeneracionVueltas generacion_;
    QList<QPointer<TFrmSesiones>> ventanas_;
};

}  // namespace timing
