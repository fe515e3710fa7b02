/*
 * Connects the settings in memory with the settings file, the race window and the other services.
 * The constructor hooks a reader or writer into SettingsFile for the topics handled here; a load
 * fills ajustes_ step by step, and Aplicar then pushes the values out to globals and services.
 * Guardar goes the other way: it first takes the race values from the window, then lets the hooked
 * writers run. Aceptar replaces the settings with an edited copy and switches the lap counter
 * through seleccion_. Stage files can replace the speech texts for a while, with the main texts
 * kept in textosPrincipales_. The hooks hold this object, so it must outlive every load and save
 * of that SettingsFile.
 */
#include "uAjustes.h"

#include "IniFile.h"
#include "RaceSettings.h"
#include "Translate.h"
#include "uFormatW.h"
#include "uKolvar.h"
#include "uLVLog.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace timing {

namespace {

const QString kConfiguracion = QStringLiteral("CONFIGURACION");

// These answer for services that are not set, so callers of ventana(), monitor() and the like need
// no null test.
IVentanaCarreraAjustes sinVentana;
IMonitorAjustes sinMonitor;
IVozAjustes sinVoz;

// The speech words are those of the list read last (none for a name it does not have), then the speech service
// hears of the language.
void AplicarIdiomaLocucion(const TTTSLanguageList &lista, const QString &idioma, IVozAjustes &voz)
{
    IdiomaLocucion = lista.Buscar(idioma);
    voz.AplicarIdiomaVoz(idioma);
}

IDispositivosAjustes sinDispositivos;
IRedAjustes sinRed;

// Sends log lines to the global Log; used until setRegistro gives another function, and again when
// it is given an empty one.
RegistroAjustes RegistroPorDefecto()
{
    return [](const QString &texto, int nivel) { Log(texto, nivel); };
}

int PantallasDelSistema()
{
    // QGuiApplication::screens needs a GUI application. With a console application, or none at
    // all, the count is 1, and an empty screen list also gives 1.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1;
    return std::max(1, int(QGuiApplication::screens().size()));
}

}  // namespace

TModeloAjustes::TModeloAjustes(SettingsFile &fichero, TAjustes &ajustes, TEstadoContadores &estado)
    : fichero_(fichero), ajustes_(ajustes), estado_(estado), registro_(RegistroPorDefecto())
{
    // Creates seleccion_ before any hook exists, because the load steps and Aceptar use it without
    // a null test.
    setInterfacesContador(nullptr);
    registrarCarga();
    registrarGuardado();
}

TModeloAjustes::~TModeloAjustes() = default;

void TModeloAjustes::setRegistro(RegistroAjustes registro)
{
    // An empty function brings the default back, so registro_ can be called at any time without a
    // check.
    registro_ = registro ? std::move(registro) : RegistroPorDefecto();
}

void TModeloAjustes::setInterfacesContador(IInterfacesContador *interfaces)
{
    // The lambda calls registro_ through this object instead of copying it, so a logger set later
    // by setRegistro is used here as well.
    registroInterfaces_ = std::make_unique<TInterfacesContadorRegistro>(
        [this](const QString &texto, int nivel) { registro_(texto, nivel); });
    // The selection is bound to its interfaces when it is built, so changing them means building a
    // new one. With none given it works on registroInterfaces_.
    seleccion_ = std::make_unique<TSeleccionContador>(ajustes_.Contadores, estado_,
                                                      interfaces ? *interfaces : *registroInterfaces_);
}

// The service is looked up at each call and not when the hooks are registered, so one set after
// construction is still used by them.
IVentanaCarreraAjustes &TModeloAjustes::ventana() const { return servicios_.ventana ? *servicios_.ventana : sinVentana; }
IMonitorAjustes &TModeloAjustes::monitor() const { return servicios_.monitor ? *servicios_.monitor : sinMonitor; }
IVozAjustes &TModeloAjustes::voz() const { return servicios_.voz ? *servicios_.voz : sinVoz; }
IRedAjustes &TModeloAjustes::red() const { return servicios_.red ? *servicios_.red : sinRed; }
IDispositivosAjustes &TModeloAjustes::dispositivos() const
{
    return servicios_.dispositivos ? *servicios_.dispositivos : sinDispositivos;
}

