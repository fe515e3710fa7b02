// Heats, finals and runs.

#include "uManga.h"

#include "SqlDatabase.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uPrueba.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace manager {

namespace {

// "%-n.ns": padded or cut to n characters.
QString Ajustar(const QString &s, int n) { return s.left(n).leftJustified(n, QLatin1Char(' ')); }

// Digits are grouped by the default locale: 40695 reads "40,695" under an English one.
QString Frecuencia0n(int f) { return QLocale().toString(qint64(f)); }

}  // namespace

// Picks the palette row by remainder, so `indice` may be any value: 16 gives row 0 again, and the
// second "+ 16) % 16" turns -1 into row 15 instead of a negative subscript.
platform::TColor ColorConflicto(int indice)
{
    static const int paleta[16][3] = {{128, 0, 0},   {0, 128, 0},    {128, 128, 0},  {0, 0, 128},
                                      {128, 0, 128}, {0, 128, 128},  {255, 0, 0},    {0, 255, 0},
                                      {255, 255, 0}, {0, 0, 255},    {255, 0, 255},  {0, 255, 255},
                                      {192, 192, 69}, {128, 69, 192}, {69, 192, 192}, {69, 69, 192}};
    const int *c = paleta[((indice % 16) + 16) % 16];
    return platform::MakeColor(c[0], c[1], c[2]);
}

// Half of `final` picks the round and its parity the letter. 0 and 1 are the final itself, without
// a letter; 2 and 3 are the two semifinals; 9 gives b = 4, so 1 << 4 makes "16avos" with the
// second letter.
QString NombreFinalEscalera(int final)
{
    const int b = final / 2;
    QString texto;
    switch (b) {
    case 0: texto = platform::Translate("Final"); break;
    case 1: texto = platform::Translate("Semifinal"); break;
    case 2: texto = platform::Translate("Cuartos"); break;
    case 3: texto = platform::Translate("Octavos"); break;
    // The cap at 62 keeps the shift inside a signed 64-bit value.
    default: texto = QString::number(qint64(1) << std::min(b, 62)) + QStringLiteral("avos"); break;
    }
    if (final > 1)
        texto += QLatin1Char(' ') + LetraManga(final % 2 + 1);
    return texto;
}

// Types 0 and 2 share one name and 4 has its own. Type 1 takes the ladder name only when
// formato_carrera is 2; whatever is left is a lettered final. NombrePorDefecto has to recognise
// each form made here, so a new one needs its pattern there too.
QString NombreManga(const TPrueba &prueba, int tipoCarrera, int numero)
{
    if (tipoCarrera == 0 || tipoCarrera == 2)
        return platform::Translate("Manga %1").arg(LetraManga(numero));
    if (tipoCarrera == 4)
        return platform::Translate("Preclasificatoria %1").arg(LetraManga(numero));
    if (tipoCarrera == 1 && prueba.formato_carrera == 2)
        return NombreFinalEscalera(numero);
    return platform::Translate("Final %1").arg(LetraManga(numero));
}

QString NombreSerie(const TPrueba &prueba, int tipoCarrera, int manga, int serie)
{
    const QString nombre = NombreManga(prueba, tipoCarrera, manga);
    // Outside types 0, 2 and 4 the run number appears only if Formato_final is set or the meeting
    // has at least two runs per final; otherwise the heat's name is enough.
    const bool conSerie = tipoCarrera == 0 || tipoCarrera == 2 || tipoCarrera == 4 || prueba.Formato_final ||
                          prueba.series_final >= 2;
    if (!conSerie)
        return nombre;
    return nombre + QStringLiteral(" - ") + platform::Translate("Serie") + QLatin1Char(' ') + QString::number(serie);
}

