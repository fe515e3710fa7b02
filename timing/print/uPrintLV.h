#pragma once

// The printed classification: title block with the results-link QR code, the classification table with the
// columns chosen for printing, the lap grid in blocks of 14 drivers and the Top 10, through the print engine.

#include "InformeLista.h"
#include "TMWPrintObject.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace timing {

class TCoche;
class TVueltaCorredor;

// The car list as the window shows it: columns in their shown order, the texts of each row by column id, and
// the car of each row.
struct TColumnaLV {
    int id = 0;
    QString titulo;
    int ancho = 0;  // pixels on screen; 0 for a hidden column
    Qt::Alignment alineacion = Qt::AlignLeft;
};
struct TListaImpresion {
    QList<TColumnaLV> columnas;
    QList<QStringList> textos;  // per row, the text of each column id
    QList<const TCoche *> coches;
};

// The lap grid: column 0 holds lap numbers, every other column one car (null: a column with no car); rows from
// lap 1, each with one cell per column.
struct TCeldaRejilla {
    QString texto;
    const TVueltaCorredor *vuelta = nullptr;
};
struct TRejillaImpresion {
    QStringList cabeceras;
    QList<const TCoche *> coches;
    QList<QList<TCeldaRejilla>> filas;
};

// The printing settings the report reads.
struct TOpcionesInforme {
    std::function<bool(int)> columnaImpresion;  // TFrmOpciones.ColumnaImpresion
    QString tamanoLetra = QStringLiteral("10");
    QString tamanoLetraVueltas = QStringLiteral("10");
    bool top10 = true;
    QString logo;  // file, already resolved; empty: no logo
};
// From the current settings.
TOpcionesInforme OpcionesInformeActuales();
// TFrmOpciones.ColumnaImpresion over the current settings.
bool ColumnaImpresion(int columna);

// A line of the title block: a driver's name and what is said of it ("12V / 05:00.000"). Empty: no line.
struct TDatoTitulo {
    QString nombre, valor;
    bool Vacio() const { return nombre.trimmed().isEmpty() && valor.trimmed().isEmpty(); }
};

struct TDatosInforme {
    QString titulo, subtitulo1, subtitulo2;
    const TListaImpresion *lista = nullptr;
    const TRejillaImpresion *rejillaVueltas = nullptr;
    TDatoTitulo lider, vueltaRapida;
    bool leMans = false;
    QList<const TCoche *> top;
    QString textoQR;
    QString prefijo;
    QString version;  // first header line
};

class TPrintLV {
public:
    TPrintLV(const TDatosInforme &datos, TOpcionesInforme opciones);

    // Lays out the whole report. False when it stopped at an error (Error() says which); the pages made up to
    // then, with the error's text, stay.
    bool Imprimir();
    const QString &Error() const { return error_; }
    platform::TMWPrintObject &Motor() { return motor_; }

    // The QR picture's width in pixels.
    int ImprimirQR(const QString &texto, double x, double y);
    bool ColumnaImprimible(const TColumnaLV &columna) const;

    // The page's right edge and bottom in millimetres.
    static constexpr double Derecha = 195;
    static constexpr double Abajo = 280;

private:
    void PrepararPagina();
    void ImprimirTabla();
    void ImprimirVueltas();
    void ImprimirTop10();
    void ImprimirCabeceraColumnas();
    // Before a row: a new page when fewer than `lineas` lines are left. True when the row is not on the page
    // of the last column headers, which are then printed again.
    bool SaltoPagina(int lineas);
    void CabeceraVueltas();
    // Widths (mm) of the table's printable columns; sets the table's font.
    QList<double> AnchosTabla(const QList<TColumnaLV> &columnas, const TListaImpresion &lista, double total);
    void Recuadro(double x, double ancho, const QString &texto, Qt::Alignment alineacion);
    // The zebra rows under the current columns' heads.
    platform::FilasInforme Filas();

    TDatosInforme d_;
    TOpcionesInforme o_;
    platform::TMWPrintObject motor_;
    QString error_;
    double inicioTabla_ = 15;
    double espacio_ = 3;
    int modo_ = 0;
    int paginaCabecera_ = 0;  // page on which the column headers were printed last
    // Printed columns of the current mode: x, width and caption.
    struct ColumnaImpresa {
        double x, ancho;
        QString titulo;
        Qt::Alignment alineacion;
        int indice;  // list column id, or grid column
    };
    QList<ColumnaImpresa> impresas_;
    double tamanoTabla_ = 10, tamanoVueltas_ = 10;
};

// Where a report goes.
struct TDestinoImpresion {
    enum Tipo { Impresora, Pdf } tipo = Impresora;
    QString impresora;  // printer name (Impresora)
    QString fichero;    // output file (Pdf)
};

// The printer the settings choose: the "PDF file" entry, an installed printer named by the setting, or with an
// empty setting the system's default printer, else the PDF file. Nothing when the named printer is not installed.
std::optional<TDestinoImpresion> ElegirImpresora(const QString &configurada, const QStringList &instaladas,
                                                 const QString &porDefecto);

// The report object of the last print; kept until the next one.
inline std::unique_ptr<TPrintLV> PrintLV;

// Lays the report out and sends it to `destino`, or shows the preview when `vistaPrevia` is set. False when
// nothing was printed; `error` then says why (the layout's error still prints what it made).
bool ImprimirLista(const TDatosInforme &datos, const TOpcionesInforme &opciones, const TDestinoImpresion &destino,
                   bool vistaPrevia, QWidget *padre, QString *error = nullptr);

}  // namespace timing
