/*
 * Checks the helpers that deal with the system: list files, starting processes, command-line
 * splitting, environment variables and serial port settings. File and process tests work on real
 * files in a temporary folder and on a real shell. Failures are observed in three ways: a thrown
 * FileError, a false or -1 result, or a prompt caught by a replacement handler. Environment
 * variables and the prompt handler belong to the whole process, so the tests that change them undo
 * the change before they end.
 */
#include "uGlobal.h"

#include "Exception.h"
#include "FileFaults.h"
#include "Prompt.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include "KolvarTest.h"

using namespace timing;


namespace {

// Sets an environment variable for one test.
class EnvGuard {
public:
    EnvGuard(const char *name, const QByteArray &value) : name_(name) { qputenv(name, value); }
    ~EnvGuard() { qunsetenv(name_); }

private:
    // Only the pointer is kept, and the destructor uses it again, so the name must outlive the
    // guard. String literals do.
    const char *name_;
};

// Splits a whole line by calling SiguienteParametro until it returns an empty text. The shared
// position is what moves the loop forward, and an empty result is the only sign of the end.
QStringList AllParameters(const QString &line)
{
    QStringList tokens;
    qsizetype position = 0;
    for (QString t = SiguienteParametro(line, position); !t.isEmpty(); t = SiguienteParametro(line, position))
        tokens << t;
    return tokens;
}

}  // namespace

TEST(Files, GrabarFicheroListaWritesCrLfUtf8AndCreatesFolders)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("a/b/lista.txt"));
    GrabarFicheroLista(path, {QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("ñ")});
    // The last line gets its CRLF too, and ñ becomes the two bytes C3 B1.
    EXPECT_EQ(dir.read(QStringLiteral("a/b/lista.txt")), QByteArray("uno\r\ndos\r\n\xC3\xB1\r\n"));
    GrabarFicheroLista(path, {QStringLiteral("x")});
    EXPECT_EQ(dir.read(QStringLiteral("a/b/lista.txt")), QByteArray("x\r\n"));
    // An empty list still leaves a file, of size 0, where a missing one would give -1.
    GrabarFicheroLista(path, {});
    EXPECT_EQ(TamanoFichero(path), 0);
}

// A line longer than the blocks it is written in (a long race's lap table), with characters of two UTF-16 units
// on the blocks' edges, comes out as the whole line would; a disk that fills up leaves the old file as it was.
TEST(Files, GrabarFicheroListaWritesALongLineWholeAndKeepsTheOldFileOnAFullDisk)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("pagina.html"));
    QString larga;
    // The piece is 20 UTF-16 units long, two of them for the flag, and is repeated until the line
    // holds at least 786,432.
    while (larga.size() < 3 * (256 << 10))
        larga += QStringLiteral("<td>1:02.345</td>\U0001F3C1ñ");
    GrabarFicheroLista(path, {QStringLiteral("<html>"), larga, QStringLiteral("</html>")});
    EXPECT_EQ(dir.read(QStringLiteral("pagina.html")), "<html>\r\n" + larga.toUtf8() + "\r\n</html>\r\n");

    const QByteArray antes = dir.read(QStringLiteral("pagina.html"));
    {
        // The limit lasts for this block only, and two copies of the long line go far beyond it.
        // The old content is read beforehand so that it can be compared afterwards.
        testsupport::FileSizeLimit lleno(4096);
        EXPECT_THROW(GrabarFicheroLista(path, {larga, larga}), platform::FileError);
    }
    EXPECT_EQ(dir.read(QStringLiteral("pagina.html")), antes);
}

TEST(Files, GrabarFicheroListaReportsAFileThatCannotBeCreated)
{
    testsupport::TempDir dir;
    // A plain file stands where a folder is needed, so "sub" cannot be created beneath it.
    const QString blocker = dir.write(QStringLiteral("plain"), "keep");
    try {
        GrabarFicheroLista(blocker + QStringLiteral("/sub/lista.txt"), {QStringLiteral("x")});
        FAIL() << "no error";
    } catch (const platform::FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file: "))) << e.what();
        // Something must follow the fixed prefix, so that the message tells more than that
        // creation failed.
        EXPECT_GT(e.message().size(), QStringLiteral("Cannot create file: ").size());
    }
    EXPECT_EQ(dir.read(QStringLiteral("plain")), QByteArray("keep"));
}

