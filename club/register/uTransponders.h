#pragma once

#include "TransponderExtra.h"
#include "uFrmTransponder.h"

#include <QDialog>

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace timing {

// One driver's transponders with description and class: added, edited, deleted, one selected.
class TFrmTransponders : public QDialog {
    Q_OBJECT
public:
    explicit TFrmTransponders(ServiciosTransponder servicios, QWidget *parent = nullptr);

    void Mostrar(const QList<TTransponderExtra> &lista);
    // The rows as they stand.
    QList<TTransponderExtra> Lista() const;

    void BtnNuevoClick();
    void BtnPropiedadesClick();
    void BtnEliminarClick();

    QLabel *lPiloto = nullptr;
    QTreeWidget *LVTransponders = nullptr;
    QPushButton *BtnNuevo = nullptr, *BtnPropiedades = nullptr, *BtnEliminar = nullptr, *TntSpeedButton4 = nullptr,
                *BtnSeleccionar = nullptr;
    QMenu *TntPopupMenu1 = nullptr;

private:
    ServiciosTransponder servicios_;
};

}  // namespace timing
