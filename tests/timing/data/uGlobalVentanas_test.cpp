/*
 * Exercises the helpers that touch colours, painting and widgets. Colours travel as plain numbers
 * with red in the low byte; the painting helpers draw into small off-screen images whose pixels
 * are then read back and compared. A tree with known column widths serves the list view helpers,
 * and hand-built widget trees are dumped to text lines that must match in order. Widgets, pixmaps
 * and the clipboard need a QApplication to be alive before these tests run.
 */
#include "uGlobal.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include "KolvarTest.h"

using namespace timing;


TEST(Colours, ColorContraste)
{
    // Channels do not weigh the same: full green asks for black on top, while full red (0x0000FF)
    // and full blue (0xFF0000) ask for white. For greys the switch lies between 0x7F and 0x80.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {0xFFFFFF, 0x000000}, {0x000000, 0xFFFFFF}, {0x00FF00, 0x000000}, {0x0000FF, 0xFFFFFF},
        {0xFF0000, 0xFFFFFF}, {0x808080, 0x000000}, {0x7F7F7F, 0xFFFFFF},
    };
    for (const auto &[colour, contrast] : cases)
        EXPECT_EQ(ColorContraste(colour), contrast) << std::hex << colour;
}

TEST(Colours, LuminosidadHSL)
{
    // The scale runs from 0 to 240 and takes the mean of the largest and smallest channel. Pure
    // red gives (255 + 0) / 2 * 240 / 255 = 120, and adding 0x33 of green changes neither extreme.
    // Grey 128 gives 128 * 240 / 255 = 120.47.
    EXPECT_DOUBLE_EQ(LuminosidadHSL(0xFFFFFF), 240);
    EXPECT_DOUBLE_EQ(LuminosidadHSL(0x000000), 0);
    EXPECT_DOUBLE_EQ(LuminosidadHSL(0x0000FF), 120);
    EXPECT_DOUBLE_EQ(LuminosidadHSL(0x0033FF), 120);
    EXPECT_NEAR(LuminosidadHSL(0x808080), 120.47, 0.01);
}

TEST(Colours, AjustarColor)
{
    // Each channel is multiplied by the factor and then held between the bound and 255. For
    // example 0xC8 is 200, times 1.3 is 260, so 255 results; in the third case 16 * 0.5 = 8 and
    // the two zero channels all rise to 20, which is 0x14.
    const std::tuple<std::uint32_t, double, int, std::uint32_t> cases[] = {
        {0x102030, 2.0, 0, 0x204060},   // channels keep their places
        {0xC8C8C8, 1.3, 0, 0xFFFFFF},   // at most 255
        {0x000010, 0.5, 20, 0x141414},  // not below the bound
        {0x646464, 0.7, 0, 0x464646},
    };
    for (const auto &[colour, factor, bound, result] : cases)
        EXPECT_EQ(AjustarColor(colour, factor, bound), result) << std::hex << colour;
    EXPECT_EQ(FromQColor(ToQColor(0x123456)), 0x123456U);
    // The round trip above would also pass if both conversions swapped red and blue, so this line
    // pins the byte order itself.
    EXPECT_EQ(ToQColor(0x0000FF), QColor(Qt::red));
}

TEST(Colours, DegradadoRunsOverTheRectangleOnly)
{
    QImage image(10, 12, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        // The rectangle covers columns 2 to 7 and rows 5 to 8. Four rows share the way from 0 to
        // 200, so each step is 50 and the last row stops at 150: the end colour itself is not
        // reached. The inner block ends the painter before the pixels are read.
        Degradado(painter, QRect(2, 5, 6, 4), 0x000000, 0xC8C8C8);
    }
    const int rows[] = {0, 50, 100, 150};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(image.pixelColor(2, 5 + i), QColor(rows[i], rows[i], rows[i])) << i;
        EXPECT_EQ(image.pixelColor(7, 5 + i), QColor(rows[i], rows[i], rows[i])) << i;
        EXPECT_EQ(image.pixelColor(1, 5 + i), QColor(Qt::magenta));
        EXPECT_EQ(image.pixelColor(8, 5 + i), QColor(Qt::magenta));
    }
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(4, 9), QColor(Qt::magenta));
}

TEST(Colours, PintarDegradadoDarkensAtTheTopAndLightensBelow)
{
    QImage image(4, 2, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        PintarDegradado(painter, image.rect(), 0x6464C8);
    }
    // 0x6464C8 is red 200, green 100, blue 100. The top row is 0.7 times that, and the gradient
    // heads for 1.3 times, cut to 255. With two rows the second one lies halfway: red (140 + 255)
    // / 2 = 197.5, seen as 198, and green (70 + 130) / 2 = 100.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(140, 70, 70));
    EXPECT_EQ(image.pixelColor(0, 1), QColor(198, 100, 100));  // halfway to (255, 130, 130)
}

