#pragma once

// The track page of the options window ("Circuito" tab): the current circuit, its change through the circuit
// list and the clearing of its records. What it drives in the race window, the laps window and the replay goes
// through IServicioCircuito.

#include <QImage>
#include <QObject>
#include <QSqlDatabase>

#include <functional>

class QLabel;
class QPushButton;

namespace timing {

class TPaginaAjustes;
struct TAjustes;

class IServicioCircuito {
public:
    virtual ~IServicioCircuito() = default;
    virtual void EscribirLog(const QString & /*texto*/, int /*nivel*/) {}
    // The race window's track picture (a null picture hides it), its track length for speeds (metres) and its
    // minimum lap (seconds).
    virtual void MostrarPista(const QImage & /*imagen*/) {}
    virtual void AsignarLongitudPista(double /*metros*/) {}
    virtual void AsignarTiempoMinimo(double /*segundos*/) {}
    // The race window writes its (now empty) track record to the circuit; the laps window empties the circuit's
    // record list and reloads the circuit's data.
    virtual void GuardarRecordCircuito() {}
    virtual void LimpiarRecordsCircuito() {}
    virtual void RecargarCircuito() {}
    // The replay: enabled or not, a track simulator file loaded into it, its track picture set.
    virtual void HabilitarSimulador(bool /*habilitar*/) {}
    virtual void CargarTrazadoSimulador(const QString & /*fichero*/) {}
    virtual void CargarImagenPista(const QImage & /*imagen*/) {}
};

class TPaginaCircuito : public QObject {
    Q_OBJECT
public:
    TPaginaCircuito(TAjustes &edicion, TPaginaAjustes *circuito, QWidget *sondrevo, QObject *parent = nullptr);

    void AsignarServicio(IServicioCircuito *servicio) { servicio_ = servicio; }
    // The drivers window's connection (default) and the data folder of the layouts.
    std::function<QSqlDatabase()> BaseDatos;

    // Makes a circuit current and shows it; nothing when it is current already. Below 1: none.
    void SeleccionarCircuito(int id);
    void BtnCambiarCircutoClick();
    void BorrarRecordsClick();
    // The page's picture of the current circuit.
    const QImage &Imagen() const { return imagen_; }

    QLabel *lCircuitoId = nullptr;
    QLabel *lNombreCircuito = nullptr;
    QLabel *lAutorCircuito = nullptr;
    QLabel *lFechaCircuito = nullptr;
    QLabel *lLongitudCircuito = nullptr;
    QLabel *lMinVueltaCircuito = nullptr;
    QLabel *imgTrack = nullptr;
    QPushButton *BtnCambiarCircuto = nullptr;
    QPushButton *TntSpeedButton4 = nullptr;

private:
    IServicioCircuito &Servicio() const { return servicio_ ? *servicio_ : sinServicio_; }
    void HacerActual(int id);
    void MostrarImagen(const QImage &imagen);
    void Vaciar();

    TAjustes &a_;
    QWidget *sondrevo_;
    IServicioCircuito *servicio_ = nullptr;
    mutable IServicioCircuito sinServicio_;
    QImage imagen_;
};

// The minimum lap as the track page shows it: minutes without leading zero, seconds and tenths ("1:23.4").
QString TextoMinimoPagina(double dias);

}  // namespace timing
