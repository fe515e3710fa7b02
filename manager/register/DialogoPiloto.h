#pragma once

// The driver and entry dialog: edits a driver of the register (register mode) or a driver's entry in a race
// (entry mode), with the rules every driver edit obeys: a unique licence, transponders per class, the country's
// flag, photo and flag pictures from the capture window, and team members.

#include "FichaPiloto.h"
#include "TransponderExtra.h"
#include "uDatos.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace manager {

class TInscripcion;
class TPrueba;
class TRegistroPilotos;

class TFrmCoche : public QDialog {
    Q_OBJECT
public:
    explicit TFrmCoche(TDatos &datos, QWidget *parent = nullptr);
    ~TFrmCoche() override;

    // Register mode: shows the record; 1 for "&Aceptar", 2 for "&Cancelar". `grupos` fills the group box (the
    // first selected); without groups box and label are hidden.
    int EditarCoche(uFrmCoche::TCoche &coche, const TListaCodigos *grupos = nullptr, int grupoId = 0);
    // The dialog's fields into the record; the main transponder and the frequencies only unless skipped. The
    // transponder list edited with "..." goes into the record too.
    void LeerCoche(uFrmCoche::TCoche &coche, bool sinTransponder = false);
    // Entry mode: shows the entry of the race; `todasLasEtapas` gives it at least as many stages as the race has
    // qualifying rounds.
    int EditarInscripcion(TPrueba &prueba, TInscripcion &inscripcion, bool todasLasEtapas);
    // The dialog's fields into the entry; sets CambioTransponder.
    void LeerInscripcion(TInscripcion &inscripcion);

    // The driver's transponders as the dialog shows them: read from the database when the dialog opens, changed
    // only by "...". The caller writes them with the driver when the dialog is confirmed; Cancel writes nothing.
    QList<timing::TTransponderExtra> Transponders;
    bool TranspondersCambiados = false;
    bool CambioTransponder = false;
    // Where the country's flag is looked for, in order.
    QStringList CarpetasBanderas;

    // What the dialog asks of the rest of the program; each may stay empty (its button then stays disabled).
    std::function<QImage()> CapturarFoto;  // the capture window's picture; null when it was cancelled
    std::function<void(const QString &)> Hablar;  // speaks a name with the speech settings
    // The club transponder pool as a picker: true with a code and its description.
    std::function<bool(QString &codigo, QString &descripcion)> ElegirTransponderClub;
    // The team editor for the record or the entry.
    std::function<void(uFrmCoche::TCoche &)> EditarEquipo;
    std::function<void(TInscripcion &)> EditarEquipoInscripcion;

    // Handlers.
    void BtnAceptarClick();
    // The rules "&Aceptar" checks: a name, and a licence no other driver has. A refusal is shown and the field
    // that breaks the rule takes the focus.
    bool DatosValidos();
    void BtnTranspondersClick();
    void BtnClubClick();
    void BtnComponentesClick();
    void ETransponderChange();
    void CBPaisChange();
    void CapturarImagen(bool bandera);
    void QuitarImagen(bool bandera);
    void PColorClick();
    // The stage grid's edits, written straight into the entry; false (and an error box) for a refused text.
    bool GridQualifySetEditText(int fila, int columna, const QString &texto);

    bool ModoInscripcion() const { return inscripcion_ != nullptr; }
    int IdPiloto() const;
    QImage ImagenFoto() const { return foto_; }
    QImage ImagenBandera() const { return bandera_; }
    platform::TColor ColorElegido() const { return color_; }

