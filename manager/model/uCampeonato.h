#pragma once

// A championship and the race settings that it and its races share; the standings records.

#include "VclColor.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <vector>

namespace platform {
class SqlQuery;
}

namespace manager {

// The settings of how a race is run and classified: the columns that CAMPEONATO and PRUEBA share.
struct TAjustesCarrera {
    int num_series_por_manga = 0;
    int num_pilotos_series = 0;
    int num_recogecoches = 0;
    int tiempo_max_ultima_vuelta = 0;
    int tipo_salida_mangas = 0;
    double duracion_mangas = 0;
    int tiempo_entre_pilotos_mangas = 0;
    int tipo_salida_final = 0;
    double duracion_finales = 0;
    int tiempo_entre_pilotos_finales = 0;
    int Pilotos_acceso_directo_final = 0;
    int Pilotos_clasificados_en_final = 0;
    int Pilotos_promocion_final = 0;
    int Pilotos_promocion_final_final = 0;
    int pilotos_min_final = 0;
    int tipo_clasificacion_mangas = 0;
    int tipo_clasificacion_final = 0;
    double tiempo_minimo_vuelta = 0;
    bool clasificar_por_resultado = false;
    int orden_salida_mangas = 0;
    int tipo_duracion_mangas = 0;
    int tipo_duracion_finales = 0;
    double duracion_entreno = 0;
    int tipo_salida_entreno = 0;
    int formato_carrera = 0;
    bool Formato_final = false;
    int series_final = 0;
    int series_final_puntuan = 0;
    int formato_mangas = 0;
    int tiempo_max_lanzada_mangas = 0;
    int tiempo_max_lanzada_finales = 0;
    int inicio_automatico_mangas = 0;
    int inicio_automatico_finales = 0;
    int series_mangas_puntuan = 0;
    int tipo_clasificacion_series_mangas = 0;
    int tipo_clasificacion_series_finales = 0;
    int puntuacion_series_mangas = 0;
    int puntuacion_series_finales = 0;
    bool hay_entrenamiento = false;
    int vueltas_clasificacion_entreno = 0;
    int Vueltas_rapidas_clasificacion_final = 0;
    int Vueltas_rapidas_metodo_final = 0;
    int Vueltas_rapidas_consecutivas_final = 0;
    int Vueltas_rapidas_clasificacion_manga = 0;
    int Vueltas_rapidas_metodo_manga = 0;
    int Vueltas_rapidas_consecutivas_manga = 0;
    int vueltas_clasificacion_entreno_consecutivas = 0;
    bool finales_reagrupadas = false;
    bool desempate_resultados_tripleA = false;
    int num_series_por_premanga = 0;
    double duracion_premangas = 0;
    int num_pilotos_series_premangas = 0;
    int num_qualifies = 0;
    int manga_reordena_ultima = 0;

    // Reads the shared columns of the current row with the loading rules of a race: formats outside 1..4 become 0,
    // runs that count at least 1, the triple-A final runs 3 of which 2 count, and the number of Qn rounds.
    void LeerAjustes(const platform::SqlQuery &q);
    // The shared columns with their values, for an INSERT or UPDATE.
    QList<QPair<QString, QVariant>> ValoresAjustes() const;
};

// A setting of TAjustesCarrera and the control of window `Ventana` that edits it.
template <class Ventana, class Control>
struct TCampoAjuste {
    Control *Ventana::*control;
    int TAjustesCarrera::*campo;
};

class TCampeonato : public TAjustesCarrera {
public:
    TCampeonato();

    int campeonato_id = 0;
    QUuid guid_code;
    int clase_id = 0;
    QString nombre;
    int num_pruebas = 0;
    int num_pruebas_descartar = 0;
    int puntos_pole_position = 0;
    int puntos_vuelta_rapida = 0;
    bool puntos_vuelta_solo_final = false;
    bool agrupar_pilotos = false;
    int tipo_puntuacion = 0;
    int id_puntuacion = 0;
    platform::TColor color = platform::clBtnFace;

    // Loads the row; false when there is none.
    bool Cargar(const QSqlDatabase &db, int campeonatoId);
    void LeerRegistro(const platform::SqlQuery &q);
    // Stores the championship: an update, or an insert that gives it its id. One transaction.
    void Grabar(const QSqlDatabase &db);
    void Insertar(const QSqlDatabase &db);
    // Class name + "/" + name, relative to the data folder.
    QString Carpeta() const;
    // The championship's folder inside the data folder: data folder / class / name. Empty when the class or the
    // name cannot name a folder there.
    QString CarpetaEn(const QString &carpetaDatos) const;
    // "[class] name"
    QString NombreCompleto() const;
    // Appends the start tag of the Championship element.
    void ExportarXML(QStringList *lista) const;
};

// One driver's result in one race of the standings.
struct TPuntosPrueba {
    int Puntos = 0;
    int Posicion = 0;
    int Indice = 0;
    bool Descartada = false;
    bool ConResultado = false;  // written from a result; false while the cell shows "---"
};

// Lowest points first; on equal points the later race first.
int CompararPuntosPrueba(const TPuntosPrueba &a, const TPuntosPrueba &b);

// One standings row.
struct TClasificacionPiloto {
    int piloto_id = 0;
    QString Titulo;
    QString Nombre;
    QString Nick;
    QString Club;
    TClasificacionPiloto() = default;
    // ListaPuntos points into the row's own cells.
    TClasificacionPiloto(const TClasificacionPiloto &) = delete;
    TClasificacionPiloto &operator=(const TClasificacionPiloto &) = delete;

    std::vector<TPuntosPrueba> PuntosPorPrueba;  // one a cell, side by side
    std::vector<TPuntosPrueba *> ListaPuntos;     // into PuntosPorPrueba; sorted to choose the discards
    int Total = 0;
    int GrupoId = 0;  // the group's order
    QString Grupo;
    int Contadas = 0;
    std::vector<int> Contados;  // the points of the counted cells, best first: the count-back of equal totals
    QStringList Textos;  // the row as the list shows it: one text per column
};

// Writes the columns of a row: an UPDATE of the row whose key column holds `id` when it is above 0, else an INSERT
// that gives the new key.
qint64 GrabarFila(const QSqlDatabase &db, const QString &tabla, const QString &clave, qint64 id,
                  const QList<QPair<QString, QVariant>> &valores);

// The class name of an id in the program's class list; empty for 0 or an unknown id.
QString NombreClaseDe(int claseId);

}  // namespace manager