TEST(Canvas, TextoRectWClipsAndFills)
{
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::red);
        // An empty text leaves just the background fill, so the red pixels can be counted exactly:
        // 20 * 10 = 200.
        TextoRectW(painter, 10, 0, QRect(10, 0, 20, 10), QString());
        painter.setBrush(QBrush(Qt::red, Qt::NoBrush));
        // Sixteen wide letters cannot fit in 20 pixels, which forces the clipping that the last
        // check looks for to the right of column 19.
        TextoRectW(painter, 0, 12, QRect(0, 12, 20, 18), QStringLiteral("WWWWWWWWWWWWWWWW"));
    }
    auto count = [&](const QRect &area, QColor colour) {
        int n = 0;
        // Both loops include their end value because QRect::right() and bottom() name the last
        // pixel inside the rectangle.
        for (int x = area.left(); x <= area.right(); ++x)
            for (int y = area.top(); y <= area.bottom(); ++y)
                n += image.pixelColor(x, y) == colour;
        return n;
    };
    EXPECT_EQ(count(QRect(10, 0, 20, 10), Qt::red), 200);  // an opaque brush fills the rectangle
    // Counting over the wider area gives the same 200, so no red spilled past the rectangle.
    EXPECT_EQ(count(QRect(0, 0, 60, 12), Qt::red), 200);
    EXPECT_EQ(count(QRect(0, 12, 20, 18), Qt::red), 0);  // a clear brush leaves the background
    EXPECT_LT(count(QRect(0, 12, 20, 18), Qt::white), 20 * 18);  // the text was drawn
    EXPECT_EQ(count(QRect(20, 10, 40, 20), Qt::white), 40 * 20);  // the text stops at the rectangle
}