void TModeloAjustes::progreso(const QString &texto) const
{
    if (progreso_)
        progreso_(platform::Translate(texto));
}

// The folder variable is joined without a separator, so it must already end in one; the same holds
// for CarpetaEjecutable below.
QString FicheroIdiomasVoz() { return CarpetaAplicacion + QStringLiteral("ttslanguages.ini"); }

QString FicheroIdiomasVozIncorporados() { return CarpetaEjecutable + QStringLiteral("resources/ttslanguages.ini"); }

// ---------------------------------------------------------------------------------------------------------------
// Load

void TModeloAjustes::registrarCarga()
{
    // The lambdas capture the settings object this reference names, not the local itself, so they
    // stay valid after the method returns for as long as that object lives.
    TAjustes &a = ajustes_;
    // Wraps a topic's reader so that each run gets a new TLectorAjustes on the file then open. The
    // step value decides when it runs, not the order of the calls below. Steps without a hook
    // here, such as Semaforo or ScoreBoard, are open to other code.
    auto on = [this](PasoCarga paso, std::function<void(const TLectorAjustes &, const platform::IniFile &)> fn) {
        fichero_.onLoad(paso, [this, fn](platform::IniFile &ini) { fn(lector(ini), ini); });
    };
    on(PasoCarga::Idiomas, [this](const TLectorAjustes &, const platform::IniFile &ini) { idiomas_.Cargar(ini); });
    // The speech vocabularies come from their own files, not from the settings file that is being
    // loaded. Saving writes to the first of the two only.
    on(PasoCarga::IdiomasVoz, [this](const TLectorAjustes &, auto &) {
        idiomasVoz_.Cargar(FicheroIdiomasVoz());
        idiomasVoz_.AgregarIncorporados(FicheroIdiomasVozIncorporados());
    });
    on(PasoCarga::Alarmas, [&a](const TLectorAjustes &l, auto &) { CargarAlarmas(l, a.Alarmas); });
    on(PasoCarga::General, [this](const TLectorAjustes &l, auto &) { CargarGeneral(l); });
    on(PasoCarga::Monitor, [this, &a](const TLectorAjustes &l, auto &) {
        progreso(QStringLiteral("Cargando ajustes monitor secundario"));
        // The screen count comes from the service function when one is set, otherwise from the
        // system.
        CargarMonitor(l, a.Monitor, servicios_.numeroPantallas ? servicios_.numeroPantallas() : PantallasDelSistema());
    });
    on(PasoCarga::TextosLocucion, [this, &a](const TLectorAjustes &l, auto &) {
        progreso(QStringLiteral("Aprendiendo a hablar ..."));
        textosPrincipales_.reset();  // a new settings file: its texts are the main ones
        CargarTextosLocucion(l, a.Voz.Textos);
    });
    on(PasoCarga::Relevos, [&a](const TLectorAjustes &l, auto &) { CargarRelevos(l, a.Carrera); });
    on(PasoCarga::Carrera, [&a](const TLectorAjustes &l, auto &) { CargarCarrera(l, a.Carrera); });
    on(PasoCarga::Colores, [&a](const TLectorAjustes &l, auto &) { CargarColores(l, a.Colores); });
    on(PasoCarga::Impresion, [&a](const TLectorAjustes &l, auto &) { CargarImpresion(l, a.Impresion); });
    on(PasoCarga::Vueltas, [&a](const TLectorAjustes &l, auto &) { CargarVueltas(l, a.Vueltas); });
    // leidas_ carries the counter switches from the reader to seleccion_. They are applied within
    // this step, and the Slot step later does the same for its own switch.
    on(PasoCarga::Contadores, [this, &a](const TLectorAjustes &l, auto &) {
        CargarContadores(l, a.Contadores, leidas_);
        AplicarInterruptores();
    });
    on(PasoCarga::Remoto, [&a](const TLectorAjustes &l, auto &) {
        CargarRemoto(l, a.Remoto);
        l.leer(a.General.LiveResultsOnline);
    });
    on(PasoCarga::AlarmaFin, [&a](const TLectorAjustes &l, auto &) { CargarAlarmaFin(l, a.Alarmas); });
    on(PasoCarga::Voz, [&a](const TLectorAjustes &l, auto &) { CargarVoz(l, a.Voz); });
    // The pins are handed to the device service before the slot switch is applied, so the switch
    // takes effect with this file's pins.
    on(PasoCarga::Slot, [this, &a](const TLectorAjustes &l, const platform::IniFile &ini) {
        CargarSlot(l, a.Contadores, leidas_);
        dispositivos().CargarPinesSlot(ini);
        AplicarInterruptorSlot();
    });
    on(PasoCarga::Sondrevo, [&a](const TLectorAjustes &l, auto &) { CargarSondrevo(l, a.Sondrevo); });
    // Applying waits until every section is read, because Aplicar combines values from many
    // topics.
    fichero_.onApply([this] { Aplicar(); });
}

