/*
 * Checks reading, writing and painting of diploma layouts. A layout is a background picture plus
 * fields, each with a place, a kind and a font, and its file holds a field count, one record per
 * field and then the picture. The small helpers at the top build such bytes by hand, so the reader
 * and the writer are measured against the format and not just against each other. The layout tests
 * then go through LeerKdp and EscribirKdp, and the picture tests paint with PintarDiploma and look
 * at pixels. The tests share no state; each one makes its own layout.
 */
#include "uDiplomaLayout.h"

#include "Exception.h"
#include "TempDir.h"

#include <QPainter>
#include <QtEndian>

#include <random>

#include <gtest/gtest.h>

using namespace manager;

namespace {

// The format's short string: one length byte, then the characters without a terminator.
// Corta("Tipo") gives 04 54 69 70 6F. The length must fit in one byte, so 255 characters is the
// limit.
QByteArray Corta(const QByteArray &s) { return char(s.size()) + s; }

// Little-endian on whatever machine runs the test, as the file keeps its integers: Int32(1) gives
// 01 00 00 00.
QByteArray Int32(qint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    return QByteArray(c, 4);
}

// The component bytes of a field, built by hand from the format's rules.
QByteArray PilotoTahomaNegritaAzul()
{
    // The byte before each value tells its type: 2 a one-byte integer, 6 a string, 7 an
    // identifier, 11 a set. So F3 after Font.Height is the signed byte -13. The char(0) after the
    // class name is an empty component name. Of the three zeros at the end, the first closes the
    // set, the second the property list and the third the list of children.
    return QByteArray("TPF0") + Corta("TLayerData") + char(0) + Corta("Tipo") + char(2) + char(5) +
           Corta("Font.Charset") + char(7) + Corta("DEFAULT_CHARSET") + Corta("Font.Color") + char(7) +
           Corta("clBlue") + Corta("Font.Height") + char(2) + char(0xF3) + Corta("Font.Name") + char(6) +
           Corta("Tahoma") + Corta("Font.Style") + char(11) + Corta("fsBold") + char(0) + char(0) + char(0);
}

// The rectangle is given here as x, y, width and height when four numbers are passed, while the
// file stores left, top, right and bottom.
TCampoDiploma Campo(int tipo, QRectF lugar, TFuenteDiploma fuente = {})
{
    return {{tipo, fuente}, lugar};
}

// The same font that PilotoTahomaNegritaAzul spells out in bytes. The two must change together:
// the height of 10 points has to come out as the -13 written there.
TFuenteDiploma Tahoma10NegritaAzul()
{
    TFuenteDiploma f;
    f.name = QStringLiteral("Tahoma");
    f.height = TFuenteDiploma::AlturaDePuntos(10);
    f.negrita = true;
    f.color = platform::clBlue;
    return f;
}

// Gives the reader's message, or an empty string when the bytes were read. Only
// platform::Exception is caught, so another kind of exception leaves the function and fails the
// test that called it.
QString Error(const QByteArray &bytes)
{
    TLayoutDiploma l;
    try {
        LeerKdp(bytes, l);
    } catch (const platform::Exception &e) {
        return e.message();
    }
    return {};
}

// Files of older versions hold the background as a 32-bit BMP; they are read as they were.
TEST(DiplomaLayout, AnEmptyLayoutOfAnOlderVersionIsMinusOneAndAWhite640x480Bitmap)
{
    // The count of -1 stands where the number of fields would be, and the picture follows it
    // directly, with no records between.
    const QByteArray kdp = QByteArray("\xFF\xFF\xFF\xFF", 4) + BmpDe32Bits(TLayoutDiploma::Nuevo().fondo);
    const QByteArray bmp = kdp.mid(4);
    // 54 is the 14-byte file header plus the 40-byte info header. With four bytes per pixel the
    // whole bitmap takes 54 + 1,228,800 = 1,228,854 bytes, the figure its own size entry at offset
    // 2 must repeat.
    ASSERT_EQ(bmp.size(), 54 + 640 * 480 * 4);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 2), bmp.size());
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 10), 54);
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 14), 40);
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 18), 640);
    EXPECT_EQ(qFromLittleEndian<qint32>(bmp.constData() + 22), 480) << "positive height: rows bottom-up";
    EXPECT_EQ(qFromLittleEndian<qint16>(bmp.constData() + 28), 32);
    // White here includes the fourth byte of each pixel, which is FF too.
    EXPECT_EQ(bmp.mid(54), QByteArray(640 * 480 * 4, char(0xFF)));

    TLayoutDiploma l;
    LeerKdp(kdp, l);
    EXPECT_TRUE(l.campos.isEmpty());
    EXPECT_EQ(l.fondo.size(), QSize(640, 480));
    EXPECT_EQ(l.fondo.pixel(639, 479), qRgb(255, 255, 255));
}

