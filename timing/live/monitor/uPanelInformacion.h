#pragma once

// A classification table painted off-screen for the public monitor: a background with the header bar, and the
// rows on a layer of their own so that the row animations (a fading frame after a passing, a blinking new leader
// or fastest-lap holder) repaint only the rows. Flag and photo pictures are layers of their own over the rows.

#include "AnimacionPanel.h"
#include "FramePacing.h"
#include "DibujoPanel.h"
#include "uCoche.h"

#include <QImage>
#include <QObject>
#include <QRegion>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace timing {

// What the panel reads of the race while it paints.
class ContextoPanel {
public:
    virtual ~ContextoPanel() = default;
    // The race clock's timer runs: finished and not started cars are then drawn apart.
    virtual bool RelojEnMarcha() const { return false; }
    // The car of the last passing, until the panel takes it.
    virtual TCoche *UltimoCoche() const { return nullptr; }
    virtual void OlvidarUltimoCoche() {}
    // Dorsal of the session's fastest-lap car (0 none) and the colour the race window gives it.
    virtual int NumeroVueltaRapida() const { return 0; }
    virtual platform::TColor ColorVueltaRapida() const { return platform::clBlue; }
};

// A picture placed over the rows (a car's flag or photo).
class CapaPanel : public TCapa {
public:
    explicit CapaPanel(QImage imagen) : Imagen(std::move(imagen)) {}
    QImage Imagen;
    QRect Destino;
    bool Visible = false;
};

class TPanelInformacion : public QObject, public TColeccionCapas {
public:
    static constexpr int NumColumnas = 19;
    using Alineacion = DibujoPanel::Alineacion;
    static constexpr Alineacion Izquierda = DibujoPanel::Izquierda;
    static constexpr Alineacion Derecha = DibujoPanel::Derecha;
    static constexpr Alineacion Centro = DibujoPanel::Centro;
    using Columna = DibujoPanel::Columna;

    // Raises "TPanelInformation needs an Image" for an empty size.
    TPanelInformacion(QSize tamano, const QImage &fondo = {}, ContextoPanel *contexto = nullptr);
    ~TPanelInformacion() override;

    std::unique_ptr<TCapa> NuevaCapa(const QImage &imagen) override;

    // Column 1..19.
    void SetColumna(int col, bool visible, int alineacion, const QString &titulo, const QString &plantilla);
    void MostrarColumna(int col, bool visible, int ancho = 0);
    // Column titles in another language: the columns are measured and the header painted again.
    void SetTitulosColumnas(const std::array<QString, NumColumnas> &titulos);
    const Columna &ColumnaN(int col) const { return dibujo_.ColumnaN(col); }
    void SetTamanoFuente(int tamano);  // 0 automatic
    // The same without painting the rows again, for a caller that shows a list next.
    void AjustarTamanoFuente(int tamano);
    int TamanoFuente() const { return dibujo_.TamanoFuente(); }
    const QFont &FuenteFilas() const { return dibujo_.FuenteFilas(); }
    QFont FuenteCabecera() const { return dibujo_.FuenteCabecera(); }
    void CalcularColumnas();
    void SetFondo(const QImage &fondo);
    void Redimensionar(QSize tamano);
    void Actualizar(const TListaCoches *lista);
    void AsignarDesplazamiento(int primero);
    int Desplazamiento() const { return desplazamiento_; }
    void SetMaxFilas(int n);
    int MaxFilas() const { return maxFilas_; }
    void SetDecimales(int d) { decimales_ = d; }
    int Decimales() const { return decimales_; }
    void SetTitulo(const QString &t) { dibujo_.Titulo = t; }
    static int TipoEfectoPaso(const QString &texto);
    static platform::TColor ColorEfecto(int i);

