#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QPlainTextEdit;

namespace timing {

// The font of that family when it is installed and fixed-pitch, else the system's fixed-pitch font.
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
