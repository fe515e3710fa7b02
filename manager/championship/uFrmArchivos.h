#pragma once

// The archive commands of the main window: a race's or championship's folder with the database into a ZIP file,
// and such a file back over the data folder; the progress window that shows the work.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <optional>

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
// What an import that went in leaves to tell.
struct ImportacionHecha {
    QStringList carpetasSinOrdenar;  // folders of the old rows that could not be put in order
    QString copiaAnterior;           // the copy of the database replaced
};
// Restores an archive into the data folder, reloads the data module's lists and puts the folders of the old rows
// where the new ones expect them. Refusals and errors are shown, saying whether the data of now was kept. Gives
// nothing when the archive was not imported.
std::optional<ImportacionHecha> ImportarZip(TDatos &datos, const QString &fichero, TFrmProgreso *progreso);
// The box that says the import of `fichero` is done, naming where the database replaced is kept and the folders
// left as they were.
void MostrarImportacionTerminada(const QString &fichero, const ImportacionHecha &hecha);

// The save dialog proposing `nombrePropuesto` (".zip" added) in the last folder used, then the export.
bool ExportarZipPreguntando(QWidget *padre, TDatos &datos, int niveles, const QString &carpeta,
                            const QString &nombrePropuesto, TFrmProgreso *progreso);
// The warning and the open dialog of an import: the archive chosen, or empty when the user stopped.
QString ElegirArchivoImportacion(QWidget *padre);

}  // namespace manager
