#pragma once

#include "SessionPanels.h"

#include <QWidget>

#include <functional>

namespace timing {

// The free-standing panel that hosts the practice session windows and the team windows: docked as borderless
// children, laid out in rows, the team windows scaled together with Ctrl and plus or minus.
class TFrmPanelSesiones : public QWidget {
    Q_OBJECT
public:
    explicit TFrmPanelSesiones(QWidget *parent = nullptr);

    // The race window's toolbar button follows the panel: pressed while shown.
    std::function<void(bool visible)> BotonPulsado;
    // Runs as the panel shows, before its windows are placed: the session windows not built yet are built.
    std::function<void()> AlMostrarse;

    void Acoplar(QWidget *ventana);
    void Organizar();
    void Escalar(int paso);
    void Retraducir();
    void GuardarPosicion(const QString &ficheroIni) const;
    void CargarPosicion(const QString &ficheroIni);

    // The windows that the rows place: docked children that the user did not give a border.
    QList<QWidget *> VentanasAcopladas() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void childEvent(QChildEvent *event) override;

private:
    // Where the rows stand after the last docked window: a new one is placed after it without moving the rest,
    // while no window left the panel and its width stayed.
    FilasVentanas filas_;
    bool filasAlDia_ = false;
};

}  // namespace timing
