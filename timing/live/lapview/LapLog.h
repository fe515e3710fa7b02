#pragma once

// The lap log: every recorded pass, newest first, coloured by the pass's alarm kind.

#include "FramePacing.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

class QMenu;
class QTreeView;

namespace timing {

class TCoche;
class TListaVueltas;
class TVueltaCorredor;

// Text colour of a pass: lime for a personal best or record, purple (yellow on purple) for a track or class
// record, white otherwise.
QColor ColorLapLog(int alarma);

// The rows are the session's laps from the last clearing on, read where the session keeps them: a pass costs the
// log nothing but the colour of a pass that is not white. Laps a correction removes leave the rows with them.
class LapLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    // The session's laps (none: an empty log). The log starts empty: it shows the laps recorded from now on.
    void VerVueltas(const TListaVueltas *vueltas);
    // The lap was just recorded with the alarm: its colour. The row shows at the next Actualizar.
    void AgregarVuelta(const TVueltaCorredor &vuelta, int alarma);
    // The rows take the laps recorded since the last call, as one change.
    void Actualizar();
    // Laps recorded that the rows do not show yet (or a session that changed under them).
    bool Pendiente() const;
    // The laps recorded so far leave the log.
    void Limpiar();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Marca {
        const TCoche *coche;  // the pass's car: a lap freed and another made at its address is not the pass
        std::uint8_t alarma;
    };
    // The texts of a shown lap, made again when the lap's values changed.
    struct Textos {
        const TVueltaCorredor *vuelta = nullptr;
        double tiempo = 0;
        int numero = 0;
        QString vueltas, tiempoTexto;
    };
    const TVueltaCorredor *Vuelta(int fila, qsizetype *indice = nullptr) const;
    const Textos &TextosDe(const TVueltaCorredor &vuelta, qsizetype indice) const;
    QColor Color(const TVueltaCorredor &vuelta) const;
    // Laps left the session: the rows start again at the oldest lap shown, wherever it is now.
    void Reanclar();

    const TListaVueltas *vueltas_ = nullptr;
    qsizetype inicio_ = 0;  // the session's index of the oldest row
    qsizetype filas_ = 0;   // rows the views know
    qsizetype nuevas_ = 0;  // laps recorded since the rows were last brought up to date
    // The oldest row's lap, to find the rows again after laps left; compared, never read.
    const TVueltaCorredor *ancla_ = nullptr;
    const TCoche *cocheAncla_ = nullptr;
    std::uint64_t generacion_ = 0;
    QHash<const TVueltaCorredor *, Marca> marcas_;  // passes that do not show in white
    // A screen of rows is drawn many times between two passes: its texts are made once, by the session's index.
    mutable std::array<Textos, 128> textos_;
};

// "Log de vueltas": docked in the race window's lap-log panel, or floating; closing it docks it again. The passes
// of a frame reach the list together, and a list with no room on the screen takes them when it gets some.
class TFrmLapLog : public QWidget {
    Q_OBJECT
public:
    explicit TFrmLapLog(QWidget *anfitrion);
    // The session whose laps the log shows; none before the window goes.
    void VerVueltas(const TListaVueltas *vueltas);
    // The car's pass that the session just recorded as its newest lap.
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
    QMenu *Menu() const { return LapLogPopUp; }
    // The race window shows or hides its lap-log panel with the docking.
    std::function<void(bool acoplada, int ancho)> OnAcoplar;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    void Volcar();

    const TListaVueltas *vueltas_ = nullptr;
    LapLogModel modelo_;
    platform::SiguienteFrame frame_{[this] { Volcar(); }};
    QTreeView *LVLapLog = nullptr;
    QMenu *LapLogPopUp = nullptr;
    QPointer<QWidget> anfitrion_;
    bool acoplada_ = true;
    int anchoAcoplada_ = 320;
};

}  // namespace timing