namespace {

// The default name `guardado` in the words of one language, made again in the current one; empty when it is not one.
QString NombrePorDefecto(const QString &guardado, const std::function<QString(const char *)> &en)
{
    // Letter or number of a heat, put where "%1" stands in each translated name. The text around
    // it is escaped first, so punctuation in a translation is matched literally.
    const QString letra = QStringLiteral("([A-Z]+|\\d+)");
    QStringList cabezas;
    using platform::N_;
    const char *const conLetra[] = {N_("Manga %1"), N_("Preclasificatoria %1"), N_("Final %1")};
    for (const char *c : conLetra) {
        QStringList partes = en(c).split(QStringLiteral("%1"));
        for (QString &parte : partes)
            parte = QRegularExpression::escape(parte);
        cabezas << partes.join(letra);
    }
    const char *const escalera[] = {N_("Final"), N_("Semifinal"), N_("Cuartos"), N_("Octavos")};
    QStringList palabras;
    for (const char *e : escalera)
        palabras << QRegularExpression::escape(en(e));
    // The whole text has to match: a lettered name or a ladder name, then optionally " - Serie n"
    // in the same language. A name with extra words therefore fails and counts as the user's own.
    // Lettered names are tried first, so "Final A" is a lettered final while a bare "Final"
    // belongs to the ladder.
    const QRegularExpression nombre(
        QStringLiteral("^(?:(?<cabeza>%1)|(?<escalera>%2|\\d+avos)(?: (?<letraEscalera>[A-Z]))?)(?: - %3 (?<serie>\\d+))?$")
            .arg(cabezas.join(QLatin1Char('|')), palabras.join(QLatin1Char('|')), QRegularExpression::escape(en("Serie"))));
    const QRegularExpressionMatch m = nombre.match(guardado);
    if (!m.hasMatch())
        return {};
    QString nuevo;
    if (m.capturedLength(QStringLiteral("cabeza")) > 0) {
        // The big pattern tells only that some lettered name matched. Each one is tried again
        // alone to learn which it was, and its single capture group gives the letter to put in the
        // translated name.
        for (int i = 0; i < 3 && nuevo.isEmpty(); ++i) {
            const QRegularExpression una(QLatin1Char('^') + cabezas[i] + QLatin1Char('$'));
            if (const auto u = una.match(m.captured(QStringLiteral("cabeza"))); u.hasMatch())
                nuevo = platform::Translate(conLetra[i]).arg(u.captured(1));
        }
    } else {
        const QString palabra = m.captured(QStringLiteral("escalera"));
        // Kept as it is for names such as "16avos", which have no entry among the four ladder
        // words.
        nuevo = palabra;
        for (int i = 0; i < 4; ++i)
            if (palabra == en(escalera[i]))
                nuevo = platform::Translate(escalera[i]);
        if (m.capturedLength(QStringLiteral("letraEscalera")) > 0)
            nuevo += QLatin1Char(' ') + m.captured(QStringLiteral("letraEscalera"));
    }
    if (m.capturedLength(QStringLiteral("serie")) > 0)
        nuevo += QStringLiteral(" - ") + platform::Translate("Serie") + QLatin1Char(' ') + m.captured(QStringLiteral("serie"));
    return nuevo;
}

}  // namespace

QString NombreSerieMostrado(const QString &guardado)
{
    // The run may have been made in Spanish, in English or in the language shown now.
    static QHash<QString, QString> ingles;
    // A static initialiser, so the catalogue is read once, at the first call, and `ingles` is
    // filled before the lambdas below look in it.
    static const bool leido = platform::ReadCatalogue(QStringLiteral("en_US"), ingles);
    Q_UNUSED(leido);
    // Source texts come first, then the current language, then English, where a text without a
    // translation stands for itself. The first language that recognises the name wins.
    const std::function<QString(const char *)> idiomas[] = {
        [](const char *t) { return QString::fromUtf8(t); },
        [](const char *t) { return platform::Translate(t); },
        [](const char *t) { return ingles.value(QString::fromUtf8(t), QString::fromUtf8(t)); },
    };
    const QString texto = guardado.trimmed();
    for (const auto &en : idiomas)
        if (const QString nuevo = NombrePorDefecto(texto, en); !nuevo.isEmpty())
            return nuevo;
    // No language matched, so this is a name of the user's own, returned without its outer spaces.
    return texto;
}

