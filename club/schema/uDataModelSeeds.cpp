// Reference rows the upgrade seeds: countries, the triple-A finals points and the scoring presets.
#include "CountrySeed.h"
#include "SchemaEditor.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TextFile.h"
#include "Translate.h"
#include "uDataModel.h"

#include <QFileInfo>

using platform::SqlExec;
using platform::SqlInsert;
using platform::SqlInteger;
using platform::SqlQuery;

namespace manager {

namespace {

// A null pointer becomes a null QVariant of string type, so the column gets SQL NULL and not an
// empty text. CrearPaises needs this for iso3 and numcode, the two columns of "country" that
// accept null.
QVariant TextOrNull(const char *text)
{
    return text ? QVariant(QString::fromUtf8(text)) : QVariant(QMetaType(QMetaType::QString));
}

// Runs each line of a seed file as one statement, after putting in the replacements. Blank lines and "--"
// comments are skipped. Throws FileError when the file cannot be read, SqlError when a line fails.
void RunSqlFile(const QSqlDatabase &db, const QString &path, const QList<QPair<QString, QString>> &replacements = {})
{
    // isFile() is false for a missing path and also for a folder, so both end in the same
    // FileError before a statement has run.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw platform::FileError(QStringLiteral("Seed file not found: %1").arg(path));
    for (QString line : platform::LoadTextLines(path)) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // Plain text replacement, in list order and without quoting, so it suits values such as
        // the numeric id that CrearPuntuacionEPSJ puts in place of "@ID".
        for (const auto &r : replacements)
            line.replace(r.first, r.second);
        SqlExec(db, line);
    }
}

}  // namespace

// The rows are inserted only in the run that creates the table. A later run returns at once and
// leaves the stored countries as they are.
void TDataModel::CrearPaises()
{
    if (!schema_->CreateTable(QStringLiteral("country"),
                              QStringLiteral("(iso TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, "
                                             "printable_name TEXT NOT NULL, iso3 TEXT, numcode TEXT)")))
        return;
    // One statement is prepared and executed again for each country. All five values are bound
    // anew each time, so nothing carries over from the row before.
    SqlQuery insert(db_, QStringLiteral("INSERT INTO country (iso, name, printable_name, iso3, numcode) "
                                        "VALUES (:iso, :name, :printable, :iso3, :numcode)"));
    for (const auto &row : CountryRows()) {
        insert.Bind(QStringLiteral(":iso"), QString::fromUtf8(row.iso))
            .Bind(QStringLiteral(":name"), QString::fromUtf8(row.name))
            .Bind(QStringLiteral(":printable"), QString::fromUtf8(row.printableName))
            .Bind(QStringLiteral(":iso3"), TextOrNull(row.iso3))
            .Bind(QStringLiteral(":numcode"), TextOrNull(row.numcode))
            .Exec();
    }
}

void TDataModel::CrearPuntosTripleA()
{
    if (!schema_->CreateTable(QStringLiteral("PUNTOS_TRIPLE_A"),
                              QStringLiteral("(posicion INTEGER PRIMARY KEY, puntos INTEGER)")))
        return;
    SqlQuery insert(db_, QStringLiteral("INSERT INTO PUNTOS_TRIPLE_A (posicion, puntos) VALUES (:p, :puntos)"));
    // The winner gets 100 and the others 100 minus their place: second 98, third 97, tenth 90. No
    // place gets 99.
    for (int p = 1; p <= 10; ++p)
        insert.Bind(QStringLiteral(":p"), p).Bind(QStringLiteral(":puntos"), p == 1 ? 100 : 100 - p).Exec();
}

// The points per place that the "AECAR" preset copies; the file ships with the program.
void TDataModel::CrearPuntosAecar()
{
    // The file is read only when the table has just been created. A missing file throws FileError
    // out of this step, unlike in CrearPuntuacionEPSJ, which catches it.
    if (schema_->CreateTable(QStringLiteral("PUNTOS_AECAR"), QStringLiteral("(posicion INTEGER, puntos INTEGER)")))
        RunSqlFile(db_, FicheroRecurso(QStringLiteral("sql/puntos-aecar.sql")));
}

// Inserts the preset's own row and, when `puntos` is given, one PUNTOS row for each place from 1
// to `puestos`. With an empty function the caller must fill PUNTOS under the returned id. Names
// are not checked for duplicates here: a second call with the same name adds a second preset, so
// callers test first.
int TDataModel::AnadirPuntuacion(const QString &nombre, int puestos, const std::function<int(int)> &puntos)
{
    const int id = static_cast<int>(SqlInsert(db_,
                                              QStringLiteral("INSERT INTO TIPO_PUNTUACION (descripcion, puestos) "
                                                             "VALUES (:nombre, :puestos)"),
                                              {{QStringLiteral(":nombre"), nombre}, {QStringLiteral(":puestos"), puestos}}));
    if (puntos) {
        SqlQuery insert(db_, QStringLiteral("INSERT INTO PUNTOS (id_puntuacion, posicion, puntos) VALUES (:id, :p, :puntos)"));
        for (int p = 1; p <= puestos; ++p)
            insert.Bind(QStringLiteral(":id"), id).Bind(QStringLiteral(":p"), p).Bind(QStringLiteral(":puntos"), puntos(p)).Exec();
    }
    return id;
}

