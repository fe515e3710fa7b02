#include "uFrmLogDetails.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace timing {

QFont FixedPitchFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(pixelSize);
    const QFontInfo info(font);
    if (info.family().compare(family, Qt::CaseInsensitive) == 0 && info.fixedPitch())
        return font;
    QFont fallback = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fallback.setPixelSize(pixelSize);
    return fallback;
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
