#pragma once

// The entry import wizard: the lines of a CSV file of drivers beside the stored drivers; each line is matched to a
// stored driver, left to become a new one or ignored; then the drivers are registered and, for a race window,
// entered into its race.

#include "ImportacionPilotos.h"

#include <QDialog>
#include <QPointer>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager {

class TDatos;
class TFrmPrueba;
class TServiciosPrueba;

// "Actualización de datos": which of two rows (the file's, the database's) is kept.
class TFrmConfirma : public QDialog {
    Q_OBJECT
public:
    explicit TFrmConfirma(QWidget *parent = nullptr);
    // The two rows, each Nombre, Nick, Trans., Club/Sponsor; the file's row selected. The modal result.
    int Confirmar(const QStringList &fichero, const QStringList &kolvar);
    // The chosen row's values; empty when none is chosen.
    QStringList Elegida() const { return elegida_; }
    void BtnAsignarClick();

    QTreeWidget *Lista = nullptr;
    QPushButton *BtnAsignar = nullptr, *BtnCancelar = nullptr;

private:
    QStringList elegida_;
};

class TFrmImportarPilotos : public QDialog {
    Q_OBJECT
public:
    TFrmImportarPilotos(TDatos &datos, TServiciosPrueba &servicios, QWidget *parent = nullptr);
    ~TFrmImportarPilotos() override;

    // Reads the file into the import list off the UI thread, with a progress window that can cancel it; a file that
    // cannot be read leaves the list empty. Bad lines are reported. The list shows the first `Limites.filasVista`
    // rows and says how many more there are; processing and saving take every row read. False when the reading
    // was cancelled (the list is then empty).
    bool CargarFichero(const QString &fichero);
    // The race window the wizard works for; none: drivers are only registered.
    void SetPrueba(TFrmPrueba *prueba);

    void LVImportacionSelectItem();
    void LVPilotosSelectItem();
    void BuscarCandidatos();
    void BtnAsignarClick();
    void BtnBorrarClick();
    void Ignorar1Click();
    void Propiedades1Click();
    void Eliminar1Click();
    // What the import list's and the candidates' menus offer for the current rows, before they open.
    void PopupMenu1Popup();
    void PopupMenu2Popup();
    void BtnProcesarClick();
    void BtnGuardarClick();
    // Writes the rows in the list's order; false when the file could not be written (shown).
    bool GuardarCSV(const QString &fichero);
    void OrdenarImportacion(int columna);
    void OrdenarPilotos(int columna);

    // The rows as the list shows them, in its order.
    QList<TFilaImportacion> FilasEnOrden() const;
    int Asignados() const;
    int Ignorados() const;
    int Nuevos() const;
    // What each row repeats (another line, a stored driver), in the rows' file order.
    const QList<TAvisoDuplicado> &Avisos() const { return avisos_; }
    // The class chosen for the rows without class (0: none).
    int ClaseSinClase() const;

    QLabel *LabelTitulo = nullptr, *LabelInscripciones = nullptr, *LabelAsignados = nullptr, *LabelIgnorados = nullptr,
           *LabelNuevos = nullptr, *LabelNoMostradas = nullptr, *LabelAviso = nullptr;
    QComboBox *CBClaseSinClase = nullptr;
    QTreeWidget *LVImportacion = nullptr, *LVPilotos = nullptr;
    QTextEdit *Informe = nullptr;
    QCheckBox *ChkBuscarNombre = nullptr;
    QLineEdit *ENombre = nullptr;
    QPushButton *BtnBuscar = nullptr, *BtnAsignar = nullptr, *BtnBorrar = nullptr, *BtnProcesar = nullptr,
                *BtnGuardar = nullptr, *BtnCerrar = nullptr;
    QProgressBar *Progreso = nullptr;
    QMenu *PopupMenu1 = nullptr, *PopupMenu2 = nullptr;
    QAction *NoAsignar1 = nullptr, *Ignorar1 = nullptr, *Asignar1 = nullptr, *Propiedades1 = nullptr,
            *Eliminar1 = nullptr;

    // The confirmation dialog the assignment uses (tests answer it).
    TFrmConfirma *Confirma = nullptr;
    // What a reading keeps and shows (tests lower them).
    TLimitesCSV Limites;

protected:
    // Asks first: what was not processed or saved is lost.
    void reject() override;

private:
    void CrearControles();
    void AnadirFila(int indice);
    void PintarFila(QTreeWidgetItem *item);
    void MostrarContadores();
    void ReordenarImportacion();
    TFilaImportacion *FilaDe(const QTreeWidgetItem *item);
    TFilaImportacion *FilaActual();
    QTreeWidgetItem *ItemActual() const;
    const TCandidatoImportacion *CandidatoActual() const;
    QList<int> IdsAsignados() const;
    QList<int> IndicesEnOrden() const;
    void MostrarCandidatos();
    // Finds the repeated rows again and shows them; `releer` reads the stored drivers first.
    void ActualizarAvisos(bool releer);
    void MostrarAvisoActual();
    bool PreguntarCierre();
    // The rows as "Procesar" stored them, and as they are now: closing asks only when they differ.
    QStringList Huella() const;

    TDatos &datos_;
    TServiciosPrueba &servicios_;
    QPointer<TFrmPrueba> prueba_;
    QList<TFilaImportacion> filas_;
    QStringList procesadas_;
    bool extendido_ = false;
    std::vector<TCandidatoImportacion> candidatos_;
    TRegistroImportacion registro_;
    QList<TAvisoDuplicado> avisos_;
    int columnaOrden_ = 1, columnaOrdenPilotos_ = 0;
    bool ascendente_ = true, ascendentePilotos_ = true;
};

}  // namespace manager
