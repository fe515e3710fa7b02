#pragma once

#include "SettingsFile.h"
#include "uAjustes.h"

#include <QDialog>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager { class TLiveConfig; }

namespace timing {

class TComPort;
class ISonidosOpciones;
class TInterfacesContador;
class TPaginaAjustes;
class TPaginaBaseDatos;
class TPaginaCircuito;
class TPaginaClases;
class TPaginaImpresion;
class TScoreboard;
class TStartLight;
class TPaginasRed;

// The options window: a page tree on the left and the selected page on the right. It shows and edits a copy of
// the settings model; "Aceptar" takes the copy into the model, applies it and saves the settings file, "Cancelar"
// drops it. It also owns the settings file sequence and the model for the whole run.
class TFrmOpciones : public QDialog {
    Q_OBJECT
public:
    // Nodes of the page tree: 11 top-level nodes, the last ("Cuenta Vueltas") with 16 lap-counter children.
    static constexpr int NumeroNodosPrincipales = 11;
    static constexpr int NodoCuentaVueltas = 10;
    static constexpr int NumeroNodos = NumeroNodosPrincipales + NumeroNodosContador;

    // `progreso` shows the settings' loading steps (the race window passes its information window's).
    explicit TFrmOpciones(QWidget *parent = nullptr, std::function<void(const QString &)> progreso = {});
    ~TFrmOpciones() override;

    SettingsFile &Configuracion() { return configuracion_; }
    TModeloAjustes &Modelo() { return modelo_; }
    // The values being edited.
    TAjustes &Edicion() { return *edicion_; }

    // Loads a settings file into the model (it becomes the current settings file) and shows it.
    bool CargarConfiguracion(const QString &fichero);
    void GuardarConfiguracion(const QString &fichero) { modelo_.Guardar(fichero); }

    // Caption: "Configuración de Kolvar - " and the file, shown as "..." and its last 41 characters when longer
    // than 40.
    void MostrarFicheroConfiguracion(const QString &fichero);
    // Every text of the window in the current language (also on the language-change event).
    void Retraducir();
    void MostrarPanel(int indice);
    void MarcarNodoContador(int indice, bool on);
    void RotularArbol();
    // Selects the page of the first lap counter marked active.
    void SeleccionarContadorActivo();
    void EstablecerIdioma(const QString &codigo);

    // Settings the race window reads (the model's, not edits in progress).
    QString PuertoAMB() const { return Ajustes.Contadores.AMB.Puerto; }
    QString PuertoAMB9200() const { return Ajustes.Contadores.AMB9200.Puerto; }
    QString PuertoKyosho() const { return Ajustes.Contadores.Kyosho.Puerto; }
    QString PuertoRobitronic() const { return Ajustes.Contadores.Robitronic.Puerto; }
    QString PuertoEZLap() const { return Ajustes.Contadores.EZLap.Puerto; }
    QString PuertoUlvo() const { return Ajustes.Contadores.Ulvo.Puerto; }
    QString PuertoQelm() const { return Ajustes.Contadores.Qelm.Puerto; }
    QString PuertoDCD() const { return Ajustes.Contadores.DCD.Puerto; }
    QString PuertoParsi() const { return Ajustes.Contadores.Parsi.Puerto; }
    QString PuertoSpeedTx() const { return Ajustes.Contadores.SpeedTx.Puerto; }
    QString PuertoRicino() const { return Ajustes.Contadores.Ricino.Puerto; }
    QString PuertoMRC() const { return Ajustes.Contadores.MRC.Puerto; }
    QString PuertoKolvarLCSerie() const { return Ajustes.Contadores.KolvarLCSerie.Puerto; }
    QString PuertoVetra() const { return Ajustes.Contadores.PuertoVetra(); }
    bool VetraActivado() const { return Ajustes.Contadores.Vetra.Activar; }
    bool RicinoActivado() const { return Ajustes.Contadores.Ricino.Activar; }
    bool MRCActivado() const { return Ajustes.Contadores.MRC.Activar; }
    bool KolvarLCSerieActivado() const { return Ajustes.Contadores.KolvarLCSerie.Activar; }
    bool KolvarLCLanActivado() const { return Ajustes.Contadores.KolvarLCLan.Activar; }
    bool CronoNetActivado() const { return Ajustes.Contadores.CronoNet.Activar; }
    int DireccionPuertoSlot() const { return Ajustes.Contadores.DireccionPuertoSlot(); }
    int PausaSlot() const { return Ajustes.Contadores.PausaSlot(); }
    bool GraficaBloqueada() const { return Ajustes.Pantalla.BloquearGraficos; }
    void BloquearGrafica(bool bloquear);
    platform::TColor ColorFondo() const { return Ajustes.Colores.Fondo; }
    platform::TColor ColorTexto() const { return Ajustes.Colores.Texto; }
    platform::TColor ColorPrimerPuesto() const { return Ajustes.Colores.PrimerPuesto; }
    platform::TColor ColorVueltaRapida() const { return Ajustes.Colores.VueltaRapida; }
    platform::TColor ColorListaPilotos() const { return Ajustes.Colores.ListaPilotos; }
    platform::TColor ColorCronoActivo() const { return Ajustes.Colores.CronoActivo; }
    platform::TColor ColorCronoPausa() const { return Ajustes.Colores.CronoPausa; }
    platform::TColor ColorCronoDetenido() const { return Ajustes.Colores.CronoDetenido; }

