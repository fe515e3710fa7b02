#include "uFrmLogDetails.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace timing {

bool DrawsMonospaced(const QFont &font)
{
    // Qt's own flag misses families that fontconfig does not mark as mono (a few wide symbols are enough), though
    // they draw letters, digits and the log's separators at one advance.
    if (QFontInfo(font).fixedPitch())
        return true;
    const QFontMetrics m(font);
    const int ancho = m.horizontalAdvance(QLatin1Char('i'));
    for (const char c : {'W', 'M', '0', '1', '.', ':', ' '})
        if (m.horizontalAdvance(QLatin1Char(c)) != ancho)
            return false;
    return ancho > 0;
}

QFont FixedPitchFont(const QString &family, int pixelSize)
{
    const auto fuente = [pixelSize](const QString &familia) {
        QFont f(familia);
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        f.setPixelSize(pixelSize);
        // The family that draws it, so that a later lookup cannot land elsewhere.
        f.setFamily(QFontInfo(f).family());
        return f;
    };
    const QFont nombrada = fuente(family);
    if (nombrada.family().compare(family, Qt::CaseInsensitive) == 0 && DrawsMonospaced(nombrada))
        return nombrada;
    // A missing family is replaced by whatever fontconfig likes, often a proportional one: take the desktop's fixed
    // font, fontconfig's "monospace", else any family that the font database knows as fixed.
    QStringList candidatas{QFontDatabase::systemFont(QFontDatabase::FixedFont).family(), QStringLiteral("monospace")};
    for (const QString &f : QFontDatabase::families())
        if (QFontDatabase::isFixedPitch(f))
            candidatas << f;
    for (const QString &c : candidatas) {
        const QFont f = fuente(c);
        if (DrawsMonospaced(f))
            return f;
    }
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(pixelSize);
    return f;
}

QPoint PosicionEnCursor(const QPoint &cursor, const QSize &size, const QRect &pantalla)
{
    const int alto = pantalla.y() + pantalla.height() - size.height();
    return {cursor.x(), std::min(cursor.y(), alto)};
}

TFrmLogDetails::TFrmLogDetails(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmLogDetails"));
    resize(600, 200);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Lines = new QPlainTextEdit(this);
    Lines->setObjectName(QStringLiteral("Lines"));
    Lines->setFont(FixedPitchFont(QStringLiteral("Consolas"), 13));
    layout->addWidget(Lines);
}

void TFrmLogDetails::MostrarTexto(const QString &texto)
{
    Lines->setPlainText(texto);
}

}  // namespace timing
