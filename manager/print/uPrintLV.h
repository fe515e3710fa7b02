#pragma once

// A result list as a landscape report: a head box with title, subtitles, winner and fastest lap and the club's
// logo, the list's columns scaled to the page width with black column heads and zebra rows, and optionally the
// TOP 10 block of a classification. Lists of more than 20 columns print on as many page widths as needed, each
// repeating the first three columns.

#include "InformeLista.h"
#include "ListadoPilotos.h"

#include <QImage>

#include <array>
#include <vector>

class QTreeWidget;

namespace manager {

// A list view as printed: its columns (caption, width in screen pixels, alignment) and its rows, each the item's
// caption followed by its sub-items.
struct TColumnaVista {
    QString Titulo;
    int Ancho = 0;
    Qt::Alignment Alineacion = Qt::AlignLeft;
};
struct TVistaLista {
    std::vector<TColumnaVista> Columnas;
    std::vector<QStringList> Filas;
    std::vector<std::vector<bool>> Rojas;  // cells the list shows in red, per row and column; missing: black
    bool Roja(std::size_t fila, int columna) const
    {
        return fila < Rojas.size() && columna >= 0 && std::size_t(columna) < Rojas[fila].size() && Rojas[fila][std::size_t(columna)];
    }
};
// The visible columns and the rows of a tree widget shown as a list.
TVistaLista VistaDeLista(const QTreeWidget &lista);

class TPrintLV {
public:
    TPrintLV();
    ~TPrintLV();
    TPrintLV(const TPrintLV &) = delete;
    TPrintLV &operator=(const TPrintLV &) = delete;

    static constexpr int MaxColumnas = platform::TMWPrintObject::MaxColumnas;
    // Columns that each further page width repeats.
    static constexpr int ColumnasRepetidas = 3;

    platform::TMWPrintObject &Motor() { return motor_; }

    double MargenDerecho = 270, MargenInferior = 195, MargenIzquierdo = 20, MargenSuperior = 15;
    QString Cabecera2, Cabecera1, TextoDerecha, Subtitulo1;
    const TVistaLista *ListaVista = nullptr;
    int NumColumnas = 0;  // printed from the left; 0 all
    std::array<float, MaxColumnas> PesosColumnas{};
    double Separacion = 3.0;
    QString Titulo, Subtitulo2, PrimeraPosicion, VueltaRapida;
    const TListaClasificacion *Clasificacion = nullptr;
    const TListaInscripciones *Inscripciones = nullptr;
    bool ImprimeTop10 = false;
    int TipoClasificacion = 0;  // 1: by best lap
    QString FicheroLogo;
    TSalidaListados *Salidas = nullptr;
    QWidget *Padre = nullptr;

    // False when nothing was printed (no printer).
    bool Imprimir();
    // Page set-up and report head; false when there is no printer.
    bool Cabecera();
    void ImprimirCabecerasColumnas();
    void ImprimirTop10();
    // Text in column `columna`: alignment 0 left, 1 right, 2 centred.
    void EscribirCelda(int alineacion, int columna, const QString &texto);
    // Any picture the program reads; null when the file is missing or not a picture.
    static QImage CargarLogo(const QString &fichero);

    // The list's columns printed on each page width (indexes into the list view's columns).
    std::vector<std::vector<int>> GruposColumnas() const;

private:
    // Defines the engine's columns for a page width: font size and left edge by the width ratio, then widths that
    // fill the space between the left edge and the right margin exactly.
    void DefinirColumnas(const std::vector<int> &columnas);
    // The width the column's head and texts take in the current font, long texts in their smaller size.
    double AnchoNecesario(int columna);
    // Long texts beyond the second column print in 8 points.
    static bool TextoPequeno(int columna, const QString &texto) { return columna >= 2 && texto.size() >= 16; }
    void CabecerasColumnas();
    // The zebra rows from x1 to x2: banded on the even rows (from the first) or on the odd ones.
    platform::FilasInforme Filas(double x1, double x2, bool franjaEnPares);

    platform::TMWPrintObject motor_;
    std::vector<int> impresas_;  // list-view column of each engine column
    double tamano_ = 10;
};

// Prints a list view as a report with preview. The list view's columns from the left (`numColumnas`, 0 all), the
// TOP 10 block when `imprimirTop10` and a classification with its entries are given.
bool ImprimirListView(const QString &titulo, int tipoClasificacion, bool imprimirTop10,
                      const TListaInscripciones *inscripciones, const TListaClasificacion *clasificacion,
                      int numColumnas, const TVistaLista &listaVista, const QString &vueltaRapida,
                      const QString &primeraPosicion, const QString &subtitulo2, const QString &textoDerecha,
                      const QString &cabecera2, const QString &subtitulo1, const TEntornoListados &entorno);

}  // namespace manager
