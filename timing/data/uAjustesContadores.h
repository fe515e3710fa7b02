#pragma once

// Lap-counter interface settings: one section of kolvar.ini per interface, and the choice of the one interface
// in use (at most one activation box is ticked; ticking one closes the others and opens it).

#include "uAjustesValor.h"

#include <array>
#include <cstdint>
#include <optional>

namespace timing {

// The interface families, in the order of the options window's activation boxes.
enum class TFamiliaContador {
    AMB, AMBLan, Parsi, DCD, Ulvo, EZLap, Slot, Quinx, QuinxUSB, Ricino,
    Qelm, Robitronic, Kyosho, Vetra, AMB9200, SpeedTx, MRC, KolvarLCSerie, KolvarLCLan, CronoNet,
};
inline constexpr int NumeroFamiliasContador = int(TFamiliaContador::CronoNet) + 1;

struct TDatosFamilia {
    const char *nombre;      // the section's name in log lines
    int tipo;                // TipoContadorActivo while the family is active
    int protocolo;           // ProtocoloSerieActivo it sets; -1 leaves the protocol as it is
    int nodo;                // page of the options tree (11 to 26)
    bool abreAlActivar;      // ticking the box opens the link at once
    bool compruebaApertura;  // a link that does not open unticks the box
};
const TDatosFamilia &DatosFamilia(TFamiliaContador f);

// Protocol of the Orvid decoder, which has no activation box of its own.
inline constexpr std::uint8_t ProtocoloOrvid = 7;
inline constexpr int PrimerNodoContador = 11;
inline constexpr int NumeroNodosContador = 16;

// A decoder's serial port until one is chosen: the first USB serial adapter, where decoders are plugged today.
inline const char *const PuertoSeriePorDefecto = "/dev/ttyUSB0";

struct TAjustesPuerto {
    TAjustesPuerto(const char *seccion, const char *puerto)
        : Puerto{seccion, "Puerto", puerto}, Activar{seccion, "Activar", false}
    {
    }
    AjusteTexto Puerto;
    AjusteBool Activar;
};

// Robitronic and Easy Lap: port, switch and connection type ("USB", "RS232", or empty when neither radio is on).
struct TAjustesPuertoConexion : TAjustesPuerto {
    explicit TAjustesPuertoConexion(const char *seccion)
        : TAjustesPuerto(seccion, ""), TipoConexion{seccion, "TipoConexion", "RS232"}
    {
    }
    AjusteTexto TipoConexion;
    bool usb() const { return TipoConexion.valor == QLatin1String("USB"); }
};

struct TAjustesVetra {
    AjusteTexto Comm{"VETRA", "Comm", "1"};  // serial port number: the port is "COM" followed by it
    AjusteBool Activar{"VETRA", "Activar", false};
    AjusteBool UsarCrono{"VETRA", "UsarCrono", true};  // the race clock is the device's clock
    AjusteNumero AlertaPuente{"VETRA", "AlertaPuente", "270", 270};  // minutes before the bridge-reset alert
    AjusteBool AutoReset{"VETRA", "AutoReset", false};
};

struct TAjustesKolvarLan {
    AjusteTexto Puerto{"KOLVAR_LAN", "Puerto", "5001"};
    AjusteTexto Servidor{"KOLVAR_LAN", "Servidor", "127.0.0.1"};
    AjusteBool Activar{"KOLVAR_LAN", "Activar", false};
};

struct TAjustesCronoNet {
    AjusteTexto Puerto{"Crononet", "Puerto", "2008"};
    AjusteTexto ImpinjServer{"Crononet", "ImpinjServer", ""};
    AjusteTexto ImpinjPort{"Crononet", "ImpinjPort", "8080"};
    AjusteTexto ImpinjUsr{"Crononet", "ImpinjUsr", ""};
    AjusteTexto ImpinjPwd{"Crononet", "ImpinjPwd", ""};  // in clear here; stored scrambled
    AjusteBool Activar{"Crononet", "Activar", false};
    // Who may deliver readings: addresses, networks and host names; empty for the reader's host and this machine.
    AjusteTexto ClientesPermitidos{"Crononet", "ClientesPermitidos", ""};
};

struct TAjustesMRC {
    AjusteTexto Puerto{"MRC", "Puerto", PuertoSeriePorDefecto};
    AjusteBool Semaforo{"MRC", "Semaforo", false};  // light module
    AjusteBool Activar{"MRC", "Activar", false};
    AjusteEntero LightsStartDelay{"MRC", "LightsStartDelay", 2000};  // ms; read, never written
};

struct TAjustesQuinx {
    AjusteBool Activar{"QUINX", "Activar", false};
    AjusteBool MostrarAlarmas{"QUINX", "MostrarAlarmas", true};
    AjusteBool MostrarErrores{"QUINX", "MostrarErrores", true};
};

struct TAjustesAMB {
    AjusteTexto Puerto{"AMB", "Puerto", ""};
    AjusteNumero MinHit{"AMB", "MinHit", "0", 0};  // a text that is not a number leaves the level as it was
    AjusteTexto AvisoHit{"AMB", "AvisoHit", "0"};
    AjusteTexto AvisoNoise{"AMB", "AvisoNoise", "0"};
    AjusteTexto AvisoStrength{"AMB", "AvisoStrength", "0"};
    AjusteBool Activar{"AMB", "Activar", false};
};

struct TAjustesAMBP3 {
    AjusteTexto Host{"AMBP3", "Host", ""};
    AjusteBool DecoderDetection{"AMBP3", "DecoderDetection", true};
    AjusteBool ResendControl{"AMBP3", "ResendControl", true};
    AjusteBool Activar{"AMBP3", "Activar", false};
};

// Read, never written: the Orvid decoder's switch and port description.
struct TAjustesOrvid {
    AjusteBool Activar{"ORVID", "Activar", false};
    AjusteTexto Setup{"ORVID", "Setup", "COM1,2400,8,N,1"};
};

struct TAjustesSlot {
    AjusteTexto Puerto{"SLOT", "Puerto", "LPT1"};  // one of the parallel-port list's entries
    AjusteBool ModoSPP{"SLOT", "ModoSPP", false};
    AjusteBool ModoECP{"SLOT", "ModoECP", false};
    AjusteTexto PausaMuestras{"SLOT", "PausaMuestras", "1"};  // one of the pause list's entries
    AjusteBool ActivarSG{"SLOT", "ActivarSG", true};
    AjusteBool Activar{"SLOT", "Activar", false};
};

struct TAjustesContadores {
    TAjustesVetra Vetra;
    TAjustesPuerto KolvarLCSerie{"KOLVAR_SERIAL", PuertoSeriePorDefecto};
    TAjustesKolvarLan KolvarLCLan;
    TAjustesPuerto Ricino{"RICINO", PuertoSeriePorDefecto};
    TAjustesCronoNet CronoNet;
    TAjustesMRC MRC;
    TAjustesQuinx Quinx;
    TAjustesPuerto QuinxUSB{"QUINX_USB", ""};
    TAjustesAMB AMB;
    TAjustesAMBP3 AMBP3;
    TAjustesPuerto AMB9200{"AMB9200", ""};
    TAjustesPuerto Kyosho{"KyoshoICTag", ""};
    TAjustesPuertoConexion Robitronic{"Robitronic"};
    TAjustesPuertoConexion EZLap{"EZLap"};
    TAjustesPuerto Qelm{"Qelm", ""};
    TAjustesPuerto Ulvo{"USec", ""};
    TAjustesPuerto DCD{"DCD", ""};
    TAjustesPuerto Parsi{"ParsiDecoder", ""};
    TAjustesOrvid Orvid;
    TAjustesPuerto SpeedTx{"SpeedTransponder", ""};
    TAjustesSlot Slot;

