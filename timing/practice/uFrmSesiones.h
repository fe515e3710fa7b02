#pragma once

#include "SessionPanels.h"

#include <QFont>
#include <QFrame>
#include <QHash>
#include <QPointer>
#include <QTime>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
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

// What a session window shows of its car, as the car stood when the window was told.
struct CifrasSesion {
    int IdPiloto = 0;
    QString Transponder, Nombre;
    int Vueltas = 0, VueltaMejor = 0, VueltasEstimadas = 0;
    double TotalTiempo = 0, UltimaVuelta = 0, TiempoMedio = 0, TiempoMejor = 0, TiempoEstimado = 0;

    static CifrasSesion De(const TCoche &coche);
};

// A lap as a session window shows it; `registro` is the lap record whose mark the window follows while the laps
// stand (null once they may have been freed: the mark taken then stays).
struct VueltaSesion {
    TVueltaCorredor *registro = nullptr;
    int NumeroVuelta = 0;
    double TiempoVuelta = 0, TiempoTotal = 0, MejorHastaAhora = 0;
    std::uint8_t Clasificacion = 0;

    static VueltaSesion De(TVueltaCorredor &vuelta);
};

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
    // The same from what the car and lap were when it happened; `inicio` is the session's start time shown.
    void NuevaSesion(const CifrasSesion &coche, QTime inicio);
    void AgregarVuelta(const VueltaSesion &vuelta, const CifrasSesion &coche);
    // The lap's cell only, for a lap whose figures a later lap of the session replaces; false without a session.
    bool ColocarVuelta(const VueltaSesion &vuelta, int vueltasCoche);
    // The lap-record generation the window takes as current; none: the live one. A window built late replays
    // what it missed under the generation each step happened in.
    void FijarGeneracion(std::optional<std::uint64_t> generacion) { generacionFija_ = generacion; }
    // Lays the lap views out now instead of at the next pass of the event loop.
    void VaciarAhora();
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
    std::uint64_t Generacion() const;
    void ActualizarSesionActual(const CifrasSesion &coche);
    void AlternarAmpliada();
    // The lap views' pending layout runs once per pass of the event loop, however many passings it holds.
    void PedirVaciado();
    static void VaciarPendientes();

    TFrmPanelSesiones *panel_;
    GeneracionVueltas generacion_;
    int idPiloto_ = 0;
    QString transponder_;
    bool ampliada_ = false;
    ResultadoSesion resultado_;
    double mejorVuelta_ = 0;
    std::vector<Columna> columnas_;  // grid column 1 first
    std::optional<std::uint64_t> generacionFija_;
    bool vaciadoPedido_ = false;
};

// The session windows of practice, found by driver id or, for a car without driver, by transponder. A window is
// built when it is first seen: the panel shows (at the next pass of the event loop while it is shown), or the
// window is asked for. Until then the list keeps what the window is told and the window replays it when built,
// so that thousands of cars joining a practice behind a hidden panel cost no window each.
class TListaSesiones {
public:
    TListaSesiones(TFrmPanelSesiones *panel, GeneracionVueltas generacion = {});
    ~TListaSesiones();
    TListaSesiones(const TListaSesiones &) = delete;
    TListaSesiones &operator=(const TListaSesiones &) = delete;

    qsizetype Count() const { return qsizetype(entradas_.size()); }
    // Builds the windows not built yet.
    TFrmSesiones *operator[](qsizetype i);
    qsizetype Construidas() const;

    TFrmSesiones *BuscarSesion(const TCoche &coche);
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

    // Builds every window not built yet, in the order the cars came.
    void Construir();

private:
    // The grid cell of a lap whose figures the next lap replaces: all the window keeps of it. Its text shows
    // whole milliseconds only, so they are all it keeps of the time; 13 bytes without padding, since a day's race
    // adds one a lap.
    class Celda {
    public:
        Celda(TVueltaCorredor *registro, std::int32_t ms, std::uint8_t marca);
        TVueltaCorredor *Registro() const;
        std::int32_t Ms() const;
        std::uint8_t Marca() const { return marca_; }
        void Olvidar(std::uint8_t marca);

    private:
        unsigned char registro_[sizeof(TVueltaCorredor *)];
        unsigned char ms_[sizeof(std::int32_t)];
        std::uint8_t marca_;
    };
    // Cells of laps numbered one after another, the first numbered `primera`.
    struct Tramo {
        int primera = 0;
        std::deque<Celda> celdas;
    };
    struct Paso {
        enum class Tipo : std::uint8_t { Nueva, Vuelta, Colores, Celdas } tipo;
        std::uint64_t generacion = 0;
        // The figures of the car after a lap: a long race keeps one copy of them per car, the lap's last.
        std::unique_ptr<CifrasSesion> coche;
        VueltaSesion vuelta;
        QTime inicio;
        // Celdas: the cells of a run of replaced laps of one generation, a seventh of a full step each.
        std::unique_ptr<Tramo> celdas;
    };
    // Lap records that may have been freed: every step keeps the marks it took and reads no record again.
    static void OlvidarRegistros(std::deque<Paso> &pasos);
    struct Entrada {
        int idPiloto = 0;
        QString transponder;
        bool construida = false;
        QPointer<TFrmSesiones> ventana;
        std::deque<Paso> pasos;  // what the window is to replay when built (no spare room: a race adds one a lap)
        std::uint64_t generacionPasos = 0;
        std::uint64_t orden = 0;  // of creation: the list's order
    };
    Entrada *Buscar(const TCoche &coche) const;
    // The first entry of the list, in its order, of a driver (id >= 1) or of a transponder without a driver whose
    // window was not closed: a practice that thousands of cars join looks one up at each passing.
    Entrada *BuscarEn(const std::vector<Entrada *> *entradas) const;
    // The same among the entries without a driver, by transponder.
    Entrada *BuscarSinPiloto(const QString &transponder) const;
    std::vector<Entrada *> *Indice(int idPiloto, const QString &transponder);
    void Indexar(Entrada &e);
    void Desindexar(Entrada &e);
    Entrada &Crear(const TCoche &coche);
    TFrmSesiones *Ventana(Entrada &e);
    void Anotar(Entrada &e, Paso paso);
    void NuevaSesion(Entrada &e, const TCoche &coche);
    std::uint64_t Generacion() const { return generacion_ ? generacion_() : 0; }
    void PedirConstruccion();

    TFrmPanelSesiones *panel_;
    GeneracionVueltas generacion_;
    std::vector<std::unique_ptr<Entrada>> entradas_;
    // The entries by driver, and those without one by transponder, each in the list's order.
    QHash<int, std::vector<Entrada *>> porPiloto_;
    QHash<QString, std::vector<Entrada *>> porTransponder_;
    std::uint64_t creadas_ = 0;
    std::unique_ptr<QObject> contexto_;  // receives the queued building; gone with the list
    bool construccionPedida_ = false;
};

}  // namespace timing
