#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace timing {

// True when the font draws letters, digits, blanks and ".:" at one advance, so that columns of text line up.
bool DrawsMonospaced(const QFont &font);
// The font of that family when it is installed and draws monospaced, else a monospaced family of the machine.
QFont FixedPitchFont(const QString &family, int pixelSize);

// Top left corner of a window of `size` opened at the cursor: moved up so that it does not reach below the
// screen's bottom edge.
QPoint PosicionEnCursor(const QPoint &cursor, const QSize &size, const QRect &pantalla);

// One log entry shown in full.
class TFrmLogDetails : public QWidget {
    Q_OBJECT
public:
    explicit TFrmLogDetails(QWidget *parent = nullptr);

    void MostrarTexto(const QString &texto);

    QPlainTextEdit *Lines = nullptr;
};

// Created on first use by the log window.
inline TFrmLogDetails *FrmLogDetails = nullptr;

}  // namespace timing
