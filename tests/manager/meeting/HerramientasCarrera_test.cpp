/*
 * Checks the race tools without a window: handing out transponders in turn, the text that calls
 * the marshals, and the HFAY result lines. The first two are tested as plain functions on values
 * built in the test. The other tests store a race first, then load it into ResultadosPrueba with
 * Recargar, which must come after the inserts for them to be seen.
 */
#include "ModeloCarreraTestSupport.h"
#include "ResultadosPrueba.h"
#include "uReservaTransponders.h"

namespace {

using manager::TReservaTranspondersQuinx;

TEST(TranspondersPorOrden, DetectorNumbersOrClubCodesInTurn)
{
    TReservaTranspondersQuinx todos;
    for (int n = 1; n <= TReservaTranspondersQuinx::Maximo; ++n)
        todos.Habilitar(n, true);
    TReservaTranspondersQuinx pocos;
    // Numbers start out disabled, so enabling 4 and 9 leaves just these two to hand out.
    pocos.Habilitar(4, true);
    pocos.Habilitar(9, true);
    const QStringList club{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    struct Caso {
        const char *nombre;
        int n;
        const TReservaTranspondersQuinx *detector;
        QStringList esperado;
    } casos[] = {
        {"every detector number", 5, &todos, {"1", "2", "3", "4", "5"}},
        {"skips disabled numbers, empty when none is left", 3, &pocos, {"4", "9", ""}},
        {"club codes from the second, wrapping", 4, nullptr, {"Y", "Z", "X", "Y"}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(manager::TranspondersPorOrden(c.n, c.detector, club), c.esperado) << c.nombre;
    // With neither a detector nor club codes there is nothing to hand out, and the call throws
    // instead of returning empty texts.
    EXPECT_THROW(manager::TranspondersPorOrden(2, nullptr, {}), std::exception);
}

TEST(TextoLlamadaRecogecoches, NickOrNameOneALineEndingWithAFullStop)
{
    manager::TInscripcion ana, luis;
    ana.nombre = QStringLiteral("Ana Ruiz");
    ana.nick = QStringLiteral("Rayo");
    luis.nombre = QStringLiteral("Luis Gil");
    // Ana has a nick, which replaces her name; Luis has none, so his name is used. Entries are
    // joined by a comma and a line break, and the full stop comes once, at the end.
    EXPECT_EQ(manager::TextoLlamadaRecogecoches({&ana, &luis}), QStringLiteral("Rayo,\nLuis Gil."));
    EXPECT_EQ(manager::TextoLlamadaRecogecoches({&luis}), QStringLiteral("Luis Gil."));
    // An empty list gives an empty text, without a lone full stop.
    EXPECT_EQ(manager::TextoLlamadaRecogecoches({}), QString());
}

class HerramientasCarrera : public testsupport::ModeloCarrera {};

TEST_F(HerramientasCarrera, TranspondersAreStoredInHeatOrder)
{
    auto p = Prueba(QStringLiteral("Open"));
    Inscribir(p->prueba_id, Piloto(QStringLiteral("Ana")), 1, 1, 1);
    Inscribir(p->prueba_id, Piloto(QStringLiteral("Luis")), 1, 1, 2);
    for (const char *codigo : {"X", "Y", "Z"})
        platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_CLUB (transponder) VALUES (:t)"),
                          {{QStringLiteral(":t"), QString::fromLatin1(codigo)}});
    manager::ResultadosPrueba r(*datos, p->prueba_id);
    r.Recargar();
    manager::TManga &manga = *r.MangasEtapa[1][0];
    r.AsignarTranspondersPorOrden(manga);
    // The codes start at the second one, as in the club case above, so two drivers use up Y and Z,
    // and X is left over.
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p AND transponder='Y'"),
                    {{QStringLiteral(":p"), p->prueba_id}}),
              1);
    EXPECT_EQ(Count(QStringLiteral("SELECT count(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id=:p AND transponder='Z'"),
                    {{QStringLiteral(":p"), p->prueba_id}}),
              1);
}

TEST_F(HerramientasCarrera, HfayLinesDoubleInnerQuotes)
{
    auto p = Prueba(QStringLiteral("Open"));
    auto *e = Inscribir(p->prueba_id, Piloto(QStringLiteral("Ana \"Rayo\"")), 1, 1, 1);
    e->final = 1;
    e->chasis = QStringLiteral("C1");
    e->motor = QStringLiteral("M\"2");
    e->Grabar(db());
    e->InsertarFinal(db(), 1, 0, 1);
    platform::SqlExec(db(),
                      QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, posicion, "
                                     "numero_vueltas, tiempo_total) VALUES (:i, 1, 1, 1, 1, 12, 301500)"),
                      {{QStringLiteral(":i"), e->inscripcion_id}});
    manager::ResultadosPrueba r(*datos, p->prueba_id);
    r.Recargar();
    // LineasHFAY takes no argument and works on the selected node, so the finals classification
    // has to be selected first.
    r.Seleccionar(r.NodoDeLista(&r.ClasificacionFinales));
    // Text fields are quoted and a quote inside them is doubled, so M"2 becomes "M""2"; the lap
    // count stays bare. The stored 301500 is in milliseconds: 5 minutes are 300000, and the
    // remaining 1500 give 01.500. The last field is empty but keeps its quotes.
    EXPECT_EQ(r.LineasHFAY(), QStringList{QStringLiteral("\"Ana \"\"Rayo\"\"\",12,\"05:01.500\",\"Club\",\"C1\",\"M\"\"2\",\"\"")});
}

}  // namespace
