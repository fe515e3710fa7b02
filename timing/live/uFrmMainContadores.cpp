// The race window's lap-counter interfaces: their creation, their link to race control, and the displays they
// report to.

#include "uFrmMain.h"

#include "InterfacesContador.h"
#include "PaginaImpresion.h"
#include "PotenciaSlot.h"
#include "RaceControl.h"
#include "RaceControlLink.h"
#include "RaceLapCounters.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uFrmInfo.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QLabel>
#include <QPushButton>

namespace timing {

namespace {

// The race window's log and lap-counter status, and the options window's connection displays.
class VistaVentana : public ILapCounterView {
public:
    explicit VistaVentana(TFrmMain &ventana) : w_(ventana) {}
    void EscribirLog(const QString &texto, int nivel) override { w_.EscribirLog(texto, nivel); }
    void MostrarEstadoContador(bool conectado, const QString &nombre) override
    {
        w_.MostrarEstadoContador(conectado, nombre);
    }
    void MostrarTextoContador(const QString &texto) override
    {
        // The label may not exist, and the text is then dropped.
        if (w_.LabelContador)
            w_.LabelContador->setText(texto);
    }
    void MostrarConexion(TFamiliaContador familia, bool conectado) override
    {
        if (FrmOpciones)
            FrmOpciones->MostrarConexion(familia, conectado);
    }
    void MostrarFalloConexion(TFamiliaContador familia, const QString &motivo) override
    {
        if (FrmOpciones)
            FrmOpciones->MostrarFalloConexion(familia, motivo);
    }
    void MostrarClienteCronoNet(const QString &direccion, const QString &puerto) override
    {
        if (FrmOpciones)
            FrmOpciones->MostrarClienteCronoNet(direccion, puerto);
    }
    void HabilitarConectar(TFamiliaContador familia, bool habilitado) override
    {
        // The button is null both without an options window and when that window has none for this
        // family; in either case there is nothing to enable.
        if (QPushButton *boton = FrmOpciones ? FrmOpciones->BotonConectar(familia) : nullptr)
            boton->setEnabled(habilitado);
    }
    void MostrarProgreso(const QString &texto) override { MostrarInfo(texto); }
    void MostrarTemperatura(const QString &valor) override { w_.MostrarTemperatura(valor); }
    void MostrarInfoMRC(const QString &hardware, const QString &firmware, const QString &mac) override
    {
        // The order changes here: hardware, firmware, mac come in and mac, firmware, hardware go
        // out. All three are QString, so the compiler would not notice a swap.
        if (FrmOpciones)
            FrmOpciones->MostrarInfoMRC(mac, firmware, hardware);
    }
    void MostrarNivelSensorUlvo(const QString &valor) override
    {
        if (FrmOpciones)
            FrmOpciones->MostrarNivelSensorUlvo(valor);
    }
    void MostrarBateriaUlvo(const QString &valor) override
    {
        if (FrmOpciones)
            FrmOpciones->MostrarBateriaUlvo(valor);
    }

private:
    TFrmMain &w_;
};

// The displays the race window has set, else its own.
class VistaReenvio : public ILapCounterView {
public:
    // Keeps references to the window and to its own view; TContadoresVentana declares vistaPropia
    // before this object so that the reference is to a finished one.
    VistaReenvio(TFrmMain &ventana, ILapCounterView &propia) : w_(ventana), p_(propia) {}
    void EscribirLog(const QString &texto, int nivel) override { t().EscribirLog(texto, nivel); }
    void MostrarEstadoContador(bool conectado, const QString &nombre) override
    {
        t().MostrarEstadoContador(conectado, nombre);
    }
    void MostrarTextoContador(const QString &texto) override { t().MostrarTextoContador(texto); }
    // VistaVentana does not override this call, so without a view set by the window the
    // interface's own default runs. The forwarding is still needed: a call left out here would
    // never reach a view that the window has set.
    void AvisoContador(bool activo) override { t().AvisoContador(activo); }
    void MostrarConexion(TFamiliaContador f, bool conectado) override { t().MostrarConexion(f, conectado); }
    void HabilitarConectar(TFamiliaContador f, bool habilitado) override { t().HabilitarConectar(f, habilitado); }
    void MostrarFalloConexion(TFamiliaContador f, const QString &motivo) override { t().MostrarFalloConexion(f, motivo); }
    void MostrarHostAMB(const QString &host) override { t().MostrarHostAMB(host); }
    void MostrarRuido(int ruido) override { t().MostrarRuido(ruido); }
    void MostrarEstadoP3(int temperatura, const QString &voltaje) override { t().MostrarEstadoP3(temperatura, voltaje); }
    void MostrarVersionP3(const QString &texto) override { t().MostrarVersionP3(texto); }
    void MostrarClienteCronoNet(const QString &d, const QString &p) override { t().MostrarClienteCronoNet(d, p); }
    void MostrarInfoMRC(const QString &h, const QString &f, const QString &m) override { t().MostrarInfoMRC(h, f, m); }
    void MostrarNivelSensorUlvo(const QString &valor) override { t().MostrarNivelSensorUlvo(valor); }
    void MostrarBateriaUlvo(const QString &valor) override { t().MostrarBateriaUlvo(valor); }
    void MostrarTemperatura(const QString &valor) override { t().MostrarTemperatura(valor); }
    void MostrarPuertoQuinxUSB(const QString &puerto) override { t().MostrarPuertoQuinxUSB(puerto); }
    void MostrarQuinxUSBConectado(bool conectado) override { t().MostrarQuinxUSBConectado(conectado); }
    void IniciarCuentaAtrasMRC(int retardoMs) override { t().IniciarCuentaAtrasMRC(retardoMs); }
    void AnularCuentaAtras() override { t().AnularCuentaAtras(); }
    void MostrarProgreso(const QString &texto) override { t().MostrarProgreso(texto); }

private:
    // The target is chosen again at each call, so a change of VistaContadores takes effect with
    // the next report and the interfaces need not be rebuilt. While it is null, reports go to the
    // window's own view.
    ILapCounterView &t() const { return w_.VistaContadores ? *w_.VistaContadores : p_; }
    TFrmMain &w_;
    ILapCounterView &p_;
};

// It has static lifetime and is shared: a TContadoresVentana receives it at construction and does
// not own it.
platform::SystemPerformanceClock RelojSistema;

// The devices' settings that the settings file holds beyond the options: the slot lanes' pin map.
class AjustesDispositivosVentana : public IDispositivosAjustes {
public:
    // The slot detector belongs to the interfaces in contadores_, so this object must not be used
    // after they are gone.
    AjustesDispositivosVentana(TFrmMain &ventana, TSlotThreadDetector &slot) : ventana_(ventana), slot_(slot) {}
    void CargarSonidos() override { ventana_.CargarSonidosAlarma(); }
    void CargarPinesSlot(const platform::IniFile &ini) override { slot_.CargarPines(ini); }
    void GuardarPinesSlot(platform::IniFile &ini) override { slot_.GuardarPines(ini); }
    // "Habilitar S && G" as applied: track power through the parallel-port layer while the slot interface is on.
    void ConfigurarSlot(bool) override { AplicarInterruptorSG(slot_, Ajustes.Contadores); }
    // The printing tab of the options window: the print logo and the printer list.
    void AplicarLogoImpresion(const QString &logo) override
    {
        if (FrmOpciones)
            FrmOpciones->Impresion().AplicarLogoImpresion(logo);
    }
    QString ImpresoraPorDefecto() const override { return TPaginaImpresion::ImpresoraPorDefecto(); }
    void CargarImpresoras(const QString &impresora) override
    {
        if (FrmOpciones)
            FrmOpciones->Impresion().CargarImpresoras(impresora);
    }

private:
    TFrmMain &ventana_;
    TSlotThreadDetector &slot_;
};

}  // namespace

// Everything the race window keeps for its lap counters, in construction order; the interfaces go first when it
// is destroyed, while what they report to still exists.
class TContadoresVentana {
public:
    // Dereferences ventana.Carrera, so CrearCarrera must have run. The interfaces report to vista,
    // the forwarding view, and not straight to vistaPropia; that is how a view set later by the
    // window gets their reports.
    TContadoresVentana(TFrmMain &ventana, const TDispositivosContador &dispositivos)
        : enlace(*ventana.Carrera), vistaPropia(ventana), vista(ventana, vistaPropia),
          interfaces(vista, enlace, *ventana.Carrera, &ventana, Ajustes.Contadores, EstadoContadores, RelojSistema,
                     dispositivos),
          carrera(interfaces)
    {
    }
    // The body runs before any member is destroyed, so the options window and its model drop their
    // pointers while the interfaces still exist. Whatever CrearContadores links to the options
    // window has to be undone here.
    ~TContadoresVentana()
    {
        // Null when there was no options window at creation, and then nothing was linked.
        if (modelo)
            modelo->setInterfacesContador(nullptr);
        // Tested again because the options window may have gone since CrearContadores ran.
        if (FrmOpciones) {
            FrmOpciones->UsarContadores(nullptr);
            // The stored function captures the race window, so it is emptied to keep the options
            // window from calling into it later.
            FrmOpciones->ReiniciarCronoVetra = {};
        }
    }

