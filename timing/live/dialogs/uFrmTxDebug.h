#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace timing {

// The bytes of a frame text: each character stands for itself (one byte), except "#" followed by two hexadecimal
// digits (their byte; 0 when either is not a digit), "##" (one "#"), and a final "#" (itself).
QByteArray DecodificarTextoTrama(const QString &texto);

// The transponder debug window: simulates a passing of a typed transponder and, with -commDebug, feeds typed or
// pasted frames into the active serial decoder as if they came from the lap counter's port.
class TFrmTxDebug : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTxDebug(QWidget *parent = nullptr);

    // What the race window takes: a simulated passing, and bytes as one received chunk.
    std::function<void(const QString &transponder)> SimularDeteccion;
    std::function<void(const QByteArray &datos)> ProcesarDatosSerie;

    void DecodificarTrama(const QString &texto);
    void Button1Click();     // "&Enviar"
    void Paste1Click();      // "&Paste": the clipboard's lines become the list's rows
    void Send1Click();       // "&Send": the selected rows' frames, in list order, as one chunk
    void BtnSimCommClick();  // "Sim comm": the whole memo with no row selected, else as "&Send"

    QWidget *PanelTx = nullptr;
    QLineEdit *ETx = nullptr;
    QPushButton *Button1 = nullptr;
    QWidget *panelSimComm = nullptr;
    QPlainTextEdit *EComm = nullptr;
    QTreeWidget *LVDebugTx = nullptr;
    QPushButton *BtnSimComm = nullptr;
    QMenu *PopupMenu = nullptr;

protected:
    void changeEvent(QEvent *event) override;
};

inline TFrmTxDebug *FrmTxDebug = nullptr;

}  // namespace timing
