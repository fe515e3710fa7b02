// Race meeting record: settings, loading and saving, folder, counts.

#include "uPrueba.h"

#include "ManagerGlobal.h"
#include "SqlDate.h"
#include "SqlTransaction.h"
#include "uDatos.h"
#include "uDatosUtil.h"

#include <QDir>

namespace manager {

namespace {
// The SQL texts spell this placeholder out as `:p`, so the constant and those statements must
// change together.
const QString kPrueba = QStringLiteral(":p");

// Leading and trailing blanks and control characters removed.
QString LimpiarNombre(const QString &s)
{
    // [a, b) shrinks from both ends, and the a < b tests stop it on a name made only of blanks,
    // which comes out empty. For " GP 1" followed by a line feed, a stops at 1 and b at 5, so
    // mid(1, 4) gives "GP 1".
    qsizetype a = 0, b = s.size();
    while (a < b && s.at(a).unicode() <= 32)
        ++a;
    while (b > a && s.at(b - 1).unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}
}  // namespace

// Nothing is stored here: prueba_id stays 0 until Grabar inserts the row. Evento is built from the
// parameter, not from datos_, because datos_ is declared last in the class and is not yet bound at
// that point.
TPrueba::TPrueba(TDatos &datos, const TCampeonato *c)
    : guid_code(NuevoGuid()),
      fecha(QDateTime::currentDateTime()),
      ReservaOtros(std::make_unique<TReservaTranspondersOtros>()),
      Evento(std::make_unique<TEvento>(datos)),
      datos_(datos)
{
    if (c) {
        // Assigns only the settings base that race and championship share; the fields below lie
        // outside it in TPrueba and must be copied one by one.
        static_cast<TAjustesCarrera &>(*this) = static_cast<const TAjustesCarrera &>(*c);
        ColorCampeonato = c->color;
        campeonato_id = c->campeonato_id;
        GuidCampeonato = c->guid_code;
        TituloCampeonato = c->NombreCompleto();
        NombreCampeonato = c->nombre;
        ClaseCampeonato = c->clase_id;
        clase_id = c->clase_id;
        puntos_vuelta_rapida = c->puntos_vuelta_rapida;
        puntos_pole_position = c->puntos_pole_position;
        puntos_vuelta_solo_final = c->puntos_vuelta_solo_final;
        id_puntuacion = c->id_puntuacion;
        agrupar_pilotos = c->agrupar_pilotos;
        // Leaves before the fixed defaults, which would otherwise overwrite the settings just
        // taken from the championship.
        return;
    }
    num_series_por_manga = 3;
    num_pilotos_series = 6;
    duracion_mangas = 5.0;
    tiempo_entre_pilotos_mangas = 2;
    tipo_salida_final = 1;
    duracion_finales = 10.0;
    Pilotos_acceso_directo_final = 4;
    duracion_entreno = 2.0;
    tipo_salida_entreno = 1;
    series_final = 1;
    series_final_puntuan = 1;
    series_mangas_puntuan = 1;
    puntuacion_series_mangas = 1;
    puntuacion_series_finales = 1;
    vueltas_clasificacion_entreno = 1;
    Vueltas_rapidas_clasificacion_final = 1;
    Vueltas_rapidas_clasificacion_manga = 1;
    vueltas_clasificacion_entreno_consecutivas = 1;
    desempate_resultados_tripleA = true;
    num_series_por_premanga = 1;
    duracion_premangas = 5.0;
    num_pilotos_series_premangas = 8;
    num_qualifies = 1;
}

TPrueba::~TPrueba() = default;

// Without a row the object keeps the values it had, so a false result does not mean an emptied
// race.
bool TPrueba::Cargar()
{
    platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT * FROM PRUEBA WHERE prueba_id=:p"));
    q.Bind(kPrueba, prueba_id).Exec();
    if (!q.Next())
        return false;
    LeerRegistro(q);
    return true;
}

// The query must already stand on a row that has the PRUEBA columns by name, as SELECT * gives
// them. Reading a race also runs further queries for its championship and its event.
void TPrueba::LeerRegistro(const platform::SqlQuery &q)
{
    prueba_id = q.Value(QStringLiteral("prueba_id")).toInt();
    fecha = platform::SqlDateFromValue(q.Value(QStringLiteral("fecha")));
    clase_id = q.Value(QStringLiteral("clase_id")).toInt();
    campeonato_id = q.Value(QStringLiteral("campeonato_id")).toInt();
    circuito = q.Value(QStringLiteral("circuito")).toString().trimmed();
    nombre = q.Value(QStringLiteral("nombre")).toString().trimmed();
    const QVariant guid = q.Value(QStringLiteral("guid_code"));
    // A row without a guid gives a null one, which Grabar replaces at the next save.
    guid_code = guid.isNull() ? QUuid() : QUuid(guid.toString().trimmed());
    cerrada = q.Value(QStringLiteral("cerrada")).toInt() != 0;
    LeerAjustes(q);
    agrupar_pilotos = datos_.CampeonatoAgrupaPilotos(campeonato_id);
    // The championship's class wins over the one in the race's row; if the championship cannot be
    // loaded, the row's class stays. The points settings are not taken here:
    // CargarPuntosCampeonato reads those.
    if (campeonato_id > 0) {
        TCampeonato c;
        if (c.Cargar(datos_.DB(), campeonato_id)) {
            clase_id = c.clase_id;
            ClaseCampeonato = c.clase_id;
            NombreCampeonato = c.nombre;
            TituloCampeonato = c.NombreCompleto();
            GuidCampeonato = c.guid_code;
            ColorCampeonato = c.color;
        }
    }
    // Comes after prueba_id has been read, because the event is looked up by it.
    CargarEvento();
}

void TPrueba::Grabar()
{
    // Only a missing guid is filled in. TOrdenSalida seeds its random grids from it, so giving a
    // stored race another guid would change grids that have already been drawn.
    if (guid_code.isNull())
        guid_code = NuevoGuid();
    auto valores = ValoresAjustes();
    valores.append({QStringLiteral("guid_code"), GuidATexto(guid_code)});
    valores.append({QStringLiteral("nombre"), nombre});
    valores.append({QStringLiteral("fecha"), platform::SqlDateValue(fecha)});
    valores.append({QStringLiteral("circuito"), circuito});
    valores.append({QStringLiteral("cerrada"), cerrada ? 1 : 0});
    valores.append({QStringLiteral("clase_id"), clase_id});
    // An update leaves this column out, so a campeonato_id changed in memory does not reach a
    // stored race.
    if (prueba_id == 0)
        valores.append({QStringLiteral("campeonato_id"), campeonato_id});
    platform::SqlTransaction t(datos_.DB());
    // Must be taken before GrabarFila, whose result replaces the 0 in prueba_id that marks a new
    // race. Only an existing race can have runs whose durations need rewriting.
    const bool nueva = prueba_id == 0;
    prueba_id = int(GrabarFila(datos_.DB(), QStringLiteral("PRUEBA"), QStringLiteral("prueba_id"), prueba_id, valores));
    if (!nueva)
        datos_.ActualizarDuracionCarreras(*this);
    t.Commit();
}

// Inserts only while prueba_id is 0; on a stored race it updates the row, as Grabar does.
void TPrueba::Insertar() { Grabar(); }

void TPrueba::CargarEvento()
{
    // Cleared first so that a race with no event row does not keep the id of an event loaded
    // earlier.
    Evento->evento_id = QUuid();
    const QVariant id = platform::SqlScalar(datos_.DB(), QStringLiteral("SELECT evento_id FROM EVENTO_PRUEBA WHERE prueba_id=:p"),
                                            {{kPrueba, prueba_id}});
    if (id.isValid() && !id.isNull())
        Evento->Cargar(id.toString());
}

QString TPrueba::NombreEvento() const { return Evento ? Evento->nombre : QString(); }

// Replaces the points settings in memory with the championship's present ones and stores nothing.
// If the championship has no row, the values stay as they were.
void TPrueba::CargarPuntosCampeonato()
{
    platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT puntos_pole_position, puntos_vuelta_rapida, puntos_vuelta_solo_final, "
                                                     "id_puntuacion FROM CAMPEONATO WHERE campeonato_id=:c"));
    q.Bind(QStringLiteral(":c"), campeonato_id).Exec();
    if (!q.Next())
        return;
    puntos_pole_position = q.Value(0).toInt();
    puntos_vuelta_rapida = q.Value(1).toInt();
    puntos_vuelta_solo_final = q.Value(2).toInt() != 0;
    id_puntuacion = q.Value(3).toInt();
}