TManga::TManga(TPrueba &prueba, int tipoCarrera, int num, int cap)
    : Prueba(prueba), tipo_carrera(tipoCarrera), numero(num), capacidad(cap)
{
}

// Defined here because TSerie is still incomplete where the header defines TManga, and destroying
// Series deletes its runs.
TManga::~TManga() = default;

QString TManga::Nombre() const { return NombreManga(Prueba, tipo_carrera, numero); }

// Outside ladder finals the word is a fixed literal that does not go through Translate, so it
// stays the same when the language changes.
QString TManga::NombreFichero() const
{
    if (tipo_carrera == 1 && Prueba.formato_carrera == 2)
        return NombreFinalEscalera(numero);
    const QString palabra = (tipo_carrera == 0 || tipo_carrera == 2) ? QStringLiteral("Manga")
                            : tipo_carrera == 4                      ? QStringLiteral("Preclasificacion")
                                                                     : QStringLiteral("Final");
    return palabra + QLatin1Char(' ') + LetraManga(numero);
}

int TManga::PruebaId() const { return Prueba.prueba_id; }

void TManga::AnadirInscripcion(TInscripcion *inscripcion)
{
    Inscripciones.append(inscripcion);
    // The entry is appended first, so the size is already its grid place, counted from 1: the
    // third entry gets 3.
    if (tipo_carrera == 1)
        inscripcion->InsertarFinal(Prueba.Datos().DB(), numero, grupo_final, int(Inscripciones.size()));
}

// Compares pointers, not ids: another object loaded for the same entry is not found.
bool TManga::Contiene(const TInscripcion *inscripcion) const
{
    return Inscripciones.contains(const_cast<TInscripcion *>(inscripcion));
}

// Empty and "0" both mean no transponder, so neither is ever reported as repeated.
bool TManga::TransponderRepetido(const QString &codigo) const
{
    for (const TInscripcion *i : Inscripciones)
        if (!i->transponder.isEmpty() && i->transponder != QLatin1String("0") && i->transponder == codigo)
            return true;
    return false;
}

bool TManga::FrecuenciaUsada(int frecuencia) const
{
    // 0 means no frequency; calling it used keeps FrecuenciasLibres from offering an unset f1, f2
    // or f3 as free.
    if (frecuencia == 0)
        return true;
    for (const TInscripcion *i : Inscripciones)
        if (i->frecuencia == frecuencia)
            return true;
    return false;
}

// Reads runs 1 and 2 in one row: both were won when the highest and lowest positions are 1 and
// there are two results. Positions 1 and 2 fail on the maximum, and a single win fails on the
// count.
bool TManga::GanoDosSeries(const TInscripcion &inscripcion) const
{
    platform::SqlQuery q(Prueba.Datos().DB(),
                         QStringLiteral("SELECT MAX(posicion), MIN(posicion), COUNT(*) FROM RESULTADO_CARRERA WHERE "
                                        "inscripcion_id=:i AND numero_carrera IN (1,2) AND tipo_carrera=:t AND grupo=:g"));
    q.Bind({{QStringLiteral(":i"), inscripcion.inscripcion_id}, {QStringLiteral(":t"), tipo_carrera}, {QStringLiteral(":g"), numero}})
        .Exec();
    return q.Next() && q.Value(0).toInt() == 1 && q.Value(1).toInt() == 1 && q.Value(2).toInt() == 2;
}

