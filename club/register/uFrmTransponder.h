#pragma once

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace timing {

// The Vetra programming station and the free-code lookup as the transponder dialog uses them.
struct ServiciosTransponder {
    std::function<bool()> vetraActivado;
    std::function<int()> leer;           // the id read from the unit; below 1: failed
    std::function<bool(int id)> grabar;  // writes the id into the transponder on the unit
    std::function<int()> libre;          // the first free code; 0: none
};

// One transponder: code, description and class; with the Vetra lap counter it reads, programs and proposes codes.
class TFrmTransponder : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTransponder(ServiciosTransponder servicios, QWidget *parent = nullptr);

    void Editar(const QString &codigo, const QString &descripcion, int claseId);
    void BtnLeerClick();
    void BtnGrabarClick();
    void BtnLibreClick();

    QLineEdit *ETransponder = nullptr;
    QLineEdit *EDescripcion = nullptr;
    QComboBox *CBClase = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCerrar = nullptr, *BtnLeer = nullptr, *BtnGrabar = nullptr,
                *BtnLibre = nullptr;

private:
    ServiciosTransponder servicios_;
};

}  // namespace timing
