#pragma once

// The session of a lap window, without a window: the cars and laps of one race as its feed delivers them (the
// timing program's messages, the DS router's lines or a session file), the standings, the lap index of the
// position chart, the race clock, the DS-router announcements and the recording of the session. What changes is
// told to a LapSessionView, which the window implements.

#include "CocheGrafico.h"
#include "GrabacionVueltas.h"
#include "VueltasSesion.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace viewer {

using manager::TCoche;
using manager::TListaCoches;
using manager::TListaVueltas;
using manager::TVueltaCorredor;

// The displays of a session. Do-nothing defaults: a test records what it needs.
class LapSessionView {
public:
    virtual ~LapSessionView() = default;
    // Every car and lap is gone: rows, grid columns, chart series and menu items go too.
    virtual void CochesBorrados() {}
    // A car appeared: its row, grid column, chart series, menu item and replay car.
    virtual void CocheAgregado(TCoche & /*coche*/) {}
    // The lap grid is back to its header row and lap 1.
    virtual void RejillaIniciada() {}
    // A lap is shown (its grid row exists); `repintar` when it is the car's best so far.
    virtual void VueltaMostrada(TVueltaCorredor & /*vuelta*/, bool /*repintar*/) {}
    // The laps of a file shown at once: for each car of the list, its lap n at [n] (null where it has none).
    virtual void VueltasMostradas(std::vector<std::vector<TVueltaCorredor *>> &celdas)
    {
        for (const auto &coche : celdas)
            for (TVueltaCorredor *v : coche)
                if (v)
                    VueltaMostrada(*v, v->EsMejor);
    }
    // The position chart and the information panel are due a redraw.
    virtual void GraficosCambiados() {}
    // The standings were refreshed: rows, status bar, sorting, panel, banner and chart.
    virtual void ClasificacionActualizada() {}
    // The car passed: its row shows the passing icon.
    virtual void PasoCoche(TCoche & /*coche*/) {}
    virtual void Descripcion(const QString & /*texto*/) {}
    // 0 running (navy), 1 ended (red), 2 paused (green), 3 a clock that could not be read (red, state kept), 4 running
    // again after a pause (navy; the session and the user's sorting go on).
    virtual void EstadoReloj(int /*estado*/) {}
    virtual void MediasVisibles() {}
    virtual void Hablar(const QString & /*texto*/, bool /*purga*/, bool /*forzar*/) {}
    virtual void Sonido(const QString & /*nombre*/) {}
    // A line for the window's log.
    virtual void Aviso(const QString & /*texto*/) {}
    // Reading choices of the speech settings, per lane (1 to 8) and for a lone car.
    virtual bool LeerPista(int /*pista*/) const { return false; }
    virtual bool LeerTodasUnPiloto() const { return false; }
    // The race replay.
    virtual void RepeticionIrAVuelta(TCoche & /*coche*/, int /*vuelta*/) {}
    virtual void RepeticionVuelta(TVueltaCorredor & /*vuelta*/) {}
    // Every lap of a file for the replay, in file order (those numbered from 1).
    virtual void RepeticionVueltas(const TListaVueltas &vueltas)
    {
        for (int i = 0; i < vueltas.Count(); ++i)
            if (vueltas.Items(i)->NumeroVuelta >= 1 && vueltas.Items(i)->Coche)
                RepeticionVuelta(*vueltas.Items(i));
    }
    // About as many laps of the car follow at once (a file): the replay makes room for them in one go.
    virtual void RepeticionPrevista(TCoche & /*coche*/, int /*vueltas*/) {}
    virtual void RepeticionTerminada() {}
};

class LapSession {
public:
    enum Modo : quint8 { FicheroDatos = 0, Kolvar = 1, DSRouter = 2 };
    enum EstadoReloj { EnMarcha = 0, Terminado = 1, EnPausa = 2, ErrorReloj = 3, Reanudado = 4 };
    // The cars a followed race takes. Each is a row, a grid column, two chart lines and a menu item kept up to date
    // as laps come: a feed of ever-new cars beyond this would cost the screen its pace and its memory. A session
    // file keeps every car of its race.
    static constexpr int MaxCochesEnVivo = 500;

