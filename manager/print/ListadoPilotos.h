#pragma once

// What the drivers' sheets of heats and of finals share: the A4 page with its header, footer and page numbers, the
// band of a heat or final, the row of a driver, and the XHTML page written instead of paper.

#include "SqlQuery.h"
#include "InformeLista.h"
#include "TMWPrintObject.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace manager {

class TDatos;
class TListaClasificacion;
class TListaInscripciones;

// Where finished sheets and reports go. This one shows the preview window and opens pages with the desktop's
// program; the manager also deletes the pages when it ends.
class TSalidaListados {
public:
    virtual ~TSalidaListados() = default;
    // A finished paper job; false when nothing was shown or printed.
    virtual bool Terminar(platform::TMWPrintObject &motor, QWidget *padre);
    // A written page, opened with the desktop's program. Without one the user may keep a copy where he chooses: the
    // written page is temporary.
    virtual void AbrirPagina(const QString &fichero);
    // A temporary file, deleted when the manager ends.
    virtual void RegistrarTemporal(const QString & /*fichero*/) {}
    static TSalidaListados &PorDefecto();

protected:
    // The desktop's program on the page; false when there is none.
    virtual bool AbrirConPrograma(const QString &fichero);
    // Where the user saves a copy of the page (a save dialog); empty when he cancels.
    virtual QString DestinoPagina(const QString &fichero);
};

// What every report of the manager shares: the program's title, the logo file, where jobs go.
struct TEntornoListados {
    QString Cabecera1;
    QString FicheroLogo;  // resolved path; empty: no logo
    TSalidaListados *Salidas = nullptr;
    QWidget *Padre = nullptr;
};

// Colours and fonts of the sheets and reports.
using platform::GrisFilaInforme;
using platform::GrisTituloInforme;
QFont FuenteInforme(const QString &familia, double puntos, bool negrita = false);
// Starts a job of the sheets and reports: orientation, margins, the job's title, a white header band from
// (x1, 9) to (x2, 15) mm with its lines at 10 mm (the program's title on the left, the second heading centred in bold
// blue, the date and time on the right), the page number right-aligned at `yPagina` in Times New Roman 8 with " of "
// and the total, in the language shown. False when there is no printer.
struct TPaginaInforme {
    bool apaisado = false;
    double arriba = 10, abajo = 270, izquierda = 15, derecha = 195;
    double bandaX1 = 12, bandaX2 = 198;
    QString cabecera1, cabecera2;
    QString formatoPagina;  // empty: "Page %d" in the language shown
    double yPagina = 287;
};
bool IniciarInforme(platform::TMWPrintObject &motor, const TPaginaInforme &pagina);

// One printed row; all texts.
struct TRegistroListado {
    QString numero, nombre, club, frecuencia, transponder, vueltas, tiempo, manga;
};

// Output of the sheets.
enum TSalidaHoja { SalidaPapel = 0, SalidaEtiquetas = 1, SalidaHtml = 2 };

class TListadoPilotos {
public:
    explicit TListadoPilotos(TDatos &datos);
    virtual ~TListadoPilotos();
    TListadoPilotos(const TListadoPilotos &) = delete;
    TListadoPilotos &operator=(const TListadoPilotos &) = delete;

    platform::TMWPrintObject &Motor() { return motor_; }

    // Set by the caller before printing.
    QString TituloColumnaTransponder = QStringLiteral("Transponder");
    QString Cabecera1;  // header line 1 (the program's title)
    QString Cabecera2;  // header line 2, centred; none when empty
    QString Titulo;
    const TListaInscripciones *Inscripciones = nullptr;
    QString CampoNumero = QStringLiteral("dorsal");  // "dorsal", "numero" or "licencia"
    int Salida = SalidaPapel;
    TSalidaListados *Salidas = nullptr;  // none: TSalidaListados::PorDefecto
    QWidget *Padre = nullptr;            // of the preview window

