/*
 * Edits one transponder in a modal dialog: Editar loads the fields, and the caller reads them back
 * from the public widgets once the dialog closes with 1. Reading, programming and the free-code
 * lookup go through the functions in ServiciosTransponder, which may be empty. Editar also decides
 * which of the three service buttons show, so it has to run before the dialog is shown.
 */
#include "uFrmTransponder.h"

#include "Prompt.h"
#include "Translate.h"
#include "uClases.h"
#include "uFormatW.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace timing {

using platform::Tr;

TFrmTransponder::TFrmTransponder(ServiciosTransponder servicios, QWidget *parent)
    : QDialog(parent), servicios_(std::move(servicios))
{
    setObjectName(QStringLiteral("FrmTransponder"));
    setWindowTitle(Tr("Transponder"));
    setModal(true);
    ETransponder = new QLineEdit(this);
    ETransponder->setObjectName(QStringLiteral("ETransponder"));
    EDescripcion = new QLineEdit(this);
    EDescripcion->setObjectName(QStringLiteral("EDescripcion"));
    CBClase = new QComboBox(this);
    CBClase->setObjectName(QStringLiteral("CBClase"));
    auto boton = [this](const char *nombre, const char *texto) {
        auto *b = new QPushButton(Tr(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        return b;
    };
    BtnAceptar = boton("BtnAceptar", "&Aceptar");
    BtnAceptar->setDefault(true);
    BtnCerrar = boton("BtnCerrar", "&Cancelar");
    BtnLeer = boton("BtnLeer", "&Leer");
    BtnGrabar = boton("BtnGrabar", "&Grabar");
    BtnLibre = boton("BtnLibre", "&Libre");
    auto *f = new QFormLayout;
    auto *codigo = new QHBoxLayout;
    codigo->addWidget(ETransponder, 1);
    codigo->addWidget(BtnLeer);
    codigo->addWidget(BtnGrabar);
    codigo->addWidget(BtnLibre);
    f->addRow(Tr("Transponder"), codigo);
    f->addRow(Tr("Descripción"), EDescripcion);
    f->addRow(Tr("Clase"), CBClase);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCerrar);
    auto *l = new QVBoxLayout(this);
    l->addLayout(f);
    l->addLayout(botones);
    // Accept ends with 1 and cancel with 2, while Escape gives QDialog's own 0, so a caller must
    // test for 1 and not merely for a nonzero result.
    connect(BtnAceptar, &QPushButton::clicked, this, [this] { done(1); });
    connect(BtnCerrar, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnLeer, &QPushButton::clicked, this, &TFrmTransponder::BtnLeerClick);
    connect(BtnGrabar, &QPushButton::clicked, this, &TFrmTransponder::BtnGrabarClick);
    connect(BtnLibre, &QPushButton::clicked, this, &TFrmTransponder::BtnLibreClick);
}

void TFrmTransponder::Editar(const QString &codigo, const QString &descripcion, int claseId)
{
    // Calling an empty std::function throws, so its presence is tested first; without it, or with
    // Vetra off, the three buttons stay hidden.
    const bool vetra = servicios_.vetraActivado && servicios_.vetraActivado();
    BtnLeer->setVisible(vetra && servicios_.leer);
    BtnGrabar->setVisible(vetra && servicios_.grabar);
    BtnLibre->setVisible(vetra && servicios_.libre);
    ETransponder->setText(codigo);
    EDescripcion->setText(descripcion);
    // The list must be filled before the stored class can be selected in it.
    Clases.LlenarCombo(CBClase);
    Clases.SeleccionarClaseGuardada(CBClase, claseId);
}

void TFrmTransponder::BtnLeerClick()
{
    // A missing service gives -3, which falls under the same below-1 test as a failed read.
    const int id = servicios_.leer ? servicios_.leer() : -3;
    if (id < 1)
        platform::ShowWarning(Tr("No se ha podido realizar la lectura"));
    ETransponder->setText(QString::number(id));
}

void TFrmTransponder::BtnGrabarClick()
{
    bool ok = false;
    const int n = ETransponder->text().toInt(&ok);
    // Codes 1 to 255 go to the unit; 0, 256 and text that is not a whole number stop here, before
    // anything is written.
    if (!ok || n < 1 || n > 255) {
        platform::ShowWarning(manager::FormatW(Tr("Valor no válido (%s)"), {ETransponder->text()}));
        return;
    }
    // A missing service is reported just like a failed write, and the code stays in the field
    // either way.
    if (!servicios_.grabar || !servicios_.grabar(n))
        platform::ShowWarning(Tr("No se ha podido realizar la grabación"));
}

void TFrmTransponder::BtnLibreClick()
{
    const int n = servicios_.libre ? servicios_.libre() : 0;
    if (n == 0) {
        QApplication::beep();
        platform::ShowWarning(Tr("No hay transponders disponibles"));
    }
    ETransponder->setText(QString::number(n));
}

}  // namespace timing
