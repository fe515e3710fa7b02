#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace timing {

// What a circuit's layout file is.
enum class TipoTrazado { Ninguno, Simulador, Diseno, Imagen };

// The layout of a circuit as the replay reads it: the file, its kind and the track length in metres (0 unknown).
struct TrazadoCircuito {
    QString fichero;
    TipoTrazado tipo = TipoTrazado::Ninguno;
    double longitud = 0;
};

// The kind by the file's extension, letter case ignored: ".kts" a track simulator file, ".rcp" a design, a
// picture format Qt reads a picture; none for an empty name or any other extension.
TipoTrazado TipoDeFichero(const QString &fichero);

// The circuits table as the replay reads it; nothing until the circuits are attached.
class CircuitLayouts {
public:
    virtual ~CircuitLayouts() = default;
    // The layout of the circuit with that id; nullopt for no circuit (id 0 or below) or an unknown one.
    virtual std::optional<TrazadoCircuito> Trazado(int /*idCircuito*/) { return std::nullopt; }
};

// The picture of a design or picture layout, as the circuit's preview shows it: a design drawn without its path
// and without gaps. A null image for a track simulator file or no file; throws platform::Exception when the file
// cannot be read.
QImage ImagenTrazado(const TrazadoCircuito &trazado);

}  // namespace timing
