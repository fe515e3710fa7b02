// The texts made from one car: clipboard line, diagnostic line, live-results row, results-page row and the spoken
// standings text. A car with a row in the race window's list shows what that row shows.

#include "uCoche.h"

#include "RaceSettings.h"
#include "TextEscape.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uIdiomas.h"

#include <cmath>
#include <limits>

namespace timing {

namespace {

const QString Tab = QStringLiteral("\t");

// A time in the display format that suits it.
QString TiempoPantalla(double t) { return FormatearTiempo(FormatoTiempo(t), t); }

QString TiempoEnPalabras(double t)
{
    return TiempoALectura(true, true, false, t, false, IdiomaLocucion);
}

// The row's position or laps for JSON: a number as it stands, "-" (or any text that is no number) as null.
QString NumeroONulo(const QString &texto)
{
    bool ok = false;
    texto.trimmed().toInt(&ok);
    return ok ? texto.trimmed() : QStringLiteral("null");
}

QString TextoONulo(const QString &texto)
{
    return texto.trimmed() == QLatin1String("-") ? QStringLiteral("null")
                                                  : QLatin1Char('"') + EscaparJSON(texto) + QLatin1Char('"');
}

bool EsCheco(const TTTSlanguage *idioma)
{
    return idioma && idioma->Nombre.compare(QLatin1String("CZECH"), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString TListaCoches::JSON() const
{
    QStringList filas;
    for (const TCoche *c : *this)
        filas << c->JSON();
    return QLatin1Char('[') + filas.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString TCoche::NombreResultados() const
{
    if (!Nick.isEmpty() && Nick.compare(NombrePiloto, Qt::CaseInsensitive) != 0)
        return Nick + QStringLiteral(" (") + NombrePiloto + QLatin1Char(')');
    return NombrePiloto;
}

QString TCoche::Texto() const
{
    return manager::FormatW(QStringLiteral("%d%s%.20s%s%d%s%d%s%d%s%.9s%s%.12s%s%.9s%s%.9s%s%d"),
                            {Dorsal, Tab, Nombre, Tab, Vueltas, Tab, VueltasAjuste, Tab, Posicion, Tab,
                             FormatearTiempo(QStringLiteral("nn:ss,zzz"), UltimaVuelta), Tab,
                             FormatearTiempo(QStringLiteral("hh:nn:ss,zzz"), TotalTiempo), Tab,
                             FormatearTiempo(QStringLiteral("nn:ss,zzz"), TiempoMejor), Tab,
                             FormatearTiempo(QStringLiteral("nn:ss,zzz"), TiempoMedio), Tab, ContadorStopGo});
}

QString TCoche::Volcar(bool conNombre) const
{
    const auto corto = [](double t) { return FormatearTiempo(QStringLiteral("nn:ss.zzz"), t); };
    // A historical result not loaded yet (or none) holds the largest count: the line shows "-", not the sentinel.
    const auto resultado = [&corto](int vueltas, double t) {
        return vueltas == std::numeric_limits<int>::max() ? QStringLiteral("-")
                                                           : QString::number(vueltas) + QStringLiteral("L/") + corto(t);
    };
    const QString texto = manager::FormatW(
        platform::Translate("Num: %.02d; Tx: [%s]; Pos: %0.2d; Laps: %0.2d; Adj.: %0.2d; ; Total: %s; Best: %s "
                            "(v %.02d); Last: %s; Stop&Go: %d; Pace: %dL/%s; Best result: %s; Best Pace: "
                            "%s;Best lap record: %s; LapRecordPeriod: %s; Class: %s; "),
        {Dorsal, Transponder, Posicion, Vueltas, VueltasAjuste,
         FormatearTiempo(QStringLiteral("hh:nn:ss.zzz"), TotalTiempo), corto(TiempoMejor), VueltaMejor,
         corto(UltimaVuelta), ContadorStopGo, VueltasEstimadas, corto(TiempoEstimado),
         resultado(MejorResultadoVueltas, MejorResultadoTiempo), resultado(MejorEstimacionVueltas, MejorEstimacionTiempo),
         corto(MejorPersonal), corto(MejorPeriodo), NombreClase});
    return conNombre ? Nombre + QStringLiteral("; ") + texto : texto;
}

QString TCoche::JSON() const
{
    if (ItemLista) {
        const auto col = [this](ColumnaCoche c) { return EscaparJSON(ItemLista->Texto(c)); };
        return manager::FormatW(
            QStringLiteral("{\"id\": %d, \"pos\":%s,\"nick\":\"%s\",\"laps\":%s,\"time\":\"%s\",\"int\":\"%s\","
                           "\"gap\":\"%s\",\"best\":\"%s\",\"avg\":\"%s\",\"last\":\"%s\",\"pace\":\"%s\","
                           "\"off\": %d, \"stopped\": %d, \"class\": \"%s\", \"startPos\": %d}"),
            {IdPiloto, NumeroONulo(ItemLista->Texto(ColumnaCoche::Pos)), col(ColumnaCoche::Piloto),
             TextoONulo(ItemLista->Texto(ColumnaCoche::Vueltas)), col(ColumnaCoche::Total),
             col(ColumnaCoche::Intervalo), col(ColumnaCoche::Gap), col(ColumnaCoche::Mejor), col(ColumnaCoche::Media),
             col(ColumnaCoche::Ultima), col(ColumnaCoche::Est), int(Finalizado), int(Parado()),
             EscaparJSON(NombreClase), PosicionSalida});
    }
    return manager::FormatW(
        QStringLiteral("{\"id\": %d, \"pos\":%d,\"nick\":\"%s\",\"laps\":\"%d\",\"time\":\"%s\",\"int\":\"%s\","
                       "\"gap\":\"%s\",\"best\":\"%s (%d)\",\"avg\": \"%s\",\"last\": \"%s\",\"pace\":\"%d - %s\", "
                       "\"off\": %d, \"stopped\": 0, \"class\": \"%s\", \"startPos\": %d}"),
        {IdPiloto, Posicion, EscaparJSON(NombreResultados()), NumVueltas(), TiempoPantalla(TotalTiempo),
         EscaparJSON(DiferenciaAnterior), EscaparJSON(DiferenciaLider), TiempoPantalla(TiempoMejor), VueltaMejor,
         TiempoPantalla(TiempoMedio), TiempoPantalla(UltimaVuelta), VueltasEstimadas, TiempoPantalla(TiempoEstimado),
         int(Finalizado), EscaparJSON(NombreClase), PosicionSalida});
}

QString TCoche::FilaHTML(const QString &estiloFila) const
{
    if (ItemLista) {
        const auto col = [this](ColumnaCoche c) { return EscaparHTML(ItemLista->Texto(c)); };
        return manager::FormatW(
                   QStringLiteral("<tr class=\"%s\"><td align=right>%s</td><td>%s</td><td align=center>%s</td>"
                                  "<td align=center>%s</td><td align=center>%s</td><td align=center>%s</td>"
                                  "<td align=center>%s</td><td align=center>%s</td><td align=center>%s</td>"
                                  "<td align=center>%s</td></tr>"),
                   {EscaparHTML(estiloFila), col(ColumnaCoche::Pos), col(ColumnaCoche::Piloto),
                    col(ColumnaCoche::Vueltas), col(ColumnaCoche::Total), col(ColumnaCoche::Intervalo),
                    col(ColumnaCoche::Gap), col(ColumnaCoche::Mejor), col(ColumnaCoche::Media),
                    col(ColumnaCoche::Ultima), EscaparHTML(NombreClase)}) +
               QLatin1Char('\n');
    }
    return manager::FormatW(
               QStringLiteral("<tr class=\"%s\"><td align=right>%d</td><td>%s</td><td align=center>%d</td>"
                              "<td align=center>%s</td><td align=center>%s</td><td align=center>%s</td>"
                              "<td align=center>%s (%d)</td><td align=center>%s</td><td align=center>%s</td>"
                              "<td>%s</td></tr>"),
               {EscaparHTML(estiloFila), Posicion, EscaparHTML(NombreResultados()), NumVueltas(),
                TiempoPantalla(TotalTiempo), EscaparHTML(DiferenciaAnterior), EscaparHTML(DiferenciaLider),
                TiempoPantalla(TiempoMejor), VueltaMejor, TiempoPantalla(TiempoMedio), TiempoPantalla(UltimaVuelta),
                EscaparHTML(NombreClase)}) +
           QLatin1Char('\n');
}

QString TCoche::TextoLocucion(int contenido, bool conPosicion, bool conTiempo, int tipo, bool tiempoCorto) const
{
    const TTTSlanguage *idioma = IdiomaLocucion;
    if (Posicion == 1)
        tipo = 0;  // the leader always gets the content phrase
    QString posicion;
    if (tipo != 3 && conPosicion)
        posicion = idioma ? manager::FormatW(QStringLiteral("%s %d"), {idioma->posicion(), Posicion})
                          : manager::FormatW(platform::Translate("Puesto %d:"), {Posicion});

    QString frase;
    switch (tipo) {
    case 0:
        if (contenido == 0) {
            const int n = NumVueltas();
            if (idioma) {
                QString palabra = n == 1 ? idioma->vuelta() : idioma->vueltas();
                if (EsCheco(idioma) && n >= 2 && n <= 4)
                    palabra = QStringLiteral("kola");
                frase = manager::FormatW(QStringLiteral("%s, %d %s"), {NombreLocucion(), n, palabra});
            } else {
                frase = manager::FormatW(platform::Translate("%s, %d vueltas"), {NombreLocucion(), n});
            }
            if (n > 0 && conTiempo) {
                // A short time speaks only the seconds and milliseconds of the total.
                const double total = tiempoCorto ? std::fmod(TotalTiempo, 60.0 / 86400.0) : TotalTiempo;
                frase += QLatin1Char(' ') + (idioma ? idioma->en() : platform::Translate("en")) + QLatin1Char(' ') +
                         TiempoEnPalabras(total);
            }
        } else if (contenido == 1) {
            frase = idioma ? manager::FormatW(QStringLiteral("%s, %s: %s"),
                                              {NombreLocucion(), idioma->MejorTiempo(), TiempoEnPalabras(TiempoMejor)})
                           : manager::FormatW(platform::Translate("%s, mejor tiempo: %s"),
                                              {NombreLocucion(), TiempoEnPalabras(TiempoMejor)});
        }
        break;
    case 1:
        frase = manager::FormatW(PlantillaDiferencia, {NombreLocucion(), LecturaDiferenciaAnterior});
        break;
    case 2:
        frase = manager::FormatW(PlantillaDiferencia, {NombreLocucion(), LecturaDiferenciaLider});
        break;
    case 3:
        frase = contenido != 0
                    ? manager::FormatW(QStringLiteral("%s, %s"), {NombreLocucion(), TiempoEnPalabras(TiempoMejor)})
                    : manager::FormatW(QStringLiteral("%s, %d"), {NombreLocucion(), NumVueltas()});
        break;
    default:
        break;
    }
    if (posicion.isEmpty())
        return frase;
    return frase.isEmpty() ? posicion : posicion + QLatin1Char(' ') + frase;
}

}  // namespace timing
