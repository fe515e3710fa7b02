/*
 * Runs the track simulator's loader against small tracks generated for each test and checks what
 * it reads, refuses and draws. Tracks reach the loader as a line list with a source, as a file on
 * disk or from a stub web server; the track's lines name the picture, and the source tells where
 * to look for it. Once loaded, the picture and path are drawn into images whose single pixels are
 * checked, and a replay is started, paused and stopped. Each test gets its own temporary folder
 * and simulator.
 */
#include "uTrackSimulator.h"

#include "Exception.h"
#include "HttpStub.h"
#include "TempDir.h"
#include "TrackSimulatorFiles.h"
#include "uLapSimulator.h"

#include <gtest/gtest.h>

#include <QBuffer>

using timing::DoubleToHex;
using viewer::TTrackSimulator;

namespace {

using testsupport::BmpPicture;
using testsupport::CrLfLines;
using testsupport::SimulatorLines;
using testsupport::TwoPointPath;

class Loader : public ::testing::Test {
protected:
    // A 600 x 200 cm track with a 600 x 200 pixel grey picture beside it.
    QString WriteTrack(const QString &kts = "oval.kts", QColor colour = QColor(128, 128, 128))
    {
        // The picture is always named oval.bmp, so a second call replaces it. The returned path is
        // that of the track file, ready for LoadFromFile.
        dir.write("oval.bmp", BmpPicture(QSize(600, 200), colour));
        return dir.write(kts, CrLfLines(SimulatorLines("oval.bmp", 600, 200, TwoPointPath())));
    }
    QString LoadError(const QStringList &lines, const QString &source)
    {
        // Only platform::Exception is turned into text; any other exception type escapes and fails
        // the test. A load that succeeds returns "no error", so a missing refusal shows up as a
        // plain text mismatch.
        try {
            sim.LoadFromList(lines, source);
        } catch (const platform::Exception &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    }

    // Declared before the simulator, so the folder is destroyed after it.
    testsupport::TempDir dir;
    TTrackSimulator sim;
};

TEST_F(Loader, WidthAndLengthComeFromTheHexLines)
{
    // The picture is 10 x 4 pixels, so 500 and 200 can come only from the track's lines. No p.kts
    // is written: LoadFromList gets its lines from the caller and needs the source only to find
    // the picture's folder.
    dir.write("p.bmp", BmpPicture(QSize(10, 4), Qt::gray));
    QStringList lines = SimulatorLines("p.bmp", 0, 200, {"0"});
    lines[2] = "0000000000407F40";
    sim.LoadFromList(lines, "file://" + dir.file("p.kts"));
    EXPECT_EQ(sim.TrackWidth(), 500.0);
    EXPECT_EQ(sim.TrackLength(), 200.0);
}

TEST_F(Loader, SixHundredCentimetresDrawnSixHundredPixelsWideIsFiftyPixelsATile)
{
    sim.LoadFromFile(WriteTrack());
    EXPECT_EQ(sim.Source(), dir.file("oval.kts"));
    EXPECT_EQ(sim.DrawnWidth(), 600);
    EXPECT_EQ(sim.Scale(), 50);
    EXPECT_EQ(sim.Path().Count(), 2);
    EXPECT_EQ(sim.Path().TotalLength(), 400);
    // The path lies on the picture at one pixel a centimetre.
    EXPECT_EQ(sim.Image().pixelColor(300, 100), QColor(Qt::yellow));
}

TEST_F(Loader, DrawFitsThePictureCentredAndScalesThePath)
{
    sim.LoadFromFile(WriteTrack());
    // The 600 x 200 picture fits 300 x 400 at half size, 300 x 100, with (400 - 100) / 2 = 150
    // empty rows above it. Row 100 is therefore blank, row 160 is picture, and row 200 is the
    // path, whose row 100 is halved to 50. The image is not filled first, so the zero alpha has to
    // be written by Draw.
    QImage target(300, 400, QImage::Format_ARGB32_Premultiplied);
    sim.Draw(&target);
    EXPECT_EQ(sim.DrawnWidth(), 300);
    EXPECT_EQ(sim.DrawnHeight(), 100);
    EXPECT_EQ(sim.Scale(), 25);
    EXPECT_EQ(target.pixelColor(10, 100).alpha(), 0);    // above the picture
    EXPECT_EQ(target.pixelColor(10, 160), QColor(128, 128, 128));
    EXPECT_EQ(target.pixelColor(150, 200), QColor(Qt::yellow));  // the path, 50 px down the picture
    // Now the height limits the size: 100 / 200 gives half size again, and the 300 pixel picture
    // starts at x = (900 - 300) / 2 = 300.
    QImage wide(900, 100, QImage::Format_ARGB32_Premultiplied);
    sim.Draw(&wide);
    EXPECT_EQ(sim.DrawnWidth(), 300);
    EXPECT_EQ(wide.pixelColor(10, 50).alpha(), 0);  // left of the centred picture
}

TEST_F(Loader, WhiteOfThePictureBecomesTransparent)
{
    sim.LoadFromFile(WriteTrack("oval.kts", Qt::white));
    EXPECT_EQ(sim.Picture().pixelColor(5, 5).alpha(), 0);
}

struct BrightnessCase {
    QColor colour;
    int lightness;
};

class Brightness : public Loader, public ::testing::WithParamInterface<BrightnessCase> {};

// Lightness is the mean of the largest and smallest colour component, rescaled from 255 to 240.
// Grey gives 128 * 240 / 255 = 120.47, cut to 120, and pure red gives 127.5 * 240 / 255 = 120.
// White must still count as 240 although the loaded picture shows it as transparent.
TEST_P(Brightness, IsTheMeanLightnessOnTheZeroTo240Scale)
{
    sim.LoadFromFile(WriteTrack("oval.kts", GetParam().colour));
    EXPECT_EQ(sim.Path().BackgroundBrightness(), GetParam().lightness);
}

INSTANTIATE_TEST_SUITE_P(Colours, Brightness,
                         ::testing::Values(BrightnessCase{Qt::white, 240}, BrightnessCase{Qt::black, 0},
                                           BrightnessCase{QColor(128, 128, 128), 120},
                                           BrightnessCase{QColor(255, 0, 0), 120}));

TEST_F(Loader, UpperCasePrefixReadsThePictureBesideTheFile)
{
    // Called only for the picture it leaves in the folder; the track itself comes from the list on
    // the next line.
    WriteTrack();
    sim.LoadFromList(SimulatorLines("oval.bmp", 600, 200, {"0"}), "FILE://" + dir.file("oval.kts"));
    EXPECT_EQ(sim.Picture().size(), QSize(600, 200));
}

TEST_F(Loader, RefusesOtherFiles)
{
    WriteTrack();
    // Two lists get the same refusal: one whose first line is the signature in lower case, and one
    // cut off after its first three lines.
    QStringList lines = SimulatorLines("oval.bmp", 600, 200, {"0"});
    lines[0] = "kolvar track simulator#1.0";
    const QString refused = "This file doesn't like to be a Kolvar Track Simulator archive";
    EXPECT_EQ(LoadError(lines, "file://" + dir.file("oval.kts")), refused);
    EXPECT_EQ(LoadError(SimulatorLines("oval.bmp", 1, 1, {}).mid(0, 3), "file://" + dir.file("oval.kts")), refused);
}

TEST_F(Loader, PictureNameMustBeABareFileName)
{
    WriteTrack();
    // Backslash and drive-colon names are refused on every platform, as are ".." and the empty
    // name. The expected text quotes the name unchanged, which tells this refusal from a picture
    // that was merely not found.
    for (const char *name : {"../oval.bmp", "/tmp/oval.bmp", "sub\\oval.bmp", "c:oval.bmp", "..", ""}) {
        EXPECT_EQ(LoadError(SimulatorLines(QLatin1String(name), 600, 200, {"0"}), "file://" + dir.file("oval.kts")),
                  QStringLiteral("The track picture must be a bare file name: %1").arg(QLatin1String(name)))
            << name;
    }
}

TEST_F(Loader, MissingOrBadFilesFailClearly)
{
    // An empty file name is no error: the call returns without loading. A name that leads to no
    // file throws.
    EXPECT_NO_THROW(sim.LoadFromFile(QString()));
    try {
        sim.LoadFromFile(dir.file("none.kts"));
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), "File doesn't exist " + dir.file("none.kts"));
    }
    // A picture that exists but cannot be decoded is reported by its bare name, while one that is
    // absent raises platform::FileError.
    dir.write("bad.bmp", "not a picture");
    EXPECT_EQ(LoadError(SimulatorLines("bad.bmp", 600, 200, {"0"}), "file://" + dir.file("x.kts")),
              QLatin1String("Cannot read the track picture bad.bmp"));
    EXPECT_THROW(sim.LoadFromList(SimulatorLines("gone.bmp", 600, 200, {"0"}), "file://" + dir.file("x.kts")),
                 platform::FileError);
}

