#pragma once

// The driver's history report: a writer of titled, coloured lines on a rich-text document.

#include <QDate>
#include <QString>

class QTextDocument;

namespace manager {

class TInformePiloto {
public:
    // Writes on the document, which is cleared first. The document belongs to the caller.
    explicit TInformePiloto(QTextDocument &documento);
    virtual ~TInformePiloto() = default;
    TInformePiloto(const TInformePiloto &) = delete;
    TInformePiloto &operator=(const TInformePiloto &) = delete;

    // A bold black line and a blank line.
    virtual void Titulo(const QString &texto);
    virtual void Linea(const QString &texto);
    virtual void LineaEnBlanco();
    // A bold heading (red when highlighted, else navy), a blank line, the column header and a rule of "=".
    virtual void Cabecera(bool resaltar, const QString &texto);
    // One race: name, date, position and points (red when highlighted, else navy).
    virtual void LineaCarrera(bool resaltar, const QString &prueba, int puntos, int posicion, const QDate &fecha);

    // The column header, its rule and a race line as plain text: the race cut or padded to 15 characters, the date
    // in the user's short date format, the position with at least three digits and the points with the locale's thousands separator.
    static QString TextoCabeceraColumnas();
    static QString TextoRegla();
    static QString TextoLineaCarrera(const QString &prueba, int puntos, int posicion, const QDate &fecha);

protected:
    TInformePiloto() = default;  // a writer that keeps no document (tests record the calls)

private:
    void Escribir(const QString &texto, bool negrita, int rgb, bool fija);

    QTextDocument *documento_ = nullptr;
    bool vacio_ = true;
};

}  // namespace manager
