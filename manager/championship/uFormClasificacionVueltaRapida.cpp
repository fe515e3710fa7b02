/*
 * Edits one set of fast-lap options in a dialog. A caller fills the widgets with SetOpciones, runs
 * the dialog and collects the result with LeerOpciones. Reading leaves opciones_ alone, so
 * Opciones() still gives the set last passed in, ready to be compared with the new one.
 */
#include "uFormClasificacionVueltaRapida.h"

#include "Translate.h"
#include "WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace manager {

using platform::Translate;

TFormClasificacionVueltaRapida::TFormClasificacionVueltaRapida(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormClasificacionVueltaRapida"));
    setWindowTitle(Translate("Clasificación por vuelta rápida"));
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("EVueltas"));
    UpDown1->setRange(0, 9999);
    UpDown1->setValue(1);
    CBMetodo = new QComboBox(this);
    CBMetodo->setObjectName(QStringLiteral("CBMetodo"));
    CBMetodo->addItems({Translate("Suma"), Translate("Media")});
    ChkConsecutivas = new QCheckBox(Translate("Consecutivas"), this);
    ChkConsecutivas->setObjectName(QStringLiteral("ChkConsecutivas"));
    // The helper fills in BtnAceptar and BtnCancelar, which are null until then, so it must run
    // before the connect below.
    QHBoxLayout *botones = platform::FilaAceptarCancelar(this, BtnAceptar, BtnCancelar);
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    auto *campos = new QFormLayout;
    campos->addRow(Translate("Vueltas"), UpDown1);
    campos->addRow(Translate("Método"), CBMetodo);
    campos->addRow(QString(), ChkConsecutivas);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botones);
}

void TFormClasificacionVueltaRapida::SetOpciones(const TOpcionesVueltaRapida &o)
{
    opciones_ = o;
    UpDown1->setValue(o.vueltas);
    ChkConsecutivas->setChecked(o.consecutivas != 0);
    // A method outside the list, such as 2 with the two entries here, selects nothing, and
    // LeerOpciones then gives back -1.
    CBMetodo->setCurrentIndex(o.metodo >= 0 && o.metodo < CBMetodo->count() ? o.metodo : -1);
}

void TFormClasificacionVueltaRapida::LeerOpciones(TOpcionesVueltaRapida &o) const
{
    o.vueltas = UpDown1->value();
    o.metodo = CBMetodo->currentIndex();
    o.consecutivas = ChkConsecutivas->isChecked() ? 1 : 0;
}

}  // namespace manager
