#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace timing {

// The splash picture at start-up; later also the about window.
class TSplash : public QWidget {
    Q_OBJECT
public:
    explicit TSplash(QWidget *parent = nullptr);

    // Colour of the window that is made transparent (Windows colour value).
    static constexpr unsigned ColorTransparente = 0x5FE100;

private:
    QLabel *Image1;
    QLabel *lVersion;
    QLabel *lAviso;
    QCheckBox *ChkExtraDebug;
};

}  // namespace timing
