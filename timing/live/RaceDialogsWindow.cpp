/*
 * Puts race control's questions to the operator in dialogs over the race window and turns each
 * outcome into a plain return value. Each call blocks until its dialog is answered. The relaunch
 * and stop-and-go questions use the program's shared forms when they exist and a temporary one
 * otherwise; the file, description and next-run dialogs are built anew each time.
 */
#include "RaceDialogsWindow.h"
#include "FileDialogs.h"

#include "Translate.h"
#include "uAjustes.h"
#include "uFrmRelanzar.h"
#include "uFrmSiguienteCarrera.h"
#include "uFrmMain.h"
#include "uFrmStopNGo.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uLVLog.h"

#include <QFileDialog>
#include <memory>
#include <QInputDialog>

namespace timing {

namespace {
using platform::Tr;
}  // namespace

int DialogosVentana::Relanzar(const QString &descripcion, bool practica, bool hayVueltas)
{
    if (respuestaRelanzar_)
        return *respuestaRelanzar_;
    // Start-up creates this form after the main window, so the pointer can still be null here.
    if (FrmRelanzar)
        return FrmRelanzar->Preguntar(descripcion, practica, hayVueltas);
    TFrmRelanzar dialogo(&ventana_);
    return dialogo.Preguntar(descripcion, practica, hayVueltas);
}

QString DialogosVentana::ElegirFicheroCarrera()
{
    QFileDialog dialogo(&ventana_, Tr("Guardar carrera"), CarpetaDatos, Tr("Carreras Kolvar (*.rcf)"));
    platform::PrepareFileDialog(dialogo);
    dialogo.setObjectName(QStringLiteral("SaveDialog1"));
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed as "final" comes back as "final.rcf".
    dialogo.setDefaultSuffix(QStringLiteral("rcf"));
    // An existing race file is replaced only after the dialog's own question.
    dialogo.setOption(QFileDialog::DontConfirmOverwrite, false);
    // Cancelling gives an empty string, which callers must take as no file chosen.
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return {};
    return dialogo.selectedFiles().constFirst();
}

std::optional<QString> DialogosVentana::PedirDescripcion(const QString &actual)
{
    QInputDialog dialogo(&ventana_);
    dialogo.setObjectName(QStringLiteral("InputDescripcion"));
    dialogo.setWindowTitle(QStringLiteral("Kolvar"));
    dialogo.setLabelText(Tr("Descripción de carrera"));
    dialogo.setTextValue(actual);
    // Cancel gives nullopt, whereas accepting an emptied field gives an empty description.
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.textValue();
}

int DialogosVentana::PausaSiguienteCarrera()
{
    return Ajustes.Carrera.ChkTiempoSiguienteCarrera ? int(Ajustes.Carrera.TiempoSiguienteCarrera) : 0;
}

bool DialogosVentana::SiguienteCarrera()
{
    TFrmSiguienteCarrera dialogo(PausaSiguienteCarrera(), &ventana_);
    // Any result other than Continuar counts as a no.
    return dialogo.exec() == TFrmSiguienteCarrera::Continuar;
}

std::optional<QString> DialogosVentana::StopAndGo(const TCoche &coche)
{
    // Declared outside the if so that a temporary form lives until its reason text has been read.
    std::unique_ptr<TFrmStopNGo> propio;
    TFrmStopNGo *dialogo = FrmStopNGo;
    if (!dialogo) {
        propio = std::make_unique<TFrmStopNGo>(&ventana_);
        dialogo = propio.get();
    }
    if (dialogo->Preguntar(coche) != TFrmStopNGo::Aceptar)
        return std::nullopt;
    return dialogo->TextoMotivo();
}

void DialogosVentana::Imprimir()
{
    if (FrmMain)
        FrmMain->BtnImprimirClick();
}

}  // namespace timing
