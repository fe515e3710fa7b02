#include "LectorCSVPilotos.h"

#include "Exception.h"
#include "TextFile.h"
#include "Translate.h"
#include "uFormatW.h"

namespace manager {

using platform::Translate;

namespace {

bool Blanco(QChar c) { return c.unicode() <= 32; }

constexpr int MaxErrores = 100;
constexpr int PrimerGrupo = 21;
constexpr int NumGrupos = 10;

QString DecodificarLinea(const QByteArray &bytes) { return platform::DecodeText(bytes); }

QString Frecuencia(QString texto)
{
    texto.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    return QString::number(texto.trimmed().toInt());
}

}  // namespace

QStringList CamposCSV(const QString &linea)
{
    QStringList campos;
    const qsizetype n = linea.size();
    qsizetype i = 0;
    if (n == 0)
        return campos;
    while (true) {
        while (i < n && Blanco(linea[i]))
            ++i;
        QString campo;
        if (i < n && linea[i] == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (linea[i] == QLatin1Char('"')) {
                    if (i + 1 < n && linea[i + 1] == QLatin1Char('"')) {
                        campo += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                campo += linea[i++];
            }
        } else {
            while (i < n && linea[i] != QLatin1Char(',') && !Blanco(linea[i]))
                campo += linea[i++];
        }
        campos << campo;
        while (i < n && Blanco(linea[i]))
            ++i;
        if (i >= n)
            break;
        if (linea[i] == QLatin1Char(',')) {
            ++i;
            if (i >= n) {
                campos << QString();
                break;
            }
        }
    }
    return campos;
}

TLecturaCSV LeerCSVPilotos(const QList<QByteArray> &lineas, const std::function<bool(int)> &existe)
{
    TLecturaCSV r;
    if (lineas.isEmpty())
        return r;
    // The layout is decided on the first data line read as UTF-8 alone.
    r.Extendido = CamposCSV(QString::fromUtf8(lineas.first())).size() > PrimerGrupo;
    int numero = 0;
    try {
        for (const QByteArray &bytes : lineas) {
            ++numero;
            const QString linea = DecodificarLinea(bytes);
            const QStringList c = CamposCSV(linea);
            if (c.size() < 8) {
                r.Errores << FormatW(Translate("Error en la estructura del registro. Linea %d: [%s]"), {numero, linea});
                if (r.Errores.size() >= MaxErrores)
                    throw platform::Exception(Translate("Demasiados errores durante la lectura del fichero"));
                continue;
            }
            auto campo = [&c](int i) { return i < c.size() ? c[i].trimmed() : QString(); };
            TFilaImportacion f;
            f.numero = numero;
            const int id = c[0].trimmed().toInt();
            f.Id = id > 0 && existe && existe(id) ? c[0].trimmed() : QStringLiteral("0");
            if (f.Id != QLatin1String("0"))
                ++r.Asignados;
            f.Nombre = campo(1);
            f.Apellidos = campo(2);
            f.Club = campo(3);
            f.Tx = c[4];
            f.F1 = Frecuencia(c[5]);
            f.F2 = Frecuencia(c[6]);
            f.F3 = Frecuencia(c[7]);
            f.Nick = campo(8);
            f.Ranking = campo(9);
            f.Pais = campo(10);
            f.Licencia = campo(13);
            f.Voz = campo(14);
            f.Equipo = campo(15);
            f.Color = campo(17);
            f.Abreviado = campo(18);
            f.ClaseId = c.size() > 20 ? campo(20) : QStringLiteral("0");
            if (r.Extendido) {
                for (int g = 0; g < NumGrupos; ++g) {
                    const int base = PrimerGrupo + 3 * g;
                    if (c.size() <= base) {
                        f.Grupos.append({QString(), QString(), QStringLiteral("0")});
                        continue;
                    }
                    if (c.size() <= base + 2)
                        throw platform::Exception(FormatW(Translate("Faltan campos del grupo de transponder %d"), {g + 1}));
                    f.Grupos.append({campo(base), campo(base + 1), campo(base + 2)});
                }
            }
            r.Filas.append(f);
        }
    } catch (const std::exception &e) {
        r.Errores << FormatW(Translate("Error en formato de fichero CSV sobre la linea %d. %s"),
                             {numero, platform::ExceptionText(e)});
    }
    return r;
}

}  // namespace manager
