/*
 * Runs the ZIP export and import behind a progress window and turns their exceptions into
 * messages. An export goes from ExportarZipPreguntando, which asks for the name, to ExportarZip.
 * An import takes three calls: ElegirArchivoImportacion gives the file, ImportarZip does the work,
 * and MostrarImportacionTerminada reports its result. The dialogs of both share one remembered
 * folder.
 */
#include "uFrmArchivos.h"

#include "ArchivoDatos.h"
#include "CursorEspera.h"
#include "FileDialogs.h"
#include "Prompt.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace manager {

namespace {

// The folder of the last archive chosen, for the next dialog.
QString &CarpetaArchivos()
{
    // Starts at the home folder and lasts as long as the program runs. Callers assign through the
    // reference to change it.
    static QString carpeta = QDir::homePath();
    return carpeta;
}

QString FiltroZip()
{
    return platform::Translate("Archivos ZIP (*.zip)");
}

// Shows the window while the work runs and closes it on every way out.
class ProgresoVisible {
public:
    // A null window is accepted, and the work then runs without progress. Otherwise the bar and
    // the text are reset first, so nothing of an earlier run shows.
    explicit ProgresoVisible(TFrmProgreso *ventana) : ventana_(ventana)
    {
        if (!ventana_)
            return;
        ventana_->Avance(0);
        ventana_->MostrarPaso({});
        ventana_->show();
    }
    ~ProgresoVisible()
    {
        if (ventana_)
            ventana_->close();
    }
    ProgresoArchivo Aviso() const
    {
        // The callback holds the window pointer itself, not this object, so the window must
        // outlive every call to it. An empty file name moves the bar and keeps the last name on
        // screen.
        return [v = ventana_](int porcentaje, const QString &fichero) {
            if (!v)
                return;
            v->Avance(porcentaje);
            if (!fichero.isEmpty())
                v->MostrarPaso(fichero);
        };
    }

private:
    TFrmProgreso *ventana_;
};

}  // namespace

TFrmProgreso::TFrmProgreso(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmProgreso"));
    setWindowTitle(QStringLiteral("Export Kolvar data"));
    auto *layout = new QVBoxLayout(this);
    progreso = new QProgressBar(this);
    progreso->setObjectName(QStringLiteral("progreso"));
    progreso->setRange(0, 100);
    lPaso = new QLabel(this);
    lPaso->setObjectName(QStringLiteral("lPaso"));
    lPaso->setAlignment(Qt::AlignCenter);
    lPaso->setFont(QFont(QStringLiteral("Verdana"), 9));
    layout->addWidget(progreso);
    layout->addWidget(lPaso);
    resize(420, 90);
}

QString TFrmProgreso::TextoPaso(const QString &texto)
{
    // Keeps the end of the path, where the file name is: a text of 75 characters loses its first
    // 15.
    return texto.size() > 60 ? texto.right(60) : texto;
}

void TFrmProgreso::MostrarPaso(const QString &texto)
{
    lPaso->setText(TextoPaso(texto));
    // setText alone would wait for the event loop to paint, and the work may keep that loop from
    // running.
    repaint();
}

void TFrmProgreso::Avance(int porcentaje)
{
    // QProgressBar ignores a value out of its range, so without the clamp a 104 would leave the
    // bar where it was instead of filling it.
    progreso->setValue(std::clamp(porcentaje, 0, 100));
}

bool ExportarZip(TDatos &datos, int niveles, const QString &carpeta, const QString &fichero, TFrmProgreso *progreso)
{
    ProgresoVisible visible(progreso);
    CursorEspera espera;
    try {
        ExportarArchivo(datos.DB(), carpeta, niveles, fichero, visible.Aviso());
        return true;
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return false;
    }
}

