/*
 * Reads, writes and paints diploma layouts: a background picture with text fields placed on it. In
 * the file, a little-endian count comes first, then for each field its four edges and a small
 * component stream with its font, and then the picture up to the end. Escritor and Lector are
 * mirror images, as are EscribirLayerData and LeerLayerData, so a change to one side needs the
 * same change on the other. Bad content ends in an exception raised by Danado. For painting,
 * TextoCampoDiploma supplies each field's text, and DibujarDiploma sets it over the background,
 * measured in pixels of that picture.
 */
#include "uDiplomaLayout.h"

#include "Exception.h"
#include "Translate.h"
#include "uResultadoCarrera.h"

#include <QBuffer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace manager {

namespace {

using platform::TColor;

// Value types of the component stream.
enum : quint8 { vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaString = 6, vaIdent = 7, vaSet = 11 };

// One name and its number, searched in both directions by NombreCharset and ValorCharset.
struct Nombre {
    const char *texto;
    int valor;
};

// No name or number appears twice, so a character set written by name is read back as the same
// number.
constexpr Nombre kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},      {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},   {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},   {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// The file keeps a system colour as 0x80000000 + index.
constexpr quint32 kSistemaFichero = 0x80000000u;

// Being noreturn, it can end functions that must return a value, such as ValorCharset, without a
// dummy return after it.
[[noreturn]] void Danado(const QString &detalle)
{
    throw platform::Exception(platform::Translate("El fichero de diploma está dañado") + QStringLiteral(": ") + detalle);
}

// A cursor over the bytes of a layout. Each read first asks Necesita for its bytes, so a short
// file ends in an exception and not in a read past the end. The bytes are held by reference and
// must outlive the reader.
class Lector {
public:
    explicit Lector(const QByteArray &b) : b_(b) {}

    qsizetype Posicion() const { return pos_; }
    qsizetype Quedan() const { return b_.size() - pos_; }
    void Necesita(qsizetype n) const
    {
        // Compares with what is left instead of adding n to the position, which could overflow. A
        // negative length is refused as well.
        if (n < 0 || Quedan() < n)
            Danado(QStringLiteral("truncated at byte %1").arg(pos_));
    }
    quint8 Byte()
    {
        Necesita(1);
        return quint8(b_[pos_++]);
    }
    qint32 Int32()
    {
        Necesita(4);
        const qint32 v = qFromLittleEndian<qint32>(b_.constData() + pos_);
        pos_ += 4;
        return v;
    }
    QByteArray Bytes(qsizetype n)
    {
        Necesita(n);
        const QByteArray r = b_.mid(pos_, n);
        pos_ += n;
        return r;
    }
    // A short string: one byte of length, then up to 255 characters. Length 0 gives an empty text,
    // which also closes the lists of properties and of set members.
    QByteArray Corta() { return Bytes(Byte()); }
    QByteArray Resto() { return Bytes(Quedan()); }

    // An integer of any width.
    qint64 Entero(quint8 tipo)
    {
        // Small types are widened with their sign: the byte 0xF4 comes back as -12, which font
        // heights rely on, being negative.
        switch (tipo) {
        case vaInt8: return qint8(Byte());
        case vaInt16: {
            Necesita(2);
            const qint16 v = qFromLittleEndian<qint16>(b_.constData() + pos_);
            pos_ += 2;
            return v;
        }
        case vaInt32: return Int32();
        default: Danado(QStringLiteral("value type %1 where a number was expected").arg(tipo));
        }
    }
    // Skips a value whose property is not ours.
    void Saltar(quint8 tipo)
    {
        // Has to consume exactly the bytes of the value, or the next property name would be read
        // from the middle of this one. A type of unknown length cannot be skipped, so it is
        // refused.
        switch (tipo) {
        case vaInt8: case vaInt16: case vaInt32: Entero(tipo); return;
        case vaString: case vaIdent: Corta(); return;
        case vaSet:
            // A set has no count: its members follow one another until an empty string.
            while (!Corta().isEmpty()) {
            }
            return;
        // These values are told by the type byte alone; nothing follows to be skipped.
        case 8: case 9: case 1: case 0x0D: return;  // false, true, nil, null
        default: Danado(QStringLiteral("unknown value type %1").arg(tipo));
        }
    }

private:
    const QByteArray &b_;
    qsizetype pos_ = 0;
};

// Collects the bytes of a file in the forms that Lector reads back.
class Escritor {
public:
    void Byte(quint8 v) { b_.append(char(v)); }
    void Int32(qint32 v)
    {
        char c[4];
        qToLittleEndian(v, c);
        b_.append(c, 4);
    }
    void Corta(const QByteArray &s)
    {
        // The length has to fit in one byte, so longer texts are cut to 255 bytes.
        const QByteArray t = s.left(255);
        Byte(quint8(t.size()));
        b_.append(t);
    }
    // The smallest integer type that holds the value.
    void Entero(qint64 v)
    {
        // Each type byte is followed by 1, 2 or 4 bytes: 96 takes two bytes in all, -200 takes
        // three and 70000 takes five. The last branch keeps 32 bits, so larger values do not
        // survive.
        if (v >= -128 && v <= 127) {
            Byte(vaInt8);
            Byte(quint8(qint8(v)));
        } else if (v >= -32768 && v <= 32767) {
            Byte(vaInt16);
            char c[2];
            qToLittleEndian(qint16(v), c);
            b_.append(c, 2);
        } else {
            Byte(vaInt32);
            Int32(qint32(v));
        }
    }
    void Ident(const QByteArray &s)
    {
        Byte(vaIdent);
        Corta(s);
    }
    void Propiedad(const char *nombre) { Corta(nombre); }
    // Open for writing, so that parts without a length, such as the signature and the picture, can
    // be appended as they are.
    QByteArray &Datos() { return b_; }

private:
    QByteArray b_;
};

QByteArray NombreCharset(int valor)
{
    for (const Nombre &n : kCharsets)
        if (n.valor == valor)
            return n.texto;
    // An empty name tells EscribirLayerData to store the number instead.
    return {};
}

int ValorCharset(const QByteArray &nombre)
{
    // Case does not matter in the name. One that is not in the table makes the file count as
    // damaged, rather than falling back to some other character set.
    for (const Nombre &n : kCharsets)
        if (nombre.compare(n.texto, Qt::CaseInsensitive) == 0)
            return n.valor;
    Danado(QStringLiteral("unknown character set ") + QString::fromLatin1(nombre));
}

TColor ColorDeFichero(qint64 valor)
{
    // A system colour arrives as a negative number, so it is turned into unsigned bits before the
    // test. Index 5 is stored as 0x80000005, read as -2147483643, and gives 5 again here.
    const auto v = quint32(valor);
    if (v & kSistemaFichero)
        return platform::SystemColor(int(v & 0xFF));
    return TColor(v);
}

qint64 ColorAFichero(TColor color)
{
    // The inverse of ColorDeFichero: only the low byte of a system colour is kept as its index,
    // with the top bit set. Other colours go out unchanged.
    if (platform::IsSystemColor(color))
        return qint32(kSistemaFichero | (quint32(color) & 0xFF));
    return color;
}

void EscribirLayerData(Escritor &w, const TLayerData &d)
{
    // The signature goes in raw, without a length byte; the class name and the empty component
    // name after it are short strings. LeerLayerData expects the same three parts in this order.
    w.Datos().append("TPF0");
    w.Corta("TLayerData");
    w.Corta({});
    w.Propiedad("Tipo");
    w.Entero(d.Tipo);
    w.Propiedad("Font.Charset");
    // A known character set goes by name, any other by number; the reader tells the two apart by
    // the type byte.
    if (const QByteArray n = NombreCharset(d.Font.charset); !n.isEmpty())
        w.Ident(n);
    else
        w.Entero(d.Font.charset);
    w.Propiedad("Font.Color");
    // A text starting with "$" is a hexadecimal value and not a name, so such a colour is stored
    // as a number.
    if (const QString n = platform::ColorToString(d.Font.color); !n.startsWith(QLatin1Char('$')))
        w.Ident(n.toLatin1());
    else
        w.Entero(ColorAFichero(d.Font.color));
    w.Propiedad("Font.Height");
    w.Entero(d.Font.height);
    w.Propiedad("Font.Name");
    w.Byte(vaString);
    w.Corta(d.Font.name.toLatin1());
    // Left out when it is the default, which the reader assumes for a property that it does not
    // find.
    if (d.Font.pitch != TPitchFuente::Defecto) {
        w.Propiedad("Font.Pitch");
        w.Ident(d.Font.pitch == TPitchFuente::Fija ? "fpFixed" : "fpVariable");
    }
    w.Propiedad("Font.Style");
    // The type byte comes once, then one short string for each style that is on, then an empty one
    // to close the set. It is closed even with no style on, or the reader would take what follows
    // as members.
    w.Byte(vaSet);
    if (d.Font.negrita)
        w.Corta("fsBold");
    if (d.Font.cursiva)
        w.Corta("fsItalic");
    if (d.Font.subrayada)
        w.Corta("fsUnderline");
    if (d.Font.tachada)
        w.Corta("fsStrikeOut");
    w.Corta({});
    w.Byte(0);  // end of properties
    w.Byte(0);  // no children
}

TLayerData LeerLayerData(Lector &r)
{
    // Each record starts from the defaults: a field never inherits what the previous one set.
    TLayerData d;
    // Reading the signature has already moved the position on, so 4 is taken off to report where
    // the component should have begun.
    if (r.Bytes(4) != "TPF0")
        Danado(QStringLiteral("no component at byte %1").arg(r.Posicion() - 4));
    if (r.Corta() != "TLayerData")
        Danado(QStringLiteral("a field of an unknown class"));
    r.Corta();  // the component's name
    // Each round takes a name and then its type byte; an empty name is the zero byte that ends the
    // properties. Every branch must use up its value completely before the next name is read.
    for (QByteArray propiedad = r.Corta(); !propiedad.isEmpty(); propiedad = r.Corta()) {
        const quint8 tipo = r.Byte();
        if (propiedad == "Tipo") {
            d.Tipo = int(r.Entero(tipo));
        } else if (propiedad == "Font.Charset") {
            d.Font.charset = tipo == vaIdent ? ValorCharset(r.Corta()) : int(r.Entero(tipo));
        } else if (propiedad == "Font.Color") {
            if (tipo == vaIdent) {
                const QString nombre = QString::fromLatin1(r.Corta());
                constexpr TColor ninguno = 0x7A7A7A7A;
                // The marker value is what comes back for a name that is not known. Black or
                // another usual colour would not do, as it could be a real answer.
                const TColor c = platform::StringToColor(nombre, ninguno);
                if (c == ninguno)
                    Danado(QStringLiteral("unknown colour ") + nombre);
                d.Font.color = c;
            } else {
                d.Font.color = ColorDeFichero(r.Entero(tipo));
            }
        } else if (propiedad == "Font.Height") {
            d.Font.height = int(r.Entero(tipo));
        } else if (propiedad == "Font.Name") {
            // Other text types are refused, because their length is not stored in the single byte
            // that Corta reads.
            if (tipo != vaString)
                Danado(QStringLiteral("the font name is no text"));
            d.Font.name = QString::fromLatin1(r.Corta());
        } else if (propiedad == "Font.Pitch") {
            if (tipo != vaIdent)
                Danado(QStringLiteral("the font pitch is no identifier"));
            const QByteArray p = r.Corta();
            // An unknown pitch falls back to the default instead of failing, unlike an unknown
            // character set or colour.
            d.Font.pitch = p == "fpFixed" ? TPitchFuente::Fija
                           : p == "fpVariable" ? TPitchFuente::Variable
                                               : TPitchFuente::Defecto;
        } else if (propiedad == "Font.Style") {
            if (tipo != vaSet)
                Danado(QStringLiteral("the font style is no set"));
            for (QByteArray s = r.Corta(); !s.isEmpty(); s = r.Corta()) {
                // Each member can only turn its own style on, so their order is free and repeats
                // do no harm. Names other than these four are passed over.
                d.Font.negrita |= s == "fsBold";
                d.Font.cursiva |= s == "fsItalic";
                d.Font.subrayada |= s == "fsUnderline";
                d.Font.tachada |= s == "fsStrikeOut";
            }
        } else {
            r.Saltar(tipo);
        }
    }
    // A zero byte closes the empty list of children. Anything else would be the start of a nested
    // component, which a field cannot have.
    if (r.Byte() != 0)
        Danado(QStringLiteral("a field with children"));
    return d;
}

// A background whose header promises more rows than the file holds, or a picture too large to be a diploma, is
// refused before it is decoded.
void ComprobarBmp(const QByteArray &bmp)
{
    // 54 bytes are the 14 of the file header and the 40 of the basic picture header. This test
    // comes first because the reads below reach into those bytes without checking the size again.
    if (bmp.size() < 54 || !bmp.startsWith("BM"))
        Danado(QStringLiteral("the background is no bitmap"));
    const auto entero = [&bmp](int en) { return qFromLittleEndian<qint32>(bmp.constData() + en); };
    const qint64 inicio = entero(10);
    const qint64 ancho = entero(18);
    // A negative height means rows stored from the top down. It is widened before abs, because the
    // lowest 32-bit number has no positive counterpart in 32 bits.
    const qint64 alto = std::abs(qint64(entero(22)));
    const int bits = qFromLittleEndian<quint16>(bmp.constData() + 28);
    const qint32 compresion = entero(30);
    constexpr qint64 maximoPixeles = 16000ll * 16000ll;
    // Width and height each fit in 32 bits, so their product cannot overflow 64. The limit is 256
    // million pixels.
    if (ancho <= 0 || alto <= 0 || ancho * alto > maximoPixeles)
        Danado(QStringLiteral("a background of %1 x %2 pixels").arg(ancho).arg(alto));
    // Only uncompressed rows have a length that can be worked out beforehand; a compressed picture
    // is left to the decoder.
    if (compresion == 0 && bits > 0) {
        // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, which take
        // 16 bytes and not 15.
        const qint64 fila = (ancho * bits + 31) / 32 * 4;
        if (inicio < 54 || inicio + fila * alto > bmp.size())
            Danado(QStringLiteral("the background is cut short"));
    }
}

// Halves to even, as the file's writer rounds.
qint32 RedondearPar(double v) { return qint32(std::nearbyint(v)); }

}  // namespace

