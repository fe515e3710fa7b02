#pragma once

// The settings model of the timing program: every key of kolvar.ini that the timing program loads and saves,
// grouped by topic, and the steps that plug the topics into the settings file sequence. The options window only
// shows and edits this model.

#include "SettingsFile.h"
#include "uAjustesAlarmas.h"
#include "uAjustesCarrera.h"
#include "uAjustesContadores.h"
#include "uAjustesGeneral.h"
#include "uAjustesPresentacion.h"
#include "uAjustesServicios.h"
#include "uAjustesVoz.h"
#include "uIdiomas.h"

#include <memory>
#include <optional>

namespace timing {

struct TAjustes {
    TAjustesGeneral General;
    TAjustesCarrera Carrera;
    TAjustesAlarmas Alarmas;
    TAjustesVoz Voz;
    TAjustesColores Colores;
    TAjustesImpresion Impresion;
    TAjustesVueltas Vueltas;
    TAjustesMonitor Monitor;
    TAjustesSondrevo Sondrevo;
    TAjustesPantalla Pantalla;
    TAjustesRemoto Remoto;
    TAjustesContadores Contadores;
};

// The program's settings.
inline TAjustes Ajustes;

// Settings that other parts know by another name, read straight from the model.
inline bool VerDiferenciasLemans() { return Ajustes.Pantalla.MostrarDiferenciaTiempos; }
inline bool MostrarCuentaAtras() { return Ajustes.Pantalla.CuentasAtras; }
inline bool LeerClasifCambioLider() { return Ajustes.Voz.Textos.TTSLeerClasificacionCambioLider; }
inline bool LeerPasoPorMeta() { return Ajustes.Voz.Textos.PasoPorMetaOn; }
inline int NumPosicionIgnorarPrimeraDeteccion() { return Ajustes.Carrera.NumPosicionIgnorarPrimreaDeteccion; }
inline bool QuinxMostrarAlarmas() { return Ajustes.Contadores.Quinx.MostrarAlarmas; }
inline bool QuinxMostrarErrores() { return Ajustes.Contadores.Quinx.MostrarErrores; }
inline int RetardoLucesMRC() { return Ajustes.Contadores.MRC.LightsStartDelay; }
inline bool SondrevoAcoplado() { return Ajustes.Sondrevo.Embedded; }
inline int PantallaPrincipal() { return Ajustes.Monitor.Screen1; }
inline bool MostrarMonitor() { return Ajustes.Monitor.Mostrar; }
inline bool MostrarTopQualify() { return Ajustes.Monitor.TopQualify; }
inline bool MostrarTopQPractice() { return Ajustes.Monitor.TopQualifyPractice; }
inline double FactorMuyMala() { return Ajustes.Vueltas.MuyMala; }
inline int TamanoLetraVueltas() { return Ajustes.Vueltas.FontSize; }
inline QString LogoImpresion() { return Ajustes.General.LogoPrint; }
inline QString ServidorResultadosLive() { return Ajustes.General.ServidorResultadosLive; }

// Plugs every topic into a settings file sequence and keeps what the sequence needs between load and save.
class TModeloAjustes {
public:
    explicit TModeloAjustes(SettingsFile &fichero, TAjustes &ajustes = Ajustes,
                            TEstadoContadores &estado = EstadoContadores);
    ~TModeloAjustes();
    TModeloAjustes(const TModeloAjustes &) = delete;
    TModeloAjustes &operator=(const TModeloAjustes &) = delete;

    TAjustes &Valores() { return ajustes_; }
    const TAjustes &Valores() const { return ajustes_; }
    TEstadoContadores &Estado() { return estado_; }
    // The interface languages (built in and IDIOMAS) and the speech vocabularies of ttslanguages.ini, as the
    // last load read them.
    const TListaIdiomas &Idiomas() const { return idiomas_; }
    TTTSLanguageList &IdiomasVoz() { return idiomasVoz_; }
    TSeleccionContador &Seleccion() { return *seleccion_; }

