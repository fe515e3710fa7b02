/*
 * Turns the race definition, its cars and the session laps held in d_ into text: an HTML page,
 * JSON, XML and CSV classifications, a line of race information and the full race JSON. Nothing
 * here sorts the cars, so the rows follow the order of config.Coches and the caller must have
 * classified them. Times arrive in days and leave either as whole milliseconds or through
 * TiempoDocumento. The formats differ in decimal separator, quoting and escaping, so each has its
 * own helpers. The config pointer must be set, while the lap list may be null.
 */
#include "ResultExports.h"

#include "TextEscape.h"
#include "Translate.h"
#include "uConfig.h"
#include "uGlobal.h"
#include "uListaVueltas.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace timing {

namespace {

constexpr std::int64_t MsPorMinuto = 60000;
constexpr std::int64_t MsPorHora = 3600000;
const QString FormatoFecha = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The driver's name; a car without a driver (an unknown transponder, "TX=1001") has only the name the list shows.
QString NombrePiloto(const TCoche &c) { return c.NombrePiloto.isEmpty() ? c.Nombre : c.NombrePiloto; }

using platform::Tr;
// Values are turned into strings first so that one arg call can take them all: it fills its
// markers in a single pass, and a "%1" inside a driver's name is left as it is.
QString N(qint64 valor) { return QString::number(valor); }
QString Ms(double t) { return N(TiempoAMs(t)); }
QString Comillas(const QString &texto) { return QLatin1Char('"') + texto + QLatin1Char('"'); }

// Gap and difference texts of the standings, with a point for the decimals.
QString Diferencia(QString texto)
{
    // Only the first comma changes, so "1,234" becomes "1.234" and a text without a comma passes
    // through untouched.
    const qsizetype coma = texto.indexOf(QLatin1Char(','));
    if (coma >= 0)
        texto[coma] = QLatin1Char('.');
    return texto;
}

// The standard deviation: three decimals under a minute, one up to an hour, whole seconds above.
QString TiempoTresDecimales(double t)
{
    // From a minute to under an hour TiempoDocumento gives nine characters, and keeping seven cuts
    // to one decimal without rounding: 75.25 s is "01:15.250" and becomes "01:15.2". The other
    // ranges already have the wanted form.
    const std::int64_t ms = std::llabs(TiempoAMs(t));
    const QString texto = TiempoDocumento(t);
    return ms >= MsPorMinuto && ms < MsPorHora ? texto.left(7) : texto;
}

// An unset date gives "N/A", so the HTML and the race JSON can be written before the race has
// ended.
QString Fecha(const QDateTime &fecha) { return fecha.isValid() ? fecha.toString(FormatoFecha) : QStringLiteral("N/A"); }

// A text that is a whole number of seconds, else the default of the setting.
QString Segundos(const QString &texto)
{
    // " 15 " gives 15 and "0" stays 0, while an empty text, "2.5" or "-3" give 10. The result is
    // digits only, so it can go into the HTML attribute unescaped.
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    return ok && valor >= 0 ? N(valor) : QStringLiteral("10");
}

QString CeldaCabecera(const QString &apertura, const char *titulo)
{
    return apertura + Tr(titulo) + QStringLiteral("</td>\n");
}

// One car's lap in the lap rows: the row is the lap number, the place is the order in which the cars completed it.
struct VueltaEnFila {
    int fila;
    int puesto;
    const TVueltaCorredor *vuelta;
};

// Groups the laps by car and gives each its place among the cars that completed the same lap
// number. The entries point into the lap list, so the result must not outlive it or be kept while
// it changes.
std::map<const TCoche *, std::vector<VueltaEnFila>> VueltasPorCoche(const TListaVueltas *vueltas)
{
    std::map<const TCoche *, std::vector<VueltaEnFila>> porCoche;
    if (!vueltas)
        return porCoche;
    // Counts, for each lap number, the cars seen so far. With laps stored as A1, B1, B2, A2, car A
    // gets places 1 and 2 and car B gets 2 and 1. This relies on the list being in order of
    // completion.
    std::map<int, int> ocupacion;
    for (const TVueltaCorredor *v : *vueltas) {
        // Laps without a car and lap 0 are left out before counting, so they take no place from
        // the others.
        if (!v->Coche || v->NumeroVuelta == 0)
            continue;
        porCoche[v->Coche].push_back({v->NumeroVuelta, ++ocupacion[v->NumeroVuelta], v});
    }
    // Places are already fixed here, so sorting by lap number cannot change them; the stable sort
    // keeps list order between equal numbers.
    for (auto &[coche, lista] : porCoche)
        std::stable_sort(lista.begin(), lista.end(),
                         [](const VueltaEnFila &a, const VueltaEnFila &b) { return a.fila < b.fila; });
    return porCoche;
}

// The race JSON writes its times and its consistency with the current decimal separator.
QString TiempoLocal(double t)
{
    // Only the last point is the decimal one. Times of an hour or more have no decimals and come
    // back unchanged.
    QString texto = TiempoDocumento(t);
    const qsizetype punto = texto.lastIndexOf(QLatin1Char('.'));
    if (punto >= 0)
        texto.replace(punto, 1, DecimalSeparator());
    return texto;
}

// With a decimal comma this gives "97,50", which is valid JSON only because the race JSON writes
// it between quotes; the JSON classification uses DosDecimales for its bare number.
QString DosDecimalesLocal(double valor) { return DosDecimales(valor).replace(QLatin1Char('.'), DecimalSeparator()); }

// Gives the lap objects joined by commas but without the enclosing brackets, which the caller
// adds. An empty list gives an empty text.
QString VueltasJSON(const std::vector<VueltaEnFila> &lista)
{
    QStringList partes;
    for (const VueltaEnFila &f : lista)
        partes << QStringLiteral("{ \"v\": \"%1\", \"p\": %2, \"t\": \"%3\", \"b\": %4 }")
                      .arg(TiempoLocal(f.vuelta->TiempoVuelta), N(f.puesto), TiempoLocal(f.vuelta->TiempoTotal),
                           N(f.vuelta->EsMejor ? 1 : 0));
    return partes.join(QLatin1Char(','));
}

}  // namespace