    // Set by the entry points from their arguments.
    QStringList Etiquetas;  // TOP 10 column heads
    int NumeroCarrera = 0;
    const TListaClasificacion *Clasificacion = nullptr;
    int TipoClasificacion = 0;  // 1: by best lap
    QString FormatoManga = QStringLiteral("Manga %s");
    bool NombresEscalera = false;
    int FormatoCarrera = 0;
    bool ImprimirFrecuencias = false;
    QStringList LineasHtml;
    double Separacion = 1.0;
    double MargenDerecho = 195, MargenInferior = 270, MargenIzquierdo = 15, MargenSuperior = 10;
    QString UltimaManga;
    // The page written by the last HTML print.
    QString FicheroHtml;
    // The grid of each heat's run: an entry's start place by its id. A heat's rows follow it; rows of entries it
    // does not hold keep the query's order after the others. Empty: the query's order.
    QHash<int, int> Parrilla;

    // Texts of a row: a time "ss.zzz", "nn:ss.zzz" or "hh:nn:ss.zzz"; a frequency "-" below 1, else with the
    // locale's thousands separator; "(*)" appended to a marked one.
    static QString TextoTiempo(double dias);
    static QString TextoFrecuencia(int frecuencia, bool imprimir, bool marcada);
    // The footer texts of the sheets.
    static QString TextoPie1();
    static QString TextoPie2();

    // The label of heat or final `manga`: a ladder name, or FormatoManga with its letter code for "%s" or "%1".
    QString EtiquetaManga(int manga) const;
    // A row of the query as printed.
    TRegistroListado LeerFila(const QSqlRecord &fila) const;
    void CargarEtiquetas();

protected:
    // Stores what both entry points are given.
    void Preparar(const QString &formatoManga, int primerNumero, int tipoClasificacion,
                  const TListaClasificacion *clasificacion, int formatoCarrera, bool nombresEscalera,
                  bool imprimirFrecuencias);
    // Opens the query and lays its rows out: a band for every new label (on a new page when it would start below
    // 240 mm), the band again on a new page for a row below 260 mm, then the row; in the XHTML page instead with
    // Salida. The page is written also when a row fails. False when the paper job could not start.
    bool ListarFilas(const platform::SqlStatement &sql);
    // Each heat's rows in the order of `Parrilla`.
    void OrdenarPorParrilla(std::vector<QSqlRecord> &filas) const;
    virtual QString EtiquetaBanda(const QString &etiqueta) const { return etiqueta; }
    virtual void Banda(const QString &etiqueta) = 0;
    virtual void Fila(const TRegistroListado &r, int indice) = 0;

    void AbrirConsulta(const platform::SqlStatement &sql);
    QSqlQuery &Consulta() { return consulta_; }
    // Starts the paper job and lays out the page; false when there is no printer.
    bool PrepararPagina();
    bool Terminar();
    // The band "RACE #" + number + " - " + label and the column heads. `conResultados` adds the result heads when
    // a classification is set; `columnasFijas` prints every head whatever the classification and frequencies.
    void ImprimirBanda(const QString &etiqueta, bool conResultados, bool columnasFijas);
    // The row on the next line; `columnasFijas` prints the result and frequency cells even when empty.
    void EscribirFila(const TRegistroListado &r, bool conResultados, bool columnasFijas);
    void EscribirTransponder(const QString &texto);

    void InicioHtml();
    void TablaHtml(const QString &etiqueta);
    void FilaHtml(const TRegistroListado &r, int indice);
    // Ends the page, writes it as a temporary UTF-8 file, opens and registers it.
    void GrabarHtml();

    static double Px(double pixeles) { return platform::TMWPrintObject::PixelesAMm(pixeles); }

    TDatos &datos_;
    platform::TMWPrintObject motor_;

private:
    QSqlQuery consulta_;
    bool tablaAbierta_ = false;
};

}  // namespace manager
