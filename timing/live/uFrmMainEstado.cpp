// The lap counter's status in the toolbar, the detector's notices, the staggered start and the interfaces opened
// at start-up.

#include "uFrmMain.h"

#include "SqlWriteQueue.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QDir>
#include <QLabel>

namespace timing {

using platform::Tr;

// Keeps the status in members as well as showing it. The two lights get opposite values, so one of
// them is always the one chosen.
void TFrmMain::MostrarEstadoContador(bool conectado, const QString &texto)
{
    contadorConectado_ = conectado;
    nombreContador_ = texto;
    estadoContador_ = timing::TextoEstadoContador(conectado, texto, DepuracionSerie);
    LabelContador->setText(estadoContador_);
    LuzVerde->setVisible(conectado);
    LuzRoja->setVisible(!conectado);
}

// The label shows while the database is locked or writes still wait: (0, true) and (3, false) both
// show it, and only (0, false) hides it.
void TFrmMain::MostrarEstadoBaseDatos(int pendientes, bool ocupada)
{
    // The race goes on: the writes are kept in order and stored as soon as the lock frees.
    LabelBaseDatos->setVisible(ocupada || pendientes > 0);
    LabelBaseDatos->setText(platform::TrPlural("Base de datos ocupada: %1 dato de carrera en espera",
                                               "Base de datos ocupada: %1 datos de carrera en espera", pendientes)
                                .arg(pendientes));
    // sender() is set only while a signal is being delivered. After a direct call, or from another
    // kind of object, the cast gives null and the tooltip falls back to the text about a locked
    // database.
    const auto *escrituras = qobject_cast<const platform::SqlWriteQueue *>(sender());
    const QString discoLleno = escrituras ? escrituras->FullFolder() : QString();
    LabelBaseDatos->setToolTip(
        discoLleno.isEmpty()
            ? Tr("Otro programa bloquea la base de datos. Las vueltas se guardan en orden en cuanto la libere; no se "
                 "pierde ninguna.")
            : Tr("El disco de %1 está lleno. Las vueltas se guardan en orden en cuanto haya sitio; no se pierde "
                 "ninguna.")
                  .arg(QDir::toNativeSeparators(discoLleno)));
}

void TFrmMain::DetectorIniciado()
{
    EscribirLog(platform::Translate("Detector Iniciado"), 3);
    ArrancarReloj();
}

void TFrmMain::DetectorDetenido(std::int64_t ms)
{
    EscribirLog(manager::FormatW(QStringLiteral("Detector Detenido: %d ms. Funcionando"), {ms}), 3);
    // Without a race the stop is only logged. During one, the alarm and a level 1 entry come
    // before the race is ended.
    if (!CarreraIniciada())
        return;
    Sesion().Alarma(6);
    EscribirLog(platform::Translate("El sistema de detección se ha desconectado"), 1);
    FinalizarCarrera(true);
}

void TFrmMain::AbrirOpciones(bool seleccionarContador)
{
    if (!FrmOpciones)
        return;
    if (seleccionarContador)
        FrmOpciones->SeleccionarContadorActivo();
    // exec() blocks until the window closes, so the time format and monitors below are refreshed
    // with the options as the operator left them.
    FrmOpciones->exec();
    SeleccionarFormatoTiempo();
    Sesion().Pantallas->RefrescarMonitores();
}

void TFrmMain::PanelContadorClick()
{
    // With no serial protocol active (0) the click does nothing.
    if (EstadoContadores.ProtocoloSerieActivo != 0)
        AbrirOpciones(true);
}

// Flips the warning image at each tick, which makes it blink.
void TFrmMain::LapcounterWarnTimerTimer() { imgLapcounterWarning->setVisible(!imgLapcounterWarning->isVisible()); }

}  // namespace timing
