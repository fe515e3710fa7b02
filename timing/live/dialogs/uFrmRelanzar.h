#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace timing {

// The start question: start a new session, continue the loaded one, or leave everything as it is.
class TFrmRelanzar : public QDialog {
    Q_OBJECT
public:
    // Results of Preguntar; closing the window any other way gives 0, which also leaves everything unchanged.
    static constexpr int Cancelar = -1;
    static constexpr int Iniciar = -2;
    static constexpr int Continuar = -3;

    explicit TFrmRelanzar(QWidget *parent = nullptr);
    ~TFrmRelanzar() override;

    // Sets the dialog up for the session and shows it modally; returns the button's result.
    int Preguntar(const QString &descripcion, bool practica, bool hayDatos);
    // Sets the dialog up without showing it.
    void Preparar(const QString &descripcion, bool practica, bool hayDatos);

    // The notice above the buttons, which names them as they read.
    QString TextoAviso(bool hayDatos) const;

    QLabel *lDescripcion = nullptr;
    QLabel *lAvisoRelanzar = nullptr;
    QLabel *IWarning = nullptr;
    QPushButton *BtnCancelar = nullptr;
    QPushButton *BtnIniciar = nullptr;
    QPushButton *BtnRelanzar = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
};

inline TFrmRelanzar *FrmRelanzar = nullptr;

}  // namespace timing
