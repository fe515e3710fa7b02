#pragma once

// The printer and print logo of the printing tab: the installed printers with the PDF entry, the logo file with
// its preview and the printer set-up dialog.

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace timing {

class TPaginaAjustes;
struct TAjustes;

class TPaginaImpresion : public QObject {
    Q_OBJECT
public:
    TPaginaImpresion(TAjustes &edicion, TPaginaAjustes *p, QObject *parent = nullptr);

    // The installed printers and the system's default one (default: the system's) and the picture dialog
    // (empty: cancelled).
    std::function<QStringList()> Impresoras;
    std::function<QString()> PorDefecto;
    std::function<QString(const QString &actual)> ElegirLogo;

    // The printers listed, "PDF file" always among them, and the configured one selected; with none configured,
    // the one printing goes to.
    void CargarImpresoras(const QString &impresora);
    // The listed entries named again in the language shown (the box can be typed in, so no switch reaches it).
    void RotularImpresoras();
    // The logo file shown (the stock logo when none is set) with its preview.
    void AplicarLogoImpresion(const QString &logo);
    void ComboImpresorasChange(int indice);
    void BtnLogoPrintClick();
    void AjustesClick();
    static QString ImpresoraPorDefecto();

    QLineEdit *ELogoprint = nullptr;
    QPushButton *BtnLogoPrint = nullptr;
    QLabel *ImgLogoPrint = nullptr;
    QComboBox *ComboImpresoras = nullptr;
    QPushButton *TntSpeedButton13 = nullptr;

private:
    TAjustes &a_;
};

}  // namespace timing