    QLineEdit *ENumero = nullptr, *ELicencia = nullptr, *ENombre = nullptr, *ENick = nullptr, *ENombreTTS = nullptr,
              *EAbreviado = nullptr, *ERanking = nullptr, *EF1 = nullptr, *EF2 = nullptr, *EF3 = nullptr,
              *EFrecuencia = nullptr, *EMotor = nullptr, *EChasis = nullptr, *EFinal = nullptr;
    QCheckBox *ChkActivo = nullptr, *ChkEquipo = nullptr;
    QPushButton *btnEscuchaNombre = nullptr, *pColor = nullptr, *BtnTransponders = nullptr, *BtnClub = nullptr,
                *BtnComponentes = nullptr, *BtnAceptar = nullptr, *BtnCancelar = nullptr;
    QComboBox *EClub = nullptr, *CBPais = nullptr, *ETransponder = nullptr, *CBGrupos = nullptr, *CBClase = nullptr;
    QLabel *ImgCountry = nullptr, *lTransponderAlias = nullptr, *lGrupo = nullptr, *Foto = nullptr, *Bandera = nullptr,
           *TntLabel1 = nullptr, *TntLabel2 = nullptr, *TntLabel4 = nullptr, *TntLabel5 = nullptr;
    QGroupBox *Panel1 = nullptr;
    QTableWidget *GridQualify = nullptr;

protected:
    bool eventFilter(QObject *objeto, QEvent *event) override;
    void reject() override;

private:
    void CrearControles();
    void Preparar();
    void CargaClubes(const QString &club);
    void CargarClases(int claseId);
    void CargarPaises(const QString &iso);
    void MostrarTransponders(const QString &actual);
    void MostrarImagenes(const QImage &foto, const QImage &bandera);
    void PintarColor(platform::TColor color);
    void LlenarGrupos(const TListaCodigos &grupos, int grupoId);
    void LlenarEtapas(int etapas);
    TRegistroPilotos &Registro();
    // A text field held to what its column takes: a value filled in longer than that is shown and kept whole,
    // and only a changed one must fit.
    struct CampoLimitado {
        QLineEdit *edicion;
        int maximo;
        const char *nombre;  // the field's label
        QString mostrado;    // what it was filled with
    };
    void Limitar(QLineEdit *edicion, int maximo, const char *nombre);
    void MostrarTexto(QLineEdit *edicion, const QString &texto);
    void SeleccionarClase(int claseId);
    // The class read for a record or entry that holds `guardada`.
    int ClaseLeida(int guardada) const;
    // Every opening starts on the name, the first field a user types.
    void EmpezarPorNombre();

    TDatos &datos_;
    std::unique_ptr<TRegistroPilotos> registro_;
    uFrmCoche::TCoche *coche_ = nullptr;
    TInscripcion *inscripcion_ = nullptr;
    TPrueba *prueba_ = nullptr;
    QImage foto_, bandera_;
    platform::TColor color_ = 0;
    bool llenando_ = false;
    std::vector<CampoLimitado> limitados_;
};

// The dialog the manager creates at start-up for the register; null until then.
inline TFrmCoche *FrmCoche = nullptr;

// The driver's side of an entry confirmed in the dialog: his record with the dialog's fields (not his ranking,
// transponder and frequencies), and his transponder list when "..." changed it.
struct PilotoDeInscripcion {
    int idPiloto = 0;
    std::optional<uFrmCoche::TCoche> coche;  // none when the driver's row is gone
    std::optional<QList<timing::TTransponderExtra>> transponders;
};

// An entry of a race in the driver dialog (the program's, else one of its own). Confirmed: true, the entry holds
// the dialog's fields, `piloto` what is to be written of the driver; nothing is written. `cambioTransponder` tells
// whether the transponder or a frequency changed.
bool DialogoInscripcionPrueba(QWidget *owner, TDatos &datos, TPrueba &prueba, TInscripcion &inscripcion,
                              bool todasLasEtapas, bool &cambioTransponder, PilotoDeInscripcion &piloto);
// Writes the driver's side in one transaction: his transponder list, then his row; a failure of the row only
// leaves the driver as he was.
void GrabarPilotoDeInscripcion(TDatos &datos, PilotoDeInscripcion &piloto);
// Both in one: confirmed, the entry and the driver's side are written in one transaction. False when cancelled.
bool EditarInscripcionPrueba(QWidget *owner, TDatos &datos, TPrueba &prueba, TInscripcion &inscripcion,
                             bool todasLasEtapas, bool *cambioTransponder = nullptr);

}  // namespace manager
