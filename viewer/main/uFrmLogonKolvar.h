#pragma once

// Asks for the user and password that the timing program lets viewers in with (its options' remote viewers page),
// when it refused the stored pair or from the tools menu. "Aceptar" keeps them in "miradex.ini", the password
// scrambled as the rest of the pair's settings are.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer {

struct AjustesConexion;

class TfrmLogonKolvar : public QDialog {
    Q_OBJECT
public:
    // `motivo`: why it is asked (the refusal), shown above the fields; empty shows nothing.
    TfrmLogonKolvar(const AjustesConexion &actual, const QString &motivo, QWidget *parent = nullptr);

    QString Usuario() const;
    QString Password() const;
    // On "Aceptar": the pair typed, stored in the settings file; a file that cannot be written is said in a box and
    // the pair is still used for this connection.
    bool Pedir(const QString &ficheroMiradex, AjustesConexion &logon);

    QLabel *lMotivo;
    QLineEdit *EUsuario;
    QLineEdit *EPassword;
    QPushButton *BtnAceptar;
    QPushButton *BtnCancelar;
};

}  // namespace viewer
