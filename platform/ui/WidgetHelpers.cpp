/*
 * Sets up, paints and reads Qt widgets through free functions that keep no state of their own
 * between calls. What must be remembered is stored on the widgets: TextoLimitado() records the
 * length limit as a property that MostrarTextoLimitado() reads later, and RuedaSoloConFoco() marks
 * the boxes it has handled. DelegadoLimitado brings the same limit to the editors of an item
 * view's column. Validators, delegates and filters are parented to the widget they serve and go
 * with it.
 */
#include "WidgetHelpers.h"

#include "Translate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>

#include <algorithm>

namespace platform {

QIcon IconoPrograma()
{
    QIcon icono;
    for (const int lado : {16, 32, 48, 64}) {
        QPixmap p(lado, lado);
        p.fill(Qt::white);
        QPainter pintor(&p);
        const int casilla = lado / 4;
        // A square is black when row plus column is even. At side 16 the squares are 4 pixels
        // wide: the one at (0, 0) is black and its right neighbour, from x = 4, stays white.
        for (int fila = 0; fila < 4; ++fila)
            for (int col = 0; col < 4; ++col)
                if ((fila + col) % 2 == 0)
                    pintor.fillRect(col * casilla, fila * casilla, casilla, casilla, Qt::black);
        icono.addPixmap(p);
    }
    return icono;
}

// A null button or an index outside the list leaves the icon as it was.
void GlifoDesdeImagenes(QAbstractButton *button, const QList<QIcon> &images, int index)
{
    if (button && index >= 0 && index < images.size())
        button->setIcon(images[index]);
}

void SoloNumeros(QLineEdit *field, int decimals)
{
    // With 2 decimals the field takes "12", "12,5", ".5" or nothing, but not "12,345" nor a minus
    // sign. Point and comma are both accepted, so whoever reads the text must handle either.
    const QString patron = decimals > 0 ? QStringLiteral("[0-9]*([.,][0-9]{0,%1})?").arg(decimals) : QStringLiteral("[0-9]*");
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(patron), field));
}

void TextoLimitado(QLineEdit *field, int maximum, std::function<QString()> notice)
{
    field->setMaxLength(maximum);
    field->setProperty("limiteTexto", maximum);
    // Drops the notice of an earlier call, so that repeated calls do not stack up tooltips.
    QObject::disconnect(field, &QLineEdit::inputRejected, field, nullptr);
    QObject::connect(field, &QLineEdit::inputRejected, field, [field, notice = std::move(notice)] {
        if (field->text().size() < field->maxLength())
            return;  // a validator's refusal, not the length
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), notice(), field);
    });
}

namespace {

class DelegadoLimitado : public QStyledItemDelegate {
public:
    DelegadoLimitado(int maximum, std::function<QString()> notice, QObject *parent)
        : QStyledItemDelegate(parent), maximum_(maximum), notice_(std::move(notice))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Editors that are not line edits pass through without a limit.
        if (auto *field = qobject_cast<QLineEdit *>(editor))
            TextoLimitado(field, maximum_, notice_);
        return editor;
    }

private:
    int maximum_;
    std::function<QString()> notice_;
};

}  // namespace

void ColumnaLimitada(QAbstractItemView *view, int column, int maximum, std::function<QString()> notice)
{
    // The view does not own its delegates, so the replaced one is fetched first and deleted here,
    // but only when it is of this class; another kind may be in use elsewhere.
    QAbstractItemDelegate *anterior = view->itemDelegateForColumn(column);
    view->setItemDelegateForColumn(column, new DelegadoLimitado(maximum, std::move(notice), view));
    if (dynamic_cast<DelegadoLimitado *>(anterior))
        anterior->deleteLater();
}

void MostrarTextoLimitado(QLineEdit *field, const QString &text)
{
    const QVariant limite = field->property("limiteTexto");
    // setText() would cut a text longer than the maximum, so the maximum grows to fit it. With a
    // limit of 10, a text of 14 raises it to 14, and a later one of 6 brings it back to 10,
    // because the property keeps the original limit.
    if (limite.isValid())
        field->setMaxLength(std::max(limite.toInt(), int(text.size())));
    field->setText(text);
}