    // Repaints the rows layer (the race calls it after a passing or a classification): the rows whose look
    // changed since the last paint, or every row when the layout, the colours or the background changed.
    void Repintar();
    // The same at the next frame: any number of requests before it (passings, animation ticks) paint the rows
    // once, with what they show then. The screen shows no more frames than that.
    void RepintarAlVolver();
    bool RepintadoPendiente() const { return frame_.Pendiente() || esperaSitio_; }
    // The panel's view has no room on the screen (a monitor not shown): a repaint at the next frame waits for
    // `AlTenerSitio`, painted once then for everything before it.
    std::function<bool()> SinSitio;
    void AlTenerSitio();
    // Paints now the repaint that waits for the next frame, if one does.
    void RepintarPendiente();
    void SetIntervaloFrame(int ms) { frame_.SetIntervalo(ms); }
    // The part of the panel the last repaint changed (the whole panel after a background or layout change), for
    // the view to repaint.
    const QRegion &ZonaCambiada() const { return zonaCambiada_; }
    // The car of the last passing starts its fading frame now, whenever its row is painted next (a car that is
    // not running is left alone).
    void TomarPaso();
    // One tick of the 50 ms animation timer, painted at once.
    void TimerAnimacion();
    bool AnimacionActiva() const { return animacion_.Activa(); }

    // The background with the header, the rows layer and the picture layers, as shown.
    QImage Componer() const;
    const QImage &Fondo() const { return base_; }
    const QImage &Filas() const { return filas_; }
    const std::vector<CapaPanel *> &Capas() const { return capas_; }

    // Top of row r (1-based), and the cars in the rows last painted (row 1 first).
    int TopFila(int r) const;
    int AltoFila() const { return dibujo_.AltoFila(); }
    const QList<TCoche *> &CochesPintados() const { return pintados_; }
    bool SeparadorPintado() const { return separador_; }
    // Whether the row of the car was drawn by the last paint (a blinking row is not) and its text colour.
    bool FilaDibujada(const TCoche *c) const;
    platform::TColor ColorTextoFila(const TCoche *c) const;
    int TotalAncho() const { return dibujo_.TotalAncho(); }
    // What a cell of the car's row shows (columns other than 3, 5 and 7).
    QString TextoCelda(const TCoche &c, int col) const;
    int CabeceraAlto() const { return dibujo_.AltoCabecera(); }

    // Colours ($00BBGGRR) and style.
    platform::TColor ColorCabecera = platform::clNavy;
    platform::TColor ColorFondo = platform::clWhite;
    platform::TColor ColorTextoCabecera = platform::clWhite;
    platform::TColor ColorSeparador = platform::TColor(0x00C9787E);
    platform::TColor ColorTextoPar = platform::clYellow;
    platform::TColor ColorTextoImpar = platform::clWhite;
    platform::TColor ColorSombra = platform::clBlack;
    platform::TColor ColorTextoParado = platform::TColor(0x000030D0);
    platform::TColor ColorParado = platform::TColor(0x000000FF);
    platform::TColor ColorTextoNoCorre = platform::TColor(0x00A0A0A0);
    platform::TColor ColorFondoNoCorre = platform::TColor(0x00824A49);
    bool Negrita = false;
    int EfectoPaso = 1;  // 0 none, 1 light, 2 dark
    // Called after each repaint of the background or the rows, for the view that shows the panel.
    std::function<void()> Cambiado;
    int &MargenIzquierdo = dibujo_.MargenIzquierdo;
    int &MargenSuperior = dibujo_.MargenSuperior;

private:
    // What a row of the rows layer shows; two rows that look alike draw the same pixels.
    struct AspectoFila {
        TCoche *coche = nullptr;
        bool oculto = false, noCorre = false, parado = false, verdeUltima = false;
        int destello = 0;  // the fade's palette entry, 0 for none
        platform::TColor texto = 0, color = 0;
        std::array<QString, NumColumnas> textos;
        // The painter's antialiasing as the row starts and leaves it: a row's swatch turns it on for the rest.
        bool suavizadoAntes = false, suavizadoDespues = false;
        bool MismoDibujo(const AspectoFila &o) const;
        // The same row but for its fade frame's colour (a step of its fade, or its end).
        bool SoloMarco(const AspectoFila &o) const;
    };
    // What every row's drawing reads besides the row: a change draws every row again.
    struct Disposicion {
        QSize tamano;
        QFont fuente;
        int altoFila = 0, topFila = 0, separacion = 0, margen = 0, totalAncho = 0;
        std::array<int, NumColumnas> x{}, ancho{}, alineacion{};
        std::array<bool, NumColumnas> visible{};
        std::array<platform::TColor, 9> colores{};
        bool negrita = false, separador = false;
        int efectoPaso = 0;
        QColor mediaFondo;
        bool operator==(const Disposicion &) const = default;
    };
    Disposicion DisposicionActual() const;
    // What the background and header show: the same again is not painted again.
    struct ClaveFondo {
        QSize tamano;
        qint64 imagen = 0;
        platform::TColor fondo = 0, cabecera = 0, textoCabecera = 0;
        QString titulo;
        QFont fuente;
        int margen = 0, margenSuperior = 0, altoCabecera = 0, totalAncho = 0, separacion = 0;
        std::vector<std::tuple<bool, int, QString, int>> columnas;
        bool operator==(const ClaveFondo &) const = default;
    };
    ClaveFondo ClaveFondoActual() const;
    void PintarFondo();
    void PrepararLista();
    void PrepararFila(TCoche &c, int r);
    void DibujarFila(QPainter &p, const AspectoFila &a, int r);
    // A row's fade frame or its band in a colour, from the picture kept for it, for the row's top at `y`.
    void DibujarMarco(QPainter &p, int y, platform::TColor color, bool banda);
    // Where a row's fade frame picture is drawn, for the row's top at `y`.
    QPoint PosicionMarco(int y) const;
    // A row's texts, swatch and badge with their top at `y`.
    void DibujarTextos(QPainter &p, const AspectoFila &a, int y);
public:
    // What a row's texts layer shows.
    struct ClaveTextos {
        bool noCorre = false, parado = false, verdeUltima = false, suavizado = false;
        platform::TColor texto = 0, color = 0;
        std::array<QString, NumColumnas> textos;
        bool operator==(const ClaveTextos &) const = default;
    };

private:
    void RepintarSiSeVe();
    struct CapaTextos {
        QImage imagen;
        int x = 0;
        bool suavizadoDespues = false;
        quint64 usada = 0;
    };
    const CapaTextos &CapaTextosDe(const AspectoFila &a);
    // Room around a row's band on its layers, for what its drawing spills.
    static constexpr int MargenCapa = 3;
    QRect BandaFila(int r) const;

