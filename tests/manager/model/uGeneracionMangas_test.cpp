/*
 * Splits a race's entries into heats and checks both the objects and the stored rows that result.
 * The first tests cover the plain arithmetic, from a count and a per-heat text to heat sizes. The
 * rest use a fixture that creates entries in no heat, hands them with those sizes to
 * RepartirMangas, and compares heats, seats and race numbers in memory with INSCRIPCION_PRUEBA and
 * INSCRIPCION_MANGA. The sizes passed to a deal are computed from the length of the same list, so
 * they add up to it.
 */
#include "ModeloCarreraTestSupport.h"
#include "uGeneracionMangas.h"
#include "uManga.h"

using namespace manager;

namespace {

TEST(CapacidadesMangas, SizesDifferByOneAndTheSmallerHeatsComeFirst)
{
    // The number of heats is the entries divided by the heat size, rounded up, and the remainder
    // goes to the last heats one by one. With 13 at 6 there are 3 heats, 13 / 3 is 4 rest 1, hence
    // 4, 4, 5. No entries give no heats at all.
    struct Caso {
        int entradas;
        const char *porManga;
        std::vector<int> capacidades;
    } casos[] = {
        {13, "6", {4, 4, 5}},
        {12, "6", {6, 6}},
        {5, "8", {5}},
        {7, "2", {1, 2, 2, 2}},
        {20, "0", {6, 7, 7}},
        {9, "x", {4, 5}},
        {17, "0", {5, 6, 6}},
        {0, "6", {}},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(CapacidadesMangas(c.entradas, PilotosPorManga(QString::fromLatin1(c.porManga))), c.capacidades)
            << c.entradas << " per " << c.porManga;
}

TEST(PilotosPorManga, ZeroOrTextCountsAsEight)
{
    EXPECT_EQ(PilotosPorManga(QStringLiteral("0")), 8);
    EXPECT_EQ(PilotosPorManga(QStringLiteral("x")), 8);
    EXPECT_EQ(PilotosPorManga(QString()), 8);
    EXPECT_EQ(PilotosPorManga(QStringLiteral(" 6 ")), 6);
}

class RepartoTest : public testsupport::ModeloCarrera {
protected:
    // Entries start with heat 0 and slot 0 in stage 1, meaning not dealt yet. The transponder is
    // saved too, so that a deal in slot mode has a value to replace.
    TListaInscripciones Entradas(int prueba, int n)
    {
        TListaInscripciones l;
        for (int i = 1; i <= n; ++i) {
            auto *e = Inscribir(prueba, Piloto(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))), 1, 0, 0);
            e->transponder = QStringLiteral("T%1").arg(i);
            e->Grabar(db());
            l.append(e);
        }
        return l;
    }
    // The column goes into the SQL text because a bound parameter can stand only for a value, so
    // pass only column names written in the test itself.
    int Columna(const char *c, int inscripcion) const
    {
        return int(Count(QStringLiteral("SELECT %1 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i").arg(QString::fromLatin1(c)),
                         {{QStringLiteral(":i"), inscripcion}}));
    }
};

TEST_F(RepartoTest, ThirteenEntriesSixPerHeatDealtInListOrder)
{
    auto p = Prueba(QStringLiteral("Open"));
    TListaInscripciones l = Entradas(p->prueba_id, 13);
    std::vector<std::unique_ptr<TManga>> mangas;
    RepartirMangas(*p, l, CapacidadesMangas(13, 6), TRepartoMangas{}, mangas);
    ASSERT_EQ(mangas.size(), 3u);
    // Both arrays run by position in the list. The sizes are 4, 4, 5, so index 8 opens heat 3 and
    // its seat starts again at 1.
    const int esperadas[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3};
    const int asientos[] = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(l[i]->GetManga(1), esperadas[i]) << i;
        EXPECT_EQ(Columna("q1", l[i]->inscripcion_id), esperadas[i]) << i;
        EXPECT_EQ(Columna("dorsalq1", l[i]->inscripcion_id), asientos[i]) << i;
        // Entries without a race number get the next free one, in dealing order.
        EXPECT_EQ(Columna("dorsal", l[i]->inscripcion_id), i + 1);
    }
    // This compares pointers: the heats refer to the very entries of the list, not to copies, so
    // the list's entries must stay alive while the heats are used.
    EXPECT_EQ(mangas[0]->Inscripciones, (QList<TInscripcion *>{l[0], l[1], l[2], l[3]}));
    EXPECT_EQ(mangas[2]->capacidad, 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE clasificatoria=1 AND manga=3")), 5);
}

