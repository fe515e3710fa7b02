#pragma once

#include <QSqlDatabase>
#include <QString>

namespace timing {

// One row of CIRCUITO in memory, with its loading and saving. Saving keeps the layout file (a design, a track
// simulator file with its picture, or a picture) in the data folder's "Layouts/<id>/" folder, so that each circuit
// keeps its own copy whatever other circuits' files are called.
class TCircuito {
public:
    static inline const QString CarpetaTrazados = QStringLiteral("Layouts");

    // `carpetaDatos`: the data folder that holds the layouts folder.
    TCircuito(QSqlDatabase db, QString carpetaDatos);

    int id = 0;  // below 1 (or null in the table): not stored
    QString Nombre;
    QString Autor;
    double Longitud = 0;        // metres
    double Fecha = 0;           // days; set when the circuit is first stored
    double MinTiempoVuelta = 0;  // days
    QString FicheroOrigen;      // the layout file as stored
    QString Comentarios;
    QString PilotoMejorTiempo;
    double MejorTiempo = 0;  // days

    // Loads row `id`; with no such row (or an id below 1) the fields keep their values and the result is false.
    // Database errors throw.
    bool Cargar();
    // Empties the fields and loads circuit `id`; false when there is none.
    bool Cargar(int idCircuito);
    // "mm:ss.t"; minutes or seconds of 60 and more, or a text that is not such a time, throw and leave the value.
    void AsignarTiempoMinimoTexto(const QString &texto);
    // Inserts the row (taking its id and today's date) or updates it, then copies the layout into its folder.
    // A failed copy throws after the row is stored: the source field then keeps the file it had.
    void Guardar();

    // What the replay and the options read of a circuit: the layout file as an absolute path (empty for none),
    // whether it is a track simulator file, and the length in metres.
    QString RutaTrazado() const;
    bool EsSimulador() const;
    static bool EsSimulador(const QString &fichero);
    QString CarpetaTrazadosCircuito() const;

private:
    void CopiarTrazado();
    bool EnCarpetaTrazados(const QString &ruta) const;

    QSqlDatabase db_;
    QString carpetaDatos_;
};

// Minimum lap text of the circuit forms: "mm:ss.t" (tenths cut, never rounded).
QString TextoTiempoMinimo(double dias);

}  // namespace timing