    // `carpetaGrabaciones`: where recordings go ("Datos" of the settings folder); empty records nothing.
    explicit LapSession(LapSessionView &vista, QString carpetaGrabaciones = {});

    // Local time; tests set their own.
    std::function<QDateTime()> Ahora = [] { return QDateTime::currentDateTime(); };

    Modo modo = FicheroDatos;

    // --- timing program messages
    void Estado(const QString &carrera, const QStringList &c, const QStringList &l);
    // Throws when the line does not read (a field that is not a number or a time).
    void Vuelta(const QString &linea);
    void IniciarSesion(const QString &descripcion, bool porMejorVuelta);
    void FinSesion();
    void Pausa(bool enPausa);
    // Milliseconds since the start as text; false (and the error state) when it is not a number.
    bool Crono(const QString &texto);
    void FinCoche(int numero);
    void Duracion(int tipo, double duracion);
    // The timing program's flag: 1 when a Le Mans start's first detection is no lap, so that every lap it sends
    // counts for its mean and best lap. 0 only says that the first detection may be lap 1: in a flying start it
    // counts, in a Le Mans start that counts it as a lap it is the start pass, left out of both; a car's first
    // detection tells which (below). A lap list headed by "RACE PARAMETERS:DISCARD FIRST TIME = 1" says the latter
    // for every car.
    void DescartarPrimeraVuelta(bool primeraSinVuelta);
    // A car's first detection of the session. When the car's lap 1 comes with it (sent for the same passing: no
    // other lap in between, within a second, a lap from the start to that passing), that lap was the start pass.
    // The detection names the car whole, where a lap line keeps 20 characters of a name: a car that its first lap
    // line brings takes the whole name.
    void PrimeraDeteccion(int numero, const QString &nombre = {});

    // --- DS router
    void ReiniciarSesionDS();
    // One LAP of the router: lane, lap number, lap time in days and its two flags.
    void VueltaDS(int pista, int vuelta, double tiempo, bool primero, bool vueltaRapida);
    // A line of the router: 2 start, 4 lap (read from the router's fields before), 5 and 6 end.
    void LineaDS(int tipo, int pista, int vuelta, double tiempo, bool primero, bool vueltaRapida);

    // --- file view: reads a session file; errors propagate.
    void AbrirFichero(const QString &fichero);
    // A session file read anywhere (a worker thread): its cars, its laps and their lap index, made ready to be shown.
    struct FicheroLeido {
        TListaCoches coches;
        TListaVueltas vueltas;
        std::vector<std::vector<TVueltaCorredor *>> indice;
        std::vector<std::vector<TVueltaCorredor *>> celdas;  // the lap grid's: per car of the list, lap n at [n]
        int filas = 2;
        bool completo = true;  // false: the reading was stopped
    };
    // Touches nothing of a session; errors propagate. The progress may stop the reading.
    static std::unique_ptr<FicheroLeido> LeerFichero(const QString &fichero,
                                                     const manager::ProgresoLectura &progreso = {});
    // Shows a file read: the session takes its cars and laps.
    void MostrarFichero(FicheroLeido &leido);
    // Every car and lap gone, the displays told.
    void Vaciar();
    // Called in the file view once every lap is shown, before the standings: lays stored results over the cars.
    // The standings then keep the stored positions; cars without one follow in the usual order.
    std::function<void(TListaCoches &coches)> ResultadosSobreCoches;

    // --- shared steps
    void AgregarVuelta(TVueltaCorredor &vuelta, bool refrescar);
    void ActualizarClasificacion();
    // The grid back to lap 1 and the lap index emptied; with the flag every car is reset.
    void IniciarRejilla(bool reiniciarCoches);
    // Writes the recording (laps, "-1", standings) when a file name is set; errors are ignored.
    void Grabar();

    // --- the clock
    bool RelojEnMarcha() const { return relojEnMarcha_; }
    // The time shown now: the duration left, or the time since the start once none is left.
    double TiempoReloj() const;
    QString TextoRelojActual() const;

