/*
 * Builds the rows of an options page and ties each control to its setting by reference. A control
 * method connects the edit signal to a lambda that writes the setting, then hands fila() a closure
 * that shows the setting. fila() runs that closure once and stores it in mostrar_, which Mostrar()
 * replays in the order of registration. Closures that fill a value control block its signals, so a
 * refresh does not write back. The settings have to outlive the controls, since the lambdas hold
 * only references.
 */
#include "PaginaAjustes.h"

#include "Translate.h"
#include "WidgetTranslation.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

namespace timing {

namespace {

using platform::Tr;

// textEdited fires for typing but not for setText(), so filling the field leaves the setting
// alone.
template <typename Item>
QLineEdit *LineaTexto(TPaginaAjustes &pagina, Item &a, const QString &titulo)
{
    auto *e = new QLineEdit(&pagina);
    QObject::connect(e, &QLineEdit::textEdited, e, [&a](const QString &t) { a = t; });
    pagina.fila(titulo, e, [e, &a] {
        const QSignalBlocker b(e);
        e->setText(a.valor);
    });
    return e;
}

}  // namespace

TPaginaAjustes::TPaginaAjustes(QWidget *parent) : QWidget(parent), form_(new QFormLayout(this)) {}

void TPaginaAjustes::fila(const QString &titulo, QWidget *control, std::function<void()> mostrar)
{
    if (titulo.isEmpty()) {
        form_->addRow(control);
    } else {
        auto *etiqueta = new QLabel(this);
        platform::Traducible(etiqueta, titulo);
        etiqueta->setBuddy(control);
        form_->addRow(etiqueta, control);
    }
    if (mostrar) {
        mostrar();
        mostrar_.push_back(std::move(mostrar));
    }
}

void TPaginaAjustes::juntarUltimas(int filas)
{
    filas = qMin(filas, form_->rowCount());
    if (filas < 2)
        return;
    auto *junta = new QWidget(this);
    auto *h = new QHBoxLayout(junta);
    h->setContentsMargins(0, 0, 0, 0);
    std::vector<QWidget *> widgets;
    // With 5 rows and filas = 2, primera is 3 and the loop takes row 3 twice. The joined row then
    // goes to the end, where a later call counts it as one row.
    const int primera = form_->rowCount() - filas;
    for (int i = 0; i < filas; ++i) {
        const QFormLayout::TakeRowResult fila = form_->takeRow(primera);  // the rows below move up
        for (QLayoutItem *item : {fila.labelItem, fila.fieldItem}) {
            if (!item)
                continue;
            if (QWidget *w = item->widget())
                widgets.push_back(w);
            // After takeRow() the layout item belongs to the caller. Deleting it leaves the widget
            // alive, so the control pointers held by the closures in mostrar_ stay valid.
            delete item;
        }
    }
    for (QWidget *w : widgets)
        h->addWidget(w);
    h->addStretch(1);
    form_->addRow(junta);
}

// The action runs after the closures registered before it, so one that reads controls has to be
// added after their rows.
void TPaginaAjustes::alMostrar(std::function<void()> accion)
{
    accion();
    mostrar_.push_back(std::move(accion));
}

void TPaginaAjustes::Mostrar()
{
    for (const auto &m : mostrar_)
        m();
}

void TPaginaAjustes::grupo(const QString &titulo)
{
    auto *l = new QLabel(this);
    QFont negrita = l->font();
    negrita.setBold(true);
    l->setFont(negrita);
    platform::Traducible(l, titulo);
    form_->addRow(l);
}

void TPaginaAjustes::nota(const QString &texto)
{
    auto *l = new QLabel(this);
    platform::Traducible(l, texto);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form_->addRow(l);
}

QCheckBox *TPaginaAjustes::casilla(AjusteBool &a, const QString &titulo)
{
    auto *c = new QCheckBox(this);
    platform::Traducible(c, titulo);
    // toggled also fires for setChecked(), which is why the closure below needs its blocker.
    connect(c, &QCheckBox::toggled, c, [&a](bool on) { a = on; });
    fila({}, c, [c, &a] {
        const QSignalBlocker b(c);
        c->setChecked(a.valor);
    });
    return c;
}

QLineEdit *TPaginaAjustes::texto(AjusteTexto &a, const QString &titulo) { return LineaTexto(*this, a, titulo); }
QLineEdit *TPaginaAjustes::texto(AjusteNumero &a, const QString &titulo) { return LineaTexto(*this, a, titulo); }
QLineEdit *TPaginaAjustes::texto(AjusteTextoVoz &a, const QString &titulo) { return LineaTexto(*this, a, titulo); }

QLineEdit *TPaginaAjustes::clave(AjusteTexto &a, const QString &titulo)
{
    QLineEdit *e = LineaTexto(*this, a, titulo);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

namespace {

template <typename Caja, typename Item>
Caja *CajaNumerica(TPaginaAjustes &pagina, Item &a, const QString &titulo)
{
    auto *caja = new Caja(&pagina);
    QObject::connect(caja, &Caja::valueChanged, caja, [&a](auto v) { a = v; });
    pagina.fila(titulo, caja, [caja, &a] {
        const QSignalBlocker b(caja);
        caja->setValue(a.valor);
    });
    return caja;
}

}  // namespace

QSpinBox *TPaginaAjustes::entero(AjusteEntero &a, const QString &titulo, int minimo, int maximo)
{
    QSpinBox *s = CajaNumerica<QSpinBox>(*this, a, titulo);
    s->setRange(minimo, maximo);
    // fila() has already shown the setting under the box's default range of 0 to 99. With limits 0
    // and 200, a setting of 150 appeared as 99 there, and this second setValue() brings back 150.
    s->setValue(a.valor);
    return s;
}

QDoubleSpinBox *TPaginaAjustes::decimal(AjusteFloat &a, const QString &titulo)
{
    QDoubleSpinBox *s = CajaNumerica<QDoubleSpinBox>(*this, a, titulo);
    s->setDecimals(3);
    s->setRange(-1e6, 1e6);
    // Shown again because a new box has two decimals and a minimum of 0, so a setting of 0.125 or
    // -5 appears correctly only from here on.
    s->setValue(a.valor);
    return s;
}

QLineEdit *TPaginaAjustes::hora(AjusteHora &a, const QString &titulo)
{
    auto *e = new QLineEdit(this);
    // ":" whatever the locale.
    e->setInputMask(QStringLiteral("99:99:99;_"));
    e->setMaximumWidth(90);
    // Runs at each key press. While the text does not read as a time, the setting keeps its last
    // good value and the field keeps what was typed.
    connect(e, &QLineEdit::textEdited, e, [&a](const QString &t) {
        if (const std::optional<double> dias = HoraDeTexto(t))
            a = *dias;
    });
    fila(titulo, e, [e, &a] {
        const QSignalBlocker b(e);
        e->setText(TextoDeHora(a.valor));
    });
    return e;
}

QPushButton *TPaginaAjustes::color(AjusteColor &a, const QString &titulo)
{
    auto *boton = new QPushButton(this);
    // The button shows the colour itself and its value as "#RRGGBB", never the stored name (clYellow, $00FFF7F7).
    auto mostrar = [boton, &a] {
        const QColor color = platform::ToQColor(platform::ColorToRGB(a.valor));
        // Keeps the text readable on its own colour: #000080 has lightness 64 and gets white,
        // #FFF7F7 has 251 and gets black.
        const QColor texto = color.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black);
        boton->setText(color.name().toUpper());
        boton->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(color.name(), texto.name()));
    };
    connect(boton, &QPushButton::clicked, boton, [boton, &a, mostrar] {
        const QColor elegido = QColorDialog::getColor(platform::ToQColor(platform::ColorToRGB(a.valor)), boton);
        if (!elegido.isValid())
            return;
        a = platform::FromQColor(elegido);
        mostrar();
    });
    fila(titulo, boton, mostrar);
    return boton;
}

