#pragma once

// The race meeting window: a header with the race's name, championship, event, date, circuit and class, and three
// pages: "Configuración" (the race's settings), "Inscripciones" (its entries) and "Carreras" (the race tree with
// the classification, heat or run of the selected node). Its logic is in ResultadosPrueba and the race model; the
// handlers keep their names.

#include <QWidget>

#include "ResultadosPrueba.h"
#include "WidgetTranslation.h"

#include <QHash>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace manager {

class TDatos;
class TInscripcion;
class TManga;
class TPrueba;
class TServiciosPrueba;
class TSerie;
struct TAjustesFinales;
struct TLineaDistribucion;
class ResultadosPrueba;
struct NodoCarrera;

class TFrmPrueba : public QWidget {
    Q_OBJECT
public:
    // Shows the race `pruebaId`. The services reach the other windows and the timing program; none: nothing is
    // reached and their commands stay disabled.
    TFrmPrueba(TDatos &datos, int pruebaId, TServiciosPrueba *servicios = nullptr, QWidget *parent = nullptr);
    ~TFrmPrueba() override;

    int PruebaId() const;
    TPrueba &Prueba() const;
    // The window-free logic of the window, for tests and the main window.
    ResultadosPrueba &Resultados() { return *resultados_; }
    void FijarServicios(TServiciosPrueba *servicios);
    TServiciosPrueba &Servicios() const;
    // A new race's window shows its settings only until they are saved.
    void OcultarPaginas(bool ocultar);

    // The timing program saved the results of a run ("Update:", 0 for "UpdateMain:"): everything is read again,
    // the run's results file written, a classification takes the run in, and the selected node stays selected and
    // is shown again from the database.
    void ActualizarSerie(int serieId);
    // Shows again what a reload left out of date (the tree, the entries list, the selected node's rows), keeping
    // the selected node and rows; nothing when all is current. Reloads ask for it once their command is over.
    void MostrarDeNuevo();

    // ---- loading and saving the settings ----
    // Fills the header and the settings page from the race and loads its entries and tree.
    void CargarPrueba();
    // Validates and saves the settings; true when saved.
    bool BtnGrabarClick();
    bool ValidarConfiguracion();
    // Copies the page into the race; throws with a message when a value is refused.
    void LeerConfiguracion();
    // Name checks, folder rename, LeerConfiguracion and the race's row; throws with a message.
    void Grabar();
    // The race folder; with `crear` it is made when missing. Empty when the race's name cannot name a folder.
    QString RutaCarpetaPrueba(bool crear) const;
    void MostrarEstadoCerrada(bool cerrada);
    void BtnFinPruebaClick();
    void ActualizarTitulo();

    // Durations of the page in minutes (laps for heats and finals in laps), and their display.
    double DuracionMangas() const;
    double DuracionFinales() const;
    double DuracionEntreno() const;
    double DuracionPremangas() const;
    void MostrarDuracionMangas(double valor);
    void MostrarDuracionFinales(double valor);
    void MostrarDuracionEntreno(double valor);
    void MostrarDuracionPremangas(double valor);
    void MostrarControlesFormato();
    void MostrarEtiquetasSemifinales();
    // A race format chosen on the page: a different one after the question, then the format's defaults.
    void CBFormatoCarreraChange();
    void ValoresPorDefectoFormato(int formato);
    // The page into the race, the tree and the entries again.
    void AplicarFormato(bool reagrupar);
    void ChkTripleAClick(bool marcado);
    void ChkReagruparFinalesClick(bool marcado);
    void ChkClasificarPorResultadoClick(bool marcado);
    // The fast-lap options of heats or finals, and the scoring tables window; enabled while their windows are there.
    void OpcionesVueltaRapida(bool finales);
    void VerPuntuaciones(bool finales);
    void ActualizarBotonesOpciones();
    static void SeleccionarPorCodigo(QComboBox *combo, int codigo);
    static int CodigoSeleccionado(const QComboBox *combo);