    // The activation box of a family.
    AjusteBool &Activar(TFamiliaContador f);
    const AjusteBool &Activar(TFamiliaContador f) const;

    // "COM" and the number typed for the Vetra port; a text that is not a whole number as it stands.
    QString PuertoVetra() const;
    // What a family's link is opened on (its port, address, connection type): a change of it opens the link again.
    QString Enlace(TFamiliaContador f) const;
    // Base I/O address of the chosen parallel port; 0 for none.
    int DireccionPuertoSlot() const;
    // Pause between lane samples; 1 when the text is not a number.
    int PausaSlot() const;
};

// Entries of the parallel-port list with their base addresses, and of the sampling-pause list.
struct TPuertoParalelo {
    const char *nombre;
    int direccion;
};
inline constexpr std::array<TPuertoParalelo, 3> PuertosParalelos{{{"LPT1", 0x378}, {"LPT2", 0x278}, {"LPT3", 0x3BC}}};
inline const QStringList EntradasPausaSlot{"0", "1", "2", "3", "4", "5"};

// The stored form of a password: a marker, then the scrambled text; a value without the marker (older files)
// is the password as typed.
inline const QString MarcaSecreto = QStringLiteral("{kvs}");
QString CifrarSecreto(const QString &clave);
QString DescifrarSecreto(const QString &almacenado);

// The switches as a file holds them, before their click handling runs.
using TActivacionLeida = std::array<bool, NumeroFamiliasContador>;

// Reads every lap-counter section but SLOT, in load order; the switches go to `leidas`, not to the boxes.
void CargarContadores(const TLectorAjustes &lector, TAjustesContadores &c, TActivacionLeida &leidas);
void CargarSlot(const TLectorAjustes &lector, TAjustesContadores &c, TActivacionLeida &leidas);
void GuardarVetra(TEscritorAjustes &escritor, const TAjustesContadores &c);
// Every section after REMOTO, SLOT last (its pin keys follow it).
void GuardarContadores(TEscritorAjustes &escritor, const TAjustesContadores &c);

// Minutes of the bridge-reset alert in days, and the minimum signal level of an AMB passing.
inline double AlertaPuenteVetra = 270.0 / 1440;
inline int MinimoHitAMB = 0;

void AplicarContadores(const TAjustesContadores &c, const RegistroAjustes &registro);

// ---------------------------------------------------------------------------------------------------------------
// Choosing the lap counter.

// What the choice maintains, shared with the race window.
struct TEstadoContadores {
    int TipoContadorActivo = 0;             // kind of the active lap counter, 0 when none
    std::uint8_t ProtocoloSerieActivo = 0;  // protocol of the shared serial port, 0 when none
    std::array<bool, NumeroNodosContador> marcas{};  // lap-counter pages marked active (nodes 11 to 26)
    bool OrvidActivo = false;                // the Orvid decoder's switch

