/*
 * Checks the texts that races and events publish: the event's JSON, the race's XML and the script
 * lines of the results tree. Each test builds its records through the shared fixture, exports
 * them, and compares the outcome as raw bytes, as parsed values or as single lines. Parsing is
 * used where validity and content matter more than layout.
 */
#include "ModeloCarreraTestSupport.h"
#include "uEvento.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <nlohmann/json.hpp>

using namespace manager;

namespace {

using Publicacion = testsupport::ModeloCarrera;

// A file that cannot be opened gives an empty array, which the JSON parser further down rejects
// with an exception.
QByteArray LeerPublicado(const QString &fichero)
{
    QFile f(fichero);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The Round elements under each Main element: "A:3", "B:1".
QStringList RondasPorFinal(const QStringList &xml)
{
    // The export is a list of lines, so they are joined into one document before parsing.
    QXmlStreamReader r(xml.join(QLatin1Char('\n')));
    QStringList cuentas;
    QString final;
    int rondas = 0;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("Main")) {
            final = r.attributes().value(QLatin1String("id")).toString();
            // The count starts again at each Main, and the identifier is cleared at its end tag,
            // so a Round outside a Main is not counted.
            rondas = 0;
        } else if (r.isStartElement() && r.name() == QLatin1String("Round") && !final.isEmpty()) {
            ++rondas;
        } else if (r.isEndElement() && r.name() == QLatin1String("Main")) {
            cuentas << final + QLatin1Char(':') + QString::number(rondas);
            final.clear();
        }
    }
    // The reader's loop also ends on malformed input; only this check tells an error from the real
    // end of the document.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return cuentas;
}

}  // namespace

TEST_F(Publicacion, EventJsonMatchesTheGoldenFile)
{
    auto a = std::make_unique<TPrueba>(*datos);
    a->nombre = QStringLiteral("Turismos");
    // The identifiers are fixed by hand because a new race makes its own, which would differ from
    // the stored file on each run.
    a->guid_code = QUuid(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    a->Grabar();
    auto b = std::make_unique<TPrueba>(*datos);
    b->nombre = QStringLiteral("Fórmula \"1\"");
    b->guid_code = QUuid(QStringLiteral("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
    b->Grabar();

    TEvento e(*datos);
    e.evento_id = QUuid(QStringLiteral("{8F1C0000-1111-2222-3333-444455556666}"));
    e.nombre = QStringLiteral("Jornada \\ final");
    e.Pruebas = {{a->nombre, a->prueba_id}, {b->nombre, b->prueba_id}};
    e.ExportarJSON();
    const QString fichero = QDir(e.Carpeta()).filePath(QStringLiteral("event.json"));
    // The comparison is byte for byte, so key order, spacing, escapes and the encoding of the
    // accented letter all count.
    EXPECT_EQ(LeerPublicado(fichero), LeerPublicado(QStringLiteral(KOLVAR_TEST_FIXTURES "/event.json")));

    // A name with a TAB and a line break still gives valid JSON with the name intact; no races give [].
    e.nombre = QStringLiteral("Día\t1\nnoche");
    e.Pruebas.clear();
    e.ExportarJSON();
    const auto json = nlohmann::json::parse(LeerPublicado(fichero).toStdString());
    EXPECT_EQ(QString::fromStdString(json.at("name").get<std::string>()), e.nombre);
    EXPECT_TRUE(json.at("races").empty());
}

TEST_F(Publicacion, RaceXmlEscapesAndListsTripleARounds)
{
    auto p = Prueba(QStringLiteral("Gran Premio d'Hiver"));
    p->Formato_final = true;
    p->Grabar();
    // Drivers 0 and 1 go to final A and driver 2 to final B, with results for run 1 only. Final A
    // must still list three rounds, so its count does not come from the results, while B has one.
    for (int i = 0; i < 3; ++i) {
        TInscripcion *e = Inscribir(p->prueba_id, Piloto(QStringLiteral("P'%1").arg(i)));
        e->InsertarFinal(db(), i < 2 ? 1 : 2, 0, i + 1);
        Resultado(e->inscripcion_id, 1, i < 2 ? 1 : 2, 1, i + 1);
    }
    QStringList xml;
    p->ExportarXML(&xml, QStringLiteral("Liga"), QString());
    ASSERT_FALSE(xml.isEmpty());
    // The attributes stand in single quotes, so an apostrophe in a name has to be written as an
    // entity or it would end the value.
    EXPECT_TRUE(xml.first().startsWith(QStringLiteral("<Race  campeonato='Liga' name='Gran Premio d&apos;Hiver'")))
        << xml.first().toStdString();
    EXPECT_EQ(xml.last(), QStringLiteral("</Race>"));
    EXPECT_TRUE(xml.filter(QStringLiteral("<Qualify   license='L-P&apos;0'")).size() == 1);
    EXPECT_EQ(RondasPorFinal(xml), (QStringList{QStringLiteral("A:3"), QStringLiteral("B:1")}));

    // A race without entries: the start tag, the empty registrations and the end tag.
    auto vacia = Prueba(QStringLiteral("Vacia"));
    QStringList v;
    vacia->ExportarXML(&v, QString(), QString());
    // The start tag is left out of the comparison because it carries the race's own attributes.
    EXPECT_EQ(v.mid(1), (QStringList{QStringLiteral("<Registration>"), QStringLiteral("</Registration>"),
                                     QStringLiteral("<Main_registration>"), QStringLiteral("</Main_registration>"),
                                     QStringLiteral("</Race>")}));
}

TEST_F(Publicacion, ResultsTreeLines)
{
    auto p = Prueba(QStringLiteral("Copa Niño"));
    p->finales_reagrupadas = true;
    p->series_final = 2;
    p->Grabar();
    // One driver goes into each final, which gives the two final folders expected below.
    for (int i = 0; i < 2; ++i)
        Inscribir(p->prueba_id, Piloto(QStringLiteral("P%1").arg(i)))->InsertarFinal(db(), i + 1, 0, 1);
    QStringList arbol;
    p->ArbolResultados(arbol);
    EXPECT_EQ(arbol.first(), QStringLiteral("    aux1 = insFld(foldersTree, gFld(\"Copa Niño\", \"javascript:parent.op()\"))"));
    EXPECT_TRUE(arbol.filter(QStringLiteral("Preclasificatoria")).isEmpty());
    EXPECT_EQ(arbol.filter(QStringLiteral("gFld(\"Final ")).size(), 2);
    // The link joins the race name, the final's name with an underscore for the blank, and the run
    // number. The indentation belongs to the line, as the whole string is compared.
    EXPECT_TRUE(arbol.contains(
        QStringLiteral("                insDoc(aux3, gLnk(\"R\", \"Final B\",\"Copa Niño/Final_B.Serie.2.html\", \"\"))")))
        << arbol.join(QLatin1Char('\n')).toStdString();
}
