/*
 * Checks the event log from single text helpers up to whole files on disk. The helper tests fix
 * the form of times, car numbers, level colours and file lines; the fixture tests then add entries
 * to a log, watch it as a Qt item model, and save, reload, rotate and clear it. The fixture gives
 * the log a clock that tests can set, records prompts in place of showing them, and restores the
 * global settings afterwards, so exact bytes and file names can be expected. A bulk update holds
 * back the notices to views until its outermost end.
 */
#include "EventLog.h"

#include "Prompt.h"
#include "TempDir.h"
#include "TextFile.h"
#include "uGlobal.h"
#include "uKolvar.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include "KolvarTest.h"

namespace timing {
// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// TLogItem. A failed comparison then shows the fields of both entries.
void PrintTo(const TLogItem &e, std::ostream *os)
{
    *os << '{' << e.Nivel << " \"" << e.Hora.toStdString() << "\" \"" << e.TextoCoche.toStdString() << "\" \""
        << e.Texto.toStdString() << "\" " << e.Color.name().toStdString() << '}';
}
}  // namespace timing

using namespace timing;

namespace {

// 89 milliseconds make the zero padding visible: the entry time must read 14:03:07.089. The same
// moment gives the stamp 20240506-140307 in the names of rotated files.
const QDateTime kAhora(QDate(2024, 5, 6), QTime(14, 3, 7, 89));

// Two bytes for each UTF-16 unit in the machine's own byte order, without a terminator. This
// agrees with the FF FE mark put before it below only on a little-endian machine.
QByteArray Utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray FicheroUnicode(const QString &text)
{
    return QByteArray("\xFF\xFE", 2) + Utf16(text);
}

// Keeps the start-up globals the log reads and puts them back after the test.
class EventLogTest : public ::testing::Test {
protected:
    // Members are initialised in the order of their declaration, so the old globals are copied
    // first, and mensajes_ exists before the handler that appends to it is installed.
    EventLogTest()
        : ocultar_(OcultarDepuracion), maxLog_(MaxLogSize), carpeta_(CarpetaDatos),
          handler_(platform::SetPromptHandler([this](const platform::PromptRequest &r) {
              // Answering Ok at once keeps a failed save from waiting for a user; the tests read
              // mensajes_ to see what would have been shown.
              mensajes_.append(r);
              return platform::Button::Ok;
          }))
    {
        // The lambda reads ahora_ at each call, so a test can move the clock after the log has
        // been built.
        log_.SetReloj([this] { return ahora_; });
    }
    // The prompt handler captures this fixture, so the previous one must be back in place before
    // the object goes away. Globals left changed would alter the results of later tests.
    ~EventLogTest() override
    {
        OcultarDepuracion = ocultar_;
        MaxLogSize = maxLog_;
        CarpetaDatos = carpeta_;
        platform::SetPromptHandler(handler_);
    }

    // Entries for a car, without a car and for a three-digit car.
    void TresEntradas()
    {
        log_.AgregarEnHora(std::nullopt, QStringLiteral("Start"), 1, kAhora);
        log_.AgregarEnHora(5, QStringLiteral("Car five"), 3, kAhora);
        log_.AgregarEnHora(123, QStringLiteral("Car big"), 4, kAhora);
    }

