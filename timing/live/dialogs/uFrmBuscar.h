#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class QTreeWidget;

namespace timing {

class TCoche;
class TListaCoches;

// Whether a car matches the search: its display name contains the name filter, or its main transponder the
// transponder filter. Only the letters a to z are compared without case; an empty filter matches nothing.
bool CocheCoincideBusqueda(const QString &nombre, const QString &transponder, const TCoche &coche);

// The search window over the cars of the race: the chosen car's index goes to the callback.
class TFrmBuscar : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBuscar(QWidget *parent = nullptr);

    const TListaCoches *Coches = nullptr;
    std::function<void(int indice)> OnSeleccion;

    void Buscar();
    void AgregarFila(const TCoche &coche, int indice);

    QLineEdit *ENombre = nullptr;
    QLineEdit *ETransponder = nullptr;
    QTreeWidget *LVEncontrados = nullptr;
};

}  // namespace timing