TEST_F(Loader, NothingIsDrawnBeforeALoad)
{
    QImage target(50, 50, QImage::Format_ARGB32);
    // The red fill shows that Draw leaves the target alone while nothing is loaded, rather than
    // clearing it.
    target.fill(Qt::red);
    sim.Draw(&target);
    EXPECT_EQ(target.pixelColor(25, 25), QColor(Qt::red));
    EXPECT_EQ(sim.Scale(), 0);
    sim.LoadFromFile(WriteTrack());
    // Drawing into a null image must not disturb the scale of 50 set by the load.
    QImage none;
    sim.Draw(&none);
    EXPECT_EQ(sim.Scale(), 50);
}

TEST_F(Loader, AddressSourceTakesThePictureFromTheSameFolder)
{
    testsupport::HttpStub stub;
    stub.Serve("/tracks/oval.kts", {200, CrLfLines(SimulatorLines("my oval.bmp", 600, 200, TwoPointPath())), false});
    // The space in the picture's name has to be requested as %20, in the folder of the track's own
    // address.
    stub.Serve("/tracks/my%20oval.bmp", {200, BmpPicture(QSize(600, 200), Qt::gray), false});
    const QString url = stub.Url("/tracks/oval.kts");
    testsupport::RunWhilePumping([&] { sim.LoadFromURL(url); });
    EXPECT_EQ(sim.Source(), url);
    EXPECT_EQ(sim.Picture().size(), QSize(600, 200));
    EXPECT_EQ(sim.Path().Count(), 2);
    // Stops the test before the two indexed reads below if a request is missing. The track is
    // fetched first and its picture second, each under its own User-Agent.
    ASSERT_EQ(stub.Requests().size(), 2);
    EXPECT_TRUE(stub.Requests()[0].contains("User-Agent: Miradex\r\n"));
    EXPECT_TRUE(stub.Requests()[1].contains("User-Agent: MiradexBMP\r\n"));
}