    // The order of these members matters. C++ builds them as declared, whatever the initialiser
    // list says: vista needs vistaPropia, interfaces needs vista and enlace, and carrera needs
    // interfaces. They are destroyed in reverse, so each one goes before those it refers to.
    TEnlaceCarrera enlace;
    VistaVentana vistaPropia;
    VistaReenvio vista;
    TInterfacesContador interfaces;
    TContadoresCarrera carrera;
    // The options model that was given the interfaces, kept so that the destructor can unlink it.
    // It is not owned.
    TModeloAjustes *modelo = nullptr;
};

// Creates the interfaces, reports them in the log, then links them to race control and to the
// options window. Race control must exist first, and the options window must too if it is to be
// linked, because the link is made only here. No interface is opened yet: AbrirInterfacesActivadas
// and AbrirAMBLanArranque do that.
void TFrmMain::CrearContadores()
{
    // Without injected devices an empty TDispositivosContador is passed. This statement builds all
    // the interfaces at once; the messages below only report on them.
    contadores_ = std::make_shared<TContadoresVentana>(*this, dispositivos_ ? *dispositivos_ : TDispositivosContador{});
    TInterfacesContador &c = contadores_->interfaces;
    // Takes the slot detector by reference, so it can only be made after contadores_.
    dispositivosAjustes_ = std::make_unique<AjustesDispositivosVentana>(*this, c.DetectorSlot);
    using platform::N_;
    // The texts are translated inside the loop, when they are logged, and so in the language then
    // in use.
    for (const char *texto :
         {N_("Creando interfase con Kolvar protocol"), N_("Creando interfase con Kolvar Lan protocol"),
          N_("Creando interfase con Vetra (native)"), N_("Creando interfase con Ricino"),
          N_("Creando interfase con Mini Race Challenge")})
        EscribirLog(platform::Translate(texto), 6);
    MostrarInfo(platform::Translate("Slot Thread OK"));
    EscribirLog(platform::Translate("Interfase con Slot/Puerto paralelo preparado"), 6);
    EscribirLog(platform::Translate("Creando interfase con Quinx"), 6);
    EscribirLog(platform::Translate("Interfase con Quinx preparado"), 3);
    MostrarInfo(platform::Translate("Quinx Thread OK"));
    EscribirLog(platform::Translate("Creando interfase con Quinx USB"), 6);
    MostrarInfo(platform::Translate("Quinx USB interface OK"));
    EscribirLog(platform::Translate("Creando interfase con CronoNet protocol"), 6);
    // Called once every interface has been built, and before race control and the options window
    // get hold of them.
    c.ConectarEventos();
    // Race control gets the carrera adapter rather than the interfaces themselves. It is a plain
    // pointer into contadores_, which must stay alive while race control uses it.
    Carrera->S.Contadores = &contadores_->carrera;
    if (FrmOpciones) {
        TModeloAjustes &modelo = FrmOpciones->Modelo();
        // The settings model and the options window each keep their own link to the interfaces, so
        // both are set here and both are cleared in the destructor of TContadoresVentana.
        modelo.setInterfacesContador(&c);
        c.UsarSeleccion(&modelo.Seleccion());
        // Remembered for the destructor, which would otherwise not know which model to unlink.
        contadores_->modelo = &modelo;
        FrmOpciones->UsarContadores(&c);
        // Carrera is looked up when the function is called, not now; the function captures only
        // the window.
        FrmOpciones->ReiniciarCronoVetra = [this] { Carrera->Control.ReiniciarCronoVetra(); };
    }
}

void TFrmMain::AbrirInterfacesActivadas()
{
    // Before CrearContadores there is nothing to open, and the call is ignored. Opening at
    // start-up and closing on exit follow the same rule.
    if (contadores_)
        contadores_->interfaces.AbrirContadoresArranque();
}

IInterfacesContador &TFrmMain::InterfacesContador()
{
    // Unlike the opening and closing calls this one has no null test, because it must return a
    // reference: CrearContadores has to come first. It gives the same object as Contadores(), seen
    // through the IInterfacesContador interface.
    return contadores_->interfaces;
}

void TFrmMain::AbrirAMBLanArranque()
{
    if (contadores_)
        contadores_->interfaces.AbrirAMBLanArranque();
}

void TFrmMain::CerrarContadores()
{
    if (contadores_)
        contadores_->interfaces.CerrarAlSalir();
}

TInterfacesContador &TFrmMain::Contadores() const
{
    // The method is const, yet the reference allows changes: the window only holds a pointer, and
    // constness does not pass through it.
    return contadores_->interfaces;
}

}  // namespace timing
