#pragma once

#include "uCircuito.h"

#include <QDialog>
#include <QImage>
#include <QSqlDatabase>
#include <QVariant>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace timing {

// The circuit dialog: edits one circuit and shows the picture of its layout. Shown modally: 1 saved, 2 cancelled.
class TFrmCircuito : public QDialog {
    Q_OBJECT
public:
    TFrmCircuito(QSqlDatabase db, const QString &carpetaDatos, QWidget *parent = nullptr);

    TCircuito &Circuito() { return circuito_; }
    // The layout picture and its length text, from the circuit's layout file.
    void CargarCircuito(int id);
    void CargarTrazado();
    const QImage &Imagen() const { return imagen_; }

    void BtnLoadTrackSimulatorClick();
    void BtnAceptarClick();

    // The race window's log; the file dialog (empty: cancelled).
    std::function<void(const QString &texto, int nivel)> EscribirLog;
    std::function<QString()> ElegirFichero;

    QLineEdit *ENombreCircuito = nullptr;
    QLineEdit *EAutorCircuito = nullptr;
    QLineEdit *ETrackLength = nullptr;
    QLineEdit *EMinVuelta = nullptr;
    QPlainTextEdit *MComentarios = nullptr;
    QLineEdit *ETrackSimulatorFile = nullptr;
    QToolButton *BtnLoadTrackSimulator = nullptr;
    QLabel *imgTrack = nullptr;
    QLabel *lCircuitoVueltaRapida = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;

private:
    TCircuito circuito_;
    QImage imagen_;
};

// The circuit list: every circuit of the table, sorted by a column title, with a preview of the current one;
// creates, edits, deletes and chooses circuits. Shown modally: 1 when a circuit was chosen.
class TFrmListaCircuitos : public QDialog {
    Q_OBJECT
public:
    static constexpr int NumeroColumnas = 8;

    TFrmListaCircuitos(QSqlDatabase db, const QString &carpetaDatos, QWidget *parent = nullptr);

    // Reads the table again, keeping the sort; the first row becomes current.
    void Abrir();
    // Makes the row of that circuit current; false when it is not listed.
    bool Ubicar(int id);

    // The current row (id 0: none).
    int Id() const;
    QString Nombre() const;
    QString Autor() const;
    QString Fecha() const;
    QString Longitud() const;
    double LongitudMetros() const;
    double TiempoMinimoVuelta() const;  // days
    QString FicheroOrigen() const;
    bool EsSimulador() const;
    void CopiarVistaPrevia(QImage &imagen) const { imagen = vistaPrevia_; }
    const QImage &VistaPrevia() const { return vistaPrevia_; }
    // Sort text of the list, "" before a title was clicked.
    const QString &Orden() const { return orden_; }
    // Ids in the order shown.
    QList<int> Ids() const;

    void GridCircuitosCellClick();
    void GridCircuitosTitleClick(int columna);
    void NuevoClick();
    void PropiedadesClick();
    void EliminarClick();
    void SeleccionarClick();

    // The practice data of a deleted circuit (default: the drivers window's deletion); the laps window's reload
    // after the current circuit was deleted; the log.
    std::function<void(int idCircuito)> EliminarDatosCircuito;
    std::function<void()> RecargarCircuito;
    std::function<void(const QString &texto, int nivel)> EscribirLog;

    QTableWidget *GridCircuitos = nullptr;
    QLabel *Preview = nullptr;
    QPlainTextEdit *MComentarios = nullptr;
    QMenu *PopupMenu = nullptr;

    // One circuit as listed.
    struct Fila {
        int id = 0;
        QString nombre, autor, fichero, comentarios, piloto;
        double fecha = 0, longitud = 0;
        qint64 minimoMs = 0;
        QVariant mejorMs;
    };

private:
    const Fila *Actual() const;
    void Pintar();
    void EditarEn(TFrmCircuito &dialogo);

    QSqlDatabase db_;
    QString carpetaDatos_;
    QList<Fila> filas_;
    QString orden_;
    QImage vistaPrevia_;
};

}  // namespace timing
