#pragma once

// The window of one championship: its header (class, name, colour), its races, the race-format defaults that
// every new race copies, its scoring, the standings and best results, its driver groups and its web folder. The
// logic lives in the championship record, the standings (ClasificacionCampeonato) and the web files
// (WebCampeonato); the handlers keep their names.

#include "ClasificacionCampeonato.h"
#include "WidgetTranslation.h"
#include "uCampeonato.h"
#include "uDatos.h"

#include <QStyledItemDelegate>
#include <QTreeWidgetItem>
#include <QWidget>

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>
#include <span>

class QCheckBox;
class QDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSqlTableModel;
class QTabWidget;
class QTableView;
class QToolButton;
class QTreeWidget;

namespace manager {

class TDatos;
class TEscritorClasificacionHTML;
class TServiciosCampeonato;

// Manager lists paint their rows on alternating backgrounds.
void ColorearFilasAlternas(QTreeWidget *lista);

// The standings and best results lists: the alternate rows' background and each column's alignment are painted
// from the row and column, so that their items hold nothing but their texts.
class TDelegadoFilas : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void Alinear(const std::vector<TColumnaLista> &columnas);

protected:
    void initStyleOption(QStyleOptionViewItem *opcion, const QModelIndex &indice) const override;

private:
    std::vector<Qt::Alignment> alineaciones_;
};

// The rows of a list made whole before they join it, so that the list takes them in one insertion instead of a
// change per row: each with its texts (shared with the caller's list, not copied) and its id.
class TFilasLista {
public:
    TFilasLista() = default;
    ~TFilasLista();
    TFilasLista(const TFilasLista &) = delete;
    TFilasLista &operator=(const TFilasLista &) = delete;
    // `rojas`: the columns shown in red.
    QTreeWidgetItem *Anadir(const QStringList &textos, const QVariant &id, std::span<const int> rojas = {});
    void Poner(QTreeWidget *lista);

private:
    QList<QTreeWidgetItem *> filas_;
};

class TFrmCampeonato : public QWidget {
    Q_OBJECT
public:
    // Page indices of PageControl1.
    enum Pagina { PagPruebas = 0, PagConfiguracion = 1, PagClasificacion = 2, PagMejorResultado = 3, PagPuntos = 4, PagGrupos = 5 };

    TFrmCampeonato(TDatos &datos, TServiciosCampeonato *servicios = nullptr, QWidget *parent = nullptr);
    ~TFrmCampeonato() override;

    // Shows the championship with that id, or a new one for 0. False when it could not be loaded (the error was
    // shown and the window closes).
    bool Abrir(int campeonatoId);
    // The race list, the web folder, the standings and their files (clasificacion.html, championship.json) again.
    void Actualizar();
    // data folder / class / name; empty when those cannot name a folder.
    QString CarpetaCampeonato() const;
    void AbrirCarpeta();

    TCampeonato *Campeonato() const { return campeonato_.get(); }
    int CampeonatoId() const { return campeonato_ ? campeonato_->campeonato_id : 0; }
    TClasificacionCampeonato &Clasificacion() { return *clasificacion_; }
    // The race list as the window shows it.
    const QList<TPruebaLista> &Pruebas() const { return pruebas_; }
    TServiciosCampeonato &Servicios() const;

    // ---- header, races and saving (7.115) ----
    bool BtnGrabarClick();
    bool Validar();
    void BtnNuevaPruebaClick();
    void CrearPrueba();
    void LVCampeonatoDblClick();
    void Button1Click();  // delete a race
    void BtnDuplicarClick();
    void BtnCopySettingClick();
    void FijarColor(platform::TColor color);
    void ActualizarGrupos();
    // Deletes the group of the grid's row after listing its drivers; true when deleted.
    bool BorrarGrupo(int fila);
    void LlenarListaPruebas();

