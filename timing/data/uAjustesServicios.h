#pragma once

// What loading, applying and saving the settings ask of the parts of the program that use them. Each part
// implements its interface when it is built; until then the settings model uses these do-nothing defaults, so the
// settings load, apply and save without a window.

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform { class IniFile; }

namespace timing {

struct TAjustes;
struct TAjustesMonitor;
struct TColoresMonitor;

// The race window: its race controls, circuit, track record, language and screens.
class IVentanaCarreraAjustes {
public:
    virtual ~IVentanaCarreraAjustes() = default;
    virtual void MostrarDuracion(double /*dias*/) {}
    virtual void MostrarConfigVueltasRapidas() {}
    virtual void CalcularVentanaRelevo() {}
    // The top lists (qualify, fast practice laps) and the monitors after a display option changed.
    virtual void ActualizarTopQ() {}
    virtual void RefrescarMonitores() {}
    // "Contar primera detección" and "Completar todas las vueltas" boxes as the apply step sets them.
    virtual void CasillasCarrera(bool /*contarPrimeraDeteccion*/, bool /*completarTodasVueltas*/) {}
    // ETiempoTerminarChange and ETiempoMinimoChange over the texts of CARRERA.
    virtual void AplicarTiemposCarrera(const QString & /*terminar*/, const QString & /*minimoVuelta*/) {}
    // Before a save: the race keys take what the race controls show (countdown, start warning, time to finish,
    // minimum lap, duration, start and classification modes, fast laps, the spoken countdown).
    virtual void LeerControlesCarrera(TAjustes & /*ajustes*/) const {}
    virtual void AplicarColores() {}
    virtual void SeleccionarCircuito(int /*circuitoId*/) {}
    // The race replay takes its settings (SONDREVO) again.
    virtual void AplicarSondrevo() {}
    virtual void GuardarRecordCircuito() {}
    // True when the current race was set up by the manager: its rules are then not saved as defaults.
    virtual bool CarreraDelGestor() const { return false; }
    virtual void CambiarIdioma(const QString & /*codigo*/) {}
    virtual void BloquearGrafica(bool /*bloquear*/) {}
    // Screen (from 0) that shows the race window; nothing while it is not shown.
    virtual std::optional<int> PantallaVentana() const { return std::nullopt; }
};

// The public monitor window.
class IMonitorAjustes {
public:
    virtual ~IMonitorAjustes() = default;
    virtual void AplicarAjustesMonitor() {}
    virtual void AplicarLogoMonitor(bool /*mostrar*/, const QString & /*logo*/) {}
    // What the options window's monitor pages change at once: the columns, the decimals of times, the colours and
    // background (then a repaint), the interval column of Le Mans starts.
    virtual void AplicarColumnas(const TAjustesMonitor & /*monitor*/) {}
    virtual void AsignarDecimales(int /*decimales*/) {}
    virtual void AplicarColores(const TColoresMonitor & /*colores*/) {}
    virtual void ActualizarColumnaDiferencia(bool /*mostrar*/) {}
    // Screen (from 0) of the monitor window while it exists and is visible.
    virtual std::optional<int> PantallaVisible() const { return std::nullopt; }
    struct TopQualify {
        int ancho = 0;
        bool negrita = false;
    };
    // The top-qualify picture's width and bold button while the monitor window exists.
    virtual std::optional<TopQualify> TopQualifyVentana() const { return std::nullopt; }
};

// The speaker and the speech-language word lists.
class IVozAjustes {
public:
    virtual ~IVozAjustes() = default;
    virtual void AplicarVoz(const QString & /*locutor*/, int /*volumen*/, int /*velocidad*/) {}
    virtual void AplicarIdiomaVoz(const QString & /*idioma*/) {}
};

// What the options pages try out of the program's sound and speech: a sound file played once, the voices and a
// phrase spoken with them.
class ISonidosOpciones {
public:
    virtual ~ISonidosOpciones() = default;
    // A sound file as the page has it, at the volume bar's position.
    virtual void Previsualizar(const QString &fichero, int volumenBarra) = 0;
    // The voice with its rate (-10..10) and volume (0..100).
    virtual void CambiarVoz(const QString &voz, int velocidad, int volumen) = 0;
    // Whether the installed voices were listed already (listing them takes a while), and the list.
    virtual bool VocesCargadas() const = 0;
    virtual QStringList Voces() = 0;
    virtual void Leer(const QString &texto, int prioridad, bool cortar) = 0;
    virtual void DetenerLectura() = 0;
};

// Sounds, print logo and printers, slot-lane detector.
class IDispositivosAjustes {
public:
    virtual ~IDispositivosAjustes() = default;
    virtual void CargarSonidos() {}
    virtual void AplicarLogoImpresion(const QString & /*logo*/) {}
    // Name of the system's default printer; empty when there is none.
    virtual QString ImpresoraPorDefecto() const { return {}; }
    virtual void CargarImpresoras(const QString & /*impresora*/) {}
    // The slot detector's pin-to-lane map in section SLOT.
    virtual void CargarPinesSlot(const platform::IniFile & /*ini*/) {}
    virtual void GuardarPinesSlot(platform::IniFile & /*ini*/) {}
    // Configures and starts the slot detector, or stops it.
    virtual void ConfigurarSlot(bool /*activarSG*/) {}
};

// The network services: the viewer server and its discovery socket follow the REMOTO settings; a service that
// cannot start leaves its switch off.
struct TAjustesRemoto;
class IRedAjustes {
public:
    virtual ~IRedAjustes() = default;
    virtual void AplicarRemoto(TAjustesRemoto & /*remoto*/) {}
};

// Everything above plus the clock; the model takes a do-nothing default for any part left unset.
struct ServiciosAjustes {
    IVentanaCarreraAjustes *ventana = nullptr;
    IMonitorAjustes *monitor = nullptr;
    IVozAjustes *voz = nullptr;
    IDispositivosAjustes *dispositivos = nullptr;
    IRedAjustes *red = nullptr;
    std::function<QDate()> hoy;
    std::function<int()> numeroPantallas;
};

}  // namespace timing