    bool ocultar_;
    std::int64_t maxLog_;
    QString carpeta_;
    QList<platform::PromptRequest> mensajes_;
    platform::PromptHandler handler_;
    QDateTime ahora_ = kAhora;
    TEventLog log_;
    testsupport::TempDir dir_;
};

TEST(EventLogText, CarTextHasAtLeastTwoDigitsOrTwoBlanks)
{
    // Numbers are padded to two digits: 5 becomes "05", while 123 stays as it is. Car 0 is a real
    // car and must differ from no car, which gives two blanks.
    const struct {
        std::optional<int> dorsal;
        const char *texto;
    } casos[] = {{std::nullopt, "  "}, {0, "00"}, {5, "05"}, {42, "42"}, {123, "123"}, {1234, "1234"}};
    for (const auto &c : casos)
        EXPECT_EQ(TextoCoche(c.dorsal), QLatin1String(c.texto)) << c.texto;
}

TEST(EventLogText, WallClockTimeHasFixedSeparators)
{
    EXPECT_EQ(TextoHora(kAhora), QStringLiteral("14:03:07.089"));
    EXPECT_EQ(TextoHora(QDateTime(QDate(2024, 1, 1), QTime(0, 0))), QStringLiteral("00:00:00.000"));
}

TEST(EventLogText, RaceTimeDoesNotWrapAtOneDay)
{
    // This overload takes race time as a fraction of a day. One ms is 1/86400000 of it, so 1500 *
    // ms has to print as one and a half seconds.
    constexpr double ms = 1.0 / 86400000;
    // Twenty-five hours and 1 ms print as 25:00:00.001 and do not start again at 01. Just under
    // half a millisecond goes to zero, and a negative time is shown as zero.
    const struct {
        double dias;
        const char *texto;
    } casos[] = {
        {0, "00:00:00.000"},
        {1500 * ms, "00:00:01.500"},
        {(3600000.0 * 9 + 60000 * 59 + 59999) * ms, "09:59:59.999"},
        {(3600000.0 * 25 + 1) * ms, "25:00:00.001"},
        {0.4999 * ms, "00:00:00.000"},
        {-5000 * ms, "00:00:00.000"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TextoHora(c.dias), QLatin1String(c.texto)) << c.texto;
}

TEST(EventLogText, ElapsedSecondsAreTotalSeconds)
{
    // The argument is in milliseconds, and minutes are not split off: 3723004 is 1 h 2 min 3.004 s
    // but prints as 3723.004. Whole seconds have at least two digits, with a minus sign placed
    // before the padding.
    EXPECT_EQ(TextoSegundos(75000), QStringLiteral("75.000"));
    EXPECT_EQ(TextoSegundos(5123), QStringLiteral("05.123"));
    EXPECT_EQ(TextoSegundos(3723004), QStringLiteral("3723.004"));
    EXPECT_EQ(TextoSegundos(-1500), QStringLiteral("-01.500"));
}

TEST(EventLogText, LevelColoursNeverLeaveTheTable)
{
    // Level 1 has no constant of its own; it takes the base colour of the application's palette,
    // so the expected value must be read from there too.
    EXPECT_EQ(ColorNivel(1), QGuiApplication::palette().color(QPalette::Base));
    EXPECT_EQ(ColorNivel(2).rgb(), ColorAzulClaro);
    EXPECT_EQ(ColorNivel(3).rgb(), ColorVerde);
    EXPECT_EQ(ColorNivel(4).rgb(), ColorRojo);
    EXPECT_EQ(ColorNivel(5).rgb(), ColorAmarillo);
    EXPECT_EQ(ColorNivel(6).rgb(), ColorMagenta);
    // A level can come from any letter in a file, as 39 does from "g", so a value outside 1 to 6
    // must fall back to white.
    for (int nivel : {0, -3, 7, 39, 100000})
        EXPECT_EQ(ColorNivel(nivel).rgb(), ColorBlanco) << nivel;
}

TEST(EventLogText, RowTextSeparatesTimeCarAndMessage)
{
    // Two blanks stand on each side of the car. An empty car text is filled to the same width as
    // two blanks, so the messages stay in line.
    EXPECT_EQ(TextoFila({"10:00:00.000", "05", "Lap", 3, {}}), QStringLiteral("10:00:00.000  05  Lap"));
    EXPECT_EQ(TextoFila({"10:00:00.000", "  ", "Start", 1, {}}), QStringLiteral("10:00:00.000      Start"));
    EXPECT_EQ(TextoFila({"10:00:00.000", "", "Start", 1, {}}), QStringLiteral("10:00:00.000      Start"));
}

TEST(EventLogText, FileLinesReadBack)
{
    const QColor blanco(ColorBlanco);
    // The first letter is the level, with "A" as 1: "D" is 4, and "g", 38 places after "A", is 39.
    // Twelve characters of time follow. The car field keeps the blanks around it, so " 05 " has
    // four characters and " 123 " five. A line that stops early, such as "D10:00", leaves the
    // other fields empty.
    const struct {
        const char *linea;
        TLogItem item;
    } casos[] = {
        {"A10:00:00.000    Start", {"10:00:00.000", "    ", "Start", 1, ColorNivel(1)}},
        {"B10:00:00.000 05 Fixed", {"10:00:00.000", " 05 ", "Fixed", 2, QColor(ColorAzulClaro)}},
        // A three- or four-digit car keeps the message in place.
        {"D10:00:00.000 123 Car big", {"10:00:00.000", " 123 ", "Car big", 4, QColor(ColorRojo)}},
        {"F10:00:00.000 1234 x", {"10:00:00.000", " 1234 ", "x", 6, QColor(ColorMagenta)}},
        // Digits at the start of a message are not taken for a car.
        {"E10:00:00.000    42 laps", {"10:00:00.000", "    ", "42 laps", 5, QColor(ColorAmarillo)}},
        {"C10:00:00.000 05 7 laps", {"10:00:00.000", " 05 ", "7 laps", 3, QColor(ColorVerde)}},
        // No level letter: white level 1, the first character kept.
        {"12:00:00.000    hello", {"12:00:00.000", "    ", "hello", 1, blanco}},
        // Letters beyond "F" keep their level and are drawn white.
        {"G10:00:00.000 07 seven", {"10:00:00.000", " 07 ", "seven", 7, blanco}},
        {"g10:00:00.000    lower", {"10:00:00.000", "    ", "lower", 39, blanco}},
        {"D10:00", {"10:00", "", "", 4, QColor(ColorRojo)}},
    };
    for (const auto &c : casos) {
        const auto item = LeerLineaFichero(QString::fromLatin1(c.linea));
        // An assertion that ends the test is needed here, since the checks below dereference the
        // optional.
        ASSERT_TRUE(item) << c.linea;
        EXPECT_EQ(item->Hora, c.item.Hora) << c.linea;
        EXPECT_EQ(item->TextoCoche, c.item.TextoCoche) << c.linea;
        EXPECT_EQ(item->Texto, c.item.Texto) << c.linea;
        EXPECT_EQ(item->Nivel, c.item.Nivel) << c.linea;
        EXPECT_EQ(item->Color, c.item.Color) << c.linea;
    }
    EXPECT_FALSE(LeerLineaFichero(QString()));
}

TEST_F(EventLogTest, DebugLevelDroppedOnlyWhileHidden)
{
    OcultarDepuracion = true;
    log_.Agregar(std::nullopt, QStringLiteral("debug"), 6);
    EXPECT_TRUE(log_.Eventos().isEmpty());
    log_.Agregar(std::nullopt, QStringLiteral("info"), 5);
    ASSERT_EQ(log_.Eventos().size(), 1);
    EXPECT_EQ(log_.Eventos().at(0).Texto, QStringLiteral("info"));

    // The race window filters before calling AgregarEnHora, which keeps everything.
    log_.AgregarEnHora(std::nullopt, QStringLiteral("debug at"), 6, kAhora);
    EXPECT_EQ(log_.Eventos().size(), 2);

    // The setting acts at the moment an entry is added. Clearing it does not bring back the first
    // debug entry, so there are three entries afterwards and not four.
    OcultarDepuracion = false;
    log_.Agregar(std::nullopt, QStringLiteral("debug shown"), 6);
    ASSERT_EQ(log_.Eventos().size(), 3);
    EXPECT_EQ(log_.Eventos().at(2).Color.rgb(), ColorMagenta);
}

TEST_F(EventLogTest, EntriesCarryTimeCarLevelAndColour)
{
    // Agregar asks the clock, so this changed time shows in the first entry; the other two carry
    // the time they were given.
    ahora_ = QDateTime(QDate(2024, 5, 6), QTime(9, 8, 7, 6));
    log_.Agregar(5, QStringLiteral("wall clock"), 3);
    // 61 minutes and 2500 ms, divided by the milliseconds of a day, must read 01:01:02.500.
    log_.AgregarEnHora(123, QStringLiteral("race time"), 2, (61 * 60000.0 + 2500) / 86400000);
    log_.AgregarEnHora(std::nullopt, QStringLiteral("no car"), 4, kAhora);

    const QList<TLogItem> &e = log_.Eventos();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0], (TLogItem{"09:08:07.006", "05", "wall clock", 3, QColor(ColorVerde)}));
    EXPECT_EQ(e[1], (TLogItem{"01:01:02.500", "123", "race time", 2, QColor(ColorAzulClaro)}));
    EXPECT_EQ(e[2], (TLogItem{"14:03:07.089", "  ", "no car", 4, QColor(ColorRojo)}));
}

