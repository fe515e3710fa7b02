#pragma once

// The speech service of the viewer and the manager: one window "Parámetros de Lectura" that chooses the voice, its
// speed and volume and whether speech is on, and Speak, through which everything else speaks. In the viewer it
// also keeps, per slot-car lane, whether every lap of that lane is read aloud in DS-router mode.
//
// The bars run opposite to the voice: the speed bar's position p is a rate of -p, the volume bar's position p a
// volume of 100 - p, so the fast and loud ends are at the top. The settings are written when the window closes:
// the marshal call's text to the host's timing settings file, everything else to "miradex.ini".

#include "AudioOutput.h"
#include "Synthesizer.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace platform {
class IniFile;
}

namespace timing {
class TSpeaker;
}

namespace manager {

// The speech settings, each key with its default. Bar positions are stored as they stand.
struct TAjustesVoz {
    static constexpr int Pistas = 8;

    bool Activar = false;               // TTS/Activar
    QString Voz;                        // TTS/Voz: the voice's description
    int Volumen = 0;                    // TTS/Volumen: the volume bar (0 = volume 100)
    int Velocidad = 0;                  // TTS/Velocidad: the speed bar (0 = rate 0)
    std::array<bool, Pistas> LeerVueltas{};  // SLOT/LeerVueltas1 .. 8
    bool LeerSolitario = true;          // SLOT/LeerSolitario
    QString Recogecoches;               // TTS/Recogecoches of the timing settings; empty: the default

    // The translated "Aviso para recoger coches a: %s".
    static QString RecogecochesPorDefecto();
    // Reads miradex.ini and, when given, the marshal call's text from the timing settings file.
    void Leer(const platform::IniFile &miradex, const platform::IniFile *timing);
    void Grabar(platform::IniFile &miradex, platform::IniFile *timing) const;
};

struct TOpcionesSAPI5 {
    QString carpetaAjustes;  // the folder of "miradex.ini"
    QString ficheroTiming;   // the host's timing settings file; empty in the viewer (the default marshal call)
    bool gestor = false;     // the manager's build: no DS-router tab
    // The speech engine and the sound output; empty: espeak-ng and the default audio output.
    std::unique_ptr<timing::ISintetizador> sintetizador;
    std::unique_ptr<timing::IDispositivoAudio> dispositivo;
};

class TFrmSAPI5 : public QDialog {
    Q_OBJECT
public:
    TFrmSAPI5(QWidget *parent, TOpcionesSAPI5 opciones);
    ~TFrmSAPI5() override;

    // Speaks when `force` is set or "Activar" is checked, and a voice exists; with `purge` what is being said is
    // dropped first. Failures are silent.
    void Speak(const QString &text, bool purge, bool force);
    // The marshal call's text with each "%s" replaced by `nombres` (plain substitution: nothing else in the
    // typed text is read as a format).
    QString LlamadaRecogecoches(const QString &nombres) const;
    // Renders the text with the current voice into a 16-bit mono WAV file; throws when it cannot.
    void RenderizarWav(const QString &texto, const QString &fichero);

    // Lanes 1 to 8: every lap of that lane is read aloud in DS-router mode.
    bool LeerPista(int pista) const;
    // "Leer todas si solo hay un coche en pista".
    bool LeerTodasUnPiloto() const;
    bool HayVoz() const;
    QString VozActual() const;
    int Rate() const;
    int Volume() const;

    // The installed voices into the drop-down; the bars are enabled and set from the voice.
    void CargarVoces();
    // The window's values, and writing them as closing the window does.
    TAjustesVoz Ajustes() const;
    void Grabar();

    QTabWidget *PageControl1;
    QWidget *TabServidor;
    QWidget *TabDSRouter;
    QComboBox *cbVoices;
    QPlainTextEdit *MemoTestTTS;
    QPushButton *BtnOir;
    QSlider *TTSSpeed;
    QSlider *TTSVol;
    QLabel *lblSpeed;
    QLabel *lblVolumen;
    QCheckBox *ChkSAPI5;
    QLineEdit *ELlamadaRecogecoches;
    std::array<QCheckBox *, TAjustesVoz::Pistas> ChkPista{};
    QCheckBox *ChkLeerTodasUnPiloto;

protected:
    void changeEvent(QEvent *event) override;
    void done(int resultado) override;

private:
    void cbVoicesChange();
    void TTSSpeedChange();
    void TTSVolChange();
    void BtnOirClick();
    void ChkSAPI5Click();
    void AplicarVoz();
    void Construir();

    TOpcionesSAPI5 opciones_;
    std::unique_ptr<timing::ISintetizador> sintetizador_;
    std::unique_ptr<timing::IDispositivoAudio> dispositivo_;
    std::unique_ptr<timing::TSpeaker> speaker_;
    QString ficheroMiradex_;
};

// The program's one speech window: made at start-up (the viewer), or when first needed through CrearFrmSAPI5 (the
// manager, whose start the listing of the voices slowed by a sixth).
inline TFrmSAPI5 *FrmSAPI5 = nullptr;
inline std::function<TFrmSAPI5 *()> CrearFrmSAPI5;
// FrmSAPI5, made now when the program left it for later; null when there is none.
TFrmSAPI5 *VentanaVoz();

}  // namespace manager
