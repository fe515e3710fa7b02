/*
 * Checks helpers for Qt widgets: list contents as text, row lookup, clipped drawing, the program
 * icon, input fields and the mouse wheel. Each test builds its own widgets, acts on them as a user
 * or painter would and compares what can be read back. The wheel test also depends on its page
 * being the active window, since the helper's effect turns on keyboard focus.
 */
#include "WidgetHelpers.h"

#include "KolvarTest.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>

using namespace platform;

namespace {

// Fills the caller's view with two rows and returns the same view. The items are created with the
// view as parent, which therefore owns them. Bob's last cell is empty on purpose for the text
// test.
QTreeWidget *ListOfTwo(QTreeWidget &view)
{
    view.setColumnCount(3);
    view.setHeaderLabels({QStringLiteral("Pos"), QStringLiteral("Piloto"), QStringLiteral("Vueltas")});
    const char *rows[][3] = {{"1", "Ana", "12"}, {"2", "Bob", ""}};
    for (int i = 0; i < 2; ++i) {
        auto *item = new QTreeWidgetItem(&view, {QString::fromLatin1(rows[i][0]), QString::fromLatin1(rows[i][1]),
                                                 QString::fromLatin1(rows[i][2])});
        // The rows carry 40 and 41 under UserRole in the first column, apart from the text shown.
        item->setData(0, Qt::UserRole, 40 + i);
    }
    return &view;
}

}  // namespace

TEST(WidgetHelpers, ListViewTextHasTitleCaptionsAndATabAfterEveryColumn)
{
    QTreeWidget view;
    ListOfTwo(view);
    // The title is followed by a blank line. Every cell ends in a tab, even an empty one, so Bob's
    // row ends in two. CRLF separates the lines, and none follows the last.
    EXPECT_EQ(TextoListView(&view, QStringLiteral("Final A")),
              QStringLiteral("Final A\r\n\r\nPos\tPiloto\tVueltas\t\r\n1\tAna\t12\t\r\n2\tBob\t\t"));
    // Without a title its line and the blank one after it are left out.
    EXPECT_EQ(TextoListView(&view, QString()), QStringLiteral("Pos\tPiloto\tVueltas\t\r\n1\tAna\t12\t\r\n2\tBob\t\t"));
    ListViewAPortapapeles(&view, QString());
    EXPECT_EQ(QApplication::clipboard()->text(), TextoListView(&view, QString()));
}

TEST(WidgetHelpers, ItemFoundByItsData)
{
    QTreeWidget view;
    ListOfTwo(view);
    ASSERT_NE(BuscarItemPorDato(&view, 41), nullptr);
    EXPECT_EQ(BuscarItemPorDato(&view, 41)->text(1), QStringLiteral("Bob"));
    // An unknown value and a null view both give a null pointer.
    EXPECT_EQ(BuscarItemPorDato(&view, 7), nullptr);
    EXPECT_EQ(BuscarItemPorDato(nullptr, 41), nullptr);
}

TEST(WidgetHelpers, RectangleTextFillsWithTheBrushUnlessClearAndStaysInside)
{
    for (const bool clear : {false, true}) {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels of the image are read.
            QPainter painter(&image);
            painter.setBrush(clear ? QBrush(Qt::NoBrush) : QBrush(Qt::red));
            painter.setPen(Qt::black);
            TextoRectW(painter, 0, 0, QRect(0, 0, 10, 10), QStringLiteral("WWWWWWWW"));
        }
        // Counts pure red only. Text covers part of the fill, so the check asks whether any red is
        // left, not how much.
        int red = 0;
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                red += image.pixelColor(x, y) == QColor(Qt::red);
        EXPECT_EQ(red > 0, !clear) << clear;
        // Nothing is drawn outside the rectangle, however long the text.
        for (int x = 11; x < 40; ++x)
            for (int y = 0; y < 20; ++y)
                ASSERT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }
}

TEST(WidgetHelpers, TheProgramIconIsAChequeredFlagInEverySize)
{
    const QIcon icono = IconoPrograma();
    ASSERT_FALSE(icono.isNull());
    for (const int lado : {16, 32, 48, 64}) {
        const QImage imagen = icono.pixmap(lado, lado).toImage();
        ASSERT_EQ(imagen.size(), QSize(lado, lado));
        // A quarter of the side is one square of the flag. At 16 pixels that is 4, so (0,0) is
        // black, (4,0) white and (4,4) black again.
        const int casilla = lado / 4;
        EXPECT_EQ(QColor(imagen.pixel(0, 0)), QColor(Qt::black)) << lado;
        EXPECT_EQ(QColor(imagen.pixel(casilla, 0)), QColor(Qt::white)) << lado;
        EXPECT_EQ(QColor(imagen.pixel(casilla, casilla)), QColor(Qt::black)) << lado;
    }
}

