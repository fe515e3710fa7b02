#pragma once

// Options of a classification by fast laps: how many laps count, summed or averaged, consecutive or not.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace manager {

struct TOpcionesVueltaRapida {
    int vueltas = 0;
    int metodo = 0;        // 0 "Suma", 1 "Media"
    int consecutivas = 0;  // 0 or 1
    bool operator==(const TOpcionesVueltaRapida &) const = default;
};

class TFormClasificacionVueltaRapida : public QDialog {
    Q_OBJECT
public:
    explicit TFormClasificacionVueltaRapida(QWidget *parent = nullptr);

    void SetOpciones(const TOpcionesVueltaRapida &opciones);
    void LeerOpciones(TOpcionesVueltaRapida &opciones) const;
    const TOpcionesVueltaRapida &Opciones() const { return opciones_; }

    QSpinBox *UpDown1 = nullptr;  // with its edit EVueltas
    QComboBox *CBMetodo = nullptr;
    QCheckBox *ChkConsecutivas = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;

private:
    TOpcionesVueltaRapida opciones_;
};

}  // namespace manager