// The whole deal is one transaction: a write that fails part-way leaves every entry's heat as it was stored.
TEST_F(RepartoTest, ADealThatFailsPartWayStoresNoneOfIt)
{
    auto p = Prueba(QStringLiteral("Open"));
    TListaInscripciones l = Entradas(p->prueba_id, 13);
    // In list order the ninth entry is the first to get heat 3, so heats 1 and 2 can already be
    // written when the trigger fires. SQLite's ABORT undoes only the failing statement; the
    // earlier updates disappear only if the surrounding transaction is rolled back.
    platform::SqlExec(db(), QStringLiteral("CREATE TRIGGER falla BEFORE UPDATE OF q1 ON INSCRIPCION_PRUEBA WHEN NEW.q1 = 3 "
                                 "BEGIN SELECT RAISE(ABORT, 'heat 3 refused'); END"));
    const auto texto = [this](const QString &sql) { return platform::SqlScalar(db(), sql).toString(); };
    const QString antes = texto(QStringLiteral("SELECT group_concat(inscripcion_id || ':' || q1 || ':' || dorsalq1 || ':' || dorsal) "
                                               "FROM INSCRIPCION_PRUEBA"));
    const qint64 mangas = Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE manga > 0"));
    std::vector<std::unique_ptr<TManga>> repartidas;
    EXPECT_THROW(RepartirMangas(*p, l, CapacidadesMangas(13, 6), TRepartoMangas{}, repartidas), platform::SqlError);
    EXPECT_EQ(texto(QStringLiteral("SELECT group_concat(inscripcion_id || ':' || q1 || ':' || dorsalq1 || ':' || dorsal) "
                                   "FROM INSCRIPCION_PRUEBA")),
              antes);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE manga > 0")), mangas);
    // The next deal, once the fault is gone, stores every entry.
    platform::SqlExec(db(), QStringLiteral("DROP TRIGGER falla"));
    repartidas.clear();
    RepartirMangas(*p, l, CapacidadesMangas(13, 6), TRepartoMangas{}, repartidas);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE clasificatoria=1 AND manga=3")), 5);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE q1 > 0")), 13);
}

TEST_F(RepartoTest, SlotModeLanesQnStagesAndRaceNumbersKept)
{
    auto p = Prueba(QStringLiteral("Open"));
    TListaInscripciones l = Entradas(p->prueba_id, 5);
    // Entry 0 gets a race number, a heat and slot in stage 2 and a heat position first, so the
    // test can tell what the deal clears from what it keeps.
    l[0]->dorsal = 40;
    l[0]->SetManga(2, 3);
    l[0]->SetSlot(2, 2);
    l[0]->posicion_manga = 7;
    l[0]->Grabar(db());
    std::vector<std::unique_ptr<TManga>> mangas;
    TRepartoMangas r;
    r.etapa = 0;
    r.tipoCarrera = 4;
    r.formatoQ = true;
    r.modoSlot = true;
    RepartirMangas(*p, l, CapacidadesMangas(5, 3), r, mangas);
    ASSERT_EQ(mangas.size(), 2u);
    EXPECT_EQ(mangas[0]->tipo_carrera, 4);
    // Five entries at 3 make heats of 2 and 3, so the lanes run 1, 2 and then 1, 2, 3. The lane
    // replaces the transponder T1 to T5 stored before.
    const QStringList carriles = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2"),
                                  QStringLiteral("3")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(l[i]->transponder, carriles[i]) << i;
    // A Qn entry keeps only this stage's heat; its own race number stays, the others follow the highest.
    EXPECT_EQ(l[0]->GetManga(2), 0);
    EXPECT_EQ(Columna("q2", l[0]->inscripcion_id), 0);
    EXPECT_EQ(Columna("posicion_manga", l[0]->inscripcion_id), 0);
    EXPECT_EQ(Columna("dorsal", l[0]->inscripcion_id), 40);
    EXPECT_EQ(Columna("dorsal", l[1]->inscripcion_id), 41);
}

