#pragma once

#include "PracticeHistory.h"

#include <QDialog>
#include <QPixmap>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QDateEdit;
class QRadioButton;
class QTableWidget;

namespace timing {

class TCoche;

// A driver's stored practice results on one circuit, his records there; a result can be deleted.
class TFrmEntrenos : public QDialog {
    Q_OBJECT
public:
    explicit TFrmEntrenos(QSqlDatabase db, QWidget *parent = nullptr);

    // The circuit shown and the drivers window's records of the driver there.
    struct Circuito {
        int id = 0;
        QString nombre;
        QPixmap imagen;
    };
    std::function<void(int idPiloto, int idCircuito, QDateTime &fecha, double &tiempo)> RecordCircuito;
    std::function<int(int idPiloto, int idCircuito)> VueltasEntrenamiento;

    void CargarEntrenosPiloto(const TCoche &coche, const Circuito &circuito);
    void LlenarDuraciones();
    void CargarEntrenos();
    void MostrarRecordVueltas();
    void MostrarRecordTiempo();
    void EliminarClick();
    // A double click on the circuit picture: another circuit from the circuit list.
    void imgTrackDblClick();
    int IdCircuito() const { return idCircuito_; }
    const QList<FilaEntreno> &Filas() const { return filas_; }
    static QString FormatoTiempo(bool conMilesimas, double tiempo);

    QLabel *lNombre = nullptr, *lCircuito = nullptr, *imgTrack = nullptr;
    QComboBox *CBDuracion = nullptr;
    QLabel *lRecordAbsoluto = nullptr, *lFechaRecordAbsoluto = nullptr, *lRecordVueltas = nullptr,
           *lFechaRecordVueltas = nullptr, *lRecordTiempo = nullptr, *lFechaRecordTiempo = nullptr,
           *lTotalVueltas = nullptr;
    QTableWidget *GridEntrenamientos = nullptr;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    std::optional<double> DuracionElegida() const;

    QSqlDatabase db_;
    int idPiloto_ = 0;
    int idCircuito_ = 0;
    QList<FilaEntreno> filas_;
};

// The period of the laps window's results: the last N days or an interval of dates.
class TFrmDesdeHasta : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDesdeHasta(QWidget *parent = nullptr);
    void Inicializar(int periodo, int dias, const QDate &desde, const QDate &hasta);
    bool PorDias() const;
    int Dias() const;
    QDate Desde() const;
    QDate Hasta() const;

    QRadioButton *rbDias = nullptr, *rbFechas = nullptr;
    QLineEdit *EDias = nullptr;
    QDateEdit *dtDesde = nullptr, *dtHasta = nullptr;
};

}  // namespace timing
