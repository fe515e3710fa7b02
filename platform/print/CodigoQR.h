#pragma once

#include <QImage>
#include <QString>

namespace platform {

// The QR code of a text (UTF-8, byte mode, version chosen by the encoder) as a picture of one pixel per module:
// black modules black, the others white, no quiet zone. A null picture when the text is empty or too long.
QImage CodigoQR(const QString &texto);

}  // namespace platform