// Entries without a number take the next above the meeting's highest at the moment they are dealt: a numbered
// entry dealt before them, or one of the meeting outside the deal, moves the next number on.
TEST_F(RepartoTest, RaceNumbersFollowTheHighestAtEachEntry)
{
    struct Caso {
        const char *caso;
        std::vector<int> dorsales;  // of the entries dealt, in order; 0: none yet
        int fuera;                  // number of an entry of the meeting left out of the deal; 0: none
        std::vector<int> esperados;
    } casos[] = {
        {"none numbered", {0, 0, 0, 0}, 0, {1, 2, 3, 4}},
        {"a high number in the middle", {0, 0, 50, 0, 0}, 0, {1, 2, 50, 51, 52}},
        {"a low number after the first", {0, 7, 0, 2}, 0, {1, 7, 8, 2}},
        {"an entry outside the deal", {0, 0, 30, 0}, 12, {13, 14, 30, 31}},
    };
    // The counter runs on across the cases, so no two drivers share a name.
    int pilotos = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.caso);
        auto p = Prueba(QString::fromLatin1(c.caso));
        // The number is set on the object and not saved. A later 50 is therefore unknown to the
        // database until that entry is dealt, which is why the two before it still get 1 and 2 and
        // the next one 51.
        const auto inscribir = [&](int dorsal) {
            TInscripcion *e = Inscribir(p->prueba_id, Piloto(QStringLiteral("D%1").arg(++pilotos)), 1, 0, 0);
            e->dorsal = dorsal;
            return e;
        };
        // This entry is saved, as the deal can learn of it only from the database: a stored 12
        // makes the first number 13.
        if (c.fuera)
            inscribir(c.fuera)->Grabar(db());
        TListaInscripciones l;
        for (const int dorsal : c.dorsales)
            l.append(inscribir(dorsal));
        std::vector<std::unique_ptr<TManga>> mangas;
        RepartirMangas(*p, l, CapacidadesMangas(int(l.size()), 3), TRepartoMangas{}, mangas);
        for (int i = 0; i < int(l.size()); ++i) {
            EXPECT_EQ(l[i]->dorsal, c.esperados[size_t(i)]) << i;
            EXPECT_EQ(Columna("dorsal", l[i]->inscripcion_id), c.esperados[size_t(i)]) << i;
        }
    }
}

TEST_F(RepartoTest, NumerarDorsalesFollowsTheListAndFrequenciesGoLastHeatFirst)
{
    auto p = Prueba(QStringLiteral("Open"));
    TListaInscripciones l = Entradas(p->prueba_id, 3);
    // The swap makes list order differ from the order of creation, so the numbers show which of
    // the two is followed.
    std::swap(l[0], l[2]);
    NumerarDorsales(l, db());
    EXPECT_EQ(Columna("dorsal", l[0]->inscripcion_id), 1);
    EXPECT_EQ(Columna("dorsal", l[2]->inscripcion_id), 3);

    TManga a(*p, 0, 1), b(*p, 0, 2);
    // Both entries of heat a want 27. The one with a second choice ends on 40 and the one without
    // keeps 27. Heat b uses 27 as well, so a frequency may repeat between heats.
    l[0]->f1 = 27;
    l[0]->f2 = 40;
    l[1]->f1 = 27;
    l[2]->f1 = 27;
    a.Inscripciones << l[0] << l[1];
    b.Inscripciones << l[2];
    QList<int> mostradas;
    AsignarFrecuenciasMangas({&a, &b}, db(), [&](TInscripcion &e) { mostradas << e.inscripcion_id; });
    EXPECT_EQ(mostradas, (QList<int>{l[2]->inscripcion_id, l[0]->inscripcion_id, l[1]->inscripcion_id}));
    EXPECT_EQ(Columna("frecuencia", l[0]->inscripcion_id), 40);
    EXPECT_EQ(Columna("frecuencia", l[1]->inscripcion_id), 27);
    EXPECT_EQ(Columna("frecuencia", l[2]->inscripcion_id), 27);
}

}  // namespace
