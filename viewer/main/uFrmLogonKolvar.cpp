/*
 * Shows a small dialog for a user and password, filled with the pair in use. Pedir is the way to
 * run it: it shows the dialog, copies the fields into the caller's pair and stores that pair. On
 * cancel neither the pair nor the file changes.
 */
#include "uFrmLogonKolvar.h"

#include "AjustesConexion.h"
#include "Exception.h"
#include "Prompt.h"
#include "Translate.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace viewer {

using platform::Tr;

TfrmLogonKolvar::TfrmLogonKolvar(const AjustesConexion &actual, const QString &motivo, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogonKolvar"));
    setWindowTitle(Tr("Usuario y contraseña de Kolvar"));
    auto *l = new QVBoxLayout(this);
    lMotivo = new QLabel(motivo, this);
    lMotivo->setObjectName(QStringLiteral("lMotivo"));
    lMotivo->setWordWrap(true);
    // A hidden label takes no room in the layout.
    lMotivo->setVisible(!motivo.isEmpty());
    l->addWidget(lMotivo);
    auto *campos = new QFormLayout();
    EUsuario = new QLineEdit(actual.Usuario, this);
    EUsuario->setObjectName(QStringLiteral("EUsuario"));
    EPassword = new QLineEdit(actual.Password, this);
    EPassword->setObjectName(QStringLiteral("EPassword"));
    EPassword->setEchoMode(QLineEdit::Password);
    campos->addRow(Tr("&Usuario"), EUsuario);
    campos->addRow(Tr("&Contraseña"), EPassword);
    l->addLayout(campos);
    auto *botones = new QHBoxLayout();
    botones->addStretch(1);
    BtnAceptar = new QPushButton(Tr("&Aceptar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = new QPushButton(Tr("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    l->addLayout(botones);
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The window frame draws the caption, often bold, beside its icon and buttons: the dialog is as wide as that
    // takes, so that the caption shows whole.
    QFont negrita = font();
    negrita.setBold(true);
    constexpr int MarcoTitulo = 4 * 24;
    // The wider of two needs wins: a bold caption of 300 pixels asks for 300 + 96 = 396, which
    // counts only if the layout's own minimum is smaller.
    setMinimumWidth(std::max(minimumSizeHint().width(),
                             QFontMetrics(negrita).horizontalAdvance(windowTitle()) + MarcoTitulo));
    (motivo.isEmpty() ? EUsuario : EPassword)->setFocus();
    // The old password is selected whole, so typing replaces it. After a refusal the focus is
    // already in this field; without one it starts at the user.
    EPassword->selectAll();
}

QString TfrmLogonKolvar::Usuario() const
{
    return EUsuario->text().trimmed();
}

QString TfrmLogonKolvar::Password() const
{
    // Not trimmed, unlike the user: a space may belong to the password.
    return EPassword->text();
}

bool TfrmLogonKolvar::Pedir(const QString &ficheroMiradex, AjustesConexion &logon)
{
    if (exec() != QDialog::Accepted)
        return false;
    // Copied before the file is written, so that a failed write still leaves the caller with the
    // new pair and a true result.
    logon.Usuario = Usuario();
    logon.Password = Password();
    try {
        logon.Guardar(ficheroMiradex);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    return true;
}

}  // namespace viewer
