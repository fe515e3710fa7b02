#pragma once

// The archive commands of the main window: a race's or championship's folder with the database into a ZIP file,
// and such a file back over the data folder; the progress window that shows the work.

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;

namespace manager {

class TDatos;

class TFrmProgreso : public QDialog {
    Q_OBJECT
public:
    explicit TFrmProgreso(QWidget *parent = nullptr);

    // The last 60 characters of a file name; the window repaints at once.
    void MostrarPaso(const QString &texto);
    void Avance(int porcentaje);
    static QString TextoPaso(const QString &texto);

    QProgressBar *progreso = nullptr;
    QLabel *lPaso = nullptr;
};

// Writes the archive of `carpeta` (stored under its last `niveles` + 1 components) and the database, showing
// `progreso` when given. Errors are shown; true when written.
bool ExportarZip(TDatos &datos, int niveles, const QString &carpeta, const QString &fichero, TFrmProgreso *progreso);
// Restores an archive into the data folder, then reloads the data module's lists. Refusals and errors are shown;
// true when restored.
bool ImportarZip(TDatos &datos, const QString &fichero, TFrmProgreso *progreso);

// The same with their dialogs: the save dialog proposing `nombrePropuesto` (".zip" added) in the last folder used;
// the warning and the open dialog.
bool ExportarZipPreguntando(QWidget *padre, TDatos &datos, int niveles, const QString &carpeta,
                            const QString &nombrePropuesto, TFrmProgreso *progreso);
bool ImportarZipPreguntando(QWidget *padre, TDatos &datos, TFrmProgreso *progreso);

}  // namespace manager
