// Numeric fields of the options pages.

#include "PaginaAjustes.h"

#include "ReglasOpciones.h"
#include "WidgetHelpers.h"
#include "WidgetTranslation.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

namespace timing {

namespace {

// The field (and its unit) in one row widget.
QLineEdit *CampoConUnidad(TPaginaAjustes &pagina, const QString &titulo, const QString &unidad,
                          std::function<void()> mostrar, QLineEdit *campo)
{
    auto *fila = new QWidget(&pagina);
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    campo->setParent(fila);
    campo->setMaximumWidth(90);
    platform::SoloNumeros(campo);
    h->addWidget(campo);
    if (!unidad.isEmpty()) {
        auto *l = new QLabel(fila);
        platform::Traducible(l, unidad);
        h->addWidget(l);
    }
    h->addStretch(1);
    pagina.fila(titulo, fila, std::move(mostrar));
    return campo;
}

}  // namespace

QLineEdit *TPaginaAjustes::numero(AjusteEntero &a, const QString &titulo, const QString &unidad)
{
    auto *e = new QLineEdit;
    connect(e, &QLineEdit::textChanged, e, [&a](const QString &t) { a = ValorCampo(a.seccion, a.clave, t, a.valor); });
    return CampoConUnidad(*this, titulo, unidad, [e, &a] {
        const QSignalBlocker b(e);
        e->setText(QString::number(a.valor));
    }, e);
}

namespace {

// A number kept as its text: a setting whose rule keeps the previous value takes only whole numbers; the others
// take the text as typed, converted with their fallback where they are applied.
template <typename Item>
QLineEdit *NumeroComoTexto(TPaginaAjustes &pagina, Item &a, const QString &titulo, const QString &unidad)
{
    auto *e = new QLineEdit;
    QObject::connect(e, &QLineEdit::textChanged, e, [&a](const QString &t) {
        const TRespaldoCampo *regla = RespaldoCampo(a.seccion, a.clave);
        const bool entero = !t.trimmed().isEmpty() && SoloDigitos(t.trimmed());
        if (!regla || !regla->previo || entero)
            a = t;
    });
    return CampoConUnidad(pagina, titulo, unidad, [e, &a] {
        const QSignalBlocker b(e);
        e->setText(a.valor);
    }, e);
}

}  // namespace

QLineEdit *TPaginaAjustes::numero(AjusteTexto &a, const QString &titulo, const QString &unidad)
{
    return NumeroComoTexto(*this, a, titulo, unidad);
}

QLineEdit *TPaginaAjustes::numero(AjusteNumero &a, const QString &titulo, const QString &unidad)
{
    return NumeroComoTexto(*this, a, titulo, unidad);
}

}  // namespace timing
