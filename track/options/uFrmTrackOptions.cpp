/*
 * Builds the replay's options dialog and passes its controls on to the bound simulator. Button
 * slots choose between start, resume, pause and stop; the frame rate and speed slots write
 * straight into the replay. SetSimulador fills the controls from the replay and raises mostrando_
 * meanwhile, so that the values shown are not written back. With no simulator bound the slots
 * change nothing. Binding a simulator, switching the path display and loading a track are reported
 * to the owner through OnCambio.
 */
#include "uFrmTrackOptions.h"

#include "Exception.h"
#include "Prompt.h"
#include "Translate.h"
#include "uLapSimulator.h"
#include "uTrackSimulator.h"

#include <QStyle>
#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace viewer {

using platform::Tr;

TFrmTrackOptions::TFrmTrackOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmTrackOptions"));
    auto *l = new QGridLayout(this);
    auto *botones = new QHBoxLayout();
    const auto boton = [this, botones](QToolButton *&b, const char *nombre, QStyle::StandardPixmap icono) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(icono));
        botones->addWidget(b);
    };
    boton(btnStartSim, "btnStartSim", QStyle::SP_MediaPlay);
    boton(BtnPauseSim, "BtnPauseSim", QStyle::SP_MediaPause);
    boton(BtnStopSim, "BtnStopSim", QStyle::SP_MediaStop);
    botones->addStretch(1);
    l->addLayout(botones, 0, 0, 1, 3);

    auto *lFps = new QLabel(this);
    // Traducir finds this label by its object name, as it does the other two; a changed name would
    // make findChild return null there.
    lFps->setObjectName(QStringLiteral("lFPS"));
    EFPS = new QSpinBox(this);
    EFPS->setObjectName(QStringLiteral("EFPS"));
    // TLapSimulator divides 1000 by this rate for its timer: 1000 still gives 1 ms, more would
    // give 0. At a rate of 0 it stops the timer.
    EFPS->setRange(0, 1000);
    EFPS->setValue(40);
    lFps->setBuddy(EFPS);
    l->addWidget(lFps, 1, 0);
    l->addWidget(EFPS, 1, 1);

    auto *lVelocidad = new QLabel(this);
    lVelocidad->setObjectName(QStringLiteral("lVelocidad"));
    SimPlaySpeed = new QSlider(Qt::Horizontal, this);
    SimPlaySpeed->setObjectName(QStringLiteral("SimPlaySpeed"));
    SimPlaySpeed->setRange(1, 9);
    SimPlaySpeed->setSingleStep(1);
    SimPlaySpeed->setPageStep(1);
    SimPlaySpeed->setTickPosition(QSlider::TicksBelow);
    SimPlaySpeed->setValue(1);
    lVelocidad->setBuddy(SimPlaySpeed);
    l->addWidget(lVelocidad, 2, 0);
    l->addWidget(SimPlaySpeed, 2, 1, 1, 2);

    auto *lPista = new QLabel(this);
    lPista->setObjectName(QStringLiteral("lPista"));
    ETrackFile = new QLineEdit(this);
    ETrackFile->setObjectName(QStringLiteral("ETrackFile"));
    ETrackFile->setReadOnly(true);
    ETrackFile->setMinimumWidth(260);
    lPista->setBuddy(ETrackFile);
    BtnExploreTrack = new QPushButton(QStringLiteral("..."), this);
    BtnExploreTrack->setObjectName(QStringLiteral("BtnExploreTrack"));
    // Otherwise this button would become the default while focused, and Enter would open the file
    // dialog instead of closing this one.
    BtnExploreTrack->setAutoDefault(false);
    l->addWidget(lPista, 3, 0);
    l->addWidget(ETrackFile, 3, 1);
    l->addWidget(BtnExploreTrack, 3, 2);

    ChkSondrevo = new QCheckBox(this);
    ChkSondrevo->setObjectName(QStringLiteral("ChkSondrevo"));
    ChkTrackSImulatorPath = new QCheckBox(this);
    ChkTrackSImulatorPath->setObjectName(QStringLiteral("ChkTrackSImulatorPath"));
    l->addWidget(ChkSondrevo, 4, 0, 1, 3);
    l->addWidget(ChkTrackSImulatorPath, 5, 0, 1, 3);
    BtnCerrar = new QPushButton(this);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    BtnCerrar->setDefault(true);
    l->addWidget(BtnCerrar, 6, 2);

    connect(btnStartSim, &QToolButton::clicked, this, &TFrmTrackOptions::btnStartSimClick);
    connect(BtnPauseSim, &QToolButton::clicked, this, &TFrmTrackOptions::BtnPauseSimClick);
    connect(BtnStopSim, &QToolButton::clicked, this, &TFrmTrackOptions::BtnStopSimClick);
    connect(EFPS, &QSpinBox::valueChanged, this, &TFrmTrackOptions::EFPSChange);
    connect(SimPlaySpeed, &QSlider::valueChanged, this, &TFrmTrackOptions::SimPlaySpeedChange);
    // clicked, unlike valueChanged above, is not emitted when code sets the state, so filling in
    // the check box needs no guard.
    connect(ChkTrackSImulatorPath, &QCheckBox::clicked, this, &TFrmTrackOptions::ChkTrackSImulatorPathClick);
    connect(BtnExploreTrack, &QPushButton::clicked, this, &TFrmTrackOptions::BtnExploreTrackClick);
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::accept);
    // Comes last, because it sets texts on widgets that must exist by now.
    Traducir();
}