TEST_F(EventLogTest, HeaderAndClear)
{
    // The header quotes this folder, so it has to be set before Limpiar runs. The fixture puts the
    // old value back.
    CarpetaDatos = QStringLiteral("/data/kolvar/Datos/");
    log_.AgregarEnHora(5, QStringLiteral("old"), 3, kAhora);
    // The old entry goes first and the header is written after it, which is why three entries
    // remain and not four.
    log_.Limpiar(true);

    const QList<TLogItem> &e = log_.Eventos();
    ASSERT_EQ(e.size(), 3);
    EXPECT_EQ(e[0], (TLogItem{"14:03:07.089", "  ", "[2024-05-06 14:03:07.089 LOG STARTED]", 1, ColorNivel(1)}));
    EXPECT_EQ(e[1], (TLogItem{"14:03:07.089", "  ", TextoVersion(), 1, ColorNivel(1)}));
    EXPECT_EQ(e[2], (TLogItem{"14:03:07.089", "  ", "Kolvar data path set to /data/kolvar/Datos/", 5,
                              QColor(ColorAmarillo)}));
    EXPECT_EQ(log_.rowCount(), 3);

    log_.Limpiar(false);
    EXPECT_TRUE(log_.Eventos().isEmpty());
    EXPECT_EQ(log_.rowCount(), 0);
}