    // ---- entries page ----
    void CargarInscripciones();
    // The entry validation of the first stage's heats: its report, or silently only the conflict marks.
    void ValidarEtapaInicial(bool silenciosa);
    // "Importar": a CSV file of drivers through the import wizard, entered into this race.
    void BtnImportarClick();
    void ImportarFichero(const QString &fichero);
    // "&Generar HTML": the entries page in a temporary file, opened; the file's name.
    QString GenerarHTML1Click();
    QTreeWidgetItem *AgregarItemInscripcion(TInscripcion &inscripcion);
    void ActualizarItemInscripcion(TInscripcion &inscripcion);
    void ActualizarListaInscripciones();
    void FiltrarInscripciones();
    // The entry dialog on an entry; kind 0 and index 1 from the entries page.
    void EditarInscripcion(TInscripcion &inscripcion, int tipo, int indice);
    void BtnPropiedadesClick();
    void LVInscripcionDblClick();
    void BtnInscribirClick();
    void BtnBorrarClick();
    void LVInscripcionColumnClick(int columna);
    // The entries of the selected rows, in row order.
    QList<TInscripcion *> InscripcionesSeleccionadas() const;
    // The selected entries; none, after a warning, on a closed race.
    QList<TInscripcion *> SeleccionModificable() const;
    TInscripcion *InscripcionDeItem(const QTreeWidgetItem *item) const;

    // ---- heats ----
    void BtnDistribuirClick();

    // ---- results page ----
    void BtnActualizarVistaCarreraClick();
    void SeleccionarVista(int vista);
    void BtnIniciarSerieClick();
    // The entry of the selected row of a heat, final or run, in the entry dialog.
    void DetallesInscripcin1Click();
    // What the results menu shows for the selected node and row.
    void PopupCarreraPopup();
    void BtnImprimirClick();
    // "Ver resumen": the selected run's lap file in the lap window; the file's path.
    QString BtnVerResumenClick();
    // A print of the results page: the window is disabled meanwhile, and shows the selection the print leaves.
    void Imprimir(const std::function<void(ResultadosPrueba &, QWidget *padre)> &imprimir);
    // "Generar finales": the finals from the qualifying classification, or the next group of regrouped finals.
    void BtnPrepararFinalesClick();
    bool PrepararFinalesActivo() const;
    // Drivers per final, minimum, straight into the final and promoted, as the settings page shows them.
    TAjustesFinales AjustesFinalesPagina() const;
    // "Validar" of both pages: the entry validation of the selected node.
    void BtnValidarMangasClick();
    // "Reasignar frecuencias": the first stage's heats (entries page), group 0's finals (results page).
    void BtnReasignarFreqMangaClick();
    void BtnReasignarFreqFinalClick();
    // The results menu: "&Editar resultado" on a run's row, "&Eliminar de final", "&Pasar a final" and "Añadir a
    // &final" (their sub-items: the other finals of the group) on a final's rows.
    void Editarresultado1Click();
    // The settings page's previews of how the entries would be split: heats (pre-qualifying or qualifying), finals.
    void BtnTestMangasClick(bool premangas);
    void BtnSimulaFinalesClick();
    // Ranking tools on the entries the list shows, each after its question; the list is loaded again.
    void BtnRankingBorrarClick();
    void RankingCampeonato(bool media);
    void BtnRankingPilotoClick();
    void BtnRankingAleatorioClick();
    void BtnRankingInversoClick();
    // The race picker on the championship's other races; the chosen one's points become the rankings.
    void BtnRankingUltimaCarreraClick();
    void RankingDePrueba(int pruebaId);
    // Race numbers 1..n in the order shown.
    void BtnDorsalesClick();
    // The entries list on the clipboard, and every driver of the championship's other races entered here.
    void Copiar1Click();
    void InscripcinporCampeonato1Click();
    // The selected entry takes another driver from the register, keeping its id and so its results.
    void Reemplazarpiloto1Click();
    QList<TInscripcion *> InscripcionesListadas() const;
    void Eliminardefinal1Click();
    // Into the final of that number among FinalesDestino.
    void PasarAFinalClick(int numeroDestino, bool quitar);
    TManga *FinalSeleccionada() const;
    std::vector<TManga *> FinalesDestino() const;
    QList<TInscripcion *> InscripcionesDetalleSeleccionadas() const;
    // Starts the run with that id, chosen in another window; false when the tree has no such run.
    bool IniciarCarrera(int carreraId);
    // The enabled state of the commands, as the application does when idle.
    void ActualizarEstadoComandos();

