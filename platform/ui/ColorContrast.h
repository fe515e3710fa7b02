#pragma once

// Readability of text colours: the contrast ratio of two colours and a text colour nudged until it reads on its
// background.

#include "VclColor.h"

namespace platform {

// Contrast ratio of two colours (1 to 21) from their relative luminance; system colours are resolved first.
double Contraste(TColor a, TColor b);

// The text colour mixed towards white (on a dark background) or black (on a light one) just enough to reach the
// contrast `minimo` on the background; unchanged when it already does.
TColor TextoConContraste(TColor texto, TColor fondo, double minimo);

}  // namespace platform