QString TextoMascara(const QLineEdit *field)
{
    const QString mascara = field->inputMask();
    if (mascara.isEmpty())
        return field->text();
    // inputMask() ends in ";" and the blank character unless the blank is a space.
    const qsizetype n = mascara.size();
    // For "00/00;_" the next to last character is ";", so the blank is "_". In "00\;0" the
    // backslash makes the ";" a literal, and the blank is a space.
    const bool conBlanco = n >= 2 && mascara.at(n - 2) == QLatin1Char(';') && (n < 3 || mascara.at(n - 3) != QLatin1Char('\\'));
    const QChar blanco = conBlanco ? mascara.at(n - 1) : QLatin1Char(' ');
    // text() would leave the blanks out and shift what follows; displayText() keeps every
    // position, so "1_/__" comes back as "1 /  ".
    QString texto = field->displayText();
    if (blanco != QLatin1Char(' '))
        texto.replace(blanco, QLatin1Char(' '));
    return texto;
}

namespace {

// Lets a wheel event over an unfocused box go on to the box's parents (the scrolled page).
class RuedaConFoco : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both steps are needed: returning true keeps the box from changing its value, and the
        // ignored event is what Qt passes on to the parent.
        if (event->type() == QEvent::Wheel && watched->isWidgetType() && !static_cast<QWidget *>(watched)->hasFocus()) {
            event->ignore();
            return true;
        }
        return false;
    }
};

}  // namespace

void RuedaSoloConFoco(QWidget *root)
{
    // One name serves both as the filter's object name and as the property on handled boxes. A
    // call repeated after adding widgets therefore reuses the filter and treats only the new
    // boxes.
    static const char *const marca = "kolvarRuedaConFoco";
    QObject *filtro = root->findChild<QObject *>(QLatin1String(marca), Qt::FindDirectChildrenOnly);
    if (!filtro) {
        filtro = new RuedaConFoco(root);
        filtro->setObjectName(QLatin1String(marca));
    }
    QList<QWidget *> cajas;
    for (QComboBox *c : root->findChildren<QComboBox *>())
        cajas << c;
    for (QAbstractSpinBox *s : root->findChildren<QAbstractSpinBox *>())
        cajas << s;
    for (QWidget *w : cajas) {
        if (w->property(marca).toBool())
            continue;
        w->setProperty(marca, true);
        // With WheelFocus the wheel itself would focus the box and defeat the filter; StrongFocus
        // keeps focus by Tab and click.
        if (w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        w->installEventFilter(filtro);
    }
}

void TextoW(QPainter &painter, int x, int y, const QString &text)
{
    // Here y is the top of the text, while drawText() wants the baseline: y = 10 with an ascent of
    // 12 draws at 22.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

void TextoRectW(QPainter &painter, int x, int y, const QRect &rect, const QString &text)
{
    painter.save();
    // Narrows a clip already set instead of replacing it, so that nothing is drawn outside the
    // caller's area. The position (x, y) is in painter coordinates, not relative to the rectangle.
    painter.setClipRect(rect, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    if (painter.brush().style() != Qt::NoBrush)
        painter.fillRect(rect, painter.brush());
    TextoW(painter, x, y, text);
    painter.restore();
}

int AnchoTituloColumna(const QTreeWidget *view, const QString &title)
{
    const QHeaderView *cabecera = view->header();
    // The caption, the margins on both sides, and room for the sort arrow.
    return cabecera->fontMetrics().horizontalAdvance(title) + 4 +
           2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, cabecera) +
           view->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, cabecera);
}

void AnchoMinimoTitulos(QTreeWidget *view)
{
    // Columns only grow: if a title needs 74 pixels, a column of 60 becomes 74 and one of 80
    // stays. Hidden columns are left alone.
    for (int i = 0; i < view->columnCount(); ++i)
        if (!view->isColumnHidden(i))
            view->setColumnWidth(i, std::max(view->columnWidth(i), AnchoTituloColumna(view, view->headerItem()->text(i))));
}

// Measures the text present at the time of the call, so it has to be called again after a longer
// text is set. Only the minimum width changes.
void AnchoParaTexto(QLineEdit *field)
{
    QStyleOptionFrame opcion;
    opcion.initFrom(field);
    opcion.rect = field->contentsRect();
    opcion.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opcion, field) : 0;
    const QMargins margenes = field->textMargins();
    // The line edit keeps 2 pixels of its own on each side of the text, and one for the cursor.
    const int texto = field->fontMetrics().horizontalAdvance(field->text()) + margenes.left() + margenes.right() + 5;
    const QSize hint(texto, field->sizeHint().height());
    field->setMinimumWidth(field->style()->sizeFromContents(QStyle::CT_LineEdit, &opcion, hint, field).width());
}

