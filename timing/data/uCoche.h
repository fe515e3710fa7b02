#pragma once

// One car of the timing program's session and the plain list of cars. Times are doubles counted in days
// (1 ms = 1/86400000 day); 0 means "none" for every best, target and reference time.

#include "StoredPicture.h"
#include "TransponderExtra.h"
#include "VclColor.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace timing {

class TCoche;
class TVueltaCorredor;

// The columns of the race window's car list, in their order.
enum class ColumnaCoche {
    Num, C, Abr, Piloto, Pos, Vueltas, Total, Intervalo, Gap, Ultima, Mejor, Media, Est, Transponder, StdDev, Cons,
    MediaUltimas, Clase,
};

// What a car's stored rows held when the car was loaded from them or last stored them, as the values a save writes:
// a save writes only what differs, so what nobody changed stays as it is stored, however the car shows it (a
// picture that is no JPEG, a class of -1, a transponder lent by the registration).
struct TValoresGuardados {
    int idPiloto = 0;                 // the driver row the values are of; none while the car has another id
    QHash<QString, QVariant> piloto;  // column of PILOTO -> value
    platform::StoredPicture foto, bandera;
    QList<TTransponderExtra> transponders;  // the driver's TRANSPONDER_PILOTO rows
    int idInscripcion = 0;                  // the registration row, likewise
    QHash<QString, QVariant> inscripcion;
};

// The car's row in the race window's car list. The race window owns the rows; a car only points at its own.
class TFilaCoche {
public:
    static constexpr int IconoParado = 9;
    static constexpr int IconoMasRapido = 23;  // faster than a car ahead

    virtual ~TFilaCoche() = default;
    virtual int ImageIndex() const = 0;
    virtual void SetImageIndex(int index) = 0;
    // What the row shows in a column.
    virtual QString Texto(ColumnaCoche columna) const = 0;
};

// A picture shown on the track drawing; the car owns its layers.
class TCapa {
public:
    virtual ~TCapa() = default;
};

// The drawing that holds the layers (the monitor's classification picture).
class TColeccionCapas {
public:
    virtual ~TColeccionCapas() = default;
    // A new layer showing a copy of the picture, drawn in blend mode.
    virtual std::unique_ptr<TCapa> NuevaCapa(const QImage &imagen) = 0;
};

// The rules of the best-laps classification that the car's lap lists follow.
struct ReglasClasificacion {
    int modo = 0;               // 0 by laps then time, 1 by best lap(s)
    int vueltas = 1;            // N of best-N-laps
    int metodo = 0;             // 0 the sum of the N laps, 1 their mean
    bool consecutivas = false;  // the N laps must follow each other
};

// A gap the classification measured to the leader or to the car ahead: laps, or time in days.
struct DiferenciaCoche {
    enum Tipo : signed char { Ninguna, Vueltas, Tiempo };
    Tipo tipo = Ninguna;
    int vueltas = 0;
    double tiempo = 0;
};

// The spoken text of a gap, in the speech language in force: "2 vueltas", "3 segundos"; nothing for none.
QString LecturaDiferencia(const DiferenciaCoche &diferencia);
// The spoken text of a gap of `d` laps.
QString LecturaVueltasDiferencia(int d);

// The name of a car that came on by the passing of an unknown transponder (on slot lanes: of a lane without a
// driver), in the language shown.
QString NombreSinPiloto(const QString &transponder, bool carril);

// A plain list of cars: it does not own them (Vaciar frees them).
class TListaCoches : public QList<TCoche *> {
public:
    using QList<TCoche *>::QList;

    void Vaciar();
    QString JSON() const;

    TCoche *BuscarPorPiloto(int idPiloto) const;
    TCoche *BuscarPorSalida(int posicionSalida) const;
    TCoche *BuscarPorNumero(int numero) const;
    // 1-based index of the first car with the value; 0 when none.
    int IndicePorSalida(int posicionSalida) const;
    int IndicePorDorsal(int dorsal) const;

    // The car (and its current driver) whose transponder is the code, compared exactly; then a member of a team
    // car with that code (the team car and the member). Both null when none.
    void BuscarPorTransponder(const QString &codigo, TCoche *&coche, TCoche *&piloto) const;
    // The car whose manual-count key is the code; then a team member whose transponder is the code in decimal.
    void BuscarPorTecla(int tecla, TCoche *&coche, TCoche *&piloto) const;
};

class TCoche {
public:
    TCoche();
    ~TCoche();
    TCoche(const TCoche &) = delete;
    TCoche &operator=(const TCoche &) = delete;

