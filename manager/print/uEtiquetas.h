#pragma once

// Sticky number labels for the cars: 30 x 30 mm squares on a 33 mm grid from 10 mm margins of an A4 sheet, six to
// a row and eight rows to a page, each with the car's number, its heat or final, the circuit and the driver.

#include "SqlQuery.h"
#include "TMWPrintObject.h"

#include <QString>

class QWidget;

namespace manager {

class TDatos;
class TSalidaListados;

// What one label shows.
struct TTextoEtiqueta {
    QString manga;   // letter code of the heat or final
    QString numero;  // by the numbering: race number, number in the heat, or licence
    QString nombre;  // nick, else name
    int dorsal = 0;  // race number, shown before a final's name
};

class TEtiquetas {
public:
    static constexpr double Lado = 30, Paso = 33, Margen = 10, AnchoTexto = 28;
    static constexpr int Columnas = int((platform::TMWPrintObject::AnchoPapel - 2 * Margen) / Paso) + 1;
    static constexpr int Filas = int((platform::TMWPrintObject::AltoPapel - 2 * Margen) / Paso);

    // Jobs open in the preview window, from which the user prints.
    explicit TEtiquetas(TDatos &datos) : datos_(datos) { motor_.SetPreview(true); }

    QString Circuito;
    TSalidaListados *Salidas = nullptr;  // none: TSalidaListados::PorDefecto
    QWidget *Padre = nullptr;

    platform::TMWPrintObject &Motor() { return motor_; }

    // The labels of the query's rows (fields manga, dorsal, numero, licencia, nick, nombre), in its order. Stage
    // type 1 prints final labels. Numbering 0: race number, 1: number in the heat or final, 2: licence. False when
    // the job did not start or was not printed; a failing query raises platform::Exception.
    bool ImprimirEtiquetas(int tipoEtapa, const platform::SqlStatement &sql, int numeracion);
    // One label at row r and column c of the page.
    void DibujarEtiqueta(int fila, int columna, const TTextoEtiqueta &texto, bool final);
    // The text cut at its end until it is at most AnchoTexto mm wide in the current font, centred in `ancho`.
    void TextoEtiqueta(const QString &texto, double ancho, double arriba, double izquierda);
    // What TextoEtiqueta prints of a text.
    QString Recortar(const QString &texto) const;

private:
    TDatos &datos_;
    platform::TMWPrintObject motor_;
};

}  // namespace manager