TEST(WidgetHelpers, MaskedTextKeepsEveryCharacterInItsPlace)
{
    // Each field gets its text, then what is typed over the selection.
    const struct {
        // In the first case the selection covers positions 3 and 4; typing 3 fills one and leaves
        // the other blank, giving 00:3 .0 with the tenths still in place. Separators survive
        // deletion, and a blank is read as a space whatever blank character the mask names. A
        // field without a mask gives its plain text.
        const char *mask, *text;
        int start, length;
        const char *typed, *read;
    } cases[] = {
        {"09:99.9;_", "00:00.0", 3, 2, "3", "00:3 .0"},
        {"00:00.000;_", "", 0, 0, "", "  :  .   "},
        {"99:99:99", "12:34:56", 4, 4, "", "12:3 :  "},
        {"99;*", "", 0, 0, "7", "7 "},
        {"", "abc", 2, 1, "d", "abd"},
    };
    for (const auto &c : cases) {
        QLineEdit field;
        field.setInputMask(QString::fromLatin1(c.mask));
        field.setText(QString::fromLatin1(c.text));
        field.setSelection(c.start, c.length);
        // insert() replaces the selection as typing does, and with an empty string it only deletes
        // it.
        field.insert(QString::fromLatin1(c.typed));
        EXPECT_EQ(TextoMascara(&field), QString::fromLatin1(c.read)) << c.mask << " " << c.text;
    }
}

TEST(WidgetHelpers, NumberFieldsRefuseLettersAndExtraDecimals)
{
    // With 0 decimals no separator is accepted. With 3, a point or a comma may appear once, and
    // 1.2345 fails for its fourth decimal.
    const struct {
        int decimals;
        const char *text;
        bool accepted;
    } cases[] = {
        {0, "125", true}, {0, "", true}, {0, "abc", false}, {0, "1a", false}, {0, "-3", false}, {0, "1.5", false},
        {3, "1.5", true}, {3, "1,250", true}, {3, "12.", true}, {3, "1.2345", false}, {3, "1.2.3", false},
        {3, "x", false},
    };
    for (const auto &c : cases) {
        QLineEdit field;
        SoloNumeros(&field, c.decimals);
        QString text = QString::fromLatin1(c.text);
        int pos = 0;
        // Unfinished input such as 12. must stay typeable, so an Intermediate result counts as
        // accepted as well.
        EXPECT_EQ(field.validator()->validate(text, pos) != QValidator::Invalid, c.accepted)
            << c.decimals << " " << c.text;
    }
}

TEST(WidgetHelpers, BoxesTakeTheWheelOnlyWithTheFocus)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    auto *field = new QLineEdit(&page);
    layout->addWidget(field);
    auto *combo = new QComboBox(&page);
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto *spin = new QSpinBox(&page);
    spin->setValue(5);
    layout->addWidget(combo);
    layout->addWidget(spin);
    RuedaSoloConFoco(&page);
    RuedaSoloConFoco(&page);  // a second call leaves one filter per box
    page.show();
    page.activateWindow();
    // A widget has the focus only in the active window. The line edit takes it first, so both
    // boxes start without it.
    QApplication::setActiveWindow(&page);
    field->setFocus();

    // Sends one notch downwards, an angle of -120, straight to the widget and reports whether the
    // event was accepted.
    const auto wheel = [](QWidget *w) {
        QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        return e.isAccepted();
    };
    // Unfocused: the value stays and the event is left for the page behind the box.
    EXPECT_FALSE(wheel(combo));
    EXPECT_FALSE(wheel(spin));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(spin->value(), 5);
    // Both kinds of box accept focus from the wheel by default. StrongFocus leaves that out, or
    // scrolling over a box could focus it and then change it.
    EXPECT_EQ(combo->focusPolicy(), Qt::StrongFocus);

    for (QWidget *w : {static_cast<QWidget *>(combo), static_cast<QWidget *>(spin)}) {
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
        wheel(w);
    }
    // One notch down moves the combo box from entry 0 to 1 and the spin box from 5 to 4.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(spin->value(), 4);
}
