/*
 * Asks before a start whether to begin a session, continue the loaded one or cancel. Preguntar
 * lets Preparar set the captions, colours and visible controls for the session, then runs the
 * dialog modally, and each button ends it with its own result code. The notice quotes the button
 * captions, so they have to be set before TextoAviso builds it.
 */
#include "uFrmRelanzar.h"

#include "Translate.h"
#include "VclColor.h"
#include "uAjustes.h"
#include "uGlobal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace timing {

namespace {
using platform::Tr;

// A button's caption as read: without its access key, whether marked inside ("&Continuar") or after the text
// ("続行(&C)").
QString Rotulo(const QPushButton *boton)
{
    // Matches the bracketed key as a whole, with one space before it if present; dropping just the
    // "&" would leave "(C)" in the notice.
    static const QRegularExpression tecla(QStringLiteral("\\s?[(（]&\\w[)）]"));
    QString t = boton->text();
    t.remove(tecla);
    // "&&" stands for a real ampersand, so it is parked as \x01 while the single marks go: "A &&
    // &B" becomes "A \x01 &B", then "A \x01 B", and at last "A & B".
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}
}  // namespace

TFrmRelanzar::TFrmRelanzar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmRelanzar"));
    setModal(true);
    setMinimumWidth(520);
    lDescripcion = new QLabel(this);
    lDescripcion->setObjectName(QStringLiteral("lDescripcion"));
    QFont f = lDescripcion->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lDescripcion->setFont(f);
    lDescripcion->setWordWrap(true);
    IWarning = new QLabel(this);
    IWarning->setObjectName(QStringLiteral("IWarning"));
    IWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    lAvisoRelanzar = new QLabel(this);
    lAvisoRelanzar->setObjectName(QStringLiteral("lAvisoRelanzar"));
    lAvisoRelanzar->setWordWrap(true);
    auto boton = [this](const char *nombre, int resultado) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one that does not have the focus.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, resultado] { done(resultado); });
        return b;
    };
    BtnCancelar = boton("BtnCancelar", Cancelar);
    BtnRelanzar = boton("BtnRelanzar", Continuar);
    BtnIniciar = boton("BtnIniciar", Iniciar);

    auto *aviso = new QHBoxLayout;
    aviso->addWidget(IWarning, 0, Qt::AlignTop);
    aviso->addWidget(lAvisoRelanzar, 1);
    auto *botones = new QHBoxLayout;
    botones->addWidget(BtnCancelar);
    botones->addStretch(1);
    botones->addWidget(BtnRelanzar);
    botones->addWidget(BtnIniciar);
    auto *l = new QVBoxLayout(this);
    l->addWidget(lDescripcion);
    l->addLayout(aviso);
    l->addLayout(botones);
}

QString TFrmRelanzar::TextoAviso(bool hayDatos) const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first caption
    // would not be replaced.
    if (hayDatos)
        return Tr("Hay cargados datos de la carrera. Pulse \"%1\" para seguir por donde quedó o \"%2\" para repetirla.")
            .arg(Rotulo(BtnRelanzar), Rotulo(BtnIniciar));
    return Tr("Va a dar la salida una nueva sesión. Pulse en \"%1\" para empezar (se perderá cualquier dato existente).")
        .arg(Rotulo(BtnIniciar));
}

void TFrmRelanzar::Preparar(const QString &descripcion, bool practica, bool hayDatos)
{
    setWindowTitle(Tr("Lanzamiento de carrera"));
    lDescripcion->setText(descripcion.isEmpty() ? Tr("Inicio de cronometraje") : descripcion);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, platform::ToQColor(Ajustes.Colores.Texto));
    lDescripcion->setPalette(p);
    lAvisoRelanzar->setPalette(p);
    // Continuing makes sense only with loaded data; without it the notice names just the start
    // button.
    BtnRelanzar->setVisible(hayDatos);
    IWarning->setVisible(hayDatos);
    BtnCancelar->setText(Tr("&Cancelar"));
    BtnRelanzar->setText(Tr("&Continuar"));
    BtnIniciar->setText(practica ? Tr("&Iniciar Entreno") : Tr("&Iniciar Carrera"));
    // Has to follow the setText calls above, since TextoAviso reads the captions back from the
    // buttons: "&Iniciar Entreno" is quoted as "Iniciar Entreno".
    lAvisoRelanzar->setText(TextoAviso(hayDatos));
    // Nothing is lost by a stray Enter: the safe answer has the focus.
    BtnCancelar->setFocus();
}

int TFrmRelanzar::Preguntar(const QString &descripcion, bool practica, bool hayDatos)
{
    Preparar(descripcion, practica, hayDatos);
    return exec();
}

void TFrmRelanzar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PintarDegradado(p, rect(), std::uint32_t(platform::ColorToRGB(Ajustes.Colores.Fondo)));
}

TFrmRelanzar::~TFrmRelanzar()
{
    // The program-wide pointer must not outlive the dialog.
    if (FrmRelanzar == this)
        FrmRelanzar = nullptr;
}

}  // namespace timing
