// Race meeting XML export and results-tree script.

#include "uPrueba.h"

#include "ManagerGlobal.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uManga.h"

#include <algorithm>

namespace manager {

namespace {

// Takes a 64-bit integer, so callers cast fractional settings themselves and flags are passed as 1
// or 0.
void XmlNum(QString &e, const char *nombre, qint64 valor) { AnadirAtributo(e, QString::fromLatin1(nombre), QString::number(valor)); }
// Takes the raw database value and leaves its conversion to text to CampoToStr, so columns of
// different types can share one call.
void XmlTxt(QString &e, const char *nombre, const QVariant &valor) { AnadirAtributo(e, QString::fromLatin1(nombre), CampoToStr(valor)); }

// The inside of a JavaScript string literal between double quotes.
QString TextoJS(const QString &texto)
{
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
        case '\\': r += QLatin1String("\\\\"); break;
        case '"': r += QLatin1String("\\\""); break;
        case '\'': r += QLatin1String("\\'"); break;
        // A raw line break would end the string literal and break the whole script, so it is
        // written as an escape.
        case '\n': r += QLatin1String("\\n"); break;
        case '\r': r += QLatin1String("\\r"); break;
        // JavaScript engines before ES2019 treat U+2028 and U+2029 as line ends inside a string
        // literal.
        case 0x2028: r += QLatin1String("\\u2028"); break;
        case 0x2029: r += QLatin1String("\\u2029"); break;
        default:
            // \x needs exactly two hex digits, hence the width of 2 and the zero fill: a tab (9)
            // becomes \x09.
            if (c.unicode() < 0x20)
                r += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
            else
                r += c;
        }
    }
    return r;
}

// F(k, v, p, caption, target)
QString LineaCarpeta(int k, const QString &v, const QString &p, const QString &titulo, const QString &destino)
{
    // The line assigns the new folder to the script variable v, which later lines name as their
    // parent p. With k = 4, v = aux1, p = foldersTree and the caption GP it starts with four
    // spaces, then aux1 = insFld(foldersTree, gFld("GP", and so on.
    return QString(k, QLatin1Char(' ')) + v + QStringLiteral(" = insFld(") + p + QStringLiteral(", gFld(\"") +
           TextoJS(titulo) + QStringLiteral("\", \"") + TextoJS(destino) + QStringLiteral("\"))");
}

// D(k, p, caption, target)
QString LineaDocumento(int k, const QString &p, const QString &titulo, const QString &destino)
{
    // Unlike a folder, a document is not assigned to a variable, so no later line can hang
    // anything below it.
    return QString(k, QLatin1Char(' ')) + QStringLiteral("insDoc(") + p + QStringLiteral(", gLnk(\"R\", \"") +
           TextoJS(titulo) + QStringLiteral("\",\"") + TextoJS(destino) + QStringLiteral("\", \"\"))");
}

// The caption goes in as markup. Callers pass stage captions, not names typed for a race, and
// TextoJS later leaves the angle brackets as they are.
QString EtapaArbol(const QString &x) { return QStringLiteral("<font color=navy><b>") + x + QStringLiteral("</b></font>"); }

// Target of the folders that have no page of their own, such as the race itself or a single heat.
const QString kDestinoArbol = QStringLiteral("javascript:parent.op()");

}  // namespace

