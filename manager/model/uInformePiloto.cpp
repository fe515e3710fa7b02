// The driver's history report writer.

#include "uInformePiloto.h"

#include "Translate.h"
#include "uFormatW.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

namespace manager {

namespace {
constexpr int kNegro = 0x000000;
constexpr int kRojo = 0xFF0000;
constexpr int kAzulMarino = 0x000080;
// Four blanks, then race (15), date (10), position and points, one blank between.
const QString kFormatoCabecera = QStringLiteral("    %-15.15s %-10.10s %s %s");
const QString kFormatoCarrera = QStringLiteral("    %-15.15s %-10.10s %.3d %.0n");
}  // namespace

TInformePiloto::TInformePiloto(QTextDocument &documento) : documento_(&documento) { documento_->clear(); }

void TInformePiloto::Escribir(const QString &texto, bool negrita, int rgb, bool fija)
{
    if (!documento_)
        return;
    QTextCursor cursor(documento_);
    cursor.movePosition(QTextCursor::End);
    if (!vacio_)
        cursor.insertBlock();
    vacio_ = false;
    QTextCharFormat formato;
    formato.setFontWeight(negrita ? QFont::Bold : QFont::Normal);
    formato.setForeground(QColor::fromRgb(QRgb(rgb)));
    if (fija) {
        formato.setFontFixedPitch(true);
        formato.setFontFamilies({QStringLiteral("monospace")});
    }
    cursor.insertText(texto, formato);
}

void TInformePiloto::Titulo(const QString &texto)
{
    Escribir(texto, true, kNegro, false);
    LineaEnBlanco();
}

void TInformePiloto::Linea(const QString &texto) { Escribir(texto, false, kNegro, false); }

void TInformePiloto::LineaEnBlanco() { Escribir(QString(), false, kNegro, false); }

QString TInformePiloto::TextoCabeceraColumnas()
{
    return FormatW(kFormatoCabecera, {platform::Translate("RACE"), platform::Translate("DATE"), platform::Translate("POS"),
                                      platform::Translate("POINTS")});
}

QString TInformePiloto::TextoRegla() { return QStringLiteral("    ") + QString(15 + 11 + 4 + 7, QLatin1Char('=')); }

QString TInformePiloto::TextoLineaCarrera(const QString &prueba, int puntos, int posicion, const QDate &fecha)
{
    // The column holds ten characters: a fixed day/month/year, whatever the language's own date looks like.
    return FormatW(kFormatoCarrera, {prueba, fecha.toString(QStringLiteral("dd/MM/yyyy")), posicion, double(puntos)});
}

void TInformePiloto::Cabecera(bool resaltar, const QString &texto)
{
    const int color = resaltar ? kRojo : kAzulMarino;
    Escribir(texto, true, color, false);
    LineaEnBlanco();
    Escribir(TextoCabeceraColumnas(), false, color, true);
    Escribir(TextoRegla(), false, color, true);
}

void TInformePiloto::LineaCarrera(bool resaltar, const QString &prueba, int puntos, int posicion, const QDate &fecha)
{
    Escribir(TextoLineaCarrera(prueba, puntos, posicion, fecha), false, resaltar ? kRojo : kAzulMarino, true);
}

}  // namespace manager
