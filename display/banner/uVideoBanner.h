#pragma once

// The video banners: the standings as a strip of boxes, one per car, beside a header box with the brand and the
// race clock, drawn on an image for video overlays. TVideoBanner is the full variant (position, name, laps and
// last lap, optionally interval, best lap and estimate; side by side or stacked), TSimpleVideoBanner the compact
// one (position, abbreviation and interval, stacked).

#include "BannerCar.h"

#include <QFont>
#include <QImage>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace timing {

class TBannerBase : public QObject {
    Q_OBJECT
public:
    // `imagen` is drawn on; `reloj` is the clock box's stop picture and `logo` the brand picture (empty: the text
    // "Kolvar"); all three are the host's and outlive the banner.
    TBannerBase(QImage &imagen, const QImage &reloj, const QImage &logo);

    // The picture changed size or content.
    std::function<void()> OnCambio;
    // The host's car list now, for redraws without a list (the stored one may name cars that left).
    std::function<ListaBanner()> ListaActual;
    // Times as the program shows them (estimates); plain seconds by default.
    std::function<QString(double dias)> FormatoTiempo;

    int NumeroPilotos = 0;  // cars shown, 0 = all
    bool Iniciado() const { return running_; }
    QFont Fuente() const { return font_; }
    const ListaBanner &Lista() const { return lista_; }
    // Takes the list without drawing.
    void AsignarLista(const ListaBanner &lista) { lista_ = lista; }
    // The car of the last passing (never read through, only compared).
    IBannerCar *UltimoCoche = nullptr;
    int ContadorDestello() const { return flash_; }
    // Car boxes drawn by the last Dibujar.
    int FilasDibujadas() const { return filas_; }

    // The clock runs: its area is cleared. Stopped: the stop picture and "00:00".
    void Iniciar();
    void Detener();
    virtual void MostrarTiempo(const QString &texto) = 0;
    // A given list replaces the stored one; nullptr redraws the stored list.
    void Dibujar(const ListaBanner *lista);
    virtual void SetFuente(const QFont &font) = 0;
    virtual void Disponer() = 0;

protected:
    virtual QRect AreaReloj() const = 0;
    virtual void DibujarFila(IBannerCar &c, int i) = 0;
    virtual QFont FuenteParada() const { return font_; }
    int Filas() const;
    // The brand in the header box's rectangle; its height.
    int DibujarMarca(QPainter &p, const QRect &caja, int margen);
    // Whether the name is drawn now: the last-passing car blinks for 8 paints of the flash timer.
    bool NombreVisible(IBannerCar &c);
    void Cambio();

    QImage &img_;
    const QImage &reloj_;
    const QImage &logo_;
    QFont font_;
    QTimer timer_;
    ListaBanner lista_;
    int flash_ = 0;
    bool running_ = true;
    int filas_ = 0;
    int filasDispuestas_ = -1;
    int brandH_ = 0;
    int lineH_ = 0;
    int boxW_ = 0;
    QString reloj_texto_;
};

class TVideoBanner : public TBannerBase {
    Q_OBJECT
public:
    TVideoBanner(QImage &imagen, const QImage &reloj, const QImage &logo, const QFont &font);

    bool MuestraDiff() const { return diff_; }
    bool MuestraBest() const { return best_; }
    bool MuestraEstimacion() const { return est_; }
    bool MuestraLeyenda() const { return leyenda_; }
    bool MuestraTitulo() const { return titulo_; }
    bool Vertical() const { return vertical_; }
    QString Titulo;
    void SetMuestraDiff(bool on);
    void SetMuestraBest(bool on);
    void SetMuestraEstimacion(bool on);
    void SetMuestraLeyenda(bool on);
    void SetMuestraTitulo(bool on);
    void SetVertical(bool on);

    void MostrarTiempo(const QString &texto) override;
    void SetFuente(const QFont &font) override;
    void Disponer() override;

    int LineasPorCaja() const { return lines_; }
    int AnchoCaja() const { return boxW_; }
    int AltoLinea() const { return lineH_; }
    int AnchoLeyenda() const { return legendW_; }
    // The rectangle of car box i (0-based) in the picture.
    QRect CajaCoche(int i) const;

private:
    void Cambiar(bool &campo, bool on);
    void DibujarCabecera();
    void DibujarLeyenda();
    // The legend's texts in the chosen language, with their colours.
    std::vector<std::pair<QString, std::uint32_t>> TextosLeyenda() const;
    void DibujarFila(IBannerCar &c, int i) override;
    void DibujarCoche(IBannerCar &c, const QRect &caja);
    QRect AreaReloj() const override;
    QFont FuenteParada() const override;

    bool diff_ = true, best_ = true, est_ = true, leyenda_ = true, titulo_ = true, vertical_ = false;
    int lines_ = 0;
    int legendW_ = 0;
};

class TSimpleVideoBanner : public TBannerBase {
    Q_OBJECT
public:
    TSimpleVideoBanner(QImage &imagen, const QImage &reloj, const QImage &logo, const QFont &font);

    bool Vertical() const { return vertical_; }
    void SetVertical(bool on);
    // The leader's laps shown with the clock.
    void AsignarVueltas(int vueltas) { vueltas_ = vueltas; }
    int VueltasLider() const { return vueltas_; }

    void MostrarTiempo(const QString &texto) override;
    void SetFuente(const QFont &font) override;
    void Disponer() override;

    QRect CajaCoche(int i) const;

private:
    void DibujarCabecera();
    void DibujarFila(IBannerCar &c, int i) override;
    void DibujarCoche(IBannerCar &c, const QRect &caja, bool primera);
    QRect AreaReloj() const override;

    bool vertical_ = true;
    int vueltas_ = 0;
};

// A lap time as the banner writes it: "ss.zzz", and "m:ss.zzz" from one minute on.
QString TextoVueltaBanner(double dias);
// Darkened shade: red, green and blue each times 0.4, truncated ($00BBGGRR in, out).
std::uint32_t ColorOscuro(std::uint32_t color);
// One horizontal line per pixel row, each channel moving from `de` to `a` over the rectangle's height.
void DegradadoVertical(QPainter &p, const QRect &r, std::uint32_t de, std::uint32_t a);

}  // namespace timing
