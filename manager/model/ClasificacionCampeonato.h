#pragma once

// The championship standings: one row per driver with a cell per race (or per scoring final run of each race), the
// discarded results, the totals and means; and each driver's best heat or final result over the championship.

#include "ClasificacionPuntos.h"
#include "uCampeonato.h"
#include "uResultadoCarrera.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace manager {

class TDatos;

// A column of a list: caption, width in pixels and alignment.
struct TColumnaLista {
    QString Titulo;
    int Ancho = 0;
    Qt::Alignment Alineacion = Qt::AlignLeft;
};

class TClasificacionCampeonato {
public:
    explicit TClasificacionCampeonato(TDatos &datos) : datos_(&datos) {}

    // Recomputes the standings from the stored results. `porGrupos` is the "Clasificación por grupos" box: group
    // standings need it and a championship that groups its drivers. `incluirPosicion` adds the position to the
    // cell texts.
    void Calcular(const TCampeonato &campeonato, bool porGrupos, bool incluirPosicion);
    bool Calculada() const { return calculada_; }
    void Limpiar();

    bool Grupos() const { return grupos_; }
    int Descartes() const { return descartes_; }
    const TClasificacionPuntos &Puntuacion() const { return puntuacion_; }
    const std::vector<TColumnaLista> &Columnas() const { return columnas_; }
    // Rows in standings order; each row's Textos has one text per column.
    const std::vector<std::unique_ptr<TClasificacionPiloto>> &Filas() const { return filas_; }
    // The column of race cell 0 (after the group, position, driver and club columns).
    int PrimeraCelda() const { return grupos_ ? 4 : 3; }
    int NumCeldas() const { return numCeldas_; }

    // True when the cell is one of the row's discarded results; also sets the cell's flag. Descending tables (more
    // points are better) drop the d cells with fewest points, ascending ones the d cells with most; the later race
    // goes first among equal points.
    bool EsDescarte(TClasificacionPiloto &fila, int celda) const;
    // The rule that orders equal totals, as the standings name it under their rows.
    static QString ReglaDesempate();
    // The driver's ranking from his standings: the whole part of total / counted + 0.5; 0 when nothing counted.
    static int Ranking(const TClasificacionPiloto &fila);
    // TOTAL and Media as files carry them: "." as decimal point, no thousands separator.
    static QString TotalFichero(const TClasificacionPiloto &fila);
    static QString MediaFichero(const TClasificacionPiloto &fila);
    // The same of a row's total and number of counted results.
    static QString TotalFichero(int total);
    static QString MediaFichero(int total, int contadas);

private:
    struct Carrera {
        int pruebaId = 0;
        QString nombre;
        int series = 1;    // scoring final runs, the race's own
        int primera = 0;   // its first cell
    };

    void LeerCarreras(const TCampeonato &c);
    void AnadirColumnas(const TCampeonato &c);
    void PuntosPorPrueba(const TCampeonato &c);
    void PuntosPorFinal(const TCampeonato &c);
    TClasificacionPiloto &Fila(int pilotoId, const QString &nombre, const QString &nick, const QString &club,
                               int grupoOrden, const QString &grupo);
    void AnotarPuntos(TClasificacionPiloto &fila, int celda, int puntos, int posicion);
    void SumarBonificacion(int pilotoId, const Carrera &carrera, int bonus);
    void Totalizar(TClasificacionPiloto &fila);
    void Posiciones();
    int PuntosTabla(int posicion) const;
    QString TextoDePuntos(int puntos) const;

    TDatos *datos_;
    TClasificacionPuntos puntuacion_;
    bool calculada_ = false;
    bool grupos_ = false;
    bool incluirPosicion_ = true;
    int descartes_ = 0;
    int numCeldas_ = 0;
    std::vector<Carrera> carreras_;
    std::vector<TColumnaLista> columnas_;
    std::vector<std::unique_ptr<TClasificacionPiloto>> filas_;
    QHash<int, TClasificacionPiloto *> porPiloto_;
    mutable QHash<int, QString> textosPuntos_;  // points as the list shows them
    QHash<qint64, QString> textosCelda_;        // a cell's text by its points and place
    QHash<qint64, QString> textosMedia_;        // a mean's text by its total and counted results
};

// One driver's best result of the championship, as its list shows it.
struct TMejorResultado {
    int piloto_id = 0;
    QStringList Textos;  // one per column of MejoresResultados
};

// Each driver's best heat result ("Mangas") or final result, in classification order: the championship's
// classification type of heats or finals chooses laps or best lap.
std::vector<TMejorResultado> MejoresResultados(TDatos &datos, const TCampeonato &campeonato, bool finales);
const std::vector<TColumnaLista> &ColumnasMejoresResultados();

}  // namespace manager