void RenombrarEntradas(QComboBox *combo, const QHash<int, QString> &nombres)
{
    // Entries are matched by their data, not their position, and those without a name in the table
    // keep their text. Data that is not a number counts as 0.
    for (int i = 0; i < combo->count(); ++i)
        if (const auto it = nombres.constFind(combo->itemData(i).toInt()); it != nombres.cend() && *it != combo->itemText(i))
            combo->setItemText(i, *it);
}

// Looks only at top-level items, in the user data of column 0; the first match wins.
QTreeWidgetItem *BuscarItemPorDato(const QTreeWidget *view, const QVariant &value)
{
    if (!view)
        return nullptr;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = view->topLevelItem(i);
        if (item->data(0, Qt::UserRole) == value)
            return item;
    }
    return nullptr;
}

// Every cell, the last included, is followed by a tab, so a row of "A" and "B" gives "A\tB\t".
// Child items are not written. A null view yields just the title and its line break, or an empty
// text without a title.
QString TextoListView(const QTreeWidget *view, const QString &title)
{
    QStringList lines;
    if (!title.isEmpty())
        lines << title << QString();
    if (!view)
        return lines.join(QStringLiteral("\r\n"));
    const int columns = view->columnCount();
    QString captions;
    for (int c = 0; c < columns; ++c)
        captions += view->headerItem()->text(c) + QLatin1Char('\t');
    lines << captions;
    for (int i = 0; i < view->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = view->topLevelItem(i);
        QString line;
        for (int c = 0; c < columns; ++c)
            line += item->text(c) + QLatin1Char('\t');
        lines << line;
    }
    return lines.join(QStringLiteral("\r\n"));
}

void ListViewAPortapapeles(const QTreeWidget *view, const QString &title)
{
    QApplication::clipboard()->setText(TextoListView(view, title));
}

// Only the cancel button is connected; the caller connects `aceptar`, so that it can check the
// input before accepting. The returned row has no parent until the caller adds it to a layout.
QHBoxLayout *FilaAceptarCancelar(QDialog *dialog, QPushButton *&aceptar, QPushButton *&cancelar)
{
    aceptar = new QPushButton(Translate("&Aceptar"), dialog);
    aceptar->setObjectName(QStringLiteral("BtnAceptar"));
    aceptar->setDefault(true);
    cancelar = new QPushButton(Translate("&Cancelar"), dialog);
    cancelar->setObjectName(QStringLiteral("BtnCancelar"));
    QObject::connect(cancelar, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *fila = new QHBoxLayout;
    fila->addStretch();
    fila->addWidget(aceptar);
    fila->addWidget(cancelar);
    return fila;
}

// The scroll area takes ownership of `contenido`. Its object name is read here, so it must be set
// beforehand: "Pagina" gives "PaginaDesplazable".
QScrollArea *Desplazable(QWidget *contenido, QWidget *padre)
{
    auto *area = new QScrollArea(padre);
    area->setObjectName(contenido->objectName() + QStringLiteral("Desplazable"));
    area->setFrameShape(QFrame::NoFrame);
    // Lets the content fill a larger area; bars appear once it cannot shrink further.
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(contenido);
    return area;
}

}  // namespace platform
