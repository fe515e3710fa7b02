#pragma once

// The results page of the race meeting window without the window: the race tree, the per-stage result lists, the
// classification and run views as tables, and the entry validation report.

#include "uInscripcion.h"
#include "uManga.h"
#include "uPrueba.h"
#include "uResultadoCarrera.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace manager {

class TDatos;

// Stage kinds of the result lists: qualifying heats, finals, a Qn stage, qualifying and Qn together for the
// finals, pre-qualifying heats.
enum TEtapa { EtapaMangas = 0, EtapaFinales = 1, EtapaQn = 2, EtapaParaFinales = 3, EtapaPremangas = 4 };

// Which handler a double click in the detail list runs.
enum TTipoVista {
    VistaNinguna = 0,
    VistaListaEtapa = 1,
    VistaClasificacionMangas = 2,
    VistaClasificacionFinales = 3,
    VistaManga = 4,
    VistaFinal = 5,
    VistaSerie = 6,
    VistaPremangas = 7,
    VistaGrupoFinal = 8
};

inline constexpr int NumGruposFinales = 10;

// A node of the race tree: a stage with its result list, a heat or final, or a run.
struct NodoCarrera {
    enum Tipo { Etapa, Manga, Serie };
    Tipo tipo = Etapa;
    QString Texto;
    int Imagen = -1;  // 0 none yet, 1 done or with results; -1 no image
    TListaClasificacion *Lista = nullptr;
    TManga *MangaNodo = nullptr;
    TSerie *SerieNodo = nullptr;
    NodoCarrera *Padre = nullptr;
    std::vector<std::unique_ptr<NodoCarrera>> Hijos;

    NodoCarrera *Anadir(Tipo t, const QString &texto);
};

// The detail list as rows of texts.
struct ColumnaDetalle {
    QString Titulo;
    int Ancho = 0;
    Qt::Alignment Alineacion = Qt::AlignHCenter;
};
struct FilaDetalle {
    QStringList Celdas;
    int Imagen = -1;
    TResultadoCarrera *Resultado = nullptr;  // stage views
    TInscripcion *Inscripcion = nullptr;     // heat and run views
};
struct TablaDetalle {
    std::vector<ColumnaDetalle> Columnas;
    std::vector<FilaDetalle> Filas;
    void Clear()
    {
        Columnas.clear();
        Filas.clear();
    }
    int Columna(const QString &titulo) const;
};
void AnadirColumna(TablaDetalle &tabla, const QString &titulo, Qt::Alignment alineacion, int ancho);

// A line of the validation report: a heading of a level (1 to 4), a plain line (level 0) or a blank line.
struct LineaInforme {
    int Nivel = 0;
    QString Texto;
    bool operator==(const LineaInforme &) const = default;
};

// What the page asks of the rest of the manager: the conflict report window, the entry and result dialogs, the
// HTML page and the JSON file of a run. This one shows nothing and writes nothing.
class TServiciosPrueba {
public:
    virtual ~TServiciosPrueba() = default;
    // The conflict report window with its caption and lines (level 9 the race's title, 1 to 4 headings, 0 plain).
    virtual void MostrarInforme(const QString & /*titulo*/, const std::vector<LineaInforme> & /*lineas*/) {}
    virtual void VerInscripcion(TInscripcion & /*inscripcion*/) {}
    virtual void EditarResultado(TInscripcion & /*inscripcion*/, TSerie & /*serie*/) {}
    virtual void ExportarClasificacionHTML(const TablaDetalle & /*tabla*/, const QString & /*pagina*/) {}
    virtual void GenerarJsonSerie(TSerie & /*serie*/) {}
};

// The gap text of a result to a reference: empty for the same result; best lap mode: "+" and the difference of the
// best laps; laps mode: "+n Vueltas" when the reference has more laps, else "+" and the difference of the totals.
QString TextoDiferencia(int modo, const TResultadoCarrera &resultado, const TResultadoCarrera &referencia);
// The points of each run: "25 (1) + ** (4) = 25".
QString TextoPuntos(const TResultadoCarrera &resultado, int series, int anchoPuntos, int anchoPosicion);

class ResultadosPrueba {
public:
    ResultadosPrueba(TDatos &datos, int pruebaId);
    ~ResultadosPrueba();
    ResultadosPrueba(const ResultadosPrueba &) = delete;
    ResultadosPrueba &operator=(const ResultadosPrueba &) = delete;

    TDatos &Datos() const { return datos_; }
    TPrueba &Prueba() const { return *prueba_; }
    void FijarServicios(TServiciosPrueba *servicios);
    TServiciosPrueba &Servicios() const;

    // Reloads the race meeting, its entries and the whole tree with its heats, finals and runs.
    void Recargar();
    void CargarInscripciones();
    TListaInscripciones Inscripciones;

    bool EsFormatoQ() const;
    bool EsFormatoSemifinales() const;
    bool EsFormatoQConTripleA() const;
    bool ModoSlot() const;

    // The tree: its stage nodes and the per-stage lists.
    void CrearArbolCarrera();
    const std::vector<std::unique_ptr<NodoCarrera>> &Arbol() const { return arbol_; }
    NodoCarrera *NodoDeLista(const TListaClasificacion *lista) const;
    NodoCarrera *NodoDeSerie(int carreraId) const;
    NodoCarrera *NodoDeManga(const TManga *manga) const;
    NodoCarrera *BuscarNodo(const std::function<bool(const NodoCarrera &)> &cumple) const;
    void MarcarNodosCompletados(NodoCarrera *nodo);
    void RefrescarClasificaciones();

