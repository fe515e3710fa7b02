/*
 * Shows a small frameless box that stays on top during start-up, with the version and one line of
 * progress, and also places windows on a chosen monitor. The constructor registers the box in
 * FrmInfo, MostrarInfo reaches it through that pointer, and the destructor clears it, so a
 * progress call with no box does nothing.
 */
#include "uFrmInfo.h"

#include "Translate.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace timing {

TFrmInfo::TFrmInfo(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool),
      LabelVersion(new QLabel(this)), progreso_(new QLabel(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("FrmInfo"));
    setWindowTitle(TextoVersion());
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0, 0, 128));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    auto *layout = new QVBoxLayout(this);
    LabelVersion->setText(TextoVersion());
    layout->addWidget(LabelVersion);
    layout->addWidget(progreso_);
    resize(360, 90);
    FrmInfo = this;
    MostrarTexto(platform::Translate("Arrancando el condensador de Fluzo"));
}

TFrmInfo::~TFrmInfo()
{
    if (FrmInfo == this)
        FrmInfo = nullptr;
}

void TFrmInfo::MostrarTexto(const QString &texto)
{
    if (ModoTest) {
        hide();
        close();
        return;
    }
    progreso_->setText(texto);
    // repaint() draws at once instead of waiting for the event loop, which may not run between
    // start-up steps.
    progreso_->repaint();
}

void MostrarInfo(const QString &texto)
{
    if (FrmInfo)
        FrmInfo->MostrarTexto(texto);
}

void MaximizarEnMonitor(QWidget *form, int indice)
{
    const QList<QScreen *> pantallas = QGuiApplication::screens();
    if (!form || indice < 0 || indice >= pantallas.size())
        return;
    const QRect area = pantallas[indice]->availableGeometry();
    // Back to the normal state first, then onto the target screen, because maximising fills the
    // screen the window is on.
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(area.left() + 20, area.top() + 20, 1000, 600);
    form->setWindowState(Qt::WindowMaximized);
}

}  // namespace timing
