#pragma once

// The public monitor: a window for a second screen or a projector with the live classification, the clock panel
// (race clock, leader laps, description, track record), the five start lamps of the countdown, the weather of the
// start-light box with the local time, and the TOP QUALIFY or TOP BEST LAP side list. It takes no work of its own:
// the race window drives it, and its menu and keys go back to the race window.

#include "uPanelInformacion.h"

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QMenu;
class QAction;
class QToolButton;

namespace platform { class IniFile; }

namespace timing {

struct TAjustesMonitor;
struct TColoresMonitor;

// Clock-view states.
enum EstadoVistaCrono { CronoDetenido = 0, CronoPausado = 1, CronoEnMarcha = 2, CronoFinalizado = 3,
                        CronoRelevo = 4, CronoSemaforo = 5 };

class VistaPanel;
class PanelCronoMonitor;
class PanelSemaforoMonitor;

// What the monitor asks of the race window.
struct EnlaceMonitor {
    std::function<bool()> carreraIniciada;
    std::function<bool()> leMans;
    // A session is prepared or runs.
    std::function<bool()> sesionEnCurso;
    // The five lamps as the start-light box mirrors them in master mode (lamp 1..5, lit).
    std::function<void(int, bool)> enviarLuz;
    // The clock-state colour for the race window's time, lap-count and cars-on-track panels.
    std::function<void(platform::TColor)> pintarPanelesVentana;
    // The menu's race commands: the race window's practice, start/stop and voice buttons.
    std::function<void()> iniciarEntreno;
    std::function<void()> iniciarDetener;
    std::function<void()> alternarVoz;
    // Keys the monitor does not take, and its closing.
    std::function<void(QKeyEvent *)> tecla;
    std::function<void()> cerrado;
};

class TFrmMonitor : public QWidget {
public:
    explicit TFrmMonitor(ContextoPanel *contexto = nullptr, QWidget *parent = nullptr);
    ~TFrmMonitor() override;

    EnlaceMonitor Enlace;
    // The screens' geometries, from index 0; tests fake them.
    std::function<QList<QRect>()> Pantallas;

    // Settings: colours and background of section MONITOR, and the keys only the monitor reads.
    void CargarConfiguracion(const QString &fichero);
    // The ten colours and the background picture as the monitor applies them.
    void GuardarConfiguracion(const QString &fichero) const;
    void GuardarConfiguracion(platform::IniFile &ini) const;
    const TColoresMonitor &Colores() const { return *colores_; }
    void AplicarColores(const TColoresMonitor &colores);
    void AplicarColumnas(const TAjustesMonitor &m, bool conFuente = false);
    void ActualizarColumnaDiferencia(bool mostrar);
    void AplicarTamanoLetra();
    void AsignarDecimales(int d);
    void CargarLogo(const QString &fichero);

    void MostrarMonitor(const TListaCoches *coches);
    void Posicionar(bool pantallaCompleta, int pantalla);
    bool PantallaCompleta() const { return sinBorde_; }
    void AlternarPantallaCompleta();
    // Screen index the window is on; nullopt while hidden.
    std::optional<int> PantallaActual() const;

    // Clock panel.
    void ActivarVistaCrono(int estado);
    int VistaCrono() const { return estadoCrono_; }
    static QString BitmapCrono(int estado);
    static platform::TColor ColorBitmap(const QString &nombre);
    void MostrarReloj(const QString &texto);
    void MostrarVueltas(const QString &texto);
    void MostrarDescripcion(const QString &texto);
    void MostrarRecord(const QString &texto);
    // The track-record title's colour: the fast-lap colour, made readable on the record shape where it is not.
    platform::TColor ColorTituloRecord() const;
    platform::TColor ColorFondoRecord() const;
    void MostrarCrono(bool mostrar);
    QString TextoReloj() const;
    QString TextoVueltas() const;
    void ActualizarInfoAmbiente(const QString &temperatura, const QString &humedad);

    // Lamps.
    void MostrarSemaforo(int n);
    void ActivarSemaforo(bool mostrar);
    bool SemaforoVisible() const;
    bool Lampara(int k) const { return lamparas_[std::size_t(k - 1)]; }