void TFrmTrackOptions::Traducir()
{
    setWindowTitle(QStringLiteral("Sondrevo® - ") + Tr("Opciones"));
    findChild<QLabel *>(QStringLiteral("lFPS"))->setText(Tr("&F.P.S."));
    findChild<QLabel *>(QStringLiteral("lVelocidad"))->setText(Tr("&Velocidad"));
    findChild<QLabel *>(QStringLiteral("lPista"))->setText(Tr("&Pista"));
    ChkSondrevo->setText(Tr("Activar Sondrevo®"));
    ChkTrackSImulatorPath->setText(Tr("Mostrar &trazado"));
    BtnCerrar->setText(Tr("&Cerrar"));
    btnStartSim->setToolTip(Tr("Iniciar"));
    BtnPauseSim->setToolTip(Tr("Pausa"));
    BtnStopSim->setToolTip(Tr("Parar"));
}

void TFrmTrackOptions::changeEvent(QEvent *event)
{
    // The widgets keep the texts they were given, so a new language needs them set again.
    if (event->type() == QEvent::LanguageChange)
        Traducir();
    QDialog::changeEvent(event);
}

void TFrmTrackOptions::Cambio()
{
    // Calling an empty std::function would throw.
    if (OnCambio)
        OnCambio();
}

void TFrmTrackOptions::SetSimulador(TTrackSimulator *simulador)
{
    // Null is stored too and ends here, with the controls left as they are. The owner must unbind
    // a simulator before destroying it, as the slots use this pointer.
    simulador_ = simulador;
    if (!simulador_)
        return;
    // setValue emits valueChanged at once. Without the flag a replay at speed 12 would be shown as
    // 9 and then be set to 9.
    mostrando_ = true;
    timing::TLapSimulator &replay = simulador_->Path().Simulator();
    EFPS->setValue(replay.FPS());
    SimPlaySpeed->setValue(std::clamp(replay.Speed(), 1, 9));
    ChkTrackSImulatorPath->setChecked(simulador_->Path().Visible());
    ETrackFile->setText(simulador_->Source());
    mostrando_ = false;
    simulador_->Draw();
    Cambio();
}

void TFrmTrackOptions::Arrancar(TTrackSimulator &simulador)
{
    // Exceptions are left to the caller; btnStartSimClick shows them to the user.
    switch (simulador.GetState()) {
    case timing::TLapSimulator::Stopped: simulador.Start(false); break;
    case timing::TLapSimulator::Paused: simulador.Resume(); break;
    default: simulador.Pause(); break;
    }
}

void TFrmTrackOptions::Pausar(TTrackSimulator &simulador)
{
    // The else matters: a resumed replay is running, and a second separate test would pause it
    // again.
    if (simulador.GetState() == timing::TLapSimulator::Paused)
        simulador.Resume();
    else if (simulador.GetState() == timing::TLapSimulator::Running)
        simulador.Pause();
}

void TFrmTrackOptions::btnStartSimClick()
{
    if (!simulador_)
        return;
    // Qt does not support exceptions that leave a slot through the event loop, so the error is
    // shown here.
    try {
        Arrancar(*simulador_);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmTrackOptions::BtnPauseSimClick()
{
    if (simulador_)
        Pausar(*simulador_);
}

void TFrmTrackOptions::BtnStopSimClick()
{
    if (simulador_)
        simulador_->Stop();
}

void TFrmTrackOptions::EFPSChange()
{
    if (simulador_ && !mostrando_)
        simulador_->Path().Simulator().SetFPS(EFPS->value());
}

void TFrmTrackOptions::SimPlaySpeedChange()
{
    if (simulador_ && !mostrando_)
        simulador_->Path().Simulator().SetSpeed(SimPlaySpeed->value());
}

void TFrmTrackOptions::ChkTrackSImulatorPathClick()
{
    if (!simulador_)
        return;
    simulador_->SetShowPath(ChkTrackSImulatorPath->isChecked());
    Cambio();
}

void TFrmTrackOptions::CargarFichero(const QString &fichero)
{
    // A cancelled file dialog gives an empty name.
    if (!simulador_ || fichero.isEmpty())
        return;
    simulador_->LoadFromFile(fichero);
    // Reached only after a successful load; when loading throws, the old name stays shown and the
    // owner is not told.
    ETrackFile->setText(simulador_->Source());
    Cambio();
}

void TFrmTrackOptions::BtnExploreTrackClick()
{
    const QString fichero = QFileDialog::getOpenFileName(
        this, QString(), QString(), QStringLiteral("Kolvar Track Simulator (*.kts);; ") + Tr("Todos los archivos (*.*)") +
                                        QStringLiteral(" (*)"));
    try {
        CargarFichero(fichero);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

}  // namespace viewer
