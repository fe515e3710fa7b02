// The upgrade steps, in the order they run. Each looks at the schema before it changes it, so that it can run on a
// database of any age and again on a current one; a data migration runs only in the run that adds the column it
// fills. The whole sequence runs in the caller's transaction.
#include "SchemaEditor.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uDataModel.h"

using platform::SqlExec;

namespace manager {

namespace {

const QString kInteger = QStringLiteral("INTEGER");
const QString kText = QStringLiteral("TEXT");
const QString kReal = QStringLiteral("REAL");
const QString kBlob = QStringLiteral("BLOB");

// One entry of the column lists in AnadirColumnasCarrera. `type` is a reference, bound there to
// the constants above, which outlive the lists. `valueSql` is an SQL expression and not a bound
// value: it can be a number or the name of another column of the same row.
struct Column {
    const char *name;
    const QString &type;
    const char *valueSql;  // value for the rows that exist when the column is added; nullptr for none
};

}  // namespace

// Brings the drivers table up to date. It has to run before CrearTransponderPiloto, which copies
// the transponder codes from here once they are text and the zeros have been emptied.
void TDataModel::ActualizarPiloto()
{
    const QString t = QStringLiteral("PILOTO");
    SchemaEditor &s = *schema_;
    // Older databases kept the transponder as a number.
    s.ConformTypes(t, {{QStringLiteral("nick"), kText}, {QStringLiteral("transponder"), kText}});
    s.AddColumn(t, QStringLiteral("iso_pais"), kText);
    s.AddColumn(t, QStringLiteral("Club"), kText);
    s.AddColumn(t, QStringLiteral("MejorTiempo"), kInteger);
    s.AddColumn(t, QStringLiteral("FechaMejorTiempo"), kText);
    // The result is kept so that F1 is filled from FRECUENCIA only in the run that adds it.
    // Copying again in a later run would overwrite frequencies edited since.
    const bool frecuencias = s.AddColumn(t, QStringLiteral("F1"), kInteger);
    s.AddColumn(t, QStringLiteral("F2"), kInteger);
    s.AddColumn(t, QStringLiteral("F3"), kInteger);
    if (frecuencias)
        SqlExec(db_, QStringLiteral("UPDATE PILOTO SET F1=FRECUENCIA"));
    // The column must exist before the index on it. That index is unique, so two drivers with the
    // same non-empty licence make this step fail.
    s.AddColumn(t, QStringLiteral("Licencia"), kText);
    // Drivers without a licence (null or empty) are not held by the key.
    s.EnsureIndex(QStringLiteral("PILOTO_IDX_Licencia"), t, QStringLiteral("Licencia"), true,
                  QStringLiteral("Licencia <> ''"));
    s.AddColumn(t, QStringLiteral("Foto"), kBlob);
    s.AddColumn(t, QStringLiteral("Bandera"), kBlob);
    s.AddColumn(t, QStringLiteral("Nombre_TTS"), kText, QStringLiteral("''"));
    // A numeric 0 became the text '0' in the type change above. It is stored as empty here, so
    // that CrearTransponderPiloto, which skips empty codes, does not list a transponder "0".
    SqlExec(db_, QStringLiteral("UPDATE PILOTO SET transponder='' WHERE transponder='0'"));
    s.AddColumn(t, QStringLiteral("es_equipo"), kInteger);
    s.AddColumn(t, QStringLiteral("objetivo_vuelta"), kInteger);
    s.AddColumn(t, QStringLiteral("color"), kText);
    s.AddColumn(t, QStringLiteral("shortname"), kText);
    // The value is an SQL expression, so a text needs its own quotes inside the string. Drivers
    // already stored get S.
    s.AddColumn(t, QStringLiteral("activo"), kText, QStringLiteral("'S'"));
    s.AddColumn(t, QStringLiteral("tiempo_entreno"), kInteger);
    s.AddColumn(t, QStringLiteral("clase"), kInteger);
}

// Both ids are looked up in PILOTO by LimpiarPilotoEquipo, so a team is itself a row of that
// table. The key admits a member once in each team but lets him belong to several teams.
void TDataModel::CrearPilotoEquipo()
{
    schema_->CreateTable(QStringLiteral("PILOTO_EQUIPO"),
                         QStringLiteral("(id_equipo INTEGER, id_miembro INTEGER, transponder TEXT, "
                                        "PRIMARY KEY (id_equipo, id_miembro))"));
}

// The description is added apart from the creation, so a new table and one that already existed
// end with the same columns.
void TDataModel::CrearTransponderClub()
{
    schema_->CreateTable(QStringLiteral("TRANSPONDER_CLUB"), QStringLiteral("(transponder TEXT PRIMARY KEY)"));
    schema_->AddColumn(QStringLiteral("TRANSPONDER_CLUB"), QStringLiteral("descripcion"), kText);
}

// CLASE is not created by this step and must already exist. Classes already stored get null in
// both columns.
void TDataModel::ActualizarClase()
{
    schema_->AddColumn(QStringLiteral("CLASE"), QStringLiteral("voz"), kText);
    schema_->AddColumn(QStringLiteral("CLASE"), QStringLiteral("orden"), kInteger);
}

// Moves the entries from the single heat, with its optional earlier heat, to one pair of columns
// per qualifying round. It must run before CrearInscripcionManga, which reads all the pairs from
// Q0 to Q5.
void TDataModel::ActualizarInscripcionPrueba()
{
    const QString t = QStringLiteral("INSCRIPCION_PRUEBA");
    SchemaEditor &s = *schema_;
    s.ConformTypes(t, {{QStringLiteral("transponder"), kText}});
    s.AddColumn(t, QStringLiteral("motor"), kText);
    s.AddColumn(t, QStringLiteral("chasis"), kText);
    s.AddColumn(t, QStringLiteral("F1"), kInteger);
    s.AddColumn(t, QStringLiteral("F2"), kInteger);
    s.AddColumn(t, QStringLiteral("F3"), kInteger);
    s.AddColumn(t, QStringLiteral("dorsal"), kInteger);
    // The value names another column, so each stored entry starts with its own Posicion_Manga: an
    // entry with 4 there gets 4 here.
    s.AddColumn(t, QStringLiteral("posicion_para_final"), kInteger, QStringLiteral("Posicion_Manga"));

    // The qualifying rounds replace the single heat of older databases.
    bool rondas = false;
    // The call stands to the left of the "or" so that it runs for each of the eight names. With
    // `rondas` first, the columns after the first one added would be skipped.
    for (const char *c : {"Q4", "DorsalQ4", "Q1", "Q2", "Q3", "DorsalQ1", "DorsalQ2", "DorsalQ3"})
        rondas = s.AddColumn(t, QLatin1String(c), kInteger) || rondas;
    if (rondas) {
        // Changes the results of entries that had an earlier heat: kind 0, number 1 becomes kind
        // 2, number 3. It has to stay within the run that adds the columns, because a second pass
        // would also change results stored later under kind 0, number 1.
        SqlExec(db_, QStringLiteral("UPDATE RESULTADO_CARRERA SET numero_carrera=3, tipo_carrera=2 "
                                    "WHERE numero_carrera=1 AND tipo_carrera=0 AND inscripcion_id IN "
                                    "(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE manga_previa>0)"));
        // The copy reads both old columns, so a table that no longer has them skips it; naming a
        // missing column would make the statement fail.
        if (s.HasColumn(t, QStringLiteral("manga")) && s.HasColumn(t, QStringLiteral("dorsal_manga"))) {
            // Without an earlier heat the one heat counts for three rounds: heat 2 with number 5
            // gives Q1, Q2 and Q3 the value 2 and their three numbers the value 5.
            SqlExec(db_, QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET Q1=manga, Q2=manga, Q3=manga, "
                                        "DorsalQ1=dorsal_manga, DorsalQ2=dorsal_manga, DorsalQ3=dorsal_manga "
                                        "WHERE manga_previa=0"));
            // With an earlier heat that one becomes the first round and the main heat the second:
            // manga_previa 1 and manga 3 give Q1=1 and Q2=3, while Q3 gets no value here.
            SqlExec(db_, QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET Q1=manga_previa, Q2=manga, "
                                        "DorsalQ1=dorsal_manga_previa, DorsalQ2=dorsal_manga WHERE manga_previa>0"));
            // Dropped only after both copies, as these columns are their source.
            s.DropColumn(t, QStringLiteral("manga"));
            s.DropColumn(t, QStringLiteral("dorsal_manga"));
        }
    }
    // These columns are kept out of `rondas`: adding them to a database that already has Q1 to Q4
    // must not start the conversion above again.
    for (const char *c : {"Q0", "DorsalQ0", "Q5", "DorsalQ5", "puntos_grupo", "posicion_grupo"})
        s.AddColumn(t, QLatin1String(c), kInteger);
    SqlExec(db_, QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET transponder='' WHERE transponder='0'"));
    s.AddColumn(t, QStringLiteral("transponder_alias"), kText);
    s.AddColumn(t, QStringLiteral("clase"), kInteger);
    // Runs each time the step does, so entries stored with a null class since the last run are set
    // to 0 as well.
    SqlExec(db_, QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET clase=0 WHERE clase IS NULL"));
    s.EnsureIndex(QStringLiteral("INSCRIPCION_PRUEBA_idx_inscripcion"), t, QStringLiteral("inscripcion_id, piloto_id"));
}

// The tables are tested first because this also runs outside the upgrade sequence, at each check.
// The order of the indexed columns matters: with the meeting first, one index serves a search by
// meeting alone and one by meeting and driver, but not a search by driver alone.
void TDataModel::AsegurarIndicesConsulta()
{
    // A meeting's entries, and a driver's entry in it.
    if (schema_->HasTable(QStringLiteral("INSCRIPCION_PRUEBA")))
        schema_->EnsureIndex(QStringLiteral("INSCRIPCION_PRUEBA_idx_prueba"), QStringLiteral("INSCRIPCION_PRUEBA"),
                             QStringLiteral("prueba_id, piloto_id"));
    // An entry's results, by kind of race and heat or final.
    if (schema_->HasTable(QStringLiteral("RESULTADO_CARRERA")))
        schema_->EnsureIndex(QStringLiteral("RESULTADO_CARRERA_idx_inscripcion"), QStringLiteral("RESULTADO_CARRERA"),
                             QStringLiteral("inscripcion_id, tipo_carrera, grupo, numero_carrera"));
}

// The columns come before the index, which needs carrera_id. The index also holds laps and total
// time, so SQLite can answer a query for just these values of a run without reading the table
// rows.
void TDataModel::ActualizarResultadoCarrera()
{
    const QString t = QStringLiteral("RESULTADO_CARRERA");
    for (const char *c : {"tramo", "posicion_salida", "descalificado", "carrera_id", "circuito_id", "desviacionStd"})
        schema_->AddColumn(t, QLatin1String(c), kInteger);
    schema_->EnsureIndex(QStringLiteral("RESULTADO_CARRERA_idx_res_carrera"), t,
                         QStringLiteral("carrera_id, inscripcion_id, numero_vueltas, tiempo_total"));
}

// Lets one entry appear several times in the same final, once for each run. For example, entry 7
// in final 1 can have rows with serie 1 and serie 2, which a key without the run would refuse.
void TDataModel::ActualizarInscripcionFinal()
{
    const QString t = QStringLiteral("INSCRIPCION_FINAL");
    // Added first because the new index includes it. Rows already stored get run 0.
    schema_->AddColumn(t, QStringLiteral("serie"), kInteger, QStringLiteral("0"));
    // The runs of a final share entry, meeting and final: the old key becomes a plain index that includes the run.
    if (schema_->HasPrimaryKey(t)) {
        // SQLite cannot remove a primary key from an existing table, so the table is rebuilt
        // without it. The test above keeps a table that has no key from being rebuilt again.
        TableRebuild plan;
        plan.dropPrimaryKey = true;
        schema_->Rebuild(t, plan);
    }
    // The key may also exist as a separate index with this name; it has to go too, or it would
    // still restrict the rows.
    schema_->DropIndexOn(QStringLiteral("PrimaryKey"), t);
    schema_->EnsureIndex(QStringLiteral("INSCRIPCION_FINAL_PrimaryKey"), t,
                         QStringLiteral("inscripcion_id, prueba_id, final, serie"));
}

// Turns the round columns of INSCRIPCION_PRUEBA into one row per entry and round, only in the run
// that creates the table. An entry with Q1=2, DorsalQ1=5 and Q2=0 gives one row: round 1, heat 2,
// number 5. Rounds with 0 or null give none, since neither is greater than 0.
void TDataModel::CrearInscripcionManga()
{
    const QString t = QStringLiteral("INSCRIPCION_MANGA");
    if (schema_->CreateTable(t, QStringLiteral("(inscripcion_manga_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                               "inscripcion_id INTEGER NOT NULL, clasificatoria INTEGER, "
                                               "manga INTEGER, dorsal INTEGER)"))) {
        for (int ronda = 0; ronda <= 5; ++ronda) {
            // A column name cannot be a bound parameter, so it is built from the loop counter and
            // joined into the text. The round number itself is bound.
            const QString q = QStringLiteral("Q") + QString::number(ronda);
            SqlExec(db_, QStringLiteral("INSERT INTO INSCRIPCION_MANGA (inscripcion_id, clasificatoria, manga, dorsal) "
                                        "SELECT inscripcion_id, :ronda, ") +
                             q + QStringLiteral(", Dorsal") + q + QStringLiteral(" FROM INSCRIPCION_PRUEBA WHERE ") + q +
                             QStringLiteral(">0"),
                    {{QStringLiteral(":ronda"), ronda}});
        }
    }
    // Outside the block, so a table that already existed gets the index too.
    schema_->EnsureIndex(QStringLiteral("INSCRIPCION_MANGA_IdxInsMangaInscripcion"), t, QStringLiteral("inscripcion_id"));
}

// Treats the six columns as one group: if one of them had to be added, all six are set in all rows
// of the table. `tabla` is joined into the SQL text, so it has to be a fixed table name and not
// user input.
void TDataModel::AnadirVueltasRapidas(const QString &tabla)
{
    bool anadidas = false;
    for (const char *c : {"Vueltas_rapidas_clasificacion_manga", "Vueltas_rapidas_metodo_manga",
                          "Vueltas_rapidas_consecutivas_manga", "Vueltas_rapidas_clasificacion_final",
                          "Vueltas_rapidas_metodo_final", "Vueltas_rapidas_consecutivas_final"})
        anadidas = schema_->AddColumn(tabla, QLatin1String(c), kInteger) || anadidas;
    if (anadidas)
        SqlExec(db_, QStringLiteral("UPDATE ") + tabla +
                         QStringLiteral(" SET Vueltas_rapidas_clasificacion_manga=1, "
                                        "Vueltas_rapidas_metodo_manga=0, Vueltas_rapidas_consecutivas_manga=0, "
                                        "Vueltas_rapidas_clasificacion_final=1, Vueltas_rapidas_metodo_final=0, "
                                        "Vueltas_rapidas_consecutivas_final=0"));
}

// Works like AnadirVueltasRapidas, for three columns: adding one of them sets all three in all
// rows, to 1 run, a duration of 5 and 6 drivers.
void TDataModel::AnadirPremangas(const QString &tabla)
{
    bool anadidas = false;
    for (const auto &[name, type] : {std::pair{"num_series_por_premanga", kInteger},
                                     std::pair{"duracion_premangas", kReal},
                                     std::pair{"num_pilotos_series_premangas", kInteger}})
        anadidas = schema_->AddColumn(tabla, QLatin1String(name), type) || anadidas;
    if (anadidas)
        SqlExec(db_, QStringLiteral("UPDATE ") + tabla +
                         QStringLiteral(" SET num_series_por_premanga=1, duracion_premangas=5, num_pilotos_series_premangas=6"));
}

// The race-format columns that championships and meetings share, in the order each table has them.
void TDataModel::AnadirColumnasCarrera(const QString &tabla)
{
    // The same routine serves CAMPEONATO and PRUEBA. The few columns that only championships have
    // are added between the shared ones, which is why the lists below are split: merging them
    // would change the column order in one of the tables.
    const bool campeonato = tabla == QLatin1String("CAMPEONATO");
    SchemaEditor &s = *schema_;
    // The list also names columns that may not exist yet: duracion_entreno and duracion_premangas
    // are added further down. They are listed for databases that already have them with another
    // type.
    s.ConformTypes(tabla, {{QStringLiteral("duracion_mangas"), kReal}, {QStringLiteral("duracion_finales"), kReal},
                           {QStringLiteral("duracion_entreno"), kReal}, {QStringLiteral("duracion_premangas"), kReal}});
    AnadirVueltasRapidas(tabla);
    // Without a value expression an empty text is passed and stored rows keep null. The result of
    // AddColumn is dropped here, so columns that need a further update when they are new are added
    // by direct calls instead.
    const auto add = [&](std::initializer_list<Column> columns) {
        for (const auto &c : columns)
            s.AddColumn(tabla, QLatin1String(c.name), c.type, c.valueSql ? QLatin1String(c.valueSql) : QString());
    };
    add({{"puntuacion_series_mangas", kInteger, "2"}, {"puntuacion_series_finales", kInteger, "2"},
         {"tiempo_max_lanzada_mangas", kInteger, "0"}, {"tiempo_max_lanzada_finales", kInteger, "0"},
         {"inicio_automatico_mangas", kInteger, "0"}, {"inicio_automatico_finales", kInteger, "0"}});
    if (campeonato)
        add({{"tipo_puntuacion", kInteger, "0"}});
    // The order of the two tests matters: the column is added first, whatever the second test
    // gives. The second is needed because formato_carrera itself is added only further down and
    // may still be missing, in which case the UPDATE would fail.
    if (s.AddColumn(tabla, QStringLiteral("formato_mangas"), kInteger) && s.HasColumn(tabla, QStringLiteral("formato_carrera")))
        SqlExec(db_, QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET formato_mangas=1 WHERE formato_carrera=1"));
    // The tables for groups of drivers belong to championships, so they are made in that pass
    // only.
    if (campeonato) {
        s.CreateTable(QStringLiteral("GRUPO_CAMPEONATO"),
                      QStringLiteral("(grupo_campeonato_id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "campeonato_id INTEGER, orden INTEGER, descripcion TEXT)"));
        s.EnsureIndex(QStringLiteral("GRUPO_CAMPEONATO_IDX_GRUPO_CAMPEONATO"), QStringLiteral("GRUPO_CAMPEONATO"),
                          QStringLiteral("campeonato_id"));
        // The key is a number of its own, so the table itself does not stop a driver from being
        // listed twice in a group.
        s.CreateTable(QStringLiteral("PILOTO_GRUPO_CAMPEONATO"),
                      QStringLiteral("(id INTEGER PRIMARY KEY AUTOINCREMENT, grupo_campeonato_id INTEGER, "
                                     "piloto_id INTEGER)"));
        s.EnsureIndex(QStringLiteral("PILOTO_GRUPO_CAMPEONATO_IDX_PILOTO_GRUPO_CAMPEONATO"),
                      QStringLiteral("PILOTO_GRUPO_CAMPEONATO"), QStringLiteral("piloto_id"));
        add({{"agrupar_pilotos", kInteger, "0"}});
    }
    add({{"clasificar_por_resultado", kInteger, "0"}});
    // Stored rows get null in these columns, except pilotos_promocion_final_final, which copies
    // Pilotos_promocion_final of the same row: 3 there gives 3 here.
    add({{"orden_salida_mangas", kInteger, nullptr}, {"tipo_duracion_mangas", kInteger, nullptr},
         {"tipo_duracion_finales", kInteger, nullptr}, {"tipo_salida_entreno", kInteger, nullptr},
         {"duracion_entreno", kReal, nullptr}, {"puntuar_sin_correr_final", kInteger, nullptr},
         {"formato_carrera", kInteger, nullptr},
         {"pilotos_promocion_final_final", kInteger, "Pilotos_promocion_final"},
         {"Pilotos_clasificados_en_final", kInteger, nullptr}, {"Formato_Final", kInteger, nullptr}});
    if (campeonato)
        add({{"Puntos_Pole_Position", kInteger, nullptr}, {"Puntos_Vuelta_Rapida", kInteger, nullptr},
             {"tiempo_minimo_vuelta", kReal, nullptr}});
    add({{"Series_final", kInteger, nullptr}, {"Series_final_puntuan", kInteger, nullptr},
         {"Series_mangas_puntuan", kInteger, nullptr}, {"tipo_clasificacion_series_mangas", kInteger, nullptr}});
    // Reads Formato_Final, so it must come after the list that adds that column. Rows with format
    // 1 get 2; the others keep null.
    if (s.AddColumn(tabla, QStringLiteral("tipo_clasificacion_series_finales"), kInteger))
        SqlExec(db_, QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET tipo_clasificacion_series_finales=2 WHERE Formato_Final=1"));
    // Preset 1 is the first one CrearTablasPuntuacion inserts into a new table, AECAR. Stored
    // championships are assigned to it.
    if (campeonato)
        add({{"id_puntuacion", kInteger, "1"}});
    add({{"hay_entrenamiento", kInteger, "0"}, {"vueltas_clasificacion_entreno", kInteger, "1"}});
    if (campeonato)
        add({{"puntos_vuelta_solo_final", kInteger, nullptr}});
    add({{"vueltas_clasificacion_entreno_consecutivas", kInteger, "0"}, {"finales_reagrupadas", kInteger, "0"},
         {"desempate_resultados_tripleA", kInteger, "0"}, {"guid_code", kText, nullptr}});
    // Called last so that new heat columns of this group follow all the others in the table.
    AnadirPremangas(tabla);
}

// The shared columns go first and the championship's own after them. Two of these, num_qualifies
// and manga_reordena_ultima, are also added to PRUEBA, at the end of its own step.
void TDataModel::ActualizarCampeonato()
{
    const QString t = QStringLiteral("CAMPEONATO");
    AnadirColumnasCarrera(t);
    schema_->AddColumn(t, QStringLiteral("num_qualifies"), kInteger);
    schema_->AddColumn(t, QStringLiteral("manga_reordena_ultima"), kInteger, QStringLiteral("0"));
    schema_->AddColumn(t, QStringLiteral("color"), kText);
}

// The class is copied only in the run that adds clase_id, so a class later changed on a meeting
// stays. A meeting whose championship does not exist is left out by the WHERE and keeps null.
void TDataModel::ActualizarPrueba()
{
    const QString t = QStringLiteral("PRUEBA");
    schema_->ConformTypes(t, {{QStringLiteral("fecha"), kReal}});
    AnadirColumnasCarrera(t);
    // A meeting takes its championship's class.
    if (schema_->AddColumn(t, QStringLiteral("clase_id"), kInteger))
        SqlExec(db_, QStringLiteral("UPDATE PRUEBA SET clase_id=(SELECT c.clase_id FROM CAMPEONATO c "
                                    "WHERE c.campeonato_id=PRUEBA.campeonato_id) "
                                    "WHERE campeonato_id IN (SELECT campeonato_id FROM CAMPEONATO)"));
    schema_->AddColumn(t, QStringLiteral("num_qualifies"), kInteger);
    schema_->AddColumn(t, QStringLiteral("manga_reordena_ultima"), kInteger, QStringLiteral("0"));
}

// The list is filled from PILOTO only when the table is created, so codes a driver removes later
// do not come back. The key stops a driver from having the same code twice, but two drivers may
// hold the same one.
void TDataModel::CrearTransponderPiloto()
{
    const QString t = QStringLiteral("TRANSPONDER_PILOTO");
    // Every driver's main transponder becomes his first listed one; drivers without one get no row.
    if (schema_->CreateTable(t, QStringLiteral("(piloto_id INTEGER, transponder TEXT, descripcion TEXT, "
                                               "PRIMARY KEY (piloto_id, transponder))")))
        SqlExec(db_, QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion) "
                                    "SELECT piloto_id, transponder, '' FROM PILOTO WHERE transponder <> ''"));
    schema_->AddColumn(t, QStringLiteral("clase"), kInteger);
    // The index is looked for on this table because its name alone does not tell the table;
    // IDX_CIRCUITO, for instance, is dropped from two different tables in these steps.
    schema_->DropIndexOn(QStringLiteral("IDX_PILOTO"), t);
    schema_->EnsureIndex(QStringLiteral("TRANSPONDER_PILOTO_idx_transponder_piloto"), t,
                         QStringLiteral("piloto_id, transponder"));
}

// Creates the sessions table or completes an older one. It must run before
// ActualizarResultadoEntrenamiento, which corrects durations stored here.
void TDataModel::CrearCarrera()
{
    const QString t = QStringLiteral("CARRERA");
    SchemaEditor &s = *schema_;
    s.CreateTable(t, QStringLiteral("(carrera_id INTEGER PRIMARY KEY AUTOINCREMENT, prueba_id INTEGER, "
                                    "circuito_id INTEGER, piloto_id INTEGER, fecha REAL, duracion INTEGER, "
                                    "tipo_duracion INTEGER, tipo_clasificacion INTEGER, descripcion TEXT, "
                                    "tipo_carrera INTEGER, grupo INTEGER, numero_carrera INTEGER)"));
    // fecha_fin is added only below; it is named here for tables that already have it with another
    // type.
    s.ConformTypes(t, {{QStringLiteral("fecha"), kReal}, {QStringLiteral("fecha_fin"), kReal}});
    // A partial index: sessions without a driver are left out of it. A search for one given driver
    // can still use it, since such a comparison cannot match null. The index on prueba_id works
    // the same way.
    s.EnsureIndex(QStringLiteral("CARRERA_IDX_PILOTO"), t, QStringLiteral("piloto_id"), false,
                  QStringLiteral("piloto_id IS NOT NULL"));
    s.EnsureIndex(QStringLiteral("CARRERA_IDX_PRUEBA"), t, QStringLiteral("prueba_id"), false,
                  QStringLiteral("prueba_id IS NOT NULL"));
    s.AddColumn(t, QStringLiteral("fecha_fin"), kReal);
    s.AddColumn(t, QStringLiteral("numeracion"), kInteger);
    s.DropIndexOn(QStringLiteral("IDX_CIRCUITO"), t);
    s.EnsureIndex(QStringLiteral("CARRERA_idx_circuito"), t,
                  QStringLiteral("circuito_id, fecha, tipo_duracion, duracion"));
    s.AddColumn(t, QStringLiteral("clase"), kInteger);
    // Null classes become 0 each time the step runs, before the index that includes the class is
    // made.
    SqlExec(db_, QStringLiteral("UPDATE CARRERA SET clase=0 WHERE clase IS NULL"));
    s.EnsureIndex(QStringLiteral("CARRERA_idx_carrera"), t,
                  QStringLiteral("carrera_id, fecha, circuito_id, duracion, clase"));
    // Practice sessions store the driver's transponder here.
    s.AddColumn(t, QStringLiteral("transponder"), kText);
}

// The key allows one row per session, driver and lap number, so storing the same lap twice is
// refused. Laps already stored get null in the two added columns.
void TDataModel::CrearVuelta()
{
    const QString t = QStringLiteral("VUELTA");
    schema_->CreateTable(t, QStringLiteral("(carrera_id INTEGER, piloto_id INTEGER, vuelta INTEGER, "
                                           "tiempo_total INTEGER, tiempo_vuelta INTEGER, clasificacion INTEGER, "
                                           "PRIMARY KEY (carrera_id, piloto_id, vuelta))"));
    schema_->AddColumn(t, QStringLiteral("miembro_equipo"), kInteger);
    schema_->AddColumn(t, QStringLiteral("posicion"), kInteger);
}

// Leaves the practice results in one of two ways: created new, or rebuilt when the table dates
// from before carrera_id. Either way the later statements can rely on that column and on durations
// held as REAL, and the correction of CARRERA at the end needs both.
void TDataModel::ActualizarResultadoEntrenamiento()
{
    const QString t = QStringLiteral("RESULTADO_ENTRENAMIENTO");
    SchemaEditor &s = *schema_;
    // Shared by the new table and the rebuilt one, so both have the same key. The separator must
    // remain a comma and one space, because the rebuild splits the text at exactly that.
    const QString clave = QStringLiteral("duracion, piloto_id, fecha");
    // CreateTable comes first in the condition: a table just made already has the column and skips
    // the rebuild. Only an existing table without carrera_id enters the block.
    if (!s.CreateTable(t, QStringLiteral("(carrera_id INTEGER, piloto_id INTEGER, duracion REAL, vueltas INTEGER, "
                                         "tiempo_total INTEGER, tiempo_mejor INTEGER, vuelta_mejor INTEGER, "
                                         "tiempo_medio INTEGER, fecha REAL, "
                                         "CONSTRAINT pk_Entrenamiento PRIMARY KEY (") +
                                  clave + QStringLiteral("))")) &&
        !s.HasColumn(t, QStringLiteral("carrera_id"))) {
        // Results older than the session column belong to no session.
        TableRebuild plan;
        // The column goes in front, as in a newly created table; AddColumn would put it at the
        // end. Old rows get 0, which matches no session, as automatic ids start at 1.
        plan.leadingColumn = QStringLiteral("carrera_id");
        plan.leadingType = kInteger;
        plan.leadingValue = QStringLiteral("0");
        plan.primaryKeyName = QStringLiteral("pk_Entrenamiento");
        plan.primaryKey = clave.split(QStringLiteral(", "));
        plan.types = {{QStringLiteral("duracion"), kReal}, {QStringLiteral("fecha"), kReal}};
        s.DropIndexOn(QStringLiteral("IDX_CIRCUITO"), t);
        s.Rebuild(t, plan);
    }
    // For tables that already had carrera_id and so were not rebuilt above.
    s.ConformTypes(t, {{QStringLiteral("duracion"), kReal}, {QStringLiteral("fecha"), kReal}});
    s.AddColumn(t, QStringLiteral("desviacionStd"), kInteger);
    // Repeated here because the drop above runs only when the table is rebuilt.
    s.DropIndexOn(QStringLiteral("IDX_CIRCUITO"), t);
    s.EnsureIndex(QStringLiteral("RESULTADO_ENTRENAMIENTO_IDX_CARRERA"), t, QStringLiteral("carrera_id, fecha"));
    s.EnsureIndex(QStringLiteral("RESULTADO_ENTRENAMIENTO_IDX_T_MEJOR"), t,
                  QStringLiteral("carrera_id, piloto_id, tiempo_mejor, fecha"));
    s.AddColumn(t, QStringLiteral("guid_code"), kText);
    s.AddColumn(t, QStringLiteral("enviado"), kText);

    // A session takes the longest duration among its results, in seconds: 300 s are stored as
    // about 0.00347222 days, and multiplying by 86400 and rounding gives 300 again. Without the
    // rounding, a product just below 300 would be cut to 299. Only sessions with a differing or
    // null duration are written, and those without a result that has a duration stay as they are.
    // With results of 240 and 300 s the session gets 300 each time.
    Log(platform::Translate("Repairing practice results session duration"), 5);
    // Session lengths are days in the results and whole seconds in the session row.
    SqlExec(db_, QStringLiteral("UPDATE CARRERA SET duracion=(SELECT CAST(round(max(r.duracion)*86400) AS INTEGER) "
                                "FROM RESULTADO_ENTRENAMIENTO r WHERE r.carrera_id=CARRERA.carrera_id) "
                                "WHERE EXISTS (SELECT 1 FROM RESULTADO_ENTRENAMIENTO r "
                                "WHERE r.carrera_id=CARRERA.carrera_id AND r.duracion IS NOT NULL AND "
                                "(CARRERA.duracion IS NULL OR CAST(round(r.duracion*86400) AS INTEGER)<>CARRERA.duracion))"));

    // Made in the same way as the other tables but left empty: none of these steps writes to them.
    s.CreateTable(QStringLiteral("tmp_mv"),
                  QStringLiteral("(piloto_id INTEGER, clase INTEGER, duracion REAL, max_vueltas INTEGER)"));
    s.CreateTable(QStringLiteral("tmp_mt"),
                  QStringLiteral("(piloto_id INTEGER, clase INTEGER, duracion REAL, vueltas INTEGER, t_total REAL)"));
}

void TDataModel::CrearCircuito()
{
    const QString t = QStringLiteral("CIRCUITO");
    schema_->CreateTable(t, QStringLiteral("(circuito_id INTEGER PRIMARY KEY AUTOINCREMENT, nombre TEXT, autor TEXT, "
                                           "fecha REAL, longitud REAL, minTiempoVuelta INTEGER, ficheroOrigen TEXT)"));
    // For tables created earlier with other types; a table made just above already has REAL in
    // both columns.
    schema_->ConformTypes(t, {{QStringLiteral("fecha"), kReal}, {QStringLiteral("longitud"), kReal}});
    schema_->AddColumn(t, QStringLiteral("comentarios"), kText);
    schema_->AddColumn(t, QStringLiteral("mejor_tiempo"), kInteger);
    schema_->AddColumn(t, QStringLiteral("piloto_mejor_tiempo"), kText);
}

// The key is text, which SQLite does not number by itself, so whoever inserts an event must supply
// its id. EVENTO_PRUEBA keeps the id in the same type.
void TDataModel::CrearEvento()
{
    const QString t = QStringLiteral("EVENTO");
    schema_->CreateTable(t, QStringLiteral("(evento_id TEXT PRIMARY KEY, fecha REAL, nombre TEXT, "
                                           "mezclar_carreras INTEGER, tipo_ordenacion INTEGER, pausa_carrera REAL)"));
    schema_->ConformTypes(t, {{QStringLiteral("fecha"), kReal}, {QStringLiteral("pausa_carrera"), kReal}});
    schema_->EnsureIndex(QStringLiteral("EVENTO_IDX_FECHA"), t, QStringLiteral("fecha"));
    schema_->EnsureIndex(QStringLiteral("EVENTO_IDX_NOMBRE"), t, QStringLiteral("nombre"));
}

// A meeting can be in an event only once but can belong to several events. The key does not cover
// `orden`, so two meetings of one event may have the same position.
void TDataModel::CrearEventoPrueba()
{
    schema_->CreateTable(QStringLiteral("EVENTO_PRUEBA"),
                         QStringLiteral("(evento_id TEXT, prueba_id INTEGER, orden INTEGER, "
                                        "PRIMARY KEY (evento_id, prueba_id))"));
}

// PILOTO_EQUIPO has no foreign keys, so rows of deleted drivers would stay. The first statement
// removes the rows of missing teams, the second those of missing members. If driver 4 is gone, the
// row for team 10 and member 4 goes and the one for member 3 stays; if team 10 is gone, both go.
void TDataModel::LimpiarPilotoEquipo()
{
    SqlExec(db_, QStringLiteral("DELETE FROM PILOTO_EQUIPO WHERE id_equipo NOT IN (SELECT piloto_id FROM PILOTO)"));
    SqlExec(db_, QStringLiteral("DELETE FROM PILOTO_EQUIPO WHERE id_miembro NOT IN (SELECT piloto_id FROM PILOTO)"));
}

}  // namespace manager
