#pragma once

// The championship's web folder: the frame pages, the title page, the results tree of its races, the standings page
// and championship.json for the results web service. Nothing here uploads them.

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

namespace manager {

class TCampeonato;
class TClasificacionCampeonato;
class TDatos;
struct TPruebaLista;

// The pages shipped with the program that the data folder keeps for every championship: copied there when
// missing, never over a file the club edited.
const QStringList &FicherosWebDatos();

// Everything the standings page is made of, copied from the computed standings (the texts are shared, not copied),
// so that the page can be made on another thread while the window computes the standings again.
// The standings' note on the results a driver's total leaves out, worded for their number.
QString NotaDescartes(int descartes);

struct TPaginaClasificacion {
    QString idioma;      // of the page's words, for its "lang"
    QString titulo;      // the program's
    QString campeonato;  // the championship's full name
    QString nota, grupo, pos, piloto;  // headings in the language of the moment
    QString desempate;                 // the rule of equal totals, under the table
    bool grupos = false;
    int descartes = 0;
    int primeraCelda = 0;
    int numCeldas = 0;
    QStringList columnas;
    struct Fila {
        QString titulo, club;
        QStringList textos;
    };
    std::vector<Fila> filas;
    std::vector<bool> descartadas;  // filas x numCeldas: the cells shown in red
    bool Descartada(size_t fila, int celda) const { return descartadas[fila * size_t(numCeldas) + size_t(celda)]; }
};

// Everything championship.json is made of, copied from the standings and the race list (texts shared, not
// copied), so that the file can be made on another thread while the window computes the standings again.
struct TDatosJSON {
    int campeonatoId = 0;
    QString nombre, clase;
    int totalRaces = 0;
    struct Carrera {
        QString id, nombre;
    };
    std::vector<Carrera> carreras;
    struct Celda {
        int posicion = 0, puntos = 0;
        bool valida = true;
    };
    struct Piloto {
        int id = 0;
        QString nombre, alias, club;
        int total = 0, contadas = 0;
        size_t celdas = 0;  // its cells follow the previous driver's in `celdas`
    };
    std::vector<Piloto> pilotos;
    std::vector<Celda> celdas;
};

class TWebCampeonato {
public:
    // Address of the link line of the standings page.
    static inline const QString DireccionWeb = QStringLiteral("https://kolvar.example.org/");

    TWebCampeonato(TDatos &datos, const TCampeonato &campeonato) : datos_(datos), campeonato_(campeonato) {}

    // data folder / class / championship name; empty when those names cannot name a folder there.
    QString CarpetaCampeonato() const;
    // The web files are written only once the class has its folder in the data folder.
    bool HayCarpetaClase() const;

    // index.html and carreras.html (copied unless already there), titulo.html and carreras.js for the races of the
    // list. False, with nothing written, without the class folder. Throws platform::FileError when carreras.js
    // cannot be written.
    bool GenerarWeb(const QList<TPruebaLista> &pruebas);
    // Where clasificacion.html goes; empty when the championship's names cannot name a folder.
    QString FicheroClasificacionHTML() const;
    // championship.json; before the standings were computed (null) its drivers and classification are empty.
    // False, with nothing written, without the class folder. Throws platform::FileError.
    bool ExportarJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                      const TClasificacionCampeonato *clasificacion);

    // The texts of the files, for the writers above.
    QStringList LineasTitulo(const QStringList &plantilla) const;
    QStringList LineasCarreras(const QList<TPruebaLista> &pruebas) const;
    QStringList LineasClasificacionHTML(const TClasificacionCampeonato &clasificacion, const QString &tituloPrograma) const;
    TPaginaClasificacion PaginaClasificacion(const TClasificacionCampeonato &clasificacion, const QString &tituloPrograma) const;
    // These two read nothing but the page's values: any thread may call them.
    static QString TextoClasificacionHTML(const TPaginaClasificacion &pagina);
    // A hash of every value the page is made of, found without making the page.
    static size_t HuellaClasificacionHTML(const TPaginaClasificacion &pagina);
    QString TextoJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                      const TClasificacionCampeonato *clasificacion) const;
    // Where championship.json goes; empty when the championship's names cannot name a folder.
    QString FicheroJSON() const;
    TDatosJSON DatosJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                         const TClasificacionCampeonato *clasificacion) const;
    // These two read nothing but the file's values: any thread may call them. GrabarJSON throws platform::FileError.
    static QString TextoJSON(const TDatosJSON &datos);
    static void GrabarJSON(const QString &fichero, const TDatosJSON &datos);

private:
    void CopiarFicheroWeb(const QString &nombre) const;
    void GenerarTitulo() const;

    TDatos &datos_;
    const TCampeonato &campeonato_;
};

}  // namespace manager