    // Connection state of a family's link, as the race window reports it: the green light and "Desconectar" on its
    // connect button while connected, the red light and "Conectar" otherwise.
    void MostrarConexion(TFamiliaContador f, bool conectado);
    // The family's light says why its link failed.
    void MostrarFalloConexion(TFamiliaContador f, const QString &motivo);
    bool Conectado(TFamiliaContador f) const { return conectados_.at(std::size_t(f)); }
    void MostrarConexionAMB(bool c) { MostrarConexion(TFamiliaContador::AMB, c); }
    void MostrarConexionAMB9200(bool c) { MostrarConexion(TFamiliaContador::AMB9200, c); }
    void MostrarConexionKyosho(bool c) { MostrarConexion(TFamiliaContador::Kyosho, c); }
    void MostrarConexionEZLap(bool c) { MostrarConexion(TFamiliaContador::EZLap, c); }
    void MostrarConexionRobitronic(bool c) { MostrarConexion(TFamiliaContador::Robitronic, c); }
    void MostrarConexionQelm(bool c) { MostrarConexion(TFamiliaContador::Qelm, c); }
    void MostrarConexionSpeedTx(bool c) { MostrarConexion(TFamiliaContador::SpeedTx, c); }
    void MostrarConexionParsi(bool c) { MostrarConexion(TFamiliaContador::Parsi, c); }
    void MostrarConexionDCD(bool c) { MostrarConexion(TFamiliaContador::DCD, c); }
    void MostrarConexionUlvo(bool c) { MostrarConexion(TFamiliaContador::Ulvo, c); }
    void MostrarConexionKolvarLCSerie(bool c) { MostrarConexion(TFamiliaContador::KolvarLCSerie, c); }
    void MostrarConexionKolvarLCLan(bool c) { MostrarConexion(TFamiliaContador::KolvarLCLan, c); }
    void MostrarConexionCronoNet(bool c) { MostrarConexion(TFamiliaContador::CronoNet, c); }
    // The CronoNet page's client address and port ("N/A" when none).
    void MostrarClienteCronoNet(const QString &direccion, const QString &puerto);
    // A family's connect button: closes its open link, else opens it (Vetra's test button always opens).
    void ConectarClick(TFamiliaContador f);
    QPushButton *BotonConectar(TFamiliaContador f) const;
    QLabel *Luz(TFamiliaContador f) const;

    // Buttons. The load and save buttons ask for a file first.
    void BCargarClick();
    void BGuardarClick();
    void BtnAceptarClick();
    void BtnCancelarClick();
    // What the buttons do once they have a file.
    void CargarDesde(const QString &fichero);
    void GuardarComo(const QString &fichero);
    // Takes the edits into the model, applies them and saves the settings file; false (after a message) when the
    // file could not be written.
    bool Aceptar();

