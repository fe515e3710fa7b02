/*
 * Moves scoring tables between comma-separated text and the database. On the way in,
 * LeerPuntuacionCSV decodes a file, refuses one with too many lines and has AnalizarPuntuacionCSV
 * turn the rest into rows, in the form ImportarPuntuacion stores in one transaction. Faults in the
 * text come back in the result's error, while file and database failures are thrown.
 * LineasPuntuacion goes the other way, from stored rows to lines.
 */
#include "PuntuacionCSV.h"

#include "Exception.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TextFile.h"
#include "Translate.h"
#include "uDatos.h"
#include "uFormatW.h"

#include <algorithm>
#include <climits>

namespace manager {

namespace {

constexpr qint64 kMaxBytesCSV = 16 * 1024 * 1024;

// Spaces around the number are accepted; an empty field, a decimal such as 2.5 or a value too
// large for int gives false.
bool Entero(const QString &texto, int &valor)
{
    bool ok = false;
    valor = texto.trimmed().toInt(&ok);
    return ok;
}

QString ErrorPosiciones(qsizetype posiciones)
{
    return FormatW(platform::Translate("El fichero tiene %d posiciones y un sistema de puntos admite %d como máximo. "
                                       "No se ha importado nada."),
                   {int(std::min<qsizetype>(posiciones, INT_MAX)), MaxPosicionesPuntuacion});
}

}  // namespace

QStringList LeerLineasCSV(const QString &fichero)
{
    return platform::SplitTextLines(platform::DecodeText(platform::ReadFileBytes(fichero, kMaxBytesCSV)));
}

TPuntuacionCSV AnalizarPuntuacionCSV(const QStringList &lineas)
{
    TPuntuacionCSV r;
    const QStringList cabecera = lineas.isEmpty() ? QStringList() : lineas.first().split(QLatin1Char(','));
    if (cabecera.size() < 2 || cabecera[0].trimmed().compare(QLatin1String("POS"), Qt::CaseInsensitive) != 0 ||
        cabecera[1].trimmed().compare(QLatin1String("POINTS"), Qt::CaseInsensitive) != 0) {
        r.error = platform::Translate("Formato de importación de puntuaciones incorrecto");
        return r;
    }
    if (lineas.size() - 1 > MaxPosicionesPuntuacion) {
        r.error = ErrorPosiciones(lineas.size() - 1);
        return r;
    }
    for (int i = 1; i < lineas.size(); ++i) {
        const QStringList campos = lineas[i].split(QLatin1Char(','));
        TPuntos p;
        if (campos.size() < 2 || !Entero(campos[0], p.posicion) || !Entero(campos[1], p.puntos)) {
            // One bad row, even a blank line, rejects the whole table. The rows read so far are
            // dropped, so filas is empty whenever error is set.
            r.filas.clear();
            r.error = FormatW(platform::Translate("Datos incorrectos de posición/puntos en la línea %d"), {i + 1});
            return r;
        }
        r.filas.push_back(p);
    }
    return r;
}

TPuntuacionCSV LeerPuntuacionCSV(const QString &fichero)
{
    const QString texto = platform::DecodeText(platform::ReadFileBytes(fichero, kMaxBytesCSV));
    // Lines end at CR, LF or CR LF, as they are split; a file of too many is refused before they are made.
    const qsizetype finales = texto.count(u'\r') + texto.count(u'\n') - texto.count(QStringLiteral("\r\n"));
    // Text after the last line end is a line too: a header, CR LF and then "1,25" make one line
    // end plus an open line, so two lines and one place.
    const bool ultimaAbierta = !texto.isEmpty() && !texto.endsWith(u'\r') && !texto.endsWith(u'\n');
    const qsizetype lineas = finales + (ultimaAbierta ? 1 : 0);
    if (lineas - 1 > MaxPosicionesPuntuacion) {
        qsizetype fin = 0;
        while (fin < texto.size() && texto[fin] != u'\r' && texto[fin] != u'\n')
            ++fin;
        // Only the header is parsed here, so that a file that is no scoring table gets the format
        // error rather than the one about its size.
        TPuntuacionCSV r = AnalizarPuntuacionCSV({texto.left(fin)});
        if (r.error.isEmpty())
            r.error = ErrorPosiciones(lineas - 1);
        return r;
    }
    return AnalizarPuntuacionCSV(platform::SplitTextLines(texto));
}

int ImportarPuntuacion(TDatos &datos, const QString &nombre, const std::vector<TPuntos> &filas)
{
    platform::SqlTransaction t(datos.DB());
    const int id = datos.CrearPuntuacion(nombre, int(filas.size()));
    for (size_t i = 0; i < filas.size(); ++i) {
        try {
            datos.GrabarPuntosPosicion(id, filas[i].posicion, filas[i].puntos);
        } catch (const std::exception &e) {
            throw platform::Exception(FormatW(platform::Translate("Error cargando puntuación en la línea %d. %s"),
                                              {int(i) + 2, platform::ExceptionText(e)}));
        }
    }
    t.Commit();
    return id;
}

QStringList LineasPuntuacion(TDatos &datos, int idPuntuacion, const QString &nombre, QString *error)
{
    QStringList lineas{QStringLiteral("POS,POINTS")};
    int fila = 0;
    try {
        platform::SqlQuery q(datos.DB(), QStringLiteral("SELECT posicion, puntos FROM PUNTOS WHERE id_puntuacion=:id "
                                                        "ORDER BY posicion"));
        q.Bind(QStringLiteral(":id"), idPuntuacion).Exec();
        while (q.Next()) {
            ++fila;
            lineas << QStringLiteral("%1,%2").arg(q.Value(0).toInt()).arg(q.Value(1).toInt());
        }
    } catch (const std::exception &e) {
        // The text is written only on failure, so the caller should pass it in empty.
        if (error)
            *error = FormatW(QStringLiteral("Exception exporting scoring table %s on line %d. %s"),
                             {nombre, fila + 1, platform::ExceptionText(e)});
    }
    return lineas;
}

}  // namespace manager