    // Log lines (default: the event log) and progress texts (default: none).
    void setRegistro(RegistroAjustes registro);
    void setProgreso(std::function<void(const QString &)> progreso) { progreso_ = std::move(progreso); }
    void setServicios(const ServiciosAjustes &servicios) { servicios_ = servicios; }
    // The race window's lap-counter links; nullptr goes back to a recorder that only logs the calls.
    void setInterfacesContador(IInterfacesContador *interfaces);
    // What the lap-counter choice has asked of the links while no race window took them.
    const TInterfacesContadorRegistro &RegistroInterfaces() const { return *registroInterfaces_; }

    // The full load and save of the settings file (see SettingsFile). A save writes the settings changed since they
    // were read (the settings file's rule); a file it creates is readable by its owner only, an existing one keeps
    // its mode.
    bool Cargar(const QString &fichero) { return fichero_.CargarConfiguracion(fichero); }
    void Guardar(const QString &fichero);

    // The race window and the monitor window as the settings reach them (do-nothing parts when unset).
    IVentanaCarreraAjustes &ventana() const;
    IMonitorAjustes &monitor() const;

    // The switches of the file just read set their boxes as a click would, in the file's order, so the last one
    // on stays on and is opened; SLOT's switch has a step of its own, later in the load.
    void AplicarInterruptores();
    void AplicarInterruptorSlot();

    // The apply step: converted values for race logic, then every part that takes settings. A load also sets the
    // race window's race controls (duration, time to finish, minimum lap and the two lap boxes) from the file.
    enum class ControlesCarrera { Todos, Casillas, Ninguno };
    void Aplicar(ControlesCarrera controles = ControlesCarrera::Todos);

    // Takes the values a window edited: the lap counter chosen there is switched on (or off) through the click
    // handling, then everything is applied. The loaded race keeps its own definition: duration, time to finish and
    // minimum lap are not options of the window, and the two lap boxes change only when edited.
    void Aceptar(const TAjustes &editados);

    // The speech texts for a race: those of its stage file when it has one (keys the stage file lacks take their
    // defaults), else the main file's texts again. The main texts are the ones saved.
    void TextosParaCarrera(int numeroFinal, int numeroManga);
    // Reads the speech texts from a stage file over the current ones; false when the file does not exist.
    bool CargarTextosDesde(const QString &fichero);
    bool TextosDeEtapa() const { return textosPrincipales_.has_value(); }

    // The interface language becomes `codigo` (Spanish, "es", when empty). A code the language list does not know
    // is kept but changes nothing on screen.
    void EstablecerIdioma(const QString &codigo);
    // The position chart's lock during races; the chart follows.
    void BloquearGrafica(bool bloquear);

private:
    void registrarCarga();
    void registrarGuardado();
    void CargarGeneral(const TLectorAjustes &lector);
    void GuardarGeneral(TEscritorAjustes &escritor);
    void GuardarVozYGeneral(TEscritorAjustes &escritor);
    void progreso(const QString &texto) const;
    TLectorAjustes lector(const platform::IniFile &ini) const { return TLectorAjustes(ini, registro_); }
    IVozAjustes &voz() const;
    IDispositivosAjustes &dispositivos() const;
    IRedAjustes &red() const;

    SettingsFile &fichero_;
    TAjustes &ajustes_;
    TEstadoContadores &estado_;
    RegistroAjustes registro_;
    std::function<void(const QString &)> progreso_;
    ServiciosAjustes servicios_;
    std::unique_ptr<TInterfacesContadorRegistro> registroInterfaces_;
    std::unique_ptr<TSeleccionContador> seleccion_;
    TActivacionLeida leidas_{};
    std::optional<TTextosLocucion> textosPrincipales_;
    TListaIdiomas idiomas_;
    TTTSLanguageList idiomasVoz_;
};

// The speech vocabularies' file, in the settings folder.
QString FicheroIdiomasVoz();
// The speech vocabularies shipped beside the program.
QString FicheroIdiomasVozIncorporados();

}  // namespace timing