// Gives a transponder only to entries that have none or "0", and stores each one at once, before
// asking for the next.
void TManga::AsignarTransponders()
{
    for (TInscripcion *i : Inscripciones) {
        if (!i->transponder.isEmpty() && i->transponder != QLatin1String("0"))
            continue;
        // The own detector's numbers while it is active, else the race's club transponders.
        TReservaTranspondersQuinx *detector = ReservaDetector();
        // With the own detector active but no reserve for it, the text is empty and the entry is
        // skipped; the club pool is not used instead.
        const QString siguiente = DetectorPropioActivo ? (detector ? detector->Siguiente(*this) : QString())
                                                       : Prueba.ReservaOtros->Siguiente(*this);
        if (siguiente.isEmpty())
            continue;  // an empty pool leaves the entry as it was
        i->transponder = siguiente;
        i->Actualizar(Prueba.Datos().DB());
    }
}

// Compares each entry with the later ones and reports the later ones that share its frequency.
// Marked entries are skipped, so the marks must be cleared beforehand, as MarcarConflictos does.
// The first entry of a group gets the colour but neither a mark nor a line.
void TManga::ConflictosFrecuencia(TLineasConflicto &lineas)
{
    lineas.clear();
    for (int a = 0; a < Inscripciones.size(); ++a) {
        TInscripcion *e = Inscripciones[a];
        if (e->Conflicto)
            continue;
        if (e->frecuencia == 0) {
            // No assigned frequency is a conflict only for an entry that lists at least one of its
            // own.
            if (e->f1 || e->f2 || e->f3) {
                e->Conflicto = true;
                e->ColorConflictoFrecuencia = ColorConflicto(int(lineas.size()));
                lineas.append({QStringLiteral("%1: %2").arg(Ajustar(e->NombreConApodo(), 30),
                                                           platform::Translate("Piloto sin frecuencia asignada")),
                               e});
            }
            continue;
        }
        bool primero = true;
        for (int b = a + 1; b < Inscripciones.size(); ++b) {
            TInscripcion *o = Inscripciones[b];
            if (o->Conflicto || o->frecuencia != e->frecuencia)
                continue;
            // The number of lines so far serves as the colour index, taken once per group. Three
            // entries on one frequency, found first, use index 0 and add two lines, so the next
            // group starts at 2.
            if (primero)
                e->ColorConflictoFrecuencia = ColorConflicto(int(lineas.size()));
            primero = false;
            // The mark keeps this entry from starting a group of its own later in the outer loop,
            // so it is listed only once.
            o->Conflicto = true;
            o->ColorConflictoFrecuencia = e->ColorConflictoFrecuencia;
            lineas.append({QStringLiteral("%1: %2 (%3)").arg(Ajustar(o->NombreConApodo(), 30), Frecuencia0n(o->frecuencia),
                                                            e->NombreConApodo()),
                           o});
        }
    }
}

void TManga::ConflictosTransponder(TLineasConflicto &lineas)
{
    lineas.clear();
    for (int a = 0; a < Inscripciones.size(); ++a) {
        TInscripcion *e = Inscripciones[a];
        if (e->Conflicto)
            continue;
        // Handled before the comparison, so entries without a transponder each get their own line
        // and colour instead of forming one group.
        if (e->transponder.isEmpty()) {
            e->Conflicto = true;
            e->ColorConflictoTransponder = ColorConflicto(int(lineas.size()));
            lineas.append({QStringLiteral("%1: %2").arg(Ajustar(e->NombreConApodo(), 30),
                                                       platform::Translate("Piloto sin transponder asignado")),
                           e});
            continue;
        }
        bool primero = true;
        for (int b = a + 1; b < Inscripciones.size(); ++b) {
            TInscripcion *o = Inscripciones[b];
            if (o->Conflicto || o->transponder != e->transponder)
                continue;
            if (primero)
                e->ColorConflictoTransponder = ColorConflicto(int(lineas.size()));
            primero = false;
            o->Conflicto = true;
            o->ColorConflictoTransponder = e->ColorConflictoTransponder;
            lineas.append(
                {QStringLiteral("%1: %2 (%3)").arg(Ajustar(o->NombreConApodo(), 30), o->transponder, e->NombreConApodo()), o});
        }
    }
}

