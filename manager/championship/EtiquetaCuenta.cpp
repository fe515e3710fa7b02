#include "EtiquetaCuenta.h"

#include <QEvent>
#include <QLineEdit>

namespace manager {

TEtiquetaCuenta::TEtiquetaCuenta(QLineEdit *cuenta, Texto texto, QWidget *padre)
    : QLabel(padre), cuenta_(cuenta), texto_(std::move(texto))
{
    connect(cuenta_, &QLineEdit::textChanged, this, &TEtiquetaCuenta::Mostrar);
    Mostrar();
}

void TEtiquetaCuenta::Mostrar()
{
    // A box being typed in may hold no number yet: the form of "none" until it does.
    bool numero = false;
    const qint64 n = cuenta_->text().trimmed().toLongLong(&numero);
    setText(texto_(numero ? n : 0));
}

void TEtiquetaCuenta::changeEvent(QEvent *evento)
{
    // After the windows' own retranslation, which knows the texts but not the count.
    if (evento->type() == QEvent::LanguageChange)
        Mostrar();
    QLabel::changeEvent(evento);
}

}  // namespace manager