    // ---- race tools ----
    // Rewrites the run and race files of the results site.
    void RegenerarJsonCarrera();
    // Selects and launches the run that follows the finished one; nothing when none follows.
    void IniciarSiguienteSerie(int tipoCarrera, int numero, int pierna);
    // Uploads the run with its championship, event and race through the account window; throws on failure.
    void EnviarResultadosWeb(int carreraId);
    // The finals classification as HFAY lines into the file (asked for when empty), in the 8-bit code page.
    void ExportarHFAY(QString fichero = {});
    void Reparar1Click();
    void Copiar2Click();
    void AplicarPromocionesClick();
    void EnviarWebClick();
    void Asignartransponderspororden1Click();
    void Llamararecogecoches1Click();
    void ExportarHFAY1Click();
    // A run's row, or a row of the finals classification: its stored result disqualified, or qualified again.
    void Descalificar1Click();
    // A row of the finals classification: the entry's points from an input box.
    void Editarpuntos1Click();
    // The selected heat in the qualifying classification's order, its slots stored.
    void Ordenar1Click();
    // Dragging the shown heat's (final's) selected rows: onto another heat (final) of the same stage in the tree,
    // which takes them; or within the heat, before the row `fila` (-1: at the end), which gives the new slots.
    bool PuedeSoltarEnArbol(QTreeWidgetItem *destino) const;
    void SoltarEnArbol(QTreeWidgetItem *destino);
    // "Pasar a &manga" and a drop on the tree: the selected rows go to another heat of the same parent.
    void MoverAMangaClick(const NodoCarrera *destino);
    void SoltarEnDetalle(int fila);
    // The widget a drag over the tree or the detail list came from: only the detail list's own rows are taken.
    std::function<QObject *(const QDropEvent &)> OrigenArrastre;
    // The input box of "Editar p&untos" (title, current value); none when cancelled.
    std::function<std::optional<QString>(const QString &titulo, const QString &valor)> PedirPuntos;

    // ---- practice and registration by detection ----
    // "Iniciar entrenamiento libre": the practice file with the current classification, handed to the timing program.
    void BtnIniciarEntrenoClick();
    // "D&etectar": the registration session's file handed to the timing program; detection runs until it stops.
    void BtnSesionInscripcioneClick();
    // Detection finished (every window's button freed, this one "D&etectar") or running (every button locked, this
    // one "D&etección en curso").
    void EstadoDeteccion(bool fin);
    // This window's detection button locked by another window's session, or freed.
    void BloquearDeteccion(bool bloquear);
    void FinDeteccion();
    bool DeteccionEnCurso() const { return deteccionEnCurso_; }
    // A transponder the timing program read for an entry: stored on the entry, or the entry the timing program made
    // joins the list after the class check. A closed race's entries never change.
    void InscripcionDetectada(int inscripcionId, const QString &codigo, const QString &alias);
    // The entry reloaded, with that transponder and alias, stored.
    void SetRegistrationTransponder(TInscripcion &inscripcion, const QString &codigo, const QString &alias);

    bool Cargando = false;
    bool UnicaPruebaDelCampeonato = false;
    bool OrdenAscendente = true;
    int ColumnaOrden = 0;

