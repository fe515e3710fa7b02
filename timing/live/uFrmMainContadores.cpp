// The race window's lap-counter interfaces: their creation, the stand-ins for race control until it is built, and
// the displays they report to.

#include "uFrmMain.h"

#include "InterfacesContador.h"
#include "PerformanceCounter.h"
#include "ReceptorVueltasRegistro.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uFrmInfo.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QPushButton>

namespace timing {

namespace {

// Race control as the race window holds it today: its clock start value and clock; no pause, no offset.
class ControlCarreraProvisional : public IRaceControl {
public:
    explicit ControlCarreraProvisional(TFrmMain &ventana) : w_(ventana) {}
    bool CarreraIniciada() const override { return w_.CarreraIniciada(); }
    double LeerTiempoCarrera() override { return w_.LeerTiempoCarrera(); }
    double TiempoInicial() const override { return 0; }
    double TiempoPausa() const override { return 0; }
    std::int64_t ContadorInicio() const override { return w_.ContadorInicio; }
    void CorregirDesfaseMs(std::int64_t) override {}
    void ArrancarReloj() override
    {
        if (w_.ContadorInicio == 0)
            w_.ContadorInicio = platform::QueryPerformanceCounter();
    }
    void FinalizarCarrera(bool) override { w_.ContadorInicio = 0; }
    bool Entrenamiento() const override { return false; }
    TListaCoches *Coches() override { return nullptr; }
    bool CronoLemans() const override { return false; }
    void MarcarCronoLemans() override {}
    std::int32_t TiempoMinimoVueltaMs() const override { return 0; }

private:
    TFrmMain &w_;
};

// The race window's log and the options window's connection displays.
class VistaVentana : public ILapCounterView {
public:
    explicit VistaVentana(TFrmMain &ventana) : w_(ventana) {}
    void EscribirLog(const QString &texto, int nivel) override { w_.EscribirLog(texto, nivel); }
    void MostrarEstadoContador(bool conectado, const QString &nombre) override
    {
        conectado_ = conectado;
        texto_ = conectado ? nombre + (DepuracionSerie ? QStringLiteral(" DEBUG MODE") : QString())
                           : platform::Translate("Sin conexión");
    }
    void MostrarConexion(TFamiliaContador familia, bool conectado) override
    {
        if (FrmOpciones)
            FrmOpciones->MostrarConexion(familia, conectado);
    }
    void HabilitarConectar(TFamiliaContador familia, bool habilitado) override
    {
        if (QPushButton *boton = FrmOpciones ? FrmOpciones->BotonConectar(familia) : nullptr)
            boton->setEnabled(habilitado);
    }
    void MostrarProgreso(const QString &texto) override { MostrarInfo(texto); }