TEST_F(EventLogTest, SaveWritesUnicodeLinesExactly)
{
    TresEntradas();
    const QString f = dir_.file(QStringLiteral("race.log"));
    // With an empty second argument the entries go to the first path, and false replaces a file
    // that is already there.
    log_.GuardarFichero(f, QString(), false);

    // The car text is framed by one blank on each side: no car gives four blanks, car 5 gives " 05
    // ", and car 123 moves its message one column to the right. The last line ends in CR LF as
    // well.
    EXPECT_EQ(dir_.read(QStringLiteral("race.log")),
              FicheroUnicode(QStringLiteral("A14:03:07.089    Start\r\n"
                                            "C14:03:07.089 05 Car five\r\n"
                                            "D14:03:07.089 123 Car big\r\n")));
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(EventLogTest, SavedEntriesReloadAndStayStableOverRoundTrips)
{
    TresEntradas();
    // The check mark lies outside Latin-1, so it comes back intact only if both saving and loading
    // keep full Unicode.
    log_.AgregarEnHora(std::nullopt, QString::fromUtf8("Piloto Ñandú ✓"), 5, kAhora);
    const QString f = dir_.file(QStringLiteral("race.log"));
    log_.GuardarFichero(f, QString(), false);

    // Loaded car texts keep the blanks of the file, so "05" comes back as " 05 ". Saving must not
    // add a second pair of blanks to them, or each round trip would push the message further
    // right.
    TEventLog uno;
    uno.CargarFichero(f);
    const QList<TLogItem> &e = uno.Eventos();
    ASSERT_EQ(e.size(), 4);
    EXPECT_EQ(e[0], (TLogItem{"14:03:07.089", "    ", "Start", 1, ColorNivel(1)}));
    EXPECT_EQ(e[1], (TLogItem{"14:03:07.089", " 05 ", "Car five", 3, QColor(ColorVerde)}));
    EXPECT_EQ(e[2], (TLogItem{"14:03:07.089", " 123 ", "Car big", 4, QColor(ColorRojo)}));
    EXPECT_EQ(e[3].Texto, QString::fromUtf8("Piloto Ñandú ✓"));

    // Reloaded entries saved again give the same file, so the message never drifts.
    const QString g = dir_.file(QStringLiteral("again.log"));
    uno.GuardarFichero(g, QString(), false);
    EXPECT_EQ(dir_.read(QStringLiteral("again.log")), dir_.read(QStringLiteral("race.log")));
    TEventLog dos;
    dos.CargarFichero(g);
    EXPECT_EQ(dos.Eventos(), uno.Eventos());
}

TEST_F(EventLogTest, LoadAppendsAndSkipsEmptyLines)
{
    log_.AgregarEnHora(std::nullopt, QStringLiteral("before"), 4, kAhora);
    // The blank line must not become an entry. "1 plain line" has no level letter and is exactly
    // twelve characters long, so all of it is taken as the time and its message is empty.
    const QString f = dir_.write(QStringLiteral("old.log"),
                                 FicheroUnicode(QStringLiteral("C10:00:00.000 07 one\r\n\r\n"
                                                               "1 plain line\r\nD10:00:01.000    two\r\n")));
    log_.CargarFichero(f);

    QStringList textos;
    for (const TLogItem &e : log_.Eventos())
        textos << e.Texto;
    EXPECT_EQ(textos, (QStringList{"before", "one", "", "two"}));
    EXPECT_EQ(log_.Eventos().at(2).Hora, QStringLiteral("1 plain line"));
    EXPECT_EQ(log_.Eventos().at(2).Color.rgb(), ColorBlanco);
    EXPECT_EQ(log_.rowCount(), 4);
    // A bulk update left open by loading would hide later rows from the views.
    EXPECT_FALSE(log_.Actualizando());
}

TEST_F(EventLogTest, MissingLogFileIsLoggedAtLevelFive)
{
    const QString f = dir_.file(QStringLiteral("none.log"));
    log_.CargarFichero(f);
    ASSERT_EQ(log_.Eventos().size(), 1);
    EXPECT_EQ(log_.Eventos().at(0).Texto, f + QStringLiteral(" Log file not available"));
    EXPECT_EQ(log_.Eventos().at(0).Nivel, 5);
}

TEST_F(EventLogTest, UnreadableLogFileIsLoggedNotThrown)
{
    // A folder under the log's name exists but cannot be read as a file, so it is reported as an
    // error at level 4 and not as a missing log at level 5.
    QDir(dir_.path()).mkpath(QStringLiteral("folder.log"));
    log_.CargarFichero(dir_.file(QStringLiteral("folder.log")));
    ASSERT_EQ(log_.Eventos().size(), 1);
    EXPECT_TRUE(log_.Eventos().at(0).Texto.startsWith(QStringLiteral("CargarFichero: ")));
    EXPECT_EQ(log_.Eventos().at(0).Nivel, 4);
    // The bulk state has to be closed when reading fails, too.
    EXPECT_FALSE(log_.Actualizando());
}

// A UTF-16 log file of exactly `bytes` bytes (BOM included), made of whole lines.
QByteArray FicheroDeTamano(qsizetype bytes)
{
    // The mark takes two bytes and each character two more, so 1 MiB gives 524287 characters. The
    // loop adds lines of 100 until fewer than 200 remain, here 187 after 5241 lines, and the last
    // line fills that exactly: one letter, 184 fillers and the line end. The size must be even and
    // leave room for at least three characters.
    const qsizetype caracteres = (bytes - 2) / 2;
    QString texto;
    texto.reserve(caracteres);
    while (caracteres - texto.size() >= 200)
        texto += QLatin1Char('D') + QString(97, QLatin1Char('x')) + QStringLiteral("\r\n");
    texto += QLatin1Char('D') + QString(caracteres - texto.size() - 3, QLatin1Char('y')) + QStringLiteral("\r\n");
    QByteArray fichero = FicheroUnicode(texto);
    EXPECT_EQ(fichero.size(), bytes);
    return fichero;
}

TEST_F(EventLogTest, AppendKeepsOldLinesUpToTheSizeLimit)
{
    // The limit is in MiB, and a file of exactly 1048576 bytes is still within it.
    MaxLogSize = 1;
    const QByteArray viejo = FicheroDeTamano(1024 * 1024);
    const QString f = dir_.write(QStringLiteral("Entreno.log"), viejo);
    log_.AgregarEnHora(5, QStringLiteral("new"), 3, kAhora);
    log_.GuardarFichero(f, QString(), true);

    // The new line follows the old bytes directly; a second byte order mark in the middle would
    // fail this comparison.
    EXPECT_EQ(dir_.read(QStringLiteral("Entreno.log")), viejo + Utf16(QStringLiteral("C14:03:07.089 05 new\r\n")));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(EventLogTest, AppendRotatesAFileOverTheLimit)
{
    MaxLogSize = 1;
    // One UTF-16 unit over the limit, the smallest step such a file can grow by, is enough to
    // rotate it.
    const QByteArray viejo = FicheroDeTamano(1024 * 1024 + 2);
    const QString f = dir_.write(QStringLiteral("Entreno.log"), viejo);
    log_.AgregarEnHora(5, QStringLiteral("new"), 3, kAhora);
    log_.GuardarFichero(f, QString(), true);

    EXPECT_EQ(dir_.read(QStringLiteral("Entreno.log")), FicheroUnicode(QStringLiteral("C14:03:07.089 05 new\r\n")));
    // The old file is kept whole under its name plus the time of the log's clock, while the new
    // one starts with a mark of its own.
    EXPECT_EQ(dir_.read(QStringLiteral("Entreno.log.20240506-140307")), viejo);
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(EventLogTest, RotationNeverOverwritesAnEarlierRotation)
{
    // With a limit of 0 even this short file is too big. The stamped name and its "-1" are both
    // taken, as after two rotations within one second, so the next free number is 2.
    MaxLogSize = 0;
    const QString f = dir_.write(QStringLiteral("Entreno.log"), FicheroUnicode(QStringLiteral("Dthird\r\n")));
    dir_.write(QStringLiteral("Entreno.log.20240506-140307"), "first");
    dir_.write(QStringLiteral("Entreno.log.20240506-140307-1"), "second");
    log_.GuardarFichero(f, QString(), true);

    EXPECT_EQ(dir_.read(QStringLiteral("Entreno.log.20240506-140307")), QByteArray("first"));
    EXPECT_EQ(dir_.read(QStringLiteral("Entreno.log.20240506-140307-1")), QByteArray("second"));
    EXPECT_EQ(dir_.read(QStringLiteral("Entreno.log.20240506-140307-2")), FicheroUnicode(QStringLiteral("Dthird\r\n")));
}

TEST_F(EventLogTest, FailedSaveShowsTheErrorAndLeavesFilesAsTheyWere)
{
    // A limit of 0 makes a rotation due, so the test would notice a log renamed before the
    // destination turned out to be unusable.
    MaxLogSize = 0;
    TresEntradas();
    const QByteArray viejo = FicheroUnicode(QStringLiteral("Dold line\r\n"));
    const QString f = dir_.write(QStringLiteral("Entreno.log"), viejo);
    QDir(dir_.path()).mkpath(QStringLiteral("taken.log"));

    // One destination lies in a folder that does not exist; the other is itself a folder.
    const QString destinos[] = {dir_.file(QStringLiteral("missing/folder/out.log")), dir_.file(QStringLiteral("taken.log"))};
    for (const QString &destino : destinos) {
        mensajes_.clear();
        log_.GuardarFichero(f, destino, true);
        ASSERT_EQ(mensajes_.size(), 1) << destino.toStdString();
        EXPECT_EQ(mensajes_[0].kind, platform::PromptKind::Error);
        EXPECT_FALSE(mensajes_[0].text.isEmpty());
        EXPECT_EQ(dir_.read(QStringLiteral("Entreno.log")), viejo);
        EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("Entreno.log.*")}, QDir::Files).size(), 0);
    }
    // The failure is shown as a prompt and not added as an entry, and the unsaved entries stay in
    // the log.
    EXPECT_EQ(log_.Eventos().size(), 3);
}

