#pragma once

// The championship's web folder: the frame pages, the title page, the results tree of its races, the standings page
// and championship.json for the results web service. Nothing here uploads them.

#include <QList>
#include <QString>
#include <QStringList>

namespace manager {

class TCampeonato;
class TClasificacionCampeonato;
class TDatos;
struct TPruebaLista;

// The pages shipped with the program that the data folder keeps for every championship: copied there when
// missing, never over a file the club edited.
const QStringList &FicherosWebDatos();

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
    // clasificacion.html from the standings; folders are created as needed. With a fingerprint, the file is left as
    // it is when the page is the one that fingerprint stands for and the file is there, and the fingerprint follows
    // what was written. True when the file was written. Throws platform::FileError.
    bool GenerarClasificacionHTML(const TClasificacionCampeonato &clasificacion, const QString &tituloPrograma,
                                  size_t *huella = nullptr);
    // championship.json; before the standings were computed (null) its drivers and classification are empty.
    // False, with nothing written, without the class folder. Throws platform::FileError.
    bool ExportarJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                      const TClasificacionCampeonato *clasificacion);

    // The texts of the files, for the writers above.
    QStringList LineasTitulo(const QStringList &plantilla) const;
    QStringList LineasCarreras(const QList<TPruebaLista> &pruebas) const;
    QStringList LineasClasificacionHTML(const TClasificacionCampeonato &clasificacion, const QString &tituloPrograma) const;
    QString TextoClasificacionHTML(const TClasificacionCampeonato &clasificacion, const QString &tituloPrograma) const;
    // A hash of every value TextoClasificacionHTML makes the page of, found without making the page.
    size_t HuellaClasificacionHTML(const TClasificacionCampeonato &clasificacion, const QString &tituloPrograma) const;
    QString TextoJSON(const QString &clase, const QList<TPruebaLista> &pruebas,
                      const TClasificacionCampeonato *clasificacion) const;

private:
    void CopiarFicheroWeb(const QString &nombre) const;
    void GenerarTitulo() const;

    TDatos &datos_;
    const TCampeonato &campeonato_;
};

}  // namespace manager