    // Lists and repaints. The same list again repaints its rows at the next frame, once for any number of
    // passings before it; the passed cars' frames start at once.
    void AsignarLista(const TListaCoches *coches);
    void Repintar();
    bool RepintadoPendiente() const;
    // The same list again paints at the next frame, once.
    void AsignarTopQ(const TListaCoches *lista, bool entreno);
    bool TopPendiente() const { return topFrame_.Pendiente() || topEsperaSitio_; }
    // The side image: its panel (TOP QUALIFY or TOP BEST LAP), width and bold button.
    bool TopVisible() const;
    TPanelInformacion &PanelTopVisible() const;
    int AnchoTop() const;
    void CambiarAnchoTop(int delta);
    void AlternarNegritaTop();
    // Double click on the side image: the other side list takes its place.
    void AlternarPanelTop();
    void TituloTopEntreno(const QString &texto);
    QWidget *VistaTop() const;
    QList<QWidget *> BotonesTop() const;
    void MostrarEstadoVoz(bool activa);
    void IniciarPaginacion(int intervaloMs);
    void AvanzarPagina();
    int IntervaloPagina() const { return intervaloPagina_; }

    TPanelInformacion &Clasificacion() { return *clasificacion_; }
    TPanelInformacion &TopQualify() { return *topQ_; }
    TPanelInformacion &TopEntreno() { return *topEntreno_; }
    TColeccionCapas &Capas() { return *clasificacion_; }
    QWidget *PanelCrono() const;
    // Where the clock picture is drawn in the clock panel.
    QRect RectReloj() const;
    // The window as drawn now (clock panel, lamps and classification).
    QImage Captura();

    void AumentarLetra();
    void DisminuirLetra();
    QMenu *Menu() const { return menu_; }
    // The popup menu as it opens: race commands shown when served, enabled by the session's state.
    void ActualizarMenu();
    // The "Info" submenu's item of column `col` (1..19; none for 17).
    QAction *AccionInfo(int col) const;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    void CrearColumnas(TPanelInformacion &p, bool top);
    // Column titles, side-list titles and menu in the chosen language.
    void Retraducir();
    void MostrarTopQ(const TListaCoches *lista, bool entreno);
    void EstiloPanelTop(TPanelInformacion &p);
    void ColocarSemaforo();
    void CrearMenu();
    void CrearBotonesTop();
    void MarcarMenuInfo();

    ContextoPanel sinContexto_;
    std::unique_ptr<TPanelInformacion> clasificacion_, topQ_, topEntreno_;
    VistaPanel *vistaClasificacion_ = nullptr;
    VistaPanel *vistaTopQ_ = nullptr;
    PanelCronoMonitor *crono_ = nullptr;
    PanelSemaforoMonitor *semaforo_ = nullptr;
    QLabel *sTemperatura_ = nullptr, *sHumedad_ = nullptr, *sLocalTime_ = nullptr;
    QTimer timerLocalTime_;
    QTimer timerPagina_;
    QMenu *menu_ = nullptr;
    QAction *accionPantallaCompleta_ = nullptr;
    QAction *accionVoz_ = nullptr;
    QAction *accionEntreno_ = nullptr, *accionIniciar_ = nullptr, *accionDetener_ = nullptr;
    std::array<QAction *, TPanelInformacion::NumColumnas> accionesInfo_{};
    QToolButton *botonNegrita_ = nullptr, *botonMas_ = nullptr, *botonMenos_ = nullptr;
    std::unique_ptr<TColoresMonitor> colores_;
    std::array<bool, 5> lamparas_{true, true, true, true, true};
    int estadoCrono_ = CronoDetenido;
    int intervaloPagina_ = 0;
    bool sinBorde_ = false;
    bool maximizadaEnVentana_ = true;  // the windowed state to go back to from full screen
    bool diferenciaLeMans_ = false;
    // A monitor not shown paints its side list when it is shown again.
    platform::SiguienteFrame topFrame_{[this] {
        if (platform::ConSitio(this))
            MostrarTopQ(topLista_, topEntrenoPendiente_);
        else
            topEsperaSitio_ = true;
    }};
    bool topEsperaSitio_ = false;
    bool topEntrenoPendiente_ = false;
    const TListaCoches *topLista_ = nullptr;
    const TListaCoches *coches_ = nullptr;
    QString temperatura_, humedad_;
    QString tituloTopEntreno_;
};

}  // namespace timing