// Appends to the caller's list, or does nothing without one. The order of the calls is the order
// of the document: the entries pull in the heats and the finals' entries pull in the finals, since
// each reader learns from its rows how many heats or finals to write.
void TPrueba::ExportarXML(QStringList *lista, const QString &nombreCampeonato, const QString &nombreClase) const
{
    if (!lista)
        return;
    QString e = QStringLiteral("<Race ");
    // The championship and class come from the parameters, not from the race's own fields, and an
    // empty one leaves its attribute out.
    if (!nombreCampeonato.isEmpty())
        AnadirAtributo(e, QStringLiteral("campeonato"), nombreCampeonato);
    if (!nombreClase.isEmpty())
        AnadirAtributo(e, QStringLiteral("class"), nombreClase);
    AnadirAtributo(e, QStringLiteral("name"), nombre);
    AnadirAtributo(e, QStringLiteral("date"), fecha.toString(QStringLiteral("yyyy-MM-dd")));
    AnadirAtributo(e, QStringLiteral("track"), circuito);
    // With formato_mangas 2 each heat of a round is run once, so 1 is written whatever
    // num_series_por_manga holds.
    XmlNum(e, "num_rounds_by_heat", formato_mangas == 2 ? 1 : num_series_por_manga);
    XmlNum(e, "num_driver_by_round", num_pilotos_series);
    XmlNum(e, "num_marshalls", num_recogecoches);
    XmlNum(e, "max_time_last_lap", tiempo_max_ultima_vuelta);
    XmlNum(e, "heat_start_mode", tipo_salida_mangas);
    // The cast cuts off the fraction: 5.0 is written as 5 and 7.5 as 7. The other durations and
    // the minimum lap time are cut the same way.
    XmlNum(e, "heat_duration", qint64(duracion_mangas));
    XmlNum(e, "time_between_drivers_in_heats", tiempo_entre_pilotos_mangas);
    XmlNum(e, "main_start_mode", tipo_salida_final);
    XmlNum(e, "main_duration", qint64(duracion_finales));
    XmlNum(e, "time_between_drivers_in_main", tiempo_entre_pilotos_finales);
    XmlNum(e, "drivers_by_main", Pilotos_acceso_directo_final);
    XmlNum(e, "drivers_qualified_to_main", Pilotos_clasificados_en_final);
    XmlNum(e, "drivers_pumped_up_sub_main", Pilotos_promocion_final);
    XmlNum(e, "drivers_pumped_up_main", Pilotos_promocion_final_final);
    XmlNum(e, "min_drivers_main", pilotos_min_final);
    XmlNum(e, "heat_qualifying_mode", tipo_clasificacion_mangas);
    XmlNum(e, "main_qualifying_mode", tipo_clasificacion_final);
    XmlNum(e, "all_main_qualify", clasificar_por_resultado ? 1 : 0);
    XmlNum(e, "min_lap_time", qint64(tiempo_minimo_vuelta));
    XmlNum(e, "heat_start_order", orden_salida_mangas);
    XmlNum(e, "heat_duration_type", tipo_duracion_mangas);
    XmlNum(e, "main_duration_type", tipo_duracion_finales);
    XmlNum(e, "training_start_mode", tipo_salida_entreno);
    XmlNum(e, "training_duration", qint64(duracion_entreno));
    XmlNum(e, "race_format", formato_carrera);
    XmlNum(e, "main_format", Formato_final ? 1 : 0);
    XmlNum(e, "heat_format", formato_mangas);
    // The opening tag is closed only here, so a new attribute has to be added to e above this
    // line.
    lista->append(e + QLatin1Char('>'));
    XMLInscripciones(*lista);
    XMLInscripcionFinales(*lista);
    lista->append(QStringLiteral("</Race>"));
}

