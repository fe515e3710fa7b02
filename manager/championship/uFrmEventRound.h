#pragma once

// The day, start and end of one scheduled run of an event.

#include <QDateTime>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace manager {

struct TCarreraEvento;

class TFrmEventRound : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEventRound(QWidget *parent = nullptr);

    // Shows the run; its end without the pause that follows it.
    void MostrarCarrera(const TCarreraEvento &carrera, double pausa = 0);
    // The chosen start, and the run's end: on the next day when its time is before the start's and the run then
    // lasts under twelve hours (a run across midnight).
    QDateTime Inicio() const;
    QDateTime Fin() const;
    // An end before start + duration shows an error and is set to start + duration; false then.
    bool ValidarHoras();

    void done(int resultado) override;

    QLabel *lCarrera = nullptr;
    QLabel *lNCarrera = nullptr;
    QLabel *lSerie = nullptr;
    QLabel *lDuracion = nullptr;
    QDateEdit *dtFecha = nullptr;
    QTimeEdit *dtInicio = nullptr;
    QTimeEdit *dtFin = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;

private:
    void dtInicioChange();
    qint64 DuracionSegundos() const;

    double duracion_ = 0;  // days
    bool mostrando_ = false;
};

// The end of a run given its day, start and end times (see TFrmEventRound::Fin).
QDateTime FinSerie(const QDate &dia, const QTime &inicio, const QTime &fin);

}  // namespace manager