void TModeloAjustes::CargarGeneral(const TLectorAjustes &l)
{
    TAjustesGeneral &g = ajustes_.General;
    TAjustesCarrera &c = ajustes_.Carrera;
    TAjustesPantalla &p = ajustes_.Pantalla;
    l.registrar(QStringLiteral("Opciones: Cargando configuración general"), 6);
    progreso(QStringLiteral("Un poquito de chapa y pintura ..."));
    l.leerTodos(g.LogoPrint, g.AutoPrint);
    // Windows-style backslashes become slashes, which Qt accepts on every platform. The
    // replacement works on a copy because QString::replace changes the string it is called on.
    g.LogoPrint = QString(g.LogoPrint.valor).replace(QLatin1Char('\\'), QLatin1Char('/'));

    l.registrar(platform::Translate("Get default printer info"), 6);
    const QString impresora = dispositivos().ImpresoraPorDefecto();
    l.registrar(platform::Translate("Set default printer: ") + impresora, 6);
    // The system's printer has to be in place as the default before the key is read, so that a
    // file without a printer falls back to it.
    g.Impresora.defecto = impresora;
    l.leer(g.Impresora);
    l.registrar(platform::Translate("Load printers info"), 6);
    l.registrar(platform::Translate("Set miscellaneous settings"), 6);

    // 10 holds unless the key has a valid integer: "25" gives 25, a missing or empty key keeps 10
    // silently, and "abc" keeps 10 and is reported.
    MaxLogSize = 10;
    if (const std::optional<QString> t = l.texto(kConfiguracion, QStringLiteral("MaxLogSize")); t && !t->isEmpty()) {
        if (const std::optional<qint64> n = platform::ParseInt64(*t))
            MaxLogSize = *n;
        else
            l.valorNoValido(kConfiguracion, QStringLiteral("MaxLogSize"), *t, QStringLiteral("10"));
    }
    l.leerTodos(g.EnviaClasiKOLGEST, g.Idioma);
    CargarServidorLive(l, g);

    // Read alone and first, because the default of the check box depends on it: with no key for
    // the box, a time of 30 ticks it and a time of 0 leaves it clear.
    l.leerTodos(c.TiempoSiguienteCarrera);
    c.ChkTiempoSiguienteCarrera.defecto = c.TiempoSiguienteCarrera.valor > 0;
    l.leerTodos(c.ChkTiempoSiguienteCarrera, c.PracticaLemansContinua, c.IgnorarCochesNoRegistrados,
                c.SoloPilotosActivos, c.TiempoBorradoEntrenamiento, c.AvisoSalidaAleatorio, c.IgnorarConflicoFreq,
                c.StartMinLapLastDetect, c.CountFirstLapLeMans, c.CountAllLaps, c.ControlRuidoVuelta,
                c.ControlRuidoVueltaMs, c.TiempoResetEntreno, c.MinTiempoSalidaLecturaIndividual,
                c.MinTiempoVueltaLecturaIndividual, c.NumVueltasUltimaMedia, c.NumPosicionIgnorarPrimreaDeteccion,
                c.RegistrarCambioTranspondersCarreras);

    l.leerTodos(p.MostrarEventos, p.MostrarDiferenciaTiempos, p.MostrarNumeracion, p.CuentasAtras,
                p.ConsolaMaxPilotos, p.TiempoGrupoGap, p.SemaforoSalida, p.BloquearGraficos);

    l.leerTodos(g.WebLive, g.WebLiveFileFormat, g.WebLiveFile, g.WebLiveRefresh, g.CuentaAtrasVoz);
    // The value is an index, valid from 0 to NumeroFormatosWeb - 1. Anything outside is logged and
    // replaced by the default, so later users can index with it.
    if (g.WebLiveFileFormat.valor < 0 || g.WebLiveFileFormat.valor >= NumeroFormatosWeb) {
        l.registrar(manager::FormatW(platform::Translate("Web file format %d index out of bounds (max: %d)"),
                                     {g.WebLiveFileFormat.valor, NumeroFormatosWeb - 1}),
                    4);
        g.WebLiveFileFormat = g.WebLiveFileFormat.defecto;
    }
    // The file holds this path as encoded UTF-8 bytes. GuardarGeneral encodes it again on saving,
    // so the two calls must change together.
    g.WebLiveFile = DecodificarBytesUtf8(g.WebLiveFile.valor);

    progreso(QStringLiteral("Preparando los datos del circuito"));
    l.leer(c.CircuitoId);
}