// The cast fails when no graphical application is running, for instance in a console program;
// asking for its font would then be wrong, so a fixed family is used.
QString TFuenteDiploma::NombrePorDefecto()
{
    // The application's font: a family this machine has, as the rest of the program's texts.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::font().family()
                                                                         : QStringLiteral("DejaVu Sans");
}

// Letter heights are kept in pixels at 96 to the inch, with a minus sign: 12 points give -16, and
// 10 points give -13.
int TFuenteDiploma::AlturaDePuntos(int puntos) { return -int(std::lround(puntos * 96.0 / 72.0)); }

// Ignores the sign and rounds back to whole points: -16 gives 12, and -13 gives 9.75, hence 10.
int TFuenteDiploma::Puntos() const { return int(std::lround(std::abs(height) * 72.0 / 96.0)); }

QFont TFuenteDiploma::AFont() const
{
    QFont f(name);
    // The size is in pixels, so the letters keep their proportion to the background whatever the
    // device. Qt refuses a pixel size of 0, so a height of 0 becomes 1.
    f.setPixelSize(std::max(1, std::abs(height)));
    f.setBold(negrita);
    f.setItalic(cursiva);
    f.setUnderline(subrayada);
    f.setStrikeOut(tachada);
    if (pitch == TPitchFuente::Fija)
        f.setFixedPitch(true);
    return f;
}