QString TiempoDocumento(double t)
{
    // The absolute value only chooses the format; the signed time is what gets formatted. 59.999 s
    // gives "59.999", 60 s gives "01:00.000", and from one hour on the milliseconds are dropped.
    const std::int64_t ms = std::llabs(TiempoAMs(t));
    if (ms >= MsPorHora)
        return FormatearTiempo(QStringLiteral("hh:nn:ss"), t);
    if (ms < MsPorMinuto)
        return FormatearTiempo(QStringLiteral("ss.zzz"), t);
    return FormatearTiempo(QStringLiteral("nn:ss.zzz"), t);
}

QString DosDecimales(double valor)
{
    // Infinity and NaN become "0.00", since neither is a valid JSON number. QString::number writes
    // a point whatever the locale, so the CSV columns and bare JSON numbers hold.
    return QString::number(std::isfinite(valor) ? valor : 0.0, 'f', 2);
}

QString EscaparXML(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    // Works on UTF-16 units. The two halves of a surrogate pair fall in the default case and are
    // copied in order, so characters beyond the basic plane survive.
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        switch (u) {
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '&': r += QLatin1String("&amp;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        case '\'': r += QLatin1String("&apos;"); break;
        default:
            // Control characters other than TAB, LF and CR cannot appear in an XML document at all.
            if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
                r += QChar(0xFFFD);
            else
                r += c;
        }
    }
    return r;
}

// Only doubles the quotes; the caller must put the field between quotes, or a comma in a name
// would split the column.
QString EscaparCSV(const QString &texto)
{
    QString r = texto;
    r.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return r;
}

