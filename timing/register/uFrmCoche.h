#pragma once

#include <QDialog>
#include <QHash>
#include <QSqlDatabase>

#include "uFrmTransponder.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;
class QToolButton;

namespace timing {

class TCoche;

// The car dialog: edits one car of the session, its driver and presentation. The caller stores the driver.
class TFrmCoche : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCoche(QWidget *parent = nullptr);

    // What the program lends; each may stay empty.
    QSqlDatabase DB;  // the licence check
    std::function<bool(const TCoche &coche, int tecla)> TeclaRapidaEnUso;
    std::function<void(const QString &texto)> Leer;  // speech test
    std::function<void(TCoche &coche)> CargarMejoresDeCoche;
    std::function<void(const TCoche &coche)> GuardarMejorTiempo;
    std::function<QImage()> CapturarFoto;  // the capture window's picture; empty when nothing was taken
    bool ModoSlot = false;
    // "&Detectar": the next passing gives its transponder to the car; shown when the program lends it, enabled
    // in a running practice.
    std::function<void(TFrmCoche &dialogo, TCoche &coche)> Detectar;
    bool PracticaEnMarcha = false;
    // The practice history of the car's driver ("Entrenamientos") and the team editor ("Componentes").
    std::function<void(TCoche &coche)> MostrarEntrenos;
    std::function<void(TCoche &coche)> EditarEquipo;
    std::function<void(TCoche &coche)> GuardarPiloto;  // a new driver stored before his team is edited
    ServiciosTransponder Transponders;  // the Vetra station of the transponder dialogs

    // Fills the dialog from the car and shows it modally: 1 OK, 2 cancel.
    int CargarDatos(TCoche &coche, bool frecuenciaEditable, bool mostrarTecla);
    // Copies the controls into the car; the lap target was checked when the dialog closed.
    void GuardarDatos(TCoche &coche);
    void Preparar(TCoche &coche, bool frecuenciaEditable, bool mostrarTecla);

    void btnAceptarClick();
    void BtnDetectarClick();
    // The detected transponder reaches the waiting dialog.
    void TransponderDetectado(const QString &transponder);
    void BtnComponentesClick();
    void SpeedButton1Click();
    void BtnTranspondersClick();
    bool AsignarTecla(int teclaQt);
    void TomarFoto(bool bandera);
    void QuitarFoto(bool bandera);
    void AsignarClase(int claseId);

    QLineEdit *ENumero = nullptr, *EDorsal = nullptr, *Elicencia = nullptr, *lHotKey = nullptr;
    QLineEdit *ENombre = nullptr, *ENick = nullptr, *EAbreviatura = nullptr, *ENombreTTS = nullptr,
              *EClub = nullptr;
    QLabel *lColor = nullptr, *lTransponderAlias = nullptr, *lTituloTecla = nullptr;
    QComboBox *ETransponder = nullptr, *CBClase = nullptr;
    QCheckBox *ChkActivo = nullptr, *ChkReiniciarParado = nullptr, *ChkEquipo = nullptr;
    QLineEdit *EFrecuencia = nullptr, *EMejorVuelta = nullptr, *EFechaMejorVuelta = nullptr,
              *EObjetivoVuelta = nullptr;
    QTimeEdit *dtTiempoEntreno = nullptr;
    QLabel *Foto = nullptr, *Bandera = nullptr;
    QPushButton *btnAceptar = nullptr, *BtnCancelar = nullptr, *BtnTransponders = nullptr,
                *BtnDetectar = nullptr, *BtnEntrenos = nullptr, *BtnComponentes = nullptr;
    QToolButton *btnEscuchaNombre = nullptr, *SpeedButton1 = nullptr, *TntLabel2 = nullptr,
                *TntLabel4 = nullptr;

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // A text box filled from the car, and what the car takes from it: its own value while the box still shows
    // what it was filled with, so an untouched field is never trimmed, cut or replaced by what it showed.
    void MostrarTexto(QLineEdit *edicion, const QString &texto);
    QString Leido(const QLineEdit *edicion, const QString &actual) const;
    void MostrarFoto(QLabel *destino, const QImage &imagen, const QString &pista);
    void PintarColor(unsigned color);

    TCoche *coche_ = nullptr;
    QHash<const QLineEdit *, int> limites_;  // the lengths the boxes take
    QHash<const QLineEdit *, QString> mostrados_;
    QString titulo_;
    unsigned color_ = 0;
};

inline TFrmCoche *FrmCoche = nullptr;

}  // namespace timing