QComboBox *TPaginaAjustes::lista(AjusteTexto &a, const QString &titulo, const QStringList &entradas)
{
    auto *c = new QComboBox(this);
    c->addItems(entradas);
    // Connected after addItems() because the first entry added to an empty combo becomes current
    // and emits this signal; connected earlier, it would overwrite the setting with the first
    // entry.
    connect(c, &QComboBox::currentIndexChanged, c, [c, &a](int i) { a = i < 0 ? QString() : c->itemText(i); });
    fila(titulo, c, [c, &a] {
        const QSignalBlocker b(c);
        // A text that is not among the entries gives -1: the combo shows no choice, and the
        // blocked signal leaves the stored text untouched.
        c->setCurrentIndex(c->findText(a.valor));
    });
    return c;
}

QComboBox *TPaginaAjustes::lista(AjusteEntero &a, const QString &titulo, const QStringList &entradas)
{
    auto *c = new QComboBox(this);
    platform::EntradasTraducibles(c, entradas);
    connect(c, &QComboBox::currentIndexChanged, c, [&a](int i) {
        if (i >= 0)
            a = i;
    });
    fila(titulo, c, [c, &a] {
        const QSignalBlocker b(c);
        // An index outside the list shows no choice but stays in the setting: with 3 entries, a 7
        // remains 7 until the user picks one.
        c->setCurrentIndex(a.valor >= 0 && a.valor < c->count() ? a.valor : -1);
    });
    return c;
}

}  // namespace timing