TFuenteDiploma TFuenteDiploma::DeFont(const QFont &font, TColor color)
{
    TFuenteDiploma d;
    d.name = font.family();
    // pixelSize is -1 for a font given in points, which is then converted through whole points.
    // Both ways give a negative height. Pitch and character set are not taken from the font and
    // keep their defaults.
    d.height = font.pixelSize() > 0 ? -font.pixelSize() : AlturaDePuntos(int(std::lround(font.pointSizeF())));
    d.negrita = font.bold();
    d.cursiva = font.italic();
    d.subrayada = font.underline();
    d.tachada = font.strikeOut();
    d.color = color;
    return d;
}

QString TextoCampoDiploma(int tipo, const TDatosDiploma *datos)
{
    // Without data each field shows its own name, so a layout can be seen before there is a driver
    // to fill it. The group position joins two words, as in "Pos_Grupo". A type not listed gives
    // an empty text in both switches, and DibujarDiploma then skips it.
    if (!datos) {
        switch (tipo) {
        case CampoCampeonato: return platform::Translate("Campeonato");
        case CampoClase: return platform::Translate("Clase");
        case CampoGrupo: return platform::Translate("Grupo");
        case CampoPrueba: return platform::Translate("Prueba");
        case CampoPiloto: return platform::Translate("Piloto");
        case CampoPosicion: return platform::Translate("Pos");
        case CampoPosicionGrupo: return platform::Translate("Pos") + QLatin1Char('_') + platform::Translate("Grupo");
        default: return {};
        }
    }
    switch (tipo) {
    case CampoCampeonato: return datos->campeonato;
    case CampoClase: return datos->clase;
    case CampoGrupo: return datos->grupo;
    case CampoPrueba: return datos->prueba;
    case CampoPiloto: return datos->piloto;
    // Both positions pass through TextoPuesto with the disqualification flag, so the bare number
    // is not what decides the text.
    case CampoPosicion: return TextoPuesto(QString::number(datos->posicion), datos->descalificado);
    case CampoPosicionGrupo: return TextoPuesto(QString::number(datos->posicionGrupo), datos->descalificado);
    default: return {};
    }
}

