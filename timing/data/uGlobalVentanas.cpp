// Colours, gradients, dialogs, list views and the settings report of a window.

#include "uGlobal.h"
#include "FileDialogs.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <optional>

namespace timing {

// ---------------------------------------------------------------------------------------------------------------
// Colours

namespace {

// Colours here are packed integers with red in the lowest byte, green in the next and blue in the
// third, so 0x0000FF is pure red. Bits above the third byte are ignored.
int Red(std::uint32_t c) { return int(c & 0xFF); }
int Green(std::uint32_t c) { return int((c >> 8) & 0xFF); }
int Blue(std::uint32_t c) { return int((c >> 16) & 0xFF); }

// Each channel must already lie in 0 to 255: a larger value would spill into the next channel's
// bits.
std::uint32_t Rgb(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }

}  // namespace

QColor ToQColor(std::uint32_t color) { return QColor(Red(color), Green(color), Blue(color)); }

// The packed form has no room for opacity, so the alpha of the QColor is dropped.
std::uint32_t FromQColor(const QColor &color) { return Rgb(color.red(), color.green(), color.blue()); }

std::uint32_t ColorContraste(std::uint32_t color)
{
    // The weights add up to 1, so the luma stays within 0 to 255 and 127.5 is its middle. Pure
    // green gives about 149.7 and gets black; pure red gives about 76.2 and gets white.
    const double luma = 0.299 * Red(color) + 0.587 * Green(color) + 0.114 * Blue(color);
    return luma > 255 / 2.0 ? 0x000000 : 0xFFFFFF;
}

double LuminosidadHSL(std::uint32_t color)
{
    // Lightness is the mean of the strongest and weakest channel, on a scale of 0 to 240. Pure red
    // has 255 and 0, which gives 120; white gives 240.
    const auto [low, high] = std::minmax({Red(color), Green(color), Blue(color)});
    return (high + low) / 255.0 / 2 * 240;
}

std::uint32_t AjustarColor(std::uint32_t color, double factor, int lowerBound)
{
    auto scale = [&](int channel) {
        // The limits are applied after rounding, so Rgb receives channels that fit in a byte. With
        // factor 1.3 a channel of 200 becomes 260 and is cut to 255; the 0 catches a negative
        // factor or lower bound.
        return std::min(255, std::max({lowerBound, int(std::lround(channel * factor)), 0}));
    };
    return Rgb(scale(Red(color)), scale(Green(color)), scale(Blue(color)));
}

void PintarDegradado(QPainter &painter, const QRect &rect, std::uint32_t color)
{
    // The gradient runs from 70 % of the colour at the top to 130 % at the bottom, where bright
    // channels stop at 255.
    Degradado(painter, rect, AjustarColor(color, 0.7, 0), AjustarColor(color, 1.3, 0));
}

void Degradado(QPainter &painter, const QRect &rect, std::uint32_t top, std::uint32_t bottom)
{
    const int height = rect.height();
    // Dividing by the height leaves the last row one step short of the bottom colour: from 0 to
    // 100 over 4 rows gives 0, 25, 50 and 75. An empty rectangle never enters the loop, so the
    // division by zero does not arise.
    for (int i = 0; i < height; ++i) {
        auto mix = [&](int from, int to) { return int(std::lround(from + double(i) * (to - from) / height)); };
        const QColor row(mix(Red(top), Red(bottom)), mix(Green(top), Green(bottom)), mix(Blue(top), Blue(bottom)));
        painter.fillRect(QRect(rect.left(), rect.top() + i, rect.width(), 1), row);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Dialogs, clipboard and images

QString ElegirCarpeta(const QString &start, QWidget *owner)
{
    return platform::ExistingFolder(owner, QString(), start);
}

void CopiarAlPortapapeles(const QString &text) { QApplication::clipboard()->setText(text); }

// ---------------------------------------------------------------------------------------------------------------
// List views

QString AnchosColumnas(const QTreeView *view)
{
    if (!view)
        return QString();
    QStringList widths;
    // The index is the logical column, not its place on screen, so the text keeps the same order
    // after the user drags columns. AplicarAnchosColumnas reads it back by the same index.
    for (int i = 0; i < view->header()->count(); ++i)
        widths << QString::number(view->columnWidth(i));
    return widths.join(QLatin1Char(','));
}

void AplicarAnchosColumnas(const QString &widths, QTreeView *view)
{
    // An empty text means that no widths were stored, and the columns keep the ones they have.
    if (!view || widths.isEmpty())
        return;
    QString rest = widths;
    for (int i = 0; i < view->header()->count(); ++i) {
        QString item;
        ExtraerElemento(rest, item);
        bool ok = false;
        const int width = item.trimmed().toInt(&ok);
        // An item that is not a number, such as an empty one, sets the column to 0, and a negative
        // width is raised to 0.
        view->setColumnWidth(i, ok ? std::max(width, 0) : 0);
    }
}

ListViewMeasures MedidasListView(const QTreeView *view)
{
    ListViewMeasures m;
    if (!view)
        return m;
    m.height = view->height();
    m.headerHeight = view->header()->isHidden() ? 0 : view->header()->height();
    const QAbstractItemModel *model = view->model();
    if (model && model->rowCount() > 0) {
        // The first row stands for all of them, so the measure assumes rows of equal height. A row
        // that is not laid out has an empty rectangle, and -1 then marks the height as unknown.
        const int h = view->visualRect(model->index(0, 0)).height();
        m.itemHeight = h > 0 ? h : -1;
    }
    // Rounding to the nearest counts a last row that is at least half visible: 300 high with a
    // header of 20 and rows of 18 gives 15.6, so 16. Without a positive row height the division is
    // skipped.
    if (m.itemHeight > 0)
        m.visibleRows = int(std::lround(double(m.height - m.headerHeight) / m.itemHeight));
    return m;
}

void RefrescarListView(QTreeView *view)
{
    if (!view)
        return;
    // The header paints on a viewport of its own, so updating the list's viewport alone would
    // leave it stale. Both calls only schedule a repaint.
    view->header()->viewport()->update();
    view->viewport()->update();
}

// ---------------------------------------------------------------------------------------------------------------
// Settings report

namespace {

QString Setting(const QString &name, const QString &value) { return name + QStringLiteral(" = ") + value; }

bool IsRadioGroup(const QWidget *w)
{
    // The mark is a dynamic property; a group box that lacks it yields an invalid variant, which
    // reads as false.
    return qobject_cast<const QGroupBox *>(w) && w->property("radioGroup").toBool();
}

const QTabWidget *TabsOfPage(const QWidget *w)
{
    // QTabWidget keeps its pages in an internal QStackedWidget, so the tabs are the grandparent of
    // a page. Any other widget gives nullptr.
    const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
    return stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
}

// Panels: a bare widget or frame, or any other widget built of child widgets (a page class of our own), except
// the lists and text boxes, whose viewport and scroll bars are their own.
bool IsPanel(const QWidget *w)
{
    // The exact class is compared, not the inheritance: a QLabel is also a QFrame but must not
    // count as a panel for that.
    const QMetaObject *m = w->metaObject();
    if (m == &QFrame::staticMetaObject || m == &QWidget::staticMetaObject)
        return true;
    return !qobject_cast<const QAbstractScrollArea *>(w) &&
           w->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly) != nullptr;
}

bool IsContainer(const QWidget *w)
{
    return qobject_cast<const QGroupBox *>(w) || qobject_cast<const QTabWidget *>(w) ||
           qobject_cast<const QStackedWidget *>(w) || qobject_cast<const QScrollArea *>(w) || TabsOfPage(w) ||
           IsPanel(w);
}

QList<const QWidget *> ChildControls(const QWidget *w)
{
    QList<const QWidget *> children;
    // Asking the tabs for their pages skips the tab bar and the internal stack, and follows the
    // order of the tabs.
    if (const auto *tabs = qobject_cast<const QTabWidget *>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            children << tabs->widget(i);
        return children;
    }
    if (const auto *stack = qobject_cast<const QStackedWidget *>(w)) {
        for (int i = 0; i < stack->count(); ++i)
            children << stack->widget(i);
        return children;
    }
    // Only the scrolled page: the viewport and the scroll bars are the area's own.
    if (const auto *area = qobject_cast<const QScrollArea *>(w)) {
        if (area->widget())
            children << area->widget();
        return children;
    }
    // A dialog can be a child in the object tree and still be a window of its own; it does not
    // belong to this report.
    for (const QWidget *child : w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            children << child;
    return children;
}

QString WithoutAccelerators(const QString &text)
{
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after an ampersand is copied unexamined, so "&Nombre" gives "Nombre" and
        // "R&&D" gives "R&D". A lone ampersand at the end stays.
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// The name a control is reported by: its object name; without one, what the user sees it by (its tab, its own
// text, and for a control that holds a value the label that names it).
QString ControlName(const QWidget *w, bool holdsValue)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    QString shown;
    // The tab is asked first because a page may itself be a group box with a title.
    if (const QTabWidget *tabs = TabsOfPage(w))
        shown = tabs->tabText(tabs->indexOf(const_cast<QWidget *>(w)));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        shown = button->text();
    else if (const auto *group = qobject_cast<const QGroupBox *>(w))
        shown = group->title();
    // The label that names it sits beside it, or beside the row that holds it.
    const QWidget *scope = w->parentWidget();
    // The search covers all labels below the parent, then below the grandparent, and stops once a
    // text is found. Only a label whose buddy is this control counts, so a neighbour's label is
    // not taken.
    for (int level = 0; holdsValue && shown.isEmpty() && scope && level < 2; ++level) {
        for (const QLabel *label : scope->findChildren<QLabel *>())
            if (label->buddy() == w) {
                shown = label->text();
                break;
            }
        scope = scope->parentWidget();
    }
    return WithoutAccelerators(shown).trimmed();
}

QString RadioGroupValue(const QWidget *group)
{
    const auto buttons = group->findChildren<QRadioButton *>(QString(), Qt::FindDirectChildrenOnly);
    // The number is the button's position among the group's direct children, counted from 0: the
    // second one checked gives "(1) " and its text.
    for (qsizetype i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return QStringLiteral("(%1) %2").arg(i).arg(buttons[i]->text());
    return QStringLiteral("<No seleccionado>");
}

// The line of a control that holds a value; nothing for any other control.
std::optional<QString> ValueOf(const QWidget *control)
{
    // Any echo mode but the normal one is reported as eight asterisks, whatever the length of the
    // text, so passwords stay out of the report.
    if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : QStringLiteral("********");
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(control))
        return spin->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(control))
        return combo->currentText();
    if (qobject_cast<const QCheckBox *>(control) || qobject_cast<const QRadioButton *>(control))
        return SiNo(static_cast<const QAbstractButton *>(control)->isChecked());
    // The group answers for its radio buttons as one value, and VolcarControles then does not go
    // down to them.
    if (IsRadioGroup(control))
        return RadioGroupValue(control);
    // No value differs from an empty one: an empty line edit still gets its line in the report.
    return std::nullopt;
}

}  // namespace

void VolcarControles(QStringList &list, const QWidget *control, const QString &path)
{
    if (!control)
        return;
    const auto value = ValueOf(control);
    const QString name = ControlName(control, value.has_value());
    if (path.isEmpty())
        list << name + QLatin1Char(' ') + QString(85, QLatin1Char('='));
    // A control with a value ends the descent here. Spin boxes and editable combo boxes hold an
    // inner line edit, which would otherwise be reported a second time.
    if (value) {
        list << Setting(name.isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : name, *value);
        return;
    }
    // Labels, push buttons and the like have neither a value nor reported children, so they leave
    // no line.
    if (!IsContainer(control))
        return;
    // A panel without a name (a layout row, a scroll area) only groups its controls: no heading of its own.
    QString inner = path;
    if (!name.isEmpty() || path.isEmpty()) {
        // Headings carry the whole path: a group "Sonido" inside "Opciones" reads
        // "Opciones.Sonido".
        inner = path.isEmpty() ? name : path + QLatin1Char('.') + name;
        list << QStringLiteral("------------ %1 -------------------").arg(inner);
    }
    for (const QWidget *child : ChildControls(control))
        VolcarControles(list, child, inner);
}

}  // namespace timing