void TModeloAjustes::AplicarInterruptores() { seleccion_->AplicarLeidas(leidas_); }

void TModeloAjustes::AplicarInterruptorSlot() { seleccion_->AplicarSlotLeido(leidas_); }

// ---------------------------------------------------------------------------------------------------------------
// Apply

void TModeloAjustes::Aplicar(ControlesCarrera controles)
{
    TAjustes &a = ajustes_;
    AplicarCarrera(a.Carrera, registro_);
    AplicarAlarmas(a.Alarmas, registro_);
    AplicarVoz(a.Voz.Textos, registro_);
    // Only 0, 1 and 2 are accepted for the global; a value such as 3 or -1 acts as 0 there, while
    // the setting itself keeps what was read and is saved that way.
    ModoNombreLocucion = a.Voz.LlamarPilotosPor >= 0 && a.Voz.LlamarPilotosPor <= 2 ? a.Voz.LlamarPilotosPor : 0;
    AplicarContadores(a.Contadores, registro_);
    AplicarPresentacion(a.Vueltas, a.Pantalla, a.Sondrevo, registro_);
    SeleccionarFormatoTiempo();
    // Read by the race data, which knows no settings object.
    GrabarVueltasEntrenamiento = a.Vueltas.GrabarVueltasEntrenamiento.valor;
    EnviaClasiKOLGEST = a.General.EnviaClasiKOLGEST.valor;

    IDispositivosAjustes &d = dispositivos();
    IVentanaCarreraAjustes &v = ventana();
    d.AplicarLogoImpresion(a.General.LogoPrint);
    d.CargarImpresoras(a.General.Impresora);
    EstablecerIdioma(a.General.Idioma);
    v.SeleccionarCircuito(a.Carrera.CircuitoId);
    v.AplicarSondrevo();
    v.BloquearGrafica(a.Pantalla.BloquearGraficos);
    monitor().AplicarAjustesMonitor();
    v.CalcularVentanaRelevo();
    // The setting is in seconds and the window takes a fraction of a day: 600 s becomes 600 /
    // 86400, about 0.0069.
    if (controles == ControlesCarrera::Todos)
        v.MostrarDuracion(a.Carrera.Duracion / 86400.0);
    v.MostrarConfigVueltasRapidas();
    voz().AplicarVoz(a.Voz.Locutor, a.Voz.Volumen, a.Voz.Velocidad);

    if (controles != ControlesCarrera::Ninguno)
        v.CasillasCarrera(ContarPrimeraDeteccion, a.Carrera.CountAllLaps);
    if (controles == ControlesCarrera::Todos)
        v.AplicarTiemposCarrera(a.Carrera.TerminarCarrera, a.Carrera.MinimoVuelta);
    d.ConfigurarSlot(a.Contadores.Slot.ActivarSG);
    monitor().AplicarLogoMonitor(a.Monitor.MostrarLogo, a.Monitor.Logo);
    v.AplicarColores();
    d.CargarSonidos();
    AplicarIdiomaLocucion(idiomasVoz_, ajustes_.Voz.Textos.Idioma, voz());
    red().AplicarRemoto(a.Remoto);
}

