#pragma once

#include "EventLog.h"
#include "uFormatW.h"

#include <QColor>
#include <QDateTime>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QWidget>

#include <optional>

class QAction;
class QListView;
class QMenu;

namespace timing {

// Text and background of a row of the log list.
struct TColoresFila {
    QColor texto;
    QColor fondo;
};

// Selected rows keep their colour on the selection background, except red, magenta and light blue rows,
// which would not read on it. Unselected rows are drawn on black.
TColoresFila ColoresFilaLog(const QColor &color, bool seleccionada, const QPalette &paleta);

class TFrmLOG;

// Draws the rows: fixed height, the entry's colour, text two pixels in from the top left.
class LogRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LogRowDelegate(TFrmLOG *form);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    TFrmLOG *form_;
};

// The event log window: a list of time-stamped, coloured entries. The entries live in `Modelo()`, which
// the list view shows through a model, so thousands of rows cost no widget each.
class TFrmLOG : public QWidget {
    Q_OBJECT
public:
    static constexpr int AltoFila = 16;

    explicit TFrmLOG(QWidget *parent = nullptr, TEventLog::Reloj reloj = {});
    ~TFrmLOG() override;

    TEventLog &Modelo() { return modelo_; }
    const TEventLog &Modelo() const { return modelo_; }
    const QList<TLogItem> &Eventos() const { return modelo_.Eventos(); }
    bool EsVentanaCoche() const { return esVentanaCoche_; }

    void Agregar(std::optional<int> dorsal, const QString &texto, int nivel);
    void AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, const QDateTime &hora);
    void AgregarEnHora(std::optional<int> dorsal, const QString &texto, int nivel, double tiempoCarrera);
    void AnadirItem(const TLogItem &item);
    void IniciarActualizacion();
    void FinalizarActualizacion();
    void Limpiar(bool cabecera);
    void EscribirCabecera();
    // Opens a free-standing window with a snapshot of the entries of one car; it frees itself on closing.
    TFrmLOG *VentanaCoche(const QString &textoCoche);
    void GuardarFichero(const QString &fichero, const QString &destino, bool anadir);
    void CargarFichero(const QString &fichero);

    // The selected row; after new lines, the last row, which the list selects on the next turn of the event loop.
    int FilaSeleccionada() const;
    void SeleccionarFila(int fila);
    // Width of every row: the widest row's text and its margins.
    int AnchoFilas() const { return anchoFilas_; }

    // Handlers.
    void PopupMenu1Popup();
    void Vereventodeestecoche1Click();
    void Copiar1Click();
    void Guardarcomo1Click();
    void Limpiar1Click();
    void LBLogDblClick();
    void LBLogDrawItem(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    QListView *LBLog = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Vereventodeestecoche1 = nullptr;
    QAction *Copiar1 = nullptr;
    QAction *Guardarcomo1 = nullptr;
    QAction *Propiedades1 = nullptr;
    QAction *Limpiar1 = nullptr;

private:
    void FormCreate();
    void CrearMenu();
    void Traducir();
    void PedirSeleccionUltima();
    void SeleccionarUltima();
    void MedirFilas(int desde, int hasta, bool deNuevo);

    TEventLog modelo_;
    bool esVentanaCoche_ = false;
    bool ultimaPendiente_ = false;  // the last row is to be selected on the next turn of the event loop
    int anchoFilas_ = 1;  // the widest row's text and its margins
    qreal anchoCelda_ = 0;  // the one advance of the font's printable Latin-1 characters; 0 when they differ
};

// The log window of the race window; nullptr until the race window creates it.
inline TFrmLOG *FrmLOG = nullptr;
// Mark of the start-up timing routines.
inline QDateTime HoraMarca;

// Plain routines for every unit; they do nothing while FrmLOG is nullptr.
void Log(const QString &texto, int nivel);
void LogTexto(const QString &texto);
void LogFmt(const QString &format, const manager::FormatArgs &args, int level);
void LogTextoFmt(const QString &format, const manager::FormatArgs &args);

// Start-up timing: MarcarTiempo sets the mark; LogTiempo logs "text: seconds.milliseconds" since it
// (timed by the log's clock) and, with `nuevaMarca`, sets a new mark.
void MarcarTiempo(const QDateTime &ahora = QDateTime::currentDateTime());
void LogTiempo(const QString &texto, bool nuevaMarca, int nivel);

}  // namespace timing