// The callers pass MAX queries, so they get the highest number in use and not a count of rows:
// heats numbered 1, 2 and 4 give 4.
int TPrueba::Contar(const QString &sql, const platform::SqlBindings &b) const
{
    return int(platform::SqlInteger(datos_.DB(), sql, b));
}

// Looks at results, not at settings, so a Qn round counts only once a result of it is stored.
int TPrueba::MaxRondaQ() const
{
    return Contar(QStringLiteral("SELECT MAX(numero_carrera) FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i WHERE "
                                 "tipo_carrera=2 AND r.inscripcion_id=i.inscripcion_id AND i.prueba_id=:p"),
                  {{kPrueba, prueba_id}});
}

// The argument is the stage index: 0 for pre-qualifying, 1 for qualifying or Q1, 2 and up for the
// later Qn rounds.
int TPrueba::NumMangas(int clasificatoria) const
{
    return Contar(QStringLiteral("SELECT MAX(manga) FROM INSCRIPCION_PRUEBA i INNER JOIN INSCRIPCION_MANGA m ON "
                                 "i.inscripcion_id=m.inscripcion_id WHERE m.clasificatoria=:s AND i.prueba_id=:p"),
                  {{QStringLiteral(":s"), clasificatoria}, {kPrueba, prueba_id}});
}