    // Result lists (stage kind by list).
    std::vector<std::unique_ptr<TListaClasificacion>> ListasEtapa;  // 0 pre-qualifying, 1.. Qn stages
    TListaClasificacion ClasificacionMangas;
    TListaClasificacion ClasificacionFinales;
    std::array<TListaClasificacion, NumGruposFinales> GruposFinales;
    bool EsListaEtapa(const TListaClasificacion *lista) const;
    bool EsListaGrupoFinal(const TListaClasificacion *lista) const;
    int IndiceListaEtapa(const TListaClasificacion *lista) const;
    int IndiceGrupoFinal(const TListaClasificacion *lista) const;

    // Heats and finals: per stage (0 pre-qualifying, 1 qualifying or Q1, 2.. Qn), the finals, the final groups.
    std::vector<std::vector<std::unique_ptr<TManga>>> MangasEtapa;
    std::vector<std::unique_ptr<TManga>> Finales;
    std::array<std::vector<std::unique_ptr<TManga>>, NumGruposFinales> FinalesGrupo;

    // Stage result lists.
    QString ConsultaResultados(int etapa, int grupo, int manga, QString *titulo = nullptr) const;
    void CargarClasificacion(TListaClasificacion *lista, int etapa);
    void Clasificar(TListaClasificacion &lista, int etapa);
    void CompletarSinResultado(TListaClasificacion &lista, int etapa);
    static PResultado ResultadoVacio(const TInscripcion &inscripcion);
    int SeriesPorManga() const;
    void CargarResultadosFinal(TListaClasificacion &promocionados, TListaClasificacion &resto, int cuantos, int final);
    void CargarClasificacionFinal(TListaClasificacion &promocionados, TListaClasificacion &resto, int cuantos, int final);

    // Building the tree's heats, finals and runs.
    void CargarPremangas();
    void CargarMangasClasificatorias();
    void CargarMangasEtapa(int etapa);
    void DatosEtapa(int etapa, int &series, int &primera) const;
    void CargarMangas();
    void CargarFinales();
    void CargarNodosFinales();
    void CargarGrupoFinales(int grupo);
    void CrearNodosFinalesSimples();
    int GrupoFinalDeManga(const TManga &final) const;
    int EtapaDeManga(const TManga &manga) const;
    int SeriesManga = 3;  // the "runs per heat" edit

    // Views.
    void MostrarClasificacion(int etapa, TListaClasificacion *lista);
    void MostrarResultadoSerie(TSerie &serie, bool forzarPromocion);
    void MostrarManga(TManga &manga);
    void MostrarVueltaRapida();
    void CargarDorsalesFinal(TManga &manga);
    // Selecting a node; null clears the detail list.
    void Seleccionar(NodoCarrera *nodo);
    NodoCarrera *Seleccionado() const { return seleccionado_; }
    void SeleccionarManga(int tipoCarrera, int numero);
    // A double click on a row of the detail list.
    void DobleClicDetalle(int fila);

    TablaDetalle Detalle;
    QString TituloDetalle;
    int TipoVista = VistaNinguna;
    QString VueltaRapida;
    QString PilotoVueltaRapida;
    bool PromocionActiva = true;  // cleared once a race file of the window is written
    bool PrepararFinalesActivo = false;
    QString PrepararFinalesPista;
    bool IniciarSerieActivo = false;
    bool VerResumenActivo = false;
    bool TripleA = false;  // the "Triple A" box of the finals

    // The entry validation report: true when it was shown.
    bool ValidarInscripciones(bool mostrarVacio, TManga *manga, bool todas, bool nuncaMostrar);
    const std::vector<LineaInforme> &Informe() const { return informe_; }
    QString TituloInforme;

    // Messages shown while the tree is built (a deleted driver).
    QStringList Avisos;

private:
    void CrearSeries(TManga &manga, NodoCarrera *nodoManga, int series, int primera, int tipoDuracion, double duracion,
                     int desplazamientoTexto = 0);
    NodoCarrera *NodoManga(NodoCarrera *padre, TManga &manga);
    void BorrarHijos(NodoCarrera *nodo);
    void Promocionar(TSerie &serie, bool forzar);
    std::vector<TManga *> MangasDeEtapa(const TManga &manga) const;

    TDatos &datos_;
    std::unique_ptr<TPrueba> prueba_;
    std::vector<std::unique_ptr<TInscripcion>> inscripcionesPropias_;
    std::vector<std::unique_ptr<NodoCarrera>> arbol_;
    NodoCarrera *nodoPremangas_ = nullptr;
    NodoCarrera *nodoMangas_ = nullptr;
    NodoCarrera *nodoFinales_ = nullptr;
    std::vector<NodoCarrera *> nodosEtapa_;  // index as ListasEtapa; element 0 the pre-qualifying node
    std::array<NodoCarrera *, NumGruposFinales> nodosGrupo_{};
    NodoCarrera *seleccionado_ = nullptr;
    TServiciosPrueba *servicios_ = nullptr;
    std::vector<LineaInforme> informe_;
};

}  // namespace manager