    // ---- Lap-counter device pages (uOpcionesDispositivos.cpp) ----
    // The race window's lap-counter objects that the device tools act on (nullptr: every tool disabled), and its
    // Vetra clock reset.
    void UsarContadores(TInterfacesContador *contadores) { contadores_ = contadores; HabilitarHerramientas(); }
    std::function<void()> ReiniciarCronoVetra;
    // True when a device tool of the family may act: the objects exist and the family's interface is on.
    bool HerramientaActiva(TFamiliaContador f) const;
    void HabilitarHerramientas();
    void MostrarPinesSlot();
    void MostrarBateriaUlvo(const QString &texto);
    void MostrarNivelSensorUlvo(const QString &texto);
    void MostrarInfoMRC(const QString &macId, const QString &firmware, const QString &hardware);
    void HabilitarAlertaPuente();
    void BLecturaVetraClick();
    void BEscrituraVetraClick();
    void BtnReiniciarCronoVetraClick();
    void BtnSlotActivarPistasClick() { PotenciaPistas(true); }
    void BtnSlotDesactivarpistasClick() { PotenciaPistas(false); }
    void chkSlotSGClick();
    void BtnMRCTestLightsClick();

    // ---- Colour, monitor and presentation pages (uOpcionesPresentacion.cpp) ----
    // The window's own colours derived from the scheme being edited.
    void AplicarColores();
    void AplicarLogoMonitor();
    // A column switched from the monitor's menu: its box is toggled and applied at once.
    void AlternarDatoMonitor(int columna);
    void MostrarColoresMonitor2();
    void LlenarMonitores();
    // Number of screens (default: the application's screen list).
    std::function<int()> NumeroPantallas;

    // ---- Start lights and scoreboard page (uOpcionesSemaforo.cpp) ----
    // The race window's devices: the page edits their settings in place, each change at once. `puertoPropio` is
    // the scoreboard's own port, given back when sharing is unticked.
    void UsarSemaforo(TStartLight &luz, TScoreboard &marcador, TComPort &puertoSemaforo, TComPort &puertoPropio,
                      std::function<void(const QString &, int)> registro);
    void MostrarSemaforo();
    void MostrarScoreBoard();
    // ---- Sound and speech pages (uOpcionesSonido.cpp) ----
    // The program's sounds and speaker that the pages' play, voice and test controls use (nullptr: they do nothing).
    void UsarSonidos(ISonidosOpciones *sonidos) { sonidos_ = sonidos; MostrarTodo(); }
    ISonidosOpciones *Sonidos() const { return sonidos_; }
    // "Por defecto" of the sounds and of the announcement texts, after their confirmation.
    void SonidosPorDefecto();
    void TextosPorDefecto();

    // The network pages ("Red") and their results-service account store (none before a settings file is loaded).
    TPaginasRed &Red() const { return *red_; }
    manager::TLiveConfig *CuentasLive() const;
    // The web output format of the "Web output" tab (the network pages hold it).
    int FormatoWeb() const;
    static QString ExtensionFormatoWeb(int indice);
    void EstablecerFormatoWeb(int indice);

    // The track page: the current circuit (made current by the settings loader with CircuitoId).
    TPaginaCircuito &PaginaCircuito() const { return *circuito_; }
    void SeleccionarCircuito(int id);
    // The replay changed its settings (SONDREVO) itself: the replay tab shows them again.
    void ReleerSondrevo();
    // The printing tab's printer list and print logo.
    TPaginaImpresion &Impresion() const { return *impresion_; }
    // The database tab.
    TPaginaBaseDatos &PaginaBaseDatos() const { return *baseDatos_; }
    // The classes page.
    TPaginaClases &PaginaClases() const { return *clases_; }

    QWidget *Panel(int indice) const;
    QCheckBox *CajaContador(TFamiliaContador f) const { return cajasContador_.at(f); }
    QTreeWidgetItem *Nodo(int indice) const;

    QTreeWidget *TVConfiguracion = nullptr;
    QLabel *PanelTituloOpcion = nullptr;
    QStackedWidget *PanelHostOpciones = nullptr;
    QPushButton *BtnAceptar = nullptr;
    QPushButton *BtnCancelar = nullptr;
    QPushButton *BCargar = nullptr;
    QPushButton *BGuardar = nullptr;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void CrearMarco();
    void CrearArbol();
    void TVConfiguracionChange();
    void PintarMarcas();
    void EditarDesdeModelo();
    void MostrarTodo();