// -------------------------------------------------------------------------------------------------------------
// HTML

QStringList ResultExports::HTMLClasificacion(bool completo) const
{
    const TConfiguracion &config = *d_.config;
    // Without cars or laps the result is an empty list, not an empty page, so callers can tell
    // that there is nothing to publish.
    if (config.Coches.isEmpty() || !d_.vueltas || d_.vueltas->Count() == 0)
        return {};
    QStringList lineas;
    // The page declares UTF-8, so the lines must be saved in that encoding. Some entries hold
    // several lines of their own.
    lineas << QStringLiteral("<html>\n<head><meta name=ProgId content=\"Kolvar.Clasification\"/><meta name=Generator "
                             "content=\"Kolvar Race Results\"/><meta http-equiv=\"Content-Type\" content=\"text/html; "
                             "charset=utf-8\" />\n<title>") +
                  EscaparHTML(TextoVersion()) + QStringLiteral(" - ") + Tr("Clasificación de carrera") +
                  QStringLiteral(" </title><link rel=\"stylesheet\" type=\"text/css\" href=\"") +
                  (completo ? EscaparHTML(d_.hojaEstiloCompleta) : QStringLiteral("kolvar.css")) +
                  QStringLiteral("\" media=\"screen\"/>");
    lineas << QStringLiteral("<meta http-equiv=\"refresh\" content=\"") + Segundos(d_.refrescoWeb) +
                  QStringLiteral("\">");

    const QString centrada = QStringLiteral("<td align=center>");
    const QString ancho70 = QStringLiteral("<td align=center width=70>");
    lineas << QStringLiteral("</head>\n<body text=\"#000066\"><h2 align=center>") + EscaparHTML(config.description) +
                  QStringLiteral("</h2>\n<table align=center border=0 cellpadding=2 cellspacing=2>"
                                 "<tr bgcolor=navy textcolor=\"white\" class=\"CabeceraClasificacion\">\n") +
                  CeldaCabecera(centrada, "Pos") + CeldaCabecera(centrada, "Piloto") +
                  CeldaCabecera(centrada, "Vueltas") + CeldaCabecera(ancho70, "Tiempo") +
                  CeldaCabecera(ancho70, "Intervalo") + CeldaCabecera(ancho70, "Gap") +
                  CeldaCabecera(QStringLiteral("<td align=center width=90>"), "Mejor (V)") +
                  CeldaCabecera(ancho70, "Media") + CeldaCabecera(ancho70, "Última") +
                  CeldaCabecera(ancho70, "Clase") + QStringLiteral("</tr>\n");

    for (qsizetype i = 0; i < config.Coches.size(); ++i) {
        const TCoche *coche = config.Coches[i];
        QString estilo = i % 2 == 0 ? QStringLiteral("FilaOn") : QStringLiteral("FilaOff");
        // The fastest lap's style replaces the alternating one; number 0 means that no car holds
        // it.
        if (d_.dorsalVueltaRapida != 0 && coche->Dorsal == d_.dorsalVueltaRapida)
            estilo = QStringLiteral("MejorVuelta");
        lineas << coche->FilaHTML(estilo);
    }
    lineas << QStringLiteral("</table><br/>\n");

    if (completo) {
        lineas << QStringLiteral("<h2 align=center>") + Tr("Clasificación por vuelta") + QStringLiteral("</h2>\n");
        if (!d_.ficheroGrafica.isEmpty()) {
            // Only the file name is used, so the image must lie in the page's own folder.
            // Percent-encoding makes "Final A.png" into "Final%20A.png", which a URL needs.
            const QString nombre = QString::fromUtf8(QUrl::toPercentEncoding(QFileInfo(d_.ficheroGrafica).fileName()));
            lineas << QStringLiteral("<table align=center border=1><tr><td>\n");
            lineas << QStringLiteral("<IMG SRC=\"./") + EscaparHTML(nombre) + QStringLiteral("\" ALIGN=\"middle\">\n");
            lineas << QStringLiteral("</td></tr></table>\n");
        }
        // This text goes in as it is, so it must already be HTML.
        if (!d_.tablaVueltasHTML.isEmpty())
            lineas << d_.tablaVueltasHTML;
        lineas << TablaFechasHTML() + QStringLiteral("<br/>");
    }
    lineas << QString() << QStringLiteral("</body></html>");
    return lineas;
}

