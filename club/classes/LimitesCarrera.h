#pragma once

// What one race can hold, shared by the timing program's race file and the programs that follow a race.

namespace timing {

// Cars (and TopQ entries) of one race.
inline constexpr int MaxCochesCarrera = 10000;

}  // namespace timing
