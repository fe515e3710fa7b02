#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace timing {

// The countdown to the next run at the end of a race in automatic mode.
class TFrmSiguienteCarrera : public QDialog {
    Q_OBJECT
public:
    static constexpr int Continuar = 1;
    static constexpr int Cancelar = 2;

    // `segundos`: the pause between runs.
    explicit TFrmSiguienteCarrera(int segundos, QWidget *parent = nullptr);

    // One second gone; the dialog closes with Continuar when nothing is left.
    void Timer1Timer();
    int Segundos() const { return segundos_; }

    QLabel *lContador = nullptr;
    QPushButton *BtnRelanzar = nullptr;
    QPushButton *BtnCancelar = nullptr;
    QTimer Timer1;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void Mostrar();
    int segundos_;
};

}  // namespace timing
