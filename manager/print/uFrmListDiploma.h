#pragma once

// The diploma run of a race: one diploma per classified driver on a layout made in the editor, a preview of any
// of them, and the printing of the first N drivers of every championship group, each diploma its own job.

#include "uDiplomaLayout.h"

#include <QDialog>
#include <QHash>

#include <functional>
#include <memory>

class QCheckBox;
class QGraphicsScene;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class QPushButton;

namespace platform {
class TMWPrintObject;
}

namespace manager {

class TDatos;
class TDiploma;
class TListaClasificacion;
class TListaInscripciones;
class TPrueba;
class TSalidaListados;
class TVistaDiploma;

// The place of each driver within his group, counted in classification order; groups compare without case, and
// an empty group is a group of its own.
class TContadorGrupos {
public:
    int ContadorGrupo(const QString &grupo);

private:
    QHash<QString, int> cuentas_;
};

// What the run prints, without a window.
class TListaDiplomas {
public:
    TListaDiplomas(TDatos &datos, const TPrueba &prueba, const TListaClasificacion &resultados,
                   const TListaInscripciones &inscripciones);

    int Total() const;
    // The results (from 0) that get a diploma with `porGrupo` diplomas a group, in classification order.
    QList<int> Diplomas(int porGrupo) const;
    // The values of result n (from 1; limited to the results), with its place in its group.
    TDatosDiploma DatosPagina(int n) const;
    // The diplomas of the first `porGrupo` drivers of every group, a page each of one job ended through `salida`.
    // `detener` is asked before each one; those before a stop are printed. The number of diplomas printed.
    int Imprimir(const TLayoutDiploma &layout, bool ocultarFondo, int porGrupo, TSalidaListados &salida,
                 QWidget *padre, const std::function<bool()> &detener = {},
                 const std::function<void(int posicion)> &imprimiendo = {}) const;
    // One diploma on a page of the print engine, the picture filling the page; landscape for a wide picture.
    static bool ImprimirEn(platform::TMWPrintObject &motor, const TLayoutDiploma &layout, const TDatosDiploma &datos,
                           bool ocultarFondo);
    // A diploma on the engine's current page, begun by ImprimirEn.
    static void DibujarPagina(platform::TMWPrintObject &motor, const TLayoutDiploma &layout, const TDatosDiploma &datos,
                              bool ocultarFondo);

private:
    TDatosDiploma Comunes() const;
    QString GrupoDe(int indice) const;

    TDatos &datos_;
    const TPrueba &prueba_;
    const TListaClasificacion &resultados_;
    const TListaInscripciones &inscripciones_;
};

class TFrmListDiploma : public QDialog {
    Q_OBJECT
public:
    struct Opciones {
        QString carpetaDatos;
        // The layout file dialog; none: the standard one.
        std::function<QString()> PedirFichero;
        // Where the jobs go; none: a printer chosen once in the print dialog.
        TSalidaListados *Salidas = nullptr;
        // The layout loaded when the window opens; none: one is chosen with "...".
        QString plantilla;
    };

    TFrmListDiploma(QWidget *parent, TDatos &datos, const TPrueba &prueba, const TListaClasificacion &resultados,
                    const TListaInscripciones &inscripciones, Opciones opciones);
    ~TFrmListDiploma() override;

    TDiploma &Diploma() { return *diploma_; }
    // The diploma shown, from 1 among those that print ("Páginas" a group).
    int Pagina = 1;
    bool Detener = false;

    void SpeedButton1Click();
    void CargarPlantilla(const QString &fichero);
    // The plain certificate shipped in the resources ("diplomas/certificado.kdp"); empty when it is not there.
    static QString PlantillaIncluida(const QString &carpetaRecursos);
    void MostrarPagina(int n);
    // The diplomas a group that "Páginas" asks for: every result when it is not a number.
    int PorGrupo() const;
    // The pages follow "Páginas": the total shown and the page limited to it.
    void ENumeroDiplomasChange();
    void ePagChange();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void BtnImprimirClick();
    void BtnCerrarClick();
    // What the preview shows.
    const TDatosDiploma &DatosMostrados() const { return mostrados_; }

    QLineEdit *EPlantilla;
    QToolButton *SpeedButton1;
    QPushButton *BtnImprimir;
    QPushButton *BtnCerrar;
    TVistaDiploma *ImgView;
    QSlider *Zoom;
    QLabel *lZoom;
    QCheckBox *ImageInterpolate;
    QCheckBox *ChkOcultarFondo;
    QLineEdit *ENumeroDiplomas;
    QToolButton *SpeedButton3;
    QLineEdit *ePag;
    QLabel *ltotalPag;
    QToolButton *SpeedButton2;
    QLabel *lprint;

    void reject() override;

private:
    void ZoomChange(int posicion);

    Opciones opciones_;
    TListaDiplomas lista_;
    QGraphicsScene *escena_;
    std::unique_ptr<TDiploma> diploma_;
    TDatosDiploma mostrados_;
    QList<int> paginas_;  // the result of each page
    bool plantillaCargada_ = false;
};

}  // namespace manager
