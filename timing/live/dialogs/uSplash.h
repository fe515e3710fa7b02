#pragma once

#include "Helpdesk.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QToolButton>
#include <functional>

namespace timing {

// The splash picture at start-up and, from the race window's information button, the about window with the
// "Extra debug" switch and the help-desk report.
class TSplash : public QDialog {
    Q_OBJECT
public:
    explicit TSplash(QWidget *parent = nullptr);

    // Colour of the window that is made transparent (Windows colour value).
    static constexpr unsigned ColorTransparente = 0x5FE100;

    // The start-up splash: the picture's pixels of ColorTransparente let what is behind show through.
    void PrepararArranque();
    // Turns the form into the about window and shows it modally.
    int MostrarInfo();
    // The about window's controls, without showing it.
    void PrepararInfo();
    bool EsVentanaInfo() const { return !lAviso->isHidden(); }

    void Image1Click();
    void ChkExtraDebugClick();
    void TntSpeedButton1Click();
    // The system information text of this computer and program.
    static QString InformeSistema();
    // The window's shape: the union of its controls.
    void AjustarRegion();

    // What the help-desk report archives; the race window sets it before showing the about window.
    std::function<TFuentesHelpdesk()> Fuentes;

    QLabel *Image1;
    QLabel *lVersion;
    QLabel *lCopyright;
    QLabel *lAviso;
    QCheckBox *ChkExtraDebug;
    QToolButton *TntSpeedButton1;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
};

}  // namespace timing
