#pragma once

// "Organización de eventos": an event's races and the one running order of all their runs, with planned times,
// headings, run sheets, the timetable as HTML and the start of a run in its race window.

#include "PlanEvento.h"
#include "WidgetTranslation.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTimeEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager {

class TDatos;
class TEvento;
class TFrmEventRound;
class TPrueba;
class TServiciosEvento;

class TFrmEvento : public QWidget {
    Q_OBJECT
public:
    enum ColumnaCarrera { ColNumero = 0, ColClase, ColCarrera, ColSerie, ColDuracion, ColInicio, ColFin };

    TFrmEvento(TDatos &datos, TServiciosEvento *servicios, QWidget *parent = nullptr);
    ~TFrmEvento() override;

    // A new stored event of that name and date.
    void NuevoEvento(const QString &nombre, const QDate &fecha);
    // Loads and shows a stored event; false when there is none of that id.
    bool AbrirEvento(const QString &guid);
    // The event's id as text; empty without an event.
    QString EventoId() const;
    bool ContienePrueba(int pruebaId) const;
    // A race added from its window (or just created).
    void AgregarPruebaVentana(int pruebaId);
    // A race saved in its window: its names in the race list and the schedule.
    void ActualizarPrueba(const TPrueba &prueba);
    // A run reported as run by the timing program.
    void ActualizarCarrera(int carreraId, const QDateTime &inicio, const QDateTime &fin);
    // Races dropped as text, one prueba_id a line.
    void AgregarPruebasTexto(const QString &texto);

    // Commands.
    void BtnAddClick();
    void BtnDelClick();
    void SubirPrueba();
    void BajarPrueba();
    void BtnReiniciarClick();
    void Regenerar(bool numerosGuardados);
    void SubirCarrera();
    void BajarCarrera();
    void MoverCarreras(const QList<int> &filas, int destino);
    // The run dialog on a run row; the answer of the dialog (Accepted or Rejected) or -1 on another row.
    int EditarCarrera(int fila);
    bool ImprimirCarreras();
    void CopiarHorarios();
    // "&Iniciar" on the selected run row; false when nothing was started.
    bool Iniciar();
    void BtnKLVLiveClick();
    // The selected schedule rows, top to bottom.
    QList<int> FilasSeleccionadas() const;
    void SeleccionarFila(int fila);
    void ActualizarBotones();
    // Stores the header, the event and every run's number and start (once).
    void Grabar();

    TPlanEvento &Plan() { return plan_; }
    TEvento *Evento() const { return evento_.get(); }
    // The run dialog shown by EditarCarrera; tests answer it.
    std::function<int(TFrmEventRound &)> MostrarDialogo;

    QLineEdit *ENombreEvento = nullptr;
    QDateEdit *dtFechaEvento = nullptr;
    QTimeEdit *dtPausaSeries = nullptr;
    QRadioButton *rbtnCarrera = nullptr;
    QRadioButton *rbtnSerie = nullptr;
    QCheckBox *ChkMezclar = nullptr;
    QTreeWidget *LVPruebas = nullptr;
    QPushButton *BtnAdd = nullptr, *BtnDel = nullptr, *BtnUp = nullptr, *BtnDown = nullptr;
    QPushButton *BtnRegenera = nullptr, *BtnReiniciar = nullptr, *BtnImprimir = nullptr, *BtnKLVLive = nullptr;
    QTreeWidget *LVRaces = nullptr;
    QMenu *Popup = nullptr;
    QAction *Imprimir1 = nullptr, *Copyschedule1 = nullptr, *Iniciar1 = nullptr;
    QPushButton *BtnCerrar = nullptr;

protected:
    void changeEvent(QEvent *evento) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void CrearControles();
    void MostrarEvento();
    void GuardarCabecera();
    void LeerAjustes();
    void AnadirPrueba(const TPrueba &prueba, bool recargar);
    bool AgregarPruebaId(int pruebaId);
    void MostrarFilas();
    void PintarFila(int fila);
    void Titulo();
    void ActualizarPopup();
    QList<int> PruebasLista() const;
    int PruebaSeleccionada() const;
    void IntercambiarPruebas(int a, int b);
    void CambiarCarrera(int paso);
    // Runs a change of the plan and shows the rows again, whatever happened.
    void CambiarPlan(const std::function<void()> &cambio);
    // The plan row of a schedule row; -1 when its run is gone.
    int FilaPlan(const QTreeWidgetItem *item) const;

    TDatos &datos_;
    TServiciosEvento *servicios_;
    std::unique_ptr<TEvento> evento_;
    TPlanEvento plan_;
    int pruebaOrigen_ = 0;
    bool grabado_ = false;
};

}  // namespace manager