    // Columns, fonts, header and cells, shared with the viewer's panel.
    DibujoPanel dibujo_{NumColumnas, DibujoPanel::Estilo{true, 6, false}};
    ContextoPanel sinContexto_;
    ContextoPanel *contexto_;
    QImage fondoImagen_;  // the background picture, none when null
    QColor mediaFondo_;   // its average colour, invalid without a picture
    QImage base_;         // background and header
    QImage filas_;        // the rows layer, transparent where no row is
    // 50 ms ticks: a passing's fade, a new leader's and a new fastest-lap holder's blink. A tick paints at the
    // next frame, with the passings of that frame.
    AnimacionPanel animacion_{50, [this] { RepintarAlVolver(); }};
    platform::SiguienteFrame frame_{[this] { RepintarSiSeVe(); }};
    bool esperaSitio_ = false;
    std::optional<ClaveFondo> fondoPintado_;
    // Layers of the rows' frames by colour and of the rows' texts by what they show, for the current layout.
    QHash<quint64, QImage> marcos_;
    // The pixels a fade frame covers, from the corner its picture is drawn at; empty until a frame is drawn.
    QRegion zonaMarco_;
    QHash<ClaveTextos, CapaTextos> capasTextos_;
    quint64 generacion_ = 0;
    int maxFilas_ = 10;
    int desplazamiento_ = 0;
    int decimales_ = 3;
    const TListaCoches *lista_ = nullptr;
    std::vector<CapaPanel *> capas_;  // the cars own them; a layer removes itself on destruction
    QList<TCoche *> pintados_;
    QList<TCoche *> ocultos_;
    QHash<const TCoche *, platform::TColor> coloresTexto_;
    QHash<const TCoche *, int> filaDe_;
    bool separador_ = false;
    // The rows as the rows layer shows them (row 1 first), and what their drawing read.
    std::vector<AspectoFila> aspectos_, dibujados_;
    std::optional<Disposicion> disposicion_;
    bool fondoCambiado_ = true;
    QRegion zonaCambiada_;
    friend class CapaRegistrada;
};

size_t qHash(const TPanelInformacion::ClaveTextos &k, size_t semilla = 0) noexcept;

}  // namespace timing