// The background is kept as a PNG: a layout of four text fields on a blank page takes a few kilobytes, not the
// 1.2 MB of a 32-bit bitmap, and reads back pixel for pixel.
TEST(DiplomaLayout, TheBackgroundIsStoredCompactly)
{
    TLayoutDiploma l = TLayoutDiploma::Nuevo();
    for (int tipo : {CampoCampeonato, CampoClase, CampoPiloto, CampoPosicion})
        l.campos.append(Campo(tipo, QRectF(40, tipo * 40, 200, 30)));
    // One pixel off white, away from the centre lines, so a picture that came back blank, flipped
    // or shifted would be noticed.
    l.fondo.setPixel(5, 7, qRgb(200, 10, 10));
    const QByteArray kdp = EscribirKdp(l);
    EXPECT_LT(kdp.size(), 20 * 1024);
    EXPECT_TRUE(kdp.contains(QByteArray(FirmaPng)));
    TLayoutDiploma leido;
    LeerKdp(kdp, leido);
    EXPECT_EQ(leido.campos.size(), 4);
    EXPECT_EQ(leido.fondo.size(), QSize(640, 480));
    EXPECT_EQ(leido.fondo.pixel(5, 7), qRgb(200, 10, 10));
    EXPECT_EQ(leido.fondo.pixel(639, 479), qRgb(255, 255, 255));
}

// Compares the writer with bytes made by hand, which a round trip alone cannot do: a mistake made
// equally in reading and writing would cancel out there.
TEST(DiplomaLayout, APilotoFieldIsWrittenAsTheFormatSays)
{
    TLayoutDiploma l = TLayoutDiploma::Nuevo();
    l.campos.append(Campo(CampoPiloto, QRectF(QPointF(10.5, 20), QPointF(60, 36)), Tahoma10NegritaAzul()));
    const QByteArray kdp = EscribirKdp(l);
    // One record: the count, the four edges left 10, top 20, right 60 and bottom 36, then the
    // component. The font's pitch is the default one and is not written.
    const QByteArray esperado = Int32(1) + Int32(10) + Int32(20) + Int32(60) + Int32(36) + PilotoTahomaNegritaAzul();
    EXPECT_EQ(kdp.left(esperado.size()).toHex(' '), esperado.toHex(' ')) << "10.5 is written as 10 (halves to even)";
    EXPECT_EQ(kdp.mid(esperado.size(), 8), QByteArray(FirmaPng));

    TLayoutDiploma leido;
    LeerKdp(kdp, leido);
    ASSERT_EQ(leido.campos.size(), 1);
    // What is read back has the rounded left edge, 10 and not 10.5, so it is not equal to the
    // layout that was written. Writing it again changes nothing more, which is why the last check
    // can ask for equal bytes.
    EXPECT_EQ(leido.campos[0].lugar, QRectF(QPointF(10, 20), QPointF(60, 36)));
    EXPECT_EQ(leido.campos[0].datos.Font, Tahoma10NegritaAzul());
    EXPECT_EQ(EscribirKdp(leido), kdp) << "read then written is byte-equal";
}