TEST(Desktop, ClipboardGlyphAndMissingPicture)
{
    CopiarAlPortapapeles(QStringLiteral("Vuelta rápida ñ"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Vuelta rápida ñ"));

    QPixmap red(8, 8), blue(8, 8);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    QPushButton button;
    GlifoDesdeImagenes(&button, {QIcon(red), QIcon(blue)}, 1);
    EXPECT_EQ(button.icon().pixmap(8, 8).toImage().pixelColor(0, 0), QColor(Qt::blue));
    // Index 3 lies beyond a list of one icon, so the button must keep the blue icon from the call
    // before. The null button that follows must simply be tolerated.
    GlifoDesdeImagenes(&button, {QIcon(red)}, 3);
    EXPECT_EQ(button.icon().pixmap(8, 8).toImage().pixelColor(0, 0), QColor(Qt::blue));
    GlifoDesdeImagenes(nullptr, {QIcon(red)}, 0);

    EXPECT_TRUE(JpegDeRecurso(QStringLiteral("no-such-picture")).isNull());
}

namespace {

// Gives each test a tree of three columns with widths 120, 40 and 0. Stretching of the last
// section is switched off, since it would widen the third column to fill the view and spoil the
// expected 0.
class ListView : public ::testing::Test {
protected:
    void SetUp() override
    {
        tree.setColumnCount(3);
        tree.header()->setStretchLastSection(false);
        // The header's least section width follows the machine's font; keep it below every width used here.
        tree.header()->setMinimumSectionSize(1);
        tree.setColumnWidth(0, 120);
        tree.setColumnWidth(1, 40);
        tree.setColumnWidth(2, 0);
    }
    QList<int> Widths() const { return {tree.columnWidth(0), tree.columnWidth(1), tree.columnWidth(2)}; }

    QTreeWidget tree;
};

}  // namespace

TEST_F(ListView, AnchosColumnasInColumnOrder)
{
    EXPECT_EQ(AnchosColumnas(&tree), QStringLiteral("120,40,0"));
    // Dragging the first column to the end changes just the visual order. The text must still
    // follow the logical column numbers, or saved widths would return to the wrong columns.
    tree.header()->moveSection(0, 2);
    EXPECT_EQ(AnchosColumnas(&tree), QStringLiteral("120,40,0"));
}

TEST_F(ListView, AplicarAnchosColumnas)
{
    // An empty text leaves the widths alone. Otherwise a missing, unreadable or negative entry
    // becomes 0, blanks around a number are ignored, and entries beyond the third column are
    // dropped.
    const std::pair<const char *, QList<int>> cases[] = {
        {"", {120, 40, 0}},
        {"100", {100, 0, 0}},
        {"50,x,30", {50, 0, 30}},
        {"31,32,33,34", {31, 32, 33}},
        {" 70 ,-5,39", {70, 0, 39}},
    };
    for (const auto &[text, widths] : cases) {
        // Putting the starting widths back keeps a case from passing on what the previous one left
        // behind.
        SetUp();
        AplicarAnchosColumnas(QString::fromUtf8(text), &tree);
        EXPECT_EQ(Widths(), widths) << text;
    }
    AplicarAnchosColumnas(QStringLiteral("120,40,0"), &tree);
    EXPECT_EQ(AnchosColumnas(&tree), QStringLiteral("120,40,0"));
}

TEST_F(ListView, MedidasListView)
{
    tree.resize(200, 300);
    tree.show();
    ListViewMeasures empty = MedidasListView(&tree);
    EXPECT_EQ(empty.height, 300);
    EXPECT_GT(empty.headerHeight, 0);
    // With no row to measure, the item height is -1 rather than 0, so callers must test it before
    // dividing by it.
    EXPECT_EQ(empty.itemHeight, -1);
    EXPECT_EQ(empty.visibleRows, 0);

    for (int i = 0; i < 50; ++i)
        new QTreeWidgetItem(&tree, {QString::number(i)});
    // Hiding the header leaves the whole height of 300 to the rows and must bring the header
    // height to 0.
    tree.header()->hide();
    const ListViewMeasures full = MedidasListView(&tree);
    EXPECT_EQ(full.headerHeight, 0);
    ASSERT_GT(full.itemHeight, 0);
    // The tolerance of one half asks for rounding, not cutting: with rows of 17 pixels, 300 / 17
    // is 17.65, so 18 would pass and 17 would not.
    EXPECT_NEAR(full.visibleRows, 300.0 / full.itemHeight, 0.5);
    RefrescarListView(&tree);
}

TEST(SettingsReport, VolcarControles)
{
    QGroupBox options;
    options.setObjectName(QStringLiteral("gbOpciones"));
    // Names a widget and hands it back as a QWidget pointer, hence the casts where a subclass
    // method is needed. The widgets belong to their parents and go away with the group box on the
    // stack.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromUtf8(name));
        return w;
    };
    named(new QLineEdit(QStringLiteral("Ana"), &options), "edNombre");
    auto *password = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("secreto"), &options), "edClave"));
    // Both hidden echo modes must be masked. The two texts have seven and six letters, yet each is
    // reported as eight asterisks, so the length does not show either.
    password->setEchoMode(QLineEdit::Password);
    auto *onEdit = static_cast<QLineEdit *>(named(new QLineEdit(QStringLiteral("oculta"), &options), "edPin"));
    onEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    static_cast<QCheckBox *>(named(new QCheckBox(&options), "cbVoz"))->setChecked(true);
    auto *combo = static_cast<QComboBox *>(named(new QComboBox(&options), "cmbPuerto"));
    combo->addItems({QStringLiteral("COM1"), QStringLiteral("COM2")});
    combo->setCurrentIndex(1);

    auto *mode = static_cast<QGroupBox *>(named(new QGroupBox(&options), "rgModo"));
    // The property marks a group box to be reported as one line with the zero-based index and
    // caption of the checked button. Its radio buttons then get no lines of their own, unlike rbX
    // in the plain frame below.
    mode->setProperty("radioGroup", true);
    new QRadioButton(QStringLiteral("Inicio"), mode);
    (new QRadioButton(QStringLiteral("Medio"), mode))->setChecked(true);
    new QRadioButton(QStringLiteral("Final"), mode);

    auto *pages = static_cast<QTabWidget *>(named(new QTabWidget(&options), "pcPaginas"));
    auto *general = named(new QWidget, "tsGeneral");
    static_cast<QSpinBox *>(named(new QSpinBox(general), "seVueltas"))->setValue(25);
    pages->addTab(general, QStringLiteral("General"));

    auto *panel = named(new QFrame(&options), "pnlInfo");
    named(new QLabel(QStringLiteral("info"), panel), "lbInfo");
    named(new QRadioButton(panel), "rbX");

    auto *none = named(new QGroupBox(&options), "rgVacio");
    none->setProperty("radioGroup", true);
    // No button is checked here, which leads to the line with <No seleccionado>.
    new QRadioButton(QStringLiteral("A"), none);

    QStringList list{QStringLiteral("before")};
    // Lines are appended after what the list already holds. The empty path marks the outermost
    // call, which adds the title line with 85 equals signs; nested containers get a dashed heading
    // with their dotted path.
    VolcarControles(list, &options, QString());
    const QStringList expected{
        QStringLiteral("before"),
        QStringLiteral("gbOpciones ") + QString(85, QLatin1Char('=')),
        QStringLiteral("------------ gbOpciones -------------------"),
        QStringLiteral("edNombre = Ana"),
        QStringLiteral("edClave = ********"),
        QStringLiteral("edPin = ********"),
        QStringLiteral("cbVoz = SI"),
        QStringLiteral("cmbPuerto = COM2"),
        QStringLiteral("rgModo = (1) Medio"),
        QStringLiteral("------------ gbOpciones.pcPaginas -------------------"),
        QStringLiteral("------------ gbOpciones.pcPaginas.tsGeneral -------------------"),
        QStringLiteral("seVueltas = 25"),
        QStringLiteral("------------ gbOpciones.pnlInfo -------------------"),
        QStringLiteral("rbX = NO"),
        QStringLiteral("rgVacio = <No seleccionado>"),
    };
    EXPECT_EQ(list, expected);
    EXPECT_FALSE(list.join(QLatin1Char('\n')).contains(QStringLiteral("secreto")));
}

