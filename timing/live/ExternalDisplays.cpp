/*
 * Connects the race session to the video banner, the start-light box and the scoreboard. Outward,
 * a relay placed in front of the session's displays passes each call on first and then serves
 * these devices. Inward, characters from the start-light port go to Semaforo, whose callbacks
 * start or pause the race and show temperature and humidity. The banner sees cars through adapters
 * kept in coches_, one per car, listed in the order saved in orden_. The constructor makes these
 * links and the destructor takes the relay and the box out of the session again.
 */
#include "ExternalDisplays.h"

#include "IniFile.h"
#include "RaceControl.h"
#include "RaceDisplaysRelay.h"
#include "RaceLapCounters.h"
#include "SettingsFile.h"
#include "TextFile.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uFrmMain.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QAction>
#include <QLabel>
#include <QSet>
#include <QStyle>
#include <QToolBar>

namespace timing {

namespace {

using platform::Tr;

QString DescripcionSetup(const QString &setup)
{
    TComPortSettings ajustes;
    ConfigurarPuertoSerie(setup, &ajustes);
    return DescripcionPuertoSerie(&ajustes);
}

}  // namespace

// A race car as the banners read it.
class PantallasExternas::Coche : public IBannerCar {
public:
    Coche(TCoche &coche, const TSesionCarrera &sesion) : c_(coche), s_(sesion) {}
    int DestelloBanner() const override { return c_.DestelloBanner; }
    void SetDestelloBanner(int valor) override { c_.DestelloBanner = valor; }
    int Posicion() const override { return c_.Posicion; }
    QString Nombre() const override { return c_.Nombre; }
    QString Abreviatura() const override { return c_.Abreviatura; }
    std::uint32_t Color() const override { return std::uint32_t(c_.Color); }
    int Vueltas() const override { return c_.Vueltas; }
    int VueltasAjuste() const override { return c_.VueltasAjuste; }
    double UltimaVuelta() const override { return c_.UltimaVuelta; }
    double TiempoMejor() const override { return c_.TiempoMejor; }
    int VueltaMejor() const override { return c_.VueltaMejor; }
    double TotalTiempo() const override { return c_.TotalTiempo; }
    bool Finalizado() const override { return c_.Finalizado; }
    QString DiferenciaAnterior() const override { return c_.DiferenciaAnterior; }
    int VueltasEstimadas() const override { return c_.VueltasEstimadas; }
    double TiempoEstimado() const override { return c_.TiempoEstimado; }
    bool Parado() const override { return c_.Parado(); }
    // Compared by address, so the session has to point at this very car object and not at a copy.
    bool VueltaRapida() const override { return s_.CocheVueltaRapida == &c_; }

private:
    // A reference, so each read gives the car's present value; nothing may be read through the
    // adapter once the car is gone.
    TCoche &c_;
    const TSesionCarrera &s_;
};

// In front of race control's displays: the clock, leader laps and lamps also reach the banner and the box; the
// banner and scoreboard calls are served here.
class PantallasExternas::Relevo : public RaceDisplaysRelay {
public:
    Relevo(PantallasExternas &p, RaceDisplays &siguiente) : RaceDisplaysRelay(siguiente), p_(p) {}