// The mark is shared by both checks and always goes; only the colour of the chosen check is reset.
void TManga::LimpiarConflictos(bool frecuencia)
{
    for (TInscripcion *i : Inscripciones) {
        i->Conflicto = false;
        (frecuencia ? i->ColorConflictoFrecuencia : i->ColorConflictoTransponder) = 0;
    }
}

// The two checks share the Conflicto mark, so they run one after the other with the marks cleared
// between them, and the frequency marks are put back from the report lines at the end. With
// `frecuencias` false that report is empty and its colours are cleared.
void TManga::MarcarConflictos(bool frecuencias, TLineasConflicto &frecuencia, TLineasConflicto &transponder)
{
    LimpiarConflictos(true);
    LimpiarConflictos(false);
    frecuencia.clear();
    if (frecuencias)
        ConflictosFrecuencia(frecuencia);
    // The transponder check skips marked entries: the marks go, the frequency colours stay.
    for (TInscripcion *i : Inscripciones)
        i->Conflicto = false;
    ConflictosTransponder(transponder);
    for (const auto &linea : std::as_const(frecuencia))
        linea.second->Conflicto = true;
}

// For each driver, lists those of f1, f2 and f3 that differ from the current frequency and that
// nobody in the driver's own heat uses. With 40 assigned and 40, 41 and 0 listed, only 41 can
// appear.
void TManga::FrecuenciasLibres(const std::vector<TManga *> &mangas, QStringList &lineas)
{
    lineas.clear();
    // Lines about the heat whose free frequencies are listed: each line names a driver of the given heats.
    QStringList recogidas;
    for (const TManga *m : mangas)
        for (const TInscripcion *i : m->Inscripciones) {
            QString linea = Ajustar(i->club, 15) + QLatin1Char(' ') + Ajustar(i->NombreConApodo(), 35);
            bool alguna = false;
            for (int f : {i->f1, i->f2, i->f3})
                if (f != i->frecuencia && !m->FrecuenciaUsada(f) && !recogidas.contains(linea)) {
                    linea += QLatin1Char(' ') + Frecuencia0n(f);
                    alguna = true;
                }
            if (alguna)
                recogidas << linea;
        }
    // Each line begins with the club and then the name, so the sort groups drivers by club.
    std::sort(recogidas.begin(), recogidas.end(),
              [](const QString &a, const QString &b) { return platform::CompareNames(a, b) < 0; });
    lineas << recogidas;
}

// The heat owns the run. The returned pointer survives later additions, because the vector moves
// only the unique_ptrs, but not the removal of the run or the heat. Nothing is stored until the
// run is saved.
TSerie *TManga::AnadirSerie(int numeroCarrera)
{
    auto s = std::make_unique<TSerie>(*this);
    s->numero_carrera = numeroCarrera;
    Series.push_back(std::move(s));
    return Series.back().get();
}

QString TSerie::Nombre() const { return NombreSerie(Manga.Prueba, Manga.tipo_carrera, Manga.numero, numero_carrera); }

namespace {

// The columns of a run's CARRERA row, in the order of TSerie::ValoresCarrera.
const char *const kColumnasCarrera[] = {"descripcion", "tipo_carrera", "numero_carrera", "grupo", "fecha",
                                         "duracion", "tipo_duracion", "tipo_clasificacion", "prueba_id"};

}  // namespace

// Values are paired with kColumnasCarrera by position alone, so a column added, removed or moved
// there needs the same change here.
QVariantList TSerie::ValoresCarrera() const
{
    const TPrueba &p = Manga.Prueba;
    // Finals and heats take their classification type from the meeting; type 4 always uses 1.
    const int tipoClasificacion = Manga.tipo_carrera == 1   ? p.tipo_clasificacion_final
                                  : Manga.tipo_carrera == 4 ? 1
                                                            : p.tipo_clasificacion_mangas;
    // Whole seconds in the INTEGER column (laps stay as they are, rounded).
    const qint64 segundos = SegundosEnteros(tipo_duracion == 0 ? duracion * 60 : duracion);
    return {Nombre(), Manga.tipo_carrera, numero_carrera, Manga.numero, platform::SqlDateValue(fecha), segundos,
            tipo_duracion, tipoClasificacion, p.prueba_id};
}