TEST(Files, ReadableAndSize)
{
    testsupport::TempDir dir;
    const QString file = dir.write(QStringLiteral("f.bin"), "12345");
    EXPECT_TRUE(FicheroLegible(file));
    EXPECT_EQ(TamanoFichero(file), 5);
    EXPECT_FALSE(FicheroLegible(dir.file(QStringLiteral("missing"))));
    EXPECT_EQ(TamanoFichero(dir.file(QStringLiteral("missing"))), -1);
    // A folder counts as neither readable nor sized, just like a missing path.
    EXPECT_FALSE(FicheroLegible(dir.path()));
    EXPECT_EQ(TamanoFichero(dir.path()), -1);
}

TEST(Processes, RestartKeepsTheArgumentsAsTheyAre)
{
    // The spaces and quotes would break if the arguments were joined into one command line. They
    // must stay a list, with no quoting added.
    const QString path = QStringLiteral("/home/ana/My races/final \"B\".xml");
    const ProcessCommand c = RestartCommand(QStringLiteral("/opt/kolvar/kolvar"), {QStringLiteral("-practice"), path});
    EXPECT_EQ(c.program, QStringLiteral("/opt/kolvar/kolvar"));
    EXPECT_EQ(c.arguments, (QStringList{QStringLiteral("-practice"), path, QStringLiteral("-forceInstance")}));
    EXPECT_EQ(c.workingFolder, QStringLiteral("/opt/kolvar"));

    // Restarting an already restarted program must not add -forceInstance a second time, or the
    // list would grow with each restart.
    const ProcessCommand again = RestartCommand(c.program, c.arguments);
    EXPECT_EQ(again.arguments, c.arguments);
}

TEST(Processes, EjecutarProcesoPassesEachArgumentWhole)
{
    testsupport::TempDir dir;
    // With "sh -c", the first argument after the script becomes $0. Had the text been split again,
    // the script would see only "a"; had it been expanded, $HOME would be replaced.
    const QString awkward = QStringLiteral("a b \"c\" $HOME; d");
    // The script writes to out.tmp and renames it, so the file polled for below appears only once
    // its content is complete.
    ASSERT_TRUE(EjecutarProceso(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), QStringLiteral("printf '%s' \"$0\" > out.tmp && mv out.tmp out"),
                                 awkward},
                                dir.path()));
    // The program may still be running when the call returns, so the test waits for its file, for
    // ten seconds at most.
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(dir.file(QStringLiteral("out"))) && !deadline.hasExpired())
        QThread::msleep(10);
    EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("out"))), awkward);
}

TEST(Processes, EjecutarProcesoShowsTheFailure)
{
    QList<platform::PromptRequest> shown;
    // Records the request and answers Ok, so no dialog waits for a user.
    auto previous = platform::SetPromptHandler([&](const platform::PromptRequest &r) {
        shown << r;
        return platform::Button::Ok;
    });
    testsupport::TempDir dir;
    EXPECT_FALSE(EjecutarProceso(dir.file(QStringLiteral("no-such-program")), {}, dir.path()));
    // Put back before the assertions, because ASSERT_EQ leaves the test on failure and the handler
    // refers to the local list.
    platform::SetPromptHandler(previous);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].kind, platform::PromptKind::Error);
    EXPECT_TRUE(shown[0].text.startsWith(QStringLiteral("Error reiniciando la aplicación. 0: ")))
        << shown[0].text.toStdString();
}

TEST(CommandLine, SiguienteParametro)
{
    // Quotes may open inside an argument and are removed; an unclosed one runs to the end of the
    // line. Control characters separate like spaces, while a zero character ends the line. The
    // literal after \x01 is split because "c" would be read as another hex digit. An argument is
    // cut at 4096 characters and its other 904 are skipped, not returned as a second argument.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("prog.exe -practice \"C:\\My Races\\a.dat\""),
         {QStringLiteral("prog.exe"), QStringLiteral("-practice"), QStringLiteral("C:\\My Races\\a.dat")}},
        {QStringLiteral("  \"\" -a  \"\"  b "), {QStringLiteral("-a"), QStringLiteral("b")}},
        {QStringLiteral("a\"b c\"d e"), {QStringLiteral("ab cd"), QStringLiteral("e")}},
        {QStringLiteral("\"unterminated arg"), {QStringLiteral("unterminated arg")}},
        {QStringLiteral("a\tb\x01" "c\r\nd"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                             QStringLiteral("d")}},
        {QStringLiteral("a") + QChar(0) + QStringLiteral(" b"), {QStringLiteral("a")}},
        {QString(), {}},
        {QString(5000, QLatin1Char('x')) + QStringLiteral(" y"), {QString(4096, QLatin1Char('x')), QStringLiteral("y")}},
    };
    for (const auto &[line, tokens] : cases)
        EXPECT_EQ(AllParameters(line), tokens) << line.toStdString();
}

