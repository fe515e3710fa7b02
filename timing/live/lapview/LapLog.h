#pragma once

// The lap log: every recorded pass, newest first, coloured by the pass's alarm kind.

#include "FramePacing.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <vector>

class QMenu;
class QTreeView;

namespace timing {

class TCoche;

struct FilaLapLog {
    QString piloto;
    QString vueltas;
    QString tiempo;
    QColor color;
};

// Text colour of a pass: lime for a personal best or record, purple (yellow on purple) for a track or class
// record, white otherwise.
QColor ColorLapLog(int alarma);

class LapLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Rows kept: a long race would otherwise keep one row for every pass it ever had.
    static constexpr std::size_t MaxFilas = 2000;
    // The row of a pass as it shows now.
    static FilaLapLog FilaDe(const TCoche &coche, int alarma);
    void AgregarVuelta(const TCoche &coche, int alarma) { AgregarFilas({FilaDe(coche, alarma)}); }
    // Rows of passes, oldest first, added as one change: the newest goes on top.
    void AgregarFilas(std::vector<FilaLapLog> filas);
    void Limpiar();
    const FilaLapLog &Fila(int i) const { return filas_[std::size_t(i)]; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::deque<FilaLapLog> filas_;
};

// "Log de vueltas": docked in the race window's lap-log panel, or floating; closing it docks it again. The passes
// of a frame reach the list together, and a list with no room on the screen takes them when it gets some.
class TFrmLapLog : public QWidget {
    Q_OBJECT
public:
    explicit TFrmLapLog(QWidget *anfitrion);
    void AgregarVuelta(const TCoche &coche, int alarma);
    void Limpiar();
    void Acoplar(bool acoplada);
    bool Acoplada() const { return acoplada_; }
    // The width it takes docked (kept while it floats).
    int AnchoAcoplada() const { return anchoAcoplada_; }
    void AsignarAnchoAcoplada(int ancho);

    static inline const QString Seccion = QStringLiteral("FORM_LAP_LOG");
    // Section FORM_LAP_LOG: docked or floating with its place and size, the list's font size and column widths.
    // `abierta` is whether the user left it open; the loader gives back what the file says (a docked lap log
    // dragged shut is closed).
    bool CargarConfiguracion(const QString &ini);
    void GuardarConfiguracion(const QString &ini, bool abierta) const;
    // With every pass added so far.
    LapLogModel &Modelo()
    {
        Volcar();
        return modelo_;
    }
    QTreeView *Lista() const { return LVLapLog; }
    // The race window shows or hides its lap-log panel with the docking.
    std::function<void(bool acoplada, int ancho)> OnAcoplar;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void Volcar();

    LapLogModel modelo_;
    std::vector<FilaLapLog> pendientes_;  // passes not in the list yet, oldest first
    platform::SiguienteFrame frame_{[this] { Volcar(); }};
    QTreeView *LVLapLog = nullptr;
    QMenu *LapLogPopUp = nullptr;
    QPointer<QWidget> anfitrion_;
    bool acoplada_ = true;
    int anchoAcoplada_ = 320;
};

}  // namespace timing
