#pragma once

#include <span>

namespace manager {

// One row of table `country`; null codes are nullptr.
struct CountryRow {
    const char *iso;
    const char *name;
    const char *printableName;
    const char *iso3;
    const char *numcode;
};

std::span<const CountryRow> CountryRows();

}  // namespace manager
