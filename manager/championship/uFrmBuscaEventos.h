#pragma once

// The event finder: the events from a day on, by name; opens, creates and deletes them.

#include <QWidget>

#include "WidgetTranslation.h"

#include <functional>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace manager {

class TDatos;

class TFrmBuscaEventos : public QWidget {
    Q_OBJECT
public:
    explicit TFrmBuscaEventos(TDatos &datos, QWidget *parent = nullptr);

    void Buscar();
    void Refrescar() { Buscar(); }
    // The selected events' ids, in list order.
    QStringList Seleccionados() const;
    void Abrir();
    void Nuevo();
    // Asks for each selected event; each one deleted goes with its races as the user answers.
    void Borrar();

    // The main window opens an event's window (its id) or a new event's (an empty id), and closes the window of
    // an event being deleted.
    std::function<void(const QString &eventoId)> AbrirEvento;
    std::function<void(const QString &eventoId)> CerrarEvento;

    QDateEdit *dtDesde = nullptr;
    QLineEdit *ENombre = nullptr;
    QPushButton *BuscaCampenato = nullptr;
    QPushButton *BtnNuevo = nullptr, *BtnPropiedades = nullptr, *BtnEliminar = nullptr;
    QTreeWidget *QEvents = nullptr;

protected:
    void changeEvent(QEvent *evento) override;

private:
    void ActualizarBotones();

    TDatos &datos_;
};

}  // namespace manager
