/*
 * Pins down the results of the manager's free helper functions, from identifiers, numbers, times
 * and colours to text encryption, starting programs and writing files. Most tests run through a
 * table of inputs and expected outputs, so a new case is usually a new row. The tests share no
 * state: those that touch files work in their own temporary folder, those that expect a message
 * put a scripted prompt in place first, and the number parsing tests set the locale they need for
 * a scope.
 */
#include "ManagerGlobal.h"

#include <QLocale>
#include "KolvarTest.h"
#include "LocaleGuard.h"

#include "Exception.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "VclColor.h"

#include <QFile>
#include <QThread>

using namespace manager;

namespace {

}  // namespace

TEST(ManagerGlobal, GuidRoutines)
{
    EXPECT_EQ(GuidAHex(GuidVacio), QString(32, QLatin1Char('0')));
    // The bytes all differ, so a misplaced one shows. In the hex form 00112233 turns into
    // 33221100, 4455 into 5544 and 6677 into 7766, while the rest keeps its order.
    const QUuid g(QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    // Memory order: the first three fields little-endian, the last eight bytes as they are.
    EXPECT_EQ(GuidAHex(g), QStringLiteral("33221100554477668899aabbccddeeff"));
    EXPECT_EQ(GuidATexto(g), QStringLiteral("{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    EXPECT_TRUE(GuidNulo(GuidVacio));
    EXPECT_TRUE(GuidIguales(g, QUuid(QStringLiteral("{00112233-4455-6677-8899-aabbccddeeff}"))));
    const QUuid fresh = NuevoGuid();
    EXPECT_FALSE(GuidNulo(fresh));
    EXPECT_FALSE(GuidIguales(fresh, NuevoGuid()));
}

TEST(ManagerGlobal, QuitarExtension)
{
    // The cut is at the first dot, not the last, so race.final.rcf gives race. A dot with nothing
    // after it is no extension and stays.
    const std::pair<const char *, const char *> cases[] = {
        {"race.final.rcf", "race"}, {"carrera", "carrera"}, {"carrera.", "carrera."}, {".", "."}, {"", ""}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(QuitarExtension(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(ManagerGlobal, TextHelpers)
{
    EXPECT_EQ(BoolATexto(true), QStringLiteral("true"));
    EXPECT_EQ(BoolATexto(false), QStringLiteral("false"));
    const QStringList list{QStringLiteral("Uno"), QStringLiteral("Dos"), QStringLiteral("dos")};
    // Case is ignored and the first match wins: "DOS" fits both entry 1 and entry 2, and the
    // answer is 1. No match gives -1.
    EXPECT_EQ(IndiceEnLista(QStringLiteral("DOS"), list), 1);
    EXPECT_EQ(IndiceEnLista(QStringLiteral("tres"), list), -1);
    QString element = QStringLiteral("<piloto");
    // The attribute is appended to a tag that is still open, with a space before it. The value
    // stands in single quotes, so an apostrophe inside it has to be escaped or it would end the
    // value early.
    AnadirAtributo(element, QStringLiteral("nombre"), QStringLiteral("O'Neil & \"Hijos\" <1>"));
    EXPECT_EQ(element, QStringLiteral("<piloto nombre='O&apos;Neil &amp; &quot;Hijos&quot; &lt;1&gt;'"));
    EXPECT_EQ(CampoATexto(QVariant()), QString());
    EXPECT_EQ(CampoATexto(QVariant(QStringLiteral("  Ana\t"))), QStringLiteral("Ana"));
    EXPECT_EQ(CampoATexto(QVariant(42)), QStringLiteral("42"));
}

TEST(ManagerGlobal, TextoAFloatAcceptsEitherSeparator)
{
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Spanish, QLocale::Spain)}) {
        testsupport::LocaleGuard scope(locale);
        EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("3,5")), 3.5) << locale.name().toStdString();
        EXPECT_DOUBLE_EQ(TextoAFloat(QStringLiteral("3.5")), 3.5) << locale.name().toStdString();
        EXPECT_THROW(TextoAFloat(QStringLiteral("tres")), platform::EConvertError);
        // Empty text is an error here, whereas TextoAFloatDef takes it as 0.
        EXPECT_THROW(TextoAFloat(QString()), platform::EConvertError);
    }
}

TEST(ManagerGlobal, TextoAFloatDefUsesOnlyTheLocaleSeparator)
{
    // The default passed below is 7, a value none of the texts spells, so a 7 means the text was
    // refused. Empty text gives 0 and not the default. "3,5" is refused under the C locale and
    // read as 3.5 under the Spanish one.
    const struct {
        QLocale locale;
        const char *texto;
        double valor;
    } cases[] = {
        {QLocale::c(), "", 0},          {QLocale::c(), "3.5", 3.5},     {QLocale::c(), "3,5", 7},
        {QLocale::c(), "x", 7},         {QLocale(QLocale::Spanish, QLocale::Spain), "3,5", 3.5},
        {QLocale(QLocale::Spanish, QLocale::Spain), "3.5", 7},          {QLocale(QLocale::Spanish, QLocale::Spain), "", 0},
    };
    for (const auto &c : cases) {
        testsupport::LocaleGuard scope(c.locale);
        EXPECT_DOUBLE_EQ(TextoAFloatDef(QString::fromLatin1(c.texto), 7), c.valor)
            << c.locale.name().toStdString() << " " << c.texto;
    }
}

TEST(ManagerGlobal, DurationFormats)
{
    // Durations are fractions of a day, and a day has 86400 seconds.
    const double second = 1.0 / 86400;
    // The pattern grows with the duration: seconds alone below one minute, minutes from exactly 60
    // s, hours from exactly 3600 s. So 59.999 s gives "59.999" and 60 s gives "01:00.000".
    const struct {
        double days;
        const char *pattern;
        const char *text;
    } cases[] = {
        {59.999 * second, "ss.zzz", "59.999"},
        {60 * second, "nn:ss.zzz", "01:00.000"},
        {(59 * 60 + 59.5) * second, "nn:ss.zzz", "59:59.500"},
        {3600 * second, "hh:nn:ss.zzz", "01:00:00.000"},
        {(2 * 3600 + 3 * 60 + 4.005) * second, "hh:nn:ss.zzz", "02:03:04.005"},
    };
    for (const auto &k : cases) {
        EXPECT_EQ(FormatoTiempo(k.days), QString::fromLatin1(k.pattern)) << k.text;
        EXPECT_EQ(TiempoATexto(k.days), QString::fromLatin1(k.text));
    }
}

TEST(ManagerGlobal, MinutosAHMS)
{
    // Whole hours and minutes are split off first and the rest is rounded to seconds: 125.25 gives
    // 2 h, 5 min and 0.25 * 60 = 15 s. The rounding does not carry into the minutes, so 0.995 min,
    // which is 59.7 s, gives 60 s.
    const struct {
        double minutes;
        int h, m, s;
    } cases[] = {{2.7, 0, 2, 42}, {125.25, 2, 5, 15}, {0.995, 0, 0, 60}, {60, 1, 0, 0}, {0, 0, 0, 0}};
    for (const auto &k : cases) {
        // Starting at -1 shows that all three outputs are written, even when the result is 0.
        int h = -1, m = -1, s = -1;
        MinutosAHMS(k.minutes, h, m, s);
        EXPECT_EQ(h, k.h) << k.minutes;
        EXPECT_EQ(m, k.m) << k.minutes;
        EXPECT_EQ(s, k.s) << k.minutes;
    }
}

TEST(ManagerGlobal, TextColoursOnBackgrounds)
{
    // Text on a background is white below a lightness of 0.4, yellow up to 0.6 and black above it.
    // For a grey the lightness is its level over 255: 101 gives 0.396 and 103 gives 0.404, either
    // side of the first limit; 152 gives 0.596 and 154 gives 0.604 around the second. The contrast
    // colour has no yellow and changes from white to black somewhere between 0.404 and 0.502.
    const struct {
        platform::TColor fondo, texto, contraste;
    } cases[] = {
        {platform::clRed, platform::clWhite, platform::clWhite},                      // L = 0.299
        {platform::MakeColor(128, 128, 128), platform::clYellow, platform::clBlack},  // L about 0.502
        {platform::MakeColor(101, 101, 101), platform::clWhite, platform::clWhite},   // L just below 0.4
        {platform::MakeColor(103, 103, 103), platform::clYellow, platform::clWhite},  // just above 0.4
        {platform::MakeColor(152, 152, 152), platform::clYellow, platform::clBlack},  // just below 0.6
        {platform::MakeColor(154, 154, 154), platform::clBlack, platform::clBlack},   // just above 0.6
        {platform::clWhite, platform::clBlack, platform::clBlack},
        {platform::clBlack, platform::clWhite, platform::clWhite},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ColorTextoSobreFondo(c.fondo), c.texto) << std::hex << c.fondo;
        EXPECT_EQ(ColorContraste(c.fondo), c.contraste) << std::hex << c.fondo;
    }
    // A system colour is resolved first: the window background is light on the default palette.
    EXPECT_EQ(ColorTextoSobreFondo(platform::clWindow), ColorTextoSobreFondo(platform::ColorToRGB(platform::clWindow)));
}

TEST(ManagerGlobal, CifrarTextoRoundTrip)
{
    EXPECT_EQ(CifrarTexto(QByteArray(), ClaveCifradoGestor), QString());
    // The timing program's value for the same text and key: both programs share kolvar.ini.
    EXPECT_EQ(CifrarTexto("secret", ClaveCifradoGestor), QStringLiteral("297E20F12434"));
    EXPECT_EQ(DescifrarTexto(QStringLiteral("297e20f12434"), ClaveCifradoGestor), QByteArray("secret"));
    for (int length : {1, 2, 17, 254, 255}) {
        QByteArray texto;
        // The step of 37 is odd, so no value repeats within 256 bytes. The 255-byte text therefore
        // holds 255 different values, zero and bytes above 127 among them, and shows that the
        // routines work on raw bytes and not just on readable text.
        for (int i = 0; i < length; ++i)
            texto.append(static_cast<char>((i * 37 + length) & 0xFF));
        // Includes both ends of the 16-bit key range.
        for (std::uint16_t key : {std::uint16_t(0), ClaveCifradoGestor, std::uint16_t(0xFFFF)}) {
            const QString cifrado = CifrarTexto(texto, key);
            // Each byte becomes two hexadecimal digits, so 17 bytes give 34 characters.
            ASSERT_EQ(cifrado.size(), 2 * length);
            EXPECT_EQ(cifrado, cifrado.toUpper());
            EXPECT_EQ(DescifrarTexto(cifrado, key), texto) << length << " " << key;
            EXPECT_EQ(DescifrarTexto(cifrado.toLower(), key), texto) << length << " " << key;
        }
    }
    // A pair that is not hexadecimal stands for a blank; an odd digit at the end is ignored.
    const QString cifrado = CifrarTexto("ab", ClaveCifradoGestor);
    EXPECT_EQ(DescifrarTexto(cifrado + QStringLiteral("7"), ClaveCifradoGestor), QByteArray("ab"));
    EXPECT_EQ(DescifrarTexto(QStringLiteral("zz"), 0).size(), 1);
}

TEST(ManagerGlobal, RaceFormatAndStageNames)
{
    // The low byte decides: 0x101 ends in 1 and 0x304 in 4, so both count, while 0x100 ends in 0
    // and does not.
    for (int f : {1, 4, 0x101, 0x304})
        EXPECT_TRUE(EsFormatoQ(f)) << f;
    for (int f : {0, 2, 3, 0x100})
        EXPECT_FALSE(EsFormatoQ(f)) << f;
    EXPECT_EQ(NombreTipoCarrera(1), QStringLiteral("Final"));
    EXPECT_EQ(NombreTipoCarrera(0), QStringLiteral("Manga"));
    EXPECT_EQ(NombreTipoCarrera(4), QStringLiteral("Manga"));
}

TEST(ManagerGlobal, EjecutarProcesoPassesEachArgumentWhole)
{
    testsupport::TempDir dir;
    const QString salida = dir.file(QStringLiteral("args.txt"));
    // The shell takes the first argument after the script as $0, here the output path, and the
    // rest as "$@". printf repeats its format for each of them, so "a b" and "c;d" must come out
    // as two pieces; splitting at the space or acting on the semicolon would change the text.
    ASSERT_TRUE(EjecutarProceso(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0\""), salida,
                                 QStringLiteral("a b"), QStringLiteral("c;d")},
                                dir.path()));
    // The program runs on its own after the call returns, so its output is awaited for up to 100 *
    // 20 ms, about 2 s. A missing file has size 0, and a new QFileInfo on each pass avoids a
    // remembered size.
    for (int i = 0; i < 100 && !QFileInfo(salida).size(); ++i)
        QThread::msleep(20);
    EXPECT_EQ(dir.read(QStringLiteral("args.txt")), QByteArray("a b|c;d|"));

}