void TPrueba::XMLInscripciones(QStringList &lista) const
{
    lista.append(QStringLiteral("<Registration>"));
    // An inner join with the driver: an entry whose driver row is missing does not appear, and its
    // heat numbers do not count towards the maxima below.
    platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT i.*, p.licencia, p.nick, p.nombre, p.club, p.iso_pais FROM "
                                                     "INSCRIPCION_PRUEBA i, PILOTO p WHERE i.piloto_id=p.piloto_id AND "
                                                     "i.prueba_id=:p ORDER BY i.dorsal"));
    q.Bind(QStringLiteral(":p"), prueba_id).Exec();
    int maxQ1 = 0, maxQ2 = 0;
    while (q.Next()) {
        // Captures the query by reference and so reads whichever row Next() last reached.
        auto v = [&q](const char *c) { return q.Value(QString::fromLatin1(c)); };
        QString e = QStringLiteral("<Driver ");
        XmlTxt(e, "License", v("licencia"));
        XmlTxt(e, "Name", v("nombre"));
        XmlTxt(e, "Driver_id", v("piloto_id"));
        XmlTxt(e, "Nick", v("nick"));
        XmlTxt(e, "Club", v("club"));
        // Trimmed here instead of going through CampoToStr, so padding in the column does not
        // reach the XML. In slot mode an entry's transponder field holds its start lane.
        AnadirAtributo(e, QStringLiteral("Transponder"), v("transponder").toString().trimmed());
        XmlTxt(e, "Frequency", v("Frecuencia"));
        XmlTxt(e, "Ranking", v("Ranking"));
        XmlTxt(e, "Country", v("iso_pais"));
        // Attribute and column names do not match one to one: Heat is Q2, StartingHeat further
        // down is Q1, and HeatDorsal is Dorsalq3. Check the column before changing either side.
        XmlTxt(e, "Heat", v("Q2"));
        XmlTxt(e, "Main", v("Final"));
        XmlTxt(e, "HeatPosition", v("posicion_manga"));
        XmlTxt(e, "MainPosition", v("posicion_final"));
        XmlTxt(e, "HeatDorsal", v("Dorsalq3"));
        XmlTxt(e, "MainDorsal", v("Dorsal_final"));
        XmlTxt(e, "Points", v("Puntos"));
        XmlTxt(e, "F1", v("F1"));
        XmlTxt(e, "F2", v("F2"));
        XmlTxt(e, "F3", v("F3"));
        XmlTxt(e, "dorsal", v("dorsal"));
        XmlTxt(e, "StartingHeat", v("Q1"));
        XmlTxt(e, "StartingHeatDorsal", v("dorsalq1"));
        XmlTxt(e, "StartingHeatPosition", v("posicion_manga_previa"));
        XmlTxt(e, "StartingGridMain", v("posicion_para_final"));
        XmlTxt(e, "StartingGrid", v("posicion_salida"));
        lista.append(e + QStringLiteral("/>"));
        // The highest heat number stands for the number of heats. A null counts as 0, and with no
        // entries both maxima stay 0 and no heat is written.
        maxQ1 = std::max(maxQ1, v("Q1").toInt());
        maxQ2 = std::max(maxQ2, v("Q2").toInt());
    }
    lista.append(QStringLiteral("</Registration>"));
    // Qn formats list their heats by Q1 and read results of kind 2; the others list them by Q2 and
    // read results of kind 0.
    if (EsFormatoQ(formato_carrera))
        XMLMangas(lista, 2, maxQ1);
    else
        XMLMangas(lista, 0, maxQ2);
}

// etapa is handed on as the kind of run whose results are read. Heats are numbered 1 to numMangas
// without gaps, so a number that no entry uses still gets its element.
void TPrueba::XMLMangas(QStringList &lista, int etapa, int numMangas) const
{
    for (int i = 1; i <= numMangas; ++i) {
        QString e = QStringLiteral("<Heat ");
        AnadirAtributo(e, QStringLiteral("id"), LetraManga(i));
        lista.append(e + QLatin1Char('>'));
        // Kind 0 writes the configured number of legs. Kind 2 writes a fixed number of rounds, 4
        // with formato_mangas 2 and 3 otherwise, whether they have been run or not; a round
        // without results comes out empty.
        if (etapa == 0)
            XMLRondas(lista, etapa, num_series_por_manga, 1, 0, i);
        else if (etapa == 2)
            XMLRondas(lista, etapa, formato_mangas == 2 ? 4 : 3, 1, 0, i);
        lista.append(QStringLiteral("</Heat>"));
    }
}

// Both ends are included, and nothing is written when ultima is below primera. The offset moves
// only the printed id, not the leg that is queried: legs 1 to 3 with an offset of 2 would be
// printed as 3, 4 and 5.
void TPrueba::XMLRondas(QStringList &lista, int tipoCarrera, int ultima, int primera, int desplazamiento, int manga) const
{
    for (int r = primera; r <= ultima; ++r) {
        QString e = QStringLiteral("<Round  ");
        XmlNum(e, "id", desplazamiento + r);
        lista.append(e + QLatin1Char('>'));
        platform::SqlQuery q = SQLResultadosSerie(tipoCarrera, manga, r);
        while (q.Next()) {
            auto v = [&q](const char *c) { return q.Value(QString::fromLatin1(c)); };
            QString f = QStringLiteral("<Qualify  ");
            XmlTxt(f, "license", v("licencia"));
            XmlTxt(f, "name", v("nombre"));
            XmlTxt(f, "club", v("club"));
            XmlTxt(f, "driver_number", v("numero_corredor"));
            XmlTxt(f, "driver_id", v("piloto_id"));
            XmlTxt(f, "position", v("posicion"));
            XmlTxt(f, "LAPS", v("numero_vueltas"));
            XmlTxt(f, "TIME", v("tiempo_total"));
            XmlTxt(f, "mean_time", v("tiempo_medio"));
            XmlTxt(f, "best_time", v("tiempo_mejor"));
            XmlTxt(f, "best_lap", v("vuelta_mejor"));
            // Any stored value other than 0 is written as 1, and a null as 0.
            XmlNum(f, "disqualified", v("descalificado").toInt() != 0 ? 1 : 0);
            lista.append(f + QStringLiteral("/>"));
        }
        lista.append(QStringLiteral("</Round>"));
    }
}

