/*
 * Counts down the pause before the next run and closes with Continuar when it is over, unless a
 * button ends the dialog first. The constructor shows the starting number and starts a one-second
 * timer, and each tick lowers segundos_, refreshes the label and checks for the end. The count
 * runs from construction, not from the moment the dialog appears.
 */
#include "uFrmSiguienteCarrera.h"

#include "Translate.h"
#include "VclColor.h"
#include "uAjustes.h"
#include "uGlobal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace timing {

namespace {
using platform::Tr;
}  // namespace

TFrmSiguienteCarrera::TFrmSiguienteCarrera(int segundos, QWidget *parent) : QDialog(parent), segundos_(segundos)
{
    setObjectName(QStringLiteral("FrmSiguienteCarrera"));
    setModal(true);
    setWindowTitle(Tr("Siguiente carrera"));
    lContador = new QLabel(this);
    lContador->setObjectName(QStringLiteral("lContador"));
    QFont f = lContador->font();
    f.setPointSize(f.pointSize() + 8);
    f.setBold(true);
    lContador->setFont(f);
    lContador->setAlignment(Qt::AlignCenter);
    BtnRelanzar = new QPushButton(Tr("&Continuar"), this);
    BtnRelanzar->setObjectName(QStringLiteral("BtnRelanzar"));
    BtnCancelar = new QPushButton(Tr("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    connect(BtnRelanzar, &QPushButton::clicked, this, [this] { done(Continuar); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { done(Cancelar); });
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BtnRelanzar);
    botones->addWidget(BtnCancelar);
    auto *l = new QVBoxLayout(this);
    l->addWidget(lContador);
    l->addLayout(botones);
    Mostrar();
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TFrmSiguienteCarrera::Timer1Timer);
    Timer1.start();
}

void TFrmSiguienteCarrera::Mostrar() { lContador->setText(Tr("Siguiente carrera en ") + QString::number(segundos_)); }

void TFrmSiguienteCarrera::Timer1Timer()
{
    // Starting at 3, the ticks give 2, 1 and 0, and the third one closes the dialog. A start of 0
    // ends on the first tick.
    --segundos_;
    Mostrar();
    // A pause of 0 (or less) must still end the wait.
    if (segundos_ <= 0) {
        // The timer repeats, so it is stopped before done(); otherwise later ticks would go on
        // calling done() while the object lives.
        Timer1.stop();
        done(Continuar);
    }
}

void TFrmSiguienteCarrera::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PintarDegradado(p, rect(), std::uint32_t(platform::ColorToRGB(Ajustes.Colores.Fondo)));
}

}  // namespace timing