    // ---- controls, named as the handlers know them ----
    QGroupBox *GroupBox5 = nullptr;
    QLineEdit *ENombre = nullptr, *ECampeonato = nullptr, *EEvento = nullptr, *ECircuito = nullptr;
    QDateEdit *DTFecha = nullptr;
    QComboBox *CBClase = nullptr;
    QLabel *lblCampeonatoId = nullptr, *LabelCierre = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr, *TabSheet2 = nullptr, *TabSheet4 = nullptr;

    // Settings.
    QPushButton *BtnGrabar = nullptr;
    QGroupBox *GroupBox6 = nullptr;
    QComboBox *CBFormatoCarrera = nullptr;
    QLineEdit *ETiempoUltimaVuelta = nullptr, *EMinimoVuelta = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *TabEntreno = nullptr, *TabClasificacion = nullptr, *TabFinales = nullptr;
    // Practice and pre-qualifying round.
    QLineEdit *EDuracionEntrenoH = nullptr, *EDuracionEntrenoM = nullptr, *EDuracionEntrenoS = nullptr;
    QComboBox *CBSalidaEntreno = nullptr;
    QCheckBox *ChkEntreno = nullptr, *ChkPrequalifyConsecutives = nullptr;
    QLineEdit *EPreQualifyLaps = nullptr, *ESeriesPremanga = nullptr, *EPilotosSeriePremanga = nullptr;
    QLineEdit *EDuracionPremangasH = nullptr, *EDuracionPremangasM = nullptr, *EDuracionPremangasS = nullptr;
    QPushButton *BtnTestPremangas = nullptr;
    // Heats.
    QLineEdit *ESeriesManga = nullptr, *EPilotosSerie = nullptr, *ETiempoLanzadaMangas = nullptr,
              *ETIempoMaximoSalidaMangas = nullptr;
    QComboBox *CBSalidaManga = nullptr, *CBClasificaMangas = nullptr, *CBOrdenSalidaMangas = nullptr,
              *CBTipoClasificacionSeriesMangas = nullptr, *CBPuntuacionMangas = nullptr;
    QCheckBox *ChkInicioAutomaticoMangas = nullptr, *ChkMangaReordenaUltima = nullptr,
              *ChkMangaReordenaAleatoria = nullptr;
    QRadioButton *rbDuracionTiempoMangas = nullptr, *rbDuracionVueltasMangas = nullptr;
    QWidget *PanelDuracionMangas = nullptr;
    QLineEdit *EDuracionMangasH = nullptr, *EDuracionMangasM = nullptr, *EDuracionMangasS = nullptr,
              *EDuracionMangasL = nullptr;
    QLineEdit *EPuntuanSeriesMangas = nullptr;
    QLabel *lblPuntuacionMangas = nullptr;
    QPushButton *BtnVerPuntosMangas = nullptr, *BtnOptTipoClasificacionMangas = nullptr, *BtnTestMangas = nullptr;
    QGroupBox *rgFormatoMangas = nullptr;
    QRadioButton *rgFormatoMangas0 = nullptr, *rgFormatoMangas1 = nullptr;
    QLineEdit *ENumQ = nullptr;
    // Finals.
    QLineEdit *ESeriesFinal = nullptr, *EPuntuanSeriesFinal = nullptr, *ETiempoLanzadaFinal = nullptr,
              *ETiempoMaximoSalidaFinal = nullptr;
    QComboBox *CBSalidaFinal = nullptr, *CBClasificaFinales = nullptr, *CBTipoClasificacionSeriesFinales = nullptr,
              *CBPuntuacionFinales = nullptr;
    QCheckBox *ChkInicioAutomaticoFinales = nullptr, *ChkClasificarPorResultado = nullptr,
              *ChkReagruparFinales = nullptr, *ChkTripleA = nullptr;
    QRadioButton *rbDuracionTiempoFinales = nullptr, *rbDuracionVueltasFinales = nullptr;
    QWidget *PanelDuracionFinales = nullptr;
    QLineEdit *EDuracionFinalesH = nullptr, *EDuracionFinalesM = nullptr, *EDuracionFinalesS = nullptr,
              *EDuracionFinalL = nullptr;
    QLineEdit *EMinimoPilotosFinal = nullptr, *EAccesoDirectoFinal = nullptr, *EPromocionSubFinal = nullptr,
              *EPromocionaFinal = nullptr, *EClasificadosAFinal = nullptr;
    QLabel *Label18 = nullptr, *Label27 = nullptr, *Label28 = nullptr, *lblPuntuacionFinales = nullptr,
           *lblDesempateTripleA = nullptr;
    QRadioButton *rgTripleADesempateMejor = nullptr, *rgTripleADesempateTodos = nullptr;
    QPushButton *BtnVerPuntosFinales = nullptr, *BtnOptTipoClasificacionFinales = nullptr, *BtnSimulaFinales = nullptr;