// There is one element for each INSCRIPCION_FINAL row, so a driver entered in two finals appears
// twice. The rows go by final and then by the entry's own dorsal_final, which is not the dorsal
// column written below.
void TPrueba::XMLInscripcionFinales(QStringList &lista) const
{
    lista.append(QStringLiteral("<Main_registration>"));
    platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT i.*, p.piloto_id, p.licencia, p.nombre, p.club, p.iso_pais FROM "
                                                     "INSCRIPCION_FINAL i, INSCRIPCION_PRUEBA n, PILOTO p WHERE "
                                                     "i.inscripcion_id=n.inscripcion_id AND n.piloto_id=p.piloto_id AND "
                                                     "i.prueba_id=:p ORDER BY i.final, n.dorsal_final"));
    q.Bind(QStringLiteral(":p"), prueba_id).Exec();
    int maxFinal = 0;
    while (q.Next()) {
        auto v = [&q](const char *c) { return q.Value(QString::fromLatin1(c)); };
        QString e = QStringLiteral("<Driver ");
        XmlTxt(e, "License", v("licencia"));
        XmlTxt(e, "Driver_id", v("piloto_id"));
        XmlTxt(e, "Name", v("nombre"));
        XmlTxt(e, "Club", v("club"));
        XmlTxt(e, "Main", v("final"));
        XmlTxt(e, "dorsal", v("dorsal"));
        XmlTxt(e, "Position", v("posicion"));
        XmlTxt(e, "Country", v("iso_pais"));
        lista.append(e + QStringLiteral("/>"));
        // Found while reading the rows, which saves a separate query for the number of finals;
        // without rows it stays 0 and no final is written.
        maxFinal = std::max(maxFinal, v("final").toInt());
    }
    lista.append(QStringLiteral("</Main_registration>"));
    XMLFinal(lista, maxFinal);
}

void TPrueba::XMLFinal(QStringList &lista, int numFinales) const
{
    for (int i = 1; i <= numFinales; ++i) {
        QString e = QStringLiteral("<Main ");
        AnadirAtributo(e, QStringLiteral("id"), LetraManga(i));
        lista.append(e + QLatin1Char('>'));
        // With Formato_final set, the first final has three legs and each of the others one: for
        // two finals that makes rounds 1 to 3 for A and round 1 for B.
        XMLRondas(lista, 1, i == 1 && Formato_final ? 3 : 1, 1, 0, i);
        lista.append(QStringLiteral("</Main>"));
    }
}

// Used for captions in the tree, so outside format 2 the text is translated.
QString TPrueba::NombreFinalCorto(int final) const
{
    if (formato_carrera == 2)
        return NombreFinalEscalera(final);
    return platform::Translate("Final %1").arg(LetraManga(final));
}

// Used to build the page names in the links, so outside format 2 the text is fixed: a translated
// name would make the links depend on the language.
QString TPrueba::NombreFinal(int final) const
{
    if (formato_carrera == 2)
        return NombreFinalEscalera(final);
    return QStringLiteral("Final ") + LetraManga(final);
}

// The lines form a script that runs from top to bottom and reuses a few variables, so a child must
// follow its own parent before that variable is assigned again. The page that runs it has to
// define foldersTree.
void TPrueba::ArbolResultados(QStringList &l) const
{
    l.append(LineaCarpeta(4, QStringLiteral("aux1"), QStringLiteral("foldersTree"), nombre, kDestinoArbol));
    if (hay_entrenamiento)
        ArbolEntreno(l);
    // Formats without Qn rounds get plain heats; for Qn formats formato_mangas picks the layout,
    // and a value other than 1 or 2 adds no heat section.
    if (!EsFormatoQ(formato_carrera))
        ArbolMangas(l);
    else if (formato_mangas == 1)
        ArbolRondasQ(l);
    else if (formato_mangas == 2)
        ArbolRondasQn(l);
    // Assigns aux2 again, now to the finals' folder. Both finals methods hang their lines on aux2
    // and so have to come after this one.
    l.append(LineaCarpeta(8, QStringLiteral("aux2"), QStringLiteral("aux1"), EtapaArbol(platform::Translate("Finales")),
                     nombre + QStringLiteral("/ClasificacionFinales.html")));
    if (finales_reagrupadas)
        ArbolFinalesReagrupadas(l);
    else
        ArbolFinales(l);
}