QString ResultExports::TablaFechasHTML() const
{
    return QStringLiteral("<div align=\"center\"><table border=0><tr><th>%1</th><th>%2</th></tr><tr><td>%3</td>"
                          "<td>%4</td></tr></table></div>")
        .arg(Tr("Inicio"), Tr("Fin"), Fecha(d_.inicio), Fecha(d_.fin));
}

// -------------------------------------------------------------------------------------------------------------
// JSON, XML and CSV classifications

QStringList ResultExports::JSONClasificacion() const
{
    const QString tipo = d_.porVueltas ? QStringLiteral("laps") : QStringLiteral("seconds");
    // The duration is a lap count or seconds, and raceDurationType says which. Rounding keeps a
    // fraction of a day that falls just short from losing a second: five minutes gives 300, not
    // 299.
    const qint64 duracion = d_.porVueltas ? d_.vueltasCarrera : std::llround(d_.duracion * 86400.0);
    // The whole document is a single list entry. Its times are unquoted whole milliseconds, so
    // 12.345 s is 12345.
    return {QStringLiteral("{ \"raceName\": \"%1\", \"lapCount\": %2, \"bestLapTime\": %3, \"clock\": %4, "
                           "\"practice\": %5, \"raceDuration\": %6, \"raceDurationType\": \"%7\", "
                           "\"classification\": [%8] }")
                .arg(EscaparJSON(d_.config->description), N(d_.vueltasLider), Ms(d_.vueltaRapida), Ms(d_.reloj),
                     N(d_.entrenamiento ? 1 : 0), N(duracion), tipo, FilasJSON())};
}

QString ResultExports::FilasJSON() const
{
    QStringList filas;
    for (const TCoche *c : d_.config->Coches) {
        const QString inicio =
            QStringLiteral("{ \"pos\": %1, \"racerNumber\": \"%2\", \"racerName\": \"%3\", \"lapcount\": %4, "
                           "\"time\": %5, \"lastTime\": %6, \"gap\": \"%7\", \"diff\": \"%8\", ")
                .arg(N(c->Posicion), EscaparJSON(c->NumeroVisible()), EscaparJSON(NombrePiloto(*c)), N(c->NumVueltas()),
                     Ms(c->TotalTiempo), Ms(c->UltimaVuelta), EscaparJSON(Diferencia(c->DiferenciaLider)),
                     EscaparJSON(Diferencia(c->DiferenciaAnterior)));
        // The arg call applies only to this second literal, so the names already placed in inicio
        // are not searched for markers. Unlike the other times, stdDev is formatted text and needs
        // its quotes.
        filas << inicio + QStringLiteral("\"best\": %1, \"bestLap\": %2, \"mean\": %3, \"estLap\": %4, \"estTime\": "
                                         "%5, \"consistency\": %6, \"stdDev\": \"%7\" }")
                              .arg(Ms(c->TiempoMejor), N(c->VueltaMejor), Ms(c->TiempoMedio), N(c->VueltasEstimadas),
                                   Ms(c->TiempoEstimado), DosDecimales(c->Consistencia),
                                   TiempoTresDecimales(c->Desviacion));
    }
    return filas.join(QLatin1Char(','));
}

