#pragma once

#include <QDialog>

namespace timing {

// What to do with a transponder that no driver owns: 7 create a new driver, 6 bind it to an existing one.
class TFrmNuevoTranponder : public QDialog {
    Q_OBJECT
public:
    explicit TFrmNuevoTranponder(QWidget *parent = nullptr);
};

// Asks and gives 7 (new driver), 6 (existing driver) or 2 (closed otherwise).
int PreguntarTransponderNuevo(QWidget *parent = nullptr);

}  // namespace timing
