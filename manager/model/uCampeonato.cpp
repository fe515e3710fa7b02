// Championship record, shared race settings and standings records.

#include "uCampeonato.h"

#include "ManagerGlobal.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uClases.h"
#include "uDatosUtil.h"
#include "uFormatW.h"

#include <QLocale>

namespace manager {

namespace {

// Ties a column name to the field that holds it through a pointer to member, so LeerAjustes and
// ValoresAjustes can run over the same table. A setting added to a table is then both read and
// written, and the column must exist in the rows these methods serve.
struct ColumnaEntera {
    const char *columna;
    int TAjustesCarrera::*campo;
};
struct ColumnaReal {
    const char *columna;
    double TAjustesCarrera::*campo;
};
// Flags are stored as integers: any value but 0 reads as true, and true is written as 1.
struct ColumnaFlag {
    const char *columna;
    bool TAjustesCarrera::*campo;
};

using AjustesC = TAjustesCarrera;

// num_qualifies is written like the others but read by its own rule.
const ColumnaEntera kEnteras[] = {
    {"num_series_por_manga", &AjustesC::num_series_por_manga},
    {"num_pilotos_series", &AjustesC::num_pilotos_series},
    {"num_recogecoches", &AjustesC::num_recogecoches},
    {"tiempo_max_ultima_vuelta", &AjustesC::tiempo_max_ultima_vuelta},
    {"tipo_salida_mangas", &AjustesC::tipo_salida_mangas},
    {"tiempo_entre_pilotos_mangas", &AjustesC::tiempo_entre_pilotos_mangas},
    {"tipo_salida_final", &AjustesC::tipo_salida_final},
    {"tiempo_entre_pilotos_finales", &AjustesC::tiempo_entre_pilotos_finales},
    {"Pilotos_acceso_directo_final", &AjustesC::Pilotos_acceso_directo_final},
    {"Pilotos_clasificados_en_final", &AjustesC::Pilotos_clasificados_en_final},
    {"Pilotos_promocion_final", &AjustesC::Pilotos_promocion_final},
    {"pilotos_promocion_final_final", &AjustesC::Pilotos_promocion_final_final},
    {"pilotos_min_final", &AjustesC::pilotos_min_final},
    {"tipo_clasificacion_mangas", &AjustesC::tipo_clasificacion_mangas},
    {"tipo_clasificacion_final", &AjustesC::tipo_clasificacion_final},
    {"orden_salida_mangas", &AjustesC::orden_salida_mangas},
    {"tipo_duracion_mangas", &AjustesC::tipo_duracion_mangas},
    {"tipo_duracion_finales", &AjustesC::tipo_duracion_finales},
    {"tipo_salida_entreno", &AjustesC::tipo_salida_entreno},
    {"formato_carrera", &AjustesC::formato_carrera},
    {"Series_final", &AjustesC::series_final},
    {"Series_final_puntuan", &AjustesC::series_final_puntuan},
    {"Series_mangas_puntuan", &AjustesC::series_mangas_puntuan},
    {"tipo_clasificacion_series_mangas", &AjustesC::tipo_clasificacion_series_mangas},
    {"tipo_clasificacion_series_finales", &AjustesC::tipo_clasificacion_series_finales},
    {"puntuacion_series_mangas", &AjustesC::puntuacion_series_mangas},
    {"puntuacion_series_finales", &AjustesC::puntuacion_series_finales},
    {"formato_mangas", &AjustesC::formato_mangas},
    {"tiempo_max_lanzada_mangas", &AjustesC::tiempo_max_lanzada_mangas},
    {"tiempo_max_lanzada_finales", &AjustesC::tiempo_max_lanzada_finales},
    {"inicio_automatico_mangas", &AjustesC::inicio_automatico_mangas},
    {"inicio_automatico_finales", &AjustesC::inicio_automatico_finales},
    {"vueltas_clasificacion_entreno", &AjustesC::vueltas_clasificacion_entreno},
    {"Vueltas_rapidas_clasificacion_manga", &AjustesC::Vueltas_rapidas_clasificacion_manga},
    {"Vueltas_rapidas_metodo_manga", &AjustesC::Vueltas_rapidas_metodo_manga},
    {"Vueltas_rapidas_consecutivas_manga", &AjustesC::Vueltas_rapidas_consecutivas_manga},
    {"Vueltas_rapidas_clasificacion_final", &AjustesC::Vueltas_rapidas_clasificacion_final},
    {"Vueltas_rapidas_metodo_final", &AjustesC::Vueltas_rapidas_metodo_final},
    {"Vueltas_rapidas_consecutivas_final", &AjustesC::Vueltas_rapidas_consecutivas_final},
    {"vueltas_clasificacion_entreno_consecutivas", &AjustesC::vueltas_clasificacion_entreno_consecutivas},
    {"num_series_por_premanga", &AjustesC::num_series_por_premanga},
    {"num_pilotos_series_premangas", &AjustesC::num_pilotos_series_premangas},
    {"manga_reordena_ultima", &AjustesC::manga_reordena_ultima},
};

const ColumnaReal kReales[] = {
    {"duracion_mangas", &AjustesC::duracion_mangas},
    {"duracion_finales", &AjustesC::duracion_finales},
    {"tiempo_minimo_vuelta", &AjustesC::tiempo_minimo_vuelta},
    {"duracion_entreno", &AjustesC::duracion_entreno},
    {"duracion_premangas", &AjustesC::duracion_premangas},
};

// desempate_resultados_tripleA and Formato_final are booleans too but stay out of this table,
// because LeerAjustes tests their column values differently.
const ColumnaFlag kFlags[] = {
    {"clasificar_por_resultado", &AjustesC::clasificar_por_resultado},
    {"hay_entrenamiento", &AjustesC::hay_entrenamiento},
    {"finales_reagrupadas", &AjustesC::finales_reagrupadas},
};

QString NombreColumna(const char *c) { return QString::fromLatin1(c); }

}  // namespace

// Fills the settings from the row the query stands on, in two stages: the tables copy the raw
// columns, then the code below replaces values out of range and derives num_qualifies. The second
// stage works on fields the first has set, so the loops must come first.
void TAjustesCarrera::LeerAjustes(const platform::SqlQuery &q)
{
    for (const auto &c : kEnteras)
        this->*c.campo = q.Value(NombreColumna(c.columna)).toInt();
    for (const auto &c : kReales)
        this->*c.campo = q.Value(NombreColumna(c.columna)).toDouble();
    for (const auto &c : kFlags)
        this->*c.campo = q.Value(NombreColumna(c.columna)).toInt() != 0;
    // Tests for a positive number, so -1 reads as false here, while in kFlags it would read as
    // true.
    desempate_resultados_tripleA = q.Value(QStringLiteral("desempate_resultados_tripleA")).toInt() > 0;
    // Formats outside 1 to 4 become 0, so a stored 7 reads as 0. This must happen before
    // EsFormatoQ is asked about the format below.
    if (formato_carrera < 1 || formato_carrera > 4)
        formato_carrera = 0;
    // Exactly 1 turns it on; a 2 in the column reads as false.
    Formato_final = q.Value(QStringLiteral("Formato_Final")).toInt() == 1;
    // A NULL column also arrives here as 0, because toInt gives 0 for it, and becomes one series.
    for (int *n : {&series_final, &series_final_puntuan, &series_mangas_puntuan})
        if (*n == 0)
            *n = 1;
    // Comes after the defaults because it overrides them: whatever the two columns hold, three
    // series are run and two of them score.
    if (Formato_final) {
        series_final = 3;
        series_final_puntuan = 2;
    }
    // num_qualifies follows from the formats. A Q format with formato_mangas 1 has 2; with
    // formato_mangas 2 the column decides, and 0 there means 5. For the other race formats it is
    // 1, whatever the column holds.
    if (EsFormatoQ(formato_carrera)) {
        if (formato_mangas == 1) {
            num_qualifies = 2;
        } else if (formato_mangas == 2) {
            num_qualifies = q.Value(QStringLiteral("num_qualifies")).toInt();
            if (num_qualifies == 0)
                num_qualifies = 5;
        }
    } else {
        num_qualifies = 1;
    }
}

// Gives column and value pairs for GrabarFila, to which a caller such as Grabar appends its own
// columns. The values are the fields as they stand, so after LeerAjustes the corrected ones are
// written back: a row read with Series_final 0 is saved with 1.
QList<QPair<QString, QVariant>> TAjustesCarrera::ValoresAjustes() const
{
    QList<QPair<QString, QVariant>> v;
    for (const auto &c : kEnteras)
        v.append({NombreColumna(c.columna), this->*c.campo});
    for (const auto &c : kReales)
        v.append({NombreColumna(c.columna), this->*c.campo});
    for (const auto &c : kFlags)
        v.append({NombreColumna(c.columna), (this->*c.campo) ? 1 : 0});
    v.append({QStringLiteral("desempate_resultados_tripleA"), desempate_resultados_tripleA ? 1 : 0});
    v.append({QStringLiteral("Formato_Final"), Formato_final ? 1 : 0});
    // Stored as a plain number even where LeerAjustes derives it from the formats and ignores the
    // column.
    v.append({QStringLiteral("num_qualifies"), num_qualifies});
    return v;
}

// Writes the columns into a row: an UPDATE of the row with the key, or an INSERT giving the new key.
qint64 GrabarFila(const QSqlDatabase &db, const QString &tabla, const QString &clave, qint64 id,
                  const QList<QPair<QString, QVariant>> &valores)
{
    // Table, key and column names go into the SQL text as they are, so callers must pass fixed
    // identifiers; the values travel as bound parameters. For a first pair with column nombre the
    // loop makes the marker ":v0" and the assignment "nombre=:v0".
    platform::SqlBindings b;
    QStringList columnas, marcas, asignaciones;
    for (int i = 0; i < valores.size(); ++i) {
        const QString marca = QStringLiteral(":v%1").arg(i);
        columnas << valores[i].first;
        marcas << marca;
        asignaciones << valores[i].first + QLatin1Char('=') + marca;
        b.append({marca, valores[i].second});
    }
    // An id of 0 or less means the row has not been saved yet. ":id" is bound just for the UPDATE,
    // since the INSERT has no such marker.
    if (id > 0) {
        b.append({QStringLiteral(":id"), id});
        platform::SqlExec(db,
                          QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") + asignaciones.join(QLatin1Char(',')) +
                              QStringLiteral(" WHERE ") + clave + QStringLiteral("=:id"),
                          b);
        // The id comes back without a look at how many rows changed, so a caller that must know
        // whether the row still exists checks first, as Grabar does.
        return id;
    }
    // The key is not among the columns unless the caller put it there, which leaves the database
    // to assign it.
    return platform::SqlInsert(db,
                               QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas.join(QLatin1Char(',')) +
                                   QStringLiteral(") VALUES (") + marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
                               b);
}

// Class 0 stands for no class and gives an empty name without asking Clases.
QString NombreClaseDe(int claseId) { return claseId == 0 ? QString() : timing::Clases.NombreClase(claseId); }

// A new championship has its guid from the start, before it is first saved.
TCampeonato::TCampeonato() : guid_code(NuevoGuid()) {}

// Returns false when the row does not exist, and the object then keeps the values it had.
bool TCampeonato::Cargar(const QSqlDatabase &db, int campeonatoId)
{
    platform::SqlQuery q(db, QStringLiteral("SELECT * FROM CAMPEONATO WHERE campeonato_id=:id"));
    q.Bind(QStringLiteral(":id"), campeonatoId).Exec();
    if (!q.Next())
        return false;
    LeerRegistro(q);
    return true;
}

// The query must already stand on a row that has the championship's columns and the shared
// settings, as the SELECT * in Cargar provides.
void TCampeonato::LeerRegistro(const platform::SqlQuery &q)
{
    campeonato_id = q.Value(QStringLiteral("campeonato_id")).toInt();
    const QVariant guid = q.Value(QStringLiteral("guid_code"));
    // A NULL guid stays null in the object until Grabar gives it one.
    guid_code = guid.isNull() ? QUuid() : QUuid(guid.toString().trimmed());
    clase_id = q.Value(QStringLiteral("clase_id")).toInt();
    nombre = q.Value(QStringLiteral("nombre")).toString().trimmed();
    num_pruebas = q.Value(QStringLiteral("num_pruebas")).toInt();
    num_pruebas_descartar = q.Value(QStringLiteral("num_pruebas_descartar")).toInt();
    LeerAjustes(q);
    puntos_pole_position = q.Value(QStringLiteral("Puntos_Pole_Position")).toInt();
    puntos_vuelta_rapida = q.Value(QStringLiteral("Puntos_Vuelta_Rapida")).toInt();
    puntos_vuelta_solo_final = q.Value(QStringLiteral("puntos_vuelta_solo_final")).toInt() != 0;
    agrupar_pilotos = q.Value(QStringLiteral("agrupar_pilotos")).toInt() != 0;
    tipo_puntuacion = q.Value(QStringLiteral("tipo_puntuacion")).toInt();
    id_puntuacion = q.Value(QStringLiteral("id_puntuacion")).toInt();
    color = platform::StringToColor(q.Value(QStringLiteral("color")).toString().trimmed(), platform::clBtnFace);
}

// Inserts or updates according to campeonato_id. The guid is settled before the values are
// collected, so a row that was loaded without one gets it with this save and the object keeps the
// same one.
void TCampeonato::Grabar(const QSqlDatabase &db)
{
    if (guid_code.isNull())
        guid_code = NuevoGuid();
    auto valores = ValoresAjustes();
    valores.append({QStringLiteral("guid_code"), GuidATexto(guid_code)});
    valores.append({QStringLiteral("clase_id"), clase_id});
    valores.append({QStringLiteral("nombre"), nombre});
    valores.append({QStringLiteral("num_pruebas"), num_pruebas});
    valores.append({QStringLiteral("num_pruebas_descartar"), num_pruebas_descartar});
    valores.append({QStringLiteral("Puntos_Pole_Position"), puntos_pole_position});
    valores.append({QStringLiteral("Puntos_Vuelta_Rapida"), puntos_vuelta_rapida});
    valores.append({QStringLiteral("puntos_vuelta_solo_final"), puntos_vuelta_solo_final ? 1 : 0});
    valores.append({QStringLiteral("agrupar_pilotos"), agrupar_pilotos ? 1 : 0});
    valores.append({QStringLiteral("tipo_puntuacion"), tipo_puntuacion});
    valores.append({QStringLiteral("id_puntuacion"), id_puntuacion});
    valores.append({QStringLiteral("color"), platform::ColorToString(color)});
    // Opened before the existence check so that the check and the write belong to one transaction.
    // GrabarFila would not report an UPDATE that matched no row, which is why the rows are counted
    // first.
    platform::SqlTransaction t(db);
    // A championship deleted meanwhile (by the finder, or another program on the same database) is not saved as if
    // it were there.
    if (campeonato_id > 0 && platform::SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE campeonato_id=:id"),
                                                  {{QStringLiteral(":id"), campeonato_id}}) == 0)
        throw platform::Exception(FormatW(platform::Translate("No existe el campeonato %d"), {campeonato_id}));
    // Keeps the key of a new row, so the next Grabar updates that row instead of inserting
    // another.
    campeonato_id = int(GrabarFila(db, QStringLiteral("CAMPEONATO"), QStringLiteral("campeonato_id"), campeonato_id, valores));
    t.Commit();
}

