#pragma once

// A race meeting: a PRUEBA row with every setting of how it is run and classified, its XML and its results tree.

#include "SqlQuery.h"
#include "uCampeonato.h"
#include "uEvento.h"

#include <QDateTime>

#include <memory>

namespace manager {

class TDatos;

// The club transponders a race lends to entries without one. The manager's shell gives the real pool; this one
// has none to give.
class TReservaTranspondersOtros {
public:
    virtual ~TReservaTranspondersOtros() = default;
    // Reads the club's transponders again (before heats are built).
    virtual void CargarTransponders(const QSqlDatabase & /*db*/) {}
    // The next free transponder; empty when there is none.
    virtual QString Siguiente() { return {}; }
};

class TPrueba : public TAjustesCarrera {
public:
    // A new race with the championship's settings, or the fixed defaults without one.
    TPrueba(TDatos &datos, const TCampeonato *campeonato = nullptr);
    ~TPrueba();
    TPrueba(const TPrueba &) = delete;
    TPrueba &operator=(const TPrueba &) = delete;

    int prueba_id = 0;
    bool cerrada = false;
    QUuid guid_code;
    int clase_id = 0;
    int campeonato_id = 0;
    QUuid GuidCampeonato;
    QString NombreCampeonato;
    QString TituloCampeonato;
    int ClaseCampeonato = 0;
    QString nombre;
    QDateTime fecha;
    QString circuito;
    int puntos_vuelta_rapida = 0;
    int puntos_pole_position = 0;
    bool puntos_vuelta_solo_final = true;
    int id_puntuacion = 0;
    bool agrupar_pilotos = false;
    std::unique_ptr<TReservaTranspondersOtros> ReservaOtros;
    std::unique_ptr<TEvento> Evento;
    platform::TColor ColorCampeonato = platform::clBtnFace;

    // Reloads the race by prueba_id; false when there is no such row.
    bool Cargar();
    void LeerRegistro(const platform::SqlQuery &q);
    // Stores the race (insert when new, giving its id) and rewrites the durations of its unfinished runs, in one
    // transaction. The championship of a stored race never changes.
    void Grabar();
    void Insertar();
    void CargarEvento();
    QString NombreEvento() const;
    void CargarPuntosCampeonato();
    int MaxRondaQ() const;
    int NumMangas(int clasificatoria) const;
    int NumFinales() const;
    // The race folder of a name (empty: the race's own); empty when the name cannot name a folder. With `crear`
    // and a name given, the folder is created.
    QString Carpeta(const QString &nombreCarpeta = {}, bool crear = false) const;
    // One run's results with licence, driver id, name and club, by position (executed).
    platform::SqlQuery SQLResultadosSerie(int tipoCarrera, int manga, int serie) const;
    void BorrarMangasVacias();
    void GrabarClase();

    // XML and results tree.
    void ExportarXML(QStringList *lista, const QString &nombreCampeonato, const QString &nombreClase) const;
    void XMLInscripciones(QStringList &lista) const;
    void XMLInscripcionFinales(QStringList &lista) const;
    void XMLMangas(QStringList &lista, int clasificatoria, int numMangas) const;
    void XMLFinal(QStringList &lista, int numFinales) const;
    void XMLRondas(QStringList &lista, int tipoCarrera, int ultima, int primera, int desplazamiento, int manga) const;
    void ArbolResultados(QStringList &lista) const;
    QString NombreFinalCorto(int final) const;
    QString NombreFinal(int final) const;

    TDatos &Datos() const { return datos_; }

private:
    void ArbolEntreno(QStringList &l) const;
    void ArbolMangas(QStringList &l) const;
    void ArbolRondasQ(QStringList &l) const;
    void ArbolRondasQn(QStringList &l) const;
    void ArbolFinales(QStringList &l) const;
    void ArbolFinalesReagrupadas(QStringList &l) const;
    int Contar(const QString &sql, const platform::SqlBindings &b) const;

    TDatos &datos_;
};

}  // namespace manager