TEST(CommandLine, SiguienteParametroMovesPastTheArgument)
{
    const QString line = QStringLiteral("\"a b\"  c");
    qsizetype position = 0;
    EXPECT_EQ(SiguienteParametro(line, position), QStringLiteral("a b"));
    // The quoted argument takes indexes 0 to 4, so the position is 5, just past the closing quote.
    // The two spaces are skipped by the next call.
    EXPECT_EQ(position, 5);
    EXPECT_EQ(SiguienteParametro(line, position), QStringLiteral("c"));
    EXPECT_EQ(position, line.size());
    EXPECT_EQ(SiguienteParametro(line, position), QString());
}

TEST(CommandLine, ParametroW)
{
    // Index 0 is the program itself. An index outside the list gives an empty text, not an error.
    EXPECT_EQ(ParametroW(0), QCoreApplication::applicationFilePath());
    EXPECT_EQ(ParametroW(-1), QString());
    EXPECT_EQ(ParametroW(100000), QString());
}

TEST(Environment, VariableEntorno)
{
    // 300 characters are stored to show that the value is cut to 200.
    EnvGuard guard("KOLVAR_TEST_Var", QByteArray(300, 'v'));
    EXPECT_EQ(VariableEntorno(QStringLiteral("KOLVAR_TEST_Var")), QString(200, QLatin1Char('v')));
    // Names are case-sensitive to the system here, so the match that ignores case has to come from
    // VariableEntorno.
    EXPECT_EQ(VariableEntorno(QStringLiteral("kolvar_test_var")), QString(200, QLatin1Char('v')));
    EXPECT_EQ(VariableEntorno(QStringLiteral("KOLVAR_TEST_MISSING")), QString());
    EXPECT_EQ(VersionWindows(), 0);
    EXPECT_FALSE(EsWindowsVista());
}

TEST(Environment, EnProgramFiles)
{
    // This has to run before the guard below defines the variable.
    EXPECT_FALSE(EnProgramFiles(QStringLiteral("/opt/kolvar")));  // no such folder: nothing is inside it
    EnvGuard guard("ProgramFiles", "/opt/Program Files");
    EXPECT_EQ(CarpetaProgramFiles(), QStringLiteral("/opt/Program Files"));
    // The folder is compared without regard to case, and paths at any depth beneath it count.
    EXPECT_TRUE(EnProgramFiles(QStringLiteral("/OPT/program files/Kolvar/kolvar")));
    EXPECT_FALSE(EnProgramFiles(QStringLiteral("/home/ana/kolvar")));
}

TEST(SerialPorts, DescriptionsApplyAndPrint)
{
    TComPortSettings port;
    EXPECT_EQ(DescripcionPuertoSerie(&port), QStringLiteral("COM1:9600,8,None,1"));
    // The parts are port, speed, data bits, parity and stop bits. Parity is read in any case and
    // printed in one fixed form.
    EXPECT_TRUE(ConfigurarPuertoSerie(QStringLiteral("COM3,115200,7,even,1.5"), &port));
    EXPECT_EQ(DescripcionPuertoSerie(&port), QStringLiteral("COM3:115200,7,Even,1.5"));
    // A text with just a port changes the port and keeps the other four settings.
    EXPECT_TRUE(ConfigurarPuertoSerie(QStringLiteral("/dev/ttyUSB0"), &port));
    EXPECT_EQ(DescripcionPuertoSerie(&port), QStringLiteral("/dev/ttyUSB0:115200,7,Even,1.5"));
}

TEST(SerialPorts, UnknownValuesLeaveTheSetting)
{
    TComPortSettings port;
    // The result is false, yet the valid part is applied: the port becomes COM2 while the four
    // unknown values leave their defaults alone.
    EXPECT_FALSE(ConfigurarPuertoSerie(QStringLiteral("COM2,fast,9,Foo,3"), &port));
    EXPECT_EQ(DescripcionPuertoSerie(&port), QStringLiteral("COM2:9600,8,None,1"));
    EXPECT_FALSE(ConfigurarPuertoSerie(QStringLiteral("COM2"), nullptr));
    EXPECT_EQ(DescripcionPuertoSerie(nullptr), QStringLiteral("No comport defined"));
}