TEST_F(Loader, MissingPictureOnTheServerIsAnError)
{
    // Only the track is served, so the picture's request ends in status 404. The message must name
    // the picture's address, not the track's.
    testsupport::HttpStub stub;
    stub.Serve("/oval.kts", {200, CrLfLines(SimulatorLines("oval.bmp", 600, 200, TwoPointPath())), false});
    const QString url = stub.Url("/oval.kts");
    try {
        testsupport::RunWhilePumping([&] { sim.LoadFromURL(url); });
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot open URL %1: HTTP status 404").arg(stub.Url("/oval.bmp")));
    }
}

TEST_F(Loader, ReplayNeedsAPathAndStopsWithTheCarsReset)
{
    dir.write("oval.bmp", BmpPicture(QSize(600, 200), Qt::gray));
    // This track loads without error although it has no path points; only Start refuses it, and
    // the state stays 0.
    sim.LoadFromFile(dir.write("empty.kts", CrLfLines(SimulatorLines("oval.bmp", 600, 200, {"0"}))));
    EXPECT_THROW(sim.Start(true), platform::Exception);
    EXPECT_EQ(sim.GetState(), 0);
    sim.LoadFromFile(WriteTrack());
    // GetState is 2 while running, 1 while paused and 0 when stopped. Stop is called after Resume,
    // so it ends a running replay.
    sim.Start(true);
    EXPECT_EQ(sim.GetState(), 2);
    sim.Pause();
    EXPECT_EQ(sim.GetState(), 1);
    sim.Resume();
    sim.Stop();
    EXPECT_EQ(sim.GetState(), 0);
}

}  // namespace