    // Entries.
    QTreeWidget *LVInscripcion = nullptr;
    QLineEdit *EBuscar = nullptr;
    QCheckBox *ChkMostrarCoincidencias = nullptr, *ChkRankingAscendente = nullptr;
    QToolBar *ToolbarInscripcion = nullptr;
    QToolBar *ToolbarRanking = nullptr;
    QToolBar *ToolbarDorsales = nullptr;
    QAction *BtnImportar = nullptr, *BtnInscribir = nullptr, *BtnSesionInscripciones = nullptr,
            *BtnPropiedades = nullptr, *BtnBorrar = nullptr, *BtnDistribuir = nullptr, *BtnValidarMangas = nullptr,
            *BtnReasignaFreqManga = nullptr, *BtnRankingAleatorio = nullptr, *BtnRankingPiloto = nullptr,
            *BtnRankingUltimaCarrera = nullptr, *BtnRankingCampeonato = nullptr, *BtnRankingMedia = nullptr,
            *BtnRankingInverso = nullptr, *BtnRankingBorrar = nullptr, *BtnDorsales = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Propiedades1 = nullptr, *Borrar1 = nullptr, *Nuevainscripcin1 = nullptr, *Reemplazarpiloto1 = nullptr,
            *GenerarHTML1 = nullptr, *Copiar1 = nullptr, *AsignarDorsales1 = nullptr, *PrepararMangas1 = nullptr,
            *InscripcinporCampeonato1 = nullptr, *RankingAleatorio1 = nullptr, *RankingPiloto1 = nullptr,
            *RankingCamp1 = nullptr, *RankingMedCamp1 = nullptr, *BorrarRanking1 = nullptr,
            *ReasignarFrec1 = nullptr;