TLayoutDiploma TLayoutDiploma::Nuevo()
{
    TLayoutDiploma l;
    l.fondo = QImage(640, 480, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    l.fondo.fill(Qt::white);
    return l;
}

QByteArray PngDe(const QImage &imagen)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The conversion drops transparency, as the background is painted as an opaque picture.
    imagen.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
    return png;
}

QByteArray BmpDe32Bits(const QImage &imagen)
{
    const QImage img = imagen.convertToFormat(QImage::Format_ARGB32);
    const qint32 ancho = img.width();
    const qint32 alto = img.height();
    // Worked out in 64 bits, because width times height can pass the 32-bit range. A 640 x 480
    // picture takes 1228800 bytes, and the whole file 54 more.
    const qint64 tamanoPixeles = qint64(ancho) * alto * 4;
    Escritor w;
    QByteArray &b = w.Datos();
    b.reserve(54 + tamanoPixeles);
    b.append("BM");
    w.Int32(qint32(54 + tamanoPixeles));
    w.Int32(0);
    w.Int32(54);
    w.Int32(40);
    w.Int32(ancho);
    w.Int32(alto);  // positive: rows bottom-up
    b.append(char(1)).append(char(0));   // planes
    b.append(char(32)).append(char(0));  // bits per pixel
    w.Int32(0);                          // no compression
    w.Int32(qint32(tamanoPixeles));
    // These 16 bytes complete the 40 of the picture header, so the pixels start at byte 54, as
    // announced above.
    for (int i = 0; i < 4; ++i)
        w.Int32(0);  // resolution and palette
    // The bottom row goes first, to agree with the positive height. Four bytes to a pixel already
    // make rows a multiple of 4, so no padding is added.
    for (int y = alto - 1; y >= 0; --y) {
        const auto *fila = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < ancho; ++x) {
            const QRgb p = fila[x];
            b.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p))).append(char(qAlpha(p)));
        }
    }
    return b;
}