void TModeloAjustes::EstablecerIdioma(const QString &elegido)
{
    // A blank choice means Spanish. The code is stored even when the language list does not have
    // it, so the setting survives a save although the interface does not switch.
    const QString codigo = elegido.trimmed().isEmpty() ? QStringLiteral("es") : elegido.trimmed();
    ajustes_.General.Idioma = codigo;
    // Leaving when the language is already current lets Aplicar call this each time without the
    // window being translated again.
    if (!idiomas_.BuscarIdioma(codigo) || codigo == platform::CurrentLanguage())
        return;
    platform::SetLanguage(codigo);
    ventana().CambiarIdioma(codigo);
}

void TModeloAjustes::BloquearGrafica(bool bloquear)
{
    // Stored as well as shown, so the next save keeps the lock state.
    ajustes_.Pantalla.BloquearGraficos = bloquear;
    ventana().BloquearGrafica(bloquear);
}

void TModeloAjustes::Aceptar(const TAjustes &editados)
{
    // The active counter and its link must be noted now, because ajustes_ is overwritten below and
    // the old link could no longer be compared.
    const std::optional<TFamiliaContador> antes = seleccion_->Activa();
    const QString enlaceAntes = antes ? ajustes_.Contadores.Enlace(*antes) : QString();
    std::optional<TFamiliaContador> despues;
    // If several boxes are ticked, the one with the highest family number wins, since each hit
    // replaces the one before.
    for (int i = 0; i < NumeroFamiliasContador; ++i)
        if (editados.Contadores.Activar(TFamiliaContador(i)).valor)
            despues = TFamiliaContador(i);

    // This refers to the live settings, so the comparison has to be finished before they are
    // replaced. The window's boxes are set again only if one of these three values changed.
    const TAjustesCarrera &previos = ajustes_.Carrera;
    const bool casillas = editados.Carrera.CountFirstLapLeMans.valor != previos.CountFirstLapLeMans.valor ||
                          editados.Carrera.CountAllLaps.valor != previos.CountAllLaps.valor ||
                          editados.Carrera.LemansCronoPrimerCoche.valor != previos.LemansCronoPrimerCoche.valor;
    // The boxes keep their state here: the click handling below switches them, closing and opening links.
    TAjustes nuevos = editados;
    for (int i = 0; i < NumeroFamiliasContador; ++i)
        nuevos.Contadores.Activar(TFamiliaContador(i)) = ajustes_.Contadores.Activar(TFamiliaContador(i));
    ajustes_ = nuevos;
    // From none to A, or from A to B, the new counter is clicked on; from A to none, A is clicked
    // off. In that last case antes surely holds a value, because despues is empty and the two
    // differ.
    if (despues != antes) {
        if (despues)
            seleccion_->Click(*despues, true);
        else
            seleccion_->Click(*antes, false);
    } else if (despues && ajustes_.Contadores.Enlace(*despues) != enlaceAntes) {
        // The same lap counter on another port or address: its link moves there.
        seleccion_->Reabrir(*despues);
    }
    Aplicar(casillas ? ControlesCarrera::Casillas : ControlesCarrera::Ninguno);
}

// ---------------------------------------------------------------------------------------------------------------
// Stage files

bool TModeloAjustes::CargarTextosDesde(const QString &fichero)
{
    if (!QFileInfo::exists(fichero))
        return false;
    // Saved only when no stage texts are in use. With two stage files in a row, a second copy
    // would replace the main texts with those of the first stage.
    if (!textosPrincipales_)
        textosPrincipales_ = ajustes_.Voz.Textos;
    const platform::IniFile ini(fichero);
    CargarTextosLocucion(lector(ini), ajustes_.Voz.Textos);
    // The same two calls as in Aplicar, limited to speech, so a stage change does not touch the
    // window or the devices.
    AplicarVoz(ajustes_.Voz.Textos, registro_);
    AplicarIdiomaLocucion(idiomasVoz_, ajustes_.Voz.Textos.Idioma, voz());
    return true;
}