int TPrueba::NumFinales() const
{
    return Contar(QStringLiteral("SELECT MAX(final) FROM INSCRIPCION_FINAL WHERE prueba_id=:p"), {{kPrueba, prueba_id}});
}

QString TPrueba::Carpeta(const QString &nombreCarpeta, bool crear) const
{
    // The test for an empty argument comes before the cleaning, so a name of blanks alone is not
    // replaced by the race's own name.
    const QString n = LimpiarNombre(nombreCarpeta.isEmpty() ? nombre : nombreCarpeta);
    QString base;
    if (campeonato_id <= 0) {
        base = Evento->Carpeta();
    } else {
        QDir d(datos_.Carpeta());
        const QString clase = NombreClaseDe(clase_id);
        const QString campeonato = NombreCarpeta(LimpiarNombre(NombreCampeonato));
        // A race in a championship lies under class, then championship; when the class has no
        // name, the championship's folder sits directly in the data folder.
        base = clase.isEmpty() ? d.filePath(campeonato) : d.filePath(NombreCarpeta(clase) + QLatin1Char('/') + campeonato);
    }
    // An empty or refused name would be the championship's or the event's own folder; the folder stays inside
    // the data folder whatever the class and championship are called.
    const QString carpeta = CarpetaDeNombre(base, n);
    if (carpeta.isEmpty() || !RutaBajoCarpeta(carpeta, datos_.Carpeta()))
        return {};
    // mkpath also creates the missing parents, such as the class and championship folders.
    if (crear && !nombreCarpeta.isEmpty() && !carpeta.isEmpty())
        QDir().mkpath(carpeta);
    return carpeta;
}

// The query is returned before its first row, so callers start with Next(). A run is identified by
// its kind, its heat or final (grupo) and its leg (numero_carrera); the prueba_id condition keeps
// out runs of other races with the same three numbers.
platform::SqlQuery TPrueba::SQLResultadosSerie(int tipoCarrera, int manga, int serie) const
{
    platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT r.*, p.licencia, p.piloto_id, p.nombre, p.club FROM RESULTADO_CARRERA r, "
                                                     "PILOTO p, INSCRIPCION_PRUEBA i WHERE r.inscripcion_id=i.inscripcion_id "
                                                     "AND r.tipo_carrera=:t AND r.grupo=:g AND r.numero_carrera=:n AND "
                                                     "i.piloto_id=p.piloto_id AND i.prueba_id=:p ORDER BY r.posicion"));
    q.Bind({{QStringLiteral(":t"), tipoCarrera}, {QStringLiteral(":g"), manga}, {QStringLiteral(":n"), serie}, {kPrueba, prueba_id}})
        .Exec();
    return q;
}

// Removes the race's rows that have heat number 0. A database error is swallowed: the rows then
// stay and the caller is not told.
void TPrueba::BorrarMangasVacias()
{
    try {
        platform::SqlExec(datos_.DB(), QStringLiteral("DELETE FROM INSCRIPCION_MANGA WHERE manga=0 AND inscripcion_id IN "
                                                      "(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p)"),
                          {{kPrueba, prueba_id}});
    } catch (const platform::SqlError &) {
    }
}

// Writes the class alone, so other unsaved changes in memory stay unsaved. For a race in a
// championship, LeerRegistro puts the championship's class back over it at the next load.
void TPrueba::GrabarClase()
{
    try {
        platform::SqlExec(datos_.DB(), QStringLiteral("UPDATE PRUEBA SET clase_id=:c WHERE prueba_id=:p"),
                          {{QStringLiteral(":c"), clase_id}, {kPrueba, prueba_id}});
    } catch (const platform::SqlError &) {
    }
}

}  // namespace manager