TEST_F(EventLogTest, BulkUpdateNotifiesViewsOnce)
{
    log_.AgregarEnHora(std::nullopt, QStringLiteral("before"), 4, kAhora);
    int inserciones = 0, reinicios = 0;
    // Row 0 exists before the update, so the 2000 entries added during it must arrive as the
    // single range 1 to 2000.
    QObject::connect(&log_, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int first, int last) {
        ++inserciones;
        EXPECT_EQ(first, 1);
        EXPECT_EQ(last, 2000);
    });
    QObject::connect(&log_, &QAbstractItemModel::modelReset, [&] { ++reinicios; });

    log_.IniciarActualizacion();
    // Updates nest. The first end below closes just the inner one, so the second thousand entries
    // are held back like the first.
    log_.IniciarActualizacion();
    for (int i = 0; i < 1000; ++i)
        log_.AgregarEnHora(i, QStringLiteral("lap"), 3, kAhora);
    log_.FinalizarActualizacion();
    for (int i = 0; i < 1000; ++i)
        log_.AgregarEnHora(i, QStringLiteral("lap"), 3, kAhora);
    EXPECT_EQ(inserciones, 0);
    // Views rely on rowCount matching what the model has announced, so it has to stay at 1 until
    // rowsInserted is sent.
    EXPECT_EQ(log_.rowCount(), 1);
    log_.FinalizarActualizacion();

    EXPECT_EQ(inserciones, 1);
    EXPECT_EQ(reinicios, 0);
    EXPECT_EQ(log_.rowCount(), 2001);
    log_.FinalizarActualizacion();  // unbalanced: ignored
    EXPECT_EQ(inserciones, 1);
}