void TPrueba::ArbolEntreno(QStringList &l) const
{
    // The caption's placeholder has nothing to show: it stays empty.
    l.append(LineaCarpeta(8, QStringLiteral("aux2"), QStringLiteral("aux1"), EtapaArbol(platform::Translate("Preclasificatoria %1").arg(QString())),
                     nombre + QStringLiteral("/ClasificacionEntreno.html")));
    // Stage 0 holds the pre-qualifying heats. n is read once at the start, so the query does not
    // run again on each pass.
    for (int i = 1, n = NumMangas(0); i <= n; ++i)
        l.append(LineaDocumento(8, QStringLiteral("aux2"), platform::Translate("Manga %1").arg(LetraManga(i)),
                           nombre + QLatin1Char('/') + EspaciosAGuiones(QStringLiteral("Preclasificacion ") + LetraManga(i)) +
                               QStringLiteral(".Serie.1.html")));
}

// Hangs the stage on aux3 directly below the race, and each heat on aux4. The number passed first
// only indents the script line; the parent variable decides the level in the tree.
void TPrueba::ArbolMangas(QStringList &l) const
{
    l.append(LineaCarpeta(8, QStringLiteral("aux3"), QStringLiteral("aux1"), EtapaArbol(platform::Translate("Mangas")),
                     nombre + QStringLiteral("/ClasificacionMangas.html")));
    for (int i = 1, n = NumMangas(1); i <= n; ++i) {
        l.append(LineaCarpeta(13, QStringLiteral("aux4"), QStringLiteral("aux3"), platform::Translate("Manga %1").arg(LetraManga(i)), kDestinoArbol));
        // One page for each configured leg, whether or not it has results yet.
        for (int r = 1; r <= num_series_por_manga; ++r)
            l.append(LineaDocumento(16, QStringLiteral("aux4"), platform::Translate("Serie") + QLatin1Char(' ') + QString::number(r),
                               nombre + QLatin1Char('/') + EspaciosAGuiones(QStringLiteral("Manga ") + LetraManga(i)) +
                                   QStringLiteral(".Serie.%1.html").arg(r)));
    }
}

void TPrueba::ArbolRondasQ(QStringList &l) const
{
    l.append(LineaCarpeta(8, QStringLiteral("aux2"), QStringLiteral("aux1"), EtapaArbol(platform::Translate("Mangas")),
                     nombre + QStringLiteral("/ClasificacionMangas.html")));
    l.append(LineaCarpeta(8, QStringLiteral("aux3"), QStringLiteral("aux2"), EtapaArbol(QStringLiteral("Q1")), nombre + QStringLiteral("/Q1.html")));
    for (int i = 1, n = NumMangas(1); i <= n; ++i) {
        l.append(LineaCarpeta(12, QStringLiteral("aux4"), QStringLiteral("aux3"), platform::Translate("Manga %1").arg(LetraManga(i)), kDestinoArbol));
        // These page names carry .Preclasificacion, which keeps leg 1 of heat A in Q1 apart from
        // the Q2 page of heat A, whose name ends in .Serie.1.html.
        for (int r = 1; r <= num_series_por_manga; ++r)
            l.append(LineaDocumento(16, QStringLiteral("aux4"), platform::Translate("Serie") + QLatin1Char(' ') + QString::number(r),
                               nombre + QLatin1Char('/') + EspaciosAGuiones(QStringLiteral("Manga ") + LetraManga(i)) +
                                   QStringLiteral(".Preclasificacion.Serie.%1.html").arg(r)));
    }
    // aux3 now stands for Q2, so the heats that follow hang below it and no longer below Q1.
    l.append(LineaCarpeta(8, QStringLiteral("aux3"), QStringLiteral("aux2"), EtapaArbol(QStringLiteral("Q2")), nombre + QStringLiteral("/Q2.html")));
    for (int i = 1, n = NumMangas(2); i <= n; ++i) {
        l.append(LineaCarpeta(13, QStringLiteral("aux4"), QStringLiteral("aux3"), platform::Translate("Manga %1").arg(LetraManga(i)), kDestinoArbol));
        // Q2 is a single run whose caption counts on from the Q1 legs, while its page keeps its
        // own leg number: with three legs in Q1 the caption shows 4 and the link ends in
        // .Serie.1.html.
        l.append(LineaDocumento(16, QStringLiteral("aux4"),
                           platform::Translate("Serie") + QLatin1Char(' ') + QString::number(num_series_por_manga + 1),
                           nombre + QLatin1Char('/') + EspaciosAGuiones(QStringLiteral("Manga ") + LetraManga(i)) +
                               QStringLiteral(".Serie.1.html")));
    }
}

