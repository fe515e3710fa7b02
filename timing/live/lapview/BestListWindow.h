#pragma once

// The shared shape of the best-laps and best-results lists: a read-only list of text rows on dark alternating
// rows that docks into a tab of the lap list window or floats, scrolls through itself once a second, changes its
// font with Ctrl and the wheel or Ctrl +/-, and keeps its layout in the settings file.

#include "BestLists.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class QTreeView;

namespace timing {

// Rows of texts with a text colour per row; the background alternates by row index.
class FilasTextoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FilasTextoModel(QStringList titulos, QList<Qt::Alignment> alineaciones, QObject *parent = nullptr);

    // `colores`: the text colour of each row; an invalid colour (or none) keeps the list's font colour. Rows that
    // stay the same are left alone: the views hear of the rows changed, added or removed only.
    void Asignar(QList<FilaTexto> filas, QList<QColor> colores = {});
    const QList<FilaTexto> &Filas() const { return filas_; }
    const QStringList &Titulos() const { return titulos_; }
    QColor Fondos[2] = {QColor(16, 16, 96), QColor(32, 32, 128)};

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // A heading set again, as a language switch does.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

private:
    QStringList titulos_;
    QList<Qt::Alignment> alineaciones_;
    QList<FilaTexto> filas_;
    QList<QColor> colores_;
};

// The list's own scroll walk, one step a tick: shown from the top, one row further per tick once the rows pass
// the bottom edge, a rest of 10 ticks at the end, then again from the top; a hand scroll moves the walk to the
// top visible row.
struct PasoAutoScroll {
    int indice = 0;
    int pausa = 0;
    // The row to bring into view on this tick, or -1.
    int Paso(int filas, int primeraVisible, int visibles);
};

// Text for the clipboard: the titles joined by TAB, then one line per row of quoted texts joined by TAB.
QString TextoCopiaLista(const QStringList &titulos, const QList<FilaTexto> &filas);

class TFrmListaMejores : public QWidget {
    Q_OBJECT
public:
    // `muestras`: each column's width sample; `seccion`: the settings section of the layout.
    TFrmListaMejores(const QStringList &titulos, const QList<Qt::Alignment> &alineaciones, QStringList muestras,
                     QString seccion, QWidget *anfitrion);
    ~TFrmListaMejores() override;

    FilasTextoModel &Modelo() { return *modelo_; }
    // The list is hidden behind "Cargando información ..." while it loads.
    void MostrarCargando(bool cargando);

    void Acoplar(bool acoplada);
    bool Acoplada() const { return acoplada_; }
    void ActivarAutoScroll(bool activo);
    bool AutoScroll() const { return autoScroll_; }
    void AjustarAnchoColumnas();
    void AumentarFuente();
    void DisminuirFuente();
    void TimerTick();
    void CargarConfiguracion(const QString &ini);
    void GuardarConfiguracion(const QString &ini) const;
    // The selected row, -1 for none.
    int FilaSeleccionada() const;
    void SeleccionarFila(int fila);
    QString TextoCopia() const { return TextoCopiaLista(modelo_->Titulos(), modelo_->Filas()); }

    // The host tab is shown exactly while the window is docked.
    std::function<void(bool visible)> MostrarPestana;
    // Ctrl+R.
    std::function<void()> Recargar;

    QTreeView *Lista = nullptr;
    QLabel *LabelLoading = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *objeto, QEvent *event) override;

private:
    FilasTextoModel *modelo_ = nullptr;
    QStringList muestras_;
    QString seccion_;
    QWidget *anfitrion_ = nullptr;
    bool acoplada_ = true;
    bool autoScroll_ = false;
    PasoAutoScroll paso_;
};

}  // namespace timing