    bool Marcado(int nodo) const;
    void Marcar(int nodo, bool on);
};

inline TEstadoContadores EstadoContadores;

// The links themselves: the race window opens and closes them.
class IInterfacesContador {
public:
    virtual ~IInterfacesContador() = default;
    // Closes the family's link if open, then opens it; false when it could not be opened.
    virtual bool Abrir(TFamiliaContador familia) = 0;
    virtual void Cerrar(TFamiliaContador familia) = 0;
    virtual bool Abierto(TFamiliaContador familia) const = 0;
    // The shared Robitronic / Easy Lap decoder: connection type (0 RS-232, 1 USB), and ignoring its frames until
    // the next race start.
    virtual void ConexionDecoderRobitronic(int tipo) = 0;
    virtual void DesarmarDecoderRobitronic() = 0;
    virtual void ControlReenvioAMBP3(bool activo) = 0;
    virtual void ConfigurarOrvid(bool activo, const QString &puerto) = 0;
    virtual void AplicarControlCarriles() = 0;
};

// Until the race window opens links itself: each call is logged and remembered, and every link counts as opened,
// so that the switches of the settings file stay as they are.
class TInterfacesContadorRegistro : public IInterfacesContador {
public:
    explicit TInterfacesContadorRegistro(RegistroAjustes registro = {}) : registro_(std::move(registro)) {}
    bool Abrir(TFamiliaContador familia) override;
    void Cerrar(TFamiliaContador familia) override;
    bool Abierto(TFamiliaContador familia) const override;
    void ConexionDecoderRobitronic(int tipo) override;
    void DesarmarDecoderRobitronic() override;
    void ControlReenvioAMBP3(bool activo) override;
    void ConfigurarOrvid(bool activo, const QString &puerto) override;
    void AplicarControlCarriles() override;

    QStringList llamadas;

private:
    void anotar(const QString &llamada);
    RegistroAjustes registro_;
    std::array<bool, NumeroFamiliasContador> abiertos_{};
};

// The activation boxes' click handling.
class TSeleccionContador {
public:
    TSeleccionContador(TAjustesContadores &valores, TEstadoContadores &estado, IInterfacesContador &interfaces)
        : valores_(valores), estado_(estado), interfaces_(interfaces)
    {
    }

    // A click on the box, or the box set by code to `marcada`.
    void Click(TFamiliaContador f, bool marcada);
    // As loading a file sets a box: the click handling runs only when the state changes.
    void Establecer(TFamiliaContador f, bool marcada);
    // The family's connect button: closes an open link, else opens it; a test button always opens.
    void Conectar(TFamiliaContador f, bool siempreAbrir = false);
    // The link of a ticked family closed if open and opened again, on the settings it now has.
    void Reabrir(TFamiliaContador f);
    // Robitronic and Easy Lap connection radios: the link is closed and the decoder takes the type.
    void CambiarConexion(TFamiliaContador f, bool usb);

    // The switches a file held, in its load order, as loading applies them (SLOT is applied by its own step).
    void AplicarLeidas(const TActivacionLeida &leidas);
    void AplicarSlotLeido(const TActivacionLeida &leidas);

    std::optional<TFamiliaContador> Activa() const;

private:
    void activar(TFamiliaContador f);
    void desactivar(TFamiliaContador f);
    void desactivarOtros(TFamiliaContador f);
    bool abrir(TFamiliaContador f);
    void aplicarLeida(TFamiliaContador f, bool on);

    TAjustesContadores &valores_;
    TEstadoContadores &estado_;
    IInterfacesContador &interfaces_;
};

}  // namespace timing
