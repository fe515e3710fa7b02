#pragma once

// The driver's history report: a writer of titled, coloured lines on a rich-text document.

#include <QDate>
#include <QString>

class QTextDocument;

namespace manager {

class TInformePiloto {
public:
    // The race column is never narrower than this, so that a short history keeps the usual look.
    static constexpr int kAnchoPruebaMinimo = 15;

    // Writes on the document, which is cleared first. The document belongs to the caller.
    explicit TInformePiloto(QTextDocument &documento);
    virtual ~TInformePiloto() = default;
    TInformePiloto(const TInformePiloto &) = delete;
    TInformePiloto &operator=(const TInformePiloto &) = delete;

    // A bold black line and a blank line.
    virtual void Titulo(const QString &texto);
    virtual void Linea(const QString &texto);
    virtual void LineaEnBlanco();
    // The width of the race column from here on, in character cells: the widest race name of the report, so that
    // none is cut. Called before the first heading.
    virtual void AnchoPrueba(int celdas);
    // A bold heading (red when highlighted, else navy), a blank line, the column header and a rule of "=".
    virtual void Cabecera(bool resaltar, const QString &texto);
    // One race: name, date, position and points (red when highlighted, else navy).
    virtual void LineaCarrera(bool resaltar, const QString &prueba, int puntos, int posicion, const QDate &fecha);

    // The column header, its rule and a race line as plain text for a race column of `anchoPrueba` cells: the race
    // padded to it, never cut; the date as every window of the language shows it (TextoFecha); the position with at
    // least three digits and the points with the locale's thousands separator. Columns are counted in the cells of
    // a fixed-pitch font, where a Chinese or Japanese character takes two.
    static QString TextoCabeceraColumnas(int anchoPrueba = kAnchoPruebaMinimo);
    static QString TextoRegla(int anchoPrueba = kAnchoPruebaMinimo);
    static QString TextoLineaCarrera(const QString &prueba, int puntos, int posicion, const QDate &fecha,
                                     int anchoPrueba = kAnchoPruebaMinimo);
    // The cells the text takes in a fixed-pitch font: two for a wide (East Asian) character, one for any other.
    static int Celdas(const QString &texto);

protected:
    TInformePiloto() = default;  // a writer that keeps no document (tests record the calls)

private:
    void Escribir(const QString &texto, bool negrita, int rgb, bool fija);

    QTextDocument *documento_ = nullptr;
    bool vacio_ = true;
    int anchoPrueba_ = kAnchoPruebaMinimo;
};

}  // namespace manager