// Does the same as Grabar, so a row is inserted when campeonato_id is 0 or less.
void TCampeonato::Insertar(const QSqlDatabase &db) { Grabar(db); }

// A relative path, the class folder and then the championship folder, both passed through
// NombreCarpeta.
QString TCampeonato::Carpeta() const { return NombreCarpeta(NombreClaseDe(clase_id)) + QLatin1Char('/') + NombreCarpeta(nombre); }

// Looks for the class folder first and for the championship inside it. An empty result for the
// class ends the search, so the name is not looked up against an empty path.
QString TCampeonato::CarpetaEn(const QString &carpetaDatos) const
{
    const QString clase = CarpetaDeNombre(carpetaDatos, NombreClaseDe(clase_id));
    return clase.isEmpty() ? QString() : CarpetaDeNombre(clase, nombre);
}

// Class "GT" and name "Copa" give "[GT] Copa"; without a class the brackets stay, as "[] Copa".
QString TCampeonato::NombreCompleto() const
{
    return QLatin1Char('[') + NombreClaseDe(clase_id) + QStringLiteral("] ") + nombre;
}

// Appends a single string holding the opening Championship tag. The element is left open, so the
// caller adds the content and the closing tag.
void TCampeonato::ExportarXML(QStringList *lista) const
{
    if (!lista)
        return;
    QString e = QStringLiteral("<Championship ");
    // Captures e by reference, so each call extends the same tag, and the attributes come out in
    // the order of the calls.
    auto n = [&e](const char *nombreAtributo, qint64 valor) {
        AnadirAtributo(e, QString::fromLatin1(nombreAtributo), QString::number(valor));
    };
    AnadirAtributo(e, QStringLiteral("name"), nombre);
    n("class", clase_id);
    n("num_races", num_pruebas);
    n("num_discarded_races", num_pruebas_descartar);
    n("num_rounds_by_heat", num_series_por_manga);
    n("num_driver_by_round", num_pilotos_series);
    n("num_marshalls", num_recogecoches);
    n("max_time_last_lap", tiempo_max_ultima_vuelta);
    n("heat_start_mode", tipo_salida_mangas);
    // The conversion to qint64 drops the fraction, so 7.5 is written as 7; main_duration is
    // treated the same way.
    n("heat_duration", qint64(duracion_mangas));
    n("time_between_drivers_in_heats", tiempo_entre_pilotos_mangas);
    n("main_start_mode", tipo_salida_final);
    n("main_duration", qint64(duracion_finales));
    n("time_between_drivers_in_main", tiempo_entre_pilotos_finales);
    // Attribute and field names do not match word for word here: this one carries
    // Pilotos_acceso_directo_final, and the next carries Pilotos_clasificados_en_final.
    n("drivers_by_main", Pilotos_acceso_directo_final);
    n("drivers_qualified_to_main", Pilotos_clasificados_en_final);
    n("drivers_pumped_up_sub_main", Pilotos_promocion_final);
    n("drivers_pumped_up_main", Pilotos_promocion_final_final);
    n("min_drivers_main", pilotos_min_final);
    n("heat_qualifying_mode", tipo_clasificacion_mangas);
    n("main_qualifying_mode", tipo_clasificacion_final);
    n("all_main_qualify", clasificar_por_resultado ? 1 : 0);
    n("heat_start_order", orden_salida_mangas);
    n("heat_duration_type", tipo_duracion_mangas);
    n("main_duration_type", tipo_duracion_finales);
    n("training_start_mode", tipo_salida_entreno);
    // Keeps the fraction, with up to 15 significant digits, and uses the default locale's decimal
    // separator: 7.5 is written "7,5" where that is a comma.
    AnadirAtributo(e, QStringLiteral("training_duration"), QLocale().toString(duracion_entreno, 'g', 15));
    n("race_format", formato_carrera);
    n("main_format", Formato_final ? 1 : 0);
    n("pole_position_points", puntos_pole_position);
    n("fast_lap_points", puntos_vuelta_rapida);
    n("fast_lap_only_mains", puntos_vuelta_solo_final ? 1 : 0);
    n("heat_format", formato_mangas);
    lista->append(e + QLatin1Char('>'));
}

// More points compare as greater. On equal points the smaller Indice is the greater one: with 10
// points each and Indice 0 against 2, the result is 2 - 0 = 2, so the first wins. Sorting from
// greatest to least therefore puts the earlier Indice ahead in a tie.
int CompararPuntosPrueba(const TPuntosPrueba &a, const TPuntosPrueba &b)
{
    if (int c = a.Puntos - b.Puntos)
        return c;
    return b.Indice - a.Indice;
}

}  // namespace manager