    // What a refresh of the standings reads of every car, side by side: in a large field each passing looks at
    // every car several times, and fields spread over the object cost a cache miss each.
    int Posicion = 0;
    int Vueltas = 0;
    int VueltasAjuste = 0;
    int PosicionSalida = 0;
    double ReferenciaSalida = 0;
    double TotalTiempo = 0;
    double TiempoMejor = 0;          // 0 = no best lap
    double MediaUltimas = 0;
    double TiempoMedio = 0;
    double UltimaDeteccion = 0;
    TFilaCoche *ItemLista = nullptr;
    // The icon of the row FilaIcono as that row last told it (a race list row tells its car): a refresh that gives
    // ItemLista the icon it shows already need not reach the row.
    const TFilaCoche *FilaIcono = nullptr;
    int IconoFila = -1;
    int IdPiloto = 0;                // 0 or less: no registered driver
    int Dorsal = 0;
    int Numero = 0;
    platform::TColor ColorGrupo = 0;
    bool Finalizado = false;
    bool RapidoQueDelante = false;
    bool EsEquipo = false;
    std::uint8_t Estado = 0;
    QString Transponder;  // each passing looks for its car by it

    QString Nick;
    QString NombrePiloto;
    QString NombreTTS;
    TCoche *PilotoActual = nullptr;  // team car: the member now driving
    QString TransponderAlias;
    double TiempoEntreno = 0;        // the driver's own practice time limit
    bool TerminoAntes = false;
    // A continued race: the car's next passing starts its timing again (no lap), from its total as it stood.
    bool ReanudaEnPaso = false;
    QString NombreClase;
    int IdInscripcion = 0;
    // Came on by the passing of a transponder that is none of the session's cars.
    bool NoRegistrado = false;
    QString Nombre;                  // display name
    QString Club;
    QString Abreviatura;
    int Frecuencia = 0;
    double HoraSalida = 0;           // race time of the first pass; 0 = not started
    double UltimaVuelta = 0;
    int UltimoPasoMs = 0;
    int VueltaMejor = 0;
    int VueltasEstimadas = 0;
    double TiempoEstimado = 0;
    int ContadorStopGo = 0;
    int PasoAvisoFin = 0x7FFFFFFF;
    QString DiferenciaLider, DiferenciaAnterior;
    // The gaps behind; their spoken texts are made only when speech reads them.
    DiferenciaCoche ValorDiferenciaLider, ValorDiferenciaAnterior;
    bool LeerVueltas = false;
    double MejorPersonal = 0;
    QString FechaMejorPersonal;
    double MejorPeriodo = 0;
    QString FechaMejorPeriodo;
    int Tecla = 0;
    platform::TColor Color = 0;
    QImage Foto, Bandera;
    TValoresGuardados Guardado;  // kept by the drivers window's records
    QString Licencia;
    std::unique_ptr<TCapa> CapaFoto, CapaBandera;
    double ObjetivoVuelta = 0;
    bool PeticionReset = false;
    // A team car carries its current member's transponder on the track; meanwhile its own one, the one its
    // stored rows keep, waits here.
    QString TransponderEquipo;
    bool TransponderTemporal = false;  // lent for this race: the driver's stored transponder stays
    QList<TTransponderExtra> Transponders;  // the driver's extra transponders
    bool EnTQ = false;
    QList<TVueltaCorredor *> ListaVueltas;    // the car's laps in order (the session's lap list owns them)
    QList<TVueltaCorredor *> MejoresVueltas;  // by time, or the best run of N consecutive laps
    std::vector<QList<TVueltaCorredor *>> VentanasConsecutivas;
    double MejorConsecutivas = 0;
    bool EntrenoGuardado = false;            // both halves of the practice storage are done
    bool ResultadoEntrenoGuardado = false;   // the database half
    bool FicheroEntrenoGuardado = false;     // the practice file half
    int Destello = 0;
    int DestelloBanner = 0;
    TCoche *CocheEquipo = nullptr;
    bool Activo = true;
    TListaCoches Miembros;  // owned
    QString MarcaTQ, Marca;
    double Desviacion = 0;
    double Consistencia = 0;
    int Clase = 0;
    int OrdenClase = 0x7FFFFFFF;
    int Detecciones = 0;
    double MejorResultadoTiempo = 0;
    int MejorResultadoVueltas = 0;
    int MejorEstimacionVueltas = 0;
    double MejorEstimacionTiempo = 0;
    bool MejoraEstimacion = false;

    int NumVueltas() const { return Vueltas + VueltasAjuste; }
    bool Parado() const;
    void MarcarParado(bool parado);
    bool MasRapidoQueDelante() const { return RapidoQueDelante; }
    void SetMasRapidoQueDelante(bool rapido) { RapidoQueDelante = rapido; }
    void AsignarTecla();
    QString AliasTransponder() const { return TransponderAlias; }
    QString TextoTransponder() const;
    // The codes of the extra transponders, for a bound IN list.
    QStringList CodigosTransponders() const;
    void SetPilotoActual(TCoche *miembro);
    // True while a team car carries its current member's transponder.
    bool LlevaTransponderMiembro() const;
    // The car's own transponder: what its driver row, its registration and its race file keep.
    QString TransponderPropio() const { return LlevaTransponderMiembro() ? TransponderEquipo : Transponder; }
    // Gives the car its own transponder; a team car that carries a member's keeps carrying it.
    void AsignarTransponderPropio(const QString &codigo);
    void CrearCapa(TColeccionCapas *capas, const QImage &imagen, std::unique_ptr<TCapa> &capa);
    void AgregarTransponder(const QString &codigo, const QString &descripcion, int idClase);
    // True when the code is the car's transponder or, unless only the main one is asked, one of its extra
    // transponders; whole codes compared regardless of case.
    bool TieneTransponder(const QString &codigo, bool soloPrincipal) const;