QByteArray EscribirKdp(const TLayoutDiploma &layout)
{
    Escritor w;
    // A layout without fields stores -1 and not 0. LeerKdp takes any count below 1 as no fields.
    w.Int32(layout.campos.isEmpty() ? -1 : qint32(layout.campos.size()));
    for (const TCampoDiploma &c : layout.campos) {
        // The right and bottom edges are stored, not the width and height; LeerKdp rebuilds the
        // place from two corners.
        w.Int32(RedondearPar(c.lugar.left()));
        w.Int32(RedondearPar(c.lugar.top()));
        w.Int32(RedondearPar(c.lugar.right()));
        w.Int32(RedondearPar(c.lugar.bottom()));
        EscribirLayerData(w, c.datos);
    }
    // The picture has to come last, as no length is stored for it and the reader takes everything
    // that is left.
    w.Datos().append(PngDe(layout.fondo));
    return w.Datos();
}

void LeerKdp(const QByteArray &bytes, TLayoutDiploma &layout)
{
    // The smallest record: a place and a component with its class name.
    constexpr qsizetype registroMinimo = 16 + 4 + 11 + 1 + 2;
    Lector r(bytes);
    const qint32 n = r.Int32();
    // Checked before the loop, so an absurd count is refused at once. A record takes at least 34
    // bytes: 1000 fields need 34000 bytes still to be read.
    if (n > 0 && qint64(n) * registroMinimo > r.Quedan())
        Danado(QStringLiteral("%1 fields cannot fit in %2 bytes").arg(n).arg(r.Quedan()));
    for (qint32 i = 0; i < n; ++i) {
        qint32 lado[4];
        for (qint32 &v : lado)
            v = r.Int32();
        const TLayerData d = LeerLayerData(r);
        // An empty field is dropped only after it has been read in full, since the next record
        // starts right behind it. Kept fields are added to those already in `layout`, so callers
        // should pass a fresh one.
        if (d.Tipo == CampoVacio)
            continue;
        layout.campos.append({d, QRectF(QPointF(lado[0], lado[1]), QPointF(lado[2], lado[3]))});
    }
    const QByteArray imagen = r.Resto();
    // Layouts are written with a PNG background; older ones hold a 32-bit BMP.
    const bool png = imagen.startsWith(FirmaPng);
    if (!png)
        ComprobarBmp(imagen);
    QImage fondo;
    // The format is named explicitly, so the decoder used is the one that the check above was made
    // for.
    if (!fondo.loadFromData(imagen, png ? "PNG" : "BMP"))
        Danado(QStringLiteral("the background picture cannot be read"));
    layout.fondo = fondo.convertToFormat(QImage::Format_RGB32);
}