// The values are picked to push the writer into its less common encodings: numbers without a name,
// integers of different widths, a pitch and several styles at once.
TEST(DiplomaLayout, ReadThenWrittenIsByteEqualWithEveryKindOfField)
{
    TLayoutDiploma l = TLayoutDiploma::Nuevo();
    l.fondo.setPixel(3, 2, qRgb(10, 20, 30));
    TFuenteDiploma rara;
    rara.charset = 3;                            // no name: an integer
    rara.color = 0x123456;                       // no name: an integer
    rara.height = -300;                          // two bytes
    rara.pitch = TPitchFuente::Variable;
    rara.cursiva = rara.subrayada = rara.tachada = true;
    TFuenteDiploma sistema;
    sistema.color = platform::SystemColor(25);  // a system colour without name
    sistema.height = -70000;                     // four bytes
    // Odd kinds take one font and even kinds the other, so neighbouring records differ and a
    // property carried over from the previous field would show.
    for (int tipo = CampoCampeonato; tipo <= CampoPosicionGrupo; ++tipo)
        l.campos.append(Campo(tipo, QRectF(tipo * 10, 5, 40, 12), tipo % 2 ? rara : sistema));
    const QByteArray kdp = EscribirKdp(l);
    TLayoutDiploma leido;
    LeerKdp(kdp, leido);
    ASSERT_EQ(leido.campos.size(), l.campos.size());
    for (int i = 0; i < l.campos.size(); ++i) {
        EXPECT_EQ(leido.campos[i].datos.Tipo, l.campos[i].datos.Tipo);
        EXPECT_EQ(leido.campos[i].datos.Font, l.campos[i].datos.Font) << i;
    }
    EXPECT_EQ(leido.fondo.pixel(3, 2), qRgb(10, 20, 30));
    // The places are not compared one by one above; this comparison covers them, since a changed
    // edge would change the bytes.
    EXPECT_EQ(EscribirKdp(leido), kdp);
}

// The reader has to accept more forms than EscribirKdp produces, so these records are put together
// by hand with other widths and types for the same properties.
TEST(DiplomaLayout, EveryEncodingOfAWriterIsRead)
{
    // Four-byte integers everywhere, integer colour and character set, a system colour as the file keeps it.
    const QByteArray campo = QByteArray("TPF0") + Corta("TLayerData") + char(0) + Corta("Tipo") + char(4) + Int32(6) +
                             Corta("Font.Charset") + char(4) + Int32(204) + Corta("Font.Color") + char(4) +
                             Int32(qint32(0x80000008u)) + Corta("Font.Height") + char(3) + char(0x00) + char(0xFF) +
                             Corta("Font.Name") + char(6) + Corta("Arial") + Corta("Font.Pitch") + char(7) +
                             Corta("fpFixed") + Corta("Font.Style") + char(11) + char(0) + char(0) + char(0);
    // The next field sets no pitch: it keeps the default, not the previous field's.
    const QByteArray siguiente = QByteArray("TPF0") + Corta("TLayerData") + char(0) + Corta("Tipo") + char(2) +
                                 char(5) + Corta("Font.Name") + char(6) + Corta("Arial") + char(0) + char(0);
    // A kind 0 record is read and skipped.
    const QByteArray vacio = QByteArray("TPF0") + Corta("TLayerData") + char(0) + Corta("Tipo") + char(2) + char(0) +
                             char(0) + char(0);
    // The count is 3 because it counts records, the skipped one included. Each record is preceded
    // by its own four edges, also the one of kind 0.
    const QByteArray kdp = Int32(3) + Int32(1) + Int32(2) + Int32(3) + Int32(4) + campo + Int32(0) + Int32(0) +
                           Int32(9) + Int32(9) + vacio + Int32(5) + Int32(6) + Int32(7) + Int32(8) + siguiente +
                           BmpDe32Bits(TLayoutDiploma::Nuevo().fondo);
    TLayoutDiploma l;
    LeerKdp(kdp, l);
    ASSERT_EQ(l.campos.size(), 2);
    EXPECT_EQ(l.campos[0].datos.Tipo, CampoPosicion);
    EXPECT_EQ(l.campos[0].datos.Font.charset, 204);
    EXPECT_EQ(l.campos[0].datos.Font.color, platform::clWindowText);
    // The two bytes 00 FF are the little-endian number FF00, which as a signed 16-bit value is
    // -256.
    EXPECT_EQ(l.campos[0].datos.Font.height, -256);
    EXPECT_EQ(l.campos[0].datos.Font.pitch, TPitchFuente::Fija);
    EXPECT_EQ(l.campos[1].datos.Font.pitch, TPitchFuente::Defecto);
    // This place belongs to the third record. It only comes out right if the skipped record was
    // consumed to its last byte, edges included.
    EXPECT_EQ(l.campos[1].lugar, QRectF(QPointF(5, 6), QPointF(7, 8)));
}