    // ---- race-format settings (7.116) ----
    void MostrarCampeonato();
    // Copies the controls into the record; throws with "Series finales deben ser entre 1 y 10".
    void LeerControles();
    void ActualizarFormato();
    void ActualizarPromocion();
    void ComprobarPromocion();
    void CBFormatoCarreraChange();
    void ChkTripleAClick();
    void EditarPuntuacion(QComboBox *combo);
    void EditarVueltaRapida(bool finales);
    void LlenarPuntuaciones();

    // ---- standings and best results (7.117), web folder and results service (7.118, 7.119) ----
    // The standings made again and published (the page's "Actualizar").
    void CalcularClasificacion();
    // The standings page shown: made again and published when anything they come from changed since they were
    // shown, or a file of theirs is missing.
    void MostrarClasificacionAlDia();
    void MejoresResultados();
    void BtnImprimirClick();
    // A list of the window printed as the manager's list report, `nota` under its title; false when nothing was
    // printed.
    bool ImprimirLista(const QTreeWidget &lista, const QString &textoDerecha, const QString &cabecera2,
                       const QString &nota = {});
    void BtnImprimirResultadosClick();
    void BtnCopiarClasificacionClick();
    void BtnCopiarResultadosClick();
    void BtnAsignarRankingClick();
    void GenerarWeb();
    // Asks for clasificacion.html of the standings shown; it is made and written on another thread, and only when
    // the standings changed.
    void GenerarClasificacionHTML();
    // Returns once the standings files asked for (pages and championship.json) are written; their write errors are
    // shown before it returns.
    void EsperarClasificacionHTML();
    // Asks for championship.json of the standings shown; it is made and written on the pages' thread.
    void ExportarJSON();
    // Both files of the standings last computed: clasificacion.html and championship.json.
    void PublicarClasificacion();
    void BtnKLVLiveResultClick();

    // The input box of "&Duplicar"; tests give their own. `ok` false: cancelled.
    std::function<QString(const QString &titulo, const QString &pregunta, const QString &propuesto, bool &ok)> PedirTexto;
    // The fast-lap options dialog, shown modally; true on OK.
    std::function<bool(QDialog &)> MostrarDialogo;

    // ---- controls, named as the handlers know them ----
    QGroupBox *Groupbox5 = nullptr;
    QComboBox *CBClase = nullptr;
    QLineEdit *ENombre = nullptr;
    QLabel *lblCampeonatoId = nullptr;
    QWidget *PanelColor = nullptr;
    QPushButton *TntButton2 = nullptr;
    QToolButton *TntSpeedButton1 = nullptr;
    QTabWidget *PageControl1 = nullptr;

    // Races.
    QTreeWidget *LVCampeonato = nullptr;
    QPushButton *BtnNuevaPrueba = nullptr, *Button1 = nullptr, *BtnPropiedades = nullptr, *BtnDuplicar = nullptr,
                *BtnKLVLive = nullptr;

