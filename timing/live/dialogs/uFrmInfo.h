#pragma once

#include <QLabel>
#include <QWidget>

namespace timing {

// The start-up information box: the program's version and a progress text that start-up steps update.
class TFrmInfo : public QWidget {
    Q_OBJECT
public:
    explicit TFrmInfo(QWidget *parent = nullptr);
    ~TFrmInfo() override;

    // Shows the text at once; with -test the window hides and closes instead.
    void MostrarTexto(const QString &texto);
    QString textoActual() const { return progreso_->text(); }

private:
    QLabel *LabelVersion;
    QLabel *progreso_;
};

// The open information window, or none.
inline TFrmInfo *FrmInfo = nullptr;

// Shows a progress text in the information window when it exists.
void MostrarInfo(const QString &texto);

// Places the window on the monitor with that index (from 0, in the system's order) and maximises it there; with no
// such monitor the window stays where it is.
void MaximizarEnMonitor(QWidget *form, int indice);

}  // namespace timing