// The description is the only mark by which a preset is recognised. A preset stored under another
// text counts as absent, and the callers then add it.
int TDataModel::ContarPuntuaciones(const QString &nombre) const
{
    return static_cast<int>(SqlInteger(db_, QStringLiteral("SELECT count(*) FROM TIPO_PUNTUACION WHERE descripcion=:n"),
                                       {{QStringLiteral(":n"), nombre}}));
}

// PUNTOS_TRIPLE_A must exist before this runs, because its rows are copied below; so
// CrearPuntosTripleA comes earlier.
void TDataModel::CrearTablasPuntuacion()
{
    CrearPuntosAecar();
    const bool nuevas = schema_->CreateTable(QStringLiteral("TIPO_PUNTUACION"),
                                             QStringLiteral("(id_puntuacion INTEGER PRIMARY KEY AUTOINCREMENT, "
                                                            "descripcion TEXT, puestos INTEGER)"));
    schema_->CreateTable(QStringLiteral("PUNTOS"), QStringLiteral("(id_puntuacion INTEGER, posicion INTEGER, "
                                                                  "puntos INTEGER, PRIMARY KEY (id_puntuacion, posicion))"));
    // The order of the inserts matters. In the new table AECAR gets id 1, and both the correction
    // of place 46 below and the default of CAMPEONATO.id_puntuacion refer to that number.
    if (nuevas) {
        const int aecar = AnadirPuntuacion(QStringLiteral("AECAR"), 90, {});
        const int tripleA = AnadirPuntuacion(QStringLiteral("TRIPLE A"), 10, {});
        SqlExec(db_, QStringLiteral("INSERT INTO PUNTOS (id_puntuacion, posicion, puntos) "
                                    "SELECT :id, posicion, puntos FROM PUNTOS_AECAR"),
                {{QStringLiteral(":id"), aecar}});
        SqlExec(db_, QStringLiteral("INSERT INTO PUNTOS (id_puntuacion, posicion, puntos) "
                                    "SELECT :id, posicion, puntos FROM PUNTOS_TRIPLE_A"),
                {{QStringLiteral(":id"), tripleA}});
        CrearPuntuacionReflex();
    }
    // Outside the block above, so databases seeded in an earlier run get this value too. Without a
    // matching row it changes nothing.
    SqlExec(db_, QStringLiteral("UPDATE PUNTOS SET puntos=83 WHERE id_puntuacion=1 AND posicion=46"));
    CrearPuntuacionEPSJ();
    CrearPuntuacionElectricos();
}

void TDataModel::CrearPuntuacionReflex()
{
    // Places 1 to 24 fall in steps of five: 1 gives 120, 2 gives 115, 24 gives 5. The formula
    // would reach 0 at place 25, so places 25 to 100 get 1 instead.
    AnadirPuntuacion(QStringLiteral("REFLEX RACING"), 100, [](int p) { return p <= 24 ? 125 - 5 * p : 1; });
}

// The points come from a file that ships with the program; without it the upgrade goes on without this preset and
// adds it at a later run.
void TDataModel::CrearPuntuacionEPSJ()
{
    const QString nombre = QStringLiteral("EPS-J");
    if (ContarPuntuaciones(nombre) > 0)
        return;
    // The preset row and its points must be stored together. If the row stayed without them,
    // ContarPuntuaciones would find the name in the next run and the points would not be added.
    platform::SqlTransaction t(db_);
    try {
        const int id = AnadirPuntuacion(nombre, 100, {});
        // The id is known only after the insert above, so the file's statements carry "@ID" where
        // it belongs.
        RunSqlFile(db_, FicheroRecurso(QStringLiteral("sql/eps-j.sql")),
                   {{QStringLiteral("@ID"), QString::number(id)}});
        t.Commit();
    } catch (const platform::Exception &e) {
        t.Rollback();
        Log(platform::Translate("Points preset %1 not created: %2").arg(nombre, e.message()));
    }
}

void TDataModel::CrearPuntuacionElectricos()
{
    // One name stands for both presets, since they are added together.
    if (ContarPuntuaciones(QStringLiteral("ELECTRICOS-MANGAS")) > 0)
        return;
    // The first place scores 0 and the others their own number: 2 gives 2, 100 gives 100. The
    // finals preset below has no such exception, so there 1 gives 1.
    AnadirPuntuacion(QStringLiteral("ELECTRICOS-MANGAS"), 100, [](int p) { return p == 1 ? 0 : p; });
    AnadirPuntuacion(QStringLiteral("ELECTRICOS-FINALES"), 10, [](int p) { return p; });
}

}  // namespace manager