void GuardarKdp(const QString &fichero, const TLayoutDiploma &layout)
{
    QSaveFile f(fichero);
    // Saved whole or not at all: if opening, writing or committing fails, a previous file of that
    // name stays as it was, and the caller gets an exception with the reason.
    if (!f.open(QIODevice::WriteOnly) || f.write(EscribirKdp(layout)) < 0 || !f.commit())
        throw platform::FileError(platform::Translate("No se puede grabar el fichero") + QLatin1Char(' ') + fichero +
                                  QStringLiteral(": ") + f.errorString());
}

TLayoutDiploma AbrirKdp(const QString &fichero)
{
    QFile f(fichero);
    // A layout with its background: a few megabytes; anything far larger is no layout.
    constexpr qint64 maximo = 512ll << 20;
    if (!f.open(QIODevice::ReadOnly))
        throw platform::FileError(platform::Translate("No se puede abrir el fichero") + QLatin1Char(' ') + fichero +
                                  QStringLiteral(": ") + f.errorString());
    // Tested before readAll, which would otherwise load a file of any size into memory.
    if (f.size() > maximo)
        Danado(QStringLiteral("%1 bytes").arg(f.size()));
    TLayoutDiploma layout;
    LeerKdp(f.readAll(), layout);
    return layout;
}

