// The live web output: the results file's extension follows the chosen format, and every car has its name in
// it, an unknown transponder's too.

#include "ManagerWindowFixture.h"
#include "PaginasRed.h"
#include "uOpciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace timing;
using livetest::WaitUntil;

namespace {

struct FormatCase {
    int format;
    const char *file;         // what the page shows and the race writes
    const char *unknownName;  // how the unknown transponder's name appears in it
    bool markup;              // the name is escaped as markup
};

void PrintTo(const FormatCase &c, std::ostream *os) { *os << c.file; }

class WebOutput : public livetest::ManagerWindow, public ::testing::WithParamInterface<FormatCase> {};

}  // namespace

TEST_P(WebOutput, TheFileTakesTheFormatsExtensionAndUnknownCarsTheirName)
{
    const FormatCase &c = GetParam();
    QDir().mkpath(dir.file(QStringLiteral("web")));
    const QString html = dir.file(QStringLiteral("web/resultados.html"));
    ASSERT_TRUE(Start(livetest::Settings("WebLive=1\r\nWebLiveFileFormat=0\r\nWebLiveFile=" + html.toUtf8() + "\r\n")));
    TPaginasRed &red = FrmOpciones->Red();
    red.rgWebFileFormat->findChild<QRadioButton *>(QStringLiteral("rbWebFormat%1").arg(c.format))->click();
    const QString expected = dir.file(QStringLiteral("web/") + QLatin1String(c.file));
    EXPECT_EQ(red.ERTWeb->text(), expected);
    ASSERT_TRUE(FrmOpciones->Aceptar());
    // The program wrote the empty page at start, while the format was still the page's.
    QFile::remove(html);

    {
        testsupport::ScriptedPrompt yes{platform::Button::Yes};
        FrmMain->PrepararCarrera(true, false, false);
        ASSERT_TRUE(WaitUntil([] { return FrmMain->CarreraIniciada(); }));
    }
    Pass(QStringLiteral("1001"), 500);
    Pass(QStringLiteral("1001"), 9500);
    ASSERT_EQ(FrmMain->ListaCoches().size(), 1);
    const QString name = FrmMain->ListaCoches()[0]->Nombre;
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo::exists(expected); }));
    EXPECT_FALSE(QFileInfo::exists(html)) << "nothing is written under the name of another format";
    const QString text = QString::fromUtf8(dir.read(QStringLiteral("web/") + QLatin1String(c.file)));
    const QString shown = c.markup ? name.toHtmlEscaped() : name;
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.unknownName).arg(shown))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Formats, WebOutput,
                         ::testing::Values(FormatCase{1, "resultados.json", "\"racerName\": \"%1\"", false},
                                           FormatCase{2, "resultados.xml", "<racerName>%1</racerName>", true},
                                           FormatCase{3, "resultados.csv", ",\"%1\",", false}));