    void SetNick(const QString &texto);
    void SetNombre(const QString &texto);
    void SetNombreTTS(const QString &texto);
    QString NombreLocucion() const;
    void SetClase(const QString &texto);
    void SetTiempoEntreno(double t);
    QString NumeroVisible() const;

    void Terminar(int tipoDuracion, double referenciaDuracion, double horaFin, double tiempoCarrera);
    void Reiniciar(double referenciaSalida);
    void Asignar(TCoche &otro, bool intercambiarListas);
    void AnadirVuelta(bool descartarPrimera, bool excluida, double tiempoVuelta, double total);
    void ProcesarPaso(int vueltasCarrera, int vueltasMedia, bool descartarPrimera, double duracion,
                      double tiempoVuelta, double horaPaso);
    // The same with the total counted from `inicioTotal` instead of the first pass: the start reference of a
    // Le Mans, continued or late staggered start, where the car's time does not begin at its first pass.
    void ProcesarPasoDesde(int vueltasCarrera, int vueltasMedia, bool descartarPrimera, double duracion,
                           double tiempoVuelta, double horaPaso, double inicioTotal);
    void SumarVuelta(const TVueltaCorredor &vuelta);
    // `consistencia` false leaves the consistency to the caller, which computes it once after a bulk reload.
    void AgregarVueltaLista(TVueltaCorredor *vuelta, const ReglasClasificacion &reglas, bool consistencia = true);
    void QuitarVuelta(TVueltaCorredor *vuelta);
    // Takes every lap of the set out of the car's lists and open runs (the laps are about to be freed).
    void QuitarVueltas(const QSet<const TVueltaCorredor *> &vueltas);
    void VaciarVueltas();
    void VaciarVentanasConsecutivas();
    // The figures of the car's row after a hand correction of its laps; `numVueltasAntes` is its count before.
    void RecalcularTrasCorreccion(int numVueltasAntes);
    void RecalcularMejorVuelta();
    void CalcularMediaUltimas(int n);
    // The deviation and consistency of every lap of ListaVueltas around TiempoMedio, summing the laps again.
    // Whoever changes the time of a lap already in the list calls it (or RecalcularTrasCorreccion).
    void CalcularConsistencia();
    bool MejoraResultado();

    // A text field of a race-file line (its 1-based place on the line) as it is kept, given the widest text it may be.
    using AjusteCampo = std::function<QString(const QString &texto, int campo, int ancho)>;
    // The car line of the race file: number, driver id, transponder, frequency, name; the transponder and the name
    // go through `ajustar`.
    void LeerLineaCarrera(const QString &valor, const AjusteCampo &ajustar);

    // Texts of the car.
    QString Texto() const;
    QString Volcar(bool conNombre) const;
    QString JSON() const;
    QString FilaHTML(const QString &estiloFila) const;
    QString LecturaDiferenciaLider() const { return LecturaDiferencia(ValorDiferenciaLider); }
    QString LecturaDiferenciaAnterior() const { return LecturaDiferencia(ValorDiferenciaAnterior); }
    QString TextoLocucion(int contenido, bool conPosicion, bool conTiempo, int tipo, bool tiempoCorto) const;

private:
    void EvaluarVentanas(const ReglasClasificacion &reglas);
    // The laps' running count, mean and sum of squared deviations from that mean (Welford's updates): a passing
    // adds its lap instead of summing a day's race again. They hold for the first `n` laps of ListaVueltas
    // while the n-th is `ultima`; a removal clears them.
    struct SumasVueltas {
        qsizetype n = 0;
        const TVueltaCorredor *ultima = nullptr;
        double media = 0;
        double m2 = 0;
        void Sumar(const TVueltaCorredor *vuelta);
    };
    // CalcularConsistencia adding only the laps appended since the last sum.
    void ActualizarConsistencia();
    void ConsistenciaDeSumas();
    SumasVueltas sumas_;
    bool mejoresPorTiempo_ = true;  // MejoresVueltas holds every lap of ListaVueltas, by time
    // The diagnostic line through the general format routine, for a pattern the direct writing does not cover.
    QString VolcarConFormato(const QString &patron, bool conNombre) const;
    // The name shown in the live-results row and the results page.
    QString NombreResultados() const;
};

// Classification order: more laps, then less total time (a car with a time first), then the best lap, then the
// start position. -1, 0 or 1.
int CompararCoches(const TCoche *a, const TCoche *b);
// Order by best lap (a car with one first), then by start reference and total.
int CompararCochesMejorVuelta(const TCoche *a, const TCoche *b);

}  // namespace timing