TEST(SettingsReport, LeafWithPathAddsOnlyItsLine)
{
    QCheckBox box;
    box.setObjectName(QStringLiteral("cbSolo"));
    QStringList list;
    // A path that is not empty suppresses the title line, and a control without children needs no
    // heading, so "frm" shows up nowhere.
    VolcarControles(list, &box, QStringLiteral("frm"));
    EXPECT_EQ(list, QStringList{QStringLiteral("cbSolo = NO")});
    QLabel label;
    VolcarControles(list, &label, QStringLiteral("frm"));
    EXPECT_EQ(list.size(), 1);
}

// The options window's shape: a page host of pages in scroll areas and tab pages, controls without names of their
// own beside the labels that name them, rows of controls in unnamed panels; and the race window's bare panel.
TEST(SettingsReport, PageHostAndPanelsReportTheirControls)
{
    QStackedWidget host;
    host.setObjectName(QStringLiteral("PanelHostOpciones"));
    // The scroll area has no name and must leave no trace: the heading goes straight from
    // PanelHostOpciones to PanelMonitor.
    auto *area = new QScrollArea;
    host.addWidget(area);
    auto *monitor = new QWidget;
    monitor->setObjectName(QStringLiteral("PanelMonitor"));
    auto *form = new QFormLayout(monitor);
    auto *puerto = new QLineEdit(QStringLiteral("COM3"));
    // The line edit has no name, so the report takes its row label, without the ampersand that
    // marks the shortcut key. The check box below has no label beside it and uses its own caption
    // in the same way.
    form->addRow(QStringLiteral("&Puerto"), puerto);
    auto *activar = new QCheckBox(QStringLiteral("&Activar"));
    activar->setChecked(true);
    form->addRow(activar);
    auto *fila = new QWidget;
    auto *vueltas = new QSpinBox(fila);
    // A control's own name wins over the row label "Vueltas", and the unnamed panel around it adds
    // no heading.
    vueltas->setObjectName(QStringLiteral("seVueltas"));
    vueltas->setValue(25);
    form->addRow(QStringLiteral("Vueltas"), fila);
    area->setWidget(monitor);

    auto *red = new QTabWidget;
    red->setObjectName(QStringLiteral("PanelRed"));
    auto *live = new QScrollArea;
    auto *paginaLive = new QWidget;
    auto *formLive = new QFormLayout(paginaLive);
    auto *clave = new QLineEdit(QStringLiteral("secreto"));
    clave->setEchoMode(QLineEdit::Password);
    formLive->addRow(QStringLiteral("Clave"), clave);
    live->setWidget(paginaLive);
    // This page has no object name, so its path part comes from the tab title: "Li&ve" becomes
    // "Live".
    red->addTab(live, QStringLiteral("Li&ve"));
    host.addWidget(red);

    QWidget panel3;
    panel3.setObjectName(QStringLiteral("Panel3"));
    auto *salida = new QComboBox(&panel3);
    salida->setObjectName(QStringLiteral("CBSalida"));
    salida->addItem(QStringLiteral("Parrilla"));

    QStringList list;
    VolcarControles(list, &host, QString());
    // A second outermost call on the same list starts a new title line, and a bare QWidget with a
    // name counts as a container.
    VolcarControles(list, &panel3, QString());
    const QStringList expected{
        QStringLiteral("PanelHostOpciones ") + QString(85, QLatin1Char('=')),
        QStringLiteral("------------ PanelHostOpciones -------------------"),
        QStringLiteral("------------ PanelHostOpciones.PanelMonitor -------------------"),
        QStringLiteral("Puerto = COM3"),
        QStringLiteral("Activar = SI"),
        QStringLiteral("seVueltas = 25"),
        QStringLiteral("------------ PanelHostOpciones.PanelRed -------------------"),
        QStringLiteral("------------ PanelHostOpciones.PanelRed.Live -------------------"),
        QStringLiteral("Clave = ********"),
        QStringLiteral("Panel3 ") + QString(85, QLatin1Char('=')),
        QStringLiteral("------------ Panel3 -------------------"),
        QStringLiteral("CBSalida = Parrilla"),
    };
    EXPECT_EQ(list, expected);
}