// Each case must end in an error with a message, wherever the damage lies: the count, a record or
// the background.
TEST(DiplomaLayout, DamagedFilesAreErrorsAndKeepWhatWasRead)
{
    TLayoutDiploma dos = TLayoutDiploma::Nuevo();
    dos.campos = {Campo(CampoPiloto, QRectF(0, 0, 10, 10)), Campo(CampoClase, QRectF(0, 0, 10, 10))};
    // An older file's BMP background, whose header is checked before it is read.
    const QByteArray escrito = EscribirKdp(dos);
    // The background starts where the PNG signature is found, so this is also the length of the
    // count and both records. The cases below cut and patch relative to it.
    const qsizetype finCampos = escrito.indexOf(FirmaPng);
    const QByteArray bueno = escrito.left(finCampos) + BmpDe32Bits(dos.fondo);
    struct Caso {
        const char *nombre;
        QByteArray bytes;
    };
    // Offsets used here: a record's component starts at byte 20, after the 4-byte count and 16
    // bytes of edges. The bitmap's width is at finCampos + 18 and takes four bytes, so the absurd
    // background replaces just those and goes on at finCampos + 22.
    const Caso casos[] = {
        {"empty", {}},
        {"count only", Int32(1)},
        {"huge count", Int32(0x7FFFFFFF) + bueno.mid(4)},
        {"cut in the second field", bueno.left(finCampos - 5)},
        {"no background", bueno.left(finCampos)},
        {"cut background", bueno.left(finCampos + 100)},
        {"cut PNG background", escrito.left(finCampos + 40)},
        {"not a component", Int32(1) + QByteArray(16, 0) + "XXXX" + bueno.mid(20)},
        {"unknown value type", Int32(1) + QByteArray(16, 0) + "TPF0" + Corta("TLayerData") + char(0) + Corta("Tipo") +
                                   char(0x55) + bueno.mid(finCampos)},
        {"absurd background", bueno.left(finCampos + 18) + Int32(1 << 30) + bueno.mid(finCampos + 22)},
        {"string length past the end", Int32(1) + QByteArray(16, 0) + "TPF0" + char(0xFF) + "TLayer"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_FALSE(Error(c.bytes).isEmpty());
    }
    // The reader fills the caller's layout as it goes. Cut five bytes before the end of the second
    // record, it throws, but the first field is already in the layout.
    TLayoutDiploma parcial;
    EXPECT_THROW(LeerKdp(bueno.left(finCampos - 5), parcial), platform::Exception);
    EXPECT_EQ(parcial.campos.size(), 1) << "the first field stays";
}

TEST(DiplomaLayout, FieldTextsWithAndWithoutData)
{
    // The members go in the order championship, class, race, group, driver, position, position in
    // the group. Each value is different, so a text taken from the wrong member fails.
    const TDatosDiploma d{QStringLiteral("Liga"), QStringLiteral("1/10"), QStringLiteral("Ronda 3"), QStringLiteral("B"),
                          QStringLiteral("Ana Pérez"), 4, 2};
    struct Caso {
        int tipo;
        QString placeholder;
        QString valor;
    };
    // Without data a field shows the name of its kind, as a placeholder; with data, the value. The
    // empty kind and the unknown 42 give an empty text both ways.
    for (const Caso &c : {Caso{CampoCampeonato, QStringLiteral("Campeonato"), QStringLiteral("Liga")},
                          Caso{CampoClase, QStringLiteral("Clase"), QStringLiteral("1/10")},
                          Caso{CampoGrupo, QStringLiteral("Grupo"), QStringLiteral("B")},
                          Caso{CampoPrueba, QStringLiteral("Prueba"), QStringLiteral("Ronda 3")},
                          Caso{CampoPiloto, QStringLiteral("Piloto"), QStringLiteral("Ana Pérez")},
                          Caso{CampoPosicion, QStringLiteral("Pos"), QStringLiteral("4")},
                          Caso{CampoPosicionGrupo, QStringLiteral("Pos_Grupo"), QStringLiteral("2")},
                          Caso{CampoVacio, QString(), QString()}, Caso{42, QString(), QString()}}) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(TextoCampoDiploma(c.tipo, nullptr), c.placeholder);
        EXPECT_EQ(TextoCampoDiploma(c.tipo, &d), c.valor);
    }
}

