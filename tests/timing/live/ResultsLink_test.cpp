#include "KolvarTest.h"
#include "ResultsLink.h"
#include "uConfig.h"

using namespace timing;

namespace {

const QString Ceros = QStringLiteral("00000000000000000000000000000000");

}  // namespace

// The results page is the championship's when the race has a championship key, else the event's; a key of all
// zeros counts as none, and a race with neither has no page.
TEST(ResultsLink, ChampionshipThenEventThenNone)
{
    struct Caso {
        const char *nombre;
        QString campeonato, evento, esperado;
    };
    const Caso casos[] = {
        {"championship race", QStringLiteral("C0FFEE"), QStringLiteral("E1"),
         QStringLiteral("https://live.example/championship/C0FFEE/R42")},
        {"event race: championship key all zeros", Ceros, QStringLiteral("E1"),
         QStringLiteral("https://live.example/event/E1/R42")},
        {"event race: no championship key", QString(), QStringLiteral("E1"),
         QStringLiteral("https://live.example/event/E1/R42")},
        {"both keys all zeros", Ceros, Ceros, QString()},
        {"neither key", QString(), QString(), QString()},
    };
    for (const Caso &caso : casos) {
        TConfiguracion config;
        config.championshipGuid = caso.campeonato;
        config.eventoGuid = caso.evento;
        config.raceGuid = QStringLiteral("R42");
        EXPECT_EQ(UrlResultados(QStringLiteral("https://live.example/api"), config), caso.esperado) << caso.nombre;
    }
}
