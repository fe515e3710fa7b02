#pragma once

// The picture shown while a program starts and, on request, as its about box: one unit for the viewer, the manager
// and the track designer, each with its own picture, size and texts. Also the program's title.

#include <QDialog>

class QLabel;

namespace viewer {

enum class VarianteSplash {
    Visor,      // 534 x 292, translated
    Gestor,     // 515 x 290, not translated, credits the TLS library
    Disenador,  // 534 x 292, not translated, its own fixed version
};

// The program's translatable name, a blank and the version text ("Kolvar Viewer 1.28.9 Build 0"). The designer's
// build has no title: empty.
QString TituloAplicacion(VarianteSplash variante);

class TSplash : public QDialog {
    Q_OBJECT
public:
    explicit TSplash(VarianteSplash variante, QWidget *parent = nullptr);

    // Shows the splash as a modal about box: the notice appears, and a click on the picture closes it.
    int MostrarAcercaDe();
    // A click on the picture: closes the box with the OK result, but only while the notice shows (the start-up
    // splash ignores clicks).
    void Image1Click();

    VarianteSplash Variante() const { return variante_; }

    QLabel *Image1;
    QLabel *lVersion;
    QLabel *lAviso;
    QLabel *lCredito = nullptr;  // the manager's only

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    VarianteSplash variante_;
};

}  // namespace viewer