double AnchoCampoDiploma(const QRectF &lugar, double anchoFondo)
{
    if (anchoFondo <= 0)
        return 0;
    // The text may grow until the margin on the right equals the one on the left, or up to the
    // field's own right edge if that lies further. On a background 640 wide, a field from 100 to
    // 200 gets 440, and one from 400 to 500 keeps its 100. The 0 above means no limit to
    // DibujarCampoDiploma.
    return std::max(lugar.right(), anchoFondo - lugar.left()) - lugar.left();
}

void DibujarCampoDiploma(QPainter &p, const TFuenteDiploma &fuente, const QPointF &esquina, const QString &texto,
                         double anchoMaximo)
{
    // Each pass scales the letters by room over width and measures again, as widths do not shrink
    // in exact proportion. Letters of 40 pixels with a text 500 wide and room for 400 go to 32.
    // Taking off at least one pixel each time makes the loop end, at 1 pixel at the latest.
    QFont letra = fuente.AFont();
    // Too long for its room: smaller letters, the whole text (a name is never cut on a diploma).
    for (double ancho = QFontMetricsF(letra).horizontalAdvance(texto); anchoMaximo > 0 && ancho > anchoMaximo && letra.pixelSize() > 1;
         ancho = QFontMetricsF(letra).horizontalAdvance(texto))
        letra.setPixelSize(std::max(1, std::min(letra.pixelSize() - 1, int(letra.pixelSize() * anchoMaximo / ancho))));
    p.setFont(letra);
    p.setPen(platform::ToQColor(platform::ColorToRGB(fuente.color, nullptr)));
    // The rectangle only fixes the top left corner; it is far larger than a diploma, so the text
    // is neither cut nor moved by its other sides.
    p.drawText(QRectF(esquina, QSizeF(1e5, 1e5)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, texto);
}

void DibujarDiploma(QPainter &p, const TLayoutDiploma &layout, const TDatosDiploma *datos, bool ocultarFondo)
{
    // The white area has the size of the background, so the fields keep their places when it is
    // hidden.
    if (ocultarFondo)
        p.fillRect(QRectF(QPointF(0, 0), layout.fondo.size()), Qt::white);
    else
        p.drawImage(QPointF(0, 0), layout.fondo);
    // Fields are painted in the order of the list, so a later one lies over an earlier one where
    // they overlap.
    for (const TCampoDiploma &c : layout.campos) {
        const QString texto = TextoCampoDiploma(c.datos.Tipo, datos);
        if (!texto.isEmpty())
            DibujarCampoDiploma(p, c.datos.Font, QPointF(std::round(c.lugar.left()), std::round(c.lugar.top())), texto,
                                AnchoCampoDiploma(c.lugar, layout.fondo.width()));
    }
}

QImage PintarDiploma(const TLayoutDiploma &layout, const TDatosDiploma *datos, bool ocultarFondo)
{
    // Same size as the background, so one pixel of the layout is one pixel of the result.
    QImage imagen(layout.fondo.size(), QImage::Format_RGB32);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::TextAntialiasing);
    DibujarDiploma(p, layout, datos, ocultarFondo);
    return imagen;
}

QRect AjustarRectangulo(const QSize &fuente, const QRect &destino)
{
    // A source without width or height has no proportions to keep, and would divide by zero below.
    if (fuente.width() == 0 || fuente.height() == 0)
        return destino;
    // A destination wider in proportion than the source is filled in height and centred sideways.
    // For 640 x 480 in 1000 x 600, the width becomes 800 with 100 free on each side.
    if (double(destino.width()) / destino.height() >= double(fuente.width()) / fuente.height()) {
        const int ancho = int(std::lround(double(fuente.width()) * destino.height() / fuente.height()));
        return QRect(destino.left() + (destino.width() - ancho) / 2, destino.top(), ancho, destino.height());
    }
    // Otherwise the width is filled and the rest is shared above and below: 640 x 480 in 600 x
    // 1000 becomes 600 x 450, starting 275 down.
    const int alto = int(std::lround(double(fuente.height()) * destino.width() / fuente.width()));
    return QRect(destino.left(), destino.top() + (destino.height() - alto) / 2, destino.width(), alto);
}

}  // namespace manager
