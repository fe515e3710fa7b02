#include "DesignPrint.h"

#include "FitRect.h"
#include "TMWPrintObject.h"
#include "TrackDesign.h"

#include <cmath>

namespace designer {

bool PrintTrackDesign(const TrackDesign &design, QPrinter &printer)
{
    QImage picture = design.Picture(1, false);
    TrackDesign::ConvertToPrintable(picture);
    platform::TMWPrintObject print;
    print.SetLandscape(design.Rows() < design.Columns());
    print.SetTitle(QStringLiteral("Kolvar Track Design - ") + design.FileName());
    print.Start();
    // The page in hundredths of a millimetre, so that fitting in whole units loses nothing visible.
    const QRect page(0, 0, int(std::lround(print.PaperWidth() * 100)), int(std::lround(print.PaperHeight() * 100)));
    const QRect r = FitRect(picture.rect(), page);
    print.DrawImage(r.x() / 100.0, r.y() / 100.0, r.width() / 100.0, r.height() / 100.0, picture);
    return print.Print(printer);
}

}  // namespace designer
