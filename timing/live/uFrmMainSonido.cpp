// The race window's alarm sounds and speech: one sound device and speech engine for the program, given to race
// control and to the options window's pages.

#include "uFrmMain.h"

#include "AudioOutput.h"
#include "EspeakSynthesizer.h"
#include "SoundServices.h"
#include "uKolvar.h"
#include "uOpciones.h"

namespace timing {

void TFrmMain::CrearSonidos()
{
    SoundServices::Enlaces enlaces;
    enlaces.registro = [this](const QString &t, int nivel) { EscribirLog(t, nivel); };
    enlaces.silenciado = [this] { return Silenciado; };
    enlaces.enviarVisores = [this](int modo, const QString &texto) { visores_->EnviarLectura(modo, texto); };
    enlaces.idiomas = []() -> const TTTSLanguageList * {
        return FrmOpciones ? &FrmOpciones->Modelo().IdiomasVoz() : nullptr;
    };
    // Neither the audio device nor the speech engine starts here: each starts at its first use.
    auto dispositivo = std::make_unique<DispositivoAudioQt>([this](const QString &t, int nivel) { EscribirLog(t, nivel); });
    sonidos_ = std::make_shared<SoundServices>(std::move(dispositivo),
                                               std::make_unique<SintetizadorEspeak>(), CarpetaEjecutable,
                                               CarpetaDatos, std::move(enlaces));
    Sesion().Sonido = sonidos_.get();
    Sesion().Voz = sonidos_.get();
    if (FrmOpciones)
        FrmOpciones->UsarSonidos(sonidos_.get());
}

void TFrmMain::CargarSonidosAlarma()
{
    if (sonidos_)
        sonidos_->CargarSonidos();
}

}  // namespace timing
