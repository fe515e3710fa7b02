#pragma once

// The noun after a box where a count is typed ("[3] vueltas"): its wording follows the number in the box, in the
// language shown, as a plural text of the catalogues does.

#include <QLabel>

#include <functional>

class QLineEdit;

namespace manager {

class TEtiquetaCuenta : public QLabel {
    Q_OBJECT
public:
    // `texto` gives the noun for a count (a TranslatePlural call), asked again on each change of the box and of the
    // language.
    using Texto = std::function<QString(qint64)>;
    TEtiquetaCuenta(QLineEdit *cuenta, Texto texto, QWidget *padre);

protected:
    void changeEvent(QEvent *evento) override;

private:
    void Mostrar();

    QLineEdit *cuenta_;
    Texto texto_;
};

}  // namespace manager
