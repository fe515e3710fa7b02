/*
 * Sorts a circuit's layout file into a kind by its extension, and turns the kinds that can be
 * drawn into a picture. The kind is taken from the layout as given, so a wrong one sends the file
 * to the wrong reader.
 */
#include "CircuitLayout.h"

#include "Exception.h"
#include "TrackDesign.h"

#include <QFileInfo>
#include <QImageReader>

namespace timing {

namespace {

const QSize TamanoImagenDiseno(1200, 900);

}  // namespace

TipoTrazado TipoDeFichero(const QString &fichero)
{
    // Only the text after the last dot counts: "pista.v2.RCP" gives "rcp".
    const QString extension = QFileInfo(fichero).suffix().toLower();
    if (fichero.isEmpty() || extension.isEmpty())
        return TipoTrazado::Ninguno;
    if (extension == QLatin1String("kts"))
        return TipoTrazado::Simulador;
    if (extension == QLatin1String("rcp"))
        return TipoTrazado::Diseno;
    // The list depends on the Qt image plugins installed, so the same file can be a picture on one
    // machine and Ninguno on another.
    if (QImageReader::supportedImageFormats().contains(extension.toLatin1()))
        return TipoTrazado::Imagen;
    return TipoTrazado::Ninguno;
}

QImage ImagenTrazado(const TrazadoCircuito &trazado)
{
    switch (trazado.tipo) {
    case TipoTrazado::Diseno: {
        designer::TrackDesign diseno;
        diseno.LoadFromFile(trazado.fichero);
        // Fitted to a screen-sized bitmap: at 50 pixels a cell a large design would take hundreds of megabytes.
        QImage imagen(TamanoImagenDiseno, QImage::Format_ARGB32_Premultiplied);
        diseno.RenderToBitmap(imagen, false, true, 0);
        return imagen;
    }
    case TipoTrazado::Imagen: {
        QImageReader lector(trazado.fichero);
        QImage imagen = lector.read();
        if (imagen.isNull())
            throw platform::Exception(QStringLiteral("Cannot read the track picture %1: %2")
                                          .arg(trazado.fichero, lector.errorString()));
        return imagen;
    }
    default:
        return {};
    }
}

}  // namespace timing
