/*
 * Loads and saves circuit rows of the CIRCUITO table and keeps a copy of each circuit's layout
 * file in a folder named after the row's id. Lap times are fractions of a day in memory and
 * milliseconds in the table, so reading divides by kMsDia and writing goes through MsCircuito.
 * Guardar stores the row first, because a new circuit gets its id from the insert and the folder
 * name needs that id. CopiarTrazado then copies the file and points the row at the copy.
 */
#include "uCircuito.h"

#include "Exception.h"
#include "Paths.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlRecord>

#include <cmath>

namespace timing {

namespace {

constexpr double kMsDia = 86400000.0;

// Rounds to the nearest millisecond. A time such as 5000 ms has no exact binary value as a
// fraction of a day and may come back as 4999.999..., which a plain cut would turn into 4999.
qint64 MsCircuito(double dias) { return qint64(std::floor(dias * kMsDia + 0.5)); }

// An integer field of the mask text, 0 when it is not a number.
int CampoMascara(const QString &texto, int desde, int largo)
{
    bool ok = false;
    const int v = texto.mid(desde, largo).trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString TextoCampo(const QVariant &v) { return v.isNull() ? QString() : v.toString(); }

// Copies `origen` onto `destino`, replacing a file of that name; false when the copy did not happen.
bool CopiarSobre(const QString &origen, const QString &destino)
{
    if (!QFileInfo(origen).isFile())
        return false;
    // Source and target being one file counts as done, since the steps below would delete that
    // file before the rename. A target that does not exist has an empty canonical path, which
    // cannot equal that of an existing source.
    if (QFileInfo(origen).canonicalFilePath() == QFileInfo(destino).canonicalFilePath())
        return true;
    // The copy goes to a temporary name, so a copy that fails halfway leaves the old target
    // untouched. Both QFile::copy and QFile::rename refuse to overwrite, hence the two remove
    // calls.
    const QString temporal = destino + QStringLiteral(".part");
    QFile::remove(temporal);
    if (!QFile::copy(origen, temporal))
        return false;
    QFile::remove(destino);
    if (!QFile::rename(temporal, destino)) {
        QFile::remove(temporal);
        return false;
    }
    return true;
}

// The picture of a track simulator file: the bare name its second line gives, else its own base name with
// ".bmp"; looked up without regard to case in the file's folder.
QString PictureOfSimulatorFile(const QString &kts)
{
    const QFileInfo info(kts);
    QString nombre;
    QFile f(kts);
    if (f.open(QIODevice::ReadOnly)) {
        f.readLine(4096);
        const QString linea = QString::fromLatin1(f.readLine(4096)).trimmed();
        // Only a name without folder or drive parts is accepted, which keeps the lookup inside the
        // folder of the .kts file.
        const bool desnudo = !linea.isEmpty() && linea != QLatin1String(".") && linea != QLatin1String("..") &&
                             !linea.contains(QLatin1Char('/')) && !linea.contains(QLatin1Char('\\')) &&
                             !linea.contains(QLatin1Char(':'));
        if (desnudo)
            nombre = linea;
    }
    if (nombre.isEmpty())
        nombre = info.completeBaseName() + QStringLiteral(".bmp");
    const QDir carpeta = info.absoluteDir();
    if (carpeta.exists(nombre))
        return carpeta.filePath(nombre);
    // On a case-sensitive file system "TRACK.BMP" in the text still finds "Track.bmp" on disk.
    // With no match the path returned names a missing file, so CopiarSobre fails and CopiarTrazado
    // throws.
    for (const QString &otro : carpeta.entryList(QDir::Files))
        if (otro.compare(nombre, Qt::CaseInsensitive) == 0)
            return carpeta.filePath(otro);
    return carpeta.filePath(nombre);
}

}  // namespace

QString TextoTiempoMinimo(double dias)
{
    // 65490 ms gives 1 minute, 65 % 60 = 5 seconds and 490 / 100 = 4 tenths: "01:05.4". Negative
    // times show as "00:00.0". Hours are not split off, so 3600000 ms shows as "60:00.0".
    const qint64 ms = std::max<qint64>(0, MsCircuito(dias));
    const qint64 minutos = ms / 60000;
    const qint64 segundos = ms / 1000 % 60;
    const qint64 decimas = ms % 1000 / 100;
    return QStringLiteral("%1:%2.%3")
        .arg(minutos, 2, 10, QLatin1Char('0'))
        .arg(segundos, 2, 10, QLatin1Char('0'))
        .arg(decimas);
}

TCircuito::TCircuito(QSqlDatabase db, QString carpetaDatos) : db_(std::move(db)), carpetaDatos_(std::move(carpetaDatos))
{
}

bool TCircuito::Cargar(int idCircuito)
{
    *this = TCircuito(db_, carpetaDatos_);
    // The assignment above has emptied every field, so a circuit without a row leaves defaults and
    // the requested id, not data of the circuit loaded before.
    id = idCircuito;
    return Cargar();
}

bool TCircuito::Cargar()
{
    if (id < 1)
        return false;
    platform::SqlQuery q(db_, QStringLiteral("SELECT * FROM CIRCUITO WHERE circuito_id=:id"));
    q.Bind(QStringLiteral(":id"), id).Exec();
    if (!q.Next())
        return false;
    const QSqlRecord r = q.Raw().record();
    const auto campo = [&](const char *nombre) { return r.value(QString::fromLatin1(nombre)); };
    Nombre = TextoCampo(campo("nombre"));
    Autor = TextoCampo(campo("autor"));
    Fecha = campo("fecha").toDouble();
    Longitud = campo("longitud").toDouble();
    FicheroOrigen = TextoCampo(campo("ficheroOrigen"));
    // 5000 in the column becomes 5000 / 86400000 of a day; a null column reads as 0. Fecha above
    // is already in days and is taken as it is.
    MinTiempoVuelta = campo("minTiempoVuelta").toDouble() / kMsDia;
    Comentarios = TextoCampo(campo("comentarios"));
    MejorTiempo = campo("mejor_tiempo").toDouble() / kMsDia;
    PilotoMejorTiempo = TextoCampo(campo("piloto_mejor_tiempo"));
    return true;
}

void TCircuito::AsignarTiempoMinimoTexto(const QString &texto)
{
    // The fields sit at fixed positions: in "01:05.4" the minutes start at 0, the seconds at 3 and
    // the tenth at 6, giving 60000 + 5000 + 400 = 65400 ms.
    const int minutos = CampoMascara(texto, 0, 2);
    const int segundos = CampoMascara(texto, 3, 2);
    const int decimas = CampoMascara(texto, 6, 1);
    // The lower limits matter because a field such as "-5" converts to a negative number. The
    // check precedes the assignment, so a refused text leaves the old value.
    if (minutos < 0 || minutos >= 60 || segundos < 0 || segundos >= 60 || decimas < 0)
        throw platform::Exception(QStringLiteral("'%1' is not a valid time").arg(texto));
    MinTiempoVuelta = (minutos * 60000.0 + segundos * 1000.0 + decimas * 100.0) / kMsDia;
}

void TCircuito::Guardar()
{
    // Shared by the insert and the update. The date is added for the insert alone, so later saves
    // keep the day the circuit was created; the best time and its driver are in neither statement.
    const platform::SqlBindings valores{{QStringLiteral(":nombre"), Nombre},
                                        {QStringLiteral(":autor"), Autor},
                                        {QStringLiteral(":longitud"), Longitud},
                                        {QStringLiteral(":fichero"), FicheroOrigen},
                                        {QStringLiteral(":minimo"), MsCircuito(MinTiempoVuelta)},
                                        {QStringLiteral(":comentarios"), Comentarios}};
    if (id < 1) {
        const double hoy = platform::ToDayCount(QDateTime::currentDateTime());
        platform::SqlBindings insercion = valores;
        insercion.append({QStringLiteral(":fecha"), hoy});
        const qint64 nuevo = platform::SqlInsert(
            db_,
            QStringLiteral("INSERT INTO CIRCUITO (nombre, autor, minTiempoVuelta, longitud, fecha, ficheroOrigen, "
                           "comentarios) VALUES (:nombre, :autor, :minimo, :longitud, :fecha, :fichero, :comentarios)"),
            insercion);
        // Set before the layout is copied: the folder name needs it, and if the copy throws, a
        // second Guardar updates this row instead of inserting another.
        id = int(nuevo);
        Fecha = hoy;
    } else {
        platform::SqlBindings cambio = valores;
        cambio.append({QStringLiteral(":id"), id});
        platform::SqlExec(db_,
                          QStringLiteral("UPDATE CIRCUITO SET nombre=:nombre, autor=:autor, longitud=:longitud, "
                                         "ficheroOrigen=:fichero, minTiempoVuelta=:minimo, comentarios=:comentarios "
                                         "WHERE circuito_id=:id"),
                          cambio);
    }
    CopiarTrazado();
}

QString TCircuito::CarpetaTrazadosCircuito() const
{
    return QDir(carpetaDatos_).filePath(CarpetaTrazados + QLatin1Char('/') + QString::number(id));
}

bool TCircuito::EnCarpetaTrazados(const QString &ruta) const
{
    const QString raiz = QFileInfo(QDir(carpetaDatos_).filePath(CarpetaTrazados)).absoluteFilePath();
    // The canonical path resolves links but is empty for a file that does not exist, so the
    // absolute path takes its place.
    QString real = QFileInfo(ruta).canonicalFilePath();
    if (real.isEmpty())
        real = QFileInfo(ruta).absoluteFilePath();
    QString raizReal = QFileInfo(raiz).canonicalFilePath();
    if (raizReal.isEmpty())
        raizReal = raiz;
    // The added slash keeps a sibling folder such as "Layouts2" from counting as inside "Layouts".
    return real.startsWith(raizReal + QLatin1Char('/'));
}

void TCircuito::CopiarTrazado()
{
    const QString origen = RutaTrazado();
    // A layout already under the layouts folder is left alone, so repeated saves do not copy it
    // again.
    if (origen.isEmpty() || EnCarpetaTrazados(origen))
        return;
    const QString carpeta = CarpetaTrazadosCircuito();
    if (!QDir().mkpath(carpeta))
        throw platform::Exception(QStringLiteral("Cannot create the folder %1").arg(carpeta));
    const QString destino = QDir(carpeta).filePath(QFileInfo(origen).fileName());
    if (!CopiarSobre(origen, destino))
        throw platform::Exception(QStringLiteral("Cannot copy the layout %1 to %2").arg(origen, destino));
    // A simulator file refers to its picture by bare name, so the picture has to lie beside the
    // copy too.
    if (EsSimulador(origen)) {
        const QString dibujo = PictureOfSimulatorFile(origen);
        const QString copia = QDir(carpeta).filePath(QFileInfo(dibujo).fileName());
        if (!CopiarSobre(dibujo, copia))
            throw platform::Exception(QStringLiteral("Cannot copy the track picture %1 to %2").arg(dibujo, copia));
    }
    // Reached only when all copies succeeded; the field in memory changes after the table, so an
    // error before that leaves both on the old source.
    platform::SqlExec(db_, QStringLiteral("UPDATE CIRCUITO SET ficheroOrigen=:fichero WHERE circuito_id=:id"),
                      {{QStringLiteral(":fichero"), destino}, {QStringLiteral(":id"), id}});
    FicheroOrigen = destino;
}

QString TCircuito::RutaTrazado() const
{
    if (FicheroOrigen.trimmed().isEmpty())
        return {};
    return QFileInfo(platform::ResolveStoredPath(FicheroOrigen.trimmed(), platform::ProgramFolder())).absoluteFilePath();
}

bool TCircuito::EsSimulador(const QString &fichero) { return fichero.endsWith(QLatin1String(".kts"), Qt::CaseInsensitive); }

bool TCircuito::EsSimulador() const { return EsSimulador(FicheroOrigen); }

}  // namespace timing
