#pragma once

// Makes one colour of a window fully transparent: the window keeps only its pixels of other colours, through a
// window mask built from what the window draws now.

#include "VclColor.h"

class QWidget;

namespace platform {

// `color` is a Windows colour value (0x00BBGGRR). A second call replaces the first colour.
void AplicarTransparencia(QWidget *ventana, TColor color);

}  // namespace platform