// Writes all the columns of the row and keeps the id that comes back, so a new run knows its row
// from then on. InsertarCarrera passes 0 when it found no row.
void TSerie::EscribirCarrera(qint64 id)
{
    const QVariantList v = ValoresCarrera();
    QList<QPair<QString, QVariant>> valores;
    for (qsizetype i = 0; i < v.size(); ++i)
        valores.append({QString::fromLatin1(kColumnasCarrera[i]), v[i]});
    carrera_id = int(GrabarFila(Manga.Prueba.Datos().DB(), QStringLiteral("CARRERA"), QStringLiteral("carrera_id"), id, valores));
}

// Each placeholder is its column's name after a colon, which is what InsertarCarrera binds by, so
// both follow kColumnasCarrera without further changes.
QString TSerie::SqlNuevaCarrera()
{
    QStringList columnas, marcas;
    for (const char *c : kColumnasCarrera) {
        columnas << QString::fromLatin1(c);
        marcas << QLatin1Char(':') + QString::fromLatin1(c);
    }
    return QStringLiteral("INSERT INTO CARRERA (") + columnas.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
           marcas.join(QLatin1Char(',')) + QLatin1Char(')');
}

// Does not look for an existing row, unlike the version without parameters, and the same prepared
// statement can serve the next run.
void TSerie::InsertarCarrera(platform::SqlQuery &nueva)
{
    const QVariantList v = ValoresCarrera();
    for (qsizetype i = 0; i < v.size(); ++i)
        nueva.Bind(QLatin1Char(':') + QString::fromLatin1(kColumnasCarrera[i]), v[i]);
    carrera_id = int(nueva.Exec().LastInsertId());
}

// A run without an id goes through InsertarCarrera, which looks for its row first. For a known
// one, numeracion is refreshed from the database; it is not among the written columns, so the
// stored value stays.
void TSerie::Grabar()
{
    if (carrera_id == 0) {
        InsertarCarrera();
        return;
    }
    numeracion = int(platform::SqlInteger(Manga.Prueba.Datos().DB(), QStringLiteral("SELECT numeracion FROM CARRERA WHERE carrera_id=:c"),
                                          {{QStringLiteral(":c"), carrera_id}}));
    EscribirCarrera(carrera_id);
}

// Grabar and this method call each other, but only one way for a given carrera_id: here with a
// non-zero id, there with 0, so the calls end.
void TSerie::InsertarCarrera()
{
    if (carrera_id != 0) {
        Grabar();
        return;
    }
    const QSqlDatabase db = Manga.Prueba.Datos().DB();
    // The search and the write that depends on it share one transaction.
    platform::SqlTransaction t(db);
    platform::SqlQuery q(db, QStringLiteral("SELECT carrera_id, fecha FROM CARRERA WHERE prueba_id=:p AND tipo_carrera=:t AND "
                                            "numero_carrera=:n AND grupo=:g ORDER BY carrera_id"));
    q.Bind({{QStringLiteral(":p"), Manga.PruebaId()},
            {QStringLiteral(":t"), Manga.tipo_carrera},
            {QStringLiteral(":n"), numero_carrera},
            {QStringLiteral(":g"), Manga.numero}})
        .Exec();
    // Several matching rows give the one with the lowest id. The id must not be 0, or Grabar would
    // come straight back here.
    if (q.Next() && q.Value(0).toInt() != 0) {
        carrera_id = q.Value(0).toInt();
        // The stored date replaces the run's own before Grabar writes the row, so reusing a row
        // keeps its date.
        fecha = platform::SqlDateFromValue(q.Value(1));
        q.Finish();
        Grabar();
    } else {
        q.Finish();
        EscribirCarrera(0);
    }
    t.Commit();
}

}  // namespace manager
