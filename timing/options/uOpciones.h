#pragma once

#include "SettingsFile.h"

#include <QDialog>

namespace timing {

// The options window: shows and edits the settings that the settings file sequence loads and saves.
class TFrmOpciones : public QDialog {
    Q_OBJECT
public:
    explicit TFrmOpciones(QWidget *parent = nullptr);

    SettingsFile &Configuracion() { return configuracion_; }

    bool CargarConfiguracion(const QString &fichero) { return configuracion_.CargarConfiguracion(fichero); }
    void GuardarConfiguracion(const QString &fichero) { configuracion_.GuardarConfiguracion(fichero); }

    // The caption shows the window title, " - " and the settings file (its last 40 characters after "...").
    void MostrarFicheroConfiguracion(const QString &fichero);

private:
    SettingsFile configuracion_;
    QString titulo_;
};

inline TFrmOpciones *FrmOpciones = nullptr;

}  // namespace timing
