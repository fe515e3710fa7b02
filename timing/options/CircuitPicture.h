#pragma once

// The picture and length of a circuit's layout file, as the circuit forms show them.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

namespace timing {

struct DibujoCircuito {
    QImage imagen;                   // null when the file could not be read
    std::optional<double> longitud;  // metres: the racing line of a design or a track simulator file
};

using LogTrazado = std::function<void(const QString &texto, int nivel)>;

// A track simulator file (".kts") drawn fitted into `tamano` without its path, a design (".rcp") rendered fitted
// without path and gaps, any other file read as a picture. A file that cannot be read is logged (level 4) and
// gives a null picture; nothing throws.
DibujoCircuito CargarTrazadoCircuito(const QString &fichero, QSize tamano, const LogTrazado &log);

// Metres as the circuit forms show a layout's length: two decimals with the locale's separators.
QString TextoLongitud(double metros);
// A length typed or shown in the current locale (thousands separators accepted, also a plain "12.5"); nullopt
// when the text is no number.
std::optional<double> LeerLongitud(const QString &texto);

}  // namespace timing