// A result means the rows and files went in, even if an error box was shown for a later step. An
// empty result comes with an error box.
std::optional<ImportacionHecha> ImportarZip(TDatos &datos, const QString &fichero, TFrmProgreso *progreso)
{
    std::optional<ImportacionHecha> hecha;
    QString error;
    {
        // Both guards end with this block, so the error box further down opens after the progress
        // window has closed. That is why the handlers only store their text.
        ProgresoVisible visible(progreso);
        CursorEspera espera;
        bool importado = false;
        // Declared outside the try so that the last handler can still pass on the copy's name.
        QString copiaAnterior;
        try {
            // Must be read before the import replaces the rows, because OrdenarCarpetas compares
            // the old folders with the new ones.
            const CarpetasDatos antes = LeerCarpetasDatos(datos);
            copiaAnterior =
                ImportarArchivo(datos.DB(), datos.Carpeta(), fichero, visible.Aviso(), datos.CarpetaRecursos());
            // From here on a failure no longer means that the import was refused: the last handler
            // uses this flag to choose both its message and its result.
            importado = true;
            datos.CargarListas();
            hecha = ImportacionHecha{OrdenarCarpetas(antes, LeerCarpetasDatos(datos), datos.Carpeta()), copiaAnterior};
        } catch (const ImportacionIncompleta &e) {
            // Shown as it comes, without the line saying that the data is unchanged, and no result
            // is given.
            error = platform::ExceptionText(e);
        } catch (const ArchivoRechazado &e) {
            // The refusal names the archive and says why: the file is not named a second time.
            error = platform::ExceptionText(e) + QLatin1Char('\n') + platform::Translate("La información actual no ha cambiado.");
        } catch (const std::exception &e) {
            // With the rows and files in, only what follows them failed.
            if (importado)
                hecha = ImportacionHecha{{}, copiaAnterior};
            error = importado ? platform::ExceptionText(e)
                              : platform::Translate("No se ha importado el archivo %1: %2\nLa información actual no ha "
                                                    "cambiado.")
                                    .arg(fichero, platform::ExceptionText(e));
        }
    }
    if (!error.isEmpty())
        platform::ShowError(error);
    return hecha;
}

void MostrarImportacionTerminada(const QString &fichero, const ImportacionHecha &hecha)
{
    QString texto = platform::Translate("Se ha importado el archivo %1.").arg(fichero);
    if (!hecha.copiaAnterior.isEmpty())
        texto += QStringLiteral("\n\n") +
                 platform::Translate("La base de datos anterior se ha guardado en %1.").arg(hecha.copiaAnterior);
    if (!hecha.carpetasSinOrdenar.isEmpty())
        texto += QStringLiteral("\n\n") +
                 platform::Translate("Estas carpetas de la información anterior se han dejado como estaban:") +
                 QStringLiteral("\n") + hecha.carpetasSinOrdenar.join(QLatin1Char('\n'));
    platform::Prompt(platform::PromptKind::Information, texto);
}

bool ExportarZipPreguntando(QWidget *padre, TDatos &datos, int niveles, const QString &carpeta,
                            const QString &nombrePropuesto, TFrmProgreso *progreso)
{
    QString fichero = platform::SaveFileName(padre, platform::Translate("Exportar"),
                                             QDir(CarpetaArchivos()).filePath(NombreCarpeta(nombrePropuesto) + QStringLiteral(".zip")),
                                             FiltroZip());
    if (fichero.isEmpty())
        return false;
    // Typing "copia" gives "copia.zip", while a name that already has some extension is kept as
    // typed.
    if (QFileInfo(fichero).suffix().isEmpty())
        fichero += QStringLiteral(".zip");
    // Remembered before the export runs, so the next dialog opens here even if the export fails.
    CarpetaArchivos() = QFileInfo(fichero).absolutePath();
    // ExportarZip has already shown its error, so a caller can't tell a failure from a cancelled
    // dialog by the false alone, and needn't report either.
    if (!ExportarZip(datos, niveles, carpeta, fichero, progreso))
        return false;
    platform::Prompt(platform::PromptKind::Information,
                     platform::Translate("Se ha exportado el archivo %1.").arg(QDir::toNativeSeparators(fichero)));
    return true;
}

QString ElegirArchivoImportacion(QWidget *padre)
{
    if (platform::Prompt(platform::PromptKind::Warning,
                         platform::Translate("Se sustituirá toda la información actual por la incluida en el archivo. "
                                             "Esta operación no puede deshacerse ¿desea continuar?"),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return {};
    const QString fichero =
        platform::OpenFileName(padre, platform::Translate("Importar base de datos"), CarpetaArchivos(), FiltroZip());
    // Cancelling the dialog keeps the folder remembered so far.
    if (!fichero.isEmpty())
        CarpetaArchivos() = QFileInfo(fichero).absolutePath();
    return fichero;
}

}  // namespace manager