    // Results.
    QTreeWidget *TVCarreras = nullptr;
    QTreeWidget *LVDetalle = nullptr;
    QLabel *PanelTituloManga = nullptr;
    QLabel *lVueltaRapida = nullptr;
    QLabel *lPilotoVueltaRapida = nullptr;
    QToolBar *ToolBarCarrera = nullptr;
    QAction *BtnActualizarDatosCarrera = nullptr, *BtnIniciarEntreno = nullptr, *BtnIniciarSerie = nullptr,
            *BtnImprimir = nullptr, *BtnVerResumen = nullptr, *BtnPrepararFinales = nullptr,
            *BtnValidarFinal = nullptr, *BtnReasignarFreqFinal = nullptr, *BtnFinPrueba = nullptr;
    QMenu *PopupCarrera = nullptr;

public slots:
    void TVCarrerasChange();
    void LVDetalleDblClick();

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    void changeEvent(QEvent *evento) override;

private:
    // The text in the current language; its source is kept so that a change of language translates it again.
    // Every text of the window in the current language: the fixed ones, the lists and the race tree.
    void Traducir();
    void CrearControles();
    void ConectarHerramientasCarrera();
    TSerie *SerieSeleccionada() const;
    QWidget *CrearCabecera();
    QWidget *CrearPaginaConfiguracion();
    QWidget *CrearPaginaInscripciones();
    QWidget *CrearPaginaCarreras();
    void LlenarVocabularios();
    // The lists of the data module's vocabularies, in the current language.
    void LlenarCodigos();
    void ConectarConfiguracion();
    void PageControl1Change(int pagina);
    bool PageControl1Changing(int nueva);
    void LVInscripcionKeyDown(int tecla);
    void ColorearFilasInscripcion();
    void OrdenarInscripciones();
    void ColorearItems(const QList<QTreeWidgetItem *> &items) const;
    void OrdenarItems(QList<QTreeWidgetItem *> &items) const;
    void RellenarArbol();
    void RefrescarItems();
    void MostrarDetalle();
    // The node's rows made anew from the database (none: an empty list).
    void MostrarNodo(NodoCarrera *nodo);
    // The model's rows of the selected node when the model shows that node, else the node selected again.
    void MostrarSeleccionado();
    void PedirMostrarDeNuevo();
    // A dialog, a menu, a print or a run's launch is under way: a command of this window or another may be in the
    // middle of using the race's heats and lists.
    bool Ocupada() const;
    void SeleccionarNodo(const NodoCarrera *nodo);
    // Tree items keep the key of their node and detail rows the ids of their entry and result (FilaDetalle without
    // texts); commands find what they name when they act.
    static ClaveNodo ClaveDeItem(const QTreeWidgetItem *item);
    NodoCarrera *NodoDeItem(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *ItemDeClave(const ClaveNodo &clave) const;
    static FilaDetalle FilaDeItem(const QTreeWidgetItem *item);
    FilaDetalle FilaActual() const;
    const TResultadoCarrera *ResultadoDeFila(const FilaDetalle &fila) const;
    // The selected detail rows, in row order.
    QList<FilaDetalle> FilasSeleccionadas() const;
    // A heat by its kind, number and stage: selected again once the tree is built again.
    struct ClaveManga {
        int tipo = 0, numero = 0, etapa = 0;
    };
    ClaveManga ClaveDeManga(const TManga &manga) const;
    void SeleccionarManga(const ClaveManga &clave);
    NodoCarrera *NodoSeleccionado() const;
    QTreeWidgetItem *ItemDeNodo(const NodoCarrera *nodo) const;
    void MostrarError(const std::exception &e) const;
    void CambiarTipoDuracion();
    void CambiarTipoClasificacionSeries();
    // The commands of the finals, checks and result editing: their handlers and enabled state.
    void ConectarFinales();
    void ConectarDeteccion();
    void ActualizarEstadoDeteccion();
    // A session's file to the timing program, the commands disabled meanwhile; false when it did not reach it.
    bool LanzarSesion(const QString &ruta, int tipo);
    void ActualizarEstadoFinales();
    void MostrarCambioFinales();
    void ReasignarFrecuencias(bool finales);
    void ConectarRankings();
    void ConectarFormato();
    void ActualizarEstadoRankings();
    void AplicarRanking(const std::function<void(ResultadosPrueba &, const QList<TInscripcion *> &)> &herramienta);
    void MostrarDistribucion(const QString &titulo, const std::vector<TLineaDistribucion> &lineas);

    std::unique_ptr<ResultadosPrueba> resultados_;
    TServiciosPrueba *servicios_ = nullptr;
    QHash<int, QTreeWidgetItem *> filas_;  // the row of each entry id shown
    // What the window shows, against the model's versions.
    SelloDetalle selloMostrado_;
    int vistaMostrada_ = VistaNinguna;
    int arbolMostrado_ = -1;
    int inscripcionesMostradas_ = -1;
    bool mostrarPedido_ = false;
    int paginaActual_ = 0;
    bool cambiandoPagina_ = false;
    bool lanzando_ = false;
    // A command that reloads and shows the race at its end: the views wait for it.
    bool ordenEnCurso_ = false;
    bool deteccionEnCurso_ = false;
    bool deteccionBloqueada_ = false;
};

}  // namespace manager