TEST_F(EventLogTest, ClearDuringBulkUpdateResetsViewsOnce)
{
    TresEntradas();
    int inserciones = 0, reinicios = 0;
    QObject::connect(&log_, &QAbstractItemModel::rowsInserted, [&] { ++inserciones; });
    QObject::connect(&log_, &QAbstractItemModel::modelReset, [&] { ++reinicios; });
    {
        // The guard opens an update and ends it when the block closes, which is when the views get
        // their reset.
        ActualizacionLog bulk(log_);
        log_.Limpiar(false);
        log_.AgregarEnHora(7, QStringLiteral("after"), 3, kAhora);
        // The views still see three rows; the entry behind a stale row is gone.
        EXPECT_EQ(log_.rowCount(), 3);
        EXPECT_FALSE(log_.data(log_.index(2, 0)).isValid());
        // Row 0 of the views is still the old entry without a car, although the first stored entry
        // now has car 7. The answer must not be taken from that new entry.
        EXPECT_FALSE(log_.PermiteVerEventoCoche(0));
    }
    // Rows the views knew are gone, so a range of inserted rows could not describe the change; one
    // reset does.
    EXPECT_EQ(reinicios, 1);
    EXPECT_EQ(inserciones, 0);
    EXPECT_EQ(log_.rowCount(), 1);
    EXPECT_EQ(log_.data(log_.index(0, 0)).toString(), QStringLiteral("14:03:07.089  07  after"));
}