// A program that does not start is named with its whole path, and why it did not start is said in the user's
// language, not in the system's words ("execv: ...").
TEST(ManagerGlobal, AProgramThatDoesNotStartIsNamedWithWhy)
{
    testsupport::TempDir dir;
    const QString sinPermiso = dir.write(QStringLiteral("sin-permiso"), "#!/bin/sh\n");
    QFile::setPermissions(sinPermiso, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An empty message falls back to the text about restarting the application. A path that does
    // not exist gets its own reason, while a file without execute permission and a folder share
    // the other one.
    const struct {
        QString programa, mensaje, dice;
    } casos[] = {
        {dir.file(QStringLiteral("no-such-program")), {},
         QStringLiteral("Error reiniciando la aplicación.\nNo existe el programa %1.").arg(dir.file(QStringLiteral("no-such-program")))},
        {sinPermiso, QStringLiteral("No se ha podido iniciar Kolvar"),
         QStringLiteral("No se ha podido iniciar Kolvar\nEl programa %1 no se puede ejecutar: no tiene permiso de ejecución.").arg(sinPermiso)},
        {dir.path(), QStringLiteral("No se ha podido iniciar Kolvar"),
         QStringLiteral("No se ha podido iniciar Kolvar\nEl programa %1 no se puede ejecutar: no tiene permiso de ejecución.").arg(dir.path())},
    };
    for (const auto &c : casos) {
        // A new prompt for each case, so the count of shown messages starts again from none.
        testsupport::ScriptedPrompt prompt;
        EXPECT_FALSE(EjecutarProceso(c.programa, {}, dir.path(), c.mensaje));
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_EQ(prompt.shown[0].text, c.dice);
        EXPECT_FALSE(prompt.shown[0].text.contains(QStringLiteral("execv"))) << prompt.shown[0].text.toStdString();
    }
}

TEST(ManagerGlobal, FileWritersMakeTheFolderAndWriteTheirEncoding)
{
    testsupport::TempDir dir;
    // The byte strings fix the line ends and marks of each writer. The list is joined with CR LF
    // and has none after its last line, and UTF-8 text keeps its bare LF and gets no byte order
    // mark. UTF-16 starts with FF FE and turns LF into CR LF: 2 + 2 + 4 + 2 + 4 = 14 bytes, a
    // length given explicitly because the zero bytes would otherwise end the string.
    struct Case {
        const char *name;
        std::function<void(const QString &)> write;
        QByteArray bytes;
    } cases[] = {
        {"ansi", [](const QString &f) { GrabarFicheroAnsi(f, QByteArray("a\xe9\r\n")); }, QByteArray("a\xe9\r\n")},
        {"utf8", [](const QString &f) { GrabarFicheroUTF8(f, QStringLiteral("Jos\u00e9")); }, QByteArray("Jos\xc3\xa9")},
        {"list", [](const QString &f) { GrabarFicheroLista(f, {QStringLiteral("a"), QStringLiteral("b")}); },
         QByteArray("a\r\nb")},
        {"text utf8", [](const QString &f) { GrabarTextoFichero(f, QStringLiteral("x\ny"), true); }, QByteArray("x\ny")},
        {"text utf16", [](const QString &f) { GrabarTextoFichero(f, QStringLiteral("x\ny\n"), false); },
         QByteArray("\xff\xfex\0\r\0\n\0y\0\r\0\n\0", 14)},
    };
    for (const Case &c : cases) {
        // The first case finds no new/folder and depends on the writer to make both levels.
        const QString file = dir.file(QStringLiteral("new/folder/") + QLatin1String(c.name) + QStringLiteral(".txt"));
        c.write(file);
        EXPECT_EQ(dir.read(QStringLiteral("new/folder/") + QLatin1String(c.name) + QStringLiteral(".txt")), c.bytes)
            << c.name;
    }
}

TEST(ManagerGlobal, AFileThatCannotBeWrittenRaisesAndKeepsTheOldOne)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("kept.txt"), "old");
    // A folder of the same name as the file to create makes the replacement fail.
    QDir().mkpath(dir.file(QStringLiteral("blocked.txt")));
    EXPECT_THROW(GrabarFicheroUTF8(dir.file(QStringLiteral("blocked.txt")), QStringLiteral("x")), platform::FileError);
    // Here kept.txt would have to be a folder, but it is a file. The writer must raise and leave
    // it as it was, which the next two checks confirm.
    EXPECT_THROW(GrabarFicheroAnsi(dir.file(QStringLiteral("kept.txt/inside")), "x"), platform::FileError);
    EXPECT_EQ(dir.read(QStringLiteral("kept.txt")), QByteArray("old"));
    EXPECT_TRUE(QFileInfo(file).isFile());
}

