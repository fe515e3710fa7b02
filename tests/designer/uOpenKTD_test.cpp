/*
 * Checks the open dialog's preview: the text and picture it shows for a chosen file, and how the
 * picture is fitted into its box. Most tests hand a path straight to DoSelectionChange without
 * showing the dialog, then read the label, the bitmap and the button. The last one goes through
 * the real file list to show that a selection there leads to the same result.
 */
#include "KolvarTest.h"

#include "DesignFixtures.h"
#include "EventLoopWait.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "uOpenKTD.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <sys/resource.h>

using designer::TOpenKTDDialog;
using designer::openktd::PaintBox;

namespace {

class OpenDialog : public ::testing::Test {
protected:
    // Writes a grid filled with one tile type, as only the size matters to these tests. With units
    // at 1 the dialog gives the size in metres, half a metre a tile: 7 x 5 tiles read as 3.5 x
    // 2.5.
    QString DesignFile(const QString &name, int columns, int rows, int units = 0)
    {
        return dir.write(name, designtest::FileBytes(designtest::Design(
                                   QStringList(rows, QStringLiteral("0002R090").repeated(columns)), columns, {}, units)));
    }

    testsupport::TempDir dir;
    TOpenKTDDialog dialog;
};

TEST_F(OpenDialog, FolderOrMissingFileIsNotADesign)
{
    for (const QString &name : {dir.path(), dir.file(QStringLiteral("missing.rcp")),
                                dir.write(QStringLiteral("notes.txt"), "hello\r\n")}) {
        // A good design goes first, so that the refusal has to clear an existing picture and
        // disable the button again.
        dialog.DoSelectionChange(DesignFile(QStringLiteral("good.rcp"), 2, 2));
        dialog.DoSelectionChange(name);
        EXPECT_EQ(dialog.TrackLabel->text(), QLatin1String("That's not a track design")) << name;
        EXPECT_TRUE(dialog.PreviewBitmap().isNull()) << name;
        EXPECT_FALSE(dialog.PreviewButton->isEnabled()) << name;
    }
}

TEST_F(OpenDialog, DesignShowsItsSizeAndPicture)
{
    dialog.DoSelectionChange(DesignFile(QStringLiteral("big.rcp"), 40, 30));
    EXPECT_EQ(dialog.TrackLabel->text(), QLatin1String("Size (tiles): 40 x 30"));
    // 50 pixels a tile: 40 * 50 by 30 * 50.
    EXPECT_EQ(dialog.PreviewBitmap().size(), QSize(2000, 1500));
    EXPECT_TRUE(dialog.PreviewButton->isEnabled());
    dialog.DoSelectionChange(DesignFile(QStringLiteral("metres.rcp"), 7, 5, 1));
    EXPECT_EQ(dialog.TrackLabel->text(), QLatin1String("Size (meters): 3.5 x 2.5"));
}

// A picture size and the rectangle it should fill in a box of 141 x 153.
struct PaintCase {
    QSize bitmap;
    QRect expected;
};

class PreviewPainting : public ::testing::TestWithParam<PaintCase> {};

TEST_P(PreviewPainting, UnscaledAndCentredOrScaledFromTheCorner)
{
    QImage bitmap(GetParam().bitmap, QImage::Format_ARGB32);
    EXPECT_EQ(PaintBox::PreviewRect(bitmap, QRect(0, 0, 141, 153)), GetParam().expected);
}

// A picture that fits keeps its size and is centred: (141 - 100) / 2 = 20 and (153 - 100) / 2 =
// 26, rounded down. A larger one is scaled by its tighter side and starts at the corner: 2000 x
// 1500 becomes 141 wide and 105.75, so 106, high. No picture gives an empty rectangle.
INSTANTIATE_TEST_SUITE_P(Sizes, PreviewPainting,
                         ::testing::Values(PaintCase{{2000, 1500}, {0, 0, 141, 106}},
                                           PaintCase{{100, 100}, {20, 26, 100, 100}},
                                           PaintCase{{150, 600}, {0, 0, 38, 153}},
                                           PaintCase{{500, 500}, {0, 0, 141, 141}}, PaintCase{{}, {}}));

TEST_F(OpenDialog, EmptyPreviewSaysNone)
{
    dialog.DoSelectionChange(dir.path());
    PaintBox box(dialog.PreviewBitmap(), nullptr);
    box.resize(141, 153);
    // The box is rendered into a white image without being shown, so any dark pixel was drawn by
    // the box.
    QImage shown(box.size(), QImage::Format_ARGB32);
    shown.fill(Qt::white);
    box.render(&shown);
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            dark += qGray(shown.pixel(x, y)) < 128;
    EXPECT_GT(dark, 10) << "the word none is drawn";
}

// The header claims 100000 x 100000 cells but one follows. Ten billion cells would need gigabytes,
// so the growth of the peak memory shows whether room was reserved before the size was refused.
TEST_F(OpenDialog, HugeHeaderIsRefusedAtOnce)
{
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const QString huge = dir.write(QStringLiteral("huge.rcp"),
                                   "Kolvar Track Designer#1.0\r\n0\r\n100000\r\n100000\r\n0000R000\r\n");
    dialog.DoSelectionChange(huge);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_EQ(dialog.TrackLabel->text(), QLatin1String("That's not a track design"));
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes";
}

TEST_F(OpenDialog, CorruptedDesignShowsTheReadersWarning)
{
    testsupport::ScriptedPrompt prompt;
    dialog.DoSelectionChange(dir.write(QStringLiteral("short.rcp"),
                                       "Kolvar Track Designer#1.0\r\n0\r\n2\r\n3\r\n0002R0000002R000\r\n"));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QLatin1String("This file seems to be corrupted near line: 5; tile: 2, 1"));
    EXPECT_EQ(dialog.TrackLabel->text(), QLatin1String("Size (tiles): 2 x 3"));
}

