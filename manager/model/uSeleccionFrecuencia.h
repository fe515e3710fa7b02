#pragma once

// The radio frequency of every entry of a heat, chosen among its own choices so that as many different frequencies
// as possible are in use.

#include <array>
#include <vector>

namespace manager {

class TManga;

class TSeleccionFrecuencia {
public:
    void SetManga(TManga *manga) { manga_ = manga; }
    // Writes each entry's chosen frequency (0 for an entry without choices); nothing without a heat. The caller
    // saves the entries.
    void Asignar();

    // The choice for entries offering (f1, f2, f3): the first assignment, in the order of a depth-first search over
    // each entry's non-zero choices, with the most distinct values (0 counting as one value); it stops at the first
    // assignment where all differ.
    static std::vector<int> Elegir(const std::vector<std::array<int, 3>> &opciones);

private:
    TManga *manga_ = nullptr;
};

}  // namespace manager
