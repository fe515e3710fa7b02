// The driver's history report writer.

#include "uInformePiloto.h"

#include "Translate.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

namespace manager {

namespace {
constexpr int kNegro = 0x000000;
constexpr int kRojo = 0xFF0000;
constexpr int kAzulMarino = 0x000080;
constexpr int kAnchoPrueba = 40;
constexpr int kAnchoFecha = 10;
constexpr int kAnchoPosicion = 5;
constexpr int kAnchoPuntos = 7;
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
    return platform::Translate("Prueba").leftJustified(kAnchoPrueba) + QLatin1Char(' ') +
           platform::Translate("Fecha").leftJustified(kAnchoFecha) + QLatin1Char(' ') +
           platform::Translate("Pos.").rightJustified(kAnchoPosicion) + QLatin1Char(' ') +
           platform::Translate("Puntos").rightJustified(kAnchoPuntos);
}

QString TInformePiloto::TextoLineaCarrera(const QString &prueba, int puntos, int posicion, const QDate &fecha)
{
    return prueba.left(kAnchoPrueba).leftJustified(kAnchoPrueba) + QLatin1Char(' ') +
           fecha.toString(QStringLiteral("dd/MM/yyyy")).leftJustified(kAnchoFecha) + QLatin1Char(' ') +
           QString::number(posicion).rightJustified(kAnchoPosicion) + QLatin1Char(' ') +
           QString::number(puntos).rightJustified(kAnchoPuntos);
}

void TInformePiloto::Cabecera(bool resaltar, const QString &texto)
{
    const int color = resaltar ? kRojo : kAzulMarino;
    Escribir(texto, true, color, false);
    LineaEnBlanco();
    const QString columnas = TextoCabeceraColumnas();
    Escribir(columnas, true, color, true);
    Escribir(QString(columnas.size(), QLatin1Char('=')), false, color, true);
}

void TInformePiloto::LineaCarrera(bool resaltar, const QString &prueba, int puntos, int posicion, const QDate &fecha)
{
    Escribir(TextoLineaCarrera(prueba, puntos, posicion, fecha), false, resaltar ? kRojo : kAzulMarino, true);
}

}  // namespace manager