TEST_F(EventLogTest, CarFilterMatchesTheCarTextExactly)
{
    log_.AgregarEnHora(7, QStringLiteral("a"), 3, kAhora);
    log_.AgregarEnHora(107, QStringLiteral("b"), 3, kAhora);
    log_.AgregarEnHora(70, QStringLiteral("c"), 3, kAhora);
    log_.AnadirItem(*LeerLineaFichero(QStringLiteral("C10:00:00.000 07 reloaded")));
    log_.AgregarEnHora(7, QStringLiteral("d"), 2, kAhora);

    // "107" contains "07", so a search for part of the text would find too much. A car text loaded
    // from a file has its blanks and matches only with them, which leaves out the reloaded entry
    // here.
    const QList<TLogItem> siete = log_.EventosDeCoche(QStringLiteral("07"));
    ASSERT_EQ(siete.size(), 2);
    EXPECT_EQ(siete[0], log_.Eventos()[0]);
    EXPECT_EQ(siete[1], log_.Eventos()[4]);
    EXPECT_EQ(log_.EventosDeCoche(QStringLiteral(" 07 ")).size(), 1);
}

TEST_F(EventLogTest, CarEventsOfferedOnlyForASelectedEntryWithACar)
{
    log_.AgregarEnHora(std::nullopt, QStringLiteral("no car"), 4, kAhora);
    log_.AgregarEnHora(7, QStringLiteral("car"), 3, kAhora);
    log_.AnadirItem(*LeerLineaFichero(QStringLiteral("C10:00:00.000 07 reloaded")));
    log_.AnadirItem(*LeerLineaFichero(QStringLiteral("A10:00:00.000    reloaded")));

    // Rows -1 and 4 lie just outside the four entries. Row 3 holds the four blanks of a reloaded
    // line, which must count as no car just like the two blanks in row 0.
    const struct {
        int fila;
        bool permite;
    } casos[] = {{-1, false}, {0, false}, {1, true}, {2, true}, {3, false}, {4, false}};
    for (const auto &c : casos)
        EXPECT_EQ(log_.PermiteVerEventoCoche(c.fila), c.permite) << c.fila;
}

}  // namespace