    bool conectado_ = false;
    QString texto_ = platform::Translate("Sin conexión");

private:
    TFrmMain &w_;
};

// The three links the lap counters hold, each going to what the race window has set, else to its stand-in.
class ControlCarreraReenvio : public IRaceControl {
public:
    ControlCarreraReenvio(TFrmMain &ventana, IRaceControl &provisional) : w_(ventana), p_(provisional) {}
    bool CarreraIniciada() const override { return t().CarreraIniciada(); }
    double LeerTiempoCarrera() override { return t().LeerTiempoCarrera(); }
    double TiempoInicial() const override { return t().TiempoInicial(); }
    double TiempoPausa() const override { return t().TiempoPausa(); }
    std::int64_t ContadorInicio() const override { return t().ContadorInicio(); }
    void CorregirDesfaseMs(std::int64_t ms) override { t().CorregirDesfaseMs(ms); }
    void ArrancarReloj() override { t().ArrancarReloj(); }
    void FinalizarCarrera(bool sinReinicio) override { t().FinalizarCarrera(sinReinicio); }
    bool Entrenamiento() const override { return t().Entrenamiento(); }
    TListaCoches *Coches() override { return t().Coches(); }
    bool CronoLemans() const override { return t().CronoLemans(); }
    void MarcarCronoLemans() override { t().MarcarCronoLemans(); }
    std::int32_t TiempoMinimoVueltaMs() const override { return t().TiempoMinimoVueltaMs(); }

private:
    IRaceControl &t() const { return w_.ControlCarrera ? *w_.ControlCarrera : p_; }
    TFrmMain &w_;
    IRaceControl &p_;
};

class VueltasReenvio : public IReceptorVueltas {
public:
    VueltasReenvio(TFrmMain &ventana, IReceptorVueltas &provisional) : w_(ventana), p_(provisional) {}
    void Vuelta(const QString &origen, TCoche *coche, const QString &transponder, std::int64_t ms, TCoche *piloto,
                int impactos, int intensidad) override
    {
        (w_.DestinoVueltas ? *w_.DestinoVueltas : p_).Vuelta(origen, coche, transponder, ms, piloto, impactos,
                                                             intensidad);
    }

private:
    TFrmMain &w_;
    IReceptorVueltas &p_;
};

class VistaReenvio : public ILapCounterView {
public:
    VistaReenvio(TFrmMain &ventana, ILapCounterView &provisional) : w_(ventana), p_(provisional) {}
    void EscribirLog(const QString &texto, int nivel) override { t().EscribirLog(texto, nivel); }
    void MostrarEstadoContador(bool conectado, const QString &nombre) override
    {
        t().MostrarEstadoContador(conectado, nombre);
    }
    void MostrarTextoContador(const QString &texto) override { t().MostrarTextoContador(texto); }
    void AvisoContador(bool activo) override { t().AvisoContador(activo); }
    void MostrarConexion(TFamiliaContador f, bool conectado) override { t().MostrarConexion(f, conectado); }
    void HabilitarConectar(TFamiliaContador f, bool habilitado) override { t().HabilitarConectar(f, habilitado); }
    void ReproducirAlarma(int id) override { t().ReproducirAlarma(id); }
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
    ILapCounterView &t() const { return w_.VistaContadores ? *w_.VistaContadores : p_; }
    TFrmMain &w_;
    ILapCounterView &p_;
};

platform::SystemPerformanceClock RelojSistema;

}  // namespace

// Everything the race window keeps for its lap counters, in construction order; the interfaces go first when it
// is destroyed, while what they report to still exists.
class TContadoresVentana {
public:
    explicit TContadoresVentana(TFrmMain &ventana)
        : controlProvisional(ventana), vistaProvisional(ventana), control(ventana, controlProvisional),
          vueltas(ventana, registro), vista(ventana, vistaProvisional),
          interfaces(vista, control, vueltas, &ventana, Ajustes.Contadores, EstadoContadores, RelojSistema)
    {
    }
    ~TContadoresVentana()
    {
        if (modelo)
            modelo->setInterfacesContador(nullptr);
    }

    ControlCarreraProvisional controlProvisional;
    TReceptorVueltasRegistro registro;
    VistaVentana vistaProvisional;
    ControlCarreraReenvio control;
    VueltasReenvio vueltas;
    VistaReenvio vista;
    TInterfacesContador interfaces;
    TModeloAjustes *modelo = nullptr;
};

void TFrmMain::CrearContadores()
{
    contadores_ = std::make_shared<TContadoresVentana>(*this);
    TInterfacesContador &c = contadores_->interfaces;
    for (const char *texto : {"Creando interfase con Kolvar protocol", "Creando interfase con Kolvar Lan protocol",
                              "Creando interfase con Vetra (native)", "Creando interfase con Ricino",
                              "Creando interfase con Mini Race Challenge"})
        EscribirLog(QString::fromUtf8(texto), 6);
    MostrarInfo(platform::Translate("Slot Thread OK"));
    EscribirLog(QStringLiteral("Interfase con Slot/Puerto paralelo preparado"), 6);
    EscribirLog(QStringLiteral("Creando interfase con Quinx"), 6);
    EscribirLog(QStringLiteral("Interfase con Quinx preparado"), 3);
    MostrarInfo(platform::Translate("Quinx Thread OK"));
    EscribirLog(QStringLiteral("Creando interfase con Quinx USB"), 6);
    MostrarInfo(platform::Translate("Quinx USB interface OK"));
    EscribirLog(QStringLiteral("Creando interfase con CronoNet protocol"), 6);
    // The binary protocols' decoders are created here once they are built (DecoderKyosho, DecoderRobitronic,
    // DecoderQelm, DecoderSpeedTx, and DecoderP3 through its adapter), before the wiring.
    c.ConectarEventos();
    if (FrmOpciones) {
        TModeloAjustes &modelo = FrmOpciones->Modelo();
        modelo.setInterfacesContador(&c);
        c.UsarSeleccion(&modelo.Seleccion());
        contadores_->modelo = &modelo;
    }
    c.AbrirContadoresArranque();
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
    return contadores_->interfaces;
}

TReceptorVueltasRegistro &TFrmMain::VueltasSinProcesar() const
{
    return contadores_->registro;
}

bool TFrmMain::ContadorConectado() const
{
    return contadores_ && contadores_->vistaProvisional.conectado_;
}

QString TFrmMain::TextoEstadoContador() const
{
    return contadores_ ? contadores_->vistaProvisional.texto_ : platform::Translate("Sin conexión");
}

}  // namespace timing
