#pragma once

#include <QDialog>

class QButtonGroup;
class QLineEdit;
class QPlainTextEdit;

namespace timing {

class TCoche;

// The stop-and-go penalty of a car: its reason and a comment.
class TFrmStopNGo : public QDialog {
    Q_OBJECT
public:
    static constexpr int Aceptar = 1;
    static constexpr int Cancelar = 2;
    // Reasons of `rgMotivo`, in their order; the last one is "Otros".
    static const QStringList &Motivos();

    explicit TFrmStopNGo(QWidget *parent = nullptr);
    ~TFrmStopNGo() override;

    // Shows the dialog for the car: no reason chosen, no comment. Returns the button's result.
    int Preguntar(const TCoche &coche);
    void Preparar(const TCoche &coche);
    // The penalty text once the dialog closed.
    QString TextoMotivo() const;
    // The penalty text of a reason (its index, -1 for none) and a comment.
    static QString TextoMotivo(int motivo, const QString &comentario);

    void SeleccionarMotivo(int motivo);

    QLineEdit *ENumero = nullptr;
    QLineEdit *EPiloto = nullptr;
    QButtonGroup *rgMotivo = nullptr;
    QPlainTextEdit *MComentario = nullptr;
    class QPushButton *Button1 = nullptr;
    class QPushButton *Button2 = nullptr;
};

inline TFrmStopNGo *FrmStopNGo = nullptr;

}  // namespace timing
