// The race-parameter panel: the configuration shown and edited, duration and laps, start mode, classification,
// time to finish, leader laps, cars on track, the session's fastest lap and the track record.

#include "uFrmMain.h"

#include "Exception.h"
#include "Prompt.h"
#include "RaceRecords.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uClases.h"
#include "uDBPiloto.h"
#include "uFormatW.h"
#include "uGlobal.h"
#include "uIdiomas.h"
#include "uKolvar.h"
#include "RaceSettings.h"
#include "uLVLog.h"
#include "uOpciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>

namespace timing {

namespace {

QString Tr(const char *texto) { return platform::Translate(texto); }

int EnteroODefecto(const QString &texto, int defecto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : defecto;
}

// Sets an editor's text without running its change handler.
void Escribir(QLineEdit *editor, const QString &texto)
{
    const QSignalBlocker bloqueo(editor);
    editor->setText(texto);
}

// What applying the settings changes on the race window.
class VentanaAjustes : public IVentanaCarreraAjustes {
public:
    explicit VentanaAjustes(TFrmMain &v) : v_(v) {}
    void MostrarDuracion(double dias) override { v_.MostrarDuracion(dias); }
    void MostrarConfigVueltasRapidas() override { v_.MostrarConfigVueltasRapidas(); }
    void CasillasCarrera(bool contarPrimera, bool completarTodas) override
    {
        v_.ChkPrimeraVuelta->setChecked(contarPrimera);
        v_.ChkCompletarTodasVueltas->setChecked(completarTodas);
        v_.Parametros.ContarPrimeraDeteccion = contarPrimera;
        v_.Parametros.CompletarTodasVueltas = completarTodas;
    }
    void AplicarTiemposCarrera(const QString &terminar, const QString &minimoVuelta) override
    {
        Escribir(v_.ETiempoTerminar, terminar);
        v_.ETiempoTerminarChange();
        Escribir(v_.ETiempoMinimo, minimoVuelta);
        v_.ETiempoMinimoChange();
    }
    void AplicarColores() override { v_.AplicarColores(); }
    void GuardarRecordCircuito() override { v_.GuardarRecordCircuito(); }
    bool CarreraDelGestor() const override { return v_.Configuracion().EsGestor(); }
    void CambiarIdioma(const QString &codigo) override { v_.CambiarIdioma(codigo); }

private:
    TFrmMain &v_;
};

// What the race data asks of the race window.
class EnlaceVentana : public RaceWindowLink {
public:
    EnlaceVentana(TFrmMain &v, IGestorCarreras &g) : v_(v), g_(g) {}
    bool LeMans() const override { return v_.Parametros.LeMans; }
    void MostrarPrimeraVuelta(bool contar) override { v_.ChkPrimeraVuelta->setChecked(contar); }
    void EnviarActualizacionPrincipal() override { g_.EnviarActualizacionPrincipal(); }

private:
    TFrmMain &v_;
    IGestorCarreras &g_;
};

}  // namespace

void TFrmMain::ControlesDesdeAjustes()
{
    const TAjustesCarrera &a = Ajustes.Carrera;
    Escribir(ETiempoSalidas, a.PausaSalidasLanzadas);
    const QSignalBlocker b1(CBSalida), b2(CBClasificacion);
    CBSalida->setCurrentIndex(a.LeMans() ? 1 : 0);
    CBClasificacion->setCurrentIndex(a.ModoClasificacion == 1 ? 1 : 0);
    ChkCronoLemans->setChecked(a.LemansCronoPrimerCoche);
    EsSalidaLemans();
    Parametros.ModoClasificacion = CBClasificacion->currentIndex();
}

void TFrmMain::ConectarParametros()
{
    ventanaAjustes_ = std::make_unique<VentanaAjustes>(*this);
    connect(CBSalida, &QComboBox::currentIndexChanged, this, &TFrmMain::CBSalidaChange);
    connect(CBClasificacion, &QComboBox::currentIndexChanged, this, &TFrmMain::CBClasificacionChange);
    connect(EVueltas, &QLineEdit::textEdited, this, &TFrmMain::EVueltasChange);
    for (QLineEdit *e : {EHDuracion, EMDuracion, ESDuracion})
        connect(e, &QLineEdit::textEdited, this, &TFrmMain::EHDuracionChange);
    connect(ETiempoTerminar, &QLineEdit::editingFinished, this, &TFrmMain::ETiempoTerminarChange);
    connect(ETiempoMinimo, &QLineEdit::textEdited, this, &TFrmMain::ETiempoMinimoChange);
    connect(ETiempoSalidas, &QLineEdit::textEdited, this, &TFrmMain::ETiempoSalidasChange);
    connect(rgDuracionTiempo, &QRadioButton::clicked, this, &TFrmMain::rgDuracionTiempoClick);
    connect(rgDuracionVueltas, &QRadioButton::clicked, this, &TFrmMain::rgDuracionVueltasClick);
    connect(EVueltasRapidasCount, &QLineEdit::textEdited, this, &TFrmMain::EVueltasRapidasCountChange);
    connect(ChkVueltasRapidasConsecutivas, &QCheckBox::clicked, this, &TFrmMain::ChkVueltasRapidasConsecutivasClick);
    connect(CBMetodoVueltaRapida, &QComboBox::currentIndexChanged, this, &TFrmMain::CBMetodoVueltaRapidaChange);
    connect(ChkCronoLemans, &QCheckBox::clicked, this, &TFrmMain::ChkCronoLemansClick);
    connect(ChkPrimeraVuelta, &QCheckBox::clicked, this,
            [this](bool on) { Parametros.ContarPrimeraDeteccion = ContarPrimeraDeteccion = on; });
    connect(ChkCompletarTodasVueltas, &QCheckBox::clicked, this,
            [this](bool on) { Parametros.CompletarTodasVueltas = on; });
}

void TFrmMain::NuevaConfiguracion()
{
    if (modeloCoches_)
        modeloCoches_->Vaciar();
    if (!enlaceVentana_)
        enlaceVentana_ = std::make_unique<EnlaceVentana>(*this, Gestor());
    ServiciosCarrera servicios;
    if (FrmPilotos)
        servicios.conexion = FrmPilotos->DB().connectionName();
    servicios.pilotos = directorioPilotos_.get();
    servicios.ventana = enlaceVentana_.get();
    configuracion_ = std::make_unique<TConfiguracion>(servicios);
}

void TFrmMain::ReiniciarConfiguracion()
{
    const TConfiguracion &v = *configuracion_;
    const double minimo = v.min_lap_time, terminar = v.TimeToFinish, duracion = v.duration;
    const int modo = v.ModoDuracion, vueltas = v.VueltasDuracion;
    const bool lemans = v.lemans;
    vueltasSesion_.Clear();
    NuevaConfiguracion();
    TConfiguracion &n = *configuracion_;
    n.min_lap_time = minimo;
    n.MinVueltaMs = int(TiempoAMs(minimo));
    n.TimeToFinish = terminar;
    n.duration = duracion;
    n.ModoDuracion = modo;
    n.VueltasDuracion = vueltas;
    n.lemans = lemans;
    n.BestLapCount = 1;
    n.BestLapMethod = 0;
    n.BestLapConsecutive = false;
}

void TFrmMain::ConfiguracionDesdeVentana()
{
    NuevaConfiguracion();
    TConfiguracion &c = *configuracion_;
    c.classification = Parametros.ModoClasificacion != 0 ? 1 : 0;
    c.ModoDuracion = Parametros.TipoDuracion;
    c.lemans = Parametros.LeMans;
    c.duration = Parametros.Duracion;
}

void TFrmMain::AplicarParametrosIniciales()
{
    TConfiguracion &c = *configuracion_;
    if (c.duration == 0)
        c.duration = Parametros.Duracion;
    if (c.VueltasDuracion == 0)
        c.VueltasDuracion = Parametros.VueltasCarrera;
    if (c.StartInterval == 0)
        c.StartInterval = EnteroODefecto(ETiempoSalidas->text(), 1);
    if (FicheroCarreraInicial.isEmpty() && c.min_lap_time == 0)
        c.SetTiempoMinimoVuelta(TiempoMinimoVueltaEditor());
    if (c.TimeToFinish == 0)
        c.TimeToFinish = TextoAFloatDef(ETiempoTerminar->text(), 0) / 86400.0;
    MostrarTipoDuracion(c.ModoDuracion == 0);
}

void TFrmMain::MostrarDescripcion() { lDescripcion->setText(configuracion_->description); }

void TFrmMain::MostrarConfigVueltasRapidas()
{
    const TConfiguracion &c = *configuracion_;
    Escribir(EVueltasRapidasCount, QString::number(c.BestLapCount));
    const QSignalBlocker b1(CBMetodoVueltaRapida), b2(ChkVueltasRapidasConsecutivas);
    CBMetodoVueltaRapida->setCurrentIndex(c.BestLapMethod == 1 ? 1 : 0);
    ChkVueltasRapidasConsecutivas->setChecked(c.BestLapConsecutive);
}

void TFrmMain::MostrarParametrosCarrera()
{
    TConfiguracion &c = *configuracion_;
    MostrarDescripcion();
    Escribir(ETiempoMinimo, QLocale().toString(c.min_lap_time * 86400.0, 'f', 3));
    if (!c.registration) {
        MostrarDuracion(c.duration);
        Parametros.TipoDuracion = c.ModoDuracion;
        AsignarVueltasCarrera(c.VueltasDuracion);
        Escribir(EVueltas, QString::number(c.VueltasDuracion));
        {
            const QSignalBlocker b1(CBClasificacion), b2(CBSalida);
            CBClasificacion->setCurrentIndex(c.classification != 0 ? 1 : 0);
            Parametros.LeMans = c.lemans;
            CBSalida->setCurrentIndex(c.lemans ? 1 : 0);
        }
        CBSalidaChange();
        CBClasificacionChange();
        MostrarTipoDuracion(c.ModoDuracion == 0);
    }
    Escribir(ETiempoSalidas, QString::number(c.StartInterval));
    Escribir(ETiempoTerminar, QLocale().toString(c.TimeToFinish * 86400.0, 'f', 1));
    ETiempoTerminarChange();
    ChkCronoLemans->setVisible(Parametros.LeMans);
    ChkPrimeraVuelta->setVisible(Parametros.LeMans);
    if (!c.registration) {
        modeloCoches_->Vaciar();
        for (TCoche *coche : c.Coches)
            AgregarCoche(coche);
    }
    modeloCoches_->OrdenarPorSalida();
    AjustarFormatoTiempos();
    RecalcularVueltasLider();
    RefrescarFilas();
}

void TFrmMain::MostrarDuracion(double duracion)
{
    const THorasMinutosSegundos p = RaceParameters::PartesDuracion(duracion);
    Escribir(EHDuracion, QString::number(p.horas));
    Escribir(EMDuracion, QString::number(p.minutos));
    Escribir(ESDuracion, QString::number(p.segundos));
    AsignarDuracion(duracion);
}

double TFrmMain::DuracionEditada() const
{
    return RaceParameters::DuracionEditores(EHDuracion->text(), EMDuracion->text(), ESDuracion->text());
}

void TFrmMain::AsignarDuracion(double duracion)
{
    Parametros.Duracion = duracion;
    if (!Parametros.PreparandoPractica)
        configuracion_->duration = duracion;
    visores_->EnviarDuracion(0, duracion);
    if (!ListaCoches().isEmpty())
        for (TCoche *c : ListaCoches()) {
            c->MejorResultadoVueltas = RaceParameters::SinLimiteVueltas;
            c->MejorEstimacionVueltas = RaceParameters::SinLimiteVueltas;
            c->MejorResultadoTiempo = 0;
            c->MejorEstimacionTiempo = 0;
        }
}

void TFrmMain::EHDuracionChange()
{
    const double d = DuracionEditada();
    AsignarDuracion(d);
    if (FrmLOG)
        FrmLOG->Agregar(std::nullopt,
                        manager::FormatW(QStringLiteral("Duration changed to %s"),
                                         {FormatearTiempo(QStringLiteral("hh:nn:ss"), d)}),
                        5);
}

void TFrmMain::AsignarVueltasCarrera(int vueltas)
{
    Parametros.VueltasCarrera = vueltas;
    visores_->EnviarDuracion(1, vueltas);
    const TTamanosVueltas t = RaceParameters::TamanosVueltas(vueltas);
    QFont f = lVueltas->font();
    f.setPointSize(t.ventana);
    lVueltas->setFont(f);
}

void TFrmMain::EVueltasChange()
{
    bool ok = false;
    const int n = EVueltas->text().trimmed().toInt(&ok);
    if (!ok)
        return;
    AsignarVueltasCarrera(n);
    configuracion_->VueltasDuracion = n;
}

void TFrmMain::MostrarTipoDuracion(bool porTiempo)
{
    if (porTiempo) {
        Parametros.TipoDuracion = 0;
    } else {
        Parametros.TipoDuracion = 1;
        AsignarVueltasCarrera(Parametros.VueltasCarrera);
    }
    for (QWidget *w : {static_cast<QWidget *>(EHDuracion), static_cast<QWidget *>(EMDuracion),
                       static_cast<QWidget *>(ESDuracion)})
        w->setVisible(porTiempo);
    for (const char *nombre : {"LH", "LM", "LS"})
        if (auto *l = findChild<QLabel *>(QString::fromLatin1(nombre)))
            l->setVisible(porTiempo);
    EVueltas->setVisible(!porTiempo);
    ChkCompletarTodasVueltas->setVisible(!porTiempo);
    const QSignalBlocker b1(rgDuracionTiempo), b2(rgDuracionVueltas);
    rgDuracionTiempo->setChecked(porTiempo);
    rgDuracionVueltas->setChecked(!porTiempo);
}

void TFrmMain::MostrarVueltasLider(int vueltas)
{
    if (!Parametros.NuevasVueltasLider(vueltas))
        return;
    const QString texto = Parametros.TextoVueltasLider();
    lVueltas->setText(texto);
    pantallas_->MostrarVueltasLider(texto, RaceParameters::TamanosVueltas(Parametros.VueltasCarrera).monitor);
}

void TFrmMain::MostrarCochesEnPista(int coches)
{
    Parametros.AsignarCochesEnPista(coches);
    PEnPista->setText(QString::number(Parametros.CochesEnPista));
}

bool TFrmMain::EsSalidaLemans()
{
    Parametros.LeMans = CBSalida->currentIndex() == 1;
    return Parametros.LeMans;
}

void TFrmMain::CBSalidaChange()
{
    configuracion_->lemans = EsSalidaLemans();
    ChkCronoLemans->setVisible(Parametros.LeMans);
    ChkPrimeraVuelta->setVisible(Parametros.LeMans);
}

void TFrmMain::CBClasificacionChange()
{
    Parametros.ModoClasificacion = CBClasificacion->currentIndex() == 1 ? 1 : 0;
    PanelVueltasRapidas->setVisible(Parametros.ModoClasificacion == 1);
    control_->ActualizarClasificacion();
}

void TFrmMain::ETiempoTerminarChange()
{
    if (!Parametros.LeerTiempoParaTerminar(ETiempoTerminar->text())) {
        EscribirLog(QStringLiteral("Error al editar parámetro"), 4);
        Escribir(ETiempoTerminar, QStringLiteral("0"));
    }
    configuracion_->TimeToFinish = Parametros.TiempoParaTerminar;
}

double TFrmMain::TiempoMinimoVuelta() const { return configuracion_ ? configuracion_->min_lap_time : 0; }

int TFrmMain::TiempoMinimoVueltaMs() const { return configuracion_ ? configuracion_->MinVueltaMs : 0; }

double TFrmMain::TiempoMinimoVueltaEditor() const { return TextoAFloatDef(ETiempoMinimo->text(), 0); }

void TFrmMain::AjustarFormatoTiempos()
{
    Parametros.AjustarFormatoTiempos(TiempoMinimoVuelta(), CarreraLarga);
}

void TFrmMain::ETiempoMinimoChange()
{
    configuracion_->SetTiempoMinimoVuelta(TiempoMinimoVueltaEditor());
    AjustarFormatoTiempos();
    if (CarreraIniciada())
        EscribirLog(QStringLiteral("Min lap time: ") + FormatearTiempo(QStringLiteral("ss.zzz"), TiempoMinimoVuelta()),
                    5);
}

void TFrmMain::ETiempoSalidasChange()
{
    bool ok = false;
    const int n = ETiempoSalidas->text().trimmed().toInt(&ok);
    if (ok)
        configuracion_->StartInterval = n;
}

void TFrmMain::rgDuracionTiempoClick()
{
    Parametros.VueltasCarrera = RaceParameters::SinLimiteVueltas;
    AsignarDuracion(DuracionEditada());
    Parametros.TipoDuracion = 0;
    if (!configuracion_->EsGestor())
        configuracion_->ModoDuracion = 0;
    MostrarTipoDuracion(true);
}

void TFrmMain::rgDuracionVueltasClick()
{
    bool ok = false;
    const int n = EVueltas->text().trimmed().toInt(&ok);
    if (ok)
        Parametros.VueltasCarrera = n;
    Parametros.TipoDuracion = 1;
    if (!configuracion_->EsGestor())
        configuracion_->ModoDuracion = 1;
    MostrarTipoDuracion(false);
}

void TFrmMain::EVueltasRapidasCountChange()
{
    configuracion_->BestLapCount = EnteroODefecto(EVueltasRapidasCount->text(), 1);
}

void TFrmMain::ChkVueltasRapidasConsecutivasClick()
{
    configuracion_->BestLapConsecutive = ChkVueltasRapidasConsecutivas->isChecked();
}

void TFrmMain::CBMetodoVueltaRapidaChange() { configuracion_->BestLapMethod = CBMetodoVueltaRapida->currentIndex(); }

void TFrmMain::ChkCronoLemansClick()
{
    if (ChkCronoLemans->isChecked())
        ChkPrimeraVuelta->setChecked(false);
    ChkPrimeraVuelta->setEnabled(!ChkCronoLemans->isChecked());
}

void TFrmMain::AsignarFicheroCarrera(const QString &ruta)
{
    if (Parametros.AsignarFicheroCarrera(ruta) && FrmLOG)
        FrmLOG->Limpiar(true);
}

void TFrmMain::ReiniciarVueltaRapidaSesion()
{
    PVueltaRapida->clear();
    Parametros.ReiniciarVueltaRapidaSesion();
    Clases.ReiniciarVueltasRapidasSesion();
    RefrescarFilas();
}

void TFrmMain::BtnResetVueltaRapidaSesionClick()
{
    if (platform::AskYesNo(Tr("¿Desea eliminar la mejor vuelta en la sesión?")))
        ReiniciarVueltaRapidaSesion();
}

void TFrmMain::GuardarRecordCircuito()
{
    if (!FrmPilotos || !RecordsCircuito)
        return;
    try {
        RaceRecords registros(FrmPilotos->DB().connectionName());
        if (RecordsCircuito->Count() == 0)
            registros.GuardarRecordCircuito(IdCircuitoActual, QString(), 0);
        else
            registros.GuardarRecordCircuito(IdCircuitoActual, (*RecordsCircuito)[0]->Nombre,
                                            (*RecordsCircuito)[0]->Tiempo);
    } catch (const std::exception &e) {
        EscribirLog(platform::ExceptionText(e), 4);
    }
}

bool TFrmMain::ReiniciarSesion()
{
    if (platform::Prompt(platform::PromptKind::Warning, Tr("¿Desea reiniciar la sesión?"),
                         {platform::Button::Yes, platform::Button::No}) != platform::Button::Yes)
        return false;
    Parametros.FicheroCarreraBase.clear();
    GuardarRecordCircuito();
    ModificacionesPendientes = false;
    ReiniciarConfiguracion();
    MostrarParametrosCarrera();
    orden_.Establecer(int(ColumnaCoche::Abr), true);
    return true;
}

void TFrmMain::MostrarRecordCircuito()
{
    // No record yet: nothing rather than " / 0.000".
    const QString texto = Clases.MejorTiempo <= 0 ? QString()
                                                  : QStringLiteral("%1 / %2").arg(
                                                        Clases.NombreMejorTiempo,
                                                        FormatearTiempo(Parametros.FormatoVuelta, Clases.MejorTiempo));
    lRecordCircuito->setText(texto);
}

bool TFrmMain::EsVueltaClasificatoria(const TVueltaCorredor *vuelta) const
{
    return Parametros.EsVueltaClasificatoria(vuelta, *configuracion_);
}

QString TFrmMain::TextoDuracion() const
{
    const THorasMinutosSegundos p{EnteroODefecto(EHDuracion->text(), 0), EnteroODefecto(EMDuracion->text(), 0),
                                  EnteroODefecto(ESDuracion->text(), 0)};
    return RaceParameters::TextoDuracion(p, IdiomaLocucion);
}

}  // namespace timing