QStringList ResultExports::XMLClasificacion() const
{
    QStringList lineas{QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), QStringLiteral("<raceInfo>")};
    lineas << QStringLiteral("<raceName>%1</raceName><lapCount>%2</lapCount><bestLapTime>%3</bestLapTime>")
                  .arg(EscaparXML(d_.config->description), N(d_.vueltasLider), TiempoDocumento(d_.vueltaRapida));
    lineas << QStringLiteral("<classification>");
    for (const TCoche *c : d_.config->Coches) {
        // The number here and in the CSV is Numero, while the JSON classification writes the
        // escaped text of NumeroVisible.
        lineas << QStringLiteral("<racerInfo><pos>%1</pos><racerNumber>%2</racerNumber><racerName>%3</racerName>"
                                 "<lapcount>%4</lapcount>")
                      .arg(N(c->Posicion), N(c->Numero), EscaparXML(NombrePiloto(*c)), N(c->NumVueltas()));
        lineas << QStringLiteral("<time>%1</time><gap>%2</gap><diff>%3</diff><best>%4</best><bestLap>%5</bestLap>"
                                 "<mean>%6</mean><estLap>%7</estLap><estTime>%8</estTime><consistency>%9"
                                 "</consistency></racerInfo>")
                      .arg(TiempoDocumento(c->TotalTiempo), EscaparXML(Diferencia(c->DiferenciaLider)),
                           EscaparXML(Diferencia(c->DiferenciaAnterior)), TiempoDocumento(c->TiempoMejor),
                           N(c->VueltaMejor), TiempoDocumento(c->TiempoMedio), N(c->VueltasEstimadas),
                           TiempoDocumento(c->TiempoEstimado), DosDecimales(c->Consistencia));
    }
    lineas << QStringLiteral("</classification></raceInfo>");
    return lineas;
}

QStringList ResultExports::CSVClasificacion() const
{
    QStringList lineas{QStringLiteral("pos,racerNumber,racerName,lapcount,time,gap,diff,best,bestLap,mean,estLap,"
                                      "estTime,consistency")};
    for (const TCoche *c : d_.config->Coches) {
        const QString inicio = QStringLiteral("%1,%2,\"%3\",%4,")
                                   .arg(N(c->Posicion), N(c->Numero), EscaparCSV(NombrePiloto(*c)), N(c->NumVueltas()));
        // Columns must stay in the order of the header line. Times and gaps are quoted, while lap
        // counts and the consistency go bare, the latter being free of commas thanks to
        // DosDecimales.
        lineas << inicio + QStringLiteral("\"%1\",\"%2\",\"%3\",\"%4\",%5,\"%6\",%7,\"%8\",\"%9\"")
                               .arg(TiempoDocumento(c->TotalTiempo), EscaparCSV(Diferencia(c->DiferenciaLider)),
                                    EscaparCSV(Diferencia(c->DiferenciaAnterior)), TiempoDocumento(c->TiempoMejor),
                                    N(c->VueltaMejor), TiempoDocumento(c->TiempoMedio), N(c->VueltasEstimadas),
                                    TiempoDocumento(c->TiempoEstimado), DosDecimales(c->Consistencia));
    }
    return lineas;
}

QStringList ResultExports::RaceInfo() const
{
    QStringList lineas{QStringLiteral("class,event,championship,race,heat name,round")};
    if (d_.entrenamientoPorPiloto) {
        // Four empty fields, the heat name and an empty round match the six columns of the header.
        lineas << QStringLiteral(",,,,\"Free Practice\",");
        return lineas;
    }
    const TConfiguracion &c = *d_.config;
    QStringList campos;
    // The order of these pointers is the column order of the header, with the round added last as
    // a bare number. Quotes are doubled before the field is wrapped, or the outer ones would be
    // doubled too.
    for (const QString *texto : {&c.className, &c.eventName, &c.championshipName, &c.raceName, &c.heatName})
        campos << Comillas(EscaparCSV(*texto));
    lineas << campos.join(QLatin1Char(',')) + QLatin1Char(',') + N(c.leg);
    return lineas;
}

