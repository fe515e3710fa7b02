#pragma once

// A diploma layout: a background picture with text fields placed on it, each showing one value of a classified
// driver in its own font and colour, and its ".kdp" file.

#include "VclColor.h"

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace manager {

// What a field shows.
enum TipoCampoDiploma {
    CampoVacio = 0,  // never made by the windows; skipped when read
    CampoCampeonato = 1,
    CampoClase = 2,
    CampoGrupo = 3,
    CampoPrueba = 4,
    CampoPiloto = 5,
    CampoPosicion = 6,
    CampoPosicionGrupo = 7,
};

enum class TPitchFuente { Defecto, Fija, Variable };

// A field's font as the file keeps it.
struct TFuenteDiploma {
    static constexpr int DEFAULT_CHARSET = 1;

    int charset = DEFAULT_CHARSET;
    platform::TColor color = platform::clWindowText;
    int height = -11;  // negative: character height in pixels at 96 dpi
    QString name = NombrePorDefecto();
    TPitchFuente pitch = TPitchFuente::Defecto;
    bool negrita = false;
    bool cursiva = false;
    bool subrayada = false;
    bool tachada = false;

    static QString NombrePorDefecto();
    // Points and pixels at 96 dpi.
    static int AlturaDePuntos(int puntos);
    int Puntos() const;
    QFont AFont() const;
    static TFuenteDiploma DeFont(const QFont &font, platform::TColor color);
    bool operator==(const TFuenteDiploma &) const = default;
};

// A field: its kind, its font and its place in background pixels.
struct TLayerData {
    int Tipo = CampoVacio;
    TFuenteDiploma Font;
};

struct TCampoDiploma {
    TLayerData datos;
    QRectF lugar;  // background pixels
};

// The values of one classified driver.
struct TDatosDiploma {
    QString campeonato;
    QString clase;
    QString prueba;
    QString grupo;
    QString piloto;
    int posicion = 0;
    int posicionGrupo = 0;
    bool descalificado = false;  // both places carry the mark the classification shows
};

// What a field shows: the value with data, the placeholder without; kind 0 and unknown kinds: empty.
QString TextoCampoDiploma(int tipo, const TDatosDiploma *datos);

struct TLayoutDiploma {
    QList<TCampoDiploma> campos;
    QImage fondo;

    // A new layout: no fields, a white 640 x 480 background.
    static TLayoutDiploma Nuevo();
};

// The ".kdp" bytes: the field count, each field's place and properties, the background as a PNG (files of older
// versions hold a 32-bit BMP there, and are read as well).
QByteArray EscribirKdp(const TLayoutDiploma &layout);
// Reads into the layout, field by field; throws platform::Exception on a damaged or truncated file, leaving the
// fields read so far in the layout.
void LeerKdp(const QByteArray &bytes, TLayoutDiploma &layout);
void GuardarKdp(const QString &fichero, const TLayoutDiploma &layout);
TLayoutDiploma AbrirKdp(const QString &fichero);

inline constexpr char FirmaPng[] = "\x89PNG\r\n\x1a\n";
QByteArray PngDe(const QImage &imagen);
// A 32-bit bottom-up Windows bitmap file of the picture.
QByteArray BmpDe32Bits(const QImage &imagen);

// How wide a field's text may run, in background pixels: past the field's right edge up to as far from the
// background's right edge as the field starts from its left one, so that a value stays inside a frame drawn around
// the picture. 0 (no limit) without a background width.
double AnchoCampoDiploma(const QRectF &lugar, double anchoFondo);
// One field's text in its font (every style) and colour with its top-left corner at `esquina`; a long text runs
// past the field's right edge, and one wider than `anchoMaximo` (above 0) is drawn in smaller letters until it
// fits, whole. The screen, the print and the pictures all draw fields through here.
void DibujarCampoDiploma(QPainter &p, const TFuenteDiploma &fuente, const QPointF &esquina, const QString &texto,
                         double anchoMaximo = 0);
// The layout in background pixels: the background (white when hidden) and each field's text with the data, or its
// placeholder without.
void DibujarDiploma(QPainter &p, const TLayoutDiploma &layout, const TDatosDiploma *datos, bool ocultarFondo = false);
// The picture as printed, at the background's size.
QImage PintarDiploma(const TLayoutDiploma &layout, const TDatosDiploma *datos, bool ocultarFondo = false);

// The largest rectangle with the source's proportions that fits the target, centred on the other side.
QRect AjustarRectangulo(const QSize &fuente, const QRect &destino);

}  // namespace manager