void TPrueba::ArbolRondasQn(QStringList &l) const
{
    l.append(LineaCarpeta(8, QStringLiteral("aux2"), QStringLiteral("aux1"), EtapaArbol(platform::Translate("Mangas")),
                     nombre + QStringLiteral("/ClasificacionMangas.html")));
    // Rounds are listed up to the last one with a stored result, so the tree grows as the meeting
    // goes on.
    for (int n = 1, rondas = MaxRondaQ(); n <= rondas; ++n) {
        l.append(LineaCarpeta(8, QStringLiteral("aux3"), QStringLiteral("aux2"), EtapaArbol(QStringLiteral("Q%1").arg(n)),
                         nombre + QStringLiteral("/Q%1.html").arg(n)));
        // The round number is also the stage index, so each round asks for its own number of
        // heats. A heat has one page in a round, with the round as its leg: heat A of Q3 ends in
        // .Serie.3.html.
        for (int i = 1, m = NumMangas(n); i <= m; ++i)
            l.append(LineaDocumento(14, QStringLiteral("aux3"), platform::Translate("Manga %1").arg(LetraManga(i)),
                               nombre + QLatin1Char('/') + EspaciosAGuiones(QStringLiteral("Manga ") + LetraManga(i)) +
                                   QStringLiteral(".Serie.%1.html").arg(n)));
    }
}

// Groups by leg first and by final second: with three legs and two finals there are three folders
// of two pages each. The number in the folder's caption is the leg, not a final.
void TPrueba::ArbolFinalesReagrupadas(QStringList &l) const
{
    const int finales = NumFinales();
    for (int r = 1; r <= series_final; ++r) {
        l.append(LineaCarpeta(12, QStringLiteral("aux3"), QStringLiteral("aux2"), QStringLiteral("Final %1").arg(r), kDestinoArbol));
        for (int i = 1; i <= finales; ++i)
            l.append(LineaDocumento(16, QStringLiteral("aux3"), NombreFinalCorto(i),
                               nombre + QLatin1Char('/') + EspaciosAGuiones(NombreFinal(i)) + QStringLiteral(".Serie.%1.html").arg(r)));
    }
}

void TPrueba::ArbolFinales(QStringList &l) const
{
    const int finales = NumFinales();
    const int rondas = Formato_final ? 3 : series_final;
    for (int i = 1; i <= finales; ++i) {
        // A final with several legs gets a folder with a page for each leg. Otherwise its page
        // hangs directly on aux2 and its name has no .Serie part: with series_final 1 and
        // Formato_final off, each final is one such link.
        if ((i == 1 && Formato_final) || series_final > 1) {
            l.append(LineaCarpeta(12, QStringLiteral("aux3"), QStringLiteral("aux2"), NombreFinalCorto(i), kDestinoArbol));
            for (int r = 1; r <= rondas; ++r)
                l.append(LineaDocumento(16, QStringLiteral("aux3"), platform::Translate("Serie") + QLatin1Char(' ') + QString::number(r),
                                   nombre + QLatin1Char('/') + EspaciosAGuiones(NombreFinal(i)) + QStringLiteral(".Serie.%1.html").arg(r)));
        } else {
            l.append(LineaDocumento(12, QStringLiteral("aux2"), NombreFinalCorto(i),
                               nombre + QLatin1Char('/') + EspaciosAGuiones(NombreFinal(i)) + QStringLiteral(".html")));
        }
    }
}

}  // namespace manager
