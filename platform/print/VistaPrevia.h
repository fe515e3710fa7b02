#pragma once

// The preview window of a print job: its pages, page by page or whole, and the target to print them on (an
// installed printer or the PDF file entry, which asks for the file's name).

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

namespace platform {

class TMWPrintObject;

class TVistaPrevia : public QDialog {
    Q_OBJECT
public:
    TVistaPrevia(const TMWPrintObject &trabajo, const QStringList &destinos, QWidget *padre = nullptr);
    ~TVistaPrevia() override;

    // Prints on the chosen target; for the PDF file entry on `ficheroPdf`, or on a name asked for when it is
    // empty. False when nothing was printed (a message says why, unless the name was not given).
    bool Imprimir(const QString &ficheroPdf = {});

    QComboBox *CBImpresora = nullptr;
    QPushButton *BtnImprimir = nullptr, *BtnAnterior = nullptr, *BtnSiguiente = nullptr, *BtnCerrar = nullptr;
    QLabel *LabelPagina = nullptr;
    QPrintPreviewWidget *Vista = nullptr;

private:
    void MostrarPagina();

    const TMWPrintObject &trabajo_;
    std::unique_ptr<QPrinter> impresora_;
};

}  // namespace platform