TEST_F(OpenDialog, LargeDesignPreviewIsDrawnWithSmallerCells)
{
    dialog.DoSelectionChange(DesignFile(QStringLiteral("wide.rcp"), 1000, 100));
    EXPECT_EQ(dialog.TrackLabel->text(), QLatin1String("Size (tiles): 1000 x 100"));
    // At 50 pixels a tile this would be 50000 x 5000, or 250 million pixels. At 11 it is 12.1
    // million, under the limit of 16 million.
    EXPECT_EQ(dialog.PreviewBitmap().size(), QSize(11000, 1100));
    EXPECT_LE(qint64(dialog.PreviewBitmap().width()) * dialog.PreviewBitmap().height(), 4000LL * 4000);
}

TEST_F(OpenDialog, PreviewWindowFitsThePicture)
{
    dialog.DoSelectionChange(DesignFile(QStringLiteral("small.rcp"), 4, 3));
    testsupport::ModalAnswer modal;
    QSize client;
    // Must be registered before the click, which does not return until the preview window closes.
    // If the panel is not found, client keeps its invalid size and the last check fails.
    modal.Then([&](QDialog &d) {
        if (auto *panel = d.findChild<QFrame *>(QStringLiteral("Panel")))
            client = panel->contentsRect().size();
        d.reject();
    });
    dialog.PreviewButton->click();
    EXPECT_EQ(modal.shown, QStringList{QStringLiteral("PreviewForm")});
    // The picture is 4 * 50 by 3 * 50 = 200 x 150, and the panel leaves 10 pixels more each way.
    EXPECT_EQ(client, QSize(210, 160));
}

TEST_F(OpenDialog, SelectingAFileInTheListPreviewsIt)
{
    DesignFile(QStringLiteral("list.rcp"), 2, 2);
    dialog.setDirectory(dir.path());
    dialog.show();
    // The user moves to the file in the list.
    auto *list = dialog.findChild<QAbstractItemView *>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    QModelIndex item;
    // The folder is read in the background.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            // Looks from the first row for an exact name, one hit at most; until the folder has
            // been read the result is empty and the wait goes on.
            const QModelIndexList found =
                list->model()->match(list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole,
                                     QStringLiteral("list.rcp"), 1, Qt::MatchExactly);
            if (!found.isEmpty())
                item = found.first();
            return item.isValid();
        },
        10000));
    // Moving the current item is what a user's selection does, and the preview follows without a
    // call to DoSelectionChange here.
    list->setCurrentIndex(item);
    EXPECT_EQ(dialog.TrackLabel->text(), QLatin1String("Size (tiles): 2 x 2"));
    EXPECT_FALSE(dialog.IsFilterStored());
    dialog.hide();
}

}  // namespace
