#pragma once

// The running order of an event's runs: loaded from its races, numbered 1..n with day and stage headings, times
// chained from durations and a pause, moved by the race office. No window: the event window shows its rows.

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace manager {

class TDatos;

// One scheduled run. Times are day counts (0: none); `Fin` includes the pause that follows the run.
struct TCarreraEvento {
    int Numeracion = 0;
    QString Clase;
    int CarreraId = 0, PruebaId = 0, Grupo = 0, NumeroCarrera = 0, TipoCarrera = 0;
    QString Serie;
    QString Prueba;
    double Duracion = 0;  // race and practice; 0 for a run of a number of laps
    double DuracionEntreno = 0;
    int TipoDuracion = 0;
    double Inicio = 0, Fin = 0;
    bool Terminada = false;
};

// A row of the schedule: a day, a heading or a run.
struct TFilaPlan {
    enum Tipo { Dia = 0, Cabecera = 1, Carrera = 2 };
    Tipo tipo = Carrera;
    QString texto;                      // the day as the user reads dates, or the heading text
    TCarreraEvento *carrera = nullptr;  // run rows
};

class TPlanEvento {
public:
    enum Columna { ColumnaNumero = 0, ColumnaClase, ColumnaCarrera, ColumnaSerie, ColumnaDuracion, ColumnaInicio, ColumnaFin };

    explicit TPlanEvento(TDatos &datos) : datos_(datos) {}

    // Settings of the schedule.
    bool Mezclar = true;
    bool PorGrupo = false;  // "Grupo" order, else "Serie"
    double Pausa = 0;       // days
    double InicioEvento = 0;
    QList<int> Pruebas;  // the race list, in its order

    const std::vector<TFilaPlan> &Filas() const { return filas_; }
    int NumCarreras() const { return int(carreras_.size()); }
    static bool EsSeparador(const TFilaPlan &f) { return f.tipo != TFilaPlan::Carrera; }
    TCarreraEvento *CarreraFila(int fila) const;
    int FilaDeCarrera(int carreraId) const;

    // Appends the runs of the races; with stored numbers they keep CARRERA.numeracion.
    void CargarCarreras(const QList<int> &pruebas, bool numerosGuardados);
    // Unfinished runs from row `desde` on start where the previous run ends (always with `forzar`, else only when
    // they would start before it).
    void RecalcularHoras(bool forzar, int desde);
    // Loads every race's runs again; without stored numbers their times are chained and sorted first.
    void Regenerar(bool numerosGuardados);
    // Finished runs first, then by start, then by run id.
    void OrdenarCarreras();
    // Numbers the runs 1..n from the top (stored at once), inserts the day and heading rows and chains the times.
    void Renumerar();
    // A run's start and end set by the run dialog (`fin` the run's own end: an unfinished run's pause is added):
    // later unfinished runs follow it; the rows are sorted again. The times outlive a reload of the schedule.
    void EditarCarrera(int fila, double inicio, double fin);
    // Ctrl+Up / Ctrl+Down: the run swaps with the nearest run above or below; the new row of the run, or -1 when it
    // did not move.
    int SubirCarrera(int fila);
    int BajarCarrera(int fila);
    // The rows dropped before row `destino` (appended when beyond the last), in their order.
    void MoverFilas(const QList<int> &filas, int destino);
    // Every unfinished run loses its number and times; the schedule is built anew.
    void Reiniciar();
    // A run reported as run: its times and its finished mark. False when it is not in the schedule.
    bool ActualizarCarrera(int carreraId, double inicio, double fin);
    // A race renamed or moved to another class.
    void ActualizarPrueba(int pruebaId, const QString &clase, const QString &nombre);
    // Stores number and start of every run (errors only logged).
    void GrabarNumeracion();
    // The carrera_id of the run rows given, in row order.
    QList<int> CarrerasSeleccionadas(const QList<int> &filas) const;
    // An empty schedule; times set in the run dialog are forgotten.
    void Limpiar();

    // The seven column texts of a row ("#", class, race, run, duration, start, end); a day or heading row has its
    // text first.
    QStringList Textos(int fila) const;
    // The schedule as an HTML table with CR LF line ends, headed by the column captions.
    QString Horarios(const QStringList &titulos) const;

    // "nn:ss", or "hh:nn:ss" from one hour on.
    static QString TextoDuracion(double dias);
    static QString TextoHora(double dia);

private:
    // Start and own end (without the pause) of a run timed in the run dialog.
    struct THorasFijadas {
        double inicio = 0, fin = 0;
    };
    void Vaciar();
    void Insertar(int indice, TFilaPlan::Tipo tipo, const QString &texto);
    // Swaps the run with the nearest run `paso` rows away (-1 up, 1 down).
    int CambiarCarrera(int fila, int paso);
    TCarreraEvento *Nueva();

    TDatos &datos_;
    std::vector<std::unique_ptr<TCarreraEvento>> carreras_;
    std::vector<TFilaPlan> filas_;
    double finAnterior_ = 0;
    std::map<int, THorasFijadas> horasFijadas_;  // by carrera_id
};

}  // namespace manager