    void MostrarReloj(const QString &texto) override
    {
        Siguiente().MostrarReloj(texto);
        if (p_.banner_)
            p_.banner_->MostrarTiempo(texto);
    }
    void MostrarVueltasLider(const QString &texto) override
    {
        Siguiente().MostrarVueltasLider(texto);
        // Takes what stands before the first space as the lap number: "12 / 50" gives 12, and a
        // text that does not begin with a number gives 0.
        if (p_.banner_)
            p_.banner_->MostrarVueltas(texto.section(QLatin1Char(' '), 0, 0).toInt());
    }
    void SemaforoMonitor(std::optional<int> cuenta) override
    {
        Siguiente().SemaforoMonitor(cuenta);
        // No count is sent as 0, the same as a count that has run out.
        p_.Luces(cuenta.value_or(0));
    }
    void BannerInicioCarrera() override
    {
        Siguiente().BannerInicioCarrera();
        if (p_.banner_)
            p_.banner_->InicioCarrera();
    }
    void BannerFinCarrera() override
    {
        Siguiente().BannerFinCarrera();
        if (p_.banner_)
            p_.banner_->FinCarrera();
    }
    void BannerUltimoCoche(TCoche *coche) override
    {
        Siguiente().BannerUltimoCoche(coche);
        if (p_.banner_)
            p_.banner_->AsignarUltimoCoche(coche ? p_.CocheBanner(coche) : nullptr);
    }
    void BannerActualizar(const TListaCoches &coches) override
    {
        Siguiente().BannerActualizar(coches);
        // Kept even while the banner is hidden, so that the order is current when it is shown.
        p_.orden_ = QList<TCoche *>(coches.begin(), coches.end());
        // A hidden banner draws nothing: its list is made when it is shown.
        if (p_.banner_ && p_.banner_->isVisible())
            p_.banner_->Actualizar(p_.CochesBanner(p_.orden_));
    }
    // A car joined or left the race: the banner shows the new set of boxes at once.
    void FilaCambiada(const TCoche &coche) override
    {
        Siguiente().FilaCambiada(coche);
        // A car that already has an adapter is not new, which spares the full comparison on
        // ordinary row changes. RepintarMonitor compares without this test and so also notices a
        // car that left.
        if (p_.coches_.count(&coche) == 0)
            p_.RefrescarBannerSiCambia();
    }
    void RepintarMonitor() override
    {
        Siguiente().RepintarMonitor();
        p_.RefrescarBannerSiCambia();
    }
    void ScoreboardTiempo(double t) override
    {
        Siguiente().ScoreboardTiempo(t);
        p_.Marcador.EnviarTiempoCarrera(t);
    }
    void ScoreboardReset() override
    {
        Siguiente().ScoreboardReset();
        p_.Marcador.EnviarReset();
    }
    void ScoreboardPaso(const TCoche &coche, double t) override
    {
        Siguiente().ScoreboardPaso(coche, t);
        p_.Marcador.EnviarPaso(coche, t);
    }
    // Passes are wanted if either side wants them; answering for one alone would starve the other.
    bool ScoreboardPasos() const override { return Siguiente().ScoreboardPasos() || p_.Marcador.TomaPasos(); }

private:
    PantallasExternas &p_;
};

// Sets up the callbacks first, then the banner and its button, and puts the relay into the session
// once the banner it serves exists. The callbacks keep a pointer to this object.
PantallasExternas::PantallasExternas(TFrmMain &ventana) : v_(ventana)
{
    auto log = [this](const QString &texto, int nivel) { v_.EscribirLog(texto, nivel); };

    // Ports: their events only log; the start lights' characters go to the record framer, the scoreboard's are
    // dropped.
    StartLightCom.OnAfterOpen = [this, log] { log(QStringLiteral("StartLights Comm Port Open: ") + StartLightCom.Name(), 3); };
    StartLightCom.OnAfterClose = [this, log] {
        log(QStringLiteral("StartLights Comm Port Closed: ") + StartLightCom.Name(), 3);
    };
    StartLightCom.OnError = [this, log](const QString &, bool fatal) {
        log((fatal ? QStringLiteral("StartLights Comm Port Break: ") : QStringLiteral("StartLights Comm Port Error: ")) +
                StartLightCom.Name(),
            3);
    };
    StartLightCom.OnRxChar = [this](const QByteArray &chunk) {
        // Windows-1252 uses one byte per character, so a chunk may end anywhere in a record
        // without splitting a character.
        Semaforo.ProcesarRecepcion(platform::FromWindows1252(chunk));
    };
    ComScoreBoard.OnAfterOpen = [this, log] { log(QStringLiteral("ScoreBoard Comm Port Open: ") + ComScoreBoard.Name(), 3); };
    ComScoreBoard.OnAfterClose = [this, log] {
        log(Tr("Puerto %s cerrado").replace(QStringLiteral("%s"), ComScoreBoard.Name()), 3);
    };
    ComScoreBoard.OnError = [log](const QString &, bool fatal) {
        log(fatal ? QStringLiteral("ScoreBoard Comm port Break") : QStringLiteral("ScoreBoard Comm port Error"), 3);
    };
    ComScoreBoard.OnRxChar = [](const QByteArray &) {};

    Semaforo.AsignarPuerto(&StartLightCom);
    Semaforo.OnLog = log;
    Semaforo.OnRaceStart = [this] { InicioDesdeSemaforo(); };
    Semaforo.OnPause = [this] { PausaDesdeSemaforo(true); };
    Semaforo.OnResume = [this] { PausaDesdeSemaforo(false); };
    Semaforo.OnHumedad = [this](const QString &v) { MostrarHumedad(v); };
    Semaforo.OnTemperatura = [this](const QString &v) { MostrarTemperatura(v); };
    Marcador.AsignarPuerto(&ComScoreBoard);
    // Counters of another type are left as they are, without a link to the box.
    if (auto *contadores = dynamic_cast<TContadoresCarrera *>(v_.Sesion().Contadores))
        contadores->Semaforo = &Semaforo;

    // The banner window's parent is the desktop; it lives as long as the race window.
    banner_ = new TFrmVideoBanner(nullptr);
    // The banner asks for its cars through this, so the list is made from the order and the race's
    // cars as they are at that moment.
    banner_->ListaActual = [this] { return CochesBanner(orden_); };
    banner_->Completo().FormatoTiempo = &TiempoPantalla;
    // Keeps the button in step when the banner is closed from its own window.
    banner_->OnCerrar = [this] {
        if (BtnVideoBanner)
            BtnVideoBanner->setChecked(false);
    };
    if (v_.ToolBar1) {
        BtnVideoBanner = new QAction(v_.style()->standardIcon(QStyle::SP_DesktopIcon), QString(), v_.ToolBar1);
        BtnVideoBanner->setObjectName(QStringLiteral("BtnVideoBanner"));
        BtnVideoBanner->setCheckable(true);
        platform::AyudaTraducible(BtnVideoBanner, "Video ScoreBoard");
        // Beside the other window switches, before the lap view's button.
        QAction *antes = v_.ToolBar1->findChild<QAction *>(QStringLiteral("BtnVistaVueltas"));
        // When the lap view's button is not found antes is null, and Qt then appends the action at
        // the end.
        v_.ToolBar1->insertAction(antes, BtnVideoBanner);
        // Qt emits triggered when the action is activated, not on setChecked, so
        // MostrarVideoBanner can set the button without being called again.
        QObject::connect(BtnVideoBanner, &QAction::triggered, &v_, [this](bool on) { MostrarVideoBanner(on); });
    }

    TSesionCarrera &s = v_.Sesion();
    // The relay must take the present displays before the session is pointed at it; in the other
    // order it would pass calls on to itself. Pantallas must not be null here.
    relevo_ = std::make_unique<Relevo>(*this, *s.Pantallas);
    s.Pantallas = relevo_.get();

    if (FrmOpciones)
        FrmOpciones->UsarSemaforo(Semaforo, Marcador, StartLightCom, ComScoreBoard, log);
}

PantallasExternas::~PantallasExternas()
{
    // The session is touched only while the window still has its race.
    if (v_.Carrera) {
        TSesionCarrera &s = v_.Sesion();
        // The former displays are put back only if the relay is still the one in use, so that a
        // replacement made since is not overwritten. The counters' link to the box is treated the
        // same way below.
        if (s.Pantallas == relevo_.get())
            s.Pantallas = &relevo_->Siguiente();
        auto *contadores = dynamic_cast<TContadoresCarrera *>(s.Contadores);
        if (contadores && contadores->Semaforo == &Semaforo)
            contadores->Semaforo = nullptr;
    }
    // Both callbacks lead back into this object, so they are cut before its members are destroyed.
    Semaforo.OnLog = nullptr;
    StartLightCom.OnRxChar = nullptr;
    // The banner was created without a parent widget, so Qt does not delete it along with the race
    // window.
    delete banner_.data();
}

void PantallasExternas::MostrarVideoBanner(bool mostrar)
{
    // Done here as well as by the click itself, because loading the settings also calls this
    // method.
    if (BtnVideoBanner)
        BtnVideoBanner->setChecked(mostrar);
    if (!banner_)
        return;
    if (!mostrar) {
        banner_->hide();
        return;
    }
    banner_->show();
    banner_->raise();
    // Needed on each showing, since BannerActualizar and RefrescarBannerSiCambia skip a hidden
    // banner and its list may be out of date.
    banner_->Refrescar();
    // Centred on the race window when first shown; after that it stays where the operator drags it.
    if (!bannerColocado_) {
        bannerColocado_ = true;
        banner_->CentrarEn(v_.frameGeometry());
    }
}

// Compares the cars in the race with those that have an adapter. The sizes are compared first,
// then each car is looked up: with adapters for A and B and a race of A and C the sizes agree, but
// C is not found and the banner is refreshed. Refreshing without this test would redo the list on
// every repaint.
void PantallasExternas::RefrescarBannerSiCambia()
{
    if (!banner_ || !banner_->isVisible())
        return;
    const TListaCoches &enCarrera = v_.Configuracion().Coches;
    bool cambia = coches_.size() != std::size_t(enCarrera.size());
    for (qsizetype i = 0; !cambia && i < enCarrera.size(); ++i)
        cambia = coches_.count(enCarrera[i]) == 0;
    if (cambia)
        banner_->Refrescar();
}

// Only registers the steps; the work is done when the settings file is loaded or saved, so this
// object must still exist then.
void PantallasExternas::RegistrarAjustes(SettingsFile &fichero)
{
    fichero.onLoad(PasoCarga::VideoBanner, [this](platform::IniFile &ini) {
        // The banner's settings include whether it is shown, and that is applied through
        // MostrarVideoBanner so that the button follows.
        if (banner_)
            banner_->CargarConfiguracion(ini, [this](bool m) { MostrarVideoBanner(m); });
    });
    fichero.onSave(PasoGuardado::VideoBanner, [this](platform::IniFile &ini) {
        // During start-up the banner's settings are not written.
        if (banner_ && !EnArranque)
            banner_->GuardarConfiguracion(ini);
    });
    fichero.onLoad(PasoCarga::Semaforo, [this](platform::IniFile &ini) {
        Semaforo.CargarConfiguracion(&ini);
        v_.EscribirLog(Semaforo.Activo() ? Tr("Semáforo conectado a ") + DescripcionSetup(Semaforo.Ajustes.Setup)
                                         : Tr("Semáforo desactivado"),
                       5);
        if (FrmOpciones)
            FrmOpciones->MostrarSemaforo();
    });
    fichero.onSave(PasoGuardado::Semaforo, [this](platform::IniFile &ini) { Semaforo.GuardarConfiguracion(&ini); });
    fichero.onLoad(PasoCarga::ScoreBoard, [this](platform::IniFile &ini) {
        // Begins from the scoreboard's own port on each load, so that an earlier load with a
        // shared port leaves no trace. Sharing is asked about only after the settings are read,
        // and then the start lights' port takes its place.
        Marcador.AsignarPuerto(&ComScoreBoard);
        Marcador.CargarConfiguracion(&ini);
        if (Marcador.Compartido())
            Marcador.AsignarPuerto(&StartLightCom);
        // With a shared port the box's setup is the one described, so the Semaforo step has to
        // load before this one.
        const QString setup = Marcador.Compartido() ? Semaforo.Ajustes.Setup.valor : Marcador.Ajustes.Setup.valor;
        v_.EscribirLog(Marcador.Activo() ? Tr("ScoreBoard conectado a ") + DescripcionSetup(setup)
                                         : Tr("ScoreBoard desactivado"),
                       5);
        if (FrmOpciones)
            FrmOpciones->MostrarScoreBoard();
    });
    fichero.onSave(PasoGuardado::ScoreBoard, [this](platform::IniFile &ini) { Marcador.GuardarConfiguracion(&ini); });
}

void PantallasExternas::InicioDesdeSemaforo()
{
    TSesionCarrera &s = v_.Sesion();
    // Only a slave box starts a race, and only one that waits for its start.
    if (s.CarreraIniciada() || !Semaforo.Activo() || Semaforo.Maestro() || !s.SesionEnCurso)
        return;
    // Set to zero before the decoders start, so that no countdown is left pending once the box has
    // given the start.
    s.CuentaAtras = 0;
    v_.ArrancarDecodificadores();
}

// BtnPausaClick takes no argument and serves for both pausing and resuming, so it may be called
// only when the state differs from the one asked for. A second pause command while paused would
// otherwise resume the race; it is logged as ignored instead.
void PantallasExternas::PausaDesdeSemaforo(bool pausar)
{
    const TSesionCarrera &s = v_.Sesion();
    if (s.EnPausa == pausar) {
        const QString comando = pausar ? Semaforo.Ajustes.PauseCmd.valor : Semaforo.Ajustes.ResumeCmd.valor;
        v_.EscribirLog(Tr(pausar ? "Comando %s ignorado, la carrera ya está pausada"
                                 : "Comando %s ignorado, la carrera no está pausada")
                           .replace(QStringLiteral("%s"), comando),
                       4);
        return;
    }
    v_.BtnPausaClick();
}

// An empty value clears the label instead of leaving the unit alone; "21.5" shows as "21.5 ºC".
// The text is kept even when the window has no label for it.
void PantallasExternas::MostrarTemperatura(const QString &valor)
{
    temperatura_ = valor.isEmpty() ? QString() : valor + QStringLiteral(" ºC");
    if (v_.lTemperatura)
        v_.lTemperatura->setText(temperatura_);
}

void PantallasExternas::MostrarHumedad(const QString &valor)
{
    humedad_ = valor.isEmpty() ? QString() : valor + QStringLiteral(" %");
    if (v_.lHumedad)
        v_.lHumedad->setText(humedad_);
}

// Sends a count only when it changes, so repeated calls do not load the serial line. After a 0,
// the counts 3, 3, 2, none, none send 3, 2 and 0.
void PantallasExternas::Luces(int cuenta)
{
    if (cuenta == ultimaCuenta_)
        return;
    ultimaCuenta_ = cuenta;
    Semaforo.EnviarLuces(cuenta);
}

// Makes the adapter on first use and returns the same one afterwards, which lets the banner
// recognise a car by the adapter's address. The map owns it, and coche must not be null.
IBannerCar *PantallasExternas::CocheBanner(TCoche *coche)
{
    auto &c = coches_[coche];
    if (!c)
        c = std::make_unique<Coche>(*coche, v_.Sesion());
    return c.get();
}

// Drops the adapters of cars no longer in the race, then lists the rest. With the order C, A, X
// and a race of A, B, C the result is C, A, B. The pointers returned belong to coches_ and hold
// until a later call finds their car gone.
ListaBanner PantallasExternas::CochesBanner(const QList<TCoche *> &orden)
{
    const TListaCoches &coches = v_.Configuracion().Coches;
    const QSet<const TCoche *> enCarrera(coches.begin(), coches.end());
    // Adapters of cars that left go; the banner compares the last-passing car only by address.
    for (auto it = coches_.begin(); it != coches_.end();)
        it = enCarrera.contains(it->first) ? std::next(it) : coches_.erase(it);
    // The standings order first, then cars that joined since the last classification.
    ListaBanner lista;
    QSet<const TCoche *> puestos;
    // The saved order may still name cars that were removed, so each is checked by address against
    // the race before it is used. A car named twice is listed once.
    for (TCoche *c : orden)
        if (enCarrera.contains(c) && !puestos.contains(c)) {
            puestos.insert(c);
            lista.push_back(CocheBanner(c));
        }
    // Cars not yet placed follow in the order of the configuration, and null entries are passed
    // over.
    for (TCoche *c : coches)
        if (c && !puestos.contains(c))
            lista.push_back(CocheBanner(c));
    return lista;
}

}  // namespace timing
