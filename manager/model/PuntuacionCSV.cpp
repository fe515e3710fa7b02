#include "PuntuacionCSV.h"

#include "Exception.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TextFile.h"
#include "Translate.h"
#include "uDatos.h"
#include "uFormatW.h"

namespace manager {

namespace {

constexpr qint64 kMaxBytesCSV = 16 * 1024 * 1024;

bool Entero(const QString &texto, int &valor)
{
    bool ok = false;
    valor = texto.trimmed().toInt(&ok);
    return ok;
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
    for (int i = 1; i < lineas.size(); ++i) {
        const QStringList campos = lineas[i].split(QLatin1Char(','));
        TPuntos p;
        if (campos.size() < 2 || !Entero(campos[0], p.posicion) || !Entero(campos[1], p.puntos)) {
            r.filas.clear();
            r.error = FormatW(platform::Translate("Datos incorrectos de posición/puntos en la línea %d"), {i + 1});
            return r;
        }
        r.filas.push_back(p);
    }
    return r;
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
        if (error)
            *error = FormatW(QStringLiteral("Exception exporting scoring table %s on line %d. %s"),
                             {nombre, fila + 1, platform::ExceptionText(e)});
    }
    return lineas;
}

}  // namespace manager