    // --- what the displays read
    const TListaCoches &Coches() const { return coches_; }
    const TListaVueltas &Vueltas() const { return vueltas_; }
    // The cars in standings order.
    const std::vector<TCoche *> &Clasificacion() const { return clasificacion_; }
    // The laps numbered n, by total time (n from 1; empty beyond the last).
    const std::vector<TVueltaCorredor *> &VueltasNumero(int n) const;
    // The lap's place among the laps of its number (1 first), 0 when it is not among them.
    int PuestoVuelta(const TVueltaCorredor &v) const;
    int FilasRejilla() const { return filasRejilla_; }  // grid rows, the header included
    int ModoClasificacion() const { return modoClasificacion_; }
    TCoche *CocheMejorVuelta() const { return mejorCoche_; }
    TCoche *UltimoCoche() const { return ultimoCoche_; }
    void OlvidarUltimoCoche() { ultimoCoche_ = nullptr; }
    int MaxVueltas() const { return maxVueltas_; }
    double DuracionCarrera() const { return duracion_; }
    int TipoDuracion() const { return tipoDuracion_; }
    const QString &DescripcionCarrera() const { return descripcion_; }
    const GrabacionVueltas &Grabacion() const { return grabacion_; }
    const QString &FicheroGrabacion() const { return ficheroGrabacion_; }

    // --- lap quality: offsets in seconds, the very-bad one a factor
    double MuyBuena = -1, Buena = 1, Mala = 2, MuyMala = 2;
    void AsignarTiempoReferencia(double referencia);
    // The colour of a lap's grid cell: text and background.
    struct ColoresCelda {
        QRgb texto;
        QRgb fondo;
    };
    ColoresCelda ColorVuelta(const TVueltaCorredor &vuelta, int fila);

private:
    TCoche *NuevoCoche(int numero, int orden, const QString &nombre);
    // Lap 1 of the car was its start pass, left out of its mean and best lap.
    bool SalidaContada(const TCoche &coche) const;
    bool EsSalida(const TVueltaCorredor &vuelta) const;
    // The car's best lap among those after its start pass.
    static void MejorTrasSalida(TCoche &coche);
    // The car's estimate after its last lap; and as its laps made it one after the other (a list read at once).
    void Estimar(TCoche &coche);
    void EstimarVueltas(TCoche &coche);
    void Grabada(const TVueltaCorredor &vuelta);
    // The lap takes the copy of its detail text that earlier laps hold, when one does.
    void CompartirDetalle(TVueltaCorredor &vuelta);
    bool Leer(const TCoche &coche) const;
    // A car that does not fit in the race: logged once, its laps dropped.
    void CocheDeMas(int numero);
    // The car cap of the mode: the followed race's, or the race file's.
    void AjustarTope();

    LapSessionView &vista_;
    QString carpetaGrabaciones_;
    TListaCoches coches_;
    TListaVueltas vueltas_;
    std::vector<TCoche *> clasificacion_;
    std::vector<std::vector<TVueltaCorredor *>> indice_;  // [n] the laps numbered n
    int filasRejilla_ = 2;
    int modoClasificacion_ = 0;
    bool posicionesGuardadas_ = false;  // the standings follow the positions laid over the cars
    QDateTime inicio_;
    bool relojEnMarcha_ = false;
    double duracion_ = 0;
    int tipoDuracion_ = 0;
    TCoche *mejorCoche_ = nullptr;
    TCoche *ultimoCoche_ = nullptr;
    TCoche *ultimoLider_ = nullptr;
    int maxVueltas_ = 0;
    QString descripcion_;
    GrabacionVueltas grabacion_;
    QList<QString> detalles_;  // the few detail texts of a followed race, shared by its laps
    QString ficheroGrabacion_;
    QSet<int> cochesDeMas_;  // the numbers already logged
    bool primeraSinVuelta_ = false;
    // The last car detected for the first time and when, until the next lap comes.
    int deteccionNumero_ = 0;
    QDateTime deteccion_;
    QHash<int, QString> nombresDetectados_;  // the whole names of the cars' first detections, by number
    QSet<int> salidasContadas_;  // the cars of the session whose lap 1 was their start pass
    double muyBuena_ = 0, buena_ = 0, mala_ = 0, muyMala_ = 0;  // thresholds in days
};

}  // namespace viewer
