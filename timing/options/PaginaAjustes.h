#pragma once

#include "uAjustesValor.h"

#include <QWidget>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QDoubleSpinBox;

namespace timing {

// A page of the options window: one row per setting, each control bound to the setting it shows. An edit
// writes the setting at once; Mostrar() shows the settings again (after they changed elsewhere).
class TPaginaAjustes : public QWidget {
    Q_OBJECT
public:
    explicit TPaginaAjustes(QWidget *parent = nullptr);

    QCheckBox *casilla(AjusteBool &a, const QString &titulo);
    QLineEdit *texto(AjusteTexto &a, const QString &titulo);
    QLineEdit *texto(AjusteNumero &a, const QString &titulo);
    QLineEdit *texto(AjusteTextoVoz &a, const QString &titulo);
    QLineEdit *clave(AjusteTexto &a, const QString &titulo);  // shown as "*"
    QSpinBox *entero(AjusteEntero &a, const QString &titulo, int minimo, int maximo);
    QDoubleSpinBox *decimal(AjusteFloat &a, const QString &titulo);
    // Whole-number fields that take digits only, with an optional unit after the field; the text becomes the
    // setting by its rule (ReglasOpciones: a fallback number, or the value it had).
    QLineEdit *numero(AjusteEntero &a, const QString &titulo, const QString &unidad = {});
    QLineEdit *numero(AjusteTexto &a, const QString &titulo, const QString &unidad = {});
    QLineEdit *numero(AjusteNumero &a, const QString &titulo, const QString &unidad = {});
    // "hh:nn:ss" behind the "99:99:99" mask; a text that is not a time leaves the setting as it was.
    QLineEdit *hora(AjusteHora &a, const QString &titulo);
    QPushButton *color(AjusteColor &a, const QString &titulo);
    // A list of fixed entries: the setting holds the entry's text (empty when none is chosen) or its index.
    QComboBox *lista(AjusteTexto &a, const QString &titulo, const QStringList &entradas);
    QComboBox *lista(AjusteEntero &a, const QString &titulo, const QStringList &entradas);
    void grupo(const QString &titulo);
    void nota(const QString &texto);
    // A row built by the caller, with what shows its setting again.
    void fila(const QString &titulo, QWidget *control, std::function<void()> mostrar = {});

    // The last `filas` rows become one row, their titles and controls side by side in order (a box with its
    // field and unit, say).
    void juntarUltimas(int filas);

    // Runs with every Mostrar() (and once now): for what follows the settings, such as enabled controls.
    void alMostrar(std::function<void()> accion);

    void Mostrar();

private:
    QFormLayout *form_;
    std::vector<std::function<void()>> mostrar_;
};

}  // namespace timing