// -------------------------------------------------------------------------------------------------------------
// Race JSON

QString ResultExports::JSONCarrera() const
{
    QString texto;
    // Joins the pieces of the streaming form, so both give the same document.
    EscribirJSONCarrera([&texto](const QString &parte) { texto += parte; });
    return texto;
}

void ResultExports::EscribirJSONCarrera(const std::function<void(const QString &)> &escribir) const
{
    // The pieces are valid JSON only when joined in this order: this one leaves the classification
    // array open, the rows fill it and the last piece closes it. The callback runs synchronously,
    // before this method returns.
    escribir(QStringLiteral("{ \"name\": \"%1\", \"lapcount\": %2, \"bestlap\": \"%3\", \"start\": \"%4\", "
                            "\"finish\": \"%5\", \"grid\": [%6], \"classification\": [")
                 .arg(EscaparJSON(d_.config->description), N(d_.vueltasLider), TiempoLocal(d_.vueltaRapida),
                      Fecha(d_.inicio), Fecha(d_.fin), JSONParrilla()));
    EscribirFilasJSONCarrera(escribir);
    escribir(QStringLiteral("] }"));
}

QString ResultExports::JSONParrilla() const
{
    // Start positions 1 to the number of cars, each with the car that holds it; a position nobody holds is skipped.
    const TListaCoches &coches = d_.config->Coches;
    QStringList ids;
    // The grid lists driver ids, not car numbers, and joining the ids found leaves no stray comma
    // where a position is skipped.
    for (int posicion = 1; posicion <= coches.size(); ++posicion)
        if (const TCoche *c = coches.BuscarPorSalida(posicion))
            ids << N(c->IdPiloto);
    return ids.join(QStringLiteral(", "));
}

void ResultExports::EscribirFilasJSONCarrera(const std::function<void(const QString &)> &escribir) const
{
    // The laps are grouped once for all cars, instead of walking the whole list again for each
    // row.
    const auto porCoche = VueltasPorCoche(d_.vueltas);
    bool primera = true;
    for (const TCoche *c : d_.config->Coches) {
        // The comma goes before each row except the first, so no trailing comma is left, which
        // JSON forbids.
        if (!primera)
            escribir(QStringLiteral(","));
        primera = false;
        const auto it = porCoche.find(c);
        // Each car is passed on as one piece, so the rows need not all be in memory together. The
        // marker "%9%" leaves a percent sign after the consistency, and a car without laps gets an
        // empty array.
        escribir(QStringLiteral("{ \"pos\": %1, \"points\": 0, \"racerid\": %2, \"lapcount\": %3, \"time\": \"%4\", "
                                "\"gap\": \"%5\", \"diff\": \"%6\", \"best\": \"%7\", \"mean\": \"%8\", "
                                "\"consistency\": \"%9%\", ")
                     .arg(N(c->Posicion), N(c->IdPiloto), N(c->NumVueltas()), TiempoLocal(c->TotalTiempo),
                          EscaparJSON(Diferencia(c->DiferenciaLider)),
                          EscaparJSON(Diferencia(c->DiferenciaAnterior)), TiempoLocal(c->TiempoMejor),
                          TiempoLocal(c->TiempoMedio), DosDecimalesLocal(c->Consistencia)) +
                 QStringLiteral("\"laps\": [") + (it == porCoche.end() ? QString() : VueltasJSON(it->second)) +
                 QStringLiteral("] }"));
    }
}

QString ResultExports::JSONVueltasCoche(const TCoche &coche) const
{
    // All cars are grouped even for one, because a lap's place depends on the others. The lookup
    // compares addresses: the argument must be the very object the laps point to, as a copy finds
    // nothing and gives an empty text.
    const auto porCoche = VueltasPorCoche(d_.vueltas);
    const auto it = porCoche.find(&coche);
    return it == porCoche.end() ? QString() : VueltasJSON(it->second);
}

}  // namespace timing
