#include "ImportacionPilotos.h"

#include "Exception.h"
#include "CocheGrafico.h"
#include "RegistroPilotos.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "TextFile.h"
#include "Translate.h"
#include "VclColor.h"
#include "uCampeonato.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uInscripcion.h"
#include "uPrueba.h"

#include <QSet>

namespace manager {

using platform::Translate;

namespace {

constexpr qint64 MaxBytesCSV = 256LL * 1024 * 1024;
// Rows stored per commit: one commit per row is slow on a busy disk, one for the whole file holds the timing
// program's writes back too long.
constexpr int FilasPorCommit = 200;

const QString kPiloto = QStringLiteral(":piloto");
const QString kTx = QStringLiteral(":tx");

QString Entrecomillado(QString texto)
{
    texto.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

// Stores the row's transponder groups: each group's transponder with its description and class; then the driver's
// other transponders go, except his main one and the row's own.
void GrabarGrupos(const QSqlDatabase &db, int pilotoId, const TFilaImportacion &fila)
{
    QStringList codigos;
    for (const TGrupoTransponder &g : fila.Grupos) {
        if (g.transponder.isEmpty())
            continue;
        codigos << g.transponder;
        const platform::SqlBindings b{{kPiloto, pilotoId},
                                      {kTx, g.transponder},
                                      {QStringLiteral(":d"), g.descripcion},
                                      {QStringLiteral(":c"), g.claseId.toInt()}};
        if (platform::SqlInteger(db, QStringLiteral("SELECT COUNT(*) FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto AND transponder=:tx"),
                                 {{kPiloto, pilotoId}, {kTx, g.transponder}}) == 1)
            platform::SqlExec(db, QStringLiteral("UPDATE TRANSPONDER_PILOTO SET descripcion=:d, clase=:c WHERE piloto_id=:piloto AND transponder=:tx"), b);
        else
            platform::SqlExec(db, QStringLiteral("INSERT INTO TRANSPONDER_PILOTO (piloto_id, transponder, descripcion, clase) VALUES (:piloto, :tx, :d, :c)"), b);
    }
    if (codigos.isEmpty())
        return;
    const QString principal = platform::SqlScalar(db, QStringLiteral("SELECT transponder FROM PILOTO WHERE piloto_id=:piloto"),
                                                  {{kPiloto, pilotoId}})
                                  .toString()
                                  .trimmed();
    for (const QString &propio : {principal, fila.Tx.trimmed()})
        if (!propio.isEmpty())
            codigos << propio;
    QStringList marcas;
    platform::SqlBindings b{{kPiloto, pilotoId}};
    for (int i = 0; i < codigos.size(); ++i) {
        marcas << QStringLiteral(":t%1").arg(i);
        b.append({marcas.last(), codigos[i]});
    }
    platform::SqlExec(db, QStringLiteral("DELETE FROM TRANSPONDER_PILOTO WHERE piloto_id=:piloto AND transponder NOT IN (") +
                              marcas.join(QStringLiteral(", ")) + QLatin1Char(')'),
                      b);
}

int NuevoPiloto(TRegistroPilotos &registro, const TFilaImportacion &fila)
{
    uFrmCoche::TCoche c;
    c.Nombre = NombreCompleto(fila);
    c.Nick = fila.Nick;
    c.Club = fila.Club;
    c.Transponder = fila.Tx.trimmed();
    c.F1 = fila.F1.toInt();
    c.F2 = fila.F2.toInt();
    c.F3 = fila.F3.toInt();
    c.Frecuencia = c.F1;
    c.Ranking = fila.Ranking.toInt();
    c.IsoPais = fila.Pais;
    c.Licencia = fila.Licencia;
    c.NombreTTS = fila.Voz;
    c.EsEquipo = fila.Equipo.toInt() != 0;
    c.Color = platform::StringToColor(fila.Color, platform::clBlack);
    c.Abreviado = fila.Abreviado;
    c.Clase = fila.ClaseId.toInt();
    c.NombreClase = NombreClaseDe(c.Clase);
    c.Activo = true;
    registro.GrabarPiloto(c);
    return c.Id;
}

// A new entry of the race for the row's driver; its id.
int Inscribir(TDatos &datos, const TPrueba &prueba, const TFilaImportacion &fila, int pilotoId)
{
    TInscripcion e;
    e.prueba_id = prueba.prueba_id;
    e.campeonato_id = prueba.campeonato_id;
    e.piloto_id = pilotoId;
    e.dorsal = datos.SiguienteDorsal(prueba.prueba_id);
    e.transponder = fila.Tx.trimmed();
    if (e.transponder.isEmpty())
        if (const auto coche = datos.LeerCochePiloto(pilotoId))
            e.transponder = coche->Transponder;
    e.f1 = fila.F1.toInt();
    e.f2 = fila.F2.toInt();
    e.f3 = fila.F3.toInt();
    e.frecuencia = e.f1;
    if (!fila.Ranking.isEmpty())
        e.ranking = fila.Ranking.toInt();
    else if (prueba.campeonato_id > 0)
        e.ranking = datos.RankingUltimaPrueba(prueba.campeonato_id, pilotoId);
    e.grupo_campeonato_id = datos.GrupoDePiloto(prueba.campeonato_id, pilotoId);
    e.clase = fila.ClaseId.toInt();
    e.claseNombre = NombreClaseDe(e.clase);
    e.Actualizar(datos.DB());
    return e.inscripcion_id;
}

}  // namespace

QList<QByteArray> LeerLineasDatosCSV(const QString &fichero)
{
    QByteArray bytes = platform::ReadFileBytes(fichero, MaxBytesCSV);
    QList<QByteArray> lineas = bytes.split('\n');
    if (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    for (QByteArray &l : lineas)
        if (l.endsWith('\r'))
            l.chop(1);
    if (lineas.isEmpty())
        throw platform::FileError(Translate("El fichero está vacío"));
    lineas.removeFirst();
    return lineas;
}

QString NombreCompleto(const TFilaImportacion &fila)
{
    return QString(fila.Nombre + QLatin1Char(' ') + fila.Apellidos).trimmed();
}

std::vector<TCandidatoImportacion> BuscarCandidatos(const QSqlDatabase &db, const TFilaImportacion &fila, bool porNombre,
                                                    const QString &texto, const QList<int> &asignados)
{
    QStringList condiciones;
    platform::SqlBindings valores;
    auto porTexto = [&](const QString &t) {
        const QString marca = QStringLiteral(":n%1").arg(valores.size());
        condiciones << QStringLiteral("(nombre GLOB ") + marca + QStringLiteral(" OR nick GLOB ") + marca + QLatin1Char(')');
        valores.append({marca, QString(QLatin1Char('*') + PatronSinAcentos(t) + QLatin1Char('*'))});
    };
    QString where;
    if (porNombre) {
        if (!texto.isEmpty())
            porTexto(texto);
        where = condiciones.join(QString());
    } else if (fila.Id.toInt() > 0) {
        where = QStringLiteral("piloto_id=:id");
        valores.append({QStringLiteral(":id"), fila.Id.toInt()});
    } else {
        if (fila.Tx != QLatin1String("0")) {
            condiciones << QStringLiteral("transponder=:tx");
            valores.append({kTx, fila.Tx});
        }
        if (!fila.Nombre.isEmpty())
            porTexto(fila.Nombre);
        if (!fila.Apellidos.isEmpty())
            porTexto(fila.Apellidos);
        where = condiciones.join(QStringLiteral(" OR "));
        if (!asignados.isEmpty()) {
            QStringList marcas;
            for (int i = 0; i < asignados.size(); ++i) {
                marcas << QStringLiteral(":a%1").arg(i);
                valores.append({marcas.last(), asignados[i]});
            }
            const QString fuera = QStringLiteral("NOT piloto_id IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
            where = where.isEmpty() ? fuera : QLatin1Char('(') + where + QStringLiteral(") AND ") + fuera;
        }
    }
    QString sql = QStringLiteral("SELECT piloto_id, nombre, nick, club, transponder, ranking, f1, f2, f3, iso_pais, clase FROM PILOTO");
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY nombre");
    platform::SqlQuery q(db, sql);
    q.Bind(valores).Exec();
    std::vector<TCandidatoImportacion> r;
    while (q.Next()) {
        TCandidatoImportacion c;
        c.id = q.Value(0).toInt();
        c.nombre = q.Value(1).toString();
        c.nick = q.Value(2).toString();
        c.club = q.Value(3).toString();
        c.tx = q.Value(4).toString().trimmed();
        c.ranking = q.Value(5).toInt();
        c.f1 = q.Value(6).toInt();
        c.f2 = q.Value(7).toInt();
        c.f3 = q.Value(8).toInt();
        c.pais = q.Value(9).toString();
        c.claseId = q.Value(10).toInt();
        c.clase = NombreClaseDe(c.claseId);
        r.push_back(std::move(c));
    }
    return r;
}

TResultadoImportacion ProcesarImportacion(TDatos &datos, QList<TFilaImportacion> &filas, const TPrueba *prueba,
                                          const std::function<void(int)> &progreso)
{
    TResultadoImportacion r;
    r.registros = int(filas.size());
    const QSqlDatabase db = datos.DB();
    TRegistroPilotos registro(datos);
    auto lote = std::make_unique<platform::SqlTransaction>(db);
    int enLote = 0;
    for (int i = 0; i < filas.size(); ++i) {
        if (progreso)
            progreso(i);
        TFilaImportacion &fila = filas[i];
        if (fila.Id == QLatin1String("X"))
            continue;
        const QString idAntes = fila.Id;
        try {
            platform::SqlTransaction t(db);
            int pilotoId = fila.Id.toInt();
            bool alta = false;
            if (pilotoId <= 0) {
                pilotoId = NuevoPiloto(registro, fila);
                fila.Id = QString::number(pilotoId);
                alta = true;
            }
            if (!fila.Tx.trimmed().isEmpty())
                datos.AnadirTransponderPiloto(pilotoId, fila.Tx.trimmed());
            if (!fila.Grupos.isEmpty()) {
                // A failed group statement leaves the groups as they were and the row goes on.
                try {
                    platform::SqlTransaction g(db);
                    GrabarGrupos(db, pilotoId, fila);
                    g.Commit();
                } catch (const std::exception &) {
                }
            }
            int inscripcion = 0;
            if (prueba) {
                if (datos.PilotoInscrito(prueba->prueba_id, pilotoId))
                    r.informe << FormatW(Translate("El piloto %s: %s -->  No añadido porque ya está inscrito."),
                                         {fila.Id, NombreCompleto(fila)});
                else
                    inscripcion = Inscribir(datos, *prueba, fila, pilotoId);
            }
            t.Commit();
            if (alta)
                ++r.altas;
            if (inscripcion > 0)
                ++r.inscripciones;
        } catch (const std::exception &e) {
            fila.Id = idAntes;
            r.informe << FormatW(prueba ? Translate("Excepcion al inscribir piloto %s: %s") : Translate("Excepcion al registrar piloto %s: %s"),
                                 {NombreCompleto(fila), platform::ExceptionText(e)});
        }
        if (++enLote >= FilasPorCommit) {
            lote->Commit();
            lote = std::make_unique<platform::SqlTransaction>(db);
            enLote = 0;
        }
    }
    lote->Commit();
    r.informe << QString();
    if (prueba) {
        r.informe << FormatW(Translate("Total registros: %d; Pilotos dados de alta: %d; Total Inscripciones: %d"),
                             {r.registros, r.altas, r.inscripciones});
        datos.CopiarRankingPilotos(prueba->prueba_id);
    } else {
        r.informe << FormatW(Translate("Total registros: %d; Pilotos dados de alta: %d"), {r.registros, r.altas});
    }
    return r;
}

QString LineaCSVImportacion(const TFilaImportacion &f)
{
    const QString coma(QLatin1Char(','));
    return QStringList{f.Id,
                       Entrecomillado(f.Nombre),
                       Entrecomillado(f.Apellidos),
                       Entrecomillado(f.Nick),
                       Entrecomillado(f.Club),
                       f.Tx,
                       f.Ranking,
                       f.F1,
                       Entrecomillado(f.F2),
                       f.F3,
                       Entrecomillado(f.Pais),
                       Entrecomillado(f.Licencia),
                       Entrecomillado(f.Voz),
                       Entrecomillado(f.Equipo),
                       Entrecomillado(f.Color),
                       Entrecomillado(f.Abreviado),
                       NombreClaseDe(f.ClaseId.toInt())}
        .join(coma);
}

}  // namespace manager
