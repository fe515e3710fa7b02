/*
 * Loads a circuit's picture, and its length where the file holds a path, and converts lengths to
 * and from text. The simulator check comes first, then the ".rcp" extension, and anything else is
 * read as an ordinary image. Standard exceptions while loading are logged, not passed on, so
 * callers must expect a result without a picture.
 */
#include "CircuitPicture.h"

#include "Exception.h"
#include "TrackDesign.h"
#include "uCircuito.h"
#include "uTrackSimulator.h"

#include <QFileInfo>
#include <QLocale>

namespace timing {

DibujoCircuito CargarTrazadoCircuito(const QString &fichero, QSize tamano, const LogTrazado &log)
{
    DibujoCircuito r;
    const auto anotar = [&](const QString &texto) {
        if (log)
            log(texto, 4);
    };
    if (fichero.isEmpty())
        return r;
    // An invalid or empty size falls back to 400 x 300. It applies to drawn tracks only; an
    // ordinary image keeps its own size.
    const QSize tam = tamano.isValid() && !tamano.isEmpty() ? tamano : QSize(400, 300);
    if (TCircuito::EsSimulador(fichero)) {
        try {
            viewer::TTrackSimulator simulador;
            simulador.SetShowPath(false);
            simulador.LoadFromFile(fichero);
            QImage imagen(tam, QImage::Format_ARGB32_Premultiplied);
            imagen.fill(Qt::transparent);
            simulador.Draw(&imagen);
            // Assigned only after drawing, so a failure before this leaves the picture null.
            r.imagen = imagen;
            r.longitud = simulador.Path().TotalLength() / 100.0;
        } catch (const std::exception &e) {
            anotar(QStringLiteral("Error loading track \"%1\": %2").arg(fichero, platform::ExceptionText(e)));
        }
        return r;
    }
    try {
        if (fichero.endsWith(QLatin1String(".rcp"), Qt::CaseInsensitive)) {
            designer::TrackDesign diseno;
            diseno.LoadFromFile(fichero);
            QImage imagen(tam, QImage::Format_ARGB32_Premultiplied);
            diseno.RenderToBitmap(imagen, false, true, 0);
            r.imagen = imagen;
            r.longitud = diseno.Path().TotalLength() / 100.0;
        } else {
            QImage imagen(fichero);
            if (imagen.isNull())
                throw platform::Exception(QStringLiteral("Cannot read the picture %1").arg(fichero));
            // An image has no path to measure, so longitud keeps its initial value.
            r.imagen = imagen;
        }
    } catch (const std::exception &e) {
        anotar(QStringLiteral("Cannot load layout image: ") + platform::ExceptionText(e));
    }
    return r;
}

QString TextoLongitud(double metros) { return QLocale().toString(metros, 'f', 2); }

std::optional<double> LeerLongitud(const QString &texto)
{
    const QString t = texto.trimmed();
    bool ok = false;
    // The user's locale goes first because TextoLongitud writes in it. With a German locale "12,5"
    // is read here, while "12.5" fails and is read by the C locale below.
    double v = QLocale().toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

}  // namespace timing