    // Settings.
    QLineEdit *EPruebas = nullptr, *EPruebasDescartadas = nullptr, *ETiempoUltimaVuelta = nullptr, *EMinimoVuelta = nullptr;
    QComboBox *CBFormatoCarrera = nullptr;
    QCheckBox *ChkHabilitarGrupos = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *TabEntreno = nullptr, *TabClasificacion = nullptr, *TabFinales = nullptr;
    QLineEdit *EDuracionEntrenoH = nullptr, *EDuracionEntrenoM = nullptr, *EDuracionEntrenoS = nullptr;
    QComboBox *CBSalidaEntreno = nullptr;
    QCheckBox *ChkEntreno = nullptr, *ChkPrequalifyConsecutives = nullptr;
    QLineEdit *EPreQualifyLaps = nullptr, *ESeriesPremanga = nullptr, *EPilotosSeriePremanga = nullptr;
    QLineEdit *EDuracionPremangasH = nullptr, *EDuracionPremangasM = nullptr, *EDuracionPremangasS = nullptr;
    QGroupBox *rgFormatoMangas = nullptr;
    QRadioButton *rgFormatoMangas0 = nullptr, *rgFormatoMangas1 = nullptr;
    QLineEdit *ENumQ = nullptr;
    QComboBox *CBSalidaManga = nullptr, *CBOrdenSalidaMangas = nullptr, *CBClasificaMangas = nullptr,
              *CBTipoClasificacionSeriesMangas = nullptr, *CBPuntuacionMangas = nullptr;
    QLineEdit *ETiempoLanzadaMangas = nullptr, *ETIempoMaximoSalidaMangas = nullptr, *EPuntuanSeriesMangas = nullptr,
              *ESeriesManga = nullptr, *EPilotosSerie = nullptr;
    QCheckBox *ChkInicioAutomaticoMangas = nullptr, *ChkMangaReordenaUltima = nullptr, *ChkMangaReordenaAleatoria = nullptr;
    QRadioButton *rbDuracionTiempoMangas = nullptr, *rbDuracionVueltasMangas = nullptr;
    QWidget *PanelDuracionMangas = nullptr;
    QLineEdit *EDuracionMangasH = nullptr, *EDuracionMangasM = nullptr, *EDuracionMangasS = nullptr,
              *EDuracionMangasL = nullptr;
    QLabel *lblPuntuacionMangas = nullptr;
    QPushButton *BtnVerPuntosMangas = nullptr, *BtnOptTipoClasificacionMangas = nullptr;
    QLineEdit *EMinimoPilotosFinal = nullptr, *EAccesoDirectoFinal = nullptr, *ESeriesFinal = nullptr,
              *EPuntuanSeriesFinal = nullptr, *EPromocionSubFinal = nullptr, *EPromocionaFinal = nullptr,
              *EClasificadosAFinal = nullptr, *ETiempoLanzadaFinal = nullptr, *ETiempoMaximoSalidaFinal = nullptr;
    QLabel *Label18 = nullptr, *lblPuntuacionFinales = nullptr, *lblDesempateTripleA = nullptr;
    QComboBox *CBClasificaFinales = nullptr, *CBTipoClasificacionSeriesFinales = nullptr, *CBPuntuacionFinales = nullptr,
              *CBSalidaFinal = nullptr;
    QRadioButton *rbDuracionTiempoFinales = nullptr, *rbDuracionVueltasFinales = nullptr;
    QWidget *PanelDuracionFinales = nullptr;
    QLineEdit *EDuracionFinalesH = nullptr, *EDuracionFinalesM = nullptr, *EDuracionFinalesS = nullptr,
              *EDuracionFinalesL = nullptr;
    QCheckBox *ChkClasificarPorResultado = nullptr, *ChkTripleA = nullptr, *ChkReagruparFinales = nullptr,
              *ChkInicioAutomaticoFinales = nullptr;
    QRadioButton *rgTripleADesempateMejor = nullptr, *rgTripleADesempateTodos = nullptr;
    QPushButton *BtnVerPuntosFinales = nullptr, *BtnOptTipoClasificacionFinales = nullptr;
    QPushButton *BtnGrabar = nullptr, *BtnCopySetting = nullptr;

    // Points.
    QGroupBox *grpTipoPuntuacionCampeonato = nullptr;
    QRadioButton *rbPuntuacionUnica = nullptr, *rbPuntuacionPorFinal = nullptr;
    QLineEdit *EPuntosPolePosition = nullptr, *EPuntosVueltaRapida = nullptr;
    QCheckBox *ChkPuntosVueltaSoloFinales = nullptr, *ChkClasificacionGrupos = nullptr;
    QComboBox *CBPuntos = nullptr;
    QPushButton *BtnVerPuntos = nullptr, *Button2 = nullptr;