TEST(DiplomaLayout, ALongNameRunsPastItsFieldAndTwoFieldsOfOneKindBothShow)
{
    TLayoutDiploma l = TLayoutDiploma::Nuevo();
    TFuenteDiploma negro;
    negro.color = platform::clBlack;
    negro.height = -20;
    l.campos = {Campo(CampoPiloto, QRectF(10, 10, 40, 24), negro), Campo(CampoPiloto, QRectF(10, 200, 40, 24), negro)};
    TDatosDiploma d;
    d.piloto = QStringLiteral("Maximiliano Fernández de la Cuesta");
    const QImage imagen = PintarDiploma(l, &d);
    // True if the zone holds a pixel darker than middle grey. The bounds are inclusive because
    // QRect's right() and bottom() are the last column and row inside it.
    auto tinta = [&](QRect zona) {
        for (int y = zona.top(); y <= zona.bottom(); ++y)
            for (int x = zona.left(); x <= zona.right(); ++x)
                if (qGray(imagen.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // The field ends at x = 50, so ink from x = 100 on can only be text that ran past it.
    EXPECT_TRUE(tinta(QRect(100, 10, 100, 24))) << "drawn past the field's right edge";
    EXPECT_TRUE(tinta(QRect(10, 200, 40, 24)));
    // The strip between the two fields stays blank: the long name is not wrapped down into it.
    EXPECT_FALSE(tinta(QRect(10, 100, 600, 60)));
}

// On the shipped certificate a championship name far longer than its field is drawn whole in smaller letters,
// inside the frame of the picture: as far from the right edge as the field starts from the left one.
TEST(DiplomaLayout, ALongNameStaysInsideTheCertificatesFrame)
{
    const TLayoutDiploma l = AbrirKdp(QStringLiteral(KOLVAR_TEST_RESOURCES "/diplomas/certificado.kdp"));
    const TCampoDiploma *campeonato = nullptr;
    for (const TCampoDiploma &c : l.campos)
        if (c.datos.Tipo == CampoCampeonato)
            campeonato = &c;
    ASSERT_TRUE(campeonato);
    TDatosDiploma d;
    d.campeonato = QStringLiteral("Campeonato Regional de Turismos Eléctricos 1/10 del Club Norte 2026-2027");
    const QImage imagen = PintarDiploma(l, &d);
    // Brought to the painted picture's format, so that a differing pixel means something was drawn
    // there and not that the formats store it differently.
    const QImage fondo = l.fondo.convertToFormat(imagen.format());
    // Mirrors the field's left margin: on a page 640 wide, a field starting at 50 would give a
    // limit of 590.
    const int limite = l.fondo.width() - int(campeonato->lugar.left());
    const int arriba = int(campeonato->lugar.top()), abajo = arriba + 2 * int(campeonato->lugar.height());
    // Looks at columns x0 up to but not including x1, in a band twice the field's height, so
    // letters reaching below the field are seen too.
    auto cambiado = [&](int x0, int x1) {
        for (int y = arriba; y < abajo; ++y)
            for (int x = x0; x < x1; ++x)
                if (imagen.pixel(x, y) != fondo.pixel(x, y))
                    return true;
        return false;
    };
    EXPECT_FALSE(cambiado(limite + 1, l.fondo.width())) << "nothing drawn over the frame";
    EXPECT_TRUE(cambiado(limite - 60, limite + 1)) << "the name reaches its limit: shrunk, not cut short";
    // A name that fits keeps its letters as they are.
    const auto dibujo = [&](double ancho) {
        QImage i(400, 100, QImage::Format_RGB32);
        i.fill(Qt::white);
        QPainter p(&i);
        DibujarCampoDiploma(p, campeonato->datos.Font, QPointF(0, 0), QStringLiteral("Liga"), ancho);
        return i;
    };
    // The drawing with width 0 is the reference; the width worked out from the field's place must
    // give the same picture, pixel for pixel.
    EXPECT_EQ(dibujo(0), dibujo(AnchoCampoDiploma(campeonato->lugar, l.fondo.width())));
}

// Every style of a field's font shows in the picture: each differs from the plain text and from the others.
TEST(DiplomaLayout, EveryFontStyleShowsInThePicture)
{
    struct Estilo {
        const char *nombre;
        // A pointer to the flag to set, so one loop serves the four styles; null leaves the font
        // plain.
        bool TFuenteDiploma::*marca;
    };
    const Estilo estilos[] = {{"plain", nullptr},
                              {"bold", &TFuenteDiploma::negrita},
                              {"italic", &TFuenteDiploma::cursiva},
                              {"underline", &TFuenteDiploma::subrayada},
                              {"strike-out", &TFuenteDiploma::tachada}};
    TDatosDiploma d;
    d.piloto = QStringLiteral("Ana Pérez");
    std::vector<QImage> imagenes;
    for (const Estilo &e : estilos) {
        TFuenteDiploma f;
        f.color = platform::clBlack;
        f.height = -32;
        if (e.marca)
            f.*e.marca = true;
        TLayoutDiploma l = TLayoutDiploma::Nuevo();
        l.campos = {Campo(CampoPiloto, QRectF(20, 20, 160, 40), f)};
        imagenes.push_back(PintarDiploma(l, &d));
    }
    for (std::size_t i = 0; i < imagenes.size(); ++i)
        for (std::size_t j = i + 1; j < imagenes.size(); ++j)
            EXPECT_NE(imagenes[i], imagenes[j]) << estilos[i].nombre << " / " << estilos[j].nombre;
}

// The file name has a space and a letter outside ASCII, so the path's handling is tried as well.
// Opening a file that does not exist throws instead of giving an empty layout.
TEST(DiplomaLayout, AFileIsSavedAndOpened)
{
    testsupport::TempDir dir;
    TLayoutDiploma l = TLayoutDiploma::Nuevo();
    l.campos.append(Campo(CampoPrueba, QRectF(1, 2, 30, 14)));
    const QString fichero = dir.file(QStringLiteral("diploma ñ.kdp"));
    GuardarKdp(fichero, l);
    const TLayoutDiploma leido = AbrirKdp(fichero);
    ASSERT_EQ(leido.campos.size(), 1);
    EXPECT_EQ(leido.campos[0].datos.Tipo, CampoPrueba);
    EXPECT_THROW(AbrirKdp(dir.file(QStringLiteral("no.kdp"))), platform::Exception);
}

TEST(DiplomaLayout, RectanglesKeepTheirProportions)
{
    struct Caso {
        QSize fuente;
        QRect destino;
        QRect esperado;
    };
    // The smaller of the two scales is used and the result centred. For 640x480 in 1000x500 the
    // height decides: 500/480 makes the width 667, and (1000 - 667) / 2 leaves 166 at the left. In
    // 800x1200 the width decides: 800x600, with 300 above. A source without width has no
    // proportion, and the target comes back whole.
    for (const Caso &c : {Caso{{640, 480}, {0, 0, 1000, 500}, {166, 0, 667, 500}},
                          Caso{{640, 480}, {0, 0, 800, 1200}, {0, 300, 800, 600}},
                          Caso{{100, 100}, {0, 0, 50, 50}, {0, 0, 50, 50}},
                          Caso{{0, 100}, {0, 0, 50, 60}, {0, 0, 50, 60}}}) {
        EXPECT_EQ(AjustarRectangulo(c.fuente, c.destino), c.esperado);
    }
}

}  // namespace

namespace {

// Mutated layouts: each reads or is refused with an error, never a crash or a huge allocation.
TEST(DiplomaLayout, MutatedFilesReadOrAreRefused)
{
    TLayoutDiploma l = TLayoutDiploma::Nuevo();
    // A small picture keeps the file short, so more of the random changes fall on the count and
    // the records, and thousands of reads stay quick.
    l.fondo = l.fondo.scaled(32, 24);
    l.campos = {Campo(CampoPiloto, QRectF(1, 2, 30, 14), Tahoma10NegritaAzul()), Campo(CampoGrupo, QRectF(5, 5, 9, 9))};
    const QByteArray bueno = EscribirKdp(l);
    // The seed is fixed, so each run makes the same files and a failure can be repeated.
    std::mt19937 azar(20261215);
    for (int i = 0; i < 3000; ++i) {
        QByteArray b = bueno;
        const int cambios = 1 + int(azar() % 4);
        for (int k = 0; k < cambios; ++k) {
            const auto en = qsizetype(azar() % quint32(b.size()));
            switch (azar() % 3) {
            case 0: b[en] = char(azar()); break;
            case 1: b.truncate(en); break;
            default: b.insert(en, char(azar())); break;
            }
            // Truncating at position 0 empties the file. The next turn would then take a remainder
            // by zero when picking its position, so the changes stop here.
            if (b.isEmpty())
                break;
        }
        TLayoutDiploma leido;
        try {
            LeerKdp(b, leido);
        } catch (const platform::Exception &) {
        }
        // A record without properties takes 34 bytes: 16 of edges, 4 of signature, 11 of class
        // name, 1 of empty name and 2 closing zeros. More fields than that allows would mean the
        // reader made up records the bytes do not hold.
        EXPECT_LE(leido.campos.size(), b.size() / 34 + 1);
    }
}

}  // namespace
