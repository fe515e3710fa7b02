#pragma once

// Finals without a window: how many, how large and which classification rows fill them, for standard finals and for
// the final with two ladders of semifinals.

#include <QString>

#include <vector>

namespace manager {

// The finals' sizes as the settings page gives them.
struct TAjustesFinales {
    int porFinal = 8;    // drivers per final
    int minimo = 8;      // fewest drivers in the last final; fewer join the final above
    int directos = 8;    // drivers straight into the final (semifinal ladders)
    int promocion = 0;   // places of each semifinal kept for the drivers promoted from the one below
};

// From the texts of the settings page: drivers per final 8, straight 8 and promoted 0 when not a number; the minimum
// the drivers per final when not a number.
TAjustesFinales AjustesFinales(const QString &porFinal, const QString &minimo, const QString &directos,
                               const QString &promocion);

// A final to build: its number (1 the top final), its seats, and the classification rows (0-based) in seat order.
struct TPlanFinal {
    int numero = 0;
    int capacidad = 0;
    std::vector<int> filas;
    bool operator==(const TPlanFinal &) const = default;
};

// Standard finals of `filas` classified drivers: finals of the drivers per final from the top; a remainder below the
// minimum joins the last final, any other remainder is a final of its own. No rows, no finals. Throws with the message
// for the user when the drivers per final is not positive.
std::vector<TPlanFinal> PlanFinales(int filas, const TAjustesFinales &a);

// The final and the two ladders: the top `directos` rows make final 1; the rest alternate into ladder A (the even
// finals 2, 4, ...) and ladder B (3, 5, ...). Each ladder's semifinals keep the promoted places free, the lowest
// takes what is left; a ladder no larger than the promoted places is one semifinal of all its drivers. Throws with the
// message for the user when the drivers per final is not positive or not above the promoted places.
std::vector<TPlanFinal> PlanSemifinales(int filas, const TAjustesFinales &a);

// A line of the distribution preview: a heat or final and its drivers; an empty name is a blank line.
struct TLineaDistribucion {
    QString nombre;
    int pilotos = 0;
    bool operator==(const TLineaDistribucion &) const = default;
};

// The heats the entries would be dealt into, named A, B, ...; the same sizes the heat generation builds.
std::vector<TLineaDistribucion> DistribucionMangas(int entradas, const QString &pilotosPorManga);
// The finals they would be split into: standard finals named A, B, ..., or in the ladder format the final and each
// ladder after a blank line, its semifinals named by their level. The same finals the generation builds; throws as
// the generation does.
std::vector<TLineaDistribucion> DistribucionFinales(int entradas, const TAjustesFinales &a, bool semifinales);

}  // namespace manager