TEST(ManagerGlobal, TemporaryHtmlFileNameLeavesItsEmptyFile)
{
    const QString name = FicheroTemporalHtml();
    ASSERT_TRUE(name.endsWith(QStringLiteral(".html")));
    // Dropping the five characters of ".html" gives the name of the empty file that the call
    // created. The returned name is a different one, with the extension added.
    const QString created = name.chopped(5);
    EXPECT_TRUE(QFileInfo(created).fileName().startsWith(QStringLiteral("KLV")));
    EXPECT_TRUE(QFileInfo(created).isFile());
    EXPECT_EQ(QFileInfo(created).size(), 0);
    EXPECT_NE(FicheroTemporalHtml(), name);
    QFile::remove(created);
}

TEST(ManagerGlobal, TimePlaceholdersAndVersion)
{
    EXPECT_EQ(TiempoVacio(), QStringLiteral("--:--:--"));
    // The separator is taken from the current locale, so these expectations hold whichever locale
    // the tests run under.
    const QString sep = QLocale().decimalPoint();
    EXPECT_EQ(TiempoVueltaVacio(), QStringLiteral("--:--") + sep + QStringLiteral("---"));
    EXPECT_EQ(FormatoTiempoVuelta(), QStringLiteral("nn:ss") + sep + QStringLiteral("zzz"));
    EXPECT_EQ(FormatoSegundos(), QStringLiteral("s") + sep + QStringLiteral("zzz"));
    EXPECT_EQ(FormatoHoraMs(), QStringLiteral("h:nn:ss") + sep + QStringLiteral("zzz"));
    // An empty path stands for the program itself, whose major and minor numbers replace the two
    // %d in turn. A file without version information, such as /bin/sh, gives an empty text.
    EXPECT_EQ(VersionFichero(QString(), QStringLiteral("v%d-%d")),
              QStringLiteral("v%1-%2").arg(KOLVAR_VERSION_MAJOR).arg(KOLVAR_VERSION_MINOR));
    EXPECT_EQ(VersionFichero(QStringLiteral("/bin/sh"), QStringLiteral("Kolvar")), QString());
    EXPECT_TRUE(VersionPrograma().contains(QStringLiteral(" Build ")));
}
