/*
 * Lets the user set the day, start and end of one run in a fixed-size dialog. MostrarCarrera fills
 * the fields and keeps the run's duration in duracion_; after that, a new start time moves the end
 * along with it. Inicio and Fin read the fields back, and FinSerie works out on which day the end
 * falls, as the dialog has a single date field. Closing goes through done, which lets the dialog
 * go only when ValidarHoras finds room for the duration.
 */
#include "uFrmEventRound.h"

#include "PlanEvento.h"
#include "Prompt.h"
#include "SqlDate.h"
#include "Translate.h"
#include "uDatosUtil.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>

namespace manager {

using platform::Translate;

// A start of 23:50 and an end of 00:10 are twenty minutes apart across midnight, so the end moves
// to the next day. A start of 10:00 and an end of 09:00 would make 23 hours: the end stays on the
// same day, before the start, and ValidarHoras then refuses it.
QDateTime FinSerie(const QDate &dia, const QTime &inicio, const QTime &fin)
{
    QDateTime f(dia, fin);
    if (fin < inicio && QDateTime(dia, inicio).secsTo(f.addDays(1)) < 12 * 3600)
        f = f.addDays(1);
    return f;
}

TFrmEventRound::TFrmEventRound(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmEventRound"));
    setWindowTitle(Translate("Propiedades de la serie"));
    auto *forma = new QFormLayout;
    auto *carrera = new QHBoxLayout;
    lCarrera = new QLabel(this);
    lCarrera->setObjectName(QStringLiteral("lCarrera"));
    lCarrera->setMinimumWidth(220);  // wide enough for the caption
    lNCarrera = new QLabel(this);
    lNCarrera->setObjectName(QStringLiteral("lNCarrera"));
    carrera->addWidget(lCarrera, 1);
    carrera->addWidget(lNCarrera);
    forma->addRow(Translate("Carrera"), carrera);
    lSerie = new QLabel(this);
    lSerie->setObjectName(QStringLiteral("lSerie"));
    forma->addRow(QString(), lSerie);
    lDuracion = new QLabel(this);
    lDuracion->setObjectName(QStringLiteral("lDuracion"));
    forma->addRow(Translate("Duración"), lDuracion);
    dtFecha = new QDateEdit(this);
    dtFecha->setObjectName(QStringLiteral("dtFecha"));
    dtFecha->setCalendarPopup(true);
    dtFecha->setDisplayFormat(FormatoFecha());
    forma->addRow(Translate("Fecha"), dtFecha);
    dtInicio = new QTimeEdit(this);
    dtInicio->setObjectName(QStringLiteral("dtInicio"));
    dtInicio->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    forma->addRow(Translate("Inicio"), dtInicio);
    dtFin = new QTimeEdit(this);
    dtFin->setObjectName(QStringLiteral("dtFin"));
    dtFin->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    forma->addRow(Translate("Fin"), dtFin);
    auto *botones = new QDialogButtonBox(this);
    BtnAceptar = botones->addButton(Translate("&Aceptar"), QDialogButtonBox::AcceptRole);
    BtnCancelar = botones->addButton(Translate("&Cancelar"), QDialogButtonBox::RejectRole);
    BtnAceptar->setDefault(true);
    connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *todo = new QVBoxLayout(this);
    todo->addLayout(forma);
    todo->addWidget(botones);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(dtInicio, &QTimeEdit::timeChanged, this, [this] { dtInicioChange(); });
}

// Durations are fractions of a day: ten minutes is about 0.0069444, and rounding gives a whole 600
// seconds where cutting off could give 599.
qint64 TFrmEventRound::DuracionSegundos() const { return std::llround(duracion_ * 86400); }

void TFrmEventRound::MostrarCarrera(const TCarreraEvento &carrera, double pausa)
{
    mostrando_ = true;  // the start is shown without moving the end
    duracion_ = carrera.Duracion;
    lCarrera->setText(carrera.Prueba);
    lNCarrera->setText(QStringLiteral("#%1").arg(carrera.Numeracion));
    lSerie->setText(carrera.Serie);
    lDuracion->setText(TPlanEvento::TextoDuracion(carrera.Duracion));
    const QDateTime inicio = platform::FromDayCount(carrera.Inicio);
    dtFecha->setDate(inicio.date());
    dtInicio->setTime(inicio.time());
    // Only the time of the end is shown; Fin works its day out again from the start.
    dtFin->setTime(platform::FromDayCount(carrera.Fin - pausa).time());
    mostrando_ = false;
}

void TFrmEventRound::dtInicioChange()
{
    // The time wraps at midnight: 23:55:00 plus 600 seconds shows 00:05:00, which Fin puts on the
    // next day.
    if (!mostrando_)
        dtFin->setTime(dtInicio->time().addSecs(int(DuracionSegundos())));
}

QDateTime TFrmEventRound::Inicio() const { return QDateTime(dtFecha->date(), dtInicio->time()); }

QDateTime TFrmEventRound::Fin() const { return FinSerie(dtFecha->date(), dtInicio->time(), dtFin->time()); }

bool TFrmEventRound::ValidarHoras()
{
    // Both sides of the comparison carry their day, so a run across midnight passes.
    const QDateTime minimo = Inicio().addSecs(DuracionSegundos());
    if (Fin() >= minimo)
        return true;
    platform::ShowError(Translate("La hora final debe ser superior a la duración"));
    dtFin->setTime(minimo.time());
    return false;
}

void TFrmEventRound::done(int resultado)
{
    // Both buttons check; a corrected end stays on screen for the user to see.
    if (!ValidarHoras())
        return;
    QDialog::done(resultado);
}

}  // namespace manager