    // Standings and best results.
    QTreeWidget *LVClasificacion = nullptr;
    QLabel *lblDesempate = nullptr;  // the rule of equal totals, under the standings
    QCheckBox *ChkIncluirPosicion = nullptr;
    QPushButton *BtnActualizarClasificacion = nullptr, *BtnImprimir = nullptr, *BtnCopiarClasificacion = nullptr,
                *BtnAsignarRanking = nullptr;
    QTreeWidget *LVResultados = nullptr;
    QRadioButton *rMejorMangas = nullptr, *rMejorFinales = nullptr;
    QPushButton *BtnActualizarResultados = nullptr, *BtnImprimirResultados = nullptr, *BtnCopiarResultados = nullptr;

    // Groups.
    QTableView *GridGrupos = nullptr;
    QSqlTableModel *tPuntos = nullptr;  // GRUPO_CAMPEONATO of this championship
    QPushButton *BtnGrupoNuevo = nullptr, *BtnGrupoBorrar = nullptr;

protected:
    void changeEvent(QEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    static QPushButton *NuevoBoton(QWidget *padre, const char *nombre, const char *texto);
    QWidget *CrearCabecera();
    QWidget *CrearPaginaPruebas();
    QWidget *CrearPaginaConfiguracion();
    QWidget *CrearPaginaEntreno();
    QWidget *CrearPaginaMangas();
    QWidget *CrearPaginaFinales();
    QWidget *CrearPaginaClasificacion();
    QWidget *CrearPaginaMejorResultado();
    QWidget *CrearPaginaPuntos();
    QWidget *CrearPaginaGrupos();
    void ConectarConfiguracion();
    void LlenarVocabularios();
    // The lists of the data module's vocabularies, in the current language.
    void LlenarCodigos();
    // Every text of the window in the current language; the data shown and the choices stay.
    void Traducir();
    void TitulosGrupos();
    // The standings in the list; false when they could not be calculated (the error was shown).
    bool MostrarClasificacion();
    void ValoresIniciales();
    void MostrarPaginas(bool guardado);
    void PageControl1Change(int pagina);
    void ActualizarTitulo();
    void AplicarColor();
    void CambiarTipoDuracion();
    void CambiarTipoClasificacionSeries();
    void CambiarModoClasificacion();
    void ActualizarBotonesPruebas();
    // The races stored for the championship now (the list may show races deleted elsewhere).
    int NumPruebasGuardadas() const;
    // The grid row of a stored group; -1 when it has none.
    int FilaGrupo(int grupoId) const;
    // The championship was saved and its row is gone (deleted by the finder or another program).
    bool Borrado() const;
    // Throws when Borrado().
    void ComprobarCampeonato() const;
    void MostrarError(const std::exception &e) const;
    void LlenarLista(QTreeWidget *lista, const std::vector<TColumnaLista> &columnas);

    // What the standings are made from: the database as it stands (a write through this connection or a commit
    // through another moves it; a file put in its place changes its size or time), the championship and the
    // window's choices.
    struct OrigenClasificacion {
        quintptr conexion = 0;
        qint64 cambios = -1;
        qint64 version = -1;
        qint64 tamano = -1;
        QDateTime modificado;
        const TCampeonato *campeonato = nullptr;
        int campeonatoId = 0;
        bool grupos = false;
        bool posicion = false;
        int idioma = -1;
        QString clase;
        QString carpeta;
        bool operator==(const OrigenClasificacion &) const = default;
    };
    // Empty when the database does not tell its state.
    std::optional<OrigenClasificacion> OrigenActual() const;

    TDatos &datos_;
    TServiciosCampeonato *servicios_ = nullptr;
    std::unique_ptr<TServiciosCampeonato> sinServicios_;
    std::unique_ptr<TCampeonato> campeonato_;
    std::unique_ptr<TClasificacionCampeonato> clasificacion_;
    std::unique_ptr<TEscritorClasificacionHTML> escritorHtml_;
    QList<TPruebaLista> pruebas_;
    int paginaActual_ = 0;
    bool cambiandoPagina_ = false;
    bool mostrando_ = false;
    std::optional<OrigenClasificacion> mostrada_;   // of the standings in the list
    std::optional<OrigenClasificacion> publicada_;  // of the standings in the files
};

}  // namespace manager
