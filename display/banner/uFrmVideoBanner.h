#pragma once

// The video banner window: a borderless, stay-on-top window showing one of the two banner variants, for
// capture and overlay on a video of the race. Dragged anywhere with the mouse; its popup menu picks the variant,
// the font, the lines shown and the number of cars.

#include "uVideoBanner.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace platform { class IniFile; }

namespace timing {

class TFrmVideoBanner : public QWidget {
    Q_OBJECT
public:
    explicit TFrmVideoBanner(QWidget *parent = nullptr);
    ~TFrmVideoBanner() override;

    static inline const QString Seccion = QStringLiteral("VideoBanner");

    TVideoBanner &Completo() { return *completo_; }
    TSimpleVideoBanner &Simple() { return *simple_; }
    // The variant shown: the full one unless "Completo" is unticked.
    TBannerBase &Seleccionado();
    bool EsCompleto() const;
    // The picture shown: the selected variant's.
    const QImage &Imagen() const;

    // The car list now, for redraws the banner starts itself (timer, menu): the host drops cars that left.
    std::function<ListaBanner()> ListaActual;
    // The window was closed (the race window releases its button).
    std::function<void()> OnCerrar;

    void InicioCarrera();
    void FinCarrera();
    void MostrarTiempo(const QString &texto);
    void MostrarVueltas(int vueltas);
    void AsignarListaCoches(const ListaBanner &lista);
    void Actualizar(const ListaBanner &lista);
    void Refrescar();
    void RefrescarCompleto();
    void AsignarUltimoCoche(IBannerCar *coche);
    void CargarLogo(const QString &fichero);
    void AplicarFuente(const QFont &font);
    void CambiarTamanoFuente(int delta);
    void SetCompleto(bool completo);
    void SetPrimerPlano(bool on);
    void SetMarco(bool on);
    // "Tamaño ...": the cars shown by the selected variant (a text that is not a number gives 0, all).
    void AsignarNumeroPilotos(const QString &texto);
    // Places the window's centre on the centre of `ventana` (the race window's frame); it stays centred there as
    // the picture grows or shrinks, until the operator drags it.
    void CentrarEn(const QRect &ventana);

    // Section VideoBanner; Visible is given to `mostrar` when set. The writer is the caller's to skip during
    // start-up.
    void CargarConfiguracion(const platform::IniFile &ini, const std::function<void(bool)> &mostrar);
    void GuardarConfiguracion(platform::IniFile &ini) const;

    QMenu *Menu() const { return menu_; }
    QAction *AccionCompleto = nullptr;
    QAction *AccionPrimerPlano = nullptr;
    QAction *AccionMarco = nullptr;
    QAction *AccionDiferencia = nullptr;
    QAction *AccionMejor = nullptr;
    QAction *AccionEstimacion = nullptr;
    QAction *AccionTitulo = nullptr;
    QAction *AccionLeyenda = nullptr;
    QAction *AccionVertical = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void CrearMenu();
    void MarcarMenu();
    void Ajustar();
    ListaBanner Lista() const;

    // Each variant lays out and draws a picture of its own, so that one never draws over the other's.
    QImage imagenCompleto_;
    QImage imagenSimple_;
    QImage reloj_;
    QImage logo_;
    std::unique_ptr<TVideoBanner> completo_;
    std::unique_ptr<TSimpleVideoBanner> simple_;
    QMenu *menu_ = nullptr;
    QRect centrarEn_;
};

}  // namespace timing