void TModeloAjustes::TextosParaCarrera(int numeroFinal, int numeroManga)
{
    // Tries the stage's own file first; an empty name or a missing file falls through to the main
    // texts.
    const QString etapa = FicheroEtapa(FicheroIni, numeroFinal, numeroManga);
    if (!etapa.isEmpty() && CargarTextosDesde(etapa))
        return;
    // No stage texts are in use, so the main ones are already active and nothing needs applying.
    if (!textosPrincipales_)
        return;
    // A stage without a file follows one that had its own, so the main texts return. Clearing the
    // copy afterwards makes ajustes_ the source for saving again.
    ajustes_.Voz.Textos = *textosPrincipales_;
    textosPrincipales_.reset();
    AplicarVoz(ajustes_.Voz.Textos, registro_);
    AplicarIdiomaLocucion(idiomasVoz_, ajustes_.Voz.Textos.Idioma, voz());
}

// ---------------------------------------------------------------------------------------------------------------
// Save

void TModeloAjustes::Guardar(const QString &fichero)
{
    // The race keys are what the race window shows now, not what the file held when it was read.
    ventana().LeerControlesCarrera(ajustes_);
    fichero_.GuardarConfiguracion(fichero);
}

void TModeloAjustes::registrarGuardado()
{
    TAjustes &a = ajustes_;
    auto on = [this](PasoGuardado paso, std::function<void(TEscritorAjustes &)> fn) {
        // The function is captured by value because the parameter it comes from is gone by the
        // time a save runs. Each step gets its own writer on the file being saved.
        fichero_.onSave(paso, [fn](platform::IniFile &ini) {
            TEscritorAjustes escritor(ini);
            fn(escritor);
        });
    };
    on(PasoGuardado::Alarmas, [&a](TEscritorAjustes &e) { GuardarAlarmas(e, a.Alarmas); });
    // The writer is unused here: the track record is saved by the race window and does not go into
    // the settings file.
    on(PasoGuardado::RecordCircuito, [this](TEscritorAjustes &) { ventana().GuardarRecordCircuito(); });
    on(PasoGuardado::General, [this](TEscritorAjustes &e) { GuardarGeneral(e); });
    on(PasoGuardado::Relevos, [&a](TEscritorAjustes &e) { GuardarRelevos(e, a.Carrera); });
    on(PasoGuardado::Impresion, [&a](TEscritorAjustes &e) { GuardarImpresion(e, a.Impresion); });
    on(PasoGuardado::Monitor, [this, &a](TEscritorAjustes &e) {
        TPantallasMonitor pantallas;
        // Without a known screen for the race window, the stored screen number is written back
        // unchanged. The topQualify entry is filled only when that window reports its values.
        pantallas.ventanaCarrera = ventana().PantallaVentana().value_or(a.Monitor.Screen1);
        pantallas.monitorVisible = monitor().PantallaVisible();
        if (const auto tq = monitor().TopQualifyVentana())
            pantallas.topQualify = std::make_pair(tq->ancho, tq->negrita);
        GuardarMonitor(e, a.Monitor, pantallas, registro_);
    });
    on(PasoGuardado::Vueltas, [&a](TEscritorAjustes &e) { GuardarVueltas(e, a.Vueltas); });
    on(PasoGuardado::Voz, [this](TEscritorAjustes &e) {
        GuardarVozYGeneral(e);
        // The vocabularies go back to their own file; without one read there is nothing to keep.
        if (!idiomasVoz_.Idiomas().empty())
            idiomasVoz_.Guardar(FicheroIdiomasVoz());
    });
    on(PasoGuardado::Carrera, [this, &a](TEscritorAjustes &e) {
        GuardarCarrera(e, a.Carrera, ventana().CarreraDelGestor());
    });
    on(PasoGuardado::Colores, [&a](TEscritorAjustes &e) { GuardarColores(e, a.Colores); });
    on(PasoGuardado::Vetra, [&a](TEscritorAjustes &e) { GuardarVetra(e, a.Contadores); });
    on(PasoGuardado::Remoto, [&a](TEscritorAjustes &e) { GuardarRemoto(e, a.Remoto); });
    // The counter sections and the slot pins share this step; the device service writes the pins
    // into the same open file.
    on(PasoGuardado::Contadores, [this, &a](TEscritorAjustes &e) {
        GuardarContadores(e, a.Contadores);
        dispositivos().GuardarPinesSlot(e.ini());
    });
    on(PasoGuardado::Sondrevo, [&a](TEscritorAjustes &e) { GuardarSondrevo(e, a.Sondrevo); });
}

