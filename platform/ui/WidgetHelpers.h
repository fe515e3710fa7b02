#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QLineEdit;
class QPainter;
class QRect;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// Small routines of the programs' windows: glyphs, text drawing, list views.
class QScrollArea;

namespace platform {

// The programs' icon: a chequered flag, black squares on white, in the sizes a title bar and a task bar use.
QIcon IconoPrograma();

// The button's glyph becomes the image at `index` (nothing for an index outside the list).
void GlifoDesdeImagenes(QAbstractButton *button, const QList<QIcon> &images, int index);
// Draws the text with its top-left corner at (x, y) in the painter's font.
void TextoW(QPainter &painter, int x, int y, const QString &text);
// Draws the text with its top-left corner at (x, y), clipped to the rectangle, which is first filled with the
// painter's brush unless the brush is clear.
void TextoRectW(QPainter &painter, int x, int y, const QRect &rect, const QString &text);

// The field takes digits only, and with `decimals` > 0 one decimal point ("." or ",") followed by at most that many
// digits: letters are refused as they are typed instead of being read as 0 later.
void SoloNumeros(QLineEdit *field, int decimals = 0);

// The field stops at `maximum` characters, what the column that stores it keeps: a key or a paste that would go
// past it is refused, and the field says so at once (`notice`, made then in the current language, under the field).
void TextoLimitado(QLineEdit *field, int maximum, std::function<QString()> notice);
// The cells of the view's column are typed in such a field.
void ColumnaLimitada(QAbstractItemView *view, int column, int maximum, std::function<QString()> notice);
// A stored text into such a field: shown whole when it is longer than the limit (an older or imported row), so
// that it is never cut by being shown; the field then takes no more than that.
void MostrarTextoLimitado(QLineEdit *field, const QString &text);

// The text of a field with an input mask as it stands on screen: each place not yet typed is a blank, so every
// character keeps its position ("00:3_.0" reads "00:3 .0", where text() would give "00:3.0"). Without a mask,
// the field's text.
QString TextoMascara(const QLineEdit *field);

// The combo boxes and spin boxes below `root` take the mouse wheel only once they have the focus (a click or Tab
// gives it): over a closed one the wheel scrolls the page instead of changing a setting. Widgets created later
// are covered by calling it again.
void RuedaSoloConFoco(QWidget *root);

// The width a column of the list needs to show its caption whole.
int AnchoTituloColumna(const QTreeWidget *view, const QString &title);
// Every shown column of the list narrower than its caption is widened to show it whole; wider ones keep their width.
void AnchoMinimoTitulos(QTreeWidget *view);
// The field is at least as wide as its text needs to show whole.
void AnchoParaTexto(QLineEdit *field);

// The first top-level item whose data (first column, user role) equals the value; null when none.
QTreeWidgetItem *BuscarItemPorDato(const QTreeWidget *view, const QVariant &value);
// Each entry of a box whose data (user role) the names hold takes that name, as it reads now; the others and the
// selection stay. For boxes of stored rows named in the language shown, after a switch.
void RenombrarEntradas(QComboBox *combo, const QHash<int, QString> &nombres);
// The list as text lines joined by CR LF: the title and an empty line when there is a title, the column captions
// each followed by a TAB, then one line per item with each column's text followed by a TAB.
QString TextoListView(const QTreeWidget *view, const QString &title);
// That text on the clipboard, in place of what it held.
void ListViewAPortapapeles(const QTreeWidget *view, const QString &title);

// A row of a stretch and the dialog's "&Aceptar" (the default button) and "&Cancelar" buttons, named BtnAceptar and
// BtnCancelar; "&Cancelar" rejects the dialog, and the caller connects "&Aceptar".
QHBoxLayout *FilaAceptarCancelar(QDialog *dialog, QPushButton *&aceptar, QPushButton *&cancelar);

// `contenido` in a frameless scroll area that takes its width and scrolls it up and down when the window is lower
// than it: the buttons placed beside the area stay in sight on a small screen.
QScrollArea *Desplazable(QWidget *contenido, QWidget *padre);

}  // namespace platform
