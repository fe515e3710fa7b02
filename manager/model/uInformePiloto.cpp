// The driver's history report writer.

#include "uInformePiloto.h"

#include "Translate.h"
#include "uDatosUtil.h"
#include "uFormatW.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace manager {

namespace {
constexpr int kNegro = 0x000000;
constexpr int kRojo = 0xFF0000;
constexpr int kAzulMarino = 0x000080;

bool Ancho(char32_t c)
{
    // East Asian wide and full-width ranges: what a fixed-pitch font draws two cells wide.
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The text followed by blanks up to `celdas` cells; a longer text stays whole.
QString Rellenar(const QString &texto, int celdas)
{
    return texto + QString(std::max(0, celdas - TInformePiloto::Celdas(texto)), QLatin1Char(' '));
}

// The date column: as wide as its heading and as the language's dates.
int AnchoFecha()
{
    return std::max({10, TInformePiloto::Celdas(platform::Translate("DATE")), TInformePiloto::Celdas(TextoFecha(QDate(2000, 12, 28)))});
}

const QString kSangria = QStringLiteral("    ");
}  // namespace

TInformePiloto::TInformePiloto(QTextDocument &documento) : documento_(&documento) { documento_->clear(); }

int TInformePiloto::Celdas(const QString &texto)
{
    int n = 0;
    for (const char32_t c : texto.toUcs4())
        n += Ancho(c) ? 2 : 1;
    return n;
}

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
        // A CJK fixed-pitch font first where there is one: its wide characters take exactly two cells, so the
        // columns of a Chinese or Japanese name stay in line.
        const bool chino = platform::CurrentLanguage().startsWith(QStringLiteral("zh"));
        formato.setFontFamilies({chino ? QStringLiteral("Noto Sans Mono CJK SC") : QStringLiteral("Noto Sans Mono CJK JP"),
                                 QStringLiteral("monospace")});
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

void TInformePiloto::AnchoPrueba(int celdas) { anchoPrueba_ = std::max(celdas, kAnchoPruebaMinimo); }

QString TInformePiloto::TextoCabeceraColumnas(int anchoPrueba)
{
    return kSangria + Rellenar(platform::Translate("RACE"), anchoPrueba) + QLatin1Char(' ') +
           Rellenar(platform::Translate("DATE"), AnchoFecha()) + QLatin1Char(' ') + platform::Translate("POS") +
           QLatin1Char(' ') + platform::Translate("POINTS");
}

QString TInformePiloto::TextoRegla(int anchoPrueba)
{
    // Under the header's columns, at least to the end of a three-digit position and a six-character total.
    const int celdas = std::max(Celdas(TextoCabeceraColumnas(anchoPrueba)) - int(kSangria.size()),
                                anchoPrueba + 1 + AnchoFecha() + 1 + 4 + 6);
    return kSangria + QString(celdas, QLatin1Char('='));
}

QString TInformePiloto::TextoLineaCarrera(const QString &prueba, int puntos, int posicion, const QDate &fecha, int anchoPrueba)
{
    return kSangria + Rellenar(prueba, anchoPrueba) + QLatin1Char(' ') + Rellenar(TextoFecha(fecha), AnchoFecha()) +
           QLatin1Char(' ') + FormatW(QStringLiteral("%.3d %.0n"), {posicion, double(puntos)});
}

void TInformePiloto::Cabecera(bool resaltar, const QString &texto)
{
    const int color = resaltar ? kRojo : kAzulMarino;
    Escribir(texto, true, color, false);
    LineaEnBlanco();
    Escribir(TextoCabeceraColumnas(anchoPrueba_), false, color, true);
    Escribir(TextoRegla(anchoPrueba_), false, color, true);
}

void TInformePiloto::LineaCarrera(bool resaltar, const QString &prueba, int puntos, int posicion, const QDate &fecha)
{
    Escribir(TextoLineaCarrera(prueba, puntos, posicion, fecha, anchoPrueba_), false, resaltar ? kRojo : kAzulMarino, true);
}

}  // namespace manager