TEST_F(EventLogTest, ALongTextIsCutAndSaysHowMuchWasLeftOut)
{
    // The opening words have 22 characters, which makes 40022 in all. With 38022 left out, 2000
    // are kept, and the closing note is added on top of that limit.
    log_.AgregarEnHora(std::nullopt, QStringLiteral("Manager remote order: ") + QString(40000, QLatin1Char('x')), 5,
                       kAhora);
    const QString texto = log_.Eventos().last().Texto;
    EXPECT_EQ(texto.size(), TEventLog::MaxTexto + QStringLiteral(" [... 38022 more characters]").size());
    EXPECT_TRUE(texto.endsWith(QStringLiteral("xx [... 38022 more characters]"))) << texto.right(40).toStdString();
    // A text of exactly the limit is neither cut nor given a note.
    const QString corto(TEventLog::MaxTexto, QLatin1Char('y'));
    log_.AgregarEnHora(std::nullopt, corto, 5, kAhora);
    EXPECT_EQ(log_.Eventos().last().Texto, corto);
}

TEST_F(EventLogTest, TheViewKeepsTheNewestEntriesAndTheSavedFileEveryOne)
{
    // More than twice what the log may hold in memory, so over half of the entries have to leave
    // it.
    const int total = int(TEventLog::MaxEventos) * 2 + 7;
    for (int i = 0; i < total; ++i) {
        // Half inside bulk updates, as the lap processor adds its lines.
        if (i == total / 2)
            log_.IniciarActualizacion();
        log_.AgregarEnHora(i % 100, QString::number(i), 4, kAhora);
        // The update covers 5001 entries and ends only if the loop gets this far, so the test
        // needs MaxEventos to be at least 4997.
        if (i == total / 2 + 5000)
            log_.FinalizarActualizacion();
    }
    EXPECT_LE(log_.Eventos().size(), TEventLog::MaxEventos);
    EXPECT_EQ(log_.rowCount(), log_.Eventos().size());
    EXPECT_EQ(log_.Eventos().last().Texto, QString::number(total - 1));

    const QString f = dir_.file(QStringLiteral("race.log"));
    log_.GuardarFichero(f, QString(), false);
    const QStringList lineas = platform::LoadTextLines(f);
    // Entries that have left memory must still reach the file, in the order they were added.
    ASSERT_EQ(lineas.size(), total);
    // Picks the oldest entries, the first one of the bulk update and the newest; entry 0, for
    // example, reads "D14:03:07.089 00 0".
    for (int i : {0, 1, total / 2, total - 1})
        EXPECT_EQ(lineas[i], QStringLiteral("D14:03:07.089 %1 %2").arg(i % 100, 2, 10, QLatin1Char('0')).arg(i));

    // Clearing must also forget the entries that had already left memory, or the file of the next
    // race would begin with the old one.
    log_.Limpiar(false);
    log_.AgregarEnHora(std::nullopt, QStringLiteral("new race"), 1, kAhora);
    log_.GuardarFichero(f, QString(), false);
    EXPECT_EQ(platform::LoadTextLines(f).size(), 1) << "a cleared log starts a new file";
}