    // Pages, by concern (uOpcionesPaginas.cpp, uOpcionesContadores.cpp).
    void CrearPaginas();
    void CrearPaginasContadores();
    TPaginaAjustes *pagina(int indice);
    std::vector<TPaginaAjustes *> pestanas(int indice, const QStringList &titulos);
    QCheckBox *cajaContador(TPaginaAjustes *p, TFamiliaContador f, const QString &titulo);
    void conexion(TPaginaAjustes *p, TFamiliaContador f, const QString &boton = QStringLiteral("Conectar"));
    void ClickContador(TFamiliaContador f, bool marcada);
    void PotenciaPistas(bool encender);
    void PaginaUlvo(TPaginaAjustes *p);
    void PaginaVetra(TPaginaAjustes *p);
    void PaginaMRC(TPaginaAjustes *p);
    void PaginaSlot(TPaginaAjustes *p);
    void AplicarPinesSlot();
    void CrearPaginasPresentacion(TPaginaAjustes *presentacion, TPaginaAjustes *transponders,
                                  TPaginaAjustes *controlCarrera);
    void CrearPaginaMonitor(TPaginaAjustes *p);
    void CrearPaginasColores(TPaginaAjustes *principal, TPaginaAjustes *secundario);
    void CrearPaginaRelevos(TPaginaAjustes *p);
    void CrearPaginasSonidos(TPaginaAjustes *primera, TPaginaAjustes *segunda);
    void CrearPaginaVoz(TPaginaAjustes *p);
    // The speech page's "Opciones" tab (how drivers are named and the reading options) and its "Language" tab.
    void CrearPaginaOpcionesLectura(TPaginaAjustes *p);
    void CrearPaginaVocabulario(TPaginaAjustes *p);
    // The words of the speech language chosen on the page; nullptr for the built-in words.
    TTTSlanguage *VocabularioElegido();
    void BotonTextosPorDefecto(TPaginaAjustes *p, const char *nombre);
    // The monitor window takes the monitor settings being edited (or, `editados` false, those in force).
    void AplicarMonitorEditado(bool editados = true);
    // The replay switch, its frames a second and its path box act on the replay at once, as its own controls do.
    void AplicarSondrevoEditado();

    SettingsFile configuracion_;
    TModeloAjustes modelo_;
    std::unique_ptr<TAjustes> edicion_;
    TEstadoContadores estadoEdicion_;
    // The speech vocabularies being edited; OK gives their words back to the model's list.
    std::vector<TTTSlanguage> vocabulario_;
    TInterfacesContadorRegistro sinEnlaces_;
    std::unique_ptr<TSeleccionContador> seleccionEdicion_;
    std::vector<TPaginaAjustes *> paginas_;
    std::map<TFamiliaContador, QCheckBox *> cajasContador_;
    std::map<TFamiliaContador, QPushButton *> botonesConectar_;
    std::map<TFamiliaContador, QLabel *> luces_;
    std::array<bool, NumeroFamiliasContador> conectados_{};
    // Why each family's last link failed, shown beside its light until it connects or is tried again.
    std::array<QString, NumeroFamiliasContador> fallos_{};
    QString ficheroMostrado_;
    std::array<QWidget *, NumeroNodos> paneles_{};
    std::array<QTreeWidgetItem *, NumeroNodos> nodos_{};
    TInterfacesContador *contadores_ = nullptr;
    // The slot pins' lanes being edited (the detector keeps them), in the order of the detector's pins.
    std::array<int, 8> pinesEdicion_{5, 0, 1, 2, 3, 6, 4, 7};

    TPaginasRed *red_ = nullptr;
    TPaginaCircuito *circuito_ = nullptr;
    TPaginaAjustes *paginaSondrevo_ = nullptr;
    TPaginaImpresion *impresion_ = nullptr;
    TPaginaBaseDatos *baseDatos_ = nullptr;
    TPaginaClases *clases_ = nullptr;
    std::vector<TPaginaAjustes *> paginasSemaforo_;
    ISonidosOpciones *sonidos_ = nullptr;
};

inline TFrmOpciones *FrmOpciones = nullptr;

}  // namespace timing