void TModeloAjustes::GuardarGeneral(TEscritorAjustes &e)
{
    const TAjustesGeneral &g = ajustes_.General;
    const TAjustesCarrera &c = ajustes_.Carrera;
    const TAjustesPantalla &p = ajustes_.Pantalla;
    platform::IniFile &ini = e.ini();
    // The date comes from the service function when one is set, otherwise from the system clock.
    const QDate hoy = servicios_.hoy ? servicios_.hoy() : QDate::currentDate();
    e.escribirTodos(c.TiempoSiguienteCarrera, c.ChkTiempoSiguienteCarrera, g.LogoPrint, g.AutoPrint, g.Impresora);
    ini.writeString(kConfiguracion, QStringLiteral("UltimaSesion"), FechaAAAAMMDD(hoy));
    e.escribirTodos(c.TiempoBorradoEntrenamiento, p.MostrarEventos, p.MostrarDiferenciaTiempos, p.MostrarNumeracion,
                    c.AvisoSalidaAleatorio, c.IgnorarConflicoFreq, g.Idioma, p.SemaforoSalida,
                    c.StartMinLapLastDetect, c.CountFirstLapLeMans, c.CountAllLaps, p.ConsolaMaxPilotos,
                    c.ControlRuidoVuelta, c.ControlRuidoVueltaMs, c.PracticaLemansContinua,
                    c.IgnorarCochesNoRegistrados, c.SoloPilotosActivos, p.BloquearGraficos, g.WebLive,
                    g.WebLiveFileFormat);
    // Written apart from the lists because the value must be encoded first; CargarGeneral decodes
    // it.
    ini.writeString(g.WebLiveFile.seccion, g.WebLiveFile.clave, CodificarBytesUtf8(g.WebLiveFile));
    e.escribirTodos(g.WebLiveRefresh, g.CuentaAtrasVoz, c.CircuitoId, c.NumVueltasUltimaMedia,
                    c.NumPosicionIgnorarPrimreaDeteccion, c.RegistrarCambioTranspondersCarreras,
                    ajustes_.Monitor.Monitor_X, ajustes_.Monitor.Monitor_Y);
}

void TModeloAjustes::GuardarVozYGeneral(TEscritorAjustes &e)
{
    // While a stage file's texts are in use, the main file keeps its own.
    const TTextosLocucion &textos = textosPrincipales_ ? *textosPrincipales_ : ajustes_.Voz.Textos;
    e.escribirTodos(ajustes_.Alarmas.SegundosAlarmaFin, ajustes_.Alarmas.FrecuenciaAlarmaFin);
    GuardarOpcionesVoz(e, textos);
    e.escribirTodos(ajustes_.Pantalla.CuentasAtras, ajustes_.Pantalla.TiempoGrupoGap);
    // Takes the counter from the running state, not from the settings, so the file records the one
    // active at the time of saving.
    e.ini().writeInteger(kConfiguracion, QStringLiteral("LapCounterIndex"), estado_.TipoContadorActivo);
    e.escribirTodos(ajustes_.General.LiveResultsOnline, ajustes_.General.EnviaClasiKOLGEST);
    GuardarVoz(e, ajustes_.Voz);
    // The texts are passed on their own because ajustes_.Voz may be holding those of a stage at
    // this moment.
    GuardarTextos(e, textos);
}

}  // namespace timing
